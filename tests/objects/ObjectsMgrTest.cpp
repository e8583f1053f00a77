/*
 * Runs an ObjectsMgr through adding, looking up, removing, reparenting, renaming and retyping list
 * items, and checks what it tells. The fixture gives the manager a poster that fills `posted`,
 * while `watch` writes key-value notices to `log`, so both the content and the order of notices
 * can be compared. Tests clear those records between steps, so that a comparison covers one
 * operation. The last test goes through `handleUpdate`, with a fake list as the source of the
 * records.
 */
#include "objects/ObjectsMgr.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace objects;

namespace {

struct Posted {
    QString name;
    // A bare pointer, compared by address; it does not keep the item alive, so do not dereference
    // it once the test has let the item go.
    EdListItem* item;
    QString source;
};

class ObjectsMgrTest : public ::testing::Test {
protected:
    EdListItemPtr name(ProxyClass c, qint16 id, const QString& text, qint16 parent = 0) {
        return std::make_shared<EdListItem>(c, id, store::ObjectId{1, id},
                                            EdListItemRecord{parent, {{"name", text}}});
    }
    // Records every notice of the keys on the item as "<tag> will|did key [+|-n]".
    void watch(Observable& item, const QString& tag, const QString& key = {}) {
        // The handle has to be kept, because an observation ends with its handle.
        observations.push_back(item.observe(key, [this, tag](Observable& o, const QString& k, ChangePhase ph) {
            QString line = tag + (ph == ChangePhase::Will ? " will " : " did ") + k;
            // Read while the notice is being delivered, since it describes the change in progress.
            // A Union of one object adds " +1", a plain Setting adds nothing.
            const SetMutation& m = o.currentMutation();
            if (m.kind != SetMutation::Setting)
                line += QStringLiteral(" %1%2")
                            .arg(m.kind == SetMutation::Union ? "+" : "-")
                            .arg(m.objects.size());
            log << line;
        }));
    }

    std::vector<Posted> posted;
    // Declared after `posted`, which its poster fills, so `posted` exists first and is destroyed
    // later.
    ObjectsMgr mgr{[this](const QString& n, const EdListItemPtr& p, const QString& s) {
        posted.push_back({n, p.get(), s});
    }};
    QStringList log;
    // Last member, therefore destroyed first: the observations end while the manager and `log`
    // still exist.
    std::vector<Observation> observations;
};

} // namespace

TEST_F(ObjectsMgrTest, AddingAndRemovingKeepSetsCachesAndNotices) {
    auto cust = name(ProxyClass::Customer, 5, "Acme");
    auto job = name(ProxyClass::Customer, 6, "Roof", 5);
    auto sub = name(ProxyClass::Customer, 7, "Gutter", 6);
    watch(mgr, "mgr", "customers");
    watch(*cust, "cust");
    // Parents go in before their children, so each arrival updates caches of ancestors already
    // present.
    mgr.noSyncAddObject(cust, "local");
    mgr.noSyncAddObject(job, "remote");
    mgr.noSyncAddObject(sub, "local");

    EXPECT_EQ(mgr.setForClass(ProxyClass::Customer)->size(), 3);
    EXPECT_EQ(mgr.names().size(), 3);
    EXPECT_EQ(mgr.lookupObjectWithManagedObjectID(store::ObjectId{1, 6}), job);
    EXPECT_EQ(mgr.lookupObjectOfClass(ProxyClass::Customer, 7), sub);
    EXPECT_EQ(mgr.lookupObjectOfClass(ProxyClass::Vendor, 7), nullptr);
    EXPECT_EQ(mgr.lookupObjectOfClass(ProxyClass::Customer, QVariant("Roof"), "name"), job);
    // Descendants reach through all levels: 7 has parent 6 and 6 has parent 5, so item 5 holds
    // both. The children checked below are the direct ones, here just 6.
    EXPECT_EQ(cust->descendants(), (QSet<EdListItem*>{job.get(), sub.get()}));
    EXPECT_EQ(job->descendants(), (QSet<EdListItem*>{sub.get()}));
    ASSERT_EQ(mgr.childrenForObject(*cust).size(), 1u);
    EXPECT_EQ(mgr.childrenForObject(*cust)[0], job);
    // The first add has no "cust" lines, as nothing lies below it yet. In the next two the
    // descendants pair is nested inside the manager's customers pair.
    EXPECT_EQ(log, (QStringList{"mgr will customers +1", "mgr did customers +1", "mgr will customers +1",
                                "cust will descendants +1", "cust did descendants +1", "mgr did customers +1",
                                "mgr will customers +1", "cust will descendants +1",
                                "cust did descendants +1", "mgr did customers +1"}));
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[1].name, "NOTIFY_OBJMGRITEMADDED");
    EXPECT_EQ(posted[1].item, job.get());
    EXPECT_EQ(posted[1].source, "remote");

    // Removing the job takes it and its whole subtree out of the customer's cache.
    log.clear();
    EXPECT_TRUE(mgr.noSyncRemoveObject(job, "local"));
    EXPECT_TRUE(cust->descendants().isEmpty());
    EXPECT_EQ(log, (QStringList{"mgr will customers -1", "cust will descendants -2",
                                "cust did descendants -2", "mgr did customers -1"}));
    EXPECT_EQ(mgr.lookupObjectWithManagedObjectID(store::ObjectId{1, 6}), nullptr);
    const size_t before = posted.size();
    // A second removal finds no member: it returns false and posts nothing.
    EXPECT_FALSE(mgr.noSyncRemoveObject(job, "local"));
    EXPECT_EQ(posted.size(), before);
    // Item ID 5 is in use, but by a customer; the class has to match as well, so customer 5 stays.
    EXPECT_FALSE(mgr.noSyncRemoveObject(name(ProxyClass::Vendor, 5, "Other class"), "local"));
    EXPECT_EQ(posted.size(), before);
    // An equal proxy (same item ID) stands for the member.
    EXPECT_TRUE(mgr.noSyncRemoveObject(name(ProxyClass::Customer, 5, "Copy"), "local"));
    // The notice carries the member the manager held, not the copy passed in.
    EXPECT_EQ(posted.back().item, cust.get());
    EXPECT_FALSE(mgr.names().contains(5));
}

TEST_F(ObjectsMgrTest, ReparentingAndRenamingSendTheirHierarchyNotices) {
    auto a = name(ProxyClass::TFAccount, 1, "Bank");
    auto b = name(ProxyClass::TFAccount, 2, "Savings");
    auto c = name(ProxyClass::TFAccount, 3, "Checking", 1);
    auto d = name(ProxyClass::TFAccount, 4, "Sub", 3);
    for (const auto& p : {a, b, c, d})
        mgr.noSyncAddObject(p, "local");
    // Watching starts after the adds, so the log begins with the move.
    watch(*a, "a");
    watch(*b, "b");
    watch(*c, "c");
    watch(*d, "d");

    // Item 3 moves from parent 1 to parent 2 and takes item 4 along, hence -2 and +2. All the
    // "will" notices come before the first "did".
    mgr.mutateObject(c, EdListItemRecord{2, {{"name", "Checking"}}}, "local");
    EXPECT_EQ(log, (QStringList{"a will descendants -2", "b will descendants +2", "c will ancestors",
                                "d will ancestors", "a did descendants -2", "b did descendants +2",
                                "c did ancestors", "d did ancestors"}));
    EXPECT_TRUE(a->descendants().isEmpty());
    EXPECT_EQ(b->descendants(), (QSet<EdListItem*>{c.get(), d.get()}));
    // Ancestors are listed from the nearest outwards.
    EXPECT_EQ(mgr.ancestorsForObject(*d), (std::vector<EdListItemPtr>{c, b}));

    log.clear();
    // The parent stays 2, so no hierarchy notices come. Item 4 is told of `pathName`, although its
    // own record did not change, because an ancestor was renamed.
    mgr.mutateObject(c, EdListItemRecord{2, {{"name", "Current"}}}, "remote");
    EXPECT_EQ(log, (QStringList{"c will name", "d will pathName", "c did name", "d did pathName"}));
    EXPECT_EQ(posted.back().name, "NOTIFY_OBJMGRITEMMUTATED");
    EXPECT_EQ(posted.back().source, "remote");
}

TEST_F(ObjectsMgrTest, RoutingAndStatistics) {
    EXPECT_EQ(ObjectsMgr::objectClassForEdlistType(2), ProxyClass::TFName);
    EXPECT_EQ(ObjectsMgr::objectClassForEdlistType(18), ProxyClass::TFPayItem);
    for (int none : {0, 5, 12, 17, 22})
        EXPECT_FALSE(ObjectsMgr::objectClassForEdlistType(none)) << none;
    EXPECT_EQ(ObjectsMgr::setKeyPathForClass(ProxyClass::TFClass), "projects");
    EXPECT_TRUE(ObjectsMgr::setKeyPathForClass(ProxyClass::TFName).isEmpty());
    // A class without a set of its own gives null, not an empty set.
    EXPECT_EQ(mgr.setForClass(ProxyClass::EdListItem), nullptr);

    auto stats = mgr.statsInfo();
    ASSERT_EQ(stats.size(), 16u);
    for (const auto& row : stats)
        EXPECT_EQ(row.value.toLongLong(), 0) << row.title.toStdString();
    EXPECT_EQ(stats[2].title, "\tCustomers:");
    QStringList told;
    // `told` is declared before this handle, so the lambda's reference stays valid until the
    // observation ends.
    auto statsWatch = mgr.observe("statsInfo", [&](Observable&, const QString&, ChangePhase ph) {
        told << (ph == ChangePhase::Will ? "will" : "did");
    });
    mgr.noSyncAddObject(name(ProxyClass::Vendor, 9, "Supplier"), "local");
    stats = mgr.statsInfo();
    // One vendor is counted in two rows, 1 and 3.
    EXPECT_EQ(stats[1].value.toLongLong(), 1);
    EXPECT_EQ(stats[3].value.toLongLong(), 1);
    // Counted sets tell the statistics' observers; a set it does not count does not.
    mgr.noSyncAddObject(name(ProxyClass::TFClass, 4, "East"), "local");
    mgr.noSyncRemoveObject(name(ProxyClass::Vendor, 9, "Supplier"), "local");
    EXPECT_EQ(told, (QStringList{"will", "did", "will", "did"}));
    EXPECT_EQ(ObjectsMgr::contactsEntityNames().size(), 6);
}

TEST_F(ObjectsMgrTest, TypeChangeReplacesTheProxyAndNoticesArriveOnALaterPass) {
    auto cust = name(ProxyClass::Customer, 5, "Acme");
    mgr.addObject(cust, "local");
    // Drops the notice of the add, so that the list below holds just those of the type change.
    posted.clear();
    EdListItemRecord asVendor{0, {{"name", "Acme"}, {"type", 2}}};
    // The new proxy keeps item ID 5 and store ID {1, 5}; the lookups by either must now give it
    // instead of the customer.
    auto vendor = mgr.changeNameType(cust, ProxyClass::Vendor, asVendor, "remote");
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->itemID(), 5);
    EXPECT_TRUE(mgr.setForClass(ProxyClass::Customer)->isEmpty());
    EXPECT_EQ(mgr.lookupObjectOfClass(ProxyClass::Vendor, 5), vendor);
    EXPECT_EQ(mgr.names().value(5), vendor);
    EXPECT_EQ(mgr.lookupObjectWithManagedObjectID(store::ObjectId{1, 5}), vendor);
    QStringList order;
    for (const auto& p : posted)
        order << p.name;
    EXPECT_EQ(order, (QStringList{"NOTIFY_OBJMGRITEMDELETED", "NOTIFY_OBJMGRITEMADDED",
                                  "NOTIFY_OBJMGRITEMMUTATED"}));

    QStringList delivered;
    ObjectsMgr queued(ObjectsMgr::queuedPoster(
        [&](const QString& n, const EdListItemPtr&, const QString& s) { delivered << n + "/" + s; }));
    queued.addObject(name(ProxyClass::TFItem, 3, "Widget"), "local");
    // The queued poster delivers nothing during the call; the notice arrives when events are
    // processed.
    EXPECT_TRUE(delivered.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, QStringList{"NOTIFY_OBJMGRITEMADDED/local"});
}

namespace {
struct FakeList : EdListItemSource {
    bool isDeleted(qint16 id) const override { return deleted.contains(id); }
    // An ID without an entry gives a default record, as QHash::value does.
    EdListItemRecord element(qint16 id) const override { return elements.value(id); }
    std::optional<ProxyClass> itemProxyClassForType(int type) const override {
        return type == 2 ? ProxyClass::Vendor : ProxyClass::Customer;
    }
    QSet<qint16> deleted;
    QHash<qint16, EdListItemRecord> elements;
};
} // namespace

TEST_F(ObjectsMgrTest, ItemUpdatesAddMutateRetypeAndRemove) {
    int doc = 0, otherDoc = 0;
    // The document serves as an identity here, so the address of an int is enough.
    mgr.setDocument(&doc);
    FakeList list;
    list.elements.insert(5, EdListItemRecord{0, {{"name", "Acme"}, {"type", 1}}});
    auto fresh = std::make_shared<EdListItem>(ProxyClass::Customer, 5, store::ObjectId{1, 5});

    // An update for another document records its source but adds and posts nothing.
    mgr.handleUpdate(fresh, &otherDoc, "remote", &list);
    EXPECT_EQ(mgr.lastUpdateSource(), "remote");
    EXPECT_TRUE(posted.empty());

    mgr.handleUpdate(fresh, &doc, "local", &list); // no record yet: added
    EXPECT_EQ(mgr.lookupObjectOfClass(ProxyClass::Customer, 5), fresh);
    list.elements[5].values["name"] = "Acme Ltd";
    // The values are taken from the list again, and the existing proxy is changed in place:
    // `fresh` itself shows the new name.
    mgr.handleUpdate(fresh, &doc, "local", &list);
    EXPECT_EQ(fresh->value("name"), "Acme Ltd");
    EXPECT_EQ(posted.back().name, "NOTIFY_OBJMGRITEMMUTATED");

    list.elements[5].values["type"] = 2; // became a vendor
    // Type 2 maps to Vendor while the member is a Customer, so the proxy is replaced rather than
    // changed.
    mgr.handleUpdate(fresh, &doc, "remote", &list);
    auto vendor = mgr.lookupObjectOfClass(ProxyClass::Vendor, 5);
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->value("type"), 2);
    EXPECT_EQ(mgr.lookupObjectOfClass(ProxyClass::Customer, 5), nullptr);

    list.deleted.insert(5);
    // `elements` still has a record for 5; the deleted flag takes precedence over it.
    mgr.handleUpdate(vendor, &doc, "local", &list);
    EXPECT_TRUE(mgr.names().isEmpty());
    EXPECT_EQ(posted.back().name, "NOTIFY_OBJMGRITEMDELETED");
}
