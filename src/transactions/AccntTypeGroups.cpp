/*
 * Decides whether an account type or item type falls in a group: account groups are looked up as
 * bit masks in a table, item groups are spelled out in a switch. During static initialisation two
 * wrapper functions are installed as the list engine's matchers. They check the range of the type
 * first, so a value that is no type gives false there, while a direct call with too high a type
 * reports an error.
 */
#include "transactions/AccntTypeGroups.h"

#include "core/ErrorHandler.h"
#include "lists/EdListSearch.h"

#include <array>

namespace {

inline constexpr int16_t kLastAccountType = 15;
inline constexpr int16_t kLastItemType = 16;
// Account groups below 16 name a single type; 16 is the first real group and so the base for
// indexing the account table.
inline constexpr int16_t kEveryTypeGroup = 16;

// Bit t set: account type t belongs to the group. Groups 33 to 35 are bit sets of accounts, not types.
constexpr uint16_t types(std::initializer_list<int> list) {
    uint16_t bits = 0;
    for (int t : list)
        bits = uint16_t(bits | (1u << t));
    return bits;
}
constexpr uint16_t range(int from, int to) {
    uint16_t bits = 0;
    for (int t = from; t <= to; ++t)
        bits = uint16_t(bits | (1u << t));
    return bits;
}

// Entry n holds group n + 16, so the order is fixed: types({0, 1, 5}) at index 12 is group 28 and
// has the value 1 + 2 + 32 = 35.
constexpr std::array<uint16_t, 23> kAccountGroups = {
    range(0, 15),                       // 16
    range(0, 9),                        // 17: the reconcilable types
    range(0, 4),                        // 18
    range(0, 2),                        // 19
    range(5, 14),                       // 20
    range(5, 8),                        // 21
    range(5, 7),                        // 22
    range(9, 14),                       // 23
    range(10, 14),                      // 24
    range(10, 12),                      // 25
    types({10, 11}),                    // 26
    types({13, 14}),                    // 27
    types({0, 1, 5}),                   // 28
    types({10, 11, 13}),                // 29
    types({12, 14}),                    // 30
    types({2, 12, 14}),                 // 31
    types({5, 6}),                      // 32
    0,                                  // 33
    0,                                  // 34
    0,                                  // 35
    types({1, 5}),                      // 36
    types({2, 3, 4, 7, 8, 11, 12, 14}), // 37
    range(1, 14),                       // 38
};

// The list engine's sorts and searches compare a type with a group; a value that is no type at all (two
// groups compared) simply does not match there.
bool accountTypeMatcher(int16_t type, int16_t group) {
    return type >= 0 && type <= kLastAccountType && DoAccntTypesMatch(type, group);
}
bool itemTypeMatcher(int16_t type, int16_t group) {
    return type >= 0 && type <= kLastItemType && DoItemTypesMatch(type, group);
}

const bool registered = [] {
    EdListTypeMatch().accounts = accountTypeMatcher;
    EdListTypeMatch().items = itemTypeMatcher;
    return true;
}();

} // namespace

bool DoAccntTypesMatch(int16_t accountType, int16_t group) {
    if (accountType > kLastAccountType) {
        TF_ERROR(kTypeGroupErrBadType, accountType, 0);
        return false;
    }
    if (accountType < 0 || group < 0)
        return false;
    if (group <= kLastAccountType)
        return accountType == group;
    // The size check turns away groups above 38: group 39 gives index 23, just past the table, and
    // the bit test is skipped.
    const size_t g = size_t(group - kEveryTypeGroup);
    return g < kAccountGroups.size() && (kAccountGroups[g] & (1u << accountType)) != 0;
}

bool DoItemTypesMatch(int16_t itemType, int16_t group) {
    if (itemType > kLastItemType) {
        TF_ERROR(kTypeGroupErrBadType, itemType, 0);
        return false;
    }
    if (itemType < 0)
        return false;
    // Equality comes before the switch, so types 13, 14 and 15 match the group of their own number
    // although the ranges below stop at 5, 7 and 10.
    if (itemType == group)
        return true;
    switch (group) {
    case 13:
        return itemType <= 5;
    case 14:
        return itemType <= 7;
    case 15:
        return itemType <= 10;
    case kEveryTypeGroup:
        return true;
    case 17:
        return itemType == 10 || itemType == 11;
    case 18:
        return itemType <= 9;
    default:
        return false;
    }
}
