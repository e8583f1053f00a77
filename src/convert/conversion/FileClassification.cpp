/*
 * Places a path in one of the CompanyFileKind values through a row of probes in which the first
 * answer wins. classifyDocument chooses the probe; each SQLite probe opens and closes a connection
 * of its own, and the store probe compares the file's metadata with the model files of a folder.
 * Loaded models are shared between calls through a cache behind a mutex. The legacy record check
 * is reached only through a hook, so InstallLegacyFileClassification has to run before content
 * alone can identify such a file.
 */
#include "convert/conversion/FileClassification.h"

#include "convert/conversion/BackupArchive.h"
#include "convert/legacy/LegacyFileAccess.h"
#include "core/base/DebugLog.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Model.h"
#include "store/Store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <sqlite3.h>

#include <memory>

namespace convert {

namespace {

// The converter creates its stores under the same configuration name, so a change here has to go
// together with createDestinationFile.
const char kStoreConfiguration[] = "persistentEntities";

bool hasExtension(const QString& ext, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (ext.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString folderOrDefault(const QString& folder) {
    return folder.isEmpty() ? store::modelFolder() : folder;
}

// sqlite3_close_v2 also takes a connection that still has open statements and finishes the close
// once they are finalized.
struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;

// A connection that can only read: opened read-only, defensive, with the file's own schema untrusted
// (no function or virtual table of it runs), so that a hostile file can neither be written nor run code.
Db openToRead(const QString& path) {
    if (!QFileInfo(path).isFile())
        return nullptr;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is looked at, because SQLite usually hands out a handle even when
    // the open fails, and that one must be closed too.
    Db db(raw);
    if (rc != SQLITE_OK)
        return nullptr;
    // A setting that is refused, as by an SQLite library that does not know it, means no
    // connection at all, and the callers answer as for a foreign file. With views off, a
    // schemaHistory that is a view cannot be queried either.
    if (sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
        sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK ||
        sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) != SQLITE_OK ||
        sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr) != SQLITE_OK)
        return nullptr;
    // Waits up to two seconds for another connection's lock before a query fails.
    sqlite3_busy_timeout(raw, 2000);
    sqlite3_exec(raw, "PRAGMA cache_size=16", nullptr, nullptr, nullptr);
    return db;
}

// Runs one query and answers whether it succeeded; the first column of its first row, if any, goes to
// `first` (0 when there is no row).
bool queryFirstInt(sqlite3* db, const char* sql, int* first, bool* hadRow) {
    // hadRow is written only once the statement has been prepared, so callers set it beforehand.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    const int rc = sqlite3_step(stmt);
    *hadRow = rc == SQLITE_ROW;
    *first = *hadRow ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// A model version in both forms a store of it may have been written with: as authored, and with the types
// older stores of it hold (the 2010 versions' text amounts).
struct ModelForms {
    // Either form may be null when its model did not load; fits passes over it, and one matching
    // form is enough.
    std::shared_ptr<const store::Model> authored;
    std::shared_ptr<const store::Model> old;
    bool fits(const QVariantMap& metadata) const {
        const QString configuration = QString::fromLatin1(kStoreConfiguration);
        return (authored && authored->isCompatible(metadata, configuration)) ||
               (old && old->isCompatible(metadata, configuration));
    }
};

// Loaded models by path, kept while the file stays the same: a folder is classified against over and over.
ModelForms modelForms(const QString& path) {
    struct Entry {
        QDateTime modified;
        qint64 size = 0;
        ModelForms forms;
    };
    static QMutex mutex;
    static QHash<QString, Entry> cache;
    const QFileInfo info(path);
    // Held while a model loads as well, so two threads never load the same one twice; other
    // callers wait meanwhile.
    QMutexLocker lock(&mutex);
    auto it = cache.find(path);
    if (it != cache.end() && it->modified == info.lastModified() && it->size == info.size())
        return it->forms;
    store::Error error;
    ModelForms forms{store::CoreDataSimpleDocument::modelForURL(path, false, &error),
                     store::CoreDataSimpleDocument::modelForURL(path, true, &error)};
    if (!forms.authored)
        ConsoleLog(QStringLiteral("The model %1 cannot be read: %2").arg(path, error.description()));
    // A model that failed to load is kept too, so its message is logged once and not again until
    // the file's time or size changes.
    cache.insert(path, Entry{info.lastModified(), info.size(), forms});
    return forms;
}

} // namespace

QStringList companyFileExtensions() {
    return {QStringLiteral("tf2012"),  QStringLiteral("tf2011"), QStringLiteral("tf2010"),
            QStringLiteral("tfcache"), QStringLiteral("tfmb"),   QStringLiteral("tfb"),
            QStringLiteral("tf2009"),  QStringLiteral("tf2007"), QStringLiteral("tf2006"),
            QStringLiteral("tfmd")};
}

std::function<int(const QString& path)>& legacyFileVersionHook() {
    static std::function<int(const QString&)> hook;
    return hook;
}

void InstallLegacyFileClassification() {
    InitDiskIO();
    legacyFileVersionHook() = [](const QString& path) { return versionIfCindex(path, true); };
}

// Opening proves little, since SQLite reads the file only at the first query: a text file opens
// but fails here. A zero-byte file counts as an empty database and gives true.
bool isSqliteFile(const QString& path) {
    Db db = openToRead(path);
    if (!db)
        return false;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db.get(), "select name from sqlite_master limit 1", -1, &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// A missing table fails at the prepare, an empty one gives no row and a NULL reads as 0; each ends
// as the 0 that sends classifyDocument on to the store metadata.
int RetrieveSchemaVersion(const QString& path) {
    Db db = openToRead(path);
    if (!db)
        return 0;
    int version = 0;
    bool row = false;
    if (!queryFirstInt(db.get(), "SELECT version FROM schemaHistory ORDER BY updateDate DESC", &version,
                       &row))
        return 0;
    return row ? version : 0;
}

QString coreDataModelURL(const QString& path, const QString& modelFolder) {
    QVariantMap metadata;
    store::Error error;
    if (!QFileInfo(path).isFile() || !store::Store::readMetadata(path, &metadata, &error) ||
        metadata.isEmpty())
        return QString();
    const QDir dir(folderOrDefault(modelFolder));
    QStringList models;
    for (const QString& name :
         dir.entryList({QStringLiteral("*.") + store::kModelFileExtension}, QDir::Files | QDir::Readable))
        models << dir.filePath(name);
    // Names compare as text, not as numbers: "M9" is tried before "M10".
    std::sort(models.begin(), models.end(), std::greater<QString>());
    for (const QString& model : models) {
        if (modelForms(model).fits(metadata))
            return model;
    }
    return QString();
}

int classifyCoreData(const QString& path, const QString& modelFolder) {
    const QString model = coreDataModelURL(path, modelFolder);
    if (model.isEmpty())
        return kUnrecognisedFile;
    const QString current = store::currentModelURL(folderOrDefault(modelFolder));
    // Both paths come from the same folder, so the file name is enough and differences in how the
    // folder is written do not matter.
    return QFileInfo(model).fileName() == QFileInfo(current).fileName() ? kCurrentStore : kOlderModelStore;
}

int classifyDocument(const QString& path, const QString& modelFolder) {
    const QString ext = QFileInfo(path).suffix();
    // These extensions settle the probe: a file whose metadata fits no model is unrecognised, even
    // if its content is a backup archive.
    if (hasExtension(ext, {"tf2012", "tf2011", "tf2010", "tfcache"}))
        return classifyCoreData(path, modelFolder);
    // Decided by name alone; the file is not opened and need not exist.
    if (hasExtension(ext, {"tfmb", "tfb"}))
        return kBackupArchive;
    if (hasExtension(ext, {"tf2009", "tf2007", "tf2006"}) || isSqliteFile(path)) {
        const int version = RetrieveSchemaVersion(path);
        // For example, 199 gives kSchema199File, 180 gives kOlderSchemaFile, and 0 leaves the
        // decision to the metadata.
        if (version == 0)
            return classifyCoreData(path, modelFolder);
        return version == kCurrentSchemaVersion ? kSchema199File : kOlderSchemaFile;
    }
    if (!QFileInfo(path).isFile())
        return kUnrecognisedFile;
    // Asked before the "tfmd" extension, so an archive renamed to .tfmd is still a backup.
    if (IsBackupArchive(path))
        return kBackupArchive;
    if (hasExtension(ext, {"tfmd"}))
        return kLegacyRecordFile;
    const auto& legacy = legacyFileVersionHook();
    return legacy && legacy(path) != 0 ? kLegacyRecordFile : kUnrecognisedFile;
}

} // namespace convert
