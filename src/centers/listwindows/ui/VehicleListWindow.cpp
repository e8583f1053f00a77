/*
 * Opens the vehicle list window through a list opener and a stored command, records it with the
 * saved desktop, and passes the handler for using a vehicle to the window's logic.
 * RegisterVehicleListWindow must run before a window is made, because makeLogic reads the handler
 * from the shared slot at that moment. The opener and the stored command both end in
 * showVehicleList, which finds the current company's window or makes one.
 */
#include "centers/listwindows/ui/VehicleListWindow.h"

#include "app/document/SavedDesktop.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "core/base/AppServices.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/StoredArchive.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"
#include "records/ListRecords.h"

namespace centers {

namespace {

// Names the command both when one is built and when its class is registered, so the two uses must
// keep the same text.
const QString kStoredCommandClass = QStringLiteral("VehicleListDisplayWindowStoredCommand");

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

std::function<void(qint16)>& useVehicle() {
    static std::function<void(qint16)> use;
    return use;
}

std::unique_ptr<ListDisplayWindowStoredCommand> storedCommand() {
    return std::make_unique<ListDisplayWindowStoredCommand>(kStoredCommandClass,
                                                            &VehicleListWindowController::showVehicleList);
}

} // namespace

VehicleListWindowController::VehicleListWindowController()
    : ListWindowController(kVehiclesListID, objects::ProxyClass::TFVehicle, QStringLiteral("VehicleList")) {}

std::unique_ptr<ListWindowLogic> VehicleListWindowController::makeLogic(ListWindowContext context,
                                                                        ListWindowView& view) {
    auto logic = std::make_unique<VehicleListLogic>(std::move(context), view);
    logic->setUseVehicle(useVehicle());
    return logic;
}

std::vector<ListColumn> VehicleListWindowController::columns() const {
    auto desc = [](const EdListItem& entry, int role) -> QVariant {
        const auto* v = dynamic_cast<const Vehicle*>(entry.getEdListItemPtr());
        // Any other role, or an entry that is not a Vehicle, gets an invalid QVariant. The cell
        // text goes through VehicleDescriptionRowText, while the tooltip carries the description
        // as stored.
        if (!v || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        return role == Qt::DisplayRole ? QVariant(VehicleDescriptionRowText(v->vehicleDesc))
                                       : QVariant(v->vehicleDesc);
    };
    return {{loc("Name"), QString(), {}, {}, 160},
            {loc("Description"), QStringLiteral("vehicleDesc"), {}, desc}};
}

std::unique_ptr<StoredCommand> VehicleListWindowController::storedCommandForNorvaneToolbar() const {
    return storedCommand();
}

ListWindowController* VehicleListWindowController::showVehicleList() {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    return ShowListWindow(kVehiclesListID, FindListWindow<VehicleListWindowController>(doc), [] {
        auto* made = new VehicleListWindowController;
        made->build();
        return made;
    });
}

// A second call replaces the handler but returns before the registrations, so one desktop save
// does not run two observers.
void RegisterVehicleListWindow(std::function<void(qint16)> use) {
    static bool registered = false;
    useVehicle() = std::move(use);
    if (registered)
        return;
    registered = true;
    EdListRegisterWindowOpener(
        kVehiclesListID, [](int16_t) { return VehicleListWindowController::showVehicleList() != nullptr; });
    // The bytes passed in are ignored: the command needs nothing beyond its class name and
    // function.
    RegisterStoredCommandClass(kStoredCommandClass, [](const QByteArray&) -> std::unique_ptr<StoredCommand> {
        return storedCommand();
    });
    NotificationCenter::defaultCenter().addObserver(NOTIFY_SAVEDESKTOP, [](const TFNotice&) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        // Only an open window of the current company is recorded; the temporary command lives
        // until the call ends.
        if (VehicleListWindowController* w = FindListWindow<VehicleListWindowController>(doc))
            SaveWindowRestoreInfoWithStoredCommand(w->widget(), *storedCommand());
    });
}

} // namespace centers
