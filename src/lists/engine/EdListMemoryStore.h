#pragma once

// An in-memory company store for the list engine: tables of list records by entity and record number,
// connections with nested transactions whose outermost commit applies their changes at once and hands
// the did-save notice to the store hooks. It stands in where no company file is open (tests, benchmarks).

#include "lists/engine/EdList.h"
#include "lists/engine/EdListStore.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>

class EdListMemoryStore;

class EdListMemoryConnection : public EdListConnection {
public:
    EdListMemoryConnection(EdListMemoryStore& store, bool editConnection, bool publishes);

    void beginTransaction() override;
    bool endTransaction(bool commit) override;
    bool readRecord(const EdListType& list, int32_t recNum, EdListItemHdrType& into) override;
    bool writeRecord(const EdListType& list, int32_t recNum, const EdListItemHdrType& record) override;
    bool deleteRecord(const EdListType& list, int32_t recNum) override;
    bool keepsElementCache() const override { return editConnection_; }
    bool isMultiUser() const override { return multiUser; }
    bool entryHasRelated(const EdListType& list, int32_t recNum, const QString& relationship) override;
    std::optional<bool> readBoolSetting(const QString& key) override;
    bool writeBoolSetting(const QString& key, bool value) override;

    int level() const { return level_; }
    bool hasChanges() const { return !pending_.empty(); }

    bool multiUser = false;

protected:
    int openLevel() const override { return level_; }

private:
    friend class EdListMemoryStore;
    struct Change {
        std::shared_ptr<const EdListItemHdrType> record; // none: deleted
    };
    EdListMemoryStore& store_;
    bool editConnection_;
    bool publishes_;
    int level_ = 0;
    bool failed_ = false;
    std::map<std::pair<QString, int32_t>, Change> pending_;
};

class EdListMemoryStore : public EdListDocumentStore {
public:
    EdListMemoryStore();
    ~EdListMemoryStore() override;

    // Puts a record straight into a table (no notice); for setting up a company.
    void put(const EdListType& list, int32_t recNum, const EdListItemHdrType& record);
    // The stored record, or nullptr.
    const EdListItemHdrType* stored(const QString& entity, int32_t recNum) const;
    // Entities that the model does not have (their lists load empty).
    std::set<QString> missingEntities;
    // Called with every published save; the list engine's store hooks unless replaced.
    std::function<void(const EdListSaveNotice&)> didSave;
    // Relationships that hold something, as (entity, record number, relationship).
    std::set<std::tuple<QString, int32_t, QString>> related;
    // Company settings of kind true/false (written at once).
    std::map<QString, bool> boolSettings;
    // The next outermost commit fails (and changes nothing).
    bool failNextCommit = false;
    int commits = 0;

    bool loadList(const EdListType& list, EdListLoadData& out) override;
    std::optional<int64_t> countObjects(const QString& entity) override;
    std::optional<BLOB> readBlob(const QString& entity, int32_t recNum) override;
    bool writeBlob(const QString& entity, int32_t recNum, const BLOB& blob) override;
    EdListConnection& utilityConnection() override { return *utility_; }
    std::unique_ptr<EdListConnection> newEditConnection() override;
    std::unique_ptr<EdListMemoryConnection> newConnection(bool editConnection = true, bool publishes = true);

private:
    friend class EdListMemoryConnection;
    bool commit(EdListMemoryConnection& connection);

    std::map<QString, std::map<int32_t, std::shared_ptr<const EdListItemHdrType>>> tables_;
    std::map<QString, std::map<int32_t, uint8_t>> delCounts_;
    std::map<QString, std::map<int32_t, BLOB>> blobs_;
    std::unique_ptr<EdListMemoryConnection> utility_;
};
