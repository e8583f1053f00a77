#pragma once

// The drawing tests measure text in DejaVu Sans (fonts-dejavu-core, see scripts/setup) at 13 pixels, set
// as the application's font, so that boxes and metrics do not depend on the machine's fonts.

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

inline constexpr int kPinnedPixelSize = 13;

inline QString pinnedFamily() {
    return QStringLiteral("DejaVu Sans");
}

// False when the font is not installed.
inline bool PinDejaVuSans() {
    if (!QFontDatabase::hasFamily(pinnedFamily()))
        return false;
    QFont font(pinnedFamily());
    font.setPixelSize(kPinnedPixelSize);
    QGuiApplication::setFont(font);
    return true;
}
