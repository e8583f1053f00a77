/*
 * Ties the receive-payments form to the window around it: an installed provider turns a form into
 * its PaymentFormAccess, and the window's logic works on that object. Each restart hands the logic
 * the current form's access first, then sets the calendar state and the card controls; a changed
 * payment method repeats the last step. DoPaymentsForInvoice starts from an invoice window, opens
 * a payment and passes it the customer and the invoice.
 */
#include "centers/transwindows/ui/TransWindowPayment.h"

#include "app/document/TFCompanyFileDoc.h"
#include "forms/FormWin.h"
#include "sales/salesforms/Merchant.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace centers {

namespace {
constexpr int16_t kPayMethodField = 5609;
constexpr int16_t kSaveButton = 54;
constexpr int kCalendarPayment = 101;

// Built on first use, so a provider can be installed during static initialisation whatever the
// order of the files.
PaymentFormAccessProvider& provider() {
    static PaymentFormAccessProvider p;
    return p;
}
} // namespace

// Returns the provider it replaces, so the caller can put it back. After an empty one is
// installed, PaymentFormAccessOf answers null for any form.
PaymentFormAccessProvider SetPaymentFormAccessProvider(PaymentFormAccessProvider p) {
    PaymentFormAccessProvider previous = std::move(provider());
    provider() = std::move(p);
    return previous;
}

PaymentFormAccess* PaymentFormAccessOf(FormWinType* form) {
    return form && provider() ? provider()(form) : nullptr;
}

PaymentWindowController::PaymentWindowController(const TransKindInfo& kind, uint32_t recNum)
    : FlagsTransWindow(kind, recNum) {
    chargeOnClose_ = new QCheckBox(QStringLiteral("Charge card on save"), bar()->parentWidget());
    chargeOnClose_->setObjectName(QStringLiteral("chargeOnClose"));
    chargeOnClose_->hide();
    bar()->addWidget(chargeOnClose_);
    connect(chargeOnClose_, &QCheckBox::toggled, this, [this](bool on) {
        // The logic takes the new state first, because the save button's title below is read from
        // it.
        logic_.cardControls().setProcessCC(on);
        if (PaymentFormAccess* form = logic_.form())
            form->setProcessCCOnSave(on);
        if (FormWinType* f = formWin(); f && FormWinValidObjID(f, kSaveButton))
            FormWinSetObjTitle(f, kSaveButton, logic_.cardControls().saveButtonTitle());
    });
}

void PaymentWindowController::updateMASControls() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    PaymentFormAccess* form = logic_.form();
    if (!doc || !form)
        return;
    const bool stored = !form->isNew();
    store::Context* context = model().context();
    // A payment not yet stored has no record to look up, so the search for a charge is skipped and
    // it counts as not charged.
    const bool charged = stored && context && HasCardCharge(*context, form->recNum());
    logic_.updateMASControls(doc->MASActive(), Merchant().masEnabled(form->payMethod()), stored, charged);
    chargeOnClose_->setVisible(logic_.cardControls().shown());
    // Without the blocker setChecked could emit toggled, and the handler would write the state
    // back into the form as if the user had clicked. The button title is therefore set here as
    // well.
    const QSignalBlocker quiet(chargeOnClose_);
    chargeOnClose_->setChecked(logic_.cardControls().processCC());
    if (FormWinType* f = formWin(); f && FormWinValidObjID(f, kSaveButton))
        FormWinSetObjTitle(f, kSaveButton, logic_.cardControls().saveButtonTitle());
}

void PaymentWindowController::restarted() {
    // Must come first: updateMASControls takes the form from the logic and would otherwise work on
    // the one before the restart.
    logic_.setForm(PaymentFormAccessOf(formWin()));
    const TEditType* edit = shownEdit();
    logic_.initICalState(TransServices().isMultiUser(),
                         edit && GetIsAlreadyInCal(kCalendarPayment, int32_t(edit->newT->transNum)));
    updateMASControls();
}

void PaymentWindowController::fieldChanged(int16_t id) {
    if (id == kPayMethodField)
        updateMASControls();
    // The customer chosen (or another one) fills the side panel.
    detailsChanged();
}

store::ObjectPtr PaymentWindowController::detailNameMO() const {
    PaymentFormAccess* payment = formWin() ? PaymentFormAccessOf(formWin()) : nullptr;
    const int16_t name = payment ? payment->name() : int16_t(0);
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context* context = doc ? doc->managedObjectContext() : nullptr;
    // A payment without a customer gives 0 here, as does a missing form, and the side panel gets
    // no record.
    if (name <= 0 || !context)
        return nullptr;
    return store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), name, *context);
}

bool DoPaymentsForInvoice(TransWindowController& invoiceWindow) {
    TEditType* edit = invoiceWindow.model().edit().get();
    if (!invoiceWindow.formWin() || !edit || !edit->newT || edit->newT->lastTarg < 0)
        return false;
    // Customer and invoice number are read before EditTrans, so nothing that opening the payment
    // does to this window or its buffer can alter them.
    const int16_t customer = edit->newT->targs[0].name;
    const uint32_t invoice = FormWinGetRecNo(invoiceWindow.formWin());
    if (!EditTrans(0, 0, 7, nullptr, 2, 0, nullptr))
        return false;
    // EditTrans is used only for success or failure, so the payment's window is looked up by its
    // kind. One whose form gives no access counts as not opened.
    TransWindowController* payments =
        TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(), TransKind::Payment);
    PaymentFormAccess* form = payments ? PaymentFormAccessOf(payments->formWin()) : nullptr;
    if (!form)
        return false;
    PaymentsForInvoice(*form, customer, invoice);
    return true;
}

} // namespace centers
