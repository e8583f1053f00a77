/*
 * Checks helpers for 16- and 32-bit words, two vector wrappers and a configuration code. The code
 * is built in two steps that are tested apart: machine facts are packed into bit fields of one
 * 32-bit value, and that value is then printed as grouped decimal digits.
 */
#include "core/base/BitWords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(BitWordsTest, WordOperations) {
    // Rounds up to a power of two and holds the answer between 1 and 8192, so -3 gives 1 and 20000
    // gives 8192.
    const std::pair<int16_t, int16_t> powers[] = {{-3, 1}, {0, 1},       {1, 1},       {2, 2},       {5, 8},
                                                  {8, 8},  {4097, 8192}, {8192, 8192}, {20000, 8192}};
    for (auto [n, p] : powers)
        EXPECT_EQ(PowerOfTwo(n), p) << n;

    uint16_t word = 0xFF00;
    // Bits under the mask come from the value, the others stay: 0xFF00 keeps 0xF000, 0x1234
    // supplies 0x0204, together 0xF204.
    EXPECT_EQ(SetWordBits(&word, 0x0F0F, 0x1234), 0xF204);
    EXPECT_EQ(word, 0xF204);
    EXPECT_EQ(SetWordBit(&word, 0x0011, true), 0xF215);
    EXPECT_EQ(SetWordBit(&word, 0xF000, false), 0x0215);

    // The position is that of the lowest set bit, counted from 1, with 0 for no bit: 12 is binary
    // 1100, so its answer is 3.
    const std::pair<uint32_t, int16_t> positions[] = {{0, 0}, {1, 1}, {12, 3}, {0x80000000u, 32}};
    for (auto [v, pos] : positions)
        EXPECT_EQ(GetLongBitPos(v), pos) << v;
}

TEST(BitWordsTest, Vectors) {
    VectorGlueBase<int> refs;
    refs.push_back(std::make_shared<int>(1));
    refs.resize(3);
    refs[2] = std::make_shared<int>(3);
    EXPECT_EQ(refs.size(), 3u);
    // Slot 1 was left null by resize; compact drops it and moves the 3 down to index 1.
    refs.compact();
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(*refs[1], 3);

    VectorGlueBaseNSObject<int> objects;
    EXPECT_GE(objects.capacity(), 256u);
    objects.push_back(7);
    objects.resize(10);
    // For plain values the nine elements added by resize count as empty, so the 7 alone remains.
    objects.compact();
    EXPECT_EQ(objects.size(), 1u);
    objects.clear();
    EXPECT_TRUE(objects.empty());
}

TEST(BitWordsTest, ConfigurationCode) {
    char buffer[256];
    memset(buffer, 'x', sizeof buffer);
    // Dashes follow the fifth and ninth digits, but only if more digits come: 12345 has none.
    const std::pair<uint32_t, std::string> texts[] = {
        {0xE0000000u, "37580-9638-4"}, {12345, "12345"}, {123456, "12345-6"}, {0, "0"}};
    for (const auto& [value, text] : texts)
        EXPECT_EQ(std::string(FormatConfigCode(value, buffer, sizeof buffer)), text);

    // Classic facts land in their buckets; facts of other machines in the "other" ones.
    ConfigFacts classic;
    classic.systemVersion = 0x0755;
    classic.processor = 4;
    classic.memoryBytes = 12u * 1024 * 1024;
    classic.mainScreenDepth = 4;
    classic.maxScreenDepth = 8;
    classic.startupVolumeBytes = 100u * 1024 * 1024;
    EXPECT_EQ(ConfigCodeValue(classic),
              (3u << 29) | (4u << 25) | (4u << 22) | (91u << 15) | (2u << 13) | (3u << 11) | (2u << 8));
    ConfigFacts other;
    other.systemVersion = 0x1000;
    other.processor = 9;
    EXPECT_EQ(ConfigCodeValue(other), (7u << 29) | (15u << 25) | (91u << 15) | (1u << 11));
    EXPECT_EQ(ConfigCodeValue(ConfigFacts{}), (91u << 15) | (1u << 11));

    const uint32_t here = ConfigCodeValue(CurrentConfigFacts());
    EXPECT_EQ(here >> 29, 7u);
    EXPECT_EQ((here >> 25) & 15, 15u);
    EXPECT_EQ((here >> 22) & 7, 7u); // any machine that runs this has 32 MiB
    // Both calls write to the same buffer, so each result is copied into its own string before the
    // comparison.
    EXPECT_EQ(std::string(GetConfigCode(buffer)), std::string(FormatConfigCode(here, buffer, 256)));
}
