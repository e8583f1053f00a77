/*
 * Lays out and paints a bar, line or pie graph on the current draw context, and can collect the
 * hit areas of its parts on the way. DrawGraph checks that there is something to draw, then
 * GraphUpdate splits the area into titles, legend and plot and hands the plot to the pie or the
 * bar code. The steps pass results through the CGraph, which holds the rectangles, legend width,
 * axis range and label rows, so their order matters. GraphDraw wraps the painting calls and picks
 * solid colours or black hatches. Text sizes come partly from the device's font and partly from
 * the shared GraphTextMetrics.
 */
#include "reports/graphs/GraphDraw.h"

#include "core/base/SystemMetrics.h"
#include "core/values/AmountText.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/engine/HatchPatterns.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<uint16_t, 15> kLowHatches = {24, 5, 13, 2, 27, 7, 10, 6, 28, 21, 26, 21, 2, 13, 5};
constexpr std::array<uint16_t, 15> kLowDarkHatches = {23, 1, 21, 3, 25, 6, 9, 4, 26, 22, 8, 22, 3, 21, 1};
constexpr double kTwoPi = 6.2831855;
// Comes to 36 drawing units; barLayout narrows wider bars to this and centres them.
constexpr double kWidestBar = 72.0 / 100.0 * 50.0;

QPainter* painter() {
    DrawContext* c = CurrentDrawContext();
    return c ? c->painter : nullptr;
}

QColor lightGrey() {
    return QColor(0xD0, 0xD0, 0xD0);
}

// A NaN counts as 0, since one such amount would otherwise spoil the sums, the axis range and the
// scale.
double d(const BalType& b) {
    const double v = Bal2Double(b);
    return std::isnan(v) ? 0.0 : v;
}

BalType moneyOf(double v) {
    return Double2Bal(v, kBalDollar, false);
}

// Truncates towards zero and clamps before the cast, because casting a double outside the 16-bit
// range is undefined: -2.9 gives -2, 40000 gives 32767, and an infinity or NaN gives 0.
int16_t s16(double v) {
    if (!std::isfinite(v))
        return 0;
    return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// Makes all fifteen brushes on the first call and reuses them later; a zero in out[0] marks the
// cache as unfilled, so each hatch table needs an array of its own.
uint16_t makeBrushes(const std::array<uint16_t, 15>& hatches, std::array<uint16_t, 15>& out, int32_t slot) {
    if (out[0] == 0)
        for (size_t i = 0; i < hatches.size(); ++i) {
            MLogBrush b;
            b.lbColor = Qt::black;
            b.lbStyle = kBrushStylePattern;
            b.lbHatch = hatches[i];
            out[i] = CQ_MCreateBrushIndirect(b);
        }
    return out[size_t(std::clamp(slot, 0, 14))];
}

// Matches against the first 14 table colours; a colour that matches none gets slot 14, so all such
// colours share one hatch.
int32_t redSlotOf(const QColor& colour) {
    const auto& table = TFRedColorTable();
    for (int32_t i = 0; i < 14; ++i)
        if (table[size_t(i)].isValid() && GLUE_COLOR_COMPARE(table[size_t(i)], colour))
            return i;
    return 14;
}

QString money(BalType v) {
    return Money2NSString(v, 0);
}

QString currency() {
    return SystemMetrics::sharedInstance()->currency();
}

QString formatShare(uint16_t index, double share) {
    return GraphString(index).arg(share, 0, 'f', 2);
}

// The value text of a pie's legend row.
QString legendValueText(const CGraph& g, int32_t item, bool firstRow, bool* negative) {
    const BalType v = g.GetDataItem(item, 0);
    *negative = !(IsGTZero(v));
    if (*negative && !v.IsEmpty() && !IsZero(v))
        return currency() + money(v);
    *negative = false;
    return formatShare(firstRow ? 57 : 58, GraphLegendShare(g, item));
}

QString totalLabel(const CGraph& g) {
    return GraphString(BalCompare(g.parentTotal, g.absoluteTotal) == 0 ? 60 : 59);
}

bool hasLegend(const CGraph& g) {
    return g.legendWidth > 0;
}

// Takes its arguments in the order top, left, bottom, right, unlike QRectF.
QRectF rectOf(double top, double left, double bottom, double right) {
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Regions are stored group by group: with 3 items shown, item 1 of group 2 lands at 2 * 3 + 1 = 7.
// The analyzer gets the path even when the vector is absent or too short for that index.
void addRegion(CGraph& g, int32_t group, int32_t item, const QPainterPath& path) {
    if (!g.collectRegions)
        return;
    if (g.analyzer)
        g.analyzer->MoreZoomRgn(path);
    const size_t at = size_t(group) * size_t(g.itemsShown) + size_t(item);
    if (g.regions && at < g.regions->size())
        (*g.regions)[at] = path;
}

} // namespace

// ---- The device ----------------------------------------------------------------------------------------

GraphDraw::GraphDraw(const QRectF& update, GRAPH_DEVICE dev, GRAPH_COLOR colour, const QFont& font)
    : colourMode(colour), device(dev), graphFont(font), updateRect(update) {
    CQ_GetPixRatio(&resolution[0], &resolution[1]);
}

// Sets fill and stroke together on the shared context, and the colour stays set after the call, so
// each drawing method sets its own first.
void GraphDraw::SetFG(const QColor& colour) {
    if (DrawContext* c = CurrentDrawContext())
        c->fillColor = c->strokeColor = colour;
}

void GraphDraw::FillPolygon(const std::vector<QPointF>& points, const QColor& colour) {
    SetFG(colour);
    CQ_FillPolygon(points);
}

void GraphDraw::FillFramePolygonBrush(const std::vector<QPointF>& points, uint16_t brush) {
    SetFG(Qt::black);
    CQ_FillPolygonWithBrush(points, brush);
    FramePolygon(points);
}

void GraphDraw::FramePolygon(const std::vector<QPointF>& points) {
    SetFG(Qt::black);
    CQ_FramePolygon(points);
}

void GraphDraw::FillRect(const QRectF& rect, const QColor& colour, bool gradient) {
    QPainter* p = painter();
    if (!p)
        return;
    SetFG(colour);
    if (!gradient) {
        p->fillRect(rect.normalized(), colour);
        return;
    }
    // Shades across the width: the plain colour at both edges and up to 0.2 more per channel in
    // the middle, capped at 1, so a channel of 0.9 rises only to 1.
    const QRectF r = rect.normalized();
    QLinearGradient g(r.left(), 0, r.right(), 0);
    QColor light = colour;
    light.setRgbF(std::min(1.f, colour.redF() + 0.2f), std::min(1.f, colour.greenF() + 0.2f),
                  std::min(1.f, colour.blueF() + 0.2f), colour.alphaF());
    g.setColorAt(0.0, colour);
    g.setColorAt(0.5, light);
    g.setColorAt(1.0, colour);
    p->fillRect(r, QBrush(g));
}

void GraphDraw::FillFrameRectBrush(const QRectF& rect, uint16_t brush) {
    SetFG(Qt::black);
    CQ_MFillRect(rect, brush);
    FrameRect(rect);
}

void GraphDraw::FrameRect(const QRectF& rect) {
    QPainter* p = painter();
    if (!p)
        return;
    p->save();
    p->setPen(QPen(lightGrey(), 1));
    p->setBrush(Qt::NoBrush);
    p->drawRect(rect.normalized());
    p->restore();
}

// Inside the class the plain name means this method, so the :: is needed to reach the free
// function; without it the call would recurse. The same goes for HLine.
void GraphDraw::VLine(double x, double y1, double y2) {
    SetFG(lightGrey());
    ::VLine(x, y1, y2);
}

void GraphDraw::HLine(double x1, double y, double x2) {
    SetFG(lightGrey());
    ::HLine(x1, y, x2);
}

int16_t GraphDraw::TextHeight() const {
    const QFontMetricsF m(graphFont);
    return s16(m.ascent() + m.descent() + m.leading());
}

double GraphDraw::TextWidth(const QString& text) const {
    return CQ_StringExtent(text, graphFont, std::nullopt).width();
}

// Reads these flag bits: 1 centres and 2 aligns right (2 wins), 4 centres vertically and 8 aligns
// to the bottom (4 wins), and 0x100 lets the text outgrow its box. With none of them the text sits
// top left. So 0x925 is centred both ways and 0x926 is right-aligned and centred vertically.
void GraphDraw::DrawText(const QString& text, const QRectF& rect, uint16_t flags, const QColor& colour) {
    if (text.isEmpty())
        return;
    const double h = TextHeight();
    double y = rect.top();
    if (flags & 4)
        y = rect.top() + (rect.height() - h) / 2;
    else if (flags & 8)
        y = rect.bottom() - h;
    uint16_t layer = kDrawTextSingleLine;
    if (flags & 2)
        layer |= kDrawTextRight;
    else if (flags & 1)
        layer |= kDrawTextCentre;
    QRectF box(rect.left(), y, rect.width(), h);
    // Unclipped text may run past a narrow box: widen it about its alignment.
    const double w = TextWidth(text);
    // For a box from 100 to 140 and a text 60 wide, right alignment gives 80 to 140, centring 90
    // to 150 and left alignment 100 to 160.
    if ((flags & 0x100) && w > box.width()) {
        if (flags & 2)
            box.setLeft(box.right() - w);
        else if (flags & 1)
            box.adjust(-(w - box.width()) / 2, 0, (w - box.width()) / 2, 0);
        else
            box.setWidth(w);
    }
    CQ_DrawText(text, box, layer, graphFont, std::nullopt, colour);
}

void GraphDraw::SetBkMode(int16_t mode) {
    CQ_SetBkMode(mode);
}

GraphMetrics& GraphTextMetrics() {
    static GraphMetrics m;
    return m;
}

// Call this before any layout. Swatches and gaps are sized from these values while row heights
// come from the device's font, so both should be set from the same font. The character width is
// half that of the widest glyph.
void SetGraphTextMetrics(const QFont& font) {
    const QFontMetricsF m(font);
    GraphTextMetrics().charHeight = s16(m.ascent() + m.descent() + m.leading());
    GraphTextMetrics().charWidth = s16(m.maxWidth() / 2);
}

// The static array belongs to this function alone; LowDarkBrush keeps a second one for its own
// hatches.
uint16_t LowBrush(int32_t slot) {
    static std::array<uint16_t, 15> brushes{};
    return makeBrushes(kLowHatches, brushes, slot);
}

uint16_t LowDarkBrush(int32_t slot) {
    static std::array<uint16_t, 15> brushes{};
    return makeBrushes(kLowDarkHatches, brushes, slot);
}

uint16_t MapColorToPattern(const QColor& colour) {
    return LowBrush(redSlotOf(colour));
}

uint16_t MapColorToDarkPattern(const QColor& colour) {
    return LowDarkBrush(redSlotOf(colour));
}

// ---- The graph -----------------------------------------------------------------------------------------

bool DrawGraph(CGraph& g, GraphDraw& dev, const QRectF& area) {
    if (g.noData)
        dev.DrawText(GraphString(63), area, 0x925);
    else if (!g.overflow && g.GraphCalcPercentages())
        GraphUpdate(g, dev, area);
    else
        dev.DrawText(GraphString(68), area, 0x925);
    return true;
}

void GraphUpdate(CGraph& g, GraphDraw& dev, const QRectF& area) {
    double top = area.top(), left = area.left(), bottom = area.bottom(), right = area.right();
    // The legend is measured first because titles and plot get what it leaves. Its rows may take
    // half the area: 300 for an area 600 wide.
    const int16_t width = GraphCalcLegendWidth(g, dev, int16_t(s16(1 + right - left) / 2));
    double reserved = 15;
    if (width > 0) {
        g.legendRect = rectOf(top, right - 5 - width, bottom, right - 5);
        reserved = width;
    } else {
        g.legendRect = rectOf(top, right, bottom, right);
    }
    const double h = dev.TextHeight();
    g.title2Height = g.title2.isEmpty() ? 0 : int16_t(h);
    // The top block holds one line, or two when there is a second title. The third title follows
    // below it, except on a pie, where it goes to the bottom edge.
    const double block = g.title2.isEmpty() ? h : 2 * h;
    g.title1Rect = rectOf(top, left, top + block, right);
    g.title3Rect = g.graphKind == kPieChart ? rectOf(bottom - h, left, bottom, right)
                                            : rectOf(top + block, left, top + block + h, right);
    right -= reserved;
    if (width > 0) {
        g.title1Rect.setRight(right);
        g.title3Rect.setRight(right);
    }
    GraphDrawTitles(g, dev);
    GraphDrawLegend(g, dev);
    QRectF plot = rectOf(top, left, bottom, right);
    if (g.graphKind == kPieChart) {
        // GraphDrawTitles moves only the top of title1Rect, so its bottom still marks the end of
        // the title block here.
        plot.setTop(g.title1Rect.bottom());
        plot.setBottom(g.title3Rect.top());
        // Takes a tenth off the right and then a tenth of the rest off the left: 0 to 500 becomes
        // 45 to 450.
        const double r = right - (right - left) / 10;
        plot.setRight(r);
        plot.setLeft(left + (r - left) / 10);
    } else {
        plot.setRight(right - (right - left) / 20);
        plot.setTop(g.title3Rect.bottom());
    }
    g.plotRect = plot;
    if (g.noData)
        return;
    if (g.graphKind == kPieChart) {
        DrawPieChart(g, dev);
        return;
    }
    // The order matters: the tick labels need the step, the left margin needs the tick labels, and
    // the rows of group labels need the plot width that is left after that margin.
    GraphCalcYAxis(g);
    g.plotRect.setLeft(g.plotRect.left() + GraphYTitleWidth(g, dev));
    g.plotRect.setBottom(g.plotRect.bottom() - GraphXTitleHeight(g, dev));
    GraphDrawBarChart(g, dev);
}

void GraphDrawTitles(CGraph& g, GraphDraw& dev) {
    dev.SetBkMode(kTransparentBkMode);
    const double h = dev.TextHeight();
    // Uses up one text line of the rectangle and stops at its bottom, so the rectangle never turns
    // inside out.
    const auto moveDown = [&](QRectF& r) { r.setTop(std::min(r.bottom(), r.top() + h)); };
    if (!g.title1.isEmpty()) {
        dev.DrawText(g.title1, g.title1Rect, 0x921);
        moveDown(g.title1Rect);
    }
    if (!g.title2.isEmpty()) {
        // Drawn bottom-aligned in what the first title left over. With no first title the block is
        // still two lines high, and this text takes the lower one.
        QRectF r = g.title1Rect;
        r.setBottom(std::max(r.bottom(), r.top() + h));
        dev.DrawText(g.title2, r, 0x929);
        moveDown(g.title1Rect);
    }
    if (!g.title3.isEmpty())
        dev.DrawText(g.title3, g.title3Rect, 0x929);
}

int16_t GraphCalcLegendWidth(CGraph& g, GraphDraw& dev, int16_t maximum) {
    const GraphMetrics& m = GraphTextMetrics();
    // The swatch side is three quarters of the character height, and a row needs one and a half
    // sides plus 10 besides its text: height 16 gives a side of 12 and 28 extra. GraphDrawLegend
    // repeats this sum, so change both together.
    const int32_t s = int16_t(m.charHeight) * 3 / 4;
    const double e = s * 3 / 2 + 10;
    double widest = 0;
    if (g.customLegendCount == 0 || g.noData) {
        // With no legend the width is 0, which hasLegend reads later to leave out the total line
        // and the frame as well.
        if (!g.showLegend || g.noData || g.itemsShown == 0) {
            g.legendWidth = 0;
            return 0;
        }
        for (int32_t i = 0; i < g.itemsShown; ++i) {
            const QString& name = g.items[size_t(i)].name;
            if (name.isEmpty())
                continue;
            double w = dev.TextWidth(name) + e;
            if (g.graphKind == kPieChart) {
                bool negative = false;
                const QString value = legendValueText(g, i, i == 0, &negative);
                // The five character widths are the gap between name and value; GraphDrawLegend
                // subtracts the same amount from the room for the name.
                w = int(dev.TextWidth(name) + e + dev.TextWidth(value)) + 5 * m.charWidth;
            }
            widest = std::max(widest, w);
        }
    } else {
        for (int32_t i = 0; i < g.customLegendCount; ++i)
            widest = std::max(widest, dev.TextWidth(g.customLegend[size_t(i)].name) + e);
    }
    widest = std::min<double>(widest, maximum);
    // Comes after the cap on purpose of the result: the total line may widen the legend beyond the
    // maximum, while the names are cut to fit their rows.
    if (!IsZero(g.absoluteTotal) && !g.absoluteTotal.IsEmpty()) {
        const QString total = QStringLiteral("**") + money(g.signedTotal) + totalLabel(g);
        widest = std::max(widest, dev.TextWidth(total));
    }
    g.legendWidth = s16(widest);
    return g.legendWidth;
}

namespace {

// Without colour the hatch is looked up from the item's colour, just as for bars and wedges, so
// legend and graph show the same pattern.
void drawSwatch(GraphDraw& dev, const QRectF& swatch, const QColor& colour) {
    if (dev.DrawInColor()) {
        dev.FillRect(swatch, colour, false);
    } else {
        dev.SetFG(Qt::black);
        CQ_MFillRect(swatch, MapColorToPattern(colour));
        dev.FrameRect(swatch);
    }
}

} // namespace

void GraphDrawLegend(CGraph& g, GraphDraw& dev) {
    dev.SetBkMode(kTransparentBkMode);
    const GraphMetrics& m = GraphTextMetrics();
    const double h = dev.TextHeight();
    const int32_t s = int16_t(m.charHeight) * 3 / 4;
    const double textX = s * 3 / 2 + g.legendRect.left() + 5;
    const double valueRight = g.legendRect.right() - 5;
    double y = g.legendRect.top() + 5;
    // Draws one row and moves y down to the next. The name is clipped to its box and to 80
    // characters, so it cannot run into the value at its right.
    const auto row = [&](const QString& name, const QColor& colour, double nameRight) {
        dev.DrawText(name.left(80), QRectF(textX, y, std::max(0.0, nameRight - textX), h), 0x824);
        drawSwatch(dev, QRectF(textX - 5 - s, y + (h - s) / 2, s, s), colour);
        y += h;
    };
    if (g.customLegendCount == 0 && g.showLegend && !g.noData && hasLegend(g)) {
        bool first = true;
        for (int32_t i = 0; i < g.itemsShown; ++i) {
            if (g.graphKind == kPieChart && g.items[size_t(i)].hidden)
                continue;
            double nameRight = valueRight;
            if (g.graphKind == kPieChart) {
                bool negative = false;
                const QString value = legendValueText(g, i, first, &negative);
                first = false;
                // Drawn before the call of row, because row moves y on and the value belongs on
                // the same line as its name.
                dev.DrawText(value, QRectF(textX, y, valueRight - textX, h), 0x926,
                             negative && dev.DrawInColor() ? QColor(Qt::red) : QColor(Qt::black));
                nameRight = valueRight - dev.TextWidth(value) - 5 * m.charWidth;
            }
            row(g.items[size_t(i)].name, g.items[size_t(i)].colour, nameRight);
        }
        // The region ends at the last item row: y has not yet been moved past the total line.
        if (g.graphKind == kPieChart && g.collectRegions && g.analyzer) {
            QPainterPath p;
            p.addRect(rectOf(g.legendRect.top() + 3, g.legendRect.left(), y, g.legendRect.right()));
            g.analyzer->MoreZoomRgn(p);
        }
    } else if (g.customLegendCount > 0 && !g.noData) {
        for (int32_t i = 0; i < g.customLegendCount; ++i)
            row(g.customLegend[size_t(i)].name, g.customLegend[size_t(i)].colour, valueRight);
    }
    if (hasLegend(g) && !IsZero(g.absoluteTotal) && !g.absoluteTotal.IsEmpty()) {
        dev.HLine(g.legendRect.left() + 5, y, valueRight);
        dev.DrawText(currency() + money(g.signedTotal), QRectF(textX, y, valueRight - textX, h), 0x926);
        dev.DrawText(totalLabel(g), QRectF(textX, y, valueRight - textX, h), 0x924);
        y += 1 + h;
    }
    if (hasLegend(g))
        dev.FrameRect(rectOf(g.legendRect.top() + 3, g.legendRect.left(), y + 3, g.legendRect.right()));
    g.legendRowHeight = int16_t(h);
}

void GraphCalcYAxis(CGraph& g) {
    const auto defaults = [&] {
        g.yMin = moneyOf(0);
        g.yMax = moneyOf(100);
        g.yStep = moneyOf(25);
        g.yDivisor = moneyOf(1);
    };
    if (g.groupsShown == 0) {
        defaults();
        return;
    }
    // Both ends start at 0, so the axis includes zero even when all amounts have the same sign.
    double lo = 0, hi = 0;
    for (int32_t j = 0; j < g.groupsShown; ++j) {
        double pos = 0, neg = 0;
        for (int32_t i = 0; i < g.itemsShown; ++i) {
            if (g.IsGraphItemHidden(i, j))
                continue;
            const double v = d(g.GetDataItem(i, j));
            // Stacked items pile up within a group, so their positive and negative sums count; a
            // bar or line point counts by itself.
            if (g.items[size_t(i)].itemKind == kItemStacked)
                (v > 0 ? pos : neg) += v;
            else {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        lo = std::min(lo, neg);
        hi = std::max(hi, pos);
    }
    // Both ends are equal only when both are 0, and a zero range would give no usable step, so the
    // 0 to 100 axis is used.
    if (hi == lo) {
        defaults();
        return;
    }
    double step = 0, bottom = 0, topValue = 0;
    bool found = false;
    for (int e = -1; e <= 14 && !found; ++e)
        for (int t = 0; t < 3 && !found; ++t) {
            // t * t + 1 gives 1, 2 and 5, so the steps tried are 0.1, 0.2, 0.5, 1, 2, 5 and so on.
            // Both ends are pushed outward to a multiple of the step, and the first step with
            // fewer than 8 intervals wins. For -30 to 730, step 100 spans -100 to 800, which is 9
            // intervals; step 200 spans -200 to 800, which is 5, and is taken.
            step = double(t * t + 1) * std::pow(10.0, e);
            bottom = std::trunc(lo / step) * step;
            if (bottom != lo)
                bottom -= step;
            topValue = std::trunc(hi / step) * step;
            if (topValue != hi)
                topValue += step;
            found = (topValue - bottom) / step < 8;
        }
    g.yMin = moneyOf(bottom);
    g.yMax = moneyOf(topValue);
    g.yStep = moneyOf(step);
    // A step of exactly 1000 keeps divisor 1; from 2000 on the labels count thousands.
    g.yDivisor = moneyOf(step >= 1e9 ? 1e9 : step >= 1e6 ? 1e6 : step > 1000 ? 1000 : 1);
}

QString GraphTickLabel(const CGraph& g, double value) {
    QString text = money(moneyOf(value / std::max(1.0, d(g.yDivisor))));
    // Cuts the decimals, counting on a text that ends like 200.00. Ticks are multiples of the
    // step, and a step of 1 or more is a whole multiple of the divisor, so only zeros are lost.
    if (d(g.yStep) >= 1)
        text.chop(3);
    return text;
}

namespace {

QString unitText(const CGraph& g, bool withCurrency) {
    const QString divisor = QString::number(qint64(d(g.yDivisor)));
    return withCurrency ? currency() + GraphString(65) + divisor + GraphString(66)
                        : GraphString(64) + divisor + GraphString(66);
}

} // namespace

int16_t GraphYTitleWidth(CGraph& g, GraphDraw& dev) {
    static int16_t lastWidth = 0;
    // The unit caption is drawn centred on the axis line, so only half of it needs room on the
    // left.
    double w = dev.TextWidth(unitText(g, false)) / 2;
    const double step = d(g.yStep);
    // The extra thousandth of a step keeps the last tick when repeated adding overshoots yMax
    // slightly. The test for a positive step keeps the loop from running forever.
    for (double v = d(g.yMin); step > 0 && v <= d(g.yMax) + step / 1000; v += step)
        w = std::max(w, dev.TextWidth(GraphTickLabel(g, v)));
    lastWidth = s16(w + 10);
    return lastWidth;
}

int16_t GraphXTitleHeight(CGraph& g, GraphDraw& dev) {
    const double h = dev.TextHeight();
    const double plotWidth = g.plotRect.width();
    int32_t rows = 1, stride = 1;
    // Looks for the smallest stride whose labels fit in at most 4 staggered rows. Each row after
    // the second stands for a doubling of the room. On a width of 240, 24 labels 100 wide have
    // room 10 and need 5 rows; every second one has room 20 and needs 4, so the stride is 2. The
    // largest stride leaves one label at most, which takes one row, so the search ends by the
    // break.
    for (stride = 1; stride <= std::max<int32_t>(1, g.groupsShown); ++stride) {
        int32_t count = 0;
        int32_t widest = 0;
        for (int32_t j = 0; j < g.groupsShown; j += stride) {
            const QString& name = (*g.groups)[size_t(j)].name;
            if (name.isEmpty())
                continue;
            ++count;
            widest = std::max(widest, int32_t(dev.TextWidth(name) + 5));
        }
        const int32_t room = count ? int16_t(int(plotWidth)) / count : 0;
        if (count == 0 || g.groupsShown == 0 || room >= widest || count == 1) {
            rows = 1;
        } else {
            rows = 2;
            for (int32_t r = room * 2; r < widest && rows < count; r *= 2)
                ++rows;
        }
        if (rows <= 4)
            break;
    }
    g.xLabelRows = int16_t(rows);
    g.xLabelStep = int16_t(std::max(1, stride));
    return s16(h * rows + 10);
}

// All stacked items share one column and line items take none. The result is at least 1, so a
// graph of lines alone still has a column to place its points by.
int32_t GraphCalcBarsPerGroup(const CGraph& g) {
    int32_t plain = 0;
    bool stacked = false;
    for (int32_t i = 0; i < g.itemsShown; ++i) {
        if (g.items[size_t(i)].itemKind == kItemBar)
            ++plain;
        else if (g.items[size_t(i)].itemKind == kItemStacked)
            stacked = true;
    }
    return std::max(1, plain + (stacked ? 1 : 0));
}

void GraphDrawBarChart(CGraph& g, GraphDraw& dev) {
    GraphDrawBarAxis(g, dev);
    GraphDrawBars(g, dev);
}

namespace {

void drawCategoryLabels(CGraph& g, GraphDraw& dev, double h) {
    dev.SetBkMode(kTransparentBkMode);
    const GraphMetrics& m = GraphTextMetrics();
    const QRectF& p = g.plotRect;
    const double M = (p.right() - p.left()) / std::max<int32_t>(1, g.groupsShown);
    // Narrow groups get a single row with only a few of the labels.
    const bool crowded = M < 3.5 * m.charWidth;
    const int32_t stride = std::max<int32_t>(1, g.xLabelStep);
    int32_t nonEmpty = 0;
    for (int32_t j = 0; j < g.groupsShown; j += stride)
        if (!(*g.groups)[size_t(j)].name.isEmpty())
            ++nonEmpty;
    const int32_t interval = std::max(1, nonEmpty / 4);
    const bool stripSpaces = dev.IsPrint() && (g.definition == 0 || g.definition == 2 || g.definition == 3 ||
                                               g.definition == 5 || g.definition == 7 || g.definition == 9);
    int32_t count = 0;
    for (int32_t j = 0; j < g.groupsShown; j += stride) {
        QString label = (*g.groups)[size_t(j)].name;
        if (label.isEmpty())
            continue;
        const int32_t row = crowded ? 0 : count % std::max<int32_t>(1, g.xLabelRows);
        // Counted before the checks below, so a label that is skipped still takes its turn in the
        // rows and the interval.
        ++count;
        if (row > m.maxXAxisLabels)
            continue;
        if (stripSpaces)
            label.remove(QLatin1Char(' '));
        // Keeps the first, the last and every interval-th label within the first three quarters,
        // so that the last one has free space before it. Of 12 labels, with interval 3, numbers 1,
        // 3, 6 and 12 are drawn.
        if (crowded &&
            !(count == 1 || count == nonEmpty || (count < nonEmpty * 3 / 4 && count % interval == 0)))
            continue;
        // Measured after the spaces are removed, so the label is centred at the width it is drawn
        // with.
        const double w = dev.TextWidth(label);
        const double x = int(j * M + p.left() + M / 2 - w / 2 - 2);
        const double y = int((row + 1) * h + p.bottom() + (dev.IsPrint() ? 7 : 3)) - h;
        dev.DrawText(label, QRectF(x, y, w + 1, h), 0x100);
    }
}

} // namespace

void GraphDrawBarAxis(CGraph& g, GraphDraw& dev) {
    const double h = dev.TextHeight();
    QRectF& p = g.plotRect;
    // Keeps a line of text and 10 units above the axis for the unit caption.
    const double axisTop = p.top() + h + 10;
    if (axisTop < p.bottom()) {
        const double lo = d(g.yMin), hi = d(g.yMax), step = d(g.yStep);
        const double scale = (hi - lo) / (p.bottom() - axisTop);
        const auto yOf = [&](double v) { return p.bottom() - s16((v - lo) / scale); };
        dev.VLine(p.left(), axisTop + 1, p.bottom());
        double lastLabelTop = 1e9;
        bool first = true;
        for (double v = lo; step > 0 && v <= hi + step / 1000; v += step) {
            const double y = yOf(v);
            // Zero gets a line across the whole plot, other ticks a short mark. The comparison
            // allows a margin because adding steps such as 0.1 seldom lands exactly on 0.
            if (std::fabs(v) < step / 1000)
                dev.HLine(p.left() - 5, y, p.right());
            else
                dev.HLine(p.left() - 5, y, p.left() + 5);
            const double labelTop = y - h / 2;
            // Ticks run upward, so a label is drawn only when it lies more than one text height
            // above the last one drawn; on a low plot some ticks have a mark but no label.
            if (first || labelTop < lastLabelTop - h) {
                dev.DrawText(GraphTickLabel(g, v), QRectF(p.left() - 9 - 200, labelTop, 200, h), 0x926);
                lastLabelTop = labelTop;
                first = false;
            }
        }
        const QString unit = unitText(g, true);
        const double w = dev.TextWidth(unit);
        dev.DrawText(unit, QRectF(p.left() - w / 2, axisTop - h - h / 2, w + 1, h), 0x100);
        drawCategoryLabels(g, dev, h);
    }
    // plotRect now begins at the axis top, and barLayout takes its scale from that height, so the
    // axis has to be drawn before the bars, and once per layout, as each call lowers the top
    // again.
    p.setTop(axisTop);
}

namespace {

// Horizontal layout of the groups: b columns of width w in a group of width W, moved right by pad.
// The scale is money per drawing unit and y0 the height of the zero line.
struct BarLayout {
    int32_t b = 1;
    double W = 0, w = 0, pad = 0, scale = 1, y0 = 0;
};

BarLayout barLayout(const CGraph& g) {
    BarLayout l;
    const QRectF& p = g.plotRect;
    l.b = GraphCalcBarsPerGroup(g);
    l.W = (p.right() - p.left()) / std::max<int32_t>(1, g.groupsShown);
    // The extra half column is the gap between groups. With 4 groups and 2 columns on 600 units, W
    // is 150 and w is 60; that is cut to 36, and pad becomes 24 * 2 / 2 = 24 to keep the pair
    // centred.
    l.w = l.W / (l.b + 0.5);
    if (l.w > kWidestBar) {
        l.pad = (l.w - kWidestBar) * l.b * 0.5;
        l.w = kWidestBar;
    }
    l.w = std::max(1.0, l.w);
    const double height = p.bottom() - p.top();
    l.scale = height > 0 ? (d(g.yMax) - d(g.yMin)) / height : 1;
    if (l.scale == 0)
        l.scale = 1;
    // Truncated as in GraphDrawBarAxis, so that the bars stand exactly on the zero line drawn
    // there.
    l.y0 = p.bottom() - s16((0 - d(g.yMin)) / l.scale);
    return l;
}

// A black item colour stands for no colour of its own: the bar then takes the colour of its group.
QColor barColour(const CGraph& g, int32_t item, int32_t group) {
    const QColor c = g.items[size_t(item)].colour;
    return IS_BLACK(c) ? (*g.groups)[size_t(group)].colour : c;
}

void DrawBar(CGraph& g, GraphDraw& dev, const QRectF& bar, const QColor& colour, int32_t group,
             int32_t item) {
    // A zero amount paints nothing but still gets a hit area below.
    if (bar.height() > 0) {
        if (dev.DrawInColor())
            dev.FillRect(bar, colour, true);
        else
            dev.FillFrameRectBrush(bar, MapColorToPattern(colour));
    }
    if (g.collectRegions) {
        QRectF hit = bar;
        // Bars lower than 9 units get 8 more at the bottom of their hit area, so that small
        // amounts can still be picked.
        if (hit.height() < 9)
            hit.setBottom(hit.bottom() + 8);
        QPainterPath path;
        path.addRect(hit);
        addRegion(g, group, item, path);
    }
}

} // namespace

void GraphDrawBars(CGraph& g, GraphDraw& dev) {
    if (!g.groups)
        return;
    const BarLayout l = barLayout(g);
    const QRectF& p = g.plotRect;
    bool anyLine = false;
    for (int32_t j = 0; j < g.groupsShown; ++j) {
        const double stackX = s16((l.b - 1) * l.w + 3 + j * l.W + l.pad + p.left());
        // Stacked amounts build away from the zero line on both sides: positive ones raise posTop,
        // negative ones lower negBottom. Amounts of 30, -10 and 20 thus reach 50 above and 10
        // below.
        double posTop = l.y0, negBottom = l.y0;
        int32_t slot = 0;
        double lastRight = -1;
        for (int32_t i = 0; i < g.itemsShown; ++i) {
            const int16_t kind = g.items[size_t(i)].itemKind;
            if (kind == kItemLine) {
                anyLine = true;
                continue;
            }
            // Skipped before slot is advanced, so the bars after a hidden one move up into its
            // place.
            if (g.IsGraphItemHidden(i, j))
                continue;
            const double v = d(g.GetDataItem(i, j));
            const double vy = s16(v / l.scale);
            double x = 0;
            QRectF bar;
            if (kind == kItemBar) {
                x = s16(slot * l.w + 3 + j * l.W + p.left() + l.pad);
                // Starts the second bar exactly where the first ended, since truncating each
                // position separately could leave a gap of a unit.
                if (slot == 1 && lastRight >= 0)
                    x = lastRight;
                ++slot;
                bar = rectOf(std::min(l.y0, l.y0 - vy), x, std::max(l.y0, l.y0 - vy), x + l.w);
            } else {
                x = (slot == 2 && lastRight >= 0) ? lastRight : stackX;
                if (v > 0) {
                    bar = rectOf(posTop - vy, x, posTop, x + l.w);
                    posTop -= vy;
                } else {
                    bar = rectOf(negBottom, x, negBottom - vy, x + l.w);
                    negBottom -= vy;
                }
            }
            if (x == 0)
                continue;
            if (x > p.right())
                return;
            lastRight = bar.right();
            const QRectF column(x, p.top(), 2 * l.w, p.height());
            // Parts outside the update rectangle are not painted. This test is off while regions
            // are collected, because hit areas are wanted for the whole graph and not just for the
            // part being redrawn.
            if (!dev.updateRect.isEmpty() && !g.collectRegions && !column.intersects(dev.updateRect)) {
                if (kind == kItemStacked)
                    break;
                continue;
            }
            DrawBar(g, dev, bar, barColour(g, i, j), j, i);
        }
    }
    // Lines come after all the bars so that they lie on top of them.
    if (anyLine)
        GraphDrawLines(g, dev);
}

void GraphDrawLines(CGraph& g, GraphDraw& dev) {
    if (!g.groups)
        return;
    const BarLayout l = barLayout(g);
    const QRectF& p = g.plotRect;
    // Half the marker's side: the width of an "o", but no more than half a column and no less than
    // 1.
    const double half = std::max(1.0, std::min<double>(int(dev.TextWidth(QStringLiteral("o"))), l.w / 2));
    for (int32_t i = 0; i < g.itemsShown; ++i) {
        if (g.items[size_t(i)].itemKind != kItemLine)
            continue;
        bool havePrevious = false;
        QPointF previous;
        for (int32_t j = 0; j < g.groupsShown; ++j) {
            // A hidden point leaves previous as it was, so the line runs straight from the last
            // visible point to the next one.
            if (g.IsGraphItemHidden(i, j))
                continue;
            const double v = d(g.GetDataItem(i, j));
            // The two vertical parts are truncated separately, as for the bars, so a point is
            // level with the end of a bar of the same amount.
            const QPointF pt(p.left() + j * l.W + (l.b - 1) * l.w + 3 + l.pad + l.b * l.w / 2,
                             p.bottom() - s16((0 - d(g.yMin)) / l.scale) - s16(v / l.scale));
            const QColor colour = barColour(g, i, j);
            if (havePrevious) {
                // Each segment takes the colour of the point it leads to.
                dev.SetFG(dev.DrawInColor() ? colour : QColor(Qt::black));
                DrawLineFromTo(previous.x(), previous.y(), pt.x(), pt.y());
            }
            previous = pt;
            havePrevious = true;
            const QRectF marker(pt.x() - half, pt.y() - half, 2 * half, 2 * half);
            if (dev.DrawInColor())
                dev.FillRect(marker, colour, false);
            else
                dev.FillFrameRectBrush(marker, MapColorToPattern(colour));
            if (g.collectRegions) {
                QPainterPath path;
                path.addRect(marker);
                addRegion(g, j, i, path);
            }
        }
    }
}

// Adds arc points by turning (x, y) a hundredth of a radian per step, with the sine and cosine of
// that step as constants. The angle counts thousandths of a radian, and y grows downward, so the
// arc runs anticlockwise on screen. x, y and angle are handed back for the next wedge to carry on
// from: a first wedge of 25 percent ends at 1570, adds 158 points and leaves angle at 1580.
void GraphEllipse(QPointF centre, double& x, double& y, int32_t& angle, double endAngle,
                  std::vector<QPointF>& points) {
    constexpr double sinD = 0.009999833, cosD = 0.99995;
    const int32_t end = int32_t(endAngle * 1000);
    while (angle <= end) {
        points.emplace_back(s16(centre.x() + x), s16(centre.y() + y));
        const double nx = x * cosD + y * sinD;
        const double ny = y * cosD - x * sinD;
        x = nx;
        y = ny;
        angle += 10;
    }
}

double GraphLegendShare(const CGraph& g, int32_t item) {
    const BalType v = g.GetDataItem(item, 0);
    const double total = d(g.GetParentTotal());
    if (v.IsEmpty() || IsZero(v) || total == 0)
        return 0;
    const double share = std::fabs(d(v)) * 100.0 / total;
    // A small share is raised to 0.01 so that an amount other than zero is not shown as 0.00: 5 of
    // 200,000 is 0.0025 percent and reads 0.01.
    return std::fabs(share) < 0.01 ? 0.01 : share;
}

void DrawPieChart(CGraph& g, GraphDraw& dev) {
    QPainter* painterNow = painter();
    const QRectF& p = g.plotRect;
    const int H = int(p.bottom() - p.top()), W = int(p.right() - p.left());
    // Hidden items at the end are dropped so that the last visible wedge is the one that closes
    // the circle. A hidden item further forward still uses up its angle and leaves an open sector.
    int32_t wedges = g.itemsShown;
    while (wedges > 0 && g.items[size_t(wedges - 1)].hidden)
        --wedges;
    const QPointF centre(p.left() + W / 2, p.top() + H / 2);
    const double radius = H / 2 < W / 2 ? H / 2 - dev.TextWidth(QStringLiteral("X")) / 2 : W / 2;
    if (radius <= 0 || wedges == 0)
        return;
    std::vector<std::vector<QPointF>> polygons(static_cast<size_t>(wedges));
    double x = radius, y = 0;
    int32_t angle = 0;
    double end = 0;
    for (int32_t i = 0; i < wedges; ++i) {
        // The last wedge runs to the full circle whatever the percentages add up to, so rounding
        // leaves no gap.
        end = i == wedges - 1 ? kTwoPi : end + d(g.Percentage(i, 0)) * kTwoPi / 100;
        std::vector<QPointF>& pts = polygons[size_t(i)];
        // Taken before GraphEllipse moves x and y on; it closes the hit region below.
        const QPointF start(s16(centre.x() + x), s16(centre.y() + y));
        GraphEllipse(centre, x, y, angle, end, pts);
        // The steps stop at 6280 of 6283 thousandths, so this point fills the last sliver up to
        // where the first wedge began.
        if (i == wedges - 1)
            pts.emplace_back(centre.x() + radius - 1, centre.y());
        pts.push_back(centre);
        // A wedge narrower than one step may have a single arc point or none; together with the
        // centre that is no area to fill.
        if (!g.items[size_t(i)].hidden && pts.size() > 2) {
            if (dev.DrawInColor())
                dev.FillPolygon(pts, g.items[size_t(i)].colour);
            else
                dev.FillFramePolygonBrush(pts, MapColorToPattern(g.items[size_t(i)].colour));
        }
        if (g.collectRegions && !g.items[size_t(i)].hidden) {
            std::vector<QPointF> region = pts;
            region.push_back(start);
            addRegion(g, 0, i, CQ_CreatePolygonRgn(region));
        }
    }
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    if (g.collectRegions && g.analyzer) {
        QPainterPath square;
        square.addRect(circle);
        g.analyzer->MoreZoomRgn(square);
    }
    // The hit regions are complete by now; only the highlight and the rim below need a painter of
    // their own.
    if (!painterNow)
        return;
    painterNow->save();
    painterNow->setRenderHint(QPainter::Antialiasing, true);
    if (!dev.IsPrint()) {
        QRadialGradient shade(centre, radius);
        shade.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.6f));
        shade.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        painterNow->setPen(Qt::NoPen);
        painterNow->setBrush(shade);
        painterNow->drawEllipse(circle);
    }
    // Drawn last, so the white rim covers the outer edge of the wedges, whose points were cut to
    // whole units.
    painterNow->setPen(QPen(Qt::white, 4));
    painterNow->setBrush(Qt::NoBrush);
    painterNow->drawEllipse(circle);
    painterNow->restore();
}
