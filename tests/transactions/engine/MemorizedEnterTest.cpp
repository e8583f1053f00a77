// Memorized transactions entered as real ones: the automatic run at company open, using an entry or a
// group now, the schedule step after recording, replacing the stored transaction, and the list's saves.

#include "../RecordingFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "lists/engine/EdListEdit.h"
#include "lists/kinds/EdListMTrans.h"
#include "prefs/Prefs.h"
#include "records/RecordEntity.h"
#include "transactions/engine/MTransEnter.h"
#include "transactions/engine/MTxTrans.h"
#include "transactions/engine/TransRecord.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <gtest/gtest.h>

#include <set>

using namespace txntest;

namespace {

// The neighbours of recording, counting the schedule steps of the memorized transactions.
class MemServices : public RecordingServices {
public:
    // Counts the call and passes it on, so the schedule in the store still moves and a test can
    // check both the number of steps and their effect.
    void mtransBumpNextDate(store::TFCoreDataAccess& connection, uint8_t bump, int16_t entry,
                            int16_t value) override {
        ++bumps;
        RecordingServices::mtransBumpNextDate(connection, bump, entry, value);
    }
    int bumps = 0;
};

// The selection window and the users, scripted.
class ScriptedRun : public MTransEnterServices {
public:
    // Plays the user who ticks entries in the selection window. A group candidate is replaced by
    // its members, and its own number is not in the answer: for group 1 with members 2 and 3 and
    // refused holding 3, shownCandidates is {1} and the answer {2}. The candidates and the count
    // of selections are noted even when chooseNone empties the answer.
    std::vector<int32_t> selectMemTrans(TFConnection&,
                                        const std::vector<store::ObjectPtr>& candidates) override {
        shownCandidates.clear();
        std::vector<int32_t> out;
        for (const store::ObjectPtr& c : candidates) {
            const int32_t recNum = c->value(u"recNum").toInt();
            shownCandidates.push_back(recNum);
            std::vector<int32_t> members;
            if (c->value(u"isGroup").toBool()) {
                for (const store::ObjectPtr& m : c->toMany(u"children")) {
                    members.push_back(m->value(u"recNum").toInt());
                }
            } else {
                members.push_back(recNum);
            }
            for (int32_t m : members) {
                if (!refused.contains(m)) {
                    out.push_back(m);
                }
            }
        }
        ++selections;
        return chooseNone ? std::vector<int32_t>{} : out;
    }
    bool currentUserIsAdmin() override { return admin; }
    // An entry belongs to the current user unless its number is in others.
    bool ownedByCurrentUser(const store::ObjectPtr& e) override {
        return !others.contains(e->value(u"recNum").toInt());
    }
    // Leaves the date as it was offered, so a test that does not cancel enters on the proposed
    // date.
    bool askGroupDate(const QString& prompt, DateType& date) override {
        prompts << prompt;
        return !cancelDate;
    }
    void recordSound() override { ++sounds; }

    std::vector<int32_t> shownCandidates;
    std::set<int32_t> refused;
    std::set<int32_t> others;
    QStringList prompts;
    bool chooseNone = false;
    bool admin = true;
    bool cancelDate = false;
    int selections = 0;
    int sounds = 0;
};

// Stands in for the calendar. held follows which numbers have an item at the moment, while events
// and deleted are logs that keep growing, so an item handed over twice shows as one number in held
// and two entries in events.
class RecordingCalendar : public MTransCalendar {
public:
    bool hasEvent(int16_t, int32_t recNum) override { return held.contains(recNum); }
    void deleteEvent(int16_t, int32_t recNum) override {
        held.erase(recNum);
        deleted.push_back(recNum);
    }
    void handleEvent(const QVariantMap& event) override {
        events.push_back(event);
        held.insert(event.value(QStringLiteral("transNum")).toInt());
    }
    std::set<int32_t> held;
    std::vector<QVariantMap> events;
    std::vector<int32_t> deleted;
};

// Fixed, so that which entries are due does not depend on the day the tests run.
const DateType kToday(15, 6, 124);

// Puts the memorized list over the recording fixture and replaces the neighbours of the automatic
// run: recording services, selection window, calendar, alerts, today's date and the current user.
// A test stores entries with memorize, calls the run or uses an entry, and reads the result
// through stored and its helpers, which open a fresh connection.
class MemorizedTest : public RecordingTest {
protected:
    // The fixture underneath comes first, as the steps here use its list store and its services.
    // The earlier lists are freed and the maker is registered before the lists are made again, so
    // that the memorized list is among them.
    void SetUp() override {
        RecordingTest::SetUp();
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListRegisterMaker(kMemTransListID, makeMTransList);
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        // mem takes the place of the fixture's own services, so it needs the same special accounts
        // and addresses.
        mem.specialAccounts = rec.specialAccounts;
        mem.addresses = rec.addresses;
        SetTransServices(&mem);
        SetMTransServices(&run);
        SetMTransCalendarService(&calendar);
        SetTodayOverride(kToday);
        // The preference and the current user outlive a test, so their values are kept here and
        // put back in TearDown.
        wasOn = PrefGetPref()->putStandingOnStart();
        PrefGetPref()->setPutStandingOnStart(true);
        alertScope = std::make_unique<ScopedAlertPresenter>(&alerts);
        userBefore = UsersMgr::sharedInstance().currentUser();
        auto admin = std::make_shared<TFUserMO>();
        admin->isAdmin = true;
        admin->roles = {TFRoleMO{kAdminRoleType, QStringLiteral("Admin")}};
        UsersMgr::sharedInstance().setCurrentUser(admin);
    }
    // run and calendar are members of this object, so the program must let go of their addresses
    // before the object is destroyed. The base fixture is taken down last.
    void TearDown() override {
        UsersMgr::sharedInstance().setCurrentUser(userBefore);
        alertScope.reset();
        PrefGetPref()->setPutStandingOnStart(wasOn);
        SetTodayOverride(std::nullopt);
        SetMTransCalendarService(nullptr);
        SetMTransServices(nullptr);
        RecordingTest::TearDown();
    }

    // What a test leaves out makes an automatic monthly entry due today without a limit.
    // Designated initializers must follow the order of the fields, so moving a field can break the
    // calls below that name it.
    struct Entry {
        int32_t recNum;
        int16_t freq = kMTransFreqMonthly;
        DateType next = kToday;
        int16_t numLeft = kMTransNoLimit;
        int16_t enterType = kMTransAutomatic;
        int16_t daysInAdvance = 0;
        // Record number of the group this entry is a member of; 0 for none.
        int32_t parent = 0;
        bool group = false;
        // False stores an entry whose masterRec leads to no transaction, which makes entering it
        // fail.
        bool readable = true;
        DateType second = DateType();
    };
    // A memorized check of $10.00 to vendor 3 (or a group) stored as the list stores it.
    void memorize(const Entry& e) {
        // Stays 0 for a group, which has no transaction of its own.
        int32_t master = 0;
        if (!e.group && e.readable) {
            auto check = buffer(3, {{1, -1000, 3}, {5, 1000, 3}});
            master = RecordMTxTrans(*edit, *check);
            ASSERT_GT(master, 0);
        } else if (!e.group) {
            master = 999999; // names no stored transaction
        }
        // The transaction was stored through the edit connection; the entry goes in through the
        // document's context, with the transaction's header number as the link between them.
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr o = c.insert(cMemTransTableID);
        o->setValue(u"recNum", e.recNum);
        o->setValue(u"name", QStringLiteral("M%1").arg(e.recNum));
        o->setValue(u"tView", e.group ? 0 : 3);
        o->setValue(u"masterRec", master);
        o->setValue(u"freq", e.freq);
        o->setValue(u"nextDate", MTransStoredDate(e.next));
        o->setValue(u"subseqDate", MTransStoredDate(e.second));
        // Keeps the day of the month the entry was set up with. An entry due on 31 January moves
        // to 29 February, and from that date alone the 31 could no longer be told.
        o->setValue(u"origDay", e.next.GetDay());
        o->setValue(u"numLeft", e.numLeft);
        o->setValue(u"enterType", e.enterType);
        o->setValue(u"daysInAdvance", e.daysInAdvance);
        o->setValue(u"isGroup", e.group);
        o->setValue(u"amount", QStringLiteral("10.00"));
        if (e.parent != 0) {
            // The group is looked up by number, so a test has to memorize it before its members.
            o->setToOne(u"parentMO", RecNumToObject(cMemTransTableID, c, e.parent));
            o->setValue(u"subLevel", 1);
        }
        ASSERT_TRUE(c.save());
    }
    // Reads an entry through a new connection, so it shows what was saved and not what another
    // context holds. The connection is kept in a member for the returned object's sake, until the
    // next call replaces it.
    store::ObjectPtr stored(int32_t recNum) {
        auto fresh = freshConnection();
        keep = fresh;
        return store::TFCoreDataAccessHelper::moForTableID(cMemTransTableID, recNum,
                                                           *fresh->managedObjectContext());
    }
    DateType nextOf(int32_t recNum) { return MTransDate(stored(recNum)->value(u"nextDate").toDateTime()); }
    int numLeftOf(int32_t recNum) { return stored(recNum)->value(u"numLeft").toInt(); }
    int64_t checks() { return count(QStringLiteral("masters")); }
    // Joins message and informative text with a bar, so one search covers both parts of an alert.
    QStringList texts() const {
        QStringList out;
        for (const AlertRequest& r : alerts.shown) {
            out << r.message + QLatin1Char('|') + r.informativeText;
        }
        return out;
    }

    MemServices mem;
    ScriptedRun run;
    RecordingCalendar calendar;
    ScriptedAlertPresenter alerts;
    std::unique_ptr<ScopedAlertPresenter> alertScope;
    std::shared_ptr<store::TFCoreDataAccessHelper> keep;
    bool wasOn = false;
    std::shared_ptr<TFUserMO> userBefore;
};

// ---- The automatic run ----------------------------------------------------------------------------------

TEST_F(MemorizedTest, OverdueEntriesAreEnteredUntilNoneRemainOrTheyAreCurrent) {
    // Weekly, five occurrences overdue up to today.
    memorize({.recNum = 1, .freq = kMTransFreqWeekly, .next = DateSub(kToday, 28), .numLeft = 2});
    memorize({.recNum = 2, .freq = kMTransFreqWeekly, .next = DateSub(kToday, 28)});
    // Three days away, caught by five days in advance; another three days away without it is not due.
    memorize({.recNum = 3, .freq = kMTransFreqMonthly, .next = DateAdd(kToday, 3), .daysInAdvance = 5});
    memorize({.recNum = 4, .freq = kMTransFreqMonthly, .next = DateAdd(kToday, 3)});
    // Not automatic, and without a schedule.
    memorize({.recNum = 5, .next = kToday, .enterType = kMTransRemind});
    memorize({.recNum = 6, .freq = 0, .next = kToday});
    const int64_t before = checks();

    const MTransRunResult r = StandingOrderNotifyProc();
    EXPECT_FALSE(r.failed);
    // Entry 4 is not due yet, entry 5 is a reminder and entry 6 has no frequency, so the window is
    // not offered them.
    EXPECT_EQ(run.shownCandidates, (std::vector<int32_t>{1, 2, 3}));
    // Two for entry 1, which then has none left; five for entry 2, due 28, 21, 14 and 7 days ago
    // and today; one for entry 3.
    EXPECT_EQ(r.total, 2 + 5 + 1);
    EXPECT_EQ(checks(), before + 8);
    EXPECT_EQ(numLeftOf(1), 0);
    // The date moves one step for each entered occurrence, here two weeks on from 28 days ago, and
    // stops there when the count reaches 0.
    EXPECT_EQ(nextOf(1).Get(), DateSub(kToday, 14).Get());
    EXPECT_EQ(numLeftOf(2), kMTransNoLimit);
    EXPECT_EQ(nextOf(2).Get(), DateAdd(kToday, 7).Get());
    // Entry 3 was due on 18 June and is entered in advance; the month is counted from its due date
    // and not from today.
    EXPECT_EQ(nextOf(3).Get(), DateType(18, 7, 124).Get());
    EXPECT_EQ(nextOf(4).Get(), DateAdd(kToday, 3).Get());
    EXPECT_EQ(run.sounds, 1);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(texts().last().contains(QStringLiteral("8 memorized")));

    // The entered checks are dated on their due dates and numbered as new checks.
    auto fresh = freshConnection();
    std::set<uint16_t> dates;
    for (store::ObjectPtr m :
         fresh->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("masters")))) {
        dates.insert(DateType(m->value(u"date").toDateTime()).Get());
    }
    EXPECT_TRUE(dates.contains(DateSub(kToday, 28).Get()));
    EXPECT_TRUE(dates.contains(kToday.Get()));

    // Run again: nothing is due any more, and no selection is offered.
    const int selections = run.selections;
    // Entry 1 still carries a date two weeks back; with none left it is out of the run all the
    // same.
    const MTransRunResult again = StandingOrderNotifyProc();
    EXPECT_FALSE(again.began);
    EXPECT_EQ(run.selections, selections);
}

// The run asks for a selection when at least one entry is due, and begins when at least one
// transaction is chosen. Until then the schedules stay as they are.
TEST_F(MemorizedTest, NothingDueOrNothingChosenBeginsNothing) {
    memorize({.recNum = 1, .freq = kMTransFreqMonthly, .next = DateAdd(kToday, 1)});
    MTransRunResult r = StandingOrderNotifyProc();
    EXPECT_FALSE(r.began);
    EXPECT_EQ(run.selections, 0);

    memorize({.recNum = 2, .freq = kMTransFreqMonthly, .next = kToday});
    run.chooseNone = true;
    r = StandingOrderNotifyProc();
    EXPECT_EQ(run.selections, 1);
    EXPECT_FALSE(r.began);
    EXPECT_EQ(nextOf(2).Get(), kToday.Get());

    // Chosen none of an entry's transactions: the entry keeps its schedule.
    run.chooseNone = false;
    // Both entries are due, but the user takes entry 3 alone: it goes from 4 left to 3, while
    // entry 2 stays due today.
    run.refused = {2};
    memorize({.recNum = 3, .freq = kMTransFreqMonthly, .next = kToday, .numLeft = 4});
    r = StandingOrderNotifyProc();
    EXPECT_EQ(r.total, 1);
    EXPECT_EQ(nextOf(2).Get(), kToday.Get());
    EXPECT_EQ(numLeftOf(3), 3);

    // The preference off: nothing at all.
    PrefGetPref()->setPutStandingOnStart(false);
    // Entry 2 is still due and no longer refused, so it is the preference that holds the run back.
    run.refused.clear();
    EXPECT_FALSE(StandingOrderNotifyProc().began);
}

// Ownership counts for a user who is not an administrator. The administrator is offered entry 2
// although someone else owns it; entry 1 has already moved on by a month and is not due.
TEST_F(MemorizedTest, ANonAdministratorEntersOnlyOwnEntries) {
    memorize({.recNum = 1});
    memorize({.recNum = 2});
    run.others = {2};
    run.admin = false;
    EXPECT_EQ(StandingOrderNotifyProc().total, 1);
    EXPECT_EQ(run.shownCandidates, (std::vector<int32_t>{1}));
    run.admin = true;
    EXPECT_EQ(StandingOrderNotifyProc().total, 1);
    EXPECT_EQ(run.shownCandidates, (std::vector<int32_t>{2}));
}

TEST_F(MemorizedTest, TwelveDueCommitAsTenAndTwo) {
    // Daily from 11 days ago up to and including today makes 12 occurrences. They are committed in
    // batches of ten, so the second batch holds the remaining 2.
    memorize({.recNum = 1, .freq = kMTransFreqDaily, .next = DateSub(kToday, 11)});
    const int64_t before = checks();
    const MTransRunResult r = StandingOrderNotifyProc();
    EXPECT_EQ(r.batches, (std::vector<int32_t>{10, 2}));
    EXPECT_EQ(r.total, 12);
    EXPECT_EQ(checks(), before + 12);
    EXPECT_EQ(nextOf(1).Get(), DateAdd(kToday, 1).Get());
    EXPECT_TRUE(texts().last().contains(QStringLiteral("12 memorized")));
}

TEST_F(MemorizedTest, AFailureKeepsTheCommittedBatchesAndDropsTheOpenOne) {
    memorize({.recNum = 1, .freq = kMTransFreqDaily, .next = DateSub(kToday, 11)});
    // Entry 1 fills a batch of ten and puts two more checks into the next; then this entry cannot
    // be read. The open batch is dropped with both of its checks, and the run ends with 10.
    memorize({.recNum = 2, .readable = false});
    const int64_t before = checks();
    const MTransRunResult r = StandingOrderNotifyProc();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.batches, (std::vector<int32_t>{10}));
    EXPECT_EQ(r.total, 10);
    EXPECT_EQ(checks(), before + 10);
    // The schedule written with the committed batch stays; the two after it were not kept.
    EXPECT_EQ(nextOf(1).Get(), DateSub(kToday, 1).Get());
    // The entry that failed is named in an alert, and the last alert still reports what was
    // committed.
    const QStringList shown = texts();
    EXPECT_TRUE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("M2")));
    EXPECT_TRUE(shown.last().contains(QStringLiteral("10 memorized")));
}

TEST_F(MemorizedTest, AGroupEntersItsChosenMembersPerOccurrence) {
    memorize(
        {.recNum = 1, .freq = kMTransFreqMonthly, .next = DateSub(kToday, 31), .numLeft = 5, .group = true});
    memorize({.recNum = 2, .freq = 0, .enterType = kMTransWithGroup, .parent = 1});
    memorize({.recNum = 3, .freq = 0, .enterType = kMTransWithGroup, .parent = 1});
    // The group is due twice, on 15 May and 15 June. With member 3 refused, each occurrence brings
    // in member 2 alone, which makes two checks.
    run.refused = {3};
    const int64_t before = checks();
    const MTransRunResult r = StandingOrderNotifyProc();
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(checks(), before + 2);
    // The group's count falls by occurrence, from 5 to 3. The members have no frequency of their
    // own and follow the group's schedule.
    EXPECT_EQ(numLeftOf(1), 3);
    EXPECT_EQ(nextOf(1).Get(), DateType(15, 7, 124).Get());
}

// ---- Using now ------------------------------------------------------------------------------------------

TEST_F(MemorizedTest, UsingAGroupStepsItsScheduleOnceAndRecordsAllOrNothing) {
    memorize(
        {.recNum = 1, .freq = kMTransFreqMonthly, .next = DateType(31, 1, 124), .numLeft = 7, .group = true});
    memorize({.recNum = 2, .freq = 0, .enterType = kMTransWithGroup, .parent = 1});
    memorize({.recNum = 3, .freq = 0, .enterType = kMTransWithGroup, .parent = 1});
    const int64_t before = checks();
    // Using a group by hand enters both members once and moves its date a single step, from 31
    // January to 29 February, although that is still far behind today. Unlike the automatic run,
    // it leaves the number of remaining occurrences alone.
    EXPECT_TRUE(MTransUseTrans(gpMTransList(), 0, 0, 1, nullptr));
    EXPECT_EQ(checks(), before + 2);
    EXPECT_EQ(nextOf(1).Get(), DateType(29, 2, 124).Get());
    EXPECT_EQ(numLeftOf(1), 7);
    ASSERT_EQ(run.prompts.size(), 1);
    EXPECT_TRUE(run.prompts[0].contains(QStringLiteral("M1")));

    // Cancelling the date enters nothing.
    run.cancelDate = true;
    EXPECT_FALSE(MTransUseTrans(gpMTransList(), 0, 0, 1, nullptr));
    run.cancelDate = false;
    EXPECT_EQ(checks(), before + 2);

    // A member that cannot be entered fails the whole group: nothing recorded, the schedule unchanged.
    memorize({.recNum = 4, .freq = 0, .enterType = kMTransWithGroup, .parent = 1, .readable = false});
    // Members 2 and 3 can still be entered, but nothing recorded for them may stay when member 4
    // fails.
    EXPECT_FALSE(MTransUseTrans(gpMTransList(), 0, 0, 1, nullptr));
    EXPECT_EQ(checks(), before + 2);
    EXPECT_EQ(nextOf(1).Get(), DateType(29, 2, 124).Get());
}

// Using a single entry opens its transaction in a buffer, dated on the due date, and records
// nothing. The schedule waits for RecordTrans, which reaches the bump that mem counts, so a user
// who leaves the window without recording has not moved the entry on.
TEST_F(MemorizedTest, UsingOneEntryStepsItOnlyWhenItsTransactionIsRecorded) {
    memorize({.recNum = 1,
              .freq = kMTransFreqMonthly,
              .next = DateType(31, 1, 124),
              .numLeft = 4,
              .enterType = kMTransRemind});
    const int64_t before = checks();
    ASSERT_TRUE(MTransUseTrans(gpMTransList(), 0, 0, 1, nullptr));
    ASSERT_FALSE(mem.asked.empty());
    EXPECT_EQ(mem.asked.back().view, 3);
    ASSERT_TRUE(mem.shownEdit);
    EXPECT_EQ(checks(), before);
    EXPECT_EQ(nextOf(1).Get(), DateType(31, 1, 124).Get());
    EXPECT_EQ(mem.shownEdit->newT->date.Get(), DateType(31, 1, 124).Get());

    // Plays the user recording from the window: the buffer the services were shown is what leads
    // back to the entry.
    ASSERT_GT(RecordTrans(*edit, *mem.shownEdit, false), 0);
    EXPECT_EQ(mem.bumps, 1);
    EXPECT_EQ(checks(), before + 1);
    EXPECT_EQ(nextOf(1).Get(), DateType(29, 2, 124).Get());
    EXPECT_EQ(numLeftOf(1), 4);
}

TEST_F(MemorizedTest, InvoicesAndBillsAreNotEnteredYet) {
    for (int16_t view : {4, 5, 6, 9, 17}) {
        EXPECT_TRUE(MTransViewNeedsSalesFixups(view));
    }
    EXPECT_FALSE(MTransViewNeedsSalesFixups(3));
    memorize({.recNum = 1});
    store::ObjectPtr o = doc->managedObjectContext()->fetch(store::FetchRequest(cMemTransTableID)).front();
    // Just the entry's tView becomes 4; the transaction behind it remains the check. That is
    // enough for the run to fail without recording a transaction or moving the date.
    o->setValue(u"tView", 4);
    ASSERT_TRUE(doc->managedObjectContext()->save());
    const int64_t before = checks();
    const MTransRunResult r = StandingOrderNotifyProc();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(checks(), before);
    EXPECT_EQ(nextOf(1).Get(), kToday.Get());
}

// ---- The company file at open ---------------------------------------------------------------------------

TEST_F(MemorizedTest, AtOpenDueChecksAreEnteredAndAMonthEndEntryKeepsItsDay) {
    // On this day one occurrence of each entry is due: 31 January for the first, and 26 January
    // for the second, whose next one, 2 February, is still a day ahead.
    SetTodayOverride(DateType(1, 2, 124));
    memorize({.recNum = 1, .freq = kMTransFreqMonthly, .next = DateType(31, 1, 124)});
    memorize({.recNum = 2, .freq = kMTransFreqWeekly, .next = DateType(26, 1, 124), .numLeft = 3});
    // Close the company and open a copy of its file, as the user would.
    listStore.reset();
    // The list store, the lists and both connections depend on the open document and have to go
    // before it is closed.
    FreeEdlistsForDocument(EdListDocumentTable());
    edit.reset();
    keep.reset();
    closeDoc();
    const QString copy = dir.filePath(QStringLiteral("Copy.tf2012"));
    ASSERT_TRUE(QFile::copy(path, copy));
    // The fixture's path now names the copy. The list store is tied to one document, so a new one
    // is made and set current before the lists are built from it.
    path = copy;
    openDoc();
    listStore = std::make_unique<EdListCompanyStore>(*doc);
    EdListSetCurrentStore(listStore.get());
    ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
    edit = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(PrefGetPref()->putStandingOnStart());

    const int64_t before = checks();
    const MTransRunResult r = StandingOrderNotifyProc();
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(checks(), before + 2);
    EXPECT_EQ(nextOf(1).Get(), DateType(29, 2, 124).Get());
    EXPECT_EQ(nextOf(2).Get(), DateType(2, 2, 124).Get());
    EXPECT_EQ(numLeftOf(2), 2);
    // The list follows the store.
    ASSERT_NE(gpMTransList(), nullptr);
}

// ---- Memorizing and replacing ---------------------------------------------------------------------------

TEST_F(MemorizedTest, SavingANewMemorizedTransactionStoresItsTransactionOrNothing) {
    // Saves through the list's own form path, once in full and once with the transaction refused,
    // to show that entry, transaction and calendar item stand or fall together.
    MemTransEdlist* list = gpMTransList();
    ASSERT_NE(list, nullptr);
    auto check = buffer(3, {{1, -2500, 3}, {5, 2500, 3}});
    // Returns the form's answer, which is why it holds EXPECT checks: the fatal ones need a
    // function without a result.
    auto save = [&](bool calendarOn) {
        MTransEdit e;
        const QString name = QStringLiteral("Rent   ");
        // Fills the new edit item from the typed name and the transaction on hand, whose addresses
        // are passed as integers. Trailing blanks are cut, and the item starts as a reminder
        // without a schedule or a limit.
        EXPECT_EQ(list->proc(0, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&e),
                             reinterpret_cast<intptr_t>(&name), reinterpret_cast<intptr_t>(check.get())),
                  0);
        EXPECT_EQ(e.name, QStringLiteral("Rent"));
        EXPECT_EQ(e.enterType, kMTransRemind);
        EXPECT_EQ(e.freq, 0);
        EXPECT_EQ(e.numLeft, kMTransNoLimit);
        EXPECT_EQ(e.tView, 3);
        e.freq = kMTransFreqMonthly;
        e.nextDate = DateType(31, 1, 124);
        e.addToiCal = calendarOn;
        EdListView* v = list->View(0);
        // Record number 0 marks the item as a new entry.
        v->editRecNum = 0;
        v->editItem = &e;
        std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
        const int answer = EdListFormSave(c.get(), list, 0, nullptr);
        // e lives inside this lambda, so the view must not keep its address after the return.
        v->editItem = nullptr;
        return answer;
    };
    const int64_t entries = count(cMemTransTableID);
    const int64_t headers = count(cMemTxnMastersTableID);
    ASSERT_EQ(save(true), kEdListFormSaved);
    EXPECT_EQ(count(cMemTransTableID), entries + 1);
    EXPECT_EQ(count(cMemTxnMastersTableID), headers + 1);
    store::ObjectPtr saved =
        freshConnection()->managedObjectContext()->fetch(store::FetchRequest(cMemTransTableID)).back();
    TransType read;
    bool bill = false, ship = false;
    // The entry leads to its transaction through masterRec, so this reads back what the same save
    // stored.
    ASSERT_EQ(ReadMTxTrans(*freshConnection(), saved->value(u"masterRec").toUInt(), read, bill, ship), 1);
    EXPECT_EQ(BalCompare(read.targs[1].amount, Money(2500)), 0);
    ASSERT_EQ(calendar.events.size(), 1u);
    EXPECT_EQ(calendar.events[0].value(QStringLiteral("eventType")).toInt(), kMemTransListID);
    EXPECT_EQ(calendar.events[0].value(QStringLiteral("frequency")).toInt(), kMTransFreqMonthly);

    // The transaction cannot be stored: the save fails whole, with no calendar item.
    auto recordTrans = MTransHooks().recordTrans;
    // The hook is replaced for the program and not just for this list, so the real one is kept
    // above and put back right after the save. A false answer from it has to keep the entry out of
    // the store too.
    MTransHooks().recordTrans = [](EdListConnection*, MTransHeldTrans&, uint32_t) { return false; };
    EXPECT_EQ(save(true), kEdListFormKeepOpen);
    MTransHooks().recordTrans = recordTrans;
    EXPECT_EQ(count(cMemTransTableID), entries + 1);
    EXPECT_EQ(count(cMemTxnMastersTableID), headers + 1);
    EXPECT_EQ(calendar.events.size(), 1u);
    EXPECT_TRUE(texts().last().contains(GetIndNSString(2000, kMTransWarnSaveFailed)));
}

// A new memorized transaction keeps the name of the user who memorized it; the entry belongs to that user
// alone (the name compared as the login compares it), an entry without one to everyone.
TEST_F(MemorizedTest, ANewEntryKeepsItsOwnerAndBelongsToThatUser) {
    MemTransEdlist* list = gpMTransList();
    ASSERT_NE(list, nullptr);
    const std::shared_ptr<TFUserMO> before = UsersMgr::sharedInstance().currentUser();
    // Without a name the userID stays unset, and an entry memorized by such a user gets an empty
    // owner.
    auto user = [](std::optional<QString> name) {
        auto u = std::make_shared<TFUserMO>();
        u->userID = std::move(name);
        return u;
    };
    auto check = buffer(3, {{1, -2500, 3}, {5, 2500, 3}});
    // Memorized by the current user: the stored entry as a fresh connection reads it.
    auto memorizeAs = [&](const QString& entryName) -> store::ObjectPtr {
        MTransEdit e;
        list->proc(0, kEdProcSetNewItemName, reinterpret_cast<intptr_t>(&e),
                   reinterpret_cast<intptr_t>(&entryName), reinterpret_cast<intptr_t>(check.get()));
        EdListView* v = list->View(0);
        v->editRecNum = 0;
        v->editItem = &e;
        std::unique_ptr<EdListConnection> c = listStore->newEditConnection();
        const int answer = EdListFormSave(c.get(), list, 0, nullptr);
        v->editItem = nullptr;
        EXPECT_EQ(answer, kEdListFormSaved) << entryName.toStdString();
        // Looked up by its name, since the save returns an answer and not the number of the new
        // entry.
        store::FetchRequest r(cMemTransTableID,
                              store::Predicate::format(QStringLiteral("name == %@"), {entryName}));
        const std::vector<store::ObjectPtr> found = freshConnection()->managedObjectContext()->fetch(r);
        return found.empty() ? nullptr : found.front();
    };
    UsersMgr::sharedInstance().setCurrentUser(user(QStringLiteral("Alice")));
    const store::ObjectPtr alices = memorizeAs(QStringLiteral("Rent"));
    UsersMgr::sharedInstance().setCurrentUser(user(std::nullopt)); // the administrator the program made
    const store::ObjectPtr everyones = memorizeAs(QStringLiteral("Phone"));
    ASSERT_TRUE(alices && everyones);
    EXPECT_EQ(alices->value(u"ownerName").toString(), QStringLiteral("Alice"));
    EXPECT_TRUE(everyones->value(u"ownerName").toString().isEmpty());

    // The real services are asked here; ScriptedRun answers ownership from a list of its own.
    MTransEnterServices services;
    for (const char* name : {"Alice", "alice", "Bob"}) {
        SCOPED_TRACE(name);
        UsersMgr::sharedInstance().setCurrentUser(user(QString::fromLatin1(name)));
        // Alice and alice both match the stored owner Alice, Bob does not; the entry without an
        // owner belongs to all three.
        EXPECT_EQ(services.ownedByCurrentUser(alices), QByteArray(name).toLower() == "alice");
        EXPECT_TRUE(services.ownedByCurrentUser(everyones));
    }
    UsersMgr::sharedInstance().setCurrentUser(before);
}

TEST_F(MemorizedTest, ReplacingTakesTheNewTransactionAndRefusesAGroup) {
    memorize({.recNum = 1});
    memorize({.recNum = 2, .group = true});
    // Read before the replacement, because the entry points to a new header afterwards and the old
    // number would be needed to check that its header is gone.
    const uint32_t oldMaster = stored(1)->value(u"masterRec").toUInt();
    auto check = buffer(3, {{1, -4200, 3}, {5, 4200, 3}});
    // A group has no transaction to replace; the call answers false and shows its warning.
    EXPECT_FALSE(MTransReplaceTrans(gpMTransList(), *check, 2));
    EXPECT_TRUE(texts().last().contains(GetIndNSString(2000, kMTransWarnReplaceGroup)));
    ASSERT_TRUE(MTransReplaceTrans(gpMTransList(), *check, 1));
    const uint32_t newMaster = stored(1)->value(u"masterRec").toUInt();
    EXPECT_NE(newMaster, oldMaster);
    Master gone;
    // The old header is removed with the replacement, so it does not stay behind without an entry.
    EXPECT_FALSE(MTxMasterRead(*freshConnection(), oldMaster, gone, false));
    TransType read;
    bool bill = false, ship = false;
    ASSERT_EQ(ReadMTxTrans(*freshConnection(), newMaster, read, bill, ship), 1);
    EXPECT_EQ(BalCompare(read.targs[0].amount, Money(-4200)), 0);
    // The buffer handed over is left as it was.
    EXPECT_EQ(check->newT->readRecNum, 0u);
}

// CalendarEvent turns an entry into the dictionary for the calendar. Both entries here are
// described from their own fields; they name no stored transaction, so no connection is passed.
TEST_F(MemorizedTest, CalendarDictionariesOfAGroupAndATransaction) {
    MemTransEdlist* list = gpMTransList();
    MTrans group;
    group.name = QStringLiteral("Monthly bills");
    group.isGroup = true;
    group.freq = kMTransFreqMonthly;
    group.numLeft = 3;
    group.nextDate = MTransStoredDate(DateType(31, 1, 124));
    // The sign is dropped in the description: -1234 cents are shown as 12.34.
    group.amount = RecordAmounts::make(Money(-1234));
    group.addToiCal = true;
    const QVariantMap g = list->CalendarEvent(nullptr, group, 7);
    EXPECT_EQ(g.value(QStringLiteral("eventType")).toInt(), 13);
    EXPECT_EQ(g.value(QStringLiteral("transNum")).toInt(), 7);
    EXPECT_EQ(g.value(QStringLiteral("eventTitle")).toString(), QStringLiteral("Monthly bills"));
    EXPECT_EQ(g.value(QStringLiteral("occurrences")).toInt(), 3);
    EXPECT_EQ(g.value(QStringLiteral("frequency")).toInt(), kMTransFreqMonthly);
    const QString description = g.value(QStringLiteral("eventDescription")).toString();
    EXPECT_TRUE(description.startsWith(QStringLiteral("Monthly bills\r") + QChar(0x201A) + QChar(0x2022)));
    EXPECT_TRUE(description.contains(QStringLiteral("12.34")));
    EXPECT_FALSE(description.contains(QStringLiteral("-")));
    EXPECT_FALSE(g.contains(QStringLiteral("subseqDate")));

    MTrans single;
    single.name = QStringLiteral("Rent");
    single.tView = 3;
    single.freq = kMTransFreqWeekly;
    single.numLeft = kMTransNoLimit;
    single.nextDate = MTransStoredDate(DateType(5, 2, 124));
    single.subseqDate = DistantPast();
    single.addToiCal = true;
    const QVariantMap t = list->CalendarEvent(nullptr, single, 8);
    // An entry without a limit gives 1 and not its numLeft marker, while the group above gives the
    // 3 it has left.
    EXPECT_EQ(t.value(QStringLiteral("occurrences")).toInt(), 1);
    EXPECT_TRUE(t.contains(QStringLiteral("subseqDate")));
    single.addToiCal = false;
    // With addToiCal off there is nothing to hand over and the dictionary is empty.
    EXPECT_TRUE(list->CalendarEvent(nullptr, single, 8).isEmpty());
}

TEST_F(MemorizedTest, AStoredTransactionGivesItsCalendarTitleAndItsAddressFlags) {
    // A check to vendor N3 whose bill-to address is the vendor's and whose ship-to is its own.
    store::Context& c = *doc->managedObjectContext();
    store::ObjectPtr vendor = store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), 3, c);
    for (int i = 0; i < 5; ++i) {
        vendor->setValue(QStringLiteral("addr%1").arg(i), QStringLiteral("bill %1").arg(i));
        vendor->setValue(QStringLiteral("shipTo%1").arg(i), QStringLiteral("ship %1").arg(i));
    }
    ASSERT_TRUE(c.save());
    auto check = buffer(3, {{1, -1000, 3}, {5, 1000, 3}});
    for (int i = 0; i < 5; ++i) {
        check->newT->addr[size_t(i)] = QStringLiteral("bill %1").arg(i);
        check->newT->shipTo[size_t(i)] = QStringLiteral("ship %1").arg(i);
    }
    // One differing line is enough for the ship-to group to count as the transaction's own; the
    // bill-to group matches in all five lines.
    check->newT->shipTo[1] = QStringLiteral("elsewhere");
    check->newT->targs[0].document = QStringLiteral("1234");
    // Opened after the vendor was saved, so recording compares the addresses with the new ones.
    auto later = store::TFCoreDataAccessHelper::newEditConnection();
    const int32_t master = RecordMTxTrans(*later, *check);
    ASSERT_GT(master, 0);
    memorize({.recNum = 1, .enterType = kMTransRemind});
    store::ObjectPtr entry = store::TFCoreDataAccessHelper::moForTableID(cMemTransTableID, 1, c);
    // memorize stored a transaction of its own; the entry is pointed to the check prepared above
    // instead.
    entry->setValue(u"masterRec", master);
    ASSERT_TRUE(c.save());

    // Prepared for entering, the buffer says which address groups were kept as memorized.
    TEditType prepared;
    ASSERT_TRUE(PrepareTEdit(*freshConnection(), stored(1), prepared));
    EXPECT_FALSE(prepared.nameInfo[0].changed) << "the bill-to address is the vendor's";
    EXPECT_TRUE(prepared.nameInfo[1].changed) << "the ship-to address is kept";
    EXPECT_TRUE(prepared.leaveName);

    // The calendar item is titled by the kind and the name and describes the check.
    MTrans single;
    single.name = QStringLiteral("Rent");
    single.tView = 3;
    // The event reads the check behind this number over the connection passed in: title and
    // description give N3 and 1234, neither of which stands in the entry.
    single.masterRec = uint32_t(master);
    single.freq = kMTransFreqMonthly;
    single.numLeft = kMTransNoLimit;
    single.nextDate = MTransStoredDate(kToday);
    single.amount = RecordAmounts::make(Money(-1000));
    single.addToiCal = true;
    const std::shared_ptr<EdListConnection> connection = listStore->newEditConnection();
    const QVariantMap event = gpMTransList()->CalendarEvent(connection.get(), single, 1);
    EXPECT_EQ(event.value(QStringLiteral("eventTitle")).toString(), QStringLiteral("Check: N3"));
    const QString description = event.value(QStringLiteral("eventDescription")).toString();
    EXPECT_TRUE(description.contains(QStringLiteral("\tN3\rcheck\t1234\ramount\t10.00")))
        << description.toStdString();

    // A transaction memorized from a form whose source line asks for the calendar says so.
    check->newT->targs[0].addToiCal = true;
    // The setting is taken from the source line at the moment of the copy, so it has to be made
    // before this call.
    const auto held = MTransHooks().copyTrans(check.get());
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->addToCalendar);
}

} // namespace
