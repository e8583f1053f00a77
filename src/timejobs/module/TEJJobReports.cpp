// Job profitability: each customer:job's actual cost and actual revenue from the transaction lines
// charged to it, with the difference and its percentage, and the drill-down into a job's lines.
#include "timejobs/reports/TEJReports.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "lists/engine/EdListCritBits.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "reports/axes/AxisLineFields.h"
#include "reports/axes/CompareAxis.h"
#include "reports/axes/SummaryLists.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportRecalc.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/Zoomthrough.h"
#include "timejobs/module/TEJModule.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"

#include <optional>
#include <utility>

namespace {

constexpr int16_t kCustomerJobRows = 13;
constexpr int16_t kItemRows = 21;
constexpr int16_t kItemAdjustmentView = 18;
constexpr int16_t kSalesItemsChoice = 8; // items of the sales types
constexpr int16_t kSalesTaxItem = 10, kSalesTaxGroup = 11;
enum : int16_t {
    kActualCostCol = 178,
    kActualRevenueCol = 179,
    kProfitCol = 180,
    kEstCostCol = 182,
    kEstRevenueCol = 183,
    kCostDiffCol = 184,
    kCostPctCol = 185,
    kRevenueDiffCol = 186,
    kPercentCol = 187,
};
enum : int16_t { kLineNeither = 0, kLineCost = 1, kLineRevenue = 2 };
constexpr int16_t kNoEstimateWarning = 18;
constexpr int16_t kEstimateFormView = 24;
// The mark the engine's computed columns carry.
constexpr uint32_t kComputedMark = 3;

BalType roundedToCents(BalType amount) {
    return Double2Bal(std::round(Bal2Double(amount) * 100.0) / 100.0, kBalDollar, false);
}

bool estimateAxis(int16_t axis) {
    return axis == kTEJJobEstimateAxis || axis == kTEJItemEstimateAxis;
}
bool takesEstimates(int16_t reportID) {
    return reportID == kTEJJobEstimates || reportID == kTEJJobEstimatesDetail ||
           reportID == kTEJItemEstimates;
}

// Where the sub-column axis keeps each kind of figure.
struct SubColumns {
    int32_t actCost = 0, actRevenue = 1, estRevenue = -1;
};
SubColumns subColumnsOf(const TEJReportDef& r) {
    if (!estimateAxis(r.subColAxis))
        return {};
    const int32_t k = r.costPct ? 2 : r.costDiff ? 1 : 0;
    return {1, 3 + k, 2 + k};
}

// The report's job criterion in its working form, or none when it takes every line.
std::optional<EdListCritType> jobCriterion(const TCritEditType& c) {
    if (!CritTypeUsed(c.nameCrit))
        return std::nullopt;
    return EdListCritToBitString(EdListTypeToList(kNamesListID), 0, c.nameCrit);
}

bool jobMatches(TFConnection& connection, const std::optional<EdListCritType>& crit, int16_t job) {
    if (!crit)
        return true;
    if (!DoesELCritMatch(job, *crit))
        return false;
    if (crit->types == 0 || job == 0)
        return true;
    const std::optional<int16_t> type = TransNameType(connection, job);
    return type && *type + 1 == crit->types;
}

bool estimateLinePasses(int16_t reportID, const Target& line) {
    if (!takesEstimates(reportID))
        return false;
    const int16_t type = line.item > 0 ? LineItemType(line.item) : int16_t(-1);
    return type != kSalesTaxItem && type != kSalesTaxGroup;
}

void addAt(TEJReportDef& r, BalType amount, int32_t row, int32_t col, int32_t sub, int16_t mode) {
    amount = roundedToCents(amount);
    if (mode == 2) {
        SubBalFromArray(&r, amount, row, col, sub);
        DecTxRefCount(r.rowTree.get(), row, -1, nullptr);
        DecTxRefCount(r.colTree.get(), col, -1, nullptr);
        DecTxRefCount(r.subColTree.get(), sub, -1, nullptr);
        return;
    }
    AddBalToArray(&r, amount, row, col, sub);
    IncTxRefCount(r.rowTree.get(), row, -1, nullptr);
    IncTxRefCount(r.colTree.get(), col, -1, nullptr);
    IncTxRefCount(r.subColTree.get(), sub, -1, nullptr);
}

// What placeLine works out once for a whole list read rather than for each line: the lists and the
// report's settings stay as they are while the list is read. A line told later works them out afresh.
struct ListRead {
    explicit ListRead(const TEJReportDef& r)
        : report(&r), jobs(r.critEdit ? jobCriterion(*r.critEdit) : std::nullopt),
          axesReadAmounts(AxisLineFields(r.rowTree.get()).contains(QStringLiteral("amount")) ||
                          AxisLineFields(r.colTree.get()).contains(QStringLiteral("amount"))) {}
    const TEJReportDef* report;
    std::optional<EdListCritType> jobs;
    bool axesReadAmounts;
    std::optional<CostOrRevenueLookups> lookups;
};

ListRead*& currentRead() {
    static ListRead* read = nullptr;
    return read;
}

// Holds a ListRead for the length of one list read.
class ListReadScope {
public:
    explicit ListReadScope(const TEJReportDef& r) : read_(r), outer_(std::exchange(currentRead(), &read_)) {}
    ~ListReadScope() { currentRead() = outer_; }
    ListReadScope(const ListReadScope&) = delete;
    ListReadScope& operator=(const ListReadScope&) = delete;

private:
    ListRead read_;
    ListRead* outer_;
};

// One line of the list: an estimate line is estimated cost and revenue of its own job; any other line,
// charged to its job, is cost or revenue, or left out.
void placeLine(TEJReportDef& r, TxList& list, const Target& read, const Master* header, uint32_t recNum,
               int16_t mode) {
    TFConnection* connection = list.connection;
    if (!connection || !r.rowTree || !r.colTree || !r.subColTree)
        return;
    const bool estimate = read.isEstimate && !read.isSource;
    if (!estimate && (read.noPost || read.isEstimate))
        return;
    std::optional<ListRead> once;
    ListRead* held = currentRead();
    if (mode != 0 || !held || held->report != &r)
        held = &once.emplace(r);
    if (!held->lookups || &held->lookups->connection() != connection)
        held->lookups.emplace(*connection);
    const SubColumns at = subColumnsOf(r);
    int32_t sub = -1;
    int16_t job = read.name;
    BalType amount = read.amount;
    if (estimate) {
        r.lineClass = kLineNeither;
        if (!estimateLinePasses(r.reportDefType, read) || at.estRevenue < 0 ||
            !jobMatches(*connection, held->jobs, job))
            return;
        amount = BalNegate(amount);
        sub = at.estRevenue;
    } else {
        const int16_t lineClass = TEditTargIsCostOrRevenue(*held->lookups, &read, &job);
        r.lineClass = lineClass == kLineCost || lineClass == kLineRevenue ? lineClass : int16_t(kLineNeither);
        if (r.lineClass == kLineNeither || job <= 0 || !jobMatches(*connection, held->jobs, job))
            return;
        if (r.lineClass == kLineRevenue) {
            amount = BalNegate(amount);
            sub = at.actRevenue;
        } else {
            // An item adjustment that lowers the stock's value is a cost.
            if (read.view == kItemAdjustmentView)
                amount = BalNegate(amount);
            sub = at.actCost;
        }
    }
    const BalType total = estimate ? BalNegate(read.nomTotal) : read.nomTotal;
    // The axes place the line as the job's, with its amounts as counted: a copy only where they differ.
    std::optional<Target> placed;
    if (job != read.name || held->axesReadAmounts) {
        placed.emplace(read);
        placed->name = job;
        placed->amount = amount;
        placed->nomTotal = total;
    }
    const Target* line = placed ? &*placed : &read;
    bool again = false;
    const int32_t row = FindTxInAxis(r.rowTree.get(), line, recNum, header, &again);
    const int32_t col = FindTxInAxis(r.colTree.get(), line, recNum, header, &again);
    if (row < 0 || col < 0)
        return;
    if (estimate)
        addAt(r, total, row, col, 0, mode);
    addAt(r, amount, row, col, sub, mode);
}

// The stored fields placeLine reads of a line: the flags and figures it places by, what the cost or
// revenue test reads, an estimate's total, and what the row and column axes read.
LineFields placedFields(const TEJReportDef& r) {
    LineFields f{"isEstimate", "isSource", "noPost",        "amount", "view",
                 "accntMO",    "nameMO",   "siblingNameMO", "itemMO", "isSplit"};
    if (takesEstimates(r.reportDefType))
        f.add({"nomTotal"});
    f |= AxisLineFields(r.rowTree.get());
    f |= AxisLineFields(r.colTree.get());
    return f;
}

int32_t jobListProc(TEJReportDef* r, TxList& list, int16_t message, const TxUpdate* notice, int32_t value) {
    static const ReportLineProc lines = [](ReportDefType* report, TxList& l, const Target& line,
                                           const Master* header, uint32_t recNum, int16_t mode) {
        if (TEJReportDef* tej = TEJReportOf(report))
            placeLine(*tej, l, line, header, recNum, mode);
    };
    return RptListNotice(r, list, message, notice, value, lines, true);
}

// The settings the six summaries share.
bool createProfEst(ReportDefType* report, int16_t rows, int16_t subAxis, int16_t zoom) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit || !PrefGetPref())
        return false;
    r->rowAxis = rows;
    r->colAxis = 0;
    r->subColAxis = subAxis;
    r->reportClass = kTEJSummaryStyle;
    r->colAxisPickID = 108;
    r->datePickID = 1514;
    r->dateCrit.code = kDTCritAll;
    r->zoomReportID = zoom;
    r->critEdit->nameCrit.nonBlank = 1;
    if (estimateAxis(subAxis)) {
        r->estCost = r->actCost = r->costDiff = r->estRevenue = r->actRevenue = r->revenueDiff = 1;
        // Estimates do not post: the reader leaves out the other lines that do not.
        r->critEdit->postingFilter = 0;
        r->critEdit->noEstimates = false;
    } else {
        r->profitDiff = r->actCost = r->actRevenue = 1;
    }
    if (rows == kItemRows && report->reportDefType != kTEJJobProfitDetail &&
        report->reportDefType != kTEJJobEstimatesDetail)
        r->critEdit->itemCrit.crit = kSalesItemsChoice;
    return true;
}

// Builds one sub-column axis; the index of each node is its sub-column.
class ProfEstNodes {
public:
    explicit ProfEstNodes(NodeTreeType* tree) : tree_(tree) {}
    int32_t add(int16_t kind, int32_t title, bool shown, uint32_t op = kOpNone, int32_t a = 0, int32_t b = 0,
                bool computed = false) {
        const int32_t n = AllocComputeNode(tree_, -1, last_, 0, 0, kind, 0, kTEJReportTexts,
                                           NodeText::fromList(title), NodeText::none(), a, op, b, 0);
        if (n < 0) {
            failed_ = true;
            return -1;
        }
        tree_->nodes[size_t(n)].hidden = shown ? 0 : 1;
        if (computed)
            tree_->nodes[size_t(n)].flip = kComputedMark;
        last_ = n;
        return n;
    }
    bool failed() const { return failed_; }

private:
    NodeTreeType* tree_;
    int32_t last_ = -1;
    bool failed_ = false;
};

bool createProfEstAxis(NodeTreeType* tree, AxisDef* def, bool estimate) {
    TEJReportDef* r = def ? TEJReportOf(def->report) : nullptr;
    if (!tree || !r)
        return false;
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    if (r->format)
        r->format->flags[ReportFormat::kPeriodColumns] = r->colAxis == 0;
    ProfEstNodes nodes(tree);
    if (!estimate) {
        const int32_t cost = nodes.add(kActualCostCol, 1, r->actCost);
        const int32_t revenue = nodes.add(kActualRevenueCol, 2, r->actRevenue);
        if (!nodes.failed() && (r->profitDiff || r->profitPct)) {
            const int32_t profit = nodes.add(kProfitCol, 9, r->profitDiff, kOpDifference, revenue, cost);
            if (r->profitPct)
                nodes.add(kPercentCol, 10, true, kOpPercentage, profit, cost, true);
        }
        return !nodes.failed();
    }
    const int32_t estCost = nodes.add(kEstCostCol, 5, r->estCost);
    const int32_t actCost = nodes.add(kActualCostCol, 1, r->actCost);
    if (!nodes.failed() && (r->costDiff || r->costPct)) {
        const int32_t diff = nodes.add(kCostDiffCol, 7, r->costDiff, kOpDifference, actCost, estCost, true);
        if (r->costPct)
            nodes.add(kCostPctCol, 8, true, kOpPercentage, diff, estCost, true);
    }
    const int32_t estRevenue = nodes.add(kEstRevenueCol, 6, r->estRevenue);
    const int32_t actRevenue = nodes.add(kActualRevenueCol, 2, r->actRevenue);
    if (!nodes.failed() && (r->revenueDiff || r->revenuePct)) {
        const int32_t diff =
            nodes.add(kRevenueDiffCol, 9, r->revenueDiff, kOpDifference, actRevenue, estRevenue, true);
        if (r->revenuePct)
            nodes.add(kPercentCol, 10, true, kOpPercentage, diff, estRevenue, true);
    }
    return !nodes.failed();
}

} // namespace

bool TEJRptCreateJobProfitability(ReportDefType* report, ReportDefType*) {
    return createProfEst(report, kCustomerJobRows, kTEJJobProfitAxis, kTEJJobDetail);
}
bool TEJRptCreateJobEstimateCompare(ReportDefType* report, ReportDefType*) {
    return createProfEst(report, kCustomerJobRows, kTEJJobEstimateAxis, kTEJJobDetail);
}
bool TEJRptCreateItemProfitability(ReportDefType* report, ReportDefType*) {
    return createProfEst(report, kItemRows, kTEJItemProfitAxis, kTEJItemDetail);
}
bool TEJRptCreateItemEstimateCompare(ReportDefType* report, ReportDefType*) {
    return createProfEst(report, kItemRows, kTEJItemEstimateAxis, kTEJItemDetail);
}

bool CreateJobProfitAxis(NodeTreeType* tree, AxisDef* def) {
    return createProfEstAxis(tree, def, false);
}
bool CreateItemProfitAxis(NodeTreeType* tree, AxisDef* def) {
    return createProfEstAxis(tree, def, false);
}
bool CreateJobEstimateAxis(NodeTreeType* tree, AxisDef* def) {
    return createProfEstAxis(tree, def, true);
}
bool CreateItemEstimateAxis(NodeTreeType* tree, AxisDef* def) {
    return createProfEstAxis(tree, def, true);
}

int32_t FindTxInJobProfitAxis(NodeTreeType*, long, const Target*, unsigned long, const Master*, bool* again) {
    // The reader places each line's sub-column itself, by the line class it found.
    if (again)
        *again = false;
    return -1;
}

bool SetZTJobProfitAxis(TCritEditType* edit, NodeTreeType* tree, long index) {
    TEJReportDef* r = tree ? TEJReportOf(tree->report) : nullptr;
    if (!r || !tree->valid(int32_t(index)))
        return true;
    const bool estimate = estimateAxis(r->subColAxis);
    const auto mode = [&](bool estimatesOnly) {
        if (!estimate || !edit)
            return;
        edit->noEstimates = !estimatesOnly;
        edit->viewMask = estimatesOnly ? int32_t(kEstimatesOnlyMask) : edit->viewMask;
        edit->postingFilter = estimatesOnly ? 0 : 2;
    };
    switch (tree->nodes[size_t(index)].type) {
    case kActualCostCol:
        r->detailKind = 1;
        mode(false);
        break;
    case kActualRevenueCol:
        r->detailKind = 2;
        mode(false);
        break;
    case kProfitCol:
        if (!estimate)
            r->detailKind = 0;
        break;
    case kEstCostCol:
        r->detailKind = 3;
        mode(true);
        break;
    case kEstRevenueCol:
        r->detailKind = 4;
        mode(true);
        break;
    default:
        break;
    }
    return true;
}

bool PopulateJobProfitReport(ReportDefType* report) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit || !RepInitSummaryNodes(r))
        return false;
    for (std::unique_ptr<TxList>& list : r->txLists)
        list.reset();
    std::unique_ptr<TCritType> crit = EditToCrit(*r->critEdit);
    if (!crit)
        return true;
    SetSortBy(r, crit.get());
    SetTCritForAllAxis(r, crit.get());
    // The reader tests the job each line is charged to; the list's own name test keeps only the blank flags.
    crit->nameCrit.crit = 0;
    crit->nameCrit.types = 0;
    // Lines that can be no job's cost or revenue (most source lines) stay in the store.
    crit->jobLinesOnly = true;
    if (r->modifyOnOpen)
        return true;
    r->compareListIndex = 0;
    r->compareColBase = -1;
    SetCritDates(r, 0, crit.get());
    TxListProc notify = [r](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return jobListProc(r, list, message, notice, value);
    };
    // The narrow read: the lines' keys, figures, dates and flags, all the classification reads; the
    // estimates' cost totals are amounts it leaves out.
    uint32_t read = SummaryListRead();
    if (takesEstimates(r->reportDefType))
        read &= ~kRptListNarrowRead;
    auto fields = std::make_shared<const LineFields>(placedFields(*r));
    const ListReadScope reading(*r);
    r->txLists[0] = RptCreateTxList(r, *crit, std::move(notify), nullptr, TxListFilterKind::Plain, 0,
                                    kRptListNoticesOnly | read, std::move(fields));
    return r->txLists[0] != nullptr;
}

namespace {

// The report's style and estimate mode for the length of one engine drill-down.
void zoomAs(TEJReportDef& r, int32_t row, int32_t col, int32_t sub, bool estimatesOnly) {
    TCritEditType& c = *r.critEdit;
    const uint8_t style = r.reportClass;
    const bool noEstimates = c.noEstimates;
    const int32_t viewMask = c.viewMask;
    const uint8_t posting = c.postingFilter;
    r.reportClass = 1;
    c.noEstimates = !estimatesOnly;
    if (estimatesOnly) {
        c.viewMask = int32_t(kEstimatesOnlyMask);
        c.postingFilter = 0;
    }
    RptZoomthrough(&r, row, col, sub, -1);
    r.reportClass = style;
    c.noEstimates = noEstimates;
    c.viewMask = viewMask;
    c.postingFilter = posting;
}

// An estimate cell of a job row: the job's estimate, when it has one and the cell is not empty.
void openJobEstimate(TEJReportDef& r, int32_t row, int32_t col, int32_t sub) {
    const Node& node = r.rowTree->nodes[size_t(row)];
    const uint32_t estimate = node.key > 0 ? TMNameGetEstimateRecNum(node.key) : 0;
    if (estimate == 0 || IsZero(GetBalFromArray(&r, row, col, sub))) {
        WarnMsg(kTEJReportTexts, kNoEstimateWarning, r.window);
        return;
    }
    EditTrans(estimate, 0, kEstimateFormView, nullptr, 0, 0, nullptr);
}

} // namespace

void ProfEstZoomthrough(ReportDefType* report, int32_t row, int32_t col, int32_t sub) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit || !r->rowTree || !r->rowTree->valid(row))
        return;
    const int16_t kind =
        r->subColTree && r->subColTree->valid(sub) ? r->subColTree->nodes[size_t(sub)].type : int16_t(0);
    if (kind != kEstCostCol && kind != kEstRevenueCol) {
        zoomAs(*r, row, col, sub, false);
        return;
    }
    const int16_t id = r->reportDefType;
    if (id == kTEJJobEstimates && r->rowTree->nodes[size_t(row)].firstChild == -1) {
        openJobEstimate(*r, row, col, sub);
        return;
    }
    if (id == kTEJJobEstimates || id == kTEJJobEstimatesDetail || id == kTEJItemEstimates)
        zoomAs(*r, row, col, sub, true);
}
