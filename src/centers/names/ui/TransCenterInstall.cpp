/*
 * Sets up three windows by calling the static install() of each one's controller in turn; the
 * function keeps no state itself.
 */
#include "centers/names/ui/TransCenterInstall.h"

#include "centers/listwindows/ui/MemTxSelectWindow.h"
#include "centers/names/ui/TransCenterWindow.h"
#include "centers/reminders/ui/RemindersWindow.h"

namespace centers {

void InstallTransCenterAndReminders() {
    TransactionCenterWindowController::install();
    RemindersListWindowController::install();
    MemTransSelectionWindowController::install();
}

} // namespace centers
