/*
 * Sends synthetic mouse and key events to a ReportView over a report built in memory, then checks
 * the selection, scrolling, column widths and drill-in records that follow. Each test makes its
 * own ViewWindow, whose constructor fills the tree, sets the amounts, computes the report and only
 * then hands it to the view and shows it. The tree's callback is ZoomCallback, which notes zoom
 * and destroy messages in static members and passes every message on to the fixture's Callback.
 * The tests read their results from the report the view works on and from those notes.
 */
#include "../SummaryFixture.h"
#include "printing/PinnedFont.h"
#include "printing/engine/DrawingObjects.h"

#include "reports/ui/ReportView.h"
#include "support/TestPaths.h"
#include <QApplication>
#include <QScrollBar>

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The view over a test report until the report window hosts it: a summary report of 60 rows.
struct ViewWindow : SummaryFixture {
    // Static because the tree's callback is a plain function pointer that carries no ViewWindow;
    // one window at a time is assumed.
    static inline std::vector<ZoomthroughRecord> zooms;
    std::vector<int32_t> rows, cols;
    ReportView view;

    static inline int destroyAsks = 0;

    static int32_t ZoomCallback(Tree* t, int16_t message, intptr_t a, intptr_t b) {
        if (message == kRenderZoom)
            zooms.push_back(*reinterpret_cast<const ZoomthroughRecord*>(a));
        if (message == kRenderDestroy)
            ++destroyAsks;
        return Callback(t, message, a, b);
    }

    ViewWindow() {
        // The static notes outlive a window, so they are reset before this one's tree can send
        // messages.
        zooms.clear();
        destroyAsks = 0;
        def.tree->callback = &ZoomCallback;
        const int32_t income = addRow(-1, "Income", "Total Income");
        for (int i = 0; i < 60; ++i)
            rows.push_back(addRow(income, QStringLiteral("Account %1").arg(i).toUtf8().constData()));
        for (const char* m : {"Jan", "Feb", "Mar"})
            cols.push_back(addCol(-1, m));
        attach();
        // The amount mixes row and column id, so cells can be told apart: account 3 in column id c
        // holds 2500 + c.
        for (size_t i = 0; i < rows.size(); ++i)
            for (int32_t c : cols)
                set(rows[i], c, 1000.0 * double(i) + c - 500);
        view.resize(600, 400);
        // The height 400 comes before the width 600 here, the reverse of resize above.
        r.TotalRect = BigRect{0, 0, 400, 600};
        EXPECT_TRUE(refresh(rebuild()));
        view.setReport(&r);
        view.setWindowTitle(QStringLiteral("Report"));
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.repaint();
    }
    QPoint cellCentre(int32_t row, int32_t col) {
        BigRect cell;
        EXPECT_TRUE(GetRowColRect(&r, row, col, &cell));
        return QPoint(int((cell.left + cell.right) / 2), int((cell.top + cell.bottom) / 2));
    }
    void save(const char* name) {
        view.grab().save(testsupport::BesideTest(QStringLiteral("%1.png").arg(QLatin1String(name))));
    }
};

class ReportViewUITest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        PinDejaVuSans();
        CQ_Init();
    }
};

TEST_F(ReportViewUITest, KeysAndMouseDriveTheView) {
    ViewWindow w;
    w.save("report-view-summary");
    // A click selects the cell under it.
    QTest::mouseMove(&w.view, w.cellCentre(4, 2));
    QTest::mouseClick(&w.view, Qt::LeftButton, {}, w.cellCentre(4, 2));
    EXPECT_EQ(w.r.selRow, 4);
    EXPECT_EQ(w.r.selCol, 2);

    // Space pages down.
    const int32_t page = w.r.lastRow - w.r.firstRow;
    QTest::keyClick(&w.view, Qt::Key_Space);
    // The page size was taken before the key press, because paging changes firstRow and lastRow.
    EXPECT_EQ(w.r.selRow, 4 + page);
    EXPECT_GT(w.r.firstRow, 0);
    // The scroll bar follows, and moving it moves the report.
    ASSERT_TRUE(w.view.verticalBar()->isVisible());
    EXPECT_EQ(w.view.verticalBar()->value(), w.r.firstRow);
    // setValue emits its signal synchronously, so firstRow can be checked without running the
    // event loop.
    w.view.verticalBar()->setValue(2);
    EXPECT_EQ(w.r.firstRow, 2);
    QTest::keyClick(&w.view, Qt::Key_Space);
    w.view.repaint();
    w.save("report-view-paged");

    // A double click drills in with the cell's record.
    const QPoint cell = w.cellCentre(w.r.firstRow + 1, 3);
    QTest::mouseMove(&w.view, cell);
    QTest::mouseDClick(&w.view, Qt::LeftButton, {}, cell);
    ASSERT_FALSE(ViewWindow::zooms.empty());
    // Column 0 holds the row titles, so view column 3 is the third data column, cols[2].
    EXPECT_EQ(ViewWindow::zooms.back().colNode, w.cols[2]);
    EXPECT_EQ(ViewWindow::zooms.back().rowNode, w.r.rows[size_t(w.r.firstRow + 1)].nodeId);
}

TEST_F(ReportViewUITest, DividersSizeOneOrAllColumns) {
    ViewWindow w;
    const int y = int(w.r.BodyRect.top) + 3;
    const int edge = w.r.cols[1].rightEdge;
    const int16_t before = w.r.cols[1].width;
    QTest::mouseMove(&w.view, QPoint(edge + 3, y));
    QTest::mousePress(&w.view, Qt::LeftButton, {}, QPoint(edge + 3, y));
    QTest::mouseMove(&w.view, QPoint(edge + 43, y));
    QTest::mouseRelease(&w.view, Qt::LeftButton, {}, QPoint(edge + 43, y));
    // The width grows by the distance dragged, 43 - 3 = 40, not by the pointer's distance from the
    // edge.
    EXPECT_EQ(w.r.cols[1].width, before + 40);
    EXPECT_EQ(w.r.cols[2].width, before); // only the dragged column

    // With Alt every data column takes the new width.
    w.view.repaint();
    // Read again because widening column 1 pushed this edge 40 pixels to the right.
    const int edge2 = w.r.cols[2].rightEdge;
    QTest::mouseMove(&w.view, QPoint(edge2 + 3, y));
    QTest::mousePress(&w.view, Qt::LeftButton, Qt::AltModifier, QPoint(edge2 + 3, y));
    // QTest::mouseMove takes no modifiers, so the Alt drag is built by hand with the left button
    // held.
    QMouseEvent drag(QEvent::MouseMove, QPointF(edge2 + 23, y), w.view.mapToGlobal(QPointF(edge2 + 23, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(&w.view, &drag);
    QTest::mouseRelease(&w.view, Qt::LeftButton, Qt::AltModifier, QPoint(edge2 + 23, y));
    const int16_t all = w.r.cols[2].width;
    EXPECT_EQ(all, before + 20);
    EXPECT_EQ(w.r.cols[3].width, all);
    EXPECT_EQ(w.def.format->columnSize, all);
    w.view.repaint();
    w.save("report-view-sized");
}

TEST_F(ReportViewUITest, ARefreshThatFailsWhileSizingDestroysTheReport) {
    ViewWindow w;
    Report* destroyed = nullptr;
    w.view.onReportDestroyed = [&](Report* r) { destroyed = r; };
    const int y = int(w.r.BodyRect.top) + 3;
    const int edge = w.r.cols[1].rightEdge;
    QTest::mouseMove(&w.view, QPoint(edge + 3, y));
    // The press comes while the definition is still attached, so only the move and the release run
    // without it.
    QTest::mousePress(&w.view, Qt::LeftButton, {}, QPoint(edge + 3, y));
    ReportDefType* kept = w.r.hReport; // without its definition the refresh of the new width fails
    w.r.hReport = nullptr;
    QTest::mouseMove(&w.view, QPoint(edge + 43, y));
    QTest::mouseRelease(&w.view, Qt::LeftButton, {}, QPoint(edge + 43, y));
    w.r.hReport = kept;
    EXPECT_EQ(destroyed, &w.r);
    EXPECT_EQ(ViewWindow::destroyAsks, 1); // the engine was asked to dispose of it
    EXPECT_EQ(w.view.report(), nullptr);
}

} // namespace
