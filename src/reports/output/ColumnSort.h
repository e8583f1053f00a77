#pragma once

// Sorting a shown report by a column and moving its columns, and the column action stack that records
// both with the report definition so that every regeneration applies them again and a memorized report
// keeps them. The title tracker decides between a click (sort) and a drag (move); the view runs the drag
// itself and hands its end here. Main thread only; one sort at a time.

#include "reports/engine/Report.h"

#include <cstdint>

// Kinds of action-stack entries.
enum : int16_t {
    kColumnActionMove = 1,
    kColumnActionSort = 2,
};

// Pointer states the view passes to the tracker, and what the tracker leaves in them.
enum : int32_t {
    kTitleStateMovable = 0x10,
    kTitleStateMoved = 0x20,
    kTitleStateSortOnly = 0x40,
    kTitleStateSorted = 0x80,
};

// The column under x (the first shown column whose right edge lies right of x, up to the last visible
// one), its title and body rectangles and its entry; -1 (outputs untouched) when none.
int32_t CalcSourceColAndRectFromPoint(const Report* r, double x, double y, BigRect* title, BigRect* column,
                                      const ColEntry** entry);

// ---- The action stack (in the definition: count, then kind, first, second per entry) ----

// 2 + 6 x count bytes; 0 without a definition or a stack.
int32_t GetStackSize(const Report* r);
void AddToReport(Report* r, int16_t kind, int16_t first, int16_t second);
// A sort of a column already in the stack moves to the end with the new direction.
void AddSortToReport(Report* r, int32_t column, bool ascending);
void AddDragToReport(Report* r, int32_t source, int32_t target);
// Applies the stack again; a stack naming a column the report no longer has is dropped whole. True.
bool HydrateReport(Report* r);

// ---- Moving ----

// Target code: above 0 a move right to that index, 0 or below a move left to minus the code. The move is
// recorded in every case, a move that changes nothing included.
void TFRptColumnDragMoveColumn(Report* r, int32_t source, int32_t target);
// The end of a drag that the view accepted as a move, dropped at (x, y): the column lands just right of
// the column there, at index 0 where there is none.
void ReportColumnDragEnded(Report* r, int32_t source, double x, double y);

// ---- Sorting ----

// Sorts by the column under the point: the sort column reverses, a column sorted before keeps its last
// direction, any other sorts ascending. True when something was sorted.
bool TFReportColumnSortDoIt(Report* r, double x, double y);
// Sorts by a column code (index + 1, negated for descending) and refreshes (recalculation, format,
// layout; no re-application); the refresh's answer, false when nothing was sorted.
bool TFReportColumnSortSortReportByColumn(Report* r, int16_t code);
// The sort itself, without refreshing: true when something was sorted (then recorded and flagged).
bool SortReportByColumn(Report* r, int32_t column, bool ascending);

// ---- The title tracker ----

// A press on a column title followed to its release. A press outside every shown column tracks nothing.
class ColumnTitleTracker {
public:
    enum class Step { None, Mark, Unmark, StartDrag };

    // False when no column lies under the press. `cursorState` is kTitleStateMovable or kTitleStateSortOnly.
    bool press(const Report* r, double x, double y, int32_t cursorState);
    // What the pointer's move asks for; StartDrag ends the tracking (the view runs the drag).
    Step move(double x, double y);
    // The release: true when the report must be refreshed (it was sorted); flags get kTitleStateSorted.
    bool release(Report* r, double x, double y, int32_t* flags);
    // The drag started by a move has ended; flags get kTitleStateMoved.
    bool dragEnded(int32_t* flags);
    void cancel() { tracking_ = marked_ = false; }

    bool tracking() const { return tracking_; }
    bool marked() const { return tracking_ && marked_; }
    int32_t column() const { return column_; }
    const BigRect& titleRect() const { return title_; }

private:
    bool inside(double x, double y) const;

    bool tracking_ = false;
    bool marked_ = false;
    bool inside_ = true;
    bool movable_ = false;
    int32_t column_ = -1;
    BigRect title_, track_;
    double lastX_ = 0, lastY_ = 0;
};
