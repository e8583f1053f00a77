#pragma once

// The vehicles' trips in the store ("vehicleTrips"), read and written only through these functions, and
// the trip list that reports and sales forms build from it. Trips walk in trip order: end date, then time
// stamp, then record number. Record numbers come from the document's billable-records pool.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "lists/engine/EdListCrit.h"
#include "records/SettingsRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Billing states of a trip.
inline constexpr int32_t kTripNotBillable = 1;
inline constexpr int32_t kTripBillable = 2;
inline constexpr int32_t kTripBilled = 3;

// Fills the trip of that record number (with a date: only when its end date is that day); false when
// there is none.
bool VehicleTripDBRead(store::TFCoreDataAccess& connection, const DateType* date, int32_t recNum,
                       VehicleTrip& trip);
// Writes the trip under the record number (0: the next of the pool, put into the trip); the number, or 0
// when none could be had or the store refused.
int32_t VehicleTripDBWrite(store::TFCoreDataAccess& connection, int32_t recNum, VehicleTrip& trip);
// Deletes the trip; false when the store refused.
bool VehicleTripDBDelete(store::TFCoreDataAccess& connection, int32_t recNum);
// The trip after (before) the one of that record number in trip order; with 0 the first (last) of all;
// 0 when there is none.
int32_t GetNextTripByDateTime(store::TFCoreDataAccess& connection, int32_t recNum);
int32_t GetPrevTripByDateTime(store::TFCoreDataAccess& connection, int32_t recNum);
// The odometer at the end of the vehicle's latest trip; false when the vehicle has none.
bool GetLastTripOdomEndForVehicle(store::TFCoreDataAccess& connection, int16_t vehicle, BalType* odomEnd);
// Whether any trip names the item or the class.
bool ItemUsedInVehicleTrip(store::TFCoreDataAccess& connection, int16_t item);
bool ProjUsedInVehicleTrip(store::TFCoreDataAccess& connection, int16_t clas);
// The latest and the earliest end date of the open company's trips; false when it has none.
bool GetLatestTripDate(DateType* date);
bool GetEarliestTripDate(DateType* date);

// ---- Odometer readings ----

// A typed reading as a quantity; none when the text is not an acceptable amount (warns when asked to).
std::optional<BalType> ParseOdometer(const QString& text, bool warn);
// A reading as the window shows it: whole miles, then the tenth unless it is 0.
QString OdometerText(const BalType& value);
// A reading rounded to one decimal, half up and carrying into the whole miles (12.96 shows 13); a whole
// value shows no decimal. `fallback` stands in for an empty text; text that is not a number stays.
QString RoundOdometerText(const QString& text, const QString& fallback = QStringLiteral("0"));
// The miles from start to end rounded as a reading; none unless the end is above the start.
std::optional<QString> TripTotalText(const QString& start, const QString& end);

// ---- The trip list ----

enum MileageAmountTest : uint8_t {
    kMileageNoTest = 0,
    kMileageLess = 1,
    kMileageEqual = 2,
    kMileageGreater = 3
};

struct MileageCrit {
    DateType lowDate = LowDate();
    DateType highDate = HighDate();
    BalType milesAmount;
    uint8_t milesTest = kMileageNoTest;
    BalType moneyAmount; // compared with the miles times the rate of the end date
    uint8_t moneyTest = kMileageNoTest;
    int32_t billingStatus = 0; // 0: any
    EdListCritType vehicles;
    EdListCritType customers;
    EdListCritType items;
    EdListCritType classes;

    void CopyFrom(const MileageCrit& other) { *this = other; }
};

struct MileageListEntry {
    int32_t recNum = 0;
    int16_t rowState = 0;  // the owner's
    uint8_t checkMark = 0; // the owner's
    BalType odomStart;
    BalType odomEnd;
    BalType totalMiles;
    BalType rate;
    BalType billingRate; // zero for a trip that is not billable
    BalType deductibleAmount;
    BalType billingAmount;
    DateType startDate;
    DateType endDate;
    QString description; // the item's; the trip's notes for item -1
    QString notes;
    int32_t billingStatus = 0;
    int16_t customer = 0;
    int16_t item = 0;
    int16_t clas = 0;
    int16_t vehicle = 0;
};

// The size of a legacy row record, the default entry size.
inline constexpr int32_t kMileageListEntrySize = 76;
inline constexpr int32_t kMileageListGrowth = 20;

enum class MileageListKind { ReportOnly = 0, KeepAndReport = 1, Keep = 2 };
enum MileageSortOrder : int16_t {
    kMileageSortDates = 1,
    kMileageSortVehicles = 2,
    kMileageSortJobs = 3,
    kMileageSortItems = 4
};

struct MileageListUpdateEntry {
    int32_t row = -1; // -1: not kept in the list
    MileageListEntry entry;
};

class MileageList;
namespace store {
class FetchedRow;
}
// (list, message 0, the new row, the old row) -> 0 goes on, anything else stops the search.
using MileageListProc = std::function<int(MileageList&, int message, const MileageListUpdateEntry* row,
                                          const MileageListUpdateEntry* old)>;
using MileageFilterProc = std::function<bool(MileageList&, const VehicleTrip& trip, void* filterData)>;

class MileageList {
public:
    // An empty list that reads through the connection.
    static std::unique_ptr<MileageList> MileageListNew(std::shared_ptr<store::TFCoreDataAccess> connection);

    bool Create(const MileageCrit& crit, MileageListProc proc, MileageFilterProc filter, MileageListKind kind,
                int16_t sortOrder, int32_t entrySize, void* ownerData, void* filterData);
    bool Create(const MileageCrit& crit, MileageListProc proc, MileageListKind kind, int16_t sortOrder,
                int32_t entrySize, void* ownerData) {
        return Create(crit, std::move(proc), {}, kind, sortOrder, entrySize, ownerData, nullptr);
    }
    bool Search();
    void Sort(int16_t order);
    bool MatchesCriteria(const VehicleTrip& trip);
    bool AddVehicleTrip(const VehicleTrip& trip, int32_t recNum);

    int32_t count() const { return int32_t(m_rows.size()); }
    const MileageListEntry& GetEntry(int32_t row) const { return m_rows[size_t(row)]; }
    MileageListEntry& GetEntry(int32_t row) { return m_rows[size_t(row)]; }
    int32_t slotSize() const { return m_slotSize; }
    size_t capacity() const { return m_rows.capacity(); }
    bool isSorted() const { return m_sorted; }
    int16_t sortOrder() const { return m_sortOrder; }
    bool searching() const { return m_searching; }
    const MileageCrit& criteria() const { return m_crit; }
    void* ownerData() const { return m_ownerData; }
    // The trip being looked at while the search runs (without a filter procedure, without its creation
    // and modification dates).
    const VehicleTrip* scratchTrip() const;

private:
    explicit MileageList(std::shared_ptr<store::TFCoreDataAccess> connection)
        : m_connection(std::move(connection)) {}
    MileageListEntry makeEntry(const VehicleTrip& trip, int32_t recNum) const;
    // The rate, the item's description and billing rate, and the two amounts of a row.
    void price(MileageListEntry& e) const;
    bool addEntry(MileageListEntry&& entry);
    // The criteria's tests but the filter procedure's.
    bool passes(int16_t vehicle, int16_t customer, int16_t item, int16_t clas, int32_t status,
                const BalType& miles, DateType end) const;
    void readRates(store::Context& context);
    BalType rateOn(DateType date) const;

    std::shared_ptr<store::TFCoreDataAccess> m_connection;
    MileageCrit m_crit;
    MileageListProc m_proc;
    MileageFilterProc m_filter;
    MileageListKind m_kind = MileageListKind::ReportOnly;
    int16_t m_sortOrder = 0;
    bool m_sorted = false;
    bool m_searching = false;
    int32_t m_slotSize = 0;
    void* m_ownerData = nullptr;
    void* m_filterData = nullptr;
    std::vector<MileageListEntry> m_rows;
    // The row the search is at, and the trip made of it when asked for.
    const store::FetchedRow* m_row = nullptr;
    bool m_withRecordDates = false;
    mutable bool m_scratchRead = false;
    mutable VehicleTrip m_scratch;
    // The rates, read once per search: (day number, rate), latest first, first written first within a day.
    std::vector<std::pair<int32_t, BalType>> m_rates;
};

// The slot size of an entry size: 0 means the row record's; rounded up to the next power of two.
int32_t MileageListSlotSize(int32_t entrySize);
