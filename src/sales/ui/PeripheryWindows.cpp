#include "sales/ui/PeripheryWindows.h"

#include "purchases/ui/ItemRcptDialog.h"
#include "purchases/ui/PoSelDialog.h"
#include "sales/PeripheryInstall.h"
#include "sales/ui/FinChrgWindow.h"

void InstallPeripheryWindows() {
    InstallPeripheryModules();
    InstallFinanceChargesWindow();
    InstallPoSelDialog();
    InstallItemRcptDialog();
}
