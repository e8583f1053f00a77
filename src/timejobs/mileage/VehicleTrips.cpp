/*
 * Vehicle trips are read, written, stepped through in date order and collected here into priced
 * lists for reports. A list starts in Create(), which stores the criteria and callbacks and runs
 * Search(). Search() loads all rates first, then takes each trip row through passes(), the
 * optional filter, price() and addEntry(). Depending on the list's kind, addEntry() keeps the
 * entry, reports it to the owner's procedure, or does both. The rates, the current row and the
 * scratch trip are shared state of the search, so the pricing and matching methods depend on
 * Search() having filled the rates. The odometer functions turn typed text into quantities and
 * back.
 */
#include "timejobs/mileage/VehicleTrips.h"

#include "app/document/TFCompanyFileDoc.h"
#include "core/base/SystemMetrics.h"
#include "core/values/AmountText.h"
#include "core/values/DateExt.h"
#include "core/values/StoredAmount.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/engine/EdListTypes.h"
#include "records/AccountRecords.h"
#include "records/RecordConverters.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "store/FetchedRow.h"
#include "timejobs/mileage/MileageRates.h"
#include "transactions/txlist/LineTest.h"
#include "users/TFVeravorAvida.h"

#include <algorithm>
#include <bit>

namespace {

const QString kRecNum = QStringLiteral("recNum");

// The stored columns of a trip, in the order readTripRow reads them.
enum TripColumn {
    // These values index the fetched row, so they must follow the order of the names in
    // tripColumns(). A field that list rows need has to stand before kColCreated, because the
    // shorter column list is cut there.
    kColRecNum,
    kColVehicle,
    kColCustomer,
    kColItem,
    kColClass,
    kColStart,
    kColEnd,
    kColOdomStart,
    kColOdomEnd,
    kColMiles,
    kColStatus,
    kColStamp,
    kColNotes,
    // Read only for a whole trip.
    kColCreated,
    kColModified,
};

// The columns of a whole trip, or (withRecordDates off) of the fields a list row takes.
const QStringList& tripColumns(bool withRecordDates) {
    static const QStringList columns = {
        kRecNum,
        QStringLiteral("vehicle"),
        QStringLiteral("customer"),
        QStringLiteral("item"),
        QStringLiteral("clas"),
        QStringLiteral("startDate"),
        QStringLiteral("endDate"),
        QStringLiteral("odomStart"),
        QStringLiteral("odomEnd"),
        QStringLiteral("totalMiles"),
        QStringLiteral("billingStatus"),
        QStringLiteral("timeStamp"),
        QStringLiteral("notes"),
        QStringLiteral("createDate"),
        QStringLiteral("modDate"),
    };
    // kColCreated is 13, so this keeps the first 13 names and leaves out the two record dates.
    static const QStringList rowColumns = columns.mid(0, kColCreated);
    return withRecordDates ? columns : rowColumns;
}

QDateTime rowDate(const store::FetchedRow& row, int col) {
    const std::optional<double> seconds = row.realIfAny(col);
    return seconds ? store::dates::fromStoreSeconds(*seconds) : QDateTime();
}

BalType rowAmount(const store::FetchedRow& row, int col) {
    BalType amount;
    QByteArrayView bytes;
    // The stored bytes are parsed in place when the row can give them; otherwise the text is
    // converted to UTF-8 first. Both ways end in the same parser.
    if (row.textBytes(col, &bytes))
        cdBytesToBalType(bytes, &amount);
    else
        cdBytesToBalType(row.text(col).toUtf8(), &amount);
    return amount;
}

// A text column as FetchedRow::text reads it, from its bytes: a trip's notes are mostly empty.
QString rowText(const store::FetchedRow& row, int col) {
    QByteArrayView bytes;
    if (!row.textBytes(col, &bytes))
        return row.text(col);
    return bytes.data() ? QString::fromUtf8(bytes) : QString();
}

// Where a row of tripColumns() stands in the store's order by end date, time stamp and record number
// (none first, as the store sorts it). The end date is kept as bits that order like the seconds, so that
// sorting compares integers only.
struct TripOrder {
    uint64_t end;
    bool hasStamp;
    int64_t stamp, recNum;
    uint32_t row;
    // The default comparison goes through the members in the order they are declared, so moving
    // one changes the sort. The row position comes last and keeps fully equal keys in fetch order.
    auto operator<=>(const TripOrder&) const = default;
};

uint64_t orderedBits(double seconds) {
    // -0 and 0 are the same instant.
    const uint64_t bits = std::bit_cast<uint64_t>(seconds == 0 ? 0.0 : seconds);
    // Negative numbers have all bits inverted, so that a larger magnitude sorts lower, and the
    // others get the top bit, which puts them above every negative. For example -2.0 becomes
    // 0x3FFFFFFFFFFFFFFF, -1.0 becomes 0x400FFFFFFFFFFFFF and 1.0 becomes 0xBFF0000000000000.
    return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}

TripOrder tripOrder(const store::FetchedRow& row, size_t at) {
    const std::optional<double> end = row.realIfAny(kColEnd);
    return {end ? orderedBits(*end) : ~uint64_t(0), !row.isNull(kColStamp), row.integer(kColStamp),
            row.integer(kColRecNum), uint32_t(at)};
}

// The positions of the rows in TripOrder's order. The time stamp (none first) and the record number fit
// one word as the program writes them, so that sorting mostly compares two words.
std::vector<uint32_t> sortedPositions(const std::vector<TripOrder>& order) {
    struct Packed {
        uint64_t end, tie;
        uint32_t row;
    };
    std::vector<Packed> packed;
    packed.reserve(order.size());
    for (const TripOrder& o : order) {
        // One key outside these ranges ends the packing; the sizes then differ below and the full
        // keys are sorted instead.
        if (o.stamp < 0 || o.stamp > int64_t(UINT32_MAX) || o.recNum < 0 || o.recNum > INT32_MAX)
            break;
        // Adding one frees 0 for a missing stamp, so a trip without a stamp sorts before one
        // stamped 0.
        const uint64_t stamp = o.hasStamp ? uint64_t(o.stamp) + 1 : 0;
        // The record number takes the low 31 bits and the stamp, at most 2^32 after the addition,
        // the 33 bits above, so the pair just fits 64 bits. Stamp 5 and record 7 give 6 x 2^31 +
        // 7, or 12884901895.
        packed.push_back({o.end, stamp << 31 | uint64_t(o.recNum), o.row});
    }
    std::vector<uint32_t> rows;
    rows.reserve(order.size());
    if (packed.size() == order.size()) {
        std::sort(packed.begin(), packed.end(), [](const Packed& a, const Packed& b) {
            return a.end != b.end ? a.end < b.end : a.tie < b.tie;
        });
        for (const Packed& p : packed)
            rows.push_back(p.row);
        return rows;
    }
    // The slower path compares whole keys, including negative stamps and large record numbers that
    // the packed form cannot hold.
    std::vector<TripOrder> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (const TripOrder& o : sorted)
        rows.push_back(o.row);
    return rows;
}

// The fields that a trip and a list row share, from a row of tripColumns().
template <class Out>
void readSharedFields(const store::FetchedRow& row, Out& out) {
    // The template relies on VehicleTrip and MileageListEntry using the same names for these
    // fields. The dates are left to the callers because the two types hold them differently.
    out.recNum = int32_t(row.integer(kColRecNum));
    out.vehicle = int16_t(row.integer(kColVehicle));
    out.customer = int16_t(row.integer(kColCustomer));
    out.item = int16_t(row.integer(kColItem));
    out.clas = int16_t(row.integer(kColClass));
    out.odomStart = rowAmount(row, kColOdomStart);
    out.odomEnd = rowAmount(row, kColOdomEnd);
    out.totalMiles = rowAmount(row, kColMiles);
    out.billingStatus = int32_t(row.integer(kColStatus));
    out.notes = rowText(row, kColNotes);
}

// One trip as the record reader would fill it, from a row of tripColumns(); without the record dates
// the trip has none.
void readTripRow(const store::FetchedRow& row, bool withRecordDates, VehicleTrip& trip) {
    // The scratch trip is reused from row to row, so it is emptied first; otherwise record dates
    // from an earlier read could remain when this one skips them.
    trip = VehicleTrip();
    readSharedFields(row, trip);
    trip.startDate = rowDate(row, kColStart);
    trip.endDate = rowDate(row, kColEnd);
    if (withRecordDates) {
        trip.createDate = rowDate(row, kColCreated);
        trip.modDate = rowDate(row, kColModified);
    }
    trip.timeStamp = uint32_t(row.integer(kColStamp));
}

// The day of a stored date as DateExt::dateType reads the instant, without making it.
DateType rowDay(const store::FetchedRow& row, int col) {
    const std::optional<double> seconds = row.realIfAny(col);
    return seconds ? RecordEntity::DayFromStoreSeconds(*seconds) : NullDate();
}

// The fields of a list row that a row of tripColumns() holds itself: a report reads every trip of its
// dates, so neither the trip nor its instants are made.
void readEntryRow(const store::FetchedRow& row, MileageListEntry& e) {
    // Rates, description and amounts are not filled here; price() adds them once the trip has
    // passed the criteria.
    readSharedFields(row, e);
    e.startDate = rowDay(row, kColStart);
    e.endDate = rowDay(row, kColEnd);
}

QVariant day(const QDateTime& date) {
    return RecordEntity::DayValue(DateExt::dateType(date));
}

// The first trip of the fetch, as (record number); 0 when none.
int32_t firstOf(store::TFCoreDataAccess& c, const store::Predicate& predicate, bool ascending) {
    store::Context* context = c.managedObjectContext();
    if (!context)
        return 0;
    store::FetchRequest request(cVehicleTripsTableID, predicate);
    // All three keys turn together, so descending order is the exact reverse and its first row is
    // the last trip. stepFrom() compares by the same keys, and the two must be changed together.
    request.sort = {{QStringLiteral("endDate"), ascending, {}},
                    {QStringLiteral("timeStamp"), ascending, {}},
                    {kRecNum, ascending, {}}};
    request.limit = 1;
    const auto found = context->fetch(request);
    return found.empty() ? 0 : int32_t(found.front()->value(kRecNum).toLongLong());
}

int32_t stepFrom(store::TFCoreDataAccess& c, int32_t recNum, bool forward) {
    // Record number 0 means no current trip: stepping forward then gives the first trip of all,
    // stepping back the last.
    if (recNum == 0)
        return firstOf(c, store::Predicate(), forward);
    VehicleTrip trip;
    if (!VehicleTripDBRead(c, nullptr, recNum, trip))
        return 0;
    const QString op = forward ? QStringLiteral(">") : QStringLiteral("<");
    const QVariant end = day(trip.endDate);
    // The condition spells out "after this trip" key by key: a later end date, or the same date
    // and a later stamp, or both the same and a higher record number. arg() puts the operator in
    // all three %1 places, while the six values fill the other marks from left to right. From
    // record 7, a trip with the same date and stamp but record 9 is the next one forward.
    const store::Predicate after = store::Predicate::format(
        QStringLiteral("endDate %1 %@ OR (endDate == %@ AND timeStamp %1 %d) OR "
                       "(endDate == %@ AND timeStamp == %d AND recNum %1 %d)")
            .arg(op),
        {end, end, qint64(trip.timeStamp), end, qint64(trip.timeStamp), qint64(recNum)});
    return firstOf(c, after, forward);
}

bool usedBy(store::TFCoreDataAccess& c, const char* attribute, int16_t recNum) {
    // The attribute becomes part of the predicate's text, so it must be a column name fixed in the
    // code; the record number is passed as a value.
    return CountRecords(c, cVehicleTripsTableID,
                        store::Predicate::format(QString::fromLatin1(attribute) + QStringLiteral(" == %d"),
                                                 {qint64(recNum)})) != 0;
}

bool tripDate(DateType* date, bool latest) {
    TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
    if (!doc)
        return false;
    store::TFCoreDataAccess& c = doc->connection();
    // The latest date needs descending order, hence the negation. Callers may pass a null `date`
    // when they only want to know whether there is a trip.
    const int32_t recNum = firstOf(c, store::Predicate(), !latest);
    VehicleTrip trip;
    if (recNum == 0 || !VehicleTripDBRead(c, nullptr, recNum, trip))
        return false;
    if (date)
        *date = DateExt::dateType(trip.endDate);
    return true;
}

int amountTest(BalType value, BalType against) {
    // The shift makes a comparison result of 0 into 2, so that the result can be matched directly
    // against the test number in the criteria.
    return BalCompare(value, against) + 2;
}

BalType zeroQty() {
    BalType b;
    b.Compose(0, 0, kBalQty);
    return b;
}

} // namespace

bool VehicleTripDBRead(store::TFCoreDataAccess& c, const DateType* date, int32_t recNum, VehicleTrip& trip) {
    if (recNum == 0)
        return false;
    // The record is read into a local, so the caller's trip keeps its contents when nothing is
    // found. A date, when given, must match as well as the number.
    VehicleTrip read;
    const store::Predicate predicate =
        date ? store::Predicate::format(QStringLiteral("recNum == %d AND endDate == %@"),
                                        {qint64(recNum), RecordEntity::DayValue(*date)})
             : store::Predicate::format(QStringLiteral("recNum == %d"), {qint64(recNum)});
    if (DBReadRecord(c, cVehicleTripsTableID, &read, predicate) != kReadFound)
        return false;
    read.recNum = recNum;
    trip = read;
    trip.recNum = recNum;
    return true;
}

int32_t VehicleTripDBWrite(store::TFCoreDataAccess& c, int32_t recNum, VehicleTrip& trip) {
    if (recNum == 0) {
        TFCompanyFileDoc* doc = TFCompanyFileDoc::currentCompanyDoc();
        // A trip without a number gets a new one from the billable records' pool; if none can be
        // had, nothing is written. Otherwise the number is put into the caller's trip before the
        // write, and 0 is returned when the write fails.
        recNum = doc ? doc->nextFreeRecNumInPoolWithKey(kBillableRecordsKey) : 0;
        if (recNum == 0)
            return 0;
    }
    trip.recNum = recNum;
    return DBWriteRecord(c, cVehicleTripsTableID, uint32_t(recNum), trip, kRecNum) == 1 ? recNum : 0;
}

bool VehicleTripDBDelete(store::TFCoreDataAccess& c, int32_t recNum) {
    return !DBDeleteRecord(c, cVehicleTripsTableID, recNum).isSet();
}

int32_t GetNextTripByDateTime(store::TFCoreDataAccess& c, int32_t recNum) {
    return stepFrom(c, recNum, true);
}

int32_t GetPrevTripByDateTime(store::TFCoreDataAccess& c, int32_t recNum) {
    return stepFrom(c, recNum, false);
}

bool GetLastTripOdomEndForVehicle(store::TFCoreDataAccess& c, int16_t vehicle, BalType* odomEnd) {
    // The last trip is the last by end date, stamp and record number, not the one with the highest
    // reading. A null `odomEnd` only asks whether the vehicle has a trip.
    const int32_t recNum =
        firstOf(c, store::Predicate::format(QStringLiteral("vehicle == %d"), {qint64(vehicle)}), false);
    VehicleTrip trip;
    if (recNum == 0 || !VehicleTripDBRead(c, nullptr, recNum, trip))
        return false;
    if (odomEnd)
        *odomEnd = trip.odomEnd;
    return true;
}

bool ItemUsedInVehicleTrip(store::TFCoreDataAccess& c, int16_t item) {
    return usedBy(c, "item", item);
}

bool ProjUsedInVehicleTrip(store::TFCoreDataAccess& c, int16_t clas) {
    return usedBy(c, "clas", clas);
}

bool GetLatestTripDate(DateType* date) {
    return tripDate(date, true);
}

bool GetEarliestTripDate(DateType* date) {
    return tripDate(date, false);
}

// ---- Odometer readings
// --------------------------------------------------------------------------------------

namespace {

QString withoutGrouping(QString text) {
    // Spaces go wherever they stand, not only at the ends, so "12 345" reads as 12345.
    text.remove(QLatin1Char(' '));
    const QString& thousands = TFGetSystemMets()->thouSep();
    if (!thousands.isEmpty())
        text.remove(thousands);
    return text;
}

// Whole miles grouped in threes, then the tenth unless it is 0.
QString readingText(const BalType& value) {
    bool negative = false;
    const uint64_t tenths = DecimalScaled(value.asNSDecimalNumber(), 1, &negative);
    QString whole = QString::number(tenths / 10);
    const QString& thousands = TFGetSystemMets()->thouSep();
    // Separators go in from the right, so the positions still to come are not shifted: 1234567 has
    // them inserted at 4 and then at 1. With a comma and a point, 12345.67 is 123457 tenths and
    // shows as "12,345.7".
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, thousands);
    QString text = (negative ? QStringLiteral("-") : QString()) + whole;
    if (tenths % 10 != 0)
        text += QLatin1Char(TFGetSystemMets()->decimalChar()) + QString::number(tenths % 10);
    return text;
}

} // namespace

QString OdometerText(const BalType& value) {
    return readingText(value);
}

std::optional<BalType> ParseOdometer(const QString& text, bool warn) {
    QString normal = withoutGrouping(text);
    // An empty reading counts as 0 here, so callers that treat it differently, such as
    // RoundOdometerText(), must test for it first.
    if (normal.isEmpty())
        normal = QStringLiteral("0");
    long error = 0;
    if (!LegalAmount(normal, kAmtQuantity | kAmtFiveDecimals | kAmtNoAutoDecimal, warn, &error))
        return std::nullopt;
    return NSString2Qnty(normal, false);
}

QString RoundOdometerText(const QString& text, const QString& fallback) {
    // A blank entry takes the fallback, which is then formatted like typed text. Text that is not
    // a number comes back as typed, so the user's entry is not lost.
    const QString typed = withoutGrouping(text).isEmpty() ? fallback : text;
    const std::optional<BalType> value = ParseOdometer(typed, false);
    return value ? readingText(*value) : text;
}

std::optional<QString> TripTotalText(const QString& start, const QString& end) {
    const std::optional<BalType> from = ParseOdometer(start, false);
    const std::optional<BalType> to = ParseOdometer(end, false);
    // No total is given unless the end is above the start, so equal readings give none rather than
    // 0. From 12000.4 to 12050.1 the total is 49.7; the difference is taken from the full readings
    // and rounded only for display.
    if (!from || !to || BalCompare(*to, *from) <= 0)
        return std::nullopt;
    return readingText(BalSubtract(*to, *from));
}

// ---- The trip list ----------------------------------------------------------------------------------------

int32_t MileageListSlotSize(int32_t entrySize) {
    int32_t size = entrySize <= 0 ? kMileageListEntrySize : entrySize;
    int32_t slot = 1;
    // The size is rounded up to a power of two: 100 gives 128, and 128 stays 128. A size of 0 or
    // below stands for the default entry size.
    while (slot < size)
        slot <<= 1;
    return slot;
}

std::unique_ptr<MileageList>
MileageList::MileageListNew(std::shared_ptr<store::TFCoreDataAccess> connection) {
    return std::unique_ptr<MileageList>(new MileageList(std::move(connection)));
}

bool MileageList::Create(const MileageCrit& crit, MileageListProc proc, MileageFilterProc filter,
                         MileageListKind kind, int16_t sortOrder, int32_t entrySize, void* ownerData,
                         void* filterData) {
    m_crit.CopyFrom(crit);
    m_proc = std::move(proc);
    m_filter = std::move(filter);
    m_kind = kind;
    m_sortOrder = sortOrder;
    m_sorted = false;
    m_slotSize = MileageListSlotSize(entrySize);
    m_ownerData = ownerData;
    m_filterData = filterData;
    // The search runs before Create() returns, so the callbacks and their data must be ready to
    // use by the time of the call.
    return Search();
}

BalType MileageList::rateOn(DateType date) const {
    const int32_t key = Date2JDate(date);
    // The rates are held newest first, so the first one that has started is the one in effect.
    // With rates from days 200 and 100, day 150 skips the first and takes the second; day 50 finds
    // none and gets zero.
    for (const auto& [from, rate] : m_rates)
        if (from <= key)
            return rate;
    return zeroQty();
}

const VehicleTrip* MileageList::scratchTrip() const {
    // The scratch trip only has meaning while a search is running, so other callers get null. It
    // is read at most once per row, and its address stays the same, so the next row overwrites it.
    if (!m_searching)
        return nullptr;
    // Made only when asked for: most searches never look at the whole trip.
    if (m_row && !m_scratchRead) {
        readTripRow(*m_row, m_withRecordDates, m_scratch);
        m_scratchRead = true;
    }
    return &m_scratch;
}

void MileageList::readRates(store::Context& context) {
    // One read of the rates serves every trip.
    store::FetchRequest rates(cMileageRatesTableID);
    // rateOn() depends on this order. The lower record number comes first among equal dates and
    // therefore wins, as it does in GetRateForDate().
    rates.sort = {{QStringLiteral("date"), false, {}}, {kRecNum, true, {}}};
    for (const store::ObjectPtr& object : context.fetch(rates)) {
        MileageRate rate;
        Entity2Object(*object, rate);
        m_rates.emplace_back(Date2JDate(DateExt::dateType(rate.date)), Bal2Qnty(rate.rate));
    }
}

bool MileageList::Search() {
    m_rows.clear();
    m_sorted = false;
    m_rates.clear();
    store::Context* context = m_connection ? m_connection->managedObjectContext() : nullptr;
    // A list without a store is empty but not failed, so this reports success.
    if (!context)
        return true;
    m_searching = true;
    // The rates must be in place before the first row arrives, because both the money test and
    // price() look them up.
    readRates(*context);
    // Both ends of the date range are included.
    store::FetchRequest request(cVehicleTripsTableID,
                                store::Predicate::format(QStringLiteral("endDate >= %@ && endDate <= %@"),
                                                         {RecordEntity::DayValue(m_crit.lowDate),
                                                          RecordEntity::DayValue(m_crit.highDate)}));
    // A list that keeps no rows hands each trip to its owner's sums: their order changes nothing. One that
    // tells its owner nothing while it fills puts its rows in order itself, cheaper than the store's sort
    // of whole rows.
    const bool ordersItself = m_kind == MileageListKind::Keep;
    if (m_kind != MileageListKind::ReportOnly && !ordersItself)
        request.sort = {{QStringLiteral("endDate"), true, {}},
                        {QStringLiteral("timeStamp"), true, {}},
                        {kRecNum, true, {}}};
    // The trips' columns read straight from their rows: a report walks every trip of its dates. Only a
    // filter procedure is handed the whole trip.
    m_withRecordDates = bool(m_filter);
    request.propertiesToFetch = tripColumns(m_withRecordDates);
    bool added = true;
    store::Error error;
    std::vector<TripOrder> order;
    const bool read = store::fetchRows(
        *context, request,
        [&](const store::FetchedRow& row) {
            // After a failed addition the rows still to come are passed over, and the search
            // returns false.
            if (!added)
                return;
            m_row = &row;
            // The scratch trip still holds the previous row; clearing the flag makes the next
            // request read this one.
            m_scratchRead = false;
            MileageListEntry entry;
            readEntryRow(row, entry);
            // The criteria need only the entry's own fields, so they come first; the filter, which
            // needs the whole trip built, is asked only about trips that passed them.
            if (!passes(entry.vehicle, entry.customer, entry.item, entry.clas, entry.billingStatus,
                        entry.totalMiles, entry.endDate) ||
                (m_filter && !m_filter(*this, *scratchTrip(), m_filterData)))
                return;
            price(entry);
            added = addEntry(std::move(entry));
            // A position is recorded only for an entry that was kept, so it equals the entry's
            // index in m_rows. The reordering below relies on that.
            if (added && ordersItself)
                order.push_back(tripOrder(row, order.size()));
        },
        &error);
    // The row belongs to the fetch that has just ended, so the pointer must not outlive it.
    m_row = nullptr;
    // Trips entered day by day mostly come in order already.
    if (ordersItself && !std::is_sorted(order.begin(), order.end())) {
        std::vector<MileageListEntry> rows;
        // The old capacity is carried over, so later additions still have the room that was
        // already reserved.
        rows.reserve(m_rows.capacity());
        // The positions name each row once, so every entry can be moved out instead of copied.
        for (const uint32_t at : sortedPositions(order))
            rows.push_back(std::move(m_rows[at]));
        m_rows = std::move(rows);
    }
    m_searching = false;
    return read && added && !error.isSet();
}

bool MileageList::passes(int16_t vehicle, int16_t customer, int16_t item, int16_t clas, int32_t status,
                         const BalType& miles, DateType end) const {
    if (!DoesELCritMatch(vehicle, m_crit.vehicles) || !DoesELCritMatch(customer, m_crit.customers) ||
        !DoesELCritMatch(item, m_crit.items) || !DoesELCritMatch(clas, m_crit.classes))
        return false;
    // A status criterion outside 1 to 3 places no limit on the trips.
    if (m_crit.billingStatus >= 1 && m_crit.billingStatus <= 3 && status != m_crit.billingStatus)
        return false;
    if (m_crit.milesTest != kMileageNoTest && amountTest(miles, m_crit.milesAmount) != m_crit.milesTest)
        return false;
    // The money test is on miles times the mileage rate of the end date, the deductible amount,
    // and not on the item's sales price.
    if (m_crit.moneyTest != kMileageNoTest &&
        amountTest(BalMultiply(miles, rateOn(end)), m_crit.moneyAmount) != m_crit.moneyTest)
        return false;
    return true;
}

bool MileageList::MatchesCriteria(const VehicleTrip& trip) {
    // The filter is asked only when the criteria match. Outside a search the money test uses the
    // rates loaded by the last Search().
    return passes(trip.vehicle, trip.customer, trip.item, trip.clas, trip.billingStatus, trip.totalMiles,
                  DateExt::dateType(trip.endDate)) &&
           (!m_filter || m_filter(*this, trip, m_filterData));
}

void MileageList::price(MileageListEntry& e) const {
    // The mileage rate follows the trip's end date, while the billing rate starts at zero and
    // comes only from an item's sales price. An item of -1 takes its description from the trip's
    // notes.
    e.rate = rateOn(e.endDate);
    e.billingRate.SetZeroDollar();
    if (e.item == -1) {
        e.description = e.notes;
    } else if (EdListType* items = EdListTypeToList(kItemsListID); items && e.item > 0) {
        // The cast gives null when the element is missing or is no Item; the description then
        // keeps what it had and the billing rate stays zero.
        if (const auto* item = dynamic_cast<const Item*>(items->GetElement(e.item))) {
            e.description = item->desc;
            if (item->salesPrice)
                e.billingRate = item->salesPrice->bal();
        }
    }
    // This has to follow the item lookup, which may have set a price. A trip that is not billable
    // keeps its description and its deductible amount but bills nothing.
    if (e.billingStatus == kTripNotBillable)
        e.billingRate.SetZeroDollar();
    e.deductibleAmount = BalMultiply(e.totalMiles, e.rate);
    e.billingAmount = BalMultiply(e.totalMiles, e.billingRate);
}

MileageListEntry MileageList::makeEntry(const VehicleTrip& trip, int32_t recNum) const {
    MileageListEntry e;
    // The number comes from the argument, so the trip's own recNum is not consulted.
    e.recNum = recNum;
    e.odomStart = trip.odomStart;
    e.odomEnd = trip.odomEnd;
    e.totalMiles = trip.totalMiles;
    e.startDate = DateExt::dateType(trip.startDate);
    e.endDate = DateExt::dateType(trip.endDate);
    e.notes = trip.notes;
    e.billingStatus = trip.billingStatus;
    e.customer = trip.customer;
    e.item = trip.item;
    e.clas = trip.clas;
    e.vehicle = trip.vehicle;
    price(e);
    return e;
}

bool MileageList::AddVehicleTrip(const VehicleTrip& trip, int32_t recNum) {
    // With no rows to keep and no procedure to tell, the entry would be dropped, so building and
    // pricing it is skipped.
    if (m_kind == MileageListKind::ReportOnly && !m_proc)
        return true;
    return addEntry(makeEntry(trip, recNum));
}

bool MileageList::addEntry(MileageListEntry&& entry) {
    MileageListUpdateEntry report;
    if (m_kind == MileageListKind::ReportOnly) {
        if (!m_proc)
            return true;
        report.entry = std::move(entry);
        // The entry is handed over without being kept. A result other than 0 from the procedure
        // makes this return false, which ends a running search's additions.
        return m_proc(*this, 0, &report, nullptr) == 0;
    }
    // Room is made before push_back(), so running out of memory is met here and returned as false
    // instead of leaving as an exception. The new capacity is the larger of a fixed step and
    // double the size, which lets an empty list grow too.
    if (m_rows.size() == m_rows.capacity()) {
        try {
            // Doubling keeps a long list's growth linear; steps of a fixed size copied it quadratically.
            m_rows.reserve(std::max(m_rows.size() + kMileageListGrowth, m_rows.size() * 2));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    m_rows.push_back(std::move(entry));
    // The new row stands at the end whatever the order, so the next Sort() must not be skipped.
    m_sorted = false;
    if (!m_proc || m_kind == MileageListKind::Keep)
        return true;
    // Rows are numbered from 0, so the fifth row is reported as 4. The row stays in the list even
    // when the procedure answers with a value other than 0.
    report.row = int32_t(m_rows.size()) - 1;
    report.entry = m_rows.back();
    return m_proc(*this, 0, &report, nullptr) == 0;
}

void MileageList::Sort(int16_t order) {
    // Rows already in the requested order are left alone; addEntry() and Search() clear the flag,
    // so changed rows are sorted again.
    if (m_rows.empty() || (m_sorted && order == m_sortOrder))
        return;
    m_sortOrder = order;
    m_sorted = true;
    auto byDate = [](const MileageListEntry& a, const MileageListEntry& b) {
        const int d = DateCompare(a.endDate, b.endDate);
        // The record number settles trips that end on the same day, which gives every sort order
        // below a fixed sequence within a day.
        return d != 0 ? d < 0 : a.recNum < b.recNum;
    };
    auto byList = [&](int16_t listId, int16_t MileageListEntry::*field) {
        EdListType* list = EdListTypeToList(listId);
        std::stable_sort(
            m_rows.begin(), m_rows.end(), [&](const MileageListEntry& a, const MileageListEntry& b) {
                // Equal list numbers skip the list comparison, and a list that cannot be had makes
                // every pair equal here. Both cases fall through to the date order, so trips of
                // one vehicle, for example, come oldest first.
                const int c = list && a.*field != b.*field ? EdListCompare(list, a.*field, b.*field) : 0;
                return c != 0 ? c < 0 : byDate(a, b);
            });
    };
    switch (order) {
    case kMileageSortDates:
        std::stable_sort(m_rows.begin(), m_rows.end(), byDate);
        break;
    case kMileageSortVehicles:
        byList(kVehiclesListID, &MileageListEntry::vehicle);
        break;
    case kMileageSortJobs:
        byList(kNamesListID, &MileageListEntry::customer);
        break;
    case kMileageSortItems:
        byList(kItemsListID, &MileageListEntry::item);
        break;
    // An unknown order leaves the rows where they are, though it has already been recorded as the
    // current one.
    default:
        break;
    }
}
