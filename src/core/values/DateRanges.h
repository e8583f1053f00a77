#pragma once

#include <cstdint>

#include "core/base/DateType.h"

// A named date range of reports, graphs and lists: a period code, the calendar it counts in and the dates
// it stands for (a null from is an open start, a null to an open end).
struct DateCritType {
    int16_t code = 0;
    int16_t kind = 0; // kDateCritCalendar ...
    DateType from;
    DateType to;
};

enum DateCritKind : int16_t {
    kDateCritCalendar = 0,
    kDateCritFiscal = 1,
    kDateCritVAT = 2,
    kDateCritIncomeTax = 3
};

enum DateCritCode : int16_t {
    kDTCritNoDate = -1,
    kDTCritAll = 0,
    kDTCritToday = 1,
    kDTCritThisWeek = 2,
    kDTCritThisMonth = 3,
    kDTCritThisQuarter = 4,
    kDTCritThisYear = 5,
    kDTCritThisYTD = 6,
    kDTCritYesterday = 7,
    kDTCritLastWeek = 8,
    kDTCritLastMonth = 9,
    kDTCritLastQuarter = 10,
    kDTCritLastYear = 11,
    kDTCritLastYTD = 12,
    kDTCritCustom = 13,
    kDTCritNextWeek = 14,
    kDTCritNext4Week = 15,
    kDTCritNextMonth = 16,
    kDTCritNextQuarter = 17,
    kDTCritNextYear = 18,
    kDTCritThisWkToDate = 19,
    kDTCritThisMonthToDate = 20,
    kDTCritThisQtrToDate = 21,
    kDTCritLastWkToDate = 22,
    kDTCritLastMonthToDate = 23,
    kDTCritLastQtrToDate = 24,
};

// The key under which the report centre names a period code ("DTCRIT_THISMONTH"); none for other codes.
const char* DateCritKey(int code);

// Sets from and to of the criterion for today (GetSystemDate); codes outside the table change nothing.
void ExpandDateCrit(DateCritType* crit);
// The range both criteria cover; false (and code 0) when they have no day in common.
bool DateCritAnd(DateCritType* out, const DateCritType& a, const DateCritType& b);
// Replaces a range by the period of the same kind and length before it.
void GenericPrevPeriod(DateType* from, DateType* to);

// Period numbers: weeks (Sunday to Saturday, week 0 holds 1/1/1901), half months and months (from January
// 1901), calendar, fiscal and income-tax quarters (from the first quarter of 1900). The dates of a number
// are held to 1/1/1928-12/31/2099.
int32_t DateToWeek(DateType date);
DateType WeekToDate(int32_t week, bool end);
int32_t DateToHalfMonth(DateType date);
DateType HalfMonthToDate(int32_t half, bool end);
int32_t DateToMonth(DateType date);
DateType MonthToDate(int32_t month, bool end);
DateType LastDateOfMonth(int32_t month);
int32_t DateToQuarter(DateType date);
DateType QuarterToDate(int32_t quarter, bool end);
int32_t DateToFiscalQuarter(DateType date);
DateType FiscalQuarterToDate(int32_t quarter, bool end);
int32_t DateToIncomeTaxQuarter(DateType date);
DateType IncomeTaxQuarterToDate(int32_t quarter, bool end);

// First and last day of the year of a kind (1 fiscal, 3 income tax, any other the calendar year) that holds
// the date, held to 1/1/1928-12/31/2099.
DateType BeginningOfYear(DateType date, int kind);
DateType EndOfYear(DateType date, int kind);
// First day of the fiscal or income-tax year that holds the date (in place), not before 1/1/1928.
void FirstDateOfFisYear(DateType& date);
void FirstDateOfIncomeTaxYear(DateType& date);
