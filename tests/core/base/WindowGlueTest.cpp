/*
 * Checks small helpers around windows: flags kept per window object, check mark images and their
 * placement, font records converted in both directions, and a replaceable notepad opener. The font
 * test relies on the record's fixed-size name field, which limits names to 255 bytes. The opener
 * stays set until replaced, so the last test removes it.
 */
#include "core/base/WindowGlue.h"

#include <QFileInfo>
#include <QObject>
#include <QPainter>

#include <cstring>

#include <gtest/gtest.h>

TEST(WindowGlueTest, FlagsLiveOnTheWindowAndReadFalseUnset) {
    QObject window, other;
    EXPECT_FALSE(needsPositioning(&window) || isUnstable(&window) || isWindowSizeUnspecified(&window));
    setNeedsPositioning(&window, true);
    setIsUnstable(&window, true);
    EXPECT_TRUE(needsPositioning(&window));
    EXPECT_TRUE(isUnstable(&window));
    EXPECT_FALSE(isWindowSizeUnspecified(&window));
    EXPECT_FALSE(needsPositioning(&other));
    setIsUnstable(&window, false);
    EXPECT_FALSE(isUnstable(&window));
    // A missing window reads like one with the flag unset.
    EXPECT_FALSE(isUnstable(nullptr));
}

TEST(WindowGlueTest, CheckMarks) {
    // Equal cache keys mean the same shared image, so style 7 yields the very mark of style 4.
    EXPECT_EQ(CheckMarkForStyle(7).cacheKey(), CheckMarkForStyle(4).cacheKey());
    EXPECT_NE(CheckMarkForStyle(1).cacheKey(), CheckMarkForStyle(4).cacheKey());
    EXPECT_NE(CheckMarkForStyle(1), CheckMarkForStyle(2));

    // Drawn at its own size in the middle of the rectangle.
    QImage mark(4, 4, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::red);
    QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        // The inner braces end the painter before the canvas is read.
        QPainter p(&canvas);
        // Centring gives x = (20 - 4) / 2 = 8 and y = (10 - 4) / 2 = 3, so the mark covers 8 to 11
        // across and 3 to 6 down; the pixels just outside must stay white.
        DrawCheckInRect(p, QRectF(0, 0, 20, 10), mark);
    }
    EXPECT_EQ(canvas.pixelColor(8, 3), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(11, 6), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(7, 3), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(8, 7), QColor(Qt::white));
}

TEST(WindowGlueTest, FontRecords) {
    PRLOGFONT record;
    record.lfHeight = 12;
    record.lfWeight = 1;
    record.lfUnderline = 1;
    record.lfExtended = 1;
    std::strcpy(record.lfFaceName, "Helvetica");
    const MLogFont font = PRLogfontToLogfont(record);
    EXPECT_EQ(font.lfWeight, 1);
    EXPECT_TRUE(font.lfUnderline && font.lfExtended && !font.lfItalic);
    EXPECT_EQ(font.lfFaceName, QStringLiteral("Helvetica"));

    MLogFont wide = font;
    wide.lfHeight = 10.75;
    wide.lfWeight = 6; // lowest bit clear: not bold
    wide.lfFaceName = QString(300, QLatin1Char('F'));
    PRLOGFONT back;
    LogfontToPRLogfont(&back, wide);
    // The height loses its fraction: 10.75 becomes 10.
    EXPECT_EQ(back.lfHeight, 10);
    EXPECT_EQ(back.lfWeight, 0);
    EXPECT_EQ(std::strlen(back.lfFaceName), 255u);

    wide.lfFaceName = QString(254, QLatin1Char('F')) + QString::fromUtf8("\u00e9\u00e9"); // 254 + 2 + 2 bytes
    LogfontToPRLogfont(&back, wide);
    EXPECT_EQ(std::strlen(back.lfFaceName), 254u); // a character is never cut in two
}

TEST(WindowGlueTest, SmallHelpers) {
    EXPECT_EQ(Util::StripPassword(QStringLiteral(" \tse cret\n")), QStringLiteral("se cret"));
    EXPECT_TRUE(QFileInfo::exists(Util::GetAppResourceNSURL().toLocalFile()));
    EXPECT_FALSE(Util::AnyWindowsOpen());
    int16_t w = 0, h = 0;
    GlueGetIconSize(&w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);

    int32_t opened = 0;
    Notepad(nullptr, 0, 5); // no opener: nothing happens
    // The lambda writes to the local opened, so the opener has to be cleared before that goes out
    // of scope.
    SetNotepadOpener([&](TFWindowRef, int32_t recNum) { opened = recNum; });
    Notepad(nullptr, 0, 42);
    EXPECT_EQ(opened, 42);
    SetNotepadOpener({});
}
