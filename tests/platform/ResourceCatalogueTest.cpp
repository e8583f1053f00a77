/*
 * Checks lookups in a resource table keyed by four-character type and numeric id. A known string
 * list is compared byte by byte, while absent keys must give a null pointer. The last test also
 * pins the order of the whole table, by type first and by id within a type.
 */
#include "platform/ResourceCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ResourceCatalogue, FindsCompiledStringListAndItsPackedBytes) {
    const ResourceRef* r = ResourceCatalogue::find(ResourceCatalogue::fourCC("QSTR"), 1500);
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->bytes.size(), 6u);
    // First entry: big-endian string number 1, then "Yes" and its NUL, which end at an even offset.
    EXPECT_EQ(r->bytes[0], 0);
    EXPECT_EQ(r->bytes[1], 1);
    EXPECT_EQ(r->bytes[2], 'Y');
    EXPECT_EQ(r->bytes[3], 'e');
    EXPECT_EQ(r->bytes[4], 's');
    EXPECT_EQ(r->bytes[5], 0);
    // The list ends with 0xFFFF.
    EXPECT_EQ(r->bytes[r->bytes.size() - 2], 0xFF);
    EXPECT_EQ(r->bytes[r->bytes.size() - 1], 0xFF);
    EXPECT_EQ(r->bytes.size() % 2, 0u);
}

TEST(ResourceCatalogue, MissingResourceIsNullAndTableIsSorted) {
    // The first lookup misses on the id alone, the second on the type alone.
    EXPECT_EQ(ResourceCatalogue::find(ResourceCatalogue::fourCC("QSTR"), -7), nullptr);
    EXPECT_EQ(ResourceCatalogue::find(ResourceCatalogue::fourCC("NONE"), 1500), nullptr);
    auto all = ResourceCatalogue::all();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const ResourceRef& a, const ResourceRef& b) {
        return a.type != b.type ? a.type < b.type : a.id < b.id;
    }));
}
