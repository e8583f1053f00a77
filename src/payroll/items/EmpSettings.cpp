/*
 * Judges single withholding settings of an employee record and tells the employee windows which
 * inputs a state's withholding law needs. Most answers come from probing the tax table: inputs are
 * set, a lookup or calculation is run, and the resulting status or changed inputs are read back.
 * The table keeps its inputs between calls, so each probe must first set the ones it depends on. A
 * refusal is a translated sentence and an empty string means acceptance; where no table or law is
 * found, the filing status is only checked for its range. The last function hands these checks to
 * the entry windows' service table.
 */
#include "payroll/items/EmpSettings.h"

#include "core/values/AmountText.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "payroll/tax/TaxTable.h"
#include "records/PayrollDefaults.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

using entries::EmpSetting;

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("EmpSettings", text);
}

constexpr int16_t kMostAllowances = 99;
constexpr int16_t kPayrollStates = 52;
constexpr int32_t kHoursAYear = 2080;
constexpr int16_t kSalarySpecial = 7;
constexpr int32_t kWithholdingLaw = 1;
constexpr int32_t kStateWithholding = 3;
constexpr int32_t kStateDisability = 1, kStateUnemployment = 2;
// The kGiven constants number the table's input slots, for setting with cc_setgiven and reading
// back with given.
constexpr int kGivenLaw = 1;
constexpr int kGivenFilingStatus = 2;
constexpr int kGivenTaxDate = 3;

BalType whole(int32_t n) {
    return BalCreate(kBalPositive, uint32_t(n), 0);
}

// Pay periods a year of the schedule; daily pay counts the working days. 0 for another schedule.
int32_t periodsAYear(int16_t payPeriod) {
    static constexpr std::array<int16_t, 6> kKnown = {1, 4, 12, 24, 26, 52};
    // Daily pay is the one schedule whose code differs from its divisor: 365 gives 260, while 26
    // gives 26 and an unlisted 13 gives 0, which callers must test before dividing.
    if (payPeriod == 365)
        return 260;
    return std::find(kKnown.begin(), kKnown.end(), payPeriod) != kKnown.end() ? payPeriod : 0;
}

QString statusName(int16_t index) {
    switch (index) {
    case 0:
        return tr("Single");
    case 1:
        return tr("Married");
    case 2:
        return tr("Married, filing separately");
    case 3:
        return tr("Head of household");
    default:
        return QString::number(index);
    }
}

// Whether the law has a version for the filing status code on today's tax date.
bool lawTakesStatus(CTaxTable& table, int32_t law, int32_t code) {
    table.cc_setgiven(kGivenLaw, law);
    table.cc_setgiven(kGivenFilingStatus, code);
    table.cc_setgiven(kGivenTaxDate, CTaxTable::TodaysTaxDate());
    table.cc_getlaw();
    // A law that loads leaves the status of an earlier lookup; only a failed one sets its own.
    return table.lawLoaded() || table.status() != TaxBase::kNotForStatus;
}

int32_t statusCode(int16_t index) {
    // Turns index 0, 1, 2 or 3 into the table's code 512, 256, 128 or 64. The index must already
    // be within 0 to 3.
    return 512 >> index;
}

// The filing status index against the law; a law that takes none of the four statuses (its state
// setting chooses) takes any. No table, or no such law, refuses nothing here.
QString filingRefusal(int16_t index, int32_t law, const QString& lawName) {
    if (index < 0 || index > 3)
        return tr("The filing status must be one of the four the tax table knows.");
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    if (!table || law <= 0)
        return QString();
    if (lawTakesStatus(*table, law, statusCode(index)))
        return QString();
    // Refuses only when another status does load a version. If a law has versions for 0 and 1
    // alone, index 3 is refused; if it has none for any of the four, index 3 is accepted.
    for (int16_t other = 0; other <= 3; ++other)
        if (other != index && lawTakesStatus(*table, law, statusCode(other)))
            return tr("The tax table has no %1 for the filing status \"%2\".")
                .arg(lawName, statusName(index));
    return QString();
}

QString allowanceRefusal(int16_t allowances) {
    if (allowances < 0 || allowances > kMostAllowances)
        return tr("Allowances must be a whole number from 0 to %1.").arg(kMostAllowances);
    return QString();
}

QString extraRefusal(const TFPEmpType& r, const BalType& extra) {
    // An empty extra amount is accepted before any comparison is made.
    if (extra.IsEmpty())
        return QString();
    if (extra.IsNegative() && IsNonZero(extra))
        return tr("The extra amount withheld cannot be negative.");
    // The upper limit applies only when the gross of a paycheck can be worked out. With a gross of
    // 2,000.00, an extra of 2,000.00 passes and 2,000.01 is refused.
    const BalType gross = EmpPaycheckGross(r);
    if (!gross.IsEmpty() && BalCompare(extra, gross) > 0)
        return tr("The extra amount withheld, %1, is more than a paycheck of %2.")
            .arg(Money2NSString(extra, 0), Money2NSString(gross, 0));
    return QString();
}

QString stateRefusal(int16_t state) {
    // State 0 is accepted, so a record with no state chosen is not refused.
    if (state < 0 || state > kPayrollStates)
        return tr("The state must be one of the %1 payroll states.").arg(kPayrollStates);
    return QString();
}

int32_t stateWithholdingLaw(int16_t state) {
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    TaxBase::TaxInfo info;
    // Returns 0 when there is no table, no state or no withholding entry for it; callers take 0 as
    // no law to check against.
    if (!table || state <= 0 ||
        !table->GetTaxInfo(kStateWithholding, CTaxTable::JurisdictionOfState(state), 0, &info))
        return 0;
    return info.law;
}

constexpr int kGivenAmount = 6, kGivenRate = 33;

// The withholding codes (A to E) the law reads in the state setting to choose its filing status, each
// one the law has a version for.
QStringList statusCodesOf(CTaxTable& table, int32_t law) {
    QStringList codes;
    for (const char* code : {"A", "B", "C", "D", "E"}) {
        table.cc_setgiven(kGivenLaw, law);
        // The filing status is cleared before each letter, so a status seen afterwards was set by
        // this letter and not left over from the one before.
        table.cc_setgiven(kGivenFilingStatus, 0);
        table.cc_setgiven_miscbox(code);
        const int32_t status = table.given(kGivenFilingStatus);
        if (table.status() == TaxBase::kOK && status != 0 && lawTakesStatus(table, law, status))
            codes << QString::fromLatin1(code);
    }
    return codes;
}

// What the law reads in the state setting when it is no withholding code: a rate, an amount, a number.
QString settingOf(CTaxTable& table, int32_t law) {
    table.cc_setgiven(kGivenLaw, law);
    // Both slots are cleared and a setting of 1 is entered; the slot that is no longer zero shows
    // how the law took the number. If neither moved, the general label is used.
    table.cc_setgiven(kGivenRate, 0);
    table.cc_setgiven(kGivenAmount, 0);
    table.cc_setgiven_miscbox("1");
    if (table.given(kGivenRate) != 0)
        return tr("Local Rate (%)");
    if (table.given(kGivenAmount) != 0)
        return tr("Local Amount");
    return tr("State Setting (number)");
}

constexpr int kGivenWages = 4, kGivenPeriods = 18, kGivenAllowances = 20;

// Whether the law's tax on a week's wages of 1,000.00 changes with the allowances: a law that does not
// read them is asked for none.
bool readsAllowances(CTaxTable& table, int32_t law, const entries::StateWithholdingInputs& in) {
    std::array<int32_t, 2> tax{};
    for (size_t k = 0; k < tax.size(); ++k) {
        table.cc_setgiven(kGivenLaw, law);
        // Uses the first status and first code that the earlier probes found, so both lists must
        // be filled before this is called.
        table.cc_setgiven(kGivenFilingStatus, in.statuses.empty() ? 0 : statusCode(in.statuses.front()));
        table.cc_setgiven(kGivenTaxDate, CTaxTable::TodaysTaxDate());
        if (!in.codes.isEmpty())
            table.cc_setgiven_miscbox(in.codes.front().toLatin1().constData());
        table.cc_setgiven(kGivenWages, 100000);
        table.cc_setgiven(kGivenPeriods, 52);
        // The two runs differ only in allowances, 0 and then 9, so a difference in tax can come
        // from nothing else.
        table.cc_setgiven(kGivenAllowances, k == 0 ? 0 : 9);
        tax[k] = table.cc_calcwhtax();
        // When the tax cannot be calculated, the law is taken to read allowances, so the input is
        // still offered.
        if (table.status() != TaxBase::kOK)
            return true;
    }
    return tax[0] != tax[1];
}

} // namespace

entries::StateWithholdingInputs EmpStateWithholdingInputs(int16_t state) {
    entries::StateWithholdingInputs out;
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    const int32_t law = stateWithholdingLaw(state);
    if (!table || law <= 0)
        return out;
    out.known = true;
    for (int16_t index = 0; index <= 3; ++index)
        if (lawTakesStatus(*table, law, statusCode(index)))
            out.statuses.push_back(index);
    table->cc_setgiven(kGivenLaw, law);
    // Enters a trial setting just to see whether the law reads one at all: kNoMisc means it does
    // not, and then both codes and setting stay empty.
    table->cc_setgiven_miscbox("x");
    if (table->status() != TaxBase::kNoMisc) {
        // Letters are tried first; the label for a number is looked up only when no letter leads
        // to a filing status.
        out.codes = statusCodesOf(*table, law);
        if (out.codes.isEmpty())
            out.setting = settingOf(*table, law);
    }
    // Comes last because the probe works with the statuses and codes gathered above.
    out.allowances = readsAllowances(*table, law, out);
    return out;
}

BalType EmpPaycheckGross(const TFPEmpType& r) {
    BalType none;
    none.SetEmptyDollar();
    const int32_t periods = periodsAYear(r.payPeriod);
    if (periods == 0)
        return none;
    // An edited record may hold the salary as the salary item's row.
    BalType salary = r.salary;
    const int16_t salaryItem = FindSpecialPayItem(kSalarySpecial);
    // At most 8 rows are read, whatever count the record holds. A matching salary row replaces the
    // record's own salary, even if the row's amount is empty.
    for (int16_t k = 0; k < std::min<int16_t>(r.numHourlyPayItems, 8); ++k)
        if (salaryItem > 0 && r.hourlyPayItems[k].payItem == salaryItem)
            salary = r.hourlyPayItems[k].amount;
    // A yearly salary of 52,000.00 paid 26 times a year gives 2,000.00. An empty or zero salary
    // falls through to the hourly rates.
    if (!salary.IsEmpty() && IsNonZero(salary))
        return BalScale(BalAbs(salary), whole(1), whole(periods));
    BalType rate = none;
    for (int16_t k = 0; k < std::min<int16_t>(r.numHourlyPayItems, 8); ++k) {
        if (salaryItem > 0 && r.hourlyPayItems[k].payItem == salaryItem)
            continue;
        const BalType& a = r.hourlyPayItems[k].amount;
        // Amounts are compared without their sign, and empty or zero rows are ignored. Rates of
        // 18.00 and 20.00 leave 20.00, which at 26 periods gives 20.00 x 2080 / 26 = 1,600.00.
        if (!a.IsEmpty() && IsNonZero(a) && (rate.IsEmpty() || BalCompare(BalAbs(a), rate) > 0))
            rate = BalAbs(a);
    }
    return rate.IsEmpty() ? none : BalScale(rate, whole(kHoursAYear), whole(periods));
}

QString EmpSettingRefusal(const TFPEmpType& r, EmpSetting setting) {
    switch (setting) {
    case EmpSetting::FedFilingStatus:
        return filingRefusal(r.fedFilingStatus, kWithholdingLaw, tr("federal withholding"));
    case EmpSetting::FedAllowances:
        return allowanceRefusal(r.fedAllowances);
    case EmpSetting::FedExtra:
        return extraRefusal(r, r.fedExtra);
    case EmpSetting::StateWorked:
        // The state worked in is held in two fields, for unemployment and disability, and both
        // must be in range; the first refusal is the one reported.
        if (const QString refused = stateRefusal(r.stateSUI); !refused.isEmpty())
            return refused;
        return stateRefusal(r.stateSDI);
    case EmpSetting::StateLived:
        return stateRefusal(r.stateSWH);
    case EmpSetting::StateFilingStatus:
        return filingRefusal(r.stateFilingStatus, stateWithholdingLaw(r.stateSWH), tr("state withholding"));
    case EmpSetting::StateAllowances:
        return allowanceRefusal(r.stateAllowances);
    case EmpSetting::StateExtra:
        return extraRefusal(r, r.stateExtra);
    }
    return QString();
}

int16_t EmpStatePayItem(int16_t kind, int16_t state) {
    // Kinds outside the range from state withholding to unemployment, and a state of 0 or less,
    // give 0 without a search.
    if (kind < kPayKindStateTax || kind > kPayKindSUI || state <= 0)
        return 0;
    return FindStatePayItem(kind, state, 3);
}

bool EmpStateHasTax(int16_t kind, int16_t state) {
    if (state <= 0 || (kind != kPayKindSDI && kind != kPayKindSUI))
        return false;
    // The company's item of the state answers first; the table for a state the company has none of.
    if (EmpStatePayItem(kind, state) != 0)
        return true;
    // With no table the answer is yes, so a tax is not ruled out merely because it could not be
    // looked up.
    CTaxTable* table = CTaxTable::GetTaxTable(nullptr);
    if (!table)
        return true;
    const int32_t lawType = kind == kPayKindSDI ? kStateDisability : kStateUnemployment;
    TaxBase::TaxInfo info;
    const auto jurisdiction = CTaxTable::JurisdictionOfState(state);
    // Either of the two lookups, with 0 or with 1 as the third argument, is enough to say that the
    // state has the tax.
    return table->GetTaxInfo(lawType, jurisdiction, 0, &info) ||
           table->GetTaxInfo(lawType, jurisdiction, 1, &info);
}

void PayrollInstallEmpSettings() {
    // Starts from the services already installed, so members not set here keep their present
    // values when the table is put back.
    entries::EmpSettingsServices services = entries::GetEmpSettingsServices();
    services.refusal = EmpSettingRefusal;
    services.statePayItem = EmpStatePayItem;
    services.salaryItem = [] { return FindSpecialPayItem(kSalarySpecial); };
    services.stateHasTax = EmpStateHasTax;
    services.stateInputs = EmpStateWithholdingInputs;
    entries::SetEmpSettingsServices(std::move(services));
}
