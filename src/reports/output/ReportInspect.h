#pragma once

// What the format and header/footer inspectors change in a report's format, apart from their windows:
// number display flags, section fonts and colours, header and footer texts and switches, the copies
// between a report's format and the company's default, and showing a change at once. Main thread only.

#include "prefs/ReportFormat.h"

#include <QString>

#include <cstdint>

class Report;

// The section pop-up's item for all sections.
inline constexpr int kAllReportSections = ReportFormat::kSectionCount;

// ---- Number display ----

struct NumberDisplay {
    int negativeItem = 0; // 0 style 0, 1 style 1, 2 style 2
    bool divBy1000 = false;
    bool showCents = true;
    bool showZero = true;
    bool red = false;
};
int16_t NumberFlagsOf(const NumberDisplay& d);
NumberDisplay NumberDisplayOf(int16_t flags);

// ---- Fonts ----

// The font used when none is chosen or none can be had.
ReportFont DefaultInspectorFont();
// A section's face, size and traits (all sections for kAllReportSections) and its colour.
void SetSectionFont(ReportFormat& f, int section, const ReportFont& font, const RGBColor& color);
void SetSectionColor(ReportFormat& f, int section, const RGBColor& color);
// The section's font as the sample shows it: its face at its size, else the default.
ReportFont SectionSampleFont(const ReportFormat& f, int section);

// ---- Header and footer ----

enum class HdrFtrField { CompanyName, Title, Subtitle, ExtraLine };
inline constexpr int kHdrFtrTextBytes = ReportFormat::kTextBytes - 1;

// Stores a field's text (cut to 79 bytes of UTF-8 on a character boundary); its switch follows whether
// the text is empty.
void StoreHdrFtrText(ReportFormat& f, HdrFtrField field, const QString& text);
// What a field shows: the company name falls back on the default format's, then the company's name.
QString HdrFtrFieldText(const ReportFormat& f, HdrFtrField field, const ReportFormat& defaults,
                        const QString& companyName);
// The date pop-up: item 0 no date, item k date format k - 1.
void SetDateItem(ReportFormat& f, int item);
int DateItemOf(const ReportFormat& f);
// The page-number pop-up: item 0 none (style 5), items 1-4 styles 0, 2, 3, 4.
void SetPageNumItem(ReportFormat& f, int item);
// The item a style shows; styles 6 and 7 leave `current`.
int PageNumItemOf(uint8_t style, int current);

// The header and footer members the company default takes from a report (not the titles, subtitles, the
// four further switches or the 2-bit field), and back.
void CopyHdrFtrSettings(const ReportFormat& from, ReportFormat& to);
// The fonts, colours and number display the company default takes from a report.
void CopyFormatSettings(const ReportFormat& from, ReportFormat& to);

// The factory state of the format's fonts and number display, or of its header and footer (titles back
// to the report's own, the company name given, number display too).
void RestoreFormatDefaults(Report* r);
void RestoreHdrFtrDefaults(Report* r, const QString& companyName);

// ---- Showing a change ----

// The fonts built again from the format (destroyed first).
void RebuildReportFonts(Report* r);
// The header placed again (with `placeHeader`), redrawn when shown, and the report refreshed with
// format and layout when its view is stable.
void ApplyFormatChange(Report* r, bool placeHeader);
