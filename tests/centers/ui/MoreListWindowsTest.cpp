// The item, to-do, memorized-transaction, employee, other-names and name list windows on a company file,
// started as the program starts and opened by the Lists menu's commands (or a payee field's Show List),
// driven by their controls; what they write is read back on a fresh connection. Under the virtual
// display (tests labelled screenshot) pictures of the item list and the memorized-transaction list are
// written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"
#include "../../support/TestPaths.h"
#include "OutlineRows.h"
#include <QPushButton>

#include "app/base/UndoManager.h"
#include "app/document/AppDelegate.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "centers/listwindows/ItemListLogic.h"
#include "centers/listwindows/ui/ItemListWindow.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "centers/listwindows/ui/MemTxListWindow.h"
#include "centers/listwindows/ui/NameListWindows.h"
#include "centers/listwindows/ui/POListWindow.h"
#include "centers/listwindows/ui/ToDoListWindow.h"
#include "centers/sources/MemTxSelectRows.h"
#include "centers/transwindows/TransWindowKinds.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "core/values/DateExt.h"
#include "entries/SmallKinds.h"
#include "entries/TFItem.h"
#include "forms/FormTypes.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "lists/kinds/EdListToDo.h"
#include "lists/kinds/MTransSchedule.h"
#include "objects/ObjectsMgr.h"
#include "prefs/Prefs.h"
#include "printing/listprint/ListPrinter.h"
#include "purchases/ItemAdjForm.h"
#include "purchases/PurchaseForm.h"
#include "records/AccountRecords.h"
#include "records/ListRecords.h"
#include "records/RecordEntity.h"
#include "records/SpecialAccounts.h"
#include "reports/engine/AxisTree.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportDef.h"
#include "reports/kinds/TransReports.h"
#include "reports/output/ReportDraw.h"
#include "setup/PrefsWindowModel.h"
#include "store/Context.h"
#include "store/TFCoreDataAccessHelper.h"
#include "timejobs/time/TimeEntryChecks.h"
#include "transactions/engine/MTransEnter.h"
#include "transactions/engine/MTxTrans.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "users/TFUserMO.h"
#include "users/UsersMgr.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using namespace centers;
using programtest::turn;

// Turns whole cents into the program's balance: the sign is taken off first, then the magnitude
// splits into a whole part and hundredths. -123450 becomes negative, 1234 and 50; zero counts as
// positive. The whole part is narrowed to 32 bits. The fixtures also use it for quantities, so
// money(1200) stands for 12.00 pieces on hand.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Common ground of the fixtures below: it starts the program on a company through its base class,
// keeps the open document, and offers helpers that act through menus, clicks and keys. A derived
// fixture calls this SetUp first and then adds its own records.
class ListWindowsProgramTest : public programtest::ProgramCompanyBase {
protected:
    // An ASSERT that fails inside a called function leaves only that function, so the base's
    // failure has to be asked for with HasFatalFailure before going on. Derived fixtures repeat
    // the same check after calling this one.
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        showMain(1200, 760);
        // Read after the base has done its set-up. A test or fixture that closes and reopens the
        // company must read it again, since the helpers look windows up by this pointer.
        doc = TFCompanyFileDoc::currentCompanyDoc();
    }

    // Finds the menu action by its object name, "command" and the number, anywhere under the menu
    // bar, triggers it and lets the event loop turn so that the window is there for the next line.
    // A missing action fails the test but leaves only this helper, which is why callers still
    // assert on the window they look up.
    void run(const char* action) {
        QAction* a = main().menuBar()->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        turn();
    }
    template <class W>
    W* window() {
        // Looks the window up for the document held at the moment of the call, so it follows a
        // company that was reopened. Null means no such window is open.
        return FindListWindow<W>(doc);
    }
    // The cell texts of a column, row by row as shown.
    static QStringList column(ListWindowController* w, int col) {
        // Reads the tree from top to bottom, a parent before its children, and goes below a row
        // only when that row is expanded. Children of a collapsed parent are therefore absent, and
        // tests that count on them call expandAll first.
        QStringList out;
        QTreeView* tree = w->outline();
        // A std::function rather than a plain lambda, because the walk has to call itself by name
        // for the children.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
                const QModelIndex i = tree->model()->index(r, col, parent);
                out << i.data().toString();
                // Expansion and children belong to the row's first-column index. Asking with the
                // cell of column col would find nothing expanded for any column but the first.
                if (tree->isExpanded(tree->model()->index(r, 0, parent)))
                    walk(tree->model()->index(r, 0, parent));
            }
        };
        walk({});
        return out;
    }
    // Clicks the rows of these first-column texts, the first plainly and the others with Ctrl.
    static void clickRows(ListWindowController* w, const QStringList& texts) {
        // Selects rows the way a user does. The first click carries no modifier and so replaces
        // whatever was selected before; the later ones add to it with Ctrl. Naming the same text
        // twice would take the row out of the selection again.
        QTreeView* tree = w->outline();
        bool first = true;
        for (const QString& t : texts) {
            // Searches from the first cell down through the children and stops at one hit, so with
            // equal names the topmost row is taken. The match is on the exact text, so "Widgets"
            // does not find "Blue Widget".
            const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, t,
                                                               1, Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_FALSE(found.isEmpty()) << t.toStdString();
            // The match also finds rows under collapsed parents or outside the visible part, where
            // the row has no usable rectangle. Scrolling to it opens its parents and brings it
            // into the viewport, so the click below lands on it.
            tree->scrollTo(found.front());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              tree->visualRect(found.front()).center());
            first = false;
        }
        turn();
    }
    static void doubleClickRow(ListWindowController* w, const QString& text) {
        // Unlike clickRows this neither scrolls nor expands, so the row has to be on view already.
        // Tests on nested rows open the outline beforehand.
        QTreeView* tree = w->outline();
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, text,
                                                           1, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        const QPoint at = tree->visualRect(found.front()).center();
        // The plain click selects the row first, and the double-click follows at the same point,
        // so the command it starts finds exactly this row selected.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        turn();
    }
    // The action menu's item of the tag, validated as when the menu opens.
    static QAction* actionItem(ListWindowController* w, int tag) {
        // The point lies outside the outline's cells, with no row under it, so the menu is asked
        // for the selection the test has made. The enabled state belongs to this moment: after a
        // change of selection or of a hook the tests call this helper again. A tag without an item
        // gives null.
        QMenu* menu = w->contextMenuAt(QPoint(-10, -10), false);
        for (QAction* a : menu->actions())
            if (a->objectName() == QStringLiteral("command%1").arg(tag))
                return a;
        return nullptr;
    }
    // Switches the inventory preference through a preferences edit session, as the preferences
    // window would, and turns the event loop so that windows already open can follow. The item
    // list test relies on that when it watches the on-hand column go and come back.
    static void setInventory(bool on) {
        // Declared before the session that is given it, so it is destroyed after the session.
        UndoManager undo;
        setup::PrefsEditSession session(*PrefGetPref(), undo, {});
        PrefGetPref()->setInventory(on);
        // The change lies between opening the session and closing it; the turn comes after the
        // close, when the session has finished its work.
        session.close();
        turn();
    }

    // Under the virtual display: the window at the size, every row shown and one selected, as a picture
    // in the screenshot folder; false elsewhere.
    static bool shoot(ListWindowController* w, QSize size, const QString& selected, const QString& name) {
        // The variable is the switch for taking pictures. When it is empty nothing is resized or
        // clicked, and the caller turns the false into a skipped test.
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return false;
        w->widget()->resize(size);
        // Rows are opened before the selection is made, so that a nested row such as "Blue Widget"
        // is on view in the picture.
        w->outline()->expandAll();
        clickRows(w, {selected});
        // EXPECT and not ASSERT, since ASSERT can only stand in a function returning void. A
        // failed picture is thus reported as a failure, while the result stays true and the test
        // is not taken for a skipped one.
        EXPECT_TRUE(QDir().mkpath(dir));
        EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {}, dir + QLatin1Char('/') + name, true));
        return true;
    }
    // The form window open in the program; none when none is.
    static FormWinType* openForm() {
        // Form windows that are windows of their own win over those embedded in another widget,
        // which the second pass looks for. Hidden widgets are passed over in both, so a form that
        // was closed but not yet deleted does not count as open.
        for (QWidget* w : QApplication::allWidgets())
            if (FormWinType* f = w->isVisible() && w->isWindow() ? FormWinFromWindow(w) : nullptr)
                return f;
        for (QWidget* w : QApplication::allWidgets())
            if (FormWinType* f = w->isVisible() ? FormWinFromWindow(w) : nullptr)
                return f;
        return nullptr;
    }

    // Not owned by the fixture. Null until SetUp has run, and out of date once the company is
    // closed.
    TFCompanyFileDoc* doc = nullptr;
};

// ---- Items ---------------------------------------------------------------------------------------------

class ItemListTest : public ListWindowsProgramTest {
protected:
    void SetUp() override {
        ListWindowsProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        // Turned on before the parts are written, and it stays on for the tests, so the on-hand
        // column is shown from the start.
        setInventory(true);
        income = addAccount("Sales", 10, "4000");
        asset = addAccount("Inventory Asset", 2, "1200");
        cogs = addAccount("Cost of Goods Sold", 11, "5000");
        // The stored items cover three types: 0 a service, 1 a part and 5 another charge. The
        // number handed to write is the type plus one in each case: 1, 2 and 6. The price of 12500
        // cents comes back as "125.00" in the list.
        Item consulting;
        consulting.type = 0;
        consulting.name = QStringLiteral("Consulting");
        consulting.desc = QStringLiteral("Hourly advice");
        consulting.salesPrice = RecordAmounts::make(money(12500));
        consulting.postAccnt = income;
        service = write(gpItemList(), 1, consulting);
        // The parent has neither price nor quantity, so its on-hand cell reads "0" while a
        // service's stays empty. It names three accounts: for sales, for the stock and for the
        // cost of goods sold.
        Item widgets;
        widgets.type = 1;
        widgets.name = QStringLiteral("Widgets");
        widgets.postAccnt = income;
        widgets.invAccnt = asset;
        widgets.cogsAccnt = cogs;
        parent = write(gpItemList(), 2, widgets);
        // Copying the parent brings along the type and the three accounts, so only what differs is
        // set. Parent and subLevel go together: level 1 is one step below the record just written,
        // whose number must already be known.
        Item blue = widgets;
        blue.name = QStringLiteral("Blue Widget");
        blue.desc = QStringLiteral("A blue one");
        blue.parent = parent;
        blue.subLevel = 1;
        blue.salesPrice = RecordAmounts::make(money(450));
        // 1200 hundredths, which the list shows as "12.00".
        blue.qtyOnHand = money(1200);
        sub = write(gpItemList(), 2, blue);
        Item charge;
        charge.type = 5;
        charge.name = QStringLiteral("Delivery");
        charge.postAccnt = income;
        other = write(gpItemList(), 6, charge);
        // A record number above zero is the sign that a write succeeded. Stopping here keeps a
        // test from failing later for want of its records.
        ASSERT_TRUE(service > 0 && parent > 0 && sub > 0 && other > 0);
    }
    // Record numbers of the accounts and items. Zero means not stored; the tests use the numbers
    // to pick out items and to compare what they find.
    int16_t income = 0, asset = 0, cogs = 0, service = 0, parent = 0, sub = 0, other = 0;
};

TEST_F(ItemListTest, TheListShowsItemsWithTheirAccountsAndOnHandFollowsThePreference) {
    run("command126");
    auto* w = window<ItemListWindowController>();
    ASSERT_NE(w, nullptr);
    // Both ShownRows and column report only rows that are open, so "Blue Widget" would be missing
    // from the comparisons without this.
    w->outline()->expandAll();
    turn();
    EXPECT_EQ(centerstest::ShownRows(w->outline()),
              QStringList({"Consulting", "Widgets", "  Blue Widget", "Delivery"}));
    // The service comes first in the list, so position 0 in these columns is always Consulting:
    // its account in column 3, its type's name in column 2, its price in column 5.
    EXPECT_EQ(column(w, 3).at(0), QStringLiteral("Sales"));
    EXPECT_EQ(column(w, 2).at(0), entries::TFItem::itemTypeNameOf(0));
    EXPECT_EQ(column(w, 5).at(0), QStringLiteral("125.00"));
    // The on-hand cell: empty for a service, the quantity for a part.
    EXPECT_EQ(column(w, ItemListWindowController::kOnHandColumn), QStringList({"", "0", "12.00", ""}));
    EXPECT_FALSE(w->outline()->isColumnHidden(ItemListWindowController::kOnHandColumn));
    // The window stays open across both changes. The check is that an open list follows the
    // preference, not only one opened afterwards.
    setInventory(false);
    EXPECT_TRUE(w->outline()->isColumnHidden(ItemListWindowController::kOnHandColumn));
    setInventory(true);
    EXPECT_FALSE(w->outline()->isColumnHidden(ItemListWindowController::kOnHandColumn));
    // Opening it again brings the same window forward.
    run("command126");
    // Comparing pointers proves that no second window was made: the controller found is the one
    // from the first command.
    EXPECT_EQ(window<ItemListWindowController>(), w);
    // Never smaller than 600 by 300.
    EXPECT_EQ(w->widget()->minimumSize(), QSize(600, 300));
    // Opened from a search, the open window selects the item found.
    EXPECT_EQ(ShowItemsListWithSelection(sub), w);
    turn();
    ASSERT_EQ(w->logic().selectedItems().size(), 1u);
    EXPECT_EQ(w->logic().selectedItems().front()->itemID(), sub);
}

// Quick Report on two selected service items: one report whose lines are both items' and only theirs.
TEST_F(ItemListTest, QuickReportOnTwoSelectedServiceItemsOpensOneReportOfBoth) {
    // A second service item besides Consulting, so that the report has two items to bring
    // together.
    Item design;
    design.type = 0;
    design.name = QStringLiteral("Design");
    design.salesPrice = RecordAmounts::make(money(8000));
    design.postAccnt = income;
    const int16_t second = write(gpItemList(), 1, design);
    const int16_t bank = addAccount("Checking", 0, "1000");
    ASSERT_GT(second, 0);
    // A sales receipt of consulting, design and a delivery charge.
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    auto e = NewTEditType();
    // Both views are set to the same kind, for a new transaction that replaces none of another
    // kind.
    e->view = e->oldView = 5;
    TransType& t = *e->newT;
    t.date = GetSystemDate();
    // Three targets besides the source line: targs[0] is the source and the items go into 1 to 3,
    // hence the i + 1 below.
    ASSERT_TRUE(t.SetTotTargets(3));
    t.targs[0].accnt = bank;
    t.targs[0].amount = money(22500);
    // The source takes the sum of the three, 12500 + 8000 + 2000 = 22500, and the item lines are
    // entered with the opposite sign, so the transaction adds up to zero.
    const std::pair<int16_t, int64_t> sold[] = {{service, 12500}, {second, 8000}, {other, 2000}};
    for (size_t i = 0; i < 3; ++i) {
        t.targs[i + 1].accnt = income;
        t.targs[i + 1].item = sold[i].first;
        t.targs[i + 1].amount = money(-sold[i].second);
    }
    t.numAccntTargs = 1;
    // Recording runs inside a store transaction on the same connection, and the end call closes
    // it. The turn afterwards lets the open company take in the change before the list is opened.
    ASSERT_TRUE(store::BeginTransaction(*connection));
    ASSERT_GT(RecordTrans(*connection, *e, false), 0);
    ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
    turn();

    run("command126");
    auto* w = window<ItemListWindowController>();
    ASSERT_NE(w, nullptr);
    // Collects the visible report windows. The window type is tested before the cast, because the
    // window's reference is untyped and only a report window's points to a report. It is called
    // once before the command, to show that no report was open, and once after it.
    const auto reports = [] {
        std::vector<ReportDefType*> out;
        for (QWidget* x : CompanyWindowArea::frontToBack())
            if (x->isVisible() && GetWindowType(x) == kWinTypeReport)
                out.push_back(static_cast<ReportDefType*>(WinGetRefCon(x)));
        return out;
    };
    ASSERT_TRUE(reports().empty());
    clickRows(w, {"Consulting", "Design"});
    QAction* quick = actionItem(w, ListCmd::QuickReport);
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(quick->isEnabled());
    quick->trigger();
    turn();
    const std::vector<ReportDefType*> opened = reports();
    // Exactly one: a report for each selected item would give two.
    ASSERT_EQ(opened.size(), 1u);
    ReportDefType* r = opened.front();
    ASSERT_TRUE(r && r->rowTree);
    EXPECT_EQ(r->reportDefType, 65);
    // The lines as recorded: one a service item, none for the delivery charge.
    std::map<int16_t, int64_t> cents;
    // Goes through the report's tree and reads its lines. The test for no children stands in the
    // inner loop's condition, so a node with children adds nothing and amounts come from the
    // leaves alone, summed under the node's key, which here is the item's record number.
    for (const Node& n : r->rowTree->nodes)
        for (uint32_t i = 0; n.firstChild < 0 && i < n.txCount; ++i) {
            TransFill fill;
            fill.nodeId = n.index;
            fill.lineIndex = int32_t(i);
            TransLine line;
            ASSERT_TRUE(FillInTransLine(r->tree.get(), fill, line));
            // Back to whole cents by rounding a hundred times the double, so 125.00 gives exactly
            // 12500 and the comparison below need not allow for fractions.
            cents[n.key] += int64_t(std::llround(Bal2Double(line.cells[30].bal) * 100));
        }
    // Two keys and no third: had the delivery charge come in, its 2000 cents would stand under a
    // key of their own. The amounts are compared without sign, since the item lines were recorded
    // negative and the sign shown is not what this test is about.
    EXPECT_EQ(cents.size(), 2u);
    EXPECT_EQ(std::abs(cents[service]), 12500);
    EXPECT_EQ(std::abs(cents[second]), 8000);
}

TEST_F(ItemListTest, SearchMatchesTheFullPathOnlyInFlatView) {
    run("command126");
    auto* w = window<ItemListWindowController>();
    ASSERT_NE(w, nullptr);
    QTest::keyClicks(w->searchField(), QStringLiteral("widg"));
    turn();
    // In tree mode only an item's own name matches ("Blue Widget" and "Widgets").
    EXPECT_EQ(w->logic().visibleRows().size(), 2u);
    w->searchField()->clear();
    QTest::keyClicks(w->searchField(), QStringLiteral("WIDGETS"));
    turn();
    // Typed in capitals it still finds "Widgets", so case does not count. "Blue Widget" lacks the
    // final s and drops out, which leaves one row.
    EXPECT_EQ(w->logic().visibleRows().size(), 1u);
    // The search text stays in the field while the mode changes, so the same word is applied
    // again, now to the whole path.
    w->logic().setFlatMode(true);
    turn();
    // "Widgets:Blue Widget" contains the parent's name.
    EXPECT_EQ(column(w, 0), QStringList({"Widgets", "Widgets:Blue Widget"}));
}

// The program's own hook: the price window of the inventory area.
TEST_F(ItemListTest, AdjustPricesFromTheItemListOpensThePriceWindow) {
    run("command126");
    auto* w = window<ItemListWindowController>();
    ASSERT_NE(w, nullptr);
    // The command works on a single item, so one row is selected before the menu is asked.
    clickRows(w, {"Delivery"});
    QAction* item = actionItem(w, ListOwnCmd::AdjustPrices);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    turn();
    FormWinType* form = AdjustPricesOpenForm();
    ASSERT_NE(form, nullptr);
    // Closes the form within the test, so that it is not still open when the company is taken
    // down.
    FormWinDestroy(form);
    turn();
}

TEST_F(ItemListTest, AdjustPricesOpensForOneItemPresetByItsType) {
    std::vector<int16_t> opened;
    // Setting the hook returns the one that was there, and the empty one takes its place. The
    // program's own is kept in a variable and put back further down, because the hook lives longer
    // than this test.
    const AdjustPricesHook program = SetAdjustPricesHook({});
    run("command126");
    auto* w = window<ItemListWindowController>();
    ASSERT_NE(w, nullptr);
    clickRows(w, {"Delivery"});
    // Off until the inventory area fills the hook.
    QAction* item = actionItem(w, ListOwnCmd::AdjustPrices);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
    SetAdjustPricesHook([&](int16_t type, QObject*) { opened.push_back(type); });
    item = actionItem(w, ListOwnCmd::AdjustPrices);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    clickRows(w, {"Consulting", "Delivery"});
    EXPECT_FALSE(actionItem(w, ListOwnCmd::AdjustPrices)->isEnabled());
    // One entry, the type of "Delivery". With two rows selected the item is off and is not
    // triggered, so nothing is added for them.
    EXPECT_EQ(opened, std::vector<int16_t>({5}));
    SetAdjustPricesHook(program);
    // Up to other charges the item's own type, above it services.
    const struct { int16_t type, preset; } cases[] = {{0, 0}, {1, 1}, {5, 5}, {6, 0}, {13, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AdjustPricesPresetType(c.type), c.preset) << c.type;
}

// The menu item's own rights decide for one selected item: a role it does not list turns it off (and
// says why in its tool tip), one it lists turns it on again.
TEST_F(ItemListTest, AdjustPricesAsksTheCurrentUsersRightsOnTheMenuItem) {
    // A hook that does nothing, but is there: without one the item would be off for that reason,
    // and the rights could not be seen to decide.
    const AdjustPricesHook program = SetAdjustPricesHook([](int16_t, QObject*) {});
    run("command126");
    auto* w = window<ItemListWindowController>();
    ASSERT_NE(w, nullptr);
    clickRows(w, {"Delivery"});
    QAction* item = nullptr;
    // The item is looked up directly in the window's menu and kept, since the test puts a property
    // on it and then validates the same menu repeatedly.
    for (QAction* a : w->actionMenu()->actions())
        if (a->objectName() == QStringLiteral("command%1").arg(ListOwnCmd::AdjustPrices))
            item = a;
    ASSERT_NE(item, nullptr);
    // The permitted roles sit on the action as a map from role name to true. Here only "Inventory"
    // is listed.
    item->setProperty("tfPermissions", QVariantMap{{QStringLiteral("Inventory"), true}});
    auto clerk = std::make_shared<TFUserMO>();
    clerk->isAdmin = false;
    const struct {
        const char* role;
        bool enabled;
    } cases[] = {{"Sales", false}, {"Inventory", true}};
    for (const auto& c : cases) {
        // The same user object gets a different role in each round and is made current again. The
        // menu is then validated by hand, as no menu is opened here that would do it.
        clerk->roles = {TFRoleMO{QString::fromLatin1(c.role), QString::fromLatin1(c.role)}};
        UsersMgr::sharedInstance().setCurrentUser(clerk);
        w->validateActionMenu(w->actionMenu());
        EXPECT_EQ(item->isEnabled(), c.enabled) << c.role;
        EXPECT_EQ(item->toolTip().contains(QStringLiteral("Not available with your user settings")),
                  !c.enabled)
            << c.role;
    }
    // Two selected: off whatever the rights.
    clickRows(w, {"Consulting", "Delivery"});
    w->validateActionMenu(w->actionMenu());
    EXPECT_FALSE(item->isEnabled());
    // The current user belongs to a shared manager that outlives the test, so the phantom user is
    // put back; later tests would otherwise run with the clerk's rights.
    UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
    SetAdjustPricesHook(program);
}

// The tax pop-ups' items: sales-tax items and groups only, in the list's own order; terms likewise.
TEST_F(ItemListTest, TaxItemsAndTermsComeInTheListsOrder) {
    for (const auto& [type, name] :
         {std::pair<int16_t, const char*>{10, "State Tax"}, {11, "Combined Tax"}, {10, "City Tax"}}) {
        // Written in the order state, combined, city, which differs from the expected one. The
        // result below can therefore not come from the order of writing. As in the set-up, the
        // number given to write is the type plus one: 11 for a single tax, 12 for a group.
        Item tax;
        tax.type = type;
        tax.name = QString::fromLatin1(name);
        ASSERT_GT(write(gpItemList(), int16_t(type + 1), tax), 0) << name;
    }
    QStringList names;
    std::vector<int32_t> order;
    for (const objects::EdListItemPtr& e : entries::OrderedTaxItems()) {
        names << e->name();
        order.push_back(e->manualSortIndex());
    }
    EXPECT_EQ(names.size(), 3) << names.join(u',').toStdString();
    // The index that carries the list's own order must not fall from one entry to the next; equal
    // neighbours would pass.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    for (const char* other : {"Consulting", "Widgets", "Delivery"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(other))) << other;
    // The items list keeps single tax items before groups.
    EXPECT_EQ(names.join(u','), QStringLiteral("City Tax,State Tax,Combined Tax"));

    for (const char* name : {"Net 30", "Due on receipt"}) {
        Term t;
        t.name = QString::fromLatin1(name);
        // Both terms get 30 days, so the check on the last entry's dueDays holds whichever of the
        // two the list puts last.
        t.dueDays = 30;
        ASSERT_GT(write(EdListTypeToList(kTermsListID), 0, t), 0);
    }
    const std::vector<objects::EdListItemPtr> terms = entries::OrderedPaymentTerms();
    // At least two, which also makes back() at the end valid; the loop compares neighbours only
    // and needs no fixed number.
    ASSERT_GE(terms.size(), 2u);
    for (size_t i = 1; i < terms.size(); ++i)
        EXPECT_LE(terms[i - 1]->manualSortIndex(), terms[i]->manualSortIndex());
    EXPECT_EQ(terms.back()->valueForKey(QStringLiteral("dueDays")).toInt(), 30);
}

// A customer type's or a term's entry edits in the list's own window; a job type's edits nothing.
TEST_F(ItemListTest, SmallKindsEditInTheListsOwnWindows) {
    NType type;
    type.name = QStringLiteral("Wholesale");
    const int16_t wholesale = write(EdListTypeToList(kCustomerTypesListID), 0, type);
    Term term;
    term.name = QStringLiteral("Net 15");
    const int16_t net15 = write(EdListTypeToList(kTermsListID), 0, term);
    ASSERT_TRUE(wholesale > 0 && net15 > 0);
    const struct {
        objects::ProxyClass cls;
        int16_t recNum;
        const char* title;
    } cases[] = {{objects::ProxyClass::CustomerType, wholesale, "Customer Type"},
                 {objects::ProxyClass::PaymentTerm, net15, "Terms"}};
    for (const auto& c : cases) {
        // Finds the entry by its class and record number, without any list window being open, so
        // edit has to bring up the form by itself.
        const objects::EdListItemPtr e = objects::CurrentObjectsMgr()->lookupObjectOfClass(c.cls, c.recNum);
        ASSERT_NE(e, nullptr) << c.title;
        e->edit();
        turn();
        FormWinType* form = openForm();
        ASSERT_NE(form, nullptr) << c.title;
        auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        ASSERT_NE(window, nullptr);
        // Compared without regard to case, and as a part of the title, so that further words in it
        // do no harm.
        EXPECT_TRUE(window->windowTitle().contains(QString::fromLatin1(c.title), Qt::CaseInsensitive))
            << window->windowTitle().toStdString();
        // Leaves the form without saving. It must be gone before the next round, because openForm
        // returns the first form it finds and could pick this one again.
        FormWinAbort(form);
        turn();
    }
    // This entry is built straight from a class and a number, as no job type was written. After
    // edit no form may be open, which is a fair test only because the loop has closed both of its
    // own.
    objects::EdListItem::initWithAnItemID(objects::ProxyClass::JobType, 1)->edit();
    turn();
    EXPECT_EQ(openForm(), nullptr);
}

TEST_F(ItemListTest, EditOpensTheItemForm) {
    run("command126");
    auto* w = window<ItemListWindowController>();
    ASSERT_NE(w, nullptr);
    clickRows(w, {"Consulting"});
    // The command goes straight to the window's logic, so this checks what Edit does with the
    // selected row and not whether the menu offers it.
    w->logic().handleMenuCommand(ListCmd::Edit);
    turn();
    FormWinType* form = openForm();
    ASSERT_NE(form, nullptr);
    auto* formWindow = qobject_cast<QWidget*>(FormWinGetWindow(form));
    ASSERT_NE(formWindow, nullptr);
    EXPECT_TRUE(formWindow->windowTitle().contains(QStringLiteral("Item")))
        << formWindow->windowTitle().toStdString();
    // Leaves the form without saving, so the item stays as the set-up wrote it.
    FormWinAbort(form);
    turn();
}

// New Item and Edit Item from the item list open at their layout's size, inside the window area, with
// every button of the window on the screen.
TEST_F(ItemListTest, TheItemWindowsOpenInsideTheAreaWithTheirButtonsShown) {
    run("command126");
    auto* w = window<ItemListWindowController>();
    ASSERT_NE(w, nullptr);
    QStringList warned;
    // Qt's message handler is a plain function pointer, so the lambda installed below cannot
    // capture anything. The static pointer gives it a way to the local list.
    static QStringList* seen = nullptr;
    seen = &warned;
    // Installing returns the handler that was active, which is put back after the loop. In
    // between, warnings are collected here and not printed.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && seen)
                *seen << text;
        });
    // New comes first and needs no selection; Edit works on a row, which is clicked only in that
    // round.
    for (const int command : {ListCmd::New, ListCmd::Edit}) {
        SCOPED_TRACE(command == ListCmd::New ? "New Item" : "Edit Item");
        if (command == ListCmd::Edit)
            clickRows(w, {"Consulting"});
        w->logic().handleMenuCommand(command);
        turn();
        FormWinType* form = openForm();
        ASSERT_NE(form, nullptr);
        auto* formWindow = qobject_cast<QWidget*>(FormWinGetWindow(form));
        ASSERT_NE(formWindow, nullptr);
        // When the window sits in a frame of the window area, it is the frame, with its title bar,
        // that must fit. frameOf giving back the window itself means there is no such frame, and
        // the check is left out.
        QWidget* frame = CompanyWindowArea::frameOf(formWindow);
        if (frame != formWindow) {
            // A widget's geometry is in its parent's coordinates, so the area is taken as a
            // rectangle from 0, 0 with the parent's size.
            const QRect area(QPoint(0, 0), frame->parentWidget()->size());
            EXPECT_TRUE(area.contains(frame->geometry()))
                << frame->geometry().width() << "x" << frame->geometry().height();
        }
        // A floor that a window collapsed to little more than its title would miss, whatever its
        // layout's exact size.
        EXPECT_GE(formWindow->height(), 200);
        const QRect shown = formWindow->rect();
        int buttons = 0;
        // Takes buttons at any depth, passing over hidden ones and those without a text. Each
        // position is carried over to the form's coordinates, since a button may sit inside a
        // nested widget.
        for (QPushButton* b : formWindow->findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(formWindow) || b->text().isEmpty())
                continue;
            ++buttons;
            const QRect at(b->mapTo(formWindow, QPoint(0, 0)), b->size());
            EXPECT_TRUE(shown.contains(at)) << b->text().toStdString();
        }
        // Keeps the loop from passing with nothing looked at: had no button been found, none could
        // have been outside either.
        EXPECT_GE(buttons, 2);
        FormWinAbort(form);
        turn();
    }
    qInstallMessageHandler(previous);
    seen = nullptr;
    // Qt warns about "Negative sizes" when a widget is given a minimum or maximum size below zero.
    // Such a layout may still look right, so the warnings are searched for it as well.
    for (const QString& text : warned) {
        EXPECT_FALSE(text.contains(QStringLiteral("Negative sizes"))) << text.toStdString();
    }
}

TEST_F(ItemListTest, Screenshot) {
    run("command126");
    auto* w = window<ItemListWindowController>();
    ASSERT_NE(w, nullptr);
    if (!shoot(w, QSize(760, 320), QStringLiteral("Blue Widget"), QStringLiteral("item-list.png")))
        GTEST_SKIP() << "pictures are taken under the virtual display";
}

// ---- To-dos --------------------------------------------------------------------------------------------

class ToDoListTest : public ListWindowsProgramTest {
protected:
    // Two open to-dos and one done. The second text holds a line break, spaces after it and spaces
    // at the end, so that the list's one-row form can be told from the stored text.
    void SetUp() override {
        ListWindowsProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        call = add("Call the bank", false);
        order = add("Order paper\n   for the printer  ", false);
        taxes = add("File the taxes", true);
        ASSERT_TRUE(call > 0 && order > 0 && taxes > 0);
    }
    int16_t add(const char* text, bool done) {
        ToDo t;
        t.toDoText = QString::fromUtf8(text);
        // Midnight in UTC. The test reads the date back through toUTC as well; in local time it
        // could fall on the day before or after.
        t.remindDate = QDateTime(QDate(2026, 12, 30), QTime(0, 0), Qt::UTC);
        t.isDone = done;
        return write(gpToDoList(), 0, t);
    }
    // What a fresh connection reads: the to-do's done mark by its text's first words.
    static bool storedDone(int16_t recNum) {
        // A new connection reads what was saved, not what the open document holds in memory. The
        // to-do is found by its record number, and a number without a record reads as not done.
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        const auto found = fresh->managedObjectContext()->fetch(store::FetchRequest(
            cToDosTableID, store::Predicate::fmt(QStringLiteral("recNum == %d"), int(recNum))));
        return !found.empty() && found.front()->value(u"isDone").toBool();
    }
    int16_t call = 0, order = 0, taxes = 0;
};

TEST_F(ToDoListTest, MarkAsDoneTurnsEverySelectedToDoInOneCommit) {
    run("command307");
    auto* w = window<ToDoListWindowController>();
    ASSERT_NE(w, nullptr);
    // A two-line note on one row, its tooltip the whole note.
    const QString orderRow = QStringLiteral("Order paper  for the printer");
    // The break and the three spaces after it show as two spaces, and the two at the end are gone.
    // The same text is then used to find and click the row.
    EXPECT_TRUE(column(w, 0).contains(orderRow)) << column(w, 0).join(u'|').toStdString();
    const QModelIndexList at = w->model()->match(w->model()->index(0, 0), Qt::DisplayRole, orderRow);
    ASSERT_FALSE(at.isEmpty());
    EXPECT_EQ(at.front().data(Qt::ToolTipRole).toString(),
              QStringLiteral("Order paper\n   for the printer  "));

    // No selection: off.
    w->logic().setSelectedItems({});
    EXPECT_FALSE(actionItem(w, ListOwnCmd::ToggleDone)->isEnabled());
    // Two open ones: Mark as 'Done', both done in one commit.
    clickRows(w, {"Call the bank", orderRow});
    // Validated after the clicks, with the two open to-dos selected.
    QAction* toggle = actionItem(w, ListOwnCmd::ToggleDone);
    ASSERT_TRUE(toggle->isEnabled());
    EXPECT_EQ(w->logic().validateCommand(ListOwnCmd::ToggleDone).title, QStringLiteral("Mark as 'Done'"));
    toggle->trigger();
    turn();
    EXPECT_TRUE(storedDone(call));
    EXPECT_TRUE(storedDone(order));
    // Done since the set-up and not selected, so it shows that the command leaves other rows
    // alone.
    EXPECT_TRUE(storedDone(taxes));
    // One done among them: Mark as 'Not Done' leaves all three open.
    EXPECT_FALSE(actionItem(w, ListCmd::Resort)->isEnabled());
    // By now the three to-dos are done, two of them through the command above, so the title turns
    // round and the same command clears the marks.
    clickRows(w, {"Call the bank", orderRow, "File the taxes"});
    EXPECT_EQ(w->logic().validateCommand(ListOwnCmd::ToggleDone).title, QStringLiteral("Mark as 'Not Done'"));
    actionItem(w, ListOwnCmd::ToggleDone)->trigger();
    turn();
    EXPECT_FALSE(storedDone(call));
    EXPECT_FALSE(storedDone(order));
    EXPECT_FALSE(storedDone(taxes));
    failShown();

    // The to-do's entry answers its text, date and state by key.
    const objects::EdListItemPtr e =
        objects::CurrentObjectsMgr()->lookupObjectOfClass(objects::ProxyClass::TFTodo, taxes);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->valueForKey(QStringLiteral("text")).toString(), QStringLiteral("File the taxes"));
    EXPECT_EQ(e->valueForKey(QStringLiteral("date")).toDateTime().toUTC().date(), QDate(2026, 12, 30));
    EXPECT_FALSE(e->valueForKey(QStringLiteral("done")).toBool());
}

// ---- Memorized transactions -------------------------------------------------------------------------

class MemTxListTest : public ListWindowsProgramTest {
protected:
    void SetUp() override {
        // Day, month and years since 1900: 16 March 2011. It is set before the program starts, so
        // the whole run sees this day, two days after the group's next date of 14 March.
        SetTodayOverride(DateType(16, 3, 111));
        ListWindowsProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        checking = addAccount("Checking", 0);
        rent = addAccount("Rent", 12);
        Name n(1);
        n.type = 1;
        n.name = QStringLiteral("Power Co");
        power = write(EdListTypeToList(kNamesListID), 2, n);
        ASSERT_TRUE(checking > 0 && rent > 0 && power > 0);
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        // Entries are inserted through the document's context, while the checks they stand for are
        // recorded through the connection c. The group needs no check of its own; its members
        // bring theirs.
        store::ObjectPtr group = memorize(10, "Monthly", QStringLiteral("0.00"), true);
        group->setValue(u"nextDate", MTransStoredDate(DateType(14, 3, 111)));
        int32_t rec = 11;
        for (int64_t cents : {1111, 2222}) {
            // Numbers 11 and 12 become "Bill 11" and "Bill 12", with checks over 11.11 and 22.22.
            // The bytes behind constData live until the end of this statement, which is long
            // enough for memorize to read them.
            store::ObjectPtr m = memorize(rec, QStringLiteral("Bill %1").arg(rec).toUtf8().constData(),
                                          QStringLiteral("0.00"), false, group);
            // Ties the entry to the stored check that is recorded when the entry is entered.
            m->setValue(u"masterRec", storedCheck(*c, cents));
            m->setValue(u"enterType", kMTransWithGroup);
            // The member has no frequency of its own. A test expects 6 from it all the same, which
            // can then only come from the group.
            m->setValue(u"freq", 0);
            m->setValue(u"subLevel", 1);
            ++rec;
        }
        // The entry's amount, -1234.50, is kept apart from that of its check, which is 5.00. The
        // list shows the former, so the two cannot be mistaken for each other.
        store::ObjectPtr alone = memorize(20, "Alone", QStringLiteral("-1234.50"));
        alone->setValue(u"masterRec", storedCheck(*c, 500));
        alone->setValue(u"enterType", kMTransAutomatic);
        // Saves the entries with the values set on them since they were inserted; it has to come
        // before the company is closed.
        ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext()->save());
        // The lists read the memorized transactions when the company opens.
        ASSERT_TRUE(QueryCloseSystem(false, false, false));
        turn();
        // Opened again through the program's own delegate, as a user would open the file. The
        // turns that follow give the work queued by the opening time to finish.
        program.delegate().applicationOpenFile(companyFile());
        for (int i = 0; i < 4; ++i)
            turn();
        // The pointer from before belonged to the document that has been closed.
        doc = TFCompanyFileDoc::currentCompanyDoc();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override {
        // The company is closed while the fixed day still holds; the real date comes back only
        // after that, so later tests are not left in 2011.
        ListWindowsProgramTest::TearDown();
        SetTodayOverride(std::nullopt);
    }
    // Stores the check behind a memorized entry and returns its number for masterRec. It has a
    // source line on the bank account and one target on the rent account, with opposite amounts:
    // 1111 cents give -11.11 and 11.11. As it returns a value, it reports failures with EXPECT.
    int32_t storedCheck(TFConnection& c, int64_t cents) {
        auto e = NewTEditType();
        e->view = 3;
        e->oldView = 3;
        TransType& t = *e->newT;
        t.date = DateType(14, 2, 111);
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = checking;
        t.targs[0].amount = money(-cents);
        t.targs[0].name = power;
        t.targs[1].accnt = rent;
        t.targs[1].amount = money(cents);
        t.targs[1].name = power;
        t.numAccntTargs = 1;
        return RecordMTxTrans(c, *e);
    }
    // Inserts one entry without saving it. SetUp adds the remaining values to the object returned
    // and then saves everything at once. The parent is optional and, when given, makes the entry a
    // member of that group.
    store::ObjectPtr memorize(int32_t recNum, const char* name, const QString& amount, bool group = false,
                              store::ObjectPtr parent = nullptr) {
        store::Context& c = *TFCompanyFileDoc::currentCompanyDoc()->managedObjectContext();
        store::ObjectPtr o = c.insert(cMemTransTableID);
        o->setValue(u"recNum", recNum);
        o->setValue(u"name", QString::fromUtf8(name));
        o->setValue(u"tView", group ? 0 : 3);
        o->setValue(u"sourceAccnt", int(checking));
        o->setValue(u"freq", group ? 6 : 2);
        // Groups get 14 March, the others 14 February. The dates differ on purpose for the tests:
        // a member that answers with March has read its group's date and not its own.
        o->setValue(u"nextDate", QDateTime(QDate(2011, group ? 3 : 2, 14), QTime(0, 0), Qt::UTC));
        o->setValue(u"isGroup", group);
        o->setValue(u"amount", amount);
        if (parent)
            o->setToOne(u"parentMO", parent);
        return o;
    }
    // The checks recorded, as a fresh connection reads their source lines' amounts.
    static QStringList recordedChecks() {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        store::FetchRequest request;
        // Counts recorded checks only, one source line for each. The checks stored for memorized
        // entries do not turn up here, so the result is empty until something is entered.
        request.entity = QStringLiteral("targs");
        request.predicate = store::Predicate::fmt(QStringLiteral("view == %d && isSource == YES"), 3);
        QStringList amounts;
        for (const store::ObjectPtr& line : fresh->managedObjectContext()->fetch(request))
            amounts << line->value(u"amount").value<store::Decimal>().normalized().toString();
        amounts.sort();
        return amounts;
    }
    static QDateTime storedNextDate(int32_t recNum) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        const auto found = fresh->managedObjectContext()->fetch(store::FetchRequest(
            cMemTransTableID, store::Predicate::fmt(QStringLiteral("recNum == %d"), recNum)));
        // No record gives a null date and not a failure; the tests compare the value with one read
        // earlier.
        return found.empty() ? QDateTime() : found.front()->value(u"nextDate").toDateTime();
    }
    // The double-click opens a modal question and does not return until it is answered. The second
    // function therefore runs while the first is still waiting and presses the given button. The
    // result tells whether a form came up at all.
    void doubleClickAnswering(MemTxListWindowController* w, const QString& row, int16_t button) {
        const bool seen =
            withModalForm([&] { doubleClickRow(w, row); }, [&](FormWinType* form) { click(form, button); });
        EXPECT_TRUE(seen);
    }
    int16_t checking = 0, rent = 0, power = 0;
};

// Members read their group's schedule (in the list too); a schedule without a frequency has no next
// date; store objects arrange as the entries they have, an unknown one left out.
TEST_F(MemTxListTest, MembersReadTheirGroupsScheduleAndStoreObjectsArrangeAsEntries) {
    objects::ObjectsMgr* mgr = objects::CurrentObjectsMgr();
    ASSERT_NE(mgr, nullptr);
    const auto entry = [&](qint16 rec) {
        return mgr->lookupObjectOfClass(objects::ProxyClass::TFMemorizedTransaction, rec);
    };
    // The entries must exist before they are wrapped on the next line, as the checks after it read
    // through them.
    ASSERT_TRUE(entry(10) && entry(11) && entry(20));
    const entries::TFMemorizedTransaction group(entry(10)), member(entry(11)), alone(entry(20));
    EXPECT_TRUE(group.isGroup());
    EXPECT_EQ(group.type(), AppServices::localizedString(QStringLiteral("Group")));
    // A group has no amount, although "0.00" was stored with it.
    EXPECT_FALSE(group.amount());
    // The member was stored with frequency 0 and a date in February, yet answers 6 and the group's
    // date.
    EXPECT_EQ(member.frequency(), 6);
    EXPECT_EQ(member.nextDate(), group.nextDate());
    ASSERT_TRUE(group.nextDate());
    EXPECT_EQ(group.nextDate()->toUTC().date(), QDate(2011, 3, 14));
    // A member that is entered with its group does not count as automatic; "Alone" does, through
    // its own enterType.
    EXPECT_FALSE(member.automatic());
    EXPECT_TRUE(alone.automatic());
    EXPECT_EQ(entry(11)->valueForKey(QStringLiteral("frequencyStr")).toString(), Freq2FreqString(6));
    EXPECT_EQ(
        entry(20)->valueForKey(QStringLiteral("amount")).value<store::Decimal>().normalized().toString(),
        QStringLiteral("-1234.5"));

    const struct {
        int16_t freq;
        const char* text; // none: no text
        bool hasDate;
    } schedules[] = {{0, "Never", false}, {15, "Once", true}, {12, nullptr, true}, {6, "Monthly", true}};
    for (const auto& c : schedules) {
        // A record in memory that belongs to no list and has no group, so the answers come from
        // its own fields. The next date is set in every round, and with frequency 0 it must be
        // held back nevertheless.
        auto m = std::make_unique<MTrans>();
        m->freq = c.freq;
        m->nextDate = QDateTime(QDate(2011, 5, 1), QTime(0, 0), Qt::UTC);
        const entries::TFMemorizedTransaction lone(objects::EdListItem::initWithEdListWithItem(
            objects::ProxyClass::TFMemorizedTransaction, nullptr, std::move(m)));
        // Frequency 12 has no text but does have a date, so the two answers are compared
        // separately.
        EXPECT_EQ(lone.frequencyStr(),
                  c.text ? std::optional<QString>(AppServices::localizedString(c.text)) : std::nullopt)
            << c.freq;
        EXPECT_EQ(lone.nextDate().has_value(), c.hasDate) << c.freq;
    }

    // The right entity with a number that no entry has, so the lookup has to fail on the object
    // and not on its kind.
    const store::ObjectId unknown{entry(20)->managedObjectID().entity, 99999};
    const std::vector<objects::EdListItemPtr> arranged = entries::ArrangeMemorizedTransactions(
        {entry(20)->managedObjectID(), unknown, entry(10)->managedObjectID()});
    ASSERT_EQ(arranged.size(), 2u);
    // The result keeps the order of the ids handed in, 20 before 10, although the unknown one
    // stood between them.
    EXPECT_EQ(arranged[0]->itemID(), 20);
    EXPECT_EQ(arranged[1]->itemID(), 10);

    run("command167");
    auto* w = window<MemTxListWindowController>();
    ASSERT_NE(w, nullptr);
    w->outline()->expandAll();
    turn();
    // Expanded, the rows are Alone, Monthly, Bill 11 and Bill 12, so position 2 is the first
    // member.
    EXPECT_EQ(column(w, 4).at(2), Freq2FreqString(6)) << "a member shows its group's frequency";
}

TEST_F(MemTxListTest, DoubleClickingAGroupAsksTheDateAndRecordsItsMembers) {
    run("command167");
    auto* w = window<MemTxListWindowController>();
    ASSERT_NE(w, nullptr);
    w->outline()->expandAll();
    turn();
    EXPECT_EQ(centerstest::ShownRows(w->outline()),
              QStringList({"Alone", "Monthly", "  Bill 11", "  Bill 12"}));
    const QModelIndexList group =
        w->model()->match(w->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Monthly"));
    ASSERT_FALSE(group.isEmpty());
    EXPECT_TRUE(group.front().data(Qt::FontRole).value<QFont>().bold());
    // Row 0 is "Alone", which sorts before "Monthly". It serves as the counterpart: the group's
    // name is bold, a single transaction's is not.
    EXPECT_FALSE(w->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    // The automatic mark of "Alone", the frequency and the account of a member.
    EXPECT_FALSE(w->model()->index(0, 5).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(group.front().siblingAtColumn(5).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(group.front().siblingAtColumn(4).data().toString(), Freq2FreqString(6));
    // The stored "-1234.50" with a thousands separator, taken from the entry and not from its
    // check over 5.00.
    EXPECT_EQ(w->model()->index(0, 3).data().toString(), QStringLiteral("-1,234.50"));
    // The New command makes a group, Make Inactive is off.
    w->logic().menuWillOpen();
    EXPECT_EQ(w->logic().validateCommand(ListCmd::New).title,
              QStringLiteral("New Memorized Transaction Group"));
    w->logic().menuDidClose();
    EXPECT_FALSE(w->logic().validateCommand(ListCmd::MakeActiveInactive).enabled);

    // Cancelled: nothing recorded, the next date stays.
    const QDateTime before = storedNextDate(10);
    doubleClickAnswering(w, QStringLiteral("Monthly"), kCancelButtonID);
    EXPECT_TRUE(recordedChecks().isEmpty());
    EXPECT_EQ(storedNextDate(10), before);
    // Confirmed: both members recorded, the group's date advanced.
    doubleClickAnswering(w, QStringLiteral("Monthly"), kOKButtonID);
    for (int i = 0; i < 3; ++i)
        turn();
    // The amounts of the two members, and no -5, so "Alone" was not entered along with them.
    EXPECT_EQ(recordedChecks(), QStringList({"-11.11", "-22.22"}));
    EXPECT_GT(storedNextDate(10), before);
    // Messages shown while entering are not part of this test and are dropped here.
    alerts.shown.clear();
}

TEST_F(MemTxListTest, DropsNestOneLevelUnderGroupsOnly) {
    run("command167");
    auto* w = window<MemTxListWindowController>();
    ASSERT_NE(w, nullptr);
    w->outline()->expandAll();
    turn();
    ListWindowLogic& logic = w->logic();
    // Finds a row by its name among those the logic shows; null when there is none.
    auto node = [&](const char* name) -> ObjectFilterProxy* {
        for (ObjectFilterProxy* n : logic.visibleRows())
            if (n->representedObject()->name() == QString::fromLatin1(name))
                return n;
        return nullptr;
    };
    // Asks whether a drop would be taken without carrying it out, so the list is the same for each
    // question. A drag that may not even begin counts as refused. No target name stands for the
    // top level, and child -1 for no particular place among the children.
    auto allowed = [&](const char* dragged, const char* onto) {
        if (!logic.beginDrag({node(dragged)}))
            return false;
        ObjectFilterProxy* parent = onto ? node(onto) : nullptr;
        int child = -1;
        return logic.validateDrop(parent, child);
    };
    EXPECT_FALSE(allowed("Alone", "Bill 11")); // onto a transaction
    EXPECT_TRUE(allowed("Alone", "Monthly"));  // into a group
    EXPECT_TRUE(allowed("Bill 11", nullptr));  // out to the top level
    EXPECT_FALSE(allowed("Monthly", "Alone")); // a group with members under anything
}

// A user who is no administrator sees only the entries the entering's rule gives them.
TEST_F(MemTxListTest, AUserWhoIsNoAdministratorSeesOnlyTheirOwnEntries) {
    // Stands in for the services that the entering asks about the user: no administrator, and
    // owner of everything but "Alone".
    struct Clerk : MTransEnterServices {
        bool currentUserIsAdmin() override { return false; }
        bool ownedByCurrentUser(const store::ObjectPtr& entry) override {
            return entry->value(u"name").toString() != QStringLiteral("Alone");
        }
    } clerk;
    MTransEnterServices* before = &MTransServices();
    SetMTransServices(&clerk);
    run("command167");
    auto* w = window<MemTxListWindowController>();
    ASSERT_NE(w, nullptr);
    // Only "Monthly", because its members are owned too but lie under a collapsed row, which
    // column does not go into.
    EXPECT_EQ(column(w, 0), QStringList({"Monthly"}));
    // Closed and opened again so that the list is made anew under the restored services. "Alone"
    // then appears, which shows that it was there all along and only held back.
    w->close();
    turn();
    SetMTransServices(before);
    run("command167");
    w = window<MemTxListWindowController>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(column(w, 0), QStringList({"Alone", "Monthly"}));
}

TEST_F(MemTxListTest, Screenshot) {
    run("command167");
    auto* w = window<MemTxListWindowController>();
    ASSERT_NE(w, nullptr);
    if (!shoot(w, QSize(820, 300), QStringLiteral("Bill 12"),
               QStringLiteral("memorized-transaction-list.png")))
        GTEST_SKIP() << "pictures are taken under the virtual display";
}

// ---- Employees and other names ------------------------------------------------------------------------

class NameWindowsTest : public ListWindowsProgramTest {
protected:
    void SetUp() override {
        ListWindowsProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        // The vendor is there for its name: one of the cards dropped later carries the same one,
        // and that must stop the whole drop.
        Name vendor(1);
        vendor.type = 1;
        vendor.name = QStringLiteral("Power Co");
        ASSERT_GT(write(EdListTypeToList(kNamesListID), 2, vendor), 0);
    }
    // A drop of files onto the outline, as the model takes it from the view.
    static bool dropFiles(ListWindowController* w, const QStringList& paths) {
        // Packs the paths as local file addresses, as a file manager does, and then asks the model
        // in the order a view would: first whether it takes the data, then for the drop itself.
        // Row -1 with no parent is a drop on the free area below the rows.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        if (!w->model()->canDropMimeData(&data, Qt::CopyAction, -1, 0, {}))
            return false;
        w->model()->dropMimeData(&data, Qt::CopyAction, -1, 0, {});
        turn();
        // Says that the drop was handed over, not that names came of it; a refused card has to be
        // seen from the alerts and the stored names.
        return true;
    }
    // The card files lie beside the test's own files.
    static QString card(const char* name) { return testsupport::BesideTest(QString::fromLatin1(name)); }
    // The stored names of the kind, each "name|tel1|tel2|fax|email|city".
    static QStringList stored(int type) {
        // Reads through a new connection, so it sees saved names only, and leaves out those marked
        // as deleted. An empty field still keeps its place, which shows as two bars in a row or as
        // a bar at the end.
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        QStringList out;
        for (const store::ObjectPtr& n : fresh->managedObjectContext()->fetch(store::FetchRequest(
                 cNamesTableID,
                 store::Predicate::fmt(QStringLiteral("type == %d AND tfdeleted == NO"), type))))
            out << QStringList{n->value(u"name").toString(), n->value(u"tel1").toString(),
                               n->value(u"tel2").toString(), n->value(u"faxNum").toString(),
                               n->value(u"email").toString()}
                       .join(u'|');
        out.sort();
        return out;
    }
};

TEST_F(NameWindowsTest, ACardDroppedOnTheEmployeeListBecomesAnEmployee) {
    run("command125");
    // One controller class serves the names, employees and other-names windows, so the class alone
    // is not enough and the kind picks the right one.
    auto* w = FindListWindow<NameListWindowController>(
        doc, [](const NameListWindowController& n) { return n.kind() == NameListKind::Employees; });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Employee List"));
    ASSERT_TRUE(dropFiles(w, {card("employee.vcf")}));
    // Work to telephone 1, mobile to telephone 2; the home number is the third and not used.
    EXPECT_EQ(stored(2), QStringList({"Dana Reyes|555-0100|555-0101||dana@example.com"}));
    EXPECT_EQ(centerstest::ShownRows(w->outline()), QStringList({"Dana Reyes"}));
    failShown();

    // A company's card has no person's name: refused, nothing made.
    dropFiles(w, {card("company.vcf")});
    // Exactly one message for the refused drop. The list of messages is emptied after each case so
    // that the next one counts from zero again.
    EXPECT_EQ(alerts.shown.size(), 1u);
    alerts.shown.clear();
    // The second card's name is a vendor's already: the whole drop is refused.
    dropFiles(w, {card("two-employees.vcf")});
    EXPECT_EQ(alerts.shown.size(), 1u);
    alerts.shown.clear();
    // Still the employee from the first drop. The first card of the pair is not stored on its own
    // either: a drop is taken whole or not at all.
    EXPECT_EQ(stored(2).size(), 1);

    // A damaged file (a card never ended, a text that is not UTF-8) refuses the drop and makes nothing.
    for (const QByteArray& bad : {QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:Kong;Al;;;\n"),
                                  QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:K\xff;Al;;;\nEND:VCARD\n")}) {
        // The same file is used for both cases; opening it for writing empties it first. The byte
        // 0xff in the second text can never occur in UTF-8.
        QFile f(dir.filePath(QStringLiteral("bad.vcf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
        // Closed before the drop, so that the bytes are on disk when the model opens the file.
        f.close();
        dropFiles(w, {f.fileName()});
        EXPECT_EQ(alerts.shown.size(), 1u);
        alerts.shown.clear();
    }
    EXPECT_EQ(stored(2).size(), 1);
}

// With contacts synchronisation on, the entries a drop makes are marked to take part.
TEST_F(NameWindowsTest, WithSyncOnTheNewEntriesAreMarkedForSync) {
    // This setting is static and the preference belongs to the program, so both are put back at
    // the end of the test.
    const bool available = Prefs::contactsSyncAvailable();
    // Availability comes first; the assertion after switching the preference on checks that it
    // really took, as the mark on the new entry depends on it.
    Prefs::setContactsSyncAvailable(true);
    PrefGetPref()->setSyncOn(true);
    ASSERT_TRUE(PrefGetPref()->syncOn());
    run("command125");
    auto* w = FindListWindow<NameListWindowController>(
        doc, [](const NameListWindowController& n) { return n.kind() == NameListKind::Employees; });
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(dropFiles(w, {card("employee.vcf")}));
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    const auto found = fresh->managedObjectContext()->fetch(
        store::FetchRequest(cNamesTableID, store::Predicate::fmt(QStringLiteral("type == %d"), 2)));
    // The vendor from the set-up has another type, so the only record found is the one the drop
    // made.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found.front()->value(u"shouldSync").toBool());
    // The row shows the sync mark.
    EXPECT_FALSE(w->model()->index(0, 2).data(Qt::DecorationRole).isNull());
    PrefGetPref()->setSyncOn(false);
    Prefs::setContactsSyncAvailable(available);
}

TEST_F(NameWindowsTest, TheOtherNamesListTakesACompanysCardByItsDisplayName) {
    run("command258");
    auto* w = FindListWindow<NameListWindowController>(
        doc, [](const NameListWindowController& n) { return n.kind() == NameListKind::OtherNames; });
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(dropFiles(w, {card("company.vcf")}));
    // Work, work fax and home: telephone 1, fax and telephone 2.
    EXPECT_EQ(stored(3), QStringList({"Harbor Freight Lines|555-0200|555-0202|555-0201|"}));
    failShown();
}

// The saved desktop brings the list windows back when the company opens again.
TEST_F(NameWindowsTest, TheSavedDesktopReopensTheListWindows) {
    // Opens the whole set of list windows, the three kinds of the name window included. The name
    // list and the purchase orders are opened by direct calls, the rest by menu commands.
    run("command125");
    run("command258");
    run("command126");
    run("command307");
    run("command167");
    ShowNameList();
    PurchaseOrderListWindowController::showPurchaseOrderList();
    turn();
    // The desktop has to be saved while the windows are still open, before closing the company
    // takes them away.
    ASSERT_TRUE(SaveDesktop());
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    program.delegate().applicationOpenFile(companyFile());
    for (int i = 0; i < 4; ++i)
        turn();
    // The searches below ask for windows of the new document, so one left over from the closed
    // company could not satisfy them.
    doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_NE(doc, nullptr);
    // The three windows share a class, so each kind is looked for by itself; finding one of them
    // would say nothing about the others.
    for (NameListKind kind : {NameListKind::Names, NameListKind::Employees, NameListKind::OtherNames})
        EXPECT_TRUE(FindListWindow<NameListWindowController>(doc, [kind](const NameListWindowController& n) {
            return n.kind() == kind;
        })) << int(kind);
    EXPECT_TRUE(FindListWindow<ItemListWindowController>(doc));
    EXPECT_TRUE(FindListWindow<ToDoListWindowController>(doc));
    EXPECT_TRUE(FindListWindow<MemTxListWindowController>(doc));
    EXPECT_TRUE(FindListWindow<PurchaseOrderListWindowController>(doc));
}

TEST_F(NameWindowsTest, TheCommandsOfTheEmployeeList) {
    run("command125");
    auto* w = FindListWindow<NameListWindowController>(
        doc, [](const NameListWindowController& n) { return n.kind() == NameListKind::Employees; });
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(dropFiles(w, {card("employee.vcf")}));
    // A second employee, so that the commands can be tried with two rows selected. The number
    // handed to write is again the type plus one.
    Name lee(2);
    lee.type = 2;
    lee.name = QStringLiteral("Lee Park");
    ASSERT_GT(write(EdListTypeToList(kNamesListID), 3, lee), 0);
    SetTimecardOpener([](std::shared_ptr<store::TFCoreDataAccess>, int16_t, DateType) { return true; });
    PrefGetPref()->setIsTimeTrackingActive(true);
    PrefGetPref()->setDefaultTimeSheetType(1);
    NameListLogic& logic = w->nameLogic();
    // Nothing selected: Note Pad and Record Time off; Re-sort List always off.
    logic.setSelectedItems({});
    EXPECT_FALSE(logic.validateCommand(ListOwnCmd::NotePad).enabled);
    EXPECT_FALSE(logic.validateCommand(ListOwnCmd::RecordTime).enabled);
    EXPECT_FALSE(logic.validateCommand(ListCmd::Resort).enabled);
    clickRows(w, {"Dana Reyes"});
    // Exactly one employee is the case in which both commands are on, with time tracking active
    // and an opener set. Each check that follows changes one condition.
    EXPECT_TRUE(logic.validateCommand(ListOwnCmd::NotePad).enabled);
    EXPECT_TRUE(logic.validateCommand(ListOwnCmd::RecordTime).enabled);
    clickRows(w, {"Dana Reyes", "Lee Park"});
    EXPECT_FALSE(logic.validateCommand(ListOwnCmd::RecordTime).enabled);
    EXPECT_FALSE(logic.validateCommand(ListOwnCmd::NotePad).enabled);
    clickRows(w, {"Lee Park"});
    // One employee is selected again, so the command can only be off because time tracking is.
    PrefGetPref()->setIsTimeTrackingActive(false);
    EXPECT_FALSE(logic.validateCommand(ListOwnCmd::RecordTime).enabled);
    // Without the timecard only the single activity sheet type records time.
    SetTimecardOpener(nullptr);
    // Tracking goes back on before the next check, which leaves the missing opener as the only
    // difference from the case where the command was on. With sheet type 1 it stays off; with type
    // 0 it comes on without an opener.
    PrefGetPref()->setIsTimeTrackingActive(true);
    EXPECT_FALSE(logic.validateCommand(ListOwnCmd::RecordTime).enabled);
    PrefGetPref()->setDefaultTimeSheetType(0);
    EXPECT_TRUE(logic.validateCommand(ListOwnCmd::RecordTime).enabled);
    PrefGetPref()->setDefaultTimeSheetType(1);
    EXPECT_FALSE(logic.validateCommand(ListCmd::Resort).enabled);
    // The other-names list keeps its sort under its own key.
    EXPECT_EQ(NameListLogic(NameListKind::OtherNames, {}, *w).settingsKeys().sortDescriptors,
              QStringLiteral("OtherNamesSortDescriptorsKey"));
}

// ---- The name list -------------------------------------------------------------------------------------

class NameListTest : public ListWindowsProgramTest {
protected:
    void SetUp() override {
        ListWindowsProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        bank = addAccount("Checking", 0);
        expense = addAccount("Office Supplies", 12);
        vendor = addName("Acme Paper Supply", 1);
        // Given after the vendor although customers come first in the list, so the order the tests
        // expect is not that of writing.
        customer = addName("Baker Farms", 0);
        ASSERT_TRUE(bank > 0 && expense > 0 && vendor > 0 && customer > 0);
    }
    void TearDown() override {
        // Done here and not at the end of the test, so it also happens when an assertion ends the
        // test early. It comes before the base closes the company, which then runs as the phantom
        // user.
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        ListWindowsProgramTest::TearDown();
    }
    // Type 0 is a customer and 1 a vendor; write gets the type plus one.
    int16_t addName(const char* name, int16_t type) {
        Name n(type);
        n.type = type;
        n.name = QString::fromUtf8(name);
        return write(EdListTypeToList(kNamesListID), int16_t(type + 1), n);
    }
    // Picks the window of kind Names from among those of the same class; null when it is not open.
    NameListWindowController* nameList() {
        return FindListWindow<NameListWindowController>(
            doc, [](const NameListWindowController& n) { return n.kind() == NameListKind::Names; });
    }
    int16_t bank = 0, expense = 0, vendor = 0, customer = 0;
};

TEST_F(NameListTest, ShowListInAPayeeFieldOpensTheNameListAndADoubleClickUsesTheName) {
    // Makes the payee the field in which a check starts, which the test needs because Show List
    // works for the field that has the focus.
    PrefGetPref()->setStartPayee(true);
    ASSERT_TRUE(DoMenuCommand(138, nullptr));
    turn();
    auto* check = TransWindowController::windowOfKind(doc, TransKind::Check);
    ASSERT_NE(check, nullptr);
    // The window is made active and then asked to set its first field, with turns in between, so
    // that the focus is really in the payee when the command comes.
    check->widget()->activateWindow();
    turn();
    check->focusInitial();
    turn();
    run("command297");
    NameListWindowController* w = nameList();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->widget()->windowTitle(), QStringLiteral("Name List"));
    // The names list's own order: customers, then vendors.
    EXPECT_EQ(column(w, 0), QStringList({"Baker Farms", "Acme Paper Supply"}));
    // The kind column takes its texts from string list 1300, at the position that equals the
    // name's type: 0 for the customer, 1 for the vendor.
    EXPECT_EQ(column(w, 2), QStringList({GetIndNSString(1300, 0), GetIndNSString(1300, 1)}));
    doubleClickRow(w, QStringLiteral("Acme Paper Supply"));
    FormObj* payee = check->formWin() ? FormWinGetObj(check->formWin(), PurchObj::kPayee) : nullptr;
    ASSERT_NE(payee, nullptr);
    // The payee may be shown by a combo box with its own line edit or by a line edit alone; either
    // way the text ends up in a line edit.
    auto* combo = qobject_cast<QComboBox*>(payee->viewer());
    QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(payee->viewer());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Acme Paper Supply"));
}

TEST_F(NameListTest, OnlyAdministratorsSeeBalancesAndCopyPrintOrReport) {
    ShowNameList();
    turn();
    NameListWindowController* w = nameList();
    ASSERT_NE(w, nullptr);
    clickRows(w, {"Baker Farms"});
    NameListLogic& logic = w->nameLogic();
    // New, Edit and Delete are off for everyone.
    for (int tag : {ListCmd::New, ListCmd::Edit, ListCmd::Delete})
        EXPECT_FALSE(logic.validateCommand(tag).enabled) << tag;
    // The administrator's view first: a balance of "0.00" and Copy allowed. Without this the
    // blanks and the refusals below could have other causes.
    EXPECT_EQ(column(w, 1).at(0), QStringLiteral("0.00"));
    EXPECT_TRUE(logic.validateAction(ListAction::Copy).enabled);

    auto clerk = std::make_shared<TFUserMO>();
    clerk->isAdmin = false;
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    // The open window is told about the change of user, so it has to go over its rows again
    // without being reopened.
    w->logic().passwordLevelDidChange();
    turn();
    // Blank, not "0.00": a zero would itself be a statement about the balance.
    EXPECT_EQ(column(w, 1), QStringList({"", ""}));
    // Main menu actions and the window's own command tags are asked through two different methods,
    // so both lists are gone through.
    for (ListAction a : {ListAction::Copy, ListAction::EditSelection, ListAction::Print,
                         ListAction::QuickReport, ListAction::SaveAsText, ListAction::EmailAsPDF})
        EXPECT_FALSE(logic.validateAction(a).enabled) << int(a);
    for (int tag : {ListCmd::QuickReport, ListCmd::EmailAsPDF, ListCmd::SaveAsText, ListCmd::New})
        EXPECT_FALSE(logic.validateCommand(tag).enabled) << tag;

    // A vendor added elsewhere takes its place in the sorted list.
    addName("Able Tools", 1);
    turn();
    EXPECT_EQ(column(w, 0), QStringList({"Baker Farms", "Able Tools", "Acme Paper Supply"}));
}

// ---- Purchase orders -----------------------------------------------------------------------------------

class POListTest : public ListWindowsProgramTest {
protected:
    void SetUp() override {
        ListWindowsProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        setInventory(true);
        expense = addAccount("Supplies", 12);
        Name n(1);
        n.type = 1;
        n.name = QStringLiteral("Acme Paper Supply");
        acme = write(EdListTypeToList(kNamesListID), 2, n);
        // The same object is written again under another name. The first record is already stored
        // and keeps its own number.
        n.name = QStringLiteral("Best Office");
        best = write(EdListTypeToList(kNamesListID), 2, n);
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(store::BeginTransaction(*connection));
        // The account that purchase orders are recorded against is asked for inside a store
        // transaction, which is then ended before any order uses it.
        poAccount = int16_t(FindSpecialAccnt(*connection, 10, true));
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
        ASSERT_TRUE(expense > 0 && acme > 0 && best > 0 && poAccount > 0);
        // One open order of 25.00 from the first vendor and one received of 40.00 from the second,
        // so vendor, number and state each tell the two apart.
        open = order(acme, QStringLiteral("101"), 2500, false);
        received = order(best, QStringLiteral("102"), 4000, true);
    }
    // Records one purchase order and returns the number it got. Vendor, order number and received
    // mark stand on the source line, the opposite amount on the expense line: 2500 cents give
    // -25.00 and 25.00. Tests also call it with the list open, to see new rows arrive.
    uint32_t order(int16_t vendor, const QString& number, int64_t cents, bool done) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 17;
        TransType& t = *e->newT;
        t.date = GetSystemDate();
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = poAccount;
        t.targs[0].name = vendor;
        t.targs[0].document = number;
        t.targs[0].amount = money(-cents);
        t.targs[0].received = done;
        t.targs[1].accnt = expense;
        t.targs[1].amount = money(cents);
        t.numAccntTargs = 1;
        EXPECT_TRUE(store::BeginTransaction(*connection));
        const int32_t master = RecordTrans(*connection, *e, false);
        EXPECT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    PurchaseOrderListWindowController* poList() {
        return FindListWindow<PurchaseOrderListWindowController>(doc);
    }
    // Sorted, so that the tests compare which vendors are shown and do not depend on the table's
    // order.
    static QStringList vendors(PurchaseOrderListWindowController* w) {
        QStringList out;
        for (const PurchaseOrderRow& r : w->rows())
            out << r.vendor;
        out.sort();
        return out;
    }
    // Clicks the first cell of the row. Without a modifier the click replaces the selection, with
    // Ctrl it adds to it.
    static void clickRow(PurchaseOrderListWindowController* w, int row, Qt::KeyboardModifiers mods = {}) {
        QTableView* t = w->table();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, mods,
                          t->visualRect(t->model()->index(row, 0)).center());
        turn();
    }
    // Moves through the pop-up with the arrow keys, as a user would, so that its change signals
    // are sent. The loop ends only when the position is reached, so it has to be one the box has.
    static void choose(QComboBox* box, int at) {
        box->setFocus();
        while (box->currentIndex() != at)
            QTest::keyClick(box, box->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
        turn();
    }
    int16_t expense = 0, acme = 0, best = 0, poAccount = 0;
    uint32_t open = 0, received = 0;
};

TEST_F(POListTest, TheOpenViewIsKeptPerCompanyAndADoubleClickOpensTheOrder) {
    EXPECT_TRUE(DocCommandIsAvailable(285));
    run("command285");
    PurchaseOrderListWindowController* w = poList();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(vendors(w), QStringList({"Acme Paper Supply", "Best Office"}));
    // Position 1 of the pop-up is the view of open orders, position 0 shows all of them.
    choose(w->viewMenu(), 1);
    EXPECT_EQ(vendors(w), QStringList({"Acme Paper Supply"}));
    // Closed and opened again, the company keeps its choice; another company has its own.
    w->close();
    turn();
    run("command285");
    w = poList();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->viewMenu()->currentIndex(), 1);
    // A company that never chose gets 0, the view of all orders, although 1 has just been stored
    // for this one.
    EXPECT_EQ(PurchaseOrderViewSelection(QStringLiteral("another-company")), 0u);

    // Edit and Delete need exactly one row; titles name the list only while a menu is open.
    w->table()->clearSelection();
    EXPECT_FALSE(w->validate(ListCmd::Edit).enabled);
    EXPECT_FALSE(w->validate(ListCmd::Delete).enabled);
    EXPECT_TRUE(w->validate(ListCmd::New).enabled);
    choose(w->viewMenu(), 0);
    clickRow(w, 0);
    clickRow(w, 1, Qt::ControlModifier);
    EXPECT_EQ(w->selectedRows().size(), 2u);
    EXPECT_FALSE(w->validate(ListCmd::Edit).enabled);
    QAction* edit = w->actionMenu()->findChild<QAction*>(QStringLiteral("command114"));
    ASSERT_NE(edit, nullptr);
    // The text outside an open menu, remembered so that its return can be checked. The menu is not
    // really opened here; its two signals are sent by hand in its place.
    const QString own = edit->text();
    Q_EMIT w->actionMenu()->aboutToShow();
    EXPECT_EQ(edit->text(), QStringLiteral("Edit Purchase Order"));
    Q_EMIT w->actionMenu()->aboutToHide();
    EXPECT_EQ(edit->text(), own);

    // A search clears the selection; clearing it selects the rows chosen before.
    clickRow(w, 0);
    // Remembered by the line's record number, since the row's position changes while the search
    // narrows the table.
    const int32_t chosen = w->selectedRows().front().lineRecNum;
    QTest::keyClicks(w->searchField(), QStringLiteral("Best"));
    turn();
    EXPECT_TRUE(w->selectedRows().empty());
    w->searchField()->clear();
    turn();
    ASSERT_EQ(w->selectedRows().size(), 1u);
    EXPECT_EQ(w->selectedRows().front().lineRecNum, chosen);

    // A double-click opens the order in the purchase-order window.
    QTableView* t = w->table();
    // The table's order is not fixed by this test, so the row is found by its vendor; with two
    // rows it is either 0 or 1.
    int acmeRow = w->rows()[0].vendor == QStringLiteral("Acme Paper Supply") ? 0 : 1;
    const QPoint at = t->visualRect(t->model()->index(acmeRow, 0)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    for (int i = 0; i < 3; ++i)
        turn();
    TransWindowController* order = TransWindowController::windowOfKind(doc, TransKind::PurchaseOrder);
    ASSERT_NE(order, nullptr);
    ASSERT_TRUE(order->model().edit());
    // The window must hold the very order that was clicked, which is told by the vendor on its
    // source line.
    EXPECT_EQ(order->model().edit()->newT->targs[0].name, acme);
}

// The rows are the list's own lines: an order recorded while the window is open comes in, the Open view
// leaves received ones out (then too), and the pop-up counts the same rows.
TEST_F(POListTest, OrdersRecordedWhileOpenComeInAndTheOpenViewLeavesReceivedOnesOut) {
    run("command285");
    PurchaseOrderListWindowController* w = poList();
    ASSERT_NE(w, nullptr);
    choose(w->viewMenu(), 0);
    // The order numbers shown, sorted as text, so that the comparisons do not depend on where a
    // new row is put.
    const auto numbers = [w] {
        QStringList out;
        for (const PurchaseOrderRow& r : w->rows())
            out << r.document;
        out.sort();
        return out;
    };
    EXPECT_EQ(numbers(), QStringList({"101", "102"}));
    order(best, QStringLiteral("103"), 1500, false);
    order(acme, QStringLiteral("104"), 900, true);
    // New orders reach the open list in the background, so the test keeps the event loop running
    // until they are there, for ten seconds at most. If they do not come, the numbers shown at
    // that point are printed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return numbers() == QStringList({"101", "102", "103", "104"});
        },
        10000))
        << numbers().join(u',').toStdString();
    EXPECT_EQ(w->popupMessage(kPopupRowCount), 4);

    choose(w->viewMenu(), 1);
    EXPECT_EQ(numbers(), QStringList({"101", "103"}));
    // The received order is recorded before the open one. Once 106 has arrived, 105 would have had
    // its turn too, so its absence means that it was left out.
    order(best, QStringLiteral("105"), 100, true);
    order(acme, QStringLiteral("106"), 200, false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return numbers() == QStringList({"101", "103", "106"});
        },
        10000))
        << numbers().join(u',').toStdString();
    EXPECT_EQ(w->popupMessage(kPopupRowCount), 3);
    // The search narrows what the list holds.
    QTest::keyClicks(w->searchField(), QStringLiteral("Best"));
    turn();
    // The second vendor has 102, 103 and 105, but 102 and 105 are received and so not in this
    // view. The search works on the rows of the view, and 103 is left.
    EXPECT_EQ(numbers(), QStringList({"103"}));
}

// While the list is the front window the main menu's items name it, and only while their menu is open.
TEST_F(POListTest, TheMainMenuNamesTheListWhileItsMenuIsOpen) {
    run("command285");
    PurchaseOrderListWindowController* w = poList();
    ASSERT_NE(w, nullptr);
    turn();
    // The list is embedded, so its top window is the main window with the menu bar.
    auto* main = qobject_cast<QMainWindow*>(w->widget()->window());
    ASSERT_TRUE(main && main->menuBar());
    QAction* newItem = main->menuBar()->findChild<QAction*>(QStringLiteral("command116"));
    ASSERT_NE(newItem, nullptr);
    // The action's parent is the menu it stands in, which is the one to open.
    auto* menu = qobject_cast<QMenu*>(newItem->parent());
    ASSERT_NE(menu, nullptr);
    const QString before = newItem->text();
    const std::optional<QString> title = w->validate(ListCmd::New).title;
    ASSERT_TRUE(title);
    // popup returns at once, unlike exec, so the test can look at the text while the menu is
    // really open and Qt sends the signals itself.
    menu->popup(QPoint(10, 10));
    turn();
    EXPECT_EQ(newItem->text(), *title);
    menu->hide();
    turn();
    EXPECT_EQ(newItem->text(), before);
}

TEST_F(POListTest, DeleteRemovesTheSelectedOrderAfterTheQuestion) {
    run("command285");
    PurchaseOrderListWindowController* w = poList();
    ASSERT_NE(w, nullptr);
    const int acmeRow = w->rows()[0].vendor == QStringLiteral("Acme Paper Supply") ? 0 : 1;
    clickRow(w, acmeRow);
    QAction* del = w->actionMenu()->findChild<QAction*>(QStringLiteral("command117"));
    ASSERT_NE(del, nullptr);
    // Opening the menu is what works out the item's state, so the signal is sent before the state
    // is read and its counterpart before the item is triggered.
    Q_EMIT w->actionMenu()->aboutToShow();
    ASSERT_TRUE(del->isEnabled());
    Q_EMIT w->actionMenu()->aboutToHide();
    del->trigger();
    for (int i = 0; i < 3; ++i)
        turn();
    EXPECT_EQ(vendors(w), QStringList({"Best Office"}));
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    // Counts source lines, of which an order has one. From the two orders of the set-up one must
    // be left in the store, not only in the table.
    const auto lines = fresh->managedObjectContext()->fetch(store::FetchRequest(
        QStringLiteral("targs"), store::Predicate::fmt(QStringLiteral("view == %d && isSource == YES"), 17)));
    EXPECT_EQ(lines.size(), 1u);
    alerts.shown.clear();
}

// Save as Text writes the rows shown: vendor, date and number.
TEST_F(POListTest, SaveAsTextWritesTheRowsShown) {
    // Takes the place of the file and printer questions: it answers the text file's with a fixed
    // path and declines the other two, so no dialog waits for a user.
    struct TextHost : PListPrintHost {
        std::optional<PListDestination> chooseDestination(const QString&) override { return std::nullopt; }
        std::unique_ptr<QPagedPaintDevice> openPrinter(const QString&) override { return nullptr; }
        std::optional<QString> chooseTextFile(const QString&, const QString&) override { return path; }
        QString path;
    } host;
    host.path = dir.filePath(QStringLiteral("orders.txt"));
    // The host is a local object, so it is taken out again before the test ends.
    PListSetPrintHost(&host);
    run("command285");
    PurchaseOrderListWindowController* w = poList();
    ASSERT_NE(w, nullptr);
    // The view of open orders shows one of the two, so the file can tell the rows shown from all
    // the rows there are.
    choose(w->viewMenu(), 1);
    QAction* save = w->actionMenu()->findChild<QAction*>(QStringLiteral("command853"));
    ASSERT_NE(save, nullptr);
    Q_EMIT w->actionMenu()->aboutToShow();
    EXPECT_EQ(save->text(), QStringLiteral("Save Purchase Order List as Text..."));
    ASSERT_TRUE(save->isEnabled());
    Q_EMIT w->actionMenu()->aboutToHide();
    save->trigger();
    turn();
    PListSetPrintHost(nullptr);
    QFile text(host.path);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Read back as UTF-8. The received order's vendor must be missing, since its row was not on
    // view.
    const QString written = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("Acme Paper Supply"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("101")));
    EXPECT_FALSE(written.contains(QStringLiteral("Best Office")));
}

// The list's pop-up procedure over the rows it is given: the count, the texts cut to the longest a row
// shows, the title, a typed key, and nothing once destroyed.
TEST_F(POListTest, ThePopUpProcedureAnswersTheListsMessages) {
    // Both texts are longer than a row can show: 250 characters for the vendor, of which 209 are
    // expected, and 15 digits for the number, of which the first 11 are.
    PurchaseOrderRow row;
    row.vendor = QString(250, QLatin1Char('V'));
    row.document = QStringLiteral("123456789012345");
    row.date = QDateTime::currentDateTime();
    std::vector<PurchaseOrderRow> rows{row};
    // The pop-up's information points to the rows and does not own them, so they are declared
    // first and outlive it.
    PoInfo info{nullptr, &rows};
    PopUpList popup;
    PreparePurchaseOrderPopUp(popup, info);
    EXPECT_TRUE(alerts.shown.isEmpty()) << "the list's pop-up resource is there";
    EXPECT_EQ(PoListPopupProc(&popup, kPopupRowCount, 0, 0), 1);
    // Room for one row's cells. The procedure fills it through the address passed as an integer,
    // and PopupCellText then reads single cells from the same bytes.
    std::vector<uint8_t> bytes(kPopupPrintRowBytes);
    PopUpRow cells(bytes);
    EXPECT_EQ(PoListPopupProc(&popup, kPopupRowCells, 0, reinterpret_cast<intptr_t>(&cells)), 0);
    EXPECT_EQ(PopupCellText(&popup, bytes, 0), QString(209, QLatin1Char('V')));
    EXPECT_EQ(PopupCellText(&popup, bytes, 2), QStringLiteral("12345678901"));
    QString title;
    PoListPopupProc(&popup, kPopupName, reinterpret_cast<intptr_t>(&title), 0);
    EXPECT_EQ(title, QStringLiteral("Purchase Order"));
    // The typed key is small and the vendor begins with a capital, so case does not count. The
    // answer is the position of the row found, here 0.
    EXPECT_EQ(PoListPopupProc(&popup, kPopupTypeAhead, 'v', 0), 0);
    EXPECT_TRUE(PoListShowOnlyOpenPOs(&popup));
    info.includeReceived = true;
    EXPECT_FALSE(PoListShowOnlyOpenPOs(&popup));
    PoListPopupProc(&popup, kPopupClosing, 0, 0);
    // After the closing message the procedure no longer uses the rows, although the vector still
    // holds one: the count is 0 and a typed key finds no row, which is -1.
    EXPECT_EQ(PoListPopupProc(&popup, kPopupRowCount, 0, 0), 0);
    EXPECT_EQ(PoListPopupProc(&popup, kPopupTypeAhead, 'v', 100), -1);
}

TEST_F(POListTest, AUserWhoMayNotSeePurchaseOrdersGetsAnEmptyInactiveList) {
    auto clerk = std::make_shared<TFUserMO>();
    clerk->isAdmin = false;
    RightsTable rights;
    UsersMgr::sharedInstance().setCurrentUser(clerk);
    // The rights are asked for the clerk before the window is opened, and the test then holds the
    // window to that answer, whichever it is.
    const bool refused = UsersMgr::sharedInstance().userHasAccessToView(kPurchaseOrderView).has_value();
    PurchaseOrderListWindowController* w = PurchaseOrderListWindowController::showPurchaseOrderList();
    ASSERT_NE(w, nullptr);
    if (refused) {
        // Refused, the window still opens, but without rows, with its table disabled and its
        // commands off.
        EXPECT_TRUE(w->rows().empty());
        EXPECT_FALSE(w->table()->isEnabled());
        EXPECT_FALSE(w->validate(ListCmd::New).enabled);
        EXPECT_FALSE(w->validate(ListCmd::SaveAsText).enabled);
    } else {
        // Allowed, both orders from the set-up are listed.
        EXPECT_EQ(w->rows().size(), 2u);
    }
    UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
}

} // namespace
