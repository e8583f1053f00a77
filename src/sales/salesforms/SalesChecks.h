#pragma once

// The sales checks a transaction passes before it is recorded, on a sales form or elsewhere (the
// register's recording of an invoice asks them too).

#include <cstdint>

class BalType;
class TEditType;
namespace store {
class TFCoreDataAccess;
}

// The credit-limit question at save time (invoices and statement charges); false when the customer's
// credit limit is exceeded and the user declines to go on.
bool InvoiceCheckLimit(store::TFCoreDataAccess* connection, TEditType& edit);
// False when the line's inventory item would go below zero on hand: the warning 2000/318 shows once per
// line and item, and the mark clears when the quantity no longer goes below zero.
bool InvoiceCheckInventory(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line,
                           const BalType& quantity);
