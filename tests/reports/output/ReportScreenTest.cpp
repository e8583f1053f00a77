/*
 * Paints whole reports into images with ScreenReportPaint and measures the pixels: where amounts
 * end, which rows carry rules, what is red and where triangles stand. A test fills the axes and
 * cells, refreshes the report so that it has rows and widths, paints, and then turns row and
 * column entries into pixel bands to search. Painting also updates rectangles in the report, which
 * some tests read afterwards. Several tests change the format or a column after the refresh and
 * paint again, so the new value has to take effect in the paint alone.
 */
#include "reports/output/ReportScreen.h"
#include "../SummaryFixture.h"
#include "core/base/CarbonResourceMgr.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "support/TestPaths.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fills the image with white so that dark pixels are what the report drew. The inner block ends
// the painter before the image is saved and returned. The focus scope is how ScreenReportPaint
// finds the painter, as it takes only the report. Calls with the same name overwrite each other's
// picture.
QImage Paint(Report& r, const char* name) {
    QImage image(int(r.TotalRect.width()), int(r.TotalRect.height()), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawFocusScope focus(painter);
        ScreenReportPaint(&r);
    }
    image.save(testsupport::BesideTest(QStringLiteral("%1.png").arg(QLatin1String(name))));
    return image;
}

// The threshold lets coloured drawing count as well as black: pure red has a qGray of 87 and the
// blue of the sort triangle 111, both under 160, while white is 255 and pale smoothed edges drop
// out.
bool Ink(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 160;
}

// The rightmost inked column within the band of rows and columns; -1 when none.
int RightInk(const QImage& image, int top, int bottom, int left, int right) {
    // The right bound is inclusive and clamped to the image, the bottom bound exclusive. The left
    // and the band itself are not clamped, so callers must pass a band inside the image.
    for (int x = std::min(right, image.width() - 1); x >= left; --x)
        for (int y = top; y < bottom; ++y)
            if (Ink(image, x, y))
                return x;
    return -1;
}

// Rows of the band in which at least `count` pixels of the columns are inked: the rules drawn there.
std::vector<int> Rules(const QImage& image, int top, int bottom, int left, int right, int count) {
    std::vector<int> rows;
    for (int y = std::max(0, top); y < bottom && y < image.height(); ++y) {
        int n = 0;
        for (int x = left; x < right; ++x)
            n += Ink(image, x, y) ? 1 : 0;
        // Callers pass nearly the full width of a cell as the count, which a row of pixels through
        // digits doesn't reach but a drawn rule does.
        if (n >= count)
            rows.push_back(y);
    }
    return rows;
}

// One heading with two children and one amount column, which becomes four row entries: 0 is the
// Income heading, 1 Sales, 2 Fees and 3 the total. The tests' row numbers rest on this order.
// Amounts are set after construction, so each test must refresh before it paints.
struct ScreenFixture : SummaryFixture {
    int32_t income, sales, fees, col;
    ScreenFixture() {
        income = addRow(-1, "Income", "Total Income");
        sales = addRow(income, "Sales");
        fees = addRow(income, "Fees");
        col = addCol(-1, "Amount");
        attach();
        view(500, 300);
    }
    // The body band of a row entry.
    std::pair<int, int> band(size_t entry) const {
        // The first row starts 3 points below the column titles. Scrolling is not taken into
        // account, so this holds only while the report shows its first row on top.
        int y = int(r.BodyRect.top) + r.htColLabels + 3;
        for (size_t i = 0; i < entry; ++i)
            y += r.rows[i].height;
        // Ends at the font height and not at the entry's full height, so the band is the text cell
        // without the space beneath it, where the second rule of a total lies.
        return {y, y + r.rows[entry].fontHeight};
    }
    // Left edge of the first data column, just past the row labels; right only while the columns
    // are not scrolled.
    int colLeft() const { return int(r.BodyRect.left) + r.startX + r.wtRowLabels; }
};

TEST(ReportScreenTest, AmountsLineUpAndTotalsAreRuled) {
    ScreenFixture f;
    f.def.format->numberFlags = 0x8; // negatives in parentheses
    f.set(f.sales, f.col, 1234.5);
    f.set(f.fees, f.col, -200);
    ASSERT_TRUE(f.refresh(f.rebuild()));
    ASSERT_EQ(f.r.rows.size(), 4u);
    ASSERT_TRUE(f.r.rows[3].grandTotal);
    const QImage image = Paint(f.r, "report-summary");
    const int left = f.colLeft();
    const int right = left + f.r.cols[1].width;
    const auto [salesTop, salesBottom] = f.band(1);
    const auto [feesTop, feesBottom] = f.band(2);
    // Searches 4 points past the column so that an amount running over its edge would be found and
    // not cut off by the search itself.
    const int positive = RightInk(image, salesTop, salesBottom, left, right + 4);
    const int negative = RightInk(image, feesTop, feesBottom, left, right + 4);
    ASSERT_GT(positive, 0);
    // Without room kept for the parenthesis, both amounts would end at the same pixel and the
    // digits would not line up.
    ASSERT_GT(negative, positive);
    // The ")" stands past the digits; the digits themselves end together.
    EXPECT_NEAR(negative - positive, f.r.fonts[ReportFormat::kData].wParen, 2);
    EXPECT_LE(negative, right);

    // The grand total: a rule just above its cell's bottom and another just below.
    const auto [totalTop, totalBottom] = f.band(3);
    const int ruleLength = f.r.cols[1].dataWidth - 2; // a rule spans the amount's cell
    // The search goes 5 points beyond the cell because the lower rule lies outside it. Were the
    // cell to end at 100, the rules would be on rows 99 and 102.
    const std::vector<int> rules = Rules(image, totalTop, totalBottom + 5, left, right, ruleLength);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules.front(), totalBottom - 1);
    EXPECT_EQ(rules.back(), totalBottom + 2);
    // Fees is underlined above the total.
    EXPECT_FALSE(Rules(image, feesBottom - 1, feesBottom, left, right, ruleLength).empty());
}

// First measures how far a trailing minus stands past the digits, then squeezes the column until
// the amount no longer fits.
TEST(ReportScreenTest, TooWideAmountShowsTheMarkAndTrailingMinusShifts) {
    ScreenFixture f;
    f.def.format->numberFlags = 0x4; // trailing minus
    f.set(f.sales, f.col, 5);
    f.set(f.fees, f.col, -5);
    ASSERT_TRUE(f.refresh(f.rebuild()));
    const QImage image = Paint(f.r, "report-trailing-minus");
    const int left = f.colLeft();
    const int right = left + f.r.cols[1].width;
    const int positive = RightInk(image, f.band(1).first, f.band(1).second, left, right + 4);
    const int negative = RightInk(image, f.band(2).first, f.band(2).second, left, right + 4);
    // The digits of 5.00 end at the same place in both rows, so the difference in the last inked
    // column is the minus sign alone.
    EXPECT_NEAR(negative - positive, f.r.fonts[ReportFormat::kData].wMinus, 2);

    // A user-set column narrower than its amounts.
    f.r.cols[1].fixedWidth = 1;
    // The widths are changed without a refresh, which could work them out again; the paint has to
    // cope with the column as it is.
    f.r.cols[1].width = 12;
    f.r.cols[1].dataWidth = 12;
    const QImage narrow = Paint(f.r, "report-overflow");
    // The mark for an amount that doesn't fit is a resource string, measured in the same font as
    // the data.
    const int markWidth = CalcTextWidth(GetIndNSString(7200, 65), f.r.fonts[ReportFormat::kData]);
    // Skips everything up to the row labels, since the label's own ink would otherwise be found
    // first.
    const int leftInk = [&] {
        for (int x = 0; x < narrow.width(); ++x)
            for (int y = f.band(1).first; y < f.band(1).second; ++y)
                if (x > f.r.startX + f.r.wtRowLabels && Ink(narrow, x, y))
                    return x;
        return -1;
    }();
    const int rightInk = RightInk(narrow, f.band(1).first, f.band(1).second, left, narrow.width() - 1);
    ASSERT_GT(leftInk, 0);
    // Ink no wider than the mark means that the amount itself was not drawn, neither cut off nor
    // running over. The extra point allows for smoothed edges.
    EXPECT_LE(rightInk - leftInk, markWidth + 1);
}

TEST(ReportScreenTest, ALongTitleIsNarrowedEvenlyToLeaveRoomForTheDate) {
    ScreenFixture f;
    f.set(f.sales, f.col, 5);
    f.def.format->texts[ReportFormat::kTitleText] = QStringLiteral("Sales");
    ASSERT_TRUE(f.refresh(f.rebuild()));
    // The image is not needed here; the paint is what computes titleRect.
    Paint(f.r, "report-short-title");
    const int shortWidth = CalcTextWidth(QStringLiteral("Sales"), f.r.fonts[ReportFormat::kTitle]);
    EXPECT_GE(f.r.titleRect.width(), shortWidth) << "a short title keeps its width";

    f.def.format->texts[ReportFormat::kTitleText] = QString(70, QLatin1Char('W'));
    Paint(f.r, "report-long-title");
    // The title may take half of the width left beside the date, and half of that again. With 400
    // points left, half is 200 and the limit is 300.
    const auto half = int32_t((f.r.TotalRect.width() - f.r.dateRect.width()) * 0.5);
    EXPECT_LE(f.r.titleRect.width(), half + half / 2);
    // Together with the line above, this puts the width within one point below the limit, so the
    // title is narrowed no further than it has to be.
    EXPECT_GT(f.r.titleRect.width(), half + half / 2 - 1);
    // Equal gaps on both sides, give or take the point lost to rounding.
    EXPECT_NEAR(f.r.titleRect.left - f.r.HdrRect.left, f.r.HdrRect.right - f.r.titleRect.right, 1);

    // A company name wider than the header sits 8 points inside each side, and its text stays there.
    f.def.format->texts[ReportFormat::kCompanyNameText] = QString(79, QLatin1Char('W'));
    const QImage image = Paint(f.r, "report-long-company");
    const BigRect& name = f.r.companyNameRect;
    EXPECT_EQ(name.left, f.r.HdrRect.left + 8);
    EXPECT_EQ(name.right, f.r.HdrRect.right - 8);
    const int inked = RightInk(image, int(name.top), int(name.bottom), 0, image.width() - 1);
    // Ink within 40 points of the right side shows that the narrowed name still fills its room and
    // was not cut short.
    EXPECT_GT(inked, int(name.right) - 40);
    EXPECT_LE(inked, int(name.right));
}

// Red is switched on for one amount and has to be switched off again, so the rows drawn before and
// after it are checked as well.
TEST(ReportScreenTest, NegativesInRedOnlyInTheirCell) {
    ScreenFixture f;
    f.def.format->numberFlags = 0x40; // negatives in red
    f.set(f.sales, f.col, 1234.5);
    f.set(f.fees, f.col, -200);
    ASSERT_TRUE(f.refresh(f.rebuild()));
    const QImage image = Paint(f.r, "report-red");
    const auto redIn = [&](size_t entry) {
        int n = 0;
        const auto [top, bottom] = f.band(entry);
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // The limits take in the paler pixels at the edge of a smoothed red digit, while
                // black fails on red and white on green and blue.
                n += qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(redIn(2), 0); // Fees
    EXPECT_EQ(redIn(1), 0); // Sales, drawn before it
    EXPECT_EQ(redIn(3), 0); // the total after it is back in the font's colour
    // Makes sure that the total was drawn at all; an empty cell would also have no red in it.
    EXPECT_GT(RightInk(image, f.band(3).first, f.band(3).second, f.colLeft(), image.width() - 1), 0);
}

// Finds the triangle by its colour and counts its pixels row by row. The counts grow downwards
// when it points up and shrink when it points down.
TEST(ReportScreenTest, TheSortTrianglePointsByTheSortOrder) {
    ScreenFixture f;
    f.set(f.sales, f.col, 5);
    ASSERT_TRUE(f.refresh(f.rebuild()));
    const int right = f.colLeft() + f.r.cols[1].width;
    const int titleTop = int(f.r.BodyRect.top);
    for (int sort : {0, 1, 2}) { // none, ascending, descending
        // Only the flags for drawing are set. The rows are not sorted again, so the band positions
        // stay the same for all three passes.
        f.r.cols[1].sortColumn = sort != 0;
        f.r.cols[1].sortDescending = sort == 2;
        const QImage image = Paint(f.r, "report-sort");
        // The triangle's colour, row by row from the top; all of it at the title's right end.
        std::vector<int> counts;
        for (int y = 0; y < image.height(); ++y) {
            int n = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Leaves 30 either way on each channel, so red may lie between 26 and 86; smoothed
                // edges beyond that are not counted.
                if (std::abs(qRed(p) - 0x38) > 30 || std::abs(qGreen(p) - 0x75) > 30 ||
                    std::abs(qBlue(p) - 0xD7) > 30)
                    continue;
                // Checked for every matching pixel, so a single one outside the last nine points
                // of the title would fail.
                EXPECT_GE(x, right - 9);
                EXPECT_LT(x, right);
                EXPECT_GE(y, titleTop);
                EXPECT_LT(y, titleTop + f.r.htColLabels);
                ++n;
            }
            if (n > 0)
                counts.push_back(n);
        }
        if (sort == 0) {
            EXPECT_TRUE(counts.empty());
            continue;
        }
        const bool descending = sort == 2;
        // With fewer rows, the comparison of first and last below would say little about the
        // shape.
        ASSERT_GE(counts.size(), 4u) << descending;
        // Descending points down: the wide end on top.
        EXPECT_EQ(counts.front() > counts.back(), descending);
        EXPECT_LE(*std::max_element(counts.begin(), counts.end()), 7);
    }
}

TEST(ReportScreenTest, SelectionTrianglesFlankTheSelectedCell) {
    ScreenFixture f;
    f.set(f.sales, f.col, 5);
    f.set(f.fees, f.col, 7);
    ASSERT_TRUE(f.refresh(f.rebuild()));
    const int left = f.colLeft();
    const int right = left + f.r.cols[1].width;
    // Ink in the seven points beside the cell on either side, within a row's band.
    const auto flanked = [&](const QImage& image, size_t entry) {
        const auto [top, bottom] = f.band(entry);
        // Both sides must have ink, and the strips leave out the cell itself, so the amount can't
        // be taken for a triangle.
        return RightInk(image, top, bottom, left - 7, left - 1) >= 0 &&
               RightInk(image, top, bottom, right + 1, right + 7) >= 0;
    };
    for (int32_t selected : {1, 2}) {
        f.r.selRow = selected;
        // Column 0 holds the row labels, so 1 is the amount column.
        f.r.selCol = 1;
        const QImage image = Paint(f.r, "report-selection");
        EXPECT_EQ(flanked(image, 1), selected == 1) << selected;
        EXPECT_EQ(flanked(image, 2), selected == 2) << selected;
    }
}

// Paints two transaction lines and a total whose cells come from the tree's callback, then checks
// the text, the colour and the rules in one picture.
TEST(ReportScreenTest, TransactionLinesTextsRedAndTheGrandTotalsOneRule) {
    SummaryFixture f;
    f.def.tree->treeKind = 1;
    f.def.format->numberFlags = 0x40; // negatives in red
    // Static because the callback below is a lambda turned into a plain function pointer: it can't
    // capture, so what it hands out must be reachable without a capture.
    static TransDict dict;
    dict.entries = {TransDictEntry{1, 120, 0, true}, TransDictEntry{2, 80, 0, true}};
    dict.entries[1].endBalance = true;
    for (TransDictEntry& e : dict.entries)
        e.title = f.def.tree->strings->AddString(&f.labels, "Title");
    static TransLine lines[2];
    for (int i = 0; i < 2; ++i) {
        lines[i].cells.resize(3);
        lines[i].cells[1].kind = 11;
        lines[i].cells[2].kind = 2;
        // The first line is -5 and the second 5, so a red that is not switched off again would
        // show in the second.
        lines[i].cells[2].bal = Double2Bal(i == 0 ? -5 : 5, kBalDollar, false);
    }
    // Only the part before the carriage return may be drawn. The second line's text cell is left
    // empty, so any ink there must have spilled over from here.
    lines[0].cells[1].text = QStringLiteral("First\rSecond line");
    static TransLine total;
    total.cells.resize(3);
    total.cells[2].kind = 2;
    total.cells[2].bal = Double2Bal(0, kBalDollar, false);
    // Answers the dictionary, the line cells and the message for balances and totals; other
    // messages get 0 and change nothing.
    f.def.tree->callback = [](Tree*, int16_t message, intptr_t a, intptr_t) -> int32_t {
        if (message == kRenderTransDict)
            *reinterpret_cast<TransDict**>(a) = &dict;
        if (message == kRenderLineCells) {
            auto* request = reinterpret_cast<RenderRowRequest*>(a);
            request->line = &lines[request->fill->lineIndex == 0 ? 0 : 1];
        }
        if (message == 5) // the ending-balance and total cells
            reinterpret_cast<RenderRowRequest*>(a)->line = &total;
        return 0;
    };
    const int32_t top = f.addRow(-1, "Checking", "Total Checking");
    f.rowAxis.nodes[size_t(f.addRow(top, "Deposits"))].txCount = 2;
    f.addCol(-1, "Amount");
    f.attach();
    f.view(600, 300);
    RefreshFlags first = f.rebuild();
    first.repopulate = true;
    ASSERT_TRUE(f.refresh(first));
    ASSERT_EQ(f.r.numVRows, 5); // two headings, the lines, the total
    ASSERT_TRUE(f.r.rows[size_t(MapRow(f.r.hVRows, 4))].grandTotal);
    const QImage image = Paint(f.r, "report-transaction-lines");
    // Lines of a group share one entry, so heights are asked for by visible row here. The band
    // covers the row's full height, not just its font height.
    const auto band = [&](int32_t v) {
        int y = int(f.r.BodyRect.top) + f.r.htColLabels + 3;
        for (int32_t i = 0; i < v; ++i)
            y += VisibleRowHeight(&f.r, i);
        return std::pair<int, int>(y, y + VisibleRowHeight(&f.r, v));
    };
    // Finds the column by dataId, because its place among the columns is not fixed here. An
    // unknown id gives an empty span, which the ASSERT_GT below catches for the text column.
    const auto columnOf = [&](uint16_t id) {
        for (const ColEntry& c : f.r.cols)
            if (c.dataId == id)
                return std::pair<int, int>(c.rightEdge - c.width, c.rightEdge);
        return std::pair<int, int>(0, 0);
    };
    // The text: only "First", and nothing spills into the next line.
    const auto [textLeft, textRight] = columnOf(1);
    ASSERT_GT(textRight, textLeft);
    const int firstWidth = CalcTextWidth(QStringLiteral("First"), f.r.fonts[ReportFormat::kTransLine]);
    const int inked = RightInk(image, band(2).first, band(2).second, textLeft, textRight);
    EXPECT_LE(inked, textLeft + firstWidth + 2);
    // The upper bound rules out a second word, and this lower one, with 6 points to spare, rules
    // out a cut-off first word.
    EXPECT_GT(inked, textLeft + firstWidth - 6);
    EXPECT_EQ(RightInk(image, band(3).first, band(3).second, textLeft, textRight), -1);

    // The negative amount is red; the next line's amount is back in the font's colour.
    const auto amountColumn = columnOf(2);
    // Copied into plain variables because the lambda below captures them, which C++17 does not
    // allow for structured bindings.
    const int amountLeft = amountColumn.first, amountRight = amountColumn.second;
    const auto reds = [&](int32_t v) {
        int n = 0;
        for (int y = band(v).first; y < band(v).second; ++y)
            for (int x = amountLeft; x <= amountRight; ++x) {
                const QRgb p = image.pixel(x, y);
                n += qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(reds(2), 0);
    EXPECT_EQ(reds(3), 0);
    EXPECT_GT(RightInk(image, band(3).first, band(3).second, amountLeft, amountRight), 0);

    // The grand total of a transaction report: its underline just above the cell's bottom, and the
    // grand total's own one rule 2 points below (alone once the underline is cleared).
    RowEntry& totalRow = f.r.rows[size_t(MapRow(f.r.hVRows, 4))];
    // band() includes the space under the text, so the cell's bottom is worked out from the font
    // height instead; the rules are placed relative to that.
    const int totalBottom = band(4).first + totalRow.fontHeight;
    const int ruleLength = amountRight - amountLeft - 2;
    EXPECT_EQ(Rules(image, band(4).first, totalBottom + 6, amountLeft, amountRight, ruleLength),
              (std::vector<int>{totalBottom - 1, totalBottom + 2}));
    // Repainted without a refresh, which keeps the reference into the rows valid and the layout
    // equal. Only the underline, one point above the cell's bottom, may disappear.
    totalRow.underline = 0;
    const QImage alone = Paint(f.r, "report-transaction-total");
    EXPECT_EQ(Rules(alone, band(4).first, totalBottom + 6, amountLeft, amountRight, ruleLength),
              std::vector<int>{totalBottom + 2});
}

} // namespace
