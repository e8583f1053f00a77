#pragma once

// Transaction-style reports: one line per transaction line under the groups of the row axis. The report's
// list is read in order once it is made; every group keeps its lines at consecutive list positions, a
// running balance on each list item and nine total slots per row node, and a recorded change moves them in
// place. The lines themselves are built on request while the view draws. Main thread only.

#include "reports/engine/Report.h"
#include "reports/engine/ReportDef.h"
#include "reports/output/ReportDraw.h"
#include "transactions/txlist/TxList.h"

#include <cstdint>
#include <memory>

struct TransFill;

// Slots of a row node in a transaction report's cells.
enum : int32_t {
    kTxSlotAmount = 0,
    kTxSlotBegBal = 1,
    kTxSlotPositive = 2,
    kTxSlotNegative = 3,
    kTxSlotOpenBal = 4,
    kTxSlotQty = 5,
    kTxSlotBegBalQty = 6,
    kTxSlotWageBase = 7,
    kTxSlotPaid = 8,
};

// Modes of TransTxListActionProc.
enum : int16_t { kTxActRead = 0, kTxActAdd = 1, kTxActRemove = 2, kTxActChange = 3 };

// The populate step: the beginning-balance list, the report's list and its ordered read.
bool BuildTransReportTxList(ReportDefType* report);
// The ordered read of a list made for a transaction-style report, with the accumulator of this read.
bool TransReportReadInOrder(ReportDefType* report, TxList* list);
// The notice procedure of the report's list (41-44; 45 only remembers what the ordered read needs).
int32_t TransRptTxListProc(ReportDefType* report, TxList& list, int16_t message, const TxUpdate* notice,
                           int32_t value);
// One line in, out or changed at its list positions (-1 where there is none).
void TransTxListActionProc(const Target* oldLine, const Master* header, int32_t oldPos, const Target* newLine,
                           int32_t newPos, uint32_t recNum, ReportDefType* report, TxList* list,
                           int16_t mode);
// The beginning-balance list (notices only), or none when the report needs none.
std::unique_ptr<TxList> CreateBegBalTxList(ReportDefType* report, TCritType& criteria);
bool TxRecalcStart(ReportDefType* report);
// Hides inactive rows when asked and collapses the row tree; whether a row changed.
bool TxRecalcDone(ReportDefType* report);

// The row axis of a transaction-style report; false when it cannot be built.
bool CreateTransReport(Tree* tree, ReportDefType* report);
// Class 0's report procedure: message 0 builds the axis.
int32_t TransRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);

// Show modes of FillInTransLineWithTarg.
enum : int32_t { kShowFull = 0, kShowContinuation = 1, kShowNoType = 2, kShowNoAmount = 3 };
// The line at the request's offset of its node; a position past the list draws a blank line and asks for
// a regeneration.
// Whether the report's dictionary shows the column; the row node of a line request (null for none).
bool TxColumnVisible(const ReportDefType& report, int16_t columnID);
const Node* TxRequestNode(Tree* tree, const TransFill& request);
// The visible columns' titles into the tree's strings and their parts in header and total lines.
void AddTxDictStringsToTree(Tree* tree, ReportDefType* report);
// What a line-style report's callback does with a step that threw: closes the report with a warning and
// answers the message's failure.
int32_t ReportCallbackFailed(Tree* tree, int16_t message);
bool FillInTransLine(Tree* tree, const TransFill& request, TransLine& out);
void FillInTransLineWithTarg(Tree* tree, const TransFill& request, const Target& line, const TargExtra* extra,
                             BalType runningBal, int32_t show, TransLine& out);
bool FillInTransHeader(Tree* tree, const TransFill& request, TransLine& out);
bool FillInTransFooter(Tree* tree, const TransFill& request, TransLine& out);

// The render callback of transaction reports.
int32_t RTTransCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// Fills the recalculation step and the drill-down and quick-report hooks; part of the report module's start.
void RptRegisterTransReports();

// The text of the modified-by column for a line saved without a user.
QString DefaultUserText();
