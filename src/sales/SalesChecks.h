#pragma once

// The sales checks a transaction passes before it is recorded elsewhere than on a sales form. Credit limits
// and stock on hand are not watched yet: both checks let the transaction go on, and say nothing.

#include <cstdint>

class BalType;
class TEditType;
namespace store {
class TFCoreDataAccess;
}

// False when the customer's credit limit is exceeded and the user declines to go on.
bool InvoiceCheckLimit(store::TFCoreDataAccess* connection, TEditType& edit);
// False when the line's inventory item would go below zero on hand (after a warning).
bool InvoiceCheckInventory(store::TFCoreDataAccess* connection, TEditType& edit, int16_t line,
                           const BalType& quantity);
