/*
 * Checks the tables of colours, pens, brushes and fonts that the drawing layer hands out as small
 * numbers, which callers pass back to look an object up. The fixture runs CQ_Init before each
 * test, so program colours begin at 12, pens at 4, and brushes and fonts at 7. Inside a test the
 * order of calls matters, because the exact numbers expected depend on what was made or destroyed
 * earlier in the same body. Towards the end, the counters and the colour table are driven to their
 * limits, where an alert recorder in the fixture shows what was reported.
 */
#include "printing/engine/DrawingObjects.h"

#include "../PinnedFont.h"
#include "core/base/AlertService.h"
#include "records/RGBColor.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

class DrawingObjects : public ::testing::Test {
protected:
    // 11 is the number of the last fixed colour. A fatal failure here makes gtest skip the test
    // body, so no test runs on a half-built table.
    void SetUp() override { ASSERT_EQ(CQ_Init(), 11); }

    // Declared before the scope object that takes its address: members are destroyed in reverse
    // order, so the recorder outlives its user.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

// Channels are 16 bits wide, 0 to 65535, not the 0 to 255 of QColor's integer constructor; 0x8000
// is about half intensity.
QColor rgb(uint16_t r, uint16_t g, uint16_t b) {
    return tfColorWithRGBRed(r, g, b);
}

} // namespace

TEST_F(DrawingObjects, ProgramColoursStartAtTwelveAndReuseTheHighestFreeOne) {
    EXPECT_EQ(CQ_CreatePeloraColor(QColor(Qt::red), 1), 12);
    EXPECT_EQ(CQ_CreatePeloraColor(QColor(Qt::green), 1), 13);
    EXPECT_EQ(CQ_CreatePeloraColor(QColor(Qt::blue), 1), 14);
    // With 12 and 13 freed and 14 still in use, the next three requests give 13, then 12, and then
    // 15, because no free element is left and the table has to grow.
    CQ_DestroyPeloraColor(12);
    CQ_DestroyPeloraColor(13);
    EXPECT_EQ(CQ_CreatePeloraColor(QColor(Qt::cyan), 0), 13);
    EXPECT_EQ(CQ_CreatePeloraColor(QColor(Qt::cyan), 0), 12);
    EXPECT_EQ(CQ_CreatePeloraColor(QColor(Qt::cyan), 0), 15);

    // The fixed colours cannot be destroyed.
    CQ_DestroyPeloraColor(11);
    // -1 lies below the table and 300 beyond its last element, which is 15 here; neither call may
    // disturb an existing colour.
    CQ_DestroyPeloraColor(-1);
    CQ_DestroyPeloraColor(300);
    EXPECT_TRUE(CQ_ColorElement(11)->used);
    EXPECT_EQ(CQ_colorWithPeloraColor(11), rgb(60671, 62207, 65023));
}

TEST_F(DrawingObjects, TheFixedColoursInTheirOrder) {
    struct Row {
        int16_t id;
        QColor color;
        int32_t mono;
    };
    // Elements 5, 7 and 10 follow the desktop's palette, so their expected values are read from
    // that palette at run time instead of being written as numbers.
    const Row rows[] = {
        {0, QColor(Qt::black), 1},
        {1, rgb(40960, 40960, 40960), 1},
        {2, rgb(0xD000, 0xD000, 0xD000), 0},
        {3, rgb(0xE8E8, 0xE8E8, 0xE8E8), 0},
        {4, rgb(0xEEEE, 0xEEEE, 0xEEEE), 0},
        {5, QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText), 1},
        {6, QColor(Qt::white), 0},
        {7, QGuiApplication::palette().color(QPalette::Active, QPalette::Text), 1},
        {8, QColor(Qt::blue), 1},
        {9, QColor(Qt::red), 1},
        {10, QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText), 1},
        {11, rgb(60671, 62207, 65023), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const std::optional<ColorListElement> e = CQ_ColorElement(row.id);
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->used);
        EXPECT_TRUE(isEqualColor(e->color, row.color));
        EXPECT_EQ(e->monoColor, row.mono);
        // 0 means that no brush or pen has been made for the colour yet; the first request for one
        // makes it.
        EXPECT_EQ(e->hBrush, 0);
        EXPECT_EQ(e->hPen, 0);
    }
    // Before a program colour is made, 12 has no element at all. That differs from a destroyed
    // colour, whose element still exists with used set to false.
    EXPECT_FALSE(CQ_ColorElement(12));
}

TEST_F(DrawingObjects, SettingAFixedColourMakesANewOne) {
    const QColor five = CQ_colorWithPeloraColor(5);
    // A fixed colour stays as it was and the value goes into a new element, so a caller has to
    // keep the number returned, not the one it passed in.
    EXPECT_EQ(CQ_SetPeloraColor(5, QColor(Qt::magenta), 1), 12);
    EXPECT_EQ(CQ_colorWithPeloraColor(5), five);
    EXPECT_EQ(CQ_colorWithPeloraColor(12), QColor(Qt::magenta));

    // A program colour is changed in place and its own number comes back, so numbers held
    // elsewhere now show the new colour.
    EXPECT_EQ(CQ_SetPeloraColor(12, QColor(Qt::yellow), 0), 12);
    EXPECT_EQ(CQ_colorWithPeloraColor(12), QColor(Qt::yellow));
    EXPECT_EQ(CQ_ColorElement(12)->monoColor, 0);

    CQ_DestroyPeloraColor(12);
    // -1 reports that nothing could be set: for a freed element, for a negative number and for a
    // number beyond the table.
    EXPECT_EQ(CQ_SetPeloraColor(12, QColor(Qt::yellow), 0), -1);
    EXPECT_EQ(CQ_SetPeloraColor(-2, QColor(Qt::yellow), 0), -1);
    EXPECT_EQ(CQ_SetPeloraColor(40, QColor(Qt::yellow), 0), -1);
}

TEST_F(DrawingObjects, SameColourIsNoOnceAfterEachChange) {
    const int16_t id = CQ_CreatePeloraColor(QColor(Qt::red), 1);
    ASSERT_EQ(id, 12);
    // Asking has a side effect. The first comparison after a colour is made or changed answers
    // false even for equal numbers, and only the following ones answer true, so the order of these
    // calls is part of the check.
    EXPECT_FALSE(CQ_IsSameColor(12, 12));
    EXPECT_TRUE(CQ_IsSameColor(12, 12));
    EXPECT_TRUE(CQ_IsSameColor(12, 12));
    CQ_SetPeloraColor(12, QColor(Qt::green), 1);
    EXPECT_FALSE(CQ_IsSameColor(12, 12));
    EXPECT_TRUE(CQ_IsSameColor(12, 12));

    EXPECT_FALSE(CQ_IsSameColor(12, 11));
    EXPECT_FALSE(CQ_IsSameColor(0, 0)); // only numbers above 0
    EXPECT_FALSE(CQ_IsSameColor(-2, -2));
    // 99 is above 0 but has no element, so equal numbers alone are not enough for a true answer.
    EXPECT_FALSE(CQ_IsSameColor(99, 99));
}

TEST_F(DrawingObjects, AColoursPenIsMadeOnceAndAgainAfterTheColourChanges) {
    const int16_t id = CQ_CreatePeloraColor(QColor(Qt::red), 1);
    const uint16_t pen = CQ_GetPeloraPen(id);
    ASSERT_NE(pen, 0);
    // A second request gives the same number: the pen is kept with the colour, and repeated
    // drawing does not use up pen numbers.
    EXPECT_EQ(CQ_GetPeloraPen(id), pen);
    const std::optional<MLogPen> logPen = CQ_GetLogPen(pen);
    ASSERT_TRUE(logPen);
    EXPECT_EQ(logPen->color, QColor(Qt::red));
    EXPECT_EQ(logPen->size, QSizeF(1, 1));
    EXPECT_EQ(logPen->style, kPenStyleSolid);

    const uint16_t brush = CQ_GetPeloraBrush(id);
    ASSERT_NE(brush, 0);
    EXPECT_EQ(CQ_GetPeloraBrush(id), brush);

    // Changing the colour discards the pen and brush made from it. Numbers fetched earlier no
    // longer resolve, so callers must ask for them again after a change.
    CQ_SetPeloraColor(id, QColor(Qt::green), 1);
    EXPECT_FALSE(CQ_GetLogPen(pen));
    EXPECT_FALSE(CQ_GetLogBrush(brush));
    const uint16_t newPen = CQ_GetPeloraPen(id);
    EXPECT_NE(newPen, pen);
    EXPECT_EQ(CQ_GetLogPen(newPen)->color, QColor(Qt::green));
    EXPECT_EQ(CQ_GetLogBrush(CQ_GetPeloraBrush(id))->lbColor, QColor(Qt::green));

    // Releasing empties the pen's slot and also sets the element's hPen back to 0, so the colour
    // does not keep a number that resolves to nothing.
    CQ_ReleasePeloraPen(id);
    EXPECT_FALSE(CQ_GetLogPen(newPen));
    EXPECT_EQ(CQ_ColorElement(id)->hPen, 0);

    // Destroying the colour empties its brush's slot too.
    const uint16_t lastBrush = CQ_GetPeloraBrush(id);
    CQ_DestroyPeloraColor(id);
    EXPECT_FALSE(CQ_GetLogBrush(lastBrush));
    // The element outlives the colour: it stays in the table, unused, reset to black and marked as
    // changed, until a new colour takes it over.
    const std::optional<ColorListElement> gone = CQ_ColorElement(id);
    EXPECT_FALSE(gone->used);
    EXPECT_TRUE(gone->colorChanged);
    EXPECT_EQ(gone->color, QColor(Qt::black));

    // Fixed colours keep their pens: releasing works only above 10.
    const uint16_t fixedPen = CQ_GetPeloraPen(9);
    CQ_ReleasePeloraPen(9);
    EXPECT_TRUE(CQ_GetLogPen(fixedPen));
}

TEST_F(DrawingObjects, SpecialOutOfRangeAndFreeNumbers) {
    // Red becomes 12 and stays; green becomes 13 and is freed. The rows below thus find one used
    // and one free program element.
    CQ_CreatePeloraColor(QColor(Qt::red), 1);
    const int16_t freed = CQ_CreatePeloraColor(QColor(Qt::green), 1);
    CQ_DestroyPeloraColor(freed);
    struct Row {
        const char* what;
        int16_t id;
        std::optional<QColor> duplicate; // the colour of the new one; nullopt: 0 is answered
        int32_t duplicateMono;
        QColor color;
        // 0xFFFF is a marker of this table, not an expected number: it says that brush and pen are
        // made for the colour and are to be checked by their colour.
        uint16_t brush;
        uint16_t pen;
    };
    // -1 to -3 lead to stock brushes and pens, while -4 has a brush but no pen. Numbers with no
    // colour behind them read as black and get 0 for both.
    const Row rows[] = {
        {"no colour", -1, QColor(Qt::black), 1, QColor(Qt::black), kHollowBrush, kNullPen},
        {"black", -2, QColor(Qt::black), 1, QColor(Qt::black), kBlackBrush, kBlackPen},
        {"white", -3, QColor(Qt::white), 0, QColor(Qt::white), kWhiteBrush, kWhitePen},
        {"light grey", -4, std::nullopt, 0, rgb(0xD000, 0xD000, 0xD000), kLightGreyBrush, 0},
        {"other negative", -5, std::nullopt, 0, QColor(Qt::black), 0, 0},
        {"beyond the table", 99, std::nullopt, 0, QColor(Qt::black), 0, 0},
        {"free element", freed, std::nullopt, 0, QColor(Qt::black), 0, 0},
        {"program colour", 12, QColor(Qt::red), 1, QColor(Qt::red), 0xFFFF, 0xFFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int16_t copy = CQ_DuplicatePeloraColor(row.id);
        if (row.duplicate) {
            // 12 holds the red colour, so a copy has to land above it; the freed element 13 is the
            // one reused.
            ASSERT_GT(copy, 12);
            EXPECT_EQ(CQ_colorWithPeloraColor(copy), *row.duplicate);
            EXPECT_EQ(CQ_ColorElement(copy)->monoColor, row.duplicateMono);
            // Needed for the later rows: the copy sits in element 13, and if it stayed there the
            // "free element" row would find a used colour.
            CQ_DestroyPeloraColor(copy);
        } else {
            // 0 is also the number of the fixed black, so a caller cannot tell a failed copy from
            // that colour by the number alone.
            EXPECT_EQ(copy, 0);
        }
        EXPECT_TRUE(isEqualColor(CQ_colorWithPeloraColor(row.id), row.color));
        const uint16_t brush = CQ_GetPeloraBrush(row.id);
        const uint16_t pen = CQ_GetPeloraPen(row.id);
        if (row.brush == 0xFFFF) { // made for the colour
            EXPECT_EQ(CQ_GetLogBrush(brush)->lbColor, row.color);
            EXPECT_EQ(CQ_GetLogPen(pen)->color, row.color);
        } else {
            EXPECT_EQ(brush, row.brush);
            EXPECT_EQ(pen, row.pen);
        }
    }
}

TEST_F(DrawingObjects, StockBrushesPensAndFonts) {
    struct BrushRow {
        uint16_t id;
        QColor color;
        uint16_t style;
    };
    // The colours step down from white through three quarters, half and a quarter intensity to
    // black. The sixth is black too, and only its style makes it hollow.
    const BrushRow brushes[] = {
        {1, QColor(Qt::white), kBrushStyleSolid},
        {2, rgb(0xC000, 0xC000, 0xC000), kBrushStyleSolid},
        {3, rgb(0x8000, 0x8000, 0x8000), kBrushStyleSolid},
        {4, rgb(0x4000, 0x4000, 0x4000), kBrushStyleSolid},
        {5, QColor(Qt::black), kBrushStyleSolid},
        {6, QColor(Qt::black), kBrushStyleHollow},
    };
    for (const BrushRow& row : brushes) {
        SCOPED_TRACE(row.id);
        const std::optional<MLogBrush> b = CQ_GetLogBrush(row.id);
        ASSERT_TRUE(b);
        EXPECT_TRUE(isEqualColor(b->lbColor, row.color));
        EXPECT_EQ(b->lbStyle, row.style);
    }
    // 7 is the number the first program brush will get, so it is still empty here; 0 stands for no
    // brush.
    EXPECT_FALSE(CQ_GetLogBrush(7));
    EXPECT_FALSE(CQ_GetLogBrush(0));

    const std::optional<MLogPen> nullPen = CQ_GetLogPen(1);
    ASSERT_TRUE(nullPen);
    EXPECT_EQ(nullPen->style, kPenStyleNull);
    EXPECT_EQ(nullPen->size, QSizeF(0, 0));
    EXPECT_EQ(CQ_GetLogPen(2)->color, QColor(Qt::black));
    EXPECT_EQ(CQ_GetLogPen(2)->size, QSizeF(1, 1));
    EXPECT_EQ(CQ_GetLogPen(3)->color, QColor(Qt::white));
    EXPECT_EQ(CQ_GetLogPen(3)->style, kPenStyleSolid);
    EXPECT_FALSE(CQ_GetLogPen(4));
    EXPECT_EQ(MGetStockPen(3), 3);

    // Font 0 is the user font of 9; then plain, inactive list items, bold, italic, normal and small.
    EXPECT_EQ(CQ_fontWithPeloraID(0)->pixelSize(), 9);
    EXPECT_EQ(CQ_fontWithPeloraID(0)->family(), pinnedFamily());
    EXPECT_EQ(PeloraFontPlain(), 1);
    EXPECT_EQ(InactiveListItemsFont(), 2);
    EXPECT_EQ(PeloraFontBold(), 3);
    EXPECT_EQ(PeloraFontItalic(), 4);
    EXPECT_EQ(NormalSystemFont(), 5);
    EXPECT_EQ(SmallSystemFont(), 6);
    // The CQ_Get functions must answer the same numbers as the ones above, so either set can be
    // used with CQ_fontWithPeloraID.
    EXPECT_EQ(CQ_GetPeloraFontPlain(), 1);
    EXPECT_EQ(CQ_GetPeloraFontBold(), 3);
    EXPECT_EQ(CQ_GetNormalSystemFont(), 5);
    EXPECT_EQ(CQ_GetSmallSystemFont(), 6);
    // The number is invalid until the next line makes a font, which shows that the stock fonts end
    // at 6.
    EXPECT_FALSE(CQ_MValidFont(7));
    EXPECT_EQ(CQ_MCreateFontIndirect(MLogFont{}), 7);

    // "Lucida Grande" is not on this desktop: the stock fonts fall to the user font of 11.
    const QFont plain = *CQ_fontWithPeloraID(PeloraFontPlain());
    EXPECT_EQ(plain.family(), pinnedFamily());
    EXPECT_EQ(plain.pixelSize(), 11);
    EXPECT_FALSE(plain.bold());
    EXPECT_TRUE(CQ_fontWithPeloraID(PeloraFontBold())->bold());
    EXPECT_TRUE(CQ_fontWithPeloraID(PeloraFontItalic())->italic());
    EXPECT_EQ(*CQ_fontWithPeloraID(InactiveListItemsFont()), plain);
    EXPECT_EQ(CQ_fontWithPeloraID(NormalSystemFont())->pixelSize(), kPinnedPixelSize);
    // Only an upper bound is checked here; the metrics test below asserts the exact size before it
    // relies on numbers.
    EXPECT_LE(CQ_fontWithPeloraID(SmallSystemFont())->pixelSize(), kPinnedPixelSize);
}

TEST_F(DrawingObjects, FontMetricsAreTruncatedFromTheSmallSystemFont) {
    const QFont small = *CQ_fontWithPeloraID(SmallSystemFont());
    // QFontInfo gives the family that was really matched, whereas QFont::family gives the one
    // asked for. Without this check the figures could come from a substitute font.
    ASSERT_EQ(QFontInfo(small).family(), pinnedFamily());
    const QFontMetricsF m(small);
    const FontMetricsRec& rec = FontMetricsPlain();
    EXPECT_EQ(rec.height, int16_t(std::trunc(m.ascent() + m.descent())));
    EXPECT_EQ(rec.ascent, int16_t(std::trunc(m.ascent())));
    EXPECT_EQ(rec.descent, int16_t(std::trunc(m.descent())));
    EXPECT_EQ(rec.leading, int16_t(std::trunc(m.leading())));
    // The average is not measured but taken as half the maximum width, then truncated: a maximum
    // of 15.8 would give 7.
    EXPECT_EQ(rec.avgWidth, int16_t(std::trunc(m.maxWidth() / 2)));
    EXPECT_EQ(rec.maxWidth, int16_t(std::trunc(m.maxWidth())));
    // The offscreen desktop's smallest readable font is larger than the pinned one, so the small system font
    // is DejaVu Sans at 13 pixels: ascent 12.06, descent 3.06, and the sum truncates to 15, not 16.
    ASSERT_EQ(small.pixelSize(), kPinnedPixelSize);
    EXPECT_EQ(rec.ascent, 12);
    EXPECT_EQ(rec.descent, 3);
    EXPECT_EQ(rec.height, 15);
}

TEST_F(DrawingObjects, FontsFromDescriptions) {
    MLogFont d;
    // The sign of the height is dropped: -12 gives a font of 12 pixels.
    d.lfHeight = -12;
    d.lfFaceName = QStringLiteral("DejaVu Serif");
    QFont font = *CQ_fontWithPeloraID(CQ_MCreateFontIndirect(d));
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));

    d.lfFaceName = QStringLiteral("No Such Face Anywhere");
    // A fraction is cut, not rounded, so 17.8 gives 17. The unknown face falls back to the pinned
    // family but keeps the height asked for.
    d.lfHeight = 17.8;
    font = *CQ_fontWithPeloraID(CQ_MCreateFontIndirect(d));
    EXPECT_EQ(font.family(), pinnedFamily());
    EXPECT_EQ(font.pixelSize(), 17);

    struct Row {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so a row names just the
        // fields it changes.
        void (*set)(MLogFont&);
        // The style holds the flags recorded in the font table, while the fields after it describe
        // the QFont. The two part ways for underline, outline and shadow, which are recorded but
        // not applied.
        uint8_t style;
        bool bold, italic;
        int stretch;
    };
    // The weight works as a flag and only the value 1 means bold. Condensed and extended together
    // record both flags, but a font has a single stretch and the extended one wins. Strike-out
    // does not even appear in the recorded style.
    const Row rows[] = {
        {"plain", [](MLogFont&) {}, 0, false, false, QFont::AnyStretch},
        {"weight 1", [](MLogFont& f) { f.lfWeight = 1; }, kFontStyleBold, true, false, QFont::AnyStretch},
        {"weight 700 is not 1", [](MLogFont& f) { f.lfWeight = 700; }, 0, false, false, QFont::AnyStretch},
        {"italic", [](MLogFont& f) { f.lfItalic = 1; }, kFontStyleItalic, false, true, QFont::AnyStretch},
        {"underline", [](MLogFont& f) { f.lfUnderline = 1; }, kFontStyleUnderline, false, false,
         QFont::AnyStretch},
        {"outline", [](MLogFont& f) { f.lfOutline = 1; }, kFontStyleOutline, false, false, QFont::AnyStretch},
        {"shadow", [](MLogFont& f) { f.lfShadow = 1; }, kFontStyleShadow, false, false, QFont::AnyStretch},
        {"condensed", [](MLogFont& f) { f.lfCondensed = 1; }, kFontStyleCondensed, false, false,
         QFont::Condensed},
        {"extended", [](MLogFont& f) { f.lfExtended = 1; }, kFontStyleExtended, false, false,
         QFont::Expanded},
        {"condensed, then extended",
         [](MLogFont& f) {
             f.lfCondensed = 1;
             f.lfExtended = 1;
         },
         kFontStyleCondensed | kFontStyleExtended, false, false, QFont::Expanded},
        {"bold italic, strike-out carried only",
         [](MLogFont& f) {
             f.lfWeight = 1;
             f.lfItalic = 1;
             f.lfStrikeOut = 1;
         },
         kFontStyleBold | kFontStyleItalic, true, true, QFont::AnyStretch},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new description for each row keeps the settings of one row from leaking into the next.
        MLogFont f;
        f.lfHeight = 10;
        f.lfFaceName = pinnedFamily();
        row.set(f);
        const uint16_t id = CQ_MCreateFontIndirect(f);
        const std::optional<MFontInfo> info = CQ_FontInfo(id);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->style, row.style);
        EXPECT_EQ(info->font.bold(), row.bold);
        EXPECT_EQ(info->font.italic(), row.italic);
        EXPECT_EQ(info->font.stretch(), row.stretch);
        // Underline, outline, shadow and strike-out never reach the font.
        EXPECT_FALSE(info->font.underline());
        EXPECT_FALSE(info->font.strikeOut());
        EXPECT_EQ(info->font.pixelSize(), 10);
    }

    const uint16_t id = CQ_MCreateFontIndirect(d);
    EXPECT_TRUE(CQ_MValidFont(id));
    CQ_MDestroyFont(id);
    EXPECT_FALSE(CQ_MValidFont(id));
    EXPECT_FALSE(CQ_fontWithPeloraID(id));
    // Font 0 cannot be destroyed, unlike the program font above; the call has no effect.
    CQ_MDestroyFont(0);
    EXPECT_TRUE(CQ_MValidFont(0));
}

TEST_F(DrawingObjects, PensAndBrushesMadeDirectly) {
    // A default QColor is invalid, and an invalid colour makes nothing and answers 0.
    EXPECT_EQ(CQ_MCreatePen(kPenStyleSolid, 2, QColor()), 0);
    EXPECT_EQ(CQ_MCreateSolidBrush(QColor()), 0);
    // Nothing was stored: the next numbers are the first after the stock ones.
    const uint16_t pen = CQ_MCreatePen(kPenStyleSolid, 2, QColor(Qt::red));
    EXPECT_EQ(pen, 4);
    // The single width of 2 is stored as both sides of the pen's size.
    EXPECT_EQ(CQ_GetLogPen(pen)->size, QSizeF(2, 2));
    EXPECT_EQ(CQ_MCreateSolidBrush(QColor(Qt::red)), 7);
    // A null pen loses the size it was given: 3 x 3 is stored as 0 x 0. Its number is 5 although a
    // brush was made in between, because pens and brushes are counted separately.
    EXPECT_EQ(CQ_MCreatePenIndirect({QColor(Qt::red), QSizeF(3, 3), kPenStyleNull}), 5);
    EXPECT_EQ(CQ_GetLogPen(5)->size, QSizeF(0, 0));

    CQ_MDestroyBrush(7);
    EXPECT_FALSE(CQ_GetLogBrush(7));
    EXPECT_EQ(CQ_MCreateSolidBrush(QColor(Qt::red)), 8); // numbers are not reused while the counter lasts
    CQ_MDestroyBrush(0);
    CQ_MDestroyPen(4);
    EXPECT_FALSE(CQ_GetLogPen(4));
}

TEST_F(DrawingObjects, PaletteOfTheDesigner) {
    // These numbers run from 1 to 18 and have nothing to do with the colour table: 1 is white here
    // but a grey there. Outside the range the answer is an invalid QColor.
    EXPECT_EQ(CQ_GetRGBForColor(1), QColor(Qt::white));
    EXPECT_EQ(CQ_GetRGBForColor(2), QColor(Qt::black));
    EXPECT_EQ(CQ_GetRGBForColor(7), QColor(Qt::yellow));
    EXPECT_EQ(CQ_GetRGBForColor(11), rgb(0, 0xFFFF, 0xFFFF));
    EXPECT_EQ(CQ_GetRGBForColor(18), rgb(0xFFFF, 0xFFFF, 0x8000));
    EXPECT_FALSE(CQ_GetRGBForColor(19).isValid());
    EXPECT_FALSE(CQ_GetRGBForColor(0).isValid());
    EXPECT_FALSE(CQ_GetRGBForColor(-1).isValid());

    QColor c;
    GlueSetRGB(&c, 0x8000, 0, 0);
    EXPECT_EQ(c, CQ_GetRGBForColor(6));
    PR_SET_WHITE(&c);
    EXPECT_FALSE(PR_IS_BLACK(c));
    PR_SET_BLACK(&c);
    EXPECT_TRUE(IS_BLACK(c));
    // An invalid colour counts as black here, yet the comparison below still tells it apart from a
    // valid black.
    EXPECT_TRUE(IS_BLACK(QColor()));
    EXPECT_TRUE(GLUE_COLOR_COMPARE(QColor(Qt::gray), QColor(QColor(Qt::gray).rgb())));
    EXPECT_FALSE(GLUE_COLOR_COMPARE(QColor(), QColor(Qt::black)));
}

TEST_F(DrawingObjects, CountersAtTheirEndNeverWrapOntoStockObjects) {
    // Puts the counters close to 0xFFFF, the largest 16-bit number, so that a few calls reach the
    // end. From then on a number comes from a search for a free slot.
    SetDrawingCountersForTesting(0xFFFF, 0xFFFE, 0xFFFA);

    // Pens: the last number, then the lowest free one above the stock pens.
    EXPECT_EQ(CQ_MCreatePen(kPenStyleSolid, 1, QColor(Qt::red)), 0xFFFF);
    EXPECT_EQ(CQ_MCreatePen(kPenStyleSolid, 1, QColor(Qt::red)), 4);
    EXPECT_EQ(CQ_MCreatePen(kPenStyleSolid, 1, QColor(Qt::red)), 5);
    // The stock pens must be unchanged after the search has started over at the low numbers.
    EXPECT_EQ(CQ_GetLogPen(1)->style, kPenStyleNull);
    EXPECT_EQ(CQ_GetLogPen(2)->color, QColor(Qt::black));

    // Fonts: likewise above the stock fonts; font 0 stays the user font of 9.
    EXPECT_EQ(CQ_MCreateFontIndirect(MLogFont{}), 0xFFFF);
    EXPECT_EQ(CQ_MCreateFontIndirect(MLogFont{}), 7);
    EXPECT_EQ(CQ_fontWithPeloraID(0)->pixelSize(), 9);

    // Brushes: 0xFFFC is the grey brush's number and is never handed out.
    EXPECT_EQ(CQ_MCreateSolidBrush(QColor(Qt::red)), 0xFFFB);
    EXPECT_EQ(CQ_MCreateSolidBrush(QColor(Qt::red)), 0xFFFD);
    EXPECT_EQ(CQ_MCreateSolidBrush(QColor(Qt::red)), 0xFFFE);
    EXPECT_EQ(CQ_MCreateSolidBrush(QColor(Qt::red)), 0xFFFF);
    // The four numbers already given out are entered first, so the loop also notices if one of
    // them comes back.
    std::set<uint16_t> seen = {0xFFFB, 0xFFFD, 0xFFFE, 0xFFFF};
    // Runs until a request answers 0. insert().second is false for a number seen before, and the
    // fatal checks end the test at the first wrong number instead of reporting thousands.
    for (;;) {
        const uint16_t brush = CQ_MCreateSolidBrush(QColor(Qt::red));
        if (brush == 0)
            break;
        ASSERT_NE(brush, kLightGreyBrush);
        ASSERT_GT(brush, kHollowBrush);
        ASSERT_TRUE(seen.insert(brush).second) << brush;
    }
    // Every number but 0, the stock brushes and the grey brush's was handed out once; then none.
    EXPECT_EQ(seen.size(), 0xFFFFu - 6 - 1);
    // The loop stops at the first 0, so exactly one request failed and one alert is due.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(QStringLiteral("brush")) ||
                alerts.shown[0].message.contains(QStringLiteral("brush")));
    EXPECT_EQ(CQ_GetLogBrush(1)->lbColor, QColor(Qt::white));
    EXPECT_EQ(CQ_GetLogBrush(6)->lbStyle, kBrushStyleHollow);
    // The grey brush's number has no entry in the brush table, even though CQ_GetPeloraBrush
    // answers it for colour -4.
    EXPECT_FALSE(CQ_GetLogBrush(kLightGreyBrush));

    // A freed slot is found again.
    CQ_MDestroyBrush(300);
    EXPECT_EQ(CQ_MCreateSolidBrush(QColor(Qt::blue)), 300);
}

TEST_F(DrawingObjects, AFullColourTableAnswersNoColour) {
    int16_t last = 0;
    // Colour numbers are int16_t, so 32767 is the largest. The upper bound ends the loop there; a
    // negative answer ends it early and makes the check after it fail.
    while (last >= 0 && last < 0x7FFF)
        last = CQ_CreatePeloraColor(QColor(Qt::red), 1);
    ASSERT_EQ(last, 0x7FFF);
    EXPECT_EQ(CQ_CreatePeloraColor(QColor(Qt::red), 1), kNoColor);
    EXPECT_EQ(alerts.shown.size(), 1);
    // One freed element is enough to make the full table usable again, and the next request must
    // find exactly that one.
    CQ_DestroyPeloraColor(500);
    EXPECT_EQ(CQ_CreatePeloraColor(QColor(Qt::red), 1), 500);
}
