#pragma once

// Enter Bill for Received Items: the user picks one of a vendor's item receipts (form 12660) and it opens
// as a bill (view 9) carrying the vendor's terms; recording it then turns the receipt into that bill.

#include "purchases/PoSelect.h"
#include "transactions/engine/TransIO.h"
#include "transactions/txlist/TCrit.h"

// The item-receipt dialog's record: the vendor, the list's selection (-1 none) and the list object.
struct ItemRcptSelEdit {
    int16_t vendor = 0;
    int32_t listSelection = -1;
    TxlSelList list;
};

// The item-receipt lines of a vendor (0: lines without a name) on payables accounts, by name then date.
void ItemRcptFillCrit(TCritType& crit, int16_t vendor);

// Makes the buffer of a stored item receipt a bill: the bill received, view 9 and the terms of the vendor on
// its source line.
void ItemReceiptToBill(TEditType& edit);

// Runs the item-receipt dialog: the chosen receipt's transaction number, or 0.
uint32_t ItemRcptSelect(int16_t vendor);
FormWord ItemRcptSelFormProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2, FormWord d3);

// The menu command's step: picks a receipt, reads it and opens it as a bill in the bill window (menu
// command 261). False when nothing was chosen, it could not be read or no window opened.
bool ReceiveBillForItems(int16_t vendor);
// Registers the menu command's handler ("ReceiveBillForItems").
void InstallReceiveBillForItems();
