#pragma once

// Measuring and drawing text into the context that has the drawing focus (DrawContext.h). Fonts are what
// CQ_fontWithPeloraID gives (nil: the user font at 12 pixels), the obliqueness is the skew of the glyphs
// (nil: upright), the colour is the text colour (nil: black). A null string is nil; "" is an empty text.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

// Flags of CQ_DrawText.
inline constexpr uint16_t kDrawTextCentre = 0x0001;
inline constexpr uint16_t kDrawTextRight = 0x0002;      // wins over centring
inline constexpr uint16_t kDrawTextSingleLine = 0x0020; // clipped at the rectangle's width, no wrapping
inline constexpr uint16_t kDrawTextMeasureOnly = 0x0400;

// Clip types of CQ_DrawTextClip.
inline constexpr int16_t kClipStart = 0;
inline constexpr int16_t kClipMiddle = 1;
inline constexpr int16_t kClipEnd = 2;
inline constexpr int16_t kClipMask = 3;

// The ellipsis put where text was cut.
inline constexpr char16_t kEllipsis = u'\u2026';

// Width plus one and height of the text's box on one line.
QSizeF CQ_StringExtent(const QString& text, const std::optional<QFont>& font,
                       std::optional<double> obliqueness);

// Draws the text in the rectangle (unless measuring only) and answers the rectangle's origin with the size of
// the text's box for the rectangle's size. A width of 0 or less does not wrap; a height of 0 or less does not
// limit. Word wrap draws the lines that fit a given height (the first line always); single-line text draws
// no glyph past the rectangle's width.
QRectF CQ_DrawText(const QString& text, const QRectF& rect, uint16_t flags, const std::optional<QFont>& font,
                   std::optional<double> obliqueness, const QColor& color);

// Height of the text wrapped to the width; 0 for a nil text.
int16_t CQ_TextHeight(const QString& text, double width, const std::optional<QFont>& font,
                      std::optional<double> obliqueness);

// Draws the text on one line in the rectangle, its tail cut with an ellipsis when too wide. Justification:
// 0 left, 1 centre, other right. Answers the rectangle, or the zero rectangle for an empty or nil text.
QRectF CQ_TextInBox(const QRectF& rect, int16_t justification, const QString& text,
                    const std::optional<QFont>& font, std::optional<double> obliqueness, const QColor& color);

// Draws the text shortened to fit the rectangle's width by the clip type (FitTextToWidth); answers what
// CQ_DrawText answers, or the zero rectangle when nothing is drawn.
QRectF CQ_DrawTextClip(const QString& text, const QRectF& rect, uint16_t flags, int16_t clipType,
                       const std::optional<QFont>& font, std::optional<double> obliqueness,
                       const QColor& color);

// How wide a text measures, as CQ_StringExtent gives it (one more than its glyphs).
class TextWidthMeasure {
public:
    virtual ~TextWidthMeasure() = default;
    virtual double extentWidth(const QString& text) const = 0;
};

// The text to draw in a box of the width: the text itself when it fits; else cut at the start (0), in the
// middle (1) or at the end (2) with an ellipsis, or masked with asterisks (3, at most 209). The cut stops
// once the rest measures less than the width, so the result may be up to one ellipsis wider than the box.
// nullopt when nothing is to be drawn: a width below 1, an empty measure, or an unknown clip type.
std::optional<QString> FitTextToWidth(const QString& text, double width, int16_t clipType,
                                      const TextWidthMeasure& measure);
