#pragma once

// The geometry of the company snapshot, free of widgets: auto-align packing, aligning and snapping a moved
// widget, swapping places, resizing from the top-left anchor, the picker's pages and the drawer's frame.
// Canvas geometry is y-up (origin at the canvas's bottom left, a rectangle's top edge is y + height); the
// canvas view converts once. The drawer's frame is in the company area's own coordinates (y down).

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace home::layout {

// Margins, snapping and thresholds of the canvas.
inline constexpr qreal kMargin = 8;
inline constexpr qreal kPackStep = 8;
inline constexpr qreal kSnapDistance = 16;       // strictly less snaps
inline constexpr qreal kPlaceholderDistance = 5; // 5 or less is near
inline constexpr qreal kNeighborReach = 10;
inline constexpr qreal kDragThreshold = 3;

// The inner frame: the canvas less 8 points on every side.
QRectF SubFrame(const QSizeF& canvas);
inline qreal Top(const QRectF& r) {
    return r.y() + r.height();
}
inline qreal Right(const QRectF& r) {
    return r.x() + r.width();
}
// Overlap of positive area; touching edges do not count.
bool Overlaps(const QRectF& a, const QRectF& b);

// The order auto align places widgets in: larger area first, equal areas in their given order.
std::vector<int> AreaOrder(const std::vector<QSizeF>& sizes);
// First-fit packing of the sizes, in their order, from the inner frame's top left; none when a widget
// would have to go below the canvas's bottom edge.
std::optional<std::vector<QRectF>> KnapSackFit(const std::vector<QSizeF>& sizes, const QSizeF& canvas);

// The indexes of the frames that touch the frame grown by 10 points on every side.
std::vector<int> Neighbors(const QRectF& frame, const std::vector<QRectF>& others);
// The x (y) of the neighbour nearest in x (y) when nearer than 16 points, else the frame's own.
qreal AlignX(const QRectF& frame, const std::vector<QRectF>& neighbors);
qreal AlignY(const QRectF& frame, const std::vector<QRectF>& neighbors);
// Snaps a rectangle's edges to the inner frame's within 16 points (left, bottom, right, top); size kept.
QRectF ConstrainToInnerFrame(QRectF r, const QRectF& inner);
// Where a moved widget lands: aligned to its neighbours among the others, then snapped to the edges.
QRectF FitWidgetRect(const QRectF& frame, const std::vector<QRectF>& others, const QRectF& inner);

// The first of the others whose middle half holds the centre of the moved frame; -1 when none.
int CollisionTarget(const QRectF& moving, const std::vector<QRectF>& others);
// Whether a point lies within 5 points of another (a moved widget over its placeholder).
bool NearPlaceholder(const QPointF& origin, const QPointF& placeholder);
// Whether the pointer has moved far enough from the press to start a move, a resize or a drag.
bool PastDragThreshold(const QPointF& press, const QPointF& now);

// Snaps the resize corner to the inner frame's edges and to the right and bottom edges of the neighbours.
QPointF QuantizePoint(QPointF p, const QRectF& inner, const std::vector<QRectF>& neighbors);
// The frame from the top-left anchor to the corner, never below the minimum size.
QRectF ResizeRect(const QPointF& anchor, const QPointF& corner, const QSizeF& minSize);
// The frame view's own limits: the minimum size (top edge kept at the anchor), then the edge snaps.
QRectF ConstrainFrame(QRectF r, const QSizeF& minSize, const QPointF& anchor, const QRectF& inner);

// ---- The picker's row of icons
// Icons per page for the visible width (at least 1).
int IconsPerPage(qreal visibleWidth, qreal iconWidth);
int TotalPages(int icons, int perPage);
// The x of each icon, spaced evenly over the pages; empty when all fit on one page with room to spare
// (the icons then keep their places).
std::vector<qreal> IconPositions(int icons, qreal visibleWidth, qreal iconWidth);
struct RowScroll {
    qreal x = 0;
    int page = 0;
};
RowScroll ScrollRight(RowScroll row, int totalPages, qreal visibleWidth);
RowScroll ScrollLeft(RowScroll row, qreal visibleWidth);

// ---- The drawer below the snapshot window (area coordinates, y down)
// The drawer's frame for the window's frame: 95 % of its width, centred; open, it overlaps the window's
// bottom edge by 2 points, tucked away it lies 27 points above that edge.
QRect DrawerFrame(const QRect& window, int drawerHeight, bool open);
// Whether opening the drawer must raise the window's bottom edge: it would pass the area's bottom.
bool DrawerNeedsRaise(const QRect& window, int drawerHeight, int areaBottom);
// The window's frame with its bottom edge raised (or lowered again) by the drawer's height, top kept.
QRect RaisedFrame(const QRect& window, int drawerHeight);
QRect LoweredFrame(const QRect& window, int drawerHeight);

} // namespace home::layout
