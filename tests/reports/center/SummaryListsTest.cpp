/*
 * Feeds single transaction lines, list notices and budget amounts into a small hand-made report
 * and reads back the cells and line counts they leave. Fixture puts the report together in order:
 * a row tree with a fake row finder, a month column tree, optional sub-columns, then the cell
 * array. Lines go in through MyTxListReadProc directly, or through ReportTxListProc, which first
 * picks the sub-column group from the list that sent the notice; budgets come in through
 * RepGetSummaryTxs and a replaced lookup. The period-axis dates, the line hooks and the budget
 * source live outside the report, so they outlast a single test.
 */
#include "reports/axes/SummaryLists.h"
#include "../ReportFakes.h"
#include "core/base/AlertService.h"
#include "core/values/DateRanges.h"
#include "records/TransactionRecords.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportPeriods.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

namespace {

// DateType takes day, month and years since 1900, so D(2011, 3, 15) becomes DateType(15, 3, 111).
DateType D(int y, int m, int d) {
    return DateType(d, m, y - 1900);
}
// The sign travels apart from the magnitude, which is split into whole units and hundredths:
// -12345 gives negative, 123 and 45.
BalType Money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Rows: node 0 the top, one node per account 1..3 (key = account); account 9 is off the axis. An
// account of 3 is "income": of a year closed before the as-of date it goes to node 4, retained earnings.
int32_t findAccount(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*, bool* again) {
    *again = false;
    // A null line or an account outside 1 to 3 gets -1, which means no row; the line is then left
    // out of the report.
    if (!line || line->accnt < 1 || line->accnt > 3)
        return -1;
    if (line->accnt == 3) {
        *again = true;
        // The row of account 3 depends on the tree's as-of date, so one line can land in different
        // rows for different periods. A line of June 2010 looked up as of any day in 2011 is past
        // the end of its year and goes to row 4; as of a day in 2010 it stays in row 3.
        if (tree->asOfDate > EndOfYear(line->date, 0))
            return 4;
    }
    return line->accnt;
}

// The trees hold a pointer to this fixture's own report, so the object has to stay where it was
// made.
struct Fixture {
    ReportDefType report;
    // A copy of the global period dates, taken before the constructor body builds the column axis
    // and written back by the destructor, so one test's periods do not reach the next.
    PeriodAxisTxDates saved = PeriodAxisDates();
    explicit Fixture(DateType from, DateType to, int32_t subs = 0) {
        ReportInitMod();
        RptMgrAllocReportEssentials(&report);
        report.reportClass = 1;
        report.rowAxis = 12;
        report.colAxis = 6;
        report.dateCrit.from = from;
        report.dateCrit.to = to;
        report.compareColBase = -1;
        auto rows = std::make_unique<NodeTreeType>();
        rows->report = &report;
        rows->axisKind = 12;
        rows->findTx = findAccount;
        for (int i = 0; i < 5; ++i) {
            const int32_t n = AllocNode(rows.get());
            // Node 0 is linked without a parent and the other four become its children. Since the
            // indexes come out as 0 to 4, row index, key and account number are the same number in
            // the checks.
            LinkNode(rows.get(), n, i == 0 ? -1 : 0, -1, false);
            rows->nodes[size_t(n)].key = int16_t(i);
        }
        report.rowTree = std::move(rows);
        AxisDef def;
        def.report = &report;
        def.axisKind = 6;
        def.axisRole = 1;
        def.fromDate = from;
        def.toDate = to;
        def.dateKind = kDTCritCustom;
        // The custom range is split into months below a top node. With a range that starts in
        // January, column node 3 is March, which is why the tests can use month numbers as column
        // indexes.
        report.colTree = AxisBuild(&report, &def);
        // The sub-columns are bare top-level nodes; a test that needs a kind or type on them sets
        // it afterwards.
        if (subs > 0) {
            report.subColTree = std::make_unique<NodeTreeType>();
            for (int32_t i = 0; i < subs; ++i)
                LinkNode(report.subColTree.get(), AllocNode(report.subColTree.get()), -1, -1, false);
        }
        // The cells are addressed by row, column and sub-column, so they are allocated only when
        // the three trees have their final size.
        AllocReportCells(&report);
    }
    ~Fixture() { PeriodAxisDates() = saved; }
    // The month serves directly as column node index; this holds only for a report that starts in
    // January.
    BalType cell(int32_t row, int month, int32_t sub = 0) {
        return GetBalFromArray(&report, row, month, sub);
    }
};

Target Line(int16_t accnt, DateType date, int64_t cents) {
    Target t;
    t.accnt = accnt;
    t.date = date;
    t.amount = Money(cents);
    return t;
}

// With cumulative columns a line counts in its own month and in each later one. The fifth argument
// of MyTxListReadProc tells the direction: 0 puts the line in, 2 takes it out.
TEST(SummaryListsTest, BalanceAxisCarriesALineIntoLaterPeriods) {
    Fixture f(D(2011, 1, 1), D(2011, 12, 31));
    f.report.colsCumulative = 1;
    f.report.needsPriorBalances = 1;
    const Target march = Line(1, D(2011, 3, 15), 12345);
    MyTxListReadProc(march, nullptr, 7, &f.report, 0, nullptr);
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(f.cell(1, m), Money(m >= 3 ? 12345 : 0)) << m;
    // The row counts one placement for each month reached, March to December, which makes 10,
    // while a month's column node counts the line once.
    EXPECT_EQ(f.report.rowTree->nodes[1].txCount, 10u);
    EXPECT_EQ(f.report.colTree->nodes[2].txCount, 0u);
    EXPECT_EQ(f.report.colTree->nodes[3].txCount, 1u);
    // Last year's income line: income in no month of this year, retained earnings in all of them.
    const Target income = Line(3, D(2010, 6, 1), 5000);
    MyTxListReadProc(income, nullptr, 8, &f.report, 0, nullptr);
    // The as-of date of each month in 2011 lies after the end of 2010, so the finder answers row 4
    // twelve times and row 3 stays untouched.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(f.cell(4, m), Money(5000)) << m;
        EXPECT_TRUE(IsZero(f.cell(3, m))) << m;
    }
    // Out again: every cell and count back to nothing.
    MyTxListReadProc(march, nullptr, 7, &f.report, 2, nullptr);
    MyTxListReadProc(income, nullptr, 8, &f.report, 2, nullptr);
    // Taking a line out has to visit exactly the cells that putting it in visited, retained
    // earnings included; a row chosen differently on the way out would leave a remainder here.
    for (const CellType& c : f.report.cells)
        EXPECT_TRUE(IsZero(c.bal));
    for (const Node& n : f.report.rowTree->nodes)
        EXPECT_EQ(n.txCount, 0u);
    // A line of an account off the axis changes nothing.
    MyTxListReadProc(Line(9, D(2011, 3, 1), 100), nullptr, 9, &f.report, 0, nullptr);
    for (const CellType& c : f.report.cells)
        EXPECT_TRUE(IsZero(c.bal));
    EXPECT_EQ(f.report.rowTree->nodes[0].txCount, 0u);
}

// The fiscal year begins in July, so a running total stops at June and starts afresh. Amounts go
// to sub-column 1 because compareColBase says so.
TEST(SummaryListsTest, YearToDateCarriesToTheFiscalYearEndOnly) {
    FiscalBegin fiscal(7);
    Fixture f(D(2011, 1, 1), D(2011, 12, 31), 2);
    f.report.calendarType = 1;
    f.report.subColTree->axisKind = 24;
    f.report.subColTree->nodes[1].type = 62;
    f.report.compareColBase = 1;
    MyTxListReadProc(Line(2, D(2011, 6, 10), 700), nullptr, 1, &f.report, 0, nullptr);
    MyTxListReadProc(Line(2, D(2011, 7, 5), 300), nullptr, 2, &f.report, 0, nullptr);
    // The 700 of June stays in June, the last fiscal month. The 300 of July runs on from July to
    // December, where the report ends.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(f.cell(2, m, 1), Money(m == 6 ? 700 : (m >= 7 ? 300 : 0))) << m;
    // Sub-column 0 lies before the base and must not receive anything.
    EXPECT_TRUE(IsZero(f.cell(2, 6, 0)));
    // A line of May carries into June, the month that ends the fiscal year, and no further.
    MyTxListReadProc(Line(2, D(2011, 5, 20), 50), nullptr, 3, &f.report, 0, nullptr);
    // The 50 of May shows in May and again in June, where it joins the 700 to make 750; July still
    // has 300 alone.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(f.cell(2, m, 1), Money(m == 5 ? 50 : m == 6 ? 750 : (m >= 7 ? 300 : 0))) << m;
}

// A cash-flow row axis places a line twice: once where it is found, once where a second look finds it
// (account 3 also in row 4); both rows take the amount and give it back when the line goes out.
int32_t findTwice(NodeTreeType*, long, const Target* line, unsigned long, const Master*, bool* again) {
    // The flag carries news both ways: on entry it says whether this is the second look, on return
    // whether another is wanted. It must be read before it is overwritten. Account 3 answers row 3
    // at first and row 4 when asked again; the flag is still true after that, so the limit of two
    // looks is the caller's.
    const bool second = *again;
    *again = line && line->accnt == 3;
    if (!line || line->accnt < 1 || line->accnt > 3)
        return -1;
    return second && line->accnt == 3 ? 4 : line->accnt;
}

TEST(SummaryListsTest, ACashFlowLinePlacedTwiceCountsInBothRows) {
    Fixture f(D(2011, 1, 1), D(2011, 12, 31));
    f.report.rowTree->findTx = findTwice;
    // This switch makes the caller honour the request for a second look.
    f.report.rowTree->placeTwice = 1;
    const Target line = Line(3, D(2011, 3, 15), 2500);
    MyTxListReadProc(line, nullptr, 7, &f.report, 0, nullptr);
    MyTxListReadProc(Line(1, D(2011, 3, 1), 100), nullptr, 8, &f.report, 0, nullptr);
    EXPECT_EQ(f.cell(3, 3), Money(2500));
    EXPECT_EQ(f.cell(4, 3), Money(2500));
    EXPECT_EQ(f.cell(1, 3), Money(100));
    // The columns are not cumulative here, so the March amount does not reach April.
    EXPECT_TRUE(IsZero(f.cell(4, 4)));
    EXPECT_EQ(f.report.rowTree->nodes[4].txCount, 1u);
    // Account 1 asks for no second look and is therefore counted once, even though the axis allows
    // two.
    EXPECT_EQ(f.report.rowTree->nodes[1].txCount, 1u);
    MyTxListReadProc(line, nullptr, 7, &f.report, 2, nullptr);
    EXPECT_TRUE(IsZero(f.cell(3, 3)));
    EXPECT_TRUE(IsZero(f.cell(4, 3)));
    EXPECT_EQ(f.report.rowTree->nodes[4].txCount, 0u);
}

// Payroll items 5 (hourly) and 6 (salary); any other item is neither.
class PayItemGroups : public LineTestServices {
public:
    // Group 14 accepts item 5 alone and group 13 item 6 alone; item 7 belongs to neither, which
    // makes it the case without hours or rate.
    bool payItemInGroup(int16_t payItem, int16_t group) const override {
        return (payItem == 5 && group == 14) || (payItem == 6 && group == 13);
    }
};

TEST(SummaryListsTest, HoursAddUpRatesAreStoredAndTheLastLineOutBlanksBoth) {
    PayItemGroups groups;
    // The hook is a plain pointer to a local object, so it has to be cleared before that object
    // goes out of scope.
    SetLineTestHooks(&groups);
    Fixture f(D(2011, 1, 1), D(2011, 12, 31), 3);
    // With both switches on, a group has three sub-columns in the order hours, rate, amount, hence
    // the three given to the fixture.
    f.report.compareCols.hours = f.report.compareCols.rate = true;
    f.report.compareColBase = 0;
    const auto pay = [](int16_t item, int hours, int64_t rateCents, int64_t cents) {
        Target t = Line(1, D(2011, 3, 4), cents);
        t.payItem = item;
        t.quantity = QntyCreate(kBalPositive, uint32_t(hours), 0, false);
        t.unitPrice = Money(rateCents);
        return t;
    };
    // The two hourly lines make 14 hours and 300.00. The rate goes from 20.00 to 25.00, since a
    // rate is replaced and not added.
    const Target first = pay(5, 10, 2000, 20000), second = pay(5, 4, 2500, 10000);
    const Target salary = pay(6, 40, 0, 150000), bonus = pay(7, 3, 1000, 5000);
    MyTxListReadProc(first, nullptr, 1, &f.report, 0, nullptr);
    MyTxListReadProc(second, nullptr, 2, &f.report, 0, nullptr);
    EXPECT_EQ(f.cell(1, 3, 0), QntyCreate(kBalPositive, 14, 0, false));
    EXPECT_EQ(f.cell(1, 3, 1), Money(2500)) << "the later rate, not a sum";
    EXPECT_EQ(f.cell(1, 3, 2), Money(30000));
    MyTxListReadProc(salary, nullptr, 3, &f.report, 0, nullptr);
    MyTxListReadProc(bonus, nullptr, 4, &f.report, 0, nullptr);
    // The salary adds 40 hours to the 14; the 3 hours of item 7 are ignored, though its amount
    // still counts: 300.00 + 1500.00 + 50.00 = 1850.00.
    EXPECT_EQ(f.cell(1, 3, 0), QntyCreate(kBalPositive, 54, 0, false)) << "salary hours count, others not";
    EXPECT_EQ(f.cell(1, 3, 1), Money(2500)) << "only an hourly item has a rate";
    EXPECT_EQ(f.cell(1, 3, 2), Money(185000));
    // A replaced rate cannot be recovered by subtraction, so what matters is the state once no
    // line is left.
    for (const Target* line : {&bonus, &salary, &second, &first})
        MyTxListReadProc(*line, nullptr, 1, &f.report, 2, nullptr);
    // Empty is stricter than zero: an empty value also passes IsZero, so the hours and rate must
    // be blank and not merely nought.
    EXPECT_TRUE(f.cell(1, 3, 0).IsEmpty());
    EXPECT_TRUE(f.cell(1, 3, 1).IsEmpty());
    EXPECT_TRUE(IsZero(f.cell(1, 3, 2)));
    for (const Node& n : f.report.subColTree->nodes)
        EXPECT_EQ(n.txCount, 0u);
    SetLineTestHooks(nullptr);
}

TEST(SummaryListsTest, NoticesGoToTheirListsGroup) {
    Fixture f(D(2011, 1, 1), D(2011, 12, 31), 2);
    f.report.subColAxis = 24;
    // Without the current period, the previous year's group is the first one and starts at
    // sub-column 0.
    f.report.compareCols.excludeCurPeriod = true;
    f.report.compareCols.prevYear = true;
    f.report.txLists[2] = std::make_unique<TxList>();
    // Last year's line, placed on this year's periods.
    const Target line = Line(1, D(2010, 4, 2), 4200);
    TxUpdate notice;
    // The notice only points at the line, which therefore has to outlive the call.
    notice.newTarg = &line;
    ReportTxListProc(&f.report, *f.report.txLists[2], kTxListMsgAdd, &notice, 5);
    EXPECT_EQ(f.report.compareListIndex, 2);
    EXPECT_EQ(f.report.compareColBase, 0);
    // The line of April 2010 is matched to April 2011, column 4, and fills the previous year's
    // group.
    EXPECT_EQ(f.cell(1, 4, 0), Money(4200));
    EXPECT_TRUE(f.report.needsRecalc);

    // A notice from a list the report does not own: the report is made again, nothing lost.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    TxList stranger;
    ReportTxListProc(&f.report, stranger, kTxListMsgAdd, &notice, 5);
    // The unknown list raises one alert and asks for a rebuild; the cell keeps its 4200 cents, so
    // the notice was not applied to a guessed group.
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(f.report.needsRegen);
    EXPECT_EQ(f.cell(1, 4, 0), Money(4200));
}

// Each compared list fills its own group of sub-columns: the year to date after the current period, the
// previous period and the previous year, whichever of them the report has.
TEST(SummaryListsTest, TheYearToDateListFillsTheGroupAfterTheOthers) {
    // The two passes differ only in whether list 3 exists, which shows that the base is worked out
    // from the lists that are present.
    for (bool previousPeriod : {true, false}) {
        SCOPED_TRACE(previousPeriod ? "with the previous period" : "without it");
        Fixture f(D(2011, 1, 1), D(2011, 12, 31), 4);
        f.report.subColAxis = 24;
        f.report.compareCols.prevYear = true;
        f.report.txLists[1] = std::make_unique<TxList>();
        if (previousPeriod)
            f.report.txLists[3] = std::make_unique<TxList>();
        f.report.txLists[2] = std::make_unique<TxList>();
        f.report.txLists[4] = std::make_unique<TxList>();
        const Target line = Line(1, D(2011, 4, 2), 4200);
        TxUpdate notice;
        notice.newTarg = &line;
        ReportTxListProc(&f.report, *f.report.txLists[4], kTxListMsgAdd, &notice, 5);
        // Each group is one column wide here. The current period and the previous year take two
        // columns, and the previous period a third when present, so the year to date starts at 2
        // or 3.
        const int32_t base = previousPeriod ? 3 : 2;
        // The compare index is 3 in both passes although the list sits in slot 4, so it is neither
        // the slot nor the column base.
        EXPECT_EQ(f.report.compareListIndex, 3);
        EXPECT_EQ(f.report.compareColBase, base);
        EXPECT_EQ(f.cell(1, 4, base), Money(4200));
        for (int32_t sub = 0; sub < 4; ++sub) {
            if (sub != base) {
                EXPECT_TRUE(IsZero(f.cell(1, 4, sub))) << sub;
            }
        }
    }
}

// The switches pile up on one report, so the order of the checks matters. Group 0 is as wide as
// its measures; group 2 multiplies that by three when difference and percent are on: amount and
// quantity give 2 x 3 = 6, and quantity alone gives 3.
TEST(SummaryListsTest, GroupWidths) {
    ReportDefType report;
    CompareCol& c = report.compareCols;
    EXPECT_EQ(CompareGroupWidth(&report, 0), 1);
    c.qty = true;
    c.pyPct = c.pyDiff = true;
    EXPECT_EQ(CompareGroupWidth(&report, 0), 2);
    EXPECT_EQ(CompareGroupWidth(&report, 2), 6);
    c.excludeAmount = true;
    EXPECT_EQ(CompareGroupWidth(&report, 2), 3);
    c.hours = c.rate = true;
    EXPECT_EQ(CompareGroupWidth(&report, 0), 3);
}

TEST(SummaryListsTest, MissingBudgetsAreBlankOrZero) {
    for (bool zeroMissing : {false, true}) {
        Fixture f(D(2011, 1, 1), D(2011, 3, 31), 1);
        f.report.rowAxis = 12;
        f.report.subColAxis = 24;
        f.report.compareCols.excludeCurPeriod = true;
        f.report.compareCols.budget = true;
        f.report.zeroMissingBudgets = zeroMissing;
        f.report.critEdit = TCritEditNew();
        f.report.rowTree->budgetKey = 2;
        f.report.colTree->budgetKey = 1;
        std::vector<BudgetAsk> asks;
        const SummaryBudgetSource saved = SummaryBudgets();
        SummaryBudgets() = {};
        SummaryBudgets().lookup = [&](const BudgetAsk& ask,
                                      const TCritType*) -> std::optional<std::vector<BalType>> {
            asks.push_back(ask);
            // Returning nullopt says there is no budget for the account, which is a different
            // answer from a list of zeros.
            if (ask.account != 2)
                return std::nullopt;
            std::vector<BalType> amounts;
            // One amount is due for each period asked, in the same order. The amount follows the
            // month, so February gives 2000 cents and a shifted period would show.
            for (const auto& [from, to] : ask.periods)
                amounts.push_back(Money(from.GetMonth() * 1000));
            return amounts;
        };
        ASSERT_TRUE(RepGetSummaryTxs(&f.report));
        SummaryBudgets() = saved;
        EXPECT_EQ(f.cell(2, 2, 0), Money(2000));
        // The row counts one for each of the three budgeted months.
        EXPECT_EQ(f.report.rowTree->nodes[2].txCount, 3u);
        // For an account without a budget the setting decides between a blank cell and a real
        // zero. The next check holds in both cases, so this one tells them apart.
        EXPECT_EQ(f.cell(1, 3, 0).IsEmpty(), !zeroMissing);
        EXPECT_TRUE(IsZero(f.cell(1, 3, 0)));
        ASSERT_FALSE(asks.empty());
        // A single request covers all the periods of the axis, the first being the whole of
        // January.
        ASSERT_EQ(asks[0].periods.size(), 3u);
        EXPECT_EQ(asks[0].periods[0], std::make_pair(D(2011, 1, 1), D(2011, 1, 31)));
    }
}

} // namespace
