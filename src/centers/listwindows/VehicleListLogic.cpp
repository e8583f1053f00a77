/*
 * Serves the vehicle list window: titles, search and sort by the vehicle's own keys, and the rules
 * for its actions. Quick report and use both need exactly one selected vehicle. Use also depends
 * on a callback, which receives the chosen vehicle's ID; without it the action stays disabled.
 */
#include "centers/listwindows/VehicleListLogic.h"

#include "core/base/AppServices.h"
#include "lists/engine/EdListTypes.h"
#include "records/ListRecords.h"

#include <QRegularExpression>

namespace centers {

namespace {

QString loc(const char* text) {
    return AppServices::localizedString(QString::fromUtf8(text));
}

// Null when the entry carries no vehicle record; the row then shows the entry's own name.
const Vehicle* vehicleOf(const EdListItem& entry) {
    return dynamic_cast<const Vehicle*>(entry.getEdListItemPtr());
}

} // namespace

QString VehicleDescriptionRowText(const QString& desc) {
    return OneLineRowText(desc);
}

int16_t VehicleListLogic::displayedObjectListId() const {
    return kVehiclesListID;
}

QString VehicleListLogic::displayedObjectMenuName() const {
    return loc("Vehicle");
}

QString VehicleListLogic::displayedObjectMenuNamePlural() const {
    return loc("Vehicles");
}

QString VehicleListLogic::windowTitle() const {
    return loc("Vehicle List");
}

std::optional<store::Predicate> VehicleListLogic::searchFilterPredicate() const {
    if (searchString().isEmpty())
        return std::nullopt;
    return store::Predicate::format(QStringLiteral("%K contains[c] %@"),
                                    {QStringLiteral("vehicleName"), searchString()});
}

QStringList VehicleListLogic::sortableKeys() const {
    return {QStringLiteral("vehicleName"), QStringLiteral("vehicleDesc")};
}

QString VehicleListLogic::rowText(const EdListItem& entry) const {
    const Vehicle* v = vehicleOf(entry);
    return v ? v->vehicleName : entry.name();
}

QString VehicleListLogic::rowToolTip(const EdListItem& entry) const {
    return rowText(entry);
}

ListItemValidation VehicleListLogic::validateAction(ListAction action) const {
    if (action == ListAction::QuickReport) {
        // The mileage summary of one vehicle.
        ListItemValidation v;
        v.enabled = selectedItems().size() == 1;
        return v;
    }
    if (action == ListAction::Use) {
        ListItemValidation v;
        // The callback is tested as well as the selection: one selected vehicle with no callback
        // set still leaves the action off.
        v.enabled = selectedItems().size() == 1 && m_useVehicle;
        return v;
    }
    return ListWindowLogic::validateAction(action);
}

ListItemValidation VehicleListLogic::validateCommand(int tag) const {
    // The menu command takes its answer from the action, so the two cannot disagree.
    if (tag == ListCmd::QuickReport)
        return validateAction(ListAction::QuickReport);
    if (tag == ListCmd::Resort)
        return {};
    return ListWindowLogic::validateCommand(tag);
}

void VehicleListLogic::use() {
    // Repeats the conditions of validateAction for direct calls and adds a null check. The size
    // test must come first, because front() on an empty vector is undefined.
    if (selectedItems().size() != 1 || !selectedItems().front() || !m_useVehicle)
        return;
    m_useVehicle(selectedItems().front()->itemID());
}

} // namespace centers
