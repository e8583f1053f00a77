// The salvage only reads the damaged file: the file and a journal a crash left beside it stay as they
// were, byte for byte, where SQLite opening them would play the journal back and remove it.

#include "SalvageFixture.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

using namespace store;

namespace {

using namespace salvagetest;

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

TEST_F(SalvageTest, TheDamagedFileAndItsJournalStayAsTheyWere) {
    // A crash in the middle of a save: the file and its journal as they lie while the save is open, its
    // first pages written.
    const QString open = copyOfCompany(QStringLiteral("open"));
    // Damage in the lines, so that the salvage reads its sound tables whole and the lines row by row.
    const testsupport::Damage d =
        testsupport::damagePages(open, QStringLiteral("ZTARGS"), DamageKind::ZeroedLeaf, 1);
    ASSERT_FALSE(d.pages.empty());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(open).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN; "
                           "UPDATE ZACCOUNTS SET ZNAME = upper(ZNAME);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    const QString damaged = dir.filePath(QStringLiteral("Damaged.tf2012"));
    const QString played = dir.filePath(QStringLiteral("Played.tf2012"));
    for (const QString& to : {damaged, played}) {
        ASSERT_TRUE(QFile::copy(open, to));
        ASSERT_TRUE(QFile::copy(open + QStringLiteral("-journal"), to + QStringLiteral("-journal")));
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The journal is one SQLite plays back: opened as a database, the file loses it.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(played).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM ZNAMES", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_FALSE(QFile::exists(played + QStringLiteral("-journal")));

    const QByteArray file = bytesOf(damaged), journal = bytesOf(damaged + QStringLiteral("-journal"));
    ASSERT_FALSE(journal.isEmpty());
    auto before = rowsOfTables(s_company);
    before.erase(QStringLiteral("ZACCOUNTS")); // some of its pages hold the open save's names
    expectSalvaged(damaged, s_company, before, countersOf(s_company), QStringLiteral("ZTARGS"),
                   d.rowsOnDamagedPages());
    EXPECT_EQ(bytesOf(damaged), file);
    EXPECT_EQ(bytesOf(damaged + QStringLiteral("-journal")), journal);
}

} // namespace
