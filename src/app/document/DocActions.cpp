/*
 * Dispatches the open company document's named actions. Two sets of names decide how: a name in
 * the first runs the handler registered under that same name, while the others are carried out by
 * branches of PerformDocumentAction. The action router gets here through DocumentTarget, which
 * forwards to the free functions below, and these look up the current document anew on each call.
 * Handlers take just a name and a number, so a web address or file path meant for one is put in a
 * static request slot before the handler runs, and the sender is kept where a running handler can
 * ask for it.
 */
#include "app/document/DocActions.h"

#include "app/base/MenuModel.h"
#include "app/base/UndoRouting.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/ReportMenus.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertSounds.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "prefs/Prefs.h"
#include "users/UsersMgr.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <limits>

namespace {

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

// Fills the %1 of the format with the current user's UUID, so that each user has a separate
// setting: "TFFindPref_%1" becomes "TFFindPref_" plus the UUID. With no current user the UUID part
// is empty and the key ends at the underscore.
QString userKey(const char* format) {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return QString::fromLatin1(format).arg(user ? user->userUUID : QString());
}

// Actions that only open something of another area: they run the handler registered under their name.
const QSet<QString>& handlerActions() {
    // These strings double as the handler keys, so an entry has to match the registered name
    // exactly, colon included. PerformDocumentAction tests this set before its own branches: a
    // name listed here never reaches a branch further down.
    static const QSet<QString> actions = {
        QStringLiteral("reconcile:"),
        QStringLiteral("customerCenter:"),
        QStringLiteral("vendorCenter:"),
        QStringLiteral("transactionCenter:"),
        QStringLiteral("payrollItemList:"),
        QStringLiteral("setUpYTDAmounts:"),
        QStringLiteral("payEmployees:"),
        QStringLiteral("payLiabilities:"),
        QStringLiteral("adjustLiabilities:"),
        QStringLiteral("processW2s:"),
        QStringLiteral("reportCenter:"),
        QStringLiteral("reportCenterForMemorizedReports:"),
        QStringLiteral("showDLTWindow:"),
        QStringLiteral("showBankingSetup:"),
        QStringLiteral("showPayeeAliases:"),
        QStringLiteral("launchFormwright:"),
        QStringLiteral("handleGuideMe:"),
        QStringLiteral("showContactSyncPreferences:"),
        QStringLiteral("handleLinkMerchantAccount:"),
        QStringLiteral("handleUsersAndPasswords:"),
        QStringLiteral("showAppPreferences:"),
        QStringLiteral("companySettings:"),
        QStringLiteral("handleUsers:"),
        QStringLiteral("sampleDataHandler:"),
        QStringLiteral("wageloopWebWindow:"),
        QStringLiteral("wageloopImport:"),
        QStringLiteral("backupFileToDotMac:"),
        QStringLiteral("handleDownloadCCTransactions:"),
        QStringLiteral("timeTrackerAuthenticate:"),
        QStringLiteral("startCloudSync:"),
        QStringLiteral("stopCloudSync:"),
        QStringLiteral("runToolbarSelector:"),
        QStringLiteral("addWindowToToolbar:"),
        QStringLiteral("configureCompanyToolbar:"),
        QStringLiteral("toggleToolbarVisibleState:"),
        QStringLiteral("jsPlotTest:"),
        QStringLiteral("multiUser:"),
    };
    return actions;
}

// Actions built here.
const QSet<QString>& builtActions() {
    // A name listed here makes the document respond to it. One without a branch in
    // PerformDocumentAction falls through to its last line, which does nothing and reports
    // success; the three report submenu titles rely on that.
    static const QSet<QString> actions = {
        QStringLiteral("handleMenuCommand:"),    QStringLiteral("printTF:"),
        QStringLiteral("printDocument:"),        QStringLiteral("companySnapshot:"),
        QStringLiteral("showHideNav:"),          QStringLiteral("handleSearch:"),
        QStringLiteral("setDesktopSaveManual:"), QStringLiteral("setDesktopSaveAuto:"),
        QStringLiteral("saveCurrentDesktop:"),   QStringLiteral("showSyncIcon:"),
        QStringLiteral("processCreditCards:"),   QStringLiteral("handlePayrollFromNav:"),
        QStringLiteral("importWebConnectFile:"), QStringLiteral("displayReport:"),
        QStringLiteral("clearRecentReports:"),   QStringLiteral("recentReports:"),
        QStringLiteral("favoriteReports:"),      QStringLiteral("memorizedReports:"),
    };
    return actions;
}

bool runHandler(const QString& name, int32_t argument = 0) {
    return MenuCommandHandlers::shared().run(name, argument);
}

bool hasHandler(const QString& name) {
    return MenuCommandHandlers::shared().hasHandler(name);
}

// Holds no state of its own, so one instance serves whichever company is open.
class DocumentTarget : public ActionTarget {
public:
    bool respondsToAction(const QString& action) const override { return DocumentRespondsToAction(action); }
    bool performAction(const QString& action, TFMenuItem* sender) override {
        return PerformDocumentAction(action, sender);
    }
    int8_t validateItem(TFMenuItem& item) override { return ValidateUserInterfaceItem(item); }
};

void openPage(const QUrl& url) {
    if (!url.isValid())
        return;
    // A web window of the program when one is registered, else the browser.
    if (!MenuCommandHandlers::shared().hasHandler(QStringLiteral("webWindow"))) {
        menuCommandServices().openURL(url);
        return;
    }
    // The address has to be stored before the handler starts, since the handler is passed no
    // argument that could carry it.
    WebWindowRequest() = url;
    runHandler(QStringLiteral("webWindow"));
}

// Takes the feature lock before asking for a file, so a refused lock (an empty name) returns false
// without the chooser having appeared.
bool importWebConnectFile(TFCompanyFileDoc* doc) {
    const QString lock = doc->requestFeatureLockName(QStringLiteral("Online Banking"));
    if (lock.isEmpty())
        return false;
    // Gives the lock back on each way out of the function, the cancelled choice included. As it is
    // destroyed after the handler has returned, the handler runs with the lock held.
    struct Return {
        TFCompanyFileDoc* doc;
        QString lock;
        ~Return() { doc->returnFeatureLock(lock); }
    } giveBack{doc, lock};
    const QString path = webConnectFileChooser() ? webConnectFileChooser()() : QString();
    // A cancelled choice counts as handled, so the caller does not take it for a failure. The path
    // is empty too when no chooser is installed.
    if (path.isEmpty())
        return true;
    WebConnectFileRequest() = path;
    return runHandler(QStringLiteral("openWebConnectFile"));
}

} // namespace

// Returns a reference to the one stored address: openPage assigns through it and the handler reads
// the same object.
QUrl& WebWindowRequest() {
    static QUrl url;
    return url;
}

QString& WebConnectFileRequest() {
    static QString path;
    return path;
}

// Empty until the interface installs a chooser, so test it before calling; both users in this file
// do.
std::function<QString()>& webConnectFileChooser() {
    static std::function<QString()> chooser;
    return chooser;
}

bool DocumentRespondsToAction(const QString& action) {
    // "redo:" is in neither set and has to be named here, or its branch in PerformDocumentAction
    // could not be reached.
    return TFCompanyFileDoc::currentCompanyDoc() &&
           (builtActions().contains(action) || handlerActions().contains(action) ||
            action == QLatin1String("redo:"));
}

bool DocumentActionIsAvailable(const QString& action) {
    if (!DocumentRespondsToAction(action))
        return false;
    // "multiUser:" is reported as unavailable even when a handler is registered for it; the other
    // names in the set depend on their handler alone.
    if (handlerActions().contains(action))
        return action != QLatin1String("multiUser:") && hasHandler(action);
    if (action == QLatin1String("handleSearch:"))
        return hasHandler(QStringLiteral("showFindWindow")) || hasHandler(QStringLiteral("showSearchWindow"));
    if (action == QLatin1String("companySnapshot:"))
        return DocCommandIsAvailable(MenuCmd::Snapshot);
    if (action == QLatin1String("showHideNav:"))
        return DocCommandIsAvailable(MenuCmd::HomePage);
    if (action == QLatin1String("processCreditCards:"))
        return ProcessCreditCardsURL().isValid();
    if (action == QLatin1String("importWebConnectFile:"))
        return bool(webConnectFileChooser()) && hasHandler(QStringLiteral("openWebConnectFile"));
    // What remains needs no handler to be registered: these actions are available as long as a
    // company is open.
    return true;
}

// Null while no document action runs; set and restored only by the Running guard in
// PerformDocumentAction.
static TFMenuItem*& runningSender() {
    static TFMenuItem* sender = nullptr;
    return sender;
}

TFMenuItem* DocumentActionSender() {
    return runningSender();
}

bool PerformDocumentAction(const QString& action, TFMenuItem* sender) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc || !DocumentRespondsToAction(action))
        return false;
    // Remembers the previous sender and restores it on every return, so actions can nest: if an
    // action sent by A triggers one sent by B, DocumentActionSender answers B during the inner one
    // and A again afterwards.
    struct Running {
        TFMenuItem* outer;
        explicit Running(TFMenuItem* sender) : outer(runningSender()) { runningSender() = sender; }
        ~Running() { runningSender() = outer; }
    } running(sender);
    if (handlerActions().contains(action)) {
        // These two get the argument 0 whatever the sender's tag is; the other handlers get the
        // tag, or 0 without a sender.
        if (action == QLatin1String("handleGuideMe:") || action == QLatin1String("multiUser:"))
            return runHandler(action);
        return runHandler(action, sender ? sender->tag() : 0);
    }
    if (action == QLatin1String(kHandleMenuCommandAction)) {
        HandleMenuCommand(sender ? sender->tag() : 0);
        return true;
    }
    if (action == QLatin1String("printTF:") || action == QLatin1String("printDocument:")) {
        const MenuValidationHooks& hooks = menuValidationHooks();
        // The main window's own contents come first. The general print command is the fallback
        // when the hook is not set, when it answers no, or when the "printContents" handler
        // reports false.
        if (hooks.mainWindowPrintsContents && hooks.mainWindowPrintsContents() &&
            runHandler(QStringLiteral("printContents")))
            return true;
        return ObeyCommand(MenuCmd::PrintWindow, nullptr);
    }
    if (action == QLatin1String("companySnapshot:"))
        return DoMenuCommand(MenuCmd::Snapshot, nullptr);
    if (action == QLatin1String("redo:")) {
        PerformRedo();
        return true;
    }
    if (action == QLatin1String("showHideNav:"))
        return DoMenuCommand(MenuCmd::HomePage, nullptr);
    if (action == QLatin1String("handleSearch:")) {
        // Only the type of the stored value counts: any string, even an empty one, selects the
        // find window, and a missing value or another type selects the search window.
        if (defaults().objectForKey(userKey("TFFindPref_%1")).typeId() == QMetaType::QString)
            return runHandler(QStringLiteral("showFindWindow"));
        return runHandler(QStringLiteral("showSearchWindow"));
    }
    if (action == QLatin1String("setDesktopSaveManual:") || action == QLatin1String("setDesktopSaveAuto:")) {
        // Both actions write the same per-user flag: true for manual saving, false for automatic.
        defaults().setObject(userKey("TFDESKTOP_MANUAL_KEY_%1"),
                             action == QLatin1String("setDesktopSaveManual:"));
        return true;
    }
    if (action == QLatin1String("saveCurrentDesktop:")) {
        // The shutter sounds once the desktop is kept; a failed save is reported instead.
        const QString camera = TFAlerts::systemSoundNamed(QStringLiteral("Camera"));
        if (!SaveCurrentDesktop())
            return false;
        TFAlerts::playSystemSound(camera);
        return true;
    }
    if (action == QLatin1String("showSyncIcon:")) {
        defaults().setObject(QStringLiteral("TFShowNDS"), true);
        return true;
    }
    if (action == QLatin1String("processCreditCards:")) {
        const QUrl url = ProcessCreditCardsURL();
        return url.isValid() && menuCommandServices().openURL(url);
    }
    if (action == QLatin1String("handlePayrollFromNav:")) {
        const int32_t tag = sender ? sender->tag() : 0;
        const Prefs* prefs = TFCompanyFileDoc::prefs();
        // Tag 111222 has two outcomes: with a payroll setting of 1 it runs the export handler,
        // with 2 it opens the "taxesForms" page. Without preferences it opens the page as well.
        if (tag == 111222 && prefs && prefs->payrollSetting() != 2)
            return runHandler(QStringLiteral("DoVellumExport"));
        const QUrl url = PayrollPageURL(tag);
        openPage(url);
        return url.isValid();
    }
    if (action == QLatin1String("importWebConnectFile:"))
        return importWebConnectFile(doc);
    // The report is identified by the sender's represented object, so without a sender there is
    // nothing to show and the result is false.
    if (action == QLatin1String("displayReport:"))
        return sender && DisplayReport(sender->representedObject());
    if (action == QLatin1String("clearRecentReports:")) {
        ClearRecentReports();
        return true;
    }
    // The report submenus are filled while they are validated; choosing their titles does nothing.
    return true;
}

ActionTarget* DocumentActionTarget() {
    static DocumentTarget target;
    return TFCompanyFileDoc::currentCompanyDoc() ? &target : nullptr;
}

bool SaveCurrentDesktop() {
    if (SaveDesktop())
        return true;
    TFWarnMsg(AppServices::localizedString(QStringLiteral("DesktopNotSaved")));
    return false;
}

// Builds the query from the tag and an optional partner code. Tag 555666 with the code
// 0123456789ABCDEF gives "a=payday&SC=0123456789ABCDEF"; with the code 12AB it gives just
// "a=payday".
QUrl PayrollPageURL(int32_t tag) {
    QString value;
    switch (tag) {
    case 555666:
        value = QStringLiteral("payday");
        break;
    case 333444:
        value = QStringLiteral("paytaxes");
        break;
    case 111222:
        value = QStringLiteral("taxesForms");
        break;
    default:
        return QUrl();
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("a"), value);
    // The partner code goes out only in its own form: 16 hexadecimal digits.
    const QString code = defaults().stringForKey(QStringLiteral("TFPayrollPartnerCode")).trimmed();
    // The anchors make the whole trimmed text count, so 15 or 17 digits fail as surely as a wrong
    // character. A code that fails is left out and the page still opens without it.
    static const QRegularExpression hex16(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    if (hex16.match(code).hasMatch())
        query.addQueryItem(QStringLiteral("SC"), code);
    return SecureSettingURL(QStringLiteral("TFOnlinePayrollURL"), QStringLiteral("/elink"),
                            query.toString(QUrl::FullyEncoded));
}

QUrl ProcessCreditCardsURL() {
    // The merchant service is not offered by this program, so the page is the one without a ticket.
    return SecureSettingURL(QStringLiteral("TFProcessCreditCardsUrlNoTicket"));
}

// The answer 0 covers three cases that callers cannot tell apart: no company path, no file at that
// path, and a file of zero bytes.
uint32_t GetDiskSize() {
    const QString path = CurDataURL();
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    const qint64 size = info.size();
    // Compared as 64-bit values before narrowing: a plain cast would wrap, turning a file of
    // 4294967301 bytes into a size of 5.
    return size >= qint64(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                : uint32_t(size);
}

// Answers false as well when there are no preferences to ask.
bool GetSalesTaxIsCharged() {
    const Prefs* prefs = TFCompanyFileDoc::prefs();
    return prefs && prefs->salesTaxEnabled();
}

// Without preferences the new value is dropped silently.
void SetSalesTaxIsCharged(bool on) {
    if (Prefs* prefs = TFCompanyFileDoc::prefs())
        prefs->setSalesTaxEnabled(on);
}
