#pragma once

// The check and deposit detail reports: every check or deposit the filters select, and under it the
// lines that make it up, its own lines without links and the lines of the transactions it settled, each
// with the share this check or deposit paid. Their row axis, cells, lines and total lines. Main thread
// only.

#include "reports/engine/AxisTree.h"
#include "transactions/txlist/TxList.h"

struct TransFill;
struct TransLine;

bool CreateDetailAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInDetailAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                           const Master* header, bool* again);
bool SetZTDetailAxis(TCritEditType* crit, NodeTreeType* tree, long index);
void SetTCritDetailAxis(NodeTreeType* tree, TCritType* crit);

// Class 10's report procedure (message 0 builds the rows) and render callback.
int32_t TransDetailRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
int32_t RTTransDetailCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// The share of the line that the transaction of the list's element at the position settled: the line's
// amount negated when the line has no links.
BalType GetPaidAmount(TxList* list, uint32_t position, const Target& line);
bool FillInTransDetailLine(Tree* tree, const TransFill& request, TransLine& out);
