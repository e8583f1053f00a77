#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QSettings;

// The program's user defaults: values the user's settings file stores, over defaults registered at
// start-up. Main thread only.
class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();

    // Registered defaults answer for every key that the settings file does not hold; they are never written.
    void registerDefaults(const QVariantMap& defaults);
    // The stored value, else the registered default, else an invalid value.
    QVariant objectForKey(const QString& key) const;
    // The registered default alone, whatever the settings file holds.
    QVariant registeredObjectForKey(const QString& key) const { return registered_.value(key); }
    // True when the settings file holds the key (a registered default does not count).
    bool hasStoredValue(const QString& key) const;
    bool boolForKey(const QString& key) const { return objectForKey(key).toBool(); }
    QString stringForKey(const QString& key) const { return objectForKey(key).toString(); }
    void setObject(const QString& key, const QVariant& value);
    void removeObjectForKey(const QString& key);
    // Writes pending changes to disk.
    void synchronize();

    // Keeps the settings in this file instead of the user's settings file (tests, a second profile).
    void setStorageFile(const QString& path);
    // The folder the user's other settings files belong in: the storage file's own when one was given,
    // else the one set here (tests), else the program's settings folder.
    QString settingsFolder() const;
    void setSettingsFolder(const QString& folder) { settingsFolder_ = folder; }
    // Forgets the registered defaults (tests).
    void clearRegisteredDefaults() { registered_.clear(); }

    // Makes these the defaults the core reads through its services.
    void installAsAppDefaults();

private:
    UserDefaults();
    QSettings& settings() const;

    mutable std::unique_ptr<QSettings> settings_;
    QString storageFile_;
    QString settingsFolder_;
    QVariantMap registered_;
};
