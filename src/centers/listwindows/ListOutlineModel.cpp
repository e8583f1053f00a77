/*
 * Shows the logic's node tree to Qt's views without holding rows of its own: an index's internal
 * pointer is the node itself, and the invalid index stands for the logic's root. Since indexes
 * carry raw node pointers, a new arrangement has to happen between beginRearrange() and
 * endRearrange(), which reset the model. Cell values come from the column's own reader, the sync
 * picture or the entry, in that order. Drags and drops are handed to the logic, which checks and
 * makes the move.
 */
#include "centers/listwindows/ListOutlineModel.h"

#include "core/base/AppServices.h"

#include <QColor>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QPalette>

namespace centers {

ListOutlineModel::ListOutlineModel(ListWindowLogic& logic, std::vector<ListColumn> columns, QObject* parent)
    : QAbstractItemModel(parent), m_logic(logic), m_columns(std::move(columns)) {
    // An empty column list becomes one default column; its empty key makes data() show the row's
    // own text, so there is always a column 0.
    if (m_columns.empty())
        m_columns.push_back({});
}

ObjectFilterProxy* ListOutlineModel::nodeForIndex(const QModelIndex& index) const {
    return index.isValid() ? static_cast<ObjectFilterProxy*>(index.internalPointer()) : m_logic.root();
}

// The root has neither entry nor parent and so maps to the invalid index, Qt's sign for the top
// level. parent() relies on this for top-level rows.
QModelIndex ListOutlineModel::indexForNode(const ObjectFilterProxy* node, int column) const {
    if (!node || !node->representedObject() || !node->parentNode())
        return {};
    return createIndex(node->indexInParent(), column, const_cast<ObjectFilterProxy*>(node));
}

// The signal spans the first to the last column, so the whole row is redrawn; a node that maps to
// no index is passed over.
void ListOutlineModel::nodeChanged(ObjectFilterProxy* node) {
    const QModelIndex first = indexForNode(node, 0);
    if (first.isValid())
        Q_EMIT dataChanged(first, indexForNode(node, columnCount() - 1));
}

QModelIndex ListOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    const ObjectFilterProxy* p = nodeForIndex(parent);
    if (!p || row < 0 || column < 0 || column >= columnCount() || size_t(row) >= p->childNodes().size())
        return {};
    return createIndex(row, column, p->childNodes()[size_t(row)]);
}

QModelIndex ListOutlineModel::parent(const QModelIndex& child) const {
    const ObjectFilterProxy* n = child.isValid() ? nodeForIndex(child) : nullptr;
    return n ? indexForNode(n->parentNode()) : QModelIndex();
}

// Children hang below column 0 alone, as Qt's tree models do by convention; for the other columns
// the count is 0.
int ListOutlineModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const ObjectFilterProxy* p = nodeForIndex(parent);
    return p ? int(p->childNodes().size()) : 0;
}

int ListOutlineModel::columnCount(const QModelIndex&) const {
    return int(m_columns.size());
}

bool ListOutlineModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant ListOutlineModel::data(const QModelIndex& index, int role) const {
    const ObjectFilterProxy* n = index.isValid() ? nodeForIndex(index) : nullptr;
    if (!n || !n->representedObject())
        return {};
    const EdListItem& entry = *n->representedObject();
    const ListColumn& column = m_columns[size_t(index.column())];
    // For these three roles the column's reader has the last word, even when it returns nothing.
    // Other roles, such as the grey text of inactive entries, still fall through to the code
    // below.
    if (column.value && (role == Qt::DisplayRole || role == Qt::DecorationRole || role == Qt::FontRole))
        return column.value(entry, role);
    // A column's own tool tip comes before the row's.
    if (column.value && role == Qt::ToolTipRole)
        if (QVariant tip = column.value(entry, role); tip.isValid())
            return tip;
    // The sync column shows its picture or nothing: the plain true or false value must not appear
    // as text, so every other role ends here.
    if (column.key == QLatin1String(kListSyncColumnKey)) {
        const bool synced = entry.valueForKey(column.key).toBool();
        if (role == Qt::DecorationRole && synced)
            return QIcon(QStringLiteral(":/bundle/syncicon.png"));
        if (role == Qt::ToolTipRole && synced)
            return AppServices::localizedString(QStringLiteral("Synced with Address Book"));
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return column.key.isEmpty() ? m_logic.rowText(entry) : entry.valueForKey(column.key);
    case Qt::ToolTipRole: {
        const QString tip = m_logic.rowToolTip(entry);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::ForegroundRole:
        if (entry.getIsActive())
            return {};
        // Without a GUI application (a headless run) there is no palette to read.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return QColor(Qt::gray);
    default:
        return {};
    }
}

QVariant ListOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const ListColumn& column = m_columns[size_t(section)];
    if (column.key == QLatin1String(kListSyncColumnKey))
        return role == Qt::DecorationRole ? QVariant(QIcon(QStringLiteral(":/bundle/syncicon.png")))
                                          : QVariant();
    if (role == Qt::DecorationRole && !column.headerIcon.isNull())
        return column.headerIcon;
    return role == Qt::DisplayRole ? QVariant(column.title) : QVariant();
}

// The invalid index is the area outside the rows, where a drop means the top level. It accepts
// drops when either own moves or outside data are possible; the rows themselves accept them only
// while entries can be moved.
Qt::ItemFlags ListOutlineModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!index.isValid())
        return m_logic.canDragAndDrop() || !m_logic.externalDropTypes().isEmpty() ? Qt::ItemIsDropEnabled
                                                                                  : Qt::NoItemFlags;
    if (m_logic.canDragAndDrop())
        f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return f;
}

QStringList ListOutlineModel::mimeTypes() const {
    return QStringList{QString::fromLatin1(kListDragDropMimeType)} + m_logic.externalDropTypes();
}

QMimeData* ListOutlineModel::mimeData(const QModelIndexList& indexes) const {
    // A selected row arrives as one index per column, so taking column 0 alone counts each row
    // once. The dragged entry is remembered by beginDrag(); when that refuses, the null result
    // keeps Qt from starting a drag.
    std::vector<ObjectFilterProxy*> nodes;
    for (const QModelIndex& i : indexes)
        if (i.isValid() && i.column() == 0)
            nodes.push_back(nodeForIndex(i));
    if (!m_logic.beginDrag(nodes))
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kListDragDropMimeType), QByteArray());
    return data;
}

bool ListOutlineModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                       const QModelIndex& parent) const {
    if (data && !data->hasFormat(QString::fromLatin1(kListDragDropMimeType)))
        return m_logic.canDropExternal(*data);
    // Only our own moves: a drop from another window or program is refused.
    if (!data || action != Qt::MoveAction || !data->hasFormat(QString::fromLatin1(kListDragDropMimeType)))
        return false;
    // validateDrop() may rewrite both arguments, turning row -1 (a drop on the row itself) into a
    // real place. Here they are copies, as this is only a question and the answer is all that
    // counts.
    ObjectFilterProxy* p = parent.isValid() ? nodeForIndex(parent) : nullptr;
    int childIndex = row;
    return m_logic.validateDrop(p, childIndex);
}

bool ListOutlineModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                    const QModelIndex& parent) {
    // Asking again also turns away null data, which the code below goes on to dereference.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    if (!data->hasFormat(QString::fromLatin1(kListDragDropMimeType))) {
        m_logic.dropExternal(*data);
        return false;
    }
    // The row goes over as Qt gave it, -1 included, because acceptDrop() validates again and
    // settles the place itself.
    m_logic.acceptDrop(parent.isValid() ? nodeForIndex(parent) : nullptr, row);
    // The logic has moved the entry and arranged anew: the view removes nothing itself.
    return false;
}

} // namespace centers
