// Voiding, deleting, memorizing, duplicating, and copying and pasting a transaction, on a company file.

#include "../RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "prefs/Prefs.h"
#include "store/Store.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/TransRecord.h"
#include "users/UsersMgr.h"

using namespace txntest;

namespace {

// Takes the place of the services that deleting and memorizing call out to. It does none of the
// real work: it counts the sounds and notes which entries were added or replaced, so a test can
// tell from these which path the code took.
class Neighbours : public WholeTransNeighbours {
public:
    void deleteSound() override { ++sounds; }
    // A name that is not in the hash gives 0, which TEditMemorizeTrans takes as not memorized yet.
    // A test makes a name taken by inserting it with its entry number.
    int16_t findMemorized(const QString& name) override { return memorized.value(name, 0); }
    // This and memorizedReplace answer 1, and the tests expect that same 1 back from
    // TEditMemorizeTrans when either was called.
    int16_t memorizedNewEntry(const QString& name, TFWindowRef, TEditType&) override {
        newEntries << name;
        return 1;
    }
    int16_t memorizedReplace(int16_t entry, TEditType&) override {
        replaced << entry;
        return 1;
    }
    int sounds = 0;
    QHash<QString, int16_t> memorized;
    QStringList newEntries;
    QList<int16_t> replaced;
};

// Runs each test with an administrator as the current user, scripted answers to alerts and the
// noting services above. The user, the presenter, the services and the scrap are shared beyond one
// test, so SetUp sets them and TearDown puts them back or clears them.
class TransVoidTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        before = UsersMgr::sharedInstance().currentUser();
        auto admin = std::make_shared<TFUserMO>();
        admin->isAdmin = true;
        admin->roles = {TFRoleMO{kAdminRoleType, QStringLiteral("Admin")}};
        UsersMgr::sharedInstance().setCurrentUser(admin);
        previousAlerts = SetAlertPresenter(&alerts);
        SetWholeTransServices(&neighbours);
        TEditClearScrap();
    }
    void TearDown() override {
        TEditClearScrap();
        // The services and the presenter are members of this fixture, so both must be unhooked
        // before it is destroyed, or the shared pointers would dangle.
        SetWholeTransServices(nullptr);
        SetAlertPresenter(previousAlerts);
        PrefGetPref()->setWarnOnDel(false);
        UsersMgr::sharedInstance().setCurrentUser(before);
        RecordingTest::TearDown();
    }
    int32_t record(int16_t view, const std::vector<LineSpec>& lines, const QString& doc = QString()) {
        auto e = buffer(view, lines);
        if (!doc.isNull()) {
            e->newT->targs[0].document = doc;
        }
        return RecordTrans(*edit, *e, false);
    }
    // The transaction as another connection reads it; lastTarg -1 when it is gone.
    TransType stored(uint32_t master) {
        TransType t;
        // A fresh connection reads what was committed, not what the connection under test still
        // holds in memory.
        auto fresh = freshConnection();
        // lastTarg is the index of the last line, so a stored transaction of two lines gives 1 and
        // -1 can stand for none.
        if (ReadTrans(*fresh, master, t, false) != 1) {
            t.lastTarg = -1;
        }
        return t;
    }

    ScriptedAlertPresenter alerts;
    AlertPresenter* previousAlerts = nullptr;
    Neighbours neighbours;
    std::shared_ptr<TFUserMO> before;
};

// Voiding takes two steps: TEditVoidTrans changes the opened buffer, and RecordTrans then writes
// it. Each case checks the buffer, then that the file is still untouched, then the file after
// recording.
TEST_F(TransVoidTest, VoidingMarksTheBufferAndTheRecordingStoresIt) {
    const QString marker = VoidMemoMarker();
    ASSERT_FALSE(marker.isEmpty());
    struct Case {
        const char* what;
        int16_t view;
        std::vector<LineSpec> lines;
        std::vector<bool> marked;
    };
    const Case cases[] = {
        {"a journal entry marks line 0 only", 8, {{1, -3000}, {5, 1000}, {5, 2000}}, {true, false, false}},
        {"an item adjustment marks every line", 18, {{6, -3000}, {7, 1000}, {7, 2000}}, {true, true, true}},
    };
    for (const Case& c : cases) {
        auto e = buffer(c.view, c.lines);
        e->newT->targs[1].memo = QStringLiteral("fuel");
        const int32_t master = RecordTrans(*edit, *e, false);
        ASSERT_GT(master, 0) << c.what;
        auto opened = this->opened(uint32_t(master));
        ASSERT_TRUE(TEditVoidTrans(nullptr, *opened)) << c.what;
        EXPECT_TRUE(opened->voidPending && opened->voided) << c.what;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const Target& l = opened->newT->targs[i];
            EXPECT_EQ(l.memo.startsWith(marker), c.marked[i]) << c.what << " line " << i;
            // Amount and cleared state change on every line, also on those that get no mark.
            EXPECT_TRUE(IsZero(l.amount)) << c.what;
            EXPECT_EQ(l.cleared, 2) << c.what;
        }
        // Only the buffer changed so far.
        EXPECT_EQ(stored(uint32_t(master)).targs[1].amount, Money(c.lines[1].cents)) << c.what;
        // Getting the same master back shows that the voided buffer replaced its transaction and
        // did not add another.
        ASSERT_EQ(RecordTrans(*edit, *opened, false), master) << c.what;
        const TransType after = stored(uint32_t(master));
        ASSERT_EQ(after.lastTarg, int16_t(c.lines.size() - 1)) << c.what;
        EXPECT_TRUE(SourceTargIsVoid(after.targs[0])) << c.what;
        EXPECT_EQ(after.targs[1].memo,
                  (c.marked[1] ? marker + QLatin1Char(' ') : QString()) + QStringLiteral("fuel"))
            << c.what;
        EXPECT_EQ(after.targs[2].cleared, 2) << c.what;
        EXPECT_EQ(storedBalance(QStringLiteral("accounts"), c.lines[1].accnt), Money(0)) << c.what;
    }
}

TEST_F(TransVoidTest, VoidedLinesKeepTheirMarkOnceAndPayrollFigures) {
    auto e = buffer(18, {{6, -3000}, {7, 1000}, {7, 2000}});
    TransType& t = *e->newT;
    // This mark has no blank after it, and the memo must still count as marked and stay exactly as
    // it is.
    t.targs[0].memo = VoidMemoMarker() + QStringLiteral("already");
    t.targs[1].unitPrice = Bal2Percent(Money(500));
    t.targs[1].quantity = Qty(2);
    t.targs[2].hasPayItem = true;
    t.targs[2].yearToDate = Money(50000);
    t.targs[2].wageBase = Money(40000);
    t.targs[2].quantity = Qty(3);
    t.targs[2].document = GetIndNSString(5200, 49);
    t.targs[2].toPrint = true;
    ASSERT_TRUE(TEditVoidTrans(nullptr, *e));
    EXPECT_EQ(t.targs[0].memo, VoidMemoMarker() + QStringLiteral("already"));
    EXPECT_TRUE(t.targs[1].quantity.IsEmpty()); // a percentage rate
    // The year-to-date figure loses the line's own amount: 50000 - 2000 = 48000. The wage base
    // goes to zero instead.
    EXPECT_EQ(t.targs[2].yearToDate, Money(48000));
    EXPECT_TRUE(IsZero(t.targs[2].wageBase));
    EXPECT_TRUE(IsZero(t.targs[2].quantity) && !t.targs[2].quantity.IsEmpty());
    EXPECT_TRUE(t.targs[2].document.isEmpty());
    EXPECT_FALSE(t.targs[2].toPrint);
    // A buffer's source line that is not zero is not a voided one.
    Target live = t.targs[0];
    // The copy still carries the mark from the void above, so the amount alone makes the
    // difference here.
    live.amount = Money(1);
    EXPECT_FALSE(SourceTargIsVoid(live));
}

// The mark goes before a memo with a blank between them; an empty memo is the mark alone, and both are
// found again as voided.
TEST_F(TransVoidTest, AVoidedMemoReadsAfterABlank) {
    auto e = buffer(18, {{6, -3000}, {7, 3000}});
    TransType& t = *e->newT;
    t.targs[0].memo = QStringLiteral("January rent");
    ASSERT_TRUE(TEditVoidTrans(nullptr, *e));
    EXPECT_EQ(t.targs[0].memo, VoidMemoMarker() + QStringLiteral(" January rent"));
    EXPECT_EQ(t.targs[1].memo, VoidMemoMarker()) << "an empty memo";
    // Amount and cleared are set by hand so that SourceTargIsVoid depends on the memo alone in
    // this check.
    t.targs[0].amount = Money(0);
    t.targs[0].cleared = 2;
    EXPECT_TRUE(SourceTargIsVoid(t.targs[0]));
    ASSERT_TRUE(TEditVoidTrans(nullptr, *e));
    EXPECT_EQ(t.targs[0].memo, VoidMemoMarker() + QStringLiteral(" January rent")) << "marked once";
}

// With the warning on, answer 1 confirms and answer 2 declines. The argument withoutAsking skips
// the alert even though the preference asks for it.
TEST_F(TransVoidTest, DeletingAsksAndRemovesWhatWasConfirmed) {
    PrefGetPref()->setWarnOnDel(true);
    struct Case {
        const char* what;
        bool withoutAsking;
        int answer; // 0: no alert expected
        bool deleted;
    };
    const Case cases[] = {
        {"declined", false, 2, false},
        {"confirmed", false, 1, true},
        {"without asking", true, 0, true},
    };
    for (const Case& c : cases) {
        const int32_t master = record(3, {{1, -10000, 3}, {5, 10000, 3}});
        ASSERT_GT(master, 0) << c.what;
        auto opened = this->opened(uint32_t(master));
        alerts.shown.clear();
        if (c.answer) {
            alerts.answer(c.answer);
        }
        // The counter runs on through the cases, so each one compares with its value just before
        // the delete.
        const int sounds = neighbours.sounds;
        EXPECT_EQ(DeleteTrans(*edit, *opened, c.withoutAsking, nullptr), c.deleted) << c.what;
        EXPECT_EQ(alerts.shown.size(), c.answer ? 1 : 0) << c.what;
        EXPECT_EQ(stored(uint32_t(master)).lastTarg, c.deleted ? -1 : 1) << c.what;
        EXPECT_EQ(neighbours.sounds - sounds, c.deleted ? 1 : 0) << c.what;
    }
    // Each case posted 10000 to account 5, and the declined transaction is the one that remains.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(10000));
    // A never stored buffer deletes nothing.
    auto fresh = buffer(3, {{1, -100}, {5, 100}});
    EXPECT_FALSE(DeleteTrans(*edit, *fresh, true, nullptr));
}

// A transaction that is also in the scrap needs two confirmations. The first round answers 1 and
// then 2, and the second refusal keeps both the transaction and the scrap.
TEST_F(TransVoidTest, DeletingTheCopiedTransactionAsksOnceMoreAndEmptiesTheScrap) {
    PrefGetPref()->setWarnOnDel(true);
    const int32_t master = record(3, {{1, -10000, 3}, {5, 10000, 3}});
    auto opened = this->opened(uint32_t(master));
    ASSERT_TRUE(TEditCopyScrap(*edit, *opened, 0));
    EXPECT_EQ(TEditScrap().master, uint32_t(master));
    alerts.answer(1);
    alerts.answer(2);
    EXPECT_FALSE(DeleteTrans(*edit, *opened, false, nullptr));
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(TEditScrap().master, uint32_t(master));
    alerts.answer(1);
    alerts.answer(1);
    EXPECT_TRUE(DeleteTrans(*edit, *opened, false, nullptr));
    // Kind 0 is the empty scrap, so the deleted master can no longer be pasted.
    EXPECT_EQ(TEditScrap().kind, 0);
}

// The delete is refused by the database itself, after the code has already decided to go ahead.
// The sound, the scrap and the balances must therefore wait until the commit has succeeded.
TEST_F(TransVoidTest, AFailedCommitOfADeleteKeepsEverythingAndIsNoSuccess) {
    const int32_t master = record(3, {{1, -10000, 3}, {5, 10000, 3}});
    auto opened = this->opened(uint32_t(master));
    ASSERT_TRUE(TEditCopyScrap(*edit, *opened, 0));
    store::Error error;
    // RAISE(ABORT) makes the DELETE statement on ZMASTERS fail with an error, which the commit
    // then has to report.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE DELETE ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    EXPECT_FALSE(DeleteTrans(*edit, *opened, true, nullptr));
    EXPECT_EQ(neighbours.sounds, 0);
    EXPECT_EQ(TEditScrap().master, uint32_t(master));
    EXPECT_EQ(stored(uint32_t(master)).lastTarg, 1);
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(10000));
    EXPECT_EQ(accntBal(5), Money(10000));
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    // The same opened buffer is used again, so the failed attempt must leave it fit for another
    // delete.
    EXPECT_TRUE(DeleteTrans(*edit, *opened, true, nullptr));
    EXPECT_EQ(stored(uint32_t(master)).lastTarg, -1);
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(0));
}

TEST_F(TransVoidTest, PastingACheckGivesItTheNextHandWrittenNumberUnlessItIsToPrint) {
    struct Case {
        const char* what;
        bool toPrint;
        QString expected;
    };
    const Case cases[] = {
        {"hand written", false, QStringLiteral("101")},
        {"to print", true, QString()},
    };
    for (const Case& c : cases) {
        // Pasting keeps the scrap, so without this the second case would still find the first
        // case's check and the paste before copying would not give 0.
        TEditClearScrap();
        auto e = buffer(3, {{1, -2500, 3}, {5, 2500, 3}});
        e->newT->targs[0].document = c.toPrint ? QString() : QStringLiteral("100");
        e->newT->targs[0].toPrint = c.toPrint;
        const int32_t master = RecordTrans(*edit, *e, false);
        ASSERT_GT(master, 0) << c.what;
        EXPECT_EQ(TEditPasteScrap(*edit, 1), 0u) << c.what; // nothing copied yet
        auto opened = this->opened(uint32_t(master));
        ASSERT_TRUE(TEditCopyScrap(*edit, *opened, 0)) << c.what;
        // The result is the record number of a line, not of a master, which is why it is looked up
        // with TargetForRecNum. The number after 100 is 101, and a check still to print gets none.
        const uint32_t pasted = TEditPasteScrap(*edit, 1);
        ASSERT_NE(pasted, 0u) << c.what;
        Target l;
        ASSERT_TRUE(TargetForRecNum(*freshConnection(), pasted, l, true)) << c.what;
        EXPECT_NE(uint32_t(l.master), uint32_t(master)) << c.what;
        EXPECT_EQ(l.document, c.expected) << c.what;
        EXPECT_EQ(l.accnt, 1) << c.what;
        EXPECT_EQ(TEditScrap().master, uint32_t(master)) << c.what; // pasting keeps the scrap
    }
    // Two recorded checks and two pasted copies make 4 x 2500 = 10000.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(10000));
}

TEST_F(TransVoidTest, MemorizingUnderATakenNameOffersReplaceAddAndCancel) {
    // The payee with number 3 is called N3, and its entry is 7. Number 1 is not in the hash, so
    // that case goes to the new entry without an alert.
    neighbours.memorized.insert(QStringLiteral("N3"), 7);
    struct Case {
        const char* what;
        int16_t name;
        int button; // 0: no alert expected
        int16_t result;
        int replaced;
        int added;
    };
    const Case cases[] = {
        {"a new name opens the dialog", 1, 0, 1, 0, 1},
        {"replace", 3, 1, 1, 1, 0},
        {"cancel", 3, 2, 2, 0, 0},
        {"add", 3, 3, 1, 0, 1},
    };
    for (const Case& c : cases) {
        auto e = buffer(3, {{1, -2500, c.name}, {5, 2500, c.name}});
        // TEditMemorizeTrans is given nothing but the buffer, so the connection has to come with
        // it.
        e->connection = edit;
        neighbours.replaced.clear();
        neighbours.newEntries.clear();
        alerts.shown.clear();
        if (c.button) {
            alerts.answer(c.button);
        }
        EXPECT_EQ(TEditMemorizeTrans(*e), c.result) << c.what;
        EXPECT_EQ(alerts.shown.size(), c.button ? 1 : 0) << c.what;
        EXPECT_EQ(neighbours.replaced.size(), c.replaced) << c.what;
        EXPECT_EQ(neighbours.newEntries.size(), c.added) << c.what;
        if (c.replaced) {
            EXPECT_EQ(neighbours.replaced.first(), 7) << c.what;
        }
    }
}

// Answer 2 gives up before any window opens. Answer 1 shows a buffer that holds the same lines but
// is not stored yet.
TEST_F(TransVoidTest, DuplicatingOpensANewCopyDatedTheNewTransactionDate) {
    const int32_t master = record(3, {{1, -2500, 3}, {5, 2500, 3}}, QStringLiteral("100"));
    auto opened = this->opened(uint32_t(master));
    alerts.answer(2);
    EXPECT_EQ(DuplicateTrans(edit, *opened), nullptr);
    EXPECT_FALSE(rec.shownEdit);
    alerts.answer(1);
    EXPECT_NE(DuplicateTrans(edit, *opened), nullptr);
    ASSERT_TRUE(rec.shownEdit);
    const TransType& t = *rec.shownEdit->newT;
    // The copy must not carry the record numbers of its source. With the mode, the read number and
    // the line numbers all at 0, recording adds a transaction and leaves the first one alone.
    EXPECT_EQ(rec.shownEdit->recMode, 0);
    EXPECT_EQ(t.readRecNum, 0u);
    ASSERT_EQ(t.lastTarg, 1);
    EXPECT_EQ(t.date, TransServices().newTransDate());
    EXPECT_EQ(t.targs[1].date, TransServices().newTransDate());
    EXPECT_EQ(TargOwnRecNum(t.targs[1]), 0);
    EXPECT_EQ(t.targs[1].amount, Money(2500));
    // Recording the copy makes a second transaction.
    const int64_t headers = count(QStringLiteral("masters"));
    EXPECT_GT(RecordTrans(*edit, *rec.shownEdit, false), master);
    EXPECT_EQ(count(QStringLiteral("masters")), headers + 1);
}

} // namespace
