// Verify Data and Rebuild Data on a company made by the program's own start-up, damaged by hand with SQL
// on its file, and run from the File menu's two commands.

#include "maintenance/Verify.h"
#include "core/CarbonResourceMgr.h"
#include "core/DebugLog.h"
#include "core/SystemMetrics.h"
#include "store/Model.h"
#include "store/Store.h"
#include "support/ProgramCompany.h"

#include <QFile>

#include <sqlite3.h>

namespace {

using maintenance::BackupOutcome;
using maintenance::TFVerify;

class VerifyTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        DebugSetLogsFolder(dir.filePath(QStringLiteral("logs")));
        maintenance::verifyServices().backup = [this] {
            ++backups;
            return backupAnswer;
        };
    }
    void TearDown() override {
        maintenance::verifyServices() = {};
        SetModifierSource({});
        ProgramCompanyBase::TearDown();
    }

    store::Store& st() { return *TFCompanyFileDoc::currentCompanyDoc()->store(); }
    // Runs SQL on the company file as a hand would; false when it failed.
    bool damage(const QByteArray& sql) {
        store::Error error;
        const bool ok = st().exec(sql, &error);
        EXPECT_TRUE(ok) << error.description().toStdString();
        return ok;
    }
    qint64 scalar(const QByteArray& sql) {
        store::Error error;
        store::Store::Stmt s = st().prepare(sql, &error);
        EXPECT_TRUE(bool(s)) << error.description().toStdString();
        return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : -1;
    }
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
        ASSERT_GE(scalar("SELECT COUNT(*) FROM ZACCOUNTS"), 2);
        ASSERT_TRUE(damage(
            "UPDATE ZACCOUNTS SET ZPARENTMO = 900001 WHERE Z_PK = (SELECT MIN(Z_PK) FROM ZACCOUNTS);"
            "UPDATE ZACCOUNTS SET ZPARENTMO = 900002 WHERE Z_PK = (SELECT MAX(Z_PK) FROM ZACCOUNTS);"));
    }
    qint64 danglingParents() {
        return scalar("SELECT COUNT(*) FROM ZACCOUNTS WHERE ZPARENTMO IS NOT NULL AND ZPARENTMO NOT IN "
                      "(SELECT Z_PK FROM ZACCOUNTS)");
    }
    qint64 versionEntries() { return scalar("SELECT COUNT(*) FROM ZFILEHISTORY"); }
    QString debugLog() {
        QFile f(DebugLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The texts of the alerts shown since the last call.
    QStringList shownTexts() {
        QStringList texts;
        for (const AlertRequest& a : alerts.shown)
            texts << a.message + QLatin1Char('|') + a.informativeText;
        alerts.shown.clear();
        return texts;
    }
    static bool shows(const QStringList& texts, int16_t group, uint16_t index) {
        const QString wanted = GetIndNSString(group, index);
        for (const QString& t : texts)
            if (t.contains(wanted))
                return true;
        return false;
    }
    void runMenu(const char* handler, int32_t argument = 0) {
        ASSERT_TRUE(MenuCommandHandlers::shared().run(QString::fromLatin1(handler), argument)) << handler;
        programtest::turn();
    }

    int backups = 0;
    BackupOutcome backupAnswer{true, false};
};

TEST_F(VerifyTest, BothCommandsRunFromTheMenuOnASoundFile) {
    runMenu("TFVerify");
    QStringList texts = shownTexts();
    EXPECT_TRUE(shows(texts, 5100, 16)) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(shows(texts, 2000, 171));
    EXPECT_TRUE(debugLog().contains(QStringLiteral("Verify Completed")));

    const qint64 before = versionEntries();
    runMenu("TFVerifyFix", 7);
    texts = shownTexts();
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(shows(texts, 5100, 12));
    EXPECT_TRUE(shows(texts, 5100, 22));
    EXPECT_EQ(versionEntries(), before + 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZFILEHISTORY WHERE ZVERSION = 'Rebuilt data'"), 1);
}

TEST_F(VerifyTest, ABrokenRelationshipStopsAVerifyAndARebuildCutsBoth) {
    breakTwoAccounts();
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, false));
    EXPECT_TRUE(shows(shownTexts(), 2000, 171));
    const QString log = debugLog();
    EXPECT_EQ(log.count(QStringLiteral("broken relationship from accounts")), 1) << log.toStdString();
    // No other check ran.
    EXPECT_FALSE(log.contains(GetIndNSString(32000, 25003).section(QLatin1Char('='), 1)));
    EXPECT_EQ(danglingParents(), 2);

    TFVerify rebuild;
    EXPECT_TRUE(rebuild.VerifyFixData(false, 0, QString(), false));
    EXPECT_TRUE(shows(shownTexts(), 5100, 22));
    EXPECT_EQ(danglingParents(), 0);
    const QString after = debugLog().mid(log.size());
    EXPECT_EQ(after.count(QStringLiteral("broken relationship from accounts")), 2);
    EXPECT_EQ(after.count(QStringLiteral("** Corrected **")), 2);
    EXPECT_EQ(pragma("integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(pragma("foreign_key_check"), QString());

    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true));
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(VerifyTest, QuietRunsShowOnlyAVerifysProblem) {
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
    EXPECT_EQ(PeekNextRecNum(), next + 1);
    TFVerify again;
    EXPECT_TRUE(again.VerifyData(false, true));
}

TEST_F(VerifyTest, TheBackupQuestionDecidesWhetherARebuildRuns) {
    breakTwoAccounts();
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
        if (!tried) {
            tried = true;
            TFVerify nested;
            nestedResult = nested.VerifyFixData(false, 7, QString(), true);
            runningDuring = maintenance::VerifyIsRunning();
        }
        return ScriptedAlertPresenter::present(request);
    }
    bool tried = false;
    bool nestedResult = true;
    bool runningDuring = false;
};

TEST_F(VerifyTest, ANestedRunAnswersFalseAndChangesNothing) {
    breakTwoAccounts();
    NestingPresenter nesting;
    ScopedAlertPresenter scoped(&nesting);
    const qint64 before = versionEntries();
    TFVerify verify;
    EXPECT_FALSE(verify.VerifyData(false, false));
    EXPECT_TRUE(nesting.tried);
    EXPECT_TRUE(nesting.runningDuring);
    EXPECT_FALSE(nesting.nestedResult);
    EXPECT_EQ(danglingParents(), 2);
    EXPECT_EQ(versionEntries(), before);
    EXPECT_FALSE(maintenance::VerifyIsRunning());
}

TEST_F(VerifyTest, AnUndatedItemAdjustmentLineGetsTodayOnLineAndHeader) {
    // A header and an adjustment line made by hand: only the undated line of view 18 is changed.
    const qint64 next = PeekNextRecNum();
    const QByteArray n = QByteArray::number(next);
    const QByteArray n1 = QByteArray::number(next + 1);
    const QByteArray n2 = QByteArray::number(next + 2);
    ASSERT_TRUE(
        damage("INSERT INTO ZMASTERS (Z_ENT, Z_OPT, ZRECNUM) VALUES ((SELECT Z_ENT FROM Z_PRIMARYKEY "
               "WHERE Z_NAME = 'masters'), 1, " +
               n +
               ");"
               "INSERT INTO ZTARGS (Z_ENT, Z_OPT, ZRECNUM, ZVIEW, ZMASTERMO) VALUES ((SELECT Z_ENT FROM "
               "Z_PRIMARYKEY WHERE Z_NAME = 'targs'), 1, " +
               n1 +
               ", 18, (SELECT Z_PK FROM ZMASTERS "
               "WHERE ZRECNUM = " +
               n +
               "));"
               "INSERT INTO ZTARGS (Z_ENT, Z_OPT, ZRECNUM, ZVIEW) VALUES ((SELECT Z_ENT FROM "
               "Z_PRIMARYKEY WHERE Z_NAME = 'targs'), 1, " +
               n2 + ", 5);"));
    SetNextRecNum(uint32_t(next + 3));
    TFVerify rebuild;
    // A quiet rebuild that dated a line counts it as a find.
    EXPECT_FALSE(rebuild.VerifyFixData(false, 0, QString(), true));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZTARGS WHERE ZRECNUM = " + n1 + " AND ZDATE IS NOT NULL"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZMASTERS WHERE ZRECNUM = " + n + " AND ZDATE IS NOT NULL"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZTARGS WHERE ZRECNUM = " + n2 + " AND ZDATE IS NULL"), 1);
    EXPECT_TRUE(debugLog().contains(QStringLiteral("Item adjustment line %1 has no date").arg(next + 1)));
}

} // namespace
