/*
 * Turns a mouse position over a graph into a hit and acts on it by zooming, drilling into the
 * report, giving the value tip or hiding. GetZoomPoint serves these actions alike: it searches the
 * recorded regions and then falls back on the pie legends. MakeZoomChild either builds a child
 * analysis with one graph, by one of three recipes, or calls the drill-down and returns null. The
 * window opener and the drill-down are callbacks shared by the whole process and replaced through
 * their setters.
 */
#include "reports/graphs/GraphZoom.h"

#include "core/base/SystemMetrics.h"
#include "reports/engine/AxisTree.h"
#include "reports/kinds/Zoomthrough.h"

#include <algorithm>

namespace {

// Built at the first call, so a setter works even during static initialisation; it stays empty
// until one runs.
GraphZoomOpener& opener() {
    static GraphZoomOpener o;
    return o;
}

GraphDrillDown& drillDown() {
    static GraphDrillDown d;
    return d;
}

// The vertical band of a graph in the view; its ends are excluded.
bool inBand(const CAnalyzer& a, int32_t index, double y) {
    const QRectF& v = a.viewRect;
    if (a.graphCount < 2)
        return y > v.top() && y < v.bottom();
    // With top 0 and bottom 400, graph 0 owns the space above 200 and graph 1 the space below; y =
    // 200 belongs to neither.
    const double mid = (v.top() + v.bottom()) / 2;
    return index == 0 ? (y > v.top() && y < mid) : (y > mid && y < v.bottom());
}

// Null covers both a missing tree and an index outside it, so callers need a single test.
const Node* nodeIn(const NodeTreeType* tree, int32_t index) {
    return tree && tree->valid(index) ? &tree->nodes[size_t(index)] : nullptr;
}

// A hidden first group hides every wedge. The index is not checked against the item list, so the
// caller must keep it in range.
bool visibleWedge(const CGraph& g, int32_t i) {
    return g.groups && !g.groups->empty() && !(*g.groups)[0].hidden && !g.items[size_t(i)].hidden;
}

void copyCommon(CGraph& c, const CGraph& p) {
    c.definition = p.definition;
    c.reportWindows = p.reportWindows;
    c.currentReport = p.currentReport;
}

void zoomOnOther(CGraph& c, const CGraph& p) {
    c.itemKey = p.itemKey;
    c.groupKey = p.groupKey;
    c.title1 = p.title1;
    c.title2 = p.title2;
    c.title3 = p.title3;
    // The child starts at the slot the parent's last element took, not after it: firstItem 0 with
    // maxItems 6 gives 5. A limit of 0 leaves the start unchanged.
    c.firstItem = p.firstItem + (p.maxItems ? p.maxItems - 1 : 0);
    c.firstGroup = p.firstGroup + (p.maxGroups ? p.maxGroups - 1 : 0);
    c.showLegend = p.showLegend;
    c.graphKind = p.graphKind;
    c.budgetMode = p.budgetMode;
    c.position = p.position;
    c.subColumn = p.subColumn;
    c.fixedCount = p.fixedCount;
    c.parentTotal = p.parentTotal;
    c.colourTable = p.colourTable;
    c.swapAxes = p.swapAxes;
    c.useParentTotal = true;
}

void zoomBudget(CAnalyzer& child, CGraph& c, const CGraph& p, const Node& item, const Node& group) {
    c.showLegend = p.showLegend;
    c.budgetMode = p.budgetMode;
    c.position = p.position;
    c.subColumn = p.subColumn;
    c.graphKind = kBarChart;
    // The axes trade places here: the clicked group becomes the child's item key and the clicked
    // item its group key.
    c.itemKey = KeyOfNode(group, 0);
    c.groupKey = KeyOfNode(item, 1);
    // A period narrows the child's dates, which must be set before title3 is built from them. Any
    // other group keeps the dates and is named in title3 instead.
    if (group.type == kPeriodNodeKind) {
        child.dateCrit.code = kDTCritCustom;
        child.dateCrit.from = group.fromDate;
        child.dateCrit.to = group.toDate;
        c.title1 = GraphString(50);
        c.title3 = BuildDateTitle(child.dateCrit.from, child.dateCrit.to, 1);
        c.swapAxes = true;
    } else {
        c.title1 = GraphString(51);
        c.title2 = BuildDateTitle(child.dateCrit.from, child.dateCrit.to, 1);
        c.title3 = FormatNodeString(nullptr, group, 1, false);
        c.itemKey.keyMode = 3;
        c.fixedCount = 2;
    }
}

void zoomPlain(CAnalyzer& child, CGraph& c, const CGraph& p, int32_t itemIndex, const Node& item,
               const Node& group) {
    ReportDefType* r = p.report();
    const NodeTreeType* itemTree = p.itemTree();
    c.itemKey = KeyOfNode(item, 0);
    c.groupKey = KeyOfNode(group, 0);
    c.swapAxes = p.swapAxes;
    // The kinds alternate: a bar chart opens as a pie and a pie as a bar chart, and the key modes
    // 1 and 0 change sides with them.
    if (p.graphKind == kBarChart) {
        c.graphKind = kPieChart;
        c.itemKey.keyMode = 1;
        c.groupKey.keyMode = 0;
        if (p.itemKey.keyMode == 3)
            c.subColumn = itemIndex;
        // With sub-columns the title names the sub-column of the clicked item rather than the
        // item. The node must be formatted with the tree it came from, hence the matching choice
        // of headingTree.
        const Node* heading =
            r && r->subColTree ? nodeIn(r->subColTree.get(), p.CellSubColumn(itemIndex)) : &item;
        const NodeTreeType* headingTree = r && r->subColTree ? r->subColTree.get() : itemTree;
        if (heading)
            c.title1 = (FormatNodeString(headingTree, *heading, 1, false) + GraphString(47)).left(45);
        // One date is enough to narrow the child. This has to come before title2, which may print
        // the child's dates.
        if (!group.fromDate.IsZero() || !group.toDate.IsZero()) {
            child.dateCrit.code = kDTCritCustom;
            child.dateCrit.from = group.fromDate;
            child.dateCrit.to = group.toDate;
        }
        const int16_t colAxis = r ? r->colAxis : 0;
        c.title2 = (colAxis == 35 || colAxis == 37)
                       ? FormatNodeString(p.groupTree(), group, 0, false).left(40)
                       : BuildDateTitle(child.dateCrit.from, child.dateCrit.to, 1).left(40);
        c.showLegend = true;
    } else {
        c.graphKind = kBarChart;
        c.itemKey.keyMode = 0;
        c.groupKey.keyMode = 1;
        c.title1 = FormatNodeString(itemTree, item, 1, false).left(45);
        c.title3 = BuildDateTitle(child.dateCrit.from, child.dateCrit.to, 1).left(40);
        c.showLegend = false;
    }
    const bool red = FindInColorTables(p.items[size_t(itemIndex)].colour) == 0;
    c.colourTable = red ? ColourTable(&RedSlot) : ColourTable(&GreenSlot);
}

} // namespace

// With an empty function no window can open: StdZoomFunction then returns false.
void SetGraphZoomOpener(GraphZoomOpener o) {
    opener() = std::move(o);
}

// An empty function brings back RptZoomthrough as the drill-down.
void SetGraphDrillDown(GraphDrillDown d) {
    drillDown() = std::move(d);
}

GraphHit GetZoomFromLegend(const CAnalyzer& a, double x, double y) {
    GraphHit hit;
    for (int32_t k = 0; k < a.graphCount; ++k) {
        const CGraph& g = *a.graphs[size_t(k)];
        if (g.graphKind != kPieChart || !g.groups || g.groups->empty() || (*g.groups)[0].hidden ||
            g.legendRowHeight <= 0 || !g.legendRect.contains(QPointF(x, y)))
            continue;
        double bottom = g.legendRect.top() + 5;
        for (int32_t i = 0; i < g.itemsShown; ++i) {
            // Hidden items take no legend row, so only visible ones add height. With the legend
            // top at 100 and rows of 12, the first row ends at 117: y = 110 hits the first visible
            // item, y = 117 already the second.
            if (g.items[size_t(i)].hidden)
                continue;
            bottom += g.legendRowHeight;
            if (bottom > y) {
                // The 5 units above the first row belong to no item. The break ends this legend
                // only; later graphs are still tried.
                if (y < g.legendRect.top() + 5)
                    break;
                hit = {k + 1, g.groupsShown - 1, i, true};
                return hit;
            }
        }
    }
    return hit;
}

GraphHit GetZoomPoint(const CAnalyzer& a) {
    GraphHit hit;
    const QPointF pt(a.mouseX, a.mouseY);
    // The analysis-wide regions act as a gate: unless one of them holds the point, neither the
    // elements nor the legends are searched.
    if (a.regions.empty())
        return hit;
    if (std::none_of(a.regions.begin(), a.regions.end(),
                     [&](const QPainterPath& p) { return p.contains(pt); }))
        return hit;
    for (int32_t k = 0; k < a.graphCount; ++k) {
        const CGraph& g = *a.graphs[size_t(k)];
        if (!inBand(a, k, pt.y()) || !g.regions)
            continue;
        for (int32_t j = 0; j < g.groupsShown; ++j)
            for (int32_t i = 0; i < g.itemsShown; ++i) {
                // Regions lie group by group: with 5 items shown, group 2 and item 3 give 13. The
                // size test covers a region list shorter than the counts.
                const size_t at = size_t(j) * size_t(g.itemsShown) + size_t(i);
                // The search goes on after a match, so where regions overlap the last one in this
                // order wins.
                if (at < g.regions->size() && (*g.regions)[at].contains(pt))
                    hit = {k + 1, j, i, false};
            }
        if (hit.graph)
            return hit;
    }
    return GetZoomFromLegend(a, pt.x(), pt.y());
}

std::unique_ptr<CAnalyzer> MakeZoomChild(CAnalyzer& a) {
    const GraphHit hit = GetZoomPoint(a);
    CGraph* p = hit.graph ? a.graph(hit.graph - 1) : nullptr;
    if (!p || !p->groups || hit.group >= int32_t(p->groups->size()) || hit.item >= p->itemsShown)
        return nullptr;
    ReportDefType* r = p->report();
    const GraphItem& item = p->items[size_t(hit.item)];
    const GraphGroup& group = (*p->groups)[size_t(hit.group)];
    // A mark on either axis is enough. That zoom works without nodes, while the other recipes need
    // both and are refused further down when one is missing.
    const bool onOther = item.otherMark == kOtherMark || group.otherMark == kOtherMark;
    const Node* itemNode = onOther ? nullptr : nodeIn(p->itemTree(), item.node);
    const Node* groupNode = group.otherMark == kOtherMark ? nullptr : nodeIn(p->groupTree(), group.node);
    // An analysis with a parent is already a zoom, so the click goes to the report cell. A pie
    // whose group still has children is the exception and is broken down once more.
    if (a.parent && !onOther && itemNode && groupNode &&
        (p->graphKind == kBarChart || groupNode->firstChild < 0)) {
        long sub = -1;
        if (r && r->subColTree) {
            sub = p->CellSubColumn(hit.item);
            const Node* subNode = nodeIn(r->subColTree.get(), int32_t(sub));
            if (p->budgetMode && subNode && subNode->type == 63)
                sub = 0;
        }
        // Row and column follow the report's axes, so a graph with swapped axes passes its group
        // as the row.
        const long row = p->swapAxes ? group.node : item.node;
        const long col = p->swapAxes ? item.node : group.node;
        if (drillDown())
            drillDown()(r, row, col, sub);
        else
            RptZoomthrough(r, row, col, sub, 0);
        return nullptr;
    }
    if (!onOther && (!itemNode || !groupNode))
        return nullptr;
    std::unique_ptr<CAnalyzer> child = CAnalyzer::NewAnalyzer(1, &a.dateCrit);
    if (!child)
        return nullptr;
    child->graphs[0] = std::make_unique<CGraph>(child.get());
    CGraph& c = *child->graphs[0];
    copyCommon(c, *p);
    if (onOther)
        zoomOnOther(c, *p);
    else if (p->budgetMode)
        zoomBudget(*child, c, *p, *itemNode, *groupNode);
    else
        zoomPlain(*child, c, *p, hit.item, *itemNode, *groupNode);
    child->zoomedGraph = hit.graph - 1;
    // The parent is always the first analysis: if A opens B and B opens C, C also gets A. For the
    // same reason C inherits B's zoomedGraph, which is an index into A's graphs.
    child->parent = a.parent ? a.parent : &a;
    // Must run after the recipes, because it overrides the total settings that zoomOnOther makes.
    if (a.parent) {
        c.useParentTotal = false;
        c.keepParentTotal = true;
        c.parentTotal = p->parentTotal;
        child->zoomedGraph = a.zoomedGraph;
    }
    return child;
}

bool StdZoomFunction(CAnalyzer& a) {
    std::unique_ptr<CAnalyzer> child = MakeZoomChild(a);
    if (!child)
        return false;
    // The opener takes over the child; without one the child is destroyed on return.
    return opener() && opener()(std::move(child));
}

QString DoGraphBobText(const CAnalyzer& a, const GraphHit& hit) {
    const CGraph* g = hit.graph ? a.graph(hit.graph - 1) : nullptr;
    if (!g)
        return {};
    const BalType v = g->GetDataItem(hit.item, hit.group);
    // An empty value still gets a zero amount as text, so that an empty string can mean that
    // nothing was hit.
    if (v.IsEmpty())
        return (SystemMetrics::sharedInstance()->currency() + QStringLiteral("0.00")).left(80);
    return GraphMoneyText(v).left(80);
}

QString StdBobText(const CAnalyzer& a) {
    return DoGraphBobText(a, GetZoomPoint(a));
}

// Only sets the flag; the limit on wedges, the stale mark and the repaint are left to
// StdHideFunction. The item index is used unchecked, so the hit must come from this analysis as it
// stands.
void DoGraphHide(CAnalyzer& a, const GraphHit& hit) {
    CGraph* g = hit.graph ? a.graph(hit.graph - 1) : nullptr;
    if (!g || !g->groups)
        return;
    if (g->graphKind == kPieChart)
        g->items[size_t(hit.item)].hidden = true;
    else if (hit.group < int32_t(g->groups->size()))
        (*g->groups)[size_t(hit.group)].hidden = true;
}

bool StdHideFunction(CAnalyzer& a) {
    const GraphHit hit = GetZoomPoint(a);
    CGraph* g = hit.graph ? a.graph(hit.graph - 1) : nullptr;
    if (!g)
        return false;
    if (g->graphKind == kPieChart) {
        int32_t visible = 0;
        for (int32_t i = 0; i < g->itemsShown; ++i)
            visible += visibleWedge(*g, i) ? 1 : 0;
        // The last visible wedge cannot be hidden. Groups of a bar chart have no such limit.
        if (visible < 2)
            return false;
    }
    DoGraphHide(a, hit);
    // Marked before the repaint hook runs, so that the hook already sees the recorded regions as
    // outdated.
    a.regionsStale = true;
    if (GraphHooks().repaint)
        GraphHooks().repaint(&a);
    return true;
}
