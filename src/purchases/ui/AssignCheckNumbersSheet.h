#pragma once

// The assign-check-numbers sheet of Pay Bills: the payments with their numbers and dates, either the
// account's next numbers (read-only) or numbers and dates the user types; Tab and Shift-Tab move between
// the number and date columns across rows.

#include "purchases/AssignCheckNumbers.h"
#include "purchases/PayBillRecord.h"

#include <QDialog>
#include <QTableWidget>

class QButtonGroup;
class QLabel;
class QPushButton;

// A table in which Tab leaves the date column for the next row's number and Shift-Tab the number column
// for the previous row's date.
class TableThatTabsAcrossRows : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

class AssignCheckNumbersDialog : public QDialog {
    Q_OBJECT
public:
    AssignCheckNumbersDialog(PayBill& state, QWidget* parent = nullptr);

    AssignCheckNumbersModel& model() { return model_; }
    QTableWidget* table() const { return table_; }
    QButtonGroup* whoAssigns() const { return who_; }
    QPushButton* okButton() const { return ok_; }
    QLabel* accountLabel() const { return account_; }
    // The dialog's answer for the pay-bills window.
    AssignCheckNumbersAnswer answer() const;

private:
    void reload();
    void okWindow();

    AssignCheckNumbersModel model_;
    TableThatTabsAcrossRows* table_ = nullptr;
    QButtonGroup* who_ = nullptr;
    QPushButton* ok_ = nullptr;
    QLabel* account_ = nullptr;
    bool loading_ = false;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

// Installs the sheet as the pay-bills window's numbering step.
void InstallAssignCheckNumbersSheet();
