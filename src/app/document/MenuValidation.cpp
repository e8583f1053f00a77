/*
 * Decides whether a menu or toolbar item is enabled and updates its look on the way.
 * ValidateUserInterfaceItem asks documentAnswer first and the current user's roles second.
 * documentAnswer refreshes plain menu items, stops if a modal window is up, then chooses by the
 * item's action name. Numbered commands go on to ValidateMenuItemAndCommand, which tries undo,
 * then the key window's procedure, then MoreValidateUserInterfaceItem with the subsystem
 * validators and the tag tables. The hooks and handlers are shared state that can be unset, so
 * each is tested before it is called.
 */
#include "app/document/MenuValidation.h"

#include "app/base/MenuModel.h"
#include "app/base/UndoRouting.h"
#include "app/document/ChatMenu.h"
#include "app/document/DocActions.h"
#include "app/document/MenuCommands.h"
#include "app/document/ReportMenus.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "core/base/AppServices.h"
#include "prefs/Prefs.h"
#include "users/UsersMgr.h"

#include <set>

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// An unset service counts as no modal window, so validation goes on instead of disabling
// everything.
bool modalWindowIsUp() {
    const auto& up = menuCommandServices().modalWindowIsUp;
    return up && up();
}

// Calling an empty std::function throws, so an unset hook is read as false. Where the result is
// negated, as for the banking setup, an unset hook therefore leaves the item available.
bool call(const std::function<bool()>& hook) {
    return hook && hook();
}

// Hiding, retitling and check marks of plain menu items.
void appearancePass(TFMenuItem& item, TFCompanyFileDoc* doc) {
    const Prefs* prefs = TFCompanyFileDoc::prefs();
    // Without preferences every setting reads as false. Items shown for a feature are then hidden,
    // while tag 336, hidden when isNotCanada is true, stays visible and tag 188 gets the PST
    // title.
    auto pref = [prefs](bool (Prefs::*get)() const) { return prefs && (prefs->*get)(); };
    const int tag = item.tag();
    switch (tag) {
    case MenuCmd::CloseCompany:
        if (item.canTakeTitle()) {
            const auto user = UsersMgr::sharedInstance().currentUser();
            // Multi-user comes before the hasUsers test, so the title with the user's name wins
            // when both hold. With no current user or no ID the name part is empty.
            if (doc && doc->isMultiUser())
                item.setTitle(
                    QStringLiteral("Log Off %1").arg(user && user->userID ? *user->userID : QString()));
            else if (UsersMgr::sharedInstance().hasUsers())
                item.setTitle(QStringLiteral("Close Company / Log Off"));
            else
                item.setTitle(QStringLiteral("Close Company"));
        }
        break;
    case 188:
        item.setHidden(!pref(&Prefs::salesTaxEnabled));
        if (item.canTakeTitle())
            item.setTitle(pref(&Prefs::isNotCanada) ? QStringLiteral("Sales Tax Liability")
                                                    : QStringLiteral("Pay PST Liability"));
        break;
    case 189:
    case 210:
    case 312:
    case 320:
        item.setHidden(!pref(&Prefs::tf1099Enabled));
        break;
    case 254:
        item.setHidden(!pref(&Prefs::salesTaxEnabled));
        break;
    case 260:
    case 261:
    case 263:
    case 265:
    case 285:
        item.setHidden(!pref(&Prefs::inventory));
        break;
    case 333:
    case 334:
        item.setHidden(!pref(&Prefs::canadianGSTEnabled));
        break;
    case 336:
        item.setHidden(pref(&Prefs::isNotCanada));
        break;
    case 804:
        item.setHidden(!pref(&Prefs::isEstimatingActive));
        break;
    case 808:
    case 809:
    case 810:
    case 811:
        item.setHidden(!pref(&Prefs::isTimeTrackingActive));
        break;
    case 815:
    case 816:
    case 818:
    case 821:
        // This answer comes from the document and not from the preferences, so with no company
        // open these rows are hidden.
        item.setHidden(!(doc && doc->hasEstimatePrefsOrHasEstimates()));
        break;
    case 817:
        item.setHidden(!pref(&Prefs::hasItemProfitability));
        break;
    case MenuCmd::HomePage:
        // The home page item serves as the way to reach the chat menu beside it, which is
        // refreshed whenever this item is validated.
        if (TFMenuItem* chat = item.siblingWithTag(kChatMenuTag))
            ValidateChatMenuParent(*chat);
        break;
    default:
        break;
    }
}

// Tags the document enables while no modal window is up, when it can do their work.
const std::set<int32_t>& enabledWhenNotModal() {
    // Built once, on first use. The loops include both ends: 122 to 130 adds nine tags, and 131
    // stays out because the next range starts at 132.
    static const std::set<int32_t> tags = [] {
        std::set<int32_t> t = {101, 106, 107, 142, 143, 207, 208, 212, 225, 226, 247,
                               258, 267, 272, 290, 307, 308, 310, 312, 320, 321, 521,
                               851, 854, 855, 856, 912, 930, 931, 932, 951, 952, 1380};
        for (int32_t n = 122; n <= 130; ++n)
            t.insert(n);
        for (int32_t n = 132; n <= 140; ++n)
            t.insert(n);
        for (int32_t n = 154; n <= 160; ++n)
            t.insert(n);
        for (int32_t n = 164; n <= 169; ++n)
            t.insert(n);
        return t;
    }();
    return tags;
}

const std::set<int32_t>& inventoryCommands() {
    static const std::set<int32_t> tags = {260, 261, 263, 264, 265, 266, 285};
    return tags;
}

// The document's answer before the roles.
int8_t documentAnswer(TFMenuItem& item) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (item.isMenuItem())
        appearancePass(item, doc);
    // Comes after the appearance pass, so titles and hiding stay current under a modal window. The
    // check marks and submenus set further down are left as they were.
    if (modalWindowIsUp())
        return 0;
    const QString action = item.action();
    const MenuValidationHooks& hooks = menuValidationHooks();
    if (action == QLatin1String("wageloopWebWindow:"))
        return DocumentActionIsAvailable(action) ? 1 : 0;
    if (action == QLatin1String("printTF:")) {
        if (call(hooks.mainWindowPrintsContents)) {
            if (item.canTakeTitle())
                item.setTitle(loc("Print..."));
            return 1;
        }
        // The layers below receive the item itself and may retitle it, so the plain title is put
        // back only when they answer 0.
        const int8_t answer = ValidateMenuItemAndCommand(item, item.tag());
        if (answer == 0 && item.canTakeTitle())
            item.setTitle(loc("Print..."));
        return answer;
    }
    if (action == QLatin1String(kHandleMenuCommandAction))
        return ValidateMenuItemAndCommand(item, item.tag());
    if (action == QLatin1String("configureCompanyToolbar:"))
        return call(hooks.toolbarVisible) && DocumentActionIsAvailable(action) ? 1 : 0;
    if (action == QLatin1String("addWindowToToolbar:"))
        return call(hooks.toolbarVisible) && call(hooks.toolbarAcceptsMainWindow) &&
                       DocumentActionIsAvailable(action)
                   ? 1
                   : 0;
    if (action == QLatin1String("toggleToolbarVisibleState:")) {
        // The title names what a click will do: a visible toolbar gives "Hide Company Toolbar".
        if (item.canTakeTitle())
            item.setTitle(call(hooks.toolbarVisible) ? loc("Hide Company Toolbar")
                                                     : loc("Show Company Toolbar"));
        return DocumentActionIsAvailable(action) ? 1 : 0;
    }
    if (action == QLatin1String("showBankingSetup:"))
        return !call(hooks.bankingSetupIsOpen) && DocumentActionIsAvailable(action) ? 1 : 0;
    if (action == QLatin1String("handleGuideMe:")) {
        // Only a state of exactly 1 gives a check mark; an unset hook or another value clears it.
        item.setChecked(hooks.guideMeState && hooks.guideMeState() == 1);
        return DocumentActionIsAvailable(action) ? 1 : 0;
    }
    if (action == QLatin1String("favoriteReports:")) {
        // The submenu is set again at each validation, so the item must stay enabled for the list
        // to be reached.
        item.setSubmenu(FavoriteReportsMenu());
        return 1;
    }
    if (action == QLatin1String("memorizedReports:")) {
        item.setSubmenu(MemorizedReportsMenu());
        return 1;
    }
    if (action == QLatin1String("recentReports:")) {
        item.setSubmenu(RecentReportsMenu());
        return 1;
    }
    if (action == QLatin1String("displayReport:"))
        return ValidateReportEntry(item);
    if (action == QLatin1String("setDesktopSaveAuto:")) {
        item.setChecked(!DesktopIsManual());
        return 1;
    }
    if (action == QLatin1String("setDesktopSaveManual:")) {
        item.setChecked(DesktopIsManual());
        return 1;
    }
    if (action == QLatin1String("saveCurrentDesktop:"))
        return DesktopIsManual() ? 1 : 0;
    if (action == QLatin1String("redo:"))
        return ValidateRedo(item) ? 1 : 0;
    return DocumentActionIsAvailable(action) ? 1 : 0;
}

} // namespace

MenuValidationHooks& menuValidationHooks() {
    // Constructed on the first call, so hooks can be assigned through the returned reference at
    // any time, even during static initialization.
    static MenuValidationHooks hooks;
    return hooks;
}

int8_t ValidateUserInterfaceItem(TFMenuItem& item) {
    const int8_t answer = documentAnswer(item);
    // Only an answer of exactly 1 is put to the roles. They can turn it into 0 but cannot enable
    // what the document refused; other values pass through unchanged.
    if (answer != 1)
        return answer;
    return UsersMgr::sharedInstance().userValidationForItem(item) ? 1 : 0;
}

int8_t ValidateMenuItemAndCommand(TFMenuItem& item, int32_t commandId) {
    if (commandId == 0)
        return 0;
    // An empty optional means undo has no say and the search goes on. An optional holding false is
    // a final answer and disables the item.
    if (const std::optional<bool> undo = ValidateKeyWindowUndo(item))
        return *undo ? 1 : 0;
    TFWindowRef window = menuCommandServices().keyWindow();
    if (TFWindowProc proc = window ? GetWindowProc(window) : nullptr) {
        // The procedure sees the item as a TFValidatedItem.
        const WinWord answer =
            proc(window, kWMValidateMenu, 0, reinterpret_cast<WinWord>(static_cast<TFValidatedItem*>(&item)),
                 DefWindowProc);
        if (answer != 0)
            return int8_t(answer);
    }
    return MoreValidateUserInterfaceItem(item);
}

int8_t MoreValidateUserInterfaceItem(TFMenuItem& item) {
    const MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    // Order matters: the first nonzero answer ends the search, and 0 means the validator leaves
    // the item to the next one. Unset validators are skipped.
    for (const MenuCommandHandlers::Validator* validator :
         {&handlers.rptMgrValidate, &handlers.graphMgrValidate, &handlers.rozoValidate,
          &handlers.inventoryValidate})
        if (*validator)
            if (const int8_t answer = (*validator)(item); answer != 0)
                return answer;
    const int32_t tag = item.tag();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    const bool multiUser = doc && doc->isMultiUser();
    // documentAnswer has already turned modal cases away, but this function can also be called
    // directly, so it checks again.
    const bool modal = modalWindowIsUp();
    if (tag == MenuCmd::Reconcile) {
        if (item.canTakeTitle())
            item.setTitle(MenuItemNSStringWithIndex(0, 0, kReconcileTitleText));
        return !modal && DocCommandIsAvailable(tag) ? 1 : 0;
    }
    // Tags in this set return here and never reach the switch below, so a case added there for one
    // of them would have no effect.
    if (enabledWhenNotModal().count(tag))
        return !modal && DocCommandIsAvailable(tag) ? 1 : 0;
    switch (tag) {
    case 104:
    case 235:
    case 259:
    case 349:
    case 408:
        // These commands also need a company that is not in multi-user mode. With no document
        // open, multiUser is false and DocCommandIsAvailable decides.
        return !modal && !multiUser && DocCommandIsAvailable(tag) ? 1 : 0;
    case MenuCmd::MultiUser:
        // No server program: the switch is never offered.
        item.setChecked(multiUser);
        return 0;
    case MenuCmd::WindowHelp:
        return 1;
    case 232:
        return handlers.canadaValidate ? handlers.canadaValidate(item) : 0;
    case MenuCmd::PaySalesTax: {
        // The preference is tested before the handler, so with sales tax off, or no preferences,
        // the handler isn't asked.
        const Prefs* prefs = TFCompanyFileDoc::prefs();
        if (!(prefs && prefs->salesTaxEnabled()))
            return 0;
        return handlers.salesTaxValidate ? handlers.salesTaxValidate(item) : 0;
    }
    case 295:
    case 850:
        return handlers.rozoValidate ? handlers.rozoValidate(item) : 0;
    default:
        // Until the area that owns the tag validates it, a row the document can carry out is enabled
        // (the inventory forms, the home page, a backup), so that built commands stay reachable. The
        // inventory validator, once there, has the only say over its commands.
        if (handlers.inventoryValidate && inventoryCommands().count(tag))
            return 0;
        return !modal && DocCommandOpensSomething(tag) ? 1 : 0;
    }
}
