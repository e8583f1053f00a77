#pragma once

// The small operations the purchase forms and other check-writing forms share, apart from their windows:
// the payee's address copied onto a check, the print-as line, the paid stamp of a bill, the search for a
// vendor's item receipts and open purchase orders, and what switching between charge and refund (or bill,
// credit and item receipt) does to the transaction.

#include "transactions/engine/CheckAddress.h"

#include <QString>

#include <cstdint>
#include <optional>

class Name;
class TEditType;
namespace store {
class TFCoreDataAccess;
}

// The characters an address or print-as line holds.

// Copies the payee's five address lines into the header's address (with no payee given, the payee of the
// source line as the names list has it); the address counts as not edited, and as empty exactly when all
// five lines are.
void PurchFillAddr(TEditType& edit, const Name* payee = nullptr);
// The print-as line of the payee, or none when the check shows none: a vendor's name on check when it is
// neither empty nor the name; for other names their first address line, unless it is empty or the name
// (periods aside), or the name is an employee's whose second address line is the name.
std::optional<QString> CheckPrintAsText(const Name& payee);
// Whether a bill shows its paid stamp: stored, paid, its amount not grown and its payee unchanged.
bool PaidStampShows(const TEditType& edit);
// Whether the vendor has item receipts waiting and open purchase orders, each answered only when asked
// (a null pointer). The search stops once every asked answer is yes. False when the store could not be
// read (the answers then stay no).
bool VendorHasItemReceiptsOrOpenPOs(store::TFCoreDataAccess& connection, int16_t vendor, bool* receipts,
                                    bool* openOrders);

// The credit flag after a card form switched to the view, and whether the lines' signs were flipped (the
// old view's refund-ness differs from the new one).
bool CCardToggleLines(TEditType& edit, int16_t oldView);
// The same on the bill form: credits are views 11 and 12.
bool BillToggleLines(TEditType& edit, int16_t oldView);
// A credit or item receipt has no due date, discount date or terms.
void BillClearBillFields(TEditType& edit);
// A bill or credit drops the item-receipt memo from its source line (in the copy as read too, so that it
// does not count as a change).
void BillDropReceiptMemo(TEditType& edit);
