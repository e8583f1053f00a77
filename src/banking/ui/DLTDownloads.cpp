/*
 * Carries out statement downloads, the opening of a bank's sign-in page and password changes for
 * the downloaded-transactions window. Each request creates a DLTDownloadPass owned by the window's
 * widget, and the object name of that pass is what keeps a second one from starting. A download is
 * a chain of callbacks on a DirectConnectController: branding, then profile, then statement, with
 * lastError read before the next step is started. With several institutions the chain begins again
 * for the next one until none is left, and the pass then shows the import summary. A pass ends
 * through finish, which hides the status sheet and schedules its own deletion.
 */
#include "banking/ui/DLTDownloads.h"

#include "banking/AccountPairing.h"
#include "banking/BankingLinks.h"
#include "banking/DLTAccounts.h"
#include "banking/FidirModel.h"
#include "banking/OBFLogger.h"
#include "banking/PasswordRules.h"
#include "banking/TFDownloadSession.h"
#include "banking/ui/DLTToolbar.h"
#include "banking/ui/DLTWindowController.h"
#include "banking/ui/PayeeAliasWindows.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/Keychain.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "registers/RegWindows.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <set>

namespace banking {
namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

QLineEdit* passwordField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setEchoMode(QLineEdit::Password);
    return field;
}

// The OK button starts disabled; the caller keeps the returned pointer and enables it once the
// fields hold acceptable input. Accept and reject are wired here, so both password sheets close
// with the result that runSheet tests.
QPushButton* addButtons(QDialog* dialog, QVBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setEnabled(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return ok;
}

// Blocks in exec until the sheet is closed. With a parent, input is held back from that window and
// its ancestors; without one, from the whole application.
bool runSheet(QDialog& dialog) {
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted;
}

void alert(QWidget* window, const QString& title, const QString& text) {
    AlertRequest request;
    request.kind = 2;
    request.message = title;
    request.informativeText = text;
    request.hasInformativeText = !text.isEmpty();
    request.buttons = {loc("OK")};
    request.sheetParent = window;
    TFAlertPresenter().present(request);
}

// The text is looked up under the decimal digits of the code. statementDownloadDidFinish takes a
// result equal to those digits to mean that the code has no text of its own.
QString codeText(int code) {
    return AppServices::localizedString(QString::number(code));
}

// Without a connection or a matching record the result is a default-constructed settings object,
// so callers get no sign of failure and have to test the fields they need.
FIAccountSettings settingsForRecNum(int32_t recNum) {
    FIAccountSettings settings;
    const auto connection = DLTConnection::newDLTConnection();
    if (!connection)
        return settings;
    store::FetchRequest request(QStringLiteral("fiAccountSettings"),
                                store::Predicate::format(QStringLiteral("recNum == %@"), {recNum}));
    request.limit = 1;
    const auto found = connection->managedObjectContext()->fetch(request);
    if (!found.empty())
        Entity2Object(*found.front(), settings);
    return settings;
}

// Keeps the accounts whose download method is 2, the same test DLTDoChangePassword makes. Without
// a connection the list is empty, which the callers treat as nothing to do.
std::vector<DLTAccountEntry> directConnectAccounts() {
    std::vector<DLTAccountEntry> out;
    if (auto connection = DLTConnection::newDLTConnection())
        for (DLTAccountEntry& account : DLTDownloadAccounts(*connection))
            if (account.downloadMethod == 2)
                out.push_back(std::move(account));
    return out;
}

// One download pass over the institutions of a list of Direct Connect accounts, or one password change.
class DLTDownloadPass : public QObject {
public:
    // The window's widget is the parent, so a pass still waiting for an answer is deleted together
    // with the window it refers to.
    DLTDownloadPass(DLTWindowController& window, std::vector<DLTAccountEntry> accounts)
        : QObject(window.widget()), m_window(window), m_accounts(std::move(accounts)) {
        // passRunning searches for exactly this name; changing it in one place alone would let two
        // passes run at once.
        setObjectName(QStringLiteral("DLTDownloadPass"));
        // Collects each institution once, in order of first appearance: accounts at banks A, B, A
        // give the list A, B, and the first and third accounts are then asked for together.
        for (const DLTAccountEntry& account : m_accounts)
            if (std::find(m_bids.begin(), m_bids.end(), account.bankID) == m_bids.end())
                m_bids.push_back(account.bankID);
    }

    // Runs at the start and again after each statement that came without an error. The empty list
    // is therefore the normal end of a download, and the one place where the summary is shown.
    void nextInstitution() {
        if (m_bids.empty()) {
            showImportSummary();
            finish();
            return;
        }
        // The institution is taken off the list before its download starts, so the next call goes
        // on with the one after it.
        const QString bid = m_bids.front();
        m_bids.erase(m_bids.begin());
        std::vector<AccountSettingsPtr> settings;
        for (const DLTAccountEntry& account : m_accounts)
            if (account.bankID == bid)
                settings.push_back(
                    std::make_shared<FIAccountSettings>(settingsForRecNum(account.settingsRecNum)));
        // The settings cannot be empty here, because every entry of m_bids came from an account in
        // m_accounts. startDownloadForAccounts relies on that when it takes the front element.
        startDownloadForAccounts(bid, std::move(settings));
    }

    // An institution whose statements come as files: its sign-in page, named by its branding, in the
    // browser.
    void openSignInPage() {
        m_bid = m_accounts.front().bankID;
        std::vector<AccountSettingsPtr> settings{
            std::make_shared<FIAccountSettings>(settingsForRecNum(m_accounts.front().settingsRecNum))};
        // Settings read for an account without a stored record lack the institution's id, so it is
        // filled in from the account before the controller is built.
        if (settings.front()->bankBID.isEmpty())
            settings.front()->bankBID = m_bid;
        beginStatusSheet(loc("Connecting to Norvane"));
        // The session gets an empty user id: this path asks for branding alone and never for a
        // password.
        m_session = TFDownloadSession::downloadSessionWithBID(m_bid, QString());
        m_dc = std::make_unique<DirectConnectController>(std::move(settings), m_session.get());
        m_dc->downloadBrandingInfo(m_bid, [this] { getLoginURLFinished(); });
    }

    // Fetches branding and profile before the sheet opens, because the profile supplies the
    // password rules the sheet shows and checks.
    void changePassword() {
        auto settings = std::make_shared<FIAccountSettings>(m_window.getCurrentBankSettings());
        m_bid = m_window.getCurrentBankBIDString();
        const QString service = BankingSignupServices::passwordKey(bankName(), m_bid);
        QString user = settings->accountUserID;
        QString current;
        // Zero from the keychain call means the password was found. The result also sets the
        // sheet's initial keychain check box, so a password that was kept before is kept again
        // unless the user clears it.
        const bool found =
            KeychainController::getPasswordFromKeyChain(nullptr, service, &user, &current) == 0;
        makeController({settings}, settings->accountUserID);
        // The password and the flag are captured by value, as they are locals of this method and
        // the callbacks may run after it has returned.
        m_dc->downloadBrandingInfo(m_bid, [this, current, found] {
            m_dc->downloadProfileInfo([this, current, found] { askNewPassword(current, found); });
        });
    }

private:
    QString bankName() const { return FidirModel::sharedInstance().nameForBankNum(m_bid); }

    // A user id typed in the password sheet is kept with the account's settings (the password never is).
    static void storeUserID(const FIAccountSettings& settings) {
        const auto connection = settings.recNum > 0 ? DLTConnection::newDLTConnection() : nullptr;
        if (!connection)
            return;
        // EndTransaction is told whether exactly one record was written. A failure on either count
        // is logged and the download goes on with the typed id in memory.
        store::BeginTransaction(*connection);
        const bool written =
            DBWriteRecordObject(*connection, cFiAccountSettingsTableID, uint32_t(settings.recNum), settings,
                                QStringLiteral("recNum")) == 1;
        if (const store::Error failed = store::EndTransaction(*connection, written);
            failed.isSet() || !written)
            OBFLogger::sharedInstance().ConnLog(QStringLiteral("The changed user id was not kept"));
    }

    void makeController(std::vector<AccountSettingsPtr> settings, const QString& user) {
        m_session = TFDownloadSession::downloadSessionWithBID(m_bid, user);
        const AccountSettingsPtr first = settings.front();
        m_dc = std::make_unique<DirectConnectController>(std::move(settings), m_session.get());
        // The first account's settings serve as both current and shared settings. They are the
        // same object the callers hold, so a user id or password put there reaches the controller,
        // and statementDownloadDidFinish can read both back.
        m_dc->setMyCurrentAccount(first);
        m_dc->setSharedAccountSettings(first);
    }

    void startDownloadForAccounts(const QString& bid, std::vector<AccountSettingsPtr> settings) {
        // Set before bankName is called below, since that looks the name up by m_bid.
        m_bid = bid;
        // A shared pointer of its own is kept because the list is moved into the controller
        // further down, while this entry still takes the user id and password.
        AccountSettingsPtr first = settings.front();
        QString user = first->accountUserID;
        QString password;
        const QString service = BankingSignupServices::passwordKey(bankName(), bid);
        // Reset for each institution, so the choice made in one bank's sheet does not carry over
        // to the next bank, whose password may come from the keychain.
        m_doSavePassword = false;
        // An empty keychain password counts as none, and the sheet is shown. Cancelling the sheet
        // ends the whole pass: institutions still on the list are not asked and no summary
        // appears.
        if (KeychainController::getPasswordFromKeyChain(nullptr, service, &user, &password) != 0 ||
            password.isEmpty()) {
            PasswordSheetController sheet(m_window.widget(), first->accountUserID,
                                          loc("Credentials for %1").arg(bankName()));
            if (!sheet.runPasswordSheet()) {
                finish();
                return;
            }
            password = sheet.getPasswordEntry()->text();
            // A changed user id is written at once, and to the first account's record alone. The
            // password waits until the statement has arrived.
            if (const QString typed = sheet.getUserNameEntry()->text(); typed != first->accountUserID) {
                first->accountUserID = typed;
                storeUserID(*first);
            }
            m_doSavePassword = sheet.shouldSaveInKeychain();
        }
        beginStatusSheet(loc("Connecting to Norvane"));
        first->accountUserPass = password;
        makeController(std::move(settings), first->accountUserID);
        m_dc->downloadBrandingInfo(bid, [this] { brandingDidFinish(); });
    }

    // A bank's error whose severity is "ERROR", or the network's own, ends the pass for the caller's alert;
    // any other is shown here as the bank's message.
    bool errorIsFatal(const DCError& error) {
        // Severity is compared without regard to case, so "Error" is fatal too. Call this once per
        // error: the branch for the others shows an alert each time it runs.
        if (!error.machDomain || error.severity.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0)
            return true;
        alert(m_window.widget(), loc("Message from your bank."),
              error.message && !error.message->isEmpty() ? *error.message : codeText(error.code));
        return false;
    }

    QString errorText(const DCError& error, const char* sentence) const {
        // The two-argument form of arg replaces both markers in one step, so a "%1" inside the
        // first text is not taken for a marker.
        return QStringLiteral("%1\r\n%2").arg(codeText(error.code), loc(sentence));
    }

    // The page is opened before the error is looked at, so branding details that are at hand are
    // used even when an error is also reported. Strict parsing leaves a malformed address invalid
    // instead of repairing it.
    void getLoginURLFinished() {
        endStatusSheet();
        if (const OFXRecordPtr& brand = m_dc->myBrandDetails()) {
            const QString login = brand->text(QStringLiteral("FIWebConnectLoginURL"));
            if (!login.isEmpty() && !OpenBankingPage(QUrl(login, QUrl::StrictMode)))
                OBFLogger::sharedInstance().ConnLog(QStringLiteral("The sign-in address is no web page"));
        }
        if (const auto& error = m_dc->lastError(); error && errorIsFatal(*error))
            alert(m_window.widget(), loc("Unable to get branding information."),
                  errorText(*error,
                            "We could not connect to Norvane to retreive the logon URL for your bank."));
        finish();
    }

    void brandingDidFinish() {
        // An error that is not fatal has been shown by errorIsFatal and the chain goes on to the
        // profile. A fatal one stops the pass, with the status sheet hidden before the alert
        // opens.
        if (const auto& error = m_dc->lastError(); error && errorIsFatal(*error)) {
            endStatusSheet();
            alert(m_window.widget(), loc("Unable to get branding information."),
                  errorText(*error,
                            "We could not connect to Norvane to retreive information about your bank. "
                            "Please try again later."));
            finish();
            return;
        }
        setStatus(loc("Connecting to your financial institution"));
        m_dc->downloadProfileInfo([this] { profileDidFinish(); });
    }

    void profileDidFinish() {
        // Unlike branding, a fatal profile error need not end the pass: with an address in the
        // shared settings the download carries on.
        if (const auto& error = m_dc->lastError(); error && errorIsFatal(*error)) {
            endStatusSheet();
            alert(m_window.widget(), loc("Unable to get your banks profile."),
                  errorText(*error,
                            "We could not connect to Norvane to retreive information about your bank. We "
                            "will continue with the information we retreived last time, if it is "
                            "available."));
            // The address of last time, when there is one, carries the download on.
            if (!m_dc->sharedAccountSettings() || m_dc->sharedAccountSettings()->bankDCURL.isEmpty()) {
                finish();
                return;
            }
            // The profile's error is cleared before the statement step, which reads lastError to
            // decide whether the download succeeded. The status sheet was hidden for the alert and
            // has to be shown again.
            m_dc->clearErrors();
            m_dc->setMyLoginURL(m_dc->sharedAccountSettings()->bankDCURL);
            beginStatusSheet(loc("Downloading your statement"));
        }
        setStatus(loc("Downloading your statement"));
        m_dc->downloadStatement([this] { statementDownloadDidFinish(); });
    }

    // Success leads on to the next institution. Any error ends the pass, even one that
    // errorIsFatal has merely shown as a message, so later institutions are then left out.
    void statementDownloadDidFinish() {
        endStatusSheet();
        const auto& error = m_dc->lastError();
        if (!error) {
            const AccountSettingsPtr& shared = m_dc->sharedAccountSettings();
            // The password is kept only now that a statement came without an error, so one the
            // bank refused does not reach the keychain.
            if (m_doSavePassword && shared)
                BankingSignupServices::savePasswordInKeychain(shared->accountUserPass, m_bid,
                                                              shared->accountUserID);
            m_doSavePassword = false;
            // A negative count is taken as zero, so it cannot lower the total gathered from
            // earlier institutions.
            m_numImported += std::max(0, m_dc->myLastImportCount());
            m_lastImport = std::max(0, m_dc->myLastImportCount());
            m_window.refresh();
            nextInstitution();
            return;
        }
        if (errorIsFatal(*error)) {
            const char* sentence =
                "We could not connect to your financial institution to retreive a statement. "
                "Please try again later and contact your financial institution if this "
                "problem persists.";
            // The text is chosen in order: a bad password first, then a code without a text of its
            // own, then the bank's message if there is one, and last the code's text with the
            // general sentence.
            QString text;
            if (m_dc->lastErrorIsBadPassword())
                text = loc("Your user ID or password were wrong. Please reenter them and try again.");
            else if (codeText(error->code) == QString::number(error->code))
                text = loc(sentence);
            else if (error->message && !error->message->isEmpty())
                text = QStringLiteral("%1\r\n%2")
                           .arg(codeText(error->code), loc("We could not connect to your financial "
                                                           "institution to retreive a statement. The "
                                                           "message from your bank was: \r\n%1")
                                                           .arg(*error->message));
            else
                text = errorText(*error, sentence);
            alert(m_window.widget(), loc("Unable to get your statement."), text);
        }
        // Refreshed after a failure too, since earlier institutions of the same pass may already
        // have imported transactions.
        m_window.refresh();
        finish();
    }

    void showImportSummary() {
        // Several means accounts, not institutions. Three accounts at two banks that bring 4 and
        // then 3 transactions give m_numImported 7 and the text "We imported 7 transactions from 3
        // accounts."
        const bool several = m_accounts.size() > 1;
        const int count = several ? m_numImported : m_lastImport;
        QString text;
        if (count < 1)
            text = several ? loc("Nothing imported. \nAll accounts are up to date.")
                           : loc("Nothing imported. \nThis account is up to date.");
        else if (several)
            text = loc("We imported %1 transactions from %2 accounts.").arg(count).arg(m_accounts.size());
        else
            text = loc("We imported %1 transactions.").arg(count);
        AlertRequest sheet;
        sheet.kind = 1;
        sheet.message = text;
        sheet.buttons = DLTWindowController::importSheetButtons();
        sheet.sheetParent = m_window.widget();
        // The window is told whether button 2 of the import sheet was chosen. The pass still
        // exists while the sheet is open, so no other download can start meanwhile.
        m_window.importSheetDidEnd(TFAlertPresenter().present(sheet).button == 2);
    }

    void askNewPassword(const QString& current, bool saveInKeychain) {
        // Rules stay null when the branding or profile request failed; the sheet is opened all the
        // same and passes the null on to the rule functions.
        OFXRecordPtr rules;
        if (!m_dc->lastError() && m_dc->myFIProfile())
            rules = m_dc->myFIProfile()->mySignOnInfoProfile();
        ChangePasswordController sheet(m_window.widget(), current, saveInKeychain, rules);
        if (!sheet.runPasswordSheet()) {
            finish();
            return;
        }
        // An empty string stands for "do not keep". It cannot be confused with a real choice, as
        // the sheet does not accept an empty new password.
        m_newPasswordToKeep = sheet.saveInKeychain() ? sheet.newPasswordString() : QString();
        m_dc->setMyNewPassword(sheet.newPasswordString());
        // The current password goes into the account's settings and the new one to the controller;
        // both have to be in place before the request is started.
        m_dc->myCurrentAccount()->accountUserPass = sheet.currentPasswordString();
        m_dc->changePassword([this] { changePasswordFinished(); });
    }

    void changePasswordFinished() {
        const auto& error = m_dc->lastError();
        // Evaluated before the outcome is tested because errorIsFatal may show the bank's message.
        // A failure already explained that way gets no second alert.
        const bool shownAsMessage = error && !errorIsFatal(*error);
        // The controller's confirmation decides, not the absence of an error: without it the new
        // password is not written to the keychain, and the old entry stays as it was.
        if (m_dc->passwordChangeConfirmed()) {
            if (!m_newPasswordToKeep.isEmpty())
                BankingSignupServices::savePasswordInKeychain(m_newPasswordToKeep, m_bid,
                                                              m_dc->myCurrentAccount()->accountUserID);
            alert(m_window.widget(), loc("Password changed."), loc("Your password has been changed."));
        } else if (!shownAsMessage) {
            alert(m_window.widget(), loc("Password change failed."),
                  loc("Your password could not be changed."));
        }
        // Cleared whatever the outcome, so the member does not hold the password until the
        // deferred deletion.
        m_newPasswordToKeep.clear();
        finish();
    }

    // The sheet is built on first use and then reused: endStatusSheet just hides it, and a later
    // institution or step shows it again with a new text.
    void beginStatusSheet(const QString& text) {
        if (!m_status) {
            m_status = new QDialog(m_window.widget());
            m_status->setObjectName(QStringLiteral("connectionStatusSheet"));
            m_status->setWindowModality(Qt::WindowModal);
            auto* layout = new QVBoxLayout(m_status);
            m_statusText = new QLabel(m_status);
            m_statusText->setObjectName(QStringLiteral("connectionMessageText"));
            m_statusText->setMinimumWidth(320);
            layout->addWidget(m_statusText);
        }
        setStatus(text);
        m_status->show();
    }
    // Does nothing until beginStatusSheet has made the label, so a step can set its text without
    // knowing whether the sheet exists.
    void setStatus(const QString& text) {
        if (m_statusText)
            m_statusText->setText(text);
    }
    void endStatusSheet() {
        if (m_status)
            m_status->hide();
    }

    // Deletion is deferred, so the pass remains a child of the window until the event loop deletes
    // it, and passRunning reports true up to then.
    void finish() {
        endStatusSheet();
        // The sheet is the window's child: it goes with the pass.
        if (m_status)
            m_status->deleteLater();
        // The chain's last callback is still on the stack.
        deleteLater();
    }

    DLTWindowController& m_window;
    std::vector<DLTAccountEntry> m_accounts;
    // Institutions not yet started; the one in progress is in m_bid.
    std::vector<QString> m_bids;
    QString m_bid;
    // The controller is built with a plain pointer to this session. Declared before m_dc, it is
    // destroyed after it when the pass goes.
    std::unique_ptr<TFDownloadSession> m_session;
    std::unique_ptr<DirectConnectController> m_dc;
    bool m_doSavePassword = false;
    // Sum over all institutions of the pass, used in the summary for several accounts;
    // m_lastImport holds the latest institution's count and serves for a single account.
    int m_numImported = 0;
    int m_lastImport = 0;
    QString m_newPasswordToKeep;
    QDialog* m_status = nullptr;
    QLabel* m_statusText = nullptr;
};

// Looks among the direct children of the window's widget, where the constructor places each pass.
// One pass at a time is the rule for downloads and password changes alike.
bool passRunning(DLTWindowController& window) {
    return window.widget()->findChild<QObject*>(QStringLiteral("DLTDownloadPass"),
                                                Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace

void DLTDoDownload(DLTWindowController& window) {
    const DLTAccountEntry* account = window.currentAccount();
    if (passRunning(window) || !account)
        return;
    // A menu whose first entry says that no accounts are set up has nothing to download. The
    // comparison uses the localized text, so it has to be the same key the menu was filled with.
    if (window.accountPopup()->count() > 0 &&
        window.accountPopup()->itemText(0).compare(loc("No Accounts Set Up"), Qt::CaseInsensitive) == 0)
        return;
    // Method 1 leads to the sign-in page. Other methods go through the statement chain, which
    // needs a bank id to group and look up the account.
    if (account->downloadMethod == 1)
        (new DLTDownloadPass(window, {*account}))->openSignInPage();
    else if (!account->bankID.isEmpty())
        (new DLTDownloadPass(window, {*account}))->nextInstitution();
}

void DLTDoDownloadAll(DLTWindowController& window) {
    // The store is read for a fresh list on each call, and it need not contain the account
    // selected in the window.
    std::vector<DLTAccountEntry> accounts = directConnectAccounts();
    if (passRunning(window) || accounts.empty())
        return;
    (new DLTDownloadPass(window, std::move(accounts)))->nextInstitution();
}

void DLTDoChangePassword(DLTWindowController& window) {
    const DLTAccountEntry* account = window.currentAccount();
    if (passRunning(window) || !account || account->downloadMethod != 2)
        return;
    (new DLTDownloadPass(window, {*account}))->changePassword();
}

bool DLTHasDirectConnectAccounts() {
    return !directConnectAccounts().empty();
}

PasswordSheetController::PasswordSheetController(QWidget* parent, const QString& userName,
                                                 const QString& accountName)
    : QDialog(parent) {
    setObjectName(QStringLiteral("NamePasswordSheet"));
    setWindowTitle(loc("Sign In"));
    auto* layout = new QVBoxLayout(this);
    auto* account = new QLabel(accountName, this);
    account->setObjectName(QStringLiteral("accountName"));
    layout->addWidget(account);
    auto* form = new QFormLayout();
    m_user = new QLineEdit(userName, this);
    m_user->setObjectName(QStringLiteral("userName"));
    m_password = passwordField(this, "password");
    form->addRow(loc("User ID:"), m_user);
    form->addRow(loc("Password:"), m_password);
    layout->addLayout(form);
    m_keep = new QCheckBox(loc("Keep password in keychain"), this);
    m_keep->setObjectName(QStringLiteral("keepInKeychain"));
    layout->addWidget(m_keep);
    m_ok = addButtons(this, layout);
    // Runs on each text change. With a user id present, a password of one character leaves OK
    // disabled and the second enables it and makes it the default button.
    auto update = [this] {
        const bool on = !m_user->text().isEmpty() && m_password->text().size() >= 2;
        m_ok->setEnabled(on);
        m_ok->setDefault(on);
    };
    connect(m_user, &QLineEdit::textChanged, this, update);
    connect(m_password, &QLineEdit::textChanged, this, update);
    // With the user id already filled in, typing can start at the password.
    if (!userName.isEmpty())
        m_password->setFocus();
}

bool PasswordSheetController::runPasswordSheet() {
    return runSheet(*this);
}

bool PasswordSheetController::shouldSaveInKeychain() const {
    return m_keep->isChecked();
}

ChangePasswordController::ChangePasswordController(QWidget* parent, const QString& current,
                                                   bool saveInKeychain, OFXRecordPtr rules)
    : QDialog(parent), m_rulesRecord(std::move(rules)) {
    setObjectName(QStringLiteral("ChangePassword"));
    setWindowTitle(loc("Change Password"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    m_current = passwordField(this, "currentPassword");
    // Filled in before the change signals are connected below, so update does not run for it. OK
    // stays disabled, which is right while the new password is empty.
    m_current->setText(current);
    m_new = passwordField(this, "newPassword");
    m_confirm = passwordField(this, "confirmPassword");
    form->addRow(loc("Current password:"), m_current);
    form->addRow(loc("New password:"), m_new);
    form->addRow(loc("Confirm new password:"), m_confirm);
    layout->addLayout(form);
    m_rules = new QLabel(PasswordRulesString(m_rulesRecord.get()), this);
    m_rules->setObjectName(QStringLiteral("rulesText"));
    m_rules->setWordWrap(true);
    m_rules->setMaximumWidth(360);
    layout->addWidget(m_rules);
    m_keep = new QCheckBox(loc("Keep password in keychain"), this);
    m_keep->setObjectName(QStringLiteral("keepInKeychain"));
    m_keep->setChecked(saveInKeychain);
    layout->addWidget(m_keep);
    m_ok = addButtons(this, layout);
    for (QLineEdit* field : {m_current, m_new, m_confirm})
        connect(field, &QLineEdit::textChanged, this, &ChangePasswordController::update);
}

void ChangePasswordController::update() {
    // Control and Command together skip the rules, only where the debugging preference allows it.
    const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
    const bool bypass =
        PasswordRulesBypassAllowed() && (keys & Qt::ControlModifier) && (keys & Qt::MetaModifier);
    // The bypass lifts the rules alone: the new password must still be non-empty, equal to its
    // confirmation and different from the current one. The modifier keys count as they are held
    // when a field's text changes, because nothing else calls this.
    const QString next = m_new->text();
    const bool on = (bypass || PasswordIsValid(m_rulesRecord.get(), next)) && !next.isEmpty() &&
                    next == m_confirm->text() && next != m_current->text();
    m_ok->setEnabled(on);
    m_ok->setDefault(on);
}

bool ChangePasswordController::runPasswordSheet() {
    return runSheet(*this);
}

QString ChangePasswordController::currentPasswordString() const {
    return m_current->text();
}

QString ChangePasswordController::newPasswordString() const {
    return m_new->text();
}

bool ChangePasswordController::saveInKeychain() const {
    return m_keep->isChecked();
}

void InstallDLTDownloads() {
    InstallDLTToolbar();
}

} // namespace banking
