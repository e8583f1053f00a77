/*
 * Places receivable, payable and bank lines in a table of five columns by period, then derives net
 * flow and projected balance from them. CreateCFFAxis and CreateCFFDateFuncAxis lay out the table
 * with fixed node positions, on which the finders and CFFRecalcDone rely. RTCFFCallBackProc builds
 * three lists on message 3; their notices pass through cffNotice to CFFTxListReadProc, which adds
 * or subtracts amounts, and message 7 runs CFFRecalcDone over the result. The shared
 * compareColBase tells the column finder which list a line came from. The last functions build and
 * read the audit trail's own list in slot 1.
 */
#include "reports/kinds/CashFlowForecast.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "lists/kinds/EdListAccnt.h"
#include "records/SpecialAccounts.h"
#include "records/TransactionRecords.h"
#include "reports/axes/RenderCallbacks.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportPeriods.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/TransReports.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>

namespace {

constexpr int16_t kTexts = 7400;
constexpr int16_t kFixedRange = 13;
constexpr uint8_t kUndepositedFunds = 5;
// Node positions, so they must match the order in which CreateCFFAxis allocates the columns.
enum : int32_t { kReceivables = 0, kPayables = 1, kBank = 2, kNet = 3, kProjected = 4 };
// Row positions in the order CreateCFFDateFuncAxis allocates them: root, opening row, parent of
// the periods, then the periods from 3 to the last node.
enum : int32_t { kTotalRow = 0, kOpeningRow = 1, kPeriodsRow = 2, kFirstPeriod = 3 };
// Indexed by list number: 0 receivables, 1 payables, 2 bank. The same number is kept in
// compareColBase.
constexpr size_t kListSlots[] = {1, 2, 3};

BalType zero() {
    return DollarType(0, 0, true);
}

// Bounds the stored delay before it enters date arithmetic: -5 counts as 0 and 5000 as 3650 days.
int16_t delayOf(const ReportDefType* report) {
    return std::clamp<int16_t>(report->specifics.cff.delay, 0, kCFFMaxDelay);
}

int32_t undepositedFunds() {
    static int32_t cached = -1;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    // Without an open company document the answer is 0, which FindTxInCFFAxis keeps from matching
    // by asking for an account above 0.
    if (!doc)
        return 0;
    cached = FindSpecialAccnt(doc->connection(), kUndepositedFunds, false);
    return cached;
}

} // namespace

// ---- Columns ----

bool CreateCFFAxis(NodeTreeType* tree, AxisDef*) {
    if (!tree)
        return false;
    tree->cumulative = tree->makesOtherCumulative = 0;
    tree->needsPriorBalances = 1;
    tree->budgetKey = tree->listId = 0;
    const struct {
        int16_t type, header;
        int32_t flip;
        bool noZoom, attr;
    } columns[] = {{71, 84, 0, false, false},
                   {72, 85, 1, false, false},
                   {73, 86, 0, false, false},
                   {74, 87, 0, true, false},
                   {75, 88, 0, true, true}};
    // Each column is placed after the one before it, at the top level; reordering the table above
    // would break the column positions used elsewhere.
    int32_t after = -1;
    for (const auto& c : columns) {
        const int32_t at =
            AllocTotalNode(tree, -1, after, 0, 0, c.type, 1, kTexts, NodeText::fromList(c.header),
                           NodeText::none(), NodeText::none(), c.flip);
        if (at < 0)
            return false;
        tree->nodes[size_t(at)].noZoom = c.noZoom;
        tree->nodes[size_t(at)].outputAttr = c.attr;
        after = at;
    }
    return true;
}

// Chooses the column from the account type and the list being read. A receivable account counts
// only in list 0 and a payable one only in list 1, so a line that several lists find is not
// counted twice.
int32_t FindTxInCFFAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                        bool* again) {
    if (again)
        *again = false;
    if (!tree || !tree->report || !line)
        return -1;
    const int32_t l = tree->report->compareColBase;
    const int16_t type = AccntGet(line->accnt);
    if (type == 1)
        return l == 0 ? kReceivables : -1;
    if (type == 5)
        return l == 1 ? kPayables : -1;
    if (l != 2)
        return -1;
    if (type == 0)
        return kBank;
    // Money held in the undeposited funds account counts with the bank accounts.
    return line->accnt > 0 && line->accnt == undepositedFunds() ? kBank : -1;
}

bool SetZTCFFAxis(TCritEditType* crit, NodeTreeType*, long index) {
    if (!crit)
        return false;
    if (index == kBank) {
        crit->accntCrit.crit = 34;
    } else if (index == kReceivables || index == kPayables) {
        crit->accntCrit.crit = index == kReceivables ? 7 : 14;
        // The period is copied to the due dates before the transaction date range is switched off;
        // in the other order the range code would be lost. These are the same settings makeList
        // gives the two lists, so the zoom follows the cells.
        crit->dueRange = crit->dateRange;
        crit->dateRange.code = 0;
        crit->dueDateFallback = true;
        crit->paidFilter = 2;
    }
    return true;
}

// ---- Rows ----

bool CreateCFFDateFuncAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def || !def->report)
        return false;
    const ReportDefType* report = def->report;
    // Both dates start at today, so they hold a usable value when no hook is installed to supply
    // the transaction dates.
    DateType earliest = GetSystemDate(), latest = GetSystemDate();
    const PeriodAxisTxDates& dates = PeriodAxisDates();
    if (dates.earliest)
        dates.earliest(earliest);
    if (dates.latest)
        dates.latest(latest);
    DateType e = RptDateComplete(def->toDate) ? def->toDate : latest;
    // A missing start is held to the end date at the latest, so the default range never runs
    // backwards. A complete start date is taken as it stands.
    DateType s = RptDateComplete(def->fromDate) ? def->fromDate : std::min(earliest, e);
    tree->cumulative = tree->makesOtherCumulative = tree->needsPriorBalances = 0;
    tree->budgetKey = tree->listId = 0;
    tree->firstDate = s;
    tree->lastDate = e;
    const int32_t root = AllocTotalNode(tree, -1, -1, 0, 0, 70, 1, kTexts, NodeText::none(),
                                        NodeText::fromList(89), NodeText::none(), 2);
    if (root < 0)
        return false;
    tree->nodes[size_t(root)].noZoom = 1;
    const int32_t opening = AllocTotalNode(tree, root, -1, 1, 1, 68, 0, kTexts, NodeText::fromList(90),
                                           NodeText::none(), NodeText::none(), 2);
    if (opening < 0)
        return false;
    Node& o = tree->nodes[size_t(opening)];
    o.noZoom = 1;
    o.key = 1;
    o.fromDate = LowDate();
    // The opening row takes everything up to the day before the first period: with a start of 1
    // March 2023 it ends on 28 February.
    o.toDate = DateSub(s, 1);
    o.dateKind = kFixedRange;
    // The parent of the period rows covers the whole range and comes after the opening row, which
    // makes it node 2 and its first child node 3.
    const int32_t periods = AllocDateRangeNode(tree, root, opening, 1, 1, 0, s, e, -1);
    if (periods < 0)
        return false;
    tree->nodes[size_t(periods)].headerLabel.kind = kLabelNone;
    tree->nodes[size_t(periods)].key = 2;
    tree->nodes[size_t(periods)].outputAttr = 1;
    // The tree's own axis kind goes before the definition's and selects the function that steps
    // from period to period.
    const DateFuncs& f =
        gDateFuncs[RptAxisToDateFunc(report, tree->axisKind ? tree->axisKind : def->axisKind)];
    DateType start = s;
    int32_t after = -1;
    // A period per step; the walk ends at the forecast's last day (and never runs away on a bad range).
    for (int guard = 0; guard < 4000; ++guard) {
        // A period ends the day before the next one starts, cut at the last day. If the step leads
        // to the first of the next month, 15 January to 10 March 2023 gives 15-31 January, 1-28
        // February and 1-10 March.
        DateType next = start;
        f.next(&next, false);
        DateType end = next == start ? start : DateSub(next, 1);
        end = std::min(end, e);
        const int32_t at = AllocDateRangeNode(tree, periods, after, 2, 1, 0, start, end, -1);
        if (at < 0)
            return false;
        tree->nodes[size_t(at)].outputAttr = 1;
        tree->nodes[size_t(at)].key = int16_t(std::min(at, 32000)); // each period stays a row of its own
        after = at;
        // Stops at the last day, and also when the step did not move forward, since the same
        // period would otherwise be added again and again.
        if (end >= e || next <= start)
            break;
        start = next;
    }
    return true;
}

// Finds the row by the date in the line, which for receivables and payables must already be the
// expected payment date; CFFTxListReadProc passes a copy changed that way.
int32_t FindTxInCFFDateAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                            bool* again) {
    if (again)
        *again = false;
    if (!tree || !line)
        return -1;
    if (tree->count() < 2 || tree->count() <= kFirstPeriod)
        return kOpeningRow;
    const Node& first = tree->nodes[kFirstPeriod];
    // Whatever falls before the first period, such as an overdue invoice, belongs to the opening
    // balance.
    if (line->date < first.fromDate)
        return kOpeningRow;
    // The periods follow one another from the first: find the one that holds the date.
    for (int32_t i = kFirstPeriod; i < tree->count(); ++i)
        if (tree->nodes[size_t(i)].fromDate <= line->date && line->date <= tree->nodes[size_t(i)].toDate)
            return i;
    // A date after the last period has no row, and the caller leaves the line out.
    return -1;
}

bool SetZTCFFDateAxis(TCritEditType* crit, NodeTreeType* tree, long index) {
    if (!crit || !tree || !tree->valid(int32_t(index)))
        return false;
    const Node& n = tree->nodes[size_t(index)];
    DateCritType range;
    range.code = n.dateKind;
    range.kind = n.dateKind2;
    range.from = n.fromDate;
    range.to = n.toDate;
    // Receivables and payables, columns 0 and 1, are zoomed by due date because their periods rest
    // on it; the other columns use the transaction date.
    if (tree->zoomColumn > 1)
        crit->dateRange = range;
    else
        crit->dueRange = range;
    return true;
}

// ---- Lists ----

void CFFTxListReadProc(const Target& line, uint32_t, ReportDefType* report, int16_t mode) {
    if (!report || !report->colTree || !report->rowTree || mode < 0 || mode > 2)
        return;
    bool again = false;
    const int32_t column = FindTxInAxis(report->colTree.get(), &line, 0, nullptr, &again);
    if (column < 0)
        return;
    // Only the copy is moved to another date; the caller's line stays as it was.
    Target placed = line;
    BalType amount = line.amount;
    if (column == kReceivables || column == kPayables) {
        amount = OpenFTargetBalance(line);
        // Without a legal due date the transaction date stands in. With a delay of 15 days, an
        // open invoice due on 10 June is then looked up on 25 June.
        placed.date = LegalDate(line.dueDate, false) ? line.dueDate : line.date;
        // Receipts are expected late by the forecast's delay; credits are not.
        if (column == kReceivables && amount.IsPositive() && !IsZero(amount))
            placed.date = DateAdd(placed.date, delayOf(report));
    }
    const int32_t row = FindTxInAxis(report->rowTree.get(), &placed, 0, nullptr, &again);
    if (row < 0)
        return;
    // Removal works out amount, column and row in the same way as adding, so it takes out what was
    // put in as long as the line passed is the old one.
    if (mode == 2)
        SubBalFromArray(report, amount, row, column, 0);
    else
        AddBalToArray(report, amount, row, column, 0);
}

namespace {

int32_t cffNotice(ReportDefType* report, TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
    // Notices can come after all three lists are built, when compareColBase still names the last
    // one. It is therefore set from the sending list before the line reaches the column finder.
    for (int32_t i = 0; i < 3; ++i)
        if (report->txLists[kListSlots[i]].get() == &list)
            report->compareColBase = i;
    static const ReportLineProc proc = [](ReportDefType* r, TxList&, const Target& line, const Master*,
                                          uint32_t recNum,
                                          int16_t mode) { CFFTxListReadProc(line, recNum, r, mode); };
    return RptListNotice(report, list, message, notice, value, proc, true);
}

bool makeList(ReportDefType* report, int32_t which) {
    // Each list gets its own criteria, since the changes below for receivables and payables must
    // not reach the bank list.
    std::unique_ptr<TCritType> crit = EditToCrit(*report->critEdit);
    if (!crit)
        return false;
    SetCritDates(report, kCritDatesDueOnly, crit.get());
    SetSortBy(report, crit.get());
    SetTCritForAllAxis(report, crit.get());
    if (which < 2) {
        // The report's range becomes the due date range first, and then the transaction dates are
        // opened fully: an invoice of any age is found if it is due in the range.
        crit->dueFrom = crit->dateFrom;
        crit->dueTo = crit->dateTo;
        crit->dateFrom = LowDate();
        crit->dateTo = HighDate();
        crit->dueDateFallback = true;
        crit->paidFilter = 2;
    }
    // Set before the list is made: until RptCreateTxList returns, the new list is not in its slot,
    // so cffNotice could not recognise it and relies on this value.
    report->compareColBase = which;
    TxListProc notify = [report](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return cffNotice(report, list, message, notice, value);
    };
    report->txLists[kListSlots[which]] = RptCreateTxList(report, *crit, std::move(notify), {},
                                                         TxListFilterKind::Plain, 0, kRptListNoticesOnly);
    return report->txLists[kListSlots[which]] != nullptr;
}

} // namespace

bool BuildCFFTxList(ReportDefType* report) {
    if (!report || !report->critEdit)
        return false;
    RptClearShiftedPeriods(report);
    // Stops at the first list that cannot be made; those made before it stay in their slots.
    for (int32_t which = 0; which < 3; ++which)
        if (!makeList(report, which))
            return false;
    return true;
}

// Derives the net and projected columns and the two summary rows from the opening and period
// cells. Those inputs are not changed, so a second run gives the same result.
void CFFRecalcDone(ReportDefType* report) {
    if (!report || !report->rowTree || !report->colTree || report->colTree->count() < 5)
        return;
    const int32_t rows = report->rowTree->count();
    const auto get = [&](int32_t r, int32_t c) { return GetBalFromArray(report, r, c, 0); };
    const auto set = [&](int32_t r, int32_t c, BalType v) { SetBalInArray(report, v, r, c, 0); };
    BalType opening[3] = {zero(), zero(), zero()};
    BalType running = zero();
    if (rows > kOpeningRow) {
        for (int32_t c = 0; c < 3; ++c)
            opening[c] = get(kOpeningRow, c);
        set(kOpeningRow, kNet, DollarType());
        // The columns are added with the signs they carry; payables are not negated here. An
        // opening of 500, -300 and 1000 starts the running balance at 1200.
        running = opening[0] + opening[2] + opening[1];
        set(kOpeningRow, kProjected, running);
    }
    BalType sums[3] = {zero(), zero(), zero()};
    for (int32_t r = kFirstPeriod; r < rows; ++r) {
        for (int32_t c = 0; c < 3; ++c)
            sums[c] = sums[c] + get(r, c);
        const BalType net = get(r, 0) + get(r, 2) + get(r, 1);
        set(r, kNet, net);
        // Carries the balance from period to period, so rows must be taken in date order: after
        // 1200, a period of 200, -100 and 0 has a net of 100 and a projection of 1300.
        running = net + running;
        set(r, kProjected, running);
    }
    if (rows > kPeriodsRow) {
        for (int32_t c = 0; c < 3; ++c)
            set(kPeriodsRow, c, sums[c]);
        set(kPeriodsRow, kNet, sums[0] + sums[1] + sums[2]);
        set(kPeriodsRow, kProjected, DollarType());
    }
    if (rows > kTotalRow) {
        // The total row is opening plus periods, here 700, -400 and 1000, and its projection is
        // the last running balance, 1300.
        for (int32_t c = 0; c < 3; ++c)
            set(kTotalRow, c, opening[c] + sums[c]);
        set(kTotalRow, kNet, DollarType());
        set(kTotalRow, kProjected, running);
    }
}

int32_t RTCFFCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    ReportDefType* report = RptLiveReport(tree);
    switch (message) {
    case 3:
        if (!report)
            return 1;
        return BuildCFFTxList(report) ? 0 : 1;
    case 7:
        if (report)
            CFFRecalcDone(report);
        return 0;
    case 9:
        // Without a live report the answer is 1 while the tree still refers to one, and 0 when it
        // has none.
        if (!report)
            return tree && tree->report ? 1 : 0;
        return report->needsRegen || report->needsRecalc ? 1 : 0;
    case 11:
        return 0;
    case 12:
        FixupRowParents(report);
        return 0;
    default:
        return RTDefaultCallBackProc(tree, message, a, b);
    }
}

// ---- The audit trail's list ----

bool BuildAuditTrailTxList(ReportDefType* report) {
    if (!report || !report->critEdit)
        return false;
    std::unique_ptr<TCritType> crit = EditToCrit(*report->critEdit);
    if (!crit)
        return false;
    SetTCritForAllAxis(report, crit.get());
    // Set after the axes have written their criteria, so these settings win over the axes' own.
    crit->postingFilter = 0;
    crit->plainLinesOnly = true;
    crit->keepNoAccntLines = true;
    SetCritDates(report, kCritDatesTxLines, crit.get());
    SetSortBy(report, crit.get());
    TxListProc notify = [report](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return TransRptTxListProc(report, list, message, notice, value);
    };
    report->txLists[1] = RptCreateTxList(report, *crit, std::move(notify), {}, TxListFilterKind::Plain,
                                         kRptItemInTxListSize, 0);
    return report->txLists[1] != nullptr;
}

// Reads the list BuildAuditTrailTxList left in slot 1, so that function must have succeeded first.
bool ReadAuditTrailTxList(ReportDefType* report) {
    if (!report || !report->txLists[1])
        return false;
    RptClearShiftedPeriods(report);
    return TransReportReadInOrder(report, report->txLists[1].get());
}

bool AuditTrailRecalcStart(ReportDefType*) {
    return true;
}

bool AuditTrailRecalcDone(ReportDefType* report) {
    return TxRecalcDone(report);
}
