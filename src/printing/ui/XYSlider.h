#pragma once

// The two-axis slider of the alignment panes: a knob over a square whose values grow rightward and
// upward, a gray marker where the knob started, and gray lines through the knob. Dragging moves the knob
// (pinned at the edges) and reports every step; the arrow keys move it without reporting.

#include "printing/engine/AlignAccessory.h"

#include <QWidget>

class XYSlider : public QWidget {
    Q_OBJECT
public:
    explicit XYSlider(QWidget* parent = nullptr);

    double x() const { return values_.x; }
    double y() const { return values_.y; }
    void setX(double x);
    void setY(double y);
    void setRange(double minX, double maxX, double minY, double maxY);
    double minXValue() const { return values_.minX; }
    double maxXValue() const { return values_.maxX; }
    double minYValue() const { return values_.minY; }
    double maxYValue() const { return values_.maxY; }
    // The starting-position marker; an empty one is set where the knob is next drawn.
    QRectF origRect() const { return origRect_; }
    void setOrigRect(const QRectF& rect);
    // The square the values range over.
    QRectF valueFrame() const;

    QSize sizeHint() const override { return {140, 140}; }

Q_SIGNALS:
    // A drag step moved the knob.
    void moved(double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dragTo(const QPointF& point);

    XYSliderValues values_;
    QRectF origRect_;
};
