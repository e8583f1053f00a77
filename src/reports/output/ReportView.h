#pragma once

// The report view's procedures: stability, hit testing, cell rectangles, keyboard navigation, the scroll
// procedures, Zoomthrough, and the pointer's hover, press, drag and release as a state machine that the
// view's widget drives from its events (no nested event loops). Paging only moves the visible window.
// Main thread only.

#include "core/base/OneTimeMsg.h"
#include "reports/output/ColumnSort.h"
#include "reports/output/ReportLayout.h"

#include <chrono>
#include <cstdint>
#include <functional>

// Key codes the view takes.
enum : uint16_t {
    kKeyEnter = 3,
    kKeySpace = 32,
    kKeyPageTop = 515,
    kKeyPageBottom = 516,
    kKeyUp = 0xF700,
    kKeyDown = 0xF701,
    kKeyLeft = 0xF702,
    kKeyRight = 0xF703,
    kKeyHome = 0xF729,
    kKeyEnd = 0xF72B,
    kKeyPageUp = 0xF72C,
    kKeyPageDown = 0xF72D,
};

// Scroll-bar parts.
enum : int16_t {
    kPartDown = 4,
    kPartUp = 5,
    kPartPageDown = 7,
    kPartPageUp = 8,
    kPartThumb = 9,
    kPartValue = 10,
};

// What drill-down hands the engine (callback 6).
struct ZoomthroughRecord {
    int32_t rowNode = -1;
    int32_t colNode = -1;
    int32_t subIndex = -1;
    int32_t lineIndex = -1;
};
inline constexpr int16_t kRenderStable = 9;
inline constexpr int16_t kRenderZoom = 6;

bool RepViewStable(const Report* r);
int32_t RowGetAdjustedHeight(const Report* r, int32_t entry, int32_t viewRow);
bool RowColFromPt(const Report* r, double x, double y, int32_t* row, int32_t* col);
bool GetRowColRect(const Report* r, int32_t row, int32_t col, BigRect* rect);
int32_t FindSelectableRow(const Report* r, int32_t pivot, int32_t first);
int32_t FindSelectableCol(const Report* r, int32_t pivot, int32_t first);
int32_t FindFirstRow(const Report* r, int32_t row);
int32_t FindFirstCol(const Report* r, int32_t col);
// Keyboard navigation; shift for Space. Keys the report does not take go to `toolbarKey` when given.
bool HandleKey(Report* r, uint16_t key, bool shift, const std::function<bool(uint16_t)>& toolbarKey = {});
void ZoomthroughReport(Report* r);
int32_t RepVScrollProc(Report* r, int16_t part, int32_t value);
int32_t RepHScrollProc(Report* r, int16_t part, int32_t value);
void RedrawBody(Report* r);
int32_t GetReportBodyStartFirstRowY(const Report* r);
// Sets the header shown or hidden and lays the view out again; false when the refresh failed.
bool RepViewShowHeader(Report* r, bool show);

// The pointer over one view.
class ReportPointer {
public:
    enum State : int32_t {
        kNone = 0,
        kOverDivider = 1,
        kSizing = 2,
        kOverZoom = 8,
        kOverMovableTitle = 0x10,
        kOverSortTitle = 0x40,
        kTrackingTitle = 0x100,
        kFailed = -1,
    };
    // Cursor ids of the shared cursors.
    enum Cursor : int16_t { kArrow = 1, kZoom = 2, kSizeAll = 3, kSort = 4, kResize = 5, kMove = 6 };

    explicit ReportPointer(Report* r) : r_(r) {}
    void activate();
    // Hover; `allColumns` is the Alt modifier.
    Cursor move(double x, double y, bool allColumns);
    void press(double x, double y, bool allColumns);
    // The report must be destroyed when this answers kFailed.
    State release(double x, double y, bool allColumns);
    void doubleClick(double x, double y);
    // One row per 120 units of vertical delta, accumulated; columns likewise for a horizontal delta alone.
    void wheel(int angleX, int angleY);

    State state() const { return state_; }
    int32_t zoomRow() const { return zoomRow_; }
    int32_t zoomCol() const { return zoomCol_; }
    int32_t sizingColumn() const { return iSizing_; }
    const ColumnTitleTracker& titleTracker() const { return tracker_; }
    // Runs the drag of a column whose title the pointer left; true when it ended with a move. Without it
    // a title can only be clicked.
    std::function<bool(int32_t column)> startColumnDrag;
    // The column-sizing tip (one-time message 2088) and its clock; tests replace them.
    std::function<void()> showTip = [] { OneTimeMessage(2088); };
    std::function<std::chrono::steady_clock::time_point()> now = [] {
        return std::chrono::steady_clock::now();
    };

private:
    void sizeColumn(bool allColumns);
    Cursor cursorFor(bool allColumns) const;
    int32_t dataColumns() const;

    void trackTitle(double x, double y);

    Report* r_;
    ColumnTitleTracker tracker_;
    State state_ = kNone;
    int32_t zoomRow_ = -1, zoomCol_ = -1;
    int32_t iSizing_ = 0;
    double originalX_ = 0, recentX_ = 0, offsetX_ = 0;
    int32_t minWidth_ = 0;
    int32_t wheelY_ = 0, wheelX_ = 0;
    bool moved_ = false;
    std::chrono::steady_clock::time_point lastTip_{};
    bool tipShown_ = false;
};
