#pragma once

// The schedule of a memorized transaction: its frequency, next date, second date, the two chosen days and
// the number remaining, and one step of it from a due date to the next.

#include "core/base/DateType.h"

#include <QDateTime>

#include <cstdint>

class MTrans;

// Frequencies (0 and any code outside 1-9: no schedule).
enum : int16_t {
    kMTransFreqNone = 0,
    kMTransFreqDaily = 1,
    kMTransFreqWeekly = 2,
    kMTransFreqTwoWeeks = 3,
    kMTransFreqTwiceMonthly = 4,
    kMTransFreqFourWeeks = 5,
    kMTransFreqMonthly = 6,
    kMTransFreqQuarterly = 7,
    kMTransFreqHalfYearly = 8,
    kMTransFreqYearly = 9,
};

// Enter types.
enum : int16_t {
    kMTransRemind = 0,
    kMTransDontRemind = 1,
    kMTransAutomatic = 2,
    kMTransWithGroup = 3,
};

// The number remaining that never counts down.
inline constexpr int16_t kMTransNoLimit = 32766;

struct MTransSchedule {
    int16_t freq = 0;
    DateType next;   // null: none
    DateType second; // null: none
    uint8_t origDay = 0;
    uint8_t subseqOrigDay = 0;
    int16_t numLeft = kMTransNoLimit;

    static MTransSchedule Of(const MTrans& entry);
    // Copies the dates and chosen days back (a null date becomes the distant past).
    void CopyInto(MTrans& entry) const;
    // Due while some remain and the next date is set and not later than the limit.
    bool DueBy(DateType limit) const {
        return numLeft > 0 && next.Get() != 0 && DateCompare(next, limit) <= 0;
    }
    // One occurrence entered: the step, and one less remaining unless there is no limit.
    void Occurred() {
        Step();
        if (numLeft != kMTransNoLimit) {
            --numLeft;
        }
    }
    void Step();
};

// One step of a schedule, in place. A step that would not move the next date later, or would leave the
// dates the company file can hold, ends the schedule instead: the next date becomes the null date (the
// distant past), which is never due. Without that a schedule at the end of the range would stay due
// for ever.
void MTransCalcNextDate(int16_t freq, DateType& next, DateType& second, uint8_t& origDay,
                        uint8_t& subseqOrigDay);

// A stored date (null or the distant past: none) and back.
DateType MTransDate(const QDateTime& stored);
QDateTime MTransStoredDate(DateType date);
