/*
 * Runs the window in which a company's mileage rates are edited on a working copy, m_table, that
 * reaches the store only through okRates. A finished cell edit goes from the delegate into
 * m_table, and reload then copies m_table back into the grid, so the grid is a picture of the
 * table and not a source of data. Commands that move rows end the open edit first, because its
 * text belongs to the row it was typed in. Two members guard against re-entry: m_reloading mutes
 * selection signals during a refill, and m_saving lets a close through without another save.
 */
#include "timejobs/ui/MileageRatesWindow.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace timejobs {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// A weak pointer that turns null by itself once the controller is destroyed, so no closing code
// has to clear it.
QPointer<MileageRatesWindowController>& openController() {
    static QPointer<MileageRatesWindowController> open;
    return open;
}

} // namespace

// Hands each finished cell edit to the working copy, which may refuse it.
class RatesDelegate : public QStyledItemDelegate {
public:
    // Takes the view as its parent, so m_view must exist before the delegate is made; build keeps
    // that order.
    explicit RatesDelegate(MileageRatesWindowController& owner)
        : QStyledItemDelegate(owner.m_view), m_owner(owner) {}

    // Remembers the editor so that endEditing can commit it when a button or header is clicked in
    // the middle of an edit.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_owner.m_editor = editor;
        m_owner.m_editIndex = index;
        return editor;
    }
    // Bypasses the view's model: the text goes to the working copy, and reload then shows whatever
    // that holds, taken or refused.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        m_owner.m_table.setCell(index.row(), index.column(), line->text());
        m_owner.reload();
    }

private:
    MileageRatesWindowController& m_owner;
};

// ---- The table ----------------------------------------------------------------------------------------

MileageRatesTableView::MileageRatesTableView(MileageRatesWindowController& owner)
    : QTableWidget(0, 2), m_owner(owner) {}

void MileageRatesTableView::keyPressEvent(QKeyEvent* event) {
    // Return counts as OK only while no cell is being edited; during an edit it is left to the
    // base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        m_owner.okRates();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void MileageRatesTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The index is read before the base class closes the editor. The base gets NoHint in place of
    // the real hint so that Qt does not move to a cell of its own choice; the switch below does
    // the moving.
    const QModelIndex index = currentIndex();
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // Must come before any editCell below, since opening a new editor sets m_editor again and a
    // later reset would lose it.
    m_owner.editorClosed();
    const int row = index.row();
    const int column = index.column();
    const int rows = rowCount();
    // Also keeps the remainders below from dividing by zero when the table is empty.
    if (rows == 0 || !index.isValid())
        return;
    // A refused edit opens the same cell again whatever key ended it, so Tab cannot leave a bad
    // value behind.
    if (m_owner.table().lastEditRejected()) {
        m_owner.editCell(row, column);
        return;
    }
    switch (hint) {
    case QAbstractItemDelegate::EditNextItem:
        // With 3 rows, Tab from the rate in row 2 goes to row (2 + 1) % 3 = 0.
        if (column == MileageRatesTable::kRateColumn)
            m_owner.editCell((row + 1) % rows, MileageRatesTable::kDateColumn);
        else
            m_owner.editCell(row, MileageRatesTable::kRateColumn);
        break;
    case QAbstractItemDelegate::EditPreviousItem:
        // Adding rows before taking the remainder keeps it from going negative: with 3 rows,
        // Backtab from the date in row 0 gives (0 + 3 - 1) % 3 = 2.
        if (column == MileageRatesTable::kDateColumn)
            m_owner.editCell((row + rows - 1) % rows, MileageRatesTable::kRateColumn);
        else
            m_owner.editCell(row, MileageRatesTable::kDateColumn);
        break;
    default:
        break;
    }
}

// ---- The window ---------------------------------------------------------------------------------------

MileageRatesWindowController* MileageRatesWindowController::openWindow() {
    MileageRatesWindowController* open = openController();
    // A controller that is closed but not yet destroyed counts as no window, so the command makes
    // a new one.
    return open && !open->isClosed() ? open : nullptr;
}

MileageRatesWindowController* MileageRatesWindowController::showMileageRates() {
    if (MileageRatesWindowController* open = openWindow()) {
        open->showWindow();
        return open;
    }
    if (!TFCompanyFileDoc::currentCompanyDoc())
        return nullptr;
    store::TFCoreDataAccessHelper::Ptr connection =
        store::TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    if (!connection)
        return nullptr;
    auto window = std::make_unique<QWidget>();
    // The plain pointer is kept for build, because ownership of the widget moves into the
    // controller on the next line.
    QWidget* widget = window.get();
    auto* made = new MileageRatesWindowController(std::move(window), std::move(connection));
    made->build(widget);
    // The table is loaded before the first reload, which can only show what m_table already holds.
    made->m_table.load(*made->m_connection);
    made->reload();
    made->m_remove->setEnabled(false);
    made->setReleasedWhenClosed(true);
    openController() = made;
    made->showWindow();
    NoteOpenedController(made);
    return made;
}

MileageRatesWindowController::MileageRatesWindowController(std::unique_ptr<QWidget> window,
                                                           store::TFCoreDataAccessHelper::Ptr connection)
    : TFRegisteredWindowController(std::move(window), QStringLiteral("MileageRates")),
      m_connection(std::move(connection)) {
    setFrameAutosaveName(QStringLiteral("MileageRates"));
}

void MileageRatesWindowController::build(QWidget* window) {
    window->setObjectName(QStringLiteral("MileageRates"));
    window->setWindowTitle(loc("Mileage Rates"));
    // Made without a parent; adding it to the window's layout further down gives it one.
    m_view = new MileageRatesTableView(*this);
    m_view->setObjectName(QStringLiteral("rates"));
    m_view->setHorizontalHeaderLabels({loc("Effective Date"), loc("Rate")});
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->verticalHeader()->hide();
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->setItemDelegate(new RatesDelegate(*this));
    auto button = [window](const char* name, const char* title) {
        auto* b = new QPushButton(loc(title), window);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_add = button("add", "Add Rate");
    m_remove = button("remove", "Remove Rate");
    m_ok = button("ok", "OK");
    m_cancel = button("cancel", "Cancel");
    auto* note = new QLabel(loc("A trip uses the rate in effect on its end date."), window);
    note->setWordWrap(true);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(m_add);
    rowButtons->addWidget(m_remove);
    rowButtons->addStretch(1);
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch(1);
    closeButtons->addWidget(m_cancel);
    closeButtons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(note);
    layout->addWidget(m_view, 1);
    layout->addLayout(rowButtons);
    layout->addLayout(closeButtons);
    window->resize(360, 320);
    QObject::connect(m_add, &QPushButton::clicked, this, [this] { addRate(); });
    QObject::connect(m_remove, &QPushButton::clicked, this, [this] { removeRate(); });
    QObject::connect(m_ok, &QPushButton::clicked, this, [this] { okRates(); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { cancelRates(); });
    QObject::connect(m_view, &QTableWidget::itemSelectionChanged, this, [this] { selectionMoved(); });
    QObject::connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this,
                     [this](int section) { headerClicked(section); });
}

// Refills the grid in place, reusing existing items and writing a text only where it differs.
// m_reloading is a counter and not a flag, so a nested reload does not lift the guard of the outer
// one.
void MileageRatesWindowController::reload() {
    ++m_reloading;
    const auto& rows = m_table.rows();
    // Dropping rows can change the selection; selectionMoved ignores that while m_reloading is
    // above zero.
    m_view->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const MileageRateRow& row = rows[size_t(r)];
        for (int c = 0; c < 2; ++c) {
            const QString& text = c == MileageRatesTable::kDateColumn ? row.date : row.rate;
            QTableWidgetItem* item = m_view->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_view->setItem(r, c, item);
            }
            if (item->text() != text)
                item->setText(text);
            if (c == MileageRatesTable::kRateColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    --m_reloading;
}

// Sends the two signals a delegate sends when an edit ends normally, commit first, so the text is
// stored through setModelData before the editor goes away. Does nothing when no edit is open.
void MileageRatesWindowController::endEditing() {
    if (!m_editor)
        return;
    QWidget* editor = m_editor;
    QAbstractItemDelegate* delegate = m_view->itemDelegate();
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_editor = nullptr;
}

void MileageRatesWindowController::editCell(int row, int column) {
    if (row < 0 || row >= m_view->rowCount())
        return;
    // Moving the current cell can fire selectionMoved, which tells the table and reloads before
    // the editor opens on the next line.
    m_view->setCurrentCell(row, column);
    m_view->editItem(m_view->item(row, column));
}

void MileageRatesWindowController::addRate() {
    endEditing();
    m_table.addRate();
    reload();
    editCell(0, MileageRatesTable::kDateColumn);
}

void MileageRatesWindowController::removeRate() {
    endEditing();
    // Read after endEditing, as closing an editor may itself move the current cell. A value of -1
    // means no row is current.
    const int row = m_view->currentRow();
    if (row < 0)
        return;
    m_table.removeRow(row);
    reload();
    // Asked again after the reload: removing the last remaining row leaves no current row, and the
    // button goes off.
    m_remove->setEnabled(m_view->currentRow() >= 0);
}

// Tells the working copy which row is now selected, -1 for none, and shows the rows again in case
// it changed them.
void MileageRatesWindowController::selectionMoved() {
    if (m_reloading)
        return;
    const QList<QTableWidgetItem*> selected = m_view->selectedItems();
    const int row = selected.isEmpty() ? -1 : selected.front()->row();
    m_table.selectionChanged(row);
    reload();
    m_remove->setEnabled(row >= 0);
}

void MileageRatesWindowController::headerClicked(int section) {
    endEditing();
    // One flag serves both columns and starts out false: a first click on the date sorts
    // ascending, and a click on the rate after that sorts descending.
    m_sortAscending = !m_sortAscending;
    if (section == MileageRatesTable::kDateColumn)
        m_table.sortByDate(m_sortAscending);
    else
        m_table.sortByText(section, m_sortAscending);
    reload();
}

bool MileageRatesWindowController::okRates() {
    if (m_saving)
        return false;
    endEditing();
    if (m_table.lastEditRejected())
        return false;
    // Sorted and shown before the check, so that the row number firstIllegalRate returns is also
    // the row in the grid that editCell opens.
    m_table.sortByDate(false);
    reload();
    if (const int row = m_table.firstIllegalRate(); row >= 0) {
        editCell(row, MileageRatesTable::kRateColumn);
        return false;
    }
    if (!m_table.save(*m_connection, &NextMileageRateRecNum)) {
        TFWarnMsg(loc("The mileage rates could not be saved. Your rates are kept; try OK again."));
        return false;
    }
    // While this is set windowShouldClose agrees at once; without it the close would run okRates
    // again.
    m_saving = true;
    close();
    m_saving = false;
    return true;
}

void MileageRatesWindowController::cancelRates() {
    // Borrows the saving flag to get past windowShouldClose, so the window closes without okRates
    // and the working copy is never written.
    m_saving = true;
    close();
    m_saving = false;
}

bool MileageRatesWindowController::windowShouldClose() {
    // Any other way of closing counts as OK, and a refused or failed save keeps the window open.
    return m_saving || okRates();
}

void InstallMileageRatesWindow() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("MileageRatesWindow"), [](int32_t) {
        MileageRatesWindowController::showMileageRates();
    });
}

} // namespace timejobs
