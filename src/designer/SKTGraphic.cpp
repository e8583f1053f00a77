/*
 * Holds one page graphic's bounds, colours and side lines, draws it, lets the mouse resize it, and
 * turns it into a print entry or an archive record and back. Setters compare first, then register
 * an undo step with the document, store the value and announce it through didChange. A drag is
 * bracketed by startBoundsManipulation and stopBoundsManipulation, which reduce its many bounds
 * changes to one undo step. GraphicArchiver and GraphicUnarchiver walk the graphics and keep a
 * table of those already met, so shared and circular references survive. Reading creates objects
 * by class name from a registry, which must be filled before an unarchiver is built.
 */
#include "designer/SKTGraphic.h"

#include "core/base/NotificationBus.h"
#include "designer/SKTDrawDocument.h"

#include <QHash>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace designer {

namespace {

// A corner knob belongs to one horizontal group and one vertical group, a middle knob to just one
// group, so resizeByMovingKnob can work out the two axes separately.
bool IsLeftKnob(int k) {
    return k == kUpperLeftKnob || k == kMiddleLeftKnob || k == kLowerLeftKnob;
}
bool IsRightKnob(int k) {
    return k == kUpperRightKnob || k == kMiddleRightKnob || k == kLowerRightKnob;
}
bool IsTopKnob(int k) {
    return k == kUpperLeftKnob || k == kUpperMiddleKnob || k == kUpperRightKnob;
}
bool IsBottomKnob(int k) {
    return k == kLowerLeftKnob || k == kLowerMiddleKnob || k == kLowerRightKnob;
}

// Two invalid colours count as equal. Valid ones are compared by their RGBA value, so the same
// colour held in another colour model is no change, as it would be with QColor's own comparison.
bool SameColour(const QColor& a, const QColor& b) {
    return a.isValid() == b.isValid() && (!a.isValid() || a.rgba64() == b.rgba64());
}

// A static inside the function is built on first use, so a class may register itself during static
// initialisation, whatever the order of the source files.
QHash<QString, GraphicMaker>& Makers() {
    static QHash<QString, GraphicMaker> makers{
        {QStringLiteral("SKTGraphic"), [] { return std::make_shared<SKTGraphic>(); }}};
    return makers;
}

} // namespace

SKTGraphic::SKTGraphic() = default;
SKTGraphic::~SKTGraphic() = default;

// Without a document the change still happens but leaves no undo step. A literal name is shown as
// it stands; other names are keys looked up through UndoString.
void SKTGraphic::registerUndo(const QString& actionKey, std::function<void()> undo,
                              std::function<void()> redo, bool literalName) {
    if (m_document)
        m_document->registerUndo(literalName ? actionKey : UndoString(actionKey), std::move(undo),
                                 std::move(redo));
}

// ---- Geometry and look

void SKTGraphic::setBounds(const QRectF& bounds) {
    if (bounds == m_bounds)
        return;
    // Refused just when neither side has any extent: a 50 by 0 rectangle is a valid horizontal
    // line, while 0 by 0, or a size negative both ways, leaves the old bounds in place.
    if (bounds.width() <= 0 && bounds.height() <= 0)
        return;
    // During a drag the bounds change with no undo step and no notice; stopBoundsManipulation
    // later registers the net change.
    if (m_manipulatingBounds) {
        m_bounds = bounds;
        return;
    }
    // Announced here with the old bounds and again below with the new ones, so that both the area
    // left and the area entered can be repainted.
    didChange();
    const QRectF old = m_bounds;
    // The undo stack holds a weak reference, so a step neither keeps a removed graphic alive nor
    // touches one that has been destroyed.
    std::weak_ptr<SKTGraphic> self = weak_from_this();
    auto setter = [self](QRectF r, QString name) {
        if (auto g = self.lock())
            name.isEmpty() ? g->setBounds(r) : g->setBounds(r, name);
    };
    // The name is copied into both closures because the member is cleared as soon as the named
    // setBounds returns; undo and redo then pass it back in.
    if (!m_macroActionName.isEmpty())
        registerUndo(
            m_macroActionName, [setter, old, name = m_macroActionName] { setter(old, name); },
            [setter, bounds, name = m_macroActionName] { setter(bounds, name); }, true);
    else
        registerUndo(
            QStringLiteral("Change Object Bounds"), [setter, old] { setter(old, QString()); },
            [setter, bounds] { setter(bounds, QString()); });
    m_bounds = bounds;
    didChange();
}

// The name lives in the member for this one call, so that the plain setBounds can be reused and
// later changes get the standard name again.
void SKTGraphic::setBounds(const QRectF& bounds, const QString& actionName) {
    m_macroActionName = actionName;
    setBounds(bounds);
    m_macroActionName.clear();
}

void SKTGraphic::setDrawsFill(bool on) {
    if (on == m_drawsFill)
        return;
    // Must come before the assignment: it takes the current member as the value that undo
    // restores.
    registerSetterUndo(QStringLiteral("Change Draw Fill"), &SKTGraphic::setDrawsFill, m_drawsFill, on);
    m_drawsFill = on;
    didChange();
}

void SKTGraphic::setFillColor(const QColor& colour) {
    if (SameColour(colour, m_fillColor))
        return;
    registerSetterUndo(QStringLiteral("Change Fill Color"), &SKTGraphic::setFillColor, m_fillColor, colour);
    m_fillColor = colour;
    didChange();
}

// Registers no undo step of its own; setStrokeColor and setLineWidth call it, and undoing those
// runs them again, which sets the flag anew.
void SKTGraphic::setDrawsStroke(bool on) {
    if (on == m_drawsStroke)
        return;
    m_drawsStroke = on;
    didChange();
}

void SKTGraphic::setStrokeColor(const QColor& colour) {
    if (!SameColour(colour, m_strokeColor)) {
        registerSetterUndo(QStringLiteral("Change Line Color"), &SKTGraphic::setStrokeColor, m_strokeColor,
                           colour);
        m_strokeColor = colour;
        didChange();
    }
    // Runs even when the colour is unchanged: setting a valid colour again turns a switched-off
    // stroke back on, and an invalid colour turns it off.
    setDrawsStroke(m_strokeColor.isValid());
}

void SKTGraphic::setLineWidth(double width) {
    if (width == m_lineWidth)
        return;
    registerSetterUndo(QStringLiteral("Change Line Width"), &SKTGraphic::setLineWidth, m_lineWidth, width);
    // A negative width means no stroke: -1 stores 0 and switches the stroke off, whereas 0 also
    // stores 0 but switches it on. Setting the width already held returns earlier and leaves the
    // flag alone.
    m_lineWidth = width >= 0 ? width : 0;
    setDrawsStroke(width >= 0);
    didChange();
}

#define TF_SIDE_SETTER(Name, field, key)                                                                     \
    void SKTGraphic::Name(bool on) {                                                                         \
        if (on == field)                                                                                     \
            return;                                                                                          \
        registerSetterUndo(QStringLiteral(key), &SKTGraphic::Name, field, on);                               \
        field = on;                                                                                          \
        didChange();                                                                                         \
    }
TF_SIDE_SETTER(setLeftSide, m_leftSide, "Change Left Border")
TF_SIDE_SETTER(setRightSide, m_rightSide, "Change Right Border")
TF_SIDE_SETTER(setTopSide, m_topSide, "Change Top Border")
TF_SIDE_SETTER(setBottomSide, m_bottomSide, "Change Bottom Border")
#undef TF_SIDE_SETTER

void SKTGraphic::setFraming(bool on) {
    // Each side that changes registers its own undo step, so framing a graphic that has no sides
    // registers four.
    setLeftSide(on);
    setRightSide(on);
    setTopSide(on);
    setBottomSide(on);
}

// Moves the rectangle and keeps its size, whereas setWidth and setHeight keep the left and top
// edges and move the opposite one. All four go through setBounds and so share its checks and undo.
void SKTGraphic::setXPosition(double x) {
    QRectF r = m_bounds;
    r.moveLeft(x);
    setBounds(r);
}
void SKTGraphic::setYPosition(double y) {
    QRectF r = m_bounds;
    r.moveTop(y);
    setBounds(r);
}
void SKTGraphic::setWidth(double w) {
    QRectF r = m_bounds;
    r.setWidth(w);
    setBounds(r);
}
void SKTGraphic::setHeight(double h) {
    QRectF r = m_bounds;
    r.setHeight(h);
    setBounds(r);
}

// ---- Kind-specific answers

void SKTGraphic::didChange() {
    // The window is told through the document, if there is one; the notice below goes out in
    // either case, with this graphic's address as its sender value.
    if (m_document)
        m_document->invalidateGraphic(this);
    NotificationCenter::defaultCenter().post(
        TFNotice{QStringLiteral("SKTGraphicDidChange"), NoticeValue::pointer(this), {}});
}

std::vector<SKTGraphic*> SKTGraphic::getSubViews() {
    return {this};
}

SKTGraphic* SKTGraphic::getSubAtPoint(QPointF) {
    return this;
}

// The class name picks the maker, so the copy has the same kind as the original. An unregistered
// class falls back to a plain SKTGraphic.
GraphicPtr SKTGraphic::copy() const {
    GraphicPtr g = MakeGraphic(className());
    if (!g)
        g = std::make_shared<SKTGraphic>();
    copyInto(*g);
    return g;
}

// The field number and the document are not carried over here. The parent is handed on as a bare
// pointer, so the copy names the same parent as the original.
void SKTGraphic::copyInto(SKTGraphic& c) const {
    c.setBounds(m_bounds);
    c.setFillColor(m_fillColor);
    c.setDrawsFill(m_drawsFill);
    c.setStrokeColor(m_strokeColor);
    c.setDrawsStroke(m_drawsStroke);
    c.setLineWidth(m_lineWidth);
    c.setLeftSide(m_leftSide);
    c.setRightSide(m_rightSide);
    c.setTopSide(m_topSide);
    c.setBottomSide(m_bottomSide);
    c.setIsASub(m_isASub);
    c.lockoutHeightChanges(m_lockHeight);
    c.setParent(m_parent);
}

// ---- Knobs and hits

QPointF SKTGraphic::KnobPoint(const QRectF& b, int knob) {
    // Y grows downwards, so upper knobs sit at y and lower ones at y + h. For bounds at (10, 20)
    // of size 100 by 40, the middle right knob is at (110, 40).
    const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
    switch (knob) {
    case kUpperLeftKnob:
        return {x, y};
    case kUpperMiddleKnob:
        return {x + w / 2, y};
    case kUpperRightKnob:
        return {x + w, y};
    case kMiddleLeftKnob:
        return {x, y + h / 2};
    case kMiddleRightKnob:
        return {x + w, y + h / 2};
    case kLowerLeftKnob:
        return {x, y + h};
    case kLowerMiddleKnob:
        return {x + w / 2, y + h};
    case kLowerRightKnob:
        return {x + w, y + h};
    default:
        return {};
    }
}

double SKTGraphic::zoomFactor() const {
    return m_document ? m_document->zoomFactor() : 1.0;
}

int SKTGraphic::knobUnderPoint(QPointF point) const {
    const double z = zoomFactor();
    const unsigned mask = knobMask();
    // Knob k is offered when bit k of the mask is set. On a tiny graphic the squares overlap, and
    // the lowest knob number wins.
    for (int k = kUpperLeftKnob; k <= kLowerRightKnob; ++k) {
        if (!(mask & (1u << k)))
            continue;
        const QPointF p = KnobPoint(m_bounds, k);
        // Dividing by the zoom keeps the handle 6 units wide on screen: at zoom 2 it covers 3 page
        // units. handleRects uses the same formula, and the two must stay in step or the drawn
        // handles will not match where they react.
        const QRectF square(p.x() - 3 / z, p.y() - 3 / z, 6 / z, 6 / z);
        if (square.contains(point))
            return k;
    }
    return kNoKnob;
}

bool SKTGraphic::hitTest(QPointF point, bool selected) const {
    // Handles reach 3 screen units outside the bounds, so a selected graphic can be hit slightly
    // beyond its edge.
    if (selected && knobUnderPoint(point) != kNoKnob)
        return true;
    // A graphic with a path is hit by its shape, not its rectangle, so a click in an empty corner
    // of the bounds misses it.
    if (const auto path = bezierPath())
        return path->contains(point);
    return m_bounds.contains(point);
}

KnobCursor SKTGraphic::cursorAtPoint(QPointF point, const std::function<bool(QPointF)>& guideUnderPoint,
                                     bool* handled) const {
    const int k = knobUnderPoint(point);
    *handled = k != kNoKnob;
    switch (k) {
    case kUpperLeftKnob:
    case kLowerRightKnob:
        return KnobCursor::TopLeft;
    case kUpperRightKnob:
    case kLowerLeftKnob:
        return KnobCursor::TopRight;
    case kUpperMiddleKnob:
    case kLowerMiddleKnob:
        return KnobCursor::UpDown;
    case kMiddleLeftKnob:
    case kMiddleRightKnob:
        return KnobCursor::RightLeft;
    case kNoKnob:
        return KnobCursor::Arrow;
    case kTableBodyKnob:
        return KnobCursor::OpenHand;
    case kInteriorDragKnob:
        // A guide under the point takes precedence over dragging the interior: no cursor is given
        // and the point is reported as not handled.
        if (guideUnderPoint && guideUnderPoint(point)) {
            *handled = false;
            return KnobCursor::None;
        }
        return KnobCursor::OpenHand;
    default:
        return KnobCursor::None;
    }
}

// The margin is the larger of half a handle and half the line plus 1, with 1 more added. At zoom 1
// a stroked line of width 10 gives 5 + 1 = 6, so 7 on each side; width 2 gives 2, less than the
// handle's 3, so 4.
QRectF SKTGraphic::drawingBounds() const {
    double m = 3 / zoomFactor();
    if (drawsStroke() && m_lineWidth > 0 && m_lineWidth / 2 + 1 > m)
        m = m_lineWidth / 2 + 1;
    return m_bounds.adjusted(-(m + 1), -(m + 1), m + 1, m + 1);
}

// ---- Drawing

void SKTGraphic::drawInView(const DrawContext& context, bool selected) const {
    QPainter& p = *context.painter;
    // Painted from back to front: fill, outline, side lines, handles. Without a path there is no
    // fill or outline here, and just the sides and handles are drawn.
    if (const auto path = bezierPath()) {
        if (drawsFill()) {
            p.fillPath(*path, m_fillColor);
        }
        if (drawsStroke()) {
            QPen pen(m_strokeColor, m_lineWidth);
            p.strokePath(*path, pen);
        }
    }
    drawSidesInView(context);
    if (selected)
        drawHandlesInView(context);
}

QPainterPath SKTGraphic::sidesPath() const {
    return sidesPathOf(m_bounds);
}

QPainterPath SKTGraphic::sidesPathOf(const QRectF& b) const {
    QPainterPath path;
    // A closed frame is one rectangle, so its corners are joined by the pen's join style instead
    // of being four loose line ends.
    if (sidesClosed()) {
        path.addRect(b);
        return path;
    }
    // Each side starts with its own moveTo, so sides that do not touch, such as left and right
    // alone, get no line between them.
    auto segment = [&path](QPointF from, QPointF to) {
        path.moveTo(from);
        path.lineTo(to);
    };
    if (leftSide())
        segment(b.topLeft(), b.bottomLeft());
    if (topSide())
        segment(b.topLeft(), b.topRight());
    if (rightSide())
        segment(b.topRight(), b.bottomRight());
    if (bottomSide())
        segment(b.bottomLeft(), b.bottomRight());
    return path;
}

void SKTGraphic::drawSidesInView(const DrawContext& context) const {
    QPainter& p = *context.painter;
    p.save();
    // The sides do not depend on the drawsStroke flag; with no valid stroke colour they come out
    // black.
    QPen pen(strokeColor().isValid() ? strokeColor() : QColor(Qt::black), lineWidth());
    pen.setJoinStyle(Qt::RoundJoin);
    // Separate sides have no join where they meet, so round caps fill the corner between them.
    pen.setCapStyle(sidesClosed() ? Qt::SquareCap : Qt::RoundCap);
    p.strokePath(sidesPath(), pen);
    p.restore();
}

std::vector<QRectF> SKTGraphic::handleRects(double z) const {
    std::vector<QRectF> rects;
    const unsigned mask = knobMask();
    for (int k = kUpperLeftKnob; k <= kLowerRightKnob; ++k) {
        if (!(mask & (1u << k)))
            continue;
        const QPointF p = KnobPoint(m_bounds, k);
        rects.emplace_back(p.x() - 3 / z, p.y() - 3 / z, 6 / z, 6 / z);
    }
    return rects;
}

void SKTGraphic::drawHandlesInView(const DrawContext& context) const {
    QPainter& p = *context.painter;
    p.save();
    // A pen of width 0 is cosmetic in Qt: the handle outline stays one pixel wide at any zoom.
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    for (const QRectF& r : handleRects(context.zoom))
        p.drawRect(r);
    p.restore();
}

// ---- Resizing and moving

void SKTGraphic::DrawCenterKnob(const DrawContext& context, QPointF c) {
    QPainter& p = *context.painter;
    const double z = context.zoom;
    p.save();
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(c.x() - 3 / z, c.y() - 3 / z, 6 / z, 6 / z));
    p.restore();
}

// The tables are indexed by knob number and rely on the enum's order from 0 to 8. A horizontal
// flip swaps 1 with 3, 4 with 5 and 6 with 8; a vertical one swaps 1 with 6, 2 with 7 and 3 with
// 8. Other numbers come back unchanged.
int SKTGraphic::FlipKnob(int knob, bool horizontal) {
    static const int h[] = {0, 3, 2, 1, 5, 4, 8, 7, 6};
    static const int v[] = {0, 6, 7, 8, 4, 5, 1, 2, 3};
    if (knob < 0 || knob > 8)
        return knob;
    return horizontal ? h[knob] : v[knob];
}

int SKTGraphic::resizeByMovingKnob(int knob, QPointF point) {
    double x = m_bounds.x(), y = m_bounds.y(), w = m_bounds.width(), h = m_bounds.height();
    if (IsLeftKnob(knob)) {
        // The width must be worked out before x is overwritten, since the right edge, x + w, is
        // what stays fixed.
        w = x + w - point.x();
        x = point.x();
    } else if (IsRightKnob(knob)) {
        w = point.x() - x;
    }
    // The pointer has crossed the opposite edge. With x = 10 and w = 50, dragging the right knob
    // to 0 gives w = -10; it becomes w = 10 and x = 0, and the drag goes on with the left knob.
    if (w < 0) {
        knob = FlipKnob(knob, true);
        w = -w;
        x = x - w;
        flipHorizontally();
    }
    // With the height locked, y and h keep their values, so a corner knob changes just the width.
    if (!m_lockHeight) {
        if (IsTopKnob(knob)) {
            h = y + h - point.y();
            y = point.y();
        } else if (IsBottomKnob(knob)) {
            h = point.y() - y;
        }
    }
    if (h < 0) {
        knob = FlipKnob(knob, false);
        h = -h;
        y = y - h;
        flipVertically();
    }
    setBounds(QRectF(x, y, w, h));
    // The caller must use the returned knob for the next mouse move; with the old one, a drag that
    // has crossed over would pull the wrong edge.
    return knob;
}

// Makes a square, measured from the bounds saved by startBoundsManipulation rather than the
// current ones, so that successive moves do not add up. From a 10 by 10 original at (100, 100),
// the lower right knob at (130, 105) gives s = 30; the pointer's y is ignored. If s falls to 0 or
// below, setBounds refuses it and the last square stays.
int SKTGraphic::constrainResizeWithKnob(int knob, QPointF point) {
    const double ox = m_originalBounds.x(), oy = m_originalBounds.y();
    const double ow = m_originalBounds.width(), oh = m_originalBounds.height();
    const double px = point.x(), py = point.y();
    double s = 0;
    switch (knob) {
    case kUpperLeftKnob:
    case kUpperMiddleKnob:
        s = oh - (py - oy);
        // Keeps the right and bottom edges fixed: for the same original, dragging to y = 80 gives
        // s = 30 and x = 110 - 30 = 80.
        setBounds(QRectF(ox + ow - s, py, s, s));
        break;
    case kUpperRightKnob:
        s = oh - (py - oy);
        setBounds(QRectF(ox, py, s, s));
        break;
    case kMiddleLeftKnob:
    case kLowerLeftKnob:
        s = ow - (px - ox);
        setBounds(QRectF(px, oy, s, s));
        break;
    case kMiddleRightKnob:
    case kLowerRightKnob:
        s = px - ox;
        setBounds(QRectF(ox, oy, s, s));
        break;
    case kLowerMiddleKnob:
        s = py - oy;
        setBounds(QRectF(ox, oy, s, s));
        break;
    default:
        break;
    }
    return knob;
}

void SKTGraphic::moveBy(QPointF offset) {
    setBounds(m_bounds.translated(offset));
}

void SKTGraphic::startBoundsManipulation() {
    m_manipulatingBounds = true;
    // Serves both as the reference for constrainResizeWithKnob and as the state that undo returns
    // to.
    m_originalBounds = m_bounds;
}

void SKTGraphic::stopBoundsManipulation() {
    if (!m_manipulatingBounds)
        return;
    m_manipulatingBounds = false;
    // A drag that ends where it began leaves no undo step.
    if (m_bounds == m_originalBounds)
        return;
    // The original bounds are put back first, so that setBounds sees one change from start to end
    // and registers a single step. The flag must already be off, or setBounds would again skip the
    // undo.
    const QRectF final = m_bounds;
    m_bounds = m_originalBounds;
    setBounds(final);
}

// ---- Creation

QPointF SKTGraphic::SnapToGrid(QPointF p, double g) {
    // A spacing of 0 or less means no grid. Halves round upwards: with a grid of 10, 14 becomes
    // 10, 15 becomes 20 and -15 becomes -10.
    if (g <= 0)
        return p;
    return {std::floor(p.x() / g + 0.5) * g, std::floor(p.y() / g + 0.5) * g};
}

void SKTGraphic::beginCreation(QPointF point, bool snap, double grid) {
    // Must come before setBounds, so that the starting size and the drag that follows add no undo
    // steps of their own.
    startBoundsManipulation();
    const QPointF p = snap ? SnapToGrid(point, grid) : point;
    setBounds(QRectF(p.x(), p.y(), 10, 10));
}

int SKTGraphic::continueCreation(int knob, QPointF point, bool snap, double grid, bool shift) {
    const QPointF p = snap ? SnapToGrid(point, grid) : point;
    return shift ? constrainResizeWithKnob(knob, p) : resizeByMovingKnob(knob, p);
}

bool SKTGraphic::endCreation() {
    stopBoundsManipulation();
    // One extent is enough, so a flat horizontal or vertical line counts as created.
    return m_bounds.width() > 0 || m_bounds.height() > 0;
}

// ---- Print entry

QVariantMap SKTGraphic::getPrintDict() const {
    QVariantMap d;
    // Origin and size are text with two decimals, such as "10.00,20.50".
    d.insert(QStringLiteral("Origin"), QString::asprintf("%.2lf,%.2lf", m_bounds.x(), m_bounds.y()));
    d.insert(QStringLiteral("Size"), QString::asprintf("%.2lf,%.2lf", m_bounds.width(), m_bounds.height()));
    // A colour is entered just when it is both switched on and valid, so a missing key stands for
    // no fill or no stroke. It is still a QColor here; ArchivablePrintEntry converts it for the
    // archive.
    if (drawsFill() && fillColor().isValid())
        d.insert(QStringLiteral("FillColor"), fillColor());
    if (drawsStroke() && strokeColor().isValid())
        d.insert(QStringLiteral("StrokeColor"), strokeColor());
    d.insert(QStringLiteral("LineWidth"), double(lineWidth()));
    d.insert(QStringLiteral("LeftLine"), leftSide());
    d.insert(QStringLiteral("RightLine"), rightSide());
    d.insert(QStringLiteral("TopLine"), topSide());
    d.insert(QStringLiteral("BottomLine"), bottomSide());
    d.insert(QStringLiteral("FieldID"), qint64(m_fieldNumber));
    return d;
}

void SKTGraphic::addPrintDictToArray(QVariantList& list) const {
    list.append(getPrintDict());
}

// ---- Keyed archive

void SKTGraphic::encodeWithCoder(ArchiveObject& r, GraphicArchiver& coder) const {
    // Plain numbers, flags and text go into values; colours and references to other records go
    // into objects. An invalid colour is kept as a null under its key.
    r.values.insert(QStringLiteral("Bounds"), RectText(m_bounds));
    r.values.insert(QStringLiteral("DrawsFill"), m_drawsFill);
    r.objects.insert(QStringLiteral("FillColor"),
                     m_fillColor.isValid() ? ArchiveValue(ArchivedColour(m_fillColor)) : QVariant());
    r.values.insert(QStringLiteral("DrawsStroke"), m_drawsStroke);
    r.objects.insert(QStringLiteral("StrokeColor"),
                     m_strokeColor.isValid() ? ArchiveValue(ArchivedColour(m_strokeColor)) : QVariant());
    r.values.insert(QStringLiteral("StrokeLineWidth"), double(m_lineWidth));
    r.values.insert(QStringLiteral("FieldNumber"), qint64(m_fieldNumber));
    r.values.insert(QStringLiteral("DrawLeftSide"), m_leftSide);
    r.values.insert(QStringLiteral("DrawRightSide"), m_rightSide);
    r.values.insert(QStringLiteral("DrawTopSide"), m_topSide);
    r.values.insert(QStringLiteral("DrawBottomSide"), m_bottomSide);
    r.values.insert(QStringLiteral("HeightLocked"), m_lockHeight);
    r.values.insert(QStringLiteral("IsASub"), m_isASub);
    // A parent already being encoded yields its existing record, so the loop between parent and
    // child ends here.
    r.objects.insert(QStringLiteral("ParentView"), coder.ref(m_parent));
}

// Drops the constructor's defaults, so that a missing or unreadable Bounds leaves an empty
// rectangle instead of a default one.
void SKTGraphic::clearForDecoding() {
    m_bounds = QRectF();
    m_lineWidth = 0;
    m_fillColor = QColor();
    m_strokeColor = QColor();
    m_fieldNumber = 0;
    m_drawsFill = m_drawsStroke = false;
    m_leftSide = m_rightSide = m_topSide = m_bottomSide = false;
    m_lockHeight = m_isASub = false;
    m_parent = nullptr;
}

void SKTGraphic::initWithCoder(const ArchiveObjectRef& r, GraphicUnarchiver& coder) {
    // A missing, non-numeric or infinite entry reads as 0.
    auto number = [&](const char* key) {
        bool ok = false;
        const double d = coder.value(r, QLatin1String(key)).toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0.0;
    };
    auto flag = [&](const char* key) { return coder.value(r, QLatin1String(key)).toBool(); };
    if (const auto rect = RectFromText(coder.value(r, QStringLiteral("Bounds")).toString()))
        setBounds(*rect);
    setDrawsFill(flag("DrawsFill"));
    setFillColor(ColourFromArchive(coder.value(r, QStringLiteral("FillColor"))));
    setDrawsStroke(flag("DrawsStroke"));
    setStrokeColor(ColourFromArchive(coder.value(r, QStringLiteral("StrokeColor"))));
    setLineWidth(number("StrokeLineWidth"));
    const double field = number("FieldNumber");
    // The range is checked before the cast because converting a double that does not fit an
    // int32_t is undefined. Values outside it, and 2147483647 itself, become 0.
    setFieldNumber(std::fabs(field) < 2147483647.0 ? int32_t(field) : 0);
    setLeftSide(flag("DrawLeftSide"));
    setRightSide(flag("DrawRightSide"));
    setTopSide(flag("DrawTopSide"));
    setBottomSide(flag("DrawBottomSide"));
    lockoutHeightChanges(flag("HeightLocked"));
    setIsASub(flag("IsASub"));
    // The parent is looked up among the graphics already begun, not read from here. It is found
    // while still half read, because graphic() enters it in the table before decoding its content.
    const GraphicPtr parent =
        coder.graphic(coder.value(r, QStringLiteral("ParentView"), KeyedArchiveReader::Key::BackReference),
                      KeyedArchiveReader::Key::BackReference);
    setParent(parent.get());
}

QString SKTGraphic::description() const {
    return QStringLiteral("%1 %2\n  bounds %3\n  fill %4 (%5)\n  stroke %6 (%7) width %8\n  field %9\n")
        .arg(className())
        .arg(quintptr(this), 0, 16)
        .arg(RectText(m_bounds))
        .arg(m_fillColor.name(QColor::HexArgb))
        .arg(m_drawsFill)
        .arg(m_strokeColor.name(QColor::HexArgb))
        .arg(m_drawsStroke)
        .arg(m_lineWidth)
        .arg(m_fieldNumber);
}

// ---- Classes and archiving helpers

void RegisterGraphicClass(const QString& className, GraphicMaker maker) {
    // Registering a name again replaces its earlier maker.
    Makers().insert(className, std::move(maker));
}

// Gives null for an unknown name; copy falls back to a plain graphic then, while the unarchiver
// fails the whole read.
GraphicPtr MakeGraphic(const QString& className) {
    const auto it = Makers().constFind(className);
    return it == Makers().cend() ? nullptr : it.value()();
}

QStringList GraphicClassNames() {
    return Makers().keys();
}

// Parent and child records hold each other by shared pointer and would never be freed; emptying
// them breaks the loops. The records must therefore be written out while the archiver still
// exists.
GraphicArchiver::~GraphicArchiver() {
    for (auto& [graphic, record] : m_done) {
        record->objects.clear();
        record->values.clear();
    }
}

QVariant GraphicArchiver::ref(const SKTGraphic* graphic) {
    if (!graphic)
        return QVariant();
    if (const auto it = m_done.find(graphic); it != m_done.end())
        return ArchiveValue(it->second);
    auto record = std::make_shared<ArchiveObject>();
    // The graphic's own class comes first, and that first name is what the unarchiver uses to make
    // the object.
    record->classes = QStringList{graphic->className()};
    if (graphic->className() != QLatin1String("SKTGraphic"))
        record->classes << QStringLiteral("SKTGraphic");
    record->classes << QStringLiteral("NSObject");
    // Entered before encoding: a child that refers back to this graphic must find the record, or
    // the recursion would not end.
    m_done.emplace(graphic, record);
    graphic->encodeWithCoder(*record, *this);
    return ArchiveValue(record);
}

QVariantList GraphicArchiver::refs(const std::vector<GraphicPtr>& graphics) {
    QVariantList list;
    for (const GraphicPtr& g : graphics)
        list.append(ref(g.get()));
    return list;
}

QStringList ArchiveValueClasses() {
    return CocoaValueClasses() + QStringList{QStringLiteral("NSImage"), QStringLiteral("NSBitmapImageRep"),
                                             QStringLiteral("NSPDFImageRep")};
}

// The graphic class names are taken at this moment, so a class registered later is not known to
// this reader.
GraphicUnarchiver::GraphicUnarchiver(QStringList extra)
    : m_reader(GraphicClassNames() + QStringList{QStringLiteral("DataField")} + extra,
               ArchiveValueClasses()) {}

GraphicPtr GraphicUnarchiver::graphic(const QVariant& value, KeyedArchiveReader::Key kind) {
    const ArchiveObjectRef record = ArchiveObjectOf(value);
    // Once the reader has failed, each further request gives null, so a damaged archive is not
    // read on.
    if (!record || m_reader.failed())
        return nullptr;
    // Keyed by the record's address: two references to one record give the same object, not two
    // copies.
    if (const auto it = m_made.find(record.get()); it != m_made.end())
        return it->second;
    if (kind == KeyedArchiveReader::Key::BackReference)
        return nullptr; // a back reference to a graphic not yet read names nothing
    GraphicPtr g = MakeGraphic(record->classes.value(0));
    if (!g) {
        // An unknown class fails the entire read instead of dropping one graphic from the page
        // unnoticed.
        m_reader.fail(
            QStringLiteral("a graphic of class \"%1\" cannot be read").arg(record->classes.value(0)));
        return nullptr;
    }
    // Entered before its content is decoded, so that children can resolve their ParentView to it.
    m_made.emplace(record.get(), g);
    // Kinds that answer true to decodesFromInit keep their constructor's values for whatever the
    // archive does not set.
    if (!g->decodesFromInit())
        g->clearForDecoding();
    m_reader.beginDecoding(record);
    g->initWithCoder(record, *this);
    m_reader.endDecoding(record);
    return m_reader.failed() ? nullptr : g;
}

// All or nothing: one unreadable graphic empties the result. A list that was empty to begin with
// looks the same, so the reader's failed state tells them apart.
std::vector<GraphicPtr> GraphicUnarchiver::graphics(const QVariant& listValue) {
    std::vector<GraphicPtr> out;
    for (const QVariant& v : listValue.toList()) {
        GraphicPtr g = graphic(v);
        if (!g)
            return {};
        out.push_back(std::move(g));
    }
    return out;
}

ArchiveObjectRef ArchivedColour(const QColor& colour) {
    auto c = std::make_shared<ArchiveObject>();
    c->classes = QStringList{QStringLiteral("NSColor"), QStringLiteral("NSObject")};
    // Colours in other models, such as HSV, are converted first. The components are written as
    // red, green, blue and alpha, so opaque red becomes "1 0 0 1".
    const QColor rgb = colour.toRgb();
    c->values.insert(QStringLiteral("NSColorSpace"), qint64(1));
    c->values.insert(QStringLiteral("NSRGB"), QString::asprintf("%.6g %.6g %.6g %.6g", rgb.redF(),
                                                                rgb.greenF(), rgb.blueF(), rgb.alphaF())
                                                  .toLatin1());
    return c;
}

// Accepts an archive record, the bytes of a nested archive, a QColor or a plain map. Whatever
// yields no components gives an invalid colour, which the setters take as no colour.
QColor ColourFromArchive(const QVariant& value) {
    QVariantMap m;
    if (const ArchiveObjectRef o = ArchiveObjectOf(value))
        m = o->values;
    else if (value.typeId() == QMetaType::QByteArray)
        m = UnarchivedObjectWith(value.toByteArray(), ArchiveValueClasses()).toMap();
    else if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>();
    else
        m = value.toMap();
    if (m.isEmpty())
        return QColor();
    QList<double> parts;
    // Zero characters are removed because a terminator at the end of the bytes would make the last
    // number fail to parse.
    const QString rgb = QString::fromLatin1(m.value(QStringLiteral("NSRGB")).toByteArray()).remove(QChar(0));
    for (const QString& s : rgb.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        parts << s.toDouble();
    if (parts.size() < 3)
        return QColor();
    // Components are held to 0 to 1, and a non-finite one becomes 0. A missing alpha means opaque:
    // "0.5 0.25 1" gets alpha 1.
    auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(float(unit(parts[0])), float(unit(parts[1])), float(unit(parts[2])),
                            float(parts.size() > 3 ? unit(parts[3]) : 1.0));
}

// Numbers keep six significant digits, QString's default, so 1234.567 is stored as 1234.57.
QString RectText(const QRectF& r) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

std::optional<QRectF> RectFromText(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^\{\{\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\}\s*,\s*\{\s*([-+0-9.eE]+)\s*,\s*([-+0-9.eE]+)\s*\}\}$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = m.captured(i + 1).toDouble(&ok);
        if (!ok || !std::isfinite(v[i]) || std::fabs(v[i]) > 1e6)
            return std::nullopt;
    }
    return QRectF(v[0], v[1], v[2], v[3]);
}

namespace {
// Goes down through nested maps and lists, replacing each QColor with an archive record and
// returning other values unchanged.
QVariant Archivable(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QColor:
        return ArchiveValue(ArchivedColour(v.value<QColor>()));
    case QMetaType::QVariantMap:
        return ArchivablePrintEntry(v.toMap());
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant& e : v.toList())
            out.append(Archivable(e));
        return out;
    }
    default:
        return v;
    }
}
} // namespace

QVariantMap ArchivablePrintEntry(const QVariantMap& entry) {
    // Works on a copy, so the caller's entry keeps its QColor values.
    QVariantMap out = entry;
    for (auto it = out.begin(); it != out.end(); ++it)
        it.value() = Archivable(it.value());
    return out;
}

} // namespace designer
