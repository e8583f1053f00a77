// The lists of a real company file: loaded with one fetch per list through the store over the company's
// object store, and written on its connections inside nested store transactions.

#include "../CompanyListFixture.h"

#include "lists/kinds/EdListFlatKinds.h"
#include "records/RecordIO.h"

namespace {

// The store's writes seen from a connection of its own.
class CompanyListsTest : public CompanyListsFixture {
protected:
    // Whether a connection of its own finds the entry in the file.
    bool inFile(const QString& entity, int recNum) {
        auto other = freshConnection();
        return CountRecords(*other, entity,
                            store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(recNum)})) == 1;
    }
};

TEST_F(CompanyListsTest, ListsLoadTheStoredEntriesWithTheirNumbersAndDeleteCounts) {
    store::ObjectPtr alpha = put(QStringLiteral("classes"), 5, QStringLiteral("Alpha"));
    store::ObjectPtr beta = put(QStringLiteral("classes"), 3, QStringLiteral("Beta"));
    beta->setValue(u"tfdeleted", true);
    beta->setValue(u"delCount", 2);
    // A child stored under a lower number than its parent.
    store::ObjectPtr gamma = put(QStringLiteral("classes"), 1, QStringLiteral("Gamma"));
    gamma->setToOne(u"parentMO", alpha);
    gamma->setValue(u"subLevel", 1);
    gamma->setValue(u"delCount", 1);
    put(QStringLiteral("classes"), kEdListRootRecNum, QStringLiteral("Root"));
    put(QStringLiteral("shipTypes"), 2, QStringLiteral("UPS"));
    put(QStringLiteral("shipTypes"), 4, QStringLiteral("Fedex"));
    // Counts of numbers whose entries are gone; junk and out-of-range pairs are passed over.
    store::ObjectPtr counts = main().insert(QStringLiteral("companySettings"));
    counts->setValue(u"key", EdListDeleteCountsKey(QStringLiteral("classes")));
    counts->setValue(u"value", QStringLiteral("2:3 7:1 junk 9:999 -4:1 1:0"));
    ASSERT_TRUE(main().save());

    ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
    EdListType* classes = EdListTypeToList(kClassesListID);
    ASSERT_TRUE(classes && classes->loaded);
    EXPECT_EQ(classes->count, 2);
    EXPECT_EQ(classes->fileCount, 5);
    EXPECT_EQ(Listed::Order(classes), (QStringList{"Alpha", "Alpha:Gamma"}));
    EXPECT_EQ(classes->GetElement(1)->GetParent(), 5);
    EXPECT_TRUE(classes->GetElement(3)->GetDeleted());
    ExpectTreeInvariants(classes);

    RecNumIndexSet used;
    used.add(1);
    used.add(5);
    EXPECT_EQ(classes->usedRecNums, used);
    // Free: every number no stored entry takes (the deleted-marked one and the root's are taken).
    RecNumIndexSet free;
    free.add(2);
    free.add(4);
    free.addRange(6, kEdListRootRecNum - 1);
    free.addRange(kEdListRootRecNum + 1, kEdListMaxRecNum);
    EXPECT_EQ(classes->freeRecNums, free);
    EXPECT_EQ(classes->delCounts, (std::map<int32_t, uint8_t>{{1, 1}, {2, 3}, {3, 2}, {7, 1}}));

    EdListType* ships = EdListTypeToList(kShipListID);
    EXPECT_EQ(Listed::Order(ships), (QStringList{"Fedex", "UPS"}));
    EXPECT_EQ(ships->GetDelCountForRecNum(2), 0);
    // The company's two names (1 and 2) have no name.
    EXPECT_EQ(EdListTypeToList(kNamesListID)->count, 2);

    // Every stored object counts, the deleted-marked and the root's included.
    EXPECT_EQ(CountAllEdListRecords(store.get()), 4 + 2 + 2);
    EXPECT_EQ(store->countObjects(QStringLiteral("noSuchEntity")), std::nullopt);
}

TEST_F(CompanyListsTest, CustomFieldSlotsAreKeptInTheFile) {
    ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
    EdListType* ships = EdListTypeToList(kShipListID);
    ASSERT_TRUE(ELReadCustFields(store.get(), ships, 0));
    EXPECT_EQ(ships->View(0)->customFields[0], -1);
    ships->View(0)->customFields[0] = 3;
    ships->View(0)->customFields[6] = 258;
    ASSERT_TRUE(ELWriteCustFields(store.get(), ships, 0));
    ships->View(0)->customFields.fill(0);
    ASSERT_TRUE(ELReadCustFields(store.get(), ships, 0));
    EXPECT_EQ(ships->View(0)->customFields[0], 3);
    EXPECT_EQ(ships->View(0)->customFields[6], 258);
    EXPECT_EQ(ships->View(0)->customFields[1], -1);
    EXPECT_TRUE(inFile(kCustomEdListFieldsEntity, kShipListID));
}

TEST_F(CompanyListsTest, AnEditConnectionCommitsWholeOrNotAtAll) {
    ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
    EdListType* ships = EdListTypeToList(kShipListID);
    EdListType* classes = EdListTypeToList(kClassesListID);
    const Ship dhl = Named<Ship>(QStringLiteral("DHL"));
    const Ship post = Named<Ship>(QStringLiteral("Post"));

    struct Case {
        const char* what;
        bool innerCommits;
        bool wrongKind; // the second write is a record of another list's kind
        bool stored;
    };
    int recNum = 10;
    for (const Case& c : {Case{"inner end without commit", false, false, false},
                          Case{"a write that cannot be converted", true, true, false},
                          Case{"every level commits", true, false, true}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<EdListConnection> edit = store->newEditConnection();
        ASSERT_TRUE(edit && edit->keepsElementCache());
        const int first = recNum++, second = recNum++;
        edit->beginTransaction();
        ASSERT_TRUE(edit->writeRecord(*ships, first, dhl));
        edit->beginTransaction();
        const bool wrote = c.wrongKind ? edit->writeRecord(*ships, second, Named<Proj>(QStringLiteral("X")))
                                       : edit->writeRecord(*ships, second, post);
        EXPECT_EQ(wrote, !c.wrongKind);
        // The connection sees its own writes before the commit; the file does not have them yet.
        Ship seen;
        EXPECT_TRUE(edit->readRecord(*ships, first, seen));
        EXPECT_EQ(seen.name, QStringLiteral("DHL"));
        EXPECT_FALSE(inFile(QStringLiteral("shipTypes"), first));
        EXPECT_EQ(edit->endTransaction(c.innerCommits), c.innerCommits && !c.wrongKind);
        EXPECT_EQ(edit->endTransaction(true), c.stored);
        EXPECT_EQ(inFile(QStringLiteral("shipTypes"), first), c.stored);
        EXPECT_EQ(inFile(QStringLiteral("shipTypes"), second), c.stored);
        EXPECT_FALSE(edit->endTransaction(true)) << "an end without a begin";

        // Nothing of a failed transaction rides along with the connection's next commit.
        const int later = recNum++;
        edit->beginTransaction();
        ASSERT_TRUE(edit->writeRecord(*classes, later, Named<Proj>(QStringLiteral("Later"))));
        ASSERT_TRUE(edit->endTransaction(true));
        EXPECT_TRUE(inFile(QStringLiteral("classes"), later));
        EXPECT_EQ(inFile(QStringLiteral("shipTypes"), first), c.stored);
    }

    // Deleting: a stored entry goes; none stored answers false.
    std::unique_ptr<EdListConnection> edit = store->newEditConnection();
    ASSERT_TRUE(inFile(QStringLiteral("shipTypes"), 16));
    edit->beginTransaction();
    EXPECT_TRUE(edit->deleteRecord(*ships, 16));
    EXPECT_FALSE(edit->deleteRecord(*ships, 99));
    EXPECT_TRUE(edit->endTransaction(true));
    EXPECT_FALSE(inFile(QStringLiteral("shipTypes"), 16));
    EXPECT_FALSE(edit->deleteRecord(*ships, 16));
    EXPECT_FALSE(edit->writeRecord(*ships, 0, dhl));
}

} // namespace

namespace {

// A memorized invoice names a ship method and a customer message, and its line a payment method.
class FlatKindsMemorizedTest : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        EdListRegisterMaker(kShipListID, makeShipList);
        EdListRegisterMaker(kMemosListID, makeMemoList);
        EdListRegisterMaker(kPayMethodsListID, makePayMethList);
        const store::ObjectPtr air = put(QStringLiteral("shipTypes"), 1, QStringLiteral("Air"));
        put(QStringLiteral("shipTypes"), 2, QStringLiteral("Freight"));
        const store::ObjectPtr thanks = put(QStringLiteral("memos"), 1, QStringLiteral("Thanks"));
        put(QStringLiteral("memos"), 2, QStringLiteral("Thank you"));
        const store::ObjectPtr check = put(QStringLiteral("payMethods"), 1, QStringLiteral("Check"));
        put(QStringLiteral("payMethods"), 2, QStringLiteral("Cheque"));
        store::ObjectPtr invoice = main().insert(QStringLiteral("memTxnMasters"));
        invoice->setValue(u"recNum", 1);
        invoice->setToOne(u"viaMO", air);
        invoice->setToOne(u"dunningMemoMO", thanks);
        store::ObjectPtr line = main().insert(QStringLiteral("memTxnTargs"));
        line->setValue(u"recNum", 1);
        line->setToOne(u"payMethMO", check);
        ASSERT_TRUE(main().save());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
    }
    // The record number of the entry a memorized header or line names, as a connection of its own reads it.
    int named(const QString& entity, const char16_t* relation) {
        auto other = freshConnection();
        const auto found = other->managedObjectContext()->fetch(store::FetchRequest(entity));
        if (found.size() != 1)
            return -1;
        const store::ObjectPtr target = found.front()->toOne(relation);
        return target ? target->value(u"recNum").toInt() : 0;
    }
};

} // namespace

TEST_F(FlatKindsMemorizedTest, ReplacingAnEntryRepointsTheMemorizedTransactionsThatNameIt) {
    struct Case {
        const char* what;
        int16_t listId;
        QString entity;
        const char16_t* relation;
    };
    for (const Case& c :
         {Case{"ship method", kShipListID, QStringLiteral("memTxnMasters"), u"viaMO"},
          Case{"customer message", kMemosListID, QStringLiteral("memTxnMasters"), u"dunningMemoMO"},
          Case{"payment method", kPayMethodsListID, QStringLiteral("memTxnTargs"), u"payMethMO"}}) {
        SCOPED_TRACE(c.what);
        EdListType* list = EdListTypeToList(c.listId);
        ASSERT_TRUE(list);
        ASSERT_EQ(named(c.entity, c.relation), 1);
        std::unique_ptr<EdListConnection> edit = store->newEditConnection();
        edit->beginTransaction();
        if (c.listId == kPayMethodsListID) {
            list->MTransUpdateItemInTargs(edit.get(), 1, 2);
        } else {
            list->MTransUpdateItemInMasters(edit.get(), 1, 2);
        }
        ASSERT_TRUE(edit->endTransaction(true));
        EXPECT_EQ(named(c.entity, c.relation), 2);
        EXPECT_TRUE(list->MTransMasterUsesItem(edit.get(), 2) || list->MTransTargUsesItem(edit.get(), 2));
    }
}
