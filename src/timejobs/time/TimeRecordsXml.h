#pragma once

// The XML text in which the time tracker sends its time records: one element per value, a `record`
// element ending each record. An element's value is the character data since the previous element end,
// trimmed of line ends only. Untrusted: a DTD or a text above the size limit is refused whole, and a
// parse error ends the records at the last complete one.

#include <QString>

#include <optional>
#include <vector>

namespace timejobs {

struct TimeRecordText {
    std::optional<QString> customerID;
    std::optional<QString> service;
    std::optional<QString> notes;
    std::optional<QString> jobParent;
    std::optional<QString> userid;
    std::optional<QString> timeentrydate;
    std::optional<QString> duration;
    std::optional<QString> billable;
};

struct TimeRecordsParse {
    std::vector<TimeRecordText> records; // the complete ones, in order
    bool broken = false;                 // parsing stopped at an error
    bool rejected = false;               // refused whole: a DTD, or too long
};

TimeRecordsParse ParseTimeRecords(const QString& xml);

// The tracker's boolean: true when, after leading whitespace, a sign and zeros, the text begins with
// Y, y, T, t or a digit 1-9.
bool TimeRecordBillable(const QString& text);

} // namespace timejobs
