// The vehicle trips: references into the lists, legal dates, valid readings, a billing status that
// fits, and odometer readings that agree with the miles.

#include "core/base/DebugLog.h"
#include "core/base/Progress.h"
#include "core/values/BalType.h"
#include "core/values/DateExt.h"
#include "maintenance/Verify.h"
#include "maintenance/VerifySql.h"
#include "records/RecordIO.h"
#include "records/SettingsRecords.h"
#include "store/Store.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>
#include <QTimeZone>

namespace maintenance {

namespace {

// Record numbers of a list's entries not marked deleted (all of them when the list has no such mark).
QSet<int32_t> entriesOf(store::Store& st, const char* entity, QHash<int32_t, int16_t>* types = nullptr) {
    // With `types` given, the same read also fills in each entry's type, so the set and the hash
    // hold the same record numbers. The second column is a constant 0 when no type is wanted or
    // the entity has none.
    QSet<int32_t> set;
    const TableSql t(st, QString::fromLatin1(entity));
    if (!t.isValid())
        return set;
    const QByteArray deleted = t.column("tfdeleted");
    const QByteArray type = types ? t.column("type") : QByteArray();
    const QByteArray sql = "SELECT " + t.recNum() + ", " + (type.isEmpty() ? QByteArray("0") : type) +
                           " FROM " + t.table() + (deleted.isEmpty() ? "" : " WHERE " + deleted + " = 0");
    store::Error error;
    store::Store::Stmt s = st.prepare(sql, &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW) {
        set.insert(sqlite3_column_int(s.get(), 0));
        if (types)
            types->insert(sqlite3_column_int(s.get(), 0), int16_t(sqlite3_column_int(s.get(), 1)));
    }
    return set;
}

// Record numbers by end date, and by record number within one date. They are gathered up front, so
// writing a trip during the walk cannot disturb the query.
std::vector<uint32_t> tripsInOrder(store::Store& st) {
    std::vector<uint32_t> trips;
    const TableSql t(st, QStringLiteral("vehicleTrips"));
    if (!t.isValid())
        return trips;
    store::Error error;
    store::Store::Stmt s = st.prepare("SELECT " + t.recNum() + " FROM " + t.table() + " ORDER BY " +
                                          t.column("endDate") + ", " + t.recNum(),
                                      &error);
    while (s && sqlite3_step(s.get()) == SQLITE_ROW)
        trips.push_back(uint32_t(sqlite3_column_int64(s.get(), 0)));
    return trips;
}

// A date that is not set passes. The limits are whole UTC days and both belong to the range.
bool legal(const QDateTime& d) {
    if (!d.isValid())
        return true;
    const QDate day = d.toUTC().date();
    return day >= QDate(1928, 1, 1) && day <= QDate(2099, 12, 31);
}

// Midnight UTC of the date's UTC day: 5 March 14:30 UTC becomes 5 March 00:00 UTC. An unset date
// comes back as it is, so it never looks different from its own calendar day.
QDateTime calendarDay(const QDateTime& d) {
    return d.isValid() ? QDateTime(d.toUTC().date(), QTime(0, 0), QTimeZone::utc()) : d;
}

struct TripLists {
    QSet<int32_t> vehicles;
    QSet<int32_t> names;
    // Holds only names not marked deleted; for others the lookup in `billing` falls back to 0.
    QHash<int32_t, int16_t> nameTypes;
    QSet<int32_t> items;
    QSet<int32_t> classes;
    bool valid(const QSet<int32_t>& set, int32_t rec) const { return rec == 0 || set.contains(rec); }
};

// Checks one trip and, with fix on, changes it in place through the reference. Nothing is written
// here; the caller writes once after the last check, so the trip must outlive this object.
class TripCheck {
public:
    TripCheck(VehicleTrip& trip, uint32_t recNum, bool fix) : t(trip), rec(recNum), fix(fix) {}

    void fail(int16_t line) {
        DebugRPrint(2502, line, int32_t(rec), t.endDate.toUTC().toString(Qt::ISODate).toUtf8().constData());
        // Set for each finding, also one that has no correction or comes with fix off, so it means
        // "something was reported" and not "the trip differs".
        changed = true;
    }
    // Called after each finding that has a correction; it logs only when the correction was in
    // fact made.
    void mended() {
        if (fix)
            DebugRPrint(2502, 9, int32_t(rec));
    }
    void references(const TripLists& l) {
        if (!l.valid(l.vehicles, t.vehicle))
            fail(1);
        if (!legal(t.startDate) || !legal(t.endDate) || !legal(t.createDate))
            fail(2);
        // Copies, since ValidateAmount takes pointers and the trip's own readings must stay as
        // read.
        BalType a = t.odomStart, b = t.odomEnd, c = t.totalMiles;
        if (!ValidateAmount(&a) || !ValidateAmount(&b) || !ValidateAmount(&c))
            fail(3);
        // Known values are 0 to 3. The replacement is 2 when the trip has both customer and item,
        // else 1, which also satisfies the rule `billing` checks later.
        if (t.billingStatus < 0 || t.billingStatus > 3) {
            fail(4);
            if (fix)
                t.billingStatus = t.customer == 0 ? 1 : t.item != 0 ? 2 : 1;
            mended();
        }
        if (!l.valid(l.names, t.customer))
            fail(5);
        if (!l.valid(l.items, t.item))
            fail(6);
        if (!l.valid(l.classes, t.clas))
            fail(7);
    }
    void dates() {
        // The start is moved, never the end, as the end date also orders the trips and goes to the
        // write.
        if (t.startDate.isValid() && t.endDate.isValid() && t.startDate > t.endDate) {
            fail(2);
            if (fix)
                t.startDate = t.endDate;
            mended();
        }
        // Comes after the start and end are put in order, so both may apply: a start at 15:00 and
        // an end at 09:00 on one day first become 09:00 twice, then midnight twice.
        if (calendarDay(t.startDate) != t.startDate || calendarDay(t.endDate) != t.endDate) {
            fail(2);
            if (fix) {
                t.startDate = calendarDay(t.startDate);
                t.endDate = calendarDay(t.endDate);
            }
            mended();
        }
    }
    // The readings as read, before any correction of this trip.
    void odometer() {
        const BalType start = t.odomStart, end = t.odomEnd, miles = t.totalMiles;
        // No end reading, or one equal to the start, gives no distance to compare, so the miles
        // are left alone.
        if (IsZero(end) || BalCompare(end, start) == 0)
            return;
        if (BalCompare(start, end) > 0) {
            fail(3);
            if (fix)
                std::swap(t.odomStart, t.odomEnd);
            mended();
        }
        // The miles and the end reading are kept and the start gives way: 100 to 180 with 50 miles
        // becomes 130 to 180.
        if (!IsZero(miles) && BalCompare(miles, BalSubtract(end, start)) != 0) {
            fail(3);
            if (fix)
                t.odomStart = BalSubtract(end, miles);
            mended();
        }
        // Miles are filled in from the readings. BalAbs is needed because `start` and `end` are as
        // read: 180 to 100 is swapped above and gives 80 miles.
        if (IsZero(miles)) {
            fail(3);
            if (fix)
                t.totalMiles = BalAbs(BalSubtract(end, start));
            mended();
        }
    }
    void billing(const TripLists& l) {
        // Status 2 and 3 need both a customer and an item. `references` has run before and brought
        // other values into range.
        if ((t.billingStatus == 2 || t.billingStatus == 3) && (t.customer == 0 || t.item == 0)) {
            fail(4);
            if (fix)
                t.billingStatus = 1;
            mended();
        }
        // 0 stands for a customer not among the live names, already reported by `references`, so
        // the type is not judged. A known type other than 4 loses the customer, and the item and
        // status go with it.
        const int16_t type = l.nameTypes.value(t.customer, 0);
        if (t.customer != 0 && type != 0 && type != 4) {
            fail(5);
            if (fix) {
                t.billingStatus = 1;
                t.customer = 0;
                t.item = 0;
            }
            mended();
        }
    }

    VehicleTrip& t;
    uint32_t rec;
    bool fix;
    bool changed = false;
};

} // namespace

bool TFVerify::VerifyMileageRecords(bool fix) {
    setActivityMsg(QStringLiteral("Verifying Mileage"), false, 0);
    TripLists lists;
    lists.vehicles = entriesOf(storeOf(), "vehicles");
    lists.names = entriesOf(storeOf(), "names", &lists.nameTypes);
    lists.items = entriesOf(storeOf(), "items");
    lists.classes = entriesOf(storeOf(), "classes");
    // May be empty; trips are then reported but not written, whatever `fix` says.
    const auto& write = verifyServices().writeTrip;
    bool found = false;
    for (uint32_t rec : tripsInOrder(storeOf())) {
        Percent(1);
        VehicleTrip trip;
        // A trip that cannot be read is passed over and does not count as a finding.
        if (DBReadRecord(connection(), QStringLiteral("vehicleTrips"), rec, &trip,
                         QStringLiteral("recNum")) != kReadFound)
            continue;
        TripCheck check(trip, rec, fix);
        check.references(lists);
        check.dates();
        check.odometer();
        check.billing(lists);
        if (!check.changed)
            continue;
        found = true;
        // Written through the trips' own write, which keeps their lists in step.
        if (fix && write)
            write(connection(), trip, trip.endDate);
    }
    return found;
}

} // namespace maintenance
