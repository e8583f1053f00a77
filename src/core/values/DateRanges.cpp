/*
 * Turns named periods such as this quarter or last year into pairs of dates, and converts dates to
 * running period numbers and back. ExpandDateCrit gets month and quarter ranges by way of those
 * numbers: it takes today's number, adds or subtracts one and asks for the first and last day of
 * the result. Years are handled as year fields, the years since 1900, so 2024 is 124. Fiscal and
 * income-tax periods read their first month from CorePrefs at each call, so a quarter number leads
 * back to its dates only while that preference stays the same.
 */
#include "core/values/DateRanges.h"

#include "core/base/CorePrefs.h"

#include <algorithm>

namespace {

// A first month from the preferences; a damaged value counts as January.
int firstMonth(int16_t month) {
    return month >= 1 && month <= 12 ? month : 1;
}
int fiscalBegin() {
    return firstMonth(CorePrefs().fiscalBegin());
}
int taxBegin() {
    return firstMonth(CorePrefs().taxBegin());
}

// The date of year field, month and day, held to 1/1/1928-12/31/2099.
DateType clampDate(int yearField, int month, int day) {
    // Only the year is checked, so month and day must already form a real date. A year below the
    // range loses both: March 1927 gives LowDate, not March 1928.
    if (yearField < kLowDateYear)
        return LowDate();
    if (yearField > kHighDateYear)
        return HighDate();
    return DateType(day, month, yearField);
}

// Brings a month number outside 1-12 into its year.
void normaliseMonth(int& yearField, int& month) {
    // Division truncates toward zero, so months below 1 need their own formula: month 13 adds a
    // year, month 0 takes off 12 / 12 = 1 and month -11 takes off 23 / 12 = 1. This must come
    // first, because the next line overwrites the month it reads.
    yearField += (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
    // The remainder of a negative number is negative, hence the added 12: month 0 gives (-1 + 12)
    // % 12 + 1 = 12.
    month = ((month - 1) % 12 + 12) % 12 + 1;
}

DateType lastOfMonth(int yearField, int month) {
    normaliseMonth(yearField, month);
    // Years far outside the range return before DaysInMonth is asked about them; clampDate answers
    // with a bound and never looks at the day 1.
    if (yearField < 0 || yearField > kHighDateYear)
        return clampDate(yearField, month, 1);
    return clampDate(yearField, month, DaysInMonth(month, yearField));
}

DateType firstOfMonth(int yearField, int month) {
    normaliseMonth(yearField, month);
    return clampDate(yearField, month, 1);
}

// Year field of the first day of the year starting in month f that holds the date.
int yearStartField(DateType date, int f) {
    return date.GetMonth() >= f ? date.GetYear() : date.GetYear() - 1;
}

// Quarter numbers of years that start in month f (f = 1: calendar quarters).
int32_t quarterOf(DateType date, int f) {
    // With f = 4, February 10, 2024 belongs to the year that starts in field 123. February is (2 -
    // 4 + 12) % 12 = 10 months into it, which is quarter 10 / 3 = 3, so the number is 4 * 123 + 3
    // = 495.
    return 4 * yearStartField(date, f) + ((date.GetMonth() - f + 12) % 12) / 3;
}

DateType quarterDate(int32_t q, bool end, int f) {
    // The division and remainder below split only non-negative numbers correctly; an earlier
    // quarter gives LowDate for its start and its end alike.
    if (q < 0)
        return LowDate();
    int year = q / 4;
    // Quarter 495 with f = 4 gives month 4 + 9 = 13, January 2024, and for the end month 15, March
    // 2024. The month is at most 12 + 9 + 2 = 23, so taking off 12 once is enough.
    int month = f + 3 * (q % 4) + (end ? 2 : 0);
    if (month > 12) {
        month -= 12;
        ++year;
    }
    return end ? lastOfMonth(year, month) : firstOfMonth(year, month);
}

// The first month of quarters and years of a criterion's calendar kind.
int periodFirstMonth(int kind) {
    if (kind == kDateCritCalendar)
        return 1;
    // VAT and unknown kinds count in fiscal periods here, whereas yearKindFirstMonth takes them as
    // calendar years.
    return kind == kDateCritIncomeTax ? taxBegin() : fiscalBegin();
}

// The last day of the year that starts on the 1st of month f in the year field ys.
DateType yearEnd(int ys, int f) {
    // With f = 4 and ys = 123 the year ends in month 3 of field 124, on March 31, 2024.
    return f == 1 ? lastOfMonth(ys, 12) : lastOfMonth(ys + 1, f - 1);
}

DateType endOfItsMonth(DateType d) {
    return lastOfMonth(d.GetYear(), d.GetMonth());
}

} // namespace

const char* DateCritKey(int code) {
    // The first entry belongs to code -1, hence the index code + 1. The order must follow
    // DateCritCode, and a new code needs both its key here and a wider range test below.
    static const char* const keys[] = {
        "DTCRIT_NO_DATE",         "DTCRIT_ALL",           "DTCRIT_TODAY",
        "DTCRIT_THISWEEK",        "DTCRIT_THISMONTH",     "DTCRIT_THISQUARTER",
        "DTCRIT_THISYEAR",        "DTCRIT_THISYTD",       "DTCRIT_YESTERDAY",
        "DTCRIT_LASTWEEK",        "DTCRIT_LASTMONTH",     "DTCRIT_LASTQUARTER",
        "DTCRIT_LASTYEAR",        "DTCRIT_LASTYTD",       "DTCRIT_CUSTOM",
        "DTCRIT_NEXTWEEK",        "DTCRIT_NEXT4WEEK",     "DTCRIT_NEXTMONTH",
        "DTCRIT_NEXTQUARTER",     "DTCRIT_NEXTYEAR",      "DTCRIT_THISWKTODATE",
        "DTCRIT_THISMONTHTODATE", "DTCRIT_THISQTRTODATE", "DTCRIT_LASTWKTODATE",
        "DTCRIT_LASTMONTHTODATE", "DTCRIT_LASTQTRTODATE",
    };
    return code >= -1 && code <= 24 ? keys[code + 1] : nullptr;
}

// Works out today's day, month, quarter and year numbers once and lets each case shift them. Code
// and kind are left alone, so the same criterion can be expanded again on a later day.
void ExpandDateCrit(DateCritType* crit) {
    const DateType today = GetSystemDate();
    const int32_t j = Date2JDate(today);
    // The weekday, 0 for Sunday: day number 0 is Tuesday, January 1, 1901, and gives 2. For j =
    // 10, a Friday, w is 5 and the week runs from day 5 to day 11.
    const int32_t w = (j + 2) % 7;
    const int f = periodFirstMonth(crit->kind);
    const int32_t month = DateToMonth(today);
    const int32_t quarter = quarterOf(today, f);
    const int ys = yearStartField(today, f);
    DateType& from = crit->from;
    DateType& to = crit->to;
    switch (crit->code) {
    case kDTCritAll:
        from = NullDate();
        to = NullDate();
        break;
    case kDTCritToday:
        from = to = today;
        break;
    case kDTCritThisWeek:
        from = JDate2Date(j - w);
        to = JDate2Date(j - w + 6);
        break;
    case kDTCritThisMonth:
        from = MonthToDate(month, false);
        to = MonthToDate(month, true);
        break;
    case kDTCritThisQuarter:
        from = quarterDate(quarter, false, f);
        to = quarterDate(quarter, true, f);
        break;
    case kDTCritThisYear:
        from = clampDate(ys, f, 1);
        to = yearEnd(ys, f);
        break;
    case kDTCritThisYTD:
        from = clampDate(ys, f, 1);
        // With YTDFullMonth the range runs past today to the end of the month, so March 10, 2024
        // gives March 31, 2024.
        to = YTDFullMonth ? endOfItsMonth(today) : today;
        break;
    case kDTCritYesterday:
        from = to = JDate2Date(j - 1);
        break;
    case kDTCritLastWeek:
        from = JDate2Date(j - w - 7);
        to = JDate2Date(j - w - 1);
        break;
    case kDTCritLastMonth:
        from = MonthToDate(month - 1, false);
        to = MonthToDate(month - 1, true);
        break;
    case kDTCritLastQuarter:
        from = quarterDate(quarter - 1, false, f);
        to = quarterDate(quarter - 1, true, f);
        break;
    case kDTCritLastYear:
        from = clampDate(ys - 1, f, 1);
        to = yearEnd(ys - 1, f);
        break;
    case kDTCritLastYTD: {
        // The end is first moved back a year and only then stretched to its month end, so the
        // month length is that of last year: from February 10, 2024 it reaches February 28, 2023.
        from = clampDate(ys - 1, f, 1);
        DateType end = today;
        SameDayLastYear(end);
        to = YTDFullMonth ? endOfItsMonth(end) : end;
        break;
    }
    case kDTCritCustom:
        // Stored dates are kept and only a missing one becomes today. After that both are set, so
        // a further expansion changes nothing.
        if (from.IsZero())
            from = today;
        if (to.IsZero())
            to = today;
        break;
    case kDTCritNextWeek:
        from = JDate2Date(j - w + 7);
        to = JDate2Date(j - w + 13);
        break;
    case kDTCritNext4Week:
        // Starts with the Sunday of the current week, not of the next one, and covers 28 days.
        from = JDate2Date(j - w);
        to = JDate2Date(j - w + 27);
        break;
    case kDTCritNextMonth:
        from = MonthToDate(month + 1, false);
        to = MonthToDate(month + 1, true);
        break;
    case kDTCritNextQuarter:
        from = quarterDate(quarter + 1, false, f);
        to = quarterDate(quarter + 1, true, f);
        break;
    case kDTCritNextYear:
        from = clampDate(ys + 1, f, 1);
        to = yearEnd(ys + 1, f);
        break;
    case kDTCritThisWkToDate:
        from = JDate2Date(j - w);
        to = today;
        break;
    case kDTCritThisMonthToDate:
        from = MonthToDate(month, false);
        to = today;
        break;
    case kDTCritThisQtrToDate:
        from = quarterDate(quarter, false, f);
        to = today;
        break;
    case kDTCritLastWkToDate:
        from = JDate2Date(j - w - 7);
        // The same weekday one week earlier, so this range has as many days as the one of
        // kDTCritThisWkToDate.
        to = JDate2Date(j - 7);
        break;
    case kDTCritLastMonthToDate:
        from = MonthToDate(month - 1, false);
        to = today;
        SameDayLastMonth(to);
        break;
    case kDTCritLastQtrToDate:
        from = quarterDate(quarter - 1, false, f);
        to = today;
        SameDayLastQtr(to);
        break;
    default: // -1 and codes outside the table keep their dates
        break;
    }
}

// When one range lies inside the other, that criterion is returned whole, so a named period keeps
// its code. Only a partial overlap produces a custom range.
bool DateCritAnd(DateCritType* out, const DateCritType& a, const DateCritType& b) {
    // Two custom criteria share a code but may hold different dates, so they have to be compared.
    if (a.code == b.code && a.code != kDTCritCustom) {
        *out = a;
        return true;
    }
    // Expansion works on copies, because the overlap below still needs the dates stored in a and
    // b.
    DateCritType ea = a, eb = b;
    ExpandDateCrit(&ea);
    ExpandDateCrit(&eb);
    if (eb.from >= ea.from && eb.to <= ea.to) {
        *out = b;
        return true;
    }
    if (ea.from >= eb.from && ea.to <= eb.to) {
        *out = a;
        return true;
    }
    // A partial overlap: the later start and the earlier end, each from the stored dates of the criterion
    // that supplies it; a criterion without a stored end (an open range) supplies neither bound.
    auto pick = [&](bool aWins) -> const DateCritType& {
        if (aWins && a.to.IsZero() && !b.to.IsZero())
            return b;
        if (!aWins && b.to.IsZero() && !a.to.IsZero())
            return a;
        return aWins ? a : b;
    };
    // March 1 to 20 as a and March 10 to 31 as b give March 10 from b and March 20 from a. Both
    // dates are copied before out is written, so out may point to a or b.
    const DateType start = pick(ea.from >= eb.from).from;
    const DateType end = pick(ea.to <= eb.to).to;
    // The emptied criterion has code 0, which is also kDTCritAll, so a caller must go by the
    // return value.
    if (start > end) {
        *out = DateCritType{};
        return false;
    }
    out->code = kDTCritCustom;
    out->kind = a.kind;
    out->from = start;
    out->to = end;
    return true;
}

namespace {

bool isLastOfMonth(DateType d) {
    return d.GetDay() == DaysInMonth(d.GetMonth(), d.GetYear());
}

// The date n years earlier; a last day of a month stays the last day, and a year before 1928 gives 1/1/1928.
DateType yearsBack(DateType d, int n) {
    const int y = d.GetYear() - n;
    if (y < 28)
        return LowDate();
    // February 29, 2024 goes back one year to February 28, 2023; February 28, 2023 goes back three
    // years to February 29, 2020.
    const int last = DaysInMonth(d.GetMonth(), y);
    return DateType(isLastOfMonth(d) ? last : std::min(d.GetDay(), last), d.GetMonth(), y);
}

} // namespace

// Tests shapes from whole years down to single days and returns at the first match. Counting in
// the unit found keeps month ends in place: March 2024 becomes February 1 to 29, while moving it
// by its 31 days would start on January 30. Expects from not to be after to. The count n is taken
// before *from is overwritten.
void GenericPrevPeriod(DateType* from, DateType* to) {
    const int fm = from->GetMonth(), tm = to->GetMonth();
    const int f = fiscalBegin();
    if (from->GetDay() == 1 && isLastOfMonth(*to)) {
        if (fm == 1 && tm == 12) {
            // January 1, 2022 to December 31, 2023 gives n = 2 and so the years 2020 and 2021.
            const int n = to->GetYear() - from->GetYear() + 1;
            *from = yearsBack(*from, n);
            *to = yearsBack(*to, n);
            return;
        }
        if (fm == f && tm == (f == 1 ? 12 : f - 1)) {
            // There is no + 1 here, because such a year ends in the calendar year after its start:
            // with f = 4, April 1, 2022 to March 31, 2024 gives n = 2 and becomes April 1, 2020 to
            // March 31, 2022.
            const int n = to->GetYear() - from->GetYear();
            *from = yearsBack(*from, n);
            *to = yearsBack(*to, n);
            return;
        }
        // The years are not compared, so January 2023 to March 2024 matches too and moves back by
        // n = 5 quarters.
        if ((fm - 1) % 3 == 0 && tm == fm + 2) {
            const int32_t qf = DateToQuarter(*from), qt = DateToQuarter(*to), n = qt - qf + 1;
            *from = QuarterToDate(qf - n, false);
            *to = QuarterToDate(qt - n, true);
            return;
        }
        for (int k = 0; k < 4; ++k) {
            const int first = f + 3 * k;
            // A fiscal quarter that crosses the end of the year is left to the month count below,
            // which moves it just as far: with f = 2, November to January becomes August to
            // October.
            if (first + 2 <= 12 && fm == first && tm == first + 2) {
                const int32_t qf = DateToFiscalQuarter(*from), qt = DateToFiscalQuarter(*to), n = qt - qf + 1;
                *from = FiscalQuarterToDate(qf - n, false);
                *to = FiscalQuarterToDate(qt - n, true);
                return;
            }
        }
        const int32_t mf = DateToMonth(*from), mt = DateToMonth(*to), n = mt - mf + 1;
        *from = MonthToDate(mf - n, false);
        *to = MonthToDate(mt - n, true);
        return;
    }
    // March 16 to 31, 2024 is one half month and becomes March 1 to 15. March 1 to April 15 is
    // three and becomes January 16 to February 29.
    if ((from->GetDay() == 1 && to->GetDay() == 15) || (from->GetDay() == 16 && isLastOfMonth(*to))) {
        const int32_t hf = DateToHalfMonth(*from), ht = DateToHalfMonth(*to), n = ht - hf + 1;
        *from = HalfMonthToDate(hf - n, false);
        *to = HalfMonthToDate(ht - n, true);
        return;
    }
    // Both ends count as days of the range: March 10 to 16 gives n = 7 and becomes March 3 to 9,
    // which ends the day before the old start.
    const int32_t n = DateMinusDate(*to, *from) + 1;
    *from = DateSub(*from, n);
    *to = DateSub(*to, n);
}

int32_t DateToWeek(DateType date) {
    // The 2 makes week 0 begin on day -2, the Sunday before January 1, 1901. ExpandDateCrit and
    // WeekToDate use the same offset, so the three must change together.
    return (Date2JDate(date) + 2) / 7;
}

DateType WeekToDate(int32_t week, bool end) {
    return JDate2Date(7 * week - 2 + (end ? 6 : 0));
}

int32_t DateToHalfMonth(DateType date) {
    // The 26 makes the first half of January 1901 number 0. March 20, 2024 gives 24 * 124 + 6 + 1
    // - 26 = 2957.
    return 24 * date.GetYear() + 2 * date.GetMonth() + (date.GetDay() >= 16 ? 1 : 0) - 26;
}

DateType HalfMonthToDate(int32_t half, bool end) {
    if (half < 0)
        return LowDate();
    // Number 2957 gives n = 2981, which is year field 124 with 5 left over: month 5 / 2 + 1 = 3,
    // and the odd number means the second half.
    const int32_t n = half + 24;
    const int year = n / 24, month = (n % 24) / 2 + 1;
    const bool second = n % 2 == 1;
    if (year < kLowDateYear)
        return LowDate();
    if (year > kHighDateYear)
        return HighDate();
    if (!end)
        return DateType(second ? 16 : 1, month, year);
    return second ? lastOfMonth(year, month) : DateType(15, month, year);
}

int32_t DateToMonth(DateType date) {
    // January 1901 is number 0, and March 2024 is 12 * 124 + 3 - 13 = 1478.
    return 12 * date.GetYear() + date.GetMonth() - 13;
}

DateType MonthToDate(int32_t month, bool end) {
    if (month < 0)
        return LowDate();
    // Number 1478 gives 1490, which is year field 124 with 2 left over, so month 3.
    const int year = (month + 12) / 12, m = (month + 12) % 12 + 1;
    return end ? lastOfMonth(year, m) : firstOfMonth(year, m);
}

DateType LastDateOfMonth(int32_t month) {
    // A negative number counts as January 1901. Unlike MonthToDate, this function does not raise
    // years before 1928 to LowDate.
    if (month < 0)
        month = 0;
    const int year = (month + 12) / 12, m = (month + 12) % 12 + 1;
    if (year > kHighDateYear)
        return HighDate();
    return DateType(DaysInMonth(m, year), m, year);
}

int32_t DateToQuarter(DateType date) {
    return quarterOf(date, 1);
}
DateType QuarterToDate(int32_t quarter, bool end) {
    return quarterDate(quarter, end, 1);
}
int32_t DateToFiscalQuarter(DateType date) {
    return quarterOf(date, fiscalBegin());
}
DateType FiscalQuarterToDate(int32_t quarter, bool end) {
    return quarterDate(quarter, end, fiscalBegin());
}
int32_t DateToIncomeTaxQuarter(DateType date) {
    return quarterOf(date, taxBegin());
}
DateType IncomeTaxQuarterToDate(int32_t quarter, bool end) {
    return quarterDate(quarter, end, taxBegin());
}

namespace {

int yearKindFirstMonth(int kind) {
    if (kind == kDateCritIncomeTax)
        return taxBegin();
    if (kind == kDateCritFiscal)
        return fiscalBegin();
    return 1;
}

} // namespace

DateType BeginningOfYear(DateType date, int kind) {
    const int f = yearKindFirstMonth(kind);
    // With f = 4, a date in February 1928 belongs to a year that began in 1927, so the result is
    // LowDate.
    return clampDate(yearStartField(date, f), f, 1);
}

DateType EndOfYear(DateType date, int kind) {
    const int f = yearKindFirstMonth(kind);
    return yearEnd(yearStartField(date, f), f);
}

void FirstDateOfFisYear(DateType& date) {
    date = BeginningOfYear(date, kDateCritFiscal);
}

void FirstDateOfIncomeTaxYear(DateType& date) {
    date = BeginningOfYear(date, kDateCritIncomeTax);
}
