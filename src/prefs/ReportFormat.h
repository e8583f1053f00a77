#pragma once

// The format of a report: header and footer switches and alignment, page-number and date styles, six
// texts, number display flags and the twelve section fonts. Each report holds one; the company's default
// is `Prefs::defaultRptFormat`. A plain value: copies never share fonts or colours.

#include "records/RGBColor.h"

#include <QString>

#include <array>
#include <cstdint>

// One section font as described (not built): face, size, weight, style switches and text colour.
struct ReportFont {
    QString faceName;
    double height = 0;
    int16_t weight = 0; // 0 regular, 1 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool quality = false;
    bool outline = false;
    bool shadow = false;
    bool condensed = false;
    bool extended = false;
    bool hasColor = false; // without a colour the text is black
    RGBColor color;

    bool operator==(const ReportFont&) const = default;
};

struct ReportFormat {
    // The twelve sections, in their stored order.
    enum Section {
        kColLabels,
        kRowLabels,
        kData,
        kTotals,
        kCompany,
        kTitle,
        kSubTitle,
        kDate,
        kPageNum,
        kTransLine,
        kTime,
        kBasis,
        kSectionCount
    };
    // The texts, by position.
    enum Text {
        kCompanyNameText,
        kTitleText,
        kDefaultTitleText,
        kSubtitleText,
        kDefaultSubtitleText,
        kExtraLineText,
        kTextCount
    };
    // The switches, by position (flag 1 is index 0).
    enum Flag {
        kShowCompanyName,
        kShowTitle,
        kShowSubtitle,
        kShowDate,
        kShowTime,
        kShowBasis,
        kShowExtraLine,
        kShowPageNum,
        kHdrOnAllPages,
        kFtrOnAllPages,
        kFlipSign,      // flips cells whose row and column both have sign class 2
        kHoursAmounts,  // amounts are durations
        kPeriodColumns, // the columns are periods, their comparisons headed by period
        kFlagCount = 14
    };
    static constexpr int kTextBytes = 80;

    uint8_t pageNumStyle = 0; // bits 0-2 of the option byte
    uint8_t hdrFtrAlign = 0;  // bits 3-5
    uint8_t optionBits = 0;   // bits 6-7 (2 bits)
    std::array<bool, kFlagCount> flags{};
    int16_t dateStyle = 0;
    std::array<QString, kTextCount> texts;
    int16_t numberFlags = 0;
    std::array<ReportFont, kSectionCount> fonts;
    int32_t columnSize = 0;

    bool operator==(const ReportFormat&) const = default;
};

// The factory header and footer (company name, title, subtitle and date shown; time and basis hidden;
// extra line, page number and every-page switches on; the 2-bit option field 1; number flags 0), with the
// company name given. Titles are cleared; fonts are left as they are.
void ReportFormatSetDefaultHeader(ReportFormat& format, const QString& companyName);
