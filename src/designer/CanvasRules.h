#pragma once

// The canvas's rules that need no window: grid snapping, ruler guides and smart guides, the unit texts of
// the rulers and labels, hit tests over a page's graphics, the move and resize snapping of a drag, and the
// grid slider's ranges.

#include "designer/SKTDrawDocument.h"
#include "designer/SKTGraphic.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace designer {

// ---- Grid
// floor(v / s + 0.5) × s; v itself without a spacing.
double SnapToGridValue(double v, double spacing);
// The rectangle spanned by two points.
QRectF SKTRectFromPoints(QPointF a, QPointF b);
// The page within the canvas's bounds: 60 points less wide and 36 less high.
QRectF PageRectOfCanvas(const QRectF& canvasBounds);
inline constexpr double kCanvasMarginWidth = 60;
inline constexpr double kCanvasMarginHeight = 36;

// ---- Ruler guides
// The first guide within 1 point of the point (ends included); none outside the canvas.
std::optional<size_t> GuideUnderPoint(const std::vector<FWGuide>& guides, QPointF point,
                                      const QRectF& canvasBounds);
// Moves the point's coordinates onto guides less than 3 points away (a later guide wins); answers whether
// x snapped and sets *snapY when y did.
bool SnapXToGuideForPoint(const std::vector<FWGuide>& guides, QPointF& point, bool* snapY);
// A dragged guide stays when it lies on the page: from 0 to the page's height (horizontal) or width.
bool GuideStaysOnPage(const FWGuide& guide, QSizeF page);

// ---- Smart guides
// Edge bits: 1 left, 2 centre, 4 right (vertical lines); 8 top, 16 middle, 32 bottom (horizontal lines).
std::array<double, 6> EdgeValues(const QRectF& r);
struct EdgeMatch {
    SKTGraphic* graphic = nullptr;
    int edge = 0;
};
// The graphics with an edge within 3 points of the same edge of the rectangle, once per edge; the graphic
// itself, its parts and the selected graphics are skipped.
std::vector<EdgeMatch> GraphicsAlignedWith(const std::vector<GraphicPtr>& graphics, const SKTGraphic* graphic,
                                           const QRectF& bounds,
                                           const std::function<bool(const SKTGraphic&)>& isSelected);
// The lines on show during one step of a drag, one path per edge bit.
struct SmartGuides {
    std::map<int, QPainterPath> paths;
    bool empty() const { return paths.empty(); }
    // The position an edge snaps to: the end of its path's last line.
    std::optional<double> snapPosition(int edge) const;
    // The areas that show the lines, widened so that a redraw covers them.
    std::vector<QRectF> areas() const;
};
SmartGuides SmartGuidesFor(const std::vector<EdgeMatch>& matches, const QRectF& bounds);

// ---- Drag snapping
// Where a move's mouse point goes: the selection's origin o = point − offset snapped to the guides, then
// to the grid (spacing > 0), then to the smart guides of the selection's rectangle at o (none given: no
// smart guides). *guides receives the smart guides shown.
struct MoveSnap {
    const std::vector<FWGuide>* guides = nullptr;
    double gridSpacing = 0; // 0: the grid is off
    QSizeF selectionSize;
    std::function<SmartGuides(const QRectF&)> smartGuides;
};
QPointF SnapMovePoint(QPointF point, QPointF offset, const MoveSnap& snap, SmartGuides* shown);
// A resize's point snapped to guides and grid; *snapX / *snapY tell which coordinates snapped.
QPointF SnapResizePoint(QPointF point, const std::vector<FWGuide>& guides, double gridSpacing, bool* snapX,
                        bool* snapY);
// The resize point moved onto the smart guides of the trial bounds b for knob k.
QPointF ApplySmartResizeSnap(QPointF point, int knob, const QRectF& b, const SmartGuides& guides, bool snapX,
                             bool snapY);
// The point the opposite knob goes to in an Option resize: the mirror of p through the centre of the
// rectangle before the drag (edge-middle knobs keep their own coordinate).
QPointF MirroredKnobPoint(const QRectF& before, int knob, QPointF p);
inline constexpr int kOppositeKnobs[9] = {0, 8, 7, 6, 5, 4, 3, 2, 1};
// A move with Shift held keeps one axis: decided by the first step's larger movement.
struct AxisLock {
    std::optional<bool> horizontal;
    QPointF apply(QPointF point, QPointF last, bool shift);
};

// ---- Hit tests
// The graphic (or member of a composite) under a point, front to back; none when the point is not visible.
SKTGraphic* GraphicUnderPoint(const std::vector<GraphicPtr>& graphics, QPointF point,
                              const std::function<bool(const SKTGraphic&)>& isSelected,
                              bool pointVisible = true);
// The same for a press that may start tracking: members' sides keep 6 points free, knobs 9 and 10 count.
SKTGraphic* TrackableGraphicUnderPoint(const std::vector<GraphicPtr>& graphics, QPointF point,
                                       const std::function<bool(const SKTGraphic&)>& isSelected);
std::vector<SKTGraphic*> GraphicsIntersectingRect(const std::vector<GraphicPtr>& graphics,
                                                  const QRectF& rect);
// Some graphic lies within 2.5 points of the rectangle on every side.
bool SomeGraphicExactlyMatchesRect(const std::vector<GraphicPtr>& graphics, const QRectF& rect);

// ---- Units and labels
// kGridUnitsPrefKey: 0 inches, 1 points, 2 centimetres, 3 picas.
QString UnitStringFromPoints(double points, bool showPoints, int units);
// Inches with two decimals, three for an odd number of eighths.
QString FWFmtStringForVal(double points);
// The rubber band's label text.
QString MeasureText(double width, double height, int units);
// The measurement label's width by units.
double MeasureLabelWidth(int units);
// The label's size and its text's for a text size at a zoom.
struct ValueLabelGeometry {
    QSizeF view;
    QSizeF text;
};
ValueLabelGeometry ValueLabelSize(QSizeF textSize, double scale);
// The ruler's unit names by the same numbers.
QString RulerUnitName(int units);

// ---- Grid slider
struct SliderRange {
    double minimum = 0, maximum = 0;
    int tickMarks = 0;
};
// Nothing for units outside 0-3.
std::optional<SliderRange> SliderRangeForUnits(int units);
double SliderLabelWidth(int units);

} // namespace designer
