// The pay-bills window on a company file, started as the program starts and opened by Vendors > Pay Bills:
// bills ticked and an amount typed in the grid, paid from the checking account; a fresh connection reads
// the payments, their links and what is left open. Bills recorded and paid elsewhere reach the open window.
// Under the virtual display a picture is written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/base/MenuModel.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTable.h"
#include "core/base/RunLoop.h"
#include "forms/FormWin.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "purchases/BillPmtGrid.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillForm.h"
#include "purchases/ui/AssignCheckNumbersSheet.h"
#include "records/SpecialAccounts.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"
#include "users/UsersMgr.h"

#include <QButtonGroup>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using centers::TransKind;
using centers::TransWindowController;
using programtest::turn;

// Builds the program's balance value from a signed count of cents. The sign is taken off first, so
// division and remainder work on a plain magnitude: -10050 becomes negative, 100 and 50, and 10000
// becomes positive, 100 and 0. The expected amounts in the tests are written through this.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Fixture shared by the tests: a fresh company with two accounts and two vendors, helpers that
// store bills directly through the engine, and helpers that work the window as a user would. Each
// helper that changes something calls turn() before it returns, so a test can read the window, the
// pay-bills state or the file right after it.
class PayBillsWindowTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        // The override must stand before the base class starts the company, so that the program
        // sees this date from its start. The year counts from 1900, so this is 15 March 2011, the
        // date the stored payments are compared with.
        SetTodayOverride(DateType(15, 3, 111));
        ProgramCompanyBase::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the lines below would go on with a company that did not start.
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        checking = addAccount("Checking", 0);
        expense = addAccount("Supplies", 12);
        ASSERT_TRUE(checking > 0 && expense > 0);
        // Set before a window is opened: the tests expect the to-print choice to be checked when
        // the window first appears, and payments made without touching it to be stored with
        // ZTOPRINT 1.
        PrefGetPref()->setBillCheckToPrint(true);
        PrefGetPref()->setRemindBillDays(10);
        acme = addVendor("Acme Paper");
        zenith = addVendor("Zenith Tools");
    }
    void TearDown() override {
        // Some tests end with the window still open, and a failed assertion can leave it so too.
        // It is closed here without saving, before the base class takes the company down, and the
        // date override goes last.
        if (FormWinType* form = PayBillFindWindow())
            FormWinClose(form, kFormDontSave, kFormClose);
        turn();
        ProgramCompanyBase::TearDown();
        SetTodayOverride(std::nullopt);
    }
    // Stores a name of type 1 through an edit connection of its own and returns the record number
    // the list engine gave it, narrowed to the 16 bits that a transaction line's name takes. A
    // failed commit is reported, yet the number is still returned.
    int16_t addVendor(const char* name) {
        Name n;
        n.name = QString::fromLatin1(name);
        n.type = 1;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    void bill(int16_t vendor, int64_t cents, const char* number, DateType date = DateType(1, 3, 111)) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 9;
        TransType& t = *e->newT;
        t.date = date;
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = int16_t(FindSpecialAccnt(*connection, 3, false));
        t.targs[0].amount = money(-cents);
        t.targs[0].name = vendor;
        t.targs[0].document = QString::fromLatin1(number);
        t.targs[1].accnt = expense;
        t.targs[1].amount = money(cents);
        t.targs[1].name = vendor;
        t.numAccntTargs = 1;
        // Recording happens between begin and commit on the same connection. A failing assertion
        // leaves only this helper, not the test that called it, so the tests check the row count
        // after opening the window.
        ASSERT_TRUE(store::BeginTransaction(*connection));
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
    }
    // Opens the window through its menu command, 137 by default; tests pass 953 when they want
    // every bill listed. The checks are EXPECT and not ASSERT because a function that returns a
    // value cannot use the fatal macros. A window that did not open comes back as null, which
    // callers assert on.
    FormWinType* open(int32_t command = 137) {
        EXPECT_TRUE(DocCommandIsAvailable(command));
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        FormWinType* form = PayBillFindWindow();
        if (form) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(windowOf(form)));
        }
        return form;
    }
    static QWidget* windowOf(FormWinType* form) {
        return form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
    }
    // A null form or an object that is not found gives null instead of a crash, and buttonOf()
    // passes that on, so a caller can chain the lookups and test only the last pointer.
    static QObject* viewOf(FormWinType* form, int16_t id) {
        FormObj* object = form ? FormWinGetObj(form, id) : nullptr;
        return object ? object->viewer() : nullptr;
    }
    static QAbstractButton* buttonOf(FormWinType* form, int16_t id) {
        return qobject_cast<QAbstractButton*>(viewOf(form, id));
    }
    static PeloraTable* gridOf(FormWinType* form) {
        auto* t = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kPayBillGridObj)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    // -1 means there is no pay-bills state at all, which keeps a closed window apart from an open
    // one whose list is empty (0).
    static int rowCount() {
        const PayBill* state = PayBillCurrent();
        return state ? int(state->rows.size()) : -1;
    }
    // Finds a row by bill number in the current state. Tests call it again for each step instead
    // of keeping an index, since the list can be built anew or ordered differently between steps.
    // An unknown number records a failure and returns 0 only so that there is something to return.
    static int rowOf(const char* number) {
        const PayBill* state = PayBillCurrent();
        for (size_t r = 0; state && r < state->rows.size(); ++r) {
            if (state->rows[r].billNo == QLatin1String(number))
                return int(r);
        }
        ADD_FAILURE() << number;
        return 0;
    }
    // What a footer total shows (1 bills, 2 due, 3 paid); empty while it is not shown.
    static QString footerText(FormWinType* form, int16_t id) {
        PeloraTable* g = gridOf(form);
        FormObj* field = g ? TableGetFtrFieldObj(g, id) : nullptr;
        auto* view = field ? qobject_cast<QWidget*>(field->viewer()) : nullptr;
        QLineEdit* edit = field ? testsupport::LineEditOf(field) : nullptr;
        // Visibility is tested before the text is read, because a hidden field can still hold
        // text. Qt reports a widget as visible only when its ancestors are shown too, so a total
        // in a hidden footer also reads as empty.
        return edit && view && view->isVisible() ? edit->text() : QString();
    }
    // A click on the row's check mark, as the grid takes it from its view.
    static void tick(PeloraTable* g, int32_t row) {
        ASSERT_TRUE(g);
        // Searches the grid body in steps of 2 from the top left and asks the table itself which
        // column and row lie under each point, so no cell geometry is assumed here. The first hit
        // is moved 3 further in to stay off the cell's edge. A row that is not within the visible
        // body is never hit and fails the assertion.
        std::optional<QPointF> at;
        for (double y = g->bodyRect.top() + 1; !at && y < g->bodyRect.bottom(); y += 2)
            for (double x = g->bodyRect.left() + 1; !at && x < g->bodyRect.right(); x += 2)
                if (TablePoint2Column(g, {x, y}) == kPayBillPaidCol && ListPointToItem(*g, {x, y}) == row)
                    at = QPointF(x + 3, y + 3);
        ASSERT_TRUE(at) << "row " << row;
        // The event goes straight to the table's click handler and not through Qt's mouse events.
        // Clicking the mark of a row already ticked takes the tick off again, which the
        // payment-date test uses.
        FormEvent click;
        click.location = *at;
        ASSERT_TRUE(TableClick(g, &click));
        turn();
    }
    static void tick(FormWinType* form, int32_t row) { tick(gridOf(form), row); }
    // Typing into the row's amount-to-pay cell.
    static void typeAmount(PeloraTable* g, int32_t row, const QString& text) {
        // Selecting the row with the pay column brings up that cell's editor, so the selection and
        // a turn() must come before the editor is looked up.
        ASSERT_TRUE(g && g->selectRow(row, true, kPayBillPayCol));
        turn();
        FormObj* editor = TableGetObj(g, kPayBillPayCol);
        QLineEdit* field = editor ? testsupport::LineEditOf(editor) : nullptr;
        ASSERT_TRUE(field);
        field->setFocus();
        // The old amount is selected so that the keys replace it instead of being inserted into
        // it. Tab then leaves the cell, so that the new amount is in the row before the caller
        // reads totals or presses a button.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    static void typeAmount(FormWinType* form, int32_t row, const QString& text) {
        typeAmount(gridOf(form), row, text);
    }
    static void press(FormWinType* form, int16_t id) {
        QAbstractButton* button = buttonOf(form, id);
        ASSERT_TRUE(button) << id;
        // The click lands 8 pixels from the left edge and not in the centre, which is the QTest
        // default. Radio buttons and check boxes react only over their indicator and label, and
        // the centre of a wide one can lie outside both.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        turn();
    }
    // Reads the company file with the separate sqlite3 program, so a test sees what really reached
    // the file and not what the program holds in memory. Columns come back joined by | and rows by
    // line breaks. Error output is not looked at, so a query that fails shows up as an empty or
    // wrong result.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // Set by SetUp for each test. The numbers are record numbers, where 0 stands for none.
    TFCompanyFileDoc* doc = nullptr;
    int16_t checking = 0, expense = 0, acme = 0, zenith = 0;
};

// Pays one bill in full and one in part, then follows the result through the window, the file, a
// fresh connection and the window opened again. The three bills are 100.00, 250.00 and 40.00, so
// the first footer total must be 390.00.
TEST_F(PayBillsWindowTest, TickTwoBillsTypeAPartialAmountAndPay) {
    bill(acme, 10000, "A-1");
    bill(zenith, 25000, "Z-1");
    bill(zenith, 4000, "Z-2");
    FormWinType* form = open();
    ASSERT_TRUE(form);
    EXPECT_TRUE(DoMenuCommand(137, nullptr));
    EXPECT_EQ(PayBillFindWindow(), form) << "a second command brings the same window forward";
    ASSERT_EQ(rowCount(), 3);
    EXPECT_TRUE(buttonOf(form, kPayBillToPrintObj)->isChecked());
    EXPECT_EQ(footerText(form, 1), QStringLiteral("390.00"));
    tick(form, rowOf("A-1"));
    EXPECT_TRUE(PayBillCurrent()->rows[size_t(rowOf("A-1"))].paid);
    tick(form, rowOf("Z-1"));
    EXPECT_TRUE(PayBillCurrent()->rows[size_t(rowOf("Z-1"))].paid);
    EXPECT_TRUE(PayBillCurrent()->rows[size_t(rowOf("A-1"))].paid);
    // Two ticked rows out of three are enough to turn the button's title; it does not wait for the
    // whole list to be chosen.
    EXPECT_EQ(FormWinGetObjTitle(form, kPayBillSelectAllObj), QStringLiteral("Clear Selections"));
    typeAmount(form, rowOf("Z-1"), QStringLiteral("100.00"));
    // The 100.00 typed for Z-1 replaces the full 250.00 that the tick proposed. Together with the
    // 100.00 for A-1 this gives 200.00.
    EXPECT_EQ(footerText(form, 3), QStringLiteral("200.00"));
    // Rows keep bill amounts with the sign of the bill's source line, so a payment of 100.00 is
    // -10000 cents here, while the footer shows it as a positive number.
    EXPECT_EQ(PayBillCurrent()->rows[size_t(rowOf("Z-1"))].amtPaid, money(-10000));
    press(form, kOKButtonID);
    EXPECT_FALSE(PayBillFindWindow()) << "recorded and closed";
    // Each vendor gets a payment of its own, so there are two source lines with view 14, the view
    // of a bill-payment check. Both carry the to-print mark, since the choice set in SetUp was
    // left alone.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.2f', s.ZAMOUNT), n.ZNAME, s.ZTOPRINT FROM ZTARGS s "
                              "JOIN ZNAMES n ON n.Z_PK = s.ZNAMEMO WHERE s.ZISSOURCE = 1 AND s.ZVIEW = 14 "
                              "ORDER BY n.ZNAME;"))
            .toStdString(),
        "-100.00|Acme Paper|1\n-100.00|Zenith Tools|1");
    // The comparison of the two keys takes a link from one side only, so a pair of transactions
    // linked in both directions counts once. Two bills paid make two links.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 6 AND ZMONE < ZMTWO;"))
                  .toStdString(),
              "2");
    // A new connection reads the balance from the store and not from objects the window has used.
    // Checking started at 0 and paid 100.00 twice, hence -200.00.
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    const Accnt* bank = TransAccnt(*fresh, checking);
    ASSERT_TRUE(bank && bank->endingBal);
    EXPECT_EQ(bank->endingBal->bal(), money(-20000));
    // Opened again with every bill: the paid bill is gone, the partly paid one shows what is left.
    form = open(953);
    ASSERT_TRUE(form);
    // A-1 was paid in full and is gone, leaving Z-1 and Z-2. Z-1 still owes 250.00 less 100.00,
    // shown in the row as -150.00.
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(PayBillCurrent()->rows[size_t(rowOf("Z-1"))].amtDue, money(-15000));
    EXPECT_TRUE(buttonOf(form, kPayBillShowAllObj)->isChecked());
    // In the bill window a paid bill cannot go back to an item receipt; an unpaid one can.
    for (const auto& [number, enabled] : {std::pair{"Z-1", false}, {"Z-2", true}}) {
        // The bill's record number is looked up in the file because EditTrans opens a transaction
        // by that number; view 9 is the one that bill() stores.
        const uint32_t rec =
            sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK "
                                  "WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 9 AND t.ZDOCUMENT = '%1';")
                       .arg(QLatin1String(number)))
                .toUInt();
        ASSERT_GT(rec, 0u) << number;
        EditTrans(rec, 0, 9, nullptr, 0, 0, nullptr);
        turn();
        auto* w = centers::TransWindowController::windowOfKind(doc, centers::TransKind::Bill);
        ASSERT_TRUE(w && w->formWin()) << number;
        FormObj* received = FormWinGetObj(w->formWin(), 354);
        ASSERT_TRUE(received);
        EXPECT_EQ(received->isEnabled(), enabled) << number;
        // Closed before the next pass, because the window is looked up by its kind and the next
        // pass must find the window of its own bill.
        w->widget()->close();
        turn();
    }
}

// The window's rows follow the store while it is open: a bill entered elsewhere joins, a bill paid
// elsewhere leaves; pay-and-stay records and lists again without the paid bill.
TEST_F(PayBillsWindowTest, TheListFollowsBillsEnteredAndPaidElsewhere) {
    bill(acme, 10000, "A-1");
    FormWinType* form = open();
    ASSERT_TRUE(form);
    ASSERT_EQ(rowCount(), 1);
    // Recorded on another connection while the window is open and untouched. The count going from
    // 1 to 2 and the footer from 100.00 to 350.00 show that the window reloads its list on its
    // own.
    bill(zenith, 25000, "Z-1");
    ASSERT_EQ(rowCount(), 2) << "a new bill joins the open window";
    EXPECT_EQ(footerText(form, 1), QStringLiteral("350.00"));
    tick(form, rowOf("Z-1"));
    EXPECT_EQ(footerText(form, 3), QStringLiteral("250.00"));
    press(form, kPayBillPayAndStayObj);
    ASSERT_EQ(PayBillFindWindow(), form) << "pay and stay keeps the window";
    ASSERT_EQ(rowCount(), 1) << "the paid bill left the list";
    EXPECT_EQ(PayBillCurrent()->rows[0].billNo, QStringLiteral("A-1"));
    // The window is the same one, but its selection has started over: the 250.00 just paid no
    // longer counts in the paid total.
    EXPECT_EQ(footerText(form, 3), QStringLiteral("0.00"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 14;")),
              QStringLiteral("1"));
    // Paid in another window: it leaves this one.
    auto other = store::TFCoreDataAccessHelper::newEditConnection();
    // A second pay-bills state with no window behind it. Connection, accounts, date and choices
    // have to be filled in before PayBillInitList, which builds the rows from them. The payables
    // account is taken from the open window so that both look at the same bills.
    PayBill elsewhere;
    elsewhere.connection = other;
    elsewhere.apAccnt = PayBillCurrent()->apAccnt;
    elsewhere.accnt = checking;
    elsewhere.checkDate = DateType(15, 3, 111);
    elsewhere.showAllBills = true;
    elsewhere.printChecks = true;
    PayBillInitList(elsewhere);
    // Z-1 was paid above, so A-1 is the one bill left for this state to list, and row 0 is known
    // to be it.
    ASSERT_EQ(elsewhere.rows.size(), 1u);
    PayBillToggleRow(elsewhere, 0);
    // Saving reports success as 0. The open window then has to drop A-1 by following the store, as
    // nothing here touches it.
    ASSERT_EQ(PayBillSave(elsewhere), 0);
    turn();
    EXPECT_EQ(rowCount(), 0) << "a bill paid elsewhere leaves the open window";
    // A double click on a bill opens it.
    bill(zenith, 7000, "Z-9");
    ASSERT_EQ(rowCount(), 1);
    PeloraTable* g = gridOf(form);
    // The same search as in tick(), but for the vendor column of row 0. The check column would not
    // do, since a click there changes the selection.
    std::optional<QPointF> at;
    for (double y = g->bodyRect.top() + 1; !at && y < g->bodyRect.bottom(); y += 2)
        for (double x = g->bodyRect.left() + 1; !at && x < g->bodyRect.right(); x += 2)
            if (TablePoint2Column(g, {x, y}) == kPayBillVendorCol && ListPointToItem(*g, {x, y}) == 0)
                at = QPointF(x + 3, y + 3);
    ASSERT_TRUE(at);
    FormEvent twice;
    twice.location = *at;
    // The click count is what tells the table that this is a double click; the location alone
    // would be an ordinary click on the vendor cell.
    twice.clickCount = 2;
    TableClick(g, &twice);
    turn();
    TransWindowController* opened = TransWindowController::windowOfKind(doc, TransKind::Bill);
    ASSERT_TRUE(opened && opened->formWin());
    const TransType* shown = FormWinGetData(opened->formWin()).as<TransType>();
    ASSERT_TRUE(shown);
    // The bill number on the source line proves that the window shows the bill that was clicked
    // and not just any bill.
    EXPECT_EQ(shown->targs[0].document, QStringLiteral("Z-9"));
    // With nothing chosen, pay and stay only sounds.
    press(form, kPayBillPayAndStayObj);
    EXPECT_EQ(PayBillFindWindow(), form);
}

// A bill-payment check opened as the register opens it lists the vendor's open bills with what it pays;
// a new amount on one bill and a tick on another are what recording it links, and a fresh connection
// reads the check's amount, its links and what is left open.
TEST_F(PayBillsWindowTest, ABillPaymentCheckPaysWhatItsTableSays) {
    bill(acme, 10000, "A-1");
    bill(acme, 4000, "A-2");
    bill(zenith, 25000, "Z-1");
    FormWinType* form = open();
    ASSERT_TRUE(form);
    tick(form, rowOf("A-1"));
    press(form, kOKButtonID);
    ASSERT_FALSE(PayBillFindWindow());
    // The query relies on there being a single payment. With none, or with several numbers on
    // separate lines, toUInt() gives 0 and the assertion below stops the test.
    const uint32_t check =
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON "
                              "t.ZMASTERMO = m.Z_PK WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 14;"))
            .toUInt();
    ASSERT_GT(check, 0u);
    EditTrans(check, 0, 14, nullptr, 0, 0, nullptr);
    turn();
    TransWindowController* w = TransWindowController::windowOfKind(doc, TransKind::Check);
    ASSERT_TRUE(w && w->formWin());
    auto* object = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), kBillPmtTableObj));
    PeloraTable* bills = object ? object->peloraTable() : nullptr;
    ASSERT_TRUE(bills);
    EXPECT_TRUE(qobject_cast<QWidget*>(object->viewer()) &&
                qobject_cast<QWidget*>(object->viewer())->isVisible());
    ASSERT_EQ(TableGetTotRows(bills), 2) << "the vendor's two bills, the one paid included";
    // Reads a cell as the table would show it. The row buffer is cleared and the row read again on
    // each call, so the text is current and holds nothing from the row read before. With no buffer
    // or no shown text it returns an empty string.
    const auto cell = [&](int32_t row, size_t column) {
        TableRowBuffer* buffer = bills->hTempData.get();
        if (!buffer)
            return QString();
        buffer->clear();
        bills->tell(TableMsg::kReadRow, TablePart::kBody, row, bills->bufferWord(buffer));
        return TableCellShownText(bills, row, column, buffer).value_or(QString());
    };
    // The order of the two bills is not assumed: a1 is wherever A-1 stands, and 1 - a1 is then the
    // row of A-2.
    const int32_t a1 = cell(0, kPayBillRefCol) == QLatin1String("A-1") ? 0 : 1;
    EXPECT_EQ(cell(a1, kPayBillAmtDueCol), QStringLiteral("100.00")) << "due before this check's payment";
    EXPECT_EQ(cell(a1, kPayBillPayCol), QStringLiteral("100.00"));
    typeAmount(bills, a1, QStringLiteral("60.00"));
    tick(bills, 1 - a1);
    const TransType* t = FormWinGetData(w->formWin()).as<TransType>();
    ASSERT_TRUE(t);
    // A-1 drops from 100.00 to 60.00 and the tick adds the 40.00 of A-2, so the check comes to the
    // same 100.00 as before. The total alone would therefore not show the change; the link amounts
    // read from the file below do.
    EXPECT_EQ(t->targs[0].amount, money(-10000)) << "60 and 40";
    auto* save = qobject_cast<QAbstractButton*>(FormWinGetObj(w->formWin(), 54)->viewer());
    ASSERT_TRUE(save);
    QTest::mouseClick(save, Qt::LeftButton);
    turn();
    // A stored transaction changed is saved through the save question (answered Save).
    for (const AlertRequest& shown : alerts.shown)
        EXPECT_EQ(shown.message, QStringLiteral("Save changes"));
    alerts.shown.clear();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f', ABS(ZAMOUNT)) FROM ZLINKS WHERE ZTYPE = 6 AND "
                                    "ZMONE < ZMTWO ORDER BY ABS(ZAMOUNT);"))
                  .toStdString(),
              "40.00\n60.00");
    // What is left on a bill is 0 when it is marked paid, the full amount when no open balance is
    // kept, and otherwise the open balance. A-1 has 100.00 less 60.00 left, so -40.00; A-2 is paid
    // by its 40.00; Z-1 was not touched and shows its whole -250.00.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT t.ZDOCUMENT, printf('%.2f', CASE WHEN t.ZPAID = 1 THEN 0 WHEN "
                              "t.ZOPENBALANCE = 0 THEN t.ZAMOUNT ELSE t.ZOPENBALANCE END) FROM ZTARGS t "
                              "WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 9 ORDER BY t.ZDOCUMENT;"))
            .toStdString(),
        "A-1|-40.00\nA-2|0.00\nZ-1|-250.00");
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f', ZAMOUNT) FROM ZTARGS WHERE ZISSOURCE = 1 AND "
                                    "ZVIEW = 14;")),
              QStringLiteral("-100.00"));
}

// Paid by card, the payment is a card charge whose form lists the bill it pays in the same table.
TEST_F(PayBillsWindowTest, ABillPaymentCardChargeListsTheBillItPays) {
    // The card account has to exist before the window opens and By Card is pressed. Without one
    // the pay-from account would stay 0, as PayingByCardAndWithoutAnAccount shows, and nothing
    // could be recorded.
    ASSERT_GT(addAccount("Visa", 6), 0);
    bill(acme, 10000, "A-1");
    FormWinType* form = open();
    ASSERT_TRUE(form);
    press(form, kPayBillByCardObj);
    ASSERT_NE(PayBillCurrent()->accnt, 0);
    tick(form, 0);
    press(form, kOKButtonID);
    ASSERT_FALSE(PayBillFindWindow());
    // A payment by card is stored with view 15 where a check has 14; the same view is then passed
    // to EditTrans to open it.
    const uint32_t charge =
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON "
                              "t.ZMASTERMO = m.Z_PK WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 15;"))
            .toUInt();
    ASSERT_GT(charge, 0u);
    EditTrans(charge, 0, 15, nullptr, 0, 0, nullptr);
    turn();
    TransWindowController* w = TransWindowController::windowOfKind(doc, TransKind::CreditCard);
    ASSERT_TRUE(w && w->formWin());
    auto* object = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), kBillPmtTableObj));
    ASSERT_TRUE(object && object->peloraTable());
    EXPECT_EQ(TableGetTotRows(object->peloraTable()), 1);
    EXPECT_TRUE(qobject_cast<QWidget*>(object->viewer()) &&
                qobject_cast<QWidget*>(object->viewer())->isVisible());
}

// Paying with "Assign check no." opens the sheet: the program's numbers, then typed ones with a date.
TEST_F(PayBillsWindowTest, AssignedCheckNumbersGoOnThePayments) {
    bill(acme, 10000, "A-1");
    bill(zenith, 25000, "Z-1");
    FormWinType* form = open();
    ASSERT_TRUE(form);
    tick(form, rowOf("A-1"));
    tick(form, rowOf("Z-1"));
    press(form, kPayBillAssignObj);
    EXPECT_FALSE(PayBillCurrent()->printChecks);
    bool answered = false;
    // press() does not return while the sheet is up, so the sheet has to be answered from a timer
    // that is running before Pay is pressed. The callback holds references to poll and answered,
    // both of which live until the end of the test.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        AssignCheckNumbersDialog* sheet = nullptr;
        for (QWidget* top : QApplication::allWidgets())
            if (auto* d = qobject_cast<AssignCheckNumbersDialog*>(top); d && d->isVisible())
                sheet = d;
        if (!sheet || answered)
            return;
        // Stopped before anything in the sheet is clicked, since those clicks can run events and a
        // further timeout would enter this callback again.
        poll.stop();
        QTableWidget* t = sheet->table();
        EXPECT_EQ(t->rowCount(), 2);
        EXPECT_EQ(t->item(0, 0)->text(), QString()) << "typed numbers at first";
        // Button 0 lets the program number the checks: the cells fill with 1 and 2 and cannot be
        // edited. Button 1 goes back to typed numbers, so it must be clicked before the texts
        // below are set.
        sheet->whoAssigns()->button(0)->click();
        EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("1"));
        EXPECT_EQ(t->item(1, 0)->text(), QStringLiteral("2"));
        EXPECT_FALSE(t->item(0, 0)->flags() & Qt::ItemIsEditable);
        sheet->whoAssigns()->button(1)->click();
        t->item(0, 0)->setText(QStringLiteral("501"));
        t->item(1, 0)->setText(QStringLiteral("502"));
        // Only the second row gets a date of its own. The first keeps the window's payment date,
        // which is why the stored dates below differ: 15 March for check 501 and 5 March for 502.
        t->item(1, 1)->setText(QStringLiteral("3/5/11"));
        // Tab from a row's date goes to the next row's number.
        t->setCurrentCell(0, 1);
        t->setFocus();
        QTest::keyClick(t, Qt::Key_Tab);
        EXPECT_EQ(t->currentRow(), 1);
        EXPECT_EQ(t->currentColumn(), 0);
        QTest::keyClick(t, Qt::Key_Backtab);
        EXPECT_EQ(t->currentRow(), 0);
        EXPECT_EQ(t->currentColumn(), 1);
        // Set before OK is clicked, so the flag says that the sheet was found and worked through,
        // whatever OK then does.
        answered = true;
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        // If OK did not close the sheet, it is dismissed here. Otherwise press() would never
        // return and the test would hang instead of failing.
        if (sheet->isVisible())
            sheet->reject();
    });
    poll.start();
    press(form, kOKButtonID);
    poll.stop();
    turn();
    EXPECT_TRUE(answered);
    failShown();
    EXPECT_FALSE(PayBillFindWindow());
    // ZDATE counts seconds from the start of 2001; adding 978307200 turns it into Unix time for
    // the date function. ZTOPRINT is 0 because these checks already have their numbers.
    EXPECT_EQ(sqlite(QStringLiteral(
                         "SELECT s.ZDOCUMENT, n.ZNAME, s.ZTOPRINT, date(m.ZDATE + 978307200, "
                         "'unixepoch') FROM ZTARGS s JOIN ZNAMES n ON n.Z_PK = s.ZNAMEMO JOIN ZMASTERS m "
                         "ON m.Z_PK = s.ZMASTERMO WHERE s.ZISSOURCE = 1 AND s.ZVIEW = 14 ORDER BY n.ZNAME;"))
                  .toStdString(),
              "501|Acme Paper|0|2011-03-15\n502|Zenith Tools|0|2011-03-05");
}

// A check numbered in the sheet takes the date typed there: a date inside the closed period asks for the
// closing-date password like the window's own date, and nothing is recorded when it is not given.
TEST_F(PayBillsWindowTest, ASheetDateInsideTheClosedPeriodAsksForThePassword) {
    // Stands in for the password dialog: it counts how often it is asked and refuses each time, so
    // the test needs no second window and can tell one question from several.
    struct Refusing : ClosingDatePasswordPrompter {
        int asked = 0;
        bool askClosingDatePassword(const ClosingDatePasswordRequest&,
                                    const std::function<bool(const QString&)>&) override {
            ++asked;
            return false;
        }
    } prompter;
    UsersMgr& users = UsersMgr::sharedInstance();
    // The closing date, 10 March, lies between the two dates that matter: the window's 15 March is
    // open, and the 5 March typed into the sheet is closed.
    ASSERT_TRUE(users.setClosingDate(QDate(2011, 3, 10), QStringLiteral("closing")));
    users.setPasswordPrompter(&prompter);
    bill(acme, 10000, "A-1");
    FormWinType* form = open();
    ASSERT_TRUE(form);
    tick(form, rowOf("A-1"));
    press(form, kPayBillAssignObj);
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::allWidgets()) {
            auto* sheet = qobject_cast<AssignCheckNumbersDialog*>(top);
            if (!sheet || !sheet->isVisible())
                continue;
            poll.stop();
            sheet->whoAssigns()->button(1)->click();
            sheet->table()->item(0, 0)->setText(QStringLiteral("601"));
            sheet->table()->item(0, 1)->setText(QStringLiteral("3/5/11"));
            QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
            if (sheet->isVisible())
                sheet->reject();
            return;
        }
    });
    poll.start();
    press(form, kOKButtonID);
    poll.stop();
    turn();
    // The manager is a shared instance and was given the address of a local object. Both the
    // prompter and the closing date are taken back here so that they do not reach beyond this
    // test.
    users.setPasswordPrompter(nullptr);
    EXPECT_TRUE(users.setClosingDate(QDate(), QString()));
    EXPECT_EQ(prompter.asked, 1) << "the window's date 3/15 is open; the sheet's 3/5 is not";
    // Counts every line of a payment and not just source lines, so even a partly stored payment
    // would show.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 14;")), QStringLiteral("0"));
    alerts.shown.clear();
}

// A bill dated after today: choosing it moves the proposed payment date to the bill's own date, and back
// when it is left again. A payment date typed before the bill's date is refused at Pay with the reason,
// nothing recorded; the bill's date pays both bills chosen, as the store shows.
TEST_F(PayBillsWindowTest, ThePaymentDateIsNeverSilentlyBeforeTheBillsOwnDate) {
    const DateType today = GetSystemDate(), later = DateAdd(today, 6);
    bill(acme, 10000, "A-9", later);
    bill(zenith, 5000, "Z-9");
    // Opened with the command that lists every bill, so that the bill dated after today is among
    // the rows.
    FormWinType* form = open(953);
    ASSERT_TRUE(form);
    ASSERT_EQ(rowCount(), 2);
    QLineEdit* date = testsupport::LineEditOf(FormWinGetObj(form, kPayBillCheckDateObj));
    ASSERT_TRUE(date);
    // Kept as the field itself writes it, so that the same text can be typed back later and
    // compared without knowing the date format.
    const QString todayText = date->text();
    tick(form, rowOf("Z-9"));
    EXPECT_EQ(PayBillCurrent()->checkDate, today) << "a bill of an earlier date is paid today";
    tick(form, rowOf("A-9"));
    EXPECT_EQ(PayBillCurrent()->checkDate, later);
    EXPECT_NE(date->text(), todayText) << "the field shows the date proposed";
    // This second click takes the tick off A-9. Z-9 stays chosen, but its date of 1 March is
    // earlier than today, so the proposal falls back to today.
    tick(form, rowOf("A-9"));
    EXPECT_EQ(PayBillCurrent()->checkDate, today);
    tick(form, rowOf("A-9"));
    ASSERT_EQ(PayBillCurrent()->checkDate, later);
    const QString laterText = date->text();

    // Today typed over the proposal: Pay says why it cannot pay A-9 then.
    FormWinSelectObj(form, kPayBillCheckDateObj, kFocusTypeMove);
    // Selecting the old text makes the keys replace it. Tab leaves the field so that the typed
    // date reaches the state, which is asserted before Pay is pressed; otherwise the refusal could
    // be tested with the wrong date.
    date->selectAll();
    QTest::keyClicks(date, todayText);
    QTest::keyClick(date, Qt::Key_Tab);
    turn();
    ASSERT_EQ(PayBillCurrent()->checkDate, today);
    press(form, kOKButtonID);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(
        QStringLiteral("before the date of bill A-9 from Acme Paper (%1)").arg(laterText)))
        << alerts.shown[0].informativeText.toStdString();
    alerts.shown.clear();
    EXPECT_EQ(PayBillFindWindow(), form) << "the window stays with the bills chosen";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 14;")), QStringLiteral("0"));

    FormWinSelectObj(form, kPayBillCheckDateObj, kFocusTypeMove);
    date->selectAll();
    QTest::keyClicks(date, laterText);
    QTest::keyClick(date, Qt::Key_Tab);
    turn();
    press(form, kOKButtonID);
    EXPECT_FALSE(PayBillFindWindow()) << "recorded and closed";
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    // The join has no filter on source lines, so a payment appears once for each of its lines;
    // DISTINCT brings that down to one record number per payment. Two vendors make two payments.
    const QStringList payments =
        sqlite(
            QStringLiteral("SELECT DISTINCT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK "
                           "WHERE t.ZVIEW = 14;"))
            .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(payments.size(), 2);
    for (const QString& rec : payments) {
        TransType t;
        ASSERT_EQ(ReadTrans(*fresh, rec.toUInt(), t, false), 1);
        // Z-9 alone could have been paid today, but one payment date holds for all the bills
        // chosen, so its payment carries the later date as well.
        EXPECT_EQ(t.date, later) << rec.toStdString();
    }
}

// A bill entered without a number is named by its vendor when its date refuses the payment date.
TEST_F(PayBillsWindowTest, ARefusedPaymentDateNamesTheBillsVendor) {
    const DateType today = GetSystemDate(), later = DateAdd(today, 6);
    bill(zenith, 5000, "", later);
    FormWinType* form = open(953);
    ASSERT_TRUE(form);
    ASSERT_EQ(rowCount(), 1);
    QLineEdit* date = testsupport::LineEditOf(FormWinGetObj(form, kPayBillCheckDateObj));
    ASSERT_TRUE(date);
    const QString todayText = date->text();
    // Taken by position, as this bill has no number for rowOf() to look for and is the only row.
    tick(form, 0);
    ASSERT_EQ(PayBillCurrent()->checkDate, later);
    const QString laterText = date->text();
    FormWinSelectObj(form, kPayBillCheckDateObj, kFocusTypeMove);
    date->selectAll();
    QTest::keyClicks(date, todayText);
    QTest::keyClick(date, Qt::Key_Tab);
    turn();
    press(form, kOKButtonID);
    ASSERT_EQ(alerts.shown.size(), 1);
    // The wording differs from that for a numbered bill: "the bill from Zenith Tools" in place of
    // "bill A-9 from Acme Paper". The date in brackets is the bill's own, not the refused payment
    // date.
    EXPECT_TRUE(alerts.shown[0].informativeText.contains(
        QStringLiteral("before the date of the bill from Zenith Tools (%1)").arg(laterText)))
        << alerts.shown[0].informativeText.toStdString();
    alerts.shown.clear();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 14;")), QStringLiteral("0"));
}

// Numbering checks now, a payment date before a chosen bill's own is refused before the sheet asks for
// the numbers, by Pay and by Pay & New alike; the window stays with the bill chosen, nothing recorded.
TEST_F(PayBillsWindowTest, AnEarlyPaymentDateIsRefusedBeforeTheSheetAsks) {
    const DateType today = GetSystemDate(), later = DateAdd(today, 6);
    bill(acme, 10000, "A-9", later);
    FormWinType* form = open(953);
    ASSERT_TRUE(form);
    press(form, kPayBillAssignObj);
    tick(form, rowOf("A-9"));
    QLineEdit* date = testsupport::LineEditOf(FormWinGetObj(form, kPayBillCheckDateObj));
    ASSERT_TRUE(date);
    const QString laterText = date->text();
    FormWinSelectObj(form, kPayBillCheckDateObj, kFocusTypeMove);
    date->selectAll();
    // Today is written out from the date value here, because the field was not read before the
    // tick moved it to the later date.
    QTest::keyClicks(date, DateToNSString(today));
    QTest::keyClick(date, Qt::Key_Tab);
    turn();
    ASSERT_EQ(PayBillCurrent()->checkDate, today);
    // Both values are cast to int16_t because a braced list in a range-based for needs a single
    // type. The refusal leaves the date and the tick as they were, so the second button starts
    // from the same state as the first.
    for (const int16_t button : {int16_t(kOKButtonID), int16_t(kPayBillPayAndStayObj)}) {
        SCOPED_TRACE(button);
        int sheets = 0;
        QTimer poll;
        poll.setInterval(20);
        // A sheet that opened after all would be counted and dismissed at once, so a wrong order
        // of checks ends in a failed count and not in a test that hangs.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::allWidgets())
                if (auto* sheet = qobject_cast<AssignCheckNumbersDialog*>(top); sheet && sheet->isVisible()) {
                    ++sheets;
                    sheet->reject();
                }
        });
        poll.start();
        press(form, button);
        poll.stop();
        turn();
        EXPECT_EQ(sheets, 0) << "the date is refused first";
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_TRUE(alerts.shown[0].informativeText.contains(
            QStringLiteral("before the date of bill A-9 from Acme Paper (%1)").arg(laterText)))
            << alerts.shown[0].informativeText.toStdString();
        // Emptied in each pass, since the next one expects exactly one alert again.
        alerts.shown.clear();
        EXPECT_EQ(PayBillFindWindow(), form);
        EXPECT_TRUE(PayBillCurrent()->rows[size_t(rowOf("A-9"))].paid);
    }
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 14;")), QStringLiteral("0"));
}

// Paying by card: numbering is not offered; no pay-from account refuses the save (2000/168).
TEST_F(PayBillsWindowTest, PayingByCardAndWithoutAnAccount) {
    bill(acme, 10000, "A-1");
    FormWinType* form = open();
    ASSERT_TRUE(form);
    press(form, kPayBillByCardObj);
    EXPECT_EQ(PayBillCurrent()->accntType, 1);
    EXPECT_FALSE(buttonOf(form, kPayBillToPrintObj)->isEnabled());
    EXPECT_FALSE(buttonOf(form, kPayBillAssignObj)->isEnabled());
    EXPECT_EQ(PayBillCurrent()->accnt, 0) << "no card account in this company";
    tick(form, 0);
    // Cleared just before Pay, so that the first alert found afterwards is the one this press
    // caused.
    alerts.shown.clear();
    press(form, kOKButtonID);
    ASSERT_EQ(PayBillFindWindow(), form) << "nothing recorded without a pay-from account";
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown.front().informativeText, GetIndNSString(2000, 168));
    alerts.shown.clear();
    // Going back to checks must restore what By Card took away: the to-print choice is enabled
    // again and the pay-from account is Checking instead of 0.
    press(form, kPayBillByCheckObj);
    EXPECT_TRUE(buttonOf(form, kPayBillToPrintObj)->isEnabled());
    EXPECT_EQ(PayBillCurrent()->accnt, checking);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW IN (14, 15);")),
              QStringLiteral("0"));
    // Undoing the changes brings the choices of the opening back and lists the bills again.
    press(form, kPayBillByCardObj);
    // By Card is pressed again first, so that there is a changed choice to undo; account type 1
    // has to go back to 0 and the account to Checking.
    FormWinUndoChanges(form);
    turn();
    EXPECT_EQ(PayBillCurrent()->accntType, 0);
    EXPECT_EQ(PayBillCurrent()->accnt, checking);
    EXPECT_TRUE(buttonOf(form, kPayBillByCheckObj)->isChecked());
    EXPECT_TRUE(buttonOf(form, kPayBillToPrintObj)->isEnabled());
    EXPECT_FALSE(PayBillCurrent()->rows[0].paid);
}

// Set Discount/Credits opens the discount dialog on the selected bill: the discount typed lowers what is
// paid, and the payment records the discount against its account.
TEST_F(PayBillsWindowTest, SetDiscountOpensTheDiscountDialogOnTheSelectedBill) {
    // Created before the window opens, because the dialog is given this account by name further
    // down.
    const int16_t discounts = addAccount("Discounts Taken", 10);
    ASSERT_GT(discounts, 0);
    bill(acme, 10000, "A-1");
    FormWinType* form = open();
    ASSERT_TRUE(form);
    tick(form, rowOf("A-1"));
    // Pressing the button opens a modal dialog, so the steps for the dialog are handed over
    // together with the press instead of following it.
    ASSERT_TRUE(withModalForm([&] { press(form, kPayBillDiscountObj); },
                              [&](FormWinType* dialog) {
                                  type(dialog, 6101, QStringLiteral("5.00"));
                                  type(dialog, 6102, QStringLiteral("Discounts Taken"));
                                  click(dialog, 51);
                              }));
    // 100.00 less the 5.00 discount leaves 95.00 to pay, negative in the row as other bill amounts
    // are.
    EXPECT_EQ(PayBillCurrent()->rows[0].amtPaid, money(-9500));
    EXPECT_EQ(footerText(form, 3), QStringLiteral("95.00"));
    press(form, kOKButtonID);
    EXPECT_FALSE(PayBillFindWindow());
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f', ZAMOUNT) FROM ZTARGS WHERE ZISSOURCE = 1 AND "
                                    "ZVIEW = 14;"))
                  .toStdString(),
              "-95.00");
    // The discount is a line of its own on the account typed in the dialog. The -95.00 from
    // checking and the -5.00 here together make up the 100.00 that settles the bill.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f', SUM(t.ZAMOUNT)) FROM ZTARGS t JOIN ZACCOUNTS a ON "
                                    "a.Z_PK = t.ZACCNTMO WHERE a.ZRECNUM = %1;")
                         .arg(discounts))
                  .toStdString(),
              "-5.00");
}

// Cancel closes the window and records nothing; the saved desktop keeps the window as its own kind, whose
// replay reopens it through the command.
TEST_F(PayBillsWindowTest, CancelsAndComesBackFromTheDesktop) {
    bill(acme, 10000, "A-1");
    FormWinType* form = open();
    ASSERT_TRUE(form);
    // The command is made from the window's kind alone, the way it has to be when a saved desktop
    // is replayed and no window exists yet.
    std::unique_ptr<BatchCommand> command = BatchNewCommand(kPayBillBatchKind);
    auto* replay = dynamic_cast<MenuItemBatchCommand*>(command.get());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->command(), 137);
    const StoredBatchCommand stored = BatchStoreCommand(*replay, kByteOrderBig);
    EXPECT_EQ(stored.kind, kPayBillBatchKind);
    EXPECT_EQ(stored.dataVersion, 1);
    // 137 is 89 in hexadecimal, stored in four bytes with the highest first: 00 00 00 89. Together
    // with the kind and the data version this is a stored form, so changing it would affect
    // desktops already saved.
    EXPECT_EQ(stored.data, QByteArray::fromHex("00000089")) << "the menu command, big-endian";
    EXPECT_EQ(form->send(kFWJoinsDesktop), 1);
    // Gives the window a choice to lose, so that the count of 0 at the end shows Cancel dropped it
    // and not that nothing had been chosen.
    tick(form, 0);
    press(form, kCancelButtonID);
    EXPECT_FALSE(PayBillFindWindow());
    ASSERT_TRUE(replay->CanExecute());
    replay->Execute();
    turn();
    EXPECT_TRUE(PayBillFindWindow());
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 14;")), QStringLiteral("0"));
}

// The window open when the company closes opens again with the company's saved desktop.
TEST_F(PayBillsWindowTest, ReopensWithTheSavedDesktop) {
    bill(acme, 10000, "A-1");
    ASSERT_TRUE(open());
    // The window is looked up anew after this, since the form opened before belonged to the
    // company as it was before closing.
    ASSERT_TRUE(reopenWithDesktop());
    EXPECT_TRUE(PayBillFindWindow());
}

// Runs the steps of a partial payment and then takes two pictures, one of the window before paying
// and one of the check it records.
TEST_F(PayBillsWindowTest, Screenshot) {
    bill(acme, 10000, "A-1");
    bill(zenith, 25000, "Z-1");
    bill(zenith, 4000, "Z-2");
    FormWinType* form = open();
    ASSERT_TRUE(form);
    tick(form, rowOf("A-1"));
    tick(form, rowOf("Z-1"));
    typeAmount(form, rowOf("Z-1"), QStringLiteral("100.00"));
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    // Without a target directory the test is skipped only here, after the steps above have run, so
    // their assertions count in either case. The window is still open then and TearDown closes it.
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    QDir().mkpath(dir);
    EXPECT_TRUE(
        testsupport::SaveScreenshot(windowOf(form), {}, dir + QStringLiteral("/pay-bills.png"), true));
    // The check it records, opened as the register opens it, with the bills it pays.
    press(form, kOKButtonID);
    // Two payments were recorded, so the vendor's name picks out the one for Zenith Tools, which
    // pays part of Z-1.
    const uint32_t check =
        sqlite(QStringLiteral(
                   "SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK JOIN ZNAMES "
                   "n ON n.Z_PK = t.ZNAMEMO WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 14 AND n.ZNAME = "
                   "'Zenith Tools';"))
            .toUInt();
    ASSERT_GT(check, 0u);
    EditTrans(check, 0, 14, nullptr, 0, 0, nullptr);
    turn();
    TransWindowController* w = TransWindowController::windowOfKind(doc, TransKind::Check);
    ASSERT_TRUE(w);
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/bill-payment-check.png"), true));
}

} // namespace
