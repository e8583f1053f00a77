/*
 * Draws a floating panel as a rounded shape with an arrow and keeps it placed beside a point. The
 * setters change the look, the colours or the attachment; those that can move something go through
 * redisplay, which asks PlaceAttached for the panel's and the view's rectangles, and the others
 * just repaint. Painting builds the outline afresh from the look, the side and the view rectangle
 * that redisplay stored, so the panel must have been placed before its outline means anything.
 */
#include "kit/TFAttachedWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// Control points of a quarter circle drawn as one cubic.
constexpr double kKappa = 0.5522847498;

// Ends one edge and turns into the next: end is where the straight part stops, corner the sharp
// corner point, next where the following edge begins. With r = 10, end (90, 100), corner (100,
// 100) and next (100, 90), the control points are about (95.5, 100) and (100, 95.5). Without a
// radius the line runs right into the corner.
void Corner(QPainterPath& path, QPointF end, QPointF corner, QPointF next, double r) {
    if (r <= 0) {
        path.lineTo(corner);
        return;
    }
    path.lineTo(end);
    path.cubicTo(end + (corner - end) * kKappa, next + (corner - next) * kKappa, next);
}

} // namespace

// The side number picks the edge that carries the arrow and its place there: 0, 4, 5 are the right
// edge at its middle, bottom and top; 1, 10, 11 the top edge at its middle, right and left; 2, 6,
// 7 the left edge at its middle, bottom and top; 3, 8, 9 the bottom edge at its middle, right and
// left. The outline is traced clockwise from the top left.
QPainterPath AttachedShapePath(const AttachedLook& look, int side, const QRectF& viewFrame, QSizeF panelSize,
                               double s) {
    // Laid out with y upward, then turned into the panel's top-left terms.
    const double H = panelSize.height();
    // Flips the view's rectangle: with H = 100, a view at y = 10 and 60 high gets its lower edge
    // at 100 - 70 = 30.
    const QRectF vf(viewFrame.x(), H - (viewFrame.y() + viewFrame.height()), viewFrame.width(),
                    viewFrame.height());
    const QRectF C =
        vf.adjusted(-look.viewMargin * s, -look.yViewMargin * s, look.viewMargin * s, look.yViewMargin * s);
    // Moves the edges inward by half a unit and then to whole numbers: at scale 1, a box from 0 to
    // 100 gives 1 and 99.
    const double minX = std::ceil(C.x() * s + 0.5), maxX = std::floor((C.x() + C.width()) * s - 0.5);
    const double minY = std::ceil(C.y() * s + 0.5), maxY = std::floor((C.y() + C.height()) * s - 0.5);
    const double midX = (C.x() + C.width() / 2) * s, midY = (C.y() + C.height() / 2) * s;
    const double r = std::max(0.0, look.cornerRadius * s), b = look.arrowBaseWidth * s,
                 h = look.arrowHeight * s;
    const bool round = look.drawsRoundCornerBesideArrow;
    // An arrow at the end of an edge starts right at the corner, which is square unless the look
    // asks for a round one there.
    const double rTL = (!round && (side == 7 || side == 11)) ? 0 : r;
    const double rTR = (!round && (side == 5 || side == 10)) ? 0 : r;
    const double rBR = (!round && (side == 4 || side == 8)) ? 0 : r;
    const double rBL = (!round && (side == 6 || side == 9)) ? 0 : r;

    QPainterPath path;
    // q is the first foot of the arrow on the edge; tip and back are offsets from it. Without an
    // arrow, q is merely one more point on a straight edge.
    auto arrow = [&](QPointF q, QPointF tip, QPointF back) {
        path.lineTo(q);
        if (look.hasArrow) {
            path.lineTo(q + tip);
            path.lineTo(q + back);
        }
    };
    // Top edge, left to right.
    path.moveTo(minX + rTL, maxY);
    const double topEnd = maxX - rTR;
    if (side == 1 || side == 10 || side == 11) {
        // With midX = 50 and b = 20 a centred arrow stands on 40 to 60 with its tip at 50. The
        // three other edges work the same way, with signs following the direction of travel.
        const double x = side == 1 ? midX - b / 2 : side == 10 ? topEnd - b : minX + rTL;
        arrow(QPointF(x, maxY), QPointF(b / 2, h), QPointF(b, 0));
    }
    Corner(path, QPointF(topEnd, maxY), QPointF(maxX, maxY), QPointF(maxX, maxY - rTR), rTR);
    // Right edge, downward.
    const double rightEnd = minY + rBR;
    if (side == 0 || side == 4 || side == 5) {
        const double y = side == 0 ? midY + b / 2 : side == 4 ? rightEnd + b : maxY - rTR;
        arrow(QPointF(maxX, y), QPointF(h, -b / 2), QPointF(0, -b));
    }
    Corner(path, QPointF(maxX, rightEnd), QPointF(maxX, minY), QPointF(maxX - rBR, minY), rBR);
    // Bottom edge, right to left.
    const double bottomEnd = minX + rBL;
    if (side == 3 || side == 8 || side == 9) {
        const double x = side == 3 ? midX + b / 2 : side == 9 ? bottomEnd + b : maxX - rBR;
        arrow(QPointF(x, minY), QPointF(-b / 2, -h), QPointF(-b, 0));
    }
    Corner(path, QPointF(bottomEnd, minY), QPointF(minX, minY), QPointF(minX, minY + rBL), rBL);
    // Left edge, upward.
    const double leftEnd = maxY - rTL;
    if (side == 2 || side == 6 || side == 7) {
        const double y = side == 2 ? midY - b / 2 : side == 7 ? leftEnd - b : minY + rBL;
        arrow(QPointF(minX, y), QPointF(-h, b / 2), QPointF(0, b));
    }
    Corner(path, QPointF(minX, leftEnd), QPointF(minX, maxY), QPointF(minX + rTL, maxY), rTL);
    path.closeSubpath();
    // Maps y to H - y, back to Qt's downward axis.
    return QTransform(1, 0, 0, -1, 0, H).map(path);
}

TFAttachedWindow::TFAttachedWindow(QWidget* view, QWidget* parentWindow)
    // A window that never takes activation: the field keeps the focus and the keyboard.
    : QWidget(parentWindow, Qt::ToolTip | Qt::FramelessWindowHint) {
    // Leaves the area outside the outline transparent; otherwise the panel would show as a full
    // rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    updateContent(view);
}

// Starts from one of two preset looks, so margins, radius, arrow settings and colours set earlier
// are replaced. Call the setters after this one. The view's size is carried over because it
// belongs to the view and not to the preset.
void TFAttachedWindow::setAttachedToPoint(QPointF point, QWidget* window, int side, double distance,
                                          bool outline) {
    m_window = window;
    m_point = point;
    m_distance = distance;
    const QSizeF viewSize = m_look.viewSize;
    m_look = outline ? AttachedLook::outlined() : AttachedLook::plain();
    m_look.viewSize = viewSize;
    m_fill = outline ? QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.75f) : QColor(63, 63, 63);
    m_border = outline ? QColor(Qt::white) : m_fill;
    if (side == kSideAutomatic) {
        const QPointF p = screenPoint();
        QScreen* screen = m_window ? m_window->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // The fixed rectangle stands in when no screen is known.
        const QRectF visible = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1280, 800);
        side = BestAttachedSide(m_look, m_view ? QSizeF(m_view->size()) : QSizeF(), p, m_distance,
                                m_window ? QRectF(m_window->frameGeometry()) : QRectF(), visible);
    }
    m_side = side;
    redisplay();
}

void TFAttachedWindow::setPoint(QPointF point, int side) {
    m_point = point;
    m_side = side;
    redisplay();
}

void TFAttachedWindow::updateContent(QWidget* view) {
    // The old view is detached and not deleted; from here on it belongs to the caller. The new one
    // becomes a child and is destroyed with the panel.
    if (m_view && m_view != view)
        m_view->setParent(nullptr);
    m_view = view;
    if (m_view) {
        m_view->setParent(this);
        // Changing the parent hides a widget, so it has to be shown again.
        m_view->show();
        m_look.viewSize = m_view->size();
        resize(m_view->size());
    }
}

QPointF TFAttachedWindow::screenPoint() const {
    // A point given for a window counts from that window's top left corner, so it is worked out
    // anew on each placement.
    return m_window ? QPointF(m_window->mapToGlobal(QPoint(0, 0))) + m_point : m_point;
}

void TFAttachedWindow::redisplay() {
    // Setting the geometry below can call resizeEvent, which comes back here; the flag stops that
    // loop.
    if (m_resizing || !m_view)
        return;
    m_resizing = true;
    const AttachedPlacement placement =
        PlaceAttached(m_look, m_view->size(), screenPoint(), m_side, m_distance);
    // The panel's size follows from the view's and not the other way round, so a resize from
    // outside is undone here.
    m_viewFrame = placement.viewFrame;
    m_look.viewSize = placement.viewFrame.size();
    setGeometry(placement.frame.toRect());
    m_view->setGeometry(placement.viewFrame.toRect());
    update();
    m_resizing = false;
}

void TFAttachedWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redisplay();
}

QPainterPath TFAttachedWindow::backgroundPath() const {
    return AttachedShapePath(m_look, m_side, m_viewFrame, size());
}

void TFAttachedWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = backgroundPath();
    painter.setClipPath(path);
    painter.fillPath(path, m_fill);
    if (m_look.borderWidth > 0) {
        // Twice the width: the outer half falls outside the clip.
        QPen pen(m_border, 2 * m_look.borderWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
}

void TFAttachedWindow::performClose() {
    if (m_window)
        m_window->close();
    else
        close();
}

void TFAttachedWindow::setBorderWidth(double w) {
    const double before = m_look.borderWidth;
    m_look.setBorderWidth(w);
    // The border is clipped to the inside of the outline, so a repaint is enough. The comparison
    // uses the value the look holds after its own setter ran.
    if (m_look.borderWidth != before)
        update();
}

void TFAttachedWindow::setViewMargin(double m) {
    const double before = m_look.viewMargin;
    m_look.setViewMargin(m);
    // The margin affects the placement, so the panel is laid out again.
    if (m_look.viewMargin != before)
        redisplay();
}

void TFAttachedWindow::setArrowBaseWidth(double w) {
    m_look.setArrowBaseWidth(w);
    redisplay();
}

void TFAttachedWindow::setArrowHeight(double h) {
    if (h == m_look.arrowHeight)
        return;
    m_look.arrowHeight = h;
    redisplay();
}

void TFAttachedWindow::setHasArrow(bool on) {
    if (on == m_look.hasArrow)
        return;
    m_look.hasArrow = on;
    // Repaints without placing again: the frame stays as it was.
    update();
}

void TFAttachedWindow::setCornerRadius(double r) {
    m_look.setCornerRadius(r);
    redisplay();
}

void TFAttachedWindow::setDrawsRoundCornerBesideArrow(bool on) {
    if (on == m_look.drawsRoundCornerBesideArrow)
        return;
    m_look.drawsRoundCornerBesideArrow = on;
    redisplay();
}

void TFAttachedWindow::setBackgroundColor(const QColor& c) {
    if (c == m_fill)
        return;
    m_fill = c;
    update();
}

void TFAttachedWindow::setBorderColor(const QColor& c) {
    if (c == m_border)
        return;
    m_border = c;
    update();
}
