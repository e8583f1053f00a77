// The start window drives the open and the close: company files in groups, sorted by a header click, one
// opened by its row, File > Close Company, and the start window is back; a new company from its button
// through the save panel. Also the save panel's own checks, the first-run folders and the About window.
// Pictures of the windows go to the test's output folder.

#include "app/base/FileTools.h"
#include "app/base/FirstRunFolders.h"
#include "app/base/LocalizedStrings.h"
#include "app/base/LockFile.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/AboutBox.h"
#include "app/ui/AppShellUI.h"
#include "app/ui/CompanyUI.h"
#include "app/ui/SavePanel.h"
#include "app/ui/TFMainWindow.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "core/base/NotificationBus.h"
#include "core/base/RunLoop.h"
#include "core/base/TextSubst.h"
#include "core/base/UserDefaults.h"
#include "forms/ui/FormsBase.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "records/SettingsRecords.h"
#include "store/Context.h"
#include "store/StoreEnvironment.h"
#include "support/FrontWindowsGlue.h"
#include "support/Screenshot.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QCborValue>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The printer has to be in the namespace of QString, because the test library finds it by
// argument-dependent lookup. In a Qt built without a namespace these macros expand to nothing.
QT_BEGIN_NAMESPACE
// Readable strings in the failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Lets pending work finish: handling an event may queue a deferred step, and that step may post
// new events, so the two are drained in turn. The fixed five rounds end even if work keeps queuing
// itself again.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// Makes a file of one byte, emptying an existing one first; leaving the function closes it. A
// failed open is recorded and ends this helper alone, so the calling test goes on.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Presses the panel's Save button, as the user does.
void pressSave(QFileDialog& panel) {
    // The object names are those of Qt's own file dialog. A native dialog has no such child
    // widgets, so the press depends on the panel being the Qt one.
    QDialogButtonBox* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(box && box->button(QDialogButtonBox::Save));
    box->button(QDialogButtonBox::Save)->click();
}

// Types the name into the running save panel and presses its Save button (on the next turn of the loop).
void answerSavePanel(const QString& name, bool cancel = false) {
    // Captures by value because the panel runs after this function has returned. The observer
    // stays installed until another replaces it or the teardown clears it.
    TFSavePanelHelper::setRunObserver([name, cancel](QFileDialog& panel) {
        if (cancel) {
            panel.reject();
            return;
        }
        QLineEdit* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setText(name);
        pressSave(panel);
    });
}

// Gives each test a company folder, a scripted alert presenter, the delegate and a main window.
// Members are destroyed from last to first, so the window and the delegate go before the
// presenter, and the folder goes after them all.
class StartWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Comes before PrefsInit, so that anything it reads or stores goes to this test's own
        // settings file.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        PrefsInit();
        InstallLocalizedStrings();
        // Just a path at this point. Tests that need the documents folder create it themselves,
        // whereas the sample folder is made here.
        documents = dir.filePath(QStringLiteral("Documents"));
        samples = dir.filePath(QStringLiteral("Samples"));
        QDir().mkpath(samples);
        TFCompanyFiles::setDocumentsFolder(documents);
        TFCompanyFiles::setSampleFolder(samples);
        // These three calls connect the delegate with opening and closing, the windows and the
        // menus. The tests rely on that when they click buttons or trigger menu items instead of
        // calling the functions behind them.
        RegisterCompanyOpenClose(delegate);
        InstallCompanyUI(delegate, main);
        InstallApplicationMenus(delegate, main);
    }
    void TearDown() override {
        // Some observers hold references to locals of the test that set them, so none may stay
        // behind once the test has ended.
        TFSavePanelHelper::setRunObserver({});
        // A plain close() of this window with no company open runs its quit handler, as a test
        // below shows.
        TheStartWindow().closeTheDispatchWindow();
        main.hide();
        // A test may end with its company open, on purpose or after a failed assertion. Closing it
        // here comes before the temporary folder with its file is removed.
        if (TFCompanyFileDoc::currentDoc())
            QueryCloseSystemAndBackup(true, true, false);
        TFCompanyFiles::setDocumentsFolder({});
        TFCompanyFiles::setSampleFolder({});
        // The recent list names files in a folder that is about to vanish, so it is emptied for
        // the next test.
        UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(kRecentCompanyFilesKey),
                                                       QStringList());
        AppServices::setLocalizer({});
        store::setStoreEnvironment(nullptr);
    }

    // A company made and closed again, so that it is a recent file.
    QString makeCompany(const QString& name) {
        // Opening returns 1 on success. The checks here are EXPECT because ASSERT cannot be used
        // in a function that returns a value, so the path comes back even after a failure.
        const QString path = dir.filePath(name + QStringLiteral(".tf2012"));
        TFError error;
        EXPECT_EQ(
            TFCompanyFileDoc::openDocumentWithContentsOfURL(path, true, false, name, false, nullptr, &error),
            1);
        // Work put off by the open has to run before the close begins, and that of the close
        // before a test looks at the windows.
        settle();
        EXPECT_TRUE(QueryCloseSystemAndBackup(true, true, false));
        settle();
        return path;
    }

    // Returns the shown names of one group in the current sort order. With the folders of these
    // tests, group 0 is the recent files, 1 the backups and 2 the samples; a group without files
    // gives an empty list.
    QStringList filesOfGroup(int group) {
        QStringList names;
        DispatchWindowModel& model = TheStartWindow().model();
        // Files are children of the group's cell in column 0, so the parent index has to be made
        // with that column.
        const QModelIndex parent = model.index(group, 0);
        for (int row = 0; row < model.rowCount(parent); ++row)
            names << model.index(row, 0, parent).data().toString();
        return names;
    }

    QTemporaryDir dir;
    QString documents;
    QString samples;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    TFAppDelegate delegate;
    TFMainWindow main;
};

TEST_F(StartWindowTest, OpensARecentCompanyAndComesBackAfterTheClose) {
    const QString path = makeCompany(QStringLiteral("Acme Supplies"));
    DispatchWindowController& start = TheStartWindow();
    ASSERT_TRUE(start.isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(start.welcomeField()->text(), QStringLiteral("Welcome to ") + TFBundleName());
    // An index that is not valid means the file is not listed, so this lookup doubles as the test
    // for being in the list.
    const QModelIndex row = start.indexOfFile(path);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(row.parent().row(), 0);
    EXPECT_EQ(row.data().toString(), QStringLiteral("Acme Supplies"));
    // The row shows the name without folder or extension; the full path is found in its tooltip.
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(start.outline()->isExpanded(row.parent()));
    EXPECT_FALSE(start.outline()->isExpanded(start.model().index(1, 0))); // backups stay closed
    // A window that the screen has not exposed yet may not be painted, so the picture waits for
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&start));
    EXPECT_TRUE(testsupport::SaveScreenshot(
        &start, {}, testsupport::BesideTest(QStringLiteral("start-window.png")), true));

    // The Open button follows the selection: off on a group, on on a file.
    start.outline()->setCurrentIndex(start.model().index(0, 0));
    EXPECT_FALSE(start.openButton()->isEnabled());
    start.outline()->setCurrentIndex(row);
    EXPECT_TRUE(start.openButton()->isEnabled());
    start.openButton()->click();
    // The checks that follow look at the end state, so whatever the click put off has to run
    // first.
    settle();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(SystemIsOpen());
    EXPECT_FALSE(start.isVisible());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.windowTitle().startsWith(QStringLiteral("Acme Supplies")))
        << main.windowTitle().toStdString();
    // The lock file lies on disk for as long as the company is open; after the close further down
    // it must be gone, or the file would still look taken.
    EXPECT_TRUE(QFileInfo::exists(TFExclusiveFileOpener::lockFilePathFor(path)));
    EXPECT_EQ(store::Context(doc->store()).count(store::FetchRequest(QStringLiteral("items"))), 1);

    // File > Close Company.
    QMenu* file = main.menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_TRUE(file);
    // Menu and action are looked up by object name, which does not change with the language of
    // their text.
    QAction* close = file->findChild<QAction*>(QStringLiteral("closeCompany"));
    ASSERT_TRUE(close);
    close->trigger();
    settle();
    EXPECT_FALSE(TFCompanyFileDoc::currentDoc());
    EXPECT_TRUE(start.isVisible());
    EXPECT_TRUE(start.indexOfFile(path).isValid());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Tallyfold"));
    EXPECT_FALSE(QFileInfo::exists(TFExclusiveFileOpener::lockFilePathFor(path)));
    EXPECT_TRUE(alerts.shown.isEmpty());
}

// By keys: Tab goes from the files to Open before it reaches Quit, and Return on a recent file opens it.
TEST_F(StartWindowTest, ReturnOnARecentFileOpensItAndTabReachesOpenBeforeQuit) {
    const QString path = makeCompany(QStringLiteral("Acme Keys"));
    DispatchWindowController& start = TheStartWindow();
    ASSERT_TRUE(start.isVisible());
    start.activateWindow();
    // Key presses go to the focus widget, and an inactive window may have none, so the test waits
    // for activation before it types.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&start));
    start.outline()->setFocus(Qt::TabFocusReason);
    start.outline()->setCurrentIndex(start.indexOfFile(path));
    QList<QWidget*> stops;
    // Each Tab is sent to whichever widget has the focus at that moment, so the list records the
    // real walk through the window. Six steps have to be enough to meet both Open and Quit.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    auto* quit = start.findChild<QPushButton*>(QStringLiteral("quit"));
    // Both buttons must be in the list before their places are compared: indexOf gives -1 for a
    // missing one, and a missing Open would then seem to come before Quit.
    ASSERT_TRUE(quit && stops.contains(quit) && stops.contains(start.openButton()));
    EXPECT_LT(stops.indexOf(start.openButton()), stops.indexOf(quit));
    EXPECT_EQ(stops.value(0), start.openButton()) << "Open comes right after the files";
    // Back in the files, Return opens the selected one.
    start.outline()->setFocus(Qt::TabFocusReason);
    // Return acts on the selection, so the file is selected again after the walk through the other
    // controls.
    start.outline()->setCurrentIndex(start.indexOfFile(path));
    QTest::keyClick(start.outline(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    EXPECT_EQ(QFileInfo(TFCompanyFileDoc::currentCompanyDoc()->fileURL()).absoluteFilePath(),
              QFileInfo(path).absoluteFilePath());
}

TEST_F(StartWindowTest, ASavedFormWindowKeepsWhereItsFormSatOnTheScreen) {
    makeCompany(QStringLiteral("Desk"));
    ASSERT_TRUE(TFCompanyFileDoc::readFromURL(dir.filePath(QStringLiteral("Desk.tf2012")), nullptr));
    settle();
    QWidget form;
    form.setGeometry(100, 120, 400, 300);
    // The view belongs to its parent form, which deletes it. The second window has no such view,
    // and the two records at the end differ for that reason.
    auto* view = new FormsBase(&form);
    view->setGeometry(10, 20, 300, 200);
    form.show();
    QWidget plain;
    plain.setGeometry(50, 60, 200, 100);
    plain.show();
    // Fixes the front-to-back order for the save: the form window is first and becomes record "1",
    // the plain one becomes "2". It has to stay in scope until the company has closed.
    FrontWindowsGlue glue({&form, &plain});
    // The test does not post this notice itself. Closing the company has to send it, and the two
    // windows are saved from inside that close.
    const auto saving =
        NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [&](const TFNotice&) {
            SaveWindowRestoreInfo(&form, 2, nullptr);
            SaveWindowRestoreInfo(&plain, 2, nullptr);
        });
    PrefGetPref()->setSaveDesktop(3);
    // Taken while the company is still open, since there is no current document left once the
    // close has returned.
    const QString key = DesktopDictionaryKey();
    ASSERT_TRUE(QueryCloseSystemAndBackup(true, true, false));
    // The observer refers to the two windows on this test's stack, so it must be gone before they
    // are.
    NotificationCenter::defaultCenter().removeObserver(saving);
    const QVariantMap desktop = UserDefaults::standardUserDefaults().objectForKey(key).toMap();
    ASSERT_EQ(desktop.size(), 2);
    // Each window is stored under its position as text, holding a CBOR byte array that is decoded
    // back into a record.
    auto record = [&](const char* position) {
        return WinInfoSave::initWithCoder(
            QCborValue::fromCbor(desktop.value(position).toByteArray()).toMap());
    };
    // The window manager may place the form elsewhere than asked, so the expected corner is
    // measured on screen. If the form's content did sit at 100,120, the view at 10,20 inside it
    // would give left 110, top 140, right 410 and bottom 340. The edges are left plus width and
    // top plus height, each one more than QRect's own right() and bottom().
    const QRect onScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
    const WinInfoSave front = record("1");
    EXPECT_EQ(front.windowRectLeft, onScreen.left());
    EXPECT_EQ(front.windowRectTop, onScreen.top());
    EXPECT_EQ(front.windowRectRight, onScreen.left() + 300);
    EXPECT_EQ(front.windowRectBottom, onScreen.top() + 200);
    // The plain window is still recorded, but with no form view in it these edges stay 0.
    const WinInfoSave back = record("2");
    EXPECT_EQ(back.windowRectLeft, 0);
    EXPECT_EQ(back.windowRectRight, 0);
    EXPECT_EQ(back.windowRectBottom, 0);
}

TEST_F(StartWindowTest, GroupsFilesAndKeepsThemCurrent) {
    const QString acme = makeCompany(QStringLiteral("Acme"));
    const QString zenith = makeCompany(QStringLiteral("Zenith"));
    const QString backups = QDir(documents).filePath(
        QStringLiteral("Tallyfold/") + AppServices::localizedString(QStringLiteral("Backup Files")));
    ASSERT_TRUE(QDir().mkpath(backups));
    const QString backup = QDir(backups).filePath(QStringLiteral("Acme 2026-12-01.tfmb"));
    touch(backup);
    // Lies in the backup folder without being a backup, so the group has to pass it over.
    touch(QDir(backups).filePath(QStringLiteral("notes.txt")));
    NoteRecentCompanyFile(backup); // recent and in the backup folder: listed once
    touch(QDir(samples).filePath(QStringLiteral("Sample Bakery.tf2012")));
    // A folder with a company file's extension, which must not appear among the samples.
    QDir().mkpath(QDir(samples).filePath(QStringLiteral("Folder.tf2012")));
    // The copy of a sample in the program's folder is not a recent file.
    const QString copy = QDir(documents).filePath(QStringLiteral("Tallyfold/Sample Bakery.tf2012"));
    touch(copy);
    NoteRecentCompanyFile(copy);

    DispatchWindowController& start = TheStartWindow();
    // The files were put on disk behind the window's back, so the lists have to be read again
    // before they are checked.
    start.refresh();
    const DispatchWindowModel& model = start.model();
    ASSERT_EQ(model.rowCount(), 3); // no shared group
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Recent Files"));
    EXPECT_EQ(model.index(1, 0).data().toString(),
              AppServices::localizedString(QStringLiteral("Backup Files")));
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("Sample Files"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QString()); // a group has no date
    EXPECT_EQ(filesOfGroup(0), (QStringList{QStringLiteral("Acme"), QStringLiteral("Zenith")}));
    EXPECT_EQ(filesOfGroup(1), QStringList{QStringLiteral("Acme 2026-12-01")});
    EXPECT_EQ(filesOfGroup(2), QStringList{QStringLiteral("Sample Bakery")});
    EXPECT_EQ(model.index(0, 0, model.index(2, 0)).data(Qt::ToolTipRole).toString(),
              AppServices::localizedString(QStringLiteral("SampleCoToolTipMsg")));
    EXPECT_FALSE(model.index(0, 1, model.index(0, 0)).data().toString().isEmpty());

    // Header clicks: the name column again turns descending, the date column starts ascending; the
    // selection stays on its file.
    start.outline()->setCurrentIndex(start.indexOfFile(acme));
    // The list starts ascending by name, so the first click on that same column turns it round and
    // Zenith comes before Acme.
    start.clickColumnHeader(DispatchWindowModel::FileNameColumn);
    EXPECT_EQ(filesOfGroup(0), (QStringList{QStringLiteral("Zenith"), QStringLiteral("Acme")}));
    EXPECT_EQ(start.outline()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The sort moves the row, so the selection is compared by the file it stands for and not by
    // its position.
    EXPECT_EQ(start.model().urlForItem(start.outline()->currentIndex()), QFileInfo(acme).absoluteFilePath());
    {
        // Dating Zenith three days back fixes the order by date; otherwise the two files would be
        // only moments apart. ReadWrite keeps the contents, and the inner block closes the file
        // before the refresh reads the date.
        QFile old(zenith);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            old.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    start.refresh();
    // Oldest first gives Zenith, then Acme, the same order as the descending names before it. The
    // sort indicator checks below are what show that the column really changed.
    start.clickColumnHeader(DispatchWindowModel::DateColumn);
    EXPECT_EQ(filesOfGroup(0), (QStringList{QStringLiteral("Zenith"), QStringLiteral("Acme")}));
    EXPECT_EQ(start.outline()->header()->sortIndicatorSection(), int(DispatchWindowModel::DateColumn));
    EXPECT_EQ(start.outline()->header()->sortIndicatorOrder(), Qt::AscendingOrder);

    // A deleted recent file goes at the next check.
    start.showDispatcherOrOtherWindow();
    ASSERT_TRUE(QFile::remove(zenith));
    // The check reports a difference between disk and list but leaves the list alone; the refresh
    // is what drops the row, after which the check is quiet again.
    EXPECT_TRUE(start.model().hasDataChanged());
    start.refresh();
    EXPECT_EQ(filesOfGroup(0), QStringList{QStringLiteral("Acme")});
    EXPECT_FALSE(start.model().hasDataChanged());
    EXPECT_EQ(start.model().urlForItem(start.outline()->currentIndex()), QFileInfo(acme).absoluteFilePath());

    // Closing the window with no company open quits, as the Quit button does.
    int quits = 0;
    // Counts quits in place of the window's usual handler, so the test keeps running. Closing the
    // window gives 1 and the Quit button 2.
    start.setQuitHandler([&quits] { ++quits; });
    start.showDispatcherOrOtherWindow();
    start.close();
    settle();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(start.isVisible());
    start.quitButton()->click();
    EXPECT_EQ(quits, 2);
    // The window is shared and lives on after this test, so the handler that refers to the local
    // counter must be replaced before the counter goes.
    start.setQuitHandler([] {});
    start.showDispatcherOrOtherWindow();

    // A double-click on a group opens nothing.
    const QModelIndex group = model.index(0, 0);
    start.outline()->setCurrentIndex(group);
    EXPECT_FALSE(start.openButton()->isEnabled());
    // Tries both ways in, the open call itself and the double-click signal, because a disabled
    // button alone would not stop either of them.
    start.openSelectedFile();
    Q_EMIT start.outline()->doubleClicked(group);
    settle();
    EXPECT_FALSE(TFCompanyFileDoc::currentDoc());
}

TEST_F(StartWindowTest, NewCompanyFromTheStartWindowGoesThroughTheSavePanel) {
    // Runs a delayed step at once and ignores its delay, so the test need not wait for timers.
    delegate.hooks().performLater = [](int, std::function<void()> step) { step(); };
    TheStartWindow().showDispatcherOrOtherWindow();
    ASSERT_TRUE(QDir().mkpath(documents));
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFCompanyFilesFolder"), documents);
    // The answer has to be in place before the click: once the panel is running, the test has no
    // turn of its own until the panel ends.
    answerSavePanel(QStringLiteral("Beta Works"));
    TheStartWindow().newButton()->click();
    settle();
    // The name was typed without an extension, so finding this file also shows that the panel
    // added it.
    const QString path = QDir(documents).filePath(QStringLiteral("Beta Works.tf2012"));
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(QFileInfo(doc->fileURL()).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(TheStartWindow().isVisible());
    EXPECT_TRUE(main.isVisible());
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QFileDialog*>(window)) << "a panel was left behind";
}

TEST_F(StartWindowTest, SavePanelAppendsTheExtensionAndRefusesTheOpenCompany) {
    // This company stays open for the whole test, which makes its file the one name the panel must
    // turn down.
    const QString open = dir.filePath(QStringLiteral("Open Co.tf2012"));
    TFError error;
    ASSERT_EQ(TFCompanyFileDoc::openDocumentWithContentsOfURL(open, true, false, QStringLiteral("Open Co"),
                                                              false, nullptr, &error),
              1);
    auto helper = TFSavePanelHelper::savePanel(QStringLiteral("Save Copy"), QString(), QString(), 7,
                                               QStringLiteral("tf2012"), false);
    // The required extension is added unless the name already ends with it. Another extension
    // counts as part of the name, so "Copy.txt" becomes "Copy.txt.tf2012".
    const struct {
        const char* typed;
        const char* used;
    } names[] = {{"Copy", "Copy.tf2012"}, {"Copy.tf2012", "Copy.tf2012"}, {"Copy.txt", "Copy.txt.tf2012"}};
    for (const auto& name : names)
        EXPECT_EQ(helper->nameWithRequiredExtension(QString::fromLatin1(name.typed)),
                  QString::fromLatin1(name.used))
            << name.typed;

    // Picking the open company shows the warning and keeps the panel up; cancelling then ends it.
    helper->panel()->setDirectory(dir.path());
    int tries = 0;
    // Typed without its extension, "Open Co" still has to be recognised as the open file. A panel
    // that is visible after the press proves the refusal, and the reject is needed for the run to
    // end at all.
    TFSavePanelHelper::setRunObserver([&tries](QFileDialog& panel) {
        QLineEdit* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setText(QStringLiteral("Open Co"));
        ++tries;
        pressSave(panel);
        EXPECT_TRUE(panel.isVisible());
        panel.reject();
    });
    EXPECT_TRUE(helper->doOnceAndReturnURL().isEmpty());
    // The observer is called once for a run, not again after the refused press.
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(alerts.shown.size(), 1);
    // The helper lets go of its panel when the run is over, so the next part starts with a new
    // helper.
    EXPECT_FALSE(helper->panel());

    // A check that refuses keeps the panel up too; an accepted name comes back with its extension.
    auto second =
        TFSavePanelHelper::savePanel(QStringLiteral("Save Copy"), QStringLiteral("Where to?"),
                                     QStringLiteral("Proposed"), 7, QStringLiteral("tf2012"), false);
    second->panel()->setDirectory(dir.path());
    QStringList checked;
    // Gets the full path, with the extension already added, once for each press of Save; false
    // refuses the name.
    second->setCheckFileCallBack([&checked](const QString& path) {
        checked << QFileInfo(path).fileName();
        return !path.contains(QLatin1String("Bad"));
    });
    // Both presses happen inside one run. "Bad" is refused and the panel stays, so the same field
    // can take "Good", which ends the run and becomes the result.
    TFSavePanelHelper::setRunObserver([](QFileDialog& panel) {
        QLineEdit* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), QStringLiteral("Proposed"));
        field->setText(QStringLiteral("Bad"));
        pressSave(panel);
        field->setText(QStringLiteral("Good"));
        pressSave(panel);
    });
    EXPECT_EQ(QFileInfo(second->doOnceAndReturnURL()).fileName(), QStringLiteral("Good.tf2012"));
    EXPECT_EQ(checked, (QStringList{QStringLiteral("Bad.tf2012"), QStringLiteral("Good.tf2012")}));
}

TEST_F(StartWindowTest, DefaultFileNamesLoseSeparatorsAndControlCharacters) {
    // Separators and colons turn into "-", control characters vanish and leading dots are dropped.
    // "../../etc/passwd" first becomes "..-..-etc-passwd" and then loses its two leading dots,
    // while the inner pair stays. An empty name stays empty.
    const struct {
        const char* name;
        const char* clean;
    } cases[] = {
        {"Acme Supplies", "Acme Supplies"}, {"A/B\\C:D", "A-B-C-D"}, {"../../etc/passwd", "-..-etc-passwd"},
        {"Tab\there\n", "Tabhere"},         {".hidden", "hidden"},   {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileTools::cleanFileName(QString::fromLatin1(c.name)), QString::fromLatin1(c.clean))
            << c.name;
}

TEST_F(StartWindowTest, FirstRunFoldersAndCopiesNeverReplaceTheUsersFiles) {
    const QString shipped = dir.filePath(QStringLiteral("shipped"));
    ASSERT_TRUE(QDir().mkpath(shipped + QStringLiteral("/PDFBackgrounds")));
    ASSERT_TRUE(QDir().mkpath(shipped + QStringLiteral("/Helper.app")));
    touch(shipped + QStringLiteral("/PDFBackgrounds/a.PDFBackgrounds"));
    touch(shipped + QStringLiteral("/PDFBackgrounds/b.PDFBackgrounds"));
    touch(shipped + QStringLiteral("/PDFBackgrounds/c.txt"));
    touch(shipped + QStringLiteral("/Helper.app/ReadMe"));
    SetShippedFilesFolder(shipped);

    const QString base = CreateDocSubFolder(documents, QStringLiteral("Tallyfold"));
    ASSERT_EQ(base, QDir(documents).filePath(QStringLiteral("Tallyfold")));
    touch(base + QStringLiteral("/mine.txt"));
    EXPECT_EQ(CreateDocSubFolder(documents, QStringLiteral("Tallyfold")), base); // an existing one is kept
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/mine.txt")));
    // The folder asked for below as "PDFFolder" is called "PDF Files" on disk, so a plain file of
    // that name blocks it and the result is an empty path.
    touch(base + QStringLiteral("/PDF Files"));
    EXPECT_TRUE(CreateDocSubFolder(base, QStringLiteral("PDFFolder")).isEmpty()); // a file is in the way

    // The one name serves as both folder and extension: a and b are copied, c.txt is not, which
    // makes 2.
    EXPECT_EQ(CopyRequiredFiles(base, QStringLiteral("PDFBackgrounds"), true, false), 2);
    // ReadMe lies inside Helper.app. With the last argument false it is not found there; with it
    // true, the final call below copies it.
    EXPECT_EQ(CopyRequiredFiles(base, QStringLiteral("ReadMe"), false, false), 0);
    QFile mine(base + QStringLiteral("/ReadMe"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own");
    // Closed before the copy is tried, so the user's text is on disk and the same object can be
    // opened again for reading.
    mine.close();
    EXPECT_EQ(CopyRequiredFiles(base, QStringLiteral("ReadMe"), false, true), 0);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("the user's own"));
    mine.close();
    // With the user's file out of the way the same call copies 1, so the 0 before it came from
    // that file and not from a failed search.
    QFile::remove(base + QStringLiteral("/ReadMe"));
    EXPECT_EQ(CopyRequiredFiles(base, QStringLiteral("ReadMe"), false, true), 1);
    // The shipped folder is a process-wide setting, so it is cleared before the temporary folder
    // goes away.
    SetShippedFilesFolder({});
}

TEST_F(StartWindowTest, AboutShowsTheVersion) {
    main.show();
    QMenu* help = main.menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_TRUE(help);
    // Stays null when no action has the name, and the assertion after the loop then stops the test
    // before the pointer is used.
    QAction* about = nullptr;
    for (QAction* item : help->actions())
        if (item->objectName() == QLatin1String("orderFrontStandardAboutPanel:"))
            about = item;
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->text().startsWith(QStringLiteral("About Tallyfold"))) << about->text().toStdString();
    about->trigger();
    AboutBox& box = AboutBox::sharedInstance();
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About ") + TFBundleName());
    EXPECT_EQ(box.versionField()->text(), QStringLiteral("Version  ") + Util::GetApplicationVersionString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(testsupport::SaveScreenshot(
        &box, {}, testsupport::BesideTest(QStringLiteral("about-window.png")), true));

    // Third-Party Components: the built-in list, made a document and handed to the program that shows
    // documents.
    ASSERT_TRUE(box.componentsButton()->isEnabled());
    std::vector<QUrl> opened;
    // The service is swapped for a recorder, so no outside program is started, and is put back
    // right after the click. The assertions come later because one that fails leaves the test at
    // once and would leave the recorder installed.
    const auto openURL = menuCommandServices().openURL;
    menuCommandServices().openURL = [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    QTest::mouseClick(box.componentsButton(), Qt::LeftButton);
    menuCommandServices().openURL = openURL;
    ASSERT_EQ(opened.size(), 1u);
    QFile document(opened.front().toLocalFile());
    EXPECT_TRUE(document.fileName().endsWith(QStringLiteral("Third Party Components.pdf")));
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    // A PDF begins with these five characters, so a real document was written and not just a file
    // with the right name.
    EXPECT_TRUE(document.read(5) == "%PDF-");
    // Read from the resources built into the program, the source of the list, because searching
    // the finished PDF for plain text would not be reliable.
    QFile list(QStringLiteral(":/bundle/ThirdPartyComponents.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray text = list.readAll();
    for (const char* library :
         {"Qt 6", "SQLite", "zlib", "ICU", "OpenSSL", "Boost", "libzip", "libsecret", "Hunspell"})
        EXPECT_TRUE(text.contains(library)) << library;
    for (const char* licence :
         {"GNU LESSER GENERAL PUBLIC LICENSE", "Apache License", "Boost Software License",
          "Redistribution and use in source and binary forms"})
        EXPECT_TRUE(text.contains(licence)) << licence;
    box.close();
}

// The list is written where no other run or user can be in its way: a file of its name in the temporary
// folder that this run cannot remove or write over leaves it to be shown all the same.
TEST_F(StartWindowTest, ThirdPartyComponentsShowPastAFileOfTheirNameInTheTemporaryFolder) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // A variable that is not set comes back as a null array, which differs from one set to an
    // empty value; the restore below depends on that difference.
    const QByteArray ownTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    // Restores the variable in its destructor, so that a failed assertion, which returns early,
    // cannot leave it changed for later tests. It is declared after the temporary folder and
    // therefore runs before the folder is deleted.
    struct Back {
        QByteArray value;
        ~Back() { value.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", value); }
    } back{ownTemporary};
    // Another's file of that name: a folder, which a file cannot replace.
    ASSERT_TRUE(QDir(temporary.path()).mkpath(QStringLiteral("Third Party Components.pdf/held")));
    std::vector<QUrl> opened;
    const auto openURL = menuCommandServices().openURL;
    menuCommandServices().openURL = [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    const bool shown = AboutBox::showThirdPartyComponents();
    menuCommandServices().openURL = openURL;
    EXPECT_TRUE(shown);
    ASSERT_EQ(opened.size(), 1u);
    QFile document(opened.front().toLocalFile());
    // The slash in front makes this the exact file name. As that name is taken in the temporary
    // folder itself, the document must have gone into another folder.
    EXPECT_TRUE(document.fileName().endsWith(QStringLiteral("/Third Party Components.pdf")));
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    EXPECT_TRUE(document.read(5) == "%PDF-");
    // What was in the way has to be left as it was, including its contents.
    EXPECT_TRUE(QFileInfo::exists(temporary.filePath(QStringLiteral("Third Party Components.pdf/held"))));
}

} // namespace
