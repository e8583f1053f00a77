#pragma once

// Carries a built report to a drawable state and keeps it there: the refresh (repopulate, recalculate,
// rebuild), measuring every column and row, dividing the view into header and body, and the visible window
// of rows and columns that scrolling moves. Paging only moves that window: nothing here regenerates.
// Main thread only.

#include "reports/engine/Report.h"

// What a refresh does.
struct RefreshFlags {
    bool rebuild = false;
    bool repopulate = false;
    bool recalc = false;
    bool notify = false;
    bool reformat = false;
    bool relayout = false;
    bool hydrate = false;
};

bool RefreshReport(Report* r, const RefreshFlags& what);
// True when the user stopped formatting.
bool FormatReport(Report* r);
void LayoutReportWindow(Report* r);
void HowManyShown(Report* r);
void LastScrollable(Report* r);
void ScrollReport(Report* r, int32_t oldFirstRow, int32_t newFirstRow, int32_t oldFirstCol,
                  int32_t newFirstCol);
void RepViewGetDimensions(const Report* r, uint32_t* width, uint32_t* height, int32_t* minWidth,
                          int32_t* minHeight);
void RepViewGetCurLoc(const Report* r, int32_t* rowNode, int32_t* colNode, int32_t* subColumn,
                      int32_t* transLine);
bool RepViewInvalidate(Report* r);
// The cell's text as it is drawn: flipped for display and formatted with the report's number format.
QString FormatCellValue(const Report* r, int32_t row, int32_t col);
// Lays out the header items into their rectangles (from the top of TotalRect); the header's height.
double HeaderHeight(Report* r);
// The height of visible row v.
int32_t VisibleRowHeight(const Report* r, int32_t v);
// The first selectable row at or after v (else before it), and the same for columns; -1 when none.
int32_t NearestSelectableRow(const Report* r, int32_t v);
int32_t NearestSelectableCol(const Report* r, int32_t c);
// Takes a new tree (with rebuild the old spreadsheet goes first) and refreshes.
bool ReLayoutReport(Report* r, Tree* newTree, bool rebuild);
// The columns again from the changed dictionary of a transaction report.
bool TransDictChanged(Report* r);
// Asks the engine first (message 8): an answer of 0 means the engine disposed of the report itself.
void DestroyReport(Report* r);
// The selection marks beside a selected cell: two small triangles, 5 pixels high, outside its left and
// right edges; the right one only when it lies inside the body.
void DrawCellSelection(const Report* r, const BigRect& cell);
void InvalidateCellSelection(const Report* r, const BigRect& cell);
// Debug dumps of a built report to the debug log.
void DumpData(const Report* r);
void DumpCols(const Report* r);
void DumpRows(const Report* r);
// Drops everything the view made; runs once.
void TrashRepViewer(Report* r);
// The format's factory state: fonts (built) with `fonts`, the header with `header`.
bool SetDefaultFormat(Report* r, ReportFormat* format, bool fonts, bool keepTitles, bool header);

inline constexpr int32_t kScrollBarWidth = 15;
inline constexpr int32_t kColumnWidthEach = -3000;

// Counters the paging benchmark and tests read: what a refresh did.
struct RefreshCounters {
    int32_t populates = 0;
    int32_t rebuilds = 0;
    int32_t formats = 0;
};
RefreshCounters& ReportRefreshCounters();
