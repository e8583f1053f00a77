// The salvage of a company file of realistic size damaged the way disks damage files: every row of every
// undamaged page comes across with its values, no key the file did not hold appears, the key counters
// stay as they were, the new file is sound, and the loss it reports is exactly the rows that did not come.

#include "SalvageFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "store/salvage/SalvageValues.h"

#include <cstring>
#include <limits>

#include <gtest/gtest.h>

using namespace store;
using testsupport::DamageKind;
using testsupport::editLeafCell;
using testsupport::setCellKey;
using testsupport::setCellValue;

namespace {

using namespace salvagetest;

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
        bool unnumbered = false; // one of the kept transactions has no number
    } cases[] = {
        {"an account type outside the types", "ZACCOUNTS", "ZTYPE", 1, QByteArray(1, char(-11)), "accounts"},
        {"an item's unit cost that is no number", "ZITEMS", "ZUNITCOST", 13, "1?9.5x", "items"},
        {"a line's reconcile date 10^13 seconds away", "ZTARGS", "ZRECONCILEDATE", 7, real(1e13),
         "transaction lines"},
        {"a line's reconcile date moved to the first day of 1900", "ZTARGS", "ZRECONCILEDATE", 7,
         real(dates::toStoreSeconds(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC))),
         "transaction lines"},
        {"a line's reconcile date moved to the first day of 2200", "ZTARGS", "ZRECONCILEDATE", 7,
         real(dates::toStoreSeconds(QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC))),
         "transaction lines"},
        {"a line's reconcile date made infinite", "ZTARGS", "ZRECONCILEDATE", 7,
         real(std::numeric_limits<double>::infinity()), "transaction lines"},
        {"a line's account of -5", "ZTARGS", "ZACCNTMO", 1, QByteArray("\xff\xfb", 2), "transaction lines"},
        {"nothing amiss", "ZMASTERS", nullptr, 0, {}, "transactions"},
        {"nothing amiss but a transaction without a number",
         "ZMASTERS",
         nullptr,
         0,
         {},
         "transactions",
         true},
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
        if (c.unnumbered)
            for (const QString& file : {path, undamaged})
                runSql(file, QByteArray("UPDATE ZMASTERS SET ZTRANSNUM = 0 WHERE Z_PK = " +
                                        QByteArray::number(cells[3].rowid))
                                 .constData());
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
                const qint64 number =
                    before.at(table).at(cell.rowid).section(u'|', transNum, transNum).toLongLong();
                if (table == QStringLiteral("ZMASTERS") && number > 0) // one without a number is counted
                    numbers << number;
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
        EXPECT_FALSE(report.lostSentence().contains(QRegularExpression(QStringLiteral("\\b0\\b"))))
            << report.lostSentence().toStdString();
    }
}

// A value the damage changed on a leaf it left whole, which only the indexes still hold as it was: the row
// an index disagrees with is a damaged row, vouched for as one. Where one index alone holds the value the
// row is lost, and said; where two that agree hold it, it is kept with their value, as a row kept from a
// damaged page. Every other row of its leaf comes across as it is.
TEST_F(SalvageTest, ARowAnIndexDisagreesWithIsADamagedRow) {
    const struct {
        const char* what;
        const char* table;
        const char* column;
        const char* kept; // by two indexes that agree; none: lost
    } cases[] = {
        {"a line's item, held by its own index and the item's dated one", "ZTARGS", "ZITEMMO",
         "transaction line"},
        {"a name's record number", "ZNAMES", "ZRECNUM", nullptr},
        {"a transaction's number", "ZMASTERS", "ZTRANSNUM", nullptr},
    };
    const auto before = rowsOfTables(s_company);
    const auto counters = countersOf(s_company);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table);
        const QString path = copyOfCompany(QString::fromLatin1(c.table) + QString::fromLatin1(c.column));
        const int column = int(sqlNumber(path, "SELECT cid FROM pragma_table_info('" + table.toLatin1() +
                                                   "') WHERE name = '" + c.column + "'"));
        std::vector<int> leaves;
        for (const auto& p : testsupport::damagedpages::tablePages(path, table))
            if (p.type == "leaf")
                leaves.push_back(p.page);
        ASSERT_GT(leaves.size(), 2u);
        const int leaf = leaves[leaves.size() / 2];
        const auto cells =
            testsupport::damagedpages::leafCells(testsupport::damagedpages::readPages(path), leaf);
        size_t changed = 3;
        while (changed < cells.size() && !changeCellInteger(path, leaf, int(changed), column))
            ++changed;
        ASSERT_LT(changed, cells.size());
        ASSERT_NE(integrityOf(path), QStringList{QStringLiteral("ok")});
        const qint64 key = cells[changed].rowid;
        SalvageReport report;
        expectSalvaged(path, s_company, before, counters, table, {key}, &report);
        EXPECT_EQ(
            sqlNumber(path + QStringLiteral(".salvaged"), "SELECT count(*) FROM " + table.toLatin1() +
                                                              " WHERE Z_PK = " + QByteArray::number(key)),
            c.kept ? 1 : 0);
        if (c.kept) {
            ASSERT_EQ(report.kept.size(), 1u) << report.lostSentence().toStdString();
            EXPECT_EQ(report.kept.front().keys, QList<qint64>{key});
            EXPECT_EQ(report.lostSentence(),
                      QStringLiteral("Every record could be read from it. Kept as they read from the damaged "
                                     "pages, worth a look: 1 %1.")
                          .arg(QLatin1String(c.kept)));
            continue;
        }
        EXPECT_TRUE(
            report.lostSentence().startsWith(QStringLiteral("What the damaged pages held is lost: 1 ")))
            << report.lostSentence().toStdString();
    }
}

// Values the damage wrote inside one record of a leaf it left whole, the page's structure sound: that row
// alone is a damaged page's row, kept with what an index gives back of the values that break their rules,
// or lost and said where no index holds them; every other row of its leaf comes across as it is, none of
// them "worth a look".
TEST_F(SalvageTest, ARowOfAWholeLeafHoldingAValueItsAttributeCannotHoldIsADamagedRow) {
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
        const char* column;
        int kind;
        QByteArray bytes; // empty: bytes that are no UTF-8, as long as the text they replace
        const char* kept; // given back by an index; none: lost
    } cases[] = {
        {"a name's name that is not UTF-8", "ZNAMES", "ZNAME", 13, {}, nullptr},
        {"an item's unit cost that is no number", "ZITEMS", "ZUNITCOST", 13, "1?9.5x", nullptr},
        {"a line's reconcile date 10^13 seconds away", "ZTARGS", "ZRECONCILEDATE", 7, real(1e13), nullptr},
        {"a line's account of -5, held by the accounts' index", "ZTARGS", "ZACCNTMO", 1,
         QByteArray("\xff\xfb", 2), "transaction line"},
    };
    const auto before = rowsOfTables(s_company);
    const auto counters = countersOf(s_company);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table);
        const QString path = copyOfCompany(QString::fromLatin1(c.table) + QString::fromLatin1(c.column));
        const int column = int(sqlNumber(path, "SELECT cid FROM pragma_table_info('" + table.toLatin1() +
                                                   "') WHERE name = '" + c.column + "'"));
        std::vector<int> leaves;
        for (const auto& p : testsupport::damagedpages::tablePages(path, table))
            if (p.type == "leaf")
                leaves.push_back(p.page);
        ASSERT_GT(leaves.size(), 2u);
        const int leaf = leaves[leaves.size() / 2];
        const auto cells =
            testsupport::damagedpages::leafCells(testsupport::damagedpages::readPages(path), leaf);
        size_t changed = 2;
        const auto written = [&](size_t cell) {
            if (!c.bytes.isEmpty())
                return setCellValue(path, leaf, int(cell), column, c.kind, c.bytes);
            for (int size = 1; size < 64; ++size)
                if (setCellValue(path, leaf, int(cell), column, c.kind, QByteArray(size, char(0xC0))))
                    return true;
            return false;
        };
        while (changed < cells.size() && !written(changed))
            ++changed;
        ASSERT_LT(changed, cells.size());
        const qint64 key = cells[changed].rowid;
        SalvageReport report;
        expectSalvaged(path, s_company, before, counters, table, {key}, &report);
        EXPECT_EQ(
            sqlNumber(path + QStringLiteral(".salvaged"), "SELECT count(*) FROM " + table.toLatin1() +
                                                              " WHERE Z_PK = " + QByteArray::number(key)),
            c.kept ? 1 : 0);
        if (c.kept) {
            ASSERT_EQ(report.kept.size(), 1u) << report.lostSentence().toStdString();
            EXPECT_EQ(report.kept.front().keys, QList<qint64>{key});
            EXPECT_TRUE(report.lostSentence().endsWith(
                QStringLiteral("worth a look: 1 %1.").arg(QLatin1String(c.kept))))
                << report.lostSentence().toStdString();
        } else {
            EXPECT_TRUE(report.kept.empty()) << report.lostSentence().toStdString();
            EXPECT_TRUE(
                report.lostSentence().startsWith(QStringLiteral("What the damaged pages held is lost: 1 ")))
                << report.lostSentence().toStdString();
        }
    }
}

// What a row of a damaged page may hold, class by class: each rule refuses a value of another class or
// outside its attribute's values, and holds every value the store writes there.
TEST(SalvageValues, EachRuleHoldsWhatItsAttributeCanHold) {
    Error e;
    const auto model = Model::parse(QStringLiteral("model M\n"
                                                   "entity things\n"
                                                   "    kind     int16 values=0..3,7\n"
                                                   "    count    int16\n"
                                                   "    flag     bool\n"
                                                   "    ratio    double\n"
                                                   "    amount   decimal\n"
                                                   "    when     date\n"
                                                   "    image    binary\n"
                                                   "    text     string\n"
                                                   "    owner    -> things inverse=owned\n"
                                                   "    owned    ->> things inverse=owner\n"
                                                   "end\n"),
                                    {}, &e);
    ASSERT_TRUE(model) << e.description().toStdString();
    const EntityDesc& things = *model->entity(u"things");
    const std::vector<QByteArray> columns{"Z_PK",   "Z_ENT",   "Z_OPT", "ZKIND",  "ZCOUNT", "ZFLAG",
                                          "ZRATIO", "ZAMOUNT", "ZWHEN", "ZIMAGE", "ZTEXT",  "ZOWNER"};
    const SalvageValues rules(*model, things, columns, 1);
    const auto integer = [](qint64 v) {
        pagefile::Value x;
        x.kind = pagefile::Value::Integer;
        x.integer = v;
        return x;
    };
    const auto real = [](double v) {
        pagefile::Value x;
        x.kind = pagefile::Value::Real;
        x.real = v;
        return x;
    };
    const auto bytes = [](pagefile::Value::Class kind, const char* text) {
        pagefile::Value x;
        x.kind = kind;
        x.bytes = text;
        x.size = int(std::strlen(text));
        return x;
    };
    const double day = dates::toStoreSeconds(QDateTime(QDate(2026, 3, 4), QTime(0, 0), Qt::UTC));
    const std::vector<pagefile::Value> sound{{},
                                             integer(3),
                                             integer(1),
                                             integer(7),
                                             integer(-2),
                                             integer(1),
                                             real(0.25),
                                             bytes(pagefile::Value::Text, "12.50"),
                                             real(day),
                                             bytes(pagefile::Value::Blob, "\x89PNG"),
                                             bytes(pagefile::Value::Text, "anything"),
                                             integer(4)};
    ASSERT_TRUE(rules.holds(sound.data()));
    const struct {
        const char* what;
        int column;
        pagefile::Value value;
        bool holds;
    } cases[] = {
        {"an enumeration's value", 3, integer(2), true},
        {"an enumeration outside its values", 3, integer(5), false},
        {"a 16-bit attribute's largest unsigned value", 4, integer(65535), true},
        {"a 16-bit attribute's smallest value", 4, integer(-32768), true},
        {"a 16-bit attribute past its width", 4, integer(65536), false},
        {"a flag of 2", 5, integer(2), false},
        {"a flag of 0", 5, integer(0), true},
        {"a real of infinity", 6, real(std::numeric_limits<double>::infinity()), false},
        {"a real that is no number", 6, real(std::numeric_limits<double>::quiet_NaN()), false},
        {"a real as an integer", 6, integer(3), true},
        {"an amount that is no number", 7, bytes(pagefile::Value::Text, "12,5x"), false},
        {"an amount as a number", 7, real(12.5), false},
        {"an empty amount", 7, bytes(pagefile::Value::Text, "NaN"), true},
        {"a date of 1/1/1900", 8,
         real(dates::toStoreSeconds(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC))), false},
        {"a date of 1/1/2200", 8,
         real(dates::toStoreSeconds(QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC))), false},
        {"the distant past, no date", 8, real(dates::kDistantPastSeconds), true},
        {"a date as text", 8, bytes(pagefile::Value::Text, "2026-03-04"), false},
        {"a blob holding a number", 9, integer(42), false},
        {"a blob holding text", 9, bytes(pagefile::Value::Text, "PNG"), false},
        {"a link of -5", 11, integer(-5), false},
        {"a link as text", 11, bytes(pagefile::Value::Text, "4"), false},
        {"no link", 11, pagefile::Value(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<pagefile::Value> row = sound;
        row[size_t(c.column)] = c.value;
        EXPECT_EQ(rules.holds(row.data()), c.holds);
    }
    EXPECT_TRUE(rules.cuttable(10));
    EXPECT_FALSE(rules.cuttable(7)) << "an amount's text is no text to cut";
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
// a name of the file's layout, at most as many as the keys its page may have held; the key counters' page
// damaged says nothing, the counters made whole.
TEST_F(SalvageTest, ATableNoIndexVouchesForSaysItsLossInTheUsersWords) {
    const struct {
        const char* table;
        const char* said;
    } cases[] = {
        {"Z_PRIMARYKEY", ""},
        {"ZBUDGETS", "at most 40 budgets"},
        {"ZFILEHISTORY", "at most 3 file history entries"},
        {"ZTFUSER", "at most 3 users"},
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

// Writes `bytes` over the file at `offset`.
void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A damaged first page, the root of the table of tables: the leaves of the list it no longer reaches give
// the tables, and where they are gone too each table of the store's own layout is found by its rows. With a
// leaf of names zeroed besides, the indexes those leaves give still count what it took.
TEST_F(SalvageTest, ADamagedFirstPageLosesNoTable) {
    const auto before = rowsOfTables(s_company);
    const auto counters = countersOf(s_company);
    const auto pages = testsupport::damagedpages::readPages(s_company);
    ASSERT_EQ(pages.pageSize, 4096);
    std::vector<int> listLeaves;
    for (const auto& p : testsupport::damagedpages::tablePages(s_company, QStringLiteral("sqlite_schema")))
        if (p.type == "leaf")
            listLeaves.push_back(p.page);
    ASSERT_FALSE(listLeaves.empty()) << "the list of tables is all on its first page";
    const int content = testsupport::damagedpages::get16(pages.page(1) + 105);
    const struct {
        const char* what;
        int from, size;         // the run written over on page 1
        bool random, allLeaves; // random bytes, not zeros; every leaf of the list zeroed too
        bool namesLeaf;         // a leaf of the names zeroed too
        const char* othersLost = "";
    } cases[] = {
        {"page 1's cells zeroed", 100, 4096 - 100, false, false, false},
        {"40 random bytes in page 1's cells", content + std::max(0, (4096 - content - 40) / 2), 40, true,
         false, false},
        {"page 1 zeroed", 0, 4096, false, false, false},
        // Without the freelist, nothing tells a leaf of a table no index vouches for from a free page: its
        // rows are lost, at most all of them.
        {"page 1 and every leaf of the list zeroed", 0, 4096, false, true, false,
         "at most 40 budgets, at most 3 file history entries, at most 3 users"},
        {"page 1 and a leaf of names zeroed", 0, 4096, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        QByteArray run(c.size, '\0');
        if (c.random)
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(run.data()), run.size() / 4);
        overwrite(path, c.from, run);
        if (c.allLeaves)
            for (int leaf : listLeaves)
                overwrite(path, qint64(leaf - 1) * 4096, QByteArray(4096, '\0'));
        testsupport::Damage names;
        if (c.namesLeaf) {
            // Found on the undamaged file: the damage's own page statistics need the list of tables.
            const QString undamaged =
                copyOfCompany(QStringLiteral("%1 undamaged").arg(QLatin1String(c.what)));
            names = testsupport::damagePages(undamaged, QStringLiteral("ZNAMES"), DamageKind::ZeroedLeaf, 3);
            ASSERT_EQ(names.pages.size(), 1u);
            overwrite(path, qint64(names.pages.front().page - 1) * 4096, QByteArray(4096, '\0'));
        }
        ASSERT_NE(integrityOf(path), QStringList{QStringLiteral("ok")});
        expectSalvaged(path, s_company, before, counters, c.namesLeaf ? QStringLiteral("ZNAMES") : QString(),
                       names.rowsOnDamagedPages(), nullptr, QString::fromLatin1(c.othersLost));
    }
}

// A damaged table's loss is counted by its fullest index: with the root of its first or its last index
// zeroed besides a leaf of its rows, the indexes left still count what the leaf took.
TEST_F(SalvageTest, TheLossIsCountedByTheFullestIndex) {
    const auto before = rowsOfTables(s_company);
    const auto counters = countersOf(s_company);
    for (const char* which : {"ASC", "DESC"}) {
        SCOPED_TRACE(which);
        const QString path = copyOfCompany(QStringLiteral("fullest index %1").arg(QLatin1String(which)));
        const qint64 root = sqlNumber(path, QByteArray("SELECT rootpage FROM sqlite_master WHERE type = "
                                                       "'index' AND tbl_name = 'ZNAMES' ORDER BY rowid ") +
                                                which + " LIMIT 1");
        ASSERT_GT(root, 1);
        const testsupport::Damage names =
            testsupport::damagePages(path, QStringLiteral("ZNAMES"), DamageKind::ZeroedLeaf, 3);
        ASSERT_EQ(names.pages.size(), 1u);
        overwrite(path, (root - 1) * 4096, QByteArray(4096, '\0'));
        expectSalvaged(path, s_company, before, counters, QStringLiteral("ZNAMES"),
                       names.rowsOnDamagedPages());
    }
}

// A file with no whole page, or no row in its pages past the first, gives nothing, is offered no rebuild
// and leaves nothing behind.
TEST_F(SalvageTest, AFileWithNothingToReadIsRefusedAndLeavesNoFile) {
    const struct {
        const char* what;
        qint64 size; // the file cut to it; 0: as it is
        bool allZeroed;
    } cases[] = {
        {"cut to 2048 bytes", 2048, false},
        {"40000 bytes of 65536-byte pages", 40000, false},
        {"every page zeroed but the header", 0, true},
        {"cut to a page and a half", 4096 + 2048, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfCompany(QStringLiteral("unreadable"));
        // A file of 65,536-byte pages indeed: a header that says so over pages of 4,096 bytes is the
        // damaged value, and those pages are read.
        if (c.size == 40000)
            runSql(path, "PRAGMA page_size=65536; VACUUM;");
        if (c.size > 0) {
            ASSERT_TRUE(QFile::resize(path, c.size));
        }
        if (c.allZeroed) {
            const qint64 size = QFileInfo(path).size();
            overwrite(path, 100, QByteArray(4096 - 100, '\0'));
            for (qint64 at = 4096; at < size; at += 4096)
                overwrite(path, at, QByteArray(4096, '\0'));
        }
        EXPECT_FALSE(storeFileHoldsPages(path));
        const QString salvaged = dir.filePath(QStringLiteral("salvaged.tf2012"));
        SalvageReport report;
        Error e;
        EXPECT_FALSE(salvageStoreFile(path, salvaged, *CoreDataSimpleDocument::currentModel(),
                                      QString::fromLatin1(kConfiguration), &report, &e));
        // The refusal names what could not be read, for the message and the log.
        EXPECT_EQ(e.code, codes::FileDamaged) << e.description().toStdString();
        EXPECT_FALSE(e.description().isEmpty());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("unreadable.tf2012")});
        ASSERT_TRUE(QFile::remove(path));
    }
}

// Rows SQLite reads as sound are sound: text that holds a NUL character, and rows written before the
// table's last column was added, which read it as its default. Every one comes across as SQLite reads it.
TEST_F(SalvageTest, RowsSQLiteReadsComeAcrossAsItReadsThem) {
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"text with a NUL character",
         "UPDATE ZITEMS SET ZDESC = 'Part' || char(0) || 'kind' WHERE Z_PK % 4 = 0;"
         "UPDATE ZNAMES SET ZNAME = char(0) || ZNAME WHERE Z_PK % 5 = 0;"},
        {"16-bit attributes at their width's ends",
         "UPDATE ZNAMES SET ZDELCOUNT = 65535 WHERE Z_PK % 7 = 0;"
         "UPDATE ZNAMES SET ZSUBLEVEL = -32768 WHERE Z_PK % 11 = 0;"},
        {"rows shorter than their table", "ALTER TABLE ZNAMES DROP COLUMN ZMASID;"
                                          "ALTER TABLE ZNAMES ADD COLUMN ZMASID VARCHAR DEFAULT 'M-0';"
                                          "UPDATE ZNAMES SET ZMASID = 'M-' || Z_PK WHERE Z_PK % 3 = 0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = copyOfCompany(QString::fromLatin1(c.what));
        runSql(path, c.sql);
        ASSERT_EQ(integrityOf(path), QStringList{QStringLiteral("ok")});
        expectSalvaged(path, path, rowsOfTables(path), countersOf(path), QString(), {});
    }
    const QString shortRows = dir.filePath(QStringLiteral("rows shorter than their table.tf2012.salvaged"));
    EXPECT_EQ(sqlNumber(shortRows, "SELECT count(*) FROM ZNAMES WHERE ZMASID = 'M-0'"), 200);
}

} // namespace

namespace {

// What the check of a sound file's values finds in it: each row by its entity and key, with the
// attributes that break their rules.
std::map<std::pair<QString, qint64>, std::vector<QString>> unheldRowsOf(const QString& path, qint64* count) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(db, "BEGIN; SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
    std::vector<UnheldRow> rows;
    *count = 0;
    EXPECT_TRUE(findUnheldRows(path, db, *CoreDataSimpleDocument::currentModel(),
                               QString::fromLatin1(kConfiguration), {}, 100, &rows, count));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::map<std::pair<QString, qint64>, std::vector<QString>> out;
    for (const UnheldRow& r : rows)
        out[{r.entity, r.key}] = r.attributes;
    return out;
}

} // namespace

// The check of a sound file's values reads every row from its pages: a text that is no UTF-8 and a record
// that no longer reads whole are named, the undamaged file holds none, and an enumeration outside its set
// is left to the record checks that say it in their own words.
TEST_F(SalvageTest, TheValueCheckNamesEachRowTheDamageWroteInside) {
    qint64 count = -1;
    EXPECT_TRUE(unheldRowsOf(s_company, &count).empty());
    EXPECT_EQ(count, 0);

    const QString path = copyOfCompany(QStringLiteral("values"));
    const auto leafOf = [&](const QString& table) {
        std::vector<int> leaves;
        for (const auto& p : testsupport::damagedpages::tablePages(path, table))
            if (p.type == "leaf")
                leaves.push_back(p.page);
        return leaves.empty() ? 0 : leaves[leaves.size() / 2];
    };
    const auto columnOf = [&](const char* table, const char* column) {
        return int(sqlNumber(path, QByteArray("SELECT cid FROM pragma_table_info('") + table +
                                       "') WHERE name = '" + column + "'"));
    };
    const int names = leafOf(QStringLiteral("ZNAMES")), accounts = leafOf(QStringLiteral("ZACCOUNTS"));
    ASSERT_TRUE(names > 0 && accounts > 0);
    const auto nameCells =
        testsupport::damagedpages::leafCells(testsupport::damagedpages::readPages(path), names);
    const auto accountCells =
        testsupport::damagedpages::leafCells(testsupport::damagedpages::readPages(path), accounts);
    ASSERT_GT(nameCells.size(), 4u);
    ASSERT_GT(accountCells.size(), 2u);
    const int street = columnOf("ZNAMES", "ZADDR0");
    bool written = false;
    for (int size = 1; size < 64 && !written; ++size)
        written = setCellValue(path, names, 1, street, 13, QByteArray(size, char(0xC0)));
    ASSERT_TRUE(written);
    // A header size shorter than the record's types: its values no longer add up to its payload.
    ASSERT_TRUE(editLeafCell(path, names, 3, [](unsigned char* at, int n, int m) {
        at[n + m] = 2;
        return true;
    }));
    ASSERT_TRUE(setCellValue(path, accounts, 1, columnOf("ZACCOUNTS", "ZTYPE"), 1, QByteArray(1, char(40))));

    const auto found = unheldRowsOf(path, &count);
    EXPECT_EQ(count, 2);
    const std::map<std::pair<QString, qint64>, std::vector<QString>> expected{
        {{QStringLiteral("names"), nameCells[1].rowid}, {QStringLiteral("addr0")}},
        {{QStringLiteral("names"), nameCells[3].rowid}, {QStringLiteral("its record")}},
    };
    EXPECT_EQ(found, expected);
}
