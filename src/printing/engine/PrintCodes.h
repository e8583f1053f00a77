#pragma once

// The vocabulary the printing engine shares with its callers: document tags, printer numbers and kinds,
// output targets, status stamps, the job report, the international formats, the printed elements, the
// printable page and the shared colours.

#include "printing/engine/PrintUnits.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>

// ---- Colours -------------------------------------------------------------------------------------------

// An engine colour. Some callers tell colours apart by object (a font installed with reuse matches only the
// very same colour object), so colours are shared handles; compare values with PrColorEquals.
using PrColor = std::shared_ptr<const QColor>;

// A new colour object of 16-bit components.
PrColor tfColorWithRGB(uint16_t red, uint16_t green, uint16_t blue);
PrColor tfColorWithQColor(const QColor& color);
// Equal values (two empty handles are equal; an empty one equals nothing else).
bool PrColorEquals(const PrColor& a, const PrColor& b);
// The colour's value; black for an empty handle.
QColor PrColorValue(const PrColor& color);

// The shared colours. PR_TRANSPARENT_WHITE stands for no fill at all; NO_COLOR for the default colour.
extern const PrColor PR_BLACK;
extern const PrColor PR_WHITE;
extern const PrColor PR_TRANSPARENT_WHITE;
extern const PrColor PR_BLUE;
extern const PrColor PR_RED;
extern const PrColor NO_COLOR;
extern const PrColor DEFAULT_PR_COLOR;

// ---- Document tags, printer kinds, output targets --------------------------------------------------------

enum : int32_t {
    kTagReport = 1,
    kTagCheck = 2,
    kTagInvoice = 3,
    kTagStatement = 4,
    kTagCheckDetail = 5,
    kTagLineItem = 6,
    kTagStatementLine = 7,
    kTagReportLine = 8,
    kTagHeaderFooter = 9,
    kTagColumnHeading = 10,
    kTagLabels = 11,
    kTagMiddlePageEnd = 12,
    kTagLastPageEnd = 13,
    kTagBlankLine = 14,
    kTagAnyPrinter = 15,
    kTagPrintOnlyReport = 16,
    kTagNamedFile = 22,
    kTagBandedGraph = 25,
    kTagInvoiceOther1 = 26,
    kTagInvoiceOther2 = 27,
    kTagCustomForm = 28,
    kTagPayCheckDetail = 29,
    kTagPurchaseOrder = 30,
    kTagPayCheck = 31,
    kTagEstimate = 32,
    kTagCreditMemo = 33,
    kTagSalesReceipt = 34,
};

// Printer kinds: the value of Printer::Kind().
enum : uint8_t {
    kKindCheck = 1,
    kKindReport = 2,
    kKindInvoice = 3,
    kKindStatement = 4,
    kKindLabel = 5,
    kKindPrintOnly = 6,
    kKindAny = 9,
    kKindPrintOnlyGraph = 10,
    kKindBandedGraph = 11,
    kKindPurchaseOrder = 12,
    kKindEstimate = 13,
    kKindCustomForm = 14,
    kKindCreditMemo = 15,
    kKindReceipt = 16,
};

// Printer numbers callers use.
enum : uint16_t {
    kPrinterNumChecks = 1,
    kPrinterNumInvoices = 2,
    kPrinterNumReports = 4,
    kPrinterNumLabels = 5,
    kPrinterNumCreditMemos = 12,
    kPrinterNumSalesReceipts = 13,
    kPrinterNumNone = 0xFFFF,
};

// PRINT_TO_WHERE, the output target of a job.
using PRINT_TO_WHERE = int32_t;
enum : int32_t {
    kToDevice = 1,
    kToTextFile = 3,
    kToTabDelimited = 5,
    kToCommaSeparated = 6,
    kToNamedTextFile = 7,
    kToDevice2 = 8,
};

struct TagKindAndTarget {
    uint8_t kind = kKindReport;
    PRINT_TO_WHERE where = kToDevice;
};
// The printer kind and output target a document header's tag asks for (any other tag: a report).
TagKindAndTarget PR_KindAndTargetForTag(int32_t tag);

// ---- Status stamps, job report ----------------------------------------------------------------------

enum StatusStampKind : int32_t {
    kStampNone = 0,
    kStampPaid = 1,
    kStampPending = 2,
    kStampReceivedInFull = 3,
    kStampClosed = 4,
    kStampItemReceiptOnly = 5,
};
// The stamp's name ("Paid" ...); empty for no stamp or an unknown kind.
QString StatusStampName(int32_t kind);

struct JOB_REPORT {
    int16_t forms = 0;
    int16_t pages = 0;
    char name[80] = {};
    uint8_t flag = 0;
};

// ---- International formats ------------------------------------------------------------------------------

struct PR_INTNL_FMT_TYPE {
    uint8_t showLeadingZero : 1 = 1;
    char thousandSeparator = ',';
    char decimalRadix = '.';
    uint8_t numDecimals = 2;
    char dateFmt[40] = "m/d/yy";
    int32_t negHow = 0;
    int32_t yenWhere = 0;
    char yenString[10] = "$";
    bool spellCurrency = false;
    char currencyStr[13] = "ERROR";
    char subCurrencyStr[13] = "ERROR";
};

// The values a new print manager starts with: the system locale's separators and currency symbol.
PR_INTNL_FMT_TYPE SystemIntnlFmts();

// ---- Elements, page metrics ------------------------------------------------------------------------------

// PR_USER_FONT_TYPE: the printed elements whose font and colour are set per printer.
enum PR_USER_FONT_TYPE : int16_t {
    kUserFontNone = 0,
    kUserFontData = -1,
    kUserFontAddress = -2,
    kUserFontTitle = -3,
    kUserFontLabel = -4,
    kUserFontFooter = -5,
    kUserFontDeviceDefault = -6,
};
// WPR_FONT: a stock font number, 2 to 20; 0 none.
enum WPR_FONT : int16_t {
    kNoStockFont = 0,
    kStockFontTitle = 2,
    kStockFontLabel = 3,
    kStockFontGrid = 5,
    kStockFontData = 16,
    kStockFontAddress = 17,
};
// The element as a 16-bit font id (0xFFFF data ... 0xFFFB footer, 0xFFFA device default).
constexpr uint16_t UserFontId(PR_USER_FONT_TYPE element) {
    return uint16_t(element);
}
constexpr bool IsUserFontElement(int32_t value) {
    return value <= kUserFontData && value >= kUserFontFooter;
}

// The font, style and colour of one element as the settings windows see it.
struct FontStyleColor {
    QString name; // at most 255 bytes in UTF-8
    int16_t size = 0;
    uint8_t style = 0; // bit k: the k-th style flag of the print font
    PrColor color;
};

struct PR_PAGEMETRIC {
    D_POINT wh1;  // printable width and height
    D_POINT lmtm; // left and top margin inside the page
    int32_t dotsPerY = 0;
    int32_t dotsPerX = 0;
};
