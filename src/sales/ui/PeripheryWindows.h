#pragma once

// The income-tax lines, 1099 categories, purchase-order lists and finance charges, with the windows and
// dialogs they open (Assess Finance Charges, Select Purchase Orders, Enter Bill for Received Items).
void InstallPeripheryWindows();
