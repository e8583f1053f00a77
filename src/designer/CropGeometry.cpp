/*
 * Computes the geometry for cropping a picture as free functions that hold no state. PlaceCropView
 * turns the picture's canvas bounds into a view frame and flips y, and the rectangles used for the
 * crop are measured in that upward system. A press is classified by BorderPartForPoint, and the
 * part bit it returns is what DragCropRect and CursorForCropPart take. CroppedPixelRect finally
 * scales a crop to pixels.
 */
#include "designer/CropGeometry.h"

#include <algorithm>
#include <cmath>

namespace designer {

CropViewPlacement PlaceCropView(const QRectF& b) {
    CropViewPlacement out;
    // The 40 extra points extend the bottom edge because canvas y runs down, so the picture sits
    // 44 points above the view's bottom.
    QRectF frame(b.x() - 4, b.y() - 4, b.width() + 8, b.height() + 8 + 40);
    if (frame.width() < kCropViewMinimumWidth) {
        out.smallImage = true;
        // A picture 100 wide gives a frame of 108, widened to 148; imageRect.x then becomes 24
        // instead of 4. The bottom edge stays put, since y drops by the 8 that the height gains.
        const double middle = frame.center().x();
        frame = QRectF(middle - kCropViewMinimumWidth / 2, frame.y() - 8, kCropViewMinimumWidth,
                       frame.height() + 8);
    }
    out.frame = frame;
    out.imageRect = QRectF(b.x() - frame.x(), frame.bottom() - b.bottom(), b.width(), b.height());
    return out;
}

QRectF InitialCropRect(const QRectF& image) {
    const double dx = image.width() * 0.1, dy = image.height() * 0.1;
    return image.adjusted(dx, dy, -dx, -dy);
}

int BorderPartForPoint(const QRectF& c, QPointF p) {
    const double t = kCropBorderTolerance;
    const double x = c.x(), y = c.y(), right = c.x() + c.width(), top = c.y() + c.height();
    const bool band = p.y() >= y - t && p.y() <= top + t;
    // The sides are tested first and take the corners with them. On a crop so small that the bands
    // overlap, left wins over right and lower over upper.
    if (std::abs(p.x() - x) <= t && band)
        return p.y() <= y + t ? kCropLowerLeft : p.y() >= top - t ? kCropUpperLeft : kCropLeft;
    if (std::abs(p.x() - right) <= t && band)
        return p.y() <= y + t ? kCropLowerRight : p.y() >= top - t ? kCropUpperRight : kCropRight;
    const bool across = p.x() > x && p.x() < right;
    if (p.y() >= y - t && p.y() <= y + t) {
        if (across)
            return kCropLower;
    } else if (p.y() >= top - t && p.y() <= top + t && across) {
        return kCropUpper;
    }
    return c.contains(p) ? kCropInside : kCropNone;
}

KnobCursor CursorForCropPart(int part) {
    switch (part) {
    case kCropLowerLeft:
    case kCropUpperRight:
        return KnobCursor::TopRight;
    case kCropUpperLeft:
    case kCropLowerRight:
        return KnobCursor::TopLeft;
    case kCropLeft:
    case kCropRight:
        return KnobCursor::RightLeft;
    case kCropUpper:
    case kCropLower:
        return KnobCursor::UpDown;
    case kCropInside:
        return KnobCursor::OpenHand;
    default:
        return KnobCursor::Arrow;
    }
}

QRectF DragCropRect(int part, const QRectF& crop, const QRectF& image, QPointF mouse, QPointF previous) {
    double x = crop.x(), y = crop.y(), w = crop.width(), h = crop.height();
    const double imageRight = image.x() + image.width(), imageTop = image.y() + image.height();
    if (part == kCropInside) {
        // The inner max keeps std::clamp's bounds in order when the crop is wider than the
        // picture; the crop then sits at the picture's left edge.
        x = std::clamp(x + mouse.x() - previous.x(), image.x(), std::max(image.x(), imageRight - w));
        y = std::clamp(y + mouse.y() - previous.y(), image.y(), std::max(image.y(), imageTop - h));
        return QRectF(x, y, w, h);
    }
    // Corner bits appear in both the vertical and the horizontal masks, so a corner moves two
    // edges. With y 10 and height 50, a lower edge dragged to 70 stops at 58, leaving height 2.
    if (part & (kCropLowerLeft | kCropLowerRight | kCropLower)) {
        const double top = y + h;
        y = std::clamp(mouse.y(), image.y(), std::max(image.y(), top - 2));
        h = top - y;
    } else if (part & (kCropUpperLeft | kCropUpper | kCropUpperRight)) {
        h = std::clamp(mouse.y() - y, 2.0, std::max(2.0, imageTop - y));
    }
    if (part & (kCropLowerLeft | kCropLeft | kCropUpperLeft)) {
        const double right = x + w;
        x = std::clamp(mouse.x(), image.x(), std::max(image.x(), right - 2));
        w = right - x;
    } else if (part & (kCropUpperRight | kCropRight | kCropLowerRight)) {
        w = std::clamp(mouse.x() - x, 2.0, std::max(2.0, imageRight - x));
    }
    return QRectF(x, y, w, h);
}

bool CropDrawsCornerMarks(const QRectF& crop) {
    return crop.width() > 36 && crop.height() > 36;
}

QRect CroppedPixelRect(const QRectF& c, QSize pixels, QSizeF bounds) {
    if (c.isEmpty() || bounds.isEmpty() || pixels.isEmpty())
        return {};
    const double sx = pixels.width() / bounds.width(), sy = pixels.height() / bounds.height();
    // On bounds 100 wide with 300 pixels, x 10 and width 50 become 30 and 150; a width of 0.1
    // rounds to 0 and yields the empty rectangle.
    const QRect r(int(std::lround(c.x() * sx)), int(std::lround(c.y() * sy)),
                  int(std::lround(c.width() * sx)), int(std::lround(c.height() * sy)));
    return r.isEmpty() ? QRect() : r;
}

} // namespace designer
