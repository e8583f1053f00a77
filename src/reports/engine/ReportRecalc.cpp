/*
 * Fills in the totals and computed sub-columns of a report's cell table, in place.
 * RecalcReportCells wraps the report in a CellGrid and makes two passes over it. RecalcTree works
 * children first: leaf columns are summed down the rows, then total columns are summed across from
 * the children just finished. PctTotalTree follows because a percentage may divide by a total that
 * the first pass writes later. Throughout, an empty amount is not the same as zero: empty means
 * there is no figure, and it is kept apart from a real 0.
 */
#include "reports/engine/ReportRecalc.h"

#include <cmath>

namespace {

BalType Zero(BalKind kind) {
    BalType b;
    if (kind == kBalQty)
        b.SetZeroQty();
    return b;
}

BalType Empty(bool qty) {
    BalType b;
    if (qty)
        b.SetEmptyQty();
    else
        b.SetEmptyDollar();
    return b;
}

// A quantity holds a percentage to 16,777,215; a larger one is held as money, two decimals.
BalType PercentMagnitude(double value) {
    constexpr double kLargestQuantity = 16777215.99999;
    return Double2Bal(value, std::fabs(value) > kLargestQuantity ? kBalDollar : kBalQty, false);
}

BalType Percent(double value) {
    BalType b = PercentMagnitude(value);
    b.SetPercent(true);
    return b;
}

// The caller must rule out a zero y, since nothing here guards the division; Operate does so. 50
// of 200 gives 25.
BalType PercentOf(BalType x, BalType y) {
    return Percent(Bal2Double(x) * 100.0 / Bal2Double(y));
}

// Percent change of x against the base y.
BalType PercentChange(BalType x, BalType y) {
    // Zeros are settled first so that the base is never a zero divisor. From -40 to 0 counts as a
    // rise of 100, from 0 to -40 as a fall of 100.
    if (IsZero(x)) {
        if (IsZero(y))
            return Percent(0);
        return Percent(y.IsNegative() ? 100 : -100);
    }
    if (IsZero(y))
        return Percent(x.IsNegative() ? -100 : 100);
    const double diff = Bal2Double(x) - Bal2Double(y);
    // The size is rounded without its sign, and the sign then comes from the difference alone, so
    // a negative base does not turn it round: -50 against -100 has the difference 50 and gives
    // +50. The zero test keeps a tiny fall that rounds to 0 from becoming a negative zero.
    BalType b = BalRound(PercentMagnitude(std::fabs(diff * 100.0 / Bal2Double(y))), 0, 1);
    b.SetPercent(true);
    if (diff < 0 && !IsZero(b))
        b.SetNegative();
    return b;
}

BalType Ratio(BalType x, BalType y, bool asAmount) {
    if (x.IsEmpty() || y.IsEmpty())
        return Empty(false);
    // The order matters when both are zero: 0 to 0 gives a zero amount, while 5 to 0 has no ratio
    // and stays empty.
    if (IsZero(x))
        return Zero(kBalDollar);
    if (IsZero(y))
        return Empty(false);
    const BalType q = BalDivide(x, y);
    return asAmount ? Qnty2Bal(q) : q;
}

// An index of -1, which ends a chain or marks a missing parent, gives null here like any other
// index outside the array.
const Node* At(const Node* nodes, int32_t count, int32_t i) {
    return nodes && i >= 0 && i < count ? &nodes[i] : nullptr;
}

// The sub-columns of a column in chain order, or the one implicit sub-column 0.
template <typename F>
void ForEachSub(const CellGrid& grid, F&& f) {
    if (!grid.hasSubs()) {
        f(-1);
        return;
    }
    for (int32_t s = 0; s >= 0 && s < grid.subCount; s = grid.subs[s].next)
        f(s);
}

bool Marked(const Node* n, uint8_t Node::*flag) {
    return n && n->*flag;
}

} // namespace

// With 4 super columns and 3 sub-columns, row index 2, column index 1 and sub index 2 give 1 + 4 x
// 2 = 9, then 2 + 3 x 9 = 29. The sums are done in 64 bits so that a large table cannot overflow
// before the bounds check.
BalType* CellGrid::cell(int32_t rowNode, int32_t colNode, int32_t subNode) const {
    const Node* r = At(rows, rowCount, rowNode);
    const Node* c = At(cols, colCount, colNode);
    if (!r || !c || !cells)
        return nullptr;
    int64_t index = int64_t(c->cellIndex) + int64_t(superCols) * r->cellIndex;
    if (hasSubs()) {
        const Node* s = At(subs, subCount, subNode);
        if (!s)
            return nullptr;
        index = s->cellIndex + int64_t(subColumns) * index;
    }
    if (index < 0 || uint64_t(index) >= cellCount)
        return nullptr;
    return &cells[index].bal;
}

// The grid only borrows the report's arrays. Build a new one after the cells are resized, or its
// pointers are stale. Without a report or tree it stays empty and cell() returns null.
CellGrid CellGridOf(ReportDefType* report) {
    CellGrid g;
    if (!report || !report->tree)
        return g;
    const Tree& t = *report->tree;
    g.cells = report->cells.data();
    g.cellCount = report->cells.size();
    g.rows = t.rowNodes;
    g.rowCount = t.rowCount;
    g.cols = t.colNodes;
    g.colCount = t.colCount;
    g.subs = t.subColNodes;
    g.subCount = t.subColNodes ? t.subColCount : 0;
    g.superCols = t.colCount;
    g.subColumns = g.subCount > 0 ? g.subCount : 1;
    return g;
}

bool GetSetTreeData(const CellGrid& grid, int32_t rowNode, int32_t colNode, int32_t subNode, BalType* value,
                    bool write) {
    BalType* c = grid.cell(rowNode, colNode, subNode);
    if (!c || !value)
        return false;
    if (write)
        *c = *value;
    else
        *value = *c;
    return true;
}

// Recurses into each parent row, stores the parent's total in its cell and returns the sum of this
// chain for the level above. The sum starts empty, so a chain without figures stays empty rather
// than 0.
BalType TotalDown(const CellGrid& grid, int32_t firstRowNode, int32_t colNode, int32_t subNode) {
    BalType sum = Empty(false);
    const Node* col = At(grid.cols, grid.colCount, colNode);
    const Node* sub = grid.hasSubs() ? At(grid.subs, grid.subCount, subNode) : nullptr;
    if (!col)
        return sum;
    const bool noTotal = col->noTotalAmount || Marked(sub, &Node::noTotalAmount);
    const bool qty = col->quantity || Marked(sub, &Node::quantity);
    const bool nonZeroCol = col->nonZeroOnly || Marked(sub, &Node::nonZeroOnly);
    for (int32_t r = firstRowNode; r >= 0 && r < grid.rowCount; r = grid.rows[r].next) {
        const Node& row = grid.rows[r];
        BalType* cell = grid.cell(r, colNode, subNode);
        if (row.firstChild < 0) {
            if (!cell)
                continue;
            const BalType v = *cell;
            if (row.hidden || col->hidden) {
                // Not counted, but a figure under the total keeps it from showing blank.
                if (!v.IsEmpty() && sum.IsEmpty())
                    sum = Zero(v.GetKind());
                continue;
            }
            // Skipping a zero is not the same as adding it: a parent whose only figures are
            // skipped zeros keeps an empty total.
            if ((row.nonZeroOnly || nonZeroCol) && !v.IsEmpty() && IsZero(v))
                continue;
            const Node* parent = At(grid.rows, grid.rowCount, row.parent);
            // A flipped row counts against its siblings when it or its parent is a net figure: 100
            // and a flipped 30 give 70.
            if (row.flip == 1 && (row.netOfChildren || Marked(parent, &Node::netOfChildren)))
                sum = BalSubtract(sum, v);
            else
                sum = BalAdd(sum, v);
            continue;
        }
        BalType total = TotalDown(grid, row.firstChild, colNode, subNode);
        // For a top-level row the last child already holds the total, so summing the children
        // would count the figures twice. It is read after the recursion, when that child's own
        // cell is up to date.
        if (row.parent < 0 && col->lastIsTotal) {
            int32_t last = row.firstChild;
            while (grid.rows[last].next >= 0 && grid.rows[last].next < grid.rowCount)
                last = grid.rows[last].next;
            const BalType* lastCell = grid.cell(last, colNode, subNode);
            total = lastCell ? *lastCell : Zero(kBalDollar);
        }
        // The total is emptied before it is stored and added, so the levels above receive the
        // empty amount too.
        if (noTotal)
            total = Empty(qty);
        // A hidden parent still gets its own total; being hidden only keeps it out of the sum
        // above.
        if (cell)
            *cell = total;
        if (row.hidden || col->hidden) {
            if (!total.IsEmpty() && sum.IsEmpty())
                sum = Zero(total.GetKind());
            continue;
        }
        sum = BalAdd(sum, total);
    }
    return sum;
}

namespace {

// Reads the direct children only, so their cells must be final first. For a top-level column in a
// row marked lastIsTotal, the last child is the answer instead of the sum.
BalType SumChildren(const CellGrid& grid, const Node& col, int32_t row, int32_t targetSub) {
    BalType sum = Empty(false);
    int32_t last = -1;
    for (int32_t c = col.firstChild; c >= 0 && c < grid.colCount; c = grid.cols[c].next) {
        last = c;
        if (const BalType* v = grid.cell(row, c, targetSub))
            sum = BalAdd(sum, *v);
    }
    if (col.parent < 0 && grid.rows[row].lastIsTotal) {
        const BalType* v = last >= 0 ? grid.cell(row, last, targetSub) : nullptr;
        return v ? *v : Empty(false);
    }
    return sum;
}

// The denominator of a percent-of-total cell: the operand row in the same column, or the operand column in
// the same row.
const BalType* TotalOperand(const CellGrid& grid, const Node* target, int32_t row, int32_t colNode,
                            int32_t subA, int32_t subB) {
    // Here subB is not a sub-column but a row node or column node number, and subA is the
    // sub-column read in both cases.
    if (target && target->rowOperand)
        return grid.cell(subB, colNode, subA);
    return grid.cell(row, subB, subA);
}

BalType Operate(int32_t op, BalType x, BalType y, bool qty) {
    // Noted before the conversion to quantities, so the test is made on the figures as they were
    // stored.
    const bool anyEmpty = x.IsEmpty() || y.IsEmpty();
    switch (op) {
    case kOpAdd:
    case kOpDifference:
        if (qty) {
            x = Bal2Qnty(x);
            y = Bal2Qnty(y);
        }
        if (anyEmpty)
            return Empty(qty);
        return op == kOpAdd ? BalAdd(x, y) : BalSubtract(x, y);
    case kOpPercentage:
        if (anyEmpty)
            return Empty(false);
        if (IsZero(x))
            return Percent(0);
        // A figure over a zero base counts as 100 here, but as 0 in percent of total below.
        if (IsZero(y))
            return Percent(100);
        return PercentOf(x, y);
    case kOpPercentChange:
        return anyEmpty ? Empty(false) : PercentChange(x, y);
    case kOpPercentOfTotal:
        if (anyEmpty)
            return Empty(false);
        if (IsZero(x) || IsZero(y))
            return Percent(0);
        return PercentOf(x, y);
    case kOpRatio:
    case kOpRatioAsAmount:
        return Ratio(x, y, op == kOpRatioAsAmount);
    default:
        return x;
    }
}

} // namespace

void OperateAcross(const CellGrid& grid, int32_t colNode, int32_t targetSub, int32_t op, int32_t subA,
                   int32_t subB) {
    const Node* col = At(grid.cols, grid.colCount, colNode);
    if (!col || op == 7 || op == 9 || op == kOpNone)
        return;
    const Node* target = grid.hasSubs() ? At(grid.subs, grid.subCount, targetSub) : nullptr;
    const bool targetQty = col->quantity || Marked(target, &Node::quantity);
    // Goes through every row node by number, parents included. A ratio or percentage on a total
    // row is thus worked out from that row's own totals, not added up from the rows below it.
    for (int32_t r = 0; r < grid.rowCount; ++r) {
        BalType* out = grid.cell(r, colNode, targetSub);
        if (!out)
            continue;
        if (op == kOpSumChildren) {
            *out = SumChildren(grid, *col, r, targetSub);
            continue;
        }
        const BalType* x = grid.cell(r, colNode, subA);
        const BalType* y = op == kOpPercentOfTotal ? TotalOperand(grid, target, r, colNode, subA, subB)
                                                   : grid.cell(r, colNode, subB);
        const BalType empty = Empty(false);
        if (op == kOpCopy) {
            *out = x ? *x : empty;
            continue;
        }
        *out = Operate(op, x ? *x : empty, y ? *y : empty, targetQty || grid.rows[r].quantity);
    }
}

// Chain order is the order of calculation, so a computed sub-column has to come after its
// operands. Plain sub-columns are summed down in a leaf column and across in a total column; a
// copy sub-column is summed down in both.
void RecalcSubCol(const CellGrid& grid, int32_t colNode, bool totalColumn) {
    ForEachSub(grid, [&](int32_t s) {
        const Node* sub = s >= 0 ? &grid.subs[s] : nullptr;
        const int32_t op = sub ? int32_t(sub->computeOp) : kOpNone;
        if (op == kOpCopy || (op == kOpNone && !totalColumn))
            TotalDown(grid, 0, colNode, s);
        else if (op == kOpNone)
            OperateAcross(grid, colNode, s, kOpSumChildren, s, s);
        else
            OperateAcross(grid, colNode, s, op, sub->operandA, sub->operandB);
    });
}

void RecalcTree(const CellGrid& grid, int32_t firstColNode) {
    for (int32_t c = firstColNode; c >= 0 && c < grid.colCount; c = grid.cols[c].next) {
        const Node& col = grid.cols[c];
        if (col.firstChild < 0) {
            if (grid.hasSubs())
                RecalcSubCol(grid, c, false);
            else
                TotalDown(grid, 0, c, -1);
            continue;
        }
        RecalcTree(grid, col.firstChild);
        // A group without a total label has no total to fill, so its own cells are left alone; its
        // children have been done by now.
        if (col.totalLabel.kind == kLabelNone)
            continue;
        if (grid.hasSubs())
            RecalcSubCol(grid, c, true);
        else
            OperateAcross(grid, c, -1, kOpSumChildren, -1, -1);
    }
}

// Repeats only the percent-of-total cells. The first pass may have worked them out against a
// parent column that is written after its children, so those results are replaced here.
void PctTotalTree(const CellGrid& grid, int32_t firstColNode) {
    if (!grid.hasSubs())
        return;
    for (int32_t c = firstColNode; c >= 0 && c < grid.colCount; c = grid.cols[c].next) {
        if (grid.cols[c].firstChild >= 0)
            PctTotalTree(grid, grid.cols[c].firstChild);
        ForEachSub(grid, [&](int32_t s) {
            const Node& sub = grid.subs[s];
            if (sub.computeOp == uint32_t(kOpPercentOfTotal))
                OperateAcross(grid, c, s, kOpPercentOfTotal, sub.operandA, sub.operandB);
        });
    }
}

void RecalcReportCells(ReportDefType* report) {
    const CellGrid grid = CellGridOf(report);
    if (!grid.cells || grid.rowCount <= 0 || grid.colCount <= 0)
        return;
    // Both passes start at node 0, which must therefore head the column chain; TotalDown starts
    // the rows at node 0 as well.
    RecalcTree(grid, 0);
    PctTotalTree(grid, 0);
}
