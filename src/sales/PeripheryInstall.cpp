#include "sales/PeripheryInstall.h"

#include "purchases/IncomeTax.h"
#include "sales/FinChrg.h"

void InstallPeripheryModules() {
    IncomeTaxInitMod();
    FinChrgInitMod();
}
