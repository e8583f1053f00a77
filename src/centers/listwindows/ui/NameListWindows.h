#pragma once

// The windows over the names list: the name list (every name; a double-click uses it in the window
// behind), the employee list and the other-names list (Note Pad, Record Time, the Sync column, cards
// dropped from the address book become entries).

#include "app/document/ToolbarActions.h"
#include "centers/listwindows/NameListLogic.h"
#include "centers/listwindows/ui/ListWindowController.h"

namespace centers {

class NameListWindowController : public ListWindowController, public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    explicit NameListWindowController(NameListKind kind);
    ~NameListWindowController() override;

    // After build(): the name list re-sorts when any list changes.
    void finishBuild();
    NameListKind kind() const { return m_kind; }
    NameListLogic& nameLogic() const { return static_cast<NameListLogic&>(logic()); }
    void selectName(qint16 itemID);
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

protected:
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    std::vector<ListColumn> columns() const override;
    std::vector<std::pair<int, QString>> ownCommands() const override;
    void rowActivated(ObjectFilterProxy* node) override;

private:
    NameListKind m_kind;
    NotificationCenter::Token m_listObserver = 0;
};

} // namespace centers
