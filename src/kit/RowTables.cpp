/*
 * Gives plain table views a common read-only, row-wise behaviour and supplies the font for sum
 * rows.
 */
#include "kit/RowTables.h"

#include <QFont>
#include <QHeaderView>
#include <QTableView>

void SetUpRowTable(QTableView* table, QAbstractItemModel* model) {
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->setSortingEnabled(true);
    // Section -1 means no column. This follows setSortingEnabled, which sorts at once by the
    // header's current section.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->horizontalHeader()->setStretchLastSection(true);
}

QVariant SumRowFont(bool sumRow) {
    if (!sumRow)
        return QVariant();
    QFont bold;
    bold.setBold(true);
    return bold;
}
