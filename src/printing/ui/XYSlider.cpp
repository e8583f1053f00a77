/*
 * Draws the two-axis slider and turns mouse and key input into changes of one XYSliderValues,
 * which converts between points and values. Painting and dragging both go through valueFrame(), so
 * the knob is drawn where the pointer put it. Every change is stored first and then followed by
 * update(); only the drag path goes on to emit moved().
 */
#include "printing/ui/XYSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Side of the square knob in widget coordinates; it sets both the drawn size and the margin of
// valueFrame().
constexpr double kKnob = 11;

} // namespace

XYSlider::XYSlider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("xySlider"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(100, 100);
    setAccessibleName(QStringLiteral("Alignment"));
}

// Stores the value as given, without pinning it to the range and without emitting moved(), so a
// listener of moved() can call it without starting a loop.
void XYSlider::setX(double x) {
    values_.x = x;
    update();
}

void XYSlider::setY(double y) {
    values_.y = y;
    update();
}

// The present x and y are not adjusted to the new bounds here.
void XYSlider::setRange(double minX, double maxX, double minY, double maxY) {
    values_.minX = minX;
    values_.maxX = maxX;
    values_.minY = minY;
    values_.maxY = maxY;
    update();
}

void XYSlider::setOrigRect(const QRectF& rect) {
    origRect_ = rect;
    update();
}

// The inset is half the knob plus one, 6.5 on each side: a 140 by 140 widget gives a frame from
// 6.5 to 133.5, 127 across.
QRectF XYSlider::valueFrame() const {
    // The knob stays whole inside the widget at the ends of the range.
    return QRectF(rect()).adjusted(kKnob / 2 + 1, kKnob / 2 + 1, -kKnob / 2 - 1, -kKnob / 2 - 1);
}

void XYSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(QRectF(rect()).adjusted(0, 0, -1, -1));
    const QRectF frame = valueFrame();
    const QPointF centre = values_.knobCentre(frame);
    const QRectF knob(centre.x() - kKnob / 2, centre.y() - kKnob / 2, kKnob, kKnob);
    // The first paint after the marker was emptied fixes it at the knob's present place. It is
    // kept in widget coordinates, so later knob moves leave it behind.
    if (origRect_.isEmpty())
        origRect_ = knob;
    p.setPen(Qt::gray);
    p.drawLine(QPointF(frame.left(), centre.y()), QPointF(frame.right(), centre.y()));
    p.drawLine(QPointF(centre.x(), frame.top()), QPointF(centre.x(), frame.bottom()));
    p.setBrush(Qt::NoBrush);
    p.drawRect(origRect_);
    const QPointF mid = origRect_.center();
    p.drawLine(QPointF(origRect_.left(), mid.y()), QPointF(origRect_.right(), mid.y()));
    p.drawLine(QPointF(mid.x(), origRect_.top()), QPointF(mid.x(), origRect_.bottom()));
    p.fillRect(knob, Qt::black);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -2, -2));
    }
}

// The values change before the signal goes out, so receivers and x() and y() agree.
void XYSlider::dragTo(const QPointF& point) {
    values_.moveToPoint(valueFrame(), point);
    update();
    Q_EMIT moved(values_.x, values_.y);
}

void XYSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    dragTo(event->position());
}

void XYSlider::mouseMoveEvent(QMouseEvent* event) {
    // A move event reports no single button, so the held buttons are tested instead.
    if (event->buttons() & Qt::LeftButton)
        dragTo(event->position());
}

void XYSlider::keyPressEvent(QKeyEvent* event) {
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        switch (event->key()) {
        case Qt::Key_Up:
            values_.step(XYSliderValues::Arrow::Up);
            break;
        case Qt::Key_Down:
            values_.step(XYSliderValues::Arrow::Down);
            break;
        case Qt::Key_Left:
            values_.step(XYSliderValues::Arrow::Left);
            break;
        case Qt::Key_Right:
            values_.step(XYSliderValues::Arrow::Right);
            break;
        default:
            break;
        }
        update();
    }
    // Arrow keys are passed on as well, after their step; the base class ignores the event, which
    // lets the parent widget see it.
    QWidget::keyPressEvent(event);
}
