#pragma once
// The SQLite file of one store and its connection. Tables are "Z"+entity with "Z"+attribute
// columns and the store's own Z_PK, Z_ENT and Z_OPT; Z_PRIMARYKEY keeps each entity's last key
// and Z_METADATA the metadata. Keys are read from Z_PRIMARYKEY inside each save, and no statement
// stays open between calls, so outside writers may use the file through direct SQL.
//
// An existing file is checked, reading only, before anything can change it: an empty, unreadable,
// foreign or damaged file is refused with its own error and left as it is. A journal left by an
// interrupted save is rolled back first. A file that was not closed cleanly (see close()) gets
// SQLite's quick check before it opens.

#include "store/Model.h"
#include "store/StoreValues.h"

#include <QHash>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QObject;
struct sqlite3;
struct sqlite3_stmt;

namespace store {

struct StoreOptions {
    bool create = true; // make a new store when nothing is at the path; an existing file never gets one
    bool readOnly = false;
    bool synchronousOff = false; // only for temporary and conversion stores: made durable at close
    int cacheSize = 40000;       // pages
    bool analyze = false;        // gather the query planner's statistics when the store closes
    QString configuration;       // the model configuration whose entities the store holds
    int busyTimeoutMs = 5000;
    bool checkCompatibility = true; // refuse a store written by another model version
    // A second connection, for reading only, to a file that a store of this process has open and checked:
    // none of the open-time checks, no journal handling and no index creation (implies readOnly).
    bool reader = false;
    // A file found damaged whose repair could not take its place, opened again as it is: the open's check
    // of its pages does not refuse it, and it takes no writes.
    bool knownDamaged = false;
    // An existing file is checked whole (checkInBackground) from the open on, and no statement of the
    // connection that writes runs before that check has answered: damage it found blocks the writes.
    bool checkBeforeWrites = false;
};

// Record number -> object id, per entity: a cache shared by all contexts of a store.
// Values by a non-negative key that mostly runs n, n + 1, n + 2 ... (record numbers, primary keys): a vector
// over the keys' range while they stay dense, a hash for keys far from them. A lookup is one index and no
// hashing; a default value stands for none.
template <typename Value>
class DenseKeyMap {
public:
    Value value(quint64 key) const {
        if (key >= m_base && key - m_base < m_dense.size() && m_dense[size_t(key - m_base)] != Value())
            return m_dense[size_t(key - m_base)];
        return m_sparse.isEmpty() ? Value() : m_sparse.value(key);
    }
    // A default value removes the key.
    void insert(quint64 key, const Value& v) {
        if (v == Value()) {
            remove(key);
            return;
        }
        if (room(key)) {
            Value& at = m_dense[size_t(key - m_base)];
            // A key the hash took before the vector reached it moves here.
            if (at == Value() && (m_sparse.isEmpty() || !m_sparse.remove(key)))
                ++m_count;
            at = v;
            return;
        }
        if (!m_sparse.contains(key))
            ++m_count;
        m_sparse.insert(key, v);
    }
    void remove(quint64 key) {
        if (key >= m_base && key - m_base < m_dense.size() && m_dense[size_t(key - m_base)] != Value()) {
            m_dense[size_t(key - m_base)] = Value();
            --m_count;
        } else if (m_sparse.remove(key)) {
            --m_count;
        }
    }
    // The value of the lowest key the vector holds, else any; none when empty.
    Value first() const {
        for (const Value& v : m_dense)
            if (v != Value())
                return v;
        return m_sparse.isEmpty() ? Value() : m_sparse.begin().value();
    }
    bool isEmpty() const { return m_count == 0; }

private:
    // Makes the vector reach the key unless that would leave it mostly empty; false: the key goes to
    // the hash.
    bool room(quint64 key) {
        if (m_dense.empty())
            m_base = key;
        const quint64 most = 2 * m_count + kSlack;
        const bool below = key < m_base;
        const quint64 reach = below ? m_base - key + m_dense.size() : key - m_base + 1;
        if (reach <= m_dense.size())
            return true;
        if (reach > most) {
            // A small vector started by a key far from the others moves to where the keys are; its
            // entries go to the hash.
            if (m_dense.size() >= kSmallVector)
                return false;
            for (size_t i = 0; i < m_dense.size(); ++i)
                if (m_dense[i] != Value())
                    m_sparse.insert(m_base + i, m_dense[i]);
            m_dense.assign(1, Value());
            m_base = key;
            return true;
        }
        if (below) {
            // Room below as well, so that keys coming downwards move the vector seldom.
            const quint64 more = std::min(m_base, std::max<quint64>(m_base - key, m_dense.size() / 2));
            m_dense.insert(m_dense.begin(), size_t(more), Value());
            m_base -= more;
        } else {
            m_dense.resize(size_t(std::max<quint64>(reach, m_dense.size() + m_dense.size() / 2)));
        }
        return true;
    }

    // Keys this far past twice the count still go to the vector.
    static constexpr quint64 kSlack = 1 << 16;
    static constexpr size_t kSmallVector = 4096;
    std::vector<Value> m_dense;
    quint64 m_base = 0; // the key of m_dense[0]
    QHash<quint64, Value> m_sparse;
    quint64 m_count = 0;
};

class RecNumMappings {
public:
    bool hasEntity(const QString& entity) const { return m_maps.contains(entity); }
    void set(const QString& entity, quint32 recNum, const ObjectId& id);
    void remove(const QString& entity, quint32 recNum);
    ObjectId get(const QString& entity, quint32 recNum) const;
    ObjectId any(const QString& entity) const;
    // The record number mapped to the object; 0 when none is.
    quint32 recNumOf(const ObjectId& id) const;
    void clear() {
        m_maps.clear();
        m_back.clear();
        m_otherBack.clear();
    }

private:
    // The reverse map's table for the id; none for ids of no stored key (temporary, null).
    DenseKeyMap<quint32>* backOf(const ObjectId& id, bool make);
    void setBack(const ObjectId& id, quint32 recNum);
    void removeBack(const ObjectId& id);

    QHash<QString, DenseKeyMap<ObjectId>> m_maps;
    // The other way round, so that a line's related records answer their numbers without a fetch: by
    // entity number and key, and in a hash for the few ids that have no stored key.
    std::vector<DenseKeyMap<quint32>> m_back;
    QHash<ObjectId, quint32> m_otherBack;
};

// Error codes of files that cannot be opened as a store (domain kCocoaErrorDomain); codes::FileRead
// for a missing file and codes::FileCorrupt for a file that is not a store.
namespace codes {
constexpr int FileEmpty = 134301;
constexpr int FileUnreadable = 257;
constexpr int FileDamaged = 134302;
constexpr int FileNeedsRecovery = 134303;
} // namespace codes

// In the userInfo of a damaged file's refusal (and as its recovery suggestion): what the open wrote to the
// file before the damage was found, in the user's words.
constexpr char kWrittenAtOpenKey[] = "TFWrittenAtOpen";

class BackgroundFileCheck;

class Store {
public:
    static std::shared_ptr<Store> open(const QString& path, std::shared_ptr<const Model> model,
                                       const StoreOptions& options, Error* error);
    // Closes unless close() already did; a failure is only logged.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Ends the session: gathers statistics (when asked), makes the file durable with a final full
    // sync, marks it closed cleanly and closes the connection. False when the file may not hold the
    // session whole; a transaction still open is rolled back and counts as a failure. Afterwards
    // every operation answers "The store is closed.".
    bool close(Error* error);
    bool isOpen() const { return m_db != nullptr; }
    // Whether the session before this one closed the file cleanly (known at open).
    bool wasClosedCleanly() const { return m_closedCleanly; }
    // What the open wrote to the file before its check could pass (an interrupted save rolled back, a
    // write-ahead log folded in), in the user's words; empty when it wrote nothing.
    const QString& writtenAtOpen() const { return m_writtenAtOpen; }

    // Metadata of a closed file, without a model; the file is checked as open() does.
    static bool readMetadata(const QString& path, QVariantMap* out, Error* error);
    static bool writeMetadata(const QString& path, const QVariantMap& metadata, Error* error);
    // The statements that make a model's tables, indexes and key rows (the metadata table not included).
    static QByteArray schemaSql(const Model& model, const QString& configuration);
    // The metadata row on a connection of the caller's, inside its transaction: read (without the clean-close
    // mark), and replaced whole (the mark dropped, so the next open checks the file).
    static bool readMetadataOn(sqlite3* db, const QString& path, QVariantMap* metadata, Error* error);
    static bool writeMetadataOn(sqlite3* db, const QVariantMap& metadata, Error* error);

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

    // Direct access for the conversions; the caller leaves no statement open. Null once closed.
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
        Stmt(Stmt&& o) noexcept
            : m_stmt(o.m_stmt), m_entry(o.m_entry), m_owner(o.m_owner), m_forgetBinds(o.m_forgetBinds) {
            o.m_stmt = nullptr;
            o.m_entry = nullptr;
        }
        Stmt& operator=(Stmt&& o) noexcept {
            if (this != &o) {
                release();
                m_stmt = o.m_stmt;
                m_entry = o.m_entry;
                m_owner = o.m_owner;
                m_forgetBinds = o.m_forgetBinds;
                o.m_stmt = nullptr;
                o.m_entry = nullptr;
            }
            return *this;
        }
        ~Stmt() { release(); }
        sqlite3_stmt* get() const { return m_stmt; }
        explicit operator bool() const { return m_stmt != nullptr; }
        // Its values are bound from bytes the holder owns (SQLITE_STATIC): released, the statement drops
        // them, so that the cache keeps no pointer to bytes gone.
        void forgetBindsAtRelease() { m_forgetBinds = true; }

    private:
        friend class Store;
        void release();
        sqlite3_stmt* m_stmt = nullptr;
        bool* m_entry = nullptr;        // the cache's in-use flag, or none for a statement of its own
        const Store* m_owner = nullptr; // hears of damage the statement met
        bool m_forgetBinds = false;
    };
    Stmt prepare(const QByteArray& sql, Error* error);
    // The statement text that inserts a row of `e` (key, entity, version, then every stored column), made
    // once per entity of the store's model.
    QByteArray insertText(const EntityDesc& e);
    // The statement text that updates a row of `e`: its version, then the columns of `props` (indexes into
    // its properties), by key. The texts of an entity's first few column sets are kept.
    QByteArray updateText(const EntityDesc& e, const std::vector<int>& props);
    // Reads held together: from the first read after holdReads() until the matching releaseReads(),
    // the connection keeps one SQLite read transaction instead of taking and dropping the file's
    // shared lock at every statement. Anything but a read (a write, a save's BEGIN) ends it first, so
    // writes commit as they would without it; the next read takes it again. Counted: the last release
    // ends it.
    void holdReads();
    void releaseReads();
    // How many reading statements (SELECT) were handed out since the store opened: one per round trip
    // a fetch, a fault or a relationship load makes. For benchmarks and tests of reads per screen.
    qint64 fetchCount() const { return m_fetchCount; }
    // Rows the connection's statements inserted, changed or deleted since it opened, triggers' included:
    // while it stays the same, what a save wrote is still in the file as written.
    qint64 changeCount() const;
    // Whether a statement prepared on the connection had a trigger write a table of the model's objects:
    // a save's rows may then differ from what its objects wrote (once true, it stays so).
    bool triggersWriteObjects() const { return m_triggersWriteObjects; }
    Error sqliteError(int rc, const QString& what) const;

    // Damage in the file, found by the check after the open or met by any statement: from then on the
    // connection commits nothing (a save answers writesBlockedError()) until allowWrites(), which a repair
    // that mended the file calls. The handler hears of the damage once, on the store's thread, when it is
    // found; damage found after writes were allowed again is heard again.
    void noteDamage(const Error& found) const;
    bool writesBlocked() const { return m_writesBlocked; }
    // How often statements met damage since the open, heard or not: a repair that reads while the file is
    // checked can tell whether its reads met damage. Damage the check of the whole file found is not counted.
    int damageNoted() const { return m_damageNoted; }
    // Whether the check of the whole file (checkInBackground) found damage, which blocks writes as well.
    bool checkFoundDamage() const { return m_checkFoundDamage; }
    // What the damage noted last said (SQLite's own words in its debug description).
    const Error& lastDamage() const { return m_lastDamage; }
    // The refusal of a file that cannot be opened safely: codes::FileDamaged with `details` for the log.
    static Error damagedFileError(const QString& path, const QString& details);
    Error writesBlockedError() const;
    void allowWrites();
    // Damage the user has heard of already (a repair that could not mend it): blocked without a word.
    void blockWrites();
    void setDamageHandler(std::function<void(const Error&)> handler) { m_damageHandler = std::move(handler); }
    // SQLite's integrity check of the file at `path` on read-only connections of its own (a few tables at
    // once), a table with its indexes, each entry matched against its row, in one read, so that a save waits
    // for a table at most. False with the error:
    // codes::FileDamaged for damage found, another code when the file could not be read or `stop` answered
    // true.
    static bool checkWholeFile(const QString& path, const std::function<bool()>& stop, Error* error);
    // SQLite's quick check reads every page but does not match the indexes against their table: an index
    // that lost a row, or holds one too many, shows only in their counts. An SQLite result code; on a
    // mismatch `findings` says which index.
    static int indexCountFindings(sqlite3* db, const QByteArray& table, QStringList* findings);
    // checkWholeFile on a thread of its own while the store stays open; damage it finds blocks writes as
    // noteDamage() does, through the event loop of the store's thread or at awaitCheck(), whichever comes
    // first. A statement of the connection that may write waits for its answer. A close stops it.
    void checkInBackground();
    bool backgroundCheckRunning() const;
    // Waits for the check's answer, and takes it.
    void awaitCheck() const;
    // The open's own writes while the check of the whole file runs: held in one SQLite transaction of the
    // connection, which leaves the file itself as it is (the check reads it beside them, and reads of this
    // connection see them), committed once the check has passed and undone when it found damage. From
    // holdOpenWrites() to endOpenWrites(): the saves and statements between go into that transaction. Then
    // the check's answer settles them (through the event loop), or the next write, which waits for what is
    // left of the check, or the close, which stops a check that nothing waits on and leaves them to the next
    // open. A check that has answered holds nothing.
    void holdOpenWrites();
    void endOpenWrites();
    // What the open holds is not the next open's to write again (an identifier made once for good): a close
    // before the check has answered waits for it, so that a sound file keeps them.
    void keepOpenWrites() { m_keepHeld = m_held; }
    // Writes of the open wait in the held transaction.
    bool holdsOpenWrites() const { return m_held; }
    // Whether a statement of this store's thread is waiting for the check's answer now.
    bool writeWaitsForCheck() const;
    // Test hook: runs on the check's thread before it reads, with the check's stop; the check waits for it.
    static std::function<void(const std::function<bool()>& stop)>& checkStartHook();

private:
    Store() = default;
    bool createSchema(Error* error);
    bool loadMetadata(Error* error);
    bool checkOpen(Error* error) const;
    void noteFailure(int rc) const;
    void blockForDamage(const Error& found) const; // noteDamage() without counting it
    bool writeMetadata(Error* error);              // m_metadata as it stands
    void beforeStatement(bool read);
    void endHeldRead();
    // The transaction statements, compiled once for the connection rather than at every run.
    enum class Fixed { Begin, BeginImmediate, Commit, Rollback, Count };
    static int fixedFor(const QByteArray& sql); // its Fixed, or -1
    bool runFixed(Fixed which, Error* error);
    // A save's own transaction statements inside the held writes: a savepoint of them.
    bool runHeldFixed(Fixed which, Error* error);
    // Before a statement that may write: the open's writes held, or the check's answer waited for.
    void beforeWrite(const QByteArray& sql);
    bool beginHeldWrites();
    void settleHeldWrites();
    void checkAnswered(bool damaged, const Error& found);
    static int authorize(void* self, int action, const char* table, const char*, const char*,
                         const char* trigger);

    QString m_path;
    qint64 m_fetchCount = 0;
    std::shared_ptr<const Model> m_model;
    StoreOptions m_options;
    sqlite3* m_db = nullptr;
    QString m_uuid;
    QVariantMap m_metadata;
    bool m_metadataWaits = false;   // m_metadata is ahead of the file
    bool m_metadataWritten = false; // written in the running save
    std::vector<bool> m_holds;
    qint64 m_nextTemp = 0;
    int m_readHolds = 0;
    bool m_readBegun = false; // the read transaction of the holds is open
    RecNumMappings m_recNums;
    struct CachedStmt {
        sqlite3_stmt* stmt;
        bool inUse;
    };
    QHash<QByteArray, std::shared_ptr<CachedStmt>> m_cache;
    struct Finalize {
        void operator()(sqlite3_stmt* s) const;
    };
    std::array<std::unique_ptr<sqlite3_stmt, Finalize>, size_t(Fixed::Count)> m_fixed;
    QHash<int, QByteArray> m_insertTexts; // by entity number
    struct UpdateText {
        std::vector<int> props;
        QByteArray text;
    };
    QHash<int, std::vector<UpdateText>> m_updateTexts; // by entity number
    bool m_opened = false;                             // the open succeeded: the close may write
    bool m_closedCleanly = false;
    QString m_writtenAtOpen;
    mutable bool m_troubled = false;      // an I/O error or damage was met: the close marks nothing
    mutable bool m_writesBlocked = false; // damage was found and the user has not chosen a repair yet
    mutable int m_damageNoted = 0;
    mutable bool m_checkFoundDamage = false;
    mutable Error m_lastDamage;
    std::function<void(const Error&)> m_damageHandler;
    std::unique_ptr<BackgroundFileCheck> m_check;
    bool m_holdWhileChecked = false; // between holdOpenWrites() and endOpenWrites()
    bool m_held = false;             // the held writes' transaction is open
    bool m_keepHeld = false;         // a close waits for the check's answer to settle them
    int m_heldSaves = 0;             // saves begun inside it and not ended
    bool m_heldMetadata = false;     // a save inside it wrote the metadata
    static int commitHook(void* self);
    std::vector<QByteArray> m_objectTables; // the model's tables, upper case, sorted
    bool m_triggersWriteObjects = false;
};

// The whole file checked on a thread of its own (Store::checkWholeFile); damage found comes back through a
// queued call on the thread that made the object, which needs an event loop, or at wait(). Ending the object
// stops the check and drops its answer.
class BackgroundFileCheck {
public:
    // `onAnswer` hears whether the check found damage (what it found), once, unless the check was stopped.
    BackgroundFileCheck(const QString& path, std::function<void(bool damaged, const Error& found)> onAnswer);
    ~BackgroundFileCheck();
    BackgroundFileCheck(const BackgroundFileCheck&) = delete;
    BackgroundFileCheck& operator=(const BackgroundFileCheck&) = delete;
    // Whether the check has ended (its answer, if damage, may still wait in the event queue).
    bool finished() const { return m_finished.load(); }
    // Whether its answer was handed over.
    bool answered() const { return m_delivered; }
    // Whether wait() is waiting for it (from any thread).
    bool waitedFor() const { return m_waitedFor.load(); }
    // Waits for the check to end and hands its answer over now, unless the event loop did; on the thread
    // that made the object.
    void wait();

private:
    void deliver();
    std::function<void(bool, const Error&)> m_onAnswer;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_waitedFor{false};
    bool m_damaged = false; // written by the check's thread before it ends
    Error m_found;
    bool m_delivered = false;
    std::unique_ptr<QObject> m_receiver;
    std::thread m_thread;
};

// Registers the store's SQL collations and functions on a connection (done by Store::open).
bool registerSqlFunctions(sqlite3* db);

// Makes a connection that writes a company file zero what it deletes, whatever the library's default, so
// that no deleted row can come back from a free page (done by Store::open). False when the library refuses.
bool zeroDeletedContent(sqlite3* db);

} // namespace store
