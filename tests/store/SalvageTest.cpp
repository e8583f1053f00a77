// The salvage of a company file of realistic size damaged the way disks damage files: every row of every
// undamaged page comes across with its values, no key the file did not hold appears, the key counters
// stay as they were, the new file is sound, and the loss it reports is exactly the rows that did not come.

#include "support/DamagedPages.h"

#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Salvage.h"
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

using namespace store;
using testsupport::DamageKind;
using testsupport::editLeafCell;
using testsupport::setCellKey;
using testsupport::setCellValue;

namespace {

const char* const kConfiguration = "persistentEntities";
const char* const kTables[] = {"ZMASTERS", "ZTARGS", "ZNAMES", "ZITEMS", "ZACCOUNTS"};

qint64 sqlNumber(const QString& path, const QByteArray& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt* s = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

QStringList integrityOf(const QString& path) {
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

void runSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The key counter of every entity by its name.
std::map<QString, qint64> countersOf(const QString& path) {
    std::map<QString, qint64> out;
    for (const auto& [key, row] : testsupport::rowsOf(path, QStringLiteral("Z_PRIMARYKEY")))
        out[row.section(u'|', 1, 1)] = row.section(u'|', 3, 3).toLongLong();
    return out;
}

// Changes the integer value of column `column` in the record of the cell `cell` of a table leaf by one,
// as the damage may: the record still reads, the value is another.
bool changeCellInteger(const QString& path, int page, int cell, int column) {
    using testsupport::damagedpages::varint;
    return editLeafCell(path, page, cell, [column](unsigned char* at, int n, int m) {
        unsigned char* record = at + n + m;
        int h = 0;
        const qint64 headerSize = qint64(varint(record, &h));
        qint64 offset = headerSize;
        unsigned char* type = record + h;
        static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
        for (int i = 0; i <= column; ++i) {
            int k = 0;
            const quint64 t = varint(type, &k);
            type += k;
            const qint64 size = t < 12 ? kSizes[t] : qint64(t - 12) / 2;
            if (i == column) {
                if (t < 1 || t > 6)
                    return false;
                record[offset + size - 1] ^= 0x01;
                return true;
            }
            offset += size;
        }
        return false;
    });
}

// A digest of every row of a table with its key, for the tables a case does not damage.
QByteArray digestOf(const QString& path, const QString& table) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = "SELECT rowid, * FROM " + table.toUtf8() + " ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK) {
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int i = 0; i < n; ++i) {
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

class SalvageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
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
        const QDateTime start(QDate(2026, 1, 5), QTime(12, 0));
        for (int i = 1; i <= 1000; ++i) {
            auto m = c.insert(QStringLiteral("masters"));
            m->setValue(u"recNum", i);
            m->setValue(u"transNum", 5000 + i);
            m->setValue(u"date", start.addDays(i % 300));
            m->setValue(u"addr0", i == 500 ? longText : QStringLiteral("Customer %1 Ltd.").arg(i % 300 + 1));
            for (int line = 0; line < 2; ++line) {
                auto t = c.insert(QStringLiteral("targs"));
                t->setValue(u"recNum", 2 * i + line - 1);
                t->setValue(u"masterMO", QVariant::fromValue(m));
                t->setValue(u"accntMO", QVariant::fromValue(accounts[size_t((i + line * 7) % 300)]));
                t->setValue(u"nameMO", QVariant::fromValue(names[size_t(i % 300)]));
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
        ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
        ASSERT_TRUE(s->close(&e)) << e.description().toStdString();
    }

    // A copy of the company to damage.
    QString copyOfCompany(const QString& name) {
        const QString path = dir.filePath(name + QStringLiteral(".tf2012"));
        EXPECT_TRUE(QFile::copy(s_company, path));
        return path;
    }

    // Salvages `damaged` and checks the new file against `before` (the undamaged file's rows of every main
    // table, and its counters): each row the damage left whole is there with its values, no other key is,
    // and the loss said is the rows that did not come.
    void expectSalvaged(const QString& damaged, const QString& undamaged,
                        const std::map<QString, std::map<qint64, QString>>& before,
                        const std::map<QString, qint64>& counters, const QString& table,
                        const QSet<qint64>& onDamaged, SalvageReport* said = nullptr) {
        const int transNum = int(
            sqlNumber(s_company, "SELECT cid FROM pragma_table_info('ZMASTERS') WHERE name = 'ZTRANSNUM'"));
        const QString salvaged = damaged + QStringLiteral(".salvaged");
        SalvageReport report;
        Error e;
        ASSERT_TRUE(salvageStoreFile(damaged, salvaged, *CoreDataSimpleDocument::currentModel(),
                                     QString::fromLatin1(kConfiguration), &report, &e))
            << e.description().toStdString();
        EXPECT_EQ(integrityOf(salvaged), QStringList{QStringLiteral("ok")});
        EXPECT_EQ(countersOf(salvaged), counters);
        for (const auto& [name, rows] : before) {
            SCOPED_TRACE(name.toStdString());
            // A table the damage left alone is the same to the byte; its rows are compared where not.
            static QHash<QString, QByteArray> digests; // the undamaged files do not change
            const QString of = undamaged + u'|' + name;
            if (!digests.contains(of))
                digests.insert(of, digestOf(undamaged, name));
            if (name != table && digestOf(salvaged, name) == digests.value(of))
                continue;
            const std::map<qint64, QString> after = testsupport::rowsOf(salvaged, name);
            qint64 lost = 0;
            QList<qint64> numbers;
            for (const auto& [key, row] : rows) {
                const auto it = after.find(key);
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
            for (const auto& [key, row] : after)
                EXPECT_TRUE(rows.count(key)) << "key " << key << " was not in the file";
            const auto loss =
                std::find_if(report.losses.begin(), report.losses.end(), [&](const SalvageLoss& l) {
                    const EntityDesc* e = CoreDataSimpleDocument::currentModel()->entity(l.entity);
                    return e && QString::fromUtf8(e->table) == name;
                });
            if (lost == 0) {
                EXPECT_EQ(loss, report.losses.end()) << "said lost: " << report.lostText().toStdString();
                continue;
            }
            ASSERT_NE(loss, report.losses.end()) << lost << " rows lost, none said";
            EXPECT_EQ(loss->rows, lost);
            std::sort(numbers.begin(), numbers.end());
            EXPECT_EQ(loss->transactionNumbers, numbers);
        }
        EXPECT_LE(report.losses.size(), 1u) << report.lostText().toStdString();
        if (said)
            *said = report;
    }

    std::map<QString, std::map<qint64, QString>> rowsOfTables(const QString& path) {
        std::map<QString, std::map<qint64, QString>> out;
        for (const char* table : kTables)
            out[QString::fromLatin1(table)] = testsupport::rowsOf(path, QString::fromLatin1(table));
        return out;
    }

    QTemporaryDir dir;
    static QTemporaryDir* s_dir;
    static QString s_company;
};

QTemporaryDir* SalvageTest::s_dir = nullptr;
QString SalvageTest::s_company;

// Each kind of damage with a few seeds in each of the five main tables.
TEST_F(SalvageTest, KeepsEveryRowOfEveryUndamagedPageWhateverTheDamage) {
    const DamageKind kinds[] = {DamageKind::RandomBytes,      DamageKind::ZeroedLeaf,
                                DamageKind::FirstAndLastLeaf, DamageKind::FirstAndMiddleLeaf,
                                DamageKind::InteriorPage,     DamageKind::OverflowPage};
    const auto before = rowsOfTables(s_company);
    const auto counters = countersOf(s_company);
    ASSERT_EQ(before.at(QStringLiteral("ZMASTERS")).size(), 1000u);
    for (const char* table : kTables)
        for (DamageKind kind : kinds)
            for (quint32 seed : {1u, 2u, 3u}) {
                // Random bytes land in a new place with each seed; the other kinds differ less.
                if (seed > 1 && kind != DamageKind::RandomBytes)
                    continue;
                const QString name =
                    QStringLiteral("%1 %2 %3")
                        .arg(QLatin1String(table), QLatin1String(testsupport::damageKindName(kind)))
                        .arg(seed);
                SCOPED_TRACE(name.toStdString());
                const QString path = copyOfCompany(name);
                const testsupport::Damage d =
                    testsupport::damagePages(path, QString::fromLatin1(table), kind, seed);
                ASSERT_FALSE(d.pages.empty()) << "no page of the kind";
                expectSalvaged(path, s_company, before, counters, QString::fromLatin1(table),
                               d.rowsOnDamagedPages());
            }
}

// Keys the damage wrote: one equal to a key another page holds, where the row of the sound page stays;
// one far above the table's counter, which is no place to end the table nor a counter to take. The other
// rows of the page come across, their indexes vouching for them, but for one whose indexed value changed.
TEST_F(SalvageTest, AGarbledKeyGivesWayToTheRowsAroundIt) {
    const struct {
        const char* what;
        const char* table;
        qint64 key; // 0: the first key of the table's last leaf; -1: the key of a row the leaf no longer has
    } cases[] = {
        {"a key another page holds", "ZNAMES", 0},
        {"a key another page holds", "ZMASTERS", 0},
        {"a key above the counter", "ZMASTERS", 16000},
        {"a key above the counter", "ZTARGS", 16001},
        {"a key no row has", "ZITEMS", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " in " + c.table);
        const QString table = QString::fromLatin1(c.table);
        const QString path = copyOfCompany(QStringLiteral("%1 %2").arg(QLatin1String(c.what), table));
        const auto leavesOf = [&] {
            std::vector<int> leaves;
            for (const auto& p : testsupport::damagedpages::tablePages(path, table))
                if (p.type == "leaf")
                    leaves.push_back(p.page);
            return leaves;
        };
        std::vector<int> leaves = leavesOf();
        ASSERT_GT(leaves.size(), 4u);
        // A leaf whose keys take two bytes each, as the one written in does.
        const int leaf = leaves[leaves.size() * 3 / 4];
        qint64 key = c.key;
        if (key < 0) {
            key = testsupport::damagedpages::leafCells(testsupport::damagedpages::readPages(path), leaf)[4]
                      .rowid;
            runSql(path,
                   QByteArray("DELETE FROM " + table.toLatin1() + " WHERE Z_PK = " + QByteArray::number(key))
                       .constData());
            ASSERT_EQ(leavesOf(), leaves);
        }
        const auto pages = testsupport::damagedpages::readPages(path);
        const auto cells = testsupport::damagedpages::leafCells(pages, leaf);
        ASSERT_GT(cells.size(), 3u);
        if (key == 0)
            key = testsupport::damagedpages::leafCells(pages, leaves.back()).front().rowid;
        ASSERT_GE(cells[1].rowid, 128);
        ASSERT_TRUE(key >= 128 && key < 16384);
        const auto before = rowsOfTables(path);
        const auto counters = countersOf(path);
        const QString undamaged = path + QStringLiteral(".undamaged");
        ASSERT_TRUE(QFile::copy(path, undamaged));
        ASSERT_TRUE(setCellKey(path, leaf, 1, key));
        // And an indexed value of the next cell changed: that row is the damage's too.
        const int recNum = int(sqlNumber(path, "SELECT cid FROM pragma_table_info('" + table.toLatin1() +
                                                   "') WHERE name = 'ZRECNUM'"));
        ASSERT_TRUE(changeCellInteger(path, leaf, 2, recNum));
        expectSalvaged(path, undamaged, before, counters, table, {cells[1].rowid, cells[2].rowid});
        if (!before.at(table).count(key)) {
            EXPECT_EQ(
                sqlNumber(path + QStringLiteral(".salvaged"), "SELECT count(*) FROM " + table.toLatin1() +
                                                                  " WHERE Z_PK = " + QByteArray::number(key)),
                0)
                << "a key no index vouches for";
        }
        EXPECT_EQ(sqlNumber(path + QStringLiteral(".salvaged"),
                            "SELECT count(*) FROM " + table.toLatin1() +
                                " WHERE Z_PK = " + QByteArray::number(cells[2].rowid) + " AND ZRECNUM <> " +
                                before.at(table).at(cells[2].rowid).section(u'|', recNum, recNum).toLatin1()),
                  0)
            << "a row whose index says otherwise";
    }
}

// The indexes vouch only for their own columns: a row of a damaged page that holds a value its attribute
// cannot hold gives way and is counted lost. The page's other rows come across, and the report names them
// as kept from the damaged page as they read, transactions by their numbers.
TEST_F(SalvageTest, ARowOfADamagedPageHoldingAValueItsAttributeCannotHoldIsLost) {
    const auto real = [](double v) {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        QByteArray b(8, '\0');
        for (int i = 0; i < 8; ++i)
            b[i] = char(bits >> (56 - 8 * i));
        return b;
    };
    const struct {
        const char* what;
        const char* table;
        const char* column; // none: only the key of another cell is garbled
        int kind;
        QByteArray bytes;
        const char* kept;
    } cases[] = {
        {"an account type outside the types", "ZACCOUNTS", "ZTYPE", 1, QByteArray(1, char(-11)), "accounts"},
        {"an item's unit cost that is no number", "ZITEMS", "ZUNITCOST", 13, "1?9.5x", "items"},
        {"a line's reconcile date 10^13 seconds away", "ZTARGS", "ZRECONCILEDATE", 7, real(1e13),
         "transaction lines"},
        {"nothing amiss", "ZMASTERS", nullptr, 0, {}, "transactions"},
    };
    const int transNum =
        int(sqlNumber(s_company, "SELECT cid FROM pragma_table_info('ZMASTERS') WHERE name = 'ZTRANSNUM'"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        const QString undamaged = path + QStringLiteral(".undamaged");
        ASSERT_TRUE(QFile::copy(path, undamaged));
        std::vector<int> leaves;
        for (const auto& p : testsupport::damagedpages::tablePages(path, table))
            if (p.type == "leaf")
                leaves.push_back(p.page);
        ASSERT_GT(leaves.size(), 2u);
        const int leaf = leaves[leaves.size() * 3 / 4];
        const auto cells =
            testsupport::damagedpages::leafCells(testsupport::damagedpages::readPages(path), leaf);
        ASSERT_GT(cells.size(), 3u);
        const auto before = rowsOfTables(path);
        // A key above the table's counter makes the page a damaged one.
        ASSERT_TRUE(setCellKey(path, leaf, 1, 16000));
        QSet<qint64> lost{cells[1].rowid};
        if (c.column) {
            const int column = int(sqlNumber(path, "SELECT cid FROM pragma_table_info('" + table.toLatin1() +
                                                       "') WHERE name = '" + c.column + "'"));
            size_t i = 2;
            while (i < cells.size() && !setCellValue(path, leaf, int(i), column, c.kind, c.bytes))
                ++i;
            ASSERT_LT(i, cells.size()) << "no cell holds a value of the size";
            lost.insert(cells[i].rowid);
        }
        SalvageReport report;
        expectSalvaged(path, undamaged, before, countersOf(undamaged), table, lost, &report);
        for (qint64 key : lost)
            EXPECT_EQ(
                sqlNumber(path + QStringLiteral(".salvaged"), "SELECT count(*) FROM " + table.toLatin1() +
                                                                  " WHERE Z_PK = " + QByteArray::number(key)),
                0)
                << key;
        QList<qint64> kept, numbers;
        for (const auto& cell : cells)
            if (!lost.contains(cell.rowid)) {
                kept << cell.rowid;
                if (table == QStringLiteral("ZMASTERS"))
                    numbers << before.at(table).at(cell.rowid).section(u'|', transNum, transNum).toLongLong();
            }
        std::sort(kept.begin(), kept.end());
        std::sort(numbers.begin(), numbers.end());
        ASSERT_EQ(report.kept.size(), 1u) << report.lostSentence().toStdString();
        EXPECT_EQ(report.kept.front().keys, kept);
        EXPECT_EQ(report.kept.front().transactionNumbers, numbers);
        EXPECT_TRUE(report.lostSentence().contains(
            QStringLiteral("Kept as they read from the damaged pages, worth a look: %1 %2")
                .arg(kept.size())
                .arg(QLatin1String(c.kept))))
            << report.lostSentence().toStdString();
        EXPECT_TRUE(report.keptLog().contains(QString::number(kept.back())))
            << report.keptLog().toStdString();
    }
}

// A line of a damaged page whose indexes vouch for it but whose account the damage took gives way: a
// damaged page's row is kept only where its links name rows the new file holds.
TEST_F(SalvageTest, ARowOfADamagedPageWhoseLinkNamesARowLostIsLost) {
    const QString path = copyOfCompany(QStringLiteral("links"));
    const auto before = rowsOfTables(path);
    const auto column = [&](const char* table, const char* name) {
        return int(sqlNumber(path, "SELECT cid FROM pragma_table_info('" + QByteArray(table) +
                                       "') WHERE name = '" + name + "'"));
    };
    const int account = column("ZTARGS", "ZACCNTMO"), sibling = column("ZTARGS", "ZSIBLINGACCNTMO");
    const auto pages = testsupport::damagedpages::readPages(path);
    std::vector<int> lineLeaves;
    for (const auto& p : testsupport::damagedpages::tablePages(path, QStringLiteral("ZTARGS")))
        if (p.type == "leaf")
            lineLeaves.push_back(p.page);
    const int leaf = lineLeaves[lineLeaves.size() * 3 / 4];
    const auto cells = testsupport::damagedpages::leafCells(pages, leaf);
    ASSERT_GT(cells.size(), 3u);
    const auto accountOf = [&](qint64 line, int at) {
        return before.at(QStringLiteral("ZTARGS")).at(line).section(u'|', at, at).toLongLong();
    };
    // The leaf of accounts that holds the account of the leaf's third line, zeroed.
    int accountLeaf = 0;
    QSet<qint64> lostAccounts;
    for (const auto& p : testsupport::damagedpages::tablePages(path, QStringLiteral("ZACCOUNTS"))) {
        if (p.type != "leaf")
            continue;
        QSet<qint64> held;
        for (const auto& c : testsupport::damagedpages::leafCells(pages, p.page))
            held.insert(c.rowid);
        if (held.contains(accountOf(cells[2].rowid, account))) {
            accountLeaf = p.page;
            lostAccounts = held;
        }
    }
    ASSERT_GT(accountLeaf, 1);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(accountLeaf - 1) * pages.pageSize));
        ASSERT_EQ(f.write(QByteArray(pages.pageSize, '\0')), pages.pageSize);
    }
    ASSERT_TRUE(setCellKey(path, leaf, 1, 16001));
    QSet<qint64> lostLines{cells[1].rowid};
    for (const auto& c : cells)
        if (lostAccounts.contains(accountOf(c.rowid, account)) ||
            lostAccounts.contains(accountOf(c.rowid, sibling)))
            lostLines.insert(c.rowid);
    ASSERT_LT(lostLines.size(), qsizetype(cells.size()) - 1) << "every line of the page names a lost account";

    const QString salvaged = path + QStringLiteral(".salvaged");
    SalvageReport report;
    Error e;
    ASSERT_TRUE(salvageStoreFile(path, salvaged, *CoreDataSimpleDocument::currentModel(),
                                 QString::fromLatin1(kConfiguration), &report, &e))
        << e.description().toStdString();
    const auto after = testsupport::rowsOf(salvaged, QStringLiteral("ZTARGS"));
    for (const auto& c : cells)
        EXPECT_EQ(after.count(c.rowid), lostLines.contains(c.rowid) ? 0u : 1u) << c.rowid;
    const auto loss = std::find_if(report.losses.begin(), report.losses.end(),
                                   [](const SalvageLoss& l) { return l.entity == QStringLiteral("targs"); });
    ASSERT_NE(loss, report.losses.end()) << report.lostText().toStdString();
    EXPECT_EQ(loss->rows, lostLines.size());
}

// A damaged page of a table no index vouches for loses its rows and says so in the user's words, never by
// a name of the file's layout; the key counters' page damaged says nothing, the counters made whole.
TEST_F(SalvageTest, ATableNoIndexVouchesForSaysItsLossInTheUsersWords) {
    const struct {
        const char* table;
        const char* said;
    } cases[] = {
        {"Z_PRIMARYKEY", ""},
        {"ZBUDGETS", "some budgets"},
        {"ZFILEHISTORY", "some file history entries"},
        {"ZTFUSER", "some users"},
    };
    const auto before = rowsOfTables(s_company);
    const auto counters = countersOf(s_company);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString path = copyOfCompany(QStringLiteral("unindexed %1").arg(QLatin1String(c.table)));
        ASSERT_GT(testsupport::rowsOf(path, QString::fromLatin1(c.table)).size(), 1u);
        ASSERT_FALSE(testsupport::damagePages(path, QString::fromLatin1(c.table), DamageKind::ZeroedLeaf, 1)
                         .pages.empty());
        SalvageReport report;
        expectSalvaged(path, s_company, before, counters, QString(), {}, &report);
        EXPECT_EQ(report.lostText(), QString::fromLatin1(c.said));
        const QString sentence = report.lostSentence();
        EXPECT_FALSE(sentence.contains(QLatin1String(c.table)) || sentence.contains(u'\u201C'))
            << sentence.toStdString();
        if (!*c.said) {
            EXPECT_EQ(sentence, QStringLiteral("Every record could be read from it."));
        }
    }
}

// A sound table whose index does not match it (an entry lost, or one left for a row that is gone) comes
// across whole and nothing more, its index made anew from its rows.
TEST_F(SalvageTest, ASoundTableWhoseIndexDoesNotMatchItComesAcrossWhole) {
    const struct {
        const char* what;
        const char* change; // made while the index is hidden
        int names;
    } cases[] = {
        {"an index that lost an entry",
         "INSERT INTO ZNAMES (Z_ENT, Z_OPT, ZRECNUM, ZNAME) SELECT Z_ENT, 1, 301, 'Late Ltd.' FROM ZNAMES "
         "LIMIT 1; "
         "UPDATE Z_PRIMARYKEY SET Z_MAX = Z_MAX + 1 WHERE Z_NAME = 'names';",
         301},
        {"an index entry for a row that is gone", "DELETE FROM ZNAMES WHERE ZRECNUM = 77;", 299},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        runSql(path,
               "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = sql || ' WHERE 0' WHERE name = "
               "'ZNAMES_ZRECNUM_INDEX';");
        runSql(path, c.change);
        runSql(path, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = replace(sql, ' WHERE 0', '') "
                     "WHERE name = 'ZNAMES_ZRECNUM_INDEX';");
        ASSERT_NE(integrityOf(path), QStringList{QStringLiteral("ok")});
        const auto before = rowsOfTables(path);
        ASSERT_EQ(before.at(QStringLiteral("ZNAMES")).size(), size_t(c.names));
        expectSalvaged(path, path, before, countersOf(path), QString(), {});
        EXPECT_EQ(sqlNumber(path + QStringLiteral(".salvaged"),
                            "SELECT count(*) FROM ZNAMES INDEXED BY ZNAMES_ZRECNUM_INDEX WHERE ZRECNUM > 0"),
                  c.names);
    }
}

// A damaged page of the table of tables, which held a main table's row: that table's rows are found by
// what they hold, every one of them.
TEST_F(SalvageTest, ATableTheTableOfTablesLostIsFoundByItsRows) {
    const auto before = rowsOfTables(s_company);
    const auto counters = countersOf(s_company);
    for (const char* table : {"ZNAMES", "ZTARGS"}) {
        SCOPED_TRACE(table);
        const QString path = copyOfCompany(QStringLiteral("schema %1").arg(QLatin1String(table)));
        const qint64 row =
            sqlNumber(path, "SELECT rowid FROM sqlite_master WHERE name = '" + QByteArray(table) + "'");
        const auto pages = testsupport::damagedpages::readPages(path);
        int leaf = 0;
        for (const auto& p : testsupport::damagedpages::tablePages(path, QStringLiteral("sqlite_schema")))
            for (const auto& cell : testsupport::damagedpages::leafCells(pages, p.page))
                if (p.type == "leaf" && cell.rowid == row)
                    leaf = p.page;
        ASSERT_GT(leaf, 1);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(qint64(leaf - 1) * pages.pageSize));
            ASSERT_EQ(f.write(QByteArray(pages.pageSize, '\0')), pages.pageSize);
        }
        ASSERT_EQ(sqlNumber(path, "SELECT count(*) FROM sqlite_master"), -1) << "the schema reads";
        expectSalvaged(path, s_company, before, counters, QString(), {});
    }
}

// A file with no readable list of tables gives nothing, and leaves nothing behind.
TEST_F(SalvageTest, AFileWithNothingReadableIsRefusedAndLeavesNoFile) {
    const QString path = copyOfCompany(QStringLiteral("unreadable"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(100));
        ASSERT_EQ(f.write(QByteArray(4096 - 100, '\0')), 4096 - 100);
    }
    const QString salvaged = dir.filePath(QStringLiteral("salvaged.tf2012"));
    SalvageReport report;
    Error e;
    EXPECT_FALSE(salvageStoreFile(path, salvaged, *CoreDataSimpleDocument::currentModel(),
                                  QString::fromLatin1(kConfiguration), &report, &e));
    // The refusal names what could not be read, for the message and the log.
    EXPECT_EQ(e.code, codes::FileDamaged);
    EXPECT_TRUE(e.description().contains(QStringLiteral("list of tables"))) << e.description().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("unreadable.tf2012")});
}

} // namespace
