/*
 * Carries preference reads and writes to one store connection. Blob and setting writes pass
 * through noteWrite, which remembers a failure inside a transaction; endTransaction then turns a
 * requested commit into a rollback. Preference values go to a single store object that
 * ensurePreferences finds or creates on first use.
 */
#include "prefs/StorePrefsConnection.h"

#include "records/OtherEntities.h"
#include "records/RecordIO.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "users/UsersMgr.h"

namespace {
const QString kBlobs = QStringLiteral("blobs");
const QString kRecNum = QStringLiteral("recNum");
const QString kBlobData = QStringLiteral("blobData");
const QString kCompanySettings = QStringLiteral("companySettings");
const QString kPreferences = QStringLiteral("Preferences");
} // namespace

// The step through uint16_t stops sign extension: record -1 becomes 65535, not 4294967295.
// writeBlob converts the same way, so both reach the same record.
std::optional<BLOB> StorePrefsConnection::readBlob(int16_t recNum) {
    return ReadBLOB(connection_, kBlobs, uint32_t(uint16_t(recNum)), kRecNum, kBlobData);
}

// A write that fails inside a transaction dooms it: its end rolls back instead of committing the rest.
bool StorePrefsConnection::noteWrite(bool written) {
    if (!written && connection_.transactionNestingLevel() > 0)
        failedInTransaction_ = true;
    return written;
}

bool StorePrefsConnection::writeBlob(int16_t recNum, const BLOB& blob) {
    return noteWrite(WriteBLOB(connection_, kBlobs, uint32_t(uint16_t(recNum)), blob.bytes(), blob.length(),
                               blob.byteOrder(), kRecNum, kBlobData));
}

std::optional<QString> StorePrefsConnection::readSetting(const QString& key) {
    // A null string means there is no value; an empty but non-null one is returned as a real
    // setting.
    const QString text = DBReadString(connection_, kCompanySettings, key);
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

bool StorePrefsConnection::writeSetting(const QString& key, const QString& value) {
    return noteWrite(DBWriteString(connection_, kCompanySettings, key, value) == 1);
}

void StorePrefsConnection::beginTransaction() {
    store::TFCoreDataAccessHelper::beginTransactionWithConnection(connection_);
}

bool StorePrefsConnection::endTransaction(bool commit) {
    // Taken before the flag is cleared below. The flag is reset only at the outermost level, so a
    // failure noted in a nested transaction also makes the enclosing ones roll back.
    const bool doomed = failedInTransaction_;
    if (connection_.transactionNestingLevel() <= 1)
        failedInTransaction_ = false;
    return !store::TFCoreDataAccessHelper::endTransactionWithConnection(connection_, commit && !doomed)
                .isSet();
}

void StorePrefsConnection::ensurePreferences() {
    if (preferences_)
        return;
    store::FetchRequest request(kPreferences);
    request.limit = 1;
    auto found = connection_.managedObjectContext()->fetch(request);
    // With no stored object one is inserted, so even reading a value can add an object to the
    // context.
    preferences_ = found.empty() ? connection_.managedObjectContext()->insert(kPreferences) : found.front();
}

QVariant StorePrefsConnection::preferencesValue(const QString& attribute) {
    ensurePreferences();
    if (!preferences_)
        return QVariant();
    // A PreferencesMO looks the value up by property name itself; another kind of object is read
    // by its plain attribute.
    if (auto mo = std::dynamic_pointer_cast<OtherEntities::PreferencesMO>(preferences_))
        return mo->valueForPreferencePropertyName(attribute);
    return preferences_->value(attribute);
}

void StorePrefsConnection::setPreferencesValue(const QString& attribute, const QVariant& value) {
    ensurePreferences();
    if (!preferences_)
        return;
    auto mo = std::dynamic_pointer_cast<OtherEntities::PreferencesMO>(preferences_);
    // Without a current user there is no one to keep a per-user value for: it is the company's.
    if (mo && UsersMgr::sharedInstance().currentUser() &&
        OtherEntities::PreferencesMO::perUserPropertyNames().contains(attribute)) {
        mo->setValueForPreferencePropertyName(value, attribute);
        return;
    }
    preferences_->setValue(attribute, value);
}
