/*
 * Answers settings from two layers: values stored in an INI file through QSettings, and registered
 * defaults held in memory for keys with nothing stored. The QSettings object is made on first use,
 * and changing the storage file discards it so that the next access opens the new one.
 * installAsAppDefaults lets AppServices read through the same two layers.
 */
#include "core/UserDefaults.h"

#include "core/AppServices.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults() = default;

QSettings& UserDefaults::settings() const {
    if (!settings_) {
        settings_ =
            storageFile_.isEmpty()
                ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                              QStringLiteral("Tallyfold"), QStringLiteral("Tallyfold"))
                : std::make_unique<QSettings>(storageFile_, QSettings::IniFormat);
    }
    return *settings_;
}

void UserDefaults::setStorageFile(const QString& path) {
    // Pending writes must reach the old file before its settings object goes.
    if (settings_)
        settings_->sync();
    settings_.reset();
    storageFile_ = path;
}

QString UserDefaults::settingsFolder() const {
    // An explicit storage file decides the folder ahead of settingsFolder_; the platform's
    // location comes last.
    if (!storageFile_.isEmpty())
        return QFileInfo(storageFile_).absolutePath();
    if (!settingsFolder_.isEmpty())
        return settingsFolder_;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        registered_.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString& key) const {
    const QVariant stored = settings().value(key);
    // A stored false or empty text is still valid and hides the registered value.
    return stored.isValid() ? stored : registered_.value(key);
}

bool UserDefaults::hasStoredValue(const QString& key) const {
    return settings().contains(key);
}

void UserDefaults::setObject(const QString& key, const QVariant& value) {
    // Every write makes the settings rewrite and flush the whole file at the next turn of the event loop:
    // a value stored already is left alone.
    const QVariant stored = settings().value(key);
    // QVariant equality converts between number types, so the types are compared first: an int 1
    // still replaces a stored double 1.0.
    if (stored.isValid() && stored.metaType() == value.metaType() && stored == value)
        return;
    settings().setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString& key) {
    settings().remove(key);
}

void UserDefaults::synchronize() {
    settings().sync();
}

void UserDefaults::installAsAppDefaults() {
    // The reader holds a bare pointer to this object, so it must be replaced before the object is
    // destroyed.
    AppServices::setUserDefaultsReader([this](const QString& key) { return objectForKey(key); });
}
