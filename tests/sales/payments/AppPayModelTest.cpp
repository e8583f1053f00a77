// The receive-payments model on a company file: the open charges and credits it lists, automatic
// application by exact match and by date, marking rows by hand, and its totals after any sequence.

#include "RecordingFixture.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "prefs/Prefs.h"
#include "records/RecNumLookup.h"
#include "sales/payments/AppPayModel.h"
#include "transactions/engine/TransRecord.h"

#include <random>

using namespace txntest;

namespace {

constexpr int16_t kCustomer = 1;
constexpr int16_t kJob = 5; // a job of customer 1
constexpr int16_t kReceivables = 2;

// All dates fall in one month, so a smaller d is an older transaction.
DateType day(int d) {
    return DateType(int16_t(d), 3, 124);
}

// Tests record real invoices and credit memos, load them into pay with start, drive the model
// through its functions and compare payments in row order. The totals are checked by
// expectInvariants after each change of interest.
class AppPayModelTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // The preferences are one shared object, so a copy is kept and written back in TearDown;
        // otherwise a flag switched by one test would change the next.
        saved = *PrefGetPref();
        // With both flags off, marking a row neither spends the money left nor computes the amount
        // received. Tests that need either switch it on themselves.
        PrefGetPref()->setAutoApply(false);
        PrefGetPref()->setAutoCalculatePayments(false);
        // A job of the first customer; the lists are read again to know it.
        store::Context& c = *doc->managedObjectContext();
        store::ObjectPtr job = c.insert(QStringLiteral("names"));
        job->setValue(u"recNum", kJob);
        job->setValue(u"type", 0);
        job->setValue(u"name", QStringLiteral("N1:Job"));
        job->setValue(u"subLevel", 1);
        job->setToOne(u"parentMO", RecNumToObject(QStringLiteral("names"), c, kCustomer));
        ASSERT_TRUE(c.save());
        FreeEdlistsForDocument(EdListDocumentTable());
        ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
        // The connection is replaced once the lists are rebuilt, so that the tests work on one
        // opened after the job existed.
        edit = store::TFCoreDataAccessHelper::newEditConnection();
    }
    void TearDown() override {
        // pay may share ownership of an opened edit buffer, so it is emptied before the base takes
        // its own state down.
        pay = AppPay();
        *PrefGetPref() = saved;
        RecordingTest::TearDown();
    }
    // Returns the recorded transaction's number. The result is checked while still signed, since a
    // negative failure code would turn into a large number when cast.
    uint32_t record(int16_t view, const std::vector<LineSpec>& lines, DateType date) {
        auto e = buffer(view, lines, date);
        const int32_t master = RecordTrans(*edit, *e, false);
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    // Two balancing lines: receivables go up by the amount and account 3 takes the opposite. A
    // credit memo has the same lines with the signs turned.
    uint32_t invoice(int64_t cents, int d, int16_t name = kCustomer) {
        return record(4, {{kReceivables, cents, name}, {3, -cents, name}}, day(d));
    }
    uint32_t creditMemo(int64_t cents, int d, int16_t name = kCustomer) {
        return record(6, {{kReceivables, -cents, name}, {3, cents, name}}, day(d));
    }
    // A new payment of the customer, its lists built.
    void start(int64_t received = 0) {
        // The customer and the receivables account are set before the lists are built, because the
        // lists depend on them. The money is entered afterwards, when there are rows for it; 0
        // leaves the amount as AppPayInit set it.
        AppPayInit(pay);
        pay.isNew = true;
        pay.name = kCustomer;
        pay.accnt = kReceivables;
        ASSERT_TRUE(AppPayInitList(pay, *edit));
        if (received)
            AppPaySetAmountReceived(pay, Money(received));
    }
    std::vector<int64_t> payments() const {
        std::vector<int64_t> out;
        for (const AppPayInvoiceRow& r : pay.invoices)
            out.push_back(cents(r.payment));
        return out;
    }
    // Rounds instead of truncating, since 0.29 times 100 is slightly below 29 in a double and
    // would otherwise come out as 28.
    static int64_t cents(const BalType& b) { return int64_t(std::llround(Bal2Double(b) * 100)); }
    // Recomputes the totals from the rows and compares them with those the model keeps. With 1000
    // received, 2500 in credits and credits applied, toApply is 3500; payments of 1000, 2000 and
    // 500 then leave 0 unapplied.
    void expectInvariants(const char* when) {
        BalType sumPay = Money(0), sumDue = Money(0);
        for (const AppPayInvoiceRow& r : pay.invoices) {
            sumPay = sumPay + r.payment;
            sumDue = sumDue + r.amountDue;
            // A row with a payment must be marked. The reverse is not required: a marked row may
            // have a payment of zero, for instance when no money was left.
            EXPECT_EQ(r.paid || IsZero(r.payment), true) << when << ": a paid row is marked";
        }
        const BalType toApply = pay.applyCredits ? pay.amountRecvd + pay.existingCred : pay.amountRecvd;
        EXPECT_EQ(cents(pay.toApply), cents(toApply)) << when;
        EXPECT_EQ(cents(pay.totPayments), cents(sumPay)) << when;
        EXPECT_EQ(cents(pay.unapplied), cents(pay.toApply - pay.totPayments)) << when;
        EXPECT_EQ(cents(pay.totBalance), cents(sumDue)) << when;
    }

    Prefs saved;
    AppPay pay;
    // Declared before the scope that takes its address, so it is also destroyed after it.
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scopedAlerts{&alerts};
};

TEST_F(AppPayModelTest, ListsTheCustomersOpenChargesOldestFirstAndItsOwnCredits) {
    // Recorded before the older one, so the expected order can only come from the dates.
    const uint32_t later = invoice(5000, 9);
    // A job's invoice is listed under its parent customer, while a job's credit further down is
    // left out. So totBalance is 5000 plus 3000, and existingCred is 1500 without the 900.
    const uint32_t older = invoice(3000, 2, kJob);
    invoice(7000, 4, 2); // another customer's
    creditMemo(1500, 3);
    creditMemo(900, 3, kJob); // a job's credit is not the customer's
    start();
    ASSERT_EQ(pay.invoices.size(), 2u);
    EXPECT_EQ(pay.invoices[0].invoiceMaster, older);
    EXPECT_EQ(pay.invoices[0].name, kJob);
    EXPECT_EQ(pay.invoices[1].invoiceMaster, later);
    EXPECT_EQ(cents(pay.invoices[1].amountDue), 5000);
    EXPECT_EQ(cents(pay.invoices[1].invoiceTotal), 5000);
    EXPECT_EQ(pay.invoices[1].date, day(9));
    EXPECT_EQ(cents(pay.totBalance), 8000);
    ASSERT_EQ(pay.credits.size(), 1u);
    EXPECT_EQ(cents(pay.existingCred), 1500);
    EXPECT_FALSE(AnyInvoicePaid(pay));

    // No customer: nothing listed. A deaf model builds nothing.
    pay.name = 0;
    ASSERT_TRUE(AppPayInitList(pay, *edit));
    EXPECT_TRUE(pay.invoices.empty());
    pay.deaf = true;
    EXPECT_FALSE(AppPayInitList(pay, *edit));
}

// Amounts are in cents. The payments are listed in row order, which is by date and can differ from
// the order in which the invoices are given.
struct AutoCase {
    const char* what;
    std::vector<std::pair<int64_t, int>> invoices; // amount, day
    int64_t received;
    std::vector<int64_t> payments;
    int64_t unapplied;
};

class AppPayAutoTest : public AppPayModelTest, public ::testing::WithParamInterface<AutoCase> {};

TEST_P(AppPayAutoTest, SpreadsTheMoney) {
    const AutoCase& c = GetParam();
    for (auto [amount, d] : c.invoices)
        invoice(amount, d);
    start(c.received);
    // Called directly because the automatic preference is off in this fixture.
    AppPayAuto(pay);
    EXPECT_EQ(payments(), c.payments) << c.what;
    EXPECT_EQ(cents(pay.unapplied), c.unapplied) << c.what;
    expectInvariants(c.what);
    // Once money is applied, the button no longer offers automatic application but clearing.
    EXPECT_FALSE(pay.applyShowing);
}

// An invoice equal to the amount received wins over older ones: 4000 skips the 10000 of day 1.
// Without a match the money runs by date, so 3100 pays 1000 in full, puts 2100 on the 2500 and
// leaves nothing for the third.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppPayAutoTest,
    ::testing::Values(
        AutoCase{"equal to a later invoice pays only that one", {{10000, 1}, {4000, 5}}, 4000, {0, 4000}, 0},
        AutoCase{"of two equal invoices the first by date", {{4000, 6}, {4000, 2}}, 4000, {4000, 0}, 0},
        AutoCase{"more than everything leaves the rest", {{10000, 1}, {4000, 5}}, 20000, {10000, 4000}, 6000},
        AutoCase{"short goes to the oldest only", {{10000, 1}, {8000, 5}}, 3000, {3000, 0}, 0},
        AutoCase{"money in date order", {{1000, 1}, {2500, 2}, {3000, 3}}, 3100, {1000, 2100, 0}, 0}));

TEST_F(AppPayModelTest, CreditsGoToTheCustomersOwnRowsOnly) {
    invoice(3000, 1, kJob);
    invoice(2000, 2);
    invoice(4000, 3);
    creditMemo(2500, 1);
    start(1000);
    // Set before AppPayAuto, so that the credits are spread in the same pass as the money.
    pay.applyCredits = true;
    AppPayAuto(pay);
    // The money goes to the oldest (the job's); the credits to the customer's own rows.
    EXPECT_EQ(payments(), (std::vector<int64_t>{1000, 2000, 500}));
    EXPECT_EQ(cents(pay.invoices[0].creditApplied), 0);
    EXPECT_EQ(cents(pay.invoices[1].creditApplied), 2000);
    EXPECT_EQ(cents(pay.invoices[2].creditApplied), 500);
    expectInvariants("credits");
    // Turning credits off takes them back out.
    AppPaySetApplyCredits(pay, false);
    // The 2000 and 500 came from credits alone and vanish with them; the 1000 of money stays on
    // the job's row.
    EXPECT_EQ(payments(), (std::vector<int64_t>{1000, 0, 0}));
    expectInvariants("credits off");
}

TEST_F(AppPayModelTest, MarkingByHand) {
    invoice(3000, 1);
    invoice(2000, 2);
    start(1000);
    AppPayAuto(pay);
    ASSERT_TRUE(pay.invoices[0].paid);
    EXPECT_FALSE(pay.applyShowing);
    // Unmarking the last marked row offers automatic application again.
    HandleInvoiceSelect(pay, 0);
    EXPECT_FALSE(AnyInvoicePaid(pay));
    EXPECT_TRUE(pay.applyShowing);
    EXPECT_EQ(AppPayAutoApplyTitle(pay), GetIndNSString(kAppPayButtonTitles, kAppPayTitleAutoApply));
    expectInvariants("unmarked");
    // There are two rows, so index 7 must be ignored without touching the totals checked next.
    HandleInvoiceSelect(pay, 7); // past the rows: nothing
    // With automatic application a marked row takes the money left.
    PrefGetPref()->setAutoApply(true);
    // The whole 1000 is unapplied again after the unmarking, so it all goes to this row, which is
    // owed 2000 and ends up partly paid.
    HandleInvoiceSelect(pay, 1);
    EXPECT_EQ(payments(), (std::vector<int64_t>{0, 1000}));
    expectInvariants("marked");
    // More applied than received: the next mark is refused with its warning.
    pay.invoices[1].payment = Money(1500);
    AppPayUpdateUnapplied(pay);
    ASSERT_LT(cents(pay.unapplied), 0);
    HandleInvoiceSelect(pay, 0);
    EXPECT_FALSE(pay.invoices[0].paid);
    // Also shows that none of the earlier marks raised an alert.
    EXPECT_EQ(alerts.shown.size(), 1);
    // Clearing takes every payment off.
    AppPayAutoApplyButton(pay);
    EXPECT_TRUE(pay.applyShowing);
    EXPECT_EQ(payments(), (std::vector<int64_t>{0, 0}));
    expectInvariants("cleared");
}

// Here the amount received is a result, not an input: the due amounts of the marked rows less the
// credits used. The job's row adds 2000 and the customer's row 3000 less the 500 credit, which
// makes 4500.
TEST_F(AppPayModelTest, TheAmountFollowsTheMarksWhenComputed) {
    PrefGetPref()->setAutoCalculatePayments(true);
    invoice(3000, 1);
    invoice(2000, 2, kJob);
    creditMemo(500, 1);
    start();
    pay.applyCredits = true;
    HandleInvoiceSelect(pay, 1);
    EXPECT_EQ(cents(pay.amountRecvd), 2000) << "a job's row takes no credit";
    HandleInvoiceSelect(pay, 0);
    EXPECT_EQ(cents(pay.amountRecvd), 4500);
    EXPECT_EQ(cents(pay.invoices[0].creditApplied), 500);
    expectInvariants("computed");
}

// The rows the model spreads the money over are the rows the recording links; opened again, the
// recorded payment lists the invoice it closed with what it paid.
TEST_F(AppPayModelTest, ARecordedPaymentLinksItsRowsAndListsThemAgain) {
    const uint32_t older = invoice(2000, 1);
    const uint32_t later = invoice(3000, 5);
    start(3500);
    AppPayAuto(pay);
    ASSERT_EQ(payments(), (std::vector<int64_t>{2000, 1500}));
    // Recorded by hand with the total the model spread. The receivables line of -3500 is what
    // LinkAppPay then divides over the rows.
    const uint32_t payment = record(7, {{8, 3500, kCustomer}, {kReceivables, -3500, kCustomer}}, day(9));
    // The linking needs the opened payment in pay.edit, so this comes before LinkAppPay.
    pay.edit = std::shared_ptr<TEditType>(opened(payment));
    const BulkResult linked = LinkAppPay(*edit, pay);
    ASSERT_TRUE(linked.ok);
    ASSERT_EQ(linked.rows.size(), 2u);
    EXPECT_EQ(cents(linked.rows[0].linked), 2000);
    EXPECT_EQ(cents(linked.rows[1].linked), 1500);

    // Starts from an empty model, so the rows below come from the stored links and not from the
    // earlier spreading. Unlike start, it hands over the recorded payment.
    AppPayInit(pay);
    pay.name = kCustomer;
    pay.accnt = kReceivables;
    pay.edit = std::shared_ptr<TEditType>(opened(payment));
    ASSERT_TRUE(AppPayInitList(pay, *edit));
    ASSERT_EQ(pay.invoices.size(), 2u) << "the closed invoice comes back while its payment is edited";
    EXPECT_EQ(pay.invoices[0].invoiceMaster, older);
    EXPECT_EQ(pay.invoices[1].invoiceMaster, later);
    EXPECT_EQ(payments(), (std::vector<int64_t>{2000, 1500}));
    // The amounts due are those before this payment, 2000 and 3000, not the 0 and 1500 that remain
    // after it.
    EXPECT_EQ(cents(pay.invoices[0].amountDue), 2000);
    EXPECT_EQ(cents(pay.invoices[1].amountDue), 3000);
    EXPECT_TRUE(pay.invoices[0].paid && pay.invoices[1].paid);

    // A new payment of the customer sees only what is still open.
    start();
    ASSERT_EQ(pay.invoices.size(), 1u);
    // The invoice of 2000 is closed and gone; the one of 3000 still owes 1500.
    EXPECT_EQ(cents(pay.invoices[0].amountDue), 1500);
}

TEST_F(AppPayModelTest, TheTotalsHoldAfterAnySequence) {
    // Amounts run from 1000 to 4750 in steps of 750. The first and fourth invoices are the job's,
    // so rows that may take credits and rows that may not are mixed.
    for (int i = 0; i < 6; ++i)
        invoice(1000 + 750 * i, i + 1, i % 3 == 0 ? kJob : kCustomer);
    creditMemo(1200, 1);
    start();
    // A fixed seed repeats the same steps on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(78);
    for (int step = 0; step < 200; ++step) {
        switch (random() % 5) {
        case 0:
            // Six rows have the indexes 0 to 5, so 6 now and then tests a mark past the end.
            HandleInvoiceSelect(pay, random() % 7);
            break;
        case 1:
            AppPaySetAmountReceived(pay, Money(int64_t(random() % 900) * 10));
            break;
        case 2:
            AppPaySetApplyCredits(pay, !pay.applyCredits);
            break;
        case 3:
            // Changes no row by itself; it alters what later marks do.
            PrefGetPref()->setAutoApply(random() % 2 == 0);
            break;
        default:
            AppPayAutoApplyButton(pay);
            break;
        }
        expectInvariants(("step " + std::to_string(step)).c_str());
        // Stops at the first broken step, since the steps after it would only repeat the failure
        // and hide where it began.
        if (HasFailure())
            return;
    }
}

} // namespace
