/*
 * Decides which purchase and inventory menu commands are enabled, by command tag. The installer
 * puts this check into the shared menu handlers, where true and false arrive as 1 and 0. Inventory
 * counts as off while there are no preferences to read.
 */
#include "purchases/Inventory.h"

#include "app/base/MenuModel.h"
#include "app/document/MenuCommands.h"
#include "core/base/Undo.h"
#include "prefs/Prefs.h"

namespace {

constexpr int16_t kTitleInventoryOff = 214;
constexpr int16_t kTitleInventoryOn = 215;

bool inventoryOn() {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->inventory();
}

} // namespace

bool Inventory::validateUserInterfaceItem(TFMenuItem& item) {
    const auto& modal = menuCommandServices().modalWindowIsUp;
    if (modal && modal()) {
        return false;
    }
    switch (item.tag()) {
    case 156:
        if (item.canTakeTitle()) {
            item.setTitle(
                MenuItemNSStringWithIndex(0, 0, inventoryOn() ? kTitleInventoryOn : kTitleInventoryOff));
        }
        // Only the title is handled for this tag; enabling it is left to the next validator.
        return false;
    case 260:
    case 261:
    case 263:
    case 264:
    case 265:
    case 285:
        return inventoryOn();
    case 273:
    case 277:
        return true;
    default:
        return false;
    }
}

void InstallInventoryMenuValidator() {
    MenuCommandHandlers::shared().inventoryValidate = [](TFMenuItem& item) -> int8_t {
        return Inventory::validateUserInterfaceItem(item) ? 1 : 0;
    };
}
