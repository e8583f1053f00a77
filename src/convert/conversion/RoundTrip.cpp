// Files this program wrote for the other edition carry the whole company store as a run of records. When
// such a file comes back, the store is unpacked beside the destination, checked like any file from
// outside, and the tables and columns the model marks "WinRT" are taken back from it: the tables marked
// "part1" whole before the steps, the others after the new store was saved, row by row by record number.

#include "convert/conversion/CIndexToDB.h"
#include "convert/conversion/DocConversion.h"
#include "convert/conversion/FileClassification.h"
#include "convert/legacy/LegacyRecords.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "records/DBBuf.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Model.h"
#include "store/Store.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace convert {

namespace {

// Moves data from a store carried in a converted file into a newly converted SQLite store.
// prepareRoundTrip unpacks the carried store, upgrades it if it is older, checks it, and only then
// sets m_roundTripFile. transferRoundTrip and transferRoundTripUsers read that path, so they must
// come after a successful prepare and before removeUnpackedFiles. The model's marks decide which
// entities and columns move, and each transferRoundTrip call changes the destination in a single
// transaction.
constexpr int16_t kListIndex = 1;
constexpr int32_t kCarriedStoreKey = 350;
// On an entity, the value under this key chooses the pass. On a property, only the presence of the
// key counts.
constexpr char kMark[] = "WinRT";
constexpr char kUsersMetaDataKey[] = "kUsersMetaData";

using Db = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

Db openDb(const QString& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, so it gets its owner before the
    // result is looked at. A null Db is how callers learn of the failure.
    Db db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        db.reset();
    else if (flags & SQLITE_OPEN_READWRITE)
        store::zeroDeletedContent(raw);
    return db;
}

// One statement with its bound texts; false (with the reason) when it fails.
bool execute(sqlite3* db, const QByteArray& sql, const QList<QByteArray>& bound, QString* why) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        // A failed prepare leaves no statement behind, so there is nothing to finalize here.
        return false;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    // SQLite numbers parameters from 1, so bound[0] goes to ?1. A parameter used twice in the
    // text, as in copyTable, is bound once.
    for (int k = 0; k < bound.size(); ++k)
        sqlite3_bind_text(raw, k + 1, bound[k].constData(), int(bound[k].size()), SQLITE_TRANSIENT);
    // Rows are stepped over and dropped, since only completion matters. The error text is fetched
    // while the statement still exists, before its finalizer can run.
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(raw);
    if (rc != SQLITE_DONE) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

QByteArray columnList(const QList<QByteArray>& columns) {
    QByteArray out;
    for (const QByteArray& c : columns)
        out += (out.isEmpty() ? "" : ",") + c;
    return out;
}

// The result points into the entity's own property list and is valid only as long as that entity.
// Null means the model has no such property.
const store::PropertyDesc* propertyNamed(const store::EntityDesc& e, QStringView name) {
    for (const store::PropertyDesc& p : e.properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Rows of the carried store's table T replace the new store's, and the new store's highest key of the
// entity becomes the carried one's.
bool copyTable(sqlite3* db, const store::EntityDesc& e, const QList<QByteArray>& columns, QString* why) {
    const QByteArray t = e.table;
    // Naming the columns on both sides makes the copy independent of their physical order in the
    // two files. With a carried Z_MAX of 90 and a highest copied key of 75 the counter becomes 90;
    // with no carried counter it becomes 75. The coalesce calls matter because SQLite's
    // two-argument max gives NULL if either side is NULL, as it would be for an empty table.
    const QByteArray list = columnList(columns);
    return execute(db, "DELETE FROM main." + t, {}, why) &&
           execute(db, "INSERT INTO main." + t + " (" + list + ") SELECT " + list + " FROM OrigMacFile." + t,
                   {}, why) &&
           // The carried counter, and never below a key the table holds.
           execute(
               db,
               "UPDATE main.Z_PRIMARYKEY SET Z_MAX=max(coalesce((SELECT Z_MAX FROM OrigMacFile.Z_PRIMARYKEY "
               "WHERE Z_NAME=?1), 0), coalesce((SELECT max(Z_PK) FROM main." +
                   t + "), 0)) WHERE Z_NAME=?1",
               {e.name.toUtf8()}, why);
}

// The marked columns of rows that the carried store also has, paired by record number; other rows keep
// what the conversion gave them.
bool mergeColumns(sqlite3* db, const store::EntityDesc& e, const QList<QByteArray>& columns, QString* why) {
    // Without a record number there is nothing to pair rows by, so the entity is left as converted
    // and this counts as success.
    const store::PropertyDesc* recNum = propertyNamed(e, u"recNum");
    if (!recNum)
        return true;
    const QByteArray t = e.table;
    const QByteArray pair = "OrigMacFile." + t + "." + recNum->column + "=main." + t + "." + recNum->column;
    for (const QByteArray& c : columns) {
        // EXISTS tests for the row, not the value: a carried NULL does overwrite, while a row
        // without a partner is left alone. Without that clause, unpaired rows would be set to
        // NULL.
        if (!execute(db,
                     "UPDATE main." + t + " SET " + c + "=(SELECT " + c + " FROM OrigMacFile." + t +
                         " WHERE " + pair + ") WHERE EXISTS (SELECT 1 FROM OrigMacFile." + t + " WHERE " +
                         pair + ")",
                     {}, why))
            return false;
    }
    return true;
}

// Copies a table whose one to-one names a name: the link travels as the name's record number.
bool copyThroughNames(sqlite3* db, const store::Model& model, const store::EntityDesc& e,
                      const QList<QByteArray>& columns, QStringView link, QString* why) {
    const store::EntityDesc* names = model.entity(u"names");
    const store::PropertyDesc* to = propertyNamed(e, link);
    const store::PropertyDesc* recNum = names ? propertyNamed(*names, u"recNum") : nullptr;
    if (!to || !recNum)
        return true;
    // Primary keys of names differ between the stores, so the link is translated twice. Say the
    // carried link is key 12, whose name has record number 40: the carried row is changed to 40,
    // copied, and then set to the key, say 7, of the new store's name with record number 40. A
    // link that finds no name becomes NULL. The first step alters the carried store itself, so
    // this cannot be repeated on it once committed, and the new names must already be in place.
    const QByteArray n = names->table, c = to->column, r = recNum->column;
    return execute(db,
                   "UPDATE OrigMacFile." + e.table + " SET " + c + "=(SELECT " + r + " FROM OrigMacFile." +
                       n + " zn WHERE " + c + "=zn.Z_PK)",
                   {}, why) &&
           copyTable(db, e, columns, why) &&
           execute(db,
                   "UPDATE main." + e.table + " SET " + c + "=(SELECT Z_PK FROM main." + n + " zn WHERE " +
                       c + "=zn." + r + ")",
                   {}, why);
}

} // namespace

// Chooses between two ways of copying. With marked columns, merge is set and only those are
// returned, without Z_PK, so rows keep their new keys. Otherwise the full list comes back,
// bookkeeping columns included, and rows arrive with their carried keys. The two entities named
// below are linked through names and get the full list even if they have marked columns.
QList<QByteArray> CIndexToDB::roundTripColumns(const store::EntityDesc& e, bool* merge) {
    QList<QByteArray> all, marked;
    for (const store::PropertyDesc& p : e.properties) {
        // To-many relationships and transient properties are passed over, as are properties
        // without a column of their own.
        if (p.transient || !(p.isAttribute() || p.isToOne()) || p.column.isEmpty())
            continue;
        all << p.column;
        if (p.userInfo.contains(QLatin1String(kMark)))
            marked << p.column;
    }
    all << "Z_PK"
        << "Z_ENT"
        << "Z_OPT";
    *merge =
        !marked.isEmpty() && e.name != QLatin1String("TFCCInfo") && e.name != QLatin1String("payeeAlias");
    return *merge ? marked : all;
}

// Probes for the first part only; its content is not used here.
bool CIndexToDB::hasRoundTripContents() {
    if (!isWinFile())
        return false;
    bool found = false;
    rawRecord(kListIndex, kCarriedStoreKey, 1, &found);
    return found;
}

// Writes the parts one after another into a file next to the destination and returns its path. An
// empty result stands for nothing carried, failure or cancellation alike; prepareRoundTrip rules
// out the first before calling.
QString CIndexToDB::unpackRoundTripFile() {
    m_roundTripFile.clear();
    if (!hasRoundTripContents())
        return QString();
    const QString path = destination() + QStringLiteral(".OrigMacFile");
    // A leftover of an earlier run has to go first, because O_EXCL refuses to open a name that
    // already exists. O_NOFOLLOW refuses a symbolic link there, and mode 0600 keeps the company
    // data readable by its owner only.
    QFile::remove(path);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    QFile out;
    if (fd < 0 || !out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        // AutoCloseHandle passes the descriptor to QFile only when its open succeeds, so after a
        // failure it is closed here.
        if (fd >= 0)
            ::close(fd);
        TF_CONVERT_ERROR(*this, QStringLiteral("createFileAtPath failed"));
        return QString();
    }
    // Registered before the first write, so that a partly written file is also removed later.
    m_unpackedFiles << path;
    std::vector<uint8_t> bytes(static_cast<size_t>(kLegacyMaxRecord));
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    DBKey parts(*cfile(), kListIndex, kCarriedStoreKey);
    CIndexDatabase walk(parts, buffer, *this);
    while (walk.Step() == kIORead && !isCancelled()) {
        // Only bytesRead() bytes belong to the current record; the rest of the buffer may be left
        // from a longer one.
        if (out.write(reinterpret_cast<const char*>(bytes.data()), qint64(buffer.bytesRead())) !=
            qint64(buffer.bytesRead())) {
            TF_CONVERT_ERROR(*this,
                             QStringLiteral("The company store this file carries could not be unpacked."));
            return QString();
        }
        setActivityMsg(QString(), false, quint64(walk.recordsRead()));
    }
    // Buffered bytes can still fail to reach the disk here. A cancelled walk leaves a truncated
    // store, which must not be passed on.
    if (!out.flush() || isCancelled())
        return QString();
    return path;
}

bool CIndexToDB::checkCarriedStore(const QString& path) {
    // Our own export wrote it, but it comes from outside all the same.
    const auto refuse = [&](const QString& why) {
        TF_CONVERT_ERROR(
            *this, QStringLiteral("The company store this file carries cannot be brought back: %1").arg(why));
        return false;
    };
    // Anything that is not a current store stops here, including kinds prepareRoundTrip does not
    // upgrade.
    if (classifyDocument(path) != kCurrentStore)
        return refuse(QStringLiteral("it is not a company store of this version."));
    Db db = openDb(path, SQLITE_OPEN_READONLY);
    if (!db)
        return refuse(QStringLiteral("it cannot be opened."));
    sqlite3_exec(db.get(), "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
    sqlite3_stmt* raw = nullptr;
    // copyThroughNames updates the carried store, which would fire its triggers, and a view could
    // stand in for a table in the copying SELECTs. One such object is enough to refuse the file.
    if (sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger','view')",
                           -1, &raw, nullptr) != SQLITE_OK)
        return refuse(QStringLiteral("its tables cannot be read."));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    if (sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_int(raw, 0) != 0)
        return refuse(QStringLiteral("it holds triggers or views, which company stores never have."));
    return true;
}

// False without cancelling means there is nothing to bring back; every failure cancels the
// conversion as well, which is how a caller tells the two apart.
bool CIndexToDB::prepareRoundTrip() {
    if (!hasRoundTripContents())
        return false;
    setActivityMsg(AppServices::localizedString(QStringLiteral("ConvertRoundTrip")));
    QString path = unpackRoundTripFile();
    if (path.isEmpty()) {
        cancel();
        return false;
    }
    // A store of an earlier version is brought up to this one first, silently.
    const int kind = classifyDocument(path);
    if (kind == kOlderSchemaFile || kind == kSchema199File || kind == kOlderModelStore) {
        // In a private folder of its own: the driver puts the older file aside under another name there.
        QTemporaryDir work(QFileInfo(destination()).absolutePath() + QStringLiteral("/.tfcarried-XXXXXX"));
        const QString inside = work.filePath(QFileInfo(path).fileName());
        if (!work.isValid() || !QFile::rename(path, inside)) {
            TF_CONVERT_ERROR(*this, QStringLiteral("createFileAtPath failed"));
            cancel();
            return false;
        }
        std::unique_ptr<TFDocConversion> upgrade = TFDocConversion::docConversionWithCocoaDoc(nullptr, true);
        upgrade->setSilent(true);
        upgrade->setJustConvert(true);
        upgrade->setPresuppliedDestination(inside + QStringLiteral(".converted"));
        bool cancelled = false;
        TFError error;
        const QString upgraded = upgrade->SHAREDreadFromFile(inside, &cancelled, &error);
        path = destination() + QStringLiteral(".converted");
        // QFile::rename does not overwrite, so an old file of that name is removed first. The
        // upgraded store has to leave the temporary folder before that folder is deleted.
        QFile::remove(path);
        if (upgraded.isEmpty() || cancelled || !QFile::rename(upgraded, path)) {
            TF_CONVERT_ERROR(*this,
                             QStringLiteral("The company store this file carries could not be brought up to "
                                            "this version. %1")
                                 .arg(error.localizedFailureReason()));
            cancel();
            return false;
        }
        m_unpackedFiles << path;
    }
    if (!checkCarriedStore(path)) {
        cancel();
        return false;
    }
    // Set only after the check has passed, so a non-empty value means a store that was accepted.
    m_roundTripFile = path;
    return true;
}

// Runs one of the two passes over the marked entities. The destination must already exist, as it
// is opened without the create flag. A failure in any table stops the loop and rolls back the
// whole pass.
bool CIndexToDB::transferRoundTrip(bool partOne) {
    const std::shared_ptr<const store::Model> model = store::CoreDataSimpleDocument::currentModel();
    Db db = openDb(destination(), SQLITE_OPEN_READWRITE);
    QString why = QStringLiteral("the new company file cannot be opened");
    bool ok = model && db;
    if (ok) {
        sqlite3_exec(db.get(), "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
        ok = execute(db.get(), "ATTACH ?1 AS OrigMacFile", {QFile::encodeName(m_roundTripFile)}, &why) &&
             execute(db.get(), "BEGIN", {}, &why);
    }
    for (size_t k = 0; ok && k < model->entities().size(); ++k) {
        const store::EntityDesc& e = model->entities()[k];
        const QVariant mark = e.userInfo.value(QLatin1String(kMark));
        // An entity marked "part1" is handled when partOne is true, one with any other mark when
        // it is false, and an unmarked one in neither pass.
        if (!mark.isValid() || (mark.toString() == QLatin1String("part1")) != partOne)
            continue;
        bool merge = false;
        const QList<QByteArray> columns = roundTripColumns(e, &merge);
        if (partOne)
            ok = copyTable(db.get(), e, columns, &why);
        else if (e.name == QLatin1String("payeeAlias"))
            ok = copyThroughNames(db.get(), *model, e, columns, u"result", &why);
        else if (e.name == QLatin1String("TFCCInfo"))
            ok = copyThroughNames(db.get(), *model, e, columns, u"nameMO", &why);
        else
            ok = merge ? mergeColumns(db.get(), e, columns, &why) : copyTable(db.get(), e, columns, &why);
        // The users' roles travel in the join table the model names.
        for (const store::PropertyDesc& p : e.properties) {
            if (!ok || p.joinTable.isEmpty() || !p.userInfo.contains(QLatin1String(kMark)))
                continue;
            // The join rows are replaced with their keys unchanged, so they rely on both joined
            // tables using the carried keys, as they do after copyTable with Z_PK in its list.
            const QByteArray list = p.joinSelfColumn + "," + p.joinOtherColumn;
            ok = execute(db.get(), "DELETE FROM main." + p.joinTable, {}, &why) &&
                 execute(db.get(),
                         "INSERT INTO main." + p.joinTable + " (" + list + ") SELECT " + list +
                             " FROM OrigMacFile." + p.joinTable,
                         {}, &why);
        }
    }
    if (ok)
        ok = execute(db.get(), "COMMIT", {}, &why);
    else if (db)
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (db)
        sqlite3_exec(db.get(), "DETACH OrigMacFile", nullptr, nullptr, nullptr);
    // Closes the destination before returning, so that later steps do not meet an open connection.
    // The SQLite reason goes to the log, while the reported error stays general.
    db.reset();
    if (!ok) {
        ConsoleLog(QStringLiteral("Code/Database/CIndexToDB round trip: %1").arg(why));
        TF_CONVERT_ERROR(*this,
                         QStringLiteral("The company store this file carries could not be brought back."));
    }
    return ok;
}

// Replaces one entry in the new store's metadata and writes the rest back as it was read. If the
// carried store has no such entry, an empty map takes its place.
bool CIndexToDB::transferRoundTripUsers() {
    QVariantMap carried, made;
    store::Error error;
    if (!store::Store::readMetadata(m_roundTripFile, &carried, &error) ||
        !store::Store::readMetadata(destination(), &made, &error)) {
        TF_CONVERT_ERROR(*this, error.description());
        return false;
    }
    made.insert(QLatin1String(kUsersMetaDataKey),
                carried.value(QLatin1String(kUsersMetaDataKey), QVariantMap()));
    if (!store::Store::writeMetadata(destination(), made, &error)) {
        TF_CONVERT_ERROR(*this, error.description());
        return false;
    }
    return true;
}

// Paths that were renamed away are still listed; removing them simply fails and is ignored.
// Clearing the list makes a second call do nothing.
void CIndexToDB::removeUnpackedFiles() {
    for (const QString& path : std::as_const(m_unpackedFiles))
        QFile::remove(path);
    m_unpackedFiles.clear();
}

} // namespace convert
