/*
 * Shows the to-dos with one-line notes and switches the done mark of the whole selection at once.
 * The command's title and its effect come from the same test of the selection, so they must change
 * together. The new mark goes through a replaceable writer, by default one that saves all the
 * to-dos in a single transaction. An error text from the writer is shown to the user, and an empty
 * one leads to a rearranged list.
 */
#include "centers/listwindows/ToDoListLogic.h"

#include "centers/sources/ListWindowEngine.h"
#include "core/base/AppServices.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListToDo.h"
#include "records/ListRecords.h"

#include <QRegularExpression>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Null when the entry carries no to-do record; the note then falls back to the entry's name and
// the done mark to false.
const ToDo* toDoOf(const EdListItem& entry) {
    return dynamic_cast<const ToDo*>(entry.getEdListItemPtr());
}

} // namespace

QString ToDoDescriptionText(const QString& note) {
    return OneLineRowText(note);
}

QString ToDoNoteText(const EdListItem& entry) {
    const ToDo* t = toDoOf(entry);
    return t ? t->toDoText : entry.name();
}

bool ToDoIsDone(const EdListItem& entry) {
    const ToDo* t = toDoOf(entry);
    return t && t->isDone;
}

QString WriteToDoDoneMarks(const std::vector<qint16>& itemIDs, bool done) {
    ToDoEdList* list = gpToDoList();
    EdListDocumentStore* store = EdListCurrentStore();
    std::unique_ptr<EdListConnection> c = store ? store->newEditConnection() : nullptr;
    if (!list || !c)
        return ListCommitErrorText();
    // Declared after the connection, so it is destroyed before it. The early returns in the loop
    // leave without commit, which keeps one failed to-do from saving the marks of those before it.
    ListTransactionGuard guard(c.get(), list);
    for (qint16 id : itemIDs) {
        const ToDo* current = list->GetElement(id, c.get());
        if (!current)
            return ListCommitErrorText();
        // The list's element is const, so a copy is changed and written back with its other fields
        // as they were.
        ToDo changed = *current;
        changed.isDone = done;
        // A result of zero or less counts as a failed write.
        if (EdListWriteElement(c.get(), list, 0, id, changed) <= 0)
            return ListCommitErrorText();
    }
    return guard.commit(false) ? QString() : ListCommitErrorText();
}

// An empty writer is replaced by the store's own, because calling an empty std::function would
// throw.
ToDoListLogic::ToDoListLogic(ListWindowContext context, ListWindowView& view, ToDoMarkWriter writer)
    : FlatListWindowLogic(std::move(context), view), m_writer(writer ? std::move(writer) : &WriteToDoDoneMarks) {}

int16_t ToDoListLogic::displayedObjectListId() const {
    return kToDoListID;
}

QString ToDoListLogic::displayedObjectMenuName() const {
    return loc("To Do");
}

QString ToDoListLogic::displayedObjectMenuNamePlural() const {
    return loc("To Dos");
}

QString ToDoListLogic::windowTitle() const {
    return loc("To Do List");
}

std::optional<store::Predicate> ToDoListLogic::searchFilterPredicate() const {
    if (searchString().isEmpty())
        return std::nullopt;
    return store::Predicate::format(QStringLiteral("%K contains[c] %@"),
                                    {hierarchicalNameKey(), searchString()});
}

QStringList ToDoListLogic::sortableKeys() const {
    return {hierarchicalNameKey(), QStringLiteral("date"), QStringLiteral("done")};
}

QString ToDoListLogic::rowText(const EdListItem& entry) const {
    return ToDoDescriptionText(ToDoNoteText(entry));
}

QString ToDoListLogic::rowToolTip(const EdListItem& entry) const {
    return ToDoNoteText(entry);
}

QString ToDoListLogic::markDoneTitle() const {
    const bool anyDone = std::any_of(selectedItems().begin(), selectedItems().end(),
                                     [](const EdListItemPtr& e) { return e && ToDoIsDone(*e); });
    return anyDone ? loc("Mark as 'Not Done'") : loc("Mark as 'Done'");
}

ListItemValidation ToDoListLogic::validateCommand(int tag) const {
    ListItemValidation v;
    switch (tag) {
    case ListOwnCmd::ToggleDone:
        v.enabled = !selectedItems().empty() && selectionValidForCurrentUser();
        // The command names what it will do, whether or not a menu is open.
        v.title = markDoneTitle();
        return v;
    case ListCmd::Resort:
        return v;
    default:
        return ListWindowLogic::validateCommand(tag);
    }
}

bool ToDoListLogic::handleMenuCommand(int tag) {
    if (tag != ListOwnCmd::ToggleDone)
        return ListWindowLogic::handleMenuCommand(tag);
    makeSelectionDoneOrNotDone();
    return true;
}

// Tests the selection and the user's right again, since this can be called without going through
// validateCommand.
void ToDoListLogic::makeSelectionDoneOrNotDone() {
    if (selectedItems().empty() || !selectionValidForCurrentUser())
        return;
    // One done to-do is enough to clear them all: with one done and two open, all three become not
    // done, and a second call marks all three done.
    const bool anyDone = std::any_of(selectedItems().begin(), selectedItems().end(),
                                     [](const EdListItemPtr& e) { return e && ToDoIsDone(*e); });
    std::vector<qint16> ids;
    for (const EdListItemPtr& e : selectedItems())
        if (e)
            ids.push_back(e->itemID());
    const QString error = m_writer(ids, !anyDone);
    if (!error.isEmpty()) {
        view().showError(error);
        return;
    }
    // Runs only after a successful write, as the new marks can change the order or the rows shown.
    rearrange();
}

} // namespace centers
