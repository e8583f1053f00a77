/*
 * Checks mileage rates and vehicle trips against a company database, plus a few text and size
 * helpers that need none. The rate tests type rows into a MileageRatesTable, save it, and ask for
 * the rate of a date through the same connection. The trip tests write records inside store
 * transactions, then compare the record-by-record walk with the rows a MileageList reports or
 * keeps.
 */
#include "../../transactions/TxnFixture.h"

#include "core/base/AlertService.h"
#include "core/base/SystemMetrics.h"
#include "core/values/DateExt.h"
#include "core/values/DateText.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "timejobs/mileage/MileageRates.h"
#include "timejobs/mileage/VehicleTrips.h"

namespace {

// The shown texts carry the system's decimal character; turning it into a point lets one expected
// text hold under any regional setting.
QString dot(QString text) {
    return text.replace(QLatin1Char(TFGetSystemMets()->decimalChar()), QLatin1Char('.'));
}

class MileageRates : public txntest::CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        SetAlertPresenter(&alerts);
    }
    void TearDown() override {
        // The presenter is a member of this fixture, so the pointer to it is cleared before the
        // fixture goes.
        SetAlertPresenter(nullptr);
        CompanyTest::TearDown();
    }
    store::TFCoreDataAccess& c() { return doc->connection(); }
    QString rateOn(DateType date) { return dot(MileageRateText(GetRateForDate(c(), date))); }
    // A table of rows typed as the window takes them, saved.
    bool saveRows(const std::vector<std::pair<QString, QString>>& rows) {
        MileageRatesTable table;
        // Rows go in last to first because addRate puts the new row at index 0. Given A then B, B
        // is typed first and A then lands above it, so the table ends up in the order of the
        // argument.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            table.addRate();
            if (!table.setCell(0, MileageRatesTable::kDateColumn, it->first) ||
                !table.setCell(0, MileageRatesTable::kRateColumn, it->second))
                return false;
        }
        return table.save(c(), &NextMileageRateRecNum);
    }
    int stored() { return CountRecords(c(), cMileageRatesTableID, store::Predicate()); }
    // Takes month, day, year, while DateType takes day, month and years since 1900: date(7, 1,
    // 2026) builds DateType(1, 7, 126), 1 July 2026.
    static QString date(int month, int day, int year) {
        return DateToNSString(DateType(day, month, year - 1900));
    }

    ScriptedAlertPresenter alerts;
};

} // namespace

// The rates start on 1 January and 1 July 2026. 30 June still gets 0.500 and 1 July already 0.550,
// so the start day is included; 15 March 2027 keeps the last rate, and 31 December 2025, before
// any rate, gives zero.
TEST_F(MileageRates, TheRateOfADateIsTheLatestOnOrBeforeIt) {
    ASSERT_TRUE(
        saveRows({{date(1, 1, 2026), QStringLiteral("0.5")}, {date(7, 1, 2026), QStringLiteral("0.55")}}));
    const struct {
        DateType day;
        const char* rate;
    } cases[] = {
        {DateType(30, 6, 126), "0.500"},  {DateType(1, 7, 126), "0.550"},  {DateType(1, 1, 126), "0.500"},
        {DateType(31, 12, 125), "0.000"}, {DateType(15, 3, 127), "0.550"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(rateOn(k.day), QLatin1String(k.rate)) << DateToNSString(k.day).toStdString();
}

TEST_F(MileageRates, TwoRatesOfOneDateAreBothStoredAndTheFirstWrittenApplies) {
    ASSERT_TRUE(
        saveRows({{date(3, 1, 2026), QStringLiteral("0.61")}, {date(3, 1, 2026), QStringLiteral("0.40")}}));
    EXPECT_EQ(stored(), 2);
    MileageRatesTable read;
    read.load(c());
    ASSERT_EQ(read.rowCount(), 2);
    // The row shown first is the one that applies.
    EXPECT_EQ(dot(read.rows()[0].rate), QStringLiteral("0.610"));
    // 2 March 2026 lies after the date both rows share, so both qualify and only their order
    // decides between 0.61 and 0.40.
    EXPECT_EQ(rateOn(DateType(2, 3, 126)), QStringLiteral("0.610"));
}

TEST_F(MileageRates, SavingReplacesEveryRateAndAnEmptyTableDeletesThemAll) {
    ASSERT_TRUE(
        saveRows({{date(1, 1, 2026), QStringLiteral("0.5")}, {date(7, 1, 2026), QStringLiteral("0.55")}}));
    MileageRatesTable table;
    table.load(c());
    ASSERT_EQ(table.rowCount(), 2);
    // Newest first.
    EXPECT_EQ(table.rows()[0].date, date(7, 1, 2026));
    // Row 0 is July's rate. Once it is gone from the store, 1 August falls back to January's
    // 0.500; with the last row gone too, the lookup gives zero.
    table.removeRow(0);
    ASSERT_TRUE(table.save(c(), &NextMileageRateRecNum));
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(rateOn(DateType(1, 8, 126)), QStringLiteral("0.500"));
    table.removeRow(0);
    ASSERT_TRUE(table.save(c(), &NextMileageRateRecNum));
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(rateOn(DateType(1, 8, 126)), QStringLiteral("0.000"));
}

TEST_F(MileageRates, ANewRowStartsTodayAtZeroAndATypedRateShowsThreeDecimalsOnceLeft) {
    MileageRatesTable table;
    table.addRate();
    // The second row gives the selection somewhere to go, since a typed rate is reformatted when
    // its row is left.
    table.addRate();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.rows()[0].date, DateToNSString(GetSystemDate()));
    EXPECT_EQ(dot(table.rows()[0].rate), QStringLiteral("0.000"));
    table.selectionChanged(0);
    ASSERT_TRUE(table.setCell(0, MileageRatesTable::kRateColumn, QStringLiteral("0.5")));
    EXPECT_EQ(table.rows()[0].rate, QStringLiteral("0.5"));
    table.selectionChanged(1);
    EXPECT_EQ(dot(table.rows()[0].rate), QStringLiteral("0.500"));
    // Decimal rounding, never through binary fractions.
    const struct {
        // The half in 0.5855 rounds up and 0.5854 rounds down; 1,234.1 loses its thousands
        // separator and is padded to three decimals.
        const char* typed;
        const char* shown;
    } cases[] = {{"0.5855", "0.586"}, {"0.5854", "0.585"}, {"1,234.1", "1234.100"}, {"0.575", "0.575"}};
    for (const auto& k : cases)
        EXPECT_EQ(dot(NormaliseMileageRateText(QString::fromLatin1(k.typed))), QLatin1String(k.shown))
            << k.typed;
}

TEST_F(MileageRates, ABadDateOrRateIsRefusedAndKeepsTheCell) {
    MileageRatesTable table;
    table.addRate();
    const QString today = table.rows()[0].date;
    EXPECT_FALSE(table.setCell(0, MileageRatesTable::kDateColumn, QStringLiteral("13/45/26")));
    EXPECT_TRUE(table.lastEditRejected());
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_TRUE(alerts.shown.back().message.contains(QStringLiteral("Invalid date")) ||
                alerts.shown.back().informativeText.contains(QStringLiteral("Invalid date")));
    EXPECT_EQ(table.rows()[0].date, today);
    EXPECT_FALSE(table.setCell(0, MileageRatesTable::kRateColumn, QStringLiteral("0.5x")));
    EXPECT_EQ(dot(table.rows()[0].rate), QStringLiteral("0.000"));
    // An empty text leaves the cell and is no refusal.
    EXPECT_TRUE(table.setCell(0, MileageRatesTable::kRateColumn, QString()));
    // The flag tells of the latest edit only: an accepted text clears what a refusal set.
    EXPECT_FALSE(table.lastEditRejected());
    // A two-digit year takes the century rule.
    ASSERT_TRUE(table.setCell(0, MileageRatesTable::kDateColumn, QStringLiteral("07/01/26")));
    EXPECT_EQ(table.rows()[0].date, date(7, 1, 2026));
}

namespace {

class VehicleTrips : public txntest::CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        store::Context& context = *doc->managedObjectContext();
        for (int recNum : {1, 2}) {
            store::ObjectPtr v = context.insert(cVehiclesTableID);
            v->setValue(u"recNum", recNum);
            v->setValue(u"vehicleName", QStringLiteral("Vehicle %1").arg(recNum));
        }
        ASSERT_TRUE(context.save());
    }
    store::TFCoreDataAccess& c() { return doc->connection(); }
    // Writes a one-day trip and returns its record number. Passing 0 to VehicleTripDBWrite asks
    // for a new record, and the write sits between BeginTransaction and EndTransaction, which is
    // told whether a number came back.
    int32_t trip(int16_t vehicle, DateType end, uint32_t timeStamp, int odomEnd = 0) {
        VehicleTrip t;
        t.vehicle = vehicle;
        t.startDate = end.ToNormalizedNSDate();
        t.endDate = end.ToNormalizedNSDate();
        t.odomEnd = txntest::Qty(odomEnd);
        t.totalMiles = txntest::Qty(10);
        t.billingStatus = kTripNotBillable;
        t.timeStamp = timeStamp;
        store::BeginTransaction(c());
        const int32_t recNum = VehicleTripDBWrite(c(), 0, t);
        EXPECT_FALSE(store::EndTransaction(c(), recNum > 0).isSet());
        return recNum;
    }
    // The record numbers of a list's rows in their order.
    static std::vector<int32_t> recNums(const MileageList& list) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list.count(); ++i)
            out.push_back(list.GetEntry(i).recNum);
        return out;
    }
    // Passing 0 asks for the first trip, or the last when going back, and a result of 0 means no
    // trip is left. Each number found is the start of the next step.
    std::vector<int32_t> walk(bool forward) {
        std::vector<int32_t> order;
        for (int32_t r = forward ? GetNextTripByDateTime(c(), 0) : GetPrevTripByDateTime(c(), 0); r != 0;
             r = forward ? GetNextTripByDateTime(c(), r) : GetPrevTripByDateTime(c(), r))
            order.push_back(r);
        return order;
    }
};

} // namespace

TEST_F(VehicleTrips, TripsOfOneDayWalkByTimeStampThenRecordNumberAndTheListFollows) {
    const DateType march1(1, 3, 126);
    const int32_t a = trip(1, march1, 100);
    const int32_t b = trip(1, march1, 100); // saved in the same second
    const int32_t c3 = trip(1, march1, 50);
    // The latest stamp, 900, is on the earliest day, so d can come first only if the day outranks
    // the stamp. Then 50 puts c3 before a and b, whose equal stamps leave the record number to
    // decide.
    const int32_t d = trip(2, DateType(28, 2, 126), 900);
    ASSERT_TRUE(a && b && c3 && d);
    EXPECT_EQ(walk(true), (std::vector<int32_t>{d, c3, a, b}));
    EXPECT_EQ(walk(false), (std::vector<int32_t>{b, a, c3, d}));
    EXPECT_EQ(GetPrevTripByDateTime(c(), d), 0);
    EXPECT_EQ(GetNextTripByDateTime(c(), b), 0);

    auto list = MileageList::MileageListNew(freshConnection());
    std::vector<int32_t> reported;
    ASSERT_TRUE(list->Create(
        MileageCrit(),
        [&](MileageList&, int, const MileageListUpdateEntry* row, const MileageListUpdateEntry*) {
            reported.push_back(row->entry.recNum);
            return 0;
        },
        MileageListKind::KeepAndReport, kMileageSortDates, 0, nullptr));
    EXPECT_EQ(reported, (std::vector<int32_t>{d, c3, a, b}));
    // A list that keeps its rows quietly holds them in the same order.
    auto kept = MileageList::MileageListNew(freshConnection());
    ASSERT_TRUE(kept->Create(MileageCrit(), {}, MileageListKind::Keep, kMileageSortDates, 0, nullptr));
    EXPECT_EQ(recNums(*kept), (std::vector<int32_t>{d, c3, a, b}));
    // An explicit sort by dates gives another order than Create: c3's lower stamp no longer
    // counts, and the trips of 1 March stand in the order they were written.
    list->Sort(kMileageSortDates);
    EXPECT_EQ(recNums(*list), (std::vector<int32_t>{d, a, b, c3}));

    BalType end;
    EXPECT_FALSE(GetLastTripOdomEndForVehicle(c(), 3, &end));
    DateType latest, earliest;
    ASSERT_TRUE(GetLatestTripDate(&latest) && GetEarliestTripDate(&earliest));
    EXPECT_EQ(latest, march1);
    EXPECT_EQ(earliest, DateType(28, 2, 126));
}

// Dates before 2001 are stored as seconds below zero: a kept list still orders them before the later ones,
// and reads each trip's days and figures as the record reader does.
TEST_F(VehicleTrips, AKeptListOrdersTripsAcrossTheStoresEpoch) {
    // Written out of date order, so record numbers cannot give the expected result by chance. 1
    // January 2001 is the store's zero date; the two trips of 31 December 1999 lie below it and
    // are told apart by stamps 3 and 9.
    const int32_t late = trip(1, DateType(2, 1, 101), 5);
    const int32_t early = trip(2, DateType(31, 12, 99), 9);
    const int32_t epoch = trip(1, DateType(1, 1, 101), 7);
    const int32_t earlier = trip(1, DateType(31, 12, 99), 3);
    auto kept = MileageList::MileageListNew(freshConnection());
    ASSERT_TRUE(kept->Create(MileageCrit(), {}, MileageListKind::Keep, kMileageSortDates, 0, nullptr));
    EXPECT_EQ(recNums(*kept), (std::vector<int32_t>{earlier, early, epoch, late}));
    for (int32_t i = 0; i < kept->count(); ++i) {
        const MileageListEntry& e = kept->GetEntry(i);
        VehicleTrip stored;
        ASSERT_TRUE(VehicleTripDBRead(c(), nullptr, e.recNum, stored));
        EXPECT_EQ(e.endDate, DateExt::dateType(stored.endDate));
        EXPECT_EQ(e.startDate, DateExt::dateType(stored.startDate));
        EXPECT_EQ(e.totalMiles, stored.totalMiles);
        EXPECT_EQ(e.vehicle, stored.vehicle);
    }
}

// Vehicle 1's last trip is the one of 1 March with stamp 20, which ends at 1350. The higher 1500
// and the later stamp 30 belong to 28 February, so the day wins over both; vehicle 2's trip of 5
// March must not count.
TEST_F(VehicleTrips, TheLastTripOfAVehicleGivesItsOdometer) {
    trip(1, DateType(1, 3, 126), 10, 1200);
    trip(1, DateType(1, 3, 126), 20, 1350);
    trip(1, DateType(28, 2, 126), 30, 1500);
    trip(2, DateType(5, 3, 126), 5, 77);
    BalType end;
    ASSERT_TRUE(GetLastTripOdomEndForVehicle(c(), 1, &end));
    EXPECT_EQ(end, txntest::Qty(1350));
}

// 128 is the smallest slot, even for size 0. A size of exactly 128 keeps it, and 130 moves up to
// 256.
TEST(MileageListSlots, EntrySizesRoundUpToPowersOfTwo) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 128}, {76, 128}, {100, 128}, {128, 128}, {130, 256}};
    for (auto [size, slot] : cases)
        EXPECT_EQ(MileageListSlotSize(size), slot) << size;
}

TEST(OdometerReadings, RoundToOneDecimalWithTheCarryAndGiveTheTotal) {
    const auto dot = [](QString t) {
        return t.replace(QLatin1Char(TFGetSystemMets()->decimalChar()), QLatin1Char('.'))
            .remove(TFGetSystemMets()->thouSep());
    };
    // 12.05 rounds its half up to 12.1. 12.96 carries into the whole part, and the zero decimal is
    // dropped to give 13; an empty text counts as 0.
    const std::pair<const char*, const char*> rounded[] = {
        {"12.34", "12.3"},    {"12.96", "13"}, {"12.04", "12"}, {"12.05", "12.1"},
        {"1,012.96", "1013"}, {"", "0"},       {"7", "7"},      {"0.95", "1"},
    };
    for (auto [typed, shown] : rounded)
        EXPECT_EQ(dot(RoundOdometerText(QString::fromLatin1(typed))), QLatin1String(shown)) << typed;
    // From 1,000 to 1,012.96 is 12.96, shown as 13; from 100.2 to 100.25 is 0.05, shown as 0.1.
    EXPECT_EQ(dot(*TripTotalText(QStringLiteral("1,000"), QStringLiteral("1,012.96"))), QStringLiteral("13"));
    EXPECT_EQ(dot(*TripTotalText(QStringLiteral("100.2"), QStringLiteral("100.25"))), QStringLiteral("0.1"));
    // The end reading must be above the start: equal readings give no total, not a total of 0.
    EXPECT_FALSE(TripTotalText(QStringLiteral("100"), QStringLiteral("90")));
    EXPECT_FALSE(TripTotalText(QStringLiteral("90"), QStringLiteral("90")));
}
