/*
 * Drives the contact synchronisation client with a fake engine and a fake host, without a store.
 * Edits made through the object manager become queued record changes, which a session takes to the
 * engine; scripts pushed on the engine decide how a session goes, and its list of runs shows what
 * was sent. The client's states are 0 off, 1 ready for a fast session, 2 ready for a slow one, 3
 * and 4 a fast or slow one starting, and 5 running. Sessions end in their own time, so tests spin
 * the event loop until a state or count is reached.
 */
#include "FakeContactsSync.h"

#include "core/base/AlertService.h"
#include "core/base/Progress.h"
#include "core/base/UserDefaults.h"
#include "prefs/Prefs.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace objects;
using namespace fakesync;

namespace {

const QString kContact = ContactsSyncClient::kContactEntity;
const QString kRelated = ContactsSyncClient::kRelatedNameEntity;
const QString kPhone = ContactsSyncClient::kPhoneEntity;

// The manager owns the host once SetUp has handed it over, so host and sync are borrowed pointers.
// The document and the alert presenter are declared before the manager and therefore outlive it.
class ContactsSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetContactsSyncEngine(engine);
        auto h = std::make_unique<FakeHost>();
        host = h.get();
        mgr.setContactsSyncHost(std::move(h));
        sync = mgr.contactsSync();
    }
    // The engine is set for the whole program and would otherwise stay in place for the next test.
    void TearDown() override { SetContactsSyncEngine(nullptr); }

    // Makes an entry without giving it to the manager. A parent of 0 means a top-level name, and
    // the object id repeats the entry's number.
    EdListItemPtr name(ProxyClass c, qint16 id, QVariantMap values, qint16 parent = 0) {
        return std::make_shared<EdListItem>(c, id, store::ObjectId{2, id}, EdListItemRecord{parent, values});
    }
    EdListItemPtr marked(qint16 id, const QString& text, const QString& phone = {}) {
        QVariantMap v{{"name", text}, {"shouldSync", true}};
        if (!phone.isEmpty())
            v.insert("tel1", phone);
        auto p = name(ProxyClass::Customer, id, v);
        // Loaded and not added: a load after startUp starts no session by itself, so the test
        // decides when the first one runs.
        mgr.loadObject(p, "local");
        return p;
    }
    void edit(const EdListItemPtr& p, const QString& key, const QVariant& value) {
        // Works on a copy of the record and hands the whole of it to mutateObject, because the
        // client learns of an edit through the manager.
        EdListItemRecord r = *p->record();
        r.values.insert(key, value);
        mgr.mutateObject(p, r, "local");
    }
    // The switch on, the client known to the engine, the first (slow) session run: state 1.
    void startUp() {
        // The tests of the backup alert leave this registration out.
        engine->registered.insert(ContactsSyncClient::kClientIdentifierPrefix + kCompanyUUID);
        host->on = true;
        sync->handleSyncAtLaunch();
        // With no marked name loaded no session starts and the state stays 2, so the next session
        // is a slow one. That is the usual case here, as most tests mark their names after this
        // call.
        ASSERT_TRUE(spinUntil([&] { return sync->syncState() == 2 || sync->syncState() == 1; }));
        // Both conditions are needed: the engine counts an end just after it has told the client,
        // so the state can change before the count does.
        ASSERT_TRUE(spinUntil([&] { return engine->ended == engine->started && sync->syncState() != 5; }));
    }
    // The engine ended n sessions and the client has heard of each end.
    bool sessionsEnd(int n) {
        // The number is the total since the test began, not the sessions since the last call.
        const bool ended = spinUntil([&] { return engine->ended == n && sync->syncState() != 5; });
        // Spins for another 30 ms on a condition that stays false, then compares the count again,
        // so that a session nobody asked for makes the check fail.
        spinUntil([] { return false; }, 30);
        return ended && engine->ended == n;
    }

    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    ScriptedAlertPresenter alerts;
    // Installs the scripted presenter for the length of a test, so alerts are recorded and
    // answered without a window.
    ScopedAlertPresenter scopedAlerts{&alerts};
    StorelessDocument doc;
    ObjectsMgr mgr{doc, [](const QString&, const EdListItemPtr&, const QString&) {}, [](bool) {}};
    FakeHost* host = nullptr;
    ContactsSyncClient* sync = nullptr;
};

} // namespace

TEST_F(ContactsSyncTest, StartUpRunsOneSlowSessionThenFastOnesAnsweredOnTheMainThread) {
    auto acme = marked(1, "Acme", "555-0100");
    mgr.loadObject(name(ProxyClass::Vendor, 2, {{"name", "Bolt"}}), "local");
    host->on = true;
    // Buttons are counted from 1, so 3 is the last of the three listed below.
    alerts.answer(3); // "Skip Backup"
    sync->handleSyncAtLaunch();
    EXPECT_EQ(sync->syncClientIdentifier(), "com.norvane.Tallyfold." + kCompanyUUID);
    EXPECT_TRUE(sync->syncOnObserverAdded());
    EXPECT_EQ(sync->syncState(), 0) << "the start waits for the next turn of the loop";
    ASSERT_TRUE(spinUntil([&] { return engine->ended == 1 && sync->syncState() == 1; }));

    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, "Backup Address Book");
    EXPECT_EQ(alerts.shown[0].buttons, (QStringList{"Continue", "Cancel Contact Sync", "Skip Backup"}));
    EXPECT_EQ(host->helpShown, 1);

    const Ran first = engine->sessionsRan().at(0);
    EXPECT_TRUE(first.registered);
    // Mode 2 is a slow session, which sends whole records; mode 1 is a fast one, which sends the
    // queued changes.
    EXPECT_EQ(first.mode, 2);
    EXPECT_EQ(first.displayName, "Harbour Books");
    EXPECT_EQ(first.filters, std::vector<GroupFilter>{GroupFilter(kCompanyUUID)});
    EXPECT_TRUE(first.lastAnchor.isNull());
    // The anchor offered in this session is kept in the company's settings under the contact
    // entity. The second session below has to present it as its last anchor.
    EXPECT_EQ(first.nextAnchor, host->settings.at(kContact));
    const QString nameId = acme->value("nameUUID").toString();
    ASSERT_FALSE(nameId.isEmpty());
    // Bolt is loaded but not marked, so one contact and one phone go out, together with the group
    // that stands for the company.
    EXPECT_EQ(first.records.at(kContact).size(), 1u);
    EXPECT_TRUE(first.records.at(kContact).count(nameId));
    EXPECT_EQ(first.records.at(kPhone).size(), 1u);
    EXPECT_EQ(first.records.at(ContactsSyncClient::kGroupEntity).count(kCompanyUUID), 1u);
    EXPECT_EQ(sync->namesForNameUUIDs().value(nameId), acme);
    EXPECT_FALSE(host->writes.empty());
    // The write is made without a notice, unlike the writes for changes that come in from the
    // engine, which the mapping test checks.
    EXPECT_FALSE(host->writes.back().notify);

    // An edit goes out in a fast session whose last anchor is the one the first stored.
    edit(acme, "tel1", "555-0199");
    // The edit moves the state at once, while the session itself still has to be started and
    // registered.
    EXPECT_EQ(sync->syncState(), 3);
    ASSERT_TRUE(sessionsEnd(2));
    const Ran second = engine->sessionsRan().at(1);
    EXPECT_EQ(second.mode, 1);
    EXPECT_EQ(second.lastAnchor, first.nextAnchor);
    ASSERT_EQ(second.changes.at(kPhone).size(), 1u);
    // A modify and not an add, because the phone got its identifier in the first session.
    EXPECT_EQ(second.changes.at(kPhone)[0].type, SyncChange::Type::Modify);
    EXPECT_EQ(sync->syncState(), 1);
    EXPECT_EQ(host->offMainCalls, 0) << "every engine call that touches the company runs on the main thread";
}

// Takes one client through its states in order. The numbers given to sessionsEnd and the indexes
// into the runs depend on every step before them, so a step put in the middle shifts the later
// ones.
TEST_F(ContactsSyncTest, StateTransitions) {
    FakeSession session;
    // A registration in state 0 is refused and leaves state 2.
    EXPECT_FALSE(sync->didRegisterClient(session));
    EXPECT_EQ(sync->syncState(), 2);

    startUp();
    auto acme = marked(1, "Acme", "555-0100");
    // 2 -> 4, registration -> 5 (slow), finished -> 1.
    EXPECT_TRUE(sync->initiateSync());
    EXPECT_EQ(sync->syncState(), 4);
    // The session may run and end between two looks: running or already ended both show it registered.
    ASSERT_TRUE(spinUntil([&] { return sync->syncState() == 5 || engine->ended >= 1; }))
        << "state " << sync->syncState();
    EXPECT_EQ(sync->preferredSyncMode(), 2);
    ASSERT_TRUE(sessionsEnd(1));
    EXPECT_EQ(sync->syncState(), 1);

    // 1 -> 3, registration -> 5 (fast), a registration while running is refused -> 2.
    engine->scripts.push_back(Script::gated(Script::Gate::AfterRegister));
    edit(acme, "tel1", "555-0101");
    EXPECT_EQ(sync->syncState(), 3);
    ASSERT_TRUE(spinUntil([&] { return engine->waiting == 1; }));
    EXPECT_EQ(sync->syncState(), 5);
    EXPECT_EQ(sync->preferredSyncMode(), 1);
    // The refused registration sets state 2 but does not stop the session that is already running;
    // that one still ends once the gate opens.
    EXPECT_FALSE(sync->didRegisterClient(session));
    EXPECT_EQ(sync->syncState(), 2);
    engine->openGate();
    ASSERT_TRUE(sessionsEnd(2));

    // A cancelled session leaves state 2.
    engine->scripts.push_back(Script::cancelling());
    edit(acme, "tel1", "555-0102");
    ASSERT_TRUE(sessionsEnd(3));
    EXPECT_EQ(sync->syncState(), 2);

    // The engine refuses to start: the log line, state 2, the queue kept for the next session.
    engine->refuseStart = true;
    edit(acme, "tel1", "555-0103");
    // The refusal is known as soon as the edit returns, without spinning the loop. The change
    // stays queued, and asking again fails in the same way while the engine refuses.
    EXPECT_EQ(sync->syncState(), 2);
    EXPECT_TRUE(host->logs.contains("sync failed, error = engine busy"));
    EXPECT_TRUE(sync->hasUnsyncedChanges());
    EXPECT_FALSE(sync->initiateSync());

    // Delete-all: every incoming change refused, then a slow session at once with new identifiers.
    engine->refuseStart = false;
    const QString oldId = acme->value("nameUUID").toString();
    // Names a phone record the client knows, so the refusal checked below comes from the
    // delete-all and not from an unknown identifier.
    SyncChange phone{SyncChange::Type::Modify, acme->value("mainPhoneUUID").toString(), {}, {}};
    engine->scripts.push_back(Script::deletingAll({{kPhone, phone}}));
    EXPECT_TRUE(sync->initiateSync());
    // Five, because the refused start was not counted: three sessions before, the fourth deletes
    // all, and the client starts the fifth by itself. In the list of runs these are indexes 3 and
    // 4.
    ASSERT_TRUE(sessionsEnd(5));
    const auto ran = engine->sessionsRan();
    ASSERT_EQ(ran[3].results.size(), 1u);
    EXPECT_FALSE(ran[3].results[0].accepted);
    EXPECT_EQ(ran[4].mode, 2);
    EXPECT_FALSE(sync->deletedAllRecords());
    EXPECT_EQ(sync->syncState(), 1);
    EXPECT_FALSE(acme->value("nameUUID").toString().isEmpty());
    // The old identifier must not come back: the slow session sends the name as a new contact
    // under the new one.
    EXPECT_NE(acme->value("nameUUID").toString(), oldId);
    EXPECT_EQ(ran[4].records.at(kContact).count(acme->value("nameUUID").toString()), 1u);
}

TEST_F(ContactsSyncTest, SuspendCountFloorsAtZeroAndHoldsSessionsOff) {
    startUp();
    auto acme = marked(1, "Acme", "555-0100");
    // These two calls have nothing to undo. Were the count to fall to -2, the two suspends below
    // would bring it back to 0 and the edit would start a session.
    sync->resumeSync();
    sync->resumeSync();
    EXPECT_EQ(sync->syncSuspendCount(), 0);
    sync->suspendSync();
    sync->suspendSync();
    edit(acme, "tel1", "555-0111");
    EXPECT_EQ(engine->started, 0);
    EXPECT_TRUE(sync->hasUnsyncedChanges());
    // The count goes from 2 to 1 here, which still holds sessions off. The next call reaches 0 and
    // starts one for the queued change straight away.
    sync->resumeSync();
    EXPECT_EQ(engine->started, 0);
    sync->resumeSync();
    EXPECT_EQ(engine->started, 1);
    ASSERT_TRUE(sessionsEnd(1));
}

TEST_F(ContactsSyncTest, SwitchOffDuringASessionDisablesAfterItAndPurges) {
    startUp();
    auto acme = marked(1, "Acme", "555-0100");
    auto bolt = marked(2, "Bolt", "555-0200");
    // Held after the changes are exchanged, so the switch is turned off while the session is
    // certainly running.
    engine->scripts.push_back(Script::gated(Script::Gate::AfterChanges));
    sync->initiateSync();
    ASSERT_TRUE(spinUntil([&] { return engine->waiting == 1; }));
    // Turning the switch off does not break into the session: the state stays 5 and edits are
    // still queued. When the session ends, the state goes to 0 and the queue and the session
    // driver are dropped.
    host->setSyncOn(false);
    EXPECT_EQ(sync->syncState(), 5);
    edit(bolt, "tel1", "555-0201");
    EXPECT_TRUE(sync->hasUnsyncedChanges());
    engine->openGate();
    ASSERT_TRUE(spinUntil([&] { return sync->syncState() == 0; }));
    EXPECT_FALSE(sync->hasUnsyncedChanges());
    EXPECT_FALSE(sync->hasSessionDriver());
    // Nothing is queued while off.
    edit(acme, "tel1", "555-0102");
    EXPECT_FALSE(sync->hasUnsyncedChanges());
}

TEST_F(ContactsSyncTest, NoMarkedNameOrNoStartNoticeStartsNoSession) {
    // A shared file gets no start notice: the client stays off and edits queue nothing.
    auto acme = marked(1, "Acme", "555-0100");
    edit(acme, "tel1", "555-0101");
    EXPECT_EQ(sync->syncState(), 0);
    EXPECT_FALSE(sync->hasUnsyncedChanges());

    // Takes the mark off the sole name, so the start finds nothing to send and waits in state 2
    // without a session.
    edit(acme, "shouldSync", false);
    startUp();
    EXPECT_EQ(sync->syncState(), 2);
    EXPECT_EQ(engine->started, 0);
}

TEST_F(ContactsSyncTest, AChangeQueuedDuringASessionGoesInTheNext) {
    startUp();
    auto acme = marked(1, "Acme", "555-0100");
    auto bolt = marked(2, "Bolt", "555-0200");
    // This first session gives both phones their identifiers, so the two edits below go out as
    // modifies in fast sessions.
    sync->initiateSync();
    ASSERT_TRUE(sessionsEnd(1));
    engine->scripts.push_back(Script::gated(Script::Gate::AfterChanges));
    edit(acme, "tel1", "555-0101");
    ASSERT_TRUE(spinUntil([&] { return engine->waiting == 1; }));
    // The running session has already taken its changes, so Bolt's edit has to wait. The client
    // starts the third session for it without being asked.
    edit(bolt, "tel1", "555-0201");
    engine->openGate();
    ASSERT_TRUE(sessionsEnd(3));
    const auto ran = engine->sessionsRan();
    ASSERT_EQ(ran[1].changes.at(kPhone).size(), 1u);
    EXPECT_EQ(ran[1].changes.at(kPhone)[0].recordIdentifier, acme->value("mainPhoneUUID").toString());
    ASSERT_EQ(ran[2].changes.at(kPhone).size(), 1u);
    EXPECT_EQ(ran[2].changes.at(kPhone)[0].recordIdentifier, bolt->value("mainPhoneUUID").toString());
}

TEST_F(ContactsSyncTest, JobsAndUnmarkedNamesQueueNothing) {
    startUp();
    auto parent = name(ProxyClass::Customer, 1, {{"name", "Acme"}});
    mgr.addObject(parent, "local");
    // The job is marked but has parent 1, and being a job is enough to keep it out. The customer
    // is a top-level name but is not marked. Adding, editing and removing them must leave the
    // queue empty.
    auto job = name(ProxyClass::Customer, 2, {{"name", "Roof"}, {"shouldSync", true}, {"tel1", "1"}}, 1);
    mgr.addObject(job, "local");
    edit(job, "tel1", "2");
    edit(parent, "tel1", "3");
    mgr.removeObject(job, "local");
    mgr.removeObject(parent, "local");
    EXPECT_FALSE(sync->hasUnsyncedChanges());
    EXPECT_TRUE(job->value("nameUUID").toString().isEmpty());
    EXPECT_EQ(engine->started, 0);
}

TEST_F(ContactsSyncTest, AddingAndRemovingAMarkedNameQueueItsRecords) {
    startUp();
    // With sessions held off the queues stay as the edits leave them, and the test can read them
    // directly.
    sync->suspendSync();
    auto acme =
        name(ProxyClass::Vendor, 1, {{"name", "Acme"}, {"shouldSync", true}, {"email", "a@acme.test"}});
    mgr.addObject(acme, "local");
    EXPECT_EQ(sync->changesForEntity(kContact)->size(), 1u);
    // The related-name record is the link between the contact and the list entry, and it is queued
    // along with the contact.
    EXPECT_EQ(sync->changesForEntity(kRelated)->size(), 1u);
    EXPECT_EQ(sync->changesForEntity(ContactsSyncClient::kEmailEntity)->size(), 1u);
    EXPECT_TRUE(sync->changesForEntity(kPhone)->empty()) << "no phone, no record";
    EXPECT_TRUE(acme->value("mainPhoneUUID").toString().isEmpty());
    // Kept before the removal, because the delete has to carry the identifier under which the name
    // was added.
    const QString nameId = acme->value("nameUUID").toString();
    sync->purgeChangesForEntity();
    mgr.removeObject(acme, "local");
    ASSERT_EQ(sync->changesForEntity(kContact)->size(), 1u);
    EXPECT_EQ(sync->changesForEntity(kContact)->at(0).type, SyncChange::Type::Delete);
    EXPECT_EQ(sync->changesForEntity(kContact)->at(0).recordIdentifier, nameId);
    EXPECT_FALSE(sync->namesForNameUUIDs().contains(nameId));
    // A queue handed out keeps its contents when it is purged.
    const auto handed = sync->changesForEntity(kContact);
    sync->purgeChangesForEntity(kContact);
    EXPECT_EQ(handed->size(), 1u);
    EXPECT_TRUE(sync->changesForEntity(kContact)->empty());
}

TEST_F(ContactsSyncTest, ClearingShouldSyncReportsTheRecordsLostAtTheNextPushWithoutADelete) {
    startUp();
    auto acme = marked(1, "Acme", "555-0100");
    sync->initiateSync();
    ASSERT_TRUE(sessionsEnd(1));
    // Read before the edit, which clears the identifiers in the entry. The order matters too,
    // since the list of lost records is compared as a whole: contact, link, phone.
    const QStringList ids{acme->value("nameUUID").toString(), acme->value("groupUUID").toString(),
                          acme->value("mainPhoneUUID").toString()};
    edit(acme, "shouldSync", false);
    EXPECT_TRUE(acme->value("nameUUID").toString().isEmpty());
    EXPECT_TRUE(acme->value("mainPhoneUUID").toString().isEmpty());
    ASSERT_TRUE(sessionsEnd(2));
    const Ran ran = engine->sessionsRan().at(1);
    EXPECT_EQ(ran.lost, ids);
    // The unmarked name's records are reported as lost and must not appear as deletes as well, so
    // every queue sent is empty.
    for (const auto& [entity, changes] : ran.changes)
        EXPECT_TRUE(changes.empty()) << entity.toStdString();
    // Handing the list over empties it, so the same records are not reported again in a later
    // session.
    EXPECT_TRUE(sync->lostRecords().isEmpty());
}

TEST_F(ContactsSyncTest, CloseWaitsForTheRunningSession) {
    startUp();
    marked(1, "Acme", "555-0100");
    engine->scripts.push_back(Script::gated(Script::Gate::AfterChanges));
    sync->initiateSync();
    ASSERT_TRUE(spinUntil([&] { return engine->waiting == 1; }));
    // The timer needs the main thread's event loop, so it can fire only if handleClosure keeps
    // processing events while it waits. Closing without doing so would run into the wait limit.
    QTimer::singleShot(300, [&] { engine->openGate(); });
    QElapsedTimer t;
    t.start();
    mgr.handleClosure();
    // The bound is lower than the timer's 300 ms to leave room for its inaccuracy, yet high enough
    // to show that closing waited.
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_EQ(sync->syncState(), 1) << "the session ended normally";
    // The fake engine counts its end just after it tells the client.
    EXPECT_TRUE(spinUntil([&] { return engine->ended == 1; }));
    // A closed client must leave no observer on the host and must take down the working display.
    EXPECT_TRUE(host->observers.empty());
    EXPECT_FALSE(DoWorking_IsDisplayed());
}

TEST_F(ContactsSyncTest, CloseGivesUpOnAHungEngineAtTheLimit) {
    startUp();
    marked(1, "Acme", "555-0100");
    // This gate is not opened by the test, so just the limit set below can end the wait.
    engine->scripts.push_back(Script::gated(Script::Gate::AfterChanges));
    sync->initiateSync();
    ASSERT_TRUE(spinUntil([&] { return engine->waiting == 1; }));
    sync->setCloseWaitLimit(std::chrono::milliseconds(300));
    QElapsedTimer t;
    t.start();
    mgr.handleClosure();
    // Ten times the limit, so a slow machine does not fail the test, while an endless wait would
    // still not pass.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(sync->syncState(), 0);
    EXPECT_FALSE(sync->hasSessionDriver());
    EXPECT_EQ(engine->ended, 1) << "the hung session was let go";
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(sync->syncState(), 0) << "its late end changes nothing";
}

TEST_F(ContactsSyncTest, ResetClearsEveryNamesSyncFieldsAfterTheRunningSession) {
    startUp();
    auto acme = marked(1, "Acme", "555-0100");
    sync->initiateSync();
    ASSERT_TRUE(sessionsEnd(1));
    // Idle: at once.
    mgr.resetSync();
    EXPECT_FALSE(host->on);
    EXPECT_EQ(sync->syncState(), 0);
    EXPECT_FALSE(acme->value("shouldSync").toBool());
    EXPECT_TRUE(acme->value("nameUUID").toString().isEmpty());
    EXPECT_TRUE(acme->value("mainPhoneUUID").toString().isEmpty());
    EXPECT_TRUE(sync->namesForUUIDs().isEmpty());
    EXPECT_TRUE(engine->unregistered.contains(sync->syncClientIdentifier()));

    // During a session: when it ends.
    edit(acme, "shouldSync", true);
    host->setSyncOn(true);
    // Leaving state 0 and reaching state 1 are waited for in turn. State 1 shows that the slow
    // session after the restart is over, so the next script goes to the edit's session.
    ASSERT_TRUE(spinUntil([&] { return sync->syncState() != 0; }));
    ASSERT_TRUE(spinUntil([&] { return sync->syncState() == 1; }));
    engine->scripts.push_back(Script::gated(Script::Gate::AfterChanges));
    edit(acme, "tel1", "555-0101");
    ASSERT_TRUE(spinUntil([&] { return engine->waiting >= 1; }));
    mgr.resetSync();
    // The reset is only noted while the session runs, and the identifiers stay in place until it
    // ends. The wait below looks at both the state and the flag, since the clearing follows the
    // end.
    EXPECT_TRUE(sync->shouldResetSync());
    EXPECT_FALSE(acme->value("nameUUID").toString().isEmpty());
    engine->openGate();
    ASSERT_TRUE(spinUntil([&] { return sync->syncState() == 0 && !sync->shouldResetSync(); }));
    EXPECT_TRUE(acme->value("nameUUID").toString().isEmpty());
    EXPECT_FALSE(acme->value("shouldSync").toBool());
}

TEST_F(ContactsSyncTest, OldSyncSettingsAreCleanedAtStartUp) {
    // Two old things are set up here. The old client identifier is emptied and its client
    // unregistered; the old preferences make the start turn the switch off and say so in an alert.
    host->settings["cContactSyncUniqueID"] = "old.client";
    engine->registered.insert("old.client");
    host->oldPrefs = true;
    host->on = true;
    sync->handleSyncAtLaunch();
    EXPECT_EQ(host->settings["cContactSyncUniqueID"], "");
    EXPECT_TRUE(engine->unregistered.contains("old.client"));
    EXPECT_EQ(host->oldPrefsWrites, 1);
    EXPECT_FALSE(host->on);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, "Contact Sync Disabled");
    EXPECT_EQ(alerts.shown[0].buttons, QStringList{"OK"});
    // A start waits for the next turn of the loop, so the loop is run for 50 ms to show that none
    // was left pending.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(sync->syncState(), 0);
}

TEST_F(ContactsSyncTest, CancellingTheBackupAlertTurnsTheSwitchOff) {
    marked(1, "Acme");
    host->on = true;
    // Button 2 is "Cancel Contact Sync".
    alerts.answer(2);
    sync->handleSyncAtLaunch();
    // The alert comes up from the event loop and not within the launch call, so it has to be
    // waited for.
    ASSERT_TRUE(spinUntil([&] { return !alerts.shown.isEmpty(); }));
    EXPECT_FALSE(host->on);
    EXPECT_EQ(sync->syncState(), 0);
    EXPECT_EQ(engine->started, 0);
}

// The filter judges a group by its record identifier, which must equal the company's. Both archive
// forms have to give back an equal filter, and filters with different identifiers are not equal.
TEST_F(ContactsSyncTest, GroupFilterLetsOnlyTheCompanysGroupThroughAndArchives) {
    const GroupFilter f(kCompanyUUID);
    EXPECT_TRUE(GroupFilter::supportsEntity(ContactsSyncClient::kGroupEntity));
    EXPECT_FALSE(GroupFilter::supportsEntity(kContact));
    const SyncRecord group{{kRecordEntityNameKey, ContactsSyncClient::kGroupEntity}};
    EXPECT_TRUE(f.shouldApplyRecord(group, kCompanyUUID));
    EXPECT_FALSE(f.shouldApplyRecord(group, "another"));
    EXPECT_EQ(GroupFilter::fromKeyedArchive(f.keyedArchive()), f);
    EXPECT_EQ(f.keyedArchive().toMap().value(QStringLiteral("groupIdentifier")).toString(), kCompanyUUID);
    EXPECT_EQ(GroupFilter::fromSequentialArchive(f.sequentialArchive()), f);
    EXPECT_FALSE(GroupFilter("x") == f);
}

// Uses real preferences and the host the manager brings with it, unlike the fixture above. Setting
// the switch has no visible effect while there is no engine, and a marked name gets no
// identifiers.
TEST(ContactsSyncProgramTest, WithoutAnEngineTheSwitchReadsOffAndEditsQueueNothing) {
    SetContactsSyncEngine(nullptr);
    auto prefs = std::make_shared<Prefs>();
    PrefSetPref(prefs);
    Prefs::setCompanyIdentityProvider([] { return Prefs::CompanyIdentity{kCompanyUUID, false}; });
    prefs->setSyncOn(true);
    EXPECT_FALSE(prefs->syncOn());

    StorelessDocument doc;
    ObjectsMgr mgr{doc, [](const QString&, const EdListItemPtr&, const QString&) {}, [](bool) {}};
    ContactsSyncClient* sync = mgr.contactsSync();
    ASSERT_NE(sync, nullptr);
    sync->handleSyncAtLaunch();
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(sync->syncState(), 0);
    auto p = std::make_shared<EdListItem>(ProxyClass::Customer, 1, store::ObjectId{2, 1},
                                          EdListItemRecord{0, {{"name", "Acme"}, {"shouldSync", true}}});
    mgr.addObject(p, "local");
    EXPECT_FALSE(sync->hasUnsyncedChanges());
    EXPECT_TRUE(p->value("nameUUID").toString().isEmpty());

    mgr.handleClosure();
    // The stored preference, the identity provider and the current preferences are shared by the
    // whole program, so they are put back for the tests that follow.
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("contactSyncPrefs"));
    Prefs::setCompanyIdentityProvider({});
    PrefSetPref(nullptr);
}

namespace {

const QString kAddress = ContactsSyncClient::kAddressEntity;

QVariant prop(const SyncChange& c, const QString& name) {
    const SyncPropertyChange* p = c.change(name);
    // Keeps three cases apart: a set property gives its value, a cleared one the text "<clear>",
    // and one the change does not mention an invalid QVariant.
    return p ? (p->action == SyncPropertyChange::Action::Set ? p->value : QVariant(QStringLiteral("<clear>")))
             : QVariant();
}

// Builds a change as the engine would hand it over: the record as a whole, and the single property
// changes. Rows that leave the changes out test what the client takes from the record itself.
SyncChange incoming(SyncChange::Type type, const QString& id, SyncRecord record,
                    std::vector<SyncPropertyChange> changes = {}) {
    return SyncChange{type, id, std::move(changes), std::move(record)};
}

SyncPropertyChange setting(const QString& name, const QString& value) {
    return {SyncPropertyChange::Action::Set, name, value};
}

} // namespace

// One row per mapping rule; each row works on names of its own.
TEST_F(ContactsSyncTest, RecordMapping) {
    startUp(); // state 2, no session: nothing is marked yet
    // Holds sessions off, so the queued changes stay where the rows can read them.
    sync->suspendSync();
    using T = SyncChange::Type;
    // Numbers go up across the rows, so entries left by one row do not clash with those of the
    // next. Their names stay in the manager too, so a new row needs names no earlier row has used.
    qint16 next = 10;
    auto entry = [&](ProxyClass c, QVariantMap v) {
        v.insert("shouldSync", true);
        auto p = name(c, next++, v);
        // Added and not loaded, because adding a marked name is what gives it identifiers and
        // queues its records.
        mgr.addObject(p, "local");
        return p;
    };
    // Returns a copy, so a row can go on reading it after later changes or a purge.
    auto queued = [&](const QString& entity) { return *sync->changesForEntity(entity); };
    // The rows run in this order on one client, and what a row queues is still there for the next.
    // A row therefore reads from the end of a queue or purges it first.
    const std::vector<std::pair<const char*, std::function<void()>>> rows = {
        {"a list name alone is sent as a company",
         [&] {
             auto p = entry(ProxyClass::Vendor, {{"name", "Harbour Supply"}});
             const SyncChange add = queued(kContact).back();
             EXPECT_EQ(prop(add, "company name"), "Harbour Supply");
             EXPECT_EQ(prop(add, "display as company"), "person");
             EXPECT_EQ(prop(add, "parent groups"), QStringList{kCompanyUUID});
             const SyncRecord r = sync->slowSyncRecords(kContact).at(p->value("nameUUID").toString());
             EXPECT_EQ(r.value("company name"), "Harbour Supply");
             EXPECT_FALSE(r.contains("first name"));
         }},
        {"a salutation alone: title in the add, the list name as company in the slow record",
         [&] {
             auto p = entry(ProxyClass::Vendor, {{"name", "Doc Brown"}, {"salutation", "Dr."}});
             const SyncChange add = queued(kContact).back();
             EXPECT_EQ(prop(add, "title"), "Dr.");
             EXPECT_FALSE(prop(add, "company name").isValid());
             const SyncRecord r = sync->slowSyncRecords(kContact).at(p->value("nameUUID").toString());
             EXPECT_FALSE(r.contains("title"));
             EXPECT_EQ(r.value("company name"), "Doc Brown");
         }},
        {"an emptied phone is deleted, a refilled one added under a new identifier",
         [&] {
             auto p = entry(ProxyClass::Vendor, {{"name", "Phoner"}, {"tel1", "555-0100"}});
             const QString first = p->value("mainPhoneUUID").toString();
             sync->purgeChangesForEntity();
             edit(p, "tel1", "");
             ASSERT_EQ(queued(kPhone).size(), 1u);
             EXPECT_EQ(queued(kPhone)[0].type, T::Delete);
             EXPECT_EQ(queued(kPhone)[0].recordIdentifier, first);
             // The identifier goes with the number. That is why the refill below is an add under a
             // new one and not a modify of a deleted record.
             EXPECT_TRUE(p->value("mainPhoneUUID").toString().isEmpty());
             edit(p, "tel1", "555-0101");
             ASSERT_EQ(queued(kPhone).size(), 2u);
             EXPECT_EQ(queued(kPhone)[1].type, T::Add);
             EXPECT_NE(queued(kPhone)[1].recordIdentifier, first);
             EXPECT_EQ(p->value("mainPhoneUUID").toString(), queued(kPhone)[1].recordIdentifier);
         }},
        {"a customer's address is Bill To, a vendor's work",
         [&] {
             // Two addresses for the customer and one for the vendor queue three records, in that
             // order. Counted from the end they are Bill To, Ship To and the vendor's, whatever
             // earlier rows have queued.
             auto c = entry(ProxyClass::Customer, {{"name", "Cust"}, {"city0", "Leeds"}, {"city1", "York"}});
             auto v = entry(ProxyClass::Vendor, {{"name", "Vend"}, {"street10", "1 Quay"}});
             const auto q = queued(kAddress);
             ASSERT_GE(q.size(), 3u);
             const SyncChange& billTo = q[q.size() - 3];
             EXPECT_EQ(prop(billTo, "type"), "other");
             EXPECT_EQ(prop(billTo, "label"), "Bill To");
             EXPECT_EQ(prop(billTo, "city"), "Leeds");
             EXPECT_EQ(prop(q[q.size() - 2], "label"), "Ship To");
             EXPECT_EQ(prop(q.back(), "type"), "work");
             EXPECT_FALSE(prop(q.back(), "label").isValid());
             EXPECT_EQ(prop(q.back(), "street"), "1 Quay");
             EXPECT_EQ(c->value("addressUUID1").toString(), q[q.size() - 2].recordIdentifier);
             EXPECT_EQ(v->value("addressUUID0").toString(), q.back().recordIdentifier);
         }},
        {"an added work address is taken for a customer; its modify gets the Bill To labelling back",
         [&] {
             auto c = entry(ProxyClass::Customer, {{"name", "Bare"}});
             // An incoming address finds its entry through this list, which holds the contact's
             // identifier.
             const QStringList contact{c->value("nameUUID").toString()};
             const SyncRecord work{{"type", "work"}, {"city", "Hull"}, {"contact", contact}};
             auto r = sync->applyChangeOnMain(incoming(T::Add, "ADDR-1", work), kAddress);
             EXPECT_TRUE(r.accepted);
             EXPECT_FALSE(r.formattedRecord);
             EXPECT_EQ(c->value("city0"), "Hull");
             EXPECT_EQ(c->value("addr0"), "Hull") << "the address block is composed again";
             // With a company and a person the block starts with them, as the name entry composes it.
             auto named = entry(ProxyClass::Customer, {{"name", "Named"},
                                                       {"companyName", "Quay Works"},
                                                       {"first", "Ann"},
                                                       {"last", "Lee"},
                                                       {"note", "Attn: Yard"}});
             const QStringList namedContact{named->value("nameUUID").toString()};
             const SyncRecord quay{{"type", "work"},
                                   {"street", "1 Quay"},
                                   {"city", "Hull"},
                                   {"state", "Humber"},
                                   {"contact", namedContact}};
             EXPECT_TRUE(sync->applyChangeOnMain(incoming(T::Add, "ADDR-2", quay), kAddress).accepted);
             // The block is composed in a fixed order: company, person, street, city with state,
             // and then the note.
             EXPECT_EQ(named->value("addr0"), "Quay Works");
             EXPECT_EQ(named->value("addr1"), "Ann Lee");
             EXPECT_EQ(named->value("addr2"), "1 Quay");
             EXPECT_EQ(named->value("addr3"), "Hull, Humber") << "a state not in the table keeps its text";
             EXPECT_EQ(named->value("addr4"), "Attn: Yard");
             // A change from the engine is written with a notice.
             EXPECT_TRUE(host->writes.back().notify);
             // The record passed along still says Hull, while the single change says Selby. The
             // entry ends up with Selby, so for a modify the property change decides.
             r = sync->applyChangeOnMain(incoming(T::Modify, "ADDR-1", work, {setting("city", "Selby")}),
                                         kAddress);
             EXPECT_TRUE(r.accepted);
             ASSERT_TRUE(r.formattedRecord);
             EXPECT_EQ(r.formattedRecord->value("type"), "other");
             EXPECT_EQ(r.formattedRecord->value("label"), "Bill To");
             EXPECT_EQ(c->value("city0"), "Selby");
             // An address add where the entry has one is refused.
             r = sync->applyChangeOnMain(incoming(T::Add, "ADDR-2", work), kAddress);
             EXPECT_FALSE(r.accepted);
             EXPECT_EQ(c->value("addressUUID0"), "ADDR-1");
         }},
        {"a link rename onto another entry's name leaves the name and queues it back",
         [&] {
             entry(ProxyClass::Vendor, {{"name", "Taken"}});
             auto p = entry(ProxyClass::Vendor, {{"name", "Mine"}});
             sync->purgeChangesForEntity();
             const QString link = p->value("groupUUID").toString();
             const SyncRecord renamed{{"type", "other"}, {"label", "Tallyfold"}, {"value", "Taken"}};
             // The value of a link record is the entry's list name, which must not occur twice.
             // The change is still accepted; the correction goes back as a queued change of the
             // same link with the value "Mine".
             const auto r = sync->applyChangeOnMain(incoming(T::Modify, link, renamed), kRelated);
             EXPECT_TRUE(r.accepted);
             EXPECT_EQ(p->value("name"), "Mine");
             ASSERT_EQ(queued(kRelated).size(), 1u);
             EXPECT_EQ(queued(kRelated)[0].recordIdentifier, link);
             EXPECT_EQ(prop(queued(kRelated)[0], "value"), "Mine");
             // A free name is taken.
             const SyncRecord free{{"type", "other"}, {"label", "Tallyfold"}, {"value", "Ours"}};
             EXPECT_TRUE(sync->applyChangeOnMain(incoming(T::Modify, link, free), kRelated).accepted);
             EXPECT_EQ(p->value("name"), "Ours");
         }},
        {"an employee's name parts that collide are restored",
         [&] {
             entry(ProxyClass::TFEmployee, {{"name", "Ann Lee"}, {"first", "Ann"}, {"last", "Lee"}});
             auto e = entry(ProxyClass::TFEmployee, {{"name", "Bo Lee"}, {"first", "Bo"}, {"last", "Lee"}});
             sync->purgeChangesForEntity();
             const QString id = e->value("nameUUID").toString();
             // First name Ann with last name Lee would make this employee "Ann Lee", the name of
             // the one added before. The entry keeps Bo, and the first name is queued to go back
             // to the engine.
             const SyncRecord rec{{"first name", "Ann"},
                                  {"last name", "Lee"},
                                  {"parent groups", QStringList{kCompanyUUID}},
                                  {"display as company", "person"}};
             const auto r = sync->applyChangeOnMain(
                 incoming(T::Modify, id, rec, {setting("first name", "Ann")}), kContact);
             EXPECT_TRUE(r.accepted);
             EXPECT_FALSE(r.formattedRecord);
             EXPECT_EQ(e->value("first"), "Bo");
             ASSERT_EQ(queued(kContact).size(), 1u);
             EXPECT_EQ(queued(kContact)[0].recordIdentifier, id);
             EXPECT_EQ(prop(queued(kContact)[0], "first name"), "Bo");
         }},
        {"a contact not linked to a link record is refused; a linked one joins its entry",
         [&] {
             auto p = entry(ProxyClass::Vendor, {{"name", "Linked"}});
             const SyncRecord rec{{"first name", "Lin"}};
             // The record names no related link and no session snapshot ties it to one, so there
             // is no entry it could belong to.
             EXPECT_FALSE(sync->applyChangeOnMain(
                                  incoming(T::Add, "NEW-1", rec, {setting("first name", "Lin")}), kContact)
                              .accepted);
             EXPECT_FALSE(sync->namesForNameUUIDs().contains("NEW-1"));
             // The snapshot taken when the session starts ties the new contact to the entry's link.
             FakeSession session;
             // The link goes from the contact NEW-2 to the entry's groupUUID. Registration reads
             // this, so it has to be set before didRegisterClient is called.
             session.truth["NEW-2"] = {{"related names", QStringList{p->value("groupUUID").toString()}}};
             ASSERT_TRUE(sync->didRegisterClient(session));
             const auto r = sync->applyChangeOnMain(
                 incoming(T::Add, "NEW-2", rec, {setting("first name", "Lin")}), kContact);
             EXPECT_TRUE(r.accepted);
             // The entry takes over the incoming contact's identifier in place of the one it was
             // given when it was added.
             EXPECT_EQ(p->value("nameUUID"), "NEW-2");
             EXPECT_EQ(p->value("first"), "Lin");
             ASSERT_TRUE(r.formattedRecord) << "parent groups and display as company are the program's";
             EXPECT_EQ(r.formattedRecord->value("parent groups"), QStringList{kCompanyUUID});
         }},
        {"deleting the link record makes a new one; deleting the contact unmarks the entry",
         [&] {
             auto p = entry(ProxyClass::Vendor, {{"name", "Linky"}});
             sync->purgeChangesForEntity();
             const QString link = p->value("groupUUID").toString();
             // The entry is still marked, so it needs a link: a fresh identifier is made and
             // queued as an add. Deleting the contact below is different, since that takes the
             // mark off the entry.
             EXPECT_TRUE(sync->applyChangeOnMain(incoming(T::Delete, link, {}), kRelated).accepted);
             const QString fresh = p->value("groupUUID").toString();
             EXPECT_FALSE(fresh.isEmpty());
             EXPECT_NE(fresh, link);
             ASSERT_EQ(queued(kRelated).size(), 1u);
             EXPECT_EQ(queued(kRelated)[0].type, T::Add);
             EXPECT_EQ(queued(kRelated)[0].recordIdentifier, fresh);
             const QString id = p->value("nameUUID").toString();
             EXPECT_TRUE(sync->applyChangeOnMain(incoming(T::Delete, id, {}), kContact).accepted);
             EXPECT_FALSE(p->value("shouldSync").toBool());
             EXPECT_TRUE(p->value("nameUUID").toString().isEmpty());
             EXPECT_EQ(p->value("groupUUID").toString(), fresh) << "its other identifiers stay";
             EXPECT_EQ(mgr.names().value(p->itemID()), p) << "the entry is kept";
         }},
        {"a modify of a contact or link no entry owns writes nothing and is accepted",
         [&] {
             // Counted before the calls, because earlier rows have made writes of their own.
             const size_t writes = host->writes.size();
             EXPECT_TRUE(sync->applyChangeOnMain(
                                 incoming(T::Modify, "NOBODY", {}, {setting("first name", "X")}), kContact)
                             .accepted);
             EXPECT_TRUE(
                 sync->applyChangeOnMain(incoming(T::Modify, "NOBODY", {{"value", "X"}}), kRelated).accepted);
             EXPECT_EQ(host->writes.size(), writes);
             // The company's group belongs to the program, so even an add under the company's own
             // identifier is refused.
             EXPECT_FALSE(
                 sync->applyChangeOnMain(incoming(T::Add, kCompanyUUID, {}), ContactsSyncClient::kGroupEntity)
                     .accepted);
         }},
        {"every change is refused during delete-all",
         [&] {
             auto p = entry(ProxyClass::Vendor, {{"name", "Gone"}, {"tel1", "1"}});
             // Read before the delete-all clears it, so that the phone below refers to a contact
             // the client had until then.
             const QStringList contact{p->value("nameUUID").toString()};
             EXPECT_TRUE(sync->deleteAllRecordsForEntityName(kContact));
             EXPECT_TRUE(p->value("nameUUID").toString().isEmpty());
             // The mark stays although the identifier is gone, so the name can be sent again under
             // a new one, as the test of the states shows.
             EXPECT_TRUE(p->value("shouldSync").toBool());
             const SyncRecord phone{{"type", "work"}, {"value", "2"}, {"contact", contact}};
             EXPECT_FALSE(sync->applyChangeOnMain(incoming(T::Add, "PH", phone), kPhone).accepted);
             EXPECT_FALSE(sync->applyChangeOnMain(incoming(T::Delete, "X", {}), kContact).accepted);
             // The refusing lasts until the session ends. The flag is waited for, because it may
             // fall in a later turn of the event loop.
             sync->didFinishSession();
             EXPECT_TRUE(spinUntil([&] { return !sync->deletedAllRecords(); }));
         }},
    };
    for (const auto& [label, row] : rows) {
        // Puts the row's label into its failure messages. A failed ASSERT inside a row returns
        // from that lambda alone, so the rows after it still run.
        SCOPED_TRACE(label);
        row();
    }
}
