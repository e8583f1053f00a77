#pragma once

// The transfer funds window: a date, an amount, the from- and to-accounts with their balances and a memo.
// It records a two-line transfer (view 26), remembers the accounts last used per company file, walks
// through stored transfers by date and, while it is the key window, takes the main menu's New, Delete and
// Memorize under its own titles. At most one per company document.

#include "app/document/SavedDesktop.h"
#include "core/base/NotificationBus.h"
#include "dict/BatchCommand.h"
#include "kit/TFWindowController.h"
#include "sales/other/Transfer.h"

#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TFCompanyFileDoc;
class TFDateField;
namespace entries {
class TFComboBox;
class TFEdListComboBoxDataSource;
} // namespace entries
namespace store {
struct SaveNotice;
}

class TransferFundsWindowController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // The document's window (made when there is none) shown; with a record number it first shows that
    // transfer. nullptr without an open company.
    static TransferFundsWindowController* showTransferFundsWindowWithTEdit(const TEditType* edit,
                                                                           uint32_t masterRec);
    TransferFundsWindowController(TFCompanyFileDoc* doc, const TEditType* edit, uint32_t masterRec);
    ~TransferFundsWindowController() override;

    void updateWindowContentWithTEdit(const TEditType* edit, uint32_t masterRec);
    // True when the transaction may be recorded (with validate, after the checks).
    bool updateTransactionAndValidate(bool validate);

    // The buttons and menu actions.
    void okButtonClicked();
    void cancelButtonClicked();
    void previousButtonClicked();
    void nextButtonClicked();
    void newFundsTransfer();
    void deleteFundsTransfer();
    void memorizeFundsTransfer();
    // An account chosen in a combo box (side 0 from, 1 to).
    void accountChosen(int side);

    int16_t lastUsedFromAccount();
    int16_t lastUsedToAccount() const;
    void saveLastUsedAccounts() const;

    bool isDirty() const { return dirty_; }
    uint32_t masterRec() const { return masterRec_; }
    int16_t fromAccount() const { return from_; }
    int16_t toAccount() const { return to_; }
    QString windowFrameAutosaveNameKey() const;

    // The widgets, for the window's tests.
    TFDateField* dateField() const { return date_; }
    QLineEdit* amountField() const { return amount_; }
    entries::TFComboBox* fromComboBox() const { return fromBox_; }
    entries::TFComboBox* toComboBox() const { return toBox_; }
    QLabel* fromBalanceField() const { return fromBal_; }
    QLabel* toBalanceField() const { return toBal_; }
    QLineEdit* memoField() const { return memo_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }

    // The window's answer to a menu command (116 new, 117 delete, 118 memorize) and its validation.
    bool handleMenuCommand(int32_t tag);
    bool validatesMenuCommand(int32_t tag) const;
    // Closes the window, asking first about a changed transfer when ask is set; false when it stays.
    bool saveAndClose(bool ask);

protected:
    bool windowShouldClose() override;

private:
    void build();
    void updateWindowContent();
    void updateBothBalances();
    void updateBalance(bool fromSide);
    TransferEntry entry() const;
    void amountEditingEnded();
    // Records the buffer; true when committed (the sound played, the accounts remembered).
    bool record(bool flag);
    // Asks whether to record a changed transfer: 1 record, 0 do not, 2 cancel.
    int16_t askLeaving();
    void loadRecord(uint32_t masterRec);
    void handleContextSave(const store::SaveNotice& notice);
    void trackMainMenus();
    void retitleMenus();

    TFCompanyFileDoc* doc_ = nullptr;
    std::shared_ptr<store::TFCoreDataAccess> connection_;
    std::shared_ptr<TEditType> edit_;
    uint32_t masterRec_ = 0;
    int16_t from_ = kTransferNoAccount;
    int16_t to_ = kTransferNoAccount;
    bool holds_ = false;
    uint32_t recorded_ = 0;
    bool dirty_ = false;
    bool loading_ = false;
    bool closingAfterRecord_ = false;

    TFDateField* date_ = nullptr;
    QLineEdit* amount_ = nullptr;
    entries::TFComboBox* fromBox_ = nullptr;
    entries::TFComboBox* toBox_ = nullptr;
    std::unique_ptr<entries::TFEdListComboBoxDataSource> fromSource_;
    std::unique_ptr<entries::TFEdListComboBoxDataSource> toSource_;
    QLabel* fromBal_ = nullptr;
    QLabel* toBal_ = nullptr;
    QLineEdit* memo_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    std::vector<NotificationCenter::Token> observers_;
};

// What the saved desktop and the toolbar keep to reopen the window on a new transfer.
class TransferFundsDisplayWindowStoredCommand : public StoredCommand {
public:
    void execute() override;
    QByteArray encodeWithCoder() const override;
    static std::unique_ptr<TransferFundsDisplayWindowStoredCommand> initWithCoder(const QByteArray& archive);
};

// Once at start-up: the transfer view's window, its stored command, the journal's numbering and the
// sales-tax menu items.
void InstallMoneyMoveWindows();
