/*
 * Drives a report view as a user would, with keys, wheel, clicks and divider drags, and checks the
 * scroll position, the selection, the column widths and the records sent on drilling in. The tests
 * refresh a report, call HandleKey or a ReportPointer, and read the result from the Report they
 * both work on. firstRow and firstCol are the scroll state, and after a test sets one by hand it
 * calls HowManyShown so that the last visible row and column follow. Pointer tests need the
 * columns' right edges, which they get from a paint or set themselves.
 */
#include "reports/output/ReportView.h"
#include "../SummaryFixture.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "printing/engine/DrawContext.h"
#include "reports/output/ReportScreen.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A summary report of many rows and a few columns in a small view.
struct ViewFixture : SummaryFixture {
    // Axis nodes in the order they were added, kept to compare with the nodes named in a drill-in
    // record.
    std::vector<int32_t> rowNodes;
    std::vector<int32_t> colNodes;
    // Static because the tree's callback is a plain function, and so shared by the fixtures of all
    // tests; the constructor empties it.
    static inline std::vector<ZoomthroughRecord> zooms;

    // Keeps a copy of the record, as the pointer is only known to be good during the call, and
    // then passes every message on so that the summary's own handling stays in place.
    static int32_t ZoomCallback(Tree* t, int16_t message, intptr_t a, intptr_t b) {
        if (message == kRenderZoom)
            zooms.push_back(*reinterpret_cast<const ZoomthroughRecord*>(a));
        return Callback(t, message, a, b);
    }

    ViewFixture(int rows, int cols, double width = 400, double height = 300) {
        zooms.clear();
        def.tree->callback = &ZoomCallback;
        for (int i = 0; i < rows; ++i)
            rowNodes.push_back(addRow(-1, "Row"));
        for (int i = 0; i < cols; ++i)
            colNodes.push_back(addCol(-1, "Month"));
        attach();
        for (int32_t rn : rowNodes)
            for (int32_t cn : colNodes)
                set(rn, cn, 100 + rn);
        view(width, height);
        // A failed EXPECT only reports, and the test goes on; ASSERT can't be used in a
        // constructor because it returns from the function.
        EXPECT_TRUE(refresh(rebuild()));
    }
    // The picture is thrown away. Painting is done for what it leaves in the report, such as the
    // columns' right edges.
    void paint() {
        QImage image(int(r.TotalRect.width()), int(r.TotalRect.height()), QImage::Format_ARGB32);
        QPainter painter(&image);
        DrawFocusScope focus(painter);
        ScreenReportPaint(&r);
    }
};

TEST(ReportViewTest, KeysMoveTheSelectionAndPage) {
    ViewFixture f(80, 2);
    ASSERT_EQ(f.r.selRow, 0);
    ASSERT_EQ(f.r.selCol, 1);
    // One less than the number of rows shown, so a page keeps one row in common: with rows 0 to 12
    // visible, the page is 12 and row 12 becomes the top.
    const int32_t page = f.r.lastRow - f.r.firstRow;
    ASSERT_GT(page, 3);
    // Down from the last visible row scrolls so that the new row shows at the bottom.
    const int32_t last = f.r.lastRow;
    f.r.selRow = last;
    ASSERT_TRUE(HandleKey(&f.r, kKeyDown, false));
    EXPECT_EQ(f.r.selRow, last + 1);
    // FindFirstRow gives the top row for which the given row is the last one shown.
    EXPECT_EQ(f.r.firstRow, FindFirstRow(&f.r, last + 1));
    EXPECT_GT(f.r.firstRow, 0);

    // Space pages down and Shift-Space back up.
    f.r.firstRow = 0;
    f.r.selRow = 0;
    // firstRow was set by hand, and the page size depends on a lastRow that matches it.
    HowManyShown(&f.r);
    ASSERT_TRUE(HandleKey(&f.r, kKeySpace, false));
    EXPECT_EQ(f.r.selRow, page);
    // The bottom row after the jump is page + page: from rows 0 to 12, the view moves to the one
    // that ends with row 24.
    EXPECT_EQ(f.r.firstRow, FindFirstRow(&f.r, page + page));
    ASSERT_TRUE(HandleKey(&f.r, kKeySpace, true));
    EXPECT_EQ(f.r.selRow, 0);

    // The end of the report: the first row stops at the last that can scroll.
    for (int i = 0; i < 40; ++i)
        HandleKey(&f.r, kKeyPageDown, false);
    // A page is at least 4 rows, so 40 pages are 160 rows and run well past the 80 there are.
    EXPECT_EQ(f.r.firstRow, f.r.lastScrollRow);
    EXPECT_EQ(f.r.selRow, 79);
}

TEST(ReportViewTest, RightOnTheLastColumnScrollsWithoutMovingTheSelection) {
    ViewFixture f(5, 12, 400, 300);
    // Twelve columns must not fit into 400 points, or there would be nothing to scroll.
    ASSERT_GT(f.r.lastScrollCol, 0);
    f.r.selCol = NumCols(&f.r) - 1;
    f.r.firstCol = 0;
    HowManyShown(&f.r);
    ASSERT_TRUE(HandleKey(&f.r, kKeyRight, false));
    EXPECT_EQ(f.r.selCol, NumCols(&f.r) - 1);
    // The selection has nowhere to go, but the key still moves the view by one column.
    EXPECT_EQ(f.r.firstCol, 1);
}

TEST(ReportViewTest, WheelMovesOneRowPer120Units) {
    ViewFixture f(80, 1);
    ReportPointer pointer(&f.r);
    // The first 60 units move nothing but are kept, and the next 60 complete a row. Then 360 units
    // make three rows, from 1 to 4, and 240 the other way bring the view back to 2.
    pointer.wheel(0, -60);
    EXPECT_EQ(f.r.firstRow, 0);
    pointer.wheel(0, -60);
    EXPECT_EQ(f.r.firstRow, 1);
    pointer.wheel(0, -360);
    EXPECT_EQ(f.r.firstRow, 4);
    pointer.wheel(0, 240);
    EXPECT_EQ(f.r.firstRow, 2);
}

TEST(ReportViewTest, ClickSelectsAndDoubleClickDrillsIn) {
    ViewFixture f(10, 2);
    // Gives the report its painted geometry before cells are looked up by position.
    f.paint();
    BigRect cell;
    ASSERT_TRUE(GetRowColRect(&f.r, 3, 2, &cell));
    ReportPointer pointer(&f.r);
    const double x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
    // Moving without a button reports what a press at this place would do, here a drill-in.
    EXPECT_EQ(pointer.move(x, y, false), ReportPointer::kZoom);
    pointer.press(x, y, false);
    EXPECT_EQ(f.r.selRow, 3);
    EXPECT_EQ(f.r.selCol, 2);
    pointer.doubleClick(x, y);
    ASSERT_EQ(ViewFixture::zooms.size(), 1u);
    const ZoomthroughRecord& z = ViewFixture::zooms[0];
    // There are no headings in this report, so visible row 3 is the fourth node. Column 0 holds
    // the labels, so column 2 is the second column node.
    EXPECT_EQ(z.rowNode, f.rowNodes[3]);
    EXPECT_EQ(z.colNode, f.colNodes[1]);
    EXPECT_EQ(z.subIndex, -1);
    EXPECT_EQ(z.lineIndex, 0);
    // Enter drills into the selection too.
    ASSERT_TRUE(HandleKey(&f.r, kKeyEnter, false));
    EXPECT_EQ(ViewFixture::zooms.size(), 2u);
}

// Sizes one column by dragging its divider, then all of them with Alt held down.
TEST(ReportViewTest, DividerDragsSizeColumns) {
    ViewFixture f(4, 3, 800, 300);
    f.paint();
    const ColEntry& first = f.r.cols[1];
    const double edge = first.rightEdge;
    // Just inside the top of the body, where the column titles are.
    const double y = f.r.BodyRect.top + 2;
    ReportPointer pointer(&f.r);
    // The divider can be grabbed 3 points beside the edge, and the column being sized is the one
    // to its left.
    ASSERT_EQ(pointer.move(edge + 3, y, false), ReportPointer::kResize);
    EXPECT_EQ(pointer.sizingColumn(), 1);
    const int16_t before = first.width;
    pointer.press(edge + 3, y, false);
    pointer.move(edge + 33, y, false);
    // The width follows the distance from the press, not the pointer's position: from edge + 3 to
    // edge + 33 is 30, so the grab offset doesn't make the column jump.
    EXPECT_EQ(f.r.cols[1].width, before + 30);
    EXPECT_TRUE(f.r.cols[1].fixedWidth);
    EXPECT_EQ(pointer.release(edge + 33, y, false), ReportPointer::kNone);

    // Alt-drag below the minimum: every data column its own widest value, the rule automatic.
    f.paint();
    // Read after a new paint, since widening column 1 has moved the edges to its right.
    const double edge2 = f.r.cols[2].rightEdge;
    ASSERT_EQ(pointer.move(edge2 + 3, y, true), ReportPointer::kSizeAll);
    pointer.press(edge2 + 3, y, true);
    pointer.move(edge2 - 200, y, true);
    pointer.release(edge2 - 200, y, true);
    EXPECT_EQ(f.def.format->columnSize, kColumnWidthEach);
    // Starts at 1 to leave out the row labels. The earlier drag had fixed column 1, and this one
    // must free it again.
    for (int32_t c = 1; c < NumCols(&f.r); ++c) {
        EXPECT_EQ(f.r.cols[size_t(c)].width, f.r.cols[size_t(c)].dataWidth) << c;
        EXPECT_FALSE(f.r.cols[size_t(c)].fixedWidth) << c;
    }
}

TEST(ReportViewTest, SizingTipAtMostOnceASecond) {
    ViewFixture f(4, 3, 800, 300);
    ReportPointer pointer(&f.r);
    int tips = 0;
    pointer.showTip = [&] { ++tips; };
    // An hour past the clock's zero, so the first tip can't be held back by a last-shown time that
    // starts at zero.
    auto clock = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    pointer.now = [&] { return clock; };
    const double y = f.r.BodyRect.top + 2;
    for (int step = 0; step < 3; ++step) {
        // Each drag widens the column by 10, so the divider has to be found again.
        f.paint();
        const double edge = f.r.cols[1].rightEdge;
        ASSERT_EQ(pointer.move(edge + 3, y, false), ReportPointer::kResize);
        pointer.press(edge + 3, y, false);
        pointer.move(edge + 13, y, false);
        pointer.release(edge + 13, y, false);
        if (step == 1)
            clock += std::chrono::milliseconds(1500);
    }
    // The first drag shows the tip, the second comes at the same clock time and doesn't, and the
    // third, 1.5 seconds later, does.
    EXPECT_EQ(tips, 2);
}

// Dragging a column's divider far to the left would remove it, which is refused for the last one
// left; an alert says so. The second half makes the refresh fail in the middle of a drag.
TEST(ReportViewTest, TheOnlyTransactionColumnStaysAndAFailedRefreshIsReported) {
    SummaryFixture f;
    f.def.tree->treeKind = 1;
    TransDict dict;
    dict.entries.push_back(TransDictEntry{1, 60, 0, true});
    f.def.tree->transDict = &dict;
    const int32_t leaf = f.addRow(-1, "Checking");
    f.rowAxis.nodes[size_t(leaf)].txCount = 3;
    f.addCol(-1, "Amount");
    f.attach();
    f.view(400, 300);
    // The callback can't capture the local dictionary, so it reaches it through this static
    // pointer, set again on each run.
    static TransDict* answer;
    answer = &dict;
    f.def.tree->callback = [](Tree*, int16_t message, intptr_t a, intptr_t) -> int32_t {
        if (message == kRenderTransDict)
            *reinterpret_cast<TransDict**>(a) = answer;
        return 0;
    };
    ASSERT_TRUE(f.refresh(f.rebuild()));
    ASSERT_EQ(NumCols(&f.r), 1);
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    // Nothing has been painted here, so the edge that the pointer looks for is worked out by hand.
    f.r.cols[0].rightEdge = int16_t(f.r.startX + f.r.cols[0].width);
    const double edge = f.r.cols[0].rightEdge;
    const double y = f.r.BodyRect.top + 2;
    ReportPointer pointer(&f.r);
    ASSERT_EQ(pointer.move(edge + 2, y, false), ReportPointer::kResize);
    pointer.press(edge + 2, y, false);
    pointer.move(edge - 400, y, false);
    EXPECT_EQ(NumCols(&f.r), 1);
    // Exactly one alert, although the drag went far past the limit.
    ASSERT_EQ(alerts.shown.size(), 1);
    // Accepts the text in either part of the alert, so the test doesn't depend on how the alert is
    // laid out.
    EXPECT_TRUE(alerts.shown[0].message.contains(GetIndNSString(25000, 13)) ||
                alerts.shown[0].informativeText.contains(GetIndNSString(25000, 13)));

    // A refresh that fails while sizing: the view must destroy the report.
    pointer.move(edge + 2, y, false);
    pointer.press(edge + 2, y, false);
    ReportDefType* kept = f.r.hReport;
    // Without its definition the report can't be refreshed, which makes the next sizing step fail.
    f.r.hReport = nullptr;
    pointer.move(edge + 20, y, false);
    // The failure happens during the move and is handed to the caller on release.
    EXPECT_EQ(pointer.release(edge + 20, y, false), ReportPointer::kFailed);
    // The report gets its definition back before the fixture is taken down.
    f.r.hReport = kept;
}

// Paging a long transaction report only moves the window: nothing repopulates, rebuilds or reformats,
// and a paint asks for the cells of the rows it draws only.
TEST(ReportViewTest, PagingAskForPaintedRowsOnly) {
    SummaryFixture f;
    f.def.tree->treeKind = 1;
    static TransDict dict;
    dict.entries = {TransDictEntry{1, 80, 0, true}};
    static TransLine line;
    line.cells.resize(2);
    line.cells[1].kind = 2;
    line.cells[1].bal = Double2Bal(12.34, kBalDollar, false);
    static int populates, lineAsks;
    // Statics keep their values between runs in the same process, so they start from 0 here.
    populates = lineAsks = 0;
    f.def.tree->callback = [](Tree*, int16_t message, intptr_t a, intptr_t) -> int32_t {
        if (message == kRenderTransDict)
            *reinterpret_cast<TransDict**>(a) = &dict;
        if (message == kRenderPopulate)
            ++populates;
        if (message == kRenderLineCells) {
            ++lineAsks;
            reinterpret_cast<RenderRowRequest*>(a)->line = &line;
        }
        return 0;
    };
    const int32_t leaf = f.addRow(-1, "Checking");
    f.rowAxis.nodes[size_t(leaf)].txCount = 10000;
    f.addCol(-1, "Amount");
    f.attach();
    f.view(1000, 800);
    RefreshFlags first = f.rebuild();
    first.repopulate = true;
    ASSERT_TRUE(f.refresh(first));
    // One heading and 10000 lines.
    ASSERT_EQ(f.r.numVRows, 10001);
    // Taken after the first refresh, which has to rebuild and format, so that only work done while
    // paging counts below.
    const RefreshCounters before = ReportRefreshCounters();
    populates = 0;
    QImage image(1000, 800, QImage::Format_ARGB32);
    int painted = 0;
    auto paint = [&] {
        QPainter painter(&image);
        DrawFocusScope focus(painter);
        lineAsks = 0;
        ScreenReportPaint(&f.r);
        // One question at most for each visible row, however long the report is.
        EXPECT_LE(lineAsks, f.r.lastRow - f.r.firstRow + 1);
        painted += lineAsks;
    };
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(HandleKey(&f.r, kKeyPageDown, false));
        paint();
    }
    ASSERT_TRUE(HandleKey(&f.r, kKeyPageBottom, false));
    // Scrolls to the very end by position, as dragging the scroll bar would, after the key has
    // gone there.
    RepVScrollProc(&f.r, kPartValue, f.r.lastScrollRow);
    paint();
    EXPECT_EQ(f.r.firstRow, f.r.lastScrollRow);
    EXPECT_EQ(populates, 0);
    EXPECT_EQ(ReportRefreshCounters().rebuilds, before.rebuilds);
    EXPECT_EQ(ReportRefreshCounters().formats, before.formats);
    // Guards the checks above against passing with empty paints, which would ask for nothing.
    EXPECT_GT(painted, 200);
}

// A drill-in from a transaction line must name the line within its group, while one from a total
// must name the total's own node and no line.
TEST(ReportViewTest, EnterOnATransactionRowHandsItsLineIndex) {
    SummaryFixture f;
    f.def.tree->treeKind = 1;
    static TransDict dict;
    dict.entries = {TransDictEntry{1, 80, 0, true}};
    static TransLine line;
    line.cells.resize(2);
    line.cells[1].kind = 2;
    line.cells[1].bal = Double2Bal(12.34, kBalDollar, false);
    static std::vector<ZoomthroughRecord> zooms;
    zooms.clear();
    f.def.tree->callback = [](Tree*, int16_t message, intptr_t a, intptr_t) -> int32_t {
        if (message == kRenderTransDict)
            *reinterpret_cast<TransDict**>(a) = &dict;
        if (message == kRenderLineCells)
            reinterpret_cast<RenderRowRequest*>(a)->line = &line;
        if (message == kRenderZoom)
            zooms.push_back(*reinterpret_cast<const ZoomthroughRecord*>(a));
        return 0;
    };
    const int32_t top = f.addRow(-1, "Checking", "Total Checking");
    const int32_t leaf = f.addRow(top, "Deposits");
    f.rowAxis.nodes[size_t(leaf)].txCount = 3;
    f.addCol(-1, "Amount");
    f.attach();
    f.view(600, 400);
    RefreshFlags first = f.rebuild();
    first.repopulate = true;
    ASSERT_TRUE(f.refresh(first));
    // Headings, the three lines, the total.
    ASSERT_EQ(f.r.numVRows, 6);
    ASSERT_EQ(f.r.rows[size_t(MapRow(f.r.hVRows, 5))].kind, kEntryTotal);
    for (int32_t row : {4, 5}) {
        f.r.selRow = row;
        f.r.selCol = 0;
        ASSERT_TRUE(HandleKey(&f.r, kKeyEnter, false));
    }
    ASSERT_EQ(zooms.size(), 2u);
    EXPECT_EQ(zooms[0].rowNode, leaf);
    // Counted from the group's first line and from 0: visible row 4 less the first line's row 2.
    EXPECT_EQ(zooms[0].lineIndex, 2); // the third line
    EXPECT_EQ(zooms[1].rowNode, top);
    EXPECT_EQ(zooms[1].lineIndex, -1); // a total, not a line
}

} // namespace
