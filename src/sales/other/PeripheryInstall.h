#pragma once

// The module starts of the income-tax lines, the purchase-order lists and the finance charges, in the
// program's fixed order, with the windows they open.
void InstallPeripheryModules();
