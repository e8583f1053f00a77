/*
 * Builds the inventory detail report: item lines with running quantity, value and average cost.
 * BuildInvTransTxList makes an optional list for beginning balances in slot 0 and the main list in
 * slot 1, then reads the main list in order. Each read carries the figures on from the previous
 * line, stores them in the list element and counts the line into its row node; afterwards the
 * closing figures are added to the ancestors. The fill functions draw lines, headers and footers
 * from these stored elements, node counts and report cells. Later changes come in through
 * mainNotice, which adjusts counts and amounts and posts the report for regeneration.
 */
#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListClass.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/ItemHistHooks.h"
#include "purchases/ItemHist.h"
#include "records/TransactionRecords.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/InventoryReports.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ReportDraw.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <QRegularExpression>

#include <optional>

namespace {

constexpr size_t kBegBalList = 0, kMainList = 1;
// Cells are indexed directly by column id, so an id must be below this number.
constexpr int32_t kTransLineCells = 94;
constexpr int16_t kViewNames = 4300;
constexpr int16_t kViewNameMarks = 4340;

// Null when no connection hook is installed; the memo lookup tests for it.
TFConnection* connection() {
    return ReportLists().connection ? ReportLists().connection() : nullptr;
}

BalType zeroQty() {
    return QntyCreate(kBalPositive, 0, 0, false);
}

// The running figures of a detail list element.
struct Running {
    // Tells the next line whether it continues the same item or starts another.
    int16_t item = 0;
    ItemInvFigures figures;
    // What this one line changed in the value on hand.
    BalType valueChange = QuantityType();
};

Running runningAt(TxList* list, int32_t pos) {
    Running r;
    // A missing list or a position outside it gives default figures with item 0 instead of reading
    // past the end.
    if (!list || pos < 0 || uint32_t(pos) >= list->count)
        return r;
    // The figures lie in the extra space of each list element, so the list must have been created
    // with kInvItemInTxListSize.
    TxItem e = list->item(uint32_t(pos));
    r.item = e.get<int16_t>(kInvItemAt);
    r.figures.qtyOnOrder = e.balAt(kInvOnOrderAt);
    r.figures.qtyOnHand = e.balAt(kInvOnHandAt);
    r.figures.valOnHand = e.balAt(kInvValueAt);
    r.figures.avgCost = e.balAt(kInvAvgCostAt);
    r.valueChange = e.balAt(kInvValueChangeAt);
    return r;
}

// Writes the layout runningAt reads, so the two must change together. The position is not checked
// here; the caller has to have done it.
void putRunning(TxList* list, int32_t pos, const Running& r) {
    TxItem e = list->item(uint32_t(pos));
    e.put<int16_t>(kInvItemAt, r.item);
    e.setBalAt(kInvOnOrderAt, r.figures.qtyOnOrder);
    e.setBalAt(kInvOnHandAt, r.figures.qtyOnHand);
    e.setBalAt(kInvValueAt, r.figures.valOnHand);
    e.setBalAt(kInvAvgCostAt, r.figures.avgCost);
    e.setBalAt(kInvValueChangeAt, r.valueChange);
}

int32_t nodeOf(ReportDefType* report, const Target* line, uint32_t recNum, const Master* header) {
    // No line gives -1, which lets InvTransTxListActionProc ask for the old and the new line alike
    // when one of them is missing.
    if (!line || !report->rowTree)
        return -1;
    bool again = false;
    return FindTxInAxis(report->rowTree.get(), line, recNum, header, &again);
}

// Adds (or takes) the amount to slot 13 of the node and its ancestors.
void addAmount(ReportDefType* report, int32_t node, BalType amount, bool add) {
    // Line amounts reach the ancestors at once, unlike the closing figures, which addUpItem hands
    // up only after the whole list is read.
    const NodeTreeType* rows = report->rowTree.get();
    for (; rows->valid(node); node = rows->nodes[size_t(node)].parent)
        if (add)
            AddBalToArray(report, amount, node, kInvSlotDetailAmount, 0);
        else
            SubBalFromArray(report, amount, node, kInvSlotDetailAmount, 0);
}

// ---- Beginning balances ----

void begBalLine(ReportDefType* report, TxList&, const Target& line, const Master* header, uint32_t recNum,
                int16_t mode) {
    NodeTreeType* rows = report->rowTree.get();
    if (!rows)
        return;
    // A sale changes stock value by its cost alone, so its selling amount is left out; other lines
    // count amount and cost together. A sale at 80 with a cost of -50 gives -50.
    const BalType value = Bal2Qnty(line.isSale ? line.cogsAmount : BalAdd(line.amount, line.cogsAmount));
    // A purchase order counts with the quantity still open, other lines with their real quantity.
    const BalType qty = Bal2Qnty(line.isPurchOrd ? OpenFTargetQuantity(line) : RealTargQty(line));
    rows->asOfDate = report->dateCrit.to;
    const int32_t node = nodeOf(report, &line, recNum, header);
    if (!rows->valid(node))
        return;
    // Climbs from the line's node to the root, so a parent's header can show a beginning balance
    // without visiting its children.
    for (int32_t n = node; rows->valid(n); n = rows->nodes[size_t(n)].parent)
        if (mode == 2) {
            SubBalFromArray(report, qty, n, kInvSlotBegQty, 0);
            SubBalFromArray(report, value, n, kInvSlotBegValue, 0);
        } else {
            AddBalToArray(report, qty, n, kInvSlotBegQty, 0);
            AddBalToArray(report, value, n, kInvSlotBegValue, 0);
        }
    if (mode == 2)
        DecBegBalRefCount(rows, node);
    else
        IncBegBalRefCount(rows, node);
}

// Answers null when nothing can come before the report: a balance report over all history, no
// complete start date, or a start at the lowest date. FillInInvTransHeader takes the empty slot as
// having no beginning balance.
std::unique_ptr<TxList> makeBegBalList(ReportDefType* report, const TCritType& base) {
    if ((report->balanceReport && report->allHistory) || !RptDateComplete(report->dateCrit.from) ||
        report->dateCrit.from == LowDate())
        return nullptr;
    RptClearShiftedPeriods(report);
    TCritType crit;
    // Works on a copy, because the caller goes on to use the same criteria for the main list.
    TCritCopy(crit, base);
    if (!SetCritDates(report, kCritDatesInvBegBal, &crit))
        return nullptr;
    TxListProc notify = [report](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return RptListNotice(report, list, message, notice, value, begBalLine, true);
    };
    return RptCreateTxList(report, crit, std::move(notify), {}, TxListFilterKind::Plain, kInvItemInTxListSize,
                           kRptListNoticesOnly);
}

// ---- The main list ----

int32_t mainNotice(ReportDefType* report, TxList& list, int16_t message, const TxUpdate* notice,
                   int32_t value) {
    if (!report)
        return 0;
    // The list itself asks to be made again, so there is no single line to apply.
    if (message == kTxListMsgRegen) {
        PostRegenReport(report, true, false);
        return 0;
    }
    if (message != kTxListMsgAdd && message != kTxListMsgRemove && message != kTxListMsgUpdate)
        return 0; // lines found by the search are read in order afterwards
    // When the change already calls for a new report, adjusting single counts would be wasted
    // work.
    if (RptLineChangeRegens(report, message, notice))
        return 0;
    const uint32_t recNum = uint32_t(notice->targRecNum ? notice->targRecNum : value);
    // An added line has no old state and a removed one no new state; a change has both. The
    // missing side goes on as null with position -1.
    const Target* oldLine = message == kTxListMsgAdd ? nullptr : notice->oldTarg;
    const Target* newLine = message == kTxListMsgRemove ? nullptr : notice->newTarg;
    const int16_t mode = message == kTxListMsgAdd      ? kTxActAdd
                         : message == kTxListMsgRemove ? kTxActRemove
                                                       : kTxActChange;
    InvTransTxListActionProc(oldLine, notice->master, oldLine ? notice->oldIndex : -1, newLine,
                             newLine ? notice->newIndex : -1, recNum, report, mode);
    // Counts and amounts are now right, but the running figures stored in the following lines are
    // not recomputed here, so the report is posted to be made again.
    PostRegenReport(report, false, false);
    return 0;
}

// The figures an inventory part's node hands its ancestors: its last line's, or zeros without lines.
void addUpItem(ReportDefType* report, TxList* list, int32_t node, const Item& item) {
    const NodeTreeType& rows = *report->rowTree;
    const Node& n = rows.nodes[size_t(node)];
    BalType onOrder = zeroQty(), onHand = zeroQty(), value = zeroQty(), retail = zeroQty();
    if (n.firstTx != -1 && n.txCount > 0) {
        // The last line already holds the item's closing figures, so nothing is summed over its
        // lines. With a first position of 10 and 3 lines it is element 12.
        const Running last = runningAt(list, n.firstTx + int32_t(n.txCount) - 1);
        onOrder = last.figures.qtyOnOrder;
        onHand = last.figures.qtyOnHand;
        value = last.figures.valOnHand;
        const BalType price = item.salesPrice ? item.salesPrice->bal() : BalType(DollarType());
        // Retail value is the closing quantity at the item's sales price: 12 on hand at 5.00 give
        // 60.00.
        retail = BalMultiplyQnty(Bal2Qnty(onHand), Bal2Qnty(price));
    }
    // Starts at the parent, because a leaf's footer reads its last line directly. The figures are
    // added to the cells, so running this twice over the same cells would count them double.
    for (int32_t up = n.parent; up != -1; up = rows.nodes[size_t(up)].parent) {
        AddBalToArray(report, onOrder, up, kInvSlotOnOrder, 0);
        AddBalToArray(report, onHand, up, kInvSlotOnHand, 0);
        AddBalToArray(report, value, up, kInvSlotValue, 0);
        AddBalToArray(report, retail, up, kInvSlotRetail, 0);
    }
}

void addUpAncestors(ReportDefType* report, const TCritType& crit, TxList* list) {
    // Stays unset without a name filter, which keeps "no filter" apart from a filter that matches
    // nobody.
    std::optional<TFBitMap> vendors;
    if (CritTypeUsed(crit.nameCrit)) {
        EdListType* names = EdListTypeToList(kNamesListID);
        TFBitMap bits = EdListNewBitMap(names);
        EdListCritToBitMap(names, 0, bits, report->critEdit->nameCrit);
        vendors = std::move(bits);
    }
    const int32_t n = SortedIndexSize(kItemsListID);
    // Positions in the sorted index run from 1 to n.
    for (int32_t p = 1; p <= n; ++p) {
        const int16_t rec = SortedIndexEntry(kItemsListID, p);
        const Item* item = ListItem(rec);
        // Applies the report's item and name criteria again, since this walk goes over the whole
        // item list and not over the lines found.
        if (!item || item->type != kItemInventoryPart || !InvItemPassesCrit(crit, *item, rec, vendors))
            continue;
        const int32_t node = InvRowOfItem(report, rec);
        if (node >= 0)
            addUpItem(report, list, node, *item);
    }
}

// ---- Lines ----

struct DetailSource {
    // Pointers borrowed from the report; they hold only while its rows and lists stay unchanged.
    ReportDefType* report = nullptr;
    const Node* node = nullptr;
    TxList* list = nullptr;
};

DetailSource sourceOf(Tree* tree, const TransFill& request) {
    DetailSource s;
    s.report = tree ? tree->report : nullptr;
    const NodeTreeType* rows = s.report ? s.report->rowTree.get() : nullptr;
    // A node id that is no longer valid leaves node null, which every fill function tests. The
    // list can be null on its own, so those that read lines test it too.
    if (!rows || !rows->valid(request.nodeId))
        return s;
    s.node = &rows->nodes[size_t(request.nodeId)];
    s.list = s.report->txLists[kMainList].get();
    return s;
}

void blank(TransLine& out) {
    // Clears what an earlier line left and gives the cells their full size, without which the
    // direct indexing by column id would run out of range.
    out = TransLine();
    out.cells.resize(kTransLineCells);
}

void quantityCell(TransCell& c, BalType v) {
    // An empty figure is passed on unconverted and gets kind 2; kind 3 is kept for a quantity that
    // is present.
    const BalType q = v.IsEmpty() ? v : Bal2Qnty(v);
    c.kind = q.IsQty() && !q.IsEmpty() ? 3 : 2;
    c.bal = q;
}

// The quantity a detail line shows: a receipt of one unit at no cost counts as one out.
BalType shownQuantity(const Target& line) {
    const BalType q = Bal2Qnty(RealTargQty(line));
    const BalType one = QntyCreate(kBalPositive, 1, 0, false);
    // Quantity 1 with amount 0 shows as -1, while quantity 1 with amount 50 stays 1 and quantity 2
    // with amount 0 stays 2.
    return q == one && IsZero(line.amount) ? BalNegate(one) : q;
}

// Fills the cells of one line by column id. It keeps references to the line, its running figures
// and the output, so it must not outlive them.
class DetailLine {
public:
    DetailLine(ReportDefType& report, const Target& line, const Running& running, TransLine& out)
        : report_(report), line_(line), running_(running), out_(out), header_(line.master) {}
    void fill(int16_t id);

private:
    // No range check: fill must be given an id inside the sized cells, which FillInInvTransLine
    // sees to.
    TransCell& cell(int16_t id) { return out_.cells[size_t(id)]; }
    void text(int16_t id, const QString& t) {
        cell(id).kind = 0;
        cell(id).text = t;
    }
    void money(int16_t id, BalType v) {
        cell(id).kind = 2;
        cell(id).bal = v;
    }
    void date(int16_t id, DateType d) {
        cell(id).kind = 1;
        cell(id).date = d;
    }
    const Master* header() { return header_.get(); }
    QString listText(EdListType* list, int16_t rec) const {
        return list && rec > 0 ? EdListItemToNSString(list, rec) : QString();
    }

    ReportDefType& report_;
    const Target& line_;
    const Running& running_;
    TransLine& out_;
    RptLineHeader header_;
};

void DetailLine::fill(int16_t id) {
    switch (id) {
    case 1:
        return text(id, QString());
    case 3:
        // The discount mark goes before the name of the line's view.
        if (line_.isDiscount)
            return text(id, GetIndNSString(kViewNameMarks, 1));
        return text(id, GetIndNSString(kViewNames, uint16_t(line_.view)));
    case 4:
        return date(id, line_.date);
    case 7:
        return text(id, listText(gpNameList(), line_.name));
    case 5:
        // The line's own document text is shown, even if empty, when the line is to be printed or
        // the report sorts by 3; otherwise an empty one falls back to the header's.
        if (!line_.document.isEmpty() || line_.toPrint || report_.specifics.tx.sortBy == 3)
            return text(id, line_.document);
        return text(id, header() ? header()->sourceDoc : QString());
    case 8: {
        // A source line shows its own memo even when empty. Other lines without a memo borrow that
        // of the transaction's first line, and stay blank if the header, the connection or the
        // read is missing.
        if (line_.isSource || !line_.memo.isEmpty())
            return text(id, line_.memo);
        const Master* h = header();
        TFConnection* c = connection();
        Target first;
        const bool read = h && c && h->firstTarg && TargetForRecNum(*c, uint32_t(h->firstTarg), first, true);
        return text(id, read ? first.memo : QString());
    }
    case 14:
        return text(id, listText(gpItemList(), line_.item));
    case 15: {
        const Item* item = line_.item > 0 ? ListItem(line_.item) : nullptr;
        // Keeps the description up to its first line break, as a row has room for one line: "Blue"
        // from a text with "Blue" and "large" on separate lines.
        return text(id, item ? item->purchaseDesc.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0)
                             : QString());
    }
    case 17:
        return text(id, listText(gpProjList(), line_.clas));
    case 26:
        // A source line leaves the quantity cell as blank made it.
        if (!line_.isSource)
            quantityCell(cell(id), shownQuantity(line_));
        return;
    case 51:
        return money(id, line_.isPurchase || line_.isPurchOrd ? line_.amount : BalType(DollarType()));
    case 40:
        // With this posting filter the on-order cell is emptied instead of showing a running
        // figure.
        if (report_.critEdit && report_.critEdit->postingFilter == 2)
            return quantityCell(cell(id), QuantityType());
        return quantityCell(cell(id), running_.figures.qtyOnOrder);
    case 39:
        return quantityCell(cell(id), running_.figures.qtyOnHand);
    case 42:
        // Running costs and values are kept as quantities and turned into money only for drawing;
        // valOnHand below is treated the same way.
        return money(id, Qnty2Bal(running_.figures.avgCost));
    case 43:
        return money(id, Qnty2Bal(running_.figures.valOnHand));
    case 52:
        if (line_.isPurchOrd)
            return date(id, header() ? header()->shipDate : DateType());
        return;
    case 30:
        return money(id, line_.amount);
    default:
        return;
    }
}

} // namespace

// Works out the running figures of one line from those stored at the position before it. Lines
// must therefore be read in ascending order without gaps, and sorted so that an item's lines stand
// together.
bool InvTransTxListReadProc(ReportDefType* report, TxList* list, const Target& line, uint32_t pos) {
    if (!report || !list || pos >= list->count)
        return false;
    Running r = runningAt(list, int32_t(pos));
    r.item = line.item;
    if (pos > 0) {
        const Running before = runningAt(list, int32_t(pos) - 1);
        // Carries on only within the same item. After another item, or at position 0, the line
        // starts from the figures in its own element, so one item's stock never runs into the
        // next.
        if (before.item == line.item)
            r = before;
    }
    // Taken before ItemHistAddInvTarg changes the figures in place; a value going from 100 to 140
    // is stored as a change of 40.
    const BalType valueBefore = r.figures.valOnHand;
    ItemHistAddInvTarg(line, r.figures, nullptr, true);
    r.valueChange = BalSubtract(Bal2Qnty(r.figures.valOnHand), Bal2Qnty(valueBefore));
    putRunning(list, int32_t(pos), r);
    InvTransTxListActionProc(nullptr, nullptr, -1, &line, int32_t(pos), list->item(pos).recNum(), report,
                             kTxActRead);
    return true;
}

// Applies one line to the row nodes, both its count and its amount. Reading and adding pass no old
// line, removing passes no new one, and a change passes both.
void InvTransTxListActionProc(const Target* oldLine, const Master* header, int32_t oldPos,
                              const Target* newLine, int32_t newPos, uint32_t recNum, ReportDefType* report,
                              int16_t mode) {
    if (!report || !report->rowTree)
        return;
    NodeTreeType* rows = report->rowTree.get();
    // The rows get their date before the node lookups below, in the same order as in begBalLine.
    rows->asOfDate = report->dateCrit.to;
    const int32_t oldNode = nodeOf(report, oldLine, recNum, header);
    const int32_t newNode = nodeOf(report, newLine, recNum, header);
    // Neither state of the line has a row here, so no count or amount can change.
    if (oldNode == -1 && newNode == -1)
        return;
    const auto countIn = [&] {
        if (rows->valid(newNode))
            IncTxRefCount(rows, newNode, newPos, nullptr);
    };
    const auto countOut = [&] {
        if (rows->valid(oldNode))
            DecTxRefCount(rows, oldNode, oldPos, nullptr);
        // Runs even when the old line had no node, because its leaving the list still shifts the
        // positions of the lines behind it.
        BumpDownFirstTargs(rows, oldPos);
    };
    switch (mode) {
    // While the list is being read its positions are final, so no first position has to move.
    case kTxActRead:
        countIn();
        break;
    case kTxActAdd:
        // First positions are moved to make room before the new line is counted at its own
        // position.
        BumpUpFirstTargs(rows, newPos);
        countIn();
        break;
    case kTxActRemove:
        countOut();
        break;
    case kTxActChange:
        // A change that keeps both node and position needs no recount; only the amounts below
        // differ. Otherwise the line is taken out fully before it is put in again.
        if (oldNode != newNode || oldPos != newPos) {
            countOut();
            BumpUpFirstTargs(rows, newPos);
            countIn();
        }
        break;
    default:
        return;
    }
    // On a change both steps run, so the node moves by the difference: from 120 to 150 it gains
    // 30. If the row changed, each node gets its own side.
    if (newLine && rows->valid(newNode))
        addAmount(report, newNode, newLine->amount, true);
    if (oldLine && rows->valid(oldNode))
        addAmount(report, oldNode, oldLine->amount, false);
}

bool BuildInvTransTxList(ReportDefType* report) {
    if (!report || !report->critEdit || !report->rowTree)
        return false;
    std::unique_ptr<TCritType> crit = EditToCrit(*report->critEdit);
    if (!crit)
        return false;
    SetTCritForAllAxis(report, crit.get());
    // Made while the criteria still lack the main list's dates; the axis criteria set above apply
    // to both lists.
    report->txLists[kBegBalList] = makeBegBalList(report, *crit);
    RptClearShiftedPeriods(report);
    SetCritDates(report, kCritDatesTxLines, crit.get());
    SetSortBy(report, crit.get());
    report->rowTree->asOfDate = report->dateCrit.to;
    TxListProc notify = [report](TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
        return mainNotice(report, list, message, notice, value);
    };
    report->txLists[kMainList] =
        RptCreateTxList(report, *crit, std::move(notify), {}, TxListFilterKind::Plain, kInvItemInTxListSize,
                        kRptListSearchItems);
    TxList* list = report->txLists[kMainList].get();
    // Only the main list is required; a null beginning list is a normal case.
    if (!list)
        return false;
    // The lambda keeps the raw list pointer, which is good for this read because the report owns
    // the list in its slot.
    const TxListReadProc read = [report, list](Target& line, uint32_t index, const uint8_t*, void*, void*) {
        return InvTransTxListReadProc(report, list, line, index);
    };
    if (!TxListRead(list, read, report, nullptr, QStringLiteral("WS_TXRPTBALS")))
        return false;
    // Needs the stored figures of each item's last line, so it can run only after the whole list
    // has been read.
    addUpAncestors(report, *crit, list);
    InvSetAsOfDate(report);
    return true;
}

// Draws one line of a node from the main list. False means there is no node or list; a line that
// cannot be read gives true with blank cells.
bool FillInInvTransLine(Tree* tree, const TransFill& request, TransLine& out) {
    blank(out);
    const DetailSource s = sourceOf(tree, request);
    if (!s.node || !s.list)
        return false;
    // The request counts lines within the node: first position 20 and line index 3 give element
    // 23. The sum is made in 64 bits so it cannot overflow before the check.
    const int64_t pos = int64_t(s.node->firstTx) + request.lineIndex;
    // Counts that no longer match the list draw a blank line; the report is made again.
    if (s.node->firstTx < 0 || request.lineIndex < 0 || request.lineIndex >= int32_t(s.node->txCount) ||
        pos >= int64_t(s.list->count)) {
        PostRegenReport(s.report, true, false);
        return true;
    }
    Target line;
    if (!TxListTargRead(s.list, uint32_t(pos), line)) {
        PostRegenReport(s.report, true, false);
        return true;
    }
    const Running running = runningAt(s.list, int32_t(pos));
    DetailLine filler(*s.report, line, running, out);
    // Works only on visible columns and holds ids to 1 through 93, the range the cells were sized
    // for.
    for (const TransDictEntry& e : s.report->transDict->entries)
        if (e.visible && e.colID > 0 && e.colID < kTransLineCells)
            filler.fill(e.colID);
    return true;
}

bool FillInInvTransHeader(Tree* tree, const TransFill& request, TransLine& out) {
    blank(out);
    const DetailSource s = sourceOf(tree, request);
    if (!s.node)
        return false;
    // Without a beginning list the two cells are given empty figures and the report cells are not
    // read.
    const bool begBal = s.report->txLists[kBegBalList] != nullptr;
    if (TxColumnVisible(*s.report, 39)) {
        out.cells[39].kind = 2;
        out.cells[39].bal =
            begBal ? Bal2Qnty(GetBalFromArray(s.report, s.node->index, kInvSlotBegQty, 0)) : QuantityType();
    }
    if (TxColumnVisible(*s.report, 43)) {
        out.cells[43].kind = 2;
        out.cells[43].bal = begBal ? Qnty2Bal(GetBalFromArray(s.report, s.node->index, kInvSlotBegValue, 0))
                                   : BalType(DollarType());
    }
    return true;
}

// Chooses the closing figures by the kind of node: zeros without lines, empty amounts where the
// footer is suppressed, added-up cells for a parent, and the last line's running figures for a
// leaf.
bool FillInInvTransFooter(Tree* tree, const TransFill& request, TransLine& out) {
    blank(out);
    const DetailSource s = sourceOf(tree, request);
    if (!s.node)
        return false;
    ReportDefType& report = *s.report;
    const Node& n = *s.node;
    const auto put = [&](int16_t id, uint8_t kind, BalType v) {
        // Hidden columns are skipped, so the branches below need not test for them.
        if (!TxColumnVisible(report, id))
            return;
        out.cells[size_t(id)].kind = kind;
        out.cells[size_t(id)].bal = v;
    };
    if (n.firstTx == -1) {
        put(4, 2, DollarType());
        put(39, 3, zeroQty());
        put(30, 2, zeroQty());
        put(43, 2, DollarType(0, 0, true));
        return true;
    }
    if (n.noFooterAmounts) {
        for (int16_t id : {39, 30, 43})
            put(id, 2, DollarType());
        return true;
    }
    // The amount is summed line by line into each node, so parents and leaves read the same cell.
    put(30, 2, GetBalFromArray(&report, n.index, kInvSlotDetailAmount, 0));
    // A parent has no single last line to close on; it shows what addUpItem added from the items
    // beneath it.
    if (n.firstChild != -1) {
        put(39, 2, Bal2Qnty(GetBalFromArray(&report, n.index, kInvSlotOnHand, 0)));
        put(43, 2, Qnty2Bal(GetBalFromArray(&report, n.index, kInvSlotValue, 0)));
        return true;
    }
    // A leaf closes on its last line's figures; a position past the list asks for a new report.
    const int64_t last = int64_t(n.firstTx) + int64_t(n.txCount) - 1;
    if (!s.list || last < 0 || last >= int64_t(s.list->count)) {
        PostRegenReport(&report, true, false);
        return true;
    }
    // The leaf's own on-hand and value cells are not used, as addUpItem starts at its parent.
    const Running closing = runningAt(s.list, int32_t(last));
    put(39, 2, Bal2Qnty(closing.figures.qtyOnHand));
    put(43, 2, Qnty2Bal(closing.figures.valOnHand));
    return true;
}
