/*
 * Runs the edit connections of the store layer against a real SQLite file, with a scripted
 * environment in place of the application around them. A typical test makes changes in one
 * connection's context, ends its transaction, and then reads through a second context or a raw
 * SQLite handle to see what reached the file. The environment is shared by all steps of a test:
 * switches such as multiUser are flipped midway to choose a path, and its counters and lists show
 * which path ran. It must be registered before connections are made and unregistered before the
 * fixture goes.
 */
#include "StoreFixture.h"

#include "store/TFCoreDataAccessHelper.h"
#include "store/TFManagedObject.h"

#include <QFile>

#include <sqlite3.h>

using namespace store;
using storetest::StoreTest;

namespace {

// One object plays the environment, the shared-file client and the source of record numbers, so a
// single fixture member can both steer the code under test and record what it called.
class TestEnvironment : public StoreEnvironment, public SharedFileClient, public EdListNumbers {
public:
    TFCoreDataAccess* documentConnection() override { return doc.get(); }
    // A null client stands for single-user work; setting multiUser is enough to send saves and
    // number requests down the client path.
    SharedFileClient* sharedFileClient() override { return multiUser ? this : nullptr; }
    // Keys other than the validation default read as false, whatever validateDefault holds.
    bool userDefaultBool(const QString& key) override {
        return key == kShouldDoCoreDataValidationDefault && validateDefault;
    }
    void presentError(const Error& e) override { presented << e; }
    EdListNumbers* edListNumbers() override { return this; }

    // The save is counted and then really carried out, so a test can check both the route taken
    // and the rows written.
    bool clientSaveManagedObjectContext(Context& c, Error* e) override {
        ++clientSaves;
        return c.save(e);
    }
    // A serverRecNum of 0 plays a server that refuses. Both outputs are written even then, so the
    // caller has to go by the return value.
    bool clientGetFreeRecNum(quint32* n, quint32* dc, const QString&) override {
        *n = serverRecNum;
        *dc = 4;
        return serverRecNum != 0;
    }
    // The local answers, 17 with delete count 2, differ from the server's delete count of 4 and
    // from the server number a test sets, so a result shows where it came from.
    quint32 EdListGetFreeRecNum(const QString&) override { return 17; }
    quint32 EdListGetDelCountForRecNum(const QString&, quint32) override { return 2; }
    void EdListRemoveFreeRecNum(const QString&, quint32 n) override { removed << n; }
    void EdListSetDeleteCountForRecNum(const QString&, quint32, quint32) override {}

    std::unique_ptr<TFCoreDataAccessHelper> doc;
    bool multiUser = false, validateDefault = false;
    int clientSaves = 0;
    quint32 serverRecNum = 0;
    QList<Error> presented;
    QList<quint32> removed;
};

// An account whose delete rule refuses every deletion.
class RefusingAccount : public TFManagedObject {
public:
    // Sets the error as well as returning false. shared_from_this needs the object to be owned by
    // a shared_ptr, which the make_shared factory used at registration provides.
    bool tfValidateForDelete(Error* e) override {
        setError(e, entityError(entityerrors::InUse, shared_from_this()));
        return false;
    }
};

class ConnectionTest : public StoreTest {
protected:
    // The base SetUp goes first because the document connection is built on its store. The
    // environment is registered last, when documentConnection already has something to return.
    void SetUp() override {
        StoreTest::SetUp();
        env.doc = std::make_unique<TFCoreDataAccessHelper>(std::make_unique<Context>(store), false, true);
        setStoreEnvironment(&env);
    }
    // The registered pointer refers to a member of the fixture, so it is cleared before that
    // member is destroyed.
    void TearDown() override { setStoreEnvironment(nullptr); }
    // Counts through a new context, which holds none of the unsaved objects of a test's own
    // connection. The result is therefore what has been saved.
    qint64 storedAccounts() {
        Context r(store);
        return r.count(FetchRequest(QStringLiteral("accounts")));
    }
    TestEnvironment env;
};

} // namespace

// The nesting level goes 0, 1, 2, then 1 after the first commit and 0 after the second. Only the
// step to 0 writes, so the stored count stays 0 until then and becomes 1.
TEST_F(ConnectionTest, OnlyTheOutermostCommitWrites) {
    auto c = TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isEditConnection());
    EXPECT_EQ(TFCoreDataAccessHelper::connectionForContext(c->managedObjectContext()), c.get());
    EXPECT_TRUE(TFCoreDataAccessHelper::isTFContext(c->managedObjectContext()));
    BeginTransaction(*c);
    BeginTransaction(*c);
    account(*c->managedObjectContext(), 1, QStringLiteral("Cash"));
    EXPECT_FALSE(EndTransaction(*c, true).isSet());
    EXPECT_EQ(storedAccounts(), 0);
    // Asking for a commit at level 1 is not an error; it just leaves the changes pending.
    EXPECT_FALSE(CommitPendingChanges(*c).isSet()); // a transaction is still open
    EXPECT_EQ(storedAccounts(), 0);
    EXPECT_FALSE(EndTransaction(*c, true).isSet());
    EXPECT_EQ(storedAccounts(), 1);
    EXPECT_EQ(c->transactionNestingLevel(), 0);
}

namespace {
// A write by another connection on the file, waiting for no lock: false when the file is locked.
bool outsideWrite(const QString& path, const char* sql) {
    // A separate SQLite handle has its own locks, unlike another Context on the same store. No
    // busy timeout is set, so a lock conflict fails at once instead of waiting.
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // If a statement after BEGIN failed, the transaction is still open and is ended here. If BEGIN
    // itself failed there is nothing to roll back, and the result of this call is ignored.
    if (!ok)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}
// BEGIN IMMEDIATE asks for the write lock before the insert, so another connection's open write
// fails the first statement. In rollback-journal mode a reader that still holds its lock lets
// BEGIN pass but makes COMMIT fail.
const char* kOutsideInsert =
    "BEGIN IMMEDIATE; INSERT INTO ZNAMES (Z_ENT, Z_OPT, ZRECNUM) VALUES (4, 1, 9); COMMIT;";
} // namespace

// The reads of a store transaction share one SQLite read transaction: writes made meanwhile, the
// transaction's own commit and an abort all reach the file as they would without it, and its end leaves
// the file to other writers.
TEST_F(ConnectionTest, AStoreTransactionsReadsLeaveWritesAndOtherWritersAsTheyWere) {
    auto c = TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(c);
    Context& ctx = *c->managedObjectContext();
    BeginTransaction(*c);
    BeginTransaction(*c);
    // The first read inside the transaction, so from here on there is a read in progress for the
    // following writes to cope with.
    EXPECT_EQ(ctx.count(FetchRequest(QStringLiteral("accounts"))), 0);
    // Plain SQL on the store's own connection, bypassing the contexts. This is the first of the
    // two names rows counted later.
    ASSERT_TRUE(store->exec("INSERT INTO ZNAMES (Z_ENT, Z_OPT, ZRECNUM) VALUES (4, 1, 8)", nullptr));
    {
        Context other(store);
        EXPECT_EQ(other.count(FetchRequest(QStringLiteral("names"))), 1); // a write in between commits
    }
    account(ctx, 1, QStringLiteral("Cash"));
    EXPECT_EQ(ctx.count(FetchRequest(QStringLiteral("accounts"))), 1);
    EXPECT_FALSE(EndTransaction(*c, true).isSet());
    // The inner commit has not ended the store transaction, so this read belongs to it again and
    // the outer end must release it.
    EXPECT_EQ(ctx.count(FetchRequest(QStringLiteral("names"))), 1); // still inside: held again
    EXPECT_FALSE(EndTransaction(*c, true).isSet());
    EXPECT_EQ(storedAccounts(), 1);
    // The insert succeeds only if the outer end let go of the file. It adds record 9 beside record
    // 8, hence the count of 2 in the next transaction.
    EXPECT_TRUE(outsideWrite(path, kOutsideInsert));

    BeginTransaction(*c);
    EXPECT_EQ(ctx.count(FetchRequest(QStringLiteral("names"))), 2);
    account(ctx, 2, QStringLiteral("Bank"));
    // An abort hands back an error even though it was asked for. The pending account is dropped,
    // and the delete below shows that the file is free after an abort too.
    EXPECT_TRUE(EndTransaction(*c, false).isSet());
    EXPECT_EQ(storedAccounts(), 1);
    EXPECT_TRUE(outsideWrite(path, "DELETE FROM ZNAMES WHERE ZRECNUM = 9"));

    // A connection that goes with its transaction open leaves nothing held.
    {
        // The scope ends with the nesting level still at 1, so releasing the read is left to the
        // connection's destruction.
        auto gone = TFCoreDataAccessHelper::newEditConnection();
        BeginTransaction(*gone);
        EXPECT_EQ(gone->managedObjectContext()->count(FetchRequest(QStringLiteral("accounts"))), 1);
    }
    EXPECT_TRUE(outsideWrite(path, kOutsideInsert));
}

TEST_F(ConnectionTest, AnInnerAbortFailsTheOuterTransactionAndWritesNothing) {
    auto c = TFCoreDataAccessHelper::newEditConnection();
    // Seeds the element cache so that the test can see the abort empty it as well as the context.
    c->setCachedEdlistObj(std::make_shared<int>(5), 1, 7);
    BeginTransaction(*c);
    account(*c->managedObjectContext(), 1, QStringLiteral("Cash"));
    BeginTransaction(*c);
    account(*c->managedObjectContext(), 2, QStringLiteral("Bank"));
    // The inner end only lowers the level from 2 to 1, but its cancellation is remembered for the
    // whole transaction.
    Error inner = EndTransaction(*c, false);
    EXPECT_EQ(inner.code, codes::UserCancelled);
    EXPECT_EQ(inner.domain, kCocoaErrorDomain);
    // Asks for a commit and still gets the inner cancellation, so neither Cash, made at level 1,
    // nor Bank, made at level 2, is written.
    Error outer = EndTransaction(*c, true);
    EXPECT_EQ(outer.code, codes::UserCancelled);
    EXPECT_EQ(storedAccounts(), 0);
    // The aborted changes are gone: the next commit on the same connection writes only its own.
    EXPECT_FALSE(c->managedObjectContext()->hasChanges());
    EXPECT_FALSE(c->cachedEdlistObjForEdListType(1, 7));
    BeginTransaction(*c);
    // Beginning a new outermost transaction clears the remembered error; otherwise the
    // cancellation would fail this commit too.
    EXPECT_FALSE(c->commitError().isSet());
    account(*c->managedObjectContext(), 3, QStringLiteral("Loan"));
    EXPECT_FALSE(EndTransaction(*c, true).isSet());
    Context r(store);
    auto all = r.fetch(FetchRequest(QStringLiteral("accounts")));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->value(u"name").toString(), QStringLiteral("Loan"));
}

TEST_F(ConnectionTest, DontSaveAndUnbalancedEndsWriteNothing) {
    auto c = TFCoreDataAccessHelper::newEditConnection();
    c->setDontSave(true);
    BeginTransaction(*c);
    account(*c->managedObjectContext(), 1, QStringLiteral("Cash"));
    // With saving switched off the commit reports success, so a caller cannot tell from the error
    // alone that nothing was written.
    EXPECT_FALSE(EndTransaction(*c, true).isSet());
    EXPECT_EQ(storedAccounts(), 0);
    EXPECT_TRUE(c->managedObjectContext()->hasChanges()); // left pending
    // No transaction is open here. The extra end gives an error and the level stays at 0 instead
    // of going to -1, which would upset the next begin.
    Error e = EndTransaction(*c, true);
    EXPECT_TRUE(e.isSet());
    EXPECT_EQ(c->transactionNestingLevel(), 0);
    c->setDontSave(false);
    // No new account is made in this transaction: the one row it writes is the account left
    // pending while saving was off.
    BeginTransaction(*c);
    EXPECT_FALSE(EndTransaction(*c, true).isSet());
    EXPECT_EQ(storedAccounts(), 1);
}

TEST_F(ConnectionTest, AFailedCommitIsKeptReturnedAndShown) {
    auto c = TFCoreDataAccessHelper::newEditConnection();
    BeginTransaction(*c);
    auto a = account(*c->managedObjectContext(), 1, QStringLiteral("Cash"));
    // Clears a mandatory value, which makes the commit fail in validation before anything is
    // stored.
    a->setValue(u"recNum", QVariant());
    Error e = EndTransaction(*c, true);
    EXPECT_EQ(e.code, codes::MissingMandatory);
    EXPECT_EQ(c->commitError().code, codes::MissingMandatory);
    ASSERT_EQ(env.presented.size(), 1);
    // The presented error carries the failing context as a QObject pointer, so whoever shows it
    // can tell which connection it belongs to.
    EXPECT_EQ(env.presented[0].userInfo.value(kMultiUserErrorContextKey).value<QObject*>(),
              c->managedObjectContext());
    // The flag silences only the presentation. The second commit fails again and returns its
    // error, while the presented list stays at 1.
    c->managedObjectContext()->userInfo().insert(kShouldFailSilentlyKey, true);
    BeginTransaction(*c);
    EXPECT_TRUE(EndTransaction(*c, true).isSet());
    EXPECT_EQ(env.presented.size(), 1);
    EXPECT_EQ(storedAccounts(), 0);
}

TEST_F(ConnectionTest, SavesGoThroughTheClientOnlyWhenPublished) {
    env.multiUser = true;
    // A client exists, but this connection is not to publish, so its save goes straight to the
    // store and the client's counter stays at 0.
    auto quiet = TFCoreDataAccessHelper::newEditConnectionShouldPublish(false);
    BeginTransaction(*quiet);
    account(*quiet->managedObjectContext(), 1, QStringLiteral("Cash"));
    EXPECT_FALSE(EndTransaction(*quiet, true).isSet());
    EXPECT_EQ(env.clientSaves, 0);
    auto loud = TFCoreDataAccessHelper::newEditConnection();
    BeginTransaction(*loud);
    account(*loud->managedObjectContext(), 2, QStringLiteral("Bank"));
    EXPECT_FALSE(EndTransaction(*loud, true).isSet());
    // The count is 1 although two saves were made: the published one passed through the client,
    // and both accounts are in the file.
    EXPECT_EQ(env.clientSaves, 1);
    EXPECT_EQ(storedAccounts(), 2);
}

TEST_F(ConnectionTest, DeletionRulesRunOnlyWhenValidationIsOn) {
    // The registration maps a class name to a factory and outlives the objects made here, so it is
    // taken back at the end of the test for the sake of later ones.
    registerObjectClass(QStringLiteral("TestAccntMO"), [] { return std::make_shared<RefusingAccount>(); });
    {
        Context c(store);
        account(c, 1, QStringLiteral("Cash"));
        account(c, 2, QStringLiteral("Bank"));
        ASSERT_TRUE(c.save());
    }
    // Each call works on its own connection, so a refused deletion left pending in one cannot
    // affect the next. The silent flag keeps the refusal out of the presented errors.
    auto del = [&](int recNum) {
        auto c = TFCoreDataAccessHelper::newEditConnection();
        c->managedObjectContext()->userInfo().insert(kShouldFailSilentlyKey, true);
        auto o = TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), recNum, c.get());
        c->managedObjectContext()->deleteObject(o);
        return tfSave(*c->managedObjectContext(), nullptr);
    };
    EXPECT_TRUE(del(1)); // single user, default off: saved
    env.validateDefault = true;
    // Account 1 went while validation was off. Now the rule of RefusingAccount is asked and the
    // save fails, leaving account 2 as the single stored row.
    EXPECT_FALSE(del(2));
    EXPECT_EQ(storedAccounts(), 1);
    auto c = TFCoreDataAccessHelper::newEditConnection();
    // A context marked as a remote commit skips validation even though the default is still on, so
    // account 2, refused a moment ago, can now be deleted.
    c->managedObjectContext()->userInfo().insert(kRemoteCommitContextKey, true);
    EXPECT_FALSE(shouldValidateManagedObjects(*c->managedObjectContext()));
    c->managedObjectContext()->deleteObject(
        TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), 2, c.get()));
    EXPECT_TRUE(tfSave(*c->managedObjectContext(), nullptr));
    registerObjectClass(QStringLiteral("TestAccntMO"), nullptr);
}

TEST_F(ConnectionTest, ResetKeepsRetainingAndTheElementCacheMakesListsOnDemand) {
    auto c = TFCoreDataAccessHelper::newEditConnectionWithRetainedObjects();
    EXPECT_TRUE(c->managedObjectContext()->retainsRegisteredObjects());
    c->reset();
    // The context is asked for again after the reset instead of being held in a reference across
    // it.
    EXPECT_TRUE(c->managedObjectContext()->retainsRegisteredObjects());
    // The lookup finds nothing but has a side effect: it creates the list for type 99, which the
    // next line finds in the cache.
    EXPECT_FALSE(c->cachedEdlistObjForEdListType(99, 1));
    EXPECT_TRUE(c->edListCache().contains(99));
    auto element = std::make_shared<int>(42);
    c->setCachedEdlistObj(element, 2, 5);
    EXPECT_EQ(c->cachedEdlistObjForEdListType(2, 5), element);
}

TEST_F(ConnectionTest, LookupsByRecordNumber) {
    auto c = TFCoreDataAccessHelper::newEditConnection();
    auto fresh = account(*c->managedObjectContext(), 12, QStringLiteral("Fresh"));
    // The account is not saved yet. Its own connection finds the very same object, while another
    // connection finds nothing.
    EXPECT_EQ(TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), 12, c.get()), fresh);
    auto other = TFCoreDataAccessHelper::newEditConnection();
    EXPECT_FALSE(TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), 12, other.get()));
    // Record number 0 gives no object.
    EXPECT_FALSE(TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), 0, c.get()));
    // The account was made before this transaction began; an otherwise empty transaction still
    // commits what is pending in the context.
    BeginTransaction(*c);
    EXPECT_FALSE(EndTransaction(*c, true).isSet());
    // The fetch entered the saved account in the record-number map.
    auto viaFetch = TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), 12, other.get());
    ASSERT_TRUE(viaFetch);
    EXPECT_EQ(TFManagedObject::objectIDForRecNum(*store, 12, QStringLiteral("accounts")), fresh->objectId());
    // Deleted behind the map's back: the lookup gives a fault that fails when fired.
    ASSERT_TRUE(store->exec("DELETE FROM ZACCOUNTS WHERE ZRECNUM = 12", nullptr));
    // A new connection has not loaded the account, so its lookup has to go by the record-number
    // map, which the direct SQL delete did not touch.
    auto third = TFCoreDataAccessHelper::newEditConnection();
    auto stale = TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), 12, third.get());
    ASSERT_TRUE(stale);
    // A non-null result from the lookup is thus no proof that the row exists; firing the fault is
    // what reveals it.
    EXPECT_FALSE(stale->fireFault());
    EXPECT_TRUE(objectIDIsDeletedInPersistentStore(*third->managedObjectContext(), stale->objectId()));

    quint32 n = 0, dc = 0;
    // With no client the number comes from the local list: 17, with delete count 2.
    EXPECT_TRUE(TFCoreDataAccessHelper::getRecNum(&n, &dc, QStringLiteral("accounts")));
    EXPECT_EQ(n, 17u);
    EXPECT_EQ(dc, 2u);
    env.multiUser = true;
    EXPECT_FALSE(TFCoreDataAccessHelper::getRecNum(&n, &dc, QStringLiteral("accounts"))); // server refuses
    env.serverRecNum = 40;
    EXPECT_TRUE(TFCoreDataAccessHelper::getRecNum(&n, &dc, QStringLiteral("accounts")));
    EXPECT_EQ(n, 40u);
    // A number granted by the server is also taken off the local free list, so it is not handed
    // out again from there. The list holds 40 alone: neither the local 17 nor the refused request
    // removed anything.
    EXPECT_EQ(env.removed, QList<quint32>{40});
}

TEST_F(ConnectionTest, AnEditConnectionFindsThePendingObjectsOfItsTransaction) {
    {
        Context seed(store);
        account(seed, 12, QStringLiteral("Saved"));
        account(seed, 13, QStringLiteral("Doomed"));
        ASSERT_TRUE(seed.save());
    }
    auto c = TFCoreDataAccessHelper::newEditConnection();
    Context& ctx = *c->managedObjectContext();
    const QString accounts = QStringLiteral("accounts");
    // Searches only the objects registered in the context, with no fallback to the store.
    // moForTableID is used beside it to show the full lookup.
    auto byNumber = [&](int n) {
        return TFCoreDataAccessHelper::registeredManagedObjectForTableID(
            accounts, Predicate::format(QStringLiteral("recNum == %d"), {n}), ctx);
    };
    BeginTransaction(*c);
    auto fresh = account(ctx, 30, QStringLiteral("Fresh"));
    auto moved = TFCoreDataAccessHelper::moForTableID(accounts, 12, c.get());
    ASSERT_TRUE(moved);
    // Account 12 becomes 31 in memory only; its row keeps number 12 until the commit.
    moved->setValue(u"recNum", 31);
    auto doomed = TFCoreDataAccessHelper::moForTableID(accounts, 13, c.get());
    ASSERT_TRUE(doomed);
    ctx.deleteObject(doomed);

    // Inserted and changed objects of the open transaction answer by their current number.
    EXPECT_EQ(byNumber(30), fresh);
    EXPECT_EQ(byNumber(31), moved);
    EXPECT_EQ(TFCoreDataAccessHelper::moForTableID(accounts, 30, c.get()), fresh);
    EXPECT_EQ(TFCoreDataAccessHelper::moForTableID(accounts, 31, c.get()), moved);
    // A deleted one and unchanged stored ones are not pending: the store answers for those.
    EXPECT_FALSE(byNumber(13));
    EXPECT_FALSE(byNumber(12));
    // A number changed again is found under the new one only.
    fresh->setValue(u"recNum", 32);
    // The object was already found under 30 above, so an index by record number must drop the old
    // entry when the value changes.
    EXPECT_FALSE(byNumber(30));
    EXPECT_EQ(byNumber(32), fresh);
    // Another connection sees nothing of the transaction.
    auto other = TFCoreDataAccessHelper::newEditConnection();
    EXPECT_FALSE(TFCoreDataAccessHelper::moForTableID(accounts, 32, other.get()));
    EXPECT_FALSE(EndTransaction(*c, true).isSet());
    // This connection looked up 32 before the commit and got nothing. That miss must not be
    // remembered, or the saved account would stay hidden from it.
    EXPECT_EQ(TFCoreDataAccessHelper::moForTableID(accounts, 32, other.get())->value(u"name"),
              QStringLiteral("Fresh"));
    EXPECT_FALSE(TFCoreDataAccessHelper::moForTableID(accounts, 13, other.get()));
}

TEST_F(ConnectionTest, ChangeMapsAndTheirApplication) {
    Context c(store);
    auto a = account(c, 1, QStringLiteral("Cash"));
    auto b = account(c, 2, QStringLiteral("Bank"));
    auto x = account(c, 3, QStringLiteral("Gone"));
    ASSERT_TRUE(c.save());
    a->setValue(u"name", QStringLiteral("Petty"));
    c.deleteObject(x);
    auto note = c.insert(QStringLiteral("notePads"));
    // Filled by the call beside the returned map: the record number of each changed object whose
    // entity has one, for example 1 for account a.
    QHash<ObjectId, QVariant> nums;
    auto map = TFCoreDataAccessHelper::changedObjectsInContext(c, &nums);
    EXPECT_EQ(map.value(a->objectId()), ChangeKind::Updated);
    EXPECT_EQ(map.value(x->objectId()), ChangeKind::Deleted);
    EXPECT_EQ(map.value(note->objectId()), ChangeKind::Inserted);
    EXPECT_EQ(nums.value(a->objectId()).toInt(), 1);
    EXPECT_FALSE(nums.contains(note->objectId())); // no recNum in that entity
    // The change map is read before this save, because saving clears the pending changes it is
    // built from.
    ASSERT_TRUE(c.save());
    QHash<ObjectId, ChangeKind> applied{{a->objectId(), ChangeKind::Updated},
                                        {b->objectId(), ChangeKind::Updated},
                                        {x->objectId(), ChangeKind::Deleted}};
    // The three objects meet the map in three states: a is loaded with a local edit, b is an
    // unfired fault and x is unknown to this context.
    Context other(store);
    auto loadedA = other.existingObject(a->objectId());
    loadedA->setValue(u"hidden", true); // local change, discarded by the refresh
    auto faultB = other.objectWithId(b->objectId());
    TFCoreDataAccessHelper::updateManagedObjectContext(other, applied);
    // The refresh turns the object back into a fault, which drops the local edit; reading the name
    // afterwards loads the stored value again.
    EXPECT_TRUE(loadedA->isFault());
    EXPECT_FALSE(loadedA->isUpdated());
    EXPECT_EQ(loadedA->value(u"name").toString(), QStringLiteral("Petty"));
    // An object that was not loaded stays a fault, so applying the map does not fetch rows nobody
    // has read.
    EXPECT_TRUE(faultB->isFault());
    EXPECT_FALSE(other.hasChanges()); // x was not registered here, so nothing is deleted
}

TEST_F(ConnectionTest, ConflictDigestNamesOnlyDifferingKeys) {
    Context c1(store), c2(store);
    account(c1, 1, QStringLiteral("Cash"));
    account(c1, 2, QStringLiteral("Bank"));
    ASSERT_TRUE(c1.save());
    // The two results are paired by index, so both fetches must give the accounts in the same
    // order: 0 is Cash and 1 is Bank.
    auto mine = c1.fetch(FetchRequest(QStringLiteral("accounts")));
    auto theirs = c2.fetch(FetchRequest(QStringLiteral("accounts")));
    theirs[0]->setValue(u"name", QStringLiteral("Theirs"));
    theirs[1]->setValue(u"name", QStringLiteral("Bank")); // same value: a version change only
    // Type goes to 3 and back to 0, so the object is saved with a new version but no differing
    // value. That is why the digest has one entry, not two.
    theirs[1]->setValue(u"type", 3);
    theirs[1]->setValue(u"type", 0);
    ASSERT_TRUE(c2.save());
    // Both accounts are edited from rows read before the other context saved, so both are out of
    // date when c1 saves.
    mine[0]->setValue(u"hidden", true);
    mine[1]->setValue(u"hidden", true);
    Error e;
    ASSERT_FALSE(c1.save(&e));
    QVariantMap digest = TFCoreDataAccessHelper::conflictDictionaryForError(e);
    ASSERT_EQ(digest.size(), 1);
    const QVariantMap entry = digest.value(c1.uriForObject(*mine[0])).toMap();
    // The snapshot is the value this context read, Cash; the cacheRow is the one saved since,
    // Theirs. The local edit to hidden is listed apart, under changedValues.
    EXPECT_EQ(entry.value("name").toMap().value("snapshot").toString(), QStringLiteral("Cash"));
    EXPECT_EQ(entry.value("name").toMap().value("cacheRow").toString(), QStringLiteral("Theirs"));
    EXPECT_EQ(entry.value("changedValues").toStringList(), QStringList({"hidden"}));
}

TEST_F(ConnectionTest, MergingASaveReachesObjectsNotLoaded) {
    auto editor = TFCoreDataAccessHelper::newEditConnection();
    account(*editor->managedObjectContext(), 1, QStringLiteral("Cash"));
    BeginTransaction(*editor);
    EXPECT_FALSE(EndTransaction(*editor, true).isSet());
    Context& main = *env.doc->managedObjectContext();
    auto loaded = main.fetch(FetchRequest(QStringLiteral("accounts")))[0];
    // Connected after the first save, so only the deletion is merged. Passing main as the receiver
    // also ends the connection if that context is destroyed.
    QObject::connect(editor->managedObjectContext(), &Context::didSave, &main, [&](const SaveNotice& n) {
        updateManagedObjectContextFromContextDidSaveNotification(main, n);
    });
    auto o = TFCoreDataAccessHelper::moForTableID(QStringLiteral("accounts"), 1, editor.get());
    editor->managedObjectContext()->deleteObject(o);
    BeginTransaction(*editor);
    EXPECT_FALSE(EndTransaction(*editor, true).isSet());
    // The deletion in the editor's context reaches the main context's own object: the pointer held
    // here stays usable but the object is no longer valid, and the context has forgotten it.
    EXPECT_FALSE(loaded->isValid());
    EXPECT_FALSE(main.registeredObject(o->objectId()));
}

namespace {
struct RecordingObserver : ContextChangeObserver {
    // Keeps the sender's address and a copy of the notice, so a test can check the content later
    // and which context it came from.
    void forwardNotification(Context& sender, const ChangeNotice& n) override {
        seen.push_back({&sender, n});
    }
    QList<QPair<Context*, ChangeNotice>> seen;
};
} // namespace

TEST_F(ConnectionTest, ChangeNoticesOfEveryContextAreForwardedUntilTheObserverGoes) {
    Context writer(store), reader(store), other(store);
    account(writer, 1, QStringLiteral("Cash"));
    account(writer, 2, QStringLiteral("Gone"));
    ASSERT_TRUE(writer.save());
    auto mine = writer.fetch(FetchRequest(QStringLiteral("accounts")));
    // The results are kept through the save so that both reading contexts still have the two
    // accounts loaded when the merge comes to refresh and delete them.
    const auto held = reader.fetch(FetchRequest(QStringLiteral("accounts"))),
               heldToo = other.fetch(FetchRequest(QStringLiteral("accounts")));
    // The merge is what changes these contexts. Qt calls directly connected slots in the order of
    // connection, so reader's notice comes before other's.
    QObject::connect(&writer, &Context::didSave, &reader, &Context::mergeChangesFromSave);
    QObject::connect(&writer, &Context::didSave, &other, &Context::mergeChangesFromSave);
    RecordingObserver kept;
    // Called on a context that never changes: the notices of the others still arrive, once each.
    forwardContextChangeNotificationsTo(*env.doc->managedObjectContext(), kept);
    // Registering the same observer twice must not double its notices: two arrive below, not four.
    forwardContextChangeNotificationsTo(*env.doc->managedObjectContext(), kept);
    {
        // No call unregisters this observer; its destruction alone has to take it off the list, or
        // the save below would call a dead object.
        RecordingObserver gone;
        forwardContextChangeNotificationsTo(reader, gone);
    }
    mine[0]->setValue(u"name", QStringLiteral("Petty cash"));
    writer.deleteObject(mine[1]);
    ASSERT_TRUE(writer.save()); // the observer destroyed above is no longer called
    // One notice for each merging context; the writer's own edits and save add none.
    ASSERT_EQ(kept.seen.size(), 2);
    EXPECT_EQ(kept.seen[0].first, &reader);
    EXPECT_EQ(kept.seen[1].first, &other);
    EXPECT_EQ(kept.seen[0].second.refreshed, QList<ObjectId>{mine[0]->objectId()});
    EXPECT_EQ(kept.seen[0].second.deleted, QList<ObjectId>{mine[1]->objectId()});
}

TEST_F(ConnectionTest, AnAlertsEndStopsTheModalRunWithItsAnswer) {
    ScriptedAlertPresenter presenter;
    // Declared after the presenter, so it is destroyed first and the presenter outlives its
    // installation.
    ScopedAlertPresenter scoped(&presenter);
    AlertHelper helper;
    helper.alertDidEnd(nullptr, 1001);
    helper.alertDidEnd(nullptr, 1000, QStringLiteral("context"));
    // Each end stops the modal run once with the answer it was given, in call order; the optional
    // context argument makes no difference to the code passed on.
    EXPECT_EQ(presenter.stoppedModal, (QList<int>{1001, 1000}));
}
