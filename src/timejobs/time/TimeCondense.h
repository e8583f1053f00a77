#pragma once

// What condense asks of time data: the hook set it runs with (whether an estimate line may go, the purge
// of old time activities, whether time data holds anything before the cut-off) and its progress steps.

#include "core/base/DateType.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Target;
namespace store {
class TFCoreDataAccess;
}

// One module's hooks of a condense run; an empty member is a hook the module does not have.
struct ShrinkAddonProcs {
    std::function<bool(store::TFCoreDataAccess&, DateType, const Target&)> targInTossCrit;
    std::function<bool(store::TFCoreDataAccess&, DateType)> purge;
    std::function<bool(store::TFCoreDataAccess&, DateType, DateType)> noTxBeforeDate;
    int64_t progressSteps = 0;
};

// What the purge asks of payroll, which fills it in at start-up; unset, no one is paid from timecards.
struct TimeCondenseServices {
    // The date of the employee's last paycheck when the employee is paid from timecards; none otherwise.
    std::function<std::optional<DateType>(store::TFCoreDataAccess&, int16_t employee)> lastTimecardPaycheck;
};
TimeCondenseServices& TimeCondenseHooks();

// Counts the time activities and appends the module's hook set; true.
bool TEJShrinkInit(store::TFCoreDataAccess& connection, std::vector<ShrinkAddonProcs>& hooks);
// True when time data gives nothing to condense before the cut-off (no activity, or the first one is
// undated or after it).
bool TEJShrinkNoTxBeforeDate(store::TFCoreDataAccess& connection, DateType unused, DateType cutOff);
// An estimate's source line may go only when its customer:job's job status is 4; any other line may.
bool TEJShrinkTargInTossCrit(store::TFCoreDataAccess& connection, DateType date, const Target& line);
// Removes, up to the cut-off, the time of workers not paid from timecards and the paid time of those
// who are; unbilled billable time stays unless its customer:job has job status 4. False, and the rest
// left, when an activity could not be deleted or the names list is not there to judge by: condense then
// ends without commit.
bool TEJShrinkPurgeTimeData(store::TFCoreDataAccess& connection, DateType cutOff);
// The number of activities the run's purge has removed so far (since TEJShrinkInit).
int64_t TEJShrinkRemovedActivities(store::TFCoreDataAccess& connection);
