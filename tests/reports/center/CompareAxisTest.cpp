/*
 * Tests the comparison sub-columns of a report: which columns the CompareCol switches produce,
 * what the computed ones yield, and how a drill-down shifts its dates. CompareFixture builds small
 * row and column trees, gets the sub-column tree from AxisBuild and allocates the cell array over
 * the three. Tests find a column by type with sub, store amounts, run RecalcReportCells and read
 * the computed cells back. The order matters, as the cells are laid out from the node counts and
 * the computed columns are filled by the recalculation.
 */
#include "reports/axes/CompareAxis.h"
#include "core/base/AlertService.h"
#include "reports/axes/AccountAxes.h"
#include "reports/center/StdReportTables.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportRecalc.h"
#include "transactions/txlist/TCrit.h"

#include <gtest/gtest.h>

namespace {

DateType D(int y, int m, int d) {
    return DateType(d, m, y - 1900);
}
// Splits cents into a sign, whole units and a remainder, since BalCreate takes no signed amount:
// -1234 becomes negative, 12 and 34.
BalType Money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// A report with one column, a few rows and the sub-columns that the given switches call for, ready
// to take amounts.
struct CompareFixture {
    ReportDefType report;
    explicit CompareFixture(const CompareCol& cc, int32_t rows = 5) {
        ReportInitMod();
        RptMgrAllocReportEssentials(&report);
        report.reportClass = 1;
        report.subColAxis = 24;
        report.compareCols = cc;
        report.rowTree = std::make_unique<NodeTreeType>();
        report.rowTree->report = &report;
        // Row 0 is the root and the others are its children, so the default of 5 leaves rows 1 to
        // 4 for data.
        for (int32_t i = 0; i < rows; ++i)
            LinkNode(report.rowTree.get(), AllocNode(report.rowTree.get()), i == 0 ? -1 : 0, -1, false);
        report.colTree = std::make_unique<NodeTreeType>();
        report.colTree->report = &report;
        LinkNode(report.colTree.get(), AllocNode(report.colTree.get()), -1, -1, false);
        AxisDef def;
        def.report = &report;
        def.axisKind = 24;
        def.axisRole = 2;
        def.compareCols = cc;
        report.subColTree = AxisBuild(&report, &def);
        // Without sub-columns there is nothing to size the cells by. The constructor stops here,
        // so a test must check subColTree before it touches a cell.
        if (!report.subColTree)
            return;
        // The report's tree only borrows pointers into the three node vectors. They are taken once
        // the trees are complete, because a node added later could move a vector's storage and
        // leave the pointer dangling.
        Tree& t = *report.tree;
        t.rowNodes = report.rowTree->nodes.data();
        t.rowCount = report.rowTree->count();
        t.colNodes = report.colTree->nodes.data();
        t.colCount = 1;
        t.subColNodes = report.subColTree->nodes.data();
        t.subColCount = report.subColTree->count();
        AllocReportCells(&report);
    }
    // Counts matches from 0, and nth goes down only on a node of the right type: sub(kSubPercent,
    // 1) passes over the first percent column and returns the second, or -1 if there is none.
    int32_t sub(int16_t type, int nth = 0) const {
        for (const Node& n : report.subColTree->nodes)
            if (n.type == type && nth-- == 0)
                return n.index;
        return -1;
    }
};

TEST(CompareAxisTest, PercentChangesAndPercentagesOfZero) {
    CompareCol cc;
    // Two percent columns result, the change from last year before the share of the budget, which
    // is why they are told apart by position below.
    cc.prevYear = cc.pyPct = cc.budget = cc.budPct = true;
    CompareFixture f(cc);
    ASSERT_TRUE(f.report.subColTree);
    const int32_t cur = f.sub(kSubAmount), py = f.sub(kSubPrevYear), change = f.sub(kSubPercent, 0),
                  budget = f.sub(kSubBudget), ofBudget = f.sub(kSubPercent, 1);
    ASSERT_TRUE(cur >= 0 && py >= 0 && change >= 0 && budget >= 0 && ofBudget >= 0);
    EXPECT_EQ(f.report.subColTree->nodes[size_t(cur)].headerLabel.kind, kLabelCurrentPeriod);
    EXPECT_EQ(f.report.subColTree->nodes[size_t(py)].headerLabel.kind, kLabelPeriodLastYear);
    // The change is divided by the size of the earlier figure, without its sign: from -200.00 to
    // -150.00 is 50 / 200, a rise of 25 percent. From zero to a figure counts as 100 percent.
    const struct {
        int64_t current, previous;
        double pct;
    } rows[] = {{10000, 0, 100.0}, {0, 10000, -100.0}, {15000, 20000, -25.0}, {-15000, -20000, 25.0}};
    for (int r = 0; r < 4; ++r) {
        // Data starts at row r + 1, since row 0 is the root.
        SetBalInArray(&f.report, Money(rows[r].current), r + 1, 0, cur);
        SetBalInArray(&f.report, Money(rows[r].previous), r + 1, 0, py);
        SetBalInArray(&f.report, Money(0), r + 1, 0, budget);
    }
    // Fills the percent columns from the stored amounts; nothing has been written to them before.
    RecalcReportCells(&f.report);
    for (int r = 0; r < 4; ++r) {
        EXPECT_DOUBLE_EQ(100 * Bal2Double(GetBalFromArray(&f.report, r + 1, 0, change)), rows[r].pct) << r;
        // Percentages are kept as fractions. A zero budget: 100 percent of it (of a zero figure, 0).
        EXPECT_DOUBLE_EQ(100 * Bal2Double(GetBalFromArray(&f.report, r + 1, 0, ofBudget)),
                         rows[r].current ? 100.0 : 0.0)
            << r;
    }
}

TEST(CompareAxisTest, LayoutByTheSwitches) {
    CompareCol cc;
    // Quantities on and amounts off: the previous-period switches must then yield a quantity
    // column, with the difference and the percentage worked out from quantities.
    cc.qty = cc.excludeAmount = true;
    cc.prevPeriod = cc.ppDiff = cc.ppPct = true;
    cc.pctIncome = true;
    CompareFixture f(cc);
    ASSERT_TRUE(f.report.subColTree);
    const NodeTreeType& t = *f.report.subColTree;
    // Quantities carry the group headings; no amount column and nothing computed from amounts; no
    // income row, so no percentage of income.
    std::vector<int16_t> types;
    for (const Node& n : t.nodes)
        types.push_back(n.type);
    EXPECT_EQ(types, (std::vector<int16_t>{kSubQty, kSubQtyPrevPeriod, kSubDifference, kSubPercent}));
    EXPECT_EQ(t.nodes[0].headerLabel.kind, kLabelCurrentPeriod);
    EXPECT_EQ(t.nodes[1].headerLabel.kind, kLabelPreviousPeriod);
    // A computed column names its operation and the indexes of the columns it works on, here the
    // current quantity at 0 and the previous one at 1. A change in the column order must carry
    // these along.
    EXPECT_EQ(t.nodes[2].computeOp, uint32_t(kOpDifference));
    EXPECT_EQ(t.nodes[2].operandA, 0);
    EXPECT_EQ(t.nodes[2].operandB, 1);
}

// The format's period-columns switch follows the column axis: periods and the total column, but not for
// the sales summaries, nor for columns of accounts.
TEST(CompareAxisTest, PeriodColumnsFollowTheColumnAxis) {
    const struct {
        int16_t colAxis, id;
        bool periods;
    } cases[] = {{0, 0, true}, {6, 3, true}, {8, 0, true}, {9, 0, false}, {6, 10, false}, {6, 85, false}};
    for (const auto& c : cases) {
        ReportInitMod();
        ReportDefType report;
        RptMgrAllocReportEssentials(&report);
        ASSERT_TRUE(report.format);
        report.colAxis = c.colAxis;
        report.reportDefType = c.id;
        // Starts with the opposite of the expected value, so the check passes only if building the
        // axis really sets the switch.
        report.format->flags[ReportFormat::kPeriodColumns] = !c.periods;
        AxisDef def;
        def.report = &report;
        def.axisKind = 24;
        def.axisRole = 2;
        ASSERT_TRUE(AxisBuild(&report, &def));
        EXPECT_EQ(report.format->flags[ReportFormat::kPeriodColumns], c.periods)
            << "column axis " << c.colAxis << " report " << c.id;
    }
}

TEST(CompareAxisTest, DrillingIntoAComparisonColumn) {
    CompareCol cc;
    cc.prevYear = true;
    CompareFixture f(cc);
    ASSERT_TRUE(f.report.subColTree);
    auto edit = TCritEditNew();
    // The range ends on a leap day to test the shift by a year: 2011 has no 29 February, so the
    // end becomes the 28th.
    edit->dateRange.from = D(2012, 2, 1);
    edit->dateRange.to = D(2012, 2, 29);
    ASSERT_TRUE(SetZTCompareAxis(edit.get(), f.report.subColTree.get(), f.sub(kSubPrevYear)));
    EXPECT_EQ(edit->dateRange.from, D(2011, 2, 1));
    EXPECT_EQ(edit->dateRange.to, D(2011, 2, 28));
    // The shifted range no longer follows from a preset, so it is marked as custom.
    EXPECT_EQ(edit->dateRange.code, kDTCritCustom);
}

} // namespace
