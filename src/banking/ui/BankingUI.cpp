/*
 * Connects the windows of online banking to the hooks and services that open them.
 * InstallBankingUI() registers them in one go, and a hook such as editOnlineSettings() then runs
 * when an account form asks for it.
 */
#include "banking/ui/BankingUI.h"

#include "app/document/TFCompanyFileDoc.h"
#include "banking/AccountPairing.h"
#include "banking/ui/BankingSignupController.h"
#include "banking/ui/DLTDownloads.h"
#include "banking/ui/DLTWindowController.h"
#include "banking/ui/EditOnlineAccountInfoWindow.h"
#include "banking/ui/FIDownloadProgressWindow.h"
#include "banking/ui/PayeeAliasWindows.h"
#include "entries/EdListEditForm.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"

#include <QWidget>

namespace banking {

namespace {

void editOnlineSettings(AEdit& edit, TFWindowRef form) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const QString lock = doc ? doc->requestFeatureLockName(QStringLiteral("Online Banking")) : QString();
    // Without an open company file or a lock name, no window appears.
    if (!doc || lock.isEmpty())
        return;
    EditOnlineAccountInfoWindowController window(edit, qobject_cast<QWidget*>(form));
    doc->storeFeatureLock(lock, &window);
    window.editOnlineAccountInfo();
    // The window lives on the stack and the document was given its address, so the document must
    // be told before the function returns.
    doc->windowWillClose(&window);
}

} // namespace

void InstallBankingUI() {
    AccntServices().editOnlineSettings = editOnlineSettings;
    FIDownloadController::sharedInstance().setProgressView(std::make_unique<FIDownloadProgressPresenter>());
    DLTWindowController::install();
    InstallDLTDownloads();
    PayeeAliasListController::install();
    BankingSignupController::install();
    BankingSignupServices::newAccountEditor() = [](int16_t pattern, TFWindowRef parent) {
        // Only a positive pattern is passed on as a prefill; 0 or less opens the editor with none.
        CEdListPreFill preFill(pattern);
        EdListDoEdit(gpAccntList(), 0, 0, 0, pattern > 0 ? &preFill : nullptr, parent, false);
    };
}

} // namespace banking
