#pragma once

// Choosing purchase orders and item receipts from lists: the criteria of a vendor's open purchase
// orders, the Select Purchase Orders dialog a purchase form runs from its Select PO button, and the
// choice of an item receipt for Enter Bill for Received Items.
//
// The dialogs are windows (purchases/ui registers them at start-up); until one is registered the dialog
// answers as a Cancel.

#include "transactions/LineTest.h"
#include "transactions/TCrit.h"
#include "transactions/TransIO.h"

#include <cstdint>
#include <functional>
#include <vector>

// One row of the Select Purchase Orders list as the user left it.
struct PoSelRow {
    uint32_t targRecNum = 0;
    bool checked = false;
};

// What OK does with the rows: a changed vendor empties the chosen set first; a ticked row adds its order
// and an unticked one removes it. A ticked row whose order cannot be found raises `error`.
void PoSelApply(TFConnection& connection, const std::vector<PoSelRow>& rows, bool vendorChanged,
                TFSet& chosen, bool& error);

// The Select Purchase Orders dialog: the vendor (in and out) and the caller's set of chosen purchase-order
// transaction numbers (each at most once, in the order chosen). True on OK with a non-empty list (the set and
// vendor then changed); false on Cancel or an empty list (nothing changed). `error` is raised when a ticked
// order has vanished.
bool PoSelect(int16_t& vendor, TFSet& chosen, bool& error);

// The window that runs the dialog: given the vendor and the chosen set, it answers OK or Cancel, the
// vendor the user left and the rows of the list.
struct PoSelDialogResult {
    bool ok = false;
    int16_t vendor = 0;
    std::vector<PoSelRow> rows;
};
using PoSelDialogRunner = std::function<PoSelDialogResult(int16_t vendor, const TFSet& chosen)>;
void SetPoSelDialogRunner(PoSelDialogRunner runner);
