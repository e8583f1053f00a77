/*
 * Runs a TransactionTargetManager and its proxies against a real store file in a temporary
 * directory. The tests save headers and source lines through one context, pass their object ids to
 * the manager as a change notice would, and then compare what comes out: the set notices heard by
 * observers, the messages collected in posted, and the values read from the proxies. Messages for
 * inserts and updates are queued, so the tests turn the event loop before expecting them, while a
 * delete's message arrives inside the call. Two of the tests build proxies directly on a stored
 * line, with no manager.
 */
#include "objects/TransactionTargetManager.h"

#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Exceptions.h"
#include "core/values/DateExt.h"
#include "objects/ObjectsMgr.h"
#include "store/Context.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace objects;

namespace {

// Account record numbers and their types.
enum : qint16 { kBank = 1, kAR = 2, kIncome = 3, kAP = 4, kExpense = 5, kCOGS = 6 };
// SetUp gives kRoof the parent kAcme, so a line for 11 also counts in the nodeTargets of 10.
// kBrill stands alone.
enum : qint16 { kAcme = 10, kRoof = 11, kBrill = 12 };

// Builds an amount from whole cents with two decimal places: money(12000) is 120.00.
store::Decimal money(qint64 cents) {
    return store::Decimal(cents, 2);
}

// One call of the manager's post callback. The raw proxy pointer serves for comparing identity and
// does not keep the proxy alive, so the line's id is copied beside it.
struct Posted {
    QString name;
    TransactionTargetProxy* proxy;
    QString source;
    store::ObjectId line; // a deleted line's proxy may be gone once the notice is heard
};

// Holds a store with six accounts and three names, plus the ObjectsMgr entries for them. Managers
// made here refer to the fixture's context and callback target, so a test keeps them as locals
// that die before the fixture does.
class TransactionTargetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        store::Error e;
        auto st =
            store::Store::open(dir.filePath("c.tf"), store::CoreDataSimpleDocument::currentModel(), {}, &e);
        ASSERT_TRUE(st) << e.description().toStdString();
        ctx = std::make_unique<store::Context>(st);

        // Each pair is a record number and a type code. The receivable, payable and cost amounts
        // tested below depend on the codes of kAR, kAP and kCOGS.
        const std::pair<qint16, int> accounts[] = {{kBank, 0}, {kAR, 1},       {kIncome, 10},
                                                   {kAP, 5},   {kExpense, 12}, {kCOGS, 11}};
        for (auto [rec, type] : accounts) {
            auto a = ctx->insert("accounts");
            a->setValue(u"recNum", rec);
            // The type goes into the stored row as well as the list entry, because a proxy built
            // without an ObjectsMgr has to learn it from the row.
            a->setValue(u"type", type);
            storeAccounts[rec] = a;
            objects.noSyncAddObject(std::make_shared<EdListItem>(ProxyClass::TFAccount, rec, a->objectId(),
                                                                 EdListItemRecord{0, {{"type", type}}}),
                                    "local");
        }
        const std::tuple<qint16, qint16, const char*> names[] = {
            {kAcme, 0, "Acme"}, {kRoof, kAcme, "Roof"}, {kBrill, 0, "Brill"}};
        for (auto [rec, parent, text] : names) {
            auto n = ctx->insert("names");
            // The row gets no parent and no text. Both exist just in the list entry, so the step
            // from a job to its customer depends on the ObjectsMgr.
            n->setValue(u"recNum", rec);
            storeNames[rec] = n;
            objects.noSyncAddObject(std::make_shared<EdListItem>(ProxyClass::Customer, rec, n->objectId(),
                                                                 EdListItemRecord{parent, {{"name", text}}}),
                                    "local");
        }
        ASSERT_TRUE(ctx->save(&e)) << e.description().toStdString();
        // Runs whatever was queued while the entries were added, so that it cannot turn up during
        // a test's own turn of the loop.
        QCoreApplication::processEvents();
    }

    // Clears the fixed date after every test, including those that set none, so that it cannot
    // leak into the next one.
    void TearDown() override { SetTodayOverride(std::nullopt); }

    // One transaction: its header and its source line, saved.
    store::ObjectPtr record(qint16 view, qint16 name, qint16 accnt, qint16 sibling, store::Decimal amount,
                            const QString& refDoc = {}) {
        auto header = ctx->insert("masters");
        header->setValue(u"recNum", ++lastRecNum);
        header->setValue(u"refDoc", refDoc);
        auto line = ctx->insert("targs");
        line->setValue(u"recNum", ++lastRecNum);
        line->setValue(u"isSource", true);
        line->setValue(u"view", view);
        line->setValue(u"amount", QVariant::fromValue(amount));
        line->setToOne(u"masterMO", header);
        // Zero for the name, the account or the sibling leaves that relation unset.
        if (name)
            line->setToOne(u"nameMO", storeNames[name]);
        if (accnt)
            line->setToOne(u"accntMO", storeAccounts[accnt]);
        if (sibling)
            line->setToOne(u"siblingAccntMO", storeAccounts[sibling]);
        // Header and line point at each other: masterMO leads up from the line, firstTargMO back
        // down to it.
        header->setToOne(u"firstTargMO", line);
        save();
        return line;
    }

    // ASSERT_TRUE needs a function returning void, so record() cannot use it directly. A failed
    // save leaves this function but not its caller, which carries on with the test marked as
    // failed.
    void save() {
        store::Error e;
        ASSERT_TRUE(ctx->save(&e)) << e.description().toStdString();
    }

    // Asks for the class TFName although SetUp adds the names as Customer, so the lookup has to
    // match across the two classes.
    EdListItemPtr entry(qint16 rec) { return objects.lookupObjectOfClass(ProxyClass::TFName, rec); }

    // Records every set notice as "<tag> will|did key +|-n".
    void watch(Observable& o, const QString& tag) {
        // The empty key hears changes of every key. The returned observation is kept in the
        // fixture, which outlives this call, and the tag is captured by value for the same reason.
        observations.push_back(o.observe({}, [this, tag](Observable& obs, const QString& k, ChangePhase ph) {
            const SetMutation& m = obs.currentMutation();
            QString line = tag + (ph == ChangePhase::Will ? " will " : " did ") + k;
            // A plain Setting gets no sign or count. Union writes a plus and the remaining kinds a
            // minus, so adding one proxy to a job's own set reads "roof will itemTargets +1".
            if (m.kind != SetMutation::Setting)
                line += QStringLiteral(" %1%2")
                            .arg(m.kind == SetMutation::Union ? "+" : "-")
                            .arg(m.objects.size());
            log << line;
        }));
    }

    // Every manager made here appends to the same posted list, so a test with two managers has to
    // separate their messages itself.
    std::unique_ptr<TransactionTargetManager> makeManager(ObjectsMgr* with) {
        return std::make_unique<TransactionTargetManager>(
            with, *ctx, [this](const QString& n, const TransactionTargetProxyPtr& p, const QString& s) {
                // The id is read while the proxy is at hand, and a null proxy is recorded with an
                // empty id.
                posted.push_back({n, p.get(), s, p ? p->entityID() : store::ObjectId{}});
            });
    }

    // Members are destroyed in reverse order: the observations go before the log they write to,
    // and the context goes before the directory that contains its file.
    QTemporaryDir dir;
    std::unique_ptr<store::Context> ctx;
    // The entries' own messages are swallowed by an empty callback, so posted holds just what the
    // transaction managers send.
    ObjectsMgr objects{[](const QString&, const EdListItemPtr&, const QString&) {}};
    QHash<qint16, store::ObjectPtr> storeAccounts, storeNames;
    qint32 lastRecNum = 100;
    std::vector<Posted> posted;
    QStringList log;
    std::vector<Observation> observations;
};

// A missing set counts as not holding the proxy, so a negative check passes whether the name has
// an empty set or none.
bool holds(const TransactionTargetSet* set, const TransactionTargetProxyPtr& p) {
    return set && set->count(p) == 1;
}

} // namespace

// First loads one old line and expects silence, then reports an insert for the job kRoof and
// follows it through the notices, the sets, the proxy's values and the queued message.
TEST_F(TransactionTargetManagerTest, LoadIsSilentAndAJobInvoiceTellsTheJobAndItsCustomer) {
    auto old = record(4, kAcme, kAR, kIncome, money(5000));
    auto mgr = makeManager(&objects);
    // The watches are in place before the load, so an empty log shows that initProxiesList
    // announces nothing.
    watch(*mgr, "mgr");
    watch(*entry(kAcme), "acme");
    watch(*entry(kRoof), "roof");
    mgr->initProxiesList({old});
    // A message queued by the load would show only after this turn, so checking posted without it
    // would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(posted.empty());
    ASSERT_EQ(mgr->targets().size(), 1u);
    auto loaded = mgr->proxyForObjectID(old->objectId());
    EXPECT_TRUE(holds(mgr->itemTargetsForObject(*entry(kAcme)), loaded));

    auto line = record(4, kRoof, kAR, kIncome, money(12000));
    mgr->updateProxyForChangedTargetWithObjectdID(line->objectId(), store::ChangeKind::Inserted, u"local");
    auto p = mgr->proxyForObjectID(line->objectId());
    ASSERT_TRUE(p);
    // All four "will" notices come before the first "did", both in the order manager, name,
    // parent. The job hears itemTargets and nodeTargets; its customer hears nodeTargets alone,
    // since the line is not its own.
    EXPECT_EQ(log, (QStringList{"mgr will targets +1", "roof will itemTargets +1", "roof will nodeTargets +1",
                                "acme will nodeTargets +1", "mgr did targets +1", "roof did itemTargets +1",
                                "roof did nodeTargets +1", "acme did nodeTargets +1"}));
    EXPECT_EQ(mgr->targets().size(), 2u);
    EXPECT_TRUE(holds(mgr->itemTargetsForObject(*entry(kRoof)), p));
    EXPECT_FALSE(holds(mgr->itemTargetsForObject(*entry(kAcme)), p));
    EXPECT_EQ(p->name(), entry(kRoof));
    EXPECT_EQ(p->account()->itemID(), kAR);
    EXPECT_EQ(p->typeName(), "Invoice");

    // Queued: nothing until the run loop turns.
    EXPECT_TRUE(posted.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "NOTIFY_TARGETMGRITEMADDED");
    EXPECT_EQ(posted[0].proxy, p.get());
    EXPECT_EQ(posted[0].source, "local");

    // Not source lines and unknown lines change nothing.
    line->setValue(u"isSource", false);
    save();
    // Drops the notices of the insert. posted is left as it is, so its size must still be 1 at the
    // end.
    log.clear();
    mgr->updateProxyForChangedTargetWithObjectdID(line->objectId(), store::ChangeKind::Updated, u"local");
    // The right entity, but an id that no stored line has, tried for an update here and for a
    // delete below.
    mgr->updateProxyForChangedTargetWithObjectdID(store::ObjectId{line->objectId().entity, 9999},
                                                  store::ChangeKind::Updated, u"local");
    mgr->deleteProxyWithManagedObjectID(store::ObjectId{line->objectId().entity, 9999}, u"local");
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(posted.size(), 1u);
}

// Takes one line through a memo change, another customer, no customer and deletion, with a second
// line for kBrill as a control. posted is never cleared, so its size runs 1, 3, 4.
TEST_F(TransactionTargetManagerTest, LineChangesMutateOrMoveBucketsAndDeletesPostAtOnceWithASource) {
    auto line = record(4, kAcme, kAR, kIncome, money(12000));
    auto other = record(4, kBrill, kAR, kIncome, money(300));
    auto mgr = makeManager(&objects);
    mgr->initProxiesList({line, other});
    auto p = mgr->proxyForObjectID(line->objectId());
    watch(*mgr, "mgr");
    watch(*entry(kAcme), "acme");
    watch(*entry(kBrill), "brill");
    // Counts notices by key and phase, so a property announced twice shows up as 2. The map is
    // declared before the observation whose callback writes to it and therefore outlives it.
    QMap<QString, int> proxyNotices;
    auto obs = p->observe({}, [&](Observable&, const QString& k, ChangePhase ph) {
        proxyNotices[k + (ph == ChangePhase::Will ? "/will" : "/did")]++;
    });

    // A memo: every property is announced again, the buckets stay.
    line->setValue(u"memo", "new memo");
    save();
    mgr->updateProxyForChangedTargetWithObjectdID(line->objectId(), store::ChangeKind::Updated, u"remote");
    EXPECT_TRUE(log.isEmpty());
    // The manager does not work out which property changed. valueForKey does not even know "memo",
    // yet each listed key must be announced exactly once per phase.
    for (const QString& key : TransactionTargetProxy::propertyKeys()) {
        EXPECT_EQ(proxyNotices.value(key + "/will"), 1) << key.toStdString();
        EXPECT_EQ(proxyNotices.value(key + "/did"), 1) << key.toStdString();
    }
    EXPECT_TRUE(holds(mgr->itemTargetsForObject(*entry(kAcme)), p));
    QCoreApplication::processEvents();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "NOTIFY_TARGETMGRITEMMUTATED");
    EXPECT_EQ(posted[0].source, "remote");

    // Another customer: out of the old bucket with minus notices, into the new one with union.
    line->setToOne(u"nameMO", storeNames[kBrill]);
    save();
    mgr->updateProxyForChangedTargetWithObjectdID(line->objectId(), store::ChangeKind::Updated, u"local");
    // Moving is two complete steps: the old customer gets "will" and "did" before the new one
    // hears anything. The manager's own watch stays quiet, because targets still holds the same
    // proxy.
    EXPECT_EQ(
        log, (QStringList{"acme will itemTargets -1", "acme will nodeTargets -1", "acme did itemTargets -1",
                          "acme did nodeTargets -1", "brill will itemTargets +1", "brill will nodeTargets +1",
                          "brill did itemTargets +1", "brill did nodeTargets +1"}));
    EXPECT_EQ(p->name(), entry(kBrill));
    EXPECT_FALSE(holds(mgr->itemTargetsForObject(*entry(kAcme)), p));
    EXPECT_TRUE(holds(mgr->itemTargetsForObject(*entry(kBrill)), p));
    // The control line was already filed under kBrill, so the moved line makes two.
    EXPECT_EQ(mgr->itemTargetsForObject(*entry(kBrill))->size(), 2u);

    // Losing the name files it under 0 and lets the old entry go, so a later delete finds it.
    line->setToOne(u"nameMO", nullptr);
    save();
    mgr->updateProxyForChangedTargetWithObjectdID(line->objectId(), store::ChangeKind::Updated, u"local");
    EXPECT_EQ(p->name(), nullptr);
    // Back from two to one: just the control line is left under kBrill.
    EXPECT_EQ(mgr->itemTargetsForObject(*entry(kBrill))->size(), 1u);
    QCoreApplication::processEvents();
    // The move and the loss of the name each posted once, on top of the memo's message.
    EXPECT_EQ(posted.size(), 3u);

    // Deletes: with no source nothing is posted; with one, before the call returns.
    log.clear();
    mgr->deleteProxyWithManagedObjectID(line->objectId(), {});
    // The line has no name any more, so no customer has a set to announce, but the proxy was still
    // in targets.
    EXPECT_EQ(log, (QStringList{"mgr will targets -1", "mgr did targets -1"}));
    // Holds the proxy across its deletion, so that the address posted below can be compared with a
    // live object.
    auto q = mgr->proxyForObjectID(other->objectId());
    log.clear();
    mgr->deleteProxyWithManagedObjectID(other->objectId(), u"remote");
    // With a name, a delete nests like the insert: the manager and both of the customer's sets say
    // "will" before any of them says "did".
    EXPECT_EQ(log,
              (QStringList{"mgr will targets -1", "brill will itemTargets -1", "brill will nodeTargets -1",
                           "mgr did targets -1", "brill did itemTargets -1", "brill did nodeTargets -1"}));
    // Checked without turning the loop, which is what shows that the message came during the call.
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[3].name, "NOTIFY_TARGETMGRITEMDELETED");
    EXPECT_EQ(posted[3].proxy, q.get());
    EXPECT_EQ(posted[3].source, "remote");
    EXPECT_TRUE(mgr->targets().empty());
    // The set of a name whose last line is gone is still there and empty, not null.
    EXPECT_TRUE(mgr->itemTargetsForObject(*entry(kBrill))->empty());
    // One more turn shows that the delete did not also queue a message.
    QCoreApplication::processEvents();
    EXPECT_EQ(posted.size(), 4u);
}

// A manager whose load waits for its first reader answers and posts what one loaded at once does, for
// changes that came before that read: inserts, updates (one moves a line to another name) and deletes.
TEST_F(TransactionTargetManagerTest, ADeferredLoadAnswersAndPostsWhatALoadAtOnceDoes) {
    // One line for each fate: kept is never touched, moved goes from kRoof to kBrill, paid gets
    // its flag set, and removed is deleted.
    auto kept = record(4, kAcme, kAR, kIncome, money(5000), "1001");
    auto moved = record(4, kRoof, kAR, kIncome, money(700));
    auto paid = record(7, kBrill, kBank, kAR, money(300));
    auto removed = record(9, kBrill, kExpense, kAP, money(900));
    // Fetches the source lines as saved at the moment of the call. The eager manager thus starts
    // from the state before the changes, the lazy one from the state after them.
    auto storedSources = [this] {
        store::FetchRequest r("targs", store::Predicate::format("isSource == YES"));
        r.includesPendingChanges = false;
        return ctx->fetch(r);
    };
    struct Side {
        std::unique_ptr<TransactionTargetManager> mgr;
        std::vector<Posted> posted;
    };
    Side eager{makeManager(&objects), {}}, lazy{makeManager(&objects), {}};
    eager.mgr->initProxiesList(storedSources());
    int loads = 0;
    // Only hands over the loader. The counter shows later that it ran neither here nor during the
    // changes, and once at the first read.
    lazy.mgr->deferInitialLoad([&](TransactionTargetManager& m) {
        ++loads;
        m.initProxiesList(storedSources());
    });
    // Applies a change to one manager at a time and turns the loop before going on. Both write to
    // the fixture's posted list, so without that turn the queued messages of one would be credited
    // to the other.
    auto both = [&](const std::function<void(TransactionTargetManager&)>& change) {
        for (Side* side : {&eager, &lazy}) {
            posted.clear();
            change(*side->mgr);
            QCoreApplication::processEvents();
            side->posted.insert(side->posted.end(), posted.begin(), posted.end());
        }
    };

    // Already saved when it is reported, so the lazy manager meets this line twice, as a notice
    // and again in its load, and must still count it once.
    auto added = record(4, kAcme, kAR, kIncome, money(1200));
    both([&](TransactionTargetManager& m) {
        m.updateProxyForChangedTargetWithObjectdID(added->objectId(), store::ChangeKind::Inserted, u"local");
    });
    moved->setToOne(u"nameMO", storeNames[kBrill]);
    paid->setValue(u"paid", true);
    save();
    both([&](TransactionTargetManager& m) {
        m.updateProxyForChangedTargetWithObjectdID(moved->objectId(), store::ChangeKind::Updated, u"remote");
        m.updateProxyForChangedTargetWithObjectdID(paid->objectId(), store::ChangeKind::Updated, u"local");
    });
    // The id is copied before the line is deleted. The deleted object is passed along as well,
    // since a manager that has not loaded has no proxy for it and the store no longer has the row.
    const store::ObjectId removedId = removed->objectId();
    ctx->deleteObject(removed);
    save();
    both(
        [&](TransactionTargetManager& m) { m.deleteProxyWithManagedObjectID(removedId, u"local", removed); });
    EXPECT_FALSE(lazy.mgr->isLoaded());
    EXPECT_EQ(loads, 0);

    // Each manager makes its own proxies, so the messages are compared by name, source and line
    // id, not by pointer.
    ASSERT_EQ(lazy.posted.size(), eager.posted.size());
    for (size_t i = 0; i < eager.posted.size(); ++i) {
        EXPECT_EQ(lazy.posted[i].name, eager.posted[i].name) << i;
        EXPECT_EQ(lazy.posted[i].source, eager.posted[i].source) << i;
        EXPECT_EQ(lazy.posted[i].line, eager.posted[i].line) << i;
    }

    // The first read loads, once; every set and every proxy value is the eager manager's.
    ASSERT_EQ(lazy.mgr->targets().size(), eager.mgr->targets().size());
    // targets() above was the first read and ran the loader. Asking isLoaded() does not count as
    // one, as the false result before it shows.
    EXPECT_TRUE(lazy.mgr->isLoaded());
    EXPECT_EQ(loads, 1);
    for (const TransactionTargetProxyPtr& p : eager.mgr->targets()) {
        const TransactionTargetProxyPtr q = lazy.mgr->proxyForObjectID(p->entityID());
        ASSERT_TRUE(q) << p->recNum();
        for (const QString& key :
             TransactionTargetProxy::propertyKeys() +
                 QStringList{"name", "account", "siblingAccount", "tfItem", "payMethod"}) {
            // The name and account entries can be compared as pointers because both managers share
            // one ObjectsMgr. nonSourceTargets yields proxies instead, and is left out together
            // with "entity".
            if (key != "entity" && key != "nonSourceTargets") {
                EXPECT_EQ(q->valueForKey(key), p->valueForKey(key))
                    << key.toStdString() << " " << p->recNum();
            }
        }
    }
    // Reduces each set to line ids, with a missing set as an empty one. For kRoof, whose only line
    // moved away, an empty set and no set thus count as equal.
    for (qint16 name : {kAcme, kRoof, kBrill}) {
        auto ids = [&](const TransactionTargetManager& m) {
            QSet<store::ObjectId> out;
            if (const TransactionTargetSet* set = m.itemTargetsForObject(*entry(name)))
                for (const TransactionTargetProxyPtr& p : *set)
                    out.insert(p->entityID());
            return out;
        };
        EXPECT_EQ(ids(*lazy.mgr), ids(*eager.mgr)) << name;
    }
    EXPECT_TRUE(lazy.mgr->proxyForObjectID(kept->objectId()));
    EXPECT_EQ(loads, 1);
}

// The manager receives the header's id here, not the line's, and has to reach the line's proxy
// from it.
TEST_F(TransactionTargetManagerTest, OnlyAChangedReferenceNumberMutatesFromTheHeader) {
    auto line = record(4, kAcme, kAR, kIncome, money(100), "1001");
    auto header = line->toOne(u"masterMO");
    auto mgr = makeManager(&objects);
    mgr->initProxiesList({line});
    auto p = mgr->proxyForObjectID(line->objectId());

    // A header change that leaves refDoc alone: the save is real, but no message may follow.
    header->setValue(u"shipDate", DateExt::systemDate());
    save();
    mgr->updateProxyForChangedMasterWithObjectID(header->objectId(), u"local");
    QCoreApplication::processEvents();
    EXPECT_TRUE(posted.empty());

    int refDocNotices = 0;
    auto obs = p->observe("refDoc", [&](Observable&, const QString&, ChangePhase) { ++refDocNotices; });
    header->setValue(u"refDoc", "1002");
    save();
    mgr->updateProxyForChangedMasterWithObjectID(header->objectId(), u"local");
    // The repeated call finds refDoc already at "1002". One message and two notices, a "will" and
    // a "did", show that it did nothing.
    mgr->updateProxyForChangedMasterWithObjectID(header->objectId(), u"local");
    QCoreApplication::processEvents();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "NOTIFY_TARGETMGRITEMMUTATED");
    EXPECT_EQ(p->refDoc(), "1002");
    EXPECT_EQ(refDocNotices, 2);
}

TEST_F(TransactionTargetManagerTest, OpenBalanceAgingAndReceivablePayableAmounts) {
    // Must come before systemDate() is read below, so that the due dates and the aging count from
    // the same fixed day.
    SetTodayOverride(DateType(15, 6, 124));
    const QDateTime today = DateExt::systemDate();
    // The first fields are stored, the later ones expected. An empty storedOpenCents leaves
    // openBalance unset, which differs from storing 0; an empty expected value means that the
    // proxy gives none.
    struct Row {
        const char* what;
        qint16 view, accnt, sibling;
        qint64 cents;
        std::optional<qint64> storedOpenCents;
        bool paid;
        std::optional<int> dueInDays;
        double openBalance;
        std::optional<double> aging;
        std::optional<qint64> arCents, apCents;
    };
    // An unpaid line with no stored balance, or a stored zero, is open for its full amount: 10000
    // cents give 100.0, while a stored 4000 gives 40.0. Aging counts days past due and is empty
    // from the due day onward. A receivable account keeps the amount's sign and a receivable
    // sibling flips it; payables work the other way round, so a bill with a payable sibling gives
    // 7500. With payables on both sides, the sibling decides.
    const Row rows[] = {
        {"unpaid invoice due yesterday", 4, kAR, kIncome, 10000, {}, false, -1, 100.0, 1.0, 10000, {}},
        {"paid invoice", 4, kAR, kIncome, 10000, {}, true, -1, 0.0, {}, 10000, {}},
        {"zero stored open balance", 4, kAR, kIncome, 10000, 0, false, -10, 100.0, 10.0, 10000, {}},
        {"part paid, ten days late", 4, kAR, kIncome, 10000, 4000, false, -10, 40.0, 10.0, 10000, {}},
        {"due today", 4, kAR, kIncome, 10000, {}, false, 0, 100.0, {}, 10000, {}},
        {"due later", 4, kAR, kIncome, 10000, {}, false, 5, 100.0, {}, 10000, {}},
        {"no due date", 9, kAP, kExpense, 7500, {}, false, {}, 75.0, {}, {}, -7500},
        {"check never falls due", 3, kBank, kExpense, 2000, {}, false, -3, 20.0, {}, {}, {}},
        {"payment into receivables", 7, kBank, kAR, 5000, {}, false, {}, 50.0, {}, -5000, {}},
        {"bill", 9, kExpense, kAP, 7500, {}, false, -2, 75.0, 2.0, {}, 7500},
        {"payable side asked first", 4, kAP, kAP, 100, {}, false, {}, 1.0, {}, {}, 100},
        {"receivable and payable", 4, kAR, kAP, 100, {}, false, {}, 1.0, {}, 100, 100},
        {"payable and receivable", 4, kAP, kAR, 100, {}, false, {}, 1.0, {}, -100, -100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto line = record(r.view, kAcme, r.accnt, r.sibling, money(r.cents));
        if (r.storedOpenCents)
            line->setValue(u"openBalance", QVariant::fromValue(money(*r.storedOpenCents)));
        line->setValue(u"paid", r.paid);
        if (r.dueInDays)
            line->setValue(u"dueDate", today.addDays(*r.dueInDays));
        save();
        // Built straight on the saved line, with the ObjectsMgr to look up the account entries.
        TransactionTargetProxy p(line, &objects);
        EXPECT_DOUBLE_EQ(p.openBalance(), r.openBalance);
        EXPECT_EQ(p.aging(), r.aging);
        EXPECT_EQ(p.arAmount(), r.arCents ? std::optional(money(*r.arCents)) : std::nullopt);
        EXPECT_EQ(p.apAmount(), r.apCents ? std::optional(money(*r.apCents)) : std::nullopt);
        // View 3 reports no due date even when one is stored, which is why its row has no aging
        // despite being three days late.
        EXPECT_EQ(p.dueDate().has_value(), r.view != 3 && r.dueInDays.has_value());
    }

    // Without the entry proxies the account objects tell the types.
    auto line = record(9, kAcme, kExpense, kAP, money(900));
    // With no ObjectsMgr there is no account entry, but the payable sibling is still recognised by
    // the type in its row. Neither account is a cost account, so cogsAmount is not a number.
    TransactionTargetProxy bare(line, nullptr);
    EXPECT_EQ(bare.account(), nullptr);
    EXPECT_EQ(bare.apAmount(), money(900));
    EXPECT_EQ(bare.cogsAmount().isNaN(), true);
    // On a cost account cogsAmount keeps the sign, while absCogsAmount drops it: -250 cents become
    // 2.5.
    auto cogs = record(4, kAcme, kCOGS, kIncome, money(-250));
    EXPECT_EQ(TransactionTargetProxy(cogs, &objects).cogsAmount(), money(-250));
    EXPECT_DOUBLE_EQ(TransactionTargetProxy(cogs, &objects).absCogsAmount(), 2.5);
}

TEST_F(TransactionTargetManagerTest, NamesOfViewsKeysAndTheOtherLines) {
    QStringList console;
    // The sink writes to a local list, so the previous one has to be put back before this test
    // returns.
    ConsoleSink previous = SetConsoleSink([&](const QString& t) { console << t; });
    // Translates just "Bill" and returns other keys unchanged, which shows that type names pass
    // through the localizer.
    AppServices::setLocalizer([](const QString& k) { return k == "Bill" ? QStringLiteral("Facture") : k; });
    EXPECT_EQ(TransactionTargetProxy::typeNameForType(27), "Unknown");
    EXPECT_EQ(TransactionTargetProxy::typeNameForType(10), "Unknown");
    EXPECT_EQ(TransactionTargetProxy::typeNameForType(26), "Transfer");
    EXPECT_EQ(TransactionTargetProxy::typeNameForType(9), "Facture");
    AppServices::setLocalizer({});
    EXPECT_EQ(console, (QStringList{"unknown = 27", "unknown = 10"}));

    auto line = record(9, kAcme, kExpense, kAP, money(900));
    TransactionTargetProxy p(line, &objects);
    EXPECT_EQ(p.valueForKey("typeName").toString(), "Bill");
    EXPECT_EQ(p.valueForKey("account").value<EdListItemPtr>(), p.account());
    // An unknown key is written to the console before the exception leaves, so both are checked.
    EXPECT_THROW(p.valueForKey("memo"), TFException);
    EXPECT_EQ(console.last(), "tproxy undefined key = memo");
    SetConsoleSink(previous);

    // The chain of other lines, ended where it would loop back.
    auto header = line->toOne(u"masterMO");
    QList<store::ObjectPtr> lines;
    for (int i = 0; i < 2; ++i) {
        auto l = ctx->insert("targs");
        l->setValue(u"recNum", ++lastRecNum);
        l->setToOne(u"masterMO", header);
        lines << l;
    }
    // nextTarg holds a record number, not a relation. The walk goes from the source line to the
    // first, then the second, whose nextTarg names the first again; it stops there with two lines,
    // the source line not among them.
    line->setValue(u"nextTarg", lines[0]->value(u"recNum"));
    lines[0]->setValue(u"nextTarg", lines[1]->value(u"recNum"));
    lines[1]->setValue(u"nextTarg", lines[0]->value(u"recNum"));
    save();
    const auto others = p.nonSourceTargets();
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0]->entityID(), lines[0]->objectId());
    EXPECT_EQ(others[1]->entityID(), lines[1]->objectId());
    EXPECT_EQ(others[1]->masterRecNum(), p.masterRecNum());
}
