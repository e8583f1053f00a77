/*
 * Reads, writes, deletes, counts and iterates the records of a store through the managed object
 * context of a TFCoreDataAccess connection. The single-record, settings and binary functions build
 * a predicate from a key, fetch the matching objects, and copy values between them and plain
 * records or blobs. Insertions and value changes run under a WriteUndo, which is created before
 * the context is touched and finishes with the commit. Cursors instead collect predicates and sort
 * keys, build one request on the first Step, keep the fetched objects and hand them out one per
 * call. With a transaction open, a failed commit is reported but not undone here.
 */
#include "records/RecordIO.h"

#include "core/base/DebugLog.h"
#include "store/FetchedRow.h"
#include "store/Store.h"
#include "store/TFManagedObject.h"

#include <algorithm>
#include <limits>

using store::Context;
using store::Error;
using store::FetchRequest;
using store::ObjectPtr;
using store::Predicate;

namespace {

Context* contextOf(TFCoreDataAccess& c) {
    return c.managedObjectContext();
}

bool hasEntity(Context& ctx, const QString& entity) {
    return ctx.model().entity(entity) != nullptr;
}

// Reads drop the built-in group item of the item list.
void dropBuiltInItem(const QString& entity, std::vector<ObjectPtr>& objects) {
    if (entity != cItemsTableID)
        return;
    // Null entries stay in the list, so later code still has to test each pointer.
    std::erase_if(objects, [](const ObjectPtr& o) {
        return o && o->value(u"recNum").toLongLong() == kBuiltInItemRecNum;
    });
}

// The key is compared in its signed 32-bit form, the same form the write functions store. A key of
// 4294967295 is therefore searched as -1, and both sides must keep this conversion for a written
// record to be found again.
Predicate intKey(const QString& attribute, uint32_t key) {
    return Predicate::format(QStringLiteral("%K == %d"), {attribute, qint64(int32_t(key))});
}

Predicate textKey(const QString& attribute, const QString& key) {
    return Predicate::format(QStringLiteral("%K == %@"), {attribute, key});
}

// The line comes from the caller because __LINE__ expanded in here would name this function for
// every error. An unset error prints nothing, so callers may pass the result of a fetch without
// testing it first.
void logError(const Error& e, int line) {
    if (e.isSet())
        DebugPrint(
            QStringLiteral("%1 (%2:%3)").arg(e.description(), QStringLiteral(__FILE_NAME__)).arg(line));
}

// What one write changes, so that a failed commit takes back that write and nothing else: other
// changes pending on the connection stay for a later commit. Inside a store transaction nothing is
// noted, as nothing is committed before the transaction ends.
class WriteUndo {
public:
    explicit WriteUndo(TFCoreDataAccess& c) : m_conn(c), m_active(c.transactionNestingLevel() == 0) {
        Context* ctx = contextOf(c);
        // This must run before the write inserts or changes anything, as its own changes would
        // make the context look dirty. It stays false inside a transaction or without a context.
        m_cleanBefore = m_active && ctx && !ctx->hasChanges();
    }

    // Before the write changes the object: its values of these keys (all attributes and to-ones when
    // none are given).
    void changing(const ObjectPtr& o, const QStringList& keys = {}) {
        // With a clean context a rollback covers everything, so copying the old values would be
        // wasted work.
        if (!m_active || m_cleanBefore || !o)
            return;
        QVariantMap before;
        if (keys.isEmpty()) {
            for (const store::PropertyDesc& p : o->entity().properties)
                if (!p.isToMany())
                    before.insert(p.name, o->value(p.index));
        } else {
            for (const QString& k : keys)
                before.insert(k, o->value(k));
        }
        // The same object may be noted more than once; each entry holds the values as they were at
        // that moment.
        m_changed.push_back({o, std::move(before)});
    }
    // Called right after the insert, so that even a write that fails later has the new object on
    // the list to be deleted.
    void inserted(const ObjectPtr& o) {
        if (m_active && !m_cleanBefore && o)
            m_inserted.push_back(o);
    }

    // Commits the write; a failed commit with no transaction open undoes it, so that it does not reach
    // the file with some later commit.
    bool commit() {
        // The commit takes everything pending on the connection, not just this write, which is why
        // a failure needs the separate lists to tell the two apart.
        const Error e = store::CommitPendingChanges(m_conn);
        if (!e.isSet())
            return true;
        // The nesting level is read again here. Inside a transaction the changes stay in the
        // context, and what becomes of them is decided by whoever ends it.
        if (m_conn.transactionNestingLevel() == 0)
            undo();
        return false;
    }

private:
    void undo() {
        if (m_cleanBefore) {
            // Nothing else was pending: dropping everything also takes back what the converters did
            // to related objects.
            m_conn.rollback();
            return;
        }
        Context* ctx = contextOf(m_conn);
        if (!ctx)
            return;
        // Going backwards puts the oldest values in place last. If one object was noted first with
        // value 1 and then with value 2, restoring 2 and then 1 leaves the 1 it had before the
        // write.
        for (auto it = m_changed.rbegin(); it != m_changed.rend(); ++it)
            ctx->restoreValues(it->first, it->second);
        for (const ObjectPtr& o : m_inserted)
            ctx->deleteObject(o);
    }

    TFCoreDataAccess& m_conn;
    // Fixed at construction: true only when no transaction was open at that time.
    bool m_active;
    bool m_cleanBefore = false;
    // Objects with their earlier values, in the order in which they were noted.
    std::vector<std::pair<ObjectPtr, QVariantMap>> m_changed;
    std::vector<ObjectPtr> m_inserted;
};

} // namespace

// ---- Transactions and record numbers ----

// ---- Single records ----

int DBReadRecord(TFCoreDataAccess& connection, const QString& entity, DBRecordInfo* record,
                 const Predicate& predicate) {
    Context* ctx = contextOf(connection);
    // An unknown entity or an invalid predicate gives kReadFailed, so callers can tell a request
    // that could not run from kReadNotFound, where it ran and matched nothing.
    if (!ctx || !hasEntity(*ctx, entity) || !predicate.isValid())
        return kReadFailed;
    FetchRequest r(entity, predicate);
    // The built-in item never counts, so it must not take the one place of the fetch.
    r.limit = entity == cItemsTableID ? 2 : 1;
    Error e;
    std::vector<ObjectPtr> found = ctx->fetch(r, &e);
    if (e.isSet())
        return kReadFailed;
    // The check for an empty list has to come after this: a fetch that matched just the built-in
    // item counts as not found.
    dropBuiltInItem(entity, found);
    if (found.empty())
        return kReadNotFound;
    // A null record turns the call into a pure existence test; the result code is the same.
    if (record)
        DispatchEntity2Object(entity, *found.back(), *record);
    return kReadFound;
}

int DBReadRecord(TFCoreDataAccess& connection, const QString& entity, uint32_t key, DBRecordInfo* record,
                 const QString& keyAttribute) {
    return DBReadRecord(connection, entity, record, intKey(keyAttribute, key));
}

int RecordIO::WriteWith(TFCoreDataAccess& connection, const QString& entity, const Predicate& predicate,
                        const QVariant& keyValue, const QString& keyAttribute,
                        const std::function<void(store::Object&)>& convert) {
    // Finds the object to write in up to three ways, cheapest first: by the id known for its
    // record number, among the objects registered in the context, and by a fetch. If none gives an
    // object, a new one is inserted. Returns 1 when the commit succeeded and 0 otherwise.
    Context* ctx = contextOf(connection);
    if (!ctx || !hasEntity(*ctx, entity) || !predicate.isValid())
        return 0;
    ObjectPtr mo;
    // A record number can be mapped straight to an object id, which avoids running the predicate.
    // Other key attributes go on to the steps below.
    if (keyAttribute == QLatin1String("recNum")) {
        const store::ObjectId id =
            store::TFManagedObject::objectIDForRecNum(ctx->store(), quint32(keyValue.toLongLong()), entity);
        if (!id.isNull()) {
            mo = ctx->objectWithId(id);
            // The mapping may outlive the row. Firing the fault shows whether the row can still be
            // loaded; if not, the search goes on as though no id had been known.
            if (mo && mo->isFault() && !mo->fireFault())
                mo = nullptr; // its row is gone
        }
    }
    // Tried only on an edit connection that publishes its saves; there an object already
    // registered in the context is taken in place of a fetch.
    if (!mo && connection.isEditConnection() && connection.shouldPublishConnectionSave())
        mo = store::TFCoreDataAccessHelper::registeredManagedObjectForTableID(entity, predicate, *ctx);
    if (!mo) {
        // No limit is set, since a second match has to be seen to be refused. With limit 1 a key
        // shared by two records would silently write to one of them.
        FetchRequest r(entity, predicate);
        Error e;
        std::vector<ObjectPtr> found = ctx->fetch(r, &e);
        if (e.isSet()) {
            logError(e, __LINE__);
            return 0;
        }
        if (found.size() > 1)
            return 0; // the key is not unique: nothing is written
        if (!found.empty())
            mo = found.front();
    }
    // Created after the search and before the insert, so that it sees the context as it was before
    // this write.
    WriteUndo undo(connection);
    // An object whose deletion is pending cannot take the values, so a fresh one is inserted in
    // its place.
    if (!mo || mo->isDeleted()) {
        mo = ctx->insert(entity);
        if (!mo)
            return 0;
        undo.inserted(mo);
        // The key is set before the conversion so that convert already finds it on the new object.
        if (!keyAttribute.isEmpty())
            AssignIfChanged(*mo, keyValue, keyAttribute);
    } else {
        // No keys are passed because convert may touch any attribute; the undo therefore notes all
        // attributes and to-one references.
        undo.changing(mo);
    }
    convert(*mo);
    // The key wins over whatever the record held.
    if (!keyAttribute.isEmpty())
        AssignIfChanged(*mo, keyValue, keyAttribute);
    return undo.commit() ? 1 : 0;
}

int DBWriteRecord(TFCoreDataAccess& connection, const QString& entity, const DBRecordInfo& record,
                  const Predicate& predicate) {
    // An empty key attribute skips both the lookup by record number and the key assignments, so
    // the predicate alone picks the record and all values come from the conversion.
    return RecordIO::WriteWith(connection, entity, predicate, QVariant(), QString(),
                               [&](store::Object& mo) { DispatchObject2Entity(entity, mo, record); });
}

int DBWriteRecord(TFCoreDataAccess& connection, const QString& entity, uint32_t key,
                  const DBRecordInfo& record, const QString& keyAttribute) {
    // The predicate and the stored value use the same signed form of the key, so a key of
    // 4294967295 is both searched and written as -1.
    return RecordIO::WriteWith(connection, entity, intKey(keyAttribute, key), QVariant(qint64(int32_t(key))),
                               keyAttribute,
                               [&](store::Object& mo) { DispatchObject2Entity(entity, mo, record); });
}

int DBWriteRecord(TFCoreDataAccess& connection, const QString& entity, const QString& key,
                  const DBRecordInfo& record, const QString& keyAttribute) {
    return RecordIO::WriteWith(connection, entity, textKey(keyAttribute, key), QVariant(key), keyAttribute,
                               [&](store::Object& mo) { DispatchObject2Entity(entity, mo, record); });
}

store::Error DBDeleteRecords(TFCoreDataAccess& connection, const QString& entity,
                             const Predicate& predicate) {
    Context* ctx = contextOf(connection);
    if (ctx && hasEntity(*ctx, entity) && predicate.isValid()) {
        Error e;
        const std::vector<ObjectPtr> found = ctx->fetch(FetchRequest(entity, predicate), &e);
        logError(e, __LINE__);
        // This only marks the objects in the context; the commit below carries the deletions out.
        for (const ObjectPtr& o : found)
            ctx->deleteObject(o);
    }
    const Error e = store::CommitPendingChanges(connection);
    // Unlike WriteUndo, this drops everything pending on the connection, including changes made
    // before the call. With a transaction open, the error is only returned and the deletions stay
    // pending.
    if (e.isSet() && connection.transactionNestingLevel() == 0)
        connection.rollback();
    return e;
}

store::Error DBDeleteRecord(TFCoreDataAccess& connection, const QString& entity, int32_t recNum) {
    return DBDeleteRecords(connection, entity, Predicate::format(QStringLiteral("recNum == %d"), {recNum}));
}

int32_t CountRecords(TFCoreDataAccess& connection, const QString& entity, const Predicate& predicate) {
    // The largest int32 stands for a count that could not be made. Zero is not used for that, as
    // it is a valid result.
    constexpr int32_t kNotFound = std::numeric_limits<int32_t>::max();
    Context* ctx = contextOf(connection);
    if (!ctx || !hasEntity(*ctx, entity) || !predicate.isValid())
        return kNotFound;
    Error e;
    const qint64 n = ctx->count(FetchRequest(entity, predicate), &e);
    if (n < 0 || e.isSet())
        return kNotFound;
    // Clamping before the cast keeps a huge count from wrapping to a negative number: 3000000000
    // becomes 2147483647, not -1294967296.
    return int32_t(std::min<qint64>(n, kNotFound));
}

bool TableHasColumnEquals(TFCoreDataAccess& connection, const QString& entity, const QString& attribute,
                          int16_t value) {
    return CountRecords(connection, entity,
                        Predicate::format(QStringLiteral("%K == %d"), {attribute, qint64(value)})) != 0;
}

int DBUpdateColumn(TFCoreDataAccess& connection, const QString& entity, const QString& attribute,
                   int16_t oldValue, uint16_t newValue) {
    // Replaces oldValue by newValue in all matching records with a single commit. It also returns
    // 1 when nothing matched, provided the commit succeeds.
    Context* ctx = contextOf(connection);
    if (ctx && hasEntity(*ctx, entity)) {
        Error e;
        const auto found = ctx->fetch(FetchRequest(entity, Predicate::format(QStringLiteral("%K == %d"),
                                                                             {attribute, qint64(oldValue)})),
                                      &e);
        logError(e, __LINE__);
        if (e.isSet())
            return 0;
        WriteUndo undo(connection);
        for (const ObjectPtr& o : found) {
            // Only this one attribute changes, so only its old value is noted for each object.
            undo.changing(o, {attribute});
            // The unsigned argument is stored as signed 16 bits, matching the signed oldValue:
            // 65535 is written as -1 and can later be matched by passing -1.
            AssignIfChanged(*o, QVariant(qint64(int16_t(newValue))), attribute);
        }
        return undo.commit() ? 1 : 0;
    }
    return 0;
}

// ---- Company settings ----

namespace {
int readSetting(TFCoreDataAccess& c, const QString& entity, const QString& key, QString* value) {
    CompanySetting setting;
    const int rc = DBReadRecord(c, entity, &setting, textKey(QStringLiteral("key"), key));
    // The value is left untouched unless the setting was found, so callers must look at the result
    // code before using it.
    if (rc == kReadFound)
        *value = setting.value;
    return rc;
}

// 1 when the setting was committed (or is pending in an open transaction), 0 when not.
int writeSetting(TFCoreDataAccess& c, const QString& key, const QString& value) {
    Context* ctx = contextOf(c);
    if (!ctx || !hasEntity(*ctx, cCompanySettingsTableID))
        return 0;
    FetchRequest r(cCompanySettingsTableID, textKey(QStringLiteral("key"), key));
    r.limit = 1;
    Error e;
    std::vector<ObjectPtr> found = ctx->fetch(r, &e);
    ObjectPtr mo = found.empty() || e.isSet() ? nullptr : found.front();
    WriteUndo undo(c);
    if (mo && !mo->isDeleted()) {
        // An existing setting keeps its key, so only the value has to be noted for undoing.
        undo.changing(mo, {QStringLiteral("value")});
        AssignIfChanged(*mo, value, u"value");
    } else {
        mo = ctx->insert(cCompanySettingsTableID);
        if (!mo)
            return 0;
        undo.inserted(mo);
        AssignIfChanged(*mo, value, u"value");
        // A new setting needs its key as well, or the next lookup by key would miss it and insert
        // another one.
        AssignIfChanged(*mo, key, u"key");
    }
    return undo.commit() ? 1 : 0;
}

// Flags read as true from "1" (or any non-zero number) and from "YES"/"true" written by conversions.
bool textBool(const QString& text) {
    // Surrounding blanks and letter case do not matter: " yes " and "2" are true. Text that is
    // neither a known word nor a number converts to 0, so "no" is false.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    return t.toLongLong() != 0;
}
} // namespace

int DBReadLong(TFCoreDataAccess& connection, const QString& entity, const QString& key, int32_t* out) {
    QString text;
    const int rc = readSetting(connection, entity, key, &text);
    // The output is written only when the setting was found, so a default the caller put there
    // survives. Text that is not a number gives 0, still with kReadFound.
    if (rc == kReadFound && out)
        *out = int32_t(text.trimmed().toLongLong());
    return rc;
}

int DBReadBOOL(TFCoreDataAccess& connection, const QString& entity, const QString& key, uint8_t* out) {
    QString text;
    const int rc = readSetting(connection, entity, key, &text);
    // The output becomes exactly 1 or 0, whatever form the stored text has, and keeps its earlier
    // content when nothing was found.
    if (rc == kReadFound && out)
        *out = textBool(text) ? 1 : 0;
    return rc;
}

QString DBReadString(TFCoreDataAccess& connection, const QString& entity, const QString& key) {
    QString text;
    // A null string means that the setting was missing or could not be read; a setting found with
    // a null value gives EmptyText() instead.
    if (readSetting(connection, entity, key, &text) != kReadFound)
        return QString();
    return text.isNull() ? EmptyText() : text;
}

int DBWriteLong(TFCoreDataAccess& connection, const QString&, const QString& key, int32_t value) {
    // The entity argument is ignored here and in the two writers below: settings go to
    // cCompanySettingsTableID.
    return writeSetting(connection, key, QString::number(value));
}

int DBWriteBOOL(TFCoreDataAccess& connection, const QString&, const QString& key, bool value) {
    return writeSetting(connection, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int DBWriteString(TFCoreDataAccess& connection, const QString&, const QString& key, const QString& text) {
    return writeSetting(connection, key, text.isNull() ? EmptyText() : text);
}

// ---- Binary values ----

namespace {
bool writeBlob(TFCoreDataAccess& c, const QString& entity, const QVariant& key, const Predicate& p,
               const void* bytes, qsizetype length, int32_t byteOrder, const QString& keyAttribute,
               const QString& valueAttribute) {
    Context* ctx = contextOf(c);
    // A null pointer is accepted only together with length 0, which writes a blob without bytes.
    if (!ctx || !hasEntity(*ctx, entity) || length < 0 || (length > 0 && !bytes))
        return false;
    const BLOB blob(bytes, length, byteOrder);
    FetchRequest r(entity, p);
    // One match is enough here: a key that occurs twice is not refused as in WriteWith, and the
    // object the fetch returns first is written.
    r.limit = 1;
    Error e;
    std::vector<ObjectPtr> found = ctx->fetch(r, &e);
    if (e.isSet())
        return false;
    WriteUndo undo(c);
    ObjectPtr mo;
    if (found.empty() || found.front()->isDeleted()) {
        mo = ctx->insert(entity, true);
        if (!mo)
            return false;
        undo.inserted(mo);
    } else {
        mo = found.front();
        // Exactly the two attributes assigned below are noted; a further assignment would have to
        // be added here to be undone as well.
        undo.changing(mo, {keyAttribute, valueAttribute});
    }
    AssignIfChanged(*mo, key, keyAttribute);
    AssignIfChanged(*mo, RecordEntity::BlobValue(blob), valueAttribute);
    return undo.commit();
}

std::optional<BLOB> readBlob(TFCoreDataAccess& c, const QString& entity, const Predicate& p,
                             const QString& valueAttribute) {
    Context* ctx = contextOf(c);
    if (!ctx || !hasEntity(*ctx, entity))
        return std::nullopt;
    FetchRequest r(entity, p);
    r.limit = 1;
    Error e;
    std::vector<ObjectPtr> found = ctx->fetch(r, &e);
    // No match and a failed fetch both give nullopt, so the caller cannot tell them apart.
    if (e.isSet() || found.empty() || !found.back())
        return std::nullopt;
    return RecordEntity::ReadBlob(RecordEntity::ObjectSource(*found.back()), valueAttribute);
}
} // namespace

bool WriteBLOB(TFCoreDataAccess& connection, const QString& entity, const QString& key, const void* bytes,
               qsizetype length, int32_t byteOrder, const QString& keyAttribute,
               const QString& valueAttribute) {
    return writeBlob(connection, entity, key, textKey(keyAttribute, key), bytes, length, byteOrder,
                     keyAttribute, valueAttribute);
}

bool WriteBLOB(TFCoreDataAccess& connection, const QString& entity, uint32_t key, const void* bytes,
               qsizetype length, int32_t byteOrder, const QString& keyAttribute,
               const QString& valueAttribute) {
    return writeBlob(connection, entity, QVariant(qint64(int32_t(key))), intKey(keyAttribute, key), bytes,
                     length, byteOrder, keyAttribute, valueAttribute);
}

std::optional<BLOB> ReadBLOB(TFCoreDataAccess& connection, const QString& entity, const QString& key,
                             const QString& keyAttribute, const QString& valueAttribute) {
    return readBlob(connection, entity, textKey(keyAttribute, key), valueAttribute);
}

std::optional<BLOB> ReadBLOB(TFCoreDataAccess& connection, const QString& entity, uint32_t key,
                             const QString& keyAttribute, const QString& valueAttribute) {
    return readBlob(connection, entity, intKey(keyAttribute, key), valueAttribute);
}

// ---- Cursors ----

DatabaseDBKeyBase::DatabaseDBKeyBase(TFCoreDataAccess& c, const QString& entityName_, RecNumHandling handling,
                                     int32_t toRetrieve)
    : connection(c), recNumHandling(handling), entityName(entityName_), recordsToRetrieve(toRetrieve) {
    predicates.reserve(10);
    sortKeys.reserve(10);
    // Without a context or with an unknown name the entity stays null; Step then fetches nothing
    // and reports the end at once.
    if (Context* ctx = contextOf(c))
        entity = ctx->model().entity(entityName_);
}

void DatabaseDBKeyBase::AddOrderBy(const QString& key, bool ascending) {
    sortKeys.push_back(store::SortDescriptor{key, ascending, {}});
}

// Builds the request once. Sort keys, the limit and the pending-changes flag set after the first
// Step have no effect, whereas the predicates are read again when substitution variables are
// given.
void DatabaseDBKeyBase::Prepare() {
    if (prepared)
        return;
    request = FetchRequest(entityName);
    request.includesPendingChanges = includesPendingChanges;
    request.predicate = predicates.isEmpty() ? Predicate() : Predicate::andOf(predicates);
    request.sort = sortKeys;
    // Only a value of 1 becomes a limit. Asking for 5 records leaves it at 0, and the caller stops
    // stepping when it has enough.
    request.limit = recordsToRetrieve == 1 ? 1 : 0;
    prepared = true;
}

// Returns 0 when currentObject is the next record and 1 at the end or after a failed fetch. With
// three results the calls give 0, 0, 0, 1. The end does not clear currentObject, which still
// points to the last record.
int DatabaseDBKeyBase::Step() {
    Prepare();
    Context* ctx = contextOf(connection);
    const bool substituting = !substitutionVariables.isEmpty();
    if (substituting) {
        // The predicate is rebuilt from the unsubstituted list each time, so the values of an
        // earlier run do not remain in the request.
        const Predicate all = predicates.isEmpty() ? Predicate() : Predicate::andOf(predicates);
        request.predicate = all.substituted(substitutionVariables);
    }
    // Results are fetched once and then reused. New substitution variables force another fetch, so
    // one cursor can serve several keys in turn.
    if ((substituting || !results) && ctx && entity) {
        Error e;
        std::vector<ObjectPtr> fetched = ctx->fetch(request, &e);
        if (e.isSet()) {
            logError(e, __LINE__);
            // Dropping the results makes the next Step fetch again. The substitution variables are
            // kept in this case, so that attempt uses the same values.
            results.reset();
            index = 0;
        } else {
            if (substituting) {
                dropBuiltInItem(entityName, fetched);
                index = 0;
                // Must be emptied after a successful fetch; otherwise each Step would fetch again,
                // start at index 0 and return the first record forever.
                substitutionVariables.clear();
            }
            results = std::move(fetched);
            prefetchTargets();
            learnTargetRecNums();
        }
    }
    if (!results || index >= results->size())
        return 1;
    currentObject = (*results)[index++];
    return 0;
}

// Loads the objects that the results refer to through the named to-one references in a few group
// fetches, rather than one by one as they are used. A failure here is logged and does not fail
// Step.
void DatabaseDBKeyBase::prefetchTargets() {
    prefetched.clear();
    Context* ctx = contextOf(connection);
    if (!ctx || !entity || !results || prefetchKeyPaths.isEmpty())
        return;
    // Targets are read in groups whose keys the statement names one by one.
    constexpr qsizetype kPerFetch = 500;
    for (const QString& path : prefetchKeyPaths) {
        const int prop = entity->propertyIndex(path);
        // Names that are unknown or not to-one references are skipped; the test for a negative
        // index must come first, as the index is used on the property list.
        if (prop < 0 || !entity->properties[size_t(prop)].isToOne())
            continue;
        const QString& target =
            ctx->model().entities()[size_t(entity->properties[size_t(prop)].destEntity)].name;
        // Each target once; sorted, a batch's targets come without a set to find repeats in.
        std::vector<store::ObjectId> ids;
        ids.reserve(results->size());
        for (const ObjectPtr& o : *results) {
            store::ObjectId id;
            if (o && o->toOneId(prop, &id) && !id.isNull() && !id.isTemporary())
                ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        QVariantList wanted;
        for (const store::ObjectId& id : ids) {
            // A target already loaded in the context needs no fetch. One that is registered but
            // still a fault is fetched with the others.
            if (const ObjectPtr held = ctx->registeredObject(id); held && !held->isFault()) {
                prefetched.push_back(held);
                continue;
            }
            wanted.push_back(QVariant::fromValue(id));
        }
        // With 1200 wanted targets this makes three fetches, of 500, 500 and 200 ids; mid returns
        // just what is left for the last one.
        for (qsizetype at = 0; at < wanted.size(); at += kPerFetch) {
            FetchRequest r(target, Predicate::format(QStringLiteral("self IN %@"),
                                                     {QVariant(wanted.mid(at, kPerFetch))}));
            Error e;
            std::vector<ObjectPtr> some = ctx->fetch(r, &e);
            if (e.isSet()) {
                logError(e, __LINE__);
                // Ends the groups of this reference only; the next key path is still tried.
                break;
            }
            prefetched.insert(prefetched.end(), some.begin(), some.end());
        }
    }
}

// Fills the store's mapping between record numbers and object ids for the targets of the named
// references. It reads two columns per row instead of loading whole objects.
void DatabaseDBKeyBase::learnTargetRecNums() {
    Context* ctx = contextOf(connection);
    if (!ctx || !entity || !results || recNumKeyPaths.isEmpty())
        return;
    constexpr qsizetype kPerFetch = 500;
    store::RecNumMappings& numbers = ctx->store().recNumMappings();
    for (const QString& path : recNumKeyPaths) {
        const int prop = entity->propertyIndex(path);
        if (prop < 0 || !entity->properties[size_t(prop)].isToOne())
            continue;
        const store::EntityDesc& target =
            ctx->model().entities()[size_t(entity->properties[size_t(prop)].destEntity)];
        // A target entity without a record number has nothing to learn.
        if (target.recNumProp < 0)
            continue;
        std::vector<store::ObjectId> ids;
        ids.reserve(results->size());
        for (const ObjectPtr& o : *results) {
            store::ObjectId id;
            // Targets whose number is already known are left out, so repeated fetches ask only for
            // new ones; 0 means not known.
            if (o && o->toOneId(prop, &id) && !id.isNull() && !id.isTemporary() && numbers.recNumOf(id) == 0)
                ids.push_back(id);
        }
        // unique removes only neighbouring repeats, so the sort must come first: 7, 3, 7 becomes
        // 3, 7, 7 and then 3, 7.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (size_t at = 0; at < ids.size(); at += size_t(kPerFetch)) {
            QVariantList wanted;
            for (size_t i = at; i < std::min(ids.size(), at + size_t(kPerFetch)); ++i)
                wanted.push_back(QVariant::fromValue(ids[i]));
            FetchRequest r(target.name, Predicate::format(QStringLiteral("self IN %@"), {QVariant(wanted)}));
            // The order matters: the row callback reads the object id from column 0 and the record
            // number from column 1.
            r.propertiesToFetch = {QStringLiteral("objectID"), QStringLiteral("recNum")};
            Error e;
            const bool ok = store::fetchRows(
                *ctx, r,
                [&](const store::FetchedRow& row) {
                    // Only positive numbers are recorded, since 0 is the answer for an unknown
                    // target.
                    if (const int64_t n = row.integer(1); n > 0)
                        numbers.set(target.name, quint32(n), row.objectId(0));
                },
                &e);
            if (!ok) {
                logError(e, __LINE__);
                break;
            }
        }
    }
}

const std::vector<store::ObjectPtr>& DatabaseDBKeyBase::GetResults() {
    // Shared empty list, so that a valid reference can be returned when there are no results.
    static const std::vector<store::ObjectPtr> none;
    // Called for its fetch, but it also moves the cursor on by one record. The returned list still
    // holds all results, and a later Step that fetches again replaces its content.
    Step();
    return results ? *results : none;
}

uint32_t DatabaseDBKeyBase::GetRecNum() const {
    // 0 means that no record has been stepped to yet, or that the record holds no number.
    return currentObject ? uint32_t(currentObject->value(u"recNum").toLongLong()) : 0;
}

store::ObjectId DatabaseDBKeyBase::GetManagedObjectID() const {
    return currentObject ? currentObject->objectId() : store::ObjectId();
}

int DatabaseDBKeyWithPointer::Step() {
    const int rc = DatabaseDBKeyBase::Step();
    // The record is overwritten on each successful Step, so callers must copy what they want to
    // keep. At the end it still holds the values of the last object.
    if (rc == 0 && m_record && currentObject)
        DispatchEntity2Object(entityName, *currentObject, *m_record);
    return rc;
}
