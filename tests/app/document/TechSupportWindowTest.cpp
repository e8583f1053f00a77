// The technical-support window on a real company file: its values, its two sizes, the reset offered
// only with Alt, a served file and the file's folder opened from the path.

#include "app/ui/TechSupportWindow.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/TechSupportModel.h"
#include "core/base/AlertService.h"
#include "core/base/Exceptions.h"
#include "core/base/RunLoop.h"
#include "core/base/TextSubst.h"
#include "core/base/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "store/TFCoreDataAccessHelper.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests share process-wide settings: the defaults file, the company shell hooks, the localizer,
// the URL opener and the window's own static options. SetUp points them at this fixture and
// TearDown puts them back or empties them. Several of the installed functions capture this, so
// none of them may stay in place once the fixture is gone.
class TechSupportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        path = dir.filePath(QStringLiteral("Acme.tf2012"));
        // Copied before the next statement changes a hook, so that TearDown can put the whole set
        // back at once.
        hooks = companyShellHooks();
        companyShellHooks().physicalMemory = [] { return int64_t(512) << 20; };
        // With a duration of 0 a test can compare the window's size right after a turn of the
        // loop, with no animation to wait for.
        TFTechSupportWindowController::setAnimationDuration(0);
        // The query reads altHeld when it is called, so a test may still set the flag after SetUp,
        // as long as it does so before the window is made.
        TFTechSupportWindowController::setOptionKeyQuery([this] { return altHeld; });
        // Nothing is opened on the desktop: the addresses are collected in opened for the test to
        // compare, and true reports success to the caller.
        SetURLOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override {
        // Asks first because sharedInstance() makes the window when there is none. The window goes
        // before the company is closed and before the functions it may call are taken away.
        if (TFTechSupportWindowController::hasSharedInstance())
            delete &TFTechSupportWindowController::sharedInstance();
        QueryCloseSystem(false, false, false);
        companyShellHooks() = hooks;
        TFTechSupportWindowController::setOptionKeyQuery({});
        TFTechSupportWindowController::setAnimationDuration(200);
        TechSupportModel::setServedFileAddress({});
        SetContactsSyncReset({});
        SetURLOpener({});
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
    }

    // The temporary folder starts out empty, so this call also has to bring the company file into
    // being. A failed ASSERT here ends only this helper, not the test that called it.
    void openCompany() {
        TFError error;
        ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(path, true, false, QStringLiteral("Acme"),
                                                                  false, nullptr, &error),
                  1)
            << error.localizedDescription().toStdString();
        turn();
    }
    // Deferred work runs between two rounds of Qt events: the first may queue such work, and the
    // second handles events that the work posted.
    void turn() {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
        QCoreApplication::processEvents();
    }
    // Commits records of an entity on an edit connection, each with the values given.
    void insert(const QString& entity, const std::vector<QVariantMap>& records) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        for (const QVariantMap& values : records) {
            store::ObjectPtr o = c->managedObjectContext()->insert(entity);
            for (auto it = values.begin(); it != values.end(); ++it)
                o->setValue(it.key(), it.value());
        }
        // An error that is set means nothing can be counted on in the store, so the helper stops
        // here.
        ASSERT_FALSE(store::CommitPendingChanges(*c).isSet());
    }
    // A label that does not exist and one that is hidden both give "(absent)". It asks isHidden()
    // and not isVisible(), because every label of a window not yet shown is invisible, and some
    // tests read values without showing the window.
    QString shown(TFTechSupportWindowController& w, const char* name) {
        QLabel* label = w.valueLabel(QString::fromLatin1(name));
        return label && !label->isHidden() ? label->text() : QStringLiteral("(absent)");
    }

    QTemporaryDir dir;
    QString path;
    CompanyShellHooks hooks;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    // Holds the address of alerts, so it must be declared after it: members are destroyed in
    // reverse order, and the scope then ends while the presenter still exists.
    ScopedAlertPresenter scopedAlerts{&alerts};
    bool altHeld = false;
    QList<QUrl> opened;
};

TEST_F(TechSupportWindowTest, ShowsTheOpenCompanysFileAndCounts) {
    openCompany();
    std::vector<QVariantMap> links;
    // Ten records, numbered 9001 to 9010, appear below as 5 total links: the window shows half the
    // number of link records.
    for (int i = 1; i <= 10; ++i)
        links.push_back({{QStringLiteral("recNum"), 9000 + i}});
    insert(QStringLiteral("links"), links);
    // Given no date on purpose, to get the "NO DATE" row at the end of the versions list.
    insert(cFileHistoryTableID, {{{QStringLiteral("version"), QStringLiteral("V12.0")},
                                  {QStringLiteral("explanation"), QStringLiteral("converted")}}});
    PrefGetPref()->setTimesProgUsed(7);

    TFTechSupportWindowController& w = TFTechSupportWindowController::sharedInstance();
    w.show();
    EXPECT_EQ(shown(w, "companyName"), QStringLiteral("Acme"));
    EXPECT_EQ(shown(w, "product"), QStringLiteral("Tallyfold 2012 for Linux, R4"));
    EXPECT_EQ(shown(w, "timesUsed"), QStringLiteral("7"));
    EXPECT_EQ(shown(w, "auditTrail"), QStringLiteral("Audit trail off"));
    EXPECT_FALSE(shown(w, "configurationCode").isEmpty());
    EXPECT_EQ(shown(w, "totalLinks"), QStringLiteral("5"));
    EXPECT_EQ(shown(w, "totalTransactions"), QStringLiteral("0"));
    EXPECT_EQ(shown(w, "totalTargets"), QStringLiteral("0"));
    EXPECT_EQ(shown(w, "dictionaryEntries"), QStringLiteral("0"));
    // Integer division gives whole units of 1024 bytes, rounded down: a file of 300,500 bytes
    // would show 293.
    EXPECT_EQ(shown(w, "fileSize"), QString::number(QFileInfo(path).size() / 1024));
    EXPECT_EQ(shown(w, "companyUUID"), TFCompanyFileDoc::currentCompanyDoc()->companyUUID());
    EXPECT_EQ(shown(w, "remoteURL"), QStringLiteral("(absent)"));
    // The model holds the path in decomposed Unicode form, where an accented letter is a base
    // letter plus a combining mark. The expected path is normalised too, so the comparison also
    // holds if the temporary folder has such letters.
    EXPECT_EQ(w.model().values().fileLocation, path.normalized(QString::NormalizationForm_D));
    EXPECT_TRUE(w.pathControl()->text().contains(QStringLiteral(">Acme.tf2012</a>")));
    // The release of this open (dated) first, then the one without a date.
    ASSERT_EQ(w.versionsList()->count(), 2);
    // Only the shape of the date at the end of the row is checked, since its value depends on the
    // day the test runs.
    EXPECT_TRUE(w.versionsList()->item(0)->text().contains(
        QRegularExpression(QStringLiteral(" \\d\\d/\\d\\d/\\d\\d$"))))
        << w.versionsList()->item(0)->text().toStdString();
    EXPECT_EQ(w.versionsList()->item(1)->text(), QStringLiteral("V12.0 NO DATE (converted)"));

    // A click on the file's name opens the folder that holds it; on a folder, the folder above.
    const QStringList parts = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    // Hits are indexes into the parts of the path. For /tmp/x/Acme.tf2012 the parts are tmp, x and
    // Acme.tf2012: index 2, the file, opens /tmp/x, and index 1, the folder x, opens /tmp.
    w.pathControlHit(int(parts.size()) - 1);
    w.pathControlHit(int(parts.size()) - 2);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.path()));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QFileInfo(dir.path()).absolutePath()));
}

TEST_F(TechSupportWindowTest, AServedFileShowsItsServerAndNoLocation) {
    // Set before the company is opened and the window is made, so both find the address from the
    // start.
    TechSupportModel::setServedFileAddress(
        [](const TFCompanyFileDoc&) { return QStringLiteral("tfmac://books.local/Acme"); });
    openCompany();
    TFTechSupportWindowController& w = TFTechSupportWindowController::sharedInstance();
    EXPECT_EQ(shown(w, "remoteURL"), QStringLiteral("tfmac://books.local/Acme"));
    EXPECT_EQ(shown(w, "fileLocation"), QStringLiteral("(absent)"));
    EXPECT_FALSE(w.model().values().fileLocation);
}

TEST_F(TechSupportWindowTest, ShorterWithoutACompanyAndGrowsKeepingItsTop) {
    TFTechSupportWindowController& w = TFTechSupportWindowController::sharedInstance();
    w.show();
    const QSize full = w.companyOpenSize();
    // Both sizes have the same width; only the height differs, by 235.
    EXPECT_EQ(w.noCompanyOpenSize(), full - QSize(0, 235));
    EXPECT_EQ(w.size(), w.noCompanyOpenSize());
    EXPECT_EQ(shown(w, "companyName"), QStringLiteral("No Company File Open"));
    EXPECT_FALSE(w.model().values().companyUUID);
    EXPECT_FALSE(w.model().values().versionsUsed);
    // Taken while the window is short, so that growing and shrinking can both be measured against
    // the same edge.
    const int top = w.geometry().top();

    openCompany();
    // The window was already on screen when the company opened; the turn inside openCompany() has
    // let it follow the change.
    EXPECT_EQ(w.size(), full);
    EXPECT_EQ(w.geometry().top(), top);
    EXPECT_EQ(shown(w, "companyName"), QStringLiteral("Acme"));
    // Without Alt at its making the reset stays hidden, also once a company is open.
    EXPECT_TRUE(w.resetSyncButton()->isHidden());

    ASSERT_TRUE(QueryCloseSystemAndBackup(true, true, false));
    turn();
    EXPECT_EQ(w.size(), w.noCompanyOpenSize());
    EXPECT_EQ(w.geometry().top(), top);
    EXPECT_EQ(shown(w, "companyName"), QStringLiteral("No Company File Open"));
    EXPECT_EQ(shown(w, "totalLinks"), QStringLiteral("(absent)"));
}

TEST_F(TechSupportWindowTest, WithAltTheResetIsOfferedAndClearsTheNamesSynchronisation) {
    // Must come before sharedInstance(), because the window asks about Alt when it is made.
    altHeld = true;
    TFTechSupportWindowController& w = TFTechSupportWindowController::sharedInstance();
    EXPECT_FALSE(w.hideResetSyncButton());
    // No company: hidden all the same.
    EXPECT_TRUE(w.resetSyncButton()->isHidden());
    openCompany();
    EXPECT_FALSE(w.resetSyncButton()->isHidden());
    // One name of type 0 and one of type 1, both marked, so a reset that handled a single type
    // would leave a count of 1.
    insert(QStringLiteral("names"), {{{QStringLiteral("recNum"), 10},
                                      {QStringLiteral("name"), QStringLiteral("Pat")},
                                      {QStringLiteral("type"), 0},
                                      {QStringLiteral("shouldSync"), true}},
                                     {{QStringLiteral("recNum"), 11},
                                      {QStringLiteral("name"), QStringLiteral("Lee")},
                                      {QStringLiteral("type"), 1},
                                      {QStringLiteral("shouldSync"), true}}});
    // Each call counts through a new context, so the result comes from what has been committed and
    // not from objects an earlier context holds.
    const auto marked = [] {
        store::Context fresh(TFCompanyFileDoc::currentCompanyDoc()->store());
        return fresh.count(store::FetchRequest(
            QStringLiteral("names"), store::Predicate::format(QStringLiteral("shouldSync == 1"), {})));
    };
    EXPECT_EQ(marked(), 2);
    // click() runs the connected slots before it returns, which is why the count can be checked
    // without a turn.
    w.resetSyncButton()->click();
    EXPECT_EQ(marked(), 0);
    store::Context fresh(TFCompanyFileDoc::currentCompanyDoc()->store());
    // Both records remain: the reset takes away the mark and deletes no name.
    EXPECT_EQ(fresh.count(store::FetchRequest(QStringLiteral("names"))), 2);
    // Closing drops the window; the next one starts afresh.
    w.close();
    turn();
    // processEvents() called outside a running event loop leaves deferred deletions waiting, so
    // they are sent explicitly. From here on w refers to a destroyed window, and only static
    // functions may be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TFTechSupportWindowController::hasSharedInstance());
}

TEST_F(TechSupportWindowTest, TechSupportScreenshot) {
    openCompany();
    // Set before the window is first made, so that the picture includes the reset button.
    altHeld = true;
    TFTechSupportWindowController::showTechSupport();
    TFTechSupportWindowController& w = TFTechSupportWindowController::sharedInstance();
    turn();
    EXPECT_TRUE(testsupport::SaveScreenshot(
        &w, {}, testsupport::BesideTest(QStringLiteral("tech-support-window.png")), true));
}

} // namespace
