#pragma once

// The payroll item list window (Lists > Payroll Item List): each payroll item with its kind, accounts,
// amount and limit; New, Edit, Delete and Make Inactive through the list's editor.

#include "app/document/ToolbarActions.h"
#include "centers/listwindows/PayItemListLogic.h"
#include "centers/listwindows/ui/ListWindowController.h"

namespace centers {

class PayItemListWindowController : public ListWindowController, public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    PayItemListWindowController();
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

protected:
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    std::vector<ListColumn> columns() const override;
    QSize minimumWindowSize() const override { return {560, 320}; }
};

// Makes the special items a company needs for payroll when one is missing, then shows the window; none
// when no company is open or the user may not open the list.
ListWindowController* ShowPayItemList();

// The list's window opener, the stored command and the menu's named action "payrollItemList:". Once.
void RegisterPayItemListWindow();

} // namespace centers
