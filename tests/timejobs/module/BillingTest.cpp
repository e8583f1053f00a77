// Billing time and costs on a company file: the window's lists read what is billable, the invoice's save
// marks what it bills in its own store transaction, and a refused, failed or unsaved invoice and a
// failed register recording leave everything billable.

#include "../BillableFixture.h"

#include "core/base/NotificationBus.h"
#include "prefs/Prefs.h"
#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesSave.h"
#include "timejobs/module/TEJModule.h"
#include "transactions/engine/TransValidate.h"

using namespace txntest;

namespace {

DateType day(int d) {
    return DateType(d, 4, 124);
}

// Each test starts with job 1 holding two billable activities and one expense that is still to
// bill. A test reads their state back by the numbers kept in first, second and cost.
class Billing : public BillableTest {
protected:
    void SetUp() override {
        BillableTest::SetUp();
        TMNotifyInitialize();
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        first = activity(2, day(5));
        second = activity(3, day(6));
        cost = expenseCost(5000);
    }
    void TearDown() override {
        // scope was given the raw pointer to alerts, so it goes first, here and in the order of
        // the members below, where alerts outlives it.
        scope.reset();
        PrefGetPref()->setAuditEnabled(false);
        BillableTest::TearDown();
    }
    // A new invoice to customer 1 with the two activities and the expense chosen (10 % markup) through
    // the window's state and OK.
    std::unique_ptr<TEditType> invoiceWithChoices() {
        auto e = buffer(4, {{2, 0, 1}});
        // The customer goes on target 0 before the window opens, because the window lists what
        // that job can be billed for.
        e->newT->targs[0].name = 1;
        auto s = window(*e->newT);
        EXPECT_EQ(s->time.size(), 2u);
        EXPECT_EQ(s->expenses.size(), 1u);
        TmExpSelectAllItems(*s, kTmExpTime);
        TmExpToggleUse(*s, kTmExpExpenses, 0);
        s->markup = BalType(10, 0, kBalDollar, true, true);
        s->markupAccnt = 3;
        EXPECT_EQ(TmExpValidate(*edit, *s), 0);
        EXPECT_EQ(TmExpAddChosen(*s), 0);
        // Brings target 0, the invoice total, into line with the added lines. The form is returned
        // unsaved, so nothing is billed yet.
        RecalcInvoice(*e);
        return e;
    }
    // The trigger makes SQLite abort any insert into ZMASTERS, which fails a save inside the store
    // itself. It stays in the file until dropped, so a call with true needs one with false before
    // a save that should succeed.
    void refuseNewTransactions(bool on) {
        store::Error error;
        ASSERT_TRUE(doc->store()->exec(on ? "CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                                          : "DROP TRIGGER refuse;",
                                       &error));
    }
    // An isReimb of 0 means still to bill; the tests below find 1 after billing and 2 after
    // hiding.
    void expectBillable() {
        EXPECT_EQ(status(first), kTActBillable);
        EXPECT_EQ(status(second), kTActBillable);
        EXPECT_EQ(isReimb(cost), 0);
    }

    std::unique_ptr<ScriptedAlertPresenter> alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
    int32_t first = 0, second = 0;
    uint32_t cost = 0;
};

} // namespace

TEST_F(Billing, TheListsHoldWhatTheJobCanStillBeBilledFor) {
    activity(1, day(7), 1, QString(), kTActBilled);
    activity(1, day(7), 1, QString(), kTActNotBillable);
    TargChange already(*edit, expenseCost(900, QStringLiteral("Already billed")));
    already.after.isReimb = 1;
    ASSERT_TRUE(already.Save(*edit));
    // An item cost whose item has no price keeps the line's rate; one for item 1 takes the price.
    TransType bill;
    // Item 3 has no price, so 2 at the line's own 1500 makes 3000. Item 1 has a price of 4000,
    // which replaces the 1000 stored on the second bill's line.
    store(1, {{1, -3000}, {7, 3000, 1, 3}}, &bill);
    TargChange line(*edit, own(bill, 1));
    line.after.quantity = Qty(2);
    line.after.unitPrice = Money(1500);
    ASSERT_TRUE(line.Save(*edit));
    TransType priced;
    store(1, {{1, -1000}, {7, 1000, 1, 1}}, &priced);
    TargChange billed(*edit, own(priced, 1));
    billed.after.quantity = Qty(1);
    ASSERT_TRUE(billed.Save(*edit));

    // An expense line without a memo shows its check's memo.
    TransType noted;
    store(1, {{1, -700}, {7, 700, 1}}, &noted, DateType(1, 4, 124));
    // The memo goes on target 0, the check's side, and the expense line, target 1, stays without
    // one.
    TargChange source(*edit, own(noted, 0));
    source.after.memo = QStringLiteral("Paint");
    ASSERT_TRUE(source.Save(*edit));

    TransType t;
    ASSERT_TRUE(t.SetTotTargets(1));
    t.targs[0].name = 1;
    TargWorkLong(t.targs[1]) = int32_t(cost); // the expense is already on this invoice
    auto s = window(t);
    ASSERT_EQ(s->time.size(), 2u) << "billed and not billable activities stay out";
    EXPECT_EQ(s->time[0].recNum, first);
    EXPECT_EQ(s->time[0].amount, Money(8000));
    ASSERT_EQ(s->expenses.size(), 2u) << "a billed expense stays out";
    EXPECT_EQ(s->expenses[0].memo, "Paint") << "oldest first";
    EXPECT_EQ(s->expenses[0].amount, Money(700));
    EXPECT_EQ(s->expenses[1].use, kTmExpInThisForm);
    EXPECT_EQ(s->expenses[1].vendor, 3);
    EXPECT_EQ(s->expenses[1].memo, "Lumber");
    ASSERT_EQ(s->items.size(), 2u);
    EXPECT_EQ(s->items[0].item, 3);
    EXPECT_EQ(s->items[0].rate, Money(1500));
    EXPECT_EQ(s->items[0].amount, Money(3000));
    EXPECT_EQ(s->items[1].rate, Money(4000));
    EXPECT_TRUE(TeHasUnbilledRecords(*edit, 1));
}

TEST_F(Billing, AJobWithOnlyBilledTimeHasNothingToBill) {
    for (auto [recNum, change] : {std::pair{first, kTActBilled}, {second, kTActNotBillable}}) {
        FTimeActivityFType a;
        // An empty date with a record number finds the activity by number alone, whatever day it
        // is on.
        ASSERT_TRUE(FTimeActRead(*edit, DateType(), recNum, a));
        TActSetStatus(a.bits, change);
        ASSERT_NE(FTimeActWrite(*edit, recNum, a), 0);
    }
    EXPECT_TRUE(TeHasUnbilledRecords(*edit, 1)) << "the expense is still to bill";
    TargChange done(*edit, cost);
    done.after.isReimb = 1;
    ASSERT_TRUE(done.Save(*edit));
    EXPECT_FALSE(TeHasUnbilledRecords(*edit, 1));
    EXPECT_FALSE(TeHasUnbilledRecords(*edit, 2));
}

TEST_F(Billing, SavingTheInvoiceBillsItsTimeAndCostsInItsOwnTransaction) {
    auto e = invoiceWithChoices();
    expectBillable();
    // The markup is 10 % of the expense; the time combines nothing (combining is off).
    const TransType& t = *e->newT;
    EXPECT_EQ(t.targs[0].amount, Money(8000 + 12000 + 5000 + 500));
    // The second activity's date changes after it went on the invoice: it is still billed.
    FTimeActivityFType moved;
    // The move from 6 to 20 April means the save must find the activity without relying on the
    // date it had when it was chosen.
    ASSERT_TRUE(FTimeActRead(*edit, DateType(), second, moved));
    moved.date = day(20);
    ASSERT_NE(FTimeActWrite(*edit, second, moved), 0);

    const int64_t masters = count(QStringLiteral("masters"));
    ASSERT_EQ(InvoiceSaveAnswer(*edit, *e), 0);
    EXPECT_EQ(count(QStringLiteral("masters")), masters + 1);
    EXPECT_EQ(status(first), kTActBilled);
    EXPECT_EQ(status(second), kTActBilled);
    EXPECT_EQ(isReimb(cost), 1);
    // Read with plain SQL, past the engine's own reader: masked with 6, the status bits of a
    // billed activity give 4.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZACTIVITIES WHERE (ZBITS & 6) = 4;")), "2");

    expectBalanced();

    // What is billed is offered no more.
    TransType next;
    ASSERT_TRUE(next.SetTotTargets(0));
    next.targs[0].name = 1;
    auto s = window(next);
    EXPECT_TRUE(s->time.empty());
    EXPECT_TRUE(s->expenses.empty());
}

TEST_F(Billing, AnInvoiceClosedUnsavedRefusedOrUnrecordedLeavesEverythingBillable) {
    { auto unsaved = invoiceWithChoices(); }
    // The braces above have already destroyed the form, which stands for closing it without
    // saving.
    expectBillable();

    struct RulesServices : RecordingServices {
        bool validateInvoice(TEditType&, bool) override { return false; }
    } rules;
    rules.specialAccounts = rec.specialAccounts;
    SetTransServices(&rules);
    auto refused = invoiceWithChoices();
    const int64_t masters = count(QStringLiteral("masters"));
    EXPECT_EQ(InvoiceSaveAnswer(*edit, *refused), 3);
    // rules is a local, so the pointer to it is replaced before the test ends.
    SetTransServices(&rec);
    expectBillable();
    EXPECT_EQ(refused->newT->targs[2].billedTimeLinks.size(), 1u) << "the form keeps its lines' links";

    // The store refuses the recorded invoice.
    auto failing = invoiceWithChoices();
    refuseNewTransactions(true);
    EXPECT_EQ(InvoiceSaveAnswer(*edit, *failing), 3);
    refuseNewTransactions(false);
    expectBillable();
    // The count was taken before both attempts, so neither the refused rule nor the refused insert
    // left a record.
    EXPECT_EQ(count(QStringLiteral("masters")), masters);
    EXPECT_EQ(TargWorkLong(failing->newT->targs[4]), int32_t(cost));
    EXPECT_FALSE(failing->newT->targs[2].billedTimeLinks.empty());
    expectBalanced();
}

TEST_F(Billing, HiddenCostsAndActivitiesAreNotOfferedAgain) {
    TransType t;
    ASSERT_TRUE(t.SetTotTargets(0));
    t.targs[0].name = 1;
    auto s = window(t);
    TmExpToggleHide(*s, kTmExpExpenses, 0);
    TmExpToggleHide(*s, kTmExpTime, 1);
    // OK has work to do though nothing is chosen: it stores the two hides. The expense gets 2, not
    // the 1 of a billed one, and the activity becomes not billable.
    ASSERT_EQ(TmExpAddChosen(*s), 0);
    EXPECT_EQ(t.lastTarg, 0) << "nothing chosen, nothing added";
    EXPECT_EQ(isReimb(cost), 2);
    EXPECT_EQ(status(second), kTActNotBillable);
    EXPECT_EQ(status(first), kTActBillable);
}

TEST_F(Billing, TheRegisterRecordsChargesAndMarksThemOrKeepsTheWindowOpen) {
    TransType t;
    ASSERT_TRUE(t.SetTotTargets(0));
    t.targs[0].name = 1;
    // For the register, OK records the charges as transactions of their own; t supplies the
    // customer:job.
    auto s = window(t, kTmExpRegister);
    s->sourceAccnt = 2;
    s->registerEntryDateChoice = 1;
    TmExpSelectAllItems(*s, kTmExpTime);
    TmExpToggleUse(*s, kTmExpExpenses, 0);

    // A recording the store refuses stores nothing and keeps the window open.
    const int64_t masters = count(QStringLiteral("masters"));
    refuseNewTransactions(true);
    // The answer 3 means the window stays open. Its choices survive, so the second OK below works
    // on the same state without choosing again.
    EXPECT_EQ(TmExpAddChosen(*s), 3);
    refuseNewTransactions(false);
    EXPECT_EQ(count(QStringLiteral("masters")), masters);
    expectBillable();
    EXPECT_EQ(t.lastTarg, 0);
    EXPECT_EQ(t.targs[0].name, 1) << "the customer:job stays";
    EXPECT_EQ(s->time[0].use, kTmExpChosen);

    ASSERT_EQ(TmExpAddChosen(*s), 0);
    // One transaction for each charge: two activities and one expense.
    EXPECT_EQ(count(QStringLiteral("masters")), masters + 3);
    EXPECT_EQ(status(first), kTActBilled);
    EXPECT_EQ(status(second), kTActBilled);
    EXPECT_EQ(isReimb(cost), 1);
    // A recorded charge carries an isReimb of 2, the same value a hidden cost gets, and not the 1
    // that its billed source now has.
    EXPECT_EQ(
        sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS WHERE ZSERVICEDATE IS NOT NULL AND ZISREIMB = 2;"))
            .toInt(),
        3)
        << "each charge takes the window's date";
    expectBalanced();
}
