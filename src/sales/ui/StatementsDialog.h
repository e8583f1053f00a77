#pragma once

// "Create Statements" (Customers > Create Statements): the A/R account, the statement template, the
// statement date and period or open transactions, whose statements, one per customer or job, and the
// options; Print and E-mail hand the filled record to the statement job, Finance Charges opens the
// assessment for the account.

#include "sales/statements/Statements.h"

#include <QDialog>

#include <vector>

struct TFNotice;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

class PrintStatementsWindowController : public QDialog {
    Q_OBJECT
public:
    // Menu command 160: the open dialog, else a new one shown; nullptr (with the warning) when the
    // company has no A/R account or no customers.
    static PrintStatementsWindowController* printStatementsWindow();
    static PrintStatementsWindowController* openWindow();
    ~PrintStatementsWindowController() override;
    // The designer's print of a template: the first customer's statement with the template.
    void printFirstCustomerStatementWith(int32_t templateRecNum);
    // The statement templates listed again, keeping the chosen one where it still exists.
    void templatesDidChange();
    // A template added, changed or deleted: a statement template added or changed becomes the chosen one.
    void handleTemplatesChanged(const TFNotice& notice);

    const StmtEdit& record() const { return edit_; }
    QComboBox* accountCombo() const { return accounts_; }
    QComboBox* templatePopUp() const { return templates_; }
    QDateEdit* statementDate() const { return date_; }
    QDateEdit* fromDate() const { return from_; }
    QDateEdit* toDate() const { return to_; }
    QButtonGroup* statementKind() const { return kind_; }
    QButtonGroup* whoseStatements() const { return whose_; }
    QCheckBox* inactiveCustomers() const { return inactive_; }
    QCheckBox* lessThanBox() const { return lessThan_; }
    QLineEdit* minimumField() const { return minimum_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* emailButton() const { return email_; }

    // Takes the controls into the record and the preferences; false (the user told) for a minimum
    // that is no amount or negative.
    bool saveWindowChanges(int32_t templateRecNum, bool firstCustomer);
    void printStatements();
    void emailStatements();

private:
    PrintStatementsWindowController(std::shared_ptr<TFConnection> connection, int16_t account,
                                    QWidget* parent);
    void awake();
    void fillTemplates(int32_t chosen);
    void selectStatements();
    void selectCustomers();
    void selectCustomersButton();
    bool validateWindow();
    void postPrintFormConfirmation(bool success);

    std::shared_ptr<TFConnection> connection_;
    StmtEdit edit_;
    bool mSingleStatementPrint = false;
    QComboBox* accounts_ = nullptr;
    QComboBox* templates_ = nullptr;
    QDateEdit* date_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QButtonGroup* kind_ = nullptr;
    QCheckBox* pastDue_ = nullptr;
    QSpinBox* days_ = nullptr;
    QButtonGroup* whose_ = nullptr;
    QPushButton* select_ = nullptr;
    QComboBox* customer_ = nullptr;
    QComboBox* customerType_ = nullptr;
    QButtonGroup* onePer_ = nullptr;
    QCheckBox* detail_ = nullptr;
    QCheckBox* zip_ = nullptr;
    QCheckBox* dueDates_ = nullptr;
    QCheckBox* zero_ = nullptr;
    QCheckBox* lessThan_ = nullptr;
    QLineEdit* minimum_ = nullptr;
    QCheckBox* noActivity_ = nullptr;
    QCheckBox* inactive_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* email_ = nullptr;
    std::vector<uint64_t> observers_;
};

void InstallStatementsDialog();
