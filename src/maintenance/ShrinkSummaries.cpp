/*
 * Adds removed posting lines up in sums by month and turns one month of sums into a journal
 * transaction dated its last day. prepare has to run first: it fixes the first month and the month
 * count on which the indexes of the three arrays rest. addLine then sends a line to the sales-tax
 * slots, the payroll sums or the account sums, and summaryOf writes a month of them out as lines.
 * The arrays keep the months of one row side by side, so a new account, slot or payroll item is
 * appended without shifting the sums already held.
 */
#include "maintenance/ShrinkSummaries.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/values/DateRanges.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/ListRecords.h"
#include "records/SpecialAccounts.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

namespace {

constexpr int16_t kJournalView = 8;
constexpr int16_t kSummaryMemoGroup = 1000, kSummaryMemoIndex = 182;
constexpr uint8_t kSpecialBalancing = 8, kSpecialInventoryAdjust = 13;
enum PaySum { kExpense = 0, kOther = 1, kMinor = 2, kMajor = 3, kNoAccount = 4 };

// An empty amount leaves the sum as it is, and the first real amount replaces an empty sum. A sum
// that is still empty thus means that no amount reached it, which is not the same as a sum that
// came to zero.
void addTo(BalType& sum, const BalType& amount) {
    if (amount.IsEmpty())
        return;
    sum = sum.IsEmpty() ? amount : sum + amount;
}

bool needsVendor(int16_t account) {
    const Accnt* a = account > 0 ? ListAccnt(account) : nullptr;
    return a && a->special == kSpecialNeedsVendor;
}

// Null for a number below 1 or past the list, an element of another type and a deleted item. The
// callers then work with account 0 as both the expense and the liability account.
const PayItemType* payItemOf(int16_t payItem) {
    EdListType* list = EdListTypeToList(kPayItemsListID);
    if (!list || payItem <= 0 || payItem >= list->GetElementsSize())
        return nullptr;
    const auto* item = dynamic_cast<const PayItemType*>(list->GetElement(payItem));
    return item && !item->GetDeleted() ? item : nullptr;
}

// A posting line of a summary: paid, reconciled and deposited, so that nothing asks to settle it.
Target& newLine(TransType& t, int16_t& n) {
    // Target 0 is the transaction's header, so a total of n makes index n usable: called with n =
    // 1, this fills targs[1] and leaves n at 2.
    t.SetTotTargets(n);
    Target& line = t.targs[size_t(n)];
    line.paid = true;
    line.cleared = 2;
    line.isDeposited = true;
    ++n;
    return line;
}

// Payroll sums start at a real zero, not empty. AddPayItemTarget drops both, so an untouched sum
// still writes no line.
MonthlyTransArray::PayItemCell zeroCell() {
    MonthlyTransArray::PayItemCell cell;
    cell.fill(DollarType(0, 0, true));
    return cell;
}

} // namespace

bool MonthlyTransArray::prepare(DateType earliest, DateType cutOff, int32_t highestAccount,
                                int32_t highestPayItem) {
    // Without an earliest date the run covers the cut-off month alone. March to May of one year
    // gives 3 months, and an earliest date after the cut-off still gives 1.
    first_ = DateToMonth(earliest.IsZero() ? cutOff : earliest);
    range_ = std::max<int32_t>(1, DateToMonth(cutOff) - first_ + 1);
    highestAccount_ = std::max<int32_t>(0, highestAccount);
    highestPayItem_ = std::max<int32_t>(0, highestPayItem);
    lCount_ = 0;
    nextAvailVendor_ = 0;
    vendorCount_ = 20;
    // Account rows are indexed by account - 1, which leaves one row spare; payroll rows are
    // indexed by the item number itself and need the extra row.
    array_.assign(size_t(range_) * size_t(highestAccount_ + 1), DollarType());
    vendorArray_.assign(size_t(range_) * size_t(vendorCount_), VendorEntry());
    payItemArray_.assign(size_t(range_) * size_t(highestPayItem_ + 1), zeroCell());
    return true;
}

// A date outside the prepared months counts in the nearest one and is not dropped: with first_ at
// 100 and range_ at 3, month 98 gives index 0 and month 107 gives index 2.
int32_t MonthlyTransArray::monthIndex(DateType date) const {
    return std::clamp(DateToMonth(date) - first_, 0, range_ - 1);
}

// Accounts count from 1: with 12 months, account 3 in month index 2 is element 2 + 2 * 12 = 26.
// Numbers out of range get a shared empty sum, so the reference is valid in that case too.
const BalType& MonthlyTransArray::accountSum(int32_t account, int32_t m) const {
    static const BalType none;
    if (account < 1 || account > highestAccount_ || m < 0 || m >= range_)
        return none;
    return array_[size_t(m) + size_t(account - 1) * size_t(range_)];
}

// The caller keeps slot below vendorCount_ and m below range_. The reference does not outlast an
// addVendorLine that enlarges the array.
const MonthlyTransArray::VendorEntry& MonthlyTransArray::vendorEntry(int32_t slot, int32_t m) const {
    return vendorArray_[size_t(m) + size_t(slot) * size_t(range_)];
}

const MonthlyTransArray::PayItemCell& MonthlyTransArray::payItemCell(int32_t payItem, int32_t m) const {
    return payItemArray_[size_t(m) + size_t(payItem) * size_t(range_)];
}

void MonthlyTransArray::addLine(const Target& line, DateType date) {
    const int32_t m = monthIndex(date);
    // Counts the lines handed in, including one with neither account nor payroll item, which
    // reaches no sum.
    ++lCount_;
    // The vendor test comes first, so a line on such an account is kept by item and name even when
    // it has a payroll item.
    if (needsVendor(line.accnt))
        addVendorLine(line, m);
    else if (line.payItem <= 0 || !addPayItemLine(line, m))
        addAccountLine(line, m);
}

void MonthlyTransArray::addAccountLine(const Target& line, int32_t m) {
    if (line.accnt <= 0)
        return;
    if (line.accnt > highestAccount_) {
        // An account above the list's highest (added since the run began): room for it.
        array_.resize(size_t(line.accnt) * size_t(range_), DollarType());
        highestAccount_ = line.accnt;
    }
    addTo(array_[size_t(m) + size_t(line.accnt - 1) * size_t(range_)], line.amount);
}

void MonthlyTransArray::addVendorLine(const Target& line, int32_t m) {
    int32_t slot = 0;
    // The search looks at the entries of the line's own month, so the same pair can take a second
    // slot when it turns up in another month.
    while (slot < nextAvailVendor_) {
        const VendorEntry& e = vendorEntry(slot, m);
        if (e.item == line.item && e.name == line.name)
            break;
        ++slot;
    }
    // One unused slot is kept in reserve: with 20 slots, the twentieth new pair goes into slot 19,
    // raises nextAvailVendor_ to 20 and so adds a twenty-first slot.
    if (slot == nextAvailVendor_ && ++nextAvailVendor_ >= vendorCount_) {
        // One more slot, its months holding this line's pair.
        ++vendorCount_;
        VendorEntry fresh;
        fresh.item = line.item;
        fresh.name = line.name;
        vendorArray_.insert(vendorArray_.end(), size_t(range_), fresh);
    }
    // Taken after the insertion, which may move the array and leave an earlier reference dangling.
    VendorEntry& e = vendorArray_[size_t(m) + size_t(slot) * size_t(range_)];
    e.item = line.item;
    e.name = line.name;
    addTo(e.amount, line.amount);
}

// Declines before anything is added, so that addLine can put the line on its account without
// counting it twice.
bool MonthlyTransArray::addPayItemLine(const Target& line, int32_t m) {
    const PayItemType* item = payItemOf(line.payItem);
    const int16_t expense = item ? item->expenseAccount : int16_t(0);
    const int16_t liability = item ? item->liabilityAccount : int16_t(0);
    // The flags outrank the account, and major outranks minor. An unflagged line without an
    // account, for an item whose expense account is 30, is kOther and ends in sum 1 + 4 = 5; a
    // major line without an account ends in sum 7.
    int sum = line.majorPayItem       ? kMajor
              : line.minorPayItem     ? kMinor
              : line.accnt != expense ? kOther
                                      : kExpense;
    if (line.accnt == 0) {
        sum += kNoAccount;
    } else {
        // The summary writes each sum on the item's expense or liability account: a line on another
        // account keeps its account's balance only as an account line.
        const int16_t writtenOn = sum == kMajor || sum == kExpense ? expense : liability;
        if (writtenOn != line.accnt)
            return false;
    }
    if (line.payItem > highestPayItem_) {
        payItemArray_.resize(size_t(line.payItem + 1) * size_t(range_), zeroCell());
        highestPayItem_ = line.payItem;
    }
    addTo(payItemArray_[size_t(m) + size_t(line.payItem) * size_t(range_)][size_t(sum)], line.amount);
    return true;
}

void AddPayItemTarget(TEditType& edit, int16_t& n, const BalType& amount, int16_t payItem, int16_t account,
                      bool minor, bool major) {
    if (amount.IsEmpty() || IsZero(amount))
        return;
    Target& line = newLine(*edit.newT, n);
    line.accnt = account;
    line.amount = amount;
    line.payItem = payItem;
    line.hasPayItem = true;
    line.majorPayItem = major;
    line.minorPayItem = minor;
    // A payroll sum without an account is marked as a beginning balance.
    line.isBeginBal = account == 0;
}

void MonthlyTransArray::accountLines(store::TFCoreDataAccess& connection, TransType& t, int16_t& n,
                                     int32_t m) const {
    // This is the one account whose zero sum is left out of the summary. Another account whose
    // lines cancel out still gets a line of zero. The preference is asked first, then the special
    // account.
    int32_t adjust = PrefGetPref() ? PrefGetPref()->inventoryAdjustAccnt() : 0;
    if (adjust == 0)
        adjust = SpecialAccntExists(connection, kSpecialInventoryAdjust);
    for (int32_t r = 1; r <= highestAccount_; ++r) {
        if (needsVendor(int16_t(r))) {
            for (int32_t v = 0; v < nextAvailVendor_; ++v) {
                const VendorEntry& e = vendorEntry(v, m);
                if (e.amount.IsEmpty())
                    continue;
                Target& line = newLine(t, n);
                line.accnt = int16_t(r);
                line.amount = e.amount;
                line.item = e.item;
                line.name = e.name;
                TEditTaxDueDate(line, t);
                // The header takes the due date of the tax line just written, so with several of
                // them the last one stands.
                t.targs[0].dueDate = line.dueDate;
            }
            continue;
        }
        const BalType& sum = accountSum(r, m);
        if (sum.IsEmpty() || (IsZero(sum) && r == adjust))
            continue;
        Target& line = newLine(t, n);
        line.accnt = int16_t(r);
        line.amount = sum;
    }
}

void MonthlyTransArray::payrollLines(TEditType& edit, int16_t& n, int32_t m) const {
    // Row 0 stays at zero, since addLine does not treat item 0 as payroll. The item's accounts are
    // read again here and must be the same as when the lines were added, or a sum would land on a
    // different account from its lines.
    for (int32_t p = 0; p <= highestPayItem_; ++p) {
        const PayItemCell& c = payItemCell(p, m);
        const PayItemType* item = payItemOf(int16_t(p));
        const int16_t e = item ? item->expenseAccount : int16_t(0);
        const int16_t l = item ? item->liabilityAccount : int16_t(0);
        const auto pi = int16_t(p);
        AddPayItemTarget(edit, n, c[kMajor], pi, e, false, true);
        AddPayItemTarget(edit, n, c[kExpense], pi, e, false, false);
        AddPayItemTarget(edit, n, c[kMinor], pi, l, true, false);
        AddPayItemTarget(edit, n, c[kOther], pi, l, false, false);
        AddPayItemTarget(edit, n, c[kNoAccount + kMajor], pi, 0, false, true);
        AddPayItemTarget(edit, n, c[kNoAccount + kExpense], pi, 0, false, false);
        AddPayItemTarget(edit, n, c[kNoAccount + kMinor], pi, 0, true, false);
        AddPayItemTarget(edit, n, c[kNoAccount + kOther], pi, 0, false, false);
    }
}

std::unique_ptr<TEditType> MonthlyTransArray::summaryOf(store::TFCoreDataAccess& connection,
                                                        int32_t m) const {
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit || !edit->newT)
        return nullptr;
    edit->view = kJournalView;
    TransType& t = *edit->newT;
    t.condensed = true;
    t.date = LastDateOfMonth(first_ + m);
    t.SetTotTargets(0);
    t.targs[0].view = kJournalView;
    t.targs[0].date = t.date;
    t.targs[0].memo = GetIndNSString(kSummaryMemoGroup, kSummaryMemoIndex);
    t.targs[0].amount = DollarType(0, 0, true);
    // n is the index of the next free target, so the number of lines is n - 1. A month without
    // sums keeps n at 1 and gives a header without lines.
    int16_t n = 1;
    accountLines(connection, t, n, m);
    payrollLines(*edit, n, m);
    // A lone zero line gets a zero partner on the balancing account; a lone line with an amount is left
    // for the caller to refuse.
    if (n == 2 && IsZero(t.targs[1].amount)) {
        Target& line = newLine(t, n);
        line.accnt = int16_t(FindSpecialAccnt(connection, kSpecialBalancing, false));
        line.amount = DollarType(0, 0, true);
    }
    // newLine sets neither view nor date, so this pass does it for account, payroll and balancing
    // lines alike.
    for (int16_t i = 1; i < n; ++i) {
        t.targs[size_t(i)].view = kJournalView;
        t.targs[size_t(i)].date = t.date;
    }
    t.numAccntTargs = uint16_t(std::max<int16_t>(0, n - 1));
    return edit;
}
