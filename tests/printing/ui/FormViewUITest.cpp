/*
 * Shows a window whose form view paints itself with the shared drawing calls, then checks the
 * pixels and the regions that were repainted. Each paint event adds its region to a running record
 * in the view. The fixture waits for the first paint and clears that record, so a test can call an
 * invalidate or scroll function on the window and wait until the record is no longer empty. Those
 * calls find the view through the service which the fixture installs before the window is shown
 * and replaces again at the end.
 */
#include "printing/ui/FormViewUI.h"

#include "PinnedFont.h"
#include "core/ui/ViewExtensions.h"
#include "printing/engine/DrawContext.h"
#include "printing/engine/DrawShapes.h"
#include "printing/engine/DrawText.h"
#include "printing/engine/DrawingObjects.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A form view that paints through the drawing layer and keeps what each paint event covered.
class FormView : public QWidget {
public:
    using QWidget::QWidget;

    // Union of the regions painted since a test last cleared it; empty means that no repaint has
    // arrived yet.
    QRegion painted;
    int paints = 0;
    bool focusedWhilePainting = false;
    QRectF textBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted += event->region();
        ++paints;
        QPainter painter(this);
        // The drawing calls below take no painter, so this scope has to be open before them; it
        // makes the view the focused one only while the scope lives.
        DrawFocusScope scope(painter, this);
        focusedWhilePainting = isFocusedView(this);
        CQ_MFillRect(rect(), kWhiteBrush);
        CQ_MFillRect(QRectF(10, 10, 30, 20), CQ_GetPeloraBrush(9)); // red
        CQ_MFillRect(QRectF(50, 10, 30, 20), kLightGreyBrush);
        // An empty rectangle covers no pixel but still leaves black as the last brush. Without it
        // the two lines below would come out light grey.
        CQ_MFillRect(QRectF(), kBlackBrush);
        HLine(10, 40, 189);
        VLine(100, 45, 95);
        textBox =
            CQ_DrawText(QStringLiteral("Balance due"), QRectF(110, 50, 85, 20), kDrawTextRight,
                        CQ_fontWithPeloraID(PeloraFontBold()), std::nullopt, CQ_colorWithPeloraColor(8));
    }
};

class FormWindow : public QWidget, public FormsBaseOwner {
public:
    FormWindow() {
        resize(200, 100);
        view->setGeometry(0, 0, 200, 100);
    }
    QWidget* formsBase() const override { return view; }

    FormView* view = new FormView(this);
};

// Runs the event loop until the condition holds or a minute has gone by.
template <class F>
bool waitFor(F&& condition) {
    // The condition is tested once more after the loop, so one that comes true in the last pass
    // still counts.
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class FormViewUI : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PinDejaVuSans());
        ASSERT_EQ(CQ_Init(), 11);
        // The service is a member of the fixture, so the former one is kept and put back before
        // the member is destroyed.
        previous = SetFormViewService(&service);
        window.show();
        ASSERT_TRUE(waitFor([&] { return window.view->paints > 0; }));
        // Drops what the first show painted; a region found later then comes from the test's own
        // call.
        window.view->painted = QRegion();
    }
    void TearDown() override { SetFormViewService(previous); }

    QtFormViewService service;
    FormViewService* previous = nullptr;
    FormWindow window;
};

} // namespace

TEST_F(FormViewUI, APaintEventDrawsThroughTheLayer) {
    EXPECT_TRUE(window.view->focusedWhilePainting);
    EXPECT_FALSE(isFocusedView(window.view));
    const QImage image = window.view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    image.save(testsupport::BesideTest(QStringLiteral("form_view.png")));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60, 20).rgb(), CQ_colorWithPeloraColor(kLightGreyColor).rgb());
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    // HLine and VLine paint in the colour of the last brush filled with (black).
    EXPECT_EQ(image.pixelColor(150, 40), QColor(Qt::black));
    // Row 41 is still white, so the line at 40 is one pixel thick and does not spill downwards.
    EXPECT_EQ(image.pixelColor(150, 41), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(100, 70), QColor(Qt::black));
    // Right-aligned text ends at the box's right edge.
    EXPECT_EQ(window.view->textBox.topLeft(), QPointF(110, 50));
    bool blueNearTheRight = false;
    // The text box ends at 110 + 85 = 195, so its last 25 columns are searched. Black, grey and
    // white have equal red and blue and cannot pass the margin of 60.
    for (int y = 50; y < 70; ++y)
        for (int x = 170; x < 196; ++x)
            blueNearTheRight =
                blueNearTheRight || image.pixelColor(x, y).blue() > image.pixelColor(x, y).red() + 60;
    EXPECT_TRUE(blueNearTheRight);
}

TEST_F(FormViewUI, InvalidationReachesTheFormView) {
    CQ_InvalidateRect(&window, QRectF(10, 10, 20, 20));
    ASSERT_TRUE(waitFor([&] { return !window.view->painted.isEmpty(); }));
    EXPECT_TRUE(window.view->painted.contains(QRect(10, 10, 20, 20)));
    // A spot far from the rectangle stays unpainted, which tells a partial repaint from one of the
    // whole view.
    EXPECT_FALSE(window.view->painted.contains(QRect(150, 80, 5, 5)));

    window.view->painted = QRegion();
    CQ_Invalidate(&window);
    ASSERT_TRUE(waitFor([&] { return !window.view->painted.isEmpty(); }));
    EXPECT_TRUE(window.view->painted.contains(window.view->rect()));

    // A window without a form view, or something that is no window, is left alone.
    QWidget plain;
    QObject notAWindow;
    CQ_Invalidate(&plain);
    CQ_Invalidate(&notAWindow);
    EXPECT_EQ(QtFormViewService::formViewOf(&plain), nullptr);
    EXPECT_EQ(QtFormViewService::formViewOf(&window), window.view);
}

TEST_F(FormViewUI, AVisibleViewScrollsAndAHiddenOneIsMarked) {
    // Moving the content 10 to the left uncovers the columns 190 to 199, which have to be painted
    // anew.
    CQ_Scroll(&window, QRectF(0, 0, 200, 100), -10, 0, true);
    ASSERT_TRUE(waitFor([&] { return !window.view->painted.isEmpty(); }));
    EXPECT_TRUE(window.view->painted.contains(QRect(190, 0, 10, 100)));

    window.hide();
    EXPECT_FALSE(service.scroll(&window, QRectF(0, 0, 200, 100), -10, 0));
    EXPECT_FALSE(service.scroll(nullptr, QRectF(0, 0, 200, 100), -10, 0));
}
