#pragma once

// The to-do list window's logic: the to-dos as a flat list with a done mark and a one-line description
// of the note, and Mark as Done / Not Done for every selected to-do in one store commit.

#include "centers/listwindows/ListWindowLogic.h"

#include <functional>

namespace centers {

// The note on one row: its lines trimmed and joined with two spaces.
QString ToDoDescriptionText(const QString& note);
// The whole note of a to-do entry.
QString ToDoNoteText(const EdListItem& entry);
bool ToDoIsDone(const EdListItem& entry);

// Writes the done mark of the to-dos in one store transaction: empty on success, else the error (and
// nothing changed).
using ToDoMarkWriter = std::function<QString(const std::vector<qint16>& itemIDs, bool done)>;
QString WriteToDoDoneMarks(const std::vector<qint16>& itemIDs, bool done);

class ToDoListLogic : public FlatListWindowLogic {
public:
    ToDoListLogic(ListWindowContext context, ListWindowView& view, ToDoMarkWriter writer = {});

    objects::ProxyClass displayedObjectClass() const override { return objects::ProxyClass::TFTodo; }
    int16_t displayedObjectListId() const override;
    QString displayedObjectMenuName() const override;
    QString displayedObjectMenuNamePlural() const override;
    int16_t displayedObjectPopUpResID() const override { return 15420; }
    QString layoutName() const override { return QStringLiteral("ToDoList"); }
    QString windowTitle() const override;
    std::optional<store::Predicate> searchFilterPredicate() const override;
    QStringList sortableKeys() const override;
    QString rowText(const EdListItem& entry) const override;
    QString rowToolTip(const EdListItem& entry) const override;

    ListItemValidation validateCommand(int tag) const override;
    bool handleMenuCommand(int tag) override;
    // "Mark as 'Not Done'" when any selected to-do is done, else "Mark as 'Done'".
    QString markDoneTitle() const;
    void makeSelectionDoneOrNotDone();

private:
    ToDoMarkWriter m_writer;
};

} // namespace centers
