/*
 * Writes a store file of a few thousand rows once for a suite and measures what the salvage makes
 * of a damaged copy against what an undamaged file holds. The company is written through Store and
 * Context, while the reading helpers here open files with SQLite directly, so a fault in the
 * store's own reading cannot hide a bad row. A test takes a copy with copyOfCompany, gathers rows
 * and counters with rowsOfTables and countersOf while the file is still whole, damages the copy,
 * and hands all of it to expectSalvaged. That last step runs the salvage itself and compares both
 * the new file and its report.
 */
#pragma once
// A company file of realistic size for the salvage's tests, made once for each suite, and the checks of a
// salvaged file against the undamaged one: every row the damage left whole is there with its values, no
// other key is, the key counters stay as they were, the new file is sound, and the loss said is exact.

#include "support/DamagedPages.h"

#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/salvage/Salvage.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>

// Failures name the texts, not their bytes.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace salvagetest {

using namespace store;
using testsupport::changeCellInteger;
using testsupport::DamageKind;
using testsupport::editLeafCell;
using testsupport::setCellKey;

// The company is created and salvaged under this one configuration name, so both work from the
// same set of entities.
inline constexpr const char* kConfiguration = "persistentEntities";
// The tables whose rows are compared one by one. Budgets, file history and users are in the
// company too, but are checked only through the losses the report names.
inline constexpr const char* kTables[] = {"ZMASTERS", "ZTARGS", "ZNAMES", "ZITEMS", "ZACCOUNTS"};

// Gives the first column of the first row. A query that cannot be prepared or has no row gives -1,
// while a NULL in the row reads as 0.
inline qint64 sqlNumber(const QString& path, const QByteArray& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt* s = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    // Finalized before the close, here and in the other helpers: sqlite3_close refuses while a
    // statement is still open, and the file would stay open. Finalizing a null statement does
    // nothing, so a failed prepare can come this way too.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

// A sound file gives the single line "ok", a broken one a line for each problem found. A file that
// cannot be checked gives an empty list, so comparing with "ok" fails for it as well.
inline QStringList integrityOf(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt* s = nullptr;
    QStringList out;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// Several statements may be given in one text; they run in order up to the first that fails.
// Unlike the readers above, this opens the file for writing.
inline void runSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // The error text belongs to the connection, so it is read before the close.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The key counter of every entity by its name.
inline std::map<QString, qint64> countersOf(const QString& path) {
    std::map<QString, qint64> out;
    // The row text is split at '|', counting from 0: field 1 is the entity's name and field 3 its
    // highest key given out.
    for (const auto& [key, row] : testsupport::rowsOf(path, QStringLiteral("Z_PRIMARYKEY")))
        out[row.section(u'|', 1, 1)] = row.section(u'|', 3, 3).toLongLong();
    return out;
}

// A digest of every row of a table with its key, for the tables a case does not damage.
inline QByteArray digestOf(const QString& path, const QString& table) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt* s = nullptr;
    // The order by rowid makes the digest depend on keys and values alone, not on which pages hold
    // them, so a file rebuilt with another layout can still match.
    const QByteArray sql = "SELECT rowid, * FROM " + table.toUtf8() + " ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int i = 0; i < n; ++i) {
                // The type is read before the values, since SQLite leaves it undefined once a
                // value has been converted. Hashing it as well keeps apart values that would
                // otherwise look alike, such as a NULL and an empty text, which both add no bytes
                // of their own.
                const char type = char(sqlite3_column_type(s, i));
                hash.addData(QByteArrayView(&type, 1));
                const qint64 number = sqlite3_column_int64(s, i);
                const double real = sqlite3_column_double(s, i);
                if (type == SQLITE_INTEGER)
                    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&number), sizeof number));
                else if (type == SQLITE_FLOAT)
                    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&real), sizeof real));
                else if (type != SQLITE_NULL)
                    hash.addData(QByteArrayView(static_cast<const char*>(sqlite3_column_blob(s, i)),
                                                sqlite3_column_bytes(s, i)));
            }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return hash.result();
}

// The company is shared by the whole suite, so a test damages a copy in its own directory and
// leaves the shared file as it is.
class SalvageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Held by pointer so that the directory is removed when the suite ends, not at program
        // exit.
        s_dir = new QTemporaryDir;
        s_company = s_dir->filePath(QStringLiteral("Company.tf2012"));
        makeCompany(s_company);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }

    // Hundreds of names, items and accounts and a thousand two-line transactions, each table with one
    // row whose value runs onto overflow pages.
    static void makeCompany(const QString& path) {
        StoreOptions options;
        options.configuration = QString::fromLatin1(kConfiguration);
        Error e;
        auto s = Store::open(path, CoreDataSimpleDocument::currentModel(), options, &e);
        ASSERT_TRUE(s) << e.description().toStdString();
        Context c(s);
        const QString longText(6000, u'L');
        // Kept in order of creation, so index n holds the object with recNum n + 1; the
        // transactions below pick from them by index.
        std::vector<ObjectPtr> accounts, names, items;
        for (int i = 1; i <= 300; ++i) {
            auto a = c.insert(QStringLiteral("accounts"));
            a->setValue(u"recNum", i);
            a->setValue(u"name", QStringLiteral("Account %1").arg(i));
            a->setValue(u"desc", i == 150 ? longText : QStringLiteral("Kept for the books %1").arg(i * 7));
            a->setValue(u"type", i % 14);
            accounts.push_back(a);
            auto n = c.insert(QStringLiteral("names"));
            n->setValue(u"recNum", i);
            n->setValue(u"name", QStringLiteral("Customer %1 Ltd.").arg(i));
            n->setValue(u"addr0", i == 150 ? longText : QStringLiteral("%1 Harbour Road").arg(i));
            n->setValue(u"type", i % 4);
            names.push_back(n);
            auto it = c.insert(QStringLiteral("items"));
            it->setValue(u"recNum", i);
            it->setValue(u"name", QStringLiteral("Part %1").arg(i));
            it->setValue(u"desc",
                         i == 150 ? longText : QStringLiteral("A part of some kind, number %1").arg(i));
            it->setValue(u"unitCost", QVariant::fromValue(Decimal(13950 + i, 2)));
            items.push_back(it);
        }
        // Tables no index vouches for: a year's budget by account, the file's history, its users.
        for (int i = 1; i <= 40; ++i) {
            // The account is a plain number here, not a reference to an account object as in the
            // transaction lines.
            auto b = c.insert(QStringLiteral("budgets"));
            b->setValue(u"account", i);
            b->setValue(u"year", 2026);
            b->setValue(u"Jan", QStringLiteral("%1.00").arg(i * 100));
        }
        for (int i = 1; i <= 3; ++i) {
            auto h = c.insert(QStringLiteral("fileHistory"));
            h->setValue(u"version", QStringLiteral("R%1").arg(i));
            h->setValue(u"explanation", QStringLiteral("Opened by release %1").arg(i));
            auto u = c.insert(QStringLiteral("tfUser"));
            u->setValue(u"userID", QStringLiteral("clerk%1").arg(i));
        }
        // With at most 299 days added, the transaction dates run from 5 January to 31 October
        // 2026.
        const QDateTime start(QDate(2026, 1, 5), QTime(12, 0));
        for (int i = 1; i <= 1000; ++i) {
            auto m = c.insert(QStringLiteral("masters"));
            m->setValue(u"recNum", i);
            // Numbers run from 5001 to 6000, apart from recNum, so a report that gave recNum in
            // place of the transaction number would not pass.
            m->setValue(u"transNum", 5000 + i);
            m->setValue(u"date", start.addDays(i % 300));
            // The name matches the one the lines refer to: for i = 299 the text is "Customer 300
            // Ltd.", and names[299] has recNum 300.
            m->setValue(u"addr0", i == 500 ? longText : QStringLiteral("Customer %1 Ltd.").arg(i % 300 + 1));
            for (int line = 0; line < 2; ++line) {
                auto t = c.insert(QStringLiteral("targs"));
                // Numbers the lines without gaps: transaction 1 has 1 and 2, transaction 1000 has
                // 1999 and 2000.
                t->setValue(u"recNum", 2 * i + line - 1);
                t->setValue(u"masterMO", QVariant::fromValue(m));
                t->setValue(u"accntMO", QVariant::fromValue(accounts[size_t((i + line * 7) % 300)]));
                t->setValue(u"nameMO", QVariant::fromValue(names[size_t(i % 300)]));
                // The first line has no item, so the table holds rows both with and without this
                // reference.
                if (line == 1)
                    t->setValue(u"itemMO", QVariant::fromValue(items[size_t(i % 300)]));
                t->setValue(u"date", start.addDays(i % 300));
                // A fraction of a second: the date is written as a real, of eight bytes.
                t->setValue(u"reconcileDate", start.addDays(i % 300 + 20).addMSecs(250));
                t->setValue(u"memo", i == 500 && line == 0
                                         ? longText
                                         : QStringLiteral("line %1 of %2").arg(line).arg(i));
            }
        }
        // All 3946 objects go in with one save. The store is then closed, before the file is
        // copied or opened by SQLite on its own.
        ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
        ASSERT_TRUE(s->close(&e)) << e.description().toStdString();
    }

    // A copy of the company to damage.
    QString copyOfCompany(const QString& name) {
        const QString path = dir.filePath(name + QStringLiteral(".tf2012"));
        // QFile::copy does not overwrite, so each name can be used once within a test.
        EXPECT_TRUE(QFile::copy(s_company, path));
        return path;
    }

    // Salvages `damaged` and checks the new file against `before` (the undamaged file's rows of every main
    // table, and its counters): each row the damage left whole is there with its values, no other key is,
    // and the loss said is the rows that did not come. Of the other tables, only `othersLost` is said lost.
    void expectSalvaged(const QString& damaged, const QString& undamaged,
                        const std::map<QString, std::map<qint64, QString>>& before,
                        const std::map<QString, qint64>& counters, const QString& table,
                        const QSet<qint64>& onDamaged, SalvageReport* said = nullptr,
                        const QString& othersLost = {}) {
        // The column's position, counted from 0, serves below as the field number in a row's text.
        // It is read from the shared company, as the damaged file may not be readable.
        const int transNum = int(
            sqlNumber(s_company, "SELECT cid FROM pragma_table_info('ZMASTERS') WHERE name = 'ZTRANSNUM'"));
        const QString salvaged = damaged + QStringLiteral(".salvaged");
        SalvageReport report;
        Error e;
        // A failed ASSERT leaves this function only, not the test that called it.
        ASSERT_TRUE(salvageStoreFile(damaged, salvaged, *CoreDataSimpleDocument::currentModel(),
                                     QString::fromLatin1(kConfiguration), &report, &e))
            << e.description().toStdString();
        EXPECT_EQ(integrityOf(salvaged), QStringList{QStringLiteral("ok")});
        // The counters must match even if the rows with the highest keys are lost; a counter
        // lowered to the highest key left would hand out old keys again.
        EXPECT_EQ(countersOf(salvaged), counters);
        for (const auto& [name, rows] : before) {
            SCOPED_TRACE(name.toStdString());
            // A table the damage left alone is the same to the byte; its rows are compared where not.
            static QHash<QString, QByteArray> digests; // the undamaged files do not change
            // The path is part of the key because the cache outlives a test, and another test may
            // compare with another undamaged file.
            const QString of = undamaged + u'|' + name;
            if (!digests.contains(of))
                digests.insert(of, digestOf(undamaged, name));
            // The damaged table is compared row by row in every case, because its lost rows have
            // to be counted.
            if (name != table && digestOf(salvaged, name) == digests.value(of))
                continue;
            const std::map<qint64, QString> after = testsupport::rowsOf(salvaged, name);
            qint64 lost = 0;
            QList<qint64> numbers;
            for (const auto& [key, row] : rows) {
                const auto it = after.find(key);
                // A row from a damaged page may be missing or present, and both are accepted. If
                // it is missing it must be counted in the report; if present, its values must be
                // the old ones.
                if (name == table && onDamaged.contains(key)) {
                    if (it == after.end()) {
                        ++lost;
                        if (name == QStringLiteral("ZMASTERS"))
                            numbers << row.section(u'|', transNum, transNum).toLongLong();
                    } else {
                        // Kept from a damaged page: with no value the damage wrote.
                        EXPECT_EQ(it->second, row) << key << "\n"
                                                   << it->second.toStdString() << "\n"
                                                   << row.toStdString();
                    }
                    continue;
                }
                ASSERT_NE(it, after.end()) << "the row of key " << key << " of an undamaged page is lost";
                EXPECT_EQ(it->second, row) << key;
            }
            // The reverse direction: finds keys that the damage or the salvage made up, which the
            // loop over the old rows would pass by.
            for (const auto& [key, row] : after)
                EXPECT_TRUE(rows.count(key)) << "key " << key << " was not in the file";
            // The report names entities while the comparison goes by SQL table, so the model
            // translates one into the other.
            const auto loss =
                std::find_if(report.losses.begin(), report.losses.end(), [&](const SalvageLoss& l) {
                    const EntityDesc* e = CoreDataSimpleDocument::currentModel()->entity(l.entity);
                    return e && QString::fromUtf8(e->table) == name;
                });
            // With nothing lost the report must have no entry for the table at all; an entry of
            // zero rows fails too.
            if (lost == 0) {
                EXPECT_EQ(loss, report.losses.end()) << "said lost: " << report.lostText().toStdString();
                continue;
            }
            ASSERT_NE(loss, report.losses.end()) << lost << " rows lost, none said";
            EXPECT_EQ(loss->rows, lost);
            // The numbers were gathered in key order, and the report is expected to list them
            // ascending. If the masters numbered 5003 and 5004 are lost, the entry must say 2 rows
            // and exactly those two numbers. For other tables the list stays empty, and so must
            // the report's.
            std::sort(numbers.begin(), numbers.end());
            EXPECT_EQ(loss->transactionNumbers, numbers);
        }
        // Gathers the losses outside the damaged table, including those whose entity the model
        // does not know, so that their text can be compared without the damaged table's own entry.
        SalvageReport others;
        for (const SalvageLoss& l : report.losses) {
            const EntityDesc* e = CoreDataSimpleDocument::currentModel()->entity(l.entity);
            if (!e || QString::fromUtf8(e->table) != table)
                others.losses.push_back(l);
        }
        // With no other loss expected, one entry is still allowed, for the damaged table itself.
        if (othersLost.isEmpty())
            EXPECT_LE(report.losses.size(), 1u) << report.lostText().toStdString();
        else
            EXPECT_EQ(others.lostText(), othersLost) << report.lostText().toStdString();
        // Filled in last, so after a failed ASSERT above the caller's report is unchanged.
        if (said)
            *said = report;
    }

    // The result has the shape expectSalvaged takes as `before`. If it is read from the copy to be
    // damaged, that has to happen before the damage.
    std::map<QString, std::map<qint64, QString>> rowsOfTables(const QString& path) {
        std::map<QString, std::map<qint64, QString>> out;
        for (const char* table : kTables)
            out[QString::fromLatin1(table)] = testsupport::rowsOf(path, QString::fromLatin1(table));
        return out;
    }

    // A new directory for each test, since the test framework builds the fixture anew each time;
    // copies and salvaged files vanish with it.
    QTemporaryDir dir;
    inline static QTemporaryDir* s_dir = nullptr;
    inline static QString s_company;
};

} // namespace salvagetest
