#pragma once

// The picture crop's pure geometry. The crop view is laid over the picture on the canvas; inside it,
// rectangles are in points with y upward from the view's bottom, as the crop rectangle is dragged.

#include "designer/SKTGraphic.h"

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace designer {

inline constexpr double kCropViewMinimumWidth = 148;
inline constexpr double kCropBorderTolerance = 4.5;

// Where the crop view goes over a picture's bounds (canvas points, y down): 4 points around it and 40 below
// for the buttons; a narrow picture's view is widened to 148 points about its middle and reaches 8 points
// further up.
struct CropViewPlacement {
    QRectF frame;
    bool smallImage = false;
    // The picture inside the view, y upward.
    QRectF imageRect;
};
CropViewPlacement PlaceCropView(const QRectF& imageBounds);

// The crop a fresh view starts with: the picture less 10 % at each side.
QRectF InitialCropRect(const QRectF& imageRect);

// The part of the crop rectangle a point hits, as bits: 1 lower-left, 2 left, 4 upper-left, 8 upper,
// 16 upper-right, 32 right, 64 lower-right, 128 lower, 256 inside (a move), 0 none.
enum CropPart : int {
    kCropNone = 0,
    kCropLowerLeft = 1,
    kCropLeft = 2,
    kCropUpperLeft = 4,
    kCropUpper = 8,
    kCropUpperRight = 16,
    kCropRight = 32,
    kCropLowerRight = 64,
    kCropLower = 128,
    kCropInside = 256,
};
int BorderPartForPoint(const QRectF& crop, QPointF point);
KnobCursor CursorForCropPart(int part);

// One drag step of a part from the previous mouse point to the new one: a move stays inside the picture,
// an edge stays 2 points short of the opposite one and inside the picture.
QRectF DragCropRect(int part, const QRectF& crop, const QRectF& imageRect, QPointF mouse, QPointF previous);

// Corner marks only on a crop wider and higher than 36 points.
bool CropDrawsCornerMarks(const QRectF& crop);

// The crop relative to the picture, in the picture's pixels (y upward from its bottom row): each
// component scaled from the graphic's bounds to the pixel size and rounded; empty when nothing is left.
QRect CroppedPixelRect(const QRectF& cropInImage, QSize pixels, QSizeF bounds);

} // namespace designer
