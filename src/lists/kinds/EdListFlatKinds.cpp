/*
 * Answers the list procedure for simple lists without sub-entries through one template,
 * EdListFlatKind, and adds the ship method, payment method and customer message kinds on top. A
 * message goes to the edit form handler first, then to the switch in proc, and what is left goes
 * to NamedProc. Each kind feeds proc with its numbers from setup, its delete rules and, where
 * needed, its own texts and extra buffer fields. An edit travels from record to buffer, through
 * validation, and back to the record. When an entry is replaced in memorized transactions,
 * repointMemorized changes the relations in the store and commits them.
 */
#include "lists/kinds/EdListFlatKinds.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/kinds/EdListTerms.h"
#include "lists/kinds/ListKindHooks.h"
#include "records/AccountRecords.h"
#include "records/RecordEntity.h"
#include "store/TFCoreDataAccessHelper.h"

namespace {

constexpr int16_t kSingularNames = 800;
constexpr int16_t kPluralNames = 850;
constexpr int16_t kCritNames = 4025;

// Relations followed from a list entry to the transactions that use it. The update overrides go
// the other way, through the relation the transaction itself holds.
const QString kMasters = QStringLiteral("masters");
const QString kMemTxnMasters = QStringLiteral("memTxnMasters");
const QString kTargets = QStringLiteral("targets");
const QString kMemTxnTargets = QStringLiteral("memTxnTargets");

// Points every memorized transaction header or line that names entry `from` of the list's entity at
// entry `to`, and commits the connection's pending changes.
void repointMemorized(EdListConnection* c, const QString& memorizedEntity, const QString& relation,
                      const QString& listEntity, int16_t from, int16_t to) {
    // A null connection, or one that is not a company connection, ends with a null context and the
    // function does nothing.
    auto* company = dynamic_cast<EdListCompanyConnection*>(c);
    store::Context* context = company ? company->access().managedObjectContext() : nullptr;
    if (!context || from <= 0 || to <= 0 || from == to) {
        return;
    }
    // The replacement is looked up before anything is changed, so if it does not exist the
    // memorized transactions keep the entry they have.
    const store::ObjectPtr target = store::TFCoreDataAccessHelper::moForTableID(listEntity, to, *context);
    if (!target) {
        return;
    }
    // The condition runs through the relation to the record number: for viaMO and entry 4 it reads
    // "viaMO.recNum == 4".
    const auto named = context->fetch(store::FetchRequest(
        memorizedEntity,
        store::Predicate::format(relation + QStringLiteral(".recNum == %d"), {qint64(from)})));
    for (const store::ObjectPtr& object : named) {
        object->setToOne(relation, target);
    }
    store::CommitPendingChanges(company->access());
}

} // namespace

// ---- The shared answers ---------------------------------------------------------------------------------

template <class Rec, class Edit>
QString EdListFlatKind<Rec, Edit>::ListName(bool plural) const {
    return GetIndNSString(plural ? kPluralNames : kSingularNames, uint16_t(setup().listNameIndex));
}

template <class Rec, class Edit>
int16_t EdListFlatKind<Rec, Edit>::ValidationWarning(const QString& name, int16_t editRecNum) {
    if (name.isEmpty()) {
        return setup().emptyWarning;
    }
    // Only a new entry can meet a full list; an existing one stays editable. A highest number of
    // 9999 still lets an entry in, 10000 does not.
    if (editRecNum <= 0 && this->HighestUsedRecNum() > kEdListFlatHighestRecNum) {
        return kEdListWarnListFull;
    }
    // Passing editRecNum keeps an entry from counting as a duplicate of itself when it is saved
    // under an unchanged name.
    if (EdListFindDuplicate(this, 0, name, 0, editRecNum) > 0) {
        return kEdListWarnDuplicate;
    }
    return 0;
}

template <class Rec, class Edit>
intptr_t EdListFlatKind<Rec, Edit>::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2,
                                         intptr_t p3) {
    // The form handler comes first, so a message it answers never reaches the cases below.
    if (intptr_t answer = 0; ListKindFormMessage(this, view, message, p1, p2, p3, &answer)) {
        return answer;
    }
    const Setup s = setup();
    EdListView* v0 = this->views.empty() ? nullptr : this->views[0].get();
    switch (message) {
    case kEdProcFormMsg20:
        // The field a new edit window starts in.
        if (s.nameObject != 0) {
            return s.nameObject;
        }
        return this->NamedProc(view, message, p1, p2, p3);
    case kEdProcPreFillEdit: {
        // Edit buffers cross the message interface as EdListViewEditBase pointers. A sender must
        // convert to that base before casting to an integer, because the value is read back as the
        // base and only then cast to the kind's own buffer.
        auto* edit = dynamic_cast<Edit*>(reinterpret_cast<EdListViewEditBase*>(p3));
        if (!edit) {
            return 0;
        }
        *edit = Edit();
        edit->name = QString(QLatin1String(""));
        if (p2 > 0) {
            const Rec& record = *this->GetElement(int16_t(p2), this->connection);
            edit->name = EdListCutText(record.name, s.nameLimit);
            // ShipEdit calls its flag inactive while the payment method and message buffers call
            // it mIsHidden. The choice is made at compile time, since the branch not taken would
            // name a field the buffer lacks.
            if constexpr (requires { edit->inactive; }) {
                edit->inactive = record.GetIsHidden() ? 1 : 0;
            } else {
                edit->mIsHidden = record.GetIsHidden() ? 1 : 0;
            }
            BufferFromRecord(*edit, record);
        }
        return 0;
    }
    case kEdProcValidateEdit: {
        auto* edit = dynamic_cast<Edit*>(reinterpret_cast<EdListViewEditBase*>(p2));
        // If the message brings no usable buffer, the one being edited in the first view is
        // validated.
        if (!edit && v0) {
            edit = dynamic_cast<Edit*>(v0->editItem);
        }
        if (!edit) {
            return 0;
        }
        // With no view the entry is treated as new, so the full-list check applies to it.
        const int16_t warning = ValidationWarning(edit->name, v0 ? v0->editRecNum : int16_t(0));
        if (warning != 0) {
            ListFormWarning(reinterpret_cast<TFWindowRef>(p1), warning, s.nameObject);
            // Here 0 means refused and 1 means valid; the warning has already been shown against
            // the name field.
            return 0;
        }
        return 1;
    }
    // The reverse of the prefill: name and hidden flag are copied here, and RecordFromBuffer adds
    // what only the kind knows about.
    case kEdProcEditToRecord: {
        const auto* edit = dynamic_cast<const Edit*>(reinterpret_cast<const EdListViewEditBase*>(p1));
        auto* record = dynamic_cast<Rec*>(reinterpret_cast<EdListItemHdrType*>(p2));
        if (edit && record) {
            record->name = EdListCutText(edit->name, s.nameLimit);
            if constexpr (requires { edit->inactive; }) {
                record->SetIsHidden(edit->inactive != 0);
            } else {
                record->SetIsHidden(edit->mIsHidden != 0);
            }
            RecordFromBuffer(*record, *edit);
        }
        return 0;
    }
    case kEdProcPopupRow: {
        // The display position sits in the upper 16 bits of p1, so 196608 (3 times 65536) means
        // row 3. It must be turned into a record number before the element is fetched.
        const int16_t rec = EdListIndexToItem(this, int16_t(p1 >> 16), kEdListDisplayIndex);
        auto* row = reinterpret_cast<PopUpRow*>(p2);
        if (rec > 0 && row) {
            BuildPopUpStrings(reinterpret_cast<PopUpList*>(p3), *row, {RowText(*this->GetElement(rec))});
        }
        return 0;
    }
    case kEdProcGetDropString:
        if (auto* text = reinterpret_cast<QString*>(p2)) {
            *text = DropText(*this->GetElement(int16_t(p1)));
        }
        return 0;
    case kEdProcCanDelete: {
        const int16_t warning = DeleteWarning(reinterpret_cast<EdListConnection*>(p3), int16_t(p1));
        if (warning != 0) {
            TFWarnMsg(warning, reinterpret_cast<TFWindowRef>(p2));
            return 0;
        }
        return 1;
    }
    case kEdProcSetNewItemName: {
        auto* edit = dynamic_cast<Edit*>(reinterpret_cast<EdListViewEditBase*>(p1));
        const auto* text = reinterpret_cast<const QString*>(p2);
        if (!edit || !text) {
            // The answer runs opposite to validation: 1 says the name could not be set, 0 that it
            // was.
            return 1;
        }
        edit->name = EdListCutTypedName(*text, s.nameLimit);
        return 0;
    }
    case kEdProcGetEditName: {
        const auto* edit = dynamic_cast<const Edit*>(reinterpret_cast<const EdListViewEditBase*>(p1));
        if (auto* text = reinterpret_cast<QString*>(p2); edit && text) {
            *text = edit->name;
        }
        return 0;
    }
    case kEdProcInitViews:
        EdListSetViewIds(v0, {.windowId = s.windowId, .formId = s.formId, .critResId = s.critResId,
                              .allowsSetUp = true});
        return 0;
    case kEdProcCritChoiceCount:
        return EdListTwoChoiceCount(this, view);
    case kEdProcCritChoiceName:
        // The two choices must be neighbours in the string list, as only the first is configured:
        // ship methods have 11 and so use 11 and 12.
        EdListTwoChoiceName(p1, p2, kCritNames, uint16_t(s.critName0), uint16_t(s.critName0 + 1));
        return 0;
    case kEdProcSetTimeStamp:
        if (auto* record = dynamic_cast<Rec*>(reinterpret_cast<EdListItemHdrType*>(p1))) {
            record->timeStamp = uint32_t(p2);
        }
        return 0;
    case kEdProcMarkUsed:
        return EdListMarkUsedMsg(this, p1, p2);
    case kEdProcShowListWindow:
        return EdListOpenListWindow(this->listId);
    case kEdProcEditIsActive: {
        const auto* edit = dynamic_cast<const Edit*>(reinterpret_cast<const EdListViewEditBase*>(p1));
        if (!edit) {
            // Without a buffer of this kind the answer is the same as for an inactive entry.
            return 0;
        }
        if constexpr (requires { edit->inactive; }) {
            return edit->inactive == 0 ? 1 : 0;
        } else {
            return edit->mIsHidden == 0 ? 1 : 0;
        }
    }
    case kEdProcCanHaveSubs:
        return 0;
    default:
        return this->NamedProc(view, message, p1, p2, p3);
    }
}

// The template's members are defined in this source file, so other sources can link only to the
// kinds instantiated here. A new flat kind needs its own line.
template class EdListFlatKind<Ship, ShipEdit>;
template class EdListFlatKind<PayMeth, PayMethEdit>;
template class EdListFlatKind<Memo, MemoEdit>;
template class EdListFlatKind<Term, TermEdit>;

// ---- Ship methods ---------------------------------------------------------------------------------------

ShipEdList::ShipEdList()
    : EdListFlatKind(QStringLiteral("shipTypes"), kShipListID, 1, 24, 15, 41, ShipCompare) {}

// The values are matched to the fields of Setup by position: name limit 15, list name 7, window
// 15180, form 1680, criteria resource 3011, first criteria name 11, then the empty-name warning
// and the name field. Reordering the struct would shift them without a compile error, here and in
// the other kinds.
EdListFlatKind<Ship, ShipEdit>::Setup ShipEdList::setup() const {
    return {15, 7, 15180, 1680, 3011, 11, kEdListWarnEmptyName, kShipObjName};
}

bool ShipEdList::MTransMasterUsesItem(EdListConnection* c, int16_t recNum) {
    return c && c->entryHasRelated(*this, recNum, kMemTxnMasters);
}

// Ship methods belong to the header of a memorized transaction, so the masters are repointed;
// payment methods belong to its lines.
void ShipEdList::MTransUpdateItemInMasters(EdListConnection* c, int16_t from, int16_t to) {
    repointMemorized(c, cMemTxnMastersTableID, QStringLiteral("viaMO"), cShipTypesTableID, from, to);
}

int16_t ShipEdList::DeleteWarning(EdListConnection* c, int16_t recNum) {
    // The default ship method is refused even if no transaction uses it, and this check needs no
    // connection.
    if (recNum == EdListDefaultShipMethod()) {
        return kEdListWarnDefaultShip;
    }
    if (c && c->entryHasRelated(*this, recNum, kMasters)) {
        return kEdListWarnShipUsed;
    }
    if (MTransMasterUsesItem(c, recNum)) {
        return kEdListWarnMemTransUses;
    }
    return 0;
}

// ---- Payment methods ------------------------------------------------------------------------------------

PayMethodsEdList::PayMethodsEdList()
    : EdListFlatKind(QStringLiteral("payMethods"), kPayMethodsListID, 1, 40, 31, 31, PayMethCompare) {}

EdListFlatKind<PayMeth, PayMethEdit>::Setup PayMethodsEdList::setup() const {
    return {31, 10, 15240, 10300, 3010, 17, kEdListWarnEmptyName, kPayMethObjName};
}

bool PayMethodsEdList::MTransTargUsesItem(EdListConnection* c, int16_t recNum) {
    return c && c->entryHasRelated(*this, recNum, kMemTxnTargets);
}

void PayMethodsEdList::MTransUpdateItemInTargs(EdListConnection* c, int16_t from, int16_t to) {
    repointMemorized(c, cMemTxnTargsTableID, QStringLiteral("payMethMO"), cPayMethodsTableID, from, to);
}

bool PayMethodsEdList::MerchantBoxShown() {
    return EdListMerchantServiceActive();
}

int16_t PayMethodsEdList::DeleteWarning(EdListConnection* c, int16_t recNum) {
    if (EdListType* items = EdListTypeToList(kItemsListID)) {
        // The scan goes by record number, not by index position. The 32-bit counter could step
        // past 32767 and end the loop, where a 16-bit one would wrap.
        const int32_t highest = std::min<int32_t>(items->HighestUsedRecNum(), kEdListMaxRecNum);
        for (int32_t r = 1; r <= highest; ++r) {
            const auto* item = dynamic_cast<const Item*>(items->GetElement(int16_t(r), c));
            // A deleted item no longer protects the payment method it names.
            if (item && !item->GetDeleted() && item->paymentMethod == recNum) {
                return kEdListWarnPayMethItem;
            }
        }
    }
    if (c) {
        // Reading the entry's transaction lines can take a while in a large file.
        const auto& total = ListKindHooks().totalLines;
        const int64_t lines = std::max<int64_t>(total ? total(c) : 0, 1);
        DoWorking(lines, kWorkingOrdinary, AppServices::localizedString(QStringLiteral("WS_INUSE")));
        // The result is kept in a variable so that EndWorking runs before either return.
        const bool used = c->entryHasRelated(*this, recNum, kTargets);
        // The lookup is a single call with no steps in between, so the whole amount is reported at
        // once.
        Percent(lines);
        EndWorking();
        if (used) {
            return kEdListWarnPayMethUsed;
        }
    }
    if (MTransTargUsesItem(c, recNum)) {
        return kEdListWarnMemTransUses;
    }
    return 0;
}

// Without this copy the freshly reset buffer would hold 0, and saving an unrelated edit would
// switch masEnabled off in the record.
void PayMethodsEdList::BufferFromRecord(PayMethEdit& edit, const PayMeth& record) const {
    edit.masEnabled = record.masEnabled ? 1 : 0;
}

void PayMethodsEdList::RecordFromBuffer(PayMeth& record, const PayMethEdit& edit) const {
    record.masEnabled = edit.masEnabled != 0;
}

// ---- Customer messages ----------------------------------------------------------------------------------

MemosEdList::MemosEdList()
    : EdListFlatKind(QStringLiteral("memos"), kMemosListID, 1, 112, 101, 39, MemoCompare) {}

// The message text itself is the entry's name, which is why the limit is 101 and an empty one has
// its own warning.
EdListFlatKind<Memo, MemoEdit>::Setup MemosEdList::setup() const {
    return {101, 9, 15220, 1690, 0, 15, kEdListWarnEmptyMemo, kMemoObjText};
}

bool MemosEdList::MTransMasterUsesItem(EdListConnection* c, int16_t recNum) {
    return c && c->entryHasRelated(*this, recNum, kMemTxnMasters);
}

void MemosEdList::MTransUpdateItemInMasters(EdListConnection* c, int16_t from, int16_t to) {
    repointMemorized(c, cMemTxnMastersTableID, QStringLiteral("dunningMemoMO"), cMemosTableID, from, to);
}

int16_t MemosEdList::DeleteWarning(EdListConnection* c, int16_t recNum) {
    if (c && c->entryHasRelated(*this, recNum, kMasters)) {
        return kEdListWarnMemoUsed;
    }
    if (MTransMasterUsesItem(c, recNum)) {
        return kEdListWarnMemTransUses;
    }
    return 0;
}

QString MemosEdList::RowText(const Memo& record) const {
    // Rows show up to 101 characters instead of the usual 25. Replacing one character by one keeps
    // the words apart and leaves the length within the cut.
    return EdListCutText(record.name, 101).replace(QLatin1Char('\r'), QLatin1Char(' '));
}

QString MemosEdList::DropText(const Memo& record) const {
    // Works on a copy because remove changes the string in place. No space is put in: "Thanks", a
    // carriage return and "Bye" come out as "ThanksBye", where a row shows "Thanks Bye".
    return QString(record.name).remove(QLatin1Char('\r'));
}

// ---- Making them ----------------------------------------------------------------------------------------

std::unique_ptr<EdListType> makeShipList() {
    return std::make_unique<ShipEdList>();
}

std::unique_ptr<EdListType> makePayMethList() {
    return std::make_unique<PayMethodsEdList>();
}

std::unique_ptr<EdListType> makeMemoList() {
    return std::make_unique<MemosEdList>();
}

// Pairs each list id with its maker. Terms share the template above but are not registered here.
void EdListRegisterFlatKinds() {
    EdListRegisterMaker(kShipListID, makeShipList);
    EdListRegisterMaker(kPayMethodsListID, makePayMethList);
    EdListRegisterMaker(kMemosListID, makeMemoList);
}

// The result is nullptr if the id yields no list or one of another class; the two functions below
// behave alike.
ShipEdList* gpShipList() {
    return dynamic_cast<ShipEdList*>(EdListTypeToList(kShipListID));
}

PayMethodsEdList* gpPayMethList() {
    return dynamic_cast<PayMethodsEdList*>(EdListTypeToList(kPayMethodsListID));
}

MemosEdList* gpMemoList() {
    return dynamic_cast<MemosEdList*>(EdListTypeToList(kMemosListID));
}
