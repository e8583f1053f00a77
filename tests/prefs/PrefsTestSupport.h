/*
 * Supplies what the preference tests share: a company connection held in memory and a fixture that
 * isolates each test. The connection works on a private copy of its Disk and writes it back when
 * the outermost transaction commits, so a test can close and reopen a file by making another
 * connection. The fixture swaps in a fresh live preference object and a temporary defaults file,
 * then puts the saved object back and removes the providers and the user.
 */
#pragma once

#include "core/base/UserDefaults.h"
#include "prefs/PrefGroups.h"
#include "prefs/PreferenceOverrides.h"
#include "prefs/Prefs.h"
#include "users/UsersMgr.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

// A company file's preference storage in memory. Closing and reopening the file is a new connection over
// the same Disk; only committed writes reach it.
class MemoryPrefsConnection : public PrefsCompanyConnection {
public:
    struct Disk {
        std::map<int16_t, BLOB> blobs;
        QHash<QString, QString> settings;
        bool hasPreferences = false;
        QVariantMap preferences;
    };

    // Takes the whole disk as it stands now; a later commit by another connection is not seen here
    // until a rollback reloads it. The disk is not owned and must outlive the connection.
    explicit MemoryPrefsConnection(Disk* disk) : disk_(disk), pending_(*disk) {}

    // Reads the pending copy, so a connection sees its own uncommitted writes. A record that is
    // absent gives nullopt, which differs from an empty one.
    std::optional<BLOB> readBlob(int16_t recNum) override {
        const auto it = pending_.blobs.find(recNum);
        return it == pending_.blobs.end() ? std::nullopt : std::optional<BLOB>(it->second);
    }
    bool writeBlob(int16_t recNum, const BLOB& blob) override {
        pending_.blobs[recNum] = blob;
        return true;
    }
    std::optional<QString> readSetting(const QString& key) override {
        const auto it = pending_.settings.constFind(key);
        return it == pending_.settings.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    bool writeSetting(const QString& key, const QString& value) override {
        pending_.settings.insert(key, value);
        return true;
    }
    void beginTransaction() override { ++depth_; }
    // Transactions nest. After two begins the first end brings the depth to 1 and moves nothing;
    // the second reaches 0, and its flag decides between writing the pending copy to the disk and
    // dropping it.
    bool endTransaction(bool commit) override {
        if (--depth_ == 0) {
            if (commit && !failCommit)
                *disk_ = pending_;
            else
                pending_ = *disk_;
        }
        // With failCommit set, each level reports failure, inner ends included.
        return !failCommit;
    }
    void ensurePreferences() override {
        ++ensureCalls;
        pending_.hasPreferences = true;
    }
    // As the entity's accessors: per-user properties answer and keep the current user's own value.
    QVariant preferencesValue(const QString& attribute) override {
        const QVariant stored = pending_.preferences.value(attribute);
        return PrefIsPerUserProperty(attribute) ? PrefValueForPreferenceProperty(attribute, stored) : stored;
    }
    void setPreferencesValue(const QString& attribute, const QVariant& value) override {
        // A per-user value is offered to the current user first and is kept with the file when
        // that call answers false. Other properties go straight to the file.
        if (!PrefIsPerUserProperty(attribute) || !PrefSetValueForPreferenceProperty(attribute, value))
            pending_.preferences.insert(attribute, value);
    }

    // Set by a test to make the next outermost end discard the pending writes, as a file that
    // refuses the commit would.
    bool failCommit = false;
    int ensureCalls = 0;

private:
    Disk* disk_;
    Disk pending_;
    int depth_ = 0;
};

// Each test keeps its user defaults in a file of its own and leaves the live preference object as found.
class PrefsTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir_.filePath(QStringLiteral("defaults.ini")));
        // The live object has to be fetched before it is replaced, or TearDown would have nothing
        // to put back.
        saved_ = PrefSharedPref();
        PrefSetPref(std::make_shared<Prefs>());
    }
    void TearDown() override {
        PrefsSetConnectionProvider({});
        Prefs::setCompanyIdentityProvider({});
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        PrefSetPref(saved_);
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    // The user gets nothing but an identifier, and stays current until TearDown or another call
    // changes it.
    static void logIn(const QString& uuid) {
        auto user = std::make_shared<TFUserMO>();
        user->userUUID = uuid;
        UsersMgr::sharedInstance().setCurrentUser(user);
    }

    QTemporaryDir dir_;
    std::shared_ptr<Prefs> saved_;
};
