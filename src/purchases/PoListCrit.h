#pragma once

// The criteria of purchase-order and item-receipt lists.

#include "transactions/txlist/TCrit.h"

#include <cstdint>

// The special account that holds purchase orders (non-posting).
inline constexpr uint8_t kPurchaseOrdersSpecial = 10;
inline constexpr int16_t kViewPurchaseOrder = 17;
inline constexpr int16_t kViewItemReceipt = 19;
inline constexpr int16_t kViewBill = 9;

// A vendor's purchase-order lines (0: every vendor's) on the purchase-orders account, sorted by name then
// date; with includeReceived clear only the lines not yet received.
void PoListFillCrit(TCritType& crit, int16_t vendor, bool includeReceived, int16_t poAccnt);
