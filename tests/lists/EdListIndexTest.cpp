#include "ListFixtures.h"

namespace {

// A small tree of classes, stored in an order unlike the sorted one (record numbers in brackets):
//   Admin(1)  Sales(2): East(3): Boston(5), Albany(6)   Sales: West(4)   Zeta(7)   Sales: East: Albany:
//   Old(8)
std::vector<Proj> ClassTree() {
    return {Named<Proj>("Admin"),      Named<Proj>("Sales"),        Named<Proj>("East", 2, 1),
            Named<Proj>("West", 2, 1), Named<Proj>("Boston", 3, 2), Named<Proj>("albany", 3, 2),
            Named<Proj>("Zeta"),       Named<Proj>("Old", 6, 3)};
}

} // namespace

TEST_F(ListCompany, LoadPutsEachParentBeforeItsSortedDescendants) {
    Seed<TestClassList>(ClassTree());
    Open();
    EdListType* classes = Classes();
    EXPECT_EQ(Order(classes),
              (QStringList{"Admin", "Sales", "Sales:East", "Sales:East:albany", "Sales:East:albany:Old",
                           "Sales:East:Boston", "Sales:West", "Zeta"}));
    ExpectTreeInvariants(classes);
    // Index 2 sorts by own name without hierarchy.
    EXPECT_EQ(EdListItemToNSString(classes, EdListIndexToItem(classes, 1, 2)), "Admin");
    EXPECT_EQ(EdListItemToNSString(classes, EdListIndexToItem(classes, 2, 2)), "Sales:East:albany");
    EXPECT_EQ(EdListGetChildCount(nullptr, classes, 2, false), 5);
    EXPECT_TRUE(EdListIsChild(classes, 2, 8, false));
    EXPECT_FALSE(EdListIsChild(classes, 3, 4, false));
    EXPECT_EQ(EdListGetParentRoot(classes, 0, 8), 2);
    EXPECT_TRUE(EdListItemIsChild(classes, 0, 3, 8));
    EXPECT_EQ(GetParentName(QStringLiteral("Sales:East:Boston")), "Sales:East");
    EXPECT_EQ(EdListGetUnqualifiedName(QStringLiteral("Sales:East:Boston")), "Boston");
    EXPECT_EQ(EdListGetUnqualifiedName(QStringLiteral("Boston")), "Boston");
}

TEST_F(ListCompany, BrokenParentLinksInTheStoreStillGiveAWholeTree) {
    // 2 names a parent that does not exist; 3 and 4 are each other's parents.
    Seed<TestClassList>(std::vector<Proj>{Named<Proj>("Top"), Named<Proj>("Orphan", 99, 1),
                                          Named<Proj>("LoopA", 4, 1), Named<Proj>("LoopB", 3, 1)});
    Open();
    EXPECT_EQ(Classes()->count, 4);
    ExpectTreeInvariants(Classes());
}

TEST_F(ListCompany, SubLevelDepthLimit) {
    Seed<TestClassList>(ClassTree());
    Open();
    EdListType* classes = Classes();
    EXPECT_TRUE(EdListSubLevelTooDeep(classes, 0, 5));
    EXPECT_FALSE(EdListSubLevelTooDeep(classes, 0, 4));
    // The Sales block is three levels deep below Sales: it fits at level 1, not at level 2.
    EXPECT_FALSE(EdListSubLevelTooDeep(classes, 2, 1));
    EXPECT_TRUE(EdListSubLevelTooDeep(classes, 2, 2));
}

TEST_F(ListCompany, MovingAParentTakesItsWholeBlockAlong) {
    Seed<TestClassList>(ClassTree());
    Open();
    EdListType* classes = Classes();
    // East (position 3, block East..Boston) goes under Zeta (the last position) as its child.
    const int16_t from = EdListItemToIndex(classes, 3, 1);
    const int16_t newPos = EdListChangeItemPosition(nullptr, classes, 0, from, classes->count, 1, false);
    EXPECT_EQ(Order(classes), (QStringList{"Admin", "Sales", "Sales:West", "Zeta", "Zeta:East",
                                           "Zeta:East:albany", "Zeta:East:albany:Old", "Zeta:East:Boston"}));
    EXPECT_EQ(newPos, 5);
    EXPECT_EQ(EdListGetSubLevel(nullptr, classes, 3), 1);
    EXPECT_EQ(EdListGetSubLevel(nullptr, classes, 8), 3);
    ExpectTreeInvariants(classes);
}

TEST_F(ListCompany, ViewsOfTheNamesListAndTheirBoundaries) {
    // Customers (type 0) with a job, vendors (1), no employees (2), other names (3).
    Seed<TestNameList>(std::vector<Name>{NameOfType("Kite Co", 0), NameOfType("Acme", 0),
                                         NameOfType("Pipes", 1), NameOfType("Bolt", 1),
                                         NameOfType("Roof job", 0, 2, 1), NameOfType("Zed", 3)});
    Open();
    EdListType* names = Names();
    EXPECT_EQ(Order(names), (QStringList{"Acme", "Acme:Roof job", "Kite Co", "Bolt", "Pipes", "Zed"}));
    EXPECT_EQ(EdListFirstInView(names, 1), 0);
    EXPECT_EQ(EdListLastInView(names, 1), 3);
    EXPECT_EQ(EdListFirstInView(names, 2), 3);
    EXPECT_EQ(EdListLastInView(names, 2), 5);
    EXPECT_EQ(EdListViewSize(names, 3), 0); // no employees
    EXPECT_EQ(EdListFirstInView(names, 3), EdListLastInView(names, 3));
    EXPECT_EQ(EdListViewSize(names, 4), 1);
    EXPECT_EQ(EdListIndexToView(names, 5, 2), 2);
    EXPECT_EQ(EdListViewToIndex(names, 2, 2, false), 5);
    // Offsetting stays inside the view.
    EXPECT_EQ(EdListOffsetItem(names, 2, 5, 1, true), 0);
    EXPECT_EQ(EdListOffsetItem(names, 2, 5, 1, false), 5);
    EXPECT_EQ(EdListOffsetItem(names, 2, 4, 5, false), 5);
    EXPECT_EQ(EdListOffsetItem(names, 0, 1, 2, false), 3);
}

TEST_F(ListCompany, ViewsThatHideInactiveEntriesSkipThemInRowsAndCounts) {
    Seed<TestShipList>(
        std::vector<Ship>{Named<Ship>("Air"), Named<Ship>("Bike"), Named<Ship>("Cart"), Named<Ship>("Dray")});
    Open();
    EdListType* ships = Ships();
    ships->GetElement(2)->SetIsHidden(true); // Bike
    // Not filtered: every entry is a row.
    EXPECT_EQ(EdListIndexToNSString(ships, 0, 2, 0, true), "Bike");
    EXPECT_EQ(EdListFindItemInFilteredIndex(ships, 3, kEdListDisplayIndex, false), 3);

    ships->View(0)->hidesInactive = true;
    EXPECT_EQ(EdListIndexToNSString(ships, 0, 2, 0, true), "Cart");
    EXPECT_EQ(EdListIndexToNSString(ships, 0, 2, 0, false), "Bike"); // rows of all entries when asked
    EXPECT_EQ(EdListViewToIndex(ships, 3, 0, true), 4);
    EXPECT_EQ(EdListFindItemInFilteredIndex(ships, 3, kEdListDisplayIndex, true), 2);
    EXPECT_EQ(EdListFindItemInFilteredIndex(ships, 2, kEdListDisplayIndex, true), 0);
    EXPECT_FALSE(EdListIsIndexActive(ships, 2, kEdListDisplayIndex));
    EXPECT_TRUE(EdListIsItemActive(nullptr, ships, 3));
    // Type-select passes over the hidden entry too: "B" finds nothing, "C" is row 2.
    EXPECT_EQ(EdListSearchKey(ships, 0, 'b', 1000), 0);
    EXPECT_EQ(EdListSearchKey(ships, 0, 'c', 2000), 2);
}

TEST_F(ListCompany, ItemInViewRefusesAStaleDeleteCount) {
    Seed<TestNameList>(std::vector<Name>{NameOfType("Acme", 0), NameOfType("Bolt", 1)});
    Open();
    EdListType* names = Names();
    EXPECT_TRUE(EdListItemInView(names, 1, 1, 0));
    EXPECT_FALSE(EdListItemInView(names, 2, 1, 0)); // Acme is no vendor
    names->GetElement(1)->SetDelCount(1);           // the number was reused since the reference was made
    EXPECT_FALSE(EdListItemInView(names, 1, 1, 0));
    EXPECT_TRUE(EdListItemInView(nullptr, 1, 1, 0));
}

TEST_F(ListCompany, ResortingOneViewOfTheNamesListLeavesTheOthersAlone) {
    Seed<TestNameList>(std::vector<Name>{NameOfType("Acme", 0), NameOfType("Kite", 0), NameOfType("Bolt", 1),
                                         NameOfType("Pipes", 1)});
    Open();
    EdListType* names = Names();
    // Hand-made orders in both views.
    EdListReorderIndex(names, 1, 1, 2); // Kite, Acme
    EdListReorderIndex(names, 3, 1, 4); // Pipes, Bolt
    alerts.answer(1);
    ASSERT_TRUE(EdListUserResort(nullptr, names, 2, true, nullptr));
    EXPECT_EQ(Order(names), (QStringList{"Kite", "Acme", "Bolt", "Pipes"}));
    EXPECT_EQ(alerts.shown.size(), 1);

    alerts.answer(2); // cancelled
    EXPECT_FALSE(EdListUserResort(nullptr, names, 0, true, nullptr));
    EXPECT_EQ(Order(names), (QStringList{"Kite", "Acme", "Bolt", "Pipes"}));
}

TEST_F(ListCompany, FullNamesAndTheirCache) {
    Seed<TestClassList>(ClassTree());
    Open();
    EdListType* classes = Classes();
    EXPECT_EQ(EdListItemToNSString(classes, 8), "Sales:East:albany:Old");
    EXPECT_EQ(EdListItemToNSString(classes, -1), "");
    EXPECT_EQ(EdListFullPath2ItemID(classes, QStringLiteral("Sales:East:albany:Old"), 0), 8);
    // Not in the cache as typed: the exact search still finds it, case aside.
    EXPECT_EQ(EdListFullPath2ItemID(classes, QStringLiteral("sales:east:BOSTON"), 0), 5);
    EXPECT_EQ(EdListFullPath2ItemID(classes, QStringLiteral("Sales:North"), 0), -1);
    EXPECT_LT(EdListCompare(classes, 1, 2), 0);
    EXPECT_EQ(EdListCompare(classes, 2, 2), 0);
}

TEST_F(ListCompany, PlacingEntriesOneByOneGivesTheOrderOfAFullSort) {
    Seed<TestClassList>(ClassTree());
    Open();
    EdListType* classes = Classes();
    // Each step writes one entry (0 = a new one): its name, parent and level. Renames move an entry and
    // its block among its siblings; leaves also move to other parents.
    struct Step {
        int32_t rec;
        const char* name;
        int16_t parent;
        uint8_t level;
    };
    const Step steps[] = {
        {0, "Middle", 0, 0}, {0, "Central", 2, 1}, {0, "Aaron", 3, 2}, {0, "Zulu", 3, 2},
        {0, "Zz", 0, 0},     {0, "A", 0, 0},       {1, "Yard", 0, 0},  {5, "Able", 3, 2},
        {3, "Zorro", 2, 1},  {4, "East", 7, 1},    {2, "Blue", 0, 0},  {5, "Beta", 4, 2},
        {9, "Lone", 0, 0},   {8, "Old", 5, 3},     {0, "Kilo", 4, 2},  {4, "Alpha", 7, 1},
    };
    auto edit = store.newConnection();
    for (const Step& s : steps) {
        edit->beginTransaction();
        ASSERT_GT(EdListWriteElement(edit.get(), classes, 0, s.rec, Named<Proj>(s.name, s.parent, s.level)),
                  0)
            << s.name;
        ASSERT_TRUE(edit->endTransaction(true));
        ExpectTreeInvariants(classes);
        const QStringList placed = Order(classes);
        std::vector<int16_t> positions;
        for (int16_t r = 1; r <= classes->fileCount; ++r) {
            positions.push_back(EdListItemToIndex(classes, r, kEdListMainIndex));
        }
        EdListResortMainIndex(nullptr, classes);
        EXPECT_EQ(placed, Order(classes)) << "after writing " << s.name;
        // The position map followed every move.
        for (int16_t r = 1; r <= classes->fileCount; ++r) {
            EXPECT_EQ(positions[size_t(r - 1)], EdListItemToIndex(classes, r, kEdListMainIndex)) << r;
        }
    }
}
