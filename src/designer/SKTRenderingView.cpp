#include "designer/SKTRenderingView.h"

#include <QPainter>

#include <cmath>

namespace designer {

void SKTRenderingView::drawRect(QPainter& painter, const QRectF& dirty) const {
    painter.fillRect(dirty, Qt::white);
    const DrawContext context{&painter, 1.0, nullptr, nullptr};
    for (auto it = m_graphics.rbegin(); it != m_graphics.rend(); ++it) {
        const QRectF area = (*it)->drawingBounds();
        if (!area.intersects(dirty))
            continue;
        painter.save();
        painter.setClipRect(area);
        (*it)->drawInView(context, false);
        painter.restore();
    }
}

QImage SKTRenderingView::render(double scale) const {
    const int w = std::max(1, int(std::ceil(m_frame.width() * scale)));
    const int h = std::max(1, int(std::ceil(m_frame.height() * scale)));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const int dpm = int(std::lround(2834.6 * scale));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.translate(-m_frame.topLeft());
    drawRect(painter, m_frame);
    return image;
}

} // namespace designer
