/*
 * Prints and e-mails queued sales forms, and prepares the e-mail fields for forms sent from their
 * own windows. InstallMultiFormPrinting sets the hooks; a queued form is loaded by its master
 * number, tried with its own style and then passed to the built-in layout. FillEmailFields gathers
 * name, document and message texts into an EmailSource and needs a loaded transaction.
 */
#include "sales/MultiFormPrint.h"

#include "app/MenuCommands.h"
#include "core/UserDefaults.h"
#include "prefs/Prefs.h"
#include "printing/EmailForms.h"
#include "printing/EmailMessages.h"
#include "printing/MultipleForms.h"
#include "printing/PrintMgr.h"
#include "records/AccountRecords.h"
#include "sales/InvoiceCommands.h"
#include "sales/InvoicePrint.h"
#include "sales/StylePrint.h"
#include "transactions/TransEdit.h"
#include "transactions/TransLists.h"
#include "transactions/TransType.h"

#include <memory>

namespace {

// Gives null unless the transaction was read and has at least its first target, since later code
// reads targs[0] without asking again.
std::unique_ptr<TEditType> loaded(const std::shared_ptr<TFConnection>& connection, uint32_t master) {
    std::unique_ptr<TEditType> edit = NewTEditType();
    if (!edit || !connection || !FillTEditBuffer(*connection, master, *edit, 1, false) || !edit->newT ||
        edit->newT->lastTarg < 0)
        return nullptr;
    // FillEmailFields needs the connection to look up the form's name.
    edit->connection = connection;
    return edit;
}

QString company() {
    const Prefs* prefs = PrefGetPref();
    return prefs ? prefs->companyName().trimmed() : QString();
}

} // namespace

EmailSource EmailSourceOf(const Name* n, int16_t nameRecord, bool statement) {
    EmailSource s;
    s.statement = statement;
    s.companyName = company();
    s.nameRecord = nameRecord;
    if (n) {
        EmailName e;
        e.type = n->type;
        // A job is a name of type 0 that has a parent: type 0 with parent 12 is one, type 1 with
        // parent 12 is not.
        e.isJob = n->type == 0 && n->parent > 0;
        e.name = n->name.trimmed();
        e.contact1 = n->contact1.trimmed();
        e.companyName = n->companyName.trimmed();
        e.email = n->email.trimmed();
        e.ccEmail = n->ccEmail.trimmed();
        e.salutation = n->salutation.trimmed();
        e.first = n->first.trimmed();
        e.last = n->last.trimmed();
        s.name = e;
    }
    const auto message = [](int16_t kind) {
        // A stored message takes precedence; an empty one falls back to the standard text for that
        // kind.
        const QString text = StoredEmailMessage(kind);
        return text.isEmpty() ? StandardEmailMessage(kind) : text;
    };
    if (statement) {
        s.statementMsg = message(kEmailStatement);
        return s;
    }
    // The view is not known here, since callers set it afterwards, so the messages of all five
    // form kinds are filled in.
    s.invoiceMsg = message(EmailFormTypeForView(4));
    s.salesReceiptMsg = message(EmailFormTypeForView(5));
    s.creditMemoMsg = message(EmailFormTypeForView(6));
    s.purchaseOrderMsg = message(EmailFormTypeForView(17));
    s.estimateMsg = message(EmailFormTypeForView(24));
    return s;
}

// The caller must make sure that edit.newT is set and lastTarg is at least 0; both callers here
// do.
void FillEmailFields(const TEditType& edit) {
    InitTFPrintMgr();
    const TransType& t = *edit.newT;
    const Target& source = t.targs[0];
    // Without a connection or a positive name record there is no name, and EmailSourceOf leaves
    // that part unset.
    const Name* name =
        edit.connection && source.name > 0 ? TransName(*edit.connection, source.name) : nullptr;
    EmailSource s = EmailSourceOf(name, source.name, false);
    s.view = edit.view;
    s.sourceDoc = source.document.trimmed();
    // targs[0] is the source and targs[1] the first line, so a lastTarg of 0 means there is no
    // line to read.
    if (t.lastTarg >= 1)
        s.firstLineDocument = t.targs[1].document.trimmed();
    s.addr0 = t.addr[0].trimmed();
    SetupEmailFieldNames(s);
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
        // Reached only when the style code returned no value. A returned false is a final failure
        // and is not tried again on the built-in layout.
        return PrintOneInvoiceLikeForm(*edit);
    };
    hooks.emailForm = [](const std::shared_ptr<TFConnection>& connection, uint32_t master) {
        std::unique_ptr<TEditType> edit = loaded(connection, master);
        if (!edit)
            return false;
        FillEmailFields(*edit);
        if (const std::optional<bool> styled = StyleEmailQueuedForm(*edit))
            return *styled;
        // The null form makes the wrapper installed below skip its own setup, which has already
        // been done here for a queued form. Without a hook the result is false.
        return salesFormHooks().printWithoutStyle && salesFormHooks().printWithoutStyle(nullptr, *edit, 1);
    };
    // A form e-mailed from its own window goes to its customer with the kind's subject and message.
    if (auto plain = salesFormHooks().printWithoutStyle)
        salesFormHooks().printWithoutStyle = [plain](FormWinType* form, TEditType& edit, int destination) {
            // The wrapper keeps a copy of the hook it replaces, so that hook must be set before
            // this installation; otherwise nothing is wrapped. Only destination 1, e-mail, needs
            // the setup.
            if (destination == 1 && form && edit.newT && edit.newT->lastTarg >= 0) {
                InitTFPrintMgr();
                // The print manager is shared, so the recipients of an earlier form are cleared
                // before this form's fields are filled in.
                gPrintMgr->emailRecipientAddress.clear();
                gPrintMgr->emailCcRecipientAddress.clear();
                gPrintMgr->singleJobEmail = true;
                gPrintMgr->addEmailText = UserDefaults::standardUserDefaults().boolForKey(kEmailAddTextKey);
                gPrintMgr->saveEmailsAsDrafts =
                    UserDefaults::standardUserDefaults().boolForKey(kEmailAsDraftsKey);
                FillEmailFields(edit);
            }
            return plain(form, edit, destination);
        };
    // The sales form's batch print opens the forms window on its kind.
    salesFormHooks().printInvoiceLikeForms = [](int16_t view) {
        MenuCommandHandlers::shared().run(QStringLiteral("PrintInvoiceLikeForms"), view);
    };
}
