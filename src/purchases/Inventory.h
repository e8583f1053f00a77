#pragma once

// The inventory's say over its menu commands: the purchase-order, receiving and adjustment commands
// follow the company's inventory preference; other commands are left to the next validator.

#include <cstdint>

class TFMenuItem;

namespace Inventory {
// True enables the item; false leaves the decision to the next validator.
bool validateUserInterfaceItem(TFMenuItem& item);
} // namespace Inventory

// Registers the validator as the menu's inventory slot.
void InstallInventoryMenuValidator();
