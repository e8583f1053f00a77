#pragma once

// The checks and messages shared by the two places time is entered, one activity at a time and week by
// week on the timecard: the warning helper, the question asked for a day an employee was already paid
// for, the payroll item remembered for a service item, and the class question. The payroll hooks that
// fill in or ask for a payroll item are inert: time never carries a payroll item of its own choosing.

#include "core/DateType.h"

#include <cstdint>
#include <functional>

namespace store {
class TFCoreDataAccess;
}

// Warning text `index` of the time warnings (1501) in a caution alert on the key window; text 31 gets
// the row, counted from 1 for the user, in place of "%1".
void TimeWarnMessage(int16_t index, int32_t row);

// Whether the name is an employee of the names list (as it stands now); 0 is no one.
bool TimeNameIsEmployee(int16_t name);
// Whether the name is a vendor of the names list.
bool TimeNameIsVendor(int16_t name);

// True to go on: the name is no employee, or the date lies after the employee's last paycheck, or the
// user answers Yes to entering time for a day already paid for.
bool WarnIfPaidFor(store::TFCoreDataAccess& connection, int16_t name, DateType date);

// For an hourly employee paid from timecards, remembers the payroll item chosen for the service item.
void TimeSetPayItemPreFill(store::TFCoreDataAccess& connection, int16_t name, int16_t serviceItem,
                           int16_t payrollItem);
// The map of service items to payroll items records a choice through this; until it is set a choice is
// not remembered.
using TimePayItemForItemHook = std::function<void(store::TFCoreDataAccess&, int16_t item, int16_t payItem)>;
void SetTimePayItemForItemHook(TimePayItemForItemHook hook);

// Whether an employee's payroll record has an hourly rate for the payroll item; false without a record.
bool TimeEmployeeHasHourlyRate(store::TFCoreDataAccess& connection, int16_t employee, int16_t payrollItem);

// Whether a time form shows its class: the company's class preference, whoever the name is.
bool TimeFormNeedsClass(store::TFCoreDataAccess* connection, int16_t name);
// Always false: time forms keep the payroll item hidden.
bool TimeFormNeedsPayrollItem(store::TFCoreDataAccess* connection, int16_t name);
// Always -1: no payroll item is filled in when a service item is chosen.
int16_t TimeGetPayItemPreFill(store::TFCoreDataAccess* connection, int16_t name, int16_t serviceItem);
// Nothing to check.
void TimeCheckNonTimecardEmployee(store::TFCoreDataAccess* connection, int16_t name);
