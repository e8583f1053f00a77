/*
 * Works out the amount and wage base of a paycheck's tax items, and answers a few questions about
 * which fields a tax needs and whether the tax table is current. A calculation takes the income
 * subject to its effect from the employee, puts numbered inputs into one shared tax table, runs
 * it, checks its status, and copies the numbered results into the item. SUI differs: the table
 * supplies its law and limit, and the arithmetic is done here. The table must be opened before
 * inputs are set. The caller's warn flag travels by reference and is cleared once a message is
 * shown, so callers further up stay silent.
 */
#include "payroll/paychecks/PayrollTaxes.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListWrite.h"
#include "payroll/items/PayItemList.h"
#include "payroll/paychecks/CalcPayItem.h"
#include "payroll/paychecks/PaidEmployee.h"
#include "payroll/tax/PayMath.h"
#include "payroll/tax/TaxTable.h"

#include <algorithm>

namespace {

// Indexes into the kPayrollWarnings strings, down to kWarnNoSUILaw; kConfirmGroup is a separate
// group, used with ConfirmMsg.
constexpr int32_t kWarnNotForEmployee = 42;
constexpr int32_t kWarnOutOfDate = 41;
constexpr int32_t kWarnFederal = 15;
constexpr int32_t kWarnMedicare = 16;
constexpr int32_t kWarnSocialSecurity = 17;
constexpr int32_t kWarnState = 18;
constexpr int32_t kWarnNoSUILaw = 215;
constexpr int16_t kConfirmGroup = 10210;
constexpr uint32_t kBoxFormat = 0x18030;

// Each effect is a separate bit. IncomeSubjectToTax is asked about one effect at a time, and the
// same values choose the branch inside CalculateFICATax and CalculateWHTax.
constexpr int16_t kEffectFWH = 1;
constexpr int16_t kEffectSWH = 2;
constexpr int16_t kEffectLocal = 4;
constexpr int16_t kEffectFUTA = 8;
constexpr int16_t kEffectMedicareEmployee = 16;
constexpr int16_t kEffectMedicareCompany = 32;
constexpr int16_t kEffectSSEmployee = 64;
constexpr int16_t kEffectSSCompany = 128;
constexpr int16_t kEffectSDI = 256;
constexpr int16_t kEffectSUI = 512;

// Law numbers go into table input 1. The four Social Security and Medicare laws, 61 to 64, are
// picked in CalculateFedTax.
constexpr int32_t kLawFederal = 1;
constexpr int32_t kLawFUTA = 65;
constexpr int32_t kLawFUTACredit = 66;
constexpr int32_t kLawTypeSDI = 1;
constexpr int32_t kLawTypeSUI = 2;
// Compared with the payer field of a TaxInfo; another payer value counts as not the employee.
constexpr int32_t kEmployeePays = 2;

// The shared table.
class SharedTaxTable : public PayrollTaxTable {
public:
    // The pointer is fetched again on each call, so a failed open also forgets a table found
    // earlier. Until an open succeeds, the setters and calculations below do nothing, numbers read
    // as 0 and the status is kNotBound.
    bool Open(bool& warn) override {
        table_ = CTaxTable::GetTaxTable(&warn);
        return table_ != nullptr;
    }
    void SetGiven(int index, int32_t value) override {
        if (table_) {
            table_->cc_setgiven(index, value);
        }
    }
    int32_t Given(int index) const override { return table_ ? table_->given(index) : 0; }
    int Status() const override { return table_ ? int(table_->status()) : int(TaxBase::kNotBound); }
    int32_t CalcWithholding() override { return table_ ? table_->cc_calcwhtax() : 0; }
    void CalcFICA() override {
        if (table_) {
            table_->cc_calcfica();
        }
    }
    void CalcMedicare() override {
        if (table_) {
            table_->cc_calcmedi();
        }
    }
    void CalcFUTA() override {
        if (table_) {
            table_->cc_calcfuta();
        }
    }
    void CalcSDI() override {
        if (table_) {
            table_->cc_calcsdi();
        }
    }
    void SetRateBox(const QString& text) override {
        if (table_) {
            // The Latin-1 bytes are a temporary that lives until the end of this statement, so the
            // pointer is valid just for the duration of the call. The same holds for the two boxes
            // below.
            table_->cc_setgiven_lwhratebox(text.toLatin1().constData());
        }
    }
    void SetAmountBox(const QString& text) override {
        if (table_) {
            table_->cc_setgiven_lwhamtbox(text.toLatin1().constData());
        }
    }
    void SetMiscBox(const QString& text) override {
        if (table_) {
            table_->cc_setgiven_miscbox(text.toLatin1().constData());
        }
    }
    // Looks up law number n, counted from 0, of the type in the state; stateLaw tries 0 and then
    // 1.
    bool StateLaw(int32_t lawType, int16_t state, int32_t n, TaxBase::TaxInfo* info) override {
        return table_ && table_->GetTaxInfo(lawType, CTaxTable::JurisdictionOfState(state), n, info);
    }
    bool LawLimit(int32_t law, BalType* limit, int32_t taxDate) override {
        return table_ && table_->GetTaxLimit(law, limit, taxDate);
    }

private:
    CTaxTable* table_ = nullptr;
};

// Holds the replacement table, or null when the shared one is to be used. It is a reference so
// that SetPayrollTaxesForTests can assign through it.
PayrollTaxTable*& standIn() {
    static PayrollTaxTable* table = nullptr;
    return table;
}

// The table takes magnitudes, so the sign is dropped here: -12.34 goes in as 1234. The cap is
// applied while the value is still 64 bits wide, so a huge amount becomes kOverflow instead of
// wrapping when it is narrowed.
int32_t cents(BalType b) {
    const int64_t c = PayCents(b);
    const int64_t magnitude = c < 0 ? -c : c;
    return int32_t(std::min<int64_t>(magnitude, TaxBase::kOverflow));
}

// Money from cents keeping the sign the amount already has.
BalType withSign(BalType signOf, int32_t pennies) {
    const BalType m = PayFromCents(pennies);
    return signOf.IsNegative() ? BalNegate(m) : m;
}

// The sign is dropped, so an employee's negative limit or rate gives the same box text as a
// positive one.
QString boxText(BalType amount) {
    return QString::fromStdString(Money2StrWith(BalAbs(amount), kBoxFormat, '.', std::string()));
}

void warnWithName(int32_t index, const QString& name) {
    QString text = GetIndNSString(kPayrollWarnings, uint16_t(index));
    text.replace(QLatin1String("%1"), name);
    WarnMsg(text);
}

// Steps 5-7 of every table-driven tax: status 13 and the out-of-date result warn once.
bool checkStatus(PayrollTaxTable& table, CPaidEmployee& employee, bool& warn, bool local) {
    // The order matters: kMulOverflow has its own message with the employee's name and returns
    // before the out-of-date test, so the two messages never both appear for one calculation.
    const int status = table.Status();
    if (status == TaxBase::kMulOverflow) {
        if (warn) {
            warnWithName(kWarnNotForEmployee, employee.GetNameStr());
            warn = false;
        }
        return false;
    }
    // Being out of date does not fail the tax by itself: with status kOK the result is still used.
    // Because the flag is cleared, a failure found below, or reported by the caller, adds no
    // second message.
    if (table.Given(42) != 0 && warn) {
        WarnMsg(kPayrollWarnings, kWarnOutOfDate);
        warn = false;
    }
    // Local taxes give their message here. For the others the flag is left set, so that the caller
    // can name the tax that failed.
    if (status != TaxBase::kOK) {
        if (local && warn) {
            WarnMsg(QStringLiteral("Unable to calculate local tax"));
            warn = false;
        }
        return false;
    }
    return true;
}

// State laws follow the federal law 1, so state 1 is law 2 and state 52 is law 53. A state outside
// that range gives 0, no law.
int32_t stateWithholdingLaw(int16_t state) {
    return state >= 1 && state <= 52 ? state + 1 : 0;
}

// The law of the type for the state and payer: the first, or the second when the first is the other
// payer's; 0 when neither serves.
int32_t stateLaw(PayrollTaxTable& table, int32_t lawType, int16_t state, bool employeePays) {
    // The payer test compares two yes-or-no answers. For an employee item, a first law with payer
    // 2 matches and is returned; with another payer, law 1 of the type is asked for and accepted
    // on a nonzero number.
    TaxBase::TaxInfo info;
    if (table.StateLaw(lawType, state, 0, &info) && (info.payer == kEmployeePays) == employeePays) {
        return info.law;
    }
    if (table.StateLaw(lawType, state, 1, &info) && info.law != 0) {
        return info.law;
    }
    return 0;
}

// kNothingDue is a success: callers return true for it and false for kFailed, and go on to the
// table just for kCalculate.
enum class TaxStart { kFailed, kNothingDue, kCalculate };

// The item's wage base from the employee's income subject to the effect, with the tax table opened: the
// table cannot be opened, or the income is below zero and the wage base and amount are zero, or the tax is
// to be worked out.
TaxStart startTax(CCalcPayItem& item, CPaidEmployee& employee, int16_t effect, PayrollTaxTable& table,
                  bool& warn) {
    // The wage base is set before the table is opened, so the item has its new income even when
    // the open fails.
    item.wageBase = employee.IncomeSubjectToTax(effect);
    if (!table.Open(warn)) {
        return TaxStart::kFailed;
    }
    // The extra zero test lets a zero that carries a minus sign go on to the calculation. Income
    // truly below zero, for example after a correction, owes nothing rather than producing a
    // refund.
    if (item.wageBase.IsNegative() && !IsZero(item.wageBase)) {
        item.wageBase = PayZero();
        item.amount = PayZero();
        return TaxStart::kNothingDue;
    }
    return TaxStart::kCalculate;
}

} // namespace

// The choice is made on each call, so a replacement takes effect at the next calculation. Callers
// hold the reference for the length of one method.
PayrollTaxTable& PayrollTaxes() {
    static SharedTaxTable shared;
    return standIn() ? *standIn() : shared;
}

// The table is not owned: it has to outlive its use here, and passing null brings back the shared
// table.
void SetPayrollTaxesForTests(PayrollTaxTable* table) {
    standIn() = table;
}

// ---- Federal taxes ----------------------------------------------------------------------------------

int16_t CCalcPayItem::TaxEffect() const {
    // Gives the effect bit that matches the item's kind, or 0 for an item that is no tax. The
    // special codes must agree with those in CalculateFedTax: 1 and 2 are the company's Medicare
    // and Social Security, 3 and 4 the employee's.
    switch (Get()) {
    case kPayKindFederal:
        switch (SpecialCode()) {
        case 1:
            return kEffectMedicareCompany;
        case 2:
            return kEffectSSCompany;
        case 3:
            return kEffectMedicareEmployee;
        case 4:
            return kEffectSSEmployee;
        case 5:
            return kEffectFWH;
        case 6:
            return kEffectFUTA;
        default:
            return 0;
        }
    case kPayKindStateTax:
        return kEffectSWH;
    case kPayKindSDI:
        return kEffectSDI;
    case kPayKindSUI:
        return kEffectSUI;
    case kPayKindLocal:
        return kEffectLocal;
    default:
        // An item of another kind can still be a local tax, so IsLocalTax is asked before
        // answering 0.
        return IsLocalTax() ? kEffectLocal : int16_t(0);
    }
}

// Dispatches on the special code and settles the sign: what the company pays is positive, and what
// is taken from the employee is negative. The calculation methods also set wageBase, so both
// fields change together.
bool CCalcPayItem::CalculateFedTax(EdListConnection* connection, CPaidEmployee& employee, bool& warn) {
    bool ok = false;
    int32_t warning = 0;
    switch (SpecialCode()) {
    case 1:
    case 2:
    case 3:
    case 4: {
        // Odd codes are Medicare and codes up to 2 are the company's. Code 3 is therefore Medicare
        // paid by the employee: effect 16, law 63. Code 2 is the company's Social Security: effect
        // 128, law 62.
        const bool medicare = SpecialCode() == 1 || SpecialCode() == 3;
        const bool company = SpecialCode() <= 2;
        const int16_t effect = medicare ? (company ? kEffectMedicareCompany : kEffectMedicareEmployee)
                                        : (company ? kEffectSSCompany : kEffectSSEmployee);
        const int32_t law = medicare ? (company ? 64 : 63) : (company ? 62 : 61);
        ok = CalculateFICATax(employee, effect, law, warn);
        amount = company ? BalAbs(amount) : BalNegate(BalAbs(amount));
        warning = medicare ? kWarnMedicare : kWarnSocialSecurity;
        break;
    }
    case 5: {
        // An employee not subject to withholding skips the calculation, which counts as success,
        // so the amount has to be cleared first or the item's old amount would remain.
        amount = PayZero();
        ok = true;
        if (employee.SubjectToFWH()) {
            ok = CalculateWHTax(employee, kEffectFWH, kLawFederal, warn);
        }
        // Withholding is negative, so subtracting the extra amount increases it: 100.00 withheld
        // with 25.00 extra gives -100.00 - 25.00 = -125.00.
        amount = BalSubtract(amount, employee.FederalExtraAmt());
        PayrollTaxTable& table = PayrollTaxes();
        bool quiet = false;
        if (table.Open(quiet)) {
            // The final withholding, extra included, is put back into the shared table as input 7,
            // in cents without sign: -125.00 goes in as 12500. It has to come after the
            // subtraction above.
            table.SetGiven(7, cents(amount));
        } else {
            ok = false;
        }
        warning = kWarnFederal;
        break;
    }
    case 6:
        ok = CalculateFUTATax(connection, employee, warn);
        amount = BalAbs(amount);
        warning = kWarnFederal;
        break;
    default:
        ok = false;
        break;
    }
    // A message already shown by checkStatus has cleared the flag, so this general warning appears
    // just for failures nobody has reported yet.
    if (!ok && warn) {
        WarnMsg(kPayrollWarnings, warning);
        warn = false;
    }
    return ok;
}

// Handles Social Security and Medicare for either payer. An effect that is neither returns true
// and leaves the item untouched.
bool CCalcPayItem::CalculateFICATax(CPaidEmployee& employee, int16_t effect, int32_t law, bool& warn) {
    const bool medicare = effect == kEffectMedicareEmployee || effect == kEffectMedicareCompany;
    const bool social = effect == kEffectSSEmployee || effect == kEffectSSCompany;
    if (!medicare && !social) {
        return true;
    }
    PayrollTaxTable& table = PayrollTaxes();
    if (const TaxStart start = startTax(*this, employee, effect, table, warn);
        start != TaxStart::kCalculate) {
        return start == TaxStart::kNothingDue;
    }
    // Starting from zero means that a failed status leaves no old amount behind. The minus sign is
    // what withSign reads below; CalculateFedTax then sets the final sign by payer.
    amount = BalNegate(PayZero());
    table.SetGiven(1, law);
    table.SetGiven(3, employee.checkDate.AsTaxDate());
    table.SetGiven(18, employee.PayPeriod());
    table.SetGiven(2, 1);
    // The inputs are three in a row: wage base, year-to-date wage base and year-to-date amount.
    // Medicare uses 12, 13 and 14, Social Security 9, 10 and 11.
    const int first = medicare ? 12 : 9;
    table.SetGiven(first, cents(wageBase));
    table.SetGiven(first + 1, cents(ytdWageBase));
    table.SetGiven(first + 2, cents(ytdAmount));
    medicare ? table.CalcMedicare() : table.CalcFICA();
    if (!checkStatus(table, employee, warn, false)) {
        return false;
    }
    // Results come in pairs, tax first and wage base next: 48 and 49 for Medicare, 44 and 45 for
    // Social Security. The item's wage base is replaced by the table's answer, so it may differ
    // from the income passed in.
    const int result = medicare ? 48 : 44;
    amount = withSign(amount, table.Given(result));
    wageBase = PayFromCents(table.Given(result + 1));
    return true;
}

// Serves both federal and state income tax. The item's wage base stays the full income subject to
// the effect, since no wage base is read back.
bool CCalcPayItem::CalculateWHTax(CPaidEmployee& employee, int16_t effect, int32_t law, bool& warn) {
    PayrollTaxTable& table = PayrollTaxes();
    if (const TaxStart start = startTax(*this, employee, effect, table, warn);
        start != TaxStart::kCalculate) {
        return start == TaxStart::kNothingDue;
    }
    table.SetGiven(1, law);
    table.SetGiven(4, cents(wageBase));
    table.SetGiven(3, employee.checkDate.AsTaxDate());
    table.SetGiven(18, employee.PayPeriod());
    // Allowances and filing status must come from the same side as the law. The state side also
    // fills the misc box, which the federal side does not set.
    if (effect == kEffectFWH) {
        table.SetGiven(20, employee.FederalAllowances());
        table.SetGiven(2, employee.FederalFilingStatus());
    } else {
        table.SetGiven(20, employee.StateAllowances());
        table.SetGiven(2, employee.StateFilingStatus());
        table.SetMiscBox(employee.StateMisc());
    }
    const int32_t withheld = table.CalcWithholding();
    if (!checkStatus(table, employee, warn, false)) {
        return false;
    }
    // The status is checked before the figure is used; the table's positive cents become a
    // negative amount because the employee pays.
    amount = BalNegate(PayFromCents(withheld));
    return true;
}

bool CCalcPayItem::CalculateFUTATax(EdListConnection* connection, CPaidEmployee& employee, bool& warn) {
    PayrollTaxTable& table = PayrollTaxes();
    if (const TaxStart start = startTax(*this, employee, kEffectFUTA, table, warn);
        start != TaxStart::kCalculate) {
        return start == TaxStart::kNothingDue;
    }
    // The law depends on the item: 66 when it has the credit, otherwise 65.
    table.SetGiven(1, HasFUTA_credit(connection) ? kLawFUTACredit : kLawFUTA);
    table.SetGiven(15, cents(wageBase));
    table.SetGiven(3, employee.checkDate.AsTaxDate());
    table.SetGiven(18, employee.PayPeriod());
    table.SetGiven(16, cents(ytdWageBase));
    table.SetGiven(17, cents(ytdAmount));
    table.SetGiven(2, 1);
    table.CalcFUTA();
    // Only the not-for-this-employee and out-of-date cases warn here; the federal dispatch warns.
    if (!checkStatus(table, employee, warn, false)) {
        return false;
    }
    // The company pays this tax, so the amount stays positive. The wage base is again the table's
    // answer and not the income given to it.
    amount = PayFromCents(table.Given(52));
    wageBase = PayFromCents(table.Given(53));
    return true;
}

// ---- State and local taxes --------------------------------------------------------------------------

bool CCalcPayItem::CalculateStateTax(CPaidEmployee& employee, bool& warn) {
    int16_t state = 0;
    // Called for the state it fills in; its yes-or-no answer is not used here. A state outside 1
    // to 52 reaches the table as law 0.
    employee.SubjectToStateTax(state);
    bool ok = CalculateWHTax(employee, kEffectSWH, stateWithholdingLaw(state), warn);
    // As with the federal extra amount, subtracting makes the negative withholding larger.
    amount = BalSubtract(amount, employee.StateExtraAmt());
    if (!ok && warn) {
        warnWithName(kWarnState, employee.GetNameStr());
        warn = false;
    }
    return ok;
}

bool CCalcPayItem::CalculateSDI(EdListConnection*, CPaidEmployee& employee, bool& warn) {
    int16_t state = 0;
    employee.SubjectToSDI(state);
    wageBase = employee.IncomeSubjectToTax(kEffectSDI);
    amount = PayZero();
    PayrollTaxTable& table = PayrollTaxes();
    // The open gets a flag of its own, so it cannot change the caller's warn. The amount was
    // cleared above, so a failed open leaves zero tax.
    bool own = true;
    if (!table.Open(own)) {
        return false;
    }
    if (wageBase.IsNegative() && !IsZero(wageBase)) {
        wageBase = PayZero();
        return true;
    }
    const int32_t law = stateLaw(table, kLawTypeSDI, state, IsEmployeeItem());
    // A state without such a law for this payer is no error: the item ends with zero tax on a zero
    // wage base.
    if (law == 0) {
        wageBase = PayZero();
        return true;
    }
    table.SetGiven(1, law);
    table.SetGiven(4, cents(wageBase));
    table.SetGiven(38, cents(wageBase));
    table.SetGiven(3, employee.checkDate.AsTaxDate());
    table.SetGiven(18, employee.PayPeriod());
    table.SetGiven(40, cents(ytdWageBase));
    table.SetGiven(41, cents(ytdAmount));
    table.SetGiven(2, 1);
    table.SetRateBox(boxText(rate));
    table.CalcSDI();
    if (!checkStatus(table, employee, warn, false)) {
        return false;
    }
    amount = PayFromCents(table.Given(56));
    wageBase = PayFromCents(table.Given(57));
    // The table's result has the same sign for both payers, so the employee's share is negated
    // here.
    if (IsEmployeeItem()) {
        amount = BalNegate(amount);
    }
    return true;
}

// Multiplies the item's own rate by the wage base, then limits both the tax and the wage base by
// what the year has already used. The caller's warn flag is not used, so it neither silences nor
// is cleared by the message below.
bool CCalcPayItem::CalculateSUI(EdListConnection* connection, CPaidEmployee& employee, bool&) {
    int16_t state = 0;
    employee.SubjectToSUI(state);
    wageBase = employee.IncomeSubjectToTax(kEffectSUI);
    if (wageBase.IsNegative() && !IsZero(wageBase)) {
        wageBase = PayZero();
        amount = PayZero();
        return true;
    }
    PayrollTaxTable& table = PayrollTaxes();
    bool own = true;
    if (!table.Open(own)) {
        return false;
    }
    const bool employeePart = IsEmployeeItem();
    const int32_t law = stateLaw(table, kLawTypeSUI, state, employeePart);
    if (law == 0) {
        wageBase = PayZero();
        amount = PayZero();
        // Clearing the rate at the end also means that running this again on the same item, with
        // the rate unchanged, skips the block and its message.
        if (!IsZero(rate)) {
            // The state has no such tax for this payer: the item's own rate goes too.
            if (const int16_t item = FindStatePayItem(kPayKindSUI, state, employeePart ? 2 : 1); item != 0) {
                PayItemType record;
                // The stored item is rewritten just when it could be read and the list exists, but
                // the warning below is shown either way once a matching item was found.
                if (TFPReadPayItem(connection, item, record)) {
                    record.defaultAmount = QntyCreate(kBalPositive, 0, 0, false);
                    if (PayItemsEdList* list = gpPayItemList()) {
                        EdListWriteElement(connection, list, 0, item, record);
                    }
                }
                WarnMsg(kPayrollWarnings, kWarnNoSUILaw);
            }
            rate = QntyCreate(kBalPositive, 0, 0, false);
        }
        return true;
    }
    BalType lawLimit = PayZero();
    // lawLimit starts at zero, and a zero limit skips the capping below, so tax and wage base then
    // stay whole.
    table.LawLimit(law, &lawLimit, employee.checkDate.AsTaxDate());
    // The sign of the limit records the payer and selects the branch below: negative for the
    // employee, positive for the company.
    limit = employeePart ? BalNegate(BalAbs(lawLimit)) : BalAbs(lawLimit);
    // Cents throughout; the rate exactly, rounding once at the end.
    BalType tax = PayMoneyProduct(rate, wageBase);
    BalType w = wageBase;
    if (!IsZero(limit)) {
        const BalType cap = PayMoneyProduct(rate, limit);
        if (limit.IsPositive()) {
            // With a rate of 2 percent and a limit of 7000, the cap is 140. If 130 is already paid
            // and this check adds 20, the tax becomes 140 - 130 = 10.
            if (BalCompare(BalAdd(tax, ytdAmount), cap) > 0) {
                tax = BalSubtract(cap, ytdAmount);
                // When the year's amount is already past the cap, the difference turns negative;
                // zero is used so that the check gives nothing back.
                if (tax.IsNegative() && !IsZero(tax)) {
                    tax = PayZero();
                }
            }
            // The wage base is capped on its own year-to-date figure, not derived from the tax.
            // With 6500 used of 7000, a wage of 1000 counts as 500.
            if (BalCompare(BalAdd(ytdWageBase, w), limit) > 0) {
                w = BalSubtract(limit, ytdWageBase);
                if (w.IsNegative() && !IsZero(w)) {
                    w = PayZero();
                }
            }
        } else {
            // The employee's mirror image, with rate, tax and year-to-date amount negative. At
            // -0.5 percent and a limit of -10000, cap is 50 and negCap -50; with -48 already
            // taken, a tax of -5 becomes -50 + 48 = -2.
            const BalType negCap = BalNegate(cap);
            if (BalCompare(BalAdd(tax, ytdAmount), negCap) < 0) {
                tax = BalSubtract(negCap, ytdAmount);
                if (tax.IsPositive() && !IsZero(tax)) {
                    tax = PayZero();
                }
            }
            // Wage bases are positive for both payers, so the negative limit is turned round
            // before they are compared.
            const BalType posLimit = BalNegate(limit);
            if (BalCompare(BalAdd(ytdWageBase, w), posLimit) > 0) {
                w = BalSubtract(posLimit, ytdWageBase);
                if (w.IsNegative() && !IsZero(w)) {
                    w = PayZero();
                }
            }
        }
    }
    amount = tax;
    wageBase = w;
    return true;
}

bool CCalcPayItem::CalculateLocalTax(CPaidEmployee& employee, bool& warn) {
    PayrollTaxTable& table = PayrollTaxes();
    if (const TaxStart start = startTax(*this, employee, kEffectLocal, table, warn);
        start != TaxStart::kCalculate) {
        return start == TaxStart::kNothingDue;
    }
    int16_t state = 0;
    // The locality itself serves as the law number.
    table.SetGiven(1, GetLocality());
    table.SetGiven(4, cents(wageBase));
    table.SetGiven(3, employee.checkDate.AsTaxDate());
    table.SetGiven(18, employee.PayPeriod());
    // The state filing status is preferred when the employee is subject to state tax. The state
    // number is filled in by the call but not needed afterwards.
    table.SetGiven(2, employee.SubjectToStateTax(state) ? employee.StateFilingStatus()
                                                        : employee.FederalFilingStatus());
    table.SetAmountBox(boxText(limit));
    table.SetRateBox(boxText(rate));
    // The return value is ignored; the tax is read from result 43 once the status has been
    // checked.
    table.CalcWithholding();
    if (!checkStatus(table, employee, warn, true)) {
        return false;
    }
    amount = BalNegate(PayFromCents(table.Given(43)));
    return true;
}

// ---- Questions of the editors and of paying -----------------------------------------------------------

void TFPStateFieldNeeds(int16_t kind, int16_t state, bool* needsMisc, bool* hasLaws) {
    *needsMisc = false;
    *hasLaws = false;
    PayrollTaxTable& table = PayrollTaxes();
    bool quiet = false;
    // For state 0 or a table that does not open, both answers stay false, as set above.
    if (state == 0 || !table.Open(quiet)) {
        return;
    }
    table.SetGiven(1, stateWithholdingLaw(state));
    // A probe: any text is put in the misc box, and a status of kNoMisc means that the law has no
    // such field.
    table.SetMiscBox(QStringLiteral("x"));
    *needsMisc = table.Status() != TaxBase::kNoMisc;
    // Kinds other than SDI and SUI are treated as state withholding, where a state from 1 to 52
    // has a law. For SDI and SUI the first law is enough, whoever pays it.
    const int32_t lawType = kind == kPayKindSDI ? kLawTypeSDI : kind == kPayKindSUI ? kLawTypeSUI : 0;
    TaxBase::TaxInfo info;
    *hasLaws = lawType == 0 ? stateWithholdingLaw(state) != 0 : table.StateLaw(lawType, state, 0, &info);
}

void TFPLocalityFieldNeeds(int16_t locality, bool* needsRate, bool* needsAmount) {
    *needsRate = false;
    *needsAmount = false;
    PayrollTaxTable& table = PayrollTaxes();
    bool quiet = false;
    // Locality 1 answers no to both questions without asking the table.
    if (locality == 1 || !table.Open(quiet)) {
        return;
    }
    table.SetGiven(1, locality);
    // The same kind of probe as for the misc box. The status for the rate is read before the
    // amount box is set, so the amount cannot influence that answer.
    table.SetRateBox(QStringLiteral("1"));
    *needsRate = table.Status() != TaxBase::kNoRate;
    table.SetAmountBox(QStringLiteral("1"));
    *needsAmount = table.Status() != TaxBase::kNoAmount;
}

// Runs a federal calculation just to learn whether the table is out of date for the date. A table
// that cannot be opened gives false without a question.
bool IsValidTaxTable(DateType date) {
    PayrollTaxTable& table = PayrollTaxes();
    bool quiet = false;
    if (!table.Open(quiet)) {
        return false;
    }
    table.SetGiven(1, kLawFederal);
    table.SetGiven(3, date.AsTaxDate());
    // Any status the table knows; only its out-of-date answer counts.
    table.SetGiven(2, 512);
    // The withholding figure is thrown away, so wages and allowances are left as they stand in the
    // table.
    table.CalcWithholding();
    if (table.Given(42) == 0) {
        return true;
    }
    // For an out-of-date table the user decides: the answer to the confirmation is the result.
    return ConfirmMsg(kConfirmGroup, 8, 9);
}
