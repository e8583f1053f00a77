#pragma once

// The font record of the printing layer, shared by the drawing glue of the core (which converts the drawing
// layer's font descriptions to it) and the printing engine (which installs and stores it).

#include <QString>

#include <cstdint>

// The description of a print font; also the layout inside a stored config font (268 bytes).
struct PRLOGFONT {
    int32_t lfHeight = 0; // points
    uint8_t lfWeight = 0; // bold when not 0
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0; // kept and compared, never drawn
    uint8_t lfOutline = 0;   // kept and compared, never drawn
    uint8_t lfShadow = 0;    // kept and compared, never drawn
    uint8_t lfCondensed = 0;
    uint8_t lfExtended = 0;
    char lfFaceName[256] = {};

    QString faceName() const;
    // Sets the name, cut to 255 bytes on a character boundary.
    void setFaceName(const QString& name);
    bool sameStyle(const PRLOGFONT& other) const;
};
