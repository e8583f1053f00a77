#pragma once

// The home page's navigator view: it fills the home page window with the scene's gradient and shows the
// navigator's scene at its authored size, centred at the top when the window is larger and clipped when
// it is smaller, never scaled, so that every hit area stays where the layout put it. The pointer, clicks
// and keys over the scene go to the navigator. The placards are child widgets of this view.

#include "home/NavigatorScene.h"
#include "home/ui/LayerHostView.h"

#include <QWidget>

namespace home::ui {

// The scene at its own size; what the pointer and keys do there is the navigator's.
class SuperNavSceneView : public LayerHostView {
public:
    SuperNavSceneView(NavigatorScene& scene, QWidget* parent);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    NavigatorScene& m_scene;
};

class SuperNavView : public QWidget {
public:
    explicit SuperNavView(QWidget* parent = nullptr);

    NavigatorScene& scene() { return m_scene; }
    // Builds the scene and shows it.
    void loadWorld(const SuperNavDescription& description);
    SuperNavSceneView* sceneView() const { return m_sceneView; }
    // A point of the scene (y-up) in this view's coordinates.
    QPointF viewPoint(const QPointF& scenePoint) const;
    // A y-up rectangle of the scene as this view shows it.
    QRectF viewRect(const QRectF& sceneRect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeScene();

    NavigatorScene m_scene;
    SuperNavSceneView* m_sceneView = nullptr;
};

} // namespace home::ui
