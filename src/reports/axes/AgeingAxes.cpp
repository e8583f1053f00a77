/*
 * Builds a root total with one dated column per age band, places each line in a column by
 * comparing dates, and turns a column back into transaction criteria. The link between these steps
 * is the date range stored on each node: the builder writes it, and the placing and the criteria
 * both read it. The report's ageFromTxDate must therefore mean the same to both readers, or a
 * column's figure and its list of transactions would disagree.
 */
#include "reports/axes/AgeingAxes.h"

#include "core/base/CarbonResourceMgr.h"
#include "records/TransactionRecords.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>

namespace {

constexpr int16_t kTexts = 7400;
constexpr int16_t kRootNode = 80, kColumnNode = 77;
constexpr int16_t kReceivablesAxis = 35;
constexpr int16_t kFixedRange = 13;

// A negative b leaves the text with one number, as the heading of the oldest column needs; the
// bands pass both ends.
NodeText formatted(uint16_t entry, int32_t a, int32_t b = -1) {
    QString t = GetIndNSString(kTexts, entry).arg(a);
    if (b >= 0)
        t = t.arg(b);
    return NodeText::fromText(t);
}

// Adds one column with an inclusive date range and moves after on to it, so that the next call
// places its column behind this one.
bool column(NodeTreeType* tree, int32_t root, int32_t& after, const NodeText& header, const NodeText& total,
            DateType from, DateType to) {
    const int32_t at =
        AllocTotalNode(tree, root, after, 1, 1, kColumnNode, 0, kTexts, header, total, NodeText::none(), 2);
    if (at < 0)
        return false;
    Node& n = tree->nodes[size_t(at)];
    // A key of its own keeps the column from folding into the total.
    n.key = int16_t(tree->count() - 1);
    n.fromDate = from;
    n.toDate = to;
    n.dateKind = kFixedRange;
    after = at;
    return true;
}

} // namespace

bool CreateAgeingAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def || !def->report)
        return false;
    ReportDefType& report = *def->report;
    // Typed and stored values are held to sane bounds: an interval of 1 through 32,767 would make tens
    // of thousands of columns, and a large interval wrapped the 16-bit walk.
    int32_t interval = report.specifics.aging.intervals;
    // The default of 30 is written back to the report, whereas the caps below apply to this axis
    // only and leave the record as it was.
    if (interval <= 0) {
        interval = 30;
        report.specifics.aging.intervals = 30;
    }
    interval = std::min<int32_t>(interval, kAgeingMaxInterval);
    const int32_t through = std::clamp<int32_t>(report.specifics.aging.ageThrough, 0, kAgeingMaxThrough);
    tree->cumulative = tree->makesOtherCumulative = 0;
    tree->needsPriorBalances = 1;
    tree->budgetKey = tree->listId = 0;
    const int32_t root = AllocTotalNode(tree, -1, -1, 0, 0, kRootNode, 1, kTexts, NodeText::none(),
                                        NodeText::fromList(1), NodeText::none(), 2);
    if (root < 0)
        return false;
    const DateType asOf = RptAgingDate(&report);
    int32_t after = -1;
    // The current column takes the as-of date itself and everything later, so ages start at one
    // day before it.
    if (!column(tree, root, after, NodeText::fromList(118), NodeText::fromList(119), asOf, HighDate()))
        return false;
    DateType start = asOf;
    int32_t columns = 1;
    // The current column is already counted and one place is kept for the oldest, so at most 98
    // bands are made here. With a limit of 0 there are none.
    for (int32_t e = 1; e <= through && columns < kAgeingMaxColumns - 1; e += interval, ++columns) {
        const DateType end = DateSub(start, 1);
        const int32_t h = std::min(e + interval - 1, through);
        // The last band is cut at the limit. With interval 30 and limit 100 the bands are 1-30,
        // 31-60, 61-90 and 91-100; the last has e = 91, so start moves back 100 + 1 - 91 = 10 days
        // instead of 30.
        start = h == through ? DateSub(start, through + 1 - e) : DateSub(start, interval);
        if (!column(tree, root, after, formatted(120, e, h), formatted(121, e, h), start, end))
            return false;
    }
    return column(tree, root, after, formatted(122, through), formatted(123, through), LowDate(),
                  DateSub(start, 1));
}

int32_t FindTxInAgeingAxis(NodeTreeType* tree, long start, const Target* line, unsigned long, const Master*,
                           bool* again) {
    if (again)
        *again = false;
    if (!tree || !line || tree->count() == 0)
        return -1;
    const ReportDefType* report = tree->report;
    DateType d;
    // HighDate as the last resort puts a line without a usable date in the current column, whose
    // range runs up to it.
    if (report && report->ageFromTxDate) {
        d = line->usesBilledDate ? line->billedDate : line->date;
        if (!LegalDate(d, false))
            d = LegalDate(line->dueDate, false) ? line->dueDate : HighDate();
    } else {
        d = line->dueDate;
        if (!LegalDate(d, false))
            d = line->usesBilledDate ? HighDate() : line->date;
    }
    // The last node's range is not tested: it receives whatever no earlier column holds, so a
    // non-empty tree gives every line a place.
    const int32_t last = tree->count() - 1;
    for (int32_t i = std::max<int32_t>(0, int32_t(start)); i < last; ++i) {
        const Node& n = tree->nodes[size_t(i)];
        if (n.type == kColumnNode && n.fromDate <= d && d <= n.toDate)
            return i;
    }
    return last;
}

bool SetZTAgeingAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (!crit || !tree || !tree->valid(int32_t(index)))
        return false;
    const Node& n = tree->nodes[size_t(index)];
    const ReportDefType* report = tree->report;
    DateCritType range;
    range.code = n.dateKind;
    range.kind = n.dateKind2;
    range.from = n.fromDate;
    range.to = n.toDate;
    if (report && report->ageFromTxDate) {
        // Aged from transaction dates: the column's range is a range of transaction dates.
        crit->dateRange = range;
    } else {
        // Aged by due date, the column narrows the due dates while the report's own date range
        // still limits the transaction dates.
        if (report)
            crit->dateRange = report->dateCrit;
        crit->dueRange = range;
        crit->dueDateFallback = true;
    }
    crit->accntCrit.crit = tree->axisKind == kReceivablesAxis ? 7 : 14;
    return true;
}
