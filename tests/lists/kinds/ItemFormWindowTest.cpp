// The item edit window over a company file, opened as the items list opens it and driven through its own
// controls: the type pop-up laying the form out, the cost setting the price by the markup, the member
// grids typed into by keys, and OK storing a Sales Tax Group, a Group and an Inventory Part that a fresh
// connection reads back. Under the virtual display (tests labelled screenshot) two layouts are
// photographed.

#include "../../transactions/RecordingFixture.h"
#include "support/FormEngineUI.h"

#include "../../core/TextFormsTestSupport.h"

#include "controls/FODrawn.h"
#include "controls/FOEdit.h"
#include "controls/FOEditTypefill.h"
#include "controls/FOList.h"
#include "controls/FOPick.h"
#include "controls/FOSimple.h"
#include "controls/FOTable.h"
#include "controls/ui/QtControlViewers.h"
#include "controls/ui/QtFormViewer.h"
#include "controls/ui/QtPickViewer.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/ui/ViewExtensions.h"
#include "entries/AccntForm.h"
#include "entries/EdListEditForm.h"
#include "entries/ItemForm.h"
#include "forms/FieldInfo.h"
#include "forms/FormWin.h"
#include "forms/PickList.h"
#include "forms/ui/QtFormWindowHost.h"
#include "kit/QtWindowGlue.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListSearch.h"
#include "lists/kinds/AccntServices.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/ItemRules.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawingObjects.h"
#include "records/CustomDict.h"
#include "records/RecordIO.h"
#include "support/Screenshot.h"
#include "transactions/actions/ItemTrans.h"
#include "users/UsersMgr.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using txntest::Money;

// percent and qty differ only in QntyCreate's last argument: true makes the whole number a rate,
// false makes it a plain count. Expected values must be built with the matching one.
BalType percent(uint32_t whole) {
    return QntyCreate(kBalPositive, whole, 0, true);
}

BalType qty(uint32_t whole) {
    return QntyCreate(kBalPositive, whole, 0, false);
}

// The fixture's items (1 a service, 2 an inventory part, 3 a discount) and two sales tax items of this
// test, 4 and 5 at 2% and 3% collected by vendor 3.
class ItemFormWindowTest : public txntest::RecordingTest {
protected:
    // The base fixture runs first because doc and listStore come from it. The alert presenter is
    // set before any window can open, so a refusal lands in alerts, where the tests can read or
    // answer it.
    void SetUp() override {
        RecordingTest::SetUp();
        SetAlertPresenter(&alerts);
        testsupport::InstallFormEngineUIOnce();
        UsersMgr::sharedInstance().setCurrentUser(UsersMgr::sharedInstance().phantomUser());
        AccntFormInstall();
        ItemFormInstall();
        // The hooks are cleared before they are registered, so each test starts from the same set
        // whatever ran before. TearDown repeats the pair.
        ItemResetHooks();
        TransRegisterItemHooks();
        // PrefGetPref hands out a pointer to shared preferences, so a copy by value is kept before
        // the first change and written back in TearDown.
        prefsBefore = *PrefGetPref();
        PrefGetPref()->setInventory(true);
        PrefGetPref()->setSalesTaxEnabled(true);
        store::Context& c = *doc->managedObjectContext();
        // The rate follows the record number: 4 becomes T4 at "2.0%" and 5 becomes T5 at "3.0%".
        // The tax group test relies on their sum, 5%.
        for (int recNum : {4, 5}) {
            store::ObjectPtr o = c.insert(cItemsTableID);
            o->setValue(u"recNum", recNum);
            o->setValue(u"type", int(kItemSalesTax));
            o->setValue(u"name", QStringLiteral("T%1").arg(recNum));
            o->setValue(u"taxAgency", 3);
            o->setValue(u"salesPrice", QStringLiteral("%1.0%").arg(recNum - 2));
        }
        // Reload resets the context, which would drop unsaved inserts, so the save has to come
        // first.
        ASSERT_TRUE(c.save());
        Reload();
    }
    // A form still open here belongs to a test that never pressed OK or stopped early. It is
    // aborted first, while the lists, hooks and preferences it works with are still in place.
    void TearDown() override {
        if (form) {
            FormWinAbort(form);
        }
        QApplication::processEvents();
        *PrefGetPref() = prefsBefore;
        ItemResetHooks();
        TransRegisterItemHooks();
        UsersMgr::sharedInstance().setCurrentUser(nullptr);
        // The presenter is a member of this fixture, so the global pointer to it is cleared before
        // the fixture is destroyed.
        SetAlertPresenter(nullptr);
        RecordingTest::TearDown();
    }
    // Rebuilds the lists from the saved records. Records inserted straight into the context go
    // past the lists, so a test that adds some must save and then call this before open(). List
    // and view pointers taken earlier must be fetched again afterwards.
    void Reload() {
        doc->managedObjectContext()->reset();
        FreeEdlistsForDocument(EdListDocumentTable());
        EdListRegisterMaker(kAccntsListID, makeAccntList);
        EdListRegisterMaker(kItemsListID, makeItemsEdList);
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        ASSERT_NE(gpItemList(), nullptr);
    }
    // A record number of 0 opens a new item, any other the existing record. When no form comes
    // back, the alerts shown are added as failures so that the log says why, and the caller's own
    // assertion ends the test.
    FormWinType* open(int16_t recNum) {
        form = EdListDoEdit(gpItemList(), 0, recNum, 0, nullptr, nullptr, false);
        if (!form) {
            for (const AlertRequest& shown : alerts.shown) {
                ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
            }
            return nullptr;
        }
        window = qobject_cast<QWidget*>(FormWinGetWindow(form));
        window->activateWindow();
        // Simulated clicks and keys need a window that is on screen, so the method waits for it to
        // be exposed before handing the form back.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return form;
    }
    // The edit buffer behind the open window, looked up afresh at each call. It belongs to an edit
    // in progress, so after OK the tests turn to stored() instead.
    IEdit* buffer() const { return dynamic_cast<IEdit*>(gpItemList()->View(0)->editItem); }
    FormObj* obj(int16_t id) const { return FormWinGetObj(form, id); }
    // Gives null both when the form has no such object and when its viewer is of another class, so
    // callers assert the result before using it.
    template <class W>
    W* widget(int16_t id) const {
        FormObj* o = obj(id);
        return o ? qobject_cast<W*>(o->viewer()) : nullptr;
    }
    QLineEdit* field(int16_t id) const { return testsupport::LineEditOf(obj(id)); }
    // Reads the form object's own flag, not the widget's state, and counts an id the form doesn't
    // have as not visible.
    bool visible(int16_t id) const { return obj(id) && !obj(id)->isHidden(); }
    // Chooses a type in the type pop-up as a user would.
    void chooseType(int16_t type) {
        auto* combo = widget<QComboBox>(kItemFormType);
        ASSERT_NE(combo, nullptr);
        const int at = combo->findText(ItemTypeName(type));
        ASSERT_GE(at, 0) << type;
        combo->setCurrentIndex(at);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand. Without it the form would not be told of the choice in the way a
        // user's click tells it.
        Q_EMIT combo->activated(at);
        QApplication::processEvents();
        // This helper is for choices that must be taken. A test that expects a refusal needs its
        // own way of picking, as the confirmation test has.
        ASSERT_EQ(buffer()->type, type);
    }
    void type(int16_t id, const QString& text) {
        QLineEdit* line = field(id);
        ASSERT_NE(line, nullptr) << id;
        // Focus is moved through the form engine, so that its current object and Qt's focus agree.
        // Selecting the old text makes the keys replace it, and the final Tab leaves the field,
        // which brings the value into the buffer.
        FormWinSelectObj(form, id, kFocusTypeMove);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        QApplication::processEvents();
    }
    void click(int16_t id) {
        auto* button = widget<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        // The click goes near the left edge because a check box reacts on its indicator and title
        // only; the centre of a wide one could fall on empty space.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        QApplication::processEvents();
    }
    void clickOK() {
        auto* ok = widget<QPushButton>(kOKButtonID);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Any alert recorded so far is reported as a failure, so a refused OK explains itself.
    // Clearing form afterwards keeps TearDown from aborting a window that has already closed.
    void expectClosed() {
        for (const AlertRequest& shown : alerts.shown) {
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
        }
        EXPECT_EQ(FormWinFromWindow(window), nullptr) << "OK closes the window";
        form = nullptr;
    }
    PeloraTable* grid(int16_t id) const {
        auto* table = dynamic_cast<FOTable*>(obj(id));
        return table ? table->peloraTable() : nullptr;
    }
    // There is no row argument because a column's editor serves whichever row is open. Moving to
    // another row is done with the keyboard or the mouse.
    QWidget* cell(int16_t gridID, int16_t column) const {
        FormObj* editor = TableGetObj(grid(gridID), column);
        return editor ? qobject_cast<QWidget*>(editor->viewer()) : nullptr;
    }
    // The column's viewer may be the line edit itself or a composite widget with one inside, so
    // both are tried.
    QLineEdit* cellLine(int16_t gridID, int16_t column) const {
        QWidget* w = cell(gridID, column);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            return line;
        }
        return w ? w->findChild<QLineEdit*>() : nullptr;
    }
    // Types the text into a cell of the open row and leaves it with the key.
    void typeCell(int16_t gridID, int16_t column, const QString& text, Qt::Key key = Qt::Key_Tab) {
        QLineEdit* line = cellLine(gridID, column);
        ASSERT_NE(line, nullptr) << column;
        // Focus is set on the editor directly, so the grid must already be the form's active
        // object. The leaving key decides where typing goes on: Tab to the next cell, Down to the
        // next row.
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, key);
        QApplication::processEvents();
    }
    // The stored item of that name, read through a connection of its own.
    Item stored(const QString& name) {
        Item r;
        // The result starts out marked deleted, so a failed lookup is told from a real item by
        // GetDeleted. Callers assert that before they look at other members.
        r.SetDeleted(true);
        auto fresh = freshConnection();
        const auto found = fresh->managedObjectContext()->fetch(store::FetchRequest(
            cItemsTableID, store::Predicate::format(QStringLiteral("name == %@"), {name})));
        // Exactly one match is accepted. No match and a duplicate name both return the item still
        // marked deleted.
        if (found.size() != 1) {
            return r;
        }
        // The first connection only finds the record number; the item is then read by the list's
        // own reader, which fills in members such as subItems and groupQty.
        auto c = listStore->newEditConnection();
        c->readRecord(*gpItemList(), found[0]->value(u"recNum").toInt(), r);
        return r;
    }
    void photograph(const QString& file) {
        // The short wait lets the window finish painting before it is captured. The folder comes
        // from TF_SCREENSHOT_DIR, or is the system's temporary folder when that is unset or empty.
        QTest::qWait(200);
        const QByteArray dir = qgetenv("TF_SCREENSHOT_DIR");
        const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + file;
        ASSERT_TRUE(testsupport::SaveScreenshot(window, {}, path, true)) << path.toStdString();
    }

    ScriptedAlertPresenter alerts;
    UsAmountFormats formats;
    // Non-null only while a window is open: open() sets it and expectClosed() clears it. TearDown
    // decides by it whether there is something to abort.
    FormWinType* form = nullptr;
    // A QPointer, because the widget can be destroyed when the form closes; it then reads as null
    // instead of dangling.
    QPointer<QWidget> window;
    Prefs prefsBefore;
};

TEST_F(ItemFormWindowTest, TheTypePopupLaysTheFormOutAndTheCostSetsThePriceByTheMarkup) {
    // The markup has to be in the preferences before the cost is typed further down, as the price
    // is worked out from it at that moment.
    PrefGetPref()->setDefaultMarkup(TFBalType(percent(50)));
    ASSERT_NE(open(0), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("New Item"));
    // A new item offers every type but assemblies and fixed assets.
    auto* types = dynamic_cast<FOPick*>(obj(kItemFormType));
    ASSERT_TRUE(types && types->pickList());
    EXPECT_EQ(types->pickList()->GetItemCount(), 10);
    // With no type chosen yet, the form already has the frame that the Service row below expects.
    EXPECT_EQ(form->posID, kItemFrameOneSided);
    EXPECT_EQ(FormWinGetObjTitle(form, kItemFormPriceLabel), QStringLiteral("Rate"));

    // shown and hidden are samples that tell the layouts apart, not full lists of a type's
    // controls. frame is compared with the form's posID.
    struct Row {
        int16_t type;
        int16_t frame;
        std::vector<int16_t> shown, hidden;
    };
    // The rows run one after another in the same window, so each also checks the change from the
    // layout before it. Object 915, for one, is hidden for a Group, shown for a Sales Tax item,
    // hidden for a Payment and shown again for a Discount.
    const Row rows[] = {
        {kItemInventoryPart, kItemFrameInventory, {918, 931, 934, 936, 908, 909}, {932, 933, 929, 923, 941}},
        {kItemGroup, kItemFrameGroup, {923}, {915, 917, 941}},
        {kItemSalesTaxGroup, kItemFrameTaxGroup, {941, 940}, {915, 917, 923}},
        {kItemSalesTax, kItemFrameTaxItem, {915, 921}, {917, 923}},
        {kItemPayment, kItemFramePayment, {953, 954, 955, 920}, {915}},
        {kItemDiscount, kItemFrameDiscount, {915, 917, 943}, {916}},
        {kItemService, kItemFrameOneSided, {915, 917, 916, 950}, {905, 908, 918}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        chooseType(row.type);
        EXPECT_EQ(form->posID, row.frame);
        // The parent pop-up offers entries of the same type (an inventory part's: inventory parts).
        auto* parent = dynamic_cast<FOEditTypefill*>(obj(kItemFormParent));
        ASSERT_NE(parent, nullptr);
        // The items list numbers its view for a type one above the type itself, which is how the
        // parent's choices are narrowed.
        EXPECT_EQ(parent->typefillEdList().listView, row.type + 1);
        for (int16_t id : row.shown) {
            EXPECT_TRUE(visible(id)) << id;
        }
        for (int16_t id : row.hidden) {
            EXPECT_FALSE(visible(id)) << id;
            // Off the screen too, not only marked hidden.
            auto* viewer = widget<QWidget>(id);
            EXPECT_FALSE(viewer && viewer->isVisible()) << id;
        }
    }
    // A group's quantity column and the two-sided box as wide as its title.
    chooseType(kItemGroup);
    FormObj* quantity = TableGetObj(grid(kItemFormGroupGrid), 2);
    ASSERT_NE(quantity, nullptr);
    // Only this one bit of the format is tested, so others may be set without failing the test.
    EXPECT_TRUE(quantity->objDataFormat() & 2048);
    chooseType(kItemOtherCharge);
    FormObj* box = obj(kItemFormTwoSided);
    double width = 0;
    ASSERT_TRUE(box->preferredSize(&width, nullptr, false));
    // Asking for a real width first keeps the next comparison from passing on two zeros.
    EXPECT_GT(width, 40);
    EXPECT_DOUBLE_EQ(box->rect().width(), width);
    EXPECT_EQ(FormWinGetObjTitle(form, kItemFormTwoSided), GetIndNSString(7100, 19));
    chooseType(kItemService);
    // A bare type choice leaves a new entry clean.
    bool dirty = true;
    gpItemList()->proc(0, kEdProcIsEditDirty, 0, reinterpret_cast<intptr_t>(&dirty), 0);
    EXPECT_FALSE(dirty);

    // Bought and sold: the purchase side shows, and the cost sets the empty price by the markup.
    click(kItemFormTwoSided);
    EXPECT_TRUE(buffer()->isPassedThru);
    EXPECT_EQ(form->posID, kItemFrameTwoSided);
    EXPECT_TRUE(visible(kItemFormCost));
    EXPECT_EQ(FormWinGetObjTitle(form, kItemFormPriceLabel), QStringLiteral("Sales Price"));
    type(kItemFormCost, QStringLiteral("10.00"));
    // Amounts are in cents: a cost of 10.00 with a 50% markup gives 15.00, so the buffer holds
    // 1500.
    EXPECT_EQ(buffer()->priceField, Money(1500));
    EXPECT_EQ(field(kItemFormPrice)->text(), QStringLiteral("15.00"));
    // A price already given stays.
    type(kItemFormCost, QStringLiteral("20.00"));
    // A fresh markup on 20.00 would have given 30.00, so an unchanged 1500 shows that the cost
    // fills the price only while it is empty.
    EXPECT_EQ(buffer()->priceField, Money(1500));
}

TEST_F(ItemFormWindowTest, ASalesTaxGroupTypedIntoItsGridIsStoredWithItsRate) {
    ASSERT_NE(open(0), nullptr);
    chooseType(kItemSalesTaxGroup);
    type(kItemFormName, QStringLiteral("County"));
    EXPECT_EQ(buffer()->desc, GetIndNSString(7100, 11)) << "a tax group's empty description";
    PeloraTable* t = grid(kItemFormTaxGrid);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->columns(), 4);
    // Selecting the grid opens its first row. The events are processed before typing so that the
    // row's editors are ready to take keys.
    FormWinSelectObj(form, kItemFormTaxGrid, kFocusTypeMove);
    QApplication::processEvents();
    // Only the first column is typed. Down finishes the row and opens the next, and the rate and
    // vendor are filled in from the chosen tax item.
    typeCell(kItemFormTaxGrid, 0, QStringLiteral("T4"), Qt::Key_Down);
    typeCell(kItemFormTaxGrid, 0, QStringLiteral("T5"), Qt::Key_Down);
    EXPECT_EQ(buffer()->rows[0].item, 4);
    EXPECT_EQ(buffer()->rows[1].item, 5);
    // These come from the record made in SetUp: "3.0%" as its price became the rate and its tax
    // agency 3 the vendor.
    EXPECT_EQ(buffer()->rows[1].rate, percent(3));
    EXPECT_EQ(buffer()->rows[1].vendor, 3);
    // The footer shows the group's rate, for reading only.
    FormObj* rate = TableGetFtrFieldObj(t, 1);
    ASSERT_NE(rate, nullptr);
    EXPECT_FALSE(rate->isEnabled());
    QLineEdit* rateText = testsupport::LineEditOf(rate);
    ASSERT_NE(rateText, nullptr);
    // The total of the two rows, 2% and 3%.
    EXPECT_EQ(rateText->text(), QStringLiteral("5.0%"));
    clickOK();
    expectClosed();
    const Item group = stored(QStringLiteral("County"));
    ASSERT_FALSE(group.GetDeleted());
    EXPECT_EQ(group.type, kItemSalesTaxGroup);
    EXPECT_TRUE(group.isGroup);
    EXPECT_EQ(group.subCount, 2);
    EXPECT_EQ(group.subItems[0], 4);
    EXPECT_EQ(group.subItems[1], 5);
    // The group's rate is kept as its sales price. That can be absent, so it is asserted before
    // being dereferenced.
    ASSERT_TRUE(group.salesPrice);
    EXPECT_EQ(group.salesPrice->bal(), percent(5));
}

TEST_F(ItemFormWindowTest, AGroupTypedByKeysKeepsItsMembersAndQuantities) {
    ASSERT_NE(open(0), nullptr);
    chooseType(kItemGroup);
    type(kItemFormName, QStringLiteral("Kit"));
    PeloraTable* t = grid(kItemFormGroupGrid);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->columns(), 3);
    FormWinSelectObj(form, kItemFormGroupGrid, kFocusTypeMove);
    QApplication::processEvents();
    // Tab walks the three columns, and Tab out of the third opens the next row. That is why the
    // second I2 row can be typed with the same calls and no step in between.
    typeCell(kItemFormGroupGrid, 0, QStringLiteral("I1"));
    typeCell(kItemFormGroupGrid, 1, QStringLiteral("Setup"));
    typeCell(kItemFormGroupGrid, 2, QStringLiteral("2"));
    typeCell(kItemFormGroupGrid, 0, QStringLiteral("I2"));
    // With no text there are no keys to replace the selection, so this only tabs past the
    // description and leaves it as it was.
    typeCell(kItemFormGroupGrid, 1, QString());
    typeCell(kItemFormGroupGrid, 2, QStringLiteral("3"));
    EXPECT_EQ(buffer()->rows[0].item, 1);
    EXPECT_EQ(buffer()->rows[0].groupQty, qty(2));
    EXPECT_EQ(buffer()->rows[1].item, 2);
    clickOK();
    expectClosed();
    const Item kit = stored(QStringLiteral("Kit"));
    ASSERT_FALSE(kit.GetDeleted());
    EXPECT_EQ(kit.type, kItemGroup);
    // The last Tab had moved on past the second row, and the count shows that the empty row after
    // it is not stored as a member.
    EXPECT_EQ(kit.subCount, 2);
    EXPECT_EQ(kit.subItems[0], 1);
    EXPECT_EQ(kit.subItems[1], 2);
    EXPECT_EQ(kit.groupQty[0], qty(2));
    EXPECT_EQ(kit.groupQty[1], qty(3));
}

// A click out of the grid stores the open row's typed text, a click into the grid takes a field's, and a
// click on OK the last cell's: nothing typed is lost to the mouse.
TEST_F(ItemFormWindowTest, ClicksIntoAndOutOfTheGridKeepWhatWasTyped) {
    ASSERT_NE(open(0), nullptr);
    chooseType(kItemGroup);
    PeloraTable* t = grid(kItemFormGroupGrid);
    ASSERT_NE(t, nullptr);
    FormWinSelectObj(form, kItemFormGroupGrid, kFocusTypeMove);
    QApplication::processEvents();
    QLineEdit* first = cellLine(kItemFormGroupGrid, 0);
    ASSERT_NE(first, nullptr);
    // The grid has to hand the keyboard to its first cell by itself, since the keys below are sent
    // without setting focus first.
    ASSERT_TRUE(testsupport::HasKeyboard(first));
    QTest::keyClicks(first, QStringLiteral("I1"));
    // Where the open row's quantity sits, in the form view.
    QWidget* qtyCell = cell(kItemFormGroupGrid, 2);
    ASSERT_NE(qtyCell, nullptr);
    QWidget* base = formsBase(window);
    ASSERT_NE(base, nullptr);
    // The point is taken now, while the row is open and its editor is in place. In the form view's
    // coordinates it stays usable after the click on the name has closed the row.
    const QPoint qtyAt = qtyCell->mapTo(base, qtyCell->rect().center());

    QLineEdit* name = field(kItemFormName);
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(4, name->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(buffer()->rows[0].item, 1) << "the open row is stored when the click leaves the grid";
    EXPECT_TRUE(name->hasFocus());
    // Qt's focus and the form engine's current object are kept separately, so both are checked
    // after a mouse click.
    EXPECT_EQ(FormWinGetCurObj(form), kItemFormName);

    QTest::keyClicks(name, QStringLiteral("Kit"));
    // With the row closed the quantity editor may not be there, so the click goes to whatever
    // widget lies at that point, as a real one would, with the point converted to that widget's
    // coordinates.
    QWidget* target = base->childAt(qtyAt);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(base, qtyAt));
    QApplication::processEvents();
    EXPECT_EQ(buffer()->name, QStringLiteral("Kit")) << "the name is stored when the click enters the grid";
    QLineEdit* qtyLine = cellLine(kItemFormGroupGrid, 2);
    ASSERT_NE(qtyLine, nullptr);
    EXPECT_TRUE(testsupport::HasKeyboard(qtyLine));
    // No Tab follows the 4, so the cell is still being edited when OK is clicked, and the click
    // itself has to store it.
    QTest::keyClicks(qtyLine, QStringLiteral("4"));
    clickOK();
    expectClosed();
    const Item kit = stored(QStringLiteral("Kit"));
    ASSERT_FALSE(kit.GetDeleted());
    EXPECT_EQ(kit.subCount, 1);
    EXPECT_EQ(kit.subItems[0], 1);
    EXPECT_EQ(kit.groupQty[0], qty(4));
}

TEST_F(ItemFormWindowTest, ANewInventoryPartIsStoredWithItsOpeningAdjustment) {
    ASSERT_NE(open(0), nullptr);
    chooseType(kItemInventoryPart);
    // The defaults: the special inventory asset and cost of goods accounts, today's date.
    EXPECT_GT(buffer()->invAccnt, 0);
    EXPECT_GT(buffer()->cogsAccnt, 0);
    type(kItemFormName, QStringLiteral("Widget"));
    // The accounts are set in the buffer instead of being typed. The refresh then brings the
    // controls into line with it before more typing goes on.
    buffer()->postAccnt = 3;
    buffer()->invAccnt = 6;
    buffer()->cogsAccnt = 7;
    FormWinRefresh(form);
    // The cost goes in before the quantity, so that leaving the quantity field can work out the
    // value: 10 at 4.00 is 40.00, or 4000 in cents.
    type(kItemFormCost, QStringLiteral("4.00"));
    type(kItemFormOpeningQty, QStringLiteral("10"));
    EXPECT_EQ(buffer()->valOnHand, Money(4000)) << "the opening quantity at the cost";
    clickOK();
    expectClosed();
    const Item part = stored(QStringLiteral("Widget"));
    ASSERT_FALSE(part.GetDeleted());
    EXPECT_EQ(part.type, kItemInventoryPart);
    EXPECT_EQ(part.invAccnt, 6);
    // Storing the part is expected to leave its asset account in the preferences too, not only on
    // the item.
    EXPECT_EQ(PrefGetPref()->inventoryAssetAccnt(), 6);
    auto fresh = freshConnection();
    const auto lines = fresh->managedObjectContext()->fetch(
        store::FetchRequest(cTargsTableID, store::Predicate::format(QStringLiteral("itemMO.recNum == %d"),
                                                                    {qint64(part.recNum)})));
    // The item is new, so the lines that point to it can only come from its own opening
    // adjustment, and there must be exactly one.
    ASSERT_EQ(lines.size(), 1u);
    Target line;
    ASSERT_TRUE(TargetForRecNum(*fresh, uint32_t(lines[0]->value(u"recNum").toLongLong()), line, true));
    EXPECT_EQ(line.view, 18);
    EXPECT_EQ(line.accnt, 6);
    EXPECT_EQ(line.quantity, qty(10));
    EXPECT_EQ(line.amount, Money(4000));
}

TEST_F(ItemFormWindowTest, ChoiceChecksAndTheKeyboardOrder) {
    // The keyboard order out of the descriptions by type.
    IEdit e;
    // next is the object expected to get the keyboard after key is pressed in object, with 0 where
    // none is named. twoSided matters: for a Service, key 25 in object 911 leads to 950 when
    // one-sided but to 910 when two-sided.
    struct Row {
        int16_t type;
        bool twoSided;
        int16_t object;
        int32_t key;
        int16_t next;
    };
    for (Row r :
         {Row{kItemSubtotal, false, 911, 9, 51}, Row{kItemGroup, false, 911, 9, 924},
          Row{kItemDiscount, false, 912, 25, 904}, Row{kItemPayment, false, 911, 9, 920},
          Row{kItemInventoryPart, false, 911, 25, 910}, Row{kItemService, false, 911, 25, 950},
          Row{kItemService, true, 911, 25, 910}, Row{kItemSalesTax, false, 911, 9, 0},
          Row{kItemService, false, 911, 13, 912}, Row{kItemService, false, 912, 4101, 911},
          Row{kItemService, false, 911, 65, 0}, Row{kItemInventoryPart, false, 905, 9, 908},
          Row{kItemNonInventoryPart, true, 906, 25, 950}, Row{kItemNonInventoryPart, false, 905, 9, 0}}) {
        e.type = r.type;
        // One buffer serves all the rows, so both members that vary are set each time, or a row
        // would inherit the last one's. No window is needed for this part.
        e.isPassedThru = r.twoSided;
        // The Payment row's 920 comes up again at the end of this test, asked through the list's
        // proc, which answers with the bitwise complement of the object id.
        EXPECT_EQ(SetNextField(e, r.object, r.key), r.next) << r.type << " " << r.object << " " << r.key;
    }

    // The undeposited-funds account is refused as a payment's deposit account.
    ASSERT_NE(open(0), nullptr);
    chooseType(kItemPayment);
    const intptr_t window = reinterpret_cast<intptr_t>(FormWinGetWindow(form));
    const int16_t undeposited = 8; // the fixture's undeposited funds
    ASSERT_GT(undeposited, 0);
    const auto check = [&](int16_t object, int16_t value) {
        // The field check takes two numbers in one argument: the value in the upper 16 bits and
        // the object id in the lower 16. It answers 1 when the value is refused and 0 when it is
        // accepted.
        return gpItemList()->proc(0, kEdProcFieldCheck, window, (intptr_t(value) << 16) | object, 0);
    };
    EXPECT_EQ(check(kItemFormDepositAccnt, undeposited), 1);
    EXPECT_FALSE(alerts.shown.empty());
    EXPECT_EQ(check(kItemFormDepositAccnt, 6), 0);
    // The window's keyboard order: Tab out of a Payment's description goes to its payment method.
    EXPECT_EQ(gpItemList()->proc(0, kEdProcFieldExit, kItemFormDesc, 9, window), ~intptr_t(920));
}

TEST_F(ItemFormWindowTest, AnExistingPartBecomesAnInventoryPartOnlyWhenConfirmed) {
    store::Context& c = *doc->managedObjectContext();
    store::ObjectPtr part = c.insert(cItemsTableID);
    part->setValue(u"recNum", 8);
    part->setValue(u"type", int(kItemNonInventoryPart));
    part->setValue(u"name", QStringLiteral("P8"));
    // The part goes in after SetUp has built the lists, so it is saved and the lists are rebuilt
    // before it can be opened.
    ASSERT_TRUE(c.save());
    Reload();
    ASSERT_NE(open(8), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Item"));
    // An existing part may change only among the first types.
    auto* types = dynamic_cast<FOPick*>(obj(kItemFormType));
    ASSERT_TRUE(types && types->pickList());
    EXPECT_EQ(types->pickList()->GetItemCount(), 4);
    // The choice made in the pop-up is checked before it is taken: declined, the pop-up shows the part
    // again and nothing changes; confirmed, the form becomes an inventory part's.
    auto* combo = widget<QComboBox>(kItemFormType);
    ASSERT_NE(combo, nullptr);
    // Unlike chooseType, this doesn't assert that the type was taken, because the first pick is
    // meant to be refused.
    const auto pick = [&](int16_t t) {
        const int at = combo->findText(ItemTypeName(t));
        ASSERT_GE(at, 0) << t;
        combo->setCurrentIndex(at);
        Q_EMIT combo->activated(at);
        QApplication::processEvents();
    };
    // The answer is queued before the pick because the question is asked and answered while the
    // pick is still running. Here 2 declines, and 1 further down confirms.
    alerts.answer(2);
    pick(kItemInventoryPart);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown.back().message, GetIndNSString(4700, 11));
    EXPECT_EQ(buffer()->type, kItemNonInventoryPart);
    EXPECT_EQ(combo->currentText(), ItemTypeName(kItemNonInventoryPart));
    EXPECT_EQ(form->posID, kItemFrameOneSided);
    // Another type is taken without a question.
    pick(kItemService);
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(buffer()->type, kItemService);
    // Back to the starting type, so that the same change can be tried again with the other answer.
    // The count of two alerts below also shows that this step asked nothing.
    pick(kItemNonInventoryPart);
    alerts.answer(1);
    pick(kItemInventoryPart);
    EXPECT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(buffer()->type, kItemInventoryPart);
    EXPECT_TRUE(buffer()->becomesInventoryPart);
    EXPECT_EQ(form->posID, kItemFrameInventory);
}

TEST_F(ItemFormWindowTest, TheCustomFieldsWindowTakesTheValuesBackOnOK) {
    ASSERT_NE(open(0), nullptr);
    type(kItemFormName, QStringLiteral("Widget"));
    // Two fields shown, in the order of the display slots: field 3, then field 0.
    EdListView* v = gpItemList()->View(0);
    // Each slot holds the number of the field shown there, or -1 for none. Slot 0 holds field 3,
    // so "Blue" typed into the first edit ends up in custFieldData[3], and "Large" in the second
    // goes to custFieldData[0].
    v->customFields.fill(-1);
    v->customFields[0] = 3;
    v->customFields[1] = 0;
    QPointer<QWidget> modal;
    QString title;
    // The click on the custom fields button doesn't return until the modal window closes. The
    // timer keeps firing inside that window's event loop, which lets the test work the window in
    // the meantime.
    QTimer driver;
    driver.setInterval(10);
    int waits = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        FormWinType* custom = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            FormWinType* f = top->isVisible() ? FormWinFromWindow(top) : nullptr;
            if (f && f != form && FormWinIsModal(f)) {
                custom = f;
            }
        }
        if (!custom) {
            // At 10 ms a tick, 300 misses give the window about three seconds to appear before the
            // test is marked as failed.
            if (++waits > 300) {
                driver.stop();
                ADD_FAILURE() << "no custom-fields window";
            }
            return;
        }
        // Stopped before anything is typed, so that events processed during the typing can't start
        // this handler a second time.
        driver.stop();
        modal = qobject_cast<QWidget*>(FormWinGetWindow(custom));
        title = modal->windowTitle();
        EXPECT_TRUE(FormWinGetObj(custom, 14693)->isHidden()) << "a third slot is empty";
        auto* first = qobject_cast<QLineEdit*>(FormWinGetObj(custom, 14691)->viewer());
        auto* second = qobject_cast<QLineEdit*>(FormWinGetObj(custom, 14692)->viewer());
        ASSERT_TRUE(first && second);
        FormWinSelectObj(custom, 14691, kFocusTypeMove);
        QTest::keyClicks(first, QStringLiteral("Blue"));
        QTest::keyClick(first, Qt::Key_Tab);
        QTest::keyClicks(second, QStringLiteral("Large"));
        QTest::keyClick(second, Qt::Key_Tab);
        auto* ok = qobject_cast<QPushButton*>(FormWinGetObj(custom, kOKButtonID)->viewer());
        ASSERT_NE(ok, nullptr);
        // Closing the modal window here is what lets the click that opened it return to the test.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    driver.start();
    click(kItemFormCustomFields);
    EXPECT_EQ(title, GetIndNSString(12600, 1) + QStringLiteral("Widget"));
    EXPECT_EQ(buffer()->custFieldData[3], QStringLiteral("Blue"));
    EXPECT_EQ(buffer()->custFieldData[0], QStringLiteral("Large"));
}

TEST_F(ItemFormWindowTest, DefiningAFieldStoresItsLabelAndSlotAndShowsIt) {
    // The dictionary is opened on the document's connection first, because defining a field writes
    // its label there.
    ASSERT_TRUE(CustomDictInitMod(doc->connection()));
    ASSERT_NE(open(0), nullptr);
    type(kItemFormName, QStringLiteral("Widget"));
    EdListView* v = gpItemList()->View(0);
    // Every slot starts empty, so whatever the slots hold later was put there by the definition
    // window.
    v->customFields.fill(-1);
    // The modal form windows as they come up: the values window, then its definition window.
    const auto topModal = [&](const std::vector<FormWinType*>& known) -> FormWinType* {
        // Skips the item form and the windows already known. With the values window passed as
        // known, it finds only the definition window, or null once that has closed.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            FormWinType* f = top->isVisible() ? FormWinFromWindow(top) : nullptr;
            if (f && f != form && FormWinIsModal(f) &&
                std::find(known.begin(), known.end(), f) == known.end()) {
                return f;
            }
        }
        return nullptr;
    };
    const auto press = [](FormWinType* f, int16_t id) {
        auto* b = qobject_cast<QAbstractButton*>(FormWinGetObj(f, id)->viewer());
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    };
    FormWinType* values = nullptr;
    FormWinType* define = nullptr;
    QPointer<QWidget> defineWindow;
    // The handler moves one step at a time, and step is advanced before a press that opens or
    // closes a window. Ticks can arrive inside that press, and they must already see the new step.
    int step = 0;
    int waits = 0;
    bool refusedWithoutLabel = false;
    bool shownAfter = false;
    QString titleAfter;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // One limit covers the whole sequence: 1500 ticks of 10 ms, about fifteen seconds. The
        // step in the message tells where it stopped.
        if (++waits > 1500) {
            driver.stop();
            ADD_FAILURE() << "stuck at step " << step;
            return;
        }
        switch (step) {
        case 0: // the values window: no field defined yet
            if ((values = topModal({}))) {
                EXPECT_TRUE(FormWinGetObj(values, 14691)->isHidden());
                step = 1;
                // The definition window runs its own loop: started from a timer of its own, so this
                // one goes on firing inside it.
                QTimer::singleShot(0, [&] { press(values, 14701); });
            }
            return;
        case 1:
            if ((define = topModal({values}))) {
                defineWindow = qobject_cast<QWidget*>(FormWinGetWindow(define));
                // The third field in use without a label is refused at OK.
                press(define, 14733);
                const qsizetype alertsBefore = alerts.shown.size();
                press(define, kOKButtonID);
                // Refused means both that the window is still open as the same form and that
                // exactly one more alert was shown.
                refusedWithoutLabel = defineWindow && FormWinFromWindow(defineWindow) == define &&
                                      alerts.shown.size() == alertsBefore + 1;
                // Going on would use a window that may be gone, so the timer stops here and the
                // expectation after the click reports the failure.
                if (!refusedWithoutLabel) {
                    driver.stop();
                    return;
                }
                step = 2;
            }
            return;
        case 2:
            // A second press takes back the third field's choice from the step before. Then the
            // first field gets its label and is put in use, so field 0 ends up alone in the slots.
            press(define, 14733);
            {
                auto* label = qobject_cast<QLineEdit*>(FormWinGetObj(define, 14721)->viewer());
                ASSERT_NE(label, nullptr);
                FormWinSelectObj(define, 14721, kFocusTypeMove);
                label->selectAll();
                QTest::keyClicks(label, QStringLiteral("Color"));
                QTest::keyClick(label, Qt::Key_Tab);
            }
            press(define, 14731);
            step = 3;
            press(define, kOKButtonID);
            return;
        case 3: // back in the values window, laid out again
            if (topModal({values}) == nullptr) {
                shownAfter = !FormWinGetObj(values, 14691)->isHidden();
                titleAfter = FormWinGetObjTitle(values, 14681);
                auto* field = qobject_cast<QLineEdit*>(FormWinGetObj(values, 14691)->viewer());
                ASSERT_NE(field, nullptr);
                FormWinSelectObj(values, 14691, kFocusTypeMove);
                QTest::keyClicks(field, QStringLiteral("Blue"));
                QTest::keyClick(field, Qt::Key_Tab);
                // The timer stops before OK because the values window is gone after it, and a
                // later tick would use a stale pointer.
                driver.stop();
                press(values, kOKButtonID);
            }
            return;
        default:
            return;
        }
    });
    driver.start();
    click(kItemFormCustomFields);
    EXPECT_TRUE(refusedWithoutLabel) << "a field in use needs a label";
    EXPECT_TRUE(shownAfter);
    EXPECT_EQ(titleAfter, QStringLiteral("Color"));
    EXPECT_EQ(buffer()->custFieldData[0], QStringLiteral("Blue"));
    // Field 0 took the first slot and the second stayed empty, so the third field, switched on and
    // off again, left nothing behind.
    EXPECT_EQ(v->customFields[0], 0);
    EXPECT_EQ(v->customFields[1], -1);
    // In the file: the label and the slots, read afresh.
    CustomDictTermMod();
    auto fresh = freshConnection();
    // The dictionary was closed just before and is now opened on a new connection, so the label
    // can only come from the file.
    ASSERT_TRUE(CustomDictInitMod(*fresh));
    EXPECT_EQ(CustomDictGetLabel(kItemsListID, 0), QStringLiteral("Color"));
    // The slots are emptied in memory so that the values checked next must have been read back,
    // not left over from the window.
    v->customFields.fill(-1);
    ASSERT_TRUE(ELReadCustFields(listStore.get(), gpItemList(), 0));
    EXPECT_EQ(v->customFields[0], 0);
    EXPECT_EQ(v->customFields[1], -1);
    CustomDictTermMod();
}

TEST_F(ItemFormWindowTest, ThePicturesOfTwoLayouts) {
    ASSERT_NE(open(0), nullptr);
    chooseType(kItemInventoryPart);
    type(kItemFormName, QStringLiteral("Widget"));
    // The descriptions are set in the buffer and drawn by the refresh. The name, cost and quantity
    // are typed, so the picture shows the results of the form's own calculations as well.
    buffer()->purchaseDesc = QStringLiteral("Blue widget, boxed");
    buffer()->desc = QStringLiteral("Blue widget");
    FormWinRefresh(form);
    type(kItemFormCost, QStringLiteral("4.00"));
    type(kItemFormOpeningQty, QStringLiteral("10"));
    photograph(QStringLiteral("item_form_inventory.png"));
    // The same window changes layout for the second picture. Neither item is stored: the form
    // stays open and TearDown aborts it.
    chooseType(kItemSalesTaxGroup);
    type(kItemFormName, QStringLiteral("County"));
    photograph(QStringLiteral("item_form_tax_group.png"));
}

} // namespace
