// The pay-sales-tax and transfer funds windows on a company file, started as the program starts and opened
// by their menu commands (Vendors > Pay Sales Tax, Banking > Transfer Funds): driven by clicks and keys,
// what they record is read back by a fresh connection, and every transaction's lines sum to zero. Under
// the virtual display (tests labelled screenshot) pictures of both windows are written.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "app/base/MenuModel.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/SavedDesktop.h"
#include "app/document/TFCompanyFileDoc.h"
#include "app/document/WinGlue.h"
#include "controls/FOTable.h"
#include "core/base/AlertService.h"
#include "core/base/AlertSounds.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "entries/ui/TFComboBox.h"
#include "forms/FormWin.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFAttachedWindow.h"
#include "kit/TFDateField.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListStore.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListAccnt.h"
#include "lists/kinds/EdListItems.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "program/ui/ProgramStartUp.h"
#include "records/SpecialAccounts.h"
#include "sales/other/PayTax.h"
#include "sales/other/PayTaxForm.h"
#include "sales/ui/TransferFundsWindow.h"
#include "store/TFCoreDataAccessHelper.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/engine/TransType.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using programtest::turn;

// Amounts are given in cents throughout this fixture: money(4000) is 40.00 and money(-50000) is
// 500.00 going out.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

// Replaces the sound output and keeps a list of what was asked for. A system beep is entered as an
// empty name, so the length of the list counts both kinds.
struct Beeps : AlertAudio {
    bool hasOutputDevice() const override { return true; }
    bool play(const QString& name, float, std::function<void()> done) override {
        played << name;
        // Reports the end of the sound at once, so code waiting for it goes on without real
        // playing time.
        done();
        return true;
    }
    void stop() override {}
    void systemBeep() override { played << QString(); }
    QStringList played;
};

// The fixture opens a company with two bank accounts and a recorder in place of the sounds. Both
// windows are opened by their menu commands and worked through their widgets. Results are checked
// twice over: through a fresh connection for balances, and through the sqlite3 program for the
// stored lines.
class MoneyMoveWindowsTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        // Mid-March makes 28 February the end of the previous month, which is the date the sales
        // tax window is expected to offer.
        SetTodayOverride(DateType(15, 3, 111));
        ProgramCompanyBase::SetUp();
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        checking = addAccount("Checking", 0);
        savings = addAccount("Savings", 0);
        ASSERT_TRUE(checking > 0 && savings > 0);
        TFAlerts::setAudio(beeps);
    }
    void TearDown() override {
        // The recorder is taken out before the program shuts down, so sounds made during the
        // shutdown no longer reach it.
        TFAlerts::setAudio(nullptr);
        ProgramCompanyBase::TearDown();
        SetTodayOverride(std::nullopt);
    }
    QString path() const { return companyFile(); }

    // Commits one list record over its own connection and returns its number, or 0 when the commit
    // fails. The record is a copy, so a caller may change its own and add it again.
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
    // A journal entry in February that owes the agency sales tax on the item.
    void owe(int16_t agency, int16_t item, int64_t cents) {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = 8;
        TransType& t = *e->newT;
        // Before the end of February, so the amount falls within the period the window offers by
        // default.
        t.date = DateType(10, 2, 111);
        ASSERT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = checking;
        t.targs[0].amount = money(cents);
        t.targs[1].accnt = int16_t(FindSpecialAccnt(*connection, 4, false));
        t.targs[1].amount = money(-cents);
        t.targs[1].name = agency;
        t.targs[1].item = item;
        t.numAccntTargs = 1;
        ASSERT_TRUE(store::BeginTransaction(*connection));
        ASSERT_GT(RecordTrans(*connection, *e, false), 0);
        ASSERT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
    }
    // Runs the sqlite3 command on the company file, so that program must be on the path. Being a
    // separate process, it sees what was committed and not what the program merely holds in
    // memory.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {path(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void expectBooksBalance() {
        // Lists the transactions whose lines do not cancel out; an empty answer means there are
        // none. The sum is rounded to cents because adding fractional amounts can leave a tiny
        // remainder.
        EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMASTERMO FROM ZTARGS GROUP BY ZMASTERMO "
                                        "HAVING ROUND(SUM(ZAMOUNT), 2) <> 0;")),
                  QString());
    }
    // The account's balance as a fresh connection reads it.
    BalType balance(int16_t accnt) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        const Accnt* a = TransAccnt(*fresh, accnt);
        return a && a->endingBal ? a->endingBal->bal() : money(0);
    }
    // The tax owed by two agencies on one item, then Vendors > Pay Sales Tax.
    FormWinType* openPayTax() {
        Name agency;
        agency.name = QStringLiteral("State Board");
        agency.type = 1;
        const int16_t board = addEntry(gpNameList(), agency);
        // Only the name changes, so the second agency keeps the type set for the first.
        agency.name = QStringLiteral("County Tax");
        const int16_t county = addEntry(gpNameList(), agency);
        Item tax;
        tax.name = QStringLiteral("State Tax");
        tax.type = 10;
        const int16_t item = addEntry(gpItemList(), tax);
        EXPECT_TRUE(board > 0 && county > 0 && item > 0);
        owe(board, item, 7000);
        owe(county, item, 1250);
        EXPECT_TRUE(DocCommandIsAvailable(254));
        EXPECT_TRUE(DoMenuCommand(254, nullptr));
        turn();
        FormWinType* form = PayTaxFindWindow();
        if (form) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(windowOf(form)));
        }
        return form;
    }
    static QWidget* windowOf(FormWinType* form) {
        return form ? qobject_cast<QWidget*>(FormWinGetWindow(form)) : nullptr;
    }
    static QObject* viewOf(FormWinType* form, int16_t id) {
        FormObj* object = form ? FormWinGetObj(form, id) : nullptr;
        return object ? object->viewer() : nullptr;
    }
    static QLineEdit* editOf(QObject* view) {
        if (auto* edit = qobject_cast<QLineEdit*>(view))
            return edit;
        return view ? view->findChild<QLineEdit*>() : nullptr;
    }
    static void click(FormWinType* form, int16_t id) {
        auto* button = qobject_cast<QAbstractButton*>(viewOf(form, id));
        ASSERT_TRUE(button) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
    }
    static PeloraTable* gridOf(FormWinType* form) {
        auto* t = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kPayTaxGridObj)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    // What a footer total shows; empty while it is not shown.
    static QString footerText(FormWinType* form, int16_t id) {
        PeloraTable* g = gridOf(form);
        FormObj* field = g ? TableGetFtrFieldObj(g, id) : nullptr;
        auto* view = field ? qobject_cast<QWidget*>(field->viewer()) : nullptr;
        QLineEdit* edit = field ? editOf(field->viewer()) : nullptr;
        return edit && view && view->isVisible() ? edit->text() : QString();
    }
    // A click on the row's check mark, as the grid takes it from its view.
    void clickCheck(FormWinType* form, int32_t row) {
        PeloraTable* g = gridOf(form);
        ASSERT_TRUE(g);
        std::optional<QPointF> at;
        for (double y = g->bodyRect.top() + 1; !at && y < g->bodyRect.bottom(); y += 2)
            for (double x = g->bodyRect.left() + 1; !at && x < g->bodyRect.right(); x += 2)
                if (TablePoint2Column(g, {x, y}) == kPayTaxPaid && ListPointToItem(*g, {x, y}) == row)
                    at = QPointF(x + 3, y + 3);
        ASSERT_TRUE(at) << "row " << row;
        FormEvent click;
        click.location = *at;
        ASSERT_TRUE(TableClick(g, &click));
        turn();
    }
    // Selecting the row at the pay column opens the editor there. Tab then leaves the cell, which
    // is what carries the typed amount into the row.
    void typeAmountPaid(FormWinType* form, int32_t row, const QString& text) {
        PeloraTable* g = gridOf(form);
        ASSERT_TRUE(g && g->selectRow(row, true, kPayTaxPay));
        turn();
        FormObj* editor = TableGetObj(g, kPayTaxPay);
        QLineEdit* field = editor ? editOf(editor->viewer()) : nullptr;
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    TransferFundsWindowController* openTransfer() {
        EXPECT_TRUE(DocCommandIsAvailable(1380));
        EXPECT_TRUE(DoMenuCommand(1380, nullptr));
        turn();
        TransferFundsWindowController* w = nullptr;
        // The document keeps controllers of several kinds, so each is tested by its type. The
        // result stays null when no transfer window is among them.
        for (WindowControllerInfo* c : doc->windowControllers())
            if (auto* t = dynamic_cast<TransferFundsWindowController*>(c))
                w = t;
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    // The click gives the field the focus, the selection makes the keys replace what was there,
    // and Tab ends the entry so that the window takes it up.
    void typeInto(QLineEdit* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // The source account is left alone, because the window already proposes Checking there.
    void fillTransfer(TransferFundsWindowController* w, const QString& amount) {
        typeInto(w->toComboBox(), QStringLiteral("Savings"));
        typeInto(w->amountField(), amount);
        typeInto(w->memoField(), QStringLiteral("To savings"));
    }

    TFCompanyFileDoc* doc = nullptr;
    int16_t checking = 0;
    int16_t savings = 0;
    // Shared ownership lets the alert code hold the recorder while the tests read its list.
    std::shared_ptr<Beeps> beeps = std::make_shared<Beeps>();
};

TEST_F(MoneyMoveWindowsTest, PaySalesTaxSelectAllAndPay) {
    PrefGetPref()->setSalesTaxEnabled(true);
    PrefGetPref()->setTaxCollected(2);
    PlainMenuItem payItem(254, QStringLiteral("handleMenuCommand:"));
    // The item's state is followed through the test: enabled before, disabled while the window is
    // open, enabled again after recording.
    EXPECT_EQ(MoreValidateUserInterfaceItem(payItem), 1);
    FormWinType* form = openPayTax();
    ASSERT_TRUE(form);
    EXPECT_EQ(MoreValidateUserInterfaceItem(payItem), 0) << "disabled while the window is open";
    EXPECT_TRUE(DoMenuCommand(254, nullptr));
    EXPECT_EQ(PayTaxFindWindow(), form) << "a second command brings the same window forward";
    // Refers to the open window's state, so it is used only up to the click on OK that closes the
    // window.
    PayTax& state = *PayTaxCurrent();
    ASSERT_EQ(state.rows.size(), 2u);
    EXPECT_EQ(editOf(viewOf(form, kPayTaxTaxDateObj))->text(), DateToNSString(DateType(28, 2, 111)));
    // The first footer total is what is owed, 70.00 + 12.50 = 82.50; the second is what is chosen
    // for payment and reaches the same figure once all rows are selected.
    EXPECT_EQ(footerText(form, 1), QStringLiteral("82.50"));
    typeInto(editOf(viewOf(form, kPayTaxAccntObj)), QStringLiteral("Checking"));
    EXPECT_EQ(state.accnt, checking);
    click(form, kPayTaxSelectAllObj);
    EXPECT_EQ(footerText(form, 2), QStringLiteral("82.50"));
    EXPECT_EQ(FormWinGetObjTitle(form, kPayTaxSelectAllObj), QStringLiteral("Clear Selections"));
    click(form, kOKButtonID);
    EXPECT_FALSE(PayTaxFindWindow()) << "recorded and closed";
    EXPECT_EQ(MoreValidateUserInterfaceItem(payItem), 1) << "the lock and the item come back";
    // One source line for each agency's payment, hence two.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 16;")),
              QStringLiteral("2"));
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    const int16_t payable = int16_t(FindSpecialAccnt(*fresh, 4, false));
    EXPECT_EQ(balance(payable), money(0)) << "nothing owed any more";
    // Checking received 82.50 when the tax was entered and paid out 82.50 here.
    EXPECT_EQ(balance(checking), money(0)) << "the tax came in and went out again";
    expectBooksBalance();
}

// The second agency's payment cannot be recorded: the first goes with it, and the window stays with its
// choice until the file takes both.
TEST_F(MoneyMoveWindowsTest, PaySalesTaxRecordsNothingWhenOnePaymentFails) {
    PrefGetPref()->setSalesTaxEnabled(true);
    PrefGetPref()->setTaxCollected(2);
    FormWinType* form = openPayTax();
    ASSERT_TRUE(form);
    ASSERT_EQ(PayTaxCurrent()->rows.size(), 2u);
    typeInto(editOf(viewOf(form, kPayTaxAccntObj)), QStringLiteral("Checking"));
    click(form, kPayTaxSelectAllObj);
    int calls = 0;
    // Lets the first payment through to the real recording and fails the second, so there is
    // something to take back.
    PayTaxRecordForTesting() = [&calls](store::TFCoreDataAccess& c, TEditType& e) {
        return ++calls == 2 ? -1 : RecordTrans(c, e, false);
    };
    alerts.shown.clear();
    click(form, kOKButtonID);
    // Removed before the checks: it refers to the local counter, and the second attempt below has
    // to record for real.
    PayTaxRecordForTesting() = nullptr;
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(alerts.shown.isEmpty()) << "the user is told which payment failed";
    ASSERT_EQ(PayTaxFindWindow(), form) << "the window stays";
    // Zero and not one: the payment that had succeeded was undone together with the failed one.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 16;")), QStringLiteral("0"));
    // Nothing is typed or ticked again, so this succeeds only if the window kept the account and
    // both selections.
    click(form, kOKButtonID);
    EXPECT_FALSE(PayTaxFindWindow());
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 16;")),
              QStringLiteral("2"));
    expectBooksBalance();
}

// The row's check mark and its amount paid, typed; the last mark taken off turns the button back.
TEST_F(MoneyMoveWindowsTest, PaySalesTaxRowsByTheirCells) {
    PrefGetPref()->setSalesTaxEnabled(true);
    PrefGetPref()->setTaxCollected(2);
    FormWinType* form = openPayTax();
    ASSERT_TRUE(form);
    PayTax& state = *PayTaxCurrent();
    ASSERT_EQ(state.rows.size(), 2u);
    typeInto(editOf(viewOf(form, kPayTaxAccntObj)), QStringLiteral("Checking"));
    clickCheck(form, 0);
    EXPECT_TRUE(state.rows[0].paid);
    // Ticking a row pays it in full, without an amount being typed.
    EXPECT_EQ(state.rows[0].amtPaid, state.rows[0].amtDue);
    EXPECT_EQ(FormWinGetObjTitle(form, kPayTaxSelectAllObj), QStringLiteral("Clear Selections"));
    clickCheck(form, 0);
    EXPECT_FALSE(state.rows[0].paid);
    EXPECT_EQ(FormWinGetObjTitle(form, kPayTaxSelectAllObj), QStringLiteral("Select All"));
    // A typed amount ticks the row by itself and may be less than the 12.50 or 70.00 owed.
    typeAmountPaid(form, 1, QStringLiteral("5.00"));
    EXPECT_EQ(state.rows[1].amtPaid, money(500));
    EXPECT_TRUE(state.rows[1].paid);
    EXPECT_EQ(footerText(form, 2), QStringLiteral("5.00"));
    click(form, kOKButtonID);
    EXPECT_FALSE(PayTaxFindWindow());
    // The source line takes money out and is stored negative, so the sign is turned. A single
    // value in the answer also shows that the unticked row was not paid.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT ROUND(-ZAMOUNT, 2) FROM ZTARGS WHERE ZISSOURCE = 1 AND ZVIEW = 16;")),
        QStringLiteral("5.0"));
    expectBooksBalance();
}

// A mark ticked while the row's amount is being edited: the editor shows the new amount, and leaving the
// row keeps it rather than writing the old one back.
TEST_F(MoneyMoveWindowsTest, PaySalesTaxMarkTickedInTheOpenRowKeepsItsAmount) {
    PrefGetPref()->setSalesTaxEnabled(true);
    PrefGetPref()->setTaxCollected(2);
    FormWinType* form = openPayTax();
    ASSERT_TRUE(form);
    PayTax& state = *PayTaxCurrent();
    ASSERT_EQ(state.rows.size(), 2u);
    PeloraTable* g = gridOf(form);
    // Opens the amount editor on row 0 before the tick, so the editor holds the old amount when
    // the row changes beneath it.
    ASSERT_TRUE(g && g->selectRow(0, true, kPayTaxPay));
    turn();
    clickCheck(form, 0);
    ASSERT_TRUE(state.rows[0].paid);
    const BalType due = state.rows[0].amtDue;
    FormObj* editor = TableGetObj(g, kPayTaxPay);
    QLineEdit* field = editor ? editOf(editor->viewer()) : nullptr;
    ASSERT_TRUE(field);
    // Row 0 is the only one paid, so the footer's total equals its amount and shows what the cell
    // should display.
    EXPECT_EQ(field->text(), footerText(form, 2)) << "the open cell shows what the mark set";
    // Moving to another row makes the grid close the open one. An editor still holding the old
    // amount would write it back at this point.
    ASSERT_TRUE(g->selectRow(1, true, kPayTaxPay));
    turn();
    EXPECT_TRUE(state.rows[0].paid);
    EXPECT_EQ(state.rows[0].amtPaid, due);
}

// Cancel closes the window and records nothing; the saved desktop keeps the window as its own kind, whose
// replay reopens it through the command once the window and its lock are gone.
TEST_F(MoneyMoveWindowsTest, PaySalesTaxCancelsAndComesBackFromTheDesktop) {
    PrefGetPref()->setSalesTaxEnabled(true);
    FormWinType* form = openPayTax();
    ASSERT_TRUE(form);
    std::unique_ptr<BatchCommand> command = BatchNewCommand(kPayTaxBatchKind);
    auto* replay = dynamic_cast<MenuItemBatchCommand*>(command.get());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->command(), 254);
    EXPECT_EQ(replay->dataVersion(), 1);
    const StoredBatchCommand stored = BatchStoreCommand(*replay, kByteOrderBig);
    EXPECT_EQ(stored.kind, kPayTaxBatchKind);
    // The command number 254 is FE in hexadecimal, stored in four bytes with the highest first.
    EXPECT_EQ(stored.data, QByteArray::fromHex("000000fe")) << "the menu command, big-endian";
    EXPECT_EQ(form->send(kFWJoinsDesktop), 1);
    // The window has to go before the replay, because the command is not available while it is
    // open.
    click(form, kCancelButtonID);
    EXPECT_FALSE(PayTaxFindWindow());
    ASSERT_TRUE(replay->CanExecute());
    replay->Execute();
    turn();
    EXPECT_TRUE(PayTaxFindWindow()) << "the lock came back with the window";
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 16;")), QStringLiteral("0"));
}

TEST_F(MoneyMoveWindowsTest, ATransferFromCheckingToSavings) {
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->fromComboBox()->text(), QStringLiteral("Checking")) << "the first bank account";
    EXPECT_TRUE(w->toComboBox()->text().isEmpty());
    fillTransfer(w, QStringLiteral("500.00"));
    // The widget may be destroyed as it closes. The QPointer then reads as null, and the wait
    // tests it before asking for visibility.
    QPointer<QWidget> window = w->widget();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 60000));
    // The source account had no money, so it goes to -500.00; the window does not refuse a
    // transfer for that.
    EXPECT_EQ(balance(checking), money(-50000));
    EXPECT_EQ(balance(savings), money(50000));
    // Both sides of the transfer carry the memo, so one transfer gives two lines.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 26 AND ZMEMO = 'To savings';")),
        QStringLiteral("2"));
    expectBooksBalance();

    // The accounts are remembered for the company.
    w = openTransfer();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->fromComboBox()->text(), QStringLiteral("Checking"));
    // This field was empty the first time, so its content now comes from the transfer just
    // recorded.
    EXPECT_EQ(w->toComboBox()->text(), QStringLiteral("Savings"));
    EXPECT_EQ(w->toBalanceField()->text(), QStringLiteral("500.00"));
}

// A sub-account named by its own name only is the sub-account: the field shows its full name and the
// transfer goes to it, with no question about adding an account.
TEST_F(MoneyMoveWindowsTest, ASubAccountTypedByItsOwnNameTakesTheTransfer) {
    // The parent and the level together make this a sub-account of Savings, whose full name joins
    // the two with a colon.
    Accnt sub;
    sub.name = QStringLiteral("Reserve");
    sub.type = 0;
    sub.parent = savings;
    sub.subLevel = 1;
    const int16_t reserve = addEntry(gpAccntList(), sub);
    ASSERT_GT(reserve, 0);
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    alerts.shown.clear();
    // Typed where nothing completes it: "eserve" completes to nothing, and the R typed before it is not at
    // the end of the text.
    QLineEdit* to = w->toComboBox();
    QTest::mouseClick(to, Qt::LeftButton);
    to->selectAll();
    QTest::keyClicks(to, QStringLiteral("eserve"));
    QTest::keyClick(to, Qt::Key_Home);
    QTest::keyClicks(to, QStringLiteral("R"));
    ASSERT_EQ(to->text(), QStringLiteral("Reserve"));
    QTest::keyClick(to, Qt::Key_Tab);
    turn();
    EXPECT_EQ(to->text(), QStringLiteral("Savings:Reserve"));
    // The message reads the first alert only when the check fails, and then the list is not empty.
    EXPECT_TRUE(alerts.shown.isEmpty()) << alerts.shown.front().message.toStdString();
    typeInto(w->amountField(), QStringLiteral("40.00"));
    QPointer<QWidget> window = w->widget();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 60000));
    // The money is on the sub-account itself, not on its parent.
    EXPECT_EQ(balance(reserve), money(4000));
    EXPECT_EQ(balance(checking), money(-4000));
    expectBooksBalance();
}

TEST_F(MoneyMoveWindowsTest, ARefusedOrFailedTransferKeepsTheWindowAndItsEntries) {
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    // The same account on both sides, which the window must refuse with an alert.
    typeInto(w->toComboBox(), QStringLiteral("Checking"));
    typeInto(w->amountField(), QStringLiteral("10.00"));
    alerts.shown.clear();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(w->widget()->isVisible());
    // A commit that fails.
    fillTransfer(w, QStringLiteral("20.00"));
    store::Error error;
    // Makes the database itself reject every new transaction, so the failure comes from the write
    // and not from the window's own checks.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(w->widget()->isVisible());
    EXPECT_TRUE(w->isDirty());
    EXPECT_EQ(w->amountField()->text(), QStringLiteral("20.00"));
    // No lines remain from either attempt, neither the refused one nor the one that failed while
    // being written.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 26;")), QStringLiteral("0"));
    // Takes the refusal out again, so the file accepts new transactions from here on.
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
}

TEST_F(MoneyMoveWindowsTest, TheMenuSaysFundsTransferWhileItIsOpen) {
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    turn();
    auto* main = qobject_cast<QMainWindow*>(w->widget()->window());
    ASSERT_TRUE(main && main->menuBar());
    // The item is found by its object name because its text is the very thing that changes.
    QAction* newItem = main->findChild<QAction*>(QStringLiteral("command116"));
    ASSERT_TRUE(newItem);
    auto* menu = qobject_cast<QMenu*>(newItem->parent());
    ASSERT_TRUE(menu);
    const QString before = newItem->text();
    // Showing the menu is what brings its texts up to date. popup() returns at once, unlike
    // exec(), so the test can read the text while the menu is open.
    menu->popup(QPoint(10, 10));
    turn();
    EXPECT_EQ(newItem->text(), QStringLiteral("New Funds Transfer"));
    menu->hide();
    turn();
    EXPECT_EQ(newItem->text(), before);
}

TEST_F(MoneyMoveWindowsTest, PreviousOnTheFirstTransferShowsANewOne) {
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    beeps->played.clear();
    QTest::mouseClick(w->previousButton(), Qt::LeftButton);
    turn();
    // Record 0 stands for a new transfer that is not stored. With none in the file, both
    // directions stay on it and each click adds one sound.
    EXPECT_EQ(w->masterRec(), 0u);
    EXPECT_EQ(beeps->played.size(), 1) << "the tiny sound";
    QTest::mouseClick(w->nextButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(w->masterRec(), 0u);
    EXPECT_EQ(beeps->played.size(), 2);
}

TEST_F(MoneyMoveWindowsTest, Screenshot) {
    PrefGetPref()->setSalesTaxEnabled(true);
    FormWinType* p = openPayTax();
    ASSERT_TRUE(p);
    typeInto(editOf(viewOf(p, kPayTaxAccntObj)), QStringLiteral("Checking"));
    click(p, kPayTaxSelectAllObj);
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(
            testsupport::SaveScreenshot(windowOf(p), {}, dir + QStringLiteral("/pay-sales-tax.png"), true));
    }
    // Closed without paying before the second window opens; the picture is already written by
    // then.
    click(p, kCancelButtonID);
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    fillTransfer(w, QStringLiteral("500.00"));
    turn();
    // The skip comes last, so both windows are opened and filled in even where no pictures are
    // wanted.
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    EXPECT_TRUE(
        testsupport::SaveScreenshot(w->widget(), {}, dir + QStringLiteral("/transfer-funds.png"), true));
}

} // namespace

namespace {

TEST_F(MoneyMoveWindowsTest, ClosingAllWindowsClosesThem) {
    ASSERT_TRUE(openTransfer());
    PrefGetPref()->setSalesTaxEnabled(true);
    ASSERT_TRUE(DoMenuCommand(254, nullptr));
    turn();
    CloseAllWindows(false, false, false);
    turn();
    // Visibility is checked, and not an empty list, so a closed window that is still listed does
    // not count as open.
    for (QWidget* w : CompanyWindowArea::frontToBack())
        EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
}

} // namespace

namespace {

TEST_F(MoneyMoveWindowsTest, PreviousShowsTheStoredTransferAndTheMenuDeletesIt) {
    TransferFundsWindowController* w = openTransfer();
    ASSERT_TRUE(w);
    fillTransfer(w, QStringLiteral("75.00"));
    // Next serves as the recording step here: the entries are stored and an empty transfer takes
    // their place.
    QTest::mouseClick(w->nextButton(), Qt::LeftButton); // a new transfer is recorded without asking
    turn();
    ASSERT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 26;")), QStringLiteral("2"));
    EXPECT_EQ(w->masterRec(), 0u) << "next after the newest: a new transfer";
    QTest::mouseClick(w->previousButton(), Qt::LeftButton);
    turn();
    // A number other than 0 shows that the window now holds the stored transfer, which the delete
    // command below acts on.
    ASSERT_NE(w->masterRec(), 0u);
    EXPECT_EQ(w->amountField()->text(), QStringLiteral("75.00"));
    EXPECT_EQ(w->toComboBox()->text(), QStringLiteral("Savings"));
    QPointer<QWidget> window = w->widget();
    // Set before the command, since the question about deleting is asked while the command runs.
    alerts.answer(1);
    EXPECT_TRUE(DoMenuCommand(117, window));
    turn();
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 26;")), QStringLiteral("0"));
    EXPECT_TRUE(!window || !window->isVisible()) << "a deleted transfer closes the window";
    expectBooksBalance();
}

} // namespace
