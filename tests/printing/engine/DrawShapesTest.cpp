/*
 * Checks the shape-drawing calls by painting into a small image and reading its pixels back. The
 * calls take no painter: they find the current one through a stack of drawing contexts, which a
 * DrawFocusScope pushes and pops, so drawing has to happen while a scope is alive. A brush fill
 * also leaves its colour behind as the current colour, which the line and polygon calls then use.
 * The rectangle arithmetic and the image loading are tested without a context.
 */
#include "printing/engine/DrawShapes.h"

#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "records/RGBColor.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include <gtest/gtest.h>

#include <vector>

namespace {

class DrawShapesTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so no test draws after a failed
    // start.
    void SetUp() override {
        ASSERT_EQ(CQ_Init(), 11);
        image.fill(Qt::white);
    }

    // Runs the drawing with the image as the focused context.
    template <class F>
    void draw(F&& f) {
        // The painter is declared before the scope and so is destroyed after it: the context
        // leaves the stack while its painter still exists. Swapping the two would leave a dead
        // painter focused for a moment.
        QPainter painter(&image);
        DrawFocusScope scope(painter);
        f();
    }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
    // The pixels of the colour form exactly the rectangle.
    ::testing::AssertionResult paintedExactly(const QRect& rect, const QColor& color) const {
        // Comparing the two conditions with != catches both kinds of error, a stray pixel outside
        // the rectangle and a missing one inside it, and names the first pixel that differs.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixelColor(x, y) == color) != rect.contains(x, y))
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        return ::testing::AssertionSuccess();
    }

    // The format keeps an alpha channel, which the background mode test needs to tell a copied
    // half-transparent colour from a blended one.
    QImage image{60, 40, QImage::Format_ARGB32};
};

} // namespace

TEST(DiffRect, CasesOfTheDifference) {
    struct Row {
        const char* what;
        QRectF a, b, want;
    };
    // A part of a is cut away only when b spans a's full width or height and touches one of its
    // edges; a band in the middle would leave two pieces, so a comes back whole. In the last row
    // the left edge 0.5 becomes 0, the right 101.25 becomes 101 and the bottom 50.25 becomes 50,
    // but the new top stays at 20.25, which leaves a height of 29.75.
    const Row rows[] = {
        {"equal", {0, 0, 100, 50}, {0, 0, 100, 50}, {}},
        {"b contains a", {10, 10, 20, 20}, {0, 0, 100, 50}, {}},
        {"apart", {0, 0, 10, 10}, {20, 20, 10, 10}, {0, 0, 10, 10}},
        {"edges only touch", {0, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 10, 10}},
        {"overlap, neither contains", {0, 0, 50, 50}, {25, 25, 50, 50}, {0, 0, 50, 50}},
        {"full width at a's y", {0, 0, 100, 50}, {0, 0, 100, 20}, {0, 20, 100, 30}},
        {"full width ending at a's far edge", {0, 0, 100, 50}, {0, 30, 100, 20}, {0, 0, 100, 30}},
        {"full width in the middle", {0, 0, 100, 50}, {0, 10, 100, 20}, {0, 0, 100, 50}},
        {"full height at a's x", {0, 0, 100, 50}, {0, 0, 30, 50}, {30, 0, 70, 50}},
        {"full height ending at a's right", {0, 0, 100, 50}, {70, 0, 30, 50}, {0, 0, 70, 50}},
        {"full height in the middle", {0, 0, 100, 50}, {20, 0, 30, 50}, {0, 0, 100, 50}},
        {"inside, spanning neither", {0, 0, 100, 50}, {10, 10, 10, 10}, {0, 0, 100, 50}},
        {"edges cut to whole points",
         {0.5, 0.25, 100.75, 50},
         {0.5, 0.25, 100.75, 20},
         {0, 20.25, 101, 29.75}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CQ_DiffRect(row.a, row.b), row.want);
    }
}

TEST_F(DrawShapesTest, FillsWithBrushes) {
    const uint16_t red = CQ_MCreateSolidBrush(QColor(Qt::red));
    const uint16_t freed = CQ_MCreateSolidBrush(QColor(Qt::blue));
    CQ_MDestroyBrush(freed);
    draw([&] {
        CQ_MFillRect(QRectF(0, 0, 10, 10), kLightGreyBrush);
        CQ_MFillRect(QRectF(20, 0, 10, 10), red);
        CQ_MFillRect(QRectF(40, 0, 10, 10), freed); // an empty slot paints nothing
        CQ_MFillRect(QRectF(40, 20, 10, 10), 0);
    });
    // The 0xD000 grey, as an 8-bit image holds it.
    EXPECT_EQ(at(5, 5).rgb(), tfColorWithRGBRed(0xD000, 0xD000, 0xD000).rgb());
    EXPECT_EQ(at(25, 5), QColor(Qt::red));
    EXPECT_EQ(at(45, 5), QColor(Qt::white));
    EXPECT_EQ(at(45, 25), QColor(Qt::white));
    // The far edges are exclusive: a fill from 0 with size 10 covers pixels 0 to 9.
    EXPECT_EQ(at(10, 5), QColor(Qt::white));
    EXPECT_EQ(at(5, 10), QColor(Qt::white));

    // The brush's colour stays the current colour for the polygon calls.
    image.fill(Qt::white);
    const std::vector<QPointF> triangle = {{0, 0}, {20, 0}, {0, 20}};
    draw([&] {
        // This fill lies away from the pixels tested below; it is here to make red the current
        // colour, which CQ_FillPolygon takes.
        CQ_MFillRect(QRectF(50, 30, 5, 5), red);
        CQ_FillPolygon(triangle);
        CQ_FillPolygonWithBrush(std::vector<QPointF>{{30, 0}, {50, 0}, {50, 20}}, kBlackBrush);
    });
    // The long side of the first triangle runs along x + y = 20, so (3, 3) with a sum of 6 is
    // inside and (18, 18) with 36 is outside.
    EXPECT_EQ(at(3, 3), QColor(Qt::red));
    EXPECT_EQ(at(18, 18), QColor(Qt::white));
    // An explicit brush overrides the red that is still current.
    EXPECT_EQ(at(48, 3), QColor(Qt::black));

    const QPainterPath region = CQ_CreatePolygonRgn(triangle);
    EXPECT_TRUE(region.contains(QPointF(3, 3)));
    EXPECT_FALSE(region.contains(QPointF(18, 18)));
    EXPECT_TRUE(CQ_CreatePolygonRgn({}).isEmpty());
    EXPECT_EQ(CQ_CreateRectRgn(1.5f, 2, 30, 40), (RectRgn{1.5f, 2, 30, 40}));
}

TEST_F(DrawShapesTest, LinesAreFilledRectanglesOfTheLineWidth) {
    const uint16_t blue = CQ_MCreateSolidBrush(QColor(Qt::blue));
    struct Row {
        const char* what;
        // The line is drawn by a function called later, because it needs the context and the
        // colour that the loop sets up first.
        void (*line)();
        QRect want;
    };
    // Both ends are included, so a line from 5 to 25 is 21 pixels long. The upward line is
    // shorter: from y = 25 a height of 5 - 25 + 1 = -19 covers rows 6 to 24, without either end
    // row.
    const Row rows[] = {
        {"HLine", [] { HLine(5, 7, 25); }, QRect(5, 7, 21, 1)},
        {"VLine", [] { VLine(30, 2, 12); }, QRect(30, 2, 1, 11)},
        {"horizontal from-to", [] { DrawLineFromTo(2, 30, 12, 30); }, QRect(2, 30, 11, 1)},
        {"vertical from-to", [] { DrawLineFromTo(40, 5, 40, 25); }, QRect(40, 5, 1, 21)},
        {"vertical upwards", [] { DrawLineFromTo(40, 25, 40, 5); }, QRect(40, 6, 1, 19)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        image.fill(Qt::white);
        draw([&] {
            CQ_MFillRect(QRectF(), blue); // sets the current colour only
            row.line();
        });
        EXPECT_TRUE(paintedExactly(row.want, QColor(Qt::blue)));
    }

    // Any other line is stroked.
    image.fill(Qt::white);
    draw([&] {
        CQ_MFillRect(QRectF(), blue);
        DrawLineFromTo(0, 0, 39, 39);
    });
    // Only the presence of ink is checked, since a stroked diagonal may cover its pixels partly
    // and blend with the white.
    EXPECT_NE(at(20, 20), QColor(Qt::white));
    EXPECT_EQ(at(30, 5), QColor(Qt::white));

    // Without a drawing context nothing is drawn, and nothing fails.
    HLine(0, 0, 10);
    CQ_MFillRect(QRectF(0, 0, 10, 10), blue);
    CQ_SetBkMode(0);
}

TEST_F(DrawShapesTest, BackgroundModeChoosesCopyOrSourceOver) {
    image.fill(Qt::red);
    const QColor halfBlue(0, 0, 255, 128);
    const uint16_t brush = CQ_MCreateSolidBrush(halfBlue);
    // The mode applies to the fills that follow it, so one context can hold both cases side by
    // side.
    draw([&] {
        CQ_SetBkMode(kTransparentBkMode);
        CQ_MFillRect(QRectF(0, 0, 10, 10), brush);
        CQ_SetBkMode(0);
        CQ_MFillRect(QRectF(20, 0, 10, 10), brush);
    });
    const QColor over = at(5, 5);
    EXPECT_EQ(over.alpha(), 255);
    // Blending at alpha 128 leaves about half of the red background, near 127, and adds about 128
    // of blue. Copying replaces the pixel, alpha included, so no red remains.
    EXPECT_GT(over.red(), 100);
    EXPECT_GT(over.blue(), 100);
    const QColor copied = at(25, 5);
    EXPECT_NEAR(copied.alpha(), 128, 1);
    EXPECT_EQ(copied.red(), 0);
}

TEST_F(DrawShapesTest, HighlightTakesTheActiveOrInactiveColour) {
    draw([] {
        CQ_HiliteRect(QRectF(0, 0, 10, 10), true);
        CQ_HiliteRect(QRectF(20, 0, 10, 10), false);
    });
    EXPECT_EQ(at(5, 5), QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(at(25, 5), QGuiApplication::palette().color(QPalette::Inactive, QPalette::Highlight));
}

TEST_F(DrawShapesTest, TheFocusStack) {
    QObject view;
    QImage other(10, 10, QImage::Format_ARGB32);
    other.fill(Qt::white);
    EXPECT_EQ(CurrentDrawContext(), nullptr);
    EXPECT_FALSE(isFocusedView(&view));
    {
        QPainter painter(&image);
        DrawFocusScope outer(painter, &view);
        EXPECT_TRUE(isFocusedView(&view));
        {
            QPainter otherPainter(&other);
            // A scope without a view hides the outer view until it ends, and drawing goes to its
            // own painter.
            DrawFocusScope inner(otherPainter);
            EXPECT_FALSE(isFocusedView(&view));
            CQ_MFillRect(QRectF(0, 0, 5, 5), kBlackBrush);
        }
        EXPECT_TRUE(isFocusedView(&view));
        CQ_SetBkMode(0);
    }
    EXPECT_FALSE(isFocusedView(&view));
    // An empty stack does not count as a null view being focused.
    EXPECT_FALSE(isFocusedView(nullptr));
    EXPECT_EQ(other.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(at(2, 2), QColor(Qt::white));
}

TEST(DrawImages, BundleImagesAndCoordinates) {
    const QImage check = CQ_LoadIcon(1018);
    ASSERT_FALSE(check.isNull());
    EXPECT_EQ(check.size(), QSize(16, 16));
    EXPECT_FALSE(CQ_LoadIcon(1026).isNull());
    EXPECT_TRUE(CQ_LoadImage(1018).isNull()); // a "cicn" only
    EXPECT_TRUE(CQ_LoadIcon(31999).isNull());
    // No "cicn" of the number: its "pict", upright (red above blue).
    const QImage pict = CQ_LoadIcon(4242);
    ASSERT_FALSE(pict.isNull());
    EXPECT_EQ(pict.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(pict.pixelColor(0, 5), QColor(Qt::blue));
    EXPECT_EQ(CQ_LoadImage(4242), pict);

    int16_t h = 0, v = 0;
    CQ_GetPixRatio(&h, &v);
    EXPECT_EQ(h, 72);
    EXPECT_EQ(v, 72);
    // Either result pointer may be null.
    CQ_GetPixRatio(nullptr, nullptr);

    // The flipped top is the screen height minus the old bottom, 20 + 40 = 60, so flipping twice
    // gives the first rectangle back. A primary screen must exist.
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(ScreenFlipRect(QRectF(10, 20, 30, 40)), QRectF(10, screenHeight - 60, 30, 40));
    EXPECT_EQ(ScreenFlipRect(ScreenFlipRect(QRectF(10, 20, 30, 40))), QRectF(10, 20, 30, 40));
}
