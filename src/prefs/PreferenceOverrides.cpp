/*
 * Lets the current user's own value of a preference win over the company's. Each property has one
 * dictionary in the user defaults keyed by user UUID: reading looks the user up in it, and setting
 * reads it, changes that one entry and writes it back whole. Without a current user, reading
 * answers the stored value and setting answers false.
 */
#include "prefs/PreferenceOverrides.h"

#include "core/base/UserDefaults.h"
#include "records/OtherEntities.h"
#include "users/UsersMgr.h"

#include <QSet>
#include <QVariantMap>

namespace {
QString currentUserUUID() {
    const auto user = UsersMgr::sharedInstance().currentUser();
    return user ? user->userUUID : QString();
}
} // namespace

// One list of per-user properties: the preferences entity's.
bool PrefIsPerUserProperty(const QString& name) {
    // The set is built once, at the first call.
    static const QSet<QString> names(OtherEntities::PreferencesMO::perUserPropertyNames().cbegin(),
                                     OtherEntities::PreferencesMO::perUserPropertyNames().cend());
    return names.contains(name);
}

QString PrefOverrideKey(const QString& name) {
    return name + QStringLiteral("Key");
}

QVariant PrefValueForPreferenceProperty(const QString& name, const QVariant& storedValue) {
    const QString uuid = currentUserUUID();
    if (!uuid.isEmpty()) {
        const QVariantMap users =
            UserDefaults::standardUserDefaults().objectForKey(PrefOverrideKey(name)).toMap();
        const auto it = users.constFind(uuid);
        // An entry wins whatever it holds, so a user's false overrides the company's true.
        if (it != users.constEnd())
            return *it;
    }
    return storedValue;
}

bool PrefSetValueForPreferenceProperty(const QString& name, const QVariant& value) {
    const QString uuid = currentUserUUID();
    if (uuid.isEmpty())
        return false;
    auto& defaults = UserDefaults::standardUserDefaults();
    QVariantMap users = defaults.objectForKey(PrefOverrideKey(name)).toMap();
    if (value.isValid())
        users.insert(uuid, value);
    else
        users.remove(uuid);
    defaults.setObject(PrefOverrideKey(name), users);
    return true;
}
