#include "store/Store.h"

#include "store/Predicate.h"
#include "store/StoreSql.h"

#include <QCborValue>
#include <QDebug>
#include <QFileInfo>
#include <QMutex>
#include <QUrl>
#include <QUuid>

#include <map>

#include <sqlite3.h>

namespace store {

void RecNumMappings::remove(const QString& entity, quint32 recNum) {
    auto it = m_maps.find(entity);
    if (it != m_maps.end())
        it->remove(recNum);
}

ObjectId RecNumMappings::get(const QString& entity, quint32 recNum) const {
    auto it = m_maps.find(entity);
    return it == m_maps.end() ? ObjectId() : it->value(recNum);
}

ObjectId RecNumMappings::any(const QString& entity) const {
    auto it = m_maps.find(entity);
    if (it == m_maps.end() || it->isEmpty())
        return {};
    return it->begin().value();
}

namespace {

Error sqlError(sqlite3* db, int rc, const QString& what) {
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return Error::make(kSQLiteErrorDomain, rc, QStringLiteral("%1: %2").arg(what, msg));
}

// ---- SQL functions and collations shared by every connection

int decimalCollation(void*, int n1, const void* s1, int n2, const void* s2) {
    Decimal a = Decimal::fromString(QString::fromUtf8(static_cast<const char*>(s1), n1));
    Decimal b = Decimal::fromString(QString::fromUtf8(static_cast<const char*>(s2), n2));
    return Decimal::compare(a, b);
}

int stringCollation(void* arg, int n1, const void* s1, int n2, const void* s2) {
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), n1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), n2);
    const QString* comparison = static_cast<const QString*>(arg);
    int c = valuerules::compareStrings(a, b, *comparison);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

const QString kDefault;
const QString kNoCase = QStringLiteral("caseInsensitive");
const QString kLocalized = QStringLiteral("localized");
const QString kLocalizedNoCase = QStringLiteral("localizedCaseInsensitive");
const QString kStandard = QStringLiteral("localizedStandard");

void strop(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 4 || sqlite3_value_type(argv[2]) == SQLITE_NULL ||
        sqlite3_value_type(argv[3]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int op = sqlite3_value_int(argv[0]);
    const int options = sqlite3_value_int(argv[1]);
    auto text = [](sqlite3_value* v) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    };
    sqlite3_result_int(ctx, valuerules::stringOp(CmpOp(op), options, text(argv[2]), text(argv[3])) ? 1 : 0);
}

void collationNeeded(void*, sqlite3* db, int, const char* name) {
    QByteArray n(name);
    if (!n.startsWith("TFC_"))
        return;
    QString comparison = QString::fromUtf8(QByteArray::fromHex(n.mid(4)));
    if (!collation(comparison))
        return;
    // The name text must outlive the connection: keep every registered name for the process.
    static QMutex lock;
    static std::map<QString, std::unique_ptr<QString>> names;
    QMutexLocker locker(&lock);
    std::unique_ptr<QString>& keep = names[comparison];
    if (!keep)
        keep = std::make_unique<QString>(comparison);
    sqlite3_create_collation_v2(db, name, SQLITE_UTF8, keep.get(), stringCollation, nullptr);
}

bool execSql(sqlite3* db, const char* sql, Error* error) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        QString m = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(msg);
        setError(error, Error::make(kSQLiteErrorDomain, rc, m));
        return false;
    }
    return true;
}

QVariantMap decodeMetadata(const QByteArray& bytes, bool* ok) {
    QCborParserError perr;
    QCborValue v = QCborValue::fromCbor(bytes, &perr);
    *ok = perr.error == QCborError::NoError && v.isMap();
    return *ok ? v.toVariant().toMap() : QVariantMap();
}

QByteArray encodeMetadata(const QVariantMap& m) {
    return QCborValue::fromVariant(QVariant(m)).toCbor();
}

bool tableExists(sqlite3* db, const char* name, bool* exists, Error* error) {
    sqlite3_stmt* s = nullptr;
    int rc =
        sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1, &s, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, sqlError(db, rc, QStringLiteral("The file is not a store")));
        return false;
    }
    sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
    rc = sqlite3_step(s);
    *exists = rc == SQLITE_ROW;
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        setError(error, sqlError(db, rc, QStringLiteral("The file is not a store")));
        return false;
    }
    return true;
}

bool readMetadataRow(sqlite3* db, QString* uuid, QVariantMap* meta, Error* error) {
    bool exists = false;
    if (!tableExists(db, "Z_METADATA", &exists, error))
        return false;
    if (!exists) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileCorrupt,
                                    QStringLiteral("The file is not a store.")));
        return false;
    }
    sqlite3_stmt* s = nullptr;
    int rc =
        sqlite3_prepare_v2(db, "SELECT Z_UUID, Z_PLIST FROM Z_METADATA WHERE Z_VERSION = 1", -1, &s, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, sqlError(db, rc, QStringLiteral("Reading the store metadata")));
        return false;
    }
    rc = sqlite3_step(s);
    bool ok = false;
    if (rc == SQLITE_ROW) {
        *uuid = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        QByteArray plist(static_cast<const char*>(sqlite3_column_blob(s, 1)), sqlite3_column_bytes(s, 1));
        *meta = decodeMetadata(plist, &ok);
        if (!ok)
            setError(error, Error::make(kCocoaErrorDomain, codes::FileCorrupt,
                                        QStringLiteral("The store metadata is damaged.")));
    } else {
        setError(error, rc == SQLITE_DONE ? Error::make(kCocoaErrorDomain, codes::FileCorrupt,
                                                        QStringLiteral("The store has no metadata."))
                                          : sqlError(db, rc, QStringLiteral("Reading the store metadata")));
    }
    sqlite3_finalize(s);
    if (ok)
        meta->insert(kMetaStoreUUID, *uuid);
    return ok;
}

struct DbCloser {
    sqlite3* db;
    ~DbCloser() { sqlite3_close_v2(db); }
};

} // namespace

void registerSqlFunctions(sqlite3* db) {
    sqlite3_create_collation_v2(db, "TFDEC", SQLITE_UTF8, nullptr, decimalCollation, nullptr);
    sqlite3_create_collation_v2(db, "TFSTR", SQLITE_UTF8, const_cast<QString*>(&kDefault), stringCollation,
                                nullptr);
    sqlite3_create_collation_v2(db, "TFNOCASE", SQLITE_UTF8, const_cast<QString*>(&kNoCase), stringCollation,
                                nullptr);
    sqlite3_create_collation_v2(db, "TFLOCALIZED", SQLITE_UTF8, const_cast<QString*>(&kLocalized),
                                stringCollation, nullptr);
    sqlite3_create_collation_v2(db, "TFLOCALIZEDNOCASE", SQLITE_UTF8, const_cast<QString*>(&kLocalizedNoCase),
                                stringCollation, nullptr);
    sqlite3_create_collation_v2(db, "TFSTANDARD", SQLITE_UTF8, const_cast<QString*>(&kStandard),
                                stringCollation, nullptr);
    sqlite3_create_function_v2(db, "tf_strop", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, strop, nullptr,
                               nullptr, nullptr);
    sqlite3_collation_needed(db, nullptr, collationNeeded);
}

std::shared_ptr<Store> Store::open(const QString& path, std::shared_ptr<const Model> model,
                                   const StoreOptions& options, Error* error) {
    std::shared_ptr<Store> st(new Store());
    st->m_path = path;
    st->m_model = std::move(model);
    st->m_options = options;
    const bool exists = QFileInfo::exists(path);
    if (!exists && (!options.create || options.readOnly)) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileRead,
                                    QStringLiteral("The store file %1 does not exist.").arg(path)));
        return nullptr;
    }
    int flags = options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &st->m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, sqlError(st->m_db, rc, QStringLiteral("Opening %1").arg(path)));
        return nullptr;
    }
    sqlite3_extended_result_codes(st->m_db, 1);
    sqlite3_busy_timeout(st->m_db, options.busyTimeoutMs);
    sqlite3_db_config(st->m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(st->m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    registerSqlFunctions(st->m_db);
    // A rollback journal keeps the file self-contained; full sync makes a save all or nothing
    // on power loss too.
    QByteArray pragmas = "PRAGMA cache_size=" + QByteArray::number(options.cacheSize) + ";";
    if (!options.readOnly)
        pragmas += "PRAGMA journal_mode=DELETE;";
    pragmas += options.synchronousOff ? "PRAGMA synchronous=OFF;" : "PRAGMA synchronous=FULL;";
    pragmas += "PRAGMA foreign_keys=OFF;";
    if (!execSql(st->m_db, pragmas.constData(), error))
        return nullptr;
    bool hasMeta = false;
    if (!tableExists(st->m_db, "Z_METADATA", &hasMeta, error))
        return nullptr;
    if (!hasMeta) {
        bool anyTable = false;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(st->m_db, "SELECT 1 FROM sqlite_master LIMIT 1", -1, &s, nullptr) ==
            SQLITE_OK) {
            anyTable = sqlite3_step(s) == SQLITE_ROW;
            sqlite3_finalize(s);
        }
        if (anyTable || options.readOnly) {
            setError(error, Error::make(kCocoaErrorDomain, codes::FileCorrupt,
                                        QStringLiteral("The file %1 is not a store.").arg(path)));
            return nullptr;
        }
        if (!st->createSchema(error))
            return nullptr;
    }
    if (!st->loadMetadata(error))
        return nullptr;
    if (options.checkCompatibility && !st->m_model->isCompatible(st->m_metadata, options.configuration)) {
        setError(error,
                 Error::make(kCocoaErrorDomain, codes::IncompatibleVersion,
                             QStringLiteral("The store was made by another version of the data model.")));
        return nullptr;
    }
    st->m_holds.assign(st->m_model->entities().size(), false);
    for (const QString& n : st->m_model->configuration(options.configuration))
        if (const EntityDesc* e = st->m_model->entity(n))
            st->m_holds[size_t(e->index)] = true;
    if (options.analyze && !options.readOnly && !execSql(st->m_db, "ANALYZE", error))
        return nullptr;
    return st;
}

Store::~Store() {
    if (m_metadataWaits && m_db) {
        Error e;
        if (!writeMetadata(&e))
            qWarning().noquote() << "store: writing the metadata at close failed:" << e.description();
    }
    for (auto& c : m_cache)
        sqlite3_finalize(c->stmt);
    m_cache.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
}

bool Store::holdsEntity(int entityIndex) const {
    return entityIndex >= 0 && size_t(entityIndex) < m_holds.size() && m_holds[size_t(entityIndex)];
}

bool Store::createSchema(Error* error) {
    QByteArray sql =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, "
        "Z_MAX INTEGER);"
        "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);";
    QSet<QByteArray> joins;
    for (const QString& name : m_model->configuration(m_options.configuration)) {
        const EntityDesc* e = m_model->entity(name);
        if (!e)
            continue;
        QByteArray cols = "Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER";
        QByteArray indexes;
        for (int pi : e->storedProps) {
            const PropertyDesc& p = e->properties[size_t(pi)];
            QByteArray type;
            if (p.isToOne()) {
                type = "INTEGER";
            } else {
                switch (p.type) {
                case AttrType::Int16:
                case AttrType::Int32:
                case AttrType::Int64:
                case AttrType::Bool:
                    type = "INTEGER";
                    break;
                case AttrType::Double:
                case AttrType::Float:
                    type = "FLOAT";
                    break;
                case AttrType::Decimal:
                    type = "TEXT"; // exact text, "NaN" for an empty amount
                    break;
                case AttrType::String:
                    type = "VARCHAR";
                    break;
                case AttrType::Date:
                    type = "TIMESTAMP";
                    break;
                case AttrType::Binary:
                case AttrType::Value:
                    type = "BLOB";
                    break;
                }
            }
            cols += ", " + p.column + " " + type;
            if (p.isToOne() || p.indexed || int(p.index) == e->recNumProp)
                indexes += "CREATE INDEX " + e->table + "_" + p.column + "_INDEX ON " + e->table + " (" +
                           p.column + ");";
        }
        sql += "CREATE TABLE " + e->table + " (" + cols + ");" + indexes;
        sql += "INSERT INTO Z_PRIMARYKEY (Z_ENT, Z_NAME, Z_SUPER, Z_MAX) VALUES (" +
               QByteArray::number(e->number) + ", '" + e->name.toUtf8() + "', 0, 0);";
        for (const PropertyDesc& p : e->properties) {
            if (!p.manyToMany || joins.contains(p.joinTable))
                continue;
            joins.insert(p.joinTable);
            sql += "CREATE TABLE " + p.joinTable + " (" + p.joinSelfColumn + " INTEGER, " +
                   p.joinOtherColumn + " INTEGER, PRIMARY KEY (" + p.joinSelfColumn + ", " +
                   p.joinOtherColumn + "));";
            sql += "CREATE INDEX " + p.joinTable + "_" + p.joinOtherColumn + "_INDEX ON " + p.joinTable +
                   " (" + p.joinOtherColumn + ");";
        }
    }
    if (!execSql(m_db, sql.constData(), error)) {
        execSql(m_db, "ROLLBACK", nullptr);
        return false;
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QVariantMap meta;
    meta.insert(kMetaVersionHashes, m_model->entityVersionHashes(m_options.configuration));
    meta.insert(kMetaVersionIdentifiers, QVariantList{m_model->versionName()});
    meta.insert(kMetaStoreType, QStringLiteral("SQLite"));
    meta.insert(kMetaStoreUUID, uuid);
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "INSERT INTO Z_METADATA (Z_VERSION, Z_UUID, Z_PLIST) VALUES (1, ?, ?)",
                                -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray u = uuid.toUtf8(), plist = encodeMetadata(meta);
        sqlite3_bind_text(s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(s, 2, plist.constData(), int(plist.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(s);
        sqlite3_finalize(s);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        setError(error, sqlError(m_db, rc, QStringLiteral("Creating the store")));
        execSql(m_db, "ROLLBACK", nullptr);
        return false;
    }
    return execSql(m_db, "COMMIT", error);
}

bool Store::loadMetadata(Error* error) {
    return readMetadataRow(m_db, &m_uuid, &m_metadata, error);
}

bool Store::readMetadata(const QString& path, QVariantMap* out, Error* error) {
    if (!QFileInfo::exists(path)) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileRead,
                                    QStringLiteral("The store file %1 does not exist.").arg(path)));
        return false;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    DbCloser closer{db};
    if (rc != SQLITE_OK) {
        setError(error, sqlError(db, rc, QStringLiteral("Opening %1").arg(path)));
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    QString uuid;
    return readMetadataRow(db, &uuid, out, error);
}

bool Store::writeMetadata(const QString& path, const QVariantMap& metadata, Error* error) {
    if (!QFileInfo::exists(path)) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileRead,
                                    QStringLiteral("The store file %1 does not exist.").arg(path)));
        return false;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    DbCloser closer{db};
    if (rc != SQLITE_OK) {
        setError(error, sqlError(db, rc, QStringLiteral("Opening %1").arg(path)));
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    if (!execSql(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE", error))
        return false;
    QString uuid;
    QVariantMap old;
    if (!readMetadataRow(db, &uuid, &old, error)) {
        execSql(db, "ROLLBACK", nullptr);
        return false;
    }
    QVariantMap m = metadata;
    const QString newUuid = m.value(kMetaStoreUUID, uuid).toString();
    m.insert(kMetaStoreUUID, newUuid);
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, "UPDATE Z_METADATA SET Z_UUID = ?, Z_PLIST = ? WHERE Z_VERSION = 1", -1, &s,
                            nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray u = newUuid.toUtf8(), plist = encodeMetadata(m);
        sqlite3_bind_text(s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(s, 2, plist.constData(), int(plist.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(s);
        sqlite3_finalize(s);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        setError(error, sqlError(db, rc, QStringLiteral("Writing the store metadata")));
        execSql(db, "ROLLBACK", nullptr);
        return false;
    }
    return execSql(db, "COMMIT", error);
}

bool Store::setMetadata(const QVariantMap& metadata, Error* error) {
    if (isReadOnly()) {
        setError(error,
                 Error::make(kCocoaErrorDomain, codes::FileWrite, QStringLiteral("The store is read-only.")));
        return false;
    }
    QVariantMap m = metadata;
    m.insert(kMetaStoreUUID, m_uuid);
    const QVariantMap before = m_metadata;
    m_metadata = m;
    if (!writeMetadata(error)) {
        m_metadata = before;
        return false;
    }
    m_metadataWaits = false;
    return true;
}

bool Store::writeMetadata(Error* error) {
    Stmt s = prepare("UPDATE Z_METADATA SET Z_PLIST = ? WHERE Z_VERSION = 1", error);
    if (!s)
        return false;
    sql::bind(s.get(), 1, encodeMetadata(m_metadata));
    int rc = sqlite3_step(s.get());
    if (rc != SQLITE_DONE) {
        setError(error, sqliteError(rc, QStringLiteral("Writing the store metadata")));
        return false;
    }
    return true;
}

void Store::setMetadataWithNextSave(const QVariantMap& metadata) {
    m_metadata = metadata;
    m_metadata.insert(kMetaStoreUUID, m_uuid);
    m_metadataWaits = true;
}

bool Store::writeMetadataForSave(Error* error) {
    m_metadataWritten = false;
    if (!m_metadataWaits)
        return true;
    if (!writeMetadata(error))
        return false;
    m_metadataWritten = true;
    return true;
}

QString Store::uriForId(const ObjectId& id) const {
    const EntityDesc* e = m_model->entityByNumber(id.entity);
    QString ent = e ? e->name : QString::number(id.entity);
    if (id.isTemporary())
        return QStringLiteral("x-tfstore://%1/%2/t%3").arg(m_uuid, ent).arg(-id.pk);
    return QStringLiteral("x-tfstore://%1/%2/p%3").arg(m_uuid, ent).arg(id.pk);
}

ObjectId Store::idForUri(const QString& uri) const {
    QUrl u(uri);
    if (u.scheme() != u"x-tfstore" || u.host().compare(m_uuid, Qt::CaseInsensitive) != 0)
        return {};
    QStringList parts = u.path().split(u'/', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    const EntityDesc* e = m_model->entity(parts[0]);
    if (!e || parts[1].size() < 2 || parts[1][0] != u'p')
        return {};
    bool ok = false;
    qint64 pk = parts[1].mid(1).toLongLong(&ok);
    if (!ok || pk <= 0)
        return {};
    return ObjectId{e->number, pk};
}

bool Store::exec(const QByteArray& sql, Error* error) {
    return execSql(m_db, sql.constData(), error);
}

bool Store::rowExists(const ObjectId& id, Error* error) {
    const EntityDesc* e = m_model->entityByNumber(id.entity);
    if (!e || id.isTemporary())
        return false;
    Stmt s = prepare("SELECT 1 FROM " + e->table + " WHERE Z_PK = ?", error);
    if (!s)
        return false;
    sqlite3_bind_int64(s.get(), 1, id.pk);
    return sqlite3_step(s.get()) == SQLITE_ROW;
}

Store::Stmt Store::prepare(const QByteArray& sql, Error* error) {
    Stmt out;
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !(*it)->inUse) {
        (*it)->inUse = true;
        out.m_stmt = (*it)->stmt;
        out.m_entry = &(*it)->inUse;
        return out;
    }
    sqlite3_stmt* s = nullptr;
    int rc =
        sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, sqliteError(rc, QStringLiteral("Preparing a statement")));
        return out;
    }
    out.m_stmt = s;
    if (it == m_cache.end()) {
        if (m_cache.size() > 400) {
            for (auto c = m_cache.begin(); c != m_cache.end();) {
                if (!(*c)->inUse) {
                    sqlite3_finalize((*c)->stmt);
                    c = m_cache.erase(c);
                } else {
                    ++c;
                }
            }
        }
        auto entry = std::make_shared<CachedStmt>(CachedStmt{s, true});
        out.m_entry = &entry->inUse;
        m_cache.insert(sql, entry);
    }
    return out;
}

void Store::Stmt::release() {
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    if (m_entry)
        *m_entry = false;
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_entry = nullptr;
}

Error Store::sqliteError(int rc, const QString& what) const {
    return sqlError(m_db, rc, what);
}

} // namespace store
