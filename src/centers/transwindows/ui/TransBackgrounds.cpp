/*
 * Paints the two backgrounds of the transaction windows. TransBackgroundView tiles the cloth, sets
 * a shadowed white sheet behind its container, and turns horizontal gestures, native swipes or
 * wheel scrolls, into a call to one handler. PanelBackgroundView covers its parent from beneath,
 * following its size through an event filter, and derives its shades once when the colour is set
 * so that painting only reads them. Both draw their shadow with PaintPanelShadow before the panel
 * that covers its middle.
 */
#include "centers/transwindows/ui/TransBackgrounds.h"

#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QWheelEvent>

namespace centers {

QBrush FabricBrush() {
    // Loaded on first use and then shared by later paints; a QPixmap needs the application object
    // to exist by then. If the image cannot be loaded, a plain grey-brown stands in.
    static const QPixmap cloth(QStringLiteral(":/bundle/fabric.jpeg"));
    return cloth.isNull() ? QBrush(QColor(128, 124, 114)) : QBrush(cloth);
}

void PaintPanelShadow(QPainter& painter, const QRectF& panel, const QPointF& offset, int blur) {
    painter.save();
    painter.setPen(Qt::NoPen);
    const QColor dark = QColor(0, 0, 0);
    // Blurred by stacking rounded rectangles that widen as they fade; 0.6 alpha in all.
    const int steps = std::max(1, blur);
    // The widest rectangle is drawn first. With a blur of 9 each layer has an alpha of 0.6 / 9 *
    // 0.9 = 0.06; the middle lies under all nine and the outer rim under one, which makes the
    // fade.
    for (int i = steps; i >= 1; --i) {
        QColor c = dark;
        c.setAlphaF(0.6f / float(steps) * 0.9f);
        const double grow = double(i);
        painter.setBrush(c);
        painter.drawRoundedRect(panel.translated(offset).adjusted(-grow, -grow, grow, grow), grow, grow);
    }
    painter.restore();
}

// ---- The cloth -----------------------------------------------------------------------------------------

TransBackgroundView::TransBackgroundView(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the widget before painting, which holds because paintEvent fills the whole
    // exposed area with cloth.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
}

void TransBackgroundView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The pattern is anchored to the window's top left, so that resizing does not make it crawl.
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    // For a view at (200, 50) in its window the brush origin is (-200, -50), so the view's top
    // left pixel shows the cloth at (200, 50).
    painter.setBrushOrigin(-origin);
    painter.fillRect(event->rect(), FabricBrush());
    if (container_ && !container_->isHidden()) {
        // geometry() is relative to the container's parent, so the sheet lands under the container
        // when that is a direct child of this view.
        const QRectF sheet = QRectF(container_->geometry());
        PaintPanelShadow(painter, sheet, QPointF(3, 10), 9);
        painter.fillRect(sheet, Qt::white);
    }
}

// Answers whether the gesture was used. Without a horizontal part or a handler it was not, and the
// caller passes the event on to QWidget.
bool TransBackgroundView::swipe(double delta) {
    if (delta == 0 || !swipe_)
        return false;
    swipe_(delta < 0 ? -1 : 1);
    return true;
}

bool TransBackgroundView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::SwipeNativeGesture && swipe(gesture->delta().x())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TransBackgroundView::wheelEvent(QWheelEvent* event) {
    // Once per gesture: at the event that begins it, by its horizontal direction.
    if (event->phase() == Qt::ScrollBegin) {
        double dx = event->pixelDelta().x();
        // Inverted scrolling delivers the delta with its sign flipped; flipping it back ties the
        // direction to the physical movement, whatever the user's setting.
        if (event->inverted())
            dx = -dx;
        if (swipe(dx)) {
            event->accept();
            return;
        }
    }
    QWidget::wheelEvent(event);
}

// ---- The coloured papers -------------------------------------------------------------------------------

PanelBackgroundView::PanelBackgroundView(Style style, QWidget* parent) : QWidget(parent), style_(style) {
    // The paper covers its whole parent, so it must let mouse events through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        lower();
    }
}

bool PanelBackgroundView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        lower();
    }
    // The event is only observed; the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void PanelBackgroundView::setBackgroundColor(const QBrush& colour) {
    if (colour == background_)
        return;
    background_ = colour;
    // Only a solid brush has one colour to derive shades from. A pattern, or an invalid colour,
    // sets flat_, and the brush is then painted as it is, without a gradient.
    const bool plain = colour.style() == Qt::SolidPattern;
    colours_ = DerivePanelColours(plain ? colour.color() : QColor());
    flat_ = !plain || !colour.color().isValid();
    ++derivations_;
    update();
}

void PanelBackgroundView::paintEvent(QPaintEvent*) {
    // Nothing is drawn until a colour has been set.
    if (background_.style() == Qt::NoBrush)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(10, 10, -10, -10);
    PaintPanelShadow(painter, panel, style_ == Style::Check ? QPointF(2, 5) : QPointF(3, 10), 9);
    painter.fillRect(panel, flat_ ? background_ : QBrush(colours_.background));
    if (!flat_) {
        // The radius just reaches the farthest corner. A panel of 300 by 400 has a diagonal of 500
        // and so a radius of 350; from the centre at (90, 120) the bottom right corner is 210
        // across and 280 down, which is also 350.
        QRadialGradient gradient(panel.left() + 0.3 * panel.width(), panel.top() + 0.3 * panel.height(),
                                 std::hypot(panel.width(), panel.height()) * 0.7);
        gradient.setColorAt(0, colours_.gradientStart);
        gradient.setColorAt(1, colours_.gradientEnd);
        painter.fillRect(panel, gradient);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (style_ == Style::Check) {
        // The amount box, grey 40960/65535, measured from the bottom; then the engraved frame.
        painter.setPen(
            QPen(QColor::fromRgbF(0.625f, 0.625f, 0.625f), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setRenderHint(QPainter::Antialiasing, true);
        // In a paper 300 high the box runs from 300 - 52 - 70 = 178 to 248, leaving 52 below it at
        // any height.
        painter.drawRoundedRect(QRectF(88, height() - 52 - 70, 193, 70), 6, 6);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::lightGray, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(panel);
        const double w = panel.width(), h = panel.height();
        painter.setPen(QPen(Qt::darkGray, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // The sizes are counted from the panel but the corner from the widget. At a width of 300
        // the panel spans 10 to 290 (w = 280), this frame 16 to 285 and the thin one 19 to 281.
        painter.drawRect(QRectF(16, 16, w - 11, h - 11));
        painter.setPen(QPen(Qt::darkGray, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(QRectF(19, 19, w - 18, h - 18));
        // The check has its own frame and skips the coloured borders below.
        return;
    }
    painter.setPen(
        QPen(flat_ ? background_.color() : colours_.darker, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(panel.adjusted(3, 3, -3, -3));
    painter.setPen(
        QPen(flat_ ? background_.color() : colours_.lighter, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(panel.adjusted(5, 5, -5, -5));
}

} // namespace centers
