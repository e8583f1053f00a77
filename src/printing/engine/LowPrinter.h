#pragma once

// The low-level printers: what puts a printer's cells, rules, boxes, check marks, images and grids on a
// page or into a file. Every open Printer owns one. LowDCPrinter draws onto the painter that has the drawing
// focus (CurrentDrawContext), which the print view scales to 72 units per inch.

#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintUnits.h"

#include <QString>

#include <cstdint>

class Art;
class Printer;

// Horizontal justification.
enum : uint16_t {
    kJustLeft = 0,
    kJustCentre = 1,
    kJustRight = 2,
    kJustIndented = 3, // left, indented by 1/6 inch
    kJustRight2 = 4,
};
// VJUST: 0 top, 1 centre, 2 bottom; plus kVJustAscent to place by the font's ascent alone.
enum : int16_t {
    kVJustTop = 0,
    kVJustCentre = 1,
    kVJustBottom = 2,
    kVJustAscent = 0x80,
};
// Cell flags of LowRect.
enum : uint16_t {
    kCellNoNudge = 0x01, // consumed by the Printer
    kCellClip = 0x02,
    kCellTop = 0x04,
    kCellDecimalPart = 0x08,
    kCellCentre = 0x10,
    kCellRecord = 0x20,
};
// COL_BORDER: the rule drawn with a text cell.
using COL_BORDER = int32_t;
enum : int32_t {
    kBorderNone = 0,
    kBorderUnderlineInset = 1,
    kBorderDoubleUnderlineInset = 2,
    kBorderUnderline = 3,
    kBorderDoubleUnderline = 4,
    kBorderFrame = 5,
    kBorderDoubleFrame = 6,
    kBorderNone7 = 7,
    kBorderStrike = 8,
    kBorderStrikeAndUnder = 9,
    kBorderBoxUnderline = 10,
    kBorderBoxDoubleUnderline = 11,
};
// The border-style word of GenericLowRect boxes and LowDrawLine lines.
enum : uint16_t {
    kSideLeft = 0x0001,
    kSideRight = 0x0002,
    kSideTop = 0x0004,
    kSideBottom = 0x0008,
    kAllSides = 0x000F,
    kMiddleHorizontal = 0x0020,
    kMiddleVertical = 0x0040,
    kWidthQuarter = 0x0800,
    kWidthHalf = 0x1000,
    kWidthOne = 0x2000,
    kWidthTwo = 0x4000,
    kWidthOneAndHalf = 0x8000, // with all four sides: rounded corners of radius 15
};
// The line width the style's width bits ask for (the first set, in the order of the table); 0 for none.
double BorderLineWidth(uint16_t style);

using PR_CLOSE_TYPE = int32_t; // 0 normal, 1 cancelled, 2 nothing pending
using BK_MODE = int32_t;       // accepted and ignored
using REPORT_REGION = int32_t;

// The pen and brush of boxes; only their colours are used. NO_COLOR stands for no frame or no fill.
struct LOGPEN {
    uint32_t lopnStyle = 0;
    int16_t lopnWidth[2] = {0, 0};
    PrColor lopnColor = PR_BLACK;
};
struct LOGBRUSH {
    uint32_t lbStyle = 0;
    PrColor lbColor = PR_BLACK;
    int32_t lbHatch = 0;
};

class LowPrinter {
public:
    LowPrinter() = default;
    virtual ~LowPrinter() = default;
    LowPrinter(const LowPrinter&) = delete;
    LowPrinter& operator=(const LowPrinter&) = delete;

    // Densities, 72 for one still 0.
    void GetElementsPerInch(int* x, int* y) const;
    void SetElementsPerInch(int x, int y);
    // The page size in DIM; 0 for a side of unknown size.
    void GetPageSize(long* width, long* height) const;

    virtual bool CaresAboutMargins() { return false; }
    virtual bool IsRecordPrinter() { return false; }
    virtual bool LowRawCRLF() { return true; }
    virtual bool LowValidate() { return true; }
    virtual bool LowOpen(bool showDialog, bool toEmail) = 0;
    virtual bool LowOpenPart2() { return true; }
    virtual bool LowClose(PR_CLOSE_TYPE type, bool) = 0;
    virtual bool LowStartFirstPage() { return true; }
    virtual bool LowPage(bool last) { return true; }
    virtual void* GetPrintContext() { return nullptr; }
    virtual bool DoArt(Art* art, FixedRect box);
    virtual bool CanDoArt() { return true; }
    virtual bool LowLandscape(bool) { return true; }
    virtual bool LowRect(uint16_t flags, FixedRect cell, const char* text, int32_t length, uint16_t just,
                         uint16_t font, COL_BORDER border, const PrColor& color) = 0;
    // `reported`, when given, receives the text's width and height in elements.
    virtual bool GenericLowRect(const D_RECT& rect, const char* text, int32_t length, uint16_t just,
                                int16_t vjust, uint16_t font, uint16_t borderStyle, int32_t hMargin,
                                int32_t vMargin, BK_MODE mode, const PrColor& fill, const PrColor& line,
                                D_POINT* reported = nullptr) = 0;
    virtual bool LowBox(FixedRect, const LOGPEN*, const LOGBRUSH*) { return true; }
    virtual bool LowGrid(const D_RECT*) { return true; }
    virtual bool LowCheckMark(FixedRect, int16_t, bool) { return true; }
    virtual bool LowDrawImage(FixedRect, const QString&) { return true; }
    virtual bool LowDrawLine(FixedRect, bool rising, uint16_t style, const PrColor& color) { return true; }
    virtual bool LowEndCol() { return true; }
    virtual bool LowEndRow() { return true; }
    virtual void LowSetRegion(REPORT_REGION) {}
    virtual void BeginFooterPrint() { inFooter = true; }
    virtual void EndFooterPrint() { inFooter = false; }
    virtual bool DisallowCopies() { return false; }

    int32_t xElementsPerInch = 0;
    int32_t yElementsPerInch = 0;
    int32_t lineGap = 0;   // 1/36 inch in vertical elements
    int32_t sideInset = 0; // 1/6 inch in horizontal elements
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    Printer* printer = nullptr; // the owner
    bool inFooter = false;
};

// Draws on the painter of the drawing focus. While the print manager's printCurrentPage is false every
// drawing call answers true and draws nothing.
class LowDCPrinter : public LowPrinter {
public:
    bool CaresAboutMargins() override { return true; }
    bool DoArt(Art* art, FixedRect box) override;
    bool LowRect(uint16_t flags, FixedRect cell, const char* text, int32_t length, uint16_t just,
                 uint16_t font, COL_BORDER border, const PrColor& color) override;
    bool GenericLowRect(const D_RECT& rect, const char* text, int32_t length, uint16_t just, int16_t vjust,
                        uint16_t font, uint16_t borderStyle, int32_t hMargin, int32_t vMargin, BK_MODE mode,
                        const PrColor& fill, const PrColor& line, D_POINT* reported = nullptr) override;
    bool LowBox(FixedRect box, const LOGPEN* pen, const LOGBRUSH* brush) override;
    bool LowGrid(const D_RECT* rect) override;
    bool LowCheckMark(FixedRect box, int16_t, bool) override;
    bool LowDrawImage(FixedRect box, const QString& path) override;
    bool LowDrawLine(FixedRect box, bool rising, uint16_t style, const PrColor& color) override;

private:
    FixedRect offset(FixedRect r) const;
    void drawRule(FixedRect cell, COL_BORDER border);
    bool drawBoxText(const FixedRect& box, const char* text, int32_t length, uint16_t just, int16_t vjust,
                     uint16_t font, int32_t hMargin, int32_t vMargin, D_POINT* reported);
    void drawBorder(const FixedRect& box, uint16_t style, const PrColor& line);
};

// Whether the page now passing is output (true without a print manager).
bool PrintingCurrentPage();
