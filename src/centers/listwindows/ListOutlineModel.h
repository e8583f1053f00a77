#pragma once

// The outline of a list window as an item model: one row per node of the logic's arrangement, columns as
// the list names them. Inactive entries read in the disabled text colour; a row's tooltip is the list's.
// Moves are internal drags of a private type that carries no data: the dragged entry stays with the logic.

#include "centers/listwindows/ListWindowLogic.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <functional>

namespace centers {

inline constexpr char kListDragDropMimeType[] = "application/x-tallyfold-list-move";
// The key of the "Sync" column: its header shows the sync picture and a synced entry's cell shows it too.
inline constexpr char kListSyncColumnKey[] = "isSynced";

struct ListColumn {
    QString title;
    QString key; // empty: the row's own text
    // A picture the header shows beside (or instead of) the title.
    QIcon headerIcon = {};
    // The cell's value when the list reads it itself (a key of another kind's entry, a picture); the
    // key is then only the column's identifier.
    std::function<QVariant(const EdListItem& entry, int role)> value = {};
    // The column's first width in pixels (0: the view's own).
    int width = 0;
    // Until the user sizes the columns, the column is as wide as its widest cell, never narrower than its
    // first width.
    bool fitsCells = false;
};

class ListOutlineModel : public QAbstractItemModel {
public:
    ListOutlineModel(ListWindowLogic& logic, std::vector<ListColumn> columns, QObject* parent = nullptr);

    // The logic's arrangement changes / changed (the window's view forwards these).
    void beginRearrange() { beginResetModel(); }
    void endRearrange() { endResetModel(); }
    void nodeChanged(ObjectFilterProxy* node);

    ObjectFilterProxy* nodeForIndex(const QModelIndex& index) const;
    QModelIndex indexForNode(const ObjectFilterProxy* node, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

    // Cards and other outside data come as copies.
    Qt::DropActions supportedDropActions() const override {
        return m_logic.externalDropTypes().isEmpty() ? Qt::MoveAction : Qt::MoveAction | Qt::CopyAction;
    }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    ListWindowLogic& m_logic;
    std::vector<ListColumn> m_columns;
};

} // namespace centers
