#include "banking/ui/BankingUI.h"

#include "app/TFCompanyFileDoc.h"
#include "banking/ui/EditOnlineAccountInfoWindow.h"
#include "banking/ui/FIDownloadProgressWindow.h"
#include "lists/AccntServices.h"
#include "lists/EdListAccnt.h"

#include <QWidget>

namespace banking {

namespace {

void editOnlineSettings(AEdit& edit, TFWindowRef form) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const QString lock = doc ? doc->requestFeatureLockName(QStringLiteral("Online Banking")) : QString();
    if (!doc || lock.isEmpty())
        return;
    EditOnlineAccountInfoWindowController window(edit, qobject_cast<QWidget*>(form));
    doc->storeFeatureLock(lock, &window);
    window.editOnlineAccountInfo();
    doc->windowWillClose(&window);
}

} // namespace

void InstallBankingUI() {
    AccntServices().editOnlineSettings = editOnlineSettings;
    FIDownloadController::sharedInstance().setProgressView(std::make_unique<FIDownloadProgressPresenter>());
}

} // namespace banking
