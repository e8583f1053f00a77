// Direct SQLite access: opening, bound statements, column readers, nested transactions, busy limits.

#include "records/DirectSQLite.h"
#include "core/base/DateType.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>

namespace {

class DirectSQLiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("data.sqlite"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // an empty file is an empty database
        f.close();
        db = SQLite::SQLiteWithFile(path, false, true);
        ASSERT_TRUE(db);
        ASSERT_EQ(db->exec(QStringLiteral("CREATE TABLE t (name TEXT, day TEXT, n INTEGER, x REAL)")), 0);
    }
    void insert(const QVariant& name, const QVariant& day, const QVariant& n = {}, const QVariant& x = {}) {
        db->setQuery(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"));
        db->bind(1, name);
        db->bind(2, day);
        db->bind(3, n);
        db->bind(4, x);
        db->step();
    }
    int rows() {
        db->setQuery(QStringLiteral("SELECT count(*) FROM t"));
        db->step();
        return db->columnInt();
    }
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<SQLite> db;
};

TEST_F(DirectSQLiteTest, MissingFileIsNotCreated) {
    const QString missing = dir.filePath(QStringLiteral("none.sqlite"));
    EXPECT_FALSE(SQLite::SQLiteWithFile(missing, false, false));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(DirectSQLiteTest, BoundValuesAndColumnReaders) {
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    insert(hostile, QStringLiteral("2011-02-00"), 7, 2.5);
    insert(QString(), QStringLiteral("1900-01-01"));
    insert(QStringLiteral("b"), QStringLiteral("NULL"));
    insert(QStringLiteral("c"), QStringLiteral("2012-13-45"));
    db->setQuery(QStringLiteral("SELECT name, day, n, x FROM t ORDER BY rowid"));
    ASSERT_TRUE(db->step());
    EXPECT_EQ(db->columnNSString(), hostile);
    EXPECT_EQ(db->columnNSDate(), QDateTime(QDate(2011, 2, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(db->columnNSInteger().toInt(), 7);
    EXPECT_DOUBLE_EQ(db->columnDouble().toDouble(), 2.5);
    ASSERT_TRUE(db->step());
    EXPECT_EQ(db->columnNumber(), 0);
    EXPECT_EQ(db->columnNSString(), QString());
    EXPECT_EQ(db->columnNSDate(), DistantPast());
    EXPECT_EQ(db->columnNSInteger().toInt(), 0);
    EXPECT_TRUE(std::isnan(db->columnDouble().toDouble()));
    ASSERT_TRUE(db->step());
    db->columnNSString();
    EXPECT_EQ(db->columnNSDate(), DistantPast());
    ASSERT_TRUE(db->step());
    db->columnNSString();
    EXPECT_EQ(db->columnNSDate(), DistantPast());
    EXPECT_FALSE(db->step());
    // The finished query runs again from its first row.
    ASSERT_TRUE(db->step());
    EXPECT_EQ(db->columnNSString(), hostile);
    EXPECT_EQ(rows(), 4);
}

// Dates of the plain form are read without a text; every other form, and the texts that stand for none,
// read as before.
TEST_F(DirectSQLiteTest, DatesOfEveryFormReadAsTheirDay) {
    const QDateTime none = DistantPast();
    const auto day = [](int y, int m, int d) {
        return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc());
    };
    const struct {
        const char* text;
        QDateTime read;
    } cases[] = {
        {"2008-01-15", day(2008, 1, 15)},
        {"2012-02-29 10:30:00", day(2012, 2, 29)},
        {"2008-00-15", day(2008, 1, 15)},
        {"2008-03-00", day(2008, 3, 1)},
        {"2011-02-30", none},
        {"2011-13-01", none},
        {"1900-01-01", none},
        {"1901-01-01", none},
        {"1900-00-00", none},
        {"1902-01-01", day(1902, 1, 1)},
        {"1901-06-30", day(1901, 6, 30)},
        {"9999-12-31", day(9999, 12, 31)},
        {"2008-1-15", none},
        {"20080115xx", none},
        {"NULL", none},
        {"NULL 2008-01-15", none},
        {"1901-01-01 10:00", none},
        {"1900-01", none},
        {"", none},
        {"2008-01-1", none},
        {"2008-01-15\xc3\xa9", day(2008, 1, 15)},
    };
    for (const auto& c : cases)
        insert(QStringLiteral("d"), QString::fromUtf8(c.text));
    db->setQuery(QStringLiteral("SELECT day FROM t ORDER BY rowid"));
    for (const auto& c : cases) {
        ASSERT_TRUE(db->step()) << c.text;
        EXPECT_EQ(db->columnNSDate(), c.read) << c.text;
    }
}

TEST_F(DirectSQLiteTest, OneLevelWithoutCommitRollsTheWholeTransactionBack) {
    EXPECT_TRUE(db->beginTransaction());
    EXPECT_TRUE(db->beginTransaction());
    EXPECT_TRUE(db->beginTransaction());
    EXPECT_EQ(db->nestedBeginTransactionCounter(), 3);
    insert(QStringLiteral("a"), QString());
    EXPECT_TRUE(db->endTransaction(true, false));
    EXPECT_FALSE(db->endTransaction(false, false));
    EXPECT_FALSE(db->endTransaction(true, false)); // rolled back, not committed
    EXPECT_EQ(db->nestedBeginTransactionCounter(), 0);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(db->commitTransaction());
    // The next one commits, and end-all closes every level at once.
    db->beginTransaction();
    db->beginTransaction();
    insert(QStringLiteral("b"), QString());
    EXPECT_TRUE(db->endTransaction(true, true));
    EXPECT_EQ(db->nestedBeginTransactionCounter(), 0);
    EXPECT_EQ(rows(), 1);
}

TEST_F(DirectSQLiteTest, RefusedCommitIsReportedAndRolledBack) {
    ASSERT_EQ(db->exec(QStringLiteral("PRAGMA foreign_keys = ON")), 0);
    ASSERT_EQ(db->exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                                      "CREATE TABLE child (p INTEGER REFERENCES parent(id)"
                                      " DEFERRABLE INITIALLY DEFERRED)")),
              0);
    ASSERT_TRUE(db->beginTransaction());
    ASSERT_TRUE(db->beginTransaction());
    insert(QStringLiteral("a"), QString());
    // A child without its parent passes until the commit checks it.
    ASSERT_EQ(db->exec(QStringLiteral("INSERT INTO child VALUES (1)")), 0);
    EXPECT_TRUE(db->endTransaction(true, false));
    EXPECT_FALSE(db->endTransaction(true, false));
    // The refused transaction is not left open: its rows are gone and the next one begins and commits.
    EXPECT_EQ(rows(), 0);
    ASSERT_TRUE(db->beginTransaction());
    insert(QStringLiteral("b"), QString());
    EXPECT_TRUE(db->endTransaction(true, false));
    EXPECT_EQ(rows(), 1);
}

TEST_F(DirectSQLiteTest, BusyDatabaseGivesUpAfterTheLimit) {
    // Another process holds the file locked while it waits for more input.
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {path});
    if (!holder.waitForStarted(5000))
        GTEST_SKIP() << "no sqlite3 program";
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    const auto saved = SQLite::busyLimit();
    SQLite::setBusyLimit(std::chrono::milliseconds(300));
    QElapsedTimer t;
    t.start();
    const int rc = db->exec(QStringLiteral("INSERT INTO t VALUES ('z', NULL, NULL, NULL)"));
    EXPECT_EQ(rc & 0xFF, 5); // busy, reported to the caller
    EXPECT_LT(t.elapsed(), 5000);
    // The begin takes the exclusive lock at once, so it fails here; its end does not claim a commit.
    EXPECT_FALSE(db->beginTransaction());
    EXPECT_FALSE(db->endTransaction(true, false));
    EXPECT_EQ(db->nestedBeginTransactionCounter(), 0);
    EXPECT_TRUE(db->commitTransaction());
    SQLite::setBusyLimit(saved);
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    EXPECT_EQ(db->exec(QStringLiteral("INSERT INTO t VALUES ('z', NULL, NULL, NULL)")), 0);
}

// SQLite's auto-extension: every connection opened from now on starts as a library whose default leaves
// deleted rows on their pages.
int leaveDeletedRows(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_exec(db, "PRAGMA secure_delete=OFF", nullptr, nullptr, nullptr);
}

// A connection that writes zeroes what it deletes whatever the library's default, so that no deleted row
// can come back from a free page; one that only reads changes nothing.
TEST_F(DirectSQLiteTest, AWritingConnectionLeavesNoDeletedRowInTheFile) {
    db.reset();
    using Entry = void (*)();
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<Entry>(&leaveDeletedRows)), SQLITE_OK);
    {
        auto writer = SQLite::SQLiteWithFile(path, false, true);
        ASSERT_TRUE(writer);
        ASSERT_EQ(writer->exec(QStringLiteral("INSERT INTO t (name) VALUES ('kept row'), ('doomed row')")),
                  0);
        ASSERT_EQ(writer->exec(QStringLiteral("DELETE FROM t WHERE name = 'doomed row'")), 0);
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(&leaveDeletedRows));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("kept row"));
    EXPECT_FALSE(bytes.contains("doomed row")) << "a deleted row left in the file";
}

} // namespace
