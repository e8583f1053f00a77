#pragma once

// The pay-bills window's place in the program: its menu commands, and the dialogs it opens (the discount
// dialog, Select Purchase Orders for the bills' receiving). The window itself is form 3100
// (purchases/PayBillForm).

// One call at start-up.
void InstallPayBillsWindow();
