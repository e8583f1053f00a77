// The checks of an employee's withholding settings, one table of records against a small tax table: a
// federal law for two filing statuses, a state law for one, a state law whose own setting chooses the
// status, and a state without a law.

#include "payroll/items/EmpSettings.h"

#include "payroll/tax/TaxTable.h"
#include "records/PayrollDefaults.h"

#include "../TaxTestTables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using entries::EmpSetting;

namespace {

// Assembles a small tax table from source text, makes it the shared table, and asks for the
// refusal of one setting at a time on an otherwise default record. The masks given to law() decide
// which filing statuses each jurisdiction supports, so the filing status cases depend on the laws
// built in SetUp. The extra withholding cases depend instead on the pay in the record itself, from
// which the size of one paycheck is worked out. The table is shared through static calls, so it
// has to be installed before a case runs and removed afterwards.
std::string law(int number, int jurisdiction, int type, int mask) {
    const std::string m = std::to_string(mask);
    return "law " + std::to_string(number) + " \"Law " + std::to_string(number) + "\"\n  type " +
           std::to_string(type) + "\n  jurisdiction " + std::to_string(jurisdiction) +
           "\n  payer 2\n  mask " + m + "\n  version 1/1/2026 12/31/2026\n    mask " + m +
           "\n    periods 60\n    rounding 1\n    flag 1\n    data\n      rate 1%\n    steps\n"
           "         RETURN rate\n";
}

// The sign is passed apart from the magnitude, so the cents are made positive before they are
// split: -500 becomes negative, 5 and 0.
BalType money(int64_t cents) {
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t((cents < 0 ? -cents : cents) / 100),
                     unsigned((cents < 0 ? -cents : cents) % 100));
}

class EmpSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Federal: single and married only; state 15: single only; state 7: its codes (2 and 4) only.
        const std::string source =
            "table 2026\nlaws 16\n" + law(1, 0, 0, 512 | 256) + law(8, 7, 3, 2 | 4) + law(16, 15, 3, 512);
        const QString path = dir.filePath(QStringLiteral("table"));
        ASSERT_TRUE(taxtest::WriteFile(path, taxtest::Assemble(source)));
        // The path is set before the held table is dropped, so the next request loads the file
        // just written.
        CTaxTable::SetSharedTablePathForTests(path);
        CTaxTable::DropSharedForTests();
        // Loading the table here makes a faulty source fail in set-up rather than show up as odd
        // refusals in the cases.
        ASSERT_TRUE(CTaxTable::GetTaxTable(nullptr));
    }
    // Runs before dir is destroyed and its files are deleted, so the shared table does not go on
    // pointing at a file that is about to vanish.
    void TearDown() override {
        CTaxTable::SetSharedTablePathForTests(QString());
        CTaxTable::DropSharedForTests();
    }
    QTemporaryDir dir;
};

TEST_F(EmpSettingsTest, EachSettingIsRefusedOutsideWhatTheTableAndTheRangesAllow) {
    // set changes a default record and setting picks the check to run on it. The refusal holds
    // only the telling part of the message, so the wording around it may change without breaking a
    // case.
    struct Case {
        const char* what;
        EmpSetting setting;
        std::function<void(TFPEmpType&)> set;
        const char* refusal; // a piece of the message; empty: accepted
    };
    // The bounds are tried on both sides: 0 and 99 allowances pass, while 100 and -1 are refused.
    const Case cases[] = {
        {"no allowances", EmpSetting::FedAllowances, [](TFPEmpType& r) { r.fedAllowances = 0; }, ""},
        {"99 allowances", EmpSetting::FedAllowances, [](TFPEmpType& r) { r.fedAllowances = 99; }, ""},
        {"100 allowances", EmpSetting::FedAllowances, [](TFPEmpType& r) { r.fedAllowances = 100; },
         "0 to 99"},
        {"typed text", EmpSetting::FedAllowances, [](TFPEmpType& r) { r.fedAllowances = -1; }, "0 to 99"},
        {"state 100", EmpSetting::StateAllowances, [](TFPEmpType& r) { r.stateAllowances = 100; }, "0 to 99"},
        {"state -1", EmpSetting::StateAllowances, [](TFPEmpType& r) { r.stateAllowances = -1; }, "0 to 99"},
        {"negative extra", EmpSetting::FedExtra, [](TFPEmpType& r) { r.fedExtra = money(-1); }, "negative"},
        {"negative state extra", EmpSetting::StateExtra, [](TFPEmpType& r) { r.stateExtra = money(-500); },
         "negative"},
        {"extra of a whole weekly salary", EmpSetting::FedExtra,
         [](TFPEmpType& r) {
             // A salary of 52,000.00 over 52 periods is 1,000.00 a paycheck, and an extra of
             // exactly that amount is still accepted.
             r.salary = money(5200000);
             r.payPeriod = 52;
             r.fedExtra = money(100000);
         },
         ""},
        {"a cent above the weekly salary", EmpSetting::FedExtra,
         [](TFPEmpType& r) {
             // The same paycheck with an extra of 1,000.01 shows that the limit is inclusive to
             // the cent.
             r.salary = money(5200000);
             r.payPeriod = 52;
             r.fedExtra = money(100001);
         },
         "more than a paycheck of 1,000.00"},
        {"above a biweekly 40-hour week at the highest rate", EmpSetting::StateExtra,
         [](TFPEmpType& r) {
             // With no salary, the paycheck is estimated from the rates: two 40-hour weeks at the
             // higher rate of 20.00 make 1,600.00. Using the first rate, 15.00, would give
             // 1,200.00 and a different message.
             r.payPeriod = 26;
             r.numHourlyPayItems = 2;
             r.hourlyPayItems[0].amount = money(1500);
             r.hourlyPayItems[1].amount = money(2000);
             r.stateExtra = money(160001);
         },
         "more than a paycheck of 1,600.00"},
        {"daily pay counts the working days", EmpSetting::FedExtra,
         [](TFPEmpType& r) {
             // A pay period of 365 is not used as the divisor: 26,000.00 over 260 working days is
             // 100.00, where 365 days would give about 71.23.
             r.salary = money(2600000);
             r.payPeriod = 365;
             r.fedExtra = money(10001);
         },
         "paycheck of 100.00"},
        {"no pay known: any extra", EmpSetting::FedExtra,
         [](TFPEmpType& r) {
             // With neither salary nor hourly rates there is no paycheck to compare with, so even
             // 5,000.00 passes.
             r.payPeriod = 26;
             r.fedExtra = money(500000);
         },
         ""},
        {"married", EmpSetting::FedFilingStatus, [](TFPEmpType& r) { r.fedFilingStatus = 1; }, ""},
        {"a status the law lacks", EmpSetting::FedFilingStatus, [](TFPEmpType& r) { r.fedFilingStatus = 3; },
         "no federal withholding for the filing status \"Head of household\""},
        {"no such status", EmpSetting::FedFilingStatus, [](TFPEmpType& r) { r.fedFilingStatus = 4; },
         "one of the four"},
        {"the state's status", EmpSetting::StateFilingStatus,
         [](TFPEmpType& r) {
             // Status 0 is single, the one status in state 15's mask.
             r.stateSWH = 15;
             r.stateFilingStatus = 0;
         },
         ""},
        {"a status the state lacks", EmpSetting::StateFilingStatus,
         [](TFPEmpType& r) {
             // Status 1 is married, whose bit 256 is absent from state 15's mask, although the
             // federal law has it.
             r.stateSWH = 15;
             r.stateFilingStatus = 1;
         },
         "no state withholding for the filing status \"Married\""},
        {"a state whose setting chooses", EmpSetting::StateFilingStatus,
         [](TFPEmpType& r) {
             // State 7's mask holds only its own codes, 2 and 4, with no bit for single or
             // married. The filing status is accepted all the same, because the state's own
             // setting selects the rate.
             r.stateSWH = 7;
             r.stateFilingStatus = 2;
         },
         ""},
        {"a state without withholding", EmpSetting::StateFilingStatus,
         [](TFPEmpType& r) {
             // The table has no law for state 44, so there is no mask that could rule a status
             // out.
             r.stateSWH = 44;
             r.stateFilingStatus = 3;
         },
         ""},
        {"the last state", EmpSetting::StateLived, [](TFPEmpType& r) { r.stateSWH = 52; }, ""},
        {"no state", EmpSetting::StateLived, [](TFPEmpType& r) { r.stateSWH = 0; }, ""},
        {"state 53", EmpSetting::StateLived, [](TFPEmpType& r) { r.stateSWH = 53; }, "52 payroll states"},
        {"state -1", EmpSetting::StateLived, [](TFPEmpType& r) { r.stateSWH = -1; }, "52 payroll states"},
        {"worked in 52", EmpSetting::StateWorked,
         [](TFPEmpType& r) {
             // One setting covers both the unemployment and the disability state. Here both sit at
             // the upper bound, and the next two cases put each out of range alone to show that
             // both are looked at.
             r.stateSUI = 52;
             r.stateSDI = 52;
         },
         ""},
        {"unemployment in 53", EmpSetting::StateWorked, [](TFPEmpType& r) { r.stateSUI = 53; },
         "52 payroll states"},
        {"disability in -2", EmpSetting::StateWorked, [](TFPEmpType& r) { r.stateSDI = -2; },
         "52 payroll states"},
    };
    // A new record for each case keeps one case's pay or state from affecting the next.
    for (const Case& c : cases) {
        TFPEmpType r;
        c.set(r);
        const QString refused = EmpSettingRefusal(r, c.setting);
        // An empty refusal needs its own branch, because contains() is true for an empty string
        // and would accept whatever message came back.
        if (*c.refusal == '\0')
            EXPECT_TRUE(refused.isEmpty()) << c.what << ": " << refused.toStdString();
        else
            EXPECT_TRUE(refused.contains(QString::fromUtf8(c.refusal)))
                << c.what << ": " << refused.toStdString();
    }
}

} // namespace
