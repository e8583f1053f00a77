#include "home/ui/SuperNavView.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace home::ui {

SuperNavSceneView::SuperNavSceneView(NavigatorScene& scene, QWidget* parent)
    : LayerHostView(parent), m_scene(scene) {
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("superNavScene"));
}

void SuperNavSceneView::mouseMoveEvent(QMouseEvent* event) {
    m_scene.mouseMoved(scenePoint(event->position()));
    update();
}

void SuperNavSceneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // The click may close the window this view is in.
    const QPointer<SuperNavSceneView> self(this);
    m_scene.mouseDown(scenePoint(event->position()), 1);
    if (self)
        update();
}

void SuperNavSceneView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click.
    if (event->button() == Qt::LeftButton)
        m_scene.mouseDown(scenePoint(event->position()), 2);
}

void SuperNavSceneView::leaveEvent(QEvent*) {
    m_scene.mouseExited();
    update();
}

void SuperNavSceneView::keyPressEvent(QKeyEvent* event) {
    if (!m_scene.keyDown(event->text()))
        LayerHostView::keyPressEvent(event);
}

SuperNavView::SuperNavView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("superNavView"));
    m_sceneView = new SuperNavSceneView(m_scene, this);
}

void SuperNavView::loadWorld(const SuperNavDescription& description) {
    m_scene.loadWorld(description);
    m_sceneView->setFixedSize(description.size.toSize());
    m_sceneView->setRootLayer(m_scene.takeContentLayer());
    placeScene();
}

void SuperNavView::placeScene() {
    // Centred at the top when there is room, else from the left edge and clipped.
    const int x = std::max(0, (width() - m_sceneView->width()) / 2);
    m_sceneView->move(x, 0);
}

void SuperNavView::resizeEvent(QResizeEvent*) {
    placeScene();
}

QPointF SuperNavView::viewPoint(const QPointF& p) const {
    return QPointF(m_sceneView->x() + p.x(), m_sceneView->y() + m_sceneView->height() - p.y());
}

QRectF SuperNavView::viewRect(const QRectF& r) const {
    return QRectF(m_sceneView->x() + r.x(), m_sceneView->y() + m_sceneView->height() - r.y() - r.height(),
                  r.width(), r.height());
}

void SuperNavView::paintEvent(QPaintEvent*) {
    // The root layer's gradient, white at the top to a light gray at the bottom, fills what the scene
    // does not.
    QPainter painter(this);
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, height()));
    gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, 1));
    gradient.setColorAt(1, QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1));
    painter.fillRect(rect(), gradient);
}

} // namespace home::ui
