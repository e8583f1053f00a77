/*
 * Gives a vehicle's edit window a record of its own to work on, apart from the entry shown in the
 * list. The window gets a clone or a new vehicle, changes it through the setters, and must pass
 * validate before save, since the name rules are checked there. save then adds or rewrites the
 * record, depending on whether the entry is new. The install function ties the copy maker and the
 * key reader to the vehicle kind.
 */
#include "entries/TFVehicle.h"

#include "core/base/AppServices.h"
#include "entries/EdListItemEditWindow.h"
#include "lists/engine/EdListSearch.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListVehicle.h"
#include "records/ListRecords.h"

namespace entries {

namespace {

QString loc(const char* key, const char* text) {
    // A lookup that returns the key itself or nothing counts as untranslated, and the built-in
    // text is shown instead.
    const QString localized = AppServices::localizedString(QString::fromLatin1(key));
    return localized == QLatin1String(key) || localized.isEmpty() ? QString::fromUtf8(text) : localized;
}

} // namespace

// Takes over the record; wasActive is only remembered, for save to compare with the state at that
// time.
TFVehicle::TFVehicle(qint16 itemID, store::ObjectId objectID, std::unique_ptr<Vehicle> record, bool wasActive)
    : EdListItem(objects::ProxyClass::TFVehicle, itemID, std::move(objectID)), m_wasActive(wasActive) {
    setEdListItem(std::move(record));
}

objects::EdListItemPtr TFVehicle::makeCopy(const objects::EdListItemPtr& original,
                                           std::weak_ptr<objects::EdListItemEditController> controller) {
    if (!original)
        return nullptr;
    const auto* v = dynamic_cast<const Vehicle*>(original->getEdListItemPtr());
    // The record is cloned, so edits leave the original's element alone. The original's active
    // state becomes the baseline for save.
    auto copy = std::make_shared<TFVehicle>(original->itemID(), original->managedObjectID(),
                                            v ? std::make_unique<Vehicle>(*v) : std::make_unique<Vehicle>(),
                                            original->getIsActive());
    copy->setEditWindowController(std::move(controller));
    return copy;
}

std::shared_ptr<TFVehicle> TFVehicle::makeNew(const QString& name) {
    auto record = std::make_unique<Vehicle>();
    // A null name is stored as an empty one, as in the setters, so the record holds one form of
    // "no name".
    record->vehicleName = name.isNull() ? QStringLiteral("") : name;
    return std::make_shared<TFVehicle>(qint16(-1), store::ObjectId(), std::move(record), true);
}

// Getters and setters share this accessor, so even a const vehicle hands out a writable record.
// The result is null without a vehicle element.
Vehicle* TFVehicle::vehicleItemPtr() const {
    return dynamic_cast<Vehicle*>(const_cast<EdListItemHdrType*>(getEdListItemPtr()));
}

QString TFVehicle::vehicleName() const {
    const Vehicle* v = vehicleItemPtr();
    return v ? v->vehicleName : QStringLiteral("");
}

QString TFVehicle::vehicleDesc() const {
    const Vehicle* v = vehicleItemPtr();
    return v ? v->vehicleDesc : QStringLiteral("");
}

QImage TFVehicle::vehicleImage() const {
    const Vehicle* v = vehicleItemPtr();
    return v ? v->vehicleImage : QImage();
}

void TFVehicle::setVehicleName(const QString& text) {
    if (Vehicle* v = vehicleItemPtr())
        v->vehicleName = text.isNull() ? QStringLiteral("") : text;
}

void TFVehicle::setVehicleDesc(const QString& text) {
    if (Vehicle* v = vehicleItemPtr())
        v->vehicleDesc = text.isNull() ? QStringLiteral("") : text;
}

void TFVehicle::setVehicleImage(const QImage& image) {
    if (Vehicle* v = vehicleItemPtr())
        v->vehicleImage = image;
}

bool TFVehicle::validate(QVariantMap& errors) {
    if (!EdListItem::validate(errors))
        return false;
    const QString text = vehicleName();
    // The message is the map's key and the code its value. Each use returns at once, so at most
    // one name rule is reported per call.
    auto fail = [&errors](const QString& message, int code) {
        errors.insert(message, code);
        return false;
    };
    if (text.isEmpty())
        return fail(loc("validateVehicleNameIsBlank", "A vehicle's name cannot be blank."),
                    kVehicleNameBlank);
    // The length counts characters, not UTF-16 units; it comes before the blank test.
    if (text.toUcs4().size() > kVehicleNameMaxChars)
        return fail(
            loc("validateVehicleNameIsTooLong", "A vehicle's name can be at most 40 characters long."),
            kVehicleNameTooLong);
    // Only names within the length limit get here: three spaces fail as blank, while 41 spaces
    // have already failed as too long.
    if (text.trimmed().isEmpty())
        return fail(loc("validateVehicleNameIsBlank", "A vehicle's name cannot be blank."),
                    kVehicleNameBlank);
    EdListType* list = getEdList();
    // Without a list there is nothing to compare with, and -1 counts as no duplicate.
    const int16_t other = list ? EdListFindDuplicate(list, 0, text, 0, itemID()) : int16_t(-1);
    // A hit on the vehicle's own record is no conflict, so vehicle 7 can be saved again under its
    // unchanged name.
    if (other > 0 && other != itemID())
        return fail(loc("validateVehicleNameIsDuplicate", "The name \"%1\" is already used by another %2.")
                        .arg(text, QStringLiteral("vehicle")),
                    kVehicleNameDuplicate);
    return true;
}

bool TFVehicle::save(EdListConnection* connection) {
    EdListType* list = getEdList();
    const Vehicle* v = vehicleItemPtr();
    // The base save stands last in the test, so it does not run when the list or the record is
    // missing.
    if (!list || !v || !EdListItem::save(connection))
        return false;
    if (getIsNew()) {
        // Record number 0 asks for a new record, and the result is the number it was given; zero
        // or less means failure.
        const int32_t rec = EdListWriteElement(connection, list, 0, 0, *v);
        if (rec <= 0)
            return false;
        // The number is taken over only after a successful write, so a failed one leaves the entry
        // with its old number.
        setItemID(qint16(rec));
        return true;
    }
    if (EdListWriteElement(connection, list, 0, itemID(), *v) <= 0)
        return false;
    // The active state goes through the list, after the record is written and only when it differs
    // from the state at opening.
    if (getIsActive() != m_wasActive)
        list->SetItemActive(connection, itemID(), getIsActive());
    return true;
}

void VehicleEntryInstall() {
    SetEditCopyMaker(objects::ProxyClass::TFVehicle, &TFVehicle::makeCopy);
    // The list window sorts and searches by these keys.
    objects::SetKindKeyReader(
        objects::ProxyClass::TFVehicle,
        [](const objects::EdListItem& entry, const QString& key) -> std::optional<QVariant> {
            // The cast is on the element, not the entry, so the reader also serves entries that
            // are not TFVehicle objects.
            const auto* v = dynamic_cast<const Vehicle*>(entry.getEdListItemPtr());
            if (key == QLatin1String("vehicleName"))
                return v ? QVariant(v->vehicleName) : QVariant(QString());
            if (key == QLatin1String("vehicleDesc"))
                return v ? QVariant(v->vehicleDesc) : QVariant(QString());
            // No value means that the key is not one of these two, unlike a known key without a
            // record, which gives a null text.
            return std::nullopt;
        });
}

} // namespace entries
