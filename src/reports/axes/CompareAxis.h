#pragma once

// The comparison axis of summary reports: the sub-columns under every column (quantity, amount, the
// previous period's, previous year's and year-to-date figures, their differences and percentage changes,
// percentages of totals, budgets), the computed nodes the total pass evaluates, and the three small account
// axes of the graphs. Main thread only.

#include "reports/engine/AxisTree.h"

#include <cstdint>

// Sub-column node types.
enum : int16_t {
    kSubAmount = 59,
    kSubPrevPeriod = 60,
    kSubPrevYear = 61,
    kSubYearToDate = 62,
    kSubDifference = 63,
    kSubPercent = 64,
    kSubBudget = 76,
    kSubQty = 88,
    kSubQtyPrevPeriod = 89,
    kSubQtyPrevYear = 90,
    kSubCogs = 123,
};
// Header label kinds of comparison sub-columns: the dates of the current period, the period a year
// earlier, the previous period, the year to date.
enum : int32_t {
    kLabelCurrentPeriod = 5,
    kLabelPeriodLastYear = 6,
    kLabelPreviousPeriod = 7,
    kLabelYearToDate = 8,
};

// A node whose cells the total pass computes from operand nodes a and b by the operation.
int32_t AllocComputeNode(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent, int16_t level,
                         int16_t type, int16_t lineClass, int16_t stringList, const NodeText& headerText,
                         const NodeText& totalText, int32_t operandA, uint32_t op, int32_t operandB,
                         int16_t flipMode);

bool CreateCompareAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInCompareAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                            const Master* header, bool* again);
bool SetZTCompareAxis(TCritEditType* edit, NodeTreeType* tree, long index);
void SetTCritCompareAxis(NodeTreeType* tree, TCritType* crit);

bool CreateIncExpGraphAxis(NodeTreeType* tree, AxisDef* def);
bool CreateBalSheetGraphAxis(NodeTreeType* tree, AxisDef* def);
bool CreateBudgetGraphAxis(NodeTreeType* tree, AxisDef* def);
