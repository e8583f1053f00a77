/*
 * Produces the rows, totals and cells of the inventory reports. InvRptProc builds the row axis
 * first; the populate message then runs BuildInvSummaryTxList, which sets up the transaction lists
 * and writes each accepted item's figures into the report's balance slots, adding most of them
 * into the ancestor rows too. Later render messages go through invProc to fill functions that read
 * those slots back and turn them into cells. The slots, addressed by row node and slot number, are
 * the state that links the two halves, so a summary line drawn before populating has no item
 * figures to show. The three callbacks at the end differ only in the InvKind they pass.
 */
#include "reports/kinds/InventoryReports.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/TextSubst.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListCrit.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/ItemHistHooks.h"
#include "purchases/ItemHist.h"
#include "records/AccountRecords.h"
#include "records/TransactionRecords.h"
#include "reports/axes/ItemAxes.h"
#include "reports/axes/RenderCallbacks.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportCriteria.h"
#include "reports/engine/ReportFormulas.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ReportDraw.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/engine/TransType.h"
#include "transactions/txlist/LineTest.h"
#include "transactions/txlist/TCrit.h"
#include "transactions/txlist/TxList.h"

#include <QDateTime>
#include <QRegularExpression>

#include <optional>

namespace {

// Cells are indexed directly by column id, so this must stay above the largest id in kInvColumns,
// which is 53.
constexpr int32_t kTransLineCells = 94;
constexpr int16_t kAxisTexts = 7400;
constexpr int32_t kOtherText = 2;
// Positions in report->txLists, not counts. makeLists stores the two lists at these places.
constexpr size_t kStatusList = 1, kFlowList = 5;

// The flags tot1 to tot3 take effect only when the report has totals, while plainTot1 and
// plainTot2 apply either way. DefineInvTxDict combines them.
struct InvColumn {
    int16_t id, kind, width, title;
    bool lead, tot1, tot2, tot3, plainTot1, plainTot2, reportCol;
};

// The inventory dictionary in its order; `tot` flags follow whether the report has totals.
constexpr InvColumn kInvColumns[] = {
    {1, 0, 3, 11, true, false, false, false, false, false, false},
    {3, 0, 20, 13, false, false, false, false, false, false, false},
    {4, 1, 8, 14, false, false, false, true, false, false, false},
    {7, 0, 12, 17, false, false, false, false, false, false, false},
    {5, 0, 8, 15, false, false, false, false, false, false, false},
    {8, 0, 16, 18, false, false, false, false, false, false, false},
    {14, 0, 20, 24, false, false, false, false, false, false, false},
    {15, 0, 20, 25, false, false, false, false, false, false, false},
    {49, 0, 12, 61, false, false, false, false, false, false, false},
    {17, 0, 10, 27, false, false, false, false, false, false, false},
    {26, 3, 10, 36, false, false, false, false, false, false, false},
    {51, 2, 12, 62, false, false, false, false, false, false, false},
    {41, 3, 10, 52, false, false, false, false, false, false, false},
    {39, 3, 10, 50, false, true, true, true, false, false, false},
    {40, 3, 10, 51, false, true, true, true, false, false, false},
    {42, 6, 10, 53, false, false, false, false, false, false, false},
    {43, 6, 12, 54, false, true, true, true, false, false, false},
    {44, 2, 10, 55, false, true, true, true, false, false, false},
    {27, 6, 10, 37, false, false, false, false, true, false, false},
    {45, 6, 12, 56, false, true, true, true, false, false, false},
    {46, 2, 10, 57, false, true, true, true, false, false, false},
    {48, 1, 8, 59, false, false, false, false, false, false, false},
    {53, 9, 2, 71, false, false, false, false, false, false, false},
    {47, 3, 10, 58, false, true, true, true, false, false, false},
    {50, 0, 12, 63, false, false, false, false, true, false, true},
    {52, 1, 8, 60, false, false, false, false, false, false, false},
    {30, 2, 15, 40, false, false, false, false, false, true, false},
};
static_assert(std::size(kInvColumns) == 27);

// Stands in for an empty balance before arithmetic and is the starting figure for an item when no
// history can be read.
BalType zeroQty() {
    return QntyCreate(kBalPositive, 0, 0, false);
}

BalType slot(ReportDefType* report, int32_t node, int32_t s) {
    return GetBalFromArray(report, node, s, 0);
}

// Starts at the parent, so the node's own slot stays untouched and the caller has to set it. With
// node 5 under 2 and 2 under 0, the value is added to rows 2 and 0, and the walk ends at parent
// -1.
void addUp(ReportDefType* report, const NodeTreeType& rows, int32_t node, int32_t s, BalType v) {
    for (int32_t up = rows.nodes[size_t(node)].parent; up != -1; up = rows.nodes[size_t(up)].parent)
        AddBalToArray(report, v, up, s, 0);
}

// The hook itself may be unset, and what it returns may be null as well, so callers test the
// result before reading records.
TFConnection* connection() {
    return ReportLists().connection ? ReportLists().connection() : nullptr;
}

// Without a date criterion or an end date the history is read up to HighDate, which means no upper
// limit.
DateType asOfDate(const ReportDefType* report) {
    if (report->dateCrit.code == 0 || report->dateCrit.to.IsZero())
        return HighDate();
    return report->dateCrit.to;
}

// Day numbers can be subtracted to give whole days, whatever months lie between.
int64_t julian(DateType d) {
    return d.ToNormalizedNSDate().date().toJulianDay();
}

// The next delivery date rides in the cell as its date word.
DateType deliveryOf(ReportDefType* report, int32_t node) {
    // An empty slot reads as the zero date, which statusLine takes to mean that no delivery is
    // known yet. Rounding brings the exact integer back after the trip through a double.
    const BalType v = slot(report, node, kInvSlotDelivery);
    DateType d;
    d.Set(uint32_t(v.IsEmpty() ? 0 : std::lround(Bal2Double(v))));
    return d;
}
// Overwrites the slot instead of adding to it, since a sum of date words would not be a date. For
// the same reason the delivery slot is not passed to addUp.
void setDelivery(ReportDefType* report, int32_t node, DateType d) {
    SetBalInArray(report, BalCreate(kBalPositive, d.Get(), 0), node, kInvSlotDelivery, 0);
}

// An item without a sales price gives an empty dollar amount.
BalType priceOf(const Item& item) {
    return item.salesPrice ? item.salesPrice->bal() : BalType(DollarType());
}

// ---- Lists ----

// A line of the status list: counts in its row; an open purchase order brings the row's next delivery
// forward. True when its ship date already is the row's.
bool statusLine(ReportDefType* report, const Target& line, const Master* header, uint32_t recNum) {
    bool again = false;
    // A negative node means that the line belongs to no row of this axis, and the line is then
    // ignored.
    const int32_t node = FindTxInAxis(report->rowTree.get(), &line, recNum, header, &again);
    if (node < 0)
        return false;
    // A negative item number is stored as 0, which FillInInvSmryLine later treats as a row without
    // an item.
    SetBalInArray(report, BalCreate(kBalPositive, uint32_t(std::max<int16_t>(line.item, 0)), 0), node,
                  kInvSlotItem, 0);
    IncTxRefCount(report->rowTree.get(), node, -1, nullptr);
    if (!line.isPurchOrd || line.received)
        return false;
    // Declared outside the block below because header may be pointed at it and is used until the
    // function returns.
    Master read;
    if (!header) {
        TFConnection* c = connection();
        if (!c || !MasterForRecNum(*c, uint32_t(line.master), read, true))
            return false;
        header = &read;
    }
    const DateType now = deliveryOf(report, node);
    if (now == header->shipDate)
        return true;
    // Keeps the earliest date seen. With 10 March in the row, an order shipping on 5 March
    // replaces it and one shipping on 20 March does not.
    if (now.IsZero() || now > header->shipDate)
        setDelivery(report, node, header->shipDate);
    return false;
}

// Keeps a running sum of sale quantities in the row. Taking a line out (mode 2) adds the negated
// quantity and drops the reference count, the exact reverse of putting it in: a line of -3 adds
// -3, and its removal adds 3. The sum can therefore follow changes without rebuilding the report.
void flowLine(ReportDefType* report, const Target& line, const Master* header, uint32_t recNum,
              int16_t mode) {
    bool again = false;
    const int32_t node = FindTxInAxis(report->rowTree.get(), &line, recNum, header, &again);
    if (node < 0 || !line.isSale)
        return;
    const BalType q = RealTargQty(line);
    if (mode == 2) {
        AddBalToArray(report, BalNegate(q), node, kInvSlotSales, 0);
        DecTxRefCount(report->rowTree.get(), node, -1, nullptr);
    } else {
        AddBalToArray(report, q, node, kInvSlotSales, 0);
        IncTxRefCount(report->rowTree.get(), node, -1, nullptr);
    }
}

// The line handler captures nothing and gets its report as an argument, so one static copy serves
// every report.
int32_t statusNotice(ReportDefType* report, TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
    static const ReportLineProc proc = [](ReportDefType* r, TxList&, const Target& line, const Master* header,
                                          uint32_t recNum, int16_t mode) {
        // Mode 2 marks a line being removed; the other modes are handled as a line coming in.
        if (mode != 2) {
            statusLine(r, line, header, recNum);
            return;
        }
        // A line taken out: the row's next delivery is made again when it was this order's.
        bool again = false;
        const int32_t node = FindTxInAxis(r->rowTree.get(), &line, recNum, header, &again);
        if (node < 0)
            return;
        DecTxRefCount(r->rowTree.get(), node, -1, nullptr);
        if (!line.isPurchOrd || line.received)
            return;
        Master read;
        const Master* h = header;
        TFConnection* c = connection();
        if (!h && c && MasterForRecNum(*c, uint32_t(line.master), read, true))
            h = &read;
        // The slot holds only the earliest date, not the runners-up, so removing the order that
        // supplied it cannot be undone by arithmetic and a regeneration is posted instead. The
        // same is done when the header cannot be read, because it is then unknown whether this
        // order supplied the date. Removing an order with a different ship date leaves the slot
        // valid.
        if (!h || deliveryOf(r, node) == h->shipDate)
            PostRegenReport(r, true, false);
    };
    return RptListNotice(report, list, message, notice, value, proc, true);
}

int32_t flowNotice(ReportDefType* report, TxList& list, int16_t message, TxUpdate* notice, int32_t value) {
    static const ReportLineProc proc = [](ReportDefType* r, TxList&, const Target& line, const Master* header,
                                          uint32_t recNum,
                                          int16_t mode) { flowLine(r, line, header, recNum, mode); };
    return RptListNotice(report, list, message, notice, value, proc, true);
}

// Each list gets its own copy of the criteria because the two need different date ranges: current
// dates for the status list, the report's transaction line dates for the flow list. The callbacks
// capture the raw report pointer, so the report must stay alive for as long as the lists can send
// notices. False means that at least one list could not be made.
bool makeLists(ReportDefType* report, const TCritType& base) {
    TCritType status, flow;
    TCritCopy(status, base);
    TCritCopy(flow, base);
    SetCritDates(report, kCritDatesCurrent, &status);
    report->txLists[kStatusList] = RptCreateTxList(
        report, status,
        [report](TxList& l, int16_t m, TxUpdate* n, int32_t v) { return statusNotice(report, l, m, n, v); },
        {}, TxListFilterKind::Plain, 0, kRptListNoticesOnly);
    SetCritDates(report, kCritDatesTxLines, &flow);
    report->txLists[kFlowList] = RptCreateTxList(
        report, flow,
        [report](TxList& l, int16_t m, TxUpdate* n, int32_t v) { return flowNotice(report, l, m, n, v); }, {},
        TxListFilterKind::Plain, 0, kRptListNoticesOnly);
    return report->txLists[kStatusList] && report->txLists[kFlowList];
}

// ---- Item rows ----

// The start of the sales-per-week range: the report's from date, else the item's first history.
DateType salesStart(ReportDefType* report, int16_t item) {
    if (report->dateCrit.code != 0 && !report->dateCrit.from.IsZero())
        return report->dateCrit.from;
    TFConnection* c = connection();
    const DateType first = c ? ItemHistGetEarliestDate(*c, item) : DateType();
    // Without a connection or any history the range starts on the as-of date itself, which makes
    // it one day long in fillItemRow.
    return first.IsZero() ? asOfDate(report) : first;
}

// Works out one item's figures, stores them in its row and adds them into the rows above. It
// expects the sales slot to hold the raw flow and replaces that with the weekly rate, so a second
// run on the same row without clearing the slot would negate and scale the rate again.
void fillItemRow(ReportDefType* report, int32_t node, int16_t recNum, const Item& item) {
    const NodeTreeType& rows = *report->rowTree;
    // These zeros remain in place when there is no connection, so the row then shows zero figures
    // instead of failing.
    BalType onOrder = zeroQty(), onHand = zeroQty(), value = zeroQty(), avg = zeroQty();
    if (TFConnection* c = connection())
        ItemHistInvDataOn(*c, recNum, asOfDate(report), &onOrder, &onHand, &value, &avg);
    const BalType retail = BalMultiplyQnty(onHand, Bal2Qnty(priceOf(item)));
    SetBalInArray(report, BalCreate(kBalPositive, uint32_t(recNum), 0), node, kInvSlotItem, 0);
    SetBalInArray(report, onOrder, node, kInvSlotOnOrder, 0);
    SetBalInArray(report, onHand, node, kInvSlotOnHand, 0);
    SetBalInArray(report, value, node, kInvSlotValue, 0);
    SetBalInArray(report, avg, node, kInvSlotAvgCost, 0);
    SetBalInArray(report, retail, node, kInvSlotRetail, 0);
    // Both end dates count, hence the added 1: from 1 March to 14 March is 13 days apart but 14
    // days of sales.
    const int64_t days = julian(asOfDate(report)) - julian(salesStart(report, recNum)) + 1;
    const BalType perWeek = InvSalesPerWeek(slot(report, node, kInvSlotSales), int32_t(days));
    SetBalInArray(report, perWeek, node, kInvSlotSales, 0);
    // Marks the row as in use by the item itself, so an item without transactions in the lists
    // still has a counted line.
    IncTxRefCount(report->rowTree.get(), node, -1, nullptr);
    // The row's own slots were set above, so only its ancestors are added to here. Average cost is
    // left out because adding up averages gives no meaningful total.
    addUp(report, rows, node, kInvSlotOnOrder, onOrder);
    addUp(report, rows, node, kInvSlotOnHand, onHand);
    addUp(report, rows, node, kInvSlotValue, value);
    addUp(report, rows, node, kInvSlotRetail, retail);
    addUp(report, rows, node, kInvSlotSales, perWeek);
}

// Percentages of the top node's totals for every inventory part's row and its ancestors.
void fillPercentages(ReportDefType* report, const std::vector<int32_t>& partRows) {
    const NodeTreeType& rows = *report->rowTree;
    const BalType value = slot(report, 0, kInvSlotValue), retail = slot(report, 0, kInvSlotRetail);
    const BalType hundred = QntyCreate(kBalPositive, 100, 0, true);
    for (int32_t node : partRows)
        for (int32_t at = node; at != -1; at = rows.nodes[size_t(at)].parent) {
            // The top row is set to 100 outright instead of being divided by itself, so it shows
            // 100 even when the total is zero.
            const bool top = rows.nodes[size_t(at)].parent == -1;
            SetBalInArray(report, top ? hundred : InvPercentOf(slot(report, at, kInvSlotValue), value), at,
                          kInvSlotValuePct, 0);
            SetBalInArray(report, top ? hundred : InvPercentOf(slot(report, at, kInvSlotRetail), retail), at,
                          kInvSlotRetailPct, 0);
        }
}

// ---- Lines ----

QString firstLine(const QString& text) {
    return text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
}

// An empty value is drawn as an empty amount.
void quantityCell(TransCell& c, BalType v) {
    const BalType q = Bal2Qnty(v);
    c.kind = q.IsEmpty() ? 2 : 3;
    c.bal = q.IsEmpty() ? BalType(DollarType()) : q;
}

void moneyCell(TransCell& c, BalType v) {
    c.kind = 2;
    c.bal = v;
}

// The render messages Report.h does not name.
enum : int16_t {
    kMsgHeader = 4,
    kMsgFooter = 5,
    kMsgUnsettled = 9,
    kMsgFormulaLine = 14,
    kMsgFormulaFooter = 15,
};

// Decides which fill functions answer and which messages count: NoTotals refuses footers, and only
// Detail produces headers.
enum class InvKind : uint8_t { Totals, NoTotals, Detail };

// Whatever is not a line, or a header in the Detail case, falls through to the footer, so callers
// must pass only those three messages.
bool fillRow(Tree* tree, int16_t message, const TransFill& fill, TransLine& line, InvKind kind) {
    if (kind == InvKind::Detail)
        return message == kRenderLineCells ? FillInInvTransLine(tree, fill, line)
               : message == kMsgHeader     ? FillInInvTransHeader(tree, fill, line)
                                           : FillInInvTransFooter(tree, fill, line);
    return message == kRenderLineCells ? FillInInvSmryLine(tree, fill, line)
                                       : FillInInvSmryFooter(tree, fill, line);
}

// Answers one message for a report tree. The meaning of the result depends on the message: line,
// header, footer and formula requests return 1 when something was produced, whereas populate
// returns 0 on success and 1 on failure. Messages not listed go to the default callback.
int32_t invProc(Tree* tree, int16_t message, intptr_t a, intptr_t b, InvKind kind) {
    const bool totals = kind != InvKind::NoTotals;
    ReportDefType* report = RptLiveReport(tree);
    // Being static, this one line is shared by the three callbacks and by all trees. The pointer
    // handed out in request->line shows new contents after the next fill, so the receiver must use
    // or copy the cells before asking again.
    static TransLine line; // kept until the next request
    auto* request = reinterpret_cast<RenderRowRequest*>(a);
    switch (message) {
    case kRenderTransDict:
        return AnswerTransDict(tree, report, a, AddTxDictStringsToTree);
    case kRenderLineCells:
    case kMsgFooter: {
        if (!report || !request || !request->fill || (message == kMsgFooter && !totals))
            return 0;
        const bool made = fillRow(tree, message, *request->fill, line, kind);
        request->line = made ? &line : nullptr;
        return made ? 1 : 0;
    }
    case kMsgHeader: {
        if (kind != InvKind::Detail) {
            // Summary reports have no header line. The pointer is cleared so that a line left from
            // an earlier request is not taken for one.
            if (request)
                request->line = nullptr;
            return 0;
        }
        if (!report || !request || !request->fill)
            return 0;
        const bool made = fillRow(tree, message, *request->fill, line, kind);
        request->line = made ? &line : nullptr;
        return made ? 1 : 0;
    }
    case kRenderPopulate:
        if (!report)
            return 1;
        if (kind == InvKind::Detail)
            return BuildInvTransTxList(report) ? 0 : 1;
        return BuildInvSummaryTxList(report) ? 0 : 1;
    // Reports 1 while the figures still have to be regenerated or recalculated. A tree that has a
    // report which RptLiveReport does not return also counts as unsettled.
    case kMsgUnsettled:
        if (!report)
            return tree && tree->report ? 1 : 0;
        return report->needsRegen || report->needsRecalc ? 1 : 0;
    case kRenderAfterRecalc:
        if (kind != InvKind::Detail)
            FixupRowParents(report);
        return 0;
    case kMsgFormulaLine:
    case kMsgFormulaFooter: {
        if (!report || !request || !request->fill || !tree->view)
            return 0;
        // The cast is unchecked, so tree->view has to point at a Report whenever formula messages
        // are sent.
        const auto* r = static_cast<const Report*>(tree->view);
        request->formulas = message == kMsgFormulaLine ? FillInInvFormulaLine(r, *request->fill)
                            : kind == InvKind::Detail  ? FillInInvDetailFormulaFooter(r, *request->fill)
                                                       : FillInInvFormulaFooter(r, *request->fill);
        return request->formulas ? 1 : 0;
    }
    default:
        return RTDefaultCallBackProc(tree, message, a, b);
    }
}

// Turns a standard exception into a result code, so that it does not unwind into the code that
// sent the message. Exceptions not derived from std::exception still pass through.
int32_t guarded(Tree* tree, int16_t message, intptr_t a, intptr_t b, InvKind kind) {
    try {
        return invProc(tree, message, a, b, kind);
    } catch (const std::exception&) {
        return ReportCallbackFailed(tree, message);
    }
}

} // namespace

bool InvItemPassesCrit(const TCritType& crit, const Item& item, int16_t recNum,
                       const std::optional<TFBitMap>& vendors) {
    if (CritTypeUsed(crit.itemCrit) && !DoesELCritMatch(recNum, crit.itemCrit))
        return false;
    // The criterion stores the type plus one, which leaves 0 free to mean no restriction: a stored
    // 3 is compared as type 2.
    if (crit.itemCrit.types != 0 && !ItemTypeEqualsItemCrit(item.type, int16_t(crit.itemCrit.types - 1)))
        return false;
    // The vendor test rejects only an item that has a preferred vendor missing from the bitmap. An
    // item without one passes, and so does every item when no bitmap was made.
    return !(item.prefVendor && vendors && !vendors->GetBit(item.prefVendor));
}

// Wraps the item in an otherwise blank line so that items find their row through the same axis
// lookup as transaction lines do. The result is negative when the axis has no row for the item.
int32_t InvRowOfItem(ReportDefType* report, int16_t item) {
    Target line;
    line.item = item;
    bool again = false;
    return FindTxInAxis(report->rowTree.get(), &line, 0, nullptr, &again);
}

// Applies only when the report has no date criterion, using the latest transaction date or,
// failing that, the system date. It changes the tree's dates and not report->dateCrit, so asOfDate
// is unaffected.
void InvSetAsOfDate(ReportDefType* report) {
    if (report->dateCrit.code == 0 && report->tree) {
        DateType latest;
        report->tree->dates.to = GetLatestTransDate(latest) ? latest : GetSystemDate();
    }
}

// Turns the summed flow into a positive weekly rate: sold goods are a negative flow, so the sign
// is flipped first. A flow of -30 over 14 days becomes 30 x 7 / 14 = 15. With zero or fewer days
// the scaling is skipped, which avoids dividing by zero and leaves the plain negated flow.
BalType InvSalesPerWeek(BalType flow, int32_t days) {
    BalType w = BalNegate(Bal2Qnty(flow.IsEmpty() ? zeroQty() : flow));
    if (days > 0)
        w = QtyScale(w, QntyCreate(kBalPositive, 7, 0, false),
                     QntyCreate(kBalPositive, uint32_t(days), 0, false));
    return BalRound(w, 0, 1);
}

// Gives 0 percent for an empty or zero total, so nothing is divided by zero. Otherwise 50 of 200
// becomes 50 x 100 / 200 = 25.
BalType InvPercentOf(BalType part, BalType total) {
    if (total.IsEmpty() || IsZero(total))
        return Bal2Percent(zeroQty());
    const BalType pct = QtyScale(Bal2Qnty(part), QntyCreate(kBalPositive, 100, 0, false), Bal2Qnty(total));
    return Bal2Percent(BalRound(pct, 0, 1));
}

bool InvNeedsReorder(BalType onHand, BalType onOrder, BalType reorderPoint) {
    // The store keeps no reorder point as zero.
    if (reorderPoint.IsEmpty() || IsZero(reorderPoint))
        return false;
    // Stock already on order counts as available, and reaching the reorder point exactly is
    // enough. With 3 on hand, 2 on order and a point of 5 the answer is true; with 3 on order the
    // sum is 6 and it is false.
    const BalType have = BalAdd(Bal2Qnty(onHand.IsEmpty() ? zeroQty() : onHand),
                                Bal2Qnty(onOrder.IsEmpty() ? zeroQty() : onOrder));
    return BalCompare(have, Bal2Qnty(reorderPoint)) <= 0;
}

// Builds the column dictionary from kInvColumns, in table order, and gives it to the report, which
// owns it. The returned pointer is only borrowed, and a further call replaces the dictionary it
// points to.
TransDict* DefineInvTxDict(ReportDefType* report) {
    if (!report)
        return nullptr;
    const bool tot = report->reportClass == 6 || (report->reportClass == 8 && report->reportDefType != 91);
    auto dict = std::make_unique<TransDict>();
    dict->entries.reserve(std::size(kInvColumns));
    for (const InvColumn& c : kInvColumns) {
        TransDictEntry e;
        e.colID = c.id;
        e.type = c.kind;
        e.defaultChars = c.width;
        // Column 30 takes title 70 instead of its usual 40 on report 91.
        e.titleIndex = c.id == 30 && report->reportDefType == 91 ? 70 : c.title;
        e.leadColumn = c.lead;
        // Column 39, for example, gets its three total flags only when tot is set, while column 27
        // has the first flag on every report.
        e.totalFlag1 = (c.tot1 && tot) || c.plainTot1;
        e.totalFlag2 = (c.tot2 && tot) || c.plainTot2;
        e.totalFlag3 = c.tot3 && tot;
        dict->entries.push_back(e);
    }
    report->transDict = std::move(dict);
    return report->transDict.get();
}

// Responds to message 0 only, where the first argument carries the Tree pointer. It returns 1 once
// the row axis is built and connected to the tree, otherwise 0.
int32_t InvRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t) {
    auto* tree = reinterpret_cast<Tree*>(a);
    if (message != 0 || !report || !tree)
        return 0;
    SetSubColAxis(report);
    AxisDef def;
    def.report = report;
    def.extraRows = report->rowAxisFlags;
    def.axisKind = report->rowAxis;
    def.otherKind = report->colAxis;
    def.reportFamily = report->reportClass;
    def.omitUnassigned = report->omitUnassigned ? 1 : 0;
    def.dateKind = report->dateCrit.code;
    def.dateKind2 = report->dateCrit.kind;
    def.fromDate = report->dateCrit.from;
    def.toDate = report->dateCrit.to;
    report->rowTree = AxisBuild(report, &def);
    report->colTree.reset();
    report->subColTree.reset();
    if (!report->rowTree)
        return 0;
    NodeTreeType& rows = *report->rowTree;
    rows.report = report;
    report->rowsCumulative = int16_t(rows.cumulative == 1);
    report->needsPriorBalances = int16_t(report->balanceReport || rows.needsPriorBalances == 1);
    if (report->balanceReport && report->allHistory && !report->noBalanceForward)
        tree->balanceForward = true;
    rows.calendarKind = report->calendarType;
    // This is a raw pointer into the node vector owned by report->rowTree. Growing that vector or
    // replacing the row tree would leave it dangling, so it has to be set again after such a
    // change.
    tree->rowNodes = rows.nodes.data();
    tree->rowCount = rows.count();
    tree->colNodes = nullptr;
    tree->subColNodes = nullptr;
    tree->colCount = 14;
    tree->subColCount = 0;
    return 1;
}

// Needs the row tree from InvRptProc as well as the edited criteria, and returns false without
// them. The lists are set up before the item loop, because fillItemRow converts whatever flow the
// sales slot holds at that moment.
bool BuildInvSummaryTxList(ReportDefType* report) {
    if (!report || !report->critEdit || !report->rowTree)
        return false;
    NodeTreeType& rows = *report->rowTree;
    rows.shiftedPeriods = 0;
    std::unique_ptr<TCritType> crit = EditToCrit(*report->critEdit);
    if (!crit)
        return false;
    SetSortBy(report, crit.get());
    SetTCritForAllAxis(report, crit.get());
    report->needsPriorBalances = 1;
    const int16_t id = report->reportDefType;
    if (id == 94 || id == 95) {
        // No lists: every row counts as having a line.
        for (int32_t i = 0; i < rows.count(); ++i)
            IncTxRefCount(&rows, i, -1, nullptr);
    } else if (!makeLists(report, *crit)) {
        return false;
    }
    // Stays without a value when no name criterion is in use, which InvItemPassesCrit reads as no
    // vendor filter. This differs from an empty bitmap, which would reject each item that has a
    // preferred vendor.
    std::optional<TFBitMap> vendors;
    if (CritTypeUsed(crit->nameCrit)) {
        EdListType* names = EdListTypeToList(kNamesListID);
        TFBitMap bits = EdListNewBitMap(names);
        EdListCritToBitMap(names, 0, bits, report->critEdit->nameCrit);
        vendors = std::move(bits);
    }
    std::vector<int32_t> partRows;
    const int32_t n = SortedIndexSize(kItemsListID);
    // Positions in the sorted index run from 1 to n inclusive. The entry found there is the record
    // number, which the lookups below use.
    for (int32_t p = 1; p <= n; ++p) {
        const int16_t rec = SortedIndexEntry(kItemsListID, p);
        const Item* item = ListItem(rec);
        if (!item || !InvItemPassesCrit(*crit, *item, rec, vendors))
            continue;
        const int32_t node = InvRowOfItem(report, rec);
        if (node < 0)
            continue;
        fillItemRow(report, node, rec, *item);
        // Only inventory parts start a percentage walk. Other item types still add their figures
        // to the totals through fillItemRow.
        if (item->type == kItemInventoryPart)
            partRows.push_back(node);
    }
    // Percentages against the top node's totals (not the last part's top node: one tree, one total).
    fillPercentages(report, partRows);
    InvSetAsOfDate(report);
    return true;
}

namespace {

// An empty line of cells for the request; the request's row node, null when it has none.
const Node* clearedLine(Tree* tree, const TransFill& request, TransLine& out) {
    out = TransLine();
    out.cells.resize(kTransLineCells);
    return TxRequestNode(tree, request);
}

} // namespace

// Turns a row's slots back into visible cells. The item is found again through the number kept in
// the item slot, so a row whose slot is empty or 0 yields a blank line and still returns true.
// False means only that the request has no row node.
bool FillInInvSmryLine(Tree* tree, const TransFill& request, TransLine& out) {
    const Node* node = clearedLine(tree, request, out);
    if (!node)
        return false;
    ReportDefType& report = *tree->report;
    const BalType itemCell = slot(&report, node->index, kInvSlotItem);
    const int16_t rec = int16_t(itemCell.IsEmpty() ? 0 : std::lround(Bal2Double(itemCell)));
    const Item* item = rec > 0 ? ListItem(rec) : nullptr;
    if (!item)
        return true; // a row without its item draws blank
    const BalType onHand = slot(&report, node->index, kInvSlotOnHand);
    const BalType onOrder = slot(&report, node->index, kInvSlotOnOrder);
    // Returns null for a hidden column, so each block below is skipped and its cell stays blank.
    const auto cell = [&](int16_t id) -> TransCell* {
        return TxColumnVisible(report, id) ? &out.cells[size_t(id)] : nullptr;
    };
    if (TransCell* c = cell(14)) {
        const QString name = EdListGetNSString(gpItemList(), rec);
        // A row of this node type is not the item alone, so its name is placed inside a text from
        // the string list.
        c->text = node->type == kNodeItemOther
                      ? ParamString(GetIndNSString(kAxisTexts, kOtherText), name.toUtf8().constData())
                      : name;
    }
    if (TransCell* c = cell(15))
        c->text = firstLine(
            report.reportDefType == 95 || item->type != kItemInventoryPart ? item->desc : item->purchaseDesc);
    if (TransCell* c = cell(49); c && item->prefVendor > 0)
        c->text = EdListItemToNSString(gpNameList(), item->prefVendor);
    // A zero reorder point means none is set, so it is passed on as an empty quantity and drawn
    // blank instead of as 0.
    if (TransCell* c = cell(41))
        quantityCell(*c, IsZero(item->reorderPoint) ? BalType(QuantityType()) : item->reorderPoint);
    if (TransCell* c = cell(39))
        quantityCell(*c, onHand);
    if (TransCell* c = cell(40))
        quantityCell(*c, onOrder);
    if (TransCell* c = cell(42))
        moneyCell(*c, Qnty2Bal(slot(&report, node->index, kInvSlotAvgCost)));
    // Value and average cost are kept in the slots as quantities and are converted to amounts only
    // for display. The percentage slots go into their cells unconverted.
    if (TransCell* c = cell(43))
        moneyCell(*c, Qnty2Bal(slot(&report, node->index, kInvSlotValue)));
    if (TransCell* c = cell(44))
        moneyCell(*c, slot(&report, node->index, kInvSlotValuePct));
    if (TransCell* c = cell(27))
        moneyCell(*c, priceOf(*item));
    // Multiplies on hand by the price again, by the same formula that fillItemRow uses for the
    // retail slot. A change to one must be made in the other, or lines will no longer add up to
    // their footers.
    if (TransCell* c = cell(45))
        moneyCell(*c, Qnty2Bal(BalMultiplyQnty(onHand, Bal2Qnty(priceOf(*item)))));
    if (TransCell* c = cell(46))
        moneyCell(*c, slot(&report, node->index, kInvSlotRetailPct));
    if (TransCell* c = cell(48)) {
        c->kind = 1;
        c->date = deliveryOf(&report, node->index);
    }
    if (TransCell* c = cell(53)) {
        c->kind = 9;
        c->number = InvNeedsReorder(onHand, onOrder, item->reorderPoint) ? 1 : 0;
    }
    if (TransCell* c = cell(47))
        quantityCell(*c, slot(&report, node->index, kInvSlotSales));
    return true;
}

// Reads the slots of the row that the footer belongs to, where addUp has gathered the sums of the
// rows below. Columns not listed at the end stay blank.
bool FillInInvSmryFooter(Tree* tree, const TransFill& request, TransLine& out) {
    const Node* node = clearedLine(tree, request, out);
    if (!node)
        return false;
    ReportDefType& report = *tree->report;
    const bool none = node->noFooterAmounts;
    const auto put = [&](int16_t id, int32_t s, bool quantity, bool money) {
        if (!TxColumnVisible(report, id))
            return;
        TransCell& c = out.cells[size_t(id)];
        // A node flagged to show no amounts still gets its visible cells, each holding an empty
        // value, so no figure is drawn.
        if (none) {
            c.kind = 2;
            c.bal = QuantityType();
            return;
        }
        const BalType v = slot(&report, node->index, s);
        // The quantity flag is tested first, so money matters only when it is false. With both
        // false the value goes through as it is, which the percentage columns rely on.
        if (quantity)
            quantityCell(c, v);
        else
            moneyCell(c, money ? Qnty2Bal(v) : v);
    };
    put(40, kInvSlotOnOrder, true, false);
    put(39, kInvSlotOnHand, true, false);
    put(43, kInvSlotValue, false, true);
    put(42, kInvSlotAvgCost, false, true);
    put(44, kInvSlotValuePct, false, false);
    // Takes the summed slot, unlike the line version, because a total over several items has no
    // single price to multiply by.
    put(45, kInvSlotRetail, false, true);
    put(46, kInvSlotRetailPct, false, false);
    put(47, kInvSlotSales, true, false);
    return true;
}

// The callback signature has no room for the kind of report, so each kind has its own entry point
// that adds it and enters the shared handler through guarded.
int32_t RTInvSmryTotCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    return guarded(tree, message, a, b, InvKind::Totals);
}

int32_t RTInvSmryNoTotCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    return guarded(tree, message, a, b, InvKind::NoTotals);
}

int32_t RTInvTransCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    return guarded(tree, message, a, b, InvKind::Detail);
}
