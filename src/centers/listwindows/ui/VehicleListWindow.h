#pragma once

// The vehicle list window (Lists > Vehicle List): each vehicle's name and its description on one line;
// New, Edit, Delete, Make Inactive, and Use, which hands the selected vehicle to the trip window.

#include "app/document/ToolbarActions.h"
#include "centers/listwindows/VehicleListLogic.h"
#include "centers/listwindows/ui/ListWindowController.h"

namespace centers {

class VehicleListWindowController : public ListWindowController, public ToolbarStoredCommandSource {
    Q_OBJECT
public:
    VehicleListWindowController();
    VehicleListLogic& vehicleLogic() const { return static_cast<VehicleListLogic&>(logic()); }
    std::unique_ptr<StoredCommand> storedCommandForNorvaneToolbar() const override;

    // The open window of the company, or a new one, shown; nullptr when no company is open.
    static ListWindowController* showVehicleList();

protected:
    std::unique_ptr<ListWindowLogic> makeLogic(ListWindowContext context, ListWindowView& view) override;
    std::vector<ListColumn> columns() const override;
};

// The vehicle list's window opens from the Lists menu and list fields and comes back with the saved
// desktop; Use goes to the trip window through `use`. Once at start-up.
void RegisterVehicleListWindow(std::function<void(qint16)> use);

} // namespace centers
