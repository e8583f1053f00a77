/*
 * Puts the real progress window through the progress calls and checks its widgets. The fixture
 * moves the clock by hand and keeps a pointer to the window its factory makes, so a test can press
 * Cancel or Escape and then let Percent find out. As showing the window handles events, the tests
 * also check that queued notices are held back until the run ends.
 */
#include "app/ui/WorkingMsgWindow.h"
#include "core/base/NotificationBus.h"
#include "core/base/Progress.h"
#include "core/base/RunLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

class WorkingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Sends Qt's standard locations to test folders, away from the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        TFWorking::setTickSource([this] { return tick; });
        TFWorking::setViewFactory([this] {
            auto w = std::make_unique<WorkingMsgWindow>();
            window = w.get();
            return w;
        });
    }
    void TearDown() override {
        // Ends the runs before the factory and the clock are removed, since both read this
        // fixture.
        while (gIsWorking > 0)
            EndWorking();
        TFWorking::setViewFactory({});
        TFWorking::setTickSource({});
    }
    void pressEscape() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers at once, so the event may live on the stack and no event loop has to
        // run.
        QCoreApplication::sendEvent(window, &press);
    }

    uint32_t tick = 5000;
    WorkingMsgWindow* window = nullptr;
};

TEST_F(WorkingWindow, ShowsTheRunAndTakesACancel) {
    int delivered = 0;
    auto f =
        NotificationForwarder::newWithParms([&](const TFNotice&, void*) { ++delivered; }, NOTIFY_OPENSYSTEM);
    NotifyAll(false, NOTIFY_OPENSYSTEM, {}, 0); // queued before the window shows
    DoWorking(200, 0x19, QStringLiteral("Condensing"));
    ASSERT_TRUE(window);
    EXPECT_EQ(delivered, 0) << "showing the window handles events inside its modal run";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Condensing"));
    EXPECT_TRUE(window->cancelButton()->isVisible());

    NotifyAll(false, NOTIFY_OPENSYSTEM, {}, 1);
    tick += 11;
    EXPECT_TRUE(Percent(50, QStringLiteral("Transactions")));
    // The run has a total of 200, so 50 shows as 25.
    EXPECT_EQ(window->progressIndicator()->value(), 25);
    EXPECT_EQ(window->progressText()->text(), QStringLiteral("Transactions"));
    EXPECT_EQ(delivered, 0) << "held back while the progress window is up, though its events were handled";

    window->cancelButton()->click();
    // The click is noticed at the next poll, which needs more than 10 ticks since the last one.
    tick += 11;
    EXPECT_FALSE(Percent(10));
    EXPECT_EQ(EndWorking(), 0);
    QCoreApplication::sendPostedEvents();
    // Both notices arrive now, the one queued before the window showed and the one queued during
    // the run.
    EXPECT_EQ(delivered, 2);
    EXPECT_EQ(RunLoop::modalDepth(), 0);
}

TEST_F(WorkingWindow, WithoutCancelTheButtonIsHiddenAndEscapeDoesNothing) {
    DoWorking(100, 0x19, QStringLiteral("With"));
    ASSERT_TRUE(window);
    const int withButton = window->height();
    EndWorking();

    DoWorking(100, 0x11, QStringLiteral("Without"));
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->cancelButton()->isVisible());
    // Hiding the button must also free its space, so this window is lower than the one measured
    // with a button.
    EXPECT_LT(window->height(), withButton);
    pressEscape();
    tick += 11;
    // A poll is due after 11 ticks, so a true result means that Escape was ignored, not that it
    // was still unseen.
    EXPECT_TRUE(Percent(10));
    EXPECT_TRUE(window->isVisible());
    EndWorking();

    // With a Cancel button, Escape cancels.
    DoWorking(100, 0x19, QStringLiteral("Escape"));
    pressEscape();
    tick += 11;
    EXPECT_FALSE(Percent(10));
}

TEST_F(WorkingWindow, IndeterminateBarIgnoresPercentages) {
    DoWorking(100, 0x30, QStringLiteral("Report"));
    ASSERT_TRUE(window);
    // A maximum of 0, equal to the minimum, makes QProgressBar show a busy bar. A percentage must
    // not give it a range again, which is why the check is repeated after Percent.
    EXPECT_EQ(window->progressIndicator()->maximum(), 0);
    Percent(50);
    EXPECT_EQ(window->progressIndicator()->maximum(), 0);
}

} // namespace
