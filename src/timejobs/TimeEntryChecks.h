#pragma once

// The checks and messages that single activities and weekly timecards share, and the timecard's opener
// for the places that lead to it (the time activity window, the employee list, the menu).

#include "core/DateType.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace store {
class TFCoreDataAccess;
}

// Warning `index` of the time warnings as a caution on the key window; for 31 "%1" becomes row + 1.
void TimeWarnMessage(int16_t index, int32_t row);
// True to go on: no one or not an employee, or the date lies after the employee's last paycheck, or the
// user agrees to enter time for a paid date.
bool WarnIfPaidFor(store::TFCoreDataAccess* connection, int16_t name, DateType date);
// Remembers the payroll item that goes with the service item for an hourly employee paid from timecards.
void TimeSetPayItemPreFill(store::TFCoreDataAccess* connection, int16_t name, int16_t item, int16_t payItem);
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
