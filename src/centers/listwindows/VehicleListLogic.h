#pragma once

// The vehicle list window's logic: the vehicles as a flat list with their descriptions on one line, a
// search in the names, and Use, which hands the one selected vehicle to the open trip window.

#include "centers/listwindows/ListWindowLogic.h"

#include <functional>

namespace centers {

// A description on one row: its lines trimmed and joined with two spaces.
QString VehicleDescriptionRowText(const QString& desc);

class VehicleListLogic : public FlatListWindowLogic {
public:
    using FlatListWindowLogic::FlatListWindowLogic;

    objects::ProxyClass displayedObjectClass() const override { return objects::ProxyClass::TFVehicle; }
    int16_t displayedObjectListId() const override;
    QString displayedObjectMenuName() const override;
    QString displayedObjectMenuNamePlural() const override;
    int16_t displayedObjectPopUpResID() const override { return 15026; }
    QString layoutName() const override { return QStringLiteral("VehicleList"); }
    QString windowTitle() const override;
    // The names that contain the search text, ignoring case; the text is a bound value.
    std::optional<store::Predicate> searchFilterPredicate() const override;
    QStringList sortableKeys() const override;
    QString rowText(const EdListItem& entry) const override;
    QString rowToolTip(const EdListItem& entry) const override;
    QString hierarchicalNameKey() const override { return QStringLiteral("vehicleName"); }
    QString flatNameKey() const override { return QStringLiteral("vehicleName"); }

    // The quick report waits for the mileage reports; resorting has no meaning for vehicles.
    ListItemValidation validateAction(ListAction action) const override;
    ListItemValidation validateCommand(int tag) const override;
    // Only with exactly one vehicle selected, and only into the trip window.
    void use() override;
    // What Use does with the vehicle's record number (the trip window's, set by the window).
    void setUseVehicle(std::function<void(qint16)> use) { m_useVehicle = std::move(use); }

private:
    std::function<void(qint16)> m_useVehicle;
};

} // namespace centers
