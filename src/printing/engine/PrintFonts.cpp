/*
 * Keeps the fonts of a print job in a table of numbered entries and measures text with them.
 * JobStart makes the table and JobEnd drops it; in between, an install returns an id and the other
 * calls find the entry by that id. The FONT of an entry is made on its first activation and stays
 * until the entry is modified or freed. Text is measured in pixels and then converted to dims with
 * the printer's densities. The config calls work apart from the table: they store and read
 * descriptions by printer and element, with the stock fonts as fallback.
 */
#include "printing/engine/PrintFonts.h"

#include "core/base/CarbonResourceMgr.h"
#include "printing/engine/LowPrinter.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/Printer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Mac faces stored settings name, and the installed faces that stand in for them.
struct Substitute {
    const char* face;
    const char* substitute;
};
constexpr Substitute kSubstitutes[] = {
    {"Lucida Grande", "DejaVu Sans"}, {"Helvetica", "Liberation Sans"}, {"Times", "Liberation Serif"},
    {"Courier", "Liberation Mono"},   {"Monaco", "DejaVu Sans Mono"},
};
const char* const kFallbackFace = "Lucida Grande";
constexpr int kFallbackPoints = 10;

QString substituteOf(const QString& face) {
    for (const auto& s : kSubstitutes)
        if (face == QLatin1String(s.face))
            return QString::fromLatin1(s.substitute);
    return {};
}

// Counts the changes of the installed and application fonts, so that what was learnt of them is dropped;
// 0 off the main thread, where nothing is kept.
uint64_t fontGeneration() {
    if (!qGuiApp || QThread::currentThread() != qGuiApp->thread())
        return 0;
    static uint64_t generation = 1;
    static QPointer<QGuiApplication> watched;
    // The QPointer turns null when the application object goes, so a new one counts as a change
    // and gets its own connection, even if it lands at the same address.
    if (watched != qGuiApp) {
        ++generation;
        watched = qGuiApp;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++generation; });
    }
    return generation;
}

// QFontDatabase::hasFamily asks fontconfig each time (about a millisecond a font): the answers are kept
// until the fonts change.
bool hasFamily(const QString& face) {
    const uint64_t generation = fontGeneration();
    // Off the main thread the statics below are not touched, which is why they need no lock.
    if (generation == 0)
        return QFontDatabase::hasFamily(face);
    static QHash<QString, bool> known;
    static uint64_t knownGeneration = 0;
    if (knownGeneration != generation) {
        known.clear();
        knownGeneration = generation;
    }
    if (const auto it = known.constFind(face); it != known.cend())
        return *it;
    const bool exists = QFontDatabase::hasFamily(face);
    known.insert(face, exists);
    return exists;
}

// The measuring device: 72 dots per inch, so a pixel is a point.
const QImage& measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Qt images carry their density in dots per metre: 72 / 0.0254 = 2834.6, rounded to 2835.
        const int dotsPerMeter = int(std::lround(72 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// The size is set in pixels, so the result does not depend on the screen's density. Qt refuses a
// pixel size of zero or less, hence the minimum of 1. Hinting is off so that glyph widths are not
// fitted to a pixel grid.
QFont makeQFont(const QString& face, int pixels) {
    QFont font(ResolvePrintFace(face));
    font.setPixelSize(std::max(1, pixels));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// Cuts towards zero, 13.9 to 13 and -2.7 to -2, and clamps first to the 16-bit range, since
// converting a double outside it would be undefined.
int16_t trunc16(double v) {
    return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

QString utf8Text(const char* text, int32_t length) {
    if (!text || length <= 0)
        return {};
    return QString::fromUtf8(text, length);
}

} // namespace

// ---- PRLOGFONT, FONT ---------------------------------------------------------------------------------

FONT::FONT() : FONT(makeQFont(QString::fromLatin1(kFallbackFace), 13), 13, 0) {}

FONT::FONT(QFont f, int16_t size, uint8_t style) : font(std::move(f)), ptSize(size), fStyle(style) {}

// Made on first use and bound to the 72-dot image; without a device Qt would measure for the
// screen. The const measuring methods all fill caches, so one FONT must not be used from two
// threads at once.
const QFontMetricsF& FONT::metrics() const {
    if (!metrics_)
        metrics_.emplace(font, &measuringDevice());
    return *metrics_;
}

// A negative value means not measured yet; the same mark serves for the line height and the
// overall height.
double FONT::ascent() const {
    if (ascent_ < 0)
        ascent_ = metrics().ascent();
    return ascent_;
}

double FONT::lineHeight() const {
    if (lineHeight_ < 0)
        lineHeight_ = metrics().leading() + metrics().ascent() + metrics().descent();
    return lineHeight_;
}

// Laying out a string is the costly part of measuring, so widths are kept by text. At 8192 texts
// the whole cache is emptied rather than aged, which bounds the memory and costs only new
// measurements.
double FONT::advance(const QString& text) const {
    constexpr qsizetype kKept = 8192;
    if (const auto it = advances_.constFind(text); it != advances_.cend())
        return *it;
    const double width = metrics().horizontalAdvance(text);
    if (advances_.size() >= kKept)
        advances_.clear();
    advances_.insert(text, width);
    return width;
}

// Brackets the width of a text by adding up single-character advances, without laying the text
// out. False means that the text holds something it cannot bound, such as a control character, a
// sequence of three or more bytes or a broken one; low and high are then left unset and the caller
// must measure exactly.
bool FONT::advanceBounds(const char* text, int32_t length, double* low, double* high) const {
    // Latin, Latin-1 and the Latin extensions: one or two bytes of UTF-8 each.
    constexpr char16_t kBoundedChars = 0x250;
    if (!asciiMeasured_) {
        // Control characters (a tab goes to its stop) are laid out apart.
        for (char16_t u = 0; u < asciiAdvances_.size(); ++u)
            asciiAdvances_[u] = u < 0x20 || u == 0x7F ? -1.0 : metrics().horizontalAdvance(QChar(u));
        asciiMeasured_ = true;
    }
    double sum = 0;
    int32_t characters = 0;
    for (int32_t i = 0; i < length; ++i, ++characters) {
        const auto lead = uint8_t(text[i]);
        if (lead < 0x80) {
            const double a = asciiAdvances_[lead];
            if (a < 0)
                return false;
            sum += a;
            continue;
        }
        if ((lead & 0xE0) != 0xC0 || i + 1 >= length || (uint8_t(text[i + 1]) & 0xC0) != 0x80)
            return false;
        // Joins five bits of the lead byte with six of the next: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        // The increment of i steps over the second byte, so the pair counts as one character.
        const auto u = char16_t((lead & 0x1F) << 6 | (uint8_t(text[++i]) & 0x3F));
        // The C1 controls and the soft hyphen are laid out apart too.
        if (u >= kBoundedChars || u < 0xA0 || u == 0xAD)
            return false;
        // The table for two-byte characters is allocated only once a text needs it, and each
        // advance is measured at its first use; -1 marks one not measured.
        if (charAdvances_.empty())
            charAdvances_.assign(kBoundedChars, -1.0);
        double& a = charAdvances_[u];
        if (a < 0)
            a = metrics().horizontalAdvance(QChar(u));
        sum += a;
    }
    if (height_ < 0)
        height_ = metrics().height();
    // The sum knows nothing of kerning or of other effects between neighbours, so half the font
    // height per character is allowed either way. Ten characters adding up to 90 at height 16 get
    // a slack of 80 and so the bounds 10 and 170.
    const double slack = double(characters) * height_ / 2;
    *low = std::max(0.0, sum - slack);
    *high = sum + slack;
    return true;
}

// A slanted last glyph leans out past its advance, so italic text gets about a third of the ascent
// more: an ascent of 13 adds 5. TextFitsDim repeats this sum and must be changed along with it.
double PrintTextWidth(const FONT& font, const QString& text) {
    double width = font.advance(text);
    if (font.font.italic())
        width += (font.ascent() + 2) / 3;
    return width;
}

bool FontFamilyKnown(const QString& face) {
    return hasFamily(face);
}

bool PrintFontExists(const QString& face) {
    if (face.isEmpty())
        return false;
    if (hasFamily(face))
        return true;
    const QString sub = substituteOf(face);
    return !sub.isEmpty() && hasFamily(sub);
}

QString ResolvePrintFace(const QString& face) {
    if (!face.isEmpty() && hasFamily(face))
        return face;
    const QString sub = substituteOf(face);
    if (!sub.isEmpty() && hasFamily(sub))
        return sub;
    return substituteOf(QString::fromLatin1(kFallbackFace));
}

// ---- The table -----------------------------------------------------------------------------------------

FontManager::FontManager(TFPrintMgr* printMgr) : printMgr_(printMgr) {}

FontManager::~FontManager() = default;

// Clearing first lets a job start even when the one before was not ended. Ids handed out earlier
// are void from here on.
void FontManager::JobStart() {
    ClearFontCache();
    cache_ = std::make_unique<FontCache>();
}

void FontManager::JobEnd() {
    ClearFontCache();
}

// Without a table nothing matches, so the lookups built on this answer as for an unknown id
// outside a job. When several entries match, the lowest slot wins. The pointer stays owned by the
// table and holds only until that entry is freed.
FontCacheEntry* FontManager::entryWhere(const auto& predicate) const {
    if (!cache_)
        return nullptr;
    for (const auto& slot : cache_->slots)
        if (slot && predicate(*slot))
            return slot.get();
    return nullptr;
}

FontCacheEntry* FontManager::entryForId(uint16_t id) const {
    if (id == 0 || id > FontCache::capacity)
        return nullptr;
    return entryWhere([id](const FontCacheEntry& e) { return e.id == id; });
}

// Counting on downwards instead of taking the lowest free id means that a freed id comes back
// late, so a stale one is less likely to hit a new font. One try more than the capacity covers
// every id; 0 means that all are in use.
uint16_t FontManager::takeId() {
    // Ids run 999, 998 ... 1, then 1000, 999 ... again; an id still in use is skipped.
    for (int tries = 0; tries <= FontCache::capacity; ++tries) {
        if (cache_->nextId <= 1)
            cache_->nextId = FontCache::capacity + 1;
        const uint16_t id = --cache_->nextId;
        if (!entryForId(id))
            return id;
    }
    return 0;
}

int32_t FontManager::xDensity() const {
    // 72 stands when no printer is attached, which makes a pixel a point, as on the measuring
    // device.
    int x = 72, y = 72;
    if (printMgr_ && printMgr_->thePrinter && printMgr_->thePrinter->lowPrinter)
        printMgr_->thePrinter->lowPrinter->GetElementsPerInch(&x, &y);
    return x;
}

int32_t FontManager::yDensity() const {
    int x = 72, y = 72;
    if (printMgr_ && printMgr_->thePrinter && printMgr_->thePrinter->lowPrinter)
        printMgr_->thePrinter->lowPrinter->GetElementsPerInch(&x, &y);
    return y;
}

// With reuse on, an entry of the same color and font is returned instead of a new one, so callers
// can share an id and a later SetColor or ModifyFont on it reaches all of them. Returns 0 outside
// a job or when no id or slot is free.
uint16_t FontManager::InstallFont(const PRLOGFONT& description, const std::optional<QFont>& font,
                                  const PrColor& color, bool reuse) {
    if (!cache_)
        return 0;
    if (reuse) {
        const FontCacheEntry* match = entryWhere([&](const FontCacheEntry& e) {
            if (e.color.get() != color.get())
                return false;
            // QFonts are compared only when both sides have one; otherwise the descriptions
            // decide, by face, height and style.
            if (e.font && font)
                return e.font->family() == font->family() && e.font->pointSizeF() == font->pointSizeF();
            return std::strncmp(e.prLogFont.lfFaceName, description.lfFaceName,
                                sizeof description.lfFaceName) == 0 &&
                   e.prLogFont.lfHeight == description.lfHeight && e.prLogFont.sameStyle(description);
        });
        if (match)
            return match->id;
    }
    const uint16_t id = takeId();
    // The search starts at slot 1, so slot 0 stays empty.
    auto free =
        std::find_if(cache_->slots.begin() + 1, cache_->slots.end(), [](const auto& s) { return !s; });
    if (id == 0 || free == cache_->slots.end())
        return 0;
    auto entry = std::make_unique<FontCacheEntry>();
    entry->id = id;
    entry->prLogFont = description;
    entry->font = font;
    entry->color = color;
    *free = std::move(entry);
    return id;
}

// Installs a stock font once and tags its entry, so the next request finds it by the tag. Two
// failures differ: 0xFFFF when the resource gives no description, 0 when the table could not take
// the font.
uint16_t FontManager::InstallStockFont(WPR_FONT stock) {
    if (const FontCacheEntry* e =
            entryWhere([stock](const FontCacheEntry& e) { return e.stockFont == stock; }))
        return e->id;
    const std::optional<PRLOGFONT> description = LoadStockFontFromResources(stock);
    if (!description)
        return 0xFFFF;
    const uint16_t id = InstallFont(*description, std::nullopt, DEFAULT_PR_COLOR, true);
    if (FontCacheEntry* e = entryForId(id))
        e->stockFont = stock;
    return id;
}

uint16_t FontManager::GetCache(WPR_FONT stock) {
    if (const FontCacheEntry* e =
            entryWhere([stock](const FontCacheEntry& e) { return e.stockFont == stock; }))
        return e->id;
    return InstallStockFont(stock);
}

// Only looks up: unlike the stock variant it installs nothing, and it gives 0 when no entry
// carries the element.
uint16_t FontManager::GetCache(PR_USER_FONT_TYPE element) {
    const FontCacheEntry* e =
        entryWhere([element](const FontCacheEntry& e) { return e.userFont == element; });
    return e ? e->id : 0;
}

bool FontManager::SetUserFont(PR_USER_FONT_TYPE element, uint16_t id) {
    FontCacheEntry* e = entryForId(id);
    if (!e)
        return false;
    e->userFont = element;
    return true;
}

PR_USER_FONT_TYPE FontManager::GetUserFont(uint16_t id) const {
    const FontCacheEntry* e = entryForId(id);
    return e ? e->userFont : kUserFontNone;
}

std::optional<PRLOGFONT> FontManager::GetPrLogFont(uint16_t id) const {
    const FontCacheEntry* e = entryForId(id);
    return e ? std::optional(e->prLogFont) : std::nullopt;
}

std::optional<PRLOGFONT> FontManager::GetPrLogFont(WPR_FONT stock) const {
    const FontCacheEntry* e = entryWhere([stock](const FontCacheEntry& e) { return e.stockFont == stock; });
    return e ? std::optional(e->prLogFont) : std::nullopt;
}

std::optional<PRLOGFONT> FontManager::GetPrLogFont(PR_USER_FONT_TYPE element) const {
    const FontCacheEntry* e =
        entryWhere([element](const FontCacheEntry& e) { return e.userFont == element; });
    return e ? std::optional(e->prLogFont) : std::nullopt;
}

WPR_FONT FontManager::GetStockFont(uint16_t id) const {
    const FontCacheEntry* e = entryForId(id);
    return e ? e->stockFont : kNoStockFont;
}

WPR_FONT FontManager::GetStockFont(PR_USER_FONT_TYPE element) const {
    const FontCacheEntry* e =
        entryWhere([element](const FontCacheEntry& e) { return e.userFont == element; });
    return e ? e->stockFont : kNoStockFont;
}

PrColor FontManager::GetColor(uint16_t id) const {
    const FontCacheEntry* e = entryForId(id);
    return e ? e->color : PR_RED;
}

bool FontManager::SetColor(const PrColor& color, uint16_t id) {
    FontCacheEntry* e = entryForId(id);
    if (!e)
        return false;
    e->color = color;
    return true;
}

// ---- Activating and measuring ------------------------------------------------------------------------

FontRef FontManager::ActivateFont(uint16_t id) {
    return ActiveFontRef(id);
}

// Makes the FONT of the entry if needed and marks it active. The reference returned points into
// the entry, so it must not be kept past a call that modifies or frees the font; ActivateFont
// returns a copy that can be.
const FontRef& FontManager::ActiveFontRef(uint16_t id) {
    static const FontRef none;
    FontCacheEntry* e = entryForId(id);
    if (!e)
        return none;
    if (!e->icFont) {
        if (e->font) {
            // pointSizeF is -1 for a font that was set in pixels, so its pixel size is taken then.
            // The fraction is cut: 10.5 becomes 10.
            const int points = int(e->font->pointSizeF() > 0 ? e->font->pointSizeF() : e->font->pixelSize());
            QFont f = *e->font;
            f.setPixelSize(std::max(1, points));
            f.setHintingPreference(QFont::PreferNoHinting);
            e->icFont = madeFont(f, int16_t(points), 0);
        } else {
            const PRLOGFONT scaled = PointsToPixelsIC(e->prLogFont);
            const QString face = e->prLogFont.faceName();
            const bool exists = PrintFontExists(face);
            const int height = exists ? scaled.lfHeight : kFallbackPoints;
            QFont f = makeQFont(exists ? face : QString::fromLatin1(kFallbackFace), height);
            uint8_t style = 0;
            const PRLOGFONT& d = e->prLogFont;
            // Records the bit in the style byte and passes the flag on as a bool. Outline and
            // shadow are only recorded there, with nothing set on the QFont.
            auto flag = [&](uint8_t on, uint8_t bit) {
                if (on)
                    style |= bit;
                return on != 0;
            };
            f.setBold(flag(d.lfWeight, kPrBold));
            f.setItalic(flag(d.lfItalic, kPrItalic));
            f.setUnderline(flag(d.lfUnderline, kPrUnderline));
            flag(d.lfOutline, kPrOutline);
            flag(d.lfShadow, kPrShadow);
            if (flag(d.lfCondensed, kPrCondensed))
                f.setStretch(QFont::Condensed);
            // Runs after the condensed test, so extended wins when both are set.
            if (flag(d.lfExtended, kPrExtended))
                f.setStretch(QFont::Expanded);
            e->icFont = madeFont(f, int16_t(height), style);
        }
    }
    // Mostly the font already active: compared first, as assigning costs two atomic counts each.
    if (e->dcFont != e->icFont)
        e->dcFont = e->icFont;
    if (activeICFont_ != e->icFont)
        activeICFont_ = e->icFont;
    if (activeDCFont_ != e->icFont)
        activeDCFont_ = e->icFont;
    return e->icFont;
}

// Shares one FONT among equal requests, across entries and jobs, so that its cached widths survive
// the table. A change of the installed fonts drops the list, as the widths may then be wrong. Off
// the main thread each call makes its own FONT.
FontRef FontManager::madeFont(const QFont& font, int16_t ptSize, uint8_t style) {
    constexpr size_t kKept = 32;
    const uint64_t generation = fontGeneration();
    if (generation == 0)
        return std::make_shared<FONT>(font, ptSize, style);
    if (madeGeneration_ != generation) {
        made_.clear();
        madeGeneration_ = generation;
    }
    for (const FontRef& f : made_)
        if (f->ptSize == ptSize && f->fStyle == style && f->font == font &&
            f->font.kerning() == font.kerning() && f->font.hintingPreference() == font.hintingPreference())
            return f;
    // The oldest of the 32 leaves the list; entries that still hold it keep it alive through their
    // shared pointer.
    if (made_.size() >= kKept)
        made_.erase(made_.begin());
    made_.push_back(std::make_shared<FONT>(font, ptSize, style));
    return made_.back();
}

void FontManager::DeactivateFonts() {
    activeICFont_.reset();
    activeDCFont_.reset();
}

// Does not activate: the result is null until the font has been activated, and again after
// FreeHFONTs or ModifyFont.
FontRef FontManager::GetIC_HFONT(uint16_t id) const {
    const FontCacheEntry* e = entryForId(id);
    return e ? e->icFont : nullptr;
}

FontRef FontManager::GetDC_HFONT(uint16_t id) const {
    const FontCacheEntry* e = entryForId(id);
    return e ? e->dcFont : nullptr;
}

// The id stays valid. Dropping the made fonts and the metrics forces both to be built again from
// the new description; otherwise text would go on being measured with the old font.
bool FontManager::ModifyFont(const PRLOGFONT& description, uint16_t id) {
    FontCacheEntry* e = entryForId(id);
    if (!e)
        return false;
    e->prLogFont = description;
    e->icFont.reset();
    e->dcFont.reset();
    e->textMetrics.reset();
    return true;
}

// The description is unchanged, so the cached metrics may stay and the next activation makes the
// fonts again. The active fonts are dropped whichever entry they belong to.
bool FontManager::FreeHFONTs(uint16_t id) {
    FontCacheEntry* e = entryForId(id);
    if (!e)
        return false;
    e->icFont.reset();
    e->dcFont.reset();
    DeactivateFonts();
    return true;
}

// FreeHFONTs goes first because it also checks the id: success proves that the table exists, so it
// can be walked here.
bool FontManager::FreeCacheEntry(uint16_t id) {
    if (!FreeHFONTs(id))
        return false;
    for (auto& slot : cache_->slots)
        if (slot && slot->id == id)
            slot.reset();
    return true;
}

void FontManager::ClearFontCache() {
    if (!cache_)
        return;
    // Freeing an entry while walking is fine because the cursor has already moved past its slot.
    for (uint16_t id = GetFirstFont(); id != 0; id = GetNextFont())
        FreeCacheEntry(id);
    cache_.reset();
    DeactivateFonts();
}

// Packs the size in pixels, height in the upper 16 bits and width in the lower. Each is cut to a
// whole number and clamped to 65535, so neither spills into the other: 14.6 high and 120.9 wide
// gives 14 << 16 | 120. Leaves the font active.
uint32_t FontManager::GetTextExtent(const char* text, int32_t length, uint16_t id) {
    if (!text || length <= 0)
        return 0;
    const FontRef font = ActivateFont(id);
    if (!font)
        return 0;
    const auto height = uint32_t(std::clamp(std::trunc(font->lineHeight()), 0.0, 65535.0));
    const auto width =
        uint32_t(std::clamp(std::trunc(PrintTextWidth(*font, utf8Text(text, length))), 0.0, 65535.0));
    return height << 16 | width;
}

// Answers from the cheap bounds where they settle it and lays the text out only when the limit
// falls between them. With bounds of 10 and 170 dims, a limit of 200 fits and one of 5 does not,
// while 100 needs the exact width. No value means an unknown id.
std::optional<bool> FontManager::TextFitsDim(const char* text, int32_t length, uint16_t id,
                                             int32_t widthDim) {
    if (text && length > 0) {
        if (const FONT* font = ActiveFontRef(id).get()) {
            // The same steps as GetTextExtent's width, on each bound: every step keeps the order.
            const int32_t density = xDensity();
            const double overhang = font->font.italic() ? (font->ascent() + 2) / 3 : 0.0;
            const auto dim = [&](double advance) {
                return ElementsToDim(int32_t(std::clamp(std::trunc(advance + overhang), 0.0, 65535.0)),
                                     density);
            };
            double low = 0, high = 0;
            if (font->advanceBounds(text, length, &low, &high)) {
                if (dim(high) <= widthDim)
                    return true;
                if (dim(low) > widthDim)
                    return false;
            }
        }
    }
    const std::optional<D_POINT> extent = GetTextExtentDim(text, length, id);
    return extent ? std::optional<bool>(extent->x <= widthDim) : std::nullopt;
}

// The id is checked first, since a plain extent of 0 could not tell an unknown font from an empty
// text. Width and height use their own densities, which may differ.
std::optional<D_POINT> FontManager::GetTextExtentDim(const char* text, int32_t length, uint16_t id) {
    if (!entryForId(id))
        return std::nullopt;
    const uint32_t extent = GetTextExtent(text, length, id);
    return D_POINT{ElementsToDim(int32_t(extent & 0xFFFF), xDensity()),
                   ElementsToDim(int32_t(extent >> 16), yDensity())};
}

// Measured once per entry and kept until ModifyFont, so repeated calls for line heights cost only
// the lookup.
std::optional<FontInfo> FontManager::GetTextMetrics(uint16_t id) {
    FontCacheEntry* e = entryForId(id);
    if (!e)
        return std::nullopt;
    if (!e->textMetrics) {
        const FontRef font = ActivateFont(id);
        if (!font)
            return std::nullopt;
        const QFontMetricsF& m = font->metrics();
        e->textMetrics =
            FontInfo{trunc16(m.ascent()), trunc16(m.descent()), trunc16(m.maxWidth()), trunc16(m.leading())};
    }
    return e->textMetrics;
}

// The line height in dims, with 3 pixels added before the conversion: ascent 12, descent 3 and
// leading 0 make 18 pixels, a quarter inch at 72 per inch. An unknown font gets the standard line,
// and the device default font never gets less than it.
int32_t FontManager::GetFontHeight(uint16_t id) {
    const std::optional<FontInfo> info = GetTextMetrics(id);
    if (!info)
        return kDimLine;
    const int32_t dim =
        PR_xn_over_d(info->ascent + info->descent + info->leading + 3, kDimPerInch, yDensity());
    if (GetUserFont(id) == kUserFontDeviceDefault)
        return std::max(dim, kDimLine);
    return dim;
}

// Returns how many characters from the start fit the width, counted in characters and not in
// bytes; 0 when not even the first fits, -1 when the font is unknown.
int32_t FontManager::HowMuchText(const char* text, uint16_t id, int32_t width) {
    const QString s = text ? QString::fromUtf8(text) : QString();
    if (s.isEmpty())
        return 0;
    // Character boundaries (a surrogate pair is one character).
    std::vector<qsizetype> ends;
    // Notes where each character ends in UTF-16 units. For a letter, a surrogate pair and another
    // letter the ends are 1, 3 and 4, so no prefix cuts a pair in half.
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!(s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()))
            ends.push_back(i + 1);
    // Tries the whole text first and shortens it by one character at a time, so text that fits
    // costs one measurement and the first prefix that fits is the longest.
    for (auto n = qsizetype(ends.size()); n >= 1; --n) {
        const QByteArray prefix = s.left(ends[size_t(n - 1)]).toUtf8();
        const std::optional<D_POINT> extent =
            GetTextExtentDim(prefix.constData(), int32_t(prefix.size()), id);
        if (!extent)
            return -1;
        if (extent->x <= width)
            return int32_t(n);
    }
    return 0;
}

// The table has a single cursor, so a second walk started inside the first one would move it.
uint16_t FontManager::GetFirstFont() {
    iterCursor_ = 0;
    return GetNextFont();
}

uint16_t FontManager::GetNextFont() {
    if (!cache_)
        return 0;
    for (; iterCursor_ < FontCache::capacity; ++iterCursor_) {
        if (const auto& slot = cache_->slots[iterCursor_]) {
            ++iterCursor_; // past the slot returned, so a walk that keeps its fonts ends
            return slot->id;
        }
    }
    return 0;
}

// ---- Config and stock fonts -----------------------------------------------------------------------------

uint16_t FontManager::GetCFGFont(uint16_t printerNum, PR_USER_FONT_TYPE element) {
    if (!IsUserFontElement(element))
        return 0;
    // Elements have negative values, so each printer gets a block of codes of its own: printer 2
    // with an element of value -3 gives 2 * 5 + 3 = 13. The result is cut to 16 bits.
    return uint16_t(uint32_t(printerNum) * 5 + uint32_t(-element));
}

WPR_FONT FontManager::MapUserFontToStockFont(PR_USER_FONT_TYPE element) {
    switch (element) {
    case kUserFontData:
        return kStockFontData;
    case kUserFontAddress:
        return kStockFontAddress;
    case kUserFontTitle:
        return kStockFontTitle;
    // Labels and footers share one stock font, so the mapping cannot be turned back.
    case kUserFontLabel:
    case kUserFontFooter:
        return kStockFontLabel;
    default:
        return kNoStockFont;
    }
}

// The record is a 16-bit version of 0, the height as 32 bits at 2, eight flag bytes at 6 and the
// face name from 14. It is always written little-endian. LoadConfigFont reads the same offsets, so
// both must change together.
bool FontManager::StoreConfigFont(uint16_t code, const PRLOGFONT* d) {
    if (code == 0xFFFF || !d)
        return false;
    QByteArray bytes(kConfigFontRecordSize, '\0');
    char* p = bytes.data();
    qToLittleEndian<int16_t>(0, p);
    qToLittleEndian<int32_t>(d->lfHeight, p + 2);
    const uint8_t flags[8] = {d->lfWeight,  d->lfItalic, d->lfUnderline, d->lfStrikeOut,
                              d->lfOutline, d->lfShadow, d->lfCondensed, d->lfExtended};
    std::memcpy(p + 6, flags, 8);
    std::memcpy(p + 14, d->lfFaceName, sizeof d->lfFaceName);
    p[kConfigFontRecordSize - 1] = 0; // the name always ends within its bytes
    return WritePrintData(kPrintDataFont, code, BLOB(kByteOrderLittle, bytes));
}

bool FontManager::StoreConfigFont(uint16_t printerNum, PR_USER_FONT_TYPE element, const PRLOGFONT* d) {
    if (!IsUserFontElement(element))
        return false;
    const uint16_t code = GetCFGFont(printerNum, element);
    // This code cannot be stored under, and the call reports success without writing.
    if (code == 0xFFFF)
        return true;
    return StoreConfigFont(code, d);
}

// Reads a record of either byte order. False means that there is none or that it was unusable; out
// is written only on success.
bool FontManager::LoadConfigFont(uint16_t code, PRLOGFONT* out) {
    const std::optional<BLOB> blob = ReadPrintData(kPrintDataFont, code);
    if (!blob)
        return false;
    PRLOGFONT d;
    bool usable = blob->length() == kConfigFontRecordSize;
    if (usable) {
        const char* p = blob->bytes();
        const bool big = blob->byteOrder() >= kByteOrderBig;
        const int16_t version = big ? qFromBigEndian<int16_t>(p) : qFromLittleEndian<int16_t>(p);
        d.lfHeight = big ? qFromBigEndian<int32_t>(p + 2) : qFromLittleEndian<int32_t>(p + 2);
        uint8_t flags[8];
        std::memcpy(flags, p + 6, 8);
        d.lfWeight = flags[0], d.lfItalic = flags[1], d.lfUnderline = flags[2], d.lfStrikeOut = flags[3];
        d.lfOutline = flags[4], d.lfShadow = flags[5], d.lfCondensed = flags[6], d.lfExtended = flags[7];
        std::memcpy(d.lfFaceName, p + 14, sizeof d.lfFaceName);
        d.lfFaceName[sizeof d.lfFaceName - 1] = 0;
        QString face = d.faceName();
        if (face == QLatin1String("monaco"))
            face = QStringLiteral("Monaco");
        d.setFaceName(face);
        usable = version == 0 && !face.isEmpty() && PrintFontExists(face);
    }
    if (!usable) {
        // The bad record is deleted, so later loads go straight to the stock font until a new one
        // is stored.
        DeletePrintData(kPrintDataFont, code);
        return false;
    }
    // A stored height outside 6 to 128 is pulled to the nearer end, not rejected: 200 becomes 128.
    d.lfHeight = std::clamp(d.lfHeight, 6, 128);
    if (out)
        *out = d;
    return true;
}

// Prefers the stored font and falls back to the stock font of the element. The code is returned in
// both cases, so a result above 0 does not prove that anything is stored; 0 means that the element
// is no user font or has no stock font to fall back on.
uint16_t FontManager::LoadConfigFont(uint16_t printerNum, PR_USER_FONT_TYPE element, PRLOGFONT* out) {
    const uint16_t code = GetCFGFont(printerNum, element);
    if (code == 0)
        return 0;
    PRLOGFONT d;
    if (LoadConfigFont(code, &d) && d.lfHeight != 0) {
        if (out)
            *out = d;
        return code;
    }
    const std::optional<PRLOGFONT> stock = LoadStockFontFromResources(MapUserFontToStockFont(element));
    if (!stock)
        return 0;
    if (out)
        *out = *stock;
    return code;
}

std::optional<PRLOGFONT> FontManager::LoadStockFontFromResources(WPR_FONT stock) {
    // Stock values 2 to 20 map to the resources 110 to 128.
    const int16_t id = stock >= 2 && stock <= 20 ? int16_t(108 + stock) : 0;
    const CarbonResourceMgr::Resource r(CarbonResourceMgr::fourCC("Stok"), id);
    // Four bytes of height and eight flag bytes come before the name, so 13 bytes are the least
    // that reach it.
    if (!r.Exists() || r.GetSize() < 13)
        return std::nullopt;
    PRLOGFONT d;
    d.lfHeight = static_cast<int>(r);
    // Stored order: bold, italic, outline, underline, strike-out, shadow, condensed, extended.
    auto byte = [&](int i) { return static_cast<uint8_t>(static_cast<unsigned char>(r + (4 + i))); };
    d.lfWeight = byte(0), d.lfItalic = byte(1), d.lfOutline = byte(2), d.lfUnderline = byte(3);
    d.lfStrikeOut = byte(4), d.lfShadow = byte(5), d.lfCondensed = byte(6), d.lfExtended = byte(7);
    d.setFaceName((r + 12).GetNSString());
    return d;
}

// Reuse is off so that the font gets an entry of its own; a shared one would carry the device
// default tag, and its minimum line height, over to another font. Later calls find it by the tag.
uint16_t FontManager::InstallDeviceDefaultFont() {
    if (const FontCacheEntry* e =
            entryWhere([](const FontCacheEntry& e) { return e.userFont == kUserFontDeviceDefault; }))
        return e->id;
    PRLOGFONT d;
    d.lfHeight = 10;
    d.setFaceName(QStringLiteral("Helvetica"));
    const uint16_t id = InstallFont(d, std::nullopt, DEFAULT_PR_COLOR, false);
    if (id != 0)
        SetUserFont(kUserFontDeviceDefault, id);
    return id;
}

PRLOGFONT FontManager::PointsToPixelsIC(const PRLOGFONT& d) const {
    PRLOGFONT scaled = d;
    // Points become printer pixels by the vertical density: 12 points at 300 per inch are 12 * 300
    // / 72 = 50.
    scaled.lfHeight = PR_xn_over_d(d.lfHeight, yDensity(), 72);
    return scaled;
}

PRLOGFONT FontManager::PointsToPixelsDC(const PRLOGFONT& d) const {
    return PointsToPixelsIC(d);
}

bool FontManager::HFontToLogFont(const FONT& font, PRLOGFONT* out, bool) {
    if (!out)
        return true;
    out->setFaceName(font.font.family());
    out->lfWeight = (font.fStyle & kPrBold) ? 1 : 0;
    out->lfItalic = (font.fStyle & kPrItalic) ? 1 : 0;
    out->lfUnderline = (font.fStyle & kPrUnderline) ? 1 : 0;
    out->lfOutline = (font.fStyle & kPrOutline) ? 1 : 0;
    out->lfShadow = (font.fStyle & kPrShadow) ? 1 : 0;
    out->lfCondensed = (font.fStyle & kPrCondensed) ? 1 : 0;
    out->lfExtended = (font.fStyle & kPrExtended) ? 1 : 0;
    return true;
}

// Empty text is 0 wide even outside a job; no value means that no job's fonts exist or that the id
// is unknown. The length goes along because a view need not end in a zero byte.
std::optional<int32_t> PrintTextWidthDim(std::string_view text, uint16_t font) {
    if (text.empty())
        return 0;
    if (!gPrintMgr || !gPrintMgr->fontManager)
        return std::nullopt;
    const auto e = gPrintMgr->fontManager->GetTextExtentDim(text.data(), int32_t(text.size()), font);
    return e ? std::optional<int32_t>(e->x) : std::nullopt;
}
