/*
 * Turns a stored or default widget collection into a plan of widgets to make, and turns live
 * widgets back into the dictionary to store. LoadSnapshotDefaults supplies a collection from the
 * program's resources; PlanSnapshotLayout sorts a collection's entries into those to make and
 * those only carried. The carried entries must be kept by the caller and handed to
 * SnapshotLayoutToSave, or the next save loses them. Reading and writing the user defaults
 * themselves is left to the caller.
 */
#include "home/SnapshotLayoutStore.h"

#include "home/SnapshotWidgetInfo.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>

namespace home {

QString SnapshotLayoutKey(const QString& userUUID) {
    return QStringLiteral("CSWidgetsSaveInfo_") + userUUID;
}

QString SnapshotFrameKey(const QString& userUUID) {
    return userUUID + QStringLiteral("_DSCSFrame");
}

ScreenClass ScreenClassForHeight(int availableHeight) {
    return availableHeight <= 800 ? ScreenClass::Small : ScreenClass::Large;
}

QString DefaultsResourceName(ScreenClass screen, const QString& roleName) {
    return (screen == ScreenClass::Small ? QStringLiteral("DSCSDefaultsSML_")
                                         : QStringLiteral("DSCSDefaultsLRG_")) +
           roleName;
}

// The catalogue is listed once, on the first call, so the resources must be registered by then.
std::optional<QByteArray> BundlePlistResource(const QString& name) {
    // Looked up among the catalogue's names, so that a role name can never lead elsewhere.
    static const QStringList names = QDir(QStringLiteral(":/bundle")).entryList(QDir::Files);
    const QString file = name + QStringLiteral(".plist");
    if (!names.contains(file))
        return std::nullopt;
    QFile f(QStringLiteral(":/bundle/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

namespace {

std::optional<QVariantMap> readDefaults(const QString& name, const SnapshotResourceLookup& lookup) {
    const std::optional<QByteArray> bytes = lookup ? lookup(name) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    const QVariant top = ReadAnyPropertyList(*bytes);
    if (top.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return top.toMap();
}

// A list keeps its order; a dictionary yields its values in key order, so widgets stored by "ID"
// come back sorted by ID, not in the order they were saved.
QVariantList collectionValues(const QVariant& collection) {
    if (collection.typeId() == QMetaType::QVariantList)
        return collection.toList();
    QVariantList out;
    if (collection.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = collection.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out.push_back(it.value());
    }
    return out;
}

} // namespace

SnapshotDefaults LoadSnapshotDefaults(ScreenClass screen, const QString& roleName,
                                      const SnapshotResourceLookup& lookup) {
    // An unreadable role list falls back to "None" just as an absent one does, but a readable one
    // without "DefaultWidgets" does not: it gives an empty layout with found set.
    std::optional<QVariantMap> plist = readDefaults(DefaultsResourceName(screen, roleName), lookup);
    if (!plist)
        plist = readDefaults(DefaultsResourceName(screen, QStringLiteral("None")), lookup);
    SnapshotDefaults defaults;
    if (!plist)
        return defaults;
    defaults.found = true;
    defaults.widgets = collectionValues(plist->value(QStringLiteral("DefaultWidgets")));
    // The upper bound is tested before toSize so that the rounding to int cannot overflow. A size
    // of 0.4 x 300 rounds to a width of 0 and is refused.
    if (const std::optional<QSizeF> size = ReadSizeString(plist->value(QStringLiteral("DefaultSize"))))
        if (size->width() <= 1e5 && size->height() <= 1e5 && !size->toSize().isEmpty())
            defaults.size = size->toSize(); // a size under a pixel keeps the default
    return defaults;
}

// An empty allowed function drops every entry; an empty registered function carries every allowed
// one. Access is tested first, so an entry the user may not see is not carried either.
SnapshotLayoutPlan PlanSnapshotLayout(const QVariant& collection, const std::function<bool(int)>& allowed,
                                      const std::function<bool(int)>& registered) {
    SnapshotLayoutPlan plan;
    for (const QVariant& entry : collectionValues(collection)) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap info = entry.toMap();
        const std::optional<int> type = ReadWidgetType(info.value(kWidgetTypeKey));
        if (!type || !allowed || !allowed(*type))
            continue;
        if (!registered || !registered(*type)) {
            // Carried entries are keyed by ID, so one without a usable ID gets a new one, also
            // written into its info; under a shared empty key they would replace one another.
            QString id = ReadWidgetID(info);
            if (id.isEmpty()) {
                id = NewWidgetID();
                info.insert(kWidgetIDKey, id);
            }
            plan.carried.insert(id, info);
            continue;
        }
        plan.widgets.push_back(std::move(info));
    }
    return plan;
}

// Widgets are inserted after the carried entries, so a widget wins over a carried entry of the
// same ID. One without a usable ID is not stored.
QVariantMap SnapshotLayoutToSave(const std::vector<QVariantMap>& widgetInfos, const QVariantMap& carried) {
    QVariantMap out = carried;
    for (const QVariantMap& info : widgetInfos) {
        const QString id = ReadWidgetID(info);
        if (!id.isEmpty())
            out.insert(id, info);
    }
    return out;
}

std::optional<QRect> ReadSnapshotFrame(const QVariant& value) {
    const std::optional<QRectF> r = ReadWidgetFrame(value);
    if (!r)
        return std::nullopt;
    return r->toRect();
}

} // namespace home
