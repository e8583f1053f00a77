/*
 * Checks walking a tree of nodes that carry QVariant objects: descendants in order, depth,
 * ancestors and collecting identifiers into a fixed array. Two tests share the Tree fixture, whose
 * raw pointers refer to children created by emplaceChild below root. ValueNode overrides isEqual,
 * which hasAncestor relies on, and the last test covers nodes with a title, icon and predicate.
 */
#include "core/base/TreeNode.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// root (no object) - a (1) - a1 (2)
//                          - a2 (text, no identifier)
//                  - b (entry object with identifier 4)
struct Tree {
    TFTreeNode root;
    QObject entry;
    TFTreeNode* a;
    TFTreeNode* a1;
    TFTreeNode* a2;
    TFTreeNode* b;
    Tree() {
        // A QObject node gives its identifier through the itemID property, while a plain number is
        // its own identifier.
        entry.setProperty("itemID", 4);
        a = root.emplaceChild(QVariant(1));
        a1 = a->emplaceChild(QVariant(2));
        a2 = a->emplaceChild(QVariant(QStringLiteral("heading")));
        b = root.emplaceChild(QVariant::fromValue<QObject*>(&entry));
    }
};

// Nodes equal when their objects are.
class ValueNode : public TFTreeNode {
public:
    using TFTreeNode::TFTreeNode;
    bool isEqual(const TFTreeNode& other) const override {
        return representedObject() == other.representedObject();
    }
};

} // namespace

TEST(TreeNodeTest, DescendantsDepthAndAncestors) {
    Tree t;
    // Preorder: a node comes before its children, and root itself is left out.
    EXPECT_EQ(t.root.treeNodeDescendants(), (std::vector<TFTreeNode*>{t.a, t.a1, t.a2, t.b}));
    const QVariantList objects = t.root.treeNodeDescendantsAsRepresentedObjects();
    ASSERT_EQ(objects.size(), 4);
    EXPECT_EQ(objects[2].toString(), QStringLiteral("heading"));

    EXPECT_EQ(t.root.maxDescendantLevels(), 2);
    EXPECT_EQ(t.a->maxDescendantLevels(), 1);
    EXPECT_EQ(t.b->maxDescendantLevels(), 0);

    EXPECT_TRUE(t.a1->hasAncestor(t.root));
    EXPECT_TRUE(t.a1->hasAncestor(*t.a));
    EXPECT_FALSE(t.a1->hasAncestor(*t.b));
    EXPECT_FALSE(t.a1->hasAncestor(*t.a1));
    EXPECT_FALSE(t.root.hasAncestor(t.root));

    // Equality, not identity, decides.
    ValueNode outer(QVariant(7));
    ValueNode* inner = outer.emplaceChild<ValueNode>(QVariant(8));
    // It is not part of the tree, so only isEqual, by way of the equal value 7, can make it an
    // ancestor.
    const ValueNode lookalike(QVariant(7));
    EXPECT_TRUE(inner->hasAncestor(lookalike));
}

TEST(TreeNodeTest, VisitNodesWritesIdentifiersWithinTheArray) {
    Tree t;
    std::vector<int16_t> ids(5, -1);
    // Root and a2 have no identifier and take no slot, leaving three.
    EXPECT_EQ(t.root.visitNodes(ids), 3u);
    EXPECT_EQ(ids, (std::vector<int16_t>{1, 2, 4, -1, -1}));

    std::vector<int16_t> small(2, -1);
    EXPECT_EQ(t.root.visitNodes(small), 2u);
    EXPECT_EQ(small, (std::vector<int16_t>{1, 2}));

    // The starting node's own identifier is written too, and the result is the next free index: 3
    // + 2 = 5.
    EXPECT_EQ(t.a->visitNodes(ids, 3), 5u); // from a cursor
    EXPECT_EQ(ids[3], 1);
    EXPECT_EQ(ids[4], 2);
}

TEST(TreeNodeTest, SourceListNodes) {
    SourceListTreeNode all(QStringLiteral("All Customers"));
    EXPECT_EQ(all.title(), QStringLiteral("All Customers"));
    EXPECT_TRUE(all.icon().isNull());
    EXPECT_FALSE(all.predicate());
    auto* active = all.emplaceChild<SourceListTreeNode>(QStringLiteral("Active"), QIcon(),
                                                        [](const QVariant& v) { return v.toBool(); });
    EXPECT_TRUE(active->predicate()(true));
    EXPECT_EQ(all.maxDescendantLevels(), 1);
}
