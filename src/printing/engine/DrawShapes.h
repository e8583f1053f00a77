#pragma once

// Fills, lines, polygons and regions drawn into the context that has the drawing focus (DrawContext.h),
// with the brushes and colours of DrawingObjects.h; rectangle arithmetic; images of the program's bundle.
// Coordinates are top-left, one point to a logical pixel.

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <span>

// The width of the lines drawn by VLine, HLine and DrawLineFromTo.
inline constexpr double kDefaultLineWidth = 1.0;

// Fills the rectangle with the brush's colour, which becomes the current fill and stroke colour; brush
// 0xFFFC fills with the 0xD000 grey; an empty brush slot draws nothing.
void CQ_MFillRect(const QRectF& rect, uint16_t brush);
// Fills the rectangle with the selection colour of an active or an inactive window.
void CQ_HiliteRect(const QRectF& rect, bool active);
void VLine(double x, double y1, double y2);
void HLine(double x1, double y, double x2);
void DrawLineFromTo(double x1, double y1, double x2, double y2);
void CQ_FillPolygon(std::span<const QPointF> points);
// The brush's colour becomes the current colour, then the polygon is filled; an empty slot draws nothing.
void CQ_FillPolygonWithBrush(std::span<const QPointF> points, uint16_t brush);
void CQ_FramePolygon(std::span<const QPointF> points);
// A closed path through the points.
QPainterPath CQ_CreatePolygonRgn(std::span<const QPointF> points);

// A rectangle region: four values as the caller gave them.
struct RectRgn {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const RectRgn&) const = default;
};
RectRgn CQ_CreateRectRgn(float x, float y, float width, float height);

// The part of a outside b when it is one rectangle: the zero rectangle when b covers a; a when they do not
// meet or only overlap; when a contains b and b spans a's whole width or height along one of a's edges,
// the band of a beyond b, its edges cut to whole points.
QRectF CQ_DiffRect(const QRectF& a, const QRectF& b);

// Background mode 1 (transparent) composites source over what is there; any other mode copies.
inline constexpr int16_t kTransparentBkMode = 1;
void CQ_SetBkMode(int16_t mode);

// The rectangle with y measured from the other end of the main screen (top-left to bottom-left and back).
QRectF ScreenFlipRect(const QRectF& rect);
// Units per inch, horizontally and vertically: 72.
void CQ_GetPixRatio(int16_t* horizontal, int16_t* vertical);

// Images of the program's bundle (":/bundle/pictN.png", ":/bundle/cicnN.png"), drawn upright; a null
// image when there is none.
QImage CQ_LoadImage(int16_t number);
// The "cicn" image of the number, else its "pict" image.
QImage CQ_LoadIcon(int16_t number);
