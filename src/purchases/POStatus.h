#pragma once

// The purchase-order side of receiving: the quantity received of each line of an order, the closed mark
// of a line, closing or reopening a whole order, and the order's status stamp. Plain functions over the
// edit buffer; the purchase-order form calls them and redraws.

#include "core/values/BalType.h"
#include "transactions/engine/TransType.h"

#include <cstdint>

// The working quantities of a line while its order is on the form, kept in the line's memory-only fields:
// what all receiving transactions received of it, and its quantity as read from the store.
inline BalType& TargReceivedQty(Target& t) {
    return t.workBal2;
}
inline BalType TargReceivedQty(const Target& t) {
    return t.workBal2;
}
inline BalType& TargOrigQty(Target& t) {
    return t.workBal3;
}
inline BalType TargOrigQty(const Target& t) {
    return t.workBal3;
}

// The order's status stamp: none, received in full, closed.
enum POStamp : int16_t { kPOStampNone = 0, kPOStampReceived = 1, kPOStampClosed = 2 };

// Every line's received quantity (as read minus what is still open); the source line takes the sum.
void CalcReceivedValues(TEditType& edit);
// Sets the stamp, the source line's received and closed-by-hand marks and the order's closed mark;
// answers the stamp (kept in the buffer's form short).
int16_t DeterminePOStatus(TEditType& edit);
// Toggles the closed mark of line `line`. A line not yet fully received is closed or reopened by hand and
// the status follows; otherwise only its mark flips. Answers the line's new mark.
bool TogglePOTargetClosed(TEditType& edit, int16_t line);
// Closes every receivable line not yet fully received, or reopens them when the order was closed; fully
// received lines are left alone.
void ClosePO(TEditType& edit);
// Whether a receivable line counts as received or closed for the quantity.
bool DetermineLineItemStatus(const TransType& trans, int16_t line, BalType quantity);
// Every line's quantity as read; an empty one is one unit of the form's sign (+1 where amounts are
// inverted, on credit memos and purchase orders; -1 on the other sales forms).
void StoreOrigQtys(TransType& trans, bool invertedAmounts);
