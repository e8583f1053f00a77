// The schema fixtures against the upgrade (every version's layout as the steps leave it, the last one as the
// model names it), the bootstrapper's reading of values, preference records and passwords, the large-file
// rule and its chunks, hostile files, and whole chains from schema 84 and 199 through the driver into a
// store that passes sqlite's checks.

#include "support/ConvertFixtures.h"
#include "support/SchemaFixture.h"

#include "app/base/LocalizedStrings.h"
#include "app/document/TFCompanyFileDoc.h"
#include "convert/conversion/CoreDataBootstrapper.h"
#include "convert/conversion/DocConversion.h"
#include "convert/conversion/SchemaUpdater.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/UserDefaults.h"
#include "dict/PrefRecords.h"
#include "dict/gen/PrefsLayouts.h"
#include "prefs/PrefGroups.h"
#include "records/BLOB.h"
#include "users/PasswordVerifier.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converttest;
using namespace convert;

namespace {

// Each row of one query on the file, as `row` reads it from the statement.
QStringList rowsOf(const QString& path, const QString& query, QString (*row)(sqlite3_stmt*)) {
    // The row reader is a plain function pointer, so the lambdas given to it cannot capture. Each
    // must copy what it reads, because sqlite's text and blob pointers hold only until the next
    // step.
    QStringList out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    eachRow(db, query, [&](sqlite3_stmt* s) { out << row(s); });
    sqlite3_close(db);
    return out;
}

// The answers of one query's first column, as text.
QStringList column(const QString& path, const QString& query) {
    // A NULL comes out as an empty string, so a query that needs a number uses ifnull.
    return rowsOf(path, query, [](sqlite3_stmt* s) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    });
}

// Every table's columns as sqlite describes them: name, type, not-null, default, key.
std::map<QString, QStringList> tableInfo(const QString& path) {
    std::map<QString, QStringList> out;
    // Each column becomes one string: a TEXT column a, nullable, with no default and outside the
    // key, reads "a TEXT 0 - 0". The ifnull is needed because joining with a NULL default would
    // turn the whole string into NULL. The columns stay in the table's order, so two layouts that
    // differ only in order compare as different.
    for (const QString& table :
         column(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        out[table] =
            column(path, QStringLiteral("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                                        "ifnull(dflt_value, '-') || ' ' || pk FROM pragma_table_info('%1')")
                             .arg(table));
    return out;
}

// What every store made from an older file must pass: sqlite's own check, key counters at or above the
// keys given, and no to-one naming a row that is not there.
void expectSoundStore(const QString& path) {
    EXPECT_EQ(column(path, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    const auto model = store::CoreDataSimpleDocument::currentModel();
    for (const store::EntityDesc& e : model->entities()) {
        const QString table = QString::fromLatin1(e.table);
        // An empty table gives 0 instead of NULL, so it can be compared with its counter.
        const QStringList top =
            column(path, QStringLiteral("SELECT ifnull(max(Z_PK), 0) FROM %1").arg(table));
        const QStringList counter = column(
            path,
            QStringLiteral("SELECT ifnull(max(Z_MAX), 0) FROM Z_PRIMARYKEY WHERE Z_ENT = %1").arg(e.number));
        // The next check reads top[0], so a query that failed and gave no row must end the helper
        // here.
        ASSERT_EQ(top.size(), 1) << table.toStdString();
        // The counter is the highest key given out. With keys up to 12, a counter of 12 or more
        // passes; at 11 the next new object would get 12 again. A missing counter row reads as 0,
        // which passes only for an empty table.
        EXPECT_GE(counter.value(0).toLongLong(), top[0].toLongLong()) << e.name.toStdString();
        for (const store::PropertyDesc& p : e.properties) {
            // Only a to-one with a column of its own holds a key that can be checked here.
            if (!p.isToOne() || p.column.isEmpty())
                continue;
            const store::EntityDesc* target = model->entity(p.destination);
            const QString col = QString::fromLatin1(p.column);
            // Counts keys that have no row in the target's table. A NULL is allowed, since it
            // means no target; a line whose header was not converted ends up that way.
            EXPECT_EQ(
                column(path, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL AND %2 NOT IN "
                                            "(SELECT Z_PK FROM %3)")
                                 .arg(table, col, QString::fromLatin1(target->table))),
                QStringList{"0"})
                << e.name.toStdString() << "." << p.name.toStdString();
        }
    }
}

class Bootstrap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        InstallLocalizedStrings();
        // The registry is shared by the whole process, so the earlier registrations are kept and
        // put back in TearDown.
        saved = ConverterRegistry::shared().registrations();
        // Together the two make the chain: the updater brings an older schema to 199, and the
        // bootstrapper turns 199 into the current store.
        ConverterRegistry::shared().registerConverter(kOlderSchemaFile, &SchemaUpdater::converterWithDB);
        RegisterCoreDataBootstrapper();
        // A fixed 8 GiB, so that the large-file rule does not depend on the machine running the
        // tests. The cast comes before the shift because 8 << 30 does not fit a 32-bit int.
        CoreDataBootstrapper::physicalMemory() = [] { return int64_t(8) << 30; };
    }
    void TearDown() override {
        ConverterRegistry::shared().setRegistrations(saved);
        // The memory hook and the row-by-row switch are static, so a value left behind would reach
        // the next test.
        CoreDataBootstrapper::physicalMemory() = nullptr;
        CoreDataBootstrapper::pourRowByRow() = false;
        conversionHooks() = {};
        AppServices::setLocalizer({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    QString fixture(const QString& name, schemafixture::Options options) {
        const QString path = dir.filePath(name);
        QString error;
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The path
        // is returned even after a failure, and the test then fails again further on.
        EXPECT_TRUE(schemafixture::write(path, options, &error)) << error.toStdString();
        return path;
    }
    QString fixture(const QString& name, int version) {
        schemafixture::Options o;
        o.version = version;
        return fixture(name, o);
    }
    // The schema updater's copy of the file; empty when it cancelled.
    QString updated(const QString& source) {
        // The updater writes beside the source, so "v84.tf2009" gives "v84.tf2009.updated" and the
        // fixture itself stays as it was.
        const QString copy = source + QStringLiteral(".updated");
        SchemaUpdater updater(source, copy);
        updater.run();
        EXPECT_FALSE(updater.isCancelled()) << updater.getErrorOut().localizedFailureReason().toStdString();
        return updater.isCancelled() ? QString() : copy;
    }
    // The bootstrapper's store from a schema-199 file; empty when it cancelled (its reason in `reason`).
    QString bootstrapped(const QString& source, QString* reason = nullptr) {
        const QString store = source + QStringLiteral(".tf2012");
        // The destination already exists when the bootstrapper gets it, as an empty file, which
        // sqlite takes for an empty database.
        writeBytes(store, QByteArray());
        CoreDataBootstrapper b(source, store);
        b.run();
        // Filled on success too, so a caller must go by the returned path and not by the reason to
        // learn whether the conversion was cancelled.
        if (reason)
            *reason = b.getErrorOut().localizedFailureReason();
        return b.isCancelled() ? QString() : store;
    }
    std::shared_ptr<store::Store> open(const QString& path) {
        store::Error error;
        auto s = store::Store::open(path, store::CoreDataSimpleDocument::currentModel(), {}, &error);
        // A store that did not open is reported here and still returned as null, so the tests
        // assert it before making a context on it.
        EXPECT_TRUE(s) << error.description().toStdString();
        return s;
    }
    QString oddValuesFixture();
    static std::vector<store::ObjectPtr> fetch(store::Context& c, const char* entity,
                                               const QString& where = {}) {
        // Without a condition the request has no predicate and brings every object of the entity.
        store::FetchRequest r(QString::fromLatin1(entity));
        if (!where.isEmpty())
            r.predicate = store::Predicate::format(where, {});
        return c.fetch(r);
    }

    QTemporaryDir dir;
    std::map<int, ConverterFactory> saved;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(Bootstrap, EveryVersionUpdatesToTheLayoutOfTheFixturesOwn199) {
    // The reference is the fixture writer's own 199 layout, so this test shows that the steps and
    // the fixtures agree. The next test ties that same layout to the model.
    const auto expected = tableInfo(fixture(QStringLiteral("own199.tf2009"), 199));
    for (const int version : schemafixture::versions()) {
        // Version 199 is the reference itself, and the file without a history has no version to
        // start from.
        if (version == schemafixture::kNoHistory || version == 199)
            continue;
        const QString copy = updated(fixture(QStringLiteral("v%1.tf2009").arg(version), version));
        ASSERT_FALSE(copy.isEmpty()) << version;
        auto got = tableInfo(copy);
        // This table holds the statistics sqlite's ANALYZE gathers. It is no part of the layout,
        // and the reference is compared without it.
        got.erase(QStringLiteral("sqlite_stat1"));
        EXPECT_EQ(got, expected) << "from version " << version;
    }
}

TEST_F(Bootstrap, SchemaNinetyNineIsTheLayoutTheModelNames) {
    const QString file = fixture(QStringLiteral("own199.tf2009"), 199);
    const auto model = store::CoreDataSimpleDocument::currentModel();
    // Columns the store has no attribute for any more; a downloaded line's payee alias and account were
    // texts that nothing set and are relationships now, with nothing to take from those columns. A recent
    // search keeps its whole entry in one archive now, not its text apart.
    const QSet<QString> retired{QStringLiteral("formTemplate.PDFImage"), QStringLiteral("notePads.recNum"),
                                QStringLiteral("olbTransactions.payeeAlias"),
                                QStringLiteral("olbTransactions.account"),
                                QStringLiteral("recentSearch.searchString")};
    // Counts the entities really compared. If the model stopped giving its older names, every
    // entity would be skipped and the loop would pass without checking anything.
    int tables = 0;
    for (const store::EntityDesc& e : model->entities()) {
        const TFEntityInfo info(e, 0);
        QSet<QString> named;
        for (const QString& n : info.tf2009attributeNames() + info.tf2009relationshipNames())
            named.insert(n);
        // An entity with no older names has no counterpart in the older file.
        if (named.isEmpty())
            continue;
        ++tables;
        QSet<QString> present;
        for (const QString& c :
             column(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(e.name)))
            present.insert(c);
        // The two differences look in opposite directions. This one finds names the model expects
        // and the file lacks, and nothing may be left over.
        EXPECT_EQ(named - present, QSet<QString>()) << e.name.toStdString();
        QSet<QString> extra;
        for (const QString& c : present - named)
            extra.insert(e.name + QLatin1Char('.') + c);
        // This one finds columns the model does not name. They are allowed only if listed above:
        // recentSearch has searchString in the file but not in the model, so
        // "recentSearch.searchString" is extra and is taken off by the list.
        EXPECT_EQ(extra - retired, QSet<QString>()) << e.name.toStdString();
    }
    EXPECT_GT(tables, 50);
}

TEST_F(Bootstrap, ValuesAreReadByTheirAttributesTypes) {
    const QString source = fixture(QStringLiteral("values.tf2009"), 199);
    execute(source,
            QStringLiteral(
                "UPDATE accounts SET firstOpenDate = '2008-00-15', endingBal = NULL WHERE recNum = 2;"
                "UPDATE accounts SET firstOpenDate = '1900-01-01', endingBal = 'NULL' WHERE recNum = 3;"
                "UPDATE accounts SET endingBal = '$' WHERE recNum = 9;"
                "INSERT INTO accounts (recNum, name) VALUES (0, 'No number');"
                "INSERT INTO targs (recNum, master, accnt, amount) VALUES (40, 99, 1, '0');"
                "DELETE FROM items;"));
    const QString result = bootstrapped(source);
    ASSERT_FALSE(result.isEmpty());
    expectSoundStore(result);
    auto s = open(result);
    ASSERT_TRUE(s);
    store::Context c(s);
    // Keyed by record number, so that a check can name the account it changed. Account 0 was
    // inserted into the source and must not turn up here.
    std::map<int, store::ObjectPtr> accounts;
    for (const store::ObjectPtr& a : fetch(c, "accounts"))
        accounts[a->value(u"recNum").toInt()] = a;
    // The account without a record number is not converted.
    EXPECT_EQ(accounts.size(), schemafixture::accounts().size());
    EXPECT_FALSE(accounts.count(0));
    EXPECT_EQ(accounts[2]->value(u"firstOpenDate").toDateTime().date(), QDate(2008, 1, 15));
    EXPECT_EQ(accounts[3]->value(u"firstOpenDate").toDateTime(), DistantPast());
    for (const int n : {2, 3, 9})
        EXPECT_TRUE(accounts[n]->value(u"endingBal").value<store::Decimal>().isNaN()) << n;
    // Account 1 was left alone and shows that a plain balance comes through with its two decimals.
    EXPECT_EQ(accounts[1]->value(u"endingBal").value<store::Decimal>().toString(), "105.00");
    // Only the balance of account 9 was spoiled; the other fields of the same row must still
    // arrive.
    EXPECT_EQ(accounts[9]->value(u"type").toInt(), 21);
    EXPECT_EQ(accounts[9]->value(u"special").toInt(), 15);
    // A line whose header was not copied keeps no header; the built-in item is there without items.
    const auto orphan = fetch(c, "targs", QStringLiteral("recNum == 40"));
    ASSERT_EQ(orphan.size(), 1u);
    EXPECT_FALSE(orphan[0]->toOne(u"masterMO"));
    EXPECT_EQ(orphan[0]->toOne(u"accntMO"), accounts[1]);
    const auto items = fetch(c, "items");
    // The source's items were all deleted, so the one object found is the item the conversion adds
    // by itself, number 32001.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->value(u"recNum").toInt(), 32001);
    EXPECT_EQ(items[0]->value(u"type").toInt(), 12);
    // Links and notes follow their record numbers.
    const auto links = fetch(c, "links");
    ASSERT_EQ(links.size(), 1u);
    // The link stored a record number; after the conversion it is a relationship, followed here
    // back to the number it came from.
    EXPECT_EQ(links[0]->toOne(u"tOneMO")->value(u"recNum").toInt(), 5);
    const auto windows = fetch(c, "memorizedWindows");
    EXPECT_EQ(windows.size(), 3u);
}

// Every row of a query, each column as its storage class and its bytes.
QStringList storedRows(const QString& path, const QString& query) {
    // The storage class is written in front of the bytes because the bytes alone can be equal: the
    // integer 7 gives "1:37|" and the text '7' gives "3:37|", while a NULL gives "5:|". In hex,
    // text with line breaks or bytes that are not UTF-8 compares exactly as well.
    return rowsOf(path, query, [](sqlite3_stmt* s) {
        QString row;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            row += QString::number(sqlite3_column_type(s, i)) + QLatin1Char(':') +
                   QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)),
                                                  sqlite3_column_bytes(s, i))
                                           .toHex()) +
                   QLatin1Char('|');
        return row;
    });
}

// Two stores made from one file hold the same rows: every column, its value and its storage class, the
// keys, the to-ones and the key counters (the password verifiers are salted, so only their keys count).
// Answers how many rows were compared.
qsizetype expectSameRows(const QString& a, const QString& b) {
    const auto model = store::CoreDataSimpleDocument::currentModel();
    qsizetype total = 0;
    for (const store::EntityDesc& e : model->entities()) {
        QString query = QStringLiteral("SELECT * FROM %1 ORDER BY Z_PK").arg(QString::fromLatin1(e.table));
        // A salt makes two verifiers of one password differ, so those rows are left out of the
        // full comparison and only their keys are compared, in order. They are not in the returned
        // count either.
        if (e.name == QLatin1String("companySettings")) {
            // The store's column name is taken from the model, as it need not be the attribute's
            // name.
            const QString key = QString::fromLatin1(e.properties[size_t(e.propertyIndex(u"key"))].column);
            query = QStringLiteral("SELECT * FROM %1 WHERE %2 NOT LIKE '%Verifier' ORDER BY Z_PK; ")
                        .arg(QString::fromLatin1(e.table), key);
            const QString keys = QStringLiteral("SELECT %2 FROM %1 WHERE %2 LIKE '%Verifier' ORDER BY Z_PK")
                                     .arg(QString::fromLatin1(e.table), key);
            EXPECT_EQ(column(a, keys), column(b, keys));
        }
        const QStringList rows = storedRows(a, query);
        EXPECT_EQ(rows, storedRows(b, query)) << e.name.toStdString();
        // The count lets a caller prove that there was something to compare, since two empty
        // stores would also agree.
        total += rows.size();
    }
    // The counters are compared apart from the rows: two stores can hold the same rows and still
    // hand out different next keys.
    const QString counters = QStringLiteral("SELECT Z_ENT, Z_MAX FROM Z_PRIMARYKEY ORDER BY Z_ENT");
    EXPECT_EQ(storedRows(a, counters), storedRows(b, counters));
    return total;
}

// A file of schema 199 with values of every form the readers meet: out of range, of another storage
// class, not a date or not a number, text beyond ASCII, record numbers below one, targets not there.
QString Bootstrap::oddValuesFixture() {
    schemafixture::Options o;
    o.version = 199;
    // The extra names and transactions bring the stores over the 300 rows that the tests using
    // this file ask for.
    o.extraNames = 30;
    o.extraTransactions = 90;
    const QString source = fixture(QStringLiteral("pour.tf2009"), o);
    execute(source,
            QStringLiteral(
                "UPDATE accounts SET firstOpenDate = '2008-00-15', endingBal = NULL WHERE recNum = 2;"
                "UPDATE accounts SET firstOpenDate = '1900-01-01', endingBal = 'NULL' WHERE recNum = 3;"
                "UPDATE accounts SET endingBal = '$', name = 'Caf\u00e9 \u2013 ' || name WHERE recNum = 9;"
                "UPDATE accounts SET subLevel = 70000, hidden = 2, lastStmtDate = '2030-02-30', "
                "interestDate = '1901-05-01', endingBal = ' 12.5 ' WHERE recNum = 1;"
                "UPDATE accounts SET subLevel = '3', endingBal = 'nan', name = 'Tab' || char(9) || 'x', "
                "interestDate = '2024-03-05T10:00', lastStmtDate = 20240305 WHERE recNum = 2;"
                "UPDATE accounts SET endingBal = 7, name = 12, hidden = 'yes', interestDate = 'NULL date', "
                "lastStmtDate = '1901-01-01 10:00' WHERE recNum = 3;"
                "INSERT INTO accounts (recNum, name) VALUES (0, 'No number');"
                "INSERT INTO accounts (recNum, name) VALUES (-4, 'Below one');"
                "INSERT INTO targs (recNum, master, accnt, amount) VALUES (40, 99, 1, '0');"
                "INSERT INTO targs (recNum, master, accnt, amount) VALUES (41, 1, 12345, '-0.50');"
                "INSERT INTO items (recNum, name) VALUES (7, 'Widget');"));
    return source;
}

// A file that is not large is poured into the store's rows; a large one goes through objects saved in
// chunks and wired by SQL. Both must store the same rows.
TEST_F(Bootstrap, ThePourStoresWhatTheObjectsStore) {
    const QString source = oddValuesFixture();
    const auto convertAs = [&](const char* force, const QString& name) {
        // The default is read when the bootstrapper is made: it is removed before the run, and the
        // forced answer still holds afterwards. "1" forces the large way and "2" the other, so
        // both ways run on the same small file.
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("forceUpgradeAsLargeFile"),
                                                       QString::fromLatin1(force));
        const QString store = dir.filePath(name);
        writeBytes(store, QByteArray());
        CoreDataBootstrapper b(source, store);
        UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("forceUpgradeAsLargeFile"));
        EXPECT_EQ(b.largeFile(), force[0] == '1');
        b.run();
        EXPECT_FALSE(b.isCancelled()) << b.getErrorOut().localizedFailureReason().toStdString();
        return store;
    };
    const QString poured = convertAs("2", QStringLiteral("poured.tf2012"));
    const QString objects = convertAs("1", QStringLiteral("objects.tf2012"));
    expectSoundStore(poured);
    EXPECT_GT(expectSameRows(poured, objects), 300);
}

// The pour moves the tables whose every column converts inside SQL with one statement each, the rest row
// by row; what it stores is what the row-by-row pour alone stores, value and storage class.
TEST_F(Bootstrap, ThePourBySqlStoresWhatThePourRowByRowStores) {
    const QString source = oddValuesFixture();
    execute(source,
            QStringLiteral(
                "UPDATE targs SET memo = 'Se\u00f1or ' || recNum, amount = ' 12.5 ', date = "
                "'2024-03-05T10:00', isSale = 'yes', documentNum = 4294967297, item = 32001, quantity = "
                "1e3, cleared = 70000 WHERE recNum = (SELECT min(recNum) FROM targs);"
                "UPDATE targs SET unitPrice = 'abc', serviceDate = '2008-00-15', name = 999999, memo = "
                "CAST(X'C328' AS TEXT), document = X'4142', isTaxable = 0.4, amount = -3.25 "
                "WHERE recNum = (SELECT max(recNum) FROM targs WHERE recNum < 40);"
                "UPDATE masters SET date = '1901-01-01', numItemTargets = -5.5, refDoc = 17, toPrint = "
                "'1', sickAccrued = '1e2', shipDate = '2009-02-29' WHERE recNum = (SELECT min(recNum) "
                "FROM masters);"
                "INSERT INTO itemHistories (recNum, avgCost, qtyOnHand, date) VALUES (5, '1.5', NULL, "
                "'2009-01-01'), (5, ' 2 ', 'x', NULL), (0, '-0', '7', '2030-02-30');"));
    const auto pour = [&](bool rowByRow, const QString& name, QStringList* bySql) {
        // The switch is static, so it is set just before the run and put back right after it,
        // before any check can fail.
        CoreDataBootstrapper::pourRowByRow() = rowByRow;
        const QString store = dir.filePath(name);
        writeBytes(store, QByteArray());
        CoreDataBootstrapper b(source, store);
        // No default forces it here: a small file with 8 GiB of memory is not large, so both runs
        // are pours and differ only in the switch.
        EXPECT_FALSE(b.largeFile());
        b.run();
        CoreDataBootstrapper::pourRowByRow() = false;
        EXPECT_FALSE(b.isCancelled()) << b.getErrorOut().localizedFailureReason().toStdString();
        *bySql = b.entitiesPouredBySql();
        return store;
    };
    QStringList bySql, none;
    const QString sql = pour(false, QStringLiteral("sql.tf2012"), &bySql);
    const QString rows = pour(true, QStringLiteral("rows.tf2012"), &none);
    // With the switch on, no entity may go by SQL. Without this check both runs could take the
    // same way, and comparing them would show nothing.
    EXPECT_EQ(none, QStringList());
    for (const char* entity : {"accounts", "targs", "masters", "names", "items", "itemHistories"})
        EXPECT_TRUE(bySql.contains(QLatin1String(entity))) << entity;
    // These keep going row by row. The blobs, for one, hold preference records that have to be
    // rewritten, which no single statement over the table does.
    for (const char* entity : {"blobs", "companySettings", "memorizedWindows"})
        EXPECT_FALSE(bySql.contains(QLatin1String(entity))) << entity;
    expectSoundStore(sql);
    EXPECT_GT(expectSameRows(sql, rows), 300);
}

TEST_F(Bootstrap, PreferenceRecordsAreRewrittenAndPasswordsBecomeVerifiers) {
    // The same settings in three forms: both byte orders, and an older report record. The expected
    // values below are the same for all three, so a missed byte swap or a wrong layout shows up as
    // a different number.
    const struct {
        const char* name;
        bool little;
        bool olderReports;
    } rows[] = {{"big-endian", false, false}, {"little-endian", true, false}, {"older reports", false, true}};
    for (const auto& row : rows) {
        schemafixture::Options o;
        o.version = 199;
        o.littleEndianPreferences = row.little;
        o.olderReportPreferences = row.olderReports;
        const QString result = bootstrapped(fixture(QString::fromLatin1(row.name) + ".tf2009", o));
        ASSERT_FALSE(result.isEmpty()) << row.name;
        auto s = open(result);
        ASSERT_TRUE(s);
        store::Context c(s);
        std::map<int, BLOB> values;
        for (const store::ObjectPtr& b : fetch(c, "blobs")) {
            const store::Blob v = b->value(u"blobData").value<store::Blob>();
            values[b->value(u"recNum").toInt()] = BLOB(v.byteOrder(), v.data());
        }
        // The record number of a preference blob is its kind. Whatever form the source had, each
        // comes out little-endian and at the full size of its layout.
        for (const int kind : {3, 4, 7, 9}) {
            EXPECT_EQ(values[kind].byteOrder(), kByteOrderLittle) << row.name << " " << kind;
            EXPECT_EQ(values[kind].length(), PrefRecordLayout(int16_t(kind))->diskSize()) << row.name << kind;
        }
        auto general = std::make_unique<Pref1DiskType40>();
        ASSERT_TRUE(PrefRecordFromBLOB(3, values[3], general.get()));
        EXPECT_EQ(general->fiscalBegin, schemafixture::kGeneralFiscalBegin) << row.name;
        // The password field must start with a zero byte, so the text is gone from the record
        // itself and not just copied to the settings.
        EXPECT_EQ(general->ownerPswd[0], 0) << row.name;
        auto reports = std::make_unique<Pref2DiskType40>();
        ASSERT_TRUE(PrefRecordFromBLOB(4, values[4], reports.get()));
        EXPECT_EQ(reports->defaultRptFormat.numFormat, schemafixture::kReportsNumFormat) << row.name;
        auto payroll = std::make_unique<Pref3DiskType40>();
        ASSERT_TRUE(PrefRecordFromBLOB(7, values[7], payroll.get()));
        EXPECT_EQ(payroll->payrollAccnt, schemafixture::kPayrollAccnt) << row.name;
        EXPECT_EQ(payroll->payRollPswd[0], 0) << row.name;
        TEJDiskType40 time{};
        ASSERT_TRUE(PrefRecordFromBLOB(9, values[9], &time));
        EXPECT_EQ(time.firstDayOfWorkWeek, schemafixture::kTimeFirstDayOfWeek) << row.name;

        std::map<QString, QString> settings;
        for (const store::ObjectPtr& setting : fetch(c, "companySettings"))
            settings[setting->value(u"key").toString()] = setting->value(u"value").toString();
        // The verifier is salted and cannot be compared with a fixed string; it is checked by
        // verifying the password against it.
        EXPECT_TRUE(
            PasswordVerifier::verify(QStringLiteral("sesame"), settings[QLatin1String(kOwnerPswdKey)]));
        EXPECT_TRUE(
            PasswordVerifier::verify(QStringLiteral("wages"), settings[QLatin1String(kPayRollPswdKey)]));
        // No data entry password was set in the fixture, so no setting may be made for it, not
        // even one for an empty password.
        EXPECT_FALSE(settings.count(QLatin1String(kDataEntryPswdKey)));
        // The clear text is nowhere in the file.
        EXPECT_FALSE(readBytes(result).contains("sesame")) << row.name;
    }
}

// A stored record shorter than its layout: what it holds is read, the rest stays zero, never read past.
TEST_F(Bootstrap, AShortPreferenceRecordKeepsItsFirstFieldsAndZeroesTheRest) {
    const QString source = fixture(QStringLiteral("short.tf2009"), 199);
    // On a blob, substr counts bytes, so the record keeps its first 20 and loses the rest.
    execute(source, QStringLiteral("UPDATE blobs SET blobData = substr(blobData, 1, 20) WHERE recNum = 3;"));
    const QString result = bootstrapped(source);
    ASSERT_FALSE(result.isEmpty());
    auto s = open(result);
    ASSERT_TRUE(s);
    store::Context c(s);
    const auto general = fetch(c, "blobs", QStringLiteral("recNum == 3"));
    ASSERT_EQ(general.size(), 1u);
    const store::Blob v = general[0]->value(u"blobData").value<store::Blob>();
    const BLOB value(v.byteOrder(), v.data());
    EXPECT_EQ(value.byteOrder(), kByteOrderLittle);
    // The record is back at its full size, filled up with zeros behind the 20 bytes that were
    // there.
    EXPECT_EQ(value.length(), PrefRecordLayout(3)->diskSize());
    auto record = std::make_unique<Pref1DiskType40>();
    ASSERT_TRUE(PrefRecordFromBLOB(3, value, record.get()));
    // This field lies within the bytes that were kept and so still has its value; the company name
    // lies beyond them and reads as empty.
    EXPECT_EQ(record->fiscalBegin, schemafixture::kGeneralFiscalBegin);
    EXPECT_EQ(record->ownerPswd[0], 0);
    EXPECT_EQ(record->companyName[0], 0);
    // The password was cut off with the rest of the record, so no verifier may be made from the
    // zeros in its place.
    for (const store::ObjectPtr& setting : fetch(c, "companySettings"))
        EXPECT_NE(setting->value(u"key").toString(), QLatin1String(kOwnerPswdKey));
}

TEST_F(Bootstrap, TheLargeFileRuleWeighsSizeMemoryAndTheUserDefault) {
    const int64_t gib = int64_t(1) << 30;
    // The rows sit on the limits. At 2 GiB a file of 220,000,000 bytes is not large and one byte
    // more is; with a byte less memory, 120,000,001 is already enough. A 4 GiB file is large even
    // with 64 GiB of memory. "1" and "2" override all of this, while "yes" does not switch it off.
    const struct {
        qint64 size;
        int64_t memory;
        const char* forced;
        bool large;
    } rows[] = {
        {150000000, gib, "", true},         {150000000, 4 * gib, "", false}, {150000000, gib, "2", false},
        {100, 4 * gib, "1", true},          {220000001, 2 * gib, "", true},  {220000000, 2 * gib, "", false},
        {120000001, 2 * gib - 1, "", true}, {4 * gib, 64 * gib, "", true},   {4 * gib, 64 * gib, "2", false},
        {150000000, gib, "yes", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CoreDataBootstrapper::isLargeFile(row.size, row.memory, QString::fromLatin1(row.forced)),
                  row.large)
            << row.size << " " << row.memory << " " << row.forced;

    // Made on a file: its size, the injected memory and the default.
    const QString sparse = dir.filePath(QStringLiteral("sparse.tf2009"));
    {
        // Resizing gives the file its length without writing any content, which is enough because
        // these bootstrappers are made but not run.
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(150000000));
    }
    // The lambda can use gib without capturing it because it is a constant integer known at
    // compile time.
    CoreDataBootstrapper::physicalMemory() = [] { return gib; };
    EXPECT_TRUE(CoreDataBootstrapper(sparse, sparse + ".out").largeFile());
    CoreDataBootstrapper::physicalMemory() = [] { return 4 * gib; };
    EXPECT_FALSE(CoreDataBootstrapper(sparse, sparse + ".out").largeFile());
    // With 4 GiB the same file was not large a moment ago, so the answer now comes from the
    // default alone.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("forceUpgradeAsLargeFile"),
                                                   QStringLiteral("1"));
    EXPECT_TRUE(CoreDataBootstrapper(sparse, sparse + ".out").largeFile());
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("forceUpgradeAsLargeFile"));
}

// Counts what each save of the destination holds.
class CountingBootstrapper : public CoreDataBootstrapper {
public:
    using CoreDataBootstrapper::CoreDataBootstrapper;
    std::vector<std::pair<QString, size_t>> saves; // the entity of the first object, and how many

protected:
    bool saveContext(store::Context& context, store::Error* error) override {
        // Taken before the base class saves, while the new objects still count as inserted.
        const auto inserted = context.insertedObjects();
        // Counted by entity, so a save holding two entities adds two entries, in the order of
        // their names and not of their insertion.
        std::map<QString, size_t> counts;
        for (const store::ObjectPtr& o : inserted)
            ++counts[o->entityName()];
        for (const auto& [entity, n] : counts)
            saves.emplace_back(entity, n);
        return CoreDataBootstrapper::saveContext(context, error);
    }
};

TEST_F(Bootstrap, ALargeFileIsSavedInChunksAndWiredBySql) {
    const QString source = fixture(QStringLiteral("large.tf2009"), 199);
    // The recursive query counts i from 1 to 100,001, one row more than a round number, so that
    // the saves at the chunk borders and the rest at the end can be told apart.
    execute(source,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100001) "
                           "INSERT INTO memos (recNum, name, tfdeleted) SELECT i, 'memo ' || i, 0 FROM n;"));
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("forceUpgradeAsLargeFile"),
                                                   QStringLiteral("1"));
    const QString result = source + QStringLiteral(".tf2012");
    writeBytes(result, QByteArray());
    CountingBootstrapper b(source, result);
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("forceUpgradeAsLargeFile"));
    ASSERT_TRUE(b.largeFile());
    ASSERT_EQ(b.chunking(), 40000u);
    b.run();
    ASSERT_FALSE(b.isCancelled()) << b.getErrorOut().localizedFailureReason().toStdString();
    // The sizes add up to 100,001: row 1 alone, rows 2 to 40,001, rows 40,002 to 80,001, and the
    // last 20,000. Only saves of memos are looked at, as the other tables are far smaller than a
    // chunk.
    std::vector<size_t> memos;
    for (const auto& [entity, n] : b.saves)
        if (entity == QLatin1String("memos"))
            memos.push_back(n);
    // After rows 1, 40,001 and 80,001, and at the end.
    EXPECT_EQ(memos, std::vector<size_t>({1, 40000, 40000, 20000}));
    expectSoundStore(result);
    const QString memoTable =
        QString::fromLatin1(store::CoreDataSimpleDocument::currentModel()->entity(u"memos")->table);
    EXPECT_EQ(column(result, QStringLiteral("SELECT count(*) FROM %1").arg(memoTable)),
              QStringList{"100001"});
    // Shows that relationships were set by SQL statements on this path; the line fetched below
    // then has to reach its header through one.
    EXPECT_GT(b.wiringStatements(), 0u);
    auto s = open(result);
    ASSERT_TRUE(s);
    store::Context c(s);
    const auto line = fetch(c, "targs", QStringLiteral("recNum == 2"));
    ASSERT_EQ(line.size(), 1u);
    ASSERT_TRUE(line[0]->toOne(u"masterMO"));
    EXPECT_EQ(line[0]->toOne(u"masterMO")->value(u"recNum").toInt(), 1);
    // The built-in item must be there on the large path as well.
    EXPECT_EQ(fetch(c, "items", QStringLiteral("recNum == 32001")).size(), 1u);
}

// A line whose long memo runs on into a damaged page is met only once the other tables are in: the pour
// stops with the reason, and the store keeps none of the rows written before it, whichever way it poured.
TEST_F(Bootstrap, APourThatFailsPartwayLeavesTheStoreWithoutItsRows) {
    for (const bool rowByRow : {false, true}) {
        const QString source = fixture(QStringLiteral("damaged%1.tf2009").arg(rowByRow), 199);
        // With no free pages left, the memo's overflow pages go at the end of the file; one before the last
        // is made to point past the file.
        execute(source,
                QStringLiteral("VACUUM; UPDATE targs SET memo = printf('%.30000c', 'm') WHERE recNum = "
                               "(SELECT max(recNum) FROM targs);"));
        // The source is changed as raw bytes, with sqlite's connection closed, because sqlite
        // itself would not write such a page.
        QByteArray bytes = readBytes(source);
        const int pageSize = column(source, QStringLiteral("PRAGMA page_size")).value(0).toInt();
        ASSERT_GT(pageSize, 0);
        // Overwrites the third page from the end. An overflow page begins with the number of the
        // next one, and four bytes of 0xff name a page far outside the file. At 4096 bytes a page,
        // the 30,000 characters need about seven pages, so this one is in the middle of the chain.
        bytes.replace(bytes.size() - 3 * pageSize, pageSize, QByteArray(pageSize, '\xff'));
        writeBytes(source, bytes);
        const QString store = source + QStringLiteral(".tf2012");
        writeBytes(store, QByteArray());
        CoreDataBootstrapper::pourRowByRow() = rowByRow;
        CoreDataBootstrapper b(source, store);
        b.run();
        CoreDataBootstrapper::pourRowByRow() = false;
        EXPECT_TRUE(b.isCancelled()) << rowByRow;
        EXPECT_FALSE(b.getErrorOut().localizedFailureReason().isEmpty()) << rowByRow;
        // Proves that the failure came partway: the headers had already been poured when the
        // damaged line was met. Row by row, no entity is listed, so there is nothing to ask.
        if (!rowByRow) {
            EXPECT_TRUE(b.entitiesPouredBySql().contains(QStringLiteral("masters")));
        }
        const auto model = store::CoreDataSimpleDocument::currentModel();
        // Each table must still answer its count with 0, so the tables themselves exist and only
        // the rows are gone.
        for (const store::EntityDesc& e : model->entities())
            EXPECT_EQ(
                column(store, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(e.table))),
                QStringList{"0"})
                << e.name.toStdString() << " " << rowByRow;
    }
}

TEST_F(Bootstrap, HostileFilesAreRefusedWithTheSourceUnchanged) {
    // Each change gives a file that sqlite opens without complaint, so the refusal has to come
    // from the converter. The duplicate needs a detour: a table made by CREATE TABLE AS has no
    // key, and only then can a second record number 1 be inserted.
    const struct {
        const char* name;
        const char* change;
        const char* reason;
    } rows[] = {
        {"trigger", "CREATE TRIGGER t AFTER INSERT ON accounts BEGIN DELETE FROM names; END;",
         "triggers or views"},
        {"view", "CREATE VIEW v AS SELECT * FROM accounts;", "triggers or views"},
        {"duplicate",
         "CREATE TABLE a2 AS SELECT * FROM accounts; DROP TABLE accounts; "
         "ALTER TABLE a2 RENAME TO accounts; INSERT INTO accounts (recNum, name) VALUES (1, 'Again');",
         "record number 1 twice"},
        {"missing column", "ALTER TABLE names DROP COLUMN taxID;", "has no column taxID"},
    };
    for (const auto& row : rows) {
        const QString source = fixture(QString::fromLatin1(row.name) + ".tf2009", 199);
        execute(source, QString::fromLatin1(row.change));
        // Taken after the change has been made, so the comparison covers only what the conversion
        // does to the file.
        const FileState before = stateOf(source);
        QString reason;
        // An empty path means that the run was cancelled; the reason must then name the cause, so
        // a refusal on other grounds does not pass.
        EXPECT_TRUE(bootstrapped(source, &reason).isEmpty()) << row.name;
        EXPECT_TRUE(reason.contains(QString::fromLatin1(row.reason)))
            << row.name << ": " << reason.toStdString();
        EXPECT_EQ(stateOf(source), before) << row.name;
    }
}

TEST_F(Bootstrap, ThroughTheDriverFrom84AndFrom199) {
    ConversionHooks& h = conversionHooks();
    QStringList opened;
    // The hooks stand in for the program: closing the open company succeeds, the result counts as
    // opened and its path is noted, and the notice is dropped.
    h.closeOpenCompany = [] { return true; };
    h.openResult = [&opened](const QString& path, TFError*) {
        opened << path;
        return true;
    };
    h.attachNotice = [](std::unique_ptr<TFDocUpgradeNotice>) {};
    // From 84 the file passes through the updater and then the bootstrapper; from 199 the
    // bootstrapper alone is enough. The checks are the same, so both ways must end in the same
    // data.
    for (const int version : {84, 199}) {
        // One folder for each version, because the list of files below is compared as a whole.
        const QString folder = dir.filePath(QStringLiteral("Books%1").arg(version));
        QDir().mkpath(folder);
        const QString acme = QDir(folder).filePath(QStringLiteral("Acme.tf2009"));
        schemafixture::Options o;
        o.version = version;
        QString error;
        ASSERT_TRUE(schemafixture::write(acme, o, &error)) << error.toStdString();
        // Queued before the call, since the question comes up and needs its answer while
        // openDocument is running.
        alerts.answer(1); // the upgrade question
        TFError e;
        ASSERT_TRUE(TFLegacyDoc::openDocument(acme, &e)) << e.localizedDescription().toStdString();
        // Hidden files are listed too, so a temporary file left by the conversion would show. The
        // list is sorted by name, and the space in "Acme (TF2009)" puts it before "Acme.tf2012".
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"Acme (TF2009).tf2009", "Acme.tf2012"}))
            << version;
        const QString result = QDir(folder).filePath(QStringLiteral("Acme.tf2012"));
        EXPECT_EQ(classifyDocument(result), kCurrentStore);
        expectSoundStore(result);
        auto s = open(result);
        ASSERT_TRUE(s);
        store::Context c(s);
        const auto items = fetch(c, "items", QStringLiteral("recNum == 1"));
        ASSERT_EQ(items.size(), 1u);
        // The description keeps its three lines, and the item's account, reached through the
        // relationship, is the right one by name.
        EXPECT_EQ(items[0]->value(u"desc").toString(), "a\nb\nc");
        EXPECT_EQ(items[0]->toOne(u"postAccntMO")->value(u"name").toString(), "Sales");
        EXPECT_EQ(fetch(c, "targs").size(), 6u);
        const auto links = fetch(c, "links");
        ASSERT_EQ(links.size(), 1u);
        // The link keeps the plain number 7 here, so the header with that number is looked up
        // separately to show that it was converted too.
        EXPECT_EQ(links[0]->value(u"mOne").toInt(), 7);
        EXPECT_EQ(fetch(c, "masters", QStringLiteral("recNum == 7")).size(), 1u);
    }
    // One opening for each version: the file between the two steps from 84 must not be opened as a
    // company.
    EXPECT_EQ(opened.size(), 2);
}

} // namespace
