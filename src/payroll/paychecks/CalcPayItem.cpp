/*
 * Works out what one payroll item contributes to a paycheck, and turns the result into paycheck
 * lines or reads it back from them. A caller makes an item current and fills in rate, quantity,
 * limit and year-to-date amount; Calculate then picks the arithmetic by the item's kind and leaves
 * its result in amount and, for taxes, wageBase. Percentage items read the employee's running
 * gross or net pay, so those totals must be up to date before the item is calculated. The list at
 * the end keeps items in order and may own them or merely point at them.
 */
#include "payroll/paychecks/CalcPayItem.h"

#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "payroll/tax/PayMath.h"
#include "transactions/engine/TransType.h"

#include <algorithm>

namespace {

constexpr int16_t kLocalTaxEffect = 4;

// Empty differs from zero: it marks a figure nobody has filled in, and the limit test in
// calculateCustom asks about both.
BalType emptyMoney() {
    BalType b;
    b.SetEmptyDollar();
    return b;
}

// An amount that is zero but marked negative reads as zero.
void clearNegativeZero(BalType& b) {
    if (IsZero(b) && b.IsNegative()) {
        b.SetPositive();
    }
}

} // namespace

// ---- The item ---------------------------------------------------------------------------------------

CCalcPayItem::CCalcPayItem() {
    // ClearCurItem leaves ytdWageBase alone, so it gets its starting zero separately.
    ClearCurItem();
    ytdWageBase = PayZero();
}

void CCalcPayItem::SetCurItem(int16_t item) {
    // Choosing the current item again keeps diskIndex and the hand-entered mark. Item 0 is exempt
    // from this shortcut, so choosing it resets both each time.
    if (item == CurItem() && item != 0) {
        return;
    }
    CPayItem::SetCurItem(item);
    diskIndex = 0;
    doNotCalc = false;
}

void CCalcPayItem::SetCurItem(int16_t item, int16_t index) {
    if (item == CurItem() && item != 0) {
        return;
    }
    CPayItem::SetCurItem(item);
    SetDiskIndex(index);
    doNotCalc = false;
}

void CCalcPayItem::ClearCurItem() {
    rate = emptyMoney();
    quantity = emptyMoney();
    amount = emptyMoney();
    limit = PayZero();
    ytdAmount = PayZero();
    wageBase = PayZero();
    lineName = 0;
    lineClass = 0;
    lineItem = 0;
    doNotCalc = false;
}

void CCalcPayItem::SetDiskIndex(int16_t index) {
    // An index of 2 means no change, so diskIndex keeps its earlier value.
    if (index != 2) {
        diskIndex = index;
    }
}

// A salary has no separate rate: reading or setting its rate reads or overwrites amount.
BalType CCalcPayItem::Rate() const {
    return Get() == kPayKindSalary ? amount : rate;
}

void CCalcPayItem::SetRate(BalType value) {
    (Get() == kPayKindSalary ? amount : rate) = value;
}

BalType CCalcPayItem::CurrentYTD() const {
    // The amount is multiplied by a count of one before it is added, the same route a flat amount
    // takes in calculateCustom.
    return BalAdd(ytdAmount, PayMoneyProduct(amount, QntyCreate(kBalPositive, 1, 0, false)));
}

// Odd results are gross-side and even ones net-side: 1 and 2 are a percentage, 3 and 4 a flat
// amount, 5 and 6 rate times quantity. A company contribution counts as gross-side whatever its
// record says, and a commission is always 5. So a deduction at 5% gives 1 if its record adjusts
// gross and 2 if not. When the record cannot be read, both flags count as off.
int16_t CCalcPayItem::CalculationMethod(EdListConnection* connection) {
    const int16_t kind = Get();
    if (kind < kPayKindCommission || kind > kPayKindCoContrib) {
        return 0;
    }
    EnsureMemMatchesDisk(connection);
    PayItemType record;
    const bool read = TFPReadPayItem(connection, CurItem(), record);
    const bool gross = read && record.adjustGross;
    const bool byQuantity = read && record.basedOnQuantity;
    const bool grossSide = gross || kind == kPayKindCoContrib;
    if (kind == kPayKindCommission || (byQuantity && grossSide)) {
        return 5;
    }
    if (byQuantity) {
        return 6;
    }
    if (rate.IsPercent()) {
        return grossSide ? 1 : 2;
    }
    return grossSide ? 3 : 4;
}

bool CCalcPayItem::IsGross(EdListConnection* connection) {
    const int16_t method = CalculationMethod(connection);
    return method == 1 || method == 3 || method == 5;
}

bool CCalcPayItem::Calculate(EdListConnection* connection, CPaidEmployee& employee, bool& warn) {
    const BalType remembered = amount;
    // With no item the amount becomes zero even if it was entered by hand, and that counts as
    // success.
    if (CurItem() == 0) {
        amount = PayZero();
        return true;
    }
    bool ok = true;
    switch (Get()) {
    // The salary amount is itself the input, so there is nothing to work out.
    case kPayKindSalary:
        break;
    case kPayKindHourly:
        amount = PayMoneyProduct(quantity, rate);
        break;
    case kPayKindCommission:
    case kPayKindAddition:
    case kPayKindDeduction:
    case kPayKindCoContrib:
        ok = calculateCustom(connection, employee);
        break;
    case kPayKindFederal:
        ok = CalculateFedTax(connection, employee, warn);
        break;
    case kPayKindStateTax:
        ok = CalculateStateTax(employee, warn);
        break;
    case kPayKindSDI:
        ok = CalculateSDI(connection, employee, warn);
        break;
    case kPayKindSUI:
        ok = CalculateSUI(connection, employee, warn);
        break;
    case kPayKindLocal:
        ok = CalculateLocalTax(employee, warn);
        break;
    default:
        // An item of a kind this program does not know is not paid.
        amount = PayFromCents(1000);
        return false;
    }
    // A hand-entered amount is put back only after the calculation has run, so the wage base is
    // still refreshed and the result still reports whether the calculation worked.
    if (doNotCalc) {
        amount = remembered;
    }
    clearNegativeZero(amount);
    return ok;
}

bool CCalcPayItem::calculateCustom(EdListConnection* connection, CPaidEmployee& employee) {
    BalType base = PayZero();
    const bool local = IsLocalTax();
    switch (CalculationMethod(connection)) {
    case 1:
        base = local ? employee.IncomeSubjectToTax(kLocalTaxEffect) : employee.grossPay;
        // A negative base yields zero, not a negative percentage. Otherwise 5% of 1,000.00 gives
        // 50.00.
        amount = base.IsNegative() && !IsZero(base) ? PayZero() : PayMoneyProduct(base, rate);
        break;
    case 2:
        base = employee.netPay;
        amount = base.IsNegative() && !IsZero(base) ? PayZero() : PayMoneyProduct(base, rate);
        break;
    case 5:
    case 6:
        amount = PayMoneyProduct(rate, quantity);
        if (local) {
            base = employee.IncomeSubjectToTax(kLocalTaxEffect);
        }
        break;
    // Flat amounts, methods 3 and 4. The base does not affect the amount here; it is fetched for
    // the wage base of a local tax.
    default:
        amount = PayMoneyProduct(rate, QntyCreate(kBalPositive, 1, 0, false));
        if (local) {
            base = employee.IncomeSubjectToTax(kLocalTaxEffect);
        }
        break;
    }
    // A zero or empty limit means no limit. With a limit of 500.00, 480.00 to date and a new
    // 50.00, the total of 530.00 is too much and the amount becomes 20.00. With 520.00 already to
    // date the remainder would be -20.00, so the amount becomes zero. A negative limit works as
    // the mirror image for negative amounts.
    if (!IsZero(limit) && !limit.IsEmpty()) {
        const BalType total = BalAdd(amount, ytdAmount);
        if (limit.IsPositive() && BalCompare(limit, total) < 0) {
            amount = BalSubtract(limit, ytdAmount);
            if (amount.IsNegative() && !IsZero(amount)) {
                amount = PayZero();
            }
        } else if (limit.IsNegative() && BalCompare(limit, total) > 0) {
            amount = BalSubtract(limit, ytdAmount);
            if (amount.IsPositive() && !IsZero(amount)) {
                amount = PayZero();
            }
        }
    }
    if (local) {
        wageBase = base;
    }
    return true;
}

void CCalcPayItem::SetWageBase(EdListConnection* connection, CPaidEmployee& employee) {
    const int16_t kind = Get();
    const bool custom = kind >= kPayKindCommission && kind <= kPayKindCoContrib;
    // Custom items other than local taxes have no wage base.
    if (CurItem() == 0 || (custom && !IsLocalTax())) {
        wageBase = PayZero();
        return;
    }
    // Calculate is run for its effect on wageBase; the amount it leaves behind is discarded and
    // the earlier one restored.
    const BalType kept = amount;
    bool quiet = false;
    Calculate(connection, employee, quiet);
    amount = kept;
}

// ---- Paycheck lines ---------------------------------------------------------------------------------

void CCalcPayItem::SetupCalcItemFromTarg(const TransType& paycheck, int16_t index) {
    // An index outside the paycheck's lines leaves the item as it was.
    if (index < 0 || index > paycheck.lastTarg) {
        return;
    }
    const Target& line = paycheck.targs[size_t(index)];
    if (line.payItem != CurItem()) {
        SetCurItem(line.payItem);
        diskIndex = 0;
        doNotCalc = false;
    }
    quantity = line.quantity;
    wageBase = line.wageBase;
    lineName = line.name;
    lineItem = line.item;
    // For a salary SetRate writes to amount, so the line's own amount must be copied after it.
    SetRate(line.unitPrice);
    amount = line.amount;
    doNotCalc = line.overridden;
}

namespace {

// Callers fetch the bank line after this call, so no reference to it is held while the lines are
// resized.
Target& appendLine(TEditType& edit, int16_t& lastLine) {
    TransType& t = *edit.newT;
    ++lastLine;
    t.SetTotTargets(lastLine);
    Target& line = t.targs[size_t(lastLine)];
    line = Target();
    return line;
}

} // namespace

// An item with both accounts gets two lines that cancel out, such as 30.00 and -30.00, and the
// bank line stays as it is. With one account it gets a single line, and the bank line drops by the
// amount. With neither, nothing is added.
void CCalcPayItem::AddTargetsForPayItem(TEditType& edit, int16_t& lastLine, int16_t clas, bool noAccounts) {
    if (CurItem() == 0) {
        return;
    }
    const int16_t expense = GetExpenseAccnt();
    const int16_t liability = GetLiabilityAccnt();
    const BalType price = Get() == kPayKindSalary ? amount : rate;
    auto common = [&](Target& line, int16_t account) {
        line.wageBase = wageBase;
        line.overridden = doNotCalc;
        line.unitPrice = price;
        line.hasPayItem = true;
        line.payItem = CurItem();
        line.quantity = quantity;
        // Leaving out accounts blanks only the account on the line; which lines are made still
        // depends on the item's real accounts.
        line.accnt = noAccounts ? int16_t(0) : account;
        line.clas = clas != 0 ? clas : lineClass;
    };
    if (expense != 0) {
        Target& line = appendLine(edit, lastLine);
        Target& bank = edit.newT->targs[0];
        if (liability != 0) {
            line.majorPayItem = true;
        } else {
            bank.amount = BalSubtract(bank.amount, amount);
        }
        line.amount = amount;
        line.yearToDate = BalAdd(amount, ytdAmount);
        common(line, expense);
        if (lineItem != 0) {
            line.item = lineItem;
            line.isReimb = 3;
        }
        line.name = lineName;
    }
    if (liability != 0) {
        Target& line = appendLine(edit, lastLine);
        Target& bank = edit.newT->targs[0];
        if (expense != 0) {
            line.amount = BalNegate(amount);
            // Both parts are negated: 30.00 now and 100.00 earlier give -130.00.
            line.yearToDate = BalSubtract(line.amount, ytdAmount);
            line.minorPayItem = true;
        } else {
            bank.amount = BalSubtract(bank.amount, amount);
            line.amount = amount;
            line.yearToDate = BalAdd(amount, ytdAmount);
            if (lineItem != 0) {
                line.item = lineItem;
                line.isReimb = 3;
            }
        }
        common(line, liability);
    }
}

// ---- The list -----------------------------------------------------------------------------------------

CCalcPayItem* CCalcList::place(size_t at, std::unique_ptr<CCalcPayItem> owned, CCalcPayItem* item) {
    Node node;
    // The pointer must be taken before the next line moves ownership into the node.
    node.item = owned ? owned.get() : item;
    node.owned = std::move(owned);
    // A position past the end appends.
    at = std::min(at, nodes_.size());
    nodes_.insert(nodes_.begin() + qsizetype(at), std::move(node));
    return nodes_[at].item;
}

CCalcPayItem* CCalcList::Add() {
    return place(nodes_.size(), std::make_unique<CCalcPayItem>(), nullptr);
}

CCalcPayItem* CCalcList::Add(CCalcPayItem* item) {
    return item ? place(nodes_.size(), nullptr, item) : nullptr;
}

CCalcPayItem* CCalcList::Insert(int16_t n) {
    return place(n < 0 ? nodes_.size() : size_t(n), std::make_unique<CCalcPayItem>(), nullptr);
}

CCalcPayItem* CCalcList::Insert(int16_t n, CCalcPayItem* item) {
    return item ? place(n < 0 ? nodes_.size() : size_t(n), nullptr, item) : nullptr;
}

// The cursor is a plain index, so adding or deleting items ahead of it during a walk shifts what
// Next returns.
CCalcPayItem* CCalcList::First(Cursor& cursor) const {
    cursor = 0;
    return nodes_.empty() ? nullptr : nodes_[0].item;
}

CCalcPayItem* CCalcList::Next(Cursor& cursor) const {
    ++cursor;
    return cursor < nodes_.size() ? nodes_[cursor].item : nullptr;
}

CCalcPayItem* CCalcList::Nth(int16_t n) const {
    return n >= 0 && size_t(n) < nodes_.size() ? nodes_[size_t(n)].item : nullptr;
}

// An owned item is destroyed along with its node, so the caller's pointer is dead afterwards; a
// borrowed item merely leaves the list.
void CCalcList::DelItem(CCalcPayItem* item) {
    std::erase_if(nodes_, [item](const Node& n) { return n.item == item; });
}
