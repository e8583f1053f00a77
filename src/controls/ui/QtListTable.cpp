/*
 * Shows a list as a table view inside the list's own widget and keeps the two in step. Changes by
 * the list come in through reload, selectRow and setFrame; a row picked by the user goes out
 * through takeRow to ListSelectItem. Both directions share syncing_, which stops a change from
 * being echoed back to the side it came from. An event filter on the host refits the table when
 * the host changes size.
 */
#include "controls/ui/QtListTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QWidget>

namespace {
// The check-mark column is as wide as its mark; the text takes the rest.
constexpr int kCheckColumnWidth = 10;
} // namespace

QtListTable::QtListTable(ListObj& list, QWidget& host, const ListTableSetup& setup)
    : list_(list), host_(&host), model_(list, setup.columns) {
    table_ = new QTableView(&host);
    table_->setObjectName(QStringLiteral("listTable"));
    table_->setModel(&model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setFrameShape(setup.border ? QFrame::StyledPanel : QFrame::NoFrame);
    table_->verticalHeader()->hide();
    // A row height of 0 or less becomes 1, so that rows never collapse.
    table_->verticalHeader()->setDefaultSectionSize(std::max<int>(list.rowHeight, 1));
    QHeaderView* header = table_->horizontalHeader();
    header->setVisible(setup.header);
    header->setStretchLastSection(true);
    // indexOf gives -1 when the setup has no such column, and no width is then fixed.
    const int check = int(setup.columns.indexOf(QStringLiteral("checkMark")));
    if (check >= 0) {
        header->setSectionResizeMode(check, QHeaderView::Fixed);
        table_->setColumnWidth(check, kCheckColumnWidth + 8);
    }
    table_->setFont(list.font);
    // Connected after setModel, because that call gives the view a new selection model. Losing the
    // current row is passed on as -1.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { takeRow(current.isValid() ? current.row() : -1); });
    // The first click has already been through takeRow, so a row that still differs from the
    // list's selection gets no double click.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.row() != list_.selection)
            return;
        // The middle of the cell goes from viewport to host to the host's parent: (40, 30) in the
        // host, with the host at (100, 50), becomes (140, 80).
        const QPointF point = QPointF(table_->viewport()->mapTo(host_, table_->visualRect(index).center())) +
                              QPointF(host_ ? host_->pos() : QPoint());
        // The word is the address of a local, good only until send returns.
        list_.send(kListDoubleClick, index.row(), reinterpret_cast<FormWord>(&point));
    });
    host.installEventFilter(this);
    setFrame(list.listRect);
    // Goes through selectRow so that the starting selection is not taken for a user's choice.
    selectRow(list.selection);
    table_->show();
}

// If the host went first, it has deleted the table as its child; both guarded pointers are then
// null and nothing is left to do.
QtListTable::~QtListTable() {
    if (host_)
        host_->removeEventFilter(this);
    delete table_.data();
}

// The selection is set after the model has reloaded, so that the row is checked against the new
// row count.
void QtListTable::reload() {
    model_.reload();
    selectRow(list_.selection);
}

// With the host at (20, 10), a frame at (20, 10) puts the table at (0, 0); what reaches past the
// host is cut off.
void QtListTable::setFrame(const QRectF& frame) {
    if (!table_ || !host_)
        return;
    // The list's rectangle is the form's; the table sits in the list's own view.
    table_->setGeometry(frame.translated(-QPointF(host_->pos())).toAlignedRect().intersected(host_->rect()));
}

int32_t QtListTable::rowAt(const QPointF& point) const {
    if (!table_ || !host_)
        return -1;
    const QPoint inHost = (point - QPointF(host_->pos())).toPoint();
    const QModelIndex index = table_->indexAt(table_->viewport()->mapFrom(host_, inHost));
    return index.isValid() ? index.row() : -1;
}

// A row out of range, -1 included, clears the selection. The old flag value is restored rather
// than false, since this can run inside takeRow, whose guard must stay up.
void QtListTable::selectRow(int32_t row) {
    if (!table_)
        return;
    const bool was = syncing_;
    syncing_ = true;
    if (row < 0 || row >= model_.rowCount()) {
        table_->selectionModel()->clear();
    } else {
        table_->selectionModel()->setCurrentIndex(model_.index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
    }
    syncing_ = was;
}

void QtListTable::scrollToRow(int32_t row) {
    if (table_ && row >= 0 && row < model_.rowCount())
        table_->scrollTo(model_.index(row, 0));
}

// The flag is up while the list handles the choice, so a selection it sets in the table meanwhile
// does not come back here as a second choice.
void QtListTable::takeRow(int row) {
    if (syncing_ || row == list_.selection)
        return;
    const bool was = syncing_;
    syncing_ = true;
    ListSelectItem(list_, row);
    syncing_ = was;
}

// The event is only observed: the host still gets its resize.
bool QtListTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize)
        setFrame(list_.listRect);
    return QObject::eventFilter(watched, event);
}

void InstallQtListTables() {
    SetListTableFactory([](ListObj& list, const ListTableSetup& setup) -> std::unique_ptr<ListTableView> {
        QWidget* host = list.view ? qobject_cast<QWidget*>(list.view->object()) : nullptr;
        if (!host)
            return nullptr;
        return std::make_unique<QtListTable>(list, *host, setup);
    });
}
