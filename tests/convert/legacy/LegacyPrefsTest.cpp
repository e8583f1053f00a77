// Font descriptions of the preference layouts copied between the editions' units.

#include "dict/PrefRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Both copies drop the sign of height and weight. With scaling, the height is also multiplied by
// 4/3, so -12 becomes 16, and 12 without it.
TEST(LegacyPrefs, FontDescriptionsCopyWithAndWithoutScale) {
    GlueDiskFontInfo source;
    source.height = -12;
    source.weight = -700;
    std::memset(source.faceName, 'A', sizeof source.faceName); // no terminator in the source
    source.pitchFamily = 0x31;
    source.red = 1;
    source.green = 2;
    source.blue = 3;
    source.flgs = 0x1F3;
    GlueDiskFontInfo scaled, plain;
    CopyGlueDiskFontInfo(&scaled, source, true);
    CopyGlueDiskFontInfo(&plain, source, false);
    EXPECT_EQ(scaled.height, 16);
    EXPECT_EQ(plain.height, 12);
    EXPECT_EQ(scaled.weight, 700);
    // The source fills its whole field with letters. The copy keeps 40 of them and ends the name
    // at index 40, so it can be read as a C string.
    EXPECT_EQ(strnlen(scaled.faceName, sizeof scaled.faceName), 40u);
    EXPECT_EQ(scaled.faceName[40], '\0');
    EXPECT_EQ(scaled.pitchFamily, 0x31);
    EXPECT_EQ(scaled.blue, 3);
    EXPECT_EQ(scaled.flgs, 0x1F3);
    source.height = 10; // 13.33 rounds to 13
    CopyGlueDiskFontInfo(&scaled, source, true);
    EXPECT_EQ(scaled.height, 13);
}

} // namespace
