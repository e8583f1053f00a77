#pragma once

// The total pass of a summary report: sums down the row tree, sums across the column tree and the
// computed sub-columns (differences, percentages, percent changes, ratios), run after the cells are filled
// and again after every live change. Main thread only.

#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportDef.h"

#include <cstdint>

// A report's cell table with its three axes. Cell (row node r, column node c, sub-column s) is at
// s.cellIndex + subColumns x (c.cellIndex + superCols x r.cellIndex); without a sub-column axis s is 0.
struct CellGrid {
    CellType* cells = nullptr;
    size_t cellCount = 0;
    Node* rows = nullptr;
    int32_t rowCount = 0;
    Node* cols = nullptr;
    int32_t colCount = 0;
    Node* subs = nullptr; // null without a sub-column axis
    int32_t subCount = 0;
    int32_t superCols = 0;  // cell-table columns per row, before sub-columns
    int32_t subColumns = 1; // at least one

    bool hasSubs() const { return subs && subCount > 0; }
    // The cell, or null when an index falls outside the table.
    BalType* cell(int32_t rowNode, int32_t colNode, int32_t subNode) const;
};

// The grid of a generated report: its tree's axes over its cells (the cells must already be sized).
CellGrid CellGridOf(ReportDefType* report);

// Operations of computed sub-columns.
enum : int32_t {
    kOpNone = 0,
    kOpAdd = 1,
    kOpDifference = 2,
    kOpPercentage = 3,
    kOpCopy = 4,
    kOpPercentChange = 5,
    kOpSumChildren = 6,
    kOpPercentOfTotal = 8,
    kOpRatio = 10,
    kOpRatioAsAmount = 11,
};

// Totals every column of the sibling chain that starts at firstColNode, children first.
void RecalcTree(const CellGrid& grid, int32_t firstColNode = 0);
// The sum of the row chain from firstRowNode for one column and sub-column; writes each parent's total.
BalType TotalDown(const CellGrid& grid, int32_t firstRowNode, int32_t colNode, int32_t subNode);
// The sub-columns of one column in chain order; a total column sums its children across.
void RecalcSubCol(const CellGrid& grid, int32_t colNode, bool totalColumn);
// One operation for every row: x from sub-column a, y from sub-column b, the result into target.
void OperateAcross(const CellGrid& grid, int32_t colNode, int32_t targetSub, int32_t op, int32_t subA,
                   int32_t subB);
// The percent-of-total sub-columns, once every total is in.
void PctTotalTree(const CellGrid& grid, int32_t firstColNode = 0);
// Both passes over a generated summary report.
void RecalcReportCells(ReportDefType* report);

// Reads (write false) or writes one cell by row node, column node and sub-column; false when it is outside
// the table.
bool GetSetTreeData(const CellGrid& grid, int32_t rowNode, int32_t colNode, int32_t subNode, BalType* value,
                    bool write);
