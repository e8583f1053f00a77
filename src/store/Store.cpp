#include "store/Store.h"

#include "core/base/Progress.h"
#include "store/OpenCheck.h"
#include "store/Predicate.h"
#include "store/StoreSql.h"
#include "store/salvage/Salvage.h"
#include "store/salvage/TreeCheck.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include <sqlite3.h>

namespace store {

DenseKeyMap<quint32>* RecNumMappings::backOf(const ObjectId& id, bool make) {
    // Entity numbers are small; an id without a stored key has no place by key.
    constexpr int kMostEntities = 1 << 16;
    if (id.entity <= 0 || id.entity >= kMostEntities || id.pk < 0)
        return nullptr;
    if (size_t(id.entity) >= m_back.size()) {
        if (!make)
            return nullptr;
        m_back.resize(size_t(id.entity) + 1);
    }
    return &m_back[size_t(id.entity)];
}

quint32 RecNumMappings::recNumOf(const ObjectId& id) const {
    if (id.entity > 0 && size_t(id.entity) < m_back.size() && id.pk >= 0)
        return m_back[size_t(id.entity)].value(quint64(id.pk));
    return m_otherBack.isEmpty() ? 0 : m_otherBack.value(id, 0);
}

void RecNumMappings::setBack(const ObjectId& id, quint32 recNum) {
    if (DenseKeyMap<quint32>* back = backOf(id, true))
        back->insert(quint64(id.pk), recNum);
    else
        m_otherBack.insert(id, recNum);
}

void RecNumMappings::removeBack(const ObjectId& id) {
    if (DenseKeyMap<quint32>* back = backOf(id, false))
        back->remove(quint64(id.pk));
    else
        m_otherBack.remove(id);
}

void RecNumMappings::set(const QString& entity, quint32 recNum, const ObjectId& id) {
    // The reverse entry is kept only while the number still maps to the record: already mapped both
    // ways, as when the same lines are read again, answers here with one lookup.
    if (recNum != 0 && recNumOf(id) == recNum)
        return;
    DenseKeyMap<ObjectId>& map = m_maps[entity];
    if (const ObjectId old = map.value(recNum); old != id) {
        // A number that moves to another object leaves the first one unnumbered.
        if (!old.isNull() && recNumOf(old) == recNum)
            removeBack(old);
        map.insert(recNum, id);
    }
    setBack(id, recNum);
}

void RecNumMappings::remove(const QString& entity, quint32 recNum) {
    auto it = m_maps.find(entity);
    if (it == m_maps.end())
        return;
    if (const ObjectId id = it->value(recNum); !id.isNull()) {
        if (recNumOf(id) == recNum)
            removeBack(id);
        it->remove(recNum);
    }
}

ObjectId RecNumMappings::get(const QString& entity, quint32 recNum) const {
    auto it = m_maps.find(entity);
    return it == m_maps.end() ? ObjectId() : it->value(recNum);
}

ObjectId RecNumMappings::any(const QString& entity) const {
    auto it = m_maps.find(entity);
    return it == m_maps.end() ? ObjectId() : it->first();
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

// The text operators on ASCII texts, as valuerules::stringOp answers them (ASCII folds to its lower case
// and has no marks), straight on the bytes: searches run them on every row. Empty for other operators.
std::optional<bool> asciiStrop(CmpOp op, int options, std::string_view v, std::string_view p) {
    if (op != CmpOp::Eq && op != CmpOp::Ne && op != CmpOp::Contains && op != CmpOp::BeginsWith &&
        op != CmpOp::EndsWith)
        return std::nullopt;
    auto ascii = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return (unsigned char)c < 0x80; });
    };
    if (!ascii(v) || !ascii(p))
        return std::nullopt;
    const bool fold = options & CaseInsensitive;
    auto same = [fold](char a, char b) {
        if (fold) {
            a = (a >= 'A' && a <= 'Z') ? char(a + ('a' - 'A')) : a;
            b = (b >= 'A' && b <= 'Z') ? char(b + ('a' - 'A')) : b;
        }
        return a == b;
    };
    auto matchesAt = [&](size_t at) {
        for (size_t i = 0; i < p.size(); ++i)
            if (!same(v[at + i], p[i]))
                return false;
        return true;
    };
    switch (op) {
    case CmpOp::Eq:
    case CmpOp::Ne:
        return (v.size() == p.size() && matchesAt(0)) == (op == CmpOp::Eq);
    case CmpOp::BeginsWith:
        return v.size() >= p.size() && matchesAt(0);
    case CmpOp::EndsWith:
        return v.size() >= p.size() && matchesAt(v.size() - p.size());
    default:
        for (size_t at = 0; at + p.size() <= v.size(); ++at)
            if (matchesAt(at))
                return true;
        return false;
    }
}

void strop(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 4 || sqlite3_value_type(argv[2]) == SQLITE_NULL ||
        sqlite3_value_type(argv[3]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int op = sqlite3_value_int(argv[0]);
    const int options = sqlite3_value_int(argv[1]);
    auto bytes = [](sqlite3_value* v) {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return std::string_view(t ? t : "", size_t(sqlite3_value_bytes(v)));
    };
    if (const std::optional<bool> quick = asciiStrop(CmpOp(op), options, bytes(argv[2]), bytes(argv[3]))) {
        sqlite3_result_int(ctx, *quick ? 1 : 0);
        return;
    }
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

// Ends the transaction a failure left open (SQLite may have ended it already); a rollback that fails
// as well is added to the error.
void rollBack(sqlite3* db, Error* error) {
    if (!db || sqlite3_get_autocommit(db))
        return;
    Error undo;
    if (execSql(db, "ROLLBACK", &undo) || !error)
        return;
    error->userInfo.insert(
        kDescriptionKey,
        QStringLiteral("%1 (undoing it failed too: %2)").arg(error->description(), undo.description()));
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

// The metadata key of the clean-close mark: the file's change counter as the close left it. Every
// commit moves the counter on, so an open that finds the two equal knows that nothing changed the
// file since a clean close. Kept out of the metadata that callers see.
const QString kCleanCloseKey = QStringLiteral("TFCleanCloseChangeCounter");

// ---- Errors of files that cannot be opened as a store

QString displayName(const QString& path) {
    return QFileInfo(path).fileName();
}

Error fileError(int code, const QString& path, const QString& text, const QString& details = {}) {
    Error e = Error::make(kCocoaErrorDomain, code, text);
    e.userInfo.insert(QStringLiteral("NSFilePath"), path);
    if (!details.isEmpty())
        e.userInfo.insert(QStringLiteral("NSDebugDescription"), details);
    return e;
}

Error emptyFile(const QString& path) {
    return fileError(
        codes::FileEmpty, path,
        QStringLiteral("The file \"%1\" is empty: it holds no company data.").arg(displayName(path)));
}

Error unreadableFile(const QString& path, const QString& why) {
    return fileError(codes::FileUnreadable, path,
                     QStringLiteral("The file \"%1\" cannot be read (%2).").arg(displayName(path), why));
}

Error notAStore(const QString& path) {
    return fileError(codes::FileCorrupt, path,
                     QStringLiteral("The file \"%1\" is not a company file.").arg(displayName(path)));
}

Error damagedFile(const QString& path, const QString& details) {
    return fileError(codes::FileDamaged, path,
                     QStringLiteral("The company file \"%1\" is damaged and cannot be opened safely. Use a "
                                    "backup of the company.")
                         .arg(displayName(path)),
                     details);
}

Error cutShortFile(const QString& path, const QString& details) {
    return fileError(
        codes::FileDamaged, path,
        QStringLiteral("The company file \"%1\" is cut short: its end is missing, and it cannot be "
                       "opened safely. Use a backup of the company.")
            .arg(displayName(path)),
        details);
}

// Damage found in a file that is open: the user may still mend it or restore a backup.
Error damageFound(const QString& path, const QString& details) {
    return fileError(codes::FileDamaged, path,
                     QStringLiteral("The company file \"%1\" is damaged.").arg(displayName(path)), details);
}

Error needsRecovery(const QString& path, const QString& details) {
    return fileError(codes::FileNeedsRecovery, path,
                     QStringLiteral("The company file \"%1\" was left in the middle of a save and needs "
                                    "recovery, which needs write access to the file and its folder.")
                         .arg(displayName(path)),
                     details);
}

// What an open wrote to a file before its check could pass, in the user's words.
QString rolledBackSentence(const QString& path) {
    return QStringLiteral("An interrupted save was rolled back in \"%1\" as it opened; nothing else was "
                          "written to it.")
        .arg(displayName(path));
}
QString logWrittenSentence(const QString& path, bool switchedOff) {
    return (switchedOff
                ? QStringLiteral("The saves in the write-ahead log of \"%1\" were written into it, "
                                 "and the log turned off, as it opened; nothing else was written to it.")
                : QStringLiteral("The saves in the write-ahead log of \"%1\" were written into it as "
                                 "it opened; nothing else was written to it."))
        .arg(displayName(path));
}

// A damaged file's refusal says what the open wrote to it: the user was told the file is left as it was.
void sayWritten(Error* error, const QString& written) {
    if (!error || written.isEmpty() || error->code != codes::FileDamaged)
        return;
    error->userInfo.insert(QString::fromLatin1(kWrittenAtOpenKey), written);
    error->userInfo.insert(QStringLiteral("NSLocalizedRecoverySuggestion"), written);
}

// Files in which this program rolled back an interrupted save, until a store opens them: the look at a
// file before its open (what kind of file it is, its users) rolls it back, and the open still says so.
class RolledBackFiles {
public:
    void note(const QString& path) {
        const std::lock_guard lock(m_mutex);
        m_paths.insert(QFileInfo(path).absoluteFilePath());
    }
    bool has(const QString& path) const {
        const std::lock_guard lock(m_mutex);
        return m_paths.contains(QFileInfo(path).absoluteFilePath());
    }
    void forget(const QString& path) {
        const std::lock_guard lock(m_mutex);
        m_paths.remove(QFileInfo(path).absoluteFilePath());
    }

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_paths;
};
RolledBackFiles& rolledBackFiles() {
    static RolledBackFiles files;
    return files;
}

// What an SQLite failure while reading an existing file says about the file.
Error readError(sqlite3* db, int rc, const QString& path) {
    const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (rc == SQLITE_READONLY_ROLLBACK)
        return needsRecovery(path, why);
    // A schema format above the last there is, in a file of SQLite's own: the damage wrote it.
    const bool unknownFormat = (rc & 0xff) == SQLITE_ERROR && why == QLatin1String("unsupported file format");
    switch (unknownFormat ? SQLITE_CORRUPT : rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return damagedFile(path, why);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
        return unreadableFile(path, why);
    default:
        return sqlError(db, rc, QStringLiteral("Opening \"%1\"").arg(displayName(path)));
    }
}

// ---- The file header

constexpr int kHeaderSize = 100;
constexpr char kHeaderMagic[] = "SQLite format 3"; // and its NUL

quint32 bigEndian32(const unsigned char* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// Reads through the connection's own file handle: opening the file a second time and closing it
// would drop the locks SQLite holds on it.
int readHeader(sqlite3* db, unsigned char* header, sqlite3_int64* fileSize = nullptr) {
    sqlite3_file* file = nullptr;
    int rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    if (rc != SQLITE_OK)
        return rc;
    if (!file || !file->pMethods)
        return SQLITE_CANTOPEN;
    rc = file->pMethods->xRead(file, header, kHeaderSize, 0);
    if (rc == SQLITE_OK && fileSize)
        rc = file->pMethods->xFileSize(file, fileSize);
    return rc;
}

// ---- Reading an existing file

// SQLite counts every allocation of every connection under one lock of the process when it keeps memory
// statistics: connections on several threads (the search's readers) would queue on it. Nothing here reads
// the statistics. Set before SQLite starts, as the library loads.
[[maybe_unused]] const bool kNoMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

// Opens to read only. A file in write-ahead-log mode is read without its log (immutable), so that no
// -wal or -shm file is made or changed.
int openToRead(const QString& path, bool immutable, DbHandle* out) {
    QByteArray name = QFile::encodeName(path);
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    if (immutable) {
        name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?mode=ro&immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    out->reset(db);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_extended_result_codes(db, 1);
    rc = sqlite3_busy_timeout(db, 5000);
    if (rc == SQLITE_OK)
        rc = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (rc == SQLITE_OK && !registerSqlFunctions(db))
        rc = sqlite3_extended_errcode(db);
    return rc;
}

// Which of the store's own tables the file has; an SQLite result code.
int storeTables(sqlite3* db, bool* hasMetadata, bool* hasKeys) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT name FROM sqlite_master WHERE type='table' AND name IN ('Z_METADATA', 'Z_PRIMARYKEY')",
        -1, &s, nullptr);
    *hasMetadata = *hasKeys = false;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            (name == "Z_METADATA" ? *hasMetadata : *hasKeys) = true;
        }
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool readMetadataRow(sqlite3* db, const QString& path, QString* uuid, QVariantMap* meta, Error* error) {
    bool hasMetadata = false, hasKeys = false;
    int rc = storeTables(db, &hasMetadata, &hasKeys);
    if (rc != SQLITE_OK) {
        setError(error, readError(db, rc, path));
        return false;
    }
    if (!hasMetadata) {
        setError(error, notAStore(path));
        return false;
    }
    if (!hasKeys) {
        setError(error, damagedFile(path, QStringLiteral("the key table is missing")));
        return false;
    }
    sqlite3_stmt* s = nullptr;
    rc =
        sqlite3_prepare_v2(db, "SELECT Z_UUID, Z_PLIST FROM Z_METADATA WHERE Z_VERSION = 1", -1, &s, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(s);
    bool ok = false;
    if (rc == SQLITE_ROW) {
        *uuid = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        QByteArray plist(static_cast<const char*>(sqlite3_column_blob(s, 1)), sqlite3_column_bytes(s, 1));
        *meta = decodeMetadata(plist, &ok);
        if (!ok)
            setError(error, damagedFile(path, QStringLiteral("the store metadata cannot be read")));
    } else {
        setError(error, rc == SQLITE_DONE ? damagedFile(path, QStringLiteral("the store has no metadata"))
                                          : readError(db, rc, path));
    }
    sqlite3_finalize(s);
    if (ok)
        meta->insert(kMetaStoreUUID, *uuid);
    return ok;
}

// SQLite's quick check of every page of the file.
bool quickCheck(sqlite3* db, const QString& path, Error* error) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(5)", -1, &s, nullptr);
    QStringList findings;
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            findings << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        setError(error, readError(db, rc, path));
        return false;
    }
    if (findings != QStringList{QStringLiteral("ok")}) {
        setError(error, damagedFile(path, findings.join(QStringLiteral("; "))));
        return false;
    }
    return true;
}

// A writable connection rolls back the journal of an interrupted save when it first reads. Only the
// file's last committed state comes back.
bool rollBackInterruptedSave(const QString& path, Error* error) {
    const QFileInfo info(path);
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable()) {
        setError(error, needsRecovery(path, QStringLiteral("the file or its folder is read-only")));
        return false;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    DbHandle db(raw);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(raw, 1);
        rc = sqlite3_busy_timeout(raw, 5000);
    }
    sqlite3_stmt* s = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_master", -1, &s, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(s) == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(raw);
    sqlite3_finalize(s);
    if (rc != SQLITE_OK) {
        const Error e = readError(raw, rc, path);
        setError(error, e.code == codes::FileDamaged ? e : needsRecovery(path, e.description()));
        return false;
    }
    return true;
}

// Whether the header's count of pages, where it holds, makes the file longer than `size`.
bool headerSaysLonger(const unsigned char* header, qint64 size) {
    const qint64 pageSize = header[16] == 0 && header[17] == 1 ? 65536 : header[16] << 8 | header[17];
    return bigEndian32(header + 92) == bigEndian32(header + 24) && size < pageSize * bigEndian32(header + 28);
}

// Whether the file may have lost its end, by its header: longer than the file, or pages of a size the
// file's length is no whole number of.
bool mayBeCutShort(const unsigned char* header, qint64 size) {
    const qint64 pageSize = header[16] == 0 && header[17] == 1 ? 65536 : header[16] << 8 | header[17];
    return headerSaysLonger(header, size) || pageSize == 0 || size % pageSize != 0;
}

// What a check of an existing file found.
struct FileCheck {
    bool wal = false;        // the file is in write-ahead-log mode (never one of ours)
    bool cleanClose = false; // nothing changed the file since a clean close
    bool recovered = false;  // the journal of an interrupted save was rolled back (by now or an earlier read)
    QString uuid;
    QVariantMap metadata; // without the clean-close mark
};

// Finds out, reading only, whether an existing file is a sound store. With quickCheckUnlessClean,
// a file that was not closed cleanly gets SQLite's quick check. Nothing in the file changes, except
// that the journal of an interrupted save is rolled back.
bool checkFile(const QString& path, bool quickCheckUnlessClean, FileCheck* out, Error* error) {
    const QFileInfo info(path);
    if (info.isDir()) {
        setError(error, unreadableFile(path, QStringLiteral("it is a folder")));
        return false;
    }
    if (!info.exists()) {
        setError(error, unreadableFile(path, QStringLiteral("it is a link to a file that is not there")));
        return false;
    }
    if (info.size() == 0) {
        setError(error, emptyFile(path));
        return false;
    }
    out->recovered = rolledBackFiles().has(path);
    bool rolledBack = false;
    for (;;) {
        DbHandle db;
        int rc = openToRead(path, false, &db);
        unsigned char header[kHeaderSize] = {};
        if (rc == SQLITE_OK)
            rc = readHeader(db.get(), header);
        if (rc == SQLITE_IOERR_SHORT_READ) { // shorter than a header: a cut copy, or no database at all
            const size_t n = std::min<size_t>(size_t(info.size()), sizeof kHeaderMagic);
            setError(error, memcmp(header, kHeaderMagic, n) == 0
                                ? cutShortFile(path, QStringLiteral("the file is shorter than its header"))
                                : notAStore(path));
            return false;
        }
        if (rc != SQLITE_OK) {
            setError(error, readError(db.get(), rc, path));
            return false;
        }
        if (memcmp(header, kHeaderMagic, sizeof kHeaderMagic) != 0) {
            // A header of zeros, or of bytes that are no header over pages of the store's layout, is a first
            // page the disk wrote over: the salvage still reads the others.
            const bool zeroed =
                std::all_of(header, header + kHeaderSize, [](unsigned char c) { return c == 0; });
            setError(error,
                     zeroed ? damagedFile(path, QStringLiteral("its first page is written over with zeros"))
                     : storeFileHoldsPages(path)
                         ? damagedFile(path, QStringLiteral("its header is written over"))
                         : notAStore(path));
            return false;
        }
        // A file shorter than its header says is cut short where its pages bear it out (asked only of a
        // file that fails): the header's count of pages, or its page size, may be what the damage wrote.
        const bool mayBeCut = mayBeCutShort(header, info.size());
        std::optional<bool> cut;
        const auto cutShort = [&] {
            if (!cut)
                cut = storeFileCutShort(path);
            return *cut;
        };
        out->wal = header[18] == 2 || header[19] == 2;
        if (out->wal && (rc = openToRead(path, true, &db)) != SQLITE_OK) {
            setError(error, readError(db.get(), rc, path));
            return false;
        }
        rc = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
        bool hasMetadata = false, hasKeys = false;
        if (rc == SQLITE_OK)
            rc = storeTables(db.get(), &hasMetadata, &hasKeys);
        if (rc == SQLITE_READONLY_ROLLBACK && !rolledBack) {
            db.reset();
            if (!rollBackInterruptedSave(path, error))
                return false;
            rolledBack = out->recovered = true;
            rolledBackFiles().note(path);
            continue;
        }
        Error e;
        if (rc != SQLITE_OK)
            e = readError(db.get(), rc, path);
        else if (!readMetadataRow(db.get(), path, &out->uuid, &out->metadata, &e))
            rc = SQLITE_ERROR;
        if (rc == SQLITE_OK && !out->wal) {
            // The header as this read sees it: the change counter, and the size the file should have.
            sqlite3_int64 size = 0;
            rc = readHeader(db.get(), header, &size);
            if (rc != SQLITE_OK) {
                e = readError(db.get(), rc, path);
            } else {
                const quint32 counter = bigEndian32(header + 24);
                if (headerSaysLonger(header, size)) {
                    e = cutShort()
                            ? cutShortFile(path, QStringLiteral("the file is shorter than its header"))
                            : damagedFile(path, QStringLiteral("its header counts more pages than it "
                                                               "holds, and its pages say it is whole"));
                    rc = SQLITE_CORRUPT;
                }
                const QVariant mark = out->metadata.value(kCleanCloseKey);
                out->cleanClose = !out->recovered && mark.isValid() && mark.toLongLong() == qint64(counter);
            }
        }
        // A file in write-ahead-log mode is checked on its writable connection, which reads the log.
        if (rc == SQLITE_OK && quickCheckUnlessClean && !out->cleanClose && !out->wal &&
            !quickCheck(db.get(), path, &e))
            rc = SQLITE_CORRUPT;
        if (rc == SQLITE_OK &&
            (rc = sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK)
            e = readError(db.get(), rc, path);
        if (rc != SQLITE_OK) {
            setError(error, mayBeCut && e.code == codes::FileDamaged && cutShort()
                                ? cutShortFile(
                                      path, e.userInfo.value(QStringLiteral("NSDebugDescription")).toString())
                                : e);
            return false;
        }
        out->metadata.remove(kCleanCloseKey);
        return true;
    }
}

// Inserts or updates (update set) the one metadata row.
int writeMetadataRow(sqlite3* db, bool update, const QString& uuid, const QVariantMap& meta) {
    sqlite3_stmt* s = nullptr;
    int rc =
        sqlite3_prepare_v2(db,
                           update ? "UPDATE Z_METADATA SET Z_UUID = ?, Z_PLIST = ? WHERE Z_VERSION = 1"
                                  : "INSERT INTO Z_METADATA (Z_VERSION, Z_UUID, Z_PLIST) VALUES (1, ?, ?)",
                           -1, &s, nullptr);
    const QByteArray u = uuid.toUtf8(), plist = encodeMetadata(meta);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(s, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_blob(s, 2, plist.constData(), int(plist.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(s);
    sqlite3_finalize(s);
    if (rc == SQLITE_DONE)
        rc = sqlite3_changes(db) == 1 ? SQLITE_OK : SQLITE_CORRUPT;
    return rc;
}

// Commits the metadata (the file's own, or the replacement) with the clean-close mark: the change
// counter this commit gives the file. A file whose mark is still valid is not written.
bool commitWithCleanCloseMark(sqlite3* db, const QString& path, const QVariantMap* replacement,
                              Error* error) {
    if (!execSql(db, "BEGIN IMMEDIATE", error))
        return false;
    QString uuid;
    QVariantMap meta;
    unsigned char header[kHeaderSize] = {};
    if (!readMetadataRow(db, path, &uuid, &meta, error)) {
        rollBack(db, error);
        return false;
    }
    int rc = readHeader(db, header); // the committed header: this connection holds the write lock
    const quint32 counter = bigEndian32(header + 24);
    if (rc == SQLITE_OK && !replacement && meta.value(kCleanCloseKey).toLongLong() == qint64(counter) &&
        meta.contains(kCleanCloseKey))
        return execSql(db, "COMMIT", error); // nothing to write: no change since the mark
    QVariantMap m = replacement ? *replacement : meta;
    const QString newUuid = m.value(kMetaStoreUUID, uuid).toString();
    m.insert(kMetaStoreUUID, newUuid);
    m.insert(kCleanCloseKey, qint64(quint32(counter + 1)));
    if (rc == SQLITE_OK)
        rc = writeMetadataRow(db, true, newUuid, m);
    if (rc != SQLITE_OK) {
        setError(error, sqlError(db, rc, QStringLiteral("Writing the store metadata")));
        rollBack(db, error);
        return false;
    }
    if (!execSql(db, "COMMIT", error)) {
        rollBack(db, error);
        return false;
    }
    return true;
}

// The indexes over several columns an entity declares ("index=itemMO+date", more after commas), as
// statements that make each one unless the file has it.
QList<QPair<QByteArray, QByteArray>> compoundIndexSql(const EntityDesc& e) {
    QList<QPair<QByteArray, QByteArray>> out; // name, statement
    const QString declared = e.userInfo.value(QStringLiteral("index")).toString();
    for (const QString& one : declared.split(u',', Qt::SkipEmptyParts)) {
        QByteArray name = e.table, cols;
        for (const QString& key : one.split(u'+', Qt::SkipEmptyParts)) {
            const PropertyDesc* p = e.property(key);
            if (!p || !p->isStored())
                return {}; // the model's own test names every column
            name += "_" + p->column;
            cols += (cols.isEmpty() ? "" : ", ") + p->column;
        }
        name += "_INDEX";
        out.push_back({name, "CREATE INDEX IF NOT EXISTS " + name + " ON " + e.table + " (" + cols + ")"});
    }
    return out;
}

// A file made before an index was declared gets it at its first writable open; without it the file
// still reads the same, only slower, so a file that cannot take it now is left as it is.
void addMissingIndexes(sqlite3* db, const Model& model, const QString& configuration,
                       const std::function<void()>& beforeWriting) {
    if (sqlite3_db_readonly(db, "main") != 0)
        return;
    QByteArray missing;
    for (const QString& n : model.configuration(configuration)) {
        const EntityDesc* e = model.entity(n);
        if (!e)
            continue;
        for (const auto& [name, sql] : compoundIndexSql(*e)) {
            sqlite3_stmt* s = nullptr;
            bool has = false;
            if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", -1,
                                   &s, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                has = sqlite3_step(s) == SQLITE_ROW;
            }
            sqlite3_finalize(s);
            if (!has)
                missing += sql + ";";
        }
    }
    if (missing.isEmpty())
        return;
    beforeWriting();
    Error e;
    if (!execSql(db, "BEGIN IMMEDIATE;" + missing + "COMMIT;", &e)) {
        rollBack(db, &e);
        qWarning().noquote() << "store: adding indexes failed:" << e.description();
    }
}

} // namespace

bool zeroDeletedContent(sqlite3* db) {
    return sqlite3_exec(db, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool registerSqlFunctions(sqlite3* db) {
    bool ok = sqlite3_create_collation_v2(db, "TFDEC", SQLITE_UTF8, nullptr, decimalCollation, nullptr) ==
              SQLITE_OK;
    const struct {
        const char* name;
        const QString* comparison;
    } strings[] = {{"TFSTR", &kDefault},
                   {"TFNOCASE", &kNoCase},
                   {"TFLOCALIZED", &kLocalized},
                   {"TFLOCALIZEDNOCASE", &kLocalizedNoCase},
                   {"TFSTANDARD", &kStandard}};
    for (const auto& c : strings)
        ok = ok && sqlite3_create_collation_v2(db, c.name, SQLITE_UTF8, const_cast<QString*>(c.comparison),
                                               stringCollation, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(db, "tf_strop", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                          strop, nullptr, nullptr, nullptr) == SQLITE_OK;
    return ok && sqlite3_collation_needed(db, nullptr, collationNeeded) == SQLITE_OK;
}

std::shared_ptr<Store> Store::open(const QString& path, std::shared_ptr<const Model> model,
                                   const StoreOptions& options, Error* error) {
    std::shared_ptr<Store> st(new Store());
    st->m_path = path;
    st->m_model = std::move(model);
    st->m_options = options;
    if (options.reader)
        st->m_options.readOnly = true;
    const QFileInfo info(path);
    const bool exists = info.exists() || info.isSymLink();
    FileCheck check;
    // What this open wrote before its check could pass: a refusal for damage says it.
    struct SaysWritten {
        Error* error;
        QString text;
        bool opened = false;
        ~SaysWritten() {
            if (!opened)
                sayWritten(error, text);
        }
    } written{error, {}};
    if (exists && options.reader) {
        // The store that has the file open checked it; a reader at every search must not.
        check.cleanClose = false;
    } else if (exists) {
        const bool checked = checkFile(path, !options.knownDamaged, &check, error);
        rolledBackFiles().forget(path);
        if (check.recovered)
            written.text = rolledBackSentence(path);
        if (!checked)
            return nullptr;
    } else if (!options.create || options.readOnly || options.reader) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileRead,
                                    QStringLiteral("The store file %1 does not exist.").arg(path)));
        return nullptr;
    } else {
        // A new store, in a file made here and only here: a file someone else makes at the same
        // moment is not taken over.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            setError(error, Error::make(kCocoaErrorDomain, codes::FileWrite,
                                        QStringLiteral("The file \"%1\" cannot be made (%2).")
                                            .arg(displayName(path), file.errorString())));
            return nullptr;
        }
    }
    // A file made here is removed again when the open fails, after its connection is closed.
    struct NewFileGuard {
        std::shared_ptr<Store>& store;
        bool armed;
        ~NewFileGuard() {
            if (!armed)
                return;
            const QString path = store->m_path;
            store.reset();
            QFile::remove(path + QStringLiteral("-journal"));
            QFile::remove(path);
        }
    } guard{st, !exists};

    const int flags =
        (st->m_options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &st->m_db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(st->m_db, 1);
        rc = sqlite3_busy_timeout(st->m_db, options.busyTimeoutMs);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_db_config(st->m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_db_config(st->m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (rc == SQLITE_OK && !registerSqlFunctions(st->m_db))
        rc = sqlite3_extended_errcode(st->m_db);
    if (rc == SQLITE_OK) {
        for (const EntityDesc& e : st->m_model->entities()) {
            st->m_objectTables.push_back(e.table.toUpper());
            for (const PropertyDesc& p : e.properties)
                if (p.manyToMany)
                    st->m_objectTables.push_back(p.joinTable.toUpper());
        }
        std::sort(st->m_objectTables.begin(), st->m_objectTables.end());
        rc = sqlite3_set_authorizer(st->m_db, &Store::authorize, st.get());
        sqlite3_commit_hook(st->m_db, &Store::commitHook, st.get());
    }
    if (rc != SQLITE_OK) {
        setError(error, readError(st->m_db, rc, path));
        return nullptr;
    }
    // Full sync makes a save all or nothing on power loss too.
    QByteArray pragmas = "PRAGMA cache_size=" + QByteArray::number(options.cacheSize) + ";";
    pragmas += options.synchronousOff ? "PRAGMA synchronous=OFF;" : "PRAGMA synchronous=FULL;";
    pragmas += "PRAGMA foreign_keys=OFF;";
    // A deleted row leaves no copy on its page or a freed one, whatever the library's default: a salvage
    // that cannot read the freelist must not find it again.
    if (!st->m_options.readOnly)
        pragmas += "PRAGMA secure_delete=ON;";
    if (!execSql(st->m_db, pragmas.constData(), error))
        return nullptr;
    if (check.wal && !st->m_options.readOnly) {
        // Known to be a store now: check it with its log, then keep it self-contained with a rollback
        // journal. A failed check leaves the log's saves to the close, which writes them into the file.
        const bool logHeldSaves = QFileInfo(path + QStringLiteral("-wal")).size() > 0;
        if (!quickCheck(st->m_db, path, error)) {
            if (logHeldSaves)
                written.text = logWrittenSentence(path, false);
            return nullptr;
        }
        written.text = logWrittenSentence(path, true);
        if (!execSql(st->m_db, "PRAGMA journal_mode=DELETE", error))
            return nullptr;
    }
    if (!exists && !st->createSchema(error))
        return nullptr;
    if (!st->loadMetadata(error))
        return nullptr;
    if (options.checkCompatibility && !st->m_model->isCompatible(st->m_metadata, options.configuration)) {
        setError(error,
                 Error::make(kCocoaErrorDomain, codes::IncompatibleVersion,
                             QStringLiteral("The store was made by another version of the data model.")));
        return nullptr;
    }
    // Started before the open's first write, which waits for its answer.
    if (exists && options.checkBeforeWrites && !st->m_options.readOnly && !options.knownDamaged)
        st->checkInBackground();
    if (exists && !st->m_options.readOnly)
        addMissingIndexes(st->m_db, *st->m_model, options.configuration, [&st] { st->awaitCheck(); });
    st->m_holds.assign(st->m_model->entities().size(), false);
    for (const QString& n : st->m_model->configuration(options.configuration))
        if (const EntityDesc* e = st->m_model->entity(n))
            st->m_holds[size_t(e->index)] = true;
    st->m_closedCleanly = check.cleanClose;
    st->m_writtenAtOpen = written.text;
    written.opened = true;
    if (options.knownDamaged)
        st->blockWrites();
    st->m_opened = true;
    guard.armed = false;
    return st;
}

// Allows everything; it only notes when the program of a trigger, compiled into a statement, writes a
// table of the model.
int Store::authorize(void* self, int action, const char* table, const char*, const char*,
                     const char* trigger) {
    if (!trigger || !table || (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE))
        return SQLITE_OK;
    Store* st = static_cast<Store*>(self);
    if (!st->m_triggersWriteObjects)
        st->m_triggersWriteObjects = std::binary_search(st->m_objectTables.begin(), st->m_objectTables.end(),
                                                        QByteArray(table).toUpper());
    return SQLITE_OK;
}

qint64 Store::changeCount() const {
    return m_db ? sqlite3_total_changes64(m_db) : -1;
}

Store::~Store() {
    Error e;
    if (!close(&e))
        qWarning().noquote() << "store: closing" << m_path << "failed:" << e.description();
}

bool Store::close(Error* error) {
    // A check that nothing waits on is stopped: the file is left as the session found it (what the open held
    // is undone, to be written by the next open) and its mark as it was. Pool marks waiting for a save, and
    // what the open holds that the next open would not write the same, wait for the check's answer: a sound
    // file keeps them, so that no number the session handed out is handed out again and an identifier made
    // once stays; a damaged one is not marked.
    m_holdWhileChecked = false;
    const bool unchecked = backgroundCheckRunning() && !m_metadataWaits && !(m_held && m_keepHeld);
    if (!unchecked) {
        awaitCheck();
        settleHeldWrites();
    }
    m_check.reset();
    if (m_held && m_db) {
        rollBack(m_db, nullptr);
        execSql(m_db, "PRAGMA cache_spill=ON", nullptr);
    }
    m_held = false;
    m_keepHeld = false;
    if (!m_db)
        return true;
    for (auto& c : m_cache)
        sqlite3_finalize(c->stmt);
    m_cache.clear();
    m_readHolds = 0;
    endHeldRead();
    bool ok = true;
    Error first;
    auto fail = [&](const Error& e) {
        if (ok)
            first = e;
        ok = false;
    };
    // A session that met an I/O error or damage leaves the file unmarked, to be checked at its next
    // open; so does a file the system would not let this connection write.
    if (m_opened && !m_options.readOnly && sqlite3_db_readonly(m_db, "main") == 0) {
        Error e;
        if (!sqlite3_get_autocommit(m_db)) {
            fail(Error::make(kCocoaErrorDomain, codes::FileWrite,
                             QStringLiteral("A save was still open when the store closed; it was undone.")));
            rollBack(m_db, &first);
        } else if (!m_troubled && !unchecked) {
            if (m_options.analyze && !execSql(m_db, "PRAGMA analysis_limit=1000; PRAGMA optimize;", &e))
                fail(e);
            // The last commit syncs whatever was written without syncs, and the folder after it.
            if (m_options.synchronousOff && !execSql(m_db, "PRAGMA synchronous=EXTRA;", &e))
                fail(e);
            // Pool marks still waiting for a save go out with the mark, in the same commit.
            if (!commitWithCleanCloseMark(m_db, m_path, m_metadataWaits ? &m_metadata : nullptr, &e))
                fail(e);
            else
                m_metadataWaits = false;
        }
    }
    for (auto& fixed : m_fixed)
        fixed.reset();
    const int rc = sqlite3_close(m_db);
    if (rc != SQLITE_OK) {
        fail(sqlError(m_db, rc, QStringLiteral("Closing the store")));
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
    if (!ok)
        setError(error, first);
    return ok;
}

bool Store::checkOpen(Error* error) const {
    if (m_db)
        return true;
    setError(error, Error::make(kCocoaErrorDomain, codes::FileWrite, QStringLiteral("The store is closed.")));
    return false;
}

void Store::noteFailure(int rc) const {
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR)
        m_troubled = true;
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && m_db)
        noteDamage(damageFound(m_path, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

Error Store::damagedFileError(const QString& path, const QString& details) {
    return damagedFile(path, details);
}

void Store::noteDamage(const Error& found) const {
    ++m_damageNoted;
    blockForDamage(found);
}

void Store::blockForDamage(const Error& found) const {
    m_troubled = true;
    m_lastDamage = found;
    if (m_writesBlocked)
        return;
    m_writesBlocked = true;
    qWarning().noquote() << "store: damage found in" << m_path
                         << found.userInfo.value(QStringLiteral("NSDebugDescription")).toString();
    if (m_damageHandler)
        m_damageHandler(found);
}

Error Store::writesBlockedError() const {
    return fileError(codes::FileDamaged, m_path,
                     QStringLiteral("The company file \"%1\" is damaged, so nothing was saved to it. Choose "
                                    "Rebuild Company Data in the File menu, or restore the company from a "
                                    "backup.")
                         .arg(displayName(m_path)));
}

void Store::allowWrites() {
    m_writesBlocked = false;
}

void Store::blockWrites() {
    m_troubled = true;
    m_writesBlocked = true;
}

// Every commit of the connection passes here, an automatic one too: a nonzero answer turns it into a
// rollback, so that nothing reaches a damaged file.
int Store::commitHook(void* self) {
    return static_cast<const Store*>(self)->m_writesBlocked ? 1 : 0;
}

bool Store::holdsEntity(int entityIndex) const {
    return entityIndex >= 0 && size_t(entityIndex) < m_holds.size() && m_holds[size_t(entityIndex)];
}

QByteArray Store::schemaSql(const Model& model, const QString& configuration) {
    QByteArray sql = "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, "
                     "Z_MAX INTEGER);";
    QSet<QByteArray> joins;
    for (const QString& name : model.configuration(configuration)) {
        const EntityDesc* e = model.entity(name);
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
        for (const auto& compound : compoundIndexSql(*e))
            indexes += compound.second + ";";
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
    return sql;
}

bool Store::readMetadataOn(sqlite3* db, const QString& path, QVariantMap* metadata, Error* error) {
    QString uuid;
    if (!readMetadataRow(db, path, &uuid, metadata, error))
        return false;
    metadata->remove(kCleanCloseKey);
    if (!metadata->contains(kMetaStoreUUID))
        metadata->insert(kMetaStoreUUID, uuid);
    return true;
}

bool Store::writeMetadataOn(sqlite3* db, const QVariantMap& metadata, Error* error) {
    QVariantMap m = metadata;
    m.remove(kCleanCloseKey);
    const int rc = writeMetadataRow(db, true, m.value(kMetaStoreUUID).toString(), m);
    if (rc != SQLITE_OK) {
        setError(error, sqlError(db, rc, QStringLiteral("Writing the store metadata")));
        return false;
    }
    return true;
}

bool Store::createSchema(Error* error) {
    QByteArray sql =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);" +
        schemaSql(*m_model, m_options.configuration);
    if (!execSql(m_db, sql.constData(), error)) {
        rollBack(m_db, error);
        return false;
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QVariantMap meta;
    meta.insert(kMetaVersionHashes, m_model->entityVersionHashes(m_options.configuration));
    meta.insert(kMetaVersionIdentifiers, QVariantList{m_model->versionName()});
    meta.insert(kMetaStoreType, QStringLiteral("SQLite"));
    meta.insert(kMetaStoreUUID, uuid);
    const int rc = writeMetadataRow(m_db, false, uuid, meta);
    if (rc != SQLITE_OK) {
        setError(error, sqlError(m_db, rc, QStringLiteral("Creating the store")));
        rollBack(m_db, error);
        return false;
    }
    if (!execSql(m_db, "COMMIT", error)) {
        rollBack(m_db, error);
        return false;
    }
    return true;
}

bool Store::loadMetadata(Error* error) {
    if (!readMetadataRow(m_db, m_path, &m_uuid, &m_metadata, error))
        return false;
    m_metadata.remove(kCleanCloseKey);
    return true;
}

bool Store::readMetadata(const QString& path, QVariantMap* out, Error* error) {
    if (!QFileInfo::exists(path)) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileRead,
                                    QStringLiteral("The store file %1 does not exist.").arg(path)));
        return false;
    }
    FileCheck check;
    if (!checkFile(path, false, &check, error)) {
        if (check.recovered)
            sayWritten(error, rolledBackSentence(path));
        return false;
    }
    *out = check.metadata;
    return true;
}

bool Store::writeMetadata(const QString& path, const QVariantMap& metadata, Error* error) {
    if (!QFileInfo::exists(path)) {
        setError(error, Error::make(kCocoaErrorDomain, codes::FileRead,
                                    QStringLiteral("The store file %1 does not exist.").arg(path)));
        return false;
    }
    FileCheck check;
    if (!checkFile(path, true, &check, error))
        return false;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    DbHandle db(raw);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(raw, 1);
        rc = sqlite3_busy_timeout(raw, 5000);
    }
    if (rc != SQLITE_OK) {
        setError(error, readError(raw, rc, path));
        return false;
    }
    if (check.wal && (!quickCheck(raw, path, error) || !execSql(raw, "PRAGMA journal_mode=DELETE", error)))
        return false;
    // The file was found sound: this commit leaves it closed cleanly.
    if (!execSql(raw, "PRAGMA synchronous=FULL; PRAGMA secure_delete=ON;", error) ||
        !commitWithCleanCloseMark(raw, path, &metadata, error))
        return false;
    rc = sqlite3_close(db.release());
    if (rc != SQLITE_OK) {
        setError(error, sqlError(nullptr, rc, QStringLiteral("Closing %1").arg(path)));
        sqlite3_close_v2(raw);
        return false;
    }
    return true;
}

bool Store::setMetadata(const QVariantMap& metadata, Error* error) {
    if (isReadOnly()) {
        setError(error,
                 Error::make(kCocoaErrorDomain, codes::FileWrite, QStringLiteral("The store is read-only.")));
        return false;
    }
    QVariantMap m = metadata;
    m.remove(kCleanCloseKey);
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
    const QByteArray plist = encodeMetadata(m_metadata);
    int rc = sqlite3_bind_blob(s.get(), 1, plist.constData(), int(plist.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(s.get());
    if (rc != SQLITE_DONE) {
        setError(error, sqliteError(rc, QStringLiteral("Writing the store metadata")));
        return false;
    }
    return true;
}

void Store::setMetadataWithNextSave(const QVariantMap& metadata) {
    m_metadata = metadata;
    m_metadata.remove(kCleanCloseKey);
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
    m_heldMetadata = m_heldMetadata || m_held;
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

void Store::holdReads() {
    ++m_readHolds;
}

void Store::releaseReads() {
    if (m_readHolds > 0 && --m_readHolds == 0)
        endHeldRead();
}

void Store::endHeldRead() {
    if (!m_readBegun)
        return;
    m_readBegun = false;
    // It read only: its end writes nothing.
    if (m_db && !sqlite3_get_autocommit(m_db))
        runFixed(Fixed::Commit, nullptr);
}

void Store::beforeStatement(bool read) {
    if (!read) {
        endHeldRead();
        return;
    }
    if (m_readHolds > 0 && !m_readBegun && !m_options.readOnly && sqlite3_get_autocommit(m_db) &&
        runFixed(Fixed::Begin, nullptr))
        m_readBegun = true;
}

namespace {
// A statement that only begins, ends or marks a transaction: it writes nothing of its own.
bool controlsTransaction(const QByteArray& sql) {
    const QByteArray one = sql.trimmed().chopped(sql.trimmed().endsWith(';') ? 1 : 0);
    return !one.contains(';') &&
           (one == "BEGIN" || one == "BEGIN IMMEDIATE" || one == "COMMIT" || one.startsWith("SAVEPOINT ") ||
            one.startsWith("RELEASE ") || one.startsWith("ROLLBACK"));
}

} // namespace

// Nothing reaches the file before the check of the whole file has passed: the open's writes are held in a
// transaction of their own, and any other write waits for the check's answer before its first statement that
// writes (waiting at the commit would hold a lock that keeps the check out). A check that has ended gives its
// answer at once.
void Store::beforeWrite(const QByteArray& sql) {
    const bool running = backgroundCheckRunning();
    if (running && m_holdWhileChecked && beginHeldWrites())
        return;
    if (!running || !controlsTransaction(sql) || (m_held && !m_holdWhileChecked))
        awaitCheck();
    settleHeldWrites();
}

bool Store::exec(const QByteArray& sql, Error* error) {
    if (!checkOpen(error))
        return false;
    beforeStatement(false);
    beforeWrite(sql);
    const int fixed = fixedFor(sql);
    if (fixed >= 0 && m_held && runHeldFixed(Fixed(fixed), error))
        return true;
    if (fixed >= 0 && m_held)
        return false;
    if (fixed >= 0 ? runFixed(Fixed(fixed), error) : execSql(m_db, sql.constData(), error))
        return true;
    noteFailure(sqlite3_extended_errcode(m_db));
    return false;
}

namespace {
constexpr const char* kFixedText[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
}

void Store::Finalize::operator()(sqlite3_stmt* s) const {
    sqlite3_finalize(s);
}

int Store::fixedFor(const QByteArray& sql) {
    for (int i = 0; i < int(std::size(kFixedText)); ++i)
        if (sql == kFixedText[i])
            return i;
    return -1;
}

// Runs as sqlite3_exec would, with its error: the code and message the statement's reset gives.
bool Store::runFixed(Fixed which, Error* error) {
    const char* text = kFixedText[size_t(which)];
    auto& fixed = m_fixed[size_t(which)];
    if (!fixed) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(m_db, text, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return execSql(m_db, text, error);
        }
        fixed.reset(s);
    }
    if (sqlite3_step(fixed.get()) == SQLITE_DONE) {
        sqlite3_reset(fixed.get());
        return true;
    }
    const int rc = sqlite3_reset(fixed.get());
    setError(error, Error::make(kSQLiteErrorDomain, rc, QString::fromUtf8(sqlite3_errmsg(m_db))));
    return false;
}

bool Store::rowExists(const ObjectId& id, Error* error) {
    const EntityDesc* e = m_model->entityByNumber(id.entity);
    if (!e || id.isTemporary())
        return false;
    Stmt s = prepare("SELECT 1 FROM " + e->table + " WHERE Z_PK = ?", error);
    if (!s)
        return false;
    int rc = sqlite3_bind_int64(s.get(), 1, id.pk);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        setError(error, sqliteError(rc, QStringLiteral("Looking up a row")));
    return rc == SQLITE_ROW;
}

QByteArray Store::insertText(const EntityDesc& e) {
    // Only an entity of the store's own model is kept: its number names it for the store's life.
    const bool ours = m_model && m_model->entityByNumber(e.number) == &e;
    if (ours)
        if (const auto it = m_insertTexts.constFind(e.number); it != m_insertTexts.constEnd())
            return *it;
    QByteArray cols = "Z_PK, Z_ENT, Z_OPT", marks = "?, ?, ?";
    for (int pi : e.storedProps) {
        cols += ", " + e.properties[size_t(pi)].column;
        marks += ", ?";
    }
    QByteArray text = "INSERT INTO " + e.table + " (" + cols + ") VALUES (" + marks + ")";
    if (ours)
        m_insertTexts.insert(e.number, text);
    return text;
}

QByteArray Store::updateText(const EntityDesc& e, const std::vector<int>& props) {
    // A save writes the columns its objects changed: few sets recur, the rest are made each time.
    constexpr size_t kMostKept = 32;
    const bool ours = m_model && m_model->entityByNumber(e.number) == &e;
    std::vector<UpdateText>* kept = ours ? &m_updateTexts[e.number] : nullptr;
    if (kept)
        for (const UpdateText& u : *kept)
            if (u.props == props)
                return u.text;
    QByteArray text = "UPDATE " + e.table + " SET Z_OPT = ?";
    for (int pi : props)
        text += ", " + e.properties[size_t(pi)].column + " = ?";
    text += " WHERE Z_PK = ?";
    if (kept && kept->size() < kMostKept)
        kept->push_back({props, text});
    return text;
}

Store::Stmt Store::prepare(const QByteArray& sql, Error* error) {
    Stmt out;
    if (!checkOpen(error))
        return out;
    // The file's data version reads like a SELECT; asked through the pragma's table it is parsed again
    // at every run.
    const bool read = sql.startsWith("SELECT") || sql == "PRAGMA data_version";
    if (read)
        ++m_fetchCount;
    beforeStatement(read);
    if (!read)
        beforeWrite(sql);
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !(*it)->inUse) {
        (*it)->inUse = true;
        out.m_stmt = (*it)->stmt;
        out.m_entry = &(*it)->inUse;
        out.m_owner = this;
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
    out.m_owner = this;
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
    // The reset answers the failure of the statement's last step, whoever stepped it.
    if (const int rc = sqlite3_reset(m_stmt); rc != SQLITE_OK && m_owner)
        m_owner->noteFailure(rc);
    if (m_forgetBinds)
        sqlite3_clear_bindings(m_stmt);
    m_forgetBinds = false;
    if (m_entry)
        *m_entry = false;
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_entry = nullptr;
    m_owner = nullptr;
}

Error Store::sqliteError(int rc, const QString& what) const {
    noteFailure(rc);
    if (rc == SQLITE_CONSTRAINT_COMMITHOOK && m_writesBlocked)
        return writesBlockedError();
    return sqlError(m_db, rc, what);
}

int Store::indexCountFindings(sqlite3* db, const QByteArray& table, QStringList* findings) {
    auto quoted = [](QByteArray name) { return '"' + name.replace('"', "\"\"") + '"'; };
    auto count = [&](const QByteArray& sql, qint64* n) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            *n = sqlite3_column_int64(s, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        return rc;
    };
    sqlite3_stmt* s = nullptr;
    // Each index with its first column, by which a count of its entries walks the index alone.
    int rc = sqlite3_prepare_v2(
        db,
        "SELECT l.name, (SELECT i.name FROM pragma_index_info(l.name) i WHERE i.seqno = 0) "
        "FROM pragma_index_list(?) l WHERE l.partial = 0",
        -1, &s, nullptr);
    QList<std::pair<QByteArray, QByteArray>> indexes;
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(s, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            if (sqlite3_column_type(s, 1) != SQLITE_NULL)
                indexes.push_back({QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
                                   QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)))});
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return rc;
    if (indexes.isEmpty())
        return SQLITE_OK;
    qint64 rows = 0;
    if ((rc = count("SELECT count(*) FROM " + quoted(table) + " NOT INDEXED", &rows)) != SQLITE_OK)
        return rc;
    for (const auto& [index, column] : std::as_const(indexes)) {
        qint64 entries = 0;
        if ((rc = count("SELECT count(*) FROM (SELECT 1 FROM " + quoted(table) + " INDEXED BY " +
                            quoted(index) + " ORDER BY " + quoted(column) + ")",
                        &entries)) != SQLITE_OK)
            return rc;
        if (entries != rows) {
            *findings =
                QStringList{QStringLiteral("wrong # of entries in index %1").arg(QString::fromUtf8(index))};
            return SQLITE_OK;
        }
    }
    return SQLITE_OK;
}

namespace {
// One read transaction for as long as it lives.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3* db) : m_db(db) {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    }
    ~ReadTransaction() {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* m_db;
};
} // namespace

namespace {
Error checkStopped() {
    return Error::make(kCocoaErrorDomain, codes::FileRead, QStringLiteral("stopped"));
}

// Asked now and then inside a table's check, so that a close need not wait for a large table.
void askWhileChecking(sqlite3* db, const std::function<bool()>* stop) {
    sqlite3_progress_handler(
        db, 10000, [](void* p) { return (*static_cast<const std::function<bool()>*>(p))() ? 1 : 0; },
        const_cast<std::function<bool()>*>(stop));
}

// What a table's check answers: stopped, failed to read, damage found (SQLite's findings, or `finding` of
// our own where it has one) or sound; `done` is the status a finished check ends with.
bool tableCheckAnswer(sqlite3* db, const QString& path, const QByteArray& table, int rc, int done,
                      const QStringList& findings, const QByteArray& finding,
                      const std::function<bool()>& stop, Error* error) {
    if (rc == SQLITE_INTERRUPT || stop()) {
        setError(error, checkStopped());
        return false;
    }
    if (rc != done) {
        const Error e = readError(db, rc, path);
        setError(error,
                 e.code == codes::FileDamaged
                     ? damageFound(path, e.userInfo.value(QStringLiteral("NSDebugDescription")).toString())
                     : e);
        return false;
    }
    if (findings != QStringList{QStringLiteral("ok")} || !finding.isEmpty()) {
        setError(error, damageFound(path, QString::fromUtf8(table) + QStringLiteral(": ") +
                                              (finding.isEmpty() ? findings.join(QStringLiteral("; "))
                                                                 : QString::fromUtf8(finding))));
        return false;
    }
    return true;
}

// SQLite's integrity check of one table with its indexes, each entry matched against its row's values.
bool checkTable(sqlite3* db, const QString& path, const QByteArray& table, const std::function<bool()>& stop,
                Error* error) {
    if (stop()) {
        setError(error, checkStopped());
        return false;
    }
    QByteArray quoted = table;
    quoted.replace('"', "\"\"");
    QStringList findings;
    // The table and its indexes are read in one transaction: a save committed meanwhile would otherwise
    // look like an index that lost or gained rows.
    const ReadTransaction together(db);
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(\"" + quoted + "\")", -1, &s, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            findings << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return tableCheckAnswer(db, path, table, rc, SQLITE_DONE, findings, {}, stop, error);
}

// The connections beside the first that check tables at the same time: the index checks of the largest
// tables cost most of the time, and each table is checked whole on one connection.
constexpr int kExtraCheckConnections = 2;

// A row's values as one 64-bit hash: each value by its type and bytes, a whole number stored as a real taken
// as the integer (a column of real affinity keeps it so on its page).
quint64 rowHash(int argc, sqlite3_value** argv) {
    quint64 h = 0xCBF29CE484222325ull;
    const auto mix = [&h](const void* bytes, size_t n) {
        for (const unsigned char* b = static_cast<const unsigned char*>(bytes); n > 0; --n, ++b)
            h = (h ^ *b) * 0x100000001B3ull;
    };
    for (int i = 0; i < argc; ++i) {
        int type = sqlite3_value_type(argv[i]);
        sqlite3_int64 whole = 0;
        if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(argv[i]);
            if (d >= -9.2e18 && d <= 9.2e18 && double(sqlite3_int64(d)) == d) {
                whole = sqlite3_int64(d);
                type = SQLITE_INTEGER;
            }
        } else if (type == SQLITE_INTEGER) {
            whole = sqlite3_value_int64(argv[i]);
        }
        const unsigned char tag = static_cast<unsigned char>(type);
        mix(&tag, 1);
        if (type == SQLITE_INTEGER) {
            mix(&whole, sizeof whole);
        } else if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(argv[i]);
            mix(&d, sizeof d);
        } else if (type != SQLITE_NULL) {
            const void* bytes = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(argv[i]))
                                                    : sqlite3_value_blob(argv[i]);
            const int n = sqlite3_value_bytes(argv[i]);
            const quint32 length = quint32(n);
            mix(&length, sizeof length);
            if (bytes && n > 0)
                mix(bytes, size_t(n));
        }
    }
    // The last steps of splitmix64: every bit of the row moves every bit of the sum.
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// tf_rowsum(included, values...): the sum, wrapping, of the hashes of the rows whose first value is true. Two
// sets of rows with the same sum hold the same rows but for a chance of one in 2^64.
void rowSumStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* sum = static_cast<quint64*>(sqlite3_aggregate_context(context, sizeof(quint64)));
    if (!sum || argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_int64(argv[0]) == 0)
        return;
    *sum += rowHash(argc - 1, argv + 1);
}

void rowSumFinal(sqlite3_context* context) {
    const auto* sum = static_cast<quint64*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, sqlite3_int64(sum ? *sum : 0));
}

QByteArray quotedName(const QByteArray& name) {
    QByteArray q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// An index whose entries can be matched against the rows by their values: its key columns and the condition
// of a partial index.
struct MatchedIndex {
    QByteArray name;
    QByteArray values; // "rowid, c1, c2"
    QByteArray where;  // "1" for a whole index
};

// The indexes of `table`, each by the values it holds; false when one holds an expression or the table has no
// rowid, which only SQLite's own check matches.
bool matchedIndexes(sqlite3* db, const QByteArray& table, std::vector<MatchedIndex>* out, int* rc) {
    sqlite3_stmt* s = nullptr;
    *rc = sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?",
                             -1, &s, nullptr);
    std::vector<std::pair<QByteArray, QByteArray>> found;
    if (*rc == SQLITE_OK) {
        sqlite3_bind_text(s, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
        while ((*rc = sqlite3_step(s)) == SQLITE_ROW)
            found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                               reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    }
    sqlite3_finalize(s);
    if (*rc != SQLITE_DONE)
        return false;
    *rc = SQLITE_OK;
    if (!found.empty()) {
        *rc = sqlite3_prepare_v2(db, "SELECT rowid FROM " + quotedName(table) + " LIMIT 0", -1, &s, nullptr);
        sqlite3_finalize(s);
        if (*rc != SQLITE_OK) {
            *rc = SQLITE_OK;
            return false; // no rowid
        }
    }
    for (const auto& [name, sql] : found) {
        MatchedIndex index{name, "rowid", "1"};
        *rc = sqlite3_prepare_v2(db, "PRAGMA index_xinfo(" + quotedName(name) + ")", -1, &s, nullptr);
        bool plain = *rc == SQLITE_OK;
        while (plain && (*rc = sqlite3_step(s)) == SQLITE_ROW) {
            if (sqlite3_column_int(s, 5) == 0)
                continue; // the rowid every entry ends with
            const int column = sqlite3_column_int(s, 1);
            plain = column >= 0;
            if (plain)
                index.values += ", " + quotedName(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
        }
        sqlite3_finalize(s);
        if (*rc != SQLITE_DONE && *rc != SQLITE_ROW && *rc != SQLITE_OK)
            return false;
        *rc = SQLITE_OK;
        // A partial index's condition, as its statement writes it after the column list.
        const qsizetype where = sql.toUpper().lastIndexOf(") WHERE ");
        if (where >= 0)
            index.where = "(" + sql.mid(where + 8) + ")";
        else if (sql.toUpper().contains(" WHERE "))
            plain = false;
        if (!plain)
            return false;
        out->push_back(std::move(index));
    }
    return true;
}

// One value of a statement that answers a row, or its SQLite result code.
int oneValue(sqlite3* db, const QByteArray& sql, QList<qint64>* values) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            values->push_back(sqlite3_column_int64(s, i));
    if (rc == SQLITE_ROW)
        rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// What the open must know of one table, in one read: every page of it and of its indexes readable and each
// tree whole (SQLite's quick check), and every index holding the rows of its table, no more and no fewer: the
// sum of the rows' hashes read through each index against the same sum read from the table, the table read
// once for all its indexes. A table whose indexes cannot be matched so has SQLite's whole check.
bool checkTableForOpen(sqlite3* db, const QString& path, const QByteArray& table,
                       const std::function<bool()>& stop, Error* error) {
    if (stop()) {
        setError(error, checkStopped());
        return false;
    }
    const ReadTransaction together(db);
    std::vector<MatchedIndex> indexes;
    int rc = SQLITE_OK;
    if (!matchedIndexes(db, table, &indexes, &rc)) {
        if (rc == SQLITE_OK)
            return checkTable(db, path, table, stop, error);
    }
    QStringList findings;
    QByteArray finding;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(" + quotedName(table) + ")", -1, &s, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(s)) == SQLITE_ROW)
                findings << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc == SQLITE_OK && findings == QStringList{QStringLiteral("ok")} && !indexes.empty()) {
        QByteArray sums;
        for (const MatchedIndex& index : indexes)
            sums += QByteArray(sums.isEmpty() ? "" : ", ") + "tf_rowsum(" + index.where + ", " +
                    index.values + ")";
        QList<qint64> fromTable;
        rc = oneValue(db, "SELECT " + sums + " FROM " + quotedName(table) + " NOT INDEXED", &fromTable);
        for (size_t i = 0; rc == SQLITE_OK && i < indexes.size() && finding.isEmpty(); ++i) {
            QList<qint64> fromIndex;
            rc = oneValue(db,
                          "SELECT tf_rowsum(1, " + indexes[i].values + ") FROM " + quotedName(table) +
                              " INDEXED BY " + quotedName(indexes[i].name) + " WHERE " + indexes[i].where,
                          &fromIndex);
            if (rc == SQLITE_OK && fromIndex.value(0) != fromTable.value(qsizetype(i)))
                finding = "index " + indexes[i].name + " does not hold the rows of its table";
        }
    }
    return tableCheckAnswer(db, path, table, rc, SQLITE_OK, findings, finding, stop, error);
}

using TableCheck = bool (*)(sqlite3*, const QString&, const QByteArray&, const std::function<bool()>&,
                            Error*);

// Each table, or each of `only` where it is given, checked by `check` on a few read-only connections of
// its own.
bool checkTables(const QString& path, const std::function<bool()>& stop, TableCheck check,
                 const QList<QByteArray>* only, Error* error);

// The threads the open's check reads the pages with, at most.
constexpr int kMostTreeCheckThreads = 8;
} // namespace

bool Store::checkWholeFile(const QString& path, const std::function<bool()>& stop, Error* error) {
    return checkTables(path, stop, &checkTable, nullptr, error);
}

bool checkFileForOpenBySqlite(const QString& path, const std::function<bool()>& stop, Error* error) {
    return checkTables(path, stop, &checkTableForOpen, nullptr, error);
}

namespace {
// Adds the tables with an index that keeps its keys unique, which the pages' read does not prove; false where
// the list of tables cannot be read.
bool addTablesWithUniqueKeys(const QString& path, QList<QByteArray>* tables) {
    DbHandle db;
    if (openToRead(path, false, &db) != SQLITE_OK)
        return false;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db.get(),
                                "SELECT DISTINCT m.name FROM sqlite_master m, pragma_index_list(m.name) i "
                                "WHERE m.type = 'table' AND i.\"unique\" = 1",
                                -1, &s, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            if (!tables->contains(name))
                tables->push_back(name);
        }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

// The pages' check, with SQLite's `bySqlite` for the tables it leaves over (and, with `uniqueKeys`, those
// whose keys an index keeps unique). SQLite's check judges the whole of a file the pages' check does not call
// sound: its answer and finding stand.
bool checkFileByPages(const QString& path, const std::function<bool()>& stop, TableCheck bySqlite,
                      bool uniqueKeys, Error* error) {
    const int threads = std::clamp(QThread::idealThreadCount(), 1, kMostTreeCheckThreads);
    const pagefile::TreeCheckAnswer pages = pagefile::checkTrees(path, threads, stop);
    switch (pages.verdict) {
    case pagefile::TreeCheckAnswer::Stopped:
        setError(error, checkStopped());
        return false;
    case pagefile::TreeCheckAnswer::Sound: {
        QList<QByteArray> left = pages.leftOver;
        if (uniqueKeys && !addTablesWithUniqueKeys(path, &left))
            break;
        return left.isEmpty() || checkTables(path, stop, bySqlite, &left, error);
    }
    case pagefile::TreeCheckAnswer::Damaged:
    case pagefile::TreeCheckAnswer::Unread:
        break;
    }
    const bool sound = checkTables(path, stop, bySqlite, nullptr, error);
    if (sound && pages.verdict == pagefile::TreeCheckAnswer::Damaged)
        qWarning().noquote() << "store: the check of the pages of" << path << "found" << pages.finding
                             << "where SQLite's checks found the file sound";
    return sound;
}
} // namespace

bool checkFileForOpen(const QString& path, const std::function<bool()>& stop, Error* error) {
    return checkFileByPages(path, stop, &checkTableForOpen, false, error);
}

bool checkFileForVerify(const QString& path, const std::function<bool()>& stop, Error* error) {
    return checkFileByPages(path, stop, &checkTable, true, error);
}

namespace {
// Registers tf_rowsum on a check's connection.
int withRowSum(sqlite3* db) {
    return sqlite3_create_function_v2(db, "tf_rowsum", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      nullptr, rowSumStep, rowSumFinal, nullptr);
}

bool checkTables(const QString& path, const std::function<bool()>& stop, TableCheck check,
                 const QList<QByteArray>* only, Error* error) {
    DbHandle db;
    int rc = openToRead(path, false, &db);
    if (rc == SQLITE_OK)
        rc = withRowSum(db.get());
    if (rc != SQLITE_OK) {
        setError(error, readError(db.get(), rc, path));
        return false;
    }
    std::atomic<bool> failed{false};
    const std::function<bool()> halt = [&] { return failed.load() || stop(); };
    askWhileChecking(db.get(), &halt);
    QList<QByteArray> tables{QByteArrayLiteral("sqlite_master")};
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &s, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            tables << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        setError(error, stop() ? checkStopped() : readError(db.get(), rc, path));
        return false;
    }
    if (only)
        tables = *only;
    // Each connection takes the next table not yet taken; the first finding ends the others' work.
    std::atomic<qsizetype> next{0};
    std::mutex found;
    Error first;
    const auto work = [&](sqlite3* connection) {
        for (qsizetype i = next++; i < tables.size() && !halt(); i = next++) {
            Error e;
            if (!check(connection, path, tables.at(i), halt, &e)) {
                const std::lock_guard<std::mutex> lock(found);
                if (!failed.exchange(true))
                    first = e;
                return;
            }
        }
    };
    std::vector<DbHandle> extra;
    for (int k = 0; k < kExtraCheckConnections; ++k) {
        DbHandle another;
        if (openToRead(path, false, &another) != SQLITE_OK || withRowSum(another.get()) != SQLITE_OK)
            break;
        askWhileChecking(another.get(), &halt);
        extra.push_back(std::move(another));
    }
    {
        std::vector<std::jthread> helpers;
        for (const DbHandle& another : extra)
            helpers.emplace_back(work, another.get());
        work(db.get());
    }
    if (failed.load()) {
        setError(error, first);
        return false;
    }
    if (stop()) {
        setError(error, checkStopped());
        return false;
    }
    return true;
}
} // namespace

void Store::checkInBackground() {
    m_check.reset();
    if (!m_db)
        return;
    m_check = std::make_unique<BackgroundFileCheck>(
        m_path, [this](bool damaged, const Error& found) { checkAnswered(damaged, found); });
}

void Store::checkAnswered(bool damaged, const Error& found) {
    if (damaged) {
        m_checkFoundDamage = true;
        blockForDamage(found);
    }
    settleHeldWrites();
}

bool Store::backgroundCheckRunning() const {
    return m_check && !m_check->finished();
}

void Store::awaitCheck() const {
    if (m_check)
        m_check->wait();
}

bool Store::writeWaitsForCheck() const {
    return m_check && m_check->waitedFor();
}

std::function<void(const std::function<bool()>&)>& Store::checkStartHook() {
    static std::function<void(const std::function<bool()>&)> hook;
    return hook;
}

void Store::holdOpenWrites() {
    m_holdWhileChecked = m_db && !m_options.readOnly && backgroundCheckRunning();
}

void Store::endOpenWrites() {
    m_holdWhileChecked = false;
    if (m_check && m_check->finished())
        awaitCheck();
    settleHeldWrites();
}

bool Store::beginHeldWrites() {
    if (m_held)
        return true;
    // Pages the held writes change stay in the connection's cache, never in the file, until the commit.
    Error e;
    if (!execSql(m_db, "PRAGMA cache_spill=OFF", &e) || !runFixed(Fixed::BeginImmediate, &e)) {
        qWarning().noquote() << "store: the open's writes to" << m_path
                             << "wait for its check:" << e.description();
        execSql(m_db, "PRAGMA cache_spill=ON", nullptr);
        return false;
    }
    m_held = true;
    m_heldSaves = 0;
    m_heldMetadata = false;
    return true;
}

// Once the open is over, no save is open inside the held writes and the check has answered: they are
// committed, or undone when the check found damage (the commit hook would refuse them). Undone, the next
// open writes them again.
void Store::settleHeldWrites() {
    if (!m_held || m_holdWhileChecked || m_heldSaves > 0 || (m_check && !m_check->answered()))
        return;
    m_held = false;
    m_keepHeld = false;
    Error e;
    const bool committed = !m_writesBlocked && runFixed(Fixed::Commit, &e);
    if (!committed) {
        if (!m_writesBlocked)
            qWarning().noquote() << "store: the open's writes to" << m_path
                                 << "could not be committed:" << e.description();
        else
            qInfo().noquote() << "store: the open's writes to" << m_path
                              << "were undone: the file is damaged";
        rollBack(m_db, nullptr);
        if (m_heldMetadata)
            m_metadataWaits = true;
        noteFailure(sqlite3_extended_errcode(m_db));
    }
    execSql(m_db, "PRAGMA cache_spill=ON", nullptr);
}

bool Store::runHeldFixed(Fixed which, Error* error) {
    const bool begins = which == Fixed::Begin || which == Fixed::BeginImmediate;
    if (begins ? m_heldSaves > 0 : m_heldSaves == 0) {
        setError(error, Error::make(kSQLiteErrorDomain, SQLITE_ERROR,
                                    begins ? QStringLiteral("cannot start a transaction within a transaction")
                                           : QStringLiteral("no transaction is active")));
        return false;
    }
    const char* sql = begins                   ? "SAVEPOINT tf_held_save"
                      : which == Fixed::Commit ? "RELEASE tf_held_save"
                                               : "ROLLBACK TO tf_held_save; RELEASE tf_held_save";
    if (!execSql(m_db, sql, error))
        return false;
    m_heldSaves += begins ? 1 : -1;
    return true;
}

BackgroundFileCheck::BackgroundFileCheck(const QString& path,
                                         std::function<void(bool damaged, const Error& found)> onAnswer)
    : m_onAnswer(std::move(onAnswer)), m_receiver(std::make_unique<QObject>()) {
    QObject* receiver = m_receiver.get();
    m_thread = std::thread([this, path, receiver] {
        const std::function<bool()> stop = [this] { return m_stop.load(); };
        if (const auto& hook = Store::checkStartHook())
            hook(stop);
        Error found;
        const bool sound = checkFileForOpen(path, stop, &found);
        if (!sound && found.code == codes::FileDamaged && !m_stop.load()) {
            m_found = found;
            m_damaged = true;
        } else if (!sound && !m_stop.load()) {
            qWarning().noquote() << "store: the check of" << path << "did not run:" << found.description();
        }
        m_finished = true;
        QMetaObject::invokeMethod(
            receiver, [this] { deliver(); }, Qt::QueuedConnection);
    });
}

void BackgroundFileCheck::wait() {
    if (m_thread.joinable()) {
        m_waitedFor = true;
        const auto endsWithin = [this](std::chrono::milliseconds most) {
            const auto until = std::chrono::steady_clock::now() + most;
            while (!m_finished.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return m_finished.load();
        };
        // A wait past half a second is said in the progress window, which stays live until the check ends.
        const bool onMain = QCoreApplication::instance() &&
                            QThread::currentThread() == QCoreApplication::instance()->thread();
        if (onMain && !endsWithin(std::chrono::milliseconds(500))) {
            const WorkingScope working(true, 1, kWorkingShowAtOnce | kWorkingIndeterminate,
                                       QStringLiteral("Checking the Company File"));
            SetProgressText(QStringLiteral("The company file is checked once after it opens; what you save "
                                           "goes into it as soon as the check has passed."));
            while (!endsWithin(std::chrono::milliseconds(50)))
                Percent(0);
        }
        m_thread.join();
        m_waitedFor = false;
    }
    deliver();
}

// Once, on the thread that made the object, after the check's thread has ended or posted its answer.
void BackgroundFileCheck::deliver() {
    if (m_delivered || !m_finished.load())
        return;
    m_delivered = true;
    if (m_onAnswer && !m_stop.load())
        m_onAnswer(m_damaged, m_found);
}

BackgroundFileCheck::~BackgroundFileCheck() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace store
