// The bill-payment table of a check on a company file: which of the vendor's bills it lists, paying them
// by the Paid mark or a typed amount, and a stored payment listing the bills it pays.

#include "AdminUser.h"
#include "RecordingFixture.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "prefs/Prefs.h"
#include "purchases/BillPmt.h"
#include "purchases/PayBill.h"
#include "purchases/PayBillRecord.h"
#include "transactions/engine/TransRecord.h"
#include "users/UsersMgr.h"

using namespace txntest;

namespace {

// kBank and kPayable go in the account place of a line given to buffer(); kVendor is the name in
// its third place.
constexpr int16_t kBank = 1;
constexpr int16_t kPayable = 4;
constexpr int16_t kVendor = 3;
const DateType kApril(10, 4, 124);

class BillPmtTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        alerts = std::make_unique<ScriptedAlertPresenter>();
        scope = std::make_unique<ScopedAlertPresenter>(alerts.get());
        // The day is pinned so that the listing does not depend on the clock.
        SetTodayOverride(kApril);
        admin = std::make_unique<AdminUser>();
        // The preferences are shared by the whole process, so a full copy is taken before the
        // change and TearDown writes it back.
        saved = *PrefGetPref();
        // Ten days from the check date of 10 April reach 20 April, which leaves out a bill of 25
        // April.
        PrefGetPref()->setRemindBillDays(10);
    }
    void TearDown() override {
        *PrefGetPref() = saved;
        // Destroying the object puts back the user who was current before SetUp, while the base
        // fixture is still up.
        admin.reset();
        SetTodayOverride(std::nullopt);
        scope.reset();
        RecordingTest::TearDown();
    }
    // Records a balanced transaction and returns its master number: 10000 gives -10000 on the
    // payable account and +10000 on account 7. Negative cents turn both signs round, which is how
    // the credit is made. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    uint32_t bill(int64_t cents, DateType date = kApril, int16_t view = 9) {
        auto e = buffer(view, {{kPayable, -cents, kVendor}, {7, cents, kVendor}}, date);
        const int32_t master = RecordTrans(*edit, *e, false);
        EXPECT_GT(master, 0);
        return uint32_t(master);
    }
    // A new check to the vendor on the payable account.
    std::unique_ptr<TEditType> check() {
        // Both lines start at zero; targs[0] is the bank line and targs[1] the payable line, the
        // order the tests rely on.
        auto e = buffer(14, {{kBank, 0, kVendor}, {kPayable, 0, kVendor}}, kApril);
        e->connection = edit;
        return e;
    }
    // The text of the last alert: its informative text, or its message where that is empty. With
    // no alert shown it is an empty string.
    QString said() const {
        return alerts->shown.isEmpty()                          ? QString()
               : alerts->shown.last().informativeText.isEmpty() ? alerts->shown.last().message
                                                                : alerts->shown.last().informativeText;
    }

    Prefs saved;
    std::unique_ptr<AdminUser> admin;
    std::unique_ptr<ScriptedAlertPresenter> alerts;
    // Holds a raw pointer to the presenter above, so it is declared after it and is destroyed
    // first.
    std::unique_ptr<ScopedAlertPresenter> scope;
};

TEST_F(BillPmtTest, OnlyTheVendorsBillsDueByTheDateAheadAreListed) {
    const uint32_t due = bill(10000);
    bill(-2000, kApril, 12);          // a credit
    bill(5000, DateType(25, 4, 124)); // due after the check date plus ten days
    auto c = check();
    BillPmtTable table;
    ASSERT_TRUE(BillPmtInitList(*c, table));
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].master, due);
    // The amount due keeps the sign of the bill's payable line, so a bill of 100.00 shows as
    // -10000.
    EXPECT_EQ(table.rows[0].amtDue, Money(-10000));
    // The same table is filled again, so this also shows that the earlier row is dropped and that
    // an empty list still counts as success.
    c->newT->targs[0].name = 0;
    EXPECT_TRUE(BillPmtInitList(*c, table));
    EXPECT_TRUE(table.rows.empty()) << "no vendor: nothing listed";
}

TEST_F(BillPmtTest, PaidMarksAndTypedAmountsSetThePaymentAndItsPayableLine) {
    bill(25000);
    auto c = check();
    BillPmtTable table;
    ASSERT_TRUE(BillPmtInitList(*c, table));
    ASSERT_EQ(table.rows.size(), 1u);
    // Marking the row pays all of it: the bank line gets -25000 and the payable line +25000, so
    // the check stays balanced. The second toggle takes both back to zero.
    BillPmtToggle(*c, table, 0);
    EXPECT_EQ(c->newT->targs[0].amount, Money(-25000));
    EXPECT_EQ(c->newT->targs[1].amount, Money(25000));
    BillPmtToggle(*c, table, 0);
    EXPECT_TRUE(IsZero(c->newT->targs[0].amount) && IsZero(c->newT->targs[1].amount));
    // Typed amounts are positive, unlike those in the row. 30000 is over the 25000 due and -500 is
    // below zero, so each is refused with its own alert; 8000 is taken. It stands last because the
    // checks after the loop read the state it leaves.
    const struct {
        int64_t typed;
        int16_t warning;
    } cases[] = {{30000, 7}, {-500, 455}, {8000, 0}};
    for (const auto& k : cases) {
        // Cleared for each case so that said() cannot return the alert of the case before.
        alerts->shown.clear();
        EXPECT_EQ(BillPmtSetAmountPaid(*c, table, 0, Money(k.typed), true), k.warning == 0) << k.typed;
        if (k.warning != 0) {
            EXPECT_EQ(said(), GetIndNSString(2000, k.warning));
        }
    }
    EXPECT_TRUE(table.rows[0].paid);
    EXPECT_EQ(c->newT->targs[0].amount, Money(-8000));
    EXPECT_TRUE(BillPmtSetAmountPaid(*c, table, 0, Money(0), true));
    EXPECT_FALSE(table.rows[0].paid) << "a typed 0 clears the mark";
    EXPECT_TRUE(table.changed);
    // The bank line is set directly, past the table; PurchPmtSetBalance then gives the payable
    // line the opposite amount.
    c->newT->targs[0].amount = Money(-1234);
    PurchPmtSetBalance(*c);
    EXPECT_EQ(c->newT->targs[1].amount, Money(1234));
}

TEST_F(BillPmtTest, AStoredPaymentListsTheBillsItPaysAndItsDiscount) {
    const uint32_t a = bill(10000);
    const uint32_t b = bill(4000);
    auto state = PayBillNew(edit, true);
    state->accnt = kBank;
    state->apAccnt = kPayable;
    state->printChecks = true;
    PayBillInitList(*state);
    ASSERT_EQ(state->rows.size(), 2u);
    for (PayBillRow& r : state->rows) {
        if (r.master == a) {
            // The discount has the sign of the amount due and is taken out of it by hand: -10000
            // becomes -500 of discount and -9500 to pay.
            r.discAmount = Money(-500);
            r.discAccnt = 5;
            r.amtDue = Money(-9500);
        }
    }
    PayBillSelectAll(*state);
    ASSERT_EQ(PayBillSave(*state), 0);
    // The edit buffer is reset and the list copies are dropped before the payment is looked up and
    // opened again.
    edit->reset();
    TransDropListCopies(*edit);
    TransType paid;
    uint32_t payment = 0;
    // The save does not hand back the payment's number, so the masters are tried in turn until one
    // has view 14, the view check() uses. lastTarg is tested before targs[0] is touched.
    for (uint32_t m = 1; m < 40 && payment == 0; ++m) {
        if (ReadTrans(*edit, m, paid, false) == 1 && paid.lastTarg >= 0 && paid.targs[0].view == 14) {
            payment = m;
        }
    }
    ASSERT_GT(payment, 0u);
    auto c = opened(payment);
    c->connection = edit;
    BillPmtTable table;
    ASSERT_TRUE(BillPmtInitList(*c, table));
    ASSERT_EQ(table.rows.size(), 2u) << "both, though paid";
    for (const PayBillRow& r : table.rows) {
        EXPECT_TRUE(r.paid);
        if (r.master == a) {
            EXPECT_EQ(r.amtPaid, Money(-9500));
            EXPECT_EQ(r.amtDue, Money(-9500)) << "the amount due includes this payment";
            EXPECT_EQ(r.discAmount, Money(-500));
        } else {
            EXPECT_EQ(r.master, b);
            EXPECT_EQ(r.amtPaid, Money(-4000));
        }
    }
    // Reset clears the mark, the payment and the discount of each row. For the first bill, -9500
    // and the -500 of discount make -10000 again; the second had no discount and stays at -4000.
    BillPmtReset(table);
    for (const PayBillRow& r : table.rows) {
        EXPECT_FALSE(r.paid);
        EXPECT_TRUE(IsZero(r.amtPaid) && IsZero(r.discAmount));
        EXPECT_EQ(r.amtDue, r.master == a ? Money(-10000) : Money(-4000)) << "the discount given back";
    }
}

} // namespace
