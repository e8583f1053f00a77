/*
 * Converts the face name of a print font between QString and a fixed UTF-8 field, and compares
 * font styles without regard to height or name.
 */
#include "core/base/PrintLogFont.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

QString PRLOGFONT::faceName() const {
    // A name that fills the field without a NUL is read to the field's end and no further.
    const void* nul = std::memchr(lfFaceName, 0, sizeof lfFaceName);
    const qsizetype n = nul ? static_cast<const char*>(nul) - lfFaceName : qsizetype(sizeof lfFaceName);
    return QString::fromUtf8(lfFaceName, n);
}

void PRLOGFONT::setFaceName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    qsizetype n = std::min<qsizetype>(utf8.size(), sizeof lfFaceName - 1);
    // Steps back while the first dropped byte continues a character: with 254 ASCII letters and a
    // two-byte letter, n goes from 255 to 254.
    while (n > 0 && n < utf8.size() && (uint8_t(utf8[n]) & 0xC0) == 0x80)
        --n;
    // Clearing first supplies the closing NUL and leaves no rest of a longer old name.
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    std::memcpy(lfFaceName, utf8.constData(), size_t(n));
}

bool PRLOGFONT::sameStyle(const PRLOGFONT& o) const {
    return lfWeight == o.lfWeight && lfItalic == o.lfItalic && lfUnderline == o.lfUnderline &&
           lfStrikeOut == o.lfStrikeOut && lfOutline == o.lfOutline && lfShadow == o.lfShadow &&
           lfCondensed == o.lfCondensed && lfExtended == o.lfExtended;
}
