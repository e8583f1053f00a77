/*
 * Checks how a save made in one store context turns into list proxies, record numbers, display
 * orders and posted notices. The first test calls collectEdListChanges directly on a small model.
 * The others go through Company: a save in an edit context fires didSave, the notice is merged
 * into the main context, and the ObjectsMgr then updates its proxies and calls back with a notice
 * that lands in posted. Lists must be initialised before the company exists and are taken down
 * after it. Expected QStringLists are compared whole, so order counts as much as content.
 */
#include "objects/EdListProxyUpdate.h"

#include "../lists/ListFixtures.h"
#include "core/base/NotifyNames.h"
#include "objects/DisplayOrderPrefs.h"
#include "objects/ObjectsMgr.h"
#include "objects/ObjectsMgrDocument.h"
#include "records/RecordConverters.h"
#include "store/CoreDataSimpleDocument.h"
#include "store/Store.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace objects;

namespace {

// Parsed at run time, so a slip in this text shows up as a failed parse in the test and not as a
// build error. Entries of names can nest through parentMO, terms is flat, and notes has no
// objClass, which lets the test check that saving such an entity gives no list change.
const char* kModel = R"(
model ObjTest
entity names TestNameMO objClass=Customer
    recNum      int32   default=0
    name        string
    subLevel    int16   default=0
    parentMO    -> names inverse=children
    children    ->> names inverse=parentMO
end
entity terms TestTermMO objClass=PaymentTerm
    recNum      int32   default=0
    name        string
end
entity notes
    text        string
end
)";

// Keeps the order of v, so comparing the result checks the sort as well as the members.
QStringList namesOf(const std::vector<store::ObjectPtr>& v) {
    QStringList out;
    for (const auto& o : v)
        out << o->value(u"name").toString();
    return out;
}

} // namespace

TEST(EdListProxyUpdate, SaveChangesComeParentsFirstInAndChildrenFirstOut) {
    QTemporaryDir dir;
    store::Error e;
    auto model = store::Model::parse(QString::fromUtf8(kModel), {}, &e);
    ASSERT_TRUE(model) << e.description().toStdString();
    model->applyDefaultsShim();
    auto st = store::Store::open(dir.filePath("c.tf"), model, {}, &e);
    ASSERT_TRUE(st) << e.description().toStdString();
    // Both contexts share one store, but main learns of a save made in edit only when the notice
    // is merged into it.
    store::Context main(st), edit(st);
    store::SaveNotice last;
    // The handler runs inside save(), so last already holds the new notice when save() returns.
    // The next save overwrites it.
    QObject::connect(&edit, &store::Context::didSave, [&](const store::SaveNotice& n) { last = n; });

    auto make = [&](const char* entity, int recNum, const QString& name, int level = 0,
                    const store::ObjectPtr& parent = nullptr) {
        auto o = edit.insert(entity);
        o->setValue(u"recNum", recNum);
        o->setValue(u"name", name);
        // Level 0 is not written; the model's default=0 supplies it.
        if (level)
            o->setValue(u"subLevel", level);
        if (parent)
            o->setToOne(u"parentMO", parent);
        return o;
    };
    auto cust = make("names", 1, "Acme");
    auto job = make("names", 2, "Roof", 1, cust);
    auto sub = make("names", 3, "Gutter", 2, job);
    edit.deleteObject(sub); // never saved: no part of the notice
    auto term = make("terms", 4, "Net 30");
    make("terms", kSpecialRecNum, "built in");
    edit.insert("notes")->setValue(u"text", "not a list");
    // Saved job first: the order must still put its parent first.
    ASSERT_TRUE(edit.save(&e)) << e.description().toStdString();

    main.mergeChangesFromSave(last);
    EdListChanges c = collectEdListChanges(last, main);
    // Acme stands before its child Roof. Gutter, the entry numbered kSpecialRecNum and the notes
    // row must all be absent.
    EXPECT_EQ(namesOf(c.inserted), (QStringList{"Net 30", "Acme", "Roof"}));
    // The save was made in edit, yet the collected objects have to be main's own.
    for (const auto& o : c.inserted)
        EXPECT_EQ(o->context(), &main);

    job->setValue(u"name", "Roofing");
    edit.deleteObject(term);
    ASSERT_TRUE(edit.save(&e));
    main.mergeChangesFromSave(last); // the bridge merges before it collects
    c = collectEdListChanges(last, main);
    // main still had the name Roof from the first merge, so reading Roofing here proves that the
    // second merge came through.
    EXPECT_EQ(namesOf(c.updated), QStringList{"Roofing"});
    // The term is deleted by now, but its name must still be readable from the collected object.
    EXPECT_EQ(namesOf(c.deleted), QStringList{"Net 30"});

    // The parent is deleted before its child, while the list expected below has the child first:
    // Roofing, then Acme.
    edit.deleteObject(cust);
    edit.deleteObject(job);
    ASSERT_TRUE(edit.save(&e)) << e.description().toStdString();
    main.mergeChangesFromSave(last);
    c = collectEdListChanges(last, main);
    EXPECT_EQ(namesOf(c.deleted), (QStringList{"Roofing", "Acme"}));
}

// ---- Following saves of a company store ----------------------------------------------------------

namespace {

// Accounts: a tree list of one view.
class TestAccntList : public EdListNamedTemplate<Accnt, NameOnlyEdit> {
public:
    TestAccntList()
        : EdListNamedTemplate(QStringLiteral("accounts"), kAccntsListID, 1, 100, 31, 159, ANameCompare) {}

protected:
    bool TreeList() const override { return true; }
};

// An open company as the manager sees it: the main context, the lists' converters, the orders'
// settings and a bridge that follows every save of the store while the manager lets it.
class Company : public ObjectsMgrDocument {
public:
    // The path and the settings folder together make up the company: a second Company built from
    // the same two finds the same entries and display orders. mgr stays null until makeManager()
    // is called.
    Company(const QString& path, const QString& settingsFolder)
        : prefs(
              settingsFolder, "com.example.tf", [] { return QString("U1"); }, [] { return false; }) {
        store::Error e;
        st = store::Store::open(path, store::CoreDataSimpleDocument::currentModel(), {}, &e);
        EXPECT_TRUE(st) << e.description().toStdString();
        main = std::make_unique<store::Context>(st);
        edit = context();
    }
    ~Company() override {
        // Members die in reverse order of declaration, so without this reset posted and observing
        // would be gone before mgr, whose callbacks write to them. Resetting here also lets the
        // manager go while the connections and contexts still exist.
        mgr.reset();
        connections.clear();
    }

    void makeManager() {
        // Both callbacks hold a plain this, so the manager must not outlive the company.
        mgr = std::make_unique<ObjectsMgr>(
            *this,
            [this](const QString& n, const EdListItemPtr& p, const QString& s) {
                // mid(17) drops the first 17 characters of the notice name and leaves a word such
                // as ADDED. For a customer with item ID 1 and the source "local" the whole line is
                // "ADDED Customer 1 local".
                posted << QStringLiteral("%1 %2 %3 %4")
                              .arg(n.mid(17), className(p->proxyClass()))
                              .arg(p->itemID())
                              .arg(s);
            },
            [this](bool on) { observing = on; });
    }
    static QString className(ProxyClass c) {
        switch (c) {
        case ProxyClass::Customer:
            return "Customer";
        case ProxyClass::Vendor:
            return "Vendor";
        case ProxyClass::TFAccount:
            return "TFAccount";
        // A class without a name here appears as its number, so an unexpected notice still shows
        // up in a failed comparison.
        default:
            return QString::number(int(c));
        }
    }

    // A context whose saves the bridge follows.
    std::unique_ptr<store::Context> context() {
        auto c = std::make_unique<store::Context>(st);
        // Entries in these tests set just a few fields, so saves are made without validation
        // against the full company model.
        c->setValidatesOnSave(false);
        // The handler keeps a plain this and lives as long as the context, so a context handed out
        // here must not save after the company is gone.
        QObject::connect(c.get(), &store::Context::didSave, [this](const store::SaveNotice& n) {
            // observing starts false and is switched by the manager's callback, so a save made
            // before makeManager() stops here and never reaches the null mgr.
            if (!observing)
                return;
            ++bridged;
            // The merge has to come first: the manager works with the main context's objects,
            // which would otherwise still have their values from before the save.
            main->mergeChangesFromSave(n);
            mgr->updateEdListProxiesForChangedObjects(n, source);
        });
        return c;
    }

    store::Context& mainContext() override { return *main; }
    bool isMultiUser() const override { return multiUser; }
    std::shared_ptr<store::TFCoreDataAccessHelper> newUnpublishedConnection() override {
        // The helper's context comes from context(), so its saves pass the same bridge and would
        // raise bridged whenever observing is on.
        auto c = std::make_shared<store::TFCoreDataAccessHelper>(context(), true, false);
        // Keeping each connection here lets a test count how many the manager asked for.
        connections.push_back(c);
        return c;
    }
    DisplayOrderSettings& displayOrderSettings() override { return prefs; }
    bool setDeleteCounts(store::Context& c, const QString& entity,
                         const std::map<int32_t, uint8_t>& counts) override {
        QStringList text;
        for (auto [rec, n] : counts)
            text << QStringLiteral("%1=%2").arg(rec).arg(n);
        // Adds the row to c and leaves saving to the caller. Counts of 1 for records 1 and 2 give
        // the value "1=1,2=1", in rising order because std::map is sorted by key.
        auto o = c.insert("companySettings");
        o->setValue(u"key", "delCounts:" + entity);
        o->setValue(u"value", text.join(','));
        return true;
    }

    // The stored delete counts of an entity, as a fresh context reads them.
    QString storedDeleteCounts(const QString& entity) {
        // A new context has no objects of its own yet, so the answer comes from what was really
        // saved. Without a stored row the result is a null string.
        store::Context fresh(st);
        store::FetchRequest r("companySettings",
                              store::Predicate::format("key == %@", {QVariant("delCounts:" + entity)}));
        auto found = fresh.fetch(r);
        return found.empty() ? QString() : found.back()->value(u"value").toString();
    }

    DisplayOrderPrefs prefs;
    std::shared_ptr<store::Store> st;
    std::unique_ptr<store::Context> main, edit;
    std::vector<std::shared_ptr<store::TFCoreDataAccessHelper>> connections;
    std::unique_ptr<ObjectsMgr> mgr;
    QStringList posted;
    bool observing = false, multiUser = false;
    int bridged = 0;
    // Handed on with each bridged save and repeated at the end of each posted line, which shows
    // that the manager passes it through unchanged.
    QString source = "local";
};

class ProxyUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetAlertPresenter(&alerts);
        names = std::make_unique<TestNameList>();
        accounts = std::make_unique<TestAccntList>();
        // The lists come before the company because the manager's updates reach them: after a save
        // the tests read the new count and record numbers from names.
        ASSERT_TRUE(EdListInit(names.get(), nullptr));
        ASSERT_TRUE(EdListInit(accounts.get(), nullptr));
        company =
            std::make_unique<Company>(dir.filePath(fileName + ".tf"), dir.filePath(fileName + "-prefs"));
        company->makeManager();
    }
    void TearDown() override {
        // The company goes first, while the lists its manager works on still exist. Resetting an
        // empty pointer does nothing, so a test may call TearDown() itself before the framework
        // does.
        company.reset();
        names.reset();
        accounts.reset();
        // alerts is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture is destroyed.
        SetAlertPresenter(nullptr);
    }

    ObjectsMgr& mgr() { return *company->mgr; }
    store::Context& edit() { return *company->edit; }
    void save() {
        // ASSERT_TRUE returns from this helper only; after a failed save the calling test is
        // marked as failed but runs on.
        store::Error e;
        ASSERT_TRUE(edit().save(&e)) << e.description().toStdString();
    }
    store::ObjectPtr entry(const char* entity, int rec, const QString& name, int type = 0,
                           const store::ObjectPtr& parent = nullptr) {
        auto o = edit().insert(entity);
        o->setValue(u"recNum", rec);
        o->setValue(u"name", name);
        o->setValue(u"type", type);
        if (parent) {
            o->setToOne(u"parentMO", parent);
            // The level follows from the parent, so parents must be made first: Assets has 0, Mid
            // under it gets 1 and Deep under Mid gets 2.
            o->setValue(u"subLevel", parent->value(u"subLevel").toInt() + 1);
        }
        return o;
    }
    // The main context's entries of an entity, for building an order.
    std::vector<store::ObjectPtr> mainEntries(const QString& entity) {
        return company->main->fetch(store::FetchRequest(entity));
    }
    QStringList order(const QString& entity, const DisplayOrderKey& key) {
        QStringList out;
        // An entity without a loaded map gives an empty list, the same as a group without entries.
        if (DisplayOrderMap* map = mgr().GetDisplayOrderMapForEdlistEntity(entity))
            for (const auto& o : (*map)[key])
                out << o->value(u"name").toString();
        return out;
    }
    // Finds the main context's object for one edited elsewhere. The order maps are loaded from
    // main's entries, so keys for a parent's group are built from main's object too.
    store::ObjectPtr mainOf(const store::ObjectPtr& o) { return company->main->objectWithId(o->objectId()); }
    const store::EntityDesc& entityOf(const char* name) {
        return *store::CoreDataSimpleDocument::currentModel()->entity(QString::fromLatin1(name));
    }

    QTemporaryDir dir;
    QString fileName = "company";
    ScriptedAlertPresenter alerts;
    std::unique_ptr<TestNameList> names;
    std::unique_ptr<TestAccntList> accounts;
    std::unique_ptr<Company> company;
};

} // namespace

TEST_F(ProxyUpdateTest, ParentsArriveFirstChildrenLeaveFirstAndDeleteCountsAreKept) {
    // Both rounds use the same company and lists, so the second also shows that the first left
    // nothing behind that disturbs it.
    for (bool multiUser : {false, true}) {
        SCOPED_TRACE(multiUser ? "multi-user" : "single-user");
        company->multiUser = multiUser;
        company->posted.clear();
        // Round one uses records 1 and 2, round two 11 and 12. The free numbers and delete counts
        // left by round one therefore cannot satisfy the checks of round two.
        const int base = multiUser ? 10 : 0;
        // The job is made first; the customer must still come first.
        auto holder = edit().insert("names");
        holder->setValue(u"recNum", base + 1);
        holder->setValue(u"name", multiUser ? "Bolt" : "Acme");
        auto job = entry("names", base + 2, "Roof", 0, holder);
        if (!multiUser)
            entry("names", kSpecialRecNum, "built in");
        save();
        EXPECT_EQ(company->posted, (QStringList{QStringLiteral("ADDED Customer %1 local").arg(base + 1),
                                                QStringLiteral("ADDED Customer %1 local").arg(base + 2)}));
        // Item IDs are 16 bits wide, hence the casts of the record numbers.
        auto cust = mgr().lookupObjectOfClass(ProxyClass::Customer, qint16(base + 1));
        ASSERT_TRUE(cust);
        EXPECT_EQ(cust->descendants().size(), 1);
        EXPECT_EQ(mgr().lookupObjectOfClass(ProxyClass::Customer, qint16(kSpecialRecNum)), nullptr);
        // The built-in entry stays in the store through both rounds and is never counted: just the
        // customer and the job make up the 2.
        EXPECT_EQ(names->count, 2);
        EXPECT_EQ(EdListFullPath2ItemID(names.get(), holder->value(u"name").toString() + ":Roof", 0),
                  base + 2);
        EXPECT_TRUE(names->usedRecNums.contains(base + 2));

        company->posted.clear();
        // The count runs on over both rounds, so the check below needs the value from just before
        // this save.
        const int bridgedBefore = company->bridged;
        edit().deleteObject(holder);
        edit().deleteObject(job);
        save();
        // The customer was deleted first, but the job's notice leads: in round one, record 2 and
        // then record 1.
        EXPECT_EQ(company->posted, (QStringList{QStringLiteral("DELETED Customer %1 local").arg(base + 2),
                                                QStringLiteral("DELETED Customer %1 local").arg(base + 1)}));
        EXPECT_TRUE(mgr().names().isEmpty());
        // A deleted entry's number moves to the free ones, and its delete count goes up by one.
        EXPECT_TRUE(names->freeRecNums.contains(base + 1));
        EXPECT_FALSE(names->usedRecNums.contains(base + 2));
        EXPECT_EQ(names->delCounts[base + 2], 1);
        EXPECT_EQ(EdListFullPath2ItemID(names.get(), "Acme:Roof", 0), -1);
        // Only the user's save reached the bridge; the counts' own save was made unobserved.
        EXPECT_EQ(company->bridged, bridgedBefore + 1);
        EXPECT_TRUE(company->observing);
        // A shared file's counts are not stored here: they stay as the single-user round left them.
        EXPECT_EQ(company->storedDeleteCounts("names"), "1=1,2=1");
    }
    EXPECT_EQ(company->connections.size(), 1u); // the manager's one connection, made once
}

TEST_F(ProxyUpdateTest, ACustomerBecomingAVendorGetsAVendorProxyAndChangesGroups) {
    entry("names", 1, "Zed");
    entry("names", 2, "Bolt", 1);
    entry("names", 3, "Acme");
    save();
    // The map is loaded while Acme is still a customer, so the later change has to move it between
    // groups that already exist.
    mgr().loadDisplayOrderMap(entityOf("names"), mainEntries("names"));
    DisplayOrder::setInFactorySortOrderMode(false, entityOf("names"), company->prefs);
    // Zed and Acme have type 0 and make up this group; Bolt has type 1 and is in the other one.
    ASSERT_EQ(order("names", DisplayOrderKey::group(0)).size(), 2);

    auto acme = mgr().lookupObjectOfClass(ProxyClass::Customer, 3);
    ASSERT_TRUE(acme);
    company->posted.clear();
    company->source = "remote";
    // The change is made in a context other than edit() and under another source, as a save from
    // elsewhere would arrive.
    auto edited = company->context();
    auto mo = edited->objectWithId(acme->managedObjectID());
    mo->setValue(u"type", 1);
    store::Error e;
    ASSERT_TRUE(edited->save(&e)) << e.description().toStdString();

    // The class of a proxy is fixed, so a change of type shows as the old proxy leaving and a new
    // one coming, followed by the change itself.
    EXPECT_EQ(company->posted,
              (QStringList{"DELETED Customer 3 remote", "ADDED Vendor 3 remote", "MUTATED Vendor 3 remote"}));
    auto vendor = mgr().lookupObjectOfClass(ProxyClass::Vendor, 3);
    ASSERT_TRUE(vendor);
    // The store object is the same one; only its proxy was replaced. acme is still held here, so
    // the old proxy's ID can be compared.
    EXPECT_EQ(vendor->managedObjectID(), acme->managedObjectID());
    EXPECT_EQ(mgr().lookupObjectOfClass(ProxyClass::Customer, 3), nullptr);
    EXPECT_EQ(mgr().lookupObjectWithManagedObjectID(acme->managedObjectID()), vendor);
    // The list moved the item as well: with type 1, item 3 is now found in view 2.
    EXPECT_EQ(names->proc(0, kEdProcGetItemView, 3, 1, 0), 2);
    EXPECT_EQ(names->proc(0, kEdProcGetItemType, 3, 0, 0), 1);
    // A name that is not a customer goes to its alphabetical place.
    EXPECT_EQ(order("names", DisplayOrderKey::group(0)), QStringList{"Zed"});
    EXPECT_EQ(order("names", DisplayOrderKey::group(1)), (QStringList{"Acme", "Bolt"}));

    // The entry's group is remembered: its delete still finds it.
    auto again = company->context();
    again->deleteObject(again->objectWithId(vendor->managedObjectID()));
    ASSERT_TRUE(again->save(&e)) << e.description().toStdString();
    EXPECT_EQ(order("names", DisplayOrderKey::group(1)), QStringList{"Bolt"});
    EXPECT_EQ(company->posted.back(), "DELETED Vendor 3 remote");
}

TEST_F(ProxyUpdateTest, RenamingAndMovingAnAccountReachTheProxiesTheListAndTheOrder) {
    struct Case {
        bool factory;
        QStringList under;
    };
    // Mid is moved under Other, which already holds Cash and Petty. Factory order sorts it between
    // them; user order puts the newcomer in front and leaves the rest alone.
    for (const Case& c : {Case{true, {"Cash", "Mid", "Petty"}}, Case{false, {"Mid", "Cash", "Petty"}}}) {
        SCOPED_TRACE(c.factory ? "factory order" : "user order");
        // A company of its own for each case.
        TearDown();
        // The temporary folder lasts for the whole test, so each case needs a file name of its own
        // to start with an empty store and no saved order.
        fileName = c.factory ? "factory" : "user";
        SetUp();
        auto assets = entry("accounts", 1, "Assets");
        auto other = entry("accounts", 2, "Other");
        auto mid = entry("accounts", 3, "Mid", 0, assets);
        entry("accounts", 4, "Cash", 0, other);
        entry("accounts", 5, "Petty", 0, other);
        entry("accounts", 6, "Deep", 0, mid);
        save();
        // Loaded alphabetically, then kept in the case's mode.
        DisplayOrder::setInFactorySortOrderMode(true, entityOf("accounts"), company->prefs);
        mgr().loadDisplayOrderMap(entityOf("accounts"), mainEntries("accounts"));
        // Both cases thus start from the same loaded order, Cash then Petty, and differ only in
        // how the later move is placed.
        DisplayOrder::setInFactorySortOrderMode(c.factory, entityOf("accounts"), company->prefs);
        auto deep = mgr().lookupObjectOfClass(ProxyClass::TFAccount, 6);
        auto midProxy = mgr().lookupObjectOfClass(ProxyClass::TFAccount, 3);
        ASSERT_TRUE(deep && midProxy);
        EXPECT_EQ(mgr().pathNameForObject(*deep), "Assets:Mid:Deep");

        // Declared before watch, so it outlives the observer that writes to it.
        QStringList log;
        auto watch = deep->observe({}, [&](Observable&, const QString& k, ChangePhase ph) {
            log << (ph == ChangePhase::Will ? "will " : "did ") + k;
        });
        // Deep itself is not edited. Its proxy must still announce a new path, because the path
        // runs through the renamed parent.
        mid->setValue(u"name", "Middle");
        save();
        EXPECT_EQ(log, (QStringList{"will pathName", "did pathName"}));
        EXPECT_EQ(mgr().pathNameForObject(*deep), "Assets:Middle:Deep");
        EXPECT_EQ(EdListFullPath2ItemID(accounts.get(), "Assets:Middle:Deep", 0), 6);
        EXPECT_EQ(EdListFullPath2ItemID(accounts.get(), "Assets:Mid:Deep", 0), -1);

        log.clear();
        mid->setValue(u"name", "Mid");
        // Other is at level 0, just as Assets is, so the subLevel values of Mid and Deep stay
        // right without being written.
        mid->setToOne(u"parentMO", other);
        save();
        // This save changes both the name and the parent of Mid, yet Deep reports ancestors alone
        // and no separate pathName.
        EXPECT_EQ(log, (QStringList{"will ancestors", "did ancestors"}));
        // The outermost ancestor is last: for Deep that is Other, item 2, after Mid.
        EXPECT_EQ(mgr().ancestorsForObject(*deep).back()->itemID(), 2);
        EXPECT_EQ(EdListItemToNSString(accounts.get(), 6), "Other:Mid:Deep");
        EXPECT_EQ(order("accounts", DisplayOrderKey::of(mainOf(other))), c.under);
        EXPECT_TRUE(order("accounts", DisplayOrderKey::of(mainOf(assets))).isEmpty());
        // The group under Mid is keyed by Mid itself, so it moves along with its parent and keeps
        // Deep.
        EXPECT_EQ(order("accounts", DisplayOrderKey::of(mainOf(mid))), QStringList{"Deep"});
    }
}

TEST_F(ProxyUpdateTest, TheSavedOrderSurvivesAReopen) {
    entry("accounts", 1, "Bank");
    entry("accounts", 2, "Cash");
    save();
    mgr().loadDisplayOrderMap(entityOf("accounts"), mainEntries("accounts"));
    DisplayOrder::setInFactorySortOrderMode(false, entityOf("accounts"), company->prefs);
    // Not in factory order: new entries go first; the order is saved with the save.
    entry("accounts", 3, "Savings");
    entry("accounts", 4, "Loans", 2);
    save();
    const QStringList before = order("accounts", DisplayOrderKey::group(0));
    // Bank, Cash and Savings are of type 0. Loans has type 2 and so belongs to a group of its own.
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(before.front(), "Savings");

    // A plain assignment would build the new company before destroying the old one, and both would
    // have the file and the settings open at once.
    company.reset();
    company = std::make_unique<Company>(dir.filePath(fileName + ".tf"), dir.filePath(fileName + "-prefs"));
    company->makeManager();
    // The sort mode is not set again, so the user order can come back only from the saved
    // settings.
    mgr().loadDisplayOrderMap(entityOf("accounts"), mainEntries("accounts"));
    EXPECT_EQ(order("accounts", DisplayOrderKey::group(0)), before);
    EXPECT_EQ(order("accounts", DisplayOrderKey::group(2)), QStringList{"Loans"});
}

TEST_F(ProxyUpdateTest, TheCompanyManagersLife) {
    EXPECT_TRUE(company->observing);
    EXPECT_TRUE(mgr().setModOnWrite());
    auto conn = mgr().connection();
    ASSERT_TRUE(conn);
    EXPECT_FALSE(conn->shouldPublishConnectionSave());
    // The manager makes its connection once and hands out the same one afterwards.
    EXPECT_EQ(mgr().connection(), conn);

    QStringList seen;
    auto watch = mgr().observe("mileageRates", [&](Observable&, const QString& k, ChangePhase ph) {
        seen << (ph == ChangePhase::Will ? "will " : "did ") + k;
    });
    // Setting the whole map announces one change, with a "will" before and a "did" after it.
    mgr().setMileageRates({{1, std::make_shared<objects::EdListItem>(ProxyClass::EdListItem, 1)}});
    EXPECT_EQ(seen, (QStringList{"will mileageRates", "did mileageRates"}));
    EXPECT_EQ(mgr().mileageRates().size(), 1);
    EXPECT_TRUE(mgr().vehicleTrips().isEmpty());
    // Written through the returned reference and read back by a second call, so the manager must
    // give out its own map and not a copy.
    mgr().recNumMappings()["names"].insert(7, store::ObjectId{3, 7});
    EXPECT_EQ(mgr().recNumMappings().value("names").value(7), (store::ObjectId{3, 7}));

    bool closed = false;
    mgr().setClosureCallback([&] { closed = true; });
    int other = 0;
    // The pointer in the notice tells whose system closes; one that is not the company's
    // noticeSender() must change nothing.
    NotifyAll(true, NOTIFY_CLOSESYSTEM, NoticeValue::pointer(&other)); // another document's
    EXPECT_TRUE(company->observing);
    EXPECT_FALSE(closed);
    // The matching pointer switches observing off and runs the closure callback.
    NotifyAll(true, NOTIFY_CLOSESYSTEM, NoticeValue::pointer(company->noticeSender()));
    EXPECT_FALSE(company->observing);
    EXPECT_TRUE(closed);
    // Closed: saves no longer reach the proxies.
    entry("names", 1, "Late");
    // The save itself still succeeds; the didSave handler returns early because observing is
    // false.
    save();
    EXPECT_TRUE(mgr().names().isEmpty());
}
