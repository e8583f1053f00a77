#pragma once

// The report formatter's calls: the value kinds of report lines and their values, the page layout (jobs,
// headers and footers, column headings, column ranges, scaling, pages) and the lines and columns. Callers
// that lay reports out for printing include this; ReportFormatter.h adds the cell kinds.

#include "printing/engine/LowPrinter.h"
#include "printing/engine/PrintMgr.h"
#include "printing/engine/PrintRecords.h"

#include <string>
#include <vector>

class Job;

// Value kinds of a report line's columns.
enum : int32_t {
    kValueText = 1,
    kValueAmount = 2,
    kValueFloat = 3,
    kValueShort = 4,
    kValueLong = 5,
    kValueDate = 6,
    kValueDateDash = 7,
    kValueUnsigned = 8,
};
// Report regions told to the back-end.
enum : int32_t { kRegionBody = 1, kRegionHeaderFooter = 2, kRegionColumnHeaders = 4 };
// The escape that starts a header or footer code, and the codes.
inline constexpr char kCodeEscape = 27;
inline constexpr char kCodeDate = 1, kCodePageNumber = 2, kCodeEmptyBox = 3, kCodeCheckedBox = 4;

// Values of a report line, written into its value block; each answers the offset (kNoText when full).
uint16_t AddReportText(PrintTextBuffer& block, const QString& text);
uint16_t AddReportAmount(PrintTextBuffer& block, const PR_VAL& value);
uint16_t AddReportDate(PrintTextBuffer& block, PR_DATE date);
uint16_t AddReportLong(PrintTextBuffer& block, int32_t value);

// ---- Page layout ----------------------------------------------------------------------------------------
bool PR_ReportJob(bool start, bool finish, Job* job);
bool PR_SetHdrFtr(bool header, int32_t slot, const HEADER_FOOTER_INFO* info);
// A line (tag 8 or 10) or a blank line (tag 14); none clears the slot.
bool PR_SetRptColHdr(int32_t slot, const COMMON_FORM_HDR* line);
int32_t PR_GetColRanges(uint16_t formatKey, int32_t firstDataCol, std::vector<COLUMN_RANGE>* out);
bool PR_GetScaleFactor(int32_t* numerator, int32_t* denominator);
bool PR_IsFitToPageOn();
bool PR_ResetHorzRptColHdr(int16_t first, int16_t last);
bool PR_ReportPrint(Job* job, const COMMON_FORM_HDR* record);
bool PR_Page();
bool PR_SpaceFits(int32_t height);
bool PR_HeaderFooterFits(const HEADER_FOOTER_INFO* info);
int32_t PR_VertExtent(uint16_t formatKey, int32_t count);
bool PR_EndVertExtent(VE_REPORT* out);
bool PR_PaperSize(D_POINT* out);
bool PR_ReportBOP(Job* job);
bool PR_ReportEOP(Job* job, bool final);
bool PR_HFLine(Job* job, int32_t slot, bool header);
// The text with its codes replaced (check boxes drawn in the rectangle); a text over 150 characters is
// kept as it is.
std::string xlat(Job* job, std::string text, D_RECT rect, uint16_t font);
// Empties every table of the formatter.
void PR_DoTabs();

// ---- Lines and columns ----------------------------------------------------------------------------------
bool PR_SetFormat(uint16_t key, const ROW_FORMAT_TYPE& format);
bool PR_GetFormat(uint16_t key, ROW_FORMAT_TYPE* out);
bool PR_FmtLine(Job* job, const REPORT_LINE& line);
bool PR_FmtCol(Job* job, const PrintTextBuffer& block, uint16_t offset, const COL_FORMAT_TYPE& column,
               int32_t shift);
bool PR_BlankLine(Job* job, int32_t height);
bool PR_RuleLine(uint16_t formatKey, COL_BORDER border, int16_t pastRowHdr, int16_t firstDataCol,
                 int16_t lastDataCol);
bool PR_UnFmtLine(const std::string& text);
uint16_t NormalizeFont(uint16_t font);
int32_t ReportLineHeight(const ROW_FORMAT_TYPE& format, int32_t count);
