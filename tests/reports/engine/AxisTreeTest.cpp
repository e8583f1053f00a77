/*
 * Builds axis trees node by node, or through registered axis kinds, and checks links, labels,
 * counts and flags afterwards. Nodes sit in one array and refer to each other by index, with -1
 * for none; AllocNode makes a node and LinkNode gives it a place, while the helpers for total and
 * list nodes also fill in labels. Settings on the report, such as noTotalLabels, take effect while
 * nodes are being made, so they have to be set first. Collapsing, hiding and counting work on the
 * finished nodes.
 */
#include "reports/engine/AxisTree.h"
#include "core/base/AlertService.h"
#include "reports/engine/ReportManager.h"

#include <gtest/gtest.h>

namespace {

// A report with its essentials, for building trees by hand.
struct TreeFixture {
    // Held beside the tree because the tree only points to its report; label texts and label
    // settings are reached through that pointer.
    ReportDefType report;
    NodeTreeType tree;
    TreeFixture() {
        RptMgrAllocReportEssentials(&report);
        tree.report = &report;
    }
    // A label does not hold its text itself, so it is resolved through the tree before it can be
    // compared.
    QString header(int32_t i) const { return NodeLabelText(&tree, tree.nodes[size_t(i)].headerLabel); }
    QString total(int32_t i) const { return NodeLabelText(&tree, tree.nodes[size_t(i)].totalLabel); }
};

// A node linked with parent -1 becomes the next sibling of the last top-level node, not a child of
// the root: the chain is root, a, b.
TEST(AxisTreeTest, LinksTopLevelNodesAfterTheRoot) {
    TreeFixture f;
    const int32_t root = AllocNode(&f.tree);
    LinkNode(&f.tree, root, -1, -1, false);
    const int32_t a = AllocNode(&f.tree);
    LinkNode(&f.tree, a, -1, -1, false);
    EXPECT_EQ(f.tree.nodes[0].next, a);
    const int32_t b = AllocNode(&f.tree);
    LinkNode(&f.tree, b, -1, -1, false);
    EXPECT_EQ(f.tree.nodes[size_t(a)].next, b);
    EXPECT_EQ(f.tree.nodes[0].parent, -1);

    const int32_t child = AllocNode(&f.tree);
    LinkNode(&f.tree, child, a, -1, false);
    const int32_t first = AllocNode(&f.tree);
    // The last argument puts the new node before its siblings. The chain under a turns from child
    // alone into first, child.
    LinkNode(&f.tree, first, a, -1, true);
    EXPECT_EQ(f.tree.nodes[size_t(a)].firstChild, first);
    EXPECT_EQ(f.tree.nodes[size_t(first)].next, child);
    EXPECT_EQ(f.tree.nodes[size_t(a)].leafState, 0u);
    // The cell index is the node's own index, not its place among its siblings: child is now
    // second in the chain but keeps its cell.
    EXPECT_EQ(f.tree.nodes[size_t(child)].cellIndex, child);
}

TEST(AxisTreeTest, OtherNodeIsMadeOnceWithTheParentsTextRows) {
    TreeFixture f;
    const int32_t parent = AllocTotalNode(&f.tree, -1, -1, 0, 0, 35, 0, 7400, NodeText::fromText("Acme"),
                                          NodeText::none(), NodeText::none(), 0);
    // This adds a text row to the parent as a node of its own, so the tree holds two nodes before
    // the Other entry is made.
    AllocBudNode(&f.tree, parent, QStringLiteral("555-0100"));
    const int32_t other = AllocListNodeOther(&f.tree, parent, -1, 36, nullptr);
    // Asking again must return the existing entry. The count of 3 that follows stands for the
    // parent, the text row and one Other node.
    EXPECT_EQ(AllocListNodeOther(&f.tree, parent, -1, 36, nullptr), other);
    EXPECT_EQ(f.tree.count(), 3);
    EXPECT_EQ(f.header(other), QStringLiteral("Other"));
    EXPECT_EQ(f.tree.nodes[size_t(other)].level, 1);
    // The text row moves and is not copied: the parent lets go of it and the Other entry takes it
    // over, one indent step further in.
    EXPECT_EQ(f.tree.nodes[size_t(parent)].firstTextRow, -1);
    const int32_t row = f.tree.nodes[size_t(other)].firstTextRow;
    ASSERT_NE(row, -1);
    EXPECT_EQ(f.tree.nodes[size_t(row)].indent, 2);
    // The parent got its footer.
    EXPECT_EQ(f.total(parent), QStringLiteral("Total Acme"));
}

TEST(AxisTreeTest, FindNodeInAxisAnswersByIndex) {
    TreeFixture f;
    const int32_t root = AllocTotalNode(&f.tree, -1, -1, 0, 0, 1, 0, 7400, NodeText::none(), NodeText::none(),
                                        NodeText::none(), 0);
    const int32_t late = AllocTotalNode(&f.tree, root, -1, 1, 0, 26, 0, 7400, NodeText::none(),
                                        NodeText::none(), NodeText::none(), 0);
    const int32_t early = AllocTotalNode(&f.tree, root, -1, 1, 0, 26, 0, 7400, NodeText::none(),
                                         NodeText::none(), NodeText::none(), 0);
    // Made later but linked first in the tree.
    f.tree.nodes[size_t(root)].firstChild = early;
    f.tree.nodes[size_t(early)].next = late;
    f.tree.nodes[size_t(late)].next = -1;
    // Both nodes have type 26. The walk along the links would meet early first, but late has the
    // lower index and wins, so relinking a tree does not change the answer.
    EXPECT_EQ(FindNodeInAxis(&f.tree, 26), late);
    EXPECT_EQ(FindNodeInAxis(&f.tree, 99), -1);
}

// Two ways to a total label are covered: one given when the node is made and one added later by
// AddListNodeFooter. Both must respect the setting.
TEST(AxisTreeTest, NoTotalLabelsLeavesTotalsEmpty) {
    for (bool noTotals : {false, true}) {
        TreeFixture f;
        // Set before the first node, because the label kinds are decided as nodes are made.
        f.report.noTotalLabels = noTotals;
        const int32_t total = AllocTotalNode(&f.tree, -1, -1, 0, 0, 1, 1, 7400, NodeText::fromText("Income"),
                                             NodeText::fromList(4), NodeText::none(), 0);
        const int32_t entry = AllocListNode(&f.tree, total, -1, 1, 0, nullptr, 26, 0, 3, false, false, 0);
        const int32_t footed = AllocTotalNode(&f.tree, -1, -1, 0, 0, 1, 1, 7400, NodeText::fromText("Costs"),
                                              NodeText::none(), NodeText::none(), 0);
        AddListNodeFooter(&f.tree, footed);
        const int32_t expectedKind = noTotals ? kLabelNone : kLabelText;
        EXPECT_EQ(f.tree.nodes[size_t(total)].totalLabel.kind, expectedKind) << noTotals;
        EXPECT_EQ(f.tree.nodes[size_t(footed)].totalLabel.kind, expectedKind) << noTotals;
        // A list entry carries the setting as a flag of its own instead of losing a label.
        EXPECT_EQ(f.tree.nodes[size_t(entry)].noTotalText, noTotals ? 1 : 0) << noTotals;
    }
}

// An axis kind of one node with only a total text.
bool createTotalOnly(NodeTreeType* tree, AxisDef*) {
    return AllocTotalNode(tree, -1, -1, 0, 0, 1, 1, 7400, NodeText::none(), NodeText::fromText("Everything"),
                          NodeText::none(), 0) >= 0;
}
// Stands for an axis kind whose creation fails, which AxisBuild has to turn into a null tree.
bool createFails(NodeTreeType*, AxisDef*) {
    return false;
}

TEST(AxisTreeTest, SingleNodeWithoutHeaderShowsItsTotalOutsideTheListFamilies) {
    AxisFuncType kinds[2];
    kinds[0].axisKind = 90;
    kinds[0].create = createTotalOnly;
    kinds[1].axisKind = 91;
    kinds[1].create = createFails;
    RptAxisListAdd(&kinds[0]);
    RptAxisListAdd(&kinds[1]);
    // Only family 1 shows the lone node's total text as its header. The text is moved, so the
    // total label becomes empty; families 0 and 5 leave it where it was.
    for (int16_t family : {0, 1, 5}) {
        ReportDefType report;
        RptMgrAllocReportEssentials(&report);
        AxisDef def;
        def.axisKind = 90;
        def.reportFamily = family;
        std::unique_ptr<NodeTreeType> tree = AxisBuild(&report, &def);
        ASSERT_TRUE(tree);
        const bool moved = family == 1;
        EXPECT_EQ(tree->nodes[0].headerLabel.kind, moved ? kLabelText : kLabelNone) << family;
        EXPECT_EQ(tree->nodes[0].totalLabel.kind, moved ? kLabelNone : kLabelText) << family;
        // Nothing on this axis stands for retained earnings, and -1 says so; 0 would name the
        // first node.
        EXPECT_EQ(tree->retEarnNode, -1);
        DestroyAxis(std::move(tree));
    }
    ReportDefType report;
    AxisDef def;
    def.axisKind = 91;
    // A failing create function and a kind that was never registered both end in null, so a caller
    // has one check to make.
    EXPECT_FALSE(AxisBuild(&report, &def));
    def.axisKind = 92; // nothing registered
    EXPECT_FALSE(AxisBuild(&report, &def));
}

TEST(AxisTreeTest, CollapseWarnsOnlyWhenCollapsingWithoutSubLevels) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    TreeFixture f;
    AllocTotalNode(&f.tree, -1, -1, 0, 0, 26, 0, 7400, NodeText::none(), NodeText::none(), NodeText::none(),
                   0);
    // Expanding a tree without sub-levels is silent even when the last argument permits a warning.
    AxisExpandCollapse(&f.tree, false, true);
    EXPECT_EQ(alerts.shown.size(), 0);
    AxisExpandCollapse(&f.tree, true, true);
    ASSERT_EQ(alerts.shown.size(), 1);
    // The warning does not stop the work: the node is marked collapsed all the same.
    EXPECT_EQ(f.tree.nodes[0].collapsed, 1);
    // With the last argument false the same collapse adds no alert.
    AxisExpandCollapse(&f.tree, true, false);
    EXPECT_EQ(alerts.shown.size(), 1);
    // A tree without nodes must pass through both calls unharmed, and hiding reports that nothing
    // changed.
    NodeTreeType empty;
    AxisExpandCollapse(&empty, true, false);
    EXPECT_FALSE(HideInactiveNodes(&empty));
}

TEST(AxisTreeTest, HidesNodesWithoutLinesOrBeginningBalances) {
    TreeFixture f;
    // A node with lines or a beginning balance stays. Without either, line class 1 protects it
    // only at indent 0, as the fourth and fifth rows show, while class 2 protects it at indent 1
    // as well.
    const struct {
        uint32_t txCount;
        int32_t begBal;
        int16_t lineClass;
        int16_t indent;
        uint8_t hidden;
    } rows[] = {
        {0, 0, 0, 0, 1}, {2, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 1, 1, 1}, {0, 0, 2, 1, 0},
    };
    for (const auto& row : rows) {
        const int32_t i = AllocNode(&f.tree);
        // Taken after AllocNode and used only until the next one, since growing the array can move
        // the nodes.
        Node& n = f.tree.nodes[size_t(i)];
        n.txCount = row.txCount;
        n.begBalCount = row.begBal;
        n.lineClass = row.lineClass;
        n.indent = row.indent;
    }
    EXPECT_TRUE(HideInactiveNodes(&f.tree));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(f.tree.nodes[i].hidden, rows[i].hidden) << i;
    // The result tells whether this call hid something, so a second run over the same nodes
    // answers false.
    EXPECT_FALSE(HideInactiveNodes(&f.tree));
}

TEST(AxisTreeTest, LineCountNeverGoesBelowZero) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    Node node;
    node.txCount = 1;
    // The count is unsigned, so going below zero would wrap to 4294967295. The first call goes
    // from 1 to 0 in silence; the second leaves 0 and raises the one alert.
    NodeDecTxCount(node);
    EXPECT_EQ(node.txCount, 0u);
    NodeDecTxCount(node);
    EXPECT_EQ(node.txCount, 0u);
    EXPECT_EQ(alerts.shown.size(), 1);
}

} // namespace
