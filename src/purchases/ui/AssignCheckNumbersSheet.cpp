/*
 * Shows the payments of a pay-bills run in a table and passes what the user types to an
 * AssignCheckNumbersModel, which holds the rows and decides what OK accepts. Table row i stands
 * for model row i: edits go to the model by row number, and each sort or change of who assigns the
 * numbers is made in the model first and then redrawn by reload. OK either closes the dialog or
 * puts the user back in the cell the model rejected. The installed hook runs the dialog modally
 * and returns its answer.
 */
#include "purchases/ui/AssignCheckNumbersSheet.h"

#include "forms/FormWin.h"
#include "purchases/PayBillForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// reload makes the columns up to kDateColumn editable, so these two must stay the leftmost.
constexpr int kNumColumn = 0;
constexpr int kDateColumn = 1;

} // namespace

// Only Tab and Shift-Tab from a valid cell are handled here; the other moves, and a table with no
// current cell, go to the base class. With three rows, Tab from the date of row 0 goes to the
// number of row 1, and Tab from the date of row 2 stays put.
QModelIndex TableThatTabsAcrossRows::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex at = currentIndex();
    if (at.isValid() && (action == MoveNext || action == MovePrevious)) {
        const int row = at.row();
        if (action == MoveNext) {
            if (at.column() == kNumColumn)
                return model()->index(row, kDateColumn);
            if (at.column() == kDateColumn && row + 1 < rowCount())
                return model()->index(row + 1, kNumColumn);
            // Reached from the last row's date, and from the payee and amount columns, which Tab
            // doesn't leave.
            return at;
        }
        if (at.column() == kDateColumn)
            return model()->index(row, kNumColumn);
        if (at.column() == kNumColumn && row > 0)
            return model()->index(row - 1, kDateColumn);
        return at;
    }
    return QTableWidget::moveCursor(action, modifiers);
}

AssignCheckNumbersDialog::AssignCheckNumbersDialog(PayBill& state, QWidget* parent)
    : QDialog(parent), model_(state) {
    setObjectName(QStringLiteral("assignCheckNumbers"));
    setWindowTitle(QStringLiteral("Assign Check Numbers"));
    auto* layout = new QVBoxLayout(this);
    account_ = new QLabel(QStringLiteral("Bank account: %1").arg(model_.accountName()), this);
    account_->setObjectName(QStringLiteral("paymentAccount"));
    layout->addWidget(account_);
    who_ = new QButtonGroup(this);
    auto* program = new QRadioButton(QStringLiteral("Let the program assign check numbers"), this);
    auto* typed = new QRadioButton(QStringLiteral("Assign check numbers below"), this);
    // The button ids double as the model's values: whoAssignsClicked receives them, and whoAssigns
    // must return 0 or 1 for the button lookup below.
    who_->addButton(program, 0);
    who_->addButton(typed, 1);
    layout->addWidget(program);
    layout->addWidget(typed);
    table_ = new TableThatTabsAcrossRows(0, 4, this);
    table_->setObjectName(QStringLiteral("paymentsTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Check No."), QStringLiteral("Date"),
                                       QStringLiteral("Payee"), QStringLiteral("Amount")});
    table_->verticalHeader()->hide();
    table_->setTabKeyNavigation(true);
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(table_);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(who_, &QButtonGroup::idClicked, this, [this](int tag) {
        model_.whoAssignsClicked(tag);
        reload();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &AssignCheckNumbersDialog::okWindow);
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Filling the table also raises itemChanged; without this test reload would write its own
        // texts back into the model as if typed.
        if (loading_)
            return;
        if (item->column() == kNumColumn)
            model_.setNum(size_t(item->row()), item->text());
        else if (item->column() == kDateColumn)
            model_.setDate(size_t(item->row()), item->text());
    });
    table_->horizontalHeader()->setSectionsClickable(true);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // A new column starts ascending and a repeated click flips the order: clicking 2, 2, 0
        // gives ascending, descending, ascending. As sortColumn_ starts at -1, the first click is
        // ascending too.
        ascending_ = column == sortColumn_ ? !ascending_ : true;
        sortColumn_ = column;
        // An edit in progress is taken before the rows move.
        if (QWidget* editor = QApplication::focusWidget();
            editor && table_->isAncestorOf(editor) && editor != table_)
            table_->setFocus();
        // The edit just ended was stored under its table row, which matches the model's row only
        // until this sort.
        model_.sortBy(column, ascending_);
        reload();
    });
    // Checking a button in code doesn't raise idClicked, so the model isn't told of a choice it
    // already holds.
    who_->button(model_.whoAssigns())->setChecked(true);
    ok_->setEnabled(model_.okEnabled());
    reload();
    resize(520, 300);
}

// Redraws the whole table from the model; setItem deletes the item it replaces. To be called after
// anything that reorders the model's rows or changes whether they are editable.
void AssignCheckNumbersDialog::reload() {
    loading_ = true;
    const std::vector<AssignCheckRow>& rows = model_.rows();
    table_->setRowCount(int(rows.size()));
    const Qt::ItemFlags fixed = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Qt::ItemFlags typed = model_.editable() ? fixed | Qt::ItemIsEditable : fixed;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = int(i);
        const QString texts[] = {rows[i].num, rows[i].date, rows[i].name, rows[i].amount};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            // The flags are set before the item joins the table. Payee and amount stay fixed even
            // when numbers and dates can be typed.
            item->setFlags(column <= kDateColumn ? typed : fixed);
            if (column == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, column, item);
        }
    }
    loading_ = false;
}

// Taking the focus from the editor commits its text through itemChanged, so the model judges what
// is on screen. The model gets the function that asks about duplicate numbers and reports the
// offending row through the pointer.
void AssignCheckNumbersDialog::okWindow() {
    // An edit in progress ends first.
    if (QWidget* editor = QApplication::focusWidget();
        editor && table_->isAncestorOf(editor) && editor != table_)
        table_->setFocus();
    size_t row = 0;
    const AssignCheckNumbersModel::Outcome outcome = model_.ok(AskKeepDuplicateCheckNumber, &row);
    if (outcome == AssignCheckNumbersModel::Outcome::Done) {
        accept();
        return;
    }
    // Every outcome other than Done and BadDate leads to the number column.
    const int column = outcome == AssignCheckNumbersModel::Outcome::BadDate ? kDateColumn : kNumColumn;
    table_->setCurrentCell(int(row), column);
    // The item is null when the table has no such row, as with an empty list.
    if (QTableWidgetItem* item = table_->item(int(row), column))
        table_->editItem(item);
}

// Meaningful once exec has returned: result is Accepted only after okWindow called accept, so
// Cancel gives false.
AssignCheckNumbersAnswer AssignCheckNumbersDialog::answer() const {
    return {result() == QDialog::Accepted, model_.acceptedDuplicate()};
}

void InstallAssignCheckNumbersSheet() {
    AssignCheckNumbersSheetHook() = [](PayBill& state) {
        FormWinType* open = PayBillFindWindow();
        QWidget* parent = open ? qobject_cast<QWidget*>(FormWinGetWindow(open)) : nullptr;
        if (!parent)
            parent = QApplication::activeWindow();
        AssignCheckNumbersDialog dialog(state, parent);
        // With a parent only that window is blocked; without one the whole program is, so the
        // bills can't be changed behind the dialog.
        dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        dialog.exec();
        return dialog.answer();
    };
}
