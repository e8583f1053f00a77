#include "StoreFixture.h"

#include <QFile>

#include <sqlite3.h>

using namespace store;
using storetest::StoreTest;

namespace {
QStringList sqlColumn(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    QStringList out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}
} // namespace

TEST_F(StoreTest, FileFollowsTheStoreNamingConventions) {
    EXPECT_EQ(sqlColumn(path, "SELECT name FROM pragma_table_info('ZTARGS')"),
              QStringList({"Z_PK", "Z_ENT", "Z_OPT", "ZRECNUM", "ZAMOUNT", "ZDATE", "ZMEMO", "ZISSOURCE",
                           "ZRATE", "ZACCNTMO", "ZMASTERMO"}));
    EXPECT_EQ(sqlColumn(path, "SELECT name FROM pragma_table_info('Z_PRIMARYKEY')"),
              QStringList({"Z_ENT", "Z_NAME", "Z_SUPER", "Z_MAX"}));
    EXPECT_EQ(sqlColumn(path, "SELECT Z_NAME FROM Z_PRIMARYKEY WHERE Z_ENT = 7"), QStringList({"targs"}));
    EXPECT_EQ(sqlColumn(path, "SELECT name FROM pragma_table_info('Z_6USERS')"),
              QStringList({"Z_6ROLES", "Z_8USERS"}));
    const QStringList idx =
        sqlColumn(path, "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='ZTARGS'");
    EXPECT_TRUE(idx.contains(QStringLiteral("ZTARGS_ZRECNUM_INDEX")));
    EXPECT_TRUE(idx.contains(QStringLiteral("ZTARGS_ZACCNTMO_INDEX")));
    EXPECT_TRUE(idx.contains(QStringLiteral("ZTARGS_ZMASTERMO_INDEX")));
    EXPECT_TRUE(sqlColumn(path, "SELECT name FROM pragma_table_info('ZBLOBS')")
                    .contains(QStringLiteral("ZBLOBDATA")));
    EXPECT_FALSE(
        sqlColumn(path, "SELECT name FROM pragma_table_info('ZBLOBS')").contains(QStringLiteral("ZSCRATCH")));
    EXPECT_EQ(sqlColumn(path, "PRAGMA journal_mode"), QStringList({"delete"}));
}

TEST_F(StoreTest, MetadataIsReadAndWrittenOnAClosedFile) {
    const QString id = store->identifier();
    store.reset();
    QVariantMap meta;
    Error e;
    ASSERT_TRUE(Store::readMetadata(path, &meta, &e)) << e.description().toStdString();
    EXPECT_EQ(meta.value(kMetaStoreUUID).toString(), id);
    EXPECT_EQ(meta.value(kMetaVersionHashes).toMap(), model->entityVersionHashes());
    meta.insert(QStringLiteral("kUsersMetaData"), QVariantList{QVariantMap{{"name", "Ann"}, {"uuid", "U1"}}});
    meta.insert(QStringLiteral("TreatAsR7"), true);
    meta.insert(QStringLiteral("picture"), QByteArray("\x00\x01\xff", 3));
    ASSERT_TRUE(Store::writeMetadata(path, meta, &e)) << e.description().toStdString();
    QVariantMap again;
    ASSERT_TRUE(Store::readMetadata(path, &again, &e));
    EXPECT_EQ(again.value(QStringLiteral("kUsersMetaData")).toList().first().toMap().value("name").toString(),
              "Ann");
    EXPECT_TRUE(again.value(QStringLiteral("TreatAsR7")).toBool());
    EXPECT_EQ(again.value(QStringLiteral("picture")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    // The store opens with its identifier and sees the new keys.
    auto s = openStore();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->identifier(), id);
    EXPECT_TRUE(s->metadata().value(QStringLiteral("TreatAsR7")).toBool());
}

TEST_F(StoreTest, RefusesFilesThatAreNoStoreOrOfAnotherModel) {
    store.reset();
    auto other = Model::parse(
        QString::fromUtf8(storetest::kTestModel).replace("memo        string", "memo int32"), {}, nullptr);
    Error e;
    EXPECT_FALSE(Store::open(path, other, {}, &e));
    EXPECT_EQ(e.code, codes::IncompatibleVersion);
    StoreOptions lax;
    lax.checkCompatibility = false;
    EXPECT_TRUE(Store::open(path, other, lax, nullptr));

    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(plain).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_FALSE(Store::open(plain, model, {}, &e));
    EXPECT_EQ(e.code, codes::FileCorrupt);
    QVariantMap meta;
    EXPECT_FALSE(Store::readMetadata(plain, &meta, &e));

    QFile junk(dir.filePath(QStringLiteral("junk.tf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_FALSE(Store::open(junk.fileName(), model, {}, &e));
    StoreOptions noCreate;
    noCreate.create = false;
    EXPECT_FALSE(Store::open(dir.filePath(QStringLiteral("missing.tf")), model, noCreate, &e));
    EXPECT_EQ(e.code, codes::FileRead);
}

TEST_F(StoreTest, NewKeysComeFromTheKeyTableInsideEachSave) {
    Context c(store);
    account(c, 1, QStringLiteral("Cash"));
    ASSERT_TRUE(c.save());
    // An outside writer adds rows and moves the counter by direct SQL on its own connection.
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "BEGIN EXCLUSIVE; INSERT INTO ZACCOUNTS (Z_PK, Z_ENT, Z_OPT, ZRECNUM, ZNAME) "
                  "VALUES (7, 1, 1, 7, 'Outside'); UPDATE Z_PRIMARYKEY SET Z_MAX = 7 WHERE Z_ENT = 1; COMMIT",
                  nullptr, nullptr, nullptr),
              SQLITE_OK); // no statement of the store holds a lock between calls
    sqlite3_close(db);
    auto b = account(c, 2, QStringLiteral("Bank"));
    ASSERT_TRUE(c.save());
    EXPECT_EQ(b->objectId().pk, 8);
    EXPECT_EQ(sqlColumn(path, "SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_ENT = 1"), QStringList({"8"}));
    EXPECT_EQ(c.count(FetchRequest(QStringLiteral("accounts"))), 3);
}
