#include "app/ui/AppShellUI.h"

#include "app/AppDelegate.h"
#include "app/Bundles.h"
#include "app/GatedAlertPresenter.h"
#include "app/ui/WorkingMsgWindow.h"
#include "core/ui/QtAlertPresenter.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

void InstallAppShellUI(TFAppDelegate& delegate) {
    static QtAlertPresenter qtAlerts;
    static GatedAlertPresenter gatedAlerts(&qtAlerts);
    SetAlertPresenter(&gatedAlerts);
    WorkingMsgWindow::install();
    ShellHooks& hooks = delegate.hooks();
    // The Option key of other desktops is Alt here.
    hooks.optionKeyHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); };
    hooks.modalWindowIsUp = [] { return QApplication::activeModalWidget() != nullptr; };
    hooks.beep = [] { QApplication::beep(); };
    hooks.applicationIsHidden = [] { return QGuiApplication::applicationState() == Qt::ApplicationHidden; };
}

QMenu* InstallBundlesMenu(QMenuBar* bar, const std::vector<TFBundleProtocol*>& bundles) {
    if (!bar || bundles.empty())
        return nullptr;
    QMenu* menu = bar->addMenu(QStringLiteral("Bundles"));
    menu->setObjectName(QStringLiteral("Bundles"));
    for (TFBundleProtocol* bundle : bundles)
        if (QAction* item = bundle->menuItem())
            menu->addAction(item);
    return menu;
}
