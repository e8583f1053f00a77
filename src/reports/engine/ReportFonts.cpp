/*
 * Turns a report format's font descriptions into drawing-layer fonts, and measures the glyphs that
 * amount layout needs. BuildFonts fills the table, DefaultTransColumnWidth and CalcTextWidth read
 * it, and DestroyFonts releases the font ids, so width calls have to come between building and
 * destroying. The measurements are cached in single bytes beside the font id. Amount formatting is
 * separate: it merges the report's number format into the caller's flags.
 */
#include "reports/engine/ReportFonts.h"

#include "core/base/ErrorHandler.h"
#include "core/base/SystemMetrics.h"
#include "core/values/AmountText.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportStrings.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kFile[] = "Code/reports/repdlg";
constexpr int16_t kFontBuiltTwice = 258;

// Rounds down and limits to what a byte holds: 7.9 becomes 7, 300 becomes 255 and a negative width
// becomes 0. Without the clamp, converting an out-of-range double to uint8_t would be undefined.
uint8_t Capped(double v) {
    return uint8_t(std::clamp(std::floor(v), 0.0, 255.0));
}

struct FontDefault {
    int16_t size;
    bool bold;
    bool blue;
};
// Indexed by report section, so the order must follow the section numbering in ReportFormat.
constexpr FontDefault kDefaults[ReportFormat::kSectionCount] = {
    {10, true, false}, {10, true, false},  {10, false, false}, {10, true, false},
    {14, true, true},  {18, true, true},   {12, true, true},   {10, true, true},
    {10, true, true},  {10, false, false}, {10, true, true},   {10, true, true},
};

} // namespace

MLogFont SetLF(int16_t size, int16_t weight, const QString& faceName) {
    MLogFont f;
    f.lfHeight = size;
    f.lfWeight = weight;
    f.lfFaceName = faceName;
    return f;
}

void SetDefaultFonts(ReportFormat& format) {
    for (int i = 0; i < ReportFormat::kSectionCount; ++i) {
        ReportFont& f = format.fonts[size_t(i)];
        // Starts from a blank description so that italic, underline and other earlier settings
        // don't survive the reset.
        f = ReportFont{};
        f.faceName = QStringLiteral("Lucida Grande");
        f.height = kDefaults[i].size;
        f.weight = kDefaults[i].bold ? 1 : 0;
        f.hasColor = true;
        f.color = kDefaults[i].blue ? RGBColor{0, 0, 0x8000} : RGBColor{0, 0, 0};
    }
}

int32_t CalcTextWidth(const QString& text, const RptFont& font) {
    if (text.isEmpty())
        return 0;
    return int32_t(CQ_StringExtent(text, CQ_fontWithPeloraID(font.fontId), std::nullopt).width());
}

bool BuildFonts(RptFonts& fonts, const ReportFormat& format) {
    const SystemMetrics* m = SystemMetrics::sharedInstance();
    for (int i = 0; i < ReportFormat::kSectionCount; ++i) {
        RptFont& f = fonts[size_t(i)];
        const ReportFont& d = format.fonts[size_t(i)];
        // A font id still held here would be lost when the new one is stored, so it is reported
        // and then destroyed first.
        if (f.fontId) {
            ErrorHandler(kFile, 25, kFontBuiltTwice, 0, 1);
            CQ_MDestroyFont(f.fontId);
        }
        // A description without a positive height or a face name still gives a usable font: size
        // 10, Lucida Grande.
        f.logFont = SetLF(int16_t(d.height > 0 ? d.height : 10), d.weight,
                          d.faceName.isEmpty() ? QStringLiteral("Lucida Grande") : d.faceName);
        f.logFont.lfItalic = d.italic;
        f.logFont.lfUnderline = d.underline;
        f.logFont.lfCondensed = d.condensed;
        f.logFont.lfExtended = d.extended;
        f.color = d.hasColor ? tfColorWithRGBColor(d.color) : QColor(Qt::black);
        f.fontId = CQ_MCreateFontIndirect(f.logFont);
        const std::optional<QFont> font = CQ_fontWithPeloraID(f.fontId);
        auto width = [&](const QString& s) { return Capped(CQ_StringExtent(s, font, std::nullopt).width()); };
        f.wParen = width(QStringLiteral(")"));
        f.wNine = width(QStringLiteral("9"));
        f.wDecimal = width(m->decimal());
        f.wThousands = width(m->thouSep());
        f.wCurrency = width(m->currency());
        f.wPercent = width(QStringLiteral("%"));
        f.wMinus = width(QStringLiteral("-"));
        const QFontMetricsF metrics(font.value_or(QFont()));
        // Half the widest glyph less one stands for a typical character: a maximum of 21 gives
        // 9.5, stored as 9.
        f.avgWidth = Capped(metrics.maxWidth() / 2 - 1);
        // Rounded up before capping, because Capped alone would cut a height of 12.2 to 12 and
        // lose part of the line.
        f.lineHeight = Capped(std::ceil(CQ_StringExtent(QStringLiteral("g"), font, std::nullopt).height()));
        f.descent = Capped(std::ceil(metrics.descent()));
    }
    return true;
}

void DestroyFonts(RptFonts& fonts) {
    for (RptFont& f : fonts) {
        if (f.fontId)
            CQ_MDestroyFont(f.fontId);
        // Clearing the id makes a second call harmless and lets BuildFonts run again without
        // reporting a leftover font.
        f.fontId = 0;
    }
}

// The low four bits map independently, so 0x5 gives kAmtWholeUnits and kAmtTrailingMinus together;
// higher bits are ignored.
uint32_t ReportNumberFlags(int16_t numberFormat) {
    uint32_t flags = 0;
    if (numberFormat & 0x1)
        flags |= kAmtWholeUnits;
    if (numberFormat & 0x2)
        flags |= kAmtThousands;
    if (numberFormat & 0x4)
        flags |= kAmtTrailingMinus;
    if (numberFormat & 0x8)
        flags |= kAmtParens;
    return flags;
}

// Flags are only added: the report's format can't switch off what the caller asked for. Without a
// report or a format, the caller's flags are used alone.
QString MoneyToNSString(const Report* r, BalType value, uint32_t flags) {
    const ReportFormat* f = r ? r->format() : nullptr;
    if (f)
        flags |= ReportNumberFlags(f->numberFlags);
    if (r && r->xmlOutput)
        flags |= kAmtNoGrouping;
    return Money2NSString(value, flags);
}

// Takes the larger of the room for the column's default characters and its title plus 6 pixels.
// With 12 characters at 7 pixels and a title of 90, that is max(84, 96) = 96. The fonts must be
// built first, since unbuilt ones have zero widths.
int16_t DefaultTransColumnWidth(const Report* r, const TransDictEntry& column) {
    const RptFont& lines = r->fonts[ReportFormat::kTransLine];
    // These types are measured by the digit nine, the rest by the average character width.
    const bool numeric = (column.type >= 1 && column.type <= 6) || column.type == 10;
    int32_t width = column.defaultChars * (numeric ? lines.wNine : lines.avgWidth);
    const StringBucket* s = r->strings();
    const int32_t title =
        s ? CalcTextWidth(s->GetNSString(column.title), r->fonts[ReportFormat::kColLabels]) + 6 : 0;
    // The limit keeps the result within int16_t; a larger value would not survive the cast.
    return int16_t(std::clamp(std::max(width, title), 0, 0x7FFF));
}
