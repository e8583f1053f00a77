/*
 * Connects the pay-bills services, two dialog hooks and the DoPayBill menu command at start-up, so
 * the calls that reach PoSelect and PayBillDiscountDialog go through replaceable hooks.
 */
#include "purchases/ui/PayBillsWindow.h"

#include "app/document/MenuCommands.h"
#include "forms/FormWin.h"
#include "purchases/BillPmtGrid.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillForm.h"
#include "purchases/PayDiscountForm.h"
#include "purchases/PoSelect.h"
#include "purchases/PurchPoReceive.h"

void InstallPayBillsWindow() {
    InstallPurchPoServices();
    InstallBillPmtServices();
    PayBillInitMod();
    // Select PO on a bill and Set Discount in Pay Bills open their dialogs.
    PurchPoSelectHook() = [](int16_t& vendor, TFSet& orders, bool& error) {
        return PoSelect(vendor, orders, error);
    };
    PayBillDiscountDialogHook() = [](PayBill& state, size_t row) {
        // Looked up at every call, because the window may have opened or closed since
        // installation; with none open, the dialog is given a null window.
        FormWinType* open = PayBillFindWindow();
        return PayBillDiscountDialog(row, state.rows, open ? FormWinGetWindow(open) : nullptr);
    };
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoPayBill"),
                                             [](int32_t showAll) { DoPayBill(showAll != 0); });
}
