#include "sales/salesforms/SalesInstall.h"

#include "prefs/Prefs.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesRules.h"
#include "sales/salesforms/SalesTax.h"
#include "transactions/engine/SalesHooks.h"
#include "transactions/engine/TransType.h"

namespace {

// A memorized sales transaction being entered takes its due date from its terms, the next number, and
// warns of stock going below zero.
void enterMemorized(TFConnection& connection, TEditType& edit) {
    if (!edit.newT || edit.newT->lastTarg < 0) {
        return;
    }
    UpdateDueDate(*edit.newT);
    InvoiceSetNextDocNo(connection, edit);
    const Prefs* prefs = PrefGetPref();
    if (edit.view == 17 || !prefs || !prefs->warnZeroQOH()) {
        return;
    }
    for (int16_t i = 1; i <= edit.newT->lastTarg; ++i) {
        const BalType q = edit.newT->targs[size_t(i)].quantity;
        InvoiceCheckInventory(&connection, edit, i, q.IsEmpty() ? InvoiceUnitQty(edit.view) : q);
    }
}

} // namespace

void InstallSalesForms() {
    SalesHookTable& hooks = SalesHooks();
    hooks.validateInvoice = ValidateInvoice;
    hooks.findFirstTaxTarg = FindFirstTaxTarg;
    hooks.enterMemorized = enterMemorized;
}
