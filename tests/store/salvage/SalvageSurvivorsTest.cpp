// The salvage's paths that a one-line change could break unseen: a copy that cannot be written, the
// words of a bounded loss, an older file's index and the open's check, and the damaged pages, chains and
// copies whose rows the checks must tell apart.

#include "SalvageFixture.h"
#include "store/StoreFixture.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSet>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace salvagetest {
namespace {

// What a salvage run in a child process gave: whether it returned, its result and its error.
struct ChildSalvage {
    bool finished = false; // false when the child was stopped by its watchdog or died
    bool ok = false;
    QString error;
};

// The damaged file salvaged into `salvaged` as the program's rebuild does, with its report.
::testing::AssertionResult salvageInto(const QString& damaged, const QString& salvaged,
                                       SalvageReport* report) {
    Error e;
    if (salvageStoreFile(damaged, salvaged, *CoreDataSimpleDocument::currentModel(),
                         QString::fromLatin1(kConfiguration), report, &e))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << e.description().toStdString();
}

// The first value a query gives, as text: "(null)" for none, "(no row)" where it gives no row.
QByteArray sqlText(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    QByteArray v = "(no row)";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_type(s, 0) == SQLITE_NULL
                ? QByteArray("(null)")
                : QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                             sqlite3_column_bytes(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

// Salvages `damaged` in a child process whose files cannot grow past `limit` bytes (the disk full for the
// new file and its journal), stopped by a watchdog should it never return.
ChildSalvage salvageWithFileLimit(const QString& damaged, const QString& target, rlim_t limit) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead of ending the process
        const rlimit l{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &l);
        ::alarm(120); // far past any salvage of this file: only a hang reaches it
        SalvageReport report;
        Error e;
        const bool ok = salvageStoreFile(damaged, target, *CoreDataSimpleDocument::currentModel(),
                                         QString::fromLatin1(kConfiguration), &report, &e);
        const QByteArray said = (ok ? "1" : "0") + e.description().toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(channel[1], said.constData(), size_t(said.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildSalvage out;
    out.finished = WIFEXITED(status) && !said.isEmpty();
    out.ok = said.startsWith('1');
    out.error = QString::fromUtf8(said.mid(1));
    return out;
}

// The leaf of `table` that holds the row of key `key`, and the cells it holds.
int leafHolding(const QString& path, const QString& table, qint64 key, QSet<qint64>* keys) {
    using namespace testsupport::damagedpages;
    const Pages pages = readPages(path);
    for (const StatPage& p : tablePages(path, table)) {
        if (p.type != "leaf")
            continue;
        QSet<qint64> held;
        for (int i = 0, n = cellCount(pages, p.page); i < n; ++i)
            held.insert(cellPlace(pages, p.page, i).rowid);
        if (held.contains(key)) {
            *keys = held;
            return p.page;
        }
    }
    return 0;
}

// Damages the header of a leaf and no cell: its first freeblock pointed before its cells.
void breakLeafHeader(const QString& path, int page) {
    using namespace testsupport::damagedpages;
    Pages pages = readPages(path);
    unsigned char* h = pages.page(page) + (page == 1 ? 100 : 0);
    h[1] = 0;
    h[2] = 9;
    ASSERT_TRUE(pages.save(path));
}

// The leaves of a table.
std::vector<int> tablePagesOf(const QString& path, const char* table) {
    std::vector<int> out;
    for (const testsupport::damagedpages::StatPage& p :
         testsupport::damagedpages::tablePages(path, QString::fromLatin1(table)))
        if (p.type == "leaf")
            out.push_back(p.page);
    return out;
}

// The place of the cell of key `key` on leaf `page`.
testsupport::damagedpages::CellPlace cellOfKey(const testsupport::damagedpages::Pages& pages, int page,
                                               qint64 key) {
    using namespace testsupport::damagedpages;
    for (int i = 0, n = cellCount(pages, page); i < n; ++i)
        if (cellPlace(pages, page, i).rowid == key)
            return cellPlace(pages, page, i);
    return {};
}

// Empties every column of name `key` after `column`, sets `column` to `value`, and says how many bytes of
// the value lie on the leaf: where a chain broken at its first page breaks it. -1 when the rest of the
// record does not fill two overflow pages whole, the one layout whose chain breaks there.
int setLastValue(const QString& path, qint64 key, const char* column, const QByteArray& value) {
    using namespace testsupport::damagedpages;
    const int cid = int(sqlNumber(
        path, QByteArray("SELECT cid FROM pragma_table_info('ZNAMES') WHERE name = '") + column + "'"));
    QByteArray sql = QByteArray("UPDATE ZNAMES SET ") + column + " = " + value;
    const int columns = int(sqlNumber(path, "SELECT count(*) FROM pragma_table_info('ZNAMES')"));
    for (int i = cid + 1; i < columns; ++i)
        sql += ", " +
               sqlText(path, QByteArray("SELECT name FROM pragma_table_info('ZNAMES') WHERE cid = " +
                                        QByteArray::number(i))
                                 .constData()) +
               " = NULL";
    runSql(path, (sql + " WHERE Z_PK = " + QByteArray::number(key)).constData());
    QSet<qint64> held;
    const int leaf = leafHolding(path, QStringLiteral("ZNAMES"), key, &held);
    const Pages pages = readPages(path);
    const CellPlace cell = cellOfKey(pages, leaf, key);
    const Field f = fieldOf(pages, leaf, cell, cid);
    if (leaf == 0 || cell.payload - quint64(cell.local) != quint64(2 * (pages.usable - 4)))
        return -1;
    return cell.local - (f.bodyAt - cell.payloadAt());
}

// Sets the ending balance of name `key` to `amount`, after a first address of 600 characters, and
// lengthens its note (after the balance) until its record's part on the leaf ends `into` bytes into the
// balance, two overflow pages holding the rest. False when it cannot.
bool placeAmountBreak(const QString& path, qint64 key, const char* amount, int into) {
    using namespace testsupport::damagedpages;
    const int cid =
        int(sqlNumber(path, "SELECT cid FROM pragma_table_info('ZNAMES') WHERE name = 'ZENDINGBAL'"));
    runSql(path, (QByteArray("UPDATE ZNAMES SET ZADDR0 = printf('%.600c', 'a'), ZENDINGBAL = '") + amount +
                  "' WHERE Z_PK = " + QByteArray::number(key))
                     .constData());
    qint64 length = 1;
    for (int tries = 0; tries < 6; ++tries) {
        runSql(path, QByteArray("UPDATE ZNAMES SET ZNOTE = printf('%." + QByteArray::number(length) +
                                "c', 'n') WHERE Z_PK = " + QByteArray::number(key))
                         .constData());
        QSet<qint64> held;
        const int leaf = leafHolding(path, QStringLiteral("ZNAMES"), key, &held);
        if (leaf == 0)
            return false;
        const Pages pages = readPages(path);
        const CellPlace cell = cellOfKey(pages, leaf, key);
        const Field f = fieldOf(pages, leaf, cell, cid);
        const qint64 want = qint64(f.bodyAt - cell.payloadAt()) + into;
        const qint64 room = pages.usable - 4;
        if (cell.overflows() && cell.local == want && qint64(cell.payload) - want == 2 * room)
            return true;
        length += want + 2 * room - qint64(cell.payload);
        if (length < 1)
            length += room;
    }
    return false;
}

// Zeroes the first overflow page of the row of `key` of the names.
void zeroFirstOverflowPage(const QString& path, qint64 key) {
    using namespace testsupport::damagedpages;
    QSet<qint64> held;
    const int leaf = leafHolding(path, QStringLiteral("ZNAMES"), key, &held);
    Pages pages = readPages(path);
    const CellPlace cell = cellOfKey(pages, leaf, key);
    const quint32 first = get32(pages.page(leaf) + cell.overflowAt());
    std::memset(pages.page(int(first)), 0, size_t(pages.pageSize));
    ASSERT_TRUE(pages.save(path));
}

} // namespace

// A new file that cannot be written: the salvage ends with the write's own error, whichever thread waits
// on the other, and leaves no half-made copy. The file is larger than the new file's cache, so that the
// write fails while both threads run (in SQLite's copy of a whole table, or row by row where a leaf of the
// table is damaged), as well as in the schema and at the commit.
TEST_F(SalvageTest, ACopyThatCannotBeWrittenEndsWithTheWritesError) {
    const QString sound = copyOfCompany(QStringLiteral("Sound"));
    runSql(sound,
           "INSERT INTO ZBLOBS (Z_PK, Z_ENT, Z_OPT, ZRECNUM, ZBLOBDATA) WITH RECURSIVE n(i) AS "
           "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 48) SELECT i, (SELECT Z_ENT FROM "
           "Z_PRIMARYKEY WHERE Z_NAME = 'blobs'), 1, i, randomblob(1048576) FROM n; UPDATE Z_PRIMARYKEY "
           "SET Z_MAX = 48 WHERE Z_NAME = 'blobs'");
    const QString damaged = dir.filePath(QStringLiteral("Damaged.tf2012"));
    ASSERT_TRUE(QFile::copy(sound, damaged));
    const auto zeroed =
        testsupport::damagePages(damaged, QStringLiteral("ZBLOBS"), DamageKind::ZeroedLeaf, 7);
    ASSERT_FALSE(zeroed.pages.empty());
    const qint64 size = QFileInfo(sound).size();
    ASSERT_GT(size, 40 << 20);
    struct Case {
        const char* what;
        QString file;
        rlim_t limit;
    };
    const Case cases[] = {
        {"sound, in the schema", sound, 8 * 1024},
        {"sound, while the tables are copied", sound, 3 << 20},
        {"sound, at the commit", sound, rlim_t(size - (1 << 20))},
        {"damaged, in the schema", damaged, 8 * 1024},
        {"damaged, while the rows are written", damaged, 3 << 20},
        {"damaged, at the commit", damaged, rlim_t(size - (4 << 20))},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = dir.filePath(QStringLiteral("Copy %1.tf2012").arg(++n));
        const ChildSalvage result = salvageWithFileLimit(c.file, target, c.limit);
        ASSERT_TRUE(result.finished) << "the salvage did not return";
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(QStringLiteral("disk is full"), Qt::CaseInsensitive) ||
                    result.error.contains(QStringLiteral("disk I/O error"), Qt::CaseInsensitive))
            << result.error.toStdString();
        EXPECT_FALSE(result.error.contains(QStringLiteral("savepoint"))) << result.error.toStdString();
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_FALSE(QFile::exists(target + QStringLiteral("-journal")));
    }
}

// The loss in words: the rows known lost and at most how many more, a bound that is the known loss, one
// above it, and one that nothing gives.
TEST(SalvageSentenceTest, SaysABoundedLossInItsOwnWords) {
    struct Case {
        const char* what;
        SalvageLoss loss;
        const char* said;
    };
    const Case cases[] = {
        {"known and at most more",
         {QStringLiteral("masters"), 3, {12, 13, 14}, 10},
         "3 transactions (numbers 12-14) and at most 7 more"},
        {"a bound one above the known loss",
         {QStringLiteral("names"), 5, {}, 6},
         "5 names and at most 1 more"},
        {"a bound that is the known loss", {QStringLiteral("names"), 5, {}, 5}, "5 names"},
        {"exact", {QStringLiteral("names"), 1, {}, 0}, "1 name"},
        {"known and an open range",
         {QStringLiteral("names"), 2, {}, -1},
         "2 names and an unknown number more"},
        {"only an open range", {QStringLiteral("names"), 0, {}, -1}, "an unknown number of names"},
        {"none known, at most one", {QStringLiteral("targs"), 0, {}, 1}, "at most 1 transaction line"},
        {"none known, at most four", {QStringLiteral("targs"), -1, {}, 4}, "at most 4 transaction lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SalvageReport report;
        report.losses.push_back(c.loss);
        report.rowsCopied = 1000;
        report.pages = 200;
        EXPECT_EQ(report.lostText(), QString::fromUtf8(c.said));
        const bool much = c.loss.rowsAtMost < 0;
        EXPECT_EQ(
            report.lostSentence(),
            (much ? QStringLiteral("Much of the company is lost: restore it from a backup if there is one. ")
                  : QString()) +
                QStringLiteral("What the damaged pages held is lost: %1.").arg(QString::fromUtf8(c.said)));
    }
    // Cut short: the pages missing come first, and every known and bounded loss is said once.
    SalvageReport cut;
    cut.pages = 200;
    cut.pagesMissing = 20;
    cut.rowsCopied = 5000;
    cut.losses.push_back({QStringLiteral("masters"), 3, {7}, 4});
    cut.losses.push_back({QStringLiteral("fileHistory"), 0, {}, -1});
    EXPECT_EQ(
        cut.lostSentence(),
        QStringLiteral("Much of the company is lost: restore it from a backup if there is one. The file "
                       "is cut short: 20 of its 200 pages are missing. What the missing pages held is "
                       "lost: 3 transactions (number 7; 2 of no known number) and at most 1 more, an "
                       "unknown number of file history entries."));
}

// A file made before an index was declared gets it at its first writable open, but only once the check of
// the whole file has answered: a damaged file is left as it was, a sound one takes the index.
TEST(SalvageOlderFileTest, AnOlderFileThatLacksAnIndexGetsItOnlyOnceTheCheckFoundItSound) {
    Error e;
    const auto model = Model::parse(
        QString::fromUtf8(storetest::kTestModel)
            .replace(QStringLiteral("entity targs\n"), QStringLiteral("entity targs index=accntMO+date\n")),
        {}, &e);
    ASSERT_TRUE(model) << e.description().toStdString();
    model->applyDefaultsShim();
    const char* hasIndex = "SELECT count(*) FROM sqlite_master WHERE name = 'ZTARGS_ZACCNTMO_ZDATE_INDEX'";
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("older.tf"));
        {
            auto s = Store::open(path, model, {}, &e);
            ASSERT_TRUE(s) << e.description().toStdString();
            Context c(s);
            auto cash = c.insert(QStringLiteral("accounts"));
            cash->setValue(u"recNum", 1);
            for (int i = 1; i <= 3000; ++i) {
                auto t = c.insert(QStringLiteral("targs"));
                t->setValue(u"recNum", i);
                t->setValue(u"memo", QStringLiteral("line %1").arg(i));
                t->setValue(u"accntMO", QVariant::fromValue(cash));
            }
            ASSERT_TRUE(c.save(&e)) << e.description().toStdString();
            ASSERT_TRUE(s->close(&e)) << e.description().toStdString();
        }
        runSql(path, "DROP INDEX ZTARGS_ZACCNTMO_ZDATE_INDEX");
        if (damaged) {
            // An index entry that differs from its row: the open's own check passes it, the whole one not.
            runSql(path, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = sql || ' WHERE 0' WHERE "
                         "name = 'ZTARGS_ZRECNUM_INDEX';");
            runSql(path, "UPDATE ZTARGS SET ZRECNUM = 99999 WHERE ZRECNUM = 700;");
            runSql(path, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = replace(sql, ' WHERE 0', "
                         "'') WHERE name = 'ZTARGS_ZRECNUM_INDEX';");
        }
        const auto bytesOf = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly)
                       ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                       : QByteArray();
        };
        const QByteArray before = bytesOf();
        StoreOptions options;
        options.checkBeforeWrites = true;
        auto s = Store::open(path, model, options, &e);
        ASSERT_TRUE(s) << e.description().toStdString();
        EXPECT_EQ(sqlNumber(path, hasIndex), damaged ? 0 : 1);
        if (damaged) {
            EXPECT_EQ(bytesOf(), before);
            EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
        }
    }
}

// A damaged leaf of transactions whose rows all read whole, each vouched for by the two indexes over the
// bank's identifiers, whose entries of 5,000 characters run onto overflow pages: every row is kept, with
// its own values, and said to be worth a look.
TEST_F(SalvageTest, IndexEntriesLongerThanAPageVouchForTheirRows) {
    const QString path = copyOfCompany(QStringLiteral("Long entries"));
    runSql(path, "UPDATE ZMASTERS SET ZFITID = printf('%.5000c', 'T') || Z_PK, ZFIACCOUNTNUMBER = '1234', "
                 "ZFITID2 = printf('%.5000c', 'U') || Z_PK, ZFIACCOUNTNUMBER2 = '5678' WHERE Z_PK % 7 = 0");
    ASSERT_GE(sqlNumber(path, "SELECT count(*) FROM sqlite_master WHERE tbl_name = 'ZMASTERS' AND sql LIKE "
                              "'%ZFITID%'"),
              2);
    const auto before = testsupport::rowsOf(path, QStringLiteral("ZMASTERS"));
    for (const qint64 key : {qint64(140), qint64(700)}) {
        SCOPED_TRACE(key);
        const QString damaged = dir.filePath(QStringLiteral("Long %1.tf2012").arg(key));
        ASSERT_TRUE(QFile::copy(path, damaged));
        QSet<qint64> held;
        const int leaf = leafHolding(damaged, QStringLiteral("ZMASTERS"), key, &held);
        ASSERT_NE(leaf, 0);
        ASSERT_TRUE(std::any_of(held.begin(), held.end(), [](qint64 k) { return k % 7 == 0; }));
        breakLeafHeader(damaged, leaf);
        const QString salvaged = damaged + QStringLiteral(".salvaged");
        SalvageReport report;
        ASSERT_TRUE(salvageInto(damaged, salvaged, &report));
        EXPECT_TRUE(report.losses.empty()) << report.lostSentence().toStdString();
        EXPECT_EQ(testsupport::rowsOf(salvaged, QStringLiteral("ZMASTERS")), before);
        ASSERT_EQ(report.kept.size(), 1u) << report.lostSentence().toStdString();
        QList<qint64> keys(held.begin(), held.end());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(report.kept.front().keys, keys);
    }
}

// A cell of a damaged leaf whose overflow pointer the damage moved onto the chain of a sound row (of its
// own table, whose record it reads as one, or another's): the sound row keeps its text, and the damaged
// one never reads it as its own.
TEST_F(SalvageTest, AnOverflowPointerMovedOntoASoundRowsChainGivesNeitherTheOthersText) {
    using namespace testsupport::damagedpages;
    struct Case {
        const char* what;
        const char* table; // whose row of key 150 holds the sound chain
    };
    const Case cases[] = {
        {"a name's chain", "ZNAMES"},
        {"an account's chain", "ZACCOUNTS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        // The name of key 40 laid out as that of key 150, but for its record number and a text of its own:
        // the other row's chain reads as a whole record of its own.
        runSql(path, "CREATE TEMP TABLE t AS SELECT * FROM ZNAMES WHERE Z_PK = 150; UPDATE t SET Z_PK = 40, "
                     "ZRECNUM = 40, ZADDR0 = printf('%.6000c', 'M'); DELETE FROM ZNAMES WHERE Z_PK = 40; "
                     "INSERT INTO ZNAMES SELECT * FROM t;");
        const auto names = testsupport::rowsOf(path, QStringLiteral("ZNAMES"));
        const auto sound = testsupport::rowsOf(path, QString::fromLatin1(c.table));
        QSet<qint64> held, soundHeld;
        const int leaf = leafHolding(path, QStringLiteral("ZNAMES"), 40, &held);
        const int soundLeaf = leafHolding(path, QString::fromLatin1(c.table), 150, &soundHeld);
        ASSERT_NE(leaf, 0);
        ASSERT_NE(leaf, soundLeaf);
        {
            Pages pages = readPages(path);
            const CellPlace moved = cellOfKey(pages, leaf, 40);
            const CellPlace onto = cellOfKey(pages, soundLeaf, 150);
            ASSERT_TRUE(moved.overflows() && onto.overflows());
            const quint32 target = get32(pages.page(soundLeaf) + onto.overflowAt());
            put32(pages.page(leaf) + moved.overflowAt(), target);
            ASSERT_TRUE(pages.save(path));
        }
        breakLeafHeader(path, leaf);
        const QString salvaged = path + QStringLiteral(".salvaged");
        SalvageReport report;
        ASSERT_TRUE(salvageInto(path, salvaged, &report));
        EXPECT_EQ(integrityOf(salvaged), QStringList{QStringLiteral("ok")});
        const auto after = testsupport::rowsOf(salvaged, QString::fromLatin1(c.table));
        ASSERT_TRUE(after.count(150));
        EXPECT_EQ(after.at(150), sound.at(150));
        const auto namesAfter = testsupport::rowsOf(salvaged, QStringLiteral("ZNAMES"));
        for (const qint64 key : held) {
            SCOPED_TRACE(key);
            const auto it = namesAfter.find(key);
            if (key != 40) {
                ASSERT_NE(it, namesAfter.end());
                EXPECT_EQ(it->second, names.at(key));
                continue;
            }
            // Lost and said, or cut where its own text ended: never with the other row's.
            if (it == namesAfter.end()) {
                EXPECT_FALSE(report.losses.empty());
                continue;
            }
            EXPECT_FALSE(it->second.contains(QStringLiteral("LLLL")));
            EXPECT_TRUE(names.at(key).startsWith(it->second.section(u'|', 0, 8)));
        }
    }
}

// A sound leaf's row whose overflow pointer the damage moved onto a page of an index: the page's first bytes
// are no link a chain can follow, so the tables never take it from the indexes. The row's text is its own
// or the row is lost and said; every other row, and the index's table, come across unchanged.
TEST_F(SalvageTest, AnOverflowPointerMovedOntoAnIndexsPageGivesTheRowNoneOfTheIndexsBytes) {
    using namespace testsupport::damagedpages;
    const QString path = copyOfCompany(QStringLiteral("a chain onto an index"));
    runSql(path, "UPDATE ZNAMES SET ZADDR0 = printf('%.6000c', 'M') WHERE Z_PK = 40;");
    const auto names = testsupport::rowsOf(path, QStringLiteral("ZNAMES"));
    const auto accounts = testsupport::rowsOf(path, QStringLiteral("ZACCOUNTS"));
    const qint64 indexPage = sqlNumber(
        path, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ZACCOUNTS' LIMIT 1");
    ASSERT_GT(indexPage, 1);
    QSet<qint64> held;
    const int leaf = leafHolding(path, QStringLiteral("ZNAMES"), 40, &held);
    ASSERT_NE(leaf, 0);
    {
        Pages pages = readPages(path);
        const CellPlace moved = cellOfKey(pages, leaf, 40);
        ASSERT_TRUE(moved.overflows());
        put32(pages.page(leaf) + moved.overflowAt(), quint32(indexPage));
        ASSERT_TRUE(pages.save(path));
    }
    const QString salvaged = path + QStringLiteral(".salvaged");
    SalvageReport report;
    ASSERT_TRUE(salvageInto(path, salvaged, &report));
    EXPECT_EQ(integrityOf(salvaged), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(testsupport::rowsOf(salvaged, QStringLiteral("ZACCOUNTS")), accounts);
    const auto namesAfter = testsupport::rowsOf(salvaged, QStringLiteral("ZNAMES"));
    for (const auto& [key, row] : names) {
        SCOPED_TRACE(key);
        const auto it = namesAfter.find(key);
        if (key != 40) {
            ASSERT_NE(it, namesAfter.end());
            EXPECT_EQ(it->second, row);
            continue;
        }
        if (it == namesAfter.end()) {
            EXPECT_FALSE(report.losses.empty());
            continue;
        }
        const QString address = it->second.section(u'|', 0, 8);
        EXPECT_TRUE(row.startsWith(address)) << address.toStdString();
    }
}

// A sound leaf's row whose chain breaks inside its last text (two overflow pages of it past the break,
// the first of them zeroed): the text is cut at the whole character before the break, never inside a
// two-byte one, and the row kept and said to be cut.
TEST_F(SalvageTest, AChainBrokenInsideATextCutsItAtAWholeCharacter) {
    struct Case {
        const char* what;
        int twoByte;     // characters "é" after an "x"
        const char* end; // and then
        int kept;        // of them, those kept
    };
    // Past the break, two overflow pages of 4,092 bytes each.
    const Case cases[] = {
        {"inside a two-byte character", 4591, "y", 499},
        {"between two characters", 4592, "", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        const QByteArray value = "'x' || replace(printf('%." + QByteArray::number(c.twoByte) +
                                 "c', 'e'), 'e', 'é') || '" + c.end + "'";
        ASSERT_EQ(setLastValue(path, 40, "ZNOTE", value), 1 + 2 * c.kept + (c.end[0] ? 1 : 0));
        const auto before = testsupport::rowsOf(path, QStringLiteral("ZNAMES"));
        zeroFirstOverflowPage(path, 40);
        const QString salvaged = path + QStringLiteral(".salvaged");
        SalvageReport report;
        ASSERT_TRUE(salvageInto(path, salvaged, &report));
        EXPECT_EQ(QString::fromUtf8(sqlText(salvaged, "SELECT ZNOTE FROM ZNAMES WHERE Z_PK = 40")),
                  u'x' + QString(c.kept, QChar(0xe9)));
        EXPECT_TRUE(report.losses.empty()) << report.lostSentence().toStdString();
        ASSERT_EQ(report.kept.size(), 1u) << report.lostSentence().toStdString();
        EXPECT_EQ(report.kept.front().cut, QList<qint64>{40});
        const auto after = testsupport::rowsOf(salvaged, QStringLiteral("ZNAMES"));
        EXPECT_EQ(after.size(), before.size());
    }
}

// A file cut short where the only pages lost are the overflow pages of rows whose leaves are whole: a name
// (its table indexed) and a file history entry (no index vouches for it). Whatever of them does not come
// across whole is within the loss said.
TEST_F(SalvageTest, ARowOfAWholeLeafLostThroughItsOverflowPagesIsWithinTheLossSaid) {
    using namespace testsupport::damagedpages;
    struct Case {
        const char* what;
        bool name, history;
    };
    const Case cases[] = {
        {"a name", true, false},
        {"a file history entry", false, true},
        {"both", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        // Written last, the long texts take the file's last pages; each leaf first made room for the part
        // that stays on it.
        if (c.name)
            runSql(path,
                   "UPDATE ZNAMES SET ZADDR0 = printf('%.1500c', 'a') WHERE Z_PK = 40; UPDATE ZNAMES SET "
                   "ZADDR0 = printf('%.9000c', 'a') WHERE Z_PK = 40");
        if (c.history)
            runSql(path,
                   "UPDATE ZFILEHISTORY SET ZEXPLANATION = printf('%.1500c', 'h') WHERE Z_PK = 2; UPDATE "
                   "ZFILEHISTORY SET ZEXPLANATION = printf('%.9000c', 'h') WHERE Z_PK = 2");
        const auto names = testsupport::rowsOf(path, QStringLiteral("ZNAMES"));
        const auto history = testsupport::rowsOf(path, QStringLiteral("ZFILEHISTORY"));
        const Pages pages = readPages(path);
        const qint64 pageCount = pages.bytes.size() / pages.pageSize;
        qint64 cutAt = pageCount + 1; // the first page lost
        const auto firstOverflow = [&](const char* table, qint64 key) {
            QSet<qint64> held;
            const int leaf = leafHolding(path, QString::fromLatin1(table), key, &held);
            const CellPlace cell = cellOfKey(pages, leaf, key);
            EXPECT_TRUE(cell.overflows());
            const qint64 first = get32(pages.page(leaf) + cell.overflowAt());
            EXPECT_LT(leaf, first);
            cutAt = std::min(cutAt, first);
        };
        if (c.name)
            firstOverflow("ZNAMES", 40);
        if (c.history)
            firstOverflow("ZFILEHISTORY", 2);
        ASSERT_LE(cutAt, pageCount);
        ASSERT_GE(pageCount - cutAt, 1);
        // Only overflow pages past the cut: every tree page stays.
        for (const char* table : {"ZNAMES", "ZFILEHISTORY", "ZTARGS", "ZMASTERS", "ZACCOUNTS", "ZITEMS"})
            for (const StatPage& p : tablePages(path, QString::fromLatin1(table)))
                ASSERT_TRUE(p.type == "overflow" || p.page < cutAt) << table << " " << p.page;
        ASSERT_TRUE(QFile::resize(path, (cutAt - 1) * pages.pageSize));
        const QString salvaged = path + QStringLiteral(".salvaged");
        SalvageReport report;
        ASSERT_TRUE(salvageInto(path, salvaged, &report));
        const auto lossSaid = [&](const char* entity) -> qint64 {
            for (const SalvageLoss& l : report.losses)
                if (l.entity == QLatin1String(entity))
                    return l.rows < 0 || l.rowsAtMost < 0 ? std::numeric_limits<qint64>::max()
                                                          : std::max(l.rows, l.rowsAtMost);
            return 0;
        };
        const auto check = [&](const char* table, const char* entity, const std::map<qint64, QString>& rows) {
            SCOPED_TRACE(table);
            const auto after = testsupport::rowsOf(salvaged, QString::fromLatin1(table));
            qint64 notWhole = 0;
            for (const auto& [key, row] : rows) {
                const auto it = after.find(key);
                if (it == after.end()) {
                    ++notWhole;
                    continue;
                }
                const bool saidCut =
                    std::any_of(report.kept.begin(), report.kept.end(), [&](const SalvageKept& k) {
                        return k.entity == QLatin1String(entity) && k.cut.contains(key);
                    });
                EXPECT_TRUE(it->second == row || saidCut) << "key " << key << " changed, not said to be cut";
            }
            EXPECT_GE(lossSaid(entity), notWhole) << report.lostSentence().toStdString();
        };
        check("ZNAMES", "names", names);
        check("ZFILEHISTORY", "fileHistory", history);
    }
}

// A table whose pages and rows all read whole but that SQLite's own copy refuses: the damage made two of
// the users' roles one (a user's key changed in place, the index not), which the new table's key cannot
// hold twice, nor its index, copied as it lay, be told from the rows. The table is read again and written
// row by row: the roles the damage left alone come across, the pair at most once, and the loss is said.
TEST_F(SalvageTest, ATableSQLitesCopyRefusesIsWrittenRowByRow) {
    const QString path = copyOfCompany(QStringLiteral("Roles"));
    runSql(path,
           "INSERT INTO ZTFUSERROLE (Z_PK, Z_ENT, Z_OPT, ZROLETYPE, ZROLENAME) SELECT v, (SELECT Z_ENT FROM "
           "Z_PRIMARYKEY WHERE Z_NAME = 'tfUserRole'), 1, v, 'Role ' || v FROM (SELECT 2 v UNION SELECT 3); "
           "INSERT INTO Z_56ROLES VALUES (2, 2), (3, 2), (2, 3), (3, 3);");
    const auto before = testsupport::rowsOf(path, QStringLiteral("Z_56ROLES"));
    ASSERT_EQ(before.size(), 4u);
    const auto leaves = tablePagesOf(path, "Z_56ROLES");
    ASSERT_EQ(leaves.size(), 1u);
    ASSERT_TRUE(testsupport::changeCellInteger(path, leaves.front(), 0, 0)); // (2, 2) to (3, 2)
    const QString salvaged = path + QStringLiteral(".salvaged");
    SalvageReport report;
    ASSERT_TRUE(salvageInto(path, salvaged, &report));
    EXPECT_EQ(integrityOf(salvaged), QStringList{QStringLiteral("ok")});
    QStringList pairs;
    for (const auto& [key, row] : testsupport::rowsOf(salvaged, QStringLiteral("Z_56ROLES")))
        pairs << row;
    pairs.sort();
    // Each pair once (its rows take new keys, a join table's own being none of the model's); the two the
    // damage left alone kept; and what did not come across said.
    const auto after = testsupport::rowsOf(salvaged, QStringLiteral("Z_56ROLES"));
    EXPECT_EQ(pairs.removeDuplicates(), 0) << pairs.join(u';').toStdString();
    for (const qint64 key : {3, 4})
        EXPECT_TRUE(pairs.contains(before.at(key))) << pairs.join(u';').toStdString();
    qint64 said = 0;
    for (const SalvageLoss& l : report.losses)
        said += l.rows < 0 || l.rowsAtMost < 0 ? 4 : std::max(l.rows, l.rowsAtMost);
    EXPECT_GE(said, qint64(before.size() - after.size())) << report.lostSentence().toStdString();
}

// A table read whole whose copy by SQLite is not the rows the salvage read (a trigger added to the new
// file makes SQLite's own copy skip a row, or move the last one to another key): the salvage sees that
// the count or the last key differs, and the table is written again row by row, every row with its
// values. The file is damaged in another table, whose rows its indexes vouch for.
TEST_F(SalvageTest, ATableSQLitesCopyGivesOtherwiseIsWrittenRowByRow) {
    struct Case {
        const char* what;
        const char* trigger; // added to the new file before SQLite copies the names
    };
    const Case cases[] = {
        {"a row fewer", "CREATE TEMP TRIGGER skip BEFORE INSERT ON main.ZNAMES WHEN new.rowid = 100 "
                        "BEGIN SELECT RAISE(IGNORE); END"},
        {"another last key", "CREATE TEMP TRIGGER move AFTER INSERT ON main.ZNAMES WHEN new.rowid = 300 "
                             "BEGIN UPDATE ZNAMES SET Z_PK = 1300 WHERE Z_PK = 300; END"},
    };
    const QString undamaged = copyOfCompany(QStringLiteral("Copied otherwise"));
    ASSERT_EQ(sqlNumber(undamaged, "SELECT max(Z_PK) FROM ZNAMES"), 300);
    const auto before = rowsOfTables(undamaged);
    const auto counters = countersOf(undamaged);
    const QString damaged = copyOfCompany(QStringLiteral("Copied otherwise, damaged"));
    QSet<qint64> held;
    const int leaf = leafHolding(damaged, QStringLiteral("ZITEMS"), 40, &held);
    ASSERT_NE(leaf, 0);
    breakLeafHeader(damaged, leaf);
    const auto reset = qScopeGuard([] { salvageCopyHook() = {}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int copies = 0;
        salvageCopyHook() = [&](sqlite3* db, const QByteArray& table) {
            if (table != "ZNAMES")
                return;
            ++copies;
            EXPECT_EQ(sqlite3_exec(db, c.trigger, nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
        };
        expectSalvaged(damaged, undamaged, before, counters, QStringLiteral("ZITEMS"), held);
        EXPECT_EQ(copies, 1);
        QFile::remove(damaged + QStringLiteral(".salvaged"));
    }
}

// A sound leaf's row whose chain breaks inside its ending balance, stored as text: the balance is never
// cut into another amount ("123" of "1234.56"). With no index to give it and the values after it, the
// row is lost, and said.
TEST_F(SalvageTest, AChainBrokenInsideAnAmountNeverCutsIt) {
    const QString path = copyOfCompany(QStringLiteral("Amount"));
    ASSERT_TRUE(placeAmountBreak(path, 40, "1234.56", 3));
    const auto before = testsupport::rowsOf(path, QStringLiteral("ZNAMES"));
    zeroFirstOverflowPage(path, 40);
    const QString salvaged = path + QStringLiteral(".salvaged");
    SalvageReport report;
    ASSERT_TRUE(salvageInto(path, salvaged, &report));
    const auto after = testsupport::rowsOf(salvaged, QStringLiteral("ZNAMES"));
    EXPECT_EQ(sqlText(salvaged, "SELECT ZENDINGBAL FROM ZNAMES WHERE Z_PK = 40"), QByteArray("(no row)"));
    EXPECT_EQ(after.size(), before.size() - 1);
    ASSERT_EQ(report.losses.size(), 1u) << report.lostSentence().toStdString();
    EXPECT_EQ(report.losses.front().entity, QStringLiteral("names"));
    EXPECT_EQ(report.losses.front().rows, 1);
}

} // namespace salvagetest
