#pragma once

// The make-deposits window: the bank account the money goes to, the date and memo, the deposit's lines
// (payments taken from undeposited funds and lines typed by hand), cash kept back or the card fee, and the
// totals; Payments to Deposit picks the waiting payments. One at a time; it holds the company's
// make-deposits lock while it is open.

#include "kit/TFWindowController.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TEditType;
class TFCompanyFileDoc;
class TFDateField;

namespace store {
class TFCoreDataAccessHelper;
}

class MakeDepositsWindow : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // The engine's deposit window (view 2): the open one shows the deposit, else one opens when the lock
    // is granted.
    static MakeDepositsWindow* editDeposit(std::shared_ptr<TEditType> edit, uint32_t masterRecNum);
    static MakeDepositsWindow* openWindow();

    MakeDepositsWindow(std::shared_ptr<store::TFCoreDataAccessHelper> connection);
    ~MakeDepositsWindow() override;

    TEditType& edit() const { return *edit_; }
    QComboBox* depositToField() const { return depositTo_; }
    TFDateField* dateField() const { return date_; }
    QTableWidget* grid() const { return grid_; }
    QLabel* totalField() const { return total_; }
    QPushButton* paymentsButton() const { return payments_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* saveCloseButton() const { return saveClose_; }
    QLineEdit* bankTotalField() const { return bankTotal_; }
    QLineEdit* cashBackField() const { return cashBack_; }

    bool load(uint32_t masterRecNum);
    // The menu commands the window answers itself: memorize, and the deposit's print commands.
    // Validation: 1 enabled, -1 disabled, 0 not the window's.
    int8_t validateMenuCommand(int32_t tag) const;
    bool handleMenuCommand(int32_t tag);
    // Payments to Deposit; warnWhenEmpty: the user asked for it.
    void choosePayments(bool warnWhenEmpty);
    bool save();

private:
    void build();
    void buildSpecial(QWidget* window, class QVBoxLayout* layout);
    void connectSpecial();
    void refresh();
    void refreshSpecial();
    void cellChanged(int row, int column);
    void depositToChosen();
    // Transaction notices: the lines of payments deleted elsewhere leave the deposit, once per burst.
    void observeChanges();
    void memorize();
    bool saveNow();

    std::shared_ptr<store::TFCoreDataAccessHelper> connection_;
    std::shared_ptr<TEditType> edit_;
    QComboBox* depositTo_ = nullptr;
    TFDateField* date_ = nullptr;
    QLineEdit* memo_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* subtotal_ = nullptr;
    QLabel* total_ = nullptr;
    QWidget* cashBackGroup_ = nullptr;
    QComboBox* cashBackAccnt_ = nullptr;
    QLineEdit* cashBackMemo_ = nullptr;
    QLineEdit* cashBack_ = nullptr;
    QWidget* feesGroup_ = nullptr;
    QLineEdit* bankTotal_ = nullptr;
    QLabel* fee_ = nullptr;
    QComboBox* feeAccnt_ = nullptr;
    QLineEdit* feeMemo_ = nullptr;
    QPushButton* payments_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* saveClose_ = nullptr;
    QPushButton* saveNew_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool showFees_ = false;
    bool refreshing_ = false;
    bool saving_ = false;
    uint64_t generation_ = 0;
    std::vector<uint64_t> observers_;
};

// The receive-payments and make-deposits windows and their menu commands; one call at start-up.
void InstallPaymentWindows();
