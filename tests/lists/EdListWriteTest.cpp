/*
 * Checks how loaded lists change when entries are written, moved, deleted, deactivated or
 * imported. Most tests follow one path: records are seeded into the in-memory store, Open builds
 * the lists from it, a connection writes inside a transaction, and the list is inspected before or
 * after that transaction ends. Seeding has to come before Open, which loads what the store then
 * holds. Other tests pass a save notice straight to the list engine, or a null connection for
 * lists written without the store. Record numbers follow seeding order from 1 while index
 * positions follow the sort, so an entry's number says nothing about its place.
 */
#include "ListFixtures.h"

#include "core/base/CarbonResourceMgr.h"

TEST_F(ListCompany, AnEntryWrittenOnOneConnectionAppearsSortedAfterTheSave) {
    Seed<TestShipList>(std::vector<Ship>{Named<Ship>("Air"), Named<Ship>("Road"), Named<Ship>("Sea")});
    Open();
    EdListType* ships = Ships();
    // Recording starts after Open, so notices posted during loading cannot count towards the
    // single one expected below.
    NoticeRecorder changed(NOTIFY_EDLISTCHANGED);

    auto edit = store.newConnection();
    edit->beginTransaction();
    // Record number 0 asks for a new entry. Numbers 1 to 3 are seeded, so this one gets 4.
    const int32_t rec = EdListWriteElement(edit.get(), ships, 0, 0, Named<Ship>("Courier"));
    ASSERT_EQ(rec, 4);
    // Before the commit the edit connection sees the entry; the list does not.
    EXPECT_EQ(static_cast<Ship*>(ships->GetElement(4, edit.get()))->name, "Courier");
    EXPECT_EQ(ships->count, 3);
    EXPECT_TRUE(changed.notices.empty());
    ASSERT_TRUE(edit->endTransaction(true));

    EXPECT_EQ(ships->count, 4);
    EXPECT_EQ(Order(ships), (QStringList{"Air", "Courier", "Road", "Sea"}));
    EXPECT_EQ(Order(ships, kEdListDisplayIndex), Order(ships));
    // The search answers a record number, not a position: Courier stands second in the index but
    // is record 4.
    EXPECT_EQ(EdListStringToItem(ships, 0, QStringLiteral("cour"), kSearchPrefix), 4);
    ASSERT_EQ(changed.notices.size(), 1u);
    EXPECT_EQ(changed.notices[0].dat1().integerValue(), EdListNoticeValue(4, kShipListID));
    EXPECT_EQ(changed.change(0)->kind, 1);
    EXPECT_TRUE(ships->GetElement(4)->GetCreatedThisSession());

    // A change from another connection moves the entry to its new place.
    auto other = store.newConnection();
    other->beginTransaction();
    // Works on a copy, because GetElement points at the list's own entry; renaming that in place
    // would change the list before any commit.
    Ship renamed = *static_cast<Ship*>(ships->GetElement(1));
    renamed.name = QStringLiteral("Truck");
    ASSERT_EQ(EdListWriteElement(other.get(), ships, 0, 1, renamed), 1);
    ASSERT_TRUE(other->endTransaction(true));
    EXPECT_EQ(Order(ships), (QStringList{"Courier", "Road", "Sea", "Truck"}));
    // Kind 0 marks a change to an existing entry, where the notice for the new entry above carried
    // 1.
    EXPECT_EQ(changed.change(1)->kind, 0);
}

TEST_F(ListCompany, ANewChildArrivesInItsParentsBlockAmongItsSiblings) {
    // The second argument of Named is the parent's record number and the third the depth, so
    // Boston hangs under record 2, East.
    Seed<TestClassList>(std::vector<Proj>{Named<Proj>("Sales"), Named<Proj>("East", 1, 1),
                                          Named<Proj>("West", 1, 1), Named<Proj>("Boston", 2, 2),
                                          Named<Proj>("Zeta")});
    Open();
    EdListType* classes = Classes();
    auto edit = store.newConnection();
    edit->beginTransaction();
    ASSERT_GT(EdListWriteElement(edit.get(), classes, 0, 0, Named<Proj>("North", 1, 1)), 0);
    ASSERT_GT(EdListWriteElement(edit.get(), classes, 0, 0, Named<Proj>("Alpha")), 0);
    ASSERT_TRUE(edit->endTransaction(true));
    // North has to follow East's whole block, not just East: Boston stands between them. Placing
    // it directly after East would split Boston from its parent.
    EXPECT_EQ(Order(classes), (QStringList{"Alpha", "Sales", "Sales:East", "Sales:East:Boston", "Sales:North",
                                           "Sales:West", "Zeta"}));
    ExpectTreeInvariants(classes);
    EXPECT_EQ(EdListFullPath2ItemID(classes, QStringLiteral("Sales:North"), 0), 6);
}

TEST_F(ListCompany, ParentsAndChildrenSavedTogetherArriveParentsFirst) {
    Open();
    EdListType* classes = Classes();
    // The store reports the child before its parent.
    auto child = std::make_shared<Proj>(Named<Proj>("Child", 2, 1));
    auto parent = std::make_shared<Proj>(Named<Proj>("Parent"));
    EdListSaveNotice notice;
    notice.source = QStringLiteral("remote");
    // Record 1 is the child and names record 2 as its parent, so taking the entries in the order
    // given would place a child whose parent is not in the list yet.
    notice.inserted = {{"classes", 1, child}, {"classes", 2, parent}};
    EdListFollowStoreSave(notice);
    EXPECT_EQ(Order(classes), (QStringList{"Parent", "Parent:Child"}));
    ExpectTreeInvariants(classes);
    // The numbers came with the notice instead of being drawn from the free set, so they must be
    // taken out of it; otherwise a later new entry could be given number 1 again.
    EXPECT_FALSE(classes->freeRecNums.contains(1));
    EXPECT_EQ(classes->HighestUsedRecNum(), 2);
}

TEST_F(ListCompany, DeletingFollowsTheStoreAndTheNumberIsReusedWithItsCount) {
    Seed<TestShipList>(std::vector<Ship>{Named<Ship>("Air"), Named<Ship>("Road"), Named<Ship>("Sea")});
    Open();
    EdListType* ships = Ships();
    auto edit = store.newConnection();
    // No transaction is opened here, and the list already follows when the call returns.
    ASSERT_TRUE(EdListDeleteElement(edit.get(), ships, 0, 2));
    EXPECT_EQ(ships->count, 2);
    EXPECT_EQ(Order(ships), (QStringList{"Air", "Sea"}));
    // Only positions 1 to count are live, so position 3 of a list of two answers -1 although the
    // index array still has a number there.
    EXPECT_EQ(EdListIndexToItem(ships, 3, 1), -1);
    EXPECT_EQ(ships->Index(1)[3], 2); // first free position after the live ones
    EXPECT_TRUE(ships->GetElement(2)->GetDeleted());

    edit->beginTransaction();
    // The freed number 2 is used again before a fresh 4 is handed out.
    ASSERT_EQ(EdListWriteElement(edit.get(), ships, 0, 0, Named<Ship>("Bike")), 2);
    ASSERT_TRUE(edit->endTransaction(true));
    // The count went up with the delete and outlives the new entry, so this Bike can be told from
    // the Road that held number 2 before.
    EXPECT_EQ(ships->GetElement(2)->GetDelCount(), 1);
    EXPECT_EQ(Order(ships), (QStringList{"Air", "Bike", "Sea"}));
    // A failed delete (no such record) changes nothing.
    EXPECT_FALSE(EdListDeleteElement(edit.get(), ships, 0, 9));
    EXPECT_EQ(ships->count, 3);
}

TEST_F(ListCompany, AFailedCommitLeavesTheListAsItWas) {
    Seed<TestShipList>(std::vector<Ship>{Named<Ship>("Air")});
    Open();
    auto edit = store.newConnection();
    edit->beginTransaction();
    ASSERT_GT(EdListWriteElement(edit.get(), Ships(), 0, 0, Named<Ship>("Road")), 0);
    store.failNextCommit = true;
    EXPECT_FALSE(edit->endTransaction(true));
    EXPECT_EQ(Ships()->count, 1);
    // Air is record 1, so Road would have been stored as 2.
    EXPECT_EQ(store.stored(QStringLiteral("shipTypes"), 2), nullptr);
    // Nor does an inner end without commit: the outermost end then fails.
    edit->beginTransaction();
    edit->beginTransaction();
    ASSERT_GT(EdListWriteElement(edit.get(), Ships(), 0, 0, Named<Ship>("Sea")), 0);
    // The inner end gives up its part, which dooms the whole transaction: the outer end asks for a
    // commit and still answers false.
    edit->endTransaction(false);
    EXPECT_FALSE(edit->endTransaction(true));
    EXPECT_EQ(Ships()->count, 1);
}

// An entry moved up a level takes its sub-entries along; a move that is rolled back leaves the list's
// sub-levels as the file keeps them, and one committed moves the whole block.
TEST_F(ListCompany, ARolledBackMoveLeavesTheSubLevelsAsTheFileHasThem) {
    Seed<TestClassList>(std::vector<Proj>{Named<Proj>("Sales"), Named<Proj>("East", 1, 1),
                                          Named<Proj>("Boston", 2, 2), Named<Proj>("Zeta")});
    Open();
    EdListType* classes = Classes();
    // The rollback has to come first. It leaves the tree as seeded, so the committing pass starts
    // from the same state; the other way round East would already be at the top.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        auto edit = store.newConnection();
        edit->beginTransaction();
        Proj east = *static_cast<Proj*>(classes->GetElement(2));
        // Parent and level go together: an entry without a parent must have level 0, which
        // ExpectTreeInvariants checks.
        east.parent = 0;
        east.subLevel = 0;
        ASSERT_EQ(EdListWriteElement(edit.get(), classes, 0, 2, east), 2);
        EXPECT_EQ(edit->endTransaction(commit), commit);
        // Boston is never written by the test. Its level follows East's, from 2 to 1 when East
        // goes from 1 to 0, and must be back at 2 after the rollback.
        EXPECT_EQ(classes->GetElement(3)->GetSublevel(), commit ? 1 : 2);
        EXPECT_EQ(Order(classes), commit ? (QStringList{"East", "East:Boston", "Sales", "Zeta"})
                                         : (QStringList{"Sales", "Sales:East", "Sales:East:Boston", "Zeta"}));
        ExpectTreeInvariants(classes);
    }
}

TEST_F(ListCompany, AListWithoutNumbersLeftRefusesTheNewEntryWithAWarning) {
    Seed<TestShipList>(std::vector<Ship>{Named<Ship>("Air")});
    Open();
    Ships()->freeRecNums = RecNumIndexSet(); // every number a reference holds is taken
    auto edit = store.newConnection();
    edit->beginTransaction();
    EXPECT_LE(EdListWriteElement(edit.get(), Ships(), 0, 0, Named<Ship>("Road")), 0);
    // A refused entry does not spoil the transaction; the commit still succeeds, with nothing
    // added.
    EXPECT_TRUE(edit->endTransaction(true));
    EXPECT_EQ(Ships()->count, 1);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(2000, kEdListWarnNoRecNum));
}

TEST_F(ListCompany, ARecordNumberBeyondAReferenceIsReportedNotWrapped) {
    Seed<TestShipList>(std::vector<Ship>{Named<Ship>("Air")});
    Open();
    EdListSaveNotice notice;
    // The low 16 bits of 65537 are 1, the number Air holds, so a shortened number would overwrite
    // Air instead of adding an entry.
    notice.inserted = {{"shipTypes", 65536 + 1, std::make_shared<Ship>(Named<Ship>("Wrapped"))}};
    EdListFollowStoreSave(notice);
    EXPECT_EQ(Ships()->count, 1);
    EXPECT_EQ(static_cast<Ship*>(Ships()->GetElement(1))->name, "Air"); // 65537 did not become 1
    EXPECT_EQ(alerts.shown.size(), 1);                                  // the internal error, continued
}

TEST_F(ListCompany, InactiveParentsTakeTheirBlockAlongAndActiveChildrenTheirParents) {
    Seed<TestClassList>(std::vector<Proj>{Named<Proj>("Top"), Named<Proj>("Mid", 1, 1),
                                          Named<Proj>("Leaf", 2, 2), Named<Proj>("Other", 1, 1)});
    Open();
    EdListType* classes = Classes();
    auto edit = store.newConnection();
    edit->beginTransaction();
    // One call on Top reaches its whole block: Mid and Other below it, and Leaf below Mid.
    classes->SetItemActive(edit.get(), 1, false);
    ASSERT_TRUE(edit->endTransaction(true));
    for (int16_t r = 1; r <= 4; ++r) {
        EXPECT_TRUE(classes->GetElement(r)->GetIsHidden()) << r;
    }
    edit->beginTransaction();
    // Activating works upwards only: Leaf brings back Mid and Top, since an active entry may not
    // stand under an inactive parent, but not its parent's sibling Other.
    classes->SetItemActive(edit.get(), 3, true); // the grandchild
    ASSERT_TRUE(edit->endTransaction(true));
    EXPECT_FALSE(classes->GetElement(3)->GetIsHidden());
    EXPECT_FALSE(classes->GetElement(2)->GetIsHidden());
    EXPECT_FALSE(classes->GetElement(1)->GetIsHidden());
    EXPECT_TRUE(classes->GetElement(4)->GetIsHidden()); // the parent's other child stays inactive

    // In a multi-user session only the entry itself changes.
    edit->multiUser = true;
    edit->beginTransaction();
    classes->SetItemActive(edit.get(), 1, false);
    ASSERT_TRUE(edit->endTransaction(true));
    EXPECT_TRUE(classes->GetElement(1)->GetIsHidden());
    // Mid was active before the call and stays so, although its parent Top is now inactive.
    EXPECT_FALSE(classes->GetElement(2)->GetIsHidden());
}

TEST_F(ListCompany, ListsWrittenWithoutTheStoreChangeAtOnce) {
    Open();
    EdListType* styles = Styles();
    NoticeRecorder deleted(NOTIFY_EDLISTDELETE);
    // A null connection writes to the list directly, with no transaction to end. The list starts
    // empty, so the first number is 1.
    ASSERT_EQ(EdListWriteElement(nullptr, styles, 0, 0, Named<CustomStyle>("Service")), 1);
    ASSERT_EQ(EdListWriteElement(nullptr, styles, 0, 0, Named<CustomStyle>("Product")), 2);
    EXPECT_EQ(Order(styles), (QStringList{"Product", "Service"}));

    ASSERT_TRUE(EdListDeleteElement(nullptr, styles, 0, 1));
    EXPECT_EQ(styles->count, 1);
    EXPECT_EQ(styles->GetElement(1)->GetDelCount(), 1);
    // Product moves up to position 1 and the deleted record 1 is kept just behind it.
    EXPECT_EQ(styles->Index(1)[2], 1); // the first free position after the live ones
    ASSERT_EQ(deleted.notices.size(), 1u);
    // The next new entry reuses the number and keeps its delete count.
    ASSERT_EQ(EdListWriteElement(nullptr, styles, 0, 0, Named<CustomStyle>("Invoice")), 1);
    EXPECT_EQ(styles->GetElement(1)->GetDelCount(), 1);
    EXPECT_EQ(Order(styles), (QStringList{"Invoice", "Product"}));
}

TEST_F(ListCompany, AFullListWrittenWithoutTheStoreRefusesTheNewEntry) {
    Open();
    EdListType* styles = Styles();
    // Only the counters are raised to the limit; no entries are made for them. That is enough for
    // the refusal, which answers 0 and shows one alert.
    styles->fileCount = EdListLegacyLimit(styles);
    styles->count = styles->fileCount;
    EXPECT_EQ(EdListWriteElement(nullptr, styles, 0, 0, Named<CustomStyle>("One more")), 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(EdListLegacyLimit(styles), 10000);
}

TEST_F(ListCompany, TypedNamesWithAMissingParentAddNothing) {
    Seed<TestClassList>(std::vector<Proj>{Named<Proj>("Sales")});
    Open();
    int calls = 0;
    // Plays the part of the code that adds an entry from typed text. It accepts only the last part
    // of the name together with the record number of the parent already found, so a wrong split of
    // the path answers -1.
    EdListSetInlineaddHandler(
        [&calls](EdListType*, int16_t, const QString& name, int32_t parent, QObject*, int16_t) {
            ++calls;
            return int16_t(name == "East" && parent == 1 ? 2 : -1);
        });
    // The missing parent is noticed before the handler is asked, hence no calls, and the alert
    // begins with the part that was not found.
    EXPECT_EQ(Classes()->TryAddingItem(0, 0, QStringLiteral("Nowhere:East"), nullptr), -1);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].informativeText.startsWith("Nowhere"));
    // The parent is found whatever its case; 2 is simply the handler's answer passed back.
    EXPECT_EQ(Classes()->TryAddingItem(0, 0, QStringLiteral("sales:East"), nullptr), 2);
    // The handler holds a reference to the local counter, so it must be removed before the test
    // ends. Without a handler the same kind of name answers -1.
    EdListSetInlineaddHandler(nullptr);
    EXPECT_EQ(Classes()->TryAddingItem(0, 0, QStringLiteral("Sales:East"), nullptr), -1);
}

TEST_F(ListCompany, AFullEmployeesListRefusesTheEntryAfter14500) {
    // Registered before Open, which makes the lists. With 14499 entries there is room for exactly
    // one more.
    EdListRegisterMaker(kEmployeesListID, [] { return std::make_unique<TestEmployeeList>(14499); });
    Open();
    EdListType* employees = EdListTypeToList(kEmployeesListID);
    ASSERT_EQ(employees->count, 14499);
    EXPECT_EQ(EdListWriteElement(nullptr, employees, 0, 0, EmpList()), 14500);
    EXPECT_TRUE(alerts.shown.empty());

    // Starts after the accepted write, so the recorder stays empty only if the refused one posts
    // nothing.
    NoticeRecorder changed(NOTIFY_EDLISTCHANGED);
    EXPECT_EQ(EdListWriteElement(nullptr, employees, 0, 0, EmpList()), 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(employees->count, 14500);
    // Both counters must stay at the limit; raising either for a refused entry would leave it out
    // of step with the entries.
    EXPECT_EQ(employees->fileCount, 14500);
    EXPECT_TRUE(changed.notices.empty());
}

namespace {

// An interchange import that adds the entries of its current record through the engine.
class ScriptedImporter : public EdListImporter {
public:
    explicit ScriptedImporter(QStringList names, bool succeeds = true)
        : names_(std::move(names)), succeeds_(succeeds) {}

    // Null withdraws the list. The last information is kept in told, so a test can still look at
    // it after the import is over.
    void SetEdListInfo(const EdListImportInfo* info) override {
        if (info) {
            told = *info;
        }
        listSet = info != nullptr;
    }
    bool Import(EdListConnection* connection) override {
        EXPECT_TRUE(listSet);
        // The view's own edit state is set aside while the import runs.
        EXPECT_EQ(told.list->View(told.view)->editRecNum, 0);
        connection->beginTransaction();
        for (const QString& name : names_) {
            EdListWriteElement(connection, told.list, told.view, 0, Named<Ship>(name));
        }
        // The transaction is ended first and the result combined afterwards; with the operands
        // swapped, a failing import would skip the end and leave the transaction open on the
        // caller's connection.
        return connection->endTransaction(succeeds_) && succeeds_;
    }

    EdListImportInfo told;
    bool listSet = false;

private:
    QStringList names_;
    bool succeeds_;
};

} // namespace

TEST_F(ListCompany, AnImportedEntryAnswersItsNumberAndTheEditStateComesBack) {
    Seed<TestShipList>(std::vector<Ship>{Named<Ship>("Air")});
    Open();
    EdListType* ships = Ships();
    EdListView* view = ships->View(0);
    // Both fields get 1, which differs from the 2 the import will create, so a value left over
    // from the import would show.
    view->editRecNum = 1;
    view->lastSavedRecNum = 1;
    auto connection = store.newConnection();

    ScriptedImporter importer({"Rail"});
    // Air holds number 1, so Rail gets 2, and that number is the answer. The 7 is passed through
    // to the importer's information unchanged.
    EXPECT_EQ(EdListImportNewItem(connection.get(), ships, 0, 7, importer), 2);
    EXPECT_EQ(importer.told.list, ships);
    EXPECT_EQ(importer.told.value, 7);
    EXPECT_FALSE(importer.listSet); // told no list again
    EXPECT_EQ(Order(ships), (QStringList{"Air", "Rail"}));
    EXPECT_EQ(view->editRecNum, 1);
    EXPECT_EQ(view->lastSavedRecNum, 1);

    // An import that fails saved nothing, whatever it wrote before failing.
    ScriptedImporter failing({"Sea"}, false);
    // Sea was written and then rolled back, so the answer is 0 and not the number it briefly had.
    EXPECT_EQ(EdListImportNewItem(connection.get(), ships, 0, 0, failing), 0);
    EXPECT_FALSE(failing.listSet);
    EXPECT_EQ(ships->count, 2);
    EXPECT_EQ(view->lastSavedRecNum, 1);
}
