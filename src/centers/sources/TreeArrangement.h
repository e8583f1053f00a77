#pragma once

// The tree that centers and list windows show: list entries turned into a tree of proxy nodes under their
// parents (or all at the top in flat mode), then sorted at every level. Nodes are made anew at every
// arrangement, so whatever must outlive one (a selection, a dragged row, an undo action) holds entries and
// finds their node through representedObjectMap when it runs.

#include "objects/EdListItem.h"
#include "store/KeyValuePredicate.h"

#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace centers {

using objects::EdListItem;
using objects::EdListItemPtr;

// One entry in the tree; the root stands for no entry. Any key is the entry's value for it.
class ObjectFilterProxy {
public:
    explicit ObjectFilterProxy(EdListItemPtr entry) : m_entry(std::move(entry)) {}

    const EdListItemPtr& representedObject() const { return m_entry; }
    ObjectFilterProxy* parentNode() const { return m_parent; }
    const std::vector<ObjectFilterProxy*>& childNodes() const { return m_children; }
    bool isLeaf() const { return m_children.empty(); }
    // The node's row under its parent; -1 for the root.
    int indexInParent() const;
    QVariant valueForKey(const QString& key) const;

private:
    friend class ProxyFilterController;
    friend class TreeArrangementController;
    EdListItemPtr m_entry;
    ObjectFilterProxy* m_parent = nullptr;
    std::vector<ObjectFilterProxy*> m_children;
    // The row last found; checked on each read, so a reordered level renumbers itself once.
    mutable int m_row = -1;
};

class ProxyFilterController {
public:
    // How an entry's parent is found; by default the entry's own parent (through the objects manager).
    using ParentOf = std::function<EdListItemPtr(const EdListItem&)>;
    explicit ProxyFilterController(ParentOf parentOf = {});
    ProxyFilterController(const ProxyFilterController&) = delete;
    ProxyFilterController& operator=(const ProxyFilterController&) = delete;

    bool flatMode() const { return m_flatMode; }
    // False when the mode is the same already (nothing to rearrange).
    bool setFlatMode(bool flat);

    // Builds the tree anew: in tree mode every entry under its real parents, which are shown even when
    // they are not among the entries; in flat mode every entry at the top level. Answers the top level.
    const std::vector<ObjectFilterProxy*>& arrangeObjects(const std::vector<EdListItemPtr>& entries);
    const std::vector<ObjectFilterProxy*>& topLevel() const { return m_root->m_children; }
    ObjectFilterProxy* root() const { return m_root.get(); }
    // The node of an entry in the current tree; none when it is not shown.
    ObjectFilterProxy* nodeFor(const EdListItem* entry) const { return m_map.value(entry, nullptr); }
    const QHash<const EdListItem*, ObjectFilterProxy*>& representedObjectMap() const { return m_map; }

private:
    ParentOf m_parentOf;
    bool m_flatMode = false;
    std::unique_ptr<ObjectFilterProxy> m_root;
    std::deque<ObjectFilterProxy> m_nodes; // in blocks: a long list is not one allocation a node
    QHash<const EdListItem*, ObjectFilterProxy*> m_map;
};

// The key of the user's own order.
inline const QString kManualSortIndexKey = QStringLiteral("manualSortIndex");

class TreeArrangementController {
public:
    // Starts in manual order.
    TreeArrangementController(QString hierarchicalNameKey, QString flatNameKey);

    const QString& hierarchicalNameKey() const { return m_hierarchicalNameKey; }
    const QString& flatNameKey() const { return m_flatNameKey; }
    const QList<store::SortDescriptor>& sortDescriptors() const { return m_sort; }
    void setSortDescriptors(QList<store::SortDescriptor> sort) { m_sort = std::move(sort); }
    // Whether the first descriptor is the manual order.
    bool manualSortModeSelected() const;
    // On: the manual order; off: the given column's own descriptor.
    void setManualSortModeSelected(bool manual, const store::SortDescriptor& columnPrototype);
    // The descriptors in use: in flat mode out of manual order, the hierarchical name key becomes the flat
    // name key at the same place, with the same direction and comparison.
    QList<store::SortDescriptor> effectiveDescriptors(bool flatMode) const;

    // Sorts every level of the proxies' tree in place; ties go by record number. Answers the top level.
    const std::vector<ObjectFilterProxy*>& arrangeObjects(ProxyFilterController& proxies) const;

private:
    QString m_hierarchicalNameKey, m_flatNameKey;
    QList<store::SortDescriptor> m_sort;
};

} // namespace centers
