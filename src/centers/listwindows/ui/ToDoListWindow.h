#pragma once

// The to-do list window: each to-do's note on one row, its date and done mark; Mark as Done / Not Done.

#include "app/document/ToolbarActions.h"
#include "centers/listwindows/ToDoListLogic.h"
#include "centers/listwindows/ui/ListWindowController.h"

namespace centers {

class ToDoListWindowController : public ListWindowController, public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    ToDoListWindowController();
    ToDoListLogic& toDoLogic() const { return static_cast<ToDoListLogic&>(logic()); }
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

protected:
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    std::vector<ListColumn> columns() const override;
    std::vector<std::pair<int, QString>> ownCommands() const override;
};

} // namespace centers
