/*
 * Keeps list entries, blobs, settings and deletion counts in memory and gives connections
 * transactional access to the entries. A connection collects writes and deletions in its own
 * pending map, and its reads look there before the store's tables. Ending the outermost
 * transaction hands that map to the store, which applies it and reports the inserted, updated and
 * deleted rows through didSave. Changes pending on one connection are therefore invisible to the
 * others until that commit. Blobs and settings bypass this and take effect at once.
 */
#include "lists/engine/EdListMemoryStore.h"

#include "core/base/NotificationBus.h"

EdListMemoryConnection::EdListMemoryConnection(EdListMemoryStore& store, bool editConnection, bool publishes)
    : store_(store), editConnection_(editConnection), publishes_(publishes) {}

void EdListMemoryConnection::beginTransaction() {
    ++level_;
}

// Transactions nest by counting, and one rollback at any depth dooms the whole nest. After begin,
// begin, end(false), end(true), the inner end lowers the level from 2 to 1 and sets failed_, so
// the outer end drops the pending changes and returns false despite its own true. An end without a
// begin returns false and changes nothing.
bool EdListMemoryConnection::endTransaction(bool commit) {
    if (level_ <= 0) {
        return false;
    }
    if (!commit) {
        failed_ = true;
    }
    if (--level_ > 0) {
        return !failed_;
    }
    if (failed_) {
        failed_ = false;
        pending_.clear();
        clearElementCache();
        outermostEnded(false);
        return false;
    }
    const bool committed = store_.commit(*this);
    outermostEnded(committed);
    return committed;
}

bool EdListMemoryConnection::readRecord(const EdListType& list, int32_t recNum, EdListItemHdrType& into) {
    const auto it = pending_.find({list.entityName, recNum});
    // A pending entry with a null record is a deletion, so the read fails here rather than falling
    // through to the row still in the store.
    if (it != pending_.end()) {
        return it->second.record && list.AssignRecord(into, *it->second.record);
    }
    const EdListItemHdrType* stored = store_.stored(list.entityName, recNum);
    return stored && list.AssignRecord(into, *stored);
}

bool EdListMemoryConnection::writeRecord(const EdListType& list, int32_t recNum,
                                         const EdListItemHdrType& record) {
    if (recNum <= 0) {
        return false;
    }
    std::shared_ptr<EdListItemHdrType> copy = list.NewRecordCopy(record);
    if (!copy) {
        return false;
    }
    // The key decides the number: the copy takes recNum whatever number the caller's record
    // carries.
    copy->recNum = recNum;
    pending_[{list.entityName, recNum}] = Change{std::move(copy)};
    return true;
}

bool EdListMemoryConnection::deleteRecord(const EdListType& list, int32_t recNum) {
    const std::pair<QString, int32_t> key{list.entityName, recNum};
    const auto it = pending_.find(key);
    // Existence is judged as this connection sees it: an uncommitted write can be deleted, and a
    // second deletion of the same number returns false.
    const bool exists =
        it != pending_.end() ? bool(it->second.record) : store_.stored(list.entityName, recNum) != nullptr;
    if (!exists) {
        return false;
    }
    pending_[key] = Change{nullptr};
    return true;
}

EdListMemoryStore::EdListMemoryStore()
    : didSave(EdListFollowStoreSave), utility_(std::make_unique<EdListMemoryConnection>(*this, false, true)) {
}

EdListMemoryStore::~EdListMemoryStore() = default;

// Fills a table directly, with no transaction, notice or commit count; an existing row under the
// number is replaced.
void EdListMemoryStore::put(const EdListType& list, int32_t recNum, const EdListItemHdrType& record) {
    std::shared_ptr<EdListItemHdrType> copy = list.NewRecordCopy(record);
    if (copy) {
        copy->recNum = recNum;
        tables_[list.entityName][recNum] = std::move(copy);
    }
}

// The pointer is borrowed from the table, so don't hold it across a commit or put that may replace
// or erase the row.
const EdListItemHdrType* EdListMemoryStore::stored(const QString& entity, int32_t recNum) const {
    const auto t = tables_.find(entity);
    if (t == tables_.end()) {
        return nullptr;
    }
    const auto r = t->second.find(recNum);
    return r == t->second.end() ? nullptr : r->second.get();
}

bool EdListMemoryStore::loadList(const EdListType& list, EdListLoadData& out) {
    out = EdListLoadData();
    if (missingEntities.count(list.entityName)) {
        return true;
    }
    out.entityExists = true;
    const auto& rows = tables_[list.entityName];
    RecNumIndexSet occupied;
    for (const auto& [recNum, record] : rows) {
        occupied.add(recNum);
        // A row flagged deleted is not loaded, yet its number stays taken. With row 7 live and row
        // 9 flagged, neither the root, objects and used get 7 only, while free loses both.
        if (recNum > 0 && recNum != kEdListRootRecNum && !record->GetDeleted()) {
            out.objects.push_back({recNum, record, nullptr});
            out.used.add(recNum);
        }
    }
    // Every number a reference holds that no stored object takes, above the highest used one included.
    out.free.addRange(1, kEdListMaxRecNum);
    for (const auto& [recNum, record] : rows) {
        out.free.remove(recNum);
    }
    // The root's number is withheld even when no row holds it.
    out.free.remove(kEdListRootRecNum);
    out.delCounts = delCounts_[list.entityName];
    return true;
}

// No value means the entity is missing; 0 means it exists without rows. Rows flagged deleted count
// too.
std::optional<int64_t> EdListMemoryStore::countObjects(const QString& entity) {
    if (missingEntities.count(entity)) {
        return std::nullopt;
    }
    const auto t = tables_.find(entity);
    return t == tables_.end() ? 0 : int64_t(t->second.size());
}

std::optional<BLOB> EdListMemoryStore::readBlob(const QString& entity, int32_t recNum) {
    const auto t = blobs_.find(entity);
    if (t == blobs_.end()) {
        return std::nullopt;
    }
    const auto b = t->second.find(recNum);
    return b == t->second.end() ? std::nullopt : std::optional<BLOB>(b->second);
}

bool EdListMemoryStore::writeBlob(const QString& entity, int32_t recNum, const BLOB& blob) {
    blobs_[entity][recNum] = blob;
    return true;
}

std::unique_ptr<EdListConnection> EdListMemoryStore::newEditConnection() {
    return newConnection(true, true);
}

bool EdListMemoryConnection::entryHasRelated(const EdListType& list, int32_t recNum,
                                             const QString& relationship) {
    return store_.related.count({list.entityName, recNum, relationship}) != 0;
}

std::optional<bool> EdListMemoryConnection::readBoolSetting(const QString& key) {
    const auto it = store_.boolSettings.find(key);
    return it == store_.boolSettings.end() ? std::nullopt : std::optional<bool>(it->second);
}

bool EdListMemoryConnection::writeBoolSetting(const QString& key, bool value) {
    store_.boolSettings[key] = value;
    return true;
}

std::unique_ptr<EdListMemoryConnection> EdListMemoryStore::newConnection(bool editConnection,
                                                                         bool publishes) {
    return std::make_unique<EdListMemoryConnection>(*this, editConnection, publishes);
}

bool EdListMemoryStore::commit(EdListMemoryConnection& c) {
    if (failNextCommit) {
        failNextCommit = false;
        c.pending_.clear();
        c.clearElementCache();
        return false;
    }
    EdListSaveNotice notice;
    notice.source = kNotificationSourceLocal.toString();
    for (auto& [key, change] : c.pending_) {
        auto& table = tables_[key.first];
        const auto existing = table.find(key.second);
        if (change.record) {
            // Must be determined before the assignment below, after which the row exists either
            // way.
            const bool isNew = existing == table.end();
            table[key.second] = change.record;
            (isNew ? notice.inserted : notice.updated).push_back({key.first, key.second, change.record});
        } else if (existing != table.end()) {
            // Holds the record past the erase, for the deletion count and the notice.
            auto record = existing->second;
            table.erase(existing);
            auto& count = delCounts_[key.first][key.second];
            // Continues from the higher of the two counts: with 2 kept here and 4 in the record,
            // the result is 5.
            count = uint8_t(std::max<int>(count, record->GetDelCount()) + 1);
            notice.deleted.push_back({key.first, key.second, record});
        }
    }
    // Emptied before didSave runs, so the handler finds no already applied changes pending on this
    // connection.
    c.pending_.clear();
    c.clearElementCache();
    ++commits;
    if (c.publishes_ && didSave) {
        didSave(notice);
    }
    return true;
}
