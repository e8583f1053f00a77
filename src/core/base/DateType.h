#pragma once

// The calendar date of the core: day, month and year since 1900 packed into one 32-bit word
// (day bits 0-4, month bits 5-8, year bits 9-16); the word 0 is the null date (no date set).
// Because the year lies in the high bits the raw word orders dates chronologically. Up to 2027 the
// word equals the 16-bit packed form that older stored layouts carry (see ToPacked16).
//
// The dates in use run from 1/1/1928 to 12/31/2099. A year that has no packed form is refused
// (the result is the null date), never wrapped into another century.
//
// Every conversion between a packed date and an instant uses midnight UTC of that day; only
// today's date comes from the user's own time zone.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The years of the packed date, as years since 1900: the lowest and highest year in use, and the
// highest year the 16-bit packed form of older stored layouts can carry.
inline constexpr int kLowDateYear = 28;       // 1928
inline constexpr int kHighDateYear = 199;     // 2099
inline constexpr int kHighPacked16Year = 127; // 2027
inline constexpr int kLowDateFullYear = 1900 + kLowDateYear;
inline constexpr int kHighDateFullYear = 1900 + kHighDateYear;

class DateType {
public:
    constexpr DateType() = default;
    // Packs day, month and year since 1900; day and month are masked to their fields. (1, 1, 0)
    // gives the null date; a year outside 0-199 has no packed form and gives the null date too.
    constexpr DateType(int day, int month, int year) { Set(month, day, year); }
    // As Set(const QDateTime&).
    explicit DateType(const QDateTime& instant) { Set(instant); }

    // Note the argument order: month, day, year since 1900.
    constexpr void Set(int month, int day, int year) {
        if (year < 0 || year > kHighDateYear) {
            fWord = 0;
            return;
        }
        fWord = static_cast<uint32_t>((day & 0x1F) | ((month & 0x0F) << 5) | (year << 9));
        if (fWord == 0x0021) // 1/1/1900 means "no date"
            fWord = 0;
    }
    // The raw word as Get() gives it; a word with bits above the year field gives the null date.
    constexpr void Set(uint32_t word) { fWord = word >> 17 ? 0 : word; }
    // An invalid instant or the distant past gives the null date. Otherwise the instant's seconds
    // are truncated toward zero and broken down in UTC. An instant whose UTC date lies outside
    // 1/1/1928-12/31/2099 is refused: the date becomes the null date and the answer is false.
    bool Set(const QDateTime& instant);

    // The raw word: orders like the dates. Keys of stored 16-bit layouts take ToPacked16 instead.
    constexpr uint32_t Get() const { return fWord; }
    constexpr void Get(int16_t* month, int16_t* day, int16_t* year) const {
        if (month)
            *month = static_cast<int16_t>(GetMonth());
        if (day)
            *day = static_cast<int16_t>(GetDay());
        if (year)
            *year = static_cast<int16_t>(GetYear());
    }

    constexpr int GetDay() const { return fWord & 0x1F; }
    constexpr int GetMonth() const { return (fWord >> 5) & 0x0F; }
    // Years since 1900.
    constexpr int GetYear() const { return fWord >> 9; }
    constexpr int GetFullYear() const { return 1900 + GetYear(); }

    constexpr void SetDay(int day) {
        fWord = (fWord & ~uint32_t{0x001F}) | static_cast<uint32_t>(day & 0x1F);
    }
    constexpr void SetMonth(int month) {
        fWord = (fWord & ~uint32_t{0x01E0}) | static_cast<uint32_t>((month & 0x0F) << 5);
    }
    // Years since 1900; a year outside 0-199 has no packed form and makes the date null.
    constexpr void SetYear(int year) {
        if (year < 0 || year > kHighDateYear) {
            fWord = 0;
            return;
        }
        fWord = (fWord & 0x01FF) | static_cast<uint32_t>(year << 9);
    }
    constexpr void SetFullYear(int fullYear) { SetYear(fullYear - 1900); }

    constexpr void SetZero() { fWord = 0; }
    constexpr bool IsZero() const { return fWord == 0; }
    // 1/1/1901: the open lower bound of ranges (below the lowest date in use).
    constexpr void SetLow() { fWord = 0x0221; }
    // 12/31/2099, the highest date in use.
    constexpr void SetHigh() { fWord = kHighWord; }
    constexpr bool IsHigh() const { return fWord == kHighWord; }

    // year field x 10000 + month x 100 + day (12/31/1999 -> 991231, 1/1/2000 -> 1000101,
    // 12/31/2099 -> 1991231): an integer that orders like the dates through 2099.
    constexpr int32_t AsTaxDate() const { return GetYear() * 10000 + GetMonth() * 100 + GetDay(); }

    // The 16-bit packed form of older stored layouts (year bits 9-15), which holds no day after
    // 12/31/2027: none for a later date. The null date is 0.
    constexpr std::optional<uint16_t> ToPacked16() const {
        if (GetYear() > kHighPacked16Year)
            return std::nullopt;
        return static_cast<uint16_t>(fWord);
    }
    static constexpr DateType FromPacked16(uint16_t word) {
        DateType d;
        d.fWord = word;
        return d;
    }

    // Midnight UTC of the date; the distant past for the null date, a word whose month field is 0
    // and every date before 1/1/1928.
    QDateTime ToNormalizedNSDate() const;
    QDateTime ToNSCalendarDate() const { return ToNormalizedNSDate(); }

    // Comparisons compare the raw words; the null date sorts before every date.
    friend constexpr auto operator<=>(DateType a, DateType b) = default;
    friend constexpr bool operator==(DateType a, DateType b) = default;

private:
    static constexpr uint32_t kHighWord = 31 | (12 << 5) | (kHighDateYear << 9);
    uint32_t fWord = 0;
};

static_assert(sizeof(DateType) == 4);

// "1/1/1928" and "12/31/2099": the ends of the dates in use as messages name them (month/day/year).
QString LowDateText();
QString HighDateText();

// The message for a date that a 16-bit stored form cannot hold: names the date and the place ("the
// memorized report", "the exported list" ...).
QString Packed16RefusalText(DateType date, const QString& place);
// As ToPacked16, with the refusal text in *error when the date does not fit.
std::optional<uint16_t> CheckedPacked16(DateType date, const QString& place, QString* error);

// ---- Bounds and building ----

inline constexpr DateType NullDate() {
    return DateType();
}
// 1/1/1928, the lowest date in use.
inline constexpr DateType LowDate() {
    return DateType(1, 1, kLowDateYear);
}
inline constexpr DateType HighDate() {
    DateType d;
    d.SetHigh();
    return d;
}
inline constexpr DateType MaxDate() {
    return HighDate();
}
inline constexpr DateType CreateDate(int day, int month, int year) {
    return DateType(day, month, year);
}

// The fixed "today" of the sample company: 12/15/2013.
inline constexpr DateType kSampleCompanyToday = DateType(15, 12, 113);

// A year (since 1900 or full) is a leap year when it is divisible by 4; within 1928-2099 this agrees
// with the calendar (2000 is a leap year and the next century year, 2100, lies beyond the range).
constexpr bool IsLeapYear(int year) {
    return year % 4 == 0;
}
// 29 for February of a leap year, else the month's length; 0 for a month outside 1-12.
int16_t DaysInMonth(int month, int year);
extern const int16_t daysInMonth[12];

// The full year of a typed two-digit year (0-99): the one in the hundred years from 80 years before
// thisFullYear to 19 years after it (in 2026: 1946-2045; in 2030: 1950-2049). Every reader of typed
// dates takes its two-digit years from here; four-digit years are taken as typed.
int WindowedFullYear(int twoDigitYear, int thisFullYear);
// The same around the year of today (GetSystemDate).
int WindowedFullYear(int twoDigitYear);

// True for the null date when allowNull is set; otherwise true for a real calendar date from
// 1/1/1928 (month 1-12, day within the month, year field at least 28).
bool LegalDate(DateType date, bool allowNull);
// 1-199 are years since 1900 and become full years; other values are returned unchanged.
int AdjustYear(int year);

int DateCompare(DateType a, DateType b);
// from <= d <= to, both ends inclusive.
bool DateInRange(DateType d, DateType from, DateType to);

// ---- Day numbers: 1/1/1901 is day 0; 1/1/1928 is 9861, 12/31/2027 is 46385, 12/31/2099 is 72683 ----

// Day number of a date; 0 for the null date and any word whose month field is 0.
int32_t Date2JDate(DateType date);
// Date of a day number, held to 1/1/1928-12/31/2099.
DateType JDate2Date(int32_t dayNumber);
int32_t DateMinusDate(DateType a, DateType b);
DateType DateAdd(DateType date, int32_t days);
DateType DateSub(DateType date, int32_t days);
// Day of the week of a date, Sunday = 0.
int DayOfWeek(DateType date);

// A 16-bit key of every date in use that orders like the dates, for sort keys and in-memory layouts of
// 16 bits: 0 for the null date, 1 for a date before 1/1/1928 (such as the open lower bound 1/1/1901),
// then the days from 1/1/1928 (2) to 12/31/2099 (62824).
uint16_t DayKey16(DateType date);
// The date of a DayKey16: the null date for 0, 1/1/1901 for 1.
DateType DateOfDayKey16(uint16_t key);

// ---- Stepping, in place ----

// Next calendar day; 12/31/2099 stays.
void IncDate(DateType& date);
// Previous calendar day; the null date, a word without a month and 1/1/1928 stay.
void DecDate(DateType& date);
void SameDayNextWeek(DateType& date);
void SameDayLastWeek(DateType& date);
// Month shifts: a day beyond the target month's length becomes its last day; with "month end", a
// date on the last day of its month goes to the last day of the target month. A shift whose target
// lies beyond the range leaves the date unchanged at the top and gives 1/1/1928 at the bottom.
void SameDayNextMonth(DateType& date);   // month end
void SameDayPrevMonth(DateType& date);   // month end
void SameDayLastMonth(DateType& date);   // clamp only
void SameDayNextQuarter(DateType& date); // clamp only
void SameDayLastQtr(DateType& date);     // clamp only
void SameDayNextHalfYear(DateType& date);
void SameDayNextYear(DateType& date); // 2/29 becomes 2/28; a date in 2099 stays
void SameDayLastYear(DateType& date); // month end: 2/28/2013 becomes 2/29/2012
void FirstDateOfCalYear(DateType& date);

// Day 1 of the date's month, or of the month before when the date is a first already.
DateType PrevMonth(DateType date);
// Last day of the date's month, or of the month after when the date is a last already.
DateType NextMonth(DateType date);
// Sunday of the date's week, or of the week before when the date is that Sunday.
DateType PrevWeek(DateType date);
// Saturday of the date's week, or of the week after when the date is that Saturday.
DateType NextWeek(DateType date);

// ---- Conversions with calendar dates and instants ----

// The framework's distant past (1/1/0001 00:00 UTC): the instant form of "no date".
QDateTime DistantPast();
// The calendar date of a packed date; an invalid QDate unless LegalDate(date, false).
QDate DateToQDate(DateType date);
// The packed date of a calendar date; the null date for an invalid date or one outside
// 1/1/1928-12/31/2099.
DateType DateFromQDate(QDate date);

// ---- Today and the clock ----

// Today from the computer's clock in the user's own time zone. A date the packed form cannot hold
// (after 12/31/2099) is refused: the null date.
DateType GetRealSystemDate();
// Today as the company sees it: the "today override" when one is set, else 12/15/2013 while the
// sample company is open, else the real date.
DateType GetSystemDate();
// The current time as seconds since 1970; when today is fixed, shifted by whole days so that the
// clock keeps its time of day on the fixed date.
int64_t GetTFSystemTime();

// The today override, for tests and for a document that fixes its own today. The clock itself is
// AppServices::now().
void SetTodayOverride(std::optional<DateType> today);
std::optional<DateType> TodayOverride();

// Time of day (UTC) of a seconds-since-1970 value.
void DateTimeToHMS(int64_t secondsSince1970, int16_t* hour, int16_t* minute, int16_t* second);
// Calendar date (UTC) of a seconds-since-1970 value; the null date outside the range.
DateType DateAndTimeToDate(int64_t secondsSince1970);

// ---- Short date text: two-digit fields separated by "/", month first when IsAmericanDate ----

inline constexpr char DateSepShort = '/';
// Writes the short date text ("01/05/00") into buffer and returns it; empty for a date whose day or
// month field is 0. size must be at least 9; a smaller buffer gets the empty text (or nothing at 0).
char* DateToString(char* buffer, std::size_t size, DateType date);
template <std::size_t N>
char* DateToString(char (&buffer)[N], DateType date) {
    static_assert(N >= 9, "a short date needs 9 bytes");
    return DateToString(buffer, N, date);
}
QString DateToNSString(DateType date);
QString GetSystemDateNSString();

// ---- Module state ----

// 1 when the system's short date shows the month before the day.
extern uint8_t IsAmericanDate;
// 1 when year-to-date ranges end at the end of the current month.
extern uint8_t YTDFullMonth;
// fiscalToCal[f] is the calendar month of fiscal month f (1-12); calToFiscal[c] the fiscal month of
// calendar month c; entry 0 of both is 0.
extern int16_t fiscalToCal[13];
extern int16_t calToFiscal[13];

bool IsMonthFirstShortDate();
// Module start: reads the system's short date order and the per-user setting "YTDFullMonth".
void DateInitMod();
// The same from the given short date format (e.g. "M/d/yy") and setting text ("Y" or "N").
void DateInitModWith(const QString& shortDateFormat, const std::string& ytdFullMonthSetting);
// Fills the fiscal month tables for a fiscal year starting in firstMonth; a month outside 1-12
// (from a damaged file) counts as January.
void SetFiscArray(int16_t firstMonth);
