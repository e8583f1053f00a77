#include "ListFixtures.h"

#include <QSet>

#include <algorithm>
#include <random>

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

// The chunked index against a plain array: every step of a random run of writes, moves, block moves,
// resizes and range copies leaves the same entries, and finding a number gives the array's first place.
TEST(EdListOrderTest, RandomStepsAnswerAsAPlainArrayDoes) {
    std::mt19937 rng(5);
    const auto pick = [&rng](size_t n) {
        return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng));
    };
    std::vector<int16_t> plain(2000);
    for (size_t p = 0; p < plain.size(); ++p) {
        plain[p] = int16_t(p);
    }
    EdListOrder order(plain);
    EdListOrder copy = order; // shares every chunk until one side changes
    for (int step = 0; step < 4000; ++step) {
        const size_t n = plain.size();
        const size_t a = pick(n);
        const size_t b = pick(n);
        switch (step % 6) {
        case 0: // a number written twice, or one that leaves
            plain[a] = int16_t(pick(2100));
            order[a] = plain[a];
            break;
        case 1:
            order.move(a, b);
            if (a < b) {
                std::rotate(plain.begin() + qsizetype(a), plain.begin() + qsizetype(a) + 1,
                            plain.begin() + qsizetype(b) + 1);
            } else {
                std::rotate(plain.begin() + qsizetype(b), plain.begin() + qsizetype(a),
                            plain.begin() + qsizetype(a) + 1);
            }
            break;
        case 2: {
            const size_t first = std::min(a, b);
            const size_t last = std::max(a, b) + 1;
            const size_t middle = first + pick(last - first);
            order.rotate(first, middle, last);
            std::rotate(plain.begin() + qsizetype(first), plain.begin() + qsizetype(middle),
                        plain.begin() + qsizetype(last));
            break;
        }
        case 3: { // grows and shrinks across chunk limits
            const size_t size = 1500 + pick(1200);
            order.resize(size, 0);
            plain.resize(size, 0);
            break;
        }
        case 4: {
            const std::vector<int16_t> before = copy;
            copy.resize(order.size(), 0);
            copy.copyRange(order, std::min(a, b), std::max(a, b) + 1);
            std::vector<int16_t> expected = before;
            expected.resize(order.size(), 0);
            std::copy(plain.begin() + qsizetype(std::min(a, b)),
                      plain.begin() + qsizetype(std::max(a, b)) + 1,
                      expected.begin() + qsizetype(std::min(a, b)));
            ASSERT_EQ(copy, expected) << "copy at step " << step;
            // The copy's own map of numbers follows the entries written into it.
            for (int k = 0; k < 8; ++k) {
                const auto rec = int16_t(pick(2100));
                const auto hit = std::find(expected.begin(), expected.end(), rec);
                ASSERT_EQ(copy.find(rec), size_t(hit - expected.begin()))
                    << rec << " in the copy at step " << step;
            }
            break;
        }
        default:
            copy.copyRange(order, 0, order.size()); // whole chunks taken over
            break;
        }
        ASSERT_EQ(order.size(), plain.size());
        ASSERT_EQ(order, plain) << "step " << step;
        for (int k = 0; k < 8; ++k) {
            const auto rec = int16_t(pick(2100));
            const size_t first = pick(plain.size());
            const auto hit = std::find(plain.begin() + qsizetype(first), plain.end(), rec);
            ASSERT_EQ(order.find(rec, first), size_t(hit - plain.begin())) << rec << " at step " << step;
        }
    }
    EXPECT_GT(order.chunkCount(), plain.size() / EdListOrder::chunkLimit());
}

// A larger tree written through the store: new entries, renames that move whole blocks, moves to other
// parents and deletes. After every save the list answers as if it had been sorted from scratch: the
// tree order, the index by name, the display index, the position of every number and type-ahead.
TEST_F(ListCompany, RandomWritesGiveTheAnswersOfAFullSort) {
    std::mt19937 rng(3);
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Names are unique, so that the order never rests on how ties fall; they share short prefixes.
    QSet<QString> taken;
    const auto randomName = [&] {
        for (;;) {
            QString s;
            for (int i = 0; i < 5; ++i) {
                s += QLatin1Char(char('a' + pick(i < 2 ? 3 : 26)));
            }
            if (!taken.contains(s)) {
                taken.insert(s);
                return s;
            }
        }
    };
    std::vector<Proj> seed;
    for (int i = 1; i <= 1200; ++i) {
        const bool top = i % 6 == 1;
        seed.push_back(Named<Proj>(randomName(), top ? 0 : int16_t(i - 1 - (i - 1) % 6 + 1), top ? 0 : 1));
    }
    Seed<TestClassList>(seed);
    Open();
    EdListType* classes = Classes();
    auto edit = store.newConnection();
    const auto liveTop = [&] {
        for (;;) {
            const auto r = int16_t(1 + pick(classes->fileCount));
            const auto* e = classes->GetElement(r);
            if (!e->GetDeleted() && e->GetParent() == 0) {
                return r;
            }
        }
    };
    for (int step = 0; step < 300; ++step) {
        edit->beginTransaction();
        const int kind = step % 5;
        if (kind == 0 || kind == 1) { // a new top-level entry or a new child
            const int16_t parent = kind == 1 ? liveTop() : int16_t(0);
            ASSERT_GT(EdListWriteElement(edit.get(), classes, 0, 0,
                                         Named<Proj>(randomName(), parent, parent ? 1 : 0)),
                      0);
        } else if (kind == 2 || kind == 3) { // a parent renamed: its block moves
            const int16_t rec = liveTop();
            Proj p = *static_cast<const Proj*>(classes->GetElement(rec));
            p.name = randomName();
            ASSERT_GT(EdListWriteElement(edit.get(), classes, 0, rec, p), 0);
        } else { // a childless entry deleted
            int16_t rec = 0;
            while (rec == 0) {
                const auto r = int16_t(1 + pick(classes->fileCount));
                const int16_t at = EdListItemToIndex(classes, r, kEdListMainIndex);
                if (at > 0 && EdListGetChildCount(nullptr, classes, at, true) == 0) {
                    rec = r;
                }
            }
            ASSERT_TRUE(EdListDeleteElement(edit.get(), classes, 0, rec));
        }
        ASSERT_TRUE(edit->endTransaction(true));

        const QStringList placed = Order(classes);
        const QStringList byName = Order(classes, 2);
        const std::vector<int16_t> positions = [&] {
            std::vector<int16_t> out;
            for (int16_t r = 1; r <= classes->fileCount; ++r) {
                out.push_back(EdListItemToIndex(classes, r, kEdListMainIndex));
            }
            return out;
        }();
        const QString prefix = randomName().left(2);
        int16_t typedLength = 0;
        const int16_t typed = EdListTypefillStringToItem(classes, 0, prefix, 0, &typedLength);
        ASSERT_EQ(Order(classes, kEdListDisplayIndex), placed) << "step " << step;

        EdListResortMainIndex(nullptr, classes);
        EdListSortIndex(classes, 2);
        CopyIndex(classes, 0);
        ASSERT_EQ(Order(classes), placed) << "step " << step;
        ASSERT_EQ(Order(classes, 2), byName) << "step " << step;
        // Each number's first place in the sorted index, 0 for none: read in one walk from the end.
        const auto& main = classes->Index(kEdListMainIndex);
        std::vector<int16_t> sortedAt(size_t(classes->fileCount) + 1, 0);
        for (int16_t i = classes->count; i >= 1; --i)
            if (const int16_t r = main[i]; r >= 1 && r <= classes->fileCount)
                sortedAt[size_t(r)] = i;
        for (int16_t r = 1; r <= classes->fileCount; ++r) {
            ASSERT_EQ(positions[size_t(r - 1)], sortedAt[size_t(r)]) << r << " at step " << step;
        }
        int16_t resortedLength = 0;
        EXPECT_EQ(EdListTypefillStringToItem(classes, 0, prefix, 0, &resortedLength), typed)
            << prefix.toStdString();
        EXPECT_EQ(resortedLength, typedLength);
    }
    ExpectTreeInvariants(classes);
}
