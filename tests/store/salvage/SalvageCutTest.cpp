// The salvage of a company file cut short, of one whose header the damage wrote (whole, or one field of it),
// of one whose key counter the damage lowered, and of one whose deleted rows still lie on free pages the
// freelist no longer names: what the missing pages held is said within a bound that holds, a garbled header
// is read by the store's own page size, a field the pages contradict is the damaged value, a counter below
// its table's keys is set past them, and no deleted row comes back.

#include "SalvageFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace store;
using testsupport::DamageKind;

namespace {

using namespace salvagetest;
using namespace testsupport::damagedpages;

void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The keys of the rows that lie whole on the table's leaves among the first `pages` pages.
QSet<qint64> keysOnWholeLeaves(const QString& path, const QString& table, int pages) {
    const Pages file = readPages(path);
    QSet<qint64> out;
    for (const StatPage& p : tablePages(path, table))
        if (p.type == "leaf" && p.page <= pages)
            for (const Cell& c : leafCells(file, p.page))
                if (c.overflow == 0)
                    out.insert(c.rowid);
    return out;
}

// The pages of `table`'s indexes.
std::vector<int> indexPagesOf(const QString& path, const QString& table) {
    std::vector<int> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_stmt* s = nullptr;
    QStringList names;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?", -1, &s,
                           nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(s, 1, name.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    for (const QString& index : names)
        for (const StatPage& p : tablePages(path, index))
            out.push_back(p.page);
    return out;
}

void zeroPage(const QString& path, int page) {
    overwrite(path, qint64(page - 1) * 4096, QByteArray(4096, '\0'));
}

// What the report says `table` lost; null where it says nothing.
const SalvageLoss* lossOf(const SalvageReport& report, const QString& table) {
    for (const SalvageLoss& l : report.losses) {
        const EntityDesc* d = CoreDataSimpleDocument::currentModel()->entity(l.entity);
        if (d && QString::fromUtf8(d->table) == table)
            return &l;
    }
    return nullptr;
}

// The rows of `table` in the salvaged file against those of the undamaged one: no other key, each with its
// values but for those kept cut where the damage began; and the loss said for them within its bound: the rows
// known lost no more than are missing, the most there can be no fewer, never "every record" where one is
// missing. How many are missing.
qint64 expectTheLossWithinItsBound(const SalvageReport& report, const std::map<qint64, QString>& rows,
                                   const QString& salvaged, const QString& table) {
    const std::map<qint64, QString> after = testsupport::rowsOf(salvaged, table);
    QSet<qint64> cut;
    for (const SalvageKept& k : report.kept) {
        const EntityDesc* d = CoreDataSimpleDocument::currentModel()->entity(k.entity);
        if (d && QString::fromUtf8(d->table) == table)
            cut = QSet<qint64>(k.cut.begin(), k.cut.end());
    }
    qint64 lost = 0;
    for (const auto& [key, row] : after) {
        const auto it = rows.find(key);
        EXPECT_TRUE(it != rows.end()) << "key " << key << " was not in the file";
        if (it != rows.end() && !cut.contains(key)) {
            EXPECT_EQ(row.toStdString(), it->second.toStdString()) << key;
        }
    }
    for (const auto& [key, row] : rows)
        lost += after.count(key) ? 0 : 1;
    if (lost == 0)
        return 0;
    const QString sentence = report.lostSentence();
    EXPECT_FALSE(sentence.contains(QStringLiteral("Every record could be read"))) << sentence.toStdString();
    const SalvageLoss* loss = lossOf(report, table);
    EXPECT_TRUE(loss) << lost << " rows lost, none said: " << sentence.toStdString();
    if (!loss)
        return lost;
    EXPECT_LE(loss->rows, lost) << sentence.toStdString();
    if (loss->rowsAtMost == 0) {
        EXPECT_EQ(loss->rows, lost) << sentence.toStdString();
    } else if (loss->rowsAtMost > 0) {
        EXPECT_GE(loss->rowsAtMost, lost) << sentence.toStdString();
    }
    return lost;
}

// The report of the salvage of `path`, which gives a copy unless `refused`.
SalvageReport salvaged(const QString& path, bool* ok, bool refused = false) {
    SalvageReport report;
    Error e;
    *ok = salvageStoreFile(path, path + QStringLiteral(".salvaged"), *CoreDataSimpleDocument::currentModel(),
                           QString::fromLatin1(kConfiguration), &report, &e);
    EXPECT_EQ(*ok, !refused) << e.description().toStdString();
    if (*ok) {
        EXPECT_EQ(integrityOf(path + QStringLiteral(".salvaged")), QStringList{QStringLiteral("ok")});
    }
    return report;
}

// A leaf zeroed with every page of its table's indexes: no index is left to count what it held, and the
// keys between the dividers around it bound the loss, here exactly. With the root zeroed instead, every
// leaf is found by its rows and nothing is lost.
TEST_F(SalvageTest, ALossIsSaidWhateverPagesOfItsIndexesTheDamageTookWithIt) {
    const auto before = rowsOfTables(s_company);
    const struct {
        const char* what;
        const char* table;
        bool root; // the root, not a leaf of the middle
    } cases[] = {
        {"a leaf of accounts and every page of their indexes", "ZACCOUNTS", false},
        {"a leaf of names and every page of their indexes", "ZNAMES", false},
        {"a leaf of lines and every page of their indexes", "ZTARGS", false},
        {"the root of accounts and every page of their indexes", "ZACCOUNTS", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        const std::vector<StatPage> all = tablePages(s_company, table);
        std::vector<int> leaves;
        int root = 0;
        for (const StatPage& p : all) {
            if (p.type == "leaf")
                leaves.push_back(p.page);
            if (p.path == "/")
                root = p.page;
        }
        ASSERT_GT(leaves.size(), 2u);
        const int zeroed = c.root ? root : leaves[leaves.size() / 2];
        const std::vector<int> indexPages = indexPagesOf(s_company, table);
        ASSERT_FALSE(indexPages.empty());
        zeroPage(path, zeroed);
        for (int page : indexPages)
            zeroPage(path, page);
        bool ok = false;
        const SalvageReport report = salvaged(path, &ok);
        if (!ok)
            continue;
        const Pages pages = readPages(s_company);
        const qint64 lost =
            expectTheLossWithinItsBound(report, before.at(table), path + QStringLiteral(".salvaged"), table);
        EXPECT_EQ(lost, c.root ? 0 : qint64(leafCells(pages, zeroed).size()));
        if (const SalvageLoss* loss = lossOf(report, table); !c.root && loss) {
            EXPECT_EQ(std::max(loss->rows, loss->rowsAtMost), lost) << report.lostSentence().toStdString();
        }
        EXPECT_EQ(report.losses.size(), c.root ? 0u : 1u) << report.lostText().toStdString();
        const QSet<qint64> whole = keysOnWholeLeaves(s_company, table, int(pages.bytes.size() / 4096));
        const auto after = testsupport::rowsOf(path + QStringLiteral(".salvaged"), table);
        for (int leaf : leaves)
            for (const Cell& cell : leafCells(pages, leaf))
                if (leaf != zeroed && whole.contains(cell.rowid)) {
                    EXPECT_TRUE(after.count(cell.rowid)) << "the row of key " << cell.rowid << " is lost";
                }
    }
}

// Runs of eight zeroed pages over the whole file, whatever tables and indexes they hold: each main table's
// loss is said within a bound that holds, no value changed, and every row of a leaf the runs left is kept;
// a run that takes the company's own description gives no copy.
TEST_F(SalvageTest, RunsOfZeroedPagesSayTheirLossWithinABoundThatHolds) {
    const auto before = rowsOfTables(s_company);
    const Pages pages = readPages(s_company);
    const int count = int(pages.bytes.size() / 4096);
    std::map<QString, std::vector<StatPage>> tables;
    for (const char* table : kTables)
        tables[QString::fromLatin1(table)] = tablePages(s_company, QString::fromLatin1(table));
    const std::vector<StatPage> metadata = tablePages(s_company, QStringLiteral("Z_METADATA"));
    ASSERT_EQ(metadata.size(), 1u);
    for (int start = 2; start + 8 <= count + 1; start += 8) {
        SCOPED_TRACE(start);
        const QString path = copyOfCompany(QStringLiteral("run %1").arg(start));
        overwrite(path, qint64(start - 1) * 4096, QByteArray(8 * 4096, '\0'));
        bool ok = false;
        const SalvageReport report =
            salvaged(path, &ok, metadata.front().page >= start && metadata.front().page < start + 8);
        if (!ok)
            continue;
        for (const auto& [table, rows] : before) {
            SCOPED_TRACE(table.toStdString());
            expectTheLossWithinItsBound(report, rows, path + QStringLiteral(".salvaged"), table);
            const auto after = testsupport::rowsOf(path + QStringLiteral(".salvaged"), table);
            for (const StatPage& p : tables.at(table)) {
                if (p.type != "leaf" || (p.page >= start && p.page < start + 8))
                    continue;
                for (const Cell& cell : leafCells(pages, p.page))
                    if (cell.overflow == 0) {
                        EXPECT_TRUE(after.count(cell.rowid)) << "the row of key " << cell.rowid
                                                             << " of the whole page " << p.page << " is lost";
                    }
            }
        }
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".salvaged"));
    }
}

// Rows of a table no index vouches for, from key `from` to `to`, each text `length` long, the counter
// raised to the last.
void addRows(const QString& path, const char* table, const char* entity, int from, int to, int length) {
    const QByteArray pad = QByteArray::number(length);
    const QByteArray values =
        QByteArray(table) == "ZTFUSER"
            ? "ZUSERID, ZUSERUUID) SELECT i, e, 1, 'clerk' || i, substr('u' || i || printf('%0" + pad +
                  "d', 0), 1, " + pad + ")"
            : "ZVERSION, ZEXPLANATION) SELECT i, e, 1, 'R' || i, substr('Opened by release ' || i || ' ' || "
              "printf('%0" +
                  pad + "d', 0), 1, " + pad + ")";
    runSql(path, ("WITH RECURSIVE n(i) AS (SELECT " + QByteArray::number(from) +
                  " UNION ALL SELECT i + 1 "
                  "FROM n WHERE i < " +
                  QByteArray::number(to) +
                  "), k(e) AS (SELECT Z_ENT FROM Z_PRIMARYKEY "
                  "WHERE Z_NAME = '" +
                  entity + "') INSERT INTO " + table + " (Z_PK, Z_ENT, Z_OPT, " + values +
                  " FROM n, k; UPDATE Z_PRIMARYKEY SET Z_MAX = " + QByteArray::number(to) +
                  " WHERE Z_NAME = '" + entity + "';")
                     .constData());
}

// A file cut short where the text of a row of a whole leaf ran onto pages past the end, and leaves of its
// table lay there too, in a table no index vouches for: the row is lost and counted in the bound.
TEST_F(SalvageTest, ARowOfAWholeLeafWhoseTextRanPastTheEndIsCountedInTheBound) {
    const QString whole = copyOfCompany(QStringLiteral("history whole"));
    addRows(whole, "ZFILEHISTORY", "fileHistory", 4, 200, 60);
    const qint64 cut = QFileInfo(whole).size();
    runSql(whole, ("UPDATE ZFILEHISTORY SET ZEXPLANATION = '" + QByteArray(12000, 'x') + "' WHERE Z_PK = 10;")
                      .constData());
    addRows(whole, "ZFILEHISTORY", "fileHistory", 201, 400, 60);
    ASSERT_GT(QFileInfo(whole).size(), cut + 4 * 4096);
    const QString path = copyOfCompany(QStringLiteral("history cut"));
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(whole, path));
    ASSERT_TRUE(QFile::resize(path, cut));
    bool ok = false;
    const SalvageReport report = salvaged(path, &ok);
    ASSERT_TRUE(ok);
    const auto rows = testsupport::rowsOf(whole, QStringLiteral("ZFILEHISTORY"));
    const QString table = QStringLiteral("ZFILEHISTORY");
    EXPECT_GT(expectTheLossWithinItsBound(report, rows, path + QStringLiteral(".salvaged"), table), 1);
    EXPECT_EQ(testsupport::rowsOf(path + QStringLiteral(".salvaged"), table).count(10), 0u);
    const SalvageLoss* loss = lossOf(report, table);
    ASSERT_TRUE(loss);
    EXPECT_GE(loss->rows, 1) << report.lostSentence().toStdString();
}

// Rows of tables no index vouches for, the file's history and its users, deleted by a library that leaves
// freed pages as they were; the freelist's first trunk page zeroed, and a leaf or the root of the table:
// not one deleted row comes back (a deleted user would open the company again), the rows of the leaves no
// tree reaches are counted lost, and with a leaf zeroed every other leaf's rows come across.
TEST_F(SalvageTest, DeletedRowsOfATableNoIndexVouchesForStayDeletedWhereTheFreelistCannotBeRead) {
    const struct {
        const char* table;
        const char* entity;
        bool root; // the root zeroed, not a leaf
    } cases[] = {
        {"ZFILEHISTORY", "fileHistory", false},
        {"ZFILEHISTORY", "fileHistory", true},
        {"ZTFUSER", "tfUser", false},
        {"ZTFUSER", "tfUser", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.root ? " root" : " leaf"));
        const QString table = QString::fromLatin1(c.table);
        const QString path = copyOfCompany(QStringLiteral("deleted %1 %2").arg(table).arg(c.root));
        addRows(path, c.table, c.entity, 4, 600, 60);
        runSql(path, (QByteArray("PRAGMA secure_delete=OFF; DELETE FROM ") + c.table +
                      " WHERE Z_PK BETWEEN 101 AND 400;")
                         .constData());
        ASSERT_GT(sqlNumber(path, "PRAGMA freelist_count"), 2);
        const auto rows = testsupport::rowsOf(path, table);
        std::vector<int> leaves;
        int root = 0;
        for (const StatPage& p : tablePages(path, table)) {
            if (p.type == "leaf")
                leaves.push_back(p.page);
            if (p.path == "/")
                root = p.page;
        }
        ASSERT_GT(leaves.size(), 2u);
        const Pages pages = readPages(path);
        const quint32 trunk = get32(pages.page(1) + 32);
        ASSERT_GT(trunk, 1u);
        const int zeroed = c.root ? root : leaves[leaves.size() / 2];
        zeroPage(path, zeroed);
        zeroPage(path, int(trunk));
        bool ok = false;
        const SalvageReport report = salvaged(path, &ok);
        ASSERT_TRUE(ok);
        const QString salvagedPath = path + QStringLiteral(".salvaged");
        expectTheLossWithinItsBound(report, rows, salvagedPath, table);
        EXPECT_EQ(sqlNumber(salvagedPath,
                            "SELECT count(*) FROM " + table.toLatin1() + " WHERE Z_PK BETWEEN 101 AND 400"),
                  0)
            << "deleted rows came back";
        if (c.root)
            continue;
        const auto after = testsupport::rowsOf(salvagedPath, table);
        for (int leaf : leaves)
            for (const Cell& cell : leafCells(pages, leaf))
                if (leaf != zeroed) {
                    EXPECT_TRUE(after.count(cell.rowid)) << "the row of key " << cell.rowid << " is lost";
                }
    }
}

// Cut at half, at three quarters and one page past the first: every row of a whole leaf comes across with
// its values, no other row, and each table's loss is said no smaller than it is: the rows known lost, and
// at most how many in all. The sentence says the file is cut short and how much of it is missing, and
// where much is lost names the backup first.
TEST_F(SalvageTest, AFileCutShortSaysWhatItsMissingPagesHeldWithinABoundThatHolds) {
    const qint64 pages = QFileInfo(s_company).size() / 4096;
    ASSERT_GT(pages, 100);
    const auto before = rowsOfTables(s_company);
    const struct {
        const char* what;
        qint64 keep;   // whole pages left
        bool bounded;  // the counters' page is left, so every loss has a bound
        bool rebuilds; // a row past the first page can be read
    } cases[] = {
        {"cut at half", pages / 2, true, true},
        {"cut at three quarters", pages * 3 / 4, true, true},
        {"cut a page past the first, and half a page more", 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        ASSERT_TRUE(QFile::resize(path, c.keep * 4096 + (c.keep == 2 ? 2048 : 0)));
        const QString salvaged = path + QStringLiteral(".salvaged");
        SalvageReport report;
        Error e;
        const bool ok = salvageStoreFile(path, salvaged, *CoreDataSimpleDocument::currentModel(),
                                         QString::fromLatin1(kConfiguration), &report, &e);
        if (!ok) {
            // Nothing past the first page to give a copy: not offered, and the refusal is no surprise.
            EXPECT_FALSE(storeFileHoldsPages(path)) << e.description().toStdString();
            continue;
        }
        EXPECT_EQ(integrityOf(salvaged), QStringList{QStringLiteral("ok")});
        EXPECT_EQ(report.pages, quint32(pages));
        EXPECT_EQ(report.pagesMissing, quint32(pages - c.keep));
        const QString sentence = report.lostSentence();
        EXPECT_TRUE(sentence.contains(QStringLiteral("The file is cut short: %1 of its %2 pages are missing.")
                                          .arg(pages - c.keep)
                                          .arg(pages)))
            << sentence.toStdString();
        if (c.keep <= pages / 2) {
            EXPECT_TRUE(sentence.startsWith(QStringLiteral("Much of the company is lost: restore it from a "
                                                           "backup")))
                << sentence.toStdString();
        }
        qint64 lostInAll = 0;
        for (const auto& [table, rows] : before) {
            SCOPED_TRACE(table.toStdString());
            const std::map<qint64, QString> after = testsupport::rowsOf(salvaged, table);
            for (const auto& [key, row] : after) {
                const auto it = rows.find(key);
                ASSERT_NE(it, rows.end()) << "key " << key << " was not in the file";
                EXPECT_EQ(row, it->second) << key;
            }
            for (qint64 key : keysOnWholeLeaves(s_company, table, int(c.keep)))
                EXPECT_TRUE(after.count(key)) << "the row of key " << key << " of a whole page is lost";
            const qint64 lost = qint64(rows.size() - after.size());
            lostInAll += lost;
            const auto loss =
                std::find_if(report.losses.begin(), report.losses.end(), [&](const SalvageLoss& l) {
                    const EntityDesc* d = CoreDataSimpleDocument::currentModel()->entity(l.entity);
                    return d && QString::fromUtf8(d->table) == table;
                });
            if (lost == 0)
                continue;
            ASSERT_NE(loss, report.losses.end())
                << lost << " rows lost, none said: " << sentence.toStdString();
            EXPECT_LE(loss->rows, lost);
            if (loss->rowsAtMost == 0) {
                EXPECT_EQ(loss->rows, lost);
            } else if (c.bounded) {
                EXPECT_GE(loss->rowsAtMost, lost) << sentence.toStdString();
            } else {
                EXPECT_TRUE(loss->rowsAtMost < 0 || loss->rowsAtMost >= lost) << sentence.toStdString();
            }
        }
        EXPECT_GT(lostInAll, 0);
        EXPECT_FALSE(sentence.contains(QStringLiteral("Every record could be read")))
            << sentence.toStdString();
    }
}

// A header the damage wrote with anything but zeros over a file whose pages are whole is a damaged company
// file, not another kind of file: the open says it is damaged, a rebuild is there to offer, and the salvage
// reads every row by the store's own page size and encoding.
TEST_F(SalvageTest, AGarbledHeaderIsReadByTheStoresOwnPageSize) {
    const auto before = rowsOfTables(s_company);
    const auto counters = countersOf(s_company);
    QByteArray noise(512, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const struct {
        const char* what;
        qint64 at;
        QByteArray bytes;
    } cases[] = {
        {"100 random bytes over the header", 0, noise.left(100)},
        {"16 zeroed bytes", 0, QByteArray(16, '\0')},
        {"a garbled 512-byte sector", 0, noise},
        {"a page size of 0x1234", 16, QByteArray("\x12\x34", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        overwrite(path, c.at, c.bytes);
        Error e;
        EXPECT_FALSE(Store::open(path, CoreDataSimpleDocument::currentModel(), {}, &e));
        EXPECT_EQ(e.code, codes::FileDamaged) << e.description().toStdString();
        EXPECT_TRUE(storeFileHoldsPages(path));
        SalvageReport report;
        expectSalvaged(path, s_company, before, counters, QString(), {}, &report);
        EXPECT_EQ(report.lostSentence(), QStringLiteral("Every record could be read from it."));
    }
    // Bytes that are no page of any database are still no company file.
    const QString text = dir.filePath(QStringLiteral("text.tf2012"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(5 * 4096, 'x')), 5 * 4096);
    }
    Error e;
    EXPECT_FALSE(Store::open(text, CoreDataSimpleDocument::currentModel(), {}, &e));
    EXPECT_EQ(e.code, codes::FileCorrupt) << e.description().toStdString();
    EXPECT_FALSE(storeFileHoldsPages(text));
}

// What the open says of a file it refuses is never that the file is cut short: it opens, or it is damaged.
void expectNotCalledCutShort(const QString& path) {
    Error e;
    auto opened = Store::open(path, CoreDataSimpleDocument::currentModel(), {}, &e);
    if (opened) {
        opened->close(&e);
        return;
    }
    EXPECT_EQ(e.code, codes::FileDamaged) << e.description().toStdString();
    EXPECT_FALSE(e.description().contains(QStringLiteral("cut short"))) << e.description().toStdString();
    EXPECT_TRUE(storeFileHoldsPages(path));
    EXPECT_FALSE(storeFileCutShort(path));
}

// One field of a whole file's header that the damage wrote, which the file's length, the pages' own layout
// and the trees contradict: the file is damaged, not cut short, and every row comes across.
TEST_F(SalvageTest, AHeaderFieldThePagesContradictIsTheDamagedValue) {
    const auto before = rowsOfTables(s_company);
    const auto counters = countersOf(s_company);
    const Pages sound = readPages(s_company);
    const quint32 pages = quint32(sound.bytes.size() / 4096);
    ASSERT_GT(pages, 100u);
    const auto be32 = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    const int leaf = tablePages(s_company, QStringLiteral("ZTARGS"))[3].page;
    ASSERT_EQ(sound.page(leaf)[0], 0x0D);
    const struct {
        const char* what;
        qint64 at;
        QByteArray bytes;
    } cases[] = {
        {"the page count 65,536 more", 29, QByteArray(1, char(sound.page(1)[29] ^ 0x01))},
        {"the page count lowered to two fifths", 28, be32(pages * 2 / 5)},
        {"a page size of 8,192 for 4,096", 16, QByteArray("\x20\x00", 2)},
        {"a reserved space of 16 bytes", 20, QByteArray(1, char(16))},
        {"the freelist's first trunk a live leaf of lines", 32, be32(quint32(leaf)) + be32(1)},
        {"the encoding UTF-16", 59, QByteArray(1, char(2))},
        {"an encoding no file has", 56, QByteArray(1, char(0x10))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        overwrite(path, c.at, c.bytes);
        SalvageReport report;
        expectSalvaged(path, s_company, before, counters, QString(), {}, &report);
        EXPECT_EQ(report.pagesMissing, 0u);
        EXPECT_EQ(report.lostSentence(), QStringLiteral("Every record could be read from it."));
        expectNotCalledCutShort(path);
    }
}

// Every byte of the header of a small company changed three ways (its lowest bit, its two lowest, all): no
// change loses a row, none gives no copy, none is called cut short.
TEST_F(SalvageTest, NoOneByteChangeOfTheHeaderLosesARowOrIsCalledCutShort) {
    const QString small = dir.filePath(QStringLiteral("small.tf2012"));
    {
        StoreOptions options;
        options.configuration = QString::fromLatin1(kConfiguration);
        Error e;
        auto s = Store::open(small, CoreDataSimpleDocument::currentModel(), options, &e);
        ASSERT_TRUE(s) << e.description().toStdString();
        Context c(s);
        for (int i = 1; i <= 120; ++i) {
            auto n = c.insert(QStringLiteral("names"));
            n->setValue(u"recNum", i);
            n->setValue(u"name", QStringLiteral("Customer %1").arg(i));
            n->setValue(u"addr0", i == 60 ? QString(5000, u'A') : QStringLiteral("%1 Quay").arg(i));
            auto m = c.insert(QStringLiteral("masters"));
            m->setValue(u"recNum", i);
            m->setValue(u"transNum", 100 + i);
            auto t = c.insert(QStringLiteral("targs"));
            t->setValue(u"recNum", i);
            t->setValue(u"masterMO", QVariant::fromValue(m));
            t->setValue(u"nameMO", QVariant::fromValue(n));
            t->setValue(u"memo", QStringLiteral("line of %1").arg(i));
        }
        ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
        ASSERT_TRUE(s->close(&e)) << e.description().toStdString();
    }
    std::map<QString, QByteArray> digests;
    for (const char* table : kTables)
        digests[QString::fromLatin1(table)] = digestOf(small, QString::fromLatin1(table));
    QFile f(small);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray header = f.read(100);
    f.close();
    for (int at = 0; at < 100; ++at) {
        for (const uchar change : {uchar(0x01), uchar(0x03), uchar(0xff)}) {
            const char to = char(header[at] ^ change);
            SCOPED_TRACE(QStringLiteral("byte %1 from %2 to %3")
                             .arg(at)
                             .arg(uchar(header[at]))
                             .arg(uchar(to))
                             .toStdString());
            const QString path = dir.filePath(QStringLiteral("changed.tf2012"));
            const QString salvaged = dir.filePath(QStringLiteral("changed.salvaged"));
            QFile::remove(path);
            QFile::remove(salvaged);
            ASSERT_TRUE(QFile::copy(small, path));
            overwrite(path, at, QByteArray(1, to));
            SalvageReport report;
            Error e;
            ASSERT_TRUE(salvageStoreFile(path, salvaged, *CoreDataSimpleDocument::currentModel(),
                                         QString::fromLatin1(kConfiguration), &report, &e))
                << e.description().toStdString();
            for (const auto& [table, digest] : digests)
                EXPECT_EQ(digestOf(salvaged, table), digest) << table.toStdString();
            EXPECT_EQ(report.pagesMissing, 0u);
            EXPECT_TRUE(report.losses.empty()) << report.lostSentence().toStdString();
            expectNotCalledCutShort(path);
        }
    }
}

// A key counter the damage wrote below its table's keys, beside a leaf of names zeroed: the lines the trees
// and indexes hold all come across, as do the budgets no index holds, and the counters are set past them
// again and said; only the zeroed leaf's names are lost.
TEST_F(SalvageTest, AKeyCounterBelowItsTablesKeysIsTheDamagedValue) {
    const QString path = copyOfCompany(QStringLiteral("counter"));
    const auto before = rowsOfTables(s_company);
    const auto counters = countersOf(s_company);
    ASSERT_EQ(counters.at(QStringLiteral("'targs'")), 2000);
    ASSERT_EQ(counters.at(QStringLiteral("'budgets'")), 40);
    runSql(path, "UPDATE Z_PRIMARYKEY SET Z_MAX = 16 WHERE Z_NAME = 'targs';"
                 "UPDATE Z_PRIMARYKEY SET Z_MAX = 5 WHERE Z_NAME = 'budgets';");
    const testsupport::Damage names =
        testsupport::damagePages(path, QStringLiteral("ZNAMES"), DamageKind::ZeroedLeaf, 7);
    ASSERT_EQ(names.pages.size(), 1u);
    SalvageReport report;
    expectSalvaged(path, s_company, before, counters, QStringLiteral("ZNAMES"), names.rowsOnDamagedPages(),
                   &report);
    const QString salvaged = path + QStringLiteral(".salvaged");
    EXPECT_EQ(digestOf(salvaged, QStringLiteral("ZBUDGETS")),
              digestOf(s_company, QStringLiteral("ZBUDGETS")));
    const QString sentence = report.lostSentence();
    for (const QString& counter :
         {QStringLiteral("transaction lines made was damaged: it said 16, where 2000"),
          QStringLiteral("budgets made was damaged: it said 5, where 40")})
        EXPECT_TRUE(sentence.contains(
            QStringLiteral(" The file's count of %1 were made; it is set right.").arg(counter)))
            << sentence.toStdString();
    EXPECT_TRUE(sentence.contains(QStringLiteral("lost: %1 names").arg(names.rowsOnDamagedPages().size())))
        << sentence.toStdString();
}

// The lines of 200 transactions deleted by a library that leaves freed pages as they were: where the
// freelist cannot be read (page 1 zeroed, or its first trunk page), the leaves it held are leaves no tree
// reaches; with a leaf of lines damaged besides, not one deleted line comes back, and the rows of every
// undamaged page do.
TEST_F(SalvageTest, RowsDeletedOntoFreePagesDoNotComeBackWhereTheFreelistCannotBeRead) {
    for (const char* where : {"page 1 zeroed", "the first trunk page zeroed"}) {
        SCOPED_TRACE(where);
        const QString path = copyOfCompany(QString::fromLatin1(where));
        runSql(path, "PRAGMA secure_delete=OFF; DELETE FROM ZTARGS WHERE Z_PK BETWEEN 801 AND 1200;");
        ASSERT_GT(sqlNumber(path, "PRAGMA freelist_count"), 5);
        const auto before = rowsOfTables(path);
        const auto counters = countersOf(path);
        const testsupport::Damage lines =
            testsupport::damagePages(path, QStringLiteral("ZTARGS"), DamageKind::ZeroedLeaf, 3);
        ASSERT_EQ(lines.pages.size(), 1u);
        const Pages pages = readPages(path);
        const quint32 trunk = get32(pages.page(1) + 32);
        ASSERT_GT(trunk, 1u);
        overwrite(path, QByteArray(where).startsWith("page 1") ? 0 : qint64(trunk - 1) * 4096,
                  QByteArray(4096, '\0'));
        expectSalvaged(path, path, before, counters, QStringLiteral("ZTARGS"), lines.rowsOnDamagedPages());
    }
}

// SQLite's auto-extension: every connection the process opens from now on starts as a library whose
// default leaves deleted rows on their pages.
int leaveDeletedRows(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_exec(db, "PRAGMA secure_delete=OFF", nullptr, nullptr, nullptr);
}

// Whatever the library's default, the store's own connection overwrites what it deletes: not one deleted
// line's memo is left anywhere in the file.
TEST_F(SalvageTest, TheStoreLeavesNoDeletedRowInItsFile) {
    const QString path = copyOfCompany(QStringLiteral("deleted lines"));
    using Entry = void (*)();
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<Entry>(&leaveDeletedRows)), SQLITE_OK);
    {
        StoreOptions options;
        options.configuration = QString::fromLatin1(kConfiguration);
        Error e;
        auto s = Store::open(path, CoreDataSimpleDocument::currentModel(), options, &e);
        ASSERT_TRUE(s) << e.description().toStdString();
        Context c(s);
        const auto doomed = c.fetch(FetchRequest(
            QStringLiteral("targs"), Predicate::format(QStringLiteral("recNum > 800 AND recNum <= 1200"))));
        ASSERT_EQ(doomed.size(), 400u);
        for (const ObjectPtr& line : doomed)
            c.deleteObject(line);
        ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
        ASSERT_TRUE(s->close(&e)) << e.description().toStdString();
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(&leaveDeletedRows));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    int left = 0;
    for (int i = 401; i <= 600; ++i)
        for (int line = 0; line < 2; ++line)
            left += bytes.contains(QStringLiteral("line %1 of %2").arg(line).arg(i).toUtf8()) ? 1 : 0;
    EXPECT_EQ(left, 0) << "deleted memos left in the file";
    EXPECT_TRUE(bytes.contains("line 0 of 601"));
}

} // namespace
