/*
 * Runs the set-up functions of five modules one after another, so that a single call installs
 * them.
 */
#include "sales/PeripheryInstall.h"

#include "purchases/PoList.h"
#include "purchases/ReceiveBill.h"
#include "purchases/T1099.h"
#include "sales/FinChrg.h"
#include "transactions/IncomeTax.h"

void InstallPeripheryModules() {
    IncomeTaxInitMod();
    Install1099Categories();
    FinChrgInitMod();
    PoListInitMod();
    InstallReceiveBillForItems();
}
