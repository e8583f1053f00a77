/*
 * Connects the sales forms to the printing code by filling its hooks with lambdas. A queued form
 * arrives as a connection and a master number, is loaded into a buffer of its own and offered to
 * the style printing; when that gives no answer, the built-in layouts take it. The print manager's
 * e-mail fields are shared state and are filled before a form is mailed. The printWithoutStyle
 * hook is wrapped only if it is already set when the installation runs.
 */
#include "sales/statements/MultiFormPrint.h"

#include "app/document/MenuCommands.h"
#include "core/base/UserDefaults.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintMgr.h"
#include "printing/layouts/EmailForms.h"
#include "printing/layouts/EmailMessages.h"
#include "printing/layouts/MultipleForms.h"
#include "records/AccountRecords.h"
#include "sales/salesforms/InvoiceCommands.h"
#include "sales/salesforms/InvoicePrint.h"
#include "sales/styles/StylePrint.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransType.h"

#include <memory>

namespace {

// The caller owns the buffer, which is freed when its hook returns. A transaction that cannot be
// filled or has no target gives nullptr.
std::unique_ptr<TEditType> loaded(const std::shared_ptr<TFConnection>& connection, uint32_t master) {
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit || !connection || !FillTEditBuffer(*connection, master, *edit, 1, false) || !edit->newT ||
        edit->newT->lastTarg < 0)
        return nullptr;
    edit->connection = connection;
    return edit;
}

} // namespace

void FillEmailFields(const TEditType& edit) {
    InitTFPrintMgr();
    SetupEmailFieldNames(edit, false, 0);
}

void InstallMultiFormPrinting() {
    MultiFormHooks& hooks = multiFormHooks();
    hooks.printForm = [](const std::shared_ptr<TFConnection>& connection, uint32_t master) {
        std::unique_ptr<TEditType> edit = loaded(connection, master);
        if (!edit)
            return false;
        // Each form in its own style or template; the others on the built-in layouts.
        if (const std::optional<bool> styled = StylePrintQueuedForm(*edit))
            return *styled;
        return PrintOneInvoiceLikeForm(*edit);
    };
    hooks.emailForm = [](const std::shared_ptr<TFConnection>& connection, uint32_t master) {
        std::unique_ptr<TEditType> edit = loaded(connection, master);
        if (!edit)
            return false;
        FillEmailFields(*edit);
        // An empty optional sends the form on to the fallback. A present false is a failure and is
        // returned as such.
        if (const std::optional<bool> styled = StyleEmailQueuedForm(*edit))
            return *styled;
        // The hook is read at call time, so this can reach the wrapper below; the null form makes
        // it skip its own filling.
        return salesFormHooks().printWithoutStyle && salesFormHooks().printWithoutStyle(nullptr, *edit, 1);
    };
    // A form e-mailed from its own window goes to its customer with the kind's subject and message.
    if (auto plain = salesFormHooks().printWithoutStyle)
        salesFormHooks().printWithoutStyle = [plain](FormWinType* form, TEditType& edit, int destination) {
            if (destination == 1 && form && edit.newT && edit.newT->lastTarg >= 0) {
                InitTFPrintMgr();
                gPrintMgr->emailRecipientAddress.clear();
                gPrintMgr->emailCcRecipientAddress.clear();
                gPrintMgr->singleJobEmail = true;
                gPrintMgr->addEmailText = UserDefaults::standardUserDefaults().boolForKey(kEmailAddTextKey);
                gPrintMgr->saveEmailsAsDrafts =
                    UserDefaults::standardUserDefaults().boolForKey(kEmailAsDraftsKey);
                FillEmailFields(edit);
            }
            // Calls the captured earlier hook; going through salesFormHooks() here would call this
            // wrapper again without end.
            return plain(form, edit, destination);
        };
    // The sales form's batch print opens the forms window on its kind.
    salesFormHooks().printInvoiceLikeForms = [](int16_t view) {
        MenuCommandHandlers::shared().run(QStringLiteral("PrintInvoiceLikeForms"), view);
    };
}
