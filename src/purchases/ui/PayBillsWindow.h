#pragma once

// The pay-bills window: the bills and vendor credits of a payable account with what to pay on each, the
// payments' date and account, check or card, printed later or numbered now, the totals and the account's
// balance after the payments. One at a time; it holds the company's pay-bills lock while it is open.

#include "kit/TFWindowController.h"
#include "purchases/PayBill.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TFCompanyFileDoc;
class TFDateField;
namespace entries {
class TFComboBox;
class TFEdListComboBoxDataSource;
} // namespace entries

class PayBillsWindowController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // Menu commands 137 (bills due soon) and 953 (all bills): brings the open window forward, else opens one
    // when the lock is granted.
    static PayBillsWindowController* doPayBill(bool showAll);
    static PayBillsWindowController* openWindow();

    PayBillsWindowController(TFCompanyFileDoc* doc, std::unique_ptr<PayBill> state);
    ~PayBillsWindowController() override;

    PayBill& state() const { return *state_; }
    // Pay Selected Bills; the window closes once the payments are recorded.
    void payClicked();
    // Pay and stay: the paid bills leave the list.
    void payAndStayClicked();

    QTableWidget* grid() const { return grid_; }
    QPushButton* payButton() const { return pay_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QRadioButton* toPrintButton() const { return toPrint_; }
    QRadioButton* assignButton() const { return assign_; }
    QRadioButton* byCardButton() const { return byCard_; }
    QLabel* amountPaidField() const { return amtPaid_; }
    QLabel* endingBalanceField() const { return checkBal_; }

private:
    void build();
    void buildHeader(QWidget* window, class QVBoxLayout* layout);
    void buildFooter(QWidget* window, class QVBoxLayout* layout);
    void refreshRows();
    void refreshTotals();
    void refreshOptions();
    void cellChanged(int row, int column);
    void accountChosen();
    void rebuildList();
    // Validates and records; true when recorded.
    bool save();

    std::unique_ptr<PayBill> state_;
    QComboBox* sort_ = nullptr;
    entries::TFComboBox* account_ = nullptr;
    std::unique_ptr<entries::TFEdListComboBoxDataSource> accountSource_;
    TFDateField* dueDate_ = nullptr;
    TFDateField* checkDate_ = nullptr;
    QRadioButton* dueOnOrBefore_ = nullptr;
    QRadioButton* showAll_ = nullptr;
    QRadioButton* byCheck_ = nullptr;
    QRadioButton* byCard_ = nullptr;
    QRadioButton* toPrint_ = nullptr;
    QRadioButton* assign_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* totalAmount_ = nullptr;
    QLabel* amtDue_ = nullptr;
    QLabel* amtPaid_ = nullptr;
    QLabel* checkBal_ = nullptr;
    QLabel* checkBalLabel_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* discount_ = nullptr;
    QPushButton* pay_ = nullptr;
    QPushButton* payAndStay_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool refreshing_ = false;
};

// The menu commands of pay bills; one call at start-up.
void InstallPayBillsWindow();
