#include "banking/BankingStartUp.h"

#include "app/document/AppDelegate.h"
#include "banking/FIDownloadController.h"
#include "banking/PendingDownloads.h"

namespace banking {

void InstallOnlineBanking(TFAppDelegate& delegate) {
    // Nobody waits for the launch's refresh: the directory is reloaded when it ends.
    delegate.hooks().downloadFiDir = [] { FIDownloadController::sharedInstance().downloadFiDir(nullptr); };
    InstallPendingDownloadsHook();
}

} // namespace banking
