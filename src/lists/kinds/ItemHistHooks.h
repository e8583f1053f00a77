#pragma once

// The inventory history as the lists, the transaction engine and the company document reach it. The
// history itself (running figures of every Inventory Part by month) is kept by the purchases area, which
// fills these hooks at start-up. Without it an item's figures as of a date are zero quantities with its
// unit cost as average cost, and rebuilding does nothing.

#include "core/base/DateType.h"
#include "core/values/BalType.h"

#include <cstdint>
#include <functional>

namespace store {
class TFCoreDataAccess;
}
class EdListConnection;
class Item;

// The four running figures of an inventory item, all in the quantity representation.
struct ItemInvFigures {
    BalType qtyOnOrder = QuantityType();
    BalType qtyOnHand = QuantityType();
    BalType valOnHand = QuantityType();
    BalType avgCost = QuantityType();
};

struct ItemHistHookTable {
    // The item's figures at the end of the date (its lines of that date included). Purchase orders
    // count towards the quantity on order only when countOnOrder is set. False when the store failed.
    std::function<bool(store::TFCoreDataAccess&, int16_t item, DateType date, bool countOnOrder,
                       ItemInvFigures& out)>
        invDataOn;
    // Regenerates the whole history of one item (its lines corrected where their cost is out of date).
    std::function<bool(store::TFCoreDataAccess&, int16_t item)> regen;
    // Rebuilds every item's history from the stored lines, changing no line.
    std::function<bool(store::TFCoreDataAccess&)> rebuildAll;
};

ItemHistHookTable& ItemHistHooks();
void ItemHistResetHooks();

// History upkeep is switched off around bulk changes (each followed by a regeneration). The switch is
// one for the whole program and starts on.
void ItemHistDisable();
void ItemHistEnable();
bool ItemHistIsEnabled();

// The item's figures at the end of the date. Any of the outputs may be null. False when the store
// failed; the outputs then hold the figures of an item without lines.
bool ItemHistInvDataOn(store::TFCoreDataAccess& connection, int16_t item, DateType date, BalType* qtyOnOrder,
                       BalType* qtyOnHand, BalType* valOnHand, BalType* avgCost);
// The figures of an item without lines: zero quantities, its unit cost as average cost.
ItemInvFigures ItemHistEmptyFigures(const Item* item);
// Rebuilds one item's history; true when nothing failed (also without a history keeper).
bool ItemHistRegen(EdListConnection* connection, int16_t item);
bool ItemHistRegen(store::TFCoreDataAccess& connection, int16_t item);
