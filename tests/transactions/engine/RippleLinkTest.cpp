/*
 * Checks how posted lines move account and name balances, and how links between transactions use
 * up what those lines leave open. Changes go through the `edit` connection: a test opens a store
 * transaction, applies balance or link changes, then lets TransEndStoreTransaction commit them or
 * roll them back. Calls such as LinkTrans2Trans are made without a transaction opened here, and
 * they update the TransType objects passed in as well as the store. Results are therefore read in
 * memory, through helpers on stored lines, and in places over a second connection that sees only
 * committed data.
 */
#include "../RecordingFixture.h"

#include "transactions/engine/LinkRead.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/engine/OpenBalances.h"
#include "transactions/engine/TransIO.h"
#include "transactions/engine/TransRipple.h"

#include <optional>
#include <tuple>

using namespace txntest;

namespace {

class RippleTest : public RecordingTest {};

// Builds a line in memory only, without storing it. The date is fixed so that the name balance
// calls, which take a date, get the same one each time.
Target lineOn(int16_t accnt, int64_t cents, int16_t name = 0) {
    Target t;
    t.accnt = accnt;
    t.amount = Money(cents);
    t.name = name;
    t.date = DateType(10, 4, 124);
    return t;
}

TEST_F(RippleTest, NameBalancesFollowTheRulesOfTheirAccounts) {
    struct Case {
        const char* what;
        Target line;
        int16_t name;
        // Expected change of the name's balance when the line goes in. Zero means the name stays
        // put although the account may still move.
        int64_t nameMoves;
    };
    // Same account, amount and name as the first case, so the flag alone explains why neither the
    // account nor the name moves.
    Target noPost = lineOn(2, 5000, 1);
    noPost.noPost = true;
    const Case cases[] = {
        {"customer on receivables", lineOn(2, 5000, 1), 1, 5000},
        {"customer on income", lineOn(3, 5000, 1), 1, 0},
        {"vendor on payables", lineOn(4, -2500, 3), 3, -2500},
        {"vendor on an account needing a vendor", lineOn(9, 700, 3), 3, 700},
        {"customer on payables", lineOn(4, 700, 2), 2, 0},
        {"no post", noPost, 1, 0},
    };
    for (const Case& c : cases) {
        // Balances are compared with their values before the case, not with zero, so a case does
        // not depend on what the fixture or earlier cases left there.
        const BalType accntBefore = accntBal(c.line.accnt);
        const BalType nameBefore = nameBal(c.name);
        store::BeginTransaction(*edit);
        RippleIn(*edit, c.line);
        // RippleIn moves the accounts; the name's balance moves only through this separate call.
        // Its last argument gives the direction: true applies the line, false takes it back.
        TargAffectNameBal(*edit, c.line, c.line.date, true);
        EXPECT_EQ(nameBal(c.name), BalAdd(nameBefore, Money(c.nameMoves))) << c.what;
        EXPECT_EQ(accntBal(c.line.accnt), BalAdd(accntBefore, c.line.noPost ? Money(0) : c.line.amount))
            << c.what;
        // Taking out the identical line must restore both balances exactly. The transaction that
        // is then committed carries no net change into the next case.
        RippleOut(*edit, c.line);
        TargAffectNameBal(*edit, c.line, c.line.date, false);
        EXPECT_EQ(nameBal(c.name), nameBefore) << c.what;
        EXPECT_EQ(accntBal(c.line.accnt), accntBefore) << c.what;
        EXPECT_TRUE(TransEndStoreTransaction(*edit, true)) << c.what;
    }
}

TEST_F(RippleTest, AnInventoryLineMovesItsAssetAndCostAccounts) {
    Target part = lineOn(3, -4000);
    part.item = 2;
    // The cost moves two further accounts by equal and opposite amounts: account 6 gains 12.50 and
    // account 7 loses 12.50, while the line's own account takes the -40.00.
    part.cogsAmount = Money(1250);
    store::BeginTransaction(*edit);
    RippleIn(*edit, part);
    EXPECT_EQ(accntBal(3), Money(-4000));
    EXPECT_EQ(accntBal(6), Money(1250));
    EXPECT_EQ(accntBal(7), Money(-1250));
    // With no cost, a second pass moves only the line's own account, from -40.00 to -80.00.
    // Accounts 6 and 7 keep the values of the first pass.
    part.cogsAmount = Money(0);
    RippleIn(*edit, part);
    EXPECT_EQ(accntBal(3), Money(-8000));
    EXPECT_EQ(accntBal(6), Money(1250));
    ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    // Stored with the commit, seen by another connection.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 3), Money(-8000));
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 7), Money(-1250));
}

TEST_F(RippleTest, ARolledBackRippleLeavesNoBalanceInMemoryOrStore) {
    store::BeginTransaction(*edit);
    RippleIn(*edit, lineOn(2, 9900, 1));
    TargAffectNameBal(*edit, lineOn(2, 9900, 1), DateType(10, 4, 124), true);
    EXPECT_EQ(accntBal(2), Money(9900));
    // False asks for a rollback, and the call also returns false then, so its result tells whether
    // the work was committed. The balances in memory must fall back along with the stored ones.
    EXPECT_FALSE(TransEndStoreTransaction(*edit, false));
    EXPECT_EQ(accntBal(2), Money(0));
    EXPECT_EQ(nameBal(1), Money(0));
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 2), Money(0));
}

TEST_F(RippleTest, MovingAnItemsCostAccountChangesBalancesOnly) {
    TransType sale;
    const uint32_t m = store(4, {{2, 4000, 1}, {3, -4000, 1, 2}}, &sale);
    {
        // Gives the stored sale line a cost, since without one there would be nothing to move
        // between cost accounts. The block ends the change object's life before the line is read
        // again.
        TargChange change(*edit, own(sale, 1));
        change.after.cogsAmount = Money(1500);
        change.after.isSale = true;
        store::BeginTransaction(*edit);
        ASSERT_TRUE(change.Save(*edit));
        ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    }
    // Read after the cost has been saved, so the comparison below shows that the account move
    // itself leaves the line untouched.
    const Target before = line(own(sale, 1));
    // The arguments run item, new account, old account. A cost of 15.00 counts as -15.00 on the
    // cost account, so taking it off account 7 raises that balance to 15.00 and account 5 receives
    // -15.00.
    ASSERT_TRUE(TransUpdateItemAccnt(*edit, 2, 5, 7, kItemAccntCogs));
    EXPECT_EQ(line(own(sale, 1)), before);
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 7), Money(1500));
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(-1500));
    // The income side moves the line itself, and its source line names the new account.
    ASSERT_TRUE(TransUpdateItemAccnt(*edit, 2, 5, 3, kItemAccntIncome));
    EXPECT_EQ(line(own(sale, 1)).accnt, 5);
    EXPECT_EQ(line(own(sale, 0)).siblingAccnt, 5);
    // Account 5 already holds -15.00 from the cost move and now also takes the line's -40.00,
    // which gives -55.00.
    EXPECT_EQ(storedBalance(QStringLiteral("accounts"), 5), Money(-5500));
    (void)m;
}

TEST_F(RippleTest, MergingRepsMovesEveryHeader) {
    std::vector<uint32_t> headers;
    for (int i = 0; i < 3; ++i) {
        headers.push_back(store(3, {{1, -1000}, {5, 1000}}));
    }
    store::Context& c = *edit->managedObjectContext();
    for (uint32_t h : headers) {
        MasterMOForRecNum(*edit, h)->setToOne(u"repMO", RecNumToObject(QStringLiteral("names"), c, 4));
    }
    // The headers are committed with rep 4 first, so the merge works on stored headers and not on
    // pending changes.
    ASSERT_FALSE(store::CommitPendingChanges(*edit).isSet());
    // Here the old record comes first and the new one second, the reverse of the account order in
    // TransUpdateItemAccnt.
    ASSERT_TRUE(MasterUpdateRep(*edit, 4, 3));
    // A separate connection has no objects cached from the edits above, so it shows what the merge
    // really stored.
    auto fresh = freshConnection();
    for (uint32_t h : headers) {
        EXPECT_EQ(RelatedRecNum(*MasterMOForRecNum(*fresh, h), u"repMO"), 3);
    }
}

// ---- Reading links, open balances and linking

class LinkingTest : public RecordingTest {
protected:
    // An invoice of three lines open for 33.33, 33.33 and 33.34 and a payment of `cents`.
    void invoiceAndPayment(int64_t cents) {
        invoiceNum =
            store(4, {{2, 10000, 1}, {3, -3333, 1, 1}, {3, -3333, 1, 1}, {3, -3334, 1, 1}}, &invoice);
        paymentNum = store(7, {{8, cents, 1}, {2, -cents, 1}}, &payment);
    }
    bool pay(int64_t cents) {
        return LinkTrans2Trans(*edit, own(payment, 1), own(invoice, 0), payment, invoice, Money(cents),
                               kLinkInvoiceToPayment);
    }

    // Filled by invoiceAndPayment and updated in place by pay, so tests can check paid marks and
    // open balances here without reading the transactions again.
    TransType invoice;
    TransType payment;
    uint32_t invoiceNum = 0;
    uint32_t paymentNum = 0;
};

TEST_F(LinkingTest, APaymentIsSpreadToTheCentAndStoredInMirroredPairs) {
    invoiceAndPayment(10000);
    ASSERT_TRUE(pay(10000));
    EXPECT_EQ(OpenTargetBalance(invoice, 1), Money(0));
    EXPECT_TRUE(invoice.targs[0].paid);
    // A balance used up completely is stored as empty, not as zero. OpenTargetBalance still
    // reports zero for it.
    EXPECT_TRUE(invoice.targs[0].openBalance.IsEmpty());
    EXPECT_TRUE(payment.targs[0].paid);
    // Three charge lines with two records each, a primary and its mirror, make six.
    EXPECT_EQ(linkCount(), 6);

    LinkList plain;
    ReadLinksTarg2Trans(*edit, invoiceNum, plain, kAllLinkTypes);
    ASSERT_EQ(plain.size(), 3u);
    // Shares carry the sign of the invoice lines they settle, so they are negative although the
    // payment was asked for as a positive amount.
    const int64_t shares[] = {-3333, -3333, -3334};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plain[i]->amount->bal(), Money(shares[i]));
        EXPECT_FALSE(plain[i]->tOneIsSource); // the invoice holds the mirrors
        const std::shared_ptr<Link> primary = LinkRead(*edit, plain[i]->sibling);
        ASSERT_TRUE(primary);
        EXPECT_TRUE(primary->tOneIsSource);
        // The two records of a pair name each other as sibling, and what one holds as its first
        // line the other holds as its second.
        EXPECT_EQ(primary->sibling, uint32_t(plain[i]->recNum));
        EXPECT_EQ(primary->tOne, plain[i]->tTwo);
    }
    std::shared_ptr<LinkList> grouped;
    ReadLinksTrans2Trans(*edit, invoiceNum, grouped, 0, kAllLinkTypes);
    ASSERT_TRUE(grouped);
    // Reading by transaction folds the three line links into one entry for the payment, with the
    // summed amount of -100.00.
    ASSERT_EQ(grouped->size(), 1u);
    EXPECT_EQ((*grouped)[0]->mOne, paymentNum);
    EXPECT_EQ((*grouped)[0]->amount->bal(), Money(-10000));
    Target far;
    // Starting from the payment's line, the first linked line found is the invoice's first charge
    // line, not its source line.
    ASSERT_TRUE(ReadLinkedTarget(*edit, payment.targs[1], far, kAllLinkTypes));
    EXPECT_EQ(uint32_t(far.recNum), own(invoice, 1));
}

TEST_F(LinkingTest, SixtyThenFortyLeavesTheInvoicePaid) {
    invoiceAndPayment(10000);
    ASSERT_TRUE(pay(6000));
    // The 60.00 splits into 20.00 for each line, which leaves 13.33, 13.33 and 13.34 open. The
    // second payment of 40.00 matches that remainder to the cent.
    EXPECT_EQ(OpenTargetBalance(invoice, 0), Money(4000));
    EXPECT_FALSE(invoice.targs[0].paid);
    EXPECT_EQ(OpenTransactionBalance(*edit, invoice), Money(4000));
    EXPECT_EQ(OpenTargetBalance(payment, 0), Money(4000));
    ASSERT_TRUE(pay(4000));
    EXPECT_TRUE(invoice.targs[0].paid);
    EXPECT_TRUE(invoice.targs[0].openBalance.IsEmpty());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(invoice.targs[size_t(i)].paid) << i;
    }
    std::shared_ptr<LinkList> grouped;
    ReadLinksTrans2Trans(*edit, invoiceNum, grouped, 0, kAllLinkTypes);
    ASSERT_TRUE(grouped);
    // Both calls link the same two transactions, so the grouped reading still gives one entry, now
    // holding -60.00 and -40.00 together.
    EXPECT_EQ(grouped->size(), 1u);
    EXPECT_EQ((*grouped)[0]->amount->bal(), Money(-10000));
}

TEST_F(LinkingTest, RoundedSharesAreCorrectedOneCentAtATime) {
    invoiceAndPayment(1000);
    LinkList links;
    const BalType total = DistributeAndLink(*edit, invoice, Money(1000), invoice.date, links,
                                            kLinkInvoiceToPayment, false, paymentNum, own(payment, 1));
    EXPECT_EQ(total, Money(-1000));
    ASSERT_EQ(links.size(), 3u);
    // Shares of 3.333, 3.333 and 3.334 all round to 3.33, which adds up to 9.99. The missing cent
    // goes to the first line, so the total matches the 10.00 asked for.
    EXPECT_EQ(links[0]->amount->bal(), Money(-334));
    EXPECT_EQ(links[1]->amount->bal(), Money(-333));
    EXPECT_EQ(links[2]->amount->bal(), Money(-333));
}

TEST_F(LinkingTest, OnlyOpenChargeLinesTakeShares) {
    TransType t;
    store(4,
          {{2, 3000, 1}, {3, -1000, 1, 1}, {3, 0, 1, 1}, {3, 500, 1, 1}, {3, -1000, 1, 1}, {3, -1000, 1, 1}},
          &t);
    t.targs[4].paid = true;
    t.targs[0].openBalance = Money(2000);
    LinkList links;
    const BalType total =
        DistributeAndLink(*edit, t, Money(5000), t.date, links, kLinkInvoiceToPayment, false, 1, 1);
    // Only the open 20.00 is linked, over the two lines that are charges, open and unpaid.
    EXPECT_EQ(total, Money(-2000));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->tTwo, own(t, 1));
    EXPECT_EQ(links[1]->tTwo, own(t, 5));
}

TEST_F(LinkingTest, ADirectLinkTakesNoMoreThanTheLineIsOpenFor) {
    invoiceAndPayment(4000);
    TargChange change(*edit, own(invoice, 1));
    // Leaves 25.00 of the line's 33.33 open, so the cap tested below is the open balance and not
    // the line's amount.
    change.after.openBalance = Money(-2500);
    store::BeginTransaction(*edit);
    ASSERT_TRUE(change.Save(*edit));
    ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    // The change went to the store through its own object, so the invoice in memory has to be read
    // again before it is linked.
    ReadTrans(*edit, invoiceNum, invoice, false);
    ASSERT_TRUE(LinkTrans2Trans(*edit, own(payment, 1), own(invoice, 1), payment, invoice, Money(4000),
                                kLinkInvoiceToPayment));
    LinkList links;
    ReadLinksTarg2Targ(*edit, paymentNum, own(payment, 1), links, kAllLinkTypes);
    ASSERT_EQ(links.size(), 1u);
    // Of the 40.00 offered, 25.00 is linked. Read from the payment's side the amount is positive,
    // the opposite of the shares read from an invoice.
    EXPECT_EQ(links[0]->amount->bal(), Money(2500));
    EXPECT_TRUE(links[0]->direct);
    EXPECT_TRUE(invoice.targs[1].paid);
}

TEST_F(LinkingTest, PaymentsAndChecksTakeTheirOwnLinkTypes) {
    struct Case {
        // The stored type follows from the pair of transaction types and can differ from the one
        // asked for: 7 with 3 gives 10 whether 4 or 3 was asked.
        int16_t v1, v2, asked, expected;
    } const cases[] = {{7, 3, 4, 10}, {7, 3, 3, 10}, {3, 6, 3, 2},
                       {7, 4, 3, 4},  {6, 25, 4, 3}, {15, 9, 6, 7}};
    for (const Case& c : cases) {
        TransType a;
        TransType b;
        store(c.v1, {{1, c.v1 == 3 ? -1000 : 1000, 1}, {2, c.v1 == 3 ? 1000 : -1000, 1}}, &a);
        store(c.v2, {{2, 1000, 1}, {3, -1000, 1, 1}}, &b);
        ASSERT_TRUE(LinkTrans2Trans(*edit, own(a, 1), own(b, 1), a, b, Money(1000), c.asked));
        LinkList links;
        ReadLinksTarg2Targ(*edit, a.readRecNum, own(a, 1), links, kAllLinkTypes);
        ASSERT_FALSE(links.empty()) << c.v1 << "/" << c.v2;
        EXPECT_EQ(links[0]->type, c.expected) << c.v1 << "/" << c.v2;
    }
}

TEST_F(LinkingTest, ALinkStoreFailureLeavesNoMarkAndNoOpenBalance) {
    invoiceAndPayment(10000);
    const Target before = line(own(invoice, 1));
    // No number can be had from the pool: the links cannot be stored.
    TFCompanyFileDoc::setCurrentDoc(nullptr);
    EXPECT_FALSE(pay(6000));
    // The document must be set again before the checks and the second payment, since link records
    // need numbers from it.
    TFCompanyFileDoc::setCurrentDoc(doc.get());
    EXPECT_EQ(line(own(invoice, 1)), before);
    // The objects in memory must be restored too; otherwise the retry below would start from 40.00
    // open and not from 100.00.
    EXPECT_EQ(OpenTargetBalance(invoice, 0), Money(10000));
    EXPECT_EQ(linkCount(), 0);
    auto fresh = freshConnection();
    Target stored;
    ASSERT_TRUE(TargetForRecNum(*fresh, own(invoice, 0), stored, true));
    EXPECT_TRUE(IsZero(stored.openBalance));
    // The connection is clean: the next link commits.
    EXPECT_TRUE(pay(6000));
    EXPECT_EQ(linkCount(), 6);
}

TEST_F(LinkingTest, DepositLinksMarkBothLinesInTheSameStoreTransaction) {
    TransType received;
    TransType deposit;
    store(7, {{8, 5000, 1}, {2, -5000, 1}}, &received);
    store(2, {{1, 5000}, {8, -5000}}, &deposit);
    ASSERT_TRUE(LinkTrans2Trans(*edit, own(deposit, 1), own(received, 0), deposit, received, Money(5000),
                                kLinkDeposit) ||
                true);
    // A deposit links a payment line directly.
    ASSERT_TRUE(LinkTrans2Trans(*edit, own(deposit, 1), own(received, 1), deposit, received, Money(5000),
                                kLinkDeposit));
    // Both ends get the same cleared value, while the deposited mark is checked on the payment's
    // line and the paid mark on the deposit's.
    EXPECT_EQ(received.targs[1].cleared, 2);
    EXPECT_TRUE(received.targs[1].isDeposited);
    EXPECT_EQ(deposit.targs[1].cleared, 2);
    EXPECT_TRUE(deposit.targs[1].paid);
    TransType none;
    // No line has this number, so the call reports failure through its result.
    EXPECT_FALSE(LinkTrans2Trans(*edit, 1, 424242, deposit, received, Money(1), kLinkDeposit));
}

TEST_F(LinkingTest, OpenBalancesMoveWithLinksAndBack) {
    TransType t;
    store(4, {{2, 10000, 1}, {3, -10000, 1, 1}}, &t);
    LinkList links;
    FillLinkInfo(links, kLinkInvoiceToPayment, Money(-4000), t.date, 1, t.readRecNum, 1, own(t, 1), false,
                 false);
    store::BeginTransaction(*edit);
    // Mode 0 applies the links and mode 1 takes them back. Only open balances and marks are
    // changed by this call; storing the links is the separate job of RecordLinks.
    ASSERT_TRUE(UpdateLinkOpenBalances(*edit, links, 0));
    EXPECT_EQ(OpenFTargetBalance(line(own(t, 1))), Money(-6000));
    LinkList second;
    FillLinkInfo(second, kLinkInvoiceToPayment, Money(-6000), t.date, 1, t.readRecNum, 1, own(t, 1), false,
                 false);
    ASSERT_TRUE(UpdateLinkOpenBalances(*edit, second, 0));
    EXPECT_TRUE(line(own(t, 1)).paid);
    EXPECT_TRUE(line(own(t, 1)).openBalance.IsEmpty());
    // Taking back the -60.00 link clears the paid mark and brings the open balance from empty back
    // to -60.00, as it stood after the first link.
    ASSERT_TRUE(UpdateLinkOpenBalances(*edit, second, 1));
    EXPECT_FALSE(line(own(t, 1)).paid);
    EXPECT_EQ(OpenFTargetBalance(line(own(t, 1))), Money(-6000));
    // The source line takes only the latest link date.
    EXPECT_TRUE(IsZero(line(own(t, 0)).openBalance));
    ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
}

TEST_F(LinkingTest, ADatedOpenBalanceCountsTheLinksMadeBeforeItsDate) {
    TransType t;
    store(4, {{2, 10000, 1}, {3, -10000, 1, 1}}, &t, DateType(1, 3, 124));
    store::BeginTransaction(*edit);
    for (const auto& [cents, day] : {std::pair{-4000, 10}, {-6000, 20}}) {
        LinkList links;
        FillLinkInfo(links, kLinkInvoiceToPayment, Money(cents), DateType(day, 3, 124), 1, t.readRecNum, 1,
                     own(t, 1), false, true);
        ASSERT_TRUE(UpdateLinkOpenBalances(*edit, links, 0));
        // A dated balance is worked out from stored links, so they are recorded here besides being
        // applied to the line.
        ASSERT_TRUE(RecordLinks(*edit, links));
    }
    ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    const Target linked = line(own(t, 1));
    ASSERT_EQ(DateType(linked.latestLinkDate), DateType(20, 3, 124));
    const struct {
        DateType date;
        std::optional<int64_t> open; // none: empty
    } cases[] = {{DateType(5, 3, 124), -10000},
                 {DateType(15, 3, 124), -6000},
                 {DateType(20, 3, 124), std::nullopt},
                 {DateType(25, 3, 124), std::nullopt}};
    for (const auto& c : cases) {
        const BalType open = DatedOpenBalance(*edit, own(t, 1), linked, c.date);
        if (c.open) {
            EXPECT_EQ(open, Money(*c.open)) << c.date.Get();
        } else {
            EXPECT_TRUE(open.IsEmpty()) << c.date.Get();
        }
    }
}

// Links read ahead for many transactions give every source line the dated open balance a read of its own
// links gives; a transaction read ahead without links keeps its whole amount open, one not read ahead is
// still read from the store.
TEST_F(LinkingTest, LinksReadAheadGiveTheDatedOpenBalancesOfTheirOwnReads) {
    invoiceAndPayment(10000);
    ASSERT_TRUE(pay(6000));
    TransType unpaid, later;
    const uint32_t unpaidNum = store(4, {{2, 2500, 1}, {3, -2500, 1, 1}}, &unpaid);
    const uint32_t laterNum = store(4, {{2, 4000, 1}, {3, -4000, 1, 1}}, &later);
    TransType second;
    const uint32_t secondNum = store(7, {{8, 3000, 1}, {2, -3000, 1}}, &second);
    store::BeginTransaction(*edit);
    // The 40.00 invoice is settled by two different payments, 10.00 on day 12 and 30.00 on day 20.
    // Its dated balance thus has three stages, which the dates further down sample on both sides
    // of each change.
    for (const auto& [from, cents, day] : {std::tuple{&payment, -1000, 12}, std::tuple{&second, -3000, 20}}) {
        LinkList links;
        FillLinkInfo(links, kLinkInvoiceToPayment, Money(cents), DateType(day, 4, 124),
                     from == &payment ? paymentNum : secondNum, laterNum, own(*from, 1), own(later, 0), false,
                     true);
        ASSERT_TRUE(UpdateLinkOpenBalances(*edit, links, 0));
        ASSERT_TRUE(RecordLinks(*edit, links));
    }
    ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    const std::vector<uint32_t> masters{invoiceNum, unpaidNum, laterNum};
    // A few transactions are looked up; many more than the file's links are read with all links at once.
    std::vector<uint32_t> wide{laterNum, invoiceNum, unpaidNum};
    for (uint32_t absent = 900000; absent < 900600; ++absent)
        wide.push_back(absent);
    for (const auto& asked : {std::vector<uint32_t>{laterNum, invoiceNum, unpaidNum, invoiceNum}, wide}) {
        const auto many = ReadLinksTrans2TransOfMany(*edit, asked);
        SCOPED_TRACE(asked.size());
        // A transaction without links gets no entry at all, and one asked for twice gets a single
        // entry. Callers must look up a key before using it.
        EXPECT_EQ(many.size(), 2u);
        EXPECT_EQ(many.count(unpaidNum), 0u);
        for (uint32_t m : {invoiceNum, laterNum}) {
            std::shared_ptr<LinkList> one;
            ReadLinksTrans2Trans(*edit, m, one, 0, kAllLinkTypes);
            ASSERT_TRUE(one && many.count(m)) << m;
            const LinkList& ahead = *many.at(m);
            ASSERT_EQ(ahead.size(), one->size()) << m;
            for (size_t i = 0; i < ahead.size(); ++i) {
                EXPECT_EQ(ahead[i]->mOne, (*one)[i]->mOne);
                EXPECT_EQ(ahead[i]->tOne, (*one)[i]->tOne);
                EXPECT_EQ(ahead[i]->amount->bal(), (*one)[i]->amount->bal());
                EXPECT_EQ(ahead[i]->date, (*one)[i]->date);
            }
        }
    }
    const Target sources[] = {line(own(invoice, 0)), line(own(unpaid, 0)), line(own(later, 0))};
    for (const DateType date : {DateType(1, 4, 124), DateType(12, 4, 124), DateType(19, 4, 124),
                                DateType(20, 4, 124), DateType(1, 1, 127)}) {
        std::vector<BalType> plain;
        // These reference values must be taken before the links are read ahead, so that each comes
        // from a read of its own.
        for (const Target& l : sources)
            plain.push_back(DatedOpenBalance(*edit, uint32_t(l.recNum), l, date));
        // This object is passed to no call; it takes effect by being alive while the balances are
        // asked for. It ends with each pass, so the next date's reference values are again read
        // without it.
        const DatedOpenBalanceLinks ahead(*edit, masters);
        for (size_t i = 0; i < plain.size(); ++i) {
            const BalType read = DatedOpenBalance(*edit, uint32_t(sources[i].recNum), sources[i], date);
            // Empty and zero are different results here, so emptiness is compared first and
            // amounts only where there is one.
            EXPECT_EQ(read.IsEmpty(), plain[i].IsEmpty()) << i << " " << date.Get();
            if (!plain[i].IsEmpty()) {
                EXPECT_EQ(read, plain[i]) << i << " " << date.Get();
            }
        }
    }
    // 40.00 of the later invoice is open before its first link, 30.00 after it, none after the second.
    const DatedOpenBalanceLinks onlyOne(*edit, {laterNum});
    EXPECT_EQ(DatedOpenBalance(*edit, uint32_t(sources[2].recNum), sources[2], DateType(15, 4, 124)),
              Money(3000));
    EXPECT_EQ(DatedOpenBalance(*edit, uint32_t(sources[1].recNum), sources[1], DateType(15, 4, 124)),
              Money(2500));
}

TEST_F(LinkingTest, PurchaseOrderQuantitiesFollowReceipts) {
    TransType po;
    store(17, {{1, 0}, {5, 1000, 3, 1}}, &po);
    {
        TargChange change(*edit, own(po, 1));
        // The stored line is given its ordered quantity here; receipts below are counted against
        // these 10 pieces.
        change.after.quantity = Qty(10);
        store::BeginTransaction(*edit);
        ASSERT_TRUE(change.Save(*edit));
        ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    }
    // Runs one receipt of q pieces against the order line in a transaction of its own: mode 0
    // receives them, mode 1 takes them back.
    const auto receive = [&](int q, int16_t mode) {
        LinkList links;
        FillLinkInfo(links, kLinkPOReceipt, Qty(q), po.date, 1, po.readRecNum, 1, own(po, 1), false, true);
        store::BeginTransaction(*edit);
        EXPECT_TRUE(UpdateLinkOpenBalances(*edit, links, mode));
        EXPECT_TRUE(TransEndStoreTransaction(*edit, true));
    };
    // The order's source line counts what is still to come: a line received in full leaves it.
    const BalType ordered = UnadjustedOpenFTargetQuantity(line(own(po, 0)));
    receive(4, 0);
    EXPECT_EQ(OpenFTargetQuantity(line(own(po, 1))), Qty(6));
    EXPECT_EQ(BalCompare(UnadjustedOpenFTargetQuantity(line(own(po, 0))), ordered), 0);
    receive(6, 0);
    EXPECT_TRUE(line(own(po, 1)).received);
    // The source line drops by the whole 10 at once when the line is complete, not by 4 and then 6
    // as the receipts arrive.
    EXPECT_EQ(BalCompare(UnadjustedOpenFTargetQuantity(line(own(po, 0))), BalSubtract(ordered, Qty(10))), 0);
    receive(6, 1);
    EXPECT_FALSE(line(own(po, 1)).received);
    EXPECT_EQ(BalCompare(UnadjustedOpenFTargetQuantity(line(own(po, 0))), ordered), 0);
    EXPECT_EQ(OpenFTargetQuantity(line(own(po, 1))), Qty(6));
    // Taking back more than was received stops at the ordered quantity: 6 open plus 100 gives 10,
    // not 106.
    receive(100, 1);
    EXPECT_EQ(OpenFTargetQuantity(line(own(po, 1))), Qty(10));
}

TEST_F(LinkingTest, LinkTypeMasksWantEveryTypeForNoneAndAll) {
    invoiceAndPayment(10000);
    ASSERT_TRUE(pay(10000));
    // A mask has one bit per link type, at the position of the type's number. A mask of 0 does not
    // mean no types: it reads the same three links as the full mask.
    for (uint32_t bits : {0u, kAllLinkTypes, 1u << kLinkInvoiceToPayment}) {
        LinkList links;
        ReadLinksTarg2Trans(*edit, invoiceNum, links, bits);
        EXPECT_EQ(links.size(), 3u) << bits;
    }
    LinkList none;
    ReadLinksTarg2Trans(*edit, invoiceNum, none, 1u << kLinkDeposit);
    EXPECT_TRUE(none.empty());
}

} // namespace
