/*
 * Shows a layer tree in a widget and turns Qt's events into calls on its layers. Painting and hit
 * testing share one transform, sceneToView, so that a click meets the layer drawn under it. The
 * mouse handlers keep m_entered, the layer last found under the mouse, up to date. RealTimeDriver
 * holds raw pointers to the views that joined it, so a view must leave when it is hidden or
 * destroyed.
 */
#include "home/ui/LayerHostView.h"

#include "home/AssetLayer.h"
#include "home/SceneClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace home::ui {

namespace {

// The one timer that moves the scene clock on with real time, whatever the number of views shown: each
// view that follows real time joins while it is shown, and all of them repaint while the scene moves.
class RealTimeDriver {
public:
    static RealTimeDriver& shared() {
        static RealTimeDriver driver;
        return driver;
    }
    void join(LayerHostView* view) {
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            return;
        m_views.push_back(view);
        if (!m_timer) {
            m_timer = new QTimer(qApp);
            m_timer->setInterval(1000 / 60);
            QObject::connect(m_timer, &QTimer::timeout, [this] { tick(); });
        }
        if (!m_timer->isActive()) {
            // The time starts anew with the timer, so a spell with no view shown does not reach
            // the clock as one long step.
            m_elapsed.start();
            m_timer->start();
        }
    }
    void leave(LayerHostView* view) {
        std::erase(m_views, view);
        if (m_views.empty() && m_timer)
            m_timer->stop();
    }

private:
    void tick() {
        // The step is the time that really passed: a tick 20 ms after the last gives 0.02 s,
        // though the timer is set to 16 ms (1000 / 60 in whole numbers).
        const double seconds = double(m_elapsed.restart()) / 1000.0;
        SceneClock& clock = SceneClock::shared();
        // A still scene is not painted again.
        const bool moving = clock.hasWork();
        // Asked before the clock moves, so the step that ends a movement is still painted.
        clock.advance(seconds);
        if (moving)
            for (LayerHostView* view : std::vector<LayerHostView*>(m_views))
                view->update();
    }

    // Belongs to qApp, which deletes it at exit; the QPointer then reads null if a view leaves
    // later.
    QPointer<QTimer> m_timer;
    QElapsedTimer m_elapsed;
    std::vector<LayerHostView*> m_views;
};

} // namespace

LayerHostView::LayerHostView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

LayerHostView::~LayerHostView() {
    RealTimeDriver::shared().leave(this);
}

void LayerHostView::setRootLayer(std::unique_ptr<Layer> root) {
    m_root = std::move(root);
    m_entered = LayerRef();
    update();
}

// A hidden view only notes the wish; showEvent joins it later.
void LayerHostView::setFollowsRealTime(bool on) {
    m_followsRealTime = on;
    if (!on)
        RealTimeDriver::shared().leave(this);
    else if (isVisible())
        RealTimeDriver::shared().join(this);
}

QTransform LayerHostView::sceneToView() const {
    // The scene is y-up: flipped once here, its root's bounds filling the view.
    const QRectF b = m_root ? m_root->bounds() : QRectF(0, 0, width(), height());
    // Qt applies the last call first: origin, scale, flip, then shift down. With bounds of 400 x
    // 200 at the origin and a view of 200 x 100, scene point (400, 200) becomes (200, 100), is
    // flipped to (200, -100) and lands at (200, 0), the top right corner. Empty bounds are not
    // scaled, which avoids a division by zero.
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
    // The static cast holds because track puts nothing but EventLayers into m_entered.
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
        // Done before the command, since the layer may be gone after it.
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
    if (m_followsRealTime)
        RealTimeDriver::shared().join(this);
}

void LayerHostView::hideEvent(QHideEvent*) {
    RealTimeDriver::shared().leave(this);
}

} // namespace home::ui
