#pragma once

// The online-banking set-up assistant: a window of the company (one at a time, holding the "Online
// Banking" feature lock) whose twelve panes lead from choosing an institution in the directory, through
// the way to connect, signing in and choosing the company account for each online account, to the first
// statements; Back walks down the panes visited. Behind the panes the Direct Connect controller signs in,
// reads the bank's account list and downloads the statements. The sign-on password stays in memory and
// reaches the keychain only when the user asks for it.

#include "banking/BankingSignupFlow.h"
#include "banking/DirectConnectController.h"
#include "banking/FidirModel.h"
#include "core/base/NotificationBus.h"
#include "kit/TFWindowController.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QWidget;
class TFCompanyFileDoc;
class TFDownloadSession;

namespace banking {

// The institutions the directory shows, by name; read from the shared directory at each use, since a
// refresh replaces it.
class SignupInstitutionModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    static const FidirModel* directory() {
        return FidirModel::hasSharedInstance() ? &FidirModel::sharedInstance() : nullptr;
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        const FidirModel* model = directory();
        return parent.isValid() || !model ? 0 : model->numberOfRows();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        const FidirModel* model = directory();
        return role == Qt::DisplayRole && model ? QVariant(model->name(index.row())) : QVariant();
    }
    QVariant headerData(int, Qt::Orientation orientation, int role) const override {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole
                   ? QVariant(QStringLiteral("Financial Institution"))
                   : QVariant();
    }
    void reload() {
        beginResetModel();
        endResetModel();
    }
};

// The new password asked for at the first sign-on, checked against the bank's rules.
class SignupPasswordPanel : public QDialog {
    Q_OBJECT
public:
    SignupPasswordPanel(QWidget* parent, const QString& bankName, const QString& rules);
    QLineEdit* newField() const { return m_new; }
    QLineEdit* confirmField() const { return m_confirm; }
    QPushButton* okButton() const { return m_ok; }

private:
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    QPushButton* m_ok;
};

// The program's last key or mouse press while the assistant is open: the hidden skip of the first-sign-on
// password change reads the event that was current when the reply came.
class SignupInputWatch : public QObject {
public:
    SignupInputWatch();
    bool lastWasKey(int key, Qt::KeyboardModifiers modifiers) const {
        return m_key == key && (m_modifiers & modifiers) == modifiers;
    }
    bool lastHeld(Qt::KeyboardModifiers modifiers) const { return (m_modifiers & modifiers) == modifiers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_key = 0;
    Qt::KeyboardModifiers m_modifiers;
};

class BankingSignupController : public TFRegisteredWindowController {
    Q_OBJECT
public:
    // A new assistant for the open company, made the current one; none when the lock is refused.
    static BankingSignupController* sharedInstance();
    static BankingSignupController* currentInstance();
    static bool bankingSetupIsOpen();
    // The document action, its menu validation and the downloaded-transactions window's set-up alert.
    static void install();

    BankingSignupController(TFCompanyFileDoc* doc, const QString& lock);
    ~BankingSignupController() override;

    // Shows the window on its starting pane.
    void openWindowAfterLoadingFiList();
    void fiDirDownloadOk();
    void doForceListRefresh();
    void doSearch(const QString& text);
    void nextTab();
    void previousTab();
    void doFinish();
    void cancel();

    int currentTabNumber() const { return m_flow.currentTab; }
    const QString& currentBID() const { return m_flow.currentBID; }
    DirectConnectController* directConnect() const { return m_dc.get(); }
    const std::vector<OFXAccountsPtr>& accountList() const { return m_accountList; }
    const QStringList& accountPopupPicks() const { return m_picks; }

    // ---- Controls
    QStackedWidget* panes() const { return m_panes; }
    QLabel* tabLabel() const { return m_title; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLineEdit* searchField() const { return m_search; }
    QTableView* institutionTable() const { return m_institutions; }
    QComboBox* locationPopup() const { return m_locations; }
    QRadioButton* directConnectButton() const { return m_directConnect; }
    QRadioButton* webConnectButton() const { return m_webConnect; }
    QLineEdit* userIDField() const { return m_userID; }
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* confirmField() const { return m_confirm; }
    QCheckBox* keepInKeychain() const { return m_keep; }
    QTableView* accountTable() const { return m_accounts; }
    // The company-account choice of a row of pane 4.
    QComboBox* accountChoice(int row) const;
    QComboBox* accountTypePopup() const { return m_typePopup; }
    QComboBox* companyAccountPopup() const { return m_companyPopup; }
    QLineEdit* routingField() const { return m_routing; }
    QLineEdit* accountNumberField() const { return m_accountNumber; }
    QRadioButton* contactedYesButton() const { return m_contactedYes; }
    QRadioButton* contactedNoButton() const { return m_contactedNo; }
    QRadioButton* havePINButton() const { return m_havePIN; }
    QRadioButton* needPINButton() const { return m_needPIN; }
    QLabel* errorText() const { return m_errorText; }
    QLabel* successLine() const { return m_success; }

private:
    // ---- Window and panes
    void build();
    QWidget* buildInstitutionPane();
    QWidget* buildLocationPane();
    QWidget* buildConnectionPane();
    QWidget* buildSignInPane();
    QWidget* buildAccountsPane();
    QWidget* buildManualPane();
    QWidget* buildContactedPane();
    QWidget* buildContactPane();
    QWidget* buildDonePane();
    QWidget* buildWebConnectPane();
    QWidget* buildErrorPane();
    QWidget* buildPINPane();
    void showPane(int pane);
    void populate(int pane);
    void populateInstitution();
    void populateLocations();
    void populateConnection();
    void populateSignIn();
    void populateContact();
    void populatePIN();
    void populateWebConnect();
    bool validateCurrentTab();
    void saveTab(int pane);
    void clearEntries();
    SignupChoices choices() const;
    void controlTextDidChange();
    void showCheckFailure(const SignupCheckFailure& failure);
    void close() override;
    QString bankName() const;

    // ---- The exchange (the assistant's exchange with the institution)
    void signIn();
    void brandingDidFinish();
    void profileDidFinish();
    void accountInfoDidFinish();
    void statementDownloadDidFinish();
    void doResetPassword();
    void saveManualDetails();
    void manualStatementDownload();
    void saveAccountsPane();
    void downloadStatementForAllAccounts();
    void startStatementDownload(const QString& bid);
    void showConnectionError(int step);
    void showAlertOnAssistant(const QString& message, const QString& info);
    void ensureController();
    void setProgressShown(bool shown);
    // ---- Account choice
    void prepareAccountTable();
    void loadRowChoice(int row);
    void rowChoiceMade(int row);
    void accountTypeChanged();
    void tfAccountPicked();
    void handleNewAccount(int16_t recNum);
    void updateAccountNext();
    int16_t companyTypeOfRow(int row) const;

    TFCompanyFileDoc* m_doc = nullptr;
    BankingSignupFlow m_flow;
    bool m_waitingForFIList = false;
    std::unique_ptr<DirectConnectController> m_dc;
    std::unique_ptr<TFDownloadSession> m_session;
    std::vector<OFXAccountsPtr> m_accountList;
    QStringList m_picks;
    std::vector<int> m_indicesToSave;
    int m_currentDownloadIndex = 0;
    int m_activeEditRow = -1;
    bool m_closing = false;
    SignupInputWatch m_input;
    NotificationCenter::Token m_newAccountToken = 0;
    NotificationCenter::Token m_directoryToken = 0;

    QStackedWidget* m_panes = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressLabel = nullptr;
    // Pane 0
    QLineEdit* m_search = nullptr;
    QTableView* m_institutions = nullptr;
    SignupInstitutionModel* m_institutionModel = nullptr;
    // Panes 1 and 2
    QComboBox* m_locations = nullptr;
    QRadioButton* m_directConnect = nullptr;
    QRadioButton* m_webConnect = nullptr;
    QLabel* m_connectionFee = nullptr;
    // Pane 3
    QLabel *m_signInLine = nullptr, *m_loginLink = nullptr, *m_phone = nullptr, *m_pinWait = nullptr,
           *m_fee = nullptr, *m_idLabel = nullptr, *m_passwordLabel = nullptr, *m_loginNote = nullptr,
           *m_enrollment = nullptr;
    QLineEdit* m_userID = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QCheckBox* m_keep = nullptr;
    // Pane 4
    QWidget* m_accountView = nullptr;
    QTableView* m_accounts = nullptr;
    QStandardItemModel* m_accountModel = nullptr;
    // Pane 5
    QComboBox* m_typePopup = nullptr;
    QComboBox* m_companyPopup = nullptr;
    QLineEdit* m_routing = nullptr;
    QLineEdit* m_accountNumber = nullptr;
    QLabel* m_routingLabel = nullptr;
    QLabel* m_checkPicture = nullptr;
    QLabel* m_manualBox = nullptr;
    // Panes 6, 7, 11
    QRadioButton *m_contactedYes = nullptr, *m_contactedNo = nullptr;
    QLabel *m_contactedQuestion = nullptr, *m_contactedNote = nullptr;
    QLabel *m_contactPhone = nullptr, *m_signUpLink = nullptr, *m_contactWait = nullptr,
           *m_contactAfter = nullptr, *m_contactFee = nullptr;
    QRadioButton *m_havePIN = nullptr, *m_needPIN = nullptr;
    QLabel *m_pinWarning = nullptr, *m_pinQuestion = nullptr, *m_pinNote = nullptr;
    // Panes 8, 9, 10
    QProgressBar* m_downloadIndicator = nullptr;
    QLabel* m_success = nullptr;
    QLabel* m_finishing = nullptr;
    QLabel *m_webBox = nullptr, *m_webInstructions = nullptr, *m_webLink = nullptr;
    QLabel* m_errorText = nullptr;
};

} // namespace banking
