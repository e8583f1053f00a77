#pragma once

// Numbered menu commands. Every menu item, toolbar button, stored command and desktop entry that names a
// command ends in ObeyCommand: the window concerned gets it first, then the time-and-jobs, report and
// graph handlers, then the company document's own table. Rows of the table whose work belongs to an area
// not built here call a handler registered under the row's name; validation disables such a row while no
// handler is registered, so that no item silently does nothing. Main thread only.

#include "app/base/MenuModel.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "dict/BatchCommand.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

// Commands this area refers to by number.
namespace MenuCmd {
inline constexpr int32_t OpenDocument = 3;
inline constexpr int32_t CloseWindow = 4;
inline constexpr int32_t PrintWindow = 9;
inline constexpr int32_t CloseCompany = 101;
inline constexpr int32_t MultiUser = 102;
inline constexpr int32_t Reconcile = 141;
inline constexpr int32_t Help = 147;
inline constexpr int32_t WindowHelp = 149;
inline constexpr int32_t CreditMemo = 169;
inline constexpr int32_t PaySalesTax = 254;
inline constexpr int32_t Journal = 257;
inline constexpr int32_t ShowInFolder = 856;
inline constexpr int32_t MerchantCenter = 951;
inline constexpr int32_t HomePage = 1800;
inline constexpr int32_t Snapshot = 1801;
} // namespace MenuCmd

inline constexpr int32_t kUnhandledCommandWarning = 431; // of list 2000
inline constexpr int16_t kAccountsSetupMessage = 2049;
inline constexpr int16_t kReconcileTitleText = 213;

// What the dispatch and validation ask of other areas. The subsystem claims and validators answer
// "not mine" while unset; the named handlers are the table's rows of areas not built here.
class MenuCommandHandlers {
public:
    using Claim = std::function<bool(int32_t command, TFWindowRef window)>;
    // The argument is the row's own value (a view, a flag), or the command.
    using Handler = std::function<void(int32_t argument)>;
    using Validator = std::function<int8_t(TFMenuItem& item)>;

    static MenuCommandHandlers& shared();

    Claim tejDoCommand;
    Claim rptMgrDoCommand;
    Claim graphDoCommand;
    // The subsystem validators; each answers 0 for "not mine".
    Validator rptMgrValidate;
    Validator graphMgrValidate;
    Validator rozoValidate;
    Validator inventoryValidate;
    Validator canadaValidate;
    Validator salesTaxValidate;

    // An empty handler removes the row's handler.
    void setHandler(const QString& name, Handler handler);
    bool hasHandler(const QString& name) const;
    // False when no handler is registered.
    bool run(const QString& name, int32_t argument) const;
    // Forgets every claim, validator and handler.
    void clear();

private:
    QHash<QString, Handler> m_handlers;
};

// A handler that opens a window tells the dispatch its controller, so that a feature lock or the saved
// desktop can be tied to it.
void NoteOpenedController(QObject* controller);
QObject* LastOpenedController();
void ClearLastOpenedController();

// The built steps of the table, replaceable so that tests can watch them.
struct MenuCommandServices {
    std::function<TFWindowRef(int16_t view, int32_t command)> editTransFromMenu;
    // Whether a new transaction of the view has a form to open in; a command without one is disabled.
    std::function<bool(int16_t view)> editTransFromMenuOpens;
    // Shows a list's window; mode matters only for the name list.
    std::function<void(int16_t listId, int16_t mode)> edListPopup;
    // Whether the list has a window to show; a command without one is disabled.
    std::function<bool(int16_t listId, int16_t view)> edListPopupOpens;
    std::function<void(int16_t number, TFWindowRef window)> oneTimeMessage;
    std::function<void(int32_t index)> warn;
    std::function<void(const QString& text)> warnText;
    std::function<void(TFWindowRef window)> winClose;
    std::function<bool()> closeCompany;
    std::function<void()> closeRuncalcWindow;
    // Opens an address in the browser, or a folder in the file manager; false when it could not.
    std::function<bool(const QUrl& url)> openURL;
    std::function<TFWindowRef()> keyWindow;
    std::function<TFWindowRef()> mainWindow;
    // Whether a modal window is up.
    std::function<bool()> modalWindowIsUp;
    // The main menu's own item with the tag (not searched below), or nullptr.
    std::function<TFMenuItem*(int32_t tag)> mainMenuItemWithTag;
};
MenuCommandServices& menuCommandServices();
// Puts the built steps back to their defaults.
void ResetMenuCommandServices();

// The dispatch. With no window the key window is used.
bool ObeyCommand(int32_t command, TFWindowRef window);
// ObeyCommand on the open company; false when none is open.
bool DoMenuCommand(int32_t command, TFWindowRef window);
// Runs the command on a later turn of the event loop.
void PostCommand(int32_t command, TFWindowRef window);
// The action of numbered menu items: the absolute value of the tag, no window.
void HandleMenuCommand(int32_t senderTag);
// The message of a click on the home page: the sender of the action that carries the click out. It
// carries the element's tag and says that it comes from the home page (the payroll launcher reads that).
class SuperNavMsg : public TFMenuItem {
public:
    explicit SuperNavMsg(int32_t tag) : m_tag(tag) {}
    int tag() const override { return m_tag; }
    void setTag(int32_t tag) { m_tag = tag; }
    // The action it is sent with.
    QString action() const override { return m_action; }
    void setAction(const QString& action) { m_action = action; }

private:
    int32_t m_tag;
    QString m_action;
};

// Whether the sender of an action is a home-page click.
bool IsHomePageSender(const TFMenuItem* sender);

// How a home-page tag is carried out: a named action (to the key window, then the company document), a
// web address from a setting, or nothing.
struct SuperNavRoute {
    enum class Kind { Action, WebAddress, Nothing };
    Kind kind = Kind::Nothing;
    QString action;
    // The https address to open (invalid: the setting is unset).
    QUrl url;
    // 777888: the hit layer that was clicked is the sender, not the message.
    bool senderIsHitLayer = false;
};
// The click contract's row for the tag; any tag without a row of its own runs as the menu command of its
// absolute value, except INT_MIN, which has none.
SuperNavRoute SuperNavRouteFor(int32_t tag);
// The integer value of an element's tag text; 0 when it is not a number.
int32_t SuperNavTagFromText(const QString& text);
// Carries a click out; hitLayerSender (a message that names the hit layer) goes with 777888. False when
// nothing took it.
bool HandleSuperNavMsg(SuperNavMsg& msg, TFMenuItem* hitLayerSender = nullptr);
bool HandleSuperNavMsg(int32_t tag);

// Runs a stored command of the toolbar or the desktop, or tells the user that it cannot run now.
void ExecuteStoredCommand(StoredCommand& command);

// The table's row of the command: the handler it needs (empty for a row built here); none when the
// command has no row.
std::optional<QString> DocCommandHandlerName(int32_t command);
// Whether the row can do its work now (built, or its handler registered).
bool DocCommandIsAvailable(int32_t command);
// Whether the row opens a transaction or runs a handler (not a warning, nothing, or a built step), and
// can do so now. Validation falls back on it for tags that the validators of areas not built yet own.
bool DocCommandOpensSomething(int32_t command);

// The https address of a web-page setting with the path added; empty when the setting is unset or is
// not an https address (plain http is taken for a loopback host only).
QUrl SecureSettingURL(const QString& settingKey, const QString& path = QString(),
                      const QString& query = QString());

// A command queued for the next turn.
class DeferredDoMenuCommand : public TFAction {
public:
    DeferredDoMenuCommand(int32_t command, TFWindowRef window) : m_window(window), m_command(command) {}
    void processMsg() override;

private:
    QPointer<QObject> m_window;
    int32_t m_command;
};

// A toolbar or desktop command that runs a menu command.
class MenuItemStoredCommand : public StoredCommand {
public:
    explicit MenuItemStoredCommand(int32_t command = 0) : command(command) {}
    static std::unique_ptr<MenuItemStoredCommand> menuItemStoredCommandWithCommandID(int32_t command) {
        return std::make_unique<MenuItemStoredCommand>(command);
    }
    // Runs the command on the open company with no window.
    void execute() override;
    // A keyed archive with the one key "command".
    QByteArray encodeWithCoder() const override;
    // None when the archive is not one of these.
    static std::unique_ptr<MenuItemStoredCommand> initWithCoder(const QByteArray& archive);

    int32_t command;
};

// The desktop's batch command that replays a menu command: 4 bytes, the command id.
class MenuItemBatchCommand : public BatchCommand {
public:
    MenuItemBatchCommand(int16_t kind, int32_t command, int32_t byteOrder);
    // Only when the main menu's item of the command validates exactly as enabled.
    bool CanExecute() override;
    void Execute() override;
    void* GetReadWriteInfo(uint16_t* length) override;
    void Swap() override;

    int32_t command() const { return m_command; }

private:
    int32_t m_command;
};

// The saved desktop's handler of a window that reopens through menu command `Command`: its commands are
// that menu command, stored as version 1 of kind `Kind`.
template <int16_t Kind, int32_t Command>
class MenuItemBatchHandler : public BatchHandler {
public:
    MenuItemBatchHandler() : BatchHandler(Kind) {}
    std::unique_ptr<BatchCommand> NewBatchCommand() override {
        auto command = std::make_unique<MenuItemBatchCommand>(Kind, Command, kHostByteOrder);
        command->setDataVersion(1);
        return command;
    }
};

// Remembers which windows a command opened, so that the saved desktop reopens them by the command.
class MenuItemWindowSaver {
public:
    static MenuItemWindowSaver& shared();
    static void saveWindowForCommandID(int32_t command, QObject* windowController);
    // The command recorded for the controller; 0 when none.
    int32_t commandFor(QObject* windowController) const;
    // A window (or its controller) closed: its entry goes.
    void windowWillClose(const void* windowOrController);
    // The desktop is being saved: each recorded window is saved with its command.
    void saveDesktop();
    std::size_t count() const;

    // How a controller's window is recorded in the desktop being saved; the interface sets it.
    std::function<void(QObject* controller, const StoredCommand& command)> recordWindow;

private:
    MenuItemWindowSaver();
    std::map<const void*, std::pair<QPointer<QObject>, int32_t>> m_mapping;
};

// Once at start-up: stored menu commands decode from the saved desktop, and the window saver records
// its windows when the desktop is saved.
void InstallMenuCommands();

// The text of 'MTXT' resource `textIndex` with string `index` of list `group` in place of %1 (an empty
// parameter when the group or the index is 0).
QString MenuItemNSStringWithIndex(int16_t group, int16_t index, int16_t textIndex);
