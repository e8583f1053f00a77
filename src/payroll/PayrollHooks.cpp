/*
 * Plugs the payroll functions into the hooks of the name list, time activities, purchases and list
 * services, so those parts can reach payroll through function pointers.
 */
#include "payroll/PayrollHooks.h"

#include "lists/NameHooks.h"
#include "payroll/PayItem.h"
#include "payroll/PayItemYTD.h"
#include "purchases/PurchaseForm.h"
#include "timejobs/TimeActivity.h"
#include "transactions/ListServices.h"

void InstallPayItemHooks() {
    NameHookTable& names = NameHooks();
    // The connection is dropped here because the vendor check takes just the vendor number.
    names.vendorUsedInPayItem = [](EdListConnection*, int16_t vendor) {
        return VendorNameUsedInPayItem(vendor);
    };
    names.changeVendorInPayItem = [](EdListConnection* c, int16_t from, int16_t to) {
        return ChangeVendorNameInPayItem(c, from, to);
    };
    TimeActivityHooks().defaultWagePayrollItem = DefaultWagePayrollItem;
    PurchPayrollHooks().calculatePaycheckSummary = TFPCalculatePaycheckSummary;
    SetPayItemYTDAdjuster(TFPAdjustPayItemYTD);
}
