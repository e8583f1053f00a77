/*
 * Turns view coordinates into report cells and back, finds the nearest cell that can be selected,
 * and drives selection, scrolling, drill-down and column sizing from keys and the pointer. Rows
 * are view rows, which MapRow turns into entries of r->rows, while firstCol and lastCol count data
 * columns after the row headers. The hit test, the cell rectangle and the search for a first row
 * add up the same row heights from the same top, so a change to one must reach the others.
 * ReportPointer keeps a state between events: move settles what lies under the pointer, and press,
 * release and doubleClick act on that state, so a move has to come first.
 */
#include "reports/output/ReportView.h"

#include "core/base/Messages.h"
#include "core/base/OneTimeMsg.h"
#include "printing/engine/Invalidation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int16_t kReportWarnings = 25000;
constexpr int16_t kLastColumnStays = 13;
// The minimum width taken outside summary reports, so low that sizeColumn does not hold a drag
// back there.
constexpr int32_t kNoMinimum = -30000;

QRectF ToQRect(const BigRect& b) {
    return QRectF(b.left, b.top, b.width(), b.height());
}

// An index into r->cols, whereas lastCol counts from the first data column. With 1 row header,
// lastCol 3 and 4 columns, min(3, 4) gives 3, the last valid index.
int32_t AbsLastCol(const Report* r) {
    return std::min(NumCols(r) - 1, r->rowHeaders + r->lastCol);
}

// Must run both before and after selRow or selCol changes, since it looks only at the current
// selection: the first call covers the old cell, the second the new one.
void InvalidateSelection(Report* r) {
    BigRect cell;
    if (GetRowColRect(r, r->selRow, r->selCol, &cell))
        InvalidateCellSelection(r, cell);
    CQ_InvalidateRect(r->view, ToQRect(cell));
}

// A view row that maps to no entry counts as not selectable, so the searches below step over it.
bool RowSelectable(const Report* r, int32_t v) {
    const int32_t e = MapRow(r->hVRows, v);
    return e >= 0 && e < NumRows(r) && r->rows[size_t(e)].selectable;
}

void Refresh(Report* r, bool& ok) {
    RefreshFlags f;
    f.notify = f.reformat = f.relayout = f.hydrate = true;
    ok = RefreshReport(r, f);
}

} // namespace

// The order matters: the engine is asked only for a report that exists and is not marked unstable,
// and its answer 0 means stable.
bool RepViewStable(const Report* r) {
    return r && !r->bUnstable && RenderCall(r, kRenderStable) == 0;
}

int32_t RowGetAdjustedHeight(const Report* r, int32_t entry, int32_t viewRow) {
    if (!r || entry < 0 || entry >= NumRows(r))
        return 0;
    const RowEntry& e = r->rows[size_t(entry)];
    if (!IsSummaryReport(r) && e.kind == kEntryLines && e.spaceAfter &&
        MapTrans(r->hVRows, viewRow) == e.lineCount - 1)
        return 2 * e.height;
    return e.height;
}

int32_t GetReportBodyStartFirstRowY(const Report* r) {
    return int32_t(r->htColLabels + r->BodyRect.top) + 3;
}

// Walks the shown rows downwards until one spans y, then the columns of that row. `row` and `col`
// are written only on a hit, so a caller must not read them after false.
bool RowColFromPt(const Report* r, double x, double y, int32_t* row, int32_t* col) {
    if (!r || x >= r->BodyRect.right)
        return false;
    double top = GetReportBodyStartFirstRowY(r);
    const int32_t lastRow = std::min(r->lastRow, r->numVRows - 1);
    for (int32_t v = std::max(0, r->firstRow); v <= lastRow; ++v) {
        const double h = RowGetAdjustedHeight(r, MapRow(r->hVRows, v), v);
        if (y >= top && y < top + h) {
            double left = r->BodyRect.left + r->startX;
            // Each miss moves `left` past the column and the 8 units after it, so the calls must
            // follow the order on screen. A column at 10 with width 50 takes x from 10 up to 60,
            // the next starts at 68, and between them nothing is hit.
            auto hit = [&](int32_t c) {
                const ColEntry& e = r->cols[size_t(c)];
                if (x >= left && x < left + e.width) {
                    *row = v;
                    *col = c;
                    return true;
                }
                left += e.width + 8;
                return false;
            };
            for (int32_t c = 0; c < r->rowHeaders && c < NumCols(r); ++c)
                if (hit(c))
                    return true;
            // `shown` is tested before `hit`, because calling `hit` on a hidden column would move
            // `left` by a width that is not on screen.
            for (int32_t c = r->rowHeaders + r->firstCol; c <= AbsLastCol(r); ++c)
                if (r->cols[size_t(c)].shown && hit(c))
                    return true;
            return false;
        }
        top += h;
    }
    return false;
}

// Answers only for rows inside the shown range, since y is summed from firstRow. The rectangle is
// as high as the font, not as the row, so the space after an entry's last line stays outside it.
bool GetRowColRect(const Report* r, int32_t row, int32_t col, BigRect* rect) {
    if (!r || !rect || r->numVRows == 0 || r->bUnstable || row < 0 || row < r->firstRow || row > r->lastRow ||
        row >= r->numVRows || col < 0 || col >= NumCols(r))
        return false;
    const bool summary = IsSummaryReport(r);
    if (r->pTree->treeKind != 1 && (col < r->rowHeaders + r->firstCol || col > AbsLastCol(r)))
        return false;
    double y = GetReportBodyStartFirstRowY(r);
    for (int32_t v = r->firstRow; v < row; ++v)
        y += RowGetAdjustedHeight(r, MapRow(r->hVRows, v), v);
    const RowEntry& e = r->rows[size_t(MapRow(r->hVRows, row))];
    double left = r->BodyRect.left + r->startX;
    // Outside summary reports the rectangle spans the whole line, whichever column was asked for.
    // Two shown columns of 40 and 60 add up to 48 + 68 = 116, and taking off the last gap leaves
    // 108.
    if (!summary) {
        if (IsInvSmryReport(r))
            left += r->wtRowLabels;
        double right = left;
        for (int32_t c = FirstTransCol(r, r->firstCol); c <= AbsLastCol(r); ++c)
            if (r->cols[size_t(c)].shown)
                right += r->cols[size_t(c)].width + 8;
        *rect = BigRect{y, left, y + e.fontHeight, right - 8};
        return true;
    }
    left += r->wtRowLabels;
    for (int32_t c = r->rowHeaders + r->firstCol; c < col; ++c)
        left += r->cols[size_t(c)].width + 8;
    *rect = BigRect{y, left, y + e.fontHeight, left + r->cols[size_t(col)].width};
    return true;
}

// The side of `pivot` on which `first` lies sets the direction tried first; the other direction
// follows from the same start. Together they cover all rows, so -1 means that none can be
// selected. Getting the current row back tells HandleKey that there is nothing further that way.
int32_t FindSelectableRow(const Report* r, int32_t pivot, int32_t first) {
    if (!r || r->numVRows == 0)
        return 0;
    // Clamped before it is compared with `pivot`, so callers may pass a row beyond either end,
    // such as selRow - 1 at row 0.
    first = std::clamp(first, 0, r->numVRows - 1);
    const int32_t fallback =
        r->selRow >= 0 && r->selRow < r->numVRows && RowSelectable(r, r->selRow) ? r->selRow : -1;
    auto forward = [&]() {
        for (int32_t v = first; v < r->numVRows; ++v)
            if (RowSelectable(r, v))
                return v;
        return -1;
    };
    auto backward = [&]() {
        for (int32_t v = first; v >= 0; --v)
            if (RowSelectable(r, v))
                return v;
        return -1;
    };
    int32_t found = first >= pivot ? forward() : backward();
    if (found < 0)
        found = first >= pivot ? backward() : forward();
    return found >= 0 ? found : fallback;
}

// Works as FindSelectableRow does, over columns that are both shown and selectable. Outside
// summary reports the selection covers the line, so selCol comes back unchanged, and HandleKey
// then scrolls on Left and Right instead of selecting.
int32_t FindSelectableCol(const Report* r, int32_t pivot, int32_t first) {
    if (!r || NumCols(r) == 0 || !IsSummaryReport(r))
        return r ? r->selCol : 0;
    first = std::clamp(first, 0, NumCols(r) - 1);
    auto ok = [&](int32_t c) { return r->cols[size_t(c)].selectable && r->cols[size_t(c)].shown; };
    const int32_t fallback = r->selCol >= 0 && r->selCol < NumCols(r) && ok(r->selCol) ? r->selCol : -1;
    auto forward = [&]() {
        for (int32_t c = first; c < NumCols(r); ++c)
            if (ok(c))
                return c;
        return -1;
    };
    auto backward = [&]() {
        for (int32_t c = first; c >= 0; --c)
            if (ok(c))
                return c;
        return -1;
    };
    int32_t found = first >= pivot ? forward() : backward();
    if (found < 0)
        found = first >= pivot ? backward() : forward();
    return found >= 0 ? found : fallback;
}

// Gives the first row that puts `row` at the bottom of the body. With rows 30 high, a top of 63
// and a bottom of 163, row 9 starts at 133, 8 at 103 and 7 at 73; row 6 would start at 43, so the
// answer is 7.
int32_t FindFirstRow(const Report* r, int32_t row) {
    const double top = GetReportBodyStartFirstRowY(r);
    double y = r->BodyRect.bottom;
    // Walk up from the row until the next one no longer fits below the column titles.
    for (int32_t n = std::min(row, r->numVRows - 1); n >= 0; --n) {
        y -= RowGetAdjustedHeight(r, MapRow(r->hVRows, n), n);
        if (y < top)
            return n + 1;
    }
    return 0;
}

// The same walk from the right edge, over columns. `col` is an index into r->cols, but the result
// counts from the first data column, as firstCol does. Hidden columns take no room.
int32_t FindFirstCol(const Report* r, int32_t col) {
    const int32_t c = std::min(col, NumCols(r) - 1);
    double x = r->BodyRect.right;
    const double left = r->BodyRect.left + r->startX + r->wtRowLabels;
    int32_t candidate = r->rowHeaders;
    for (int32_t i = c; i >= r->rowHeaders; --i) {
        if (!r->cols[size_t(i)].shown)
            continue;
        x -= r->cols[size_t(i)].width + 8;
        if (x < left) {
            candidate = i + 1;
            break;
        }
    }
    // The column after the one that did not fit may be hidden, so the view starts at the next
    // shown one, at most at the column asked for.
    while (candidate < c && !r->cols[size_t(candidate)].shown)
        ++candidate;
    return std::max(0, candidate - r->rowHeaders);
}

void ZoomthroughReport(Report* r) {
    if (!r || r->selRow < 0 || r->selRow >= r->numVRows || r->selCol < 0 || r->selCol >= NumCols(r))
        return;
    const int32_t entry = MapRow(r->hVRows, r->selRow);
    const RowEntry& e = r->rows[size_t(entry)];
    const ColEntry& c = r->cols[size_t(r->selCol)];
    if (!e.selectable || !c.selectable)
        return;
    // The record lives on the stack and is handed over by address, so it is valid only during the
    // RenderCall below.
    ZoomthroughRecord record;
    record.rowNode = e.nodeId;
    record.colNode = c.nodeId;
    record.subIndex = c.subIndex;
    record.lineIndex = IsSummaryReport(r) ? 0 : -1;
    if (IsTransReport(r) && e.kind == kEntryLines) {
        record.lineIndex = MapTrans(r->hVRows, r->selRow);
        // In a sorted report the view row no longer gives the line by its position, so
        // mSortedVRows overrides what MapTrans answered.
        if (!r->mSortedVRows.empty() && r->selRow < int32_t(r->mSortedVRows.size()))
            record.lineIndex = r->mSortedVRows[size_t(r->selRow)];
    }
    RenderCall(r, kRenderZoom, reinterpret_cast<intptr_t>(&record));
}

namespace {

// The first row or column a part of a scroll bar asks for, kept between 0 and the last that can come first.
int32_t scrolledFirst(int16_t part, int32_t value, int32_t first, int32_t last, int32_t lastScroll) {
    switch (part) {
    case kPartDown:
        first = first + 1;
        break;
    case kPartUp:
        first = first - 1;
        break;
    // The last shown row or column becomes the first, so one stays in view across a page.
    case kPartPageDown:
        first = last;
        break;
    // Steps back by the distance shown: with first 20 and last 30 the new first is 10. A negative
    // result is caught by the clamp below.
    case kPartPageUp:
        first = 2 * first - last;
        break;
    case kPartThumb:
    case kPartValue:
        first = value;
        break;
    default:
        break;
    }
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    return std::clamp(first, 0, std::max(0, lastScroll));
}

} // namespace

// `value` counts only for the thumb and value parts. The answer is 0 whether or not anything
// scrolled.
int32_t RepVScrollProc(Report* r, int16_t part, int32_t value) {
    if (!r)
        return 0;
    HowManyShown(r);
    LastScrollable(r);
    const int32_t first = scrolledFirst(part, value, r->firstRow, r->lastRow, r->lastScrollRow);
    if (first != r->firstRow)
        ScrollReport(r, r->firstRow, first, r->firstCol, r->firstCol);
    return 0;
}

int32_t RepHScrollProc(Report* r, int16_t part, int32_t value) {
    if (!r)
        return 0;
    HowManyShown(r);
    LastScrollable(r);
    const int32_t first = scrolledFirst(part, value, r->firstCol, r->lastCol, r->lastScrollCol);
    if (first != r->firstCol)
        ScrollReport(r, r->firstRow, r->firstRow, r->firstCol, first);
    return 0;
}

void RedrawBody(Report* r) {
    if (r)
        CQ_InvalidateRect(r->view, ToQRect(r->BodyRect));
}

// On a failed refresh the report is destroyed here, so after false the caller must not touch `r`
// again.
bool RepViewShowHeader(Report* r, bool show) {
    if (!r)
        return false;
    r->hdrftr = show;
    RefreshFlags f;
    f.notify = f.relayout = f.hydrate = true;
    if (RefreshReport(r, f))
        return true;
    DestroyReport(r);
    return false;
}

// Each key first works out a target cell and a target first row and column; clamping, selecting
// and scrolling then happen once at the end. True means the key was taken. Left and Right at the
// last selectable column return early, as their scroll procedure does the work.
bool HandleKey(Report* r, uint16_t key, bool shift, const std::function<bool(uint16_t)>& toolbarKey) {
    if (!r || r->bUnstable)
        return false;
    if (key == kKeyEnter) {
        if (r->selRow < 0 || r->selRow >= r->numVRows)
            return true;
        // Brings the selection into view before drilling down: a row above the view becomes the
        // first one, a row below it is placed at the bottom.
        int32_t first = r->firstRow;
        if (r->selRow < r->firstRow)
            first = r->selRow;
        else if (r->selRow > r->lastRow)
            first = FindFirstRow(r, r->selRow);
        if (first != r->firstRow)
            ScrollReport(r, r->firstRow, first, r->firstCol, r->firstCol);
        ZoomthroughReport(r);
        return true;
    }
    if (key == kKeySpace)
        key = shift ? kKeyPageUp : kKeyPageDown;
    if (r->selRow < 0 || r->selRow >= r->numVRows)
        r->selRow = FindSelectableRow(r, -1, r->firstRow);
    if (IsSummaryReport(r) && (r->selCol < 0 || r->selCol >= NumCols(r)))
        r->selCol = FindSelectableCol(r, -1, r->firstCol + r->rowHeaders);
    // One less than the number of rows shown, so paging keeps a row in view; the floor of 1 makes
    // a page key move even when a single row fits.
    const int32_t page = std::max(1, r->lastRow - r->firstRow);
    int32_t row = r->selRow, col = r->selCol;
    int32_t firstRow = r->firstRow, firstCol = r->firstCol;
    switch (key) {
    case kKeyPageTop:
        row = FindSelectableRow(r, -1, r->firstRow);
        firstRow = row;
        break;
    case kKeyPageBottom:
        row = FindSelectableRow(r, r->firstRow, r->lastRow);
        firstRow = FindFirstRow(r, row);
        break;
    case kKeyUp:
        row = FindSelectableRow(r, r->selRow, r->selRow - 1);
        // A target above the view is placed about half a page down: row 12 with a page of 20 gives
        // first row 2. When no earlier row can be selected, the view still moves up by one, so
        // that titles above the selection can be reached.
        if (row < r->firstRow)
            firstRow = std::max(0, row - page / 2);
        else if (row == r->selRow && r->firstRow > 0)
            firstRow = r->firstRow - 1;
        break;
    case kKeyDown:
        row = FindSelectableRow(r, r->selRow, r->selRow + 1);
        if (row >= r->lastRow)
            firstRow = FindFirstRow(r, row);
        else if (row == r->selRow && r->lastRow + 1 < r->numVRows)
            firstRow = FindFirstRow(r, r->lastRow + 1);
        break;
    case kKeyLeft:
        col = FindSelectableCol(r, r->selCol, r->selCol - 1);
        if (col == r->selCol) {
            RepHScrollProc(r, kPartUp, 0);
            return true;
        }
        // For a row header this becomes negative; the clamp below turns it into 0.
        if (col <= r->firstCol + r->rowHeaders)
            firstCol = col - r->rowHeaders;
        break;
    case kKeyRight:
        col = FindSelectableCol(r, r->selCol, r->selCol + 1);
        if (col == r->selCol) {
            RepHScrollProc(r, kPartDown, 0);
            return true;
        }
        if (col >= r->rowHeaders + r->lastCol - 1)
            firstCol = FindFirstCol(r, col);
        break;
    case kKeyHome:
        col = FindSelectableCol(r, -1, 0);
        firstCol = 0;
        break;
    case kKeyEnd:
        col = FindSelectableCol(r, 0, NumCols(r));
        firstCol = FindFirstCol(r, NumCols(r));
        break;
    case kKeyPageUp:
        row = FindSelectableRow(r, r->selRow, r->selRow - page);
        firstRow = r->firstRow - page;
        break;
    case kKeyPageDown:
        row = FindSelectableRow(r, r->selRow, r->selRow + page);
        firstRow = FindFirstRow(r, r->lastRow + page);
        break;
    // With no toolbarKey an unknown key still counts as taken.
    default:
        return toolbarKey ? toolbarKey(key) : true;
    }
    if (row < 0)
        row = FindSelectableRow(r, 0, 0);
    if (row >= r->numVRows)
        row = FindSelectableRow(r, r->numVRows, r->numVRows - 1);
    if (col < 0)
        col = FindSelectableCol(r, 0, 0);
    if (col >= NumCols(r))
        col = FindSelectableCol(r, NumCols(r), NumCols(r) - 1);
    firstCol = std::clamp(firstCol, 0, std::max(0, r->lastScrollCol));
    firstRow = std::clamp(firstRow, 0, std::max(0, r->lastScrollRow));
    // The old cell has to be invalidated while selRow and selCol still name it.
    if (row != r->selRow || col != r->selCol) {
        InvalidateSelection(r);
        r->selRow = row;
        r->selCol = col;
    }
    if (firstRow != r->firstRow || firstCol != r->firstCol)
        ScrollReport(r, r->firstRow, firstRow, r->firstCol, firstCol);
    // Comes after the scroll because the rectangle of the cell depends on the new first row.
    InvalidateSelection(r);
    return true;
}

// ---- The pointer ----

void ReportPointer::activate() {
    // Drops a hover or drag in progress. The wheel remainders and the time of the last tip are
    // kept.
    tracker_.cancel();
    state_ = kNone;
    zoomRow_ = zoomCol_ = -1;
}

int32_t ReportPointer::dataColumns() const {
    return NumCols(r_) - r_->rowHeaders;
}

ReportPointer::Cursor ReportPointer::cursorFor(bool allColumns) const {
    switch (state_) {
    case kOverDivider:
    case kSizing:
        // The same condition as `summaryData && allColumns` in sizeColumn, so the cursor tells
        // whether a drag will size the data columns together.
        return allColumns && IsSummaryReport(r_) && dataColumns() >= 2 && iSizing_ >= r_->rowHeaders
                   ? kSizeAll
                   : kResize;
    case kOverZoom:
        return kZoom;
    case kOverMovableTitle:
        return kMove;
    case kOverSortTitle:
        return kSort;
    default:
        return kArrow;
    }
}

// startColumnDrag runs to its end inside this call. The column is passed before dragEnded resets
// the tracker, and the state is back to kNone whether or not the column moved.
void ReportPointer::trackTitle(double x, double y) {
    if (tracker_.move(x, y) != ColumnTitleTracker::Step::StartDrag)
        return;
    const bool moved = startColumnDrag && startColumnDrag(tracker_.column());
    tracker_.dragEnded(nullptr);
    state_ = kNone;
    if (!moved)
        return;
    // A move needs no recalculation: only the columns' order changed.
    RefreshFlags f;
    f.reformat = f.relayout = true;
    if (!RefreshReport(r_, f))
        state_ = kFailed;
}

ReportPointer::Cursor ReportPointer::move(double x, double y, bool allColumns) {
    if (state_ == kTrackingTitle) {
        trackTitle(x, y);
        // When the drag is over and the refresh went well, control falls through, so the cursor is
        // chosen anew for the layout now under the pointer.
        if (state_ == kTrackingTitle || state_ == kFailed)
            return kMove;
    }
    if (state_ == kSizing) {
        // Taken even past the minimum: the sizing step decides what a drag below the minimum means.
        recentX_ = x - offsetX_;
        moved_ = true;
        sizeColumn(allColumns);
        return cursorFor(allColumns);
    }
    zoomRow_ = zoomCol_ = -1;
    const BigRect& b = r_->BodyRect;
    state_ = kNone;
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom)
        return kArrow;
    if (y < b.top + r_->htColLabels) {
        for (int32_t c = 0; c < NumCols(r_); ++c) {
            const ColEntry& e = r_->cols[size_t(c)];
            if (!e.shown || e.rightEdge == 0)
                continue;
            // The 8 units right of a column are its divider: with a right edge of 100, x from 100
            // up to 108 sizes that column and not the next one.
            if (x >= e.rightEdge && x < e.rightEdge + 8) {
                iSizing_ = c;
                state_ = kOverDivider;
                return cursorFor(allColumns);
            }
            if (x >= e.rightEdge - e.width && x < e.rightEdge) {
                state_ =
                    NumCols(r_) >= 3 && x > r_->cols[0].rightEdge + 8 ? kOverMovableTitle : kOverSortTitle;
                return cursorFor(allColumns);
            }
        }
        return kArrow;
    }
    int32_t row = -1, col = -1;
    if (!RowColFromPt(r_, x, y, &row, &col))
        return kArrow;
    const bool zoomable =
        RowSelectable(r_, row) && (!IsSummaryReport(r_) || r_->cols[size_t(col)].selectable);
    if (!zoomable)
        return kArrow;
    zoomRow_ = row;
    zoomCol_ = col;
    state_ = kOverZoom;
    return kZoom;
}

void ReportPointer::press(double x, double y, bool allColumns) {
    if (state_ == kOverDivider) {
        // offsetX_ keeps the distance between the pointer and the edge, so the edge does not jump
        // to the pointer on the first move. Pressed at 103 on an edge of 100, a move to 113 puts
        // the edge at 110.
        const ColEntry& c = r_->cols[size_t(iSizing_)];
        originalX_ = recentX_ = c.rightEdge;
        offsetX_ = x - c.rightEdge;
        state_ = kSizing;
        moved_ = false;
        if (!IsSummaryReport(r_))
            minWidth_ = kNoMinimum;
        else
            minWidth_ = iSizing_ < r_->rowHeaders ? 8 : c.dataWidth;
        return;
    }
    if (state_ == kOverSortTitle || state_ == kOverMovableTitle) {
        const int32_t cursorState = state_ == kOverMovableTitle ? kTitleStateMovable : kTitleStateSortOnly;
        if (tracker_.press(r_, x, y, cursorState)) {
            state_ = kTrackingTitle;
            return;
        }
        move(x, y, allColumns);
        return;
    }
    if (state_ == kOverZoom && zoomRow_ >= 0) {
        if (zoomRow_ != r_->selRow || zoomCol_ != r_->selCol) {
            InvalidateSelection(r_);
            r_->selRow = zoomRow_;
            r_->selCol = zoomCol_;
            InvalidateSelection(r_);
        }
        return;
    }
    state_ = kNone;
}

// The state is cleared before the tracker is asked, so the closing move starts a plain hover.
// Sizing needs no last step, since each move has already applied its change.
ReportPointer::State ReportPointer::release(double x, double y, bool allColumns) {
    if (state_ == kTrackingTitle) {
        state_ = kNone;
        if (tracker_.release(r_, x, y, nullptr)) {
            // Sorted: totals follow the new order of the lines.
            RefreshFlags f;
            f.recalc = f.notify = f.reformat = f.relayout = true;
            if (!RefreshReport(r_, f)) {
                state_ = kFailed;
                return state_;
            }
        }
        move(x, y, allColumns);
        return state_;
    }
    if (state_ == kSizing)
        state_ = kNone;
    return state_;
}

void ReportPointer::doubleClick(double x, double y) {
    if (state_ != kOverZoom || zoomRow_ < 0)
        return;
    // The cell double-clicked is the one drilled into, even when no press selected it first.
    press(x, y, false);
    ZoomthroughReport(r_);
}

void ReportPointer::wheel(int angleX, int angleY) {
    if (angleY != 0) {
        // Small deltas add up and the remainder is kept: three of 50 make 150, which scrolls up
        // once and leaves 30. Any vertical delta makes the horizontal one of that event ignored.
        wheelY_ += angleY;
        for (; wheelY_ >= 120; wheelY_ -= 120)
            RepVScrollProc(r_, kPartUp, 0);
        for (; wheelY_ <= -120; wheelY_ += 120)
            RepVScrollProc(r_, kPartDown, 0);
        return;
    }
    wheelX_ += angleX;
    for (; wheelX_ >= 120; wheelX_ -= 120)
        RepHScrollProc(r_, kPartUp, 0);
    for (; wheelX_ <= -120; wheelX_ += 120)
        RepHScrollProc(r_, kPartDown, 0);
}

// Applies the distance dragged since the last applied step, so it can run on each move of a drag.
void ReportPointer::sizeColumn(bool allColumns) {
    if (state_ != kSizing || iSizing_ < 0 || iSizing_ >= NumCols(r_))
        return;
    ColEntry& c = r_->cols[size_t(iSizing_)];
    const double d = recentX_ - originalX_;
    TransDict* dict = r_->pTree ? r_->pTree->transDict : nullptr;
    auto record = [&]() -> TransDictEntry* {
        if (!dict)
            return nullptr;
        for (TransDictEntry& e : dict->entries)
            if (e.colID == int16_t(c.dataId))
                return &e;
        return nullptr;
    };
    bool ok = true;
    // In a transaction report, dragging a column to nothing removes it, unless it is the last data
    // column; either way the drag ends here.
    if (IsTransReport(r_) && c.width + d <= 0) {
        if (dataColumns() <= 1) {
            WarnMsg(kReportWarnings, kLastColumnStays);
            state_ = kNone;
            return;
        }
        // Has to come before the erase: record() reads the column through `c`, which no longer
        // refers to it afterwards.
        if (TransDictEntry* e = record())
            e->visible = false;
        r_->cols.erase(r_->cols.begin() + iSizing_);
        state_ = kNone;
        Refresh(r_, ok);
        if (!ok)
            state_ = kFailed;
        return;
    }
    if (!moved_ || d == 0)
        return;
    double change = d;
    // Below the minimum the change is cut to reach it exactly: width 80, minimum 60 and a drag of
    // -50 give a change of -20.
    const bool below = c.width + d < minWidth_;
    if (below)
        change = minWidth_ - c.width;
    const bool summaryData = IsSummaryReport(r_) && dataColumns() >= 2 && iSizing_ >= r_->rowHeaders;
    if (iSizing_ < r_->rowHeaders) {
        c.width = int16_t(c.width + change);
        c.fixedWidth = 1;
        r_->wtRowLabels += int32_t(change);
    } else if (summaryData && allColumns) {
        ReportFormat* f = r_->format();
        const int32_t width = c.width + int32_t(change);
        if (f)
            f->columnSize = below ? kColumnWidthEach : width;
        // Below the minimum each data column returns to its own data width and is no longer fixed.
        // Otherwise they share one width, except where the data needs more: dragged to 120, a
        // column with dataWidth 130 gets 130.
        for (int32_t i = r_->rowHeaders; i < NumCols(r_); ++i) {
            ColEntry& e = r_->cols[size_t(i)];
            e.width = int16_t(below ? e.dataWidth : std::max<int32_t>(e.dataWidth, width));
            e.fixedWidth = below ? 0 : 1;
        }
    } else {
        c.width = int16_t(c.width + change);
        c.fixedWidth = 1;
        if (TransDictEntry* e = record())
            e->width = c.width;
        if (summaryData) {
            // A drag sizes many times a second, so the tip is shown at most once per second.
            const auto t = now();
            if (!tipShown_ || t - lastTip_ >= std::chrono::seconds(1)) {
                showTip();
                lastTip_ = t;
                tipShown_ = true;
            }
        }
    }
    Refresh(r_, ok);
    if (!ok) {
        state_ = kFailed;
        return;
    }
    // Moves on by the change applied, not by the drag, so the next step is measured from where the
    // edge really is. After a cut to -20 from 300 both are 280.
    originalX_ = recentX_ = originalX_ + change;
    moved_ = false;
}
