/*
 * Forwards history requests to the functions in one shared hook table and supplies fallback
 * answers where a hook is empty. ItemHistInvDataOn collects the figures in a local set and then
 * copies out those the caller asked for. The enable switch is a plain flag, not a counter, so one
 * ItemHistEnable ends however many ItemHistDisable calls came before it.
 */
#include "lists/kinds/ItemHistHooks.h"

#include "lists/engine/EdList.h"
#include "lists/engine/EdListCompanyStore.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "store/TFCoreDataAccessHelper.h"

namespace {
bool gDisabled = false;

const Item* listItem(int16_t item) {
    EdListType* list = EdListTypeToList(kItemsListID);
    if (!list || item <= 0 || item > list->HighestUsedRecNum()) {
        return nullptr;
    }
    return dynamic_cast<const Item*>(list->GetElement(item));
}
} // namespace

ItemHistHookTable& ItemHistHooks() {
    static ItemHistHookTable table;
    return table;
}

void ItemHistResetHooks() {
    ItemHistHooks() = ItemHistHookTable();
}

void ItemHistDisable() {
    gDisabled = true;
}

void ItemHistEnable() {
    gDisabled = false;
}

bool ItemHistIsEnabled() {
    return !gDisabled;
}

ItemInvFigures ItemHistEmptyFigures(const Item* item) {
    ItemInvFigures f;
    f.qtyOnOrder.SetZeroQty();
    f.qtyOnHand.SetZeroQty();
    f.valOnHand.SetZeroQty();
    // The unit cost is turned into the quantity representation that the other figures use; a
    // missing item or an empty cost gives zero.
    if (item && item->unitCost && !item->unitCost->bal().IsEmpty()) {
        f.avgCost = Bal2Qnty(item->unitCost->bal());
    } else {
        f.avgCost.SetZeroQty();
    }
    return f;
}

bool ItemHistInvDataOn(store::TFCoreDataAccess& connection, int16_t item, DateType date, BalType* qtyOnOrder,
                       BalType* qtyOnHand, BalType* valOnHand, BalType* avgCost) {
    ItemInvFigures f;
    bool ok = true;
    if (const auto& hook = ItemHistHooks().invDataOn) {
        // Asking for qtyOnOrder is what makes the hook count purchase orders.
        ok = hook(connection, item, date, qtyOnOrder != nullptr, f);
        if (!ok) {
            // Whatever a failing hook left in f is replaced, here with a zero average cost as
            // well, since no item is passed.
            f = ItemHistEmptyFigures(nullptr);
        }
    } else {
        f = ItemHistEmptyFigures(listItem(item));
    }
    if (qtyOnOrder) {
        *qtyOnOrder = f.qtyOnOrder;
    }
    if (qtyOnHand) {
        *qtyOnHand = f.qtyOnHand;
    }
    if (valOnHand) {
        *valOnHand = f.valOnHand;
    }
    if (avgCost) {
        *avgCost = f.avgCost;
    }
    return ok;
}

bool ItemHistRegen(store::TFCoreDataAccess& connection, int16_t item) {
    const auto& hook = ItemHistHooks().regen;
    return !hook || hook(connection, item);
}

bool ItemHistRegen(EdListConnection* connection, int16_t item) {
    store::TFCoreDataAccess* access = EdListStoreAccess(connection);
    // Without a store there is nothing to rebuild, which counts as success.
    return !access || ItemHistRegen(*access, item);
}
