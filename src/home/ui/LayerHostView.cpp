#include "home/ui/LayerHostView.h"

#include "home/AssetLayer.h"
#include "home/SceneClock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace home::ui {

LayerHostView::LayerHostView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_timer.setInterval(1000 / 60);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

LayerHostView::~LayerHostView() = default;

void LayerHostView::setRootLayer(std::unique_ptr<Layer> root) {
    m_root = std::move(root);
    m_entered = LayerRef();
    update();
}

void LayerHostView::setFollowsRealTime(bool on) {
    m_followsRealTime = on;
    if (!on)
        m_timer.stop();
    else if (isVisible())
        m_timer.start();
}

QTransform LayerHostView::sceneToView() const {
    // The scene is y-up: flipped once here, its root's bounds filling the view.
    const QRectF b = m_root ? m_root->bounds() : QRectF(0, 0, width(), height());
    QTransform t;
    t.translate(0, height());
    t.scale(1, -1);
    if (b.width() > 0 && b.height() > 0)
        t.scale(width() / b.width(), height() / b.height());
    t.translate(-b.x(), -b.y());
    return t;
}

QPointF LayerHostView::scenePoint(const QPointF& viewPoint) const {
    return sceneToView().inverted().map(viewPoint);
}

void LayerHostView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_root)
        return;
    m_root->layoutSublayers();
    painter.setTransform(sceneToView());
    m_root->render(painter);
}

EventLayer* LayerHostView::hitLayerAt(const QPointF& viewPoint) const {
    if (!m_root)
        return nullptr;
    return dynamic_cast<EventLayer*>(m_root->hitTest(scenePoint(viewPoint)));
}

EventLayer* LayerHostView::enteredLayer() const {
    return static_cast<EventLayer*>(m_entered.get());
}

void LayerHostView::track(const QPointF& viewPoint) {
    EventLayer* now = hitLayerAt(viewPoint);
    EventLayer* before = enteredLayer();
    if (now == before)
        return;
    if (before) {
        before->mouseExited();
        before->setEntered(false);
    }
    m_entered = LayerRef(now);
    if (now && !now->ignoringMouseMoved()) {
        now->setEntered(true);
        now->mouseEntered();
    }
    update();
}

void LayerHostView::mouseMoveEvent(QMouseEvent* event) {
    track(event->position());
}

void LayerHostView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (EventLayer* hit = hitLayerAt(event->position())) {
        hit->setEntered(false);
        // The command may close the window this view is in.
        const QPointer<LayerHostView> self(this);
        hit->mouseDown();
        if (!self)
            return;
    }
    update();
}

void LayerHostView::leaveEvent(QEvent*) {
    if (EventLayer* before = enteredLayer()) {
        before->mouseExited();
        before->setEntered(false);
    }
    m_entered = LayerRef();
    update();
}

void LayerHostView::showEvent(QShowEvent*) {
    m_elapsed.start();
    if (m_followsRealTime)
        m_timer.start();
}

void LayerHostView::hideEvent(QHideEvent*) {
    m_timer.stop();
}

void LayerHostView::tick() {
    const double seconds = double(m_elapsed.restart()) / 1000.0;
    SceneClock& clock = SceneClock::shared();
    // A still scene is not painted again.
    const bool moving = clock.hasWork();
    clock.advance(seconds);
    if (moving)
        update();
}

} // namespace home::ui
