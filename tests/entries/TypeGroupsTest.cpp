// Account-type and item-type groups, and their use by the list engine's type comparisons.

#include "lists/engine/EdListSearch.h"
#include "transactions/engine/AccntTypeGroups.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Finds a group's members by trying the account types 0 to 15 one by one. A plain type passed as
// the group gives a set with itself alone, as the rows for 0, 7 and 15 show.
std::set<int> accountTypesOf(int group) {
    std::set<int> out;
    for (int16_t t = 0; t <= 15; ++t)
        if (DoAccntTypesMatch(t, int16_t(group)))
            out.insert(t);
    return out;
}

// Goes up to 16 here, so that a group numbered 13 to 16 can be found to contain its own number.
std::set<int> itemTypesOf(int group) {
    std::set<int> out;
    for (int16_t t = 0; t <= 16; ++t)
        if (DoItemTypesMatch(t, int16_t(group)))
            out.insert(t);
    return out;
}

// Both ends are included: range(0, 2) is {0, 1, 2}.
std::set<int> range(int from, int to) {
    std::set<int> out;
    for (int t = from; t <= to; ++t)
        out.insert(t);
    return out;
}

TEST(TypeGroups, AccountGroupsHoldTheirTypes) {
    struct Row {
        int group;
        std::set<int> types;
    };
    // Type 15 belongs to group 16 but to none of the other groups listed: 17 ends at 9 and 24 at
    // 14. An empty set means that the number matches no type at all.
    const Row rows[] = {
        {0, {0}},
        {7, {7}},
        {15, {15}},
        {16, range(0, 15)},
        {17, range(0, 9)},
        {18, range(0, 4)},
        {19, range(0, 2)},
        {20, range(5, 14)},
        {21, range(5, 8)},
        {22, range(5, 7)},
        {23, range(9, 14)},
        {24, range(10, 14)},
        {25, range(10, 12)},
        {26, {10, 11}},
        {27, {13, 14}},
        {28, {0, 1, 5}},
        {29, {10, 11, 13}},
        {30, {12, 14}},
        {31, {2, 12, 14}},
        {32, {5, 6}},
        {33, {}},
        {34, {}},
        {35, {}},
        {36, {1, 5}},
        {37, {2, 3, 4, 7, 8, 11, 12, 14}},
        {38, range(1, 14)},
        {39, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(accountTypesOf(r.group), r.types) << "group " << r.group;
}

TEST(TypeGroups, ItemGroupsHoldTheirTypes) {
    struct Row {
        int group;
        std::set<int> types;
    };
    // A group always holds the item type of its own number.
    auto with = [](std::set<int> s, int t) {
        // Group 13 thus becomes 0 to 5 and 13, leaving out 6 to 12.
        s.insert(t);
        return s;
    };
    const Row rows[] = {
        {1, {1}},
        {12, {12}},
        {13, with(range(0, 5), 13)},
        {14, with(range(0, 7), 14)},
        {15, with(range(0, 10), 15)},
        {16, range(0, 16)},
        {17, {10, 11}},
        {18, range(0, 9)},
        {19, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(itemTypesOf(r.group), r.types) << "group " << r.group;
}

TEST(TypeGroups, TheListEngineComparesTypesWithGroups) {
    // A search key holding a group sorts together with every type of the group.
    EXPECT_EQ(AccntTypeCompare(17, 4), 0);
    // The group may stand on either side: 17 holds 0 to 9, so it equals 4 in both orders.
    EXPECT_EQ(AccntTypeCompare(4, 17), 0);
    // Group 18 ends at 4, so type 7 is outside it and must not compare as equal.
    EXPECT_NE(AccntTypeCompare(18, 7), 0);
    EXPECT_EQ(ItemTypeCompare(13, 2), 0);
    EXPECT_NE(ItemTypeCompare(13, 7), 0);
    // Two plain types still order by number.
    EXPECT_LT(AccntTypeCompare(2, 3), 0);
    EXPECT_EQ(AccntTypeCompare(3, 3), 0);
}

} // namespace
