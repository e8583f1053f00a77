#include "sales/PeripheryInstall.h"

#include "purchases/IncomeTax.h"

void InstallPeripheryModules() {
    IncomeTaxInitMod();
}
