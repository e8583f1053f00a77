// Upgrade steps over small files holding the tables each step touches: descriptions joined, packed
// fields split, record numbers repaired, record numbers shifted, documentNum recomputed only when due.

#include "support/ConvertFixtures.h"
#include "support/SchemaFixture.h"

#include "convert/conversion/SchemaUpdater.h"
#include "support/TestPaths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace converttest;
using namespace convert;

namespace {

// Each test builds small files with file(), upgrades them in place with run() and reads them back
// with rows() or joined(). The helpers open and close their own connections, so none is left open
// while the updater works on a file.
class SchemaSteps : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // directory to write in.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // A file of the version with the tables given as statements.
    QString file(int version, const char* statements) {
        // The counter gives each call a new name, steps1, steps2 and so on, so one test can hold
        // several files at once.
        const QString path = dir.filePath(QStringLiteral("steps%1.tf2009").arg(++files));
        // The version record is written first and the statements run on top of it. They can
        // therefore meet tables that are already there, which is why one test drops accounts
        // before creating its own.
        writeSchemaFile(path, {{version, QStringLiteral("2009-01-01T00:00:00+0000")}});
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        sql(db, statements);
        sqlite3_close(db);
        return path;
    }
    // Source and target are the same path, so the steps change the file itself. The EXPECT reports
    // the updater's message but cannot stop the calling test; callers wrap the returned value in
    // ASSERT_TRUE for that.
    bool run(const QString& path, int first, int last) {
        SchemaUpdater updater(path, path);
        QString error;
        const bool ok = updater.runStepsInPlace(first, last, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    // Only the first column of each row is read, so queries glue their columns together with ||.
    // In SQL a NULL operand makes the whole result NULL, which arrives here as an empty string;
    // queries that expect NULLs use ifnull or typeof.
    QStringList rows(const QString& path, const char* query) {
        QStringList out;
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        // If the query does not compile, s stays null. Stepping a null statement returns an error
        // code and finalizing it does nothing, so the result is an empty list beside the reported
        // failure.
        EXPECT_EQ(sqlite3_prepare_v2(db, query, -1, &s, nullptr), SQLITE_OK) << query << sqlite3_errmsg(db);
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }

    // Puts the rows on one line, separated by spaces, so that a whole table is compared with one
    // literal and a mismatch prints as readable text.
    std::string joined(const QString& path, const char* query) {
        return rows(path, query).join(QLatin1Char(' ')).toStdString();
    }

    QTemporaryDir dir;
    int files = 0;
};

// The four rows cover the cases of the join: all lines filled, trailing lines empty, only the
// first filled, and a gap in the middle. Trailing empty lines add no line break, but a gap keeps
// its own: 'a', '', 'c' gives a||c. A NULL line counts as empty, so 'p', NULL, 'r' gives p||r.
TEST_F(SchemaSteps, DescriptionLinesAreJoined) {
    const QString f =
        file(73, "CREATE TABLE items (recNum INTEGER PRIMARY KEY, desc0 TEXT, desc1 TEXT, desc2 TEXT, "
                 "purchaseDesc0 TEXT, purchaseDesc1 TEXT, purchaseDesc2 TEXT);"
                 "INSERT INTO items VALUES (1, 'a', 'b', 'c', 'p', '', ''), (2, 'a', 'b', '', 'p', 'q', ''),"
                 "(3, 'a', '', '', '', '', ''), (4, 'a', '', 'c', 'p', NULL, 'r')");
    ASSERT_TRUE(run(f, 74, 74));
    // Line breaks are shown as | to keep the literals readable. Row 3 expects "a/", which also
    // proves that a description with no lines ends as empty text: a NULL would have blanked the
    // whole row.
    EXPECT_EQ(
        rows(f,
             "SELECT replace(desc, char(10), '|') || '/' || replace(purchaseDesc, char(10), '|') FROM items "
             "ORDER BY recNum"),
        QStringList({"a|b|c/p", "a|b/p|q", "a/", "a||c/p||r"}));
    // The exact column list shows that the numbered columns are gone as well as that the joined
    // ones exist.
    EXPECT_EQ(rows(f, "SELECT group_concat(name) FROM pragma_table_info('items')"),
              QStringList{"recNum,desc,purchaseDesc"});
}

TEST_F(SchemaSteps, PackedFieldsAreSplit) {
    // 501 is 21 + 15 * 32, so the lowest five bits hold type 21 and the bits from the sixth on
    // hold special 15. In the second row 16384, 32768 and 65536 are bits 14, 15 and 16, the three
    // flags isReimb, isOneLine and deleted.
    const QString f = file(66, "DROP TABLE accounts; CREATE TABLE accounts (recNum INTEGER PRIMARY KEY, bits "
                               "INTEGER, updateCount INTEGER);"
                               "INSERT INTO accounts VALUES (1, 501, 0), (2, 16384 + 32768 + 65536, 0)");
    ASSERT_TRUE(run(f, 67, 67));
    EXPECT_EQ(rows(f, "SELECT type || ',' || special || ',' || subLevel || ',' || isReimb || ',' || "
                      "isOneLine || ',' || "
                      "deleted FROM accounts ORDER BY recNum"),
              QStringList({"21,15,0,0,0,0", "0,0,0,1,1,1"}));
    // The packed column must not survive the split, or the same facts would be stored twice.
    EXPECT_TRUE(rows(f, "SELECT name FROM pragma_table_info('accounts') WHERE name = 'bits'").isEmpty());

    // 536870912 is bit 29 alone. 8190 is bits 1 to 12, which is 4095 * 2: the twelve bits above
    // the lowest one, all set.
    const QString pay = file(92, "CREATE TABLE payItems (recNum INTEGER PRIMARY KEY, bits INTEGER);"
                                 "INSERT INTO payItems VALUES (1, 536870912), (2, 8190)");
    SchemaUpdater updater(pay, pay);
    QString error;
    // The payroll items' split alone, as step 199 makes it.
    ASSERT_TRUE(updater.runStepsInPlace(0, 0, &error));
    auto db = SchemaConnection::open(pay, &error);
    ASSERT_TRUE(db);
    // The calls below pass a width but no offset, so a field's position follows from the widths
    // before it. startBitfield has to come first, and the order of the list is part of the format:
    // swapping or resizing an entry moves the fields after it.
    db->startBitfield();
    // The widths add up to 30. adjustGross takes bit 0, taxEffects bits 1 to 12, special bits 16
    // to 23, and tfdeleted comes last at bit 29.
    for (const auto& [name, bits] : std::initializer_list<std::pair<const char*, int>>{{"adjustGross", 1},
                                                                                       {"taxEffects", 12},
                                                                                       {"basedOnQuantity", 1},
                                                                                       {"FUTA_credit", 1},
                                                                                       {"limitIsAnnual", 1},
                                                                                       {"special", 8},
                                                                                       {"isEmployeeRec", 1},
                                                                                       {"isStateRec", 1},
                                                                                       {"paidByCompany", 1},
                                                                                       {"paidByEmployee", 1},
                                                                                       {"isLocalTax", 1},
                                                                                       {"tfdeleted", 1}})
        ASSERT_TRUE(db->addBitColumn("payItems", name, bits, "bits"));
    // Lets go of the connection before rows() opens the file through another one.
    db.reset();
    // Row 1 sets only the last field and row 2 only the second, so a wrong width between them
    // would show up in tfdeleted.
    EXPECT_EQ(rows(pay, "SELECT tfdeleted || ',' || taxEffects FROM payItems ORDER BY recNum"),
              QStringList({"1,0", "0,4095"}));
}

// Step 91 gives a number above the limit the next one after the highest valid number. Here
// 60000000 becomes 3, since 2 is the highest that is valid, and the link's mOne must follow to 3
// while its mTwo, already valid, stays 2.
TEST_F(SchemaSteps, RecordNumbersAboveTheLimitAreRenumberedWithTheirReferences) {
    const char* tables =
        "CREATE TABLE masters (recNum INTEGER, firstTarg INTEGER);"
        "CREATE TABLE targs (recNum INTEGER, master INTEGER, thisTarg INTEGER, nextTarg INTEGER);"
        "CREATE TABLE memTxnMasters (recNum INTEGER, firstTarg INTEGER);"
        "CREATE TABLE memTxnTargs (recNum INTEGER, master INTEGER, thisTarg INTEGER, nextTarg INTEGER);"
        "CREATE TABLE links (recNum INTEGER, mOne INTEGER, mTwo INTEGER, tOne INTEGER, tTwo INTEGER, "
        "sibling INTEGER);"
        "CREATE TABLE activities (recNum INTEGER);";
    const QString f =
        file(90, (QByteArray(tables) + "INSERT INTO masters VALUES (1, 0), (2, 0), (60000000, 0);"
                                       "INSERT INTO links VALUES (1, 60000000, 2, 0, 0, 0);")
                     .constData());
    ASSERT_TRUE(run(f, 91, 91));
    EXPECT_EQ(rows(f, "SELECT recNum FROM masters ORDER BY recNum"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(rows(f, "SELECT mOne || ',' || mTwo FROM links"), QStringList{"3,2"});

    // With no number above the limit the step has nothing to repair. Matching rows are not enough
    // here: the file's digest must also be the same as before the run.
    const QString clean =
        file(90, (QByteArray(tables) + "INSERT INTO masters VALUES (1, 0), (2, 0);").constData());
    // Taken before the run, because the step works on this same file.
    const FileState before = stateOf(clean);
    ASSERT_TRUE(run(clean, 91, 91));
    EXPECT_EQ(rows(clean, "SELECT recNum FROM masters ORDER BY recNum"), QStringList({"1", "2"}));
    EXPECT_EQ(stateOf(clean).digest, before.digest);
}

// The same step 87 runs on each file, so what decides is the version recorded in the file, not the
// range of steps asked for. Only the file of version 86 is recomputed, from 'INV-0042' to 42. The
// stored 0 is deliberately not the number in the text, so a skipped recompute can be told from a
// done one.
TEST_F(SchemaSteps, DocumentNumbersAreRecomputedOnlyWhenDue) {
    const char* tables =
        "CREATE TABLE targs (recNum INTEGER, document TEXT, documentNum INTEGER);"
        "CREATE TABLE memTxnTargs (recNum INTEGER, document TEXT, documentNum INTEGER);"
        "CREATE TABLE fiAccountSettings (bankOrg TEXT, recNum INTEGER PRIMARY KEY);"
        "CREATE TABLE formTemplate (recNum INTEGER PRIMARY KEY, locked INTEGER, useCount INTEGER);"
        "INSERT INTO targs VALUES (1, 'INV-0042', 0)";
    for (const int version : {84, 86, 87}) {
        SCOPED_TRACE(version);
        const QString f = file(version, tables);
        SchemaUpdater updater(f, f);
        QString error;
        ASSERT_TRUE(updater.runStepsInPlace(87, 87, &error)) << error.toStdString();
        EXPECT_EQ(rows(f, "SELECT documentNum FROM targs"), QStringList{version == 86 ? "42" : "0"});
    }
}

// Step 90 adds six columns to the headers with their defaults set together, step 89 sets a default and six
// texts of the names in one pass, and step 85 fills documentNum while it copies the lines: every row keeps
// each value it had, with its storage class.
TEST_F(SchemaSteps, ColumnsAddedTogetherKeepEveryRowsValues) {
    const QString f =
        file(89, "CREATE TABLE masters (recNum INTEGER PRIMARY KEY, fiAccountType TEXT, amount REAL, "
                 "memo TEXT, data BLOB);"
                 "INSERT INTO masters VALUES (1, 'DoNotMatch', 1.5, 'a', x'00ff');"
                 "INSERT INTO masters VALUES (2, 'Checking', NULL, '', NULL);"
                 "INSERT INTO masters VALUES (3, NULL, -7, 'c''d', x'');");
    // Row 1 is left out because the step changes it. typeof stands beside the values so that NULL,
    // empty text and an empty blob cannot pass for one another. memo has no ifnull, so rows read
    // by this query need a memo that is not NULL.
    const char* before =
        "SELECT group_concat(typeof(fiAccountType) || ':' || ifnull(fiAccountType, '-') || '/' || "
        "typeof(amount) || ':' || ifnull(amount, '-') || '/' || typeof(memo) || ':' || memo || "
        "'/' || typeof(data) || ':' || ifnull(hex(data), '-'), ';') FROM masters WHERE recNum <> 1 "
        "ORDER BY recNum";
    // Has to be read before the step, which overwrites the file in place.
    const QStringList kept = rows(f, before);
    ASSERT_TRUE(run(f, 90, 90));
    EXPECT_EQ(rows(f, before), kept);
    EXPECT_EQ(rows(f, "SELECT group_concat(name) FROM pragma_table_info('masters')"),
              QStringList{"recNum,fiAccountType,amount,memo,data,doNotMatch,doNotMatch2,fiAccountType2,"
                          "fiAccountNumber2,fiBID2,fiTID2"});
    // In row 1 the text 'DoNotMatch' turns into doNotMatch = 1 and fiAccountType becomes empty
    // text, not NULL, which would print as "-". The other rows get 0 and keep their type, row 3
    // its NULL. The -7 reads as -7.0 because the column is REAL.
    EXPECT_EQ(
        joined(f, "SELECT recNum || ':' || typeof(doNotMatch) || doNotMatch || ',' || typeof(doNotMatch2) || "
                  "doNotMatch2 || ',' || typeof(fiAccountType2) || typeof(fiTID2) || ',' || "
                  "ifnull(fiAccountType, '-') || ',' || ifnull(amount, '-') FROM masters ORDER BY recNum"),
        "1:integer1,integer0,nullnull,,1.5 2:integer0,integer0,nullnull,Checking,- "
        "3:integer0,integer0,nullnull,-,-7.0");

    // The two rows start the six UUID columns as text, blob, empty and NULL. After step 89 each is
    // of type text, and the two whose values are printed, nameUUID and addressUUID1, are empty
    // even where they held 'u1' and x'01'. name and balance must come through untouched.
    const QString n =
        file(88, "CREATE TABLE names (recNum INTEGER PRIMARY KEY, name TEXT, nameUUID TEXT, emailUUID TEXT, "
                 "groupUUID TEXT, mainPhoneUUID TEXT, addressUUID0 TEXT, addressUUID1 BLOB, balance REAL);"
                 "INSERT INTO names VALUES (1, 'Ann', 'u1', NULL, 'g', '', 'a0', x'01', 2.5);"
                 "INSERT INTO names VALUES (2, NULL, NULL, 'e', NULL, 'p', NULL, NULL, NULL);");
    ASSERT_TRUE(run(n, 89, 89));
    EXPECT_EQ(
        joined(
            n,
            "SELECT recNum || ':' || ifnull(name, '-') || ',' || typeof(shouldSync) || shouldSync || ',' || "
            "typeof(nameUUID) || typeof(emailUUID) || typeof(groupUUID) || typeof(mainPhoneUUID) || "
            "typeof(addressUUID0) || typeof(addressUUID1) || nameUUID || addressUUID1 || ',' || "
            "ifnull(balance, '-') FROM names ORDER BY recNum"),
        "1:Ann,integer0,texttexttexttexttexttext,2.5 2:-,integer0,texttexttexttexttexttext,-");

    // SQLite stores values by type, not strictly by column, so an INTEGER document column can hold
    // text, a real or a blob. The five rows of targs cover these along with an integer and NULL.
    const QString g =
        file(84, "CREATE TABLE targs (recNum INTEGER PRIMARY KEY, document INTEGER, amount REAL);"
                 "CREATE TABLE memTxnTargs (recNum INTEGER PRIMARY KEY, document INTEGER);"
                 "CREATE TABLE auditTargets (recNum INTEGER PRIMARY KEY, document TEXT);"
                 "INSERT INTO targs VALUES (1, 123, 2.25), (2, 'INV-0042', NULL), (3, NULL, 0), "
                 "(4, 12.5, -1), (5, x'41', 3);"
                 "INSERT INTO memTxnTargs VALUES (1, 'M-7');"
                 "INSERT INTO auditTargets VALUES (1, '55');");
    ASSERT_TRUE(run(g, 85, 85));
    // documentNum stands right after recNum. ALTER TABLE can only append a column, so this place
    // depends on the table being built anew and its rows copied.
    EXPECT_EQ(rows(g, "SELECT group_concat(name) FROM pragma_table_info('targs')"),
              QStringList{"recNum,documentNum,document,amount"});
    // documentNum comes from the digits at the end of the text: 123 gives 123, 'INV-0042' gives
    // 42, and 12.5 gives 5 because the point ends the run. NULL and the blob give 0. Numbers in
    // document become text (hex 313233 is "123"), while NULL and the blob keep their storage
    // class.
    EXPECT_EQ(
        joined(g, "SELECT recNum || ':' || typeof(documentNum) || documentNum || ',' || typeof(document) || "
                  "ifnull(hex(document), '-') || ',' || typeof(amount) || ifnull(amount, '') FROM targs "
                  "ORDER BY recNum"),
        "1:integer123,text313233,real2.25 2:integer42,text494E562D30303432,null 3:integer0,null,real0.0 "
        "4:integer5,text31322E35,real-1.0 5:integer0,blob41,real3.0");
    EXPECT_EQ(rows(g, "SELECT documentNum || ',' || document FROM memTxnTargs"), QStringList{"7,M-7"});
    // auditTargets goes the other way: its text '55' becomes an integer.
    EXPECT_EQ(rows(g, "SELECT typeof(document) || document FROM auditTargets"), QStringList{"integer55"});
}

// recNum is a primary key, and SQLite checks it row by row during an UPDATE, so adding 1 directly
// could move row 1 onto the existing row 2. Going up by 200000 and back by 199999 takes 1 through
// 200001 to 2. This needs the old numbers to lie well below 200000, so that the two ranges never
// overlap.
TEST_F(SchemaSteps, MemorizedWindowsAreShiftedUpByOne) {
    const QString f = file(92, "CREATE TABLE memorizedWindows (recNum INTEGER PRIMARY KEY, commandBlob BLOB);"
                               "INSERT INTO memorizedWindows VALUES (1, NULL), (2, NULL), (3, NULL)");
    auto db = [&] {
        QString error;
        return SchemaConnection::open(f, &error);
    }();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec("UPDATE memorizedWindows SET recNum=recNum + 200000"));
    ASSERT_TRUE(db->exec("UPDATE memorizedWindows SET recNum=recNum - 199999"));
    db.reset();
    EXPECT_EQ(rows(f, "SELECT recNum FROM memorizedWindows ORDER BY recNum"), QStringList({"2", "3", "4"}));
}

} // namespace

namespace {

// The fixture's schema-60 file, upgraded through every step to 199.
TEST(SchemaChain, AFileOfSchema60RunsEveryStepTo199) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Acme.tf2006"));
    schemafixture::Options options;
    options.version = 60;
    QString error;
    ASSERT_TRUE(schemafixture::write(source, options, &error)) << error.toStdString();
    ASSERT_EQ(classifyDocument(source), kOlderSchemaFile);
    // The whole state of the source is recorded, to prove further down that the upgrade wrote only
    // to the copy.
    const FileState before = stateOf(source);
    const QString copy = dir.filePath(QStringLiteral("copy"));
    SchemaUpdater updater(source, copy);
    updater.run();
    // run() gives no result to test; success is read from isCancelled() and the reason from
    // getErrorOut().
    ASSERT_FALSE(updater.isCancelled()) << updater.getErrorOut().localizedFailureReason().toStdString();
    EXPECT_EQ(stateOf(source), before);
    EXPECT_EQ(classifyDocument(copy), kSchema199File);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // Like SchemaSteps::rows, but on the one connection that stays open for the checks below.
    auto rows = [db](const char* query) {
        QStringList out;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, query, -1, &s, nullptr), SQLITE_OK) << query << sqlite3_errmsg(db);
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    };
    // Also compares indexes with their tables, so an index left behind by a rebuilt table would be
    // found. A sound file gives the single row "ok".
    EXPECT_EQ(rows("PRAGMA integrity_check"), QStringList{"ok"});
    // The inner query takes the last seven columns from the end backwards, so the list reads in
    // reverse: in the table type comes first and fiSettingsRecNum last.
    EXPECT_EQ(
        rows("SELECT group_concat(name) FROM (SELECT name FROM pragma_table_info('accounts') ORDER BY cid "
             "DESC LIMIT 7)"),
        QStringList{"fiSettingsRecNum,tfdeleted,isOneLine,isReimb,subLevel,special,type"});
    EXPECT_EQ(rows("SELECT type || ',' || special || ',' || subLevel FROM accounts WHERE recNum = 9"),
              QStringList{"21,15,0"});
    EXPECT_EQ(rows("SELECT replace(desc, char(10), '|') FROM items"), QStringList{"a|b|c"});
    // The header above the limit follows the highest valid number of all six tables (line 6).
    EXPECT_EQ(rows("SELECT recNum FROM masters ORDER BY recNum"), QStringList({"1", "2", "7"}));
    // The link and the line that pointed to the renumbered header must now name 7, or they would
    // point to a header that no longer exists.
    EXPECT_EQ(rows("SELECT mOne FROM links"), QStringList{"7"});
    EXPECT_EQ(rows("SELECT master FROM targs WHERE recNum = 5"), QStringList{"7"});
    EXPECT_EQ(rows("SELECT documentNum FROM targs ORDER BY recNum"),
              QStringList({"42", "0", "12", "0", "7", "0"}));
    EXPECT_EQ(rows("SELECT tfdeleted FROM payItems"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT recNum FROM memorizedWindows ORDER BY recNum"), QStringList({"2", "3", "4"}));
    // Tagged big-endian in front of the old encoded form.
    EXPECT_TRUE(
        rows("SELECT hex(commandBlob) FROM memorizedWindows ORDER BY recNum").value(0).startsWith("4201"));
    // The slash with nothing after it stands for empty text. Had fiAccountType become NULL, the
    // row would read as an empty string and fail.
    EXPECT_EQ(rows("SELECT doNotMatch || '/' || fiAccountType FROM masters WHERE recNum = 1"),
              QStringList{"1/"});
    EXPECT_EQ(rows("SELECT notePad FROM names ORDER BY recNum"), QStringList({"1", "2"}));
    EXPECT_EQ(rows("SELECT key FROM companySettings ORDER BY key"),
              QStringList({"cAppPackageContainsNewTemplates", "cDidAddTemplateRecNumToMastersTable",
                           "cDidUpdatePreviousVersionSchemaKey", "cEstimateTemplatesNeedFixing",
                           "cFormTemplatesNeedResaving", "cSalesReceiptTemplatesNeedFixing"}));
    EXPECT_TRUE(rows("SELECT name FROM pragma_table_info('names') WHERE name = 'updateCount'").isEmpty());
    EXPECT_EQ(rows("SELECT group_concat(name) FROM pragma_table_info('formTemplate')"),
              QStringList{"recNum,templateType,templateName,xmlData,PDFImage"});
    EXPECT_EQ(rows("SELECT count(*) FROM payItemYTDBLOBs WHERE recNum = 0"), QStringList{"0"});
    sqlite3_close(db);
}

// The chain writes the changes of several steps to one table together; every version's file must end as
// the steps run one at a time leave it, row for row, with the same layout and indexes.
TEST(SchemaChain, TheChainLeavesWhatTheStepsOneAtATimeLeave) {
    // Each version's file is upgraded twice from the same source, once by run() into a new file
    // and once by single steps on a copy, and the two results are compared.
    QTemporaryDir dir;
    for (const int version : schemafixture::versions()) {
        // 199 is already the schema the chain ends at, and the loop below needs a version whose
        // successor is a step to begin with.
        if (version == schemafixture::kNoHistory || version == 199)
            continue;
        const QString source = dir.filePath(QStringLiteral("v%1.tf2009").arg(version));
        schemafixture::Options options;
        options.version = version;
        options.extraNames = 3;
        options.extraTransactions = 12;
        QString error;
        ASSERT_TRUE(schemafixture::write(source, options, &error)) << error.toStdString();
        const QString chained = source + QStringLiteral(".chained");
        SchemaUpdater updater(source, chained);
        updater.run();
        ASSERT_FALSE(updater.isCancelled()) << version;
        const QString stepped = source + QStringLiteral(".stepped");
        // QFile::copy does not overwrite and returns false if the target exists, so the stepped
        // file is sure to start as a fresh copy of the source.
        ASSERT_TRUE(QFile::copy(source, stepped));
        for (int n = version + 1; n <= SchemaUpdater::toSchemaNumber(); ++n) {
            // A new updater for each number sees only what the step before left on disk, so
            // changes of several steps cannot be written together. A file of version 90, for
            // instance, gets step 91 and then step 92 in separate runs.
            SchemaUpdater one(stepped, stepped);
            ASSERT_TRUE(one.runStepsInPlace(n, n, &error)) << n << ": " << error.toStdString();
        }
        auto got = fileContents(chained, {QStringLiteral("schemaHistory")});
        // sqlite_stat1 holds the query planner's statistics, which ANALYZE writes, and no company
        // data. It is removed from the chained side only, so the comparison expects the stepped
        // file to have none.
        got.erase(QStringLiteral("sqlite_stat1"));
        // An EXPECT lets the loop go on to the remaining versions after a mismatch, while the
        // ASSERTs above end the test at the first failure.
        EXPECT_EQ(got, fileContents(stepped, {QStringLiteral("schemaHistory")}))
            << "from version " << version;
    }
}

} // namespace
