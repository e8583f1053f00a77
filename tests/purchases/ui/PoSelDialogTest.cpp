// The Select Purchase Orders dialog (form 3650) on a company file started as the program starts: no vendor
// shows no orders; a vendor's open orders come with marks for the orders already chosen; a changed vendor
// and OK replace the chosen set; Cancel changes nothing; a vanished order raises the error flag. The
// item-receipt dialog (form 12660) of Enter Bill for Received Items, and the purchase-order list window's
// keys. Under the virtual display (tests labelled screenshot) a picture of the dialog is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"
#include "../../support/WorkingWindows.h"

#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/EventNotice.h"
#include "centers/listwindows/ui/POListWindow.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOList.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DateType.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "lists/engine/EdListDocument.h"
#include "lists/kinds/EdListName.h"
#include "purchases/PoList.h"
#include "purchases/PoSelect.h"
#include "purchases/ReceiveBill.h"
#include "records/ListRecords.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransServices.h"

#include <QDir>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>

namespace {

using programtest::turn;

// Splits a signed amount into a sign, whole units and a remainder of hundredths, because BalCreate
// takes the sign separately from the magnitude. For example, -4550 becomes negative, 45 and 50.
// Zero counts as positive.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Gives each test a company that already holds an expense account, two vendors and a
// purchase-order account, plus helpers that record transactions straight into the store and drive
// the dialogs. A test therefore starts from real stored records, and only the step under test goes
// through the user interface.
class PoSelDialogTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a company that was never opened properly.
        if (HasFatalFailure())
            return;
        expense = addAccount("Supplies", 12);
        // One Name serves for both vendors. addEntry takes its record by value, so renaming it
        // after the first call leaves the stored Acme entry alone.
        Name vendor;
        vendor.type = 1;
        vendor.name = QStringLiteral("Acme Parts");
        acme = addEntry(gpNameList(), vendor);
        vendor.name = QStringLiteral("Best Tools");
        best = addEntry(gpNameList(), vendor);
        ASSERT_TRUE(expense > 0 && acme > 0 && best > 0);
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(store::BeginTransaction(*connection));
        // The account is looked up inside an edit transaction, and the commit must succeed before
        // order() may use the number on its first target.
        poAccount = int16_t(FindSpecialAccnt(*connection, 10, true));
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
        ASSERT_GT(poAccount, 0);
    }
    // Writes one list entry in a transaction of its own and returns its record number, or 0 when
    // the commit fails, which callers test for with a greater-than-zero check. The fourth argument
    // of EdListWriteElement is 0 here for a new entry; passing an existing record number instead
    // rewrites that entry, as the terms change in a later test does.
    template <class Record, class List>
    static int16_t addEntry(List* list, Record r) {
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), list, 0, 0, r);
        if (!c->endTransaction(true))
            return 0;
        turn();
        return int16_t(rec);
    }
    // A purchase order to the vendor; its transaction number.
    uint32_t order(int16_t vendor, const QString& number, int64_t cents) {
        // Builds a two-line transaction whose amounts cancel out: 5000 cents gives -50.00 on the
        // purchase-order account and +50.00 on the expense account. If the two amounts differed,
        // the transaction would not balance.
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 17;
        TransType& t = *e->newT;
        t.date = GetSystemDate();
        // The count leaves out target 0, which carries the vendor and number, so asking for 1
        // makes room for both targs[0] and targs[1]. numAccntTargs below is 1 for the same single
        // detail line.
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = poAccount;
        t.targs[0].name = vendor;
        t.targs[0].document = number;
        t.targs[0].amount = money(-cents);
        t.targs[0].memo = QStringLiteral("Order ") + number;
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
    // An item receipt of the vendor on a payables account; its transaction number.
    uint32_t itemReceipt(int16_t vendor, int64_t cents, DateType date = GetSystemDate()) {
        // Has the same balanced shape as order(), but with view 19 and a payables account that is
        // added on each call. The default date is evaluated at every call, so it is the system
        // date at that moment.
        const int16_t payables = addAccount("Payables", 5);
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 19;
        TransType& t = *e->newT;
        t.date = date;
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = payables;
        t.targs[0].name = vendor;
        t.targs[0].document = QStringLiteral("R-1");
        t.targs[0].amount = money(-cents);
        t.targs[0].memo = QStringLiteral("Received");
        t.targs[1].accnt = expense;
        t.targs[1].amount = money(cents);
        t.numAccntTargs = 1;
        EXPECT_TRUE(store::BeginTransaction(*connection));
        const int32_t master = RecordTrans(*connection, *e, false);
        EXPECT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
        // A failed recording comes back as 0, so tests can stop on it before they open a dialog
        // that would have nothing to list.
        return master > 0 ? uint32_t(master) : 0;
    }
    // Runs Select PO with `drive` answering the dialog.
    bool select(int16_t& vendor, TFSet& chosen, bool& error, const std::function<void(FormWinType*)>& drive) {
        // PoSelect runs modally inside the first callback, while the second one is handed the open
        // form. Its result is captured by reference and is returned only once the dialog has
        // closed.
        bool answer = false;
        EXPECT_TRUE(withModalForm([&] { answer = PoSelect(vendor, chosen, error); },
                                  [&](FormWinType* form) {
                                      // This assertion returns from the lambda alone: if the list
                                      // object is missing, drive is not called and the test is
                                      // marked as failed.
                                      ASSERT_TRUE(FormWinGetObj(form, kPoSelListObj));
                                      drive(form);
                                  }));
        return answer;
    }
    // The cast is unchecked, so pass only the Select Purchase Orders form; the item-receipt form
    // carries an ItemRcptSelEdit instead. The reference points into the dialog's own edit object,
    // so use it only while the dialog is open.
    static const TxlSelList& listOf(FormWinType* form) {
        return static_cast<const PoSelEdit*>(FormWinGetRefCon(form))->list;
    }
    // turn() comes before the count, so a caller can ask for the rows right after typing a vendor
    // name.
    static int32_t rowCount(const TxlSelList& list) {
        turn();
        return FOTxlGetItemCount(list.txl.get());
    }
    // Moves the list's selection to the row with the arrow keys and presses Return, which ticks it.
    static void toggle(FormWinType* form, int16_t listID, int row) {
        // Rows count from 0. The row is set directly through ListSelectItem, and only the Return
        // goes through a real key event. The selection has to be in place before the key, since
        // Return acts on the selected row.
        auto* list = dynamic_cast<FOList*>(FormWinGetObj(form, listID));
        ASSERT_TRUE(list && list->listObj());
        FormWinSelectObj(form, listID, kFocusTypeMove);
        ListSelectItem(*list->listObj(), row);
        pressInList(form, listID, Qt::Key_Return);
    }
    static void pressInList(FormWinType* form, int16_t listID, Qt::Key key) {
        FormWinSelectObj(form, listID, kFocusTypeMove);
        // The key goes to whichever widget holds the focus after the list object was selected.
        // When the application reports no focused widget, the list's own viewer receives it
        // instead.
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            focused = qobject_cast<QWidget*>(FormWinGetObj(form, listID)->viewer());
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, key);
        turn();
    }

    // Record numbers filled in by SetUp; 0 means not created yet.
    int16_t expense = 0, acme = 0, best = 0, poAccount = 0;
};

TEST_F(PoSelDialogTest, ChoosesAVendorsOpenOrders) {
    const uint32_t a1 = order(acme, QStringLiteral("101"), 5000);
    const uint32_t a2 = order(acme, QStringLiteral("102"), 7000);
    const uint32_t b1 = order(best, QStringLiteral("201"), 9000);

    // Without a vendor the list is empty; choosing one shows its orders, marked when already chosen.
    int16_t vendor = 0;
    // The second order is already in the set although no vendor is chosen yet, so its mark can
    // only come from this set once Acme's orders are listed.
    TFSet chosen{a2};
    bool error = false;
    EXPECT_TRUE(select(vendor, chosen, error, [&](FormWinType* form) {
        const TxlSelList& list = listOf(form);
        EXPECT_EQ(rowCount(list), 0);
        {
            // Must exist before the vendor is typed, because the marks are read during that
            // typing; the inner scope ends the watch straight afterwards.
            testsupport::WorkingWindows working;
            type(form, kPoSelVendorObj, QStringLiteral("Acme Parts"));
            EXPECT_TRUE(
                working.titles().contains(AppServices::localizedString(QStringLiteral("WS_READCLEARSTATUS"))))
                << "the marks are read under a progress window";
        }
        // Row 0 is order 101 and row 1 is order 102. Best Tools' order 201 must not appear, which
        // is why the count is 2 and not 3.
        ASSERT_EQ(rowCount(list), 2);
        EXPECT_FALSE(FOTxlGetCheck(list.txl.get(), 0));
        EXPECT_TRUE(FOTxlGetCheck(list.txl.get(), 1));
        toggle(form, kPoSelListObj, 0);
        EXPECT_TRUE(FOTxlGetCheck(list.txl.get(), 0));
        click(form, kOKButtonID);
    }));
    EXPECT_EQ(vendor, acme);
    EXPECT_EQ(chosen, (TFSet{a1, a2})) << "a changed vendor replaces the set";
    EXPECT_FALSE(error);

    // Cancel leaves vendor and set alone.
    EXPECT_FALSE(select(vendor, chosen, error, [&](FormWinType* form) {
        ASSERT_EQ(rowCount(listOf(form)), 2);
        EXPECT_TRUE(FOTxlGetCheck(listOf(form).txl.get(), 0));
        type(form, kPoSelVendorObj, QStringLiteral("Best Tools"));
        ASSERT_EQ(rowCount(listOf(form)), 1);
        toggle(form, kPoSelListObj, 0);
        click(form, kCancelButtonID);
    }));
    EXPECT_EQ(vendor, acme);
    EXPECT_EQ(chosen, (TFSet{a1, a2}));

    // Another vendor and OK: the set is that vendor's ticked orders.
    EXPECT_TRUE(select(vendor, chosen, error, [&](FormWinType* form) {
        type(form, kPoSelVendorObj, QStringLiteral("Best Tools"));
        ASSERT_EQ(rowCount(listOf(form)), 1);
        toggle(form, kPoSelListObj, 0);
        click(form, kOKButtonID);
    }));
    EXPECT_EQ(vendor, best);
    EXPECT_EQ(chosen, (TFSet{b1}));
    failShown();

    // An order that vanished since the dialog listed it.
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    // Applies the choice directly, without a dialog: 999999 is ticked but matches no order
    // recorded here, and the second entry is unticked. The set must still be {b1} afterwards, so a
    // failed apply does not replace it in part.
    PoSelApply(*connection, {{999999, true}, {0, false}}, false, chosen, error);
    EXPECT_TRUE(error);
    EXPECT_EQ(chosen, (TFSet{b1}));
}

TEST_F(PoSelDialogTest, EnterBillForReceivedItemsRecordsTheReceiptAsABill) {
    Term net30;
    net30.name = QStringLiteral("Net 30");
    net30.dueDays = 30;
    // itemReceipt() sets no terms on the transaction, so the terms expected on the stored bill at
    // the end have to come from the vendor.
    const int16_t terms = addEntry(EdListTypeToList(kTermsListID), net30);
    ASSERT_GT(terms, 0);
    auto* vendor = dynamic_cast<Name*>(EdListTypeToList(kNamesListID)->GetElement(acme));
    ASSERT_TRUE(vendor);
    // The change is made on a copy and written back under Acme's own record number, which replaces
    // the entry instead of adding a second vendor.
    Name changed = *vendor;
    changed.terms = terms;
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    ASSERT_GT(EdListWriteElement(c.get(), gpNameList(), 0, acme, changed), 0);
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    // Dated ten days back so that the later date check can tell a freshly dated bill from one that
    // kept the receipt's date.
    const uint32_t receipt = itemReceipt(acme, 4500, DateSub(GetSystemDate(), 10));
    ASSERT_GT(receipt, 0u);

    EXPECT_TRUE(DocCommandIsAvailable(261));
    bool driven = false;
    ASSERT_TRUE(withModalForm([] { EXPECT_TRUE(DoMenuCommand(261, nullptr)); },
                              [&](FormWinType* form) {
                                  // Set before any assertion in this callback, so the check after
                                  // the dialog tells whether the callback ran at all, even if it
                                  // stopped early.
                                  driven = true;
                                  const auto* edit =
                                      static_cast<const ItemRcptSelEdit*>(FormWinGetRefCon(form));
                                  ASSERT_TRUE(edit && FormWinGetObj(form, kItemRcptSelListObj));
                                  EXPECT_FALSE(FormWinGetObj(form, kOKButtonID)->isEnabled())
                                      << "no receipt chosen yet";
                                  type(form, kItemRcptSelVendorObj, QStringLiteral("Acme Parts"));
                                  ASSERT_EQ(rowCount(edit->list), 1);
                                  // Listing a vendor's receipts selects none of them, so OK stays
                                  // disabled even when there is just one. The Down key then moves
                                  // from no selection to row 0, and that enables OK.
                                  EXPECT_FALSE(FormWinGetObj(form, kOKButtonID)->isEnabled());
                                  pressInList(form, kItemRcptSelListObj, Qt::Key_Down);
                                  EXPECT_EQ(edit->listSelection, 0);
                                  EXPECT_TRUE(FormWinGetObj(form, kOKButtonID)->isEnabled());
                                  click(form, kOKButtonID);
                              }));
    turn();
    EXPECT_TRUE(driven);
    centers::TransWindowController* bill = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Bill);
    ASSERT_TRUE(bill) << "the receipt opens in the bill window";
    // The bill is dated as a new transaction; that alone is nothing to save.
    TEditType* edit = bill->formWin() ? TEditFormToTEdit(bill->formWin()) : nullptr;
    ASSERT_TRUE(edit && edit->view == 9);
    EXPECT_EQ(edit->newT->date, TransServices().newTransDate());
    // The result is dropped on purpose: the call is made for the dirty check itself, and the
    // changed flag is read after it.
    FormMgrIsFormDirty(FormWinGetMgr(bill->formWin()));
    EXPECT_FALSE(edit->changed);
    FormObj* save = bill->formWin() ? FormWinGetObj(bill->formWin(), 54) : nullptr;
    ASSERT_TRUE(save);
    // Save & New on a stored transaction asks first; the scripted answer is Save.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(save->viewer()), Qt::LeftButton);
    turn();
    // Only the one expected question may have been shown. Any other alert fails the test and
    // prints its text, which usually explains why the save did not go through.
    for (const AlertRequest& shown : alerts.shown)
        if (shown.informativeText != GetIndNSString(4900, 2))
            ADD_FAILURE() << shown.message.toStdString() << " / " << shown.informativeText.toStdString();
    // Reads through a new helper on the company's store, so the checks see what was recorded and
    // not what the bill window holds in memory.
    auto fresh = std::make_shared<store::TFCoreDataAccessHelper>(
        std::make_unique<store::Context>(TFCompanyFileDoc::currentCompanyDoc()->store()), false, true);
    TransType stored;
    // Looks under the receipt's own number: the conversion must rewrite that transaction, not add
    // a bill beside it. Its view changes from 19 to 9.
    ASSERT_EQ(ReadTrans(*fresh, uint32_t(receipt), stored, false), 1);
    EXPECT_EQ(stored.targs[0].view, 9) << "the receipt is now a bill";
    EXPECT_FALSE(stored.targs[0].isItemRcpt);
    EXPECT_EQ(stored.terms, terms);
}

// A receipt opened as a bill must be recorded though nothing on it changed: recorded by the Next button
// rather than the Save button, the window still says "Saved".
TEST_F(PoSelDialogTest, AReceiptOpenedAsABillSaysSavedWhenRecordedWithoutTheSaveButton) {
    const uint32_t receipt = itemReceipt(acme, 4500, DateSub(GetSystemDate(), 10));
    ASSERT_GT(receipt, 0u);
    ASSERT_TRUE(withModalForm([] { EXPECT_TRUE(DoMenuCommand(261, nullptr)); },
                              [&](FormWinType* form) {
                                  type(form, kItemRcptSelVendorObj, QStringLiteral("Acme Parts"));
                                  pressInList(form, kItemRcptSelListObj, Qt::Key_Down);
                                  click(form, kOKButtonID);
                              }));
    turn();
    centers::TransWindowController* bill = centers::TransWindowController::windowOfKind(
        TFCompanyFileDoc::currentCompanyDoc(), centers::TransKind::Bill);
    ASSERT_TRUE(bill && bill->nextButton());
    alerts.shown.clear();
    QTest::mouseClick(bill->nextButton(), Qt::LeftButton);
    turn();
    auto fresh = std::make_shared<store::TFCoreDataAccessHelper>(
        std::make_unique<store::Context>(TFCompanyFileDoc::currentCompanyDoc()->store()), false, true);
    TransType stored;
    ASSERT_EQ(ReadTrans(*fresh, uint32_t(receipt), stored, false), 1);
    // Checked before the message, because the "Saved" text proves little unless the transaction
    // was really recorded as a bill.
    ASSERT_EQ(stored.targs[0].view, 9) << "recorded as the bill";
    ASSERT_TRUE(TFEventWindowController::current());
    EXPECT_EQ(TFEventWindowController::current()->textString(), QStringLiteral("Saved"));
}

// A saved desktop that names the purchase-order list's command (kind 12) opens the list window.
TEST_F(PoSelDialogTest, TheListsDesktopCommandOpensTheListWindow) {
    std::unique_ptr<BatchCommand> command = BatchNewCommand(kPoListBatchKind);
    ASSERT_TRUE(dynamic_cast<POListBatchCommand*>(command.get()));
    EXPECT_EQ(command->dataVersion(), 1);
    command->Execute();
    turn();
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc);
    bool open = false;
    // The document keeps window controllers of several types in one list, so the cast picks out
    // the purchase-order list; a single match is enough.
    for (WindowControllerInfo* c : doc->windowControllers())
        open = open || dynamic_cast<centers::PurchaseOrderListWindowController*>(c) != nullptr;
    EXPECT_TRUE(open);
}

// Vendors > Open Purchase Orders: letters typed quickly build on each other and select the first order
// whose vendor starts with them, a letter after a pause starts again; Return with no row selected
// starts a new purchase order, with one opens it.
TEST_F(PoSelDialogTest, TheListWindowsKeysSelectAndOpen) {
    // A second vendor beginning with A is needed: with Acme alone, the letter B typed after A
    // could not be seen to narrow the search.
    Name vendor;
    vendor.type = 1;
    vendor.name = QStringLiteral("Able Supply");
    const int16_t able = addEntry(gpNameList(), vendor);
    order(acme, QStringLiteral("101"), 5000);
    order(able, QStringLiteral("102"), 6000);
    order(best, QStringLiteral("103"), 7000);
    ASSERT_TRUE(DoMenuCommand(285, nullptr));
    turn();
    centers::PurchaseOrderListWindowController* window = nullptr;
    for (WindowControllerInfo* c : TFCompanyFileDoc::currentCompanyDoc()->windowControllers())
        if (auto* w = dynamic_cast<centers::PurchaseOrderListWindowController*>(c))
            window = w;
    ASSERT_TRUE(window);
    QTableView* table = window->table();
    ASSERT_EQ(window->rows().size(), 3u);
    // Gives an empty string when no row is selected, so the comparisons below fail with a readable
    // message instead of reading the front of an empty vector.
    const auto selectedVendor = [&] {
        const std::vector<centers::PurchaseOrderRow> rows = window->selectedRows();
        return rows.empty() ? QString() : rows.front().vendor;
    };
    // Keys stamped as the window system stamps them, in milliseconds.
    const auto typeAt = [&](char c, ulong ms) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
        press.setTimestamp(ms);
        QApplication::sendEvent(table, &press);
    };
    table->setFocus();
    typeAt('a', 100000);
    // Acme and Able both match a lone A, so only the first letter is checked here.
    EXPECT_TRUE(selectedVendor().startsWith(QLatin1Char('A'))) << selectedVendor().toStdString();
    // At sixty ticks a second, the 1000 ms since the last key are 60 ticks, under the limit of 70,
    // so the letters join to AB.
    typeAt('b', 101000);
    EXPECT_EQ(selectedVendor(), QStringLiteral("Able Supply")) << "AB within 70 ticks";
    // Here the gap is 2000 ms, or 120 ticks. Had the letter been added to the earlier ones, the
    // search would be for ABB, which no vendor matches.
    typeAt('b', 103000);
    EXPECT_EQ(selectedVendor(), QStringLiteral("Best Tools")) << "B after a pause";

    using centers::TransKind;
    using centers::TransWindowController;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    // Recording the orders through the store opened no window, so a purchase-order window found
    // later must come from the Return key.
    ASSERT_FALSE(TransWindowController::windowOfKind(doc, TransKind::PurchaseOrder));
    // The last letter left Best Tools' row selected, and Return would open that stored order
    // instead of a new one.
    table->clearSelection();
    QTest::keyClick(table, Qt::Key_Return);
    turn();
    TransWindowController* po = TransWindowController::windowOfKind(doc, TransKind::PurchaseOrder);
    ASSERT_TRUE(po) << "no row: a new purchase order";
    ASSERT_TRUE(po->model().edit());
    EXPECT_FALSE(po->model().edit()->masterMO) << "a new one, not a stored order";
    failShown();
}

TEST_F(PoSelDialogTest, Screenshot) {
    order(acme, QStringLiteral("101"), 5000);
    const uint32_t a2 = order(acme, QStringLiteral("102"), 7000);
    // Starting with Acme lists both orders without typing, and having only the second in the set
    // puts a ticked and an unticked row in the picture.
    int16_t vendor = acme;
    TFSet chosen{a2};
    bool error = false;
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    select(vendor, chosen, error, [&](FormWinType* form) {
        ASSERT_EQ(rowCount(listOf(form)), 2);
        // Without a directory the dialogs are still opened and their rows checked; only the
        // pictures are left out.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
            EXPECT_TRUE(testsupport::SaveScreenshot(
                window, {}, dir + QStringLiteral("/select-purchase-orders.png"), true));
        }
        click(form, kCancelButtonID);
    });
    itemReceipt(acme, 4500);
    EXPECT_TRUE(
        withModalForm([&] { EXPECT_EQ(ItemRcptSelect(acme), 0u); },
                      [&](FormWinType* form) {
                          const auto* edit = static_cast<const ItemRcptSelEdit*>(FormWinGetRefCon(form));
                          ASSERT_EQ(rowCount(edit->list), 1);
                          pressInList(form, kItemRcptSelListObj, Qt::Key_Down);
                          if (!dir.isEmpty()) {
                              auto* window = qobject_cast<QWidget*>(FormWinGetWindow(form));
                              EXPECT_TRUE(testsupport::SaveScreenshot(
                                  window, {}, dir + QStringLiteral("/select-item-receipt.png"), true));
                          }
                          click(form, kCancelButtonID);
                      }));
    // The skip comes last so that the checks above run either way.
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
}

} // namespace
