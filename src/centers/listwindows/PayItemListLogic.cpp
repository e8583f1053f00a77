/*
 * Answers the payroll item window's questions about its list: titles, search, sorting and the text
 * of each cell. Search and sort share one key, the hierarchical name. For a cell, the list entry
 * is first resolved to its payroll item record, and the record's kind then decides whether money
 * may appear.
 */
#include "centers/listwindows/PayItemListLogic.h"

#include "core/base/AppServices.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListAccnt.h"
#include "payroll/items/PayItemList.h"

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Prefers the record the entry carries and otherwise looks its ID up in the global list. The
// result is null when neither has one, so callers must test it.
const PayItemType* payItemOf(const EdListItem& entry) {
    if (const auto* own = dynamic_cast<const PayItemType*>(entry.getEdListItemPtr()))
        return own;
    PayItemsEdList* list = gpPayItemList();
    return list ? list->Entry(entry.itemID()) : nullptr;
}

// An account number of zero or below gives an empty cell, as does a missing accounts list.
QString accountName(int16_t account) {
    EdListType* accounts = EdListTypeToList(kAccntsListID);
    return accounts && account > 0 ? EdListItemToNSString(accounts, account) : QString();
}

// The range test leans on the order of the kind constants: a kind placed between commission and
// company contribution shows amounts too.
bool showsAmounts(int16_t kind) {
    return (kind >= kPayKindCommission && kind <= kPayKindCoContrib) || kind == kPayKindSDI ||
           kind == kPayKindSUI;
}

} // namespace

PayItemListLogic::PayItemListLogic(ListWindowContext context, ListWindowView& view)
    : FlatListWindowLogic(std::move(context), view) {}

int16_t PayItemListLogic::displayedObjectListId() const {
    return kPayItemsListID;
}

QString PayItemListLogic::displayedObjectMenuName() const {
    return loc("Payroll Item");
}

QString PayItemListLogic::displayedObjectMenuNamePlural() const {
    return loc("Payroll Items");
}

QString PayItemListLogic::windowTitle() const {
    return loc("Payroll Item List");
}

std::optional<store::Predicate> PayItemListLogic::searchFilterPredicate() const {
    if (searchString().isEmpty())
        return std::nullopt;
    return store::Predicate::format(QStringLiteral("%K contains[c] %@"),
                                    {hierarchicalNameKey(), searchString()});
}

QStringList PayItemListLogic::sortableKeys() const {
    return {hierarchicalNameKey()};
}

ListItemValidation PayItemListLogic::validateCommand(int tag) const {
    if (tag == ListCmd::Resort)
        return {};
    return ListWindowLogic::validateCommand(tag);
}

QString PayItemListLogic::cellText(const EdListItem& entry, const QString& column) {
    const PayItemType* p = payItemOf(entry);
    if (!p)
        return column == u"Item Name" ? entry.name() : QString();
    if (column == u"Item Name")
        return p->name;
    if (column == u"Type")
        return PayItemKindName(p->payItemType);
    if (column == u"Expense Account")
        return accountName(p->expenseAccount);
    if (column == u"Liability Account")
        return accountName(p->liabilityAccount);
    const bool amounts = showsAmounts(p->payItemType);
    // Any column but "Amount" lands on payLimit here, so the column test below is what keeps an
    // unknown column empty. A limit of -50 in a kind that shows amounts prints as 50.
    const BalType& value = column == u"Amount" ? p->defaultAmount : p->payLimit;
    if (!amounts || (column != u"Amount" && column != u"Limit") || value.IsEmpty())
        return QString();
    // Deductions and an employee's part of a state tax are kept negative; the list shows them as typed.
    return Money2NSString(value.Abs(), 0);
}

} // namespace centers
