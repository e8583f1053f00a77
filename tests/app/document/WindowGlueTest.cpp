/*
 * Checks how glue windows get their messages, frames, numbers and controllers, and how they are
 * found and closed. The tests make windows whose procedure is testProc, which logs every message
 * it receives in gTrace and refuses to save and close for windows listed in gRefusing. The
 * fixture's document is the current one while a test runs, so new windows join its list of
 * controllers. The cascade position, the replay information and the glue hooks are process-wide:
 * SetUp resets the first two, while a test that sets a hook clears it itself.
 */
#include "core/base/WindowGlue.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/RunLoop.h"
#include "core/base/SystemMetrics.h"
#include "core/base/UserDefaults.h"
#include "kit/QtWindowGlue.h"
#include "kit/TFWindowController.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// One message as the procedure received it. The window pointer is only ever compared, never
// followed, so an entry may outlast its window.
struct Delivered {
    QObject* window;
    int16_t message;
    WinWord wParam;
    WinWord lParam;
};

std::vector<Delivered> gTrace;
// Windows that answer kWMSaveAndClose with 1, which stands for a refusal, and stay open.
std::set<QObject*> gRefusing;

// A form window's procedure: saves and closes on request unless told to refuse.
WinWord testProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam, TFDefWindowProc def) {
    // Logged before it is handled, so refused requests are in the trace too, and messages caused
    // by this one come after it.
    gTrace.push_back({window, message, wParam, lParam});
    if (message == kWMSaveAndClose) {
        if (gRefusing.count(window))
            return 1;
        // The window is disposed of before 0 is returned, so a caller that gets 0 finds it already
        // closed.
        GlueDisposeWindow(window);
        return 0;
    }
    return def(window, message, wParam, lParam);
}

// Keeps the order of delivery, which lets the tests compare whole sequences and not just the
// presence of a message.
std::vector<int16_t> messagesTo(QObject* window) {
    std::vector<int16_t> messages;
    for (const Delivered& d : gTrace)
        if (d.window == window)
            messages.push_back(d.message);
    return messages;
}

// A controller class whose window is built in code.
class TestFormController : public TFWindowController {
public:
    // The layout and the label are children of the controller's widget, which deletes them; label
    // is only a way to reach it.
    explicit TestFormController(const QString& nibName) : TFWindowController(nibName) {
        auto* layout = new QVBoxLayout(widget());
        label = new QLabel(QStringLiteral("Invoice"), widget());
        layout->addWidget(label);
    }
    QLabel* label;
};

class WindowGlueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        InstallWindowGlueUI();
        // Makes the first window without a frame land at (24, 34) in every test, whatever the
        // tests before it opened.
        ResetWindowCascade();
        // A default value means that no replay is waiting; one left over would be used up by the
        // next window made.
        gRestoreWindowInfo() = RestoreWindowInfo();
        gTrace.clear();
        gRefusing.clear();
        TFCompanyFileDoc::setCurrentDoc(&doc);
    }
    void TearDown() override {
        // A copy, because closing a controller takes it out of the document's own list, which must
        // not change while it is walked.
        std::vector<WindowControllerInfo*> open = doc.windowControllers();
        for (WindowControllerInfo* controller : open)
            controller->close();
        // Closed windows are deleted by a deferred event. It is sent here, while the document is
        // still alive and current.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFCompanyFileDoc::setCurrentDoc(nullptr);
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }

    // Makes a window the way the glue's callers do, and returns null if the controller class is
    // unknown. An empty frame leaves the placement to the glue: a replay frame, a remembered frame
    // or the next step of the cascade. The flag 7 is arbitrary and comes back as the wParam of the
    // create message.
    TFWindowRef make(int16_t type, int16_t num, const QRect& frame = QRect(),
                     const QString& controllerClass = QString(), WinWord createData = 0) {
        GlueWindowRecord record;
        record.proc = &testProc;
        record.title = QStringLiteral("Window %1").arg(num);
        record.frame = frame;
        record.windowType = type;
        record.windowNum = num;
        record.controllerClass = controllerClass;
        record.createFlag = 7;
        record.createData = createData;
        return GlueLowGetNSWindow(record);
    }
    static QWidget* widget(TFWindowRef window) { return qobject_cast<QWidget*>(window); }
    static QRect frameOf(TFWindowRef window) { return widget(window)->geometry(); }
    // Compares pointers only, so it can also be asked about a window that has been closed but not
    // yet deleted.
    bool inDocument(TFWindowRef window) const {
        const auto& list = doc.windowControllers();
        return std::any_of(list.begin(), list.end(), [&](auto* c) { return c->window() == window; });
    }

    QTemporaryDir dir;
    TFCompanyFileDoc doc;
};

TEST_F(WindowGlueTest, SendingToANullWindowAnswersZeroAndPostsNothing) {
    // Comparing the count before and after shows that posting to null queues nothing, without
    // requiring the queue to be empty at the start.
    const int pending = RunLoop::pendingDeferred();
    EXPECT_EQ(SendTFWindowsMessage(false, nullptr, kWMCommand, 1, 132), 0);
    EXPECT_EQ(SendTFWindowsMessage(false, nullptr, kWMRegenerate, 0, 0, true), 0);
    EXPECT_EQ(SendTFWindowsMessage(true, nullptr, kWMCommand, 1, 132), 0);
    EXPECT_EQ(WinClose(nullptr), 0);
    EXPECT_FALSE(WindowDoCommand(nullptr, 132, true));
    EXPECT_EQ(RunLoop::pendingDeferred(), pending);
    EXPECT_TRUE(gTrace.empty());
}

TEST_F(WindowGlueTest, MessagesReachTheProcedureAtOnceOrOnALaterTurn) {
    int creationData = 0;
    // The address of a local variable serves as the creation datum: it survives the trip only if
    // WinWord is wide enough for a pointer.
    TFWindowRef window = make(kWinTypeForm, 3, {}, {}, reinterpret_cast<WinWord>(&creationData));
    ASSERT_NE(window, nullptr);
    // The create message carries the flag and a pointer-sized creation datum.
    ASSERT_EQ(gTrace.size(), 1u);
    EXPECT_EQ(gTrace[0].message, kWMCreate);
    EXPECT_EQ(gTrace[0].wParam, 7);
    EXPECT_EQ(reinterpret_cast<int*>(gTrace[0].lParam), &creationData);

    // Activation starts the Home and End counts over and tells the cursor of the new region.
    std::vector<std::pair<QObject*, bool>> regions;
    glueHooks().cursorRegion = [&](TFWindowRef w, bool start) { regions.emplace_back(w, start); };
    // Touches the Home count first, so that the 0 read after activation comes from the reset.
    GetKeyCounter().GetCount(KeyCounter::kHomeKey, true);
    MActivateProc(window, true);
    EXPECT_EQ(GetKeyCounter().GetCount(KeyCounter::kHomeKey, false), 0);
    MActivateProc(window, false);
    // The hook refers to the local vector regions, so it is removed as soon as the activations are
    // done.
    glueHooks().cursorRegion = nullptr;
    EXPECT_EQ(regions, (std::vector<std::pair<QObject*, bool>>{{window, true}, {window, false}}));
    gTrace.clear();
    // Drops whatever activation logged and puts the create entry back by hand, so the lists
    // compared next start from a known state.
    gTrace.push_back({window, kWMCreate, 7, 0});

    // With false as the first argument the message is queued: the call answers 1 at once, and the
    // procedure sees nothing until the deferred work is drained.
    EXPECT_EQ(SendTFWindowsMessage(false, window, kWMRegenerate, 0, 0), 1);
    EXPECT_EQ(messagesTo(window), (std::vector<int16_t>{kWMCreate}));
    RunLoop::drainDeferred();
    EXPECT_EQ(messagesTo(window), (std::vector<int16_t>{kWMCreate, kWMRegenerate}));

    // Closing: the close command, the close request, then destroyed; the procedure never sees 21.
    gTrace.clear();
    widget(window)->show();
    EXPECT_EQ(WinClose(window), 0);
    EXPECT_EQ(messagesTo(window), (std::vector<int16_t>{kWMSysCommand, kWMClose, kWMDestroyed}));
    // Closing does not delete the window straight away. It is marked unstable, hidden and out of
    // the document, but the pointer stays valid until the deferred deletion is sent.
    EXPECT_TRUE(isUnstable(window));
    EXPECT_FALSE(widget(window)->isVisible());
    EXPECT_FALSE(inDocument(window));
    // A window being disposed of draws nothing.
    gTrace.clear();
    // Sent at once, with true, so the empty trace cannot be put down to a message still waiting in
    // the queue.
    SendTFWindowsMessage(true, window, kWMPaint, 0, 0);
    EXPECT_TRUE(gTrace.empty());

    // A message queued for a window that is gone by its turn reaches nobody.
    QPointer<QObject> gone(window);
    // The order matters: the message is queued while the window exists, the window is deleted
    // next, and only then is the queue drained.
    SendTFWindowsMessage(false, window, kWMRegenerate, 0, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    RunLoop::drainDeferred();
    EXPECT_TRUE(gTrace.empty());
}

TEST_F(WindowGlueTest, AReplayFrameIsTakenOnlyByTheWindowOfItsTypeAndNumber) {
    const QRect replayFrame(300, 200, 320, 150);
    struct Row {
        const char* what;
        int16_t replayType;
        int16_t replayNum;
        int replayWidth;
        int16_t num;
        bool takesReplay;
    };
    // Each row has its own window number. Frames are remembered by type and number, so a repeated
    // number could pick up the frame of an earlier row.
    const Row rows[] = {
        {"same type and number", kWinTypeForm, 21, 320, 21, true},
        {"other number", kWinTypeForm, 99, 320, 22, false},
        {"other type", kWinTypeReport, 23, 320, 23, false},
        {"frame width 0", kWinTypeForm, 24, 0, 24, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this a window that refuses the replay frame would land on a later step than (24,
        // 34).
        ResetWindowCascade();
        gRestoreWindowInfo() = {row.replayType, row.replayNum,
                                QRect(replayFrame.topLeft(), QSize(row.replayWidth, 150)), 0};
        TFWindowRef window = make(kWinTypeForm, row.num);
        ASSERT_NE(window, nullptr);
        if (row.takesReplay)
            EXPECT_EQ(frameOf(window), replayFrame);
        else
            EXPECT_EQ(frameOf(window).topLeft(), QPoint(24, 34));
        // Making a window uses up the replay information even when the frame did not fit it, so it
        // cannot reach a later window.
        EXPECT_EQ(gRestoreWindowInfo().windowType, 0);
        EXPECT_EQ(gRestoreWindowInfo().windowNum, 0);
    }

    // The replay state goes to whatever window is made next, and is then cleared.
    gRestoreWindowInfo() = {kWinTypeReport, 5, QRect(), RestoreWindowInfo::Minimized};
    TFWindowRef window = make(kWinTypeForm, 25);
    EXPECT_TRUE(widget(window)->isMinimized());
    EXPECT_TRUE(TFWindowController::controllerOf(window)->skipFirstShowBecauseMinimized());
    EXPECT_EQ(gRestoreWindowInfo().state, RestoreWindowInfo::Normal);
    // A window that skips its first show stays in the dock.
    ShowReferencedWindow(window);
    EXPECT_TRUE(widget(window)->isMinimized());
}

TEST_F(WindowGlueTest, NewWindowsCascadeAndStartOverAfterAQuarterOfTheScreen) {
    // The expected positions are worked out for this screen size; on another one the cascade would
    // start over at a different step.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    // A quarter of 800 x 800 is 200 x 200: the eighth window passes it and starts over.
    const QPoint expected[] = {{24, 34},   {48, 58},   {72, 82}, {96, 106}, {120, 130},
                               {144, 154}, {168, 178}, {24, 34}, {48, 58}};
    // Each step adds 24 both across and down. The seventh window is at (168, 178); the eighth
    // would be at (192, 202), and 202 is past 200, so it goes back to (24, 34).
    int16_t num = 101;
    for (const QPoint& origin : expected) {
        TFWindowRef window = make(kWinTypeForm, num++);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(frameOf(window).topLeft(), origin) << "window " << num - 1;
        // A place in the cascade is only provisional: with no frame given or stored, the window
        // still counts as unplaced and without a size of its own.
        EXPECT_TRUE(needsPositioning(window));
        EXPECT_TRUE(isWindowSizeUnspecified(window));
    }
}

TEST_F(WindowGlueTest, AWindowRemembersItsFrameUnderItsTypeAndNumber) {
    TFWindowRef window = make(kWinTypeReport, 7);
    const QString key = WindowFrameDefaultsKey(kWinTypeReport, 7);
    // The key is spelled out because stored frames depend on it: a change to its wording or to the
    // value 12 of kWinTypeReport would lose the frames saved so far.
    EXPECT_EQ(key, QStringLiteral("NSWindow Frame FormWindow - type:12 num:7"));
    widget(window)->show();
    widget(window)->setGeometry(300, 200, 400, 300);
    // Lets the move and resize events arrive, so that the frame is stored before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(key),
              QStringLiteral("{{300, 200}, {400, 300}}"));
    WinClose(window);
    // The first window is truly gone before the second is made, so the frame can only come from
    // the defaults.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TFWindowRef again = make(kWinTypeReport, 7);
    EXPECT_EQ(frameOf(again), QRect(300, 200, 400, 300));
    // Unlike a place in the cascade, a restored frame counts as a real position.
    EXPECT_FALSE(needsPositioning(again));
    // An unreadable stored frame counts as none.
    ResetWindowCascade();
    UserDefaults::standardUserDefaults().setObject(WindowFrameDefaultsKey(kWinTypeReport, 8),
                                                   QStringLiteral("{{x"));
    EXPECT_EQ(frameOf(make(kWinTypeReport, 8)).topLeft(), QPoint(24, 34));
}

TEST_F(WindowGlueTest, WindowsOfTypes11And15KeepTheirOwnFrameAndRememberNone) {
    for (int16_t type : {kWinTypeNoFrame, kWinTypeCalcTape}) {
        SCOPED_TRACE(type);
        const QString key = WindowFrameDefaultsKey(type, 0);
        // A frame is planted under the key beforehand. It must not be applied to the window, and
        // by the time the window has been moved and closed it must be gone from the defaults.
        UserDefaults::standardUserDefaults().setObject(key, QStringLiteral("{{500, 400}, {100, 100}}"));
        TFWindowRef window = make(type, 0, QRect(10, 20, 200, 100));
        EXPECT_EQ(frameOf(window), QRect(10, 20, 200, 100));
        EXPECT_FALSE(needsPositioning(window));
        widget(window)->show();
        widget(window)->move(60, 70);
        QCoreApplication::processEvents();
        WinClose(window);
        EXPECT_FALSE(UserDefaults::standardUserDefaults().hasStoredValue(key));
    }
    // They take no step of the cascade.
    EXPECT_EQ(frameOf(make(kWinTypeForm, 1)).topLeft(), QPoint(24, 34));
}

TEST_F(WindowGlueTest, FindOurWindowWithVisibleOnlyFindsAMinimisedWindowButNotAnOrderedOutOne) {
    TFWindowRef minimised = make(kWinTypeForm, 1);
    TFWindowRef orderedOut = make(kWinTypeForm, 2);
    TFWindowRef shown = make(kWinTypeForm, 3);
    widget(minimised)->showMinimized();
    widget(shown)->show();
    // With true, a window counts if it is on screen or minimised. The second window was never
    // shown, so only the search with false finds it.
    EXPECT_EQ(FindOurWindow(kWinTypeForm, 1, true), minimised);
    EXPECT_EQ(FindOurWindow(kWinTypeForm, 2, true), nullptr);
    EXPECT_EQ(FindOurWindow(kWinTypeForm, 2, false), orderedOut);
    EXPECT_EQ(FindOurWindow(kWinTypeForm, 3, true), shown);
    EXPECT_EQ(FindOurWindow(kWinTypeReport, 3, true), nullptr);

    // Choosing a minimised window brings it back.
    ChooseWindow(minimised);
    EXPECT_FALSE(widget(minimised)->isMinimized());
    EXPECT_TRUE(widget(minimised)->isVisible());
}

TEST_F(WindowGlueTest, RegisterWindowsAreFoundFrontToBack) {
    TFWindowRef five = make(kWinTypeReport, 5);
    TFWindowRef nine = make(kWinTypeReport, 9);
    // The window selected last is in front, so five lies before nine in the searches below.
    SelectReferencedWindow(nine);
    SelectReferencedWindow(five);
    EXPECT_EQ(FindRegisterWindow(kWinTypeReport, 9, false), nine);
    // With true the number is a lower bound. For 6 the front window, 5, is too low and nine is
    // found; for 1 both qualify and the front one, five, wins.
    EXPECT_EQ(FindRegisterWindow(kWinTypeReport, 6, true), nine);
    EXPECT_EQ(FindRegisterWindow(kWinTypeReport, 1, true), five);
    EXPECT_EQ(FindRegisterWindow(kWinTypeForm, 1, true), nullptr);
    // Steps one window towards the back; behind the last one there is nothing, hence null.
    EXPECT_EQ(WMNextWindow(five), nine);
    EXPECT_EQ(WMNextWindow(nine), nullptr);
}

TEST_F(WindowGlueTest, CloseAllWindowsOffersTheKeyWindowFirstAndStopsAtTheFirstRefusal) {
    TFWindowRef windows[4];
    for (int16_t i = 0; i < 4; ++i) {
        windows[i] = make(kWinTypeForm, int16_t(i + 1));
        widget(windows[i])->show();
    }
    SelectReferencedWindow(windows[1]);
    QCoreApplication::processEvents();
    // The closing order depends on which window is active, so the test stops here if the
    // activation did not take effect.
    ASSERT_EQ(QApplication::activeWindow(), widget(windows[1]));
    gRefusing = {windows[3]};
    gTrace.clear();

    EXPECT_FALSE(CloseAllWindows(true, true, false));
    std::vector<QObject*> offered;
    for (const Delivered& d : gTrace)
        if (d.message == kWMSaveAndClose) {
            offered.push_back(d.window);
            EXPECT_EQ(d.wParam, 1);
        }
    // The key window, then the last one, which refuses: the rest stay open, never asked.
    EXPECT_EQ(offered, (std::vector<QObject*>{windows[1], windows[3]}));
    EXPECT_FALSE(widget(windows[1])->isVisible());
    for (int i : {0, 2, 3}) {
        EXPECT_TRUE(widget(windows[i])->isVisible()) << i;
        EXPECT_TRUE(inDocument(windows[i])) << i;
    }

    // With no window refusing any more, a second call closes the three that were left.
    gRefusing.clear();
    EXPECT_TRUE(CloseAllWindows(false, true, false));
    EXPECT_TRUE(doc.windowControllers().empty());
}

TEST_F(WindowGlueTest, ARegisteredControllerClassIsMadeAndItsWindowFoundByNumber) {
    RegisterWindowControllerClass(QStringLiteral("TestFormController"), [](const QString& nib) {
        return std::make_unique<TestFormController>(nib);
    });
    TFWindowRef window = make(kWinTypeForm, 42, {}, QStringLiteral("TestFormController"));
    ASSERT_NE(window, nullptr);
    // The cast succeeds only if the registered factory made the controller, and not a plain
    // TFWindowController.
    auto* controller = dynamic_cast<TestFormController*>(TFWindowController::controllerOf(window));
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(inDocument(window));
    EXPECT_EQ(widget(window)->windowTitle(), QStringLiteral("Window 42"));
    EXPECT_EQ(widget(window)->accessibleDescription(), QStringLiteral("WinID:42"));
    EXPECT_EQ(GetWindowType(window), kWinTypeForm);
    EXPECT_EQ(FindOurWindow(kWinTypeForm, 42, false), window);
    controller->showWindow();
    EXPECT_EQ(FindOurWindow(kWinTypeForm, 42, true), window);
    // Lookup follows the new number at once, and the old one no longer finds anything.
    SetWindowNum(window, 43);
    EXPECT_EQ(FindOurWindow(kWinTypeForm, 43, true), window);
    EXPECT_EQ(FindOurWindow(kWinTypeForm, 42, false), nullptr);

    // An unknown class makes no window.
    const auto before = doc.windowControllers().size();
    EXPECT_EQ(make(kWinTypeForm, 44, {}, QStringLiteral("NoSuchController")), nullptr);
    // A failed creation must leave no controller behind in the document.
    EXPECT_EQ(doc.windowControllers().size(), before);
    // The registration outlives the test, so the factory is replaced by null.
    RegisterWindowControllerClass(QStringLiteral("TestFormController"), nullptr);
}

TEST_F(WindowGlueTest, ReportAreasKeepClearOfTheDockedToolbar) {
    EXPECT_EQ(LargestScreen(true), QRect(0, 0, 800, 800));
    bool docked = false;
    GlueHooks& hooks = glueHooks();
    // Captures docked by reference: changing the variable is enough to dock the toolbar. Both
    // hooks are cleared at the end, before the variable goes out of scope.
    hooks.toolbarShownAndDocked = [&] { return docked; };
    hooks.toolbarBoundingRect = [] { return QRect(0, 0, 800, 40); };
    const QRect proposed(100, 10, 300, 200);
    EXPECT_EQ(FitRectAroundToolbar(proposed), proposed);
    docked = true;
    // The toolbar covers rows 0 to 39, so the top moves from 10 to 40 while the bottom right
    // corner stays at (399, 209). The area shrinks from 200 to 170 rows and is not pushed down.
    EXPECT_EQ(FitRectAroundToolbar(proposed), QRect(QPoint(100, 40), proposed.bottomRight()));
    // Clear of it already: unchanged.
    EXPECT_EQ(FitRectAroundToolbar(QRect(100, 50, 300, 200)), QRect(100, 50, 300, 200));
    hooks.toolbarShownAndDocked = nullptr;
    hooks.toolbarBoundingRect = nullptr;
}

} // namespace
