/*
 * Fits the general list window to memorized transactions, whose groups hold one level of members.
 * Validation and command handling answer New, Use and the active/inactive command here and leave
 * the rest to ListWindowLogic. Use ends in the function given at construction, or in the memorized
 * transaction list's own when none was given. Cell texts come from the entry's MTrans record,
 * except the name and the schedule.
 */
#include "centers/listwindows/MemTxListLogic.h"

#include "app/document/TFCompanyFileDoc.h"
#include "centers/sources/MemTxSelectRows.h"
#include "centers/sources/TransCenterSources.h"
#include "core/base/AppServices.h"
#include "core/values/DateText.h"
#include "entries/SmallKinds.h"
#include "entries/TFAccount.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListMTrans.h"
#include "lists/kinds/MTransSchedule.h"
#include "objects/TransactionTargetManager.h"
#include "records/ListRecords.h"
#include "records/RecordEntity.h"
#include "store/Context.h"
#include "transactions/engine/MTransEnter.h"

#include <QLocale>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Null when the list item is of another kind, so callers test the result before reading it.
const MTrans* memTxOf(const EdListItem& entry) {
    return dynamic_cast<const MTrans*>(entry.getEdListItemPtr());
}

} // namespace

// An invalid date gives an empty text. The day is taken in UTC, since 1 March 00:00 UTC is still
// the last day of February in New York and local time would show the wrong day there.
QString ListDateText(const QDateTime& date) {
    // Stored dates are midnight UTC.
    return date.isValid() ? DateToNSString(date.toUTC().date()) : QString();
}

QString ListAmountText(const TFBalTypeRef& amount) {
    if (!amount)
        return {};
    const BalType b = amount->bal();
    return b.IsEmpty() ? QString() : AmountText(RecordEntity::ToStoreDecimal(b.asNSDecimalNumber()));
}

bool UseMemorizedTransaction(qint16 itemID, QObject* window) {
    MemTransEdlist* list = gpMTransList();
    return list && MTransUseTrans(list, 0, 0, itemID, window);
}

// Hides an entry only when its stored object is found and the current user, not an admin, does not
// own it. With no open company, a null object ID or no stored object there is no owner to compare,
// and the entry shows.
bool MemTxVisibleToCurrentUser(const EdListItem& entry) {
    if (MTransServices().currentUserIsAdmin())
        return true;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    store::Context* context = doc ? doc->managedObjectContext() : nullptr;
    if (!context || entry.managedObjectID().isNull())
        return true;
    const store::ObjectPtr stored = context->existingObject(entry.managedObjectID());
    return !stored || MTransServices().ownedByCurrentUser(stored);
}

// An empty function is replaced here, which lets use() call m_use without testing it.
MemTxListLogic::MemTxListLogic(ListWindowContext context, ListWindowView& view, MemTxUse use)
    : ListWindowLogic(std::move(context), view), m_use(use ? std::move(use) : &UseMemorizedTransaction) {}

int16_t MemTxListLogic::displayedObjectListId() const {
    return kMemTransListID;
}

QString MemTxListLogic::displayedObjectMenuName() const {
    return loc("Memorized Transaction");
}

QString MemTxListLogic::displayedObjectMenuNamePlural() const {
    return loc("Memorized Transactions");
}

QString MemTxListLogic::windowTitle() const {
    return loc("Memorized Transaction List");
}

std::optional<store::Predicate> MemTxListLogic::searchFilterPredicate() const {
    if (searchString().isEmpty())
        return std::nullopt;
    // The key follows the mode, so the search looks at the same name that cellText shows: the path
    // name when flat, the plain name in the tree. The [c] makes it ignore case.
    return store::Predicate::format(QStringLiteral("%K contains[c] %@"),
                                    {flatMode() ? flatNameKey() : hierarchicalNameKey(), searchString()});
}

QStringList MemTxListLogic::sortableKeys() const {
    return {hierarchicalNameKey(), flatNameKey()};
}

bool MemTxListLogic::isGroup(const EdListItem& entry) {
    const MTrans* m = memTxOf(entry);
    return m && m->isGroup;
}

bool MemTxListLogic::isAutomatic(const EdListItem& entry) {
    const MTrans* m = memTxOf(entry);
    return m && m->enterType == kMTransAutomatic;
}

// Adds the depth of the drop to the levels the dragged entry brings along; the sum may not exceed
// 1. A single transaction dropped on a top-level group gives 1 + 0 and may pass, a group with
// members gives 1 + 1 = 2 and is refused, and at the top level it gives 0 + 1.
bool MemTxListLogic::dropAllowedUnder(const ObjectFilterProxy* parent) const {
    const EdListItemPtr& dragged = draggedItem();
    if (!dragged)
        return false;
    int depth = 0;
    // The walk stops at a node without an entry, so a null parent and the root both count as depth
    // 0.
    for (const ObjectFilterProxy* up = parent; up && up->representedObject(); up = up->parentNode())
        ++depth;
    // A group with members keeps its one level below it.
    int levelsBelow = 0;
    // A node without children does not prove the group empty, so the engine's count is asked as
    // well.
    if (const ObjectFilterProxy* node = nodeFor(dragged.get()); node && !node->childNodes().empty())
        levelsBelow = 1;
    else if (context().engine && context().engine->descendantCount(dragged->itemID()) > 0)
        levelsBelow = 1;
    if (depth + levelsBelow > 1)
        return false;
    return !parent || !parent->representedObject() || isGroup(*parent->representedObject());
}

ListItemValidation MemTxListLogic::validateCommand(int tag) const {
    ListItemValidation v;
    switch (tag) {
    // Disabled and not passed on, so no later target offers the command either.
    case ListCmd::MakeActiveInactive:
        return v;
    case ListCmd::New:
        v.enabled = true;
        if (menuIsOpen())
            v.title = loc("New Memorized Transaction Group");
        return v;
    default:
        return ListWindowLogic::validateCommand(tag);
    }
}

ListItemValidation MemTxListLogic::validateAction(ListAction action) const {
    if (action != ListAction::Use)
        return ListWindowLogic::validateAction(action);
    ListItemValidation v;
    v.enabled = !selectedItems().empty() && selectionValidForCurrentUser();
    return v;
}

bool MemTxListLogic::handleMenuCommand(int tag) {
    // Reported as handled though nothing is done, which keeps the command from the base class.
    if (tag == ListCmd::MakeActiveInactive)
        return true;
    return ListWindowLogic::handleMenuCommand(tag);
}

// Repeats the conditions of validateAction, as a call need not have come through a validated item.
// Of several selected entries only the first is used.
void MemTxListLogic::use() {
    if (selectedItems().empty() || !selectedItems().front() || !selectionValidForCurrentUser())
        return;
    m_use(selectedItems().front()->itemID(), view().windowObject());
}

// The order of the tests matters: the name needs no MTrans record, and the schedule columns come
// before the group test because groups have a schedule too. The wrapper borrows the entry without
// owning it, so it must not outlive this call.
QString MemTxListLogic::cellText(const EdListItem& entry, const QString& column) const {
    if (column == u"Transaction Name")
        return flatMode() ? entry.pathName() : entry.name();
    const MTrans* m = memTxOf(entry);
    if (!m)
        return {};
    // A member of a group shows the group's schedule.
    const entries::TFMemorizedTransaction memorized(
        objects::EdListItemPtr(objects::EdListItemPtr{}, const_cast<EdListItem*>(&entry)));
    if (column == u"Frequency")
        return memorized.frequencyStr().value_or(QString());
    if (column == u"Next Date")
        return ListDateText(memorized.nextDate().value_or(QDateTime()));
    // Type, source account and amount stay blank for a group.
    if (m->isGroup)
        return {};
    if (column == u"Type")
        return objects::TransactionTargetProxy::typeNameForType(quint32(m->tView));
    if (column == u"Source Account") {
        const entries::TFAccount account = entries::TFAccount::withItemID(m->sourceAccnt);
        return account.isNull() ? QString() : account.pathNumberAndName();
    }
    if (column == u"Amount")
        return ListAmountText(m->amount);
    return {};
}

} // namespace centers
