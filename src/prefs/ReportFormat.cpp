/*
 * Puts the header and footer part of a report format into its starting state; columnSize keeps its
 * value.
 */
#include "prefs/ReportFormat.h"

void ReportFormatSetDefaultHeader(ReportFormat& format, const QString& companyName) {
    format.pageNumStyle = 0;
    format.hdrFtrAlign = 0;
    format.optionBits = 1;
    format.numberFlags = 0;
    // Clearing all flags first turns off those not listed below, such as kShowTime and kFlipSign,
    // whatever they held before.
    format.flags.fill(false);
    for (int f : {ReportFormat::kShowCompanyName, ReportFormat::kShowTitle, ReportFormat::kShowSubtitle,
                  ReportFormat::kShowDate, ReportFormat::kShowExtraLine, ReportFormat::kShowPageNum,
                  ReportFormat::kHdrOnAllPages, ReportFormat::kFtrOnAllPages})
        format.flags[size_t(f)] = true;
    format.dateStyle = 0;
    // The stored company name keeps at most 79 bytes.
    format.texts.fill(QString());
    format.texts[ReportFormat::kCompanyNameText] = companyName;
}
