/*
 * Describes report cells as formulas over other cells, so that totals, balances and percentages
 * can be expressed by reference instead of by value. Two coordinate systems meet here: entries and
 * column indexes address the report's own tables, while formulas hold visible rows and output
 * columns, reached through MapRow, VisibleRowOfEntry and OutputColumn. The single-cell builders
 * return a formula, or null when the cell has none. The FillIn functions call them for one line or
 * footer and collect the results by output column in a CTransFormula. Forecast balances also
 * depend on a row remembered in the report between calls.
 */
#include "reports/engine/ReportFormulas.h"

#include "reports/engine/ReportRecalc.h"

namespace {

constexpr uint16_t kSlotSummary = 54;

// Answers null for a missing tree or an index out of range, so callers can pass a parent of -1 or
// an entry's node id unchecked.
const Node* RowNode(const Report* r, int32_t i) {
    const Tree* t = r->pTree;
    return t && t->rowNodes && i >= 0 && i < t->rowCount ? &t->rowNodes[i] : nullptr;
}

const Node* ColNode(const Report* r, int32_t i) {
    const Tree* t = r->pTree;
    return t && t->colNodes && i >= 0 && i < t->colCount ? &t->colNodes[i] : nullptr;
}

const Node* SubNode(const Report* r, int32_t i) {
    const Tree* t = r->pTree;
    return t && t->subColNodes && i >= 0 && i < t->subColCount ? &t->subColNodes[i] : nullptr;
}

// The column entry of a column node and sub-column; -1 when there is none.
int32_t FindColumn(const Report* r, int32_t node, int32_t sub) {
    // Hidden columns are found too, so a caller that needs a visible operand has to test `shown`
    // itself.
    for (int32_t c = r->rowHeaders; c < NumCols(r); ++c)
        if (r->cols[size_t(c)].nodeId == node && r->cols[size_t(c)].subIndex == sub)
            return c;
    return -1;
}

// A lines entry takes one visible row per line, and still one when it has no lines; other entries
// take exactly one. Walks that convert between entries and visible rows must all use this height.
int32_t VisibleRows(const RowEntry& e) {
    return e.kind == kEntryLines ? std::max(1, e.lineCount) : 1;
}

// oneRow and oneColumn tell whether the operands lie in a single row or column. `sign` belongs to
// the whole formula; the operands get their own signs in AddSigned.
FormulaPtr NewFormula(bool oneRow, bool oneColumn, uint8_t sign) {
    auto f = std::make_unique<ReportCellFormulaType>();
    f->oneRow = oneRow;
    f->oneColumn = oneColumn;
    f->sign = sign;
    return f;
}

// The operator is stored on the cell before it, so the new cell's `op` goes to its predecessor and
// the last cell ends with kFormulaNone. For A - B, A holds the subtraction and B holds none. The
// first cell's `op` is dropped, which lets loops pass kFormulaAdd for every cell.
void AddSigned(ReportCellFormulaType& f, int32_t column, int32_t row, FormulaOperator op, bool sign) {
    if (!f.cells.empty())
        f.cells.back().op = op;
    f.AddCell(column, row);
    f.SetLast(kFormulaNone, sign ? 1 : 0);
}

// Each entry above the one drawn at visible row `row`, with the first visible row it takes, nearest first;
// stops when f answers false.
template <typename F>
void WalkUp(const Report* r, int32_t entry, int32_t row, F&& f) {
    // `row` must be the first visible row of `entry`. The height is taken off before f is called,
    // so f gets the top row of the entry above: from row 9, a three-line entry is reported at 6,
    // and a one-row entry above it at 5.
    int32_t v = row;
    for (int32_t e = entry - 1; e >= 0; --e) {
        v -= VisibleRows(r->rows[size_t(e)]);
        if (!f(e, v))
            return;
    }
}

// Sums the heights of the entries before this one: with heights 1, 3 and 1, entry 3 begins at
// visible row 5.
int32_t VisibleRowOfEntry(const Report* r, int32_t entry) {
    int32_t v = 0;
    for (int32_t e = 0; e < entry && e < NumRows(r); ++e)
        v += VisibleRows(r->rows[size_t(e)]);
    return v;
}

int32_t SlotOut(const Report* r, uint16_t slot) {
    return OutputColumn(r, TransSlotColumn(r, slot));
}

// Only a flip of 1 counts here; a flip of 2 depends on the report format and is resolved in
// FillInTransFormulaLine.
uint8_t NodeSign(const Report* r, int32_t node) {
    const Node* n = RowNode(r, node);
    return n && n->flip == 1 ? 1 : 0;
}

} // namespace

// Drops null formulas and columns outside 1 to size - 1, so callers can pass a builder's null
// result or an OutputColumn of -1 straight in. `count` is the number of columns filled: replacing
// a formula doesn't raise it.
void CTransFormula::Put(int32_t column, FormulaPtr f) {
    if (!f || column <= 0 || column >= int32_t(formulas.size()))
        return;
    if (!formulas[size_t(column)])
        ++count;
    formulas[size_t(column)] = std::move(f);
}

// Data columns are numbered from 1, counting shown ones only; row headers land at 0 and below.
// With two row headers and column 3 hidden, column 1 gives 0, column 2 gives 1, column 3 gives -1
// and column 4 gives 2. Callers that need a data column therefore test for a result above 0.
int32_t OutputColumn(const Report* r, int32_t col) {
    if (!r || col < 0 || col >= NumCols(r) || !r->cols[size_t(col)].shown)
        return -1;
    if (col < r->rowHeaders)
        return col - r->rowHeaders + 1;
    int32_t n = 1;
    for (int32_t c = r->rowHeaders; c < col; ++c)
        n += r->cols[size_t(c)].shown ? 1 : 0;
    return n;
}

int32_t TransSlotColumn(const Report* r, uint16_t slot) {
    // A slot is an entry of the report's column dictionary; its columns carry the entry's column id.
    const TransDict* dict = r && r->pTree ? r->pTree->transDict : nullptr;
    // Without a dictionary, or with a slot past its end, the slot number itself is taken as the
    // column id.
    const uint16_t id = dict && slot < dict->entries.size() ? uint16_t(dict->entries[slot].colID) : slot;
    for (int32_t c = 0; c < NumCols(r); ++c)
        if (r->cols[size_t(c)].dataId == id && r->cols[size_t(c)].shown && c >= r->rowHeaders)
            return c;
    return -1;
}

// Operand order matters for subtraction and division: columnX is on the left. Columns 2 and 3 at
// row 7 give (2,7) op (3,7).
FormulaPtr SimpleTwoOperFormula(int32_t columnX, int32_t columnY, int32_t row, FormulaOperator op) {
    FormulaPtr f = NewFormula(true, false, 0);
    f->pairwise = true;
    AddSigned(*f, columnX, row, kFormulaNone, false);
    AddSigned(*f, columnY, row, op, false);
    return f;
}

// A balance is the balance one row up plus this row's amount: with amount in column 4 and balance
// in 5, row 6 gives (5,5) + (4,6).
FormulaPtr RunningBalanceFormula(int32_t amountColumn, int32_t balanceColumn, int32_t row, bool total) {
    if (row > 0 && !total) {
        FormulaPtr f = NewFormula(false, false, 0);
        f->pairwise = true;
        AddSigned(*f, balanceColumn, row - 1, kFormulaNone, false);
        AddSigned(*f, amountColumn, row, kFormulaAdd, false);
        return f;
    }
    // Row 0 has no balance above it, and a total line doesn't continue one, so both refer to the
    // amount alone.
    FormulaPtr f = NewFormula(false, true, 0);
    f->AddCell(amountColumn, row);
    return f;
}

// Works on fixed output columns as 1 + 3 - 2: values 100, 30 and 20 in columns 1, 2 and 3 give 100
// + 20 - 30 = 90. The subtracted cell comes last because its operator sits on the cell before it.
FormulaPtr CashFlowInflowFormula(int32_t row) {
    FormulaPtr f = NewFormula(true, false, 0);
    f->pairwise = true;
    AddSigned(*f, 1, row, kFormulaNone, false);
    AddSigned(*f, 3, row, kFormulaAdd, false);
    AddSigned(*f, 2, row, kFormulaSubtract, false);
    return f;
}

// Handles columns calculated from other columns of the same row, percentages of a total row or
// column, and parent columns that sum their children. Other columns give null. The report row
// `entry` decides the flip signs, while the cells carry the visible `row`.
FormulaPtr GetSummaryColFormula(const Report* r, int32_t col, int32_t row) {
    if (!r || col < 0 || col >= NumCols(r))
        return nullptr;
    const ColEntry& c = r->cols[size_t(col)];
    const int32_t entry = MapRow(r->hVRows, row);
    const Node* sub = SubNode(r, c.subIndex);
    const Node* node = ColNode(r, c.nodeId);
    if ((c.kind == kEntryPercent || c.kind == kEntryDifference || c.kind == kEntryPctChange) && sub) {
        const FormulaOperator op = c.kind == kEntryPercent      ? kFormulaRatio
                                   : c.kind == kEntryDifference ? kFormulaSubtract
                                                                : kFormulaGrowth;
        FormulaPtr f = NewFormula(true, false, GetFlipSign(r, col, entry));
        f->pairwise = true;
        // Both operands are sub-columns of the same column node, so a comparison never mixes two
        // nodes.
        const int32_t a = FindColumn(r, c.nodeId, sub->operandA);
        const int32_t b = FindColumn(r, c.nodeId, sub->operandB);
        // A missing or hidden operand can't be referred to. The formula is then returned without
        // cells, which callers must tell apart from null, the answer for a column that isn't
        // calculated.
        if (a < 0 || b < 0 || !r->cols[size_t(a)].shown || !r->cols[size_t(b)].shown)
            return f;
        AddSigned(*f, OutputColumn(r, a), row, kFormulaNone, GetFlipSign(r, a, entry));
        AddSigned(*f, OutputColumn(r, b), row, op, GetFlipSign(r, b, entry));
        return f;
    }
    if (c.kind == kEntryPctOfTotal && sub) {
        // With rowOperand the cell is divided by the same column in a total row, so the operands
        // share a column; otherwise by a total column in the same row, so they share a row.
        FormulaPtr f = NewFormula(!sub->rowOperand, sub->rowOperand, GetFlipSign(r, col, entry));
        f->pairwise = true;
        const int32_t a = FindColumn(r, c.nodeId, sub->operandA);
        if (a < 0 || !r->cols[size_t(a)].shown)
            return f;
        if (sub->rowOperand) {
            const Node* total = RowNode(r, sub->operandB);
            if (!total || total->hidden || total->rowPosition < 0)
                return f;
            // rowPosition indexes the report's entries, and was checked for -1 above because a
            // node may have no entry.
            const int32_t t = total->rowPosition;
            // Only data and total entries can be the divisor; a heading or a lines entry leaves
            // the formula empty.
            if (r->rows[size_t(t)].kind != kEntryData && r->rows[size_t(t)].kind != kEntryTotal)
                return f;
            AddSigned(*f, OutputColumn(r, a), row, kFormulaNone, GetFlipSign(r, a, entry));
            AddSigned(*f, OutputColumn(r, a), t, kFormulaDivide, GetFlipSign(r, a, t));
            return f;
        }
        const Node* total = ColNode(r, sub->operandB);
        // operandB is a column node here, not a sub-column as in the comparisons above; operandA
        // picks the same sub-column under it.
        const int32_t t = total && !total->hidden ? FindColumn(r, sub->operandB, sub->operandA) : -1;
        if (t < 0)
            return f;
        AddSigned(*f, OutputColumn(r, a), row, kFormulaNone, GetFlipSign(r, a, entry));
        AddSigned(*f, OutputColumn(r, t), row, kFormulaDivide, GetFlipSign(r, t, entry));
        return f;
    }
    // From here on the column can only be a sum, so one whose node has no children has nothing to
    // add up and gets null.
    if (!node || node->firstChild < 0)
        return nullptr;
    FormulaPtr f = NewFormula(true, false, GetFlipSign(r, col, entry));
    // Children are matched on the same sub-column. Hidden ones and those of calculated kinds are
    // left out, so percentages are not added: data children shown in columns 2 and 3 give 2 + 3.
    for (int32_t ch = node->firstChild; ch >= 0; ch = r->pTree->colNodes[ch].next) {
        const int32_t cc = FindColumn(r, ch, c.subIndex);
        if (cc < 0 || !r->cols[size_t(cc)].shown)
            continue;
        const int32_t kind = r->cols[size_t(cc)].kind;
        if (kind == kEntryData || kind == kEntryTotal)
            AddSigned(*f, OutputColumn(r, cc), row, kFormulaAdd, GetFlipSign(r, cc, entry));
    }
    return f;
}

namespace {

// The sign of a cell a total row sums: its flip sign, or in the sign-class mode set only when the cell is
// not flipped and the node deciding it (the child for a total row, the child's parent for any other row)
// has sign class 1 and is marked to subtract.
bool TotalCellSign(const Report* r, int32_t col, int32_t entry, const Node& decider, bool byClass) {
    const bool flipped = GetFlipSign(r, col, entry);
    if (!byClass)
        return flipped;
    return !flipped && decider.flip == 1 && decider.netOfChildren;
}

// The rows of the owner's children above the total row; children without a row of their own are walked
// into when `descend`.
void AddChildRows(const Report* r, int32_t col, int32_t entry, int32_t out, const Node& owner, bool byClass,
                  bool descend, ReportCellFormulaType& f) {
    for (int32_t ch = owner.firstChild; ch >= 0; ch = r->pTree->rowNodes[ch].next) {
        const Node& child = r->pTree->rowNodes[ch];
        // A hidden child drops out with everything below it, unlike a child that merely has no
        // row, whose own children may be counted in its place.
        if (child.hidden)
            continue;
        if (child.rowPosition < 0) {
            if (descend && child.firstChild >= 0)
                AddChildRows(r, col, entry, out, child, byClass, descend, f);
            continue;
        }
        // Rows at or below the total are left out; including them could make the formula refer to
        // itself.
        if (child.rowPosition >= entry)
            continue;
        const EntryType kind = r->rows[size_t(child.rowPosition)].kind;
        // A child with its own total row is added through that total, and its detail is not
        // walked, so nothing is counted twice.
        if (kind == kEntryData || kind == kEntryTotal)
            AddSigned(f, out, child.rowPosition, kFormulaAdd,
                      TotalCellSign(r, col, child.rowPosition, kind == kEntryTotal ? child : owner, byClass));
    }
}

} // namespace

// Sums the node's own heading, if it carries data, and then the rows of its children. With such a
// heading at entry 3, children at 4 and 5 and the total at 6, the result is 3 + 4 + 5. Rows that
// aren't totals give null.
FormulaPtr GetSummaryRowFormula(const Report* r, int32_t col, int32_t row) {
    const int32_t entry = r ? MapRow(r->hVRows, row) : -1;
    if (entry < 0 || entry >= NumRows(r) || r->rows[size_t(entry)].kind != kEntryTotal)
        return nullptr;
    const Node* node = RowNode(r, r->rows[size_t(entry)].nodeId);
    if (!node)
        return nullptr;
    const int32_t out = OutputColumn(r, col);
    const bool byClass = node->subtractByClass;
    const bool flipped = GetFlipSign(r, col, entry);
    FormulaPtr f = NewFormula(false, true, byClass ? (!flipped && node->netOfChildren) : flipped);
    // Searches upward for the nearest heading of this node that has data. It is added before the
    // children, so the operands run from top to bottom in the usual layout.
    for (int32_t above = entry - 1; above >= 0; --above) {
        const RowEntry& e = r->rows[size_t(above)];
        if (e.nodeId == node->index && e.kind == kEntryHeading && e.dataIndex >= 0) {
            AddSigned(*f, out, above, kFormulaAdd, TotalCellSign(r, col, above, *node, byClass));
            break;
        }
    }
    // In the sign-class mode, or when the node asks for grandchildren, children without a row are
    // replaced by their descendants; otherwise they contribute nothing.
    AddChildRows(r, col, entry, out, *node, byClass, byClass || node->withGrandchildren, *f);
    return f;
}

// Serves output columns 4 and 5 only; others get null. Column 4 is the row's net flow, or a sum on
// total rows, and column 5 is the running balance. Column 5 must be asked for from the top row
// down, because the grand total uses the balance row recorded by earlier calls.
FormulaPtr GetCashFlowForecastFormula(Report* r, int32_t outputColumn, int32_t row) {
    if (!r || (outputColumn != 4 && outputColumn != 5))
        return nullptr;
    const int32_t entry = MapRow(r->hVRows, row);
    if (entry < 0 || entry >= NumRows(r))
        return nullptr;
    const RowEntry& e = r->rows[size_t(entry)];
    if (outputColumn == 4 && e.kind == kEntryTotal) {
        // GetSummaryRowFormula takes a report column index, so the column shown as output column 4
        // has to be looked up.
        for (int32_t c = r->rowHeaders; c < NumCols(r); ++c)
            if (OutputColumn(r, c) == 4)
                return GetSummaryRowFormula(r, c, row);
        return nullptr;
    }
    // At row 0 the balance has no predecessor, so column 5 uses the same three-column formula as
    // column 4.
    if (outputColumn == 4 || row == 0)
        return CashFlowInflowFormula(row);
    // The grand total repeats the last recorded balance, since adding up running balances would
    // count earlier flows again. With none recorded, the formula has no cells.
    if (e.grandTotal) {
        FormulaPtr f = NewFormula(false, true, 0);
        if (r->lastBalanceRow >= 0)
            f->AddCell(5, r->lastBalanceRow);
        return f;
    }
    // Remembered for the grand total row, which may be separated from the last balance by other
    // rows.
    r->lastBalanceRow = row;
    return RunningBalanceFormula(4, 5, row, false);
}

// A node without children totals its own lines as a range; a node with children adds up their
// total rows. `row` is the visible row of the total, and at least one entry must stand above it.
FormulaPtr RowTransSummaryFormula(const Report* r, int32_t nodeIndex, int32_t outputColumn, int32_t row,
                                  uint8_t sign, bool byClass) {
    const Node* node = r ? RowNode(r, nodeIndex) : nullptr;
    const int32_t entry = node ? MapRow(r->hVRows, row) : -1;
    if (!node || entry <= 0 || entry >= NumRows(r))
        return nullptr;
    if (node->firstChild < 0) {
        // The lines must be directly above the total and belong to the same node; otherwise the
        // range would cover foreign rows, so null is returned.
        const RowEntry& above = r->rows[size_t(entry - 1)];
        if (above.kind != kEntryLines || above.nodeId != nodeIndex)
            return nullptr;
        FormulaPtr f = NewFormula(false, true, sign);
        f->explicitRange = true;
        // Only the two ends are stored and explicitRange marks them as such: a total at row 12
        // over 4 lines gives rows 8 and 11. A single line makes both ends the same cell.
        const int32_t lines = std::max(1, above.lineCount);
        // The operator between two cells sits on the first: the lines from the first to the last.
        AddSigned(*f, outputColumn, row - lines, kFormulaNone, sign);
        AddSigned(*f, outputColumn, row - 1, kFormulaAdd, sign);
        return f;
    }
    // Walk up from the total row, counting visible rows, and take the children's total rows.
    FormulaPtr f = NewFormula(false, true, sign);
    std::vector<std::pair<int32_t, bool>> cells;
    int32_t v = row;
    for (int32_t e = entry - 1; e >= 0; --e) {
        const RowEntry& re = r->rows[size_t(e)];
        // Lowered before the skip below, so entries without a row node still count toward the
        // visible position.
        v -= VisibleRows(re);
        const Node* owner = RowNode(r, re.nodeId);
        if (!owner)
            continue;
        // The node's own heading bounds its section; nothing above it belongs to this total.
        if (re.nodeId == nodeIndex && re.kind == kEntryHeading)
            break;
        // Only direct children count, as their totals already contain the deeper levels. By class,
        // the sign of a cell comes from the child's flip; otherwise the formula's own sign is used
        // for all cells.
        if (re.kind == kEntryTotal && owner->parent == nodeIndex)
            cells.emplace_back(v, byClass ? owner->flip == 1 : sign != 0);
    }
    // The walk collected the rows from the bottom up, so they are added in reverse to run from top
    // to bottom.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        AddSigned(*f, outputColumn, it->first, kFormulaAdd, it->second);
    return f;
}

// For a leaf with detail lines the closing balance is simply the cell above, because the last line
// already holds the accumulated balance. Parents, and nodes without detail lines, need the sum
// from RowTransSummaryFormula.
FormulaPtr RunningBalanceTotalFormula(const Report* r, int32_t nodeIndex, int32_t outputColumn, int32_t row,
                                      uint8_t sign) {
    const Node* node = r ? RowNode(r, nodeIndex) : nullptr;
    if (!node)
        return nullptr;
    if (node->firstChild >= 0 || node->noDetailLines)
        return RowTransSummaryFormula(r, nodeIndex, outputColumn, row, sign, true);
    FormulaPtr f = NewFormula(false, true, sign);
    f->AddCell(outputColumn, row - 1);
    return f;
}

// Builds the amount and balance formulas of one transaction line. Amount is quantity times rate
// when both columns are shown, otherwise debit minus credit. Columns that can't be expressed this
// way stay without a formula.
std::unique_ptr<CTransFormula> FillInTransFormulaLine(const Report* r, const TransFill& fill) {
    auto out = std::make_unique<CTransFormula>();
    const int32_t amount = TransSlotColumn(r, kSlotAmount);
    const int32_t row = fill.visibleRow;
    // Amount formulas are limited to a basis of 0; the running balance further down is built for
    // any basis.
    if (amount >= 0 && r->hReport && r->hReport->basis == 0) {
        const int32_t qty = TransSlotColumn(r, kSlotQuantity);
        const int32_t rate = TransSlotColumn(r, kSlotRate);
        const int32_t debit = TransSlotColumn(r, kSlotDebit);
        const int32_t credit = TransSlotColumn(r, kSlotCredit);
        const bool noQtyFormula =
            fill.txView == 18 || fill.txView == 20 || fill.txView == 22 || fill.txView == 23 || fill.qtyEmpty;
        if (qty >= 0 && rate >= 0) {
            // Nested rather than joined to the outer test: when quantity and rate are shown but
            // not usable, the debit and credit branch must not take over.
            if (!noQtyFormula)
                out->Put(OutputColumn(r, amount),
                         SimpleTwoOperFormula(OutputColumn(r, qty), OutputColumn(r, rate), row,
                                              kFormulaMultiplyIfNumber));
        } else if (debit >= 0 && credit >= 0) {
            FormulaPtr f =
                SimpleTwoOperFormula(OutputColumn(r, debit), OutputColumn(r, credit), row, kFormulaSubtract);
            const Node* node = RowNode(r, fill.nodeId);
            const ReportFormat* format = r->format();
            // A flip of 2 reverses the sign only when the format's kFlipSign is set, whereas a
            // flip of 1 always does.
            const bool classFlip =
                node &&
                (node->flip == 1 || (node->flip == 2 && format && format->flags[ReportFormat::kFlipSign]));
            // Two reversals cancel: a flipped node in a tree that negates amounts gives sign 0,
            // and either one alone gives 1.
            f->sign = classFlip != (r->pTree && r->pTree->negateAmounts) ? 1 : 0;
            out->Put(OutputColumn(r, amount), std::move(f));
        }
    }
    const int32_t balance = TransSlotColumn(r, kSlotBalance);
    // Needs both columns, since each balance refers to the amount in its own row.
    if (balance >= 0 && amount >= 0)
        out->Put(
            OutputColumn(r, balance),
            RunningBalanceFormula(OutputColumn(r, amount), OutputColumn(r, balance), row, fill.totalRow));
    return out;
}

// Builds the total cells under a node. Summed columns go through RowTransSummaryFormula and the
// balance through RunningBalanceTotalFormula, because a leaf's balances are carried down rather
// than added.
std::unique_ptr<CTransFormula> FillInTransFormulaFooter(const Report* r, const TransFill& fill) {
    auto out = std::make_unique<CTransFormula>();
    const Node* node = RowNode(r, fill.nodeId);
    const uint8_t sign = node && node->flip == 1 ? 1 : 0;
    struct Slot {
        uint16_t slot;
        bool byClass;
    };
    // byClass is off for debit and credit, so children's cells there all take the footer's sign;
    // in the other columns each child's own flip decides.
    for (const Slot s : {Slot{kSlotSummary, true}, Slot{kSlotDebit, false}, Slot{kSlotCredit, false},
                         Slot{kSlotAmount, true}, Slot{kSlotQuantity, true}}) {
        const int32_t c = TransSlotColumn(r, s.slot);
        if (c >= 0)
            out->Put(OutputColumn(r, c), RowTransSummaryFormula(r, fill.nodeId, OutputColumn(r, c),
                                                                fill.visibleRow, sign, s.byClass));
    }
    const int32_t balance = TransSlotColumn(r, kSlotBalance);
    if (balance >= 0)
        out->Put(OutputColumn(r, balance),
                 RunningBalanceTotalFormula(r, fill.nodeId, OutputColumn(r, balance), fill.visibleRow, sign));
    return out;
}

// Sums the single lines of the direct children, not their totals, together with the node's heading
// row. Cell signs come from the row entries, and the formula's sign from the node.
FormulaPtr RowTransHistoryFormula(const Report* r, int32_t nodeIndex, int32_t outputColumn, int32_t row) {
    const Node* node = r ? RowNode(r, nodeIndex) : nullptr;
    const int32_t entry = node ? MapRow(r->hVRows, row) : -1;
    if (!node || entry < 0)
        return nullptr;
    FormulaPtr f = NewFormula(false, true, NodeSign(r, nodeIndex));
    std::vector<std::pair<int32_t, bool>> cells;
    WalkUp(r, entry, row, [&](int32_t e, int32_t v) {
        const RowEntry& re = r->rows[size_t(e)];
        const Node* owner = RowNode(r, re.nodeId);
        if (re.nodeId == nodeIndex && re.kind == kEntryHeading) {
            cells.emplace_back(v, re.signClass1 != 0);
            return false;
        }
        if (re.kind == kEntryLines && owner && owner->parent == nodeIndex)
            for (int32_t k = VisibleRows(re) - 1; k >= 0; --k)
                cells.emplace_back(v + k, re.signClass1 != 0);
        return true;
    });
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        AddSigned(*f, outputColumn, it->first, kFormulaAdd, it->second);
    return f;
}

// Adds the node's heading and one row for each direct child found above, all unsigned. Deeper
// levels are left to the children's own rows.
FormulaPtr ColInvSummaryFormula(const Report* r, int32_t nodeIndex, int32_t outputColumn, int32_t row) {
    const Node* node = r ? RowNode(r, nodeIndex) : nullptr;
    const int32_t entry = node ? MapRow(r->hVRows, row) : -1;
    if (!node || entry < 0)
        return nullptr;
    FormulaPtr f = NewFormula(false, true, 0);
    std::vector<int32_t> rows;
    WalkUp(r, entry, row, [&](int32_t e, int32_t v) {
        const RowEntry& re = r->rows[size_t(e)];
        const Node* owner = RowNode(r, re.nodeId);
        if (re.nodeId == nodeIndex && re.kind == kEntryHeading) {
            rows.push_back(v);
            return false;
        }
        // A child without a total label is represented by its lines entry, taken at that entry's
        // first visible row; the others by their total row.
        if (owner && owner->parent == nodeIndex &&
            (re.kind == kEntryTotal || (re.kind == kEntryLines && owner->totalLabel.kind == kLabelNone)))
            rows.push_back(v);
        return true;
    });
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        AddSigned(*f, outputColumn, *it, kFormulaAdd, false);
    return f;
}

// A leaf takes its closing value as RunningBalanceTotalFormula does. A node with children uses the
// summary sum, which needs the output column translated back to a report column index; null if no
// shown column matches.
FormulaPtr ColInvDetailTotalFormula(const Report* r, int32_t nodeIndex, int32_t outputColumn, int32_t row) {
    const Node* node = r ? RowNode(r, nodeIndex) : nullptr;
    if (!node)
        return nullptr;
    if (node->firstChild < 0)
        return RunningBalanceTotalFormula(r, nodeIndex, outputColumn, row, 0);
    for (int32_t c = 0; c < NumCols(r); ++c)
        if (OutputColumn(r, c) == outputColumn)
            return GetSummaryRowFormula(r, c, row);
    return nullptr;
}

FormulaPtr PercentTotalFormula(const Report* r, int32_t nodeIndex, int32_t outputColumn, int32_t row) {
    const Node* node = r ? RowNode(r, nodeIndex) : nullptr;
    if (!node)
        return nullptr;
    // Climbs to the outermost ancestor, so a percentage is of the whole top-level group and not of
    // the nearest parent.
    int32_t top = nodeIndex;
    while (RowNode(r, top) && RowNode(r, top)->parent >= 0)
        top = RowNode(r, top)->parent;
    for (int32_t e = 0; e < NumRows(r); ++e) {
        const RowEntry& re = r->rows[size_t(e)];
        // The first data or total entry of that ancestor is the divisor; its headings and lines
        // are passed over.
        if (re.nodeId != top || (re.kind != kEntryData && re.kind != kEntryTotal))
            continue;
        FormulaPtr f = NewFormula(false, true, 0);
        f->pairwise = true;
        AddSigned(*f, outputColumn, row, kFormulaNone, false);
        // The entry index must become a visible row, as multi-line entries push later rows down.
        // Row 7 against a top total at visible row 20 gives (c,7) / (c,20).
        AddSigned(*f, outputColumn, VisibleRowOfEntry(r, e), kFormulaDivide, false);
        return f;
    }
    return nullptr;
}

std::unique_ptr<CTransFormula> FillInTransHistoryFormulaFooter(const Report* r, const TransFill& fill) {
    auto out = std::make_unique<CTransFormula>();
    // Testing for a column above 0 skips slots that are not shown.
    for (uint16_t slot : {uint16_t(kSlotAmount), uint16_t(63)})
        if (const int32_t c = SlotOut(r, slot); c > 0)
            out->Put(c, RowTransHistoryFormula(r, fill.nodeId, c, fill.visibleRow));
    return out;
}

// Builds the formulas of one line where some columns build on others: 13 runs on from 10, 19 is 13
// times 18, 17 is the share of 16 and 20 the share of 19. A formula is left out when a column it
// refers to isn't shown.
std::unique_ptr<CTransFormula> FillInInvFormulaLine(const Report* r, const TransFill& fill) {
    auto out = std::make_unique<CTransFormula>();
    const int32_t row = fill.visibleRow;
    const int32_t amount = SlotOut(r, 10), balance = SlotOut(r, 13);
    // nonLine suppresses only the running balance; the product and the percentages are still built
    // for such rows.
    if (amount > 0 && balance > 0 && !fill.nonLine)
        out->Put(balance, RunningBalanceFormula(amount, balance, row, false));
    if (const int32_t c = SlotOut(r, 17), base = SlotOut(r, 16); c > 0 && base > 0)
        out->Put(c, PercentTotalFormula(r, fill.nodeId, base, row));
    if (const int32_t c = SlotOut(r, 19), price = SlotOut(r, 18); c > 0 && balance > 0 && price > 0)
        out->Put(c, SimpleTwoOperFormula(balance, price, row, kFormulaMultiply));
    if (const int32_t c = SlotOut(r, 20), base = SlotOut(r, 19); c > 0 && base > 0)
        out->Put(c, PercentTotalFormula(r, fill.nodeId, base, row));
    return out;
}

// Each listed slot refers to the same rows through ColInvSummaryFormula, in its own column.
std::unique_ptr<CTransFormula> FillInInvFormulaFooter(const Report* r, const TransFill& fill) {
    auto out = std::make_unique<CTransFormula>();
    for (uint16_t slot : {14, 13, 16, 17, 19, 20, 23}) {
        const int32_t c = SlotOut(r, slot);
        if (c <= 0)
            continue;
        FormulaPtr f = ColInvSummaryFormula(r, fill.nodeId, c, fill.visibleRow);
        // Slots 17 and 20 hold percentages, as FillInInvFormulaLine shows, and get a different
        // operation over the same rows. The null test is needed because the builder gives nothing
        // for an unknown node or row.
        if (f && (slot == 17 || slot == 20))
            f->operation = 4;
        out->Put(c, std::move(f));
    }
    return out;
}

// Slots 13 and 16 choose between closing value and sum by whether the node has children. Slot 26
// is always a sum and takes the node's sign for its cells.
std::unique_ptr<CTransFormula> FillInInvDetailFormulaFooter(const Report* r, const TransFill& fill) {
    auto out = std::make_unique<CTransFormula>();
    for (uint16_t slot : {13, 16})
        if (const int32_t c = SlotOut(r, slot); c > 0)
            out->Put(c, ColInvDetailTotalFormula(r, fill.nodeId, c, fill.visibleRow));
    if (const int32_t c = SlotOut(r, 26); c > 0)
        out->Put(c,
                 RowTransSummaryFormula(r, fill.nodeId, c, fill.visibleRow, NodeSign(r, fill.nodeId), false));
    return out;
}

std::unique_ptr<CTransFormula> FillInVehicleFormulaFooter(const Report* r, const TransFill& fill) {
    auto out = std::make_unique<CTransFormula>();
    // Slot 14 applies the node's own sign to the children's totals; 7 and 16 follow each child's
    // flip.
    for (uint16_t slot : {7, 14, 16})
        if (const int32_t c = SlotOut(r, slot); c > 0)
            out->Put(c, RowTransSummaryFormula(r, fill.nodeId, c, fill.visibleRow, NodeSign(r, fill.nodeId),
                                               slot != 14));
    return out;
}

std::unique_ptr<CTransFormula> FillInTimeFormulaFooter(const Report* r, const TransFill& fill) {
    auto out = std::make_unique<CTransFormula>();
    const Node* node = RowNode(r, fill.nodeId);
    // A node whose key is 0 gets no total formula, even when the column is shown.
    if (const int32_t c = SlotOut(r, 7); c > 0 && node && node->key != 0)
        out->Put(c,
                 RowTransSummaryFormula(r, fill.nodeId, c, fill.visibleRow, NodeSign(r, fill.nodeId), false));
    return out;
}
