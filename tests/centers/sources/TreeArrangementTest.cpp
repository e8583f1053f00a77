/*
 * Checks how a flat list of entries becomes a tree of nodes and how that tree is then sorted. The
 * fixture holds the entries and hands ProxyFilterController a function that finds parents among
 * them; arrangeObjects builds the nodes, and TreeArrangementController reorders them in place. The
 * tests compare the result as one line of text and ask for single nodes by entry pointer.
 * Arranging has to come before sorting, and it replaces the nodes, so they are looked up again
 * afterwards.
 */
#include "centers/sources/TreeArrangement.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace centers;
using objects::EdListItemRecord;
using objects::ProxyClass;

namespace {

// Classes by record number with their parents, found without a company: Sales(1): East(2): Boston(3);
// Admin(4); Sales: West(5).
class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        add(1, "Sales", 0);
        add(2, "East", 1);
        add(3, "Boston", 2);
        add(4, "Admin", 0);
        add(5, "West", 1);
    }
    // Parent 0 marks a top entry, since no entry is stored under 0. Adding a number again replaces
    // its entry.
    void add(qint16 id, const char* name, qint16 parent) {
        entries[id] =
            std::make_shared<EdListItem>(ProxyClass::TFClass, id, store::ObjectId{},
                                         EdListItemRecord{parent, {{"name", QString::fromUtf8(name)}}});
    }
    // Keeps the order of the numbers given, which the flat mode and sorting tests depend on. at()
    // throws on a number that was never added.
    std::vector<EdListItemPtr> pick(std::initializer_list<int> ids) {
        std::vector<EdListItemPtr> out;
        for (int id : ids)
            out.push_back(entries.at(id));
        return out;
    }
    // Looks in all entries, not just the picked ones; this is how a parent that was filtered out
    // can still be found. The function holds this, so it must not outlive the fixture.
    ProxyFilterController::ParentOf parentOf() {
        return [this](const EdListItem& e) -> EdListItemPtr {
            const auto it = entries.find(e.parentItemID());
            return it == entries.end() ? nullptr : it->second;
        };
    }
    // The tree as "name(child, ...)" in node order.
    static QString outline(const std::vector<ObjectFilterProxy*>& level) {
        QStringList parts;
        for (const ObjectFilterProxy* n : level) {
            QString s = n->valueForKey("name").toString();
            if (!n->isLeaf())
                s += "(" + outline(n->childNodes()) + ")";
            parts << s;
        }
        return parts.join(", ");
    }
    // Keeps the entries alive through a test. The raw pointers passed to nodeFor come from here.
    std::map<int, EdListItemPtr> entries;
};

TEST_F(Tree, AFilteredOutParentIsShownInTreeModeAndAbsentInFlatMode) {
    ProxyFilterController proxies(parentOf());
    // Only Boston passes the window's filters: it still hangs under its real parents.
    outline(proxies.arrangeObjects(pick({3, 4})));
    // Boston brings in East and from there Sales, though neither was picked. Admin has no parent
    // and stays on top.
    EXPECT_EQ(outline(proxies.topLevel()), "Sales(East(Boston)), Admin");
    EXPECT_EQ(proxies.nodeFor(entries[3].get())->parentNode(), proxies.nodeFor(entries[2].get()));
    EXPECT_EQ(proxies.nodeFor(entries[2].get())->indexInParent(), 0);
    EXPECT_TRUE(proxies.nodeFor(entries[1].get()));

    EXPECT_TRUE(proxies.setFlatMode(true));
    // The result tells whether the mode changed, so setting the same mode again gives false.
    EXPECT_FALSE(proxies.setFlatMode(true));
    // The new mode is put to use by arranging again.
    proxies.arrangeObjects(pick({3, 4}));
    EXPECT_EQ(outline(proxies.topLevel()), "Boston, Admin");
    EXPECT_FALSE(proxies.nodeFor(entries[1].get())) << "nodes are made anew at every arrangement";
    // An empty pick gives an empty result, with no nodes kept from the arrangement before.
    EXPECT_TRUE(proxies.arrangeObjects({}).empty());
}

TEST_F(Tree, SortsEveryLevelWithTiesByRecordNumber) {
    add(6, "east", 1); // equal to East under a case-blind comparison, after it by record number
    store::registerCollation("treeTestNoCase", [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive);
    });
    ProxyFilterController proxies(parentOf());
    TreeArrangementController sorter("name", "pathName");
    EXPECT_TRUE(sorter.manualSortModeSelected());
    // Without a company every place is the same: the user's order falls back on record numbers.
    proxies.arrangeObjects(pick({6, 5, 4, 3, 2, 1}));
    sorter.arrangeObjects(proxies);
    // The entries went in from 6 down to 1, so this order comes from the sorter: 2, 5, 6 under
    // Sales, and 1 before 4 on top.
    EXPECT_EQ(outline(proxies.topLevel()), "Sales(East(Boston), West, east), Admin");

    sorter.setManualSortModeSelected(false, {"name", true, "treeTestNoCase"});
    EXPECT_FALSE(sorter.manualSortModeSelected());
    sorter.arrangeObjects(proxies);
    EXPECT_EQ(outline(proxies.topLevel()), "Admin, Sales(East(Boston), east, West)");
    // Asks for the node and its index at each call, so it shows the order at that moment.
    const auto row = [&](int id) { return proxies.nodeFor(entries[id].get())->indexInParent(); };
    EXPECT_EQ(row(4), 0);
    EXPECT_EQ(row(5), 2);

    // Rows read before a re-sort follow the new order.
    sorter.setSortDescriptors({{"name", false, "treeTestNoCase"}});
    sorter.arrangeObjects(proxies);
    // Descending turns the names round but not the ties: East (2) still precedes east (6).
    EXPECT_EQ(outline(proxies.topLevel()), "Sales(West, East(Boston), east), Admin");
    EXPECT_EQ(row(4), 1);
    EXPECT_EQ(row(5), 0);
    EXPECT_EQ(row(6), 2);
    EXPECT_EQ(row(1), 0);
}

TEST_F(Tree, FlatModeSortsByTheFlatNameKeyOutOfManualOrderOnly) {
    TreeArrangementController sorter("name", "pathName");
    // Manual order is the same in both modes.
    EXPECT_EQ(sorter.effectiveDescriptors(true).front().keyPath, kManualSortIndexKey);
    sorter.setSortDescriptors({{"itemID", false, {}}, {"name", false, "localized"}});
    // In flat mode the name key is swapped for pathName wherever it stands, keeping its direction
    // and comparison; itemID passes through untouched.
    const auto flat = sorter.effectiveDescriptors(true);
    ASSERT_EQ(flat.size(), 2);
    EXPECT_EQ(flat[0].keyPath, "itemID");
    EXPECT_EQ(flat[1].keyPath, "pathName");
    EXPECT_FALSE(flat[1].ascending);
    EXPECT_EQ(flat[1].comparison, "localized");
    EXPECT_EQ(sorter.effectiveDescriptors(false)[1].keyPath, "name");
    // Leaving manual order gives the column's own descriptor.
    sorter.setManualSortModeSelected(true, {});
    sorter.setManualSortModeSelected(false, {"dueDays", true, {}});
    // The descriptor given on leaving manual order replaces the two set earlier instead of joining
    // them.
    ASSERT_EQ(sorter.sortDescriptors().size(), 1);
    EXPECT_EQ(sorter.sortDescriptors().front().keyPath, "dueDays");
}

TEST_F(Tree, AParentChainThatLoopsStillGivesATree) {
    add(7, "Loop", 8);
    add(8, "Back", 7);
    ProxyFilterController proxies(parentOf());
    proxies.arrangeObjects(pick({7}));
    // Loop (7) names Back (8) as parent and Back names Loop. Starting from 7, Back is added above
    // it, and the way back to 7 is not followed, so Back becomes the top.
    EXPECT_EQ(outline(proxies.topLevel()), "Back(Loop)");
    proxies.arrangeObjects(pick({7, 8}));
    // With both picked there is still a single top node; which of the two it is stays open here.
    EXPECT_EQ(proxies.topLevel().size(), 1u);
}

} // namespace
