#pragma once

// A vehicle as its edit window works on it: the name rules checked before it is stored, and writing it
// (a new vehicle takes its record number; a change of the active state goes through the list).

#include "objects/EdListItem.h"

#include <QImage>
#include <QString>

class Vehicle;

namespace entries {

// Codes of the name checks.
inline constexpr int kVehicleNameBlank = -10377;
inline constexpr int kVehicleNameTooLong = -10376;
inline constexpr int kVehicleNameDuplicate = -10375;
inline constexpr int kVehicleNameMaxChars = 40;

class TFVehicle : public objects::EdListItem {
public:
    TFVehicle(qint16 itemID, store::ObjectId objectID, std::unique_ptr<Vehicle> record, bool wasActive);

    // A copy of a vehicle for an edit window (a new default vehicle when it holds none).
    static objects::EdListItemPtr makeCopy(const objects::EdListItemPtr& original,
                                           std::weak_ptr<objects::EdListItemEditController> controller);
    // A new vehicle (record number -1) with the name.
    static std::shared_ptr<TFVehicle> makeNew(const QString& name = QString());

    Vehicle* vehicleItemPtr() const;
    QString vehicleName() const;
    QString vehicleDesc() const;
    QImage vehicleImage() const;
    void setVehicleName(const QString& text);
    void setVehicleDesc(const QString& text);
    void setVehicleImage(const QImage& image);

    QString name() const override { return vehicleName(); }
    bool validate(QVariantMap& errors) override;
    bool save(EdListConnection* connection) override;

private:
    bool m_wasActive;
};

// Makes the vehicles' edit copies (once at start-up).
void VehicleEntryInstall();

} // namespace entries
