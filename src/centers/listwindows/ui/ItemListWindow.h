#pragma once

// The item list window: the items with their description, type, account, quantity on hand (while
// inventory is on) and price; Adjust Prices for the selected item's type.

#include "app/document/ToolbarActions.h"
#include "centers/listwindows/ItemListLogic.h"
#include "centers/listwindows/ui/ListWindowController.h"

namespace centers {

class ItemListWindowController : public ListWindowController, public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    ItemListWindowController();
    ~ItemListWindowController() override;

    // After build(): the on-hand column follows the inventory preference from now on.
    void finishBuild();
    ItemListLogic& itemLogic() const { return static_cast<ItemListLogic&>(logic()); }
    void selectItem(qint16 itemID);
    void hideOrRevealOnHandColumn();
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

    static constexpr int kOnHandColumn = 4;

protected:
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    std::vector<ListColumn> columns() const override;
    QSize minimumWindowSize() const override { return kItemListMinimumSize; }
    std::vector<std::pair<int, QString>> ownCommands() const override;
    // Adjust Prices on one item also asks whether the current user may use the menu item.
    ListItemValidation validateCommandItem(QAction* item, int tag) const override;

private:
    NotificationCenter::Token m_prefsObserver;
};

} // namespace centers
