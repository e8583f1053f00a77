// The short lists' windows on a company file with its object manager: opened by the Lists menu's
// commands, driven by their controls as a user does (checked on a fresh connection to the store), their
// move checks, the merchant service's payment method, the saved desktop and a user order that survives
// a reopen; and their pictures.

#include "../../lists/CompanyListFixture.h"
#include "../../support/FormEngineUI.h"
#include "../../support/Screenshot.h"
#include "OutlineRows.h"

#include "app/document/CompanyDocObjects.h"
#include "app/document/MenuCommands.h"
#include "app/document/SavedDesktop.h"
#include "app/document/ToolbarActions.h"
#include "centers/listwindows/ui/SimpleListWindows.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/Undo.h"
#include "core/base/UserDefaults.h"
#include "entries/ListKindForms.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListServices.h"
#include "lists/engine/EdListTypes.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListClass.h"
#include "lists/kinds/EdListFlatKinds.h"
#include "lists/kinds/ListKindHooks.h"
#include "objects/DisplayOrder.h"
#include "objects/ObjectsMgr.h"
#include "objects/ObjectsMgrDocument.h"
#include "users/UsersMgr.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace centers;

namespace {

// Drives the small list windows over a seeded company store and checks both what the outline shows
// and what a second connection reads back. SetUp fills the store through put, saves it, and only
// then calls openCompany, which builds the objects manager and the lists over it. The helpers act
// for the user on a window found by windowOf, while shown, selected and stored read the result. A
// test that adds list entries later saves them and goes through closeCompany and openCompany
// before it opens a window on them.
class ShortListWindowsTest : public CompanyListsFixture {
protected:
    void SetUp() override {
        CompanyListsFixture::SetUp();
        // The temporary directory holds the defaults file and is the folder given to the objects
        // manager, so set-up stops here if it could not be made.
        ASSERT_TRUE(settings.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(settings.filePath("defaults.ini"));
        // The current user sits in a shared instance that outlives the fixture, which is why
        // TearDown sets it back to null.
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        // The forgetting comes before the registrations below; run after them it would take them
        // away again.
        EdListForgetMakers();
        EdListRegisterSmallKinds();
        EdListRegisterMaker(kShipListID, makeShipList);
        EdListRegisterMaker(kMemosListID, makeMemoList);
        EdListRegisterMaker(kPayMethodsListID, makePayMethList);
        RegisterSimpleListWindows();
        testsupport::InstallFormEngineUIOnce();
        ListKindFormsInstall();
        UndoInit(); // the program's one-level undo, as start-up makes it
        // Deleting asks first, so a test that deletes queues its answer in alerts beforehand, as
        // the class list test does with alerts.answer(1).
        EdListServices().warnOnDelete = [] { return true; };
        // Classes: Admin; Sales: East: Boston; Sales: West; Old (inactive).
        store::ObjectPtr sales = put("classes", 2, "Sales");
        put("classes", 1, "Admin");
        // A parent is passed as an object and not by name, so it has to exist first: Sales before
        // East, East before Boston.
        store::ObjectPtr east = put("classes", 3, "East", sales);
        store::ObjectPtr boston = put("classes", 4, "Boston", east);
        // Boston lies two levels below the top: Sales is level 0, East 1 and Boston 2.
        boston->setValue(u"subLevel", 2);
        put("classes", 5, "West", sales);
        put("classes", 6, "Old")->setValue(u"hidden", true);
        put("customerTypes", 1, "Retail");
        // The inner call runs first and gives Web its parent Retail2, although Retail2 has the
        // higher number. The move check test later drags this Web to the top level.
        put("customerTypes", 2, "Web", put("customerTypes", 3, "Retail2"));
        // The line break matters: the tooltip test expects it back unchanged, while the row shows
        // two spaces in its place.
        put("memos", 1, "Thank you for your business.\nPlease come again!");
        put("memos", 2, "Net 30");
        put("payMethods", 1, kMerchantPaymentMethodName);
        put("payMethods", 2, "Cash");
        // Saved before the company is opened, because stored reads through another connection,
        // which does not see objects that are still unsaved in this context.
        ASSERT_TRUE(main().save());
        openCompany();
    }
    // The windows, lists and manager go while the base fixture's store still exists, so the base
    // is torn down last.
    void TearDown() override {
        closeCompany();
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        CompanyListsFixture::TearDown();
    }
    // Takes the entity as a plain C string so that calls can pass bare literals. The qualified
    // call reaches the base's put, which this one hides, and saving is left to the caller.
    store::ObjectPtr put(const char* entity, int recNum, const QString& name,
                         const store::ObjectPtr& parent = {}) {
        return CompanyListsFixture::put(QString::fromLatin1(entity), recNum, name, parent);
    }
    // Expects a document without a manager, as after the base's SetUp or after closeCompany. The
    // manager is made first and the lists second; closeCompany takes them down the other way
    // round.
    void openCompany() {
        objects::MakeMainObjectsMgr(*doc, settings.path());
        ASSERT_NE(MakeEdListsForDocument(store.get()), nullptr);
        QCoreApplication::processEvents();
    }
    // The classes in the standard order, as a company that has not been ordered by hand keeps them.
    void standardClassOrder() {
        objects::ObjectsMgrDocument* d = doc->mainObjectsMgr()->document();
        // The mode is set for the classes entity alone, in the settings of the objects manager's
        // document, so openCompany must have run before.
        objects::DisplayOrder::setInFactorySortOrderMode(true, *main().model().entity(u"classes"),
                                                         d->displayOrderSettings());
    }
    // Takes down what openCompany built, in reverse: the windows, then the lists, then the
    // manager. It can be called in the middle of a test, after which openCompany builds everything
    // afresh from the store.
    void closeCompany() {
        // Walks a copy of the document's window list, because closing a window can change the list
        // itself.
        for (WindowControllerInfo* c : std::vector<WindowControllerInfo*>(doc->windowControllers()))
            if (auto* w = dynamic_cast<SimpleListWindowController*>(c))
                w->close();
        // Runs what the closing windows have queued before the lists they show are freed.
        QCoreApplication::processEvents();
        FreeEdlistsForDocument(EdListDocumentTable());
        doc->setMainObjectsMgr(nullptr);
        QCoreApplication::processEvents();
    }
    // Returns the first list window whose kind carries this list id, or null when none is open.
    // The pointer must not be relied on once that window has been closed.
    SimpleListWindowController* windowOf(int16_t listId) {
        for (WindowControllerInfo* c : doc->windowControllers())
            if (auto* w = dynamic_cast<SimpleListWindowController*>(c); w && w->kind().listId == listId)
                return w;
        return nullptr;
    }
    int windowCount() {
        int n = 0;
        // Other kinds of window on the document fail the cast and add 0.
        for (WindowControllerInfo* c : doc->windowControllers())
            n += dynamic_cast<SimpleListWindowController*>(c) ? 1 : 0;
        return n;
    }
    // What a fresh connection reads of a class: absent, or its parent's name and hidden flag.
    struct Stored {
        bool exists = false;
        // Empty both for a top-level entry and for one that was not found; exists tells the two
        // apart.
        QString parent;
        bool hidden = false;
    };
    // Each call opens a new connection, so what it reports has reached the store and is not merely
    // changed in memory. When several entries share the name, only the first one fetched is
    // described.
    Stored stored(const QString& entity, const QString& name) {
        auto other = freshConnection();
        const auto found = other->managedObjectContext()->fetch(
            store::FetchRequest(entity, store::Predicate::format("name == %@ AND tfdeleted == NO", {name})));
        Stored s;
        if (found.empty())
            return s;
        s.exists = true;
        if (store::ObjectPtr p = found.front()->toOne(u"parentMO"))
            s.parent = p->value(u"name").toString();
        s.hidden = found.front()->value(u"hidden").toBool();
        return s;
    }
    static QStringList shown(ListWindowController* w) { return centerstest::ShownRows(w->outline()); }
    static QStringList selected(ListWindowController* w) {
        QStringList out;
        // Column 0 stands for the whole row, so a row counts once. Names come without the indent
        // that shown puts before a child.
        for (const QModelIndex& i : w->outline()->selectionModel()->selectedRows(0))
            out << i.data().toString();
        return out;
    }
    static QModelIndex rowNamed(ListWindowController* w, const QString& name) {
        // Searches from the first top-level row down through the children and stops at the first
        // exact match. With no match the list is empty and value(0) gives an invalid index, which
        // callers can test with isValid.
        const QModelIndexList found = w->model()->match(w->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                        Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    static void choose(ListWindowController* w, const QString& name) {
        const QModelIndex i = rowNamed(w, name);
        // Scrolling comes before visualRect, because the rectangle is in viewport coordinates and
        // moves with the scroll position; a click outside the viewport would miss the row.
        w->outline()->scrollTo(i);
        QTest::mouseClick(w->outline()->viewport(), Qt::LeftButton, {}, w->outline()->visualRect(i).center());
    }
    static void runAction(ListWindowController* w, const QString& name) {
        // The menu is never really opened, so its signals are emitted by hand. Whatever is
        // connected to aboutToShow has then run before the action is looked up and its enabled
        // state tested.
        Q_EMIT w->actionMenu()->aboutToShow();
        QAction* a = w->actionMenu()->findChild<QAction*>(name);
        ASSERT_TRUE(a) << name.toStdString();
        ASSERT_TRUE(a->isEnabled()) << name.toStdString();
        a->trigger();
        Q_EMIT w->actionMenu()->aboutToHide();
        QCoreApplication::processEvents();
    }
    static void activate(ListWindowController* w) {
        w->widget()->activateWindow();
        // Keyboard focus and shortcuts follow the active window, so the helper waits for
        // activation before it gives the outline the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w->widget()));
        w->outline()->setFocus();
    }

    // Stays the same through closeCompany and openCompany, so a reopened company finds the same
    // folder; it is deleted with the fixture.
    QTemporaryDir settings;
};

} // namespace

// One continuous session in which each step starts from what the last one left. The Active filter
// in particular stays on from its choice until the last two lines.
TEST_F(ShortListWindowsTest, AUserWalksThroughTheClassList) {
    standardClassOrder();
    ASSERT_TRUE(DoMenuCommand(127, nullptr));
    SimpleListWindowController* w = windowOf(kClassesListID);
    ASSERT_TRUE(w);
    activate(w);
    EXPECT_EQ(w->widget()->windowTitle(), "Class List");
    // Sales is still collapsed, so its children are not listed, and Old shows although it is
    // hidden because no filter is set yet.
    EXPECT_EQ(shown(w), (QStringList{"Admin", "Old", "Sales"}));

    // Search, then clear the search.
    QTest::keyClicks(w->searchField(), "bos");
    // Boston is the only match; East and Sales come along as its ancestors, indented two spaces a
    // level, while West is left out.
    EXPECT_EQ(shown(w), (QStringList{"Sales", "  East", "    Boston"}));
    w->searchField()->clear();
    EXPECT_EQ(shown(w), (QStringList{"Admin", "Old", "Sales"}));

    // The Active filter.
    w->viewFilter()->setCurrentIndex(1);
    // Index 1 keeps active classes only, which drops Old. Index 0, set at the end of the test,
    // shows everything again.
    EXPECT_EQ(shown(w), (QStringList{"Admin", "Sales"}));

    // New opens the class form: a name and OK; the stored class is selected.
    runAction(w, "command116");
    FormWinType* form = nullptr;
    // Only visible windows are asked for a form, and a window that has none leaves the variable as
    // it was.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (FormWinType* f = top->isVisible() ? FormWinFromWindow(top) : nullptr)
            form = f;
    ASSERT_TRUE(form);
    QLineEdit* name = testsupport::LineEditOf(FormWinGetObj(form, kClassObjName));
    ASSERT_TRUE(name);
    FormWinSelectObj(form, kClassObjName, kFocusTypeMove);
    QTest::keyClicks(name, "Field");
    // Tab takes the focus out of the name field before OK is clicked, as a user leaving the field
    // would.
    QTest::keyClick(name, Qt::Key_Tab);
    FormObj* okObj = FormWinGetObj(form, kOKButtonID);
    ASSERT_TRUE(okObj);
    QTest::mouseClick(qobject_cast<QWidget*>(okObj->viewer()), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stored("classes", "Field").exists);
    // Old is still missing because the Active filter is in force.
    EXPECT_EQ(shown(w), (QStringList{"Admin", "Field", "Sales"}));
    EXPECT_EQ(selected(w), QStringList{"Field"});

    // Delete, confirm, Ctrl+Z.
    activate(w);
    // The answer is queued before the command runs, since the alert is answered from within it; 1
    // confirms the delete.
    alerts.answer(1);
    runAction(w, "command117");
    EXPECT_FALSE(stored("classes", "Field").exists);
    EXPECT_FALSE(shown(w).contains("Field"));
    // Undo holds one level, so the delete is taken back here before the drag below makes the next
    // change.
    QTest::keyClick(w->outline(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stored("classes", "Field").exists);
    EXPECT_TRUE(shown(w).contains("Field"));

    // Drag a class under another, then undo.
    choose(w, "Admin");
    // The drag is played through the model: mimeData packs the row and dropMimeData delivers it.
    // The caller owns the returned data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(w->model()->mimeData({rowNamed(w, "Admin")}));
    ASSERT_TRUE(data);
    // Row -1 drops onto the parent index itself and not between its children, so Admin becomes a
    // child of Sales.
    w->model()->dropMimeData(data.get(), Qt::MoveAction, -1, 0, rowNamed(w, "Sales"));
    QCoreApplication::processEvents();
    EXPECT_EQ(stored("classes", "Admin").parent, "Sales");
    QTest::keyClick(w->outline(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored("classes", "Admin").parent, "");
    EXPECT_EQ(shown(w).value(0), "Admin");

    // Make Inactive: gone under Active Classes.
    choose(w, "Admin");
    EXPECT_EQ(selected(w), QStringList{"Admin"});
    runAction(w, "command358");
    EXPECT_TRUE(stored("classes", "Admin").hidden);
    // The row goes at once because the filter still stands on active classes; that it returns with
    // index 0 shows it was hidden and not deleted.
    EXPECT_FALSE(shown(w).contains("Admin"));
    w->viewFilter()->setCurrentIndex(0);
    EXPECT_TRUE(shown(w).contains("Admin"));
}

TEST_F(ShortListWindowsTest, TheListsMenuOpensEachWindowOnceAndAnEmptySlotOpensNothing) {
    const std::pair<int32_t, int16_t> commands[] = {{127, kClassesListID},     {128, kCustomerTypesListID},
                                                    {129, kVendorTypesListID}, {130, kPayMethodsListID},
                                                    {164, kTermsListID},       {165, kShipListID},
                                                    {166, kMemosListID}};
    for (const auto& [command, listId] : commands) {
        // Adds the command number to a failure message from inside this turn of the loop.
        SCOPED_TRACE(command);
        DoMenuCommand(command, nullptr);
        ASSERT_TRUE(windowOf(listId));
        EXPECT_TRUE(windowOf(listId)->widget()->isVisible());
    }
    // Seven commands have given seven windows; repeating 127 below must change neither this count
    // nor the pointer.
    EXPECT_EQ(windowCount(), 7);
    // Again: the same window comes forward.
    SimpleListWindowController* classes = windowOf(kClassesListID);
    DoMenuCommand(127, nullptr);
    EXPECT_EQ(windowOf(kClassesListID), classes);
    EXPECT_EQ(windowCount(), 7);
    // The job types' list opens by its own command.
    DoMenuCommand(922, nullptr);
    ASSERT_TRUE(windowOf(kJobTypesListID));
    EXPECT_EQ(windowOf(kJobTypesListID)->widget()->windowTitle(), "Job Type List");
}

TEST_F(ShortListWindowsTest, TheSavedDesktopReopensTheWindowsByTheirStoredCommands) {
    DoMenuCommand(127, nullptr);
    DoMenuCommand(166, nullptr);
    // What the windows give the company toolbar to memorise them.
    std::vector<QByteArray> archives;
    for (WindowControllerInfo* c : doc->windowControllers())
        if (auto* w = dynamic_cast<const ToolbarStoredCommandSource*>(c))
            if (const std::unique_ptr<StoredCommand> command = w->storedCommandForNorvaneToolbar())
                archives.push_back(command->encodeWithCoder());
    ASSERT_EQ(archives.size(), 2u);
    // Both windows must be gone before the archives are replayed, or one left open would meet the
    // last check by itself.
    windowOf(kClassesListID)->close();
    windowOf(kMemosListID)->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 0);
    for (const QByteArray& a : archives) {
        std::unique_ptr<StoredCommand> command = DecodeStoredCommand(a);
        ASSERT_TRUE(command);
        command->execute();
    }
    EXPECT_TRUE(windowOf(kClassesListID) && windowOf(kMemosListID));
    // A class no one registered opens nothing.
    QCborMap unknown;
    // This archive is well-formed CBOR that names an unknown class, so it is the lookup of the
    // class that has to refuse it.
    unknown.insert(QStringLiteral("$class"), QStringLiteral("NoSuchListDisplayWindowStoredCommand"));
    EXPECT_FALSE(DecodeStoredCommand(unknown.toCborValue().toCbor()));
    // Damaged archives (three bytes, cut short, bytes of no archive) reopen nothing and end nothing.
    const QByteArray good = archives.front();
    // One of the four is a real archive without its last four bytes. The explicit lengths fix the
    // size of the literals, which would otherwise end at the first null byte.
    for (const QByteArray& damaged : {QByteArray("\xa1\x66$", 3), good.left(good.size() - 4),
                                      QByteArray("\xbf\x66$class\x9f\x01\xff", 11), QByteArray(64, '\xa5')}) {
        EXPECT_FALSE(DecodeStoredCommand(damaged)) << damaged.toHex().toStdString();
        // The list command's own reader gets the same bytes as the general decoder, as it can be
        // called directly.
        EXPECT_FALSE(SimpleListDisplayWindowStoredCommand::initWithCoder(damaged));
    }
}

TEST_F(ShortListWindowsTest, ACustomerMessageIsOneRowWithTheWholeMessageAsItsTooltip) {
    SimpleListWindowController* w = ShowSimpleList(kMemosListID);
    ASSERT_TRUE(w);
    const QModelIndex row = rowNamed(w, "Thank you for your business.  Please come again!");
    ASSERT_TRUE(row.isValid()) << shown(w).join('|').toStdString();
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(), "Thank you for your business.\nPlease come again!");
    EXPECT_FALSE(w->model()->flags(row) & Qt::ItemIsDragEnabled);
}

TEST_F(ShortListWindowsTest, TheMerchantServicesPaymentMethodCannotChangeWhileTheServiceIsOn) {
    store::FetchRequest prefs(QStringLiteral("Preferences"));
    auto found = main().fetch(prefs);
    // Uses the Preferences record if there is one and adds it only when the fetch comes back
    // empty.
    store::ObjectPtr p = found.empty() ? main().insert(QStringLiteral("Preferences")) : found.front();
    p->setValue(u"MASActive", 1);
    ASSERT_TRUE(main().save());
    SimpleListWindowController* w = ShowSimpleList(kPayMethodsListID);
    ASSERT_TRUE(w);
    activate(w);
    choose(w, kMerchantPaymentMethodName);
    // Compared as a difference, because earlier alerts stay in the list: the double-click adds one
    // and the five tags five, which makes 6.
    const qsizetype before = alerts.shown.size();
    // Double click, Edit, Delete, New, Make Inactive and a tag passed on: each only alerts.
    QTest::mouseDClick(w->outline()->viewport(), Qt::LeftButton, {},
                       w->outline()->visualRect(rowNamed(w, kMerchantPaymentMethodName)).center());
    // Each tag must be reported as handled although all it does is alert.
    for (int tag : {ListCmd::Edit, ListCmd::Delete, ListCmd::New, ListCmd::MakeActiveInactive, 122})
        EXPECT_TRUE(w->logic().handleMenuCommand(tag)) << tag;
    EXPECT_EQ(alerts.shown.size() - before, 6);
    EXPECT_EQ(alerts.shown.back().message, "You can’t change the payment method.");
    EXPECT_TRUE(stored("payMethods", kMerchantPaymentMethodName).exists);
    EXPECT_FALSE(stored("payMethods", kMerchantPaymentMethodName).hidden);

    // Another method, or the service off: the commands run.
    choose(w, "Cash");
    runAction(w, "command358");
    EXPECT_TRUE(stored("payMethods", "Cash").hidden);
    // p is still the live object of the main context, so switching the flag and saving is enough;
    // the open window is not reopened.
    p->setValue(u"MASActive", 0);
    ASSERT_TRUE(main().save());
    choose(w, kMerchantPaymentMethodName);
    runAction(w, "command358");
    EXPECT_TRUE(stored("payMethods", kMerchantPaymentMethodName).hidden);
}

TEST_F(ShortListWindowsTest, AMoveOntoASameNamedEntryIsRefusedByEachListsCheck) {
    // A customer type: a second "Web" at the top level refuses Web's move up there with warning 81.
    put("customerTypes", 4, "Web");
    ASSERT_TRUE(main().save());
    // The new record was added behind the open lists, so the company is closed and opened again
    // for them to take it in.
    closeCompany();
    openCompany();
    SimpleListWindowController* types = ShowSimpleList(kCustomerTypesListID);
    ASSERT_TRUE(types);
    types->logic().expandAll();
    EXPECT_EQ(stored("customerTypes", "Web").exists, true);
    // Two rows are now named Web, so the child is reached through Retail2; rowNamed would stop at
    // whichever comes first.
    const QModelIndex sub = types->model()->index(0, 0, rowNamed(types, "Retail2"));
    ASSERT_EQ(sub.data().toString(), "Web");
    std::unique_ptr<QMimeData> data(types->model()->mimeData({sub}));
    ASSERT_TRUE(data);
    const qsizetype before = alerts.shown.size();
    const QStringList typesBefore = shown(types);
    // Row 0 with an invalid parent means the top level, ahead of its first row, which is where the
    // other Web already is.
    types->model()->dropMimeData(data.get(), Qt::MoveAction, 0, 0, {});
    QCoreApplication::processEvents();
    ASSERT_EQ(alerts.shown.size(), before + 1);
    EXPECT_EQ(alerts.shown.back().informativeText, GetIndNSString(2000, 81));
    EXPECT_EQ(shown(types), typesBefore);

    // A class: the merge is offered, and declining it changes nothing.
    put("classes", 7, "West");
    ASSERT_TRUE(main().save());
    closeCompany();
    openCompany();
    SimpleListWindowController* classes = ShowSimpleList(kClassesListID);
    classes->logic().expandAll();
    const QModelIndex sales = rowNamed(classes, "Sales");
    // West follows East under Sales, hence row 1; the name is checked first because a second West
    // now exists at the top level.
    ASSERT_EQ(classes->model()->index(1, 0, sales).data().toString(), "West");
    data.reset(classes->model()->mimeData({classes->model()->index(1, 0, sales)}));
    ASSERT_TRUE(data);
    const qsizetype beforeMerge = alerts.shown.size();
    // Queued ahead of the drop: 2 declines the merge.
    alerts.answer(2);
    classes->model()->dropMimeData(data.get(), Qt::MoveAction, 0, 0, {});
    QCoreApplication::processEvents();
    EXPECT_GT(alerts.shown.size(), beforeMerge) << "the merge is offered";
    EXPECT_EQ(stored("classes", "West").parent, "Sales");
    // stored describes a single West, so the entries are counted too: 2 shows that neither was
    // merged into the other.
    auto other = freshConnection();
    EXPECT_EQ(other->managedObjectContext()
                  ->fetch(store::FetchRequest("classes",
                                              store::Predicate::format("name == 'West' AND tfdeleted == NO")))
                  .size(),
              2u);
}

TEST_F(ShortListWindowsTest, ADraggedOrderSurvivesAReopenOfTheCompany) {
    SimpleListWindowController* w = ShowSimpleList(kClassesListID);
    ASSERT_TRUE(w);
    std::unique_ptr<QMimeData> data(w->model()->mimeData({rowNamed(w, "Sales")}));
    ASSERT_TRUE(data);
    w->model()->dropMimeData(data.get(), Qt::MoveAction, 0, 0, {});
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(w), (QStringList{"Sales", "Admin", "Old"}));
    closeCompany();
    openCompany();
    // closeCompany closed the window that w pointed to, so the pointer is fetched again before it
    // is used.
    w = ShowSimpleList(kClassesListID);
    ASSERT_TRUE(w);
    EXPECT_EQ(shown(w), (QStringList{"Sales", "Admin", "Old"}));
}

// The pictures: the class list in three levels with a grey inactive class, and the customer messages.
TEST_F(ShortListWindowsTest, Screenshot) {
    const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
    // Without the variable the pictures go to the temporary directory, so this test runs either
    // way.
    const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(folder);
    SimpleListWindowController* classes = ShowSimpleList(kClassesListID);
    ASSERT_TRUE(classes);
    classes->logic().expandAll();
    classes->logic().setSelectedItems({classes->logic().itemForRow(0)});
    classes->logic().updateSelection();
    classes->widget()->resize(320, 360);
    // Keeps the event loop running for a moment, so that the resize and repaint are done before
    // the picture is taken.
    QTest::qWait(20);
    EXPECT_TRUE(testsupport::SaveScreenshot(classes->widget(), {}, folder + "/class_list.png", true));
    SimpleListWindowController* memos = ShowSimpleList(kMemosListID);
    ASSERT_TRUE(memos);
    memos->widget()->resize(420, 300);
    QTest::qWait(20);
    EXPECT_TRUE(
        testsupport::SaveScreenshot(memos->widget(), {}, folder + "/customer_message_list.png", true));
}
