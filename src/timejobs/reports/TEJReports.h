#pragma once

// The time-and-jobs reports' common part: the three registry tables the module start hands to the report
// engine, the report object's finish step and titles, its message procedure, the report procedures of
// its three styles and the settings it keeps inside a memorized report. Main thread only.

#include "reports/engine/ReportDef.h"

#include <cstdint>
#include <functional>
#include <vector>

class FTimeActivityFType;
class UTagBufReader;
class UTagBufWriter;
struct UTag;
struct EdListCritType;
struct TActCriteria;

// Report ids of the module.
enum : int16_t {
    kTEJTimeByName = 120,
    kTEJTimeByJob = 121,
    kTEJTimeByItem = 122,
    kTEJJobProfit = 124,
    kTEJJobProfitDetail = 125,
    kTEJJobEstimates = 126,
    kTEJJobEstimatesDetail = 127,
    kTEJItemProfit = 128,
    kTEJItemEstimates = 129,
    kTEJTimeDetail = 130,
    kTEJJobTypeGlance = 131,
    kTEJJobDetail = 132,
    kTEJItemDetail = 133,
    kTEJProgressBilling = 134,
};

// The styles (report classes) of the module.
enum : uint8_t {
    kTEJSummaryStyle = 20,
    kTEJTimeDetailStyle = 21,
    kTEJProfitDetailStyle = 23,
};

// Axis kinds of the module.
enum : int16_t {
    kTEJTimeAxis = 80,
    kTEJCustomerListAxis = 81,
    kTEJCompareAxis = 82,
    kTEJJobProfitAxis = 83,
    kTEJJobEstimateAxis = 84,
    kTEJItemProfitAxis = 85,
    kTEJItemEstimateAxis = 86,
    kTEJJobTypeAxis = 87,
};

// String lists of the reports.
inline constexpr int16_t kTEJReportTitles = 300;
inline constexpr int16_t kTEJReportTexts = 358;

// ---- Registry

// The tables, each with its end row (report id 9999; axis and style rows without functions).
const CreateReportFuncs* TEJReportTable();
const AxisFuncType* TEJAxisTable();
const ReportCallBackFunc* TEJCallBackTable();
void RegisterTEJReports();
void RegisterTEJAxises();
void RegisterTEJCallBacks();
// Whether the id is one of the module's reports.
bool IsReportSupported(int16_t reportID);

// ---- Per report

// The report as a time-and-jobs report; null for any other.
TEJReportDef* TEJReportOf(ReportDefType* report);
// Title from list 300 (and the detail kind's text for 132 and 133); the time-quantity flag of the
// format for the time reports. Always true.
bool TEJRptFinishCreate(ReportDefType* report);
// The message procedure every report of the module gets.
void TEJRptMsgProc(ReportDefType* report, int16_t message, long a, long b);

// The report procedures of the styles (engine messages 0 create, 1 memorize, 2 restore).
int32_t TMSmryRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);
int32_t TMTransRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b);

// ---- Memorized settings

// The written tag buffer as memorized in `order`, its header included.
bool TEJMemorizedBytes(UTagBufWriter& w, int32_t order, std::vector<uint8_t>& out);
// Hands each record of a memorized tag buffer of `byteOrder` to `read` until it answers false; true only
// when the buffer is sound and every record was read up to its end. `sound` (when given) tells whether the
// buffer's header could be read at all.
bool TEJReadMemorizedBytes(const std::vector<uint8_t>& bytes, int32_t byteOrder,
                           const std::function<bool(UTagBufReader& reader, UTag& tag)>& read,
                           bool* sound = nullptr);
// Builds the report's tagged settings buffer in the byte order; false (nothing handed over) when a record
// could not be added or the buffer not be set up.
bool BuildTMMemorizeBuf(TEJReportDef& report, std::vector<uint8_t>& out, int32_t byteOrder);
// Reads a stored settings buffer back; true only when every record was read up to its end. Values read
// before a failure stay.
bool UseTMMemorizeBuf(TEJReportDef& report, const std::vector<uint8_t>& bytes, int32_t byteOrder);
// Keeps the column choices of the report's dictionary in its memorized dictionary.
void MemorizeTEJDict(ReportDefType* report);

// Memorized-settings tags.
enum : uint16_t {
    kTMTagBilled = 1,
    kTMTagUnbilled = 2,
    kTMTagUnbillable = 3,
    kTMTagEstimate = 4,
    kTMTagProfitPct = 5,
    kTMTagProfitDiff = 6,
    kTMTagEstCost = 7,
    kTMTagEstRevenue = 8,
    kTMTagActCost = 9,
    kTMTagActRevenue = 10,
    kTMTagTimeFormat = 11,
    kTMTagSourceReport = 12,
    kTMTagDuration = 13,
    kTMTagDurationRule = 14,
    kTMTagBillingStatus = 15,
    kTMTagWorker = 16,
    kTMTagJob = 17,
    kTMTagItem = 18,
    kTMTagPayItem = 19,
    kTMTagClass = 20,
    kTMTagDictionary = 21,
    kTMTagJobType = 22,
    kTMTagDetailKind = 23,
    kTMTagCostDiff = 24,
    kTMTagCostPct = 25,
    kTMTagRevenueDiff = 26,
    kTMTagRevenuePct = 27,
};

// The transaction type mask of estimates.
inline constexpr uint32_t kEstimatesOnlyMask = 1u << 22;

// ---- Job and item profitability, estimates versus actuals (124-129)

bool TEJRptCreateJobProfitability(ReportDefType* report, ReportDefType* parent);
bool TEJRptCreateJobEstimateCompare(ReportDefType* report, ReportDefType* parent);
bool TEJRptCreateItemProfitability(ReportDefType* report, ReportDefType* parent);
bool TEJRptCreateItemEstimateCompare(ReportDefType* report, ReportDefType* parent);
bool CreateJobProfitAxis(NodeTreeType* tree, AxisDef* def);
bool CreateItemProfitAxis(NodeTreeType* tree, AxisDef* def);
bool CreateJobEstimateAxis(NodeTreeType* tree, AxisDef* def);
bool CreateItemEstimateAxis(NodeTreeType* tree, AxisDef* def);
// The finish step of the item reports of one job: asks for the job when none is chosen (false when the
// user cancels) and titles the report with it.
bool TEJItemZTRptFinishCreate(ReportDefType* report);
void SetItemProfEstRptTitle(const EdListCritType& jobs, ReportDefType* report);
// The filter bar of the time, profitability and estimate summaries: dates over the time reports' ranges
// and columns.
bool TEJDoSummaryToolbar(ReportDefType* report);
// The filters window of the report: the time reports' group, or the group of the estimate reports.
bool TEJRptCritDialog(ReportDefType* report);
bool TEJRptCritDialogExt(ReportDefType* report);
// The modify-report dialogs of the profitability and of the estimate summaries; always true.
bool TEJDoProfSmryLayout(ReportDefType* report);
bool TEJDoEstProfSmryLayout(ReportDefType* report);
// Drill-down from a cell: an estimate cell of a job opens its estimate; others the job or item detail.
void ProfEstZoomthrough(ReportDefType* report, int32_t row, int32_t col, int32_t subCol);
int32_t FindTxInJobProfitAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                              const Master* header, bool* again);
bool SetZTJobProfitAxis(TCritEditType* edit, NodeTreeType* tree, long index);
// The data of the six summaries: one transaction list over the report's dates.
bool PopulateJobProfitReport(ReportDefType* report);

// ---- Job types (axis 87, report 131)

bool CreateJobTypeAxis(NodeTreeType* tree, AxisDef* def);
// The row of the job type of the line's customer or job; -1 for a line of no customer.
int32_t FindTxInJobTypeAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                            const Master* header, bool* again);
bool SetZTJobTypeAxis(TCritEditType* edit, NodeTreeType* tree, long index);
void SetTCritJobTypeAxis(NodeTreeType* tree, TCritType* crit);
void SetSortByJobTypeAxis(ReportDefType* report, TCritType* crit);
bool TEJCreateJobTypeGR(ReportDefType* report, ReportDefType* parent);

// ---- Job and item details (132, 133)

bool TEJRptCreateJobDetailReport(ReportDefType* report, ReportDefType* parent);
bool TEJRptCreateItemDetailReport(ReportDefType* report, ReportDefType* parent);
// The detail kind's effects: the other sign, estimates only, the lines' cost totals.
void ApplyTEJDetailKind(TEJReportDef& report);
// The detail's list: the lines of its kind charged to the jobs of its criteria, read in order.
bool PopulatePETransReportTxList(ReportDefType* report);
// The render callback of style 23.
int32_t RTTEJProfDetailCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// ---- Time detail (130)

bool TEJRptCreateTimeDetailReport(ReportDefType* report, ReportDefType* parent);
// One activity line of the time detail: the cells by column id.
bool FillInTimeLine(TEJReportDef& report, const struct TransFill& fill, struct TransLine& out);
// The modify-report dialog of the time detail; always true.
bool TEJDoTMTransLayout(ReportDefType* report);
// The render callback of style 21.
int32_t RTTEJTransCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// ---- Progress billing (134)

bool TEJRptCreateProgressBilling(ReportDefType* report, ReportDefType* parent);

// ---- Time summaries (120-122)

bool TEJRptCreateTimeReport(ReportDefType* report, ReportDefType* parent);
bool CreateTimeAxis(NodeTreeType* tree, AxisDef* def);
// The activity's deepest visible row, made as needed; -1 when none can be had.
int32_t FindTActInTimeAxis(NodeTreeType* tree, const FTimeActivityFType& activity);
bool CreateTEJCompareAxis(NodeTreeType* tree, AxisDef* def);
// The activity criteria of the report's criteria (in their working form) over the dates.
TActCriteria TEJRptCopyCriteria(const TCritEditType& criteria, DateType from, DateType to);
// Sets the all-dates range to the books' and the activities' first and last dates.
void TMRptSetDateCritAll(ReportDefType* report);
// Chooses sub-column axis 82 or none.
void TEJSetSubColAxis(ReportDefType* report);
// Builds the activity lists and fills the cells; false when a list could not be made or filled.
bool BuildTEJRptTActLists(ReportDefType* report);
// The estimate hours of time by job and by item in format 1; true when there are none to gather.
bool GenerateEstimateColData(ReportDefType* report);
// Drill-down from a cell of a time summary.
void TMRptSmryZoomthrough(ReportDefType* report, int32_t row, int32_t col, int32_t subCol);
// The modify-report dialog of the time summaries; always true.
bool TEJDoSummaryLayout(ReportDefType* report);
// The render callback of style 20.
int32_t RTTEJSmryCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// Sub-column node kinds of axis 82, report period group.
enum : int16_t {
    kTEJBilledCol = 188,
    kTEJUnbilledCol = 189,
    kTEJUnbillableCol = 190,
    kTEJEstimateCol = 191,
};
// Row node kinds of axis 80.
enum : int16_t {
    kTEJPersonRow = 175,
    kTEJJobRow = 176,
    kTEJItemRow = 177,
};

// Internal-error location codes.
inline constexpr int16_t kTEJErrSubColumn = 219;
inline constexpr int16_t kTEJErrTimeRows = 315;
