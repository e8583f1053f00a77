// Recording received payments on a company file: the lines by job and the overpayment, credits only,
// discounts and their marks, the grid's payment rules, and saves that fail storing nothing.

#include "../PaymentFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "records/ListRecords.h"
#include "sales/payments/PaymentDiscount.h"
#include "sales/payments/PaymentRecord.h"
#include "transactions/engine/DueDates.h"
#include "transactions/engine/TransRead.h"

using namespace paytest;

namespace {

// Runs payment entry from open invoices to stored records. A test stores invoices and credit memos
// through the fixture, calls start() to fill pay from the file, changes pay through the AppPay
// functions, and then checks either the entry state or what a save left behind. Invoices must be
// stored before start(), because the rows are read at that moment; calling start() again after a
// save shows the balances that remain. Warnings go to the alerts fake, which takes a queued answer
// and keeps the shown texts. Amounts are compared in cents.
class PaymentRecordTest : public PaymentTest {
protected:
    // The stored payment's lines as (account, name, cents).
    std::vector<std::tuple<int16_t, int16_t, int64_t>> storedLines(int32_t master) {
        // The transaction is read back over a fresh connection, so the result comes from the file
        // and not from objects the save left in memory.
        TransType t;
        EXPECT_EQ(ReadTrans(*freshConnection(), uint32_t(master), t, false), 1);
        std::vector<std::tuple<int16_t, int16_t, int64_t>> out;
        // lastTarg is the index of the last line, not a count, hence the inclusive bound; a value
        // of -1 would give an empty list.
        for (int16_t i = 0; i <= t.lastTarg; ++i)
            out.emplace_back(t.targs[size_t(i)].accnt, t.targs[size_t(i)].name,
                             cents(t.targs[size_t(i)].amount));
        return out;
    }
    int64_t masters() { return count(QStringLiteral("masters")); }
};

TEST_F(PaymentRecordTest, APaymentHasALinePerJobInJobOrderAndTheOverpaymentLast) {
    // The 6000 received covers 2000 for the job and 3000 for the customer, which leaves 1000
    // unapplied as the overpayment.
    invoice(2000, 3, kJob);
    invoice(3000, 4);
    start(6000);
    ASSERT_EQ(pay.invoices.size(), 2u);
    EXPECT_EQ(cents(pay.unapplied), 1000);
    // A new overpayment asks first; Cancel stops the save.
    alerts.answer(2);
    // The refused call must change nothing in pay: the second call shows the same text again and
    // this time lets the save go on.
    EXPECT_FALSE(AppPayWarnCreateCredit(pay));
    EXPECT_TRUE(AppPayWarnCreateCredit(pay));
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[0].informativeText + alerts.shown[0].message,
              alerts.shown[1].informativeText + alerts.shown[1].message);
    EXPECT_TRUE(
        (alerts.shown[0].informativeText + alerts.shown[0].message).contains(QStringLiteral("credit")));

    ASSERT_TRUE(AppPayValidate(pay));
    int32_t master = 0;
    ASSERT_EQ(AppPaySave(pay, *edit, &master), 0);
    ASSERT_GT(master, 0);
    using L = std::tuple<int16_t, int16_t, int64_t>;
    // The deposit line holds all the money and the receivable lines balance it: 6000 - 3000 - 2000
    // - 1000 = 0. The customer comes before the job although the job's invoice is older, and the
    // overpayment keeps its own line instead of joining the customer's 3000.
    EXPECT_EQ(storedLines(master),
              (std::vector<L>{L{kUndeposited, kCustomer, 6000}, L{kReceivables, kCustomer, -3000},
                              L{kReceivables, kJob, -2000}, L{kReceivables, kCustomer, -1000}}));
    // The ZMONE < ZMTWO condition takes a pair of records in one direction only, so a link kept
    // both ways counts once: two paid invoices, two links.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 4 AND ZMONE < ZMTWO;")),
              QStringLiteral("2"));
    // Both invoices are paid; the customer keeps 10.00 of credit.
    start();
    EXPECT_TRUE(pay.invoices.empty());
    EXPECT_EQ(cents(pay.existingCred), 1000);

    // A recorded payment does not ask again.
    pay.isNew = false;
    // The 1.00 left unapplied would raise the question on a new payment, so the silence below
    // comes from isNew alone.
    pay.amountRecvd = Money(100);
    pay.unapplied = Money(100);
    alerts.shown.clear();
    EXPECT_TRUE(AppPayWarnCreateCredit(pay));
    EXPECT_TRUE(alerts.shown.isEmpty());
}

// A new payment's rows read once from the customer's open lines are those its transaction lists give:
// charges of the customer and its job with terms, numbers and a part paid, and credits of its own only.
TEST_F(PaymentRecordTest, TheRowsReadOnceAreTheListedRows) {
    // Built by hand instead of through invoice(), because the terms and the document number have
    // to be in the buffer before it is recorded.
    auto termed = buffer(4, {{kReceivables, 10000, kCustomer}, {3, -10000, kCustomer}}, day(3));
    termed->newT->terms = 1;
    termed->newT->targs[0].document = QStringLiteral("INV-7");
    ASSERT_GT(RecordTrans(*edit, *termed, false), 0);
    invoice(5000, 4, kJob);
    // Belongs to another customer, so it must appear in neither reading.
    invoice(7000, 2, 2);
    invoice(3000, 1);
    creditMemo(1500, 3);
    creditMemo(900, 5, kJob);
    start(4000); // the oldest invoice paid, the next one in part
    // The 4000 pays the 3000 of day 1 in full and puts 1000 on the 10000 of day 3, which leaves
    // the 9000 checked below.
    ASSERT_EQ(AppPaySave(pay, *edit), 0);
    invoice(2500, 1); // recorded after the others, dated before them
    // Flattens rows, credits and the credit total into one text, so that two readings are compared
    // field by field in a single check and a failure prints them whole.
    const auto rowsOf = [&] {
        QStringList out;
        for (const AppPayInvoiceRow& r : pay.invoices)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(r.invoiceLine)
                       .arg(r.invoiceMaster)
                       .arg(r.name)
                       .arg(r.date.Get())
                       .arg(r.transType, r.doc)
                       .arg(cents(r.invoiceTotal))
                       .arg(cents(r.amountDue))
                       .arg(QStringLiteral("%1/%2/%3/%4")
                                .arg(r.terms)
                                .arg(r.discDate.Get())
                                .arg(r.discAccnt)
                                .arg(r.view));
        for (const AppPayCreditRow& r : pay.credits)
            out << QStringLiteral("credit %1 %2 %3")
                       .arg(r.creditLine)
                       .arg(r.creditMaster)
                       .arg(cents(r.amount));
        out << QStringLiteral("credit %1").arg(cents(pay.existingCred));
        return out.join(u'\n').toStdString();
    };
    start();
    const std::string read = rowsOf();
    // The open rows in date order are 2500 of day 1, 9000 left of day 3 and the job's 5000 of day
    // 4, so index 1 is the invoice paid in part.
    ASSERT_EQ(pay.invoices.size(), 3u) << read;
    EXPECT_EQ(cents(pay.invoices[1].amountDue), 9000) << read;
    EXPECT_EQ(pay.invoices[1].doc, QStringLiteral("INV-7"));
    // Fills the same pay again from the transaction lists; the text taken before this call is the
    // only copy of the first reading.
    ASSERT_TRUE(AppPayInitList(pay, *edit, true));
    EXPECT_EQ(read, rowsOf());
}

TEST_F(PaymentRecordTest, CreditsOnlyMakeLinksAndNoTransaction) {
    const uint32_t inv = invoice(4000, 3);
    creditMemo(1500, 2);
    // No amount is received, so whatever reaches the invoice can come only from the credit.
    start();
    AppPaySetApplyCredits(pay, true);
    ASSERT_EQ(cents(pay.invoices[0].payment), 1500);
    const int64_t before = masters();
    ASSERT_EQ(AppPaySave(pay, *edit), 0);
    // Without money there is nothing to deposit: the save stores links between records that
    // already exist, and the count of masters stays the same.
    EXPECT_EQ(masters(), before);
    EXPECT_NE(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 3;")), QStringLiteral("0"));
    start();
    ASSERT_EQ(pay.invoices.size(), 1u);
    EXPECT_EQ(pay.invoices[0].invoiceMaster, inv);
    // 4000 less the credit of 1500 leaves 2500 due, and the credit itself is used up.
    EXPECT_EQ(cents(pay.invoices[0].amountDue), 2500);
    EXPECT_EQ(cents(pay.existingCred), 0);
}

// A credit applied to an invoice pays part of it without money: the deposit line holds only the money.
TEST_F(PaymentRecordTest, AppliedCreditsAreNotCountedAsMoney) {
    invoice(4000, 3);
    creditMemo(1500, 2);
    // 2500 of money and 1500 of credit together make exactly the 4000 due, so a credit counted as
    // money would show up as a larger deposit or an overpayment.
    start(2500);
    AppPaySetApplyCredits(pay, true);
    ASSERT_EQ(pay.invoices.size(), 1u);
    EXPECT_EQ(cents(pay.invoices[0].creditApplied), 1500);
    ASSERT_TRUE(AppPayValidate(pay));
    int32_t master = 0;
    ASSERT_EQ(AppPaySave(pay, *edit, &master), 0);
    using L = std::tuple<int16_t, int16_t, int64_t>;
    // The receivables line is 2500 and not 4000; the other 1500 must not appear in the stored
    // payment.
    EXPECT_EQ(storedLines(master),
              (std::vector<L>{L{kUndeposited, kCustomer, 2500}, L{kReceivables, kCustomer, -2500}}));
    start();
    EXPECT_TRUE(pay.invoices.empty()) << "paid by the money and the credit together";
    EXPECT_EQ(cents(pay.existingCred), 0);
}

TEST_F(PaymentRecordTest, TheChecksBeforeSavingRefuseInTheirOrder) {
    invoice(2000, 3);
    // The starting payment is valid, with 500 more than the invoice needs, so a warning below is
    // due to the one change its case makes.
    start(2500);
    // Pairs one change with the warning expected and the dialog object it points to; object is 0
    // where no single field is at fault.
    struct Case {
        const char* what;
        std::function<void(AppPay&)> change;
        int16_t warning;
        int16_t object;
    } cases[] = {
        {"no customer", [](AppPay& p) { p.name = 0; }, kWarnPayNoCustomer, kAppPayCustomerObj},
        {"nothing to apply", [](AppPay& p) { p.toApply = Money(0); }, kWarnPayNothingToApply, 0},
        {"negative amount", [](AppPay& p) { p.amountRecvd = Money(-5); }, kWarnPayNegative,
         kAppPayAmountRecvdObj},
        {"payments above what is applied", [](AppPay& p) { p.totPayments = Money(3000); },
         kWarnPayOverApplied, kAppPayAmountRecvdObj},
        {"deposit without an account",
         [](AppPay& p) {
             // Both settings are needed: the account is demanded only for a payment that goes
             // straight to a deposit account.
             p.depositType = true;
             p.depositAccnt = 0;
         },
         kWarnPayNoDepositAccnt, kAppPayDepositAccntObj},
    };
    for (const Case& c : cases) {
        // The change is made on a copy, so one case cannot spoil the next and pay still passes the
        // check after the loop.
        AppPay copy = pay;
        c.change(copy);
        const AppPayProblem problem = AppPayCheck(copy);
        EXPECT_EQ(problem.warning, c.warning) << c.what;
        EXPECT_EQ(problem.object, c.object) << c.what;
    }
    EXPECT_EQ(AppPayCheck(pay).warning, 0);
    // A discount lets a payment of nothing through.
    AppPay discounted = pay;
    // toApply of 0 gave the nothing-to-apply warning above. totPayments is cleared with it,
    // because payments larger than toApply would be refused as over-applied.
    discounted.toApply = Money(0);
    discounted.totPayments = Money(0);
    discounted.hasDiscount = true;
    EXPECT_EQ(AppPayCheck(discounted).warning, 0);
    // The method kept for downloaded card transactions is refused, with the sheet's text.
    pay.payMethod = 4;
    store::Context& c = *doc->managedObjectContext();
    store::ObjectPtr m = c.insert(QStringLiteral("payMethods"));
    m->setValue(u"recNum", 4);
    m->setValue(u"name", QStringLiteral("Norvane Payment Solutions"));
    ASSERT_TRUE(c.save());
    // The method was inserted straight into the store after the lists had been built, so they are
    // freed and built again for number 4 to be found with its name.
    FreeEdlistsForDocument(EdListDocumentTable());
    ASSERT_NE(MakeEdListsForDocument(listStore.get()), nullptr);
    const int64_t before = masters();
    EXPECT_FALSE(AppPayValidate(pay));
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(
        (alerts.shown.back().message + alerts.shown.back().informativeText)
            .contains(QStringLiteral("can’t use the Norvane Payment Solutions payment method directly")));
    EXPECT_EQ(masters(), before);
}

TEST_F(PaymentRecordTest, TheGridRefusesNegativeTooLargeAndUnfundedPayments) {
    invoice(2000, 3);
    invoice(5000, 4);
    start(3000);
    // Auto-applied: 20.00 on the first, 10.00 on the second; nothing is left.
    ASSERT_EQ(cents(pay.invoices[0].payment), 2000);
    ASSERT_EQ(cents(pay.unapplied), 0);
    // A row may take its own payment plus what is unapplied. For row 1 that is 1000 + 0, so 1000
    // passes and 1001 does not. 2001 on row 0 breaks both limits and must be reported as above the
    // amount due, which fixes the order of the two checks.
    struct Case {
        size_t row;
        int64_t typed;
        int16_t warning;
    } cases[] = {{0, -1, kWarnPayNegative},
                 {0, 2001, kWarnPayRowAboveDue},
                 {1, 1001, kWarnPayRowAboveUnapplied},
                 {1, 1000, 0},
                 {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AppPayCheckRowPayment(pay, c.row, Money(c.typed)), c.warning) << c.row << " " << c.typed;
    // Lowering the row from 2000 to 500 returns 1500 to the unapplied money, and the row stays
    // marked as paid because its payment is not zero.
    AppPaySetRowPayment(pay, 0, Money(500));
    EXPECT_TRUE(pay.invoices[0].paid);
    EXPECT_EQ(cents(pay.unapplied), 1500);
    AppPaySetRowPayment(pay, 0, Money(0));
    EXPECT_FALSE(pay.invoices[0].paid);
    // Row 1 holds 1000 and the cleared row freed 2000, so 3000 is now exactly its limit.
    EXPECT_EQ(AppPayCheckRowPayment(pay, 1, Money(3000)), 0) << "the freed money may go to the second row";
}

TEST_F(PaymentRecordTest, DiscountsCancelExactlyCutThePaymentAndAreLinked) {
    const uint32_t inv = invoice(10000, 3);
    start(10000);
    // A reference into pay.invoices, so the effects of the discount calls show through it, while
    // the copy taken below keeps the old values.
    AppPayInvoiceRow& row = pay.invoices[0];
    ASSERT_EQ(cents(row.payment), 10000);
    const AppPayInvoiceRow before = row;
    // Cancelled: the row is exactly as before.
    EXPECT_FALSE(AppPayCalcDisc(pay, 0, [](APDiscData& d) {
        // The runner stands in for the discount dialog: it edits the data and returns the button.
        // Any edit, even one flagged as changed, must be dropped when the answer is not kAPDiscOK.
        d.discAmount = Money(300);
        d.changed = true;
        return int16_t(52);
    }));
    EXPECT_EQ(cents(row.amountDue), cents(before.amountDue));
    EXPECT_EQ(cents(row.payment), cents(before.payment));
    EXPECT_FALSE(pay.hasDiscount);
    // OK with 2.00 on account 5: the payment is cut to the new amount due.
    EXPECT_TRUE(AppPayCalcDisc(pay, 0, [](APDiscData& d) {
        EXPECT_EQ(cents(d.txBalance), 10000);
        d.discAmount = Money(200);
        d.discAccnt = 5;
        d.changed = true;
        return int16_t(kAPDiscOK);
    }));
    // 10000 - 200 = 9800 is now due. The payment of 10000 would exceed that, so it is cut to 9800
    // and the other 200 becomes unapplied.
    EXPECT_EQ(cents(row.amountDue), 9800);
    EXPECT_EQ(cents(row.payment), 9800);
    EXPECT_EQ(cents(pay.unapplied), 200);
    EXPECT_TRUE(pay.hasDiscount);
    EXPECT_EQ(row.discIndicator, GetIndNSString(kDiscMarks, 2).left(5));
    // Taking it again starts from the balance before the discount.
    EXPECT_TRUE(AppPayCalcDisc(pay, 0, [](APDiscData& d) {
                    // The row shows 9800, but the dialog gets 9800 + 200 = 10000 and the earlier
                    // 200 as its starting discount. Otherwise a second discount would be added on
                    // top of the first.
                    EXPECT_EQ(cents(d.txBalance), 10000);
                    EXPECT_EQ(cents(d.discAmount), 200);
                    return int16_t(52);
                }) == false);
    EXPECT_EQ(cents(row.amountDue), 9800);

    // The received amount is brought down to the discounted due, so nothing is left over and the
    // save has no overpayment line to store.
    AppPaySetAmountReceived(pay, Money(9800));
    ASSERT_EQ(cents(pay.invoices[0].payment), 9800);
    int32_t master = 0;
    ASSERT_EQ(AppPaySave(pay, *edit, &master), 0);
    // The discount and the payment are linked to the invoice under different types, 5 and 4, one
    // link of each.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 5 AND ZMONE < ZMTWO;")),
              QStringLiteral("1"));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 4 AND ZMONE < ZMTWO;")),
              QStringLiteral("1"));
    start();
    EXPECT_TRUE(pay.invoices.empty()) << "the invoice " << inv << " is paid in full";
}

TEST_F(PaymentRecordTest, OnlyInvoicesAndStatementChargesTakeDiscounts) {
    invoice(1000, 3);
    start(1000);
    int runs = 0;
    // Counts how often the dialog would open and then cancels, so the row stays the same between
    // the calls.
    const APDiscRunner run = [&runs](APDiscData&) {
        ++runs;
        return int16_t(52);
    };
    // The view is set directly on the row, because it alone decides whether a discount may be
    // taken: 25 opens the dialog, 6 gives the alert instead.
    pay.invoices[0].view = 25;
    AppPayCalcDisc(pay, 0, run);
    EXPECT_EQ(runs, 1);
    pay.invoices[0].view = 6;
    alerts.shown.clear();
    AppPayCalcDisc(pay, 0, run);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                    .contains(GetIndNSString(2000, kWarnPayDiscKind)));
    // No row: 2000/361.
    alerts.shown.clear();
    // With no row chosen the button has only its alert to show, so no runner is passed.
    AppPayDiscountButton(pay, std::nullopt, nullptr);
    ASSERT_EQ(alerts.shown.size(), 1);
}

TEST_F(PaymentRecordTest, ThePaymentDateMovesRowsInAndOutOfTheAvailableMark) {
    invoice(1000, 3);
    invoice(1000, 10);
    start(500);
    // The rows' discount dates as the terms give them.
    pay.invoices[0].terms = pay.invoices[1].terms = 1;
    // The two rows differ on purpose: the first has a date but no discount yet, the second already
    // carries a discount of 20 and must keep the taken mark on all the dates tried.
    pay.invoices[0].discDate = day(13);
    pay.invoices[1].discDate = day(20);
    pay.invoices[1].discount = Money(20);
    const QString avail = GetIndNSString(kDiscMarks, 1).left(5);
    const QString taken = GetIndNSString(kDiscMarks, 2).left(5);
    // An empty mark could not be told from the cleared one expected on day 14.
    ASSERT_FALSE(avail.isEmpty());
    struct Case {
        int date;
        QString first;
    } cases[] = {{12, avail}, {13, avail}, {14, QString()}, {2, avail}};
    // The discount date itself still counts: day 13 is available and day 14 is not. Day 2 comes
    // last to show that a cleared mark returns when the payment date moves back.
    for (const Case& c : cases) {
        pay.date = day(c.date);
        AppPayCheckDiscounts(pay);
        EXPECT_EQ(pay.invoices[0].discIndicator, c.first) << c.date;
        EXPECT_EQ(pay.invoices[1].discIndicator, taken) << c.date;
    }
}

// The entries are kept whole and nothing reaches the file.
TEST_F(PaymentRecordTest, ARecordingOrCommitFailureStoresNothingAndKeepsTheEntries) {
    invoice(2000, 3);
    // Makes a fresh entry, counts lines and links, and expects the save to return 3 with an alert,
    // the same counts and the same entry. It serves for a failure before anything is written and
    // for one during the write.
    const auto attempt = [&](const char* what) {
        start(2000);
        const int64_t lines = count(QStringLiteral("targs"));
        const int64_t links = linkCount();
        alerts.shown.clear();
        EXPECT_EQ(AppPaySave(pay, *edit), 3) << what;
        EXPECT_FALSE(alerts.shown.isEmpty()) << what;
        EXPECT_EQ(count(QStringLiteral("targs")), lines) << what;
        EXPECT_EQ(linkCount(), links) << what;
        EXPECT_EQ(cents(pay.amountRecvd), 2000) << what;
        ASSERT_EQ(pay.invoices.size(), 1u);
        EXPECT_EQ(cents(pay.invoices[0].payment), 2000) << what;
    };
    // No record number can be had: the payment cannot be recorded.
    TFCompanyFileDoc::setCurrentDoc(nullptr);
    attempt("recording refused");
    // The document must be current again, or the next attempt would stop at the missing record
    // number and never reach the trigger.
    TFCompanyFileDoc::setCurrentDoc(doc.get());

    store::Error error;
    // The trigger lets the payment be recorded in memory and fails the insert into ZMASTERS, so
    // lines or links written in the same save have to be rolled back.
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    attempt("commit refused");
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    // No start() comes before this save: it uses the entry left by the failed attempt, which shows
    // that the failure did no harm to it.
    EXPECT_EQ(AppPaySave(pay, *edit), 0) << "the kept entries save once the file takes them";
}

} // namespace
