/*
 * Builds transaction reports and draws them from a tree of rows, a main list of transaction lines
 * and an optional list of earlier lines that gives beginning balances. CreateTransReport makes the
 * rows first; the populate message then fills the lists and reads the main one in order, counting
 * lines into rows, storing running balances and summing figures into slots. Later list notices
 * patch those same counts, balances and slots instead of reading everything again. Rows point into
 * the main list by first position and count, so list and rows have to change together. Lines,
 * headers and total lines are drawn on request from the list and the slots.
 */
#include "reports/kinds/TransReports.h"

#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListMerge.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListClass.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EdListTerms.h"
#include "lists/kinds/EmpList.h"
#include "records/CustomDict.h"
#include "records/ListRecords.h"
#include "reports/axes/AgeingAxes.h"
#include "reports/axes/RenderCallbacks.h"
#include "reports/axes/SummaryRecalc.h"
#include "reports/axes/TaxAxes.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportFormulas.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportPeriods.h"
#include "reports/engine/ReportStrings.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/CashFlowForecast.h"
#include "reports/kinds/MissingChecks.h"
#include "reports/kinds/Zoomthrough.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/CashBasis.h"
#include "transactions/txlist/TCrit.h"
#include "users/TFUserMO.h"

#include <unordered_map>

namespace {

// Positions in the report's txLists. The beginning-balance list may be null, and FillInTransHeader
// then shows a zero balance; the main list is the one that row positions refer to.
constexpr size_t kBegBalList = 0, kMainList = 1;
constexpr int16_t kViewNames = 4300;
constexpr int16_t kViewNameMarks = 4340;
constexpr int16_t kColumnTexts = 7200;
constexpr int16_t kSplitText = 42;
constexpr int16_t kBillingTexts = 25200;
constexpr int16_t kInvItemGlance = 97;
constexpr int16_t kMissingChecksReport = 25;
constexpr int16_t kAuditTrail = 84;
constexpr int16_t kJournalAxis = 48, kAuditAxis = 52, kPOAccntAxis = 57;
constexpr int16_t kGroupItem = 32001;
// A line has one cell per column id, indexed directly by the id, so an id of 94 or more has no
// cell. FillInTransLineWithTarg filters the ids before it fills anything.
constexpr int32_t kTransLineCells = 94;

// What the ordered read needs of a line, remembered while the search finds it: the search has the line in
// hand, so the read needs no store round trip per line.
struct SeenLine {
    // Stays -1 when no row takes the line. Such a line still adds to the running balance of the
    // read, but to no row's count or slots.
    int32_t node = -1;
    BalType nominal;
    BalType qty;
    BalType openBal;
    BalType wageBase;
};
struct SeenLines {
    ReportDefType* report = nullptr;
    std::unordered_map<uint64_t, SeenLine> lines;
};
// Set only while BuildTransReportTxList creates the main list. Read notices that arrive at any
// other time find it null and leave nothing behind.
SeenLines* gSeen = nullptr;

// Packs both parts into one number so that lines of different kinds under one record number stay
// apart. Record 5 of kind 2 gives 5 * 256 + 2 = 1282. The record number is widened before the
// shift, or its top eight bits would be lost.
uint64_t seenKey(uint32_t recNum, uint8_t kind) {
    return (uint64_t(recNum) << 8) | kind;
}

// The hook itself may be unset, and it may answer null, so callers test the result before using
// it.
TFConnection* connection() {
    return ReportLists().connection ? ReportLists().connection() : nullptr;
}

BalType zeroMoney() {
    return DollarType(0, 0, true);
}
BalType zeroQty() {
    return QuantityType(0, 0, true);
}

// Every total and running balance starts from this choice. A report on nominal totals takes
// nomTotal here and also skips the list item's own amount in the ordered read.
BalType amountOf(const ReportDefType* report, const Target& line) {
    return report->useNominalTotal ? line.nomTotal : line.amount;
}

BalType qtyOf(const Target& line) {
    return line.isPurchOrd ? OpenFTargetQuantity(line) : RealTargQty(line);
}

// With calcOpenBal set, the balance is worked out as of the report's ageing date. Without a
// connection, or without that setting, the balance comes from the line itself, which does not look
// at the ageing date.
BalType openBalOf(const ReportDefType* report, const Target& line, uint32_t recNum) {
    if (report->calcOpenBal)
        if (TFConnection* c = connection())
            return DatedOpenBalance(*c, recNum, line, report->agingDate);
    return OpenFTargetBalance(line);
}

// The four figures of a line as the slots take them; zeros for no line.
struct Figures {
    BalType amount = zeroMoney(), qty = zeroQty(), openBal = zeroMoney(), wageBase = zeroMoney();
};
// The open balance and wage base are worked out only when their columns are visible, otherwise
// they stay zero. addToSlots tests the same two flags, so both places have to agree on them.
Figures figuresOf(const ReportDefType* report, const Target* line, uint32_t recNum) {
    Figures f;
    if (!line)
        return f;
    f.amount = amountOf(report, *line);
    f.qty = qtyOf(*line);
    if (report->specifics.tx.openBalColVis)
        f.openBal = openBalOf(report, *line, recNum);
    if (report->specifics.tx.wageBaseColVis)
        f.wageBase = line->wageBase;
    return f;
}

// Answers -1 without a line, so an added line has no old node and a removed line has no new one.
// The callers set the tree's asOfDate before they search it.
int32_t nodeOf(ReportDefType* report, const Target* line, uint32_t recNum, const Master* header) {
    if (!line || !report->rowTree)
        return -1;
    bool again = false;
    return FindTxInAxis(report->rowTree.get(), line, recNum, header, &again);
}

// Positions outside the list read as zero and writes to them are dropped, so callers can pass pos
// - 1 or a stale end without a check of their own.
BalType runningBalAt(TxList* list, int32_t pos) {
    if (!list || pos < 0 || uint32_t(pos) >= list->count)
        return zeroMoney();
    return list->item(uint32_t(pos)).balAt(kRptItemRunningBalAt);
}
void setRunningBalAt(TxList* list, int32_t pos, BalType value) {
    if (list && pos >= 0 && uint32_t(pos) < list->count)
        list->item(uint32_t(pos)).setBalAt(kRptItemRunningBalAt, value);
}
// Adds the amount to the running balances of positions from..to.
void shiftRunning(TxList* list, int32_t from, int32_t to, BalType amount) {
    if (!list)
        return;
    to = std::min<int32_t>(to, int32_t(list->count) - 1);
    for (int32_t p = std::max(0, from); p <= to; ++p)
        setRunningBalAt(list, p, BalAdd(runningBalAt(list, p), amount));
}

// The last list position of the node's own lines: a parent's count takes in its children's lines, which
// follow its own and keep running balances of their own.
int32_t lastOf(const NodeTreeType* rows, const Node& n) {
    int32_t last = n.firstTx + int32_t(n.txCount) - 1;
    for (int32_t c = n.firstChild; rows->valid(c); c = rows->nodes[size_t(c)].next) {
        const Node& child = rows->nodes[size_t(c)];
        // Children without lines or without a first position say nothing about where the node's
        // own lines end. Example: a node starting at 10 with a count of 8 reaches 17, but a child
        // starting at 14 cuts its own lines off at 13.
        if (child.txCount > 0 && child.firstTx >= 0)
            last = std::min(last, child.firstTx - 1);
    }
    return last;
}

// Adds the figures to the node and to each of its ancestors, or takes them off, so that a parent's
// total line needs no summing when it is drawn.
void addToSlots(ReportDefType* report, int32_t node, const Figures& f, bool add) {
    NodeTreeType* rows = report->rowTree.get();
    const auto put = [&](BalType v, int32_t slot) {
        if (add)
            AddBalToArray(report, v, node, slot, 0);
        else
            SubBalFromArray(report, v, node, slot, 0);
    };
    // The sign of the amount picks the slot, whether adding or removing. A line of 40 goes into
    // the positive slot and is later subtracted from that same slot. A zero amount lands in the
    // negative slot, where it changes nothing.
    const bool positive = f.amount.IsPositive() && !IsZero(f.amount);
    for (; rows->valid(node); node = rows->nodes[size_t(node)].parent) {
        put(f.amount, kTxSlotAmount);
        put(f.qty, kTxSlotQty);
        put(f.amount, positive ? kTxSlotPositive : kTxSlotNegative);
        if (report->specifics.tx.openBalColVis)
            put(f.openBal, kTxSlotOpenBal);
        if (report->specifics.tx.wageBaseColVis)
            put(f.wageBase, kTxSlotWageBase);
    }
}

// The running balance of a line just placed at pos in its node.
void placeRunning(NodeTreeType* rows, TxList* list, int32_t node, int32_t pos, BalType amount) {
    // The node must already count the new line, because lastOf works from txCount. Example: lines
    // of 10, 20 and 30 run 10, 30, 60; a 5 placed second gets 10 + 5 = 15, and the two after it
    // become 35 and 65.
    const Node& n = rows->nodes[size_t(node)];
    // The node's first line starts from its own amount, because the position before it belongs to
    // some other row or to none.
    setRunningBalAt(list, pos, pos == n.firstTx ? amount : BalAdd(runningBalAt(list, pos - 1), amount));
    shiftRunning(list, pos + 1, lastOf(rows, n), amount);
}

// The running balance of the ordered read in progress, null outside a read. TransTxListActionProc
// tests it before use, while readInOrder relies on its being set.
RptRunningBal* gReadBalance = nullptr;

void readInOrder(ReportDefType* report, NodeTreeType* rows, TxList* list, int32_t node, int32_t pos,
                 BalType amount) {
    RptRunningBal& acc = *gReadBalance;
    if (rows->valid(node)) {
        bool first = false;
        IncTxRefCount(rows, node, pos, &first);
        // The count has just been raised, so a first position equal to pos means the node begins
        // here and the running balance starts again from zero.
        if (rows->nodes[size_t(node)].firstTx == pos)
            RptTxRunningBal(acc, 1, zeroMoney());
    }
    setRunningBalAt(list, pos, RptTxRunningBal(acc, 2, amount));
    (void)report;
}

// Handles a line whose amount, position or row changed. The old amount is taken off the lines that
// followed it in the old node, then placeRunning puts the new amount in. For a change from 100 to
// 130 at the same position, later lines lose 100 and gain 130, so they end 30 higher.
void changeInPlace(NodeTreeType* rows, TxList* list, int32_t oldNode, int32_t oldPos, int32_t newNode,
                   int32_t newPos, const Figures& was, const Figures& now) {
    // Counts and first positions are touched only when the line really moved. A change of amount
    // alone leaves the rows' ranges as they were.
    if (oldNode != newNode || oldPos != newPos) {
        if (rows->valid(oldNode))
            DecTxRefCount(rows, oldNode, oldPos, nullptr);
        BumpDownFirstTargs(rows, oldPos);
        BumpUpFirstTargs(rows, newPos);
        if (rows->valid(newNode))
            IncTxRefCount(rows, newNode, newPos, nullptr);
        // Clears what the moved item still carries from its old place. placeRunning writes the
        // real value if a row takes the line; otherwise zero stays.
        setRunningBalAt(list, newPos, zeroMoney());
    }
    if (rows->valid(oldNode) && rows->nodes[size_t(oldNode)].txCount > 0) {
        const Node& n = rows->nodes[size_t(oldNode)];
        // A line that left the node at the same position now stands before the node's lines.
        const int32_t from = std::max(newPos < oldPos ? oldPos + 1 : oldPos, n.firstTx);
        // When the line moved forward, the lines that followed it moved down one, so the shift
        // starts at oldPos; when it moved back, they stayed put and the shift starts one later.
        // Example: 10, 20, 30 with the 10 moved last: the others go from 30 and 60 to 20 and 50,
        // and the moved line is then set to 50 + 10 = 60.
        shiftRunning(list, from, lastOf(rows, n), BalNegate(was.amount));
    }
    if (rows->valid(newNode))
        placeRunning(rows, list, newNode, newPos, now.amount);
}

} // namespace

// Shown in the user column when a line has no last editor, or one without a user id.
QString DefaultUserText() {
    return QStringLiteral("Default User");
}

// Applies one line's arrival, removal, change or ordered read to the rows. A missing side is
// passed as a null line with position -1. Counts and running balances are settled in the switch
// first, then the figures go into the slots of the node and its ancestors.
void TransTxListActionProc(const Target* oldLine, const Master* header, int32_t oldPos, const Target* newLine,
                           int32_t newPos, uint32_t recNum, ReportDefType* report, TxList* list,
                           int16_t mode) {
    if (!report || !report->rowTree)
        return;
    NodeTreeType* rows = report->rowTree.get();
    rows->asOfDate = report->dateCrit.to;
    const int32_t oldNode = nodeOf(report, oldLine, recNum, header);
    const int32_t newNode = nodeOf(report, newLine, recNum, header);
    const Figures was = figuresOf(report, oldLine, recNum);
    Figures now = figuresOf(report, newLine, recNum);
    // In an ordered read the amount comes from the list's item, as it does in readTheList for
    // remembered lines, so both ways of reading a line give the same total.
    if (mode == kTxActRead && list && newPos >= 0 && !report->useNominalTotal)
        now.amount = list->item(uint32_t(newPos)).amount();
    // A line that no row takes still occupies a position in the list, so adding, removing or
    // moving it changes where the rows' lines begin. A change that keeps its position needs
    // nothing.
    if (oldNode == -1 && newNode == -1) {
        if (mode == kTxActAdd)
            BumpUpFirstTargs(rows, newPos);
        else if (mode == kTxActRemove)
            BumpDownFirstTargs(rows, oldPos);
        else if (mode == kTxActChange && oldPos != newPos) {
            BumpDownFirstTargs(rows, oldPos);
            // A line outside the rows still carries the running balance on, without restarting it.
            BumpUpFirstTargs(rows, newPos);
        } else if (mode == kTxActRead && gReadBalance)
            setRunningBalAt(list, newPos, RptTxRunningBal(*gReadBalance, 2, now.amount));
        return;
    }
    switch (mode) {
    case kTxActRead:
        if (gReadBalance)
            readInOrder(report, rows, list, newNode, newPos, now.amount);
        break;
    case kTxActAdd:
        BumpUpFirstTargs(rows, newPos);
        if (rows->valid(newNode)) {
            // Counted before placeRunning, which needs the node's new first position and count to
            // know where the balance starts and how far to shift.
            IncTxRefCount(rows, newNode, newPos, nullptr);
            placeRunning(rows, list, newNode, newPos, now.amount);
        }
        break;
    case kTxActRemove:
        if (rows->valid(oldNode))
            DecTxRefCount(rows, oldNode, oldPos, nullptr);
        // The later lines move up first, so that the node's own lines end where its children's begin.
        BumpDownFirstTargs(rows, oldPos);
        // After the removal the following line stands at oldPos, so the shift starts there. A node
        // left without lines has no balances to correct.
        if (rows->valid(oldNode) && rows->nodes[size_t(oldNode)].txCount > 0)
            shiftRunning(list, oldPos, lastOf(rows, rows->nodes[size_t(oldNode)]), BalNegate(was.amount));
        break;
    case kTxActChange:
        changeInPlace(rows, list, oldNode, oldPos, newNode, newPos, was, now);
        break;
    default:
        // An unknown mode leaves before the slots are touched; otherwise figures would be summed
        // for lines that were never counted.
        return;
    }
    // For a change, the new figures are added and the old ones subtracted even when the node is
    // the same. A change from 100 to 130 leaves the node and its ancestors 30 higher.
    if (rows->valid(newNode))
        addToSlots(report, newNode, now, true);
    if (rows->valid(oldNode))
        addToSlots(report, oldNode, was, false);
}

// Receives the main list's notices. During creation it only remembers what was found about each
// line; afterwards it turns additions, removals and updates into a patch of the rows, or into a
// full regeneration where a patch will not do.
int32_t TransRptTxListProc(ReportDefType* report, TxList& list, int16_t message, const TxUpdate* notice,
                           int32_t value) {
    if (!report)
        return 0;
    // The notice's record number wins when it has one; otherwise the plain value of the message is
    // the record number.
    const uint32_t recNum = uint32_t(notice && notice->targRecNum ? notice->targRecNum : value);
    switch (message) {
    case kTxListMsgRegen:
        PostRegenReport(report, true, false);
        return 0;
    case kTxListMsgTargRead:
        // The ordered read counts the lines; the search's notice only leaves what that read needs.
        if (gSeen && gSeen->report == report && notice && notice->newTarg) {
            const Target& line = *notice->newTarg;
            SeenLine seen;
            seen.node = nodeOf(report, &line, recNum, notice->master);
            const Figures f = figuresOf(report, &line, recNum);
            seen.nominal = f.amount;
            seen.qty = f.qty;
            seen.openBal = f.openBal;
            seen.wageBase = f.wageBase;
            gSeen->lines[seenKey(recNum, line.vTargKind)] = seen;
        }
        return 0;
    case kTxListMsgAdd:
    case kTxListMsgRemove:
    case kTxListMsgUpdate:
        break;
    default:
        return 0;
    }
    // Some changes cannot be patched in. RptLineChangeRegens decides that, and the rows must then
    // stay untouched here.
    if (RptLineChangeRegens(report, message, notice))
        return 0;
    // An added line has no old side and a removed one no new side. The null makes the action
    // procedure treat that side as absent, with node -1 and zero figures.
    const Target* oldLine = message == kTxListMsgAdd ? nullptr : notice->oldTarg;
    const Target* newLine = message == kTxListMsgRemove ? nullptr : notice->newTarg;
    const int16_t mode = message == kTxListMsgAdd      ? kTxActAdd
                         : message == kTxListMsgRemove ? kTxActRemove
                                                       : kTxActChange;
    TransTxListActionProc(oldLine, notice->master, oldLine ? notice->oldIndex : -1, newLine,
                          newLine ? notice->newIndex : -1, recNum, report, &list, mode);
    PostRegenReport(report, false, false);
    return 0;
}

namespace {

// Adds a line from before the report's period to the beginning amount and quantity of its row and
// of each ancestor; mode 2 takes it off again. No positions or running balances are involved,
// because these lines are not drawn one by one.
void begBalLine(ReportDefType* report, TxList&, const Target& line, const Master* header, uint32_t recNum,
                int16_t mode) {
    NodeTreeType* rows = report->rowTree.get();
    if (!rows)
        return;
    rows->asOfDate = report->dateCrit.to;
    const int32_t node = nodeOf(report, &line, recNum, header);
    if (!rows->valid(node))
        return;
    const BalType amount = amountOf(report, line);
    const BalType qty = qtyOf(line);
    for (int32_t n = node; rows->valid(n); n = rows->nodes[size_t(n)].parent) {
        if (mode == 2) {
            SubBalFromArray(report, amount, n, kTxSlotBegBal, 0);
            SubBalFromArray(report, qty, n, kTxSlotBegBalQty, 0);
        } else {
            AddBalToArray(report, amount, n, kTxSlotBegBal, 0);
            AddBalToArray(report, qty, n, kTxSlotBegBalQty, 0);
        }
    }
    // Only the row that took the line is counted here, unlike the amounts above, which were
    // carried up to the root.
    if (mode == 2)
        DecBegBalRefCount(rows, node);
    else
        IncBegBalRefCount(rows, node);
}

} // namespace

// Makes the list of lines before the report's period, or answers null when there can be none: a
// balance report over all history, or a start date that is incomplete or already the lowest date.
// The criteria passed in are changed, so the caller hands over a copy.
std::unique_ptr<TxList> CreateBegBalTxList(ReportDefType* report, TCritType& criteria) {
    if (!report || (report->balanceReport && report->allHistory))
        return nullptr;
    const DateType low = report->dateCrit.from;
    if (!RptDateComplete(low) || low == LowDate())
        return nullptr;
    RptClearShiftedPeriods(report);
    if (!SetCritDates(report, kCritDatesBegBal, &criteria))
        return nullptr;
    // The callback keeps a plain pointer to the report, so the report has to outlive the list.
    // Storing the list in the report's own txLists keeps it that way.
    TxListProc notify = [report](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return RptListNotice(report, list, message, notice, value, begBalLine, true);
    };
    TxListProc filter;
    TxListFilterKind kind = TxListFilterKind::Plain;
    // Uses the same cash-basis filter as the main list; with different filters, the beginning
    // balance and the period's lines would not add up on one basis.
    if (report->basis == 1) {
        filter = CashBasisFilterProc;
        kind = TxListFilterKind::CashBasis;
    }
    return RptCreateTxList(report, criteria, std::move(notify), std::move(filter), kind, kRptItemInTxListSize,
                           kRptListNoticesOnly);
}

namespace {

// The ordered read of the report's list with the accumulator of this read.
bool readTheList(ReportDefType* report, TxList* list, const SeenLines& seen) {
    RptRunningBal balance;
    RptTxRunningBal(balance, 1, zeroMoney());
    // The previous accumulator is kept and put back at the end, so a read started within another
    // read does not disturb the outer balance.
    RptRunningBal* outer = gReadBalance;
    gReadBalance = &balance;
    NodeTreeType* rows = report->rowTree.get();
    if (rows)
        rows->asOfDate = report->dateCrit.to;
    bool through = true;
    DoWorking(qint64(list->count), 1, AppServices::localizedString(QStringLiteral("WS_TXRPTBALS")));
    for (uint32_t i = 0; i < list->count && through; ++i) {
        TxItem item = list->item(i);
        const auto it = seen.lines.find(seenKey(item.recNum(), item.lineType()));
        if (it != seen.lines.end()) {
            const SeenLine& s = it->second;
            // The item's own amount is preferred even for a remembered line; only a report on
            // nominal totals uses the remembered one.
            const BalType amount = report->useNominalTotal ? s.nominal : item.amount();
            if (rows && rows->valid(s.node)) {
                readInOrder(report, rows, list, s.node, int32_t(i), amount);
                Figures f{amount, s.qty, s.openBal, s.wageBase};
                addToSlots(report, s.node, f, true);
            } else {
                // Without a row there is nothing to count or sum, but the balance goes on, as
                // TransTxListActionProc does for the same case.
                setRunningBalAt(list, int32_t(i), RptTxRunningBal(balance, 2, amount));
            }
        } else {
            // The search left nothing for this line, so it is read from the store and its row is
            // looked up again.
            Target line;
            if (!TxListTargRead(list, i, line)) {
                through = false;
                // Leaves the loop rather than the function, so that the progress display is closed
                // and the outer accumulator restored.
                break;
            }
            TransTxListActionProc(nullptr, nullptr, -1, &line, int32_t(i), item.recNum(), report, list,
                                  kTxActRead);
        }
        if (!Percent(1))
            through = false;
    }
    EndWorking();
    gReadBalance = outer;
    return through;
}

} // namespace

// Reads an existing list into the rows with an empty memory, so each line takes the slower way
// through TxListTargRead. The figures are added to whatever counts and slots already hold.
bool TransReportReadInOrder(ReportDefType* report, TxList* list) {
    if (!report || !list)
        return false;
    const SeenLines none;
    return readTheList(report, list, none);
}

// Fills both lists and reads the main one. False means only that there is no report or no criteria
// to work from; a missing list or a stopped read still answers true, and the report keeps what it
// has so far.
bool BuildTransReportTxList(ReportDefType* report) {
    if (!report || !report->critEdit)
        return false;
    std::unique_ptr<TCritType> crit = EditToCrit(*report->critEdit);
    if (!crit)
        return true;
    SetTCritForAllAxis(report, crit.get());
    std::unique_ptr<TCritType> begCrit = GetTCrit();
    // Copied after the axes have put their limits in, but before the period's dates and sort
    // order. The beginning-balance list then covers the same rows and receives its own dates.
    if (begCrit)
        TCritCopy(*begCrit, *crit);
    if (begCrit && report->reportDefType != kInvItemGlance)
        report->txLists[kBegBalList] = CreateBegBalTxList(report, *begCrit);
    // CreateBegBalTxList may just have worked out dates for its own period, so shifted periods are
    // cleared again before the main list's dates are set.
    RptClearShiftedPeriods(report);
    SetCritDates(report, kCritDatesTxLines, crit.get());
    SetSortBy(report, crit.get());
    TxListProc notify = [report](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return TransRptTxListProc(report, list, message, notice, value);
    };
    TxListProc filter;
    TxListFilterKind kind = TxListFilterKind::Plain;
    // The cash flow filter takes precedence: a report with cashFlowBasis set never gets the
    // cash-basis filter, whatever its basis says.
    if (report->cashFlowBasis) {
        filter = CashFlowFilterProc;
        kind = TxListFilterKind::CashFlow;
    } else if (report->basis == 1) {
        filter = CashBasisFilterProc;
        kind = TxListFilterKind::CashBasis;
    }
    SeenLines seen;
    seen.report = report;
    // The memory is a local of this call, so the global must point to it only while the list is
    // being created and is put back right after. The ordered read gets it as an argument instead.
    SeenLines* outer = gSeen;
    gSeen = &seen;
    // Set before the list is created, because lines are already matched to rows while the search
    // runs.
    if (report->rowTree)
        report->rowTree->asOfDate = report->dateCrit.to;
    report->txLists[kMainList] =
        RptCreateTxList(report, *crit, std::move(notify), std::move(filter), kind, kRptItemInTxListSize, 0);
    gSeen = outer;
    TxList* list = report->txLists[kMainList].get();
    if (!list)
        return true;
    if (!readTheList(report, list, seen))
        return true;
    if (report->reportDefType == kMissingChecksReport && !MissingCheckWalk(report))
        return true;
    // This report takes its beginning balances after the main list has been read; the condition
    // further up skips it so the list is not made twice.
    if (report->reportDefType == kInvItemGlance && begCrit) {
        report->txLists[kBegBalList] = CreateBegBalTxList(report, *begCrit);
        if (report->dateCrit.code == 0 && report->tree) {
            DateType latest = GetSystemDate();
            const PeriodAxisTxDates& dates = PeriodAxisDates();
            if (dates.latest)
                dates.latest(latest);
            // With date code 0 the report's own end date is not used. The latest date is kept in
            // the tree, and FillInTransFooter shows it as the date of the closing quantity.
            report->tree->dates.to = latest;
        }
    }
    return true;
}

bool TxRecalcStart(ReportDefType*) {
    return true;
}

// Finishes a recalculation: hides inactive rows if the report asks for it, then collapses. The
// result tells whether hiding changed the rows, so false also stands for a date axis, where
// nothing is done at all.
bool TxRecalcDone(ReportDefType* report) {
    if (!report || !report->rowTree || AxisIsDateFunc(report->rowAxis))
        return false;
    bool changed = false;
    if (report->rowInclude == 1)
        changed = HideInactiveNodes(report->rowTree.get());
    AutoCollapseAxis(report->rowTree.get());
    return changed;
}

// ---- The row axis ----

bool CreateTransReport(Tree* tree, ReportDefType* report) {
    if (!tree || !report)
        return false;
    const AxisFuncType* kind = RptAxisListGetCopy(report->rowAxis);
    if (!kind || !kind->create) {
        // The kind's rows are not available yet: say so rather than show nothing.
        WarnMsg(25000, 27);
        return false;
    }
    AxisDef def;
    def.report = report;
    def.extraRows = report->rowAxisFlags;
    def.axisKind = report->rowAxis;
    def.otherKind = 0;
    def.axisRole = 0;
    def.reportFamily = report->reportClass;
    def.omitUnassigned = report->omitUnassigned ? 1 : 0;
    def.otherHoldsBalances = 0;
    def.dateKind = report->dateCrit.code;
    def.dateKind2 = report->dateCrit.kind;
    def.fromDate = report->dateCrit.from;
    def.toDate = report->dateCrit.to;
    report->rowTree = AxisBuild(report, &def);
    report->rowsCumulative = 0;
    report->needsPriorBalances = 0;
    if (!report->rowTree)
        return false;
    // From here the tree borrows the row nodes by pointer. The report's rowTree owns them, and a
    // node added to that vector later could move the storage and leave tree->rowNodes dangling.
    NodeTreeType& rows = *report->rowTree;
    rows.report = report;
    tree->rowNodes = rows.nodes.data();
    tree->rowCount = rows.count();
    if (report->reportClass == 0 || report->reportClass == 13)
        tree->colCount = 9;
    // Prior balances are needed when the axis asks for them or when the report is a balance
    // report. The field was cleared above, so a failed build leaves it at 0.
    report->needsPriorBalances = int16_t(rows.needsPriorBalances == 1 || report->balanceReport);
    rows.calendarKind = report->calendarType;
    if (report->balanceReport && !report->noBalanceForward)
        tree->balanceForward = true;
    auto& tx = report->specifics.tx;
    tx.openBalColVis = tx.openBalColCalcd = false;
    if (report->memTxDict) {
        const auto& entries = report->memTxDict->entries;
        // Looks at the first 65 entries at most, and only at visible ones. The flags found here
        // decide whether figuresOf works out open balances and wage bases for each line.
        for (size_t i = 0; i < entries.size() && i < 65; ++i) {
            if (!entries[i].visible)
                continue;
            if (entries[i].colID == 25)
                tx.openBalColVis = tx.openBalColCalcd = true;
            else if (entries[i].colID == 55)
                tx.wageBaseColVis = tx.wageBaseColCalcd = true;
        }
    }
    return true;
}

// Only message 0 does anything; its first argument carries the tree. The answer is 1 when the rows
// were built and 0 otherwise.
int32_t TransRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t) {
    if (message != 0)
        return 0;
    return CreateTransReport(reinterpret_cast<Tree*>(a), report) ? 1 : 0;
}

// ---- Lines ----

namespace {

// Fills the cells of one line, one column id at a time. It holds references to the request, line
// and output and so lives only for one call. The signs are settled once in the constructor, while
// header and open balance are fetched when a column needs them.
class LineFiller {
public:
    LineFiller(Tree* tree, const TransFill& request, const Target& line, const TargExtra* extra,
               BalType runningBal, int32_t show, TransLine& out)
        : report_(*tree->report), request_(request), line_(line), extra_(extra), running_(runningBal),
          show_(show), out_(out), header_(line.master) {
        out_ = TransLine();
        out_.cells.resize(kTransLineCells);
        const Node* node = nodeOf();
        const bool r = tree->negateAmounts;
        const bool reverse = RptFormatReversesSign(report_.format.get());
        // A flip of 1 always reverses the node, a flip of 2 only when the report's format reverses
        // signs.
        const bool n = node && (node->flip == 1 || (node->flip == 2 && reverse));
        const bool a = report_.negateItemAdjustments && line_.view == 18;
        // Two reversals cancel out. With the tree and the node both reversing, nodeSign_ is false
        // and balances show as stored.
        nodeSign_ = r != n;
        // The amount has a third possible reversal, for lines of view 18, so it counts them: three
        // reversals leave an odd number and the amount is negated, while two leave it as it is.
        amountSign_ = (int(r) + int(n) + int(a)) % 2 == 1;
    }

    void fill(int16_t id);

private:
    const Node* nodeOf() const {
        const NodeTreeType* rows = report_.rowTree.get();
        return rows && rows->valid(request_.nodeId) ? &rows->nodes[size_t(request_.nodeId)] : nullptr;
    }
    TransCell& cell(int16_t id) { return out_.cells[size_t(id)]; }
    void text(int16_t id, const QString& t) {
        cell(id).kind = 0;
        cell(id).text = t;
    }
    void money(int16_t id, BalType v, uint8_t kind = 2) {
        cell(id).kind = kind;
        cell(id).bal = v;
    }
    void date(int16_t id, DateType d) {
        cell(id).kind = 1;
        cell(id).date = d;
    }
    bool continuation() const { return show_ == kShowContinuation; }
    BalType signed_(BalType v) const { return nodeSign_ ? BalNegate(v) : v; }
    const Master* header() { return header_.get(); }
    // Worked out once per line and kept, since the columns for paid, ageing and open balance can
    // each ask for it and a dated balance goes through the connection.
    BalType openBal() {
        if (!openRead_) {
            openRead_ = true;
            open_ = openBalOf(&report_, line_, uint32_t(line_.thisTarg));
        }
        return open_;
    }
    QString nameText(EdListType* list, int16_t rec) const {
        return list && rec > 0 ? EdListItemToNSString(list, rec) : QString();
    }
    QString accountText(int16_t rec) const {
        return rec > 0 ? EdListGetNSDescription(gpAccntList(), rec, report_.rptAccntShow) : QString();
    }
    // The first line of the item's purchase description on purchases of parts bought and sold, else of its
    // sales description.
    QString itemDescription() const {
        // The group marker is a special number rather than an entry of the item list, so it must
        // not be looked up.
        if (line_.item <= 0 || line_.item == kGroupItem)
            return QString();
        const Item* item = ItemRecToItemPTR(line_.item);
        if (!item)
            return QString();
        const int16_t id = report_.reportDefType;
        const bool purchase =
            id != 11 && id != 44 && id != 49 && line_.isPurchase && (item->type == 1 || item->isPassedThru);
        const QString& desc = purchase ? item->purchaseDesc : item->desc;
        // Cuts at either kind of line break, so that "Desk\r\nOak" and "Desk\rOak" both give
        // "Desk".
        return desc.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\r'), 0, 0);
    }
    // The initials of the transaction's sales rep; empty without one.
    // The header's rep is a name of the names list (an employee or another name).
    QString repInitials() {
        const Master* h = header();
        NamesEdList* names = gpNameList();
        if (!h || h->rep <= 0 || !names)
            return QString();
        // The cast gives null when the element is missing or is not a name, and the column then
        // stays empty.
        const auto* rep = dynamic_cast<const Name*>(names->GetElement(h->rep));
        return rep ? rep->initials : QString();
    }
    // Reads the transaction's first line from the store. An empty text covers a missing header, a
    // missing connection and a failed read alike.
    QString firstLineMemo() {
        const Master* h = header();
        TFConnection* c = connection();
        Target first;
        return h && c && h->firstTarg && TargetForRecNum(*c, uint32_t(h->firstTarg), first, true) ? first.memo
                                                                                                  : QString();
    }
    void fillHeaderText(int16_t id);
    void fillAgeing();
    void fillMarks(int16_t id);

    ReportDefType& report_;
    const TransFill& request_;
    const Target& line_;
    const TargExtra* extra_;
    BalType running_;
    int32_t show_;
    TransLine& out_;
    bool nodeSign_ = false, amountSign_ = false;
    RptLineHeader header_;
    bool openRead_ = false;
    BalType open_;
};

void LineFiller::fillHeaderText(int16_t id) {
    // Tested before the header is asked for, so a continuation line does not need it at all.
    if (continuation())
        return text(id, QString());
    const Master* h = header();
    switch (id) {
    case 2:
        cell(id).kind = 10;
        cell(id).number = h ? h->transNum : 0;
        return;
    case 35:
        cell(id).kind = 7;
        cell(id).time = h ? h->modTime : 0;
        return;
    case 6:
        return text(id, h ? h->refDoc : QString());
    case 9:
        return date(id, h ? h->shipDate : DateType());
    case 10:
        return text(id, h ? h->fob : QString());
    case 11:
        return text(id, h ? nameText(gpShipList(), h->via) : QString());
    case 12:
        return text(id, h ? nameText(gpTermList(), h->terms) : QString());
    default:
        // Custom field columns map onto the header's array from 0 to 14: column 70 shows entry 70
        // - 68 = 2.
        if (id >= 68 && id <= 82)
            return text(id, h ? h->custFieldData[size_t(id - 68)] : QString());
        return;
    }
}

void LineFiller::fillAgeing() {
    const BalType open = openBal();
    // A settled line has no age. A line without a legal due date has none either, even when the
    // report ages from the transaction date.
    if (IsZero(open) || !LegalDate(line_.dueDate, false))
        return text(24, QString());
    DateType from = line_.dueDate;
    if (report_.ageFromTxDate) {
        // A billed date that is not legal falls back to the due date, which was checked above.
        if (line_.usesBilledDate)
            from = LegalDate(line_.billedDate, false) ? line_.billedDate : line_.dueDate;
        else
            from = line_.date;
    }
    const int32_t days = DateMinusDate(report_.agingDate, from);
    // Only overdue lines show a number. With an ageing date 30 days after the starting date the
    // cell shows 30; on the day itself or before it, the cell is empty.
    if (days > 0) {
        cell(24).kind = 4;
        cell(24).number = days;
    } else {
        text(24, QString());
    }
}

void LineFiller::fillMarks(int16_t id) {
    switch (id) {
    case 19:
        cell(id).kind = 8;
        cell(id).number = line_.cleared;
        return;
    case 89:
        // The mark stands for a line that does post, so it is the reverse of the noPost flag.
        return text(id, line_.noPost ? QStringLiteral(" ") : QStringLiteral("X"));
    case 91:
        cell(id).kind = 8;
        cell(id).number = line_.view == 24 && !line_.isActive ? 0 : 2;
        return;
    case 21:
        return text(id, line_.toPrint ? QStringLiteral("X") : QStringLiteral(" "));
    case 22:
        // A report with dated open balances decides by the balance on the ageing date, so a line
        // paid after that date does not show as paid. Otherwise the line's paid flag is taken.
        if (report_.calcOpenBal)
            return text(id, IsZero(openBal()) ? QStringLiteral("X") : QStringLiteral(" "));
        return text(id, line_.paid ? QStringLiteral("X") : QStringLiteral(" "));
    case 90: {
        // Indexed by the line's isReimb value: 0, 1 and 3 give texts 1, 2 and 4. Value 2 depends
        // on the line, with text 3 for a sale and 4 otherwise; any other value leaves the cell
        // empty.
        static const uint16_t kTexts[] = {1, 2, 3, 4};
        const int16_t r = line_.isReimb;
        QString t;
        if (r == 0 || r == 1 || r == 3)
            t = GetIndNSString(kBillingTexts, kTexts[r]);
        else if (r == 2)
            t = GetIndNSString(kBillingTexts, line_.isSale ? 3 : 4);
        return text(id, t);
    }
    default:
        return;
    }
}

void LineFiller::fill(int16_t id) {
    switch (id) {
    case 1:
        return text(id, QString());
    case 2:
    case 35:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
        return fillHeaderText(id);
    case 3:
        if (show_ == kShowContinuation || show_ == kShowNoType)
            return text(id, QString());
        if (line_.isDiscount)
            return text(id, GetIndNSString(kViewNameMarks, 1));
        // A view without a name of its own shows the placeholder rather than stopping the program.
        if (const QString name = GetIndNSString(kViewNames, uint16_t(line_.view)); !name.isEmpty())
            return text(id, name);
        return text(id, GetIndNSString(kViewNames, 0));
    case 36: {
        // In the audit trail only the first line of a row names the user; other reports name one
        // on each line.
        if (report_.reportDefType == kAuditTrail && request_.lineIndex != 0)
            return text(id, QString());
        const TFUserRef& user = line_.lastEditByMO;
        const QString who = user && user->userID ? *user->userID : QString();
        return text(id, who.isEmpty() ? DefaultUserText() : who);
    }
    case 37:
        return text(id, request_.lineIndex == 0 ? QStringLiteral("Latest") : QString());
    case 4:
        if (continuation())
            return text(id, QString());
        return date(id, line_.date);
    case 5:
        // With sort order 3 the line's own document is shown even when empty, without the fallback
        // to the header's.
        if (!line_.document.isEmpty() || report_.specifics.tx.sortBy == 3)
            return text(id, continuation() ? QString() : line_.document);
        // An empty number on a line still to be printed stays empty instead of taking the header's
        // document.
        if (continuation() || line_.toPrint)
            return text(id, QString());
        return text(id, header() ? header()->sourceDoc : QString());
    case 7:
        return text(id, nameText(gpNameList(), line_.name));
    case 32:
        // The transaction's source line shows its own name; the others show the name on the
        // sibling side.
        return text(id, nameText(gpNameList(), line_.isSource ? line_.name : line_.siblingName));
    case 8:
        // A source line shows its memo even if it is empty. Any other line without a memo borrows
        // that of the transaction's first line.
        if (line_.isSource || !line_.memo.isEmpty())
            return text(id, line_.memo);
        return text(id, firstLineMemo());
    case 52:
        if (continuation() || (report_.rowAxis != kPOAccntAxis && !line_.isPurchOrd))
            return text(id, QString());
        return date(id, header() ? header()->shipDate : DateType());
    case 13:
        if (continuation())
            return text(id, QString());
        return date(id, line_.dueDate);
    case 88:
        if (continuation())
            return text(id, QString());
        return date(id, line_.billedDate);
    case 14:
        return text(id, nameText(gpItemList(), line_.item));
    case 15:
        return text(id, itemDescription());
    case 16:
        return text(id, accountText(line_.accnt));
    case 17:
        return text(id, nameText(gpProjList(), line_.clas));
    case 18:
        return text(id, repInitials());
    case 20:
        // A source line split over several others has no single opposite account, so the split
        // text stands in for it.
        if (line_.isSource && line_.isSplit)
            return text(id, GetIndNSString(kColumnTexts, kSplitText));
        return text(id, accountText(line_.siblingAccnt));
    case 23:
        return text(id, nameText(gpPayMethList(), line_.payMeth));
    case 24:
        return fillAgeing();
    case 25:
        return money(id, signed_(openBal()));
    case 26:
        // The cell keeps its blank state on a source line, which differs from showing a quantity
        // of zero.
        if (line_.isSource)
            return;
        return money(id, signed_(Bal2Qnty(qtyOf(line_))), 3);
    case 27:
        return money(id, line_.unitPrice, 6);
    case 28:
        // Columns 28 and 29 divide the line's amount by its sign and ignore the row's reversals.
        // An amount of -75 shows zero here and 75 in column 29.
        return money(id, line_.amount.IsPositive() ? line_.amount : DollarType());
    case 29:
        return money(id, line_.amount.IsPositive() ? DollarType() : BalNegate(line_.amount));
    case 57:
        // Without the stored figures the cell stays empty and the line is still drawn.
        if (!extra_)
            return;
        return money(id, signed_(extra_->amount));
    case 30: {
        if (show_ == kShowNoAmount)
            return money(id, DollarType());
        const BalType v = amountOf(&report_, line_);
        return money(id, amountSign_ ? BalNegate(v) : v);
    }
    case 31: {
        // Stored running balances start from zero in each row, so the row's beginning balance is
        // added only here. With 100 brought forward and a stored 25, the cell shows 125, and a
        // change to earlier lines needs no rewriting of the list.
        const BalType beg = GetBalFromArray(&report_, request_.nodeId, kTxSlotBegBal, 0);
        return money(id, signed_(BalAdd(running_, beg)));
    }
    default:
        if (id >= 68 && id <= 82)
            return fillHeaderText(id);
        if (id >= 83 && id <= 87)
            return text(id, line_.custFieldData[size_t(id - 83)]);
        // Whatever is left goes to fillMarks, which ignores ids it does not know and leaves the
        // cell blank.
        return fillMarks(id);
    }
}

// Each fill starts here, so no cell of the previous request survives, and every id below
// kTransLineCells can be indexed.
void blankLine(TransLine& out) {
    out = TransLine();
    out.cells.resize(kTransLineCells);
}

// Answers null without a tree, a report or rows, and for a node id outside the rows. The callers
// rely on a node meaning that tree->report is set too.
const Node* requestNode(Tree* tree, const TransFill& request) {
    ReportDefType* report = tree ? tree->report : nullptr;
    const NodeTreeType* rows = report ? report->rowTree.get() : nullptr;
    return rows && rows->valid(request.nodeId) ? &rows->nodes[size_t(request.nodeId)] : nullptr;
}

// The same rule as the line filler's nodeSign_, so that totals carry the sign of the open and
// running balances above them.
bool showsNodeSign(Tree* tree, const Node& node) {
    const ReportDefType& report = *tree->report;
    const bool reverse = RptFormatReversesSign(report.format.get());
    const bool n = node.flip == 1 || (node.flip == 2 && reverse);
    return tree->negateAmounts != n;
}

// The first entry with the id decides. Without a dictionary no column counts as visible.
bool visible(const ReportDefType& report, int16_t id) {
    if (!report.transDict)
        return false;
    for (const TransDictEntry& e : report.transDict->entries)
        if (e.colID == id)
            return e.visible;
    return false;
}

} // namespace

bool TxColumnVisible(const ReportDefType& report, int16_t columnID) {
    return visible(report, columnID);
}

const Node* TxRequestNode(Tree* tree, const TransFill& request) {
    return requestNode(tree, request);
}

// Draws a line that the caller has already read, with the running balance it supplies. Only
// visible columns whose id has a cell are filled; without a report or a dictionary the line comes
// back blank.
void FillInTransLineWithTarg(Tree* tree, const TransFill& request, const Target& line, const TargExtra* extra,
                             BalType runningBal, int32_t show, TransLine& out) {
    if (!tree || !tree->report) {
        blankLine(out);
        return;
    }
    LineFiller filler(tree, request, line, extra, runningBal, show, out);
    if (!tree->report->transDict)
        return;
    for (const TransDictEntry& e : tree->report->transDict->entries)
        if (e.visible && e.colID > 0 && e.colID < kTransLineCells)
            filler.fill(e.colID);
}

// Turns a row and a line number within it into a list position, reads that line and draws it.
// False means there is no such row or list; a true answer may still come with a blank line.
bool FillInTransLine(Tree* tree, const TransFill& request, TransLine& out) {
    blankLine(out);
    ReportDefType* report = tree ? tree->report : nullptr;
    const Node* node = requestNode(tree, request);
    TxList* list = report ? report->txLists[kMainList].get() : nullptr;
    if (!node || !list)
        return false;
    const int64_t pos = int64_t(node->firstTx) + request.lineIndex;
    // Counts that no longer match the list draw a blank line; the report is made again.
    if (node->firstTx < 0 || request.lineIndex < 0 || request.lineIndex >= int32_t(node->txCount) ||
        pos >= int64_t(list->count)) {
        PostRegenReport(report, true, false);
        return true;
    }
    const BalType running = list->item(uint32_t(pos)).balAt(kRptItemRunningBalAt);
    Target line;
    TargExtra extra;
    if (!TxListTargReadExtra(list, uint32_t(pos), line, &extra)) {
        PostRegenReport(report, true, false);
        return true;
    }
    // On these two axes the lines after the first in a row show as continuations, which blanks
    // what they would repeat, such as number, date and type.
    const bool hideTransaction =
        request.lineIndex != 0 && (report->rowAxis == kJournalAxis || report->rowAxis == kAuditAxis);
    FillInTransLineWithTarg(tree, request, line, &extra, running,
                            hideTransaction ? kShowContinuation : kShowFull, out);
    return true;
}

// The header line carries what was brought forward: the beginning balance, and for one report the
// beginning quantity too. A row marked noHeaderAmounts shows zeros.
bool FillInTransHeader(Tree* tree, const TransFill& request, TransLine& out) {
    blankLine(out);
    const Node* node = requestNode(tree, request);
    if (!node)
        return false;
    ReportDefType& report = *tree->report;
    if (report.reportDefType == kInvItemGlance && visible(report, 26)) {
        out.cells[26].kind = 3;
        out.cells[26].bal = node->noHeaderAmounts
                                ? BalType(QuantityType())
                                : Bal2Qnty(GetBalFromArray(&report, node->index, kTxSlotBegBalQty, 0));
    }
    if (visible(report, 31)) {
        out.cells[31].kind = 2;
        BalType v = DollarType();
        if (!node->noHeaderAmounts && report.txLists[kBegBalList]) {
            v = GetBalFromArray(&report, node->index, kTxSlotBegBal, 0);
            if (showsNodeSign(tree, *node))
                v = BalNegate(v);
        }
        out.cells[31].bal = v;
    }
    return true;
}

// Draws a row's total line from the slots. A row without lines still shows its beginning balance,
// a row marked noFooterAmounts shows zero amounts, and any other shows its sums.
bool FillInTransFooter(Tree* tree, const TransFill& request, TransLine& out) {
    blankLine(out);
    const Node* node = requestNode(tree, request);
    if (!node)
        return false;
    ReportDefType& report = *tree->report;
    const bool f = node->noFooterAmounts;
    const bool sign = showsNodeSign(tree, *node);
    const auto slot = [&](int32_t s) { return GetBalFromArray(&report, node->index, s, 0); };
    const auto shown = [&](BalType v) { return sign ? BalNegate(v) : v; };
    const auto put = [&](int16_t id, BalType v) {
        if (!visible(report, id))
            return;
        // Written only for visible columns, so the cells of hidden ones stay blank.
        out.cells[size_t(id)].kind = 2;
        out.cells[size_t(id)].bal = v;
    };
    if (node->firstTx == -1) {
        for (int16_t id : {25, 28, 29, 30})
            put(id, DollarType());
        put(31, f ? BalType(DollarType()) : shown(slot(kTxSlotBegBal)));
    } else if (f) {
        for (int16_t id : {25, 28, 29, 30, 31})
            put(id, DollarType());
    } else {
        put(25, shown(slot(kTxSlotOpenBal)));
        put(28, slot(kTxSlotPositive));
        // The negative slot holds a negative sum. It is negated so the total matches column 29 of
        // the lines, which shows such amounts without their sign.
        put(29, BalNegate(slot(kTxSlotNegative)));
        put(30, shown(slot(kTxSlotAmount)));
        // The closing balance is the period's amount plus what was brought forward: -30 on a
        // beginning 100 gives 70, negated afterwards if the row reverses its sign.
        put(31, shown(BalAdd(slot(kTxSlotAmount), slot(kTxSlotBegBal))));
    }
    if (report.reportDefType == kInvItemGlance && visible(report, 26)) {
        const BalType q = node->firstTx == -1 ? zeroQty() : slot(kTxSlotQty);
        out.cells[26].kind = 3;
        out.cells[26].bal = Bal2Qnty(BalAdd(q, slot(kTxSlotBegBalQty)));
        out.cells[4].kind = 1;
        // A report with date code 0 has no end date of its own, so the latest date that
        // BuildTransReportTxList put into the tree is shown.
        out.cells[4].date = report.dateCrit.code != 0 ? report.dateCrit.to : tree->dates.to;
    }
    return true;
}

// ---- The render callback ----

namespace {

// The messages answered by transProc itself. Any other number goes on to RTDefaultCallBackProc.
enum : int16_t {
    kMsgTransDict = 1,
    kMsgLine = 2,
    kMsgPopulate = 3,
    kMsgHeader = 4,
    kMsgFooter = 5,
    kMsgRecalcDone = 7,
    kMsgUnsettled = 9,
    kMsgRecalcStarts = 11,
    kMsgFormulaLine = 14,
    kMsgFormulaFooter = 15,
};

// The first column id of the custom fields (their dictionary entries in order).
constexpr uint16_t kFirstCustomFieldColumn = 68;

// A custom field's column is titled by the field's label (a field given to a kind since the report was
// made has one too).
QString customFieldTitle(const TransDictEntry& e) {
    const int index = int(e.colID) - int(kFirstCustomFieldColumn);
    const QString label = CustomDictGetLabelDirectIndex(index);
    // A field without a label gets a number counted from 1: column 70 has index 2 and is titled
    // "Custom 3".
    return label.isEmpty() ? QStringLiteral("Custom %1").arg(index + 1) : label;
}

// The column titles from list 7200 into the tree's strings, and the columns of header and total lines.
void addTxDictStringsToTree(Tree* tree, ReportDefType* report) {
    if (!report->transDict)
        return;
    uint16_t bucket = 0;
    // A dictionary may name a title list of its own; zero means the common one.
    const int16_t titles = report->transDict->titleList ? report->transDict->titleList : kColumnTexts;
    for (TransDictEntry& e : report->transDict->entries) {
        // These two flags are set again on every call, also when the tree has no strings yet and
        // the titles are skipped.
        e.begBalance = e.totalFlag1;
        e.endBalance = e.totalFlag2 || e.totalFlag3;
        if (report->reportDefType == kInvItemGlance && e.colID == 26)
            e.begBalance = e.endBalance = true;
        // Hidden columns are titled too: the modify dialog may show one without the report being made
        // again.
        if (!tree->strings)
            continue;
        const QString title =
            e.customField ? customFieldTitle(e) : GetIndNSString(titles, uint16_t(e.titleIndex));
        e.title = title.isEmpty() ? StringBucket::kNullStrID : tree->strings->AddString(&bucket, title);
        // A column without a width of its own takes its default once the view can measure text.
        if (e.width == 0 && tree->view)
            e.width = DefaultTransColumnWidth(static_cast<const Report*>(tree->view), e);
    }
}

int32_t transProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    // Null when the tree has no live report. Each message below has its own answer for that case,
    // so the pointer must be tested before use.
    ReportDefType* report = RptLiveReport(tree);
    // The request receives a pointer to this one shared line. The next line, header or footer
    // request from any report overwrites it, so a caller that needs it longer has to copy it.
    static TransLine line; // kept until the next request
    auto* request = reinterpret_cast<RenderRowRequest*>(a);
    switch (message) {
    case kMsgTransDict:
        return AnswerTransDict(tree, report, a, addTxDictStringsToTree);
    case kMsgLine:
    case kMsgHeader:
    case kMsgFooter: {
        if (!report || !request || !request->fill)
            return 0;
        const bool made = message == kMsgLine     ? FillInTransLine(tree, *request->fill, line)
                          : message == kMsgHeader ? FillInTransHeader(tree, *request->fill, line)
                                                  : FillInTransFooter(tree, *request->fill, line);
        request->line = made ? &line : nullptr;
        return made ? 1 : 0;
    }
    case kMsgFormulaLine:
    case kMsgFormulaFooter:
        // The formula cells of a line or a total line, for a spreadsheet export with formulas.
        if (!report || !request || !request->fill || !tree->view)
            return 0;
        request->formulas =
            message == kMsgFormulaLine
                ? FillInTransFormulaLine(static_cast<const Report*>(tree->view), *request->fill)
                : FillInTransFormulaFooter(static_cast<const Report*>(tree->view), *request->fill);
        return request->formulas ? 1 : 0;
    case kMsgPopulate:
        if (!report)
            return 1;
        // Zero means success here, the reverse of the drawing messages, which answer 1 when they
        // made a line.
        return BuildTransReportTxList(report) ? 0 : 1;
    case kMsgRecalcDone:
        if (report)
            TxRecalcDone(report);
        return 0;
    case kMsgRecalcStarts:
        if (report)
            TxRecalcStart(report);
        return 0;
    case kMsgUnsettled:
        // A tree that still has a report, though not a live one, counts as unsettled; a tree
        // without any does not.
        if (!report)
            return tree && tree->report ? 1 : 0;
        return report->needsRegen || report->needsRecalc ? 1 : 0;
    default:
        return RTDefaultCallBackProc(tree, message, a, b);
    }
}

} // namespace

void AddTxDictStringsToTree(Tree* tree, ReportDefType* report) {
    if (tree && report)
        addTxDictStringsToTree(tree, report);
}

int32_t RTTransCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    // Exceptions derived from std::exception end here and do not reach the code that called the
    // callback. Its answer is then the one ReportCallbackFailed picks for the message.
    try {
        return transProc(tree, message, a, b);
    } catch (const std::exception&) {
        return ReportCallbackFailed(tree, message);
    }
}

int32_t ReportCallbackFailed(Tree* tree, int16_t message) {
    // A report that cannot be made closes with a warning; the program goes on.
    ReportDefType* report = tree ? tree->report : nullptr;
    // The window is checked first, as the handle may belong to a window that is already gone.
    if (report && report->window && IsWindow(report->window))
        SendTFWindowsMessage(false, report->window, kWMClose, 0, 0);
    WarnMsg(25000, 24);
    // In terms of the messages, 1 means that populating failed or that the report is unsettled;
    // for the drawing messages 0 means that no line was made.
    return message == kMsgPopulate || message == kMsgUnsettled ? 1 : 0;
}

// Hooks these steps into the recalculation table and installs the related reports. The hooks
// return nothing, so TxRecalcDone's answer about changed rows is dropped here.
void RptRegisterTransReports() {
    RecalcSteps().txRecalcDone = [](ReportDefType* report) { TxRecalcDone(report); };
    RecalcSteps().auditTrailRecalcDone = [](ReportDefType* report) { AuditTrailRecalcDone(report); };
    InstallZoomthrough();
    InstallMissingChecks();
    InstallReport1099Figures();
}
