#pragma once

// The clock a whole test run holds: TF_TEST_CLOCK names the day (and time) the computer's clock starts
// from, so that the suite runs as it would in another year. "2030-06-14" is noon UTC of that day; a full
// ISO date and time ("2030-06-14T23:30:00Z") is taken as written. Unset, the real clock runs.

#include "core/base/AppServices.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

#include <cstdlib>
#include <optional>

namespace programtest {

inline std::optional<QDateTime> EnvironmentClockStart() {
    const char* text = std::getenv("TF_TEST_CLOCK");
    if (!text || !*text)
        return std::nullopt;
    const QString value = QString::fromLatin1(text);
    if (const QDate day = QDate::fromString(value, Qt::ISODate); day.isValid() && value.size() == 10)
        return QDateTime(day, QTime(12, 0), QTimeZone::utc());
    const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
    if (when.isValid())
        return when;
    return std::nullopt;
}

// Holds the clock from start (running on from it, as a clock does); without one, from the environment's
// start, or the real clock when none is set.
inline void HoldClock(std::optional<QDateTime> start = std::nullopt) {
    if (!start)
        start = EnvironmentClockStart();
    if (!start) {
        AppServices::setClock({});
        return;
    }
    QElapsedTimer run;
    run.start();
    AppServices::setClock([from = *start, run] { return from.addMSecs(run.elapsed()).toLocalTime(); });
}

} // namespace programtest
