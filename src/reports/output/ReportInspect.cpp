/*
 * Translates between the choices made in the format and header/footer inspectors and the packed
 * members of a ReportFormat, then carries a changed format into the report on screen. The editing
 * functions work on a ReportFormat alone, several of them in pairs that store a choice and read it
 * back. The functions that take a Report act on its built fonts, its defaults and its view. After
 * a font change RebuildReportFonts has to come before ApplyFormatChange, because the refresh
 * measures with the report's built fonts and not with the format's descriptions.
 */
#include "reports/output/ReportInspect.h"

#include "prefs/PrefText.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportFonts.h"
#include "reports/engine/ReportStrings.h"
#include "reports/output/ReportLayout.h"
#include "reports/output/ReportView.h"

namespace {

constexpr int16_t kHideCents = 0x0001;
constexpr int16_t kDivide1000 = 0x0002;
constexpr int16_t kNegativeStyle2 = 0x0004;
constexpr int16_t kNegativeStyle1 = 0x0008;
constexpr int16_t kNegativeRed = 0x0040;
constexpr int16_t kHideZero = 0x0080;

// Together with FlagOf this ties a field to its text slot and its switch; a new field needs an
// entry in both, or it falls through to the extra line.
ReportFormat::Text TextOf(HdrFtrField field) {
    switch (field) {
    case HdrFtrField::CompanyName:
        return ReportFormat::kCompanyNameText;
    case HdrFtrField::Title:
        return ReportFormat::kTitleText;
    case HdrFtrField::Subtitle:
        return ReportFormat::kSubtitleText;
    case HdrFtrField::ExtraLine:
        break;
    }
    return ReportFormat::kExtraLineText;
}

ReportFormat::Flag FlagOf(HdrFtrField field) {
    switch (field) {
    case HdrFtrField::CompanyName:
        return ReportFormat::kShowCompanyName;
    case HdrFtrField::Title:
        return ReportFormat::kShowTitle;
    case HdrFtrField::Subtitle:
        return ReportFormat::kShowSubtitle;
    case HdrFtrField::ExtraLine:
        break;
    }
    return ReportFormat::kShowExtraLine;
}

void PutColor(ReportFont& font, const RGBColor& color) {
    font.hasColor = true;
    font.color = color;
}

} // namespace

// Cents and zeros are stored inverted, so flags of 0 equal a default NumberDisplay. Style 1 with
// cents hidden gives 0x0008 | 0x0001 = 0x0009. An item other than 1 or 2 sets neither style bit.
int16_t NumberFlagsOf(const NumberDisplay& d) {
    int16_t flags = 0;
    if (d.negativeItem == 2)
        flags |= kNegativeStyle2;
    else if (d.negativeItem == 1)
        flags |= kNegativeStyle1;
    if (d.divBy1000)
        flags |= kDivide1000;
    if (!d.showCents)
        flags |= kHideCents;
    if (!d.showZero)
        flags |= kHideZero;
    if (d.red)
        flags |= kNegativeRed;
    return flags;
}

NumberDisplay NumberDisplayOf(int16_t flags) {
    NumberDisplay d;
    // Style 1 wins if both style bits are set. Bits outside the six constants are not carried, so
    // a round trip through NumberDisplay drops them.
    d.negativeItem = (flags & kNegativeStyle1) ? 1 : (flags & kNegativeStyle2) ? 2 : 0;
    d.divBy1000 = flags & kDivide1000;
    d.showCents = !(flags & kHideCents);
    d.showZero = !(flags & kHideZero);
    d.red = flags & kNegativeRed;
    return d;
}

ReportFont DefaultInspectorFont() {
    ReportFont f;
    f.faceName = QStringLiteral("Lucida Grande");
    f.height = 10;
    return f;
}

// A section outside the range, kAllReportSections included, means every section.
void SetSectionFont(ReportFormat& f, int section, const ReportFont& font, const RGBColor& color) {
    auto take = [&](ReportFont& to) {
        to.faceName = font.faceName;
        to.height = font.height;
        to.weight = font.weight;
        to.italic = font.italic;
        to.condensed = font.condensed;
        to.extended = font.extended;
        PutColor(to, color);
    };
    if (section >= 0 && section < ReportFormat::kSectionCount) {
        take(f.fonts[size_t(section)]);
        return;
    }
    take(f.fonts[0]);
    // The whole ReportFont is copied here, so any member that take does not set is levelled to
    // section 0's value too; a single section keeps its own.
    for (ReportFont& each : f.fonts)
        each = f.fonts[0];
}

// Faces and sizes stay as they are, so sections with different fonts can share a colour.
void SetSectionColor(ReportFormat& f, int section, const RGBColor& color) {
    if (section >= 0 && section < ReportFormat::kSectionCount) {
        PutColor(f.fonts[size_t(section)], color);
        return;
    }
    for (ReportFont& each : f.fonts)
        PutColor(each, color);
}

ReportFont SectionSampleFont(const ReportFormat& f, int section) {
    // kAllReportSections ends here as well, since the sections may differ and no single font
    // stands for them.
    if (section < 0 || section >= ReportFormat::kSectionCount)
        return DefaultInspectorFont();
    const ReportFont& s = f.fonts[size_t(section)];
    if (s.faceName.isEmpty())
        return DefaultInspectorFont();
    ReportFont out = s;
    // Works on the copy, so the format keeps its stored height.
    if (out.height <= 0)
        out.height = 10;
    return out;
}

void StoreHdrFtrText(ReportFormat& f, HdrFtrField field, const QString& text) {
    // The switch is taken from the text after the cut, so it agrees with what was really stored.
    const QString stored = QString::fromUtf8(PrefUtf8Cut(text, kHdrFtrTextBytes));
    f.texts[size_t(TextOf(field))] = stored;
    f.flags[size_t(FlagOf(field))] = !stored.isEmpty();
}

// An empty text with its switch on is what reaches the fallbacks. Titles and subtitles fall back
// on this format's own default texts, not on those of `defaults`.
QString HdrFtrFieldText(const ReportFormat& f, HdrFtrField field, const ReportFormat& defaults,
                        const QString& companyName) {
    const auto& t = f.texts;
    switch (field) {
    case HdrFtrField::CompanyName:
        if (!f.flags[ReportFormat::kShowCompanyName])
            return {};
        if (!t[ReportFormat::kCompanyNameText].isEmpty())
            return t[ReportFormat::kCompanyNameText];
        if (!defaults.texts[ReportFormat::kCompanyNameText].isEmpty())
            return defaults.texts[ReportFormat::kCompanyNameText];
        return companyName;
    case HdrFtrField::Title:
        if (!f.flags[ReportFormat::kShowTitle])
            return {};
        return t[ReportFormat::kTitleText].isEmpty() ? t[ReportFormat::kDefaultTitleText]
                                                     : t[ReportFormat::kTitleText];
    case HdrFtrField::Subtitle:
        if (!f.flags[ReportFormat::kShowSubtitle])
            return {};
        return t[ReportFormat::kSubtitleText].isEmpty() ? t[ReportFormat::kDefaultSubtitleText]
                                                        : t[ReportFormat::kSubtitleText];
    case HdrFtrField::ExtraLine:
        break;
    }
    // The extra line is returned without a look at its switch and has no fallback.
    return t[ReportFormat::kExtraLineText];
}

// Item 3 stores style 2, and DateItemOf turns that back into 3. Item 0 also resets the style to 0,
// so the earlier date format is not remembered.
void SetDateItem(ReportFormat& f, int item) {
    f.flags[ReportFormat::kShowDate] = item != 0;
    f.dateStyle = int16_t(item > 0 ? item - 1 : 0);
}

int DateItemOf(const ReportFormat& f) {
    return f.flags[ReportFormat::kShowDate] ? f.dateStyle + 1 : 0;
}

void SetPageNumItem(ReportFormat& f, int item) {
    // Indexed by pop-up item. Style 1 is missing because PageNumItemOf shows it as item 1, which
    // stores style 0.
    static constexpr uint8_t kStyles[] = {5, 0, 2, 3, 4};
    f.flags[ReportFormat::kShowPageNum] = item != 0;
    if (item >= 0 && item < 5)
        f.pageNumStyle = kStyles[item];
}

int PageNumItemOf(uint8_t style, int current) {
    switch (style) {
    case 5:
        return 0;
    case 0:
    case 1:
        return 1;
    case 2:
    case 3:
    case 4:
        return style;
    default:
        return current;
    }
}

void CopyHdrFtrSettings(const ReportFormat& from, ReportFormat& to) {
    to.hdrFtrAlign = from.hdrFtrAlign;
    to.pageNumStyle = from.pageNumStyle;
    // Relies on the enum order: every switch from kShowCompanyName to kFtrOnAllPages is copied, so
    // a switch inserted between them is copied too.
    for (int i = ReportFormat::kShowCompanyName; i <= ReportFormat::kFtrOnAllPages; ++i)
        to.flags[size_t(i)] = from.flags[size_t(i)];
    to.dateStyle = from.dateStyle;
    to.texts[ReportFormat::kCompanyNameText] = from.texts[ReportFormat::kCompanyNameText];
    to.texts[ReportFormat::kExtraLineText] = from.texts[ReportFormat::kExtraLineText];
}

// Copies descriptions only; a report that owns `to` keeps its built fonts until RebuildReportFonts
// runs.
void CopyFormatSettings(const ReportFormat& from, ReportFormat& to) {
    to.fonts = from.fonts;
    to.numberFlags = from.numberFlags;
}

void RebuildReportFonts(Report* r) {
    if (!r || !r->format())
        return;
    DestroyFonts(r->fonts);
    BuildFonts(r->fonts, *r->format());
}

void RestoreFormatDefaults(Report* r) {
    ReportFormat* f = r ? r->format() : nullptr;
    if (!f)
        return;
    DestroyFonts(r->fonts);
    // Fonts yes, titles kept, header no: the header and footer members and the column width rule
    // stay untouched.
    SetDefaultFormat(r, f, true, true, false);
}

void RestoreHdrFtrDefaults(Report* r, const QString& companyName) {
    ReportFormat* f = r ? r->format() : nullptr;
    if (!f)
        return;
    // The fonts stay, and each title is set back to the format's default title text.
    SetDefaultFormat(r, f, false, true, true);
    // SetDefaultFormat leaves the company name text alone, so it is written here, under the same
    // byte limit as StoreHdrFtrText.
    f->texts[ReportFormat::kCompanyNameText] = QString::fromUtf8(PrefUtf8Cut(companyName, kHdrFtrTextBytes));
}

void ApplyFormatChange(Report* r, bool placeHeader) {
    if (!r || !r->format())
        return;
    if (placeHeader)
        SetHdrFtrAlign(r);
    if (r->hdrftr)
        RepViewInvalidate(r);
    // A view that is not stable gets at most the redraw above, and no refresh.
    if (!RepViewStable(r))
        return;
    RefreshFlags f;
    f.reformat = f.relayout = true;
    RefreshReport(r, f);
}
