#pragma once

// A built report: the flat spreadsheet that every destination draws (row and column entries, the
// visible-row map, super-column titles) over the report tree's cell table, with the state of its view
// (rectangles, visible window, selection). Main thread only.

#include "reports/engine/AxisTree.h"
#include "reports/engine/ReportDef.h"
#include "reports/engine/ReportFonts.h"

#include <array>
#include <cstdint>
#include <vector>

// Kinds of row and column entries. Transaction columns keep their dictionary type instead.
enum EntryType : int32_t {
    kEntryHeading = 0,
    kEntryData = 2,
    kEntryTotal = 3,
    kEntryPercent = 4,
    kEntryLines = 5, // rows: a line group
    kEntryDifference = 6,
    kEntrySubValue = 7,
    kEntryPctChange = 8,
    kEntryPctOfTotal = 9,
};

struct BigRect {
    double top = 0, left = 0, bottom = 0, right = 0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

struct RowEntry {
    int16_t height = 0;
    int32_t nodeId = 0;
    int32_t lineCount = 0;
    int32_t dataIndex = -1;
    EntryType kind = kEntryHeading;
    int16_t fontHeight = 0;
    int16_t indent = 0;
    int16_t indentClass = 0;
    uint8_t selectable = 0;
    uint8_t signClass1 = 0, signClass2 = 0;
    uint8_t underline = 0;
    uint8_t grandTotal = 0;
    uint8_t spaceAfter = 0;
    uint8_t partialUnderline = 0;
    StringBucketStrID label = StringBucket::kNullStrID;
};

struct ColEntry {
    int32_t nodeId = 0;
    int16_t width = 0;
    int16_t rightEdge = 0;
    int32_t subIndex = -1;
    uint16_t dataId = 0;
    int32_t kind = kEntryHeading;
    int32_t dataIndex = -1;
    uint16_t dataWidth = 0;
    uint16_t titleWidth = 0;
    uint16_t classes = 0;
    uint8_t fixedWidth = 0;
    uint8_t shown = 0;
    uint8_t selectable = 0;
    uint8_t signClass1 = 0;
    uint8_t begBalance = 0, endBalance = 0;
    uint8_t noUnderline = 0;
    uint8_t signClass3 = 0, signClass2 = 0;
    uint8_t noTitleUnderline = 0;
    uint8_t underlineText = 0;
    uint8_t sortDescending = 0;
    uint8_t sortColumn = 0;
    uint8_t sortedBefore = 0;
    uint8_t reducedPrecision = 0;
    std::array<StringBucketStrID, 3> titles{};
};

// The running balance sits after the transaction engine's fields of each list item.
inline constexpr uint16_t kRptItemRunningBalAt = 44;
inline constexpr uint16_t kRptItemInTxListSize = kRptItemRunningBalAt + 6;

// The record passed with the engine's row callbacks.
struct TransFill {
    int32_t nodeId = 0;
    int32_t rowEntry = 0;
    int32_t lineIndex = 0;
    int32_t visibleRow = 0;
    int16_t txView = 0; // the line's transaction kind, set by the engine when it fills a line
    bool nonLine = false;
    bool qtyEmpty = false;
    bool totalRow = false;
};

// The state of one built report and its view.
class Report {
public:
    ReportDefType* hReport = nullptr;
    BigRect TotalRect, HdrRect, BodyRect;
    std::vector<RowEntry> rows;
    std::vector<ColEntry> cols;
    std::vector<StringBucketStrID> hTwoTitles; // three per super-column
    bool inPopulateMsg = false;
    std::vector<int32_t> hVRows; // the visible-row map
    Tree* pTree = nullptr;
    int32_t wtRowLabels = 0, htColLabels = 0;
    uint32_t wtTotal = 0, htTotal = 0;
    int32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    int32_t lastScrollRow = 0, lastScrollCol = 0;
    int32_t numColsData = 0;
    int32_t numVRows = 0;
    int32_t selRow = 0, selCol = 0;
    int32_t startX = 0;
    BigRect companyNameRect, titleRect, subtitleRect, dateRect, timeRect, basisRect, thousandsRect, vatRect;
    int32_t companyNameAlign = 0, titleAlign = 0, subtitleAlign = 0, dateAlign = 0, timeAlign = 0,
            basisAlign = 0, thousandsAlign = 0, vatAlign = 0;
    uint16_t hRowStrings = 0, hColStrings = 0;
    bool bUnstable = true;
    int16_t rowFormat = 0, colFormat = 0, subColFormat = 0, subTitleFormat = 0;
    int32_t reportSpan = 0;
    int16_t totColTitleRows = 0, totTwoTitleRows = 0, totSubTitleRows = 0;
    uint32_t reportTime = 0;
    std::vector<int32_t> mSortedVRows;
    bool hdrftr = true, vscroll = false, hscroll = false, twotitles = false, newreport = true,
         inDestroy = false, oneSuperColPerPage = false;
    // The number of row-header columns (the tree's count).
    int32_t rowHeaders = 0;
    RptFonts fonts;
    bool xmlOutput = false;      // an XML destination is drawing
    TFWindowRef view = nullptr;  // the view that shows the report, for invalidation
    int32_t lastBalanceRow = -1; // the last running-balance row of a cash-flow forecast being drawn
    // The column actions were applied to the rows and columns as they are now built.
    bool actionsApplied = false;

    StringBucket* strings() const { return pTree ? pTree->strings.get() : nullptr; }
    ReportFormat* format() const { return pTree ? pTree->format : nullptr; }
};

// Report kinds from the tree's first byte.
bool IsSummaryReport(const Report* r);
bool IsTransReport(const Report* r);
bool IsInvReport(const Report* r);
bool IsInvSmryReport(const Report* r);
bool IsInvTransReport(const Report* r);
int32_t FirstTransCol(const Report* r, int32_t c);
int32_t NumRows(const Report* r);
int32_t NumCols(const Report* r);
int32_t NumRowHdrs(const Report* r);
int32_t NumSubCols(const Report* r);

// The row entry of visible row v, and the line index within its group.
int32_t MapRow(const std::vector<int32_t>& map, int32_t v);
int32_t MapTrans(const std::vector<int32_t>& map, int32_t v);

// Builds rows, the visible-row map and the columns from the tree; false (the report stays unstable) when a
// part could not be made.
bool BuildSpreadsheet(Report* r);
// The row entries and the visible-row map again from the row tree (a sorted-line map is dropped).
void BuildRowEntries(Report* r);
// Columns of a transaction report from its dictionary.
bool WalkTransDict(Report* r);
// Drops rows, map, columns and super-column titles and frees both label buckets.
void DropSpreadsheet(Report* r);

// The cell of a row entry and a column entry; an empty amount when either has no cell.
BalType FindBalVal(const Report* r, int32_t row, int32_t col);
// Whether a summary cell's sign is flipped for display.
bool GetFlipSign(const Report* r, int32_t col, int32_t row);
bool GetFlipFromTrees(const Report* r, int32_t rowNode, int32_t colNode, int32_t subColumn);
// Resizes the cell table to the tree's size, clearing what lies beyond the old size.
bool RepViewReallocData(Report* r);
bool IsDateEmpty(const DateType& d);
void SetReportDateFormats(Report* r);

// Renderer messages of the report tree's callback. Message 1 passes a TransDict** that the engine sets;
// the row messages pass a RenderRowRequest (ReportDraw.h).
enum : int16_t {
    kRenderRowHeaders = 0,
    kRenderTransDict = 1,
    kRenderLineCells = 2,
    kRenderPopulate = 3,
    kRenderRecalcDone = 7,
    kRenderDestroy = 8,
    kRenderPrevPeriod = 10,
    kRenderRecalcStarts = 11,
    kRenderAfterRecalc = 12,
};
// What the engine answers to message 0 (passed as a): the row-header columns and one title per column.
struct RowHeaderAnswer {
    int16_t count = 0;
    std::array<StringBucketStrID, 8> titles{};
};
int32_t RenderCall(const Report* r, int16_t message, intptr_t a = 0, intptr_t b = 0);
