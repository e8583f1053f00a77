// The object manager of a real company file: saves on edit connections reach the lists, the proxy
// sets and the program notices through the manager's own bridge.

#include "../lists/ListFixtures.h"
#include "../transactions/TxnFixture.h"

#include "app/document/CompanyDocObjects.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListCompanyStore.h"
#include "objects/ObjectsMgr.h"
#include "objects/StoreSaveBridge.h"
#include "objects/TransactionTargetManager.h"
#include "transactions/engine/TransQueries.h"

#include <QCoreApplication>

#include <utility>

using namespace objects;
using namespace txntest;

namespace {

// Puts the object manager and the target manager on the open company file and records four kinds
// of notices as strings in arrival order. A test saves through an edit connection, looks at lists
// and proxies, then compares what drained() returns with the exact notices expected.
class CompanyObjectsTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        ASSERT_TRUE(settings.isValid());
        names = std::make_unique<TestNameList>();
        MakeMainObjectsMgr(*doc, settings.path());
        CreateTargetCacheAndTargetProxies(doc->connection());
        mgr = doc->mainObjectsMgr().get();
        ASSERT_TRUE(mgr && doc->targetMgr());
        for (QStringView n : {u"NOTIFY_OBJMGRITEMADDED", u"NOTIFY_TARGETMGRITEMADDED", u"NOTIFY_TRANSADDED",
                              u"NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE"})
            tokens.push_back(
                NotificationCenter::defaultCenter().addObserver(n, [this](const TFNotice& notice) {
                    // The source value and the object's text are joined with nothing between them,
                    // so "NOTIFY_TRANSADDED local" comes out whichever of the two carries the word
                    // "local".
                    notices << notice.name + " " + notice.value(u"source").text() + notice.object.text();
                }));
    }
    // The observers go first, because their lambdas write into this fixture. The null check covers
    // a SetUp that stopped at its settings check, before the name list was made.
    void TearDown() override {
        for (auto t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
        doc->setTargetMgr(nullptr);
        doc->setMainObjectsMgr(nullptr);
        if (names)
            names->EdListFree();
        names.reset();
        CompanyTest::TearDown();
    }

    // Queued notices arrive.
    QStringList drained() {
        // Taking the list also empties it, so the next call returns just the notices that came
        // after this one.
        QCoreApplication::processEvents();
        return std::exchange(notices, {});
    }

    // A name saved on a published edit connection of its own.
    store::ObjectId saveName(int recNum, const QString& name, int type, const store::ObjectId& parent = {}) {
        // Type 0 gives a customer and type 1 a vendor, as the lookups in the tests show. The
        // subLevel is fixed at 1, so a parent passed here has to be a top-level name.
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::Context& ctx = *c->managedObjectContext();
        store::ObjectPtr o = ctx.insert(QStringLiteral("names"));
        o->setValue(u"recNum", recNum);
        o->setValue(u"name", name);
        o->setValue(u"type", type);
        if (!parent.isNull()) {
            // The parent was saved on another connection, so it is looked up by id in this context
            // instead of passing an object across contexts.
            o->setToOne(u"parentMO", ctx.objectWithId(parent));
            o->setValue(u"subLevel", 1);
        }
        EXPECT_FALSE(store::CommitPendingChanges(*c).isSet());
        // Resolved after the commit, so that the caller gets the id under which the saved name is
        // found from other contexts.
        return ctx.resolveId(o->objectId());
    }

    QTemporaryDir settings;
    std::unique_ptr<TestNameList> names;
    // Borrowed from the document and no longer valid once TearDown sets its manager to null.
    ObjectsMgr* mgr = nullptr;
    QStringList notices;
    std::vector<NotificationCenter::Token> tokens;
};

TEST_F(CompanyObjectsTest, SavesOnAnEditConnectionReachTheListsAndBothProxyManagers) {
    ASSERT_TRUE(mgr->bridge() && mgr->bridge()->isObserving());
    const store::ObjectId acme = saveName(10, QStringLiteral("Acme"), 0);
    // Lists and proxies are checked without running the event loop first, so they must be up to
    // date when the save returns. The notices alone are waited for.
    EXPECT_EQ(static_cast<Name*>(names->GetElement(10))->name, QStringLiteral("Acme"));
    EXPECT_FALSE(names->GetElement(10)->GetDeleted());
    EdListItemPtr customer = mgr->lookupObjectOfClass(ProxyClass::Customer, 10);
    ASSERT_TRUE(customer);
    EXPECT_EQ(mgr->lookupObjectWithManagedObjectID(acme), customer);
    EXPECT_TRUE(mgr->names().contains(10));
    EXPECT_EQ(drained(),
              (QStringList{"NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE local", "NOTIFY_OBJMGRITEMADDED local"}));

    // A job below it: the customer's descendants and the job's full name follow.
    saveName(11, QStringLiteral("Roof"), 0, acme);
    EdListItemPtr job = mgr->lookupObjectOfClass(ProxyClass::Customer, 11);
    ASSERT_TRUE(job);
    EXPECT_TRUE(customer->descendants().contains(job.get()));
    EXPECT_EQ(mgr->pathNameForObject(*job), QStringLiteral("Acme:Roof"));
    // Throws away the job's notices, so that the comparison after the invoice covers one save.
    drained();

    // An invoice for the customer: the transaction notice, and a line proxy in the customer's bucket.
    {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::Context& ctx = *c->managedObjectContext();
        store::ObjectPtr header = ctx.insert(QStringLiteral("masters"));
        header->setValue(u"recNum", 100);
        store::ObjectPtr line = ctx.insert(QStringLiteral("targs"));
        line->setValue(u"recNum", 200);
        // The line names itself as target 200, and the header below points at it both by number
        // and by relation. The customer is set on the line alone, and that is enough to put the
        // line in the customer's bucket.
        line->setValue(u"thisTarg", 200);
        line->setValue(u"isSource", true);
        line->setValue(u"view", 4);
        line->setToOne(u"masterMO", header);
        line->setToOne(u"nameMO", ctx.objectWithId(acme));
        header->setValue(u"firstTarg", 200);
        header->setToOne(u"firstTargMO", line);
        ASSERT_FALSE(store::CommitPendingChanges(*c).isSet());
    }
    const TransactionTargetSet* bucket = doc->targetMgr()->itemTargetsForObject(*customer);
    ASSERT_TRUE(bucket);
    EXPECT_EQ(bucket->size(), 1);
    // The order counts: the transaction notice comes before the context notice, and the proxy's
    // own notice comes last.
    EXPECT_EQ(drained(), (QStringList{"NOTIFY_TRANSADDED local", "NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE local",
                                      "NOTIFY_TARGETMGRITEMADDED local"}));

    // After the document closes the manager hears nothing more.
    NotifyAll(true, NOTIFY_CLOSESYSTEM, NoticeValue::pointer(doc.get()));
    EXPECT_FALSE(mgr->bridge()->isObserving());
    // The save itself still has to succeed, since saveName checks its commit. What stops is the
    // manager's part: no vendor 12, and not even the context notice.
    saveName(12, QStringLiteral("Late"), 1);
    EXPECT_FALSE(mgr->lookupObjectOfClass(ProxyClass::Vendor, 12));
    EXPECT_TRUE(drained().isEmpty());
}

TEST_F(CompanyObjectsTest, DeleteCountsAreKeptWithTheCompany) {
    store::Context& ctx = *doc->managedObjectContext();
    CompanyDocObjects docObjects(*doc, settings.path());
    ASSERT_TRUE(docObjects.setDeleteCounts(ctx, QStringLiteral("names"), {{3, 1}, {7, 2}}));
    // The second call replaces the first one's counts and does not merge them: {3:1, 7:2} followed
    // by {3:2} leaves 3:2, and record 7 is gone. Both calls come before the save, so the second
    // must also reuse the setting still pending from the first, or two records would be found.
    ASSERT_TRUE(docObjects.setDeleteCounts(ctx, QStringLiteral("names"), {{3, 2}}));
    ASSERT_TRUE(ctx.save());
    store::FetchRequest request(
        QStringLiteral("companySettings"),
        store::Predicate::format(QStringLiteral("key == %@"), {EdListDeleteCountsKey("names")}));
    const auto found = ctx.fetch(request);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->value(u"value").toString(), QStringLiteral("3:2"));
}

} // namespace
