/*
 * Runs five set-up calls of the income-tax, 1099, finance-charge, purchase-order and receive-bill
 * modules in sequence, without conditions.
 */
#include "sales/other/PeripheryInstall.h"

#include "purchases/PoList.h"
#include "purchases/ReceiveBill.h"
#include "purchases/T1099.h"
#include "sales/other/FinChrg.h"
#include "transactions/txlist/IncomeTax.h"

void InstallPeripheryModules() {
    IncomeTaxInitMod();
    Install1099Categories();
    FinChrgInitMod();
    PoListInitMod();
    InstallReceiveBillForItems();
}
