/*
 * Checks the period arithmetic of reports and the date axes built on it. The functions in
 * gDateFuncs are compared with a table of expected dates, and the axis tests build trees through
 * AxisFixture, then inspect the nodes or place dated lines in them. The start of the fiscal year
 * and the dates of the books are shared state: scoped FiscalBegin objects set the first, and the
 * fixture replaces the second and puts it back. Axis building also depends on the registries,
 * which the fixture loads before anything is built.
 */
#include "reports/engine/ReportPeriods.h"
#include "../ReportFakes.h"
#include "core/base/AlertService.h"
#include "prefs/Prefs.h"
#include "records/TransactionRecords.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Ymd {
    int y, m, d;
};
// One expected result: row is an index into gDateFuncs, fiscalBegin the month in which the fiscal
// year starts, and the other members are the answers for date. The included table fills these
// members by position, so their order must match it.
struct OracleRow {
    int row, fiscalBegin;
    Ymd date, nextStart, nextEnd, prevStart, prevEnd;
    int32_t num;
};
const OracleRow kOracle[] = {
#include "../PeriodOracle.inc"
};

// DateType takes the day first and counts years from 1900, so 2011 goes in as 111.
DateType D(int y, int m, int d) {
    return DateType(d, m, y - 1900);
}
DateType D(const Ymd& v) {
    return D(v.y, v.m, v.d);
}

TEST(PeriodFunctionsTest, AgreeWithTheOracleTable) {
    for (const OracleRow& r : kOracle) {
        // Stays in force to the end of this pass, so the calls below see the row's own fiscal
        // start.
        FiscalBegin fiscal(int16_t(r.fiscalBegin));
        const DateFuncs& f = gDateFuncs[r.row];
        const DateType d = D(r.date);
        const std::string what = "row " + std::to_string(r.row) + " fiscal " + std::to_string(r.fiscalBegin) +
                                 " date " + std::to_string(r.date.y) + "-" + std::to_string(r.date.m) + "-" +
                                 std::to_string(r.date.d);
        // The step functions change the date in place, so x is set back to d before each of them.
        // The flag picks the start (false) or the end (true) of the neighbouring period.
        DateType x = d;
        f.next(&x, false);
        EXPECT_EQ(x, D(r.nextStart)) << what;
        x = d;
        f.next(&x, true);
        EXPECT_EQ(x, D(r.nextEnd)) << what;
        x = d;
        f.prev(&x, false);
        EXPECT_EQ(x, D(r.prevStart)) << what;
        x = d;
        f.prev(&x, true);
        EXPECT_EQ(x, D(r.prevEnd)) << what;
        EXPECT_EQ(f.toNum(d), r.num) << what;
        // Turning the period number back into dates must give a range that contains the date it
        // came from.
        EXPECT_LE(f.fromNum(r.num, false), d) << what;
        EXPECT_GE(f.fromNum(r.num, true), d) << what;
    }
}

TEST(PeriodFunctionsTest, FiscalYears) {
    {
        FiscalBegin fiscal(7);
        // A fiscal year is named after the calendar year in which it begins. With a July start,
        // March 2011 belongs to 2010, which runs from 1 July 2010 to 30 June 2011.
        EXPECT_EQ(RptDateToFisYear(D(2011, 3, 1)), 2010);
        EXPECT_EQ(RptFisYearToDate(2010, false), D(2010, 7, 1));
        EXPECT_EQ(RptFisYearToDate(2010, true), D(2011, 6, 30));
    }
    {
        FiscalBegin fiscal(3);
        // A year starting in March ends on the last day of February, the 29th in 2012.
        EXPECT_EQ(RptFisYearToDate(2011, true), D(2012, 2, 29));
    }
    // Out of range years do not fail: 1927 gives HighDate when its end is asked for and 2100 gives
    // LowDate for its start, while 2028 still converts. The fiscal start is January again here.
    EXPECT_EQ(RptFisYearToDate(1927, true), HighDate());
    EXPECT_EQ(RptFisYearToDate(2028, false), D(2028, 1, 1));
    EXPECT_EQ(RptFisYearToDate(2100, false), LowDate());
}

// A report for period axes, with the books' dates fixed.
struct AxisFixture {
    ReportDefType report;
    // Member initialisers run before the constructor body, so this copy is taken before the
    // functions are replaced. The destructor puts it back.
    PeriodAxisTxDates saved = PeriodAxisDates();
    AxisFixture() {
        ReportInitMod();
        RptMgrAllocReportEssentials(&report);
        PeriodAxisDates().earliest = [](DateType& d) {
            d = D(2010, 5, 1);
            return true;
        };
        PeriodAxisDates().latest = [](DateType& d) {
            d = D(2012, 8, 31);
            return true;
        };
    }
    ~AxisFixture() { PeriodAxisDates() = saved; }
    // Goes through AxisBuild, as a real report does, and hands the tree to the caller. The last
    // argument tells the axis that the opposite axis holds balances, which removes the total node.
    std::unique_ptr<NodeTreeType> build(int16_t kind, DateType from, DateType to,
                                        bool otherHoldsBalances = false) {
        AxisDef def;
        def.report = &report;
        def.axisKind = kind;
        def.axisRole = 1;
        def.fromDate = from;
        def.toDate = to;
        def.dateKind = kDTCritCustom;
        def.otherHoldsBalances = otherHoldsBalances ? 1 : 0;
        return AxisBuild(&report, &def);
    }
};

TEST(PeriodAxisTest, AYearByMonthHasATotalAndTwelveMonths) {
    AxisFixture f;
    auto tree = f.build(6, D(2011, 1, 1), D(2011, 12, 31));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->count(), 13);
    EXPECT_EQ(tree->nodes[0].lineClass, 1);
    EXPECT_EQ(tree->nodes[0].headerLabel.kind, kLabelNone);
    EXPECT_EQ(NodeLabelText(tree.get(), tree->nodes[0].totalLabel), QStringLiteral("TOTAL"));
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(tree->nodes[size_t(i)].parent, 0);
        EXPECT_EQ(tree->nodes[size_t(i)].fromDate, D(2011, i, 1));
        // DaysInMonth also counts years from 1900, hence 111 for 2011.
        EXPECT_EQ(tree->nodes[size_t(i)].toDate, D(2011, i, DaysInMonth(i, 111)));
        EXPECT_EQ(tree->nodes[size_t(i)].flip, 2u);
    }
    // With balances held by the rows there is no total column.
    auto noTotal = f.build(6, D(2011, 1, 1), D(2011, 12, 31), true);
    EXPECT_EQ(noTotal->count(), 12);
    // Without a total node the months are roots themselves, marked by parent -1.
    EXPECT_EQ(noTotal->nodes[0].parent, -1);
}

TEST(PeriodAxisTest, OneRangeInsideOnePeriod) {
    AxisFixture f;
    auto tree = f.build(6, D(2011, 3, 5), D(2011, 3, 20));
    EXPECT_EQ(tree->count(), 1);
    // The flag splits even a range that lies within one period. The period is cut to the range, 5
    // to 20 March, and does not widen to the full month.
    f.report.periodsForSingleRange = true;
    auto split = f.build(6, D(2011, 3, 5), D(2011, 3, 20));
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->nodes[1].fromDate, D(2011, 3, 5));
    EXPECT_EQ(split->nodes[1].toDate, D(2011, 3, 20));
}

TEST(PeriodAxisTest, ShapesOfPeriods) {
    AxisFixture f;
    auto weeks = f.build(2, D(2011, 3, 2), D(2011, 3, 20));
    ASSERT_GE(weeks->count(), 3);
    // 2 March 2011 is a Wednesday, so the first week is cut short and ends on Saturday the 5th.
    // Full weeks run from Sunday to Saturday, and the last node is the single Sunday, the 20th.
    EXPECT_EQ(weeks->nodes[1].fromDate, D(2011, 3, 2));
    EXPECT_EQ(weeks->nodes[1].toDate, D(2011, 3, 5));
    EXPECT_EQ(weeks->nodes[2].fromDate, D(2011, 3, 6));
    EXPECT_EQ(weeks->nodes[2].toDate, D(2011, 3, 12));
    EXPECT_EQ(weeks->nodes.back().toDate, D(2011, 3, 20));

    auto halves = f.build(5, D(2012, 2, 1), D(2012, 2, 29));
    ASSERT_EQ(halves->count(), 3);
    EXPECT_EQ(halves->nodes[1].toDate, D(2012, 2, 15));
    EXPECT_EQ(halves->nodes[2].fromDate, D(2012, 2, 16));
    EXPECT_EQ(halves->nodes[2].toDate, D(2012, 2, 29));

    {
        FiscalBegin fiscal(7);
        // With a July start the range crosses one fiscal year end, 30 June 2011. That gives two
        // periods and a total, three nodes.
        f.report.calendarType = 1;
        auto years = f.build(8, D(2011, 3, 1), D(2011, 12, 31));
        ASSERT_EQ(years->count(), 3);
        EXPECT_EQ(years->nodes[1].toDate, D(2011, 6, 30));
        EXPECT_EQ(years->nodes[2].fromDate, D(2011, 7, 1));
    }
    // Open ends come from the books.
    f.report.calendarType = 0;
    auto open = f.build(8, DateType(), HighDate());
    EXPECT_EQ(open->firstDate, D(2010, 5, 1));
    EXPECT_EQ(open->lastDate, D(2012, 8, 31));
    // The books run from 2010 to 2012: three years and a total.
    EXPECT_EQ(open->count(), 4);
}

Target lineOn(DateType date) {
    Target line;
    line.date = date;
    return line;
}

TEST(PeriodAxisTest, PlacementMatchesAWalkOverThePeriods) {
    AxisFixture f;
    auto tree = f.build(2, D(2011, 1, 1), D(2012, 12, 31));
    // The fixed seed repeats the same days on each run, so a failure can be reproduced.
    std::mt19937 rng(68);
    std::uniform_int_distribution<int32_t> day(Date2JDate(D(2011, 1, 1)), Date2JDate(D(2012, 12, 31)));
    for (int i = 0; i < 500; ++i) {
        const DateType date = JDate2Date(day(rng));
        int32_t walked = -1;
        // The reference answer is the first period that ends on or after the date. It starts at 1
        // because node 0 is the total, and it relies on the periods being in date order.
        for (int32_t n = 1; n < tree->count(); ++n) {
            if (tree->nodes[size_t(n)].toDate >= date) {
                walked = n;
                break;
            }
        }
        const Target line = lineOn(date);
        // Starts as true so that the check below proves the call cleared it.
        bool again = true;
        EXPECT_EQ(FindTxInDateAxis(tree.get(), 0, &line, 0, nullptr, &again), walked);
        EXPECT_FALSE(again);
    }
}

TEST(PeriodAxisTest, LinesOutsideThePeriodsAreAlertedOncePerGeneration) {
    for (bool hidden : {false, true}) {
        ScriptedAlertPresenter alerts;
        ScopedAlertPresenter scoped(&alerts);
        AxisFixture f;
        f.report.isHidden = hidden;
        auto tree = f.build(6, D(2011, 1, 1), D(2011, 12, 31));
        const Target before = lineOn(D(2010, 12, 31));
        const Target after = lineOn(D(2012, 1, 1));
        // A line before the first period still lands in that period, while one after the last gets
        // -1. Both count as outside, so the three calls leave the counter at 3 but raise a single
        // alert, or none when the report is hidden.
        EXPECT_EQ(FindTxInDateAxis(tree.get(), 0, &before, 0, nullptr, nullptr), 1);
        EXPECT_EQ(FindTxInDateAxis(tree.get(), 0, &after, 0, nullptr, nullptr), -1);
        EXPECT_EQ(FindTxInDateAxis(tree.get(), 0, &after, 0, nullptr, nullptr), -1);
        EXPECT_EQ(f.report.outsideAxisLines, 3);
        EXPECT_EQ(alerts.shown.size(), hidden ? 0 : 1) << hidden;
    }
}

TEST(PeriodAxisTest, PreviousYearOfALeapPeriodRaisesNothing) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    AxisFixture f;
    auto tree = f.build(6, D(2013, 2, 1), D(2013, 2, 28));
    // The lines now belong to the year before the periods. February 2013 ends on the 28th, yet 29
    // February 2012 must find its place and raise no alert.
    tree->shiftedPeriods = 1;
    f.report.compareListIndex = 2;
    const Target leapDay = lineOn(D(2012, 2, 29));
    EXPECT_EQ(FindTxInDateAxis(tree.get(), 0, &leapDay, 0, nullptr, nullptr), 0);
    f.report.periodsForSingleRange = true;
    auto split = f.build(6, D(2013, 2, 1), D(2013, 2, 28));
    split->shiftedPeriods = 1;
    EXPECT_EQ(FindTxInDateAxis(split.get(), 0, &leapDay, 0, nullptr, nullptr), 1);
    // Even a line before the shifted period goes to the first one without an alert.
    const Target earlier = lineOn(D(2012, 1, 31));
    EXPECT_EQ(FindTxInDateAxis(split.get(), 0, &earlier, 0, nullptr, nullptr), 1);
    EXPECT_EQ(alerts.shown.size(), 0);
}

TEST(PeriodAxisTest, SummaryAxisAndDrillDown) {
    AxisFixture f;
    auto tree = f.build(0, D(2011, 1, 1), DateType());
    ASSERT_EQ(tree->count(), 1);
    EXPECT_EQ(tree->budgetKey, 1);
    bool again = true;
    EXPECT_EQ(FindTxInSummaryAxis(tree.get(), 0, nullptr, 0, nullptr, &again), 0);
    EXPECT_FALSE(again);
    EXPECT_EQ(FindTxInSummaryAxis(tree.get(), 1, nullptr, 0, nullptr, nullptr), -1);
    TCritEditType edit;
    // Drilling down copies the node's date range into the filter. The open end arrives as
    // HighDate, and node 5, which this tree of one node lacks, is refused.
    EXPECT_TRUE(SetZTDateAxis(&edit, tree.get(), 0));
    EXPECT_EQ(edit.dateRange.from, D(2011, 1, 1));
    EXPECT_EQ(edit.dateRange.to, HighDate());
    EXPECT_FALSE(SetZTDateAxis(&edit, tree.get(), 5));
}

} // namespace
