// The report Reconcile Now stores, made on copies of one company file once with each detail row's text
// joined column by column and each record's fields found by name, once with the texts kept for the report
// and the fields found once: the files end equal row for row, for a table of reconciliations each followed
// by a second one whose report is written over the first one's records.

#include "ReconTestSupport.h"

#include "registers/Recon.h"
#include "registers/ReconReport.h"

#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

using recontest::ReconTest;
using txntest::Money;

// Column names are matched in part for MODDATE and TIMESTAMP, so ZTFMODDATE counts too, and whole
// for the other two. The two files are reconciled one after the other, so times of writing may
// differ between them.
bool isStamp(QByteArrayView column) {
    return column.contains("MODDATE") || column.contains("TIMESTAMP") || column == "ZMODTIME" ||
           column == "ZCREATIONDATE";
}

// Every row of every table, each value by its bytes (a blob in hex, whole past any zero byte), stamps
// left out.
std::map<QByteArray, QList<QByteArray>> fileBytes(const QString& file) {
    // Keyed by table name. A table without rows gets no entry, so callers see only the tables that
    // hold something.
    std::map<QByteArray, QList<QByteArray>> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    QList<QByteArray> tables;
    sqlite3_stmt* s = nullptr;
    // Tables whose names begin with sqlite, such as SQLite's own sqlite_sequence, are passed over.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables << reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    for (const QByteArray& table : tables) {
        // Sorting by the first column gives both files the same row order, which the comparison by
        // index relies on.
        sqlite3_prepare_v2(db, "SELECT * FROM \"" + table + "\" ORDER BY 1", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QByteArray row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                if (isStamp(QByteArrayView(sqlite3_column_name(s, c))))
                    continue;
                // The type is read before the value: fetching a number as a blob converts it, and
                // its type is undefined afterwards.
                const int type = sqlite3_column_type(s, c);
                // NULL and an empty blob both arrive as a null pointer of length zero and make an
                // empty array; only the type tells them apart.
                const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(s, c)),
                                       sqlite3_column_bytes(s, c));
                // The values 5, NULL and a blob of bytes 00 FF give the row "5|NULL|x00ff|".
                row += type == SQLITE_NULL   ? QByteArray("NULL")
                       : type == SQLITE_BLOB ? "x" + bytes.toHex()
                                             : bytes;
                row += '|';
            }
            rows[table] << row;
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

struct Line {
    int16_t view; // 3 a check, 2 a deposit
    // Never negative here: record() takes the sign from the view.
    int64_t cents;
    int day;
    int16_t name;
    bool marked;
    const char* memo; // as SQL, or none
};

struct Case {
    const char* name;
    std::vector<Line> lines;
    bool chargeAndInterest;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ReconReportTest : public ReconTest, public ::testing::WithParamInterface<Case> {
protected:
    // Stores a balanced two-line transaction and returns the record number of its line in account
    // 1, or 0 if it has none. A check of 2500 puts -2500 in account 1 and 2500 in account 5; a
    // deposit of 4000 puts 4000 in account 1 and -4000 in account 3.
    uint32_t record(const Line& l) {
        TransType t;
        const int64_t cents = l.view == 3 ? -l.cents : l.cents;
        store(l.view, {{1, cents, l.name}, {l.view == 3 ? int16_t(5) : int16_t(3), -cents}}, &t,
              DateType(l.day, 4, 124));
        for (size_t i = 0; i < t.targs.size(); ++i)
            if (t.targs[i].accnt == 1)
                return own(t, int(i));
        return 0;
    }
};

TEST_P(ReconReportTest, StoresTheSameRowsAsColumnByColumn) {
    const Case& c = GetParam();
    // Record numbers in the order of c.lines; the marking below pairs the two by index.
    std::vector<uint32_t> lines;
    store::Error error;
    for (const Line& l : c.lines) {
        lines.push_back(record(l));
        if (l.memo) {
            // Plain SQL lets a memo be an expression, such as a CAST of bytes that are not UTF-8.
            // The memo fills %1 first, then the record number fills both places of %2, so record 7
            // gets the document N7.
            ASSERT_TRUE(doc->store()->exec(
                QStringLiteral("UPDATE ZTARGS SET ZDOCUMENT = 'N%2', ZMEMO = %1 WHERE ZRECNUM = %2;")
                    .arg(QString::fromUtf8(l.memo))
                    .arg(lines.back())
                    .toUtf8(),
                &error));
        }
    }
    const QString original = path;
    const QString files[] = {dir.filePath(QStringLiteral("Plain.tf2012")),
                             dir.filePath(QStringLiteral("Kept.tf2012"))};
    closeAll();
    for (const QString& file : files)
        ASSERT_TRUE(QFile::copy(original, file));
    // Both runs start from this same number, so that transactions written while finishing are
    // numbered alike in the two files.
    const uint32_t transNum = PrefGetPref()->transNum();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        reopen(file);
        PrefGetPref()->setTransNum(transNum);
        // True for the first file only. The loop variable is a reference, so its address tells
        // which element it is.
        ReconReportPlainRows() = &file == &files[0];
        auto d = ReconNew(1);
        ASSERT_TRUE(d);
        for (size_t i = 0; i < lines.size(); ++i)
            if (c.lines[i].marked)
                mark(*d, lines[i]);
        if (c.chargeAndInterest) {
            d->sCharge = Money(-700);
            d->scAccnt = 5;
            d->scDate = DateType(12, 4, 124);
            ReconUpdateSCharge(*d);
            d->interest = Money(125);
            d->intAccnt = 3;
            d->intDate = DateType(30, 4, 124);
            ReconUpdateInterest(*d);
        }
        // An ending balance equal to the cleared one makes the difference zero, so finishing needs
        // no adjustment.
        ReconSetEndBal(*d, d->cleared);
        host.reportType = 3;
        // Lines dated after the 20th, such as those of the 22nd, 25th and 26th, fall past the
        // report's date.
        host.reportDate = DateType(20, 4, 124);
        // The result is kept and asserted only after the switch below is put back, since a failed
        // ASSERT leaves the test at once.
        int finished = ReconFinish(*d);
        // A second report, dated earlier, is written over the first one's records.
        auto next = finished == 0 ? ReconNew(1) : nullptr;
        if (next) {
            // Nothing is marked in this second round, so its cleared balance already balances it.
            ReconSetEndBal(*next, next->cleared);
            host.reportDate = DateType(6, 4, 124);
            finished = ReconFinish(*next);
        }
        ReconReportPlainRows() = false;
        ASSERT_TRUE(next);
        ASSERT_EQ(finished, 0);
    }
    reopen(original);
    const auto plain = fileBytes(files[0]);
    const auto kept = fileBytes(files[1]);
    // Equal counts do not prove equal names; a table found only in the first file makes at()
    // throw, which also fails the test.
    ASSERT_EQ(plain.size(), kept.size());
    for (const auto& [table, rows] : plain) {
        const QList<QByteArray>& other = kept.at(table);
        ASSERT_EQ(rows.size(), other.size()) << table.constData();
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i], other[i]) << table.constData() << " row " << i;
    }
    // Two files without any stored report would also compare equal, so the report's rows must
    // really be there.
    EXPECT_GT(kept.at("ZRECONBLOBS").size(), 20);
}

// The single quotes belong to the value, as it is pasted into the UPDATE as an SQL literal.
const char* const kLongMemo = "'A memo longer than any column shows, "
                              "with words enough to run over many widths of the page and on "
                              "past the end of the row, and on again until the printer cuts it.'";

INSTANTIATE_TEST_SUITE_P(
    Reports, ReconReportTest,
    ::testing::Values(
        Case{"ChecksAndDepositsClearedAndNot",
             {{3, 2500, 5, 1, true, "'rent'"},
              {2, 4000, 6, 2, true, nullptr},
              {3, 300, 9, 0, false, nullptr},
              {2, 0, 8, 1, true, nullptr},
              {2, 900, 25, 2, true, nullptr},
              {3, 450, 26, 0, false, nullptr}},
             false},
        Case{"ServiceChargeAndInterest",
             {{3, 1200, 4, 1, true, nullptr}, {2, 5000, 7, 2, false, nullptr}},
             true},
        // Text past ASCII, and bytes that are not UTF-8, take the converting path.
        Case{"LongAndForeignMemos",
             {{3, 100, 5, 0, true, kLongMemo},
              {2, 200, 6, 1, true, "'caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\x88'"},
              {3, 300, 7, 2, false, "CAST(X'41EDA08042FF' AS TEXT)"},
              {2, 400, 8, 0, true, "''"}},
             false},
        Case{"ChecksOnly", {{3, 100, 5, 1, true, nullptr}, {3, 200, 6, 2, false, nullptr}}, false},
        Case{"DepositsOnlyNoneMarked",
             {{2, 100, 5, 0, false, nullptr}, {2, 200, 22, 1, false, nullptr}},
             false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
