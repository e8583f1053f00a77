#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <QString>

#include "core/base/DateType.h"

// Flags of InsertSlashes.
enum InsertSlashesFlags : uint32_t {
    kDateEmptyStaysEmpty = 1, // otherwise an empty text becomes today
    kDateDayDefaultsToFirst = 2,
    kDateDayDefaultsToLast = 4, // takes precedence over kDateDayDefaultsToFirst
};

// Completes partly typed date text in place, in the user's field order (month first or day first):
// missing fields come from today, one-digit fields get a leading zero. text is a NUL-terminated buffer of
// at least 11 bytes; the result has at most 10 characters.
void InsertSlashes(char* text, uint32_t flags);

// Parses date text ("04/05/10", "04/05/2010"; year first: "2010/04/15", "10-04-15") into date. Two-digit
// years follow WindowedFullYear; four-digit years must lie within 1928-2099. Empty text gives the null
// date and true; text that is not a date leaves the null date and answers false.
bool StringToDate(DateType& date, const char* text, bool yearFirst);

// Date text whose month and year are in use but whose day is past the month's end ("11/31/13"): the
// month (1-12), the full year and the month's number of days.
struct DayPastMonthEnd {
    int month = 0, year = 0, days = 0;
};
std::optional<DayPastMonthEnd> DayPastTheMonthsEnd(const char* text, bool yearFirst);
// The warning for completed date text in the user's field order that is not a date: a day past its
// month's end is named as such; anything else gets the range of dates in use.
QString DateTextWarning(const char* text);

// Writes the date in one of the named styles 0-9 of printed forms and reports (style 0 in the program's own
// date order, as DateToNSString writes it); nothing for a date without
// day, month or year, or a style above 9.
void FormatDate(char* buffer, size_t size, DateType date, int style);
// Writes the heading of a date range (flags: kRangeLong, kRangeToAlone, ...).
void DateRangeFormat(char* buffer, size_t size, DateType a, DateType b, uint32_t flags);

enum DateRangeFlags : uint32_t {
    kRangeLong = 0x01,        // long month names and four-digit years
    kRangeToAlone = 0x08,     // show the end date alone
    kRangeThrough = 0x40,     // short style: the end date alone after "Through"
    kRangeExactDays = 0x80,   // never merge into months or weeks
    kRangeNumericEnd = 0x100, // short style: the end date alone as style 0
};

// The program's one date form is DateToNSString's short date text, in the date order the module start
// read: every display of a date (fields, lists, reports, exports, printed forms) takes its text from it.
// This form shows a calendar date of the framework the same way; empty for an invalid one.
QString DateToNSString(const QDate& date);
// The same form as the display format of the framework's date editors ("MM/dd/yy" or "dd/MM/yy").
QString DateEditDisplayFormat();

// Seconds since 1970 as a date and time in the user's short styles (the text for "never" for 0).
QString DateAndTimeToString(int64_t secondsSince1970);

// Month names of the string resources (1-12).
QString LongMonthName(int month);
QString ShortMonthName(int month);
