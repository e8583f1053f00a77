// Job profitability: each customer:job's actual cost and actual revenue from the transaction lines
// charged to it, with the difference and its percentage, and the drill-down into a job's lines.
#include "timejobs/TEJReports.h"

#include "core/CarbonResourceMgr.h"
#include "core/Messages.h"
#include "prefs/Prefs.h"
#include "reports/AxisTree.h"
#include "reports/CompareAxis.h"
#include "reports/ReportCells.h"
#include "reports/ReportCriteria.h"
#include "reports/ReportManager.h"
#include "reports/ReportRecalc.h"
#include "reports/ReportUtil.h"
#include "reports/SummaryLists.h"
#include "reports/Zoomthrough.h"
#include "transactions/LineCompute.h"
#include "transactions/TCrit.h"
#include "transactions/TransType.h"

namespace {

constexpr int16_t kCustomerJobRows = 13;
constexpr int16_t kItemAdjustmentView = 18;
enum : int16_t {
    kActualCostCol = 178,
    kActualRevenueCol = 179,
    kProfitCol = 180,
    kPercentCol = 187,
};
enum : int16_t { kLineNeither = 0, kLineCost = 1, kLineRevenue = 2 };

// Rounds through a double to the nearest cent: 10.126 becomes 1012.6, then 1013, then 10.13.
BalType roundedToCents(BalType amount) {
    return Double2Bal(std::round(Bal2Double(amount) * 100.0) / 100.0, kBalDollar, false);
}

// One line of the list: charged to its job, it is cost or revenue, or left out.
void placeLine(TEJReportDef& r, TxList& list, const Target& read, const Master* header, uint32_t recNum,
               int16_t mode) {
    // Lines that do not post and estimates are no actual cost or revenue, and without all three
    // trees there is no cell to put a line in.
    if (read.noPost || read.isEstimate || !r.rowTree || !r.colTree || !r.subColTree)
        return;
    TFConnection* connection = list.connection;
    if (!connection)
        return;
    int16_t job = 0;
    const int16_t lineClass = TEditTargIsCostOrRevenue(*connection, &read, &job);
    // The class found is also left on the report, where the rest of this function reads it.
    // Anything but cost or revenue is stored as neither.
    r.lineClass = lineClass == kLineCost || lineClass == kLineRevenue ? lineClass : int16_t(kLineNeither);
    if (r.lineClass == kLineNeither || job <= 0)
        return;
    // Works on a copy whose name is the job the classification found, because the row search goes
    // by the line's name and the line as read may carry another.
    Target line = read;
    line.name = job;
    BalType amount = line.amount;
    int32_t sub = -1;
    if (r.lineClass == kLineRevenue) {
        // Revenue lines carry the opposite sign, so a line of -125.00 is shown as revenue of
        // 125.00.
        amount = BalNegate(amount);
        sub = 1;
    } else {
        // An item adjustment that lowers the stock's value is a cost.
        if (line.view == kItemAdjustmentView)
            amount = BalNegate(amount);
        // The sub-columns 0 and 1 are the first two nodes that CreateJobProfitAxis adds, cost and
        // then revenue. Changing the order there would swap the figures.
        sub = 0;
    }
    bool again = false;
    const int32_t row = FindTxInAxis(r.rowTree.get(), &line, recNum, header, &again);
    const int32_t col = FindTxInAxis(r.colTree.get(), &line, recNum, header, &again);
    if (row < 0 || col < 0)
        return;
    // Rounding comes before the choice of adding or subtracting, so taking a line out removes
    // exactly the amount that was put in.
    amount = roundedToCents(amount);
    // Mode 2 takes a line back out, undoing the cell amount and all three reference counts; other
    // modes put it in.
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

// Passes each list notice to the shared handler together with the routine that places a line. That
// routine is static and captures nothing, so one copy serves all job profitability reports.
int32_t jobListProc(TEJReportDef* r, TxList& list, int16_t message, const TxUpdate* notice, int32_t value) {
    static const ReportLineProc lines = [](ReportDefType* report, TxList& l, const Target& line,
                                           const Master* header, uint32_t recNum, int16_t mode) {
        if (TEJReportDef* tej = TEJReportOf(report))
            placeLine(*tej, l, line, header, recNum, mode);
    };
    return RptListNotice(r, list, message, notice, value, lines, true);
}

} // namespace

bool TEJRptCreateJobProfitability(ReportDefType* report, ReportDefType*) {
    TEJReportDef* r = TEJReportOf(report);
    if (!r || !r->critEdit || !PrefGetPref())
        return false;
    r->rowAxis = kCustomerJobRows;
    r->colAxis = 0;
    // This sub-column axis is the one CreateJobProfitAxis builds. The flags set further down
    // choose its visible columns: cost, revenue and difference, but not the percentage.
    r->subColAxis = kTEJJobProfitAxis;
    r->reportClass = kTEJSummaryStyle;
    r->colAxisPickID = 108;
    r->datePickID = 1514;
    r->dateCrit.code = kDTCritAll;
    r->zoomReportID = kTEJJobDetail;
    r->profitDiff = r->actCost = r->actRevenue = 1;
    // Asks for lines with a name only. PopulateJobProfitReport clears the rest of the name test
    // but leaves this flag in force.
    r->critEdit->nameCrit.nonBlank = 1;
    return true;
}

// Adds up to four columns in a fixed order: cost, revenue, difference, percentage. The last two
// are computed from earlier nodes, so their operands must already exist when they are added.
bool CreateJobProfitAxis(NodeTreeType* tree, AxisDef* def) {
    TEJReportDef* r = def ? TEJReportOf(def->report) : nullptr;
    if (!tree || !r)
        return false;
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    if (r->format)
        r->format->flags[ReportFormat::kPeriodColumns] = r->colAxis == 0;
    int32_t last = -1;
    // Appends a column after the previous one and returns its node number, or -1 on failure. A
    // column that is switched off is hidden, not left out.
    const auto add = [&](int16_t kind, int32_t title, uint32_t op, int32_t a, int32_t b, bool shown) {
        const int32_t n = AllocComputeNode(tree, -1, last, 0, 0, kind, 0, kTEJReportTexts,
                                           NodeText::fromList(title), NodeText::none(), a, op, b, 0);
        if (n < 0)
            return -1;
        tree->nodes[size_t(n)].hidden = shown ? 0 : 1;
        last = n;
        return n;
    };
    // Cost and revenue are added even when hidden, since placeLine writes to their fixed positions
    // and the difference is worked out from them.
    const int32_t cost = add(kActualCostCol, 1, kOpNone, 0, 0, r->actCost);
    const int32_t revenue = add(kActualRevenueCol, 2, kOpNone, 0, 0, r->actRevenue);
    if (cost < 0 || revenue < 0)
        return false;
    // The percentage takes the difference as an operand, so the difference is built for either
    // choice and stays hidden when only the percentage is wanted.
    if (r->profitDiff || r->profitPct) {
        const int32_t profit = add(kProfitCol, 9, kOpDifference, revenue, cost, r->profitDiff);
        if (profit < 0)
            return false;
        if (r->profitPct) {
            // The percentage relates the profit to the cost: a cost of 80 and revenue of 100 give
            // a profit of 20, which is 25 percent.
            const int32_t pct = add(kPercentCol, 10, kOpPercentage, profit, cost, true);
            if (pct < 0)
                return false;
            tree->nodes[size_t(pct)].flip = 3;
        }
    }
    return true;
}

int32_t FindTxInJobProfitAxis(NodeTreeType*, long, const Target*, unsigned long, const Master*, bool* again) {
    // The reader places each line's sub-column itself, by the line class it found.
    if (again)
        *again = false;
    return -1;
}

// Notes which kind of line a drill-down should list, according to the column picked: 1 for cost, 2
// for revenue, 0 for the difference. The percentage column leaves the earlier choice as it was,
// and the result is true in every case.
bool SetZTJobProfitAxis(TCritEditType*, NodeTreeType* tree, long index) {
    TEJReportDef* r = tree ? TEJReportOf(tree->report) : nullptr;
    if (!r || !tree->valid(int32_t(index)))
        return true;
    switch (tree->nodes[size_t(index)].type) {
    case kActualCostCol:
        r->detailKind = 1;
        break;
    case kActualRevenueCol:
        r->detailKind = 2;
        break;
    case kProfitCol:
        r->detailKind = 0;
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
    // Old lists are dropped once the cells are reset and before a new one is made, so none of them
    // goes on sending lines to this report.
    for (std::unique_ptr<TxList>& list : r->txLists)
        list.reset();
    std::unique_ptr<TCritType> crit = EditToCrit(*r->critEdit);
    if (!crit)
        return true;
    // The reader tests the job each line is charged to; the list's own name test keeps only the blank flags.
    crit->nameCrit.crit = 0;
    crit->nameCrit.types = 0;
    // A report that opens with its modify dialog is not read yet; it returns with empty cells and
    // no list.
    if (r->modifyOnOpen)
        return true;
    r->compareListIndex = 0;
    r->compareColBase = -1;
    SetCritDates(r, 0, crit.get());
    // The callback holds a plain pointer to the report. The report owns the list through txLists,
    // which is what keeps the pointer good while the list sends notices.
    TxListProc notify = [r](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return jobListProc(r, list, message, notice, value);
    };
    // The narrow read: the lines' keys, figures, dates and flags, all the classification reads.
    r->txLists[0] = RptCreateTxList(r, *crit, std::move(notify), nullptr, TxListFilterKind::Plain, 0,
                                    kRptListNoticesOnly | SummaryListRead());
    return r->txLists[0] != nullptr;
}
