// Discount lines of bill payments and received payments, the journal-entry fix-up of a payment made only
// of discounts, and the discount dialog's effect on a pay-bills row.

#include "purchases/PayDiscounts.h"

#include "core/base/AlertService.h"
#include "prefs/Prefs.h"
#include "records/AccountRecords.h"
#include "transactions/engine/TransType.h"

#include <gtest/gtest.h>

namespace {

// Sign and magnitude go in separately, so money(-2) becomes a negative 2 with no cents. Zero takes
// the positive sign.
BalType money(int units) {
    return BalCreate(units < 0 ? kBalNegative : kBalPositive, uint32_t(units < 0 ? -units : units), 0);
}

// A bill payment of `amount` with its payable line.
std::unique_ptr<TEditType> billPayment(int amount) {
    auto edit = NewTEditType();
    edit->view = 14;
    TransType& t = *edit->newT;
    t.SetTotTargets(1);
    t.targs[0].accnt = 1;
    t.targs[0].amount = money(-amount);
    t.targs[1].accnt = 20;
    t.targs[1].amount = money(amount);
    // Filled in so that a test can see whether adding a discount empties it.
    t.targs[1].openBalance = money(amount);
    return edit;
}

} // namespace

TEST(PayDiscounts, TwoBillDiscountsShareOneCompanionLine) {
    auto edit = billPayment(100);
    ASSERT_EQ(AddDiscountToPayment(*edit, 501, money(-2), 40, 20, 7, QString(), kBillDiscountLink), 1);
    ASSERT_EQ(AddDiscountToPayment(*edit, 502, money(-3), 40, 20, 7, QString(), kBillDiscountLink), 1);
    const TransType& t = *edit->newT;
    ASSERT_EQ(t.lastTarg, 4);
    EXPECT_TRUE(t.targs[1].openBalance.IsEmpty()) << "open balances are emptied";
    const Target& companion = t.targs[2];
    EXPECT_TRUE(companion.isDiscount);
    EXPECT_EQ(companion.accnt, 20);
    EXPECT_EQ(companion.amount, money(5));
    // Companion and applied discount are told apart by two flags, and a line is expected to have
    // one of them, not both.
    for (int i : {3, 4}) {
        const Target& d = t.targs[size_t(i)];
        EXPECT_TRUE(d.isAppliedDiscount) << i;
        EXPECT_FALSE(d.isDiscount) << i;
        EXPECT_EQ(d.accnt, 40) << i;
        EXPECT_EQ(d.workShort, kBillDiscountLink) << i;
        EXPECT_EQ(d.isReimb, kDiscountReimbStatus) << i;
        EXPECT_EQ(d.name, 7) << i;
    }
    // The number passed as the second argument is kept on the discount's own line, which is how
    // two discounts under one companion stay distinguishable.
    EXPECT_EQ(TargWorkLong(t.targs[3]), 501);
    EXPECT_EQ(t.targs[3].amount, money(-2));
    EXPECT_EQ(TargWorkLong(t.targs[4]), 502);
    EXPECT_EQ(t.targs[4].amount, money(-3));

    // Removing takes the companion and everything after it.
    RemoveDiscountsFromPayment(*edit->newT);
    EXPECT_EQ(edit->newT->lastTarg, 1);
    for (int16_t i = 0; i <= edit->newT->lastTarg; ++i)
        EXPECT_FALSE(edit->newT->targs[size_t(i)].isDiscount);
    RemoveDiscountsFromPayment(*edit->newT); // none: nothing happens
    EXPECT_EQ(edit->newT->lastTarg, 1);
}

TEST(PayDiscounts, EveryReceivedDiscountGetsItsOwnCompanion) {
    auto edit = NewTEditType();
    edit->view = 7;
    TransType& t = *edit->newT;
    t.SetTotTargets(1);
    t.targs[0].accnt = 30;
    t.targs[0].amount = money(50);
    t.targs[0].openBalance = money(50);
    // The line has an account and an open balance but no amount, and it still counts as blank.
    t.targs[1].accnt = 11; // a blank tail line is reused
    t.targs[1].openBalance = money(9);
    const QString memo = QStringLiteral("early");
    ASSERT_EQ(
        AddDiscountToPaymentForReceivePayment(*edit, 601, money(1), 45, 11, 3, memo, kInvoiceDiscountLink),
        1);
    ASSERT_EQ(
        AddDiscountToPaymentForReceivePayment(*edit, 602, money(2), 45, 11, 3, memo, kInvoiceDiscountLink),
        1);
    // One reused line and three new ones end at 4; without the reuse the last index would be 5.
    ASSERT_EQ(t.lastTarg, 4);
    EXPECT_TRUE(t.targs[1].isDiscount);
    EXPECT_EQ(t.targs[1].amount, money(-1));
    EXPECT_TRUE(t.targs[3].isDiscount);
    EXPECT_EQ(t.targs[3].amount, money(-2));
    EXPECT_EQ(t.targs[3].memo, memo);
    EXPECT_TRUE(t.targs[2].isAppliedDiscount);
    EXPECT_EQ(TargWorkLong(t.targs[2]), 601);
    EXPECT_EQ(t.targs[2].workShort, kInvoiceDiscountLink);
    EXPECT_TRUE(t.targs[4].isAppliedDiscount);
    EXPECT_EQ(t.targs[0].openBalance, money(50)) << "open balances are not touched here";
}

TEST(PayDiscounts, APaymentOfZeroBecomesAJournalEntryStartingAtItsCompanion) {
    auto edit = billPayment(0);
    ASSERT_EQ(AddDiscountToPayment(*edit, 501, money(-4), 40, 20, 7, QString(), kBillDiscountLink), 1);
    PayBillFixupPayment(*edit);
    EXPECT_EQ(edit->view, 8);
    const TransType& t = *edit->newT;
    ASSERT_EQ(t.lastTarg, 1);
    EXPECT_TRUE(t.targs[0].isDiscount);
    EXPECT_EQ(t.targs[0].amount, money(4));
    EXPECT_TRUE(t.targs[1].isAppliedDiscount);

    // A payment of money stays a bill payment.
    auto paid = billPayment(10);
    AddDiscountToPayment(*paid, 501, money(-1), 40, 20, 7, QString(), kBillDiscountLink);
    PayBillFixupPayment(*paid);
    EXPECT_EQ(paid->view, 14);
    // Nothing is cut off: the two payment lines, the companion and the discount are still there.
    EXPECT_EQ(paid->newT->lastTarg, 3);
}

TEST(PayDiscounts, TheDialogChecksItsEntries) {
    Accnt income;
    income.type = 10;
    Accnt receivable;
    receivable.type = 1;
    Accnt undeposited;
    undeposited.type = 0;
    undeposited.special = 5;
    APDiscData d;
    d.txBalance = money(100);
    d.discAccnt = 9;
    struct Case {
        const char* what;
        int discount;
        int16_t accnt;
        const Accnt* account;
        bool require;
        int16_t index, object;
    } cases[] = {
        {"valid", 5, 9, &income, true, 0, 0},
        {"larger than the balance", 101, 9, &income, false, kWarnDiscountTooLarge, kAPDiscAmountObj},
        {"negative", -1, 9, &income, false, kWarnDiscountNegative, kAPDiscAmountObj},
        {"no account when accounts are required", 5, 0, nullptr, true, kWarnDiscountNoAccount,
         kAPDiscAccntObj},
        {"no account allowed", 5, 0, nullptr, false, 0, 0},
        {"a receivables account", 5, 9, &receivable, false, kWarnDiscountAccountKind, kAPDiscAccntObj},
        {"undeposited funds", 5, 9, &undeposited, false, kWarnDiscountAccountKind, kAPDiscAccntObj},
    };
    // One data record serves all the cases, so both entries are set anew each time and nothing
    // carries over from the case before. The balance stays at 100, which makes 101 the first whole
    // amount too large. A problem names its warning and the dialog entry at fault; both are 0 when
    // there is none.
    for (const Case& c : cases) {
        d.discAmount = money(c.discount);
        d.discAccnt = c.accnt;
        const APDiscProblem p = APDiscCheck(d, c.account, c.require);
        EXPECT_EQ(p.index, c.index) << c.what;
        EXPECT_EQ(p.object, c.object) << c.what;
    }
    // At open an empty discount takes the suggestion.
    APDiscData open;
    // The discount amount is left empty on purpose, since the suggestion is expected to fill an
    // empty entry.
    open.discDue = money(2);
    APDiscOpen(open);
    EXPECT_EQ(open.discAmount, money(2));
    EXPECT_TRUE(open.changed);
}

// The callable stands in for the dialog: it receives the data the dialog would show, may edit it,
// and returns the button that closed it.
TEST(PayDiscounts, TheDialogOnARow) {
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped(&alerts);
    // The preferences are shared by the whole program, so they are copied here and put back on the
    // last line. A failing EXPECT does not leave the test early; an ASSERT would skip the restore.
    const Prefs saved = *PrefGetPref();
    PrefGetPref()->setAPdiscountAccnt(40);
    PayBillTable bill;
    bill.view = 9;
    bill.billNo = QStringLiteral("B-77");
    bill.billAmt = money(-100);
    bill.amtDue = money(-100);
    bill.amtPaid = money(-100);
    bill.discAmount = money(0);
    // The credit differs from the bill just in its view, so its refusal below can come from
    // nothing else.
    PayBillTable credit = bill;
    credit.view = 10;
    std::vector<PayBillTable> rows{bill, credit};

    // Cancelled: nothing changes.
    APDiscData seen;
    // The result is not kAPDiscOK, so the edits must be dropped even though the data is marked as
    // changed. The copy is taken before the edits and shows what the dialog opened with.
    EXPECT_FALSE(PayBillDiscount(0, rows, [&](APDiscData& d) {
        seen = d;
        d.discAmount = money(5);
        d.changed = true;
        return int16_t(52);
    }));
    EXPECT_EQ(seen.txNumber, QStringLiteral("B-77"));
    EXPECT_EQ(seen.discAccnt, 40) << "the remembered discount account";
    // The row holds -100, but the dialog is given the amount as positive.
    EXPECT_EQ(seen.txAmount, money(100));
    EXPECT_EQ(rows[0].amtDue, money(-100));
    EXPECT_FALSE(rows[0].isDirty);

    // 5 off 100 paid in full: 95 due, 95 paid; another account is remembered.
    EXPECT_TRUE(PayBillDiscount(0, rows, [](APDiscData& d) {
        d.discAmount = money(5);
        d.discAccnt = 41;
        d.changed = true;
        return kAPDiscOK;
    }));
    EXPECT_EQ(rows[0].amtDue, money(-95));
    EXPECT_EQ(rows[0].amtPaid, money(-95));
    // The discount is stored positive while the row's amounts are negative, so -100 and 5 give the
    // -95 above.
    EXPECT_EQ(rows[0].discAmount, money(5));
    EXPECT_EQ(rows[0].discAccnt, 41);
    EXPECT_TRUE(rows[0].isDirty);
    EXPECT_EQ(PrefGetPref()->APdiscountAccnt(), 41);

    // A vendor credit is refused with its warning and not shown.
    bool ran = false;
    // The flag proves that the refusal comes before the dialog is run, not after it.
    EXPECT_FALSE(PayBillDiscount(1, rows, [&](APDiscData&) {
        ran = true;
        return kAPDiscOK;
    }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(rows[1].amtDue, money(-100));
    *PrefGetPref() = saved;
}
