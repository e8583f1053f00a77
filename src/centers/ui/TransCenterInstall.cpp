/*
 * Gives callers one function that runs the install step of three window controllers, in a fixed
 * order.
 */
#include "centers/ui/TransCenterInstall.h"

#include "centers/ui/MemTxSelectWindow.h"
#include "centers/ui/RemindersWindow.h"
#include "centers/ui/TransCenterWindow.h"

namespace centers {

void InstallTransCenterAndReminders() {
    TransactionCenterWindowController::install();
    RemindersListWindowController::install();
    MemTransSelectionWindowController::install();
}

} // namespace centers
