/*
 * Converts days to the page's milliseconds and checks the seconds a script sends back before they
 * become report days. Both directions count in UTC, so a day does not shift with the local time
 * zone.
 */
#include "home/WebGraphProtocol.h"

#include "core/base/DateType.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace home {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return std::isfinite(v.toDouble());
    default:
        return false;
    }
}

QDate dayOfSeconds(double seconds) {
    // Rounding down keeps times before 1970 on their own day: -0.5 becomes -1, which is 31
    // December 1969, where truncation would give 1 January 1970.
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(seconds)), QTimeZone::utc()).date();
}

bool inReportYears(const QDate& d) {
    return d.isValid() && d >= QDate(kLowDateFullYear, 1, 1) && d <= QDate(kHighDateFullYear, 12, 31);
}

} // namespace

double MillisecondsSince1970(const QDate& day) {
    return double(day.startOfDay(QTimeZone::utc()).toMSecsSinceEpoch());
}

std::optional<std::pair<QDate, QDate>> ReportDaysFromScript(const QVariantList& arguments) {
    if (arguments.size() != 2 || !isNumber(arguments[0]) || !isNumber(arguments[1]))
        return std::nullopt;
    const double start = arguments[0].toDouble();
    const double stop = arguments[1].toDouble();
    // Beyond these the date conversion itself has no meaning; the year check below is the real bound.
    constexpr double kFarSeconds = 1e11;
    if (!(start < stop) || std::fabs(start) > kFarSeconds || std::fabs(stop) > kFarSeconds)
        return std::nullopt;
    const QDate first = dayOfSeconds(start);
    // The stop is exclusive: 1704067200 to 1706745600 gives 1 to 31 January 2024. With less than a
    // day between them the last day can fall before the first, which is refused below.
    const QDate last = dayOfSeconds(stop - double(kSecondsPerDay));
    if (!inReportYears(first) || !inReportYears(last) || last < first)
        return std::nullopt;
    return std::pair{first, last};
}

} // namespace home
