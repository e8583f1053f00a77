#include "reports/axes/RenderCallbacks.h"

#include "core/base/DebugLog.h"
#include "reports/axes/SummaryLists.h"
#include "reports/axes/SummaryRecalc.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"

#include <exception>

namespace {

constexpr int16_t kSalesSummaryID = 10;
// Column nodes of the comparison axis: cost of goods sold and gross margin.
constexpr int16_t kCogsNode = 123;
constexpr int16_t kGrossMarginNode = 125;

enum : int16_t {
    kMsgRowHeaders = 0,
    kMsgPopulate = 3,
    kMsgZoom = 6,
    kMsgRecalcDone = 7,
    kMsgViewGone = 8,
    kMsgUnsettled = 9,
    kMsgPrevPeriod = 10,
    kMsgRecalcStarts = 11,
    kMsgAfterRecalc = 12,
};

void prevPeriod(ReportDefType* report, intptr_t a) {
    if (auto* range = reinterpret_cast<DateType*>(a))
        RptPrevPeriod(report, &range[0], &range[1]);
}

int32_t common(ReportDefType* report, int16_t message, intptr_t a) {
    switch (message) {
    case kMsgRowHeaders:
        FillInRowHdrs(a);
        return 0;
    case kMsgZoom:
        if (report && RenderHooks().zoomthrough)
            RenderHooks().zoomthrough(report, a);
        return 0;
    case kMsgViewGone:
        if (report)
            RptDestroy(report);
        return 0;
    case kMsgPrevPeriod:
        if (report)
            prevPeriod(report, a);
        return 0;
    default:
        return 0;
    }
}

// A step threw: the report closes on a later turn and the user hears that it could not be made.
int32_t failed(Tree* tree, int16_t message, const char* what) {
    DebugNSPrint(QStringLiteral("Report callback %1 failed: %2\n").arg(message).arg(QLatin1String(what)));
    RptFailedAtEntry(RptLiveReport(tree));
    return message == kMsgPopulate || message == kMsgUnsettled ? 1 : 0;
}

template <typename Body>
int32_t guarded(Tree* tree, int16_t message, Body body) {
    try {
        return body();
    } catch (const std::exception& e) {
        return failed(tree, message, e.what());
    } catch (...) {
        return failed(tree, message, "unknown");
    }
}

int32_t defaultProc(Tree* tree, int16_t message, intptr_t a) {
    ReportDefType* report = RptLiveReport(tree);
    switch (message) {
    case kMsgPopulate:
        return 0;
    case kMsgUnsettled:
        if (!tree || !tree->report)
            return 1;
        return tree->report->needsRegen || tree->report->needsRecalc || tree->report->destroyed ||
                       tree->report->regenerating
                   ? 1
                   : 0;
    default:
        return common(report, message, a);
    }
}

int32_t summaryProc(Tree* tree, int16_t message, intptr_t a) {
    ReportDefType* report = RptLiveReport(tree);
    switch (message) {
    case kMsgPopulate:
        if (!report)
            return 1;
        return RepInitSummaryNodes(report) && RepGetSummaryTxs(report) ? 0 : 1;
    case kMsgRecalcDone:
        if (!report)
            return 0;
        if (report->hasDrCrCols)
            FixupDRCRColsStop(report);
        else if (report->reportDefType == kSalesSummaryID)
            BlankSalesSummaryFirstRow(report);
        SummaryRecalcDone(report);
        return 0;
    case kMsgRecalcStarts:
        if (report)
            SummaryRecalcStart(report);
        return 0;
    case kMsgAfterRecalc:
        FixupRowParents(report);
        return 0;
    case kMsgUnsettled:
        if (!report)
            return tree && tree->report ? 1 : 0;
        return report->needsRegen || report->needsRecalc ? 1 : 0;
    default:
        return common(report, message, a);
    }
}

} // namespace

RenderCallbackHooks& RenderHooks() {
    static RenderCallbackHooks hooks;
    return hooks;
}

void FillInRowHdrs(intptr_t answer) {
    if (auto* a = reinterpret_cast<RowHeaderAnswer*>(answer)) {
        a->count = 1;
        a->titles[0] = StringBucket::kNullStrID;
    }
}

void BlankSalesSummaryFirstRow(ReportDefType* report) {
    if (!report || !report->rowTree || report->rowTree->count() == 0)
        return;
    // The comparison columns are the sub-columns when the report has them.
    const bool subs = report->subColTree != nullptr;
    const NodeTreeType* cols = subs ? report->subColTree.get() : report->colTree.get();
    if (!cols)
        return;
    const BalType empty = DollarType();
    auto blank = [&](int32_t c) {
        if (c < cols->count())
            SetBalInArray(report, empty, 0, subs ? 0 : c, subs ? c : 0);
    };
    for (int32_t c = 0; c < cols->count(); ++c) {
        const int16_t type = cols->nodes[size_t(c)].type;
        if (type == kCogsNode) {
            blank(c);
        } else if (type == kGrossMarginNode) {
            blank(c);
            blank(c + 1);
            break;
        }
    }
}

int32_t RTDefaultCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t) {
    return guarded(tree, message, [&] { return defaultProc(tree, message, a); });
}

int32_t RTSmryCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t) {
    return guarded(tree, message, [&] { return summaryProc(tree, message, a); });
}
