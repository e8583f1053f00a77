#pragma once

// Print fonts. Printed text names a 16-bit font id; the font manager keeps the font table of the current
// job and turns an id into a drawable font, a colour and measurements. Text is measured on a fixed 72-dpi
// image with hinting off, so a job lays out the same on PDF, printer and screen.

#include "core/base/PrintLogFont.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintUnits.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class TFPrintMgr;

inline constexpr int kPRLOGFONTSize = 268;
inline constexpr int kConfigFontRecordSize = 270;

// Style bits of FONT::fStyle, in the order of the print font's seven style flags.
enum : uint8_t {
    kPrBold = 0x01,
    kPrItalic = 0x02,
    kPrUnderline = 0x04,
    kPrOutline = 0x08,
    kPrShadow = 0x10,
    kPrCondensed = 0x20,
    kPrExtended = 0x40,
};

// A drawable font: sized in pixels of a 72-unit-per-inch painter, hinting off, with its metrics.
struct FONT {
    FONT();
    FONT(QFont font, int16_t ptSize, uint8_t style);
    QFont font;
    int16_t ptSize = 0;
    uint8_t fStyle = 0;
    // Metrics on the 72-dpi measuring device.
    const QFontMetricsF& metrics() const;
    // Of those metrics, kept: each call of theirs asks the font engine again.
    double ascent() const;
    double lineHeight() const; // leading + ascent + descent
    // The advance of a text on that device; a report measures the same texts again and again (dates,
    // names, accounts), so the answers are kept (a bounded number of them).
    double advance(const QString& text) const;
    // Bounds of advance(text) from the characters' own advances, without laying the text out: kerning
    // and ligatures move a Latin text's advance by far less than half a line height per character. False
    // for a text (UTF-8) of other scripts, whose shaping can do more.
    bool advanceBounds(const char* text, int32_t length, double* low, double* high) const;

private:
    mutable std::optional<QFontMetricsF> metrics_;
    mutable double ascent_ = -1, lineHeight_ = -1, height_ = -1;
    mutable QHash<QString, double> advances_;
    mutable std::vector<double> charAdvances_; // by character below kBoundedChars; < 0 not measured yet
    mutable std::array<double, 128> asciiAdvances_{}; // the printable ASCII ones; < 0 for the others
    mutable bool asciiMeasured_ = false;
};
using FontRef = std::shared_ptr<FONT>;

struct FontInfo {
    int16_t ascent = 0;
    int16_t descent = 0; // positive
    int16_t widMax = 0;
    int16_t leading = 0;
};

struct FontCacheEntry {
    uint16_t id = 0xFFFF;
    PRLOGFONT prLogFont;
    FontRef icFont;
    FontRef dcFont;
    WPR_FONT stockFont = kNoStockFont;
    std::optional<FontInfo> textMetrics;
    PR_USER_FONT_TYPE userFont = kUserFontNone;
    PrColor color = PR_RED;
    std::optional<QFont> font; // the ready font given at installation
};

struct FontCache {
    static constexpr uint16_t capacity = 1000;
    uint16_t nextId = 1000;
    std::array<std::unique_ptr<FontCacheEntry>, capacity> slots; // slot 0 is never used
};

// Whether the font database knows a face as named (no substitute); the answers are kept until the fonts
// change.
bool FontFamilyKnown(const QString& face);
// Whether a face (or its substitute) is installed.
bool PrintFontExists(const QString& face);
// The installed face a name resolves to: itself, its substitute, or the fallback sans face.
QString ResolvePrintFace(const QString& face);

class FontManager {
public:
    explicit FontManager(TFPrintMgr* printMgr);
    ~FontManager();

    void JobStart();
    void JobEnd();
    bool hasCache() const { return cache_ != nullptr; }

    // The font id, 0 when the table is full (or there is no job).
    uint16_t InstallFont(const PRLOGFONT& description, const std::optional<QFont>& font, const PrColor& color,
                         bool reuse);
    uint16_t InstallStockFont(WPR_FONT stock);
    uint16_t GetCache(WPR_FONT stock);
    uint16_t GetCache(PR_USER_FONT_TYPE element);
    bool SetUserFont(PR_USER_FONT_TYPE element, uint16_t id);
    PR_USER_FONT_TYPE GetUserFont(uint16_t id) const;
    std::optional<PRLOGFONT> GetPrLogFont(uint16_t id) const;
    std::optional<PRLOGFONT> GetPrLogFont(WPR_FONT stock) const;
    std::optional<PRLOGFONT> GetPrLogFont(PR_USER_FONT_TYPE element) const;
    WPR_FONT GetStockFont(uint16_t id) const;
    WPR_FONT GetStockFont(PR_USER_FONT_TYPE element) const;
    PrColor GetColor(uint16_t id) const;
    bool SetColor(const PrColor& color, uint16_t id);

    FontRef ActivateFont(uint16_t id);
    // ActivateFont answering the entry's own font (null for an unknown id), valid until the entry's font
    // changes: the measuring steps ask for a font for every text.
    const FontRef& ActiveFontRef(uint16_t id);
    void DeactivateFonts();
    FontRef GetIC_HFONT(uint16_t id) const;
    FontRef GetDC_HFONT(uint16_t id) const;
    bool ModifyFont(const PRLOGFONT& description, uint16_t id);
    bool FreeHFONTs(uint16_t id);
    bool FreeCacheEntry(uint16_t id);
    void ClearFontCache();

    // Height in the upper 16 bits and width in the lower, in elements; 0 when it cannot measure.
    uint32_t GetTextExtent(const char* text, int32_t length, uint16_t id);
    // The extent in DIM; none when it cannot measure.
    std::optional<D_POINT> GetTextExtentDim(const char* text, int32_t length, uint16_t id);
    // Whether GetTextExtentDim's width is at most widthDim, laying the text out only when the bounds of
    // its characters' advances do not settle it; none when it cannot measure.
    std::optional<bool> TextFitsDim(const char* text, int32_t length, uint16_t id, int32_t widthDim);
    std::optional<FontInfo> GetTextMetrics(uint16_t id);
    int32_t GetFontHeight(uint16_t id);
    // Characters of the text (UTF-8) that fit the width in DIM; 0 when none or empty, -1 when measuring
    // fails.
    int32_t HowMuchText(const char* text, uint16_t id, int32_t width);

    // Walk the table: every font once, then 0.
    uint16_t GetFirstFont();
    uint16_t GetNextFont();

    bool LoadConfigFont(uint16_t code, PRLOGFONT* out);
    uint16_t LoadConfigFont(uint16_t printerNum, PR_USER_FONT_TYPE element, PRLOGFONT* out);
    bool StoreConfigFont(uint16_t code, const PRLOGFONT* description);
    bool StoreConfigFont(uint16_t printerNum, PR_USER_FONT_TYPE element, const PRLOGFONT* description);
    static std::optional<PRLOGFONT> LoadStockFontFromResources(WPR_FONT stock);

    uint16_t InstallDeviceDefaultFont();
    PRLOGFONT PointsToPixelsIC(const PRLOGFONT& description) const;
    PRLOGFONT PointsToPixelsDC(const PRLOGFONT& description) const;
    static uint16_t GetCFGFont(uint16_t printerNum, PR_USER_FONT_TYPE element);
    static WPR_FONT MapUserFontToStockFont(PR_USER_FONT_TYPE element);
    static bool HFontToLogFont(const FONT& font, PRLOGFONT* out, bool);
    bool RefineLogFont(uint16_t) { return true; }
    void DoFontSubstitution(const QString&) {}

    FontRef activeICFont() const { return activeICFont_; }
    FontRef activeDCFont() const { return activeDCFont_; }
    // The entry of an id (nullptr when unknown); for the engine's own callers and tests.
    FontCacheEntry* entryForId(uint16_t id) const;
    // The device units per inch that text extents are measured in.
    int32_t xDensity() const;
    int32_t yDensity() const;

private:
    FontCacheEntry* entryWhere(const auto& predicate) const;
    uint16_t takeId();
    // The font of these settings: one made for an earlier job serves again, with what it measured.
    FontRef madeFont(const QFont& font, int16_t ptSize, uint8_t style);

    std::unique_ptr<FontCache> cache_;
    TFPrintMgr* printMgr_;
    FontRef activeICFont_;
    FontRef activeDCFont_;
    uint16_t iterCursor_ = 0;
    std::vector<FontRef> made_; // the last fonts made, oldest first
    uint64_t madeGeneration_ = 0;
};

// The measured width of a string in a font, in elements, as drawn (italic gets its overhang).
double PrintTextWidth(const FONT& font, const QString& text);
// Width in DIM of the text in the job's font by id, through the print manager's font manager: 0 for no
// text, none when nothing can measure it.
std::optional<int32_t> PrintTextWidthDim(std::string_view text, uint16_t font);
