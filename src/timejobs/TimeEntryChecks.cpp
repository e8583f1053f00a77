/*
 * Shows the time entry warnings, tells time forms whether to ask for a class, and opens timecards
 * through a function supplied at run time. SetTimecardOpener must be called first; until then
 * TimecardAvailable and TimecardEdit both give false.
 */
#include "timejobs/TimeEntryChecks.h"

#include "core/CarbonResourceMgr.h"
#include "core/Messages.h"
#include "prefs/Prefs.h"

namespace {

constexpr int16_t kTimeWarnings = 1501;
constexpr int16_t kRowWarning = 31;

TimecardOpener& timecardOpener() {
    // Built on first use, so an opener can be set even while other static objects are still being
    // initialised.
    static TimecardOpener opener;
    return opener;
}

} // namespace

void TimeWarnMessage(int16_t index, int32_t row) {
    QString text = GetIndNSString(kTimeWarnings, uint16_t(index));
    if (index == kRowWarning) {
        // Rows are counted from 0 in the code, so row 0 reads as 1 in the message.
        text.replace(QLatin1String("%1"), QString::number(row + 1));
    }
    WarnMsg(text);
}

bool WarnIfPaidFor(store::TFCoreDataAccess*, int16_t, DateType) {
    return true;
}

void TimeSetPayItemPreFill(store::TFCoreDataAccess*, int16_t, int16_t, int16_t) {}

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
    return open && open(std::move(connection), person, date);
}
