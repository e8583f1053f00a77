/*
 * Keeps the fonts, pens, brushes and colours used for drawing in static tables and hands out
 * 16-bit numbers for them. CQ_Init has to run first, with the application object in place: it
 * empties the tables and creates the stock objects in an order that decides their numbers. Fonts,
 * pens and brushes live in ObjectTable, which spends fresh numbers before it reuses erased ones,
 * while colours reuse a freed element at once. A colour makes its pen and brush on first request,
 * owns them, and drops them when it changes or is destroyed. Lookups answer with copies, or with
 * nothing for an unknown number.
 */
#include "printing/engine/DrawingObjects.h"

#include "core/base/ErrorHandler.h"
#include "printing/engine/PrintFonts.h"
#include "records/RGBColor.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The highest number a 16-bit counter can give.
constexpr uint32_t kLastNumber = 0xFFFF;
// No number is held back.
constexpr uint32_t kNoReserved = kLastNumber + 1;

// A table of numbered objects. Numbers come from a 16-bit counter that never goes down. Once the counter
// has run out, the lowest empty slot above the stock objects is reused, so that a long session never
// wraps onto the stock objects; with no slot left the answer is none.
template <class T>
class ObjectTable {
public:
    // preIncrement: the counter is increased, then used (the first number is 1); else used, then
    // increased (the first number is 0). reserved: a number never handed out (kNoReserved when none).
    ObjectTable(const char* kind, bool preIncrement, uint32_t reserved)
        : kind_(kind), preIncrement_(preIncrement), reserved_(reserved) {}

    // Starts the numbering afresh, so numbers handed out earlier may come to mean other objects.
    // The kind, counting mode and reserved number stay.
    void reset() {
        slots_.clear();
        next_ = 0;
        exhausted_ = false;
        lastStock_ = 0;
        reuseFrom_ = 1;
    }
    // Everything stored so far is stock: it is never handed out again.
    void markStock() {
        // The highest stock number is the last slot. In a table that counts from 1, slot 0 stays
        // empty, so six stock brushes make seven slots and reuse starts at 7.
        lastStock_ = uint16_t(std::min<std::size_t>(slots_.empty() ? 0 : slots_.size() - 1, kLastNumber));
    }
    // Moves the counter and leaves the slots alone; numbers in use are still skipped by free(). At
    // 0xFFFF a table that counts from 0 has one number left, while one that increases first has
    // run out.
    void setCounter(uint32_t next) {
        next_ = std::min(next, kLastNumber);
        exhausted_ = false;
    }

    std::optional<uint16_t> store(T value) {
        const std::optional<uint16_t> id = nextNumber();
        if (!id)
            return std::nullopt;
        // Growing may move the slots, so a pointer from find must not be kept across a store.
        if (*id >= slots_.size())
            slots_.resize(std::size_t(*id) + 1);
        slots_[*id] = std::move(value);
        return id;
    }
    // Unknown numbers and slots already empty are ignored, so erasing twice does no harm to the
    // search position.
    void erase(uint16_t id) {
        if (id >= slots_.size() || !slots_[id])
            return;
        slots_[id].reset();
        // The slot is not reused while the counter still has numbers; this only makes sure the
        // later search starts low enough to find it.
        reuseFrom_ = std::min<uint32_t>(reuseFrom_, id);
    }
    const T* find(uint16_t id) const { return id < slots_.size() && slots_[id] ? &*slots_[id] : nullptr; }

private:
    // Slots past the end of the vector count as free, since store grows it to reach them.
    bool free(uint32_t id) const { return id != reserved_ && (id >= slots_.size() || !slots_[id]); }

    // Works in two stages: the counter first, then a search for erased slots once the counter has
    // passed 0xFFFF. It picks a number without filling the slot, which store does right after.
    std::optional<uint16_t> nextNumber() {
        while (!exhausted_) {
            const uint32_t candidate = preIncrement_ ? next_ + 1 : next_;
            if (candidate > kLastNumber) {
                exhausted_ = true;
                break;
            }
            // Advances before the number is tested, so one that is taken or reserved is passed
            // over for good and the loop moves on. In a table that increases first, next_ is the
            // last number tried; in the other it is the next to try.
            next_ = preIncrement_ ? candidate : candidate + 1;
            if (free(candidate))
                return uint16_t(candidate);
        }
        // No slot between the stock objects and reuseFrom_ is free, so the search may start there:
        // erase lowers the mark, a find raises it. The lower bound also keeps an erased stock slot
        // from being given to something else.
        for (uint32_t id = std::max<uint32_t>(reuseFrom_, uint32_t(lastStock_) + 1); id <= kLastNumber;
             ++id) {
            if (free(id)) {
                reuseFrom_ = id + 1;
                return uint16_t(id);
            }
        }
        // A full table is then not searched again on later calls until an erase lowers the mark.
        reuseFrom_ = kLastNumber + 1;
        TF_ERROR_TEXT(kDrawingTableFull, 0, 1,
                      QStringLiteral("No %1 number is left to hand out.").arg(QString::fromLatin1(kind_)));
        return std::nullopt;
    }

    const char* kind_;
    bool preIncrement_;
    uint32_t reserved_;
    // An empty optional is a number not in use; the index is the number itself.
    std::vector<std::optional<T>> slots_;
    uint32_t next_ = 0;
    bool exhausted_ = false;
    uint16_t lastStock_ = 0;
    uint32_t reuseFrom_ = 1;
};

// Numbers into the font table, and the metrics CQ_Init measures once on the small system font.
struct StockFonts {
    uint16_t plain = 0;
    uint16_t inactiveListItems = 0;
    uint16_t bold = 0;
    uint16_t italic = 0;
    uint16_t normalSystem = 0;
    uint16_t smallSystem = 0;
    FontMetricsRec metrics;
};

// Fonts count from 0, so the font CQ_Init stores first is number 0. Pens and brushes count from 1,
// which leaves 0 to mean none. The brush table never gives out kLightGreyBrush, because
// CQ_GetPeloraBrush answers it for a colour that has no table entry.
struct Tables {
    ObjectTable<MFontInfo> fonts{"font", false, kNoReserved};
    ObjectTable<MLogPen> pens{"pen", true, kNoReserved};
    ObjectTable<MLogBrush> brushes{"brush", true, kLightGreyBrush};
    std::vector<ColorListElement> colors;
    // Must equal the number of elements whose used is false; CQ_CreatePeloraColor relies on
    // finding one whenever this is above 0.
    std::size_t freeColors = 0; // elements not in use, so that a full table is not searched
    StockFonts stock;
};

Tables& tables() {
    static Tables t;
    return t;
}

// Also answers elements that were destroyed; usedElement leaves those out. The pointer holds until
// the colour table grows.
ColorListElement* element(int16_t id) {
    auto& colors = tables().colors;
    return id >= 0 && std::size_t(id) < colors.size() ? &colors[std::size_t(id)] : nullptr;
}

ColorListElement* usedElement(int16_t id) {
    ColorListElement* e = element(id);
    return e && e->used ? e : nullptr;
}

QColor lightGrey() {
    return tfColorWithRGBRed(0xD000, 0xD000, 0xD000);
}

QColor grey(uint16_t level) {
    return tfColorWithRGBRed(level, level, level);
}

// Towards zero and held in the 16-bit range, with 0 for NaN or infinity: 12.9 gives 12.
int16_t truncated(double value) {
    if (!std::isfinite(value))
        return 0;
    return int16_t(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

// A font whose size was set in points has a pixelSize() of -1; QFontInfo then gives the size of
// the font really used.
int pixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

MLogFont description(const QString& face, double height, int32_t weight, uint8_t italic) {
    MLogFont d;
    d.lfFaceName = face;
    d.lfHeight = height;
    d.lfWeight = weight;
    d.lfItalic = italic;
    return d;
}

// 0 is what CQ_MCreateFontIndirect answers when it fails; it is replaced by 1, the first font
// CQ_Init creates through that call.
uint16_t atLeastOne(uint16_t font) {
    return font == 0 ? 1 : font;
}

} // namespace

// ---- Start-up ------------------------------------------------------------------------------------------

QFont DrawingUserFont() {
    return QGuiApplication::font();
}

// Answers the number of the last colour made. Twelve colours are created in an empty table, so
// that is 11.
int16_t CQ_Init() {
    Tables& t = tables();
    t.fonts.reset();
    t.pens.reset();
    t.brushes.reset();
    t.colors.clear();
    t.freeColors = 0;
    t.stock = {};

    QFont userFont = DrawingUserFont();
    userFont.setPixelSize(9);
    // Stored directly, as the first entry, so it gets number 0. That is also the number font
    // creation falls back to when the table is full.
    t.fonts.store(MFontInfo{userFont, 0});

    // The order fixes the numbers: white 1, the three greys 2 to 4, black 5, hollow 6. A brush
    // inserted before these would shift those after it, while CQ_GetPeloraBrush answers constants
    // without looking at the table.
    CQ_MCreateBrushIndirect({QColor(Qt::white), kBrushStyleSolid, 0});
    CQ_MCreateBrushIndirect({grey(0xC000), kBrushStyleSolid, 0});
    CQ_MCreateBrushIndirect({grey(0x8000), kBrushStyleSolid, 0});
    CQ_MCreateBrushIndirect({grey(0x4000), kBrushStyleSolid, 0});
    CQ_MCreateBrushIndirect({QColor(Qt::black), kBrushStyleSolid, 0});
    CQ_MCreateBrushIndirect({QColor(Qt::black), kBrushStyleHollow, 0});
    t.brushes.markStock();

    // Null, black and white become 1, 2 and 3; as with the brushes, the order must not change.
    CQ_MCreatePenIndirect({QColor(Qt::black), QSizeF(1, 1), kPenStyleNull});
    CQ_MCreatePenIndirect({QColor(Qt::black), QSizeF(1, 1), kPenStyleSolid});
    CQ_MCreatePenIndirect({QColor(Qt::white), QSizeF(1, 1), kPenStyleSolid});
    t.pens.markStock();

    // There is no such face on this desktop, so these fall to the user font of the size.
    const QString face = QStringLiteral("Lucida Grande");
    t.stock.plain = CQ_MCreateFontIndirect(description(face, 11, 0, 0));
    t.stock.inactiveListItems = CQ_MCreateFontIndirect(description(face, 11, 0, 0));
    t.stock.bold = CQ_MCreateFontIndirect(description(face, 11, 1, 0));
    t.stock.italic = CQ_MCreateFontIndirect(description(face, 11, 0, 1));
    t.stock.plain = atLeastOne(t.stock.plain);
    t.stock.bold = atLeastOne(t.stock.bold);
    t.stock.italic = atLeastOne(t.stock.italic);

    const QFont general = DrawingUserFont();
    const int normalSize = pixelSizeOf(general);
    // The smallest readable font may be set larger than the general one; the small font is then
    // held to the normal size.
    const int smallSize =
        std::min(normalSize, pixelSizeOf(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont)));
    t.stock.normalSystem = CQ_MCreateFontIndirect(description(general.family(), normalSize, 0, 0));
    t.stock.smallSystem = CQ_MCreateFontIndirect(description(general.family(), smallSize, 0, 0));
    t.fonts.markStock();

    const QFontMetricsF metrics(CQ_fontWithPeloraID(t.stock.smallSystem).value_or(general));
    // The height is cut after adding, so it can be one more than the cut parts together: an ascent
    // of 11.6 and a descent of 3.5 give 15, 11 and 3. The fifth value is half the widest
    // character.
    t.stock.metrics = FontMetricsRec{truncated(metrics.ascent() + metrics.descent()),
                                     truncated(metrics.ascent()),
                                     truncated(metrics.descent()),
                                     truncated(metrics.leading()),
                                     truncated(metrics.maxWidth() / 2),
                                     truncated(metrics.maxWidth())};

    // Colours are numbered from 0 in this order, and code that tests for fixed numbers depends on
    // it. The system colours among them are read from the palette now, so a later palette change
    // does not reach them until this runs again.
    CQ_CreatePeloraColor(QColor(Qt::black), 1);
    CQ_CreatePeloraColor(grey(40960), 1);
    CQ_CreatePeloraColor(grey(0xD000), 0);
    CQ_CreatePeloraColor(grey(0xE8E8), 0);
    CQ_CreatePeloraColor(grey(0xEEEE), 0);
    CQ_CreatePeloraColor(SystemControlTextColor(), 1);
    CQ_CreatePeloraColor(QColor(Qt::white), 0);
    CQ_CreatePeloraColor(SystemTextColor(), 1);
    CQ_CreatePeloraColor(QColor(Qt::blue), 1);
    CQ_CreatePeloraColor(QColor(Qt::red), 1);
    CQ_CreatePeloraColor(SystemDisabledControlTextColor(), 1);
    return CQ_CreatePeloraColor(tfColorWithRGBRed(60671, 62207, 65023), 0);
}

uint16_t PeloraFontPlain() {
    return tables().stock.plain;
}
uint16_t InactiveListItemsFont() {
    return tables().stock.inactiveListItems;
}
uint16_t PeloraFontBold() {
    return tables().stock.bold;
}
uint16_t PeloraFontItalic() {
    return tables().stock.italic;
}
uint16_t NormalSystemFont() {
    return tables().stock.normalSystem;
}
uint16_t SmallSystemFont() {
    return tables().stock.smallSystem;
}
const FontMetricsRec& FontMetricsPlain() {
    return tables().stock.metrics;
}

// ---- Colours -------------------------------------------------------------------------------------------

int16_t CQ_CreatePeloraColor(const QColor& color, int32_t monoColor) {
    Tables& t = tables();
    auto& colors = t.colors;
    std::size_t index = 0;
    if (t.freeColors > 0) {
        // Searches from the end, so the highest free number is reused first. freeColors above 0
        // promises a match; without one the index below would wrap around.
        auto freeOne =
            std::find_if(colors.rbegin(), colors.rend(), [](const ColorListElement& e) { return !e.used; });
        // Turns the reverse iterator into an index: with 15 elements and a free one at 12, the
        // distance to rend is 13, so the index is 12.
        index = std::size_t(std::distance(freeOne, colors.rend()) - 1);
        --t.freeColors;
    } else {
        // Colour numbers are signed 16-bit: past 32767 a number would read as one of the special colours.
        if (colors.size() > 0x7FFF) {
            TF_ERROR_TEXT(kDrawingTableFull, 0, 1, QStringLiteral("No colour number is left to hand out."));
            return kNoColor;
        }
        index = colors.size();
        colors.emplace_back();
    }
    // Starts with no brush and no pen, made later on request, and marked as changed, so the first
    // CQ_IsSameColor on a reused number answers false.
    colors[index] = ColorListElement{color, monoColor, 0, 0, true, true};
    return int16_t(index);
}

// The special colours become ordinary elements that can be changed and destroyed. An unknown
// number answers 0, which is black after CQ_Init. The copy gets its own pen and brush later, so
// destroying one colour leaves the other's alone.
int16_t CQ_DuplicatePeloraColor(int16_t id) {
    if (id == kWhiteColor)
        return CQ_CreatePeloraColor(QColor(Qt::white), 0);
    if (id == kBlackColor || id == kNoColor)
        return CQ_CreatePeloraColor(QColor(Qt::black), 1);
    const ColorListElement* e = usedElement(id);
    if (!e)
        return 0;
    const ColorListElement copy = *e; // the table may move when it grows
    return CQ_CreatePeloraColor(copy.color, copy.monoColor);
}

int16_t CQ_SetPeloraColor(int16_t id, const QColor& color, int32_t monoColor) {
    ColorListElement* e = usedElement(id);
    if (!e)
        return kNoColor;
    // A fixed colour is never altered; a new one is made instead, so the caller has to go on with
    // the number answered, not the one passed in.
    if (id <= kLastFixedColor)
        return CQ_CreatePeloraColor(color, monoColor);
    // The stored brush and pen carry the old colour. With both numbers at 0 the next request makes
    // them anew in the new colour, so numbers fetched before this call must not be used
    // afterwards.
    CQ_MDestroyBrush(e->hBrush);
    CQ_MDestroyPen(e->hPen);
    e->hBrush = 0;
    e->hPen = 0;
    e->color = color;
    e->monoColor = monoColor;
    e->colorChanged = true;
    return id;
}

void CQ_DestroyPeloraColor(int16_t id) {
    // Fixed colours stay for the whole session, and negative special numbers have no element to
    // free.
    if (id <= kLastFixedColor)
        return;
    ColorListElement* e = element(id);
    if (!e)
        return;
    CQ_MDestroyBrush(e->hBrush);
    CQ_MDestroyPen(e->hPen);
    // Counted only on the change from used to unused; destroying the same number twice would
    // otherwise make freeColors promise an element that is not there.
    if (e->used)
        ++tables().freeColors;
    e->used = false;
    e->colorChanged = true;
    e->hBrush = 0;
    e->hPen = 0;
    e->color = QColor(Qt::black);
}

// Answers a valid colour whatever the number: specials are tested before the table, and other
// negative, unknown or destroyed numbers give black.
QColor CQ_colorWithPeloraColor(int16_t id) {
    if (id == kWhiteColor)
        return QColor(Qt::white);
    if (id == kLightGreyColor)
        return lightGrey();
    if (id < 0)
        return QColor(Qt::black);
    const ColorListElement* e = usedElement(id);
    return e ? e->color : QColor(Qt::black);
}

// Tells whether a number still stands for the colour it had at the last call. Number 0 and the
// negative specials are never reported as the same.
bool CQ_IsSameColor(int16_t a, int16_t b) {
    if (a != b || a <= 0)
        return false;
    ColorListElement* e = element(a);
    if (!e)
        return false;
    // Asking clears the mark: after CQ_SetPeloraColor changes a colour, the first call with its
    // number answers false and the next true. Two callers asking about one number would therefore
    // take the answer from each other.
    if (e->colorChanged) {
        e->colorChanged = false;
        return false;
    }
    return true;
}

// Indices 1 to 18 have a colour; others answer an invalid QColor, for which CQ_MCreateSolidBrush
// and CQ_MCreatePen give 0 and IS_BLACK gives true.
QColor CQ_GetRGBForColor(int32_t index) {
    switch (index) {
    case 1:
        return QColor(Qt::white);
    case 2:
        return QColor(Qt::black);
    case 3:
        return tfColorWithRGBRed(0xC000, 0xC000, 0xC000);
    case 4:
        return tfColorWithRGBRed(0x8000, 0x8000, 0x8000);
    case 5:
        return QColor(Qt::red);
    case 6:
        return tfColorWithRGBRed(0x8000, 0, 0);
    case 7:
        return QColor(Qt::yellow);
    case 8:
        return tfColorWithRGBRed(0x8000, 0x8000, 0);
    case 9:
        return tfColorWithRGBRed(0, 0xFFFF, 0);
    case 10:
        return tfColorWithRGBRed(0, 0x8000, 0);
    case 11:
        return tfColorWithRGBRed(0, 0xFFFF, 0xFFFF);
    case 12:
        return tfColorWithRGBRed(0, 0x8000, 0x8000);
    case 13:
        return QColor(Qt::blue);
    case 14:
        return tfColorWithRGBRed(0, 0, 0x8000);
    case 15:
        return tfColorWithRGBRed(0xFFFF, 0, 0xFFFF);
    case 16:
        return tfColorWithRGBRed(0x8000, 0, 0x8000);
    case 17:
        return tfColorWithRGBRed(0xFFFF, 0xFFFF, 0xC000);
    case 18:
        return tfColorWithRGBRed(0xFFFF, 0xFFFF, 0x8000);
    default:
        return QColor();
    }
}

void SetRGB(QColor* destination, uint16_t red, uint16_t green, uint16_t blue) {
    if (destination)
        *destination = tfColorWithRGBRed(red, green, blue);
}

void GlueSetRGB(QColor* destination, uint16_t red, uint16_t green, uint16_t blue) {
    SetRGB(destination, red, green, blue);
}

void PR_SET_WHITE(QColor* destination) {
    if (destination)
        *destination = QColor(Qt::white);
}

void PR_SET_BLACK(QColor* destination) {
    if (destination)
        *destination = QColor(Qt::black);
}

// An unset colour counts as black, matching the text drawing, which uses black for an invalid
// colour.
bool IS_BLACK(const QColor& color) {
    return !color.isValid() || isEqualColor(color, QColor(Qt::black));
}

bool PR_IS_BLACK(const QColor& color) {
    return IS_BLACK(color);
}

bool GLUE_COLOR_COMPARE(const QColor& a, const QColor& b) {
    return isEqualColor(a, b);
}

// Unlike the other lookups this also answers a destroyed element, so the caller has to look at its
// used field.
std::optional<ColorListElement> CQ_ColorElement(int16_t id) {
    const ColorListElement* e = element(id);
    return e ? std::optional<ColorListElement>(*e) : std::nullopt;
}

// Reads the palette at each call, unlike the numbered system colours, which keep what CQ_Init
// found.
QColor SystemControlTextColor() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
}

QColor SystemTextColor() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Text);
}

QColor SystemDisabledControlTextColor() {
    return QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
}

QColor SystemHighlightColor(bool active) {
    return QGuiApplication::palette().color(active ? QPalette::Active : QPalette::Inactive,
                                            QPalette::Highlight);
}

QColor SystemRowStripeColor(bool alternate) {
    return QGuiApplication::palette().color(QPalette::Active,
                                            alternate ? QPalette::AlternateBase : QPalette::Base);
}

// ---- Pens ----------------------------------------------------------------------------------------------

uint16_t CQ_MCreatePenIndirect(const MLogPen& pen) {
    MLogPen stored = pen;
    // A null pen has no extent whatever the caller passes; the stock one is given 1 by 1 and
    // stored as 0 by 0.
    if (stored.style == kPenStyleNull)
        stored.size = QSizeF(0, 0);
    return tables().pens.store(std::move(stored)).value_or(0);
}

uint16_t CQ_MCreatePen(uint16_t style, double width, const QColor& color) {
    if (!color.isValid())
        return 0;
    return CQ_MCreatePenIndirect({color, QSizeF(width, width), style});
}

// The special colours map to stock pens without touching the table, and an unknown number gives 0.
// The pen belongs to the colour, so callers should give it back with CQ_ReleasePeloraPen rather
// than destroy it, which would leave the colour holding a dead number.
uint16_t CQ_GetPeloraPen(int16_t colorId) {
    switch (colorId) {
    case kNoColor:
        return kNullPen;
    case kBlackColor:
        return kBlackPen;
    case kWhiteColor:
        return kWhitePen;
    default:
        break;
    }
    ColorListElement* e = usedElement(colorId);
    if (!e)
        return 0;
    // Made on first request and kept. If the pen table is full the field stays 0 and the next
    // request tries again.
    if (e->hPen == 0)
        e->hPen = CQ_MCreatePen(kPenStyleSolid, 1, e->color);
    return e->hPen;
}

void CQ_ReleasePeloraPen(int16_t colorId) {
    // Colours up to 10 keep their pens once made. For the others the next CQ_GetPeloraPen makes a
    // new pen, which may have another number.
    if (colorId <= 10)
        return;
    ColorListElement* e = usedElement(colorId);
    if (!e || e->hPen == 0)
        return;
    CQ_MDestroyPen(e->hPen);
    e->hPen = 0;
}

// Needs no test for 0: pen numbers start at 1, so slot 0 is empty and erase ignores it.
void CQ_MDestroyPen(uint16_t pen) {
    tables().pens.erase(pen);
}

std::optional<MLogPen> CQ_GetLogPen(uint16_t pen) {
    const MLogPen* p = tables().pens.find(pen);
    return p ? std::optional<MLogPen>(*p) : std::nullopt;
}

// ---- Brushes -------------------------------------------------------------------------------------------

uint16_t CQ_MCreateBrushIndirect(const MLogBrush& brush) {
    return tables().brushes.store(brush).value_or(0);
}

uint16_t CQ_MCreateSolidBrush(const QColor& color) {
    if (!color.isValid())
        return 0;
    return CQ_MCreateBrushIndirect({color, kBrushStyleSolid, 0});
}

// Works as CQ_GetPeloraPen does, with one more special: kLightGreyBrush has no table entry, so
// CQ_GetLogBrush answers nothing for it and whoever draws has to know that number.
uint16_t CQ_GetPeloraBrush(int16_t colorId) {
    switch (colorId) {
    case kLightGreyColor:
        return kLightGreyBrush;
    case kWhiteColor:
        return kWhiteBrush;
    case kBlackColor:
        return kBlackBrush;
    case kNoColor:
        return kHollowBrush;
    default:
        break;
    }
    ColorListElement* e = usedElement(colorId);
    if (!e)
        return 0;
    if (e->hBrush == 0)
        e->hBrush = CQ_MCreateSolidBrush(e->color);
    return e->hBrush;
}

std::optional<MLogBrush> CQ_GetLogBrush(uint16_t brush) {
    const MLogBrush* b = tables().brushes.find(brush);
    return b ? std::optional<MLogBrush>(*b) : std::nullopt;
}

void CQ_MDestroyBrush(uint16_t brush) {
    if (brush != 0)
        tables().brushes.erase(brush);
}

// ---- Fonts ---------------------------------------------------------------------------------------------

uint16_t CQ_MCreateFontIndirect(const MLogFont& d) {
    // The sign of the height is ignored, so -12 and 12 both give 12 pixels. Fractions are cut off,
    // and a height below 1 or not finite leaves the font's own size.
    const double height = std::fabs(d.lfHeight);
    const int size = std::isfinite(height) ? int(std::min(height, 32767.0)) : 0;
    // Qt would put another face in silently, so a face counts only when the font database knows it.
    QFont font =
        !d.lfFaceName.isEmpty() && FontFamilyKnown(d.lfFaceName) ? QFont(d.lfFaceName) : DrawingUserFont();
    if (size > 0)
        font.setPixelSize(size);
    uint8_t style = 0;
    // The weight is a switch, not a scale: 1 makes the font bold, and any other value, 700
    // included, does not.
    if (d.lfWeight == 1) {
        style |= kFontStyleBold;
        font.setBold(true);
    }
    if (d.lfItalic) {
        style |= kFontStyleItalic;
        font.setItalic(true);
    }
    // Underline, outline and shadow are recorded; the text is drawn with the font alone.
    if (d.lfUnderline)
        style |= kFontStyleUnderline;
    if (d.lfOutline)
        style |= kFontStyleOutline;
    if (d.lfShadow)
        style |= kFontStyleShadow;
    if (d.lfCondensed) {
        style |= kFontStyleCondensed;
        font.setStretch(QFont::Condensed);
    }
    // Comes after the condensed case, so with both set the font is expanded while the style
    // records both bits.
    if (d.lfExtended) {
        style |= kFontStyleExtended;
        font.setStretch(QFont::Expanded);
    }
    // With the table full this answers 0, which is itself a valid font, so a failed creation still
    // leaves the caller something to draw with.
    return tables().fonts.store(MFontInfo{font, style}).value_or(0);
}

// The copy stays valid after the number is destroyed. An unknown number gives no font, which the
// text functions replace by the user font at 12 pixels.
std::optional<QFont> CQ_fontWithPeloraID(uint16_t font) {
    const MFontInfo* info = tables().fonts.find(font);
    return info ? std::optional<QFont>(info->font) : std::nullopt;
}

std::optional<MFontInfo> CQ_FontInfo(uint16_t font) {
    const MFontInfo* info = tables().fonts.find(font);
    return info ? std::optional<MFontInfo>(*info) : std::nullopt;
}

bool CQ_MValidFont(uint16_t font) {
    return tables().fonts.find(font) != nullptr;
}

// Font 0 is never removed, because creation answers 0 on failure and a caller may then destroy
// what it was given.
void CQ_MDestroyFont(uint16_t font) {
    if (font != 0)
        tables().fonts.erase(font);
}

uint16_t CQ_GetPeloraFontPlain() {
    return tables().stock.plain;
}

uint16_t CQ_GetPeloraFontBold() {
    return tables().stock.bold;
}

uint16_t CQ_GetNormalSystemFont() {
    return tables().stock.normalSystem;
}

uint16_t CQ_GetSmallSystemFont() {
    return tables().stock.smallSystem;
}

// ---- Tests ---------------------------------------------------------------------------------------------

void SetDrawingCountersForTesting(uint32_t nextFontItemID, uint32_t nextPenItemID, uint32_t nextBrushItemID) {
    // Only the counters move; objects stay in their slots and are skipped. Values above 0xFFFF are
    // cut to it, so fonts can still get number 65535 if it is free, while pens and brushes go
    // straight to reusing erased slots.
    Tables& t = tables();
    t.fonts.setCounter(nextFontItemID);
    t.pens.setCounter(nextPenItemID);
    t.brushes.setCounter(nextBrushItemID);
}
