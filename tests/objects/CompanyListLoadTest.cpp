// The lists of a company file loaded with its object manager: the manager's sets filled as the lists
// load, its save observation off around the load's own save, the users' order of the tree lists built
// from the saved order, and the delete counts of entries gone kept for the next open.

#include "../lists/CompanyListFixture.h"

#include "app/document/CompanyDocObjects.h"
#include "core/base/NotificationBus.h"
#include "lists/engine/EdListLoadObserver.h"
#include "objects/ObjectsMgr.h"
#include "prefs/Prefs.h"
#include "records/RecordIO.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QtEndian>

#include <utility>

using namespace objects;

namespace {

class CompanyListLoadTest : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        ASSERT_TRUE(settings.isValid());
        for (QStringView n : {u"NOTIFY_OBJMGRITEMADDED", u"NOTIFY_EDLISTCHANGED"})
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                n, [this](const TFNotice& notice) { notices << notice.name; }));
    }
    void TearDown() override {
        for (auto t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
        close();
        CompanyListsFixture::TearDown();
    }

    // Opens the lists with a fresh object manager.
    void open() {
        MakeMainObjectsMgr(*doc, settings.path());
        mgr = doc->mainObjectsMgr().get();
        ASSERT_TRUE(mgr);
        ASSERT_EQ(EdListCurrentLoadObserver() != nullptr, true);
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
    }
    void close() {
        FreeEdlistsForDocument(EdListDocumentTable());
        doc->setMainObjectsMgr(nullptr);
        mgr = nullptr;
        QCoreApplication::processEvents();
        notices.clear();
    }
    QStringList drained() {
        QCoreApplication::processEvents();
        return std::exchange(notices, {});
    }

    void putClasses() {
        put(QStringLiteral("classes"), 1, QStringLiteral("Alpha"));
        put(QStringLiteral("classes"), 2, QStringLiteral("Beta"));
        put(QStringLiteral("classes"), 3, QStringLiteral("Gamma"));
        ASSERT_TRUE(main().save());
    }
    EdListType* classes() { return EdListTypeToList(kClassesListID); }

    QTemporaryDir settings;
    ObjectsMgr* mgr = nullptr;
    QStringList notices;
    std::vector<NotificationCenter::Token> tokens;
};

TEST_F(CompanyListLoadTest, LoadingFillsTheManagersSets) {
    put(QStringLiteral("shipTypes"), 4, QStringLiteral("UPS"));
    store::ObjectPtr acme = put(QStringLiteral("names"), 10, QStringLiteral("Acme"));
    // The job has a lower number than its customer: the customer must still be added first.
    put(QStringLiteral("names"), 5, QStringLiteral("Roof"), acme);
    put(QStringLiteral("names"), 12, QStringLiteral("Vend"), {}, 1);
    store::ObjectPtr gone = put(QStringLiteral("names"), 13, QStringLiteral("Gone"), {}, 1);
    gone->setValue(u"tfdeleted", true);
    ASSERT_TRUE(main().save());
    open();

    EXPECT_TRUE(mgr->lookupObjectOfClass(ProxyClass::ShippingMethod, 4));
    EdListItemPtr customer = mgr->lookupObjectOfClass(ProxyClass::Customer, 10);
    EdListItemPtr job = mgr->lookupObjectOfClass(ProxyClass::Customer, 5);
    ASSERT_TRUE(customer && job);
    EXPECT_EQ(mgr->lookupObjectWithManagedObjectID(acme->objectId()), customer);
    EXPECT_TRUE(customer->descendants().contains(job.get()));
    EXPECT_EQ(mgr->pathNameForObject(*job), QStringLiteral("Acme:Roof"));
    EXPECT_TRUE(mgr->lookupObjectOfClass(ProxyClass::Vendor, 12));
    EXPECT_FALSE(mgr->lookupObjectOfClass(ProxyClass::Vendor, 13));
    // Names 1, 2 of the company, 5, 10 and 12.
    EXPECT_EQ(mgr->names().size(), 5);
    // Each load is an add: one added notice per proxy, and no list notice.
    EXPECT_EQ(drained(), QStringList(6, QStringLiteral("NOTIFY_OBJMGRITEMADDED")));
    EXPECT_TRUE(mgr->observesSaves());
    // The tree lists keep a display order; the flat ones none.
    EXPECT_TRUE(mgr->GetDisplayOrderMapForEdlistEntity(QStringLiteral("names")));
    EXPECT_TRUE(mgr->GetDisplayOrderMapForEdlistEntity(QStringLiteral("classes")));
    EXPECT_FALSE(mgr->GetDisplayOrderMapForEdlistEntity(QStringLiteral("shipTypes")));
    EdListType* names = EdListTypeToList(kNamesListID);
    EXPECT_EQ(names->count, 5);
    ExpectTreeInvariants(names);
}

TEST_F(CompanyListLoadTest, TheLoadsOwnSaveIsNotTakenForAChange) {
    // A change the main context holds when the lists load is saved by the load.
    put(QStringLiteral("shipTypes"), 9, QStringLiteral("Pending"));
    open();
    EdListType* ships = EdListTypeToList(kShipListID);
    EXPECT_EQ(ships->count, 1);
    EXPECT_EQ(Listed::Order(ships), QStringList{"Pending"});
    EXPECT_FALSE(main().hasChanges());
    auto other = freshConnection();
    EXPECT_EQ(CountRecords(*other, QStringLiteral("shipTypes"), store::Predicate()), 1);
    EXPECT_EQ(drained().count(QStringLiteral("NOTIFY_OBJMGRITEMADDED")), 3); // the ship and names 1, 2
    EXPECT_TRUE(mgr->observesSaves());
}

TEST_F(CompanyListLoadTest, ASavedUserOrderComesBackAtTheNextOpen) {
    putClasses();
    open();
    // No saved order yet: alphabetical.
    EXPECT_EQ(Listed::Order(classes()), (QStringList{"Alpha", "Beta", "Gamma"}));
    const store::EntityDesc& entity = *main().model().entity(u"classes");
    DisplayOrderMap* map = mgr->GetDisplayOrderMapForEdlistEntity(QStringLiteral("classes"));
    ASSERT_TRUE(map);
    DisplayOrderSettings& order = mgr->document()->displayOrderSettings();
    const store::ObjectPtr gamma =
        store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("classes"), 3, main());
    DisplayOrder::moveEdListObject(gamma, DisplayOrderKey::group(0), 2, DisplayOrderKey::group(0), 0, *map);
    DisplayOrder::setInFactorySortOrderMode(false, entity, order);
    ASSERT_TRUE(DisplayOrder::saveDisplayOrderMap(*map, entity, order));
    close();

    open();
    EXPECT_EQ(Listed::Order(classes()), (QStringList{"Gamma", "Alpha", "Beta"}));
    EXPECT_EQ(Listed::Order(classes(), kEdListDisplayIndex), (QStringList{"Gamma", "Alpha", "Beta"}));
    EdListLoadObserver* keeper = EdListCurrentLoadObserver();
    EXPECT_TRUE(keeper->showsUserOrder(*classes()));
    DisplayOrder::setInFactorySortOrderMode(true, entity, mgr->document()->displayOrderSettings());
    EXPECT_FALSE(keeper->showsUserOrder(*classes()));
}

TEST_F(CompanyListLoadTest, TheListsTakeTheAccountDisplayWhileTheCompanyIsOpen) {
    Prefs& prefs = *PrefGetPref();
    const auto restore = qScopeGuard([&prefs] {
        prefs.setUseANumbers(false);
        prefs.setShowLowestSub(false);
        EdListSetAccountSettings({});
    });
    prefs.setUseANumbers(true);
    open();
    EXPECT_EQ(EdListAccountSettings(), (EdListAccountDisplay{.useANumbers = true}));
    // The company's preferences are read, or the user changes them.
    prefs.setShowLowestSub(true);
    EXPECT_EQ(EdListAccountSettings(), (EdListAccountDisplay{.useANumbers = true, .showLowestSub = true}));
    prefs.setUseANumbers(false);
    EXPECT_EQ(EdListAccountSettings(), (EdListAccountDisplay{.showLowestSub = true}));
    close();
    prefs.setUseANumbers(true);
    EXPECT_FALSE(EdListAccountSettings().useANumbers);
}

TEST_F(CompanyListLoadTest, OnlyCustomersAndJobsKeepTheUsersOrder) {
    for (const auto& n : main().fetch(store::FetchRequest(QStringLiteral("names"))))
        main().deleteObject(n);
    put(QStringLiteral("names"), 10, QStringLiteral("Acme"));
    put(QStringLiteral("names"), 11, QStringLiteral("Bolt"));
    put(QStringLiteral("names"), 12, QStringLiteral("Zeta"), {}, 1);
    put(QStringLiteral("names"), 13, QStringLiteral("Alpha"), {}, 1);
    ASSERT_TRUE(main().save());
    open();
    EdListType* names = EdListTypeToList(kNamesListID);
    EXPECT_EQ(Listed::Order(names), (QStringList{"Acme", "Bolt", "Alpha", "Zeta"}));
    // The user puts the second customer and the second vendor first.
    const store::EntityDesc& entity = *main().model().entity(u"names");
    DisplayOrderMap* map = mgr->GetDisplayOrderMapForEdlistEntity(QStringLiteral("names"));
    ASSERT_TRUE(map);
    auto entry = [&](int recNum) {
        return store::TFCoreDataAccessHelper::moForTableID(QStringLiteral("names"), recNum, main());
    };
    DisplayOrder::moveEdListObject(entry(11), DisplayOrderKey::group(0), 1, DisplayOrderKey::group(0), 0,
                                   *map);
    DisplayOrder::moveEdListObject(entry(12), DisplayOrderKey::group(1), 1, DisplayOrderKey::group(1), 0,
                                   *map);
    DisplayOrderSettings& order = mgr->document()->displayOrderSettings();
    DisplayOrder::setInFactorySortOrderMode(false, entity, order);
    ASSERT_TRUE(DisplayOrder::saveDisplayOrderMap(*map, entity, order));
    close();

    open();
    names = EdListTypeToList(kNamesListID);
    EXPECT_EQ(Listed::Order(names), (QStringList{"Bolt", "Acme", "Alpha", "Zeta"}));
    // The views follow the kinds of names: customers first, then vendors.
    EXPECT_EQ(EdListViewSize(names, 1), 2);
    EXPECT_EQ(EdListViewSize(names, 2), 2);
}

TEST_F(CompanyListLoadTest, TheOldDisplayBlobOrdersAListWithoutASavedOrder) {
    putClasses();
    // Entry 0 unused, then 3, 1, 2, big-endian.
    QByteArray bytes(8, '\0');
    const qint16 entries[] = {0, 3, 1, 2};
    for (int i = 0; i < 4; ++i)
        qToBigEndian<qint16>(entries[i], bytes.data() + 2 * i);
    store::ObjectPtr blob = main().insert(QStringLiteral("blobs"));
    blob->setValue(u"recNum", kClassesListID + 10);
    blob->setValue(u"blobData", QVariant::fromValue(store::Blob(bytes, 2)));
    ASSERT_TRUE(main().save());
    open();
    EXPECT_EQ(Listed::Order(classes()), (QStringList{"Gamma", "Alpha", "Beta"}));
    // Saved at once as the user's order, so the next open reads it from there.
    const store::EntityDesc& entity = *main().model().entity(u"classes");
    DisplayOrderSettings& order = mgr->document()->displayOrderSettings();
    EXPECT_EQ(DisplayOrder::uriOrderingForEntity(entity, main(), order).size(), 3);
}

TEST_F(CompanyListLoadTest, AnEmptyTreeListTurnsFactoryOrderOn) {
    open();
    const store::EntityDesc& entity = *main().model().entity(u"classes");
    DisplayOrderSettings& order = mgr->document()->displayOrderSettings();
    EXPECT_TRUE(DisplayOrder::inFactorySortOrderModeForEntity(entity, order));
    EXPECT_EQ(classes()->count, 0);
}

TEST_F(CompanyListLoadTest, DeleteCountsOfEntriesGoneComeBackAtTheNextOpen) {
    putClasses();
    open();
    // Through an edit connection of the lists' store; the manager's bridge brings the list along.
    std::unique_ptr<EdListConnection> edit = store->newEditConnection();
    ASSERT_TRUE(EdListDeleteElement(edit.get(), classes(), 0, 2));
    EXPECT_EQ(classes()->count, 2);
    EXPECT_EQ(classes()->GetDelCountForRecNum(2), 1);
    EXPECT_FALSE(mgr->lookupObjectOfClass(ProxyClass::TFClass, 2));
    close();

    open();
    EXPECT_EQ(Listed::Order(classes()), (QStringList{"Alpha", "Gamma"}));
    EXPECT_EQ(classes()->GetDelCountForRecNum(2), 1);
    EXPECT_TRUE(classes()->freeRecNums.contains(2));
    EXPECT_EQ(classes()->freeRecNums.first(), 2);
}

} // namespace
