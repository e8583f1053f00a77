// The application's own menu commands: web pages are there only once their address is set.

#include "app/document/AppDelegate.h"
#include "app/ui/AppShellUI.h"
#include "core/base/UserDefaults.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The test gives a main window nothing but a File menu, lets InstallApplicationMenus fill the menu
// bar, and reaches the commands by object name through item, which returns null when no action
// matches. The menus never open, so aboutToShow is emitted by hand before enabled states are read.
QAction* item(QMenu* menu, const char* name) {
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

TEST(ApplicationMenus, WebPagesAreEnabledOnceConfiguredAndOpenTheirAddress) {
    QTemporaryDir dir;
    UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
    TFAppDelegate delegate;
    QStringList opened;
    // The hook notes each address in opened and answers true, so triggering the command starts no
    // browser.
    delegate.hooks().openURL = [&](const QUrl& url) {
        opened << url.toString();
        return true;
    };
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    file->addAction(QStringLiteral("Open Company\u2026"));
    InstallApplicationMenus(delegate, window);

    // The new-company command is put ahead of the item that was already in the menu.
    EXPECT_EQ(file->actions().value(0)->objectName(), QStringLiteral("newCompany"));
    QMenu* help = window.menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
    ASSERT_TRUE(help);
    Q_EMIT help->aboutToShow();
    QAction* guide = item(help, "showUserGuide:");
    ASSERT_TRUE(guide);
    EXPECT_FALSE(guide->isEnabled());
    EXPECT_FALSE(item(help, "checkForUpdates:")->isEnabled());

    UserDefaults::standardUserDefaults().setObject(QStringLiteral("kUserGuideURL"),
                                                   QStringLiteral("https://guide.test/"));
    // guide was fetched before the address was set, so the same action must change its state here,
    // not a replacement.
    Q_EMIT help->aboutToShow();
    EXPECT_TRUE(guide->isEnabled());
    guide->trigger();
    EXPECT_EQ(opened, QStringList{"https://guide.test/"});
    // The defaults object is shared beyond this test, so it lets go of the file in the temporary
    // folder.
    UserDefaults::standardUserDefaults().setStorageFile(QString());
}

} // namespace
