#pragma once

// Account-type and item-type groups: whether an account type or an item type belongs to a group that a
// filter or a list criterion names (a single type, all bank types, all expense types ...).

#include <cstdint>

// Location code of a type outside the types a group can hold.
inline constexpr int16_t kTypeGroupErrBadType = 121;

// True when the account type (0..15) belongs to the account-type group (0..38). An account type above 15
// is an internal error that ends the program.
bool DoAccntTypesMatch(int16_t accountType, int16_t group);
// True when the item type (0..16) belongs to the item-type group. An item type above 16 is an internal
// error that ends the program.
bool DoItemTypesMatch(int16_t itemType, int16_t group);
