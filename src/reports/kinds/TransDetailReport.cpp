/*
 * Lays out and fills a report that shows each listed transaction as two neighbouring top rows: the
 * transaction itself, then a group whose leaves are the lines behind it. CreateDetailAxis stores
 * only record numbers, list positions and key bits in the nodes. fillCells and
 * FillInTransDetailLine later read the lines again through leafLine, so the bits set in addLeaves
 * decide sign and layout there. The callback hands its steps to LinkedReportCallBack, and the
 * total lines come from the history report's footer, which reads the amounts fillCells has stored.
 */
#include "reports/kinds/TransDetailReport.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "records/TransactionRecords.h"
#include "reports/axes/OtherAxes.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/AuditLines.h"
#include "reports/kinds/CashFlowForecast.h"
#include "reports/kinds/TransHistoryReport.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ReportDraw.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/Links.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int32_t kTotalText = 1, kRowHeader = 95;
constexpr int16_t kNodeRow = 92;
constexpr size_t kMainList = 1;
// Column ids are used directly as indexes into the cells, so an id must stay below this count.
constexpr int32_t kTransLineCells = 94;
constexpr int16_t kPaidColumn = 56;
// Bits, not values: 3 marks a leaf that both starts a new transaction and has its amount negated.
constexpr int16_t kKeyNewTransaction = 1, kKeyNegated = 2;

TFConnection* connection() {
    return ReportLists().connection ? ReportLists().connection() : nullptr;
}

BalType zeroMoney() {
    return DollarType(0, 0, true);
}

bool positive(BalType v) {
    return !v.IsNegative() && !IsZero(v);
}
// Zero is neither positive nor negative, so in addLeaves a line with a zero amount takes direct
// links only.
bool negative(BalType v) {
    return v.IsNegative() && !IsZero(v);
}

// A stored line keeps its own record number.
uint32_t ownRecNum(const Target& t) {
    return uint32_t(t.thisTarg);
}

int32_t addRow(NodeTreeType* tree, int32_t parent, int32_t after, int16_t level, const NodeText& header,
               const NodeText& total) {
    return AllocTotalNode(tree, parent, after, 0, level, kNodeRow, 1, kAxisTexts, header, total,
                          NodeText::none(), 0);
}

// `after` is the sibling to insert behind, -1 for the first leaf, and moves on only when the leaf
// was made. keyTrans holds the record number of a line here, while on the transaction rows it
// holds that of the transaction. `position` is the place in the list of the paying transaction,
// which GetPaidAmount needs later.
bool addLeaf(NodeTreeType* tree, int32_t group, int32_t& after, uint32_t line, int16_t key,
             int32_t position) {
    const int32_t leaf = addRow(tree, group, after, 1, NodeText::none(), NodeText::none());
    if (leaf < 0)
        return false;
    Node& n = tree->nodes[size_t(leaf)];
    n.linkedTx = 1;
    n.keyTrans = line;
    n.key = key;
    n.firstTx = position;
    IncTxRefCount(tree, leaf, -1, nullptr);
    after = leaf;
    return true;
}

// The leaves of one check or deposit: its own lines without links, then the lines it settled.
bool addLeaves(NodeTreeType* tree, TFConnection& c, const Target& line, int32_t group, int32_t position) {
    int32_t after = -1;
    TransType t;
    if (ReadTrans(c, uint32_t(line.master), t, false))
        for (int16_t k = 0; k <= t.lastTarg; ++k) {
            const Target& own = t.targs[size_t(k)];
            // The source line stands for the whole transaction and already has its own row, so it
            // is no leaf.
            if (k == t.srcTarg || !RptTxHisItemAddsToTotal(own.item) || IsZero(own.amount))
                continue;
            LinkList links;
            ReadLinksTarg2Targ(c, line.master, ownRecNum(own), links, kAllLinkTypes);
            // Lines with links are left out here. An unlinked discount line gets the negating bit,
            // so leafLine turns a stored 5 into -5.
            if (links.empty() &&
                !addLeaf(tree, group, after, ownRecNum(own), own.isDiscount ? kKeyNegated : 0, position))
                return false;
        }
    LinkList links;
    ReadLinksTarg2Trans(c, line.master, links, kAllLinkTypes);
    uint32_t previous = 0;
    for (const std::shared_ptr<Link>& l : links) {
        if (!l || l->secondary || l->type == kLinkBillDiscount)
            continue;
        // The sign of the listed line decides which side of a link counts: a negative line takes
        // links where tOneIsSource is set, a positive one those where it is not. Direct links are
        // taken either way.
        const bool taken = (negative(line.amount) && l->tOneIsSource) ||
                           (positive(line.amount) && !l->tOneIsSource) || l->direct;
        if (!taken)
            continue;
        // Only the previous link taken is remembered, so links to transactions 7, 7, 9 give the
        // new-transaction bit to the first and third leaf. Links 7, 9, 7 would give it to all
        // three.
        const int16_t key = int16_t((l->mTwo != previous ? kKeyNewTransaction : 0) |
                                    (positive(line.amount) ? kKeyNegated : 0));
        previous = l->mTwo;
        if (!addLeaf(tree, group, after, l->tTwo, key, position))
            return false;
    }
    return true;
}

// A leaf's line, its amount negated where the leaf says so.
bool leafLine(TFConnection& c, const Node& leaf, Target& line) {
    if (!TargetForRecNum(c, leaf.keyTrans, line, true))
        return false;
    if (leaf.key & kKeyNegated)
        line.amount = BalNegate(line.amount);
    return true;
}

// Adds each leaf's amount and paid share to the cells of its group, where the footer reads them.
// Transaction rows have no children, so the inner loop passes over them. A leaf whose line can't
// be read is skipped and doesn't fail the report.
bool fillCells(ReportDefType* report) {
    TxList* list = report->txLists[kMainList].get();
    TFConnection* c = connection();
    if (!list || !report->rowTree || !c)
        return true;
    const NodeTreeType& rows = *report->rowTree;
    for (int32_t g = rows.nodes[0].firstChild; g != -1; g = rows.nodes[size_t(g)].next)
        for (int32_t x = rows.nodes[size_t(g)].firstChild; x != -1; x = rows.nodes[size_t(x)].next) {
            Target line;
            const Node& leaf = rows.nodes[size_t(x)];
            if (!leafLine(*c, leaf, line))
                continue;
            AddBalToArray(report, line.amount, g, kTxSlotAmount, 0);
            // The line is already negated where its key says so, so the paid share is worked out
            // from the same signed amount as the line above.
            AddBalToArray(report, GetPaidAmount(list, uint32_t(std::max(leaf.firstTx, 0)), line), g,
                          kTxSlotPaid, 0);
        }
    return true;
}

} // namespace

bool CreateDetailAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def || !def->report)
        return false;
    ReportDefType& report = *def->report;
    bool filled = false;
    if (!StartTransListAxis(tree, report, NodeText::none(), filled))
        return false;
    if (!filled)
        return true;
    TFConnection* c = connection();
    int32_t last = -1;
    // `last` ends on the group, so the next transaction's row goes in behind it and the two kinds
    // of row alternate under the root.
    return c && WalkTransListLines(report, [&](const Target& line, uint32_t i) {
        const int32_t trans = addRow(tree, 0, last, 0, NodeText::fromList(kRowHeader), NodeText::none());
        // A failed transaction row gives -1 here without trying the group, so the one test below
        // covers both.
        const int32_t group = trans < 0 ? -1
                                        : addRow(tree, 0, trans, 0, NodeText::fromList(kRowHeader),
                                                 NodeText::fromList(kTotalText));
        if (group < 0)
            return false;
        Node& t = tree->nodes[size_t(trans)];
        t.firstTx = int32_t(i);
        t.keyTrans = uint32_t(line.master);
        t.outputAttr = 1;
        IncTxRefCount(tree, trans, -1, nullptr);
        tree->nodes[size_t(group)].noZoom = 1;
        const bool made = addLeaves(tree, *c, line, group, int32_t(i));
        last = group;
        return made;
    });
}

int32_t FindTxInDetailAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                           bool* again) {
    if (again)
        *again = false;
    return tree && line ? FindTxInJournalAxisByWalk(tree, uint32_t(line->master)) : -1;
}

bool SetZTDetailAxis(TCritEditType*, NodeTreeType*, long) {
    return true;
}

void SetTCritDetailAxis(NodeTreeType*, TCritType*) {}

// With no links, no list or no readable paying line, the whole line counts as paid and its negated
// amount is returned. Otherwise only links to the paying transaction are summed: links of 30 and
// 20 give 50, or -50 when the paying line's amount is positive. If none of the links leads there,
// the result is zero.
BalType GetPaidAmount(TxList* list, uint32_t position, const Target& line) {
    BalType result = BalNegate(line.amount);
    TFConnection* c = connection();
    if (!c)
        return result;
    LinkList links;
    ReadLinksTarg2Targ(*c, line.master, ownRecNum(line), links, kAllLinkTypes);
    Target paying;
    if (links.empty() || !list || !TxListTargRead(list, position, paying))
        return result;
    result = zeroMoney();
    for (const std::shared_ptr<Link>& l : links) {
        if (!l || l->mTwo != uint32_t(paying.master))
            continue;
        // A purchase-order receipt link counts with the line's full negated amount, not with the
        // amount on the link.
        result = BalAdd(result, l->type == kLinkPOReceipt ? BalNegate(line.amount)
                                                            : (l->amount ? l->amount->bal() : zeroMoney()));
    }
    return positive(paying.amount) ? BalNegate(result) : result;
}

// False means that the node or the connection is missing. A leaf whose line can't be read still
// returns true, with the blank cells prepared here.
bool FillInTransDetailLine(Tree* tree, const TransFill& request, TransLine& out) {
    out = TransLine();
    out.cells.resize(kTransLineCells);
    const Node* node = TxRequestNode(tree, request);
    TFConnection* c = connection();
    if (!node || !c)
        return false;
    ReportDefType& report = *tree->report;
    TxList* list = report.txLists[kMainList].get();
    if (node->linkedTx) {
        Target line;
        if (!leafLine(*c, *node, line))
            return true;
        // Only the first leaf of a settled transaction shows in full. The transaction's own
        // unlinked lines never carry the bit, so they show as continuations.
        FillInTransLineWithTarg(tree, request, line, nullptr, zeroMoney(),
                                (node->key & kKeyNewTransaction) ? kShowFull : kShowContinuation, out);
        if (TxColumnVisible(report, kPaidColumn)) {
            out.cells[kPaidColumn].kind = 2;
            out.cells[kPaidColumn].bal = GetPaidAmount(list, uint32_t(std::max(node->firstTx, 0)), line);
        }
        return true;
    }
    Target line;
    if (!list || node->firstTx < 0 || uint32_t(node->firstTx) >= list->count ||
        !TxListTargRead(list, uint32_t(node->firstTx), line)) {
        // The stored position no longer fits the list, so a regeneration is requested and this row
        // stays blank for now.
        PostRegenReport(&report, true, false);
        return true;
    }
    FillInTransLineWithTarg(tree, request, line, nullptr,
                            list->item(uint32_t(node->firstTx)).balAt(kRptItemRunningBalAt), kShowFull, out);
    out.font = 3;
    return true;
}

int32_t TransDetailRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b) {
    return TransListRptProc(report, message, a, b);
}

int32_t RTTransDetailCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    // With the last step false, the recalculation messages go on to RTTransCallBackProc.
    static const LinkedReportSteps steps{FillInTransDetailLine, FillInTransHistoryFooter, fillCells, false};
    return LinkedReportCallBack(tree, message, a, b, steps);
}
