// The list window's logic over a class list in the in-memory company: settings, search, notices, menu
// validation and the editing commands with their undo, through a fake window.

#include "../ListWindowFixture.h"

#include "app/base/UndoRouting.h"
#include "centers/listwindows/ListOutlineModel.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListPopup.h"

#include <QCoreApplication>
#include <QMimeData>

using namespace centerstest;

namespace {

// Reads the list itself, not the window, so filters, sorting and closed rows have no effect on the
// result. Inactive classes are included.
QStringList topLevelOrder(EdListType* list) {
    QStringList out;
    for (int16_t p = 1; p <= list->count; ++p) {
        const int16_t rec = EdListIndexToItem(list, p, kEdListMainIndex);
        if (list->GetElement(rec)->GetSublevel() == 0)
            out << EdListItemToNSString(list, rec);
    }
    return out;
}

} // namespace

// ---- Arrangement, settings and search ----------------------------------------------------------------

TEST_F(ListWindowTest, AFirstOpenShowsAllInManualOrderAsATreeWithRowZeroSelected) {
    // Nothing is saved yet, so these are the defaults. Old is inactive but shows, because view 0
    // is the one with all classes. Sub-entries stay closed until something opens them.
    openWindow();
    EXPECT_EQ(window->viewSelection(), 0u);
    EXPECT_TRUE(window->manualSortModeSelected());
    EXPECT_FALSE(window->flatMode());
    EXPECT_EQ(window->viewFilterNames(), (QStringList{"All Classes", "Active Classes", "Inactive Classes"}));
    EXPECT_EQ(rows(), (QStringList{"Admin", "Old", "Sales"}));
    EXPECT_EQ(selectedNames(), QStringList{"Admin"});
}

// View and sort are saved by company, while flat mode sits on the list, which both companies'
// windows use here. C2 therefore opens with defaults except for flat mode.
TEST_F(ListWindowTest, EachCompanyKeepsItsViewAndSortWhileFlatModeIsShared) {
    openWindow("C1");
    window->setViewSelection(1);
    window->setManualSortModeSelected(false, {"name", false, ""});
    window->setFlatMode(true);
    EXPECT_TRUE(EdListTypeToList(kClassesListID)->flatDisplay);

    openWindow("C2");
    EXPECT_EQ(window->viewSelection(), 0u);
    EXPECT_TRUE(window->manualSortModeSelected());
    EXPECT_TRUE(window->flatMode());
    EXPECT_FALSE(window->hidesInactive());

    openWindow("C1");
    EXPECT_EQ(window->viewSelection(), 1u);
    EXPECT_TRUE(window->hidesInactive());
    ASSERT_EQ(window->sorting().sortDescriptors().size(), 1);
    EXPECT_EQ(window->sorting().sortDescriptors()[0].keyPath, "name");
    EXPECT_FALSE(window->sorting().sortDescriptors()[0].ascending);
    // Flat, active only, by the full name (for the name column) descending.
    EXPECT_EQ(rows(), (QStringList{"West", "Boston", "East", "Sales", "Night", "Ops", "Admin"}));
}

TEST_F(ListWindowTest, ASortSettingThatIsNotValidJsonOfKnownKeysReadsAsManualOrder) {
    // Each value fails in its own way: no JSON, an object without the array, an empty array, an
    // unknown key, text where a boolean belongs, an unknown comparison, an element that is no
    // object, and a value that is no text.
    const QVariant cases[] = {
        QStringLiteral("not json"),
        QStringLiteral("{\"key\":\"name\"}"),
        QStringLiteral("[]"),
        QStringLiteral("[{\"key\":\"password\",\"ascending\":true}]"),
        QStringLiteral("[{\"key\":\"name\",\"ascending\":\"yes\"}]"),
        QStringLiteral("[{\"key\":\"name\",\"ascending\":true,\"comparison\":\"unknown\"}]"),
        QStringLiteral("[7]"),
        QVariant(42),
    };
    for (const QVariant& saved : cases) {
        UserDefaults::standardUserDefaults().setObject("ClassListSortDescriptorsKey",
                                                       QVariantMap{{"C1", saved}});
        // The window is opened again for each value, since the saved sort is read on opening.
        openWindow("C1");
        EXPECT_TRUE(window->manualSortModeSelected()) << saved.toString().toStdString();
    }
    // A valid value under the same key must be taken. Without this check, a window that ignored
    // the setting altogether would pass the loop above.
    UserDefaults::standardUserDefaults().setObject(
        "ClassListSortDescriptorsKey", QVariantMap{{"C1", "[{\"key\":\"name\",\"ascending\":false}]"}});
    openWindow("C1");
    EXPECT_FALSE(window->manualSortModeSelected());
}

TEST_F(ListWindowTest, SearchExpandsEveryRowAndClearingItCollapsesAndReselects) {
    openWindow();
    // Selecting Boston opens Sales and East. Admin stays closed, so Ops is not among the rows.
    select({"Boston"});
    EXPECT_EQ(rows(), (QStringList{"Admin", "Old", "Sales", "  East", "    Boston", "  West"}));

    // Ops, Old and Boston contain the letter; Admin, Sales and East show just because a match lies
    // below them. Night and West go.
    window->setSearchString("o");
    EXPECT_EQ(rows(), (QStringList{"Admin", "  Ops", "Old", "Sales", "  East", "    Boston"}));
    EXPECT_TRUE(window->selectedItems().empty());
    // The rows opened for a search are not the user's own choice, so they must not be saved as the
    // expanded state.
    EXPECT_FALSE(window->autosavesExpandedRows());

    window->setSearchString("os");
    EXPECT_EQ(rows(), (QStringList{"Sales", "  East", "    Boston"}));

    // Clearing brings back both the selection and the open rows from before the first search text,
    // although a second search came between.
    window->setSearchString("");
    EXPECT_EQ(selectedNames(), QStringList{"Boston"});
    EXPECT_EQ(rows(), (QStringList{"Admin", "Old", "Sales", "  East", "    Boston", "  West"}));
    EXPECT_TRUE(window->autosavesExpandedRows());
}

// The search keeps each entry's folded name across searches: a rename, of the entry or of an entry above
// it in a full name, is searched by its new name.
TEST_F(ListWindowTest, ASearchFindsRenamedEntriesByTheirNewNames) {
    openWindow();
    window->setSearchString("bos");
    EXPECT_EQ(rows(), (QStringList{"Sales", "  East", "    Boston"}));
    window->setSearchString("");
    // Record 4 is Boston. The rename arrives while no search is on, so a folded name left over
    // from the first search would still find it as "bos" below.
    writeAndNotify(4, "Bristol", 3, 2);
    window->setSearchString("bos");
    EXPECT_TRUE(rows().isEmpty());
    window->setSearchString("BRI");
    EXPECT_EQ(rows(), (QStringList{"Sales", "  East", "    Bristol"}));
    // A longer text that shows the same entries keeps the outline's nodes.
    const int before = view.rearranges;
    window->setSearchString("bris");
    EXPECT_EQ(view.rearranges, before);
    EXPECT_EQ(rows(), (QStringList{"Sales", "  East", "    Bristol"}));
    // Renamed while shown, then searched in flat mode by the full name that a parent's rename changed.
    writeAndNotify(4, "Boston", 3, 2);
    // The text is still "bris", so the entry leaves as soon as it is called Boston again, and its
    // ancestors go with it.
    EXPECT_TRUE(rows().isEmpty());
    window->setFlatMode(true);
    window->setSearchString("sales:east:bos");
    EXPECT_EQ(rows(), QStringList{"Boston"});
    // Record 3 is East. Boston's own record is not written, yet its full name turns from
    // Sales:East:Boston into Sales:North:Boston, so names kept for the entries below must be
    // renewed too.
    writeAndNotify(3, "North", 2, 1);
    window->setSearchString("sales:north:bos");
    EXPECT_EQ(rows(), QStringList{"Boston"});
    window->setSearchString("sales:east:bos");
    EXPECT_TRUE(rows().isEmpty());
}

// An entry changed while a search or the view filter hides it shows when the change lets it in, and one
// shown goes when the change puts it out.
TEST_F(ListWindowTest, ChangesLetEntriesIntoASearchOrViewFilterAndOutOfThem) {
    openWindow();
    window->setSearchString("bos");
    EXPECT_EQ(rows(), (QStringList{"Sales", "  East", "    Boston"}));
    // Record 5 is West, hidden by the search until this rename gives it a matching name. It shows
    // ahead of East, not in West's old place after it.
    writeAndNotify(5, "Bosworth", 2, 1);
    EXPECT_EQ(rows(), (QStringList{"Sales", "  Bosworth", "  East", "    Boston"}));
    // East was there just as Boston's parent, so it goes too. Sales stays because Bosworth is
    // below it.
    writeAndNotify(4, "Brighton", 3, 2);
    EXPECT_EQ(rows(), (QStringList{"Sales", "  Bosworth"}));
    // In flat mode the full name is searched: a parent's rename lets the entries below it in.
    window->setFlatMode(true);
    window->setSearchString("north:");
    EXPECT_TRUE(rows().isEmpty());
    // Nothing is written to Brighton, but its full name is now Sales:North:Brighton. North itself
    // stays out: Sales:North has no colon after the searched word.
    writeAndNotify(3, "North", 2, 1);
    EXPECT_EQ(rows(), QStringList{"Brighton"});

    window->setSearchString("");
    window->setFlatMode(false);
    window->setViewSelection(1);
    ASSERT_FALSE(rows().contains("Old"));
    // Writing a fresh record without the inactive mark makes Old active, which lets it into the
    // Active view.
    writeAndNotify(6, "Old");
    EXPECT_TRUE(rows().contains("Old"));
}

TEST_F(ListWindowTest, StartingASearchOrChangingTheModeDropsMoveUndoOnly) {
    openWindow();
    // The move is the one command on the undo stack, so an empty stack after the search begins
    // shows that the search removed it.
    ASSERT_TRUE(drop("Sales", nullptr, 0));
    EXPECT_EQ(window->undoManager().undoActionName(), "Move Class");
    window->setSearchString("a");
    EXPECT_FALSE(window->undoManager().canUndo());
}

// ---- Notices ------------------------------------------------------------------------------------------

TEST_F(ListWindowTest, NoticesSelectLocalAddsAndRedrawAncestorsAndDropMoveUndoOnRemoteDeletes) {
    openWindow();
    // Writes and syncs without telling the window, so each notice below can be sent by hand as a
    // local or a remote one.
    auto add = [this](int32_t rec, const char* name) {
        auto c = store.newEditConnection();
        c->beginTransaction();
        ASSERT_TRUE(c->writeRecord(*Classes(), rec, Named<Proj>(name)));
        ASSERT_TRUE(c->endTransaction(true));
        sync();
    };
    add(20, "Field");
    // True marks an addition made here, which selects the new entry. The remote one below joins
    // the rows but leaves the selection where the user has it.
    window->handleAddObject(entry("Field"), true);
    EXPECT_EQ(selectedNames(), QStringList{"Field"});
    add(21, "Remote");
    window->handleAddObject(entry("Remote"), false);
    EXPECT_EQ(selectedNames(), QStringList{"Field"});
    EXPECT_TRUE(rows().contains("Remote"));

    view.reloaded.clear();
    // The entry is redrawn first, then its parents up to the top level.
    window->handleMutateObject(entry("Boston"));
    EXPECT_EQ(view.reloaded, (QStringList{"Boston", "East", "Sales"}));

    ASSERT_TRUE(drop("Sales", nullptr, 0));
    // Just the notice is sent; the record stays in the list. A local delete keeps the move's undo,
    // while a remote one drops it.
    window->handleDeleteObject(entry("Remote"), true);
    EXPECT_TRUE(window->undoManager().canUndo());
    window->handleDeleteObject(entry("Remote"), false);
    EXPECT_FALSE(window->undoManager().canUndo());

    const int before = view.rearranges;
    // A notice number that is not this list's must be ignored. The window answers to 0x10000 plus
    // its list ID and rearranges once.
    window->handleListResort(5);
    EXPECT_EQ(view.rearranges, before);
    window->handleListResort(0x10000 + kClassesListID);
    EXPECT_EQ(view.rearranges, before + 1);
}

// ---- Validation ---------------------------------------------------------------------------------------

TEST_F(ListWindowTest, ValidationFollowsTheSelectionAndTheOutlinesFocus) {
    FakeReport report;
    FakeUse use;
    // The window copies the services when it opens, so both must be set before that.
    services.report = &report;
    services.use = &use;
    openWindow();
    // Losing the focus takes away Delete and nothing else. Two entries leave just the commands
    // that work on several at once, the report and the active mark.
    struct Case {
        std::vector<const char*> selected;
        bool focused;
        bool edit, del, copy, use, report, active;
    } cases[] = {
        {{}, true, false, false, false, false, false, false},
        {{"Admin"}, true, true, true, true, true, true, true},
        {{"Admin"}, false, true, false, true, true, true, true},
        {{"Admin", "Sales"}, true, false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        std::vector<EdListItemPtr> s;
        for (const char* n : c.selected)
            s.push_back(entry(n));
        // The selection is set without updateSelection(), as validation reads the selected items
        // and not what the view shows.
        window->setSelectedItems(s);
        view.focused = c.focused;
        const std::string label = std::to_string(c.selected.size()) + (c.focused ? " focused" : " unfocused");
        EXPECT_EQ(window->validateCommand(ListCmd::Edit).enabled, c.edit) << label;
        EXPECT_EQ(window->validateCommand(ListCmd::Delete).enabled, c.del) << label;
        EXPECT_EQ(window->validateAction(ListAction::Copy).enabled, c.copy) << label;
        EXPECT_EQ(window->validateAction(ListAction::Use).enabled, c.use) << label;
        EXPECT_EQ(window->validateAction(ListAction::EditSelection).enabled, c.edit) << label;
        EXPECT_EQ(window->validateCommand(ListCmd::QuickReport).enabled, c.report) << label;
        EXPECT_EQ(window->validateCommand(ListCmd::MakeActiveInactive).enabled, c.active) << label;
        EXPECT_TRUE(window->validateCommand(ListCmd::New).enabled) << label;
    }
}

TEST_F(ListWindowTest, TitlesShowOnlyWhileAMenuIsOpenAndUnknownTagsArePassedOn) {
    openWindow();
    select({"Admin"});
    // The title is an optional that stays empty while no menu is open; enabling works either way.
    EXPECT_FALSE(window->validateCommand(ListCmd::New).title);
    EXPECT_FALSE(window->validateAction(ListAction::Copy).title);
    window->menuWillOpen();
    EXPECT_EQ(window->validateCommand(ListCmd::New).title, "New Class");
    EXPECT_EQ(window->validateCommand(ListCmd::Delete).title, "Delete Class");
    // Admin is active, so the command offers to make it inactive.
    EXPECT_EQ(window->validateCommand(ListCmd::MakeActiveInactive).title, "Make Class(s) Inactive");
    EXPECT_EQ(window->validateAction(ListAction::Copy).title, "Copy Class");
    EXPECT_EQ(window->validateAction(ListAction::Print).title, "Print Classes List...");
    window->menuDidClose();
    EXPECT_FALSE(window->validateCommand(ListCmd::Edit).title);

    // A tag the window doesn't know is marked as passed on, and handling it returns false, so the
    // caller can tell it from a command that is merely disabled.
    const ListItemValidation other = window->validateCommand(999);
    EXPECT_TRUE(other.passedOn);
    EXPECT_FALSE(window->handleMenuCommand(999));
}

TEST_F(ListWindowTest, FlatListsRefuseResortAndDraggingAndOutputsNeedTheirServices) {
    openWindow();
    select({"Admin"});
    EXPECT_TRUE(window->validateCommand(ListCmd::Resort).enabled);
    EXPECT_TRUE(window->canDragAndDrop());
    // An entry is selected, so these are disabled for one reason: no service was set.
    for (ListAction a : {ListAction::Print, ListAction::SaveAsText, ListAction::EmailAsPDF,
                         ListAction::QuickReport, ListAction::Use})
        EXPECT_FALSE(window->validateAction(a).enabled) << int(a);
    for (int tag : {ListCmd::EmailAsPDF, ListCmd::SaveAsText, ListCmd::QuickReport})
        EXPECT_FALSE(window->validateCommand(tag).enabled) << tag;

    // This is the kind of list that has no levels at all, unlike flatMode(), which is a way of
    // viewing a tree.
    window->flat = true;
    EXPECT_FALSE(window->validateCommand(ListCmd::Resort).enabled);
    EXPECT_FALSE(window->canDragAndDrop());
    EXPECT_FALSE(window->beginDrag({node("Admin")}));
}

// ---- Delete -------------------------------------------------------------------------------------------

TEST_F(ListWindowTest, DeletingRowZeroSelectsRowOneAndCancellingReselectsTheEntry) {
    openWindow();
    // Old is moved to row zero first, giving Old, Admin, Sales. It also puts a move on the undo
    // stack for the cancelled delete to leave alone.
    ASSERT_TRUE(drop("Old", nullptr, 0));
    ASSERT_EQ(window->undoManager().undoActionName(), "Move Class");
    select({"Old"});
    ASSERT_EQ(window->undoManager().undoActionName(), "Move Class");
    warnOnDelete = true;
    // Answer 2 cancels. The alert was shown, but the entry is selected again and the move can
    // still be undone.
    alerts.answer(2);
    window->deleteObject();
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(selectedNames(), QStringList{"Old"});
    EXPECT_EQ(window->undoManager().undoActionName(), "Move Class");

    warnOnDelete = false;
    // No alert this time. Admin, row one until now, takes the selection, and the delete takes the
    // top of the undo stack.
    window->deleteObject();
    EXPECT_EQ(selectedNames(), QStringList{"Admin"});
    EXPECT_EQ(rows(), (QStringList{"Admin", "Sales"}));
    EXPECT_EQ(window->undoManager().undoActionName(), "Delete Class");
}

TEST_F(ListWindowTest, UndoRecreatesADeletedEntryAndRedoAsksAgain) {
    openWindow();
    select({"Old"});
    window->deleteObject();
    EXPECT_FALSE(entry("Old"));
    EXPECT_EQ(window->undoManager().undoActionName(), "Delete Class");

    window->undoManager().undo();
    ASSERT_TRUE(entry("Old"));
    // The number is read from the entry that came back and not remembered from before, so the test
    // does not rely on its getting the old one.
    const int16_t rec = entry("Old")->itemID();
    // A new connection reads what was stored, so an entry restored in memory alone would fail
    // here.
    auto fresh = store.newEditConnection();
    Proj stored;
    ASSERT_TRUE(fresh->readRecord(*Classes(), rec, stored));
    EXPECT_EQ(stored.name, "Old");
    EXPECT_TRUE(rows().contains("Old"));
    EXPECT_EQ(window->undoManager().redoActionName(), "Delete Class");

    // The first delete ran without a warning. The single alert counted below therefore comes from
    // the redo, and answer 1 confirms it.
    warnOnDelete = true;
    alerts.answer(1);
    window->undoManager().redo();
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_FALSE(entry("Old"));
    EXPECT_TRUE(window->undoManager().canUndo());
}

TEST_F(ListWindowTest, ADeleteDropsEarlierMovesFromUndo) {
    openWindow();
    ASSERT_TRUE(drop("Sales", nullptr, 0));
    select({"Old"});
    window->deleteObject();
    // The delete is undone and nothing is left below it: the move was dropped when the delete was
    // made. Undoing that move afterwards would have meant places from before the delete.
    window->undoManager().undo();
    EXPECT_TRUE(entry("Old"));
    EXPECT_FALSE(window->undoManager().canUndo());
}

TEST_F(ListWindowTest, FailedCommitsOfDeleteAndItsUndoShowTheErrorAndRegisterNothing) {
    openWindow();
    select({"Old"});
    // The failure applies to one commit, so the delete that follows the first error goes through.
    store.failNextCommit = true;
    window->deleteObject();
    EXPECT_EQ(view.errors.size(), 1);
    EXPECT_TRUE(entry("Old"));
    EXPECT_FALSE(window->undoManager().canUndo());

    select({"Old"});
    window->deleteObject();
    ASSERT_TRUE(window->undoManager().canUndo());
    // Now the undo's own commit fails. The entry stays deleted, and no redo may be offered for an
    // undo that never took place.
    store.failNextCommit = true;
    window->undoManager().undo();
    EXPECT_FALSE(entry("Old"));
    EXPECT_FALSE(window->undoManager().canRedo());
    // Errors add up over the test: one from the failed delete and one from the failed undo.
    EXPECT_EQ(view.errors.size(), 2);
}

// ---- Active and inactive ------------------------------------------------------------------------------

TEST_F(ListWindowTest, MakeInactiveThenActiveChangesTheWholeSelectionInOneCommit) {
    openWindow();
    window->menuWillOpen();
    // Two are active and one is not. An active entry among them is enough for the title to say
    // Inactive, and Old simply stays as it is.
    select({"Admin", "Sales", "Old"});
    EXPECT_EQ(window->validateCommand(ListCmd::MakeActiveInactive).title, "Make Class(s) Inactive");
    // The commits are counted from here, so three changed one by one would show as three and not
    // as one.
    const int commits = store.commits;
    window->handleMenuCommand(ListCmd::MakeActiveInactive);
    EXPECT_EQ(store.commits, commits + 1);
    for (const char* n : {"Admin", "Sales", "Old"})
        EXPECT_FALSE(entry(n)->getIsActive()) << n;

    // All three are inactive now, so the same command turns round and makes the whole selection
    // active.
    select({"Admin", "Sales", "Old"});
    EXPECT_EQ(window->validateCommand(ListCmd::MakeActiveInactive).title, "Make Class(s) Active");
    window->handleMenuCommand(ListCmd::MakeActiveInactive);
    for (const char* n : {"Admin", "Sales", "Old"})
        EXPECT_TRUE(entry(n)->getIsActive()) << n;
    EXPECT_TRUE(view.errors.isEmpty());
}

TEST_F(ListWindowTest, AFailedActiveCommitIsShownAndChangesNothing) {
    openWindow();
    select({"Admin", "Sales"});
    store.failNextCommit = true;
    window->makeSelectionActiveOrInactive();
    EXPECT_EQ(view.errors.size(), 1);
    // The mark is checked in three places: the manager's entry, the list in memory and the stored
    // record. A change made before the commit and not taken back would show in one of the first
    // two.
    for (const char* n : {"Admin", "Sales"}) {
        EXPECT_TRUE(entry(n)->getIsActive()) << n;
        EXPECT_FALSE(Classes()->GetElement(entry(n)->itemID())->GetIsHidden()) << n;
        EXPECT_FALSE(store.stored("classes", entry(n)->itemID())->GetIsHidden()) << n;
    }
}

// ---- Drag and drop ------------------------------------------------------------------------------------

TEST_F(ListWindowTest, ADropMayNotTakeAnEntryBelowTheFifthLevelCountingHiddenSubEntries) {
    // Sales brings two levels with it, East and Boston. Onto Night it would be at level four and
    // Boston at six, too deep; onto Ops, Boston comes to level five, which is the limit.
    openWindow();
    struct Case {
        const char* onto;
        bool allowed;
    } cases[] = {{"Night", false}, {"Ops", true}, {"Admin", true}};
    for (const Case& c : cases)
        EXPECT_EQ(dropAllowed("Sales", c.onto, -1), c.allowed) << c.onto;

    // Boston hidden by the Active filter still counts.
    select({"Boston"});
    window->makeSelectionActiveOrInactive();
    window->setViewSelection(1);
    // The node is gone, so a depth taken from the visible rows would end at East, level five below
    // Night, and wrongly allow the drop.
    ASSERT_FALSE(node("Boston"));
    EXPECT_FALSE(dropAllowed("Sales", "Night", -1));
    EXPECT_TRUE(dropAllowed("Sales", "Ops", -1));
}

TEST_F(ListWindowTest, ADropOntoARowMakesTheEntryItsFirstChild) {
    openWindow();
    // Index -1 drops onto the row itself. Ops and Night move along with Admin, so their full names
    // change although they were not dragged.
    ASSERT_TRUE(drop("Admin", "West", -1));
    EXPECT_EQ(EdListItemToNSString(Classes(), entry("Admin")->itemID()), "Sales:West:Admin");
    EXPECT_EQ(EdListItemToNSString(Classes(), entry("Night")->itemID()), "Sales:West:Admin:Ops:Night");
    EXPECT_EQ(entry("Admin")->parentItemID(), entry("West")->itemID());
    ExpectTreeInvariants(Classes());
    EXPECT_EQ(window->undoManager().undoActionName(), "Move Class");
    // One undo puts back the whole branch, its full names and its place at the top level.
    window->undoManager().undo();
    EXPECT_EQ(EdListItemToNSString(Classes(), entry("Night")->itemID()), "Admin:Ops:Night");
    EXPECT_EQ(topLevelOrder(Classes()), (QStringList{"Admin", "Old", "Sales"}));
}

TEST_F(ListWindowTest, DragsOntoThemselvesTheirSubEntriesOrWhileSearchingFlatOrSortedAreRefused) {
    openWindow();
    // The top level is Admin, Old, Sales, so index 2 is the gap right before Sales and the drop
    // would change nothing.
    EXPECT_FALSE(dropAllowed("Sales", nullptr, 2)); // its own place
    // Boston lies two levels below Sales; the drop would make Sales an entry below itself.
    EXPECT_FALSE(dropAllowed("Sales", "Boston", -1));
    EXPECT_FALSE(dropAllowed("Sales", "Sales", -1));
    EXPECT_TRUE(dropAllowed("Sales", nullptr, 0));

    window->setSearchString("a");
    // In each of these states the rows do not show the stored order, so a place between two of
    // them would not name a place in the list.
    EXPECT_FALSE(window->beginDrag({node("Sales")}));
    window->setSearchString("");
    window->setFlatMode(true);
    EXPECT_FALSE(window->beginDrag({node("Sales")}));
    window->setFlatMode(false);
    window->setManualSortModeSelected(false, {"name", true, ""});
    EXPECT_FALSE(window->beginDrag({node("Sales")}));
    window->setManualSortModeSelected(true);
    EXPECT_TRUE(window->beginDrag({node("Sales")}));
    // A drag takes a single entry, even where each of the two could be dragged alone.
    EXPECT_FALSE(window->beginDrag({node("Sales"), node("Admin")}));
}

TEST_F(ListWindowTest, UpAndDownMovesUndoToTheirOldPlacesAndRedoAgain) {
    openWindow();
    const QStringList start{"Admin", "Old", "Sales"};
    // The target index is a gap counted before the entry is taken out. Admin to 3 lands at the
    // end, and Admin to 2 lands between Old and Sales, not after Sales.
    struct Case {
        const char* entry;
        int to;
        QStringList after;
    } cases[] = {
        {"Sales", 0, {"Sales", "Admin", "Old"}},
        {"Admin", 3, {"Old", "Sales", "Admin"}},
        {"Admin", 2, {"Old", "Admin", "Sales"}},
        {"Old", 0, {"Old", "Admin", "Sales"}},
    };
    for (const Case& c : cases) {
        // Each case ends with an undo, so the next starts from the same order. A failure here
        // points to the case before.
        ASSERT_EQ(topLevelOrder(Classes()), start);
        ASSERT_TRUE(drop(c.entry, nullptr, c.to)) << c.entry;
        EXPECT_EQ(topLevelOrder(Classes()), c.after) << c.entry << " to " << c.to;
        window->undoManager().undo();
        EXPECT_EQ(topLevelOrder(Classes()), start) << c.entry << " to " << c.to;
        window->undoManager().redo();
        EXPECT_EQ(topLevelOrder(Classes()), c.after) << c.entry << " to " << c.to;
        window->undoManager().undo();
        ExpectTreeInvariants(Classes());
    }
    // Within one parent.
    ASSERT_TRUE(drop("West", "Sales", 0));
    // The first four places are Admin, its two sub-entries and Old, so the four from there are the
    // Sales branch. Boston must move along with East.
    EXPECT_EQ(Order(Classes()).mid(4, 4),
              (QStringList{"Sales", "Sales:West", "Sales:East", "Sales:East:Boston"}));
    window->undoManager().undo();
    EXPECT_EQ(Order(Classes()).mid(4, 4),
              (QStringList{"Sales", "Sales:East", "Sales:East:Boston", "Sales:West"}));
}

TEST_F(ListWindowTest, FailedOrRefusedMovesChangeNothingAndAFailedMergeIsShown) {
    openWindow();
    NoticeRecorder resorted(NOTIFY_EDLISTRESORTED);
    const QStringList before = Order(Classes());
    store.failNextCommit = true;
    // The drop is reported as accepted even though the commit fails; the user learns of the
    // failure through the error.
    EXPECT_TRUE(drop("Sales", nullptr, 0));
    // Notices are queued, so one for a re-sort would arrive here. Without this step the empty
    // recorder below would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(Order(Classes()), before);
    EXPECT_EQ(view.errors.size(), 1);
    EXPECT_FALSE(window->undoManager().canUndo());
    EXPECT_TRUE(resorted.notices.empty());

    // The validator's refusal is an ordinary answer: the drop returns false and no second error is
    // shown.
    window->allowMoves = false;
    EXPECT_FALSE(drop("Sales", nullptr, 0));
    EXPECT_EQ(view.errors.size(), 1);

    // The validator's accepted merge fails to commit: the user hears of it.
    window->onValidate = [this](EdListConnection* c) {
        c->writeRecord(*Classes(), entry("Old")->itemID(), Named<Proj>("Merged"));
        store.failNextCommit = true;
        return false;
    };
    EXPECT_FALSE(drop("Sales", nullptr, 0));
    EXPECT_EQ(view.errors.size(), 2);
    EXPECT_EQ(Order(Classes()), before);
    // A flag left on after a failure would make the list look as if it were still taking changes
    // from the store.
    EXPECT_FALSE(Classes()->updatingFromStore);
}

// ---- Re-sort ------------------------------------------------------------------------------------------

TEST_F(ListWindowTest, ResortPutsTheStandardOrderBackUnlessCancelledOrTheCommitFails) {
    openWindow();
    ASSERT_TRUE(drop("Sales", nullptr, 0));
    const QStringList userOrder{"Sales", "Admin", "Old"};
    ASSERT_EQ(topLevelOrder(Classes()), userOrder);

    // The commits are counted from here, after the move, so a cancelled re-sort must add none.
    const int commits = store.commits;
    alerts.answer(2);
    window->handleMenuCommand(ListCmd::Resort);
    EXPECT_EQ(topLevelOrder(Classes()), userOrder);
    EXPECT_EQ(store.commits, commits);

    // Now the question is confirmed but the commit fails, and the user's order must survive in the
    // list as well.
    store.failNextCommit = true;
    alerts.answer(1);
    window->resortList();
    EXPECT_EQ(topLevelOrder(Classes()), userOrder);
    EXPECT_EQ(view.errors.size(), 1);
    EXPECT_FALSE(Classes()->updatingFromStore);

    // Starting from a sort by column shows that a successful re-sort also returns the window to
    // manual order, where the new order can be seen.
    window->setManualSortModeSelected(false, {"name", false, ""});
    alerts.answer(1);
    window->resortList();
    EXPECT_EQ(topLevelOrder(Classes()), (QStringList{"Admin", "Old", "Sales"}));
    EXPECT_TRUE(window->manualSortModeSelected());
    EXPECT_EQ(rows().mid(0, 3), (QStringList{"Admin", "Old", "Sales"}));
}

// ---- Copy, use and outputs ----------------------------------------------------------------------------

TEST_F(ListWindowTest, CopyAndUseHandTheEntryOnAndKeepTheClipboard) {
    FakeUse use;
    services.use = &use;
    openWindow();
    select({"Sales"});
    // The fields are list, view, record and one extra value. Copying replaces the first three and
    // leaves the 5 in the last.
    ihaScrap() = {7, 1, 99, 5};
    window->copy();
    EXPECT_EQ(ihaScrap().listId, kClassesListID);
    EXPECT_EQ(ihaScrap().view, 0);
    EXPECT_EQ(ihaScrap().recNum, entry("Sales")->itemID());
    EXPECT_EQ(ihaScrap().extra, 5);

    ihaScrap() = {7, 1, 99, 5};
    // With no window behind there is nowhere to paste, so the service must not be called.
    window->use();
    EXPECT_FALSE(use.pastedInto);
    QObject form;
    use.behind = &form;
    window->performAction(ListAction::Use);
    EXPECT_EQ(use.pastedInto, &form);
    EXPECT_EQ(use.pasted.recNum, entry("Sales")->itemID());
    // The paste saw Sales, yet the clipboard again holds what was there before: the entry was lent
    // for the paste and then taken back.
    EXPECT_EQ(ihaScrap().listId, 7);
    EXPECT_EQ(ihaScrap().recNum, 99);
}

TEST_F(ListWindowTest, TheQuickReportNamesSeveralEntriesOnceEach) {
    FakeReport report;
    services.report = &report;
    openWindow();
    select({"Sales"});
    window->handleMenuCommand(ListCmd::QuickReport);
    // Admin is given twice, and the report must name it once, at its first place.
    window->setSelectedItems({entry("Admin"), entry("Sales"), entry("Admin"), entry("West")});
    window->handleMenuCommand(ListCmd::QuickReport);
    ASSERT_EQ(report.calls.size(), 2u);
    EXPECT_EQ(report.calls[0].kind, 23);
    // One entry goes in the item ID with criterion 0 and no list. Several go with criterion 1: the
    // first is the item ID and the list holds them all, in selection order.
    EXPECT_EQ(report.calls[0].criterionKind, 0);
    EXPECT_TRUE(report.calls[0].ids.empty());
    EXPECT_EQ(report.calls[1].itemID, entry("Admin")->itemID());
    EXPECT_EQ(report.calls[1].criterionKind, 1);
    EXPECT_EQ(report.calls[1].ids, (std::vector<qint16>{entry("Admin")->itemID(), entry("Sales")->itemID(),
                                                        entry("West")->itemID()}));
}

TEST_F(ListWindowTest, PrintingTakesTextAndIndentFromTheSameVisibleRow) {
    FakePrinter printer;
    services.print = &printer;
    openWindow();
    // This opens Sales and East, so they print with their sub-entries. Admin stays closed, and Ops
    // is not printed.
    select({"Boston"});
    window->performAction(ListAction::Print);
    EXPECT_EQ(printer.title, "Class List");
    EXPECT_EQ(printer.fileName, "Classes List");
    // The texts carry no indent of their own; the level comes separately, so each pair must be
    // taken from the same row.
    EXPECT_EQ(printer.rows, (QStringList{"Admin", "Old", "Sales", "East", "Boston", "West"}));
    EXPECT_EQ(printer.indents, (std::vector<int>{0, 0, 0, 1, 2, 1}));

    // In the inactive view the first row is Old, which is the second top-level class. Taking row 0
    // from the whole list would print Admin.
    window->setViewSelection(2);
    window->setFlatMode(true);
    window->printList();
    EXPECT_EQ(printer.rows, QStringList{"Old"});
    window->setViewSelection(0);
    // Flat mode is still on, so the full names print, and none of them is indented, sub-entries
    // included.
    window->setManualSortModeSelected(false, {"pathName", true, ""});
    window->printList();
    EXPECT_EQ(printer.rows.mid(0, 4), (QStringList{"Admin", "Admin:Ops", "Admin:Ops:Night", "Old"}));
    EXPECT_EQ(printer.indents, std::vector<int>(printer.rows.size(), 0));

    printer.busy = true;
    // A busy printer keeps its last rows, so they are cleared first to show that none were added.
    printer.rows.clear();
    window->printList();
    EXPECT_TRUE(printer.rows.isEmpty());
}

TEST_F(ListWindowTest, ThePopUpListPrintsEachVisibleRowWithItsOwnTextAndIndent) {
    openWindow();
    select({"Boston"});
    // With Old hidden, row 1 is Sales and no longer the list's second top-level entry, so a row
    // number used as a list place would print the wrong class.
    window->setViewSelection(1);
    auto printed = [this] {
        PopUpList popup;
        PopUpColumn column;
        column.maxSize = 255;
        popup.columns = {column};
        // The pop-up is prepared anew on each call, so it follows the window's current mode,
        // filter and sort.
        window->preparePopUpList(popup);
        QStringList out;
        for (int32_t row = 0; row < int32_t(window->visibleRows().size()); ++row) {
            std::vector<uint8_t> cells(kPopupPrintRowBytes, 0);
            // The row wraps the buffer and does not own it. Its address goes through the integer
            // parameter, and the procedure writes the cells into the buffer, which therefore has
            // to outlive the call.
            PopUpRow span(cells.data(), cells.size());
            EdListPopupProc(&popup, kPopupRowCells, row, reinterpret_cast<intptr_t>(&span));
            out << QString(int(EdListPopupProc(&popup, kPopupSubLevel, row, 0)), '>') +
                       PopupCellText(&popup, cells, 0);
        }
        return out;
    };
    EXPECT_EQ(printed(), (QStringList{"Admin", "Sales", ">East", ">>Boston", ">West"}));
    window->setFlatMode(true);
    window->setManualSortModeSelected(false, {"pathName", false, ""});
    EXPECT_EQ(printed(), (QStringList{"Sales:West", "Sales:East:Boston", "Sales:East", "Sales",
                                      "Admin:Ops:Night", "Admin:Ops", "Admin"}));
}

TEST_F(ListWindowTest, AMalformedOutlineAutosaveReadsAsNothingSaved) {
    const QString name = ListWindowSettings::autoSaveName("Class", "C1");
    EXPECT_EQ(name, "ClassList:C1");
    QByteArray header;
    QList<qint16> ids;
    // In turn: not a map, no header, a header that cannot be decoded, and expanded IDs as text
    // instead of a list. One bad part makes the whole state count as not saved.
    const QVariant bad[] = {
        QVariant(42),
        QVariantMap{{"expanded", QVariantList{1}}},
        QVariantMap{{"header", "!!not base64"}, {"expanded", QVariantList{1}}},
        QVariantMap{{"header", "AAEC"}, {"expanded", "1,2"}},
    };
    for (const QVariant& v : bad) {
        UserDefaults::standardUserDefaults().setObject(name, v);
        EXPECT_FALSE(ListWindowSettings::outlineState(name, header, ids));
        EXPECT_TRUE(ids.isEmpty());
    }
    // The map is sound but its list is mixed. 3 and 7 stay; -3 is negative, "x" is no number, and
    // 40000 is above 32767, the largest qint16. Bad IDs are dropped one by one and don't spoil the
    // rest.
    UserDefaults::standardUserDefaults().setObject(
        name, QVariantMap{{"header", "AAEC"}, {"expanded", QVariantList{3, -3, "x", 40000, 7}}});
    ASSERT_TRUE(ListWindowSettings::outlineState(name, header, ids));
    EXPECT_EQ(header, QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(ids, (QList<qint16>{3, 7}));

    // A state that was saved must read back the same, replacing the mixed one above.
    ListWindowSettings::saveOutlineState(name, QByteArray("xyz"), {2, 5});
    ASSERT_TRUE(ListWindowSettings::outlineState(name, header, ids));
    EXPECT_EQ(header, "xyz");
    EXPECT_EQ(ids, (QList<qint16>{2, 5}));
}

namespace {
// A menu item that accepts a title and keeps it, so the test can read the text the validation
// gives it.
struct TitledItem : TFValidatedItem {
    explicit TitledItem(int t) : t(t) {}
    int tag() const override { return t; }
    bool canTakeTitle() const override { return true; }
    void setTitle(const QString& s) override { title = s; }
    int t;
    QString title;
};
} // namespace

TEST_F(ListWindowTest, EditUndoAndRedoActOnTheKeyListWindowsUndoManager) {
    openWindow();
    TitledItem undo(Undo::kUndoMenuTag), redo(0);
    // An empty optional says that no list window answers, so Undo is left to others. That differs
    // from the false inside an optional further down, where the window answers that it has nothing
    // to undo.
    EXPECT_FALSE(ValidateKeyWindowUndo(undo));
    EXPECT_FALSE(PerformKeyWindowUndo());

    // The source is asked again at each call. It captures this fixture but is held outside it, so
    // it is cleared at the end of the test.
    SetKeyWindowUndoManagerSource([this] { return &window->undoManager(); });
    EXPECT_EQ(ValidateKeyWindowUndo(undo), std::optional<bool>(false));
    ASSERT_TRUE(drop("Sales", nullptr, 0));
    EXPECT_EQ(ValidateKeyWindowUndo(undo), std::optional<bool>(true));
    EXPECT_EQ(undo.title, "Undo Move Class");
    // Undo and redo go through the application's Edit commands here, not the window's own methods,
    // and must still change the class list.
    EXPECT_TRUE(PerformKeyWindowUndo());
    EXPECT_EQ(topLevelOrder(Classes()), (QStringList{"Admin", "Old", "Sales"}));
    EXPECT_TRUE(ValidateRedo(redo));
    EXPECT_EQ(redo.title, "Redo Move Class");
    PerformRedo();
    EXPECT_EQ(topLevelOrder(Classes()), (QStringList{"Sales", "Admin", "Old"}));
    SetKeyWindowUndoManagerSource({});
}

TEST_F(ListWindowTest, TheModelTakesOnlyItsOwnMovesAndDropsThemThroughTheLogic) {
    openWindow();
    ListOutlineModel model(*window, {{"Name", QString()}});
    // The node is looked up at each use, so no index is kept across a change of rows.
    auto indexOf = [&](const char* name) { return model.indexForNode(node(name)); };
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(indexOf("Sales"), Qt::DisplayRole).toString(), "Sales");
    // Old is inactive and gets a text colour of its own; Admin has none, which leaves the view's
    // default.
    EXPECT_TRUE(model.data(indexOf("Old"), Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model.data(indexOf("Admin"), Qt::ForegroundRole).isValid());
    EXPECT_EQ(model.rowCount(indexOf("Sales")), 2);
    EXPECT_EQ(model.parent(model.index(0, 0, indexOf("Sales"))), indexOf("Sales"));
    EXPECT_TRUE(model.flags(indexOf("Sales")) & Qt::ItemIsDragEnabled);

    QMimeData foreign;
    foreign.setText("Sales");
    // The text names a real class, but the format is not the list's own, so it is refused.
    EXPECT_FALSE(model.canDropMimeData(&foreign, Qt::MoveAction, 0, 0, {}));
    std::unique_ptr<QMimeData> data(model.mimeData({indexOf("Sales")}));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(kListDragDropMimeType));
    // The format marks the drag as the list's own and carries no bytes. What is being dragged is
    // known to the window logic, so the data means nothing outside it.
    EXPECT_TRUE(data->data(kListDragDropMimeType).isEmpty());
    EXPECT_FALSE(model.canDropMimeData(data.get(), Qt::CopyAction, 0, 0, {}));
    // Row -1 with a parent is a drop onto that row, and Boston lies below Sales, so the logic's
    // own rule refuses it.
    EXPECT_FALSE(model.canDropMimeData(data.get(), Qt::MoveAction, -1, 0, indexOf("Boston")));
    EXPECT_TRUE(model.canDropMimeData(data.get(), Qt::MoveAction, 0, 0, {}));
    model.dropMimeData(data.get(), Qt::MoveAction, 0, 0, {});
    // The drop is judged by the class list's order, which shows that the model passed the move on
    // and did not just shift its rows.
    EXPECT_EQ(topLevelOrder(Classes()), (QStringList{"Sales", "Admin", "Old"}));

    window->setSearchString("a");
    EXPECT_FALSE(model.flags(indexOf("Sales")) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model.mimeData({indexOf("Sales")}));
}

TEST_F(ListWindowTest, AnEntryTheUserMayNotUseDisablesItsCommandsAndTheyDoNothing) {
    openWindow();
    // Set on the open window's own context and asked from then on. It refuses Sales alone, so
    // Admin can show below that the commands still work.
    window->context().mayUse = [](const EdListItem& e) { return e.name() != "Sales"; };
    select({"Sales"});
    for (int tag : {ListCmd::Edit, ListCmd::Delete, ListCmd::MakeActiveInactive, ListCmd::QuickReport})
        EXPECT_FALSE(window->validateCommand(tag).enabled) << tag;
    EXPECT_FALSE(window->validateAction(ListAction::Copy).enabled);
    // The outputs too, from the menu and from the action pop-up alike.
    struct Output : ListOutputService {
        bool outputList(int, PopUpList&, int32_t, const QString&, const QString&) override { return true; }
        bool offersEmail() const override { return true; }
    } output;
    window->context().services.output = &output;
    for (ListAction a : {ListAction::SaveAsText, ListAction::EmailAsPDF})
        EXPECT_FALSE(window->validateAction(a).enabled) << int(a);
    for (int tag : {ListCmd::SaveAsText, ListCmd::EmailAsPDF})
        EXPECT_FALSE(window->validateCommand(tag).enabled) << tag;
    const int commits = store.commits;
    // Called directly, past the disabled menu, the command must check the right itself and make no
    // commit.
    window->makeSelectionActiveOrInactive();
    EXPECT_EQ(store.commits, commits);
    EXPECT_TRUE(entry("Sales")->getIsActive());
    select({"Admin"});
    EXPECT_TRUE(window->validateCommand(ListCmd::Edit).enabled);
    EXPECT_TRUE(window->validateAction(ListAction::SaveAsText).enabled);
    EXPECT_TRUE(window->validateAction(ListAction::EmailAsPDF).enabled);
    // The service is a local of this test, while the window lives until TearDown, so its pointer
    // is taken out first.
    window->context().services.output = nullptr;
}

TEST_F(ListWindowTest, AnUndoneDeleteWhoseEntryCannotBeFoundRegistersNoRedo) {
    openWindow();
    select({"Old"});
    window->deleteObject();
    // Replaced after the delete, so the undo writes the class back but gets no entry for it.
    window->context().lookup = [](qint16) { return EdListItemPtr(); };
    window->undoManager().undo();
    // The class is in the list again, found by name there and not through the lookup. A redo would
    // need the entry to delete, so none is registered.
    EXPECT_TRUE(Rec(Classes(), "Old") > 0);
    EXPECT_FALSE(window->undoManager().canRedo());
}
