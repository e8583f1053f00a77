/*
 * Answers questions about one payroll item from two sources. Kind, accounts, agency and name are
 * looked up anew in the list in memory through entryOf, while amount, limit, tax effects and the
 * FUTA credit come from copy_, which EnsureMemMatchesDisk fills on first need. The iterator hands
 * out item numbers, with 0 as the end, and the vendor and special-code searches run on it.
 * CPaycheck uses an item's kind to choose the total for a line; its totals are computed once and
 * kept until ZeroAllData, so one object serves one paycheck at a time.
 */
#include "payroll/items/PayItem.h"

#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "payroll/items/PayItemCrit.h"
#include "payroll/items/PayItemList.h"
#include "payroll/tax/TaxTable.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr int16_t kSpecialWithholding = 5;
constexpr int16_t kSpecialSalary = 7;
constexpr int16_t kLiabilityAccountGroup = 21;
constexpr int16_t kLocalTaxEffect = 4;
// Compared with the payer of a tax law from the tax table, not with anything in the item's record.
constexpr int32_t kEmployeePays = 2;

EdListType* payItemsList() {
    return EdListTypeToList(kPayItemsListID);
}

// The list's entry of the item; none for item 0, a deleted item or no list.
const PayItemType* entryOf(int16_t item) {
    // The range is tested before GetElement, so a number stored elsewhere that the list never
    // reached gives null instead of a lookup. The pointer stays the list's: callers read from it
    // at once and don't keep it.
    EdListType* list = payItemsList();
    if (!list || item <= 0 || item > list->HighestUsedRecNum()) {
        return nullptr;
    }
    const auto* e = dynamic_cast<const PayItemType*>(list->GetElement(item));
    return e && !e->deleted ? e : nullptr;
}

BalType zeroDollars() {
    return BalCreate(kBalPositive, 0, 0);
}

// Codes 1 and 3 are the two halves of one tax: PayItemIsEmployeeItem counts 1 as the company's and
// 3 as the employee's. Codes 2 and 4 pair up the same way in inMedicare.
bool inSocialSecurity(int16_t code) {
    return code == 1 || code == 3;
}

bool inMedicare(int16_t code) {
    return code == 2 || code == 4;
}

} // namespace

// ---- CPayItem ----

void CPayItem::SetCurItem(int16_t item) {
    // Choosing another item only marks the copy as stale; copy_ itself keeps the old record until
    // the next EnsureMemMatchesDisk.
    loaded_ = loaded_ && item != 0 && item == cur_;
    cur_ = item;
}

void CPayItem::EnsureMemMatchesDisk(EdListConnection* connection) {
    if (cur_ == 0 || loaded_) {
        return;
    }
    EdListType* list = payItemsList();
    // Cleared first, so that no field of the item held before shows through when the new one isn't
    // found.
    copy_ = PayItemType();
    if (list && connection) {
        connection->readRecord(*list, cur_, copy_);
    } else if (const PayItemType* e = entryOf(cur_)) {
        copy_ = *e;
    }
    // Set whichever source was used: after a call without a connection, a later call with one does
    // not go to the store until another item has been chosen.
    loaded_ = true;
}

int16_t CPayItem::Get(int16_t item) {
    const PayItemType* e = entryOf(item);
    return e ? e->payItemType : int16_t(-1);
}

int16_t CPayItem::SpecialCode(int16_t item) {
    const PayItemType* e = entryOf(item);
    // Only the low byte is the code: a stored 0x0107 reads as 7.
    return e ? int16_t(e->special & 0xFF) : int16_t(0);
}

int16_t CPayItem::GetExpenseAccnt() const {
    const PayItemType* e = entryOf(cur_);
    return e ? e->expenseAccount : int16_t(0);
}

int16_t CPayItem::GetLiabilityAccnt() const {
    const PayItemType* e = entryOf(cur_);
    return e ? e->liabilityAccount : int16_t(0);
}

int16_t CPayItem::GetTaxAuthority(int16_t item) {
    const PayItemType* e = entryOf(item);
    return e ? e->taxAuthority : int16_t(0);
}

bool CPayItem::AffectsGross() const {
    const PayItemType* e = entryOf(cur_);
    return e && e->adjustGross;
}

bool CPayItem::IsBasedOnQty() const {
    const PayItemType* e = entryOf(cur_);
    if (!e) {
        return false;
    }
    // A commission is based on quantity whatever its flag says; the flag counts only for the kinds
    // from addition to company contribution, a range that relies on the order of the kind numbers.
    if (e->payItemType == kPayKindCommission) {
        return true;
    }
    return e->payItemType >= kPayKindAddition && e->payItemType <= kPayKindCoContrib && e->basedOnQuantity;
}

bool CPayItem::IsLocalTax() const {
    const PayItemType* e = entryOf(cur_);
    if (!e) {
        return false;
    }
    if (e->payItemType == kPayKindLocal) {
        return true;
    }
    // A deduction or company contribution can be flagged as a local tax without being of the local
    // kind. GetLocality does not follow the flag and still gives 1 for such an item.
    return (e->payItemType == kPayKindDeduction || e->payItemType == kPayKindCoContrib) && e->isLocalTax;
}

int16_t CPayItem::GetLocality() const {
    const PayItemType* e = entryOf(cur_);
    return e && e->payItemType == kPayKindLocal ? e->locality : int16_t(1);
}

bool CPayItem::IsEmployeeItem() const {
    const PayItemType* e = entryOf(cur_);
    return e && PayItemIsEmployeeItem(e);
}

int16_t CPayItem::GetSubLevel() const {
    return 0; // the payroll items list has no sub-items
}

QString CPayItem::GetName() const {
    const PayItemType* e = entryOf(cur_);
    return e ? e->name : QString();
}

bool CPayItem::HasFUTA_credit(EdListConnection* connection) {
    EnsureMemMatchesDisk(connection);
    // The test of cur_ is needed because nothing is loaded for item 0, and copy_ may still hold
    // the item chosen before it. GetAmount, GetLimit and AffectsTax test for the same reason.
    return cur_ != 0 && copy_.FUTA_credit;
}

BalType CPayItem::GetAmount(EdListConnection* connection) {
    EnsureMemMatchesDisk(connection);
    return cur_ != 0 ? copy_.defaultAmount : zeroDollars();
}

BalType CPayItem::GetLimit(EdListConnection* connection) {
    EnsureMemMatchesDisk(connection);
    if (cur_ == 0) {
        return zeroDollars();
    }
    if (copy_.payItemType == kPayKindSUI) {
        // Starts at zero dollars, which is the answer when the tax table has no law for the state;
        // the limit in the item's own record is not used for this kind.
        BalType limit = zeroDollars();
        GetPayItemLimitFromTable(copy_.payItemType, copy_.state, copy_.isEmployeeRec, &limit);
        return limit;
    }
    return copy_.payLimit;
}

bool CPayItem::AffectsTax(EdListConnection* connection, int16_t mask) {
    EnsureMemMatchesDisk(connection);
    // A local tax never counts as affecting local tax, even with that bit set in its record. Other
    // masks are tested as usual: effects of 5 (bits 0 and 2) answer true to mask 1 and to mask 4.
    if (cur_ == 0 || (mask == kLocalTaxEffect && IsLocalTax())) {
        return false;
    }
    return (copy_.taxEffects & mask) != 0;
}

int16_t CPayItem::GetState(int16_t item) {
    const PayItemType* e = entryOf(item);
    if (!e) {
        return 0;
    }
    // A state in the record wins; the tax table is asked only for a local tax without one, with
    // the item's locality as the law number.
    if (e->state != 0) {
        return e->state;
    }
    if (e->payItemType != kPayKindLocal) {
        return 0;
    }
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    TaxBase::TaxInfo info;
    if (!table || !table->GetTaxInfoOfLaw(e->locality, &info)) {
        return 0;
    }
    return int16_t(CTaxTable::StateOfJurisdiction(info.jurisdiction));
}

// Equal numbers are the same liability before anything is looked up, 0 and 0 included. Two
// different items need the same kind, and then the same state for disability and unemployment, or
// the same federal pair: codes 1 and 3 match, 1 and 2 don't. Other kinds never match across two
// items.
bool CPayItem::IsSameLiability(int16_t a, int16_t b) {
    if (a == b) {
        return true;
    }
    const int16_t kind = Get(a);
    if (kind != Get(b)) {
        return false;
    }
    switch (kind) {
    case kPayKindSDI:
    case kPayKindSUI:
        return GetState(a) == GetState(b);
    case kPayKindFederal: {
        const int16_t ca = SpecialCode(a), cb = SpecialCode(b);
        return (inSocialSecurity(ca) && inSocialSecurity(cb)) || (inMedicare(ca) && inMedicare(cb));
    }
    default:
        return false;
    }
}

bool CPayItem::IsLiabilityItem(bool flag) const {
    const int16_t account = GetLiabilityAccnt();
    if (flag || cur_ == 0 || account == 0 || !gpAccntList()) {
        return false;
    }
    // A liability account number alone is not enough: the account must exist and its type must
    // belong to the liability group.
    const auto* a = dynamic_cast<const Accnt*>(gpAccntList()->GetElement(account));
    return a && DoAccntTypesMatch(a->type, kLiabilityAccountGroup);
}

// ---- The list ----

int16_t CPayItemListIterator::First() {
    position_ = 0;
    return Next();
}

int16_t CPayItemListIterator::Next() {
    EdListType* list = payItemsList();
    if (!list || position_ < 0) {
        return 0;
    }
    // Positions count from 1, so First starts from 0 and steps once.
    ++position_;
    const int16_t item = EdListIndexToItem(list, int16_t(position_), kEdListMainIndex);
    if (item <= 0) {
        // Marks the walk as finished: further calls of Next give 0 until First is called again.
        position_ = -1;
        return 0;
    }
    return item;
}

bool CPayItemList::VendorNameInUse(int16_t vendor) {
    CPayItemListIterator walk;
    for (int16_t item = walk.First(); item != 0; item = walk.Next()) {
        if (CPayItem::GetTaxAuthority(item) == vendor) {
            return true;
        }
    }
    return false;
}

bool CPayItemList::ChangeVendorName(EdListConnection* connection, int16_t from, int16_t to) {
    EdListType* list = payItemsList();
    CPayItemListIterator walk;
    for (int16_t item = walk.First(); item != 0; item = walk.Next()) {
        if (CPayItem::GetTaxAuthority(item) != from) {
            continue;
        }
        // Relies on `from` being non-zero: an item without an entry reads as agency 0 and so can't
        // match a real vendor.
        PayItemType record = *entryOf(item);
        // The stored record is read over the list's copy before the change, so that the write puts
        // back the stored fields with only the agency replaced. A failure ends the walk at once,
        // with the items before it already written.
        if (connection && !connection->readRecord(*list, item, record)) {
            return false;
        }
        record.taxAuthority = to;
        if (EdListWriteElement(connection, list, 0, item, record) <= 0) {
            return false;
        }
    }
    return true;
}

// ---- CPaycheck ----

void CPaycheck::ZeroAllData() {
    totals_.fill(zeroDollars());
    // Makes the next getter add up the lines again.
    valid_ = false;
}

void CPaycheck::CalculateAllData(const TEditType& edit) {
    // From here on the getters return the kept totals without looking at the edit they are given.
    // For another paycheck, or after its lines change, ZeroAllData has to come first.
    valid_ = true;
    if (!edit.newT) {
        return;
    }
    const TransType& t = *edit.newT;
    const auto add = [this](Total to, const BalType& v) { totals_[to] = BalAdd(totals_[to], v); };
    for (int16_t k = 1; k < t.NumTargs(); ++k) {
        const Target& line = t.targs[size_t(k)];
        if (line.payItem == 0 || line.minorPayItem) {
            continue;
        }
        const CPayItem item(line.payItem);
        // The kind picks the total. An hourly line of 20 hours and 300.00 adds 300.00 to kEarnings
        // and 20 to kHours; a commission's quantity is not counted as hours. A deleted item has
        // kind -1 and adds to nothing.
        switch (item.Get()) {
        case kPayKindSalary:
        case kPayKindHourly:
            add(kEarnings, line.amount);
            add(kHours, line.quantity);
            break;
        case kPayKindCommission:
            add(kEarnings, line.amount);
            break;
        case kPayKindAddition:
            add(kAdditions, line.amount);
            break;
        case kPayKindDeduction:
            add(kDeductions, line.amount);
            break;
        case kPayKindCoContrib:
            add(kCoContrib, line.amount);
            break;
        case kPayKindFederal:
            // Withholding is the employee's whatever the item says.
            add(item.IsEmployeeItem() || item.SpecialCode() == kSpecialWithholding ? kEeTaxes : kCoTaxes,
                line.amount);
            break;
        case kPayKindStateTax:
        case kPayKindLocal:
            add(kEeTaxes, line.amount);
            break;
        case kPayKindSDI:
        case kPayKindSUI:
            add(item.IsEmployeeItem() ? kEeTaxes : kCoTaxes, line.amount);
            break;
        default:
            break;
        }
    }
}

BalType CPaycheck::total(const TEditType& edit, Total t) {
    if (!valid_) {
        CalculateAllData(edit);
    }
    return totals_[t];
}

void TFPCalculatePaycheckSummary(TEditType& edit) {
    if (!edit.newT) {
        return;
    }
    // A new object starts at zero, so running this again after an edit replaces the transaction's
    // totals instead of adding to them.
    CPaycheck paycheck;
    paycheck.CalculateAllData(edit);
    for (int t = 0; t < CPaycheck::kTotals; ++t) {
        edit.newT->payTotals[size_t(t)] = paycheck.totals()[size_t(t)];
    }
}

bool VendorNameUsedInPayItem(int16_t vendor) {
    return CPayItemList::VendorNameInUse(vendor);
}

bool ChangeVendorNameInPayItem(EdListConnection* connection, int16_t from, int16_t to) {
    return CPayItemList::ChangeVendorName(connection, from, to);
}

int16_t FindSpecialPayItem(int16_t code) {
    // Keeps out code 0, which would match the first item without a special code.
    if (code < 1 || code > 11) {
        return 0;
    }
    CPayItemListIterator walk;
    for (int16_t item = walk.First(); item != 0; item = walk.Next()) {
        // When several items carry the code, the first in display order is taken.
        if (CPayItem::SpecialCode(item) == code) {
            return item;
        }
    }
    return 0;
}

int16_t DefaultWagePayrollItem() {
    return FindSpecialPayItem(kSpecialSalary);
}

// A false return before the last line leaves *limit as the caller set it.
bool GetPayItemLimitFromTable(int16_t kind, int16_t state, bool employeePaid, BalType* limit) {
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    if (!table || (kind != kPayKindSUI && kind != kPayKindSDI)) {
        return false;
    }
    const int32_t lawType = kind == kPayKindSUI ? 2 : 1;
    const int32_t jurisdiction = CTaxTable::JurisdictionOfState(state);
    // The first law of the state, or the second when the first is the other payer's.
    TaxBase::TaxInfo info;
    // The payer must agree with the share asked for. With employeePaid true, a first law with
    // payer 2 is used, while one with payer 1 sends the search on to index 1.
    if (!table->GetTaxInfo(lawType, jurisdiction, 0, &info) ||
        (info.payer == kEmployeePays) != employeePaid) {
        if (!table->GetTaxInfo(lawType, jurisdiction, 1, &info)) {
            return false;
        }
    }
    return table->GetTaxLimit(info.law, limit);
}
