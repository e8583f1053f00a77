/*
 * Shows the payroll item list in a six-column window and makes it reachable through the list's
 * opener, a named menu action and a stored command. These routes all end in ShowPayItemList, which
 * needs an open company, sees to the startup pay items and then gives ShowListWindow both the
 * window already found for the document and a way to make one. When the desktop is saved, an
 * observer records the current company's window with the same stored command the toolbar gets.
 */
#include "centers/listwindows/ui/PayItemListWindow.h"

#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"
#include "payroll/editors/PayItemSpecial.h"

namespace centers {

namespace {

// Commands are made under this name and their maker is registered under it, so both uses must keep
// sharing the one constant.
const QString kStoredCommandClass = QStringLiteral("PayrollItemListDisplayWindowStoredCommand");

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

} // namespace

PayItemListWindowController::PayItemListWindowController()
    : ListWindowController(kPayItemsListID, objects::ProxyClass::TFPayItem,
                           QStringLiteral("PayrollItemList")) {}

std::unique_ptr<ListWindowLogic> PayItemListWindowController::makeLogic(ListWindowContext context,
                                                                        ListWindowView& view) {
    return std::make_unique<PayItemListLogic>(std::move(context), view);
}

std::vector<ListColumn> PayItemListWindowController::columns() const {
    std::vector<ListColumn> out;
    for (const char* id : {"Item Name", "Type", "Expense Account", "Liability Account", "Amount", "Limit"}) {
        const QString column = QString::fromLatin1(id);
        // Only the heading is translated; cellText gets the untranslated id, so the cell lookup
        // works in every language. The id is captured by value because the lambda outlives the
        // loop. Roles other than display return an invalid QVariant.
        out.push_back({loc(id), column, {}, [column](const EdListItem& entry, int role) -> QVariant {
                           return role == Qt::DisplayRole
                                      ? QVariant(PayItemListLogic::cellText(entry, column))
                                      : QVariant();
                       }});
    }
    // Index 0 is "Item Name". The loop below marks indexes 0 to 4 of the six and leaves out
    // "Limit", so a column appended later takes over the stretching place.
    out.front().width = 180;
    // The accounts' and types' names whole: the last column stretches to the window's edge.
    for (size_t i = 0; i + 1 < out.size(); ++i)
        out[i].fitsCells = true;
    return out;
}

std::unique_ptr<StoredCommand> PayItemListWindowController::storedCommandForNorvaneToolbar() const {
    return std::make_unique<ListDisplayWindowStoredCommand>(kStoredCommandClass, &ShowPayItemList);
}

ListWindowController* ShowPayItemList() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    // Tested before the startup items, which are made only with a company open.
    if (!doc)
        return nullptr;
    // Payroll is used: the company gets the items (and accounts) it needs for it.
    if (!PayStartupItemsExist())
        SetStartupPayItem();
    return ShowListWindow(kPayItemsListID, FindListWindow<PayItemListWindowController>(doc), [] {
        auto* made = new PayItemListWindowController;
        made->build();
        made->widenToShowColumns();
        return made;
    });
}

void RegisterPayItemListWindow() {
    // A second pass would add another desktop observer, and each save would then record the window
    // twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    EdListRegisterWindowOpener(kPayItemsListID, [](int16_t) { return ShowPayItemList() != nullptr; });
    MenuCommandHandlers::shared().setHandler(QStringLiteral("payrollItemList:"),
                                             [](int32_t) { ShowPayItemList(); });
    // The archive is ignored: the class name alone identifies this window, as the command carries
    // no other choice.
    RegisterStoredCommandClass(kStoredCommandClass, [](const QByteArray&) -> std::unique_ptr<StoredCommand> {
        return std::make_unique<ListDisplayWindowStoredCommand>(kStoredCommandClass, &ShowPayItemList);
    });
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice&) {
        if (auto* w = FindListWindow<PayItemListWindowController>(TFCompanyFileDoc::currentCompanyDoc()))
            SaveWindowRestoreInfoWithStoredCommand(w->widget(), *w->storedCommandForNorvaneToolbar());
    });
}

} // namespace centers
