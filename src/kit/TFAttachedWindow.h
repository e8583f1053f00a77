#pragma once

// A frameless floating panel that shows one view inside a rounded shape with an arrow pointing at a point
// of a window or of the screen. Used by the date field's calendar and by help pop-ups.

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include "app/base/AttachedGeometry.h"

// The outline of the shape in the panel's (top-left) coordinates.
QPainterPath AttachedShapePath(const AttachedLook& look, int side, const QRectF& viewFrame, QSizeF panelSize,
                               double scale = 1);

class TFAttachedWindow : public QWidget {
    Q_OBJECT
public:
    // parentWindow keeps the panel above it (and usable over a modal window); the view is taken over.
    explicit TFAttachedWindow(QWidget* view, QWidget* parentWindow = nullptr);

    // point is in the window's coordinates, or on the screen when window is null; side 12 chooses the side.
    void setAttachedToPoint(QPointF point, QWidget* window, int side, double distance, bool outline);
    // Moves an attached panel; the side is taken as given.
    void setPoint(QPointF point, int side);
    // Replaces the view and fits the panel to it.
    void updateContent(QWidget* view);

    void setBorderWidth(double w);
    void setViewMargin(double m);
    void setArrowBaseWidth(double w);
    void setArrowHeight(double h);
    void setHasArrow(bool on);
    void setCornerRadius(double r);
    void setDrawsRoundCornerBesideArrow(bool on);
    void setBackgroundColor(const QColor& c);
    void setBorderColor(const QColor& c);

    const AttachedLook& look() const { return m_look; }
    QColor windowBackgroundColor() const { return m_fill; }
    QColor borderColor() const { return m_border; }
    QWidget* view() const { return m_view; }
    QWidget* attachedToWindow() const { return m_window; }
    int side() const { return m_side; }
    QRectF viewFrame() const { return m_viewFrame; }
    QPainterPath backgroundPath() const;

    // A Close command: closes the window the panel is attached to, or the panel when it has none.
    void performClose();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redisplay();
    QPointF screenPoint() const;

    AttachedLook m_look;
    QColor m_fill;
    QColor m_border;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    QPointF m_point;
    int m_side = kSideBelow;
    double m_distance = 0;
    QRectF m_viewFrame;
    bool m_resizing = false;
};
