#pragma once

// What the core asks of windows without knowing the window toolkit: window flags kept on the window
// object, check-mark pictures, the printing layer's font records, and a few small helpers.

#include "core/base/AlertService.h"
#include "core/base/PrintLogFont.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

class QPainter;

// ---- Window flags --------------------------------------------------------------------------------------

// The window still has to be placed before it is shown.
void setNeedsPositioning(TFWindowRef window, bool on);
bool needsPositioning(TFWindowRef window);
// The window is being rebuilt or disposed of; field validation and closing all windows check it.
void setIsUnstable(TFWindowRef window, bool on);
bool isUnstable(TFWindowRef window);
// The window was made without a size of its own.
void setIsWindowSizeUnspecified(TFWindowRef window, bool on);
bool isWindowSizeUnspecified(TFWindowRef window);

namespace Util {
// True when the application has a key window.
bool AnyWindowsOpen();
// The text without leading and trailing white space.
QString StripPassword(const QString& text);
// The file that holds the program's own resources, found once and kept.
QUrl GetAppResourceNSURL();
} // namespace Util

void GlueGetIconSize(int16_t* width, int16_t* height);

// ---- Check marks ---------------------------------------------------------------------------------------

// The check-mark picture of a form style (1-4); that of style 4 for any other style. Made on first use.
const QImage& CheckMarkForStyle(int16_t style);
// Draws the picture at its own size, centred in the rectangle, over what is there.
void DrawCheckInRect(QPainter& painter, const QRectF& rect, const QImage& image);

// ---- Fonts of the printing layer ---------------------------------------------------------------------

// A font description of the drawing layer. Only the height, weight, italic, underline, outline, shadow,
// condensed and extended flags and the face name shape the font made from it; the rest is carried along.
struct MLogFont {
    double lfHeight = 0;
    double lfWidth = 0;
    double lfEscapement = 0;
    double lfOrientation = 0;
    int32_t lfWeight = 0; // 1 bold, 0 normal
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    uint8_t lfOutline = 0;
    uint8_t lfShadow = 0;
    uint8_t lfCondensed = 0;
    uint8_t lfExtended = 0;
    QString lfFaceName;

    bool operator==(const MLogFont&) const = default;
};

MLogFont PRLogfontToLogfont(const PRLOGFONT& record);
// The height is truncated to a whole number; the face name keeps at most 255 bytes (whole characters).
void LogfontToPRLogfont(PRLOGFONT* record, const MLogFont& font);

// ---- Notes of a name -----------------------------------------------------------------------------------

// Opens the edit window of the name with that record number on its "Notes" tab. The list-entry editors
// install the opener; without one nothing happens.
void Notepad(TFWindowRef window, int16_t unused, int32_t nameRecNum);
using NotepadOpener = std::function<void(TFWindowRef window, int32_t nameRecNum)>;
void SetNotepadOpener(NotepadOpener opener);
