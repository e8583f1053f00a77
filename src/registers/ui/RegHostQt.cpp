// The program's side of the register windows: the shared colour panel, shown for a register's account
// and pointed at the register window that shows or comes to the front.

#include "registers/ui/RegHostQt.h"

#include "kit/TFWindowController.h"
#include "registers/RegWindows.h"

#include <QColorDialog>
#include <QPointer>
#include <QSignalBlocker>

namespace {

QPointer<QColorDialog>& shownPanel() {
    static QPointer<QColorDialog> panel;
    return panel;
}

} // namespace

void InstallRegHostQt() {
    RegWindowServices& services = RegServices();
    services.colourPanelVisible = [] { return shownPanel() && shownPanel()->isVisible(); };
    services.showColourPanel = [](TFWindowRef window, const QColor& colour) {
        TFWindowController* controller = TFWindowController::controllerOf(window);
        if (!controller)
            return;
        QColorDialog* panel = controller->showColorPanel();
        shownPanel() = panel;
        if (panel && colour.isValid() && panel->currentColor() != colour) {
            // Showing the account's colour is no choice of the user's.
            const QSignalBlocker quiet(panel);
            panel->setCurrentColor(colour);
        }
    };
}
