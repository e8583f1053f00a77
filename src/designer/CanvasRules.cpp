/*
 * Computes where a dragged point lands, what lies under the pointer and how measurements read,
 * using only the values passed in. Snapping follows a fixed priority on each axis: ruler guides,
 * then the grid, then smart guides, and snapX and snapY carry the news that an axis is taken.
 * Smart guides are built in two stages, GraphicsAlignedWith finding the matching edges and
 * SmartGuidesFor turning them into lines, from which the drag functions read the snap position. An
 * edge is a single bit: 1, 2, 4 for left, centre and right, 8, 16, 32 for top, middle and bottom.
 * Lengths are in points, 72 to the inch.
 */
#include "designer/CanvasRules.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace designer {

namespace {

// The pull of ruler guides and smart guides alike. A ruler guide needs a distance below 3, while a
// smart guide still matches at exactly 3.
constexpr double kGuideSnap = 3;
// How far a smart guide line runs past the two rectangles it joins, at both ends.
constexpr double kSmartGuideReach = 14;

bool IsXEdge(int edge) {
    return edge < 8;
}

// The rectangle's containment as the page's hit tests count it: an empty inner rectangle is never inside.
bool ContainsRect(const QRectF& outer, const QRectF& inner) {
    if (inner.width() <= 0 || inner.height() <= 0)
        return false;
    // Shared edges count as inside, so a rectangle of positive size contains itself.
    return outer.left() <= inner.left() && inner.right() <= outer.right() && outer.top() <= inner.top() &&
           inner.bottom() <= outer.bottom();
}

bool PointIn(const QRectF& r, QPointF p) {
    // Left and top edges belong to the rectangle, right and bottom edges don't. A point on the
    // border between two touching rectangles is therefore in just one of them.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

// ---- Grid

double SnapToGridValue(double v, double spacing) {
    // A spacing of zero or less means no grid; the test also prevents a division by zero.
    if (spacing <= 0)
        return v;
    // Halves go up, for negative values too: with spacing 10, 15 becomes 20 and -15 becomes -10.
    return std::floor(v / spacing + 0.5) * spacing;
}

QRectF SKTRectFromPoints(QPointF a, QPointF b) {
    // The points may be any two opposite corners, so a drag up or to the left still gives a
    // rectangle with no negative size.
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                  std::abs(a.y() - b.y()));
}

QRectF PageRectOfCanvas(const QRectF& canvasBounds) {
    // A canvas smaller than its margins gives an empty page instead of a negative size.
    return QRectF(canvasBounds.topLeft(), QSizeF(std::max(0.0, canvasBounds.width() - kCanvasMarginWidth),
                                                 std::max(0.0, canvasBounds.height() - kCanvasMarginHeight)));
}

// ---- Ruler guides

std::optional<size_t> GuideUnderPoint(const std::vector<FWGuide>& guides, QPointF point,
                                      const QRectF& canvasBounds) {
    if (!PointIn(canvasBounds, point))
        return std::nullopt;
    for (size_t i = 0; i < guides.size(); ++i) {
        // A vertical guide is hit by x and a horizontal one by y, within 1 point on either side.
        // When guides lie close together, the first in the list wins.
        const double c = guides[i].vertical ? point.x() : point.y();
        if (c >= guides[i].location - 1 && c <= guides[i].location + 1)
            return i;
    }
    return std::nullopt;
}

bool SnapXToGuideForPoint(const std::vector<FWGuide>& guides, QPointF& point, bool* snapY) {
    // The x result is returned and the y result goes to *snapY, which is only ever set to true
    // here. The caller must pass a valid pointer to a flag it has set to false. Each guide is
    // tested against the point as the guides before it left it.
    bool snapX = false;
    for (const FWGuide& g : guides) {
        if (g.vertical) {
            if (std::abs(point.x() - g.location) < kGuideSnap) {
                point.setX(g.location);
                snapX = true;
            }
        } else if (std::abs(point.y() - g.location) < kGuideSnap) {
            point.setY(g.location);
            *snapY = true;
        }
    }
    return snapX;
}

bool GuideStaysOnPage(const FWGuide& guide, QSizeF page) {
    const double limit = guide.vertical ? page.width() : page.height();
    // Both page edges count as on the page, so a guide at 0 or exactly at the limit stays.
    return guide.location >= 0 && guide.location <= limit;
}

// ---- Smart guides

std::array<double, 6> EdgeValues(const QRectF& r) {
    // The position in this array is the edge's bit number, and GraphicsAlignedWith and
    // SmartGuidesFor depend on that order. A rectangle at (10, 20) sized 100 by 40 gives 10, 60,
    // 110, 20, 40, 60.
    return {r.x(), r.x() + r.width() / 2,  r.x() + r.width(),
            r.y(), r.y() + r.height() / 2, r.y() + r.height()};
}

std::vector<EdgeMatch> GraphicsAlignedWith(const std::vector<GraphicPtr>& graphics, const SKTGraphic* graphic,
                                           const QRectF& bounds,
                                           const std::function<bool(const SKTGraphic&)>& isSelected) {
    std::vector<EdgeMatch> matches;
    const std::array<double, 6> e = EdgeValues(bounds);
    for (const GraphicPtr& o : graphics) {
        // The graphic itself, its own parts and the selected graphics are left out, since they
        // move along with the drag and would match all the time.
        if (o.get() == graphic || (graphic && o->parentGraphic() == graphic) ||
            (isSelected && isSelected(*o)))
            continue;
        const std::array<double, 6> f = EdgeValues(o->bounds());
        // Like is compared with like: left with left, centre with centre. One graphic can add
        // several matches, for instance left, centre and right when it has the same width and x.
        for (int i = 0; i < 6; ++i)
            if (std::abs(e[size_t(i)] - f[size_t(i)]) <= kGuideSnap)
                matches.push_back({o.get(), 1 << i});
    }
    return matches;
}

std::optional<double> SmartGuides::snapPosition(int edge) const {
    const auto it = paths.find(edge);
    if (it == paths.end())
        return std::nullopt;
    // The lines of one edge run along a single coordinate, so the end of the last line drawn gives
    // the snap value: its x for the vertical lines of x edges, its y for the others.
    const QPointF p = it->second.currentPosition();
    return IsXEdge(edge) ? p.x() : p.y();
}

std::vector<QRectF> SmartGuides::areas() const {
    std::vector<QRectF> out;
    for (const auto& [edge, path] : paths) {
        const QRectF b = path.boundingRect();
        // A straight line's bounding rectangle has no thickness, so it is widened by 1 point on
        // each side across the line.
        out.push_back(IsXEdge(edge) ? b.adjusted(-1, 0, 1, 0) : b.adjusted(0, -1, 0, 1));
    }
    return out;
}

SmartGuides SmartGuidesFor(const std::vector<EdgeMatch>& matches, const QRectF& b) {
    SmartGuides guides;
    for (const EdgeMatch& m : matches) {
        const QRectF o = m.graphic->bounds();
        // Turns the edge bit back into an index of EdgeValues: 16 gives 4, the vertical middle.
        // The edge must have exactly one bit set.
        const int bit = std::countr_zero(unsigned(m.edge));
        const double v = EdgeValues(o)[size_t(bit)];
        // Creates the path at the first match of an edge. Further graphics matching the same edge
        // add their own lines to it.
        QPainterPath& path = guides.paths[m.edge];
        if (IsXEdge(m.edge)) {
            // The line spans both rectangles plus the reach: with one from y 50 to 80 and the
            // other from 200 to 240, it runs from 36 to 254.
            const double lo = std::min(o.y(), b.y()) - kSmartGuideReach;
            const double hi = std::max(o.bottom(), b.bottom()) + kSmartGuideReach;
            path.moveTo(v, lo);
            path.lineTo(v, hi);
        } else {
            const double lo = std::min(o.x(), b.x()) - kSmartGuideReach;
            const double hi = std::max(o.right(), b.right()) + kSmartGuideReach;
            path.moveTo(lo, v);
            path.lineTo(hi, v);
        }
    }
    return guides;
}

// ---- Drag snapping

QPointF SnapMovePoint(QPointF point, QPointF offset, const MoveSnap& snap, SmartGuides* shown) {
    // point is the pointer and offset its distance from the selection's origin, so o is the
    // origin, and it is the origin that snaps to guides and grid. With the pointer at x 105 and
    // offset 30, o is 75; a guide at 77 makes it 77 and the pointer 107.
    QPointF o = point - offset;
    bool snapY = false;
    bool snapX = snap.guides && SnapXToGuideForPoint(*snap.guides, o, &snapY);
    if (snapX)
        point.setX(o.x() + offset.x());
    if (snapY)
        point.setY(o.y() + offset.y());
    if (snap.gridSpacing > 0) {
        if (!snapX) {
            o.setX(SnapToGridValue(o.x(), snap.gridSpacing));
            // An origin already on the grid doesn't count as snapped, so that axis stays open to
            // the smart guides.
            if (o.x() + offset.x() != point.x()) {
                point.setX(o.x() + offset.x());
                snapX = true;
            }
        }
        if (!snapY) {
            o.setY(SnapToGridValue(o.y(), snap.gridSpacing));
            if (o.y() + offset.y() != point.y()) {
                point.setY(o.y() + offset.y());
                snapY = true;
            }
        }
    }
    // This return leaves *shown as it was, so a caller that reuses the object has to empty it
    // itself.
    if (!snap.smartGuides)
        return point;
    // The matches are sought with the selection where guides and grid have put it, not where the
    // pointer left it.
    const QRectF r(o, snap.selectionSize);
    SmartGuides guides = snap.smartGuides(r);
    for (const auto& [edge, path] : guides.paths) {
        const double v = *guides.snapPosition(edge);
        // A taken axis isn't moved again, but its lines stay in guides and are still handed out
        // through shown.
        if (IsXEdge(edge) ? snapX : snapY)
            continue;
        switch (edge) {
        case 1:
            point.setX(v + offset.x());
            break;
        case 2:
            // Puts the selection's centre on the line: with v 300, offset 30 and width 100 the
            // pointer goes to 280, the origin to 250 and the centre to 300. The other cases
            // likewise subtract the distance from the origin to the matched edge.
            point.setX(v + offset.x() - r.width() / 2);
            break;
        case 4:
            point.setX(v + offset.x() - r.width());
            break;
        case 8:
            point.setY(v + offset.y());
            break;
        case 16:
            point.setY(v + offset.y() - r.height() / 2);
            break;
        case 32:
            point.setY(v + offset.y() - r.height());
            break;
        default:
            break;
        }
    }
    if (shown)
        *shown = std::move(guides);
    return point;
}

QPointF SnapResizePoint(QPointF point, const std::vector<FWGuide>& guides, double gridSpacing, bool* snapX,
                        bool* snapY) {
    *snapY = false;
    *snapX = SnapXToGuideForPoint(guides, point, snapY);
    // While resizing the point is the knob itself, so it is snapped without an offset. The two
    // flags are meant for ApplySmartResizeSnap, which leaves a snapped axis alone.
    if (gridSpacing > 0) {
        if (!*snapX) {
            // As in SnapMovePoint, a coordinate already on the grid reports no snap.
            const double x = SnapToGridValue(point.x(), gridSpacing);
            *snapX = x != point.x();
            point.setX(x);
        }
        if (!*snapY) {
            const double y = SnapToGridValue(point.y(), gridSpacing);
            *snapY = y != point.y();
            point.setY(y);
        }
    }
    return point;
}

QPointF ApplySmartResizeSnap(QPointF point, int k, const QRectF& b, const SmartGuides& guides, bool snapX,
                             bool snapY) {
    // Knobs 1 to 3 lie along the top, 4 and 5 at the sides, 6 to 8 along the bottom. Knobs 2 and 7
    // move neither side, so guides for x edges don't affect them; the same holds for 4 and 5 and
    // the y edges.
    const bool left = k == 1 || k == 4 || k == 6, right = k == 3 || k == 5 || k == 8;
    const bool top = k == 1 || k == 2 || k == 3, bottom = k == 6 || k == 7 || k == 8;
    for (const auto& [edge, path] : guides.paths) {
        if (IsXEdge(edge) ? snapX : snapY)
            continue;
        const double v = *guides.snapPosition(edge);
        switch (edge) {
        case 1:
            // An edge snaps only when the dragged knob moves that edge.
            if (left)
                point.setX(v);
            break;
        case 2:
            // The opposite side is fixed, so the dragged one must go twice as far from it as the
            // line is. With right at 200 and the line at 140, left goes to 80 and the centre is
            // (80 + 200) / 2 = 140.
            if (left)
                point.setX(b.right() - 2 * (b.right() - v));
            else if (right)
                point.setX(b.left() + 2 * (v - b.left()));
            break;
        case 4:
            if (right)
                point.setX(v);
            break;
        case 8:
            if (top)
                point.setY(v);
            break;
        case 16:
            if (top)
                point.setY(b.bottom() - 2 * (b.bottom() - v));
            else if (bottom)
                point.setY(b.top() + 2 * (v - b.top()));
            break;
        case 32:
            if (bottom)
                point.setY(v);
            break;
        default:
            break;
        }
    }
    return point;
}

QPointF MirroredKnobPoint(const QRectF& o, int knob, QPointF p) {
    // Reflects p through the centre of o: for a 50 by 50 rectangle at (100, 100), the point (160,
    // 170) gives (90, 80).
    QPointF m(2 * o.x() + o.width() - p.x(), 2 * o.y() + o.height() - p.y());
    // The knobs in the middle of a side change one dimension, so the coordinate along that side is
    // passed on unreflected.
    if (knob == 2 || knob == 7)
        m.setX(p.x());
    if (knob == 4 || knob == 5)
        m.setY(p.y());
    return m;
}

QPointF AxisLock::apply(QPointF point, QPointF last, bool shift) {
    if (!shift) {
        // Letting go of shift forgets the direction, so the next press chooses afresh.
        horizontal.reset();
        return point;
    }
    // The direction is chosen once and kept while shift stays down, so a wavering drag doesn't
    // jump between axes. A move of (5, 2) locks to horizontal; equal distances lock to vertical.
    if (!horizontal)
        horizontal = std::abs(point.x() - last.x()) > std::abs(point.y() - last.y());
    if (*horizontal)
        point.setY(last.y());
    else
        point.setX(last.x());
    return point;
}

// ---- Hit tests

namespace {

SKTGraphic* Walk(const std::vector<GraphicPtr>& graphics, QPointF point,
                 const std::function<bool(const SKTGraphic&)>& isSelected, bool trackable) {
    // An empty isSelected function is allowed and means nothing is selected.
    const auto selected = [&isSelected](const SKTGraphic& g) { return isSelected && isSelected(g); };
    // The list runs front to back, so the first hit is the one on top. A graphic's parts are tried
    // before the graphic itself.
    for (const GraphicPtr& g : graphics) {
        for (SKTGraphic* part : g->getSubViews()) {
            // For tracking, the area is the part's bounds less 6 points on the left and right,
            // which leaves the strips beside its vertical edges to the graphic that holds it.
            const QRectF area = trackable ? part->bounds().adjusted(6, 0, -6, 0) : part->drawingBounds();
            if (!PointIn(area, point) || !part->hitTest(point, selected(*part)))
                continue;
            // The knob is asked of the holding graphic, not of the part. If the point is on one of
            // its resize knobs, the part is passed over and the test below can return the whole
            // graphic. A drag in the interior still yields the part, but only when tracking.
            const int k = g->knobUnderPoint(point);
            if (k == kNoKnob || k == kTableBodyKnob || (trackable && k == kInteriorDragKnob))
                return part;
        }
        if (PointIn(g->drawingBounds(), point) && g->hitTest(point, selected(*g)))
            return g.get();
    }
    return nullptr;
}

} // namespace

SKTGraphic* GraphicUnderPoint(const std::vector<GraphicPtr>& graphics, QPointF point,
                              const std::function<bool(const SKTGraphic&)>& isSelected, bool pointVisible) {
    // A point outside the visible area hits nothing, even if a graphic lies there.
    return pointVisible ? Walk(graphics, point, isSelected, false) : nullptr;
}

SKTGraphic* TrackableGraphicUnderPoint(const std::vector<GraphicPtr>& graphics, QPointF point,
                                       const std::function<bool(const SKTGraphic&)>& isSelected) {
    return Walk(graphics, point, isSelected, true);
}

std::vector<SKTGraphic*> GraphicsIntersectingRect(const std::vector<GraphicPtr>& graphics,
                                                  const QRectF& rect) {
    std::vector<SKTGraphic*> out;
    // Keeps the list's order, so the result runs front to back. Graphics that merely touch the
    // rectangle's edge are not taken.
    for (const GraphicPtr& g : graphics)
        if (g->drawingBounds().intersects(rect))
            out.push_back(g.get());
    return out;
}

bool SomeGraphicExactlyMatchesRect(const std::vector<GraphicPtr>& graphics, const QRectF& rect) {
    // A match lies between the rectangle grown and shrunk by 2.5 points, so each edge may differ
    // by up to 2.5. A rectangle 5 points or less in width or height shrinks to nothing, and
    // ContainsRect then refuses it, so such a thin one matches no graphic.
    const QRectF outer = rect.adjusted(-2.5, -2.5, 2.5, 2.5), inner = rect.adjusted(2.5, 2.5, -2.5, -2.5);
    return std::any_of(graphics.begin(), graphics.end(), [&](const GraphicPtr& g) {
        return ContainsRect(outer, g->bounds()) && ContainsRect(g->bounds(), inner);
    });
}

// ---- Units and labels

namespace {

const char* const kFractions[15] = {"1/16 in",  "1/8 in",  "3/16 in",  "1/4 in",  "5/16 in",
                                    "3/8 in",   "7/16 in", "1/2 in",   "9/16 in", "5/8 in",
                                    "11/16 in", "3/4 in",  "13/16 in", "7/8 in",  "15/16 in"};

QString InchString(double x, bool showPoints) {
    double n = 0, r = x;
    if (x >= 72) {
        // Splits off whole inches; r is the rest in points, and 4.5 points make a sixteenth. For
        // 99, n is 1, r is 27 and q is 6, which reads "1 3/8 in".
        r = std::fmod(x, 72);
        n = std::floor(x / 72);
    }
    const double q = r / 4.5;
    // Lengths that aren't a whole number of sixteenths, and negative ones, are written as
    // decimals: 100 gives "1.389 in".
    if (q < 0 || q != std::floor(q) || q > 15)
        return QString::asprintf("%.3f in", x / 72);
    const int sixteenths = int(q);
    QString text = sixteenths > 0 ? QString::fromLatin1(kFractions[sixteenths - 1]) : QStringLiteral("in");
    // The points in brackets are the full length, not the rest after whole inches: 99 gives "1 3/8
    // in (99.0 pt)".
    if (showPoints)
        text = sixteenths > 0 ? QStringLiteral("%1 (%2 pt)").arg(text, QString::asprintf("%.1f", x))
                              : QString::asprintf("in (%.1f pt)", x);
    return n > 0 ? QStringLiteral("%1 %2").arg(qulonglong(n)).arg(text) : text;
}

} // namespace

QString UnitStringFromPoints(double x, bool showPoints, int units) {
    switch (units) {
    case 0:
        return InchString(x, showPoints);
    case 1:
        return QString::asprintf("%.1f pt", x);
    case 2:
        // One point is 2.54 / 72, about 0.03528 cm.
        return QString::asprintf("%.2f cm", x * 0.03528);
    case 3: {
        double whole = 0;
        // Twelve points make a pica, and the fraction is turned back into points: 30 is 2.5 picas
        // and reads "2p6".
        const double fraction = std::modf(x / 12, &whole);
        return QString::asprintf("%.0fp%.0f  ", whole, 12 * fraction);
    }
    default:
        return QStringLiteral("--");
    }
}

QString FWFmtStringForVal(double points) {
    const long long n = (long long)std::floor(points);
    // Nine points are an eighth of an inch, and odd eighths need three decimals: 27 reads "0.375
    // in", while 18 reads "0.25 in". The test uses whole points, so 27.4 gets three decimals too.
    const bool oddEighths = n % 9 == 0 && (n / 9) % 2 != 0;
    return QString::asprintf(oddEighths ? "%.3f in" : "%.2f in", points / 72);
}

QString MeasureText(double w, double h, int units) {
    const auto text = [units](double v) {
        // Inches are shown here as decimals rather than the fractions of UnitStringFromPoints.
        return units == 0 ? FWFmtStringForVal(v) : UnitStringFromPoints(v, true, units);
    };
    return QStringLiteral(" W: %1\n H: %2").arg(text(w), text(h));
}

double MeasureLabelWidth(int units) {
    return units == 3 ? 66 : units == 2 ? 74 : 70;
}

ValueLabelGeometry ValueLabelSize(QSizeF textSize, double scale) {
    double w = textSize.width(), h = textSize.height();
    // Dividing by the scale cancels the zoom, so the label keeps its size on screen: at scale 2,
    // text of 80 by 16 becomes 40 by 8. A scale of zero or less is ignored.
    if (scale != 1.0 && scale > 0) {
        w /= scale;
        h /= scale;
    }
    ValueLabelGeometry g{QSizeF(w, h), QSizeF(w, h)};
    // Tests the height after the division, so the same text can fall on either side of 20 at
    // different scales.
    if (h > 20) {
        g.view.setWidth(w - 2);
        g.text.setHeight(h - 2);
    }
    return g;
}

QString RulerUnitName(int units) {
    static const char* const names[] = {"Inches", "Points", "Centimeters", "Picas"};
    // The array's order must match the unit numbers in UnitStringFromPoints. A number out of range
    // reads as points.
    return units >= 0 && units < 4 ? QString::fromLatin1(names[units]) : QStringLiteral("Points");
}

// ---- Grid slider

std::optional<SliderRange> SliderRangeForUnits(int units) {
    // The bounds are in points whatever the unit: 4.5 is a sixteenth of an inch, 36 half an inch,
    // and 5.6693 and 34.016 are 0.2 and 1.2 cm. An unknown unit has no range, so callers must
    // check the result before using it.
    switch (units) {
    case 0:
        return SliderRange{4.5, 36.0, 8};
    case 1:
        return SliderRange{4.0, 36.0, 17};
    case 2:
        return SliderRange{5.6693, 34.016, 11};
    case 3:
        return SliderRange{3.0, 36.0, 12};
    default:
        return std::nullopt;
    }
}

double SliderLabelWidth(int units) {
    return units == 3 ? 42 : 56;
}

} // namespace designer
