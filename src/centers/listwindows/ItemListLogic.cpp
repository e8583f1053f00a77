/*
 * Answers the general list window's questions for items and adds one command, Adjust Prices. The
 * base logic calls the overrides for titles, search, sorting and moves. Adjust Prices runs through
 * a process-wide hook: without one the command is disabled and adjustPrices() returns at once.
 * Tags other than AdjustPrices go on to the base class, both when validating and when handling.
 */
#include "centers/listwindows/ItemListLogic.h"

#include <utility>

#include "core/base/AppServices.h"
#include "entries/TFItem.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/ItemRules.h"

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// A function-local static exists from its first use, so the hook can be set during start-up
// whatever the order in which other statics are built.
AdjustPricesHook& adjustPricesHook() {
    static AdjustPricesHook hook;
    return hook;
}

constexpr int16_t kLastAdjustableType = 5; // other charge

} // namespace

// Handing back the old hook lets a caller put it back later; passing an empty one disables the
// command again.
AdjustPricesHook SetAdjustPricesHook(AdjustPricesHook hook) {
    return std::exchange(adjustPricesHook(), std::move(hook));
}

bool HasAdjustPricesHook() {
    return bool(adjustPricesHook());
}

int16_t AdjustPricesPresetType(int16_t itemType) {
    return itemType <= kLastAdjustableType ? itemType : 0;
}

int16_t ItemListLogic::displayedObjectListId() const {
    return kItemsListID;
}

QString ItemListLogic::displayedObjectMenuName() const {
    return loc("Item");
}

QString ItemListLogic::displayedObjectMenuNamePlural() const {
    return loc("Items");
}

QString ItemListLogic::windowTitle() const {
    return loc("Item List");
}

std::optional<store::Predicate> ItemListLogic::searchFilterPredicate() const {
    if (searchString().isEmpty())
        return std::nullopt;
    // The search text is a bound argument, never read as a predicate.
    return store::Predicate::format(QStringLiteral("%K contains[c] %@"),
                                    {flatMode() ? flatNameKey() : hierarchicalNameKey(), searchString()});
}

// Without an item list every move is refused, since there is nothing to check it against.
bool ItemListLogic::validateObjectMove(int16_t from, int16_t to, int16_t toSubLevel,
                                       EdListConnection* connection) {
    ItemsEdList* list = gpItemList();
    return list && ItemValidateMove(connection, list, 0, from, to, toSubLevel, view().windowObject());
}

QStringList ItemListLogic::sortableKeys() const {
    return {hierarchicalNameKey(), flatNameKey()};
}

ListItemValidation ItemListLogic::validateCommand(int tag) const {
    if (tag != ListOwnCmd::AdjustPrices)
        return ListWindowLogic::validateCommand(tag);
    ListItemValidation v;
    // With one item selected the window asks the current user's rights on the menu item itself.
    v.enabled = selectedItems().size() == 1 && HasAdjustPricesHook();
    return v;
}

bool ItemListLogic::handleMenuCommand(int tag) {
    if (tag != ListOwnCmd::AdjustPrices)
        return ListWindowLogic::handleMenuCommand(tag);
    adjustPrices();
    return true;
}

void ItemListLogic::adjustPrices() {
    const AdjustPricesHook& hook = adjustPricesHook();
    if (!hook)
        return;
    // The form can open with no single item chosen: with none or several selected the type stays
    // 0. With one, type 5 is passed on as 5, while 6 becomes 0.
    int16_t type = 0;
    if (selectedItems().size() == 1 && selectedItems().front())
        type = AdjustPricesPresetType(entries::TFItem(selectedItems().front()).itemType());
    hook(type, view().windowObject());
}

// The entry carries the names and the item record the rest, so the item is fetched by ID first. An
// ID that yields no item gives an empty cell in every column, Name included. Columns are matched
// by these fixed identifiers, not by translated titles, and an unknown one gives an empty text.
QString ItemListLogic::cellText(const EdListItem& entry, const QString& column) const {
    const auto& lookup = context().lookup;
    entries::TFItem item(lookup ? lookup(entry.itemID()) : nullptr);
    if (item.isNull())
        return {};
    if (column == u"Name")
        return flatMode() ? entry.pathName() : entry.name();
    if (column == u"Description")
        return item.getItemDescription();
    if (column == u"Type")
        return item.itemTypeName();
    if (column == u"Account") {
        entries::TFAccount account = item.postAccount();
        return account.isNull() ? QString() : account.pathNumberAndName();
    }
    if (column == u"On Hand") {
        const std::optional<DecimalNumber> n = item.qntyOnHand();
        return n ? n->ToString() : QString();
    }
    if (column == u"Price")
        return item.displayableSalesPrice();
    return {};
}

} // namespace centers
