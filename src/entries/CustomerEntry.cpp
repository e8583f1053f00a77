/*
 * Backs the editing of customers and jobs, and supplies name lookups, money parsing and date rules
 * for list entries in general. An edit works on its own copy of a Name record, made by
 * makeKindCopy; the getters and setters translate between the record numbers in that copy and the
 * text a user sees or types. References such as terms, tax item, rep and parent are record
 * numbers, with 0 for none. Validation compares the copy with the stored names list, and saving a
 * new entry then records its opening balance through a hook. NameKindEntriesInstall sets up the
 * confirmation hooks and copy makers that this relies on.
 */
#include "entries/NameKinds.h"

#include "entries/EdListItemEditWindow.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/OneTimeMsg.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NEdit.h"
#include "lists/kinds/NameHooks.h"
#include "objects/TFName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>

#include <algorithm>
#include <type_traits>

namespace entries {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Customer", text);
}

constexpr int16_t kMaxJobLevel = 4;
constexpr int16_t kZeroCreditLimitMessage = 2070;

EdListType* namesList() {
    return EdListTypeToList(kNamesListID);
}

// Record numbers start at 1, so 0 and numbers past the end give null, as does an element that is
// not a Name. Deleted records are still returned; callers that care must test `deleted`
// themselves.
const Name* storedName(int16_t recNum) {
    EdListType* list = namesList();
    if (!list || recNum <= 0 || recNum >= list->GetElementsSize())
        return nullptr;
    return dynamic_cast<const Name*>(list->GetElement(recNum));
}

// Climbs from the entry to its top-level parent, putting each name in front: a job Kitchen under
// Acme gives "Acme:Kitchen". The guard ends the walk after eight names, so a loop in the parent
// links cannot hang it.
QString pathOf(EdListType* list, int16_t recNum) {
    QStringList parts;
    for (int guard = 0; recNum > 0 && guard < 8; ++guard) {
        const EdListItemHdrType* e = list->GetElement(recNum);
        if (!e)
            break;
        parts.prepend(EdListOwnName(list, recNum, 0));
        recNum = e->GetParent();
    }
    return parts.join(u':');
}

// A missing or empty limit means none was entered and does not count; an entered zero does.
bool zeroLimit(const TFBalTypeRef& limit) {
    return limit && !limit->bal().IsEmpty() && IsZero(limit->bal());
}

} // namespace

// ---- Lookups shared by the kinds
// ---------------------------------------------------------------------------

int16_t FindEntryByName(int16_t listId, int16_t view, const QString& text) {
    // Matches the whole path without regard to case, so a job under Acme is found as
    // "acme:kitchen" but not as "kitchen". The lowest matching record number wins. Blank text, a
    // missing list and an unknown name all give 0.
    EdListType* list = EdListTypeToList(listId);
    const QString wanted = text.trimmed();
    if (!list || wanted.isEmpty())
        return 0;
    for (int16_t rec = 1; rec < list->GetElementsSize(); ++rec) {
        const EdListItemHdrType* e = list->GetElement(rec);
        if (!e || e->GetDeleted())
            continue;
        // The list's own procedure answers nonzero when the record is outside the view. View 0
        // skips the question and searches the whole list.
        if (view > 0 && list->proc(view, kEdProcItemNotInView, rec, 0, 0) != 0)
            continue;
        if (pathOf(list, rec).compare(wanted, Qt::CaseInsensitive) == 0)
            return rec;
    }
    return 0;
}

// The reverse of FindEntryByName. A reference to a deleted entry reads as blank, although the
// number in the record stays as it was.
QString EntryNameOf(int16_t listId, int16_t recNum) {
    EdListType* list = EdListTypeToList(listId);
    if (!list || recNum <= 0 || recNum >= list->GetElementsSize())
        return QString();
    const EdListItemHdrType* e = list->GetElement(recNum);
    return e && !e->GetDeleted() ? pathOf(list, recNum) : QString();
}

// Blank text is a valid zero amount; nullopt is kept for text that is not a legal amount, so
// callers can tell the two apart.
std::optional<BalType> ParseMoney(const QString& text) {
    QString typed = text.trimmed();
    if (typed.isEmpty())
        return BalCreate(kBalPositive, 0, 0);
    long error = 0;
    if (!LegalAmount(typed, 0, false, &error))
        return std::nullopt;
    return NSString2Bal(typed);
}

bool IsOpeningBalanceDate(DateType date) {
    return !date.IsZero() && date.GetYear() >= kLowDateYear && date.GetYear() <= kHighDateYear;
}

// A year before 1930 stands for no date. If both the old and new dates are that early the field is
// left untouched, so one form of blank does not replace another. With 2020 in the field, a date in
// 1900 clears it; with 1900 in the field, a date in 1925 changes nothing.
void SetPayrollStyleDate(DateType& field, DateType date) {
    if (date.GetFullYear() < 1930 && field.GetFullYear() < 1930)
        return;
    field = date.GetFullYear() < 1930 ? DateType() : date;
}

// ---- Customer
// -----------------------------------------------------------------------------------------------

bool Customer::getIsCustomer() const {
    const Name* n = name_();
    return n && n->parent == 0;
}

// A customer without jobs also serves as its own job. A new entry qualifies without a count, as no
// stored record can have it as parent yet.
bool Customer::getIsCustomerAndJob() const {
    if (!getIsCustomer())
        return false;
    return getIsNew() || EdListGetChildCount(nullptr, namesList(), itemID(), false) == 0;
}

QString Customer::getTermsName() const {
    const Name* n = name_();
    return n ? EntryNameOf(kTermsListID, n->terms) : QString();
}

// Text that matches no terms stores 0, so a mistyped name clears the old choice instead of keeping
// it. The customer type and job type setters behave the same way.
void Customer::setTermsName(const QString& text) {
    if (Name* n = name_())
        n->terms = FindEntryByName(kTermsListID, 0, text);
}

QString Customer::getCustomerTypeName() const {
    const Name* n = name_();
    return n ? EntryNameOf(kCustomerTypesListID, n->nameType) : QString();
}

void Customer::setCustomerTypeName(const QString& text) {
    if (Name* n = name_())
        n->nameType = FindEntryByName(kCustomerTypesListID, 0, text);
}

QString Customer::getJobTypeName() const {
    const Name* n = name_();
    return n ? EntryNameOf(kJobTypesListID, n->jobType) : QString();
}

void Customer::setJobTypeName(const QString& text) {
    if (Name* n = name_())
        n->jobType = FindEntryByName(kJobTypesListID, 0, text);
}

// The rep is held as a record number in this same names list, and its initials are read from that
// record each time.
QString Customer::getRepInitials() const {
    const Name* n = name_();
    const Name* rep = n ? storedName(n->rep) : nullptr;
    // A rep whose employee is gone shows none; the names list moves the field when it deletes one.
    return rep && rep->type == 2 && !rep->deleted ? rep->initials : QString();
}

void Customer::setRepInitials(const QString& text) {
    Name* n = name_();
    EdListType* list = namesList();
    if (!n || !list)
        return;
    // Cleared before the search, so blank or unmatched text leaves no rep. If two employees share
    // initials, the one with the lower record number is taken.
    n->rep = 0;
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return;
    for (int16_t rec = 1; rec < list->GetElementsSize(); ++rec) {
        const Name* e = storedName(rec);
        if (e && e->type == 2 && !e->deleted && e->initials.compare(wanted, Qt::CaseInsensitive) == 0) {
            n->rep = rec;
            return;
        }
    }
}

QString Customer::getTaxItemName() const {
    const Name* n = name_();
    return n ? EntryNameOf(kItemsListID, n->taxItem) : QString();
}

void Customer::setTaxItemName(const QString& text) {
    // The search is limited to view 18 of the items list; an item outside that view is treated as
    // not found and stores 0.
    if (Name* n = name_())
        n->taxItem = FindEntryByName(kItemsListID, 18, text);
}

QString Customer::getParentName() const {
    const Name* n = name_();
    return n ? EntryNameOf(kNamesListID, n->parent) : QString();
}

void Customer::setParentName(const QString& text) {
    Name* n = name_();
    if (!n)
        return;
    const int16_t parent = FindEntryByName(kNamesListID, 1, text);
    // Choosing the entry itself, or a name that is not found, makes it top-level. The level must
    // change together with the parent because validate measures job depth from it: under a parent
    // at level 1 this entry becomes level 2.
    const Name* p = parent != itemID() ? storedName(parent) : nullptr;
    n->parent = p ? parent : int16_t(0);
    n->subLevel = p ? uint8_t(p->subLevel + 1) : uint8_t(0);
}

void Customer::setJobStart(DateType date) {
    if (Name* n = name_())
        SetPayrollStyleDate(n->jobStart, date);
}

void Customer::setJobProjectedEnd(DateType date) {
    if (Name* n = name_())
        SetPayrollStyleDate(n->jobProjectedEnd, date);
}

void Customer::setJobEnd(DateType date) {
    if (Name* n = name_())
        SetPayrollStyleDate(n->jobEnd, date);
}

QString Customer::notesPrintString(const QString& notes) const {
    const Name* n = name_();
    if (!n)
        return notes;
    // The notes are appended rather than passed to arg, so a "%1" typed in them prints as it
    // stands. The three name parts go in one arg call for the same reason: a marker inside one
    // part is not filled by the next.
    return QStringLiteral("Notes for Customer %1, %2 %3\n").arg(n->last, n->first, n->mi) +
           QStringLiteral("Company: %1\n").arg(n->companyName) +
           QStringLiteral("Contact: %1\n").arg(n->contact1) + QStringLiteral("Phone: %1\n").arg(n->tel1) +
           QStringLiteral("Alt Contact: %1\n").arg(n->contact2) +
           QStringLiteral("Alt Phone: %1\n\n").arg(n->tel2) + notes;
}

// Starts from the balance in the edit copy, then adds the stored balances of jobs at any level
// beneath it. A new entry has no stored jobs, so its own figure is the result.
BalType Customer::endingHierarchicalBalance() const {
    EdListType* list = namesList();
    const Name* self = name_();
    BalType total = self && self->endingBal ? self->endingBal->bal() : BalCreate(kBalPositive, 0, 0);
    if (!list || getIsNew())
        return total;
    // One walk over the list: an entry counts when its parent chain reaches this one.
    for (int16_t rec = 1; rec < list->GetElementsSize(); ++rec) {
        const Name* e = storedName(rec);
        if (!e || e->deleted || e->type != 0 || e->parent == 0 || !e->endingBal)
            continue;
        int16_t up = e->parent;
        // Climbs until it meets this entry, passes the top or uses up eight steps. For entry 5, a
        // job whose parent is 7, itself under 5, goes 7 then 5 and counts. The climb begins at the
        // parent, so this entry's own balance is not added twice.
        for (int guard = 0; up > 0 && up != itemID() && guard < 8; ++guard) {
            const Name* p = storedName(up);
            up = p ? p->parent : int16_t(0);
        }
        if (up == itemID())
            total = BalAdd(total, e->endingBal->bal());
    }
    return total;
}

bool Customer::copyBillToToShipTo(const std::function<bool()>& replace) {
    Name* n = name_();
    if (!n)
        return false;
    const bool filled = std::any_of(n->shipTo.begin(), n->shipTo.end(),
                                    [](const QString& l) { return !l.trimmed().isEmpty(); });
    // The question is asked only when the ship-to lines hold visible text. Without a callback the
    // answer is taken as no, and the existing address is kept.
    if (filled && !(replace && replace()))
        return false;
    n->shipTo = n->addr;
    // Index 0 is the bill-to address and 1 the ship-to. The separate parts have to follow the
    // address lines, or the two forms of the ship-to address would disagree.
    n->street1[1] = n->street1[0];
    n->street2[1] = n->street2[0];
    n->street3[1] = n->street3[0];
    n->street4[1] = n->street4[0];
    n->city[1] = n->city[0];
    n->region[1] = n->region[0];
    n->postalCode[1] = n->postalCode[0];
    n->country[1] = n->country[0];
    checkDirtiness();
    return true;
}

// A job's name need only differ from those under the same parent; a customer's from every top-level name.
int16_t Customer::validateNotDuplicateName(const QString& text) const {
    EdListType* list = getEdList();
    const Name* n = name_();
    return list && n ? FindDuplicateName(list, text, n->parent, itemID()) : int16_t(-1);
}

// Stops at the first failure, so at most one of the messages below is added. The error map is
// keyed by the message text, with the error code as value.
bool Customer::validate(QVariantMap& errors) {
    if (!NameEditEntry::validate(errors))
        return false;
    const Name* n = name_();
    if (zeroLimit(n->creditLimit) && !(confirmZeroLimit && confirmZeroLimit())) {
        errors.insert(tr("A credit limit of zero was not confirmed."), 10201);
        return false;
    }
    // Checked for new entries alone, because save records an opening balance only for those. The
    // as-of date is both ends of the range asked about.
    if (getIsNew() && IsNonZero(openingBalance) &&
        !PasswordTransAvailable(6, 0, asOfDate.ToNormalizedNSDate().date(),
                                asOfDate.ToNormalizedNSDate().date())) {
        errors.insert(tr("You are not allowed to record an opening balance on that date."), -10959);
        return false;
    }
    if (getIsCustomer())
        return true;
    const Name* parent = storedName(n->parent);
    if (!parent || parent->deleted) {
        errors.insert(tr("A job needs a customer."), -10499);
        return false;
    }
    // A customer is at level 0. A parent at level 3 gives a job at level 4, which passes; a parent
    // at level 4 would give 5 and is refused.
    if (parent->subLevel + 1 > kMaxJobLevel) {
        errors.insert(tr("Jobs cannot go deeper than four levels."), -10489);
        return false;
    }
    const int16_t siblings = EdListGetChildCount(nullptr, namesList(), n->parent, false);
    // The child count includes this job if it is already stored under the same parent. A count of
    // 1 may therefore mean that there is no other job, and the parent is then checked as if this
    // were its first. If the job is moving here from elsewhere, a count of 1 is some other job.
    const bool onlyThisOne =
        siblings == 1 && !getIsNew() && storedName(itemID()) && storedName(itemID())->parent == n->parent;
    if ((siblings == 0 || onlyThisOne) && (parent->jobStatus != 0 || parent->estimateRecNum != 0)) {
        errors.insert(tr("The customer has job information or an estimate of its own. Make a job of it "
                         "first."),
                      -10485);
        return false;
    }
    // A stored job placed under itself or one of its own descendants would close a loop in the
    // parent links. A new entry has no descendants to loop through.
    if (!getIsNew() && (n->parent == itemID() || EdListIsChild(namesList(), itemID(), n->parent, false))) {
        errors.insert(tr("A job cannot be moved under itself."), -10482);
        return false;
    }
    return true;
}

bool Customer::isMergeCandidate(QVariantMap& errors) {
    if (!getIsNew() && EdListGetChildCount(nullptr, namesList(), itemID(), false) > 0) {
        errors.insert(tr("A customer that has jobs cannot be merged."), -10379);
        return false;
    }
    const Name* n = name_();
    // True means only that a merge is not ruled out. Whether there is a matching name is told by
    // the value under this key, which is -1 when there is no record to compare.
    errors.insert(kMergeCandidateKey, n ? validateNotDuplicateName(n->name.trimmed()) : int16_t(-1));
    return true;
}

bool Customer::save(EdListConnection* connection) {
    // A call that arrives while the name save is running goes straight to the base and skips the
    // opening balance step.
    if (inNameSave())
        return NameEditEntry::save(connection);
    // Read before the base save, since a saved entry may no longer report itself as new. An
    // existing entry is done after the base save; for a new one, a failed opening balance makes
    // the whole save fail.
    const bool wasNew = getIsNew();
    if (!NameEditEntry::save(connection))
        return false;
    return !wasNew || saveOpeningBalance(connection);
}

bool Customer::saveOpeningBalance(EdListConnection* connection) {
    return RecordOpeningBalance(connection, *name_(), itemID(), openingBalance, asOfDate);
}

bool RecordOpeningBalance(EdListConnection* connection, const Name& record, int16_t recNum, BalType typed,
                          DateType asOf) {
    // Nothing to record counts as success, even with no recorder installed. A real amount without
    // a recorder fails, so it is not lost silently.
    if (IsZero(typed) || typed.IsEmpty())
        return true;
    const auto& recorder = NameHooks().recordOpeningBalance;
    if (!recorder)
        return false;
    // The names list's recorder: an invoice of the figure, or a bill of it negated.
    NEdit edit;
    edit.type = record.type;
    edit.record = record;
    // The typed amount replaces the ending balance in the copy handed to the recorder; the
    // caller's record is not altered.
    edit.record.endingBal = RecordAmounts::make(typed);
    edit.openingBalanceDate = asOf;
    return recorder(connection, edit, recNum);
}

// ---- Edit copies of the kinds
// --------------------------------------------------------------------------------------------

namespace {

template <class Kind>
objects::EdListItemPtr makeKindCopy(const objects::EdListItemPtr& original,
                                    std::weak_ptr<objects::EdListItemEditController> controller) {
    const Name* n = original ? dynamic_cast<const Name*>(original->getEdListItemPtr()) : nullptr;
    if (!n)
        return nullptr;
    auto copy =
        std::make_shared<Kind>(original->proxyClass(), original->itemID(), original->managedObjectID());
    // The copy gets a Name record of its own, so setters on it do not write to the original's
    // record.
    auto record = std::make_unique<Name>(*n);
    if constexpr (std::is_same_v<Kind, Customer>) {
        // A new customer is taxable with the company's tax item when the company charges sales tax.
        const Prefs* prefs = PrefGetPref();
        // Jobs are left out, as are existing customers: both keep the tax settings already in
        // their record. With sales tax off, the new customer is made non-taxable and its tax item
        // is not touched.
        if (original->getIsNew() && record->parent == 0 && prefs) {
            record->taxable = prefs->salesTaxEnabled();
            if (prefs->salesTaxEnabled())
                record->taxItem = prefs->defaultTaxItem();
        }
    }
    copy->setEdListItem(std::move(record));
    copy->setEditWindowController(std::move(controller));
    return copy;
}

} // namespace

void NameKindEntriesInstall() {
    NameEditEntriesInstall();
    // Zero limits are asked about once; the user may turn the question off.
    Customer::confirmZeroLimit = [] { return OneTimeMessage(kZeroCreditLimitMessage) != kOneTimeOther; };
    Vendor::confirmZeroLimit = Customer::confirmZeroLimit;
    Vendor::askMissingTaxID = [] {
        AlertRequest r;
        r.message = GetIndNSString(2000, 622);
        r.buttons = {tr("Yes"), tr("No")};
        // Buttons count from 1, so Escape picks No and only Yes returns true.
        r.escapeButton = 2;
        return TFAlertPresenter().present(r).button == 1;
    };
    SetEditCopyMaker(objects::ProxyClass::Customer, &makeKindCopy<Customer>);
    SetEditCopyMaker(objects::ProxyClass::Vendor, &makeKindCopy<Vendor>);
    SetEditCopyMaker(objects::ProxyClass::TFEmployee, &makeKindCopy<TFEmployee>);
    SetEditCopyMaker(objects::ProxyClass::TFPayee, &makeKindCopy<TFPayee>);
}

} // namespace entries
