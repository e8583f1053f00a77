/*
 * Builds small report tables by hand and checks the balances that the recalculation engine writes
 * into them. A test adds rows, columns and optional sub-columns to a Grid, marks some nodes, fills
 * cells, then hands a CellGrid view to TotalDown, RecalcTree, PctTotalTree or GetSetTreeData. The
 * engine works on the cell vector that the Grid owns, so results are read back from the Grid
 * afterwards. Nodes have to be in place before the first value is set, because a change in the
 * table's size clears it.
 */
#include "reports/engine/ReportRecalc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

BalType Money(double v) {
    return Double2Bal(v, kBalDollar, false);
}

// Three axes over one cell table, built by hand.
struct Grid {
    // The table holds rows times columns times sub-columns. Until sub() is called the third factor
    // is 1 and the view gets no sub-column nodes.
    NodeTreeType rows, cols, subs;
    std::vector<CellType> cells;
    bool withSubs = false;

    static int32_t Add(NodeTreeType& axis, int32_t parent) {
        const int32_t i = AllocNode(&axis);
        LinkNode(&axis, i, parent, -1, false);
        return i;
    }
    int32_t row(int32_t parent = -1) { return Add(rows, parent); }
    int32_t col(int32_t parent = -1) { return Add(cols, parent); }
    // For a difference, sum, ratio or percentage, a and b are indices of other sub-columns. For
    // kOpPercentOfTotal, b is instead the index of a row or a column, chosen by the node's
    // rowOperand mark.
    int32_t sub(uint32_t op = 0, int32_t a = 0, int32_t b = 0) {
        withSubs = true;
        const int32_t i = Add(subs, -1);
        subs.nodes[size_t(i)].computeOp = op;
        subs.nodes[size_t(i)].operandA = a;
        subs.nodes[size_t(i)].operandB = b;
        return i;
    }
    CellGrid grid() {
        const size_t n = size_t(rows.count()) * size_t(cols.count()) * size_t(withSubs ? subs.count() : 1);
        // A grown axis changes the product, and the whole table is then refilled with default
        // cells. With 2 rows and 2 columns filled, a third row makes n 6 instead of 4 and the four
        // values are gone. When the size still matches, the values are kept, so at() can call this
        // repeatedly.
        if (cells.size() != n)
            cells.assign(n, CellType{});
        CellGrid g;
        // The view borrows raw pointers into the vectors of this Grid. It goes stale once a node
        // is added or the table is resized, so a new one must be taken then.
        g.cells = cells.data();
        g.cellCount = cells.size();
        g.rows = rows.nodes.data();
        g.rowCount = rows.count();
        g.cols = cols.nodes.data();
        g.colCount = cols.count();
        if (withSubs) {
            g.subs = subs.nodes.data();
            g.subCount = subs.count();
        }
        g.superCols = cols.count();
        g.subColumns = withSubs ? subs.count() : 1;
        return g;
    }
    BalType& at(int32_t r, int32_t c, int32_t s = 0) { return *grid().cell(r, c, s); }
    void set(int32_t r, int32_t c, double v, int32_t s = 0) { at(r, c, s) = Money(v); }
    void setEmpty() {
        // Sizes the table first; a Grid that has not been read or written yet would have no cells
        // to blank.
        grid();
        for (CellType& c : cells)
            c.bal.SetEmptyDollar();
    }
};

TEST(ReportRecalcTest, TotalDownWritesParentTotalsByTheRowRules) {
    Grid g;
    const int32_t top = g.row();         // 0: income
    const int32_t a = g.row(top);        // shown
    const int32_t hidden = g.row(top);   // hidden with a value
    const int32_t zeroOnly = g.row(top); // a zero under non-zero-only
    const int32_t onlyHidden = g.row();  // a parent whose only child is hidden
    const int32_t hiddenChild = g.row(onlyHidden);
    const int32_t net = g.row(); // nets its credit-sign children
    const int32_t plus = g.row(net);
    const int32_t minus = g.row(net);
    const int32_t blank = g.row(); // nothing under it
    const int32_t blankChild = g.row(blank);
    const int32_t c = g.col();
    g.rows.nodes[size_t(hidden)].hidden = 1;
    g.rows.nodes[size_t(hiddenChild)].hidden = 1;
    g.rows.nodes[size_t(zeroOnly)].nonZeroOnly = 1;
    g.rows.nodes[size_t(net)].netOfChildren = 1;
    g.rows.nodes[size_t(minus)].flip = 1;
    // Starts from blank cells so that a blank total can be told from a total of 0.00. It has to
    // follow the last row() or col() call, or the next access would replace the blanks with
    // default cells.
    g.setEmpty();
    g.set(a, c, 10);
    g.set(hidden, c, 5);
    g.set(zeroOnly, c, 0);
    g.set(hiddenChild, c, 7);
    g.set(plus, c, 100);
    g.set(minus, c, 30);
    (void)blankChild;

    // The returned sum covers the top-level rows: 10 for top, 0 for onlyHidden and 70 for net,
    // while the blank row adds nothing, giving 80.
    const BalType sum = TotalDown(g.grid(), 0, c, -1);
    EXPECT_EQ(Bal2Double(g.at(top, c)), 10.0);
    // The hidden value is not counted, but the total shows 0.00 rather than blank.
    EXPECT_FALSE(g.at(onlyHidden, c).IsEmpty());
    EXPECT_EQ(Bal2Double(g.at(onlyHidden, c)), 0.0);
    // The flipped child is subtracted because its parent nets its children: 100 - 30 = 70, not
    // 130.
    EXPECT_EQ(Bal2Double(g.at(net, c)), 70.0);
    EXPECT_TRUE(g.at(blank, c).IsEmpty());
    EXPECT_EQ(Bal2Double(sum), 80.0);
}

TEST(ReportRecalcTest, ColumnMarksDecideTotals) {
    Grid g;
    const int32_t top = g.row();
    const int32_t first = g.row(top);
    const int32_t last = g.row(top);
    const int32_t balance = g.col(); // a top-level row takes its last child
    const int32_t noTotal = g.col();
    // Only the top-level total differs from a normal sum: it becomes the last child's 60 rather
    // than 40 + 60 = 100.
    g.cols.nodes[size_t(balance)].lastIsTotal = 1;
    g.cols.nodes[size_t(noTotal)].noTotalAmount = 1;
    g.cols.nodes[size_t(noTotal)].quantity = 1;
    for (int32_t c : {balance, noTotal}) {
        g.set(first, c, 40);
        g.set(last, c, 60);
    }
    RecalcTree(g.grid());
    EXPECT_EQ(Bal2Double(g.at(top, balance)), 60.0);
    EXPECT_TRUE(g.at(top, noTotal).IsEmpty());
    // A column without totals still leaves its kind in the blank cell, so the total is empty yet
    // marked as a quantity.
    EXPECT_TRUE(g.at(top, noTotal).IsQty());
}

TEST(ReportRecalcTest, ComputedSubColumns) {
    struct Case {
        uint32_t op;
        double x, y;
        bool xEmpty;
        double expected; // as Bal2Double gives it: a percent divided by 100
        bool percent;
        bool empty;
    };
    // Percent change is (x - y) / |y|: 150 against 200 gives -50 / 200 = -0.25, and -150 against
    // -200 gives 50 / 200 = 0.25. A zero y with a non-zero x counts as 100 percent for both
    // percent operations, while a ratio goes blank there. An empty x makes the result empty even
    // though y has a value.
    const Case cases[] = {
        {kOpPercentChange, 0, 50, false, -1.0, true, false},
        {kOpPercentChange, 50, 0, false, 1.0, true, false},
        {kOpPercentChange, 0, -50, false, 1.0, true, false},
        {kOpPercentChange, 0, 0, false, 0.0, true, false},
        {kOpPercentChange, -50, -25, false, -1.0, true, false}, // the sign of x - y
        {kOpPercentChange, 150, 200, false, -0.25, true, false},
        {kOpPercentChange, -150, -200, false, 0.25, true, false},
        {kOpPercentChange, 1, 3, false, -0.667, true, false}, // one decimal place
        {kOpPercentChange, 0, 50, true, 0, false, true},
        {kOpPercentChange, 200000, 1, false, 199999.0, true, false}, // past a quantity's range
        {kOpPercentChange, -200000, 1, false, -200001.0, true, false},
        {kOpPercentage, 200000, 1, false, 200000.0, true, false},
        {kOpPercentage, 0, 50, false, 0.0, true, false},
        {kOpPercentage, 25, 0, false, 1.0, true, false},
        {kOpPercentage, 25, 50, false, 0.5, true, false},
        {kOpDifference, 25, 50, false, -25, false, false},
        {kOpDifference, 25, 50, true, 0, false, true},
        {kOpAdd, 25, 50, false, 75, false, false},
        {kOpRatio, 25, 50, false, 0.5, false, false},
        {kOpRatio, 25, 0, false, 0, false, true},
        {kOpRatio, 0, 50, false, 0, false, false},
        {kOpRatio, 0, 0, false, 0, false, false}, // a zero over zero is 0, not blank
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "op " << k.op << " x " << k.x << " y " << k.y);
        Grid g;
        const int32_t r = g.row();
        const int32_t c = g.col();
        // The operands are added before the computed sub-column, since it needs their indices.
        const int32_t x = g.sub();
        const int32_t y = g.sub();
        const int32_t out = g.sub(k.op, x, y);
        g.set(r, c, k.x, x);
        g.set(r, c, k.y, y);
        // Blanking comes after both set() calls, so x keeps its place in the table but holds no
        // value.
        if (k.xEmpty)
            g.at(r, c, x).SetEmptyDollar();
        RecalcTree(g.grid());
        const BalType v = g.at(r, c, out);
        EXPECT_EQ(v.IsEmpty(), k.empty);
        if (!k.empty) {
            EXPECT_EQ(v.IsPercent(), k.percent);
            EXPECT_NEAR(Bal2Double(v), k.expected, 1e-9);
        }
    }
}

TEST(ReportRecalcTest, TotalColumnSumsItsChildrenAcrossNotDown) {
    Grid g;
    const int32_t top = g.row();
    const int32_t r1 = g.row(top);
    const int32_t r2 = g.row(top);
    const int32_t total = g.col();
    // The text label on the total is what makes this parent column a total of its children.
    g.cols.nodes[size_t(total)].totalLabel.kind = kLabelText;
    const int32_t jan = g.col(total);
    const int32_t feb = g.col(total);
    const int32_t value = g.sub();
    const int32_t prior = g.sub();
    const int32_t diff = g.sub(kOpDifference, value, prior);
    g.setEmpty();
    const double v[2][2] = {{10, 20}, {1, 2}};
    int32_t i = 0;
    for (int32_t r : {r1, r2}) {
        g.set(r, jan, v[i][0], value);
        g.set(r, feb, v[i][1], value);
        g.set(r, jan, 1, prior);
        g.set(r, feb, 1, prior);
        ++i;
    }
    // What a down-sum would leave in the total column's leaf rows.
    g.set(r1, total, 999, value);
    RecalcTree(g.grid());
    EXPECT_EQ(Bal2Double(g.at(r1, total, value)), 30.0);
    EXPECT_EQ(Bal2Double(g.at(r2, total, value)), 3.0);
    EXPECT_EQ(Bal2Double(g.at(top, total, value)), 33.0);
    EXPECT_EQ(Bal2Double(g.at(top, jan, value)), 11.0);
    EXPECT_EQ(Bal2Double(g.at(top, total, prior)), 4.0);
    // The difference is taken from the totals: value is 30 + 3 = 33, prior is four cells of 1, so
    // 33 - 4 = 29.
    EXPECT_EQ(Bal2Double(g.at(top, total, diff)), 29.0);
    EXPECT_EQ(Bal2Double(g.at(r2, feb, diff)), 1.0);
}

TEST(ReportRecalcTest, PercentOfTotalByRowOrColumn) {
    Grid g;
    const int32_t income = g.row();
    const int32_t sales = g.row(income);
    const int32_t fees = g.row(income);
    const int32_t total = g.col();
    g.cols.nodes[size_t(total)].totalLabel.kind = kLabelText;
    const int32_t a = g.col(total);
    const int32_t b = g.col(total);
    const int32_t value = g.sub();
    const int32_t ofRow = g.sub(kOpPercentOfTotal, value, income); // share of the income row
    // Without this mark the operand would be read as a column index; income and total are both
    // index 0, so only the mark tells the two shares apart.
    g.subs.nodes[size_t(ofRow)].rowOperand = 1;
    const int32_t ofCol = g.sub(kOpPercentOfTotal, value, total); // share of the total column
    g.setEmpty();
    g.set(sales, a, 30, value);
    g.set(sales, b, 10, value);
    g.set(fees, a, 0, value);
    g.set(fees, b, 60, value);
    CellGrid grid = g.grid();
    RecalcTree(grid);
    // Shares need the finished totals as divisors, so this pass runs after RecalcTree.
    PctTotalTree(grid);
    EXPECT_NEAR(Bal2Double(g.at(sales, a, ofRow)), 1.0, 1e-9);
    // The income row holds 10 + 60 = 70 in this column, so the share is 10 / 70. The column share
    // in the first column divides by the sales row's total instead: 30 / 40 = 0.75.
    EXPECT_NEAR(Bal2Double(g.at(sales, b, ofRow)), 0.142857, 1e-6);
    EXPECT_NEAR(Bal2Double(g.at(sales, a, ofCol)), 0.75, 1e-9);
    EXPECT_NEAR(Bal2Double(g.at(fees, a, ofCol)), 0.0, 1e-9);
    EXPECT_TRUE(g.at(fees, a, ofCol).IsPercent());
    EXPECT_NEAR(Bal2Double(g.at(income, total, ofCol)), 1.0, 1e-9);
}

TEST(ReportRecalcTest, CellsOutsideTheTableAreRefused) {
    Grid g;
    g.row();
    g.col();
    CellGrid grid = g.grid();
    BalType v = Money(5);
    EXPECT_TRUE(GetSetTreeData(grid, 0, 0, -1, &v, true));
    EXPECT_FALSE(GetSetTreeData(grid, 1, 0, -1, &v, true));
    // Sends the column to a cell index beyond the single cell in the table, so the bounds check
    // must look at the mapped index and not just at the row and column numbers.
    g.cols.nodes[0].cellIndex = 3;
    EXPECT_FALSE(GetSetTreeData(g.grid(), 0, 0, -1, &v, false));
    EXPECT_EQ(Bal2Double(g.cells[0].bal), 5.0);
}

} // namespace
