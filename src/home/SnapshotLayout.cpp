/*
 * Works out, by arithmetic alone, where the snapshot's widgets, picker icons and drawer go;
 * nothing is remembered between calls, so the caller keeps the results. Auto align takes two
 * steps: AreaOrder gives indexes, and KnapSackFit packs the sizes in the order it is handed, so
 * its rectangles must be matched back through those indexes. A moved widget goes through
 * FitWidgetRect, which aligns to neighbours and then snaps to the inner frame. A resize has its
 * own path: QuantizePoint for the dragged corner, ResizeRect and ConstrainFrame for the frame.
 * Canvas functions count y upwards, drawer functions downwards, so their values must not be mixed.
 */
#include "home/SnapshotLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace home::layout {

QRectF SubFrame(const QSizeF& canvas) {
    return QRectF(kMargin, kMargin, canvas.width() - 2 * kMargin, canvas.height() - 2 * kMargin);
}

bool Overlaps(const QRectF& a, const QRectF& b) {
    return a.x() < Right(b) && b.x() < Right(a) && a.y() < Top(b) && b.y() < Top(a);
}

// The result holds indexes into sizes, not sizes: 10 x 10, 20 x 10, 10 x 10 gives 1, 0, 2. The
// sort must be stable, or equal widgets could change places.
std::vector<int> AreaOrder(const std::vector<QSizeF>& sizes) {
    std::vector<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return sizes[a].width() * sizes[a].height() > sizes[b].width() * sizes[b].height();
    });
    return order;
}

// Scans from the top left, rightwards and then down in steps of 8. On a 216 x 216 canvas (inner
// frame 8 to 208) two 120 x 50 widgets land at (8, 158) and (8, 102): the second finds no room
// beside the first and steps down seven times until it is clear.
std::optional<std::vector<QRectF>> KnapSackFit(const std::vector<QSizeF>& sizes, const QSizeF& canvas) {
    const QRectF inner = SubFrame(canvas);
    std::vector<QRectF> accepted;
    accepted.reserve(sizes.size());
    for (const QSizeF& size : sizes) {
        qreal x = inner.x();
        qreal y = Top(inner) - size.height();
        for (;;) {
            if (x + size.width() > Right(inner)) {
                x = inner.x();
                y -= kPackStep;
            }
            // The limit is the canvas's edge at 0, not the inner frame's at 8, so a widget may
            // reach into the bottom margin.
            if (y < 0)
                return std::nullopt;
            const QRectF candidate(x, y, size.width(), size.height());
            // The step to the right adds the blocking widget's width to the candidate's own x, so
            // the new place may still overlap something and is tested again from the top of the
            // loop.
            const auto hit = std::find_if(accepted.begin(), accepted.end(),
                                          [&](const QRectF& r) { return Overlaps(candidate, r); });
            if (hit == accepted.end()) {
                accepted.push_back(candidate);
                break;
            }
            // A widget in the way: try just right of it (a width that is not positive still moves on).
            x += std::max<qreal>(hit->width(), 1);
        }
    }
    return accepted;
}

// Because touching edges do not overlap, a gap of 9 points makes a neighbour and a gap of exactly
// 10 does not.
std::vector<int> Neighbors(const QRectF& frame, const std::vector<QRectF>& others) {
    const QRectF reach = frame.adjusted(-kNeighborReach, -kNeighborReach, kNeighborReach, kNeighborReach);
    std::vector<int> out;
    for (std::size_t i = 0; i < others.size(); ++i)
        if (Overlaps(reach, others[i]))
            out.push_back(int(i));
    return out;
}

namespace {

// With own at 100 and neighbours at 90 and 112 the answer is 90; with a single one at 116 it stays
// 100, since 16 is not less than 16. On a tie the earlier neighbour wins.
qreal alignTo(qreal own, const std::vector<QRectF>& neighbors, qreal (*coordinate)(const QRectF&)) {
    const QRectF* nearest = nullptr;
    qreal best = 0;
    for (const QRectF& n : neighbors) {
        const qreal d = std::abs(coordinate(n) - own);
        if (!nearest || d < best) {
            nearest = &n;
            best = d;
        }
    }
    return nearest && best < kSnapDistance ? coordinate(*nearest) : own;
}

bool near(qreal a, qreal b) {
    return std::abs(a - b) < kSnapDistance;
}

} // namespace

qreal AlignX(const QRectF& frame, const std::vector<QRectF>& neighbors) {
    return alignTo(frame.x(), neighbors, [](const QRectF& r) { return r.x(); });
}

qreal AlignY(const QRectF& frame, const std::vector<QRectF>& neighbors) {
    return alignTo(frame.y(), neighbors, [](const QRectF& r) { return r.y(); });
}

// Each test sees the rectangle as the previous one left it, so where opposite edges are both
// within reach, right beats left and top beats bottom. This snaps but does not clamp: a frame 16
// points or more outside stays there.
QRectF ConstrainToInnerFrame(QRectF r, const QRectF& inner) {
    if (near(r.x(), inner.x()))
        r.moveLeft(inner.x());
    if (near(r.y(), inner.y()))
        r.moveTop(inner.y()); // y-up: the rectangle's y is its bottom edge
    if (near(Right(r), Right(inner)))
        r.moveLeft(Right(inner) - r.width());
    if (near(Top(r), Top(inner)))
        r.moveTop(Top(inner) - r.height());
    return r;
}

// The others must not include the moved widget's own frame, which would be its nearest neighbour
// at distance 0. The edge snap comes last and so overrides an alignment: x 20 aligned to a
// neighbour at 18 still ends at an inner edge of 8.
QRectF FitWidgetRect(const QRectF& frame, const std::vector<QRectF>& others, const QRectF& inner) {
    std::vector<QRectF> neighbors;
    for (int i : Neighbors(frame, others))
        neighbors.push_back(others[i]);
    const QRectF aligned(AlignX(frame, neighbors), AlignY(frame, neighbors), frame.width(), frame.height());
    return ConstrainToInnerFrame(aligned, inner);
}

// For a 200 x 100 frame at (0, 0) the centre must fall within 50 to 150 across and 25 to 75 up.
int CollisionTarget(const QRectF& moving, const std::vector<QRectF>& others) {
    const QPointF centre = moving.center();
    for (std::size_t i = 0; i < others.size(); ++i) {
        const QRectF& o = others[i];
        const QRectF middle = o.adjusted(o.width() / 4, o.height() / 4, -o.width() / 4, -o.height() / 4);
        if (middle.contains(centre))
            return int(i);
    }
    return -1;
}

bool NearPlaceholder(const QPointF& origin, const QPointF& placeholder) {
    return std::hypot(origin.x() - placeholder.x(), origin.y() - placeholder.y()) <= kPlaceholderDistance;
}

bool PastDragThreshold(const QPointF& press, const QPointF& now) {
    return std::hypot(now.x() - press.x(), now.y() - press.y()) >= kDragThreshold;
}

// The point is the bottom right corner, hence the neighbours' right edges for x and their y for y.
// Neighbours are tried after the inner frame and can pull the point off it again: 200 snaps to an
// edge at 208, then to a neighbour's right edge at 198.
QPointF QuantizePoint(QPointF p, const QRectF& inner, const std::vector<QRectF>& neighbors) {
    if (near(p.x(), inner.x()))
        p.setX(inner.x());
    if (near(p.y(), inner.y()))
        p.setY(inner.y());
    if (near(p.x(), Right(inner)))
        p.setX(Right(inner));
    if (near(p.y(), Top(inner)))
        p.setY(Top(inner));
    const qreal x = alignTo(p.x(), neighbors, [](const QRectF& r) { return Right(r); });
    const qreal y = alignTo(p.y(), neighbors, [](const QRectF& r) { return r.y(); });
    return QPointF(x, y);
}

// The height runs down from the anchor. Anchor (10, 200), corner (60, 180) and minimum 100 x 80
// give x 10, y 120, 100 x 80: y is recomputed so that the top stays at 200.
QRectF ResizeRect(const QPointF& anchor, const QPointF& corner, const QSizeF& minSize) {
    const qreal width = std::max(corner.x() - anchor.x(), minSize.width());
    qreal height = anchor.y() - corner.y();
    qreal y = corner.y();
    if (height < minSize.height()) {
        height = minSize.height();
        y = anchor.y() - height;
    }
    return QRectF(anchor.x(), y, width, height);
}

QRectF ConstrainFrame(QRectF r, const QSizeF& minSize, const QPointF& anchor, const QRectF& inner) {
    if (r.width() < minSize.width())
        r.setWidth(minSize.width());
    if (r.height() < minSize.height()) {
        // Setting the height keeps y, which in y-up terms would push the top edge up; the move
        // puts it back at the anchor.
        r.setHeight(minSize.height());
        r.moveTop(anchor.y() - minSize.height());
    }
    return ConstrainToInnerFrame(r, inner);
}

int IconsPerPage(qreal visibleWidth, qreal iconWidth) {
    if (!(iconWidth > 0) || !(visibleWidth > 0))
        return 1;
    return std::max(1, int(std::floor(visibleWidth / iconWidth)));
}

int TotalPages(int icons, int perPage) {
    if (icons <= 0)
        return 0;
    perPage = std::max(1, perPage);
    return (icons + perPage - 1) / perPage;
}

// The slots of one page add up to the visible width, so scrolling by that width lands on a page's
// first icon. Width 360 and icons of 100 give 3 a page, a gap of 20 and x values 10, 130, 250,
// 370, the last being 10 into page two.
std::vector<qreal> IconPositions(int icons, qreal visibleWidth, qreal iconWidth) {
    const int n = IconsPerPage(visibleWidth, iconWidth);
    std::vector<qreal> xs;
    if (n > icons)
        return xs;
    const qreal gap = std::max<qreal>(0, (visibleWidth - n * iconWidth) / n);
    const qreal slot = iconWidth + gap;
    for (int i = 0; i < icons; ++i)
        xs.push_back(i * slot + gap / 2);
    return xs;
}

RowScroll ScrollRight(RowScroll row, int totalPages, qreal visibleWidth) {
    if (row.page < totalPages - 1) {
        row.x -= visibleWidth;
        ++row.page;
    }
    return row;
}

// A step that would carry the row past its start resets both offset and page, so the two cannot
// drift apart at the left end.
RowScroll ScrollLeft(RowScroll row, qreal visibleWidth) {
    const qreal x = row.x + visibleWidth;
    if (x > 0)
        return RowScroll{0, 0};
    if (row.page > 0) {
        row.x = x;
        --row.page;
    }
    return row;
}

QRect DrawerFrame(const QRect& window, int drawerHeight, bool open) {
    const int width = int(std::lround(window.width() * 0.95));
    const int x = window.x() + (window.width() - width) / 2;
    // Not QRect::bottom(), which is one less than y + height.
    const int bottom = window.y() + window.height(); // the window's bottom edge
    const int y = open ? bottom - 2 : bottom - 27 - drawerHeight;
    return QRect(x, y, width, drawerHeight);
}

bool DrawerNeedsRaise(const QRect& window, int drawerHeight, int areaBottom) {
    return window.y() + window.height() + drawerHeight > areaBottom;
}

QRect RaisedFrame(const QRect& window, int drawerHeight) {
    return QRect(window.x(), window.y(), window.width(), std::max(1, window.height() - drawerHeight));
}

// Undoes RaisedFrame as long as the window was taller than the drawer: 600 less 200 is 400, and
// back to 600.
QRect LoweredFrame(const QRect& window, int drawerHeight) {
    return QRect(window.x(), window.y(), window.width(), window.height() + drawerHeight);
}

} // namespace home::layout
