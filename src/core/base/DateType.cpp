#include "core/base/DateType.h"

#include "core/base/AppServices.h"
#include "core/base/UserDefaults.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

const int16_t daysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

uint8_t IsAmericanDate = 1;
uint8_t YTDFullMonth = 0;
int16_t fiscalToCal[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
int16_t calToFiscal[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

namespace {

constexpr int32_t kHighDayNumber = 72683; // 12/31/2099
constexpr int kLowYear = kLowDateYear;
constexpr int kHighYear = kHighDateYear;

std::optional<DateType> gTodayOverride;

QDateTime Now() {
    return AppServices::now();
}

// The fixed today: the override, else the sample company's day.
std::optional<DateType> FixedToday() {
    if (gTodayOverride)
        return gTodayOverride;
    if (std::optional<QDate> sample = AppServices::sampleCompanyToday())
        return DateFromQDate(*sample);
    return std::nullopt;
}

bool IsLastDayOfMonth(DateType d) {
    return d.GetDay() >= DaysInMonth(d.GetMonth(), d.GetYear());
}

// Moves the date by a number of months. monthEnd: a date on its month's last day goes to the target
// month's last day. A target beyond the range leaves the date as it is at the top and gives the
// lowest date at the bottom.
void ShiftMonths(DateType& date, int months, bool monthEnd) {
    if (date.GetMonth() < 1 || date.GetMonth() > 12)
        return;
    int index = date.GetYear() * 12 + (date.GetMonth() - 1) + months;
    int year = index / 12;
    int month = index % 12 + 1;
    if (index < 0 || year < kLowYear) {
        date = LowDate();
        return;
    }
    if (year > kHighYear)
        return;
    bool wasLast = IsLastDayOfMonth(date);
    int length = DaysInMonth(month, year);
    int day = date.GetDay();
    if (day > length || (monthEnd && wasLast))
        day = length;
    date.Set(month, day, year);
}

DateType ClampedFromDayNumber(int64_t n) {
    if (n > kHighDayNumber)
        return HighDate();
    if (n < 0)
        return LowDate();
    return JDate2Date(static_cast<int32_t>(n));
}

} // namespace

// ---- DateType ----

namespace {

// A bound of the range with its full year, so the century reads plainly, in the program's date order.
QString fullYearText(DateType date) {
    return DateToQDate(date).toString(IsAmericanDate ? QStringLiteral("M/d/yyyy")
                                                     : QStringLiteral("d/M/yyyy"));
}

} // namespace

QString LowDateText() {
    return fullYearText(LowDate());
}

QString HighDateText() {
    return fullYearText(HighDate());
}

QString Packed16RefusalText(DateType date, const QString& place) {
    return QStringLiteral("The date %1 cannot be kept in %2: it holds no date after %3.")
        .arg(fullYearText(date), place, fullYearText(DateType(31, 12, kHighPacked16Year)));
}

std::optional<uint16_t> CheckedPacked16(DateType date, const QString& place, QString* error) {
    std::optional<uint16_t> packed = date.ToPacked16();
    if (!packed && error)
        *error = Packed16RefusalText(date, place);
    return packed;
}

bool DateType::Set(const QDateTime& instant) {
    fWord = 0;
    if (!instant.isValid() || instant == DistantPast())
        return true;
    // Whole seconds, truncated toward zero, broken down in UTC: the day is the floor of the seconds over
    // a day's length. Done by arithmetic: every report reads a date per line.
    const qint64 seconds = instant.toMSecsSinceEpoch() / 1000;
    qint64 days = seconds / 86400;
    if (seconds % 86400 < 0)
        --days;
    constexpr qint64 kJulianDayOf1970 = 2440588;
    DateType d = DateFromQDate(QDate::fromJulianDay(kJulianDayOf1970 + days));
    if (d.IsZero())
        return false;
    *this = d;
    return true;
}

QDateTime DateType::ToNormalizedNSDate() const {
    QDate day = DateToQDate(*this);
    if (!day.isValid())
        return DistantPast();
    // One zone for every date: making a zone is not cheap.
    static const QTimeZone utc = QTimeZone::utc();
    return QDateTime(day, QTime(0, 0), utc);
}

// ---- Calendar rules ----

int16_t DaysInMonth(int month, int year) {
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return daysInMonth[month - 1];
}

bool LegalDate(DateType date, bool allowNull) {
    if (date.IsZero())
        return allowNull;
    int month = date.GetMonth();
    if (month < 1 || month > 12)
        return false;
    int day = date.GetDay();
    return day >= 1 && day <= DaysInMonth(month, date.GetYear()) && date.GetYear() >= kLowYear;
}

int WindowedFullYear(int twoDigitYear, int thisFullYear) {
    // Near the ends of the dates in use the hundred years stop at them (from 2081: 2000-2099; before 2008:
    // from 1928) rather than run past.
    const int low = std::max(std::min(thisFullYear - 80, kHighDateFullYear - 99), kLowDateFullYear);
    return low + ((twoDigitYear - low) % 100 + 100) % 100;
}

int WindowedFullYear(int twoDigitYear) {
    DateType today = GetSystemDate();
    const int year = today.IsZero() ? Now().toLocalTime().date().year() : today.GetFullYear();
    return WindowedFullYear(twoDigitYear, year);
}

int AdjustYear(int year) {
    return (year >= 1 && year <= 199) ? year + 1900 : year;
}

int DateCompare(DateType a, DateType b) {
    if (a < b)
        return -1;
    return a > b ? 1 : 0;
}

bool DateInRange(DateType d, DateType from, DateType to) {
    return from <= d && d <= to;
}

// ---- Day numbers ----

int32_t Date2JDate(DateType date) {
    int m = date.GetMonth();
    if (m == 0)
        return 0;
    int y = date.GetYear();
    int32_t n = (y - 1) * 365 + (y - 1) / 4; // C++ division truncates toward zero, as the count wants
    for (int i = 1; i < m && i <= 12; ++i)
        n += daysInMonth[i - 1];
    if (IsLeapYear(y) && m >= 3)
        n += 1;
    return n + date.GetDay() - 1;
}

DateType JDate2Date(int32_t n) {
    if (n >= kHighDayNumber + 2)
        return HighDate();
    int32_t q = n / 1461;
    int32_t r = n % 1461;
    int32_t year;
    int32_t dayOfYear;
    if (r < 1460) {
        year = 4 * q + r / 365 + 1;
        dayOfYear = r % 365;
    } else {
        year = 4 * q + 4;
        dayOfYear = 365;
    }
    if (year > kHighYear)
        return HighDate();
    if (year < kLowYear || n < 0)
        return LowDate();
    int month = 1;
    while (month < 12 && dayOfYear >= DaysInMonth(month, year)) {
        dayOfYear -= DaysInMonth(month, year);
        ++month;
    }
    return DateType(dayOfYear + 1, month, year);
}

int32_t DateMinusDate(DateType a, DateType b) {
    return Date2JDate(a) - Date2JDate(b);
}

DateType DateAdd(DateType date, int32_t days) {
    return ClampedFromDayNumber(int64_t{Date2JDate(date)} + days);
}

DateType DateSub(DateType date, int32_t days) {
    return ClampedFromDayNumber(int64_t{Date2JDate(date)} - days);
}

uint16_t DayKey16(DateType date) {
    if (date.IsZero())
        return 0;
    const int32_t n = Date2JDate(date) - Date2JDate(LowDate());
    if (n < 0)
        return 1;
    return static_cast<uint16_t>(std::min<int32_t>(n, kHighDayNumber - Date2JDate(LowDate())) + 2);
}

DateType DateOfDayKey16(uint16_t key) {
    if (key == 0)
        return NullDate();
    if (key == 1) {
        DateType low;
        low.SetLow();
        return low;
    }
    return JDate2Date(Date2JDate(LowDate()) + key - 2);
}

int DayOfWeek(DateType date) {
    return (Date2JDate(date) + 2) % 7;
}

// ---- Stepping ----

void IncDate(DateType& date) {
    if (date.IsHigh())
        return;
    int day = date.GetDay() + 1;
    int month = date.GetMonth();
    int year = date.GetYear();
    if (day > DaysInMonth(month, year)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            if (year >= kHighYear)
                return;
            ++year;
        }
    }
    date.Set(month, day, year);
}

void DecDate(DateType& date) {
    if (date.IsZero() || date.GetMonth() == 0 || date == LowDate())
        return;
    int day = date.GetDay() - 1;
    int month = date.GetMonth();
    int year = date.GetYear();
    if (day < 1) {
        if (--month < 1) {
            month = 12;
            if (year == 0)
                return;
            --year;
        }
        day = DaysInMonth(month, year);
    }
    date.Set(month, day, year);
}

void SameDayNextWeek(DateType& date) {
    date = DateAdd(date, 7);
}
void SameDayLastWeek(DateType& date) {
    date = DateSub(date, 7);
}
void SameDayNextMonth(DateType& date) {
    ShiftMonths(date, 1, true);
}
void SameDayPrevMonth(DateType& date) {
    ShiftMonths(date, -1, true);
}
void SameDayLastMonth(DateType& date) {
    ShiftMonths(date, -1, false);
}
void SameDayNextQuarter(DateType& date) {
    ShiftMonths(date, 3, false);
}
void SameDayLastQtr(DateType& date) {
    ShiftMonths(date, -3, false);
}
void SameDayNextHalfYear(DateType& date) {
    ShiftMonths(date, 6, false);
}
void SameDayNextYear(DateType& date) {
    ShiftMonths(date, 12, false);
}

void SameDayLastYear(DateType& date) {
    // Month end only matters for February: 2/28 of a common year is its last day.
    ShiftMonths(date, -12, true);
}

void FirstDateOfCalYear(DateType& date) {
    date.Set(1, 1, date.GetYear());
}

DateType PrevMonth(DateType date) {
    if (date == LowDate())
        return date;
    if (date.GetDay() >= 2) {
        date.SetDay(1);
        return date;
    }
    int month = date.GetMonth() - 1;
    int year = date.GetYear();
    if (month < 1) {
        month = 12;
        --year;
    }
    if (year < kLowYear)
        return LowDate();
    return DateType(1, month, year);
}

DateType NextMonth(DateType date) {
    if (date.IsHigh())
        return date;
    DateType next = date;
    IncDate(next);
    next.SetDay(DaysInMonth(next.GetMonth(), next.GetYear()));
    return next;
}

DateType PrevWeek(DateType date) {
    int32_t n = Date2JDate(date);
    int32_t sunday = n - (n + 2) % 7;
    if (sunday == n)
        sunday -= 7;
    return ClampedFromDayNumber(sunday);
}

DateType NextWeek(DateType date) {
    int32_t n = Date2JDate(date);
    int32_t saturday = n - (n + 2) % 7 + 6;
    if (saturday == n)
        saturday += 7;
    return ClampedFromDayNumber(saturday);
}

// ---- Conversions ----

QDateTime DistantPast() {
    // Made once: every new line starts with it, and making a date in a time zone is not cheap.
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    return past;
}

QDate DateToQDate(DateType date) {
    if (!LegalDate(date, false))
        return {};
    return QDate(date.GetFullYear(), date.GetMonth(), date.GetDay());
}

DateType DateFromQDate(QDate date) {
    if (!date.isValid())
        return NullDate();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1900 + kLowYear || year > 1900 + kHighYear)
        return NullDate();
    return DateType(day, month, year - 1900);
}

// ---- Today and the clock ----

DateType GetRealSystemDate() {
    // The user's calendar date: the local zone, not UTC.
    return DateFromQDate(Now().toLocalTime().date());
}

DateType GetSystemDate() {
    std::optional<DateType> fixed = FixedToday();
    return fixed ? *fixed : GetRealSystemDate();
}

int64_t GetTFSystemTime() {
    int64_t now = AppServices::nowSeconds();
    if (std::optional<DateType> today = FixedToday()) {
        QDate fixed = DateToQDate(*today);
        if (fixed.isValid())
            now += Now().toLocalTime().date().daysTo(fixed) * int64_t{86400};
    }
    return now;
}

void SetTodayOverride(std::optional<DateType> today) {
    gTodayOverride = today;
}
std::optional<DateType> TodayOverride() {
    return gTodayOverride;
}

// Both read the seconds in the process's time zone: "today's changes" are the user's today.
void DateTimeToHMS(int64_t secondsSince1970, int16_t* hour, int16_t* minute, int16_t* second) {
    const QTime t = QDateTime::fromSecsSinceEpoch(secondsSince1970).time();
    if (hour)
        *hour = static_cast<int16_t>(t.hour());
    if (minute)
        *minute = static_cast<int16_t>(t.minute());
    if (second)
        *second = static_cast<int16_t>(t.second());
}

DateType DateAndTimeToDate(int64_t secondsSince1970) {
    return DateFromQDate(QDateTime::fromSecsSinceEpoch(secondsSince1970).date());
}

// ---- Short date text ----

char* DateToString(char* buffer, std::size_t size, DateType date) {
    if (size == 0)
        return buffer;
    buffer[0] = '\0';
    if (size < 9 || date.GetDay() == 0 || date.GetMonth() == 0)
        return buffer;
    int first = IsAmericanDate ? date.GetMonth() : date.GetDay();
    int second = IsAmericanDate ? date.GetDay() : date.GetMonth();
    std::snprintf(buffer, size, "%02d%c%02d%c%02d", first, DateSepShort, second, DateSepShort,
                  date.GetYear() % 100);
    return buffer;
}

QString DateToNSString(DateType date) {
    char text[9];
    return QString::fromLatin1(DateToString(text, date));
}

QString GetSystemDateNSString() {
    return DateToNSString(GetSystemDate());
}

// ---- Module state ----

bool IsMonthFirstShortDate() {
    return IsAmericanDate != 0;
}

void DateInitModWith(const QString& shortDateFormat, const std::string& ytdFullMonthSetting) {
    IsAmericanDate = 1;
    qsizetype month = shortDateFormat.indexOf(QLatin1Char('M'), 0, Qt::CaseSensitive);
    qsizetype day = shortDateFormat.indexOf(QLatin1Char('d'), 0, Qt::CaseInsensitive);
    if (month >= 0 && day >= 0 && day < month)
        IsAmericanDate = 0;
    YTDFullMonth =
        (!ytdFullMonthSetting.empty() && (ytdFullMonthSetting[0] == 'Y' || ytdFullMonthSetting[0] == 'y'))
            ? 1
            : 0;
}

void DateInitMod() {
    // The user default "Pelora:YTDFullMonth" is "Y" or "N"; only its first character counts.
    const QVariant ytd =
        UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("Pelora:YTDFullMonth"));
    // The C locale (LANG unset) spells the month out and names no numeric order: the program keeps its
    // month-first order there rather than read one out of "d MMM yyyy".
    const QLocale system = QLocale::system();
    DateInitModWith(system.language() == QLocale::C ? QStringLiteral("M/d/yy")
                                                    : system.dateFormat(QLocale::ShortFormat),
                    ytd.isValid() ? ytd.toString().left(1).toStdString() : std::string("N"));
}

void SetFiscArray(int16_t firstMonth) {
    int f = (firstMonth >= 1 && firstMonth <= 12) ? firstMonth : 1;
    fiscalToCal[0] = 0;
    calToFiscal[0] = 0;
    for (int i = 0; i < 12; ++i) {
        fiscalToCal[i + 1] = static_cast<int16_t>((f - 1 + i) % 12 + 1);
        calToFiscal[i + 1] = static_cast<int16_t>((13 - f + i) % 12 + 1);
    }
}
