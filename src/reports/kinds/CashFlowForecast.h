#pragma once

// The cash-flow forecast: receivables, payables and bank movements placed in the future period of their
// expected payment, with the net flow and projected balance of each period; and the audit trail's list.
// Main thread only.

#include "reports/engine/ReportDef.h"
#include "transactions/txlist/TxList.h"

#include <cstdint>

// The forecast's columns (axis kind 25) and rows (kinds 26 to 33).
bool CreateCFFAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInCFFAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                        const Master* header, bool* again);
bool SetZTCFFAxis(TCritEditType* crit, NodeTreeType* tree, long index);
bool CreateCFFDateFuncAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInCFFDateAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                            const Master* header, bool* again);
bool SetZTCFFDateAxis(TCritEditType* crit, NodeTreeType* tree, long index);

// The three lists of the forecast; false when criteria or a list cannot be made.
bool BuildCFFTxList(ReportDefType* report);
// One line in (mode 0 found, 1 added) or out (mode 2).
void CFFTxListReadProc(const Target& line, uint32_t recNum, ReportDefType* report, int16_t mode);
void CFFRecalcDone(ReportDefType* report);
int32_t RTCFFCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// The audit trail's list (every posting status, real lines, lines without an account) and its read.
bool BuildAuditTrailTxList(ReportDefType* report);
bool ReadAuditTrailTxList(ReportDefType* report);
bool AuditTrailRecalcStart(ReportDefType* report);
bool AuditTrailRecalcDone(ReportDefType* report);

// Forecast delays are held to this many days.
inline constexpr int16_t kCFFMaxDelay = 3650;
