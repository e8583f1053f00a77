/*
 * Draws rectangles, lines and polygons into the current draw context, and does some plain
 * rectangle arithmetic that needs no context. Calls that take a brush first make its colour the
 * context's fill and stroke colour; calls without one, such as VLine or CQ_FramePolygon, draw in
 * whatever colour was set last, so their order matters. Pattern brushes fill with a hatch in the
 * same colour. Images are loaded by number from the bundled resources.
 */
#include "printing/engine/DrawShapes.h"

#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawingObjects.h"
#include "printing/engine/HatchPatterns.h"

#include <QFile>
#include <QGuiApplication>
#include <QLineF>
#include <QPolygonF>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The colour a brush fills with; nullopt for an empty slot.
std::optional<QColor> brushColor(uint16_t brush) {
    // This brush has a fixed colour and is answered without asking CQ_GetLogBrush.
    if (brush == kLightGreyBrush)
        return CQ_colorWithPeloraColor(kLightGreyColor);
    const std::optional<MLogBrush> logBrush = CQ_GetLogBrush(brush);
    if (!logBrush)
        return std::nullopt;
    // White first, so that a brush without a colour fills white.
    return logBrush->lbColor.isValid() ? logBrush->lbColor : QColor(Qt::white);
}

// The hatch of a pattern brush (style 4); 0 for any other brush.
uint16_t patternHatch(uint16_t brush) {
    const std::optional<MLogBrush> logBrush = CQ_GetLogBrush(brush);
    return logBrush && logBrush->lbStyle == kBrushStylePattern ? logBrush->lbHatch : 0;
}

// Sets both colours, so that fills and strokes after a brush call match. They stay until another
// brush call or the end of the context.
void setCurrentColor(DrawContext& context, const QColor& color) {
    context.fillColor = color;
    context.strokeColor = color;
}

void fill(DrawContext& context, const QRectF& rect, const QColor& color) {
    // A rectangle with a negative side is turned the right way round first: x 10 with width -4
    // becomes x 6 with width 4.
    context.painter->fillRect(rect.normalized(), color);
}

// Fills a rectangle with the current fill colour.
void fillCurrent(const QRectF& rect) {
    if (DrawContext* context = CurrentDrawContext())
        fill(*context, rect, context->fillColor);
}

void strokeLine(DrawContext& context, const QLineF& line, double width) {
    QPainter& painter = *context.painter;
    painter.save();
    painter.setPen(QPen(context.strokeColor, width));
    painter.drawLine(line);
    painter.restore();
}

void fillPolygon(DrawContext& context, std::span<const QPointF> points) {
    if (points.empty())
        return;
    QPainter& painter = *context.painter;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(context.fillColor);
    // Winding fill also covers the parts where an outline overlaps itself in the same direction,
    // which odd-even filling would leave as holes.
    painter.drawPolygon(points.data(), int(points.size()), Qt::WindingFill);
    painter.restore();
}

// Toward zero to a whole 16-bit value.
double truncated(double value) {
    // Infinity and NaN become 0 because they have no whole value. Otherwise 12.9 gives 12, -12.9
    // gives -12 and 40000 is held at 32767.
    if (!std::isfinite(value))
        return 0;
    return std::clamp(std::trunc(value), -32768.0, 32767.0);
}

bool isEmptyRect(const QRectF& r) {
    // Written as a negation so that a NaN side also counts as empty.
    return !(r.width() > 0 && r.height() > 0);
}

// b lies inside a (edges may touch); an empty b is inside nothing.
bool containsRect(const QRectF& a, const QRectF& b) {
    return !isEmptyRect(b) && b.x() >= a.x() && b.y() >= a.y() && b.x() + b.width() <= a.x() + a.width() &&
           b.y() + b.height() <= a.y() + a.height();
}

// The rectangles share some area; touching edges do not count.
bool intersects(const QRectF& a, const QRectF& b) {
    return !isEmptyRect(a) && !isEmptyRect(b) && b.x() < a.x() + a.width() && a.x() < b.x() + b.width() &&
           b.y() < a.y() + a.height() && a.y() < b.y() + b.height();
}

QImage bundleImage(const char* kind, int16_t number) {
    const QString path = QStringLiteral(":/bundle/%1%2.png").arg(QLatin1String(kind)).arg(number);
    return QFile::exists(path) ? QImage(path) : QImage();
}

} // namespace

void CQ_MFillRect(const QRectF& rect, uint16_t brush) {
    const std::optional<QColor> color = brushColor(brush);
    DrawContext* context = CurrentDrawContext();
    if (!color || !context)
        return;
    // Set before the hatch is looked at, so a pattern brush changes the current colour too.
    setCurrentColor(*context, *color);
    if (const uint16_t hatch = patternHatch(brush)) {
        context->painter->fillRect(rect.normalized(), HatchBrush(hatch, *color));
        return;
    }
    fill(*context, rect, *color);
}

void CQ_HiliteRect(const QRectF& rect, bool active) {
    // Passes the highlight colour straight to the fill and leaves the current colours as they
    // were.
    if (DrawContext* context = CurrentDrawContext())
        fill(*context, rect, SystemHighlightColor(active));
}

void VLine(double x, double y1, double y2) {
    // The end point is included: from 10 to 20 the bar is 10 long plus one line width, so lines
    // that meet at a corner leave no notch.
    fillCurrent(QRectF(x, y1, kDefaultLineWidth, (y2 - y1) + kDefaultLineWidth));
}

void HLine(double x1, double y, double x2) {
    fillCurrent(QRectF(x1, y, (x2 - x1) + kDefaultLineWidth, kDefaultLineWidth));
}

void DrawLineFromTo(double x1, double y1, double x2, double y2) {
    DrawContext* context = CurrentDrawContext();
    if (!context)
        return;
    const double width = context->lineWidth;
    // In Qt a pen of width 0 draws one device pixel at any scale, whereas a filled rectangle of
    // width 0 would show nothing.
    if (width == 0)
        strokeLine(*context, QLineF(x1, y1, x2, y2), 0);
    else if (x1 == x2)
        fill(*context, QRectF(x1, y1, width, (y2 - y1) + width), context->fillColor);
    else if (y1 == y2)
        fill(*context, QRectF(x1, y1, (x2 - x1) + width, width), context->fillColor);
    else
        strokeLine(*context, QLineF(x1, y1, x2, y2), width);
}

void CQ_FillPolygon(std::span<const QPointF> points) {
    if (DrawContext* context = CurrentDrawContext())
        fillPolygon(*context, points);
}

void CQ_FillPolygonWithBrush(std::span<const QPointF> points, uint16_t brush) {
    const std::optional<QColor> color = brushColor(brush);
    DrawContext* context = CurrentDrawContext();
    if (!color || !context)
        return;
    setCurrentColor(*context, *color);
    // The test for points guards the hatched path; on the plain path fillPolygon makes the same
    // test itself.
    if (const uint16_t hatch = patternHatch(brush); hatch && !points.empty()) {
        QPainter& painter = *context->painter;
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(HatchBrush(hatch, *color));
        painter.drawPolygon(points.data(), int(points.size()), Qt::WindingFill);
        painter.restore();
        return;
    }
    fillPolygon(*context, points);
}

void CQ_FramePolygon(std::span<const QPointF> points) {
    DrawContext* context = CurrentDrawContext();
    if (!context || points.empty())
        return;
    QPainter& painter = *context->painter;
    painter.save();
    painter.setPen(QPen(context->strokeColor, kDefaultLineWidth));
    // Without this the painter's own brush would fill the inside. drawPolygon joins the last point
    // to the first by itself.
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(points.data(), int(points.size()));
    painter.restore();
}

QPainterPath CQ_CreatePolygonRgn(std::span<const QPointF> points) {
    QPainterPath path;
    // front() and subspan(1) below both need at least one point.
    if (points.empty())
        return path;
    path.moveTo(points.front());
    for (const QPointF& p : points.subspan(1))
        path.lineTo(p);
    path.closeSubpath();
    return path;
}

RectRgn CQ_CreateRectRgn(float x, float y, float width, float height) {
    return RectRgn{x, y, width, height};
}

// Returns what is left of a once b is taken away, but only if that is a single rectangle: b must
// lie inside a, share its full width or height and touch one end. For a = (0, 0, 100, 50) and b =
// (0, 0, 100, 20) the rest is (0, 20, 100, 30). A b that covers a leaves an empty rectangle, and
// in every other case a comes back unchanged.
QRectF CQ_DiffRect(const QRectF& a, const QRectF& b) {
    if (a == b || containsRect(b, a))
        return QRectF();
    if (!intersects(a, b) || !containsRect(a, b))
        return a;
    const double aRight = a.x() + a.width();
    // Top here means the edge with the larger y.
    const double aTop = a.y() + a.height();
    const double bRight = b.x() + b.width();
    const double bTop = b.y() + b.height();
    if (a.width() == b.width()) {
        if (b.y() == a.y()) {
            // The outer edges taken from a are cut to whole numbers, while the edge shared with b
            // keeps its exact value.
            const double x = truncated(a.x());
            return QRectF(x, bTop, truncated(aRight) - x, truncated(aTop) - bTop);
        }
        if (aTop == bTop) {
            const double x = truncated(a.x());
            const double y = truncated(a.y());
            return QRectF(x, y, truncated(aRight) - x, b.y() - y);
        }
        // b is a band across the middle; the rest would be two rectangles, so a is returned whole.
        return a;
    }
    if (a.height() == b.height()) {
        if (b.x() == a.x()) {
            const double y = truncated(a.y());
            return QRectF(bRight, y, truncated(aRight) - bRight, truncated(aTop) - y);
        }
        if (bRight == aRight) {
            const double x = truncated(a.x());
            const double y = truncated(a.y());
            return QRectF(x, y, b.x() - x, truncated(aTop) - y);
        }
        return a;
    }
    return a;
}

void CQ_SetBkMode(int16_t mode) {
    // Source mode replaces what is beneath, transparency included. The mode stays on the painter
    // until the DrawFocusScope restores it.
    if (DrawContext* context = CurrentDrawContext())
        context->painter->setCompositionMode(mode == kTransparentBkMode ? QPainter::CompositionMode_SourceOver
                                                                        : QPainter::CompositionMode_Source);
}

QRectF ScreenFlipRect(const QRectF& rect) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double height = screen ? screen->geometry().height() : 0;
    // Mirrors the rectangle between measuring y from the top and from the bottom of the screen. On
    // a screen 1000 high, y 100 with height 50 becomes 850, and a second call gives 100 again.
    // Without a screen the height counts as 0.
    return QRectF(rect.x(), height - (rect.y() + rect.height()), rect.width(), rect.height());
}

void CQ_GetPixRatio(int16_t* horizontal, int16_t* vertical) {
    // Either pointer may be null when the caller wants just one of the values.
    if (horizontal)
        *horizontal = 72;
    if (vertical)
        *vertical = 72;
}

QImage CQ_LoadImage(int16_t number) {
    return bundleImage("pict", number);
}

QImage CQ_LoadIcon(int16_t number) {
    QImage icon = bundleImage("cicn", number);
    // An icon without a cicn image falls back to the pict of the same number; the result is a null
    // image when neither can be loaded.
    return icon.isNull() ? bundleImage("pict", number) : icon;
}
