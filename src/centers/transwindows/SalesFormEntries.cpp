/*
 * Wraps four sales entry functions of one shared signature into openers, which the transaction
 * windows call to learn whether a form came back.
 */
#include "centers/transwindows/SalesFormEntries.h"

#include "centers/transwindows/TransWindowKinds.h"
#include "sales/salesforms/InvoiceForm.h"

namespace centers {

void InstallSalesFormEntries() {
    using Entry = FormWinType* (*)(TEditType&, uint32_t, FormsDelegate*);
    const auto fill = [](TransKind kind, Entry entry) {
        SetTransFormEntry(kind, [entry](TEditType& edit, uint32_t recNum, FormsDelegate* delegate) {
            // Without a delegate the opener answers false and the entry is not called.
            return delegate && entry(edit, recNum, delegate) != nullptr;
        });
    };
    fill(TransKind::Invoice, EditInvoice);
    fill(TransKind::SalesReceipt, EditCashSale);
    fill(TransKind::CreditMemo, EditCreditMemo);
    fill(TransKind::PurchaseOrder, EditPurchaseOrder);
}

} // namespace centers
