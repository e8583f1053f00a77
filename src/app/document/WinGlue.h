#pragma once

// The glue between the core's legacy windows and real windows. The core drives form, report and graph
// windows through window procedures that take numbered messages with two pointer-sized words; this layer
// keeps the per-window record of every such window, makes and places the windows, delivers messages to
// them at once or on a later turn, tears them down, finds them again by type and number and closes them
// all when the company closes. It knows windows only as TFWindowRef; the Qt interface registers a
// GlueWindowing that does what needs a real window. Main thread only.

#include "core/base/AlertService.h"
#include "core/base/Exceptions.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class FormWinType;
class NotificationForwarder;
class TFCompanyFileDoc;

// ---- Window procedures ---------------------------------------------------------------------------------

// Words and answers of window messages are pointer-sized: a parameter may carry a pointer.
using WinWord = intptr_t;
using TFDefWindowProc = WinWord (*)(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam);
// A procedure passes what it does not handle to the default procedure with the same arguments.
using TFWindowProc = WinWord (*)(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                                 TFDefWindowProc defProc);
using TFActivateProc = void (*)(TFWindowRef window, bool active);

// Window messages.
enum : int16_t {
    kWMClose = 0,          // close request; default: dispose of the window
    kWMActivate = 1,       // wParam 1 becoming key, 0 resigning
    kWMCommand = 2,        // wParam 1 from a menu or toolbar, 0 from a script; lParam the command
    kWMPaint = 3,          // lParam: the rectangle to draw
    kWMCreate = 4,         // wParam the creation flag, lParam the creation data
    kWMDestroyed = 5,      // the procedure frees its per-window data
    kWMSize = 6,           // lParam: the new size
    kWMValidateMenu = 7,   // lParam: the menu item; non-zero = enabled
    kWMKey = 8,            // wParam: the character or remapped key code
    kWMSpecialKey = 9,     // wParam: remapped key code 1360..1395
    kWMSysCommand = 10,    // wParam: system command (kSCClose)
    kWMSaveAndClose = 11,  // wParam 1 = ask the user; non-zero answer = refused to close
    kWMSizeLimits = 12,    // wParam: the minimum size, lParam: the maximum size
    kWMWhichAccount = 13,  // answer: the account record number or 0
    kWMSetCursor = 14,     // lParam: the mouse point
    kWMCursorRegion = 15,  // lParam: (mouse point, region out)
    kWMMouseDown = 16,     // wParam: the mouse-down event
    kWMHelpID = 17,        // answer: the help id
    kWMMouseMoved = 19,    // lParam: the mouse point
    kWMDisposing = 21,     // handled by the glue itself
    kWMFormRun = 22,       // the form manager starts running the window
    kWMBuildGraph = 23,    // graph windows
    kWMRegenerate = 24,    // report windows
    kWMBatchCommand = 25,  // wParam: a store connection or 0; answer: the command that reopens the window
    kWMColorChanging = 26, // wParam: the colour now set
    kWMColorChosen = 27,   // wParam: the colour of the latest change
    kWMScrollWheel = 28,   // wParam: the event; non-zero = handled
};
// The close command of message 10.
inline constexpr WinWord kSCClose = 0xF060;

// Window types.
enum : int16_t {
    kWinTypeReminders = 8,
    kWinTypeCustomerRegister = 9,
    kWinTypeForm = 10,     // number = form id
    kWinTypeNoFrame = 11,  // remembers no frame
    kWinTypeReport = 12,   // number = report number
    kWinTypeGraph = 14,    // number 1
    kWinTypeCalcTape = 15, // number 0; remembers no frame
};

// ---- The per-window record -----------------------------------------------------------------------------

// One per glue window; made by GlueLowGetNSWindow and dropped when the window object is destroyed.
struct WinExtra {
    TFWindowProc proc = nullptr; // null: default handling only
    TFActivateProc activateHandler = nullptr;
    void* refCon = nullptr;                        // the client's per-window data
    FormWinType* formWinType = nullptr;            // the form-window record of a form window
    std::unique_ptr<NotificationForwarder> notify; // closed when the window is disposed of
    int16_t windowType = 0;
    int16_t num = 0;
    int16_t addOnID = 0;
    QColor textColor = Qt::black;
    QColor backColor = Qt::white;
    int16_t brush = 1;
    int16_t pen = 2;

    WinExtra();
    ~WinExtra();
    WinExtra(const WinExtra&) = delete;
    WinExtra& operator=(const WinExtra&) = delete;
};

// The record of the window; nullptr when it is not a glue window.
WinExtra* GetWinExtra(TFWindowRef window);
// Attaches a record to the window (replacing any); it lives until the window object is destroyed.
WinExtra& AttachWinExtra(TFWindowRef window, std::unique_ptr<WinExtra> extra);

// ---- Window controllers --------------------------------------------------------------------------------

// A window controller as the core sees it: it owns one window. A controller made for the company's windows
// sits in the document's controller list and leaves it when it closes or goes.
class WindowControllerInfo {
public:
    WindowControllerInfo() = default;
    virtual ~WindowControllerInfo();
    WindowControllerInfo(const WindowControllerInfo&) = delete;
    WindowControllerInfo& operator=(const WindowControllerInfo&) = delete;

    virtual TFWindowRef window() const = 0;
    // Closes the window without asking (reports will-close, orders it out, leaves the document).
    virtual void close() = 0;
    // As the window's close button: the window may refuse. True when it closed.
    virtual bool performClose() = 0;
    // With on, the controller deletes itself (and its window) on a later turn once its window has closed:
    // the glue hands over the controllers it makes.
    virtual void setReleasedWhenClosed(bool on) = 0;
    // Tells the window its number (its accessibility description).
    virtual void setAccessibilityDescription(int16_t windowNum) {}
    virtual bool skipFirstShowBecauseMinimized() const { return false; }
    virtual void setSkipFirstShowBecauseMinimized(bool on) {}
    virtual void setAutorecalculatesKeyViewLoop(bool on) {}
    // The frame autosave name the window brings of its own; empty for none.
    virtual QString frameAutosaveName() const { return {}; }
    // The error about to be shown on the window, as the window wants it shown.
    virtual TFError willPresentError(const TFError& error) { return error; }

    TFCompanyFileDoc* document() const { return document_; }

private:
    friend class TFCompanyFileDoc;
    TFCompanyFileDoc* document_ = nullptr;
};

// Makes a controller of a class for a nib name; the window is built in code.
using WindowControllerFactory = std::function<std::unique_ptr<WindowControllerInfo>(const QString& nibName)>;
// Registers a controller class by name (a later registration replaces an earlier one).
void RegisterWindowControllerClass(const QString& className, WindowControllerFactory factory);
// A new controller of the registered class; nullptr for a class that is not registered.
std::unique_ptr<WindowControllerInfo> MakeWindowController(const QString& className, const QString& nibName);
bool IsWindowControllerClassRegistered(const QString& className);
inline constexpr char kDefaultWindowControllerClass[] = "TFWindowController";

// ---- What needs a real window --------------------------------------------------------------------------

// Registered by the Qt interface. Frames are in screen coordinates with the origin at the top left.
class GlueWindowing {
public:
    virtual ~GlueWindowing() = default;
    // Every window of the program, front to back.
    virtual QList<TFWindowRef> windowsFrontToBack() const = 0;
    // On screen: shown and not minimised.
    virtual bool isVisible(TFWindowRef window) const = 0;
    virtual bool isMiniaturized(TFWindowRef window) const = 0;
    virtual bool isKeyWindow(TFWindowRef window) const = 0;
    virtual bool isApplicationActive() const = 0;
    virtual bool canBecomeKey(TFWindowRef window) const { return true; }
    virtual void orderOut(TFWindowRef window) = 0;
    virtual void orderFront(TFWindowRef window) = 0;
    virtual void makeKeyAndOrderFront(TFWindowRef window) = 0;
    virtual void miniaturize(TFWindowRef window) = 0;
    virtual void deminiaturize(TFWindowRef window) = 0;
    virtual void zoom(TFWindowRef window) = 0;
    virtual QRect frame(TFWindowRef window) const = 0;
    virtual void setFrame(TFWindowRef window, const QRect& frame) = 0;
    // With a name set, the window keeps its frame under "NSWindow Frame <name>" as it moves and resizes.
    virtual void setFrameAutosaveName(TFWindowRef window, const QString& name) = 0;
    virtual void setTitle(TFWindowRef window, const QString& title) = 0;
    // The main screen's area without the desktop's panels; and every screen's area (or whole frame).
    virtual QRect mainScreenVisibleFrame() const = 0;
    // Where a window is placed in: the company's workspace for a window it hosts, else the main screen's
    // visible area.
    virtual QRect placementFrame(TFWindowRef) const { return mainScreenVisibleFrame(); }
    virtual QList<QRect> screenFrames(bool visibleOnly) const = 0;
    // The controller of the window; nullptr when it has none.
    virtual WindowControllerInfo* controllerOf(TFWindowRef window) const = 0;
    // The controller stops acting for the window (its delegate is cleared).
    virtual void clearDelegate(TFWindowRef window) {}
};
// Not owned; nullptr removes it (then windows are never visible and nothing is moved).
void SetGlueWindowing(GlueWindowing* windowing);
GlueWindowing* glueWindowing();

// What the glue asks of areas above it; each is empty until its area installs it.
struct GlueHooks {
    // The shared cursor object starts a new cursor region for the window (true) or drops it (false).
    std::function<void(TFWindowRef window, bool startRegion)> cursorRegion;
    // The host object of a form window; nullptr when the form is not hosted.
    std::function<QObject*(FormWinType* form)> formHost;
    // Tells a form's host object that its window closes.
    std::function<void(QObject* host)> formsCloseHostWindow;
    // The company toolbar: its controller (null while it does not exist), whether it is shown and docked,
    // the screen rectangle it covers, and closing it.
    std::function<WindowControllerInfo*()> toolbarController;
    std::function<bool()> toolbarShownAndDocked;
    std::function<QRect()> toolbarBoundingRect;
    std::function<void()> closeToolbar;
    // The open preferences window's controller; null when it is not open.
    std::function<WindowControllerInfo*()> preferencesController;
};
GlueHooks& glueHooks();

// ---- Creating windows ----------------------------------------------------------------------------------

// How GlueLowGetNSWindow makes a window.
struct GlueWindowRecord {
    TFWindowProc proc = nullptr;
    QString title; // null: none
    QRect frame;   // the requested frame
    WinWord createData = 0;
    int16_t windowType = 0;
    int16_t windowNum = 0;
    QString nibName;
    QString controllerClass; // empty: TFWindowController
    uint8_t createFlag = 0;
    WindowControllerInfo* controller = nullptr; // an existing controller to use
};

// The record the saved-desktop replay sets for the window it is about to reopen.
struct RestoreWindowInfo {
    enum State : int16_t { Normal = 0, Zoomed = 1, Minimized = 2 };
    int16_t windowType = 0;
    int16_t windowNum = 0;
    QRect frame;
    int16_t state = Normal;
};
RestoreWindowInfo& gRestoreWindowInfo();

// The autosave name of the frame of a window type and number, and its user-defaults key.
QString WindowFrameAutosaveName(int16_t windowType, int16_t windowNum);
QString WindowFrameDefaultsKey(int16_t windowType, int16_t windowNum);
// Keeps a window's frame under "NSWindow Frame <name>" in the user defaults, as rectangle text.
void StoreWindowFrameUsingName(const QString& autosaveName, const QRect& frame);

// Posted at once when a window controller's window is about to close; the object is the window.
inline constexpr char kWindowWillCloseNotice[] = "TFWindowWillClose";

// Makes, places and registers a glue window and sends it the create message; nullptr when no window could
// be had (an unknown controller class).
TFWindowRef GlueLowGetNSWindow(const GlueWindowRecord& record);
// The cascade origin of the next new window without a remembered frame (starts at 0, 0).
void ResetWindowCascade();

// ---- Messages ------------------------------------------------------------------------------------------

// A message queued for a later turn.
struct TFWindowsMessage {
    QPointer<QObject> window;
    int16_t message = 0;
    WinWord wParam = 0;
    WinWord lParam = 0;
    WinWord returnVal = 0;
};
inline constexpr char kTFWindowsMessageNotice[] = "TFWindowsMessage";

// Null window: 0. With now: delivers at once and answers the procedure's result. Otherwise queues the
// message for a later turn of the default run loop (after the pending work when whenIdle) and answers 1.
WinWord SendTFWindowsMessage(bool now, TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam,
                             bool whenIdle = false);
// The only way into a procedure apart from the direct calls of menu validation and the colour panel.
WinWord DeliverTFWindowsMessage(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam);
// Close command: sends message 0 at once; close request: disposes of the window. Always 0.
WinWord DefWindowProc(TFWindowRef window, int16_t message, WinWord wParam, WinWord lParam);
// Sends message 2 straight to the procedure; true when it handled the command.
bool WindowDoCommand(TFWindowRef window, int32_t command, bool interactive);
WinWord SendKeystroke(TFWindowRef window, uint16_t key);
// The activation handler of glue windows: sends message 1 at once.
void MActivateProc(TFWindowRef window, bool active);
// Sends the close command at once; 0 for a null window.
WinWord WinClose(TFWindowRef window);
int16_t WindowGetHelpID(TFWindowRef window);
// Creates the receiver of queued messages (once; queued sends make it when needed).
void InitWindows();

// ---- The record's fields -------------------------------------------------------------------------------

bool IsWindow(TFWindowRef window);
// The key window while the application is active.
bool IsActive(TFWindowRef window);
// The key window of the program; nullptr when none is key (or no windowing is registered).
TFWindowRef KeyGlueWindow();
TFWindowProc GetWindowProc(TFWindowRef window);
// 0 when not a glue window.
int16_t GetWindowType(TFWindowRef window);
int16_t GetWindowNum(TFWindowRef window);
void SetWindowNum(TFWindowRef window, int16_t num);
void SetFormWinType(TFWindowRef window, FormWinType* form);
FormWinType* GetFormWinType(TFWindowRef window);
void WinSetRefCon(TFWindowRef window, void* refCon);
void* WinGetRefCon(TFWindowRef window);
// The window keeps the forwarder until it is disposed of.
void SetNotifyID(TFWindowRef window, std::unique_ptr<NotificationForwarder> notify);
NotificationForwarder* GetNotifyID(TFWindowRef window);
TFActivateProc GetActivateHandlerProc(TFWindowRef window);

// ---- Finding and showing windows -----------------------------------------------------------------------

// The first glue window of the type and number; with visibleOnly only one on screen or minimised.
TFWindowRef FindOurWindow(int16_t windowType, int16_t windowNum, bool visibleOnly);
// Front to back, the first glue window of the type whose number is the given one (or, with atLeast, at
// least that number).
TFWindowRef FindRegisterWindow(int16_t windowType, int16_t windowNum, bool atLeast);
// The first window on screen behind the given one; nullptr if none.
TFWindowRef WMNextWindow(TFWindowRef window);
void ShowReferencedWindow(TFWindowRef window);
void SelectReferencedWindow(TFWindowRef window);
void ChooseWindow(TFWindowRef window);
// The screen of the largest area (the first wins ties); an empty rectangle when there is none.
QRect LargestScreen(bool visibleOnly);
// The screen area a report or graph window may take: clear of the docked company toolbar.
QRect FitRectAroundToolbar(const QRect& rect);

// ---- Closing windows -----------------------------------------------------------------------------------

// Tears the window down: marks it unstable, closes its notices, orders it out, sends 21 (the controller
// closes) and 5 (the procedure frees its data).
void GlueDisposeWindow(TFWindowRef window);
void DisposeWindowReference(TFWindowRef window);
// Closes the company's windows, the key window first, and stops at the first that refuses. True when
// every window closed.
bool CloseAllWindows(bool ask, bool full, bool closeToolbar);
// True while CloseAllWindows runs: a window asked to close then closes with the others.
bool ClosingAllWindows();
