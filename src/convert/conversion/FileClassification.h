#pragma once

// What kind of company file a file is, found by reading it only: its extension first, then its content
// (SQLite schema history, store metadata against the program's model versions, archive headers, the legacy
// record-file header). Every reader turns a damaged or foreign file into a negative answer.

#include <QString>
#include <QStringList>

#include <functional>

namespace convert {

enum CompanyFileKind : int {
    kUnrecognisedFile = 0,
    kBackupArchive = 1,
    kLegacyRecordFile = 2,
    kOlderSchemaFile = 3, // SQLite company file of a schema before 199
    kSchema199File = 4,   // the last SQLite schema before the object store
    kOlderModelStore = 5,
    kCurrentStore = 6,
};

inline constexpr int kCurrentSchemaVersion = 199;

// Every extension a company file or backup may have (lower case, without the dot).
QStringList companyFileExtensions();

// The kind, 0 to 6. The model folder holds the model versions a store may have been written with (the
// program's own by default; tests pass folders of their own).
int classifyDocument(const QString& path, const QString& modelFolder = QString());
// 0, 5 or 6 for a file read as an object store.
int classifyCoreData(const QString& path, const QString& modelFolder = QString());
// The model description the store was written with: of the compatible ones the greatest path; empty when
// none fits or the metadata cannot be read.
QString coreDataModelURL(const QString& path, const QString& modelFolder = QString());
// The schema version of an SQLite company file by its newest history row; 0 when none can be read.
int RetrieveSchemaVersion(const QString& path);
// Whether the file opens as an SQLite database whose schema can be queried.
bool isSqliteFile(const QString& path);

// The legacy record-file layer's version check of a file (0: no legacy file), silent. Until that layer
// registers its check, no file is a legacy record file by its content.
std::function<int(const QString& path)>& legacyFileVersionHook();
// At start-up: makes the legacy layer's program-wide handle and fills the hook above with its silent
// header check.
void InstallLegacyFileClassification();

} // namespace convert
