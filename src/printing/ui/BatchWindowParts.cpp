#include "printing/ui/BatchWindowParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace batchwindow {

QTableWidgetItem* cell(const QString& text, bool right) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QTableWidgetItem* markCell(bool on) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

SelectionButtons addSelectionButtons(QWidget* owner, QVBoxLayout* layout) {
    auto* buttons = new QHBoxLayout;
    SelectionButtons b{new QPushButton(QStringLiteral("Select All"), owner),
                       new QPushButton(QStringLiteral("Select None"), owner),
                       new QPushButton(QStringLiteral("Cancel"), owner),
                       new QPushButton(QStringLiteral("OK"), owner)};
    b.ok->setObjectName(QStringLiteral("okButton"));
    b.ok->setDefault(true);
    buttons->addWidget(b.all);
    buttons->addWidget(b.none);
    buttons->addStretch();
    buttons->addWidget(b.cancel);
    buttons->addWidget(b.ok);
    layout->addLayout(buttons);
    return b;
}

QTableWidget* makeTable(QWidget* owner, const QStringList& columns) {
    auto* table = new QTableWidget(0, int(columns.size()), owner);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    return table;
}

bool handleTableKey(QTableWidget* table, QEvent* event, const std::function<void(int row)>& toggle,
                    const std::function<void()>& remove) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Space) {
        toggle(table->currentRow());
        return true;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        remove();
        return true;
    }
    return false;
}

} // namespace batchwindow
