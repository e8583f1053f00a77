/*
 * Lets a condense run drop old time activities. TEJShrinkInit must come first: it stores the
 * starting count, from which TEJShrinkRemovedActivities later works out its answer, and adds the
 * hooks for the run. The purge walks the activities up to the cut-off, sets each against a limit
 * date for its worker, and deletes the chosen ones afterwards. That limit depends on the payroll
 * hook in TimeCondenseHooks, so the hook has to be set before the purge.
 */
#include "timejobs/time/TimeCondense.h"

#include "lists/engine/EdListDocument.h"
#include "lists/engine/EdListTypes.h"
#include "lists/kinds/EdListName.h"
#include "records/RecordEntity.h"
#include "records/RecordIO.h"
#include "records/TransactionRecords.h"
#include "timejobs/time/TimeActivityRecords.h"
#include "transactions/engine/AccntTypeGroups.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

constexpr int16_t kClosedJobStatus = 4;

bool jobClosed(int16_t job) {
    const Name* n = job > 0 ? ListName(job) : nullptr;
    return n && n->jobStatus == kClosedJobStatus;
}

// The number of activities when the condense run began.
int64_t& activitiesAtStart() {
    static int64_t count = 0;
    return count;
}

// A count equal to the largest int32_t is taken as no count and becomes 0, so it can't swell the
// progress steps.
int64_t activityCount(store::TFCoreDataAccess& connection) {
    const int32_t n = CountRecords(connection, cActivitiesTableID, store::Predicate());
    return n == std::numeric_limits<int32_t>::max() ? 0 : n;
}

// The date up to which a worker's time may go: none for a worker that is not there.
DateType keepAfter(store::TFCoreDataAccess& connection, int16_t worker,
                   std::unordered_map<int16_t, DateType>& known) {
    if (const auto found = known.find(worker); found != known.end()) {
        return found->second;
    }
    DateType limit;
    if (worker > 0 && ListName(worker)) {
        // No limit by default; a timecard-paid employee gets the last paycheck date instead. A
        // worker not in the names list skips this and keeps the zero date, which the purge reads
        // as keep.
        limit = HighDate();
        const auto& paid = TimeCondenseHooks().lastTimecardPaycheck;
        if (NameGet(worker) == kNameEmployee && paid) {
            if (const std::optional<DateType> last = paid(connection, worker)) {
                limit = *last;
            }
        }
    }
    known.emplace(worker, limit);
    return limit;
}

} // namespace

TimeCondenseServices& TimeCondenseHooks() {
    static TimeCondenseServices services;
    return services;
}

bool TEJShrinkInit(store::TFCoreDataAccess& connection, std::vector<ShrinkAddonProcs>& hooks) {
    const int64_t count = activityCount(connection);
    activitiesAtStart() = count;
    ShrinkAddonProcs procs;
    procs.targInTossCrit = TEJShrinkTargInTossCrit;
    procs.purge = TEJShrinkPurgeTimeData;
    procs.noTxBeforeDate = TEJShrinkNoTxBeforeDate;
    // The purge walk uses up to one step per activity, and marking the used list entries accounts
    // for the other half.
    procs.progressSteps = 2 * count;
    hooks.push_back(std::move(procs));
    return true;
}

bool TEJShrinkNoTxBeforeDate(store::TFCoreDataAccess& connection, DateType, DateType cutOff) {
    bool nothing = true;
    // The walk is in ascending date, so the first activity settles the answer; with none, the
    // initial true stands.
    TimeRecordTraverse(
        connection,
        [&](store::TFCoreDataAccess&, int32_t, FTimeActivityFType& a, void*) {
            nothing = a.date.IsZero() || a.date > cutOff;
            return int(kTimeVisitStop);
        },
        nullptr, false);
    return nothing;
}

bool TEJShrinkTargInTossCrit(store::TFCoreDataAccess&, DateType, const Target& line) {
    if (line.isEstimate && line.isSource) {
        // jobClosed is false for a name it can't find, so such a line stays.
        return jobClosed(line.name);
    }
    return true;
}

bool TEJShrinkPurgeTimeData(store::TFCoreDataAccess& connection, DateType cutOff) {
    // The workers' keep-after dates are judged by the names list: without it nothing can be.
    if (!EdListTypeToList(kNamesListID)) {
        return false;
    }
    std::unordered_map<int16_t, DateType> limits;
    std::vector<std::pair<DateType, int32_t>> doomed;
    TimeRecordTraverse(
        connection,
        [&](store::TFCoreDataAccess&, int32_t recNum, FTimeActivityFType& a, void*) {
            if (a.date > cutOff) {
                return int(kTimeVisitStop);
            }
            const DateType limit = keepAfter(connection, a.employee, limits);
            // With a last paycheck on June 15 and a cut-off of June 30, time of June 20 stays as
            // not yet paid, and time of June 10 goes unless it is billable, unbilled and on a job
            // that isn't closed.
            const bool keep = limit.IsZero() || a.date > limit ||
                              (TActStatus(a.bits) == kTActBillable && !jobClosed(a.job));
            if (!keep) {
                doomed.emplace_back(a.date, recNum);
            }
            return int(kTimeVisitGoOn);
        },
        nullptr, true);
    // Deleted after the walk, so the walk's cursor is not disturbed.
    for (const auto& [date, recNum] : doomed) {
        if (!FTimeActDelete(connection, date, recNum)) {
            return false;
        }
    }
    return true;
}

int64_t TEJShrinkRemovedActivities(store::TFCoreDataAccess& connection) {
    return std::max<int64_t>(0, activitiesAtStart() - activityCount(connection));
}
