#pragma once

// The lists' store over an open company file: list records read, written and deleted through the record
// layer on the document's connections inside their nested store transactions, each list loaded with one
// fetch, the counts and the custom-field blobs. Saves of its edit connections are published; the object
// manager's store-save bridge brings the lists up to date with them, so this store follows no save itself.

#include "lists/engine/EdListCompanyDocument.h"
#include "lists/engine/EdListStore.h"

#include <QString>
#include <QStringView>

#include <map>
#include <memory>
#include <utility>

namespace store {
class TFCoreDataAccess;
class TFCoreDataAccessHelper;
} // namespace store

// Delete counts of record numbers no longer stored, kept as a company setting per list entity: the key,
// and the value as "recNum:count" pairs separated by spaces.
QString EdListDeleteCountsKey(const QString& entityName);
QString EdListDeleteCountsText(const std::map<int32_t, uint8_t>& counts);
// Malformed pairs and numbers out of range are passed over.
std::map<int32_t, uint8_t> EdListParseDeleteCounts(QStringView text);

class EdListCompanyConnection : public EdListConnection {
public:
    // edit: a published edit connection of its own, keeping its own copies of the elements; none: the
    // document's own connection.
    EdListCompanyConnection(EdListCompanyDocument& doc, std::shared_ptr<store::TFCoreDataAccessHelper> edit);
    ~EdListCompanyConnection() override;

    void beginTransaction() override;
    bool endTransaction(bool commit) override;
    bool getRecNum(EdListType& list, int32_t* recNum, uint8_t* delCount) override;
    bool readRecord(const EdListType& list, int32_t recNum, EdListItemHdrType& into) override;
    bool writeRecord(const EdListType& list, int32_t recNum, const EdListItemHdrType& record) override;
    bool deleteRecord(const EdListType& list, int32_t recNum) override;
    bool isMultiUser() const override;
    bool entryHasRelated(const EdListType& list, int32_t recNum, const QString& relationship) override;
    std::optional<bool> readBoolSetting(const QString& key) override;
    bool writeBoolSetting(const QString& key, bool value) override;
    bool keepsElementCache() const override { return edit_ != nullptr; }
    bool keepStoredEntry(const EdListType& list, int32_t recNum) override;
    bool mergeKeptEntry(const EdListType& list, int32_t recNum, EdListItemHdrType& edited,
                        EdListItemHdrType& stored) override;
    QString lastEndError() const override { return lastError_; }
    bool lastEndConflicted() const override { return lastConflicted_; }
    void setStoreShowsFailures(bool shows) override;

    store::TFCoreDataAccess& access() const;
    int level() const;

protected:
    int openLevel() const override { return level(); }

private:
    // Ends a store transaction of this connection; a failed outermost end leaves nothing pending.
    bool end(bool commit);

    EdListCompanyDocument& doc_;
    std::shared_ptr<store::TFCoreDataAccessHelper> edit_;
    // Held, so that the context keeps each as read (with its version) until it is written.
    std::map<std::pair<QString, int32_t>, std::shared_ptr<store::Object>> kept_;
    QString lastError_;
    bool lastConflicted_ = false;
};

// The store connection behind a list connection; none: the current document's utility connection. Null
// when the connection is not over a company file.
store::TFCoreDataAccess* EdListStoreAccess(EdListConnection* connection);

class EdListCompanyStore : public EdListDocumentStore {
public:
    explicit EdListCompanyStore(EdListCompanyDocument& doc);
    ~EdListCompanyStore() override;

    bool loadList(const EdListType& list, EdListLoadData& out) override;
    bool saveAfterLoad(QString* error) override;
    std::optional<int64_t> countObjects(const QString& entity) override;
    std::optional<BLOB> readBlob(const QString& entity, int32_t recNum) override;
    bool writeBlob(const QString& entity, int32_t recNum, const BLOB& blob) override;
    EdListConnection& utilityConnection() override { return *utility_; }
    // None when no edit connection can be made on the company store.
    std::unique_ptr<EdListConnection> newEditConnection() override;

private:
    EdListCompanyDocument& doc_;
    std::unique_ptr<EdListCompanyConnection> utility_;
};
