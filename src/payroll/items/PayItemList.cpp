/*
 * Implements the list of payroll items: its sort orders, its answers to the list engine's
 * messages, and the rules for deleting, merging and purging items. Messages arrive at proc, which
 * offers them to the edit and criteria handlers first, answers what is special to this list, and
 * leaves the rest to the named-list base. Deleting and merging scan the employees' payroll
 * records, the transaction lines and the employee template in the preferences, because all three
 * refer to items by number. The free functions at the end search the same list by kind, state,
 * locality or name. Searches mostly run in main index order, and record number 0 means no item.
 */
#include "payroll/items/PayItemList.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "core/base/StringExt.h"
#include "core/base/Undo.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemMerge.h"
#include "payroll/tax/TaxTable.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/ListTextLimits.h"
#include "records/RecordIO.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>

namespace {

constexpr int16_t kPayItemQuickReport = 110;
// View 0 plus one view for each PayItemKindRange code from 0 to 15.
constexpr int16_t kViewCount = 17;
constexpr int16_t kNameChars = listlimits::kPayItemName;
constexpr int16_t kKindNames = 10050;
constexpr int16_t kListNamesPlural = 10080;
constexpr int16_t kListNames = 10090;
constexpr int16_t kMergeTitles = 10130;
constexpr int16_t kWindowResources = 15460;
constexpr int16_t kCritResource = 3009;
constexpr int16_t kCritNames = 4025;
constexpr int16_t kEmployeesView = 3;
constexpr int16_t kEmployeeNameType = 2;

constexpr int32_t kWarnSpecial = 2;
constexpr int32_t kWarnEmployeeUses = 22;
constexpr int32_t kWarnLineUses = 23;
constexpr int32_t kWarnTemplateUses = 24;

constexpr int16_t kErrZeroItem = 315;
constexpr int16_t kErrStateKind = 351;

// Guards the partner call of SetItemActive (a pair's other part).
bool gActivatingPartner = false;

// Message parameters carry pointers as integers. The type is fixed by the message alone and
// nothing checks it here, so each case must name exactly what its sender passed.
template <class T>
T* arg(intptr_t p) {
    return reinterpret_cast<T*>(p);
}

// The integer must hold a pointer to the EdListItemHdrType base; the dynamic cast then yields null
// for records of another list.
const PayItemType* recordOf(intptr_t p) {
    return dynamic_cast<const PayItemType*>(reinterpret_cast<const EdListItemHdrType*>(p));
}

// The records in the order of the first sort index.
template <class F>
int16_t firstInListOrder(PayItemsEdList* list, F&& matches, EdListConnection* c = nullptr) {
    if (!list) {
        return 0;
    }
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t item = EdListIndexToItem(list, p, kEdListMainIndex);
        if (item <= 0) {
            break;
        }
        if (const PayItemType* e = list->Entry(item, c); e && matches(*e)) {
            return item;
        }
    }
    return 0;
}

bool stateKind(int16_t kind) {
    return kind == kPayKindStateTax || kind == kPayKindSDI || kind == kPayKindSUI;
}

// 1 must hold, 3 any, anything else must not hold.
bool propertyMatches(int16_t wanted, bool has) {
    return wanted == 3 || (wanted == 1) == has;
}

// A range test, which relies on the kinds from commission to company contribution having
// consecutive numbers.
bool customKind(int16_t kind) {
    return kind >= kPayKindCommission && kind <= kPayKindCoContrib;
}

// A blank amount shows as no text rather than as zero.
QString money(const BalType& amount) {
    return amount.IsEmpty() ? QString() : Money2NSString(amount, 0);
}

QString accountName(int16_t account) {
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    return accounts && account > 0 ? EdListItemToNSString(accounts, account) : QString();
}

// Each employee of the names list, with its stored payroll record; stops when `each` answers false.
template <class F>
bool forEachEmployee(EdListConnection* c, F&& each) {
    EdListType* names = EdListTypeToList(kNamesListID);
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    if (!names || !access) {
        return true;
    }
    // The counter is wider than the 16-bit record numbers so that it can pass 32767 and end the
    // loop instead of wrapping.
    for (int32_t r = 1; r <= names->HighestUsedRecNum(); ++r) {
        const auto employee = int16_t(r);
        const auto* n = dynamic_cast<const Name*>(names->GetElement(employee));
        if (!n || n->deleted || n->type != kEmployeeNameType ||
            !EdListItemInView(names, kEmployeesView, employee, n->GetDelCount())) {
            continue;
        }
        TFPEmpType record;
        if (TFPReadEmpData(*access, record, employee) != kEmpDataFound) {
            continue;
        }
        if (!each(*access, employee, record)) {
            return false;
        }
    }
    return true;
}

bool lineUsesItem(EdListConnection* c, int16_t item) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    store::Context* context = access ? access->managedObjectContext() : nullptr;
    if (!context) {
        return false;
    }
    store::FetchRequest request(QStringLiteral("targs"),
                                store::Predicate::format(QStringLiteral("payItem == %d"), {int(item)}));
    // One hit is enough to prove that the item is used.
    request.limit = 1;
    store::Error error;
    const auto found = context->fetch(request, &error);
    // A line that cannot be read may name the item: it is kept.
    return error.isSet() || !found.empty();
}

} // namespace

// ---- Kinds and sort orders ------------------------------------------------------------------------------

PayKindRange PayItemKindRange(int16_t code) {
    if (code >= 0 && code <= 10) {
        return {code, code};
    }
    switch (code) {
    case 11:
        return {2, 5};
    case 12:
        return {0, 1};
    case 13:
        return {4, 10};
    case 14:
        return {2, 10};
    case 15:
        return {2, 4};
    default:
        return {0, 10};
    }
}

namespace {
// When just one of the two is deleted, it sorts behind the live one: 1 places a after b, as in
// kindOrder.
int deletedFirst(const PayItemType& a, const PayItemType& b) {
    if (a.deleted) {
        return 1;
    }
    return b.deleted ? -1 : 0;
}

// Only a's kind is widened to a range, so the order of the arguments matters. With a = 11 (2 to 5)
// a record b of kind 3 compares equal, whereas a = 3 against b = 11 gives -1.
int kindOrder(const PayItemType& a, const PayItemType& b) {
    const PayKindRange range = PayItemKindRange(a.payItemType);
    if (b.payItemType < range.low) {
        return 1;
    }
    return b.payItemType > range.high ? -1 : 0;
}
} // namespace

// Orders by deletion, then kind, then name, so the items of one kind stand together.
int PayItemViewCompare(const EdListType& l, int16_t a, int16_t b) {
    const PayItemType& ra = EdListElementOf<PayItemType>(l, a);
    const PayItemType& rb = EdListElementOf<PayItemType>(l, b);
    if (const int r = deletedFirst(ra, rb)) {
        return r;
    }
    if (const int r = kindOrder(ra, rb)) {
        return r;
    }
    return EdListNameCompare(ra.name, rb.name, GetSearchMode());
}

namespace {
// The name order, with the kind range deciding between equal names in search flavour 1.
int payItemNameOrder(const EdListType& l, int16_t a, int16_t b) {
    const PayItemType& ra = EdListElementOf<PayItemType>(l, a);
    const PayItemType& rb = EdListElementOf<PayItemType>(l, b);
    if (const int r = deletedFirst(ra, rb)) {
        return r;
    }
    const int r = EdListNameCompare(ra.name, rb.name, GetSearchMode());
    return r == 0 && GetSearchFlavor() == 1 ? kindOrder(ra, rb) : r;
}
} // namespace

// The string table wins and the built-in English name is the fallback. Table indexes start at 1:
// kind 4 reads string 5, or else shows "Deduction". The array must stay in the order of the kind
// numbers.
QString PayItemKindName(int16_t kind) {
    static const std::array<const char*, 11> builtIn = {"Salary",
                                                        "Hourly Wage",
                                                        "Commission",
                                                        "Addition",
                                                        "Deduction",
                                                        "Company Contribution",
                                                        "Federal Tax",
                                                        "State Withholding Tax",
                                                        "State Disability Tax",
                                                        "State Unemployment Tax",
                                                        "Local Tax"};
    if (kind < 0 || kind > 10) {
        return QString();
    }
    const QString text = GetIndNSString(kKindNames, uint16_t(kind + 1));
    return text.isEmpty() ? QString::fromLatin1(builtIn[size_t(kind)]) : text;
}

// ---- The list -------------------------------------------------------------------------------------------

PayItemsEdList::PayItemsEdList()
    : EdListNamedTemplate(QStringLiteral("payItems"), kPayItemsListID, kViewCount, 200, kNameChars,
                          kNameChars, PayItemViewCompare, payItemNameOrder) {}

// The checked way to a record: null for 0, which is the search key's slot, for numbers past the
// end and for deleted items. The pointer can lead into the connection's element cache, so copy the
// record before writing anything.
const PayItemType* PayItemsEdList::Entry(int16_t item, EdListConnection* c) {
    if (item <= 0 || item > HighestUsedRecNum()) {
        return nullptr;
    }
    const PayItemType* e = GetElement(item, c);
    return e && !e->deleted ? e : nullptr;
}

QString PayItemsEdList::ListName(bool plural) const {
    return GetIndNSString(plural ? kListNamesPlural : kListNames, 1);
}

QString PayItemsEdList::PopupKind(const PayItemType& record) const {
    return PayItemKindName(record.payItemType);
}

intptr_t PayItemsEdList::proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) {
    // A separate flag is needed because 0 is a valid answer. The first handler that sets it ends
    // the message.
    bool handled = false;
    if (const intptr_t answer = EditProc(view, message, p1, p2, p3, &handled); handled) {
        return answer;
    }
    if (const intptr_t answer = CritProc(view, message, p1, p2, p3, &handled); handled) {
        return answer;
    }
    switch (message) {
    case kEdProcSetKeyName: {
        PayItemType* key = GetElement(0);
        // p2 is either -1, asking for the highest possible name, or a pointer to the name to
        // search for.
        key->name = p2 == -1 ? EdListMaxName() : *arg<const QString>(p2);
        // View 0 stands for every kind.
        key->payItemType = view > 0 ? int16_t(p3) : int16_t(-1);
        return 0;
    }
    case kEdProcClearKeyName:
        *GetElement(0) = PayItemType();
        return 0;
    case kEdProcCanDelete:
        return CanDelete(arg<EdListConnection>(p3), int16_t(p1), arg<QObject>(p2)) ? 1 : 0;
    case kEdProcDidDelete:
        Deleted(int16_t(p1));
        return 0;
    case kEdProcGetEditName:
        if (const auto* edit = dynamic_cast<const PayItemEdit*>(arg<EdListViewEditBase>(p1)); edit && p2) {
            *arg<QString>(p2) = edit->name;
        }
        return 0;
    case kEdProcMerge:
        // With no source item there is nothing to merge, and that counts as success.
        return p1 == 0 || Merge(arg<EdListConnection>(p3), int16_t(p1), int16_t(p2)) ? 1 : 0;
    case kEdProcRowAttributes: {
        const PayItemType* r = recordOf(p1);
        if (!r) {
            return 0;
        }
        // Kinds other than these, such as salary, hourly wage or federal tax, get blank amount
        // columns even if their record holds values.
        const bool amounts =
            customKind(r->payItemType) || r->payItemType == kPayKindSDI || r->payItemType == kPayKindSUI;
        const QStringList strings{r->name,
                                  PayItemKindName(r->payItemType),
                                  accountName(r->expenseAccount),
                                  accountName(r->liabilityAccount),
                                  amounts ? money(r->defaultAmount) : QString(),
                                  amounts ? money(r->payLimit) : QString()};
        // The answer points to a member buffer, so it stays valid only until the next row is asked
        // for.
        attributesBuffer_ = StringExt::bufferWithNULLSeparatedStrings(strings);
        return reinterpret_cast<intptr_t>(&attributesBuffer_);
    }
    case kEdProcItemNotInView: {
        if (view <= 0) {
            return 0;
        }
        // View n shows the range of code n - 1. View 13 uses code 12, so a salary item (0) belongs
        // to it and an addition (3) does not. The answer 1 means the item is left out.
        const PayKindRange range = PayItemKindRange(int16_t(view - 1));
        const int16_t kind = GetElement(int16_t(p1))->payItemType;
        return kind >= range.low && kind <= range.high ? 0 : 1;
    }
    case kEdProcInitViews:
        if (!views.empty()) {
            EdListView& v0 = *views[0];
            v0.windowId = kWindowResources;
            v0.popupListId = kWindowResources;
            v0.critResId = kCritResource;
            v0.hasSubs = false;
            v0.allowsSetUp = false;
        }
        return 0;
    case kEdProcMarkUsed:
        // Here 1 means success, also when there is no purge data. kEdProcMarkUses answers the
        // other way round, with 1 for failure.
        if (auto* purges = arg<std::vector<EdListPurge>>(p2)) {
            return PayItemMarkPayItemUsed(arg<EdListConnection>(p3), int16_t(p1), *purges) ? 1 : 0;
        }
        return 1;
    case kEdProcMarkUses: {
        auto* purges = arg<std::vector<EdListPurge>>(p1);
        // When this list is being purged itself, accounts must not be marked wholesale, as that
        // would keep accounts of items about to go. PayItemMarkPayItemUsed then marks them for
        // each item found in use.
        if (!purges || EdListIsMarkedUsed(this, 0, *purges) ||
            (size_t(listId) < purges->size() && (*purges)[size_t(listId)].purgeList())) {
            return 0;
        }
        EdListType* accounts = EdListTypeToList(kAccntsListID);
        bool failed = false;
        for (int32_t r = 1; accounts && r <= HighestUsedRecNum(); ++r) {
            const PayItemType* e = Entry(int16_t(r));
            if (!e) {
                continue;
            }
            for (int16_t a : {e->expenseAccount, e->liabilityAccount}) {
                // A failure is noted but the loop goes on, so the remaining accounts are still
                // marked.
                if (a > 0 && accounts->proc(0, kEdProcMarkUsed, a, p1, p3) == 0) {
                    failed = true;
                }
            }
        }
        return failed ? 1 : 0;
    }
    case kEdProcEditIsActive:
        if (const auto* edit = dynamic_cast<const PayItemEdit*>(arg<EdListViewEditBase>(p1))) {
            return edit->mIsHidden ? 0 : 1;
        }
        return 0;
    case kEdProcGetItemView:
        // p2 tells whether p1 is a record number or a pointer. The answer is kind + 1, the
        // counterpart of kEdProcItemNotInView: a deduction, kind 4, belongs to view 5.
        if (p2 == 1) {
            return GetElement(int16_t(p1))->payItemType + 1;
        }
        if (const auto* edit = dynamic_cast<const PayItemEdit*>(arg<EdListViewEditBase>(p1))) {
            return edit->payItemType + 1;
        }
        if (const PayItemType* r = recordOf(p1)) {
            return r->payItemType + 1;
        }
        return 0;
    case kEdProcCritChoiceCount:
        // The fixed choices are 0 to 30. Choice 31 is the separator in front of the items and is
        // left out while the list is empty.
        return EdListGetTot(this, view, kEdListTotAll) > 0 ? 32 : 31;
    case kEdProcCritChoiceName:
        if (auto* text = arg<QString>(p2)) {
            const auto column = int16_t(p1);
            if (column == 0 || column == 1) {
                *text = GetIndNSString(kCritNames, uint16_t(19 + column));
            } else if (column == 2 || column == 31) {
                *text = QStringLiteral("-");
            } else {
                *text = GetIndNSString(kCritNames, uint16_t(column + 82));
            }
        }
        return 0;
    case kEdProcFillReportCrit:
        // The item's QuickReport: its lines once each, by their liability side.
        if (auto* crit = arg<TCritEditType>(p1)) {
            // The items follow the fixed choices, and p3 counts from 1: with 32 fixed choices and
            // p3 = 4 the criterion is 35.
            crit->payItemCrit.crit = int16_t(EdListCritFixedCount(this, 0) + int16_t(p3) - 1);
            crit->payItemCrit.nonBlank = 1;
            crit->plainLinesOnly = true;
            crit->noMajorPayItems = true;
            if (auto* chosen = arg<int16_t>(p2))
                *chosen = kPayItemQuickReport;
            return 1;
        }
        return 0;
    case kEdProcValidatePopupItem:
        if (const auto* item = arg<TFValidatedItem>(p1)) {
            return item->tag() == 209 ? 1 : 0;
        }
        return 0;
    default:
        return NamedProc(view, message, p1, p2, p3);
    }
}

// Looks only in the fields where an item of this kind can stand. Kinds without a case, salary
// among them, answer false, so CanDelete then depends on its other tests.
bool PayRecordUsesPayItem(const TFPEmpType& r, int16_t item, int16_t kind, int16_t state) {
    auto anyOf = [item](const auto& entries, int count) {
        // The stored count is held to the array's size, so a wrong count in a record cannot lead
        // past its end.
        const int n = std::clamp(count, 0, int(std::size(entries)));
        return std::any_of(std::begin(entries), std::begin(entries) + n,
                           [item](const auto& e) { return e.payItem == item; });
    };
    switch (kind) {
    case kPayKindHourly:
        return anyOf(r.hourlyPayItems, r.numHourlyPayItems);
    case kPayKindCommission:
    case kPayKindAddition:
    case kPayKindDeduction:
    case kPayKindCoContrib:
        return anyOf(r.customPayItems, r.numCustomPayItems);
    case kPayKindStateTax:
        return r.payItemSWH == item;
    case kPayKindSDI:
        // A match on the state is enough, even with another item number: for an item of state 5,
        // an employee whose stateSDI is 5 counts as a user. State 0 means none and matches nobody
        // by state.
        return r.payItemSDI == item || (state != 0 && r.stateSDI == state);
    case kPayKindSUI:
        return r.payItemSUI == item || (state != 0 && r.stateSUI == state);
    case kPayKindLocal:
        return anyOf(r.localTaxPayItems, 2);
    default:
        return false;
    }
}

// An item that is already gone may be deleted. Special items are refused outright; otherwise
// employees, transaction lines and the template are searched in that order, and the first use
// found decides the warning.
bool PayItemsEdList::CanDelete(EdListConnection* c, int16_t item, TFWindowRef window) {
    const PayItemType* e = Entry(item, c);
    if (!e) {
        return true;
    }
    // Copied so that the scans below don't depend on a pointer into the list's elements.
    const PayItemType record = *e;
    if (record.special != 0) {
        WarnMsg(kPayrollWarnings, kWarnSpecial, window);
        return false;
    }
    int32_t warning = 0;
    {
        // The inner block ends this scope before WarnMsg runs, so no progress display is active
        // while the warning is up.
        WorkingScope working(true, std::max<int32_t>(HighestUsedRecNum(), 1), 1, QString());
        const bool noEmployee =
            forEachEmployee(c, [&](store::TFCoreDataAccess&, int16_t, const TFPEmpType& payroll) {
                // False stops the walk at the first employee who uses the item, which makes
                // noEmployee false.
                return !PayRecordUsesPayItem(payroll, item, record.payItemType, record.state);
            });
        if (!noEmployee) {
            warning = kWarnEmployeeUses;
        } else if (lineUsesItem(c, item)) {
            warning = kWarnLineUses;
        } else if (const Prefs* prefs = PrefGetPref();
                   prefs &&
                   PayRecordUsesPayItem(prefs->empTemplate(), item, record.payItemType, record.state)) {
            warning = kWarnTemplateUses;
        }
    }
    if (warning != 0) {
        WarnMsg(kPayrollWarnings, warning, window);
        return false;
    }
    return true;
}

// Runs once the item is deleted and drops the state's entry from the preferences when no other
// live state withholding, disability or unemployment item needs it.
void PayItemsEdList::Deleted(int16_t item) {
    // PeekElement is used because Entry answers null for a deleted record.
    const auto* e = dynamic_cast<const PayItemType*>(PeekElement(item));
    Prefs* prefs = PrefGetPref();
    if (!e || !prefs || !e->isStateRec || e->state == 0) {
        return;
    }
    const int16_t state = e->state;
    for (int32_t r = 1; r <= HighestUsedRecNum(); ++r) {
        const PayItemType* other = r == item ? nullptr : Entry(int16_t(r));
        if (other && stateKind(other->payItemType) && other->state == state) {
            return;
        }
    }
    auto& states = prefs->stateInfo();
    for (size_t k = 0; k < states.size(); ++k) {
        // An entry that has a state ID is kept even when its last item goes, since the ID was
        // entered data that could not be rebuilt from the list.
        if (states[k].state != state || states[k].stateID[0] != '\0') {
            continue;
        }
        // The container keeps its size: removing B from A, B, C, D leaves A, C, D and a blank last
        // slot, while the stored count drops by one but never below 0.
        std::move(states.begin() + qsizetype(k) + 1, states.end(), states.begin() + qsizetype(k));
        states.back() = StateInfoType();
        prefs->setNumStateInfo(int16_t(std::max(prefs->numStateInfo() - 1, 0)));
        PrefsWriteAll(0);
        return;
    }
}

// Replaces every use of from by into within one store transaction. Each step runs only if those
// before it succeeded: closing date check, employees, transaction lines, then the template.
bool PayItemsEdList::Merge(EdListConnection* c, int16_t from, int16_t into) {
    store::TFCoreDataAccess* access = EdListStoreAccess(c);
    const PayItemType* f = Entry(from, c);
    const PayItemType* t = Entry(into, c);
    if (!access || !f || !t) {
        return false;
    }
    // Copies: writes empty the connection's element cache.
    const PayItemType merged = *f;
    const PayItemType kept = *t;
    WorkingScope working(true, std::max<int32_t>(HighestUsedRecNum(), 1), 1, GetIndNSString(kMergeTitles, 5));
    store::BeginTransaction(*access);
    bool ok = PayItemMergeClosingDateAllows(*access, from, merged, kept);
    ok = ok && forEachEmployee(c, [&](store::TFCoreDataAccess& a, int16_t employee, TFPEmpType& payroll) {
             // Takes into before from, whereas PayItemMergeLines below takes from first; swapping
             // two of these numbers would still compile.
             return PayItemMergeIntoEmployee(a, employee, payroll, into, from, kept);
         });
    ok = ok && PayItemMergeLines(*access, from, merged, into, kept);
    // The steps above worked on the store directly, so cached elements may be out of date.
    c->clearElementCache();
    if (ok) {
        if (Prefs* prefs = PrefGetPref();
            prefs && PayItemMergeTemplate(prefs->empTemplate(), into, from, kept)) {
            ok = PrefsWriteAll(0);
        }
    }
    // The transaction has to be closed on failure too; ok tells EndTransaction which way it went.
    // An error while closing also makes the merge fail.
    const bool committed = !store::EndTransaction(*access, ok).isSet();
    return ok && committed;
}

// ---- Activation and purging -----------------------------------------------------------------------------

void PayItemsEdList::SetItemActive(EdListConnection* c, int16_t item, bool active) {
    EdListType::SetItemActive(c, item, active);
    if (gActivatingPartner) {
        return;
    }
    if (const int16_t partner = PayItemPartner(c, item); partner != 0) {
        gActivatingPartner = true;
        SetItemActive(c, partner, active);
        gActivatingPartner = false;
    }
}

// Marks in advance what a purge has to keep although no employee may use it: the items of the
// employee template and all special items. It adds nothing if the base step failed or this list is
// not being purged.
bool PayItemsEdList::InitializePurge(EdListConnection* c, std::vector<EdListPurge>& purges) {
    const bool ok = EdListType::InitializePurge(c, purges);
    if (!ok || size_t(listId) >= purges.size() || !purges[size_t(listId)].purgeList()) {
        return ok;
    }
    if (const Prefs* prefs = PrefGetPref()) {
        const TFPEmpType& t = prefs->empTemplate();
        std::vector<int16_t> used{t.payItemSWH, t.payItemSDI, t.payItemSUI, t.localTaxPayItems[0].payItem,
                                  t.localTaxPayItems[1].payItem};
        // Clamped to the 10 custom and 8 hourly rows a record can hold, whatever its count says.
        for (int k = 0; k < std::clamp<int>(t.numCustomPayItems, 0, 10); ++k) {
            used.push_back(t.customPayItems[k].payItem);
        }
        for (int k = 0; k < std::clamp<int>(t.numHourlyPayItems, 0, 8); ++k) {
            used.push_back(t.hourlyPayItems[k].payItem);
        }
        for (int16_t item : used) {
            PayItemMarkPayItemUsed(c, item, purges);
        }
    }
    for (int32_t r = 1; r <= HighestUsedRecNum(); ++r) {
        if (const PayItemType* e = Entry(int16_t(r), c); e && e->special != 0) {
            PayItemMarkPayItemUsed(c, int16_t(r), purges);
        }
    }
    return ok;
}

// Moves items from one account to another. An item may name the account on both sides, so expense
// and liability are tested separately. No list or a non-positive from counts as success with
// nothing to do.
bool PayItemMergeAccount(EdListConnection* c, int16_t from, int16_t into) {
    PayItemsEdList* list = gpPayItemList();
    if (!list || from <= 0) {
        return true;
    }
    bool ok = true;
    for (int32_t r = 1; r <= list->HighestUsedRecNum(); ++r) {
        const PayItemType* e = list->Entry(int16_t(r), c);
        if (!e || (e->expenseAccount != from && e->liabilityAccount != from)) {
            continue;
        }
        PayItemType changed = *e;
        if (changed.expenseAccount == from) {
            changed.expenseAccount = into;
        }
        if (changed.liabilityAccount == from) {
            changed.liabilityAccount = into;
        }
        // The write stands left of && so that it still runs after an earlier one failed; reversing
        // the operands would skip the remaining items.
        ok = EdListWriteElement(c, list, 0, r, changed) > 0 && ok;
    }
    return ok;
}

// Marks the item and, through it, the accounts it posts to, so that these survive a purge as well.
// False means an account could not be marked; having nothing to mark is true.
bool PayItemMarkPayItemUsed(EdListConnection* c, int16_t item, std::vector<EdListPurge>& purges) {
    PayItemsEdList* list = gpPayItemList();
    if (!list || item <= 0 || size_t(list->listId) >= purges.size()) {
        return true;
    }
    TFBitMap* used = purges[size_t(list->listId)].usedBitmap();
    // The bit doubles as a visited flag: an item reached again returns here without marking its
    // accounts a second time.
    if (!used || used->GetBit(item)) {
        return true;
    }
    used->SetBit(item);
    const PayItemType* e = list->Entry(item, c);
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    if (!e || !accounts) {
        return true;
    }
    bool ok = true;
    for (int16_t a : {e->expenseAccount, e->liabilityAccount}) {
        if (a > 0 && accounts->proc(0, kEdProcMarkUsed, a, reinterpret_cast<intptr_t>(&purges),
                                    reinterpret_cast<intptr_t>(c)) == 0) {
            ok = false;
        }
    }
    return ok;
}

// ---- Making it ------------------------------------------------------------------------------------------

std::unique_ptr<EdListType> makePayItemsEdList() {
    return std::make_unique<PayItemsEdList>();
}

// Null when the list does not exist or is of another class, so callers test it before use.
PayItemsEdList* gpPayItemList() {
    return dynamic_cast<PayItemsEdList*>(EdListTypeToList(kPayItemsListID));
}

// Registers the maker under the same ID that gpPayItemList asks for.
void PayItemListRegisterKind() {
    EdListRegisterMaker(kPayItemsListID, makePayItemsEdList);
}

// ---- Look-ups -------------------------------------------------------------------------------------------

int16_t FindPayItem(int16_t item) {
    PayItemsEdList* list = gpPayItemList();
    if (item == 0) {
        TF_ERROR(kErrZeroItem, 0, 1);
    }
    return list && item >= 0 ? list->GetElement(item)->payItemType : int16_t(-1);
}

// which selects the side: 1 the company's record, 2 the employee's, 3 whichever comes first. Any
// other value finds nothing.
int16_t FindStatePayItem(int16_t kind, int16_t state, int16_t which) {
    if (!stateKind(kind)) {
        TF_ERROR(kErrStateKind, kind, 0);
        return 0;
    }
    return firstInListOrder(gpPayItemList(), [&](const PayItemType& e) {
        return e.payItemType == kind && e.state == state &&
               (which == 3 || (which == 1 && !e.isEmployeeRec) || (which == 2 && e.isEmployeeRec));
    });
}

// Stricter than FindStatePayItem: the item found must also be flagged as paid by the side asked
// for. Only the first match is examined, and 0 is returned if its flag is off.
int16_t FindStatePayItemForTaxes(int16_t kind, int16_t state, int16_t which) {
    if (which != 1 && which != 2) {
        TF_ERROR(kErrStateKind, which, 0);
        return 0;
    }
    const int16_t item = FindStatePayItem(kind, state, which);
    PayItemsEdList* list = gpPayItemList();
    const PayItemType* e = list ? list->Entry(item) : nullptr;
    if (!e) {
        return 0;
    }
    return (which == 1 ? e->paidByCompany : e->paidByEmployee) ? item : int16_t(0);
}

int16_t FindLocalityPayItem(int16_t locality) {
    return firstInListOrder(gpPayItemList(), [&](const PayItemType& e) { return e.locality == locality; });
}

int16_t FindHourlyPayItem(int16_t n) {
    int16_t seen = 0;
    return firstInListOrder(gpPayItemList(), [&](const PayItemType& e) {
        // The order of the tests matters, because && lets the counter rise only for ordinary
        // hourly items. With n = 2 the second one is returned; n = 0 finds none, as the count
        // starts at 1.
        return e.payItemType == kPayKindHourly && e.special == 0 && ++seen == n;
    });
}

int16_t FindPayItemName(const QString& text) {
    return firstInListOrder(gpPayItemList(),
                            [&](const PayItemType& e) { return EdListNameCompare(text, e.name, 0) == 0; });
}

// Returns the position in the main index, not the record number, so callers must convert it. The
// three property arguments take the codes of propertyMatches, 1 for required and 3 for don't care.
int16_t FindFirstPayItem(EdListConnection* c, int16_t kind, int16_t affectsGross, int16_t isEmployee,
                         int16_t isLocal) {
    PayItemsEdList* list = gpPayItemList();
    if (!list) {
        return 0;
    }
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t item = EdListIndexToItem(list, p, kEdListMainIndex);
        const PayItemType* e = item > 0 ? list->Entry(item, c) : nullptr;
        if (!e) {
            // Ends at the first position without a live record, whereas firstInListOrder steps
            // over a deleted one.
            break;
        }
        const CPayItem pi(item);
        // A deduction that is a local tax satisfies a search for local items whatever kind was
        // asked for, and the other two properties are not looked at.
        if (isLocal == 1 && e->payItemType == kPayKindDeduction && pi.IsLocalTax()) {
            return p;
        }
        if (e->payItemType == kind && propertyMatches(affectsGross, pi.AffectsGross()) &&
            propertyMatches(isEmployee, pi.IsEmployeeItem()) && propertyMatches(isLocal, pi.IsLocalTax())) {
            return p;
        }
    }
    return 0;
}

int16_t FindW2Tracking(int16_t item) {
    PayItemsEdList* list = gpPayItemList();
    if (item == 0) {
        TF_ERROR(kErrZeroItem, 0, 1);
    }
    return list && item >= 0 ? list->GetElement(item)->w2Tracking : int16_t(0);
}

// Goes through Entry, so a deleted item gives 0, just like an item without a liability account.
int16_t FindLiabilityAccount(int16_t item) {
    PayItemsEdList* list = gpPayItemList();
    const PayItemType* e = list ? list->Entry(item) : nullptr;
    return e ? e->liabilityAccount : int16_t(0);
}

bool PayItemIsSick(EdListConnection* c, int16_t item) {
    PayItemsEdList* list = gpPayItemList();
    const PayItemType* e = list ? list->Entry(item, c) : nullptr;
    return e && (e->special == 8 || e->special == 10);
}

bool PayItemIsVacation(EdListConnection* c, int16_t item) {
    PayItemsEdList* list = gpPayItemList();
    const PayItemType* e = list ? list->Entry(item, c) : nullptr;
    return e && (e->special == 9 || e->special == 11);
}

// Copies the record out, so the caller may keep it across writes. On failure record is left
// untouched.
bool TFPReadPayItem(EdListConnection* c, int16_t item, PayItemType& record) {
    PayItemsEdList* list = gpPayItemList();
    const PayItemType* e = list ? list->Entry(item, c) : nullptr;
    if (!e) {
        return false;
    }
    record = *e;
    return true;
}

// Finds the other half of a pair, or 0. Special items pair by code, disability and unemployment
// items by the same kind and state with the opposite employee flag.
int16_t PayItemPartner(EdListConnection* c, int16_t item) {
    PayItemsEdList* list = gpPayItemList();
    const PayItemType* e = list ? list->Entry(item, c) : nullptr;
    if (!e) {
        return 0;
    }
    // Indexed by the special code and symmetric, 1 with 3 and 2 with 4, so asking for the
    // partner's partner leads back to the same code.
    static constexpr std::array<int16_t, 5> kSpecialPartner = {0, 3, 4, 1, 2};
    if (e->special >= 1 && e->special <= 4) {
        return FindSpecialPayItem(kSpecialPartner[size_t(e->special)]);
    }
    if (e->payItemType == kPayKindSDI || e->payItemType == kPayKindSUI) {
        // Taken out of the record first, so the search does not rely on e while it reads other
        // entries.
        const int16_t kind = e->payItemType;
        const int16_t state = e->state;
        const bool employee = e->isEmployeeRec;
        return firstInListOrder(
            list,
            [&](const PayItemType& o) {
                return o.payItemType == kind && o.state == state && o.isEmployeeRec != employee;
            },
            c);
    }
    return 0;
}

// ---- Import ---------------------------------------------------------------------------------------------

int16_t GetNewLocalityFromOld(int16_t code) {
    switch (code) {
    case 2:
        return 59;
    case 3:
        return 58;
    case 4:
        return 55;
    case 5:
        return 54;
    case 6:
        return 60;
    case 7:
        return 57;
    case 8:
        return 56;
    default:
        return code;
    }
}

// Chooses a tracking code, the special code taking precedence over the kind: special 2 gives 40
// even for an hourly item. localSeen carries over between calls, so one variable must serve all
// items of a run.
int16_t GetW2Tracking(int16_t kind, int16_t special, int16_t current, bool affectsGross, bool companyPart,
                      bool isLocal, bool& localSeen) {
    static constexpr std::array<int16_t, 7> kSpecialTracking = {0, 41, 40, 20, 19, 18, 44};
    if (special >= 1 && special <= 6) {
        return kSpecialTracking[size_t(special)];
    }
    if (special > 6) {
        return 1;
    }
    // The first local item without a code gets 16 and later ones 17: three items with current 0
    // give 16, 17, 17. Existing codes stay, and only an existing 16 sets the flag, so after a kept
    // 17 the next new item can still get 16.
    auto localCode = [&]() -> int16_t {
        if (current == 16 || current == 17) {
            localSeen = localSeen || current == 16;
            return current;
        }
        if (!localSeen) {
            localSeen = true;
            return 16;
        }
        return 17;
    };
    switch (kind) {
    case kPayKindSalary:
    case kPayKindHourly:
    case kPayKindCommission:
        return 1;
    case kPayKindAddition:
        // Only an addition without a code that affects gross is given 1; a code already chosen is
        // kept.
        return current == 0 && affectsGross ? int16_t(1) : current;
    case kPayKindDeduction:
        return isLocal ? localCode() : current;
    case kPayKindStateTax:
        return 26;
    case kPayKindSDI:
        return companyPart ? 42 : 27;
    case kPayKindSUI:
        return companyPart ? 43 : 28;
    case kPayKindLocal:
        return localCode();
    default:
        // Kinds without a rule above, company contributions for instance, keep the code they have.
        return current;
    }
}
