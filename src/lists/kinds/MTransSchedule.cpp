/*
 * Moves a memorized transaction's due date on by one period and converts dates between the stored
 * QDateTime form and DateType. Of loads a schedule from the record, Step advances it in place
 * through MTransCalcNextDate, and CopyInto writes the dates and chosen days back, but neither the
 * frequency nor the number remaining. A null next date marks an ended schedule; it is stored as
 * the distant past, which reads back as null.
 */
#include "lists/kinds/MTransSchedule.h"

#include "records/ListRecords.h"

#include <QTimeZone>

#include <utility>

namespace {

// The date with its day set back to the chosen day when that day exists in its month.
DateType withChosenDay(DateType date, uint8_t chosen) {
    if (chosen == 0 || date.Get() == 0) {
        return date;
    }
    DateType candidate;
    candidate.Set(date.GetMonth(), chosen, date.GetYear());
    // With chosen day 31, 28 February stays because 31 February is not legal, while 28 March
    // becomes 31 March. A short month therefore does not change the day for good.
    return LegalDate(candidate, false) ? candidate : date;
}

// False when a is not a legal date, so a step out of the range counts as no progress.
bool later(DateType a, DateType b) {
    return LegalDate(a, false) && DateCompare(a, b) > 0;
}

} // namespace

void MTransCalcNextDate(int16_t freq, DateType& next, DateType& second, uint8_t& origDay,
                        uint8_t& subseqOrigDay) {
    const DateType old = next;
    if (!LegalDate(old, false)) {
        next = DateType();
        return;
    }
    switch (freq) {
    case kMTransFreqDaily:
    case kMTransFreqWeekly:
    case kMTransFreqTwoWeeks:
    case kMTransFreqFourWeeks: {
        const int days = freq == kMTransFreqDaily      ? 1
                         : freq == kMTransFreqWeekly   ? 7
                         : freq == kMTransFreqTwoWeeks ? 14
                                                       : 28;
        next = DateAdd(old, days);
        break;
    }
    case kMTransFreqMonthly:
    case kMTransFreqQuarterly:
    case kMTransFreqHalfYearly:
    case kMTransFreqYearly: {
        DateType d = old;
        if (freq == kMTransFreqMonthly) {
            SameDayNextMonth(d);
        } else if (freq == kMTransFreqQuarterly) {
            SameDayNextQuarter(d);
        } else if (freq == kMTransFreqHalfYearly) {
            SameDayNextHalfYear(d);
        } else {
            SameDayNextYear(d);
        }
        next = withChosenDay(d, origDay);
        break;
    }
    case kMTransFreqTwiceMonthly: {
        DateType moved = old;
        SameDayNextMonth(moved);
        moved = withChosenDay(moved, origDay);
        // The dates take turns. The old next date comes back a month on; where the dates end it cannot,
        // and the schedule ends after the second date.
        if (!LegalDate(second, false) || DateCompare(second, old) < 0) {
            next = DateType();
            return;
        }
        // With next on 1 May and second on 15 May, next becomes 15 May and second 1 June. The
        // chosen days swap as well, so each stays with its own date.
        next = second;
        second = later(moved, old) ? moved : DateType();
        std::swap(origDay, subseqOrigDay);
        return;
    }
    default:
        next = DateType();
        return;
    }
    // Applies to the fixed-day and calendar steps; the twice-monthly case has returned by now.
    if (!later(next, old)) {
        next = DateType();
    }
}

void MTransSchedule::Step() {
    MTransCalcNextDate(freq, next, second, origDay, subseqOrigDay);
}

MTransSchedule MTransSchedule::Of(const MTrans& entry) {
    MTransSchedule s;
    s.freq = entry.freq;
    s.next = MTransDate(entry.nextDate);
    s.second = MTransDate(entry.subseqDate);
    s.origDay = entry.origDay;
    s.subseqOrigDay = entry.subseqOrigDay;
    s.numLeft = entry.numLeft;
    return s;
}

void MTransSchedule::CopyInto(MTrans& entry) const {
    entry.nextDate = MTransStoredDate(next);
    entry.subseqDate = MTransStoredDate(second);
    entry.origDay = origDay;
    entry.subseqOrigDay = subseqOrigDay;
}

DateType MTransDate(const QDateTime& stored) {
    if (!stored.isValid() || stored <= DistantPast()) {
        return DateType();
    }
    return DateType(stored);
}

QDateTime MTransStoredDate(DateType date) {
    if (!LegalDate(date, false)) {
        return DistantPast();
    }
    // Midnight UTC keeps the stored moment independent of the computer's time zone.
    return QDateTime(DateToQDate(date), QTime(0, 0), QTimeZone::utc());
}
