#pragma once

// Record I/O over the company store: read, write, delete and count records by entity name and key on
// a store connection; company settings as key/value records; binary values under a key; cursors over
// an entity; and the record-number pools of the open document.
//
// Writes commit through the connection, so a write inside an open store transaction reaches the file
// only when the outermost transaction ends with commit. A write outside any transaction whose commit
// fails is taken back, so it cannot slip into a later commit; other changes pending on the connection
// stay. Inside a transaction a write answers success and the end of the transaction tells the outcome.

#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "store/Predicate.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

using store::TFCoreDataAccess;

// ---- Company-setting keys ----

inline const QString cCompanyUUIDKey = QStringLiteral("companyUUID");
inline const QString cCompanyNameKey = QStringLiteral("companyName");
inline const QString cMainCalendarUUIDKey = QStringLiteral("mainCalendarUUIDKey");
inline const QString cContactSyncUniqueIDKey = QStringLiteral("cContactSyncUniqueID");
inline const QString cPayrollChoiceKey = QStringLiteral("cPayrollChoiceKey");
inline const QString cAutoCalculatePaymentsKey = QStringLiteral("cAutoCalculatePayments");
inline const QString cCompanyAutoIncrGenJrlKey = QStringLiteral("cCompanyAutoIncrGenJrlKey");
inline const QString cListHideInactiveBaseKey = QStringLiteral("hideInactiveItemsSetting.");
inline const QString cConvertedFromCIndexKey = QStringLiteral("cConvertedFromCIndex");
inline const QString cWasRoundTrippedKey = QStringLiteral("cWasRoundTripped");
inline const QString cDidAddTemplateRecNumToMastersTableKey =
    QStringLiteral("cDidAddTemplateRecNumToMastersTable");
inline const QString cAppPackageContainsNewTemplatesKey = QStringLiteral("cAppPackageContainsNewTemplates");
inline const QString cEstimateTemplatesNeedFixingKey = QStringLiteral("cEstimateTemplatesNeedFixing");
inline const QString cSalesReceiptTemplatesNeedFixingKey = QStringLiteral("cSalesReceiptTemplatesNeedFixing");
inline const QString cDidUpdatePreviousVersionSchemaKey =
    QStringLiteral("cDidUpdatePreviousVersionSchemaKey");
inline const QString cFormTemplatesNeedResaving = QStringLiteral("cFormTemplatesNeedResaving");
inline const QString cDidFixNotePads = QStringLiteral("cDidFixNotePads");
inline const QString cDidFixCCTransInfo = QStringLiteral("cDidFixCCTransInfo");
inline const QString cDidCopyShippingData = QStringLiteral("cDidCopyShippingData");
inline const QString cDidAddDefaultRenamingRules = QStringLiteral("cDidAddDefaultRenamingRules");
inline const QString cDidFixMileageTripBillingInfo = QStringLiteral("cDidFixMileageTripBillingInfo");
// Set once the default mileage rates went into the file: a table the user emptied stays empty.
inline const QString cDidInsertDefaultMileageRates = QStringLiteral("cDidInsertDefaultMileageRates");
inline const QString cDidFixMakeDepositDefaultAccount = QStringLiteral("cDidFixMakeDepositDefaultAccount");
inline const QString cCompanyStreetAddressKey = QStringLiteral("cCompanyStreetAddress");
inline const QString cCompanyCityKey = QStringLiteral("cCompanyCity");
inline const QString cCompanyStateKey = QStringLiteral("cCompanyState");
inline const QString cCompanyZipKey = QStringLiteral("cCompanyZip");
inline const QString cCompanyContactNameKey = QStringLiteral("cCompanyContactName");
inline const QString cCompanyContactPhoneKey = QStringLiteral("cCompanyContactPhone");
inline const QString cCompanyContactFaxKey = QStringLiteral("cCompanyContactFax");
inline const QString cCompanyContactEmailKey = QStringLiteral("cCompanyContactEmail");
inline const QString cCompanyContactSSNKey = QStringLiteral("cCompanyContactSSN");
inline const QString cCompanyContactFinalRetKey = QStringLiteral("cCompanyContactFinalRet");

// The hide-inactive setting of a list ("hideInactiveItemsSetting." and the list id).
inline QString ListHideInactiveKey(int listId) {
    return cListHideInactiveBaseKey + QString::number(listId);
}

// The record number of the built-in group item, left out of every read of "items".
inline constexpr int32_t kBuiltInItemRecNum = 32001;

// ---- Transactions and record numbers ----

// BeginTransaction, EndTransaction and CommitPendingChanges are the store's (store/TFCoreDataAccessHelper.h);
// argument lookup finds them for every connection.
using store::BeginTransaction;
using store::CommitPendingChanges;
using store::EndTransaction;

// The record-number pools (GetNextRecNum, PeekNextRecNum, SetNextRecNum, GetNewRecordID, PeekNewRecordID)
// are the company document's (app/TFCompanyFileDoc.h).

inline bool IsDataFileNative() {
    return true;
}

// ---- Single records ----

inline constexpr int kReadFound = 0;
inline constexpr int kReadNotFound = 1;
inline constexpr int kReadFailed = 5;

// 0 when an object matched and the record was filled, 1 when none matched, 5 when the fetch failed.
int DBReadRecord(TFCoreDataAccess& connection, const QString& entity, DBRecordInfo* record,
                 const store::Predicate& predicate);
int DBReadRecord(TFCoreDataAccess& connection, const QString& entity, uint32_t key, DBRecordInfo* record,
                 const QString& keyAttribute);

// 1 on success, 0 on failure (more than one match, or a failed commit).
int DBWriteRecord(TFCoreDataAccess& connection, const QString& entity, const DBRecordInfo& record,
                  const store::Predicate& predicate);
int DBWriteRecord(TFCoreDataAccess& connection, const QString& entity, uint32_t key,
                  const DBRecordInfo& record, const QString& keyAttribute);
int DBWriteRecord(TFCoreDataAccess& connection, const QString& entity, const QString& key,
                  const DBRecordInfo& record, const QString& keyAttribute);

namespace RecordIO {
// The write routine all forms share: find (or make) the object and let `convert` copy into it.
int WriteWith(TFCoreDataAccess& connection, const QString& entity, const store::Predicate& predicate,
              const QVariant& keyValue, const QString& keyAttribute,
              const std::function<void(store::Object&)>& convert);
} // namespace RecordIO

// Records held as objects of a class (online-banking settings, calendar settings, window states, links).
template <class R>
int DBWriteRecordObject(TFCoreDataAccess& connection, const QString& entity, uint32_t key, const R& object,
                        const QString& keyAttribute) {
    return RecordIO::WriteWith(
        connection, entity,
        store::Predicate::format(QStringLiteral("%K == %d"), {keyAttribute, qint64(int32_t(key))}),
        QVariant(qint64(int32_t(key))), keyAttribute, [&](store::Object& mo) { Object2Entity(object, mo); });
}

store::Error DBDeleteRecords(TFCoreDataAccess& connection, const QString& entity,
                             const store::Predicate& predicate);
store::Error DBDeleteRecord(TFCoreDataAccess& connection, const QString& entity, int32_t recNum);
// The number of matching objects; a failed count gives 2,147,483,647.
int32_t CountRecords(TFCoreDataAccess& connection, const QString& entity, const store::Predicate& predicate);
bool TableHasColumnEquals(TFCoreDataAccess& connection, const QString& entity, const QString& attribute,
                          int16_t value);
// Sets the attribute of every object whose value is oldValue to newValue; 1 when committed, 0 when not.
int DBUpdateColumn(TFCoreDataAccess& connection, const QString& entity, const QString& attribute,
                   int16_t oldValue, uint16_t newValue);

// ---- Company settings ----

int DBReadLong(TFCoreDataAccess& connection, const QString& entity, const QString& key, int32_t* out);
int DBReadBOOL(TFCoreDataAccess& connection, const QString& entity, const QString& key, uint8_t* out);
// The value text, or a null string when the read did not find it.
QString DBReadString(TFCoreDataAccess& connection, const QString& entity, const QString& key);
// 1 when the value was committed, 0 when not (the entity argument is not used: always "companySettings").
int DBWriteLong(TFCoreDataAccess& connection, const QString& entity, const QString& key, int32_t value);
int DBWriteBOOL(TFCoreDataAccess& connection, const QString& entity, const QString& key, bool value);
int DBWriteString(TFCoreDataAccess& connection, const QString& entity, const QString& key,
                  const QString& text);

// ---- Binary values ----

bool WriteBLOB(TFCoreDataAccess& connection, const QString& entity, const QString& key, const void* bytes,
               qsizetype length, int32_t byteOrder, const QString& keyAttribute,
               const QString& valueAttribute);
bool WriteBLOB(TFCoreDataAccess& connection, const QString& entity, uint32_t key, const void* bytes,
               qsizetype length, int32_t byteOrder, const QString& keyAttribute,
               const QString& valueAttribute);
std::optional<BLOB> ReadBLOB(TFCoreDataAccess& connection, const QString& entity, const QString& key,
                             const QString& keyAttribute, const QString& valueAttribute);
std::optional<BLOB> ReadBLOB(TFCoreDataAccess& connection, const QString& entity, uint32_t key,
                             const QString& keyAttribute, const QString& valueAttribute);

// ---- Cursors ----

enum RecNumHandling : int32_t { kRecNumFillsRecord = 1, kRecNumKeyed = 2 };

// A reusable fetch over one entity: callers add predicates (joined with AND), sort keys and flags,
// then step. It fetches once, on its first step, and again only when substitution variables are set.
class DatabaseDBKeyBase {
public:
    DatabaseDBKeyBase(TFCoreDataAccess& connection, const QString& entity, RecNumHandling handling,
                      int32_t recordsToRetrieve);
    virtual ~DatabaseDBKeyBase() = default;
    DatabaseDBKeyBase(const DatabaseDBKeyBase&) = delete;
    DatabaseDBKeyBase& operator=(const DatabaseDBKeyBase&) = delete;

    void AddOrderBy(const QString& key, bool ascending = true);
    void SetIncludesPendingChanges(bool on) { includesPendingChanges = on; }
    void SetIncludesPropertyValues(bool on) { includesPropertyValues = on; }
    // To-ones whose targets each fetch loads along (in a few fetches, not one per object), held as
    // long as the results.
    void SetRelationshipKeyPathsForPrefetching(const QStringList& paths) { prefetchKeyPaths = paths; }
    // To-ones whose targets only need their record numbers: each fetch learns the numbers not yet known
    // in a few narrow reads, and loads no target.
    void SetRelationshipKeyPathsForRecNums(const QStringList& paths) { recNumKeyPaths = paths; }

    void Prepare();
    // 0 when it moved to the next object, 1 at the end.
    virtual int Step();
    const std::vector<store::ObjectPtr>& GetResults();
    uint32_t GetRecNum() const;
    store::ObjectId GetManagedObjectID() const;
    const store::ObjectPtr& current() const { return currentObject; }

    // Filled by callers.
    QList<store::Predicate> predicates;
    QVariantMap substitutionVariables;

protected:
    TFCoreDataAccess& connection;
    bool prepared = false;
    RecNumHandling recNumHandling;
    QString entityName;
    store::ObjectPtr currentObject;
    const store::EntityDesc* entity = nullptr;
    store::FetchRequest request;
    QList<store::SortDescriptor> sortKeys;
    std::optional<std::vector<store::ObjectPtr>> results;
    uint32_t index = 0;
    int32_t recordsToRetrieve = 0;
    QStringList prefetchKeyPaths;
    std::vector<store::ObjectPtr> prefetched;
    QStringList recNumKeyPaths;
    void prefetchTargets();
    void learnTargetRecNums();
    bool includesPropertyValues = false;
    bool includesPendingChanges = true;
};

class DatabaseDBKeyWithRecNum : public DatabaseDBKeyBase {
public:
    DatabaseDBKeyWithRecNum(TFCoreDataAccess& connection, const QString& entity,
                            int32_t recordsToRetrieve = 0)
        : DatabaseDBKeyBase(connection, entity, kRecNumKeyed, recordsToRetrieve) {}
};

// A cursor that fills the caller's record from each object it reaches.
class DatabaseDBKeyWithPointer : public DatabaseDBKeyBase {
public:
    DatabaseDBKeyWithPointer(TFCoreDataAccess& connection, const QString& entity, DBRecordInfo* record,
                             int32_t recordsToRetrieve = 0, RecNumHandling handling = kRecNumFillsRecord)
        : DatabaseDBKeyBase(connection, entity, handling, recordsToRetrieve), m_record(record) {}
    int Step() override;

private:
    DBRecordInfo* m_record;
};

class DatabaseEnumerator {
public:
    DatabaseEnumerator(TFCoreDataAccess& connection, const QString& tableID, int32_t recordsToRetrieve = 0)
        : m_db(std::make_unique<DatabaseDBKeyWithRecNum>(connection, tableID, recordsToRetrieve)),
          m_tableID(tableID) {}
    int fetch() { return m_db->Step(); }
    const std::vector<store::ObjectPtr>& results() { return m_db->GetResults(); }
    void addOrderBy(const QString& key, bool ascending = true) { m_db->AddOrderBy(key, ascending); }
    DatabaseDBKeyWithRecNum& db() { return *m_db; }
    const QString& tableID() const { return m_tableID; }

private:
    std::unique_ptr<DatabaseDBKeyWithRecNum> m_db;
    QString m_tableID;
};
