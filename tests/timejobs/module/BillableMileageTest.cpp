// Billing trips from a sales form on a company file: the mileage rows the window offers, the lines the
// chosen trips become, hidden trips billed at OK, and the trips of a saved invoice billed in its own store
// transaction.

#include "../BillableFixture.h"

#include "sales/salesforms/SalesGrid.h"
#include "sales/salesforms/SalesSave.h"
#include "timejobs/billing/BillableMileage.h"
#include "timejobs/mileage/VehicleTrips.h"
#include "timejobs/module/TEJModule.h"

using namespace txntest;

namespace {

DateType day(int d) {
    return DateType(d, 4, 124);
}

class BillableMileage : public BillableTest {
protected:
    void SetUp() override {
        BillableTest::SetUp();
        TMNotifyInitialize();
        BillableMileageInitMod();
    }
    void TearDown() override {
        billableMileageHooks() = {};
        BillableTest::TearDown();
    }
    // A trip of `miles` for the job with the item, as the trip window stores it.
    int32_t trip(int16_t job, int16_t item, uint32_t miles, DateType end, int32_t status = kTripBillable) {
        VehicleTrip t;
        t.customer = job;
        t.item = item;
        t.startDate = end.ToNormalizedNSDate();
        t.endDate = end.ToNormalizedNSDate();
        t.totalMiles = Qty(int(miles));
        t.billingStatus = status;
        t.notes = QStringLiteral("Trip");
        store::BeginTransaction(*edit);
        const int32_t recNum = VehicleTripDBWrite(*edit, 0, t);
        EXPECT_FALSE(store::EndTransaction(*edit, recNum > 0).isSet());
        return recNum;
    }
    QString tripStatus(int32_t recNum) {
        return sqlite(
            QStringLiteral("SELECT ZBILLINGSTATUS FROM ZVEHICLETRIPS WHERE ZRECNUM = %1;").arg(recNum));
    }
    void refuseTripWrites(bool on) {
        store::Error error;
        ASSERT_TRUE(doc->store()->exec(on ? "CREATE TRIGGER refuse BEFORE UPDATE ON ZVEHICLETRIPS "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                                          : "DROP TRIGGER refuse;",
                                       &error));
    }
    static size_t links(const Target& line) { return line.billedMileageLinks.size(); }
};

} // namespace

TEST_F(BillableMileage, CombinedTripsOfOneItemMakeOneNewLineAndTheSavedInvoiceBillsThem) {
    const int32_t late = trip(1, 1, 10, day(9));
    const int32_t early = trip(1, 1, 20, day(5));
    const int32_t middle = trip(1, 1, 30, day(7));
    const int32_t design = trip(1, 3, 5, day(6));
    const int32_t other = trip(2, 1, 40, day(6));
    const int32_t done = trip(1, 1, 50, day(6), kTripBilled);
    ASSERT_TRUE(late && early && middle && design && other && done);
    EXPECT_TRUE(TeHasUnbilledMileage(*edit, 1));
    EXPECT_FALSE(TeHasUnbilledMileage(*edit, 3));

    // The invoice already holds a line of the same item: combining leaves it alone.
    auto e = buffer(4, {{2, 0, 1}, {3, -4000, 1, 1}});
    auto s = window(*e->newT);
    ASSERT_EQ(s->mileage.size(), 4u) << "the job's billable trips only";
    EXPECT_EQ(s->mileage[0].recNum, early) << "oldest first";
    EXPECT_EQ(s->mileage[0].amount, Money(80000));
    s->combineActivities = true;
    s->useNotes = false;
    TmExpSelectAllItems(*s, kTmExpMileage);
    EXPECT_EQ(s->mileageTotal, Money(240000));
    ASSERT_EQ(TmExpAddChosen(*s), 0);
    RecalcInvoice(*e);

    const TransType& t = *e->newT;
    ASSERT_EQ(t.lastTarg, 3);
    EXPECT_EQ(t.targs[1].amount, Money(-4000));
    EXPECT_EQ(links(t.targs[1]), 0u) << "a line from before OK is never combined into";
    const Target& labor = t.targs[2];
    EXPECT_EQ(labor.item, 1);
    EXPECT_EQ(labor.quantity, BalNegate(Qty(60)));
    EXPECT_EQ(labor.amount, Money(-240000));
    EXPECT_EQ(labor.serviceDate, day(5)) << "the earliest end date";
    EXPECT_EQ(labor.memo, "Carpentry labor");
    EXPECT_EQ(links(labor), 3u);
    EXPECT_EQ(t.targs[3].item, 3);
    EXPECT_EQ(links(t.targs[3]), 1u);
    EXPECT_EQ(tripStatus(early), "2") << "nothing is billed before the save";

    // The window opened again over the unsaved form shows its trips as on the form.
    auto again = window(*e->newT);
    ASSERT_EQ(again->mileage.size(), 4u);
    for (const TeMileageRow& r : again->mileage)
        EXPECT_EQ(r.use, kTmExpInThisForm) << r.recNum;

    // A trip's date changes after it went on the invoice: it is billed all the same.
    VehicleTrip moved;
    ASSERT_TRUE(VehicleTripDBRead(*edit, nullptr, middle, moved));
    moved.endDate = day(20).ToNormalizedNSDate();
    store::BeginTransaction(*edit);
    ASSERT_EQ(VehicleTripDBWrite(*edit, middle, moved), middle);
    ASSERT_FALSE(store::EndTransaction(*edit, true).isSet());

    ASSERT_EQ(InvoiceSaveAnswer(*edit, *e), 0);
    for (int32_t billed : {late, early, middle, design})
        EXPECT_EQ(tripStatus(billed), "3") << billed;
    EXPECT_EQ(tripStatus(other), "2");
    EXPECT_FALSE(TeHasUnbilledMileage(*edit, 1));
    expectBalanced();
}

TEST_F(BillableMileage, HiddenTripsAreBilledAtOKOrTheWindowStaysOpen) {
    const int32_t hidden = trip(1, 1, 10, day(5));
    const int32_t kept = trip(1, 1, 20, day(6));
    TransType t;
    ASSERT_TRUE(t.SetTotTargets(0));
    t.targs[0].name = 1;
    auto s = window(t);
    ASSERT_EQ(s->mileage.size(), 2u);
    TmExpToggleUse(*s, kTmExpMileage, 0);
    TmExpToggleHide(*s, kTmExpMileage, 0);
    EXPECT_EQ(s->mileage[0].use, kTmExpNotChosen) << "hiding unchooses";
    EXPECT_EQ(s->mileageTotal, Money(0));

    // A hide the store refuses fails the OK, and nothing of it is kept.
    refuseTripWrites(true);
    EXPECT_EQ(TmExpAddChosen(*s), 3);
    refuseTripWrites(false);
    EXPECT_EQ(tripStatus(hidden), "2");

    ASSERT_EQ(TmExpAddChosen(*s), 0);
    EXPECT_EQ(t.lastTarg, 0) << "nothing chosen, nothing added";
    EXPECT_EQ(tripStatus(hidden), "3");
    EXPECT_EQ(tripStatus(kept), "2");
    EXPECT_EQ(window(t)->mileage.size(), 1u);
}
