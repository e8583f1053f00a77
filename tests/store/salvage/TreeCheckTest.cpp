// The open's and Verify's check read from the pages: the store's own files proven sound without SQLite's
// checks, and every damage SQLite's quick check and the index sums, or its integrity check, find found by it
// too.

#include "SalvageFixture.h"

#include "store/OpenCheck.h"
#include "store/salvage/TreeCheck.h"

#include <QRandomGenerator>

#include <mutex>

namespace salvagetest {
namespace {

using pagefile::checkTrees;
using pagefile::TreeCheckAnswer;

class TreeCheckTest : public SalvageTest {
protected:
    static TreeCheckAnswer check(const QString& path, int threads = 4) {
        return checkTrees(path, threads, [] { return false; });
    }
    static bool sqliteFindsItSound(const QString& path) {
        Error e;
        return checkFileForOpenBySqlite(
            path, [] { return false; }, &e);
    }
    static bool openFindsItSound(const QString& path) {
        Error e;
        return checkFileForOpen(
            path, [] { return false; }, &e);
    }
    // SQLite's integrity check, and Verify's check read from the pages that stands for it.
    static bool integrityFindsItSound(const QString& path) {
        Error e;
        return Store::checkWholeFile(
            path, [] { return false; }, &e);
    }
    static bool verifyFindsItSound(const QString& path) {
        Error e;
        return checkFileForVerify(
            path, [] { return false; }, &e);
    }
};

// The store's conditions on the lines, as the open adds them.
constexpr const char* kPartialIndexes =
    "CREATE INDEX TFNEWEST_CASHSALE_INDEX ON ZTARGS (ZCREATIONDATE, ZRECNUM) WHERE ZISSOURCE IS 1 AND ZVIEW "
    "IS 5;"
    "CREATE INDEX TFNEWEST_FINCHRG_INDEX ON ZTARGS (ZCREATIONDATE, ZRECNUM) WHERE ZISSOURCE IS 1 AND "
    "ZISFINCHRG IS 1;"
    "UPDATE ZTARGS SET ZISSOURCE = 1, ZVIEW = 5 WHERE ZRECNUM % 3 = 0;";

TEST_F(TreeCheckTest, TheStoresOwnFilesAreProvenSoundByTheirPagesAlone) {
    struct Case {
        const char* name;
        const char* sql;
        QList<QByteArray> leftOver; // tables whose indexes only SQLite can match
    };
    const Case cases[] = {
        {"as the store writes it", "", {}},
        {"with the open's partial indexes", kPartialIndexes, {}},
        {"with free pages after deletes",
         "DELETE FROM ZTARGS WHERE ZRECNUM % 2 = 0; DELETE FROM ZNAMES;",
         {}},
        {"on one thread", "", {}},
        {"with a table of no rowid and no index",
         "CREATE TABLE T (A INTEGER, B INTEGER, PRIMARY KEY (A, B)) "
         "WITHOUT ROWID; INSERT INTO T VALUES (1, 2), (3, 4);",
         {}},
        // Rows written before a column was added hold no value of it: SQLite gives them its default.
        {"with an index on a column added later",
         "ALTER TABLE ZNAMES ADD COLUMN ZLATER INTEGER DEFAULT 7; "
         "CREATE INDEX LATER_INDEX ON ZNAMES (ZLATER);",
         {"ZNAMES"}},
        {"with an index of an expression", "CREATE INDEX UPPER_INDEX ON ZITEMS (upper(ZNAME));", {"ZITEMS"}},
        {"with a condition of another form",
         "CREATE INDEX SOME_INDEX ON ZITEMS (ZNAME) WHERE ZRECNUM > 10;",
         {"ZITEMS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = copyOfCompany(QString::fromLatin1(c.name).replace(u' ', u'-'));
        if (*c.sql)
            runSql(path, c.sql);
        const TreeCheckAnswer a = check(path, QByteArray(c.name) == "on one thread" ? 1 : 4);
        EXPECT_EQ(a.verdict, TreeCheckAnswer::Sound) << a.finding.constData();
        EXPECT_EQ(a.leftOver, c.leftOver);
        EXPECT_TRUE(openFindsItSound(path));
        EXPECT_TRUE(verifyFindsItSound(path));
    }
}

// The pages are read with no lock held, so that a save need not wait for the whole check: one committed while
// they are read leaves the file to SQLite's checks, as the pages read are then no one state of it.
TEST_F(TreeCheckTest, ASaveCommittedWhileThePagesAreReadLeavesTheFileToSQLite) {
    const QString path = copyOfCompany(QStringLiteral("Written"));
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    int committed = -1;
    std::mutex once;
    const TreeCheckAnswer a = checkTrees(path, 2, [&] {
        const std::lock_guard<std::mutex> lock(once);
        if (committed < 0) // no wait: a check that held the file would make this fail at once
            committed = sqlite3_exec(writer, "UPDATE ZNAMES SET ZADDR1 = 'Moved' WHERE ZRECNUM = 7", nullptr,
                                     nullptr, nullptr);
        return false;
    });
    sqlite3_close(writer);
    EXPECT_EQ(committed, SQLITE_OK);
    EXPECT_EQ(a.verdict, TreeCheckAnswer::Unread);
    EXPECT_EQ(a.finding, QByteArray("the file was written while its pages were read"));
    EXPECT_TRUE(openFindsItSound(path));
}

// One damage of a kind the disk does, somewhere in the file: random bytes anywhere in a page, a page
// zeroed, or a page written over with another of the file.
void damageAnywhere(const QString& path, QRandomGenerator* random) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const int pageSize = 4096;
    const int pages = int(bytes.size() / pageSize);
    const int page = 2 + random->bounded(pages - 1);
    char* at = bytes.data() + qint64(page - 1) * pageSize;
    switch (random->bounded(4)) {
    case 0: // a byte
        at[random->bounded(pageSize)] ^= char(1 << random->bounded(8));
        break;
    case 1: { // a run of random bytes
        const int run = 1 + random->bounded(64);
        const int from = random->bounded(pageSize - run);
        for (int i = 0; i < run; ++i)
            at[from + i] = char(random->bounded(256));
        break;
    }
    case 2:
        std::memset(at, 0, size_t(pageSize));
        break;
    default: {
        const int other = 2 + random->bounded(pages - 1);
        std::memcpy(at, bytes.constData() + qint64(other - 1) * pageSize, size_t(pageSize));
        break;
    }
    }
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST_F(TreeCheckTest, EveryDamageSQLitesChecksFindItFindsToo) {
    const QString sound = copyOfCompany(QStringLiteral("Sound"));
    runSql(sound, kPartialIndexes);
    int foundBySqlite = 0;
    const auto expectFoundAlike = [&](const QString& path, const std::string& what) {
        const bool sqliteSound = sqliteFindsItSound(path);
        const TreeCheckAnswer a = check(path);
        foundBySqlite += sqliteSound ? 0 : 1;
        // Damaged, or a file it leaves to SQLite's checks; never sound.
        if (!sqliteSound) {
            EXPECT_NE(a.verdict, TreeCheckAnswer::Sound) << what;
        }
        // The open's answer is SQLite's: damage the pages' read alone calls so is judged by SQLite's checks.
        EXPECT_EQ(openFindsItSound(path), sqliteSound) << what;
        // Verify's the same against SQLite's integrity check.
        const bool integritySound = integrityFindsItSound(path);
        if (!integritySound) {
            EXPECT_NE(a.verdict, TreeCheckAnswer::Sound) << what << " (integrity check)";
        }
        EXPECT_EQ(verifyFindsItSound(path), integritySound) << what;
    };
    for (quint32 seed = 1; seed <= 160; ++seed) {
        const QString path = dir.filePath(QStringLiteral("Anywhere%1.tf2012").arg(seed));
        ASSERT_TRUE(QFile::copy(sound, path));
        QRandomGenerator random(seed);
        damageAnywhere(path, &random);
        expectFoundAlike(path, "anywhere, seed " + std::to_string(seed));
    }
    // A table's definition rewritten: its key no longer the rowid, so SQLite looks for an index of it.
    {
        const QString path = dir.filePath(QStringLiteral("Definition.tf2012"));
        ASSERT_TRUE(QFile::copy(sound, path));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf("(Z_PK INTEGER PRIMARY KEY");
        ASSERT_GT(at, 0);
        bytes[at + 7] = 'O';
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        expectFoundAlike(path, "a definition rewritten");
        EXPECT_FALSE(sqliteFindsItSound(path));
    }
    // The damage of the salvage's tests, in each main table: leaves, roots and overflow pages.
    for (const char* table : kTables)
        for (const DamageKind kind : {DamageKind::RandomBytes, DamageKind::ZeroedLeaf,
                                      DamageKind::InteriorPage, DamageKind::OverflowPage})
            for (quint32 seed = 1; seed <= 3; ++seed) {
                const QString path = dir.filePath(
                    QStringLiteral("%1-%2-%3.tf2012").arg(table, damageKindName(kind)).arg(seed));
                ASSERT_TRUE(QFile::copy(sound, path));
                if (testsupport::damagePages(path, QString::fromLatin1(table), kind, seed).pages.empty())
                    continue;
                expectFoundAlike(path, std::string(table) + " " + damageKindName(kind));
            }
    // A value an index holds changed on the row's page: the page stays whole, only the sums tell.
    const int column =
        int(sqlNumber(sound, "SELECT cid FROM pragma_table_info('ZTARGS') WHERE name = 'ZRECNUM'"));
    const std::vector<testsupport::damagedpages::StatPage> leaves = [&] {
        std::vector<testsupport::damagedpages::StatPage> out;
        for (const auto& p : testsupport::damagedpages::tablePages(sound, QStringLiteral("ZTARGS")))
            if (p.type == "leaf")
                out.push_back(p);
        return out;
    }();
    ASSERT_FALSE(leaves.empty());
    for (const size_t at : {size_t(0), leaves.size() / 2, leaves.size() - 1}) {
        const QString path = dir.filePath(QStringLiteral("Value%1.tf2012").arg(at));
        ASSERT_TRUE(QFile::copy(sound, path));
        int cell = 0;
        while (cell < 50 && !changeCellInteger(path, leaves[at].page, cell, column))
            ++cell;
        ASSERT_LT(cell, 50);
        EXPECT_FALSE(sqliteFindsItSound(path));
        const TreeCheckAnswer a = check(path);
        EXPECT_EQ(a.verdict, TreeCheckAnswer::Damaged);
        EXPECT_TRUE(a.finding.contains("does not hold the rows of its table")) << a.finding.constData();
    }
    // Most of the damage is found: the cases test the check, not the file's slack.
    EXPECT_GT(foundBySqlite, 100);
}

// A key held twice by an index that keeps its keys unique: every page is whole and the index holds its
// table's rows, so only SQLite's integrity check says so. Verify's check leaves such a table to it.
TEST_F(TreeCheckTest, AKeyHeldTwiceByAUniqueIndexIsLeftToSQLitesIntegrityCheck) {
    const QString path = copyOfCompany(QStringLiteral("Unique"));
    runSql(path,
           "CREATE INDEX NAME_ONCE ON ZITEMS (ZNAME); UPDATE ZITEMS SET ZNAME = 'Twice' WHERE ZRECNUM "
           "IN (2, 3); PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE UNIQUE "
           "INDEX NAME_ONCE ON ZITEMS (ZNAME)' WHERE name = 'NAME_ONCE'; PRAGMA writable_schema = OFF;");
    EXPECT_EQ(check(path).verdict, TreeCheckAnswer::Sound);
    ASSERT_FALSE(integrityFindsItSound(path));
    Error e;
    EXPECT_FALSE(checkFileForVerify(
        path, [] { return false; }, &e));
    EXPECT_EQ(e.code, codes::FileDamaged);
    EXPECT_TRUE(openFindsItSound(path)); // SQLite's quick check does not look for it either
}

} // namespace
} // namespace salvagetest
