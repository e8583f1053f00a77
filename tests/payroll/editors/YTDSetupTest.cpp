// Year-to-date set-up in a company made by the program: the period dates and the summary's columns,
// the signs the rows store, and recording an adjustment (its view-22 lines, the summary's counts, the
// sick hours used, a refused recording that keeps nothing).

#include "payroll/paychecks/YTDSetup.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/NameHooks.h"
#include "payroll/editors/PayItemSpecial.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItem.h"
#include "payroll/items/PayItemList.h"
#include "support/ProgramCompany.h"

#include <QProcess>

namespace {

// Checks the period arithmetic on plain dates, then records adjustments for one employee in a new
// company and looks at the outcome through the returned number, the records read back and the rows
// that sqlite3 finds in the company file. The fixture writes the employee before each test, and
// january() supplies the adjustment that a test then varies by date, rows or amounts. Amounts are
// signed cents, so Money(-2500) is minus 25.00, and hours share that scale, so Money(800) is eight
// hours. Wage bases depend on what is already recorded in the year, so the order of recordings
// inside a test matters.
BalType Money(int64_t cents) {
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t((cents < 0 ? -cents : cents) / 100),
                     unsigned((cents < 0 ? -cents : cents) % 100));
}

// The year is fixed at 126, so dates made here fall in one calendar year; a test that needs the
// year before builds its DateType with 125.
DateType day(int d, int m) {
    return DateType(d, m, 126);
}

TEST(YTDPeriods, DatesStepByPeriodWithinTheYear) {
    struct Row {
        const char* what;
        int16_t period;
        bool forward;
        DateType from, asOf, expected;
    };
    // Forward steps land on month ends: 28 February goes to 31 March, not 28 March. Going back
    // from 28 February gives 28 January, so a step back does not undo a step forward. The as-of
    // date caps a forward step, as where 31 March would reach 30 April but stops at 15 April. A
    // step back stops at 1 January instead of entering the previous year.
    const Row rows[] = {
        {"monthly from the last of January", kYTDMonthly, true, day(31, 1), day(31, 12), day(28, 2)},
        {"monthly from the end of February", kYTDMonthly, true, day(28, 2), day(31, 12), day(31, 3)},
        {"monthly back from 31 March", kYTDMonthly, false, day(31, 3), day(31, 12), day(28, 2)},
        {"monthly back from 28 February", kYTDMonthly, false, day(28, 2), day(31, 12), day(28, 1)},
        {"monthly held to the as-of date", kYTDMonthly, true, day(31, 3), day(15, 4), day(15, 4)},
        {"quarterly from 31 March", kYTDQuarterly, true, day(31, 3), day(31, 12), day(30, 6)},
        {"quarterly from 30 June", kYTDQuarterly, true, day(30, 6), day(31, 12), day(30, 9)},
        {"quarterly back, not before the year", kYTDQuarterly, false, day(31, 1), day(31, 12), day(1, 1)},
        {"annual forward", kYTDAnnual, true, day(31, 1), day(30, 6), day(30, 6)},
        {"annual backward", kYTDAnnual, false, day(30, 6), day(30, 6), day(1, 1)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(YTDPeriodDate(r.period, r.forward, r.from, r.asOf), r.expected) << r.what;
    // The first date offered is the end of the year's first period, 31 January or 31 March, even
    // though the as-of date is in December.
    EXPECT_EQ(YTDFirstAdjustmentDate(kYTDMonthly, day(31, 12)), day(31, 1));
    EXPECT_EQ(YTDFirstAdjustmentDate(kYTDQuarterly, day(31, 12)), day(31, 3));
}

TEST(YTDPeriods, TheSummaryShowsThePeriodsUpToTheAsOfDate) {
    // Column 0 is in each result. A month's column joins once the as-of date is past the first of
    // that month: 1 April shows columns 1 to 3, and 2 April adds 4. By that rule 1 January would
    // show no month, yet column 1 stays.
    EXPECT_EQ(YTDVisibleColumns(kYTDMonthly, day(1, 4)), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(YTDVisibleColumns(kYTDMonthly, day(2, 4)), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(YTDVisibleColumns(kYTDMonthly, day(1, 1)), (std::vector<int>{0, 1}));
    // Column numbers are fixed whatever the period: the quarters start at 13, after the twelve
    // months, and the annual column is 17. The choice of period only selects among them.
    EXPECT_EQ(YTDVisibleColumns(kYTDQuarterly, day(1, 4)), (std::vector<int>{0, 13}));
    EXPECT_EQ(YTDVisibleColumns(kYTDQuarterly, day(2, 4)), (std::vector<int>{0, 13, 14}));
    EXPECT_EQ(YTDVisibleColumns(kYTDAnnual, day(2, 4)), (std::vector<int>{0, 17}));
    // A count of zero leaves the cell blank, one shows a check mark, and larger counts show as
    // digits.
    EXPECT_EQ(YTDCellText(0), QString());
    EXPECT_EQ(YTDCellText(1), QStringLiteral("\u2713"));
    EXPECT_EQ(YTDCellText(3), QStringLiteral("3"));
}

class YTDSetupTest : public programtest::ProgramCompanyBase {
protected:
    // Being a member, the clock is constructed before SetUp makes the company and lasts until the
    // test object is destroyed.
    programtest::ClockFrom clock{programtest::booksYearNow()};

    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal failure inside the base's SetUp returns only from that function, so without this
        // check set-up would carry on with no usable company.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(SetStartupPayItem());
        Name n(kNameEmployee);
        n.name = QStringLiteral("Robin Park");
        // Record number 0 asks for a new record; the number returned is what the adjustments use
        // to name the employee.
        robin = write(gpNameList(), 0, n);
        ASSERT_GT(robin, 0);
    }
    // Queries the company file from a separate process, so a check sees what was saved rather than
    // what the program holds in memory. Trimming drops the newline that ends sqlite3's output,
    // which would otherwise break the comparisons.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    store::TFCoreDataAccess& connection() { return TFCompanyFileDoc::currentCompanyDoc()->connection(); }
    // With 300000 and 30000 this is 3,000.00 of wages for 160 hours and 300.00 withheld. The
    // withheld amount is given as a positive number, as a user types it, and the wage base is left
    // empty for the recording to work out. It reads robin, so it is usable only after SetUp.
    YTDAdjustment january(int64_t wages, int64_t withheld) {
        YTDAdjustment a;
        a.employee = robin;
        a.date = day(31, 1);
        a.accountsAffected = kYTDNoAccounts;
        a.wages.push_back({FindSpecialPayItem(7), Money(wages), Money(16000), {}});
        a.others.push_back({FindSpecialPayItem(5), Money(withheld), {}, {}});
        return a;
    }
    int16_t robin = 0;
};

TEST_F(YTDSetupTest, RowsStoreTheirSigns) {
    const int16_t expense = addAccount("Benefits", 13);
    const int16_t liability = addAccount("Dues Payable", 7);
    PayItemType deduction;
    deduction.name = QStringLiteral("Dues");
    deduction.payItemType = kPayKindDeduction;
    deduction.liabilityAccount = liability;
    const int16_t dues = write(gpPayItemList(), 0, deduction);
    PayItemType contribution;
    contribution.name = QStringLiteral("Pension Match");
    contribution.payItemType = kPayKindCoContrib;
    contribution.expenseAccount = expense;
    contribution.liabilityAccount = liability;
    const int16_t match = write(gpPayItemList(), 0, contribution);
    // The item's kind decides the stored sign: a deduction entered as 25.00 is stored as -25.00,
    // while a company contribution entered as -25.00 is stored as 25.00.
    EXPECT_EQ(BalCompare(YTDStoredAmount(dues, Money(2500)), Money(-2500)), 0) << "deductions typed positive";
    EXPECT_EQ(BalCompare(YTDStoredAmount(match, Money(-2500)), Money(2500)), 0);
    // Only the amount without an item is refused. A wholly empty row may be left, as may one with
    // both item and amount.
    EXPECT_FALSE(YTDRowMayBeLeft({0, Money(100), {}, {}})) << "an amount without a payroll item";
    EXPECT_TRUE(YTDRowMayBeLeft({0, {}, {}, {}}));
    EXPECT_TRUE(YTDRowMayBeLeft({dues, Money(100), {}, {}}));
}

TEST_F(YTDSetupTest, AnAdjustmentIsRecordedAndCounted) {
    // The callback would answer yes and let the recording go on, so the returned number alone
    // could not show whether the question was put; this flag does.
    bool asked = false;
    // The adjustment has two rows but three lines are found afterwards, so the recording adds one
    // of its own. In the query, count(ZACCNTMO) counts only lines with an account, hence the
    // closing 0.
    const int32_t master = RecordYTDAdjustment(connection(), january(300000, 30000), [&] {
        asked = true;
        return true;
    });
    programtest::turn();
    ASSERT_GT(master, 0);
    EXPECT_FALSE(asked) << "no paychecks this year: nothing to confirm";
    // Every line is a year-to-date adjustment line, cleared 2, and with no accounts none posts.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT count(*) || ':' || sum(ZISBEGINBAL) || ':' || min(ZCLEARED) || ':' || "
                              "count(ZACCNTMO) FROM ZTARGS;")),
        QStringLiteral("3:3:2:0"));
    // DISTINCT collapses equal views, so the result is a bare 22 only if no line has another view;
    // a second one would follow after a comma.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT group_concat(DISTINCT ZVIEW) FROM ZTARGS;")),
              QStringLiteral("22"));

    // Creating the summary already lists the employee's row, while the counts checked below are
    // read by load.
    YTDSummary summary = YTDSummaryCreate(day(31, 3));
    ASSERT_EQ(summary.rows.size(), 1u);
    ASSERT_TRUE(summary.load(connection()));
    // One adjustment is counted in its month, column 1, and again in its quarter, column 13, yet
    // the total stays 1.
    EXPECT_EQ(summary.rows[0].count(1), 1) << "January: one adjustment";
    EXPECT_EQ(summary.rows[0].count(2), 0);
    EXPECT_EQ(summary.rows[0].count(13), 1);
    EXPECT_EQ(summary.total, 1);
    EXPECT_EQ(summary.afterTotal, 0);

    // Sick hours used move with the recording.
    YTDAdjustment sick = january(0, 0);
    sick.date = day(28, 2);
    sick.wages = {{FindSpecialPayItem(8), Money(20000), Money(800), {}}};
    // january(0, 0) still brings a withholding row with a zero amount; clearing it leaves sick pay
    // as the only row.
    sick.others.clear();
    ASSERT_GT(RecordYTDAdjustment(connection(), sick), 0);
    TFPEmpType record;
    ASSERT_EQ(TFPReadEmpData(connection(), record, robin), kEmpDataFound);
    EXPECT_EQ(BalCompare(record.sickUsed, Money(800)), 0);
}

TEST_F(YTDSetupTest, RecordedAdjustmentsAreFoundReadBackAndRewritten) {
    // A new adjustment starts with the employee's standing items, wages apart from the others.
    const int16_t expense = addAccount("Wages", 13);
    PayItemType overtime;
    overtime.name = QStringLiteral("Overtime");
    overtime.payItemType = kPayKindHourly;
    overtime.expenseAccount = expense;
    const int16_t hourly = write(gpPayItemList(), 0, overtime);
    TFPEmpType record;
    TFPReadEmpData(connection(), record, robin);
    record.salary = Money(5200000);
    // The count says how many entries of hourlyPayItems are in use, so it has to be set together
    // with entry 0.
    record.numHourlyPayItems = 1;
    record.hourlyPayItems[0].payItem = hourly;
    record.taxes = 1; // federal withholding
    ASSERT_TRUE(TFPWriteEmpData(connection(), &record, robin));
    YTDAdjustment fresh;
    fresh.employee = robin;
    // Only the employee is filled in beforehand. The salary yields special item 7, the hourly
    // entry follows it among the wages, and the tax bit yields special item 5 among the others.
    YTDInitialRows(connection(), fresh);
    const auto items = [](const std::vector<YTDAdjustmentRow>& rows) {
        std::vector<int16_t> out;
        for (const YTDAdjustmentRow& r : rows)
            out.push_back(r.payItem);
        return out;
    };
    EXPECT_EQ(items(fresh.wages), (std::vector<int16_t>{FindSpecialPayItem(7), hourly}));
    EXPECT_EQ(items(fresh.others), (std::vector<int16_t>{FindSpecialPayItem(5)}));

    const auto master = uint32_t(RecordYTDAdjustment(connection(), january(300000, 30000)));
    ASSERT_GT(master, 0u);
    struct Search {
        DateType from;
        bool forward, strict;
        uint32_t found;
    };
    // A result of 0 means no adjustment was found. A search that is not strict includes its
    // starting date, so 31 January finds the adjustment of that day and the strict search passes
    // it by. Starting on 31 December of the year before shows that a forward search crosses into
    // the new year.
    const Search searches[] = {
        {DateType(31, 12, 125), true, false, master},
        {day(31, 1), true, false, master},
        {day(31, 1), true, true, 0},
        {day(28, 2), false, false, master},
        {day(31, 1), false, true, 0},
        {day(28, 2), true, false, 0},
    };
    for (const Search& s : searches)
        EXPECT_EQ(GetBeginBalTx(connection(), robin, s.from, s.forward, s.strict), s.found)
            << s.from.GetDay() << "/" << s.from.GetMonth() << (s.forward ? " forward" : " backward")
            << (s.strict ? " strict" : "");

    YTDAdjustment loaded;
    ASSERT_TRUE(YTDLoadAdjustment(connection(), master, loaded));
    EXPECT_EQ(loaded.master, master);
    EXPECT_EQ(loaded.employee, robin);
    EXPECT_EQ(loaded.date, day(31, 1));
    EXPECT_EQ(loaded.accountsAffected, kYTDNoAccounts);
    ASSERT_EQ(items(loaded.wages), (std::vector<int16_t>{FindSpecialPayItem(7)}));
    ASSERT_EQ(items(loaded.others), (std::vector<int16_t>{FindSpecialPayItem(5)}));
    EXPECT_EQ(BalCompare(loaded.wages[0].amount, Money(300000)), 0);
    EXPECT_EQ(BalCompare(loaded.wages[0].hours, Money(16000)), 0);
    EXPECT_EQ(BalCompare(loaded.others[0].amount, Money(30000)), 0) << "the typed magnitude";
    // january() gave no wage base, so the 3,000.00 was worked out from the wages row, and
    // autoWageBase records that nobody typed it.
    EXPECT_EQ(BalCompare(loaded.others[0].wageBase, Money(300000)), 0) << "withholding's base: the wages";
    EXPECT_TRUE(loaded.others[0].autoWageBase);

    // Recording it again rewrites the same transaction; a typed wage base stays as typed.
    loaded.others[0].amount = Money(40000);
    loaded.others[0].wageBase = Money(250000);
    // Turning the flag off marks 2,500.00 as typed, which keeps the recording from replacing it
    // with the worked-out 3,000.00.
    loaded.others[0].autoWageBase = false;
    EXPECT_GT(RecordYTDAdjustment(connection(), loaded), 0);
    YTDAdjustment again;
    ASSERT_TRUE(YTDLoadAdjustment(connection(), master, again));
    ASSERT_EQ(again.others.size(), 1u);
    EXPECT_EQ(BalCompare(again.others[0].wageBase, Money(250000)), 0);
    EXPECT_FALSE(again.others[0].autoWageBase);
    // One distinct master and still three lines: the second recording replaced the lines of the
    // first instead of adding to them.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(DISTINCT ZMASTERMO) || ':' || count(*) FROM ZTARGS;")),
              QStringLiteral("1:3"));
    // QString::arg fills in %1 and leaves the doubled percent sign alone; LIKE treats two
    // wildcards like one. The pattern thus finds the changed 400.00, stored as a negative amount.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT count(*) FROM ZTARGS WHERE ZPAYITEM = %1 AND ZAMOUNT LIKE '-400%%';")
                   .arg(FindSpecialPayItem(5))),
        QStringLiteral("1"));
}

TEST_F(YTDSetupTest, ARefusedRecordingKeepsNothing) {
    const QString before = sqlite(QStringLiteral("SELECT count(*) FROM ZTARGS;"));
    // Wages of 100.00 less 300.00 withheld would leave -200.00, so the recording returns 0 and
    // explains itself in an alert.
    EXPECT_EQ(RecordYTDAdjustment(connection(), january(10000, 30000)), 0) << "net pay below zero";
    EXPECT_EQ(alerts.shown.back().informativeText, GetIndNSString(10200, 32));
    YTDAdjustment undated = january(10000, 1000);
    undated.date = DateType();
    EXPECT_EQ(RecordYTDAdjustment(connection(), undated), 0);
    EXPECT_EQ(alerts.shown.back().informativeText, GetIndNSString(10200, 47));
    // Compared with the count taken at the start, so the check holds whatever lines the company
    // had before.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT count(*) FROM ZTARGS;")), before);
    alerts.shown.clear();
}

} // namespace

// A worked-out wage base takes what the year has had already: FUTA's stops at its yearly limit, Medicare's
// has none.
TEST_F(YTDSetupTest, AWorkedOutWageBaseStopsAtTheTaxsYearlyLimit) {
    const int16_t futa = FindSpecialPayItem(6);
    const int16_t medicare = FindSpecialPayItem(1);
    YTDAdjustment first = january(900000, 0);
    first.others = {{futa, Money(4000), {}, {}}, {medicare, Money(13050), {}, {}}};
    // Wages are 9,000.00, so the FUTA base is cut to 8,000.00 and the Medicare base takes the
    // whole amount.
    YTDUpdateWageBases(connection(), first);
    EXPECT_EQ(BalCompare(first.others[0].wageBase, Money(800000)), 0) << "the tax table's FUTA limit";
    EXPECT_EQ(BalCompare(first.others[1].wageBase, Money(900000)), 0);
    const int32_t recorded = RecordYTDAdjustment(connection(), first);
    ASSERT_GT(recorded, 0);
    // Rewriting it counts none of its own lines in the year so far.
    YTDAdjustment again;
    ASSERT_TRUE(YTDLoadAdjustment(connection(), uint32_t(recorded), again));
    ASSERT_EQ(again.others.size(), 2u);
    // Emptied so that the figure checked below can only come from a new calculation, not from the
    // loaded one.
    again.others[0].wageBase = BalType();
    // If the adjustment's own recorded lines counted, the 8,000.00 would already be used up and
    // the base would come out as 0.
    YTDUpdateWageBases(connection(), again);
    EXPECT_EQ(BalCompare(again.others[0].wageBase, Money(800000)), 0);

    YTDAdjustment second = january(200000, 0);
    second.date = day(28, 2);
    second.others = {{futa, {}, {}, {}}, {medicare, Money(2900), {}, {}}};
    // The January adjustment must be recorded by now: its 8,000.00 leaves FUTA no room for
    // February's 2,000.00, while Medicare takes all of it.
    YTDUpdateWageBases(connection(), second);
    EXPECT_EQ(BalCompare(second.others[0].wageBase, Money(0)), 0) << "the limit was reached in January";
    EXPECT_EQ(BalCompare(second.others[1].wageBase, Money(200000)), 0);
}
