#pragma once

// The inventory summary reports (stock status by item and by vendor, valuation summary, physical
// worksheet, price list): their column dictionary, their row axis, one row of figures per item from the
// item histories and two live lists, and the lines and total lines they draw. Main thread only.

#include "reports/ReportDef.h"

struct TransFill;
struct TransLine;

// The cell slots of an inventory row.
enum : int32_t {
    kInvSlotItem = 0,
    kInvSlotOnHand = 1,
    kInvSlotOnOrder = 2,
    kInvSlotAvgCost = 4,
    kInvSlotValue = 5,
    kInvSlotValuePct = 6,
    kInvSlotRetail = 7,
    kInvSlotRetailPct = 8,
    kInvSlotSales = 9,
    kInvSlotDelivery = 10,
};

// The 27 inventory columns, every one hidden, made the report's dictionary.
TransDict* DefineInvTxDict(ReportDefType* report);
// Message 0: the row axis into the output tree passed as a.
int32_t InvRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
// Fills the item rows; false when the criteria or a list could not be made.
bool BuildInvSummaryTxList(ReportDefType* report);
bool FillInInvSmryLine(Tree* tree, const TransFill& request, TransLine& out);
bool FillInInvSmryFooter(Tree* tree, const TransFill& request, TransLine& out);
// The render callbacks of the summaries with total lines (class 6) and without (class 7).
int32_t RTInvSmryTotCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);
int32_t RTInvSmryNoTotCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// Sales per week from the flow quantity over the days of the range: the negated flow scaled to seven
// days when days is positive, else the negated flow itself; rounded to one decimal.
BalType InvSalesPerWeek(BalType flow, int32_t days);
// The share of a total in percent, one decimal; 0 for a zero total.
BalType InvPercentOf(BalType part, BalType total);
// Whether on hand plus on order reached the reorder point (never without one).
bool InvNeedsReorder(BalType onHand, BalType onOrder, BalType reorderPoint);
