#pragma once

// Where a placard stands: its icon button's centre over the icon's centre. All rectangles are y-up:
// the home page's frame W, the icon's frame A in the navigator (whose origin is W's), the button's frame B
// in the placard.

#include <QPointF>
#include <QRectF>

namespace home {

// The placard's origin: (W.x + A.x + A.w/2 - B.x - B.w/2, W.y + A.y + A.h/2 - B.y - B.h/2).
QPointF PlacardOrigin(const QRectF& window, const QRectF& icon, const QRectF& button);

// The same placard as a rectangle of a y-down widget of the given height whose origin is W's.
QRectF PlacardRectInView(const QRectF& icon, const QRectF& button, const QSizeF& placardSize,
                         qreal viewHeight);

} // namespace home
