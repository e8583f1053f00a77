// The event notice and the window flip, their animations driven by hand: a notice covers its target
// window or is centred, its plate is 10 percent larger than the text, it fades in two seconds and closes
// only when the fade ran to its end, and a notice still showing is reused with the new text. A flip takes
// 0.6 s a half (3 s when slow), is edge on and at 0.7 at mid-turn where the picture changes windows, and
// leaves the to-window opaque in the from-window's place with the from-window closed.

#include "app/ui/EventNotice.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <numbers>

namespace {

void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(EventNoticeTest, CoversItsTargetFadesAndIsReused) {
    QWidget target;
    target.setGeometry(120, 90, 500, 300);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    QPointer<TFEventWindowController> notice = TFEventWindowController::showEventWindow(
        {{kEventTextKey, QStringLiteral("Recorded")},
         {kEventTargetWindow, QVariant::fromValue<QObject*>(&target)}});
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->geometry(), target.frameGeometry());
    const QRectF text = notice->textRect();
    const QRectF plate = notice->plateRect();
    EXPECT_NEAR(plate.width(), text.width() * 1.1, 0.01);
    EXPECT_NEAR(plate.height(), text.height() * 1.1, 0.01);
    EXPECT_EQ(plate.center(), text.center());

    // Half way the text is fading; shown again meanwhile, the notice is the same one with the new text.
    notice->animation()->setCurrentTime(1000);
    EXPECT_GT(notice->opacity(), 0.0);
    EXPECT_LT(notice->opacity(), 1.0);
    EXPECT_EQ(TFEventWindowController::showEventWindow({{kEventTextKey, QStringLiteral("Again")}}), notice);
    EXPECT_EQ(notice->textString(), QStringLiteral("Again"));
    EXPECT_DOUBLE_EQ(notice->opacity(), 1.0);

    // A fade stopped before its end leaves the notice up; one that runs out closes it.
    notice->animation()->stop();
    settle();
    EXPECT_TRUE(notice && notice->isVisible());
    notice->animation()->start();
    notice->animation()->setCurrentTime(2000);
    settle();
    EXPECT_FALSE(notice);
    EXPECT_FALSE(TFEventWindowController::current());
}

TEST(EventNoticeTest, WithoutATargetTheNoticeIsCentred) {
    QPointer<TFEventWindowController> notice =
        TFEventWindowController::showEventWindow({{kEventTextKey, QStringLiteral("Backup complete")}});
    ASSERT_TRUE(notice);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(notice->geometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(notice->geometry().center().y() - area.center().y()), 1);
    EXPECT_GE(notice->width(), int(notice->plateRect().width()));
    notice->close();
    settle();
}

TEST(EventNoticeTest, AFlipTurnsOneWindowIntoTheOther) {
    for (bool slow : {false, true}) {
        auto* from = new QWidget;
        from->setAttribute(Qt::WA_DeleteOnClose);
        from->setGeometry(200, 150, 320, 240);
        from->show();
        QWidget to;
        to.resize(100, 100);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(from));
        QPointer<QWidget> fromAlive(from);
        const QRect fromFrame = from->geometry();
        QPointer<TFFlipWindowController> flip = TFFlipWindowController::flipFrom(from, &to, slow);
        ASSERT_TRUE(flip);
        EXPECT_EQ(flip->geometry(), fromAlive->frameGeometry().adjusted(-40, -40, 40, 40));
        const int half = slow ? 3000 : 600;
        EXPECT_EQ(flip->animation()->duration(), half);
        settle();
        EXPECT_FALSE(fromAlive) << "the from-window closes once the turn has begun";

        // Edge on at the end of the first half, shrunk to 0.7; then the other picture turns in.
        flip->animation()->setCurrentTime(half - 1);
        EXPECT_NEAR(flip->angle(), std::numbers::pi / 2, 0.01);
        EXPECT_NEAR(flip->scale(), 0.7, 0.01);
        EXPECT_FALSE(flip->secondHalf());
        flip->animation()->setCurrentTime(half);
        EXPECT_TRUE(flip->secondHalf());
        EXPECT_EQ(flip->animation()->duration(), half);
        EXPECT_NEAR(flip->angle(), -std::numbers::pi / 2, 0.01);
        flip->animation()->setCurrentTime(half);
        settle();
        EXPECT_FALSE(flip);
        EXPECT_EQ(to.geometry(), fromFrame);
        EXPECT_DOUBLE_EQ(to.windowOpacity(), 1.0);
        EXPECT_TRUE(to.isVisible());
    }
    QWidget alone;
    EXPECT_FALSE(TFFlipWindowController::flipFrom(&alone, &alone));
}

} // namespace
