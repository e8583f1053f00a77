#pragma once

// The company snapshot's canvas and its control strip. The canvas holds the widgets' frame views, packs
// them on request (auto align), lands a moved widget (swapping places with the one it is dragged over,
// a dotted placeholder showing where it will land, aligned and snapped when released) and makes a widget
// where an icon of the drawer is dropped. Moves and drops are drags of ours inside the program: the canvas
// only ever takes widgets of its own window and icons of its own drawer. The strip along the window's
// bottom edge is a layer scene with the drawer button ("Customize"), restore defaults and auto align.

#include "home/ui/LayerHostView.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;

namespace home::ui {

class CSWidgetView;

// What the canvas and the strip ask of the snapshot window.
class SnapshotCanvasOwner {
public:
    virtual ~SnapshotCanvasOwner() = default;
    // A widget of the type dropped from the drawer, the drop point (canvas coordinates, y down) at the
    // middle of its top edge.
    virtual void dropWidget(int type, const QPoint& dropPoint) = 0;
    virtual void restoreDefaults() = 0;
    virtual void handleAutoAlign() = 0;
    virtual void toggleDrawer(bool animate) = 0;
    virtual QWidget* snapshotWindow() const = 0;
};

class DSCSMainView : public QWidget {
    Q_OBJECT
public:
    explicit DSCSMainView(SnapshotCanvasOwner* owner, QWidget* parent = nullptr);

    QWidget* snapshotWindow() const { return m_owner ? m_owner->snapshotWindow() : nullptr; }
    // The inner frame (y-up).
    QRectF subFrame() const;
    // The frame views, back to front.
    std::vector<CSWidgetView*> widgetSubviews() const;
    // Packs the widgets, largest first; false (nothing moves) when they do not fit, after the sheet.
    bool layoutSubviews();
    // The placeholder (y-up); empty when none.
    QRectF placeholder() const { return m_placeholder; }
    int dottedPhase() const { return m_phase; }
    bool collision() const { return m_collision; }

    // A widget's move: the pointer in canvas coordinates.
    void beginMove(CSWidgetView* view, const QPoint& grabInView);
    void moveUpdated(CSWidgetView* view, const QPoint& pointer);
    void concludeMove(CSWidgetView* view, const QPoint& pointer);
    // An icon dragged from the drawer: the pointer in canvas coordinates.
    void iconDragged(const QPixmap& image, const QPoint& pointer);
    void iconDropped(int type, const QPoint& pointer);
    void iconDragEnded();
    // Whether frames glide to their places (off in tests that look at frames at once).
    static bool& glides();

Q_SIGNALS:
    void firstShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void checkForCollision(CSWidgetView* moving);
    void glide(CSWidgetView* view, const QRectF& frameUp);
    void showDragImage(const QPixmap& image, const QPoint& topLeft);
    void hideDragImage();
    QRect toView(const QRectF& frameUp) const;

    SnapshotCanvasOwner* m_owner;
    QRectF m_placeholder;
    int m_phase = 0;
    bool m_collision = false;
    bool m_movedOut = false;
    bool m_shownOnce = false;
    QPoint m_grab;
    QLabel* m_dragImage = nullptr;
};

// The control strip: a layer scene; a click on one of its buttons acts once, however many clicks it is.
class BottomControlStripView : public LayerHostView {
public:
    explicit BottomControlStripView(SnapshotCanvasOwner* owner, QWidget* parent = nullptr);
    static constexpr int kHeight = 30;
    // The drawer button's picture of the drawer: open turns the plus into a cross.
    bool drawerButtonOpen() const { return m_open; }
    // The strip's point of a named layer's centre (tests click there).
    QPoint centreOf(const QString& layerName) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void layOut();

    SnapshotCanvasOwner* m_owner;
    bool m_open = false;
};

} // namespace home::ui
