/*
 * Checks how requests to redraw or scroll a window are passed on to the form view service, with a
 * recorder standing in for it. The fixture installs the recorder before each test and puts the
 * previous service back afterwards. Requests land in one list, so the tests compare their order as
 * well as their content.
 */
#include "printing/engine/Invalidation.h"

#include <QList>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// Records what the layer asks; the views named visible scroll, the others do not.
class RecordingFormViews : public FormViewService {
public:
    struct Call {
        QString what;
        TFWindowRef window;
        QRectF rect;
        double dx = 0, dy = 0;
        // Lets whole lists be compared at once; dx and dy stay 0 for calls that do not scroll.
        bool operator==(const Call&) const = default;
    };
    void update(TFWindowRef window) override { calls.push_back({QStringLiteral("update"), window, {}}); }
    void update(TFWindowRef window, const QRectF& rect) override {
        calls.push_back({QStringLiteral("updateRect"), window, rect});
    }
    // A refused scroll is not recorded, so what shows up in the list is only what the caller does
    // instead.
    bool scroll(TFWindowRef window, const QRectF& rect, double dx, double dy) override {
        if (!visible.contains(window))
            return false;
        calls.push_back({QStringLiteral("scroll"), window, rect, dx, dy});
        return true;
    }

    QList<Call> calls;
    QList<TFWindowRef> visible;
};

class Invalidation : public ::testing::Test {
protected:
    void SetUp() override { previous = SetFormViewService(&views); }
    // The recorder is a member of the fixture and dies with it, so it must not stay installed
    // after the test.
    void TearDown() override { SetFormViewService(previous); }

    using Call = RecordingFormViews::Call;
    RecordingFormViews views;
    FormViewService* previous = nullptr;
    QObject window;
};

} // namespace

TEST_F(Invalidation, NilWindowsAreIgnored) {
    CQ_Invalidate(nullptr);
    CQ_InvalidateRect(nullptr, QRectF(0, 0, 10, 10));
    CQ_Scroll(nullptr, QRectF(0, 0, 10, 10), 0, 5, true);
    EXPECT_TRUE(views.calls.isEmpty());

    CQ_Invalidate(&window);
    CQ_InvalidateRect(&window, QRectF(1, 2, 3, 4));
    const QList<Call> want = {{QStringLiteral("update"), &window, {}},
                              {QStringLiteral("updateRect"), &window, QRectF(1, 2, 3, 4)}};
    EXPECT_EQ(views.calls, want);

    // With no service nothing is asked of anyone.
    SetFormViewService(nullptr);
    CQ_Invalidate(&window);
    EXPECT_EQ(views.calls.size(), 2);
}

TEST_F(Invalidation, ScrollingMarksTheUncoveredStrips) {
    views.visible = {&window};
    // Spans x 10 to 110 and y 20 to 70. A move left by 10 uncovers x 100 to 110, and a move up by
    // 5 uncovers y 65 to 70.
    const QRectF rect(10, 20, 100, 50);
    struct Row {
        const char* what;
        double dx, dy;
        bool exposed;
        QList<QRectF> marked;
    };
    const Row rows[] = {
        {"left with exposure: the right edge", -10, 0, true, {QRectF(100, 20, 10, 50)}},
        {"right with exposure: the left edge", 10, 0, true, {QRectF(10, 20, 10, 50)}},
        {"up with exposure: the far end", 0, -5, true, {QRectF(10, 65, 100, 5)}},
        {"down with exposure: the near end", 0, 5, true, {QRectF(10, 20, 100, 5)}},
        {"both, rows first", -10, 5, true, {QRectF(10, 20, 100, 5), QRectF(100, 20, 10, 50)}},
        {"no exposure", -10, 5, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        views.calls.clear();
        CQ_Scroll(&window, rect, row.dx, row.dy, row.exposed);
        QList<Call> want = {{QStringLiteral("scroll"), &window, rect, row.dx, row.dy}};
        for (const QRectF& r : row.marked)
            want.push_back({QStringLiteral("updateRect"), &window, r});
        EXPECT_EQ(views.calls, want);
    }
}

TEST_F(Invalidation, AHiddenViewGetsTheRectangleMarked) {
    const QRectF rect(0, 0, 80, 40);
    CQ_Scroll(&window, rect, -10, 0, true);
    // The refused scroll is replaced by marking the whole rectangle, and the uncovered strip, x 70
    // to 80, is still marked after it.
    const QList<Call> want = {{QStringLiteral("updateRect"), &window, rect},
                              {QStringLiteral("updateRect"), &window, QRectF(70, 0, 10, 40)}};
    EXPECT_EQ(views.calls, want);
}
