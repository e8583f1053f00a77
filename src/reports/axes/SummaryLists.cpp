/*
 * Fills the cells and reference counts of a summary report from up to four transaction lists and
 * the budgets. RepGetSummaryTxs makes the lists one after the other through makeList; their lines,
 * and the monthly figures that replace some of them, all end in placeLine, which finds the nodes
 * and hands each cell to one of the column rules. Later notices reach the same code through
 * ReportTxListProc, with a sign that adds or takes away, so the cells follow the books without a
 * new read. The report's compareListIndex, compareColBase and the trees' shiftedPeriods are shared
 * state that must be right before a line is placed.
 */
#include "reports/axes/SummaryLists.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Progress.h"
#include "core/values/DateRanges.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "reports/axes/AxisLineFields.h"
#include "reports/axes/Budgets.h"
#include "reports/axes/SummaryFigures.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/LineCompute.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/CashBasis.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"

namespace {

constexpr int16_t kProgressTitles = 25600;
constexpr int16_t kBudgetProgress = 4;
constexpr int16_t kYearToDateColumn = 62;

// Slots of txLists.
constexpr size_t kMainList = 1, kPrevYearList = 2, kPrevPeriodList = 3, kYtdList = 4;

// Sets the shift mark when on is true and removes it otherwise. A report need not have all three
// trees, so missing ones are passed over.
void clearShifted(ReportDefType* report, bool on) {
    for (NodeTreeType* t : {report->rowTree.get(), report->colTree.get(), report->subColTree.get()})
        if (t)
            t->shiftedPeriods = on ? 1 : 0;
}

// Calendar types 0 and 3 keep their number and the rest count as 1, so type 2 gives 1. The result
// only serves to find the end of a line's year.
int yearKind(int16_t calendarType) {
    return calendarType == 0 ? 0 : (calendarType == 3 ? 3 : 1);
}

BalType contribution(ReportDefType* report, const Target& line, uint32_t recNum) {
    if (report->amountSource == 0)
        return line.amount;
    if (report->amountSource == 1) {
        if (report->calcOpenBal) {
            // Without a connection the dated balance cannot be worked out, and the line's own open
            // balance below is used instead.
            if (TFConnection* c = ReportLists().connection ? ReportLists().connection() : nullptr)
                return DatedOpenBalance(*c, recNum, line, report->agingDate);
        }
        return OpenFTargetBalance(line);
    }
    return DollarType(0, 0, true);
}

// The roles of the two trees for one line.
struct Placement {
    // A line has one node on the entry axis, or two when the tree places twice. The second axis is
    // the one walked forward when amounts carry into later periods.
    NodeTreeType* entry = nullptr;
    NodeTreeType* second = nullptr;
    bool secondIsRows = false;
    bool carrying = false;
};

Placement placementOf(ReportDefType* report) {
    Placement p;
    // The axis to walk must be the one with dates, so date rows become the second axis even when
    // the columns are dates too. With accounts in rows and cumulative months in columns, the
    // columns are second and carrying is on; columns without dates are second as well but do not
    // carry.
    if (AxisIsDateFunc(report->rowAxis)) {
        p.second = report->rowTree.get();
        p.entry = report->colTree.get();
        p.secondIsRows = true;
        p.carrying = report->rowsCumulative != 0;
    } else {
        p.second = report->colTree.get();
        p.entry = report->rowTree.get();
        p.carrying = AxisIsDateFunc(report->colAxis) && report->colsCumulative != 0;
    }
    return p;
}

// The cells and counts of one pass: one entry node (and its second node), one node of the second axis.
struct Pass {
    // The node numbers are fixed for one pass; placeLine makes a new Pass for each period it
    // carries into.
    ReportDefType* report;
    const Placement& p;
    int32_t entry, entry2, second;
    int16_t sign;       // +1 in, -1 out
    uint32_t lines = 1; // the lines one figure stands for

    // Raised once per line, not once per figure: a figure of 12 lines adds 12, so taking out one
    // of those lines later leaves 11 and the node still counts as used.
    void count(NodeTreeType* tree, int32_t node) const {
        for (uint32_t k = 0; k < lines; ++k) {
            if (sign > 0)
                IncTxRefCount(tree, node, -1, nullptr);
            else
                DecTxRefCount(tree, node, -1, nullptr);
        }
    }
    // The amount goes in once whatever the number of lines, since a figure already holds their
    // sum. Entry and second are turned into row and column here, because either axis may be the
    // rows.
    void add(int32_t entryNode, int32_t sub, BalType amount) const {
        const int32_t row = p.secondIsRows ? second : entryNode;
        const int32_t col = p.secondIsRows ? entryNode : second;
        if (sign > 0)
            AddBalToArray(report, amount, row, col, sub);
        else
            SubBalFromArray(report, amount, row, col, sub);
    }
    // Counts the entry node, the node of the second axis and the sub-column.
    void countAll(int32_t sub) const {
        count(p.entry, entry);
        count(p.second, second);
        count(report->subColTree.get(), sub);
    }
};

void applyRules(const Pass& pass, const Target& line, BalType amount, int32_t sub) {
    const CompareCol& cc = pass.report->compareCols;
    if (cc.qty) {
        pass.add(pass.entry, sub, RealTargQty(line));
        pass.countAll(sub);
    }
    if (!cc.excludeAmount) {
        // The amount stands right after the quantity when both are shown: with sub 2 the quantity
        // goes to 2 and the amount to 3. Each of the two counts the nodes, so adding and removing
        // must run with the same column options to balance.
        const int32_t at = sub + (cc.qty ? 1 : 0);
        pass.add(pass.entry, at, amount);
        // The second place of a line takes the amount but no quantity; -1 means there is none.
        if (pass.entry2 != -1) {
            pass.add(pass.entry2, at, amount);
            pass.count(pass.p.entry, pass.entry2);
        }
        pass.countAll(at);
    }
}

constexpr int16_t kSalaryItems = 13, kHourlyItems = 14;
constexpr int16_t kVendorAxis = 15;
constexpr int32_t kCostOfGoodsOffset = 4;
constexpr uint8_t kCostSideLine = 3;

BalType emptyQuantity() {
    BalType q;
    q.SetEmptyQty();
    return q;
}

// The hours and rate columns of a payroll summary: a salary or hourly item's hours add up, the hourly rate
// is stored (the latest line's), and the amount follows them.
void payrollRule(const Pass& pass, const Target& line, BalType amount, int32_t sub) {
    ReportDefType* report = pass.report;
    const CompareCol& cc = report->compareCols;
    NodeTreeType* subs = report->subColTree.get();
    const int32_t row = pass.p.secondIsRows ? pass.second : pass.entry;
    const int32_t col = pass.p.secondIsRows ? pass.entry : pass.second;
    const LineTestServices& payroll = LineTestHooks();
    const bool hourly = payroll.payItemInGroup(line.payItem, kHourlyItems);
    // Only salary and hourly items fill the hours and rate columns. Other pay items go straight on
    // to the amount.
    if (hourly || payroll.payItemInGroup(line.payItem, kSalaryItems)) {
        if (IsNonZero(line.quantity)) {
            pass.add(pass.entry, sub, line.quantity);
            pass.count(subs, sub);
            // Subtracting the last hours would leave a zero in the cell, so an empty quantity
            // replaces it. The count must be lowered before this test, or the last line would not
            // be recognised.
            if (pass.sign < 0 && subs && subs->valid(sub) && subs->nodes[size_t(sub)].txCount == 0)
                SetBalInArray(report, emptyQuantity(), row, col, sub);
        }
        // The rate is stored, not summed, so there is nothing to subtract on removal. It stays
        // until no counted line is left in the rate's sub-column, and is then blanked.
        if (cc.rate && hourly && IsNonZero(line.unitPrice)) {
            pass.count(subs, sub + 1);
            if (pass.sign > 0)
                SetBalInArray(report, line.unitPrice, row, col, sub + 1);
            else if (subs && subs->valid(sub + 1) && subs->nodes[size_t(sub + 1)].txCount == 0)
                SetBalInArray(report, emptyQuantity(), row, col, sub + 1);
        }
    }
    // The amount follows the columns in use: sub + 1 with hours alone, sub + 2 with hours and
    // rate. An empty amount is not added, but the line is still counted in all three trees.
    const int32_t at = sub + int32_t(cc.hours) + int32_t(cc.rate);
    if (!amount.IsEmpty())
        pass.add(pass.entry, at, amount);
    pass.count(subs, at);
    pass.count(pass.p.entry, pass.entry);
    pass.count(pass.p.second, pass.second);
}

// The item cost columns: real lines give quantity and amount, an inventory part's cost line its cost of
// goods, and an item that is no inventory part shows no cost.
void costRule(const Pass& pass, const Target& line, BalType amount, int32_t sub) {
    // An ordinary line fills the quantity and amount columns first and then goes on to the cost
    // column, where a non-inventory item blanks the cell.
    if (line.vTargKind == 0)
        applyRules(pass, line, amount, sub);
    const Item* item = line.item > 0 ? ListItem(line.item) : nullptr;
    const int32_t at = sub + kCostOfGoodsOffset;
    if (!item || item->type != kItemInventoryPart) {
        // Blanked only when a line comes in; a removal has nothing to take out of this cell.
        if (pass.sign > 0) {
            const int32_t row = pass.p.secondIsRows ? pass.second : pass.entry;
            const int32_t col = pass.p.secondIsRows ? pass.entry : pass.second;
            SetBalInArray(pass.report, emptyQuantity(), row, col, at);
        }
    } else if (line.vTargKind == kCostSideLine && !line.amount.IsEmpty()) {
        // Uses the line's own amount, not the contribution chosen by amountSource, because the
        // cost stands on the cost line itself.
        pass.add(pass.entry, at, line.amount);
        pass.count(pass.p.entry, pass.entry);
        pass.count(pass.p.second, pass.second);
        pass.count(pass.report->subColTree.get(), at);
    }
}

constexpr int16_t kSalesTaxPaymentView = 16;
constexpr int16_t kRevenueTaxAxis = 46;

// The revenue-tax columns: taxable and non-taxable revenue behind a sales-tax line, its tax, the item's
// rate and every line's amount, in the line's row.
void revenueRule(const Pass& pass, const Target& line, BalType amount, uint32_t recNum, TxList* list) {
    ReportDefType* report = pass.report;
    // The columns are fixed: 0 all revenue, 1 non-taxable, 2 taxable, 3 the item's rate, 4 the
    // tax, 5 every line's amount. A tax line of 8 with taxable revenue 100 and non-taxable 20 adds
    // 120, 20, 100, 8 and 8 to columns 0, 1, 2, 4 and 5.
    const auto put = [&](int32_t column, BalType v) {
        if (pass.sign > 0)
            AddBalToArray(report, v, pass.entry, column, 0);
        else
            SubBalFromArray(report, v, pass.entry, column, 0);
    };
    const Item* item = line.item > 0 ? ListItem(line.item) : nullptr;
    const bool cash = report->basis == 1;
    // A zero tax line of a cash-basis list came unchanged (the report's criteria ask for such lines): its
    // revenue counts whatever its date.
    const bool zeroCash = cash && list && list->tcrit && list->tcrit->cashBasis && IsZero(line.amount);
    // Read before it is cleared, and cleared at once, so that the mark of this line does not pass
    // to the next one.
    const bool portion = list && list->cashPortion;
    if (list)
        list->cashPortion = false;
    const DateType from = report->dateCrit.from, to = report->dateCrit.to;
    // Both ends belong to the range, and an incomplete date leaves its side open.
    const bool inRange =
        (!RptDateComplete(from) || !(line.date < from)) && (!RptDateComplete(to) || !(to < line.date));
    if (item && item->type == kItemSalesTax && (inRange || zeroCash) && line.view != kSalesTaxPaymentView) {
        const Accnt* a = line.accnt > 0 ? ListAccnt(line.accnt) : nullptr;
        const bool arAp = a && (a->type == kAccntTypeAR || a->type == kAccntTypeAP);
        TFConnection* c = ReportLists().connection ? ReportLists().connection() : nullptr;
        // On cash basis a line on a receivable or payable account has revenue only when it came as
        // a cash portion or is a zero tax line. On accrual basis this condition lets every account
        // through.
        if (c && (!cash || portion || !arAp || zeroCash)) {
            BalType nonTaxable = DollarType(0, 0, true);
            bool estimate = false;
            // The non-taxable part and the estimate mark come back through the pointers. An
            // estimate raises the report's warning, which a later exact line does not take back.
            const BalType taxable = TaxTargNumToRevenue(*c, recNum, &nonTaxable, cash, from, to, &estimate);
            put(0, taxable);
            put(2, taxable);
            put(0, nonTaxable);
            put(1, nonTaxable);
            put(4, amount);
            if (estimate)
                report->warnPending = true;
        }
    }
    // The rate is stored rather than added, so several lines of one item do not multiply it. An
    // item without a sales price puts an empty value there.
    if (item)
        SetBalInArray(report, item->salesPrice ? item->salesPrice->bal() : BalType(DollarType()), pass.entry,
                      3, 0);
    put(5, amount);
    pass.count(pass.p.entry, pass.entry);
    pass.count(pass.p.second, pass.second);
}

int32_t findIn(NodeTreeType* tree, const Target& line, uint32_t recNum, const Master* header, bool* again) {
    return FindTxInAxis(tree, &line, recNum, header, again);
}

} // namespace

// A group is as wide as its plain columns plus one set of quantity and amount for each difference
// or percentage. With quantity, amount, ppDiff and ppPct, group 1 takes 2 + 2 + 2 = 6 sub-columns.
// A rate only counts together with hours. RepGetSummaryTxs and ReportTxListProc both work out
// their starting columns from these widths, so they must see the same options.
int32_t CompareGroupWidth(const ReportDefType* report, int16_t group) {
    const CompareCol& c = report->compareCols;
    const int32_t amount = c.excludeAmount ? 0 : 1;
    const int32_t base = int32_t(c.qty) + int32_t(c.hours) + (c.hours ? int32_t(c.rate) : 0) + amount;
    const int32_t extra = int32_t(c.qty) + amount;
    switch (group) {
    case 1:
        return base + (c.ppPct ? extra : 0) + (c.ppDiff ? extra : 0);
    case 2:
        return base + (c.pyPct ? extra : 0) + (c.pyDiff ? extra : 0);
    case 3:
        return base + (c.ytdPct ? extra : 0);
    default:
        return base;
    }
}

SummaryBudgetSource& SummaryBudgets() {
    static SummaryBudgetSource source{
        FillBudgetCache,
        [](const BudgetAsk& ask, const TCritType* criteria) -> std::optional<std::vector<BalType>> {
            // The range is allocated for the number of periods asked, and the amounts are returned
            // in that same order, which fillBudgets relies on to match them to columns.
            BudDateRange range = BudAllocDateRange(int16_t(ask.periods.size()));
            range.account = ask.account;
            range.name = ask.name;
            range.clas = ask.clas;
            for (size_t i = 0; i < ask.periods.size(); ++i) {
                range.periods[i].start = ask.periods[i].first;
                range.periods[i].end = ask.periods[i].second;
            }
            // No result means missing for all the periods asked, which is different from a result
            // holding an empty amount.
            if (!BudGetDateRange(&range, criteria))
                return std::nullopt;
            std::vector<BalType> amounts;
            for (const BudPeriod& p : range.periods)
                amounts.push_back(p.amount);
            return amounts;
        },
        ClearBudgetCache};
    return source;
}

bool RepInitSummaryNodes(ReportDefType* report) {
    // A report without trees or nodes has nothing to prepare and still counts as a success.
    if (!report || !report->rowTree || !report->colTree || !report->subColTree ||
        report->rowTree->count() == 0 || report->colTree->count() == 0 || report->subColTree->count() == 0)
        return true;
    for (const Node& s : report->subColTree->nodes) {
        if (!s.startsEmpty)
            continue;
        for (int32_t r = 0; r < report->rowTree->count(); ++r)
            for (int32_t c = 0; c < report->colTree->count(); ++c)
                SetBalInArray(report, DollarType(), r, c, s.index);
    }
    return true;
}

namespace {

// Places one line, or one figure standing for that many lines, in the cells and counts.
void placeLine(const Target& line, const Master* header, uint32_t recNum, ReportDefType* report, int16_t mode,
               TxList* list, uint32_t lines) {
    // Modes 0 and 1 put the line in, 2 takes it out, and others are ignored.
    if (!report || mode < 0 || mode > 2)
        return;
    const BalType amount = contribution(report, line, recNum);
    const Placement p = placementOf(report);
    if (!p.entry || !p.second)
        return;
    // The sub-column where the current comparison group starts tells whether its list is the
    // year-to-date one. On a date axis such a list carries forward even when the report itself is
    // not cumulative.
    bool ytd = false;
    if (report->compareColBase != -1 && report->subColTree && p.second->axisKind >= 1 &&
        p.second->axisKind <= 8 && report->subColTree->valid(report->compareColBase))
        ytd = report->subColTree->nodes[size_t(report->compareColBase)].type == kYearToDateColumn;
    const bool carrying = p.carrying || ytd;
    const DateType asOf = report->dateCrit.to;
    // Set again for every line, before the first search, because carrying leaves the entry tree at
    // the date of the last period it reached.
    p.entry->asOfDate = p.second->asOfDate = asOf;
    if (report->subColTree)
        report->subColTree->asOfDate = asOf;
    bool dateDependent = false;
    // The first search goes in with the flag false and reports through it whether the place
    // depends on the date. A tree that places twice is then asked again with the flag true for the
    // other node.
    int32_t entry = findIn(p.entry, line, recNum, header, &dateDependent);
    int32_t entry2 = -1;
    if (p.entry->placeTwice && dateDependent) {
        bool again = true;
        entry2 = findIn(p.entry, line, recNum, header, &again);
    }
    bool ignored = false;
    const int32_t second = findIn(p.second, line, recNum, header, &ignored);
    // A line missing on either axis leaves no trace, neither amount nor count.
    if (entry == -1 || second == -1)
        return;
    int32_t sub = 0;
    // A comparison list writes from its group's first sub-column. Otherwise the sub-column axis
    // places the line, and one it cannot place falls to sub-column 0.
    if (report->compareColBase != -1) {
        sub = report->compareColBase;
    } else if (report->subColTree) {
        bool none = false;
        sub = std::max(0, findIn(report->subColTree.get(), line, recNum, header, &none));
    }
    const DateType yearEnd = ytd ? EndOfYear(line.date, yearKind(report->calendarType)) : DateType();
    const int16_t sign = mode == 2 ? -1 : 1;
    const Prefs* prefs = PrefGetPref();
    const bool costColumns = report->compareCols.cogs && prefs && prefs->inventory();
    // The first pass is the line's own period. Without carrying the loop ends there; with it, a
    // March line on months January to December goes into March and each later month.
    for (int32_t s = second; p.second->valid(s); ++s) {
        const Node& node = p.second->nodes[size_t(s)];
        if (s != second) {
            if (!carrying)
                break;
            // Only nodes with leafState 1 take a carried amount.
            if (node.leafState != 1)
                continue;
            // A year-to-date amount stops at the first period that ends after the line's own year.
            if (ytd && node.toDate > yearEnd)
                break;
            if (dateDependent) {
                // A balance line of an income account moves to retained earnings in later years.
                p.entry->asOfDate = node.toDate;
                bool again = false;
                entry = findIn(p.entry, line, recNum, header, &again);
                // The line has no place in this period, but a later one may have one, so the walk
                // goes on.
                if (entry == -1)
                    continue;
            }
        }
        const Pass pass{report, p, entry, entry2, s, sign, lines};
        // The order decides when several options are on: the revenue-tax axis comes first, then
        // hours, then costs, and the plain rule takes the rest.
        if (report->colAxis == kRevenueTaxAxis)
            revenueRule(pass, line, amount, recNum, list);
        else if (report->compareCols.hours)
            payrollRule(pass, line, amount, sub);
        else if (costColumns)
            costRule(pass, line, amount, sub);
        else
            applyRules(pass, line, amount, sub);
    }
}

// The stored fields placeLine reads of a line of this report: its amount or open balance, what each
// axis places it by, and what the column rules read.
LineFields placementFields(const ReportDefType* report) {
    // The revenue rule also looks up the revenue behind the line, so its fields are not narrowed.
    // For the other rules, a field they begin to read has to be added below, or a narrow read may
    // not supply it.
    if (report->colAxis == kRevenueTaxAxis)
        return LineFields::every();
    LineFields f{"date"};
    if (report->amountSource == 0)
        f.add({"amount"});
    else if (report->amountSource == 1)
        f |= report->calcOpenBal ? DatedOpenBalanceFields() : OpenFTargetBalanceFields();
    for (const NodeTreeType* t : {report->rowTree.get(), report->colTree.get(), report->subColTree.get()})
        f |= AxisLineFields(t);
    const CompareCol& cc = report->compareCols;
    if (cc.hours)
        f.add({"payItem", "quantity", "unitPrice", "amount"});
    if (cc.qty)
        f.add({"itemMO", "quantity", "unitPrice", "amount", "isSale", "isPurchase"});
    if (cc.cogs)
        f.add({"itemMO", "amount"});
    return f;
}

} // namespace

void MyTxListReadProc(const Target& line, const Master* header, uint32_t recNum, ReportDefType* report,
                      int16_t mode, TxList* list) {
    placeLine(line, header, recNum, report, mode, list, 1);
}

int32_t ReportTxListProc(ReportDefType* report, TxList& list, int16_t message, const TxUpdate* notice,
                         int32_t value) {
    if (!report)
        return 0;
    // While a list is being read its slot is not yet filled, so it could not be recognised here;
    // makeList has set the index and column base for that time. Line notices come later, when
    // another group's values may still stand in the report.
    if (message == kTxListMsgAdd || message == kTxListMsgRemove || message == kTxListMsgUpdate) {
        const auto is = [&](size_t slot) { return report->txLists[slot].get() == &list; };
        const bool compare = report->subColAxis == 24;
        const int32_t current = report->compareCols.excludeCurPeriod || !report->txLists[kMainList]
                                    ? 0
                                    : CompareGroupWidth(report, 0);
        // The filled slots, not the options, tell which groups exist. With a current group of
        // width 1 and a previous period of width 3, the previous year starts at sub-column 4. The
        // order must be the one RepGetSummaryTxs uses.
        const int32_t prevPeriod = report->txLists[kPrevPeriodList] ? CompareGroupWidth(report, 1) : 0;
        const int32_t prevYear = report->txLists[kPrevYearList] ? CompareGroupWidth(report, 2) : 0;
        if (is(kMainList)) {
            report->compareListIndex = 0;
            // Without a comparison axis, -1 makes placeLine ask the sub-column axis for the place.
            report->compareColBase = compare ? 0 : -1;
        } else if (is(kPrevPeriodList)) {
            report->compareListIndex = 1;
            report->compareColBase = current;
        } else if (is(kPrevYearList)) {
            report->compareListIndex = 2;
            report->compareColBase = current + prevPeriod;
        } else if (is(kYtdList)) {
            report->compareListIndex = 3;
            report->compareColBase = current + prevPeriod + prevYear;
        } else {
            // Stopping inside the store transaction of the recording would lose the user's entry: the
            // report is made again instead.
            TF_ERROR(kNoticeFromStrangeList, message, 1);
            PostRegenReport(report, true, false);
            return 0;
        }
    }
    // It captures nothing, so one static copy serves all reports.
    static const ReportLineProc lineProc = [](ReportDefType* r, TxList& l, const Target& line,
                                              const Master* header, uint32_t recNum, int16_t mode) {
        MyTxListReadProc(line, header, recNum, r, mode, &l);
    };
    // A comparison list's later lines are placed on the report's periods the way its read placed them.
    // Only line notices: the list's other messages come inside its read, whose shift must stay.
    const bool lineNotice =
        message == kTxListMsgAdd || message == kTxListMsgRemove || message == kTxListMsgUpdate;
    const bool shifted = lineNotice && report->compareListIndex != 0;
    if (shifted)
        clearShifted(report, true);
    const int32_t result = RptListNotice(report, list, message, notice, value, lineProc, true);
    // Taken off again so that the next notice of the main list is placed on unshifted periods.
    if (shifted)
        clearShifted(report, false);
    return result;
}

uint32_t& SummaryListRead() {
    static uint32_t flags = kRptListValuesOnly | kRptListNarrowRead;
    return flags;
}

bool& SummaryReadsDeclared() {
    static bool on = true;
    return on;
}

namespace {

// One list of a group: its dates, its filter, made into the slot.
bool makeList(ReportDefType* report, const TCritType& base, int16_t group, int32_t colBase, int16_t mode,
              size_t slot, bool cashFlowFilter) {
    // Set before the list is made, because its lines are placed during the making.
    report->compareListIndex = group;
    report->compareColBase = colBase;
    // Each list gets its own copy, so the dates of one group do not reach the next.
    TCritType c;
    TCritCopy(c, base);
    SetCritDates(report, mode, &c);
    TxListProc filter;
    TxListFilterKind kind = TxListFilterKind::Plain;
    // The cash-flow filter wins over the cash-basis one. Only the current period's list asks for
    // it; comparison lists use the cash-basis filter or none.
    if (cashFlowFilter && report->cashFlowBasis) {
        filter = CashFlowFilterProc;
        kind = TxListFilterKind::CashFlow;
    } else if (report->basis == 1) {
        filter = CashBasisFilterProc;
        kind = TxListFilterKind::CashBasis;
    }
    // The list keeps a plain pointer to the report, so it must not outlive it; the report owns the
    // list through its slot.
    TxListProc notify = [report](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return ReportTxListProc(report, list, message, notice, value);
    };
    // Lines that only add up by account and month come as the accounts' monthly figures; with the cash
    // filters those that count as they stand do, and the search reads the others.
    TFConnection* connection = ReportLists().connection ? ReportLists().connection() : nullptr;
    const bool partial = kind != TxListFilterKind::Plain;
    const auto figures = connection ? SummaryFiguresFor(*connection, *report, c, kind) : std::nullopt;
    // With figures and no filter the search is dropped altogether; with a filter it reads only the
    // lines the figures do not cover.
    const uint32_t figureFlags = !figures ? 0u : partial ? kRptListCashPortionsOnly : kRptListNoSearch;
    // The cash filters read every field of a line.
    std::shared_ptr<const LineFields> read;
    if (!filter && SummaryReadsDeclared())
        read = std::make_shared<const LineFields>(placementFields(report));
    report->txLists[slot] =
        RptCreateTxList(report, c, std::move(notify), std::move(filter), kind, 0,
                        kRptListNoticesOnly | SummaryListRead() | figureFlags, std::move(read));
    if (!report->txLists[slot])
        return false;
    // Only the search by date leaves those lines out.
    const bool leftOut = !partial || report->txLists[slot]->lastStrategy == TxList::Strategy::Date;
    // If another search was used, the list has read all the lines itself, and adding the figures
    // would count them twice. A report due for regeneration is not filled either.
    if (figures && leftOut && !report->needsRegen) {
        ++SummaryFigureFolds();
        // The figures were read for all accounts, so the criteria's account choice has to be
        // applied here.
        const bool byAccount = CritTypeUsed(c.accntCrit) || c.accntCrit.types != 0;
        for (const AccountFigure& f : *figures)
            if (!byAccount || TxlAccntInCrit(&c, f.accnt))
                placeLine(FigureLine(f), nullptr, 0, report, 0, report->txLists[slot].get(), f.lines);
    }
    return true;
}

// The budget column n; false when the user stopped it.
bool fillBudgets(ReportDefType* report, int32_t n, const TCritType* criteria) {
    SummaryBudgetSource& source = SummaryBudgets();
    const bool rowsAreBudget = !AxisIsDateFunc(report->rowAxis);
    NodeTreeType* budget = rowsAreBudget ? report->rowTree.get() : report->colTree.get();
    NodeTreeType* other = rowsAreBudget ? report->colTree.get() : report->rowTree.get();
    // Nothing to fill is not a stop by the user, so the answer is true.
    if (!budget || !other || budget->budgetKey == 0 || other->budgetKey == 0 || !source.lookup)
        return true;
    const auto setKey = [](BudgetAsk& ask, int16_t budgetKey, int16_t key) {
        if (budgetKey == 2)
            ask.account = key;
        else if (budgetKey == 3)
            ask.name = key;
        else if (budgetKey == 4)
            ask.clas = key;
    };
    // Three outcomes: an amount is added and counted, an empty one is stored without a count, and
    // a missing one becomes zero or empty as zeroMissingBudgets says. Only real amounts thus make
    // a row or column count as used.
    const auto put = [&](int32_t b, int32_t o, const BalType* found) {
        const int32_t row = rowsAreBudget ? b : o, col = rowsAreBudget ? o : b;
        if (found && !found->IsEmpty()) {
            AddBalToArray(report, *found, row, col, n);
            IncTxRefCount(budget, b, -1, nullptr);
            IncTxRefCount(other, o, -1, nullptr);
            IncTxRefCount(report->subColTree.get(), n, -1, nullptr);
        } else if (found) {
            SetBalInArray(report, *found, row, col, n);
        } else {
            SetBalInArray(report, report->zeroMissingBudgets ? BalType(DollarType(0, 0, true)) : DollarType(),
                          row, col, n);
        }
    };
    const bool periodic = other->budgetKey == 1;
    std::vector<int32_t> columns;
    for (const Node& on : other->nodes)
        if (periodic ? on.leafState == 1 : on.lineClass == 0)
            columns.push_back(on.index);
    if (source.begin)
        source.begin();
    DoWorking(budget->count(), 0, GetIndNSString(kProgressTitles, kBudgetProgress));
    bool stopped = false;
    for (const Node& bn : budget->nodes) {
        if (!Percent(1) || UserAborted()) {
            // Leaves the loop instead of the function, so that the progress display and the budget
            // source are still closed below.
            stopped = true;
            break;
        }
        if (bn.lineClass != 0)
            continue;
        // One lookup asks for all periods of an account, name or class together. Its answers
        // belong to the columns by position, and a shorter answer leaves the remaining columns
        // missing.
        if (periodic) {
            BudgetAsk ask;
            setKey(ask, budget->budgetKey, bn.key);
            for (int32_t o : columns)
                ask.periods.emplace_back(other->nodes[size_t(o)].fromDate, other->nodes[size_t(o)].toDate);
            const auto found = source.lookup(ask, criteria);
            for (size_t i = 0; i < columns.size(); ++i)
                put(bn.index, columns[i], found && i < found->size() ? &(*found)[i] : nullptr);
            continue;
        }
        // Without periods each cell needs its own lookup, keyed by both axes and covering the
        // report's whole date range.
        for (int32_t o : columns) {
            BudgetAsk ask;
            setKey(ask, budget->budgetKey, bn.key);
            setKey(ask, other->budgetKey, other->nodes[size_t(o)].key);
            ask.periods.emplace_back(report->dateCrit.from, report->dateCrit.to);
            const auto found = source.lookup(ask, criteria);
            put(bn.index, o, found && !found->empty() ? &found->front() : nullptr);
        }
    }
    EndWorking();
    if (source.end)
        source.end();
    return !stopped;
}

} // namespace

bool RepGetSummaryTxs(ReportDefType* report) {
    if (!report || !report->critEdit)
        return false;
    // An earlier run that failed in a comparison list leaves the shift on, and the current period
    // must be read without it.
    clearShifted(report, false);
    std::unique_ptr<TCritType> base = EditToCrit(*report->critEdit);
    if (!base)
        return false;
    if (report->colAxis == kVendorAxis)
        base->nameCrit.types = kNameVendor + 1;
    // A report's list keeps no register's running balances.
    base->registerMode = false;
    SetSortBy(report, base.get());
    SetTCritForAllAxis(report, base.get());
    const CompareCol& cc = report->compareCols;
    // Without the comparison axis there is one list at most, and leaving out the current period
    // means there is nothing to read.
    if (report->subColAxis != 24) {
        if (cc.excludeCurPeriod)
            return true;
        return makeList(report, *base, 0, -1, kCritDatesCurrent, kMainList, true);
    }
    // The next free sub-column. It grows by each group's width, and what remains at the end is the
    // budget's place.
    int32_t n = 0;
    if (!cc.excludeCurPeriod) {
        if (!makeList(report, *base, 0, 0, kCritDatesCurrent, kMainList, true))
            return false;
        n = CompareGroupWidth(report, 0);
    }
    const struct {
        bool on;
        int16_t group, mode;
        size_t slot;
    } groups[] = {
        {cc.prevPeriod, 1, kCritDatesPrevPeriod, kPrevPeriodList},
        {cc.prevYear, 2, kCritDatesPrevYear, kPrevYearList},
        {cc.ytd, 3, kCritDatesYearToDate, kYtdList},
    };
    for (const auto& g : groups) {
        if (!g.on)
            continue;
        const int32_t at = n;
        n += CompareGroupWidth(report, g.group);
        // On before the list is made, since its read places the lines of another range on the
        // report's own periods.
        clearShifted(report, true);
        if (!makeList(report, *base, g.group, at, g.mode, g.slot, false))
            return false;
    }
    // Off before the budgets and before any later notice of the main list.
    clearShifted(report, false);
    if (!cc.budget)
        return true;
    return fillBudgets(report, n, base.get());
}
