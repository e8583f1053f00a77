#pragma once

// The receive-payments window: a customer's payment with its amount, date, method and number, the
// customer's open charges in a grid with a check mark and an editable payment, the existing credits, the
// discounts, where the money goes (undeposited funds or an account), and the save. Customers > Receive
// Payments opens a new payment; a recorded payment opens in it from the transaction lists.

#include "kit/TFWindowController.h"
#include "sales/AppPayModel.h"

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TEditType;
class TFDateField;

namespace store {
class TFCoreDataAccessHelper;
}

class ReceivePaymentsWindow : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // Shows the buffer (record number 0: a new payment) in the open window or a new one.
    static ReceivePaymentsWindow* open(std::shared_ptr<TEditType> edit, uint32_t masterRecNum);
    static ReceivePaymentsWindow* openWindow();

    ReceivePaymentsWindow();
    ~ReceivePaymentsWindow() override;

    AppPay& model() { return pay_; }
    QComboBox* customerField() const { return customer_; }
    QLineEdit* amountField() const { return amount_; }
    TFDateField* dateField() const { return date_; }
    QTableWidget* grid() const { return grid_; }
    QLabel* unappliedField() const { return unapplied_; }
    QLabel* creditsField() const { return credits_; }
    QPushButton* saveCloseButton() const { return saveClose_; }
    QPushButton* saveNewButton() const { return saveNew_; }
    QPushButton* discountButton() const { return discount_; }
    QPushButton* autoApplyButton() const { return autoApply_; }
    QPushButton* creditMemoButton() const { return creditMemo_; }

    // Loads the recorded payment, or starts a new one (keeping the date and the customer asked for).
    bool load(uint32_t masterRecNum, int16_t customer = 0);
    // Saves; true when recorded (or nothing was to be recorded).
    bool save();

protected:
    bool windowShouldClose() override;

private:
    void build();
    void buildHeader(QWidget* window, class QVBoxLayout* layout);
    void buildFooter(QWidget* window, class QVBoxLayout* layout);
    void fillChoices();
    void refreshAll();
    void refreshRows();
    void refreshTotals();
    void refreshObject(int16_t object);
    void customerChosen();
    void amountExited();
    void dateExited();
    void cellChanged(int row, int column);
    void rowOpened(int row);
    void discountClicked();
    void printCreditMemo();
    std::optional<size_t> currentRow() const;
    // List and transaction notices rebuild the choices and, while nothing is typed, the rows; a newer
    // request drops the pending one.
    void observeChanges();
    void rebuildLater(bool rows);

    AppPay pay_;
    std::shared_ptr<store::TFCoreDataAccessHelper> connection_;
    QComboBox* customer_ = nullptr;
    QComboBox* accnt_ = nullptr;
    QLabel* accntLabel_ = nullptr;
    QLineEdit* amount_ = nullptr;
    TFDateField* date_ = nullptr;
    QComboBox* method_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* memo_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* balance_ = nullptr;
    QLabel* credits_ = nullptr;
    QCheckBox* applyCredits_ = nullptr;
    QLabel* toApply_ = nullptr;
    QLabel* unapplied_ = nullptr;
    QLabel* totals_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QRadioButton* undeposited_ = nullptr;
    QRadioButton* depositTo_ = nullptr;
    QComboBox* depositAccnt_ = nullptr;
    QPushButton* autoApply_ = nullptr;
    QPushButton* discount_ = nullptr;
    QPushButton* creditMemo_ = nullptr;
    QPushButton* saveClose_ = nullptr;
    QPushButton* saveNew_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool refreshing_ = false;
    bool saving_ = false;
    bool rowsPending_ = false;
    uint64_t generation_ = 0;
    std::vector<uint64_t> observers_;
};
