// The check, bill and credit-card windows as the user reaches them: the program's start-up, a new
// company, then Banking ▸ Write Checks, Vendors ▸ Enter Bills and Banking ▸ Enter Credit Card Charges.
// What each window does around its form: the check list follows the bank account, a negative balance
// reads red, the panel takes the account's colour (and only that account's colour changes repaint it),
// the flags bar writes the check's to-be-printed flag, the bill and card switches turn the form into a
// credit and are recorded so, read back by a fresh connection.

#include "../../support/ProgramCompany.h"
#include "../../support/Screenshot.h"

#include "centers/transwindows/TransWindowExtensions.h"
#include "centers/transwindows/TransWindowPanes.h"
#include "centers/transwindows/ui/TransBackgrounds.h"
#include "centers/transwindows/ui/TransWindowPurchKinds.h"
#include "controls/FOTable.h"
#include "controls/LineItemTable.h"
#include "core/base/NotifyNames.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListItems.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsWindowService.h"
#include "purchases/PurchaseForm.h"
#include "records/RGBColor.h"
#include "records/SpecialAccounts.h"
#include "transactions/engine/TransType.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QToolButton>

namespace {

using namespace centers;
using programtest::turn;

// Fixture that starts each test with an open company, two accounts to pay from, an expense account
// and a vendor. Tests get a live controller from open(), reach its controls through form object
// ids with line() and viewer(), and drive them with simulated clicks and keys. The turn() after an
// action lets pending events run, so a check placed before it could still see the old state.
// Results are read from the window, from the alerts the base collects, or from the store through
// storedViews().
class PurchKindWindowsTest : public programtest::ProgramCompanyBase {
protected:
    void SetUp() override {
        ProgramCompanyBase::SetUp();
        // A fatal assertion inside the base SetUp returns only from that function, so it has to be
        // asked for here; otherwise the lines below would run without a company.
        if (HasFatalFailure())
            return;
        doc = TFCompanyFileDoc::currentCompanyDoc();
        // The second argument differs by the account's role: 0 for accounts that checks are
        // written from, 12 for this expense account, and in later tests 6 for the credit card and
        // 5 for a second payables account.
        bank = addAccount("Checking", 0);
        savings = addAccount("Savings", 0);
        expense = addAccount("Office Supplies", 12);
        ASSERT_TRUE(bank > 0 && savings > 0 && expense > 0);
        Name n(1);
        n.type = 1;
        // Tests type this name into the payee field letter by letter, so a change here has to be
        // made there too.
        n.name = QStringLiteral("Acme Paper Supply");
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        // The write only counts once endTransaction(true) succeeds, and the id it returned is
        // checked after that. An id of 0 or less means there is no vendor.
        vendor = int16_t(EdListWriteElement(c.get(), EdListTypeToList(kNamesListID), 2, 0, n));
        ASSERT_TRUE(c->endTransaction(true));
        turn();
        ASSERT_GT(vendor, 0);
    }
    // The window's focus is in the field (a field completing from a list has its line inside).
    static bool focusIn(TransWindowController* w, int16_t id) {
        // QWidget::focusWidget() gives the child that holds or would get the window's focus, so
        // the answer doesn't depend on the desktop really activating the window.
        w->widget()->activateWindow();
        turn();
        w->focusInitial();
        turn();
        QWidget* focus = w->widget()->focusWidget();
        // For an editable combo box the focus may sit on the box or on the line edit inside it,
        // and both count as being in the field.
        return focus && (focus == viewer<QWidget>(w, id) || focus == line(w, id));
    }
    // Runs the menu command and then looks the window up by its kind, since the command itself
    // returns no window. The result is null if there is no such window or if its controller is not
    // a W. Only EXPECT checks are used because gtest's ASSERT macros can't be used in a function
    // that returns a value, so callers assert the pointer themselves.
    template <class W>
    W* open(int32_t command, TransKind kind) {
        EXPECT_TRUE(DocCommandIsAvailable(command));
        EXPECT_TRUE(DoMenuCommand(command, nullptr));
        turn();
        auto* w = dynamic_cast<W*>(TransWindowController::windowOfKind(doc, kind));
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w->widget()));
        }
        return w;
    }
    // Finds the line edit to type into: the inner one of a combo box, or the viewer itself. A
    // combo box that isn't editable has none, so the result can be null, as it is for other kinds
    // of widget.
    static QLineEdit* lineOf(QObject* viewer) {
        if (auto* combo = qobject_cast<QComboBox*>(viewer))
            return combo->lineEdit();
        return qobject_cast<QLineEdit*>(viewer);
    }
    // Null when the window has no form, the form has no object with this id, or the object has no
    // line to type in. typeInto() turns that null into a test failure.
    static QLineEdit* line(TransWindowController* w, int16_t id) {
        FormObj* o = w->formWin() ? FormWinGetObj(w->formWin(), id) : nullptr;
        return o ? lineOf(o->viewer()) : nullptr;
    }
    // Like line(), but returns the object's widget as a V, and null if it is of another class.
    // Tests that call through the result without checking it rely on the id and the class being
    // right.
    template <class V>
    static V* viewer(TransWindowController* w, int16_t id) {
        FormObj* o = w->formWin() ? FormWinGetObj(w->formWin(), id) : nullptr;
        return o ? qobject_cast<V*>(o->viewer()) : nullptr;
    }
    // Replaces the field's text as a user would. Selecting everything first makes the keys
    // overwrite the old value, and the Tab leaves the field, which is what callers count on when
    // they check the list, balance or panel straight afterwards. A null field ends only this
    // helper: the failure is recorded, but the calling test goes on.
    static void typeInto(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // Types into one cell of the expense table. The row is selected at the wanted column before
    // the column's editor is looked up, and the editor is then focused directly rather than
    // clicked. Row 0, column 0 is where the tests enter the expense account.
    static void typeCell(TransWindowController* w, int32_t row, int16_t column, const QString& text) {
        auto* t = dynamic_cast<FOTable*>(FormWinGetObj(w->formWin(), PurchObj::kExpenseTable));
        ASSERT_TRUE(t);
        PeloraTable* g = t->peloraTable();
        ASSERT_TRUE(g->selectRow(row, true, column));
        turn();
        QLineEdit* field = lineOf(TableGetObj(g, column)->viewer());
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        turn();
    }
    // Saves through the form's own button, found by its id 54, so a save runs the same path as a
    // user's click. It doesn't judge the outcome; callers look at the collected alerts.
    static void clickSave(TransWindowController* w) {
        auto* save = viewer<QAbstractButton>(w, 54);
        ASSERT_TRUE(save);
        QTest::mouseClick(save, Qt::LeftButton);
        turn();
    }
    // A check of the amount from the account, to the expense account.
    void writeCheck(TransWindowController* w, const QString& account, const QString& amount) {
        // No payee is entered, so the check is expected to save without one and without an alert.
        typeInto(line(w, PurchObj::kAccount), account);
        typeInto(line(w, PurchObj::kAmount), amount);
        typeCell(w, 0, 0, QStringLiteral("Office Supplies"));
        clickSave(w);
        EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
        // Cleared so that an alert from this check isn't reported again by the next one.
        alerts.shown.clear();
    }
    // Flattens the collected alerts to one line for failure messages, as in "message/informative
    // text | message/informative text".
    QString alertTexts() const {
        QStringList texts;
        for (const AlertRequest& r : alerts.shown)
            texts << r.message + QLatin1Char('/') + r.informativeText;
        return texts.join(QStringLiteral(" | "));
    }
    // The views of the stored source lines, as a fresh connection reads them.
    static std::vector<int> storedViews() {
        // A connection of its own reads what was recorded, not what the window still holds in
        // memory.
        auto fresh = store::TFCoreDataAccessHelper::newEditConnection();
        store::FetchRequest r(QStringLiteral("targs"),
                              store::Predicate::format(QStringLiteral("isSource == YES"), {}));
        // Ascending record numbers give the order of entry, which the expected lists depend on:
        // bill, bill, credit, bill reads back as 9, 9, 12, 9.
        r.sort = {{QStringLiteral("recNum"), true, {}}};
        std::vector<int> out;
        for (const store::ObjectPtr& t : fresh->managedObjectContext()->fetch(r))
            out.push_back(t->value(u"view").toInt());
        return out;
    }
    // Does nothing unless TF_SCREENSHOT_DIR is set, so an ordinary run neither resizes the window
    // nor writes files. The fixed size keeps pictures from different runs comparable.
    void shoot(TransWindowController* w, const QString& name) {
        const QString dir = qEnvironmentVariable("TF_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        w->widget()->resize(1100, 640);
        turn();
        QDir().mkpath(dir);
        EXPECT_TRUE(testsupport::SaveScreenshot(w->widget(), {}, dir + QLatin1Char('/') + name, true));
    }

    // Fetched anew from the current company in SetUp and not owned by the fixture.
    TFCompanyFileDoc* doc = nullptr;
    // Ids of the list elements made in SetUp; 0 means not made yet.
    int16_t bank = 0, savings = 0, expense = 0, vendor = 0;
};

} // namespace

// Three checks are spread over two accounts so that the list, the balance and the panel's colour
// can be seen to follow the account field alone, without a save in between.
TEST_F(PurchKindWindowsTest, TheCheckListFollowsTheBankAccountAndANegativeBalanceReadsRed) {
    auto* w = open<CheckWindowController>(138, TransKind::Check);
    ASSERT_TRUE(w);
    writeCheck(w, QStringLiteral("Checking"), QStringLiteral("100.00"));
    writeCheck(w, QStringLiteral("Savings"), QStringLiteral("40.00"));
    writeCheck(w, QStringLiteral("Checking"), QStringLiteral("15.00"));
    // The model is taken once and read again after later account changes, so the window has to
    // refill this model rather than swap in another.
    QAbstractItemModel* rows = w->listView()->model();
    // The creation row and the two checks of the account chosen last.
    EXPECT_EQ(rows->rowCount(), 3);
    typeInto(line(w, PurchObj::kAccount), QStringLiteral("Savings"));
    EXPECT_EQ(rows->rowCount(), 2) << "only the savings check";
    // The balance of an account paid out of without deposits is negative: it reads red.
    auto* balance = viewer<QLabel>(w, 332);
    ASSERT_TRUE(balance);
    // The account opened at nothing and paid one check: 0 - 40.00 = -40.00.
    EXPECT_EQ(balance->text(), QStringLiteral("-40.00"));
    EXPECT_EQ(balance->palette().color(QPalette::WindowText), QColor(Qt::red));
    // A new account without checks lists none.
    const int16_t third = addAccount("Payroll Account", 0);
    ASSERT_GT(third, 0);
    typeInto(line(w, PurchObj::kAccount), QStringLiteral("Payroll Account"));
    // Only the creation row is left.
    EXPECT_EQ(rows->rowCount(), 1);
    EXPECT_NE(balance->palette().color(QPalette::WindowText), QColor(Qt::red)) << "a zero balance";
    // The check's commands: recalculate and clear splits are offered on a plain check.
    EXPECT_TRUE(w->commands().isRecalcEnabled);
    EXPECT_TRUE(viewer<QWidget>(w, PurchObj::kRecalc)->isEnabled());
    EXPECT_TRUE(viewer<QWidget>(w, PurchObj::kClearSplits)->isEnabled());
    // Typing other accounts after the last save recorded nothing: there are still three checks,
    // each with view 3.
    EXPECT_EQ(storedViews(), (std::vector<int>{3, 3, 3}));
}

TEST_F(PurchKindWindowsTest, OnlyAColourChangeOfTheChecksAccountRepaintsItsPanel) {
    auto* w = open<CheckWindowController>(138, TransKind::Check);
    ASSERT_TRUE(w);
    // An account whose colour was never chosen leaves the panel grey; a chosen one paints it.
    typeInto(line(w, PurchObj::kAccount), QStringLiteral("Savings"));
    EXPECT_EQ(w->panelColor(), QColor(Qt::lightGray));
    {
        // The colour is stored through a separate connection, so the window has to learn of it
        // from outside. The following turn() lets that news arrive before the account is chosen.
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(AccntChangeColor(*other, bank, RGBColorOf(QColor(0, 0x80, 0x80))));
    }
    turn();
    typeInto(line(w, PurchObj::kAccount), QStringLiteral("Checking"));
    ASSERT_EQ(w->sourceAccount(), bank);
    const QColor before = w->panelColor();
    EXPECT_EQ(before, QColor(0, 0x80, 0x80));
    // The notice is sent by hand with an account id and a colour. It names the savings account
    // while the check is on Checking, so the panel must keep its colour.
    NotifyAll(true, NOTIFY_ACOLORCHANGE, NoticeValue(), int32_t(savings), qint64(QColor(Qt::green).rgba()));
    turn();
    EXPECT_EQ(w->panelColor(), before) << "another account's colour";
    // Nothing in the test stores yellow for the account, so a yellow panel shows that the colour
    // was taken from the notice.
    NotifyAll(true, NOTIFY_ACOLORCHANGE, NoticeValue(), int32_t(bank), qint64(QColor(Qt::yellow).rgba()));
    turn();
    EXPECT_EQ(w->panelColor(), QColor(Qt::yellow));
    // Checks the view that is painted as well as the value the controller reports.
    EXPECT_EQ(w->panelView()->backgroundColor().color(), QColor(Qt::yellow));
}

TEST_F(PurchKindWindowsTest, TheFlagsBarWritesToBePrintedAndStartWithPayeeFocusesThePayee) {
    // Set before the window opens, so that it is in force when the initial focus is chosen.
    PrefGetPref()->setStartPayee(true);
    auto* w = open<CheckWindowController>(138, TransKind::Check);
    ASSERT_TRUE(w);
    EXPECT_TRUE(focusIn(w, PurchObj::kPayee)) << "start with the payee";
    ASSERT_TRUE(w->flagsControl());
    ASSERT_EQ(w->flagsControl()->buttons().size(), 2);
    // A reference to the transaction being edited, not a copy, so the reads below see what the
    // clicks wrote.
    TEditType& edit = *w->model().edit();
    // The starting state is read, not assumed; the click only has to reverse it.
    const bool was = edit.newT->targs[0].toPrint;
    QTest::mouseClick(w->flagsControl()->button(0), Qt::LeftButton);
    turn();
    EXPECT_EQ(edit.newT->targs[0].toPrint, !was);
    // The calendar segment lives with the window, not in the check.
    QTest::mouseClick(w->flagsControl()->button(1), Qt::LeftButton);
    turn();
    EXPECT_TRUE(w->flagState().addToCalendar);
    EXPECT_EQ(edit.newT->targs[0].toPrint, !was);
}

// Goes from bill to credit, back to bill and to credit again before saving, so the switch is shown
// to undo its effects as well as apply them. View 9 is the bill and view 12 the credit.
TEST_F(PurchKindWindowsTest, TheBillSwitchMakesACreditThatIsRecordedAsOne) {
    auto* w = open<BillWindowController>(136, TransKind::Bill);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->switchControl());
    EXPECT_TRUE(focusIn(w, PurchObj::kPayee)) << "bills start on the vendor";
    EXPECT_TRUE(w->switchControl()->button(0)->isChecked());
    EXPECT_TRUE(w->switchControl()->button(0)->isEnabled());
    TEditType& edit = *w->model().edit();
    QTest::mouseClick(w->switchControl()->button(1), Qt::LeftButton);
    turn();
    EXPECT_EQ(edit.view, 12);
    EXPECT_FALSE(viewer<QWidget>(w, 345)->isEnabled()) << "no purchase orders on a credit";
    EXPECT_EQ(viewer<QLabel>(w, PurchObj::kFormTitle)->text(), QStringLiteral("Credit"));
    QTest::mouseClick(w->switchControl()->button(0), Qt::LeftButton);
    turn();
    EXPECT_EQ(edit.view, 9);
    EXPECT_TRUE(viewer<QWidget>(w, 345)->isEnabled());
    QTest::mouseClick(w->switchControl()->button(1), Qt::LeftButton);
    turn();
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("30.00"));
    typeCell(w, 0, 0, QStringLiteral("Office Supplies"));
    shoot(w, QStringLiteral("bill-credit.png"));
    clickSave(w);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    // One transaction was stored, and as a credit: trying the switch back and forth left nothing
    // else behind.
    EXPECT_EQ(storedViews(), (std::vector<int>{12}));
}

TEST_F(PurchKindWindowsTest, TheCardSwitchTurnsAChargeIntoARefund) {
    // Made before the window opens; the fixture has no account of this type for the form to
    // charge.
    const int16_t card = addAccount("Visa", 6);
    ASSERT_GT(card, 0);
    auto* w = open<CreditCardWindowController>(139, TransKind::CreditCard);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->switchControl());
    EXPECT_TRUE(w->switchControl()->button(0)->isChecked());
    typeInto(line(w, PurchObj::kAccount), QStringLiteral("Visa"));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("80.00"));
    typeCell(w, 0, 0, QStringLiteral("Office Supplies"));
    // Switched only after the form is filled, so the change has to reach an amount that was
    // already entered as a charge.
    QTest::mouseClick(w->switchControl()->button(1), Qt::LeftButton);
    turn();
    TEditType& edit = *w->model().edit();
    EXPECT_EQ(edit.view, 11);
    EXPECT_EQ(edit.newT->targs[0].amount, DollarType(80, 0, true)) << "a refund is owed back by the card";
    shoot(w, QStringLiteral("card-refund.png"));
    clickSave(w);
    EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
    EXPECT_EQ(storedViews(), (std::vector<int>{11}));
    // The switch follows the view of the next blank transaction.
    ASSERT_TRUE(edit.view == 1 || edit.view == 11);
    EXPECT_TRUE(w->switchControl()->button(edit.view == 11 ? 1 : 0)->isChecked());
}

TEST_F(PurchKindWindowsTest, ASecondPayablesAccountShowsTheFieldAndDeletingItHidesItAgain) {
    auto* w = open<BillWindowController>(136, TransKind::Bill);
    ASSERT_TRUE(w);
    // The bill's own account is noted before a second one exists. The one deleted below is the
    // second, so the bill never loses the account it uses.
    const int16_t billAccount = w->model().edit()->newT->targs[0].accnt;
    ASSERT_NE(billAccount, 0) << "the bill has its payables account";
    const int16_t second = addAccount("Payables Two", 5);
    ASSERT_GT(second, 0);
    turn();
    auto* field = viewer<QWidget>(w, 304);
    ASSERT_TRUE(field);
    // isVisible() is true only if the parents are shown too, which holds because open() waited for
    // the window to be exposed.
    EXPECT_TRUE(field->isVisible());
    std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
    c->beginTransaction();
    // Deleted through the list's own transaction, as the vendor was written in SetUp, so the open
    // window is told of the change and not called directly.
    ASSERT_TRUE(EdListDeleteElement(c.get(), gpAccntList(), 0, second));
    ASSERT_TRUE(c->endTransaction(true));
    turn();
    EXPECT_FALSE(field->isVisible()) << "one payables account left, the bill's own";
    EXPECT_FALSE(viewer<QWidget>(w, 303)->isVisible());
}

// Sets up a painted panel, one recorded check and one half-entered check for the picture. Without
// a screenshot directory the steps still run, and the row count is still checked.
TEST_F(PurchKindWindowsTest, ThePictureOfACheck) {
    auto* w = open<CheckWindowController>(138, TransKind::Check);
    ASSERT_TRUE(w);
    {
        auto other = store::TFCoreDataAccessHelper::newEditConnection();
        ASSERT_TRUE(AccntChangeColor(*other, bank, RGBColorOf(QColor(0xcc, 0xe0, 0xf5))));
    }
    turn();
    writeCheck(w, QStringLiteral("Checking"), QStringLiteral("120.00"));
    typeInto(line(w, PurchObj::kAccount), QStringLiteral("Checking"));
    typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
    typeInto(line(w, PurchObj::kAmount), QStringLiteral("64.50"));
    typeCell(w, 0, 0, QStringLiteral("Office Supplies"));
    shoot(w, QStringLiteral("check-window.png"));
    // The creation row and the saved 120.00 check; the 64.50 one was typed but not saved, so it
    // isn't listed.
    EXPECT_EQ(w->listView()->model()->rowCount(), 2);
}

// Bills sort by amount as they list it, the inverse of the stored amount: a credit comes below every bill,
// and bills of one amount list newest first.
TEST_F(PurchKindWindowsTest, BillsSortByTheirListedAmountWithACreditLast) {
    auto* w = open<BillWindowController>(136, TransKind::Bill);
    ASSERT_TRUE(w);
    // Sets the switch on every entry, so the kind entered doesn't depend on what the previous save
    // left on the form.
    const auto enterBill = [&](const QString& amount, bool credit) {
        QTest::mouseClick(w->switchControl()->button(credit ? 1 : 0), Qt::LeftButton);
        turn();
        typeInto(line(w, PurchObj::kPayee), QStringLiteral("Acme Paper Supply"));
        typeInto(line(w, PurchObj::kAmount), amount);
        typeCell(w, 0, 0, QStringLiteral("Office Supplies"));
        clickSave(w);
        EXPECT_TRUE(alerts.shown.isEmpty()) << alertTexts().toStdString();
        alerts.shown.clear();
    };
    enterBill(QStringLiteral("30.00"), false);
    enterBill(QStringLiteral("80.00"), false);
    enterBill(QStringLiteral("50.00"), true);
    QTest::qWait(1100); // the next bill is created a second later: ties go by creation date
    enterBill(QStringLiteral("30.00"), false);
    // Confirms that the four entries were recorded in this order before their sorting is judged.
    ASSERT_EQ(storedViews(), (std::vector<int>{9, 9, 12, 9}));
    w->resort(kSortByAmount);
    turn();
    ASSERT_EQ(w->model().rowCount(), 5);
    std::vector<QString> listed;
    std::vector<qint64> recNums;
    // Starts at 1 because row 0 is the creation row, which stands for no stored transaction. Five
    // rows therefore give four amounts.
    for (int row = 1; row < w->model().rowCount(); ++row) {
        const store::ObjectPtr t = doc->managedObjectContext()->objectWithId(*w->model().rowId(row));
        ASSERT_TRUE(t);
        listed.push_back(PlainNumberString(TransInverseAmount(*t)));
        recNums.push_back(t->value(u"recNum").toLongLong());
    }
    // The credit of 50 counts as -50 and goes below both 30s; sorted by size alone it would come
    // second.
    EXPECT_EQ(listed, (std::vector<QString>{"80", "30", "30", "-50"}));
    // Entries 1 and 2 of the list are the two 30.00 bills. They were entered first and last, so
    // the later one, with the higher record number, has to come first.
    EXPECT_GT(recNums[1], recNums[2]) << "the newer of the two 30.00 bills first";
}

// The commands each kind runs on its window through the company's menu commands are enabled only while
// something answers them, and when enabled they do something: a handler runs, or a window opens or comes
// to the front.
TEST_F(PurchKindWindowsTest, TheKindsCommandsWaitForWhatAnswersThemAndRunOnTheWindow) {
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    const QStringList fakes{QStringLiteral("DoPayBill"), QStringLiteral("DoPayTax"),
                            QStringLiteral("ReceiveBillForItems")};
    // An empty handler removes whatever start-up registered under these names, so the first pass
    // below finds nothing to answer them.
    for (const QString& name : fakes)
        handlers.setHandler(name, {});
    ASSERT_GT(addAccount("Visa", 6), 0);
    PrefGetPref()->setInventory(true);
    auto* check = open<CheckWindowController>(138, TransKind::Check);
    auto* bill = open<BillWindowController>(136, TransKind::Bill);
    auto* card = open<CreditCardWindowController>(139, TransKind::CreditCard);
    auto* po = open<FlagsTransWindow>(260, TransKind::PurchaseOrder);
    ASSERT_TRUE(check && bill && card) << alertTexts().toStdString();
    ASSERT_TRUE(po) << alertTexts().toStdString();
    // One command to try on one window. The common window type lets a single loop cover all four
    // kinds.
    struct Case {
        FlagsTransWindow* window;
        const char* action;
        const char* handler; // none: the company's own row (a list window, a transaction window, a report)
        bool enabled;        // with the handlers registered
    };
    const std::vector<Case> cases = {
        {check, "payBills", "DoPayBill", true},
        {check, "paySalesTax", "DoPayTax", false}, // sales tax is off in a new company
        {check, "useRegister", nullptr, true},
        {bill, "payBills", "DoPayBill", true},
        {bill, "createPurchaseOrder", nullptr, true},
        {bill, "useRegister", nullptr, true},
        {card, "payBills", "DoPayBill", true},
        {card, "useRegister", nullptr, true},
        {po, "itemList", nullptr, true},
        {po, "enterBillForReceiveItems", "ReceiveBillForItems", true},
        {po, "receiveItemsAndEnterBill", nullptr, true},
        {po, "receiveItems", nullptr, true},
    };
    for (const Case& c : cases) {
        c.window->updateCommands();
        QAction* a = c.window->commandAction(QString::fromLatin1(c.action));
        ASSERT_TRUE(a) << c.action;
        // The inventory area validates its own commands, whatever their handler.
        if (c.handler && c.window != po) {
            EXPECT_FALSE(a->isEnabled()) << c.action << ": nothing answers it yet";
        }
    }
    // Names of the fake handlers that ran. It is cleared before each trigger, so the comparison
    // covers one command only and would also catch a handler that ran twice.
    QStringList ran;
    for (const QString& name : fakes)
        handlers.setHandler(name, [&ran, name](int32_t) { ran << name; });
    for (const Case& c : cases) {
        // The window is brought to the front before the order is noted, so a command that opens
        // another window or raises one already open changes that order.
        CompanyWindowArea::show(c.window->widget(), true);
        turn();
        c.window->updateCommands();
        QAction* a = c.window->commandAction(QString::fromLatin1(c.action));
        EXPECT_EQ(a->isEnabled(), c.enabled) << c.action;
        // Triggering a disabled QAction has no effect, so a command that is rightly off, such as
        // paySalesTax here, would otherwise be reported as doing nothing.
        if (!a->isEnabled())
            continue;
        ran.clear();
        const QList<QWidget*> before = CompanyWindowArea::frontToBack();
        const qsizetype shown = alerts.shown.size();
        a->trigger();
        turn();
        if (c.handler) {
            EXPECT_EQ(ran, QStringList{QString::fromLatin1(c.handler)}) << c.action;
        } else {
            // An alert counts as an effect too, for commands that answer with a message instead of
            // a window.
            EXPECT_TRUE(CompanyWindowArea::frontToBack() != before || alerts.shown.size() != shown)
                << c.action << " did nothing";
        }
    }
    // The reports wait for the report engine's answer; whichever it gives, an enabled one opens something.
    for (const char* report : {"purchasesByItemReport", "openPOsReport"}) {
        CompanyWindowArea::show(po->widget(), true);
        turn();
        po->updateCommands();
        QAction* a = po->commandAction(QString::fromLatin1(report));
        ASSERT_TRUE(a);
        if (!a->isEnabled())
            continue;
        const QList<QWidget*> before = CompanyWindowArea::frontToBack();
        a->trigger();
        turn();
        // Stricter than the check above: a report has to change the windows, and an alert alone
        // doesn't pass.
        EXPECT_NE(CompanyWindowArea::frontToBack(), before) << report << " did nothing";
    }
    // The bill's purchase forms preferences open their pane of the preferences window.
    QAction* format = bill->commandAction(QStringLiteral("format"));
    ASSERT_TRUE(format && format->isEnabled());
    format->trigger();
    turn();
    EXPECT_TRUE(AlreadyOpenPrefsController());
    // Alerts were an accepted outcome of the commands above, so they are dropped here and not
    // treated as failures.
    alerts.shown.clear();
}
