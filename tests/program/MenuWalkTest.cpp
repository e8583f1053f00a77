// Every command the user can reach with a company open answers: each enabled item of every menu and each
// enabled button of the company toolbar opens a window, shows a message or changes what it shows. A
// command that does nothing must be disabled. The buttons of a register answer the same way.

#include "ProgramWalk.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "app/ui/TFMainWindow.h"
#include "core/base/AlertService.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "kit/ToolbarWindow.h"
#include "program/ui/ProgramStartUp.h"
#include "support/ConfirmedReportPrefs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

void turn() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunLoop::drainDeferred();
    }
}

// Commands that end the session or replace the company: their own tests run them.
const QSet<QString>& sessionCommands() {
    static const QSet<QString> names = {
        QStringLiteral("quit"),
        QStringLiteral("closeCompany"),
        QStringLiteral("newCompany"),
        QStringLiteral("openCompany"),
        QStringLiteral("command3"),
        QStringLiteral("restoreFileFromDisk"),
        QStringLiteral("command101"),
        QStringLiteral("command4"),
        QStringLiteral("restoreFileFromCoinstead:"),
    };
    return names;
}

class MenuWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        ASSERT_TRUE(program.start());
        SetAlertPresenter(&alerts);
        companyShellHooks().chooseNewCompanyFile = [this](const QString&, const QString&, const QString&,
                                                          const QString&) {
            return dir.filePath(QStringLiteral("Walk.tf2012"));
        };
        ASSERT_TRUE(TFCompanyFileDoc::NewSystem(QString(), QStringLiteral("Walk"), QStringLiteral("Walk")));
        turn();
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
        ASSERT_TRUE(testsupport::ConfirmReportPreferences());
        program.mainWindow().show();
        // What leaves the program (the file manager, the browser) and what is saved without a window.
        menuCommandServices().openURL = [this](const QUrl&) {
            ++outside;
            return true;
        };
        savedDesktop = NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP,
                                                                       [this](const TFNotice&) { ++saves; });
        // A dialog the command runs is answered by closing it; that it came up is what counts.
        connect();
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(savedDesktop);
        QueryCloseSystem(false, false, false);
        turn();
        program.terminate();
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    void connect() {
        dismisser.setInterval(30);
        QObject::connect(&dismisser, &QTimer::timeout, [this] {
            // A form running modally ends its own run.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowModality() != Qt::NonModal)
                    if (FormWinType* form = FormWinFromWindow(w)) {
                        ++dialogs;
                        FormWinAbort(form);
                        return;
                    }
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            ++dialogs;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        dismisser.start();
    }

    // What a command can change that the user sees.
    struct Seen {
        QSet<QWidget*> windows;
        qsizetype alerts = 0;
        int modalRuns = 0;
        int dialogs = 0;
        bool toolbar = false;
        bool manualDesktop = false;
        int outside = 0;
        int saves = 0;
        QString title;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() {
        Seen s;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                s.windows << w;
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w->isVisible())
                s.windows << w;
        s.alerts = alerts.shown.size();
        s.modalRuns = alerts.modalRuns;
        s.dialogs = dialogs;
        s.toolbar = NorvaneToolbarController::sharedInstance().toolbarVisible();
        s.manualDesktop = DesktopIsManual();
        s.outside = outside;
        s.saves = saves;
        s.title = program.mainWindow().windowTitle();
        return s;
    }
    // Runs the command; its name when it did nothing the user could see.
    QString deadAfter(QAction* action, const QString& path) {
        const Seen before = seen();
        const bool checked = action->isChecked();
        action->trigger();
        for (int i = 0; i < 5; ++i)
            turn();
        // Choosing the choice already made (a checked item of a group) leaves things as they are.
        const bool answered = !(seen() == before) || action->isChecked() != checked || checked;
        // Back to the company with no window open for the next command.
        CloseAllWindows(false, true, false);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &program.mainWindow() && !before.windows.contains(w))
                w->hide();
        turn();
        return answered ? QString() : path;
    }
    void walk(QMenu* menu, const QString& path, QStringList& dead) {
        Q_EMIT menu->aboutToShow();
        // A menu that is filled again as it opens (the Window menu) drops its earlier items.
        QList<QPointer<QAction>> items;
        for (QAction* a : menu->actions())
            items << a;
        for (const QPointer<QAction>& item : items) {
            if (!item || item->isSeparator() || !item->isVisible())
                continue;
            const QString where = path + QStringLiteral(" > ") + item->text().remove(QLatin1Char('&'));
            if (item->menu()) {
                walk(item->menu(), where, dead);
                continue;
            }
            if (!item->isEnabled() || sessionCommands().contains(item->objectName()))
                continue;
            if (!TFCompanyFileDoc::currentCompanyDoc())
                return;
            ++ran;
            if (const QString name = deadAfter(item, where); !name.isEmpty())
                dead << name;
            // The menu is validated again, as it is each time the user opens it.
            Q_EMIT menu->aboutToShow();
        }
        Q_EMIT menu->aboutToHide();
    }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
    program::Program program;
    QTimer dismisser;
    NotificationCenter::Token savedDesktop = 0;
    int dialogs = 0;
    int outside = 0;
    int saves = 0;
    int ran = 0;
};

TEST_F(MenuWalkTest, NoEnabledCommandDoesNothing) {
    QStringList dead;
    for (QAction* top : program.mainWindow().menuBar()->actions())
        if (QMenu* menu = top->menu())
            walk(menu, menu->title().remove(QLatin1Char('&')), dead);
    EXPECT_GT(ran, 10) << "the walk reached the menus";
    EXPECT_TRUE(TFCompanyFileDoc::currentCompanyDoc()) << "no command closed the company";
    EXPECT_TRUE(dead.isEmpty()) << dead.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MenuWalkTest, NoEnabledToolbarButtonDoesNothing) {
    NorvaneToolbarController& toolbar = NorvaneToolbarController::sharedInstance();
    ASSERT_TRUE(toolbar.toolbarVisible());
    NorvaneToolbarWindowController* window = toolbar.getToolbarWindowController();
    ASSERT_TRUE(window);
    QStringList dead;
    int buttons = 0;
    for (QAction* button : toolbar.getToolbar()->actions()) {
        window->validateItems();
        if (button->isSeparator() || !button->isEnabled() || button->text().isEmpty())
            continue;
        ++buttons;
        if (const QString name = deadAfter(button, button->text()); !name.isEmpty())
            dead << name;
    }
    EXPECT_GT(buttons, 0);
    EXPECT_TRUE(dead.isEmpty()) << dead.join(QLatin1Char('\n')).toStdString();
}

// The register's buttons and check boxes, each clicked on a register with a line in it: every enabled one
// opens a window, shows a message or changes what the register shows.
TEST_F(MenuWalkTest, NoEnabledRegisterButtonDoesNothing) {
    program.mainWindow().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.mainWindow()));
    // The accounts and the line are typed first; only the buttons' dialogs are dismissed.
    dismisser.stop();
    centers::ChartOfAccountsWindowController* chart = walk::openChart(program.mainWindow());
    ASSERT_TRUE(chart);
    const int16_t checking = walk::addAccountByKeys(*chart, QStringLiteral("B"), QStringLiteral("Checking"));
    ASSERT_GT(checking, 0);
    ASSERT_GT(walk::addAccountByKeys(*chart, QStringLiteral("Ex"), QStringLiteral("Flour & Supplies")), 0);
    FormWinType* reg = walk::openRegister(*chart, checking);
    ASSERT_TRUE(reg);
    walk::typeRegisterLine(walk::gridOf(reg), {QStringLiteral("03/02/2026"), QStringLiteral("101"),
                                               QStringLiteral("25.00"), true, QStringLiteral("Flo")});
    ASSERT_TRUE(alerts.shown.isEmpty()) << alerts.shown.value(0).informativeText.toStdString();
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(reg));
    ASSERT_TRUE(window);
    // What the register shows besides windows and messages: its view, its splits, its line.
    const auto registerState = [&] {
        RegObj* grid = walk::gridOf(reg);
        RegData* data = RegDataOf(reg);
        return QStringList{
            QString::number(data ? data->isOneLine : -1),
            QString::number(data ? data->showOpenBal : -1),
            QString::number(grid ? grid->frame.lines : -1),
            QString::number(grid && RegEditing().splitsShown ? RegEditing().splitsShown(grid) : 0),
            QString::number(grid ? grid->curTargNum : -1),
            QString::number(walk::currentField(grid))};
    };
    dismisser.start();
    QStringList dead;
    int buttons = 0;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || !button->isEnabled() || button->text().isEmpty())
            continue;
        ++buttons;
        const Seen before = seen();
        const QStringList state = registerState();
        QTest::mouseClick(button, Qt::LeftButton);
        for (int i = 0; i < 5; ++i)
            turn();
        if (seen() == before && registerState() == state)
            dead << button->text();
        // Back to the register alone for the next button.
        if (button->isCheckable() && button->isChecked()) {
            QTest::mouseClick(button, Qt::LeftButton);
            turn();
        }
        for (QWidget* w : CompanyWindowArea::frontToBack())
            if (w != window && !before.windows.contains(w))
                if (FormWinType* other = FormWinFromWindow(w))
                    FormWinAbort(other);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.windows.contains(w))
                w->hide();
        turn();
        ASSERT_EQ(RegFindWindow(false, checking), reg) << "the register stays open";
    }
    EXPECT_GE(buttons, 2) << "Splits and 1-Line at least";
    EXPECT_TRUE(dead.isEmpty()) << dead.join(QLatin1Char('\n')).toStdString();
}

} // namespace
