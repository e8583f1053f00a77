/*
 * Checks the formulas generated for computed columns, total rows, transaction lines and cash flow
 * forecasts, cell by cell. The fixture joins a report definition, its tree and three axes. Summary
 * tests add axis nodes and then call build to turn them into row and column entries, while the
 * transaction-line and cash flow tests fill the entries directly. A formula is a list of cells,
 * each with a row, a column, a sign and the operator that joins it to the next cell.
 */
#include "reports/engine/ReportFormulas.h"
#include "reports/engine/ReportManager.h"

#include <gtest/gtest.h>

namespace {

// The report, its definition and the tree point at one another inside this object, so it has to
// stay where it was constructed.
struct FormulaFixture {
    ReportDefType def;
    NodeTreeType rowAxis, colAxis, subAxis;
    Report r;

    FormulaFixture() {
        RptMgrAllocReportEssentials(&def);
        def.tree->format = def.format.get();
        def.tree->report = &def;
        r.hReport = &def;
        r.pTree = def.tree.get();
    }
    static int32_t Add(NodeTreeType& axis, int32_t parent) {
        const int32_t i = AllocNode(&axis);
        LinkNode(&axis, i, parent, -1, false);
        return i;
    }
    // The tree receives plain pointers to the axis nodes, so every node must be added before this
    // call; a later Add could move them. The function returns void because ASSERT_TRUE leaves it
    // with a bare return.
    void build(bool subs) {
        Tree& t = *def.tree;
        t.rowNodes = rowAxis.nodes.data();
        t.rowCount = rowAxis.count();
        t.colNodes = colAxis.nodes.data();
        t.colCount = colAxis.count();
        t.subColNodes = subs ? subAxis.nodes.data() : nullptr;
        t.subColCount = subs ? subAxis.count() : 0;
        ASSERT_TRUE(BuildSpreadsheet(&r));
    }
    // A transaction report's columns by dictionary slot, all shown.
    void transColumns(std::initializer_list<uint16_t> slots) {
        def.tree->treeKind = 1;
        for (uint16_t s : slots) {
            ColEntry c;
            c.dataId = s;
            c.shown = 1;
            r.cols.push_back(c);
        }
    }
    // Goes from slot to column entry to output column, so that expectations hold whatever place a
    // slot has in the list.
    int32_t out(uint16_t slot) const { return OutputColumn(&r, TransSlotColumn(&r, slot)); }
};

TEST(ReportFormulaTest, ComputedColumnsNeedTheirOperandsShown) {
    for (bool hidden : {false, true}) {
        FormulaFixture f;
        FormulaFixture::Add(f.rowAxis, -1);
        FormulaFixture::Add(f.colAxis, -1);
        const int32_t value = FormulaFixture::Add(f.subAxis, -1);
        const int32_t prior = FormulaFixture::Add(f.subAxis, -1);
        // Hiding an operand leaves its entry in the column list, so there are three entries in
        // both passes and the difference stays at index 2.
        f.subAxis.nodes[size_t(prior)].hidden = hidden;
        const int32_t diff = FormulaFixture::Add(f.subAxis, -1);
        f.subAxis.nodes[size_t(diff)].computeOp = 2;
        f.subAxis.nodes[size_t(diff)].operandA = value;
        f.subAxis.nodes[size_t(diff)].operandB = prior;
        f.build(true);
        ASSERT_EQ(f.r.cols.size(), 3u);
        ASSERT_EQ(f.r.cols[2].kind, kEntryDifference);
        FormulaPtr formula = GetSummaryColFormula(&f.r, 2, 0);
        ASSERT_TRUE(formula);
        if (hidden) {
            EXPECT_EQ(formula->CellCount(), 0); // written as a number
            continue;
        }
        ASSERT_EQ(formula->CellCount(), 2);
        EXPECT_TRUE(formula->oneRow && formula->pairwise);
        // Cells name output columns, which are one higher than the entry index here: entries 0 and
        // 1 become columns 1 and 2.
        EXPECT_EQ(formula->cells[0].column, 1);
        EXPECT_EQ(formula->cells[0].op, kFormulaSubtract);
        EXPECT_EQ(formula->cells[1].column, 2);
    }
}

TEST(ReportFormulaTest, TotalRowSumsItsChildrenDownOneColumn) {
    FormulaFixture f;
    for (int i = 0; i < 3; ++i)
        FormulaFixture::Add(f.rowAxis, -1);
    const int32_t parent = FormulaFixture::Add(f.rowAxis, -1);
    f.rowAxis.nodes[size_t(parent)].headerLabel.kind = kLabelText;
    f.rowAxis.nodes[size_t(parent)].totalLabel.kind = kLabelText;
    for (int i = 0; i < 5; ++i)
        FormulaFixture::Add(f.rowAxis, parent);
    FormulaFixture::Add(f.colAxis, -1);
    f.build(false);
    // Three single rows take 0 to 2, the heading 3, its children 4 to 8 and the total 9.
    ASSERT_EQ(f.r.rows.size(), 10u);
    ASSERT_EQ(f.r.rows[9].kind, kEntryTotal);
    FormulaPtr formula = GetSummaryRowFormula(&f.r, 0, 9);
    ASSERT_TRUE(formula);
    EXPECT_TRUE(formula->oneColumn);
    ASSERT_EQ(formula->CellCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(formula->cells[size_t(i)].row, 4 + i);
        EXPECT_EQ(formula->cells[size_t(i)].sign, formula->sign); // one range: nothing breaks it
        // The last cell has nothing after it to join, so its operator is kFormulaNone.
        EXPECT_EQ(formula->cells[size_t(i)].op, i < 4 ? kFormulaAdd : kFormulaNone);
    }
    EXPECT_FALSE(GetSummaryRowFormula(&f.r, 0, 4)); // not a total row
}

// A total over one leaf and a child without a row of its own (two leaves under it): by the flip signs alone
// the child's leaves are not summed; walking grandchildren takes them; the sign-class mode takes them too
// and sets the sign of cells whose deciding node has sign class 1 and subtracts.
TEST(ReportFormulaTest, TotalRowGrandchildrenAndSignClassModes) {
    const struct {
        bool byClass, grandchildren;
        int cells;
        uint8_t formulaSign;
        std::vector<uint8_t> signs; // leaf, then the two grandchildren
    } cases[] = {{false, false, 1, 0, {0}}, {false, true, 3, 0, {0, 0, 0}}, {true, false, 3, 1, {1, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.byClass << c.grandchildren);
        FormulaFixture f;
        const int32_t parent = FormulaFixture::Add(f.rowAxis, -1);
        // The reference is used up before the first child is added, since growing the axis may
        // move its nodes.
        Node& p = f.rowAxis.nodes[size_t(parent)];
        p.headerLabel.kind = p.totalLabel.kind = kLabelText;
        p.flip = 1;
        p.netOfChildren = 1;
        p.subtractByClass = c.byClass;
        p.withGrandchildren = c.grandchildren;
        FormulaFixture::Add(f.rowAxis, parent);
        // The group gets neither a heading nor a total label, which is why it has no row and its
        // two leaves follow the first leaf directly.
        const int32_t group = FormulaFixture::Add(f.rowAxis, parent);
        FormulaFixture::Add(f.rowAxis, group);
        FormulaFixture::Add(f.rowAxis, group);
        FormulaFixture::Add(f.colAxis, -1);
        f.build(false);
        // Heading, leaf, the two grandchildren, total.
        ASSERT_EQ(f.r.rows.size(), 5u);
        FormulaPtr formula = GetSummaryRowFormula(&f.r, 0, 4);
        ASSERT_TRUE(formula);
        ASSERT_EQ(formula->CellCount(), c.cells);
        EXPECT_EQ(formula->sign, c.formulaSign);
        // Rows 1, 2 and 3 are the leaf and the two grandchildren; in the first case the loop stops
        // after the leaf.
        for (int i = 0; i < c.cells; ++i) {
            EXPECT_EQ(formula->cells[size_t(i)].row, 1 + i);
            EXPECT_EQ(formula->cells[size_t(i)].sign, c.signs[size_t(i)]) << i;
        }
    }
}

TEST(ReportFormulaTest, TransactionLineFormulas) {
    FormulaFixture f;
    f.transColumns({kSlotQuantity, kSlotRate, kSlotDebit, kSlotCredit, kSlotAmount, kSlotBalance});
    TransFill fill;
    fill.visibleRow = 5;
    auto line = FillInTransFormulaLine(&f.r, fill);
    const auto& amount = line->formulas[size_t(f.out(kSlotAmount))];
    ASSERT_TRUE(amount);
    // The amount is quantity times rate, and this pair is preferred although debit and credit are
    // shown too.
    EXPECT_EQ(amount->cells[0].column, f.out(kSlotQuantity));
    EXPECT_EQ(amount->cells[0].op, kFormulaMultiplyIfNumber);
    const auto& balance = line->formulas[size_t(f.out(kSlotBalance))];
    ASSERT_TRUE(balance);
    ASSERT_EQ(balance->CellCount(), 2);
    EXPECT_EQ(balance->cells[0].row, 4); // the balance above plus this amount
    // Two of the six columns are computed on this line: the amount and the balance.
    EXPECT_EQ(line->count, 2);

    // An empty quantity: no amount formula, though debit and credit are shown.
    fill.qtyEmpty = true;
    EXPECT_FALSE(FillInTransFormulaLine(&f.r, fill)->formulas[size_t(f.out(kSlotAmount))]);
    // Right after a total row the balance starts again from the amount.
    fill.totalRow = true;
    // The empty quantity is still set here, so the balance refers to the amount column even though
    // that cell has no formula of its own.
    auto restart = FillInTransFormulaLine(&f.r, fill);
    ASSERT_EQ(restart->formulas[size_t(f.out(kSlotBalance))]->CellCount(), 1);
    EXPECT_EQ(restart->formulas[size_t(f.out(kSlotBalance))]->cells[0].column, f.out(kSlotAmount));
    EXPECT_EQ(RunningBalanceFormula(1, 2, 0, false)->CellCount(), 1); // the first row drawn

    // Without quantity and rate, debit minus credit.
    FormulaFixture g;
    g.transColumns({kSlotDebit, kSlotCredit, kSlotAmount});
    auto dc = FillInTransFormulaLine(&g.r, TransFill{});
    // The operator sits on the left cell: debit carries the subtraction and credit, being last,
    // carries none.
    const auto& net = dc->formulas[size_t(g.out(kSlotAmount))];
    ASSERT_TRUE(net);
    EXPECT_EQ(net->cells[1].op, kFormulaNone);
    EXPECT_EQ(net->cells[0].op, kFormulaSubtract);
}

TEST(ReportFormulaTest, CashFlowGrandTotalTakesTheLastBalanceRow) {
    FormulaFixture f;
    for (int i = 0; i < 5; ++i) {
        ColEntry c;
        c.shown = 1;
        f.r.cols.push_back(c);
    }
    f.r.rows.resize(4);
    f.r.rows[3].kind = kEntryTotal;
    f.r.rows[3].grandTotal = 1;
    f.r.rows[3].nodeId = -1;
    EXPECT_EQ(GetCashFlowForecastFormula(&f.r, 5, 0)->CellCount(), 3); // inflow: 1 + 3 - 2
    // The results of these two calls are dropped; they run so that rows 1 and 2 have had their
    // balances formed before the grand total is requested. The total then points to column 5 of
    // row 2, the last of them.
    GetCashFlowForecastFormula(&f.r, 5, 1);
    GetCashFlowForecastFormula(&f.r, 5, 2);
    FormulaPtr total = GetCashFlowForecastFormula(&f.r, 5, 3);
    ASSERT_EQ(total->CellCount(), 1);
    EXPECT_EQ(total->cells[0].column, 5);
    EXPECT_EQ(total->cells[0].row, 2);
    EXPECT_FALSE(GetCashFlowForecastFormula(&f.r, 3, 1));
}

TEST(ReportFormulaTest, TransactionTotalsReferToTheirLinesAndChildTotals) {
    FormulaFixture f;
    f.def.tree->treeKind = 1;
    const int32_t parent = FormulaFixture::Add(f.rowAxis, -1);
    f.rowAxis.nodes[size_t(parent)].totalLabel.kind = kLabelText;
    int32_t kids[2] = {};
    for (int32_t& k : kids) {
        k = FormulaFixture::Add(f.rowAxis, parent);
        // The count alone reserves three line rows per child. The first child covers rows 0 to 4
        // and the second 5 to 9, which leaves row 10 for the parent's total.
        f.rowAxis.nodes[size_t(k)].txCount = 3;
        f.rowAxis.nodes[size_t(k)].totalLabel.kind = kLabelText;
    }
    f.rowAxis.nodes[size_t(kids[1])].flip = 1;
    FormulaFixture::Add(f.colAxis, -1);
    f.build(false);
    // Per child: heading, lines (3 rows), total; then the parent's total (it has no heading label).
    ASSERT_EQ(f.r.numVRows, 2 * 5 + 1);
    FormulaPtr lines = RowTransSummaryFormula(&f.r, kids[0], 2, 4, 0, false);
    ASSERT_TRUE(lines);
    // An explicit range holds just its two ends, so cells at rows 1 and 3 cover all three lines.
    EXPECT_TRUE(lines->explicitRange && lines->oneColumn);
    ASSERT_EQ(lines->CellCount(), 2);
    EXPECT_EQ(lines->cells[0].row, 1);
    EXPECT_EQ(lines->cells[1].row, 3);
    FormulaPtr totals = RowTransSummaryFormula(&f.r, parent, 2, 10, 0, true);
    ASSERT_TRUE(totals);
    ASSERT_EQ(totals->CellCount(), 2);
    // The parent refers to its children's total rows, 4 and 9, and not to the lines under them,
    // which would otherwise be counted twice.
    EXPECT_EQ(totals->cells[0].row, 4);
    EXPECT_EQ(totals->cells[1].row, 9);
    EXPECT_EQ(totals->cells[0].sign, 0);
    EXPECT_EQ(totals->cells[1].sign, 1); // by class: the credit-sign child
    // The balance of a leaf's total is the last running balance above it.
    FormulaPtr balance = RunningBalanceTotalFormula(&f.r, kids[0], 3, 4, 0);
    // A running balance already includes the lines before it, so the total takes the last line's
    // cell, row 3, instead of a sum.
    ASSERT_EQ(balance->CellCount(), 1);
    EXPECT_EQ(balance->cells[0].row, 3);
    EXPECT_FALSE(RowTransSummaryFormula(&f.r, kids[1], 2, 5, 0, false)); // a heading, not a total
}

} // namespace
