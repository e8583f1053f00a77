#pragma once

// The 1099 window ("Select 1099s/1096 to Print"): the date range, the vendors with a mark each, the count
// and total, Print 1099s (after the filer data is checked) and Print 1096 (after the contact dialog); and
// the 1096 contact dialog, which stores the filer's contact data in the company file.

#include "purchases/Print1099.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class Print1099Window : public QDialog {
    Q_OBJECT
public:
    explicit Print1099Window(QWidget* parent = nullptr);
    // The open window, else a new one shown.
    static Print1099Window* openOrRaise();
    static Print1099Window* openWindow();

    Print1099Selection& selection() { return selection_; }
    QComboBox* dateRange() const { return range_; }
    QDateEdit* fromDate() const { return from_; }
    QDateEdit* toDate() const { return to_; }
    QTableWidget* table() const { return table_; }
    QLabel* countText() const { return count_; }
    QLabel* totalText() const { return total_; }
    QPushButton* print1099sButton() const { return print1099s_; }
    QPushButton* print1096Button() const { return print1096_; }
    void reload();

private:
    void showDates();
    void print1099s();
    void print1096();

    Print1099Selection selection_;
    QComboBox* range_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* print1099s_ = nullptr;
    QPushButton* print1096_ = nullptr;
    bool loading_ = false;
};

class Contact1096Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Contact1096Dialog(QWidget* parent = nullptr);
    QLineEdit* field(Contact1096Field which) const;
    QLineEdit* contactName() const { return contactName_; }
    QCheckBox* finalReturn() const { return finalReturn_; }
    QPushButton* okButton() const { return ok_; }
    // OK: the first empty required field is named and focused, else everything is stored.
    void okAction();

private:
    Contact1096 contact_;
    QLineEdit* companyName_ = nullptr;
    QLineEdit* street_ = nullptr;
    QLineEdit* city_ = nullptr;
    QLineEdit* state_ = nullptr;
    QLineEdit* zip_ = nullptr;
    QLineEdit* contactName_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* fax_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* taxId_ = nullptr;
    QCheckBox* finalReturn_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Registers menu command 312 once the 1099 summary and the 1099 and 1096 printers are installed.
void InstallPrint1099Window();
