// Create Statements as the user meets it: the program's start-up and a new company, Customers > Create
// Statements..., the choices typed and clicked, and a statement job standing in for the statement style
// that records what it was handed.

#include "../../support/ProgramCompany.h"

#include "app/document/FormwrightServer.h"

#include "core/base/NotificationBus.h"
#include "core/base/NotifyNames.h"
#include "core/values/AmountText.h"
#include "lists/engine/EdListWrite.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "sales/salesforms/SalesTemplates.h"
#include "sales/statements/Statements.h"
#include "sales/ui/StatementsDialog.h"
#include "support/Screenshot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

using programtest::turn;

// Checks Create Statements first as plain functions for dates and minimums, then as a dialog
// reached through menu command 160. The dialog tests add accounts and customers and open the
// window from the menu. The long one also puts its own hooks in statementJob(), so that what the
// dialog hands on lands in the fixture instead of on paper. Preferences, stored defaults, the
// today override and those hooks live outside the tests, and the steps of the long test build on
// what earlier steps left there.
TEST(StatementDatesTest, ThePeriodAfterTheLastStatements) {
    struct Case {
        DateType last, today, from, to;
    };
    // DateType takes day, month and years since 1900, so DateType(29, 2, 124) is 29 February 2024.
    // In the first row the last statements ended on 31 January, so the next period starts on 1
    // February and runs to that month's own last day.
    const Case cases[] = {
        // Month end stays month end, in a leap year and in another.
        {DateType(31, 1, 124), DateType(15, 3, 124), DateType(1, 2, 124), DateType(29, 2, 124)},
        {DateType(31, 1, 123), DateType(15, 3, 123), DateType(1, 2, 123), DateType(28, 2, 123)},
        // No statements yet: the month ending today.
        {DateType(), DateType(15, 3, 124), DateType(16, 2, 124), DateType(15, 3, 124)},
        // Not a month since the last ones: the same period again.
        {DateType(5, 3, 124), DateType(15, 3, 124), DateType(6, 2, 124), DateType(5, 3, 124)},
        {DateType(15, 2, 124), DateType(15, 3, 124), DateType(16, 2, 124), DateType(15, 3, 124)},
    };
    for (const Case& c : cases) {
        const StatementDates d = ProposeStatementDates(c.last, c.today);
        EXPECT_EQ(d.from, c.from) << DateToQDate(c.last).toString().toStdString();
        EXPECT_EQ(d.to, c.to) << DateToQDate(c.last).toString().toStdString();
        // The statement date follows the end of the period, not today.
        EXPECT_EQ(d.statement, c.to);
    }
}

TEST(StatementDatesTest, TheMinimumKeepsWholeUnitsAndRefusesANegativeEntry) {
    BalType b;
    ASSERT_TRUE(ParseStatementMinimum(QStringLiteral("25.75"), &b));
    // Cents are cut off rather than rounded: 25.75 gives 25.00, where rounding would give 26.00.
    EXPECT_EQ(Money2NSString(b, 0), QStringLiteral("25.00"));
    ASSERT_TRUE(ParseStatementMinimum(QStringLiteral("1,200"), &b));
    EXPECT_EQ(Money2NSString(b, 0), QStringLiteral("1,200.00"));
    EXPECT_FALSE(ParseStatementMinimum(QStringLiteral("-5"), &b));
    EXPECT_FALSE(ParseStatementMinimum(QStringLiteral("five"), &b));
}

// Adds to the program company the means to create customers and a record of what was handed to the
// print hook.
class StatementsDialogTest : public programtest::ProgramCompanyBase {
protected:
    void TearDown() override {
        // The print hook captures the fixture, and statementJob() outlives it. Emptying the hooks
        // here keeps a later test from calling into a fixture that is gone.
        statementJob() = {};
        ProgramCompanyBase::TearDown();
    }
    // Writes a customer through a store connection of its own, inside one transaction. A failed
    // assertion ends only this helper, not the test that called it, though the test still counts
    // as failed.
    void addCustomer(const char* name) {
        Name n(0);
        n.name = QString::fromLatin1(name);
        std::unique_ptr<EdListConnection> c = EdListCurrentStore()->newEditConnection();
        c->beginTransaction();
        ASSERT_GT(EdListWriteElement(c.get(), gpNameList(), 0, 0, n), 0);
        ASSERT_TRUE(c->endTransaction(true));
        turn();
    }
    // Copies of the records passed to the print hook, in order of the calls; destinations holds
    // the matching destination at the same index. Being copies, they can still be read once the
    // dialog has closed.
    std::vector<StmtEdit> handed;
    std::vector<uint32_t> destinations;
};

TEST_F(StatementsDialogTest, WithoutAReceivablesAccountTheDialogNeverShows) {
    addCustomer("Harbour Cafe");
    // The second round shows that a refusal leaves nothing behind that would let the dialog open,
    // or keep the alert away, at the next attempt.
    for (int i = 0; i < 2; ++i) {
        alerts.shown.clear();
        // The command still reports true: the refusal is seen in the alert and in the absence of a
        // window, not in the result.
        ASSERT_TRUE(DoMenuCommand(160, nullptr));
        turn();
        EXPECT_FALSE(PrintStatementsWindowController::openWindow());
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("accounts receivable")) ||
                    alerts.shown[0].informativeText.contains(QStringLiteral("accounts receivable")));
    }
}

// One long session in which order matters: the dates, the minimum box and the stored preferences
// carry over from one step to the next.
TEST_F(StatementsDialogTest, ChoicesAreStoredAndAPrintedRunRemembersItsPeriod) {
    const int16_t expense = addAccount("Office Supplies", 12);
    const int16_t ar = addAccount("Accounts Receivable", 1);
    // With a second account of type 1 in the list, the dialog has a real choice to make, and must
    // take the first.
    addAccount("Retail Receivables", 1);
    addCustomer("Harbour Cafe");
    addCustomer("Old Mill");
    // A stored account no longer of type 1 is passed over for the first A/R account.
    UserDefaults::standardUserDefaults().setObject(kLastSelectedARAccount, int(expense));
    // Today is pinned so that the proposed period does not depend on the day the test runs. With
    // the last statements on 31 January 2024 it comes out as 1 to 29 February, checked below.
    SetTodayOverride(DateType(15, 3, 124));
    PrefGetPref()->setLastStmtDate(DateType(31, 1, 124));
    statementJob().prepare = [](StmtEdit& e) { return e.whoseStatements != 3; };
    // Stands in for the printing itself: it keeps the record and destination, and returns true to
    // report a successful run.
    statementJob().print = [this](StmtEdit& e, uint32_t destination, QObject*) {
        handed.push_back(e);
        destinations.push_back(destination);
        return true;
    };
    ASSERT_TRUE(DoMenuCommand(160, nullptr));
    turn();
    PrintStatementsWindowController* d = PrintStatementsWindowController::openWindow();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Create Statements"));
    EXPECT_EQ(d->accountCombo()->currentText(), QStringLiteral("Accounts Receivable"));
    EXPECT_EQ(d->record().arAccount, ar);
    EXPECT_EQ(d->fromDate()->date(), QDate(2024, 2, 1));
    EXPECT_EQ(d->toDate()->date(), QDate(2024, 2, 29));
    EXPECT_TRUE(d->printButton()->isEnabled());

    // Selected customers and one customer turn the inactive box off; a customer type lets it be.
    d->inactiveCustomers()->setChecked(true);
    // Each round goes through button 3 and ticks the box again, so the second tag also starts from
    // a ticked box. Without that, its unticked check would pass without the click having done
    // anything.
    for (int tag : {1, 2}) {
        d->whoseStatements()->button(tag)->click();
        EXPECT_FALSE(d->inactiveCustomers()->isChecked()) << tag;
        EXPECT_FALSE(d->inactiveCustomers()->isEnabled()) << tag;
        d->whoseStatements()->button(3)->click();
        EXPECT_TRUE(d->inactiveCustomers()->isEnabled());
        d->inactiveCustomers()->setChecked(true);
    }
    // Back to choice 0, so that the run printed below is not the single-customer kind, which would
    // keep the dialog open.
    d->whoseStatements()->button(0)->click();
    // The picture is taken only when the environment names a folder for it; otherwise the test
    // goes on unchanged.
    if (!qEnvironmentVariableIsEmpty("TF_SCREENSHOT_DIR")) {
        QDir().mkpath(qEnvironmentVariable("TF_SCREENSHOT_DIR"));
        d->repaint();
        turn();
        EXPECT_TRUE(testsupport::SaveScreenshot(
            d, {}, qEnvironmentVariable("TF_SCREENSHOT_DIR") + QStringLiteral("/statements_dialog.png"),
            true));
    }

    // A negative minimum is refused and nothing is handed on.
    d->lessThanBox()->click();
    d->minimumField()->setText(QStringLiteral("-5"));
    QTest::mouseClick(d->printButton(), Qt::LeftButton);
    turn();
    EXPECT_TRUE(handed.empty());
    EXPECT_FALSE(alerts.shown.empty());
    // Cleared so that the single alert expected in the next step can only be the one for e-mail.
    alerts.shown.clear();

    // E-mail while a print job is open: the alert, nothing else.
    {
        // Holds a print job open for this block only. It ends at the closing brace, before the
        // print button is used again.
        std::unique_ptr<PrintEngineView> other = PrintEngineView::create(5);
        ASSERT_TRUE(other);
        QTest::mouseClick(d->emailButton(), Qt::LeftButton);
        turn();
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].message, QStringLiteral("You have another outstanding print job."));
        EXPECT_TRUE(handed.empty());
        alerts.shown.clear();
    }

    // The period typed backwards, a minimum with cents: printed with the dates swapped and whole units.
    d->fromDate()->setDate(QDate(2024, 3, 10));
    d->toDate()->setDate(QDate(2024, 3, 1));
    d->minimumField()->setText(QStringLiteral("25.75"));
    QTest::mouseClick(d->printButton(), Qt::LeftButton);
    turn();
    failShown();
    // Fatal on purpose, since the lines below index the first entry.
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(destinations[0], 0u);
    EXPECT_EQ(handed[0].from, DateType(1, 3, 124));
    EXPECT_EQ(handed[0].to, DateType(10, 3, 124));
    EXPECT_EQ(Money2NSString(handed[0].minimum, 0), QStringLiteral("25.00"));
    EXPECT_TRUE(handed[0].suppressLessThan);
    // The later of the two typed dates, 10 March, replaces 31 January as the date the next
    // proposal starts from.
    EXPECT_EQ(PrefGetPref()->lastStmtDate(), DateType(10, 3, 124));
    EXPECT_TRUE(PrefGetPref()->stmtSuppressBalLessThan());
    turn();
    EXPECT_FALSE(PrintStatementsWindowController::openWindow()) << "a spooled run closes the dialog";

    // The designer's print of a template: the first customer alone, remembered as "one customer".
    ASSERT_TRUE(DoMenuCommand(160, nullptr));
    turn();
    // The dialog used so far closed after its run, so the new one has to be fetched before
    // anything is asked of it.
    d = PrintStatementsWindowController::openWindow();
    ASSERT_TRUE(d);
    d->printFirstCustomerStatementWith(17);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1].whoseStatements, 2);
    EXPECT_EQ(handed[1].templateRecNum, 17);
    // No customer was picked in this dialog, so a record number above zero shows that the call
    // found one itself.
    EXPECT_GT(handed[1].oneCustomer, 0);
    EXPECT_EQ(PrefGetPref()->stmtForCustomers(), 2);
    EXPECT_TRUE(PrintStatementsWindowController::openWindow()) << "a single statement keeps the dialog";
    d->close();
    turn();

    // The designer's request with no dialog open opens one and prints through it.
    ASSERT_FALSE(PrintStatementsWindowController::openWindow());
    // Checked fatally because the next line calls the hook.
    ASSERT_TRUE(FormwrightHooks().printFirstCustomerStatementWith);
    FormwrightHooks().printFirstCustomerStatementWith(17);
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[2].templateRecNum, 17);
    EXPECT_EQ(handed[2].whoseStatements, 2);
    d = PrintStatementsWindowController::openWindow();
    ASSERT_TRUE(d);
    ASSERT_TRUE(FormwrightHooks().statementPrintDidComplete);
    FormwrightHooks().statementPrintDidComplete();
    EXPECT_GT(d->templatePopUp()->count(), 0) << "the pop-up is listed again";
    // The pinned date is global and would otherwise reach later tests.
    SetTodayOverride(std::nullopt);
    d->close();
    turn();
}

// Sends the notice of an added template by hand and watches whether the dialog takes that template
// as its choice.
TEST_F(StatementsDialogTest, ANewStatementTemplateComesUpChosen) {
    addAccount("Accounts Receivable", 1);
    addCustomer("Harbour Cafe");
    ASSERT_TRUE(DoMenuCommand(160, nullptr));
    turn();
    PrintStatementsWindowController* d = PrintStatementsWindowController::openWindow();
    ASSERT_TRUE(d);
    QComboBox* pick = d->templatePopUp();
    // Keeps only the entries that stand for templates: the pop-up also holds the entry for a new
    // template, and may hold others whose data is not a positive number.
    std::vector<int32_t> listed;
    for (int i = 0; i < pick->count(); ++i)
        if (pick->itemData(i).toInt() > 0 && pick->itemData(i).toInt() != kNewTemplateValue)
            listed.push_back(pick->itemData(i).toInt());
    ASSERT_GE(listed.size(), 2u);
    const int32_t before = d->record().templateRecNum;
    // The template not chosen at present, so that a change of choice can be seen. With 12 and 15
    // listed and 12 chosen, it is 15.
    const int32_t other = listed[0] == before ? listed[1] : listed[0];
    // A template of another form leaves the choice; a statement template's notice chooses it.
    NotifyAll(true, NOTIFY_LAYOUTADDED, {}, NoticeValue(other), NoticeValue(1));
    EXPECT_EQ(d->record().templateRecNum, before);
    // Both notices name the same template and differ only in the last value, 1 or 6, so that value
    // alone decides whether the choice moves.
    NotifyAll(true, NOTIFY_LAYOUTADDED, {}, NoticeValue(other), NoticeValue(6));
    EXPECT_EQ(d->record().templateRecNum, other);
    // The record and the pop-up must move together, or the user would see one template and print
    // another.
    EXPECT_EQ(pick->currentData().toInt(), other);
    d->close();
    turn();
}

} // namespace
