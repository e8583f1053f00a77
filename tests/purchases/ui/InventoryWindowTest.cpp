// The inventory adjustment form and the price window as the user reaches them: the program's start-up, a
// new company with inventory turned on, then Vendors ▸ Adjust Quantity/Value on Hand, and the price
// window the item list's Adjust Prices command opens. Typed by keys and clicks; a fresh connection and
// sqlite3 on the file read what was stored. Under the virtual display (the tests labelled screenshot)
// pictures of both windows are written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/base/MenuModel.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuValidation.h"
#include "app/document/SavedDesktop.h"
#include "centers/listwindows/ItemListLogic.h"
#include "centers/listwindows/ListOutlineModel.h"
#include "centers/listwindows/ui/ItemListWindow.h"
#include "centers/listwindows/ui/ListWindowController.h"
#include "centers/listwindows/ui/ListWindowOpeners.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AppServices.h"
#include "dict/BatchCommand.h"
#include "entries/ItemForm.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/ItemHistHooks.h"
#include "lists/kinds/ItemRules.h"
#include "prefs/Prefs.h"
#include "printing/engine/DrawShapes.h"
#include "purchases/ItemAdj.h"
#include "purchases/ItemAdjForm.h"
#include "records/AccountRecords.h"
#include "records/RecordObjects.h"
#include "records/SpecialAccounts.h"
#include "store/Store.h"
#include "transactions/actions/TransVoid.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"
#include "transactions/engine/TransType.h"
#include "users/TFSharedFileClient.h"

#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTreeView>

namespace {

using programtest::turn;

// Builds a whole-unit quantity, with the sign passed apart from the magnitude: Qty(-3) becomes
// negative, 3, fraction 0. The same helper stands in for per-unit costs and value differences
// where a test compares those as quantities.
BalType Qty(int64_t units) {
    return QntyCreate(units < 0 ? kBalNegative : kBalPositive, uint32_t(std::abs(units)), 0, false);
}

// Starts each test from a company with inventory turned on, two accounts and one inventory part,
// "Paper Ream", at a unit cost of 2.00 with nothing on hand. The helpers drive the open windows,
// and the reading helpers go through sqlite3 or a new connection, so a figure that sits only in a
// window's record can't satisfy them.
class InventoryWindowTest : public programtest::ProgramCompany {
protected:
    // Its figures are asked as of the end of 2026.
    programtest::ClockFrom clock{programtest::booksYearNow()};
    void SetUp() override {
        // The base class sets the company up first. A fatal assertion in it returns only from that
        // function, so HasFatalFailure is asked before anything is built on a half-made company.
        ProgramCompany::SetUp();
        if (HasFatalFailure())
            return;
        PrefGetPref()->setInventory(true);
        // The accounts have to exist before the part, because addItem copies `asset` and
        // `shrinkage` into the item it writes. Type 2 is one that ItemAdjAccountTypeTaken turns
        // down and type 12 one that it takes, which later tests rely on.
        asset = addAccount("Inventory Asset", 2);
        shrinkage = addAccount("Inventory Shrinkage", 12);
        ASSERT_TRUE(asset > 0 && shrinkage > 0);
        // The cost of 2.00 is behind most expected values below: 10 units come to 20.00, 12 units
        // to 24.00.
        paper = addItem("Paper Ream", 1, DollarType(2, 0, true), DollarType(0, 0, true));
        ASSERT_GT(paper, 0);
    }
    // Writes one item in a transaction of its own and returns its record number, or 0 when the
    // commit is refused, so callers assert a positive result. Type 1 is an inventory part and the
    // only type given an asset account here; type 0 is used for services.
    int16_t addItem(const char* name, int16_t type, BalType cost, BalType price) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        Item i;
        i.type = type;
        i.name = QString::fromLatin1(name);
        i.unitCost = RecordAmounts::make(cost);
        i.salesPrice = RecordAmounts::make(price);
        i.invAccnt = type == 1 ? asset : 0;
        i.postAccnt = shrinkage;
        // The kind passed to the list is the item type plus one: 1 for a service, 2 for an
        // inventory part, the same numbers the edits further down pass. Record number 0 makes a
        // new item, where those edits give the number of an existing one.
        const int32_t rec = EdListWriteElement(c.get(), gpItemList(), int16_t(type + 1), 0, i);
        if (!c->endTransaction(true))
            return 0;
        // An open window has taken in the new item by the time this returns; the test of rows
        // following the list checks them straight after the call.
        turn();
        return int16_t(rec);
    }
    // Runs one query in a separate sqlite3 process, which sees only what has been committed to the
    // file. Columns come back joined by "|" and rows by line breaks, and the trailing line break
    // is trimmed. Error output isn't read, so a query that fails gives an empty string and the
    // caller's comparison fails.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Opens the adjustment window by its menu command and waits until it is on screen, since the
    // mouse and key events that follow need an exposed window. The result may be null, which each
    // caller checks.
    FormWinType* openAdjustment() {
        EXPECT_TRUE(DoMenuCommand(264, nullptr));
        turn();
        FormWinType* form = ItemAdjOpenForm();
        if (form) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(qobject_cast<QWidget*>(FormWinGetWindow(form))));
        }
        return form;
    }
    // Finds the table inside a form's grid object. Both windows use the same grid ID, so this
    // serves the price window too. A null form or an object of another class gives null, which
    // typeCell turns into a test failure.
    PeloraTable* grid(FormWinType* form) {
        auto* t = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kItemAdjGridID)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    // Types into one cell as a user would: select the cell, replace its text, leave with Tab. Its
    // assertions return from this helper only, so a failure here is recorded and the calling test
    // runs on.
    void typeCell(PeloraTable* g, int32_t row, int16_t column, const QString& text) {
        ASSERT_TRUE(g);
        // The column's editor is asked for only after the cell has been selected and events have
        // run, because the typing goes to the line edit that belongs to the selected row.
        ASSERT_TRUE(g->selectRow(row, true, column));
        turn();
        FormObj* editor = TableGetObj(g, column);
        ASSERT_TRUE(editor) << column;
        QLineEdit* line = testsupport::LineEditOf(editor);
        ASSERT_TRUE(line) << column;
        line->setFocus();
        // Everything is selected first so that the new text replaces the old figure instead of
        // being added to it.
        line->selectAll();
        // keyClicks with an empty string sends no key at all, so emptying a cell needs a Delete on
        // the selected text.
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
        // Tab leaves the cell. The tests read the row's recalculated figures right after this
        // call.
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    // Writes a picture only when TF_SCREENSHOT_DIR is set. Without it the call just lets pending
    // events run, so the tests behave the same in a run without pictures.
    void shoot(FormWinType* form, const QString& name) {
        QWidget* w = qobject_cast<QWidget*>(FormWinGetWindow(form));
        turn();
        const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(testsupport::SaveScreenshot(w, {}, folder + QLatin1Char('/') + name, true));
    }
    // The item's figures as a fresh connection reads them.
    void expectOnHand(int16_t item, int64_t units, int64_t cents) {
        // The connection is made anew for each check, so nothing cached by the window's own
        // connection can answer. The year in DateType counts from 1900: 126 is 2026, and the last
        // day of that year takes in adjustments recorded earlier in it.
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        BalType qty, value;
        ASSERT_TRUE(ItemHistInvDataOn(*fresh, item, DateType(31, 12, 126), nullptr, &qty, &value, nullptr));
        EXPECT_EQ(BalCompare(qty, Qty(units)), 0) << Bal2Double(qty);
        EXPECT_EQ(Qnty2Bal(value), Money(cents));
    }
    // Turns signed cents into a balance by splitting the magnitude and passing the sign
    // separately: -600 becomes negative, 6 dollars, 0 cents. The sign is not lost for amounts
    // under a dollar, as -50 becomes negative, 0 dollars, 50 cents.
    static BalType Money(int64_t cents) {
        return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(std::abs(cents) / 100),
                         unsigned(std::abs(cents) % 100));
    }
    // Gives the row's place in the record's item rows, which is also the grid row that typeCell
    // selects, or -1 if the item has none. A -1 converted to size_t would be a huge index. The
    // place holds only until the list changes, since rows are re-sorted when items are added or
    // renamed.
    int rowOf(const AdjustItem& r, int16_t item) {
        for (size_t i = 0; i < r.itemRows.size(); ++i)
            if (r.itemRows[i].itemRef == item)
                return int(i);
        return -1;
    }

    // Record numbers, 0 until SetUp has stored the objects. A stored record has a number above 0.
    int16_t asset = 0, shrinkage = 0, paper = 0;
};

} // namespace

// Asks the menu validation about each command with the preference on and then off. SetUp already
// turned it on, so the second round is the one that proves the answer is read anew each time.
TEST_F(InventoryWindowTest, TheVendorsMenusInventoryItemsFollowThePreference) {
    for (bool on : {true, false}) {
        PrefGetPref()->setInventory(on);
        for (int32_t tag : {260, 261, 264, 265}) {
            PlainMenuItem item(tag, QString());
            // The validator's answer is a number, so it is compared with 0 before it is matched
            // against the bool.
            EXPECT_EQ(MoreValidateUserInterfaceItem(item) != 0, on) << tag << " inventory " << on;
        }
    }
}

// Records a quantity adjustment and then a value adjustment on the same part, and follows each
// into the stored lines, the asset account and the preference.
TEST_F(InventoryWindowTest, AQuantityTypedOnAdjustQuantityIsRecordedAndMovesTheAssetAccount) {
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem* record = AdjustItemOf(form);
    ASSERT_TRUE(record);
    const int row = rowOf(*record, paper);
    ASSERT_GE(row, 0);
    // The account is chosen before recording, because an adjustment whose account is 0 is refused
    // with message 27.
    type(form, 12702, QStringLiteral("Inventory Shrinkage"));
    typeCell(grid(form), row, kAdjColNewQty, QStringLiteral("10"));
    EXPECT_EQ(BalCompare(record->itemRows[size_t(row)].qtyDiff, Qty(10)), 0);
    EXPECT_EQ(record->total, Money(2000)); // at the unit cost while nothing is on hand
    shoot(form, QStringLiteral("inventory-adjustment.png"));
    // Button 51 records the adjustment; the figures read after this come from the file and not
    // from the window.
    click(form, 51);
    turn();
    failShown();
    expectOnHand(paper, 10, 2000);
    // The ending balance is formatted with two decimals in the query, so the comparison doesn't
    // depend on how the number is stored. 10 units at 2.00 give 20.00.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f', ZENDINGBAL) FROM ZACCOUNTS WHERE ZRECNUM = %1;")
                         .arg(asset)),
              QStringLiteral("20.00"));
    EXPECT_EQ(PrefGetPref()->inventoryAdjustAccnt(), shrinkage); // an expense account is remembered

    // Value mode: a new value with no quantity change is a line of quantity 0.
    form = openAdjustment();
    // The second window is a new form with a new record, so `record` is fetched again. `row` can
    // stay, because the item list hasn't changed in between.
    ASSERT_TRUE(form);
    record = AdjustItemOf(form);
    ASSERT_TRUE(record);
    // The account is already filled in without typing: it comes from the one remembered by the
    // first recording.
    EXPECT_EQ(record->accnt, shrinkage);
    FormObj* box = FormWinGetObj(form, 12710);
    ASSERT_TRUE(box);
    auto* check = qobject_cast<QAbstractButton*>(box->viewer());
    ASSERT_TRUE(check);
    // The click lands 8 pixels from the left edge at mid height, where the box itself is. The
    // centre of a wide check box can fall outside the part that reacts to the mouse.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    turn();
    // Value mode has to be on before the New Value column is typed into, hence the fatal check.
    ASSERT_TRUE(record->editValue);
    typeCell(grid(form), row, kAdjColNewValue, QStringLiteral("25.00"));
    // 10 units stood at 20.00 and the new value is 25.00, so the adjustment is worth 5.00 and the
    // quantity on hand stays at 10.
    EXPECT_EQ(record->total, Money(500));
    shoot(form, QStringLiteral("inventory-value-adjustment.png"));
    click(form, 51);
    turn();
    failShown();
    expectOnHand(paper, 10, 2500);
    // Only the line flagged as a value adjustment is selected. The first adjustment's line would
    // add a second row to the output if it carried the flag as well.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.0f', ZQUANTITY), printf('%.2f', ZAMOUNT) FROM ZTARGS WHERE "
                              "ZISVALADJ = 1;")),
        QStringLiteral("0|5.00"));
}

// Works on the record directly, calling AdjustItemCellChanged as if a cell had been left and
// ItemAdjValidate as if the form were being saved. Nothing is recorded, so the starting figures
// are simply written into the row.
TEST_F(InventoryWindowTest, TheRowsFiguresFollowWhatIsTyped) {
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    const int at = rowOf(r, paper);
    ASSERT_GE(at, 0);
    AdjustItemData& row = r.itemRows[size_t(at)];
    // 10 on hand at 2.00.
    row.oldQty = Qty(10);
    // The three figures have to agree: 10 units worth 20.00 give an average cost of 2. The cost is
    // held as a quantity, so Qty(2) here means 2.00 a unit.
    row.oldValue = Money(2000);
    row.avgCost = Qty(2);
    AdjustItemCellChanged(r, size_t(at), kAdjColNewQty, Qty(12));
    // New quantity 12 less 10 on hand is a difference of 2; at 2.00 each that is 4.00, which makes
    // the new value 20.00 + 4.00 = 24.00 and the total 4.00.
    EXPECT_EQ(BalCompare(row.qtyDiff, Qty(2)), 0);
    EXPECT_EQ(BalCompare(row.valueDiff, Qty(4)), 0);
    EXPECT_EQ(row.newValue, Money(2400));
    EXPECT_EQ(r.total, Money(400));
    // Emptied, the difference goes and the row adds no line.
    AdjustItemCellChanged(r, size_t(at), kAdjColNewQty, QuantityType());
    // Empty is a state of its own, apart from zero: the row's difference becomes empty while the
    // total becomes a zero amount.
    EXPECT_TRUE(row.qtyDiff.IsEmpty());
    EXPECT_TRUE(IsZero(r.total));
    // A typed difference moves the new quantity.
    AdjustItemCellChanged(r, size_t(at), kAdjColQtyDiff, Qty(-3));
    // 10 on hand less 3 gives 7, and three units at 2.00 take 6.00 off the total.
    EXPECT_EQ(BalCompare(row.newQty, Qty(7)), 0);
    EXPECT_EQ(r.total, Money(-600));
    // Nothing to adjust is refused with the warning of an empty transaction.
    AdjustItemCellChanged(r, size_t(at), kAdjColQtyDiff, QuantityType());
    // The account is set so that validation gets past the missing-account answer and reaches the
    // check for lines.
    r.accnt = shrinkage;
    // A transaction with no target lines, which together with the emptied rows leaves nothing to
    // adjust.
    TEditType dummy;
    dummy.newT = std::make_shared<TransType>();
    dummy.newT->SetTotTargets(0);
    EXPECT_EQ(ItemAdjValidate(r, dummy, {}), 34);
    // Opposite signs of the new quantity and value are asked about, naming the item; No stops.
    row.newQty = Qty(5);
    // A quantity of 5 with a value of -1.00 is the contradictory pair. The rows still hold no
    // difference, so answering Yes below only moves validation on to the answer 34.
    row.newValue = Money(-100);
    QString asked;
    // The callback receives the item's name and decides whether to go on; false ends validation
    // with -1, which differs from the message numbers 27 and 34.
    EXPECT_EQ(ItemAdjValidate(r, dummy,
                              [&](const QString& name) {
                                  asked = name;
                                  return false;
                              }),
              -1);
    EXPECT_EQ(asked, QStringLiteral("Paper Ream"));
    EXPECT_EQ(ItemAdjValidate(r, dummy, [](const QString&) { return true; }), 34);
    // With the account gone the same rows answer 27 and no longer 34, so the missing account is
    // reported ahead of the empty transaction.
    r.accnt = 0;
    EXPECT_EQ(ItemAdjValidate(r, dummy, {}), 27);
    // The types in the first list are taken without a question; the asset type 2 in the second
    // list is the one that brings up the question in the test about accounts of another type.
    for (int16_t type : {10, 12, 13, 14})
        EXPECT_TRUE(ItemAdjAccountTypeTaken(type));
    for (int16_t type : {0, 2, 11})
        EXPECT_FALSE(ItemAdjAccountTypeTaken(type));
}

// Lists > Item List, one service selected, Adjust Prices from the list's menu: the window shows the services.
TEST_F(InventoryWindowTest, AdjustPricesMarksRowsAddsTenPercentAndSavesThePrices) {
    // Pens are stored before Desks and so get the lower record number, which fixes the order of
    // the two prices read back at the end, whatever order the window sorts them in.
    const int16_t pens = addItem("Pens", 0, DollarType(), DollarType(10, 0, true));
    const int16_t desks = addItem("Desks", 0, DollarType(), DollarType(20, 0, true));
    ASSERT_TRUE(pens > 0 && desks > 0);
    // Menu actions are found by object name, "command" followed by the command number. The Adjust
    // Prices entry of the list's own menu is looked up the same way below.
    QAction* lists = main().menuBar()->findChild<QAction*>(QStringLiteral("command126"));
    ASSERT_NE(lists, nullptr);
    lists->trigger();
    turn();
    auto* itemList =
        centers::FindListWindow<centers::ItemListWindowController>(TFCompanyFileDoc::currentCompanyDoc());
    ASSERT_NE(itemList, nullptr);
    QTreeView* tree = itemList->outline();
    // The search starts at the first top-level row, compares the whole text and stops at the first
    // hit.
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                       QStringLiteral("Pens"), 1, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    // The row has to be selected before the menu is asked for: the price window takes its type
    // from the item, as the check for type 0 shows.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.front()).center());
    turn();
    QAction* adjust = nullptr;
    // The point lies outside the rows, so the menu is built for the current selection and not for
    // a row under the mouse.
    for (QAction* a : itemList->contextMenuAt(QPoint(-10, -10), false)->actions())
        if (a->objectName() == QStringLiteral("command%1").arg(centers::ListOwnCmd::AdjustPrices))
            adjust = a;
    ASSERT_NE(adjust, nullptr);
    ASSERT_TRUE(adjust->isEnabled());
    adjust->trigger();
    turn();
    FormWinType* form = AdjustPricesOpenForm();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    EXPECT_EQ(r.type, 0);
    click(form, 12690); // the mark column
    click(form, 12691); // mark all
    type(form, 12684, QStringLiteral("10%"));
    click(form, 12688);
    turn();
    const int p = rowOf(r, pens), d = rowOf(r, desks);
    ASSERT_TRUE(p >= 0 && d >= 0);
    // New prices are held as quantities and are converted to money before comparing. 10 % on 10.00
    // gives 11.00, and on 20.00 gives 22.00.
    EXPECT_EQ(Qnty2Bal(r.itemRows[size_t(p)].newPrice), Money(1100));
    EXPECT_EQ(Qnty2Bal(r.itemRows[size_t(d)].newPrice), Money(2200));
    shoot(form, QStringLiteral("adjust-prices.png"));
    // An amount instead of a percentage.
    r.markupAmt = Bal2Qnty(Money(250));
    // Computing again starts from the items' current prices and not from the last result: 10.00 +
    // 2.50 is 12.50, where adding to the earlier 11.00 would give 13.50.
    AdjustPricesCompute(r);
    EXPECT_EQ(Qnty2Bal(r.itemRows[size_t(p)].newPrice), Money(1250));
    EXPECT_EQ(Qnty2Bal(r.itemRows[size_t(d)].newPrice), Money(2250));
    click(form, 51);
    turn();
    failShown();
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.2f', ZSALESPRICE) FROM ZITEMS WHERE ZRECNUM IN (%1, %2) "
                              "ORDER BY ZRECNUM;")
                   .arg(pens)
                   .arg(desks)),
        QStringLiteral("12.50\n22.50"));
    // A successful save closes the window, so there is no open price form left to find.
    EXPECT_EQ(AdjustPricesOpenForm(), nullptr);
}

// Calls the merge directly, with stock and history on both parts. The first record number,
// `paper`, is merged into the second, `reams`, which survives. The two costs differ, 2.00 and
// 3.00, so that the value afterwards shows which of them was used.
TEST_F(InventoryWindowTest, MergingTwoInventoryPartsMovesTheLinesAndTheHistory) {
    const int16_t reams = addItem("Paper Reams", 1, DollarType(3, 0, true), DollarType(0, 0, true));
    ASSERT_GT(reams, 0);
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    type(form, 12702, QStringLiteral("Inventory Shrinkage"));
    // Both rows are found before any typing. Changing quantities doesn't reorder the rows, so the
    // places stay good for both cells.
    const int a = rowOf(r, paper), b = rowOf(r, reams);
    ASSERT_TRUE(a >= 0 && b >= 0);
    typeCell(grid(form), a, kAdjColNewQty, QStringLiteral("4"));
    typeCell(grid(form), b, kAdjColNewQty, QStringLiteral("6"));
    click(form, 51);
    turn();
    failShown();
    // Checked before the merge so that a wrong result later can be laid to the merge itself: 4 at
    // 2.00 is 8.00 and 6 at 3.00 is 18.00.
    expectOnHand(paper, 4, 800);
    expectOnHand(reams, 6, 1800);

    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    ASSERT_TRUE(ItemMerge(c.get(), gpItemList(), paper, reams));
    turn();
    failShown();
    // No line names the merged item any more; the survivor's lines carry all ten units.
    const QString lines =
        QStringLiteral("FROM ZTARGS WHERE ZITEMMO = (SELECT Z_PK FROM ZITEMS WHERE ZRECNUM = %1)");
    // The record number is put into `lines` first and the finished text then fills the outer %1.
    // Once the merged item's row is gone its subselect is null and matches no line, so the count
    // goes with the sum below, which shows that the lines moved and were not dropped.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) %1;").arg(lines.arg(paper))), QStringLiteral("0"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.0f', SUM(ZQUANTITY)) %1;").arg(lines.arg(reams))),
              QStringLiteral("10"));
    // Regenerated, the moved adjustment is valued at the survivor's average cost (3.00): 12.00 + 18.00.
    expectOnHand(reams, 10, 3000);
}

// The same merge as a user makes it: Lists > Item List, a double click on one part, its name changed to the
// other's, OK, and Yes to the merge question.
TEST_F(InventoryWindowTest, RenamingAPartToAnothersNameInTheItemListMergesThem) {
    // The cost of 3.00 differs from Paper Ream's 2.00, so the last check can tell that the
    // survivor's cost is used.
    const int16_t reams = addItem("Paper Reams", 1, DollarType(3, 0, true), DollarType(0, 0, true));
    ASSERT_GT(reams, 0);
    // The item form asks both parts for a cost of goods sold account.
    const int16_t cogs = addAccount("Cost of Goods Sold", kAccntCOGS);
    ASSERT_GT(cogs, 0);
    for (const int16_t item : {paper, reams}) {
        // The list's own element is copied and the copy is written back under its record number,
        // so the shared object changes only through the list's write. Each part gets a transaction
        // of its own.
        Item i = *static_cast<Item*>(gpItemList()->GetElement(item));
        i.cogsAccnt = cogs;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        ASSERT_GT(EdListWriteElement(c.get(), gpItemList(), 2, item, i), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    FormWinType* adjust = openAdjustment();
    ASSERT_TRUE(adjust);
    AdjustItem& r = *AdjustItemOf(adjust);
    type(adjust, 12702, QStringLiteral("Inventory Shrinkage"));
    typeCell(grid(adjust), rowOf(r, paper), kAdjColNewQty, QStringLiteral("4"));
    typeCell(grid(adjust), rowOf(r, reams), kAdjColNewQty, QStringLiteral("6"));
    click(adjust, 51);
    turn();
    failShown();

    ASSERT_TRUE(DoMenuCommand(126, nullptr));
    turn();
    centers::ListWindowController* list = nullptr;
    // The controllers of all the document's windows are searched, the adjustment window having
    // been used before; only the item list's controller passes the cast.
    for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
        if (auto* found = dynamic_cast<centers::ListWindowController*>(c))
            list = found;
    ASSERT_TRUE(list);
    QModelIndex row;
    // The row is found by record number and not by text, then turned into an index of the view's
    // model, since the view may sort or filter.
    for (const centers::ObjectFilterProxy* node : list->logic().visibleRows())
        if (node->representedObject()->itemID() == paper)
            row = list->model()->indexForNode(node);
    ASSERT_TRUE(row.isValid());
    QTreeView* view = list->outline();
    // Scrolled into view first, because the clicks below use the row's rectangle inside the
    // visible part of the list.
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    turn();
    FormWinType* edit = nullptr;
    // The edit form is recognised by its name field among the visible widgets. Hidden widgets and
    // windows that aren't forms are passed over.
    for (QWidget* w : QApplication::allWidgets())
        if (FormWinType* f = w->isVisible() ? FormWinFromWindow(w) : nullptr;
            f && FormWinGetObj(f, kItemFormName))
            edit = f;
    ASSERT_TRUE(edit) << "the item's edit form";
    type(edit, kItemFormName, QStringLiteral("Paper Reams"));
    // The answer is queued before the click, since the question comes up and is answered while the
    // click is still being handled.
    alerts.answer(1); // Yes, merge
    click(edit, kOKButtonID);
    turn();
    // Exactly one question is expected. The word is looked for in the message and the explanation
    // together, so it may stand in either.
    ASSERT_EQ(alerts.shown.size(), 1) << "the merge is asked";
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                    .contains(QStringLiteral("merge"), Qt::CaseInsensitive))
        << alerts.shown[0].informativeText.toStdString();
    alerts.shown.clear();
    failShown();
    const QString lines =
        QStringLiteral("FROM ZTARGS WHERE ZITEMMO = (SELECT Z_PK FROM ZITEMS WHERE ZRECNUM = %1)");
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) %1;").arg(lines.arg(paper))), QStringLiteral("0"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.0f', SUM(ZQUANTITY)) %1;").arg(lines.arg(reams))),
              QStringLiteral("10"));
    expectOnHand(reams, 10, 3000);
}

// Asks for the price window twice and expects the same form pointer both times, then closes it and
// replays the command that the saved desktop uses, which opens type 0.
TEST_F(InventoryWindowTest, OnePriceWindowAtATimeAndTheSavedDesktopOpensItForTypeZero) {
    DoAdjustPrices(1);
    turn();
    FormWinType* form = AdjustPricesOpenForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(AdjustItemOf(form)->type, 1);
    // The part has a row because the window was opened for type 1; a window for services would
    // give -1 here.
    EXPECT_GE(rowOf(*AdjustItemOf(form), paper), 0);
    DoAdjustPrices(0);
    turn();
    EXPECT_EQ(AdjustPricesOpenForm(), form);
    // Closed without saving, so that the replayed command has to open a window of its own and
    // can't find this one.
    FormWinClose(form, kFormDontSave, kFormClose);
    turn();
    ASSERT_EQ(AdjustPricesOpenForm(), nullptr);
    std::unique_ptr<BatchCommand> replay = BatchNewCommand(13);
    ASSERT_TRUE(replay);
    replay->Execute();
    turn();
    ASSERT_TRUE(AdjustPricesOpenForm());
    EXPECT_EQ(AdjustItemOf(AdjustPricesOpenForm())->type, 0);
}

// Makes the database itself refuse writes with a trigger, so the failure comes from the store
// after the window's own checks have passed. Nothing may change on a refusal, and the same click
// has to succeed once the trigger is gone.
TEST_F(InventoryWindowTest, ARefusedRecordingOrSaveKeepsTheStoreThePreferencesAndTheWindow) {
    store::Error error;
    std::shared_ptr<store::Store> file = TFCompanyFileDoc::currentCompanyDoc()->store();
    // The trigger is stored in the file's schema and not made temporary, so it holds for whichever
    // connection does the recording.
    ASSERT_TRUE(
        file->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS BEGIN SELECT RAISE(ABORT, 'refused'); "
                   "END;",
                   &error));
    // Read before the attempt, so that the later comparison shows the account is remembered only
    // after a successful recording.
    const int16_t remembered = PrefGetPref()->inventoryAdjustAccnt();
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    type(form, 12702, QStringLiteral("Inventory Shrinkage"));
    typeCell(grid(form), rowOf(r, paper), kAdjColNewQty, QStringLiteral("10"));
    alerts.shown.clear();
    click(form, 51);
    turn();
    EXPECT_FALSE(alerts.shown.isEmpty()); // the reason is shown
    alerts.shown.clear();
    EXPECT_EQ(ItemAdjOpenForm(), form);
    // The typed difference is still in the record, and the second click further down records it
    // without any retyping.
    EXPECT_EQ(BalCompare(r.itemRows[size_t(rowOf(r, paper))].qtyDiff, Qty(10)), 0) << "the rows stay";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS;")), QStringLiteral("0"));
    EXPECT_EQ(PrefGetPref()->inventoryAdjustAccnt(), remembered);
    // Dropped before the retry, and also because the price-window part below makes another trigger
    // of the same name.
    ASSERT_TRUE(file->exec("DROP TRIGGER refuse;", &error));
    click(form, 51);
    turn();
    failShown();
    expectOnHand(paper, 10, 2000);

    // The price window: a refused item write keeps the prices and the window.
    const int16_t pens = addItem("Pens", 0, DollarType(), DollarType(10, 0, true));
    // Created only after Pens has been stored, and it stops updates alone, so the refused write is
    // the price change on an existing item.
    ASSERT_TRUE(file->exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON ZITEMS BEGIN SELECT RAISE(ABORT, 'refused'); END;", &error));
    DoAdjustPrices(0);
    turn();
    FormWinType* prices = AdjustPricesOpenForm();
    ASSERT_TRUE(prices);
    AdjustItem& p = *AdjustItemOf(prices);
    // The new price is put straight into the record. Saving reads it from there, just as it would
    // after typing.
    p.itemRows[size_t(rowOf(p, pens))].newPrice = Bal2Qnty(Money(1500));
    click(prices, 51);
    turn();
    EXPECT_FALSE(alerts.shown.isEmpty());
    alerts.shown.clear();
    EXPECT_EQ(AdjustPricesOpenForm(), prices);
    EXPECT_EQ(
        sqlite(
            QStringLiteral("SELECT printf('%.2f', ZSALESPRICE) FROM ZITEMS WHERE ZRECNUM = %1;").arg(pens)),
        QStringLiteral("10.00"));
    ASSERT_TRUE(file->exec("DROP TRIGGER refuse;", &error));
}

// Shows that a row remembers which of its figures was typed. When the date changes the quantity on
// hand is read again, the typed figure is kept and the other is worked out from it.
TEST_F(InventoryWindowTest, AnotherDateKeepsWhatWasTypedAndMovesTheRest) {
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    type(form, 12702, QStringLiteral("Inventory Shrinkage"));
    typeCell(grid(form), rowOf(*AdjustItemOf(form), paper), kAdjColNewQty, QStringLiteral("10"));
    click(form, 51);
    turn();
    failShown();
    form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    // Kept so that the second half can return to the date on which the 10 units are on hand.
    const DateType today = r.date;
    const size_t at = size_t(rowOf(r, paper));
    typeCell(grid(form), int32_t(at), kAdjColNewQty, QStringLiteral("12"));
    EXPECT_EQ(BalCompare(r.itemRows[at].qtyDiff, Qty(2)), 0);
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    // An edit buffer without lines, which is what a new adjustment has.
    TEditType none;
    none.newT = std::make_shared<TransType>();
    none.newT->SetTotTargets(0);
    // Before the first adjustment nothing was on hand: the typed quantity stays, the difference follows.
    r.date = DateType(1, 1, 120);
    // On 1 January 2020 nothing is on hand, so a new quantity of 12 now means a difference of 12,
    // where it was 2 with 10 on hand.
    ASSERT_TRUE(UpdateTableQtys(*fresh, r, none));
    EXPECT_EQ(BalCompare(r.itemRows[at].newQty, Qty(12)), 0);
    EXPECT_EQ(BalCompare(r.itemRows[at].qtyDiff, Qty(12)), 0);
    // A typed difference stays and the new quantity follows.
    AdjustItemCellChanged(r, at, kAdjColQtyDiff, Qty(3));
    r.date = today;
    // Back on today's date 10 are on hand again: the typed difference of 3 stays, the new quantity
    // becomes 13, and three units at 2.00 make the total 6.00.
    ASSERT_TRUE(UpdateTableQtys(*fresh, r, none));
    EXPECT_EQ(BalCompare(r.itemRows[at].qtyDiff, Qty(3)), 0);
    EXPECT_EQ(BalCompare(r.itemRows[at].newQty, Qty(13)), 0);
    EXPECT_EQ(r.total, Money(600));
}

// Previous and Next walk the stored adjustments in the same window; a stored one shows the figures before
// it, its differences and a total equal to its lines. A clean new adjustment has nothing after it.
TEST_F(InventoryWindowTest, PreviousAndNextWalkTheStoredAdjustments) {
    // Leaves two stored adjustments, the first of 10 units for 20.00 and the second from 10 to 14,
    // that is 4 units for 8.00.
    for (const char* qty : {"10", "14"}) {
        FormWinType* form = openAdjustment();
        ASSERT_TRUE(form);
        type(form, 12702, QStringLiteral("Inventory Shrinkage"));
        typeCell(grid(form), rowOf(*AdjustItemOf(form), paper), kAdjColNewQty, QString::fromLatin1(qty));
        click(form, 51);
        turn();
        failShown();
    }
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    const size_t at = size_t(rowOf(r, paper));
    click(form, 54); // nothing after a clean new adjustment
    turn();
    // Record number 0 marks an adjustment that isn't stored yet.
    EXPECT_EQ(r.transRecNum, 0u);
    // One press of a button and what the window must then show: the quantity before the
    // adjustment, its difference and its total in cents.
    struct Step {
        int16_t button;
        int64_t before, diff, cents;
    };
    uint32_t second = 0;
    // Button 55 goes back and 54 forward. The first adjustment shows 4 before it and not 0: 14 are
    // on hand in all, and only the 10 of the adjustment on show are taken out.
    for (const Step& s : {Step{55, 10, 4, 800}, Step{55, 4, 10, 2000}, Step{54, 10, 4, 800}}) {
        SCOPED_TRACE(s.button);
        click(form, s.button);
        turn();
        failShown();
        ASSERT_EQ(ItemAdjOpenForm(), form);
        EXPECT_NE(r.transRecNum, 0u);
        // The window refills its rows at each step, so the place found at the start is checked
        // against the new size before it is used.
        ASSERT_LT(at, r.itemRows.size());
        EXPECT_EQ(BalCompare(r.itemRows[at].oldQty, Qty(s.before)), 0) << Bal2Double(r.itemRows[at].oldQty);
        EXPECT_EQ(BalCompare(r.itemRows[at].qtyDiff, Qty(s.diff)), 0);
        EXPECT_EQ(r.total, Money(s.cents));
        EXPECT_EQ(r.accnt, shrinkage);
        if (s.button == 55 && second == 0)
            second = r.transRecNum;
    }
    // `second` was taken at the first step back, so this shows that going forward came to the same
    // stored transaction and not to one with equal figures.
    EXPECT_EQ(r.transRecNum, second);
    click(form, 54); // past the last one: a new adjustment
    turn();
    EXPECT_EQ(r.transRecNum, 0u);
    EXPECT_TRUE(r.itemRows[at].qtyDiff.IsEmpty());
    EXPECT_EQ(BalCompare(r.itemRows[at].oldQty, Qty(14)), 0);
}

// A stored adjustment brought back with Previous and changed is saved in place: the new quantity on hand,
// one adjustment, and the asset account moved by the difference only.
TEST_F(InventoryWindowTest, AStoredAdjustmentChangedIsSavedInPlace) {
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    type(form, 12702, QStringLiteral("Inventory Shrinkage"));
    typeCell(grid(form), rowOf(*AdjustItemOf(form), paper), kAdjColNewQty, QStringLiteral("10"));
    click(form, 51);
    turn();
    failShown();
    form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    click(form, 55);
    turn();
    ASSERT_NE(r.transRecNum, 0u);
    const int row = rowOf(r, paper);
    ASSERT_GE(row, 0);
    // The stored adjustment's own 10 units are left out of the figure on hand, so the row starts
    // from 0. Counting them in would make a typed 12 a difference of 2.
    EXPECT_EQ(BalCompare(r.itemRows[size_t(row)].oldQty, Qty(0)), 0) << "on hand before the adjustment";
    typeCell(grid(form), row, kAdjColNewQty, QStringLiteral("12"));
    EXPECT_EQ(BalCompare(r.itemRows[size_t(row)].qtyDiff, Qty(12)), 0);
    EXPECT_EQ(r.total, Money(2400));
    click(form, 51);
    turn();
    // No answer was queued, and the default reply lets the save go through, as the figures below
    // show.
    ASSERT_EQ(alerts.shown.size(), 1u) << "a recorded transaction asks before its change is saved";
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Save changes"));
    alerts.shown.clear();
    expectOnHand(paper, 12, 2400);
    // Counts the transactions that own lines. A change saved as a second adjustment would give 2,
    // and the asset account would stand at 44.00, not 24.00.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS;")), QStringLiteral("1"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f', ZENDINGBAL) FROM ZACCOUNTS WHERE ZRECNUM = %1;")
                         .arg(asset)),
              QStringLiteral("24.00"));
}

// An account of another type than income or expense is asked about once; Cancel refuses it. The
// opening-balance equity account is not remembered as the default.
TEST_F(InventoryWindowTest, AnAccountOfAnotherTypeIsAskedAboutAndEquityIsNotRemembered) {
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    alerts.shown.clear();
    // Queued ahead of the typing, because the question comes up as soon as the account field is
    // left.
    alerts.answer(2); // Cancel
    type(form, 12702, QStringLiteral("Inventory Asset"));
    turn();
    ASSERT_FALSE(alerts.shown.isEmpty()) << "message 2078";
    EXPECT_NE(r.accnt, asset);
    alerts.shown.clear();
    {
        // The company's opening-balance equity account, made as the program makes it when first needed.
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        // The account has to exist before its number can be looked up through TransServices below,
        // so it is made here first.
        ASSERT_GT(FindSpecialAccnt(*c, 1, false), 0);
        turn();
    }
    const int16_t equity = TransServices().findSpecialAccnt(1);
    ASSERT_GT(equity, 0);
    const int16_t remembered = PrefGetPref()->inventoryAdjustAccnt();
    // Set in the record directly, which passes by the field and its question. It is set again
    // after the typing, so the adjustment is saved with the equity account whatever the grid's
    // handling did in between.
    r.accnt = equity;
    typeCell(grid(form), rowOf(r, paper), kAdjColNewQty, QStringLiteral("3"));
    r.accnt = equity;
    click(form, 51);
    turn();
    alerts.shown.clear();
    // The adjustment is recorded all the same, 3 units at 2.00; only the preference stays as it
    // was.
    expectOnHand(paper, 3, 600);
    EXPECT_EQ(PrefGetPref()->inventoryAdjustAccnt(), remembered);
}

// Items added, renamed or deleted while the window is open: the rows follow the list.
TEST_F(InventoryWindowTest, TheRowsFollowTheItemListWhileTheWindowIsOpen) {
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    // The reference stays good through the list changes, as the record belongs to the open form.
    // Its rows are rebuilt, though, so places found earlier do not.
    AdjustItem& r = *AdjustItemOf(form);
    const int16_t ink = addItem("Ink", 1, DollarType(1, 0, true), DollarType(0, 0, true));
    ASSERT_GT(ink, 0);
    // Ink sorts ahead of Paper Ream, so the new row takes place 0 and the existing one moves down.
    ASSERT_EQ(r.itemRows.size(), 2u);
    EXPECT_EQ(r.itemRows[0].itemRef, ink) << "in its sorted place";
    const int16_t service = addItem("Advice", 0, DollarType(), DollarType(5, 0, true));
    ASSERT_GT(service, 0);
    EXPECT_EQ(r.itemRows.size(), 2u) << "another type has no row";
    {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        // A copy is renamed and written back, so the list learns of the new name through its own
        // write and can tell the window. As Toner the item sorts after Paper Ream and moves to
        // place 1.
        Item renamed = *static_cast<const Item*>(gpItemList()->GetElement(ink));
        renamed.name = QStringLiteral("Toner");
        ASSERT_GT(EdListWriteElement(c.get(), gpItemList(), 2, ink, renamed), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    ASSERT_EQ(r.itemRows.size(), 2u);
    EXPECT_EQ(r.itemRows[1].itemRef, ink) << "re-sorted after its new name";
    {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        // Ink has no transactions in this test, so the list lets it be deleted.
        ASSERT_TRUE(EdListDeleteElement(c.get(), gpItemList(), 2, ink));
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    ASSERT_EQ(r.itemRows.size(), 1u);
    EXPECT_EQ(r.itemRows[0].itemRef, paper);
}

// Prices: the finance-charge item's new price is the finance-charge rate too; switching the type with
// unsaved prices asks, and Cancel keeps the type and the prices; a price equal to the current one writes
// nothing; from cost without a cost the price is the base; a percent-flagged price keeps its flag.
TEST_F(InventoryWindowTest, PriceWindowEdgeCases) {
    const int16_t charge = addItem("Finance Charge", 0, DollarType(), Bal2Qnty(DollarType(1, 50, true)));
    const int16_t discount = addItem("Discount", 0, DollarType(), DollarType(10, 0, true));
    ASSERT_TRUE(charge > 0 && discount > 0);
    {
        // The special mark and the percent price can't be given to addItem, so both services are
        // rewritten here, as kind 1 under their own record numbers, before the window reads them.
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        Item special = *static_cast<const Item*>(gpItemList()->GetElement(charge));
        special.special = kItemSpecialFinanceCharge;
        ASSERT_GT(EdListWriteElement(c.get(), gpItemList(), 1, charge, special), 0);
        Item percent = *static_cast<const Item*>(gpItemList()->GetElement(discount));
        // The percent flag goes on after the conversion to a quantity, since it is the stored
        // price that has to carry it. The file then holds the text 10.00%, which the count before
        // and after saving looks for.
        BalType p = Bal2Qnty(DollarType(10, 0, true));
        p.SetPercent(true);
        percent.salesPrice = RecordAmounts::make(p);
        ASSERT_GT(EdListWriteElement(c.get(), gpItemList(), 1, discount, percent), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    DoAdjustPrices(0);
    turn();
    FormWinType* form = AdjustPricesOpenForm();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    const int c = rowOf(r, charge), d = rowOf(r, discount);
    ASSERT_TRUE(c >= 0 && d >= 0);
    // From cost: neither has a cost, so the price is the base; the percent flag stays.
    ASSERT_TRUE(ListItem(discount) && ListItem(discount)->salesPrice);
    EXPECT_TRUE(ListItem(discount)->salesPrice->bal().IsPercent())
        << sqlite(QStringLiteral("SELECT ZSALESPRICE FROM ZITEMS WHERE ZRECNUM = %1;").arg(discount))
               .toStdString();
    // Source 1 takes the cost as the base. Only the discount row is marked, so the computation
    // leaves the finance charge alone.
    r.source = 1;
    r.markupAmt = Bal2Qnty(DollarType(1, 0, true));
    r.itemRows[size_t(d)].markup = true;
    AdjustPricesCompute(r);
    EXPECT_TRUE(r.itemRows[size_t(d)].newPrice.IsPercent());
    // The discount has no cost, so its price of 10 serves as the base, and the amount of 1 makes
    // it 11.
    EXPECT_EQ(Qnty2Bal(r.itemRows[size_t(d)].newPrice).GetDollars(), 11);
    // Emptied again, so that the finance charge is left as the only unsaved price and the discount
    // must not be written at all.
    r.itemRows[size_t(d)].newPrice = QuantityType();
    r.itemRows[size_t(c)].newPrice = Bal2Qnty(DollarType(2, 0, true));

    // Another type with the unsaved price: Cancel keeps both.
    FormObj* pop = FormWinGetObj(form, 12681);
    // The pop-up's viewer may hold the combo box as a child or be the combo box itself, so both
    // are tried.
    auto* combo = pop ? pop->viewer()->findChild<QComboBox*>() : nullptr;
    if (!combo && pop)
        combo = qobject_cast<QComboBox*>(pop->viewer());
    ASSERT_TRUE(combo);
    ASSERT_GE(combo->count(), 2);
    alerts.shown.clear();
    alerts.answer(3); // Cancel
    combo->setFocus();
    // Moving down one entry changes the type as the keyboard would, and it needs the second entry
    // asserted above. The unsaved price brings up the question, already answered with Cancel.
    QTest::keyClick(combo, Qt::Key_Down);
    turn();
    EXPECT_FALSE(alerts.shown.isEmpty());
    alerts.shown.clear();
    EXPECT_EQ(r.type, 0);
    ASSERT_EQ(rowOf(r, charge), c);
    EXPECT_FALSE(r.itemRows[size_t(c)].newPrice.IsEmpty());

    // Saved: the finance-charge rate is the new price.
    const QString before =
        sqlite(QStringLiteral("SELECT COUNT(*) FROM ZITEMS WHERE ZSALESPRICE = '10.00%';"));
    click(form, 51);
    turn();
    failShown();
    // The new price of 2.00 is kept as a percentage in the preferences, and Bal2Double gives a
    // percentage as a fraction, so 2 % reads as 0.02.
    const BalType rate = PrefGetPref()->percentageRate().bal();
    EXPECT_TRUE(rate.IsPercent());
    EXPECT_DOUBLE_EQ(Bal2Double(rate), 0.02) // 2 %
        << sqlite(QStringLiteral("SELECT ZSALESPRICE FROM ZITEMS WHERE ZRECNUM = %1;").arg(charge))
               .toStdString();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZITEMS WHERE ZSALESPRICE = '10.00%';")), before);
}

// A new adjustment starts clean (the remembered account is no change); another window's recording refreshes
// the figures of an open adjustment.
TEST_F(InventoryWindowTest, AnotherRecordingRefreshesTheRowsOfACleanNewAdjustment) {
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    type(form, 12702, QStringLiteral("Inventory Shrinkage"));
    typeCell(grid(form), rowOf(*AdjustItemOf(form), paper), kAdjColNewQty, QStringLiteral("10"));
    click(form, 51);
    turn();
    failShown();

    form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    const size_t at = size_t(rowOf(r, paper));
    EXPECT_EQ(BalCompare(r.itemRows[at].oldQty, Qty(10)), 0);
    // Asks the form's own procedure whether there is something to save; 0 means no.
    EXPECT_EQ(AdjustItemFormProc(form, kFMIsDirty, nullptr, 0, 0, 0, 0), 0)
        << "a new adjustment starts clean";
    // Another buffer records 5 more: the open window's figures follow.
    {
        // A second connection with its own edit buffer plays the part of another window, so the
        // open form learns of the change only from the recording itself.
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        TEditType edit;
        edit.connection = other;
        SetQtyBaseTrans(edit, 18, r.date, shrinkage, 0, QString(), 0);
        // Five units worth 10.00 keep the average cost at 2.00, so the last check expects 15 units
        // worth 30.00.
        ASSERT_TRUE(
            AddTargToQtyTrans(edit, asset, Money(1000), Qty(5), paper, QStringLiteral("more"), false));
        ASSERT_GT(RecordTrans(*other, edit, false), 0);
        turn();
    }
    EXPECT_EQ(BalCompare(r.itemRows[at].oldQty, Qty(15)), 0) << Bal2Double(r.itemRows[at].oldQty);
    // Refreshing the figures must not count as an edit, or the window would ask to save an
    // adjustment nobody has typed.
    EXPECT_EQ(AdjustItemFormProc(form, kFMIsDirty, nullptr, 0, 0, 0, 0), 0) << "and stays clean";

    // Nothing typed: Next stays on the new adjustment without asking.
    click(form, 54);
    turn();
    failShown();
    EXPECT_EQ(r.transRecNum, 0u);
    expectOnHand(paper, 15, 3000);
}

// Voiding a stored adjustment through the Edit menu: its rows are zero, the record passes and keeps the
// zeroed lines. Only the void mark lets an all-zero adjustment through, not a memo that merely begins like
// another marker.
TEST_F(InventoryWindowTest, AVoidedAdjustmentIsRecordedWithItsZeroLines) {
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    type(form, 12702, QStringLiteral("Inventory Shrinkage"));
    typeCell(grid(form), rowOf(*AdjustItemOf(form), paper), kAdjColNewQty, QStringLiteral("10"));
    click(form, 51);
    turn();
    failShown();
    form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    click(form, 55); // the stored one
    turn();
    failShown();
    ASSERT_NE(r.transRecNum, 0u);
    ASSERT_TRUE(DoMenuCommand(216, nullptr));
    turn();
    alerts.shown.clear();
    EXPECT_TRUE(r.memo.startsWith(VoidMemoMarker())) << r.memo.toStdString();
    const size_t at = size_t(rowOf(r, paper));
    // A voided row may be left empty or hold a zero, and both mean that nothing is adjusted.
    EXPECT_TRUE(r.itemRows[at].qtyDiff.IsEmpty() || IsZero(r.itemRows[at].qtyDiff));
    click(form, 51);
    turn();
    ASSERT_EQ(alerts.shown.size(), 1) << "a stored transaction asks to save its changes";
    alerts.shown.clear();
    // Lines without an item are left out of the count, so the one line is the part's own: kept in
    // the file, with quantity and amount both zero.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*), printf('%.0f', SUM(ZQUANTITY)), printf('%.2f', "
                                    "SUM(ZAMOUNT)) FROM ZTARGS WHERE ZITEMMO IS NOT NULL;")),
              QStringLiteral("1|0|0.00"));
    expectOnHand(paper, 0, 0);

    // A memo and the answer ItemAdjValidate must give for it: 34 for an empty transaction, 0 for
    // one that passes.
    struct Case {
        QString memo;
        int answer;
    };
    r.accnt = shrinkage;
    // With every row emptied the memo is the only thing that differs between the cases.
    for (AdjustItemData& row : r.itemRows) {
        row.qtyDiff = row.valueDiff = QuantityType();
        row.newQty = row.newValue = QuantityType();
    }
    for (const Case& c : {Case{QString(), 34}, Case{GetIndNSString(600, 3) + QStringLiteral(" count"), 34},
                          Case{VoidMemoMarker() + QStringLiteral("count"), 0}}) {
        TEditType edit;
        edit.newT = std::make_shared<TransType>();
        edit.newT->SetTotTargets(0);
        // The memo sits on target 0, which is there even when the number of target lines is set to
        // 0.
        edit.newT->targs[0].memo = c.memo;
        EXPECT_EQ(ItemAdjValidate(r, edit, {}), c.answer) << c.memo.toStdString();
    }
}

// A shared company file opens no adjustment window (the refusal is shown) and no price window (nothing is
// shown).
TEST_F(InventoryWindowTest, ASharedCompanyFileOpensNeitherWindow) {
    TFSharedFileClient shared;
    TFCompanyFileDoc::currentCompanyDoc()->setSharedFileClient(&shared);
    alerts.shown.clear();
    // Called directly and not through the menu, so the refusal must come from the opening function
    // itself.
    EXPECT_EQ(EditItemAdj(std::make_shared<TEditType>(), 0), nullptr);
    turn();
    EXPECT_EQ(ItemAdjOpenForm(), nullptr);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, AppServices::localizedString(QStringLiteral("noAccessInMUTitle")));
    EXPECT_EQ(alerts.shown[0].informativeText,
              AppServices::localizedString(QStringLiteral("noAccessInMUText")));
    // Cleared so that the check after the price window sees only alerts raised by that second
    // attempt.
    alerts.shown.clear();
    DoAdjustPrices(0);
    turn();
    EXPECT_EQ(AdjustPricesOpenForm(), nullptr);
    EXPECT_TRUE(alerts.shown.isEmpty());
    // `shared` is a local object, so the document has to let go of it before the test ends. The
    // same call then opens the window, which shows that the shared file was the only thing in the
    // way.
    TFCompanyFileDoc::currentCompanyDoc()->setSharedFileClient(nullptr);
    DoAdjustPrices(0);
    turn();
    EXPECT_NE(AdjustPricesOpenForm(), nullptr);
}

// The stored adjustment a window shows is deleted by another buffer: the window closes.
TEST_F(InventoryWindowTest, AnAdjustmentDeletedElsewhereClosesItsWindow) {
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    type(form, 12702, QStringLiteral("Inventory Shrinkage"));
    typeCell(grid(form), rowOf(*AdjustItemOf(form), paper), kAdjColNewQty, QStringLiteral("10"));
    click(form, 51);
    turn();
    failShown();
    form = openAdjustment();
    ASSERT_TRUE(form);
    click(form, 55);
    turn();
    // The number is read from the window while it is still open; the second buffer uses it to load
    // the same transaction.
    const uint32_t shown = AdjustItemOf(form)->transRecNum;
    ASSERT_NE(shown, 0u);
    auto other = store::TFCoreDataAccessHelper::newEditConnection();
    TEditType edit;
    edit.connection = other;
    // The transaction is loaded into a separate buffer and deleted through that one, so the window
    // has no part in the deletion.
    ASSERT_TRUE(FillTEditBuffer(*other, shown, edit, 1, false));
    ASSERT_TRUE(DeleteTrans(*other, edit, true, nullptr));
    turn();
    // Waits up to ten seconds, since the window may close some time after the deletion has been
    // committed.
    EXPECT_TRUE(QTest::qWaitFor([] { return ItemAdjOpenForm() == nullptr; }, 10000));
    alerts.shown.clear();
    expectOnHand(paper, 0, 0);
}

// The grid's rows are the items: the line commands are off; the mark column shows its title picture.
TEST_F(InventoryWindowTest, TheGridHasNoLineCommandsAndTheMarkColumnItsPicture) {
    DoAdjustPrices(0);
    turn();
    FormWinType* prices = AdjustPricesOpenForm();
    ASSERT_TRUE(prices);
    click(prices, 12690); // the mark column
    PeloraTable* g = grid(prices);
    ASSERT_TRUE(g);
    // The field's index in the table isn't the column constant itself, so it is looked up. The
    // mark column has to be showing first, which is what the click above does.
    const int16_t mark = GetFieldIndex(g, kAdjColMark);
    ASSERT_GE(mark, 0);
    EXPECT_TRUE(g->fields()[size_t(mark)].hasImage);
    EXPECT_FALSE(CQ_LoadIcon(g->fields()[size_t(mark)].imageID).isNull());
    shoot(prices, QStringLiteral("adjust-prices-marks.png"));
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    // A row is selected first, so that the commands can't be off merely because no row is current.
    ASSERT_TRUE(grid(form)->selectRow(0, true, kAdjColNewQty));
    turn();
    for (int32_t command : {kTableNewLineCommand, kTableDeleteLineCommand}) {
        PlainMenuItem item(command, QString());
        FormMenuItem asked{command, &item};
        EXPECT_FALSE(TableValidateUserInterfaceItem(grid(form), asked)) << command;
    }
}

// Clearing the differences of two adjacent rows of a stored adjustment removes both their lines; the third
// stays.
TEST_F(InventoryWindowTest, ClearingTwoAdjacentRowsRemovesBothLines) {
    // Sorted by name the rows are Ink, Paper Ream, Toner. Removing a line moves the later ones up,
    // so neighbours are the case in which a loop that steps on after each removal would miss the
    // second.
    const int16_t ink = addItem("Ink", 1, DollarType(1, 0, true), DollarType(0, 0, true));
    const int16_t toner = addItem("Toner", 1, DollarType(3, 0, true), DollarType(0, 0, true));
    ASSERT_TRUE(ink > 0 && toner > 0);
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    type(form, 12702, QStringLiteral("Inventory Shrinkage"));
    for (int16_t item : {ink, paper, toner})
        typeCell(grid(form), rowOf(*AdjustItemOf(form), item), kAdjColNewQty, QStringLiteral("5"));
    click(form, 51);
    turn();
    failShown();
    form = openAdjustment();
    ASSERT_TRUE(form);
    AdjustItem& r = *AdjustItemOf(form);
    click(form, 55);
    turn();
    ASSERT_NE(r.transRecNum, 0u);
    // The test means something only if the two cleared rows touch, so this is checked and not
    // taken for granted.
    ASSERT_EQ(rowOf(r, ink) + 1, rowOf(r, paper)) << "adjacent rows";
    for (int16_t item : {ink, paper})
        typeCell(grid(form), rowOf(r, item), kAdjColQtyDiff, QString());
    click(form, 51);
    turn();
    alerts.shown.clear(); // the stored transaction's save question
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT COUNT(*), printf('%.0f', SUM(ZQUANTITY)) FROM ZTARGS WHERE ZITEMMO "
                              "IS NOT NULL;")),
        QStringLiteral("1|5"));
    // The untouched part keeps 5 units at 3.00, which is 15.00, while both cleared parts return to
    // nothing.
    expectOnHand(toner, 5, 1500);
    expectOnHand(paper, 0, 0);
    expectOnHand(ink, 0, 0);
}

// Both windows join the saved desktop: the company opened again shows a new adjustment and the price window
// for type 0, whatever type it showed.
TEST_F(InventoryWindowTest, TheSavedDesktopBringsBothWindowsBack) {
    ASSERT_TRUE(openAdjustment());
    // Opened for type 1 on purpose: the window that comes back shows type 0, so the type isn't
    // part of what the desktop keeps.
    DoAdjustPrices(1);
    turn();
    ASSERT_TRUE(AdjustPricesOpenForm());
    // Saved while both windows are open and before the company closes, as closing takes the
    // windows away.
    ASSERT_TRUE(SaveDesktop());
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    turn();
    // Makes sure the old window is gone, so that the one found after opening the file again was
    // made by the saved desktop.
    ASSERT_EQ(ItemAdjOpenForm(), nullptr);
    program.delegate().applicationOpenFile(companyFile());
    for (int i = 0; i < 4; ++i)
        turn();
    failShown();
    FormWinType* adjustment = ItemAdjOpenForm();
    ASSERT_TRUE(adjustment);
    EXPECT_EQ(AdjustItemOf(adjustment)->transRecNum, 0u);
    FormWinType* prices = AdjustPricesOpenForm();
    ASSERT_TRUE(prices);
    EXPECT_EQ(AdjustItemOf(prices)->type, 0);
}
// The grid fills the window's width whatever size the window takes, and never reaches past its edge.
TEST_F(InventoryWindowTest, TheGridFollowsTheWindowsWidth) {
    FormWinType* form = openAdjustment();
    ASSERT_TRUE(form);
    QWidget* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
    ASSERT_TRUE(window);
    FormObj* g = FormWinGetObj(form, kItemAdjGridID);
    ASSERT_TRUE(g);
    // The starting gap between the grid's right edge and the window's edge is the measure for
    // every later size.
    const double margin = window->width() - g->rect().right();
    EXPECT_GT(margin, 0);
    // Each step works from the current width and not from the first one: 200 wider, then 100
    // narrower, which ends 100 wider than at the start.
    for (int wider : {200, -100}) {
        window->resize(window->width() + wider, window->height());
        // The grid may be laid out after the resize call returns, so the gap is waited for. It
        // must be exactly the starting one, for growing and for shrinking.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->width() - g->rect().right() == margin; }, 10000))
            << wider << ": " << window->width() << " " << g->rect().right();
    }
}
