#pragma once

// The payment window's form: the receive-payments form fills the payment kind's form slot, and the
// window reaches the form's model through PaymentFormAccess. Made once at start-up, before the kinds'
// windows are set up.

namespace centers {

void InstallPaymentFormEntry();

} // namespace centers
