#pragma once

// Printing a report shown on screen through the printing engine: on paper, into a PDF or into a file. The
// built spreadsheet is read directly and its screen geometry converted to the engine's units; a report
// wider than the paper is cut into horizontal pages, each printed top to bottom with the row titles
// (unless they do not fit beside the widest column) and the column headings repeated.
//
// The report window (its Print command and toolbar Print) and the print view running a report job call
// RepViewPrint; the print destination (the print manager's printDestination) is set by them beforehand.

#include "printing/engine/PrintRecords.h"

#include <array>
#include <optional>

class Report;

struct RepPrintOptions {
    // Shrink a report wider than the page onto it (the print view lays it out on a larger page).
    bool shrinkToFit = false;
    // Overrides the printer's own fit-to-page switch for this job when set.
    std::optional<bool> fitToPage;
};

// Prints the report; answers whether the job printed. A null report does nothing. Nothing escapes it: a
// failure of any kind ends the job and tells the user why.
bool RepViewPrint(Report* report, const RepPrintOptions& options = {});

// One print job's layout.
struct RepPrintRec {
    explicit RepPrintRec(int32_t numCols);

    HEADER_FOOTER_INFO hHeader1, hHeader2, hHeader3, hFooter1, hFooter2;
    ROW_FORMAT_TYPE hRowFormat;
    REPORT_LINE hReportLine;
    ROW_FORMAT_TYPE hColHdr1Format;
    std::array<REPORT_LINE, 3> hColHdr1Line;
    ROW_FORMAT_TYPE hColHdr2Format, hColHdr2aFormat;
    std::array<REPORT_LINE, 3> hColHdr2Line;
    int32_t hPixPerInch = 72, vPixPerInch = 72;
    int32_t printPageW = 0;
    int32_t printRowHdr = 0;
    int32_t printData = 0;
    int32_t dataPageW = 0;
    int32_t horzPages = 0, horzPage = 0;
    std::array<uint16_t, 12> repFonts{};
    std::array<PrColor, 12> repColors{};
    bool repeatRowHdrs = false;
    // The format column of each report column (-1: not printed).
    std::vector<int32_t> fmtIndex;
    // The report column of each format column.
    std::vector<int32_t> fmtColumn;
};

// A report line for n columns with a text buffer of n x 100 + 8190 bytes (when that fits).
REPORT_LINE AllocReportLine(int32_t numCols);
// x * n / d, in double precision when the engine's routine could overflow.
int32_t _xn_over_d(int32_t x, int32_t n, int32_t d);
