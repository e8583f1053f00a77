// The job and item details: the transaction lines behind a cell of the profitability and estimate
// summaries, one line each under the job or item they count for.
#include "timejobs/reports/TEJReports.h"

#include "lists/engine/EdListCritBits.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/TransReports.h"
#include "reports/kinds/TxColumns.h"
#include "reports/kinds/Zoomthrough.h"
#include "reports/output/ReportView.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"

#include <optional>

namespace {

constexpr int16_t kCustomerJobRows = 13;
constexpr int16_t kItemRows = 21;
constexpr int16_t kItemAdjustmentView = 18;
constexpr int16_t kSalesItemsChoice = 8;
constexpr size_t kMainList = 1;
enum : int16_t { kLineCost = 1, kLineRevenue = 2 };

bool createDetail(ReportDefType* report, ReportDefType* parent, bool items) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit)
        return false;
    r->rowAxis = items ? kItemRows : kCustomerJobRows;
    r->colAxis = 0;
    r->colAxisPickID = 0;
    r->reportClass = kTEJProfitDetailStyle;
    r->dateCrit.code = kDTCritThisYTD;
    r->datePickID = 1514;
    r->zoomReportID = items ? kTEJItemDetail : kTEJJobDetail;
    r->negateItemAdjustments = true;
    r->hasTxRows = true;
    TCritEditType& c = *r->critEdit;
    c.nameCrit.nonBlank = 1;
    if (items) {
        c.itemCrit.nonBlank = 1;
        if (c.itemCrit.crit == kEdListCritAll)
            c.itemCrit.crit = kSalesItemsChoice;
    }
    if (const TEJReportDef* source = TEJReportOf(parent))
        r->detailKind = source->detailKind;
    if (r->detailKind == 3 || r->detailKind == 4) {
        // Estimates do not post.
        c.postingFilter = 0;
        c.viewMask = int32_t(kEstimatesOnlyMask);
    }
    const bool columns = items ? SetMemTxDict(r, {0, 2, 7, 8, 10, 12, 55, 60, 64})
                               : SetMemTxDict(r, {0, 2, 7, 8, 12, 42, 45, 49, 60, 64});
    if (!columns || !DefineStdTxDict(r))
        return false;
    r->txDictMemorized = true;
    ApplyTEJDetailKind(*r);
    return true;
}

// Whether a line belongs in the detail of the report's kind; the charged job in *job.
bool detailLinePasses(TEJReportDef& r, TFConnection& connection, const Target& line,
                      const std::optional<EdListCritType>& jobs, int16_t* job) {
    const auto matches = [&](int16_t name) { return !jobs || DoesELCritMatch(name, *jobs); };
    if (r.detailKind == 3 || r.detailKind == 4) {
        *job = line.name;
        return line.isEstimate && !line.isSource && matches(line.name);
    }
    if (line.isEstimate || line.noPost)
        return false;
    const int16_t lineClass = TEditTargIsCostOrRevenue(connection, &line, job);
    const bool wanted = r.detailKind == 0   ? lineClass == kLineCost || lineClass == kLineRevenue
                        : r.detailKind == 1 ? lineClass == kLineCost
                        : r.detailKind == 2 ? lineClass == kLineRevenue
                                            : false;
    return wanted && *job > 0 && matches(*job);
}

int32_t filterLine(TEJReportDef& r, const std::optional<EdListCritType>& jobs, TxList& list, int16_t message,
                   TxUpdate* notice, int32_t value) {
    switch (message) {
    case kTxListMsgTargRead: {
        if (!notice || !notice->newTarg || !list.connection)
            return 0;
        Target line = *notice->newTarg;
        int16_t job = 0;
        if (!detailLinePasses(r, *list.connection, line, jobs, &job))
            return 0;
        if (r.detailKind <= 1 && line.view == kItemAdjustmentView)
            line.amount = BalNegate(line.amount);
        line.name = job;
        // A filtered list keeps each line's amount, date and account in its item, as the filter gave them.
        const uint32_t before = list.count;
        list.AddToList(line, uint32_t(value), message);
        if (!list.noStorage && list.count > before) {
            TxItem e = list.item(list.count - 1);
            e.setCashAmount(line.amount);
            e.setCashDate(line.date);
            e.setCashAccnt(line.accnt);
        }
        return 0;
    }
    case kTxListMsgAdd:
    case kTxListMsgRemove:
    case kTxListMsgUpdate:
        // A recorded change may move a line in or out of the detail: the report is made again.
        return list.notifyProc ? list.notifyProc(list, kTxListMsgRegen, nullptr, 0) : 0;
    default:
        return list.notifyProc ? list.notifyProc(list, message, notice, value) : 0;
    }
}

} // namespace

bool TEJRptCreateJobDetailReport(ReportDefType* report, ReportDefType* parent) {
    return createDetail(report, parent, false);
}

bool TEJRptCreateItemDetailReport(ReportDefType* report, ReportDefType* parent) {
    return createDetail(report, parent, true);
}

bool PopulatePETransReportTxList(ReportDefType* report) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit)
        return false;
    // The engine reads the list as a plain transaction report's.
    const uint8_t style = r->reportClass;
    r->reportClass = 0;
    const auto restore = [&](bool result) {
        r->reportClass = style;
        return result;
    };
    std::unique_ptr<TCritType> crit = EditToCrit(*r->critEdit);
    if (!crit)
        return restore(false);
    // Whatever filters a drill-down handed over: an inventory line's asset side is no job's cost or revenue.
    crit->noAssetSideLines = true;
    SetTCritForAllAxis(r, crit.get());
    SetCritDates(r, kCritDatesTxLines, crit.get());
    SetSortBy(r, crit.get());
    std::optional<EdListCritType> jobs;
    if (CritTypeUsed(r->critEdit->nameCrit))
        jobs = EdListCritToBitString(EdListTypeToList(kNamesListID), 0, r->critEdit->nameCrit);
    // The filter tests the job each line is charged to; the list's own name test keeps only the blank flags.
    crit->nameCrit.crit = 0;
    crit->nameCrit.types = 0;
    TxListProc notify = [r](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return TransRptTxListProc(r, list, message, notice, value);
    };
    TxListProc filter = [r, jobs](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return filterLine(*r, jobs, list, message, notice, value);
    };
    r->txLists[kMainList] = RptCreateTxList(r, *crit, std::move(notify), std::move(filter),
                                            TxListFilterKind::Plain, kRptItemInTxListSize, 0);
    if (!r->txLists[kMainList])
        return restore(false);
    return restore(TransReportReadInOrder(r, r->txLists[kMainList].get()));
}

int32_t RTTEJProfDetailCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    ReportDefType* report = RptLiveReport(tree);
    switch (message) {
    case 3:
        return report && PopulatePETransReportTxList(report) ? 0 : 1;
    case 6: {
        const auto* cell = reinterpret_cast<const ZoomthroughRecord*>(a);
        if (!report || !cell)
            return 0;
        // A line opens its transaction as in any transaction report.
        const uint8_t style = report->reportClass;
        report->reportClass = 0;
        RptZoomthrough(report, cell->rowNode, -1, -1, cell->lineIndex);
        report->reportClass = style;
        return 0;
    }
    default:
        return RTTransCallBackProc(tree, message, a, b);
    }
}
