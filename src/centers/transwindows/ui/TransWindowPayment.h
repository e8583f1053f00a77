#pragma once

// The receive-payment window: the receive-payments form with the payment's memo, calendar state and the
// card-charge box around it. The window reaches the form's receive-payments object through the provider
// that the payments form installs; until that form exists the kind has no form entry and no window opens.

#include "centers/transwindows/TransWindowPayments.h"
#include "centers/transwindows/ui/TransWindowFlags.h"

#include <functional>

class QCheckBox;

namespace centers {

// The receive-payments object of a payment form; none for another form.
using PaymentFormAccessProvider = std::function<PaymentFormAccess*(FormWinType* form)>;
PaymentFormAccessProvider SetPaymentFormAccessProvider(PaymentFormAccessProvider provider);
PaymentFormAccess* PaymentFormAccessOf(FormWinType* form);

class PaymentWindowController : public FlagsTransWindow {
    Q_OBJECT
public:
    PaymentWindowController(const TransKindInfo& kind, uint32_t recNum);
    PaymentWindowLogic& logic() { return logic_; }
    QCheckBox* chargeOnClose() const { return chargeOnClose_; }
    void updateMASControls();
    // The payment's customer, which the form keeps until the payment is recorded.
    store::ObjectPtr detailNameMO() const override;

protected:
    void restarted() override;
    void fieldChanged(int16_t id) override;

private:
    PaymentWindowLogic logic_;
    QCheckBox* chargeOnClose_ = nullptr;
};

// Receive payments for the invoice the window shows: a new payment for its customer with the invoice
// selected when it is open. False when no payment window opened.
bool DoPaymentsForInvoice(TransWindowController& invoiceWindow);

} // namespace centers
