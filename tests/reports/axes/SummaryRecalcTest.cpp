/*
 * Checks the steps around a summary report's total pass: netting debit and credit columns, hiding
 * rows without figures, and collapsing parents. Each test builds its row tree with Rows and its
 * columns with columns(), moves them into a report, allocates the cells and sets the balances by
 * hand. The total pass itself isn't run, so a test that needs a parent's total writes it. The
 * trees must be complete before AllocReportCells(), because the cells are laid out for them.
 */
#include "reports/axes/SummaryRecalc.h"
#include "core/base/AlertService.h"
#include "reports/axes/CompareAxis.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"

#include <gtest/gtest.h>

namespace {

// The sign is passed apart from the size, so -3050 becomes a negative balance of 30 dollars and 50
// cents; zero counts as positive.
BalType Money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// A row tree by hand: node 0 the report's top row, then each node under its parent.
struct Rows {
    std::unique_ptr<NodeTreeType> tree = std::make_unique<NodeTreeType>();
    // The first node allocated is index 0, which the tests use as the top row and as the parent of
    // the first level.
    explicit Rows(ReportDefType* report) {
        tree->report = report;
        tree->axisKind = 11;
        const int32_t root = AllocNode(tree.get());
        LinkNode(tree.get(), root, -1, -1, false);
        tree->nodes[0].lineClass = 1;
    }
    // Handles two levels below the top row: indent 1 directly under it, 2 for anything deeper. A
    // line count of 1 makes the row active unless a test clears it. A child with its parent's key
    // stands for the parent's own entry.
    int32_t add(int32_t parent, int16_t key, int16_t lineClass = 0) {
        const int32_t i = AllocNode(tree.get());
        LinkNode(tree.get(), i, parent, -1, false);
        Node& n = tree->nodes[size_t(i)];
        n.key = key;
        n.lineClass = lineClass;
        n.indent = parent == 0 ? 1 : 2;
        n.txCount = 1;
        return i;
    }
};

// Makes a flat list of nodes without parents, used for columns and sub-columns alike. Types are
// given from the left, and nodes beyond the list keep their default type.
std::unique_ptr<NodeTreeType> columns(ReportDefType* report, int32_t count, std::vector<int16_t> types = {}) {
    auto t = std::make_unique<NodeTreeType>();
    t->report = report;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t n = AllocNode(t.get());
        LinkNode(t.get(), n, -1, -1, false);
        if (size_t(i) < types.size())
            t->nodes[size_t(n)].type = types[size_t(i)];
    }
    return t;
}

TEST(SummaryRecalcTest, DebitAndCreditColumnsNet) {
    ReportDefType report;
    report.reportClass = 1;
    report.hasDrCrCols = true;
    Rows rows(&report);
    const int32_t a = rows.add(0, 1);
    const int32_t b = rows.add(0, 2);
    const int32_t p = rows.add(0, 3);
    const int32_t c1 = rows.add(p, 4);
    const int32_t c2 = rows.add(p, 5);
    // Moving the tree out leaves rows empty, so every row must have been added by now; the indexes
    // stay valid in the report.
    report.rowTree = std::move(rows.tree);
    report.colTree = columns(&report, 1);
    report.subColTree = columns(&report, 2);
    AllocReportCells(&report);
    // The last two arguments are column and sub-column, where sub-column 0 is the debit side and 1
    // the credit side. Row a nets 100.00 and -30.00 to a debit of 70.00, while b has only a credit
    // and keeps it.
    SetBalInArray(&report, Money(10000), a, 0, 0);
    SetBalInArray(&report, Money(-3000), a, 0, 1);
    SetBalInArray(&report, Money(-5000), b, 0, 1);
    SetBalInArray(&report, Money(4000), c1, 0, 0);
    SetBalInArray(&report, Money(-6000), c2, 0, 1);
    EXPECT_TRUE(SummaryRecalcStart(&report));
    EXPECT_EQ(GetBalFromArray(&report, a, 0, 0), Money(7000));
    EXPECT_TRUE(GetBalFromArray(&report, a, 0, 1).IsEmpty());
    EXPECT_TRUE(GetBalFromArray(&report, b, 0, 0).IsEmpty());
    EXPECT_EQ(GetBalFromArray(&report, b, 0, 1), Money(-5000));
    // The total pass sums the children's sides into the parent.
    SetBalInArray(&report, Money(4000), p, 0, 0);
    SetBalInArray(&report, Money(-6000), p, 0, 1);
    FixupDRCRColsStop(&report);
    // The parent's 40.00 and -60.00 net to a credit of -20.00.
    EXPECT_TRUE(GetBalFromArray(&report, p, 0, 0).IsEmpty());
    EXPECT_EQ(GetBalFromArray(&report, p, 0, 1), Money(-2000));
    // The top row is not netted but adds up the netted first level: 70.00 from a as debits, -50.00
    // from b and -20.00 from p as credits. Adding the children of p as well would give 110.00 and
    // -110.00.
    EXPECT_EQ(GetBalFromArray(&report, 0, 0, 0), Money(7000));
    EXPECT_EQ(GetBalFromArray(&report, 0, 0, 1), Money(-7000));

    ReportDefType single;
    single.reportClass = 1;
    // The tree is moved out of a temporary Rows, leaving the top row alone. With no rows to add
    // up, its 5.00 must give way to zero.
    single.rowTree = Rows(&single).tree;
    single.colTree = columns(&single, 1);
    single.subColTree = columns(&single, 2);
    AllocReportCells(&single);
    SetBalInArray(&single, Money(500), 0, 0, 0);
    FixupDRCRColsStop(&single);
    EXPECT_TRUE(IsZero(GetBalFromArray(&single, 0, 0, 0)) && IsZero(GetBalFromArray(&single, 0, 0, 1)));
}

TEST(SummaryRecalcTest, ZeroFilterKeepsRowsWithAFigure) {
    ReportDefType report;
    report.reportClass = 1;
    report.rowInclude = 2;
    report.rowAxis = 11;
    Rows rows(&report);
    const int32_t qtyOnly = rows.add(0, 1);
    const int32_t money = rows.add(0, 2);
    const int32_t parent = rows.add(0, 3);
    const int32_t child = rows.add(parent, 4);
    const int32_t zeroChild = rows.add(parent, 5);
    const int32_t pctOnly = rows.add(0, 6);
    const int32_t inactive = rows.add(0, 7);
    const int32_t diffOnly = rows.add(0, 8);
    report.rowTree = std::move(rows.tree);
    report.rowTree->nodes[size_t(inactive)].txCount = 0;
    // Columns: two periods and their total; sub-columns: amount, percent and difference.
    report.colTree = columns(&report, 2);
    report.subColTree = columns(&report, 3, {0, kSubPercent, kSubDifference});
    AllocReportCells(&report);
    // A quantity doesn't count as a figure for this filter, so the row is hidden although its cell
    // isn't zero.
    SetBalInArray(&report, QntyCreate(kBalPositive, 3, 0, false), qtyOnly, 0, 0);
    SetBalInArray(&report, Money(1), money, 1, 0);
    // The parent's own cells stay unset; it remains visible because its children have figures.
    SetBalInArray(&report, Money(2500), child, 0, 0);
    SetBalInArray(&report, Money(-2500), zeroChild, 1, 0);
    // Percent and difference sub-columns don't keep a row either, even with values other than
    // zero.
    SetBalInArray(&report, Money(9900), pctOnly, 0, 1);
    SetBalInArray(&report, Money(-700), diffOnly, 1, 2);
    EXPECT_TRUE(SummaryRecalcDone(&report));
    const NodeTreeType& t = *report.rowTree;
    EXPECT_TRUE(t.nodes[size_t(qtyOnly)].hidden);
    EXPECT_FALSE(t.nodes[size_t(money)].hidden);
    EXPECT_FALSE(t.nodes[size_t(parent)].hidden);
    EXPECT_FALSE(t.nodes[size_t(child)].hidden);
    EXPECT_TRUE(t.nodes[size_t(pctOnly)].hidden);
    EXPECT_TRUE(t.nodes[size_t(diffOnly)].hidden);
    EXPECT_TRUE(t.nodes[size_t(inactive)].hidden);
    EXPECT_FALSE(t.nodes[0].hidden);
    // Run again on the same figures: nothing changes.
    EXPECT_FALSE(SummaryRecalcDone(&report));

    // A threshold of 30.00 hides the 0.01 row.
    bool changed = false;
    FilterZeroAmountRowNodes(&report, 0, Money(3000), &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(t.nodes[size_t(money)].hidden);

    // A date-period row axis skips the filters.
    report.rowAxis = 6;
    // All rows are shown again first, so a row hidden by the earlier runs can't be mistaken for
    // one filtered now.
    for (Node& n : report.rowTree->nodes)
        n.hidden = 0;
    EXPECT_FALSE(SummaryRecalcDone(&report));
    EXPECT_FALSE(t.nodes[size_t(qtyOnly)].hidden);
}

TEST(SummaryRecalcTest, ParentsStandingForTheirOwnEntryCollapse) {
    ReportDefType report;
    report.reportClass = 1;
    report.rowAxis = 11;
    Rows rows(&report);
    // Of this row's children, the one with its key 5 is visible and the one with key 8 will be
    // hidden. Nothing but its own entry is left to show, so the parent collapses. The row with key
    // 6 has a visible child with key 7 and stays open.
    const int32_t own = rows.add(0, 5);
    rows.add(own, 5); // its "other" row
    const int32_t hiddenSub = rows.add(own, 8);
    const int32_t real = rows.add(0, 6);
    rows.add(real, 6);
    rows.add(real, 7);
    report.rowTree = std::move(rows.tree);
    report.rowTree->nodes[size_t(hiddenSub)].hidden = 1;
    report.colTree = columns(&report, 1);
    AllocReportCells(&report);
    // Collapsing such a parent does not by itself ask for the rows to be rebuilt.
    EXPECT_FALSE(SummaryRecalcDone(&report));
    EXPECT_TRUE(report.rowTree->nodes[size_t(own)].collapsed);
    EXPECT_FALSE(report.rowTree->nodes[size_t(real)].collapsed);

    // The report's own setting wins and the rows are rebuilt.
    report.isCollapsed = true;
    EXPECT_TRUE(SummaryRecalcDone(&report));
    EXPECT_TRUE(report.rowTree->nodes[size_t(real)].collapsed);
}

// A collapsed parent shows the row of the child that stands for its own entry, but only while none of
// its children holds a line; an expanded parent keeps its own row.
TEST(SummaryRecalcTest, ACollapsedParentShowsItsOwnEntrysRowWhenNoChildHoldsALine) {
    ReportDefType report;
    report.reportClass = 1;
    Rows rows(&report);
    const int32_t parent = rows.add(0, 5), own = rows.add(parent, 5), sub = rows.add(parent, 8);
    const int32_t open = rows.add(0, 6), openOwn = rows.add(open, 6);
    report.rowTree = std::move(rows.tree);
    report.colTree = columns(&report, 2);
    AllocReportCells(&report);
    for (int32_t c = 0; c < 2; ++c) {
        // The amounts differ between child and parent and between the two columns, so a copied row
        // shows where each of its cells came from.
        SetBalInArray(&report, Money(100 + c), own, c, 0);
        SetBalInArray(&report, Money(900), parent, c, 0);
        SetBalInArray(&report, Money(300 + c), openOwn, c, 0);
        SetBalInArray(&report, Money(700), open, c, 0);
    }
    NodeTreeType& t = *report.rowTree;
    t.nodes[size_t(parent)].collapsed = 1;
    for (int32_t n : {own, sub, openOwn})
        t.nodes[size_t(n)].txCount = 0;
    // A line on the other child is enough to keep the parent's 9.00, even though its own entry's
    // row has none.
    t.nodes[size_t(sub)].txCount = 1;
    FixupRowParents(&report);
    EXPECT_EQ(GetBalFromArray(&report, parent, 1, 0), Money(900)) << "a child holds a line";
    t.nodes[size_t(sub)].txCount = 0;
    FixupRowParents(&report);
    // With no lines left on the children, the parent takes over 1.00 and 1.01 from the child that
    // has its key.
    EXPECT_EQ(GetBalFromArray(&report, parent, 0, 0), Money(100));
    EXPECT_EQ(GetBalFromArray(&report, parent, 1, 0), Money(101));
    EXPECT_EQ(GetBalFromArray(&report, open, 1, 0), Money(700)) << "not collapsed";
}

TEST(SummaryRecalcTest, RowsWithoutBudgetHideWhenAsked) {
    ReportDefType report;
    report.reportClass = 1;
    report.rowAxis = 11;
    report.subColAxis = 24;
    report.compareCols.budget = true;
    report.withBudgetsOnly = true;
    Rows rows(&report);
    const int32_t budgeted = rows.add(0, 1);
    const int32_t none = rows.add(0, 2);
    report.rowTree = std::move(rows.tree);
    report.colTree = columns(&report, 2);
    report.subColTree = columns(&report, 2, {0, kSubBudget});
    AllocReportCells(&report);
    // Each budget cell is set to a default DollarType, which stands for no budget. The zero
    // written afterwards is a budget of nothing, and one such cell in any column keeps its row
    // visible.
    for (int32_t r = 0; r < report.rowTree->count(); ++r)
        for (int32_t c = 0; c < 2; ++c)
            SetBalInArray(&report, DollarType(), r, c, 1);
    SetBalInArray(&report, Money(0), budgeted, 1, 1);
    EXPECT_TRUE(SummaryRecalcDone(&report));
    EXPECT_FALSE(report.rowTree->nodes[size_t(budgeted)].hidden);
    EXPECT_TRUE(report.rowTree->nodes[size_t(none)].hidden);
}

} // namespace
