// Every command the user can reach with a company open answers: each enabled item of every menu and each
// enabled button of the company toolbar opens a window, shows a message or changes what it shows. A
// command that does nothing must be disabled.

#include "app/CompanyOpenClose.h"
#include "app/MenuCommands.h"
#include "app/MenuValidation.h"
#include "app/SavedDesktop.h"
#include "app/TFCompanyFileDoc.h"
#include "app/WinGlue.h"
#include "app/ui/TFMainWindow.h"
#include "core/AlertService.h"
#include "core/NotificationBus.h"
#include "core/NotifyNames.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"
#include "kit/CompanyWindowArea.h"
#include "kit/ToolbarWindow.h"
#include "program/ui/ProgramStartUp.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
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
        QStringLiteral("quit"),        QStringLiteral("closeCompany"), QStringLiteral("newCompany"),
        QStringLiteral("openCompany"), QStringLiteral("command3"),     QStringLiteral("restoreFileFromDisk"),
        QStringLiteral("command101"),  QStringLiteral("command4"),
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
        CloseAllWindows(false, false, false);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &program.mainWindow() && !before.windows.contains(w))
                w->hide();
        turn();
        return answered ? QString() : path;
    }
    void walk(QMenu* menu, const QString& path, QStringList& dead) {
        Q_EMIT menu->aboutToShow();
        const QList<QAction*> items = menu->actions();
        for (QAction* item : items) {
            if (item->isSeparator() || !item->isVisible())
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

} // namespace
