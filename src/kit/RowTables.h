#pragma once

// A table view over whole rows: one row chosen at a time, nothing typed into its cells, no row numbers,
// sorted by clicking a column (unsorted at first), the last column taking the rest of the width.

#include <QVariant>

class QAbstractItemModel;
class QTableView;

void SetUpRowTable(QTableView* table, QAbstractItemModel* model);

// The font role of a row: bold for a sum row, the view's own font for the others.
QVariant SumRowFont(bool sumRow);
