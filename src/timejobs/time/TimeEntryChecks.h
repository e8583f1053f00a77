#pragma once

// The checks and messages that single activities and weekly timecards share, and the timecard's opener
// for the places that lead to it (the time activity window, the employee list, the menu).

#include "core/base/DateType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace store {
class TFCoreDataAccess;
}

class TFPEmpType;
// Whether the employee's payroll record says the employee is paid from timecards.
bool TimeEmpPaidFromTimecards(const TFPEmpType& record);

// What the checks ask of an employee's payroll. Payroll installs its reader of the payroll record at
// start-up; without it no one has payroll here.
struct TimeEmployeePayroll {
    bool paidFromTimecards = false;
    bool salaried = false;
    DateType lastCheckDate; // zero: no paycheck yet
};
using TimeEmployeePayrollReader =
    std::function<std::optional<TimeEmployeePayroll>(store::TFCoreDataAccess&, int16_t employee)>;
void SetTimeEmployeePayrollReader(TimeEmployeePayrollReader reader);

// Warning `index` of the time warnings as a caution on the key window; for 31 "%1" becomes row + 1.
void TimeWarnMessage(int16_t index, int32_t row);
// Whether the name is an employee, or a vendor, of the names list as it stands now; 0 is no one.
bool TimeNameIsEmployee(int16_t name);
bool TimeNameIsVendor(int16_t name);
// True to go on: no one or not an employee, or the date lies after the employee's last paycheck, or the
// user agrees to enter time for a paid date.
bool WarnIfPaidFor(store::TFCoreDataAccess* connection, int16_t name, DateType date);
// Remembers the payroll item that goes with the service item for an hourly employee paid from timecards.
void TimeSetPayItemPreFill(store::TFCoreDataAccess* connection, int16_t name, int16_t item, int16_t payItem);
// The map of service items to payroll items records a choice through this; until it is set a choice is
// not remembered.
using TimePayItemForItemHook = std::function<void(store::TFCoreDataAccess&, int16_t item, int16_t payItem)>;
void SetTimePayItemForItemHook(TimePayItemForItemHook hook);
// Whether an employee's payroll record has an hourly rate for the payroll item; false without a record.
bool TimeEmployeeHasHourlyRate(store::TFCoreDataAccess* connection, int16_t employee, int16_t payrollItem);
bool TimeFormNeedsClass(store::TFCoreDataAccess* connection, int16_t name);
// Payroll items are never asked on time entry forms here.
bool TimeFormNeedsPayrollItem(store::TFCoreDataAccess* connection, int16_t name);
// -1: no payroll item to fill in.
int16_t TimeGetPayItemPreFill(store::TFCoreDataAccess* connection, int16_t name, int16_t item);
void TimeCheckNonTimecardEmployee(store::TFCoreDataAccess* connection, int16_t name);

// The weekly timecard of a person for the week holding the date, on the caller's connection (nullptr:
// one of its own). Installed by the timecard; false when it is not or the window could not open.
using TimecardOpener =
    std::function<bool(std::shared_ptr<store::TFCoreDataAccess> connection, int16_t person, DateType date)>;
void SetTimecardOpener(TimecardOpener opener);
bool TimecardAvailable();
bool TimecardEdit(std::shared_ptr<store::TFCoreDataAccess> connection, int16_t person, DateType date);
