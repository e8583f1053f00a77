/*
 * Width limits that QHeaderView cannot hold per column are kept as dynamic properties on the
 * header itself, so they live as long as it does. The setters write them, the getters fall back to
 * the header's general limits, and the three sums add up what the getters or the header report for
 * the visible columns. Columns are shown or hidden by matching model identifiers. The outline
 * functions work on column 0 indexes and whole selected rows, and share one test of whether an
 * item has a row on show.
 */
#include "core/ui/TableExtensions.h"

#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>

#include <algorithm>
#include <optional>

namespace {

// Each property holds a map from the column number, written as text because QVariantMap has string
// keys, to a width.
constexpr const char* kMinWidths = "tfColumnMinWidths";
constexpr const char* kMaxWidths = "tfColumnMaxWidths";

void setWidth(QHeaderView* header, const char* key, int column, int width) {
    // toMap() gives a copy, so the changed map has to be set on the header again or the new width
    // would be lost.
    QVariantMap widths = header->property(key).toMap();
    widths.insert(QString::number(column), width);
    header->setProperty(key, widths);
}

std::optional<int> width(const QHeaderView* header, const char* key, int column) {
    const QVariant w = header->property(key).toMap().value(QString::number(column));
    // A missing entry gives nullopt rather than 0, so that a stored width of 0 still counts as
    // set.
    return w.isValid() ? std::optional<int>(w.toInt()) : std::nullopt;
}

template <class Width>
float sumOfVisible(const QHeaderView* header, bool verticalGrid, Width widthOf) {
    float total = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            total += float(widthOf(c));
    // With the grid, visible columns of 50 and 80 and a hidden one of 40 give 50 + 80 + 3 = 133.
    return verticalGrid ? total + float(header->count()) : total;
}

} // namespace

void setColumnMinWidth(QHeaderView* header, int column, int w) {
    setWidth(header, kMinWidths, column, w);
}
void setColumnMaxWidth(QHeaderView* header, int column, int w) {
    setWidth(header, kMaxWidths, column, w);
}
int columnMinWidth(const QHeaderView* header, int column) {
    return width(header, kMinWidths, column).value_or(header->minimumSectionSize());
}
int columnMaxWidth(const QHeaderView* header, int column) {
    return width(header, kMaxWidths, column).value_or(header->maximumSectionSize());
}

float minWidthWithVerticalGrid(const QHeaderView* header, bool verticalGrid) {
    return sumOfVisible(header, verticalGrid, [&](int c) { return columnMinWidth(header, c); });
}
float widthWithVerticalGrid(const QHeaderView* header, bool verticalGrid) {
    return sumOfVisible(header, verticalGrid, [&](int c) { return header->sectionSize(c); });
}
float maxWidthWithVerticalGrid(const QHeaderView* header, bool verticalGrid) {
    return sumOfVisible(header, verticalGrid, [&](int c) { return columnMaxWidth(header, c); });
}

QString columnIdentifier(const QHeaderView* header, int column) {
    const QAbstractItemModel* model = header->model();
    if (!model)
        return QString();
    const QVariant id = model->headerData(column, header->orientation(), kColumnIdentifierRole);
    // The display text stands in only when the model gives nothing for the role; a valid but empty
    // identifier is returned as it is.
    return id.isValid() ? id.toString() : model->headerData(column, header->orientation()).toString();
}

void revealColumnsWithIdentifiers(QHeaderView* header, const QSet<QString>& identifiers) {
    for (int c = 0; c < header->count(); ++c) {
        const bool shown = identifiers.contains(columnIdentifier(header, c));
        // True when the column is hidden but wanted, or visible but unwanted; a column already in
        // the right state is left alone.
        if (header->isSectionHidden(c) == shown)
            header->setSectionHidden(c, !shown);
    }
}

// ---- Outlines ------------------------------------------------------------------------------------------

bool outlineHasRowForItem(const QTreeView* outline, const QModelIndex& item) {
    if (!item.isValid() || item.model() != outline->model())
        return false;
    // Climbs from the item to its top-level ancestor: one hidden row or one collapsed parent on
    // the way is enough to say no.
    for (QModelIndex i = item.siblingAtColumn(0); i.isValid(); i = i.parent()) {
        if (outline->isRowHidden(i.row(), i.parent()))
            return false;
        if (i.parent().isValid() && !outline->isExpanded(i.parent()))
            return false;
    }
    return true;
}

QModelIndex selectedItem(const QTreeView* outline) {
    const QItemSelectionModel* selection = outline->selectionModel();
    if (!selection)
        return QModelIndex();
    // The current index can sit on a row that is not selected, so it counts only after the check
    // below; otherwise the topmost selected row is taken.
    const QModelIndex current = selection->currentIndex().siblingAtColumn(0);
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return current;
    const QModelIndexList items = allSelectedItems(outline);
    return items.isEmpty() ? QModelIndex() : items.first();
}

QModelIndexList allSelectedItems(const QTreeView* outline) {
    QModelIndexList items;
    const QItemSelectionModel* selection = outline->selectionModel();
    if (!selection || !outline->model())
        return items;
    // Walk the rows the outline shows, top to bottom.
    for (QModelIndex row = outline->model()->index(0, 0, outline->rootIndex()); row.isValid();
         row = outline->indexBelow(row)) {
        // indexBelow steps over the rows on show, so a selected row inside a collapsed branch is
        // not listed.
        if (selection->isRowSelected(row.row(), row.parent()))
            items << row;
    }
    return items;
}

void selectItems(QTreeView* outline, const QModelIndexList& items, bool extendSelection) {
    QItemSelectionModel* selection = outline->selectionModel();
    if (!selection)
        return;
    if (!extendSelection)
        selection->clearSelection();
    // The rows are gathered first and selected in one call, so listeners hear of the added rows
    // once and not item by item. Column 0 is enough, as the Rows flag widens it to the full row.
    QItemSelection rows;
    for (const QModelIndex& item : items)
        if (outlineHasRowForItem(outline, item))
            rows.select(item.siblingAtColumn(0), item.siblingAtColumn(0));
    if (!rows.isEmpty())
        selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

Qt::DropActions MyOutlineView::draggingSourceOperationMaskForLocal(bool local) {
    return local ? Qt::CopyAction | Qt::MoveAction | Qt::LinkAction : Qt::CopyAction;
}

void MyOutlineView::startDrag(Qt::DropActions supportedActions) {
    const QModelIndexList dragged = selectedIndexes();
    if (dragged.isEmpty() || !model())
        return;
    QMimeData* data = model()->mimeData(dragged);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The result of exec is ignored on purpose of the class's rule: QTreeView's inherited
    // startDrag would remove the dragged rows after a move. The drag owns the mime data, and Qt
    // disposes of the drag itself.
    drag->exec(supportedActions & draggingSourceOperationMaskForLocal(true), defaultDropAction());
}
