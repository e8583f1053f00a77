/*
 * Asks in a modal table which candidate transactions to enter and returns the record numbers of
 * the ticked ones. The installed callback turns the candidates into rows and runs the dialog on
 * the stack. The model owns the rows, so ticking, Select All, Select None and sorting all change
 * the same vector that OK reads. OK copies the marked numbers into the result before accepting;
 * other ways out return an empty vector.
 */
#include "centers/listwindows/ui/MemTxSelectWindow.h"

#include "core/base/AppServices.h"
#include "entries/ListKindForms.h"
#include "kit/RowTables.h"
#include "objects/ObjectsMgr.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace centers {

namespace {

// The position here is the model's column number, and the string is the key given to the row text
// and sort functions. The titles in headerData follow the same order, so a column must be added or
// moved in both places.
const QStringList kColumns = {"mark", "name", "type", "account", "amount", "date", "freq"};

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Record number 0, no current objects manager or an account that is not found gives an empty
// string.
QString accountPathName(int16_t recNum) {
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    const objects::EdListItemPtr a =
        mgr && recNum ? mgr->lookupObjectOfClass(objects::ProxyClass::TFAccount, recNum) : nullptr;
    return a ? a->valueForKey(QStringLiteral("pathNumberAndName")).toString() : QString();
}

} // namespace

MemTxSelectModel::MemTxSelectModel(std::vector<MemTxSelectRow> rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows)) {}

void MemTxSelectModel::setAll(bool mark) {
    for (MemTxSelectRow& r : m_rows)
        r.mark = mark;
    // With no rows the last index would be row -1, so nothing is emitted. Only column 0 is
    // announced because the marks are shown there alone.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

int MemTxSelectModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent counts 0, as Qt expects of a flat table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MemTxSelectModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(kColumns.size());
}

QVariant MemTxSelectModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const MemTxSelectRow& r = m_rows[size_t(index.row())];
    // The mark column answers the check state alone; every other role stays empty, so no text
    // appears next to the box.
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant(r.mark ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::DisplayRole)
        return MemTxRowText(r, kColumns[index.column()]);
    if (role == Qt::TextAlignmentRole && kColumns[index.column()] == u"amount")
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

bool MemTxSelectModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Only a full Qt::Checked ticks the row; a partial or unreadable value unticks it.
    m_rows[size_t(index.row())].mark = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags MemTxSelectModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant MemTxSelectModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns.size())
        return QVariant();
    static const char* const titles[] = {"", "Name", "Type", "Account", "Amount", "Date", "Frequency"};
    return section == 0 ? QString() : loc(titles[section]);
}

void MemTxSelectModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumns.size())
        return;
    // The rows themselves are reordered, so views are told to drop what they hold by index. Ticks
    // survive because each mark is stored in its row, but the table's selection is lost.
    beginResetModel();
    SortMemTxRows(m_rows, kColumns[column], order == Qt::AscendingOrder);
    endResetModel();
}

MemTransSelectionWindowController::MemTransSelectionWindowController(std::vector<MemTxSelectRow> rows,
                                                                     QWidget* parent)
    : QDialog(parent), m_model(std::make_unique<MemTxSelectModel>(std::move(rows))) {
    setObjectName(QStringLiteral("MemTransSelection"));
    setWindowTitle(loc("Enter Memorized Transactions"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(loc("These memorized transactions are due. Choose the ones to enter now."), this));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("transTable"));
    // The model must be attached before the columns are sized, since their widths are taken from
    // its contents.
    SetUpRowTable(m_table, m_model.get());
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table, 1);

    auto* buttons = new QHBoxLayout();
    auto* all = new QPushButton(loc("Select All"), this);
    auto* none = new QPushButton(loc("Select None"), this);
    m_cancel = new QPushButton(loc("Cancel"), this);
    m_ok = new QPushButton(loc("OK"), this);
    m_ok->setDefault(true);
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    connect(all, &QPushButton::clicked, this, [this] { m_model->setAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { m_model->setAll(false); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Read at the moment of OK, so the order is that of the last sort. It must come before
        // accept(), which ends the exec() that selectedMemTrans waits in.
        m_result = MarkedMemTx(m_model->rows());
        accept();
    });
    resize(680, 320);
}

MemTransSelectionWindowController::~MemTransSelectionWindowController() {
    // The model is a member and is destroyed before QDialog deletes its child table. Detaching it
    // here keeps the table from pointing at a model that is gone.
    if (m_table)
        m_table->setModel(nullptr);
}

std::vector<int32_t> MemTransSelectionWindowController::selectedMemTrans() {
    // Emptied first, so that a second run cannot return the choice of the first.
    m_result.clear();
    // Closing the window is Cancel: only OK fills the result.
    if (exec() != QDialog::Accepted)
        return {};
    return m_result;
}

void MemTransSelectionWindowController::install() {
    MTransSetSelectionWindow([](TFConnection&, const std::vector<store::ObjectPtr>& candidates) {
        // The symbol comes from the default locale; a locale that has none gets a dollar sign.
        QString symbol = QLocale().currencySymbol();
        if (symbol.isEmpty())
            symbol = QStringLiteral("$");
        // The rows are built in full before the window opens. The call blocks until the user
        // answers, and the window is destroyed on return.
        MemTransSelectionWindowController window(MemTxSelectionRows(candidates, &accountPathName, symbol),
                                                 QApplication::activeWindow());
        return window.selectedMemTrans();
    });
}

} // namespace centers
