// The audit trail through the program's start-up: with Use the audit trail on, a change and a deletion
// leave the earlier states of a transaction, read back from the company file with sqlite3 and shown by
// the Audit Trail report.

#include "CondenseFixture.h"

#include "app/document/AuditDict.h"
#include "app/document/WinGlue.h"
#include "core/base/WindowGlue.h"
#include "core/values/AmountText.h"
#include "kit/CompanyWindowArea.h"
#include "maintenance/Audit.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportUtil.h"
#include "reports/kinds/AuditLines.h"
#include "reports/output/ReportLayout.h"
#include "store/Store.h"

namespace {

using condensetest::CondenseFixture;
using programtest::turn;

// Each test records a transaction through the fixture, changes or removes it, then compares the
// live tables with the audit tables. A row of ZAUDITMASTERS is one earlier state; its ZFIRSTTARG
// gives the first of its consecutive rows in ZAUDITTARGETS. Those rows hold accounts, names and
// memos as references into ZAUDITDICTITEMS, with 0 for none, so a test needs text() to see the
// words.
class AuditTrailTest : public CondenseFixture {
protected:
    // Looked up at each call rather than kept, so it follows whichever company document is
    // current.
    store::TFCoreDataAccess& connection() { return TFCompanyFileDoc::currentCompanyDoc()->connection(); }
    // The dictionary's text of a reference stored in the file.
    QString text(qint64 reference) {
        return sqlite(
            QStringLiteral("SELECT ZDICTSTRING FROM ZAUDITDICTITEMS WHERE ZRECNUM = %1").arg(reference));
    }
};

// The three splits come to 25 + 10 + 5, so the source line is -40, and it is stored first. One
// state therefore takes four target rows.
TEST_F(AuditTrailTest, AChangeAndADeletionLeaveTheEarlierStates) {
    setAudit(true);
    const DateType day(10, 3, 126);
    const uint32_t check = record(3, day, bank, vendor,
                                  {{expense, 0, 0, 2500, QStringLiteral("Rent")},
                                   {expense, 0, 15000, 1000, QStringLiteral("rent")},
                                   {income, 0, 0, 500, QStringLiteral("Rent")}});
    ASSERT_GT(check, 0u);
    // A new transaction writes no copy.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZAUDITMASTERS")), 0);

    // Both amounts change together to keep the transaction balanced: 30 + 10 + 5 = 45 against -45.
    ASSERT_GT(
        change(check,
               [&](TransType& t) { t.targs[1].amount = money(3000), t.targs[0].amount = money(-4500); }),
        0);
    // ZNUMTARGETS is 3 although four rows are written, because the source line is not counted.
    // ZDELETETIME stays 0 for a state that a change replaced.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZRECNUM, ZKEY, ZNUMTARGETS, ZDELETETIME, ZUSERNAME, ZDELETEDBY "
                                    "FROM ZAUDITMASTERS")),
              QStringLiteral("1|%1|3|0|0|0").arg(check));
    // Version 1 holds the amounts as they were.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZAMOUNT FROM ZAUDITTARGETS ORDER BY ZRECNUM")),
              QStringLiteral("-40\n25\n10\n5"));
    // A split without a name takes the source line's vendor; the built-in item is not named.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT ZNAME) FROM ZAUDITTARGETS")), 1);
    // Row 1 is the source line, so row 2 is the first split, the 25.00 one.
    EXPECT_EQ(text(count(QStringLiteral("SELECT ZNAME FROM ZAUDITTARGETS WHERE ZRECNUM = 2"))),
              QStringLiteral("Acme Paper Supply"));
    // Row 3 is the split recorded with 15000, and its reference is 0.
    EXPECT_EQ(count(QStringLiteral("SELECT ZITEM FROM ZAUDITTARGETS WHERE ZRECNUM = 3")), 0);
    EXPECT_EQ(text(count(QStringLiteral("SELECT ZACCNT FROM ZAUDITTARGETS WHERE ZRECNUM = 2"))),
              QStringLiteral("Office Supplies"));
    // "Rent" twice is one text, "rent" another.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT ZMEMO) FROM ZAUDITTARGETS WHERE ZMEMO <> 0")), 2);
    // Counting in the dictionary itself shows that the shared text is stored once, and that case
    // makes a different text.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM ZAUDITDICTITEMS WHERE ZDICTSTRING IN ('Rent', 'rent')")),
        2);

    ASSERT_TRUE(remove(check));
    // The state at the deletion becomes version 2. Version 1 took target rows 1 to 4, so this one
    // starts at 5, and only it has a delete time.
    EXPECT_EQ(sqlite(QStringLiteral(
                  "SELECT ZRECNUM, ZDELETETIME > 0, ZFIRSTTARG FROM ZAUDITMASTERS ORDER BY ZRECNUM")),
              QStringLiteral("1|0|1\n2|1|5"));
    // The copy holds the changed amounts, the state just before the deletion, not those first
    // recorded.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZAMOUNT FROM ZAUDITTARGETS WHERE ZRECNUM >= 5 ORDER BY ZRECNUM")),
              QStringLiteral("-45\n30\n10\n5"));

    // The report's reader finds both states of the deleted transaction.
    AuditRecordReader& reader = AuditRecords();
    // Starting from 0 gives the first audited transaction; passing the one found asks for the
    // next, and 0 ends the walk.
    EXPECT_EQ(reader.nextAudited(0), check);
    EXPECT_EQ(reader.nextAudited(check), 0u);
    const auto states = reader.statesOf(check);
    ASSERT_TRUE(states);
    EXPECT_EQ(states->second, 2u);
    AuditMaster newest;
    ASSERT_TRUE(reader.readMaster(states->first, 2, newest));
    EXPECT_NE(newest.deleteTime, 0);
    AuditTarget line;
    // firstTarg is the source line, row 5 here, so adding 1 reaches the first split.
    ASSERT_TRUE(reader.readTarget(uint32_t(newest.firstTarg) + 1, line));
    EXPECT_EQ(reader.text(uint32_t(line.accnt)).value_or(QString()), QStringLiteral("Office Supplies"));
    failShown();
}

TEST_F(AuditTrailTest, OffItWritesNothingAndAPurgeEmptiesBothRecordsAndTheDictionary) {
    const uint32_t check = record(3, DateType(10, 3, 126), bank, vendor, {{expense, 0, 0, 2500}});
    ASSERT_GT(change(check, [&](TransType& t) { t.targs[1].memo = QStringLiteral("Paper"); }), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZAUDITMASTERS")), 0);

    setAudit(true);
    // Version 1 keeps the memo "Paper", which was set while the audit was off; "Toner" first
    // reaches the audit tables with the next change.
    ASSERT_GT(change(check, [&](TransType& t) { t.targs[1].memo = QStringLiteral("Toner"); }), 0);
    // A new date: the copy keeps the date the transaction had.
    ASSERT_GT(change(check, [&](TransType& t) { t.date = DateType(12, 3, 126); }), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(ZRECNUM) FROM ZAUDITMASTERS")), 2);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZDATE) FROM ZAUDITMASTERS")), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT ZDATE FROM ZAUDITMASTERS WHERE ZRECNUM = 2")),
              count(QStringLiteral("SELECT ZDATE FROM ZAUDITMASTERS WHERE ZRECNUM = 1")));
    // The live transaction has moved to the new date, so only the copies still show the old one.
    EXPECT_NE(count(QStringLiteral("SELECT ZDATE FROM ZMASTERS")),
              count(QStringLiteral("SELECT ZDATE FROM ZAUDITMASTERS WHERE ZRECNUM = 2")));

    // The records and the dictionary are emptied by separate calls. Counts cannot be negative, so
    // a sum of 0 proves all three tables empty.
    ASSERT_TRUE(AuditPurgeAll(connection()));
    ASSERT_TRUE(CompanyAuditDict()->purge(connection()));
    EXPECT_EQ(count(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZAUDITMASTERS) + (SELECT COUNT(*) FROM "
                                   "ZAUDITTARGETS) + (SELECT COUNT(*) FROM ZAUDITDICTITEMS)")),
              0);
    EXPECT_EQ(AuditFindMaster(connection(), 0), 0);
    // The next copy starts again at version 1 and names its texts anew.
    ASSERT_GT(change(check, [&](TransType& t) { t.targs[1].memo = QStringLiteral("Pens"); }), 0);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZRECNUM FROM ZAUDITMASTERS")), QStringLiteral("1"));
    // The copy holds the memo from before the change, hence "Toner" and not "Pens". "Toner" was
    // also in the dictionary before the purge, so a reference remembered from then would find no
    // row now.
    EXPECT_EQ(text(count(QStringLiteral("SELECT ZMEMO FROM ZAUDITTARGETS WHERE ZMEMO <> 0"))),
              QStringLiteral("Toner"));
    failShown();
}

TEST_F(AuditTrailTest, ACopyThatCannotBeStoredFailsTheRecordingAndStoresNothingOfIt) {
    setAudit(true);
    const uint32_t check = record(3, DateType(10, 3, 126), bank, vendor, {{expense, 0, 0, 2500}});
    ASSERT_GT(check, 0u);
    store::Error error;
    // The trigger refuses only target rows; masters and dictionary texts can still be inserted.
    // The zero counts below therefore show that a partly written copy is not kept.
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->store()->exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON ZAUDITTARGETS BEGIN SELECT RAISE(ABORT, 'full'); END;",
        &error));
    EXPECT_LT(
        change(check,
               [&](TransType& t) { t.targs[1].amount = money(9900), t.targs[0].amount = money(-9900); }),
        0);
    // Cleared so that the alert expected further down can come only from the failed deletion.
    alerts.shown.clear();
    // The live amounts stay at 25, not 99: the change is dropped along with its copy.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZAMOUNT FROM ZTARGS ORDER BY ZRECNUM")),
              QStringLiteral("-25\n25"));
    EXPECT_EQ(count(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZAUDITMASTERS) + (SELECT COUNT(*) FROM "
                                   "ZAUDITDICTITEMS)")),
              0);
    // A deletion whose copy fails is reported and the transaction stays.
    EXPECT_FALSE(remove(check));
    EXPECT_FALSE(alerts.shown.isEmpty());
    alerts.shown.clear();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS")), 1);
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->store()->exec("DROP TRIGGER refuse;", &error));
    ASSERT_GT(change(check, [&](TransType& t) { t.targs[1].memo = QStringLiteral("Ink"); }), 0);
    // Number 1 shows that the two failed attempts used up no version.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZRECNUM FROM ZAUDITMASTERS")), QStringLiteral("1"));
    failShown();
}

TEST_F(AuditTrailTest, TheAuditTrailReportShowsTheEarlierStates) {
    setAudit(true);
    const uint32_t check =
        record(3, GetSystemDate(), bank, vendor, {{expense, 0, 0, 2500, QStringLiteral("Paper")}});
    ASSERT_GT(check, 0u);
    ASSERT_GT(
        change(check,
               [&](TransType& t) { t.targs[1].amount = money(3000), t.targs[0].amount = money(-3000); }),
        0);
    ASSERT_GT(change(check, [&](TransType& t) { t.targs[1].memo = QStringLiteral("Toner"); }), 0);
    const uint32_t deposit =
        record(2, GetSystemDate(), bank, customer, {{income, customer, 0, -12000, QStringLiteral("Fees")}});
    ASSERT_TRUE(deposit && remove(deposit));

    ASSERT_TRUE(DoMenuCommand(270, nullptr));
    turn();
    TFWindowRef window = nullptr;
    // The loop runs on after a match and keeps the last visible report window. The test has one
    // open at a time, closing it before the next.
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            window = w;
    ASSERT_TRUE(window);
    auto* report = static_cast<ReportDefType*>(WinGetRefCon(window));
    ASSERT_TRUE(report && RptStabalize(report));
    // The report's rows of earlier states, drawn from the stored copies: the check's oldest shows 25.00 and
    // "Paper", the next 30.00 and "Paper" (its current state shows "Toner"); the deposit as it was deleted.
    ASSERT_TRUE(report->rowTree);
    QStringList states;
    for (const Node& node : report->rowTree->nodes) {
        if (!node.auditHistory)
            continue;
        // Offset 1 is the state's first split, where amount and memo are read; a node without such
        // a line is skipped.
        TransLine line;
        if (!FillInAuditHistoryLine(*report, node, 1, line))
            continue;
        const TransCell* amount = line.cell(30);
        const TransCell* memo = line.cell(8);
        // Offset 0 carries the "Prior" or "Deleted" label. It is filled into a second TransLine
        // because amount and memo still point to cells obtained from the other one.
        TransLine first;
        ASSERT_TRUE(FillInAuditHistoryLine(*report, node, 0, first));
        states << first.cell(37)->text + u' ' + (memo ? memo->text : QString()) + u' ' +
                      (amount ? Money2NSString(amount->bal, 0) : QString());
    }
    // Sorting makes the comparison independent of the order of the rows in the report.
    states.sort();
    EXPECT_EQ(states, (QStringList{QStringLiteral("Deleted Fees -120.00"),
                                   QStringLiteral("Prior Paper 25.00"), QStringLiteral("Prior Paper 30.00")}))
        << states.join(u'|').toStdString();
    WinClose(window);
    turn();

    // Copies that name lines and texts the file does not hold give empty history lines, never a crash.
    damageClosed(
        QStringLiteral("UPDATE ZAUDITMASTERS SET ZFIRSTTARG = 99999, ZNUMTARGETS = 500, ZREFDOC = 88888; "
                       "UPDATE ZAUDITTARGETS SET ZACCNT = 77777, ZMEMO = 77778;"));
    ASSERT_TRUE(DoMenuCommand(270, nullptr));
    turn();
    // Reset so that the assertion below fails if no new report opens, instead of passing on the
    // closed window's pointer.
    window = nullptr;
    for (QWidget* w : CompanyWindowArea::frontToBack())
        if (w->isVisible() && GetWindowType(w) == kWinTypeReport)
            window = w;
    ASSERT_TRUE(window);
    report = static_cast<ReportDefType*>(WinGetRefCon(window));
    ASSERT_TRUE(report && RptStabalize(report));
    for (const Node& node : report->rowTree->nodes) {
        if (!node.auditHistory)
            continue;
        // Offsets 0 and 1 gave lines before the damage. With ZFIRSTTARG at 99999 there is no
        // target row to read, so even the label line must be refused.
        for (int32_t offset = 0; offset < 3; ++offset) {
            TransLine line;
            EXPECT_FALSE(FillInAuditHistoryLine(*report, node, offset, line));
        }
    }
    // 77777 is the account reference just written; an unknown reference gives no value at all,
    // rather than an empty text.
    EXPECT_FALSE(AuditRecords().text(77777));
    WinClose(window);
    turn();
    failShown();
}

} // namespace
