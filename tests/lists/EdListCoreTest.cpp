/*
 * Tests the list engine's bookkeeping apart from tree sorting: record numbers and their reuse,
 * edit buffers, the making and freeing of a document's lists, and the stored custom fields. The
 * fixture tests put entries in a store first and then call Open(), which loads the lists from it,
 * so entries added to the store later would not be in the loaded lists. The plain tests build a
 * list by hand and call EdListInit before they touch its views. Record numbers and index positions
 * both start at 1, which is why 0 and -1 can stand for no entry.
 */
#include "ListFixtures.h"

#include "core/base/StartUp.h"

// ---- Elements, record numbers, delete counts ----

TEST_F(ListCompany, ElementOfAnUnusedNumberIsADeletedDefaultAndGrowsTheElements) {
    Seed<TestShipList>(std::vector<Ship>{Named<Ship>("Air"), Named<Ship>("Road")});
    Open();
    EdListType* ships = Ships();
    // Asking for an element is not a pure read: the two ships use numbers 1 and 2, and this call
    // makes room up to 500.
    EdListItemHdrType* e = ships->GetElement(500);
    EXPECT_TRUE(e->GetDeleted());
    EXPECT_EQ(e->recNum, 500);
    // Slot 0 counts too, so number 500 needs at least 501 slots.
    EXPECT_GE(ships->GetElementsSize(), 501);
    // Having an element does not make a number valid; one that is marked deleted is still refused.
    EXPECT_FALSE(EdListValidItem(ships, 500));
    EXPECT_TRUE(EdListValidItem(ships, 2));
    // Positions run from 1 to the count of 2, so 0 and 3 are the nearest misses on either side.
    EXPECT_EQ(EdListIndexToItem(ships, 0, 1), -1);
    EXPECT_EQ(EdListIndexToItem(ships, 3, 1), -1);
    EXPECT_EQ(EdListGetParent(nullptr, ships, 1), 0); // a flat list has no parents
    EXPECT_FALSE(EdListItemIsChild(ships, 0, 0, 1));
    EXPECT_FALSE(EdListItemIsChild(ships, 0, 1, 0));
}

TEST_F(ListCompany, FreeNumbersAreHandedOutLowestFirstAndIncludeThoseAboveTheHighest) {
    // Numbers 1 and 3 are used: 2 is a gap, then 4, 5 ... follow; 0 is never handed out.
    TestShipList prototype;
    store.put(prototype, 1, Named<Ship>("Air"));
    store.put(prototype, 3, Named<Ship>("Sea"));
    Open();
    // Each call uses up the number it returns, although no entry is written in between; asking
    // again gives 4, not 2.
    EXPECT_EQ(EdListGetFreeRecNum(QStringLiteral("shipTypes")), 2);
    EXPECT_EQ(EdListGetFreeRecNum(QStringLiteral("shipTypes")), 4);
    EXPECT_EQ(EdListGetFreeRecNum(QStringLiteral("shipTypes")), 5);
    // 0 belongs to no entry, so it can signal that the entity is unknown.
    EXPECT_EQ(EdListGetFreeRecNum(QStringLiteral("noSuchEntity")), 0);
    EXPECT_EQ(EdListGetDelCountForRecNum(7, QStringLiteral("noSuchEntity")), 0);
}

TEST_F(ListCompany, DeleteCountOfAReusedNumberIsKeptUpToTheHighestNumberInUse) {
    // Five entries, number 2 deleted twice before and reused: its count counts although the live count
    // (4 after another delete) is below the number asked about.
    TestShipList prototype;
    for (int n = 1; n <= 5; ++n) {
        Ship s = Named<Ship>(QStringLiteral("S%1").arg(n));
        // Only number 5 starts with a count, so a 2 read back later can come from no other entry.
        s.delCount = n == 5 ? 2 : 0;
        store.put(prototype, n, s);
    }
    Open();
    auto c = store.newConnection();
    // Removes number 1, which leaves four live entries while 5 remains the highest number. A limit
    // taken from the live count would wrongly answer 0 for number 5.
    ASSERT_TRUE(EdListDeleteElement(c.get(), Ships(), 0, 1));
    EXPECT_EQ(Ships()->count, 4);
    EXPECT_EQ(EdListGetDelCount(nullptr, Ships(), 5), 2);
    EXPECT_EQ(EdListGetDelCount(nullptr, Ships(), 6), 0);
    // The delete itself raised this count from 0 to 1, which tells old references to number 1 from
    // a later entry that takes the number over.
    EXPECT_EQ(EdListGetDelCountForRecNum(1, QStringLiteral("shipTypes")), 1);
}

TEST(EdListTemplate, EditBufferEqualityAndFree) {
    TestShipList list;
    std::unique_ptr<EdListViewEditBase> a(list.MakeNewEditItem(nullptr));
    EXPECT_TRUE(list.ItemsAreEqual(a.get(), a.get()));
    EXPECT_FALSE(list.ItemsAreEqual(a.get(), nullptr));
    EXPECT_TRUE(list.ItemsAreEqual(nullptr, nullptr));
    static_cast<NameOnlyEdit*>(a.get())->name = QStringLiteral("Air");
    // Given an existing buffer, the new one starts with its values, so the two are equal although
    // they are separate objects.
    std::unique_ptr<EdListViewEditBase> b(list.MakeNewEditItem(a.get()));
    EXPECT_TRUE(list.ItemsAreEqual(a.get(), b.get()));

    ASSERT_TRUE(EdListInit(&list, nullptr));
    list.EdListFree();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.fileCount, 0);
    EXPECT_TRUE(list.views.empty());
    EXPECT_EQ(list.GetElementsSize(), 0);
    // Checked after the size, because this call makes an element again.
    EXPECT_FALSE(list.GetElement(0)->GetDeleted()); // the scratch element is made again
}

TEST(CEdListSave, SetsTheViewsEditStateAsideAndPutsItBack) {
    TestShipList list;
    ASSERT_TRUE(EdListInit(&list, nullptr));
    EdListView* v = list.View(0);
    NameOnlyEdit editing;
    v->editItem = &editing;
    v->editRecNum = 7;
    v->lastSavedRecNum = 3;
    {
        CEdListSave save(&list, 9); // beyond the views: view 0
        EdListViewEditBase* fresh = save.Save();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(v->editItem, fresh);
        EXPECT_EQ(v->editRecNum, 0);
        EXPECT_TRUE(v->inlineaddActive);
        save.Restore();
    }
    // The same buffer must come back, not an equal copy, so the addresses are compared.
    EXPECT_EQ(v->editItem, &editing);
    EXPECT_EQ(v->editRecNum, 7);
    EXPECT_EQ(v->lastSavedRecNum, 3);
    EXPECT_FALSE(v->inlineaddActive);
}

// ---- The document's lists ----

TEST_F(ListCompany, OpeningMakesAndLoadsEveryRegisteredListInItsSlot) {
    Seed<TestShipList>(std::vector<Ship>{Named<Ship>("Road"), Named<Ship>("air"), Named<Ship>("Courier")});
    store.missingEntities.insert(QStringLiteral("customStyles"));
    Open();
    EdListTable* table = EdListDocumentTable();
    for (int id = 0; id < kEdListTableSize; ++id) {
        const bool filled =
            id == kShipListID || id == kClassesListID || id == kNamesListID || id == kCustomStylesListID;
        EXPECT_EQ(table->slots[size_t(id)] != nullptr, filled) << id;
    }
    EXPECT_TRUE(Ships()->loaded);
    // Sorting ignores case: by character code "air" would come last, after "Road".
    EXPECT_EQ(Order(Ships()), (QStringList{"air", "Courier", "Road"}));
    EXPECT_EQ(Classes()->count, 0); // a new company: empty lists
    EXPECT_EQ(Styles()->count, 0);  // an entity the model lacks loads empty
    EXPECT_EQ(EdListType::ListForEntity(QStringLiteral("shipTypes")), Ships());
    EXPECT_EQ(CountAllEdListRecords(&store), 3);

    // Frees the lists as well as the table, so pointers taken from them earlier must not be used
    // past this point.
    FreeEdlistsForDocument(EdListDocumentTable());
    EXPECT_EQ(EdListDocumentTable(), nullptr);
    EXPECT_EQ(EdListTypeToList(kShipListID), nullptr);
    EXPECT_EQ(EdListType::ListForEntity(QStringLiteral("shipTypes")), nullptr);
}

TEST_F(ListCompany, EmployeesLoadFirstAndAFailedLoadFailsTheOpen) {
    std::vector<int16_t> loadOrder;
    class OrderList : public TestShipList {
    public:
        OrderList(int16_t id, std::vector<int16_t>* order) : order_(order) { listId = id; }
        void LoadFromDatabase(const std::vector<EdListStoredRecord>& o, EdListConnection* c) override {
            order_->push_back(listId);
            TestShipList::LoadFromDatabase(o, c);
        }
        std::vector<int16_t>* order_;
    };
    EdListForgetMakers();
    for (int16_t id : {kPayItemsListID, kShipListID, kEmployeesListID}) {
        // The id is captured by value because the loop variable is gone when Open() runs the
        // maker; the vector outlives the makers' use and is captured by reference.
        EdListRegisterMaker(id, [id, &loadOrder] { return std::make_unique<OrderList>(id, &loadOrder); });
    }
    Open();
    // Registration went pay items, ships, employees, so the load order cannot simply be following
    // it.
    EXPECT_EQ(loadOrder, (std::vector<int16_t>{kEmployeesListID, kShipListID, kPayItemsListID}));

    class FailingStore : public EdListMemoryStore {
        bool loadList(const EdListType&, EdListLoadData&) override { return false; }
    } failing;
    FreeEdlistsForDocument(EdListDocumentTable());
    // One list that fails to load yields no table at all, not a partly filled one.
    EXPECT_EQ(MakeEdListsForDocument(&failing), nullptr);
}

TEST_F(ListCompany, CustomFieldSlotsRoundTripAndForeignByteOrderIsSwapped) {
    Open();
    EdListType* ships = Ships();
    ASSERT_TRUE(ELReadCustFields(&store, ships, 0));
    for (int16_t slot : ships->View(0)->customFields) {
        EXPECT_EQ(slot, -1); // no blob yet
    }
    // 258 is 0x0102, whose bytes differ, so a wrong swap would show up as 513.
    ships->View(0)->customFields = {3, -1, 258, 0, 1, 2, 7};
    ASSERT_TRUE(ELWriteCustFields(&store, ships, 0));
    // Overwrites the slots so that the values checked next can only come from the stored blob.
    ships->View(0)->customFields.fill(0);
    ELReadCustFields(&store, ships, 0);
    EXPECT_EQ(ships->View(0)->customFields, (std::array<int16_t, 7>{3, -1, 258, 0, 1, 2, 7}));

    // Written on a machine of the other byte order: 0x0102 big-endian reads as 258.
    const char bigEndian[4] = {0x01, 0x02, 0x00, 0x05};
    store.writeBlob(kCustomEdListFieldsEntity, kShipListID, BLOB(bigEndian, 4, kByteOrderBig));
    ELReadCustFields(&store, ships, 0);
    EXPECT_EQ(ships->View(0)->customFields[0], 258);
    EXPECT_EQ(ships->View(0)->customFields[1], 5);
    // Four bytes hold just two slots. Those past the blob's end are reset to -1; this one held 258
    // before the read.
    EXPECT_EQ(ships->View(0)->customFields[2], -1);
}

TEST(EdListInitMod, IsAStartUpModule) {
    bool found = false;
    for (const StartupModule& m : StartupModuleTable()) {
        found = found || std::string(m.name) == "EdListInitMod";
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(EdListMaxName().size(), 255);
    EXPECT_GT(EdListNameCompare(EdListMaxName(), QStringLiteral("zzz"), kSearchExact), 0);
}
