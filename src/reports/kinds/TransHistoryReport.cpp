/*
 * Shows each listed transaction as a group, with a base row first and then one row for each
 * transaction linked to it, followed by a separate footer row with its open balance.
 * CreateTransHistoryAxis builds this shape, and FillTransHistoryCells walks it again to sum
 * amounts and paid shares for rows and groups, so the two must agree on the order of the children.
 * Nodes hold only list positions and record numbers; the lines are read again when drawn.
 * LinkedReportCallBack routes the messages to these steps and passes the rest to the common
 * transaction callback.
 */
#include "reports/kinds/TransHistoryReport.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "records/AccountRecords.h"
#include "records/TransactionRecords.h"
#include "reports/axes/OtherAxes.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportFormulas.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/AuditLines.h"
#include "reports/kinds/CashFlowForecast.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ReportDraw.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransServices.h"
#include "transactions/txlist/TxList.h"

#include <set>

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int32_t kTotalText = 1, kLinkedHeader = 95, kItemizedOpen = 180, kOpenBalance = 181;
constexpr int16_t kNodeRow = 92;
constexpr size_t kMainList = 1;
constexpr int32_t kTransLineCells = 94;
constexpr int16_t kGroupItem = 32001;
constexpr int16_t kDepositView = 2;
constexpr int16_t kPaidColumn = 56, kNonPostingColumn = 57, kAmountColumn = 30, kTypeColumn = 3;
constexpr uint8_t kSpecialNonPosting = 14;
enum : int16_t {
    kMsgLine = 2,
    kMsgPopulate = 3,
    kMsgFooter = 5,
    kMsgRecalcDone = 7,
    kMsgRecalcStarts = 11,
    kMsgFormulaFooter = 15,
};

TFConnection* connection() {
    return ReportLists().connection ? ReportLists().connection() : nullptr;
}

BalType zeroMoney() {
    return DollarType(0, 0, true);
}

// A link without an amount counts as zero in the sums.
BalType amountOf(const Link& link) {
    return link.amount ? link.amount->bal() : zeroMoney();
}

// The value with the sign of `of` (negative when it is negative, positive otherwise).
BalType signedAs(BalType v, BalType of) {
    // Only the size of `v` survives: -40 with the sign of 100 gives 40, and 40 with the sign of
    // -100 gives -40. A zero `of` counts as positive.
    const bool negative = of.IsNegative() && !IsZero(of);
    const BalType magnitude = v.IsNegative() ? BalNegate(v) : v;
    return negative ? BalNegate(magnitude) : magnitude;
}

// An account number of zero or less, or one not found in the list, is neither.
bool arOrAp(int16_t accnt) {
    const Accnt* a = accnt > 0 ? ListAccnt(accnt) : nullptr;
    return a && (a->type == kAccntTypeAR || a->type == kAccntTypeAP);
}

// A line of a transaction the history lists: it adds to the total and has an amount.
bool shownLine(const Target& t) {
    return RptTxHisItemAddsToTotal(t.item) && !IsZero(t.amount);
}

// The other transactions of the links of a transaction, each once, in list order.
std::vector<uint32_t> linkedTransactions(const LinkList* links) {
    std::vector<uint32_t> out;
    std::set<uint32_t> seen;
    // In the lists that linksOf reads, the other transaction is in mOne; in the lists fillPaid
    // reads it is in mTwo. The set drops repeats while the vector keeps the order, so 8, 5, 8
    // gives 8, 5.
    if (links)
        for (const std::shared_ptr<Link>& l : *links)
            if (l && seen.insert(l->mOne).second)
                out.push_back(l->mOne);
    return out;
}

// A transaction's view, as its source line carries it.
int16_t viewOf(const TransType& t) {
    // lastTarg is an index, so -1 means no lines and gives view 0, which is not itemized. The
    // clamp keeps a source index outside the lines from reading past them.
    return t.lastTarg >= 0 ? t.targs[size_t(std::clamp<int16_t>(t.srcTarg, 0, t.lastTarg))].view : int16_t(0);
}

// The result can be null as well as empty, and callers must check for both.
std::shared_ptr<LinkList> linksOf(TFConnection& c, uint32_t master) {
    std::shared_ptr<LinkList> links;
    ReadLinksTrans2Trans(c, master, links, 0, kAllLinkTypes);
    return links;
}

// Look a node up by index again after addRow instead of keeping a reference across it, as addRow
// adds to the node array.
Node& nodeOf(NodeTreeType* tree, int32_t index) {
    return tree->nodes[size_t(index)];
}

int32_t addRow(NodeTreeType* tree, int32_t parent, int32_t after, int16_t indent, int16_t level,
               const NodeText& header, const NodeText& total) {
    return AllocTotalNode(tree, parent, after, indent, level, kNodeRow, 1, kAxisTexts, header, total,
                          NodeText::none(), 0);
}

// The rows of one linked transaction under its group; false when a node or the transaction failed.
bool addLinked(NodeTreeType* tree, TFConnection& c, const ReportDefType& report, int32_t group,
               int32_t& after, uint32_t other, bool first, int32_t position) {
    const bool detail = report.showDetail;
    const int32_t node = addRow(tree, group, after, 4, 1, NodeText::fromList(kLinkedHeader),
                                detail ? NodeText::fromList(kTotalText) : NodeText::none());
    if (node < 0)
        return false;
    after = node;
    Node& n = nodeOf(tree, node);
    n.linkedTx = 1;
    n.keyTrans = other;
    n.firstTx = position;
    TransType t;
    // Only the detailed layout needs the lines at this point. Without detail the transaction is
    // first read when its cells are filled or its row is drawn.
    if (detail && !ReadTrans(c, other, t, false))
        return false;
    if (detail && TransHistoryItemizedView(viewOf(t))) {
        // An itemized transaction gets a child node that stands for all its lines, while the node
        // above carries the header and total texts.
        const int32_t block = addRow(tree, node, -1, 0, 1, NodeText::none(), NodeText::none());
        if (block < 0)
            return false;
        Node& b = nodeOf(tree, block);
        b.linkedTx = 1;
        b.keyTrans = other;
        b.firstTx = position;
        nodeOf(tree, node).noZoom = 1;
        // One reference for each line the block draws. The filter must match nthShownLine, which
        // finds the line for a given index: with lines of 100, 0 and 50 after the source, there
        // are two references, and index 1 is the 50.
        for (int16_t k = 0; k <= t.lastTarg; ++k)
            if (k != t.srcTarg && shownLine(t.targs[size_t(k)]))
                IncTxRefCount(tree, block, -1, nullptr);
        return true;
    }
    Node& m = nodeOf(tree, node);
    if (detail) {
        // Key 1 marks a detailed row drawn as a single line; linkedLine treats only a childless
        // node with key 0 as a block of lines.
        m.key = 1;
        m.totalLabel = RepLabel();
    }
    // The header text stays on the first linked row of the group only.
    if (!first)
        m.headerLabel = RepLabel();
    IncTxRefCount(tree, node, -1, nullptr);
    return true;
}

// One listed line: its group (base row and linked rows) and its footer; false on a failure.
bool addGroup(NodeTreeType* tree, TFConnection& c, const ReportDefType& report, const Target& line,
              int32_t position, int32_t& last) {
    const bool detail = report.showDetail;
    const int32_t group = addRow(tree, 0, last, 2, 0, NodeText::none(),
                                 detail ? NodeText::fromList(kTotalText) : NodeText::none());
    if (group < 0)
        return false;
    Node& g = nodeOf(tree, group);
    g.noZoom = g.outputAttr = g.noTotalText = 1;
    g.noFooterAmounts = detail ? 0 : 1;
    // The base row has to be the group's first child: FillTransHistoryCells takes that child as
    // the listed line and all its later siblings as linked transactions.
    const int32_t base = addRow(tree, group, -1, 0, 0, NodeText::none(), NodeText::none());
    if (base < 0)
        return false;
    nodeOf(tree, base).firstTx = position;
    nodeOf(tree, base).keyTrans = uint32_t(line.master);
    IncTxRefCount(tree, base, -1, nullptr);
    const std::shared_ptr<LinkList> links = linksOf(c, uint32_t(line.master));
    int32_t after = base;
    const std::vector<uint32_t> others = linkedTransactions(links.get());
    for (size_t i = 0; i < others.size(); ++i)
        if (!addLinked(tree, c, report, group, after, others[i], i == 0, position))
            return false;
    if (others.empty())
        nodeOf(tree, group).totalLabel = RepLabel();
    // The footer is a sibling of the group, not a child, so it stays out of the group's linked
    // rows. Its historyFooter mark makes FillTransHistoryCells skip it.
    const int32_t footer = addRow(tree, 0, group, 0, 0, NodeText::none(), NodeText::none());
    if (footer < 0)
        return false;
    Node& f = nodeOf(tree, footer);
    f.noZoom = f.historyFooter = f.noTotalText = 1;
    f.firstTx = position;
    IncTxRefCount(tree, footer, -1, nullptr);
    if (arOrAp(line.accnt) || arOrAp(line.siblingAccnt)) {
        nodeOf(tree, footer).keyTrans = uint32_t(line.master);
        IncTxRefCount(tree, footer, -1, nullptr);
    }
    last = footer;
    return true;
}

// ---- Lines ----

bool flipped(const ReportDefType& report, const Node& node) {
    // flip 1 reverses the sign in any case, flip 2 only when the report's format reverses signs
    // too.
    const bool reverse = RptFormatReversesSign(report.format.get());
    return node.flip == 1 || (node.flip == 2 && reverse);
}

void blank(TransLine& out) {
    out = TransLine();
    // money and the other writers index the cells by column id without a check, so the full size
    // has to be set first.
    out.cells.resize(kTransLineCells);
}

void money(TransLine& out, int16_t id, BalType v) {
    out.cells[size_t(id)].kind = 2;
    out.cells[size_t(id)].bal = v;
}

// Finds the listed line behind a node. The negative check comes before the cast, as -1 would
// otherwise become a huge unsigned position. `running` is set once the position fits, even if
// reading the line then fails.
bool baseLine(ReportDefType& report, const Node& node, Target& line, BalType* running = nullptr) {
    TxList* list = report.txLists[kMainList].get();
    if (!list || node.firstTx < 0 || uint32_t(node.firstTx) >= list->count)
        return false;
    if (running)
        *running = list->item(uint32_t(node.firstTx)).balAt(kRptItemRunningBalAt);
    return TxListTargRead(list, uint32_t(node.firstTx), line);
}

// What the line paid of the group's transaction (linked rows) or of itself (the base row).
void fillPaid(ReportDefType& report, const Node& node, const Target& target, TransLine& out) {
    if (!TxColumnVisible(report, kPaidColumn))
        return;
    BalType paid = zeroMoney();
    TFConnection* c = connection();
    if (!node.linkedTx) {
        // An amount on this special account counts as non-posting: it goes to its own column and
        // the paid column gets an empty value instead of a zero.
        if (IsSpecialAccnt(gpAccntList(), target.accnt, kSpecialNonPosting)) {
            money(out, kPaidColumn, DollarType());
            money(out, kNonPostingColumn, target.amount);
            return;
        }
        // On a receivable or payable account, paid is what is no longer open: 500 with 120 still
        // open gives 380. On other accounts the whole amount counts as paid.
        paid = arOrAp(target.accnt) ? BalSubtract(target.amount, OpenFTargetBalance(target)) : target.amount;
    } else if (target.view == kDepositView) {
        // Matches FillTransHistoryCells, which adds no paid share for this view, so row and totals
        // agree.
        money(out, kPaidColumn, DollarType());
        return;
    } else if (Target base; c && baseLine(report, node, base)) {
        LinkList links;
        // A source line answers for its whole transaction and reads the links of all its lines;
        // another line reads only its own.
        if (target.isSource)
            ReadLinksTarg2Trans(*c, target.master, links, kAllLinkTypes);
        else
            ReadLinksTarg2Targ(*c, target.master, target.thisTarg, links, kAllLinkTypes);
        // Of these links only those to the group's listed transaction count. For a source line,
        // links that start at that very line are left out.
        for (const std::shared_ptr<Link>& l : links)
            if (l && l->mTwo == uint32_t(base.master) &&
                !(target.isSource && l->tOne == uint32_t(target.thisTarg)))
                paid = BalAdd(paid, amountOf(*l));
        // Links carry their own signs, so the sum takes the sign of the line: links of 30 and 20
        // on a line of -80 give -50.
        if (!links.empty())
            paid = signedAs(paid, target.amount);
    }
    money(out, kPaidColumn, flipped(report, node) ? BalNegate(paid) : paid);
}

// The n-th shown line after the source line of a transaction; false past the last.
bool nthShownLine(const TransType& t, int32_t n, Target& out) {
    for (int16_t k = 0; k <= t.lastTarg; ++k) {
        if (k == t.srcTarg || !shownLine(t.targs[size_t(k)]))
            continue;
        if (n-- == 0) {
            out = t.targs[size_t(k)];
            return true;
        }
    }
    return false;
}

bool footerLine(ReportDefType& report, const Node& node, const TransFill& request, TransLine& out) {
    TFConnection* c = connection();
    Target base;
    // Reports success with a blank line for the second footer line and for a footer without a key,
    // so neither counts as a failure. baseLine comes last because it needs the other checks done
    // and fills `base`.
    if (request.lineIndex != 0 || node.keyTrans == 0 || !c || !baseLine(report, node, base))
        return true;
    out.cells[kTypeColumn].kind = 0;
    out.cells[kTypeColumn].text =
        GetIndNSString(kAxisTexts, TransHistoryItemizedView(base.view) ? kItemizedOpen : kOpenBalance);
    TransType t;
    BalType open = zeroMoney();
    if (ReadTrans(*c, node.keyTrans, t, true)) {
        open = OpenTransactionBalance(*c, t);
        // An empty balance is replaced by zero so that the cell holds an amount. A transaction
        // that can't be read shows zero as well.
        if (open.IsEmpty())
            open = zeroMoney();
    }
    money(out, kPaidColumn, open);
    return true;
}

bool linkedLine(Tree* tree, ReportDefType& report, const Node& node, const TransFill& request,
                TransLine& out) {
    TFConnection* c = connection();
    TransType t;
    if (!c || !ReadTrans(*c, node.keyTrans, t, false) || t.lastTarg < 0)
        return true;
    // Tells the block of lines from the rows drawn as one line: the node above a block has a
    // child, and a single detailed row has key 1. The view is checked again because the
    // transaction is read afresh here.
    const bool block =
        report.showDetail && node.key == 0 && node.firstChild == -1 && TransHistoryItemizedView(viewOf(t));
    Target line;
    if (block) {
        if (!nthShownLine(t, request.lineIndex, line))
            return true;
    } else {
        line = t.targs[size_t(std::clamp<int16_t>(t.srcTarg, 0, t.lastTarg))];
    }
    if (line.name == 0 && !line.isSource)
        line.name = line.siblingName;
    const int32_t mode = block && request.lineIndex > 0 ? kShowContinuation : kShowFull;
    FillInTransLineWithTarg(tree, request, line, nullptr, zeroMoney(), mode, out);
    fillPaid(report, node, line, out);
    return true;
}

} // namespace

// Keeps lines that merely sum up others out of the totals: after lines of 100 and 50, a subtotal
// of 150 would double the sum to 300. A line without an item counts, and so does one whose item
// isn't in the list. The detail report uses the same test for its leaves.
bool RptTxHisItemAddsToTotal(int16_t item) {
    if (item <= 0)
        return true;
    if (item == kGroupItem)
        return false;
    const Item* i = ListItem(item);
    return !i || (i->type != kItemSubtotal && i->type != kItemSalesTaxGroup);
}

// For these views the report works with the separate lines, for others with the source line alone.
// Row building, cell filling and drawing all ask here, so a change to the set affects all three.
bool TransHistoryItemizedView(int16_t view) {
    switch (view) {
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 12:
    case 17:
    case 24:
        return true;
    default:
        return false;
    }
}

bool CreateTransHistoryAxis(NodeTreeType* tree, AxisDef* def) {
    if (!tree || !def || !def->report)
        return false;
    ReportDefType& report = *def->report;
    bool filled = false;
    if (!StartTransListAxis(tree, report,
                            report.modifyOnOpen ? NodeText::fromList(kLinkedHeader) : NodeText::none(), filled))
        return false;
    // Nothing to list is a success: the tree keeps only what StartTransListAxis made.
    if (!filled)
        return true;
    TFConnection* c = connection();
    int32_t last = -1;
    // The index `i` is stored in the nodes as their position, so the rows fit only the list they
    // were built from.
    return c && WalkTransListLines(report, [&](const Target& line, uint32_t i) {
               return addGroup(tree, *c, report, line, int32_t(i), last);
           });
}

int32_t FindTxInTransHistoryAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                                 bool* again) {
    if (again)
        *again = false;
    return tree && line ? FindTxInJournalAxisByWalk(tree, uint32_t(line->master)) : -1;
}

bool SetZTTransHistoryAxis(TCritEditType*, NodeTreeType*, long) {
    return true;
}

void SetTCritTransHistoryAxis(NodeTreeType*, TCritType*) {}

// Missing data gives true with nothing filled, but a group without a base row, a base line that
// can't be read or an unreadable linked transaction gives false, and the callback then reports
// failure.
bool FillTransHistoryCells(ReportDefType* report) {
    TFConnection* c = connection();
    if (!report || !report->txLists[kMainList] || !report->rowTree || !c)
        return true;
    NodeTreeType& rows = *report->rowTree;
    for (int32_t g = rows.nodes[0].firstChild; g != -1; g = rows.nodes[size_t(g)].next) {
        const Node& group = rows.nodes[size_t(g)];
        if (group.historyFooter)
            continue;
        if (group.firstChild == -1)
            return false;
        Target base;
        if (!baseLine(*report, rows.nodes[size_t(group.firstChild)], base))
            return false;
        const std::shared_ptr<LinkList> links = linksOf(*c, uint32_t(base.master));
        if (!links || links->empty())
            continue;
        for (int32_t n = rows.nodes[size_t(group.firstChild)].next; n != -1; n = rows.nodes[size_t(n)].next) {
            const uint32_t other = rows.nodes[size_t(n)].keyTrans;
            TransType t;
            if (!ReadTrans(*c, other, t, false))
                return false;
            // Stays zero for views that are not itemized. signedAs below then makes the paid sum
            // positive.
            BalType amount = zeroMoney();
            if (TransHistoryItemizedView(viewOf(t)))
                for (int16_t k = 0; k <= t.lastTarg; ++k)
                    if (k != t.srcTarg && RptTxHisItemAddsToTotal(t.targs[size_t(k)].item))
                        amount = BalAdd(amount, t.targs[size_t(k)].amount);
            // Several links can join the same two transactions, and their amounts are added up: 30
            // and 20 give 50.
            BalType paid = zeroMoney();
            for (const std::shared_ptr<Link>& l : *links)
                if (l && l->mOne == other)
                    paid = BalAdd(paid, amountOf(*l));
            // Each amount goes to the linked row and to its group, so linked rows of 100 and 50
            // leave 150 for the group's total line.
            AddBalToArray(report, amount, n, kTxSlotAmount, 0);
            AddBalToArray(report, amount, g, kTxSlotAmount, 0);
            if (viewOf(t) != kDepositView) {
                paid = signedAs(paid, amount);
                AddBalToArray(report, paid, n, kTxSlotPaid, 0);
                AddBalToArray(report, paid, g, kTxSlotPaid, 0);
            }
        }
    }
    return true;
}

bool FillInTransHistoryLine(Tree* tree, const TransFill& request, TransLine& out) {
    blank(out);
    const Node* node = TxRequestNode(tree, request);
    if (!node)
        return false;
    ReportDefType& report = *tree->report;
    if (node->historyFooter)
        return footerLine(report, *node, request, out);
    if (node->linkedTx)
        return linkedLine(tree, report, *node, request, out);
    Target line;
    BalType running = zeroMoney();
    // The list no longer has a readable line at this position, so a regeneration is requested and
    // the row stays blank until then.
    if (!baseLine(report, *node, line, &running)) {
        PostRegenReport(&report, true, false);
        return true;
    }
    // A listed line that is not itemized shows no amount of its own here; fillPaid still supplies
    // its paid column.
    FillInTransLineWithTarg(tree, request, line, nullptr, running,
                            TransHistoryItemizedView(line.view) ? kShowFull : kShowNoAmount, out);
    out.font = 3;
    fillPaid(report, *node, line, out);
    return true;
}

bool FillInTransHistoryFooter(Tree* tree, const TransFill& request, TransLine& out) {
    blank(out);
    const Node* node = TxRequestNode(tree, request);
    if (!node)
        return false;
    ReportDefType& report = *tree->report;
    // addGroup sets this mark when the report shows no detail, and the total line then stays
    // blank.
    if (node->noFooterAmounts)
        return true;
    // Reads what the populate step has summed, so that step must have run first. Signs are turned
    // only on these copies and the stored sums stay as they are.
    BalType amount = GetBalFromArray(&report, node->index, kTxSlotAmount, 0);
    BalType paid = GetBalFromArray(&report, node->index, kTxSlotPaid, 0);
    if (flipped(report, *node)) {
        amount = BalNegate(amount);
        paid = BalNegate(paid);
    }
    if (TxColumnVisible(report, kAmountColumn))
        money(out, kAmountColumn, amount);
    if (TxColumnVisible(report, kPaidColumn))
        money(out, kPaidColumn, paid);
    return true;
}

int32_t TransHistRptProc(ReportDefType* report, int16_t message, intptr_t a, intptr_t b) {
    return TransListRptProc(report, message, a, b);
}

// Shared by the history and detail reports, which differ only in the steps they pass.
int32_t LinkedReportCallBack(Tree* tree, int16_t message, intptr_t a, intptr_t b,
                             const LinkedReportSteps& steps) {
    ReportDefType* report = RptLiveReport(tree);
    // The caller gets a pointer to this one line, so it must be done with it before asking for the
    // next line or footer, which overwrites it.
    static TransLine line; // kept until the next request
    auto* request = reinterpret_cast<RenderRowRequest*>(a);
    try {
        switch (message) {
        case kMsgLine:
        case kMsgFooter: {
            if (!report || !request || !request->fill)
                return 0;
            const bool made = (message == kMsgLine ? steps.line : steps.footer)(tree, *request->fill, line);
            request->line = made ? &line : nullptr;
            return made ? 1 : 0;
        }
        case kMsgPopulate:
            // The result is turned round here: 0 means the cells were filled, 1 means failure or
            // no live report.
            return report && steps.cells(report) ? 0 : 1;
        case kMsgFormulaFooter:
            // The total lines sum the linked lines of their group.
            if (!report || !request || !request->fill || !tree->view)
                return 0;
            request->formulas =
                FillInTransHistoryFormulaFooter(static_cast<const Report*>(tree->view), *request->fill);
            return request->formulas ? 1 : 0;
        case kMsgRecalcDone:
        case kMsgRecalcStarts:
            // Without this step the two messages leave the switch and reach the common callback;
            // with it they are dealt with here and go no further.
            if (!steps.recalc)
                break;
            if (report && message == kMsgRecalcDone)
                TxRecalcDone(report);
            else if (report)
                TxRecalcStart(report);
            return 0;
        default:
            break;
        }
        return RTTransCallBackProc(tree, message, a, b);
    } catch (const std::exception&) {
        // Standard exceptions from any step, or from the common callback, end here and become a
        // result code.
        return ReportCallbackFailed(tree, message);
    }
}

int32_t RTTransHistoryCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b) {
    // Static because the callback receives the steps by reference. The last value turns on the
    // handling of the recalculation messages.
    static const LinkedReportSteps steps{FillInTransHistoryLine, FillInTransHistoryFooter,
                                         FillTransHistoryCells, true};
    return LinkedReportCallBack(tree, message, a, b, steps);
}
