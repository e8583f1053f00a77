#pragma once

// The twelve built fonts of a report: drawing-layer font and colour, and the widths the layout of amounts
// needs, measured once when the fonts are built. Also the report's amount formatter. Main thread only.

#include "core/base/WindowGlue.h"
#include "core/values/BalType.h"
#include "prefs/ReportFormat.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>

class Report;

struct RptFont {
    uint16_t fontId = 0; // 0 until built
    MLogFont logFont;
    QColor color;
    int16_t colorId = 0;
    uint8_t wParen = 0, wNine = 0, wDecimal = 0, wThousands = 0;
    uint8_t lineHeight = 0;
    uint8_t wCurrency = 0, wPercent = 0, wMinus = 0;
    uint8_t descent = 0;
    uint8_t avgWidth = 0;
    bool sharedColor = false;
};
using RptFonts = std::array<RptFont, ReportFormat::kSectionCount>;

// A logical font of the report's face.
MLogFont SetLF(int16_t size, int16_t weight, const QString& faceName);
// The twelve factory fonts into the format.
void SetDefaultFonts(ReportFormat& format);
// Creates the fonts of the format's descriptions and measures them. A font still built is reported and
// made again.
bool BuildFonts(RptFonts& fonts, const ReportFormat& format);
void DestroyFonts(RptFonts& fonts);
// Width of the text in the font, whole pixels; 0 for an empty text.
int32_t CalcTextWidth(const QString& text, const RptFont& font);

// Money2NSString with the report's number format added.
QString MoneyToNSString(const Report* r, BalType value, uint32_t flags);
// The amount-format flags a number format gives.
uint32_t ReportNumberFlags(int16_t numberFormat);
