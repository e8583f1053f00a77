// Billable costs charged as statement charges on a company file: which lines become charges, their dates,
// the check against the last statement date, and a refused charge leaving the commit to the caller.

#include "RecordingFixture.h"

#include "prefs/Prefs.h"
#include "purchases/ReimbCharges.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransRead.h"

using namespace txntest;

namespace {

// The arguments are day, month, year, so this is 31 May. The cases below lie on it, before it and
// after it.
const DateType kLastStatement(31, 5, 124);

// Items: 1 a service, 6 a subtotal, 7 a group, 11 a sales-tax group, 12 an end of group.
class ReimbChargesTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // These four items get a type equal to their own number and item 1 gets type 0, so an item
        // number in a test also tells its kind.
        for (int16_t type : {6, 7, 11, 12})
            rec.itemTypes[type] = type;
        rec.itemTypes[1] = 0;
        saved = *PrefGetPref();
        // Set after the copy was taken, so TearDown brings back the date that was there before.
        PrefGetPref()->setLastStmtDate(kLastStatement);
        scope = std::make_unique<ScopedAlertPresenter>(&alerts);
    }
    void TearDown() override {
        *PrefGetPref() = saved;
        scope.reset();
        RecordingTest::TearDown();
    }
    struct Charge {
        int16_t item, accnt;
        int64_t cents;
        DateType serviceDate = DateType();
        // Tells an amount that was not entered from an amount of 0.00. A blank line needs the
        // first.
        bool emptyAmount = false;
    };
    // Customer 1 on receivables account 2, with the charges.
    TransType prepared(const std::vector<Charge>& charges) {
        TransType t;
        EXPECT_TRUE(t.SetTotTargets(int16_t(charges.size())));
        t.targs[0].accnt = 2;
        t.targs[0].name = 1;
        for (size_t i = 0; i < charges.size(); ++i) {
            Target& l = t.targs[i + 1];
            l.item = charges[i].item;
            l.accnt = charges[i].accnt;
            l.amount = charges[i].emptyAmount ? BalType(DollarType()) : Money(charges[i].cents);
            l.serviceDate = charges[i].serviceDate;
            l.name = 1;
            l.memo = QStringLiteral("charge %1").arg(i + 1);
        }
        return t;
    }
    // The statement charges in the store, read through a connection of its own: (date, amount) each.
    std::vector<std::pair<DateType, int64_t>> storedCharges() {
        auto fresh = freshConnection();
        std::vector<std::pair<DateType, int64_t>> out;
        for (const store::ObjectPtr& o :
             fresh->managedObjectContext()->fetch(store::FetchRequest(QStringLiteral("masters")))) {
            TransType t;
            // Keeps transactions that can be read, have exactly two lines and carry view 25 on the
            // first. Other transactions in the file are passed over and do not disturb the counts.
            if (ReadTrans(*fresh, uint32_t(o->value(u"recNum").toInt()), t, false) == 1 && t.lastTarg == 1 &&
                t.targs[0].view == 25) {
                const BalType a = t.targs[1].amount;
                // The pennies are taken as a size without sign, and the sign is put back from
                // IsNegative.
                out.push_back({t.date, (a.IsNegative() ? -1 : 1) * int64_t(a.AsPennies())});
            }
        }
        return out;
    }

    ScriptedAlertPresenter alerts;
    std::unique_ptr<ScopedAlertPresenter> scope;
    Prefs saved;
};

TEST_F(ReimbChargesTest, OnlyLinesThatStandAloneAreRecorded) {
    const DateType day(3, 6, 124);
    TransType t = prepared({{1, 3, 1000, day},
                            {6, 0, 0},
                            {7, 0, 0},
                            {1, 3, 500, day},
                            {12, 0, 0},
                            {11, 0, 0},
                            {0, 0, 0, day, true}, // blank
                            {0, 0, 700, day}});   // an amount but neither item nor account
    // Index 0 is the customer's line. Among the charges, 1 is the service, 4 the service inside
    // the group and 8 the amount without an item. The group's heading and end are left out while
    // its member is recorded by itself.
    const bool want[] = {false, true, false, false, true, false, false, false, true};
    for (int16_t j = 0; j <= t.lastTarg; ++j)
        EXPECT_EQ(WantToRecordTarget(t, j), want[j]) << j;
    // The caller opens the store transaction and ends it. RecordTransactionsForTargets works in
    // between, so several charges are kept or dropped together.
    store::BeginTransaction(*edit);
    bool any = false;
    ASSERT_TRUE(RecordTransactionsForTargets(*edit, &t, &any));
    ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    EXPECT_TRUE(any);
    auto charges = storedCharges();
    // The fetch asks for no order, so the charges are sorted by amount before they are compared by
    // position.
    std::sort(charges.begin(), charges.end(), [](auto& a, auto& b) { return a.second < b.second; });
    ASSERT_EQ(charges.size(), 3u);
    EXPECT_EQ(charges[0].second, 500);
    EXPECT_EQ(charges[1].second, 700);
    EXPECT_EQ(charges[2].second, 1000);
    // The service date of the line became the date of the charge.
    EXPECT_EQ(charges[0].first, day);
}

TEST_F(ReimbChargesTest, AChargeWithoutServiceDateIsDatedToday) {
    TransType t = prepared({{1, 3, 1000}});
    store::BeginTransaction(*edit);
    ASSERT_TRUE(RecordTransactionsForTargets(*edit, &t, nullptr));
    ASSERT_TRUE(TransEndStoreTransaction(*edit, true));
    const auto charges = storedCharges();
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(charges[0].first, GetSystemDate());
}

TEST_F(ReimbChargesTest, ChargesOnOrBeforeTheLastStatementAreOld) {
    // The statement date itself counts as old. A line without a date does not, which fits its
    // being dated today when recorded. The subtotal lies nine days before the statement and still
    // does not count, since it is not recorded.
    struct Case {
        const char* what;
        DateType date;
        int16_t item;
        bool old;
    } const cases[] = {
        {"on the statement date", kLastStatement, 1, true},
        {"the day after", DateAdd(kLastStatement, 1), 1, false},
        {"no date", DateType(), 1, false},
        {"a subtotal is never recorded", DateSub(kLastStatement, 9), 6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckForOldTransDate(prepared({{c.item, 3, 1000, c.date}})), c.old) << c.what;
}

TEST_F(ReimbChargesTest, ARefusedChargeAnswersFalseAndLeavesTheCommitToTheCaller) {
    // The second charge has an amount on account 0 with an item whose account is missing: refused.
    TransType t = prepared({{1, 3, 1000}, {0, 99, 500}});
    // A good charge stands before the refused one, so the empty store at the end shows that the
    // good one was not kept either.
    store::BeginTransaction(*edit);
    bool any = false;
    EXPECT_FALSE(RecordTransactionsForTargets(*edit, &t, &any));
    EXPECT_FALSE(any) << "the flag keeps the caller's value";
    // Passing false gives up the open transaction. After a false answer this step is still the
    // caller's to take.
    TransEndStoreTransaction(*edit, false);
    EXPECT_TRUE(storedCharges().empty());
    // A null transaction is answered with false as well.
    EXPECT_FALSE(RecordTransactionsForTargets(*edit, nullptr, &any));
}

} // namespace
