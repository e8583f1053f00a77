/*
 * Fills in the list window for to-dos: the base class asks the overrides here for the logic
 * object, the columns and the one own command. Cells get their content from small callbacks that
 * look at the entry and the Qt role.
 */
#include "centers/listwindows/ui/ToDoListWindow.h"

#include "centers/listwindows/MemTxListLogic.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "core/base/AppServices.h"
#include "lists/engine/EdListTypes.h"
#include "records/ListRecords.h"

#include <QIcon>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

} // namespace

ToDoListWindowController::ToDoListWindowController()
    : ListWindowController(kToDoListID, objects::ProxyClass::TFTodo, QStringLiteral("ToDoList")) {}

std::unique_ptr<ListWindowLogic> ToDoListWindowController::makeLogic(ListWindowContext context,
                                                                     ListWindowView& view) {
    return std::make_unique<ToDoListLogic>(std::move(context), view);
}

std::vector<ListColumn> ToDoListWindowController::columns() const {
    auto date = [](const EdListItem& entry, int role) -> QVariant {
        const auto* t = dynamic_cast<const ToDo*>(entry.getEdListItemPtr());
        return role == Qt::DisplayRole && t ? QVariant(ListDateText(t->remindDate)) : QVariant();
    };
    // Answers the decoration role alone, so a done entry shows a picture without text and an open
    // one shows nothing.
    auto done = [](const EdListItem& entry, int role) -> QVariant {
        if (role == Qt::DecorationRole && ToDoIsDone(entry))
            return QIcon(QStringLiteral(":/bundle/CheckMarkCursor.png"));
        return {};
    };
    return {{loc("Description"), QString(), {}, {}, 220},
            {loc("Date"), QStringLiteral("Date"), {}, date},
            {loc("Done"), QStringLiteral("Done"), {}, done}};
}

std::vector<std::pair<int, QString>> ToDoListWindowController::ownCommands() const {
    return {{ListOwnCmd::ToggleDone, loc("Mark as 'Done'")}};
}

std::unique_ptr<StoredCommand> ToDoListWindowController::storedCommandForNorvaneToolbar() const {
    return StoredCommandForListWindow(*this);
}

} // namespace centers
