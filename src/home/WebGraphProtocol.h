#pragma once

// The income and expense trend page's dates: days as milliseconds since 1970 (UTC midnight) going to the
// page, and the period a report request from the page names, checked as it comes from a script.

#include <QDate>
#include <QVariantList>

#include <optional>
#include <utility>

namespace home {

double MillisecondsSince1970(const QDate& day);

// The days of the report "doReportWithData" asks for: exactly two finite numbers, start before stop
// (seconds since 1970), the first day and the day before the stop both days in use. None otherwise.
std::optional<std::pair<QDate, QDate>> ReportDaysFromScript(const QVariantList& arguments);

} // namespace home
