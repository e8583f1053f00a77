// The one main window of the program: the company's windows open inside it, the glue's front-to-back
// order and key window follow its area, the Window menu lists and arranges them, the toolbar is one of
// its bars, and the menus' shortcuts reach it from inside any company window.

#include "ProgramWalk.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/TFMainWindow.h"
#include "core/base/AlertService.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "kit/CompanyWindowArea.h"
#include "kit/ToolbarWindow.h"
#include "kit/WindowZoom.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "program/ui/ProgramStartUp.h"
#include "support/Screenshot.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

QString screenshotPath(const char* name) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// The company window whose title starts so.
QWidget* companyWindow(const QString& title) {
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && w->windowTitle().endsWith(title))
            return w;
    return nullptr;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        ASSERT_TRUE(program.start());
        // The program installs its own alert windows; the test answers them instead.
        SetAlertPresenter(&alerts);
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) {
            return dir.filePath(QStringLiteral("Acme.tf2012"));
        };
        ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Acme"), QStringLiteral("Acme")));
        turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
        main().resize(1100, 720);
        main().show();
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    }
    void TearDown() override {
        QueryCloseSystem(false, false, false);
        turn();
        program.terminate();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    TFMainWindow& main() { return program.mainWindow(); }
    QMdiArea* area() { return qobject_cast<QMdiArea*>(main().centralWidget()); }
    // Lists > Chart of Accounts, then Lists > Class List.
    void openTwoWindows() {
        ASSERT_TRUE(DoMenuCommand(122, nullptr));
        turn();
        ASSERT_TRUE(DoMenuCommand(127, nullptr));
        turn();
        chart = companyWindow(QStringLiteral("Chart of Accounts"));
        classes = companyWindow(QStringLiteral("Class List"));
        ASSERT_TRUE(chart);
        ASSERT_TRUE(classes);
    }
    QMenu* windowMenu() { return main().menuBar()->findChild<QMenu*>(QStringLiteral("windowMenu")); }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    program::Program program;
    QPointer<QWidget> chart;
    QPointer<QWidget> classes;
};

TEST_F(MainWindowTest, CompanyWindowsOpenInsideTheMainWindowAtTheNextCascadePosition) {
    ASSERT_TRUE(area());
    openTwoWindows();
    for (QWidget* w : {chart, classes}) {
        QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(w);
        ASSERT_TRUE(sub) << w->windowTitle().toStdString();
        EXPECT_EQ(sub->mdiArea(), area());
        EXPECT_FALSE(w->isWindow());
        EXPECT_EQ(sub->windowTitle(), w->windowTitle());
        // Sized to what it shows: the frame holds the whole window.
        EXPECT_GE(sub->width(), w->minimumSizeHint().width());
    }
    const QPoint first = CompanyWindowArea::subWindowOf(chart)->pos();
    EXPECT_EQ(CompanyWindowArea::subWindowOf(classes)->pos(), first + QPoint(24, 24));
    // The toolbar is a bar of the main window, not a window of its own.
    auto* bar = main().findChild<QToolBar*>(QStringLiteral("companyToolbarBar"));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    QWidget* panel = NorvaneToolbarController::sharedInstance().getToolbarWindow();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isWindow());
    EXPECT_TRUE(bar->isAncestorOf(panel));
    testsupport::SaveScreenshot(&main(), {}, screenshotPath("main_window_two_windows.png"), true);
}

TEST_F(MainWindowTest, TheGluesOrderAndKeyWindowFollowTheArea) {
    openTwoWindows();
    // The last opened is in front and takes the keyboard.
    EXPECT_EQ(KeyGlueWindow(), classes);
    EXPECT_TRUE(CompanyWindowArea::isActive(classes));
    EXPECT_FALSE(CompanyWindowArea::isActive(chart));
    EXPECT_EQ(WMNextWindow(classes), chart);

    // Choosing the chart brings it forward; the order and the key window change with it.
    ChooseWindow(chart);
    turn();
    EXPECT_EQ(area()->activeSubWindow(), CompanyWindowArea::subWindowOf(chart));
    EXPECT_EQ(KeyGlueWindow(), chart);
    EXPECT_EQ(WMNextWindow(chart), classes);
    EXPECT_EQ(CompanyWindowArea::frontToBack().value(0), chart);

    // The user clicks into the class list's frame: the area activates it, and the glue follows.
    area()->setActiveSubWindow(CompanyWindowArea::subWindowOf(classes));
    turn();
    EXPECT_EQ(KeyGlueWindow(), classes);
    EXPECT_EQ(WMNextWindow(classes), chart);

    // Closing the front window hands the keyboard to the one behind it.
    CompanyWindowArea::subWindowOf(classes)->close();
    turn();
    EXPECT_TRUE(!classes || !classes->isVisible());
    EXPECT_EQ(KeyGlueWindow(), chart);
}

TEST_F(MainWindowTest, TheWindowMenuListsArrangesAndActivatesTheOpenWindows) {
    QMenu* menu = windowMenu();
    ASSERT_TRUE(menu);
    // Window stands just before Help.
    const QList<QAction*> tops = main().menuBar()->actions();
    const qsizetype at = tops.indexOf(menu->menuAction());
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, tops.size());
    EXPECT_EQ(tops[at + 1]->menu()->objectName(), QStringLiteral("helpMenu"));
    auto* cascade = menu->findChild<QAction*>(QStringLiteral("cascadeWindows"));
    auto* tile = menu->findChild<QAction*>(QStringLiteral("tileWindows"));
    ASSERT_TRUE(cascade && tile);
    // The first open showed the home page, the one window listed; closed, nothing is left to arrange.
    Q_EMIT menu->aboutToShow();
    QStringList first;
    for (QAction* item : menu->actions())
        if (item->objectName().startsWith(QLatin1String("windowItem")))
            first << item->text();
    ASSERT_EQ(first, QStringList{QStringLiteral("&1 Acme Home Page")});
    ASSERT_EQ(CompanyWindowArea::frontToBack().size(), 1);
    CompanyWindowArea::frameOf(CompanyWindowArea::frontToBack().front())->close();
    turn();
    Q_EMIT menu->aboutToShow();
    EXPECT_FALSE(cascade->isEnabled()) << "nothing to arrange";

    openTwoWindows();
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(cascade->isEnabled());
    QStringList listed;
    QAction* chartItem = nullptr;
    for (QAction* item : menu->actions())
        if (item->objectName().startsWith(QLatin1String("windowItem"))) {
            listed << item->text();
            if (item->text().endsWith(chart->windowTitle()))
                chartItem = item;
            EXPECT_EQ(item->isChecked(), item->text().endsWith(classes->windowTitle()))
                << item->text().toStdString();
        }
    EXPECT_EQ(listed.size(), 2) << listed.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(chartItem);
    // Under its title, as a click on the menu bar opens it.
    menu->popup(
        main().menuBar()->mapToGlobal(main().menuBar()->actionGeometry(menu->menuAction()).bottomLeft()));
    turn();
    testsupport::SaveScreenshot(&main(), {menu}, screenshotPath("main_window_window_menu.png"), true);
    menu->hide();
    // Opening the menu listed the windows again.
    chartItem = nullptr;
    for (QAction* item : menu->actions())
        if (item->objectName().startsWith(QLatin1String("windowItem")) &&
            item->text().endsWith(chart->windowTitle()))
            chartItem = item;
    ASSERT_TRUE(chartItem);
    chartItem->trigger();
    turn();
    EXPECT_EQ(KeyGlueWindow(), chart);

    // Tile: side by side, none over another.
    tile->trigger();
    turn();
    const QRect a = CompanyWindowArea::subWindowOf(chart)->geometry();
    const QRect b = CompanyWindowArea::subWindowOf(classes)->geometry();
    EXPECT_FALSE(a.intersects(b)) << a.x() << "," << a.y() << " " << b.x() << "," << b.y();
    // Cascade: stepped down and right of each other.
    cascade->trigger();
    turn();
    EXPECT_NE(CompanyWindowArea::subWindowOf(chart)->pos(), CompanyWindowArea::subWindowOf(classes)->pos());
    EXPECT_TRUE(CompanyWindowArea::subWindowOf(chart)->geometry().intersects(
        CompanyWindowArea::subWindowOf(classes)->geometry()));
}

TEST_F(MainWindowTest, TheMenusShortcutsWorkFromInsideACompanyWindow) {
    ASSERT_TRUE(DoMenuCommand(127, nullptr));
    turn();
    classes = companyWindow(QStringLiteral("Class List"));
    ASSERT_TRUE(classes);
    // The window opens with the keyboard in it.
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(classes->isAncestorOf(QApplication::focusWidget()));
    // Ctrl+A is Lists > Chart of Accounts (in a text field it selects the text, as everywhere): typed in
    // the class list's list, it opens the chart in front.
    auto* list = classes->findChild<QAbstractItemView*>();
    ASSERT_TRUE(list);
    list->setFocus();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, list);
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    turn();
    chart = companyWindow(QStringLiteral("Chart of Accounts"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(KeyGlueWindow(), chart);
}

// Edit > Cut, Copy, Paste and Select All act on the focused field of the window in front.
TEST_F(MainWindowTest, TheEditMenusTextCommandsReachTheFocusedField) {
    ASSERT_TRUE(DoMenuCommand(127, nullptr));
    turn();
    classes = companyWindow(QStringLiteral("Class List"));
    ASSERT_TRUE(classes);
    auto* search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(search && classes->isAncestorOf(search));
    QTest::keyClicks(search, QStringLiteral("Flour"));
    QMenu* edit = main().menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
    ASSERT_TRUE(edit);
    const auto item = [edit](const char* name) {
        Q_EMIT edit->aboutToShow();
        auto* action = edit->findChild<QAction*>(QString::fromLatin1(name));
        return action && action->isEnabled() ? action : nullptr;
    };
    EXPECT_FALSE(item("copy:")) << "nothing selected";
    ASSERT_TRUE(item("selectAll:"));
    item("selectAll:")->trigger();
    EXPECT_EQ(search->selectedText(), QStringLiteral("Flour"));
    ASSERT_TRUE(item("copy:"));
    item("copy:")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Flour"));
    item("cut:")->trigger();
    EXPECT_EQ(search->text(), QString());
    ASSERT_TRUE(item("paste:"));
    item("paste:")->trigger();
    EXPECT_EQ(search->text(), QStringLiteral("Flour"));
    // The standard keys do the same from the field.
    QTest::keyClick(search, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(search, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Flour"));
}

// Edit > Copy with no text field focused copies the entry selected in the list window in front.
TEST_F(MainWindowTest, EditCopyReachesTheListWindowInFront) {
    ASSERT_TRUE(DoMenuCommand(122, nullptr));
    turn();
    chart = companyWindow(QStringLiteral("Chart of Accounts"));
    ASSERT_TRUE(chart);
    auto* rows = chart->findChild<QTreeView*>();
    ASSERT_TRUE(rows && rows->model() && rows->model()->rowCount() > 0);
    rows->setFocus();
    QMenu* edit = main().menuBar()->findChild<QMenu*>(QStringLiteral("editMenu"));
    ASSERT_TRUE(edit);
    auto* copy = edit->findChild<QAction*>(QStringLiteral("copy:"));
    ASSERT_TRUE(copy);
    rows->clearSelection();
    Q_EMIT edit->aboutToShow();
    EXPECT_FALSE(copy->isEnabled()) << "no entry selected";
    const QModelIndex first = rows->model()->index(0, 0);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(first).center());
    turn();
    Q_EMIT edit->aboutToShow();
    ASSERT_TRUE(copy->isEnabled());
    ihaScrap() = EdListScrap{};
    copy->trigger();
    EXPECT_EQ(ihaScrap().listId, kAccntsListID);
    EXPECT_GT(ihaScrap().recNum, 0);
}

// A form window's maximize zooms it: a plain frame filling the area's room clear of the company toolbar,
// and a second zoom puts the frame back.
TEST_F(MainWindowTest, AFormWindowZoomsClearOfTheToolbarAndBack) {
    centers::ChartOfAccountsWindowController* chartWindow = walk::openChart(main());
    ASSERT_TRUE(chartWindow);
    const int16_t bank =
        walk::addAccountByKeys(*chartWindow, QStringLiteral("B"), QStringLiteral("Checking"));
    ASSERT_GT(bank, 0);
    FormWinType* reg = walk::openRegister(*chartWindow, bank);
    ASSERT_TRUE(reg);
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(reg));
    ASSERT_TRUE(window);
    QMdiSubWindow* sub = CompanyWindowArea::subWindowOf(window);
    ASSERT_TRUE(sub);
    auto* zoomer = window->findChild<WindowZoomer*>();
    ASSERT_TRUE(zoomer) << "the register can be zoomed";
    const QRect before = CompanyWindowArea::frame(window);
    const QRect standard = StandardWindowFrame(window);
    ASSERT_NE(before, standard);
    sub->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sub->isMaximized() && zoomer->isZoomed(); }, 10000));
    EXPECT_EQ(CompanyWindowArea::frame(window), standard);
    zoomer->zoom();
    turn();
    EXPECT_EQ(CompanyWindowArea::frame(window), before);
}

} // namespace
