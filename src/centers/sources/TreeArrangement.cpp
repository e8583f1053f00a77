#include "centers/sources/TreeArrangement.h"

#include <algorithm>
#include <limits>

namespace centers {

int ObjectFilterProxy::indexInParent() const {
    if (!m_parent)
        return -1;
    const auto& siblings = m_parent->m_children;
    if (m_row >= 0 && size_t(m_row) < siblings.size() && siblings[size_t(m_row)] == this)
        return m_row;
    // A level changed since: every sibling learns its row at once, so a walk over a level stays linear.
    m_row = -1;
    for (size_t i = 0; i < siblings.size(); ++i)
        siblings[i]->m_row = int(i);
    return m_row;
}

QVariant ObjectFilterProxy::valueForKey(const QString& key) const {
    return m_entry ? m_entry->valueForKey(key) : QVariant();
}

ProxyFilterController::ProxyFilterController(ParentOf parentOf)
    : m_parentOf(parentOf ? std::move(parentOf) : ParentOf([](const EdListItem& e) { return e.parent(); })),
      m_root(std::make_unique<ObjectFilterProxy>(nullptr)) {}

bool ProxyFilterController::setFlatMode(bool flat) {
    if (flat == m_flatMode)
        return false;
    m_flatMode = flat;
    return true;
}

const std::vector<ObjectFilterProxy*>&
ProxyFilterController::arrangeObjects(const std::vector<EdListItemPtr>& entries) {
    m_map.clear();
    m_root = std::make_unique<ObjectFilterProxy>(nullptr);
    m_nodes.clear();
    if (entries.empty())
        return m_root->m_children;

    // The entries to place, each once, with their ancestors in tree mode; a parent chain that comes back
    // on itself ends where it repeats, and the entry where it closed goes to the top level. Each placed
    // node's parent node sits at the same place in `parents` (none: the top level).
    std::vector<ObjectFilterProxy*> placed;
    std::vector<ObjectFilterProxy*> parents;
    placed.reserve(entries.size());
    parents.reserve(entries.size());
    m_map.reserve(qsizetype(entries.size()));
    // The node of an entry not yet placed; none for one placed already.
    auto add = [&](const EdListItemPtr& e) -> ObjectFilterProxy* {
        if (!e)
            return nullptr;
        const qsizetype before = m_map.size();
        ObjectFilterProxy*& slot = m_map[e.get()];
        if (m_map.size() == before)
            return nullptr;
        slot = &m_nodes.emplace_back(e);
        placed.push_back(slot);
        parents.push_back(nullptr);
        return slot;
    };
    // The chain walked up from one entry: a few levels, kept in one buffer for all entries.
    std::vector<const EdListItem*> chain;
    for (const EdListItemPtr& e : entries) {
        if (!add(e) || m_flatMode)
            continue;
        chain.assign(1, e.get());
        size_t childAt = placed.size() - 1;
        // Held by its node from here on.
        const EdListItem* child = e.get();
        for (EdListItemPtr p = m_parentOf(*child); p; p = m_parentOf(*child)) {
            if (std::find(chain.begin(), chain.end(), p.get()) != chain.end())
                break;
            chain.push_back(p.get());
            ObjectFilterProxy* made = add(p);
            parents[childAt] = made ? made : m_map.value(p.get());
            if (!made)
                break; // its own ancestors are known already
            childAt = placed.size() - 1;
            child = p.get();
        }
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        ObjectFilterProxy* node = placed[i];
        ObjectFilterProxy* parent = !m_flatMode && parents[i] ? parents[i] : m_root.get();
        // A node never hangs below itself, whatever the parent links say.
        for (ObjectFilterProxy* up = parent; up; up = up->m_parent) {
            if (up == node) {
                parent = m_root.get();
                break;
            }
        }
        node->m_parent = parent;
        parent->m_children.push_back(node);
    }
    return m_root->m_children;
}

TreeArrangementController::TreeArrangementController(QString hierarchicalNameKey, QString flatNameKey)
    : m_hierarchicalNameKey(std::move(hierarchicalNameKey)),
      m_flatNameKey(std::move(flatNameKey)), m_sort{{kManualSortIndexKey, true, QString()}} {}

bool TreeArrangementController::manualSortModeSelected() const {
    return !m_sort.isEmpty() && m_sort.front().keyPath == kManualSortIndexKey;
}

void TreeArrangementController::setManualSortModeSelected(bool manual,
                                                          const store::SortDescriptor& columnPrototype) {
    if (manual)
        m_sort = {{kManualSortIndexKey, true, QString()}};
    else
        m_sort = {columnPrototype};
}

QList<store::SortDescriptor> TreeArrangementController::effectiveDescriptors(bool flatMode) const {
    QList<store::SortDescriptor> sort = m_sort;
    if (flatMode && !manualSortModeSelected()) {
        for (store::SortDescriptor& d : sort)
            if (d.keyPath == m_hierarchicalNameKey)
                d.keyPath = m_flatNameKey;
    }
    return sort;
}

namespace {
using objects::ManualSortIndexer;
using ChildrenOf = std::function<std::vector<ObjectFilterProxy*>&(ObjectFilterProxy*)>;

qint16 recNumOf(const ObjectFilterProxy* n) {
    return n->representedObject() ? n->representedObject()->itemID() : qint16(0);
}

// The user's own order, the usual case: whole numbers compared directly, then the record number.
void sortLevelByManualIndex(std::vector<ObjectFilterProxy*>& nodes, bool ascending,
                            ManualSortIndexer& indexOf, const ChildrenOf& childrenOf) {
    struct Keyed {
        ObjectFilterProxy* node;
        int64_t index;
        qint16 recNum;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(nodes.size());
    for (ObjectFilterProxy* n : nodes) {
        const EdListItem* e = n->representedObject().get();
        // A node without an entry sorts first, as an empty value does.
        keyed.push_back({n, e ? int64_t(indexOf(*e)) : std::numeric_limits<int64_t>::min(), recNumOf(n)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
        if (a.index != b.index)
            return ascending ? a.index < b.index : a.index > b.index;
        return a.recNum < b.recNum;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        nodes[i] = keyed[i].node;
    for (ObjectFilterProxy* n : nodes)
        sortLevelByManualIndex(childrenOf(n), ascending, indexOf, childrenOf);
}

void sortLevel(std::vector<ObjectFilterProxy*>& nodes, const QList<store::SortDescriptor>& sort,
               const ChildrenOf& childrenOf) {
    // Each node's sort values are read once, not once per comparison.
    struct Keyed {
        ObjectFilterProxy* node;
        QVariantList values;
        qint16 recNum;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(nodes.size());
    for (ObjectFilterProxy* n : nodes) {
        Keyed k{n, {}, recNumOf(n)};
        for (const store::SortDescriptor& d : sort)
            k.values.push_back(n->valueForKey(d.keyPath));
        keyed.push_back(std::move(k));
    }
    QList<store::SortDescriptor> byIndex = sort;
    for (qsizetype i = 0; i < byIndex.size(); ++i)
        byIndex[i].keyPath = QString::number(i);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        const int c = store::compareByDescriptors(
            byIndex, [&a](const QString& i) { return a.values.value(i.toInt()); },
            [&b](const QString& i) { return b.values.value(i.toInt()); });
        return c != 0 ? c < 0 : a.recNum < b.recNum;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        nodes[i] = keyed[i].node;
    for (ObjectFilterProxy* n : nodes)
        sortLevel(childrenOf(n), sort, childrenOf);
}
} // namespace

const std::vector<ObjectFilterProxy*>&
TreeArrangementController::arrangeObjects(ProxyFilterController& proxies) const {
    const QList<store::SortDescriptor> sort = effectiveDescriptors(proxies.flatMode());
    ObjectFilterProxy* root = proxies.root();
    const ChildrenOf childrenOf = [](ObjectFilterProxy* n) -> std::vector<ObjectFilterProxy*>& {
        return n->m_children;
    };
    if (sort.size() == 1 && sort.front().keyPath == kManualSortIndexKey) {
        ManualSortIndexer indexOf(size_t(proxies.representedObjectMap().size()));
        sortLevelByManualIndex(root->m_children, sort.front().ascending, indexOf, childrenOf);
    } else {
        sortLevel(root->m_children, sort, childrenOf);
    }
    return root->m_children;
}

} // namespace centers
