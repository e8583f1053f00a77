// Applying payments, credits and bill payments in bulk and the import's receivable links, on a company
// file read back through a connection of its own; a row whose link cannot be stored is reported and
// keeps its amount.

#include "../RecordingFixture.h"

#include "store/Store.h"
#include "transactions/actions/BulkApply.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransRecord.h"

using namespace txntest;

namespace {

class BulkApplyTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // Fills the empty table of the recording services with the types that the setup stored for
        // accounts 1 to 10, so the engine's answers match the file.
        rec.accountTypes = {{1, 0}, {2, 1},  {3, 10}, {4, 5},  {5, 13},
                            {6, 2}, {7, 12}, {8, 2},  {9, 11}, {10, 1}};
    }
    // Goes through RecordTrans with a filled buffer, unlike the store helper, which writes the
    // records directly and leaves balances alone. A result of 0 or less counts as a failure.
    uint32_t record(int16_t view, const std::vector<LineSpec>& lines, DateType date = DateType(10, 4, 124)) {
        auto e = buffer(view, lines, date);
        const int32_t master = RecordTrans(*edit, *e, false);
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    uint32_t invoice(int64_t cents, int16_t name = 1, DateType date = DateType(10, 4, 124)) {
        return record(4, {{2, cents, name}, {3, -cents, name}}, date);
    }
    // The open balance of a transaction's source line as another connection reads it.
    BalType open(uint32_t master) {
        TransType t;
        auto fresh = freshConnection();
        EXPECT_EQ(ReadTrans(*fresh, master, t, false), 1);
        // The absolute value lets invoices, credits and payments be compared with plain positive
        // amounts, although their source lines differ in sign.
        return BalAbs(OpenTargetBalance(t, 0));
    }
    // The line's own number is known only after recording, so the transaction is read back to find
    // it. The payment is the amount to apply to this row, which may be less than the invoice.
    AppPayInvoiceRow row(uint32_t master, int64_t cents, int16_t name = 1) {
        TransType t;
        EXPECT_EQ(ReadTrans(*edit, master, t, false), 1);
        AppPayInvoiceRow r;
        r.invoiceLine = own(t, 0);
        r.invoiceMaster = master;
        r.name = name;
        r.payment = Money(cents);
        return r;
    }
    // The model belongs to customer 1, so a row built with another name stands for somebody else's
    // invoice. The payment is read back into an edit buffer that the model then shares.
    AppPay model(uint32_t payment, std::vector<AppPayInvoiceRow> rows) {
        AppPay m;
        m.isDirty = true;
        m.invoices = std::move(rows);
        m.edit = std::shared_ptr<TEditType>(opened(payment));
        m.name = 1;
        return m;
    }
    // Adds the credit memo's source line with the amount to use. existingCred is overwritten, not
    // added to, so it fits a model with a single credit.
    void useCredit(AppPay& m, uint32_t creditMemo, int64_t cents) {
        TransType t;
        ASSERT_EQ(ReadTrans(*edit, creditMemo, t, false), 1);
        m.credits.push_back({own(t, 0), creditMemo, Money(cents)});
        m.applyCredits = true;
        m.existingCred = Money(cents);
    }
    // The links between two transactions, by amount, as another connection reads them.
    std::vector<BalType> linksBetween(uint32_t from, uint32_t to) {
        auto fresh = freshConnection();
        std::shared_ptr<LinkList> links;
        ReadLinksTrans2Trans(*fresh, from, links, 0, kAllLinkTypes);
        std::vector<BalType> out;
        if (links) {
            // A link counts when either end is the other transaction, whichever side it was stored
            // from. The list is empty when the two are not linked.
            for (const auto& l : *links) {
                if (l->mOne == to || l->mTwo == to) {
                    out.push_back(BalAbs(l->amount->bal()));
                }
            }
        }
        return out;
    }
    void refuseLinksOf(uint32_t master) {
        store::Error error;
        const QByteArray n = QByteArray::number(master);
        // The trigger makes the store refuse a link record with this transaction at either end, so
        // the record and its mirror are both caught. The number is written into the text because
        // SQLite takes no bound parameters in a trigger. The name is fixed, so only one refusal
        // can be in place at a time.
        ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZLINKS WHEN NEW.ZMONE = " + n +
                                           " OR NEW.ZMTWO = " + n +
                                           " BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                       &error));
    }
    // Must follow refuseLinksOf, since dropping a trigger that does not exist is an error.
    void allowLinks() {
        store::Error error;
        ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    }
};

TEST_F(BulkApplyTest, CreditsGoFirstRowByRowThenThePayment) {
    const uint32_t inv1 = invoice(2000);
    const uint32_t inv2 = invoice(2500);
    const uint32_t credit = record(6, {{2, -3000, 1}, {3, 3000, 1}});
    const uint32_t payment = record(7, {{8, 1500, 1}, {2, -1500, 1}});
    AppPay m = model(payment, {row(inv1, 2000), row(inv2, 2500)});
    useCredit(m, credit, 3000);
    const BulkResult r = LinkAppPay(*edit, m);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].linked, Money(2000));
    EXPECT_EQ(r.rows[1].linked, Money(2500));
    // The amounts in the model go down as links are stored, so a row paid in full ends at zero.
    EXPECT_TRUE(IsZero(m.invoices[0].payment) && IsZero(m.invoices[1].payment));
    EXPECT_EQ(linksBetween(credit, inv1), (std::vector<BalType>{Money(2000)}));
    EXPECT_EQ(linksBetween(credit, inv2), (std::vector<BalType>{Money(1000)}));
    EXPECT_EQ(linksBetween(payment, inv2), (std::vector<BalType>{Money(1500)}));
    EXPECT_TRUE(linksBetween(payment, inv1).empty());
    for (uint32_t t : {inv1, inv2, credit, payment}) {
        EXPECT_TRUE(IsZero(open(t))) << t;
    }
}

// The first row belongs to name 2 while the model is for name 1, so it is passed over and keeps
// its 10.00. The credit then pays the second row's 20.00 and has 10.00 left, both in the file and
// in the model.
TEST_F(BulkApplyTest, AnotherCustomersRowGetsNeitherCreditsNorThePayment) {
    const uint32_t other = invoice(1000, 2);
    const uint32_t inv1 = invoice(2000);
    const uint32_t credit = record(6, {{2, -3000, 1}, {3, 3000, 1}});
    const uint32_t payment = record(7, {{8, 1000, 1}, {2, -1000, 1}});
    AppPay m = model(payment, {row(other, 1000, 2), row(inv1, 2000)});
    useCredit(m, credit, 3000);
    const BulkResult r = LinkAppPay(*edit, m);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(IsZero(r.rows[0].linked));
    EXPECT_EQ(m.invoices[0].payment, Money(1000));
    EXPECT_EQ(r.rows[1].linked, Money(2000));
    EXPECT_EQ(open(other), Money(1000));
    EXPECT_EQ(open(credit), Money(1000));
    EXPECT_EQ(m.credits[0].amount, Money(1000));
}

// Rows succeed or fail one by one: the first takes 20.00 of the 45.00 payment, the refused second
// leaves 25.00 open on the payment as well as on the invoice.
TEST_F(BulkApplyTest, ARowWhoseLinkCannotBeStoredIsReportedAndKeepsItsAmount) {
    const uint32_t inv1 = invoice(2000);
    const uint32_t inv2 = invoice(2500);
    const uint32_t payment = record(7, {{8, 4500, 1}, {2, -4500, 1}});
    AppPay m = model(payment, {row(inv1, 2000), row(inv2, 2500)});
    refuseLinksOf(inv2);
    BulkResult r = LinkAppPay(*edit, m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.rows[0].stored);
    EXPECT_EQ(r.rows[0].linked, Money(2000));
    EXPECT_FALSE(r.rows[1].stored);
    EXPECT_TRUE(IsZero(r.rows[1].linked));
    EXPECT_EQ(m.invoices[1].payment, Money(2500));
    EXPECT_TRUE(IsZero(open(inv1)));
    EXPECT_EQ(open(inv2), Money(2500));
    EXPECT_EQ(open(payment), Money(2500));
    // Nothing of the failed row waits on the connection: applying again once the store takes it links
    // exactly what is left.
    allowLinks();
    // The first row's amount is already zero from the first run, so only the second is linked now.
    // One amount of 25.00 between payment and invoice shows that the failed attempt left no record
    // behind.
    r = LinkAppPay(*edit, m);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.rows[1].linked, Money(2500));
    EXPECT_TRUE(IsZero(open(inv2)));
    EXPECT_TRUE(IsZero(open(payment)));
    EXPECT_EQ(linksBetween(payment, inv2), (std::vector<BalType>{Money(2500)}));
}

// The payment alone is enough for the invoice, so the row ends up fully linked although the credit
// was refused.
TEST_F(BulkApplyTest, ACreditThatCannotBeLinkedEndsTheCreditsButNotThePayment) {
    const uint32_t inv1 = invoice(2000);
    const uint32_t credit = record(6, {{2, -3000, 1}, {3, 3000, 1}});
    const uint32_t payment = record(7, {{8, 2000, 1}, {2, -2000, 1}});
    AppPay m = model(payment, {row(inv1, 2000)});
    useCredit(m, credit, 3000);
    refuseLinksOf(credit);
    const BulkResult r = LinkAppPay(*edit, m);
    EXPECT_FALSE(r.ok);
    // stored and linked tell different things: the refused credit marks the row as not stored,
    // while linked still counts the 20.00 that the payment brought in. The credit keeps its whole
    // 30.00.
    EXPECT_FALSE(r.rows[0].stored);
    EXPECT_EQ(r.rows[0].linked, Money(2000));
    EXPECT_EQ(m.credits[0].amount, Money(3000));
    EXPECT_EQ(open(credit), Money(3000));
    EXPECT_TRUE(IsZero(open(inv1)));
    EXPECT_EQ(linksBetween(payment, inv1), (std::vector<BalType>{Money(2000)}));
    allowLinks();
}

TEST_F(BulkApplyTest, BillPaymentLinksOnlyTheRowsItPays) {
    std::vector<uint32_t> bills;
    for (int i = 0; i < 3; ++i) {
        bills.push_back(record(9, {{4, -1000, 3}, {5, 1000, 3}}));
    }
    const uint32_t check = record(14, {{1, -1000, 3}, {4, 1000, 3}});
    std::vector<PayBillRow> rows(3);
    // Only a negative amount counts as paid: -1000 links 10.00, while 0 and 500 link nothing and
    // leave their bills open at 10.00.
    const int64_t paid[] = {-1000, 0, 500};
    for (size_t i = 0; i < 3; ++i) {
        TransType b;
        ASSERT_EQ(ReadTrans(*edit, bills[i], b, false), 1);
        rows[i].master = bills[i];
        rows[i].sourceLine = own(b, 0);
        rows[i].amtPaid = Money(paid[i]);
    }
    TransType c;
    ASSERT_EQ(ReadTrans(*edit, check, c, false), 1);
    const BulkResult r = LinkBillPayment(*edit, rows, c, 0, rows.size());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.rows[0].linked, Money(1000));
    EXPECT_TRUE(IsZero(r.rows[1].linked) && IsZero(r.rows[2].linked));
    EXPECT_TRUE(IsZero(open(bills[0])));
    EXPECT_EQ(open(bills[1]), Money(1000));
    EXPECT_EQ(open(bills[2]), Money(1000));
    // The converted row must hold valid object identifiers for the bill's header and, one map
    // deeper, for the header's target.
    const QVariantMap dict = ConvertPayBillTableToDict(rows[0], *edit);
    EXPECT_TRUE(dict.value(QStringLiteral("masterMOID")).isValid());
    EXPECT_TRUE(
        dict.value(QStringLiteral("txHeader")).toMap().value(QStringLiteral("txHeaderTargetMOID")).isValid());
}

// The payment of 100.00 closes the older invoice with 50.00 and puts the other 50.00 on the newer
// one, leaving 20.00 of its 70.00 open.
TEST_F(BulkApplyTest, TheImportLinksTheOldestInvoiceFirst) {
    const uint32_t older = invoice(5000, 1, DateType(1, 4, 124));
    const uint32_t newer = invoice(7000, 1, DateType(5, 4, 124));
    const uint32_t payment = record(7, {{8, 10000, 1}, {2, -10000, 1}}, DateType(9, 4, 124));
    EXPECT_TRUE(CreateAllARLinks(*edit));
    EXPECT_TRUE(IsZero(open(older)));
    EXPECT_EQ(open(newer), Money(2000));
    EXPECT_TRUE(IsZero(open(payment)));
}

TEST_F(BulkApplyTest, ADiscountOnALineThatIsGoneIsLeftUnlinked) {
    const uint32_t payment = record(7, {{8, 1000, 1}, {2, -1000, 1}});
    TransType t;
    ASSERT_EQ(ReadTrans(*edit, payment, t, false), 1);
    TargWorkLong(t.targs[1]) = 999999;
    t.targs[1].workShort = 5;
    const int64_t links = linkCount();
    EXPECT_TRUE(LinkDiscountTrans(*edit, t, false));
    EXPECT_EQ(linkCount(), links);
}

} // namespace
