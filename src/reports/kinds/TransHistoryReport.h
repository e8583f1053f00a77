#pragma once

// The transaction history report: a transaction with every transaction linked to it, what each link
// paid and what is still open. Its row axis (one group per listed transaction: the transaction's line,
// a row per linked transaction, the item lines of linked invoices and bills when detail is shown, and a
// footer with the open balance), the cells of linked amounts and paid amounts, and the lines and total
// lines it draws. Main thread only.

#include "reports/engine/AxisTree.h"

struct TransFill;
struct TransLine;

// Whether a line of the item adds to a transaction's total (no item does; subtotals, sales-tax groups
// and the group marker do not).
bool RptTxHisItemAddsToTotal(int16_t item);
// Whether the history lists a transaction of the view line by line.
bool TransHistoryItemizedView(int16_t view);

bool CreateTransHistoryAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInTransHistoryAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                                 const Master* header, bool* again);
bool SetZTTransHistoryAxis(TCritEditType* crit, NodeTreeType* tree, long index);
void SetTCritTransHistoryAxis(NodeTreeType* tree, TCritType* crit);

// Class 9's report procedure (message 0 builds the rows) and render callback.
int32_t TransHistRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
int32_t RTTransHistoryCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// The linked amounts (slot 0) and paid amounts (slot 8) of linked rows and groups; false when a group
// has no base row or a linked transaction cannot be read.
bool FillTransHistoryCells(ReportDefType* report);
bool FillInTransHistoryLine(Tree* tree, const TransFill& request, TransLine& out);
// The total line: slot 0 in the amount column, slot 8 in the paid column.
bool FillInTransHistoryFooter(Tree* tree, const TransFill& request, TransLine& out);

// The render callback of a class whose lines, total lines and cells are its own, every other message
// answered as a transaction report answers it.
struct LinkedReportSteps {
    bool (*line)(Tree*, const TransFill&, TransLine&) = nullptr;
    bool (*footer)(Tree*, const TransFill&, TransLine&) = nullptr;
    bool (*cells)(ReportDefType*) = nullptr;
    bool recalc = false; // recalculation start and end as a transaction report's
};
int32_t LinkedReportCallBack(Tree* tree, int16_t message, intptr_t a, intptr_t b,
                             const LinkedReportSteps& steps);
