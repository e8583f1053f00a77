/*
 * Drives the application delegate through launch, quitting, first-run housekeeping and the day
 * counter, with its files kept in a temporary folder. The fixture points settings, logs and
 * documents there, empties the shared module registry and turns a process end into a thrown value
 * that a test can catch. A launch test fills the registry with recording functions, starts the
 * delegate and compares the trace, the scripted alerts and the day count. The registry, defaults,
 * localizer, clock and end hook are shared by the whole process, so the teardown has to put them
 * back before the next test.
 */
#include "core/base/StartUp.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "core/base/UserDefaults.h"

#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Exceptions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Carries the exit status out of the process-end hook, so the launch unwinds to the test instead
// of ending the test program.
struct ProcessEnded {
    int status;
};

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("settings.ini")));
        DebugSetLogsFolder(dir.filePath(QStringLiteral("Logs")));
        ModuleRegistry::shared().reset();
        InstallLocalizedStrings();
        SetProcessEndHook([](ProcessEnd, int status) { throw ProcessEnded{status}; });
        delegate.setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
    }
    void TearDown() override {
        // The registry outlives the fixture and its functions capture the fixture's address, so it
        // has to be emptied while the fixture still exists.
        ModuleRegistry::shared().reset();
        SetProcessEndHook({});
        AppServices::setLocalizer({});
        AppServices::setClock({});
        DebugSetLogsFolder(QString());
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    // Gives every module a recording initialiser and terminator.
    void provideAll() {
        // Walks the table itself, so a new module gets its recorder without a change here; the
        // expected list in the first test still has to be extended by hand.
        for (const StartupModule& m : StartupModuleTable()) {
            const std::string name = m.name;
            ASSERT_TRUE(ModuleRegistry::shared().provide(
                name, [this, name] { trace.push_back(name); },
                [this, name] { trace.push_back("~" + name); }));
        }
    }
    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    // Declared after the presenter it points to, so it is destroyed first and does not hold the
    // address of a dead object.
    ScopedAlertPresenter scopedAlerts{&alerts};
    TFAppDelegate delegate;
    // An initialiser leaves the bare module name and a terminator the same name with "~" in front,
    // so one list shows both runs and their order.
    std::vector<std::string> trace;
};

TEST_F(StartUp, LaunchRunsEveryModuleOnceInItsOrder) {
    provideAll();
    ASSERT_TRUE(delegate.applicationWillFinishLaunching());
    // Written out by hand instead of read from the module table, so a changed order in the table
    // fails here. It has 31 names, and the termination below has to leave 31 "~" names.
    const std::vector<std::string> want = {
        "CQ_Init",          "DateInitMod",      "InitWindows",     "ToolbarInitMod",   "UndoInit",
        "EdListInitMod",    "TransioInitMod",   "TEditInitMod",    "IncomeTaxInitMod", "ReportInitMod",
        "GraphsWinInitMod", "RemindInitMod",    "PoListInitMod",   "TxListInitMod",    "RegInitMod",
        "InvoiceInitMod",   "StyleInitMod",     "ReconInitMod",    "PayBillInitMod",   "ItemUpdInitMod",
        "FinChrgInitMod",   "FindInitMod",      "SalesTaxInitMod", "BudgetInitMod",    "ReportCenterInitMod",
        "PrefsInit",        "TxlCreateInitMod", "FormMgrInit",     "TFPInitModule",    "AddOnListInitMod",
        "InitDiskIO"};
    EXPECT_EQ(trace, want);
    EXPECT_TRUE(alerts.shown.isEmpty());
    // A launch that succeeds counts as the first day; the failed launches in the tests below leave
    // the counter at 0.
    EXPECT_EQ(delegate.upDays(), 1);

    // Nothing runs twice; ending goes in reverse.
    trace.clear();
    delegate.applicationWillTerminate();
    ASSERT_EQ(trace.size(), want.size());
    EXPECT_EQ(trace.front(), "~InitDiskIO");
    EXPECT_EQ(trace.back(), "~CQ_Init");
    // A name that is not in the module table is refused, so a misspelt registration shows up as
    // false.
    EXPECT_FALSE(ModuleRegistry::shared().provide("NoSuchInitMod", [] {}));
}

TEST_F(StartUp, RegisteredDefaultsAnswerWithoutASettingsFile) {
    TFAppDelegate::initialize();
    const struct {
        const char* key;
        QVariant value;
    } cases[] = {
        {"TFCheckForUpdatesKey", true},
        {"TFDontAskAboutCheckingForUpdatesKey", false},
        {"ExportReportAs", 0},
        {"RecordBeep", true},
        {"BT_ANNOUNCE", QStringLiteral("BT_ANNOUNCE/Transport (Default).wav")},
        {"soundsVolume", 0.5},
        {"TFShowWelcomeWindow", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaults().objectForKey(QString::fromLatin1(c.key)), c.value) << c.key;
    // The registered value answers a lookup but is not written to the store, so a choice the user
    // really made can be told from a default.
    EXPECT_FALSE(defaults().hasStoredValue(QStringLiteral("RecordBeep")));
    defaults().installAsAppDefaults();
    EXPECT_EQ(AppServices::userDefault(QStringLiteral("soundsVolume")).toDouble(), 0.5);
    // The reader is process-wide and the teardown does not clear it, so the test takes it out
    // again itself.
    AppServices::setUserDefaultsReader({});
}

TEST_F(StartUp, FailedModuleIsReportedAndTheStartStops) {
    provideAll();
    // Providing a name again replaces its earlier functions. The new terminator leaves a mark in
    // the trace, so the comparison below also shows that the module which failed is not itself
    // ended.
    ModuleRegistry::shared().provide(
        "RegInitMod", [] { ThrowRuntimeError(QStringLiteral("no register table")); },
        [this] { trace.push_back("~RegInitMod"); });
    EXPECT_FALSE(delegate.applicationWillFinishLaunching());
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(
        alerts.shown[0].informativeText.contains(QStringLiteral("RegInitMod failed: no register table")));
    // The modules before it ran and were ended in reverse; none after it ran.
    std::vector<std::string> want;
    // RegInitMod is fifteenth in launch order, so 14 names are collected here and the next loop
    // adds their 14 "~" names, 28 entries in all.
    for (const StartupModule& m : StartupModuleTable()) {
        if (std::string(m.name) == "RegInitMod")
            break;
        want.push_back(m.name);
    }
    // The start index is read once, so the names being appended are not visited. Comparing before
    // the decrement ends the loop at 0, where an unsigned index would otherwise wrap round.
    for (std::size_t i = want.size(); i-- > 0;)
        want.push_back("~" + want[i]);
    EXPECT_EQ(trace, want);
    EXPECT_EQ(delegate.upDays(), 0);
}

TEST_F(StartUp, AModuleWithoutItsFunctionStopsTheStartBeforeAnyRuns) {
    // A module whose area is built but that nobody supplied, as preferences were once forgotten.
    provideAll();
    // An empty function replaces the recorder from provideAll, which leaves PrefsInit as the one
    // module reported missing.
    ModuleRegistry::shared().provide("PrefsInit", {});
    EXPECT_EQ(ModuleRegistry::shared().missingFunctions(), std::vector<std::string>{"PrefsInit"});
    // ToolbarInitMod comes 22 places before PrefsInit and must still be absent from the trace: the
    // gap is found before its phase begins, not when the turn of PrefsInit comes.
    EXPECT_TRUE(delegate.applicationWillFinishLaunching() == false);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(QStringLiteral("PrefsInit has no function")))
        << alerts.shown[0].informativeText.toStdString();
    // The early phase was ended again; no module of the phase with the gap ran.
    for (const std::string& name : trace)
        EXPECT_NE(name, "ToolbarInitMod");
    EXPECT_EQ(delegate.upDays(), 0);

    // A module of an area not built yet has no function and does not stop the start.
    ModuleRegistry::shared().reset();
    // The same delegate is launched a second time, so the trace and alerts of the stopped launch
    // have to go first or they would count against this one.
    trace.clear();
    alerts.shown.clear();
    provideAll();
    ModuleRegistry::shared().provide("ReportInitMod", {});
    EXPECT_TRUE(ModuleRegistry::shared().missingFunctions().empty());
    EXPECT_TRUE(delegate.applicationWillFinishLaunching());
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "ReportInitMod"), 0);
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(StartUp, DamagedStringsEndTheProgramWithStatus11) {
    AppServices::setLocalizer({}); // the key comes back as itself
    // Stays 0 if the launch returns without ending the process, so that case fails the comparison
    // with 11 instead of passing unnoticed.
    int status = 0;
    try {
        delegate.applicationWillFinishLaunching();
    } catch (const ProcessEnded& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 11);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message,
              QStringLiteral("The Tallyfold localizable.strings is corrupt or malformed."));
    EXPECT_EQ(alerts.shown[0].informativeText,
              QStringLiteral("Please restore a fresh copy of the Tallyfold application and try again."));
    EXPECT_EQ(alerts.shown[0].buttons, QStringList{QStringLiteral("Ok")});
}

TEST_F(StartUp, AfterLaunchTheStartWindowOrTheLastCompanyOpens) {
    // The last company loads when three conditions hold together: not the first time, option key
    // up, and a stored file. Each later row breaks one of them and must end at the start window.
    const struct {
        bool firstTime;
        bool option;
        QString last;
        std::string opened;
    } cases[] = {
        {false, false, QStringLiteral("/data/Acme.tf2012"), "load:/data/Acme.tf2012"},
        {false, true, QStringLiteral("/data/Acme.tf2012"), "start window"},
        {true, false, QStringLiteral("/data/Acme.tf2012"), "start window"},
        {false, false, QString(), "start window"},
    };
    for (const auto& c : cases) {
        std::string opened;
        // These hooks hold references to locals of this pass, so they are set anew for each case
        // before the launch step is called.
        delegate.hooks().optionKeyHeld = [&] { return c.option; };
        delegate.hooks().noCompanyOpenChecker = [&] { opened = "start window"; };
        delegate.hooks().loadCompany = [&](const QString& url, bool startup) {
            opened = (startup ? "load:" : "reopen:") + url.toStdString();
        };
        defaults().setObject(QString::fromLatin1(kPrefFirstTime), c.firstTime);
        // Removes the key instead of storing an empty string, so the case stands for a user who
        // never had a company open.
        if (c.last.isEmpty())
            defaults().removeObjectForKey(QString::fromLatin1(kPrefLastDataURL));
        else
            defaults().setObject(QString::fromLatin1(kPrefLastDataURL), c.last);
        delegate.applicationDidFinishLaunching();
        EXPECT_EQ(opened, c.opened) << c.firstTime << c.option << c.last.toStdString();
    }
    EXPECT_TRUE(delegate.autoUpdateCheckDone());
}

TEST_F(StartUp, QuitWithNoCompanyForgetsTheLastCompanyFile) {
    defaults().setObject(QString::fromLatin1(kPrefLastDataURL), QStringLiteral("/data/Acme.tf2012"));
    bool stopped = false;
    delegate.hooks().stopTimerServer = [&] { stopped = true; };
    EXPECT_TRUE(delegate.applicationShouldTerminate());
    EXPECT_FALSE(defaults().hasStoredValue(QString::fromLatin1(kPrefLastDataURL)));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(delegate.AttemptQuitSelf()) << "a quit already under way";
}

TEST_F(StartUp, CancelledCloseKeepsRunningAndTheBackupPreference) {
    defaults().setObject(QString::fromLatin1(kPrefLastBackup), QStringLiteral("2024-01-31"));
    int asked = 0;
    bool answer = false;
    delegate.hooks().systemIsOpen = [] { return true; };
    // The delegate has to note the old preference before it asks, because this hook overwrites it
    // and then returns the user's answer. With the answer false, "2024-01-31" must be back
    // afterwards.
    delegate.hooks().queryCloseSystemAndBackup = [&](bool a, bool b, bool c) {
        EXPECT_TRUE(a && b && c);
        ++asked;
        // The backup offer wrote its preference before the user cancelled.
        defaults().setObject(QString::fromLatin1(kPrefLastBackup), QStringLiteral("changed"));
        return answer;
    };
    EXPECT_FALSE(delegate.AttemptQuitSelf());
    EXPECT_EQ(defaults().stringForKey(QString::fromLatin1(kPrefLastBackup)), QStringLiteral("2024-01-31"));
    EXPECT_FALSE(delegate.isQuitting());
    answer = true;
    EXPECT_TRUE(delegate.AttemptQuitSelf());
    // A cancelled quit must clear the quitting state. If it stayed set, the second attempt would
    // return true as a quit already under way, without asking, and the count would stay at 1.
    EXPECT_EQ(asked, 2);
}

TEST_F(StartUp, DayCounterTicksAtMidnightUtc) {
    // The wait runs to the next UTC midnight: 23:59:59.900 leaves 100 ms. Exactly midnight gives
    // the full 86400000 ms, not 0, which would make the counter tick again at once.
    const struct {
        QDateTime now;
        qint64 msecs;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59, 900), QTimeZone::utc()), 100},
        {QDateTime(QDate(2024, 3, 1), QTime(0, 0), QTimeZone::utc()), 86400000},
        // 13:30 in Kiritimati (UTC+14) is 23:30 UTC of the day before.
        {QDateTime(QDate(2024, 3, 2), QTime(13, 30), QTimeZone(14 * 3600)), 30 * 60 * 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFAppDelegate::msecsUntilTomorrow(c.now), c.msecs)
            << c.now.toString(Qt::ISODate).toStdString();

    // Set 50 ms before midnight, so the first ping counts day 1 and the timer for day 2 is due
    // almost immediately.
    AppServices::setClock(
        [] { return QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59, 950), QTimeZone::utc()); });
    int told = 0;
    QObject::connect(&delegate, &TFAppDelegate::upDaysChanged, [&](int) { ++told; });
    delegate.pingNewDay();
    EXPECT_EQ(delegate.upDays(), 1);
    // Moved before the events run, so the wait worked out at the second tick is a whole day and
    // the count rests at 2.
    AppServices::setClock([] { return QDateTime(QDate(2024, 3, 2), QTime(0, 0), QTimeZone::utc()); });
    // The minute is a ceiling for a slow machine; the loop ends as soon as the second tick
    // arrives.
    QDeadlineTimer deadline(60000);
    while (delegate.upDays() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(delegate.upDays(), 2);
    EXPECT_EQ(told, 2);
}

TEST_F(StartUp, FirstRunMakesTheFoldersOnce) {
    delegate.DoFirstLaunchHousekeeping();
    // The listing below uses QDir's default order, by name without regard to case, which puts
    // "Payroll Support" before "PDF Files".
    const QString base = dir.filePath(QStringLiteral("Documents/Tallyfold"));
    // The backup folder is the one the automatic backups use and the start window lists.
    EXPECT_EQ(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"Backup Files", "Payroll Support", "PDF Files"}));
    EXPECT_TRUE(defaults().boolForKey(QString::fromLatin1(kPrefFirstLaunchDone)));
    EXPECT_TRUE(alerts.shown.isEmpty());

    // A folder that cannot be made: a warning, and the start goes on.
    defaults().removeObjectForKey(QString::fromLatin1(kPrefFirstLaunchDone));
    // Nothing can be created beneath an ordinary file, whatever the rights of the user running the
    // test, so the failure is certain.
    QFile blocker(dir.filePath(QStringLiteral("NotAFolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    delegate.setDocumentsFolder(blocker.fileName());
    delegate.DoFirstLaunchHousekeeping();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("Error creating directories")) ||
                alerts.shown[0].informativeText.contains(QStringLiteral("Error creating directories")));
}

} // namespace
