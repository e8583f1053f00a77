/*
 * Carries list records between the list engine and a company file. EdListCompanyStore loads a
 * whole list at once on the document's own connection, while an EdListCompanyConnection reads and
 * writes single records, either on that connection or on an edit connection it holds. Transactions
 * nest, and the outermost end alone records the error, rolls a failure back, clears the element
 * cache and reports the outcome. Delete counts of vanished numbers are kept in a company setting,
 * which loadList merges with the counts in the rows. Both classes keep a reference to the
 * document, so it must outlive them.
 */
#include "lists/engine/EdListCompanyStore.h"

#include "lists/engine/EdList.h"
#include "records/RecordIO.h"

#include <QDebug>

#include <algorithm>
#include <limits>

namespace {

const QString kRecNumKey = QStringLiteral("recNum");
const QString kBlobDataKey = QStringLiteral("blobData");
const QString kCompanySettings = QStringLiteral("companySettings");
// CountRecords results are compared with this value, so that a failed count is not mistaken for a
// huge number of rows.
constexpr int32_t kCountFailed = std::numeric_limits<int32_t>::max();

store::Predicate recNumIs(int32_t recNum) {
    return store::Predicate::keyEquals(QStringLiteral("recNum"), recNum);
}

// The index of an attribute of the entity, or -1.
int attributeIndex(const store::EntityDesc& entity, QStringView name) {
    const store::PropertyDesc* p = entity.property(name);
    // A relationship of that name gives -1 as well, since its index must not be used to read an
    // attribute value.
    return p && p->isAttribute() ? p->index : -1;
}

} // namespace

// ---- Delete counts kept with the company ---------------------------------------------------------------

QString EdListDeleteCountsKey(const QString& entityName) {
    return QStringLiteral("kRecNumDelCounts:") + entityName;
}

// The map is ordered, so the text lists the numbers ascending: {3: 1, 12: 2} becomes "3:1 12:2".
// EdListParseDeleteCounts reads it back.
QString EdListDeleteCountsText(const std::map<int32_t, uint8_t>& counts) {
    QStringList pairs;
    pairs.reserve(qsizetype(counts.size()));
    for (const auto& [recNum, count] : counts) {
        pairs << QStringLiteral("%1:%2").arg(recNum).arg(count);
    }
    return pairs.join(u' ');
}

// From "12:3 x 7:300" only 12 with count 3 is kept: "x" has no colon, and 300 does not fit the
// 8-bit count. When a number occurs twice, the later pair wins.
std::map<int32_t, uint8_t> EdListParseDeleteCounts(QStringView text) {
    std::map<int32_t, uint8_t> counts;
    for (QStringView pair : text.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype colon = pair.indexOf(u':');
        // Zero is refused along with -1, because a pair that starts with its colon has no number.
        if (colon <= 0) {
            continue;
        }
        bool numberOk = false;
        bool countOk = false;
        const int recNum = pair.left(colon).toInt(&numberOk);
        const int count = pair.mid(colon + 1).toInt(&countOk);
        if (numberOk && countOk && recNum > 0 && count >= 0 && count <= 255) {
            counts[recNum] = uint8_t(count);
        }
    }
    return counts;
}

// ---- Connections ----------------------------------------------------------------------------------------

EdListCompanyConnection::EdListCompanyConnection(EdListCompanyDocument& doc,
                                                 std::shared_ptr<store::TFCoreDataAccessHelper> edit)
    : doc_(doc), edit_(std::move(edit)) {}

EdListCompanyConnection::~EdListCompanyConnection() = default;

// Every store call of this class goes through here, so one object stays on one connection for its
// whole life. Without an edit connection it shares the document's connection, and with it the
// nesting level.
store::TFCoreDataAccess& EdListCompanyConnection::access() const {
    if (edit_) {
        return *edit_;
    }
    return doc_.connection();
}

int EdListCompanyConnection::level() const {
    return access().transactionNestingLevel();
}

bool EdListCompanyConnection::isMultiUser() const {
    return doc_.isMultiUser();
}

bool EdListCompanyConnection::entryHasRelated(const EdListType& list, int32_t recNum,
                                              const QString& relationship) {
    const store::ObjectPtr object =
        store::TFCoreDataAccessHelper::moForTableID(list.entityName, recNum, &access());
    return object && !object->toManyIds(relationship).isEmpty();
}

// An empty result means that no value could be read, which lets the caller tell a missing setting
// from one stored as false.
std::optional<bool> EdListCompanyConnection::readBoolSetting(const QString& key) {
    uint8_t value = 0;
    if (DBReadBOOL(access(), kCompanySettings, key, &value) != kReadFound) {
        return std::nullopt;
    }
    return value != 0;
}

bool EdListCompanyConnection::writeBoolSetting(const QString& key, bool value) {
    return DBWriteBOOL(access(), kCompanySettings, key, value) == 1;
}

void EdListCompanyConnection::beginTransaction() {
    store::BeginTransaction(access());
}

// Ends the innermost transaction, and does the closing work only when that was the outermost one.
// writeRecord and deleteRecord end their own transactions here too, so a lone write without a
// surrounding transaction gets the same error record and rollback.
bool EdListCompanyConnection::end(bool commit) {
    store::TFCoreDataAccess& c = access();
    // The level is read before EndTransaction, which lowers it: 1 here means that this end closes
    // the last open transaction.
    const bool outermost = c.transactionNestingLevel() == 1;
    const store::Error error = store::EndTransaction(c, commit);
    if (!outermost) {
        return !error.isSet();
    }
    // An end without commit has no reason of its own: whoever ended it knows why.
    lastError_ = commit && error.isSet() ? error.description() : QString();
    // Kept apart from the text, so that callers can recognise a merge conflict without reading the
    // description.
    lastConflicted_ = error.domain == store::kCocoaErrorDomain && error.code == store::codes::MergeConflict;
    if (error.isSet()) {
        // Nothing of a failed transaction may ride along with a later commit.
        c.rollback();
    }
    // The cache is emptied after success and failure alike, before outermostEnded runs, so
    // whatever that triggers does not meet elements from before the end.
    clearElementCache();
    outermostEnded(!error.isSet());
    return !error.isSet();
}

bool EdListCompanyConnection::endTransaction(bool commit) {
    // An end without a matching begin is refused here and does not reach the store.
    if (level() <= 0) {
        return false;
    }
    return end(commit);
}

void EdListCompanyConnection::setStoreShowsFailures(bool shows) {
    if (store::Context* ctx = access().managedObjectContext()) {
        if (shows) {
            // Failures are silent while the key is present, so showing them means removing it
            // rather than storing false.
            ctx->userInfo().remove(store::kShouldFailSilentlyKey);
        } else {
            ctx->userInfo().insert(store::kShouldFailSilentlyKey, true);
        }
    }
}

// Holds the stored object as it was first read, as the base for a later mergeKeptEntry. An object
// not yet saved has no stored row to compare with, and one whose row cannot be fetched is refused.
// Keeping the same number again replaces the held object.
bool EdListCompanyConnection::keepStoredEntry(const EdListType& list, int32_t recNum) {
    if (recNum <= 0) {
        return false;
    }
    store::ObjectPtr object = store::TFCoreDataAccessHelper::moForTableID(list.entityName, recNum, &access());
    if (!object || object->isInserted() || !object->fireFault()) {
        return false;
    }
    kept_[{list.entityName, recNum}] = std::move(object);
    return true;
}

// Merges an edit with what another writer has saved meanwhile. If the entry was read as name A,
// phone 1, the edit made the name B and the other writer made the phone 2, then edited comes back
// as B, 2 and stored as A, 2.
bool EdListCompanyConnection::mergeKeptEntry(const EdListType& list, int32_t recNum,
                                             EdListItemHdrType& edited, EdListItemHdrType& stored) {
    const auto it = kept_.find({list.entityName, recNum});
    // The merge uses the context as scratch space and rolls it back, which would throw away the
    // pending writes of an open transaction. Hence it runs only at level 0.
    if (it == kept_.end() || level() != 0) {
        return false;
    }
    const store::ObjectPtr& object = it->second;
    store::Context* ctx = object->context();
    // An entry another writer removed has nothing to merge with.
    if (!ctx || object->hasChanges() || CountRecords(access(), list.entityName, recNumIs(recNum)) != 1) {
        return false;
    }
    // Written over the entry as it was read, only what the edit changed since counts as a change; the
    // store's row then comes in under those changes.
    if (!DispatchObject2Entity(list.entityName, *object, edited)) {
        access().rollback();
        return false;
    }
    // Passing true keeps the pending changes and lays them over the fresh row; a plain refresh
    // would drop the edit.
    ctx->refreshObject(object, true);
    const bool merged = !object->isFault() && DispatchEntity2Object(list.entityName, *object, edited);
    // The merged values have been copied into edited by now. Rolling back strips the edit from the
    // object, so the next conversion gives the store's own values.
    access().rollback();
    clearElementCache();
    if (!merged || !DispatchEntity2Object(list.entityName, *object, stored)) {
        return false;
    }
    edited.recNum = recNum;
    stored.recNum = recNum;
    return true;
}

bool EdListCompanyConnection::getRecNum(EdListType& list, int32_t* recNum, uint8_t* delCount) {
    if (!isMultiUser()) {
        return EdListConnection::getRecNum(list, recNum, delCount);
    }
    // A shared file's numbers come from the server's pool.
    quint32 n = 0;
    quint32 count = 0;
    // The range is checked while the number is still unsigned, since a large one could turn
    // negative when narrowed to int32_t.
    if (!store::TFCoreDataAccessHelper::getRecNum(&n, &count, list.entityName) || n == 0 ||
        n > quint32(kEdListMaxRecNum)) {
        return false;
    }
    *recNum = int32_t(n);
    *delCount = uint8_t(count);
    return true;
}

bool EdListCompanyConnection::readRecord(const EdListType& list, int32_t recNum, EdListItemHdrType& into) {
    if (recNum <= 0 ||
        DBReadRecord(access(), list.entityName, uint32_t(recNum), &into, kRecNumKey) != kReadFound) {
        return false;
    }
    into.recNum = recNum;
    return true;
}

bool EdListCompanyConnection::writeRecord(const EdListType& list, int32_t recNum,
                                          const EdListItemHdrType& record) {
    if (recNum <= 0) {
        return false;
    }
    // A write of its own inside the caller's transaction: when it fails, the whole transaction fails.
    store::TFCoreDataAccess& c = access();
    store::BeginTransaction(c);
    // Stays false when the callback is not run or the conversion fails, so a row that was only
    // partly filled is not committed.
    bool converted = false;
    const int written = RecordIO::WriteWith(
        c, list.entityName, recNumIs(recNum), QVariant(qint64(recNum)), kRecNumKey,
        [&](store::Object& mo) { converted = DispatchObject2Entity(list.entityName, mo, record); });
    return end(written == 1 && converted);
}

bool EdListCompanyConnection::deleteRecord(const EdListType& list, int32_t recNum) {
    if (recNum <= 0) {
        return false;
    }
    store::TFCoreDataAccess& c = access();
    // Counting first refuses a missing entry, and a count that failed, before a transaction is
    // opened.
    const int32_t stored = CountRecords(c, list.entityName, recNumIs(recNum));
    if (stored <= 0 || stored == kCountFailed) {
        return false;
    }
    store::BeginTransaction(c);
    const store::Error error = DBDeleteRecords(c, list.entityName, recNumIs(recNum));
    return end(!error.isSet());
}

// ---- The store ------------------------------------------------------------------------------------------

EdListCompanyStore::EdListCompanyStore(EdListCompanyDocument& doc)
    : doc_(doc), utility_(std::make_unique<EdListCompanyConnection>(doc, nullptr)) {}

EdListCompanyStore::~EdListCompanyStore() = default;

// False means that the list could not be read. An entity the model lacks, or one without a recNum
// attribute, gives true with no objects. The output is reset first, so nothing of an earlier load
// remains.
bool EdListCompanyStore::loadList(const EdListType& list, EdListLoadData& out) {
    out = EdListLoadData();
    store::Context* ctx = doc_.managedObjectContext();
    if (!ctx) {
        return false;
    }
    const store::EntityDesc* entity = ctx->model().entity(list.entityName);
    if (!entity) {
        return true; // the list loads empty
    }
    out.entityExists = true;

    store::Error error;
    std::vector<store::ObjectPtr> rows = ctx->fetch(store::FetchRequest(list.entityName), &error);
    if (error.isSet()) {
        qWarning().noquote() << "lists: reading" << list.entityName << "failed:" << error.description();
        return false;
    }
    const int recNumProp = attributeIndex(*entity, kRecNumKey);
    const int deletedProp = attributeIndex(*entity, u"tfdeleted");
    const int delCountProp = attributeIndex(*entity, u"delCount");
    const int subLevelProp = attributeIndex(*entity, u"subLevel");
    if (recNumProp < 0) {
        return true;
    }
    // Parents before their children, so that whoever follows the load meets a parent first.
    if (subLevelProp >= 0) {
        // A stable sort keeps entries of the same level in the order in which they were fetched.
        std::stable_sort(rows.begin(), rows.end(), [subLevelProp](const auto& a, const auto& b) {
            return a->value(subLevelProp).toInt() < b->value(subLevelProp).toInt();
        });
    }

    RecNumIndexSet stored;
    out.objects.reserve(rows.size());
    for (const store::ObjectPtr& o : rows) {
        const qint64 recNum = o->value(recNumProp).toLongLong();
        if (recNum <= 0 || recNum > std::numeric_limits<int32_t>::max()) {
            continue;
        }
        const auto rec = int32_t(recNum);
        stored.add(rec);
        // Counts are taken before deleted entries are skipped, because a deleted row still holds
        // its number and its count.
        if (delCountProp >= 0) {
            // The record's accessors keep the low 8 bits of the stored count.
            if (const auto count = uint8_t(o->value(delCountProp).toInt() & 0xFF)) {
                out.delCounts[rec] = count;
            }
        }
        // The root and deleted entries produce no list element and do not enter the used set.
        if (rec == kEdListRootRecNum || (deletedProp >= 0 && o->value(deletedProp).toBool())) {
            continue;
        }
        std::unique_ptr<EdListItemHdrType> record = list.NewDefaultElement();
        if (!record || !DispatchEntity2Object(list.entityName, *o, *record)) {
            qWarning().noquote() << "lists: an entry of" << list.entityName << "could not be read";
            continue;
        }
        record->recNum = rec;
        out.objects.push_back({rec, std::shared_ptr<const EdListItemHdrType>(std::move(record)), o});
        out.used.add(rec);
    }

    // Every number a reference holds that no stored entry takes, above the highest used one included.
    out.free.addRange(1, kEdListMaxRecNum);
    // This goes over all rows again, not over the used set: with row 2 live and row 5 deleted,
    // used holds just 2, but neither 2 nor 5 may be handed out as free.
    for (const store::ObjectPtr& o : rows) {
        const qint64 recNum = o->value(recNumProp).toLongLong();
        if (recNum > 0 && recNum <= kEdListMaxRecNum) {
            out.free.remove(int32_t(recNum));
        }
    }
    out.free.remove(kEdListRootRecNum);

    // The counts of numbers whose entries are gone are kept with the company.
    const QString kept =
        DBReadString(doc_.connection(), kCompanySettings, EdListDeleteCountsKey(list.entityName));
    for (const auto& [recNum, count] : EdListParseDeleteCounts(kept)) {
        uint8_t& merged = out.delCounts[recNum];
        // The larger count wins: 3 in the row and 5 in the setting give 5. A number known only to
        // the setting starts from 0 and takes the setting's count.
        merged = std::max(merged, count);
    }
    return true;
}

// Having nothing to save counts as success, also when the store is closed. The error text is
// optional and is written only on failure.
bool EdListCompanyStore::saveAfterLoad(QString* error) {
    store::Context* ctx = doc_.managedObjectContext();
    if (!ctx || !ctx->hasChanges()) {
        return true;
    }
    const store::Error e = store::CommitPendingChanges(doc_.connection());
    if (e.isSet()) {
        if (error) {
            *error = e.description();
        }
        return false;
    }
    return true;
}

// Empty when the store is closed, the entity is unknown or the count fails; 0 is a real count of
// no rows.
std::optional<int64_t> EdListCompanyStore::countObjects(const QString& entity) {
    store::Context* ctx = doc_.managedObjectContext();
    if (!ctx || !ctx->model().entity(entity)) {
        return std::nullopt;
    }
    const int32_t n = CountRecords(doc_.connection(), entity, store::Predicate());
    if (n == kCountFailed) {
        return std::nullopt;
    }
    return int64_t(n);
}

std::optional<BLOB> EdListCompanyStore::readBlob(const QString& entity, int32_t recNum) {
    return ReadBLOB(doc_.connection(), entity, uint32_t(recNum), kRecNumKey, kBlobDataKey);
}

bool EdListCompanyStore::writeBlob(const QString& entity, int32_t recNum, const BLOB& blob) {
    return WriteBLOB(doc_.connection(), entity, uint32_t(recNum), blob.bytes(), blob.length(),
                     blob.byteOrder(), kRecNumKey, kBlobDataKey);
}

// The new connection owns the edit connection but only refers to the document.
std::unique_ptr<EdListConnection> EdListCompanyStore::newEditConnection() {
    std::shared_ptr<store::TFCoreDataAccessHelper> edit = store::TFCoreDataAccessHelper::newEditConnection();
    if (!edit) {
        return nullptr;
    }
    return std::make_unique<EdListCompanyConnection>(doc_, std::move(edit));
}

store::TFCoreDataAccess* EdListStoreAccess(EdListConnection* connection) {
    if (!connection) {
        EdListDocumentStore* current = EdListCurrentStore();
        connection = current ? &current->utilityConnection() : nullptr;
    }
    // The cast gives null for a null pointer too, which covers the case that no store is current.
    auto* company = dynamic_cast<EdListCompanyConnection*>(connection);
    return company ? &company->access() : nullptr;
}
