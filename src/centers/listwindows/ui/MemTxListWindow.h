#pragma once

// The memorized-transaction list window: memorized transactions under their groups (groups in bold),
// with type, account, amount, frequency, automatic mark and next date; Use or a double-click enters one.
// A user who is no administrator sees only their own entries.

#include "app/document/ToolbarActions.h"
#include "centers/listwindows/MemTxListLogic.h"
#include "centers/listwindows/ui/ListWindowController.h"

namespace centers {

class MemTxListWindowController : public ListWindowController, public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    MemTxListWindowController();
    MemTxListLogic& memTxLogic() const { return static_cast<MemTxListLogic&>(logic()); }
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

protected:
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    ListWindowContext makeContext(ListWindowEngine* engine) override;
    std::vector<ListColumn> columns() const override;
    void rowActivated(ObjectFilterProxy* node) override;
};

} // namespace centers
