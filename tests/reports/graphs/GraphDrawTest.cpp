// Graphs drawn into a 630 x 450 image: bars, the zero line, bar widths, wedges, legend swatches, hidden
// items, the messages, hatch patterns and category labels; then what the hit regions drawing records find,
// hiding, and the zoom children a double click makes.

#include "../GraphFixture.h"

#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/engine/HatchPatterns.h"
#include "reports/graphs/GraphDraw.h"
#include "reports/graphs/GraphZoom.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace graphtest;

constexpr double kPi = 3.14159265358979;

std::vector<ItemSpec> named(int n) {
    std::vector<ItemSpec> out;
    for (int i = 0; i < n; ++i)
        out.push_back({QStringLiteral("Account %1").arg(i + 1), 0});
    return out;
}

QFont font() {
    QFont f(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps text height fixed in image pixels, where a point size would vary with the
    // resolution.
    f.setPixelSize(11);
    return f;
}

// Draws graph 0 of the analysis over the whole image, collecting regions.
QImage draw(CAnalyzer& a, GRAPH_DEVICE device = kGraphPrinter, GRAPH_COLOR colour = kGraphColour,
            QRectF area = QRectF(0, 0, 630, 450)) {
    QImage image(630, 450, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawFocusScope focus(painter);
    SetGraphTextMetrics(font());
    GraphDraw dev(QRectF(0, 0, 630, 450), device, colour, font());
    // Drops the regions of the previous drawing, so a test that draws twice never reads hit areas
    // from before a change.
    a.FreeAnalyzerRgns();
    a.viewRect = area;
    // Goes through graphCount graphs, which is why tests that want a single graph set graphCount
    // to 1 first.
    for (int32_t i = 0; i < a.graphCount; ++i) {
        CGraph& g = *a.graphs[size_t(i)];
        g.collectRegions = true;
        QRectF r = area;
        // Two graphs share the area with a 12-pixel gap between them. In the default area the
        // middle is 225, so the first ends at 219 and the second starts at 231.
        if (a.graphCount == 2) {
            const double m = (area.top() + area.bottom()) / 2;
            (i == 0 ? r.setBottom(m - 6) : r.setTop(m + 6));
        }
        DrawGraph(g, dev, r);
    }
    return image;
}

CGraph& parsed(CAnalyzer& a, int32_t i = 0) {
    // Records a failed parse in noData, which is what makes the later drawing show a message
    // instead of a graph. Parsing has to come before a test reads items or groups, or changes
    // their colours, names or hidden marks.
    a.graphs[size_t(i)]->noData = !a.graphs[size_t(i)]->GraphParseReport();
    return *a.graphs[size_t(i)];
}

// Compares channel by channel, because smoothing and rounding can shift a drawn colour slightly
// from the one asked for.
bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor lightened(QColor c) {
    return QColor::fromRgbF(std::min(1.f, c.redF() + 0.2f), std::min(1.f, c.greenF() + 0.2f),
                            std::min(1.f, c.blueF() + 0.2f));
}

// Income and expense by month: two items of three groups.
struct BarBooks : GraphBooks {
    // The items are the rows and the months the groups. The single negative value, -300 in the
    // second month, gives the zero line a bar on its lower side.
    BarBooks() : GraphBooks(18, 26, {{"Income", 0}, {"Expense", 0}}, 29, 29, 3) {
        const double income[3] = {900, 1200, 600};
        const double expense[3] = {400, -300, 800};
        for (int j = 0; j < 3; ++j) {
            set(0, j, income[j]);
            set(1, j, expense[j]);
        }
    }
};

struct PieBooks : GraphBooks {
    explicit PieBooks(const std::vector<double>& values)
        : GraphBooks(21, 26, named(int(values.size())), 29, 29, 1) {
        for (size_t i = 0; i < values.size(); ++i)
            set(int32_t(i), -1, values[i]);
    }
};

std::unique_ptr<CAnalyzer> pie(PieBooks& books) {
    auto a = books.analysis(0, {1});
    a->graphCount = 1;
    parsed(*a);
    return a;
}

// Gives a point inside a wedge from its start and end shares in percent, counted anticlockwise
// from the right-hand side. Shares 0 and 50 have their middle at 25 percent, a quarter turn, so
// the point lies straight above the centre. The sine is subtracted because image y grows
// downwards. The centre and radius use whole-number halves of the plot; the point must stay well
// inside the disc for a colour check to hold.
QPointF wedgePoint(const CGraph& g, double fromShare, double toShare, double radiusFraction = 0.6) {
    const QRectF& p = g.plotRect;
    const int H = int(p.height()), W = int(p.width());
    const QPointF c(p.left() + W / 2, p.top() + H / 2);
    const double r = (H / 2 < W / 2 ? H / 2 - 4 : W / 2) * radiusFraction;
    const double mid = (fromShare + toShare) / 2 / 100 * 2 * kPi;
    return QPointF(c.x() + r * std::cos(mid), c.y() - r * std::sin(mid));
}

TEST(GraphDraw, BarsTakeTheirItemsColoursAboutTheZeroLine) {
    BarBooks books;
    auto a = books.analysis(0, {0});
    a->graphCount = 1;
    CGraph& g = parsed(*a);
    g.items[0].colour = GraphIncomeGreen();
    g.items[1].colour = GraphExpenseRed();
    const QImage image = draw(*a);
    ASSERT_TRUE(g.regions);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i) {
            // Regions are stored group by group, with the items in order inside each: month 2's
            // income is 1 * 2 + 0 = 2 and its expense is 3.
            const QRectF bar = (*g.regions)[size_t(j * 2 + i)].boundingRect();
            ASSERT_FALSE(bar.isEmpty()) << j << "/" << i;
            const int y = int(bar.center().y());
            // One pixel in from the left edge is the item's own colour, while the middle of the
            // bar carries the lightened one, so both places are sampled.
            EXPECT_TRUE(near(image.pixelColor(int(bar.left()) + 1, y), g.items[size_t(i)].colour, 6))
                << j << i;
            EXPECT_TRUE(
                near(image.pixelColor(int(bar.center().x()), y), lightened(g.items[size_t(i)].colour), 8))
                << j << i;
        }
    // The negative expense of the second month hangs below the zero line, which crosses the plot.
    const QRectF up = (*g.regions)[2].boundingRect(), down = (*g.regions)[3].boundingRect();
    EXPECT_NEAR(up.bottom(), down.top(), 1.0);
    const int zeroY = int(down.top());
    // Sampled close to the two ends of the plot, so that the line is shown to cross all of it and
    // not just the bars.
    EXPECT_LT(image.pixelColor(int(g.plotRect.right()) - 2, zeroY).lightness(), 250);
    EXPECT_LT(image.pixelColor(int(g.plotRect.left()) + 2, zeroY).lightness(), 250);
}

TEST(GraphDraw, OneBarPerGroupOnAWidePlotIsThirtySixPointsAndCentred) {
    GraphBooks books(18, 26, named(1), 29, 29, 2);
    books.set(0, 0, 50);
    books.set(0, 1, 80);
    auto a = books.analysis(0, {0});
    a->graphCount = 1;
    CGraph& g = parsed(*a);
    g.showLegend = false;
    draw(*a);
    // Each of the two groups gets half the plot as its slot. With a plot 600 wide, W is 300 and w
    // is 200, so the bar's middle falls 3 + 100 = 103 into the slot, while the bar itself stays 36
    // wide.
    const double W = g.plotRect.width() / 2;
    // The pad centres the bar in its slot of the group: W / 1.5 wide, after the 3-point margin.
    const double w = W / 1.5;
    for (int j = 0; j < 2; ++j) {
        const QRectF bar = (*g.regions)[size_t(j)].boundingRect();
        EXPECT_NEAR(bar.width(), 36.0, 0.01) << j;
        const double slot = g.plotRect.left() + j * W;
        EXPECT_NEAR(bar.center().x() - slot, 3 + w / 2, 1.0) << j;
    }
}

TEST(GraphDraw, WedgesLegendSwatchesAndHiddenItems) {
    PieBooks books({500, 300, 200});
    auto a = pie(books);
    CGraph& g = *a->graphs[0];
    QImage image = draw(*a);
    // Running totals of the shares: 500, 300 and 200 out of 1000 end at 50, 80 and 100 percent.
    const double shares[4] = {0, 50, 80, 100};
    for (int k = 0; k < 3; ++k) {
        const QPointF p = wedgePoint(g, shares[k], shares[k + 1]);
        EXPECT_TRUE(near(image.pixelColor(p.toPoint()), g.items[size_t(k)].colour)) << k;
        // Its region holds that point.
        EXPECT_TRUE((*g.regions)[size_t(k)].contains(p)) << k;
    }
    // Legend swatches: left of the names, one row each.
    const int s = GraphTextMetrics().charHeight * 3 / 4;
    // The swatch's middle works out at about one swatch width right of the legend's edge. With a
    // character height of 13, s is 9 and the text starts 13 + 5 = 18 in, so the swatch is sampled
    // at 18 - 5 - 4.5 = 8.5.
    const double textX = s * 3 / 2 + g.legendRect.left() + 5;
    for (int k = 0; k < 3; ++k) {
        const QPointF swatch(textX - 5 - s / 2.0, g.legendRect.top() + 5 + g.legendRowHeight * (k + 0.5));
        EXPECT_TRUE(near(image.pixelColor(swatch.toPoint()), g.items[size_t(k)].colour)) << k;
    }
    // Hiding the middle wedge leaves no gap: the first and last meet where it was.
    g.items[1].hidden = true;
    image = draw(*a);
    ASSERT_TRUE(g.GraphCalcPercentages());
    // The hidden 300 leaves the total as well as the circle: 500 / 700 = 71.43 percent. The old
    // middle at 65 percent therefore now falls inside the first wedge.
    EXPECT_NEAR(Bal2Double(g.Percentage(0, 0)), 71.43, 0.01);
    const QPointF wasMiddle = wedgePoint(g, 60, 70);
    const QColor there = image.pixelColor(wasMiddle.toPoint());
    EXPECT_TRUE(near(there, g.items[0].colour) || near(there, g.items[2].colour));
    // One visible item is a full circle.
    g.items[2].hidden = true;
    image = draw(*a);
    // Equal start and end shares aim at one exact angle; five angles round the circle show that no
    // other colour is left.
    for (double at : {5.0, 30.0, 55.0, 80.0, 97.0})
        EXPECT_TRUE(near(image.pixelColor(wedgePoint(g, at, at).toPoint()), g.items[0].colour)) << at;
}

TEST(GraphDraw, MessagesAreDrawnCentred) {
    // Finds the first and last image rows with a dark pixel, or -1 for both when there are none.
    // It looks at the whole image, so other dark drawing would shift the result; that makes the
    // checks below depend on the message standing alone.
    const auto inkRows = [](const QImage& image) {
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < 128) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        return std::pair(first, last);
    };
    PieBooks books({0, 0});
    auto a = pie(books);
    ASSERT_TRUE(a->graphs[0]->noData);
    auto [top, bottom] = inkRows(draw(*a));
    ASSERT_GE(top, 0);
    // Half of the 450-pixel height is 225; the tolerance allows for letters that do not fill their
    // line evenly.
    EXPECT_NEAR((top + bottom) / 2.0, 225, 8);
    PieBooks many({100, 200});
    auto b = pie(many);
    // Set by hand after parsing, since the two plain values would not cause it; it must be in
    // place before draw() chooses what to show.
    b->graphs[0]->overflow = true;
    std::tie(top, bottom) = inkRows(draw(*b));
    ASSERT_GE(top, 0);
    EXPECT_NEAR((top + bottom) / 2.0, 225, 8);
    EXPECT_FALSE(GraphString(63).isEmpty());
    EXPECT_NE(GraphString(63), GraphString(68));
}

TEST(GraphDraw, PatternFillsRepeatTheHatch) {
    PieBooks books({500, 300});
    auto a = pie(books);
    CGraph& g = *a->graphs[0];
    g.items[0].colour = RedSlot(0); // LowBrushes slot 0: hatch 24
    const QImage image = draw(*a, kGraphPrinter, kGraphPatterns);
    const std::array<uint8_t, 8> rows = HatchPatternRows(24);
    // Half the radius straight up from the centre is deep inside the first wedge, so the 8 by 8
    // window around it meets no edge.
    const QPoint c = wedgePoint(g, 0, 50, 0.5).toPoint();
    int checked = 0;
    for (int y = c.y() - 4; y < c.y() + 4; ++y)
        for (int x = c.x() - 4; x < c.x() + 4; ++x) {
            // The hatch is anchored to the image's origin, not to the wedge, so the pattern row is
            // y % 8 and the highest bit is the leftmost pixel. At x = 10 the mask is 0x80 >> 2 =
            // 0x20. An 8 by 8 window covers each pattern bit once, wherever it starts.
            const bool set = rows[size_t(y % 8)] & (0x80 >> (x % 8));
            EXPECT_EQ(image.pixelColor(x, y).lightness() < 128, set) << x << "," << y;
            ++checked;
        }
    EXPECT_EQ(checked, 64);
    EXPECT_NE(MapColorToPattern(RedSlot(0)), MapColorToPattern(GreenSlot(0)));
    EXPECT_EQ(MapColorToPattern(GreenSlot(0)), LowBrush(14));
}

TEST(GraphDraw, CategoryLabelsFallOnTheirRows) {
    GraphBooks books(18, 26, named(1), 29, 29, 8);
    for (int j = 0; j < 8; ++j)
        books.set(0, j, 10 + j);
    auto a = books.analysis(0, {0});
    a->graphCount = 1;
    CGraph& g = parsed(*a);
    // The long names replace the parsed ones before drawing, so that eight labels cannot fit side
    // by side and are spread over several rows.
    for (int j = 0; j < 8; ++j)
        (*g.groups)[size_t(j)].name = QStringLiteral("Month %1 of the year").arg(j + 1);
    const QImage image = draw(*a);
    ASSERT_GE(g.xLabelRows, 2);
    // This device is made only to measure the font's line height; nothing is drawn on it.
    const double h = GraphDraw(QRectF(), kGraphScreen, kGraphColour, font()).TextHeight();
    // Ink on each label row under the plot (printed rows start 7 below the plot), none further down.
    for (int row = 0; row < std::min<int>(g.xLabelRows, 3); ++row) {
        // Comes down to row * h + 7 below the plot: with h = 13 the rows start 7, 20 and 33 pixels
        // under it.
        const int y0 = int((row + 1) * h + g.plotRect.bottom() + 7 - h);
        bool ink = false;
        for (int y = y0; y < y0 + int(h) && !ink; ++y)
            for (int x = int(g.plotRect.left()); x < int(g.plotRect.right()) && !ink; ++x)
                ink = image.pixelColor(x, y).lightness() < 128;
        EXPECT_TRUE(ink) << "row " << row;
    }
}

TEST(GraphHits, WedgesLegendRowsBandsAndHiding) {
    PieBooks books({500, 300, 200});
    auto a = pie(books);
    CGraph& g = *a->graphs[0];
    draw(*a);
    const double shares[4] = {0, 50, 80, 100};
    for (int k = 0; k < 3; ++k) {
        const QPointF p = wedgePoint(g, shares[k], shares[k + 1]);
        a->mouseX = float(p.x());
        a->mouseY = float(p.y());
        const GraphHit hit = GetZoomPoint(*a);
        // Graph numbers in a hit start at 1, with 0 for no hit, while groups and items start at 0.
        EXPECT_EQ(hit.graph, 1) << k;
        EXPECT_EQ(hit.group, 0) << k;
        EXPECT_EQ(hit.item, k) << k;
    }
    // Legend rows count the visible items only.
    g.items[0].hidden = true;
    // Redrawn after each change of a hidden mark, because the wedge regions and legend rows come
    // from the last drawing.
    draw(*a);
    a->mouseX = float(g.legendRect.center().x());
    a->mouseY = float(g.legendRect.top() + 5 + g.legendRowHeight * 0.5);
    GraphHit hit = GetZoomPoint(*a);
    EXPECT_TRUE(hit.fromLegend);
    // The first legend row now stands for item 1, so the row number must be mapped past the hidden
    // item 0.
    EXPECT_EQ(hit.item, 1);
    // Shift-click on the last visible wedge does nothing.
    g.items[1].hidden = true;
    draw(*a);
    const QPointF last = wedgePoint(g, 10, 10);
    a->mouseX = float(last.x());
    a->mouseY = float(last.y());
    EXPECT_EQ(GetZoomPoint(*a).item, 2);
    // Hiding the only item left would empty the graph, so the call reports false and changes
    // nothing.
    EXPECT_FALSE(StdHideFunction(*a));
    EXPECT_FALSE(g.items[2].hidden);
}

TEST(GraphHits, TheBandBetweenTwoGraphsHitsNothingAndShiftClickHidesABarsGroup) {
    BarBooks books;
    auto a = books.analysis(0, {0, 0});
    parsed(*a, 0);
    parsed(*a, 1);
    draw(*a);
    const CGraph& g = *a->graphs[0];
    a->mouseX = 300;
    a->mouseY = 225; // the middle of the view: the end of both bands
    EXPECT_EQ(GetZoomPoint(*a).graph, 0);
    const QPointF bar = (*g.regions)[2].boundingRect().center();
    a->mouseX = float(bar.x());
    a->mouseY = float(bar.y());
    const GraphHit hit = GetZoomPoint(*a);
    ASSERT_EQ(hit.graph, 1);
    EXPECT_EQ(hit.group, 1);
    EXPECT_EQ(hit.item, 0);
    EXPECT_TRUE(StdHideFunction(*a));
    EXPECT_TRUE((*g.groups)[1].hidden);
    // The click was on item 0, but the whole group is hidden, so item 1 of that group counts as
    // hidden too.
    EXPECT_TRUE(g.IsGraphItemHidden(1, 1));
    // Hiding does not redraw; the mark says that the recorded regions no longer match the graph.
    EXPECT_TRUE(a->regionsStale);
}

TEST(GraphZoom, OtherWedgeZoomsToTheRestWithThePartsTotal) {
    std::vector<double> values;
    // Fourteen values from 1400 down to 100, together 10500. The ten largest keep their own
    // wedges, and the last four, 400 + 300 + 200 + 100 = 1000, are gathered as item 10.
    for (int k = 14; k >= 1; --k)
        values.push_back(100.0 * k);
    PieBooks books(values);
    auto a = pie(books);
    CGraph& g = *a->graphs[0];
    ASSERT_EQ(g.items[10].name, QStringLiteral("Other"));
    draw(*a);
    double total = 0;
    for (double v : values)
        total += v;
    // The gathered wedge is the last one, so it starts at 100 minus its own share: 1000 of 10500
    // is 9.52 percent, which puts the start at 90.48.
    const double otherFrom = 100 - 1000.0 * 100 / total;
    const QPointF p = wedgePoint(g, otherFrom, 100);
    a->mouseX = float(p.x());
    a->mouseY = float(p.y());
    ASSERT_EQ(GetZoomPoint(*a).item, 10);
    std::unique_ptr<CAnalyzer> child = MakeZoomChild(*a);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->kind, 1u);
    EXPECT_EQ(child->parent, a.get());
    CGraph& c = parsed(*child);
    ASSERT_EQ(c.itemsShown, 4);
    EXPECT_DOUBLE_EQ(Bal2Double(c.GetDataItem(0, 0)), 400.0);
    ASSERT_TRUE(c.GraphCalcPercentages());
    // The zoomed legend still measures against the parent's total: 400 of 10500 is 3.81 percent,
    // not the 40 percent it makes of the 1000 on show.
    EXPECT_NEAR(GraphLegendShare(c, 0), 400.0 * 100 / total, 0.001);
}

TEST(GraphZoom, ABarZoomsToAPieOfItsSubAccountsAndAZoomedWedgeDrillsDown) {
    // Expense (kind 21) with three sub-accounts, by month.
    GraphBooks books(18, 21, {{"Expense", 0}}, 29, 29, 2);
    NodeTreeType& rows = *books.report->rowTree;
    for (int k = 0; k < 3; ++k) {
        const int32_t n = AllocNode(&rows);
        // The new rows go under row 1, the Expense row, and become rows 2 to 4.
        LinkNode(&rows, n, 1, -1, false);
        rows.nodes[size_t(n)].type = 26;
        rows.nodes[size_t(n)].headerLabel.kind = kLabelText;
        uint16_t bucket = 0;
        rows.nodes[size_t(n)].headerLabel.strID =
            books.report->tree->strings->AddString(&bucket, QStringLiteral("Sub %1").arg(k + 1));
    }
    // The added rows make the old table too small. It is rebuilt here, with all cells back to
    // their defaults, so the values have to be written afterwards.
    books.report->cells.assign(size_t(books.rows() * books.cols()), CellType{});
    const auto cell = [&](int row, int col, double v) {
        books.report->cells[size_t(row * books.cols() + col)].bal = Money(v);
    };
    cell(1, 2, 600); // Expense in month 2
    cell(2, 2, 100);
    cell(3, 2, 200);
    cell(4, 2, 300);
    auto a = books.analysis(0, {0});
    a->graphCount = 1;
    CGraph& g = parsed(*a);
    ASSERT_EQ(g.groupsShown, 2);
    draw(*a);
    // With one item per group, region 1 is the bar of the second month.
    const QPointF bar = (*g.regions)[1].boundingRect().center();
    a->mouseX = float(bar.x());
    a->mouseY = float(bar.y());
    std::unique_ptr<CAnalyzer> child = MakeZoomChild(*a);
    ASSERT_TRUE(child);
    CGraph& c = parsed(*child);
    EXPECT_EQ(c.graphKind, kPieChart);
    ASSERT_EQ(c.itemsShown, 3);
    // The pie puts the largest first, so item 0 is Sub 3 with 300 rather than Sub 1.
    EXPECT_DOUBLE_EQ(Bal2Double(c.GetDataItem(0, 0)), 300.0);
    EXPECT_EQ(c.items[0].name, QStringLiteral("Sub 3"));
    EXPECT_EQ(child->dateCrit.from, books.report->colTree->nodes[2].fromDate);
    // In the zoom window a wedge opens the report behind its cell.
    long seen[3] = {-9, -9, -9};
    SetGraphDrillDown([&](ReportDefType* r, long row, long col, long sub) {
        EXPECT_EQ(r, books.report.get());
        seen[0] = row;
        seen[1] = col;
        seen[2] = sub;
    });
    draw(*child);
    // Sub 3 has 300 of 600, so it fills the shares from 0 to 50.
    const QPointF wedge = wedgePoint(c, 0, 50);
    child->mouseX = float(wedge.x());
    child->mouseY = float(wedge.y());
    // No further child is made from a zoomed pie; the call goes to the drill-down callback instead
    // and returns nothing.
    EXPECT_FALSE(MakeZoomChild(*child));
    // The callback refers to local variables of this test, so it must be removed before they go
    // out of scope.
    SetGraphDrillDown({});
    // Although the wedge is item 0 of the pie, the callback gets the report's own position: row 4
    // is Sub 3 and column 2 is the month of the bar that was clicked.
    EXPECT_EQ(seen[0], 4);
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[2], -1);
}

} // namespace
