// Cash-basis and cash-flow lists over a company file: accrual lines spread over their payments, cost
// shares that add up, the criteria's dates, the cash-flow netting, and an open list told of a new link.

#include "../TxListFixture.h"

#include "core/base/NotificationBus.h"
#include "core/base/UserDefaults.h"
#include "transactions/engine/LinkRead.h"
#include "transactions/engine/LinkTrans.h"
#include "transactions/txlist/CashBasis.h"
#include "transactions/txlist/TxList.h"
#include "transactions/txlist/TxListNotices.h"
#include "transactions/txlist/TxListUpkeep.h"

#include <gtest/gtest.h>

using namespace txntest;

namespace {

// One row of a cash list as plain numbers, so that expected rows can be written as literals and
// whole vectors compared through the defaulted operator==.
struct Portion {
    int64_t cents;
    uint32_t date;
    int16_t accnt;
    bool operator==(const Portion&) const = default;
};

int64_t centsOf(BalType b) {
    uint32_t whole = 0, fraction = 0, limit = 0;
    BalKind kind;
    ExtractBal(&b, &whole, &fraction, &limit, &kind);
    // ExtractBal gives the size without its sign, so the sign is taken from the balance itself.
    // The cast before the multiplication keeps a large whole part from wrapping at 32 bits. For
    // example, -60.00 gives 60 and 0, then 6000, then -6000.
    const int64_t v = int64_t(whole) * 100 + fraction;
    return b.IsNegative() ? -v : v;
}

class CashBasisTest : public CritTest {
protected:
    void SetUp() override {
        CritTest::SetUp();
        // The lines' receivable and payable marks follow the accounts' types.
        rec.accountTypes = {{1, 0},  {2, 1}, {3, 10}, {4, 5},  {5, 13}, {6, 2},
                            {7, 12}, {8, 2}, {9, 11}, {10, 1}, {11, 0}, {12, 0}};
    }
    void TearDown() override {
        // A test's manager is a local of its body, so the program-wide pointer must not outlive
        // the test.
        SetCashFlowManager(nullptr);
        CritTest::TearDown();
    }
    // An invoice to customer 1 of one income line (item 2 carries a cost), dated 1/4.
    uint32_t invoice(int64_t cents, int64_t cogs = 0) {
        return put(4, DateType(1, 4, 124), {{2, cents, 1}, {3, -cents, 1, int16_t(cogs ? 2 : 0), cogs}});
    }
    // A payment by customer 1 on the day, applied to the invoice.
    void pay(uint32_t invoiceNum, int64_t cents, int day) {
        const uint32_t paymentNum = put(7, DateType(day, 4, 124), {{8, cents, 1}, {2, -cents, 1}});
        TransType inv, payment;
        ASSERT_EQ(ReadTrans(*edit, invoiceNum, inv, false), 1);
        ASSERT_EQ(ReadTrans(*edit, paymentNum, payment, false), 1);
        ASSERT_TRUE(LinkTrans2Trans(*edit, own(payment, 1), own(inv, 0), payment, inv, Money(cents),
                                    kLinkInvoiceToPayment));
    }
    std::unique_ptr<TxList> cashList(int16_t accnt, DateType from = DateType(), DateType to = DateType(),
                                     bool cashFlow = false) {
        // Dates left at zero put no limit on that side of the range. The filter function and the
        // filter kind must describe the same sort of list, so both depend on cashFlow. The
        // callback ignores its messages, because callers read the finished list.
        TCritType crit;
        crit.accntCrit.crit = accnt;
        crit.dateFrom = from;
        crit.dateTo = to;
        return CreateTxList(
            *edit, crit, [](TxList&, int16_t, TxUpdate*, int32_t) { return 1; },
            cashFlow ? TxListProc(CashFlowFilterProc) : TxListProc(CashBasisFilterProc), {}, nullptr, 32, 0,
            nullptr, {}, cashFlow ? TxListFilterKind::CashFlow : TxListFilterKind::CashBasis);
    }
    static std::vector<Portion> portions(TxList& list) {
        std::vector<Portion> out;
        for (uint32_t i = 0; i < list.count; ++i) {
            const TxItem e = list.item(i);
            out.push_back({centsOf(e.cashAmount()), e.cashDate().Get(), e.cashAccnt()});
        }
        // Sorting by date gives payment order. std::sort leaves equal dates in no fixed order, so
        // tests that compare several rows give each payment a day of its own.
        std::sort(out.begin(), out.end(), [](const Portion& a, const Portion& b) { return a.date < b.date; });
        return out;
    }
    static int64_t total(const std::vector<Portion>& p) {
        int64_t sum = 0;
        for (const Portion& x : p) {
            sum += x.cents;
        }
        return sum;
    }
};

TEST_F(CashBasisTest, AnIncomeLineCountsAsItsPaymentsDatedAtThem) {
    const uint32_t inv = invoice(10000);
    // The two payments settle the 100.00 in full. The income account then shows -6000 on the 10th
    // and -4000 on the 20th, and nothing on the invoice's own day.
    pay(inv, 6000, 10);
    pay(inv, 4000, 20);
    const uint32_t d10 = DateType(10, 4, 124).Get();
    const uint32_t d20 = DateType(20, 4, 124).Get();
    struct Case {
        const char* what;
        DateType from;
        std::vector<Portion> expected;
    };
    const Case cases[] = {
        {"every payment", DateType(), {{-6000, d10, 3}, {-4000, d20, 3}}},
        {"a payment before the range gives nothing", DateType(15, 4, 124), {{-4000, d20, 3}}},
        {"the last payment before the range skips every link", DateType(25, 4, 124), {}},
    };
    for (const Case& c : cases) {
        // Without a start date the end stays open as well; otherwise the range runs to 30/4. From
        // 15/4 only the payment of the 20th is left, and from 25/4 neither is.
        auto list = cashList(3, c.from, c.from.IsZero() ? DateType() : DateType(30, 4, 124));
        ASSERT_TRUE(list) << c.what;
        EXPECT_EQ(portions(*list), c.expected) << c.what;
    }
    // The receivable side of an invoice is what the payments pay: it has no portion of its own.
    auto receivable = cashList(2);
    for (const Portion& p : portions(*receivable)) {
        EXPECT_NE(p.date, DateType(1, 4, 124).Get());
    }
}

TEST_F(CashBasisTest, CostSharesAddUpToTheCostOnceTheSaleIsPaid) {
    struct Case {
        const char* what;
        int64_t sale, cost;
        std::vector<int64_t> payments;
        std::vector<int64_t> shares; // of the cost-of-goods side, in payment order
    };
    // A share is cost times payment over sale, rounded to the cent. 1000 x 1000 / 3000 gives 333,
    // three of which make 999, so the last becomes 334. With a cost of 2000 the shares are 667,
    // together 2001, so the last becomes 666. Only the payment that settles the sale corrects the
    // sum: after two of three payments both shares stay at 333.
    const Case cases[] = {
        {"thirds of 30", 10000, 3000, {3333, 3333, 3334}, {-1000, -1000, -1000}},
        {"a shortfall is added on the last payment", 3000, 1000, {1000, 1000, 1000}, {-333, -333, -334}},
        {"an overshoot is cut back on the last payment", 3000, 2000, {1000, 1000, 1000}, {-667, -667, -666}},
        {"an unpaid line is not corrected", 3000, 1000, {1000, 1000}, {-333, -333}},
    };
    for (const Case& c : cases) {
        // An invoice left in place would add its shares to account 7 in the next case, so each
        // round removes its own at the end. The payments can stay, since they touch only accounts
        // 8 and 2.
        const uint32_t inv = invoice(c.sale, c.cost);
        for (size_t i = 0; i < c.payments.size(); ++i) {
            pay(inv, c.payments[i], int(10 + i));
        }
        auto list = cashList(7);
        ASSERT_TRUE(list) << c.what;
        std::vector<int64_t> shares;
        for (const Portion& p : portions(*list)) {
            shares.push_back(p.cents);
            EXPECT_EQ(p.accnt, 7) << c.what;
        }
        EXPECT_EQ(shares, c.shares) << c.what;
        // The next case's invoice is a transaction of its own.
        ASSERT_TRUE(RemoveTrans(*edit, inv)) << c.what;
    }
}

// A manager whose answer can be switched during a test. It is registered once by pointer, so a
// change of the flag counts for the next list without registering again.
class PassThrough : public CashFlowManager {
public:
    bool passThrough() const override { return on; }
    bool on = true;
};

TEST_F(CashBasisTest, CashFlowNetsReceivablesAgainstIncomeUnlessPassedThrough) {
    invoice(10000);
    PassThrough manager;
    SetCashFlowManager(&manager);
    struct Case {
        const char* what;
        bool passThrough;
        int64_t receivable;
    };
    // Passed through, the unpaid invoice shows its receivable of 10000 as it stands. Netted, the
    // income line's -10000 cancels it to 0. The row itself stays in the list either way, so the
    // size is 1 in both cases.
    for (const Case& c : {Case{"passed through", true, 10000}, Case{"netted", false, 0}}) {
        manager.on = c.passThrough;
        auto list = cashList(2, DateType(), DateType(), true);
        ASSERT_TRUE(list) << c.what;
        const std::vector<Portion> p = portions(*list);
        ASSERT_EQ(p.size(), 1u) << c.what;
        EXPECT_EQ(p[0].cents, c.receivable) << c.what;
    }
}

// The netting's light read gives the lines ReadTrans gives, in its order, with their numbers, accounts
// and amounts; a chain that loops ends where ReadTrans ends it; no header, no lines.
TEST_F(CashBasisTest, CashFlowLinesAreTheTransactionsLines) {
    // Three shapes are compared: an invoice with a cost, an entry of four lines that balances
    // (-500 + 200 + 250 + 50 = 0), and a transaction with a single line of zero.
    const uint32_t sale = invoice(12345, 2000);
    const uint32_t entry = put(8, DateType(3, 4, 124), {{1, -500}, {6, 200}, {7, 250}, {10, 50, 1}});
    const uint32_t single = put(8, DateType(4, 4, 124), {{4, 0}});
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    for (uint32_t master : {sale, entry, single}) {
        TransType t;
        ASSERT_EQ(ReadTrans(*edit, master, t, false), 1);
        const auto lines = ReadCashFlowLines(*edit, master);
        ASSERT_TRUE(lines);
        // lastTarg is the index of the last line, not a count: it is 0 for the single-line
        // transaction, which must give one line.
        ASSERT_EQ(lines->size(), size_t(t.lastTarg + 1)) << master;
        for (size_t i = 0; i < lines->size(); ++i) {
            EXPECT_EQ((*lines)[i].recNum, uint32_t(TargOwnRecNum(t.targs[i]))) << master;
            EXPECT_EQ((*lines)[i].accnt, t.targs[i].accnt) << master;
            EXPECT_EQ((*lines)[i].amount, t.targs[i].amount) << master;
        }
    }
    // The last line of the entry made to point back at the first.
    TransType t;
    ASSERT_EQ(ReadTrans(*edit, entry, t, false), 1);
    Target last = t.targs[size_t(t.lastTarg)];
    // Lines are chained by record number, so this turns the chain into a ring, and a reader that
    // waits for its end would not stop. The test fixes no number of lines; it only asks that both
    // readers stop at the same one.
    last.nextTarg = TargOwnRecNum(t.targs[0]);
    ASSERT_TRUE(store::BeginTransaction(*edit));
    ASSERT_EQ(TargWrite(*edit, uint32_t(TargOwnRecNum(t.targs[size_t(t.lastTarg)])), last, false),
              uint32_t(TargOwnRecNum(t.targs[size_t(t.lastTarg)])));
    ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());
    TransType looped;
    ASSERT_EQ(ReadTrans(*edit, entry, looped, false), 1);
    const auto lines = ReadCashFlowLines(*edit, entry);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), size_t(looped.lastTarg + 1));
    EXPECT_FALSE(ReadCashFlowLines(*edit, 99999));
}

TEST_F(CashBasisTest, AnOpenListHearsTheNewPaymentAsAPortion) {
    TxListInit();
    ASSERT_TRUE(TxListInitMod());
    const uint32_t inv = invoice(10000);
    std::vector<std::pair<int16_t, int64_t>> heard;
    TCritType crit;
    crit.accntCrit.crit = 3;
    auto list = CreateTxList(
        *edit, crit,
        [&](TxList&, int16_t message, TxUpdate* n, int32_t) {
            // A message need not carry a new line, as the rebuild below shows; it is then recorded
            // with an amount of 0.
            heard.push_back({message, n && n->newTarg ? centsOf(n->newTarg->amount) : 0});
            return 1;
        },
        CashBasisFilterProc, {}, nullptr, 32, kTxListNoStorage, nullptr, {}, TxListFilterKind::CashBasis);
    ASSERT_TRUE(list);
    // Drops whatever the list sent while it was being made, so that the comparisons below hold
    // only what a link brought.
    heard.clear();
    // Pays part of the invoice and returns the link this gave to the income line (index 1),
    // although pay() names the receivable lines. The newest link is expected at the back, so the
    // second call gives the second payment's link.
    const auto linkOf = [&](int64_t cents) {
        pay(inv, cents, 10);
        TransType t;
        ReadTrans(*edit, inv, t, false);
        LinkList links;
        ReadLinksTarg2Targ(*edit, inv, own(t, 1), links, kAllLinkTypes);
        EXPECT_FALSE(links.empty());
        return links.empty() ? std::shared_ptr<Link>() : links.back();
    };
    const std::shared_ptr<Link> first = linkOf(6000);
    ASSERT_TRUE(first);
    LinkAdded(*first, kNotificationSourceLocal);
    // The payment and its link together must bring exactly one message, with the amount in the
    // sign of the income line.
    EXPECT_EQ(heard, (std::vector<std::pair<int16_t, int64_t>>{{kTxListMsgAdd, -6000}}));
    // With a portion already shown, the owner rebuilds.
    heard.clear();
    const std::shared_ptr<Link> second = linkOf(4000);
    ASSERT_TRUE(second);
    LinkAdded(*second, kNotificationSourceLocal);
    EXPECT_EQ(heard, (std::vector<std::pair<int16_t, int64_t>>{{kTxListMsgRegen, 0}}));
    // The list is closed before the module that serves it ends, the reverse of the order at the
    // start of the test.
    list.reset();
    TxListTermMod();
    TxListFini();
}

} // namespace

TEST(CashHelpSwitch, TheDebuggingDefaultTurnsTheTraceOnAtModuleStart) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The case without a stored value must come first, because the later cases store the key and
    // nothing removes it until the end. A stored 0 leaves the trace off just as a missing key
    // does.
    for (auto [stored, on] : {std::pair{QVariant(), false}, {QVariant(0), false}, {QVariant(2), true}}) {
        // Resets the flag so that the result comes from TxlCreateInitMod and not from the round
        // before.
        SetCashHelp(false);
        if (stored.isValid()) {
            defaults.setObject(QStringLiteral("debugging:cashhelp"), stored);
        }
        TxlCreateInitMod();
        EXPECT_EQ(CashHelp(), on) << stored.toString().toStdString();
    }
    SetCashHelp(false);
    defaults.removeObjectForKey(QStringLiteral("debugging:cashhelp"));
}
