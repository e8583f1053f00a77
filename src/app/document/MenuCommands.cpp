/*
 * Carries a numbered menu command to whatever takes it, and tells validation whether it could do
 * anything now. ObeyCommand offers the command to its takers in turn and stops at the first that
 * claims it; documentTable comes last and looks the number up in commandTable, whose row kind
 * selects the step. Dispatch and DocCommandIsAvailable read the same table, so a row changed for
 * one changes the other. Steps reach the rest of the program through the replaceable services and
 * the named handlers, and a handler hands back the window it opened through one shared last-opened
 * slot. That slot has to be cleared before a handler runs and read straight after. Home-page
 * clicks, queued, stored and batch commands are further ways into the same dispatch.
 */
#include "app/document/MenuCommands.h"

#include "app/base/MenuModel.h"
#include "app/base/UndoRouting.h"
#include "app/document/AppDelegate.h"
#include "app/document/AppObject.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/DocActions.h"
#include "app/document/FeatureLocks.h"
#include "app/document/MenuValidation.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/OneTimeMsg.h"
#include "core/base/StoredArchive.h"
#include "core/base/StringExt.h"
#include "core/base/UserDefaults.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "records/ByteOrder.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransServices.h"
#include "users/UsersMgr.h"

#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace {

// The one slot shared by NoteOpenedController, LastOpenedController and ClearLastOpenedController.
// As a QPointer it turns null by itself when the controller is destroyed, so a reader gets a live
// object or null.
QPointer<QObject>& lastOpened() {
    static QPointer<QObject> controller;
    return controller;
}

// The kind decides how value and handler of a row are read. Adding a kind means a case in
// documentTable and a look at DocCommandIsAvailable, which treats a row without a handler name as
// available unless told otherwise.
enum class Row {
    NewTrans,  // value: the view
    List,      // value: list id * 100 + mode
    Handler,   // handler name, value: its argument
    LockedWin, // a window under the feature lock of the command; handler name
    SavedWin,  // a window the saved desktop reopens by the command; handler name
    Nothing,   // reported as handled
    Built,     // a step of this file
};

// The defaults let short rows leave fields out: {Row::Nothing} has value 0 and a null handler. The
// handler name points at a string literal, so the row does not own it.
struct CommandRow {
    Row kind;
    int32_t value = 0;
    const char* handler = nullptr;
};

// Built once on first use and read-only afterwards. Rows are assigned by number, so a number
// listed twice would silently keep its last row.
const std::map<int32_t, CommandRow>& commandTable() {
    static const std::map<int32_t, CommandRow> table = [] {
        std::map<int32_t, CommandRow> t;
        auto trans = [&](int32_t command, int16_t view) { t[command] = {Row::NewTrans, view}; };
        trans(132, 4);
        trans(133, 7);
        trans(134, 2);
        trans(135, 5);
        trans(136, 9);
        trans(263, 9);
        trans(138, 3);
        trans(139, 1);
        trans(140, 8);
        trans(169, 0); // cash refund or credit memo, by the preference at the time of the command
        trans(260, 17);
        trans(264, 18);
        trans(265, 19);
        trans(310, 25);
        trans(1380, 26);
        // Packs two numbers into one value: mode 3 of a list with id 12 is stored as 1203, and
        // 1203 / 100 and 1203 % 100 give 12 and 3 back. This holds while ids are not negative and
        // modes stay within 0 to 99.
        auto list = [&](int32_t command, int16_t listId, int16_t mode) {
            t[command] = {Row::List, listId * 100 + mode};
        };
        list(122, kAccntsListID, 0);
        list(142, kAccntsListID, 0);
        list(123, kNamesListID, 1);
        list(124, kNamesListID, 2);
        list(125, kNamesListID, 3);
        list(258, kNamesListID, 4);
        list(126, kItemsListID, 0);
        list(127, kClassesListID, 0);
        list(128, kCustomerTypesListID, 0);
        list(129, kVendorTypesListID, 0);
        list(130, kPayMethodsListID, 0);
        list(164, kTermsListID, 0);
        list(165, kShipListID, 0);
        list(166, kMemosListID, 0);
        list(167, kMemTransListID, 0);
        list(307, kToDoListID, 0);
        list(930, kVehiclesListID, 0);
        list(922, kJobTypesListID, 0);
        auto handler = [&](int32_t command, const char* name, int32_t argument = 0) {
            t[command] = {Row::Handler, argument, name};
        };
        handler(159, "PrintInvoiceLikeForms", 4);
        handler(272, "PrintInvoiceLikeForms", 17);
        handler(290, "PrintInvoiceLikeForms", 6);
        handler(854, "PrintInvoiceLikeForms", 0);
        handler(855, "PrintInvoiceLikeForms", 24);
        handler(912, "PrintInvoiceLikeForms", 5);
        handler(160, "PrintStatementsWindow");
        handler(225, "PrintLabelsWindow");
        handler(312, "Print1099Window");
        handler(932, "VehicleTripWindow");
        // Rows of this kind take no argument: the handler is run with 0, whatever the value says.
        t[851] = {Row::LockedWin, 0, "EmailMultipleFormTypesWindow"};
        t[931] = {Row::LockedWin, 0, "MileageRatesWindow"};
        t[1800] = {Row::SavedWin, 0, "SuperNavWindow"};
        t[1801] = {Row::SavedWin, 0, "DSCSWindow"};
        handler(3, "openDocument:");
        handler(326, "DoBackup");
        handler(104, "DoBackup");
        handler(106, "importLXF");
        handler(107, "DoExport", 1);
        handler(137, "DoPayBill", 0);
        handler(953, "DoPayBill", 1);
        handler(141, "Reconcile", 0);
        handler(143, "EditBudget");
        handler(158, "PrintChecks", 0);
        handler(168, "Reminders");
        handler(235, "TFVerifyFix", 7);
        handler(408, "TFVerify");
        handler(254, "DoPayTax");
        handler(259, "DoShrink");
        handler(261, "ReceiveBillForItems", 0);
        handler(266, "PoListShow");
        handler(285, "PoListShow");
        handler(267, "AssessFinanceCharges", 0);
        handler(308, "DoMailMerge");
        handler(341, "configureCompanyToolbar:");
        handler(349, "ExportToTFWin");
        handler(521, "DoVellumExport");
        for (int32_t command : {207, 296, 952})
            t[command] = {Row::Nothing};
        // Each number here needs its own case in the inner switch of documentTable; without one
        // the command would count as handled and do nothing. Their handler stays null, which
        // DocCommandHandlerName reports as an empty name.
        for (int32_t command : {4, 101, 102, 147, 149, 257, 298, 856, 951})
            t[command] = {Row::Built};
        return t;
    }();
    return table;
}

UserDefaults& defaults() {
    return UserDefaults::standardUserDefaults();
}

// Empty when no user is logged in, so callers need no check for a missing user.
QString currentUserUUID() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return user ? user->userUUID : QString();
}

// Hands the current user to the delegate; without a delegate nothing happens.
void setLoginUserToCurrentUser() {
    if (TFAppDelegate* delegate = TFAppDelegate::getAppDelegate())
        delegate->setLoginUserID(currentUserUUID());
}

// The production wiring of the services. ResetMenuCommandServices calls it again, so it must not
// keep state between calls.
MenuCommandServices defaultServices() {
    MenuCommandServices s;
    s.editTransFromMenu = [](int16_t view, int32_t command) { return EditTransFromMenu(view, command); };
    // An id that matches no list opens nothing.
    s.edListPopup = [](int16_t listId, int16_t mode) {
        if (EdListType* list = EdListTypeToList(listId))
            EdListPopup(list, mode, 0);
    };
    s.editTransFromMenuOpens = [](int16_t view) { return EditTransFromMenuOpens(view); };
    s.edListPopupOpens = [](int16_t listId, int16_t view) { return EdListHasWindowOpener(listId, view); };
    s.oneTimeMessage = [](int16_t number, TFWindowRef window) { OneTimeMessage(number, window); };
    s.warn = [](int32_t index) { TFWarnMsg(index, nullptr); };
    s.warnText = [](const QString& text) { TFWarnMsg(text, nullptr); };
    s.winClose = [](TFWindowRef window) { WinClose(window); };
    s.closeCompany = [] { return QueryCloseSystemAndBackup(true, true, false); };
    s.closeRuncalcWindow = [] {};
    // Without a delegate the answer is false, the same as a failed opening, so the caller's
    // fallback still runs.
    s.openURL = [](const QUrl& url) {
        TFAppDelegate* delegate = TFAppDelegate::getAppDelegate();
        return delegate && delegate->openURL(url);
    };
    s.keyWindow = [] { return KeyGlueWindow(); };
    s.mainWindow = [] { return TFAlertPresenter().mainWindow(); };
    // The hook is optional: with no delegate or no hook installed, no modal window is taken to be
    // up.
    s.modalWindowIsUp = [] {
        TFAppDelegate* delegate = TFAppDelegate::getAppDelegate();
        return delegate && delegate->hooks().modalWindowIsUp && delegate->hooks().modalWindowIsUp();
    };
    // Finds no item by default, which sends MenuItemBatchCommand::CanExecute to its check for a
    // modal window.
    s.mainMenuItemWithTag = [](int32_t) -> TFMenuItem* { return nullptr; };
    return s;
}

// Takes the feature lock, runs the handler, then ties the lock to the controller the handler
// noted. Every path after a lock is granted by a document must either store it with a controller
// or return it, or the feature stays locked with no window to show for it.
void runLockedWindow(TFCompanyFileDoc* doc, int32_t command, const QString& handler) {
    // With no document a fixed lock name stands in, and nothing is stored or returned for it
    // later.
    const QString lock = doc ? doc->requestFeatureLock(command) : QString::fromLatin1(kSingleUserModeLock);
    // An empty lock means the request was refused, so the window is not opened.
    if (lock.isEmpty())
        return;
    QObject* controller = nullptr;
    try {
        // A handler that opens nothing leaves the slot alone. Without this clearing, the
        // controller of an earlier command would be found there and the lock tied to the wrong
        // window.
        ClearLastOpenedController();
        MenuCommandHandlers::shared().run(handler, 0);
        controller = LastOpenedController();
    } catch (...) {
        // The handler failed before its window could own the lock, so the lock goes back before
        // the exception travels on.
        if (doc)
            doc->returnFeatureLock(lock);
        throw;
    }
    if (!doc)
        return;
    // No controller noted means no window whose closing could release the lock, so it is given
    // back at once.
    if (controller)
        doc->storeFeatureLock(lock, controller);
    else
        doc->returnFeatureLock(lock);
}

// Returns true for every number that has a row, even when its step did nothing, such as a refused
// lock or an unset web address. False means only that the table does not know the command.
bool documentTable(int32_t command, TFWindowRef window) {
    const auto row = commandTable().find(command);
    if (row == commandTable().end())
        return false;
    MenuCommandServices& services = menuCommandServices();
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    switch (row->second.kind) {
    case Row::NewTrans: {
        int16_t view = int16_t(row->second.value);
        // The stored view of this command, 0, is a placeholder replaced here: 13 when the
        // preference says a credit is a refund, otherwise 6, also when there are no preferences.
        // DocCommandIsAvailable makes the same choice, and the two must agree or the wrong form is
        // checked.
        if (command == MenuCmd::CreditMemo) {
            const Prefs* prefs = TFCompanyFileDoc::prefs();
            view = prefs && prefs->creditIsRefund() ? 13 : 6;
        }
        services.editTransFromMenu(view, command);
        break;
    }
    case Row::List:
        // Undoes the packing of commandTable: the quotient is the list id, the remainder the mode.
        services.edListPopup(int16_t(row->second.value / 100), int16_t(row->second.value % 100));
        // Commands 122 and 142 open the same list, but 142 adds the message. It is shown after the
        // list is opened, so that the key window is asked for at that point and not before.
        if (command == 142)
            services.oneTimeMessage(kAccountsSetupMessage, services.keyWindow());
        break;
    case Row::Handler:
        // The delegate gets the user before the handler starts, so that code run by the handler
        // can already read it.
        if (command == 104 || command == 349)
            setLoginUserToCurrentUser();
        // The result of run is dropped, so a row whose handler is not registered still counts as
        // handled. Keeping such a command from being chosen is the work of DocCommandIsAvailable.
        handlers.run(QString::fromLatin1(row->second.handler), row->second.value);
        break;
    case Row::LockedWin:
        runLockedWindow(doc, command, QString::fromLatin1(row->second.handler));
        break;
    case Row::SavedWin:
        // Cleared for the same reason as in runLockedWindow: otherwise an older window could be
        // recorded under this command and reopened by it.
        ClearLastOpenedController();
        handlers.run(QString::fromLatin1(row->second.handler), 0);
        if (QObject* controller = LastOpenedController())
            MenuItemWindowSaver::saveWindowForCommandID(command, controller);
        break;
    case Row::Nothing:
        break;
    case Row::Built:
        switch (command) {
        case MenuCmd::CloseWindow:
            services.winClose(window);
            break;
        case MenuCmd::CloseCompany:
            services.closeCompany();
            break;
        case MenuCmd::MultiUser:
            // There is no server program: sharing a file is not offered (the item stays disabled), and
            // the company is never closed for a switch that cannot happen.
            break;
        case MenuCmd::Help:
            TFApplicationShowHelp(HelpSender::document());
            break;
        case MenuCmd::WindowHelp: {
            // Id 0 stands for a window without a help page, and also for no window; both lead to
            // the help request that carries no number.
            const int16_t helpId = window ? WindowGetHelpID(window) : int16_t(0);
            if (helpId != 0)
                TFApplicationShowHelp(HelpSender::number(helpId));
            else
                TFApplicationShowHelp(HelpSender::none());
            break;
        }
        case MenuCmd::Journal:
        case 298:
            services.warn(kUnhandledCommandWarning);
            break;
        case MenuCmd::ShowInFolder: {
            // The file manager cannot select the file; it opens the folder that holds it. Without one the
            // user learns where the file is.
            const QString path = CurDataURL();
            // absolutePath drops the file name, so for /data/books/a.file the folder /data/books
            // is opened. An empty path ends the test early: no folder and no warning.
            if (!path.isEmpty() && !services.openURL(QUrl::fromLocalFile(QFileInfo(path).absolutePath())))
                services.warnText(AppServices::localizedString(QStringLiteral("kNoFileManager"))
                                      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
            break;
        }
        case MenuCmd::MerchantCenter: {
            // The same key and path are tested in DocCommandIsAvailable; change both together, or
            // the item could be enabled with no address to open.
            const QUrl url =
                SecureSettingURL(QStringLiteral("TFMerchantWebCenterHost"), QStringLiteral("/tfms"));
            if (url.isValid())
                services.openURL(url);
            break;
        }
        default:
            break;
        }
        break;
    }
    return true;
}

} // namespace

// ---- Handlers ------------------------------------------------------------------------------------------

MenuCommandHandlers& MenuCommandHandlers::shared() {
    static MenuCommandHandlers handlers;
    return handlers;
}

// An empty std::function tests false, so passing one unregisters the name and hasHandler turns
// false with it. Registering a name again replaces the earlier handler.
void MenuCommandHandlers::setHandler(const QString& name, Handler handler) {
    if (handler)
        m_handlers.insert(name, std::move(handler));
    else
        m_handlers.remove(name);
}

bool MenuCommandHandlers::hasHandler(const QString& name) const {
    return m_handlers.contains(name);
}

bool MenuCommandHandlers::run(const QString& name, int32_t argument) const {
    const auto it = m_handlers.constFind(name);
    if (it == m_handlers.constEnd())
        return false;
    // A copy: the handler may replace itself.
    const Handler handler = *it;
    // The call can change m_handlers and so invalidate the iterator, which is not used after this
    // point.
    handler(argument);
    return true;
}

// Assigning a fresh object also resets the public claims and validators, which removing the named
// handlers alone would leave in place.
void MenuCommandHandlers::clear() {
    *this = MenuCommandHandlers();
}

void NoteOpenedController(QObject* controller) {
    lastOpened() = controller;
}

QObject* LastOpenedController() {
    return lastOpened().data();
}

void ClearLastOpenedController() {
    lastOpened() = nullptr;
}

// Hands out the one shared object by reference, so assigning a field changes what every later
// dispatch and validation calls.
MenuCommandServices& menuCommandServices() {
    static MenuCommandServices services = defaultServices();
    return services;
}

// Assigns into the existing object, so references taken earlier stay valid and see the defaults.
void ResetMenuCommandServices() {
    menuCommandServices() = defaultServices();
}

// ---- Dispatch ------------------------------------------------------------------------------------------

bool ObeyCommand(int32_t command, TFWindowRef window) {
    MenuCommandServices& services = menuCommandServices();
    // Undo of a window with its own undo history (a list window) is that window's.
    if (command == Undo::kUndoMenuTag && !window && PerformKeyWindowUndo())
        return true;
    // Filled in only after the undo test above, which relies on a null window meaning that the
    // caller named none.
    if (!window)
        window = services.keyWindow();
    if (window) {
        // Command 0 stands for no command and must not close the calculator tape.
        if (command != 0 && GetWindowType(window) == kWinTypeCalcTape)
            services.closeRuncalcWindow();
        // A true answer ends the dispatch, so a window can override any number, including one that
        // has a row in the table.
        if (WindowDoCommand(window, command, true))
            return true;
    }
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    // Pointers are listed so that the std::function objects are not copied. The order is the order
    // of precedence, and a claim that is not set is skipped.
    for (const MenuCommandHandlers::Claim* claim :
         {&handlers.tejDoCommand, &handlers.rptMgrDoCommand, &handlers.graphDoCommand})
        if (*claim && (*claim)(command, window))
            return true;
    return documentTable(command, window);
}

// The check for an open company is made here and not in ObeyCommand, so code that calls
// ObeyCommand directly has to make it itself, as processMsg and Execute do.
bool DoMenuCommand(int32_t command, TFWindowRef window) {
    if (!TFCompanyFileDoc::currentCompanyDoc())
        return false;
    return ObeyCommand(command, window);
}

void PostCommand(int32_t command, TFWindowRef window) {
    // Ownership of the action passes to the queue. Whether a company is open is tested when the
    // action runs, not here, since that can change in between.
    TFAction::post(std::make_unique<DeferredDoMenuCommand>(command, window));
}

void HandleMenuCommand(int32_t senderTag) {
    // The lowest tag has no absolute value: no command.
    if (senderTag == INT32_MIN)
        return;
    // Either sign of a tag names the same command: -132 and 132 both run 132.
    DoMenuCommand(senderTag < 0 ? -senderTag : senderTag, nullptr);
}

bool IsHomePageSender(const TFMenuItem* sender) {
    // Decided by the type of the object and not by its tag. A null sender gives false.
    return dynamic_cast<const SuperNavMsg*>(sender) != nullptr;
}

int32_t SuperNavTagFromText(const QString& text) {
    bool ok = false;
    const int32_t tag = text.trimmed().toInt(&ok);
    // Surrounding blanks are allowed, so " 132 " gives 132. Text such as "12a", empty text and
    // numbers beyond 32 bits give 0.
    return ok ? tag : 0;
}

// Only chooses the route and opens nothing. The kind starts as Nothing and stays so unless a case
// sets it.
SuperNavRoute SuperNavRouteFor(int32_t tag) {
    SuperNavRoute route;
    auto action = [&route](const char* name) {
        route.kind = SuperNavRoute::Kind::Action;
        route.action = QString::fromLatin1(name);
    };
    switch (tag) {
    case 730311:
        action("wageloopWebWindow:");
        break;
    case 680914:
    case 310631:
        action("customerCenter:");
        break;
    case 740923:
        action("vendorCenter:");
        break;
    case 480624:
        action("transactionCenter:");
        break;
    case 910818:
        action("companySnapshot:");
        break;
    case 930409:
        action("showDLTWindow:");
        break;
    // These tags share one action; the receiver can still tell them apart by the tag of the
    // message.
    case 111222:
    case 333444:
    case 555666:
        action("handlePayrollFromNav:");
        break;
    case 777888:
        action("handleEventLayerClickRegister:");
        route.senderIsHitLayer = true;
        break;
    case 750905:
        route.kind = SuperNavRoute::Kind::WebAddress;
        route.url = SecureSettingURL(QStringLiteral("TFSetupMASHomePageUrl"));
        break;
    case 750906:
        route.kind = SuperNavRoute::Kind::WebAddress;
        // The partner's centre when the program carries the partner's marker.
        route.url = SecureSettingURL(QFileInfo::exists(QStringLiteral(":/bundle/masptc.zak"))
                                         ? QStringLiteral("TFMerchantServiceCenterUrl_ptc")
                                         : QStringLiteral("TFMerchantServiceCenterUrl"));
        break;
    case INT32_MIN:
        // No command has that number, and its absolute value does not exist.
        break;
    default:
        // Tag 0, which SuperNavTagFromText gives for text that is no number, also takes this
        // route.
        action(kHandleMenuCommandAction);
        break;
    }
    return route;
}

bool HandleSuperNavMsg(SuperNavMsg& msg, TFMenuItem* hitLayerSender) {
    const SuperNavRoute route = SuperNavRouteFor(msg.tag());
    // An invalid address is the sign of an unset or refused setting. It is not passed on to the
    // browser, and the click counts as not taken.
    if (route.kind == SuperNavRoute::Kind::WebAddress)
        return route.url.isValid() && menuCommandServices().openURL(route.url);
    if (route.kind != SuperNavRoute::Kind::Action)
        return false;
    // Set before the message is sent, so that a receiver asking the sender for its action gets the
    // one being performed.
    msg.setAction(route.action);
    TFMenuItem* sender = route.senderIsHitLayer && hitLayerSender ? hitLayerSender : &msg;
    // The key window's controller first, then the company document.
    const CommandRouter& router = CommandRouter::shared();
    // Both the router's function and the window it returns may be missing. In that case, or when
    // the window does not respond to the action, the company document gets it.
    if (ActionTarget* key = router.keyWindowTarget ? router.keyWindowTarget() : nullptr;
        key && key->respondsToAction(route.action))
        return key->performAction(route.action, sender);
    return PerformDocumentAction(route.action, sender);
}

bool HandleSuperNavMsg(int32_t tag) {
    SuperNavMsg msg(tag);
    // No hit layer is passed, so for 777888 the message itself is the sender.
    return HandleSuperNavMsg(msg);
}

void ExecuteStoredCommand(StoredCommand& command) {
    if (command.canExecute()) {
        command.execute();
        return;
    }
    TFStandardAlert alert(TFStandardAlert::kNote,
                          AppServices::localizedString(QStringLiteral("functionUnavail")),
                          AppServices::localizedString(QStringLiteral("functionUnavailInfo")));
    alert.SetOKButtonString(AppServices::localizedString(QStringLiteral("OK")));
    alert.DoDialog();
}

// Three answers: no value for an unknown number, an empty string for a row without a handler name,
// and otherwise the name. Transaction and list rows also give the empty string, so empty does not
// mean that the row is ready.
std::optional<QString> DocCommandHandlerName(int32_t command) {
    const auto row = commandTable().find(command);
    if (row == commandTable().end())
        return std::nullopt;
    return row->second.handler ? QString::fromLatin1(row->second.handler) : QString();
}

bool DocCommandIsAvailable(int32_t command) {
    const std::optional<QString> name = DocCommandHandlerName(command);
    if (!name)
        return false;
    // A form or a list window that is not there yet leaves its command disabled, not silent.
    const CommandRow& row = commandTable().at(command);
    const MenuCommandServices& services = menuCommandServices();
    if (row.kind == Row::NewTrans) {
        int16_t view = int16_t(row.value);
        // The table holds view 0 for this command, so the real view is worked out as in
        // documentTable before asking whether it has a form.
        if (command == MenuCmd::CreditMemo) {
            const Prefs* prefs = TFCompanyFileDoc::prefs();
            view = prefs && prefs->creditIsRefund() ? 13 : 6;
        }
        // A service that is not set counts as able to open, so replacing the services without this
        // one does not disable the forms.
        return !services.editTransFromMenuOpens || services.editTransFromMenuOpens(view);
    }
    if (row.kind == Row::List)
        return !services.edListPopupOpens ||
               services.edListPopupOpens(int16_t(row.value / 100), int16_t(row.value % 100));
    // From here on a name decides alone: the row is available exactly when that handler is
    // registered, and the switch below is left to rows without one.
    if (!name->isEmpty())
        return MenuCommandHandlers::shared().hasHandler(*name);
    switch (command) {
    case MenuCmd::MultiUser:
        return false;
    case MenuCmd::ShowInFolder:
        return !CurDataURL().isEmpty();
    case MenuCmd::MerchantCenter:
        return SecureSettingURL(QStringLiteral("TFMerchantWebCenterHost"), QStringLiteral("/tfms")).isValid();
    default:
        return true;
    }
}

bool DocCommandOpensSomething(int32_t command) {
    // Built and Nothing rows are ruled out first, because DocCommandIsAvailable answers true for
    // most of them although they open no transaction, list or handler window.
    const auto row = commandTable().find(command);
    if (row == commandTable().end() || row->second.kind == Row::Built || row->second.kind == Row::Nothing)
        return false;
    return DocCommandIsAvailable(command);
}

// Every refusal returns an empty QUrl, so callers need only test isValid. The setting is read on
// each call, so a changed value takes effect at once.
QUrl SecureSettingURL(const QString& settingKey, const QString& path, const QString& query) {
    QString value = defaults().stringForKey(settingKey).trimmed();
    if (value.isEmpty())
        return QUrl();
    // A bare host name is taken as the host of an https address; anything else must be https itself.
    if (!value.contains(QLatin1String("://")))
        value = QStringLiteral("https://") + value;
    QUrl url(value, QUrl::StrictMode);
    // Plain http only on this machine's loopback, where the tests' servers listen.
    const bool loopback = url.scheme() == QLatin1String("http") &&
                          (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost") ||
                           url.host() == QLatin1String("::1"));
    // The host must not be empty, and a user name or password in the address is refused. The
    // scheme test comes after parsing, so it judges what QUrl will really open and not the raw
    // text.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && !loopback) || url.host().isEmpty() ||
        !url.userInfo().isEmpty())
        return QUrl();
    if (!path.isEmpty()) {
        QString base = url.path();
        // Trailing slashes are cut so that the joined path has no double one: a setting path of
        // /a/ with /tfms gives /a/tfms. The added path has to bring its own leading slash.
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        url.setPath(base + path);
    }
    // Replaces any query the setting carried; with an empty argument that query is kept.
    if (!query.isEmpty())
        url.setQuery(query);
    return url.isValid() ? url : QUrl();
}

// ---- Deferred and stored commands ----------------------------------------------------------------------

void DeferredDoMenuCommand::processMsg() {
    // The company may have been closed while the action waited, so it is checked again. The window
    // is held weakly: if it was destroyed meanwhile it reads as null, and ObeyCommand turns to the
    // key window.
    if (TFCompanyFileDoc::currentCompanyDoc())
        ObeyCommand(m_command, m_window.data());
}

void MenuItemStoredCommand::execute() {
    DoMenuCommand(command, nullptr);
}

// initWithCoder looks for exactly these two keys and this class string, so changing either makes
// desktops saved earlier unreadable.
QByteArray MenuItemStoredCommand::encodeWithCoder() const {
    QCborMap archive;
    archive.insert(QStringLiteral("$class"), QStringLiteral("MenuItemStoredCommand"));
    archive.insert(QStringLiteral("command"), qint64(command));
    return archive.toCborValue().toCbor();
}

std::unique_ptr<MenuItemStoredCommand> MenuItemStoredCommand::initWithCoder(const QByteArray& archive) {
    const std::optional<QCborMap> stored = DecodeStoredCborMap(archive, "menu command");
    if (!stored)
        return nullptr;
    const QCborMap& map = *stored;
    if (map.value(QStringLiteral("$class")).toString() != QLatin1String("MenuItemStoredCommand"))
        return nullptr;
    const QCborValue command = map.value(QStringLiteral("command"));
    // Tested on the 64-bit value before it is narrowed: 2147483648 is refused here, where the cast
    // alone would turn it into a different command.
    if (!command.isInteger() || command.toInteger() < INT32_MIN || command.toInteger() > INT32_MAX)
        return nullptr;
    return std::make_unique<MenuItemStoredCommand>(int32_t(command.toInteger()));
}

MenuItemBatchCommand::MenuItemBatchCommand(int16_t kind, int32_t command, int32_t byteOrder)
    : BatchCommand(kind, byteOrder), m_command(command) {}

bool MenuItemBatchCommand::CanExecute() {
    MenuCommandServices& services = menuCommandServices();
    // Only the answer 1 counts as enabled; any other result keeps the command from being replayed.
    if (TFMenuItem* item = services.mainMenuItemWithTag(m_command))
        return ValidateUserInterfaceItem(*item) == 1;
    // No such item among the main menu's own: the standard validation of no item, which only a modal
    // window refuses.
    return !(services.modalWindowIsUp && services.modalWindowIsUp());
}

void MenuItemBatchCommand::Execute() {
    // Passes the main window, not the key window. If there is none, ObeyCommand falls back on the
    // key window.
    if (TFCompanyFileDoc::currentCompanyDoc())
        ObeyCommand(m_command, menuCommandServices().mainWindow());
}

// Gives out the address of the member itself, so reading a saved command writes straight into
// m_command. The pointer is good only as long as this object lives.
void* MenuItemBatchCommand::GetReadWriteInfo(uint16_t* length) {
    *length = sizeof m_command;
    return &m_command;
}

void MenuItemBatchCommand::Swap() {
    // The base class swaps its own part first; then the id is swapped, as it is stored in the same
    // byte order.
    BatchCommand::Swap();
    m_command = ByteSwap(m_command);
}

// ---- Window saver --------------------------------------------------------------------------------------

MenuItemWindowSaver::MenuItemWindowSaver() {
    recordWindow = [](QObject* controller, const StoredCommand& command) {
        SaveWindowRestoreInfoWithStoredCommand(controller, command);
    };
}

MenuItemWindowSaver& MenuItemWindowSaver::shared() {
    static MenuItemWindowSaver saver;
    return saver;
}

void MenuItemWindowSaver::saveWindowForCommandID(int32_t command, QObject* windowController) {
    if (!windowController)
        return;
    // The key is the plain address and the QPointer beside it tells whether the object still
    // lives. Recording a controller again replaces its command, which also covers a new controller
    // that gets the address of a destroyed one.
    shared().m_mapping[windowController] = {QPointer<QObject>(windowController), command};
}

int32_t MenuItemWindowSaver::commandFor(QObject* windowController) const {
    const auto it = m_mapping.find(windowController);
    // An entry whose controller was destroyed counts as none, even though it is still in the map.
    return it != m_mapping.end() && it->second.first ? it->second.second : 0;
}

void MenuItemWindowSaver::windowWillClose(const void* windowOrController) {
    // Covers a call with the controller. The argument is only compared as an address and never
    // dereferenced, so it may belong to an object already being torn down.
    m_mapping.erase(windowOrController);
    // An entry is also found by the window of its controller.
    for (auto it = m_mapping.begin(); it != m_mapping.end();) {
        // A destroyed controller gives a null pointer here, and the cast of null is null, so such
        // an entry is passed over and left for saveDesktop to drop.
        const auto* info = dynamic_cast<const WindowControllerInfo*>(it->second.first.data());
        if (info && info->window() == windowOrController)
            it = m_mapping.erase(it);
        else
            ++it;
    }
}

void MenuItemWindowSaver::saveDesktop() {
    for (auto it = m_mapping.begin(); it != m_mapping.end();) {
        // Entries of controllers that went away drop out by themselves.
        if (!it->second.first) {
            // erase returns the next entry, so the loop must not advance again after it.
            it = m_mapping.erase(it);
            continue;
        }
        const MenuItemStoredCommand command(it->second.second);
        // The controller's window is what the desktop records.
        QObject* recorded = it->second.first.data();
        // A controller that offers no window is recorded itself.
        if (const auto* info = dynamic_cast<const WindowControllerInfo*>(recorded); info && info->window())
            recorded = info->window();
        if (recordWindow)
            recordWindow(recorded, command);
        ++it;
    }
}

// Counts living controllers only, so it can be less than the size of the map.
std::size_t MenuItemWindowSaver::count() const {
    std::size_t n = 0;
    for (const auto& entry : m_mapping)
        n += entry.second.first ? 1 : 0;
    return n;
}

void InstallMenuCommands() {
    // A second call would add a second observer, and each window would then be recorded twice per
    // save.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    SetStoredCommandDecoder([](const QByteArray& archive) -> std::unique_ptr<StoredCommand> {
        return MenuItemStoredCommand::initWithCoder(archive);
    });
    NotificationCenter::defaultCenter().addObserver(
        NOTIFY_SAVEDESKTOP, [](const TFNotice&) { MenuItemWindowSaver::shared().saveDesktop(); });
}

QString MenuItemNSStringWithIndex(int16_t group, int16_t index, int16_t textIndex) {
    // Either number being 0 skips the lookup, so 0 never reaches GetIndNSString.
    const QString parameter = group == 0 || index == 0 ? QString() : GetIndNSString(group, index);
    return MenuItemNSString(textIndex, parameter);
}
