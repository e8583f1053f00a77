/*
 * Gives windows a message procedure: a record attached to a window holds its procedure, type and
 * number, and messages find the procedure through that record. GlueLowGetNSWindow makes or takes
 * over a window, places it, attaches the record and sends kWMCreate. SendTFWindowsMessage delivers
 * at once or queues a notice, and both ways end in DeliverTFWindowsMessage; what a procedure
 * passes on reaches DefWindowProc, which starts the closing. The real windows are reached through
 * the installed GlueWindowing, and on-screen steps are skipped while there is none. The tables and
 * flags are plain globals without locks.
 */
#include "app/document/WinGlue.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/DebugLog.h"
#include "core/base/NotificationBus.h"
#include "core/base/RunLoop.h"
#include "core/base/SystemMetrics.h"
#include "core/base/UserDefaults.h"
#include "core/base/WindowGlue.h"
#include "records/SettingsRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// The records of the glue windows, and the windows in the order they became glue windows.
struct WinExtraTable {
    // Owns the records. A window is in this map exactly when it is in the order list, once in
    // each, so AttachWinExtra and dropWinExtra must change both together.
    std::unordered_map<QObject*, std::unique_ptr<WinExtra>> byWindow;
    std::vector<QObject*> order;
};

WinExtraTable& winExtras() {
    static WinExtraTable table;
    return table;
}

// Runs from the window's destroyed signal, when the derived parts of the window are already gone,
// so the pointer serves only as a key here. The record itself dies at the end of the function,
// after both containers have forgotten the window.
void dropWinExtra(QObject* window) {
    WinExtraTable& table = winExtras();
    // Taken out first: the record's forwarder may reach the table again as it closes.
    auto it = table.byWindow.find(window);
    if (it == table.byWindow.end())
        return;
    std::unique_ptr<WinExtra> gone = std::move(it->second);
    table.byWindow.erase(it);
    std::erase(table.order, window);
}

QHash<QString, WindowControllerFactory>& controllerClasses() {
    static QHash<QString, WindowControllerFactory> classes;
    return classes;
}

// Not owned. It may be null, so the functions here test it before each use.
GlueWindowing* gWindowing = nullptr;

// The cascade origin of new windows without a frame of their own.
int16_t initTop = 0;
int16_t initLeft = 0;
constexpr int kCascadeStep = 24;
constexpr int kCascadeTopMargin = 10;
// The desktop's panels lie outside the visible frame, so no menu bar is counted here.
constexpr int kMenuBarHeight = 0;

// Steps 24 right and 24 down for each new window. With a visible frame of 1920 x 1080 at the
// origin the first window goes to (24, 34), the tenth to (240, 250); the eleventh would have its
// top at 274, past 1080 / 4 = 270, and so starts again at (24, 34).
QPoint nextCascadeOrigin() {
    const QRect visible = gWindowing ? gWindowing->mainScreenVisibleFrame() : QRect();
    // Zero means that the cascade has not started, which is the state ResetWindowCascade brings
    // back.
    if (initTop == 0)
        initTop = int16_t(visible.top() + kCascadeTopMargin);
    initLeft = int16_t(initLeft + kCascadeStep);
    initTop = int16_t(initTop + kCascadeStep);
    const int right = visible.x() + visible.width();
    const int bottom = visible.y() + visible.height();
    // Without a windowing the frame is empty and both limits are 0, so this branch is taken each
    // time and the answer stays (24, 34).
    if (initLeft > right / 4 || initTop > bottom / 4) {
        initLeft = kCascadeStep;
        initTop = kMenuBarHeight + kCascadeTopMargin + kCascadeStep;
    }
    return {initLeft, initTop};
}

bool isOnScreenOrMinimised(TFWindowRef window) {
    return gWindowing && (gWindowing->isVisible(window) || gWindowing->isMiniaturized(window));
}

// A store transaction on the document's preferences connection for the length of a scope, committed at
// its end.
class PrefsTransaction {
public:
    // Without a document or a connection the object does nothing, at either end.
    explicit PrefsTransaction(TFCompanyFileDoc* doc) : connection_(doc ? doc->prefConnection() : nullptr) {
        if (connection_)
            store::BeginTransaction(*connection_);
    }
    ~PrefsTransaction() {
        if (connection_)
            store::EndTransaction(*connection_, true);
    }
    // A copy would end the same transaction a second time.
    PrefsTransaction(const PrefsTransaction&) = delete;
    PrefsTransaction& operator=(const PrefsTransaction&) = delete;

private:
    // Shared, so that the connection lasts until the commit even if the document lets go of it
    // while windows close.
    std::shared_ptr<store::TFCoreDataAccessHelper> connection_;
};

bool gWindowsInitialised = false;

} // namespace

// ---- The per-window record -----------------------------------------------------------------------------

WinExtra::WinExtra() = default;
WinExtra::~WinExtra() = default;

// Null for a null window and for one without a record. The window is looked up by address and not
// touched.
WinExtra* GetWinExtra(TFWindowRef window) {
    if (!window)
        return nullptr;
    const auto& byWindow = winExtras().byWindow;
    auto it = byWindow.find(window);
    return it == byWindow.end() ? nullptr : it->second.get();
}

// Neither argument may be null. The table takes the record over, and the reference returned is
// good until the window is destroyed or gets another record.
WinExtra& AttachWinExtra(TFWindowRef window, std::unique_ptr<WinExtra> extra) {
    Q_ASSERT(window && extra);
    WinExtraTable& table = winExtras();
    auto it = table.byWindow.find(window);
    if (it != table.byWindow.end()) {
        // The old record is kept until the function returns, so its destructor runs when the new
        // one is already in place. The window keeps its position in the order list, and its
        // destroyed signal is not connected a second time.
        std::unique_ptr<WinExtra> replaced = std::move(it->second);
        it->second = std::move(extra);
        return *it->second;
    }
    table.order.push_back(window);
    QObject::connect(window, &QObject::destroyed, [window] { dropWinExtra(window); });
    return *table.byWindow.emplace(window, std::move(extra)).first->second;
}

// ---- Window controllers --------------------------------------------------------------------------------

WindowControllerInfo::~WindowControllerInfo() {
    // Leaving the document's list here is what lets CloseAllWindows tell a living controller from
    // a deleted one by looking for its address in that list.
    if (document_)
        document_->removeWindowController(this);
}

// A second factory for the same name replaces the first, and an empty one removes the name.
void RegisterWindowControllerClass(const QString& className, WindowControllerFactory factory) {
    if (factory)
        controllerClasses().insert(className, std::move(factory));
    else
        controllerClasses().remove(className);
}

std::unique_ptr<WindowControllerInfo> MakeWindowController(const QString& className, const QString& nibName) {
    auto it = controllerClasses().constFind(className);
    return it == controllerClasses().constEnd() ? nullptr : (*it)(nibName);
}

bool IsWindowControllerClassRegistered(const QString& className) {
    return controllerClasses().contains(className);
}

// The caller keeps ownership and must install null, or another windowing, before this one is
// destroyed.
void SetGlueWindowing(GlueWindowing* windowing) {
    gWindowing = windowing;
}

GlueWindowing* glueWindowing() {
    return gWindowing;
}

GlueHooks& glueHooks() {
    static GlueHooks hooks;
    return hooks;
}

// ---- Creating windows ----------------------------------------------------------------------------------

RestoreWindowInfo& gRestoreWindowInfo() {
    static RestoreWindowInfo info;
    return info;
}

// Type 3 and number 2 give "FormWindow - type:3 num:2". Frames are stored under this text, so a
// change of its form loses the positions users have saved.
QString WindowFrameAutosaveName(int16_t windowType, int16_t windowNum) {
    return QStringLiteral("FormWindow - type:%1 num:%2").arg(windowType).arg(windowNum);
}

QString WindowFrameDefaultsKey(int16_t windowType, int16_t windowNum) {
    return QStringLiteral("NSWindow Frame %1").arg(WindowFrameAutosaveName(windowType, windowNum));
}

void StoreWindowFrameUsingName(const QString& autosaveName, const QRect& frame) {
    if (autosaveName.isEmpty())
        return;
    // The key must be built just as in WindowFrameDefaultsKey, or GlueLowGetNSWindow will not find
    // the frame at the next opening.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("NSWindow Frame %1").arg(autosaveName),
                                                   WinInfoSave::StringFromRect(frame));
}

void ResetWindowCascade() {
    initTop = 0;
    initLeft = 0;
}

// The steps depend on their order: the frame is chosen first, then the window is made, its record
// attached, its frame set, and only then is kWMCreate sent. Null comes back when no controller or
// window could be had, or when the window was destroyed during kWMCreate.
TFWindowRef GlueLowGetNSWindow(const GlueWindowRecord& record) {
    const int16_t type = record.windowType;
    const int16_t num = record.windowNum;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QString autosaveName = WindowFrameAutosaveName(type, num);
    const QString key = WindowFrameDefaultsKey(type, num);
    const QString stored = defaults.objectForKey(key).toString();
    // The stored frame is taken out as it is read; the frame the window really gets is written
    // under the same key further down.
    defaults.removeObjectForKey(key);

    // Where the window goes.
    RestoreWindowInfo& replay = gRestoreWindowInfo();
    // Windows of these two types use the frame of the record as it stands and store none. For the
    // others the order of choice is the replayed frame, the stored frame, then the cascade.
    const bool remembersFrame = type != kWinTypeNoFrame && type != kWinTypeCalcTape;
    const QRect storedFrame = WinInfoSave::RectFromString(stored).toRect();
    QRect frame = record.frame;
    bool positioning = false;
    if (!remembersFrame) {
    } else if (replay.windowType == type && replay.windowNum == num && replay.frame.width() != 0) {
        frame = replay.frame;
    } else if (storedFrame.width() > 0 && storedFrame.height() > 0) {
        frame = storedFrame;
    } else {
        // Only the origin is known yet. The size of 0 x 0 is replaced by the window's own size
        // before the frame is set.
        frame = QRect(nextCascadeOrigin(), QSize(0, 0));
        positioning = true;
    }

    // The window, from the controller given or a new one of the named class.
    WindowControllerInfo* controller = record.controller;
    TFWindowRef window = nullptr;
    // A controller handed in stays the caller's: it is neither added to the document nor set to be
    // released on closing.
    if (controller) {
        controller->setAccessibilityDescription(num);
        window = controller->window();
    } else {
        const QString className = record.controllerClass.isEmpty()
                                      ? QString::fromLatin1(kDefaultWindowControllerClass)
                                      : record.controllerClass;
        std::unique_ptr<WindowControllerInfo> made = MakeWindowController(className, record.nibName);
        if (!made) {
            DebugNSPrint(QStringLiteral("No window controller class \"%1\" for window type %2 number %3\n")
                             .arg(className)
                             .arg(type)
                             .arg(num));
            return nullptr;
        }
        made->setAccessibilityDescription(num);
        window = made->window();
        if (!window)
            return nullptr;
        // The controller now lives until its window has closed.
        made->setReleasedWhenClosed(true);
        // From here no smart pointer holds the controller; it goes when its window closes. Being
        // in the document's list is what lets CloseAllWindows find it.
        controller = made.release();
        if (TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc())
            doc->addWindowController(controller);
        if (!record.controllerClass.isEmpty())
            controller->setAutorecalculatesKeyViewLoop(true);
    }
    if (!window)
        return nullptr;
    // The create message can end in the window's deletion, so the pointer may be used after it
    // only if this guard still holds.
    QPointer<QObject> guard(window);

    auto extra = std::make_unique<WinExtra>();
    extra->proc = record.proc;
    extra->activateHandler = &MActivateProc;
    extra->windowType = type;
    extra->num = num;
    setNeedsPositioning(window, positioning);
    // Has to come before kWMCreate: delivery finds the procedure through the record, and without
    // one the message would go to DefWindowProc, which ignores it.
    AttachWinExtra(window, std::move(extra));

    // Tests for null, not for empty, so an empty but non-null title does clear the window's title.
    if (!record.controller && !record.title.isNull() && gWindowing)
        gWindowing->setTitle(window, record.title);

    // A controller that already has an autosave name looks after its own frame, and the frame
    // chosen above is then not used.
    if (controller->frameAutosaveName().isEmpty() && gWindowing) {
        if (positioning) {
            setIsWindowSizeUnspecified(window, true);
            frame.setSize(gWindowing->frame(window).size());
        }
        gWindowing->setFrame(window, frame);
        if (remembersFrame) {
            gWindowing->setFrameAutosaveName(window, autosaveName);
            // Asks for the frame again, since the windowing may have set another than the one it
            // was given.
            StoreWindowFrameUsingName(autosaveName, gWindowing->frame(window));
        }
    }

    SendTFWindowsMessage(true, window, kWMCreate, record.createFlag, record.createData);
    // The procedure may have refused the window while it was being made.
    if (!guard)
        return nullptr;

    // The state is applied without comparing type and number, so whoever fills in the replay must
    // do so for the very next window made.
    if (gWindowing && replay.state == RestoreWindowInfo::Zoomed) {
        gWindowing->zoom(window);
    } else if (gWindowing && replay.state == RestoreWindowInfo::Minimized) {
        // The flag keeps the caller's usual ShowReferencedWindow from bringing a window restored
        // as minimised back on screen.
        gWindowing->miniaturize(window);
        if (WindowControllerInfo* delegate = gWindowing->controllerOf(window))
            delegate->setSkipFirstShowBecauseMinimized(true);
    }
    // The replay serves one window; left in place, it would put the next window of this type and
    // number at the same frame.
    replay.windowType = 0;
    replay.windowNum = 0;
    replay.state = RestoreWindowInfo::Normal;
    return window;
}

// ---- Messages ------------------------------------------------------------------------------------------

void InitWindows() {
    // Called again with each queued message, so the observer must be added only once; a second one
    // would deliver each message twice.
    if (gWindowsInitialised)
        return;
    gWindowsInitialised = true;
    // The receiver of queued messages; the queued result is dropped.
    NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kTFWindowsMessageNotice), [](const TFNotice& notice) {
            const auto* message = notice.object.pointerAs<TFWindowsMessage>();
            // A window gone since the message was queued gets nothing.
            if (message && message->window)
                DeliverTFWindowsMessage(message->window, message->message, message->wParam, message->lParam);
        });
}

// With now the result is the procedure's own. A queued message returns 1 at once, which says
// nothing about what the procedure will answer or whether the window will still be there.
WinWord SendTFWindowsMessage(bool now, TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                             bool whenIdle) {
    if (!window)
        return 0;
    if (now)
        return DeliverTFWindowsMessage(window, message, wParam, lParam);
    // Ensures that the receiver exists before the first notice is posted.
    InitWindows();
    auto queued = std::make_shared<TFWindowsMessage>();
    queued->window = window;
    queued->message = message;
    queued->wParam = wParam;
    queued->lParam = lParam;
    NoticeValue object = NoticeValue::holding(std::move(queued));
    if (!whenIdle) {
        NotifyAll(false, QString::fromLatin1(kTFWindowsMessageNotice), std::move(object));
    } else if (QCoreApplication::instance()) {
        // A zero timer fires once the work already posted has been handled.
        QTimer::singleShot(0, QCoreApplication::instance(), [object = std::move(object)] {
            // The timer only posts the notice, so an idle message takes the same way to the
            // receiver as any other queued one.
            NotifyAll(false, QString::fromLatin1(kTFWindowsMessageNotice), object);
        });
    }
    return 1;
}

WinWord DeliverTFWindowsMessage(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam) {
    // Every window is taken down this way, with a procedure or without one: the controller closes and the
    // procedure (if any) frees its data. The procedure never sees 21.
    if (message == kWMDisposing) {
        // The controller closes first and the procedure hears kWMDestroyed afterwards. If closing
        // has already deleted the window, its record is gone too, no procedure is found, and the
        // second message ends in DefWindowProc without effect.
        DisposeWindowReference(window);
        SendTFWindowsMessage(true, window, kWMDestroyed, 0, 0);
        return 0;
    }
    const TFWindowProc proc = GetWindowProc(window);
    if (!proc) {
        DefWindowProc(window, message, wParam, lParam);
        return 0;
    }
    switch (message) {
    case kWMActivate:
        // Happens on losing activation as well as on gaining it, since wParam is not looked at.
        GetKeyCounter().Reset();
        if (glueHooks().cursorRegion)
            glueHooks().cursorRegion(window, wParam != 0);
        break;
    case kWMPaint:
        // GlueDisposeWindow marks a window unstable before taking it down, so a paint that comes
        // in the middle does not reach a procedure whose data may be half gone.
        if (isUnstable(window)) {
            DefWindowProc(window, message, wParam, lParam);
            return 0;
        }
        break;
    case kWMSize:
        if (glueHooks().cursorRegion)
            glueHooks().cursorRegion(window, true);
        break;
    default:
        break;
    }
    // The procedure gets the default handler as an argument and decides itself whether to call it;
    // not calling it for kWMClose is how a window refuses to close.
    return proc(window, message, wParam, lParam, &DefWindowProc);
}

// Closing runs in steps: kWMSysCommand with kSCClose becomes kWMClose, which the procedure sees
// again and may keep, and a kWMClose that arrives here disposes of the window. Other messages have
// no default effect.
WinWord DefWindowProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam) {
    if (message == kWMSysCommand && wParam == kSCClose)
        SendTFWindowsMessage(true, window, kWMClose, 0, 0);
    else if (message == kWMClose)
        GlueDisposeWindow(window);
    return 0;
}

// Calls the procedure directly, so that a window without one answers false, meaning that the
// command was not handled.
bool WindowDoCommand(TFWindowRef window, int32_t command, bool interactive) {
    const TFWindowProc proc = GetWindowProc(window);
    if (!proc)
        return false;
    return proc(window, kWMCommand, interactive ? 1 : 0, command, &DefWindowProc) != 0;
}

WinWord SendKeystroke(TFWindowRef window, uint16_t key) {
    return SendTFWindowsMessage(true, window, kWMKey, key, 0);
}

void MActivateProc(TFWindowRef window, bool active) {
    if (window)
        SendTFWindowsMessage(true, window, kWMActivate, active ? 1 : 0, 0);
}

WinWord WinClose(TFWindowRef window) {
    return SendTFWindowsMessage(true, window, kWMSysCommand, kSCClose, 0);
}

int16_t WindowGetHelpID(TFWindowRef window) {
    return int16_t(SendTFWindowsMessage(true, window, kWMHelpID, 0, 0));
}

// ---- The record's fields -------------------------------------------------------------------------------

bool IsWindow(TFWindowRef window) {
    return GetWinExtra(window) != nullptr;
}

bool IsActive(TFWindowRef window) {
    return window && gWindowing && gWindowing->isKeyWindow(window) && gWindowing->isApplicationActive();
}

// Returns the key window whether or not it has a record; a caller that needs one must ask
// IsWindow.
TFWindowRef KeyGlueWindow() {
    if (!gWindowing)
        return nullptr;
    for (TFWindowRef window : gWindowing->windowsFrontToBack())
        if (gWindowing->isKeyWindow(window))
            return window;
    return nullptr;
}

TFWindowProc GetWindowProc(TFWindowRef window) {
    const WinExtra* extra = GetWinExtra(window);
    return extra ? extra->proc : nullptr;
}

// 0 is also the answer for a window without a record.
int16_t GetWindowType(TFWindowRef window) {
    const WinExtra* extra = GetWinExtra(window);
    return extra ? extra->windowType : 0;
}

int16_t GetWindowNum(TFWindowRef window) {
    const WinExtra* extra = GetWinExtra(window);
    return extra ? extra->num : 0;
}

// Changes what the finding functions compare. The frame's autosave name was built from the number
// at creation and keeps it.
void SetWindowNum(TFWindowRef window, int16_t num) {
    if (WinExtra* extra = GetWinExtra(window))
        extra->num = num;
}

void SetFormWinType(TFWindowRef window, FormWinType* form) {
    if (WinExtra* extra = GetWinExtra(window))
        extra->formWinType = form;
}

FormWinType* GetFormWinType(TFWindowRef window) {
    const WinExtra* extra = GetWinExtra(window);
    return extra ? extra->formWinType : nullptr;
}

// Kept as a bare pointer: dropping the record does not free what it points to. A window without a
// record ignores the call.
void WinSetRefCon(TFWindowRef window, void* refCon) {
    if (WinExtra* extra = GetWinExtra(window))
        extra->refCon = refCon;
}

void* WinGetRefCon(TFWindowRef window) {
    const WinExtra* extra = GetWinExtra(window);
    return extra ? extra->refCon : nullptr;
}

// The record takes ownership, and a forwarder it held before is destroyed.
void SetNotifyID(TFWindowRef window, std::unique_ptr<NotificationForwarder> notify) {
    if (WinExtra* extra = GetWinExtra(window))
        extra->notify = std::move(notify);
}

NotificationForwarder* GetNotifyID(TFWindowRef window) {
    const WinExtra* extra = GetWinExtra(window);
    return extra ? extra->notify.get() : nullptr;
}

TFActivateProc GetActivateHandlerProc(TFWindowRef window) {
    const WinExtra* extra = GetWinExtra(window);
    return extra ? extra->activateHandler : nullptr;
}

// ---- Finding and showing windows -----------------------------------------------------------------------

TFWindowRef FindOurWindow(int16_t windowType, int16_t windowNum, bool visibleOnly) {
    // Searches in the order the windows became glue windows, so of two with the same type and
    // number the older wins, wherever it lies on screen. With visibleOnly a minimised window
    // counts too, and without a windowing nothing is found.
    const WinExtraTable& table = winExtras();
    for (QObject* window : table.order) {
        if (visibleOnly && !isOnScreenOrMinimised(window))
            continue;
        const WinExtra* extra = GetWinExtra(window);
        if (extra && extra->windowType == windowType && extra->num == windowNum)
            return window;
    }
    return nullptr;
}

TFWindowRef FindRegisterWindow(int16_t windowType, int16_t windowNum, bool atLeast) {
    if (!gWindowing)
        return nullptr;
    // Searches from the front. With windows numbered 7 and then 3, asking for 3 gives 3, but with
    // atLeast it gives 7, the first that is large enough rather than the nearest.
    for (TFWindowRef window : gWindowing->windowsFrontToBack()) {
        const WinExtra* extra = GetWinExtra(window);
        if (!extra || extra->windowType != windowType)
            continue;
        if (extra->num == windowNum || (atLeast && extra->num >= windowNum))
            return window;
    }
    return nullptr;
}

TFWindowRef WMNextWindow(TFWindowRef window) {
    if (!gWindowing || !window)
        return nullptr;
    const QList<TFWindowRef> windows = gWindowing->windowsFrontToBack();
    const qsizetype at = windows.indexOf(window);
    if (at < 0)
        return nullptr;
    // Goes on towards the back only and does not wrap round, so the rearmost visible window has no
    // next one.
    for (qsizetype i = at + 1; i < windows.size(); ++i)
        if (gWindowing->isVisible(windows[i]))
            return windows[i];
    return nullptr;
}

void ShowReferencedWindow(TFWindowRef window) {
    if (!gWindowing || !window || gWindowing->isVisible(window))
        return;
    if (const WindowControllerInfo* delegate = gWindowing->controllerOf(window);
        delegate && delegate->skipFirstShowBecauseMinimized())
        return;
    gWindowing->makeKeyAndOrderFront(window);
}

void SelectReferencedWindow(TFWindowRef window) {
    if (!gWindowing || !window)
        return;
    // There is no separate main window here: the key window is also the main one.
    if (gWindowing->canBecomeKey(window))
        gWindowing->makeKeyAndOrderFront(window);
    else
        gWindowing->orderFront(window);
}

void ChooseWindow(TFWindowRef window) {
    if (!gWindowing || !window)
        return;
    // Restoring comes first because the visibility test below would otherwise pass over a
    // minimised window. One that is merely hidden stays hidden.
    if (gWindowing->isMiniaturized(window))
        gWindowing->deminiaturize(window);
    if (gWindowing->isVisible(window))
        SelectReferencedWindow(window);
}

QRect LargestScreen(bool visibleOnly) {
    QRect largest;
    // Below any real area, so that the first screen is taken even if its area is 0. Of equal
    // screens the first stays.
    qint64 largestArea = -1;
    if (!gWindowing)
        return largest;
    for (const QRect& screen : gWindowing->screenFrames(visibleOnly)) {
        // Widened before the multiplication, so that the product is not computed in int.
        const qint64 area = qint64(screen.width()) * screen.height();
        if (area > largestArea) {
            largest = screen;
            largestArea = area;
        }
    }
    return largest;
}

// Cuts the rectangle back instead of moving it. A toolbar of 1000 x 40 at (0, 0) and a rectangle
// of 400 x 300 at (100, 20) give a top of 40 with the bottom still at 319, so a height of 280. The
// steps of 1 are there because QRect's right and bottom edges belong to the rectangle.
QRect FitRectAroundToolbar(const QRect& rect) {
    const GlueHooks& hooks = glueHooks();
    if (!hooks.toolbarShownAndDocked || !hooks.toolbarShownAndDocked() || !hooks.toolbarBoundingRect)
        return rect;
    const QRect toolbar = hooks.toolbarBoundingRect();
    if (toolbar.isEmpty() || !toolbar.intersects(rect))
        return rect;
    QRect fitted = rect;
    // The toolbar lies along one edge: keep to the other side of it.
    if (toolbar.width() >= toolbar.height()) {
        if (toolbar.center().y() <= rect.center().y())
            fitted.setTop(toolbar.bottom() + 1);
        else
            fitted.setBottom(toolbar.top() - 1);
    } else {
        if (toolbar.center().x() <= rect.center().x())
            fitted.setLeft(toolbar.right() + 1);
        else
            fitted.setRight(toolbar.left() - 1);
    }
    if (gWindowing) {
        const QRect visible = gWindowing->mainScreenVisibleFrame();
        // An empty visible frame is left out because std::clamp needs its lower limit not to
        // exceed the upper. Here the rectangle does move, keeping its width.
        if (!visible.isEmpty() && (fitted.left() < visible.left() || fitted.left() > visible.right()))
            fitted.moveLeft(std::clamp(fitted.left(), visible.left(), visible.right()));
    }
    return fitted;
}

// ---- Closing windows -----------------------------------------------------------------------------------

void GlueDisposeWindow(TFWindowRef window) {
    if (!window)
        return;
    QObject* host = nullptr;
    if (WinExtra* extra = GetWinExtra(window)) {
        // Looked up before anything closes, while the record and its form are still there to ask.
        if (extra->formWinType && glueHooks().formHost)
            host = glueHooks().formHost(extra->formWinType);
        // From now on paints go to the default handler and CloseAllWindows passes this window
        // over.
        setIsUnstable(window, true);
        if (extra->notify) {
            extra->notify->close();
            extra->notify.reset();
        }
    }
    // Disposing may delete the host as well; the guard then turns null and the host is not asked
    // to close.
    QPointer<QObject> hostGuard(host);
    if (gWindowing)
        gWindowing->orderOut(window);
    SendTFWindowsMessage(true, window, kWMDisposing, 0, 0);
    if (hostGuard) {
        if (glueHooks().formsCloseHostWindow)
            glueHooks().formsCloseHostWindow(hostGuard);
    } else if (gWindowing) {
        gWindowing->clearDelegate(window);
    }
}

void DisposeWindowReference(TFWindowRef window) {
    if (!window || !gWindowing)
        return;
    // A window that belongs to a form host is not closed here: GlueDisposeWindow has the forms
    // close the host once kWMDisposing has returned.
    if (FormWinType* form = GetFormWinType(window);
        form && glueHooks().formHost && glueHooks().formHost(form))
        return;
    if (gWindowing->isVisible(window))
        gWindowing->orderOut(window);
    if (WindowControllerInfo* controller = gWindowing->controllerOf(window))
        controller->close();
}

namespace {
// A count and not a flag, so that a nested call does not end the state for the outer one.
int gClosingAllWindows = 0;
} // namespace

bool ClosingAllWindows() {
    return gClosingAllWindows > 0;
}

// Closes window after window until one refuses, and returns false then; those already closed stay
// closed. Without a document there is nothing to refuse and the result is true.
bool CloseAllWindows(bool ask, bool full, bool closeToolbar) {
    struct Closing {
        Closing() { ++gClosingAllWindows; }
        ~Closing() { --gClosingAllWindows; }
    } closing;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const GlueHooks& hooks = glueHooks();
    // Declared after the counter, so the commit happens while ClosingAllWindows still says true.
    // It commits after a refusal too.
    PrefsTransaction transaction(doc);

    std::vector<WindowControllerInfo*> controllers;
    // A copy, because controllers leave the document's own list as their windows close.
    if (doc)
        controllers = doc->windowControllers();
    if (WindowControllerInfo* toolbar = hooks.toolbarController ? hooks.toolbarController() : nullptr)
        std::erase(controllers, toolbar);
    // The preferences window stays open unless full is set, and the toolbar has its own hook at
    // the end.
    if (!full && hooks.preferencesController)
        if (WindowControllerInfo* preferences = hooks.preferencesController())
            std::erase(controllers, preferences);

    bool allClosed = true;
    while (allClosed && !controllers.empty()) {
        // The key window goes first, then the rest from the end of the list. The search is made
        // anew each time, since closing one window can make another the key window.
        auto key = std::find_if(controllers.begin(), controllers.end(), [](WindowControllerInfo* c) {
            return gWindowing && c->window() && gWindowing->isKeyWindow(c->window());
        });
        WindowControllerInfo* controller = key != controllers.end() ? *key : controllers.back();
        std::erase(controllers, controller);
        // A controller that went with an earlier window has left the document.
        const auto& current = doc->windowControllers();
        if (std::find(current.begin(), current.end(), controller) == current.end())
            continue;
        TFWindowRef window = controller->window();
        if (IsWindow(window)) {
            const int16_t type = GetWindowType(window);
            // Already on its way out through GlueDisposeWindow.
            if (isUnstable(window))
                continue;
            // For these types and for reports 0 means closed and anything else a refusal, which
            // ends the loop. A glue window of another type is passed over and does not count as a
            // refusal.
            if (type == kWinTypeReminders || type == kWinTypeCustomerRegister || type == kWinTypeForm)
                allClosed = SendTFWindowsMessage(true, window, kWMSaveAndClose, ask ? 1 : 0, 0) == 0;
            else if (type == kWinTypeReport)
                allClosed = WinClose(window) == 0;
        } else if (ask) {
            QPointer<QObject> guard(window);
            // Only this way can a window without a record refuse; when ask is false its controller
            // is simply closed and the loop goes on.
            controller->performClose();
            // A minimised window that refused is still open.
            allClosed = !guard || !isOnScreenOrMinimised(guard);
        } else {
            controller->close();
        }
    }
    if (allClosed && closeToolbar && hooks.closeToolbar)
        hooks.closeToolbar();
    return allClosed;
}
