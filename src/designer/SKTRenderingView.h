#pragma once

// Draws a list of graphics without selection decoration: for printing, the page's PDF and thumbnail, and
// the picture crop.

#include "designer/SKTGraphic.h"

#include <QImage>

namespace designer {

class SKTRenderingView {
public:
    SKTRenderingView(const QRectF& frame, std::vector<GraphicPtr> graphics)
        : m_frame(frame), m_graphics(std::move(graphics)) {}
    const std::vector<GraphicPtr>& subViewArray() const { return m_graphics; }
    void setGraphicsArray(std::vector<GraphicPtr> graphics) { m_graphics = std::move(graphics); }
    int activeSubviewIndex() const { return m_activeSubviewIndex; }
    void setActiveSubviewIndex(int index) { m_activeSubviewIndex = index; }
    QRectF frame() const { return m_frame; }

    // White under the dirty area, then every graphic from the back-most whose drawing bounds meet it,
    // clipped to those bounds. The painter works in page points, y downward.
    void drawRect(QPainter& painter, const QRectF& dirty) const;
    // The whole frame as an image at a scale of device pixels to points (72 dots an inch at 1).
    QImage render(double scale = 1.0) const;

private:
    QRectF m_frame;
    std::vector<GraphicPtr> m_graphics;
    int m_activeSubviewIndex = 0;
};

} // namespace designer
