#include "core/NotificationBus.h"
#include "app/TFCompanyFileDoc.h"
#include "app/WinGlue.h"
#include "kit/QtWindowGlue.h"
#include "kit/TFWindowController.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class KeepsOpen : public TFWindowController {
public:
    bool allowClose = false;

protected:
    bool windowShouldClose() override { return allowClose; }
};

int gCloseRequests = 0;
bool gRefuseClose = true;

// Refuses the close request while told to, else takes the default (the window is disposed of).
WinWord refusingProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                     TFDefWindowProc def) {
    if (message == kWMClose) {
        ++gCloseRequests;
        if (gRefuseClose)
            return 1;
    }
    return def(window, message, wParam, lParam);
}

class WindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallWindowGlueUI();
        TFCompanyFileDoc::setCurrentDoc(&doc);
        closing = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kWindowWillCloseNotice),
            [this](const TFNotice& notice) { willClose.push_back(notice.object.pointerValue()); });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(closing);
        TFCompanyFileDoc::setCurrentDoc(nullptr);
    }

    TFCompanyFileDoc doc;
    NotificationCenter::Token closing = 0;
    std::vector<void*> willClose;
};

TEST_F(WindowControllerTest, OwnsItsWindowAndReportsWillCloseOnce) {
    auto controller = std::make_unique<TFWindowController>(QStringLiteral("ReminderWindow"));
    QPointer<QWidget> window = controller->widget();
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->objectName(), QStringLiteral("ReminderWindow"));
    EXPECT_EQ(TFWindowController::controllerOf(window), controller.get());
    doc.addWindowController(controller.get());
    EXPECT_EQ(controller->document(), &doc);

    controller->showWindow();
    controller->close();
    controller->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(willClose, (std::vector<void*>{window.data()}));
    EXPECT_TRUE(doc.windowControllers().empty());
    EXPECT_EQ(controller->document(), nullptr);

    controller.reset();
    EXPECT_TRUE(window.isNull());
}

TEST_F(WindowControllerTest, AControllerReleasedWhenClosedGoesOnALaterTurn) {
    QPointer<TFWindowController> controller = new TFWindowController();
    controller->setReleasedWhenClosed(true);
    doc.addWindowController(controller);
    controller->showWindow();
    // The close button of a plain window closes it.
    controller->widget()->close();
    EXPECT_TRUE(controller->isClosed());
    EXPECT_EQ(willClose.size(), 1u);
    EXPECT_TRUE(doc.windowControllers().empty());
    ASSERT_FALSE(controller.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(controller.isNull());
}

TEST_F(WindowControllerTest, AWindowThatRefusesToCloseStaysOpenAndListed) {
    KeepsOpen controller;
    doc.addWindowController(&controller);
    controller.showWindow();
    EXPECT_FALSE(controller.performClose());
    EXPECT_TRUE(controller.widget()->isVisible());
    EXPECT_EQ(doc.windowControllers().size(), 1u);
    EXPECT_TRUE(willClose.empty());
    controller.allowClose = true;
    EXPECT_TRUE(controller.performClose());
    EXPECT_TRUE(doc.windowControllers().empty());
}

TEST_F(WindowControllerTest, TheCloseButtonOfAGlueWindowAsksItsProcedure) {
    TFWindowController controller;
    doc.addWindowController(&controller);
    GlueWindowRecord record;
    record.proc = &refusingProc;
    record.windowType = kWinTypeForm;
    record.windowNum = 9;
    record.controller = &controller;
    ASSERT_EQ(GlueLowGetNSWindow(record), controller.window());
    controller.showWindow();
    gCloseRequests = 0;
    gRefuseClose = true;
    controller.widget()->close();
    EXPECT_EQ(gCloseRequests, 1);
    EXPECT_TRUE(controller.widget()->isVisible());
    EXPECT_FALSE(controller.isClosed());

    gRefuseClose = false;
    controller.widget()->close();
    EXPECT_EQ(gCloseRequests, 2);
    EXPECT_FALSE(controller.widget()->isVisible());
    EXPECT_TRUE(controller.isClosed());
    EXPECT_TRUE(doc.windowControllers().empty());
}

TEST_F(WindowControllerTest, AControllerOutlivingItsDocumentForgetsIt) {
    auto controller = std::make_unique<TFWindowController>();
    {
        TFCompanyFileDoc other;
        other.addWindowController(controller.get());
        EXPECT_EQ(controller->document(), &other);
        // Joining another document leaves the first.
        doc.addWindowController(controller.get());
        EXPECT_TRUE(other.windowControllers().empty());
        other.addWindowController(controller.get());
        EXPECT_TRUE(doc.windowControllers().empty());
    }
    EXPECT_EQ(controller->document(), nullptr);
    controller.reset();
}

} // namespace
