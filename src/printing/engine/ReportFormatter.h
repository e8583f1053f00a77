#pragma once

// The report formatter: prints a report as a stream of lines on pages. It keeps the report's row formats,
// header and footer lines (with their codes for date, page number and check boxes) and column-header
// lines, begins and ends pages, centres a narrow report, scales a wide one to the page when fit-to-page is
// on and splits one still too wide into column ranges. Lines are laid out column by column with borders,
// justification, decimal alignment and colour; file back-ends are told where columns and rows end. All
// state lives in the print manager; lengths are DIM.

#include "printing/engine/ReportPrintCalls.h"

// Cell kinds (how a value is laid out).
enum : int32_t {
    kCellText = 0,
    kCellTextLeft = 1,
    kCellTextRight = 2,
    kCellTextCentre = 3,
    kCellAmount = 4,
    kCellQuantity = 5,
    kCellTextAndNumber = 6,
    kCellQuantity1 = 7,
    kCellQuantity2 = 8,
    kCellPercent = 9,
};
