// Verify Data and Rebuild Data on a company made by the program's own start-up, damaged by hand with SQL
// on its file, and run from the File menu's two commands.

#include "maintenance/Verify.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "core/base/SystemMetrics.h"
#include "core/base/WindowGlue.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "payroll/items/EmpData.h"
#include "payroll/items/PayItemList.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "records/SpecialAccounts.h"
#include "store/Model.h"
#include "store/Store.h"
#include "support/ProgramCompany.h"
#include "support/Screenshot.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include <sqlite3.h>

namespace {

using maintenance::BackupOutcome;
using maintenance::TFVerify;

// Every test here works on an open company. Damage is done either with damage, which runs SQL on
// the open store, or with damageClosedFile, which closes the company, changes its file and opens
// it again. The outcome of a run is then read in three places: the alerts through shownTexts, the
// log through debugLog, and the stored rows through scalar and text.
class VerifyTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // The log is kept under the test's own folder, so counts of its lines are not upset by
        // runs of other tests.
        DebugSetLogsFolder(dir.filePath(QStringLiteral("logs")));
        // Takes the place of the backup panel: it counts how often a rebuild asked for a backup
        // and gives the answer the test has set in backupAnswer. Runs that do not ask leave the
        // count alone.
        maintenance::verifyServices().backup = [this] {
            ++backups;
            return backupAnswer;
        };
    }
    void TearDown() override {
        // The services and the modifier source are global and may hold functions that point into
        // this fixture or into a test's locals, so they are cleared before the company is closed.
        maintenance::verifyServices() = {};
        SetModifierSource({});
        ProgramCompanyBase::TearDown();
    }

    // Asks for the current document at each call. The company must be open, and a reference must
    // not be kept across damageClosedFile, which closes the document and opens another.
    store::Store& st() { return *TFCompanyFileDoc::currentCompanyDoc()->store(); }
    // Runs SQL on the company file as a hand would; false when it failed.
    bool damage(const QByteArray& sql) {
        store::Error error;
        const bool ok = st().exec(sql, &error);
        EXPECT_TRUE(ok) << error.description().toStdString();
        return ok;
    }
    // The first column of the first row as a number. A failed statement and an empty result both
    // give -1, while SQLite reads a NULL column as 0; tests use that 0 to mean that a line names
    // no account.
    qint64 scalar(const QByteArray& sql) {
        store::Error error;
        store::Store::Stmt s = st().prepare(sql, &error);
        EXPECT_TRUE(bool(s)) << error.description().toStdString();
        return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -1;
    }
    // The first column of all rows, joined by line ends. On a sound file integrity_check gives the
    // single row "ok", and foreign_key_check gives no row and so an empty string.
    QString pragma(const char* name) {
        store::Error error;
        store::Store::Stmt s = st().prepare(QByteArray("PRAGMA ") + name, &error);
        QStringList rows;
        while (s && sqlite3_step(s.get()) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        return rows.join(QLatin1Char('\n'));
    }
    // Two accounts whose parent names a row that is not there.
    void breakTwoAccounts() {
        ASSERT_NE(addAccount("Savings", 0), 0);
        // The lowest and the highest key must belong to different rows. With one account both
        // updates would hit it and there would be one break, not the two that the tests count.
        ASSERT_GE(scalar("SELECT COUNT(*) FROM ZACCOUNTS"), 2);
        ASSERT_TRUE(damage(
            "UPDATE ZACCOUNTS SET ZPARENTMO = 900001 WHERE Z_PK = (SELECT MIN(Z_PK) FROM ZACCOUNTS);"
            "UPDATE ZACCOUNTS SET ZPARENTMO = 900002 WHERE Z_PK = (SELECT MAX(Z_PK) FROM ZACCOUNTS);"));
    }
    // An account without a parent is sound, so NULL is left out; what is counted is a parent key
    // that no account row has.
    qint64 danglingParents() {
        return scalar("SELECT COUNT(*) FROM ZACCOUNTS WHERE ZPARENTMO IS NOT NULL AND ZPARENTMO NOT IN "
                      "(SELECT Z_PK FROM ZACCOUNTS)");
    }
    qint64 versionEntries() { return scalar("SELECT COUNT(*) FROM ZFILEHISTORY"); }
    // The whole log up to now, or an empty string when there is no file yet. A test that wants one
    // run's lines notes the size before the run and takes the part after it.
    QString debugLog() {
        QFile f(DebugLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The texts of the alerts shown since the last call.
    QStringList shownTexts() {
        // Message and informative text are joined, so a test need not know which of the two
        // carries a phrase. The list is emptied as it is read, so some tests call this just to
        // drop the alerts of a run.
        QStringList texts;
        for (const AlertRequest& a : alerts.shown)
            texts << a.message + QLatin1Char('|') + a.informativeText;
        alerts.shown.clear();
        return texts;
    }
    static bool shows(const QStringList& texts, int16_t group, uint16_t index) {
        // The phrase is looked up by group and index, so a test does not depend on its wording.
        // The indexes must name a string that exists, since an empty one would be found in every
        // text.
        const QString wanted = GetIndNSString(group, index);
        for (const QString& t : texts)
            if (t.contains(wanted))
                return true;
        return false;
    }
    // Runs a command by its handler's name, as the menu would, and then lets the event loop turn.
    // The argument goes to the handler as it is; the rebuilds that look for a history entry pass
    // 7.
    void runMenu(const char* handler, int32_t argument = 0) {
        ASSERT_TRUE(MenuCommandHandlers::shared().run(QString::fromLatin1(handler), argument)) << handler;
        programtest::turn();
    }

    // A header or line made by hand under a fresh record number; its number.
    uint32_t insertRow(const char* table, const char* entity, const QByteArray& columns,
                       const QByteArray& values) {
        // The number is taken from the program's own counter and the counter moved on before the
        // row is written, so the row is not itself a damaged record number. Both columns and
        // values must begin with a comma, because they continue lists already begun. A failed
        // insert gives 0, and its number stays used up.
        const uint32_t rec = PeekNextRecNum();
        SetNextRecNum(rec + 1);
        const QByteArray sql = QByteArray("INSERT INTO ") + table + " (Z_ENT, Z_OPT, ZRECNUM" + columns +
                               ") VALUES ((SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = '" + entity +
                               "'), 1, " + QByteArray::number(rec) + values + ");";
        return damage(sql) ? rec : 0;
    }
    // A header and its chain of lines (views given), each line of no amount; the header's number.
    uint32_t insertTransaction(uint32_t transNum, std::vector<int16_t> views = {5}) {
        const uint32_t header =
            insertRow("ZMASTERS", "masters", ", ZTRANSNUM", ", " + QByteArray::number(transNum));
        const QByteArray ofHeader =
            "(SELECT Z_PK FROM ZMASTERS WHERE ZRECNUM = " + QByteArray::number(header) + ")";
        // Read after the header was written, so it is the number that insertRow will give to the
        // first line; the next numbers are worked out from it before those lines exist.
        const uint32_t first = PeekNextRecNum();
        for (size_t i = 0; i < views.size(); ++i) {
            const uint32_t next = i + 1 < views.size() ? first + uint32_t(i) + 1 : 0;
            insertRow("ZTARGS", "targs", ", ZVIEW, ZMASTERMO, ZISSOURCE, ZNEXTTARG, ZAMOUNT",
                      ", " + QByteArray::number(views[i]) + ", " + ofHeader + ", " + (i == 0 ? "1" : "0") +
                          ", " + QByteArray::number(next) + ", '0'");
        }
        // The header names its first line by row key and not by record number, so this can be done
        // just after the line has been inserted.
        damage("UPDATE ZMASTERS SET ZFIRSTTARGMO = (SELECT Z_PK FROM ZTARGS WHERE ZRECNUM = " +
               QByteArray::number(first) + ") WHERE ZRECNUM = " + QByteArray::number(header) + ";");
        return header;
    }
    std::vector<qint64> transNumbers() {
        std::vector<qint64> numbers;
        store::Error error;
        // Ordered by record number, which is the order the test inserted them in, so the result
        // can be compared with the case's list place by place.
        store::Store::Stmt s = st().prepare("SELECT ZTRANSNUM FROM ZMASTERS ORDER BY ZRECNUM", &error);
        while (s && sqlite3_step(s.get()) == SQLITE_ROW)
            numbers.push_back(sqlite3_column_int64(s.get(), 0));
        return numbers;
    }

    // Closes the company, damages its file with SQL the way a hand with sqlite3 would, and opens it again.
    bool damageClosedFile(const QByteArray& sql) {
        // The company has to be closed first: the change is made through a connection of its own,
        // and the program must read the damaged rows anew and not go on with what it holds in
        // memory.
        if (!QueryCloseSystem(false, false, false))
            return false;
        programtest::turn();
        sqlite3* db = nullptr;
        // Opened for reading and writing but without the flag that creates a file, so a wrong path
        // fails here and does not leave an empty database behind.
        bool ok = sqlite3_open_v2(companyFile().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                  SQLITE_OK;
        char* message = nullptr;
        ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK;
        // SQLite sets the message when the statement fails; when the open itself failed there is
        // none, and the text comes from the connection.
        EXPECT_TRUE(ok) << (message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        sqlite3_close(db);
        // The company is opened again even when the SQL failed, so that the rest of the test and
        // the teardown find one. Opening goes on over several turns of the event loop.
        program.delegate().applicationOpenFile(companyFile());
        for (int i = 0; i < 4; ++i)
            programtest::turn();
        return ok && TFCompanyFileDoc::currentCompanyDoc() != nullptr;
    }
    // Names of type 2, the employees, are written with 3 as the second argument of write, and
    // names of other types with 0. The answer is the record number, which the tests expect to be
    // above 0.
    static int16_t addName(const char* name, int16_t type, const char* initials = "") {
        Name n(type);
        n.name = QString::fromLatin1(name);
        n.initials = QString::fromLatin1(initials);
        return write(gpNameList(), type == 2 ? 3 : 0, n);
    }
    // Like scalar, but the value as text. A failed statement, no row and a NULL all give an empty
    // string, so a query that must tell them apart has to use ifnull.
    QString text(const QByteArray& sql) {
        store::Error error;
        store::Store::Stmt s = st().prepare(sql, &error);
        return s && sqlite3_step(s.get()) == SQLITE_ROW
                   ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)))
                   : QString();
    }

    int backups = 0;
    // The first value says that a backup was made, the second that the user cancelled. Thus
    // {false, true} is a cancelled file dialog and {false, false} a backup that failed.
    BackupOutcome backupAnswer{true, false};
};

TEST_F(VerifyTest, BothCommandsRunFromTheMenuOnASoundFile) {
    runMenu("TFVerify");
    QStringList texts = shownTexts();
    // In these tests string 16 of group 5100 is what a verify says of a sound file, and string 171
    // of group 2000 what it says when it found damage.
    EXPECT_TRUE(shows(texts, 5100, 16)) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(shows(texts, 2000, 171));
    EXPECT_TRUE(debugLog().contains(QStringLiteral("Verify Completed")));

    const qint64 before = versionEntries();
    runMenu("TFVerifyFix", 7);
    texts = shownTexts();
    // From the menu the rebuild asks for a backup, once. String 12 is the note shown before it and
    // string 22 the message that the file was rebuilt.
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(shows(texts, 5100, 12));
    EXPECT_TRUE(shows(texts, 5100, 22));
    EXPECT_EQ(versionEntries(), before + 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZFILEHISTORY WHERE ZVERSION = 'Rebuilt data'"), 1);
}

TEST_F(VerifyTest, ABrokenRelationshipStopsAVerifyAndARebuildCutsBoth) {
    breakTwoAccounts();
    // Each run uses a TFVerify of its own, here and in the tests below, so nothing a run found is
    // carried into the next.
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, false));
    EXPECT_TRUE(shows(shownTexts(), 2000, 171));
    const QString log = debugLog();
    // Two accounts are broken but a verify stops at the first, so the log has one line; the
    // rebuild below goes on and logs both.
    EXPECT_EQ(log.count(QStringLiteral("broken relationship from accounts")), 1) << log.toStdString();
    // No other check ran.
    EXPECT_FALSE(log.contains(GetIndNSString(32000, 25003).section(QLatin1Char('='), 1)));
    EXPECT_EQ(danglingParents(), 2);

    TFVerify rebuild;
    // The arguments, as these tests use them, are whether to ask for a backup first, the index of
    // the history message (0 writes no entry), the note stored with that entry, and whether the
    // run is quiet.
    EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), false));
    EXPECT_TRUE(shows(shownTexts(), 5100, 22));
    EXPECT_EQ(danglingParents(), 0);
    // Cut to what the rebuild added, so the verify's line above is not counted with the two
    // expected here.
    const QString after = debugLog().mid(log.size());
    EXPECT_EQ(after.count(QStringLiteral("broken relationship from accounts")), 2);
    EXPECT_EQ(after.count(QStringLiteral("** Corrected **")), 2);
    EXPECT_EQ(pragma("integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(pragma("foreign_key_check"), QString());

    TFVerify again;
    // A quiet verify that finds nothing shows no alert, which is why an empty list is expected.
    EXPECT_TRUE(again.VerifyData(false, true));
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(VerifyTest, ARowBrokenInTwoRelationshipsIsCutInBoth) {
    const int16_t first = addName("Ann Able", 0);
    const int16_t second = addName("Bea Bold", 0);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // The first name gets two broken links and the second one, so the order of the report can tell
    // a walk by relationship from a walk by row.
    ASSERT_TRUE(
        damage(QStringLiteral("UPDATE ZNAMES SET ZPARENTMO = 900001, ZREPMO = 900002 WHERE ZRECNUM = %1;"
                              "UPDATE ZNAMES SET ZPARENTMO = 900003 WHERE ZRECNUM = %2;")
                   .arg(first)
                   .arg(second)
                   .toUtf8()));
    const QString before = debugLog();
    TFVerify rebuild;
    EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), false));
    const QStringList lines = debugLog().mid(before.size()).split(QLatin1Char('\n'));
    QStringList broken;
    // The attribute is the part of a log line after " for ". A walk row by row would give
    // parentMO, repMO, parentMO; the expected order has both parents first and then the sales rep.
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("broken relationship from names")))
            broken << line.section(QStringLiteral(" for "), 1);
    }
    // Reported relationship by relationship, each in the order of its rows.
    EXPECT_EQ(broken,
              QStringList({QStringLiteral("parentMO"), QStringLiteral("parentMO"), QStringLiteral("repMO")}))
        << broken.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZNAMES WHERE ZPARENTMO IS NOT NULL OR ZREPMO IS NOT NULL"), 0);
    EXPECT_EQ(pragma("foreign_key_check"), QString());
    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true));
}

TEST_F(VerifyTest, QuietRunsShowOnlyAVerifysProblem) {
    // The count of history entries is taken before the runs and compared after the two quiet
    // rebuilds: the first must leave it alone and the second must add one.
    const qint64 before = versionEntries();
    {
        TFVerify quiet;
        EXPECT_TRUE(quiet.VerifyData(false, true));
        EXPECT_TRUE(shownTexts().isEmpty());
    }
    breakTwoAccounts();
    {
        TFVerify quiet;
        EXPECT_FALSE(quiet.VerifyData(false, true));
        EXPECT_TRUE(shows(shownTexts(), 2000, 171));
    }
    {
        // A quiet rebuild that mended something answers false and writes no version history.
        TFVerify condenseRebuild;
        // The result of a quiet rebuild tells its caller whether the file was sound as it stood.
        // False here does not mean that the work failed: the next lines show that both links were
        // cut.
        EXPECT_FALSE(condenseRebuild.VerifyFixData(false, 9, QStringLiteral("note"), true,
                                                   QStringLiteral("WS_FINISHCONDENSE")));
        EXPECT_TRUE(shownTexts().isEmpty());
        EXPECT_EQ(danglingParents(), 0);
        EXPECT_EQ(versionEntries(), before);
    }
    {
        // Nothing left to mend: the quiet rebuild answers true and writes its entry with the note.
        TFVerify condenseRebuild;
        EXPECT_TRUE(condenseRebuild.VerifyFixData(false, 9, QStringLiteral("note"), true));
        EXPECT_EQ(versionEntries(), before + 1);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZFILEHISTORY WHERE ZEXPLANATION = 'note'"), 1);
    }
}

// Next free number equal to the highest in use would hand that number out twice.
TEST_F(VerifyTest, NextRecordNumberEqualToTheHighestIsDamage) {
    // The row is inserted under the number the counter would give out next, and the counter is
    // left where it is. So the highest number in use equals the next free one, and the next new
    // record would repeat it.
    const uint32_t next = PeekNextRecNum();
    ASSERT_GT(next, 0u);
    ASSERT_TRUE(damage("INSERT INTO ZLINKS (Z_ENT, Z_OPT, ZRECNUM) VALUES ((SELECT Z_ENT FROM Z_PRIMARYKEY "
                       "WHERE Z_NAME = 'links'), 1, " +
                       QByteArray::number(next) + ");"));
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    EXPECT_TRUE(shows(shownTexts(), 2000, 171));
    EXPECT_TRUE(debugLog().contains(QStringLiteral("The next free record number %1").arg(next)));

    TFVerify rebuild;
    EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), false));
    // The counter must end one above the highest number in use, which is the number of the row
    // inserted by hand.
    EXPECT_EQ(PeekNextRecNum(), next + 1);
    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true));
}

// Damage said once (a read that failed, say) blocks the writes; a rebuild whose check finds the file's pages
// sound writes its repairs, and the company takes new work again.
TEST_F(VerifyTest, ARebuildOnAFileWhoseWritesAreBlockedHasItsRepairsWritten) {
    // The damaged counter gives the rebuild something to write. Without it the test could not tell
    // a rebuild whose repairs reached the file from one that wrote nothing.
    const uint32_t next = PeekNextRecNum();
    ASSERT_TRUE(damage("INSERT INTO ZLINKS (Z_ENT, Z_OPT, ZRECNUM) VALUES ((SELECT Z_ENT FROM Z_PRIMARYKEY "
                       "WHERE Z_NAME = 'links'), 1, " +
                       QByteArray::number(next) + ");"));
    st().noteDamage(
        store::Error::make(store::kCocoaErrorDomain, store::codes::FileDamaged, QStringLiteral("met")));
    // Makes sure the noted damage really blocks the writes; otherwise the release of the block
    // below would show nothing.
    ASSERT_TRUE(st().writesBlocked());
    TFVerify rebuild;
    EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), false));
    EXPECT_FALSE(st().writesBlocked());
    EXPECT_EQ(PeekNextRecNum(), next + 1);
    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true));
}

// The rebuild's checks read while the pages are checked: damage their own reads met meanwhile keeps the
// writes blocked though the pages read sound, and nothing they mended is written.
TEST_F(VerifyTest, DamageMetByARebuildsOwnReadsKeepsItsRepairsOut) {
    const int16_t odd = addName("Odd Type", 0);
    ASSERT_GT(odd, 0);
    const QByteArray type = "SELECT ZTYPE FROM ZNAMES WHERE ZRECNUM = " + QByteArray::number(odd);
    // Type 7 is a value the rebuild turns back to 0. The stored type therefore shows whether a
    // repair reached the file: 7 means it was kept out, 0 that it was written.
    ASSERT_TRUE(damageClosedFile("UPDATE ZNAMES SET ZTYPE = 7 WHERE ZRECNUM = " + QByteArray::number(odd)));
    const auto met = [](const char* what) {
        return store::Error::make(store::kCocoaErrorDomain, store::codes::FileDamaged,
                                  QString::fromLatin1(what));
    };
    // Damage noted before the rebuild starts. On its own it would be lifted once the pages read
    // sound, as the test before this one shows.
    st().noteDamage(met("before"));
    // The payroll comparison is called while the rebuild's checks run, so it serves to note damage
    // at that moment, as a failed read would. Its false answer reports no difference in the
    // balances, so the refusal comes from the noted damage.
    maintenance::verifyServices().compareYTDEmpBal = [&](store::TFCoreDataAccess&, bool) {
        st().noteDamage(met("met by a read"));
        return false;
    };
    TFVerify rebuild;
    // The rebuild must answer false, leave the block on and keep the old type in the file, and the
    // user must be told that nothing was saved.
    EXPECT_FALSE(rebuild.VerifyFixData(false, 0, QString(), false));
    EXPECT_TRUE(st().writesBlocked());
    EXPECT_EQ(scalar(type), 7);
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("nothing was saved to it")))
        << texts.join(QLatin1Char('\n')).toStdString();

    // Damage no read meets again: the next rebuild mends the name.
    maintenance::verifyServices().compareYTDEmpBal = {};
    TFVerify again;
    EXPECT_TRUE(again.VerifyFixData(false, 0, QString(), false));
    EXPECT_FALSE(st().writesBlocked());
    EXPECT_EQ(scalar(type), 0);
}

TEST_F(VerifyTest, TheBackupQuestionDecidesWhetherARebuildRuns) {
    breakTwoAccounts();
    // Compared at the end of the third block, so it covers the cancelled, the refused and the
    // confirmed rebuild: none of them may add an entry.
    const qint64 before = versionEntries();
    {
        // The user cancelled the backup's file dialog: nothing runs.
        backupAnswer = {false, true};
        TFVerify rebuild;
        EXPECT_FALSE(rebuild.VerifyFixData(true, 7, QString(), false));
        EXPECT_EQ(danglingParents(), 2);
        EXPECT_FALSE(shows(shownTexts(), 5100, 22));
    }
    {
        // The backup failed and the user says No to rebuilding anyway.
        backupAnswer = {false, false};
        alerts.answer(1); // information 12
        alerts.answer(2); // No
        TFVerify rebuild;
        EXPECT_FALSE(rebuild.VerifyFixData(true, 7, QString(), false));
        EXPECT_TRUE(shows(shownTexts(), 4900, 79));
        EXPECT_EQ(danglingParents(), 2);
    }
    {
        // Option held: the confirmation replaces the backup.
        SetModifierSource([](bool) {
            ModifierState m;
            m.option = true;
            return m;
        });
        // The backup function was already called in the blocks above, so the check is that its
        // count does not move, not that it is 0.
        const int backupsBefore = backups;
        TFVerify rebuild;
        EXPECT_TRUE(rebuild.VerifyFixData(true, 0, QString(), false));
        const QStringList texts = shownTexts();
        EXPECT_TRUE(shows(texts, 4700, 43));
        EXPECT_EQ(backups, backupsBefore);
        EXPECT_EQ(danglingParents(), 0);
        // Message index 0: no entry.
        EXPECT_EQ(versionEntries(), before);
    }
}

// An alert shown while a run goes on starts another run: it answers false and changes nothing.
class NestingPresenter : public ScriptedAlertPresenter {
public:
    AlertResponse present(const AlertRequest& request) override {
        // Marked before the nested run starts: if that run showed an alert through this presenter,
        // it would otherwise start yet another one.
        if (!tried) {
            tried = true;
            TFVerify nested;
            nestedResult = nested.VerifyFixData(false, 7, QString(), true);
            // Read after the nested run has returned but while the outer one goes on. It must
            // still be true, so a refused run must not clear the mark of the run that holds it.
            runningDuring = maintenance::VerifyIsRunning();
        }
        return ScriptedAlertPresenter::present(request);
    }
    bool tried = false;
    // The starting values are the opposite of what the test expects, so a nested run that did not
    // happen cannot pass for a good result.
    bool nestedResult = true;
    bool runningDuring = false;
};

TEST_F(VerifyTest, ANestedRunAnswersFalseAndChangesNothing) {
    breakTwoAccounts();
    NestingPresenter nesting;
    ScopedAlertPresenter scoped(&nesting);
    const qint64 before = versionEntries();
    // Not quiet, because the nested run is started from an alert and a quiet verify of a sound
    // file would show none.
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, false));
    EXPECT_TRUE(nesting.tried);
    EXPECT_TRUE(nesting.runningDuring);
    EXPECT_FALSE(nesting.nestedResult);
    // The nested call was a rebuild, so untouched broken links show that it did no work.
    EXPECT_EQ(danglingParents(), 2);
    EXPECT_EQ(versionEntries(), before);
    EXPECT_FALSE(maintenance::VerifyIsRunning());
}

TEST_F(VerifyTest, AnUndatedItemAdjustmentLineGetsTodayOnLineAndHeader) {
    // A transaction with an undated adjustment line and an undated line of another view, made by hand: the
    // adjustment line and its header are dated, and the other line then takes its header's date.
    const uint32_t header = insertTransaction(1, {18, 5});
    const uint32_t adjustment = header + 1;
    const uint32_t other = header + 2;
    ASSERT_NE(header, 0u);
    // Matches the number of the one transaction, so the check of transaction numbers finds nothing
    // and the missing dates are what the rebuild has to mend.
    PrefGetPref()->setTransNum(1);
    // True when the row exists and has a date; a row that was deleted also gives false.
    auto dated = [&](const char* table, uint32_t rec) {
        return scalar(QByteArray("SELECT COUNT(*) FROM ") + table +
                      " WHERE ZRECNUM = " + QByteArray::number(rec) + " AND ZDATE IS NOT NULL") == 1;
    };
    TFVerify verify;
    verify.VerifyData(false, true);
    // A verify leaves the line as it is, and so the dates seen below come from the rebuild.
    EXPECT_FALSE(dated("ZTARGS", adjustment));

    TFVerify rebuild;
    // A quiet rebuild that dated a line counts it as a find.
    EXPECT_FALSE(rebuild.VerifyFixData(false, 0, QString(), true));
    EXPECT_TRUE(dated("ZTARGS", adjustment));
    EXPECT_TRUE(dated("ZMASTERS", header));
    EXPECT_TRUE(dated("ZTARGS", other));
    EXPECT_TRUE(debugLog().contains(QStringLiteral("Item adjustment line %1 has no date").arg(adjustment)));
}

TEST_F(VerifyTest, RepeatedAndWildTransactionNumbersAreGivenNewOnes) {
    // The cases compare the whole list of stored numbers, so there must be no transaction in the
    // company but their own.
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM ZMASTERS"), 0);
    struct Case {
        const char* what;
        std::vector<qint64> numbers;
        // The preference holds the last transaction number given out; it decides both what counts
        // as wild and what a mended transaction receives.
        uint32_t preference;
        std::vector<qint64> mended;
        uint32_t preferenceAfter;
    };
    // In the first case the second 2 is given 2 + 1 = 3 and the preference follows. In the second,
    // 1000 is above twice 10, so it is wild and becomes 11. In the third, 15 is above 10 but not
    // above 20, so it is kept and the preference is raised to 15.
    const Case cases[] = {
        {"a repeated number", {1, 2, 2}, 2, {1, 2, 3}, 3},
        {"a number past twice the highest", {1000}, 10, {11}, 11},
        {"a number above the highest but not wild", {15}, 10, {15}, 15},
        {"sound numbers", {1, 2}, 2, {1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lines and headers of the case before are removed, so each case starts from its own
        // numbers alone.
        ASSERT_TRUE(damage("DELETE FROM ZTARGS; DELETE FROM ZMASTERS;"));
        for (qint64 n : c.numbers)
            ASSERT_NE(insertTransaction(uint32_t(n)), 0u);
        PrefGetPref()->setTransNum(c.preference);
        const qsizetype logged = debugLog().size();
        TFVerify verify;
        verify.VerifyData(false, true);
        // A verify reports and changes nothing.
        EXPECT_EQ(transNumbers(), c.numbers);
        // A report is expected when a number or the preference has to change. The third case has
        // the second condition alone: its number stays 15 while the preference goes from 10 to 15.
        const bool reported = debugLog().mid(logged).contains(QStringLiteral("Transaction"));
        EXPECT_EQ(reported, c.numbers != c.mended || c.preference != c.preferenceAfter);

        TFVerify rebuild;
        rebuild.VerifyFixData(false, 0, QString(), true);
        EXPECT_EQ(transNumbers(), c.mended);
        EXPECT_EQ(PrefGetPref()->transNum(), c.preferenceAfter);
        // Called to drop the alerts of this case before the next.
        shownTexts();
    }
}

TEST_F(VerifyTest, ALineWithoutHeaderIsReportedAndDeletedOnce) {
    // No header column is given, so the line belongs to no transaction. The document number is
    // there to be found again in the log.
    const uint32_t line = insertRow("ZTARGS", "targs", ", ZDOCUMENT, ZAMOUNT", ", 'LOST-7', '12.50'");
    ASSERT_NE(line, 0u);
    const QString report = QStringLiteral("Line %1 has no transaction").arg(line);
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    EXPECT_TRUE(shows(shownTexts(), 2000, 171));
    EXPECT_EQ(debugLog().count(report), 1);

    TFVerify rebuild;
    // Quiet, and something was mended, so the answer is false although the line was removed.
    EXPECT_FALSE(rebuild.VerifyFixData(false, 0, QString(), true));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZTARGS WHERE ZRECNUM = " + QByteArray::number(line)), 0);
    const QString log = debugLog();
    // The log holds both runs: one report from the verify and one from the rebuild. A third would
    // mean that the rebuild reported the same line twice.
    EXPECT_EQ(log.count(report), 2);
    EXPECT_EQ(log.count(QStringLiteral("Removed line:")), 1);
    // The log names the removed line's document, so what was deleted can still be traced.
    EXPECT_TRUE(log.contains(QStringLiteral("LOST-7")));
    EXPECT_EQ(pragma("integrity_check"), QStringLiteral("ok"));

    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true));
}

TEST_F(VerifyTest, AccountsClassesAndCustomerTypesAreOnlyReported) {
    const int16_t account = addAccount("Checking", 0);
    ASSERT_NE(account, 0);
    // One account gets two faults, a type that is not known and a number of nine digits, and each
    // must have its own line in the log.
    ASSERT_TRUE(damageClosedFile("UPDATE ZACCOUNTS SET ZTYPE = 40, ZNUMBER = '123456789' WHERE ZRECNUM = " +
                                 QByteArray::number(account) + ";"));
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    const QString log = debugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Account %1: its type is not known").arg(account)));
    EXPECT_TRUE(log.contains(QStringLiteral("Account %1: the number is too long").arg(account)));
    TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), true);
    // The rebuild leaves the type at 40: these faults are reported and the choice of the right
    // value is left to the user.
    EXPECT_EQ(scalar("SELECT ZTYPE FROM ZACCOUNTS WHERE ZRECNUM = " + QByteArray::number(account)), 40);
    shownTexts();
}

TEST_F(VerifyTest, NamesAndItemsDamagedByHandAreReportedAndMended) {
    const int16_t odd = addName("Odd Type", 0);
    const int16_t first = addName("Ann Able", 0, "AA");
    // The second name gets initials of its own through the program and receives those of the first
    // through SQL afterwards. The two are of different types, so initials are compared across
    // types.
    const int16_t second = addName("Art Ames", 1, "AB");
    Item group;
    group.name = QStringLiteral("Kit");
    const int16_t kit = write(gpItemList(), 0, group);
    ASSERT_TRUE(odd && first && second && kit);
    auto rec = [](int16_t r) { return QByteArray::number(r); };
    // Three faults of different kinds at once: an unknown name type, repeated initials, and an
    // item said to have 25 sub-items though it was written with none.
    ASSERT_TRUE(damageClosedFile("UPDATE ZNAMES SET ZTYPE = 7 WHERE ZRECNUM = " + rec(odd) +
                                 "; UPDATE ZNAMES SET ZINITIALS = 'AA' WHERE ZRECNUM = " + rec(second) +
                                 "; UPDATE ZITEMS SET ZSUBCOUNT = 25 WHERE ZRECNUM = " + rec(kit) + ";"));
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    EXPECT_TRUE(shows(shownTexts(), 2000, 171));
    const QString log = debugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Name %1: its type is not").arg(odd)));
    EXPECT_TRUE(log.contains(QStringLiteral("Name %1: the initials").arg(second)));
    // Of two names with the same initials the one met first keeps them; the other is the one
    // reported and changed.
    EXPECT_FALSE(log.contains(QStringLiteral("Name %1: the initials").arg(first)));
    EXPECT_TRUE(log.contains(QStringLiteral("Item %1: it has more sub-items").arg(kit)));

    TFVerify rebuild;
    EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), false));
    EXPECT_EQ(scalar("SELECT ZTYPE FROM ZNAMES WHERE ZRECNUM = " + rec(odd)), 0);
    EXPECT_EQ(text("SELECT ZINITIALS FROM ZNAMES WHERE ZRECNUM = " + rec(first)), QStringLiteral("AA"));
    const QString mended = text("SELECT ZINITIALS FROM ZNAMES WHERE ZRECNUM = " + rec(second));
    EXPECT_FALSE(mended.isEmpty());
    // What the new initials are is left open; they must exist and differ from those of the first
    // name.
    EXPECT_NE(mended, QStringLiteral("AA"));
    EXPECT_EQ(scalar("SELECT ZSUBCOUNT FROM ZITEMS WHERE ZRECNUM = " + rec(kit)), 0);
    shownTexts();

    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true));
}

// The accounts' display order in memory: a count that disagrees with the entries in use, and a
// sub-account whose parent is not the account above it in the order, are reported by a verify and
// mended by a rebuild, the parent written to the file.
TEST_F(VerifyTest, AListsDisplayOrderIsCheckedAgainstItsEntries) {
    const int16_t utilities = addAccount("Utilities", 12);
    const int16_t other = addAccount("Rent", 12);
    // The sub-account is written with its parent and a level of 1, so the order in memory and the
    // file agree before anything is damaged.
    Accnt gas;
    gas.name = QStringLiteral("Gas");
    gas.type = 12;
    gas.parent = utilities;
    gas.subLevel = 1;
    const int16_t child = write(gpAccntList(), 0, gas);
    ASSERT_TRUE(utilities && other && child);
    EdListType* list = gpAccntList();
    ASSERT_EQ(EdListGetSubLevel(nullptr, list, child), 1);
    // Gives 1 when the stored parent is the first account, and 0 when it is another one or none;
    // ifnull keeps a missing parent from turning the comparison into NULL.
    const auto parentOf = [&] {
        return scalar("SELECT ifnull(ZPARENTMO, 0) = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = " +
                      QByteArray::number(utilities) +
                      ") FROM ZACCOUNTS WHERE ZRECNUM = " + QByteArray::number(child));
    };
    ASSERT_EQ(parentOf(), 1);
    const int16_t used = list->count;
    // The first pass lowers the list's count by one, the second gives the sub-account another
    // parent. The list is mended at the end of each pass, so the second starts from a sound one.
    for (const bool wrongCount : {true, false}) {
        SCOPED_TRACE(wrongCount ? "the count" : "the parent");
        if (wrongCount)
            list->SetTotUsed(int16_t(used - 1));
        else
            list->proc(0, kEdProcSetParent, child, other, 0);
        const qsizetype before = debugLog().size();
        TFVerify verify;
        EXPECT_FALSE(verify.VerifyData(false, true));
        const QString found = debugLog().mid(before);
        // Comparing with the pass's flag asks for both sides: the fault that was made is reported,
        // and the other report stays away.
        EXPECT_EQ(found.contains(QStringLiteral("counts %1 entries in its display order; %2 are in use")
                                     .arg(used - 1)
                                     .arg(used)),
                  wrongCount)
            << found.toStdString();
        EXPECT_EQ(
            found.contains(QStringLiteral("entry %1 has parent %2; its place in the display order gives %3")
                               .arg(child)
                               .arg(other)
                               .arg(utilities)),
            !wrongCount)
            << found.toStdString();
        TFVerify rebuild;
        EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), true));
        EXPECT_EQ(list->count, used);
        EXPECT_EQ(EdListGetParent(nullptr, list, child), utilities);
        // The parent is checked in memory and in the file, since a rebuild that mended the list
        // alone would lose the change at the next opening.
        EXPECT_EQ(parentOf(), 1);
        shownTexts();
        TFVerify again;
        EXPECT_TRUE(again.VerifyData(false, true)) << debugLog().mid(before).toStdString();
    }
}

// A list in memory that ends before the store's last record number is grown to hold it first.
TEST_F(VerifyTest, AListShorterThanTheStoreIsGrownBeforeItsWalk) {
    ASSERT_GT(addName("Amy First", 0), 0);
    const int16_t last = addName("Zed Last", 0);
    ASSERT_GT(last, 1);
    EdListType* names = gpNameList();
    // Lowers the size of the list in memory to one below the last record, so a walk over the list
    // would miss the last name.
    names->SetFileCountLegacy(int16_t(last - 1));
    TFVerify verify;
    verify.VerifyData(false, true);
    // A plain verify is enough to grow the list: the size is brought up to the store's last record
    // before the walk.
    EXPECT_EQ(names->fileCount, last);
    shownTexts();
}

// A rebuild stores the balances the lines make and says which it changed.
TEST_F(VerifyTest, AccountAndNameBalancesAreSummedAgainFromTheLines) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t receivable = addAccount("Receivable", 1);
    const int16_t stock = addAccount("Stock", 2);
    const int16_t cost = addAccount("Cost of Goods", 13);
    const int16_t cafe = addName("Cafe", 0);
    // Has no line at all, so whatever balance it stores must come back to 0.
    const int16_t idle = addName("Idle", 0);
    Item part;
    part.name = QStringLiteral("Beans");
    part.type = 1;
    part.invAccnt = stock;
    part.cogsAccnt = cost;
    const int16_t beans = write(gpItemList(), 0, part);
    ASSERT_TRUE(bank && receivable && stock && cost && cafe && idle && beans);
    const uint32_t next = PeekNextRecNum();
    auto num = [](qint64 n) { return QByteArray::number(n); };
    auto pk = [&](const char* table, qint64 rec) {
        return QByteArray("(SELECT Z_PK FROM ") + table + " WHERE ZRECNUM = " + num(rec) + ")";
    };
    // The header takes the next free number and its four lines the four after it, so the counter
    // is later set to next + 5.
    const uint32_t h = next;
    QByteArray sql = "INSERT INTO ZMASTERS (Z_ENT, Z_OPT, ZRECNUM, ZTRANSNUM) VALUES ((SELECT Z_ENT FROM "
                     "Z_PRIMARYKEY WHERE Z_NAME = 'masters'), 1, " +
                     num(h) + ", 1);";
    // Writes one line of the chain. The caller's text supplies the name, the item and the mark for
    // a line that does not post. Each line carries a cost of 30, but that counts just on the line
    // that names the inventory part. The first line is the source, and the last ends the chain
    // with 0.
    auto chained = [&](uint32_t rec, int16_t accnt, const char* amount, const QByteArray& more, bool last) {
        return "INSERT INTO ZTARGS (Z_ENT, Z_OPT, ZRECNUM, ZMASTERMO, ZACCNTMO, ZAMOUNT, ZNAMEMO, ZITEMMO, "
               "ZNOPOST, ZCOGSAMOUNT, ZISSOURCE, ZNEXTTARG) VALUES ((SELECT Z_ENT FROM Z_PRIMARYKEY WHERE "
               "Z_NAME = 'targs'), 1, " +
               num(rec) + ", " + pk("ZMASTERS", h) + ", " + pk("ZACCOUNTS", accnt) + ", '" + amount + "'" +
               more + ", '30', " + (rec == h + 1 ? "1" : "0") + ", " + num(last ? 0 : rec + 1) + ");";
    };
    sql += chained(h + 1, receivable, "40", ", " + pk("ZNAMES", cafe) + ", NULL, 0", false);
    sql += chained(h + 2, bank, "-65", ", NULL, NULL, 0", false);
    // Not posting: counts toward no account and no name.
    sql += chained(h + 3, bank, "25", ", " + pk("ZNAMES", cafe) + ", NULL, 1", false);
    // An inventory part's line moves its cost from the asset account to the cost of goods.
    sql += chained(h + 4, bank, "0", ", NULL, " + pk("ZITEMS", beans) + ", 0", true);
    // The first line's row key exists once the four inserts above have run, so this update must
    // come after them.
    sql += "UPDATE ZMASTERS SET ZFIRSTTARGMO = " + pk("ZTARGS", h + 1) + " WHERE ZRECNUM = " + num(h) + ";";
    // The two stored balances made wrong by hand; the other accounts and the customer keep the
    // balances they had before the lines were slipped in, which are wrong now too.
    sql += "UPDATE ZACCOUNTS SET ZENDINGBAL = '999' WHERE ZRECNUM = " + num(bank) + ";";
    sql += "UPDATE ZNAMES SET ZENDINGBAL = '70' WHERE ZRECNUM = " + num(idle) + ";";
    ASSERT_TRUE(damageClosedFile(sql));
    SetNextRecNum(next + 5);

    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    const QString log = debugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Account Checking (%1): its lines add up to -65").arg(bank)))
        << log.toStdString();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Name Idle (%1): its lines add up to 0, its balance is 70").arg(idle)));

    TFVerify rebuild;
    EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), false));
    auto balance = [&](const char* table, int16_t rec) {
        return scalar(QByteArray("SELECT CAST(ZENDINGBAL AS INTEGER) FROM ") + table +
                      " WHERE ZRECNUM = " + num(rec));
    };
    // The bank line of -65 counts, the one of 25 does not post and the one of 0 adds nothing,
    // which gives -65.
    EXPECT_EQ(balance("ZACCOUNTS", bank), -65);
    EXPECT_EQ(balance("ZACCOUNTS", receivable), 40);
    // The cost of 30 on the part's line ends as 30 on the asset account and -30 on the cost of
    // goods.
    EXPECT_EQ(balance("ZACCOUNTS", stock), 30);
    EXPECT_EQ(balance("ZACCOUNTS", cost), -30);
    // The customer is on the line of 40 and on the line of 25 that does not post, so 40 remains.
    EXPECT_EQ(balance("ZNAMES", cafe), 40);
    EXPECT_EQ(balance("ZNAMES", idle), 0);
    // Each stored balance made the sum of its lines is said, with what it was.
    const QString said = shownTexts().join(u'\n');
    // Four accounts and two names had a stored balance that differed. Each is listed with its new
    // value and the one it had, 0.00 where nothing had been stored for these lines.
    for (const char* part :
         {"the stored balances of 4 accounts made the sum of their lines: Checking -65.00 (was "
          "999.00), Receivable 40.00 (was 0.00), Stock 30.00 (was 0.00), Cost of Goods -30.00 "
          "(was 0.00)",
          "the stored balances of 2 names made the sum of their lines: Cafe 40.00 (was 0.00), "
          "Idle 0.00 (was 70.00)"})
        EXPECT_TRUE(said.contains(QLatin1String(part))) << part << "\n" << said.toStdString();
    const qsizetype before = debugLog().size();
    TFVerify again;
    again.VerifyData(false, true);
    EXPECT_FALSE(debugLog().mid(before).contains(QStringLiteral("add up to")));
}

// A transaction written by hand: lines (account, amount, next line) chained from the first.
struct HandLine {
    // An account of 0 matches no row, so the line is written with no account.
    int16_t accnt;
    const char* amount;
    bool paid = false;
    // A null pointer writes NULL, that is, no open balance stored, which is not the same as an
    // open balance of 0.
    const char* open = nullptr;
    // A 0 ends the chain at this line even when others follow; a number that no line has breaks
    // the chain.
    int64_t next = -1; // -1: the following line (or the end)
};

// Transactions written by hand as SQL, under record numbers from `rec` on; every date the same instant.
struct HandBook {
    // The next number to give out. The rows are inserted behind the program's back, so the test
    // has to set the program's counter past it once the SQL has run.
    uint32_t rec;
    // Collects the statements in the order they must run. Nothing touches the file until a test
    // hands the text to damageClosedFile.
    QByteArray sql;

    static QByteArray num(qint64 n) { return QByteArray::number(n); }
    // Returns the header's number, from which the tests count the lines. Starting at 50 with two
    // lines, the header is 50, the lines are 51 and 52, and the book goes on at 53.
    uint32_t transaction(const std::vector<HandLine>& lines) {
        const uint32_t header = rec++;
        sql += "INSERT INTO ZMASTERS (Z_ENT, Z_OPT, ZRECNUM, ZTRANSNUM, ZDATE) VALUES ((SELECT Z_ENT FROM "
               "Z_PRIMARYKEY WHERE Z_NAME = 'masters'), 1, " +
               num(header) + ", 0, 800000000);";
        const uint32_t first = rec;
        for (size_t i = 0; i < lines.size(); ++i) {
            const HandLine& l = lines[i];
            // A next line given by the test wins; otherwise it is the number after this one, or 0
            // for the last line.
            const qint64 next = l.next >= 0 ? l.next : i + 1 < lines.size() ? qint64(rec) + 1 : 0;
            sql += "INSERT INTO ZTARGS (Z_ENT, Z_OPT, ZRECNUM, ZMASTERMO, ZACCNTMO, ZAMOUNT, ZISSOURCE, "
                   "ZNEXTTARG, "
                   "ZDATE, ZPAID, ZOPENBALANCE) VALUES ((SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = "
                   "'targs'), 1, " +
                   num(rec) + ", (SELECT Z_PK FROM ZMASTERS WHERE ZRECNUM = " + num(header) +
                   "), (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = " + num(l.accnt) + "), '" + l.amount +
                   "', " + (i == 0 ? "1" : "0") + ", " + num(next) + ", 800000000, " + (l.paid ? "1" : "0") +
                   ", " + (l.open ? "'" + QByteArray(l.open) + "'" : QByteArray("NULL")) + ");";
            ++rec;
        }
        // Placed after the lines' inserts, because the header stores the row key of its first line
        // and the key is looked up when the statement runs.
        sql += "UPDATE ZMASTERS SET ZFIRSTTARGMO = (SELECT Z_PK FROM ZTARGS WHERE ZRECNUM = " + num(first) +
               ") WHERE ZRECNUM = " + num(header) + ";";
        return header;
    }
    // One half of a link pair; a line of 0 is none.
    void link(uint32_t recNum, int16_t type, uint32_t mOne, uint32_t mTwo, uint32_t tOne, uint32_t tTwo,
              uint32_t sibling, bool oneIsSource) {
        // Lines are stored by row key and transactions by record number, so a link must be added
        // after the transactions it joins. A line that cannot be found becomes NULL, the same as a
        // line given as 0.
        auto line = [&](uint32_t r) {
            return r ? "(SELECT Z_PK FROM ZTARGS WHERE ZRECNUM = " + num(r) + ")" : QByteArray("NULL");
        };
        sql += "INSERT INTO ZLINKS (Z_ENT, Z_OPT, ZRECNUM, ZTYPE, ZMONE, ZMTWO, ZTONEMO, ZTTWOMO, ZSIBLING, "
               "ZTONEISSOURCE, ZDATE, ZAMOUNT) VALUES ((SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = "
               "'links'), 1, " +
               num(recNum) + ", " + num(type) + ", " + num(mOne) + ", " + num(mTwo) + ", " + line(tOne) +
               ", " + line(tTwo) + ", " + num(sibling) + ", " + (oneIsSource ? "1" : "0") +
               ", 800000000, '5');";
    }
};

TEST_F(VerifyTest, BrokenChainsAndUnbalancedTransactionsAreMendedSoTheBooksBalance) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t savings = addAccount("Savings", 0);
    ASSERT_TRUE(bank && savings);
    auto num = [](qint64 n) { return QByteArray::number(n); };
    HandBook book{PeekNextRecNum(), {}};
    uint32_t& rec = book.rec;
    QByteArray& sql = book.sql;
    auto transaction = [&](std::vector<HandLine> lines) { return book.transaction(std::move(lines)); };
    // Far above the numbers the three transactions use, so no line has it.
    const uint32_t missing = rec + 1000;
    // Three faults, one in each transaction: a single line that goes on to a line that does not
    // exist, two lines that add up to 30 - 20 = 10, and a line marked paid while 5.00 is still
    // open.
    const uint32_t broken = transaction({{bank, "40", false, nullptr, missing}});
    const uint32_t unbalanced = transaction({{bank, "30"}, {savings, "-20"}});
    const uint32_t paid = transaction({{bank, "5"}, {savings, "-5", true, "5.00"}});
    ASSERT_TRUE(damageClosedFile(sql));
    // Set above the missing line's number, so that number counts as already given out and the
    // rebuild may use it for the line it puts back.
    SetNextRecNum(missing + 1);

    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    shownTexts();
    const QString log = debugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("names line %1, which is not there").arg(missing)));
    EXPECT_TRUE(log.contains(QStringLiteral("Transaction %1: its lines add up to 10").arg(unbalanced)));
    // The paid line is the second of its transaction, hence the header's number plus 2.
    EXPECT_TRUE(log.contains(QStringLiteral("Line %1 is marked paid").arg(paid + 2)));

    TFVerify rebuild;
    EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), false));
    shownTexts();
    // The missing line is put back under the number that the chain names, with -40, the amount
    // that balances the 40 on the line before it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZTARGS WHERE ZRECNUM = " + num(missing) +
                     " AND CAST(ZAMOUNT AS REAL) = -40"),
              1);
    EXPECT_EQ(scalar("SELECT ZPAID FROM ZTARGS WHERE ZRECNUM = " + num(paid + 2)), 0);
    // Every transaction's lines sum to zero, and every account's balance is the sum of its posting lines.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                     "HAVING abs(sum(CAST(ZAMOUNT AS REAL))) > 0.001)"),
              0);
    // Compares each account's stored balance with the sum of its posting lines. The amounts are
    // stored as text and read as floating point, so a difference of up to 0.001 is allowed.
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM ZACCOUNTS a WHERE abs(ifnull(CAST(a.ZENDINGBAL AS REAL), 0) - "
               "ifnull((SELECT sum(CAST(t.ZAMOUNT AS REAL)) FROM ZTARGS t WHERE t.ZACCNTMO = a.Z_PK AND "
               "ifnull(t.ZNOPOST, 0) = 0), 0)) > 0.001"),
        0);
    EXPECT_EQ(pragma("integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(pragma("foreign_key_check"), QString());
    (void)broken;

    const qsizetype before = debugLog().size();
    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true)) << debugLog().mid(before).toStdString();
}

// A line with an amount names an account: one that names none is reported, and a rebuild gives it the
// account a balancing line of its amount takes, and the lines that name it as their sibling that account;
// a line whose account or sibling account was deleted is given one whatever its amount; an opening
// balance's or an estimate's line may name none. The books stay in balance and a verify then finds nothing.
TEST_F(VerifyTest, ALineWithAnAmountAndNoAccountIsGivenTheAccountOfABalancingLine) {
    const int16_t bank = addAccount("Checking", 0);
    // These two accounts are deleted later in the test; one is the account of a line, the other
    // the sibling account of a line.
    const int16_t petty = addAccount("Petty Cash", 0), old = addAccount("Old Savings", 0);
    ASSERT_TRUE(bank && petty && old);
    HandBook book{PeekNextRecNum(), {}};
    // A source line without its account; a line without its account whose amount is income; a line of
    // no amount may name none.
    const uint32_t lostSource = book.transaction({{0, "25"}, {bank, "-25"}});
    const uint32_t lostIncome = book.transaction({{bank, "40"}, {0, "-40"}, {0, "0"}});
    // Here the second line will be marked as an opening balance, and both lines of the next
    // transaction as an estimate's. These may stay without an account.
    const uint32_t opening = book.transaction({{bank, "30"}, {0, "-30"}});
    const uint32_t estimate = book.transaction({{0, "50"}, {0, "-50"}});
    // Both amounts are 0. The second line's account is deleted later, which tells a line that lost
    // its account from one that had none.
    const uint32_t zeroLost = book.transaction({{bank, "0"}, {petty, "0"}});
    const uint32_t siblingLost = book.transaction({{bank, "7"}, {bank, "-7"}});
    const auto num = [](qint64 n) { return QByteArray::number(n); };
    // Sets the marks the exceptions depend on: the opening balance flag, and the view and
    // no-posting flag of the estimate. It also gives sibling accounts to the line of no amount and
    // to the last transaction's second line.
    ASSERT_TRUE(damageClosedFile(
        book.sql + "UPDATE ZTARGS SET ZSIBLINGACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = " +
        num(bank) + ") WHERE ZRECNUM = " + num(lostIncome + 3) +
        ";UPDATE ZTARGS SET ZISBEGINBAL = 1 WHERE ZRECNUM = " + num(opening + 2) +
        ";UPDATE ZTARGS SET ZNOPOST = 1, ZVIEW = 24 WHERE ZRECNUM IN (" + num(estimate + 1) + ", " +
        num(estimate + 2) +
        ");UPDATE ZTARGS SET ZSIBLINGACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = " + num(old) +
        ") WHERE ZRECNUM = " + num(siblingLost + 2) + ";"));
    SetNextRecNum(book.rec);

    qsizetype mark = debugLog().size();
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    shownTexts();
    const QString found = debugLog().mid(mark);
    // The verify runs while all accounts still exist, so just the two lines with an amount and no
    // account are reported; the loops below check that the exceptions are left out.
    for (uint32_t line : {lostSource + 1, lostIncome + 2})
        EXPECT_TRUE(found.contains(QStringLiteral("Line %1: its account 0 is not in").arg(line)))
            << line << found.toStdString();
    EXPECT_FALSE(found.contains(QStringLiteral("Line %1: its account").arg(lostIncome + 3)))
        << found.toStdString();
    for (uint32_t line : {opening + 2, estimate + 1, estimate + 2})
        EXPECT_FALSE(found.contains(QStringLiteral("Line %1: its account").arg(line))) << found.toStdString();

    // Read before the company is closed and set again after it is reopened, so the counter stands
    // where it did.
    const uint32_t next = PeekNextRecNum();
    ASSERT_TRUE(
        damageClosedFile("DELETE FROM ZACCOUNTS WHERE ZRECNUM IN (" + num(petty) + ", " + num(old) + ");"));
    SetNextRecNum(next);
    TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), true);
    shownTexts();
    // The first transaction written by hand keeps its number 0, which is no number to say.
    const QString changed = rebuild.changedText();
    // Three lines move. To the expenses go the one of 25 and the one of no amount whose account
    // was deleted, from two transactions; the one of -40 goes to the income.
    EXPECT_TRUE(changed.contains(QStringLiteral("3 transaction lines moved for the accounts they lost: 2 to "
                                                "Uncategorized Expenses of 2 transactions (number ")))
        << changed.toStdString();
    EXPECT_FALSE(changed.contains(QStringLiteral("(number 0")) ||
                 changed.contains(QStringLiteral("(numbers 0")))
        << changed.toStdString();
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    // The kinds 6 and 7 are the uncategorized income and the uncategorized expenses. Both must
    // exist after the rebuild, which has put lines on them.
    const int32_t income = SpecialAccntExists(*c, 6), expenses = SpecialAccntExists(*c, 7);
    ASSERT_TRUE(income > 0 && expenses > 0);
    // Gives the record number of the account a line names in the given column, or 0 when it names
    // none.
    const auto accountOf = [&](uint32_t line, const char* column) {
        return scalar("SELECT (SELECT a.ZRECNUM FROM ZACCOUNTS a WHERE a.Z_PK = t." + QByteArray(column) +
                      ") FROM ZTARGS t WHERE ZRECNUM = " + QByteArray::number(line));
    };
    EXPECT_EQ(accountOf(lostSource + 1, "ZACCNTMO"), expenses);
    // The sibling of a line is the account on the other side of its transaction, so it has to
    // follow when that side gets a new account.
    EXPECT_EQ(accountOf(lostSource + 2, "ZSIBLINGACCNTMO"), expenses);
    EXPECT_EQ(accountOf(lostIncome + 2, "ZACCNTMO"), income);
    EXPECT_EQ(accountOf(lostIncome + 1, "ZSIBLINGACCNTMO"), income)
        << "the source line's sibling is the next";
    EXPECT_EQ(accountOf(lostIncome + 3, "ZACCNTMO"), 0) << "a line of no amount keeps none";
    for (uint32_t line : {opening + 2, estimate + 1, estimate + 2})
        EXPECT_EQ(accountOf(line, "ZACCNTMO"), 0) << "an opening balance's or an estimate's line " << line;
    EXPECT_EQ(accountOf(zeroLost + 2, "ZACCNTMO"), expenses) << "its account was deleted";
    // The lost sibling is given back as the bank account, which the transaction's source line is
    // on, while the line's own account stays.
    EXPECT_EQ(accountOf(siblingLost + 2, "ZSIBLINGACCNTMO"), bank) << "its sibling account was deleted";
    EXPECT_EQ(accountOf(siblingLost + 2, "ZACCNTMO"), bank);
    EXPECT_EQ(
        scalar("SELECT COUNT(*) FROM ZACCOUNTS a WHERE abs(ifnull(CAST(a.ZENDINGBAL AS REAL), 0) - "
               "ifnull((SELECT sum(CAST(t.ZAMOUNT AS REAL)) FROM ZTARGS t WHERE t.ZACCNTMO = a.Z_PK AND "
               "ifnull(t.ZNOPOST, 0) = 0), 0)) > 0.001"),
        0);
    mark = debugLog().size();
    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true)) << debugLog().mid(mark).toStdString();
}

// An item whose accounts name rows that are not there: a rebuild gives each the special account of its
// kind and says so.
TEST_F(VerifyTest, AnItemThatLostItsAccountsIsGivenTheSpecialAccountOfEachKind) {
    // An inventory part, which has an account for its sales, one for its cost and one for its
    // stock. All three are made to name rows that do not exist, each with a key of its own.
    Item part;
    part.type = 1;
    part.name = QStringLiteral("Ink Cartridge");
    const int16_t item = write(gpItemList(), 0, part);
    ASSERT_GT(item, 0);
    ASSERT_TRUE(damageClosedFile("UPDATE ZITEMS SET ZPOSTACCNTMO = 900001, ZCOGSACCNTMO = 900002, "
                                 "ZINVACCNTMO = 900003 WHERE ZRECNUM = " +
                                 QByteArray::number(item) + ";"));
    // Drops earlier alerts, so the text searched below is the rebuild's own.
    alerts.shown.clear();
    runMenu("TFVerifyFix");
    const QString said = shownTexts().join(u'\n');
    // Joins the item to its account, so a link that still names no row gives an empty name and the
    // comparison fails.
    const auto accountOf = [&](const char* column) {
        return text("SELECT a.ZNAME FROM ZITEMS i JOIN ZACCOUNTS a ON a.Z_PK = i." + QByteArray(column) +
                    " WHERE i.ZRECNUM = " + QByteArray::number(item));
    };
    EXPECT_EQ(accountOf("ZPOSTACCNTMO"), QStringLiteral("Uncategorized Income"));
    EXPECT_EQ(accountOf("ZCOGSACCNTMO"), QStringLiteral("Uncategorized Expenses"));
    EXPECT_EQ(accountOf("ZINVACCNTMO"), QStringLiteral("Inventory Asset"));
    for (const char* account : {"Uncategorized Income", "Uncategorized Expenses", "Inventory Asset"})
        EXPECT_TRUE(said.contains(
            QStringLiteral("1 item given %1 for an account it lost").arg(QLatin1String(account))))
            << said.toStdString();
}

// A line whose account was lost is given the account its role in its transaction names, case by case: a
// sales tax payment's tax side, a paycheck's company contribution (its expense and its share owed), a
// liability check's line, a tax line whose item is a sales tax item (its tax flag off), a tax group's line
// and the tax line after it, a sales receipt's and a payment's deposit side (awaiting deposit).
TEST_F(VerifyTest, ALineThatLostItsAccountIsGivenTheAccountItsRoleNames) {
    const int16_t wages = addAccount("Payroll Expenses", 13), owed = addAccount("Payroll Liabilities", 7);
    // The lines are first put on this real account, which is deleted afterwards. That leaves them
    // with the key of an account that no longer exists, as real loss would.
    const int16_t doomed = addAccount("Doomed", 12);
    ASSERT_TRUE(wages && owed && doomed);
    // The contribution names both an expense and a liability account, so a paycheck's pair of
    // lines can be given one each.
    PayItemType contribution;
    contribution.name = QStringLiteral("Medicare Company");
    contribution.payItemType = 8;
    contribution.expenseAccount = wages;
    contribution.liabilityAccount = owed;
    const int16_t medicare = write(gpPayItemList(), 0, contribution);
    Item tax, group;
    tax.type = 10;
    tax.name = QStringLiteral("County Tax");
    group.type = 11;
    group.name = QStringLiteral("State and County");
    const int16_t taxItem = write(gpItemList(), 0, tax), groupItem = write(gpItemList(), 0, group);
    ASSERT_TRUE(medicare > 0 && taxItem > 0 && groupItem > 0);
    // The columns that make a line a payroll line of this item; adding ZMINORPAYITEM marks it as
    // the second line of the pair.
    const QByteArray payroll = "ZPAYITEM = " + QByteArray::number(medicare) + ", ZHASPAYITEM = 1";
    const auto item = [](int16_t i) {
        return "ZITEMMO = (SELECT Z_PK FROM ZITEMS WHERE ZRECNUM = " + QByteArray::number(i) + ")";
    };
    // Record numbers of accounts are positive, so a negative value in the table can stand for a
    // special account of that kind, whose record number is not known beforehand.
    constexpr int kSalesTaxPayable = -4, kAwaitingDeposit = -5; // a special kind, not an account
    // A case makes one transaction. The views give its number of lines, the texts say what else
    // each line carries, and lost picks the line whose account goes. A lost line of 1 is the
    // header's number plus 2.
    const struct Case {
        const char* what;
        std::vector<int16_t> views;
        std::vector<QByteArray> lines; // each line's columns beyond its view, from the first
        size_t lost;                   // the line (0: the first) whose account was lost
        int expected;                  // the account, or minus its special kind
    } cases[] = {
        {"a sales tax payment's tax side", {16, 16}, {"", ""}, 1, kSalesTaxPayable},
        {"a paycheck's company contribution",
         {20, 20, 20},
         {"", payroll, payroll + ", ZMINORPAYITEM = 1"},
         1,
         wages},
        {"a company contribution's share owed",
         {20, 20, 20},
         {"", payroll, payroll + ", ZMINORPAYITEM = 1"},
         2,
         owed},
        {"a liability check's line", {21, 21}, {"", payroll}, 1, owed},
        {"a sales tax item's line, its tax flag off",
         {4, 4},
         {"", item(taxItem) + ", ZISTRANSTAX = 0"},
         1,
         kSalesTaxPayable},
        {"a tax group's line", {4, 4, 4}, {"", item(groupItem), item(taxItem)}, 1, kSalesTaxPayable},
        {"the tax line after a tax group",
         {4, 4, 4},
         {"", item(groupItem), item(taxItem)},
         2,
         kSalesTaxPayable},
        {"a sales receipt's deposit side", {5, 5}, {"", ""}, 0, kAwaitingDeposit},
        {"a payment's deposit side", {7, 7}, {"", ""}, 0, kAwaitingDeposit},
    };
    QByteArray sql;
    std::vector<uint32_t> lostLines;
    // Each case gets a transaction number of its own, so none is taken for a repeat.
    uint32_t number = 40;
    for (const Case& c : cases) {
        const uint32_t header = insertTransaction(number++, c.views);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // Just the line under test is put on the doomed account; the others keep what
            // insertTransaction gave them.
            const QByteArray account =
                i == c.lost
                    ? "ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = " + QByteArray::number(doomed) +
                          ")"
                    : QByteArray();
            // A comma is needed when the line has both columns of its own and the account, and
            // must be left out when one of them is empty.
            const QByteArray columns = c.lines[i].isEmpty() || account.isEmpty()
                                           ? c.lines[i] + account
                                           : c.lines[i] + ", " + account;
            // A line with nothing to set is passed over, as an UPDATE without columns is not valid
            // SQL.
            if (!columns.isEmpty())
                sql += "UPDATE ZTARGS SET " + columns +
                       " WHERE ZRECNUM = " + QByteArray::number(header + 1 + uint32_t(i)) + ";";
        }
        lostLines.push_back(header + 1 + uint32_t(c.lost));
    }
    ASSERT_TRUE(damage(sql));
    // Deleted in one step after all cases are in place, so a single rebuild mends them together.
    ASSERT_TRUE(
        damageClosedFile("DELETE FROM ZACCOUNTS WHERE ZRECNUM = " + QByteArray::number(doomed) + ";"));
    TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), true);
    shownTexts();
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        // The %1 stands for the column to read. It is replaced on a copy, since replace changes
        // the array it is called on.
        const QByteArray given = "(SELECT a.%1 FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO WHERE "
                                 "t.ZRECNUM = " +
                                 QByteArray::number(lostLines[k]) + ")";
        // A positive expectation is compared with the account's record number, a negative one with
        // its special kind: -5 asks for kind 5. A line still without an account gives 0 and fails
        // both ways.
        if (c.expected > 0)
            EXPECT_EQ(scalar("SELECT " + QByteArray(given).replace("%1", "ZRECNUM")), c.expected);
        else
            EXPECT_EQ(scalar("SELECT " + QByteArray(given).replace("%1", "ZSPECIAL")), -c.expected);
    }
}

// The pictures go where the screenshot run asks; elsewhere nowhere.
QString screenshotPath(const char* name) {
    // An empty path is the answer when no folder is set, and the caller then takes no picture.
    // Otherwise the folder is made if it is not there.
    const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(name));
}

// Finds the window by its title among the visible top-level windows, or gives null when none is
// up.
QWidget* progressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == AppServices::localizedString(QStringLiteral("WS_VERIFY")))
            return w;
    return nullptr;
}

// The user's road: File > Verify Company Data on a damaged file warns; File > Rebuild Company Data backs the
// file up first, mends it, and a second verify finds nothing.
TEST_F(VerifyTest, TheFileMenuVerifiesADamagedFileAndRebuildsItAfterABackup) {
    ASSERT_NE(addAccount("Savings", 0), 0);
    // The update has no condition, so every account gets a parent that does not exist.
    ASSERT_TRUE(damageClosedFile("UPDATE ZACCOUNTS SET ZPARENTMO = 900001;"));
    showMain(1000, 700);
    QAction* verifyItem = main().menuBar()->findChild<QAction*>(QStringLiteral("command408"));
    QAction* rebuildItem = main().menuBar()->findChild<QAction*>(QStringLiteral("command235"));
    ASSERT_TRUE(verifyItem && rebuildItem);
    // Sends the signal that opening the menu would send, then asks whether the command could be
    // chosen.
    for (QAction* a : {verifyItem, rebuildItem}) {
        if (QMenu* menu = qobject_cast<QMenu*>(a->parent()))
            Q_EMIT menu->aboutToShow();
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }

    // The progress window, seen while the run goes on: a find is logged inside it.
    bool seenRunning = false;
    const QString picture = screenshotPath("verify-progress.png");
    // The sink is called for each line written to the log, which happens in the middle of a run.
    // That gives the test a moment at which the progress window must be up.
    ConsoleSink previous = SetConsoleSink([&](const QString&) {
        QWidget* w = progressWindow();
        if (!w || seenRunning)
            return;
        // Set before the picture is taken, so a line logged meanwhile does not start a second one.
        seenRunning = true;
        if (!picture.isEmpty()) {
            EXPECT_TRUE(testsupport::SaveScreenshot(w, {}, picture, true));
        }
    });
    verifyItem->trigger();
    programtest::turn();
    // The sink refers to locals of this test, so the earlier one is put back as soon as the verify
    // has ended.
    SetConsoleSink(std::move(previous));
    EXPECT_TRUE(shows(shownTexts(), 2000, 171));
    EXPECT_TRUE(seenRunning);

    // The note that a backup comes first offers Cancel too; Cancel stops the rebuild before the backup.
    alerts.shown.clear();
    const bool windowsOpen = Util::AnyWindowsOpen(); // the note that they close comes first
    if (windowsOpen)
        alerts.answer(1);
    // Queued after the answer to the note about open windows, if there is one, so it reaches the
    // backup note.
    alerts.answer(2);
    rebuildItem->trigger();
    programtest::turn();
    ASSERT_EQ(alerts.shown.size(), windowsOpen ? 2 : 1);
    // The last alert shown is the one about the backup, whether or not the note about open windows
    // came before it.
    const AlertRequest& note = alerts.shown.back();
    EXPECT_TRUE((note.message + note.informativeText).contains(GetIndNSString(5100, 12)));
    EXPECT_EQ(note.buttons.size(), 2);
    EXPECT_EQ(backups, 0);
    EXPECT_NE(danglingParents(), 0);
    alerts.shown.clear();

    const QString archive = dir.filePath(QStringLiteral("Acme backup.tfmb"));
    // Replaces the fixture's backup from here on but still raises its count. The copy is taken
    // before anything is mended, so it holds the damaged file.
    maintenance::verifyServices().backup = [&] {
        ++backups;
        // Stands in for the Back Up panel answered with a file: the archive is the file as it was.
        return BackupOutcome{QFile::copy(companyFile(), archive), false};
    };
    rebuildItem->trigger();
    programtest::turn();
    // The cancelled rebuild did not reach the backup, so this one is the first.
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(QFileInfo::exists(archive));
    const QStringList texts = shownTexts();
    EXPECT_TRUE(shows(texts, 5100, 12));
    EXPECT_TRUE(shows(texts, 5100, 22));
    EXPECT_EQ(danglingParents(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZFILEHISTORY WHERE ZVERSION = 'Rebuilt data'"), 1);

    verifyItem->trigger();
    programtest::turn();
    EXPECT_TRUE(shows(shownTexts(), 5100, 16));
}

// From the File menu: an inventory part whose value on hand no longer follows from its purchase, and the
// accounts' display order holding a record number past the list's end, are both reported by Verify and
// mended by Rebuild; Verify then finds nothing.
TEST_F(VerifyTest, TheFileMenuFindsADamagedItemHistoryAndDisplayOrderAndRebuildMendsThem) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t supplies = addAccount("Supplies", 12);
    Item part;
    part.type = 1;
    part.name = QStringLiteral("Toner Cartridge");
    const int16_t item = write(gpItemList(), 0, part);
    ASSERT_TRUE(bank && supplies && item);
    {
        // The purchase is recorded through the program's own path, not by SQL, so the item's
        // history and its value on hand are right before the damage.
        std::unique_ptr<TEditType> e = NewTEditType();
        e->recMode = 0;
        e->view = e->oldView = 3;
        TransType& t = *e->newT;
        t.date = GetSystemDate();
        // The count leaves out the source line: 1 gives two lines, the source at index 0 and the
        // purchase at index 1.
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[1].accnt = supplies;
        t.targs[1].item = item;
        // The part's line takes 60 and the bank line -60, so the transaction balances and the
        // part's value on hand is 60.
        t.targs[1].amount = BalCreate(kBalPositive, 60, 0);
        t.targs[0].accnt = bank;
        t.targs[0].amount = BalCreate(kBalNegative, 60, 0);
        t.numAccntTargs = 1;
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        programtest::turn();
    }
    const QByteArray rec = QByteArray::number(item);
    // The value on hand is changed alone; the purchase it should follow from still says 60.
    ASSERT_TRUE(damageClosedFile("UPDATE ZITEMS SET ZVALONHAND = '987.65' WHERE ZRECNUM = " + rec + ";"));
    // Fetched after the company was reopened, because the change below is to the order in memory
    // and would otherwise be lost.
    EdListType* accounts = gpAccntList();
    EdListOrder& order = accounts->Index(kEdListMainIndex);
    ASSERT_GT(order.size(), 1u);
    // Seven past the last record of the list, so the position names an account that cannot exist.
    const int16_t past = int16_t(accounts->fileCount + 7);
    // The account that stood at position 1 is kept, as overwriting the position drops it from the
    // order; the rebuild has to put it back.
    const int16_t displaced = order[1];
    order[1] = past;
    QAction* verifyItem = main().menuBar()->findChild<QAction*>(QStringLiteral("command408"));
    QAction* rebuildItem = main().menuBar()->findChild<QAction*>(QStringLiteral("command235"));
    ASSERT_TRUE(verifyItem && rebuildItem);

    verifyItem->trigger();
    programtest::turn();
    EXPECT_TRUE(shows(shownTexts(), 2000, 171));
    const QString found = debugLog();
    EXPECT_TRUE(found.contains(QStringLiteral("Item %1: its inventory history does not match").arg(item)))
        << found.toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("display position 1 holds record number %1").arg(past)))
        << found.toStdString();

    rebuildItem->trigger();
    programtest::turn();
    EXPECT_TRUE(shows(shownTexts(), 5100, 12));
    // Worked out again from the recorded purchase, not kept at the damaged 987.65.
    EXPECT_EQ(text("SELECT ZVALONHAND FROM ZITEMS WHERE ZRECNUM = " + rec), QStringLiteral("60"));
    // Positions count from 1, so the walk starts there and takes in the last one used.
    for (int16_t p = 1; p <= accounts->count; ++p)
        EXPECT_LE(order[size_t(p)], accounts->fileCount) << p;
    EXPECT_GT(EdListItemToIndex(accounts, displaced, kEdListMainIndex), 0)
        << "the account is in the order again";

    const qsizetype before = debugLog().size();
    verifyItem->trigger();
    programtest::turn();
    EXPECT_TRUE(shows(shownTexts(), 5100, 16)) << debugLog().mid(before).toStdString();
}

TEST_F(VerifyTest, LinksOfABadTypeAreReportedAndADepositLinkWithoutItsPaymentIsRemoved) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t savings = addAccount("Savings", 0);
    ASSERT_TRUE(bank && savings);
    HandBook book{PeekNextRecNum(), {}};
    // Three balanced transactions, so that the links between them are the one thing wrong.
    const uint32_t invoice = book.transaction({{bank, "5"}, {savings, "-5"}});
    const uint32_t payment = book.transaction({{bank, "-5"}, {savings, "5"}});
    const uint32_t deposit = book.transaction({{bank, "5"}, {savings, "-5"}});
    const uint32_t pairOne = book.rec++;
    const uint32_t pairTwo = book.rec++;
    const uint32_t depositLink = book.rec++;
    // The two halves name each other as siblings and mirror their transactions and lines. They
    // form a complete pair, and their type is what is reported.
    book.link(pairOne, 1, invoice, payment, invoice + 1, payment + 1, pairTwo, true);
    book.link(pairTwo, 1, payment, invoice, payment + 1, invoice + 1, pairOne, false);
    // The payment line it deposited is gone.
    book.link(depositLink, 9, deposit, payment, deposit + 2, 0, 0, false);
    // The deposit's line still bears the marks the link stood for; the rebuild has to clear them
    // when it removes the link.
    book.sql +=
        "UPDATE ZTARGS SET ZCLEARED = 1, ZISDEPOSITED = 1 WHERE ZRECNUM = " + HandBook::num(deposit + 2) +
        ";";
    ASSERT_TRUE(damageClosedFile(book.sql));
    SetNextRecNum(book.rec);

    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    shownTexts();
    QString log = debugLog();
    // One report for each half of the pair.
    EXPECT_EQ(log.count(QStringLiteral("!Link Error Code:00200(HEX)")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Link %1: the twin link is missing").arg(depositLink)));

    TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), false);
    shownTexts();
    auto count = [&](const QByteArray& where) {
        return scalar("SELECT COUNT(*) FROM ZLINKS WHERE " + where);
    };
    EXPECT_EQ(count("ZRECNUM = " + HandBook::num(depositLink)), 0);
    // A link of a bad type is reported and kept, while the deposit link is removed.
    EXPECT_EQ(count("ZRECNUM IN (" + HandBook::num(pairOne) + ", " + HandBook::num(pairTwo) + ")"), 2);
    // Both marks in one figure: 1 for cleared and 2 for deposited, 3 before the rebuild and 0 when
    // both are off.
    EXPECT_EQ(scalar("SELECT ZCLEARED + 2 * ZISDEPOSITED FROM ZTARGS WHERE ZRECNUM = " +
                     HandBook::num(deposit + 2)),
              0);
    EXPECT_TRUE(debugLog().contains(QStringLiteral("Removed link %1").arg(depositLink)));
    EXPECT_EQ(pragma("integrity_check"), QStringLiteral("ok"));
}

// A broken link of a payment to an invoice (its twin is gone), rebuilt from the File menu: the rebuild gives
// the amount back once, so the invoice owes its whole amount again and the payment is unapplied for its whole
// amount, each line with the sign of its own amount, and neither is marked paid; the checks after the link
// check keep what it gave back, and a verify then finds nothing.
TEST_F(VerifyTest, ARebuildGivesABrokenInvoicePaymentLinkBackToBothOpenBalances) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t receivable = addAccount("Accounts Receivable", 1);
    const int16_t income = addAccount("Consulting", 10);
    ASSERT_TRUE(bank && receivable && income);
    HandBook book{PeekNextRecNum(), {}};
    // The receivable line is marked paid and so are both lines of the payment, as they would be
    // while the link between them held.
    const uint32_t invoice = book.transaction({{receivable, "300", true}, {income, "-300"}});
    const uint32_t payment = book.transaction({{bank, "300", true}, {receivable, "-300", true}});
    const uint32_t link = book.rec++;
    // The sibling is a number no link has, so the twin is missing. The counter is set past that
    // number further down, which makes it one that was given out once.
    book.link(link, 2, invoice, payment, invoice + 1, payment + 2, book.rec + 5, true);
    // The helper writes every link with an amount of 5, so the full 300 has to be put in
    // afterwards.
    book.sql += "UPDATE ZLINKS SET ZAMOUNT = '300' WHERE ZRECNUM = " + HandBook::num(link) + ";";
    ASSERT_TRUE(damageClosedFile(book.sql));
    SetNextRecNum(book.rec + 10);
    showMain(1000, 700);
    QAction* verifyItem = main().menuBar()->findChild<QAction*>(QStringLiteral("command408"));
    QAction* rebuildItem = main().menuBar()->findChild<QAction*>(QStringLiteral("command235"));
    ASSERT_TRUE(verifyItem && rebuildItem);

    rebuildItem->trigger();
    programtest::turn();
    EXPECT_TRUE(shows(shownTexts(), 5100, 12));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZLINKS WHERE ZRECNUM = " + HandBook::num(link)), 0);
    // Open balance and paid mark in one text, so "300.00|0" means that 300 is owed and the line is
    // not paid.
    const auto open = [&](uint32_t line) {
        return text("SELECT printf('%.2f', ZOPENBALANCE) || '|' || ZPAID FROM ZTARGS WHERE ZRECNUM = " +
                    HandBook::num(line));
    };
    // Giving the amount back twice, once in the link check and again in a later one, would show
    // here as 600.00.
    EXPECT_EQ(open(invoice + 1), QStringLiteral("300.00|0")) << "the invoice owes its amount, once";
    EXPECT_EQ(open(payment + 1), QStringLiteral("300.00|0")) << "the payment is unapplied again";
    EXPECT_EQ(open(payment + 2), QStringLiteral("-300.00|0"))
        << "the payment's receivable line is open again";
    EXPECT_EQ(pragma("integrity_check"), QStringLiteral("ok"));

    const qsizetype before = debugLog().size();
    verifyItem->trigger();
    programtest::turn();
    EXPECT_TRUE(shows(shownTexts(), 5100, 16)) << debugLog().mid(before).toStdString();
}

TEST_F(VerifyTest, ATripsReadingsDatesAndBillingAreMendedThroughTheTripsWrite) {
    const int16_t cafe = addName("Cafe", 0);
    ASSERT_NE(cafe, 0);
    int writes = 0;
    // Stands in for the trips' own write until that area exists.
    maintenance::verifyServices().writeTrip = [&](store::TFCoreDataAccess& c, const VehicleTrip& trip,
                                                  const QDateTime&) {
        // Counts the calls, so the test can tell that a verify writes no trip and that the rebuild
        // mends all of a trip's faults in one write.
        ++writes;
        return DBWriteRecord(c, QStringLiteral("vehicleTrips"), uint32_t(trip.recNum), trip,
                             QStringLiteral("recNum")) == 1;
    };
    // The trip starts 86400 seconds, one day, after it ends, its readings run from 1200 down to
    // 1000, and its total is 0 miles.
    ASSERT_TRUE(
        damageClosedFile("INSERT INTO ZVEHICLETRIPS (Z_ENT, Z_OPT, ZRECNUM, ZCUSTOMER, ZITEM, ZSTARTDATE, "
                         "ZENDDATE, ZODOMSTART, ZODOMEND, ZTOTALMILES, ZBILLINGSTATUS) VALUES ((SELECT Z_ENT "
                         "FROM Z_PRIMARYKEY WHERE Z_NAME = 'vehicleTrips'), 1, 1, " +
                         QByteArray::number(cafe) + ", 0, 800086400, 800000000, '1200', '1000', '0', 2);"));
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    shownTexts();
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(debugLog().contains(QStringLiteral("Trip 1: its odometer readings")));

    TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), false);
    shownTexts();
    // Readings, dates and billing were all wrong, yet the trip is written once.
    EXPECT_EQ(writes, 1);
    auto value = [&](const char* column) {
        return text(QByteArray("SELECT ") + column + " FROM ZVEHICLETRIPS WHERE ZRECNUM = 1");
    };
    // Readings are stored as amount texts: the number, then the kind's mark.
    auto reading = [&](const char* column) {
        QString t = value(column);
        // Takes off whatever follows the last digit, so the rest can be read as a number.
        while (!t.isEmpty() && !t.back().isDigit())
            t.chop(1);
        return t.toDouble();
    };
    // The two readings are exchanged and the total worked out from them: 1200 - 1000 = 200.
    EXPECT_EQ(reading("ZODOMSTART"), 1000) << value("ZODOMSTART").toStdString();
    EXPECT_EQ(reading("ZODOMEND"), 1200);
    EXPECT_EQ(reading("ZTOTALMILES"), 200);
    EXPECT_EQ(value("ZBILLINGSTATUS"), QStringLiteral("1"));
    // The start may not lie after the end; the rebuild makes the two dates the same.
    EXPECT_EQ(value("ZSTARTDATE"), value("ZENDDATE"));
    const qsizetype before = debugLog().size();
    TFVerify again;
    again.VerifyData(false, true);
    EXPECT_FALSE(debugLog().mid(before).contains(QStringLiteral("Trip 1")));
}

TEST_F(VerifyTest, BillableTimeOfAVendorIsMadeNotBillableWithoutCountingAsAProblem) {
    const int16_t vendor = addName("Contractor", 1);
    const int16_t cafe = addName("Cafe", 0);
    ASSERT_TRUE(vendor && cafe);
    store::TFCoreDataAccess& c = TFCompanyFileDoc::currentCompanyDoc()->connection();
    // A complete time activity with a worker, a customer and a date, whose one fault is that the
    // worker is a vendor and the time is billable.
    FTimeActivityFType activity;
    activity.employee = vendor;
    activity.job = cafe;
    activity.date = GetSystemDate();
    TActSetStatus(activity.bits, kTActBillable);
    // The write is made inside a transaction, and its end is checked, so the activity is in the
    // store before the verify reads it.
    store::BeginTransaction(c);
    const int32_t rec = FTimeActWrite(c, 0, activity);
    ASSERT_FALSE(store::EndTransaction(c, true).isSet());
    ASSERT_GT(rec, 0);

    TFVerify verify;
    // The finding is logged, but the verify still answers that the data are sound.
    EXPECT_TRUE(verify.VerifyData(false, true));
    EXPECT_TRUE(debugLog().contains(
        QStringLiteral("Time activity %1 is billable, but its worker is a vendor").arg(rec)));
    TFVerify rebuild;
    // A quiet rebuild that counted this as a find would answer false, as in the tests above; here
    // it mends the activity and answers true.
    EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), true));
    FTimeActivityFType after;
    ASSERT_TRUE(FTimeActRead(c, activity.date, rec, after));
    EXPECT_EQ(TActStatus(after.bits), kTActNotBillable);
}

// A progress window whose Cancel the user clicks as soon as it shows the activity.
class CancellingView : public WorkingView {
public:
    explicit CancellingView(QString at) : m_at(std::move(at)) {}
    void setShowCancelButton(bool) override {}
    void setIndeterminate() override {}
    void restoreFrame(const QString&) override {}
    void centre() override {}
    void setTitle(const QString&) override {}
    // The text of an activity may arrive as progress text or as bar text, so both are watched.
    void setProgressText(const QString& text) override { cancelAt(text); }
    void setBarText(const QString& text) override { cancelAt(text); }
    void setBarPercent(int) override {}
    void showWindow() override {}
    // True lets the run go on; the cancel comes through setUserAborted and not through the
    // window's session.
    bool runModalSessionOnce() override { return true; }
    void closeWindow() override {}

private:
    void cancelAt(const QString& text) {
        // The beginning is compared, so a text that adds a count or a name to the activity still
        // matches.
        if (text.startsWith(m_at))
            TFWorking::sharedInstance().setUserAborted();
    }
    QString m_at;
};

TEST_F(VerifyTest, ACancelledVerifySkipsTheChecksLeftButTheHeadersAndShowsNothing) {
    // A wild transaction number (the headers' check, which meets the cancel after its first header) and a
    // line without header (the lines' check).
    ASSERT_NE(insertTransaction(1000), 0u);
    // A line without header, which the lines' check would report if it were reached.
    const uint32_t orphan = insertRow("ZTARGS", "targs", "", "");
    // With the last number at 1, a transaction numbered 1000 is far above twice that and counts as
    // wild.
    PrefGetPref()->setTransNum(1);
    // The view that cancels itself replaces the usual progress window; the earlier factory is kept
    // so that it can be put back.
    const WorkingViewFactory previous = TFWorking::setViewFactory([] {
        return std::make_unique<CancellingView>(
            AppServices::localizedString(QStringLiteral("WS_VerifyNames")));
    });
    // Each call answers 1000 more than the one before, so waits measured in ticks pass without
    // real time. The lambda is mutable because it keeps the count in itself.
    TFWorking::setTickSource([tick = uint32_t(0)]() mutable { return tick += 1000; });
    TFVerify verify;
    const bool result = verify.VerifyData(false, false);
    // Put back before the expectations, so the run at the end of the test has the usual window and
    // clock and is not cancelled.
    TFWorking::setViewFactory(previous);
    TFWorking::setTickSource({});
    // A cancelled verify gives no verdict: it answers false, yet no alert claims that damage was
    // found.
    EXPECT_FALSE(result);
    EXPECT_TRUE(shownTexts().isEmpty());
    const QString log = debugLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Transaction number 1000 is above"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Line %1 has no transaction").arg(orphan)));
    EXPECT_TRUE(log.contains(QStringLiteral("Verify Completed")));
    // The next run is not cancelled.
    TFVerify again;
    again.VerifyData(false, true);
    EXPECT_TRUE(debugLog().contains(QStringLiteral("Line %1 has no transaction").arg(orphan)));
}

TEST_F(VerifyTest, MemorizedTransactionsAreNumberedWithoutGapsAndTheirOrphansGo) {
    // At least 7000, to keep these numbers well clear of the low ones a new company uses.
    const uint32_t base = std::max<uint32_t>(PeekNextRecNum(), 7000);
    const QByteArray h = QByteArray::number(base);
    // The SQL that looks up an entity's number by name, needed in each insert.
    auto ent = [](const char* name) {
        return QByteArray("(SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = '") + name + "')";
    };
    QByteArray sql = "INSERT INTO ZMEMTXNMASTERS (Z_ENT, Z_OPT, ZRECNUM) VALUES (" + ent("memTxnMasters") +
                     ", 1, " + h + ");";
    sql += "INSERT INTO ZMEMTXNTARGS (Z_ENT, Z_OPT, ZRECNUM, ZMASTERMO) VALUES (" + ent("memTxnTargs") +
           ", 1, " + QByteArray::number(base + 1) +
           ", (SELECT Z_PK FROM ZMEMTXNMASTERS WHERE ZRECNUM = " + h + "));";
    // A memorized line whose header is gone.
    sql += "INSERT INTO ZMEMTXNTARGS (Z_ENT, Z_OPT, ZRECNUM) VALUES (" + ent("memTxnTargs") + ", 1, " +
           QByteArray::number(base + 2) + ");";
    // The list has entries 1, 2 and 5, so 3 and 4 are missing and 5 must become 3. It is the
    // group, and entry 2 is placed under it below.
    sql += "INSERT INTO ZMEMTRANS (Z_ENT, Z_OPT, ZRECNUM, ZNAME, ZISGROUP, ZMASTERREC) VALUES (" +
           ent("memTrans") + ", 1, 1, 'Rent', 0, " + h + "), (" + ent("memTrans") + ", 1, 2, 'Monthly', 0, " +
           h + "), (" + ent("memTrans") + ", 1, 5, 'Group', 1, 0);";
    sql += "UPDATE ZMEMTRANS SET ZPARENTMO = (SELECT Z_PK FROM ZMEMTRANS WHERE ZRECNUM = 5), ZSUBLEVEL = 1 "
           "WHERE ZRECNUM = 2;";
    ASSERT_TRUE(damageClosedFile(sql));
    // The header and the two lines used the numbers from base to base + 2.
    SetNextRecNum(base + 3);

    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    shownTexts();
    EXPECT_TRUE(debugLog().contains(QStringLiteral("Memorized transaction 5 leaves a gap")));

    TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), true);
    shownTexts();
    // Ordered inside the subquery, so the numbers are joined in rising order.
    EXPECT_EQ(text("SELECT group_concat(ZRECNUM) FROM (SELECT ZRECNUM FROM ZMEMTRANS ORDER BY 1)"),
              QStringLiteral("1,2,3"));
    // The group keeps its member under its new number.
    EXPECT_EQ(
        scalar(
            "SELECT p.ZRECNUM FROM ZMEMTRANS c JOIN ZMEMTRANS p ON p.Z_PK = c.ZPARENTMO WHERE c.ZRECNUM = 2"),
        3);
    // The line with a header stays and the one without is gone.
    EXPECT_EQ(text("SELECT group_concat(ZRECNUM) FROM ZMEMTXNTARGS"), QString::number(base + 1));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZMEMTXNMASTERS"), 1);
    const qsizetype before = debugLog().size();
    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true)) << debugLog().mid(before).toStdString();
    EXPECT_FALSE(debugLog().mid(before).contains(QStringLiteral("Memorized")));
}

// A memorized transaction whose chain of lines breaks is reported; a rebuild removes it, its header and
// its lines, and the entries after it close the gap.
TEST_F(VerifyTest, AMemorizedTransactionWithABrokenChainIsRemoved) {
    const uint32_t base = std::max<uint32_t>(PeekNextRecNum(), 7000);
    // The header has the number base and its one line the number after it.
    const QByteArray h = QByteArray::number(base), line = QByteArray::number(base + 1);
    auto ent = [](const char* name) {
        return QByteArray("(SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = '") + name + "')";
    };
    // The header's first line goes on to a line that is not there.
    QByteArray sql = "INSERT INTO ZMEMTXNMASTERS (Z_ENT, Z_OPT, ZRECNUM) VALUES (" + ent("memTxnMasters") +
                     ", 1, " + h + ");";
    sql += "INSERT INTO ZMEMTXNTARGS (Z_ENT, Z_OPT, ZRECNUM, ZNEXTTARG, ZMASTERMO) VALUES (" +
           ent("memTxnTargs") + ", 1, " + line +
           ", 9999, (SELECT Z_PK FROM ZMEMTXNMASTERS WHERE ZRECNUM = " + h + "));";
    sql += "UPDATE ZMEMTXNMASTERS SET ZFIRSTTARGMO = (SELECT Z_PK FROM ZMEMTXNTARGS WHERE ZRECNUM = " + line +
           ") WHERE ZRECNUM = " + h + ";";
    // The broken transaction is entry 1 and a sound group entry 2, so the removal leaves a gap at
    // the start of the list.
    sql += "INSERT INTO ZMEMTRANS (Z_ENT, Z_OPT, ZRECNUM, ZNAME, ZISGROUP, ZMASTERREC) VALUES (" +
           ent("memTrans") + ", 1, 1, 'Broken', 0, " + h + "), (" + ent("memTrans") +
           ", 1, 2, 'Group', 1, 0);";
    ASSERT_TRUE(damageClosedFile(sql));
    SetNextRecNum(base + 2);

    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    shownTexts();
    EXPECT_TRUE(
        debugLog().contains(QStringLiteral("Memorized transaction %1: its line 9999 is missing").arg(h)));
    TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), true);
    shownTexts();
    // The group has moved from 2 to 1, which shows that the removal and the closing of the gap
    // belong to one rebuild.
    EXPECT_EQ(text("SELECT group_concat(ZRECNUM || ZNAME) FROM ZMEMTRANS"), QStringLiteral("1Group"));
    // The sum of both counts is 0 just when neither the header nor the line is left.
    EXPECT_EQ(scalar("SELECT (SELECT COUNT(*) FROM ZMEMTXNMASTERS) + (SELECT COUNT(*) FROM ZMEMTXNTARGS)"),
              0);
    const qsizetype before = debugLog().size();
    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true)) << debugLog().mid(before).toStdString();
    EXPECT_FALSE(debugLog().mid(before).contains(QStringLiteral("Memorized")));
}

// A memorized transaction whose lines and header name rows that are not there: a rebuild gives each line
// the account its role names, else the one a balancing line of its amount takes, clears the sales rep, and
// says both.
TEST_F(VerifyTest, AMemorizedLineThatLostItsAccountIsGivenTheAccountOfABalancingLine) {
    // The record numbers run on from here: header base with lines + 1 and + 2, the orphan's header
    // + 3 and line + 4, the invoice's header + 5 and line + 6. The counter is therefore set to
    // base + 7.
    const uint32_t base = std::max<uint32_t>(PeekNextRecNum(), 7000);
    const QByteArray h = QByteArray::number(base);
    auto ent = [](const char* name) {
        return QByteArray("(SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = '") + name + "')";
    };
    const QByteArray ofHeader = "(SELECT Z_PK FROM ZMEMTXNMASTERS WHERE ZRECNUM = " + h + ")";
    // Besides the lost accounts, this header names a sales rep that does not exist, which a
    // rebuild can just clear.
    QByteArray sql = "INSERT INTO ZMEMTXNMASTERS (Z_ENT, Z_OPT, ZRECNUM, ZREPMO) VALUES (" +
                     ent("memTxnMasters") + ", 1, " + h + ", 900001);";
    // An expense, then income; each line's account is gone.
    sql += "INSERT INTO ZMEMTXNTARGS (Z_ENT, Z_OPT, ZRECNUM, ZMASTERMO, ZISSOURCE, ZNEXTTARG, ZAMOUNT, "
           "ZACCNTMO) VALUES (" +
           ent("memTxnTargs") + ", 1, " + QByteArray::number(base + 1) + ", " + ofHeader + ", 1, " +
           QByteArray::number(base + 2) + ", '25', 900002), (" + ent("memTxnTargs") + ", 1, " +
           QByteArray::number(base + 2) + ", " + ofHeader + ", 0, 0, '-25', 900003);";
    sql += "UPDATE ZMEMTXNMASTERS SET ZFIRSTTARGMO = (SELECT Z_PK FROM ZMEMTXNTARGS WHERE ZRECNUM = " +
           QByteArray::number(base + 1) + ") WHERE ZRECNUM = " + h + ";";
    sql += "INSERT INTO ZMEMTRANS (Z_ENT, Z_OPT, ZRECNUM, ZNAME, ZISGROUP, ZMASTERREC) VALUES (" +
           ent("memTrans") + ", 1, 1, 'Rent', 0, " + h + ");";
    // A memorized transaction no entry of the list names, its line's account gone too: the rebuild removes
    // it, and gives it nothing.
    const QByteArray orphan = QByteArray::number(base + 3);
    sql += "INSERT INTO ZMEMTXNMASTERS (Z_ENT, Z_OPT, ZRECNUM) VALUES (" + ent("memTxnMasters") + ", 1, " +
           orphan + ");";
    sql += "INSERT INTO ZMEMTXNTARGS (Z_ENT, Z_OPT, ZRECNUM, ZMASTERMO, ZISSOURCE, ZNEXTTARG, ZAMOUNT, "
           "ZACCNTMO) VALUES (" +
           ent("memTxnTargs") + ", 1, " + QByteArray::number(base + 4) +
           ", (SELECT Z_PK FROM ZMEMTXNMASTERS WHERE ZRECNUM = " + orphan + "), 1, 0, '10', 900004);";
    sql += "UPDATE ZMEMTXNMASTERS SET ZFIRSTTARGMO = (SELECT Z_PK FROM ZMEMTXNTARGS WHERE ZRECNUM = " +
           QByteArray::number(base + 4) + ") WHERE ZRECNUM = " + orphan + ";";
    // A memorized invoice whose receivable line lost its account: its role names receivables.
    const QByteArray invoice = QByteArray::number(base + 5);
    sql += "INSERT INTO ZMEMTXNMASTERS (Z_ENT, Z_OPT, ZRECNUM) VALUES (" + ent("memTxnMasters") + ", 1, " +
           invoice + ");";
    sql += "INSERT INTO ZMEMTXNTARGS (Z_ENT, Z_OPT, ZRECNUM, ZMASTERMO, ZISSOURCE, ZNEXTTARG, ZAMOUNT, "
           "ZACCNTMO, ZVIEW) VALUES (" +
           ent("memTxnTargs") + ", 1, " + QByteArray::number(base + 6) +
           ", (SELECT Z_PK FROM ZMEMTXNMASTERS WHERE ZRECNUM = " + invoice + "), 1, 0, '30', 900005, 4);";
    sql += "UPDATE ZMEMTXNMASTERS SET ZFIRSTTARGMO = (SELECT Z_PK FROM ZMEMTXNTARGS WHERE ZRECNUM = " +
           QByteArray::number(base + 6) + ") WHERE ZRECNUM = " + invoice + ";";
    sql += "INSERT INTO ZMEMTRANS (Z_ENT, Z_OPT, ZRECNUM, ZNAME, ZISGROUP, ZMASTERREC) VALUES (" +
           ent("memTrans") + ", 1, 2, 'Invoice', 0, " + invoice + ");";
    ASSERT_TRUE(damageClosedFile(sql));
    SetNextRecNum(base + 7);

    alerts.shown.clear();
    runMenu("TFVerifyFix");
    const QString said = shownTexts().join(u'\n');
    // In line order: 25 is an expense, -25 is income, and the invoice's line goes to receivables
    // by its role although 30 alone would make it an expense. The orphan's line is gone, so three
    // names are left.
    EXPECT_EQ(text("SELECT group_concat(n, '|') FROM (SELECT a.ZNAME AS n FROM ZMEMTXNTARGS t JOIN ZACCOUNTS "
                   "a ON a.Z_PK = t.ZACCNTMO ORDER BY t.ZRECNUM)"),
              QStringLiteral("Uncategorized Expenses|Uncategorized Income|Accounts Receivable"));
    // Both headers that are left have no rep: the first was cleared, and the invoice had none to
    // begin with.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZMEMTXNMASTERS WHERE ZREPMO IS NULL"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZMEMTXNMASTERS"), 2) << "the orphan is removed";
    for (const char* part :
         {"1 memorized transaction line given Uncategorized Expenses for the account it lost",
          "1 memorized transaction line given Uncategorized Income for the account it lost",
          "1 memorized transaction line given Accounts Receivable for the account it lost",
          "the sales rep cleared on 1 memorized transaction"})
        EXPECT_TRUE(said.contains(QLatin1String(part))) << part << "\n" << said.toStdString();
}

// What a rebuild clears or cuts and has nothing to give again is said: a transaction's sales rep, a
// line's item, a payroll item's name longer than the company keeps.
TEST_F(VerifyTest, ASalesRepOrItemClearedAndAPayrollItemNameCutAreSaid) {
    // The number 41 is what the messages at the end must quote.
    const uint32_t header = insertTransaction(41, {5, 5});
    ASSERT_GT(header, 0u);
    PayItemType pay;
    pay.name = QStringLiteral("Bonus");
    pay.payItemType = 1;
    const int16_t bonus = write(gpPayItemList(), 0, pay);
    ASSERT_GT(bonus, 0);
    const QString longName = QStringLiteral("Quarterly Performance Bonus For Staff");
    // Guards the test itself: the name has 37 characters, and one of 31 or fewer would not be cut.
    ASSERT_GT(longName.size(), 31);
    // The rep, the items of both lines and the payroll name are damaged together, so one rebuild
    // has to report all three.
    ASSERT_TRUE(damageClosedFile(
        "UPDATE ZMASTERS SET ZREPMO = 900001 WHERE ZRECNUM = " + QByteArray::number(header) +
        "; UPDATE ZTARGS SET ZITEMMO = 900002 WHERE ZRECNUM IN (" + QByteArray::number(header + 1) + ", " +
        QByteArray::number(header + 2) + "); UPDATE ZPAYITEMS SET ZNAME = '" + longName.toLatin1() +
        "' WHERE ZRECNUM = " + QByteArray::number(bonus) + ";"));
    alerts.shown.clear();
    runMenu("TFVerifyFix");
    const QString said = shownTexts().join(u'\n');
    // The header's rep and the count of cleared items in one text: "none|2" means that the rep is
    // gone and both lines have lost their item.
    EXPECT_EQ(
        text("SELECT ifnull(ZREPMO, 'none') || '|' || (SELECT COUNT(*) FROM ZTARGS WHERE ZITEMMO IS NULL "
             "AND ZRECNUM IN (" +
             QByteArray::number(header + 1) + ", " + QByteArray::number(header + 2) +
             ")) FROM ZMASTERS WHERE ZRECNUM = " + QByteArray::number(header)),
        QStringLiteral("none|2"));
    EXPECT_EQ(text("SELECT ZNAME FROM ZPAYITEMS WHERE ZRECNUM = " + QByteArray::number(bonus)),
              longName.left(31));
    for (const char* part : {"the sales rep cleared on 1 transaction (number 41)",
                             "the item cleared on 2 lines of 1 transaction (number 41)",
                             "the name of 1 payroll item cut to 31 characters"})
        EXPECT_TRUE(said.contains(QLatin1String(part))) << part << "\n" << said.toStdString();
}

TEST_F(VerifyTest, TheEmployeesYearToDateIsComparedThroughPayroll) {
    std::vector<bool> calls;
    // Stands in for payroll and answers true each time, which says that the balances differed. The
    // flag it is given is recorded, to show which run asked for the balances to be mended.
    maintenance::verifyServices().compareYTDEmpBal = [&](store::TFCoreDataAccess&, bool fix) {
        calls.push_back(fix);
        return true;
    };
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    shownTexts();
    TFVerify rebuild;
    // The rebuild brought the stored lists in line: nothing left to count against it.
    EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), true));
    // One call from each run: the verify just compares, the rebuild also mends.
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
}

// Each line's references and place: a name or payment method marked deleted, a class that is not there,
// a posting line on a non-posting account, a line paid and deposited with nothing linked to it and a
// second source line are reported; a rebuild clears the name, the payment method and the paid and
// deposited marks and moves the line to the uncategorized expenses; the class stays reported.
TEST_F(VerifyTest, LinesNamingWhatIsNotThereAreReportedAndTheRebuildMendsWhatItMay) {
    // Type 15 is an account that does not post, so a posting line on it is a fault.
    const int16_t estimates = addAccount("Estimates", 15);
    const int16_t gone = addName("Former Client", 0);
    ASSERT_TRUE(estimates && gone);
    const QByteArray method =
        QByteArray::number(insertRow("ZPAYMETHODS", "payMethods", ", ZTFDELETED", ", 1"));
    // Three lines: the first balances the second, the second bears most of the faults and the
    // third has the class and the second source mark.
    const uint32_t header = insertTransaction(7, {3, 3, 3});
    ASSERT_GT(header, 0u);
    const QByteArray second = QByteArray::number(header + 2), third = QByteArray::number(header + 3);
    ASSERT_TRUE(damage(
        "UPDATE ZNAMES SET ZTFDELETED = 1 WHERE ZRECNUM = " + QByteArray::number(gone) +
        "; UPDATE ZTARGS SET ZNAMEMO = (SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = " + QByteArray::number(gone) +
        "), ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = " + QByteArray::number(estimates) +
        "), ZNOPOST = 0 WHERE ZRECNUM = " + second +
        "; UPDATE ZTARGS SET ZPAYMETHMO = (SELECT Z_PK FROM ZPAYMETHODS WHERE ZRECNUM = " + method +
        ") WHERE ZRECNUM = " + second +
        "; UPDATE ZTARGS SET ZCLAS = 99, ZISSOURCE = 1 WHERE ZRECNUM = " + third +
        // Paid and deposited with nothing linked to it.
        "; UPDATE ZTARGS SET ZAMOUNT = '5', ZPAID = 1, ZISDEPOSITED = 1, ZCLEARED = 2 WHERE ZRECNUM = " +
        second + "; UPDATE ZTARGS SET ZAMOUNT = '-5' WHERE ZRECNUM = " + QByteArray::number(header + 1) +
        ";"));
    // The findings by their log line, each known by the words after its first figure.
    const auto findings = [&](qsizetype from) {
        // Looks for each expected finding in the part of the log after the given size. The text
        // between the first and the second figure identifies a finding whatever the record numbers
        // are, and a string without a figure is passed over.
        const QString log = debugLog().mid(from);
        QList<uint16_t> found;
        for (const uint16_t line : {12, 13, 17, 140, 141, 146, 190}) {
            const QStringList parts = GetIndNSString(8000, line).split(QStringLiteral("%ld"));
            if (parts.size() > 1 && log.contains(parts[1].trimmed()))
                found << line;
        }
        return found;
    };
    qsizetype mark = debugLog().size();
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    // The result follows the order of the loop, not of the log, so it can be compared with a fixed
    // list.
    EXPECT_EQ(findings(mark), (QList<uint16_t>{12, 13, 17, 140, 141, 146, 190}));

    // A rebuild would make the second source line the first of the chain: it is the source no more.
    ASSERT_TRUE(damage("UPDATE ZTARGS SET ZISSOURCE = 0 WHERE ZRECNUM = " + third + ";"));
    TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), true);
    shownTexts();
    // The query gives the second and the third line in turn, and text reads the first row, so this
    // is the second line. It has no name, no payment method, all three marks at 0, and an account
    // of special kind 7, the uncategorized expenses.
    EXPECT_EQ(text("SELECT ifnull(ZNAMEMO, 'none') || '|' || ifnull(ZPAYMETHMO, 'none') || '|' || ZPAID || "
                   "ZISDEPOSITED || ZCLEARED || '|' || (SELECT "
                   "ZSPECIAL FROM ZACCOUNTS a WHERE a.Z_PK = "
                   "t.ZACCNTMO) || '|' || ifnull(ZCLAS, 0) FROM ZTARGS t WHERE ZRECNUM IN (" +
                   second + ", " + third + ") ORDER BY ZRECNUM"),
              QStringLiteral("none|none|000|7|0"));
    mark = debugLog().size();
    TFVerify again;
    EXPECT_FALSE(again.VerifyData(false, true));
    // The class is left as it was, so its finding is the one that comes back.
    EXPECT_EQ(findings(mark), (QList<uint16_t>{13}));
}

// The payroll lines: an item that is not there, a pair's first line followed by another than its second,
// a second line that does not mirror the first, and a liability line whose item owes nothing.
TEST_F(VerifyTest, PayrollLinesAreCheckedAgainstTheirItemsAndTheirPairs) {
    const int16_t wages = addAccount("Payroll Expenses", 13), owed = addAccount("Payroll Liabilities", 7);
    ASSERT_TRUE(wages && owed);
    const auto payItem = [&](const char* name, int16_t kind, int16_t expense, int16_t liability) {
        PayItemType p;
        p.name = QString::fromLatin1(name);
        p.payItemType = kind;
        p.expenseAccount = expense;
        p.liabilityAccount = liability;
        return write(gpPayItemList(), 0, p);
    };
    // The first item has both accounts and needs a pair of lines on a paycheck. The second has no
    // liability account, so it cannot stand on a liability check.
    const int16_t medicare = payItem("Medicare Company", 8, wages, owed),
                  bonus = payItem("Bonus", 1, wages, 0);
    ASSERT_TRUE(medicare && bonus);
    QByteArray sql;
    const auto set = [&](uint32_t line, const QByteArray& values) {
        sql += "UPDATE ZTARGS SET " + values + " WHERE ZRECNUM = " + QByteArray::number(line) + ";";
    };
    const QByteArray pair = "ZPAYITEM = " + QByteArray::number(medicare);
    // Two lines of the item follow each other and neither is marked as the second of the pair, so
    // the later one is reported.
    const uint32_t unpaired = insertTransaction(11, {20, 20, 20});
    set(unpaired + 2, pair);
    set(unpaired + 3, pair);
    // Here the second line is in its place, but 14.50 is answered by -14.00, so the two amounts do
    // not cancel.
    const uint32_t unlike = insertTransaction(12, {20, 20, 20});
    set(unlike + 2, pair + ", ZAMOUNT = '14.50'");
    set(unlike + 3, pair + ", ZMINORPAYITEM = 1, ZAMOUNT = '-14.00'");
    const uint32_t liability = insertTransaction(13, {21, 21});
    set(liability + 2, "ZPAYITEM = " + QByteArray::number(bonus));
    // No payroll item has the number 99.
    const uint32_t unknown = insertTransaction(14, {20, 20});
    set(unknown + 2, "ZPAYITEM = 99");
    ASSERT_TRUE(damage(sql));
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    const QString log = debugLog();
    EXPECT_TRUE(log.contains(
        QStringLiteral("Payroll line %1 should be the second line of the pair before it.").arg(unpaired + 3)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("Payroll line %1 does not mirror the first line of its pair.").arg(unlike + 3)));
    // A pair in the right order with unlike amounts must give the one report and not the other.
    EXPECT_FALSE(log.contains(QStringLiteral("Payroll line %1 should be").arg(unlike + 3)));
    EXPECT_TRUE(log.contains(QStringLiteral("Payroll line %1: its payroll item %2 has no liability account.")
                                 .arg(liability + 2)
                                 .arg(bonus)));
    EXPECT_TRUE(
        log.contains(QStringLiteral("Payroll line %1: its payroll item 99 is not in the payroll items list.")
                         .arg(unknown + 2)));
}

// An employee's payroll record naming a payroll item that is not there is reported; an employee without
// one is sound.
TEST_F(VerifyTest, AnEmployeesPayrollRecordIsChecked) {
    // Both are employees; the first is given a payroll record with a bad item, the second is left
    // without a record.
    const int16_t robin = addName("Robin Park", 2), sam = addName("Sam Lee", 2);
    ASSERT_TRUE(robin && sam);
    TFPEmpType record;
    record.payItemSWH = 99;
    ASSERT_TRUE(TFPWriteEmpData(TFCompanyFileDoc::currentCompanyDoc()->connection(), &record, robin));
    programtest::turn();
    const qsizetype before = debugLog().size();
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    shownTexts();
    const QString log = debugLog().mid(before);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Employee %1: the payroll item 99 is not in the payroll items list.").arg(robin)))
        << log.toStdString();
    // Having no payroll record is no fault, so the second employee must not appear at all.
    EXPECT_FALSE(log.contains(QStringLiteral("Employee %1:").arg(sam)));
}

TEST_F(VerifyTest, SalesTaxLinesThatNameNoVendorAreGivenOne) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t income = addAccount("Sales", 10);
    ASSERT_TRUE(bank && income);
    // Hides the fixture's function of the same name, with the arguments the other way round.
    const auto addName = [](int16_t type, const char* text) {
        Name n(type);
        n.type = type;
        n.name = QString::fromLatin1(text);
        return write(gpNameList(), 0, n);
    };
    const int16_t customer = addName(0, "Greenway Dental PC");
    const int16_t agency = addName(1, "State Board of Revenue");
    ASSERT_TRUE(customer && agency);
    auto c = store::TFCoreDataAccessHelper::newEditConnection();
    // The account is looked up inside a transaction that is ended and checked, so it is in the
    // store before lines are put on it. Kind 4 is the sales tax account.
    store::BeginTransaction(*c);
    const auto tax = int16_t(FindSpecialAccnt(*c, 4, false));
    ASSERT_FALSE(store::EndTransaction(*c, true).isSet());
    ASSERT_GT(tax, 0);
    // A deposit whose tax line names the customer, its sibling the agency; a journal entry's tax line
    // names the customer.
    const auto record = [&](int16_t view, int16_t source, int16_t sibling) {
        std::unique_ptr<TEditType> e = NewTEditType();
        e->view = e->oldView = view;
        TransType& t = *e->newT;
        t.date = DateType(10, 3, 126);
        EXPECT_TRUE(t.SetTotTargets(2));
        // The three amounts are 108, -100 and -8 and add up to 0. The source is first, then the
        // sale, then the tax; the tax line is the one that gets the customer's name.
        const int64_t cents[] = {10800, -10000, -800};
        const int16_t accounts[] = {source, income, tax};
        for (int i = 0; i < 3; ++i) {
            t.targs[size_t(i)].accnt = accounts[i];
            t.targs[size_t(i)].amount = BalCreate(cents[i] < 0 ? kBalNegative : kBalPositive,
                                                  uint32_t((cents[i] < 0 ? -cents[i] : cents[i]) / 100), 0);
        }
        t.targs[2].name = customer;
        t.targs[2].siblingName = sibling;
        t.numAccntTargs = 2;
        return RecordTrans(*c, *e, false);
    };
    ASSERT_GT(record(2, bank, agency), 0);
    ASSERT_GT(record(8, income, agency), 0);
    programtest::turn();
    // The names the tax lines hold, in line order.
    const auto taxNames = [&] {
        // Joins the lines to their names, so a tax line without a name would be left out and make
        // the list shorter.
        store::Error error;
        store::Store::Stmt s = st().prepare("SELECT n.ZNAME FROM ZTARGS t JOIN ZNAMES n ON n.Z_PK = "
                                            "t.ZNAMEMO WHERE t.ZACCNTMO = (SELECT Z_PK FROM "
                                            "ZACCOUNTS WHERE ZRECNUM = " +
                                                QByteArray::number(tax) + ") ORDER BY t.ZRECNUM",
                                            &error);
        QStringList names;
        while (s && sqlite3_step(s.get()) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        return names;
    };
    // Makes sure that recording left the customer on both tax lines; otherwise there would be
    // nothing to mend.
    ASSERT_EQ(taxNames(),
              (QStringList{QStringLiteral("Greenway Dental PC"), QStringLiteral("Greenway Dental PC")}));
    // Both lines' siblings name the agency, as a hand could have left them.
    ASSERT_TRUE(damage(
        "UPDATE ZTARGS SET ZSIBLINGNAMEMO = (SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = " +
        QByteArray::number(agency) +
        ") WHERE ZACCNTMO = (SELECT Z_PK FROM ZACCOUNTS WHERE ZRECNUM = " + QByteArray::number(tax) + ");"));

    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    shownTexts();
    EXPECT_EQ(
        debugLog().count(QStringLiteral("is on the sales tax account with a name that is not a vendor")), 2);
    EXPECT_EQ(taxNames().size(), 2);

    TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), true);
    shownTexts();
    // The deposit's line takes its sibling's vendor; the journal entry's the default sales-tax vendor.
    EXPECT_EQ(taxNames(), (QStringList{QStringLiteral("State Board of Revenue"), GetIndNSString(11150, 1)}));
    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true));
    shownTexts();
}

TEST_F(VerifyTest, AReceiptLinkWhosePurchaseOrderSideIsTheReceiptIsTurnedRound) {
    const int16_t bank = addAccount("Checking", 0);
    const int16_t orders = addAccount("Purchase Orders", 15);
    ASSERT_TRUE(bank && orders);
    HandBook book{PeekNextRecNum(), {}};
    // An order on an account that does not post, and a receipt that balances. The links join the
    // second line of each.
    const uint32_t order = book.transaction({{orders, "0"}, {orders, "0"}});
    const uint32_t receipt = book.transaction({{bank, "-5"}, {bank, "5"}});
    const uint32_t pairOne = book.rec++;
    const uint32_t pairTwo = book.rec++;
    // The two halves are complete and name each other, so the link itself is sound and the marks
    // on the lines are the fault.
    book.link(pairOne, 15, order, receipt, order + 2, receipt + 2, pairTwo, false);
    book.link(pairTwo, 15, receipt, order, receipt + 2, order + 2, pairOne, false);
    // The order's line is marked as the receipt, the receipt's line is not.
    book.sql +=
        "UPDATE ZTARGS SET ZVIEW = 17, ZISRECEIPT = 1 WHERE ZRECNUM = " + HandBook::num(order + 2) +
        "; UPDATE ZTARGS SET ZVIEW = 19, ZISRECEIPT = 0 WHERE ZRECNUM = " + HandBook::num(receipt + 2) + ";";
    ASSERT_TRUE(damageClosedFile(book.sql));
    SetNextRecNum(book.rec);

    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, true));
    shownTexts();
    // One report for each half of the link.
    EXPECT_EQ(debugLog().count(QStringLiteral("have their receipt marks the wrong way round")), 2);
    TFVerify rebuild;
    rebuild.VerifyFixData(false, 0, QString(), true);
    shownTexts();
    EXPECT_EQ(scalar("SELECT ZISRECEIPT FROM ZTARGS WHERE ZRECNUM = " + HandBook::num(order + 2)), 0);
    EXPECT_EQ(scalar("SELECT ZISRECEIPT FROM ZTARGS WHERE ZRECNUM = " + HandBook::num(receipt + 2)), 1);
    const qint64 before = debugLog().count(QStringLiteral("have their receipt marks the wrong way round"));
    TFVerify again;
    again.VerifyData(false, true);
    shownTexts();
    // The log is not cleared between runs, so an unchanged count means that the last verify
    // reported nothing of this kind.
    EXPECT_EQ(debugLog().count(QStringLiteral("have their receipt marks the wrong way round")), before);
}

} // namespace

// Values the damage wrote inside a name's record, its file's pages whole: Verify names the record and says
// the data has lost integrity; the rebuild takes it as a row of a damaged page, lost and said where no index
// gives back what it held, and Verify then finds the data sound. Both run from the File menu's commands.
TEST_F(VerifyTest, AValueItsAttributeCannotHoldIsFoundByVerifyAndNotKeptByTheRebuild) {
    // Each case gives the SQL that spoils one column and the attribute that the log must name.
    // SQLite stores such values without complaint, because a column's declared type does not bind
    // the kind of value put in it.
    const struct {
        const char* what;
        const char* set;
        const char* attribute;
    } cases[] = {
        {"a name that is not UTF-8", "ZNAME = CAST(X'42756C6BC3FF20C0AF' AS TEXT)", "name"},
        {"a binary e-mail", "ZEMAIL = X'00FF10E2'", "email"},
        {"an ending balance of one byte of text", "ZENDINGBAL = CAST(X'83' AS TEXT)", "endingBal"},
        {"a text where a number belongs", "ZTYPE = 'seven'", "type"},
        {"a date out of range", "ZFIRSTOPENDATE = -80848567420196", "firstOpenDate"},
        {"a link that is no key", "ZPARENTMO = -5", "parentMO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int16_t rec = addName(c.what, 0);
        ASSERT_GT(rec, 0);
        // Taken anew in each case, since the case before has removed the name it added; the count
        // must fall by exactly one.
        const qint64 names = scalar("SELECT COUNT(*) FROM ZNAMES");
        // The row's key rather than its record number, because that is the number the messages
        // quote.
        const qint64 key = scalar("SELECT Z_PK FROM ZNAMES WHERE ZRECNUM = " + QByteArray::number(rec));
        ASSERT_TRUE(damageClosedFile(QByteArray("UPDATE ZNAMES SET ") + c.set +
                                     " WHERE Z_PK = " + QByteArray::number(key)));
        // SQLite itself finds nothing wrong here, so whatever Verify reports comes from looking at
        // the values and not at the pages.
        ASSERT_EQ(pragma("integrity_check"), QStringLiteral("ok"));

        runMenu("TFVerify");
        const QString said = shownTexts().join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(QStringLiteral("Your data has lost integrity"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("name %1 holds values the damage wrote").arg(key)))
            << said.toStdString();
        const QString log = debugLog();
        // The alert names the record; the log also says which attribute was spoiled.
        EXPECT_TRUE(log.contains(QStringLiteral("name %1 (%2)").arg(key).arg(QLatin1String(c.attribute))))
            << log.toStdString();

        runMenu("TFVerifyFix", 7);
        const QString rebuilt = shownTexts().join(QLatin1Char('\n'));
        EXPECT_TRUE(rebuilt.contains(QStringLiteral("has been rebuilt"))) << rebuilt.toStdString();
        EXPECT_TRUE(rebuilt.contains(QStringLiteral("1 name"))) << rebuilt.toStdString();
        // The whole row is dropped, not just the spoiled value, and the rebuild's message has to
        // say that one name was lost.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZNAMES WHERE Z_PK = " + QByteArray::number(key)), 0);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZNAMES"), names - 1);
        // A clean result ends each case, so the next one starts from a sound file and its findings
        // are its own.
        TFVerify again;
        EXPECT_TRUE(again.VerifyData(false, true));
        EXPECT_TRUE(shownTexts().isEmpty());
    }
}
