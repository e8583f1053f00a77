#include "centers/transwindows/ui/TransWindowKindWindows.h"

#include "centers/transwindows/TransWindowKinds.h"
#include "centers/transwindows/ui/TransWindowGenJrl.h"
#include "centers/transwindows/ui/TransWindowPayment.h"
#include "centers/transwindows/ui/TransWindowPurchKinds.h"
#include "centers/transwindows/ui/TransWindowSalesKinds.h"
#include "sales/other/GenJrnlForm.h"
#include "timejobs/estimates/EstimateForm.h"

namespace centers {

namespace {
// A kind's own window only where its form exists: without one the kind opens nothing and its menu items
// stay disabled.
template <class W>
void windowFor(TransKind kind) {
    if (TransFormEntryFor(kind))
        SetTransWindowFactory(kind, [](const TransKindInfo& k, uint32_t recNum) { return new W(k, recNum); });
}
} // namespace

void InstallTransWindowKinds() {
    SetTransFormEntry(TransKind::GenJrl, [](TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
        return delegate && EditGenJrnl(edit, recNum, delegate) != nullptr;
    });
    SetTransWindowFactory(TransKind::GenJrl, [](const TransKindInfo& kind, uint32_t recNum) {
        return new GenJrlWindowController(kind, recNum);
    });
    SetTransFormEntry(TransKind::Estimate, [](TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
        return delegate && EditEstimate(edit, recNum, delegate) != nullptr;
    });
    for (TransKind kind :
         {TransKind::Invoice, TransKind::Estimate, TransKind::CreditMemo, TransKind::PurchaseOrder})
        windowFor<SalesTransWindow>(kind);
    windowFor<SalesReceiptWindowController>(TransKind::SalesReceipt);
    // The payment form fills the kind's slot when it comes; until then no payment window opens.
    windowFor<PaymentWindowController>(TransKind::Payment);
    windowFor<CheckWindowController>(TransKind::Check);
    windowFor<BillWindowController>(TransKind::Bill);
    windowFor<CreditCardWindowController>(TransKind::CreditCard);
}

} // namespace centers
