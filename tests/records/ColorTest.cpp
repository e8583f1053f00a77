/*
 * Converts between 16-bit RGB triples and QColor, and checks the ARGB text and the colour
 * comparison.
 */
#include "records/RGBColor.h"

#include <gtest/gtest.h>

TEST(RGBColor, ConversionsBothWays) {
    EXPECT_EQ(tfColorWithRGBRed(0, 0, 0), QColor(Qt::black));
    EXPECT_EQ(tfColorWithRGBRed(65535, 65535, 65535), QColor(Qt::white));
    // One step of a 16-bit channel must survive; rounded to 8 bits it would turn into plain black.
    const QColor almostBlack = tfColorWithRGBRed(0, 0, 1);
    EXPECT_NE(almostBlack, QColor(Qt::black));
    EXPECT_EQ(RGBColorOf(almostBlack), (RGBColor{0, 0, 1}));
    for (const RGBColor c : {RGBColor{1, 2, 3}, RGBColor{65535, 0, 32768}, RGBColor{12345, 54321, 65534}}) {
        EXPECT_EQ(RGBColorOf(tfColorWithRGBColor(c)), c);
    }
    EXPECT_EQ(RGBColorOf(QColor()), RGBColor{});
}

TEST(RGBColor, ArgbTextAndEquality) {
    EXPECT_EQ(argbString(QColor(255, 0, 0)), QStringLiteral("ffff0000"));
    EXPECT_EQ(argbString(QColor(0, 0, 128, 0)), QStringLiteral("00000080"));
    EXPECT_TRUE(argbString(QColor()).isEmpty());
    EXPECT_TRUE(isEqualColor(QColor::fromRgbF(1, 1, 1), QColor(Qt::white)));
    // QColor's own == also compares the colour model, so an HSV red and an RGB red differ there
    // but must match here.
    EXPECT_TRUE(isEqualColor(QColor::fromHsv(0, 255, 255), QColor(255, 0, 0)));
    EXPECT_FALSE(isEqualColor(tfColorWithRGBRed(0, 0, 1), QColor(Qt::black)));
}
