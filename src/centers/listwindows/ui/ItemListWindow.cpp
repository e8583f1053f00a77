/*
 * Shows the items in six columns whose texts come from the item logic, and keeps the on-hand
 * column in step with the inventory preference. finishBuild() must follow build(), because it
 * hides a column of the outline made there and then starts to watch the preferences.
 */
#include "centers/listwindows/ui/ItemListWindow.h"

#include "app/ui/MainMenus.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "core/base/AppServices.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListTypes.h"
#include "prefs/Prefs.h"
#include "users/UsersMgr.h"

#include <QTreeView>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

} // namespace

ItemListWindowController::ItemListWindowController()
    : ListWindowController(kItemsListID, objects::ProxyClass::TFItem, QStringLiteral("ItemList")) {}

ItemListWindowController::~ItemListWindowController() {
    if (m_prefsObserver)
        NotificationCenter::defaultCenter().removeObserver(m_prefsObserver);
}

std::unique_ptr<ListWindowLogic> ItemListWindowController::makeLogic(ListWindowContext context,
                                                                     ListWindowView& view) {
    return std::make_unique<ItemListLogic>(std::move(context), view);
}

std::vector<ListColumn> ItemListWindowController::columns() const {
    std::vector<ListColumn> out;
    // The order is tied to kOnHandColumn: "On Hand" stands fifth, at index 4. A column put before
    // it would make the preference hide the wrong one.
    for (const char* id : {"Name", "Description", "Type", "Account", "On Hand", "Price"}) {
        const QString column = QString::fromLatin1(id);
        out.push_back({loc(id), column, {}, [this, column](const EdListItem& entry, int role) -> QVariant {
                           if (role != Qt::DisplayRole)
                               return {};
                           return itemLogic().cellText(entry, column);
                       }});
    }
    out.front().width = 180;
    return out;
}

std::vector<std::pair<int, QString>> ItemListWindowController::ownCommands() const {
    return {{ListOwnCmd::AdjustPrices, loc("Adjust Prices...")}};
}

ListItemValidation ItemListWindowController::validateCommandItem(QAction* item, int tag) const {
    ListItemValidation v = ListWindowController::validateCommandItem(item, tag);
    // The user check can only take the command away; one the base has already disabled is not
    // asked about again.
    if (tag == ListOwnCmd::AdjustPrices && v.enabled) {
        QtMenuItem menuItem(item);
        v.enabled = UsersMgr::sharedInstance().userValidationForItem(menuItem);
    }
    return v;
}

void ItemListWindowController::finishBuild() {
    hideOrRevealOnHandColumn();
    m_prefsObserver = NotificationCenter::defaultCenter().addObserver(
        NOTIFY_PREFSCHANGED, [this](const TFNotice&) { hideOrRevealOnHandColumn(); });
    connect(this, &TFWindowController::windowWillClose, this, [this] {
        // The exchange empties the token, so the destructor does not remove the same observer a
        // second time.
        if (m_prefsObserver)
            NotificationCenter::defaultCenter().removeObserver(std::exchange(m_prefsObserver, 0));
    });
}

void ItemListWindowController::hideOrRevealOnHandColumn() {
    // Without preferences the column is hidden, as it is with inventory off.
    const Prefs* prefs = PrefGetPref();
    if (outline())
        outline()->setColumnHidden(kOnHandColumn, !prefs || !prefs->inventory());
}

void ItemListWindowController::selectItem(qint16 itemID) {
    const auto& lookup = logic().context().lookup;
    // With no lookup, or a number it doesn't find, the present selection stays.
    if (EdListItemPtr entry = lookup ? lookup(itemID) : nullptr) {
        logic().setSelectedItems({entry});
        logic().updateSelection();
    }
}

std::unique_ptr<StoredCommand> ItemListWindowController::storedCommandForNorvaneToolbar() const {
    return StoredCommandForListWindow(*this);
}

} // namespace centers
