#pragma once

// What the list engine needs of the company store: a connection that reads, writes and deletes list
// records by list and record number inside nested store transactions, the load of one list, counts and
// the custom-field blobs; and the store hooks through which every published save reaches the lists.
//
// EdListCompanyStore.h holds the implementation over an open company file; EdListMemoryStore.h an
// in-memory one.

#include "records/BLOB.h"
#include "records/RecordBase.h"
#include "users/RecNumIndexSet.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class EdListType;

namespace store {
class Object;
}

// A store connection as the list engine uses it.
class EdListConnection {
public:
    EdListConnection() = default;
    EdListConnection(const EdListConnection&) = delete;
    EdListConnection& operator=(const EdListConnection&) = delete;
    virtual ~EdListConnection();

    // Nested store transactions: only the end that brings the level back to 0 with commit writes the
    // store; an end without commit fails the whole outermost transaction. True when the end succeeded.
    virtual void beginTransaction() = 0;
    virtual bool endTransaction(bool commit) = 0;

    // A record number and delete count for a new entry of the list: by default the lowest of the list's
    // free numbers; a multi-user connection asks the server's pool. False when none is left.
    virtual bool getRecNum(EdListType& list, int32_t* recNum, uint8_t* delCount);

    // Reads the stored record (as this connection sees it) into `into`, a default record of the list's
    // kind. False when the store holds none.
    virtual bool readRecord(const EdListType& list, int32_t recNum, EdListItemHdrType& into) = 0;
    // Inserts or updates the record under the record number. False when it could not be written.
    virtual bool writeRecord(const EdListType& list, int32_t recNum, const EdListItemHdrType& record) = 0;
    // Deletes the stored record. False when there is none or it could not be deleted.
    virtual bool deleteRecord(const EdListType& list, int32_t recNum) = 0;

    virtual bool isMultiUser() const { return false; }

    // An edit that writes a stored entry back keeps it as read now, so that its write fails (the end
    // conflicted) when another writer changed the entry in between. False when nothing is kept.
    virtual bool keepStoredEntry(const EdListType& list, int32_t recNum) { return false; }
    // Brings a kept entry up to what the store holds now: `edited` keeps the values it changed since the
    // entry was read and takes the store's for the others; `stored` gets the store's entry. The entry
    // stays kept at its new version. False (nothing changed) when the entry is not kept or not stored.
    virtual bool mergeKeptEntry(const EdListType& list, int32_t recNum, EdListItemHdrType& edited,
                                EdListItemHdrType& stored) {
        return false;
    }
    // The last outermost end that failed: its reason, and whether it failed on an entry another writer
    // changed. Cleared by the next outermost end.
    virtual QString lastEndError() const { return {}; }
    virtual bool lastEndConflicted() const { return false; }
    // A caller that tells the user of its failed ends itself keeps the store from telling them too.
    virtual void setStoreShowsFailures(bool shows) {}

    // Whether the stored entry's to-many relationship (transactions, memorized transactions ...) holds
    // anything: the entry is in use. False when the store holds no such entry.
    virtual bool entryHasRelated(const EdListType& list, int32_t recNum, const QString& relationship) {
        return false;
    }
    // A company setting of kind true/false; none when it is not stored.
    virtual std::optional<bool> readBoolSetting(const QString& key) { return std::nullopt; }
    // True when the setting was written (inside an open transaction: when the write was taken).
    virtual bool writeBoolSetting(const QString& key, bool value) { return false; }

    // Edit connections keep their own copies of the elements they read and write, so that an edit shows
    // its changes before the commit; the document's main connection keeps none and uses the lists' own.
    virtual bool keepsElementCache() const { return false; }
    EdListItemHdrType* cachedElement(int16_t listId, int16_t recNum) const;
    EdListItemHdrType* setCachedElement(int16_t listId, int16_t recNum,
                                        std::unique_ptr<EdListItemHdrType> element);
    void clearElementCache() { cache_.clear(); }

    // Work that belongs to the outermost commit (calendar tasks): it runs once that commit went through and
    // is dropped when the transaction ends without one. Outside a store transaction it runs at once.
    void afterCommit(std::function<void()> work);

protected:
    // The level of this connection's open store transactions (0: none).
    virtual int openLevel() const { return 0; }
    // The outermost store transaction ended: the work kept for it runs or is dropped.
    void outermostEnded(bool committed);

private:
    std::vector<std::function<void()>> afterCommit_;
    static uint32_t cacheKey(int16_t listId, int16_t recNum) {
        return (uint32_t(uint16_t(listId)) << 16) | uint16_t(recNum);
    }
    std::unordered_map<uint32_t, std::unique_ptr<EdListItemHdrType>> cache_;
};

// One stored entry as the load or a save notice hands it over.
struct EdListStoredRecord {
    int32_t recNum = 0;
    std::shared_ptr<const EdListItemHdrType> record;
    // The store's own entry, when the store keeps objects (the in-memory store keeps none).
    std::shared_ptr<store::Object> object;
};

// What the load of one list reads from the store in one call.
struct EdListLoadData {
    bool entityExists = false;
    // The stored entries not marked deleted, record numbers above 0 and other than the root's.
    std::vector<EdListStoredRecord> objects;
    RecNumIndexSet used;
    RecNumIndexSet free;
    std::map<int32_t, uint8_t> delCounts; // record number -> delete count
};

// The company document's store as the lists of the document use it.
class EdListDocumentStore {
public:
    virtual ~EdListDocumentStore();
    // Reads everything the load of the list needs; false when the store could not be read.
    virtual bool loadList(const EdListType& list, EdListLoadData& out) = 0;
    // Saves the main context after a load; false (with the reason) when the save failed.
    virtual bool saveAfterLoad(QString* error) { return true; }
    // Number of stored objects of the entity, deleted-in-memory ones included; none without the entity.
    virtual std::optional<int64_t> countObjects(const QString& entity) = 0;
    // Blobs of the custom-field slots, by record number.
    virtual std::optional<BLOB> readBlob(const QString& entity, int32_t recNum) = 0;
    virtual bool writeBlob(const QString& entity, int32_t recNum, const BLOB& blob) = 0;
    // The document's main (utility) connection.
    virtual EdListConnection& utilityConnection() = 0;
    // A new edit connection whose saves are published.
    virtual std::unique_ptr<EdListConnection> newEditConnection() = 0;
};

// The store of the open company, set by the company document while it is open; none otherwise.
EdListDocumentStore* EdListCurrentStore();
void EdListSetCurrentStore(EdListDocumentStore* store);

// ---- Following the store --------------------------------------------------------------------------------

// One saved entry of a list entity. For a delete the record may be empty.
struct EdListSavedObject {
    QString entity;
    int32_t recNum = 0;
    std::shared_ptr<const EdListItemHdrType> record;
};

// The did-save notice of one published store save, as the object manager hands it to the lists.
struct EdListSaveNotice {
    std::vector<EdListSavedObject> inserted;
    std::vector<EdListSavedObject> updated;
    std::vector<EdListSavedObject> deleted;
    QString source; // kNotificationSourceLocal or kNotificationSourceRemote
};

// The list engine's store hooks: brings every list of a saved entity up to date (inserts parents before
// their children, keeps the used and free record numbers and delete counts) and posts the list notices.
// Entities without a list, the two lists the engine writes itself, and record numbers a list reference
// cannot hold are passed over (the latter reported as an internal error).
void EdListFollowStoreSave(const EdListSaveNotice& notice);
