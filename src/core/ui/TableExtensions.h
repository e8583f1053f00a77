#pragma once

// What the centre and list windows need of their tables and outlines: widths of the columns, showing only
// the columns a user chose, the selection of an outline by item, and drags out of an outline.

#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QTreeView>

class QHeaderView;
class QTableView;

// The header data role that carries a column's identifier (the display text when it has none).
inline constexpr int kColumnIdentifierRole = Qt::UserRole + 0x7F01;

// Minimum and maximum widths of single columns (the header's own limits when none were set).
void setColumnMinWidth(QHeaderView* header, int column, int width);
void setColumnMaxWidth(QHeaderView* header, int column, int width);
int columnMinWidth(const QHeaderView* header, int column);
int columnMaxWidth(const QHeaderView* header, int column);

// Sums of the visible columns' minimum, current and maximum widths; with the grid one point more for
// every column, hidden ones included.
float minWidthWithVerticalGrid(const QHeaderView* header, bool verticalGrid);
float widthWithVerticalGrid(const QHeaderView* header, bool verticalGrid);
float maxWidthWithVerticalGrid(const QHeaderView* header, bool verticalGrid);
// Shows exactly the columns whose identifiers are given and hides every other.
void revealColumnsWithIdentifiers(QHeaderView* header, const QSet<QString>& identifiers);
QString columnIdentifier(const QHeaderView* header, int column);

// True when the outline shows a row for the item (every branch above it is expanded, no row is hidden).
bool outlineHasRowForItem(const QTreeView* outline, const QModelIndex& item);
// The item of the selected row (the current one when it is selected); invalid when no row is selected.
QModelIndex selectedItem(const QTreeView* outline);
// The items of all selected rows in row order.
QModelIndexList allSelectedItems(const QTreeView* outline);
// Selects, in one step, the rows of those items that the outline shows; without extending, the selection is
// cleared first.
void selectItems(QTreeView* outline, const QModelIndexList& items, bool extendSelection);

// An outline that never removes what it drags: a move inside the program is carried out by the drop, and a
// drag to another program is a copy.
class MyOutlineView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    static Qt::DropActions draggingSourceOperationMaskForLocal(bool local);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};
