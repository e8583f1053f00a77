// General journal entries on a company file: the entry number, the grid's rows, balancing new rows, the
// entry's checks and its save, which stores all of the entry or nothing.

#include "RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "prefs/Prefs.h"
#include "sales/other/GenJrnl.h"
#include "store/Context.h"
#include "transactions/engine/DocNumbers.h"
#include "users/TFUserMO.h"
#include "users/UserRights.h"
#include "users/UsersMgr.h"

#include <QProcess>

using namespace txntest;

namespace {

// Takes the informative text when the alert has one and the message otherwise, so a test can
// compare an alert's wording without knowing which field carries it.
QString textOf(const AlertRequest& r) {
    return r.informativeText.isEmpty() ? r.message : r.informativeText;
}

// Fixture that puts a scripted presenter in place of real alerts and gives each test the global
// preferences to change freely, since they are copied before the test and put back after it.
class GenJrnlTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        alerts = std::make_unique<ScriptedAlertPresenter>();
        // The scope holds only a raw pointer to the presenter, so the presenter has to be created
        // first and must outlive it.
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        saved = *PrefGetPref();
    }
    void TearDown() override {
        *PrefGetPref() = saved;
        // Ends the scripted alerts while the presenter they point to still exists.
        scope.reset();
        RecordingTest::TearDown();
    }
    // A stored entry numbered `number`.
    void storedEntry(const QString& number) {
        // Amounts are in cents with debits positive: 10.00 into account 1 and out of account 5,
        // under view 8, the view that entries() counts as journal entries.
        auto e = buffer(8, {{1, 1000}, {5, -1000}});
        e->newT->targs[0].document = number;
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(GenJrnlSave(*edit, *e), 0);
    }
    // Loads a new entry (master 0, not a duplicate) and reads the number it was offered. Nothing
    // is saved, so calling it twice does not use a number up.
    QString nextNumber() {
        auto e = NewTEditType();
        PrefGetPref()->setAutoIncrGenJrlEntry(true);
        EXPECT_TRUE(GenJrnlLoad(*edit, *e, 0, false));
        EXPECT_EQ(e->oldT->targs[0].document, e->newT->targs[0].document) << "no change to ask about";
        return e->newT->targs[0].document;
    }
    // Queries the company file from a separate sqlite3 process, so it sees what was committed and
    // not what a connection still holds in memory. Columns come back separated by "|", and a query
    // without rows gives an empty string.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path, query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Each journal entry has one source line, so counting source lines counts entries however many
    // lines they have.
    int64_t entries() {
        return sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 8;"))
            .toLongLong();
    }

    Prefs saved;
    std::unique_ptr<ScriptedAlertPresenter> alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
};

TEST_F(GenJrnlTest, EntriesAreNumberedFromTheNewestOne) {
    EXPECT_EQ(nextNumber(), IncrementDoc(QString(), true)) << "no entry yet";
    storedEntry(QStringLiteral("41"));
    EXPECT_EQ(nextNumber(), QStringLiteral("42"));
    // The newest entry decides, not the highest number: "ADJ" takes over from "41" and has no
    // digits to raise.
    storedEntry(QStringLiteral("ADJ"));
    EXPECT_EQ(nextNumber(), QStringLiteral("ADJ")) << "letters only repeat";
}

TEST_F(GenJrnlTest, InASharedCompanyTheNumberSkipsNumbersInUse) {
    // The order of these three matters. Counting on from 42 gives 43 for a single user though 43
    // is taken; with several users 43 and 44 are both passed over, which gives 45.
    storedEntry(QStringLiteral("43"));
    storedEntry(QStringLiteral("44"));
    storedEntry(QStringLiteral("42")); // the newest
    EXPECT_EQ(nextNumber(), QStringLiteral("43"));
    rec.multiUser = true;
    EXPECT_EQ(nextNumber(), QStringLiteral("45"));
    // A number that reads like a predicate is only ever a value.
    storedEntry(QStringLiteral("1' OR 1=1"));
    EXPECT_FALSE(nextNumber().isEmpty());
    rec.multiUser = false;
}

TEST_F(GenJrnlTest, RowsTakeDebitsOrCreditsAndNewRowsBalanceTheEntry) {
    TransType t;
    // The argument is the index of the last line, so 1 makes two lines; the grid adds one blank
    // row and shows three.
    ASSERT_TRUE(t.SetTotTargets(1));
    t.targs[0].accnt = 1;
    t.targs[0].amount = Money(10000);
    t.targs[1].accnt = 5;
    t.targs[1].amount = Money(-6000);
    EXPECT_EQ(GenJrnlRowCount(t), 3);
    // The sign picks the column: -60.00 appears as a credit of 60.00 with an empty debit.
    GenJrnlRow credit = GenJrnlGetRow(t, 1);
    EXPECT_TRUE(credit.debit.IsEmpty());
    EXPECT_EQ(credit.credit, Money(6000));

    // A debit typed on a credit row empties the credit, and back.
    credit.debit = Money(2500);
    // The result names the other cell, the one that was emptied as a consequence.
    EXPECT_EQ(GenJrnlCellChanged(credit, kGenJrnlDebit), kGenJrnlCredit);
    EXPECT_TRUE(credit.credit.IsEmpty());
    credit.credit = Money(700);
    EXPECT_EQ(GenJrnlCellChanged(credit, kGenJrnlCredit), kGenJrnlDebit);
    EXPECT_TRUE(credit.debit.IsEmpty());
    ASSERT_TRUE(GenJrnlStoreRow(t, 1, credit));
    EXPECT_EQ(t.targs[1].amount, Money(-700));
    // Back to -60.00, so that the inserted row has 100.00 - 60.00 = 40.00 left to balance.
    t.targs[1].amount = Money(-6000);

    ASSERT_TRUE(GenJrnlInsertRows(t, 2, 1));
    const GenJrnlRow fresh = GenJrnlGetRow(t, 2);
    EXPECT_EQ(fresh.credit, Money(4000)) << "debits 100.00, credits 60.00";
    // The blank row after the last line becomes a line when it is stored.
    GenJrnlRow blank = GenJrnlGetRow(t, 3);
    EXPECT_TRUE(GenJrnlRowIsEmpty(blank));
    // A memo alone, with no account or amount, is enough to turn the blank row into a line; the
    // last index goes from 2 to 3.
    blank.memo = QStringLiteral("note");
    ASSERT_TRUE(GenJrnlStoreRow(t, 3, blank));
    EXPECT_EQ(t.lastTarg, 3);
}

TEST_F(GenJrnlTest, TheBillableCellShowsForCostsOfACustomer) {
    GenJrnlRow row;
    const struct {
        int16_t accnt, name;
        bool shows;
    } cases[] = {{7, 1, true}, {1, 1, false}, {7, 0, false}}; // 7 an expense, 1 the bank
    for (const auto& k : cases) {
        row.accnt = k.accnt;
        row.name = k.name;
        EXPECT_EQ(GenJrnlBillableApplies(row), k.shows) << k.accnt << " " << k.name;
    }
    // Marking a line billable asks first; Yes leaves it as it is.
    row.billable = 0;
    // Answer 1 is Yes and leaves the mark at 0; answer 2 lets it be set.
    alerts->answer(1);
    GenJrnlCellChanged(row, kGenJrnlBillable);
    EXPECT_EQ(row.billable, 0);
    alerts->answer(2);
    GenJrnlCellChanged(row, kGenJrnlBillable);
    EXPECT_EQ(row.billable, 1);
    GenJrnlCellChanged(row, kGenJrnlBillable);
    EXPECT_EQ(row.billable, 0) << "unmarking asks nothing";
}

TEST_F(GenJrnlTest, TheClassColumnFollowsThePreference) {
    PrefGetPref()->setUseClasses(false);
    EXPECT_FALSE(GenJrnlShowsClassColumn());
    PrefGetPref()->setUseClasses(true);
    EXPECT_TRUE(GenJrnlShowsClassColumn());
}

TEST_F(GenJrnlTest, AnEntryMustBalanceAndEveryAmountNeedsAnAccount) {
    auto unbalanced = buffer(8, {{1, 1000}, {5, -900}});
    EXPECT_FALSE(GenJrnlValidate(*edit, *unbalanced));
    EXPECT_EQ(textOf(alerts->shown.last()), GetIndNSString(2000, 160));
    // These lines sum to zero, so the balance check passes and only the missing account (0) can
    // refuse the entry.
    auto noAccount = buffer(8, {{1, 2500}, {0, -2500}});
    EXPECT_FALSE(GenJrnlValidate(*edit, *noAccount));
    EXPECT_EQ(textOf(alerts->shown.last()), GetIndNSString(2000, 161));
}

TEST_F(GenJrnlTest, ADuplicateKeepsItsSourceAccountAndANewEntryClearsIt) {
    auto duplicate = buffer(8, {{1, 1000}, {5, -1000}});
    ASSERT_TRUE(GenJrnlLoad(*edit, *duplicate, 0, true));
    EXPECT_EQ(duplicate->newT->targs[0].accnt, 1);
    // The same filled buffer as above; only the duplicate flag differs, so the cleared account
    // comes from that flag.
    auto fresh = buffer(8, {{1, 1000}, {5, -1000}});
    ASSERT_TRUE(GenJrnlLoad(*edit, *fresh, 0, false));
    EXPECT_EQ(fresh->newT->targs[0].accnt, 0);
}

TEST_F(GenJrnlTest, AFailedSaveStoresNothingAndKeepsTheEntry) {
    storedEntry(QStringLiteral("7"));
    // A recording that fails: the audit of the stored entry is refused.
    auto stored = NewTEditType();
    // The helper returns no record number, so it is read from the file; with one entry stored the
    // query gives one row.
    const uint32_t master = uint32_t(
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK "
                              "WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 8;"))
            .toUInt());
    ASSERT_TRUE(GenJrnlLoad(*edit, *stored, master, false));
    stored->newT->targs[0].amount = Money(3000);
    stored->newT->targs[1].amount = Money(-3000);
    PrefGetPref()->setAuditEnabled(true);
    rec.auditFails = true;
    // Emptied so that the alert found below can only come from this save.
    alerts->shown.clear();
    EXPECT_EQ(GenJrnlSave(*edit, *stored), 3);
    EXPECT_FALSE(alerts->shown.isEmpty());
    EXPECT_EQ(stored->newT->targs[0].amount, Money(3000)) << "the entries stay";
    // The buffer holds the edited 30.00 while the file still has the 10.00 first stored.
    EXPECT_EQ(sqlite(QStringLiteral(
                  "SELECT printf('%.2f', ZAMOUNT) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 8;")),
              QStringLiteral("10.00"));
    // With the audit out of the way, the next failure can come from the trigger alone.
    rec.auditFails = false;
    PrefGetPref()->setAuditEnabled(false);

    // A commit that fails.
    store::Error error;
    // The trigger refuses every new master, so the save fails while writing to the file.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    auto e = buffer(8, {{1, 2000}, {5, -2000}});
    EXPECT_EQ(GenJrnlSave(*edit, *e), 3);
    EXPECT_EQ(entries(), 1);
    // Because the record mode is unchanged, the same buffer can be saved again below and is stored
    // as a new entry.
    EXPECT_EQ(e->recMode, 0) << "still a new entry";
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    EXPECT_EQ(GenJrnlSave(*edit, *e), 0);
    EXPECT_EQ(entries(), 2);
    // A fresh connection reads the entry; every master's lines sum to zero.
    auto fresh = freshConnection();
    EXPECT_EQ(fresh->managedObjectContext()->count(store::FetchRequest(QStringLiteral("masters"))), 2);
    // Lists the masters whose lines do not sum to zero, so an empty result means the books
    // balance. Rounding keeps floating-point residue from counting as a difference.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
              QString());
}

// A stored entry read on a connection that holds unsaved changes to it shows them, and the change test
// compares with the entry as stored: leaving asks whether to keep them.
TEST_F(GenJrnlTest, AnEntryReadWithUnsavedChangesComparesWithTheStoredOne) {
    storedEntry(QStringLiteral("7"));
    const uint32_t master = uint32_t(
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK "
                              "WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 8;"))
            .toUInt());
    store::Context* context = edit->managedObjectContext();
    store::FetchRequest r(QStringLiteral("targs"),
                          store::Predicate::format(QStringLiteral("isSource == 1"), {}));
    const std::vector<store::ObjectPtr> lines = context->fetch(r);
    ASSERT_EQ(lines.size(), 1u);
    // Set in the context of the connection that loads the entry below, and not saved, so the file
    // keeps the old memo.
    ASSERT_TRUE(lines[0]->setValue(u"memo", QStringLiteral("Not saved")));
    ASSERT_TRUE(context->hasChanges());
    auto e = NewTEditType();
    ASSERT_TRUE(GenJrnlLoad(*edit, *e, master, false));
    EXPECT_EQ(e->newT->targs[0].memo, QStringLiteral("Not saved"));
    EXPECT_EQ(e->oldT->targs[0].memo, QString()) << "as stored";
    EXPECT_TRUE(TEditHasChanged(*e));
    // Drops the pending memo, after which both copies of a fresh load agree.
    edit->rollback();
    auto clean = NewTEditType();
    ASSERT_TRUE(GenJrnlLoad(*edit, *clean, master, false));
    EXPECT_FALSE(TEditHasChanged(*clean)) << "nothing pending: nothing to ask";
}

TEST_F(GenJrnlTest, TheJournalTurnsOffNotesColoursAndMemorizing) {
    for (int tag : {119, 120, 253}) {
        // Compared as an optional on purpose: one that holds false still tests true in a
        // condition, and std::nullopt is a different answer from false.
        EXPECT_EQ(GenJrnlValidateMenuItem(tag, false), std::optional<bool>(false));
        EXPECT_EQ(GenJrnlValidateMenuItem(tag, true), std::nullopt);
    }
    EXPECT_EQ(GenJrnlValidateMenuItem(116, false), std::nullopt);
}

} // namespace

namespace {

TEST_F(GenJrnlTest, TheLineListOpensTheTransactionOfTheSelectedLine) {
    TransType check;
    store(3, {{1, -5000}, {5, 5000}}, &check);
    // The users manager is shared by the whole process, so the current user is remembered here and
    // put back at the end.
    const std::shared_ptr<TFUserMO> before = UsersMgr::sharedInstance().currentUser();
    auto admin = std::make_shared<TFUserMO>();
    admin->isAdmin = true;
    admin->roles = {TFRoleMO{kAdminRoleType, QStringLiteral("Admin")}};
    UsersMgr::sharedInstance().setCurrentUser(admin);
    GLEntrySetTxn(std::nullopt);
    EXPECT_TRUE(rec.asked.empty()) << "nothing selected";
    // Passes the check's second line rather than its source line; exactly one request follows, for
    // view 3, the view the check was stored under.
    GLEntrySetTxn(own(check, 1));
    ASSERT_EQ(rec.asked.size(), 1u);
    EXPECT_EQ(rec.asked[0].view, 3) << "the line's own view";
    UsersMgr::sharedInstance().setCurrentUser(before);
}

} // namespace
