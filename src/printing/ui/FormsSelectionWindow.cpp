/*
 * Shows a FormsSelection as a table of check boxes and lets the user mark, sort and accept the
 * forms. The selection holds the real state: a tick, a header click or a select button changes it
 * first, and the table or the total is then drawn again from it. Table row r must therefore stay
 * row r of the selection. The confirmation variant replaces only the step that runs on OK.
 */
#include "printing/ui/FormsSelectionWindow.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The order is shared with the rest of the code: reload() fills columns 1 to 6 in this order and
// hides 2 and 5 by number, and the constructor stretches 4. The empty heading stands over the
// check boxes.
const QStringList kColumns = {QString(),
                              QStringLiteral("Date"),
                              QStringLiteral("Type"),
                              QStringLiteral("No."),
                              QStringLiteral("Name"),
                              QStringLiteral("Template"),
                              QStringLiteral("Amount")};
}

FormsSelectionWindow::FormsSelectionWindow(FormsSelection& selection, const QString& title,
                                           const QString& okTitle, QWidget* parent)
    : QDialog(parent), selection_(selection) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("formsSelectionWindow"));
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(0, int(kColumns.size()), this);
    table_->setHorizontalHeaderLabels(kColumns);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows are sorted in the selection, so that each row stays its form's.
    table_->setSortingEnabled(false);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Column -1 shows no arrow, as no sort has been asked for yet. It is set before the connection
    // below, so it cannot start a sort.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        selection_.sortRows(column, order == Qt::AscendingOrder);
        reload();
    });
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    layout->addWidget(table_);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("formsText"));
    layout->addWidget(text_);
    auto* buttons = new QHBoxLayout;
    all_ = new QPushButton(QStringLiteral("Select All"), this);
    none_ = new QPushButton(QStringLiteral("Select None"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    ok_ = new QPushButton(okTitle, this);
    ok_->setDefault(true);
    buttons->addWidget(all_);
    buttons->addWidget(none_);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(all_, &QPushButton::clicked, this, [this] {
        selection_.selectAll();
        reload();
    });
    connect(none_, &QPushButton::clicked, this, [this] {
        selection_.selectNone();
        reload();
    });
    connect(cancel_, &QPushButton::clicked, this, &FormsSelectionWindow::reject);
    // The lambda calls the virtual method, so a click runs the derived window's printForms().
    connect(ok_, &QPushButton::clicked, this, [this] { printForms(); });
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Ignores the changes reload() makes itself; only the check box column carries a mark.
        if (loading_ || item->column() != 0)
            return;
        const int row = item->row();
        const bool on = item->checkState() == Qt::Checked;
        // toggle() flips the mark, so it is called only when box and mark differ: a ticked box
        // over an unmarked row toggles, while a ticked box over a marked row is left alone.
        if (size_t(row) < selection_.rows().size() && selection_.rows()[size_t(row)].mark != on)
            selection_.toggle(row);
        updateCountAndTotal();
    });
    selection_.prepare();
    reload();
    resize(620, 360);
}

// Rebuilds every cell from the selection. The table owns the items and deletes the ones that
// setItem() replaces. loading_ stays true until the end, so filling in the boxes is not taken for
// user ticks.
void FormsSelectionWindow::reload() {
    loading_ = true;
    const std::vector<FormRow>& rows = selection_.rows();
    table_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const FormRow& f = rows[size_t(r)];
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        box->setCheckState(f.mark ? Qt::Checked : Qt::Unchecked);
        table_->setItem(r, 0, box);
        const QString values[] = {f.date, f.type, f.num, f.name, f.templateName, f.amount};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(values[c]);
            if (c == 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Shifted by one past the check box: the amount, values[5], lands in column 6.
            table_->setItem(r, c + 1, item);
        }
    }
    // The kind shows only where forms of several kinds are listed.
    table_->setColumnHidden(
        2, std::all_of(rows.begin(), rows.end(), [](const FormRow& f) { return f.type.isEmpty(); }));
    // With no rows all_of is true, so an empty list hides both optional columns.
    table_->setColumnHidden(
        5, std::all_of(rows.begin(), rows.end(), [](const FormRow& f) { return f.templateName.isEmpty(); }));
    loading_ = false;
    updateCountAndTotal();
}

void FormsSelectionWindow::updateCountAndTotal() {
    text_->setText(selection_.countAndTotalText());
    ok_->setEnabled(selection_.okEnabled());
}

int FormsSelectionWindow::printEmailFormsWindow() {
    // Modality has to be set before exec() shows the window.
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return exec();
}

// The rows are released before the dialog closes, so they must not be read after a rejected
// result. Accepting does not pass through here.
void FormsSelectionWindow::reject() {
    selection_.deleteFormsTableData();
    QDialog::reject();
}

void FormsSelectionWindow::printForms() {
    accept();
}

PrintConfirmationWindow::PrintConfirmationWindow(PrintConfirmation& confirmation, QWidget* parent)
    : FormsSelectionWindow(confirmation, QStringLiteral("Print Confirmation"), QStringLiteral("OK"), parent),
      confirmation_(confirmation) {}

void PrintConfirmationWindow::printForms() {
    // A failed save was shown; the window stays for another try or Cancel.
    if (confirmation_.reprintForms())
        accept();
}
