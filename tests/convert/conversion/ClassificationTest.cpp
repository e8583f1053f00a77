// What kind of company file a file is: by extension, schema history, store model, archive header and the
// legacy check; and that classifying never writes the file.

#include "support/ConvertFixtures.h"

#include "convert/conversion/BackupArchive.h"
#include "convert/conversion/FileClassification.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converttest;
using namespace convert;

namespace {

class Classification : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    FakeConverters fakes; // the archive and legacy checks that know the fake files
};

TEST_F(Classification, KindsByExtensionAndContent) {
    ASSERT_TRUE(writeStore(path("A.TF2012")));
    ASSERT_TRUE(writeStore(path("changed.tf2012"), parseModel(changedModelText("Other"), "Other")));
    ASSERT_TRUE(writeStore(path("store.db")));
    writeSchemaFile(path("x.tf2009"), {}, false);
    QFile::copy(path("A.TF2012"), path("copy.tf2009")); // a store named as an SQLite company file
    writeSchemaFile(path("old.tf2009"),
                    {{85, "2009-01-01T00:00:00+0000"}, {199, "2009-06-01T00:00:00+0000"}});
    writeSchemaFile(path("older.tf2007"),
                    {{199, "2007-01-01T00:00:00+0000"}, {84, "2007-06-01T00:00:00+0000"}});
    writeSchemaFile(path("noext"), {{60, "2006-01-01T00:00:00+0000"}});
    writeSchemaFile(path("text.tf2009"), {{QStringLiteral("abc"), "2009-01-01T00:00:00+0000"}});
    writeSchemaFile(path("null.tf2009"), {{QVariant(), "2009-01-01T00:00:00+0000"}});
    writeBytes(path("a.bin"), kFakeArchive + "rest");
    writeBytes(path("b.tfmb"), "not even an archive");
    writeBytes(path("legacy"), kFakeLegacy + "rest");
    writeBytes(path("plain"), "neither SQLite nor archive");
    writeBytes(path("old.tfmd"), "anything");
    writeBytes(path("empty.tf2012"), "");
    writeBytes(path("empty.tf2009"), "");
    writeBytes(path("cut.tf2009"), readBytes(path("old.tf2009")).left(700));
    QByteArray damaged = readBytes(path("A.TF2012"));
    damaged.replace("Z_METADATA", "Z_METADATX");
    writeBytes(path("damaged.tf2012"), damaged);
    QDir().mkpath(path("folder.tf2009"));
    QDir().mkpath(path("folder"));

    const struct {
        const char* file;
        int kind;
    } rows[] = {
        {"A.TF2012", kCurrentStore},           // capitals count as the extension
        {"changed.tf2012", kUnrecognisedFile}, // a model the program does not have
        {"store.db", kCurrentStore},           // any other extension: SQLite without a history is a store
        {"x.tf2009", kUnrecognisedFile},       // no history: examined as a store, and it is none
        {"copy.tf2009", kCurrentStore},
        {"old.tf2009", kSchema199File}, // the newest row by date counts
        {"older.tf2007", kOlderSchemaFile},
        {"noext", kOlderSchemaFile},
        {"text.tf2009", kUnrecognisedFile},
        {"null.tf2009", kUnrecognisedFile},
        {"a.bin", kBackupArchive},     // by its header
        {"b.tfmb", kBackupArchive},    // by its extension, never opened
        {"legacy", kLegacyRecordFile}, // by the legacy check
        {"plain", kUnrecognisedFile},
        {"old.tfmd", kLegacyRecordFile},
        {"empty.tf2012", kUnrecognisedFile},
        {"empty.tf2009", kUnrecognisedFile},
        {"cut.tf2009", kUnrecognisedFile},
        {"damaged.tf2012", kUnrecognisedFile},
        {"folder.tf2009", kUnrecognisedFile},
        {"folder", kUnrecognisedFile},
        {"missing.tf2012", kUnrecognisedFile},
    };
    for (const auto& row : rows) {
        const QString file = path(row.file);
        const FileState before = stateOf(file);
        EXPECT_EQ(classifyDocument(file), row.kind) << row.file;
        EXPECT_EQ(stateOf(file), before) << row.file << " was changed";
        EXPECT_FALSE(QFileInfo::exists(file + "-journal") || QFileInfo::exists(file + "-wal")) << row.file;
    }
    EXPECT_EQ(RetrieveSchemaVersion(path("old.tf2009")), 199);
    EXPECT_EQ(RetrieveSchemaVersion(path("plain")), 0);
    EXPECT_TRUE(isSqliteFile(path("x.tf2009")));
    EXPECT_FALSE(isSqliteFile(path("plain")));
}

TEST_F(Classification, WithoutTheHooksNoFileIsAnArchiveOrALegacyFile) {
    backupArchiveHooks() = {};
    legacyFileVersionHook() = {};
    writeBytes(path("a.bin"), kFakeArchive);
    writeBytes(path("legacy"), kFakeLegacy);
    EXPECT_EQ(classifyDocument(path("a.bin")), kUnrecognisedFile);
    EXPECT_EQ(classifyDocument(path("legacy")), kUnrecognisedFile);
}

TEST_F(Classification, HostileSchemasAreReadWithoutRunningThem) {
    const QString file = path("hostile.tf2009");
    writeSchemaFile(file, {{84, "2009-01-01T00:00:00+0000"}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    sql(db, "CREATE TABLE log (x)");
    sql(db, "CREATE TRIGGER t AFTER INSERT ON accounts BEGIN INSERT INTO log VALUES (1); END");
    sql(db, "CREATE VIEW v AS SELECT * FROM accounts");
    sqlite3_close(db);
    const FileState before = stateOf(file);
    EXPECT_EQ(classifyDocument(file), kOlderSchemaFile);
    EXPECT_EQ(stateOf(file), before);
}

TEST_F(Classification, OlderModelsOfAFolderAndTheGreatestCompatiblePath) {
    const QString models = path("models");
    const QString current = currentModelText();
    const QString older = changedModelText(QStringLiteral("TF2011"));
    writeModelFolder(models, {{"TF2012", current}, {"TF2011", older}, {"AAA", current}}, "TF2012");
    ASSERT_TRUE(writeStore(path("now.tf2012")));
    ASSERT_TRUE(writeStore(path("then.tf2011"), parseModel(older, "TF2011")));

    EXPECT_EQ(classifyDocument(path("now.tf2012"), models), kCurrentStore);
    EXPECT_EQ(classifyDocument(path("then.tf2011"), models), kOlderModelStore);
    EXPECT_EQ(classifyDocument(path("then.tf2011")), kUnrecognisedFile); // the program ships no TF2011
    // Two models fit the current store: the greatest path wins.
    EXPECT_EQ(QFileInfo(coreDataModelURL(path("now.tf2012"), models)).fileName(), "TF2012.tfmodel");
    writeModelFolder(models, {{"ZZZ", current}}, "TF2012");
    EXPECT_EQ(QFileInfo(coreDataModelURL(path("now.tf2012"), models)).fileName(), "ZZZ.tfmodel");
    EXPECT_EQ(classifyDocument(path("now.tf2012"), models), kOlderModelStore);

    // The program's own folder names its current version.
    EXPECT_EQ(QFileInfo(store::currentModelURL()).fileName(), "TF2012.tfmodel");
    EXPECT_TRUE(store::currentModelURL(path("nowhere")).isEmpty());
}

} // namespace
