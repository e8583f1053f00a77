// The table toolkit of the schema upgrades: rebuilds that keep rows and roll back whole, changes gathered
// and written together as they would be one by one, the bit-field split, breadcrumbs, docNum, and the
// checks that keep a crafted file's names and statements out.

#include "support/ConvertFixtures.h"

#include "convert/conversion/SchemaTables.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace converttest;
using namespace convert;

namespace {

// Gives each test its own small database file with one connection of the toolkit open on it. The
// tests change the file through c and look at the result through column(), which goes to the
// SQLite handle directly and so still reads after c has refused or failed a change.
class SchemaTables : public ::testing::Test {
protected:
    // The tables are made by execute() before the toolkit opens the file, because
    // SchemaConnection::exec refuses a CREATE TABLE. An ASSERT that fails here keeps the test body
    // from running, so the tests can use c without checking it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("copy.tf2009"));
        // The value 501 is chosen for the bit-field test: it is 15 × 32 + 21, so its lowest two
        // groups of five bits differ and the bits above them are zero. Neither table has a
        // constraint that would stop a duplicate name or key.
        execute(path,
                QStringLiteral(
                    "CREATE TABLE accounts (recNum INTEGER PRIMARY KEY, name TEXT, bits INTEGER DEFAULT 0);"
                    "CREATE INDEX accounts_name ON accounts (name);"
                    "INSERT INTO accounts VALUES (1, 'Checking', 501), (2, 'Sales', 0);"
                    "CREATE TABLE companySettings (key TEXT, value INTEGER)"));
        QString reason;
        c = SchemaConnection::open(path, &reason);
        ASSERT_TRUE(c) << reason.toStdString();
    }
    // Returns the first column of each row as text, so numbers are compared as strings such as
    // "1", and SQL NULL becomes an invalid QVariant that differs from an empty text. The type is
    // asked for before the text, since sqlite3_column_text may convert the value and leave its
    // type undefined.
    QVariantList column(const char* query) {
        QVariantList out;
        eachRow(c->handle(), QString::fromUtf8(query), [&out](sqlite3_stmt* s) {
            out << (sqlite3_column_type(s, 0) == SQLITE_NULL
                        ? QVariant()
                        : QVariant(
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)))));
        });
        return out;
    }

    // Members are destroyed in reverse order, so c closes the file before dir removes the folder.
    // Keep dir declared first.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<SchemaConnection> c;
};

TEST_F(SchemaTables, DocNumIsTheLastRunOfDigits) {
    // The hyphen is no sign: 2011-0042 gives 42, with the leading zeros gone. Hence the last row
    // is 2147483648 held in a signed 32-bit integer, which is -2147483648, while 99999999999 needs
    // more than 32 bits and gives -1. Letters after the digits do not matter, and a text without
    // digits gives 0.
    const struct {
        const char* text; // null: SQL NULL
        const char* value;
    } rows[] = {{"7", "7"},
                {"ABC", "0"},
                {"2011-0042", "42"},
                {"INV-00123", "123"},
                {"12A", "12"},
                {"A5B", "5"},
                {"X99999999999", "-1"},
                {nullptr, "0"},
                {"", "0"},
                {"N-2147483648", "-2147483648"}};
    for (const auto& row : rows) {
        // The text goes between the quotes unescaped, so a row added above cannot contain an
        // apostrophe. An empty text stays an empty literal and is a different case from NULL.
        const QByteArray query =
            row.text ? QByteArray("SELECT docNum('") + row.text + "')" : "SELECT docNum(NULL)";
        EXPECT_EQ(column(query.constData()), QVariantList{QString::fromLatin1(row.value)})
            << query.constData();
    }
}

TEST_F(SchemaTables, RebuildsKeepRowsAndTheFirstPartAndDropTheIndexes) {
    // The last argument names the column that the new one goes in front of, and an empty one puts
    // it at the end. The fourth is SQL text for the value given to existing rows, so two single
    // quotes mean an empty text.
    ASSERT_TRUE(c->addColumn("accounts", "desc0", "TEXT", "''", "name")) << c->error().toStdString();
    ASSERT_TRUE(c->addColumn("accounts", "hidden", "BOOL", "1", "")) << c->error().toStdString();
    TableDescription d;
    ASSERT_TRUE(c->tableDescription("accounts", &d));
    EXPECT_EQ(d.columnNames, QStringList({"recNum", "desc0", "name", "bits", "hidden"}));
    // The table name comes back in quotes although SetUp wrote it bare.
    EXPECT_EQ(d.firstPart.trimmed(), "CREATE TABLE \"accounts\"");
    // In SQL, joining NULL to a text gives NULL. Getting "Checking//1" therefore proves that desc0
    // was filled with an empty text and not left NULL.
    EXPECT_EQ(column("SELECT name || '/' || desc0 || '/' || hidden FROM accounts ORDER BY recNum"),
              QVariantList({"Checking//1", "Sales//1"}));
    EXPECT_TRUE(
        column("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'accounts'").isEmpty());

    // The second rebuild starts from what the first one left, so the new title must survive the
    // dropping of another column with its values in place.
    ASSERT_TRUE(c->renameColumn("accounts", "name", "title"));
    ASSERT_TRUE(c->dropColumns("accounts", {"desc0"}));
    EXPECT_EQ(column("SELECT title FROM accounts ORDER BY recNum"), QVariantList({"Checking", "Sales"}));
}

TEST_F(SchemaTables, AFailingStatementInARebuildRollsItBackWhole) {
    // The new name is taken: the create fails after the table was renamed aside.
    EXPECT_FALSE(c->renameColumn("accounts", "name", "bits"));
    // From here on the failure is looked at from several sides: the message, the table moved
    // aside, the rows and the index.
    EXPECT_FALSE(c->error().isEmpty());
    EXPECT_TRUE(column("SELECT name FROM sqlite_master WHERE name = 'tempTableCopy'").isEmpty());
    EXPECT_EQ(column("SELECT name FROM accounts ORDER BY recNum"), QVariantList({"Checking", "Sales"}));
    // The one index is accounts_name, as an INTEGER PRIMARY KEY gets none of its own. A completed
    // rebuild drops the table's indexes, so finding it here shows that the rollback reached back
    // to before the rebuild began.
    EXPECT_EQ(column("SELECT count(*) FROM sqlite_master WHERE type = 'index'"), QVariantList{"1"});
    // The first failure stays: nothing runs after it.
    EXPECT_FALSE(c->exec("UPDATE accounts SET name = 'x'"));
    EXPECT_EQ(column("SELECT name FROM accounts ORDER BY recNum"), QVariantList({"Checking", "Sales"}));
}

TEST_F(SchemaTables, BitFieldsAndBreadcrumbs) {
    // Starts the split at the lowest bit; each addBitColumn then takes the next bits above those
    // already taken. For 501 that is bits 0 to 4 for a (21), bits 5 to 9 for b (15) and bits 10 to
    // 13 for c (0).
    c->startBitfield();
    ASSERT_TRUE(c->addBitColumn("accounts", "a", 5, "bits"));
    ASSERT_TRUE(c->addBitColumn("accounts", "b", 5, "bits"));
    ASSERT_TRUE(c->addBitColumn("accounts", "c", 4, "bits"));
    EXPECT_EQ(column("SELECT a || ',' || b || ',' || c FROM accounts WHERE recNum = 1"),
              QVariantList{"21,15,0"});
    // The second call must succeed without adding a row. The key column has no unique constraint,
    // so the toolkit itself has to notice the key that is there.
    ASSERT_TRUE(c->dropBreadCrumb("cDidUpdatePreviousVersionSchemaKey"));
    ASSERT_TRUE(c->dropBreadCrumb("cDidUpdatePreviousVersionSchemaKey"));
    EXPECT_EQ(column("SELECT key || '=' || value FROM companySettings"),
              QVariantList{"cDidUpdatePreviousVersionSchemaKey=1"});
}

// Changes gathered and written together against the same changes one by one, on tables with values that
// show a skipped conversion, a value made from a column changed after it, rows renumbered by a rebuild, and
// statements that read or write what is held.
TEST(SchemaTablesGathered, GatheredChangesLeaveWhatTheChangesOneByOneLeave) {
    using Changes = std::function<bool(SchemaConnection&)>;
    // Each case is run twice, on two copies of the same base file, so a lambda must depend on
    // nothing but the connection it gets. The && chains stop at the first change that reports a
    // failure.
    const struct {
        const char* what;
        Changes changes;
    } cases[] = {
        {"a default, a rebuild filling documentNum, a read, and an update of what documentNum is made from",
         [](SchemaConnection& c) {
             // docNum gives 7 for INV-007 and 9 for X9, so a documentNum filled after the last
             // update instead of before it would show. The read in the middle finds row 2 only,
             // whose code went from 13 to 14; row 1 has 6 and row 3 has NULL.
             QList<qint64> top;
             return c.addColumn("lines", "isActive", "BOOL", "1", "") &&
                    c.resetTraits("lines", "document", "TEXT", true) &&
                    c.exec("UPDATE lines SET code = code + 1 WHERE recNum = 2") &&
                    c.selectIntegers("SELECT recNum FROM lines WHERE code > 10", &top) && top.size() == 1 &&
                    c.exec("UPDATE lines SET document = 'X9' WHERE recNum = 1");
         }},
        {"a text column given integer traits and then text ones again",
         [](SchemaConnection& c) {
             // Row 1 holds '007'. Stored in an INTEGER column it becomes 7, and back in a TEXT
             // column '7'. Merging the two changes into one that ends as TEXT would wrongly keep
             // '007'.
             return c.resetTraits("lines", "memo", "INTEGER", false) &&
                    c.resetTraits("lines", "memo", "TEXT", false);
         }},
        {"a column added before another with a default, renamed, another dropped, one added at the end",
         [](SchemaConnection& c) {
             // The new column is placed by memo, which is then dropped, and is updated under its
             // second name. Row 3 must end with 5 in flag2 and the other rows with 1.
             return c.addColumn("lines", "flag", "INTEGER", "1", "memo") &&
                    c.renameColumn("lines", "flag", "flag2") && c.dropColumns("lines", {"memo"}) &&
                    c.addColumns("lines", {{"tail", "TEXT", "'x'"}, {"more", "BOOL", ""}}) &&
                    c.exec("UPDATE lines SET flag2 = 5 WHERE recNum = 3");
         }},
        {"columns only added to a table whose rowids have a gap, then one dropped from another such table",
         [](SchemaConnection& c) {
             // With the middle row deleted, both tables keep rowids 1 and 3, having no INTEGER
             // PRIMARY KEY. Copying the rows into a new table can number them 1 and 2.
             return c.addColumn("plain", "b", "INTEGER", "3", "") &&
                    c.addColumn("plain", "c", "TEXT", "", "") &&
                    c.addColumn("gaps", "b", "TEXT", "'y'", "") && c.dropColumns("gaps", {"a"});
         }},
        {"a column added with NOT NULL before another, which its empty rows refuse",
         [](SchemaConnection& c) {
             // The second change has no value for the existing rows, so NOT NULL refuses them.
             // Gathered, the refusal may come as late as writeGathered, yet the file must hold the
             // same as when the first column was written by itself.
             return c.addColumn("lines", "isActive", "BOOL", "1", "") &&
                    c.addColumn("lines", "must", "INTEGER NOT NULL", "", "memo");
         }},
        {"a breadcrumb and a new table after columns were added to them",
         [](SchemaConnection& c) {
             // The breadcrumb's row goes into a table that was just given a column, and plain is
             // created under a name for which the column b may still be held.
             return c.addColumn("companySettings", "extra", "TEXT", "'q'", "") &&
                    c.dropBreadCrumb("cFormTemplatesNeedResaving") &&
                    c.addColumn("plain", "b", "INTEGER", "3", "") &&
                    c.createTable("plain", {"a TEXT", "z INTEGER"}, true) &&
                    c.exec("INSERT INTO plain VALUES ('n', 1)");
         }},
        {"values set where a column holds a text, on a table held for a rebuild, then that column read",
         [](SchemaConnection& c) {
             // setWhere changes the very column it matches on. Row 1 gets flag 1 and an empty
             // document, so its memo becomes '1'; row 2 has a NULL document, so its memo becomes
             // NULL. Row 3 keeps its memo.
             return c.addColumn("lines", "flag", "BOOL", "0", "memo") &&
                    c.setWhere("lines", {{"flag", "'1'"}, {"document", "''"}}, "document", "'INV-007'") &&
                    c.addColumn("lines", "isActive", "BOOL", "1", "") &&
                    c.exec("UPDATE lines SET memo = document || flag WHERE recNum < 3");
         }},
        {"a bit field split from a packed column",
         [](SchemaConnection& c) {
             // Code 6 is binary 00110, which gives low 2 and high 1; code 13 is 01101, which gives
             // low 1 and high 3. Row 3 has a NULL code.
             c.startBitfield();
             return c.addColumn("lines", "isActive", "BOOL", "1", "") &&
                    c.addBitColumn("lines", "low", 2, "code") && c.addBitColumn("lines", "high", 3, "code") &&
                    c.endBitfield("lines", "code");
         }},
    };
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.tf2009"));
    execute(base,
            QStringLiteral(
                "CREATE TABLE lines (recNum INTEGER PRIMARY KEY, document TEXT, code INTEGER, memo TEXT);"
                "CREATE INDEX lines_code ON lines (code);"
                "INSERT INTO lines VALUES (1, 'INV-007', 6, '007'), (2, NULL, 13, 'x'), (3, '12A', NULL, 7);"
                "CREATE TABLE plain (a TEXT);"
                "INSERT INTO plain VALUES ('p'), ('q'), ('r'); DELETE FROM plain WHERE a = 'q';"
                "CREATE TABLE gaps (a TEXT, k INTEGER);"
                "INSERT INTO gaps VALUES ('p', 1), ('q', 2), ('r', 3); DELETE FROM gaps WHERE a = 'q';"
                "CREATE TABLE companySettings (key TEXT, value INTEGER);"
                "INSERT INTO companySettings VALUES ('kept', 0)"));
    int n = 0;
    for (const auto& c : cases) {
        QString ways[2];
        bool ok[2] = {};
        // Pass 0 applies the changes one by one and is the reference; pass 1 gathers them.
        for (int gathered = 0; gathered < 2; ++gathered) {
            // The case number and the pass are in the name because QFile::copy does not overwrite
            // an existing file.
            ways[gathered] = dir.filePath(QStringLiteral("case%1-%2").arg(n).arg(gathered));
            ASSERT_TRUE(QFile::copy(base, ways[gathered]));
            QString reason;
            // The connection lives only inside this pass, so both files are closed when their
            // contents are compared below.
            auto connection = SchemaConnection::open(ways[gathered], &reason);
            ASSERT_TRUE(connection) << reason.toStdString();
            connection->gatherChanges(gathered == 1);
            // writeGathered is called in both passes, but not after a failed change. Its result
            // counts, since a gathered change may only fail once it is written.
            ok[gathered] = c.changes(*connection) && connection->writeGathered();
        }
        ++n;
        // Success is not demanded, only the same outcome in both passes, as one of the cases is
        // meant to be refused.
        EXPECT_EQ(ok[1], ok[0]) << c.what;
        EXPECT_EQ(fileContents(ways[1]), fileContents(ways[0])) << c.what;
    }
}

TEST_F(SchemaTables, CraftedNamesAndStatementsAreRefused) {
    // Several of these are legal for SQLite, such as a column without a type, a reference to
    // another table or an expression as default. The parser takes only the narrow form that a
    // rebuild can take apart and write again.
    const struct {
        const char* what;
        const char* sql;
    } refused[] = {
        {"a quoted name with a statement", "CREATE TABLE t (\"a; ATTACH 'x' AS y\" TEXT)"},
        {"a name with a quote", "CREATE TABLE t (a\"b TEXT)"},
        {"traits outside the list", "CREATE TABLE t (a TEXT REFERENCES other)"},
        {"an expression default", "CREATE TABLE t (a TEXT DEFAULT (random()))"},
        {"no traits", "CREATE TABLE t (a)"},
        {"a temporary table", "CREATE TEMP TABLE t (a TEXT)"},
        {"something after the list", "CREATE TABLE t (a TEXT) WITHOUT ROWID"},
    };
    for (const auto& row : refused) {
        // Both are made new for each row, so a reason left by an earlier row cannot pass for this
        // one's.
        TableDescription d;
        QString reason;
        EXPECT_FALSE(parseTableSql(QString::fromLatin1(row.sql), &d, &reason)) << row.what;
        EXPECT_FALSE(reason.isEmpty()) << row.what;
    }
    TableDescription d;
    // The counterpart to the refusals: several traits on one column, a negative number and a
    // quoted text as defaults are accepted, and the caller may pass no place for a reason.
    EXPECT_TRUE(
        parseTableSql("CREATE TABLE items (recNum INTEGER PRIMARY KEY NOT NULL, qty REAL DEFAULT -1.5, "
                      "note TEXT DEFAULT 'none')",
                      &d, nullptr));
    EXPECT_EQ(d.columnTraits.value("qty"), "REAL DEFAULT -1.5");
    // Names given by the caller are held to the same rule as names read from a file.
    EXPECT_FALSE(c->addColumn("accounts", "x\"y", "TEXT", "", ""));

    // The connection runs one statement at a time, and no schema change but the toolkit's own.
    QString reason;
    // A failure stays with its connection, so each check opens its own; otherwise a later
    // statement could be refused just for an earlier one. The temporary closes at the end of its
    // statement.
    auto fresh = [&] { return SchemaConnection::open(path, &reason); };
    // The first statement alone would be valid, so the refusal is due to the second one.
    EXPECT_FALSE(fresh()->exec("UPDATE accounts SET name = 'x'; DROP TABLE accounts"));
    EXPECT_FALSE(fresh()->exec("ATTACH DATABASE '/tmp/elsewhere.db' AS other"));
    EXPECT_FALSE(fresh()->exec("CREATE TABLE sneaky (a TEXT)"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/elsewhere.db"));
    EXPECT_EQ(column("SELECT count(*) FROM accounts"), QVariantList{"2"});

    // A file with a trigger or a view is not taken at all.
    c.reset();
    // Plain SQLite is used because the toolkit would not create the view. The fixture's connection
    // is gone by now, so column() cannot be called from here on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sql(db, "CREATE VIEW v AS SELECT * FROM accounts");
    sqlite3_close(db);
    // This call also fills reason, which the next line reads.
    EXPECT_FALSE(fresh());
    EXPECT_TRUE(reason.contains("triggers or views"));
}

} // namespace
