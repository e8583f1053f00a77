/*
 * Plugs three steps into the report recalculation. The first nets debit against credit in rows
 * without children, FixupDRCRColsStop does the same for rows with children and writes the totals
 * into row 0, and the last hides rows and columns by their figures and then collapses subtrees.
 * All of them work in place on the report's cells and on the hidden and collapsed flags of its two
 * axis trees. The filters are written once for both axes: Orientation picks the tree and turns the
 * cell indexes, an OwnTest judges one node, and filterChain walks siblings and children.
 */
#include "reports/axes/SummaryRecalc.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Progress.h"
#include "reports/axes/CompareAxis.h"
#include "reports/axes/TaxAxes.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportCells.h"
#include "reports/engine/ReportManager.h"
#include "reports/engine/ReportUtil.h"

namespace {

constexpr int16_t kProgressTitles = 25600;
constexpr int16_t kFilteringRows = 2;

// Start value for sums, distinct from the empty DollarType() that netDrCr leaves on the unused
// side.
BalType moneyZero() {
    return DollarType(0, 0, true);
}

// The debit and credit cells of (row, col) as one net: the net goes to the side of its sign, the other
// side becomes empty money.
void netDrCr(ReportDefType* report, int32_t row, int32_t col) {
    CellType* dr = GetBalArrayCell(report, row, col, 0);
    CellType* cr = GetBalArrayCell(report, row, col, 1);
    if (!dr || !cr)
        return;
    // Credits are held as negative amounts, so adding the sides nets them, and the credit cell
    // keeps its sign: 100 and -150 leave -50 in credit and nothing in debit. A net of zero goes to
    // the debit side.
    const BalType net = BalAdd(dr->bal, cr->bal);
    if (net.IsNegative() && !IsZero(net)) {
        dr->bal = DollarType();
        cr->bal = net;
    } else {
        dr->bal = net;
        cr->bal = DollarType();
    }
}

bool hasChildren(const NodeTreeType& t, int32_t i) {
    return t.nodes[size_t(i)].firstChild != -1;
}

// A cell that keeps its row or column: money, not empty, beyond the threshold.
bool counts(BalType cell, BalType threshold) {
    if (!cell.IsDollar() || cell.IsEmpty() || IsZero(cell))
        return false;
    // With a zero threshold any nonzero amount counts, whatever its sign. Otherwise the
    // threshold's sign gives the direction: at 50, a cell of 50 counts but 49 and -200 do not; at
    // -50, a cell of -60 counts but 200 does not.
    if (IsZero(threshold))
        return true;
    return threshold.IsNegative() ? BalCompare(cell, threshold) <= 0 : BalCompare(cell, threshold) >= 0;
}

// One orientation of the filters: the tree filtered, the other tree, and the cell at (node, other, sub).
struct Orientation {
    ReportDefType* report;
    bool rows;
    NodeTreeType* tree() const { return rows ? report->rowTree.get() : report->colTree.get(); }
    NodeTreeType* other() const { return rows ? report->colTree.get() : report->rowTree.get(); }
    BalType cell(int32_t node, int32_t other, int32_t sub) const {
        return rows ? GetBalFromArray(report, node, other, sub) : GetBalFromArray(report, other, node, sub);
    }
};

// The node's own test of a filter: true when the node has no figure (or no budget).
using OwnTest = bool (*)(const Orientation&, int32_t node, int32_t budgetSub, BalType threshold);

bool zeroOwn(const Orientation& o, int32_t node, int32_t, BalType threshold) {
    const NodeTreeType* other = o.other();
    if (!other || other->count() == 0)
        return true;
    const NodeTreeType* subs = o.report->subColTree.get();
    for (const Node& on : other->nodes) {
        // Hidden nodes are not skipped here, so columns are judged by the same cells whether or
        // not the row pass before them hid some rows.
        if (on.leafState != 1)
            continue;
        if (!subs) {
            if (counts(o.cell(node, on.index, 0), threshold))
                return false;
            continue;
        }
        for (const Node& sn : subs->nodes) {
            // A difference or percent figure cannot keep a node by itself; some other sub-column
            // must hold an amount that counts.
            if (sn.type == kSubDifference || sn.type == kSubPercent)
                continue;
            if (counts(o.cell(node, on.index, sn.index), threshold))
                return false;
        }
    }
    return true;
}

// Looks at all nodes of the other axis, not just those zeroOwn reads, and asks only whether the
// budget cell is empty. The size of the budget and the threshold play no part.
bool noBudgetOwn(const Orientation& o, int32_t node, int32_t budgetSub, BalType) {
    const NodeTreeType* other = o.other();
    if (!other || other->count() == 0)
        return true;
    for (const Node& on : other->nodes)
        if (!o.cell(node, on.index, budgetSub).IsEmpty())
            return false;
    return true;
}

// Filters the sibling chain starting at first, children before their parent, and returns true when
// nothing in the chain stays visible. An empty chain gives true, a missing tree false.
bool filterChain(const Orientation& o, int32_t first, int32_t budgetSub, BalType threshold, bool* changed,
                 OwnTest own) {
    NodeTreeType* t = o.tree();
    if (!t)
        return false;
    bool allHidden = true;
    for (int32_t i = first; t->valid(i); i = t->nodes[size_t(i)].next) {
        Percent(1);
        // A visible descendant keeps its parent without the parent's own test. If all children are
        // hidden, the parent is still tested on its own cells and may stay.
        if (hasChildren(*t, i) &&
            !filterChain(o, t->nodes[size_t(i)].firstChild, budgetSub, threshold, changed, own)) {
            allHidden = false;
            continue;
        }
        Node& n = t->nodes[size_t(i)];
        if (n.lineClass != 0 && n.indent <= 0) {
            allHidden = false;
            continue;
        }
        const uint8_t hide = own(o, i, budgetSub, threshold) ? 1 : 0;
        if (n.hidden != hide && changed)
            *changed = true;
        // The flag is cleared as well as set, so a node comes back once its figures pass the test
        // again.
        n.hidden = hide;
        allHidden = allHidden && hide;
    }
    return allHidden;
}

bool runFilter(const Orientation& o, int32_t first, int32_t budgetSub, BalType threshold, bool* changed,
               OwnTest own) {
    const NodeTreeType* t = o.tree();
    // The total is the node count because filterChain reports one step per node visited.
    DoWorking(t ? t->count() : 0, 0, GetIndNSString(kProgressTitles, kFilteringRows));
    const bool all = filterChain(o, first, budgetSub, threshold, changed, own);
    EndWorking();
    return all;
}

// The last budget sub-column, or -1.
int32_t budgetSubColumn(const ReportDefType* report) {
    if (report->subColAxis != 24 || !report->subColTree || !report->compareCols.budget ||
        !report->withBudgetsOnly)
        return -1;
    int32_t found = -1;
    for (const Node& n : report->subColTree->nodes)
        if (n.type == kSubBudget)
            found = n.index;
    return found;
}

// Copies the hidden flags in node order. A missing tree leaves the list empty, so its before and
// after copies compare equal.
bool hiddenFlags(const NodeTreeType* t, std::vector<uint8_t>& out) {
    out.clear();
    if (!t)
        return false;
    for (const Node& n : t->nodes)
        out.push_back(n.hidden);
    return true;
}

// Step 1 or 2 of SummaryRecalcDone for one axis.
void filterAxis(ReportDefType* report, bool rows) {
    const Orientation o{report, rows};
    NodeTreeType* t = o.tree();
    const int16_t include = rows ? report->rowInclude : report->colInclude;
    bool ignored = false;
    if (include == 1 || include == 2)
        HideInactiveNodes(t);
    if (include == 2)
        runFilter(o, 0, 0, report->zeroThreshold, &ignored, zeroOwn);
    if (const int32_t budget = budgetSubColumn(report); budget >= 0)
        runFilter(o, 0, budget, report->zeroThreshold, &ignored, noBudgetOwn);
    // Must follow the filters, because collapsing ignores the keys of hidden nodes.
    AutoCollapseAxis(t);
}

} // namespace

void RptRegisterSummary() {
    ReportRecalcSteps& steps = RecalcSteps();
    steps.summaryRecalcStart = [](ReportDefType* report) { SummaryRecalcStart(report); };
    steps.summaryRecalcDone = SummaryRecalcDone;
    steps.fixupDRCRColsStop = FixupDRCRColsStop;
}

bool SummaryRecalcStart(ReportDefType* report) {
    if (!report)
        return true;
    if (report->hasDrCrCols && report->rowTree && report->rowTree->count() > 0 && report->colTree &&
        report->colTree->count() > 0) {
        for (const Node& row : report->rowTree->nodes) {
            // Rows with children are left to FixupDRCRColsStop.
            if (row.firstChild != -1)
                continue;
            for (int32_t col = 0; col < report->colTree->count(); ++col)
                netDrCr(report, row.index, col);
        }
    }
    if (report->colAxis == 72)
        Fixup1099CategoryAxis(report);
    return true;
}

// Expects sub-column 0 to hold debits and sub-column 1 credits, with row 0 as the total row; that
// row is therefore left out of the loop and written at the end.
void FixupDRCRColsStop(ReportDefType* report) {
    if (!report || !report->rowTree || !report->colTree || report->rowTree->count() == 0)
        return;
    const NodeTreeType& rows = *report->rowTree;
    for (int32_t col = 0; col < report->colTree->count(); ++col) {
        BalType drTotal = moneyZero(), crTotal = moneyZero();
        for (int32_t r = 1; r < rows.count(); ++r) {
            const Node& row = rows.nodes[size_t(r)];
            const BalType net =
                BalAdd(GetBalFromArray(report, r, col, 0), GetBalFromArray(report, r, col, 1));
            if (row.firstChild != -1)
                netDrCr(report, r, col);
            // Only direct children of row 0 are summed, as deeper rows are already part of them.
            // The sides are totalled separately: nets of 100, -30 and 50 give debit 150 and credit
            // -30, not a single net of 120.
            if (row.parent == 0) {
                if (net.IsNegative() && !IsZero(net))
                    crTotal = BalAdd(crTotal, net);
                else
                    drTotal = BalAdd(drTotal, net);
            }
        }
        SetBalInArray(report, drTotal, 0, col, 0);
        SetBalInArray(report, crTotal, 0, col, 1);
    }
}

// Returns true when a hidden flag differs from its state on entry, or whenever the report is
// collapsed. Date axes are not filtered.
bool SummaryRecalcDone(ReportDefType* report) {
    if (!report)
        return false;
    std::vector<uint8_t> rowsBefore, colsBefore;
    hiddenFlags(report->rowTree.get(), rowsBefore);
    hiddenFlags(report->colTree.get(), colsBefore);
    if (report->rowTree && !AxisIsDateFunc(report->rowAxis))
        filterAxis(report, true);
    if (report->colTree && !AxisIsDateFunc(report->colAxis))
        filterAxis(report, false);
    if (report->isCollapsed) {
        AxisExpandCollapse(report->collapseColumns ? report->colTree.get() : report->rowTree.get(), true,
                           false);
        return true;
    }
    std::vector<uint8_t> rowsAfter, colsAfter;
    hiddenFlags(report->rowTree.get(), rowsAfter);
    hiddenFlags(report->colTree.get(), colsAfter);
    return rowsBefore != rowsAfter || colsBefore != colsAfter;
}

bool FilterZeroAmountRowNodes(ReportDefType* report, int32_t first, BalType threshold, bool* changed) {
    return report && runFilter({report, true}, first, 0, threshold, changed, zeroOwn);
}
bool FilterZeroAmountColNodes(ReportDefType* report, int32_t first, BalType threshold, bool* changed) {
    return report && runFilter({report, false}, first, 0, threshold, changed, zeroOwn);
}
bool FilterNonBudgetRowNodes(ReportDefType* report, int32_t first, int32_t budgetSub, BalType threshold,
                             bool* changed) {
    return report && runFilter({report, true}, first, budgetSub, threshold, changed, noBudgetOwn);
}
bool FilterNonBudgetColNodes(ReportDefType* report, int32_t first, int32_t budgetSub, BalType threshold,
                             bool* changed) {
    return report && runFilter({report, false}, first, budgetSub, threshold, changed, noBudgetOwn);
}

void AutoCollapseAxis(NodeTreeType* tree) {
    if (!tree || tree->axisKind < 9 || tree->count() == 0)
        return;
    DoWorking(tree->count(), 0, GetIndNSString(kProgressTitles, kFilteringRows));
    bool ignored = false;
    AutoCollapseSubTree(tree, 0, &ignored);
    EndWorking();
}

// Sets collapsed on each node with children, from the bottom up, and returns whether the chain's
// parent may collapse. A parent collapses when its visible children add no detail: with key 7 and
// children all of key 7 it closes, while one visible child of key 8 keeps it open.
bool AutoCollapseSubTree(NodeTreeType* tree, int32_t first, bool* changed) {
    if (!tree)
        return false;
    bool collapsible = true;
    for (int32_t i = first; tree->valid(i); i = tree->nodes[size_t(i)].next) {
        Percent(1);
        if (tree->nodes[size_t(i)].firstChild != -1) {
            const uint8_t collapse = AutoCollapseSubTree(tree, tree->nodes[size_t(i)].firstChild, changed);
            Node& n = tree->nodes[size_t(i)];
            if (n.collapsed != collapse && changed)
                *changed = true;
            n.collapsed = collapse;
            // An open subtree keeps all its ancestors open. This comes before the hidden test, so
            // it holds for a hidden node too.
            if (!n.collapsed)
                collapsible = false;
        }
        const Node& n = tree->nodes[size_t(i)];
        if (n.hidden)
            continue;
        const Node* parent = tree->valid(n.parent) ? &tree->nodes[size_t(n.parent)] : nullptr;
        // A top-level node has no parent to match, so a visible one makes its own chain not
        // collapsible.
        if (tree->noAutoCollapse || n.lineClass == 1 || !parent || n.key != parent->key ||
            n.keyLong2 != parent->keyLong2)
            collapsible = false;
    }
    return collapsible;
}
