// Receive Payments and Make Deposits on a company file, started as the program starts and opened by
// Customers > Receive Payments and Banking > Make Deposits: a customer and an amount typed, a row ticked,
// the payment recorded; then two waiting payments ticked in Payments to Deposit and the deposit recorded;
// typed lines, cash back, card fees and the deposit's commands.
// Fresh connections read the payment, its links, the deposit and the bank balance. Under the virtual
// display pictures of both windows and of Payments to Deposit are written.

#include "../../support/ProgramCompany.h"
#include "core/values/DateText.h"

#include "../../support/LockServer.h"
#include "../../support/Screenshot.h"

#include "app/base/MenuModel.h"
#include "app/document/FeatureLocks.h"
#include "app/document/WinGlue.h"
#include "centers/transwindows/TransWindowKinds.h"
#include "centers/transwindows/ui/TransWindowController.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "entries/ui/TFComboBox.h"
#include "forms/ui/FieldEditor.h"
#include "forms/ui/FormsListField.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "maintenance/Verify.h"
#include "prefs/Prefs.h"
#include "records/ListRecords.h"
#include "records/SpecialAccounts.h"
#include "sales/payments/AppPayForm.h"
#include "sales/payments/Deposit.h"
#include "sales/payments/DepositForm.h"
#include "sales/payments/PayToDepForm.h"
#include "sales/payments/PaymentRecord.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"
#include "transactions/engine/TransRecord.h"
#include "transactions/txlist/TxList.h"
#include "users/TFSharedFileClient.h"
#include <QFile>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include <map>

namespace {

using programtest::turn;

// Splits signed cents into sign, whole units and hundredths: -1234 becomes kBalNegative, 12 and
// 34. The sign comes off before the division, so neither part passed to BalCreate can be negative.
// Zero counts as positive.
BalType money(int64_t cents) {
    const uint64_t m = uint64_t(cents < 0 ? -cents : cents);
    return BalCreate(cents < 0 ? kBalNegative : kBalPositive, uint32_t(m / 100), unsigned(m % 100));
}

using testsupport::LockServer;

// The helpers below drive the windows and return null, -1 or empty text when a window, grid or
// field is missing, so that a test fails on a comparison instead of crashing. Stored results are
// read through sqlite() and freshBalance(), not from the form that has just saved them.
class PaymentWindowsTest : public programtest::ProgramCompany {
protected:
    // The day is fixed before the base class starts the program, so dates that the program takes
    // from today do not change with the day the tests run.
    void SetUp() override {
        SetTodayOverride(DateType(15, 3, 111));
        ProgramCompany::SetUp();
        // A fatal assertion inside the base SetUp leaves just that function. Without this check
        // the lines below would go on with a company file that may not be open.
        if (HasFatalFailure())
            return;
        // The expected rows rest on a typed amount being spread over the open invoices, 120.00 as
        // 100.00 and 20.00. Both preferences are therefore set here, not left to their defaults.
        PrefGetPref()->setAutoApply(true);
        PrefGetPref()->setAutoCalculatePayments(false);
        bank = addAccount("Checking", 0);
        income = addAccount("Sales", 10);
        baker = addCustomer("Baker Co");
        cole = addCustomer("Cole Ltd");
        // Both lookups run in one edit transaction, and its commit is asserted before either
        // account number is used.
        auto c = store::TFCoreDataAccessHelper::newEditConnection();
        store::BeginTransaction(*c);
        receivables = int16_t(FindSpecialAccnt(*c, 2, true));
        undeposited = int16_t(FindSpecialAccnt(*c, 5, true));
        ASSERT_TRUE(TransEndStoreTransaction(*c, true));
        // These numbers go into SQL conditions and recorded lines, so a zero would make later
        // checks look at no account. Stopping here shows the real cause.
        ASSERT_TRUE(bank > 0 && income > 0 && receivables > 0 && undeposited > 0);
        turn();
    }
    // The fixed day is lifted last, so the program still closes under the date it ran with. Left
    // in place, it would carry over into the next test of the same process.
    void TearDown() override {
        ProgramCompany::TearDown();
        SetTodayOverride(std::nullopt);
    }
    // Writes the customer straight into the name list's store. The record number returned is the
    // one record() takes as its name and the one AppPay's name is compared with. A failed commit
    // marks the test as failed, but the function still returns.
    int16_t addCustomer(const char* name) {
        Name n;
        n.name = QString::fromLatin1(name);
        n.type = 0;
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        const int32_t rec = EdListWriteElement(c.get(), gpNameList(), 0, 0, n);
        EXPECT_TRUE(c->endTransaction(true));
        turn();
        return int16_t(rec);
    }
    uint32_t record(int16_t view, int16_t name, int16_t source, int16_t other, int64_t cents, int day,
                    const char* number = "") {
        auto connection = store::TFCoreDataAccessHelper::newEditConnection();
        auto e = NewTEditType();
        e->view = view;
        TransType& t = *e->newT;
        t.date = DateType(int16_t(day), 3, 111);
        // The count leaves out the source line: with 1 asked for, both targs[0] and targs[1] are
        // filled below.
        EXPECT_TRUE(t.SetTotTargets(1));
        t.targs[0].accnt = source;
        t.targs[0].amount = money(cents);
        t.targs[0].name = name;
        t.targs[0].document = QString::fromLatin1(number);
        // The second line must carry the exact opposite amount, so that the two lines add up to
        // zero.
        t.targs[1].accnt = other;
        t.targs[1].amount = money(-cents);
        t.targs[1].name = name;
        t.sourceDoc = QString::fromLatin1(number);
        t.numAccntTargs = 1;
        EXPECT_TRUE(store::BeginTransaction(*connection));
        const int32_t master = RecordTrans(*connection, *e, false);
        EXPECT_GT(master, 0);
        EXPECT_TRUE(TransEndStoreTransaction(*connection, true));
        turn();
        // A failed save is reported above. Raising a negative result to 0 keeps it from turning
        // into a huge record number in the unsigned return value.
        return uint32_t(std::max(master, 0));
    }
    // Baker owes 100.00 and 50.00, so a payment of 120.00 settles the first invoice and leaves
    // 30.00 of the second. Cole's invoice is dated between Baker's two, so a grid that did not
    // filter by customer would show it among Baker's rows.
    void invoices() {
        record(4, baker, receivables, income, 10000, 1, "1001");
        record(4, baker, receivables, income, 5000, 5, "1002");
        record(4, cole, receivables, income, 3000, 2, "1003");
    }
    // Customers > Receive Payments: the payment window and its form.
    FormWinType* openPayments() {
        EXPECT_TRUE(DocCommandIsAvailable(133));
        EXPECT_TRUE(DoMenuCommand(133, nullptr));
        turn();
        // A null result means that the command opened no window; the tests assert the returned
        // form before they use it.
        centers::TransWindowController* w = paymentWindow();
        if (!w)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        return w->formWin();
    }
    // Looks the window up in the current company document at the moment of the call. A null result
    // after a save is how the tests see that the window has closed.
    static centers::TransWindowController* paymentWindow() {
        return centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(),
                                                            centers::TransKind::Payment);
    }
    // Asks the window for its form again. The tests repeat this call after a new customer, an
    // arrow or EditTrans, as the pointer they held before may no longer be the window's form.
    static FormWinType* paymentForm() {
        centers::TransWindowController* w = paymentWindow();
        return w ? w->formWin() : nullptr;
    }
    static PeloraTable* gridOf(FormWinType* form) {
        auto* t = form ? dynamic_cast<FOTable*>(FormWinGetObj(form, kAppPayGridObj)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    // A missing grid gives -1, which keeps it apart from an empty grid with 0 rows.
    static int rows(FormWinType* form) {
        PeloraTable* g = gridOf(form);
        return g ? int(TableGetTotRows(g)) : -1;
    }
    // Reads the text as the grid shows it, not the value behind it. The two can differ: a refused
    // amount stays in the cell while the payment keeps its old value. A missing grid or row gives
    // empty text.
    static QString cell(FormWinType* form, int row, int16_t column) {
        PeloraTable* g = gridOf(form);
        TableRowBuffer* shown = g ? TableShownRecord(g, row, nullptr) : nullptr;
        return shown ? TableCellShownText(g, row, size_t(column), shown).value_or(QString()) : QString();
    }
    static QString text(FormWinType* form, int16_t id) {
        QLineEdit* line = field(form, id);
        return line ? line->text() : QString();
    }
    // A click on the row's cell, as the grid takes it from its view.
    static void clickGridCheck(PeloraTable* g, int16_t column, int32_t row) {
        // An assertion that fails in this helper leaves the helper alone; the calling test runs on
        // with the failure recorded.
        ASSERT_TRUE(g);
        std::optional<QPointF> at;
        // Walks the grid's body in steps of 2 and asks the table itself which column and row lie
        // at the point, so no column width or row height is written into the test. The first hit
        // is the cell's upper left edge; adding 3 both ways moves the click off the border.
        for (double y = g->bodyRect.top() + 1; !at && y < g->bodyRect.bottom(); y += 2)
            for (double x = g->bodyRect.left() + 1; !at && x < g->bodyRect.right(); x += 2)
                if (TablePoint2Column(g, {x, y}) == column && ListPointToItem(*g, {x, y}) == row)
                    at = QPointF(x + 3, y + 3);
        // The search covers the visible body alone, so a row that is scrolled out of view ends
        // here.
        ASSERT_TRUE(at) << "row " << row;
        // The click is handed to the table directly, without a mouse event. Its location uses the
        // same coordinates as bodyRect, in which the point was found.
        FormEvent click;
        click.location = *at;
        ASSERT_TRUE(TableClick(g, &click));
        turn();
    }
    // Clicks the paid column, which switches the row: a second click on the same row puts the
    // payment back.
    static void clickCheck(FormWinType* form, int32_t row) {
        clickGridCheck(gridOf(form), kAppPayColPaid, row);
    }
    static void typeCell(PeloraTable* g, int32_t row, int16_t column, const QString& text) {
        // The cell has to be selected first, because the line edit fetched below is the one that
        // serves the selected cell.
        ASSERT_TRUE(g && g->selectRow(row, true, column));
        turn();
        FormObj* editor = TableGetObj(g, column);
        QLineEdit* line = testsupport::LineEditOf(editor);
        ASSERT_TRUE(line) << column;
        line->setFocus();
        // With the old text selected, the typed text replaces it instead of being added to it. The
        // Tab that follows leaves the cell, which is when the entry is taken or refused.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        turn();
    }
    static void typePaymentCell(FormWinType* form, int32_t row, const QString& amount) {
        typeCell(gridOf(form), row, kAppPayColPayment, amount);
    }
    // Keys into the field that has the focus, then Tab; empty text only moves on.
    static void keys(const QString& text) {
        // Types into whatever holds the focus, not into a named cell. A run of calls therefore
        // follows the Tab order across a grid row, and a test relying on it has to count the
        // columns exactly.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        if (auto* line = qobject_cast<QLineEdit*>(focused); line && !text.isEmpty())
            line->selectAll();
        QTest::keyClicks(focused, text);
        QTest::keyClick(focused, Qt::Key_Tab);
        turn();
    }
    // A click on the deposit row's cell, then the text typed into it.
    static void clickAndType(PeloraTable* g, int32_t row, int16_t column, const QString& text) {
        // The click is what opens the cell for typing; keys() then relies on the focus it leaves
        // behind.
        clickGridCheck(g, column, row);
        // Confirms that the click reached the wanted row before anything is typed, as the keys
        // would otherwise change a different row.
        ASSERT_EQ(g->textRow, row);
        keys(text);
    }
    // Banking > Make Deposits: the deposit form, its grid and its objects.
    static FormWinType* depositForm() { return DepositOpenForm(); }
    static PeloraTable* depositGrid(FormWinType* d) {
        auto* t = d ? dynamic_cast<FOTable*>(FormWinGetObj(d, kDepositGridObj)) : nullptr;
        return t ? t->peloraTable() : nullptr;
    }
    // As with rows(), -1 stands for a missing grid and 0 for a deposit without lines.
    static int depositRows(FormWinType* d) {
        PeloraTable* g = depositGrid(d);
        return g ? int(TableGetTotRows(g)) : -1;
    }
    // An object that does not exist counts as not shown, so a false result does not tell a hidden
    // field from a missing one.
    static bool shown(FormWinType* form, int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        return o && !o->isHidden();
    }
    // Closes the window as a user would, without pressing a save button first.
    static void closeForm(FormWinType* form) {
        auto* w = qobject_cast<QWidget*>(FormWinGetWindow(form));
        ASSERT_TRUE(w);
        w->close();
        turn();
    }
    // The transaction being edited in the open deposit form, not the stored one. It dereferences
    // the form's buffer, so a deposit form must be open. Its targs[0] is the account deposited to,
    // and the grid's lines start at targs[1].
    static TransType& deposit() { return *DepositGetTEdit(DepositOpenForm())->newT; }
    // Make Deposits with the waiting payments of the given rows ticked.
    bool openDeposit(std::initializer_list<int> ticked) {
        // The dialog comes up while the menu command is still running, so the answer has to be
        // given as a callback and cannot follow the command. The result is false when no dialog
        // appeared, for instance because no payment was waiting.
        return withPaymentsDialog(
            [&] {
                EXPECT_TRUE(DoMenuCommand(134, nullptr));
                turn();
            },
            [&](PaymentsDialog& dialog) {
                for (int row : ticked)
                    dialog.tick(row);
                dialog.press(kOKButtonID);
            });
    }
    // Checks and removes the first alert, then lets failShown() deal with what is left, so a
    // second, unexpected alert does not slip by. The two texts are joined because the wording may
    // stand in either of them.
    void expectWarning(int16_t index) {
        ASSERT_FALSE(alerts.shown.isEmpty()) << index;
        EXPECT_TRUE(
            (alerts.shown[0].message + alerts.shown[0].informativeText).contains(GetIndNSString(2000, index)))
            << index << ": " << alerts.shown[0].message.toStdString();
        alerts.shown.removeFirst();
        failShown();
    }
    static void typeField(FormWinType* form, int16_t id, const QString& value) {
        type(form, id, value);
        turn();
    }
    static void clickButton(FormWinType* form, int16_t id) {
        click(form, id);
        turn();
    }
    void typeInto(QWidget* field, const QString& text) {
        field->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->selectAll();
        // A choice searches what is typed within the keyboard interval as one text.
        if (qobject_cast<QComboBox*>(field))
            QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::keyClicks(field, text);
        // A field is left by Return even while its window is not the active one.
        QTest::keyClick(field, qobject_cast<QLineEdit*>(field) ? Qt::Key_Return : Qt::Key_Tab);
        turn();
    }
    // Payments to Deposit as the user sees it: its grid, its footer and its buttons.
    struct PaymentsDialog {
        // Belongs to the running modal dialog; the wrapper is built for one answer and must not be
        // kept after it.
        FormWinType* form = nullptr;
        PeloraTable* grid() const {
            auto* t = dynamic_cast<FOTable*>(FormWinGetObj(form, kPayToDepGridObj));
            return t ? t->peloraTable() : nullptr;
        }
        int rows() const { return grid() ? int(TableGetTotRows(grid())) : -1; }
        // A row counts as ticked just when its check state is exactly 1. A missing grid or row
        // reads as not ticked.
        bool ticked(int row) const {
            PeloraTable* g = grid();
            TableRowBuffer* shown = g ? TableShownRecord(g, row, nullptr) : nullptr;
            return shown && TableCellCheckState(g->fields()[kPayToDepColTick], shown) == 1;
        }
        bool okEnabled() const {
            FormObj* ok = FormWinGetObj(form, kOKButtonID);
            return ok && ok->isEnabled();
        }
        QString total() const { return FormWinGetObjTitle(form, kPayToDepTotalObj); }
        QString count() const { return FormWinGetObjTitle(form, kPayToDepCountObj); }
        void tick(int row) const { clickGridCheck(grid(), kPayToDepColTick, row); }
        void press(int16_t id) const { click(form, id); }
    };
    // Runs `answer` on Payments to Deposit when it comes up while `run` runs; false when it did not.
    bool withPaymentsDialog(const std::function<void()>& run,
                            const std::function<void(PaymentsDialog&)>& answer) {
        // Wraps the modal form for the length of the answer and passes on whether such a form came
        // up at all. Tests assert this result, since otherwise checks inside an answer that did
        // not run would go unnoticed.
        return withModalForm(run, [&](FormWinType* form) {
            PaymentsDialog dialog{form};
            answer(dialog);
        });
    }
    // Runs the sqlite3 command line tool on the company file in a process of its own, so it sees
    // what has been committed and nothing the program holds in memory. Just the standard output is
    // read: no matching row and a failing query both give empty text.
    QString sqlite(const QString& query) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {companyFile(), query});
        EXPECT_TRUE(p.waitForFinished(10000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Reads the balance through a new connection, so that it does not come from objects an open
    // window already holds. An unknown account, or one without an ending balance, gives a default
    // BalType.
    BalType freshBalance(int16_t accnt) {
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        const Accnt* a = TransAccnt(*fresh, accnt);
        return a && a->endingBal ? a->endingBal->bal() : BalType();
    }
    // A payment for Baker Co typed into the form: customer and amount.
    FormWinType* typePayment() {
        FormWinType* form = openPayments();
        if (!form)
            return nullptr;
        // The customer is entered before the amount because changing the customer can start a new
        // payment, and the amount would go with the old one. For the same reason the form is asked
        // for again at the end.
        typeField(form, kAppPayCustomerObj, QStringLiteral("Baker Co"));
        typeField(form, kAppPayAmountRecvdObj, QStringLiteral("120.00"));
        return paymentForm();
    }

    // Record numbers, given out by SetUp; 0 means not set.
    int16_t bank = 0, income = 0, receivables = 0, undeposited = 0, baker = 0, cole = 0;
};

// Follows the money through both windows: Baker's 120.00 and Cole's 30.00 go into undeposited
// funds, and the deposit moves the 150.00 to Checking. Undeposited funds must end at zero, and
// Baker's second invoice must keep 30.00 open.
TEST_F(PaymentWindowsTest, ReceiveAPaymentThenDepositItWithAnother) {
    invoices();
    FormWinType* form = typePayment();
    ASSERT_TRUE(form);
    EXPECT_TRUE(AppPayGetTEdit(form));
    ASSERT_EQ(rows(form), 2) << "Baker's two invoices, oldest first";
    EXPECT_EQ(cell(form, 0, kAppPayColNumber), QStringLiteral("1001"));
    // The 120.00 fills the oldest invoice first: 100.00 for 1001, then the remaining 20.00 of the
    // 50.00 due on 1002.
    EXPECT_EQ(cell(form, 0, kAppPayColPayment), QStringLiteral("100.00"));
    EXPECT_EQ(cell(form, 1, kAppPayColPayment), QStringLiteral("20.00"));
    // Unticking the row frees its 20.00, which then shows as unapplied. Ticking it again takes
    // what is unapplied, 20.00, and not the full 50.00 due.
    clickCheck(form, 1);
    EXPECT_EQ(cell(form, 1, kAppPayColPayment), QStringLiteral("0.00"));
    EXPECT_EQ(text(form, kAppPayUnappliedObj), QStringLiteral("20.00"));
    clickCheck(form, 1);
    EXPECT_EQ(cell(form, 1, kAppPayColPayment), QStringLiteral("20.00"));
    EXPECT_EQ(text(form, kAppPayUnappliedObj), QStringLiteral("0.00"));
    failShown();
    // A payment above the row's amount due is refused in the grid.
    typePaymentCell(form, 0, QStringLiteral("150.00"));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                    .contains(GetIndNSString(2000, kWarnPayRowAboveDue)));
    alerts.shown.clear();
    // The refused 150.00 has not reached the payment itself, which still holds 100.00, although
    // the cell shows the typed text.
    EXPECT_EQ(AppPayOf(form)->invoices[0].payment, money(10000));
    // The cell keeps the refused amount until it is mended.
    typePaymentCell(form, 0, QStringLiteral("100.00"));

    clickButton(form, kOKButtonID);
    failShown();
    EXPECT_FALSE(paymentWindow()) << "recorded and closed";
    // No deposit account was chosen, so the payment's line must stand on undeposited funds, with
    // the whole 120.00.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f', t.ZAMOUNT) FROM ZTARGS t JOIN ZACCOUNTS a ON "
                                    "a.Z_PK = t.ZACCNTMO WHERE t.ZVIEW = 7 AND a.ZRECNUM = %1;")
                         .arg(undeposited))
                  .toStdString(),
              "120.00");
    // One link for each of the two invoices paid. The condition on ZMONE and ZMTWO keeps rows of
    // one direction, so a pair that is also stored the other way round does not count twice.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 4 AND ZMONE < ZMTWO;"))
                  .toStdString(),
              "2");

    // Cole pays cash straight into undeposited funds; Make Deposits takes both payments.
    record(7, cole, undeposited, receivables, 3000, 10);
    EXPECT_TRUE(DocCommandIsAvailable(134));
    ASSERT_TRUE(withPaymentsDialog(
        [&] {
            EXPECT_TRUE(DoMenuCommand(134, nullptr));
            turn();
        },
        [&](PaymentsDialog& dialog) {
            ASSERT_EQ(dialog.rows(), 2);
            EXPECT_FALSE(dialog.okEnabled()) << "nothing ticked yet";
            dialog.tick(0);
            dialog.tick(1);
            // 120.00 from Baker and 30.00 from Cole.
            EXPECT_EQ(dialog.total(), QStringLiteral("150.00"));
            EXPECT_TRUE(dialog.okEnabled());
            dialog.press(kOKButtonID);
        }));
    FormWinType* d = depositForm();
    ASSERT_TRUE(d);
    EXPECT_EQ(depositRows(d), 2) << "two payment lines";
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("150.00"));
    typeField(d, kDepositToObj, QStringLiteral("Checking"));
    clickButton(d, kOKButtonID);
    failShown();
    EXPECT_FALSE(depositForm());
    // The whole 150.00 has arrived in Checking. The zero in undeposited funds checked next shows
    // that it was moved there and not added a second time.
    EXPECT_EQ(freshBalance(bank), money(15000));
    EXPECT_EQ(freshBalance(undeposited), money(0));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 9 AND ZMONE < ZMTWO;"))
                  .toStdString(),
              "2");
    // These two payments have the file's only lines of view 7 on undeposited funds, so a count of
    // 2 means that the deposit marked both.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS t JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
                                    "WHERE a.ZRECNUM = %1 AND t.ZVIEW = 7 AND t.ZCLEARED = 2;")
                         .arg(undeposited))
                  .toStdString(),
              "2");
    // Baker's invoices are paid but 30.00 of the second.
    form = openPayments();
    ASSERT_TRUE(form);
    typeField(form, kAppPayCustomerObj, QStringLiteral("Baker Co"));
    form = paymentForm();
    // Invoice 1001 is fully paid and no longer offered. Invoice 1002 comes back with 50.00 less
    // 20.00 due.
    ASSERT_EQ(rows(form), 1);
    EXPECT_EQ(cell(form, 0, kAppPayColDue), QStringLiteral("30.00"));
    // What the windows recorded is sound.
    QFile log(DebugLogPath());
    // Remembers the log's size in bytes, so that a failure message can quote just what the check
    // itself wrote. The lambda below runs when the check fails, since the streamed message is not
    // evaluated on success.
    const qint64 mark = log.exists() ? log.size() : 0;
    maintenance::TFVerify verify;
    EXPECT_TRUE(verify.VerifyData(false, true)) << [&] {
        QFile f(DebugLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().mid(mark)).toStdString()
                                           : std::string();
    }();
}

// Switching to Cole must give a new payment with nothing left over from Baker's, neither amount
// nor rows.
TEST_F(PaymentWindowsTest, AnotherCustomerANegativeAmountAndADoubleClickedRow) {
    invoices();
    FormWinType* form = typePayment();
    ASSERT_TRUE(form);
    ASSERT_EQ(rows(form), 2);
    typeField(form, kAppPayCustomerObj, QStringLiteral("Cole Ltd"));
    form = paymentForm();
    ASSERT_TRUE(form);
    const AppPay* pay = AppPayOf(form);
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->name, cole);
    EXPECT_TRUE(pay->isNew);
    EXPECT_TRUE(IsZero(pay->amountRecvd)) << "the amount goes with the old payment";
    // Cole has a single open invoice, so two or three rows would mean that Baker's are still
    // listed.
    ASSERT_EQ(rows(form), 1);
    // A negative amount is set to 0.00 without an alert, which the failShown() below confirms.
    typeField(form, kAppPayAmountRecvdObj, QStringLiteral("-5.00"));
    EXPECT_EQ(text(form, kAppPayAmountRecvdObj), QStringLiteral("0.00"));
    failShown();
    // Double-clicking the row's number opens its invoice; the payment stays open.
    PeloraTable* g = gridOf(form);
    // Searches for the cell as clickGridCheck() does. It is written out here because the event
    // needs a click count of 2, which that helper does not set.
    std::optional<QPointF> at;
    for (double y = g->bodyRect.top() + 1; !at && y < g->bodyRect.bottom(); y += 2)
        for (double x = g->bodyRect.left() + 1; !at && x < g->bodyRect.right(); x += 2)
            if (TablePoint2Column(g, {x, y}) == kAppPayColNumber && ListPointToItem(*g, {x, y}) == 0)
                at = QPointF(x + 3, y + 3);
    ASSERT_TRUE(at);
    FormEvent click;
    click.location = *at;
    click.clickCount = 2;
    ASSERT_TRUE(TableClick(g, &click));
    turn();
    failShown();
    auto* invoice = centers::TransWindowController::windowOfKind(TFCompanyFileDoc::currentCompanyDoc(),
                                                                 centers::TransKind::Invoice);
    ASSERT_TRUE(invoice);
    // The invoice window must show the very invoice behind row 0, compared by its record number
    // and not by its text.
    EXPECT_EQ(FormWinGetRecNo(invoice->formWin()), AppPayOf(form)->invoices[0].invoiceMaster);
    EXPECT_TRUE(paymentWindow());
}

// A stored payment is reopened, changed and saved, and must remain one payment. It is then deleted
// through another connection while it is on screen.
TEST_F(PaymentWindowsTest, ARecordedPaymentOpensAndTakesAChange) {
    invoices();
    FormWinType* form = typePayment();
    ASSERT_TRUE(form);
    clickButton(form, kOKButtonID);
    failShown();
    // The file holds a single payment at this point, so the query yields one record number. Empty
    // output would turn into 0 and stop at the assertion below.
    const uint32_t master =
        sqlite(QStringLiteral("SELECT ZRECNUM FROM ZMASTERS m WHERE EXISTS (SELECT 1 FROM "
                              "ZTARGS t WHERE t.ZMASTERMO = m.Z_PK AND t.ZVIEW = 7);"))
            .toUInt();
    ASSERT_GT(master, 0u);
    ASSERT_TRUE(EditTrans(master, 0, 7, nullptr, 0, 0, nullptr));
    turn();
    form = paymentForm();
    ASSERT_TRUE(form);
    ASSERT_TRUE(AppPayOf(form));
    EXPECT_FALSE(AppPayOf(form)->isNew);
    EXPECT_EQ(FormWinGetObjTitle(form, 5616), GetIndNSString(4500, 25));
    EXPECT_EQ(text(form, kAppPayAmountRecvdObj), QStringLiteral("120.00"));
    // Invoice 1001 has nothing due any more, yet it has to be listed, because this payment is what
    // paid it.
    ASSERT_EQ(rows(form), 2) << "the invoices it paid come back";
    EXPECT_EQ(cell(form, 1, kAppPayColPayment), QStringLiteral("20.00"));
    failShown();
    // Changed and saved again: the second invoice now takes 30.00.
    typeField(form, kAppPayAmountRecvdObj, QStringLiteral("130.00"));
    // 130.00 is 100.00 for the first invoice, left as it is, and 30.00 for the second.
    typePaymentCell(form, 1, QStringLiteral("30.00"));
    clickButton(form, kOKButtonID);
    failShown();
    // Link amounts are stored as negatives, here -100.00 and -30.00. The sum also shows that the
    // links of the first save were replaced: had they stayed, it would be -250.00.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT printf('%.2f', SUM(ZAMOUNT)) FROM ZLINKS WHERE ZTYPE = 4 AND ZMONE < "
                              "ZMTWO;"))
            .toStdString(),
        "-130.00");
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT COUNT(DISTINCT ZMASTERMO) FROM ZTARGS WHERE ZVIEW = 7;")).toStdString(),
        "1")
        << "the same payment, changed";
    // Deleted elsewhere while it is shown: a new payment takes its place.
    ASSERT_TRUE(EditTrans(master, 0, 7, nullptr, 0, 0, nullptr));
    turn();
    ASSERT_TRUE(paymentForm() && !AppPayOf(paymentForm())->isNew);
    // The delete comes through a connection of its own, not through the window, which has to
    // notice it by itself.
    auto other = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(RemoveTrans(*other, master));
    turn();
    form = paymentForm();
    ASSERT_TRUE(form && AppPayOf(form));
    EXPECT_TRUE(AppPayOf(form)->isNew);
    // Record number 0 marks a form whose transaction has not been stored yet.
    EXPECT_EQ(FormWinGetRecNo(form), 0u);
}

// Walks from a new payment back to the two recorded ones and forward again, then checks how the
// menu commands change between a new and a recorded payment.
TEST_F(PaymentWindowsTest, NextAndPreviousAndTheCommandsOfARecordedPayment) {
    invoices();
    // The payments differ in customer as well as in date, so the name in the form tells which of
    // them is shown.
    const uint32_t older = record(7, cole, undeposited, receivables, 3000, 10);
    const uint32_t newer = record(7, baker, undeposited, receivables, 2000, 12);
    FormWinType* form = openPayments();
    ASSERT_TRUE(form);
    TFWindowRef window = FormWinGetWindow(form);
    // Asks the window procedure, as a menu would, whether an item is enabled; a result above 0
    // means yes. The item is first cast to TFValidatedItem because the pointer travels as a plain
    // number and the receiver can no longer adjust it. `window` is captured by reference, so
    // giving it a new value redirects later calls.
    const auto enabled = [&](int32_t tag) {
        PlainMenuItem item(tag, QString());
        return GetWindowProc(window)(window, kWMValidateMenu, 0,
                                     reinterpret_cast<WinWord>(static_cast<TFValidatedItem*>(&item)),
                                     DefWindowProc) > 0;
    };
    EXPECT_FALSE(enabled(110)) << "nothing recorded to revert to";
    EXPECT_FALSE(enabled(119)) << "no customer for the notepad";
    // The window's arrows move between the payments; the form takes each as a restart on that one.
    const auto step = [&](const char* arrow, uint32_t expected) {
        // The button is looked up by its object name in the current payment window on each step.
        // An expected number of 0 stands for a new payment.
        auto* button = paymentWindow()->widget()->findChild<QToolButton*>(QString::fromLatin1(arrow));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        turn();
        failShown();
        form = paymentForm();
        ASSERT_TRUE(form && AppPayOf(form));
        EXPECT_EQ(AppPayOf(form)->isNew, expected == 0);
        EXPECT_EQ(FormWinGetRecNo(form), expected);
    };
    step("previousTransaction", newer);
    EXPECT_EQ(AppPayOf(form)->name, baker);
    step("previousTransaction", older);
    EXPECT_EQ(AppPayOf(form)->name, cole);
    step("nextTransaction", newer);
    // The lambda reads this variable, so it is set again after the steps to ask about the window
    // now showing the recorded payment.
    window = FormWinGetWindow(form);
    EXPECT_TRUE(enabled(110));
    EXPECT_TRUE(enabled(119));
    EXPECT_FALSE(enabled(910));
    // Voiding holds the lists back while the store changes, and lets them go afterwards.
    ASSERT_TRUE(DoMenuCommand(216, window));
    turn();
    failShown();
    form = paymentForm();
    ASSERT_TRUE(form && AppPayOf(form));
    // A form may hold no list of one kind, so null passes; a list that exists must be unlocked
    // again, or it would stay frozen.
    for (TxList* list : {AppPayOf(form)->invoiceList, AppPayOf(form)->creditList})
        EXPECT_TRUE(!list || !list->isLocked);
}

// A larger window: the right-hand column and the grid's buttons follow the right edge, the deposit choice
// the bottom, the save buttons the corner, and the grid takes the rest; the middle column stays.
TEST_F(PaymentWindowsTest, ResizingMovesTheRightColumnTheBottomAndTheCorner) {
    invoices();
    FormWinType* form = typePayment();
    ASSERT_TRUE(form);
    QWidget* window = paymentWindow()->widget();
    // A missing object gives an empty rectangle, which is why the date field is checked before the
    // comparison starts.
    const auto rectOf = [&](int16_t id) {
        FormObj* o = FormWinGetObj(form, id);
        return o ? o->rect() : QRectF();
    };
    const std::vector<int16_t> ids = {
        kAppPayDateObj, kAppPayTotalObj, kAppPayDiscountObj, kAppPayGridObj,        kAppPayDepositToObj,
        kOKButtonID,    kAppPayNextObj,  kAppPayToApplyObj,  kAppPayAmountRecvdObj, kAppPayCustomerObj};
    std::map<int16_t, QRectF> before;
    for (int16_t id : ids)
        before[id] = rectOf(id);
    ASSERT_FALSE(before[kAppPayDateObj].isNull());
    const double grid = before[kAppPayGridObj].width();
    // The window asks for 120 more each way, but the expected shifts are measured from the grid's
    // real growth, dx and dy, so the test does not need the full 120.
    window->resize(window->width() + 120, window->height() + 120);
    // The new layout may arrive some time after resize() returns, so the test waits until the grid
    // has grown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rectOf(kAppPayGridObj).width() > grid; }, 10000));
    const double dx = rectOf(kAppPayGridObj).width() - grid;
    const double dy = rectOf(kAppPayGridObj).height() - before[kAppPayGridObj].height();
    EXPECT_GT(dy, 0);
    const struct {
        int16_t id;
        double x, y;
    } moves[] = {{kAppPayDateObj, dx, 0},      {kAppPayTotalObj, dx, 0},      {kAppPayDiscountObj, dx, 0},
                 {kAppPayDepositToObj, 0, dy}, {kOKButtonID, dx, dy},         {kAppPayNextObj, dx, dy},
                 {kAppPayToApplyObj, 0, 0},    {kAppPayAmountRecvdObj, 0, 0}, {kAppPayCustomerObj, 0, 0}};
    // Each object listed must move by exactly its x and y and keep its size. The grid is not in
    // the list, since it is the one that stretches.
    for (const auto& m : moves) {
        const QPointF moved = rectOf(m.id).topLeft() - before[m.id].topLeft();
        EXPECT_EQ(moved, QPointF(m.x, m.y)) << m.id;
        EXPECT_EQ(rectOf(m.id).size(), before[m.id].size()) << m.id;
    }
    // The grid's upper left corner stays put, so its growth goes to the right and downwards.
    EXPECT_EQ(rectOf(kAppPayGridObj).topLeft(), before[kAppPayGridObj].topLeft());
}

// Tries three obstacles in turn: no deposit account, a forbidden one, and a store that refuses the
// commit. After each the same form must still be open, and the last save must succeed with the
// entries typed at the start.
TEST_F(PaymentWindowsTest, ARefusedSaveKeepsTheWindowAndStoresNothing) {
    invoices();
    FormWinType* form = typePayment();
    ASSERT_TRUE(form);
    // Picking this choice enables the account field, which is still empty, so the save that
    // follows has no account to use.
    clickButton(form, kAppPayDepositToObj);
    FormObj* account = FormWinGetObj(form, kAppPayDepositAccntObj);
    ASSERT_TRUE(account && account->isEnabled());
    clickButton(form, kOKButtonID);
    ASSERT_EQ(alerts.shown.size(), 1) << "no account to deposit to";
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                    .contains(GetIndNSString(2000, kWarnPayNoDepositAccnt)));
    alerts.shown.clear();
    EXPECT_EQ(paymentForm(), form);
    EXPECT_EQ(text(form, kAppPayAmountRecvdObj), QStringLiteral("120.00"));
    // Asked of the file itself, so a payment stored in spite of the alert would be found.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 7;")).toStdString(), "0");
    // Undeposited funds cannot be the account deposited to.
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    const Accnt* funds = TransAccnt(*fresh, undeposited);
    ASSERT_TRUE(funds);
    typeField(form, kAppPayDepositAccntObj, funds->name);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                    .contains(GetIndNSString(2000, kWarnDepositToUndeposited)));
    alerts.shown.clear();
    // The refused account is not taken over; 0 means that none is chosen.
    EXPECT_EQ(AppPayOf(form)->depositAccnt, 0);
    // A commit the store refuses keeps the window and the entries and stores nothing.
    typeField(form, kAppPayDepositAccntObj, QStringLiteral("Checking"));
    store::Error error;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    // The trigger aborts every insert into ZMASTERS, so this save passes the form's own checks and
    // fails in the store. Its text 'refused' is looked for in the alert below, to show that the
    // store's reason gets through.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    clickButton(form, kOKButtonID);
    // One alert: the form's, which carries the store's reason.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                    .contains(QStringLiteral("could not be saved")));
    EXPECT_TRUE(
        (alerts.shown[0].message + alerts.shown[0].informativeText).contains(QStringLiteral("refused")));
    alerts.shown.clear();
    EXPECT_EQ(paymentForm(), form);
    EXPECT_EQ(text(form, kAppPayAmountRecvdObj), QStringLiteral("120.00"));
    EXPECT_EQ(cell(form, 1, kAppPayColPayment), QStringLiteral("20.00"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZVIEW = 7;")).toStdString(), "0");
    // The three invoices have no links of their own, so a single row here would be a remnant of
    // the failed save.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS;")).toStdString(), "0");
    // With the trigger gone, the same button must succeed without anything being typed again. That
    // shows that the failed attempt left the form usable.
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    clickButton(form, kOKButtonID);
    failShown();
    EXPECT_FALSE(paymentWindow());
    // The 120.00 went straight to Checking, without a stop in undeposited funds and without a
    // deposit.
    EXPECT_EQ(freshBalance(bank), money(12000));
}

// Invoice 1001 over 100.00 is settled by 95.00 received and 5.00 of discount. The discount needs a
// link of its own and an amount on the chosen account.
TEST_F(PaymentWindowsTest, TheDiscountDialogLowersTheRowAndTheDiscountIsLinked) {
    const int16_t discounts = addAccount("Discounts Given", 10);
    ASSERT_GT(discounts, 0);
    invoices();
    FormWinType* form = openPayments();
    ASSERT_TRUE(form);
    typeField(form, kAppPayCustomerObj, QStringLiteral("Baker Co"));
    form = paymentForm();
    typeField(form, kAppPayAmountRecvdObj, QStringLiteral("95.00"));
    // The discount button works on the selected row, so row 0 is selected before it is pressed.
    ASSERT_TRUE(gridOf(form) && gridOf(form)->selectRow(0, true, kAppPayColPayment));
    turn();
    ASSERT_TRUE(withModalForm([&] { click(form, kAppPayDiscountObj); },
                              [&](FormWinType* dialog) {
                                  type(dialog, 6101, QStringLiteral("5.00"));
                                  type(dialog, 6102, QStringLiteral("Discounts Given"));
                                  click(dialog, 51);
                              }));
    failShown();
    // The discount lowers the amount due from 100.00 to 95.00, and the payment of 95.00 then
    // covers the row in full.
    EXPECT_EQ(cell(form, 0, kAppPayColDue), QStringLiteral("95.00"));
    EXPECT_EQ(cell(form, 0, kAppPayColPayment), QStringLiteral("95.00"));
    // The column has room for a short mark: the first five characters of the text in the string
    // list.
    EXPECT_EQ(cell(form, 0, kAppPayColDisc), GetIndNSString(7150, 2).left(5));
    clickButton(form, kOKButtonID);
    failShown();
    EXPECT_FALSE(paymentWindow());
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 5 AND ZMONE < ZMTWO;"))
                  .toStdString(),
              "1");
    EXPECT_EQ(sqlite(QStringLiteral("SELECT printf('%.2f', SUM(t.ZAMOUNT)) FROM ZTARGS t JOIN ZACCOUNTS a ON "
                                    "a.Z_PK = t.ZACCNTMO WHERE a.ZRECNUM = %1;")
                         .arg(discounts))
                  .toStdString(),
              "5.00");
}

// Two card payments of 100.00 and 50.00 are deposited, of which the bank credits 145.00. The
// missing 5.00 has to be recorded as a fee.
TEST_F(PaymentWindowsTest, CardPaymentsLessTheBankTotalRecordAFeeLine) {
    const int16_t fees = addAccount("Card Fees", 12);
    PayMeth visa;
    visa.name = QStringLiteral("Visa");
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    const int16_t method =
        int16_t(EdListWriteElement(c.get(), EdListTypeToList(kPayMethodsListID), 0, 0, visa));
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    ASSERT_GT(method, 0);
    for (int64_t cents : {10000, 5000}) {
        // record() takes no payment method, so each payment is read back, given the method on its
        // source line and saved again.
        const uint32_t master = record(7, cole, undeposited, receivables, cents, 10);
        auto e = store::TFCoreDataAccessHelper::newEditConnection();
        auto edit = NewTEditType();
        ASSERT_TRUE(FillTEditBuffer(*e, master, *edit, 1, false));
        edit->newT->targs[0].payMeth = method;
        store::BeginTransaction(*e);
        ASSERT_GT(RecordTrans(*e, *edit, false), 0);
        ASSERT_TRUE(TransEndStoreTransaction(*e, true));
        turn();
    }
    ASSERT_TRUE(withPaymentsDialog(
        [&] {
            EXPECT_TRUE(DoMenuCommand(134, nullptr));
            turn();
        },
        [&](PaymentsDialog& dialog) {
            dialog.press(kPayToDepSelectAllObj);
            dialog.press(kOKButtonID);
        }));
    FormWinType* d = depositForm();
    ASSERT_TRUE(d);
    // With card payments the form offers the bank's total and the fee in place of cash back.
    // TypedLinesCashBackAndTheRowsOfPayments checks the opposite case.
    ASSERT_TRUE(shown(d, kDepositBankTotalObj)) << "card payments show the fee fields";
    EXPECT_FALSE(shown(d, kDepositCashBackObj));
    EXPECT_EQ(text(d, kDepositBankTotalObj), QStringLiteral("150.00"));
    // A bank total above the payments is a negative fee.
    typeField(d, kDepositBankTotalObj, QStringLiteral("155.00"));
    clickButton(d, kOKButtonID);
    expectWarning(kWarnFeeNegative);
    typeField(d, kDepositFeeAccntObj, QStringLiteral("Card Fees"));
    typeField(d, kDepositBankTotalObj, QStringLiteral("145.00"));
    // 150.00 in payments less the bank's 145.00 leaves 5.00, and the deposit's total follows the
    // bank's figure.
    EXPECT_EQ(text(d, kDepositFeeObj), QStringLiteral("5.00"));
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("145.00"));
    EXPECT_EQ(depositRows(d), 2) << "the fee line is no row";
    clickButton(d, kOKButtonID);
    failShown();
    EXPECT_FALSE(depositForm());
    // Checking gets 145.00 and the fee account 5.00, together the 150.00 of the two payments.
    EXPECT_EQ(freshBalance(bank), money(14500));
    EXPECT_EQ(freshBalance(fees), money(500));
}

// One deposit mixes a waiting payment of 150.00, a typed line of 10.00 and 20.00 of cash back.
// Each refusal on the way must leave the entries in place, so that the test can go on from them.
TEST_F(PaymentWindowsTest, TypedLinesCashBackAndTheRowsOfPayments) {
    const int16_t till = addAccount("Cash Drawer", 0);
    record(7, cole, undeposited, receivables, 15000, 10);
    ASSERT_TRUE(openDeposit({0}));
    FormWinType* d = depositForm();
    ASSERT_TRUE(d);
    EXPECT_FALSE(shown(d, kDepositBankTotalObj));
    ASSERT_TRUE(shown(d, kDepositCashBackObj));
    typeField(d, kDepositToObj, QStringLiteral("Checking"));
    PeloraTable* g = depositGrid(d);
    // A payment's row keeps its amount and takes a memo.
    clickAndType(g, 0, kDepColAmount, QStringLiteral("140.00"));
    expectWarning(kWarnDepFromPayment);
    // After the refusal the focus is still in the amount cell, so keys() puts the payment's own
    // amount back there. The cell cannot be left until it holds that amount.
    keys(QStringLiteral("150.00"));
    clickAndType(g, 0, kDepColMemo, QStringLiteral("Cole's check"));
    failShown();
    // A typed line below it, from an income account: Tab on to the new row.
    // (The class column shows only while classes are tracked.)
    for (int tab = 0; tab < 3; ++tab) // number, method, amount, then the new row
        keys(QString());
    ASSERT_EQ(g->textRow, 1);
    // The first column of the new row stays empty; this Tab moves on to the account column, where
    // Sales is typed.
    keys(QString());
    keys(QStringLiteral("Sales"));
    for (int tab = 0; tab < 3; ++tab) // memo, number, method
        keys(QString());
    keys(QStringLiteral("10.00"));
    failShown();
    // The payment's row is targs[1], because targs[0] holds the account deposited to.
    EXPECT_EQ(deposit().targs[1].memo, QStringLiteral("Cole's check"));
    // 150.00 from the payment and 10.00 typed.
    EXPECT_EQ(text(d, kDepositSubtotalObj), QStringLiteral("160.00"));
    // 170.00 in cash is more than the 160.00 being deposited, so the save is refused.
    typeField(d, kDepositCashBackObj, QStringLiteral("170.00"));
    clickButton(d, kOKButtonID);
    expectWarning(kWarnCashBackTooLarge);
    typeField(d, kDepositCashBackObj, QStringLiteral("20.00"));
    // 160.00 less 20.00 of cash back leaves 140.00 for the bank.
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("140.00"));
    clickButton(d, kOKButtonID);
    expectWarning(kWarnCashBackNoAccnt);
    typeField(d, kDepositCashBackAccntObj, QStringLiteral("Cash Drawer"));
    // The deposit-to account takes no undeposited funds.
    auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
    const Accnt* funds = TransAccnt(*fresh, undeposited);
    ASSERT_TRUE(funds);
    typeField(d, kDepositToObj, funds->name);
    expectWarning(kWarnDepToUndeposited);
    // The refused choice does not replace the earlier one; the deposit still goes to Checking.
    EXPECT_EQ(deposit().targs[0].accnt, bank);
    // A commit the store refuses keeps the window and the entries and stores nothing.
    store::Error error;
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    // The file already holds the lines of the recorded payment, so the count is compared before
    // and after the failed save, not with zero.
    const QString before = sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS;"));
    clickButton(d, kOKButtonID);
    // Looks for one alert with this text among those shown; it does not ask for it to be the only
    // one.
    EXPECT_TRUE(std::any_of(alerts.shown.begin(), alerts.shown.end(), [](const AlertRequest& a) {
        return (a.message + a.informativeText).contains(QStringLiteral("could not be saved"));
    }));
    alerts.shown.clear();
    EXPECT_EQ(depositForm(), d);
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("140.00"));
    EXPECT_EQ(depositRows(d), 2);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS;")), before);
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    clickButton(d, kOKButtonID);
    failShown();
    EXPECT_FALSE(depositForm());
    // The 160.00 ends up as 140.00 in Checking and 20.00 in the cash drawer, and undeposited funds
    // are emptied of the 150.00.
    EXPECT_EQ(freshBalance(bank), money(14000));
    EXPECT_EQ(freshBalance(till), money(2000));
    EXPECT_EQ(freshBalance(undeposited), money(0));
    // The memo typed on the payment's row has to reach a stored line of the deposit, view 2. The
    // doubled quote is how SQL writes one inside a text.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT ZMEMO FROM ZTARGS WHERE ZVIEW = 2 AND ZMEMO = 'Cole''s check';"))
                  .toStdString(),
              "Cole's check");
}

// The grid's list cells type through the window's one field editor, as its text cells do: the picker
// completes what is typed there and opens its list on Page Down; a paste from the editor over a row picked
// from the list is the entry; Tab takes the same editor to the next cell; the row keeps the entry; the list
// and the editor go when the keyboard leaves the grid.
TEST_F(PaymentWindowsTest, TheGridsListCellsTypeThroughTheWindowsFieldEditor) {
    const int16_t interest = addAccount("Interest Income", 10);
    EXPECT_TRUE(DoMenuCommand(134, nullptr));
    turn();
    FormWinType* d = depositForm();
    ASSERT_TRUE(d);
    auto* window = qobject_cast<QWidget*>(FormWinGetWindow(d));
    PeloraTable* g = depositGrid(d);
    // Selecting the cell is what brings the window's editor up over it; the editor is fetched
    // afterwards.
    ASSERT_TRUE(g && g->selectRow(0, true, kDepColAccnt));
    turn();
    QLineEdit* editor = WindowFieldEditor(window);
    ASSERT_TRUE(editor);
    QLineEdit* account = testsupport::LineEditOf(TableGetObj(g, kDepColAccnt));
    auto* picker = qobject_cast<entries::TFComboBox*>(account);
    ASSERT_TRUE(picker && FormsListFieldOf(account)) << "the account column is a list cell";
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // The editor has the keyboard and lies exactly over the cell, while the cell's own field keeps
    // the entry. The checks below therefore compare both texts.
    EXPECT_EQ(FieldEditorCell(editor), account);
    EXPECT_EQ(editor->geometry(), account->geometry());

    // Two typed letters are completed to "sales" from the account Sales, and the typed lower case
    // stays. The selected "les" is the part the next key would overwrite.
    QTest::keyClicks(editor, QStringLiteral("sa"));
    EXPECT_EQ(account->text(), QStringLiteral("sales"));
    EXPECT_EQ(editor->text(), account->text());
    EXPECT_EQ(editor->selectedText(), QStringLiteral("les")) << "the completed rest stays selected";
    QTest::keyClick(editor, Qt::Key_PageDown);
    EXPECT_TRUE(picker->isExpanded());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(picker->isExpanded());
    EXPECT_EQ(depositForm(), d) << "Escape closed the list only";

    // A row picked from the list, then another entry pasted over it from the editor.
    QTest::keyClick(editor, Qt::Key_PageDown);
    ASSERT_TRUE(picker->isExpanded());
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(picker->isExpanded());
    ASSERT_FALSE(account->text().isEmpty());
    // The picked row must not already be Interest Income, or the paste below would prove nothing.
    ASSERT_NE(account->text(), QStringLiteral("Interest Income"));
    editor->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Interest Income"));
    editor->paste();
    EXPECT_EQ(account->text(), QStringLiteral("Interest Income"));
    QTest::keyClick(editor, Qt::Key_Tab);
    turn();
    failShown();
    // The same editor object has moved on to the memo cell; no second one was made for it.
    EXPECT_EQ(WindowFieldEditor(window), editor);
    EXPECT_EQ(FieldEditorCell(editor), testsupport::LineEditOf(TableGetObj(g, kDepColMemo)));
    EXPECT_EQ(QApplication::focusWidget(), editor);
    // Memo, number and method, then the amount: the row is stored with its account.
    for (int tab = 0; tab < 3; ++tab)
        keys(QString());
    keys(QStringLiteral("25.00"));
    failShown();
    ASSERT_GE(deposit().NumTargs(), 2);
    // The line holds the pasted account's record number, so the paste was resolved to an account
    // and overrode the row picked before.
    EXPECT_EQ(deposit().targs[1].accnt, interest);

    // An open list closes with the editor when the keyboard goes to a field outside the grid.
    ASSERT_TRUE(g->selectRow(1, true, kDepColAccnt));
    turn();
    ASSERT_EQ(FieldEditorCell(editor), account);
    QTest::keyClick(editor, Qt::Key_PageDown);
    ASSERT_TRUE(picker->isExpanded());
    // Moves the focus as a click elsewhere would. The next two checks come without turn(), so the
    // list and the editor must close at once.
    field(d, kDepositMemoObj)->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(picker->isExpanded());
    EXPECT_FALSE(editor->isVisible());
}

// Two payments, 30.00 and 45.00, are deleted one after the other through another connection: the
// first while the deposit is open, the second while Payments to Deposit is open over it.
TEST_F(PaymentWindowsTest, APaymentDeletedElsewhereLeavesTheOpenDeposit) {
    const uint32_t gone = record(7, cole, undeposited, receivables, 3000, 10);
    const uint32_t later = record(7, baker, undeposited, receivables, 4500, 11);
    ASSERT_TRUE(withPaymentsDialog(
        [&] {
            EXPECT_TRUE(DoMenuCommand(134, nullptr));
            turn();
        },
        [&](PaymentsDialog& dialog) {
            dialog.press(kPayToDepSelectAllObj);
            EXPECT_EQ(dialog.count(), QStringLiteral("2 of 2 payments selected"));
            dialog.press(kOKButtonID);
        }));
    FormWinType* d = depositForm();
    ASSERT_TRUE(d);
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("75.00"));
    auto other = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(RemoveTrans(*other, gone));
    turn();
    // The deposit drops the deleted payment by itself: 75.00 less 30.00 leaves 45.00 and a single
    // line.
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("45.00"));
    EXPECT_EQ(depositRows(d), 1);
    // The Payments button shows the remaining payment ticked; Cancel leaves the deposit as it is.
    ASSERT_TRUE(withPaymentsDialog([&] { click(d, kDepositPaymentsObj); },
                                   [&](PaymentsDialog& dialog) {
                                       ASSERT_EQ(dialog.rows(), 1);
                                       EXPECT_TRUE(dialog.ticked(0));
                                       dialog.press(kCancelButtonID);
                                   }));
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("45.00"));
    failShown();
    // Deleted while Payments to Deposit is open: it is not taken, and the users layer's error 11 says so.
    ASSERT_TRUE(withPaymentsDialog([&] { click(d, kDepositPaymentsObj); },
                                   [&](PaymentsDialog& dialog) {
                                       // The dialog still lists the payment when it is removed
                                       // under it, so OK confirms a tick on something that is
                                       // gone.
                                       ASSERT_TRUE(RemoveTrans(*other, later));
                                       dialog.press(kOKButtonID);
                                   }));
    turn();
    // (A company file used by one user shows the layer's general text.)
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, AppServices::localizedString(QStringLiteral("suGeneralErrorTitle")));
    alerts.shown.clear();
    // The deposit has lost its second payment as well and is empty, but its form stays open.
    EXPECT_EQ(depositRows(d), 0);
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("0.00"));
}

// A payment deleted in the file while it is shown (another user's delete the form did not hear): its save
// says so and records nothing, rather than storing it again as a new payment.
TEST_F(PaymentWindowsTest, ThePaymentsSaveSaysItWasDeletedElsewhereAndRecordsNothing) {
    invoices();
    FormWinType* form = typePayment();
    ASSERT_TRUE(form);
    clickButton(form, kOKButtonID);
    failShown();
    const uint32_t master =
        sqlite(QStringLiteral("SELECT m.ZRECNUM FROM ZMASTERS m JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK "
                              "WHERE t.ZISSOURCE = 1 AND t.ZVIEW = 7;"))
            .toUInt();
    ASSERT_GT(master, 0u);
    ASSERT_TRUE(EditTrans(master, 0, 7, nullptr, 0, 0, nullptr));
    turn();
    form = paymentForm();
    ASSERT_TRUE(form && AppPayOf(form) && !AppPayOf(form)->isNew);
    typeField(form, kAppPayAmountRecvdObj, QStringLiteral("130.00"));
    typePaymentCell(form, 1, QStringLiteral("30.00"));
    store::Error error;
    // Deletes the record with plain SQL, not with RemoveTrans as the other tests do, so the form
    // still believes that its payment exists. The save has to find out for itself.
    ASSERT_TRUE(TFCompanyFileDoc::currentCompanyDoc()->store()->exec(
        QStringLiteral("DELETE FROM ZMASTERS WHERE ZRECNUM = %1;").arg(master).toUtf8(), &error));
    // Clears earlier alerts, so that the count of 1 below belongs to this save.
    alerts.shown.clear();
    clickButton(form, kOKButtonID);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                    .contains(AppServices::localizedString(QStringLiteral("TransDeletedBeforeSave"))));
    alerts.shown.clear();
    EXPECT_EQ(paymentForm(), form) << "the entries stay in the form";
    // The two invoices of Baker and the one of Cole. A fourth record would be the payment stored
    // again.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMASTERS;")).toStdString(), "3")
        << "only the three invoices";
}

// A stored deposit shown in Make Deposits: deleted elsewhere, the form closes; and a deposit opened by Edit
// Transaction while the form shows another is shown there.
TEST_F(PaymentWindowsTest, TheDepositFormFollowsEditTransactionAndADeleteElsewhere) {
    // Deposits recorded without a name, hence the 0: the bank account is the source line and the
    // income account the other.
    const uint32_t first = record(2, 0, bank, income, 4200, 9);
    const uint32_t second = record(2, 0, bank, income, 1500, 10);
    EXPECT_TRUE(DoMenuCommand(134, nullptr));
    turn();
    FormWinType* d = depositForm();
    ASSERT_TRUE(d);
    EXPECT_EQ(FormWinGetRecNo(d), 0u);
    ASSERT_TRUE(EditTrans(first, 0, 2, nullptr, 0, 0, nullptr));
    turn();
    // The form already open is used again for the stored deposit; no second window appears.
    ASSERT_EQ(depositForm(), d);
    EXPECT_EQ(FormWinGetRecNo(d), first);
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("42.00"));
    ASSERT_TRUE(EditTrans(second, 0, 2, nullptr, 0, 0, nullptr));
    turn();
    EXPECT_EQ(FormWinGetRecNo(d), second);
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("15.00"));
    failShown();
    auto other = store::TFCoreDataAccessHelper::newEditConnection();
    ASSERT_TRUE(RemoveTrans(*other, second));
    turn();
    // Unlike the payment window, which turns to a new payment after such a delete, the deposit
    // form closes.
    EXPECT_FALSE(depositForm()) << "the deposit it showed is gone";
    failShown();
}

TEST_F(PaymentWindowsTest, WithNothingWaitingOnlyThePaymentsButtonWarnsAndPreviousShowsTheLastDeposit) {
    const uint32_t earlier = record(2, 0, bank, income, 4200, 9);
    EXPECT_TRUE(DoMenuCommand(134, nullptr));
    turn();
    FormWinType* d = depositForm();
    ASSERT_TRUE(d);
    // With nothing waiting, the command opens an empty deposit without a message. The warning is
    // kept for the user's own press of the button further down.
    EXPECT_TRUE(alerts.shown.isEmpty()) << "the automatic opening is silent";
    EXPECT_EQ(text(d, kDepositDateObj), DateToNSString(DateType(9, 3, 111))) << "dated as the last entry";
    clickButton(d, kDepositPaymentsObj);
    expectWarning(kWarnDepNothingWaiting);
    // A second command brings the same window forward.
    EXPECT_TRUE(DoMenuCommand(134, nullptr));
    turn();
    EXPECT_EQ(depositForm(), d);
    // Next on the clean new deposit stays; previous shows the recorded one with its line.
    clickButton(d, kDepositNextObj);
    // Record number 0 again: there is nothing after a new deposit to move on to.
    EXPECT_EQ(FormWinGetRecNo(d), 0u);
    clickButton(d, kDepositPreviousObj);
    failShown();
    EXPECT_EQ(FormWinGetRecNo(d), earlier);
    EXPECT_EQ(text(d, kDepositTotalObj), QStringLiteral("42.00"));
    // Of the two stored lines just the income line is a row; the bank account is shown in the
    // field above the grid.
    EXPECT_EQ(depositRows(d), 1);
}

// The lock is asked for when the window opens and returned when it closes. The server's two lists
// record both, so their contents show the order as well.
TEST_F(PaymentWindowsTest, MakeDepositsHoldsItsFeatureLockAndARefusedLockOpensNothing) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    LockServer server;
    server.refuse << QStringLiteral("Make Deposits");
    doc->setSharedFileClient(&server);
    EXPECT_TRUE(DoMenuCommand(134, nullptr));
    turn();
    EXPECT_FALSE(depositForm());
    EXPECT_EQ(server.requests, QStringList{"Make Deposits"});
    EXPECT_TRUE(server.returns.isEmpty()) << "a refused lock is not returned";
    // The same command is tried again with the lock now granted, which shows that the refusal left
    // nothing behind that blocks a later opening.
    server.refuse.clear();
    EXPECT_TRUE(DoMenuCommand(134, nullptr));
    turn();
    FormWinType* d = depositForm();
    ASSERT_TRUE(d);
    EXPECT_TRUE(server.returns.isEmpty()) << "held while the window is open";
    closeForm(d);
    EXPECT_FALSE(depositForm());
    EXPECT_EQ(server.returns, QStringList{"Make Deposits"});
    // The server is a local variable, so the document must let go of it before this function ends.
    doc->setSharedFileClient(nullptr);
}

TEST_F(PaymentWindowsTest, ADepositOfPaymentsIsNotMemorizedAndPrintsThroughItsPrinters) {
    record(7, cole, undeposited, receivables, 3000, 10);
    ASSERT_TRUE(openDeposit({0}));
    FormWinType* d = depositForm();
    ASSERT_TRUE(d);
    TFWindowRef window = FormWinGetWindow(d);
    EXPECT_TRUE(DoMenuCommand(118, window));
    turn();
    // The deposit takes in a waiting payment, which cannot be repeated later as a memorized
    // transaction could. The empty table checked next confirms that nothing was kept.
    expectWarning(kWarnDepMemorize);
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZMEMTRANS;")).toStdString(), "0");
    const auto enabled = [&](int32_t tag) {
        PlainMenuItem item(tag, QString());
        return GetWindowProc(window)(window, kWMValidateMenu, 0,
                                     reinterpret_cast<WinWord>(static_cast<TFValidatedItem*>(&item)),
                                     DefWindowProc) > 0;
    };
    // The program's printers are installed at start-up; without them the print commands are off and the
    // button says so.
    const DepositPrinters installed = DepositPrinting();
    // The real printers are copied so that they can be put back; the assertion shows that the
    // program had installed some at all.
    ASSERT_TRUE(installed.print);
    DepositPrinting() = DepositPrinters();
    for (int32_t tag : {9, 852, 853})
        EXPECT_FALSE(enabled(tag)) << tag;
    clickButton(d, kDepositPrintObj);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(
        (alerts.shown[0].message + alerts.shown[0].informativeText).contains(QStringLiteral("not available")))
        << alerts.shown[0].message.toStdString();
    alerts.shown.clear();
    // With printers: the output asked, the deposit checked, then printed where the command says.
    struct Printed {
        int16_t output;
        uint32_t destination;
        int lines;
    };
    std::vector<Printed> printed;
    DepositPrinters& printers = DepositPrinting();
    printers.askWhichOutput = [](TFWindowRef) -> int16_t { return 1; };
    printers.validate = [](TransType&, int16_t, bool*) { return true; };
    // Notes the call instead of printing. lastTarg is the index of the last line, so 1 means one
    // line besides the account deposited to.
    printers.print = [&](FormWinType*, TEditType& edit, int16_t output, uint32_t destination) {
        printed.push_back({output, destination, edit.newT->lastTarg});
        return true;
    };
    for (int32_t tag : {9, 852, 853})
        EXPECT_TRUE(enabled(tag)) << tag;
    // Command 9 passes on the answer 1 as its output with destination 0. Command 853 arrives with
    // output 0 and destination 2. Command 852 runs with the answer 2, which counts as cancelled,
    // so two calls are noted in all.
    EXPECT_TRUE(DoMenuCommand(9, window));
    EXPECT_TRUE(DoMenuCommand(853, window));
    printers.askWhichOutput = [](TFWindowRef) -> int16_t { return 2; };
    EXPECT_TRUE(DoMenuCommand(852, window));
    // Put back before the checks, because a failing assertion would leave the function with
    // printers installed that refer to its local variables.
    printers = installed;
    turn();
    ASSERT_EQ(printed.size(), 2u) << "the cancelled choice prints nothing";
    EXPECT_EQ(printed[0].output, 1);
    EXPECT_EQ(printed[0].destination, 0u);
    EXPECT_EQ(printed[0].lines, 1);
    EXPECT_EQ(printed[1].output, 0);
    EXPECT_EQ(printed[1].destination, 2u);
    failShown();
    closeForm(d);
}

// Takes the same path as the first test, with one picture of each window. Without the environment
// variable the windows are still opened and answered, and the test counts as skipped at the end.
TEST_F(PaymentWindowsTest, Screenshot) {
    invoices();
    record(7, cole, undeposited, receivables, 3000, 10);
    FormWinType* form = typePayment();
    ASSERT_TRUE(form);
    const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(testsupport::SaveScreenshot(paymentWindow()->widget(), {},
                                                dir + QStringLiteral("/receive-payments.png"), true));
    }
    clickButton(form, kOKButtonID);
    ASSERT_TRUE(withPaymentsDialog(
        [&] {
            EXPECT_TRUE(DoMenuCommand(134, nullptr));
            turn();
        },
        [&](PaymentsDialog& dialog) {
            dialog.tick(0);
            dialog.tick(1);
            // This picture has to be taken inside the answer, before OK is pressed, because the
            // dialog exists just that long.
            if (!dir.isEmpty()) {
                EXPECT_TRUE(testsupport::SaveScreenshot(qobject_cast<QWidget*>(FormWinGetWindow(dialog.form)),
                                                        {}, dir + QStringLiteral("/payments-to-deposit.png"),
                                                        true));
            }
            dialog.press(kOKButtonID);
        }));
    FormWinType* d = depositForm();
    ASSERT_TRUE(d);
    auto* w = qobject_cast<QWidget*>(FormWinGetWindow(d));
    ASSERT_TRUE(w && QTest::qWaitForWindowExposed(w));
    if (dir.isEmpty())
        GTEST_SKIP() << "pictures are taken under the virtual display";
    EXPECT_TRUE(testsupport::SaveScreenshot(w, {}, dir + QStringLiteral("/make-deposits.png"), true));
    closeForm(d);
}

} // namespace
