#pragma once
// The SQLite file of one store and its connection. Tables are "Z"+entity with "Z"+attribute
// columns and the store's own Z_PK, Z_ENT and Z_OPT; Z_PRIMARYKEY keeps each entity's last key
// and Z_METADATA the metadata. Keys are read from Z_PRIMARYKEY inside each save, and no statement
// stays open between calls, so outside writers may use the file through direct SQL.

#include "store/Model.h"
#include "store/StoreValues.h"

#include <QHash>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

struct StoreOptions {
    bool create = true; // make the file when it does not exist
    bool readOnly = false;
    bool synchronousOff = false; // only for temporary and conversion stores
    int cacheSize = 40000;       // pages
    bool analyze = false;        // ANALYZE after opening
    QString configuration;       // the model configuration whose entities the store holds
    int busyTimeoutMs = 5000;
    bool checkCompatibility = true; // refuse a store written by another model version
};

// Record number -> object id, per entity: a cache shared by all contexts of a store.
class RecNumMappings {
public:
    bool hasEntity(const QString& entity) const { return m_maps.contains(entity); }
    void set(const QString& entity, quint32 recNum, const ObjectId& id) { m_maps[entity].insert(recNum, id); }
    void remove(const QString& entity, quint32 recNum);
    ObjectId get(const QString& entity, quint32 recNum) const;
    ObjectId any(const QString& entity) const;
    void clear() { m_maps.clear(); }

private:
    QHash<QString, QHash<quint32, ObjectId>> m_maps;
};

class Store {
public:
    static std::shared_ptr<Store> open(const QString& path, std::shared_ptr<const Model> model,
                                       const StoreOptions& options, Error* error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Metadata of a closed file, without a model.
    static bool readMetadata(const QString& path, QVariantMap* out, Error* error);
    static bool writeMetadata(const QString& path, const QVariantMap& metadata, Error* error);

    const QString& path() const { return m_path; }
    const Model& model() const { return *m_model; }
    const std::shared_ptr<const Model>& modelPtr() const { return m_model; }
    const StoreOptions& options() const { return m_options; }
    QString identifier() const { return m_uuid; }
    QVariantMap metadata() const { return m_metadata; }
    bool setMetadata(const QVariantMap& metadata, Error* error);
    // Metadata that must reach the file no later than the records written after it: written in the
    // SQLite transaction of the next save of any context, and at the latest when the store closes.
    // metadata() answers it at once.
    void setMetadataWithNextSave(const QVariantMap& metadata);
    // Inside a save's transaction: writes metadata waiting for a save; savedMetadata() after its commit.
    bool writeMetadataForSave(Error* error);
    void savedMetadata() { m_metadataWaits = m_metadataWritten ? false : m_metadataWaits; }
    bool isReadOnly() const { return m_options.readOnly; }
    bool holdsEntity(int entityIndex) const;

    // URIs: "x-tfstore://<store id>/<entity>/p<key>" ("t<n>" for temporary ids).
    QString uriForId(const ObjectId& id) const;
    ObjectId idForUri(const QString& uri) const;
    qint64 nextTemporaryKey() { return --m_nextTemp; }

    RecNumMappings& recNumMappings() { return m_recNums; }

    // Direct access for the conversions; the caller leaves no statement open.
    sqlite3* handle() const { return m_db; }
    // Runs constant statements without results (no values spliced in: values go through
    // prepare() and bound parameters); false with the error on the first failure.
    bool exec(const QByteArray& sql, Error* error);
    // Count of objects whose rows exist now, ignoring any context.
    bool rowExists(const ObjectId& id, Error* error);

    // Statement cache; a statement is reset when its holder ends.
    class Stmt {
    public:
        Stmt() = default;
        Stmt(Stmt&& o) noexcept : m_stmt(o.m_stmt), m_entry(o.m_entry) {
            o.m_stmt = nullptr;
            o.m_entry = nullptr;
        }
        Stmt& operator=(Stmt&& o) noexcept {
            if (this != &o) {
                release();
                m_stmt = o.m_stmt;
                m_entry = o.m_entry;
                o.m_stmt = nullptr;
                o.m_entry = nullptr;
            }
            return *this;
        }
        ~Stmt() { release(); }
        sqlite3_stmt* get() const { return m_stmt; }
        explicit operator bool() const { return m_stmt != nullptr; }

    private:
        friend class Store;
        void release();
        sqlite3_stmt* m_stmt = nullptr;
        bool* m_entry = nullptr; // the cache's in-use flag, or none for a statement of its own
    };
    Stmt prepare(const QByteArray& sql, Error* error);
    Error sqliteError(int rc, const QString& what) const;

private:
    Store() = default;
    bool createSchema(Error* error);
    bool loadMetadata(Error* error);
    bool writeMetadata(Error* error); // m_metadata as it stands

    QString m_path;
    std::shared_ptr<const Model> m_model;
    StoreOptions m_options;
    sqlite3* m_db = nullptr;
    QString m_uuid;
    QVariantMap m_metadata;
    bool m_metadataWaits = false;   // m_metadata is ahead of the file
    bool m_metadataWritten = false; // written in the running save
    std::vector<bool> m_holds;
    qint64 m_nextTemp = 0;
    RecNumMappings m_recNums;
    struct CachedStmt {
        sqlite3_stmt* stmt;
        bool inUse;
    };
    QHash<QByteArray, std::shared_ptr<CachedStmt>> m_cache;
};

// Registers the store's SQL collations and functions on a connection (done by Store::open).
void registerSqlFunctions(sqlite3* db);

} // namespace store
