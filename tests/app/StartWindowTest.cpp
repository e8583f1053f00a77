// The start window drives the open and the close: pick a recent company file, Open, File > Close Company,
// and the start window is back. With TF_SCREENSHOT_DIR set the run keeps pictures of both windows (of the
// whole screen on a real display server, such as Xvfb).

#include "app/AppDelegate.h"
#include "app/CompanyOpenClose.h"
#include "app/LocalizedStrings.h"
#include "app/LockFile.h"
#include "app/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/TFMainWindow.h"
#include "core/AlertService.h"
#include "core/AppServices.h"
#include "core/Exceptions.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Events can queue deferred work, and deferred work can post new events, so one pass may not be
// enough. The fixed five rounds also keep work that queues itself again from holding the test for
// ever.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

void screenshot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // Without the folder there is no picture and no wait, so an ordinary run loses no time here.
    if (folder.isEmpty())
        return;
    window.raise();
    window.activateWindow();
    settle();
    QEventLoop wait;
    // Keeps the event loop going for 300 ms, so that the window system has time to raise and paint
    // the window before the picture is taken.
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    QPixmap picture;
    // On xcb, window 0 stands for the whole screen. On other platforms the widget draws itself
    // into the picture, which needs no real screen.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && QGuiApplication::primaryScreen())
        picture = QGuiApplication::primaryScreen()->grabWindow(0);
    else
        picture = window.grab();
    EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

TEST(StartWindow, OpensARecentCompanyAndComesBackAfterTheClose) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Comes before PrefsInit, so the preferences live in the temporary folder: the user's own stay
    // untouched and the list of recent files starts empty. `dir` is declared first and therefore
    // removed last, after the objects that use its files.
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    PrefsInit();
    InstallLocalizedStrings();
    // Records the alerts instead of showing them, so none can block the run. The check near the
    // end that `shown` is empty proves that the open and the close raised none.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    TFAppDelegate delegate;
    TFMainWindow main;
    RegisterCompanyOpenClose(delegate);
    InstallCompanyUI(delegate, main);
    main.show();

    // A company made earlier, closed again: the start window lists it.
    const QString path = dir.filePath(QStringLiteral("Acme Supplies.tf2012"));
    TFError error;
    ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(
                  path, true, false, QStringLiteral("Acme Supplies"), false, nullptr, &error),
              1);
    // Lets the work that the open put off finish before the close is asked for.
    settle();
    ASSERT_TRUE(QueryCloseSystemAndBackup(true, true, false));
    settle();
    StartWindow& start = TheStartWindow();
    ASSERT_TRUE(start.isVisible());
    ASSERT_EQ(start.recentList()->count(), 1);
    // The item carries the full path as user data, so the check doesn't depend on how the list
    // words its entries.
    EXPECT_EQ(start.recentList()->item(0)->data(Qt::UserRole).toString(), path);
    screenshot(start, QStringLiteral("start-window"));

    // Select it and click Open.
    start.recentList()->setCurrentRow(0);
    // Opens the row selected just above, through the same button a user would press.
    start.openButton()->click();
    settle();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(SystemIsOpen());
    EXPECT_TRUE(doc->finishedOpenSystem());
    EXPECT_FALSE(start.isVisible());
    EXPECT_TRUE(main.windowTitle().startsWith(QStringLiteral("Acme Supplies")))
        << main.windowTitle().toStdString();
    // The lock file stands for the claim on the company: present while it is open, and gone again
    // after the close below.
    EXPECT_TRUE(QFileInfo::exists(TFExclusiveFileOpener::lockFilePathFor(path)));
    // The company made above already holds one item, though the test added none.
    EXPECT_EQ(store::Context(doc->store()).count(store::FetchRequest(QStringLiteral("items"))), 1);
    screenshot(main, QStringLiteral("company-open"));

    // File > Close Company.
    QMenu* file = main.menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_TRUE(file);
    QAction* close = file->findChild<QAction*>(QStringLiteral("closeCompany"));
    ASSERT_TRUE(close);
    close->trigger();
    settle();
    EXPECT_FALSE(TFCompanyFileDoc::currentDoc());
    EXPECT_FALSE(SystemIsOpen());
    EXPECT_TRUE(start.isVisible());
    // Opening the same file a second time must not list it twice.
    EXPECT_EQ(start.recentList()->count(), 1);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Tallyfold"));
    EXPECT_FALSE(QFileInfo::exists(TFExclusiveFileOpener::lockFilePathFor(path)));
    EXPECT_TRUE(alerts.shown.isEmpty());
    start.hide();
    main.hide();
    // The localizer and the store environment are set for the whole process, so they are taken
    // back for the tests that run after this one.
    AppServices::setLocalizer({});
    store::setStoreEnvironment(nullptr);
}

} // namespace
