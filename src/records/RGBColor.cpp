/*
 * Converts between the core's 16-bit colour components and QColor, and derives hexadecimal text
 * and equality from them. Alpha survives only in argbString.
 */
#include "records/RGBColor.h"

#include <QRgba64>

QColor tfColorWithRGBColor(RGBColor rgb) {
    if (rgb == RGBColor{}) {
        return QColor(Qt::black);
    }
    if (rgb == RGBColor{65535, 65535, 65535}) {
        return QColor(Qt::white);
    }
    return QColor::fromRgba64(rgb.red, rgb.green, rgb.blue, 65535);
}

RGBColor RGBColorOf(const QColor& color) {
    if (!color.isValid()) {
        return RGBColor{};
    }
    // QColor keeps 16-bit components, so the scaled value is exact.
    const QRgba64 c = color.toRgb().rgba64();
    return RGBColor{c.red(), c.green(), c.blue()};
}

QString argbString(const QColor& color) {
    if (!color.isValid()) {
        return QString();
    }
    const QRgba64 c = color.toRgb().rgba64();
    const auto scaled = [](uint16_t component, double factor) {
        // The factor just under 256 keeps full intensity within two digits: 65535 gives 255 (ff),
        // where 256 would give 100; 32768 gives 128 (80).
        return static_cast<unsigned>(component / 65535.0 * factor);
    };
    return QString::asprintf("%02x%02x%02x%02x", scaled(c.alpha(), 255.9999), scaled(c.red(), 255.99998),
                             scaled(c.green(), 255.99998), scaled(c.blue(), 255.99998));
}

bool isEqualColor(const QColor& a, const QColor& b) {
    // An invalid colour reads as black below, so without this check it would equal real black; two
    // invalid colours are equal.
    if (a.isValid() != b.isValid()) {
        return false;
    }
    return RGBColorOf(a) == RGBColorOf(b);
}
