/*
 * Drives real window controllers, documents and window procedures through Qt events and direct
 * calls, then checks what remains after a close, a resize, a colour change or a menu edit. The
 * fixture makes a fresh document current for each test and collects the windows named in
 * will-close notices, so a test can compare the document's controller list with what was
 * announced. The window procedures are plain functions and exchange data with the tests through
 * globals, which a test has to set before it triggers messages. Work that is put off, such as
 * deletion and chosen colours, has to be flushed by hand because no event loop runs here.
 */
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/NotificationBus.h"
#include "kit/QtWindowGlue.h"
#include "kit/TFWindowController.h"

#include "core/base/RunLoop.h"
#include "dict/BatchCommand.h"
#include "records/ByteOrder.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Vetoes performClose() through the overridden hook until the test flips allowClose, so one
// controller can show both the refused and the accepted path.
class KeepsOpen : public TFWindowController {
public:
    bool allowClose = false;

protected:
    bool windowShouldClose() override { return allowClose; }
};

// A window procedure is a plain function pointer and can't capture test state, hence globals. They
// keep their values from one test to the next, so set both before closing a window that uses them.
int gCloseRequests = 0;
bool gRefuseClose = true;

// Refuses the close request while told to, else takes the default (the window is disposed of).
WinWord refusingProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                     TFDefWindowProc def) {
    if (message == kWMClose) {
        // Counted before the refusal is decided, so refused requests count as well. Returning 1
        // without calling def is what keeps the window open.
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
        // The current document is a global pointer to a fixture member. TearDown() must clear it
        // before that member dies, or it would dangle into the next test.
        TFCompanyFileDoc::setCurrentDoc(&doc);
        // The lambda captures the fixture, so this token must be used to remove the observer
        // before the fixture is destroyed.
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
    // Window addresses in the order the notices came. They are only compared, so an entry may
    // outlive its window.
    std::vector<void*> willClose;
};

TEST_F(WindowControllerTest, OwnsItsWindowAndReportsWillCloseOnce) {
    auto controller = std::make_unique<TFWindowController>(QStringLiteral("ReminderWindow"));
    // QPointer turns null when the widget is deleted, which lets the last check see the deletion
    // without touching freed memory.
    QPointer<QWidget> window = controller->widget();
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->objectName(), QStringLiteral("ReminderWindow"));
    EXPECT_EQ(TFWindowController::controllerOf(window), controller.get());
    doc.addWindowController(controller.get());
    EXPECT_EQ(controller->document(), &doc);

    controller->showWindow();
    controller->close();
    // The repeated close must do nothing: willClose still has to hold exactly one entry below.
    controller->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(willClose, (std::vector<void*>{window.data()}));
    EXPECT_TRUE(doc.windowControllers().empty());
    EXPECT_EQ(controller->document(), nullptr);

    // Closing only hid the window. The controller owns it, so the widget goes when the controller
    // does.
    controller.reset();
    EXPECT_TRUE(window.isNull());
}

TEST_F(WindowControllerTest, AControllerReleasedWhenClosedGoesOnALaterTurn) {
    // No smart pointer owns this controller, because it deletes itself after closing. A second
    // owner would delete it twice.
    QPointer<TFWindowController> controller = new TFWindowController();
    controller->setReleasedWhenClosed(true);
    doc.addWindowController(controller);
    controller->showWindow();
    // The close button of a plain window closes it.
    controller->widget()->close();
    EXPECT_TRUE(controller->isClosed());
    EXPECT_EQ(willClose.size(), 1u);
    EXPECT_TRUE(doc.windowControllers().empty());
    // The controller must survive its own close event, since code further up the stack may still
    // be using it.
    ASSERT_FALSE(controller.isNull());
    // Deferred deletions wait for an event loop, so they are sent explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(controller.isNull());
}

TEST_F(WindowControllerTest, AWindowThatRefusesToCloseStaysOpenAndListed) {
    KeepsOpen controller;
    doc.addWindowController(&controller);
    controller.showWindow();
    // A refusal must leave no trace: the window stays visible and listed, and no will-close notice
    // goes out.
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
    // This call ties the record to the controller's existing window instead of making another. It
    // comes before the close so that the close button reaches record.proc.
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
    // The second request shows that a refusal leaves the procedure attached and able to be asked
    // again.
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
        // Moves the controller back so that it is listed in the inner document when that one is
        // destroyed at the end of the block. The document's destruction has to clear the
        // controller's pointer to it.
        other.addWindowController(controller.get());
        EXPECT_TRUE(doc.windowControllers().empty());
    }
    EXPECT_EQ(controller->document(), nullptr);
    controller.reset();
}

} // namespace

// ---- Size limits, colour panel, menu titles ----------------------------------------------------------

namespace {

struct SeenMessage {
    int16_t message;
    // Held by value, because the procedure is only handed a pointer to the colour.
    QColor color;
};
std::vector<SeenMessage> gSeen;
// A default QSizeF is invalid (-1 by -1), which serves as "no answer". Reset it after use, since
// every window made by formLikeController() reads it.
QSizeF gMinimumAnswer;

// Records the colour messages and answers the size limits with gMinimumAnswer where it is set.
WinWord recordingProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                      TFDefWindowProc def) {
    // wParam is read as a QColor pointer for these two messages only; for others it means
    // something else, such as a QSizeF pointer for the size limits.
    if (message == kWMColorChanging || message == kWMColorChosen)
        gSeen.push_back({message, *reinterpret_cast<const QColor*>(wParam)});
    if (message == kWMSizeLimits && gMinimumAnswer.isValid())
        *reinterpret_cast<QSizeF*>(wParam) = gMinimumAnswer;
    return def(window, message, wParam, lParam);
}

// A controller whose window shows a 30-point bar above its form view.
std::unique_ptr<TFWindowController> formLikeController() {
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    // Without margins and spacing the room around the form view is exactly 0 wide and 30 high.
    // Style defaults would add pixels and upset the exact sizes the tests expect.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(window.get());
    bar->setFixedHeight(30);
    auto* base = new QWidget(window.get());
    layout->addWidget(bar);
    layout->addWidget(base);
    auto controller = std::make_unique<TFWindowController>(std::move(window));
    // Tells the controller which child is the form view; the rest of the window's height then
    // counts as extra room. The raw pointer stays good because the window, now owned by the
    // controller, is its parent.
    controller->setFormsBase(base);
    auto extra = std::make_unique<WinExtra>();
    extra->proc = &recordingProc;
    AttachWinExtra(controller->widget(), std::move(extra));
    return controller;
}

} // namespace

TEST_F(WindowControllerTest, ResizingWithoutLimitsStopsAt50By50PlusTheRoomAroundTheFormView) {
    gMinimumAnswer = QSizeF();
    auto controller = formLikeController();
    controller->widget()->resize(300, 230);
    controller->showWindow();
    // Lets the layout settle before limits are measured: of the 230 height the bar takes 30 and
    // the form view 200.
    QApplication::processEvents();
    // The form view's minimum is 50 by 50, so the window's is 50 by 50 + 30 = 80.
    EXPECT_EQ(controller->limitedSize(QSize(10, 10)), QSize(50, 80));
    // Each dimension is limited separately: 40000 is cut to 32000, while 200 already lies in range
    // and is kept.
    EXPECT_EQ(controller->limitedSize(QSize(40000, 200)), QSize(32000, 200));
    controller->widget()->resize(10, 10);
    EXPECT_EQ(controller->widget()->size(), QSize(50, 80));
    // The window procedure's minimum replaces the default once the limits are set again.
    gMinimumAnswer = QSizeF(200, 120);
    controller->applySizeLimits();
    // The procedure answers in form view size, so 200 by 120 becomes 200 by 120 + 30 = 150 for the
    // window.
    EXPECT_EQ(controller->widget()->minimumSize(), QSize(200, 150));
    gMinimumAnswer = QSizeF();
    controller->close();
}

TEST_F(WindowControllerTest, QuickColourChangesSendEachAtOnceAndOnlyTheLastAsChosen) {
    gSeen.clear();
    auto controller = formLikeController();
    std::vector<QColor> handled;
    controller->setColorChangeHandler([&handled](const QColor& c) { handled.push_back(c); });
    controller->tfChangeColor(Qt::red);
    controller->tfChangeColor(Qt::blue);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].message, kWMColorChanging);
    EXPECT_EQ(gSeen[1].color, QColor(Qt::blue));
    // Both changes were announced at once, but the chosen message is still queued. Draining yields
    // one message with the last colour, not one for each change.
    EXPECT_TRUE(controller->colorUpdatePending());
    RunLoop::drainDeferred();
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[2].message, kWMColorChosen);
    EXPECT_EQ(gSeen[2].color, QColor(Qt::blue));
    // The handler hears each change once and isn't called again for the chosen message.
    EXPECT_EQ(handled, (std::vector<QColor>{Qt::red, Qt::blue}));
    EXPECT_EQ(controller->currentColor(), QColor(Qt::blue));
    // A change the window closes on is never delivered.
    controller->tfChangeColor(Qt::green);
    controller->close();
    RunLoop::drainDeferred();
    // The fourth entry is green's immediate kWMColorChanging. A delivered kWMColorChosen would
    // make it five.
    EXPECT_EQ(gSeen.size(), 4u);
}

TEST_F(WindowControllerTest, AMenuItemRetitledWhileItsMenuIsOpenGetsItsTitleBack) {
    auto controller = std::make_unique<TFWindowController>();
    QMenu menu;
    QAction* undo = menu.addAction(QStringLiteral("Undo"));
    QAction* redo = menu.addAction(QStringLiteral("Redo"));
    controller->trackMenu(&menu);
    controller->updateMenuItem(undo, QStringLiteral("Undo Typing")); // not open: nothing
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    // Emitting the menu's signals by hand opens and closes it as far as the controller can tell,
    // without a popup that would block the test.
    Q_EMIT menu.aboutToShow();
    controller->updateMenuItem(undo, QStringLiteral("Undo Typing"));
    controller->updateMenuItem(redo, QStringLiteral("Redo Typing"));
    // Retitling the same item twice checks that the first title is the one remembered: hiding must
    // bring back "Undo", not "Undo Typing".
    controller->updateMenuItem(undo, QStringLiteral("Undo Changes"));
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Changes"));
    Q_EMIT menu.aboutToHide();
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    EXPECT_EQ(redo->text(), QStringLiteral("Redo"));
}

TEST_F(WindowControllerTest, NibNamesGiveTheirWindowKinds) {
    struct Case {
        const char* nib;
        bool modal, resizable, zoomable;
    };
    // An unknown name gets the same kind as FORMS_OrdinaryDocument: not modal, resizable and
    // zoomable.
    for (const Case& c :
         {Case{"FORMS_Modal", true, true, false}, Case{"FORMS_ModalNoResize", true, false, false},
          Case{"FORMS_OrdinaryDocument", false, true, true},
          Case{"FORMS_OrdinaryDocumentNoResize", false, false, false},
          Case{"FORMS_OrdinaryDocumentNoZoom", false, true, false},
          Case{"SomethingElse", false, true, true}}) {
        SCOPED_TRACE(c.nib);
        const WindowStyle style = WindowStyleForNib(QString::fromLatin1(c.nib));
        EXPECT_EQ(style.modal, c.modal);
        EXPECT_EQ(style.resizable, c.resizable);
        EXPECT_EQ(style.zoomable, c.zoomable);
        QWidget window;
        ApplyWindowStyle(&window, style);
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint), c.zoomable && c.resizable);
        // Qt's window types share bits (Qt::Tool contains those of Qt::Dialog), so the whole
        // masked type is compared instead of testing a flag.
        EXPECT_EQ((window.windowFlags() & Qt::WindowType_Mask) == Qt::Dialog, c.modal);
    }
}

TEST_F(WindowControllerTest, ARegisteredControllerJoinsTheCurrentDocument) {
    auto controller = std::make_unique<TFRegisteredWindowController>(QStringLiteral("Matching"));
    // Nothing was added by hand: the constructor picked up the document that SetUp() made current.
    EXPECT_EQ(controller->document(), &doc);
    EXPECT_TRUE(controller->unregistersOnClose());
    EXPECT_FALSE(controller->shouldCloseDocument());
    controller->close();
    EXPECT_TRUE(doc.windowControllers().empty());
}

namespace {
// Borrowed, not owned. It must be null again before the command it points to goes out of scope.
BatchCommand* gReopenCommand = nullptr;
WinWord reopeningProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                      TFDefWindowProc def) {
    // The command travels as an integer in the result, so a null pointer reads as 0, meaning there
    // is nothing to reopen.
    if (message == kWMBatchCommand)
        return reinterpret_cast<WinWord>(gReopenCommand);
    return def(window, message, wParam, lParam);
}
} // namespace

TEST_F(WindowControllerTest, AWindowWithABatchCommandCanBeMemorized) {
    auto controller = std::make_unique<TFWindowController>();
    EXPECT_FALSE(controller->canBeMemorized()); // not a glue window
    auto extra = std::make_unique<WinExtra>();
    extra->proc = &reopeningProc;
    AttachWinExtra(controller->widget(), std::move(extra));
    gReopenCommand = nullptr;
    EXPECT_FALSE(controller->canBeMemorized());
    EXPECT_TRUE(controller->reopenWindowDictionary().isEmpty());
    BatchCommand command(7, kByteOrderLittle);
    command.setDataVersion(3);
    gReopenCommand = &command;
    EXPECT_TRUE(controller->canBeMemorized());
    const QVariantMap reopen = controller->reopenWindowDictionary();
    EXPECT_EQ(reopen.value(QStringLiteral("dataByteOrder")).toInt(), 1);
    EXPECT_EQ(reopen.value(QStringLiteral("commandId")).toInt(), 7);
    EXPECT_EQ(reopen.value(QStringLiteral("dataVersion")).toInt(), 3);
    EXPECT_TRUE(reopen.contains(QStringLiteral("firstDataPointer")));
    EXPECT_EQ(TFWindowController::reopenWindowSelector(), QStringLiteral("runBatchCommand:"));
    gReopenCommand = nullptr;
}

TEST_F(WindowControllerTest, TheSharedColourPanelReportsToTheWindowThatShowedItOrBecameMainLast) {
    gSeen.clear();
    auto first = formLikeController();
    auto second = formLikeController();
    QColorDialog* panel = first->showColorPanel();
    panel->setCurrentColor(Qt::red);
    ASSERT_EQ(gSeen.size(), 1u);
    // The panel's red has reached the procedure, yet currentColor() still returns the invalid
    // default colour.
    EXPECT_EQ(first->currentColor(), QColor());
    std::vector<QColor> handled;
    // Both windows log into the same gSeen, so a handler on the second one is what shows where the
    // panel reports.
    second->setColorChangeHandler([&handled](const QColor& c) { handled.push_back(c); });
    second->tfChangeColor(Qt::green);
    // The second window becomes main with a colour of its own: the panel shows it and reports to it.
    QEvent activate(QEvent::WindowActivate);
    // Sending the activation directly avoids depending on the window system to move the focus.
    QApplication::sendEvent(second->widget(), &activate);
    EXPECT_EQ(panel->currentColor(), QColor(Qt::green));
    panel->setCurrentColor(Qt::blue);
    EXPECT_EQ(handled.back(), QColor(Qt::blue));
    EXPECT_EQ(second->showColorPanel(), panel);
    panel->hide();
    // Delivers the colours still queued while both windows are open, so nothing is left over for a
    // later test.
    RunLoop::drainDeferred();
    first->close();
    second->close();
}
