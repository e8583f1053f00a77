/*
 * Answers what time entry asks about a person: employee or vendor, paid from timecards or not, and
 * whether a date is already paid for. Payroll facts, the payroll item map and the timecard window
 * are reached through three functions installed by setters; while one is unset, the code that
 * needs it falls back to doing nothing or to a plain answer such as no payroll. Hourly rates are
 * the exception, read straight from the employees table.
 */
#include "timejobs/time/TimeEntryChecks.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/Messages.h"
#include "lists/engine/EdList.h"
#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListIndex.h"
#include "lists/kinds/EdListName.h"
#include "prefs/Prefs.h"
#include "records/PayrollDefaults.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr int16_t kTimeWarnings = 1501;
constexpr int16_t kRowWarning = 31;
constexpr int16_t kPaidForTitle = 35;
constexpr int16_t kPaidForText = 36;
constexpr int16_t kVendorsView = 2;
constexpr int16_t kEmployeesView = 3;
// The two-bit timesheet status of a payroll record's tax bits: 1 paid from timesheets.
constexpr uint32_t kTimesheetShift = 4;
constexpr uint32_t kPaidFromTimesheets = 1;

// The holder is built on the first call, so a setter works however early in start-up it runs. The
// setter writes through the returned reference, and the readers test it for empty, since calling
// an empty std::function throws.
TimecardOpener& timecardOpener() {
    static TimecardOpener opener;
    return opener;
}

TimePayItemForItemHook& payItemForItemHook() {
    static TimePayItemForItemHook hook;
    return hook;
}

TimeEmployeePayrollReader& payrollReader() {
    static TimeEmployeePayrollReader reader;
    return reader;
}

std::optional<TimeEmployeePayroll> employeePayroll(store::TFCoreDataAccess* connection, int16_t employee) {
    if (!connection || employee <= 0 || !payrollReader())
        return std::nullopt;
    return payrollReader()(*connection, employee);
}

// A name number with no entry in the list belongs to no view.
bool nameInView(int16_t name, int16_t view) {
    EdListType* names = EdListTypeToList(kNamesListID);
    if (name <= 0 || !names) {
        return false;
    }
    EdListItemHdrType* entry = names->GetElement(name);
    return entry && EdListItemInView(names, view, name, entry->GetDelCount());
}

// The employee's payroll record; nullopt when none is stored.
std::optional<TFPEmpType> payrollRecord(store::TFCoreDataAccess* connection, int16_t employee) {
    TFPEmpType record;
    if (!connection || employee <= 0 ||
        DBReadRecord(*connection, cEmployeesTableID, uint32_t(employee), &record, QStringLiteral("recNum")) !=
            kReadFound) {
        return std::nullopt;
    }
    return record;
}

} // namespace

bool TimeEmpPaidFromTimecards(const TFPEmpType& record) {
    // Bits 4 and 5 hold the status: taxes of 0x10 gives 1 and so true, while 0x20 gives 2 and 0x30
    // gives 3, both false.
    return ((record.taxes >> kTimesheetShift) & 3u) == kPaidFromTimesheets;
}

void TimeWarnMessage(int16_t index, int32_t row) {
    QString text = GetIndNSString(kTimeWarnings, uint16_t(index));
    if (index == kRowWarning) {
        text.replace(QLatin1String("%1"), QString::number(row + 1));
    }
    WarnMsg(text);
}

bool TimeNameIsEmployee(int16_t name) {
    return nameInView(name, kEmployeesView);
}

bool TimeNameIsVendor(int16_t name) {
    return nameInView(name, kVendorsView);
}

bool WarnIfPaidFor(store::TFCoreDataAccess* connection, int16_t name, DateType date) {
    if (!TimeNameIsEmployee(name)) {
        return true;
    }
    const std::optional<TimeEmployeePayroll> payroll = employeePayroll(connection, name);
    // An employee without payroll gets the zero date, which the next test treats like no paycheck.
    const DateType last = payroll ? payroll->lastCheckDate : DateType();
    // No paycheck recorded: no day counts as paid for.
    if (last.IsZero() || DateCompare(date, last) > 0) {
        // The paycheck date itself counts as paid: with a last check on June 15, time for June 15
        // asks the user and time for June 16 doesn't.
        return true;
    }
    // Month and day have no leading zeros, as in 6/5/2024; the longest form with a four-digit
    // year, 12/31/2024, just fills the 10 characters.
    const QString when =
        QStringLiteral("%1/%2/%3").arg(last.GetMonth()).arg(last.GetDay()).arg(last.GetFullYear()).left(10);
    QString text = GetIndNSString(kTimeWarnings, kPaidForText);
    text.replace(QLatin1String("%1"), when);
    return YesNoMsg(kTimeWarnings, kPaidForTitle, text, false);
}

void SetTimeEmployeePayrollReader(TimeEmployeePayrollReader reader) {
    payrollReader() = std::move(reader);
}

void SetTimePayItemForItemHook(TimePayItemForItemHook hook) {
    payItemForItemHook() = std::move(hook);
}

void TimeSetPayItemPreFill(store::TFCoreDataAccess* connection, int16_t name, int16_t item, int16_t payItem) {
    if (!connection || !TimeNameIsEmployee(name) || !payItemForItemHook()) {
        return;
    }
    const std::optional<TimeEmployeePayroll> payroll = employeePayroll(connection, name);
    // Salaried employees and those not paid from timecards are left out without a message, and no
    // choice is recorded for them.
    if (payroll && payroll->paidFromTimecards && !payroll->salaried) {
        payItemForItemHook()(*connection, item, payItem);
    }
}

bool TimeEmployeeHasHourlyRate(store::TFCoreDataAccess* connection, int16_t employee, int16_t payrollItem) {
    const std::optional<TFPEmpType> record = payrollRecord(connection, employee);
    if (!record) {
        return false;
    }
    // The stored count is held to 0 through 8, so the search neither runs backwards nor goes past
    // the eighth entry.
    const int count = std::clamp<int>(record->numHourlyPayItems, 0, 8);
    return std::any_of(record->hourlyPayItems, record->hourlyPayItems + count,
                       [payrollItem](const TFEmpPayItem& p) { return p.payItem == payrollItem; });
}

bool TimeFormNeedsClass(store::TFCoreDataAccess*, int16_t) {
    const Prefs* prefs = PrefGetPref();
    return prefs && prefs->useClasses();
}

bool TimeFormNeedsPayrollItem(store::TFCoreDataAccess*, int16_t) {
    return false;
}

int16_t TimeGetPayItemPreFill(store::TFCoreDataAccess*, int16_t, int16_t) {
    return -1;
}

void TimeCheckNonTimecardEmployee(store::TFCoreDataAccess*, int16_t) {}

void SetTimecardOpener(TimecardOpener opener) {
    timecardOpener() = std::move(opener);
}

bool TimecardAvailable() {
    return bool(timecardOpener());
}

bool TimecardEdit(std::shared_ptr<store::TFCoreDataAccess> connection, int16_t person, DateType date) {
    const TimecardOpener& open = timecardOpener();
    // This function's share of the connection is moved on to the opener; with no opener installed
    // the && stops before the call.
    return open && open(std::move(connection), person, date);
}
