#include "sales/ui/PeripheryWindows.h"

#include "forms/FormWin.h"
#include "printing/ui/MultipleFormsWindow.h"
#include "purchases/ui/ItemRcptDialog.h"
#include "purchases/ui/PoSelDialog.h"
#include "sales/InvoiceCommands.h"
#include "sales/PeripheryInstall.h"
#include "sales/FinChrgForm.h"

void InstallPeripheryWindows() {
    InstallPeripheryModules();
    InstallFinanceChargesWindow();
    InstallPoSelDialog();
    InstallItemRcptDialog();
    // A sales form's E-mail shows the message window over the form first.
    salesFormHooks().emailMessage = [](FormWinType* form, int16_t view) {
        return EmailForFormView(view, form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr);
    };
}
