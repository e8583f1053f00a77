// Direct SQLite access: opening, bound statements, column readers, nested transactions, busy limits.

#include "records/DirectSQLite.h"
#include "core/DateType.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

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

TEST_F(DirectSQLiteTest, OneLevelWithoutCommitRollsTheWholeTransactionBack) {
    db->beginTransaction();
    db->beginTransaction();
    db->beginTransaction();
    EXPECT_EQ(db->nestedBeginTransactionCounter(), 3);
    insert(QStringLiteral("a"), QString());
    db->endTransaction(true, false);
    db->endTransaction(false, false);
    db->endTransaction(true, false);
    EXPECT_EQ(db->nestedBeginTransactionCounter(), 0);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(db->commitTransaction());
    // The next one commits, and end-all closes every level at once.
    db->beginTransaction();
    db->beginTransaction();
    insert(QStringLiteral("b"), QString());
    db->endTransaction(true, true);
    EXPECT_EQ(db->nestedBeginTransactionCounter(), 0);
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
    SQLite::setBusyLimit(saved);
    EXPECT_EQ(rc & 0xFF, 5); // busy, reported to the caller
    EXPECT_LT(t.elapsed(), 5000);
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    EXPECT_EQ(db->exec(QStringLiteral("INSERT INTO t VALUES ('z', NULL, NULL, NULL)")), 0);
}

} // namespace
