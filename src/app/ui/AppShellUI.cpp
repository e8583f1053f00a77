#include "app/ui/AppShellUI.h"

#include "app/AppDelegate.h"
#include "app/ui/WorkingMsgWindow.h"

#include <QApplication>

void InstallAppShellUI(TFAppDelegate& delegate) {
    WorkingMsgWindow::install();
    ShellHooks& hooks = delegate.hooks();
    // The Option key of other desktops is Alt here.
    hooks.optionKeyHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); };
    hooks.modalWindowIsUp = [] { return QApplication::activeModalWidget() != nullptr; };
}
