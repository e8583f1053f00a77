#pragma once

// The purchase forms in the check, bill and credit-card transaction windows.

namespace centers {

// Fills the check, bill and credit-card kinds' form slots with the purchase forms and installs the purchase
// forms' hooks of the transaction engine.
void InstallPurchaseTransForms();

} // namespace centers
