/*
 * Implements tree nodes that own their children and know their parent through a plain pointer.
 * addChild sets both links, and the walks rely on them: the descendant, depth and identifier walks
 * recurse through children_, while hasAncestor climbs parent_. Identifiers come from the virtual
 * itemID, so a subclass can supply its own.
 */
#include "core/base/TreeNode.h"

#include <QObject>

TFTreeNode::TFTreeNode(QVariant representedObject) : representedObject_(std::move(representedObject)) {}

TFTreeNode::~TFTreeNode() = default;

TFTreeNode* TFTreeNode::addChild(std::unique_ptr<TFTreeNode> child) {
    if (!child)
        return nullptr;
    // Set before the move below, which leaves child null. The node itself does not move in memory,
    // so the answered pointer stays good when children_ grows.
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

std::optional<int16_t> TFTreeNode::itemID() const {
    const QVariant& v = representedObject_;
    if (!v.isValid())
        return std::nullopt;
    if (v.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        if (const QObject* object = v.value<QObject*>()) {
            const QVariant id = object->property("itemID");
            if (id.isValid())
                return int16_t(id.toInt());
        }
        return std::nullopt;
    }
    // Only these integer types count; a string such as "12" gives none, though QVariant could
    // convert it.
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return int16_t(v.toInt());
    default:
        return std::nullopt;
    }
}

void TFTreeNode::addDescendantsToArray(std::vector<TFTreeNode*>& nodes) const {
    for (const auto& child : children_) {
        nodes.push_back(child.get());
        child->addDescendantsToArray(nodes);
    }
}

std::vector<TFTreeNode*> TFTreeNode::treeNodeDescendants() const {
    std::vector<TFTreeNode*> nodes;
    addDescendantsToArray(nodes);
    return nodes;
}

QVariantList TFTreeNode::treeNodeDescendantsAsRepresentedObjects() const {
    QVariantList objects;
    for (const TFTreeNode* node : treeNodeDescendants())
        objects << node->representedObject();
    return objects;
}

bool TFTreeNode::hasAncestor(const TFTreeNode& node) const {
    for (const TFTreeNode* p = parent_; p; p = p->parent_)
        if (node.isEqual(*p))
            return true;
    return false;
}

int32_t TFTreeNode::maxDescendantLevels() const {
    // Starting at -1 makes a leaf 0; a node whose children are all leaves gives 1.
    int32_t deepest = -1;
    for (const auto& child : children_)
        deepest = std::max(deepest, child->maxDescendantLevels());
    return deepest + 1;
}

std::size_t TFTreeNode::visitNodes(std::span<int16_t> identifiers, std::size_t cursor) const {
    if (const std::optional<int16_t> id = itemID(); id && cursor < identifiers.size())
        identifiers[cursor++] = *id;
    // The cursor is handed from child to child. With room for two and identifiers 5, 6, 7 in walk
    // order, 5 and 6 are written and the answer is 2.
    for (const auto& child : children_)
        cursor = child->visitNodes(identifiers, cursor);
    return cursor;
}

SourceListTreeNode::SourceListTreeNode(QString title, QIcon icon, Predicate predicate)
    : title_(std::move(title)), icon_(std::move(icon)), predicate_(std::move(predicate)) {}
