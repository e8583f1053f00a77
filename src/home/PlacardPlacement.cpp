#include "home/PlacardPlacement.h"

namespace home {

QPointF PlacardOrigin(const QRectF& window, const QRectF& icon, const QRectF& button) {
    return QPointF(window.x() + icon.x() + icon.width() / 2 - button.x() - button.width() / 2,
                   window.y() + icon.y() + icon.height() / 2 - button.y() - button.height() / 2);
}

QRectF PlacardRectInView(const QRectF& icon, const QRectF& button, const QSizeF& placardSize,
                         qreal viewHeight) {
    const QPointF origin = PlacardOrigin(QRectF(), icon, button);
    // y-up to y-down: the top edge is the height less the placard's top.
    return QRectF(origin.x(), viewHeight - (origin.y() + placardSize.height()), placardSize.width(),
                  placardSize.height());
}

} // namespace home
