#pragma once

// The vehicle list (list 21): the company's vehicles whose trips are logged for mileage, flat, ordered by
// name. A vehicle has a name, a description and a picture; one that any trip uses cannot be deleted.

#include "lists/engine/EdList.h"
#include "records/ListRecords.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

struct VehicleEdit : EdListViewEditBase {
    QString name;
    QString desc;
    QImage image; // takes no part in the comparison
    uint8_t inactive = 0;
    bool operator==(const VehicleEdit& o) const {
        return name == o.name && desc == o.desc && inactive == o.inactive;
    }
};

// Warnings (group 2000): a trip uses the vehicle; a vehicle of the typed name exists.
inline constexpr int16_t kVehicleWarnUsedByTrip = 934;
inline constexpr int16_t kVehicleWarnNameExists = 935;
// Bytes of the legacy name buffer (with its terminating zero) and of the pop-up row's columns.
inline constexpr int kVehicleNameBytes = 31;
inline constexpr int kVehiclePopupNameBytes = 30;
inline constexpr int kVehiclePopupDescBytes = 255;

class VehicleEdList : public EdListTemplate<Vehicle, VehicleEdit> {
public:
    VehicleEdList();

    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override;
    QString RecordName(const EdListItemHdrType& record) const override;
    // A new vehicle for a name typed into a list field: the record number saved, 0 when cancelled, -1
    // when no window could open.
    int16_t SetUpItem(const QString& text, QObject* window, int16_t view, int32_t value) override;
    // Deletes, in one store transaction, the vehicles that nothing marked used; false when the commit failed.
    bool Purge(EdListConnection* connection, std::vector<EdListPurge>& purges, const DateType& date) override;

private:
    QByteArray rowBuffer_;
};

// The text cut to at most `maxBytes` bytes of UTF-8, never inside a character.
QString VehicleCutUtf8(const QString& text, int maxBytes);
// A description on one line: every carriage return and line feed becomes a space.
QString VehicleOneLineDesc(const QString& desc);

// Whether any trip names the vehicle; a count that fails reads as in use.
bool VehicleUsedInVehicleTrip(EdListConnection* connection, int16_t vehicle);

// What the windows of the vehicles fill in at start-up.
struct VehicleListHooks {
    // Opens the vehicle's window (0: a new vehicle).
    std::function<void(int16_t recNum)> editItem;
    // Opens a new vehicle with the typed name modally: the record number saved, 0 when cancelled.
    std::function<int16_t(const QString& name)> setUpModally;
};
VehicleListHooks& VehicleHooks();

std::unique_ptr<EdListType> makeVehicleList();
VehicleEdList* gpVehicleList();
