#pragma once

// The pay-sales-tax window: the pay-from account, the payments' date, the tax-through date, whether the
// payments are printed later, the rows of what each agency is owed with the amounts to pay, the totals
// and the account's balance after the payments. One at a time; it holds the company's pay-sales-tax
// lock while it is open.

#include "kit/TFWindowController.h"
#include "sales/PayTax.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TFCompanyFileDoc;
class TFDateField;
namespace entries {
class TFComboBox;
class TFEdListComboBoxDataSource;
} // namespace entries

class PayTaxWindowController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // Menu command 254: brings the open window forward, else opens one when the lock is granted.
    static PayTaxWindowController* doPayTax();
    // The open window, or nullptr.
    static PayTaxWindowController* openWindow();

    PayTaxWindowController(TFCompanyFileDoc* doc, std::unique_ptr<PayTax> state);
    ~PayTaxWindowController() override;

    PayTax& state() const { return *state_; }
    // Records the payments; the window closes when they were recorded.
    void okButtonClicked();
    void selectAllClicked();

    // The widgets, for the window's tests.
    entries::TFComboBox* accountComboBox() const { return account_; }
    TFDateField* checkDateField() const { return checkDate_; }
    TFDateField* taxDateField() const { return taxDate_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QPushButton* okButton() const { return ok_; }
    QLabel* amountPaidField() const { return amtPaid_; }
    QLabel* endingBalanceField() const { return checkBal_; }

private:
    void build();
    void refreshRows();
    void refreshTotals();
    void cellChanged(int row, int column);
    void accountChosen();
    void taxDateChanged();

    std::unique_ptr<PayTax> state_;
    entries::TFComboBox* account_ = nullptr;
    std::unique_ptr<entries::TFEdListComboBoxDataSource> accountSource_;
    TFDateField* checkDate_ = nullptr;
    TFDateField* taxDate_ = nullptr;
    QCheckBox* toPrint_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* amtDue_ = nullptr;
    QLabel* amtPaid_ = nullptr;
    QLabel* checkBal_ = nullptr;
    QLabel* checkBalLabel_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool refreshing_ = false;
};
