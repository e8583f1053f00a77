/*
 * Carries dates between typed text, DateType values and the wording of reports. A typed entry
 * first goes through InsertSlashes, which fills in missing parts and puts the fields at fixed
 * positions; StringToDate then reads them from those positions. In the other direction formatDate
 * and rangeHeading build a string that is cut to the caller's buffer. IsAmericanDate decides
 * whether month or day comes first in typed text and in the numeric program form, so completion,
 * parsing and display have to follow it alike. Month names and connecting words come from one
 * string list.
 */
#include "core/values/DateText.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <QLocale>
#include <QTimeZone>

#include "core/base/CarbonResourceMgr.h"

namespace {

constexpr int16_t kDateTexts = 1000;

// Plain ASCII ranges, so the result does not depend on the C locale, and a negative char is simply
// no match.
bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The 12 bytes hold the longest int, a sign and ten digits, with its terminator.
std::string twoDigits(int v) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// The two-digit year of the short text: the year within its century.
int shortYear(int yearField) {
    // Field 124 gives 24 and field 100 gives 0. This works on the field directly because 1900 is
    // itself the start of a century.
    return yearField % 100;
}

std::string text(int number) {
    return GetIndNSString(kDateTexts, uint16_t(number)).toStdString();
}

// Text that does not fit is cut, and the result is always terminated; a null buffer or a size of 0
// leaves everything untouched.
void copyOut(char* buffer, size_t size, const std::string& s) {
    if (!buffer || size == 0)
        return;
    const size_t n = std::min(s.size(), size - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
}

} // namespace

// The long names take entries 15 to 26 of the list, the short ones 155 to 166. Month 0 asks for
// the entry before the first name, so callers must not show that result.
QString LongMonthName(int month) {
    return GetIndNSString(kDateTexts, uint16_t(14 + month));
}
QString ShortMonthName(int month) {
    return GetIndNSString(kDateTexts, uint16_t(154 + month));
}

// ---- Completion of typed dates ----

void InsertSlashes(char* buffer, uint32_t flags) {
    const bool monthFirst = IsAmericanDate != 0;
    const DateType today = GetSystemDate();
    const std::string M = twoDigits(today.GetMonth());
    const int yearField = today.GetYear();
    // A system date before 1928 would give a year that StringToDate cannot use as meant, so 28
    // stands in for it.
    const std::string Y = yearField < 28 ? std::string("28") : twoDigits(shortYear(yearField));
    const int yearNumber = std::atoi(Y.c_str());
    auto monthLength = [&](int month) {
        if (month < 1 || month > 12)
            return std::string("00");
        // DaysInMonth is asked about 1901, a common year, and February of a leap year is handled
        // apart. The test by 4 is enough from 1928 to 2099, since 2000 was a leap year. The year
        // is today's, not the one typed.
        return twoDigits(month == 2 && yearNumber % 4 == 0 ? 29 : DaysInMonth(month, 1));
    };
    // The last-day flag wins over the first-day flag when both are set.
    std::string D = (flags & kDateDayDefaultsToLast)    ? monthLength(today.GetMonth())
                    : (flags & kDateDayDefaultsToFirst) ? std::string("01")
                                                        : twoDigits(today.GetDay());

    const char* in = buffer;
    while (*in == ' ')
        ++in;
    // At most ten characters after the leading blanks are looked at.
    const std::string typed(in, strnlen(in, 10));

    std::string out;
    bool dayInFront = false;
    // A mark is set when its field starts with something other than a digit. Such a field may take
    // +, - or = as its second character, and gets a = if it ends after one character.
    bool mark1 = false, mark2 = false, markYear = false;
    std::string monthSoFar; // the characters of the month field read so far
    const int monthField = monthFirst ? 1 : 2;
    auto field1Default = [&] { return monthFirst ? M : D; };
    auto field2Default = [&] { return monthFirst ? D : M; };
    // The cut at ten characters after each step is what keeps the final copy within 11 bytes.
    auto append = [&](const std::string& part) {
        out += part;
        if (out.size() > 10)
            out.resize(10);
    };
    // With the last-day flag the default day follows the month typed so far.
    auto readMonthChar = [&](int field, char c) {
        // With month first and the last-day flag, typing 4 makes the default day 30, so the entry
        // becomes 04/30 and the year. A month that begins with a letter counts as month 1 for this
        // purpose.
        if (field != monthField || !(flags & kDateDayDefaultsToLast))
            return;
        monthSoFar += c;
        const int month = !isDigit(monthSoFar[0]) ? 1 : std::atoi(monthSoFar.c_str());
        D = monthLength(month);
    };

    int state = 0;
    bool finished = false;
    // One round more than there are characters: in the last one end is set, and the open state
    // adds all that is still missing.
    for (size_t i = 0; i <= typed.size() && !finished; ++i) {
        const bool end = i == typed.size();
        const char c = end ? 0 : typed[i];
        const bool alnum = !end && isAlnum(c);
        const bool signish = c == '+' || c == '-' || c == '=';
        switch (state) {
        case 0:
            if (end) {
                // Nothing was typed: the whole default date is written, unless the flag asks for
                // the text to stay empty.
                if (!(flags & kDateEmptyStaysEmpty))
                    append(field1Default() + "/" + field2Default() + "/" + Y);
                finished = true;
            } else if (!alnum) {
                // A separator at the very start skips the first field. The month can be written at
                // once, but a default day may still change with the month typed after it, so it is
                // put in front only after the loop.
                if (monthFirst) {
                    append(M + "/");
                } else {
                    append("/");
                    dayInFront = true;
                }
                state = 3;
            } else {
                mark1 = !isDigit(c);
                readMonthChar(1, c);
                append(std::string(1, c));
                state = 1;
            }
            break;
        case 1:
            if (end) {
                // The blank keeps the field two characters wide, and the loop at the end turns it
                // into a leading zero: 4 becomes 4 and a blank here, and 04 later.
                append(std::string(mark1 ? "=" : " ") + "/" + field2Default() + "/" + Y);
                finished = true;
            } else if (signish && mark1) {
                append(std::string(1, c));
                state = 2;
            } else if (!alnum) {
                // The separator typed by the user, whatever it is, is replaced by a slash.
                append(" /");
                state = 3;
            } else {
                readMonthChar(1, c);
                append(std::string(1, c));
                state = 2;
            }
            break;
        case 2:
            if (end) {
                append("/");
                append(field2Default() + "/" + Y);
                finished = true;
            } else if (!alnum) {
                append("/");
                state = 3;
            } else {
                mark2 = !isDigit(c);
                readMonthChar(2, c);
                // A third character without a separator opens the next field, so 0315 is read as
                // 03/15.
                append(std::string("/") + c);
                state = 4;
            }
            break;
        case 3:
            if (end) {
                append(field2Default() + "/" + Y);
                finished = true;
            } else if (!alnum) {
                // Two separators in a row leave the second field to its default.
                append(field2Default() + "/");
                state = 6;
            } else {
                mark2 = !isDigit(c);
                readMonthChar(2, c);
                append(std::string(1, c));
                state = 4;
            }
            break;
        case 4:
            if (end) {
                append(std::string(mark2 ? "=" : " ") + "/" + Y);
                finished = true;
            } else if (signish && mark2) {
                append(std::string(1, c));
                state = 5;
            } else if (!alnum) {
                append(" /");
                state = 6;
            } else {
                readMonthChar(2, c);
                append(std::string(1, c));
                state = 5;
            }
            break;
        case 5:
            if (end) {
                append("/" + Y);
                finished = true;
            } else if (!alnum) {
                append("/");
                state = 6;
            } else {
                markYear = !isDigit(c);
                // As after the first field, digits may run on: the 2 in 03152024 starts the year.
                append(std::string("/") + c);
                state = 7;
            }
            break;
        case 6:
            if (end) {
                append(Y);
                finished = true;
            } else {
                markYear = !isDigit(c);
                append(std::string(1, c));
                state = 7;
            }
            break;
        default: // 7, 8, 9: one, two or three year characters
            if (end) {
                if (markYear)
                    append("=");
                finished = true;
            } else {
                append(std::string(1, c));
                // State 9 takes the fourth year character and ends the loop, so anything typed
                // after it is dropped.
                if (state == 9)
                    finished = true;
                else
                    ++state;
            }
            break;
        }
    }
    if (dayInFront) {
        // Day first, /2 with the last-day flag in 2024 has become a slash, 2, a blank and /24 by
        // now; the 29 found for February goes in front, and the loop below makes it 29/02/24. The
        // length is cut again because the day was added outside append.
        out = D + out;
        if (out.size() > 10)
            out.resize(10);
    }
    // A one-digit field typed with a blank after it gets its leading zero.
    for (size_t pos : {size_t(1), size_t(4), size_t(7)}) {
        // Positions 1, 4 and 7 are the second characters of day, month and year in the fixed
        // layout, so the digit before the blank moves right and a zero takes its place.
        if (pos < out.size() && out[pos] == ' ') {
            out[pos] = out[pos - 1];
            out[pos - 1] = '0';
        }
    }
    std::memcpy(buffer, out.c_str(), out.size() + 1);
}

// ---- Parsing ----

namespace {

// The decimal number of the field [start, end): it must begin with a digit and ends at its first
// non-digit.
bool readField(const char* s, int start, int end, int* value) {
    if (start < 0 || start >= end || !isDigit(s[start]))
        return false;
    // The cap keeps a long run of digits from overflowing an int; 100000 is far beyond any usable
    // day, month or year, so such a field still fails later.
    int v = 0;
    for (int i = start; i < end && isDigit(s[i]); ++i)
        v = std::min(v * 10 + (s[i] - '0'), 100000);
    *value = v;
    return true;
}

} // namespace

namespace {

// The text's fields as month, day and year field (years since 1900); false when they do not read as
// numbers in the text's order or the year has three digits.
bool readDateFields(const char* textIn, bool yearFirst, int& month, int& day, int& year) {
    // The zeroed array keeps the copy terminated and makes a field beyond the end of a short text
    // fail at its first character.
    char s[11] = {};
    std::strncpy(s, textIn, 10);
    const int n = int(std::strlen(s));
    bool ok = false;
    if (yearFirst) {
        // Counted from the end, so the year may have two or four digits: 2024-03-15 has length 10
        // and is split at 0-4, 5-7 and 8-10; 24-03-15 has length 8 and is split at 0-2, 3-5 and
        // 6-8.
        ok = n >= 6 && readField(s, 0, n - 6, &year) && readField(s, n - 5, n - 3, &month) &&
             readField(s, n - 2, n, &day);
    } else {
        int first = 0, second = 0;
        // The fields must stand at positions 0, 3 and 6, as InsertSlashes leaves them. The
        // separators are not checked, so 3/15/24 without its leading zero would be read as 3, 5
        // and 4.
        ok = readField(s, 0, 2, &first) && readField(s, 3, 5, &second) && readField(s, 6, n, &year);
        month = IsAmericanDate ? first : second;
        day = IsAmericanDate ? second : first;
    }
    if (!ok || (year >= 100 && year <= 999))
        return false;
    // A year of one or two digits gets its century from WindowedFullYear, and a longer one is
    // taken as written: 2024 gives 124, while 1850 gives -50 and is turned down by
    // yearAndMonthInUse.
    year = (year <= 99 ? WindowedFullYear(year) : year) - 1900;
    return true;
}

bool yearAndMonthInUse(int month, int year) {
    return year >= kLowDateYear && year <= kHighDateYear && month >= 1 && month <= 12;
}

} // namespace

// Empty or null text is valid and gives the zero date. Text that cannot be read also leaves the
// zero date but returns false, so the two differ only in the return value.
bool StringToDate(DateType& date, const char* textIn, bool yearFirst) {
    date.SetZero();
    if (!textIn || !*textIn)
        return true;
    int month = 0, day = 0, year = 0;
    // The order of the tests matters: DaysInMonth is asked only after month and year are known to
    // be in range.
    if (!readDateFields(textIn, yearFirst, month, day, year) || !yearAndMonthInUse(month, year) || day < 1 ||
        day > DaysInMonth(month, year))
        return false;
    date = DateType(day, month, year);
    return true;
}

// Answers only when the day is the one thing wrong. Month first, 02/30/24 gives month 2, year 2024
// and 29 days; a day of 0 or an unusable month gives nothing.
std::optional<DayPastMonthEnd> DayPastTheMonthsEnd(const char* text, bool yearFirst) {
    int month = 0, day = 0, year = 0;
    if (!text || !readDateFields(text, yearFirst, month, day, year) || !yearAndMonthInUse(month, year) ||
        day <= DaysInMonth(month, year))
        return std::nullopt;
    return DayPastMonthEnd{month, year + 1900, DaysInMonth(month, year)};
}

QString DateTextWarning(const char* text) {
    constexpr int16_t kWarnings = 2000, kNotValid = 12, kNoSuchDay = 13;
    const std::optional<DayPastMonthEnd> past = DayPastTheMonthsEnd(text, false);
    // Null or unreadable text ends here as well, with the general message.
    if (!past)
        return GetIndNSString(kWarnings, kNotValid);
    // The four values are passed in one call, so a percent sign in the typed text is not taken for
    // a later placeholder.
    return GetIndNSString(kWarnings, kNoSuchDay)
        .arg(QString::fromUtf8(text), LongMonthName(past->month), QString::number(past->year),
             QString::number(past->days));
}

// ---- Named styles ----

namespace {

std::string formatDate(DateType date, int style) {
    const int d = date.GetDay(), m = date.GetMonth(), yf = date.GetYear();
    // A null date or an unknown style gives empty text. A year field of 0, the year 1900, counts
    // as no date too.
    if (d == 0 || m == 0 || yf == 0 || style < 0 || style > 9)
        return {};
    const int yy = shortYear(yf), yyyy = date.GetFullYear();
    // The numeric styles are the common ones (every date cell of a report): no month names, no printf.
    // Style 0 is the program's own date form, so a report reads its dates as the fields show them.
    const bool monthFirst = style == 0 && IsAmericanDate != 0;
    // Each number is written as exactly two digits here, so anything that would need more goes on
    // to the printf cases below. For March 5, 2024 style 0 with month first gives 03/05/24; style
    // 5 is day first regardless of IsAmericanDate and gives 05/03/24.
    if ((style == 0 || style == 5) && d < 100 && m < 100 && yy >= 0 && yy < 100) {
        const int first = monthFirst ? m : d, second = monthFirst ? d : m;
        const char out[8] = {char('0' + first / 10),  char('0' + first % 10),  '/',
                             char('0' + second / 10), char('0' + second % 10), '/',
                             char('0' + yy / 10),     char('0' + yy % 10)};
        // The array has no terminator, so the length must be passed.
        return std::string(out, sizeof out);
    }
    const std::string shortName = ShortMonthName(m).toStdString(), longName = LongMonthName(m).toStdString();
    char buf[128];
    // With Mar and March as names, March 5, 2024 reads in styles 1 to 4: Mar 5, '24; March 5, '24;
    // Mar 5, 2024; March 5, 2024. Styles 6 to 9 give 05 Mar 24; 5 March, 24; 5 Mar, 2024; 5 March,
    // 2024.
    switch (style) {
    case 0:
        std::snprintf(buf, sizeof buf, "%02d%s%02d%s%02d", monthFirst ? m : d, "/", monthFirst ? d : m, "/",
                      yy);
        break;
    case 1:
        std::snprintf(buf, sizeof buf, "%s %d, '%02d", shortName.c_str(), d, yy);
        break;
    case 2:
        std::snprintf(buf, sizeof buf, "%s %d, '%02d", longName.c_str(), d, yy);
        break;
    case 3:
        std::snprintf(buf, sizeof buf, "%s %d, %04d", shortName.c_str(), d, yyyy);
        break;
    case 4:
        std::snprintf(buf, sizeof buf, "%s %d, %04d", longName.c_str(), d, yyyy);
        break;
    case 5:
        std::snprintf(buf, sizeof buf, "%02d%s%02d%s%02d", d, "/", m, "/", yy);
        break;
    case 6:
        std::snprintf(buf, sizeof buf, "%02d %s %02d", d, shortName.c_str(), yy);
        break;
    case 7:
        std::snprintf(buf, sizeof buf, "%d %s, %02d", d, longName.c_str(), yy);
        break;
    case 8:
        std::snprintf(buf, sizeof buf, "%d %s, %04d", d, shortName.c_str(), yyyy);
        break;
    default:
        std::snprintf(buf, sizeof buf, "%d %s, %04d", d, longName.c_str(), yyyy);
        break;
    }
    return buf;
}

} // namespace

void FormatDate(char* buffer, size_t size, DateType date, int style) {
    copyOut(buffer, size, formatDate(date, style));
}

// ---- Range headings ----

namespace {

// Builds the heading of a range in the shortest wording that still fits it. The two dates may come
// in either order. In both the long and the short form the first matching branch wins, so the
// narrow cases must stay above the wide ones: a whole month is also a range of whole months within
// one year and would otherwise name its month twice.
std::string rangeHeading(DateType a, DateType b, uint32_t flags) {
    const DateType from = a < b ? a : b, to = a < b ? b : a;
    if (from.GetMonth() == 0 && to.GetMonth() == 0)
        return {};
    // True for any run of complete months, even across years. The month is tested before
    // DaysInMonth is called, so a null date does not reach it.
    const bool wholeMonths =
        from.GetDay() == 1 && to.GetMonth() != 0 && to.GetDay() == DaysInMonth(to.GetMonth(), to.GetYear());
    const bool sameYear = from.GetYear() == to.GetYear();
    const bool sameMonth = sameYear && from.GetMonth() == to.GetMonth();
    // kRangeExactDays switches off all shortened wordings, so both dates are written in full
    // unless an earlier branch shows only the end.
    const bool merge = !(flags & kRangeExactDays);
    const int fd = from.GetDay(), td = to.GetDay();
    char buf[256];
    if (flags & kRangeLong) {
        // The name for from is fetched even when it has no month, but the branches that print it
        // come after the one that handles month 0.
        const std::string sep = text(168), fn = LongMonthName(from.GetMonth()).toStdString(),
                          tn = LongMonthName(to.GetMonth()).toStdString();
        const int fy = from.GetFullYear(), ty = to.GetFullYear();
        // January 1 to March 31, 2024 gives both month names around the separator and one year;
        // March 3 to 9, 2024 gives March 3 - 9, 2024. An open start shows the end alone after the
        // word from entry 173.
        if ((flags & kRangeToAlone) || from.GetMonth() == 0)
            std::snprintf(buf, sizeof buf, "%s %s %d, %04d", text(173).c_str(), tn.c_str(), td, ty);
        else if (from == to)
            std::snprintf(buf, sizeof buf, "%s %d, %04d", tn.c_str(), td, ty);
        else if (wholeMonths && sameMonth && merge)
            std::snprintf(buf, sizeof buf, "%s %04d", tn.c_str(), ty);
        else if (wholeMonths && sameYear && merge)
            std::snprintf(buf, sizeof buf, "%s%s%s %04d", fn.c_str(), sep.c_str(), tn.c_str(), ty);
        else if (wholeMonths && merge)
            std::snprintf(buf, sizeof buf, "%s %04d%s%s %04d", fn.c_str(), fy, sep.c_str(), tn.c_str(), ty);
        else if (sameMonth && merge)
            std::snprintf(buf, sizeof buf, "%s %d - %d, %04d", fn.c_str(), fd, td, ty);
        else if (sameYear && merge)
            std::snprintf(buf, sizeof buf, "%s %d%s%s %d, %04d", fn.c_str(), fd, sep.c_str(), tn.c_str(), td,
                          ty);
        else
            std::snprintf(buf, sizeof buf, "%s %d, %04d%s%s %d, %04d", fn.c_str(), fd, fy, sep.c_str(),
                          tn.c_str(), td, ty);
        return buf;
    }
    const std::string sep = text(169), fn = ShortMonthName(from.GetMonth()).toStdString(),
                      tn = ShortMonthName(to.GetMonth()).toStdString();
    const int fy = shortYear(from.GetYear()), ty = shortYear(to.GetYear());
    // Seven days beginning on weekday 0 of DayOfWeek.
    const bool week = DayOfWeek(from) == 0 && Date2JDate(to) == Date2JDate(from) + 6;
    // Flags that show only the end come first, and kRangeThrough wins over kRangeNumericEnd.
    // Unlike the long form, kRangeToAlone adds no word before the date. The week is tested ahead
    // of the same-month and same-year cases and takes the year of its first day: December 29, 2024
    // to January 4, 2025 reads Week of Dec 29, '24.
    if (flags & kRangeThrough)
        std::snprintf(buf, sizeof buf, "%s %s %d, '%02d", text(173).c_str(), tn.c_str(), td, ty);
    else if (flags & kRangeNumericEnd)
        return formatDate(to, 0);
    else if ((flags & kRangeToAlone) || from.GetMonth() == 0 || from == to)
        std::snprintf(buf, sizeof buf, "%s %d, '%02d", tn.c_str(), td, ty);
    else if (wholeMonths && sameMonth && merge)
        std::snprintf(buf, sizeof buf, "%s '%02d", tn.c_str(), ty);
    else if (wholeMonths && sameYear && merge)
        std::snprintf(buf, sizeof buf, "%s%s%s '%02d", fn.c_str(), sep.c_str(), tn.c_str(), ty);
    else if (wholeMonths && merge)
        std::snprintf(buf, sizeof buf, "%s '%02d%s%s '%02d", fn.c_str(), fy, sep.c_str(), tn.c_str(), ty);
    else if (week && merge)
        std::snprintf(buf, sizeof buf, "Week of %s %d, '%02d", fn.c_str(), fd, fy);
    else if (sameMonth && merge)
        std::snprintf(buf, sizeof buf, "%s %d%s%d, '%02d", fn.c_str(), fd, sep.c_str(), td, ty);
    else if (sameYear && merge)
        std::snprintf(buf, sizeof buf, "%s %d%s%s %d, '%02d", fn.c_str(), fd, sep.c_str(), tn.c_str(), td,
                      ty);
    else
        std::snprintf(buf, sizeof buf, "%s %d, '%02d%s%s %d, '%02d", fn.c_str(), fd, fy, sep.c_str(),
                      tn.c_str(), td, ty);
    return buf;
}

} // namespace

void DateRangeFormat(char* buffer, size_t size, DateType a, DateType b, uint32_t flags) {
    copyOut(buffer, size, rangeHeading(a, b, flags));
}

// ---- The program's date form ----

QString DateToNSString(const QDate& date) {
    if (!date.isValid())
        return {};
    char out[16];
    const int first = IsAmericanDate ? date.month() : date.day();
    const int second = IsAmericanDate ? date.day() : date.month();
    // The remainder of a negative year is negative, and adding 100 brings it back into two digits:
    // -1 gives 99.
    std::snprintf(out, sizeof out, "%02d%c%02d%c%02d", first, DateSepShort, second, DateSepShort,
                  (date.year() % 100 + 100) % 100);
    return QString::fromLatin1(out);
}

QString DateEditDisplayFormat() {
    // The same order of month and day as DateToNSString, in Qt's format letters, where MM is the
    // month and mm would mean minutes.
    return IsAmericanDate ? QStringLiteral("MM/dd/yy") : QStringLiteral("dd/MM/yy");
}

// ---- Date and time ----

QString DateAndTimeToString(int64_t secondsSince1970) {
    // Zero stands for no time at all and gives a fixed text instead of the first second of 1970.
    if (secondsSince1970 == 0)
        return GetIndNSString(kDateTexts, 183);
    // The calendar fields in UTC, written in the user's short date and time styles.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(secondsSince1970, QTimeZone::utc());
    // The default locale of the application decides the layout only; the hour shown is UTC and
    // does not change with the time zone of the machine.
    const QLocale locale;
    return locale.toString(utc.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(utc.time(), QLocale::ShortFormat);
}
