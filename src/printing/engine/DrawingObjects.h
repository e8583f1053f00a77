#pragma once

// The numbered drawing objects through which forms, registers, reports and graphs draw: colours, pens,
// brushes and fonts addressed by 16-bit numbers, the stock objects made at start-up and the colour model.
// Process-wide, main thread only. A nil colour is an invalid QColor; a nil font an empty optional.

#include "core/base/WindowGlue.h"

#include <QColor>
#include <QFont>
#include <QSizeF>

#include <cstdint>
#include <optional>

// ---- Value classes -------------------------------------------------------------------------------------

// Bits of MFontInfo::style.
enum : uint8_t {
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
    kFontStyleUnderline = 4,
    kFontStyleOutline = 8,
    kFontStyleShadow = 16,
    kFontStyleCondensed = 32,
    kFontStyleExtended = 64,
};

struct MFontInfo {
    QFont font;
    uint8_t style = 0;
};

// Pen styles: 0 solid, 5 the null pen (its size is always 0 x 0).
inline constexpr uint16_t kPenStyleSolid = 0;
inline constexpr uint16_t kPenStyleNull = 5;

struct MLogPen {
    QColor color;
    QSizeF size;
    uint16_t style = kPenStyleSolid;
};

// Brush styles: 1 solid, 3 hollow, 4 a hatch pattern (HatchPatterns.h: the fills paint the hatch).
inline constexpr uint16_t kBrushStyleSolid = 1;
inline constexpr uint16_t kBrushStyleHollow = 3;

struct MLogBrush {
    QColor lbColor;
    uint16_t lbStyle = kBrushStyleSolid;
    uint16_t lbHatch = 0;
};

struct ColorListElement {
    QColor color;
    int32_t monoColor = 0; // on one-colour devices: 1 dark, 0 light
    uint16_t hBrush = 0;   // the solid brush made for this colour, 0 when none
    uint16_t hPen = 0;     // the solid pen made for this colour, 0 when none
    bool used = false;
    bool colorChanged = false;
};

// ---- Numbers -------------------------------------------------------------------------------------------

// Colour numbers below 0.
inline constexpr int16_t kNoColor = -1;
inline constexpr int16_t kBlackColor = -2;
inline constexpr int16_t kWhiteColor = -3;
inline constexpr int16_t kLightGreyColor = -4; // 0xD000 grey, fills only
// The colours 0 to 11 are fixed; the program's own start at 12.
inline constexpr int16_t kLastFixedColor = 11;

// The brush number of the 0xD000 grey; never handed out for a brush of the table.
inline constexpr uint16_t kLightGreyBrush = 0xFFFC;
// Stock brushes and pens.
inline constexpr uint16_t kWhiteBrush = 1;
inline constexpr uint16_t kBlackBrush = 5;
inline constexpr uint16_t kHollowBrush = 6;
inline constexpr uint16_t kNullPen = 1;
inline constexpr uint16_t kBlackPen = 2;
inline constexpr uint16_t kWhitePen = 3;

// Location code of the internal error reported when a table has no number left to hand out.
inline constexpr int16_t kDrawingTableFull = 2040;

// ---- Start-up ------------------------------------------------------------------------------------------

// Makes the stock objects: font 0, brushes 1 to 6, pens 1 to 3, the stock fonts and their metrics, and
// the twelve fixed colours; answers the number of the last colour made (11). Needs a QGuiApplication.
// Calling it again starts every table afresh.
int16_t CQ_Init();

// Metrics of the small system font, each truncated toward zero.
struct FontMetricsRec {
    int16_t height = 0; // ascent plus descent
    int16_t ascent = 0;
    int16_t descent = 0;
    int16_t leading = 0;
    int16_t avgWidth = 0; // half the maximum advance
    int16_t maxWidth = 0; // the maximum advance
};

// The stock font numbers and metrics set by CQ_Init.
uint16_t PeloraFontPlain();
uint16_t InactiveListItemsFont();
uint16_t PeloraFontBold();
uint16_t PeloraFontItalic();
uint16_t NormalSystemFont();
uint16_t SmallSystemFont();
const FontMetricsRec& FontMetricsPlain();

// The user font: the application's font (the desktop's general font unless the program sets one).
QFont DrawingUserFont();

// ---- Colours -------------------------------------------------------------------------------------------

int16_t CQ_CreatePeloraColor(const QColor& color, int32_t monoColor);
// A new colour like the given one; -3 gives a new white, -2 and -1 a new black; 0 for anything unknown.
int16_t CQ_DuplicatePeloraColor(int16_t id);
// Replaces a program colour (its brush and pen are dropped) and answers its number; a fixed colour is left
// alone and a new one is made instead; -1 for a negative, unknown or free number.
int16_t CQ_SetPeloraColor(int16_t id, const QColor& color, int32_t monoColor);
void CQ_DestroyPeloraColor(int16_t id);
QColor CQ_colorWithPeloraColor(int16_t id);
// True when both numbers name the same unchanged colour; a colour that changed since the last question
// answers false once.
bool CQ_IsSameColor(int16_t a, int16_t b);
// The colour choices of the form designer, 1 to 18; nil for any other index.
QColor CQ_GetRGBForColor(int32_t index);

void SetRGB(QColor* destination, uint16_t red, uint16_t green, uint16_t blue);
void GlueSetRGB(QColor* destination, uint16_t red, uint16_t green, uint16_t blue);
void PR_SET_WHITE(QColor* destination);
void PR_SET_BLACK(QColor* destination);
// True for nil and for black.
bool IS_BLACK(const QColor& color);
bool PR_IS_BLACK(const QColor& color);
bool GLUE_COLOR_COMPARE(const QColor& a, const QColor& b);

// The element of a colour number (tests and the drawing code); nullopt outside the table.
std::optional<ColorListElement> CQ_ColorElement(int16_t id);

// Colours of the desktop, from the application palette.
QColor SystemControlTextColor();
QColor SystemTextColor();
QColor SystemDisabledControlTextColor();
QColor SystemHighlightColor(bool active);
QColor SystemRowStripeColor(bool alternate);

// ---- Pens ----------------------------------------------------------------------------------------------

uint16_t CQ_MCreatePenIndirect(const MLogPen& pen);
// A pen of the style, width x width, in the colour; 0 (no pen) for a nil colour.
uint16_t CQ_MCreatePen(uint16_t style, double width, const QColor& color);
// -1, -2, -3 give the stock pens 1, 2, 3; a program or fixed colour its solid pen, made once; else 0.
uint16_t CQ_GetPeloraPen(int16_t colorId);
void CQ_ReleasePeloraPen(int16_t colorId);
void CQ_MDestroyPen(uint16_t pen);
inline uint16_t MGetStockPen(uint16_t stockPen) {
    return stockPen;
}
std::optional<MLogPen> CQ_GetLogPen(uint16_t pen);

// ---- Brushes -------------------------------------------------------------------------------------------

uint16_t CQ_MCreateBrushIndirect(const MLogBrush& brush);
// A solid brush of the colour; 0 for a nil colour.
uint16_t CQ_MCreateSolidBrush(const QColor& color);
// -4 gives 0xFFFC, -3 white (1), -2 black (5), -1 hollow (6); a colour its solid brush, made once; else 0.
uint16_t CQ_GetPeloraBrush(int16_t colorId);
std::optional<MLogBrush> CQ_GetLogBrush(uint16_t brush);
void CQ_MDestroyBrush(uint16_t brush);

// ---- Fonts ---------------------------------------------------------------------------------------------

// A font made from the description: the face when the font database knows it, else the user font, at the
// pixel size |lfHeight|, with the bold, italic, condensed and expanded members picked as asked.
uint16_t CQ_MCreateFontIndirect(const MLogFont& description);
std::optional<QFont> CQ_fontWithPeloraID(uint16_t font);
std::optional<MFontInfo> CQ_FontInfo(uint16_t font);
bool CQ_MValidFont(uint16_t font);
void CQ_MDestroyFont(uint16_t font);
uint16_t CQ_GetPeloraFontPlain();
uint16_t CQ_GetPeloraFontBold();
uint16_t CQ_GetNormalSystemFont();
uint16_t CQ_GetSmallSystemFont();

// ---- Tests ---------------------------------------------------------------------------------------------

// Sets where the font, pen and brush counters stand, so that their ends can be reached quickly.
void SetDrawingCountersForTesting(uint32_t nextFontItemID, uint32_t nextPenItemID, uint32_t nextBrushItemID);
