// The object manager of a real company file: saves on edit connections reach the lists, the proxy
// sets and the program notices through the manager's own bridge.

#include "../lists/ListFixtures.h"
#include "../transactions/TxnFixture.h"

#include "app/NotificationBus.h"
#include "app/NotifyNames.h"
#include "objects/CompanyDocObjects.h"
#include "objects/ObjectsMgr.h"
#include "objects/StoreSaveBridge.h"

using namespace objects;
using namespace txntest;

namespace {

class CompanyObjectsTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        ASSERT_TRUE(settings.isValid());
        names = std::make_unique<TestNameList>();
        docObjects = std::make_unique<CompanyDocObjects>(*doc, settings.path());
        mgr = std::make_unique<ObjectsMgr>(
            *docObjects, [this](const QString& n, const EdListItemPtr& p, const QString& s) {
                posted << QStringLiteral("%1 %2 %3").arg(n).arg(p->itemID()).arg(s);
            });
        for (QStringView n : {u"NOTIFY_TRANSADDED", u"NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE"})
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                n, [this](const TFNotice& notice) { notices << notice.name + " " + notice.object.text(); }));
    }
    void TearDown() override {
        for (auto t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
        mgr.reset();
        docObjects.reset();
        if (names)
            names->EdListFree();
        names.reset();
        CompanyTest::TearDown();
    }

    // A name saved on a published edit connection of its own.
    store::ObjectId saveName(int recNum, const QString& name, int type, const store::ObjectId& parent = {}) {
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::Context& ctx = *c->managedObjectContext();
        store::ObjectPtr o = ctx.insert(QStringLiteral("names"));
        o->setValue(u"recNum", recNum);
        o->setValue(u"name", name);
        o->setValue(u"type", type);
        if (!parent.isNull()) {
            o->setToOne(u"parentMO", ctx.objectWithId(parent));
            o->setValue(u"subLevel", 1);
        }
        EXPECT_FALSE(store::CommitPendingChanges(*c).isSet());
        return ctx.resolveId(o->objectId());
    }

    QTemporaryDir settings;
    std::unique_ptr<TestNameList> names;
    std::unique_ptr<CompanyDocObjects> docObjects;
    std::unique_ptr<ObjectsMgr> mgr;
    QStringList posted, notices;
    std::vector<NotificationCenter::Token> tokens;
};

TEST_F(CompanyObjectsTest, ANameSavedOnAnEditConnectionReachesItsListAndProxySet) {
    ASSERT_TRUE(mgr->bridge() && mgr->bridge()->isObserving());
    const store::ObjectId acme = saveName(10, QStringLiteral("Acme"), 0);
    EXPECT_EQ(static_cast<Name*>(names->GetElement(10))->name, QStringLiteral("Acme"));
    EXPECT_FALSE(names->GetElement(10)->GetDeleted());
    EdListItemPtr proxy = mgr->lookupObjectOfClass(ProxyClass::Customer, 10);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(mgr->lookupObjectWithManagedObjectID(acme), proxy);
    EXPECT_TRUE(mgr->names().contains(10));
    EXPECT_EQ(posted, QStringList{"NOTIFY_OBJMGRITEMADDED 10 local"});
    EXPECT_EQ(notices, QStringList{"NOTIFY_DOCUMENT_CONTEXT_DID_UPDATE local"});

    // A job below it: the customer's descendants and the job's full name follow.
    saveName(11, QStringLiteral("Roof"), 0, acme);
    EdListItemPtr job = mgr->lookupObjectOfClass(ProxyClass::Customer, 11);
    ASSERT_TRUE(job);
    EXPECT_TRUE(proxy->descendants().contains(job.get()));
    EXPECT_EQ(mgr->pathNameForObject(*job), QStringLiteral("Acme:Roof"));

    // After the document closes the manager hears nothing more.
    NotifyAll(true, NOTIFY_CLOSESYSTEM, NoticeValue::pointer(docObjects->noticeSender()));
    EXPECT_FALSE(mgr->bridge()->isObserving());
    posted.clear();
    saveName(12, QStringLiteral("Late"), 1);
    EXPECT_FALSE(mgr->lookupObjectOfClass(ProxyClass::Vendor, 12));
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(CompanyObjectsTest, DeleteCountsAreKeptWithTheCompany) {
    store::Context& ctx = *doc->managedObjectContext();
    ASSERT_TRUE(docObjects->setDeleteCounts(ctx, QStringLiteral("names"), {{3, 1}, {7, 2}}));
    ASSERT_TRUE(docObjects->setDeleteCounts(ctx, QStringLiteral("names"), {{3, 2}}));
    ASSERT_TRUE(ctx.save());
    store::FetchRequest request(
        QStringLiteral("companySettings"),
        store::Predicate::format(QStringLiteral("key == %@"), {CompanyDocObjects::deleteCountsKey("names")}));
    const auto found = ctx.fetch(request);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->value(u"value").toString(), QStringLiteral("3:2"));
}

} // namespace
