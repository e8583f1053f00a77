// Automatic import through the program: Preferences > General's box starts the watching of
// Documents/Tallyfold/AutoImport, a manifest dropped there brings up the list window with one sound, its
// Import button imports the interchange file (its customers in the list) and marks the manifest; the box
// off again watches nothing. A picture of the list window on a virtual display.

#include "ExchangeFixture.h"

#include "app/document/CompanyFiles.h"
#include "exchange/AutoImport.h"
#include "exchange/ui/AutoImportWindow.h"
#include "platform/PropertyList.h"
#include "prefs/Prefs.h"
#include "setup/PrefsWindowModel.h"
#include "setup/ui/PreferencesWindow.h"
#include "setup/ui/PrefsPaneSwitcher.h"
#include "support/Screenshot.h"
#include "users/TFSharedFileClient.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace exchangetest;
using programtest::turn;

namespace {

// Runs the real preferences window and import list against a temporary Documents folder. The sound
// hook is swapped for a counter, so a test can tell how often a manifest was announced.
class AutoImportWindowTest : public ExchangeCompany {
protected:
    void SetUp() override {
        // Without the pane animation a click in the preferences window can be followed at once by
        // a look at the new pane. TearDown() sets the duration to 400 for whatever runs next.
        setup::PrefsPaneSwitcher::setDuration(0);
        ExchangeCompany::SetUp();
        // A failed assertion in the base class only returns from its own SetUp(), so this one has
        // to stop by itself.
        if (HasFatalFailure())
            return;
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
        // The hooks are shared by the whole program. The old ones are kept because the counter
        // captures this test object and must not stay installed after it is gone.
        saved = exchange::autoImportHooks();
        exchange::autoImportHooks().playSound = [this] { ++sounds; };
        showMain(1100, 720);
    }
    void TearDown() override {
        exchange::autoImportHooks().playSound = saved.playSound;
        ExchangeCompany::TearDown();
        TFCompanyFiles::setDocumentsFolder(QString());
        setup::PrefsPaneSwitcher::setDuration(400);
    }
    // Preferences > General: the automatic import box set as asked.
    void setBox(bool on) {
        // Goes through the menu and the window as a user would. An assertion that fails here
        // leaves this helper only, not the test that called it.
        QAction* a = main().menuBar()->findChild<QAction*>(QStringLiteral("companySettings:"));
        ASSERT_TRUE(a);
        a->trigger();
        turn();
        setup::PreferencesWindowController* w = setup::PreferencesWindowController::openController();
        ASSERT_TRUE(w);
        auto* pane =
            w->widget()->findChild<QToolButton*>(QStringLiteral("pane%1").arg(setup::prefpane::kGeneral));
        ASSERT_TRUE(pane);
        QTest::mouseClick(pane, Qt::LeftButton);
        turn();
        auto* box = w->widget()->findChild<QCheckBox*>(QStringLiteral("autoImportFolderOn"));
        ASSERT_TRUE(box);
        // Clicks only when the state differs, since a click toggles. The point near the left edge
        // hits the box itself; the default, the widget's centre, may miss it when the widget is
        // wider than its label.
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        turn();
        EXPECT_EQ(box->isChecked(), on);
        w->close();
        turn();
    }
    QString folder() const { return exchange::AutoImportFolder(); }
    void drop() {
        // Makes the folder itself, so a manifest can be dropped while the box is off and nothing
        // has created it.
        ASSERT_TRUE(QDir().mkpath(folder()));
        LxfBuilder b = builder();
        b.line(9, {{9, "Cafe"}}).line(9, {{9, "Harbour Books"}});
        // Saved before the manifest that names it, so a scan that finds the manifest also finds
        // the data.
        ASSERT_TRUE(b.save(QDir(folder()).filePath(QStringLiteral("orders.lxf"))));
        QVariantMap m{
            {QStringLiteral("title"), QStringLiteral("Web shop orders")},
            {QStringLiteral("creationDateUTC"), QDateTime(QDate(2026, 6, 1), QTime(8, 0), QTimeZone::utc())},
            {QStringLiteral("lxf-files"), QVariantList{QStringLiteral("orders.lxf")}}};
        QFile f(QDir(folder()).filePath(QStringLiteral("orders.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope, so the manifest is complete by the time
        // this returns.
        f.write(WritePropertyList(m));
    }
    // Gives up after 10 seconds. It keeps processing events while it waits, because timers and
    // file notifications are delivered through the event loop and a plain sleep would hold them
    // back.
    static bool waitForWindow() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            if (exchange::ImportListWindow* w = exchange::CurrentImportListWindow(); w && w->isVisible())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return false;
    }
    exchange::AutoImportHooks saved;
    int sounds = 0;
};

// Follows one manifest from the box to the finished import, and checks the result in the names
// list, the model and the window.
TEST_F(AutoImportWindowTest, TheBoxStartsTheWatchingAndImportImportsTheDroppedFile) {
    EXPECT_FALSE(exchange::CurrentAutoImport());
    setBox(true);
    ASSERT_TRUE(exchange::CurrentAutoImport());
    ASSERT_TRUE(QFileInfo(folder()).isDir());
    drop();
    ASSERT_TRUE(waitForWindow());
    EXPECT_EQ(sounds, 1);
    exchange::ImportListWindow* w = exchange::CurrentImportListWindow();
    ASSERT_EQ(w->list()->topLevelItemCount(), 1);
    EXPECT_EQ(w->list()->topLevelItem(0)->text(0), QStringLiteral("Web shop orders"));
    EXPECT_EQ(w->list()->topLevelItem(0)->text(2), QStringLiteral("orders.lxf"));
    w->list()->topLevelItem(0)->setSelected(true);
    QTest::mouseClick(w->importButton(), Qt::LeftButton);
    turn();
    EXPECT_GT(find(kNamesListID, QStringLiteral("Cafe"), 1), 0);
    EXPECT_GT(find(kNamesListID, QStringLiteral("Harbour Books"), 1), 0);
    // The mark has to appear in two places: the manifest in the model, and the check mark in the
    // fourth column of its row.
    EXPECT_TRUE(exchange::CurrentAutoImport()->model().manifests().front()->isProcessed());
    EXPECT_TRUE(w->list()->topLevelItem(0)->text(3).startsWith(QStringLiteral("\u2713")));
    // Pressing it again imports nothing more.
    const int names = count(kNamesListID);
    QTest::mouseClick(w->importButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(count(kNamesListID), names);
    const QString shots = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // The picture is taken only when the environment names a folder; an ordinary run skips it.
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(w, {}, shots + QStringLiteral("/auto-import-list.png"), true));
    }
    // The box off: nothing is watched, the window is gone.
    setBox(false);
    EXPECT_FALSE(exchange::CurrentAutoImport());
    EXPECT_FALSE(exchange::CurrentImportListWindow());
}

TEST_F(AutoImportWindowTest, WithTheBoxOffNothingIsWatchedAndTheCloseEndsTheWatching) {
    // The manifest is there before anything watches, so the checks after the five turns would show
    // a scan that ignores the preference.
    drop();
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_FALSE(exchange::CurrentAutoImport());
    EXPECT_FALSE(exchange::CurrentImportListWindow());
    EXPECT_EQ(sounds, 0);
    // Switched on, the first scan finds the waiting manifest.
    PrefGetPref()->setAutoImportFolderOn(true);
    ASSERT_TRUE(PrefsWriteAll(0));
    // Checked without a turn in between: writing the preferences has to start the watching by
    // itself.
    ASSERT_TRUE(exchange::CurrentAutoImport());
    EXPECT_TRUE(waitForWindow());
    EXPECT_EQ(sounds, 1);
    // On at the next open: the watching starts again with the open; the close ends it.
    ASSERT_TRUE(reopenWithDesktop());
    ASSERT_TRUE(exchange::CurrentAutoImport());
    EXPECT_TRUE(waitForWindow());
    // The manifest was never imported, so the reopened company announces it again: one sound
    // before and one now make two.
    EXPECT_EQ(sounds, 2);
    ASSERT_TRUE(QueryCloseSystem(false, true, false));
    turn();
    EXPECT_FALSE(exchange::CurrentAutoImport());
}

// A file opened through a shared-file client is watched by its server's users elsewhere: nothing here,
// whatever the preference says and however it is switched.
TEST_F(AutoImportWindowTest, AMultiUserFileWatchesNothing) {
    // First shows that the same company is watched when opened by a single user, and leaves the
    // preference on for the shared open.
    PrefGetPref()->setAutoImportFolderOn(true);
    ASSERT_TRUE(PrefsWriteAll(0));
    ASSERT_TRUE(exchange::CurrentAutoImport());
    // The desktop is saved before the close, and a failed save skips the close.
    ASSERT_TRUE(SaveDesktop() && QueryCloseSystem(false, false, false));
    turn();
    EXPECT_FALSE(exchange::CurrentAutoImport());
    // Declared before the open that takes its address, and closed again at the end of the test
    // while it still exists.
    TFSharedFileClient shared;
    TFError error;
    ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(companyFile(), false, true, QString(), false,
                                                              &shared, &error),
              1);
    for (int i = 0; i < 4; ++i)
        turn();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->isMultiUser());
    // The preference still reads as on, so the missing watcher comes from the shared open and not
    // from a lost setting.
    EXPECT_TRUE(PrefGetPref()->autoImportFolderOn());
    EXPECT_FALSE(exchange::CurrentAutoImport());
    // Turned off first, so that turning it on is a real change of value.
    PrefGetPref()->setAutoImportFolderOn(false);
    PrefGetPref()->setAutoImportFolderOn(true);
    // Gives a watcher something to find; without a manifest the missing window and sound would
    // prove little.
    drop();
    for (int i = 0; i < 5; ++i)
        turn();
    EXPECT_FALSE(exchange::CurrentAutoImport());
    EXPECT_FALSE(exchange::CurrentImportListWindow());
    EXPECT_EQ(sounds, 0);
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
}

} // namespace
