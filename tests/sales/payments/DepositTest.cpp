// Deposits on a company file: payments taken from undeposited funds, card fees and cash back, the checks
// before saving, Payments to Deposit's ticks and questions, and saves that fail storing nothing.

#include "../PaymentFixture.h"

#include "core/base/CarbonResourceMgr.h"
#include "sales/payments/Deposit.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransRead.h"

using namespace paytest;

namespace {

constexpr int16_t kPettyCash = 6; // an other current asset

// Holds one open deposit. Payments waiting in undeposited funds are made by the base's waiting,
// pulled in with take, and then checked or saved through the deposit functions.
class DepositTest : public PaymentTest {
protected:
    void SetUp() override {
        PaymentTest::SetUp();
        deposit = NewTEditType();
        // A transaction number of 0 starts a new deposit; a real one opens a recorded deposit, as
        // the reopening test does.
        ASSERT_TRUE(DepositLoad(*edit, *deposit, 0));
        deposit->newT->targs[0].accnt = kBank;
    }
    // Payments to Deposit answering OK with every row ticked (or the given lines).
    bool take(std::vector<uint32_t> only = {}) {
        return DepositGetTxList(*edit, *deposit, true, [&](SelPayToDep& sel) {
            for (PayToDepRow& r : sel.rows)
                r.ticked = only.empty() || std::find(only.begin(), only.end(), r.master) != only.end();
            PayToDepRecount(sel);
            return true;
        });
    }
    // Looks the transaction up on each call, so it stays right after a test puts another buffer
    // into deposit.
    TransType& t() { return *deposit->newT; }
    int64_t total() { return cents(t().targs[0].amount); }

    std::unique_ptr<TEditType> deposit;
};

TEST_F(DepositTest, CardPaymentsLessTheBankTotalMakeAFeeLineAndRecordLinked) {
    const uint32_t first = waiting(10000, kVisa);
    waiting(5000, kVisa, 6);
    ASSERT_TRUE(take());
    ASSERT_EQ(t().lastTarg, 2);
    EXPECT_EQ(total(), 15000);
    EXPECT_EQ(cents(t().targs[1].amount), -10000);
    EXPECT_EQ(t().targs[1].accnt, kUndeposited);
    EXPECT_TRUE(AllCCPayMethods(t()));
    t().netDeposit = Money(14500);
    DepositSetFeesLine(t(), 0);
    const int16_t fee = DepositGetCCFeesTarg(t());
    ASSERT_EQ(fee, 3);
    EXPECT_EQ(cents(t().targs[size_t(fee)].amount), 500);
    EXPECT_EQ(cents(t().ccFeeAmt), 500);
    EXPECT_EQ(cents(t().netDeposit), 14500);
    EXPECT_EQ(total(), 14500);
    // The fee line is not counted as a row of the deposit.
    EXPECT_EQ(DepositRowCount(t()), 2);
    // The fee needs an expense account other than the bank.
    EXPECT_EQ(DepositCheck(*edit, *deposit), kWarnFeeNoAccnt);
    t().ccFeeAccnt = 3;
    EXPECT_EQ(DepositCheck(*edit, *deposit), kWarnFeeNotExpense);
    // The account is set both on the transaction and on the fee line already made from it.
    t().ccFeeAccnt = kExpense;
    t().targs[size_t(fee)].accnt = kExpense;
    EXPECT_EQ(DepositCheck(*edit, *deposit), 0);

    int32_t master = 0;
    ASSERT_TRUE(DepositValidate(*edit, *deposit));
    ASSERT_EQ(DepositSave(*edit, *deposit, &master), 0);
    EXPECT_EQ(cents(storedBalance(QStringLiteral("accounts"), kBank)), 14500);
    // The 15000 the payments brought in has been taken out again line by line.
    EXPECT_EQ(cents(storedBalance(QStringLiteral("accounts"), kUndeposited)), 0);
    // One link for each payment. The comparison asks for the lower key to come first in every
    // pair.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZLINKS WHERE ZTYPE = 9 AND ZMONE < ZMTWO;")),
              QStringLiteral("2"));
    // Each payment has one line on account 8 and the deposit has one line against it, so two
    // payments make four cleared lines.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT COUNT(*) FROM ZTARGS t JOIN ZACCOUNTS a ON t.ZACCNTMO = a.Z_PK "
                                    "WHERE a.ZRECNUM = 8 AND t.ZCLEARED = 2;")),
              QStringLiteral("4"));
    // Saving also remembers the fee account in the preferences.
    EXPECT_EQ(PrefGetPref()->PDSCCFeesAccnt(), kExpense);

    // Reopened: both payments come back ticked; unticking one removes its line and lowers the total.
    auto again = NewTEditType();
    bool fees = false;
    ASSERT_TRUE(DepositLoad(*edit, *again, uint32_t(master), &fees));
    EXPECT_TRUE(fees);
    EXPECT_EQ(cents(again->newT->netDeposit), 14500);
    deposit = std::move(again);
    int rows = 0;
    ASSERT_TRUE(DepositGetTxList(*edit, *deposit, true, [&](SelPayToDep& sel) {
        rows = int(sel.rows.size());
        EXPECT_EQ(sel.ticked, 2);
        // Leaves only the payment of 10000 ticked, so the line of 5000 has to go.
        for (PayToDepRow& r : sel.rows)
            r.ticked = r.master == first;
        return true;
    }));
    EXPECT_EQ(rows, 2);
    ASSERT_EQ(t().lastTarg, 2);
    EXPECT_TRUE(t().targs[2].isCCFee) << "the fee line stays last";
    // The subtotal counts the payments before the fee is taken off.
    EXPECT_EQ(cents(t().depositSubtotal), 10000);
}

TEST_F(DepositTest, TheChecksBeforeSaving) {
    waiting(10000, kCash);
    waiting(5000, kCheck);
    ASSERT_TRUE(take());
    ASSERT_EQ(total(), 15000);
    struct Case {
        const char* what;
        std::function<void(TransType&)> change;
        int16_t warning;
        int64_t total;
    } cases[] = {
        {"bank total above the payments",
         [](TransType& d) {
             // The bank cannot receive more than was paid in without a fee below zero: 15000 less
             // 16000 is -1000. The total still follows the entry and shows 16000.
             d.netDeposit = Money(16000);
             DepositSetFeesLine(d, 0);
         },
         kWarnFeeNegative, 16000},
        {"cash back",
         [](TransType& d) {
             // Cash back comes off what reaches the bank: 15000 less 2000 is 13000.
             d.cashBackAmt = Money(2000);
             d.cashBackAccnt = kPettyCash;
             DepositSetCashBackLine(d, 0);
         },
         0, 13000},
        {"cash back above the payments",
         [](TransType& d) {
             // One step past the limit on purpose: 15000 less 16000 leaves a negative deposit of
             // -1000.
             d.cashBackAmt = Money(16000);
             d.cashBackAccnt = kPettyCash;
             DepositSetCashBackLine(d, 0);
         },
         kWarnCashBackTooLarge, -1000},
        {"cash back without an account",
         [](TransType& d) {
             // No account is entered and 0 is passed as the remembered one, so the line is made
             // without an account.
             d.cashBackAmt = Money(2000);
             DepositSetCashBackLine(d, 0);
         },
         kWarnCashBackNoAccnt, 13000},
        {"cash back to the bank itself",
         [](TransType& d) {
             d.cashBackAmt = Money(2000);
             d.cashBackAccnt = kBank;
             DepositSetCashBackLine(d, 0);
         },
         kWarnCashBackSame, 13000},
        {"fee to the account deposited to",
         [](TransType& d) {
             // The deposit goes to the expense account here, so the fee account passes as an
             // expense and the only thing left to refuse is that both are the same.
             d.targs[0].accnt = kExpense;
             d.netDeposit = Money(14000);
             d.ccFeeAccnt = kExpense;
             DepositSetFeesLine(d, 0);
         },
         kWarnFeeSame, 14000},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy. The edit buffer holds its transaction through a shared
        // pointer, so copying the buffer alone would let one case change the transaction of the
        // next.
        auto copy = std::make_unique<TEditType>(*deposit);
        copy->newT = std::make_shared<TransType>(*deposit->newT);
        c.change(*copy->newT);
        EXPECT_EQ(DepositCheck(*edit, *copy), c.warning) << c.what;
        // The total is compared for refused deposits too, because it has to follow the lines
        // before any check has passed.
        EXPECT_EQ(cents(copy->newT->targs[0].amount), c.total) << c.what;
    }
    // A remembered cash-back account fills in.
    t().cashBackAmt = Money(2000);
    // The same entry as the case without an account, but now with one to fall back on, so the
    // check passes.
    DepositSetCashBackLine(t(), kPettyCash);
    EXPECT_EQ(t().cashBackAccnt, kPettyCash);
    EXPECT_EQ(DepositCheck(*edit, *deposit), 0);
    // The deposit-to account refuses undeposited funds and receivables.
    EXPECT_EQ(DepositCheckToAccnt(*edit, kUndeposited), kWarnDepToUndeposited);
    EXPECT_EQ(DepositCheckToAccnt(*edit, kReceivables), kWarnDepToReceivables);
    EXPECT_EQ(DepositCheckToAccnt(*edit, kBank), 0);
}

// A deposit holding both a fee line and a cash-back line (the form keeps them apart; imported or damaged
// data need not): its total counts both, and saving refuses it rather than balancing the difference on
// the uncategorised accounts.
TEST_F(DepositTest, AFeeAndACashBackTogetherAreRefused) {
    waiting(10000, kCash);
    waiting(5000, kCheck);
    ASSERT_TRUE(take());
    t().netDeposit = Money(14500);
    t().ccFeeAccnt = kExpense;
    DepositSetFeesLine(t(), 0);
    const int16_t fee = DepositGetCCFeesTarg(t());
    ASSERT_GT(fee, 0);
    t().targs[size_t(fee)].accnt = kExpense;
    // The cash-back line is added by hand to get both kinds into one deposit. The reference to it
    // is taken only after the lines have grown, as growing them could move them.
    ASSERT_TRUE(t().SetTotTargets(int16_t(t().lastTarg + 1)));
    Target& back = t().targs[size_t(t().lastTarg)];
    back.accnt = kPettyCash;
    back.amount = Money(2000);
    back.isLCB = true;
    DepositRetotal(t());
    EXPECT_EQ(total(), 12500) << "the payments less the fee and the cash back";
    // Cleared so that the one alert counted below is the one raised by the validation.
    alerts.shown.clear();
    EXPECT_FALSE(DepositValidate(*edit, *deposit));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message.contains(QLatin1String("cash-back")) ||
                alerts.shown[0].informativeText.contains(QLatin1String("cash-back")));
    // After the refusal the lines must still be on the four accounts the test put them on.
    for (int16_t i = 0; i <= t().lastTarg; ++i)
        EXPECT_TRUE(t().targs[size_t(i)].accnt == kBank || t().targs[size_t(i)].accnt == kUndeposited ||
                    t().targs[size_t(i)].accnt == kExpense || t().targs[size_t(i)].accnt == kPettyCash)
            << "line " << i << " on account " << t().targs[size_t(i)].accnt;
}

TEST_F(DepositTest, RowsFromPaymentsKeepTheirNameAccountMethodAndAmount) {
    waiting(10000, kCheck);
    ASSERT_TRUE(take());
    const Target& l = t().targs[1];
    const DepositRowValue same{l.name, l.accnt, l.payMeth, Money(10000)};
    EXPECT_EQ(DepositCheckRow(*edit, t(), 0, same), 0) << "a memo or number may change";
    DepositRowValue v = same;
    v.amount = Money(9000);
    EXPECT_EQ(DepositCheckRow(*edit, t(), 0, v), kWarnDepFromPayment);
    v = same;
    v.name = 2;
    EXPECT_EQ(DepositCheckRow(*edit, t(), 0, v), kWarnDepFromPayment);
    v = same;
    v.accnt = 3;
    EXPECT_EQ(DepositCheckRow(*edit, t(), 0, v), kWarnDepFromPayment);
    v = same;
    v.payMeth = kCash;
    EXPECT_EQ(DepositCheckRow(*edit, t(), 0, v), kWarnDepFromPayment);
    // Typed rows: not from the bank itself nor from undeposited funds.
    EXPECT_EQ(DepositCheckRow(*edit, t(), 1, {0, kBank, 0, Money(5)}), kWarnDepFromDepositAccnt);
    EXPECT_EQ(DepositCheckRow(*edit, t(), 1, {0, kUndeposited, 0, Money(5)}), kWarnDepTypedUndeposited);
    EXPECT_EQ(DepositCheckRow(*edit, t(), 1, {0, 3, 0, Money(5)}), 0);
    EXPECT_TRUE(DepositHasPayments(*edit, t()));
}

TEST_F(DepositTest, APaymentDeletedElsewhereLeavesTheOpenDeposit) {
    const uint32_t gone = waiting(10000, kCheck);
    waiting(5000, kCheck);
    ASSERT_TRUE(take());
    ASSERT_EQ(total(), 15000);
    // Deleted over a separate connection, so the open deposit still holds the line until the next
    // call compares its lines with the file.
    ASSERT_TRUE(RemoveTrans(*freshConnection(), gone));
    EXPECT_TRUE(DepositDropVanishedPayments(*edit, t()));
    EXPECT_EQ(t().lastTarg, 1);
    EXPECT_EQ(total(), 5000);
}

// The waiting payments read from undeposited funds are those its transaction list gives: other customers'
// and methods, not those deposited already, and this deposit's own ticked.
TEST_F(DepositTest, TheWaitingPaymentsReadAreTheListedOnes) {
    // This payment is saved in a deposit of its own, so it must be missing from both readings
    // below.
    const uint32_t taken = waiting(10000, kCheck, 7);
    waiting(5000, kVisa, 2, 2);
    waiting(2500, kCash, 9, kJob);
    ASSERT_TRUE(take({taken}));
    ASSERT_EQ(DepositSave(*edit, *deposit), 0);
    waiting(700, kCheck, 4);
    const uint32_t mine = waiting(1200, kCheck, 3);
    // Starts a second deposit, so the account deposited to has to be set again.
    ASSERT_TRUE(DepositLoad(*edit, *deposit, 0));
    deposit->newT->targs[0].accnt = kBank;
    ASSERT_TRUE(take({mine}));
    // Writes each row as one line of text with all its fields, so a difference in order, content
    // or tick between the two ways of reading shows up in a single comparison.
    const auto rowsOf = [&](bool throughList) {
        SelPayToDep sel;
        EXPECT_TRUE(PayToDepBuild(*edit, t(), sel, throughList));
        QStringList out;
        for (const PayToDepRow& r : sel.rows)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(r.line)
                       .arg(r.master)
                       .arg(r.date.Get())
                       .arg(r.view)
                       .arg(r.doc, r.payMethName)
                       .arg(r.name)
                       .arg(cents(r.amount))
                       .arg(r.ticked);
        return out.join(u'\n').toStdString();
    };
    const std::string read = rowsOf(false);
    // Four payments are left, 5000, 2500, 700 and 1200, and four joined lines have three breaks
    // between them.
    EXPECT_EQ(std::count(read.begin(), read.end(), '\n'), 3) << read;
    EXPECT_EQ(read, rowsOf(true));
}

// The question depends on the number of ticked checks, not on how many are waiting: all 19 are
// listed while 18 are ticked.
TEST_F(DepositTest, NineteenChecksAskAboutTheSlipEighteenDoNot) {
    for (int i = 0; i < 19; ++i)
        waiting(100 + i, kCheck);
    SelPayToDep sel;
    ASSERT_TRUE(PayToDepBuild(*edit, t(), sel));
    ASSERT_EQ(sel.rows.size(), 19u);
    for (size_t i = 0; i < 18; ++i)
        sel.rows[i].ticked = true;
    EXPECT_TRUE(PayToDepConfirmOK(sel));
    EXPECT_TRUE(alerts.shown.isEmpty());
    sel.rows[18].ticked = true;
    // The scripted answer serves one question. The second confirmation gets the presenter's
    // default answer and goes through.
    alerts.answer(2); // Cancel: the dialog stays
    EXPECT_FALSE(PayToDepConfirmOK(sel));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(PayToDepConfirmOK(sel));
}

// The first run ticks a card and a cash payment, which raises the question. Cancel there does not
// give up the deposit but runs the dialog again; the second question gets the default answer and
// both payments are taken.
TEST_F(DepositTest, MixingCardAndOtherPaymentsAsksAndCancelReopensWithTheTicks) {
    waiting(10000, kVisa);
    waiting(5000, kCash);
    int runs = 0;
    alerts.answer(2); // Cancel
    ASSERT_TRUE(DepositGetTxList(*edit, *deposit, true, [&](SelPayToDep& sel) {
        ++runs;
        if (runs == 2) {
            EXPECT_EQ(sel.ticked, 2) << "the current ticks come back";
        }
        for (PayToDepRow& r : sel.rows)
            r.ticked = true;
        PayToDepRecount(sel);
        return true;
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(t().lastTarg, 2);
}

TEST_F(DepositTest, NothingWaitingOpensNoDialogAndOnlyTheButtonWarns) {
    int runs = 0;
    // Counts its runs, because with nothing waiting the dialog must not open at all, whichever way
    // it was asked for.
    const PayToDepRunner run = [&](SelPayToDep&) {
        ++runs;
        return true;
    };
    // The flag tells whether the user pressed the button. Without it an empty list is passed over
    // in silence.
    EXPECT_FALSE(DepositGetTxList(*edit, *deposit, false, run));
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_FALSE(DepositGetTxList(*edit, *deposit, true, run));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                    .contains(GetIndNSString(2000, kWarnDepNothingWaiting)));
    EXPECT_EQ(runs, 0);
    // Cancel leaves the deposit as it was.
    waiting(100, kCash);
    EXPECT_FALSE(DepositGetTxList(*edit, *deposit, true, [](SelPayToDep&) { return false; }));
    EXPECT_EQ(t().lastTarg, 0);
}

TEST_F(DepositTest, ARecordingOrCommitFailureStoresNothingAndKeepsTheEntries) {
    waiting(10000, kCheck);
    ASSERT_TRUE(take());
    // Saves and expects failure, then checks both sides: the file has the same number of lines and
    // no links, and the open deposit still has its payment and its total.
    const auto attempt = [&](const char* what) {
        // Taken before the save, since the waiting payment already has lines of its own.
        const int64_t lines = count(QStringLiteral("targs"));
        alerts.shown.clear();
        EXPECT_EQ(DepositSave(*edit, *deposit), 3) << what;
        EXPECT_FALSE(alerts.shown.isEmpty()) << what;
        EXPECT_EQ(count(QStringLiteral("targs")), lines) << what;
        EXPECT_EQ(linkCount(), 0) << what;
        EXPECT_EQ(t().lastTarg, 1) << what;
        EXPECT_EQ(total(), 10000) << what;
    };
    // No links exist beforehand, which is what lets attempt compare with 0.
    const int64_t paymentLinks = linkCount();
    ASSERT_EQ(paymentLinks, 0);
    // Without a current document the recording itself fails, before anything is committed. It is
    // set back before the second attempt, so that one gets as far as the trigger.
    TFCompanyFileDoc::setCurrentDoc(nullptr);
    attempt("recording refused");
    TFCompanyFileDoc::setCurrentDoc(doc.get());
    store::Error error;
    ASSERT_TRUE(doc->store()->exec("CREATE TRIGGER refuse BEFORE INSERT ON ZMASTERS "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                   &error));
    attempt("commit refused");
    ASSERT_TRUE(doc->store()->exec("DROP TRIGGER refuse;", &error));
    // The deposit that failed twice is saved as it stands, without taking the payment again.
    EXPECT_EQ(DepositSave(*edit, *deposit), 0);
    EXPECT_EQ(cents(storedBalance(QStringLiteral("accounts"), kBank)), 10000);
}

} // namespace
