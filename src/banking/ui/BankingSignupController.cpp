/*
 * Runs the online banking setup assistant as a single window whose panes are stepped through with
 * Next and Back. BankingSignupFlow decides which pane follows, while the controller checks the
 * fields, saves them into the flow and shows the result. Next works in a fixed order: validate,
 * save, advance, then populate and show, or finish. The institution table reads the shared
 * FidirModel, which a download can replace, so the flow is handed the current directory again
 * before each step. Closing cancels a running download and unregisters the observers before the
 * base class closes the window.
 */
#include "banking/ui/BankingSignupController.h"

#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/TFCompanyFileDoc.h"
#include "banking/AccountPairing.h"
#include "banking/BankingLinks.h"
#include "banking/FIDownloadController.h"
#include "banking/FidirModel.h"
#include "banking/TFDownloadSession.h"
#include "banking/ui/DLTWindowController.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "core/base/UserDefaults.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace banking {

namespace {

const QString kLock = QStringLiteral("Online Banking");
const QString kSetupState = QStringLiteral("BankSetupState");

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromUtf8(key));
}

// A QPointer turns null by itself when the controller is destroyed, so the open test can't see a
// dangling pointer.
QPointer<BankingSignupController>& current() {
    static QPointer<BankingSignupController> assistant;
    return assistant;
}

// The window: Escape and the close box cancel the assistant.
class SignupDialog : public QDialog {
public:
    std::function<void()> cancelled;
    // The base reject() is not called, so Escape alone doesn't hide the dialog; closing is left
    // wholly to the callback. Until the callback is set, Escape does nothing.
    void reject() override {
        if (cancelled)
            cancelled();
    }
};

} // namespace

// ---- Opening and closing

BankingSignupController* BankingSignupController::currentInstance() {
    return current();
}

bool BankingSignupController::bankingSetupIsOpen() {
    return current() != nullptr;
}

// Returns null without a company document or when the document gives no lock name. Callers must
// test the result, as the menu handler does.
BankingSignupController* BankingSignupController::sharedInstance() {
    current() = nullptr;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return nullptr;
    const QString lock = doc->requestFeatureLockName(kLock);
    if (lock.isEmpty())
        return nullptr;
    auto* made = new BankingSignupController(doc, lock);
    made->setReleasedWhenClosed(true);
    current() = made;
    // The constructor ignores its lock argument; this call is what ties the lock to the new
    // controller, so it must follow construction.
    doc->storeFeatureLock(lock, made);
    return made;
}

void BankingSignupController::install() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("showBankingSetup:"), [](int32_t) {
        if (BankingSignupController* assistant = sharedInstance())
            assistant->openWindowAfterLoadingFiList();
    });
    menuValidationHooks().bankingSetupIsOpen = [] { return bankingSetupIsOpen(); };
}

BankingSignupController::BankingSignupController(TFCompanyFileDoc* doc, const QString&)
    : TFRegisteredWindowController(std::make_unique<SignupDialog>(), QStringLiteral("BankingSignup")),
      m_doc(doc), m_flow(FidirModel::sharedInstance()) {
    static_cast<SignupDialog*>(widget())->cancelled = [this] { cancel(); };
    build();
    if (FidirModel::needNewFIFile()) {
        m_waitingForFIList = true;
        // The download may finish after the assistant is gone, so the callback holds a QPointer
        // rather than a bare this. It also tests the waiting flag, which fiDirDownloadOk() clears,
        // so a list already taken over isn't loaded a second time.
        QPointer<BankingSignupController> self(this);
        FIDownloadController::sharedInstance().forceFIDownload([self] {
            if (self && self->m_waitingForFIList)
                self->fiDirDownloadOk();
        });
    }
    // Reopens at the pane derived from the saved setup state; doFinish() removes that state once
    // setup is complete.
    m_flow.currentTab =
        BankingSignupFlow::startingPane(UserDefaults::standardUserDefaults().objectForKey(kSetupState));
    m_newAccountToken = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("NOTIFY_NEWACCOUNTCREATED"), [this](const TFNotice& notice) {
            intptr_t account = 0, unused = 0;
            GetNotifyParms(notice, &account, &unused);
            handleNewAccount(int16_t(account));
        });
    // A refresh drops the shared directory: the table and the panes read the new one.
    m_directoryToken = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kFIDirUpdatedNotification), [this](const TFNotice&) {
            // The selection goes first, since its row numbers refer to the old list. A search
            // still in the field is then repeated on the new directory, so the table keeps
            // matching the text, and the reload comes last to show the filtered rows.
            m_institutions->clearSelection();
            FidirModel& directory = FidirModel::sharedInstance();
            if (!m_search->text().isEmpty())
                directory.doSearch(m_search->text());
            m_flow.setDirectory(directory);
            m_institutionModel->reload();
        });
    connect(this, &TFWindowController::windowWillClose, this, [this] {
        if (m_doc)
            m_doc->windowWillClose(this);
        // Compared first, so that an assistant which is no longer the registered one doesn't
        // unregister its successor.
        if (current() == this)
            current() = nullptr;
    });
}

BankingSignupController::~BankingSignupController() {
    m_closing = true;
    NotificationCenter::defaultCenter().removeObserver(m_newAccountToken);
    NotificationCenter::defaultCenter().removeObserver(m_directoryToken);
    if (m_dc)
        m_dc->cancelDownload();
    if (current() == this)
        current() = nullptr;
}

// Shows the window without waiting for a download. If a new list is still needed, the callback set
// up in the constructor fills the table later.
void BankingSignupController::openWindowAfterLoadingFiList() {
    if (!FidirModel::needNewFIFile())
        fiDirDownloadOk();
    showPane(m_flow.currentTab);
    m_institutionModel->reload();
    populate(m_flow.currentTab);
    showWindow();
    widget()->raise();
}

void BankingSignupController::fiDirDownloadOk() {
    m_waitingForFIList = false;
    FidirModel& directory = FidirModel::sharedInstance();
    m_flow.setDirectory(directory);
    m_institutionModel->reload();
}

void BankingSignupController::doForceListRefresh() {
    m_waitingForFIList = true;
    QPointer<BankingSignupController> self(this);
    FIDownloadController::sharedInstance().forceFIDownload([self] {
        if (self)
            self->fiDirDownloadOk();
    });
}

void BankingSignupController::doSearch(const QString& text) {
    FidirModel& directory = FidirModel::sharedInstance();
    directory.doSearch(text);
    m_institutionModel->reload();
    // This disables Next on panes other than sign-in and manual entry, so the line after it must
    // come second to enable Next again from the table's selection.
    controlTextDidChange();
    m_next->setEnabled(m_institutions->selectionModel()->hasSelection());
}

void BankingSignupController::cancel() {
    close();
}

void BankingSignupController::close() {
    // Closing the window may lead back here through reject() and cancel(); the flag lets the work
    // run only once.
    if (std::exchange(m_closing, true))
        return;
    m_flow.currentTab = kSignupInstitution;
    // Tested first so that closing doesn't create a directory merely to reload it.
    if (FidirModel::hasSharedInstance())
        FidirModel::sharedInstance().reloadAllMasterIndices();
    if (m_dc) {
        m_dc->clearErrors();
        m_dc->cancelDownload();
    }
    if (current() == this)
        current() = nullptr;
    // The tokens are zeroed as they are removed, so the destructor doesn't remove the same
    // registrations again.
    NotificationCenter::defaultCenter().removeObserver(std::exchange(m_directoryToken, 0));
    NotificationCenter::defaultCenter().removeObserver(std::exchange(m_newAccountToken, 0));
    TFRegisteredWindowController::close();
}

void BankingSignupController::doFinish() {
    // The account name comes from the popup when the bank has no account info, else from the pick
    // at the current download index. With 3 picks, index 3 or -1 leaves the name empty, and no
    // download window opens at the end.
    const bool accountInfo = FidirModel::sharedInstance().hasAccountInfo(m_flow.currentBID);
    QString account;
    if (!accountInfo)
        account = m_companyPopup->currentText();
    else if (m_currentDownloadIndex >= 0 && m_currentDownloadIndex < m_picks.size())
        account = m_picks[m_currentDownloadIndex];
    // The popup's two non-account entries count as no choice.
    if (account == kSelectAnAccount || account == kNewAccountItem)
        account.clear();
    if (m_directConnect->isChecked() && m_keep->isChecked() && m_dc && m_dc->sharedAccountSettings()) {
        // A password newly set during the session wins over the one typed at sign-in settings. It
        // is read before close(), which cancels the download object.
        const QString password = m_dc->myNewPassword().isEmpty()
                                     ? m_dc->sharedAccountSettings()->accountUserPass
                                     : m_dc->myNewPassword();
        BankingSignupServices::savePasswordInKeychain(password, m_flow.currentBID,
                                                      m_dc->sharedAccountSettings()->accountUserID);
    }
    UserDefaults::standardUserDefaults().removeObjectForKey(kSetupState);
    // The controller is released when closed, so from here on only the local account name is used,
    // not members.
    close();
    if (!account.isEmpty())
        if (DLTWindowController* window = DLTWindowController::sharedInstance())
            window->tfoFileAlreadyImported(account, false);
}

QString BankingSignupController::bankName() const {
    return FidirModel::sharedInstance().nameForBankNum(m_flow.currentBID);
}

// ---- Next and Back

SignupChoices BankingSignupController::choices() const {
    SignupChoices c;
    c.institutionRowSelected = m_institutions->selectionModel()->hasSelection();
    c.webConnectChosen = m_webConnect->isChecked();
    // Anything but a checked Yes gives 1, including neither button being checked; the PIN tag
    // works the same way.
    c.contactedTag = m_contactedYes->isChecked() ? 0 : 1;
    c.pinTag = m_havePIN->isChecked() ? 0 : 1;
    return c;
}

void BankingSignupController::nextTab() {
    m_flow.setDirectory(FidirModel::sharedInstance());
    if (!validateCurrentTab())
        return;
    saveTab(m_flow.currentTab);
    // Saving a pane can end in the assistant being closed; going on would then advance and show a
    // pane in a closing window.
    if (m_closing)
        return;
    const int next = m_flow.advance(choices());
    if (next == kSignupFinish) {
        doFinish();
        return;
    }
    m_next->setText(loc("Next"));
    populate(next);
    showPane(next);
}

void BankingSignupController::previousTab() {
    m_flow.setDirectory(FidirModel::sharedInstance());
    // Tests the pane being left, so it has to run before back() and showPane() change the current
    // one.
    if (m_flow.currentTab == kSignupManual)
        m_checkPicture->hide();
    const int pane = m_flow.back();
    showPane(pane);
    if (pane == kSignupSignIn)
        m_userID->setFocus();
    m_next->setText(loc("Next"));
    m_next->setEnabled(true);
    m_cancel->setText(loc("Cancel"));
    // Comes after the button resets, so whatever the pane sets for itself is not overwritten.
    populate(pane);
}

// The pane number doubles as the index in the stacked widget, so pages must be stacked in the
// order of the pane constants.
void BankingSignupController::showPane(int pane) {
    m_flow.currentTab = pane;
    m_panes->setCurrentIndex(pane);
    if (pane == kSignupSignIn)
        m_userID->selectAll();
}

// Panes without a case have nothing to check and pass. A failure is shown here, so the caller just
// stays on the pane.
bool BankingSignupController::validateCurrentTab() {
    std::optional<SignupCheckFailure> failure;
    switch (m_flow.currentTab) {
    case kSignupSignIn:
        failure = SignupCheckPasswords(m_password->text(), m_confirm->text());
        break;
    case kSignupAccounts:
        failure = SignupCheckAccountPicks(m_picks);
        break;
    case kSignupManual:
        failure = SignupCheckManualAccount(m_accountNumber->text(), m_flow.currentBID,
                                           SignupStringForAcctType(m_typePopup->currentData().toInt()));
        break;
    default:
        break;
    }
    if (failure)
        showCheckFailure(*failure);
    return !failure;
}

void BankingSignupController::showCheckFailure(const SignupCheckFailure& failure) {
    showAlertOnAssistant(failure.message, failure.informativeText);
}

void BankingSignupController::showAlertOnAssistant(const QString& message, const QString& info) {
    AlertRequest alert;
    alert.kind = 2;
    alert.message = message;
    alert.informativeText = info;
    alert.hasInformativeText = !info.isEmpty();
    alert.buttons = {loc("OK")};
    alert.sheetParent = widget();
    TFAlertPresenter().present(alert);
}

void BankingSignupController::clearEntries() {
    for (QLineEdit* field : {m_userID, m_password, m_confirm, m_routing, m_accountNumber})
        field->clear();
}

void BankingSignupController::saveTab(int pane) {
    FidirModel& directory = FidirModel::sharedInstance();
    switch (pane) {
    case kSignupInstitution:
        // The row is an index into the directory's current, possibly searched, list. Without a
        // selection the flow keeps the institution it had.
        if (const QModelIndexList rows = m_institutions->selectionModel()->selectedRows(); !rows.isEmpty())
            m_flow.saveInstitution(directory.bid(rows.front().row()));
        // Sign-in and account fields are emptied so that entries typed for one bank aren't carried
        // to another.
        clearEntries();
        break;
    case kSignupLocations:
        m_flow.saveLocation(m_locations->currentData().toInt());
        clearEntries();
        break;
    case kSignupConnection:
        m_flow.saveConnection(m_webConnect->isChecked());
        break;
    case kSignupSignIn:
        signIn();
        break;
    case kSignupAccounts:
        saveAccountsPane();
        break;
    case kSignupManual:
        saveManualDetails();
        break;
    case kSignupWebConnect:
        if (m_flow.currentConnectionType == 0)
            OpenBankingPage(directory.loginURLForBankNum(m_flow.currentBID));
        break;
    default:
        break;
    }
}

// Next stays off unless the sign-in or manual pane is complete; on other panes this always
// disables it, and their callers must enable it themselves.
void BankingSignupController::controlTextDidChange() {
    m_next->setEnabled(false);
    bool enabled = false;
    if (m_flow.currentTab == kSignupSignIn)
        enabled = SignupSignInComplete(m_userID->text(), m_password->text(), m_confirm->text());
    else if (m_flow.currentTab == kSignupManual)
        enabled = SignupManualComplete(m_accountNumber->text(), m_routing->text(),
                                       m_typePopup->currentData().toInt(), m_companyPopup->currentText());
    m_next->setEnabled(enabled);
    if (enabled)
        m_next->setDefault(true);
}

} // namespace banking
