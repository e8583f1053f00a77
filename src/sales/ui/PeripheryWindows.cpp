#include "sales/ui/PeripheryWindows.h"

#include "sales/PeripheryInstall.h"
#include "sales/ui/FinChrgWindow.h"

void InstallPeripheryWindows() {
    InstallPeripheryModules();
    InstallFinanceChargesWindow();
}
