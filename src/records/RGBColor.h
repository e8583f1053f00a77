#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// A colour as the core keeps it (in stored fonts, printed forms, account registers): three 16-bit
// components, each 0 to 65535.
struct RGBColor {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;

    bool operator==(const RGBColor&) const = default;
};

// The opaque colour of the components; (0, 0, 0) is black and (65535, 65535, 65535) white.
QColor tfColorWithRGBColor(RGBColor rgb);
inline QColor tfColorWithRGBRed(uint16_t red, uint16_t green, uint16_t blue) {
    return tfColorWithRGBColor(RGBColor{red, green, blue});
}
// The colour's components in RGB, scaled to 16 bits and truncated; an invalid colour gives black.
RGBColor RGBColorOf(const QColor& color);
// Eight lower-case hexadecimal digits: alpha, red, green, blue. Empty for an invalid colour.
QString argbString(const QColor& color);
// Equal RGB components, whatever form either colour was made in (a grey equals the RGB of its level).
bool isEqualColor(const QColor& a, const QColor& b);
