#include "sales/ui/PeripheryWindows.h"

#include "forms/FormWin.h"
#include "printing/ui/MultipleFormsWindow.h"
#include "sales/other/FinChrgForm.h"
#include "sales/other/PeripheryInstall.h"
#include "sales/salesforms/InvoiceCommands.h"

void InstallPeripheryWindows() {
    InstallPeripheryModules();
    InstallFinanceChargesWindow();
    // A sales form's E-mail shows the message window over the form first.
    salesFormHooks().emailMessage = [](FormWinType* form, int16_t view) {
        return EmailForFormView(view, form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr);
    };
}
