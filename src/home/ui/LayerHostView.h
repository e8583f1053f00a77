#pragma once

// The one widget that shows a layer tree of the home page: it flips the scene's y-up coordinates once,
// paints the tree with QPainter, follows the mouse over the hit layers (entered, exited, clicked) and,
// while shown, moves the scene clock on with real time at 60 Hz (one timer for all the views shown).

#include "home/Layer.h"

#include <QWidget>

#include <memory>

namespace home {
class EventLayer;
}

namespace home::ui {

class LayerHostView : public QWidget {
public:
    explicit LayerHostView(QWidget* parent = nullptr);
    ~LayerHostView() override;

    // The scene shown (owned); its root's bounds fill the view.
    void setRootLayer(std::unique_ptr<Layer> root);
    Layer* rootLayer() const { return m_root.get(); }
    // The scene's point under a point of the view.
    QPointF scenePoint(const QPointF& viewPoint) const;
    // The hit layer under the mouse; nullptr when none.
    EventLayer* enteredLayer() const;
    // Whether the view moves the scene clock on by itself (off in tests that step it by hand).
    void setFollowsRealTime(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTransform sceneToView() const;
    EventLayer* hitLayerAt(const QPointF& viewPoint) const;
    void track(const QPointF& viewPoint);

    std::unique_ptr<Layer> m_root;
    LayerRef m_entered;
    bool m_followsRealTime = true;
};

} // namespace home::ui
