// The Qt list window over the in-memory class list: its controls drive the logic and show what it says
// (search, view filter, selection, expansion, the action and context menus with their titles, drops
// through the model and undo by key), the main menu's items go to it or on to the document, and the
// short lists' table gives each window its values.

#include "../ListWindowFixture.h"
#include "OutlineRows.h"

#include "app/base/MenuModel.h"
#include "app/base/UndoRouting.h"
#include "centers/listwindows/SimpleLists.h"
#include "centers/listwindows/ui/SimpleListWindows.h"
#include "core/base/CarbonResourceMgr.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

using namespace centerstest;

namespace {

// The class list's window on the fixture's entries and engine.
class FixtureClassWindow : public SimpleListWindowController {
public:
    explicit FixtureClassWindow(ListWindowContext context)
        : SimpleListWindowController(*SimpleListKindFor(kClassesListID)), m_context(std::move(context)) {}
    ListWindowContext makeContext(ListWindowEngine*) override { return m_context; }

private:
    ListWindowContext m_context;
};

// Job types on a test list in their slot: a tree of names, as the job type kind will be.
class TestJobTypeList : public EdListNamedTemplate<Proj, NameOnlyEdit> {
public:
    TestJobTypeList()
        : EdListNamedTemplate(QStringLiteral("jobTypes"), kJobTypesListID, 1, 44, 31, 31, ProjViewCompare,
                              ProjCompare) {}

protected:
    bool TreeList() const override { return true; }
};

// A menu item of the main menu as validation sees it.
class MenuItem : public TFMenuItem {
public:
    MenuItem(int32_t tag, QString action = QString::fromLatin1(kHandleMenuCommandAction))
        : m_tag(tag), m_action(std::move(action)) {}
    int tag() const override { return m_tag; }
    QString action() const override { return m_action; }
    bool canTakeTitle() const override { return true; }
    void setTitle(const QString& t) override { title = t; }
    QString title;

private:
    int32_t m_tag;
    QString m_action;
};

class ListWindowUITest : public ListWindowTest {
protected:
    void open() {
        win = std::make_unique<FixtureClassWindow>(context());
        win->build();
        win->widget()->show();
        win->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win->widget()));
    }
    void TearDown() override {
        if (win)
            win->close();
        win.reset();
        ListWindowTest::TearDown();
    }
    // The outline's rows as the tree view shows them, two spaces per level.
    QStringList shown() { return ShownRows(win->outline()); }
    QStringList selectedRows() {
        QStringList out;
        for (const QModelIndex& i : win->outline()->selectionModel()->selectedRows(0))
            out << i.data().toString();
        return out;
    }
    QModelIndex indexOf(const char* name) {
        return win->model()->indexForNode(win->logic().nodeFor(entry(name).get()));
    }
    QAction* item(QMenu* menu, const QString& name) { return menu->findChild<QAction*>(name); }

    std::unique_ptr<FixtureClassWindow> win;
};

} // namespace

TEST_F(ListWindowUITest, TheWindowShowsTheOutlineWithItsFilterSearchAndMinimumSize) {
    open();
    EXPECT_EQ(win->widget()->windowTitle(), "Class List");
    EXPECT_EQ(win->widget()->minimumSize(), QSize(275, 300));
    EXPECT_EQ(win->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_EQ(win->viewFilter()->count(), 3);
    EXPECT_EQ(win->viewFilter()->currentText(), "All Classes");
    EXPECT_EQ(shown(), (QStringList{"Admin", "Old", "Sales"}));
    EXPECT_EQ(selectedRows(), QStringList{"Admin"});

    // Expanding a row in the view is the logic's expansion too.
    win->outline()->expand(indexOf("Sales"));
    EXPECT_TRUE(win->logic().isExpanded(win->logic().nodeFor(entry("Sales").get())));
    EXPECT_EQ(shown(), (QStringList{"Admin", "Old", "Sales", "  East", "  West"}));

    // Typing a search expands every row and clears the selection; clearing it collapses and reselects.
    win->outline()->selectionModel()->select(indexOf("West"),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(win->logic().selectedItems().front(), entry("West"));
    QTest::keyClicks(win->searchField(), "ST");
    EXPECT_EQ(shown(), (QStringList{"Sales", "  East", "    Boston", "  West"}));
    EXPECT_TRUE(selectedRows().isEmpty());
    win->searchField()->clear();
    EXPECT_EQ(shown(), (QStringList{"Admin", "Old", "Sales", "  East", "  West"}));
    EXPECT_EQ(selectedRows(), QStringList{"West"});

    // The Active filter hides the inactive class and is kept for the company.
    win->viewFilter()->setCurrentIndex(1);
    EXPECT_TRUE(win->logic().hidesInactive());
    EXPECT_FALSE(shown().contains("Old"));
    EXPECT_EQ(ListWindowSettings::viewSelection(ListWindowSettings::keysForPrefix("Class"), "C1"), 1u);
}

TEST_F(ListWindowUITest, TheActionMenuIsRetitledOnlyWhileItIsOpen) {
    open();
    QMenu* menu = win->actionMenu();
    win->validateActionMenu(menu);
    EXPECT_EQ(item(menu, "command116")->text(), "New");
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(item(menu, "command116")->text(), "New Class");
    EXPECT_EQ(item(menu, "command358")->text(), "Make Class(s) Inactive");
    // Every item keeps a title while the menu is open.
    for (QAction* a : menu->actions())
        EXPECT_TRUE(a->isSeparator() || !a->text().isEmpty()) << a->objectName().toStdString();
    EXPECT_EQ(item(menu, "flatView")->text(), "Flat View");
    EXPECT_TRUE(item(menu, "command114")->isEnabled());
    EXPECT_FALSE(item(menu, "print")->isEnabled()) << "no print service";
    EXPECT_TRUE(item(menu, "command131")->isEnabled());
    Q_EMIT menu->aboutToHide();
    EXPECT_EQ(item(menu, "command116")->text(), "New");
    EXPECT_EQ(item(menu, "command358")->text(), "Make Inactive");

    // The context menu on a row that is not selected selects it alone.
    const QRect old = win->outline()->visualRect(indexOf("Old"));
    QMenu* context = win->contextMenuAt(old.center(), false);
    EXPECT_EQ(selectedRows(), QStringList{"Old"});
    EXPECT_EQ(item(context, "command358")->text(), "Make Class(s) Active");
    delete context;

    // Flat view from the menu: full names, no dragging, and the menu shows the check.
    item(menu, "flatView")->trigger();
    EXPECT_TRUE(win->logic().flatMode());
    EXPECT_TRUE(shown().contains("Sales:East:Boston"));
    EXPECT_FALSE(win->model()->flags(win->model()->index(0, 0)) & Qt::ItemIsDragEnabled);
    win->validateActionMenu(menu);
    EXPECT_TRUE(item(menu, "flatView")->isChecked());
    EXPECT_FALSE(item(menu, "expandAll")->isEnabled());
}

TEST_F(ListWindowUITest, AModelDropMovesTheClassAndCtrlZPutsItBack) {
    open();
    std::unique_ptr<QMimeData> data(win->model()->mimeData({indexOf("Admin")}));
    ASSERT_TRUE(data);
    // Onto a row: the first child of that row.
    EXPECT_FALSE(win->model()->dropMimeData(data.get(), Qt::MoveAction, -1, 0, indexOf("Sales")));
    EXPECT_EQ(entry("Admin")->parentItemID(), entry("Sales")->itemID());
    EXPECT_EQ(shown().mid(0, 3), (QStringList{"Old", "Sales", "  Admin"}));
    EXPECT_EQ(selectedRows(), QStringList{"Admin"});
    EXPECT_EQ(win->logic().undoManager().undoMenuItemTitle(), "Undo Move Class");

    QTest::keyClick(win->widget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(entry("Admin")->parentItemID(), 0);
    EXPECT_EQ(shown().mid(0, 2), (QStringList{"Admin", "Old"}));
    EXPECT_TRUE(win->logic().undoManager().canRedo());
    QTest::keyClick(win->widget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(entry("Admin")->parentItemID(), entry("Sales")->itemID());
}

TEST_F(ListWindowUITest, MainMenuItemsAreTheWindowsOwnOrPassedOn) {
    open();
    EXPECT_TRUE(win->respondsToAction(kHandleMenuCommandAction));
    MenuItem edit(ListCmd::Edit), resort(ListCmd::Resort), other(122);
    EXPECT_EQ(win->validateItem(edit), 1);
    EXPECT_TRUE(edit.title.isEmpty()) << "the main menu's validation retitles nothing";
    EXPECT_EQ(win->validateItem(resort), 1);
    // With no company document there is no next target.
    EXPECT_EQ(win->validateItem(other), 0);
    EXPECT_FALSE(win->performAction(kHandleMenuCommandAction, &other));

    // The key list window's undo manager answers Edit > Undo and Redo.
    ListWindowController::installUndoRouting();
    EXPECT_EQ(KeyWindowUndoManager(), &win->logic().undoManager());
    EXPECT_EQ(ListWindowController::forWindow(win->outline()), win.get());
}

TEST_F(ListWindowUITest, TheOutlineStateComesBackAndABadOneIsIgnored) {
    open();
    win->outline()->expand(indexOf("Sales"));
    win->outline()->header()->resizeSection(0, 123);
    win->close();
    win.reset();
    open();
    EXPECT_TRUE(win->outline()->isExpanded(indexOf("Sales")));
    win->close();
    win.reset();
    UserDefaults::standardUserDefaults().setObject(ListWindowSettings::autoSaveName("Class", "C1"),
                                                   QVariantMap{{"header", "%%%"}, {"expanded", "x"}});
    open();
    EXPECT_EQ(shown(), (QStringList{"Admin", "Old", "Sales"}));
}

TEST_F(ListWindowUITest, AKindsOwnKeysAreReadBeforeTheEntrysAndShowInItsColumns) {
    objects::SetKindKeyReader(ProxyClass::TFClass,
                              [](const EdListItem& e, const QString& key) -> std::optional<QVariant> {
                                  if (key == "balance")
                                      return e.itemID() * 100;
                                  if (key == kListSyncColumnKey)
                                      return e.name() == "Sales";
                                  return std::nullopt;
                              });
    EXPECT_EQ(entry("Sales")->valueForKey("balance").toInt(), 200);
    EXPECT_EQ(entry("Sales")->valueForKey("name").toString(), "Sales");
    openWindow();
    ListOutlineModel model(*window,
                           {{"Name", QString()}, {"Balance", "balance"}, {"Sync", kListSyncColumnKey}});
    EXPECT_EQ(model.data(model.indexForNode(node("Sales"), 1), Qt::DisplayRole).toInt(), 200);
    // The sync column: the picture in its header, and on a synced entry's row with its tooltip.
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(
        model.data(model.indexForNode(node("Sales"), 2), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(model.data(model.indexForNode(node("Sales"), 2), Qt::ToolTipRole).toString(),
              "Synced with Address Book");
    EXPECT_FALSE(model.data(model.indexForNode(node("Admin"), 2), Qt::DecorationRole).isValid());
    objects::SetKindKeyReader(ProxyClass::TFClass, {});
}

// ---- The short lists' table ------------------------------------------------------------------------------

TEST(SimpleLists, EachKindHasItsWindowValues) {
    struct Row {
        int16_t listId;
        const char* title;
        const char* column;
        const char* prefix;
        bool tree;
        int32_t command;
    };
    const Row rows[] = {
        {kClassesListID, "Class List", "Name", "Class", true, 127},
        {kCustomerTypesListID, "Customer Type List", "Name", "CustomerType", true, 128},
        {kVendorTypesListID, "Vendor Type List", "Name", "VendorType", true, 129},
        {kJobTypesListID, "Job Type List", "Name", "JobType", true, 922},
        {kTermsListID, "Terms List", "Terms", "Terms", false, 164},
        {kMemosListID, "Customer Message List", "Customer Message", "CustomerMessage", false, 166},
        {kPayMethodsListID, "Payment Method List", "Payment Method", "PayMethod", false, 130},
        {kShipListID, "Ship Method List", "Ship Via", "ShipMethod", false, 165},
    };
    ASSERT_EQ(SimpleListKinds().size(), std::size(rows));
    for (const Row& r : rows) {
        const SimpleListKind* kind = SimpleListKindFor(r.listId);
        ASSERT_TRUE(kind) << r.listId;
        SimpleListWindowController w(*kind);
        w.build();
        EXPECT_EQ(w.widget()->windowTitle(), r.title);
        EXPECT_EQ(w.widget()->minimumSize(), QSize(275, 300)) << r.title;
        EXPECT_EQ(w.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), r.column);
        EXPECT_EQ(w.logic().settingsPrefix(), r.prefix);
        EXPECT_EQ(w.logic().isFlatList(), !r.tree) << r.title;
        EXPECT_EQ(w.logic().validateCommand(ListCmd::Resort).enabled, r.tree) << r.title;
        EXPECT_EQ(kind->command, r.command);
        EXPECT_EQ(SimpleListKindForStoredCommand(kind->storedCommandClass), kind);
        // Its stored command names its class and comes back as the same window's.
        const auto stored = SimpleListDisplayWindowStoredCommand::initWithCoder(
            SimpleListDisplayWindowStoredCommand(*kind).encodeWithCoder());
        ASSERT_TRUE(stored);
        w.close();
    }
    EXPECT_FALSE(SimpleListDisplayWindowStoredCommand::initWithCoder(QByteArray("junk")));
}

TEST(SimpleLists, ACustomerMessageShowsOnOneRow) {
    const std::pair<const char*, const char*> cases[] = {
        {"Line one\nLine two", "Line one  Line two"},
        {"Line one\r\nLine two", "Line one  Line two"},
        {"Line one\rLine two", "Line one  Line two"},
        {"  Thanks!  \n\n  Come again ", "Thanks!    Come again"},
        {"One line", "One line"},
    };
    for (const auto& [message, row] : cases)
        EXPECT_EQ(CustomerMessageRowText(message), row) << message;
}

TEST_F(ListWindowTest, ASearchMatchesTheNameInTreeModeAndThePathInFlatModeIgnoringCase) {
    SimpleListLogic logic(*SimpleListKindFor(kClassesListID), context(), view);
    logic.awake();
    auto names = [&] {
        QStringList out;
        for (ObjectFilterProxy* n : logic.visibleRows())
            out << logic.rowText(*n->representedObject());
        return out;
    };
    logic.setSearchString("SALES");
    // Tree mode: only Sales's own name matches; its sub-classes do not.
    EXPECT_EQ(names(), QStringList{"Sales"});
    logic.setSearchString("st");
    EXPECT_EQ(names(), (QStringList{"Sales", "East", "Boston", "West"}));
    logic.setFlatMode(true);
    logic.setSearchString("SALES");
    EXPECT_EQ(names(), (QStringList{"Sales", "Sales:East", "Sales:East:Boston", "Sales:West"}));
    logic.setSearchString("es:w");
    EXPECT_EQ(names(), QStringList{"Sales:West"});
}

TEST_F(ListWindowTest, AJobTypeMoveMeetingANamesakeAtItsNewLevelIsRefusedWithItsWarning) {
    EdListRegisterMaker(kJobTypesListID, [] { return std::make_unique<TestJobTypeList>(); });
    Seed<TestJobTypeList>(
        std::vector<Proj>{Named<Proj>("Install"), Named<Proj>("Repair"), Named<Proj>("Install", 2, 1)});
    FreeEdlistsForDocument(EdListDocumentTable());
    Open();
    ASSERT_EQ(Order(EdListTypeToList(kJobTypesListID)), (QStringList{"Install", "Repair", "Repair:Install"}));
    SimpleListLogic logic(*SimpleListKindFor(kJobTypesListID), context(), view);
    alerts.shown.clear();
    // Repair:Install to the top level, beside the other Install.
    EXPECT_FALSE(logic.validateObjectMove(3, 1, 0, nullptr));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.back().informativeText, GetIndNSString(1501, 7));
    // Install under Repair, beside its namesake; Repair to the top: no one of its name there.
    EXPECT_FALSE(logic.validateObjectMove(1, 3, 1, nullptr));
    EXPECT_TRUE(logic.validateObjectMove(2, 1, 0, nullptr));
    EXPECT_EQ(alerts.shown.size(), 2);
}
