// The check and bill windows as the user reaches them: the program's start-up, a new company, then
// Banking ▸ Write Checks and Vendors ▸ Enter Bills. Typed by keys and clicks into the purchase forms,
// a check and a bill are recorded and read back by a fresh connection; every master's lines sum to zero
// (sqlite3 on the file) and the item's quantity on hand follows. Under the virtual display (the tests
// labelled screenshot) pictures of the check with its amount in words and of the bill on its item tab
// are written.

#include "../../support/PdfPanel.h"
#include "../../support/ProgramCompany.h"
#include "../../support/RecordedSounds.h"
#include "../../support/Screenshot.h"

#include "app/base/MenuModel.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/ui/CompanyUI.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOList.h"
#include "controls/FOTabSet.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "forms/FODataBinder.h"
#include "forms/FormMgr.h"
#include "forms/FormWin.h"
#include "forms/TEditForms.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListEdit.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "printing/engine/DevPrinter.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/ui/PrintChecksWindow.h"
#include "program/ui/ProgramStartUp.h"
#include "purchases/CheckSpelled.h"
#include "purchases/PoSelect.h"
#include "purchases/PurchItemTable.h"
#include "purchases/PurchPoReceive.h"
#include "purchases/PurchTables.h"
#include "purchases/PurchaseForm.h"
#include "records/AccountRecords.h"
#include "records/RGBColor.h"
#include "records/SpecialAccounts.h"
#include "registers/RegWindows.h"
#include "sales/salesforms/InvoiceTables.h"
#include "sales/salesforms/SalesGrid.h"
#include "sdk/ICalManager.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/actions/TransCommands.h"
#include "transactions/engine/AccntTypeGroups.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "users/UsersMgr.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <map>
#include <optional>

#include <gtest/gtest.h>

namespace {

using centers::TransKind;
using centers::TransWindowController;

using programtest::turn;

// The company the tests start from: a bank, an expense, a payables, an inventory-asset and a cost
// account, one vendor and one item costing 4.50. The helpers work on a window's form by object
// number: open() runs a menu command, typeInto() and typeCell() enter text by keys, clickSave()
// presses Save, and storedLines() and sqlite() read back what reached the file. Record numbers are
// kept in fields because they are given out at run time.
class PurchaseWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        // A main window with room for a form and both its panes: a narrower one closes them.
        main().resize(1600, 1000);
        // Set before a form opens: the test without inventory turns it off at the same point and
        // finds no item tab.
        PrefGetPref()->setInventory(true);
        bank = addAccount("Checking", 0);
        expense = addAccount("Office Supplies", 12);
        payables = addAccount("Accounts Payable", 5);
        asset = addAccount("Inventory Asset", 2);
        cogs = addAccount("Cost of Goods Sold", 11);
        ASSERT_TRUE(bank > 0 && expense > 0 && payables > 0 && asset > 0 && cogs > 0);
        vendor = addVendor();
        ASSERT_GT(vendor, 0);
        item = addItem();
        ASSERT_GT(item, 0);
    }
    QString filePath() const { return companyFile(); }

    // Writes a new account, since zero stands for no existing entry, and returns its record
    // number. The type is the bare number stored in the record.
    static int16_t addAccount(const char* name, int16_t type) {
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        return write(gpAccntList(), 0, a);
    }
    // The address lines matter: choosing this vendor on a check fills the address fields, where
    // the second line, 12 Long Road, is read back.
    int16_t addVendor() {
        Name n(1);
        n.type = 1;
        n.name = QStringLiteral("Acme Paper Supply");
        n.addr = {QStringLiteral("Acme Paper Supply"), QStringLiteral("12 Long Road"),
                  QStringLiteral("Springfield"), QString(), QString()};
        return write(EdListTypeToList(kNamesListID), 2, n);
    }
    // The cost of 4.50 is where the expected amounts come from: ten on a bill make 45.00, four
    // make 18.00. A received quantity posts to the inventory account set here, not to an expense
    // account.
    int16_t addItem() {
        Item i;
        i.type = 1;
        i.name = QStringLiteral("Paper Ream");
        i.purchaseDesc = QStringLiteral("Paper, 500 sheets");
        i.unitCost = RecordAmounts::make(DollarType(4, 50, true));
        i.invAccnt = asset;
        i.cogsAccnt = cogs;
        return write(gpItemList(), 2, i);
    }

    // Checks that the command is enabled, runs it, and then looks the window up by its kind in the
    // document. The checks are EXPECT because a fatal ASSERT cannot be used in a function that
    // returns a value; the result may be null, so callers assert it.
    TransWindowController* open(int32_t command, TransKind kind) {
        EXPECT_TRUE(DocCommandIsAvailable(command));
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        TransWindowController* w = TransWindowController::windowOfKind(doc, kind);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    FormWinType* form(TransWindowController* w) { return w ? w->formWin() : nullptr; }
    // The object's viewer as the widget type asked for. Null comes back when there is no window or
    // form, no object of that number, or a viewer of another type, so one test on the result
    // covers all of these.
    template <class W>
    W* widget(TransWindowController* w, int16_t id) {
        FormObj* o = form(w) ? FormWinGetObj(form(w), id) : nullptr;
        return o ? qobject_cast<W*>(o->viewer()) : nullptr;
    }
    // The text line of a field: the field itself, or the line of a field that completes from a list.
    static QLineEdit* lineOf(QObject* viewer) {
        if (auto* combo = qobject_cast<QComboBox*>(viewer))
            return combo->lineEdit();
        return qobject_cast<QLineEdit*>(viewer);
    }
    QLineEdit* line(TransWindowController* w, int16_t id) {
        FormObj* o = form(w) ? FormWinGetObj(form(w), id) : nullptr;
        return o ? lineOf(o->viewer()) : nullptr;
    }
    // Tab finishes the entry: on leaving the field the form takes the value and fills what depends
    // on it, such as the address after the payee. selectAll makes the keys replace the old text
    // instead of adding to it. A null field ends this helper only, not the test that called it.
    void typeInto(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    PeloraTable* table(TransWindowController* w, int16_t id) {
        auto* t = form(w) ? dynamic_cast<FOTable*>(FormWinGetObj(form(w), id)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    // Types into a cell of the grid's row: the row is opened, then its column's editor takes the keys.
    void typeCell(PeloraTable* grid, int32_t row, int16_t column, const QString& text) {
        ASSERT_TRUE(grid);
        ASSERT_TRUE(grid->selectRow(row, true, column));
        turn();
        FormObj* editor = TableGetObj(grid, column);
        ASSERT_TRUE(editor);
        QLineEdit* field = lineOf(editor->viewer());
        ASSERT_TRUE(field) << "column " << column;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    QString alertTexts() const {
        QStringList texts;
        for (const AlertRequest& r : alerts.shown)
            texts << r.message + QLatin1Char('/') + r.informativeText;
        return texts.join(QStringLiteral(" | "));
    }
    // Clicks object 54 of the form and runs the events this causes. Whether the save was accepted
    // is not checked here; the tests look at the alerts and the file for that.
    void clickSave(TransWindowController* w) {
        auto* save = widget<QAbstractButton>(w, 54);
        ASSERT_TRUE(save);
        QTest::mouseClick(save, Qt::LeftButton);
        turn();
    }
    // Runs the sqlite3 command on the company file itself, past the program's own reading code,
    // and waits ten seconds at most. The output is trimmed, so a query without rows gives an empty
    // string, and several columns come back joined by a bar, as in 1|0|1.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {filePath(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The stored lines of the view's transactions, as a fresh connection reads them: account and amount.
    std::vector<std::pair<int, QString>> storedLines(int view) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        // Lines are matched through their transaction's first line, so the other lines come along
        // whatever view they hold themselves. Sorting by record number puts the source line first,
        // which is the order the tests index by.
        store::FetchRequest r(
            QStringLiteral("targs"),
            store::Predicate::format(QStringLiteral("masterMO.firstTargMO.view == %d"), {view}));
        r.sort = {{QStringLiteral("recNum"), true, {}}};
        std::vector<std::pair<int, QString>> out;
        for (const store::ObjectPtr& t : fresh->managedObjectContext()->fetch(r)) {
            const store::ObjectPtr account = t->toOne(u"accntMO");
            // A line without an account counts as account 0. The amount is the decimal's own text,
            // so a whole amount carries no decimals: 45.00 is read as 45, while -1234.56 keeps its
            // cents.
            out.emplace_back(account ? account->value(u"recNum").toInt() : 0,
                             t->value(u"amount").value<store::Decimal>().toString());
        }
        return out;
    }
    // A purchase order from the vendor for `reams` reams at 4.50; its transaction number, 0 when refused.
    uint32_t recordOrder(const QString& number, uint32_t reams) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 17;
        TransType& t = *e->newT;
        t.date = GetSystemDate();
        if (!t.SetTotTargets(1))
            return 0;
        // Ten reams make 4500 cents: -45.00 on the source line and 45.00 on the item line, so the
        // order balances. Four reams make 1800 cents, 18.00.
        const uint32_t cents = reams * 450;
        t.targs[0].accnt = int16_t(FindSpecialAccnt(*connection, 10, false));
        t.targs[0].amount = DollarType(cents / 100, uint8_t(cents % 100), false);
        t.targs[0].name = vendor;
        t.targs[0].document = number;
        t.sourceDoc = number;
        t.targs[1].accnt = asset;
        t.targs[1].item = item;
        t.targs[1].quantity = QntyCreate(kBalPositive, reams, 0, false);
        t.targs[1].unitPrice = DollarType(4, 50, true);
        t.targs[1].amount = DollarType(cents / 100, uint8_t(cents % 100), true);
        t.targs[1].name = vendor;
        t.numItemTargs = 1;
        if (!store::BeginTransaction(*connection))
            return 0;
        const int32_t master = RecordTrans(*connection, *e, false);
        // The store transaction is ended whether or not recording worked, and the flag passed says
        // whether a record number came back. Callers see both kinds of failure as 0.
        if (!TransEndStoreTransaction(*connection, master > 0))
            return 0;
        turn();
        return master > 0 ? uint32_t(master) : 0;
    }
    // Return on a row of Select Purchase Orders ticks or unticks it.
    static void toggleOrder(FormWinType* dialog, int32_t row) {
        auto* list = dynamic_cast<FOList*>(FormWinGetObj(dialog, kPoSelListObj));
        ASSERT_TRUE(list && list->listObj());
        // Keys go to the active window: the dialog may not be it yet on a busy machine.
        auto* window = qobject_cast<QWidget*>(FormWinGetWindow(dialog));
        ASSERT_TRUE(window && QTest::qWaitForWindowActive(window->window(), 60000));
        // The list is made the form's current object and the row is selected before the wait for
        // the keyboard. Return then goes to whichever widget inside the dialog holds the focus,
        // since that may be a child of the list's viewer.
        FormWinSelectObj(dialog, kPoSelListObj, kFocusTypeMove);
        ListSelectItem(*list->listObj(), row);
        const auto inDialog = [&] {
            QWidget* f = QApplication::focusWidget();
            return f && f->window() == window->window();
        };
        ASSERT_TRUE(QTest::qWaitFor(inDialog, 60000)) << "the list has the keyboard";
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : qobject_cast<QWidget*>(list->viewer()), Qt::Key_Return);
        turn();
    }
    void shoot(TransWindowController* w, const QString& name) {
        // The resize and the events run with or without a folder for pictures, so the test takes
        // the same course in both cases and just the file is optional.
        w->widget()->resize(1000, 640);
        turn();
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {}, dir + QLatin1Char('/') + name, true));
    }

    TFCompanyFileDoc* doc = nullptr;
    int16_t bank = 0, expense = 0, payables = 0, asset = 0, cogs = 0, vendor = 0, item = 0;
};

} // namespace

// From the keys to the file: payee, amount and account are typed, and the stored check must then
// be -1,234.56 on the bank and 1,234.56 on the expense account.
TEST_F(PurchaseWindowTest, ACheckTypedOnWriteChecksIsRecordedWithItsAmountInWords) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form(w));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    EXPECT_EQ(line(w, PurchObj::kAddress + 1)->text(), QStringLiteral("12 Long Road"));
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("1,234.56"));
    auto* spelled = widget<QLabel>(w, PurchObj::kSpelled);
    ASSERT_TRUE(spelled);
    // The label is compared with the spelling function's result for the same amount and also with
    // the written-out words, so an error shared by the label and the function would still show.
    EXPECT_EQ(spelled->text(), CheckSpelledAmount(DollarType(1234, 56, true)));
    EXPECT_TRUE(spelled->text().startsWith(QStringLiteral("One thousand two hundred thirty-four and 56/100")))
        << spelled->text().toStdString();

    // The amount went to the blank expense line; it takes the account.
    PeloraTable* expenses = table(w, PurchObj::kExpenseTable);
    ASSERT_TRUE(expenses);
    ASSERT_EQ(expenses->rows(), 1);
    typeCell(expenses, 0, 0, QStringLiteral("Office Supplies"));
    shoot(w, QStringLiteral("purchase-check.png"));
    clickSave(w);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();

    const auto lines = storedLines(3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<int, QString>{bank, QStringLiteral("-1234.56")}));
    EXPECT_EQ(lines[1], (std::pair<int, QString>{expense, QStringLiteral("1234.56")}));
    // The query returns the transactions whose amounts do not sum to zero, so an empty answer
    // means that the whole file balances. Rounding to two decimals keeps floating-point remainders
    // of the sum from counting as a difference.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
              QString());
}

// Values refused before a field takes them: an emptied bank account (the account stays), and on a
// paycheck another employee or another amount (each warned, the payee as read put back).
// A typed check prints alone from its form's Print and, answered as printed right, is recorded with its
// number and no longer to print; a bill refuses Print. The menus keep the unbuilt and e-mail commands
// off, and each form answers its view's help topic.
TEST_F(PurchaseWindowTest, ACheckPrintsFromItsFormAndABillRefusesPrint) {
    RegisterDevPrinter();
    QTemporaryDir folder;
    // The panel is a local object, so it is taken out again with SetPrintPanel(nullptr) and put
    // back for the bill's part. Its count of runs goes on across both: one after the check, still
    // one after the bill.
    testsupport::PdfPanel panel;
    panel.path = folder.filePath(QStringLiteral("check.pdf"));
    SetPrintPanel(&panel);
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("250.00"));
    typeCell(table(w, PurchObj::kExpenseTable), 0, 0, QStringLiteral("Office Supplies"));
    FormMgr* fm = FormWinGetMgr(form(w));
    // Asks the form whether it would enable a menu command, without opening a menu: a plain item
    // that carries just the tag is enough. False means that the command is off.
    const auto on = [&](int32_t tag) {
        PlainMenuItem item(tag, QString());
        return FormMgrValidateUserInterfaceItem(fm, FormMenuItem{tag, &item});
    };
    EXPECT_FALSE(on(253));
    EXPECT_FALSE(on(852));
    const bool inventory = PrefGetPref()->inventory();
    EXPECT_EQ(FormMgrGetHelpID(fm), inventory ? 395 : 300);
    // Set ahead of the command, since the question about the printed check comes up in the course
    // of it.
    alerts.answer(1); // printed right
    EXPECT_EQ(fm->send(kFMMenuCommand, nullptr, 0, 9), 1);
    turn();
    SetPrintPanel(nullptr);
    EXPECT_EQ(panel.runs, 1);
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.last().informativeText.contains(QStringLiteral("print correctly")))
        << alertTexts().toStdString();
    // The columns are the number of checks' source lines, the to-print mark and whether the number
    // field has text: 1|0|1 means one check, no longer waiting to print, with a number.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*), ZTOPRINT, ZDOCUMENT <> '' FROM ZTARGS "
                                    "WHERE ZVIEW = 3 AND ZISSOURCE = 1;")),
              QStringLiteral("1|0|1"));

    TransWindowController* bill = open(136, TransKind::Bill);
    ASSERT_TRUE(bill && form(bill));
    FormMgr* billForm = FormWinGetMgr(form(bill));
    EXPECT_EQ(FormMgrGetHelpID(billForm), inventory ? 595 : 500);
    SetPrintPanel(&panel);
    EXPECT_EQ(billForm->send(kFMMenuCommand, nullptr, 0, 9), 0) << "only checks print from their forms";
    SetPrintPanel(nullptr);
    EXPECT_EQ(panel.runs, 1);
}

// Return walks down the payee's address lines and the previous-field key back up, each move taken as the
// arrow key.
TEST_F(PurchaseWindowTest, ReturnWalksThePayeesAddressLines) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    QLineEdit* first = line(w, PurchObj::kAddress);
    ASSERT_TRUE(first);
    QTest::mouseClick(first, Qt::LeftButton);
    turn();
    ASSERT_EQ(FormWinGetCurObj(form(w)), PurchObj::kAddress);
    QTest::keyClick(first, Qt::Key_Return);
    turn();
    EXPECT_EQ(FormWinGetCurObj(form(w)), PurchObj::kAddress + 1);
    // The message takes the address of a pointer to the key record, so the form can write into the
    // record. The answer 1 means handled, and the record comes back with the up arrow in place of
    // the previous-field key.
    FormKeyRecord up{uint16_t(kKeyPreviousField), 0};
    FormKeyRecord* handle = &up;
    EXPECT_EQ(FormWinGetMgr(form(w))->send(kFMKey, nullptr, 0, reinterpret_cast<FormWord>(&handle)), 1);
    EXPECT_EQ(FormWinGetCurObj(form(w)), PurchObj::kAddress);
    EXPECT_EQ(up.key, FormKey::kUpArrow);
}

// The bank account's balance changed elsewhere: the open check shows the new ending balance.
TEST_F(PurchaseWindowTest, TheCheckShowsItsBankAccountsNewBalance) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    const Accnt* shown = ListAccnt(bank);
    ASSERT_TRUE(shown);
    Accnt changed = *shown;
    // The write takes a whole record, so the new balance goes into a copy of the account as the
    // list has it; a fresh Accnt would carry no name or type. Passing the bank's number instead of
    // zero changes that entry, and the same number must come back.
    changed.endingBal = RecordAmounts::make(DollarType(512, 34, true));
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    ASSERT_EQ(EdListWriteElement(c.get(), EdListTypeToList(kAccntsListID), 0, bank, changed), bank);
    ASSERT_TRUE(c->endTransaction(true));
    auto* balance = widget<QLabel>(w, 332);
    ASSERT_TRUE(balance);
    // The label is polled for up to ten seconds, so the check does not depend on which event turn
    // brings the new balance to the form.
    ASSERT_TRUE(QTest::qWaitFor([&] { return balance->text() == QStringLiteral("512.34"); }, 10000))
        << balance->text().toStdString();
}

// The colour panel shows the bank account's colour when the check comes to the front, and a colour chosen
// there is stored as the account's.
TEST_F(PurchaseWindowTest, TheColourPanelFollowsTheChecksBankAccount) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    // The register services are global. A copy is kept and put back before the checks, as one of
    // the replaced functions refers to a local variable and must not outlive this test.
    RegWindowServices kept = RegServices();
    std::optional<QColor> shown;
    RegServices().colourPanelVisible = [] { return true; };
    RegServices().showColourPanel = [&](TFWindowRef, const QColor& c) { shown = c; };
    const QColor chosen(0x20, 0x80, 0x40);
    // Both messages go straight to the form, the colour by its address. Choosing comes first and
    // activating second, so the colour handed to the panel has to be the one just chosen.
    form(w)->send(kFWColorChosen, nullptr, 0, reinterpret_cast<FormWord>(&chosen));
    form(w)->send(kFWActivate, nullptr, 0, 1);
    RegServices() = kept;
    // A new connection reads the colour back, so a value that the form merely remembers would not
    // pass.
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    EXPECT_EQ(tfColorWithRGBColor(AccntGetColor(*fresh, bank)).rgb(), chosen.rgb());
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->rgb(), chosen.rgb());
}

TEST_F(PurchaseWindowTest, TheFieldsRefuseWhatTheFormCannotTake) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w);
    FormWinType* f = form(w);
    ASSERT_TRUE(f);
    // Puts a proposed value to the form's procedure as the field would before taking it. The value
    // is passed by address and lives for the length of the call; 1 means refused, 0 accepted.
    auto ask = [f](int16_t id, FormFieldValue value) {
        return PurchaseProc(f, kFMObjMsg7, nullptr, id, 1, reinterpret_cast<FormWord>(&value), 0);
    };
    EXPECT_EQ(ask(PurchObj::kAccount, int32_t(0)), 1) << "emptied";
    EXPECT_EQ(ask(PurchObj::kAccount, int32_t(bank)), 0);
    EXPECT_EQ(ask(PurchObj::kPayee, int32_t(vendor)), 0) << "a check may go to anyone";
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();

    TEditType* edit = w->model().edit().get();
    ASSERT_TRUE(edit && edit->newT && edit->oldT);
    EXPECT_EQ(TEditFormToTEdit(f), edit) << "the buffer behind the form's context";
    // From here the check's buffer is dressed as a paycheck: view 20 on the source line, the same
    // payee before and after, and -100.00 as the amount. The view goes back to 3 at the end, so
    // the window closes as a check.
    edit->newT->targs[0].view = 20;
    edit->oldT->targs[0].name = vendor;
    edit->newT->targs[0].name = vendor;
    edit->newT->targs[0].amount = DollarType(100, 0, false);
    EXPECT_EQ(ask(PurchObj::kPayee, int32_t(vendor + 1)), 1);
    EXPECT_EQ(edit->newT->targs[0].name, vendor);
    // The field gives the amount as positive 100.00 while the source line holds -100.00; the two
    // count as equal, so no warning appears. 120.00 differs and is refused, which together with
    // the payee makes two alerts.
    EXPECT_EQ(ask(PurchObj::kAmount, BalType(DollarType(100, 0, true))), 0) << "the same amount";
    EXPECT_EQ(ask(PurchObj::kAmount, BalType(DollarType(120, 0, true))), 1);
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[0].informativeText.isEmpty() ? alerts.shown[0].message
                                                        : alerts.shown[0].informativeText,
              GetIndNSString(2500, 516));
    alerts.shown.clear();
    edit->newT->targs[0].view = 3;
}

TEST_F(PurchaseWindowTest, ABillWithAnItemLineFromEnterBillsRaisesTheQuantityOnHand) {
    TransWindowController* w = open(136, TransKind::Bill);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form(w));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    auto* tabs = dynamic_cast<FOTabSet*>(FormWinGetObj(form(w), PurchObj::kTabs));
    ASSERT_TRUE(tabs);
    // A tab is made active by its position, which depends on the tabs present, so its id is turned
    // into an offset first.
    ASSERT_TRUE(tabs->setActiveTab(tabs->IDToOffset(PurchObj::kItemTab), true, false, false));
    turn();
    PeloraTable* items = table(w, PurchObj::kItemTable);
    ASSERT_TRUE(items);
    // No amount has been typed on this bill, so no line was opened to hold one; the item line is
    // inserted here.
    ASSERT_TRUE(TableInsertRows(items, 0, 1));
    typeCell(items, 0, 0, QStringLiteral("Paper Ream"));
    typeCell(items, 0, 2, QStringLiteral("10"));
    // Ten at the item's cost of 4.50: the line's amount flows back into the bill's amount field.
    EXPECT_EQ(line(w, PurchObj::kAmount)->text(), QStringLiteral("45.00"));
    shoot(w, QStringLiteral("purchase-bill-items.png"));
    clickSave(w);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();

    const auto lines = storedLines(9);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<int, QString>{payables, QStringLiteral("-45")}));
    EXPECT_EQ(lines[1], (std::pair<int, QString>{asset, QStringLiteral("45")}));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                    "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
              QString());
    // The format prints the quantity without decimals, whatever number type the column holds, so
    // it can be compared as text.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.0f', ZQTYONHAND) FROM ZITEMS WHERE ZRECNUM = %1;").arg(item)),
        QStringLiteral("10"));
}

// Return in an item line's memo moves down to the next line, unless Return is set to act as Tab.
TEST_F(PurchaseWindowTest, ReturnInAnItemMemoMovesDownALine) {
    TransWindowController* w = open(136, TransKind::Bill);
    ASSERT_TRUE(w && form(w));
    auto* tabs = dynamic_cast<FOTabSet*>(FormWinGetObj(form(w), PurchObj::kTabs));
    ASSERT_TRUE(tabs && tabs->setActiveTab(tabs->IDToOffset(PurchObj::kItemTab), true, false, false));
    turn();
    PeloraTable* items = table(w, PurchObj::kItemTable);
    ASSERT_TRUE(items && TableInsertRows(items, 0, 2));
    for (const bool returnIsTab : {false, true}) {
        SCOPED_TRACE(returnIsTab ? "Return is Tab" : "Return moves down");
        PrefGetPref()->setCrIsTab(returnIsTab);
        // Row 0 is opened again for each setting, because the first pass ends on row 1, and the
        // memo's editor is fetched anew after that. With Return as Tab the active row stays 0,
        // otherwise it becomes 1.
        ASSERT_TRUE(items->selectRow(0, true, ItemColumn::kMemo));
        turn();
        QLineEdit* memo = lineOf(TableGetObj(items, ItemColumn::kMemo)->viewer());
        ASSERT_TRUE(memo);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        turn();
        EXPECT_EQ(TableGetLastActiveRow(items), returnIsTab ? 0 : 1);
    }
    PrefGetPref()->setCrIsTab(false);
}

// Charge and refund are one form whose view changes: switching negates the lines in the buffer,
// while the amount field goes on showing 80.00. The test switches to refund, back to charge and to
// refund again before saving, so a sign that fails to flip on the way shows up.
TEST_F(PurchaseWindowTest, ACardChargeMadeARefundNegatesItsLinesAndIsRecordedAsARefund) {
    const int16_t card = addAccount("Visa", 6);
    ASSERT_GT(card, 0);
    TransWindowController* w = open(139, TransKind::CreditCard);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form(w));
    auto* title = widget<QLabel>(w, PurchObj::kCardTitle);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->font().bold());
    typeInto(line(w, PurchObj::kAccount), QStringLiteral("Visa"));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("80.00"));
    PeloraTable* expenses = table(w, PurchObj::kExpenseTable);
    ASSERT_TRUE(expenses);
    typeCell(expenses, 0, 0, QStringLiteral("Office Supplies"));
    // The reference stays on the same buffer through the switches. The signs are compared there,
    // as the field shows the amount without them.
    TEditType& edit = *w->model().edit();
    EXPECT_EQ(edit.newT->targs[0].amount, DollarType(80, 0, false)) << "a charge is owed on the card";
    EXPECT_EQ(edit.newT->targs[1].amount, DollarType(80, 0, true));

    auto* refund = widget<QAbstractButton>(w, PurchObj::kCredit);
    ASSERT_TRUE(refund);
    QTest::mouseClick(refund, Qt::LeftButton);
    turn();
    EXPECT_EQ(edit.view, 11);
    EXPECT_EQ(edit.newT->targs[0].amount, DollarType(80, 0, true));
    EXPECT_EQ(edit.newT->targs[1].amount, DollarType(80, 0, false));
    EXPECT_EQ(line(w, PurchObj::kAmount)->text(), QStringLiteral("80.00")) << "shown as the refund's amount";
    shoot(w, QStringLiteral("purchase-card-refund.png"));
    // And back.
    QTest::mouseClick(widget<QAbstractButton>(w, PurchObj::kCharge), Qt::LeftButton);
    turn();
    EXPECT_EQ(edit.newT->targs[1].amount, DollarType(80, 0, true));
    QTest::mouseClick(refund, Qt::LeftButton);
    turn();
    clickSave(w);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    const auto lines = storedLines(11);
    ASSERT_EQ(lines.size(), 2u);
    // In the file the signs are the reverse of a charge: 80 comes off what is owed on the card,
    // and -80 goes to the expense account.
    EXPECT_EQ(lines[0], (std::pair<int, QString>{card, QStringLiteral("80")}));
    EXPECT_EQ(lines[1], (std::pair<int, QString>{expense, QStringLiteral("-80")}));
}

TEST_F(PurchaseWindowTest, TheToPrintWordTicksToPrintAndWithoutInventoryNoItemTabShows) {
    PrefGetPref()->setInventory(false);
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w);
    ASSERT_TRUE(form(w));
    auto* tabs = dynamic_cast<FOTabSet*>(FormWinGetObj(form(w), PurchObj::kTabs));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->IDToOffset(PurchObj::kItemTab), -1);
    // An object without a widget of its own and one whose widget is hidden both count as not
    // shown.
    for (int16_t id : {PurchObj::kItemTable, int16_t(345), int16_t(341), int16_t(343)}) {
        auto* view = qobject_cast<QWidget*>(FormWinGetObj(form(w), id)->viewer());
        EXPECT_TRUE(!view || !view->isVisible()) << id;
    }
    TEditType& edit = *w->model().edit();
    // Clear Splits on a check without lines changes nothing.
    QTest::mouseClick(widget<QAbstractButton>(w, PurchObj::kClearSplits), Qt::LeftButton);
    turn();
    // The last line's index is 0 when there is just the source line.
    EXPECT_EQ(edit.newT->lastTarg, 0);
    typeInto(line(w, PurchObj::kDocument), QStringLiteral("123"));
    EXPECT_FALSE(edit.newT->targs[0].toPrint);
    // The number field's T key writes the to-print word.
    typeInto(line(w, PurchObj::kDocument), QStringLiteral("T"));
    EXPECT_EQ(edit.newT->targs[0].document, GetIndNSString(5200, 49));
    EXPECT_TRUE(edit.newT->targs[0].toPrint) << edit.newT->targs[0].document.toStdString();
    // The to-print box turns the number into "To Print" and back.
    for (bool toPrint : {false, true}) {
        // The T typed before has left the mark on, so the first click takes it off and the second
        // sets it: false, then true. The number field and object 306 change places with it, one
        // hidden while the other shows.
        QTest::mouseClick(widget<QAbstractButton>(w, 305), Qt::LeftButton);
        turn();
        EXPECT_EQ(edit.newT->targs[0].toPrint, toPrint);
        EXPECT_EQ(FormWinGetObj(form(w), PurchObj::kDocument)->isHidden(), toPrint);
        EXPECT_EQ(FormWinGetObj(form(w), 306)->isHidden(), !toPrint);
    }
}

namespace {

// The order is recorded through the engine, the bill through its window. What is followed is the
// tie between the two: it fills the bill's lines, disables the credit button, stops memorizing,
// leads to the order's window and, after saving, marks the order's line as received.
TEST_F(PurchaseWindowTest, ABillFromEnterBillsReceivesAPurchaseOrderThroughSelectPO) {
    // An order of ten reams.
    const uint32_t order = recordOrder(QStringLiteral("PO-7"), 10);
    ASSERT_GT(order, 0u);
    alerts.answer(0); // no to receiving the open orders when the vendor is chosen
    TransWindowController* w = open(136, TransKind::Bill);
    ASSERT_TRUE(w);
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    auto* selectPO = widget<QAbstractButton>(w, 345);
    ASSERT_TRUE(selectPO);
    EXPECT_TRUE(selectPO->isEnabled());
    // Select Purchase Orders comes up on the bill's vendor: Return ticks the order, then OK.
    ASSERT_TRUE(withModalForm([&] { QTest::mouseClick(selectPO, Qt::LeftButton); },
                              [&](FormWinType* dialog) {
                                  // The dialog's edit record hangs on its reference value. The
                                  // test reads the list through it and makes its changes by keys
                                  // and clicks.
                                  const auto* edit = static_cast<const PoSelEdit*>(FormWinGetRefCon(dialog));
                                  ASSERT_TRUE(edit && FormWinGetObj(dialog, kPoSelListObj));
                                  turn();
                                  ASSERT_EQ(FOTxlGetItemCount(edit->list.txl.get()), 1);
                                  EXPECT_FALSE(FOTxlGetCheck(edit->list.txl.get(), 0));
                                  toggleOrder(dialog, 0);
                                  EXPECT_TRUE(FOTxlGetCheck(edit->list.txl.get(), 0));
                                  click(dialog, kOKButtonID);
                              }));
    turn();
    PeloraTable* items = table(w, PurchObj::kItemTable);
    ASSERT_TRUE(items);
    EXPECT_EQ(line(w, PurchObj::kAmount)->text(), QStringLiteral("45.00"));
    shoot(w, QStringLiteral("purchase-bill-po.png"));
    // Show PO opens the order the tied line receives.
    auto* showPO = widget<QAbstractButton>(w, 343);
    ASSERT_TRUE(showPO);
    ASSERT_TRUE(showPO->isEnabled()) << "a line is tied to an order";
    auto* credit = widget<QAbstractButton>(w, 320);
    ASSERT_TRUE(credit);
    EXPECT_FALSE(credit->isEnabled()) << "a bill received against an order cannot become a credit";
    EXPECT_TRUE(TableColumnIsVisible(items, ItemColumn::kDocument)) << "the purchase-order column";
    // Receiving an order, the bill cannot be memorized.
    alerts.shown.clear();
    // The answer 1 says that the form took the command; the refusal is in the alert, not in the
    // answer.
    EXPECT_EQ(FormWinGetMgr(form(w))->send(kFMMenuCommand, nullptr, 0, 118), 1);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText.isEmpty() ? alerts.shown[0].message
                                                        : alerts.shown[0].informativeText,
              GetIndNSString(2000, 321));
    QTest::mouseClick(showPO, Qt::LeftButton);
    turn();
    TransWindowController* shown = TransWindowController::windowOfKind(doc, TransKind::PurchaseOrder);
    ASSERT_TRUE(shown) << "the order's window opened";
    const TransType* po = shown->formWin() ? FormWinGetData(shown->formWin()).as<TransType>() : nullptr;
    ASSERT_TRUE(po);
    EXPECT_EQ(po->sourceDoc, QStringLiteral("PO-7")) << "the order received";
    // Showing the order brought another window forward, so the bill is shown again before its Save
    // button is clicked.
    w->showWindow();
    turn();
    clickSave(w);
    // The condition on the two ends counts a mirrored pair once, so one bill line tied to one
    // order line gives 1 and not 2.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 15 AND ZMONE < ZMTWO;"))
                  .toStdString(),
              "1");
    // The order is found by its transaction number and its source line is left out, so the single
    // value read is the received mark of the item line, set once all ten reams are on the bill.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT t.ZRECEIVED FROM ZTARGS t JOIN ZMASTERS m ON m.Z_PK = t.ZMASTERMO "
                              "WHERE m.ZRECNUM = %1 AND t.ZISSOURCE = 0;")
                   .arg(order))
            .toStdString(),
        "1")
        << alertTexts().toStdString();
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.0f', ZQTYONHAND) FROM ZITEMS WHERE ZRECNUM = %1;").arg(item)),
        QStringLiteral("10"));
}

} // namespace

namespace {

// Select PO on a bill without a payee: the dialog starts with no vendor and no orders; the vendor chosen
// there lists its open orders, and OK brings the ticked one onto the bill, which takes the vendor. Chosen
// again with the other order ticked instead, the bill's lines are that order's. Recorded, a fresh read
// finds the bill tied to that order only.
TEST_F(PurchaseWindowTest, SelectPOWithoutAPayeeTakesTheVendorChosenAndItsTickedOrdersOnly) {
    // Different quantities tell the two orders apart by amount alone: ten reams are 45.00 and four
    // are 18.00, while both on the bill would be 63.00.
    const uint32_t first = recordOrder(QStringLiteral("PO-7"), 10);
    const uint32_t second = recordOrder(QStringLiteral("PO-8"), 4);
    ASSERT_TRUE(first > 0 && second > 0);
    TransWindowController* w = open(136, TransKind::Bill);
    ASSERT_TRUE(w && form(w));
    auto* selectPO = widget<QAbstractButton>(w, 345);
    ASSERT_TRUE(selectPO && selectPO->isEnabled());
    auto connection = store::TFCoreDataAccessHelper::newEditConnection();
    // The dialog's row of an order, -1 when it is not listed.
    const auto rowOf = [&](const PoSelEdit& edit, uint32_t order) {
        // The list's rows carry the record number of an order's line, not of the order, so each is
        // turned into its transaction number before the comparison. Looking the row up this way
        // keeps the test independent of how the dialog sorts.
        for (int32_t row = 0; row < FOTxlGetItemCount(edit.list.txl.get()); ++row)
            if (TargNumToMasterNum(*connection, uint32_t(FOTxlGetRecNum(edit.list.txl.get(), row))) == order)
                return row;
        return -1;
    };
    ASSERT_TRUE(withModalForm([&] { QTest::mouseClick(selectPO, Qt::LeftButton); },
                              [&](FormWinType* dialog) {
                                  const auto* edit = static_cast<const PoSelEdit*>(FormWinGetRefCon(dialog));
                                  ASSERT_TRUE(edit);
                                  turn();
                                  EXPECT_EQ(FOTxlGetItemCount(edit->list.txl.get()), 0) << "no vendor yet";
                                  type(dialog, kPoSelVendorObj, QStringLiteral("Acme Paper Supply"));
                                  turn();
                                  ASSERT_EQ(FOTxlGetItemCount(edit->list.txl.get()), 2);
                                  const int32_t row = rowOf(*edit, second);
                                  ASSERT_GE(row, 0);
                                  toggleOrder(dialog, row);
                                  EXPECT_TRUE(FOTxlGetCheck(edit->list.txl.get(), row));
                                  const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
                                  if (!dir.isEmpty()) {
                                      QDir().mkpath(dir);
                                      EXPECT_TRUE(testsupport::SaveScreenshot(
                                          qobject_cast<QWidget*>(FormWinGetWindow(dialog)), {},
                                          dir + QStringLiteral("/select-purchase-orders-from-bill.png"),
                                          true));
                                  }
                                  click(dialog, kOKButtonID);
                              }));
    turn();
    EXPECT_EQ(line(w, PurchObj::kPayee)->text(), QStringLiteral("Acme Paper Supply"));
    EXPECT_EQ(line(w, PurchObj::kAmount)->text(), QStringLiteral("18.00")) << "PO-8's four reams";

    ASSERT_TRUE(withModalForm([&] { QTest::mouseClick(selectPO, Qt::LeftButton); },
                              [&](FormWinType* dialog) {
                                  const auto* edit = static_cast<const PoSelEdit*>(FormWinGetRefCon(dialog));
                                  ASSERT_TRUE(edit);
                                  turn();
                                  // The dialog opens with the earlier choice still ticked. Both
                                  // rows are found before either is toggled; then the first choice
                                  // is unticked and the other ticked, so OK must replace the
                                  // bill's lines and not add to them: 45.00, not 63.00.
                                  const int32_t was = rowOf(*edit, second), other = rowOf(*edit, first);
                                  ASSERT_TRUE(was >= 0 && other >= 0);
                                  EXPECT_TRUE(FOTxlGetCheck(edit->list.txl.get(), was)) << "chosen before";
                                  EXPECT_FALSE(FOTxlGetCheck(edit->list.txl.get(), other));
                                  toggleOrder(dialog, was);
                                  toggleOrder(dialog, other);
                                  click(dialog, kOKButtonID);
                              }));
    turn();
    EXPECT_EQ(line(w, PurchObj::kAmount)->text(), QStringLiteral("45.00")) << "PO-7's ten reams only";
    clickSave(w);
    // Counts the purchase-order ties of one order, at whichever end of the link its number is
    // stored.
    const auto ties = [&](uint32_t order) {
        // A link is stored from both of its ends.
        return sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 15 AND ZMONE < ZMTWO "
                                     "AND (ZMONE = %1 OR ZMTWO = %1);")
                          .arg(order));
    };
    EXPECT_EQ(ties(first).toStdString(), "1") << alertTexts().toStdString();
    EXPECT_EQ(ties(second).toStdString(), "0");
}

} // namespace

// A window made larger with its side panes closed: on each form the tab set and its tables take the room,
// the buttons to the right of the tab set keep to its right edge, Select PO to its foot and Receive All and
// Show PO to its corner; the check's number, to-print box and date keep to the right edge; the payee, the
// amount, the memo and Clear Splits stay.
TEST_F(PurchaseWindowTest, ResizingTheWindowGrowsTheTablesAndKeepsTheButtonsAtTheirEdges) {
    // For each form, the object numbers by how they should move when the tab set grows by dx and
    // dy: right by (dx, 0), down by (0, dy), corner by (dx, dy), fixed not at all. The check has
    // more objects that move right than the other two, among them its date, which stays put on the
    // card and bill forms.
    const struct Form {
        int32_t command;
        TransKind kind;
        std::vector<int16_t> right, down, corner, fixed;
    } forms[] = {
        {138,
         TransKind::Check,
         {54, PurchObj::kRecalc, 413, 305, 306, PurchObj::kDocument, PurchObj::kDate},
         {345},
         {341, 343},
         {PurchObj::kPayee, PurchObj::kAmount, PurchObj::kMemo, PurchObj::kClearSplits}},
        {139,
         TransKind::CreditCard,
         {54, PurchObj::kRecalc},
         {345},
         {341, 343},
         {PurchObj::kPayee, PurchObj::kAmount, PurchObj::kDate, PurchObj::kClearSplits}},
        {136,
         TransKind::Bill,
         {54, PurchObj::kRecalc},
         {345},
         {341, 343},
         {PurchObj::kPayee, PurchObj::kAmount, PurchObj::kDate, PurchObj::kClearSplits}},
    };
    // The credit card form is opened in the loop, and no card account comes with the fixture.
    ASSERT_GT(addAccount("Visa", 6), 0);
    for (const Form& f : forms) {
        SCOPED_TRACE(f.command);
        TransWindowController* w = open(f.command, f.kind);
        ASSERT_TRUE(w);
        FormWinType* win = form(w);
        ASSERT_TRUE(win);
        const auto rectOf = [win](int16_t id) {
            FormObj* o = FormWinGetObj(win, id);
            return o ? o->rect() : QRectF();
        };
        std::map<int16_t, QRectF> before;
        for (const auto* ids : {&f.right, &f.down, &f.corner, &f.fixed})
            for (int16_t id : *ids)
                before[id] = rectOf(id);
        for (int16_t id : {PurchObj::kTabs, PurchObj::kExpenseTable, PurchObj::kItemTable})
            before[id] = rectOf(id);
        // The larger window gives its room to the form once the list and details are closed.
        if (w->listPaneOpen())
            w->toggleListView();
        if (w->detailPaneOpen())
            w->toggleDetailView();
        // The panes close with an animation that changes the room left for the form, so the window
        // is resized after it has ended.
        ASSERT_TRUE(QTest::qWaitFor([w] { return !w->paneAnimationRunning(); }, 10000));
        w->widget()->resize(w->widget()->width() + 160, w->widget()->height() + 90);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return rectOf(PurchObj::kTabs).width() > before[PurchObj::kTabs].width() &&
                       rectOf(PurchObj::kTabs).height() > before[PurchObj::kTabs].height();
            },
            10000));
        // The growth is measured on the tab set and not taken as 160 by 90, so the objects are
        // compared with one another and not with the window's own size.
        const double dx = rectOf(PurchObj::kTabs).width() - before[PurchObj::kTabs].width();
        const double dy = rectOf(PurchObj::kTabs).height() - before[PurchObj::kTabs].height();
        for (int16_t id : {PurchObj::kExpenseTable, PurchObj::kItemTable}) {
            // Both tables are checked though they belong to different tabs: the one behind has to
            // grow as well, or it would have the old size when its tab is chosen.
            EXPECT_EQ(rectOf(id).size() - before[id].size(), QSizeF(dx, dy)) << id;
            EXPECT_EQ(rectOf(id).topLeft(), before[id].topLeft()) << id;
        }
        const auto expectMoved = [&](const std::vector<int16_t>& ids, QPointF by) {
            for (int16_t id : ids) {
                EXPECT_EQ(rectOf(id).topLeft() - before[id].topLeft(), by) << id;
                EXPECT_EQ(rectOf(id).size(), before[id].size()) << id;
            }
        };
        expectMoved(f.right, {dx, 0});
        expectMoved(f.down, {0, dy});
        expectMoved(f.corner, {dx, dy});
        expectMoved(f.fixed, {0, 0});
        // Nothing that moved right lands on the tab set.
        for (int16_t id : f.right) {
            // Objects whose top lies above the tab set may share its horizontal range without
            // touching it; the comparison is for those level with its top or lower.
            if (rectOf(id).top() >= rectOf(PurchObj::kTabs).top()) {
                EXPECT_GE(rectOf(id).left(), rectOf(PurchObj::kTabs).right()) << id;
            }
        }
        w->widget()->close();
        turn();
    }
}

// A user who may not see the bank account sees no balance of it on the check; with the right back the
// balance shows again.
TEST_F(PurchaseWindowTest, TheBalanceShowsOnlyToAUserWhoMaySeeTheAccount) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    auto* balance = widget<QLabel>(w, 332);
    ASSERT_TRUE(balance);
    ASSERT_TRUE(balance->isVisible());
    UsersMgr& users = UsersMgr::sharedInstance();
    const RightsTable saved = users.rightsTable();
    // Everything but the bank account.
    RoleRights limited;
    // Rights are granted by area and entry number. In these areas the numbers 0 to 399 are granted
    // in bulk; for accounts the four besides the bank are named one by one, so the bank is the one
    // of the fixture's accounts left out.
    for (int area : {int(RightArea::TransactionView), int(RightArea::EdList), int(RightArea::Report),
                     int(RightArea::MemorizedTransaction), int(RightArea::TransactionAction)})
        for (int64_t id = 0; id < 400; ++id)
            limited.grants.insert({area, id});
    for (int16_t a : {expense, payables, asset, cogs})
        limited.grants.insert({int(RightArea::Account), a});
    RightsTable table;
    // The limited grants go in under the administrator's role, which changes what the current user
    // may see without a new login.
    table.setRole(kAdminRoleType, limited);
    users.setRightsTable(table);
    // The form decides again whether to show the balance when it hears that an account's balance
    // changed, so the notice is sent after the rights are altered. The last argument is the
    // account it concerns.
    NotifyAll(true, NOTIFY_ACCNTBALCHANGED, NoticeValue(), int32_t(bank));
    turn();
    EXPECT_FALSE(balance->isVisible());
    EXPECT_FALSE(widget<QLabel>(w, 331)->isVisible());
    // The saved table goes back as a whole: the users manager is a shared instance and would carry
    // the limits into later tests.
    users.setRightsTable(saved);
    NotifyAll(true, NOTIFY_ACCNTBALCHANGED, NoticeValue(), int32_t(bank));
    turn();
    EXPECT_TRUE(balance->isVisible());
}

// Notices the check form follows: a payee deleted elsewhere leaves the form; the class column follows the
// class setting.
TEST_F(PurchaseWindowTest, TheCheckFollowsADeletedPayeeAndTheClassSetting) {
    Name other(1);
    other.type = 1;
    other.name = QStringLiteral("Brief Vendor");
    const int16_t brief = write(EdListTypeToList(kNamesListID), 2, other);
    ASSERT_GT(brief, 0);
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Brief Vendor"));
    // The buffer is watched as well as the field: after the deletion the payee's number must be 0,
    // or the check would still hold the number of an entry that has left the list.
    TEditType* edit = TEditFormToTEdit(form(w));
    ASSERT_TRUE(edit);
    ASSERT_EQ(edit->newT->targs[0].name, brief);
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    ASSERT_TRUE(EdListDeleteElement(c.get(), EdListTypeToList(kNamesListID), 2, brief));
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    EXPECT_EQ(edit->newT->targs[0].name, 0);
    EXPECT_EQ(line(w, PurchObj::kPayee)->text(), QString());

    PeloraTable* expenses = table(w, PurchObj::kExpenseTable);
    ASSERT_TRUE(expenses);
    // The test works from whatever the class setting is, flips it and puts it back at the end. The
    // notice sent after the flip is what tells the open form to look at its columns again.
    const bool classes = PrefGetPref()->useClasses();
    EXPECT_EQ(TableColumnIsVisible(expenses, ExpenseColumn::kClass), classes);
    PrefGetPref()->setUseClasses(!classes);
    NotifyAll(true, NOTIFY_PREFSCHANGED);
    turn();
    EXPECT_EQ(TableColumnIsVisible(expenses, ExpenseColumn::kClass), !classes);
    PrefGetPref()->setUseClasses(classes);
}

// Print Checks from the check form opens the checks waiting to print; Go to Register opens the register of
// the line's account.
TEST_F(PurchaseWindowTest, TheCheckFormsPrintChecksAndGoToRegisterCommands) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    FormMgr* fm = FormWinGetMgr(form(w));
    EXPECT_EQ(fm->send(kFMMenuCommand, nullptr, 0, 158), 1);
    turn();
    PrintChecksWindow* checks = PrintChecksWindow::openWindow();
    ASSERT_TRUE(checks);
    // Closed without printing, so that it does not stand in the way of the typing that follows.
    checks->reject();
    turn();

    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("40.00"));
    // The line gets the inventory account, whose register nothing else here opens, so the register
    // found afterwards belongs to the line and not to the bank.
    typeCell(table(w, PurchObj::kExpenseTable), 0, 0, QStringLiteral("Inventory Asset"));
    clickSave(w);
    // One check has been saved, so the query gives a single number; text that is no number would
    // become 0 and fail the next check.
    const uint32_t check =
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON "
                              "t.ZMASTERMO = m.Z_PK WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 3;"))
            .toUInt();
    ASSERT_GT(check, 0u);
    EditTrans(check, 0, 3, nullptr, 0, 0, nullptr);
    turn();
    // The window is looked up again after the transaction is opened for editing, as the earlier
    // pointer need not be the one that shows it.
    w = TransWindowController::windowOfKind(doc, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    ASSERT_EQ(TEditFormToTEdit(form(w))->newT->targs[1].accnt, asset);
    // The register must be closed before the command, so that finding it open afterwards says
    // something about the command.
    ASSERT_FALSE(RegAccntIsOpen(asset));
    EXPECT_EQ(FormWinGetMgr(form(w))->send(kFMMenuCommand, nullptr, 0, 910), 1);
    turn();
    EXPECT_TRUE(RegAccntIsOpen(asset)) << alertTexts().toStdString();
}

// A stored paycheck opens on the check form as a paycheck: its title, none of the check's tables, its
// figures from payroll, and the paycheck detail through payroll (answered here by a fake).
TEST_F(PurchaseWindowTest, AStoredPaycheckShowsThroughPayroll) {
    Name employee(2);
    employee.type = 2;
    employee.name = QStringLiteral("Dana Park");
    const int16_t dana = write(EdListTypeToList(kNamesListID), 0, employee);
    ASSERT_GT(dana, 0);
    uint32_t paycheck = 0;
    {
        // The paycheck is written by the engine in a store transaction of its own, and the
        // connection is gone at the end of the block, before a window reads the record.
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 20;
        TransType& t = *e->newT;
        t.date = DateType(2, 1, 126);
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = bank;
        t.targs[0].name = dana;
        t.targs[0].amount = DollarType(250, 0, false);
        t.targs[0].document = QStringLiteral("1001");
        t.targs[1].accnt = expense;
        t.targs[1].amount = DollarType(250, 0, true);
        t.numAccntTargs = 1;
        ASSERT_TRUE(store::BeginTransaction(*connection));
        const int32_t master = RecordTrans(*connection, *e, false);
        ASSERT_GT(master, 0);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        paycheck = uint32_t(master);
    }
    turn();
    int summaries = 0, reviews = 0;
    // Payroll's part: it counts the calls and puts 250.00 into element 4 of the totals, which the
    // form shows in object 359. Both functions refer to local counters, so the hooks are emptied
    // at the end of the test.
    PurchPayrollHooks().calculatePaycheckSummary = [&summaries](TEditType& e) {
        ++summaries;
        e.newT->payTotals[4] = DollarType(250, 0, true); // earnings
    };
    PurchPayrollHooks().reviewPaycheck = [&reviews](FormWinType*, TEditType&) {
        ++reviews;
        return true;
    };
    EditTrans(paycheck, 0, 20, nullptr, 0, 0, nullptr);
    turn();
    TransWindowController* w = TransWindowController::windowOfKind(doc, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    TEditType* edit = TEditFormToTEdit(form(w));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->view, 20);
    EXPECT_GT(summaries, 0);
    FormObj* tabs = FormWinGetObj(form(w), PurchObj::kTabs);
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(tabs->isHidden()) << "a paycheck shows none of the check's tables";
    EXPECT_TRUE(FormWinGetObj(form(w), PurchObj::kLiabilityTabs)->isHidden());
    EXPECT_FALSE(FormWinGetObj(form(w), PurchObj::kPaycheckSummary)->isHidden());
    auto* earnings = widget<QLabel>(w, 359);
    ASSERT_TRUE(earnings);
    EXPECT_EQ(earnings->text(), QStringLiteral("250.00"));
    auto* net = widget<QLabel>(w, 373);
    ASSERT_TRUE(net);
    EXPECT_EQ(net->text(), QStringLiteral("250.00"));
    // The command of object 374 is sent straight to the form. The answer is 0, so the counter is
    // what shows that the review ran.
    EXPECT_EQ(FormWinGetMgr(form(w))->send(kFMObjCommand, nullptr, 374), 0);
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(FormWinGetMgr(form(w))->send(kFMMenuCommand, nullptr, 0, 910), 0)
        << "no register for a paycheck";
    // What follows a paycheck is a check.
    edit->restartRecNum = 0;
    // The restart replaces what the form edits, so the view is asked for through the form again
    // and not through the earlier pointer. The tab set is the same object as before and must have
    // come out of hiding.
    ASSERT_TRUE(FormWinRestart(form(w), -3));
    EXPECT_EQ(TEditFormToTEdit(form(w))->view, 3);
    EXPECT_TRUE(FormWinGetObj(form(w), PurchObj::kPaycheckSummary)->isHidden());
    EXPECT_FALSE(tabs->isHidden());
    PurchPayrollHooks() = {};
}

// The add-to-calendar box of the check and bill forms is open to the one user of a company and marks the
// transaction's source line; the check form's Format button opens the preferences.
TEST_F(PurchaseWindowTest, TheAddToCalendarBoxMarksTheSourceLine) {
    // The same steps run on both forms, since both have the box as object 695. The mark is read
    // from the source line in the buffer before and after the click; nothing is saved.
    for (const auto& [command, kind] : {std::pair{138, TransKind::Check}, {136, TransKind::Bill}}) {
        TransWindowController* w = open(command, kind);
        ASSERT_TRUE(w && form(w)) << command;
        FormObj* box = FormWinGetObj(form(w), 695);
        ASSERT_TRUE(box) << command;
        EXPECT_TRUE(box->isEnabled());
        TEditType& edit = *w->model().edit();
        EXPECT_FALSE(edit.newT->targs[0].addToiCal);
        QTest::mouseClick(widget<QAbstractButton>(w, 695), Qt::LeftButton);
        turn();
        EXPECT_TRUE(edit.newT->targs[0].addToiCal) << command;
    }
    // The check form's Format button opens the check format's preferences.
    TransWindowController* w = TransWindowController::windowOfKind(doc, TransKind::Check);
    ASSERT_TRUE(w && widget<QAbstractButton>(w, 398));
    EXPECT_FALSE(AlreadyOpenPrefsController());
    QTest::mouseClick(widget<QAbstractButton>(w, 398), Qt::LeftButton);
    turn();
    EXPECT_TRUE(AlreadyOpenPrefsController());
}

// The form's own Next and Previous (the window's Save goes its own way): with nothing to step to they
// only sound; typed entries are saved first.
TEST_F(PurchaseWindowTest, TheFormsNextAndPreviousSoundWithNothingToStepTo) {
    // The recorder takes the place of the real audio and is shared with the alert code, so its
    // list can still be read here. Setting the audio to null at the end takes the recorder out of
    // use.
    auto sounds = std::make_shared<testsupport::RecordedSounds>();
    TFAlerts::setAudio(sounds);
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    // Sends the command of the form's own button, 54 for next and 55 for previous, and returns the
    // form's answer after the events have run. On the untouched check the answer is 0 and a sound
    // is played; with an amount typed the answers are negative and the count of sounds stays at
    // two.
    const auto step = [&](int16_t id) {
        const FormWord answer = form(w)->send(kFMObjCommand, nullptr, id, 0, 0, 0);
        turn(); // the sound plays on the next turn
        return answer;
    };
    EXPECT_EQ(step(54), 0);
    EXPECT_EQ(step(55), 0);
    EXPECT_EQ(sounds->played.size(), 2);
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("12.00"));
    EXPECT_EQ(step(54), -0x20004) << "save, then a new check";
    EXPECT_EQ(step(55), -0x30004);
    EXPECT_EQ(sounds->played.size(), 2);
    TFAlerts::setAudio(nullptr);
}

// A stored check the company's calendar reminds of opens with its box ticked and counts as unchanged;
// saved with the box cleared, its event leaves the calendar, and another login's entry stays.
TEST_F(PurchaseWindowTest, AStoredCheckTheCalendarHoldsOpensMarkedAndClearedLosesItsReminder) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("50.00"));
    typeCell(table(w, PurchObj::kExpenseTable), 0, 0, QStringLiteral("Office Supplies"));
    clickSave(w);
    ASSERT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    // Two numbers are needed: the record number opens the check for editing, and the transaction
    // number is the one the calendar entries use. They are joined with a space in the query and
    // split again, so an empty answer would give one part and fail the size check.
    const QStringList stored =
        sqlite(QStringLiteral("SELECT m.ZRECNUM || ' ' || m.ZTRANSNUM FROM ZMASTERS m JOIN ZTARGS t ON "
                              "t.ZMASTERMO = m.Z_PK WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 3;"))
            .split(QLatin1Char(' '));
    ASSERT_EQ(stored.size(), 2);
    // Closed here, so that opening the check later reads it from the store with its calendar entry
    // in place.
    w->widget()->close();
    turn();
    // The company's calendar reminds of the check for the current login; another login has an entry for
    // the same number.
    ASSERT_NE(sdkcal::iCalMgr(), nullptr);
    ASSERT_TRUE(sdkcal::iCalMgr()->handleICalForTransaction(
        {{QStringLiteral("eventType"), sdkcal::kEventRecorded},
         {QStringLiteral("transNum"), stored[1].toInt()},
         {QStringLiteral("eventTitle"), QStringLiteral("Check:Acme Paper Supply")},
         {QStringLiteral("reminderDate"), QDateTime(QDate(2027, 1, 20), QTime(0, 0), QTimeZone::utc())},
         {QStringLiteral("occurrences"), 1},
         {QStringLiteral("frequency"), 15}}));
    store::Context& context = *doc->managedObjectContext();
    for (const QString& userName : {QStringLiteral("other")}) {
        // An entry for the same transaction under another user name: clearing the box must leave
        // it alone, so the removal has to go by user and not by number only.
        store::ObjectPtr entry = context.insert(QStringLiteral("iCalSettings"));
        entry->setValue(u"userName", userName);
        entry->setValue(u"eventType", 101);
        entry->setValue(u"eventRecNum", stored[1].toInt());
        entry->setValue(u"eventUUID", QStringLiteral("E-") + userName);
    }
    ASSERT_TRUE(context.save());
    const QString calendar = sdkcal::iCalMgr()->mainCalendarUUID();
    // The entry made for the current login is the one that does not belong to other; its event id
    // leads to the event in the calendar store.
    const QString uid =
        sqlite(QStringLiteral("SELECT ZEVENTUUID FROM ZICALSETTINGS WHERE ZUSERNAME != 'other';"));
    ASSERT_TRUE(platform::CalendarStore::shared().item(calendar, uid));

    EditTrans(stored[0].toUInt(), 0, 3, nullptr, 0, 0, nullptr);
    turn();
    w = TransWindowController::windowOfKind(doc, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    TEditType& edit = *TEditFormToTEdit(form(w));
    // Zero is the mode of a new transaction, so another value shows that the stored check is the
    // one being edited.
    ASSERT_NE(edit.recMode, 0);
    auto* box = widget<QAbstractButton>(w, 695);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(edit.newT->targs[0].addToiCal);
    EXPECT_FALSE(TEditHasChanged(edit)) << "the mark as read is no change";

    QTest::mouseClick(box, Qt::LeftButton);
    turn();
    EXPECT_FALSE(edit.newT->targs[0].addToiCal);
    clickSave(w);
    turn();
    // Saving a changed stored transaction asks first. One alert shows both that the cleared box
    // counted as a change and that nothing else was raised.
    ASSERT_EQ(alerts.shown.size(), 1) << "the cleared box is a change to save";
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Save changes"));
    // Three places have to agree: the event itself, the calendar manager's answer for this login,
    // and the stored entries.
    EXPECT_FALSE(platform::CalendarStore::shared().item(calendar, uid)) << "the event left the calendar";
    EXPECT_FALSE(sdkcal::iCalMgr()->getIsAlreadyIniCal(sdkcal::kEventRecorded, stored[1].toInt()));
    // Only another login's entry is left.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZUSERNAME FROM ZICALSETTINGS;")), QStringLiteral("other"));
}

namespace {

// Goes by the object's own hidden mark in the form; an object that does not exist counts as not
// shown.
bool shown(FormWinType* form, int16_t id) {
    FormObj* o = FormWinGetObj(form, id);
    return o && !o->isHidden();
}

// Payroll's payroll-liability lines as far as the check form needs them: the lines after the expense
// lines, each a payroll item and an amount.
FormWord fakeLiabilityLines(PeloraTable* table, int16_t message, FormWord row, FormWord data,
                            FormWinType* form, TEditType& edit) {
    TransType& t = *edit.newT;
    const int16_t first = int16_t(PurchTblExpenseCount(t) + 1);
    const int16_t count = PurchTblItemCount(t);
    const auto rowOf = [data] { return PurchTblRowOf(data); };
    switch (message) {
    case TableMsg::kBuild:
        // Each column number is tied to a member of the row record, which lets the grid move
        // values between its cells and the record.
        return TableSetOffsets(
            table, int32_t(row),
            {{69, FODataBinder::dataBinderWithData(&TEditTable::item, QStringLiteral("item"))},
             {11, FODataBinder::dataBinderWithData(&TEditTable::debit, QStringLiteral("debit"))},
             {79, FODataBinder::dataBinderWithData(&TEditTable::memo, QStringLiteral("memo"))},
             {17, FODataBinder::dataBinderWithData(&TEditTable::clas, QStringLiteral("clas"))}});
    case TableMsg::kRowCount:
        return count;
    case TableMsg::kReadRow:
        // A row outside the range has no line behind it, so the record is left as it is and the
        // answer is the same as for a filled row.
        if (TEditTable* r = rowOf(); r && row >= 0 && row < count) {
            r->item = t.targs[size_t(first + row)].payItem;
            r->debit = t.targs[size_t(first + row)].amount;
        }
        return TableMsg::kRowHasBlankCells;
    case TableMsg::kStoreRow:
        if (const TEditTable* r = rowOf(); r && row >= 0 && row < count)
            t.targs[size_t(first + row)].amount = r->debit;
        return 0;
    case TableMsg::kAddRows:
    case TableMsg::kInsertRows:
        // A row past the end is cut to the line count, so new lines go after the last one: with
        // one line and row 5, the insertion point is first + 1. data is the number of lines to
        // insert. The item count grows by the same number, and the form is handed the transaction
        // again after its lines have changed.
        if (!t.InsertTargs(int16_t(first + std::min<FormWord>(row, count)), int16_t(data)))
            return 0;
        t.numItemTargs = uint16_t(t.numItemTargs + data);
        FormWinSetData(form, FormDataRef::of(edit.newT.get()));
        return 1;
    default:
        return 0;
    }
}

} // namespace

// A liability check shows its own tab set and through date instead of the check's tables; the amount
// typed goes to a balancing payroll-liability line. Recorded, it is followed by a new liability check;
// a stored one opened alone, or a paycheck, is followed by a plain check.
TEST_F(PurchaseWindowTest, ALiabilityCheckBalancesOnItsLiabilityLineAndIsFollowedByAnother) {
    const int16_t liabilities = addAccount("Payroll Liabilities", 7);
    ASSERT_GT(liabilities, 0);
    PurchPayrollHooks().liabilityTable = fakeLiabilityLines;
    // This fake knows payroll item 7 alone, the one given to the line further down; other items
    // get 0, which is no account.
    PurchPayrollHooks().findLiabilityAccount = [liabilities](int16_t payItem) {
        return payItem == 7 ? liabilities : int16_t(0);
    };
    // Record number 0 opens a new transaction, and view 21 makes it a liability check in the check
    // window.
    EditTrans(0, 0, 21, nullptr, 0, 0, nullptr);
    turn();
    TransWindowController* w = TransWindowController::windowOfKind(doc, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    TEditType* edit = TEditFormToTEdit(form(w));
    ASSERT_TRUE(edit);
    ASSERT_EQ(edit->view, 21);
    for (int16_t id : {PurchObj::kLiabilityTabs, PurchObj::kThroughDate, int16_t(387), PurchObj::kRecalc})
        EXPECT_TRUE(shown(form(w), id)) << id;
    for (int16_t id : {PurchObj::kTabs, PurchObj::kPaycheckSummary, PurchObj::kPaycheckDetail, int16_t(342)})
        EXPECT_FALSE(shown(form(w), id)) << id;
    auto* tabs = dynamic_cast<FOTabSet*>(FormWinGetObj(form(w), PurchObj::kLiabilityTabs));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->activeTab(), PurchObj::kLiabilityItemTab);

    typeInto(line(w, PurchObj::kAmount), QStringLiteral("300.00"));
    TransType& t = *edit->newT;
    // The typed amount must land in the payroll lines and not in the expense lines, so both counts
    // are checked: none there, one here.
    ASSERT_EQ(t.numAccntTargs, 0);
    ASSERT_EQ(t.numItemTargs, 1) << "the amount opened a payroll-liability line";
    EXPECT_EQ(BalCompare(t.targs[1].amount, DollarType(300, 0, true)), 0);
    ASSERT_TRUE(table(w, PurchObj::kLiabilityTable));
    EXPECT_EQ(table(w, PurchObj::kLiabilityTable)->rows(), 1);
    // Payroll names the line's item and its liability account.
    t.targs[1].payItem = 7;
    t.targs[1].hasPayItem = true;
    // The fake's grid has no account column, so the account that the stored line is expected to
    // have is put into the buffer directly.
    t.targs[1].accnt = liabilities;

    clickSave(w);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    const auto lines = storedLines(21);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<int, QString>{bank, QStringLiteral("-300")}));
    EXPECT_EQ(lines[1], (std::pair<int, QString>{liabilities, QStringLiteral("300")}));
    // Saving starts the next transaction, so the buffer is asked for again. View 21 with record
    // mode 0 means a new liability check, not the one just stored.
    edit = TEditFormToTEdit(form(w));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->view, 21) << "the next new check is a liability check";
    EXPECT_EQ(edit->recMode, 0);
    EXPECT_TRUE(shown(form(w), PurchObj::kLiabilityTabs));
    const uint32_t stored =
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON "
                              "t.ZMASTERMO = m.Z_PK WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 21;"))
            .toUInt();
    ASSERT_GT(stored, 0u);
    w->widget()->close();
    turn();

    // The stored liability check in a window of its own: what follows it is a check.
    EditTrans(stored, 0, 21, nullptr, 0, 0, nullptr);
    turn();
    w = TransWindowController::windowOfKind(doc, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    edit = TEditFormToTEdit(form(w));
    ASSERT_TRUE(edit && edit->view == 21 && edit->recMode != 0);
    EXPECT_EQ(table(w, PurchObj::kLiabilityTable)->rows(), 1);
    // Go To Register on the liability tab follows the line's payroll item.
    ASSERT_FALSE(RegAccntIsOpen(liabilities));
    EXPECT_EQ(FormWinGetMgr(form(w))->send(kFMMenuCommand, nullptr, 0, 910), 1);
    turn();
    EXPECT_TRUE(RegAccntIsOpen(liabilities)) << alertTexts().toStdString();
    edit->restartRecNum = 0;
    ASSERT_TRUE(FormWinRestart(form(w), -3));
    edit = TEditFormToTEdit(form(w));
    EXPECT_EQ(edit->view, 3);
    EXPECT_TRUE(shown(form(w), PurchObj::kTabs));
    EXPECT_FALSE(shown(form(w), PurchObj::kLiabilityTabs));
    EXPECT_FALSE(shown(form(w), PurchObj::kThroughDate));
    // The hooks are global, and one of them holds this company's account number, so they are
    // emptied for later tests.
    PurchPayrollHooks() = {};
}

// A bill opened by Edit Transaction and closed: a list entry saved afterwards reaches no part of it.
TEST_F(PurchaseWindowTest, ABillOpenedByEditTransactionAndClosedHearsNoLaterListSave) {
    TransWindowController* w = open(136, TransKind::Bill);
    ASSERT_TRUE(w && form(w));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("40.00"));
    typeCell(table(w, PurchObj::kExpenseTable), 0, 0, QStringLiteral("Office Supplies"));
    clickSave(w);
    alerts.shown.clear();
    const uint32_t bill =
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON "
                              "t.ZMASTERMO = m.Z_PK WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 9;"))
            .toUInt();
    ASSERT_GT(bill, 0u);
    // Pass 0 opens the bill in the window that is still open and closes it by its close box.
    // Passes 1 and 2 first close and delete an open bill window, so the bill gets a new one, which
    // is then closed by its controller or by its close box.
    for (const int way : {0, 1, 2}) {
        const bool byController = way == 1;
        SCOPED_TRACE(way == 0       ? "into the open window"
                     : byController ? "closed by its controller"
                                    : "closed by its close box");
        if (QPointer<TransWindowController> open = TransWindowController::windowOfKind(doc, TransKind::Bill);
            open && way != 0) {
            open->close();
            // Qt deletes such objects through a posted event, which an ordinary round of event
            // processing may leave waiting. Sending the deferred deletes by hand destroys the
            // window now.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            turn();
        }
        EditTrans(bill, 0, 9, nullptr, 0, 0, nullptr);
        turn();
        QPointer<TransWindowController> edited = TransWindowController::windowOfKind(doc, TransKind::Bill);
        ASSERT_TRUE(edited && form(edited));
        if (byController)
            edited->close();
        else
            edited->widget()->close();
        turn();
        Name n(1);
        n.type = 1;
        n.name = QStringLiteral("Vendor %1").arg(way);
        // The two saves tell whoever still listens to the lists. The closed window may not have
        // been destroyed yet, so a part of it that went on listening after the close would be
        // reached here.
        EXPECT_GT(write(EdListTypeToList(kNamesListID), 2, n), 0);
        Accnt a;
        a.name = QStringLiteral("Expense %1").arg(way);
        a.type = 12;
        EXPECT_GT(write(gpAccntList(), 0, a), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        turn();
        // The guarded pointer turns null once the window object is destroyed, so this checks the
        // deletion and not just the closing.
        EXPECT_FALSE(edited);
    }
}

// A stored check shown in Write Checks and changed by another connection: the form shows it as stored
// now, not as it was read.
TEST_F(PurchaseWindowTest, AShownCheckChangedElsewhereIsShownAsStoredNow) {
    TransWindowController* w = open(138, TransKind::Check);
    ASSERT_TRUE(w && form(w));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("25.00"));
    typeCell(table(w, PurchObj::kExpenseTable), 0, 0, QStringLiteral("Office Supplies"));
    typeInto(line(w, PurchObj::kMemo), QStringLiteral("Paper"));
    clickSave(w);
    ASSERT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    const uint32_t master =
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON "
                              "t.ZMASTERMO = m.Z_PK WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 3;"))
            .toUInt();
    ASSERT_GT(master, 0u);
    EditTrans(master, 0, 3, nullptr, 0, 0, nullptr);
    turn();
    ASSERT_EQ(line(w, PurchObj::kMemo)->text(), QStringLiteral("Paper"));

    auto other = store::TFCoreDataAccessHelper::newEditConnection();
    auto e = NewTEditType();
    // The second editor reads the stored check into newT and copies it to oldT, so the two differ
    // in the memo alone, Paper against Toner. Record mode 1 marks an existing transaction, and the
    // record number must not change.
    ASSERT_EQ(ReadTrans(*other, master, *e->newT, false), 1);
    *e->oldT = *e->newT;
    e->recMode = 1;
    e->view = e->oldView = 3;
    e->newT->targs[0].memo = QStringLiteral("Toner");
    ASSERT_TRUE(store::BeginTransaction(*other));
    ASSERT_GT(RecordTrans(*other, *e, false), 0);
    ASSERT_TRUE(TransEndStoreTransaction(*other, true));
    turn();
    turn();
    // Same record number, new memo, no alert: the form has taken up the stored check again without
    // moving to another one or asking a question.
    EXPECT_EQ(FormWinGetRecNo(form(w)), master);
    EXPECT_EQ(line(w, PurchObj::kMemo)->text(), QStringLiteral("Toner"));
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
}

// A transaction window closed by its close box or by its controller (as its form's own close does) and
// then deleted takes its form and the form's tables down while the window's buffer still lives.
TEST_F(PurchaseWindowTest, AClosedTransactionWindowGoesWithItsFormBeforeItsBuffer) {
    // Purchase, sales, order and journal windows share one controller class, so each of the eight
    // kinds goes through both ways of closing.
    const struct Kind {
        int32_t command;
        TransKind kind;
    } kinds[] = {
        {138, TransKind::Check},         {136, TransKind::Bill},         {139, TransKind::CreditCard},
        {132, TransKind::Invoice},       {135, TransKind::SalesReceipt}, {169, TransKind::CreditMemo},
        {260, TransKind::PurchaseOrder}, {140, TransKind::GenJrl},
    };
    ASSERT_GT(addAccount("Visa", 6), 0);
    for (const bool byController : {false, true}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(testing::Message() << k.command << (byController ? " controller" : " close box"));
            QPointer<TransWindowController> w = open(k.command, k.kind);
            ASSERT_TRUE(w && form(w));
            if (byController)
                w->close();
            else
                w->widget()->close();
            // The window and its form are destroyed inside this call. A form or table that reached
            // into a buffer already freed would do so here, not at some later point that is hard
            // to trace.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            turn();
            EXPECT_FALSE(w);
            // A deleted window must be gone from the lookup by kind too, or the next caller asking
            // for that kind would be handed a dead pointer.
            EXPECT_FALSE(TransWindowController::windowOfKind(doc, k.kind));
        }
    }
}

namespace {

// An order typed in Vendors > Create Purchase Orders (its lines do not post), then Vendors > Receive Items
// for its vendor: the chooser lists the order, and the receipt recorded from it raises the item's quantity
// on hand.
TEST_F(PurchaseWindowTest, ReceiveItemsListsTheVendorsOpenOrderAndReceivesIt) {
    // Vendors > Create Purchase Orders: six reams from the vendor.
    TransWindowController* po = open(260, TransKind::PurchaseOrder);
    ASSERT_TRUE(po && form(po));
    typeInto(line(po, 603), QStringLiteral("Acme Paper Supply"));
    PeloraTable* lines = table(po, kInvoiceGridID);
    ASSERT_TRUE(lines);
    // The column is given by the field's position in this grid, which GetFieldIndex works out, and
    // not by a fixed number as on the bill's tables.
    typeCell(lines, 0, GetFieldIndex(lines, InvoiceColumn::kItem), QStringLiteral("Paper Ream"));
    typeCell(lines, 0, GetFieldIndex(lines, InvoiceColumn::kQuantity), QStringLiteral("6"));
    clickSave(po);
    ASSERT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    // The order form is ended here, so that the bill window opened next is the one that gets the
    // keys.
    FormWinAbort(form(po));
    turn();
    TransWindowController* w = open(265, TransKind::Bill);
    ASSERT_TRUE(w && form(w));
    int32_t listed = -1;
    alerts.answer(1); // yes to receiving against the open orders
    // Typing the payee is what opens the chooser, after the question about open orders, so the
    // whole entry is passed as the opening step. The second function works the dialog while it is
    // up, and the result says whether a dialog came at all.
    const bool chooser = withModalForm(
        [&] { typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply")); },
        [&](FormWinType* dialog) {
            const auto* edit = static_cast<const PoSelEdit*>(FormWinGetRefCon(dialog));
            ASSERT_TRUE(edit);
            turn();
            // The chooser stands centred over the window that opened it.
            if (auto* shown = qobject_cast<QWidget*>(FormWinGetWindow(dialog))) {
                // The horizontal and vertical offsets are added, and a sum below 80 is accepted:
                // 30 by 20 passes, 60 by 30 does not. This leaves room for title bars and borders,
                // which can shift the centre a little.
                const QPoint offCentre =
                    shown->window()->frameGeometry().center() - program.mainWindow().frameGeometry().center();
                EXPECT_LT(offCentre.manhattanLength(), 80) << offCentre.x() << "," << offCentre.y();
            }
            // The count is kept for a check after the dialog has closed. The toggle is skipped for
            // an empty list, so OK is clicked either way and the dialog does not stay up.
            listed = FOTxlGetItemCount(edit->list.txl.get());
            if (listed > 0)
                toggleOrder(dialog, 0);
            click(dialog, kOKButtonID);
        });
    ASSERT_TRUE(chooser) << alertTexts().toStdString();
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(QApplication::activeWindow(), &program.mainWindow()) << "the keyboard goes back to the window";
    turn();
    clickSave(w);
    // The order's lines do not post, so the six on hand can come from the receipt alone.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.0f', ZQTYONHAND) FROM ZITEMS WHERE ZRECNUM = %1;").arg(item)),
        QStringLiteral("6"))
        << alertTexts().toStdString();
}

} // namespace
