/*
 * Checks what the low-level printer draws by letting it paint into an image and reading the pixels
 * back. The fixture gives a test printer an image-based LowPrinter and a 10-point font, and each
 * test creates a Canvas to receive the drawing and ends it before looking at pixels. Cells are
 * given in elements, which are the image's pixels, while GenericLowRect takes finer units, 500 to
 * an element. The return values matter as much as the ink, since an unknown font or justification
 * is reported through them.
 */
#include "../PrintEngineFixture.h"

#include "printing/engine/PrintFonts.h"

#include <QPdfWriter>

#include <QTemporaryDir>
#include <cmath>

namespace {

// The first and last inked columns of a row, -1 when none.
std::pair<int, int> inkedSpan(const QImage& image, int y) {
    // A grey value below 200 counts as ink, so faint edge pixels left by smoothing are not taken
    // for part of a rule.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 200) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// Goes column by column, so the first hit is the leftmost ink at any height.
int leftmostInk(const QImage& image) {
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 200)
                return x;
    return -1;
}

} // namespace

class LowDCPrinterTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        printer.lowPrinter = std::make_unique<ImageLowPrinter>();
        printer.lowPrinter->printer = &printer;
        // A borrowed pointer: the printer owns the object, and both live as long as the fixture.
        low = printer.lowPrinter.get();
        text = font("Helvetica", 10);
    }
    TestPrinter printer;
    LowPrinter* low = nullptr;
    uint16_t text = 0;
};

TEST_F(LowDCPrinterTest, RulesOfTextCells) {
    EXPECT_EQ(low->lineGap, 2);
    EXPECT_EQ(low->sideInset, 12);
    struct Row {
        const char* what;
        COL_BORDER border;
        int y; // a row that must hold the rule
        int first, last;
    } rows[] = {
        {"inset underline", kBorderUnderlineInset, 62, 16, 104},
        {"full underline", kBorderUnderline, 62, 10, 110},
        {"second line of a double underline", kBorderDoubleUnderline, 64, 10, 110},
        {"line through the middle", kBorderStrike, 50, 10, 110},
    };
    for (const Row& r : rows) {
        Canvas canvas;
        EXPECT_TRUE(low->LowRect(0, {10, 40, 110, 60}, nullptr, 0, kJustLeft, text, r.border, NO_COLOR))
            << r.what;
        const QImage& image = canvas.end();
        EXPECT_EQ(inkedSpan(image, r.y), std::make_pair(r.first, r.last))
            << r.what << " (an empty cell still rules)";
    }
    Canvas frame;
    EXPECT_TRUE(low->LowRect(0, {10, 40, 110, 60}, "", 0, kJustLeft, text, kBorderFrame, NO_COLOR));
    EXPECT_TRUE(frame.dark(10, 50) && frame.dark(110, 50) && frame.dark(60, 40) && frame.dark(60, 60));
    EXPECT_FALSE(frame.dark(60, 50));
}

TEST_F(LowDCPrinterTest, TextPlacementInCells) {
    auto leftOf = [&](const char* s, uint16_t just, bool fit) {
        // Set anew before each drawing, because the printer is shared by all the calls in this
        // test.
        printer.fitToPage = fit;
        Canvas canvas;
        EXPECT_TRUE(low->LowRect(0, {20, 20, 220, 50}, s, int32_t(std::strlen(s)), just, text, 0, NO_COLOR));
        return leftmostInk(canvas.end());
    };
    const int right = leftOf("1,234.56", kJustRight, false);
    EXPECT_EQ(leftOf("1,234.56", kJustRight, true), right - 1)
        << "fit to page moves right-justified text left";
    EXPECT_GT(right, 150);
    EXPECT_LT(leftOf("Rent", kJustLeft, false), 25);
    EXPECT_FALSE(low->LowRect(0, {20, 20, 220, 50}, "x", 1, kJustLeft, 555, 0, NO_COLOR)) << "unknown font";
}

TEST_F(LowDCPrinterTest, LeadingDotGetsOneMoreElement) {
    // A text exactly as wide as its cell: with a leading dot and left justification the cell grows by one
    // element, so the tail is no longer cut.
    const FontRef f = fonts().ActivateFont(text);
    const QString s = QStringLiteral(".5 Hours");
    // Rounded up, so w is the smallest whole width that holds the text.
    const int w = int(std::ceil(PrintTextWidth(*f, s)));
    const QString elidedWithout = f->metrics().elidedText(s, Qt::ElideRight, w - 1);
    const QString elidedWith = f->metrics().elidedText(s, Qt::ElideRight, w);
    // Guards the premise: if one element more or less did not change the elided text, the drawings
    // below would prove nothing.
    ASSERT_NE(elidedWithout, elidedWith);
    Canvas a;
    // This cell is w - 1 wide. Left-justified, the dot widens it to w and the text fits;
    // right-justified, further down, it stays at w - 1 and is cut.
    low->LowRect(kCellClip, {10, 10, 10 + w - 1, 40}, ".5 Hours", 8, kJustLeft, text, 0, NO_COLOR);
    const QImage withDot = a.end();
    Canvas b;
    low->LowRect(kCellClip, {10, 10, 10 + w - 1, 40}, ".5 Hours", 8, kJustRight, text, 0, NO_COLOR);
    EXPECT_NE(withDot, b.end()) << "left-justified: the whole text; right-justified: cut at the tail";
}

TEST_F(LowDCPrinterTest, BoxBordersAndFills) {
    {
        Canvas rounded;
        // 36000 units are 72 elements, so the box spans x 72 to 216 and y 72 to 144, and the
        // points checked below lie mid-side. The flags here and in the next block differ only in
        // the top bit, which rounds the corners.
        EXPECT_TRUE(low->GenericLowRect({36000, 36000, 72000, 36000}, nullptr, 0, 0, 0, text, 0x800F, 0, 0, 0,
                                        PR_TRANSPARENT_WHITE, PR_BLACK));
        rounded.end();
        EXPECT_FALSE(rounded.inked(72, 72)) << "the corner is rounded";
        EXPECT_TRUE(rounded.dark(144, 72)) << "the top side";
        EXPECT_TRUE(rounded.dark(72, 108)) << "the left side";
    }
    {
        Canvas square;
        EXPECT_TRUE(low->GenericLowRect({36000, 36000, 72000, 36000}, nullptr, 0, 0, 0, text, 0x000F, 0, 0, 0,
                                        PR_TRANSPARENT_WHITE, PR_BLACK));
        square.end();
        EXPECT_TRUE(square.dark(72, 72)) << "a square corner";
        EXPECT_FALSE(square.inked(74, 74)) << "one element wide";
    }
    {
        Canvas fill;
        // Unlike 0x000F above, 0x2005 leaves the right and bottom sides open, and that is where
        // the fill runs further.
        EXPECT_TRUE(low->GenericLowRect({36000, 36000, 36000, 36000}, nullptr, 0, 0, 0, text, 0x2005, 0, 0, 0,
                                        PR_BLUE, PR_BLACK));
        fill.end();
        // The box is 72 to 144; a closed fill ends at 143.
        EXPECT_EQ(fill.image.pixel(144, 100), qRgb(0, 0, 255)) << "one element past the open right side";
        EXPECT_EQ(fill.image.pixel(100, 144), qRgb(0, 0, 255)) << "and past the open bottom";
        EXPECT_EQ(fill.image.pixel(145, 100), qRgb(255, 255, 255));
        EXPECT_EQ(fill.image.pixel(100, 145), qRgb(255, 255, 255));
        EXPECT_TRUE(fill.dark(72, 100)) << "the left side";
    }
}

TEST_F(LowDCPrinterTest, UnknownJustificationFailsOnlyWithSlack) {
    D_POINT size;
    {
        // Drawn first only to measure: the last argument receives the text's size, from which a
        // cell of exactly that width is built.
        Canvas measure;
        ASSERT_TRUE(low->GenericLowRect({0, 0, 36000 * 3, 6000}, "Total", 5, 0, 0, text, 0, 0, 0, 0,
                                        PR_TRANSPARENT_WHITE, PR_BLACK, &size));
    }
    Canvas canvas;
    const D_RECT exact{0, 0, ElementsToDim(size.x, 72), 6000};
    EXPECT_TRUE(
        low->GenericLowRect(exact, "Total", 5, 7, 0, text, 0, 0, 0, 0, PR_TRANSPARENT_WHITE, PR_BLACK));
    // Adds 3000 units, or 6 elements, of slack. Now the text has to be placed, and the
    // justification 7 cannot say where; in the exact cell the question does not arise.
    const D_RECT wide{0, 0, exact.w + 3000, 6000};
    EXPECT_FALSE(
        low->GenericLowRect(wide, "Total", 5, 7, 0, text, 0, 0, 0, 0, PR_TRANSPARENT_WHITE, PR_BLACK));
}

TEST_F(LowDCPrinterTest, CheckMarkScalesToTheBox) {
    // A square box and a wide, flat one show that width and height are scaled separately.
    for (const FixedRect box : {FixedRect{0, 0, 48, 48}, FixedRect{0, 0, 96, 24}}) {
        Canvas canvas(120, 60);
        EXPECT_TRUE(low->LowCheckMark(box, 0, false));
        canvas.end();
        // Grid rows count upwards, pixel rows downwards. In the 48 x 48 box the point (12, 7.1) is
        // pixel (24, 33); in the 96 x 24 box it is (48, 16).
        const int w = box.right - box.left, h = box.bottom - box.top;
        // Inside the long arm at (12, 7.1) of the grid; outside far above the short arm.
        EXPECT_TRUE(canvas.dark(w * 12 / 24, int(h * (1 - 7.1 / 24)))) << w << "x" << h;
        EXPECT_FALSE(canvas.inked(w * 2 / 24, h - h * 20 / 24)) << w << "x" << h;
        EXPECT_FALSE(canvas.inked(w + 2, h / 2));
    }
}

TEST_F(LowDCPrinterTest, NothingDrawsOffTheCurrentPage) {
    // Off the current page the calls answer true before their arguments matter: even font 555,
    // which fails in an earlier test, passes here.
    gPrintMgr->printCurrentPage = false;
    Canvas canvas;
    LOGPEN pen;
    LOGBRUSH brush;
    const D_RECT grid{0, 0, 72000, 72000};
    EXPECT_TRUE(low->LowRect(0, {10, 10, 100, 30}, "Rent", 4, 0, 555, kBorderFrame, NO_COLOR));
    EXPECT_TRUE(
        low->GenericLowRect({0, 0, 36000, 36000}, "x", 1, 9, 9, 555, 0x800F, 0, 0, 0, PR_BLUE, PR_BLACK));
    EXPECT_TRUE(low->LowBox({0, 0, 50, 50}, &pen, &brush));
    EXPECT_TRUE(low->LowGrid(&grid));
    EXPECT_TRUE(low->LowCheckMark({0, 0, 24, 24}, 0, false));
    EXPECT_TRUE(low->LowDrawImage({0, 0, 50, 50}, QStringLiteral("/nonexistent.pdf")));
    EXPECT_TRUE(low->LowDrawLine({0, 0, 50, 50}, false, 0x2000, PR_BLACK));
    canvas.end();
    EXPECT_EQ(canvas.inkCount(), 0);
}

TEST_F(LowDCPrinterTest, ImagesComeFromPdfFiles) {
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.pdf"));
    {
        // The block matters: at its end the painter goes first and then the writer, so the file is
        // complete before it is read.
        QPdfWriter writer(logo);
        writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::black);
    }
    Canvas canvas(200, 200);
    EXPECT_TRUE(low->LowDrawImage({0, 0, 100, 100}, logo));
    // A missing file is not reported as a failure; the call answers true and adds no ink.
    EXPECT_TRUE(low->LowDrawImage({0, 0, 100, 100}, dir.filePath(QStringLiteral("missing.pdf"))));
    canvas.end();
    // The 200 x 100 page is halved to fit the box and covers y 25 to 75, so row 50 is dark and row
    // 10 stays blank.
    EXPECT_TRUE(canvas.dark(50, 50)) << "the page, 100 x 50, centred in the box";
    EXPECT_FALSE(canvas.inked(50, 10));
    EXPECT_FALSE(canvas.inked(150, 50));
}
