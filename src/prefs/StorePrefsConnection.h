#pragma once

// The preference groups' access to a company file: the "blobs" records, the company settings and the
// company preferences object, over one store connection (not owned; it must outlive this object).

#include "prefs/PrefGroups.h"
#include "store/Object.h"

namespace store {
class TFCoreDataAccess;
}

class StorePrefsConnection final : public PrefsCompanyConnection {
public:
    explicit StorePrefsConnection(store::TFCoreDataAccess& connection) : connection_(connection) {}

    std::optional<BLOB> readBlob(int16_t recNum) override;
    bool writeBlob(int16_t recNum, const BLOB& blob) override;
    std::optional<QString> readSetting(const QString& key) override;
    bool writeSetting(const QString& key, const QString& value) override;
    void beginTransaction() override;
    bool endTransaction(bool commit) override;
    void ensurePreferences() override;
    QVariant preferencesValue(const QString& attribute) override;
    void setPreferencesValue(const QString& attribute, const QVariant& value) override;

    // The company preferences object once ensurePreferences has run.
    const store::ObjectPtr& preferences() const { return preferences_; }

private:
    bool noteWrite(bool written);

    store::TFCoreDataAccess& connection_;
    bool failedInTransaction_ = false;
    store::ObjectPtr preferences_;
};
