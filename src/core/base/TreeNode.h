#pragma once

// Nodes of the trees behind outlines and source lists: each node holds one represented object (a list
// entry, a filter ...) and owns its children.

#include <QIcon>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TFTreeNode {
public:
    explicit TFTreeNode(QVariant representedObject = QVariant());
    virtual ~TFTreeNode();
    TFTreeNode(const TFTreeNode&) = delete;
    TFTreeNode& operator=(const TFTreeNode&) = delete;

    const QVariant& representedObject() const { return representedObject_; }
    void setRepresentedObject(QVariant object) { representedObject_ = std::move(object); }
    TFTreeNode* parentNode() const { return parent_; }
    const std::vector<std::unique_ptr<TFTreeNode>>& childNodes() const { return children_; }
    // Takes the child and answers it.
    TFTreeNode* addChild(std::unique_ptr<TFTreeNode> child);
    template <class Node = TFTreeNode, class... Args>
    Node* emplaceChild(Args&&... args) {
        auto child = std::make_unique<Node>(std::forward<Args>(args)...);
        Node* raw = child.get();
        addChild(std::move(child));
        return raw;
    }

    // Node equality; the very same node unless a subclass says otherwise.
    virtual bool isEqual(const TFTreeNode& other) const { return this == &other; }
    // The list entry's 16-bit identifier of the represented object: an integer, or an object with the
    // property "itemID"; none otherwise.
    virtual std::optional<int16_t> itemID() const;

    // Every descendant, depth first in child order: each child, then that child's descendants.
    void addDescendantsToArray(std::vector<TFTreeNode*>& nodes) const;
    std::vector<TFTreeNode*> treeNodeDescendants() const;
    QVariantList treeNodeDescendantsAsRepresentedObjects() const;
    // True when the node is equal to the parent or to any ancestor above it; false for a root.
    bool hasAncestor(const TFTreeNode& node) const;
    // 0 for a leaf, else 1 plus the largest value among the children.
    int32_t maxDescendantLevels() const;
    // Pre-order: the item identifier of each node that has one is written at the cursor, which moves on by
    // one. Nothing is written past the end of the array; answers the cursor after the walk.
    std::size_t visitNodes(std::span<int16_t> identifiers, std::size_t cursor = 0) const;

private:
    QVariant representedObject_;
    TFTreeNode* parent_ = nullptr;
    std::vector<std::unique_ptr<TFTreeNode>> children_;
};

// A node of a source list (the filter sidebars of the centre and list windows): the text shown, an icon
// and the filter that selecting the node applies to the list beside it.
class SourceListTreeNode : public TFTreeNode {
public:
    using Predicate = std::function<bool(const QVariant& entry)>;

    explicit SourceListTreeNode(QString title, QIcon icon = QIcon(), Predicate predicate = {});

    const QString& title() const { return title_; }
    void setTitle(QString title) { title_ = std::move(title); }
    const QIcon& icon() const { return icon_; }
    void setIcon(QIcon icon) { icon_ = std::move(icon); }
    const Predicate& predicate() const { return predicate_; }
    void setPredicate(Predicate predicate) { predicate_ = std::move(predicate); }

private:
    QString title_;
    QIcon icon_;
    Predicate predicate_;
};
