/*
 * Checks how text is measured, shortened, aligned, wrapped and drawn. The shortening rules are
 * tested with a fake measure of fixed letter widths, so the expected strings can be worked out by
 * hand; the drawing tests use the real system font and look for ink in an image. Expected
 * positions come from CQ_StringExtent, which answers one more than the glyphs' advance, so the
 * tests subtract that one where they need the drawn width. As with shapes, drawing needs a live
 * DrawFocusScope, while measuring works without one.
 */
#include "printing/engine/DrawText.h"

#include "../PinnedFont.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "support/TestPaths.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every character is `advance` wide, the ellipsis `ellipsis` wide; the extent adds one, as the real one does.
class FixedAdvance : public TextWidthMeasure {
public:
    // A negative ellipsis width means that the ellipsis is as wide as the other characters.
    explicit FixedAdvance(double advance, double ellipsis = -1) : advance_(advance), ellipsis_(ellipsis) {}
    double extentWidth(const QString& text) const override {
        double w = 0;
        // The loop counts UTF-16 units, so a character made of two units is two advances wide.
        for (QChar c : text)
            w += c == QChar(kEllipsis) && ellipsis_ >= 0 ? ellipsis_ : advance_;
        return w + 1;
    }

private:
    double advance_;
    double ellipsis_;
};

class DrawTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CQ_Init(), 11);
        // The lookup may answer nothing, and the tests dereference the font, so an empty result
        // has to stop the test here.
        font = CQ_fontWithPeloraID(NormalSystemFont());
        ASSERT_TRUE(font);
        image.fill(Qt::white);
    }

    // True when some pixel in the columns [x0, x1) of the image is not white.
    bool inkIn(int x0, int x1, int y0 = 0, int y1 = 200) const {
        // The ranges are clamped to the image, so callers may pass columns beyond it. A range that
        // is empty after clamping, such as [0, -1), counts as having no ink.
        for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    }
    // Answers -1 for a blank image, as does lastInkedRow.
    int lastInkedColumn() const {
        for (int x = image.width() - 1; x >= 0; --x)
            if (inkIn(x, x + 1))
                return x;
        return -1;
    }
    int lastInkedRow() const {
        for (int y = image.height() - 1; y >= 0; --y)
            if (inkIn(0, image.width(), y, y + 1))
                return y;
        return -1;
    }

    std::optional<QFont> font;
    QImage image{300, 200, QImage::Format_ARGB32};
};

} // namespace

TEST_F(DrawTextTest, ExtentIsOneWiderThanTheGlyphs) {
    // Empty text still gets the extra point of width, but no height.
    EXPECT_EQ(CQ_StringExtent(QStringLiteral(""), font, std::nullopt), QSizeF(1, 0));
    const QFontMetricsF m(*font);
    const QSizeF extent = CQ_StringExtent(QStringLiteral("Invoice"), font, std::nullopt);
    EXPECT_NEAR(extent.width(), m.horizontalAdvance(QStringLiteral("Invoice")) + 1, 0.05);
    // Lines are whole pixels high: DejaVu Sans at 13 pixels is 15.125 high.
    EXPECT_EQ(extent.height(), std::ceil(m.ascent() + m.descent() + std::max(0.0, m.leading())));
    // One line, however long the text.
    EXPECT_NEAR(CQ_StringExtent(QString(400, u'x'), font, std::nullopt).height(), extent.height(), 0.05);
}

TEST_F(DrawTextTest, FittingByClipType) {
    const FixedAdvance tenEach(10);
    struct Row {
        const char* what;
        QString text;
        double width;
        int16_t type;
        std::optional<QString> want;
    };
    const QString seven = QStringLiteral("ABCDEFG"); // measures 71
    const QString e{QChar(kEllipsis)};
    // The box width is cut to whole points first, so 71.5 counts as 71 and 0.9 as 0, which leaves
    // no room and gives no answer. At 45 the four letters kept measure 41; the ellipsis comes on
    // top and brings the result to 51, so a fitted text can be wider than its box. No answer is
    // distinct from an empty text, which fits and comes back as it is.
    const Row rows[] = {
        {"fits", seven, 71.5, kClipEnd, seven},
        {"fits exactly after truncation", seven, 71, kClipStart, seven},
        {"start", seven, 45, kClipStart, e + QStringLiteral("DEFG")},
        {"middle", seven, 45, kClipMiddle, QStringLiteral("AB") + e + QStringLiteral("FG")},
        {"end", seven, 45, kClipEnd, QStringLiteral("ABCD") + e},
        {"end keeps one letter at least", seven, 3, kClipEnd, QStringLiteral("A") + e},
        {"unknown type", seven, 45, 4, std::nullopt},
        {"box truncates to 0", seven, 0.9, kClipEnd, std::nullopt},
        {"negative box", seven, -5, kClipEnd, std::nullopt},
        {"empty text still fits", QStringLiteral(""), 5, kClipEnd, QStringLiteral("")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FitTextToWidth(row.text, row.width, row.type, tenEach), row.want);
    }

    // At most four letters for types 0 to 2 when the box holds about four of them.
    for (int16_t type : {kClipStart, kClipMiddle, kClipEnd}) {
        const QString fitted = *FitTextToWidth(seven, 45, type, tenEach);
        // Four letters and the ellipsis make five characters.
        EXPECT_LE(fitted.size(), 5);
        EXPECT_EQ(fitted.count(QChar(kEllipsis)), 1);
    }

    // Asterisks: a 6-point asterisk measures 7, and 7 of them go into 50 points; never more than 209.
    const FixedAdvance sixEach(6);
    // 50 / 7 gives 7 whole asterisks. In the next case 2000 / 7 would give 285, so the limit of
    // 209 decides.
    EXPECT_EQ(FitTextToWidth(QStringLiteral("secret-pass"), 50, kClipMask, sixEach), QString(7, u'*'));
    EXPECT_EQ(FitTextToWidth(QString(400, u's'), 2000, kClipMask, sixEach), QString(209, u'*'));

    // Middle cut with a narrow ellipsis: L = 22 + 2 = 24, so each side keeps two letters.
    EXPECT_EQ(FitTextToWidth(seven, 45, kClipMiddle, FixedAdvance(10, 3)),
              QStringLiteral("AB") + e + QStringLiteral("FG"));
    // A character of two UTF-16 units is never split.
    const QString wide = QString::fromUtf8("\U0001F600\U0001F600\U0001F600\U0001F600");
    // The four characters are eight units and measure 41, so a box of 25 forces a cut. Cutting
    // inside a pair would leave half a character, which is not valid UTF-16.
    const QString cut = *FitTextToWidth(wide, 25, kClipEnd, FixedAdvance(5));
    EXPECT_TRUE(cut.isValidUtf16());
}

TEST_F(DrawTextTest, ClipWithTheRealFont) {
    const QString text = QStringLiteral("Accounts receivable");
    const double full = CQ_StringExtent(text, font, std::nullopt).width();
    // Half the measured width guarantees a cut. Rounding down puts the right edge on a pixel
    // boundary, so each column is wholly inside or outside the box.
    const QRectF box(10, 10, std::floor(full / 2), 20);
    {
        QPainter painter(&image);
        DrawFocusScope scope(painter);
        const QRectF drawn =
            CQ_DrawTextClip(text, box, kDrawTextSingleLine, kClipEnd, font, std::nullopt, QColor(Qt::black));
        EXPECT_EQ(drawn.topLeft(), box.topLeft());
        EXPECT_GT(drawn.width(), 0);
        // Null text, and a box narrower than one point, give a null rectangle even though a
        // context is focused.
        EXPECT_TRUE(CQ_DrawTextClip(QString(), box, 0, kClipEnd, font, std::nullopt, QColor()).isNull());
        EXPECT_TRUE(
            CQ_DrawTextClip(text, QRectF(0, 0, 0.9, 20), 0, kClipEnd, font, std::nullopt, QColor()).isNull());
    }
    // Single-line text is clipped at the box's right edge.
    EXPECT_TRUE(inkIn(10, int(box.right())));
    // The right edge of a QRectF is x plus width, so this is the first column past the box.
    EXPECT_FALSE(inkIn(int(box.right()), 300));
}

TEST_F(DrawTextTest, AClippedLineThatFitsIsDrawnWholeAsTheTextItselfAndOneNarrowerIsCut) {
    const QString text = QStringLiteral("Accounts receivable");
    // The widest whole-point width that the text needs: a box of this width must take it uncut,
    // and one point less must not.
    const double width = std::trunc(CQ_StringExtent(text, font, std::nullopt).width());
    // Draws the same text into a fresh image with or without clipping, so that both the answered
    // rectangles and the whole pictures can be compared.
    auto draw = [&](bool clipped, const QRectF& box, uint16_t flags) {
        QImage out(400, 60, QImage::Format_ARGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        DrawFocusScope scope(painter);
        const QRectF drawn = clipped
                                 ? CQ_DrawTextClip(text, box, flags, kClipEnd, font, std::nullopt, Qt::black)
                                 : CQ_DrawText(text, box, flags, font, std::nullopt, Qt::black);
        return std::pair{drawn, out};
    };
    for (uint16_t align : {uint16_t(0), uint16_t(kDrawTextRight), uint16_t(kDrawTextCentre)}) {
        SCOPED_TRACE(align);
        const uint16_t flags = kDrawTextSingleLine | align;
        // Exactly as wide as the text measures, and wider: the same pixels as the text drawn unclipped.
        for (double w : {width, width + 40}) {
            const QRectF box(10, 10, w, 20);
            const auto [clippedRect, clippedImage] = draw(true, box, flags);
            const auto [plainRect, plainImage] = draw(false, box, flags);
            EXPECT_EQ(clippedRect, plainRect) << w;
            EXPECT_TRUE(clippedImage == plainImage) << w;
        }
        // One point narrower: cut, with the ellipsis, so no longer the same picture.
        const QRectF narrow(10, 10, width - 1, 20);
        EXPECT_FALSE(draw(true, narrow, flags).second == draw(false, narrow, flags).second);
    }
    // Cut at the end, at every width: the text kept is the one measuring the prefixes one by one gives.
    struct Extent : TextWidthMeasure {
        // Only borrowed: the fixture's font outlives this local measure.
        const std::optional<QFont>* font;
        double extentWidth(const QString& t) const override {
            return CQ_StringExtent(t, *font, std::nullopt).width();
        }
    } extent;
    extent.font = &font;
    // The loop stays below the full width, so the text is cut at each step.
    for (double w = 12; w < width; w += 5) {
        SCOPED_TRACE(w);
        const QRectF box(10, 10, w, 20);
        // The expected picture is built in two steps, fitting with the real extents and then
        // drawing the result as plain text. CQ_DrawTextClip has to give the same pixels, however
        // it finds the cut.
        const std::optional<QString> fitted = FitTextToWidth(text, w, kClipEnd, extent);
        ASSERT_TRUE(fitted);
        QImage expected(400, 60, QImage::Format_ARGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            DrawFocusScope scope(painter);
            CQ_DrawText(*fitted, box, kDrawTextSingleLine, font, std::nullopt, Qt::black);
        }
        EXPECT_TRUE(draw(true, box, kDrawTextSingleLine).second == expected) << fitted->toStdString();
    }
}

TEST_F(DrawTextTest, FlagsAlignMeasureAndWrap) {
    const QString word = QStringLiteral("Total");
    // The box answered by CQ_DrawText lacks the extra point of the extent.
    const double w = CQ_StringExtent(word, font, std::nullopt).width() - 1;
    const QRectF row(0, 0, 200, 20);
    struct Row {
        const char* what;
        uint16_t flags;
        double left; // where the ink starts, about
    };
    const Row rows[] = {
        {"left", 0, 0},
        {"centre", kDrawTextCentre, (200 - w) / 2},
        {"right", kDrawTextRight, 200 - w},
        {"right wins over centre", kDrawTextRight | kDrawTextCentre, 200 - w},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        image.fill(Qt::white);
        QRectF box;
        {
            QPainter painter(&image);
            DrawFocusScope scope(painter);
            box = CQ_DrawText(word, row, r.flags, font, std::nullopt, QColor(Qt::black));
        }
        // Alignment moves the ink but not the answered box, which keeps the row's origin and
        // reports only the size of the text.
        EXPECT_EQ(box.topLeft(), row.topLeft());
        EXPECT_NEAR(box.width(), w, 0.05);
        // A pixel or two of slack on either side allows for antialiasing and rounding. For
        // left-aligned text the range ends at -1 and is empty, so this check passes by itself.
        EXPECT_FALSE(inkIn(0, int(r.left) - 1));
        EXPECT_TRUE(inkIn(int(r.left), int(r.left + w) + 1));
        EXPECT_FALSE(inkIn(int(std::ceil(r.left + w)) + 2, 300));
    }

    // Measuring only draws nothing but answers the same box.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawFocusScope scope(painter);
        const QRectF box = CQ_DrawText(word, QRectF(5, 6, 200, 20), kDrawTextMeasureOnly, font, std::nullopt,
                                       QColor(Qt::black));
        EXPECT_EQ(box.topLeft(), QPointF(5, 6));
        EXPECT_NEAR(box.width(), w, 0.05);
        EXPECT_GT(box.height(), 0);
    }
    // Read after the painter is gone, over the full width of the image.
    EXPECT_FALSE(inkIn(0, 300));

    // Without a drawing context nothing is drawn, and measuring still works.
    EXPECT_NEAR(CQ_DrawText(word, row, 0, font, std::nullopt, QColor()).width(), w, 0.05);
}

TEST_F(DrawTextTest, TextHeightCountsTheWrappedLines) {
    // Null text has no lines, so its height is 0 and not that of one line.
    EXPECT_EQ(CQ_TextHeight(QString(), 100, font, std::nullopt), 0);
    const double lineHeight = CQ_StringExtent(QStringLiteral("X"), font, std::nullopt).height();
    const QString one = QStringLiteral("one");
    EXPECT_EQ(CQ_TextHeight(one, 100, font, std::nullopt), int16_t(lineHeight));
    // Three words, each wider than half the width: one line each.
    const double wordWidth = CQ_StringExtent(QStringLiteral("alpha"), font, std::nullopt).width();
    const QString three = QStringLiteral("alpha bravo delta");
    // At one and a half words wide a line has room for one word but not for two.
    EXPECT_EQ(CQ_TextHeight(three, wordWidth * 1.5, font, std::nullopt), int16_t(3 * lineHeight));
    // A newline breaks the line even where the width would hold both letters.
    EXPECT_EQ(CQ_TextHeight(QStringLiteral("a\nb"), 500, font, std::nullopt), int16_t(2 * lineHeight));
}

TEST_F(DrawTextTest, WordWrapDrawsTheLinesThatFitTheHeight) {
    const double lineHeight = CQ_StringExtent(QStringLiteral("X"), font, std::nullopt).height();
    const QString text = QStringLiteral("one two three four five six seven eight nine ten");
    // Two and a half lines high: with lines of 16 the box is 40, which holds two lines, 32, but
    // not a third, 48. The third is left out entirely and not drawn in part.
    const QRectF box(0, 0, 60, std::floor(lineHeight * 2.5));
    // Declared outside the block so that the painter has finished before the pixels are read.
    QRectF drawn;
    {
        QPainter painter(&image);
        DrawFocusScope scope(painter);
        drawn = CQ_DrawText(text, box, 0, font, std::nullopt, QColor(Qt::black));
    }
    EXPECT_NEAR(drawn.height(), 2 * lineHeight, 0.05);
    EXPECT_LE(drawn.width(), 60);
    EXPECT_LT(lastInkedRow(), int(std::ceil(2 * lineHeight)));
    // Column 60 itself may hold ink, which leaves one pixel for antialiasing at the edge.
    EXPECT_LE(lastInkedColumn(), 60);
}

TEST_F(DrawTextTest, TextInBoxCutsTheTail) {
    const QString text = QStringLiteral("A name far too long for its column");
    // Null and empty text both give a null rectangle.
    EXPECT_TRUE(CQ_TextInBox(QRectF(0, 0, 80, 20), 0, QString(), font, std::nullopt, QColor()).isNull());
    EXPECT_TRUE(
        CQ_TextInBox(QRectF(0, 0, 80, 20), 0, QStringLiteral(""), font, std::nullopt, QColor()).isNull());
    QRectF answered;
    {
        QPainter painter(&image);
        DrawFocusScope scope(painter);
        answered = CQ_TextInBox(QRectF(20, 0, 80, 20), 2, text, font, std::nullopt, QColor(Qt::black));
    }
    // The answer is the whole box, not the size of the text as from CQ_DrawText.
    EXPECT_EQ(answered, QRectF(20, 0, 80, 20));
    EXPECT_TRUE(inkIn(20, 100));
    EXPECT_FALSE(inkIn(0, 20));
    // Column 100, just past the box, is not tested, so a glyph edge may touch it.
    EXPECT_FALSE(inkIn(101, 300));
}

TEST_F(DrawTextTest, APictureOfTheLayer) {
    // Text, clipped text, skewed text and a coloured line, written out to be looked at.
    {
        QPainter painter(&image);
        DrawFocusScope scope(painter);
        CQ_DrawText(QStringLiteral("Plain left"), QRectF(4, 4, 292, 20), 0, font, std::nullopt,
                    QColor(Qt::black));
        CQ_DrawText(QStringLiteral("Bold centred"), QRectF(4, 24, 292, 20), kDrawTextCentre,
                    CQ_fontWithPeloraID(PeloraFontBold()), std::nullopt, CQ_colorWithPeloraColor(8));
        CQ_DrawText(QStringLiteral("Right"), QRectF(4, 44, 292, 20), kDrawTextRight, font, std::nullopt,
                    CQ_colorWithPeloraColor(9));
        // The number takes the place of the std::nullopt passed elsewhere and skews the text.
        CQ_DrawText(QStringLiteral("Skewed text"), QRectF(4, 64, 292, 20), 0, font, 0.25, QColor(Qt::black));
        CQ_DrawTextClip(QStringLiteral("Accounts receivable"), QRectF(4, 84, 80, 20), kDrawTextSingleLine,
                        kClipMiddle, font, std::nullopt, QColor(Qt::darkGreen));
        CQ_DrawTextClip(QStringLiteral("password"), QRectF(150, 84, 60, 20), 0, kClipMask, font, std::nullopt,
                        QColor(Qt::black));
        CQ_DrawText(QStringLiteral("Wrapped text that needs more than one line here"),
                    QRectF(4, 110, 140, 60), 0, CQ_fontWithPeloraID(PeloraFontItalic()), std::nullopt,
                    QColor(Qt::black));
    }
    // The picture is for the eye: the test fails only if it cannot be saved or if the first line,
    // in rows 4 to 19, left no ink.
    EXPECT_TRUE(image.save(testsupport::BesideTest(QStringLiteral("drawing_text.png"))));
    EXPECT_TRUE(inkIn(0, 300, 4, 20));
}
