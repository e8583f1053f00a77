/*
 * Runs the single list that holds customers, vendors, employees and other names, where a view
 * number is the name's type plus one and view 0 shows them all. The engine drives it through proc,
 * whose message decides what the arguments mean; longer answers sit in private helpers, and
 * windows, dialogs and budgets are reached through NameHooks. Loading builds the records and
 * repairs employee data, while FillListRecordPart2 mirrors live employees into a separate list
 * with positions of its own. A save carries payroll in pendingPayroll_: kEdProcEditToRecord fills
 * it, kEdProcWriteExtra writes it and kEdProcAfterSave releases it, in that order. Undo of a
 * deletion works from copies kept by record number in undoBlocks_.
 */
#include "lists/kinds/EdListName.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotifyNames.h"
#include "core/base/StringExt.h"
#include "core/values/AmountText.h"
#include "core/values/TaxId.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EmpList.h"
#include "lists/kinds/NameHooks.h"
#include "lists/kinds/NameParse.h"
#include "lists/kinds/NameRules.h"
#include "prefs/Prefs.h"
#include "records/CustomDict.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "users/UsersMgr.h"

#include <QSet>

#include <algorithm>

namespace {

constexpr int16_t kListNames = 800;
constexpr int16_t kListNamesPlural = 850;
constexpr int16_t kKindLabels = 1300;
constexpr int16_t kKindLabelsPlural = 1310;
constexpr int16_t kCritNames = 4025;
constexpr int16_t kTaxableLabels = 12500;
// The types take indexes 0 to 3 in the kind labels, so 4 is the extra one for jobs.
constexpr int16_t kJobLabel = 4;

struct ViewSetup {
    int16_t windowId, popupListId, critResId;
    bool hasSubs;
};
// The index is the view number: kEdProcInitViews copies row v into view v. Only views 0 and 1 have
// subs, because only customers can have entries below them.
constexpr std::array<ViewSetup, 5> kViews = {{{15000, 0, 3007, true},
                                              {15020, 15020, 3004, true},
                                              {15040, 15040, 3015, false},
                                              {15060, 15060, 3005, false},
                                              {15140, 15140, 3008, false}}};

// Null when the list is missing or the record is not a Name. The number goes to GetElement
// unchecked, and element 0 is the search key, so a caller that may hold 0 has to test for it.
const Name* nameAt(EdListType* list, int16_t recNum, EdListConnection* c = nullptr) {
    return list ? dynamic_cast<const Name*>(list->GetElement(recNum, c)) : nullptr;
}

// A job has no type of its own: it is a customer with a parent. A customer whose parent is 12 gets
// label 4, one whose parent is 0 gets the label of its type.
QString kindLabel(const Name& n) {
    const bool job = n.type == kNameCustomer && n.parent != 0;
    return GetIndNSString(kKindLabels, uint16_t(job ? kJobLabel : n.type));
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------------------

NamesEdList::NamesEdList()
    : EdListNamedTemplate(QStringLiteral("names"), kNamesListID, 5,
                          int16_t(std::min<size_t>(sizeof(NEdit), 32767)), 41, 41, NameCompare,
                          NameNameCompare) {
    // The callback holds a bare this, so the forwarder has to be closed before the list goes away;
    // the destructor does that.
    customFieldForwarder_ = NotificationForwarder::newWithParms(
        [this](const TFNotice&, void*) { ResetCustomFieldMapping(); }, u"NOTIFY_CFN_CHANGED");
}

bool NamesEdList::ElementIsBeingEdited(int16_t view, int16_t recNum) {
    // A name is edited in its own window, which its entry object knows; a list edit window counts too.
    const auto& asked = NameHooks().isBeingEdited;
    // The hook is asked only for real records: 0 stands for a new entry, which no window can be
    // found by.
    return (asked && recNum > 0 && asked(recNum)) || EdListType::ElementIsBeingEdited(view, recNum);
}

void NamesEdList::ResortMyIndexes(int16_t recNum, const EdListItemHdrType* oldRecord) {
    EdListResortLiveIndexes(this, recNum, oldRecord);
}

NamesEdList::~NamesEdList() {
    if (customFieldForwarder_) {
        customFieldForwarder_->close();
    }
}

std::unique_ptr<EdListType> makeNameList() {
    return std::make_unique<NamesEdList>();
}

NamesEdList* gpNameList() {
    return dynamic_cast<NamesEdList*>(EdListTypeToList(kNamesListID));
}

// Both makers are registered together because the names list looks up the employees list by its id
// while it loads and fills records.
void EdListRegisterNameKinds() {
    EdListRegisterMaker(kNamesListID, makeNameList);
    EdListRegisterMaker(kEmployeesListID, makeEmployeesEdList);
}

// ---- Loading --------------------------------------------------------------------------------------------

void NamesEdList::LoadFromDatabase(const std::vector<EdListStoredRecord>& objects, EdListConnection* c) {
    // Works in three passes: build the records and collect the initials in use, complete the
    // employees, then rewrite emptied note pads once per company. The second pass needs every
    // initial from the first, or it could give out one that a later record already has.
    QSet<QString> taken;
    taken.reserve(100);
    std::map<int16_t, store::Object*> employees;
    std::vector<std::pair<int16_t, store::Object*>> all;
    all.reserve(objects.size());
    for (const EdListStoredRecord& object : objects) {
        if (!object.record) {
            continue;
        }
        EdListInitItemRecord(this, object, c);
        // Tested before the number is narrowed to int16_t, so that one out of range cannot wrap
        // round to another entry's number.
        if (object.recNum <= 0 || object.recNum > kEdListMaxRecNum) {
            continue;
        }
        const int16_t rec = int16_t(object.recNum);
        const Name* n = nameAt(this, rec);
        all.emplace_back(rec, object.object.get());
        if (n && n->type == kNameEmployee) {
            employees.emplace(rec, object.object.get());
            if (!n->initials.isEmpty()) {
                // Stored in upper case, so "jd" and "JD" count as the same initials.
                taken.insert(n->initials.toUpper());
            }
        }
    }
    ResetCustomFieldMapping();

    // Employees once: a company name, the name's parts and unique initials where they are missing.
    const Prefs* prefs = PrefGetPref();
    const QString companyName = prefs ? prefs->companyName() : QString();
    for (const auto& [rec, object] : employees) {
        // The changes are made on a copy, which goes back into the list and its stored object only
        // if something was filled in.
        Name copy = *nameAt(this, rec);
        bool changed = false;
        // A name that already has a nameUUID keeps its empty company name; only one without both
        // gets the company's.
        if (copy.companyName.isEmpty() && copy.nameUUID.isEmpty() && !companyName.isEmpty()) {
            copy.companyName = companyName;
            changed = true;
        }
        if (copy.first.isEmpty() && copy.mi.isEmpty() && copy.last.isEmpty()) {
            NameAdaptName(copy);
            changed = true;
        }
        bool newInitials = false;
        if (copy.initials.isEmpty()) {
            NameSetUniqueInitials(copy, taken);
            newInitials = true;
            if (EmployeesEdList* emp = gpEmpList()) {
                // The employees list keeps initials for its own entries, so new ones are set there
                // as well. It is addressed by position, not by record number, and a position of 0
                // or less means the employee has no entry there.
                if (const int16_t pos = EmpFindPos(rec); pos > 0) {
                    emp->GetElement(pos)->SetInitials(copy.initials);
                }
            }
        }
        if (changed || newInitials) {
            *GetElement(rec) = copy;
            if (object) {
                Object2Entity(copy, *object);
            }
        }
    }

    // Note pads emptied by older versions go away once; the mark is saved with the load's own save.
    auto* company = dynamic_cast<EdListCompanyConnection*>(c);
    // The load may come through another kind of connection; the current store's utility connection
    // then stands in. With neither, ctx stays null and the note pad pass is skipped.
    if (!company) {
        if (EdListDocumentStore* current = EdListCurrentStore()) {
            company = dynamic_cast<EdListCompanyConnection*>(&current->utilityConnection());
        }
    }
    store::Context* ctx = company ? company->access().managedObjectContext() : nullptr;
    // Without the settings table there is nowhere to keep the mark, so the pass is not run at all.
    if (!ctx || !ctx->model().entity(cCompanySettingsTableID)) {
        return;
    }
    store::FetchRequest request(cCompanySettingsTableID,
                                store::Predicate::format(QStringLiteral("key like %@"), {cDidFixNotePads}));
    request.limit = 1;
    store::Error error;
    std::vector<store::ObjectPtr> found = ctx->fetch(request, &error);
    // Leaving without setting the mark means that the next load tries again.
    if (error.isSet()) {
        return;
    }
    store::ObjectPtr setting = found.empty() ? nullptr : found.front();
    if (setting && setting->value(u"value").toString() == QLatin1String("1")) {
        return;
    }
    for (const auto& [rec, object] : all) {
        const Name* n = nameAt(this, rec);
        // Only a name with empty notes whose object still has a related note pad is written again;
        // the rest of the objects stay untouched.
        if (object && n && n->notes.isEmpty() && object->toOne(u"notePad")) {
            Object2Entity(*n, *object);
        }
    }
    // An existing setting with another value is reused, so the key does not get a second row.
    if (!setting) {
        setting = ctx->insert(cCompanySettingsTableID);
        setting->setValue(u"key", cDidFixNotePads);
    }
    setting->setValue(u"value", QStringLiteral("1"));
}

void NamesEdList::FillListRecordPart2(int16_t recNum, const EdListItemHdrType& record, EdListConnection*) {
    // Keeps the employees list in step with one name record. A live employee is added; a record
    // that is deleted or of another kind loses its entry if it has one. If record 40 turns from
    // employee to vendor and sits at position 7 there, position 7 is deleted, not 40.
    const auto* n = dynamic_cast<const Name*>(&record);
    EdListType* employees = EdListTypeToList(kEmployeesListID);
    if (!n || !employees) {
        return;
    }
    if (n->type == kNameEmployee && !n->deleted) {
        EmpAddNewEmployee(employees, *n, recNum);
    } else if (const int16_t pos = EmpFindPos(recNum); pos > 0) {
        EdListDeleteElementLegacy(employees, 0, pos, true);
    }
}

// ---- Memorized transactions -----------------------------------------------------------------------------

namespace {

void repoint(EdListConnection* c, const QString& entity, const QString& key, const QString& relation,
             int16_t from, int16_t to) {
    // Makes the rows of entity that refer to name `from` refer to name `to`. The key is a
    // predicate with one number in it and relation is the link that is set. Without a context, or
    // when the fetch fails, nothing changes.
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    store::Context* ctx = access ? access->managedObjectContext() : nullptr;
    if (!ctx) {
        return;
    }
    store::Error error;
    const std::vector<store::ObjectPtr> found =
        ctx->fetch(store::FetchRequest(entity, store::Predicate::format(key, {qint64(from)})), &error);
    if (error.isSet()) {
        return;
    }
    const store::ObjectPtr target = store::TFCoreDataAccessHelper::moForTableID(cNamesTableID, to, access);
    for (const store::ObjectPtr& o : found) {
        o->setToOne(relation, target);
    }
    store::CommitPendingChanges(*access);
}

} // namespace

// Asks from the name's side whether a related row exists; without a connection the answer is
// false.
bool NamesEdList::MTransMasterUsesItem(EdListConnection* c, int16_t recNum) {
    return c && c->entryHasRelated(*this, recNum, QStringLiteral("memTxnMasters"));
}

bool NamesEdList::MTransTargUsesItem(EdListConnection* c, int16_t recNum) {
    return c && c->entryHasRelated(*this, recNum, QStringLiteral("memTxnTargets"));
}

// Masters reach their name through repMO and targets through nameMO, so the predicate and the
// relation must be changed together.
void NamesEdList::MTransUpdateItemInMasters(EdListConnection* c, int16_t from, int16_t to) {
    repoint(c, QStringLiteral("memTxnMasters"), QStringLiteral("repMO.recNum == %d"), QStringLiteral("repMO"),
            from, to);
}

void NamesEdList::MTransUpdateItemInTargs(EdListConnection* c, int16_t from, int16_t to) {
    repoint(c, QStringLiteral("memTxnTargs"), QStringLiteral("nameMO.recNum == %d"), QStringLiteral("nameMO"),
            from, to);
}

// ---- Windows --------------------------------------------------------------------------------------------

int16_t NamesEdList::EditItem(int16_t recNum, int16_t view, int32_t initial) {
    // An existing entry needs access to the list. A new one needs a view from 1 to 4, since view 0
    // spans all kinds and does not say which to make. Either refusal answers 0, as does a missing
    // hook.
    if (recNum > 0 && !UsersMgr::sharedInstance().userHasAccessToEdlist(listId)) {
        return 0;
    }
    if (recNum <= 0 && (view < 1 || view > 4)) {
        return 0;
    }
    const auto& open = NameHooks().editItem;
    return open ? open(recNum, view, initial) : int16_t(0);
}

int16_t NamesEdList::SetUpItem(const QString& text, QObject* window, int16_t view, int32_t value) {
    // Answers -1 when nothing can be set up: a view that names no kind, or no hook to open the
    // window.
    if (view < 1 || view > 4) {
        return -1;
    }
    const auto& open = NameHooks().setUpItem;
    if (!open) {
        return -1;
    }
    QString typed = text;
    // Only typed initials of two or more characters are spread: "ABC" becomes "A B C", while "A"
    // goes through as it is.
    if (view == 3 && value != 0 && typed.size() > 1) {
        // Typed initials: spread out so that the window splits them into the name's three parts.
        QStringList letters;
        for (QChar ch : typed) {
            letters << QString(ch);
        }
        typed = letters.join(QLatin1Char(' '));
    }
    const int16_t answer = open(typed, window, view, value);
    // A nonzero answer of the hook is final. Zero sends the caller to the view's last saved record
    // number.
    if (answer != 0) {
        return answer;
    }
    const EdListView* v = View(view);
    return v ? v->lastSavedRecNum : int16_t(-1);
}

int16_t NamesEdList::TryAddingItem(int16_t view, int16_t flag, const QString& text, QObject* window) {
    return EdListTryAddingItemBase(this, view, flag, text, window);
}

// ---- Custom fields --------------------------------------------------------------------------------------

void NamesEdList::ResetCustomFieldMapping() {
    // Rebuilds the table from nothing: each of the 15 slots gets its label from the dictionary,
    // then a flag for each kind whose view uses it. Clearing first matters, as a flag is only ever
    // set below and one for a dropped field would stay.
    for (CustNameFieldEdit& slot : custFields_) {
        slot = CustNameFieldEdit();
    }
    for (int k = 0; k < 15; ++k) {
        custFields_[size_t(k)].label = CustomDictGetLabel(listId, k, true);
    }
    for (int16_t view = 1; view <= 3; ++view) {
        const EdListView* v = View(view);
        if (!v || view >= viewCount) {
            continue;
        }
        // A view's customFields holds slot numbers, with -1 for an unused place. If the vendor
        // view lists slot 4, custFields_[4].vendors becomes 1.
        for (int16_t k : v->customFields) {
            if (k < 0 || k >= 15) {
                continue;
            }
            CustNameFieldEdit& slot = custFields_[size_t(k)];
            (view == 1 ? slot.customers : view == 2 ? slot.vendors : slot.employees) = 1;
        }
    }
}

// Turns the n-th field a kind shows, counted from 0, into its slot number, or -1 when there is
// none. Here kind is a view number from 1 to 3, not a type. If vendors use slots 2, 5 and 9, n = 1
// gives 5 and n = 3 gives -1.
int16_t NamesEdList::GetCustomFieldTrueIndex(int16_t n, int16_t kind) const {
    if (kind < 1 || kind > 3 || n < 0) {
        return -1;
    }
    int16_t seen = 0;
    for (int16_t k = 0; k < 15; ++k) {
        const CustNameFieldEdit& slot = custFields_[size_t(k)];
        const uint8_t used = kind == 1 ? slot.customers : kind == 2 ? slot.vendors : slot.employees;
        // The order of the test matters: seen goes up only for a used slot, because the && stops
        // before it otherwise.
        if (used && seen++ == n) {
            return k;
        }
    }
    return -1;
}

// Hidden also covers a kind outside 1 to 3 and a negative n, which have no slot either.
bool NamesEdList::GetCustomFieldHidden(int16_t n, int16_t kind) const {
    return GetCustomFieldTrueIndex(n, kind) == -1;
}

QString NamesEdList::GetCustomFieldTitle(int16_t n, int16_t kind) const {
    const int16_t k = GetCustomFieldTrueIndex(n, kind);
    if (k < 0) {
        return QString();
    }
    const QString& label = custFields_[size_t(k)].label;
    // A label that already ends in a colon is not given a second one: "Region" and "Region:" both
    // give "Region:".
    return label.endsWith(QLatin1Char(':')) ? label : label + QLatin1Char(':');
}

// ---- Purge ----------------------------------------------------------------------------------------------

bool NamesEdList::Purge(EdListConnection* c, std::vector<EdListPurge>& purges, const DateType&) {
    return NamePurge(c, this, purges);
}

intptr_t NamesEdList::markUses(EdListConnection* c, std::vector<EdListPurge>& purges) {
    return NameMarkUses(c, this, purges);
}

// ---- The list procedure ---------------------------------------------------------------------------------

intptr_t NamesEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    const Prefs* prefs = PrefGetPref();
    // Pointers travel as integers, so each case must cast back to the very type the sender passed.
    // Records and edit buffers that are sent as their base type are first cast to that base and
    // only then narrowed with dynamic_cast, which gives null for another list's type.
    switch (message) {
    case kEdProcEditToRecord: {
        auto* edit = reinterpret_cast<NEdit*>(p1);
        auto* record = dynamic_cast<Name*>(reinterpret_cast<EdListItemHdrType*>(p2));
        if (!edit || !record) {
            return 0;
        }
        // The payroll made here stays owned by pendingPayroll_. The caller gets a bare pointer
        // through p3 for kEdProcWriteExtra, valid only until kEdProcAfterSave resets the owner.
        NameEditToRecord(connection, this, view, *edit, *record, &pendingPayroll_);
        if (auto* extra = reinterpret_cast<intptr_t*>(p3)) {
            *extra = pendingPayroll_ ? reinterpret_cast<intptr_t>(pendingPayroll_.get()) : 0;
        }
        return 0;
    }
    case kEdProcPopupRow:
        return popupRow(view, p1, p2, p3);
    case kEdProcSetKeyName: {
        // Element 0 serves as the search key. p2 is -1 for the highest possible name, 0 for an
        // empty one and otherwise a QString pointer, so -1 has to be tested before anything is
        // dereferenced.
        Name* key = GetElement(0);
        key->name = p2 == -1 ? EdListMaxName() : (p2 ? *reinterpret_cast<const QString*>(p2) : QString());
        key->type = int16_t(p3);
        return 0;
    }
    case kEdProcClearKeyName: {
        Name* key = GetElement(0);
        key->name = EmptyText();
        key->type = 0;
        return 0;
    }
    case kEdProcCanDelete:
        return NameCanDelete(reinterpret_cast<EdListConnection*>(p3), this, int16_t(p1),
                             reinterpret_cast<TFWindowRef>(p2))
                   ? 1
                   : 0;
    case kEdProcWillDelete: {
        // Answers 1 as soon as a step fails. Payroll goes first and only for employees; the budget
        // is removed for every kind if the hook is there.
        auto* c = reinterpret_cast<EdListConnection*>(p2);
        const Name* n = nameAt(this, int16_t(p1), c);
        if (n && n->type == kNameEmployee && !NameDeletePayroll(c, int16_t(p1))) {
            return 1;
        }
        // A budget left behind would name whoever reuses the record number.
        if (const auto& remove = NameHooks().removeBudget; remove && !remove(c, int16_t(p1))) {
            return 1;
        }
        return 0;
    }
    case kEdProcDidDelete:
        EmpRemoveEmployee(int16_t(p1));
        return 0;
    case kEdProcGetListName:
        if (auto* out = reinterpret_cast<QString*>(p1)) {
            // A view outside 1 to 4 gets the name of the whole list, the others the label of their
            // kind at index view - 1. A nonzero p2 asks for the plural.
            if (view <= 0 || view > 4) {
                *out = GetIndNSString(p2 ? kListNamesPlural : kListNames, 1);
            } else {
                *out = GetIndNSString(p2 ? kKindLabelsPlural : kKindLabels, uint16_t(view - 1));
            }
        }
        return 0;
    case kEdProcSetNewItemName:
    case kEdProcNameInUseElsewhere:
    case kEdProcNewSubTooDeep:
        return quickAddChecks(view, message, p1, p2, p3);
    case kEdProcGetParent:
        // The bit marks a negative 16-bit number: -1 arrives with 0x8000 set and answers no parent
        // instead of being looked up.
        if (p1 & 0x8000) {
            return 0;
        }
        return GetElement(int16_t(p1), reinterpret_cast<EdListConnection*>(p2))->parent;
    case kEdProcGetEditName: {
        const auto* edit = reinterpret_cast<const NEdit*>(p1);
        // An employee entered by initials is known to the caller by those, not by the name merged
        // from them.
        if (auto* out = reinterpret_cast<QString*>(p2); edit && out) {
            *out = edit->enteredAsInitials ? edit->record.initials : edit->record.name;
        }
        return 0;
    }
    case kEdProcMerge:
        return NameMergeInto(reinterpret_cast<EdListConnection*>(p3), this, int16_t(p1), int16_t(p2)) ? 1 : 0;
    case kEdProcInitViews: {
        // Bounded by the table as well as by viewCount, so a view without a row is left alone.
        for (int16_t v = 0; v < viewCount && v < int16_t(kViews.size()); ++v) {
            EdListView* d = View(v);
            const ViewSetup& s = kViews[size_t(v)];
            d->windowId = s.windowId;
            d->formId = 0;
            d->popupListId = s.popupListId;
            d->critResId = s.critResId;
            d->hasSubs = s.hasSubs;
            d->allowsSetUp = true;
            // -1 marks an unused place. The reset has to come before ELReadCustFields, which is
            // called for the three views that have custom fields.
            d->customFields.fill(-1);
            if (v >= 1 && v <= 3) {
                ELReadCustFields(EdListCurrentStore(), this, v);
            }
        }
        if (EdListType* employees = EdListTypeToList(kEmployeesListID)) {
            // Sorting of the employees list is off from here until kEdProcLoaded turns it on
            // again; the two cases must stay a pair.
            EdListDisableSort(employees);
        }
        return 0;
    }
    case kEdProcCritChoiceCount:
        // In view 0 choices 0 to 6 are fixed, and the eighth, number 7, is the dash before the
        // entries, counted only if the list has some. Record r is then criterion r + 7. The other
        // views have two named choices and a dash. critChoiceName must agree with these counts.
        return view == 0 ? (EdListGetTot(this, 0, kEdListTotAll) > 0 ? 8 : 7) : 3;
    case kEdProcCritChoiceName:
        return critChoiceName(view, int16_t(p1), reinterpret_cast<QString*>(p2));
    case kEdProcSetEditType:
        if (auto* edit = reinterpret_cast<NEdit*>(p1)) {
            edit->type = int16_t(p2);
        }
        return 0;
    case kEdProcSetEditParent:
        if (auto* edit = reinterpret_cast<NEdit*>(p1)) {
            edit->record.parent = int16_t(p2);
        }
        return 0;
    case kEdProcSetEditName:
        if (auto* edit = reinterpret_cast<NEdit*>(p1); edit && p2) {
            edit->record.name = *reinterpret_cast<const QString*>(p2);
        }
        return 0;
    case kEdProcChooseNewItemView: {
        // With a live customer as the reference the new item is a customer too, so nobody is asked
        // and the answer is view 1.
        const Name* ref = p2 > 0 ? nameAt(this, int16_t(p2)) : nullptr;
        if (ref && !ref->deleted && ref->type == kNameCustomer) {
            return 1;
        }
        // p3 is a view number and the dialog wants a type, hence the - 1. With p3 = 0 this passes
        // -1, which NameAskForName turns into type 0. The chosen type goes back as a view with +
        // 1, and a negative choice as -1.
        const int16_t kind = NameAskForName(reinterpret_cast<TFWindowRef>(p1), view, int16_t(p3 - 1), true);
        return kind < 0 ? -1 : kind + 1;
    }
    case kEdProcSaved: {
        const auto* edit = reinterpret_cast<const NEdit*>(p1);
        return edit ? openingBalance(*edit, int32_t(p3)) : 0;
    }
    case kEdProcOpenEditForm:
    case kEdProcFormObjectChanged:
    case kEdProcFieldExit:
    case kEdProcFormCreated:
    case kEdProcFormKey:
    case kEdProcFormNotice:
        return NameHooks().formProc ? NameHooks().formProc(view, message, p1, p2, p3) : 0;
    case kEdProcFormClosing:
        // The edit window names only itself; its buffer is then the view's.
        if (auto* edit = p2 ? reinterpret_cast<NEdit*>(p2)
                            : (View(view) ? dynamic_cast<NEdit*>(View(view)->editItem) : nullptr)) {
            // Drops only this buffer's share: a copy handed out by kEdProcTakeEditExtra keeps the
            // forwarder alive until kEdProcRestoreEditExtra puts it back.
            edit->customFieldsObserver.reset();
        }
        return 0;
    case kEdProcGetBalance:
        if (auto* out = reinterpret_cast<BalType*>(p2)) {
            // A name may have no balance object; it then reports a default BalType.
            const TFBalTypeRef& bal = GetElement(int16_t(p1))->endingBal;
            *out = bal ? bal->bal() : BalType();
        }
        return 0;
    case kEdProcUndoCapture:
    case kEdProcUndoFree:
    case kEdProcUndoPerform:
        return undo(message, reinterpret_cast<UndoInfo*>(p1), int16_t(p2),
                    reinterpret_cast<EdListConnection*>(p3));
    case kEdProcRowAttributes: {
        const QString details = entryDetails(int16_t(p2));
        // Null, not merely empty, means no such entry or an unknown kind.
        if (details.isNull()) {
            return 0;
        }
        // The answer points into a member, so it holds only until the next kEdProcRowAttributes
        // replaces the contents. The split keeps empty parts, which leaves every field at its
        // place.
        detailsBuffer_ = StringExt::bufferWithNULLSeparatedStrings(details.split(QChar(0)));
        return reinterpret_cast<intptr_t>(&detailsBuffer_);
    }
    case kEdProcFormExtraButtons: {
        const EdListView* v = View(view);
        const auto* edit = v ? dynamic_cast<const NEdit*>(v->editItem) : nullptr;
        return edit && edit->type == kNameCustomer && edit->record.parent != 0 ? 1 : 0;
    }
    case kEdProcGetDropString:
        if (auto* out = reinterpret_cast<QString*>(p2)) {
            const Name& n = *GetElement(int16_t(p1));
            *out = QStringLiteral("%1\t%2").arg(n.name, kindLabel(n));
        }
        return 0;
    case kEdProcIsEditDirty: {
        const EdListView* v = View(view);
        auto* dirty = reinterpret_cast<uint8_t*>(p2);
        if (v && dirty) {
            bool changed = v->editItemAsRead != v->editItem;
            const auto* edit = dynamic_cast<const NEdit*>(v->editItem);
            if (!changed && edit && edit->type == kNameEmployee && v->editRecNum > 0) {
                changed = edit->record.mi.isEmpty() || edit->record.mi.startsWith(QLatin1Char(' '));
            }
            *dirty = changed ? 1 : 0;
        }
        return 1;
    }
    case kEdProcCanHaveSubs:
    case kEdProcTypeAllowsSubs: {
        const Name* n = nameAt(this, int16_t(p1));
        // Jobs are customers, so they allow further jobs below them; the depth limit is checked
        // elsewhere, in quickAddChecks.
        return n && n->type == kNameCustomer ? 1 : 0;
    }
    case kEdProcGetItemView: {
        // p2 1: the entry p1; 2: the edit buffer p1; otherwise the record p1.
        if (p2 == 1) {
            return GetElement(int16_t(p1))->type + 1;
        }
        if (p2 == 2) {
            const auto* edit = dynamic_cast<const NEdit*>(reinterpret_cast<const EdListViewEditBase*>(p1));
            return edit ? edit->type + 1 : 0;
        }
        const auto* record = dynamic_cast<const Name*>(reinterpret_cast<const EdListItemHdrType*>(p1));
        return record ? record->type + 1 : 0;
    }
    case kEdProcCritAnd:
        return critAnd(reinterpret_cast<EdListCritType*>(p1), reinterpret_cast<const EdListCritType*>(p2),
                       reinterpret_cast<const EdListCritType*>(p3));
    case kEdProcCritToBits: {
        auto* bits = reinterpret_cast<TFBitMap*>(p1);
        const auto* choice = reinterpret_cast<const int16_t*>(p2);
        if (!bits || !choice) {
            return 0;
        }
        // Choices 3 to 6 stand for types 0 to 3, so choice 4 marks the names of type 1, the
        // vendors.
        const int16_t kind = int16_t(*choice - 3);
        for (int16_t pos = 1; pos <= count; ++pos) {
            // The walk goes by position in the main index, but the bitmap is numbered by record,
            // so each position is translated first.
            const int16_t rec = EdListIndexToItem(this, pos, kEdListMainIndex);
            if (rec > 0 && GetElement(rec)->type == kind) {
                bits->SetBit(rec);
            }
        }
        return 0;
    }
    case kEdProcFieldCheck: {
        // The field number is in the low 16 bits of p2. Every other field passes with 0; for this
        // one 1 means the text was rejected.
        if ((p2 & 0xFFFF) != 1024 || !p3) {
            return 0;
        }
        auto* text = reinterpret_cast<QString*>(p3);
        SSNType ssn(text);
        // The number is never logged: only whether it passed.
        return ssn.m_Verify(true) ? 0 : 1;
    }
    case kEdProcGetItemType:
        return GetElement(int16_t(p1), reinterpret_cast<EdListConnection*>(p2))->type;
    case kEdProcItemNotInView: {
        if (view == 0) {
            return 0;
        }
        const int16_t kind = GetElement(int16_t(p1))->type;
        // A view shows the type one below its number: view 2 shows type 1. The not-customer view
        // also takes types 1 to 3.
        if (kind == view - 1 || (view == kNameNotCustomerView && kind >= 1 && kind <= 3)) {
            return 0;
        }
        return 1;
    }
    case kEdProcMarkUsed:
        if (auto* purges = reinterpret_cast<std::vector<EdListPurge>*>(p2)) {
            return NameMarkNameUsed(reinterpret_cast<EdListConnection*>(p3), this, int16_t(p1), *purges) ? 1
                                                                                                         : 0;
        }
        return 1;
    case kEdProcShowListWindow:
        EdListOpenListWindow(listId, view);
        return 1;
    case kEdProcMarkUses:
        if (auto* purges = reinterpret_cast<std::vector<EdListPurge>*>(p1)) {
            return markUses(reinterpret_cast<EdListConnection*>(p3), *purges);
        }
        return 0;
    case kEdProcAfterSave:
        pendingPayroll_.reset();
        return 0;
    case kEdProcWriteExtra:
        // Only the employee view has payroll. p2 is the pointer that kEdProcEditToRecord gave out,
        // and p1 is the record number, which a new employee has only once saved.
        if (view == 3 && p2) {
            const auto* payroll = reinterpret_cast<const TFPEmpType*>(p2);
            NameWritePayroll(reinterpret_cast<EdListConnection*>(p3), *payroll, int16_t(p1));
        }
        return 0;
    case kEdProcLoaded:
        if (EdListType* employees = EdListTypeToList(kEmployeesListID)) {
            EdListEnableSort(employees);
        }
        return 0;
    case kEdProcMergeCheck:
        // The sense is turned round: 1 refuses the merge, 0 lets it through.
        return NameMergeCheck(this, int16_t(p1), int16_t(p2), nullptr) ? 0 : 1;
    case kEdProcSetRecordDeleted:
        if (auto* record = dynamic_cast<Name*>(reinterpret_cast<EdListItemHdrType*>(p1))) {
            record->deleted = p2 != 0;
        }
        return 0;
    case kEdProcEditIsActive: {
        const auto* edit = dynamic_cast<const NEdit*>(reinterpret_cast<const EdListViewEditBase*>(p1));
        return edit && !edit->inactive ? 1 : 0;
    }
    case kEdProcTakeEditExtra: {
        const EdListView* v = View(view);
        auto* edit = v ? dynamic_cast<NEdit*>(v->editItem) : nullptr;
        if (auto* out = reinterpret_cast<std::shared_ptr<NotificationForwarder>*>(p1); out && edit) {
            *out = edit->customFieldsObserver;
        }
        return 0;
    }
    case kEdProcRestoreEditExtra: {
        const EdListView* v = View(view);
        auto* edit = v ? dynamic_cast<NEdit*>(v->editItem) : nullptr;
        if (const auto* parked = reinterpret_cast<const std::shared_ptr<NotificationForwarder>*>(p1);
            parked && edit) {
            edit->customFieldsObserver = *parked;
        }
        return 0;
    }
    case kEdProcGetName:
    case kEdProcSetParent:
    case kEdProcSetTimeStamp:
        return NamedProc(view, message, p1, p2, p3);
    default:
        (void)prefs;
        return 0;
    }
}

// ---- Quick add ------------------------------------------------------------------------------------------

intptr_t NamesEdList::quickAddChecks(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    switch (message) {
    case kEdProcNewSubTooDeep: {
        const int16_t parent = int16_t(p2);
        // Only views 0 and 1 can put a new name under another one, so the others have nothing to
        // refuse.
        if (view >= 2 || parent <= 0) {
            return 0;
        }
        const int16_t pos = EdListItemToIndex(this, parent, kEdListMainIndex);
        // The new entry would sit one level below its parent: under a parent at level 1, level 2
        // is tested. A parent that is not in the main index skips this test.
        if (pos > 0 && EdListSubLevelTooDeep(this, 0, int16_t(GetElement(parent)->subLevel + 1))) {
            TFWarnMsg(kNameWarnTooDeep, nullptr);
            return 1;
        }
        // prepareNewName makes the same test for a customer, since that path can be reached with a
        // parent too.
        if (NameHasJobInfoWithoutJobs(connection, this, parent)) {
            TFWarnMsg(kNameWarnQuickAddJobInfo, nullptr);
            return 1;
        }
        return 0;
    }
    case kEdProcNameInUseElsewhere: {
        const auto* typed = reinterpret_cast<const QString*>(p1);
        return typed ? employeeInUse(view, *typed, p2 != 0) : 0;
    }
    case kEdProcSetNewItemName: {
        auto* edit = reinterpret_cast<NEdit*>(p1);
        const auto* typed = reinterpret_cast<const QString*>(p2);
        return edit && typed ? prepareNewName(view, *edit, *typed, p3) : 1;
    }
    default:
        return 0;
    }
}

intptr_t NamesEdList::employeeInUse(int16_t view, const QString& typed, bool asInitials) {
    // Looks up typed initials as they stand. A typed name is tried twice: merged in the preferred
    // order, then as the initials its parts would give. Views other than 0 and 3 cannot make an
    // employee and answer 0.
    if (view == 3 && asInitials) {
        return EmpFindInitials(typed) != 0 ? 1 : 0;
    }
    if (view != 3 && view != 0) {
        return 0;
    }
    const Prefs* prefs = PrefGetPref();
    const NameParts parts = NameSplit(typed);
    // The parts are merged again rather than using the typed text, so that the order matches the
    // one the preference gives to employee names.
    const QString merged =
        NameMerge(parts.first, parts.middle, parts.last, prefs && prefs->sortEmpByLastName());
    if (EmpFindInitials(merged) != 0) {
        return 1;
    }
    return EmpFindInitials(NameCandidateInitials(parts.first, parts.middle, parts.last)) != 0 ? 1 : 0;
}

// Fills the buffer of a new name from typed text; 0 goes on and 1 refuses. p3 has two meanings:
// for an employee, nonzero says that initials were typed; for the others it is the parent's record
// number. View 3 gives type 2, while view 0 falls back to type 0, a customer.
intptr_t NamesEdList::prepareNewName(int16_t view, NEdit& edit, const QString& typed, intptr_t p3) {
    const Prefs* prefs = PrefGetPref();
    const bool lastFirst = prefs && prefs->sortEmpByLastName();
    edit.type = view > 0 ? int16_t(view - 1) : int16_t(0);
    edit.record.type = edit.type;
    edit.openingBalanceDate = GetSystemDate();
    edit.record.creditLimit = RecordAmounts::emptyDollar();
    const bool employee = edit.type == kNameEmployee;

    if (employee && p3 != 0) {
        // Typed initials: ABC gives A, B and C; AB gives A and B; A only the last name.
        const QString letters = StringExt::CutUtf8Bytes(typed, 3 * 4);
        QStringList chars;
        for (qsizetype i = 0; i < letters.size() && chars.size() < 3; ++i) {
            chars << letters.mid(i, 1);
        }
        edit.record.initials = typed;
        edit.record.first = chars.size() >= 2 ? chars[0] : QString();
        edit.record.mi = chars.size() >= 3 ? chars[1] : QString();
        edit.record.last = chars.isEmpty() ? QString() : chars[std::min<qsizetype>(chars.size(), 3) - 1];
        edit.record.name = NameMerge(edit.record.first, edit.record.mi, edit.record.last, lastFirst);
        // Makes kEdProcGetEditName answer with the initials instead of the merged name.
        edit.enteredAsInitials = 1;
        TFPEmpType payroll;
        // A new employee starts with the payroll settings of the employee template; the path for a
        // typed name does the same.
        TFPFillFromEmpTemplate(payroll);
        TFPFillEdit(edit, payroll);
        return 0;
    }
    // The limit counts bytes, so a name with accented letters can reach it with fewer characters
    // than a plain one.
    if (employee && NameByteLength(typed) > kNameEmployeeBytes) {
        TFWarnMsg(kNameWarnEmployeeTooLong, nullptr);
        return 1;
    }
    // Employees have no parent. For them p3 is the initials flag, which must not be read as a
    // record number.
    const int16_t parent = employee ? int16_t(0) : int16_t(p3);
    if (parent > 0 && edit.type == kNameCustomer && NameHasJobInfoWithoutJobs(connection, this, parent)) {
        TFStandardNoteAlert alert(
            AppServices::localizedString(QStringLiteral("validateCustomerHasIntegralJobOrEstimate")));
        alert.DoDialog();
        return 1;
    }
    // Cut before it is split or merged, so that the parts, the name and the address all come from
    // the same shortened text.
    QString text = EdListCutTypedName(StringExt::CutUtf8Bytes(typed, kNameDisplayBytes), 41);
    QString address = text;
    if (employee) {
        const NameParts parts = NameSplit(text);
        edit.record.first = parts.first;
        edit.record.mi = parts.middle;
        edit.record.last = parts.last;
        // The name follows the preferred order, but the address line always has the first name
        // first.
        text = NameMerge(parts.first, parts.middle, parts.last, lastFirst);
        address = NameMerge(parts.first, parts.middle, parts.last, false);
    }
    // A name at the top level starts its address with its own name, and a customer's taxable flag
    // follows the sales tax preference.
    if (parent <= 0) {
        edit.record.parent = 0;
        edit.record.name = text.trimmed();
        edit.record.addr[0] = address;
        if (edit.type == kNameCustomer) {
            edit.taxable = prefs && prefs->salesTaxEnabled() ? 1 : 0;
            edit.record.taxable = edit.taxable != 0;
        }
    } else {
        edit.record.parent = parent;
        if (edit.type == kNameCustomer) {
            // The parent is set before this call, which fills a new job's buffer. The typed name
            // is set after it, so nothing filled in here can replace it.
            NameFillEdit(connection, this, view, 0, edit);
        } else {
            edit.record.addr[0] = address;
        }
        edit.record.name = text.trimmed();
    }
    if (employee) {
        ListSplitNameGetInitials(connection, edit);
        intptr_t answer = 0;
        // A clash shows who has the initials and answers 1, yet the payroll part is still filled,
        // so the buffer is complete in either case.
        if (const int16_t other = EmpFindInitials(edit.record.initials); other != 0) {
            const Name* owner = nameAt(this, other);
            TFStandardNoteAlert alert(StringExt::stringFromParamString(
                AppServices::localizedString(QStringLiteral("validateEmployeeInitialsMustBeUnique")),
                {edit.record.initials, owner ? owner->name : QString()}));
            alert.DoDialog();
            answer = 1;
        }
        TFPEmpType payroll;
        TFPFillFromEmpTemplate(payroll);
        TFPFillEdit(edit, payroll);
        return answer;
    }
    if (edit.type == kNameCustomer) {
        edit.record.creditLimit = RecordAmounts::emptyDollar();
        edit.record.estimateTotal = RecordAmounts::emptyDollar();
    }
    edit.newCustomerOrVendor = edit.type == kNameCustomer || edit.type == kNameVendor ? 1 : 0;
    return 0;
}

// ---- Pop-up rows and details ----------------------------------------------------------------------------

intptr_t NamesEdList::popupRow(int16_t view, intptr_t p1, intptr_t p2, intptr_t p3) {
    // The row's position is in the high 16 bits of p1 and counts in display order: 0x00030000 asks
    // for the third row. A position without an entry leaves the row as it is.
    const int16_t rec = EdListIndexToItem(this, int16_t(p1 >> 16), kEdListDisplayIndex);
    auto* row = reinterpret_cast<PopUpRow*>(p2);
    const auto* popup = reinterpret_cast<const PopUpList*>(p3);
    const Name* n = rec > 0 ? nameAt(this, rec) : nullptr;
    if (!row || !n) {
        return 0;
    }
    const QString name = StringExt::CutUtf8Bytes(n->name, kNameDisplayBytes);
    if (n->type == kNameEmployee || n->type == kNameOther) {
        // In view 0 the rows mix all kinds, so they have three columns, and a name without a
        // balance gets an empty third cell to keep them aligned.
        if (view == 0) {
            BuildPopUpStrings(popup, *row, {name, kindLabel(*n), QString()});
        } else {
            BuildPopUpStrings(popup, *row, {name});
        }
        return 0;
    }
    if (n->type != kNameCustomer && n->type != kNameVendor) {
        return 0;
    }
    QString balance;
    const store::ObjectPtr object;
    // A user without access to the list still gets the row, with an empty balance.
    if (UsersMgr::sharedInstance().userHasAccessToEdlist(listId)) {
        BalType bal;
        EdListGetEndingBal(bal, this, rec, false);
        if (n->type == kNameVendor) {
            // What is owed to a vendor is held with the opposite sign: a balance of -250 is shown
            // as 250.
            bal = BalNegate(bal);
        }
        balance = Money2NSString(bal, 0);
    }
    int16_t filled = 0;
    if (view == 0) {
        filled = BuildPopUpStrings(popup, *row, {name, kindLabel(*n), balance});
    } else {
        filled = BuildPopUpStrings(popup, *row, {name, balance});
    }
    // The extra cell goes in only when there are notes, after the text cells, so it cannot be
    // built with them.
    if (!n->notes.isEmpty()) {
        AppendPopUpObject(popup, *row, filled, kPopupCellObject, 1026);
    }
    return 0;
}

// Answers the entry's fields as one text parted by null characters, in a fixed order for each
// kind. Readers go by position, so an empty value still adds its field, and inserting one shifts
// all that follow. The result is null for a missing entry or an unknown kind.
QString NamesEdList::entryDetails(int16_t recNum) const {
    auto* self = const_cast<NamesEdList*>(this);
    const Name* n = nameAt(self, recNum);
    if (!n || recNum <= 0) {
        return QString();
    }
    const Prefs* prefs = PrefGetPref();
    const bool access = UsersMgr::sharedInstance().userHasAccessToEdlist(listId);
    const auto money = [](const TFBalTypeRef& amount, uint32_t flags) {
        // An amount that is missing or empty gives an empty text rather than a zero.
        return amount && !amount->bal().IsEmpty() ? Money2NSString(amount->bal(), flags) : QString();
    };
    const auto nameOf = [](int16_t listId, int16_t rec) {
        EdListType* list = EdListTypeToList(listId);
        return list && rec > 0 ? EdListGetNSString(list, rec) : QString();
    };
    const auto customFields = [&](QStringList& out) {
        const EdListView* v = self->View(int16_t(n->type + 1));
        // Adds two fields for each place, label and value, even for an unused one. The label is
        // left out when the value is empty, so no bare label is shown.
        for (int i = 0; i < kEdListCustomFieldSlots; ++i) {
            const int16_t k = v ? v->customFields[size_t(i)] : int16_t(-1);
            if (k < 0 || k >= 15) {
                out << QString() << QString();
                continue;
            }
            const QString value = n->customField[size_t(k)];
            out << (value.isEmpty() ? QString() : CustomDictGetLabel(listId, k, true)) << value;
        }
    };
    QStringList t;
    switch (n->type) {
    case kNameCustomer: {
        const bool job = n->parent != 0;
        BalType bal;
        EdListGetEndingBal(bal, self, recNum, false);
        // The first three fields tell customer and job apart. A customer fills only the first; a
        // job leaves it empty and gives its own name and its parent's full name.
        t << (job ? QString() : n->name) << (job ? n->name : QString())
          << (job ? EdListItemToNSString(self, n->parent) : QString()) << n->companyName << n->tel1
          << n->contact1 << n->faxNum << n->contact2 << n->tel2;
        for (size_t i = 0; i < 5; ++i) {
            // Billing and shipping lines alternate, line by line, and do not form two blocks.
            t << n->addr[i] << n->shipTo[i];
        }
        // String 1 is for taxable and 2 for not taxable. With sales tax off the field is empty,
        // whatever the flag says.
        const QString taxable = prefs && prefs->salesTaxEnabled()
                                    ? GetIndNSString(kTaxableLabels, uint16_t(n->taxable ? 1 : 2))
                                    : QString();
        t << (access ? Money2NSString(bal, 0) : QString()) << nameOf(kCustomerTypesListID, n->nameType)
          << money(n->creditLimit, 0) << nameOf(kTermsListID, n->terms) << n->resaleNum << taxable
          << nameOf(kNamesListID, n->rep);
        customFields(t);
        break;
    }
    case kNameVendor: {
        BalType bal;
        EdListGetEndingBal(bal, self, recNum, false);
        // The address lines alternate with other fields, so the vendor's order differs from the
        // customer's.
        t << n->name << n->companyName << n->tel1 << n->contact1 << n->faxNum << n->contact2 << n->tel2
          << n->addr[0] << nameOf(kVendorTypesListID, n->nameType) << n->addr[1] << n->taxID << n->addr[2]
          << money(n->creditLimit, 4) << n->addr[3]
          << (access ? Money2NSString(BalNegate(bal), 4) : QString()) << n->addr[4];
        customFields(t);
        break;
    }
    case kNameEmployee:
        // The two empty fields hold places between address lines; without them the later lines
        // would move up.
        t << n->name << n->taxID << n->initials << n->tel1 << n->tel2 << n->addr[0] << QString() << n->addr[1]
          << QString() << n->addr[2] << n->addr[3] << n->addr[4];
        customFields(t);
        break;
    case kNameOther:
        t << n->name << n->companyName << n->tel1 << n->contact1 << n->faxNum << n->contact2 << n->tel2;
        for (size_t i = 0; i < 5; ++i) {
            t << n->addr[i];
        }
        break;
    default:
        return QString();
    }
    return t.join(QChar(0));
}

// ---- Criteria -------------------------------------------------------------------------------------------

intptr_t NamesEdList::critChoiceName(int16_t view, int16_t choice, QString* out) {
    // In view 0 choices 3 to 6 use strings 36 to 39. Choice 0 of a single view uses view + 35, so
    // view 2 gets 37, the same string as choice 4 in view 0. A choice outside the listed ones
    // leaves the text unchanged.
    if (!out) {
        return 0;
    }
    const QString dash = QStringLiteral("-");
    if (view == 0) {
        if (choice == 0 || choice == 1) {
            *out = GetIndNSString(kCritNames, uint16_t(5 + choice));
        } else if (choice == 2 || choice == 7) {
            *out = dash;
        } else if (choice >= 3 && choice <= 6) {
            *out = GetIndNSString(kCritNames, uint16_t(33 + choice));
        }
        return 0;
    }
    if (choice == 0) {
        *out = GetIndNSString(kCritNames, uint16_t(view + 35));
    } else if (choice == 1) {
        *out = GetIndNSString(kCritNames, uint16_t(view + 112));
    } else if (choice == 2) {
        *out = dash;
    }
    return 0;
}

// Finds the one criterion that meets both given ones and copies it to result; 1 says there is
// none. Criteria 3 to 7 are the kind choices, and above 7 the number is a record number plus 7.
intptr_t NamesEdList::critAnd(EdListCritType* result, const EdListCritType* first,
                              const EdListCritType* second) {
    if (!result || !first || !second) {
        return 1;
    }
    const int16_t a = first->crit;
    const int16_t b = second->crit;
    auto give = [result](const EdListCritType& c) { return EdListCritTake(*result, c); };
    auto isKind = [](int16_t c) { return c >= 3 && c <= 7; };
    if (a == b) {
        return give(*first);
    }
    // Equal criteria have already been dealt with, so these are two different kinds, and no name
    // has both.
    if (isKind(a) && isKind(b)) {
        return 1;
    }
    if (isKind(a) != isKind(b)) {
        const int16_t kindChoice = isKind(a) ? a : b;
        const EdListCritType& entry = isKind(a) ? *second : *first;
        // The entry is the narrower of the two and wins if it is of that kind. Choice 4 with
        // criterion 27 looks at record 20 and keeps it only if its type is 1.
        if (entry.crit > 7 && GetElement(int16_t(entry.crit - 7))->type == kindChoice - 3) {
            return give(entry);
        }
        return 1;
    }
    if (a > 7 && b > 7) {
        const int16_t ra = int16_t(a - 7);
        const int16_t rb = int16_t(b - 7);
        // The descendant, unless the ancestor's criterion is the entry alone.
        if (EdListIsChild(this, ra, rb, false)) {
            // With customer 10 as the first criterion (17) and its job 12 as the second (19), the
            // job is the answer, unless the first is exclusive and so leaves its jobs out.
            return first->exclusive ? 1 : give(*second);
        }
        if (EdListIsChild(this, rb, ra, false)) {
            return second->exclusive ? 1 : give(*first);
        }
    }
    return 1;
}

// ---- Opening balance ------------------------------------------------------------------------------------

intptr_t NamesEdList::openingBalance(const NEdit& edit, int32_t saved) {
    // The low 16 bits carry the record number and 0x10000 marks a new entry: 0x10025 is new record
    // 37. Saving an existing name never records an opening balance.
    const bool isNew = (saved & 0x10000) != 0;
    const int16_t recNum = int16_t(saved & 0xFFFF);
    if (!isNew || recNum <= 0 || (edit.type != kNameCustomer && edit.type != kNameVendor)) {
        return 0;
    }
    const TFBalTypeRef& bal = edit.record.endingBal;
    // With no balance, or one of zero, there is nothing to record and the save goes on.
    if (!bal || IsZero(bal->bal())) {
        return 0;
    }
    const auto& record = NameHooks().recordOpeningBalance;
    if (!record) {
        return kEdProcRefused; // nothing can record it: the save must not pretend it did
    }
    return record(connection, edit, recNum) ? 0 : kEdProcRefused;
}

// ---- Undo of a deletion ---------------------------------------------------------------------------------

intptr_t NamesEdList::undo(int16_t message, UndoInfo* info, int16_t recNum, EdListConnection* c) {
    if (!info) {
        return 0;
    }
    switch (message) {
    case kEdProcUndoCapture: {
        UndoBlock block;
        // The copy has to outlive the deleted entry, so it is owned by the block and its self link
        // is cleared.
        block.record = CopyElement(recNum, c);
        block.record->SetSelf(nullptr);
        const auto* n = dynamic_cast<const Name*>(block.record.get());
        if (n && n->type == kNameEmployee) {
            block.payroll = std::make_unique<TFPEmpType>();
            if (NameReadPayroll(c, recNum, *block.payroll) != kEmpDataFound) {
                // An employee without readable payroll is kept with a null pointer, which tells
                // the undo to restore the name alone.
                block.payroll.reset();
            }
        }
        // A second capture for the same record number replaces the first.
        undoBlocks_[recNum] = std::move(block);
        return 1;
    }
    case kEdProcUndoFree:
        undoBlocks_.erase(recNum);
        return 1;
    case kEdProcUndoPerform: {
        const auto it = undoBlocks_.find(recNum);
        if (it == undoBlocks_.end() || !it->second.record) {
            return 0;
        }
        // The list's own connection is preferred; the one in the message is used only when the
        // list has none.
        EdListConnection* use = connection ? connection : c;
        if (!use) {
            return 1;
        }
        Name copy = *dynamic_cast<const Name*>(it->second.record.get());
        // The deletion is marked both in the name's own field and in the record header, and both
        // must be cleared.
        copy.deleted = false;
        copy.SetDeleted(false);
        use->beginTransaction();
        // Written with 0 in place of the old number, as a new entry. It may therefore get another
        // record number, and the payroll must be stored under the one answered here.
        const int32_t written = EdListWriteElement(use, this, int16_t(copy.type + 1), 0, copy);
        bool ok = written > 0;
        if (ok && copy.type == kNameEmployee && it->second.payroll) {
            ok = NameWritePayroll(use, *it->second.payroll, int16_t(written));
        }
        // Name and payroll stand or fall together: if the payroll cannot be written, the
        // transaction ends as failed. The block stays until kEdProcUndoFree.
        use->endTransaction(ok);
        return 1;
    }
    default:
        return 0;
    }
}

// ---- Free functions -------------------------------------------------------------------------------------

int16_t NameGet(int16_t recNum) {
    // 0 stands both for a customer and for no such entry, so a caller who needs the difference has
    // to check the record itself.
    if (recNum < 1) {
        return 0;
    }
    const Name* n = nameAt(EdListTypeToList(kNamesListID), recNum);
    return n ? n->type : int16_t(0);
}

// With fromEdit set, the answer comes from the view's edit buffer and recNum is not looked at;
// otherwise it comes from the saved record.
bool NameIsJob(EdListConnection* c, EdListType* list, int16_t view, bool fromEdit, int16_t recNum) {
    if (!list) {
        return false;
    }
    if (fromEdit) {
        const EdListView* v = list->View(view);
        const auto* edit = v ? dynamic_cast<const NEdit*>(v->editItem) : nullptr;
        return edit && edit->type == kNameCustomer && edit->record.parent != 0;
    }
    const Name* n = nameAt(list, recNum, c);
    return n && n->type == kNameCustomer && n->parent != 0;
}

bool DoNameTypesMatch(int16_t type, int16_t code) {
    // The not-customer code matches types 1 to 3; any other code matches only itself.
    return type == code || (code == kNameNotCustomer && type >= 1 && type <= 3);
}

QString JobToString(int16_t recNum) {
    EdListType* list = EdListTypeToList(kNamesListID);
    const Name* n = nameAt(list, recNum);
    if (!n || n->type != kNameCustomer || n->parent == 0) {
        return QString();
    }
    const QString full = EdListItemToNSString(list, recNum);
    // Drops the top-level customer: "Acme:Roof:Tiles" has its first colon at 4, and the text from
    // 5 on is "Roof:Tiles". A customer that is not a job has given an empty text above.
    const qsizetype colon = full.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : full.mid(colon + 1);
}

QString BuildItemParentString(int16_t recNum) {
    EdListType* list = EdListTypeToList(kNamesListID);
    QStringList parts;
    // Climbs from the entry to the top and puts each name in front, so job Roof of Acme gives
    // "Acme:Roof:". The guard stops after kMaxSubLevel + 2 names, which ends the walk even if
    // parents form a loop.
    for (int guard = 0; recNum > 0 && recNum != kEdListRootRecNum && guard <= kMaxSubLevel + 1; ++guard) {
        const Name* n = nameAt(list, recNum);
        if (!n) {
            break;
        }
        parts.prepend(n->name + QLatin1Char(':'));
        recNum = n->parent;
    }
    return parts.join(QString());
}

// Looks for the text as typed, then with first and last name in the other order. Answers the
// record found, or -1.
int16_t FindDuplicateName(EdListType* list, const QString& text, int16_t parent, int16_t exclude) {
    const int16_t found = EdListFindDuplicate(list, 0, text, parent, exclude);
    if (found > 0) {
        return found;
    }
    const NameParts parts = NameSplit(text);
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    const QString tail = comma < 0 ? QString() : text.mid(comma);
    // No comma means the first name comes first, so the other order is last name first. A short
    // tail with a period, such as ", Jr.", is taken as a suffix and treated alike. "Lee, Ann" has
    // a comma and no period, so it is tried with the first name in front.
    const bool lastFirst = comma < 0 || (NameByteLength(tail) < 7 && tail.contains(QLatin1Char('.')));
    const QString other = NameMerge(parts.first, parts.middle, parts.last, lastFirst);
    // When the other order gives the same text or none, a second search could not find anything
    // new.
    if (other == text || other.isEmpty()) {
        return -1;
    }
    const int16_t again = EdListFindDuplicate(list, 0, other, parent, exclude);
    return again > 0 ? again : int16_t(-1);
}

int16_t NameAskForName(TFWindowRef window, int16_t view, int16_t defaultKind, bool flag) {
    const auto& ask = NameHooks().askKind;
    // A negative default, such as the one from view 0, becomes type 0. Without the hook the answer
    // is -1, as if nothing had been chosen.
    const int16_t choice = (defaultKind & 0x8000) ? int16_t(0) : defaultKind;
    return ask ? ask(window, view, choice, flag) : int16_t(-1);
}
