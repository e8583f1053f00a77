// The set-up assistant's exchange with the institution: sign-in, branding, profile, the first-sign-on
// password change, the account list and the company account chosen for each of its accounts, the account
// typed by hand, the first statements and the alerts of failed connections.

#include "banking/ui/BankingSignupController.h"
#include "banking/ui/DLTWindowController.h"

#include "banking/AccountPairing.h"
#include "banking/FIAccountSettingsStore.h"
#include "banking/FidirModel.h"
#include "banking/PasswordRules.h"
#include "banking/TFDownloadSession.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/NotificationBus.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListAccnt.h"
#include "store/Context.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace banking {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

// Whether settings of the institution are stored already.
bool BIDisSetup(const QString& bid) {
    // Only whether a record exists matters, so the count stops at one. Without a store connection
    // the answer is false, and profileDidFinish then treats the bank as one being set up for the
    // first time.
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return false;
    store::FetchRequest request(QStringLiteral("fiAccountSettings"),
                                store::Predicate::format(QStringLiteral("bankBID == %@"), {bid}));
    request.limit = 1;
    return connection->managedObjectContext()->count(request) > 0;
}

// Tells a real company account from the popup's fixed entries. The check marks, the greying of
// taken accounts, the Next button and the saving of rows all rest on this one test.
bool isChoice(const QString& title) {
    return !title.isEmpty() && title != kSelectAnAccount && title != kNewAccountItem;
}

} // namespace

// ---- The first-sign-on password panel

SignupPasswordPanel::SignupPasswordPanel(QWidget* parent, const QString& bankName, const QString& rules)
    : QDialog(parent) {
    setObjectName(QStringLiteral("signupPasswordPanel"));
    auto* layout = new QVBoxLayout(this);
    auto* instruction = new QLabel(
        loc("%1 requires that you change your password the first time you login").arg(bankName), this);
    instruction->setWordWrap(true);
    auto* rule = new QLabel(rules, this);
    rule->setObjectName(QStringLiteral("rulesText"));
    rule->setWordWrap(true);
    m_new = new QLineEdit(this);
    m_new->setObjectName(QStringLiteral("newPasswordField"));
    m_new->setEchoMode(QLineEdit::Password);
    m_confirm = new QLineEdit(this);
    m_confirm->setObjectName(QStringLiteral("confirmPasswordField"));
    m_confirm->setEchoMode(QLineEdit::Password);
    layout->addWidget(instruction);
    layout->addWidget(rule);
    layout->addWidget(new QLabel(loc("New password:"), this));
    layout->addWidget(m_new);
    layout->addWidget(new QLabel(loc("Confirm new password:"), this));
    layout->addWidget(m_confirm);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("okButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // With a parent only the assistant's window is blocked; without one there is no window to
    // attach to, so the whole program is.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

// ---- Sign-in and the chain of requests

void BankingSignupController::ensureController() {
    // Serves the account typed by hand, which can be saved before any sign-in has made a
    // controller. An existing controller is kept, along with the settings it was given.
    if (m_dc)
        return;
    auto settings = std::make_shared<FIAccountSettings>(NewFIAccountSettings());
    settings->bankBID = settings->bankFID = m_flow.currentBID;
    m_dc = std::make_unique<DirectConnectController>();
    m_dc->setMyCurrentAccount(settings);
    m_dc->setSharedAccountSettings(settings);
}

// Starts the chain of requests, each begun from the callback of the one before: branding, profile,
// then either the account list or, at a bank without account information, the statement download.
// A failed step shows its alert and goes back a pane.
void BankingSignupController::signIn() {
    const QString& bid = m_flow.currentBID;
    auto settings = std::make_shared<FIAccountSettings>(NewFIAccountSettings());
    settings->bankBID = settings->bankFID = bid;
    // In memory only: the keychain gets it at the end, when the user asks for it.
    settings->accountUserPass = m_password->text();
    settings->accountUserID = m_userID->text();
    if (m_dc)
        m_dc->cancelDownload();
    // Each sign-in gets a new controller, so the error or new password of an earlier try does not
    // carry over. Replacing it here also ends the old controller before the session it was given
    // is replaced below.
    m_dc = std::make_unique<DirectConnectController>();
    m_dc->setMyCurrentAccount(settings);
    m_dc->setSharedAccountSettings(settings);
    // m_session owns the session and the controller is only handed a plain pointer, so the session
    // has to be kept here while the exchange runs.
    m_session = TFDownloadSession::downloadSessionWithBID(bid, settings->accountUserID);
    m_dc->setSessionObject(m_session.get());
    setProgressShown(true);
    // At such a bank the chain runs on to the statements with no stop at the accounts pane. Next
    // comes back on in statementDownloadDidFinish once the download ends without an ERROR.
    if (!FidirModel::sharedInstance().hasAccountInfo(bid))
        m_next->setEnabled(false);
    m_dc->downloadBrandingInfo(bid, [this] { brandingDidFinish(); });
}

void BankingSignupController::brandingDidFinish() {
    // A cancelled exchange still calls back.
    if (m_closing)
        return;
    DebugPrint(QStringLiteral("All done getting branding\n"));
    if (m_dc->lastError()) {
        showConnectionError(100);
        previousTab();
        return;
    }
    m_dc->downloadProfileInfo([this] { profileDidFinish(); });
}

void BankingSignupController::profileDidFinish() {
    if (m_closing)
        return;
    DebugPrint(QStringLiteral("Got all the profile info\n"));
    if (m_dc->lastError()) {
        showConnectionError(200);
        previousTab();
        return;
    }
    // A missing profile or sign-on record is no failure: the password rules are passed over and
    // the chain goes on.
    const OFXRecordPtr signOn = m_dc->myFIProfile() ? m_dc->myFIProfile()->mySignOnInfoProfile() : nullptr;
    if (signOn && m_dc->sharedAccountSettings())
        m_dc->sharedAccountSettings()->pinChangeAllowed = signOn->text(QStringLiteral("pinCh"));
    // The change is asked for only when the bank demands it and no settings are stored for it, so
    // adding another account at a bank already set up does not ask again. The store is queried
    // last, only when the bank sent "Y".
    if (signOn && signOn->text(QStringLiteral("changePinFirst")) == QLatin1String("Y") &&
        !BIDisSetup(m_flow.currentBID))
        doResetPassword();
    // The password panel runs its own event loop, during which the assistant may have been closed,
    // so the flag is tested a second time.
    if (m_closing)
        return;
    // Banks that can list their accounts fill pane 4; for the others the account typed in pane 5
    // is used and its statements are fetched at once.
    if (FidirModel::sharedInstance().hasAccountInfo(m_flow.currentBID))
        m_dc->downloadAccountInfo([this] { accountInfoDidFinish(); });
    else
        manualStatementDownload();
}

SignupInputWatch::SignupInputWatch() {
    // A filter on the application object sees the events of its widgets before they do, whichever
    // window has the focus. Qt removes the filter when this object is destroyed.
    qApp->installEventFilter(this);
}

bool SignupInputWatch::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        m_key = key->key();
        m_modifiers = key->modifiers();
    } else if (event->type() == QEvent::MouseButtonPress) {
        // A mouse press forgets the key, so a key typed before a click no longer counts as the
        // last press.
        m_key = 0;
        m_modifiers = static_cast<QMouseEvent*>(event)->modifiers();
    }
    // The filter only looks on; returning true would swallow the program's keyboard and mouse
    // input.
    return false;
}

void BankingSignupController::doResetPassword() {
    // The hidden ways past the rules (Control-Command-Z as the reply comes, or both keys held at OK), for
    // debugging only.
    constexpr Qt::KeyboardModifiers kHidden = Qt::ControlModifier | Qt::MetaModifier;
    const bool bypassAllowed = PasswordRulesBypassAllowed();
    if (bypassAllowed && m_input.lastWasKey(Qt::Key_Z, kHidden))
        return;
    const OFXRecordPtr rules = m_dc->myFIProfile() ? m_dc->myFIProfile()->mySignOnInfoProfile() : nullptr;
    // The password now in use goes to the check along with the new one and its confirmation.
    const QString old =
        m_dc->sharedAccountSettings() ? m_dc->sharedAccountSettings()->accountUserPass : QString();
    for (;;) {
        // The panel is made anew each round, so both fields are empty again after a refused
        // password. The loop ends with an accepted password or when the panel is left.
        SignupPasswordPanel panel(widget(), bankName(), PasswordRulesString(rules.get()));
        // Leaving the panel without OK sets no new password, and profileDidFinish carries on with
        // the next request.
        if (panel.exec() != QDialog::Accepted)
            return;
        if (bypassAllowed && m_input.lastHeld(kHidden))
            return;
        const std::optional<QString> failure =
            PasswordIsValidConfirm(rules.get(), panel.newField()->text(), panel.confirmField()->text(), old);
        if (!failure) {
            // The new password is only noted on the controller here. accountInfoDidFinish later
            // looks at whether the bank confirmed it.
            m_dc->setMyNewPassword(panel.newField()->text());
            m_dc->setMyPasswordNeedsChanging(true);
            return;
        }
        showAlertOnAssistant(loc("Password invalid"), *failure);
    }
}

void BankingSignupController::accountInfoDidFinish() {
    if (m_closing)
        return;
    setProgressShown(false);
    // A new password counts only once the bank confirmed it; else the old one stays.
    if (!m_dc->myNewPassword().isEmpty() && !m_dc->passwordChangeConfirmed()) {
        if (m_dc->sharedAccountSettings())
            m_dc->sharedAccountSettings()->accountUserPass = m_password->text();
        m_dc->setMyNewPassword(QString());
        // When the request itself failed, the general error branch below reports it, so the user
        // gets one alert and goes back one pane, not two.
        if (!m_dc->lastError()) {
            showAlertOnAssistant(loc("Password change failed."), loc("Your password could not be changed."));
            previousTab();
            return;
        }
    }
    if (m_dc->lastError()) {
        showConnectionError(300);
        previousTab();
        return;
    }
    // m_accountList and m_picks run in parallel: row 2 of the table is entry 2 of both. They are
    // refilled together, which also drops the choices made after an earlier sign-in.
    m_accountList = SignupAccountsToOffer(m_dc->myAccountsList(), m_flow.currentBID);
    m_picks.clear();
    for (size_t i = 0; i < m_accountList.size(); ++i)
        m_picks << kSelectAnAccount;
    // The reply may come while another pane is showing. The list and picks are kept either way,
    // but the table is built here only when it is on view.
    if (m_flow.currentTab == kSignupAccounts)
        prepareAccountTable();
}

// ---- The account table of pane 4

int16_t BankingSignupController::companyTypeOfRow(int row) const {
    // A row outside the list gives type 0 rather than reading past its end.
    return row >= 0 && row < int(m_accountList.size())
               ? AccountPairing::expectedAccountType(m_accountList[size_t(row)]->getAcctType())
               : int16_t(0);
}

QComboBox* BankingSignupController::accountChoice(int row) const {
    // The popup is not part of the model but a widget laid over column 4. A row without one gives
    // null, which callers must check.
    return qobject_cast<QComboBox*>(m_accounts->indexWidget(m_accountModel->index(row, 4)));
}

void BankingSignupController::prepareAccountTable() {
    m_accountModel->setRowCount(0);
    if (m_accountList.empty()) {
        // An empty offer has several causes. Only when the request is over, without error, and the
        // bank did list accounts does it mean that they are all set up: two listed and none
        // offered, say. While waiting or after an error the title is left alone.
        if (m_dc && !m_dc->isRunning() && !m_dc->lastError() && !m_dc->myAccountsList().empty()) {
            m_accountView->hide();
            m_title->setText(loc("All accounts at this financial institution have already been set up."));
        }
        m_next->setEnabled(false);
        return;
    }
    m_accountView->show();
    const QColor grey = m_accounts->palette().color(QPalette::Disabled, QPalette::Text);
    for (size_t i = 0; i < m_accountList.size(); ++i) {
        const OFXAccounts& account = *m_accountList[i];
        QList<QStandardItem*> items;
        // Columns 0 to 3 show what the bank sent. The two empty texts make room for the popup in
        // column 4 and the check mark in column 5.
        for (const QString& text :
             {account.description_, account.accountNumber(), FidirModel::capitalized(account.getAcctType()),
              account.bankID, QString(), QString()}) {
            auto* item = new QStandardItem(text);
            item->setForeground(grey);
            items << item;
        }
        // The row has to be in the model first, since the popup is attached through an index of
        // that row.
        m_accountModel->appendRow(items);
        auto* choice = new QComboBox(m_accounts);
        choice->setObjectName(QStringLiteral("accountChoice%1").arg(i));
        m_accounts->setIndexWidget(m_accountModel->index(int(i), 4), choice);
        const int row = int(i);
        // Qt sends activated only for a choice by the user, so the selections loadRowChoice makes
        // in code do not come back into rowChoiceMade.
        connect(choice, &QComboBox::activated, this, [this, row] { rowChoiceMade(row); });
    }
    for (int row = 0; row < int(m_accountList.size()); ++row)
        loadRowChoice(row);
    m_accounts->resizeColumnsToContents();
    m_accounts->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    updateAccountNext();
}

// Rebuilds one row's popup from m_picks, which holds the real state; the popup is only its view.
// Whoever changes a pick must reload the other rows too, because it alters what they may offer.
void BankingSignupController::loadRowChoice(int row) {
    QComboBox* choice = accountChoice(row);
    if (!choice || row >= m_picks.size())
        return;
    const QSignalBlocker quiet(choice);
    choice->clear();
    choice->addItem(kSelectAnAccount);
    choice->addItems(AccountPairing::tfUnassociatedAccountsArray(companyTypeOfRow(row)));
    choice->insertSeparator(choice->count());
    // The entry carries its marker as data, so rowChoiceMade recognises it whatever the translated
    // text is.
    choice->addItem(loc("New..."), kNewAccountItem);
    // A combo box uses a standard item model unless given another, and only through that model can
    // single entries be disabled.
    auto* items = qobject_cast<QStandardItemModel*>(choice->model());
    const QString type = m_accountList[size_t(row)]->getAcctType();
    for (int other = 0; other < m_picks.size(); ++other) {
        // An account taken by another row of the same group is greyed here. If rows 0 and 1 are
        // both checking accounts and row 0 has picked "Operating", row 1 still shows "Operating"
        // but cannot choose it, while row 0 keeps it enabled.
        if (other == row || !isChoice(m_picks[other]) || !m_accountList[size_t(other)]->isInSameGroup(type))
            continue;
        const int at = choice->findText(m_picks[other]);
        if (at >= 0 && items)
            items->item(at)->setEnabled(false);
    }
    // findText gives -1 for a title not in the list, and the popup then shows its first entry.
    const int at = choice->findText(m_picks[row]);
    choice->setCurrentIndex(at >= 0 ? at : 0);
    m_accountModel->item(row, 5)->setIcon(
        isChoice(m_picks[row]) ? QIcon(QStringLiteral(":/bundle/OLB_Checkmark.png")) : QIcon());
}

void BankingSignupController::rowChoiceMade(int row) {
    QComboBox* choice = accountChoice(row);
    if (!choice || row >= m_picks.size())
        return;
    m_accounts->selectRow(row);
    const QString title = choice->currentText();
    if (title.isEmpty())
        return;
    if (choice->currentData().toString() == kNewAccountItem) {
        // Asking for a new account is not yet a choice, so the row goes back to the unselected
        // state until handleNewAccount supplies the account.
        m_picks[row] = kSelectAnAccount;
        // Set before the new-account window is opened, since handleNewAccount needs it to know
        // which row asked.
        m_activeEditRow = row;
        loadRowChoice(row);
        BankingSignupServices::setAccountTypeToCreate(
            FidirModel::capitalized(m_accountList[size_t(row)]->getAcctType()));
        BankingSignupServices::createNewTFAccount(widget());
    } else {
        m_picks[row] = title;
    }
    // One changed pick frees or takes an account for the others, so every popup is rebuilt.
    for (int other = 0; other < int(m_accountList.size()); ++other)
        loadRowChoice(other);
    m_accounts->clearSelection();
    updateAccountNext();
}

void BankingSignupController::updateAccountNext() {
    // Next is shared by the panes, so the picks may govern it only while pane 4 is showing.
    if (m_flow.currentTab != kSignupAccounts)
        return;
    // One chosen row is enough; rows left unselected are passed over by saveAccountsPane.
    m_next->setEnabled(std::any_of(m_picks.begin(), m_picks.end(), isChoice));
}

void BankingSignupController::handleNewAccount(int16_t recNum) {
    // The waiting row is read and cleared in one step, so an account created later for another
    // reason does not land in it.
    const int row = std::exchange(m_activeEditRow, -1);
    if (!FidirModel::sharedInstance().hasAccountInfo(m_flow.currentBID)) {
        // Refilling the popup brings in the new account, which can then be found by name. If it is
        // not among those of the chosen type, -1 becomes 0 and the popup stays on its first entry.
        accountTypeChanged();
        const QString name = EdListItemToNSString(gpAccntList(), recNum);
        m_companyPopup->setCurrentIndex(std::max(0, m_companyPopup->findText(name)));
        controlTextDidChange();
        return;
    }
    if (row < 0 || row >= m_picks.size())
        return;
    const QString name = EdListItemToNSString(gpAccntList(), recNum);
    // The user may have created an account of another type than the row needs. It is taken only if
    // it is among the unassociated accounts of the row's type; otherwise the pick stays as it was.
    if (AccountPairing::tfUnassociatedAccountsArray(companyTypeOfRow(row)).contains(name)) {
        m_picks[row] = name;
        for (int other = 0; other < int(m_accountList.size()); ++other)
            loadRowChoice(other);
        updateAccountNext();
    }
    m_accounts->selectRow(row);
}

// ---- The account typed by hand (pane 5)

void BankingSignupController::accountTypeChanged() {
    const int tag = m_typePopup->currentData().toInt();
    m_routing->show();
    m_routingLabel->show();
    m_companyPopup->clear();
    m_companyPopup->addItem(kSelectAnAccount);
    // A tag with no company type leaves just the first entry and "New...".
    if (const std::optional<int16_t> type = SignupCompanyTypeForTag(tag))
        m_companyPopup->addItems(AccountPairing::tfUnassociatedAccountsArray(*type));
    // Tag 2 is the credit card, as manualStatementDownload also has it, and takes no routing
    // number. The field is shown again above for a change back to another type.
    if (tag == 2) {
        m_routing->hide();
        m_routingLabel->hide();
    }
    m_companyPopup->addItem(loc("New..."), kNewAccountItem);
    controlTextDidChange();
}

void BankingSignupController::tfAccountPicked() {
    if (m_companyPopup->currentData().toString() == kNewAccountItem) {
        BankingSignupServices::setAccountTypeToCreate(m_typePopup->currentText());
        // The popup leaves "New..." before the window opens, so that entry never stands as the
        // chosen account; handleNewAccount selects the created one.
        m_companyPopup->setCurrentIndex(0);
        BankingSignupServices::createNewTFAccount(widget());
    }
    controlTextDidChange();
}

void BankingSignupController::saveManualDetails() {
    m_checkPicture->hide();
    ensureController();
    const AccountSettingsPtr& settings = m_dc->myCurrentAccount();
    settings->bankRouting = m_routing->text();
    settings->bankAccountNum = m_accountNumber->text();
    settings->accountType = SignupStringForAcctType(m_typePopup->currentData().toInt());
    m_next->setEnabled(false);
}

void BankingSignupController::manualStatementDownload() {
    m_finishing->setText(loc("Downloading transactions to bring your Tallyfold data  up to date."));
    const auto connection = DLTConnection::newDLTConnection();
    // Stays 0 when there is no connection or no free record number, and the link and download go
    // ahead with that.
    int32_t recNum = 0;
    if (connection)
        if (const std::optional<int32_t> next = NextAvailFIAccountRecNum(*connection))
            recNum = *next;
    const AccountSettingsPtr shared = m_dc->sharedAccountSettings();
    const int tag = m_typePopup->currentData().toInt();
    const QString type = SignupStringForAcctType(tag);
    // The company account is linked before the download starts. If that ends in an ERROR,
    // statementDownloadDidFinish takes the link back.
    AccountPairing::associateAccountByName(m_companyPopup->currentText(), m_accountNumber->text(), type,
                                           m_flow.currentBID, 2, recNum);
    m_next->setEnabled(false);
    // A separate copy keeps this account's number and type out of the shared settings. The fields
    // are read from the pane again because signIn replaced the controller that saveManualDetails
    // wrote to.
    auto settings = std::make_shared<FIAccountSettings>(CopyFIAccountSettings(shared.get()));
    settings->bankRouting = m_routing->text();
    settings->bankAccountNum = m_accountNumber->text();
    settings->accountType = type;
    settings->myLastConnectDate = QDateTime();
    settings->recNum = recNum;
    // Card and bank accounts are requested from separate lists, and the typed account is the only
    // one put into its list.
    if (tag == 2)
        m_dc->setCreditCardAccountsArray({settings});
    else
        m_dc->setBankingAccountsArray({settings});
    m_dc->setMyCurrentAccount(settings);
    startStatementDownload(m_flow.currentBID);
}

// ---- Statements

void BankingSignupController::saveAccountsPane() {
    if (!m_dc || m_dc->lastError())
        return;
    // Starts from empty so that a second pass does not add rows twice. With picks of none,
    // "Checking" and "Visa", the list becomes 1 and 2.
    m_indicesToSave.clear();
    for (int row = 0; row < m_picks.size(); ++row)
        if (isChoice(m_picks[row]))
            m_indicesToSave.push_back(row);
    if (!m_indicesToSave.empty())
        downloadStatementForAllAccounts();
}

// Stores and links each chosen account in turn, then starts a single download for all of them.
void BankingSignupController::downloadStatementForAllAccounts() {
    if (m_dc->lastError()) {
        showConnectionError(300);
        previousTab();
        return;
    }
    m_success->hide();
    QString bid;
    for (const int row : m_indicesToSave) {
        m_currentDownloadIndex = row;
        const OFXAccounts& account = *m_accountList[size_t(row)];
        // For the first row this is the account set at sign-in; from the second on it is the
        // settings of the row before, because the loop makes each row's settings current.
        const AccountSettingsPtr current = m_dc->myCurrentAccount();
        bid = current->bankBID;
        const QString type = account.getAcctType();
        const QString number = SignupDownloadAccountNumber(account);
        auto settings = std::make_shared<FIAccountSettings>(CopyFIAccountSettings(current.get()));
        if (!account.bankID.isEmpty())
            settings->bankRouting = account.bankID;
        settings->bankAccountNum = number;
        settings->accountType = type;
        settings->myLastConnectDate = QDateTime();
        // The record number is not taken over from the copied settings; saveAccountSettings below
        // provides the one used for the link.
        settings->recNum = 0;
        m_dc->appendAccount(settings, type);
        // saveAccountSettings is given no account, so the row's settings are made current before
        // it is called.
        m_dc->setMyCurrentAccount(settings);
        const std::optional<int32_t> recNum = m_dc->saveAccountSettings();
        AccountPairing::associateAccountByName(m_picks[row], number, type, bid, 2, recNum.value_or(0));
    }
    // The rows are done with; were they left here, statementDownloadDidFinish would find them and
    // set up the same accounts again.
    m_indicesToSave.clear();
    m_next->setEnabled(false);
    m_success->hide();
    startStatementDownload(bid);
}

void BankingSignupController::startStatementDownload(const QString& bid) {
    const AccountSettingsPtr shared = m_dc->sharedAccountSettings();
    // Assigning the new session destroys the old one, so the controller must be given the new
    // pointer before it does anything else.
    m_session = TFDownloadSession::downloadSessionWithBID(bid, shared ? shared->accountUserID : QString());
    m_dc->setSessionObject(m_session.get());
    m_dc->downloadStatement([this] { statementDownloadDidFinish(); });
}

void BankingSignupController::statementDownloadDidFinish() {
    if (m_closing)
        return;
    const bool accountInfo = FidirModel::sharedInstance().hasAccountInfo(m_flow.currentBID);
    const std::optional<DCError> error = m_dc->lastError();
    // Only severity ERROR, in any case, stops the set-up. Another status is shown as information
    // further down and the downloaded data is still used.
    if (error && error->severity.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0) {
        m_back->show();
        // The pane is changed directly rather than through previousTab, so one visited pane is
        // taken off the stack by hand.
        m_flow.stack.pop();
        // A refused password leads back to sign-in, where it can be typed again; other errors go
        // to the error pane with the text for their code.
        const int pane = m_dc->lastErrorIsBadPassword() ? kSignupSignIn : kSignupError;
        // Undoes the link manualStatementDownload made before the download, with empty number and
        // type, so that the company account is not left tied to this bank.
        if (!accountInfo)
            AccountPairing::associateAccountByName(m_companyPopup->currentText(), QString(), QString(),
                                                   QStringLiteral("0"), 0, 0);
        m_errorText->setText(SignupErrorPaneText(error->code));
        showPane(pane);
        populate(pane);
        showConnectionError(500);
        return;
    }
    if (error) {
        AlertRequest info;
        info.kind = 1;
        info.message = loc("Info");
        // The bank's own message comes first; without one the code itself is the key of the text,
        // so code 15 looks up "15".
        info.informativeText = error->message && !error->message->isEmpty()
                                   ? *error->message
                                   : AppServices::localizedString(QString::number(error->code));
        info.hasInformativeText = true;
        info.buttons = {loc("OK")};
        info.sheetParent = widget();
        TFAlertPresenter().present(info);
    }
    if (DLTWindowController* window = DLTWindowController::sharedInstance())
        window->setTFOImporter(&m_dc->myTFORoot());
    if (!m_indicesToSave.empty()) {
        m_currentDownloadIndex = m_indicesToSave.front();
        if (m_currentDownloadIndex < int(m_accountList.size())) {
            downloadStatementForAllAccounts();
            return;
        }
    }
    m_downloadIndicator->hide();
    m_success->show();
    m_finishing->hide();
    // The accounts are linked and the statements handed over by now, so only going forward is
    // left.
    m_cancel->setEnabled(false);
    m_next->setEnabled(true);
    // On the typed-account path the user pressed nothing to get past sign-in, so the assistant
    // moves to the last pane itself and records the present one as visited.
    if (!accountInfo) {
        m_flow.stack.push(m_flow.currentTab);
        showPane(kSignupDone);
        populate(kSignupDone);
        // Set again after populate, so that the finished state stands whatever populate did to
        // these controls.
        m_downloadIndicator->hide();
        m_success->show();
        m_finishing->hide();
    }
}

// The step picks the title and text: 100 branding, 200 profile, 300 account list, 500 statements.
// It only reports; the caller decides which pane follows.
void BankingSignupController::showConnectionError(int step) {
    setProgressShown(false);
    AlertRequest alert;
    alert.kind = 2;
    alert.message = SignupConnectionErrorTitle(step);
    alert.informativeText = SignupConnectionErrorText(step, m_dc ? m_dc->lastError() : std::nullopt);
    // A step without explanatory text gives an alert with its title alone.
    alert.hasInformativeText = !alert.informativeText.isEmpty();
    alert.buttons = {loc("OK")};
    alert.sheetParent = widget();
    TFAlertPresenter().present(alert);
}

} // namespace banking
