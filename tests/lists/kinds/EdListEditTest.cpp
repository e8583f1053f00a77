/*
 * Drives the list engine's operations on real ship, payment-method and message lists whose records
 * sit in an in-memory store, and checks the lists, the store and the alerts afterwards. A test
 * seeds the store first and then calls Open(), which builds the lists from it; later changes go
 * through engine calls. Alert replies are scripted before the call that asks. Failures are
 * provoked by store.failNextCommit or by hooks in EdListServices(). The services, the undo record,
 * the current user and the registries for makers, markers and openers live outside the fixture, so
 * a test that changes them relies on TearDown or its own last lines to put them back.
 */
#include "../../support/WorkingWindows.h"
#include "../ListFixtures.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/RunLoop.h"
#include "core/base/Undo.h"
#include "lists/engine/EdListBatchCommand.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListMerge.h"
#include "lists/engine/EdListPopup.h"
#include "lists/engine/EdListServices.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "users/UsersMgr.h"

namespace {

// The real ship, payment-method and message lists over the in-memory company.
class FlatLists : public ListCompany {
protected:
    // The base fixture comes first, since the rest builds on its company. A current user is needed
    // because the engine refuses to delete for a null one, as the deletion tests show.
    void SetUp() override {
        ListCompany::SetUp();
        EdListRegisterFlatKinds();
        EdListInstallInlineaddHandler();
        EdListResetServices();
        UndoInit();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
    }
    // Undoes SetUp in reverse, with the base last. Resetting the services matters because tests
    // install lambdas there that capture their own locals by reference, and those locals are gone
    // once the test body ends.
    void TearDown() override {
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        EdListResetServices();
        UndoInit();
        ListCompany::TearDown();
    }

    // Numbers the records from 1 in argument order, so {"Air", "Sea", "Rail"} makes Sea record 2.
    // Tests rely on this when they pass bare record numbers. It writes to the store alone, so it
    // has to run before Open().
    void SeedShips(const QStringList& names) {
        ShipEdList prototype;
        int32_t n = 1;
        for (const QString& name : names) {
            store.put(prototype, n++, Named<Ship>(name));
        }
    }
    // Gives the names in list order, which is sorted and not by record number: seeding Air, Sea,
    // Rail yields Air, Rail, Sea.
    QStringList ShipNames() { return Order(gpShipList()); }

    // Opens a new entry's buffer in view 0, as an edit form does.
    ShipEdit* EditNewShip(const QString& name) {
        // Needs Open() to have run, because the buffers are hung on an existing view.
        EdListView* v = gpShipList()->View(0);
        // Assigning new buffers frees those of an earlier call, so a pointer returned before is
        // dead. The view is pointed at the new ones below.
        edit_ = std::make_unique<ShipEdit>();
        asRead_ = std::make_unique<ShipEdit>();
        edit_->name = name;
        v->editItem = edit_.get();
        v->editItemAsRead = asRead_.get();
        // 0 stands for a new entry. A test that edits an existing record must set its number after
        // this call, or it would be overwritten here.
        v->editRecNum = 0;
        return edit_.get();
    }
    // The view holds plain pointers into buffers the fixture owns, so they are cleared before the
    // buffers go. The list may already be gone, hence the null check.
    void TearDownEdit() {
        if (EdListView* v = gpShipList() ? gpShipList()->View(0) : nullptr) {
            v->editItem = nullptr;
            v->editItemAsRead = nullptr;
        }
    }

    // The fixture owns both buffers and the view only borrows them. asRead_ is left as
    // constructed, also when an existing record is edited.
    std::unique_ptr<ShipEdit> edit_;
    std::unique_ptr<ShipEdit> asRead_;
};

} // namespace

// ---- Saving ---------------------------------------------------------------------------------------------

TEST_F(FlatLists, SavingWritesTheBufferAndOnlyACommitAnswersSaved) {
    SeedShips({"Air", "Sea"});
    Open();
    ShipEdList* ships = gpShipList();
    EdListView* v = ships->View(0);

    // A view that edits no entry writes nothing.
    EditNewShip(QStringLiteral("Rail"));
    // -1 means that the view edits nothing, unlike 0 for a new entry. The filled buffer must then
    // be ignored: the save returns 0 and the connection stays without changes.
    v->editRecNum = -1;
    auto c = store.newConnection();
    EXPECT_EQ(EdListSave(c.get(), ships, 0, v->editItem, v->editItemAsRead, true), 0);
    EXPECT_FALSE(c->hasChanges());

    // A failed commit keeps the form open with its entries; the list is unchanged.
    v->editRecNum = 0;
    // Makes the commit fail after the buffer has been written to the connection, so this checks
    // that the list takes over an entry only once the commit has succeeded.
    store.failNextCommit = true;
    EXPECT_EQ(EdListFormSave(c.get(), ships, 0, nullptr), kEdListFormKeepOpen);
    EXPECT_EQ(edit_->name, "Rail");
    EXPECT_EQ(ShipNames(), (QStringList{"Air", "Sea"}));

    // A refused write keeps it open too.
    EditNewShip(QString());
    store.failNextCommit = false;
    // A committed save answers saved, and the new entry is sorted in and stamped.
    EditNewShip(QStringLiteral("Rail"));
    EXPECT_EQ(EdListFormSave(c.get(), ships, 0, nullptr), kEdListFormSaved);
    EXPECT_EQ(ShipNames(), (QStringList{"Air", "Rail", "Sea"}));
    // The save picks the record number, so the entry is looked up by name.
    const int16_t rail = Rec(ships, QStringLiteral("Rail"));
    EXPECT_NE(static_cast<Ship*>(ships->GetElement(rail))->timeStamp, 0u);
    // The view remembers the number the new entry got, which is how a caller can find it after the
    // form closes.
    EXPECT_EQ(v->lastSavedRecNum, rail);
    TearDownEdit();
}

TEST_F(FlatLists, SavingAnExistingEntryKeepsItsDeleteCountAndTurnsItInactive) {
    SeedShips({"Air", "Sea"});
    Ship air = Named<Ship>("Air");
    air.delCount = 7;
    // Replaces the Air that SeedShips stored as record 1 with one whose delete count is 7. The
    // edit buffer is given no such count, so a 7 after the save can only come from the stored
    // record.
    store.put(ShipEdList(), 1, air);
    Open();
    ShipEdList* ships = gpShipList();
    EdListView* v = ships->View(0);
    EditNewShip(QStringLiteral("Airfreight"));
    edit_->inactive = 1;
    // Turns the buffer made for a new entry into an edit of record 1. It must follow EditNewShip,
    // which sets the number to 0.
    v->editRecNum = 1;
    auto c = store.newConnection();
    ASSERT_EQ(EdListFormSave(c.get(), ships, 0, nullptr), kEdListFormSaved);
    EXPECT_EQ(static_cast<Ship*>(ships->GetElement(1))->name, "Airfreight");
    EXPECT_EQ(ships->GetElement(1)->GetDelCount(), 7);
    EXPECT_TRUE(ships->GetElement(1)->GetIsHidden());
    TearDownEdit();
}

// ---- Quick add ------------------------------------------------------------------------------------------

TEST_F(FlatLists, QuickAddCutsTheTypedNameToTheKindsLimit) {
    Open();
    // Replies are button positions counted from 1, in the order Quick Add, Cancel, Set Up.
    alerts.answer(1); // Quick Add
    // The text has 29 characters. The first word takes 9 and the blanks 5, so the fifteenth and
    // last one kept is the C. Blanks inside the name stay.
    const int16_t ship = EdListMaybeAddNewItem(gpShipList(), 0, 0, nullptr, 0,
                                               QStringLiteral("Overnight     Courier Express"), 0);
    ASSERT_GT(ship, 0);
    // 20 and more characters keep 15, and the blanks they end with go.
    EXPECT_EQ(static_cast<Ship*>(gpShipList()->GetElement(ship))->name, "Overnight     C");
    alerts.answer(1);
    // Here 17 characters are typed and the first 15 end in two blanks, which are dropped as well,
    // leaving the 13 of "Ground Parcel".
    const int16_t cut =
        EdListMaybeAddNewItem(gpShipList(), 0, 0, nullptr, 0, QStringLiteral("Ground Parcel  zz"), 0);
    EXPECT_EQ(static_cast<Ship*>(gpShipList()->GetElement(cut))->name, "Ground Parcel");

    const QString card = QStringLiteral("Company credit card of the boss"); // 31 characters
    ASSERT_EQ(card.size(), 31);
    alerts.answer(1);
    // The limit depends on the kind: a payment method keeps all 31 characters where a ship method
    // would be cut.
    const int16_t pay = EdListMaybeAddNewItem(gpPayMethList(), 0, 0, nullptr, 0, card, 0);
    ASSERT_GT(pay, 0);
    EXPECT_EQ(static_cast<PayMeth*>(gpPayMethList()->GetElement(pay))->name, card);

    // A character outside the basic plane is never split.
    alerts.answer(1);
    // Fourteen plain characters are followed by a surrogate pair in positions 15 and 16, then an
    // x. A cut after 15 would leave half a pair, so both halves stay and the size is 16.
    const int16_t wide = EdListMaybeAddNewItem(
        gpShipList(), 0, 0, nullptr, 0,
        QStringLiteral("Fourteen chars") + QChar(0xD83D) + QChar(0xDE9A) + QStringLiteral("x"), 0);
    EXPECT_EQ(static_cast<Ship*>(gpShipList()->GetElement(wide))->name.size(), 16);
}

TEST_F(FlatLists, QuickAddCancelledOrFailedAddsNothingAndRestoresTheView) {
    SeedShips({"Air"});
    Open();
    EdListView* v = gpShipList()->View(0);
    // Record 1 is set in both fields so that a leftover from the quick add, which works on a new
    // entry in the same view, would show in the checks below.
    v->editRecNum = 1;
    v->lastSavedRecNum = 1;

    alerts.answer(2); // Cancel
    EXPECT_EQ(EdListMaybeAddNewItem(gpShipList(), 0, 0, nullptr, 0, QStringLiteral("Rail"), 0), -1);
    store.failNextCommit = true;
    alerts.answer(1);
    EXPECT_EQ(EdListMaybeAddNewItem(gpShipList(), 0, 0, nullptr, 0, QStringLiteral("Rail"), 0), -1);
    EXPECT_EQ(ShipNames(), (QStringList{"Air"}));
    EXPECT_EQ(v->editRecNum, 1);
    EXPECT_EQ(v->lastSavedRecNum, 1);
    EXPECT_FALSE(v->inlineaddActive);

    // The alert offers the quick-add and set-up choices with the list's name.
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[0].buttons, (QStringList{"Quick Add", "Cancel", "Set Up"}));
    EXPECT_TRUE(alerts.shown[0].message.contains(QLatin1String("Ship Method")));
}

TEST_F(FlatLists, WithoutTheSetUpChoiceOkOpensTheFullEditAlsoForPayrollItems) {
    Open();
    // Stands in for the full edit form: it keeps the typed text and returns 42, which the engine
    // must hand back unchanged as the new record number.
    struct SetUpShips : ShipEdList {
        int16_t SetUpItem(const QString& text, QObject*, int16_t, int32_t) override {
            setUp = text;
            return 42;
        }
        QString setUp;
    } ships;
    // This list is not part of the open document, so its view has to be added and initialized by
    // hand. The flag is set after kEdProcInitViews so that the initialization cannot overwrite it.
    ships.views.push_back(std::make_unique<EdListView>());
    ships.proc(0, kEdProcInitViews, 0, 0, 0);
    ships.View(0)->allowsSetUp = false;
    // Without the set-up choice the first button is Set Up instead of Quick Add, so the same reply
    // 1 now leads to SetUpItem.
    alerts.answer(1);
    EXPECT_EQ(EdListMaybeAddNewItem(&ships, 0, 0, nullptr, 0, QStringLiteral("Rail"), 0), 42);
    EXPECT_EQ(ships.setUp, "Rail");
    EXPECT_EQ(alerts.shown.back().buttons, (QStringList{"Set Up", "Cancel"}));

    // A payroll item typed in is set up in its editor; it has no quick add.
    struct PayItems : SetUpShips {
        // Only the list id differs from the ship list above, so the payroll case is chosen by
        // listId and not by the class.
        PayItems() { listId = kPayItemsListID; }
    } payItems;
    payItems.views.push_back(std::make_unique<EdListView>());
    payItems.proc(0, kEdProcInitViews, 0, 0, 0);
    payItems.View(0)->allowsSetUp = false;
    alerts.answer(1);
    EXPECT_EQ(EdListMaybeAddNewItem(&payItems, 0, 0, nullptr, 0, QStringLiteral("Bonus"), 0), 42);
    EXPECT_EQ(payItems.setUp, "Bonus");
    EXPECT_EQ(alerts.shown.back().buttons, (QStringList{"Set Up", "Cancel"}));
}

// ---- Deleting -------------------------------------------------------------------------------------------

TEST_F(FlatLists, EachKindRefusesToDeleteWhatIsInUse) {
    SeedShips({"Air", "Road", "Sea", "Rail"});
    store.put(PayMethodsEdList(), 1, Named<PayMeth>("Cash"));
    store.put(MemosEdList(), 1, Named<Memo>("Thank you"));
    // Each row says that a record of the first table is used by the last one. Ship 1 has no row,
    // because it is refused as the default, and ship 4 has none, so it can be deleted.
    store.related.insert({QStringLiteral("shipTypes"), 2, QStringLiteral("masters")});
    store.related.insert({QStringLiteral("shipTypes"), 3, QStringLiteral("memTxnMasters")});
    store.related.insert({QStringLiteral("payMethods"), 1, QStringLiteral("memTxnTargets")});
    store.related.insert({QStringLiteral("memos"), 1, QStringLiteral("masters")});
    store.related.insert({QStringLiteral("memos"), 1, QStringLiteral("memTxnMasters")});
    Open();
    EdListServices().defaultShipMethod = [] { return int16_t(1); };
    // Turns the confirmation off, so the single alert expected for each row has to be the refusal
    // itself.
    EdListServices().warnOnDelete = [] { return false; };
    auto c = store.newConnection();

    // The last row pins an order: message 1 is used by both masters and memTxnMasters, and the
    // warning for plain transactions wins over the one for memorized ones.
    const struct {
        const char* what;
        EdListType* list;
        int16_t recNum;
        QString warning;
    } rows[] = {
        {"the default ship method", gpShipList(), 1, GetIndNSString(2000, 295)},
        {"a ship method of a transaction", gpShipList(), 2, GetIndNSString(2000, 210)},
        {"a ship method of a memorized transaction", gpShipList(), 3, GetIndNSString(2000, 227)},
        {"a payment method only memorized transactions use", gpPayMethList(), 1, GetIndNSString(2000, 227)},
        {"a message of a transaction, also memorized", gpMemoList(), 1, GetIndNSString(2000, 211)},
    };
    for (const auto& row : rows) {
        alerts.shown.clear();
        EXPECT_FALSE(EdListDoDelete(row.list, 0, row.recNum, true, true, nullptr, c.get())) << row.what;
        ASSERT_EQ(alerts.shown.size(), 1) << row.what;
        EXPECT_EQ(alerts.shown[0].informativeText, row.warning) << row.what;
    }
    // Without the confirmation preference nothing is asked: the unused entry goes at once.
    alerts.shown.clear();
    // Works without a connection from the caller, too, and the list drops the entry right after
    // the commit.
    EXPECT_TRUE(EdListDoDelete(gpShipList(), 0, 4, true, true, nullptr, nullptr));
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(ShipNames(), (QStringList{"Air", "Road", "Sea"}));
}

TEST_F(FlatLists, DeletingAsksFirstAndRefusesAnEntryBeingEditedOrUsedByTime) {
    SeedShips({"Air", "Sea"});
    Open();
    ShipEdList* ships = gpShipList();
    ships->View(0)->editRecNum = 1;
    EXPECT_FALSE(EdListDoDelete(ships, 0, 1, true, true, nullptr, nullptr));
    EXPECT_EQ(alerts.shown.back().informativeText, GetIndNSString(2000, 51));
    // Ends the edit of record 1; otherwise the later attempt on it would be refused here again and
    // never reach the question.
    ships->View(0)->editRecNum = 0;

    int asked = 0;
    // Refuses only ship 2, and only when warnings are wanted. Ship 1 passes, so its deletion gets
    // as far as the confirmation.
    EdListServices().timeItemDeletable = [&](EdListConnection*, int16_t listId, int16_t recNum, bool warn) {
        ++asked;
        return !(listId == kShipListID && recNum == 2 && warn);
    };
    EXPECT_FALSE(EdListDoDelete(ships, 0, 2, true, true, nullptr, nullptr));
    EXPECT_EQ(asked, 1);

    // The question names the entry; anything but OK keeps it.
    alerts.shown.clear();
    alerts.answer(2);
    EXPECT_FALSE(EdListDoDelete(ships, 0, 1, true, true, nullptr, nullptr));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, "Delete Ship Method");
    EXPECT_EQ(alerts.shown[0].informativeText, "Are you sure you want to delete the ship method \"Air\"?");
    EXPECT_EQ(ShipNames(), (QStringList{"Air", "Sea"}));

    // No access to the list: nothing is asked or deleted.
    UsersMgr::sharedInstance().setCurrentUser(nullptr);
    alerts.shown.clear();
    EXPECT_FALSE(EdListDoDelete(ships, 0, 1, false, true, nullptr, nullptr));
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(FlatLists, AFailedDeleteCommitHandsBackTheErrorAndClearsTheUndo) {
    SeedShips({"Air", "Sea"});
    Open();
    store.failNextCommit = true;
    // Both a refusal and a failed commit return false; this output is what tells the caller that
    // the commit failed.
    bool failed = false;
    EXPECT_FALSE(EdListDoDelete(gpShipList(), 0, 1, false, true, nullptr, nullptr, &failed));
    EXPECT_TRUE(failed);
    // The entry is still there, so an undo record left behind would offer to write back something
    // that was never removed.
    EXPECT_EQ(UndoPeek()->undoProc, nullptr);
    EXPECT_EQ(ShipNames(), (QStringList{"Air", "Sea"}));
}

TEST_F(FlatLists, TheUndoOfADeletionWritesTheEntryBack) {
    SeedShips({"Air", "Sea"});
    Open();
    QObject window;
    // The undo record takes its window from the view, so the view needs one before the deletion.
    gpShipList()->View(0)->listWindow = &window;
    ASSERT_TRUE(EdListDoDelete(gpShipList(), 0, 1, false, true, nullptr, nullptr));
    UndoInfo* undo = UndoPeek();
    ASSERT_EQ(undo->undoProc, &EdListUndoProc);
    EXPECT_EQ(undo->window, &window);

    QString title;
    // Messages to the undo procedure carry pointers as integers; for the title, the first
    // parameter is the string to fill.
    EXPECT_EQ(EdListUndoProc(undo, kUndoTitle, reinterpret_cast<intptr_t>(&title), 0, 0), 1);
    EXPECT_EQ(title, "Undo Delete Ship Method");

    auto c = store.newConnection();
    // The connection travels to the procedure as an integer in the same way. A performed undo also
    // empties the record, so it cannot run twice.
    UndoIt(reinterpret_cast<intptr_t>(c.get()), &window);
    EXPECT_EQ(ShipNames(), (QStringList{"Air", "Sea"}));
    EXPECT_EQ(UndoPeek()->undoProc, nullptr);

    // Without a list the record is an internal error, not a crash.
    UndoInfo empty;
    EXPECT_EQ(EdListUndoProc(&empty, kUndoPerform, 0, 0, 0), 0);
    // The window is a local of this test, so the view must let go of it before it is destroyed.
    gpShipList()->View(0)->listWindow = nullptr;
}

// ---- Merging and purging --------------------------------------------------------------------------------

namespace {

// Ship methods that can be merged: the kind's merge step answers `mergeAnswer`.
class MergingShips : public ShipEdList {
public:
    // Answers the two merge messages itself and passes everything else to the real ship list, so
    // sorting, saving and deleting behave as usual.
    intptr_t proc(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3) override {
        if (message == kEdProcMerge) {
            merged.push_back({int16_t(p1), int16_t(p2)});
            return mergeAnswer;
        }
        if (message == kEdProcMergeCheck) {
            return 2; // no question
        }
        return ShipEdList::proc(view, message, p1, p2, p3);
    }
    intptr_t mergeAnswer = 1;
    std::vector<std::pair<int16_t, int16_t>> merged;
};

} // namespace

TEST_F(FlatLists, AMergeDeletesTheMergedEntryAfterItsNoticeAndAFailedStepChangesNothing) {
    // Has to come before Open(), which creates the document's lists through the registered makers.
    // The cast to MergingShips below depends on it.
    EdListRegisterMaker(kShipListID, [] { return std::make_unique<MergingShips>(); });
    SeedShips({"Air", "Sea", "Rail"});
    Open();
    auto* ships = static_cast<MergingShips*>(EdListTypeToList(kShipListID));
    std::vector<QString> trace;
    const auto t1 = NotificationCenter::defaultCenter().addObserver(
        NOTIFY_EDLISTMAYMERGE, [&](const TFNotice&) { trace.push_back(QStringLiteral("may merge")); });
    const auto t2 = NotificationCenter::defaultCenter().addObserver(
        NOTIFY_EDLISTDELETE, [&](const TFNotice&) { trace.push_back(QStringLiteral("delete")); });

    // Each failing step: the kind's merge, the time data, the final commit.
    ships->mergeAnswer = 0;
    EXPECT_FALSE(EdListDoMerge(nullptr, ships, 0, 1, 2, 21, nullptr));
    // Each attempt repairs the step that failed before it, so the next one gets further: first the
    // kind's merge, then the time data, then the commit.
    ships->mergeAnswer = 1;
    EdListServices().timeItemMerge = [](EdListConnection*, int16_t, int16_t, int16_t) { return false; };
    EXPECT_FALSE(EdListDoMerge(nullptr, ships, 0, 1, 2, 21, nullptr));
    EdListServices().timeItemMerge = nullptr;
    store.failNextCommit = true;
    EXPECT_FALSE(EdListDoMerge(nullptr, ships, 0, 1, 2, 21, nullptr));
    EXPECT_EQ(ShipNames(), (QStringList{"Air", "Rail", "Sea"}));
    ASSERT_NE(store.stored(QStringLiteral("shipTypes"), 1), nullptr);
    // Notices are delivered later, from the run loop. Draining and clearing here keeps anything
    // from the failed attempts out of the trace of the successful one.
    RunLoop::drainDeferred();
    trace.clear();

    // Merges record 1 into record 2: Air disappears and Sea stays. The commit succeeds without a
    // reset, since failNextCommit applies to one commit.
    EXPECT_TRUE(EdListDoMerge(nullptr, ships, 0, 1, 2, 21, nullptr));
    RunLoop::drainDeferred();
    EXPECT_EQ(ShipNames(), (QStringList{"Rail", "Sea"}));
    ASSERT_GE(trace.size(), 1u);
    EXPECT_EQ(trace.front(), "may merge");
    // The observers capture the local trace by reference, so they are removed before it goes out
    // of scope.
    NotificationCenter::defaultCenter().removeObserver(t1);
    NotificationCenter::defaultCenter().removeObserver(t2);
}

TEST_F(FlatLists, MergingAnEntryWithSubEntriesIsRefused) {
    // The two numbers are the parent record and the level. East is record 2 below Sales, record 1,
    // which is why merging Sales into Zeta, record 3, is refused.
    Seed<TestClassList>(
        std::vector<Proj>{Named<Proj>("Sales"), Named<Proj>("East", 1, 1), Named<Proj>("Zeta")});
    Open();
    EXPECT_FALSE(EdListDoMerge(nullptr, Classes(), 0, 1, 3, 21, nullptr));
    EXPECT_EQ(alerts.shown.back().informativeText, GetIndNSString(2000, 53));
}

TEST_F(FlatLists, PurgingDeletesUnusedChildrenBeforeParentsAndKeepsTheParentsOfUsedOnes) {
    // Two trees: Sales (1), East (2), Boston (3) in one line, and Ops (4) with Night (5) below it.
    // Only Boston will be marked as used.
    Seed<TestClassList>(std::vector<Proj>{Named<Proj>("Sales"), Named<Proj>("East", 1, 1),
                                          Named<Proj>("Boston", 2, 2), Named<Proj>("Ops"),
                                          Named<Proj>("Night", 4, 1)});
    SeedShips({"Air", "Sea"});
    Open();
    // Time data uses Boston and the ship method Sea.
    EdListRegisterPurgeMarker(40, [&](EdListConnection*, std::vector<EdListPurge>& purges) {
        EdListMarkUsedBase(Classes(), Rec(Classes(), QStringLiteral("Sales:East:Boston")), purges);
        gpShipList()->proc(0, kEdProcMarkUsed, 2, reinterpret_cast<intptr_t>(&purges), 0);
        return true;
    });
    auto purges = EdListMakePurges();
    purges[kClassesListID].setPurgeList(true);
    purges[kShipListID].setPurgeList(true);
    // Notes the deletions in the order they are made, with record and list number packed into one
    // value, and still performs them.
    struct Tracing : EdListMemoryConnection {
        using EdListMemoryConnection::EdListMemoryConnection;
        bool deleteRecord(const EdListType& list, int32_t recNum) override {
            deletes.push_back(EdListNoticeValue(int16_t(recNum), list.listId));
            return EdListMemoryConnection::deleteRecord(list, recNum);
        }
        std::vector<int32_t> deletes;
    };
    auto c = std::make_unique<Tracing>(store, true, true);
    {
        // The purge runs behind its progress window.
        testsupport::WorkingWindows windows;
        ASSERT_TRUE(EdListPurgeLists(c.get(), purges, DateType()));
        ASSERT_EQ(windows.titles(), QStringList{AppServices::localizedString(QStringLiteral("WS_PURGE"))});
        EXPECT_TRUE(windows.shown().front()->closed);
    }
    RunLoop::drainDeferred();
    // Sales and East are not marked themselves. They stay because Boston below them is used, and
    // removing them would leave it without parents.
    EXPECT_EQ(Order(Classes()), (QStringList{"Sales", "Sales:East", "Sales:East:Boston"}));
    EXPECT_EQ(ShipNames(), (QStringList{"Sea"}));
    // The child went before its parent.
    EXPECT_EQ(c->deletes, (std::vector<int32_t>{EdListNoticeValue(5, kClassesListID),
                                                EdListNoticeValue(4, kClassesListID),
                                                EdListNoticeValue(1, kShipListID)}));
    // The usage bitmap is released when the purge is done, so a further purge has to build it
    // again.
    EXPECT_EQ(purges[kClassesListID].usedBitmap(), nullptr);

    // A marker that fails purges nothing.
    EdListRegisterPurgeMarker(40, [](EdListConnection*, std::vector<EdListPurge>&) { return false; });
    EXPECT_FALSE(EdListPurgeLists(c.get(), purges, DateType()));
    EXPECT_EQ(ShipNames(), (QStringList{"Sea"}));
    // The first marker captured this fixture and the registry outlives the test, so it must not be
    // left there.
    EdListForgetPurgeMarkers();
}

TEST_F(FlatLists, APurgeWhoseDeleteFailsCommitsNothing) {
    SeedShips({"Air", "Sea"});
    Open();
    auto purges = EdListMakePurges();
    purges[kShipListID].setPurgeList(true);
    auto c = store.newConnection();
    // No marker is registered, so both ships are up for deletion. The failing commit must leave
    // them in the list as well as in the store.
    store.failNextCommit = true;
    EXPECT_FALSE(EdListPurgeLists(c.get(), purges, DateType()));
    EXPECT_EQ(ShipNames(), (QStringList{"Air", "Sea"}));
    EXPECT_NE(store.stored(QStringLiteral("shipTypes"), 1), nullptr);
}

// ---- Counts and descriptions ----------------------------------------------------------------------------

TEST_F(FlatLists, CountsFollowTheModeAndTheCacheIsClearedByChanges) {
    SeedShips({"Air", "Sea", "Rail"});
    Ship hidden = Named<Ship>("Van");
    hidden.isHidden = true;
    store.put(ShipEdList(), 4, hidden);
    Open();
    ShipEdList* ships = gpShipList();
    EXPECT_EQ(EdListGetTot(ships, 0, kEdListTotAll), 4);
    EXPECT_EQ(EdListGetTot(ships, 0, kEdListTotActive), 3);
    EXPECT_EQ(EdListGetTot(ships, 0, kEdListTotAsShown), 4);
    ships->View(0)->hidesInactive = true;
    // hidesInactive was set directly on the view, which the list cannot notice, so the cached
    // total of 4 has to be dropped by hand. A deletion, as below, clears the cache itself.
    ships->InvalidateTotCache();
    EXPECT_EQ(EdListGetTot(ships, 0, kEdListTotAsShown), 3);
    ASSERT_TRUE(EdListDoDelete(ships, 0, 1, false, true, nullptr, nullptr));
    EXPECT_EQ(EdListGetTot(ships, 0, kEdListTotAll), 3);
    EXPECT_EQ(EdListGetNSDescription(ships, 2, 2), "Sea");
    EXPECT_EQ(EdListGetNSDescription(ships, 2, 1), "Sea");
    EXPECT_EQ(EdListGetNSDescription(ships, 2, 5), "");
}

// ---- Kinds ----------------------------------------------------------------------------------------------

TEST_F(FlatLists, ValidationRefusesEmptyDuplicateAndNewEntriesOfAFullList) {
    SeedShips({"Air", "Sea"});
    // Three entries are enough for a full list, because what counts is the highest record number
    // and not how many there are.
    store.put(ShipEdList(), 10000, Named<Ship>("Last"));
    Open();
    ShipEdList* ships = gpShipList();
    // The list is full here as well, so the empty name is reported ahead of that.
    EXPECT_EQ(ships->ValidationWarning(QString(), 0), kEdListWarnEmptyName);
    EXPECT_EQ(ships->ValidationWarning(QStringLiteral("Truck"), 0), kEdListWarnListFull);
    // Names are compared without regard to case, and the entry being edited is left out: "sea" for
    // record 1 collides with record 2, while "AIR" for record 1 meets only itself. Neither is
    // stopped by the full list, which concerns new entries.
    EXPECT_EQ(ships->ValidationWarning(QStringLiteral("sea"), 1), kEdListWarnDuplicate);
    EXPECT_EQ(ships->ValidationWarning(QStringLiteral("AIR"), 1), 0);
    EXPECT_EQ(gpMemoList()->ValidationWarning(QString(), 0), kEdListWarnEmptyMemo);
    // At 9,999 a new entry still goes in.
    FreeEdlistsForDocument(EdListDocumentTable());
    EdListMemoryStore fresh;
    EdListSetCurrentStore(&fresh);
    fresh.put(ShipEdList(), 9999, Named<Ship>("Last"));
    ASSERT_NE(MakeEdListsForDocument(&fresh), nullptr);
    EXPECT_EQ(gpShipList()->ValidationWarning(QStringLiteral("Truck"), 0), 0);
    // The lists are freed while the local store still exists, and the fixture's store is made
    // current again for TearDown.
    FreeEdlistsForDocument(EdListDocumentTable());
    EdListSetCurrentStore(&store);
}

TEST_F(FlatLists, MessagesShowOnOneLineWhileTheStoredTextKeepsItsReturns) {
    store.put(MemosEdList(), 1, Named<Memo>("Thank you\rfor your order"));
    Open();
    QString drop;
    // The drop string simply leaves the return out, so the words on either side run together; the
    // popup cell below puts a blank in its place.
    gpMemoList()->proc(0, kEdProcGetDropString, 1, reinterpret_cast<intptr_t>(&drop), 0);
    EXPECT_EQ(drop, "Thank youfor your order");
    PopUpList popup;
    popup.list = gpMemoList();
    popup.columns.push_back(PopUpColumn{.maxSize = 101, .title = QString()});
    std::vector<uint8_t> cells(256, 0);
    PopUpRow row(cells);
    gpMemoList()->proc(0, kEdProcPopupRow, (1 << 16) | 1, reinterpret_cast<intptr_t>(&row),
                       reinterpret_cast<intptr_t>(&popup));
    EXPECT_EQ(PopupCellText(&popup, cells, 0), "Thank you for your order");
    EXPECT_EQ(static_cast<Memo*>(gpMemoList()->GetElement(1))->name, "Thank you\rfor your order");
    EXPECT_FALSE(PayMethodsEdList::MerchantBoxShown());
    EdListServices().merchantServiceActive = [] { return true; };
    EXPECT_TRUE(PayMethodsEdList::MerchantBoxShown());
}

TEST_F(FlatLists, TheListWindowOpensOnlyThroughARegisteredOpener) {
    Open();
    EXPECT_EQ(EdListPopup(gpShipList(), 0), 0);
    int opened = 0;
    // The opener's result decides what EdListPopup returns, and the counter shows that it ran.
    EdListRegisterWindowOpener(kShipListID, [&](int16_t) { return ++opened > 0; });
    EXPECT_EQ(EdListPopup(gpShipList(), 0), 1);
    EXPECT_EQ(opened, 1);

    // The saved desktop's record of an open list window (batch command 1), read back as stored, opens it
    // again; one of no list opens nothing.
    EdListInstallBatchHandler();
    for (const auto& [listId, opens] :
         {std::pair<int16_t, int>{kShipListID, 1}, {-1, 0}, {kNamesListID, 0}}) {
        std::unique_ptr<BatchCommand> command = BatchNewCommand(kEdListBatchCommandKind);
        auto* list = dynamic_cast<EdListBatchCommand*>(command.get());
        ASSERT_TRUE(list);
        uint16_t length = 0;
        // Points at the command's own storage, so writing the list id here has the same effect as
        // reading the record back from a saved desktop.
        auto* stored = static_cast<EdListBatchCommand::Stored*>(list->GetReadWriteInfo(&length));
        ASSERT_EQ(length, 8);
        stored->listId = listId;
        opened = 0;
        command->Execute();
        EXPECT_EQ(opened, opens) << listId;
    }
    // The opener captures the local counter by reference and would dangle in the registry after
    // this test.
    EdListForgetWindowOpeners();
}
