/*
 * Installs the purchase hooks, then registers one opener for the check, bill and credit-card
 * kinds; an opener passes its edit, record number and delegate to the purchase entry and answers
 * whether a form came back, dropping the pointer.
 */
#include "centers/transwindows/PurchaseTransForms.h"

#include "centers/transwindows/TransWindowKinds.h"
#include "purchases/PurchaseForm.h"
#include "purchases/PurchaseRules.h"

namespace centers {

void InstallPurchaseTransForms() {
    InstallPurchaseHooks();
    SetTransFormEntry(TransKind::Check, [](TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
        return EditCheck(edit, recNum, delegate) != nullptr;
    });
    SetTransFormEntry(TransKind::Bill, [](TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
        return EditBill(edit, recNum, false, delegate) != nullptr;
    });
    SetTransFormEntry(TransKind::CreditCard, [](TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
        return EditCCard(edit, recNum, delegate) != nullptr;
    });
}

} // namespace centers
