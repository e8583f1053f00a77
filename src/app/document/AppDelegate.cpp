/*
 * Takes the program from launch to exit: startup services and module phases, the choice between
 * the start window and the last company, the quit dialogue and the final teardown.
 * applicationWillFinishLaunching() has to succeed before the rest makes sense, as it registers the
 * defaults and brings up the modules. Work that belongs to other parts is reached through hooks_,
 * whose functions are tested before each call, so an unset hook is simply passed over. A
 * single-shot timer, restarted by its own handler, counts the days the program has been running.
 */
#include "app/document/AppDelegate.h"

#include "core/base/StartUp.h"
#include "core/base/UserDefaults.h"

#include "app/base/Bundles.h"
#include "app/base/FirstRunFolders.h"
#include "app/document/ErrorPresentation.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/CollectionExt.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Messages.h"
#include "prefs/PrefFileImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

// The delegate constructed last; its destructor resets it to null.
TFAppDelegate* gAppDelegate = nullptr;

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

QString key(const char* k) {
    return QString::fromLatin1(k);
}

} // namespace

void RegisterDefaults() {
    UserDefaults::standardUserDefaults().registerDefaults({
        {QStringLiteral("TFCheckForUpdatesKey"), true},
        {QStringLiteral("TFDontAskAboutCheckingForUpdatesKey"), false},
        {QStringLiteral("TFSavePredefinedTemplatesInPlaceKey"), false},
        {QStringLiteral("ExportReportAs"), 0},
        {QStringLiteral("RecordBeep"), true},
        {QStringLiteral("BT_RECORD"), QStringLiteral("BT_RECORD/Coins (Default).wav")},
        {QStringLiteral("BT_TINY"), QStringLiteral("BT_TINY/Knock (Default).wav")},
        {QStringLiteral("BT_DELETE"), QStringLiteral("BT_DELETE/Flick (Default).wav")},
        {QStringLiteral("BT_ANNOUNCE"), QStringLiteral("BT_ANNOUNCE/Transport (Default).wav")},
        {QStringLiteral("soundsVolume"), 0.5},
        {QStringLiteral("VeravorAvidaShouldDoCoreDataValidation"), false},
        {QStringLiteral("TFShowWelcomeWindow"), true},
    });
}

TFAppDelegate::TFAppDelegate() {
    gAppDelegate = this;
    TFDocumentController::setErrorPresenter([](const TFError& error) { return PresentError(error); });
    // These two hooks start out as the delegate's own methods; applicationDidFinishLaunching()
    // calls them through hooks_, so replacing a hook redirects the launch.
    hooks_.noCompanyOpenChecker = [this] { noCompanyOpenChecker(0); };
    hooks_.loadCompany = [this](const QString& url, bool startup) { loadCompany(url, startup); };
    // Single shot because pingNewDay() works out each wait afresh.
    dayTimer_.setSingleShot(true);
    dayTimer_.setTimerType(Qt::CoarseTimer);
    connect(&dayTimer_, &QTimer::timeout, this, &TFAppDelegate::pingNewDay);
}

TFAppDelegate::~TFAppDelegate() {
    // An older delegate that goes after a newer one was made must leave the newer one's error
    // presenter in place.
    if (gAppDelegate == this) {
        gAppDelegate = nullptr;
        TFDocumentController::setErrorPresenter(nullptr);
    }
}

// The bundle holder is made on the first call; until then tfBundles() answers with an empty list.
const std::vector<TFBundleProtocol*>& TFAppDelegate::loadTFBundles() {
    if (!bundles_)
        bundles_ = std::make_unique<TFBundles>();
    return bundles_->loadTFBundles(this);
}

const std::vector<TFBundleProtocol*>& TFAppDelegate::tfBundles() const {
    static const std::vector<TFBundleProtocol*> none;
    return bundles_ ? bundles_->tfBundles() : none;
}

TFAppDelegate* TFAppDelegate::getAppDelegate() {
    return gAppDelegate;
}

void TFAppDelegate::initialize() {
    // Shared by all delegates, so the defaults are registered once per process.
    static bool done = false;
    if (done)
        return;
    RegisterDefaults();
    done = true;
}

// Runs the startup steps in a fixed order and answers false as soon as a module phase fails; later
// phases and the day count are then not started. The defaults come first because the steps below
// read settings.
bool TFAppDelegate::applicationWillFinishLaunching() {
    initialize();
    if (QCoreApplication::instance())
        appURL_ = QCoreApplication::applicationDirPath();
    if (hooks_.startTimerServer)
        hooks_.startTimerServer();
    if (hooks_.startCrashHandler)
        hooks_.startCrashHandler();
    DebugInit();
    checkLocalizedStrings();
    // Written back so that the settings file always holds the key.
    defaults().setObject(QStringLiteral("DataFile"), defaults().stringForKey(QStringLiteral("DataFile")));
    CarbonResourceMgr::CurResFile();
    DoFirstLaunchHousekeeping();

    ModuleRegistry& modules = ModuleRegistry::shared();
    if (!modules.initPhase(StartupPhase::Early))
        return false;
    newTransDate_ = AppServices::now().date();
    if (!modules.initPhase(StartupPhase::Modules) || !modules.initPhase(StartupPhase::DiskIO))
        return false;
    pingNewDay();
    return true;
}

// Looks up a test entry whose text is known; any other answer means that the string table cannot
// be used. The alert's own texts are literals, so they do not depend on that table.
void TFAppDelegate::checkLocalizedStrings() {
    if (AppServices::localizedString(QStringLiteral("TestLocalizableStrings")) ==
        QStringLiteral("Test Succeeded"))
        return;
    TFStandardAlert alert(
        TFStandardAlert::kStop, QStringLiteral("The Tallyfold localizable.strings is corrupt or malformed."),
        QStringLiteral("Please restore a fresh copy of the Tallyfold application and try again."));
    alert.SetOKButtonString(QStringLiteral("Ok"));
    alert.DoDialog();
    StopAndExit(11);
}

void TFAppDelegate::doLaunchUpdateCheck() {
    if (!autoUpdateCheckDone_ && !(hooks_.modalWindowIsUp && hooks_.modalWindowIsUp()))
        autoUpdateCheckDone_ = true;
}

// The upgrade notice and the download hook run on both paths, and last, after the start window or
// company has been dealt with.
void TFAppDelegate::applicationDidFinishLaunching(bool openLastCompany) {
    doLaunchUpdateCheck();
    if (hooks_.showWelcomeScreenOnLaunch)
        hooks_.showWelcomeScreenOnLaunch();
    if (!openLastCompany) {
        if (hooks_.displayUpgradeNotice)
            hooks_.displayUpgradeNotice();
        if (hooks_.downloadFiDir)
            hooks_.downloadFiDir();
        return;
    }
    const QString last = defaults().stringForKey(key(kPrefLastDataURL));
    // An empty address also leads to the start window, so loadCompany() is called here only with a
    // stored one.
    const bool startWindow = defaults().boolForKey(key(kPrefFirstTime)) ||
                             (hooks_.optionKeyHeld && hooks_.optionKeyHeld()) || last.isEmpty();
    if (startWindow) {
        if (hooks_.noCompanyOpenChecker)
            hooks_.noCompanyOpenChecker();
    } else if (hooks_.loadCompany) {
        hooks_.loadCompany(last, true);
    }
    if (hooks_.displayUpgradeNotice)
        hooks_.displayUpgradeNotice();
    if (hooks_.downloadFiDir)
        hooks_.downloadFiDir();
}

// Answers whether quitting may go on. The flag makes a call that arrives during the closing, or
// after a successful one, answer true without asking the user again.
bool TFAppDelegate::AttemptQuitSelf() {
    if (quitting_)
        return true;
    quitting_ = true;
    if (hooks_.systemIsOpen && hooks_.systemIsOpen()) {
        const QString backupKey = key(kPrefLastBackup);
        // The close with backup may change this setting. Its old state is kept, including whether
        // it was stored at all, so a cancelled quit can put back a value or its absence.
        const bool hadBackup = defaults().hasStoredValue(backupKey);
        const QVariant lastBackup = defaults().objectForKey(backupKey);
        // Without the hook the system counts as closed.
        const bool closed =
            !hooks_.queryCloseSystemAndBackup || hooks_.queryCloseSystemAndBackup(true, true, true);
        if (!closed) {
            if (hadBackup)
                defaults().setObject(backupKey, lastBackup);
            else
                defaults().removeObjectForKey(backupKey);
            // Cleared so that a later attempt to quit asks again.
            quitting_ = false;
            return false;
        }
    } else {
        // The next launch shows the start window.
        defaults().removeObjectForKey(key(kPrefLastDataURL));
        defaults().synchronize();
    }
    if (hooks_.stopTimerServer)
        hooks_.stopTimerServer();
    return true;
}

void TFAppDelegate::applicationWillTerminate() {
    // Stopped first, so no new day is announced during the teardown.
    dayTimer_.stop();
    // A company still open is closed by its document, which alone frees its lists: left to the process's
    // exit handlers they would be destroyed after what they use.
    if (hooks_.systemIsOpen && hooks_.systemIsOpen() && hooks_.closeSystemAtExit)
        hooks_.closeSystemAtExit();
    ModuleRegistry::shared().termAll();
    // Comes last so that settings changed by the closing company or by the modules are written
    // too.
    defaults().synchronize();
}

// The day turns at midnight UTC, not local time. At 22:30 UTC the result is 5400000, ninety
// minutes; at midnight exactly it is a full day, 86400000, so it is never 0 and the timer cannot
// fire in a tight loop.
qint64 TFAppDelegate::msecsUntilTomorrow(const QDateTime& now) {
    const QDateTime utc = now.toUTC();
    const QDateTime tomorrow(utc.date().addDays(1), QTime(0, 0), QTimeZone::utc());
    return utc.msecsTo(tomorrow);
}

// Called once at the end of startup, which makes the launch day number one more than the initial
// count, and then by the timer. Measuring from the current time keeps a late firing from shifting
// the following days.
void TFAppDelegate::pingNewDay() {
    ++upDays_;
    Q_EMIT upDaysChanged(upDays_);
    dayTimer_.start(std::chrono::milliseconds(msecsUntilTomorrow(AppServices::now())));
}

void TFAppDelegate::DoFirstLaunchHousekeeping() {
    if (defaults().boolForKey(key(kPrefFirstLaunchDone)))
        return;
    const QString documents = documentsFolder_.isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                  : documentsFolder_;
    const QString base = CreateDocSubFolder(documents, QStringLiteral("Tallyfold"));
    bool made = !base.isEmpty();
    for (const char* folder : {"BackupFolder", "PDFFolder", "Payroll Support"})
        made = made && !CreateDocSubFolder(base, QString::fromLatin1(folder)).isEmpty();
    // Files are copied only when all the folders exist. PDFFolder is asked for again because the
    // loop does not keep its path.
    if (made) {
        CopyRequiredFiles(base, QStringLiteral("ReadMe"), false, true);
        CopyRequiredFiles(CreateDocSubFolder(base, QStringLiteral("PDFFolder")),
                          QStringLiteral("PDFBackgrounds"), true, false);
    }
    if (!made)
        TFWarnMsg(QStringLiteral("Error creating directories"));
    PrefFileImporter::ImportEarlierPreferences();
    // Set even when a folder could not be made, so the warning does not return at each launch. As
    // the last step, it stays unset if the program ends before the import is through, and the next
    // launch repeats the work.
    defaults().setObject(key(kPrefFirstLaunchDone), true);
}
