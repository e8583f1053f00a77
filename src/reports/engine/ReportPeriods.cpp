/*
 * Turns dates into report periods and builds the date columns of a report from them. Each period
 * kind supplies four functions in one table row: step forward, step back, date to period number,
 * and number back to date. Axis creation settles the open ends of the range, then walks the step
 * functions to lay out one node per period, with a total node as parent where one is made. The
 * lookups later search those nodes in index order, so the nodes must stay as creation left them.
 * The fiscal first month from the preferences affects both the stepping and the lookup.
 */
#include "reports/engine/ReportPeriods.h"

#include "core/base/CarbonResourceMgr.h"
#include "core/base/CorePrefs.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"
#include "records/TransactionRecords.h"
#include "reports/engine/ReportUtil.h"
#include "transactions/engine/TransQueries.h"
#include "transactions/txlist/TCrit.h"

#include <algorithm>

namespace {

constexpr int16_t kAxisTexts = 7400;
constexpr int16_t kTotalColumn = 1;
// These limits are year fields, counted from 1900 and comparable with GetYear(); the
// kLowDateFullYear and kHighDateFullYear limits used further down are compared with full years
// instead.
constexpr int kLowYearField = kLowDateYear;
constexpr int kHighYearField = kHighDateYear;

// A stored month outside 1 to 12 counts as January, so callers can use the result as a month
// without checking it.
int fiscalBegin() {
    const int16_t month = CorePrefs().fiscalBegin();
    return month >= 1 && month <= 12 ? month : 1;
}

// Takes a year field, not a full year: 2020 is passed as 120.
DateType dayOf(int yearField, int month, bool end) {
    return DateType(end ? DaysInMonth(month, yearField) : 1, month, yearField);
}

DateType yearStart(int fullYear, int month) {
    return DateType(1, month, fullYear - 1900);
}

} // namespace

// ---- Days and weeks ----

void IncRptDate(DateType* d, bool) {
    // The unused flag keeps the signature the same as the other steppers, so that the function
    // fits the table; a one-day period begins and ends on the same date.
    IncDate(*d);
}
void DecRptDate(DateType* d, bool) {
    DecDate(*d);
}
DateType RptJDate2Date(int32_t n, bool) {
    return JDate2Date(n);
}
// Going through the week number snaps the result to a week boundary, whatever day of the week came
// in. The quarter steppers work the same way.
void NextReportWeek(DateType* d, bool end) {
    *d = WeekToDate(DateToWeek(*d) + 1, end);
}
void PrevReportWeek(DateType* d, bool end) {
    *d = WeekToDate(DateToWeek(*d) - 1, end);
}
void NextReport2Week(DateType* d, bool end) {
    // Pairs start at even week numbers, so the division rounds down to the current pair first.
    // Week 7 lies in pair 6-7: 7 / 2 * 2 + 2 = 8, and the end of the next pair is the end of week
    // 9.
    const int32_t w = DateToWeek(*d) / 2 * 2 + 2;
    *d = WeekToDate(w + (end ? 1 : 0), end);
}
void PrevReport2Week(DateType* d, bool end) {
    const int32_t w = DateToWeek(*d) / 2 * 2 - 2;
    *d = WeekToDate(w + (end ? 1 : 0), end);
}
void NextReport4Week(DateType* d, bool end) {
    const int32_t w = DateToWeek(*d) / 4 * 4 + 4;
    *d = WeekToDate(w + (end ? 3 : 0), end);
}
void PrevReport4Week(DateType* d, bool end) {
    // Groups start at multiples of four: week 10 lies in 8-11, so the previous group starts at 8 -
    // 4 = 4 and ends with week 7.
    const int32_t w = DateToWeek(*d) / 4 * 4 - 4;
    *d = WeekToDate(w + (end ? 3 : 0), end);
}
int32_t RptDateTo2Week(DateType d) {
    return DateToWeek(d) / 2;
}
int32_t RptDateTo4Week(DateType d) {
    return DateToWeek(d) / 4;
}
// Inverse of RptDateTo2Week at period level: number 4 stands for weeks 8 and 9, so it begins with
// week 8 and ends with week 9.
DateType Rpt2WeekToDate(int32_t n, bool end) {
    return WeekToDate(2 * n + (end ? 1 : 0), end);
}
DateType Rpt4WeekToDate(int32_t n, bool end) {
    return WeekToDate(4 * n + (end ? 3 : 0), end);
}

// ---- Half months and months ----

void NextReportHalfMonth(DateType* d, bool end) {
    int month = d->GetMonth();
    int year = d->GetYear();
    // The halves are days 1-15 and 16 to month end. From the second half the step goes into the
    // next month; from the first it stays in the same month.
    if (d->GetDay() >= 16) {
        if (month == 12 && year >= kHighYearField) {
            *d = HighDate();
            return;
        }
        if (++month > 12) {
            month = 1;
            ++year;
        }
        *d = DateType(end ? 15 : 1, month, year);
        return;
    }
    *d = end ? dayOf(year, month, true) : DateType(16, month, year);
}

void PrevReportHalfMonth(DateType* d, bool end) {
    int month = d->GetMonth();
    int year = d->GetYear();
    if (d->GetDay() >= 16) {
        *d = DateType(end ? 15 : 1, month, year);
        return;
    }
    // There is no earlier half month in range, so the result is 1 January of that year, whichever
    // end was asked for.
    if (month == 1 && year <= kLowYearField) {
        *d = DateType(1, 1, year);
        return;
    }
    if (--month < 1) {
        month = 12;
        --year;
    }
    *d = end ? dayOf(year, month, true) : DateType(16, month, year);
}

void NextReportMonth(DateType* d, bool end) {
    int month = d->GetMonth();
    int year = d->GetYear();
    if (month == 12 && year >= kHighYearField) {
        *d = HighDate();
        return;
    }
    if (++month > 12) {
        month = 1;
        ++year;
    }
    *d = dayOf(year, month, end);
}

void PrevReportMonth(DateType* d, bool end) {
    int month = d->GetMonth();
    int year = d->GetYear();
    if (month == 1 && year <= kLowYearField) {
        *d = DateType(1, 1, year);
        return;
    }
    if (--month < 1) {
        month = 12;
        --year;
    }
    *d = dayOf(year, month, end);
}

// ---- Quarters ----

void NextReportFisQtr(DateType* d, bool end) {
    *d = FiscalQuarterToDate(DateToFiscalQuarter(*d) + 1, end);
}
void PrevReportFisQtr(DateType* d, bool end) {
    *d = FiscalQuarterToDate(DateToFiscalQuarter(*d) - 1, end);
}
void NextReportCalQtr(DateType* d, bool end) {
    *d = QuarterToDate(DateToQuarter(*d) + 1, end);
}
void PrevReportCalQtr(DateType* d, bool end) {
    *d = QuarterToDate(DateToQuarter(*d) - 1, end);
}

// ---- Years ----

void NextReportFisYear(DateType* d, bool end) {
    FirstDateOfFisYear(*d);
    if (d->GetFullYear() > 2026) {
        *d = HighDate();
        return;
    }
    d->SetYear(d->GetYear() + 1);
    if (!end)
        return;
    if (d->GetFullYear() + 1 > 2026) {
        *d = HighDate();
        return;
    }
    // The date is now the first day of the next fiscal year. Its last day is found by going one
    // more year on and one day back: with an April start, May 2020 gives 1 April 2021, then 1
    // April 2022, then 31 March 2022.
    d->SetYear(d->GetYear() + 1);
    DecDate(*d);
}

void PrevReportFisYear(DateType* d, bool end) {
    FirstDateOfFisYear(*d);
    // The day before this fiscal year starts is already the end of the previous one; only a
    // request for the beginning needs a second snap.
    DecDate(*d);
    if (!end)
        FirstDateOfFisYear(*d);
}

// A fiscal year is numbered by the calendar year it starts in: with an April start, February 2021
// belongs to 2020.
int32_t RptDateToFisYear(DateType d) {
    return d.GetFullYear() - (d.GetMonth() < fiscalBegin() ? 1 : 0);
}

DateType RptFisYearToDate(int32_t y, bool end) {
    // A year outside the range gives the outermost date on the side asked for.
    if (y < kLowDateFullYear || y > kHighDateFullYear)
        return end ? HighDate() : LowDate();
    const int f = fiscalBegin();
    if (!end)
        return yearStart(y, f);
    // A January start needs its own case, since the general formula below would ask for month 0.
    if (f == 1)
        return DateType(31, 12, y - 1900);
    if (y + 1 > kHighDateFullYear)
        return HighDate();
    // The last month is the one before the first, a calendar year later: 2020 with an April start
    // ends on 31 March 2021.
    return dayOf(y + 1 - 1900, f - 1, true);
}

void NextReportCalYear(DateType* d, bool end) {
    if (d->GetYear() >= kHighDateYear) {
        *d = HighDate();
        return;
    }
    const int year = d->GetYear() + 1;
    *d = end ? DateType(31, 12, year) : DateType(1, 1, year);
}

void PrevReportCalYear(DateType* d, bool end) {
    // Dates stay inside the range of the date type.
    const int year = d->GetYear() - 1;
    if (year < kLowYearField) {
        *d = LowDate();
        return;
    }
    *d = end ? DateType(31, 12, year) : DateType(1, 1, year);
}

int32_t RptDateToCalYear(DateType d) {
    return d.GetFullYear();
}

DateType RptCalYearToDate(int32_t y, bool end) {
    if (y < kLowDateFullYear || y > kHighDateFullYear)
        return end ? HighDate() : LowDate();
    return end ? DateType(31, 12, y - 1900) : DateType(1, 1, y - 1900);
}

// Rows are picked by the result of RptAxisToDateFunc, so their order must match what it returns.
// Within a row, the last two functions must agree on the numbering, since callers feed one into
// the other.
const DateFuncs gDateFuncs[kDateFuncRows] = {
    {IncRptDate, DecRptDate, Date2JDate, RptJDate2Date},
    {NextReportWeek, PrevReportWeek, DateToWeek, WeekToDate},
    {NextReport2Week, PrevReport2Week, RptDateTo2Week, Rpt2WeekToDate},
    {NextReport4Week, PrevReport4Week, RptDateTo4Week, Rpt4WeekToDate},
    {NextReportHalfMonth, PrevReportHalfMonth, DateToHalfMonth, HalfMonthToDate},
    {NextReportMonth, PrevReportMonth, DateToMonth, MonthToDate},
    {NextReportFisQtr, PrevReportFisQtr, DateToFiscalQuarter, FiscalQuarterToDate},
    {NextReportFisYear, PrevReportFisYear, RptDateToFisYear, RptFisYearToDate},
    {NextReportCalQtr, PrevReportCalQtr, DateToQuarter, QuarterToDate},
    {NextReportCalYear, PrevReportCalYear, RptDateToCalYear, RptCalYearToDate},
};

// ---- The axes ----

PeriodAxisTxDates& PeriodAxisDates() {
    static PeriodAxisTxDates dates{GetEarliestTransDate, GetLatestTransDate};
    return dates;
}

PeriodAxisTxDates& PeriodAxisTripDates() {
    static PeriodAxisTxDates dates;
    return dates;
}

const PeriodAxisTxDates& PeriodAxisDatesFor(const ReportDefType* report) {
    const bool trips = report && report->reportDefType >= 250 && report->reportDefType <= 253;
    // Types 250 to 253 use the trip source only once its earliest-date function is set; until
    // then, and for a null report, the ordinary source applies.
    return trips && PeriodAxisTripDates().earliest ? PeriodAxisTripDates() : PeriodAxisDates();
}

namespace {

// One zero part is enough to make a date count as open.
bool incomplete(DateType d) {
    return d.GetDay() == 0 || d.GetMonth() == 0 || d.GetYear() == 0;
}

void resetFlags(NodeTreeType* tree) {
    tree->cumulative = 0;
    tree->makesOtherCumulative = 0;
    tree->needsPriorBalances = 0;
    tree->budgetKey = 1;
    tree->listId = 0;
}

// The range a period axis covers once its open ends are settled.
void settleRange(const ReportDefType* report, DateType& s, DateType& e) {
    const DateType today = GetSystemDate();
    DateType earliest = today, latest = today;
    const PeriodAxisTxDates& dates = PeriodAxisDatesFor(report);
    // A failed lookup may have left something in the variable, so today is put back.
    if (!dates.earliest || !dates.earliest(earliest))
        earliest = today;
    if (!dates.latest || !dates.latest(latest))
        latest = today;
    if (!report->openDatesAreToday) {
        // The end is settled before the start because the start is capped by it: if the earliest
        // transaction is 10 March and the end is 1 February, both become 1 February instead of a
        // reversed range.
        if (incomplete(e) || e == HighDate())
            e = latest;
        if (incomplete(s) || s == LowDate())
            s = earliest > e ? e : earliest;
        return;
    }
    // In this mode only incomplete dates are filled in; LowDate and HighDate stay as given. A
    // missing end takes the start when there is one.
    if (incomplete(e))
        e = incomplete(s) ? today : s;
    if (incomplete(s))
        s = today;
}

} // namespace

bool CreateSummaryAxis(NodeTreeType* tree, AxisDef* def) {
    resetFlags(tree);
    const int32_t total =
        AllocDateRangeNode(tree, -1, -1, 0, 0, 1, def->fromDate, def->toDate, def->dateKind);
    if (total < 0)
        return false;
    // The one column of a balance report is titled by the date its balances are as of; the node keeps
    // the range for the report behind a cell.
    if (def->report && def->report->balanceReport && !def->toDate.IsZero()) {
        Node& node = tree->nodes[size_t(total)];
        node.headerLabel.from = node.totalLabel.from = def->toDate;
    }
    return true;
}

// The whole axis is one node, so index 0 matches it and any other index gets -1; clearing the flag
// says there is no further match.
int32_t FindTxInSummaryAxis(NodeTreeType*, long zero, const Target*, unsigned long, const Master*,
                            bool* again) {
    if (again)
        *again = false;
    return zero == 0 ? 0 : -1;
}

// Returns false as soon as a node cannot be allocated, leaving the nodes made so far in the tree.
bool CreateDateFuncAxis(NodeTreeType* tree, AxisDef* def) {
    ReportDefType* report = tree->report;
    DateType s = def->fromDate;
    DateType e = def->toDate;
    settleRange(report, s, e);
    resetFlags(tree);
    tree->firstDate = s;
    tree->lastDate = e;
    const DateFuncs& f = gDateFuncs[RptAxisToDateFunc(report, tree->axisKind)];
    // End of the period that holds the start, capped at the range end. If that already reaches the
    // range end, one period covers everything.
    const DateType firstEnd = std::min(f.fromNum(f.toNum(s), true), e);
    const bool single = firstEnd == e;
    int32_t total = -1;
    // The total is left out only when there are several periods, the other axis holds balances and
    // the report does not insist on a total. The periods then have no parent and start at index 0.
    if (single || !def->otherHoldsBalances || report->alwaysShowTotalCol) {
        total = AllocDateRangeNode(tree, -1, -1, 0, 0, 1, s, e, kDTCritCustom);
        if (total < 0)
            return false;
        if (!def->otherHoldsBalances) {
            RepLabel label;
            label.kind = kLabelText;
            if (report->tree && report->tree->strings)
                label.strID = report->tree->strings->AddString(&tree->stringBucket,
                                                               GetIndNSString(kAxisTexts, kTotalColumn));
            tree->nodes[size_t(total)].totalLabel = label;
            tree->nodes[size_t(total)].headerLabel = RepLabel();
        }
    }
    if (single && !report->periodsForSingleRange)
        return true;
    int32_t previous = -1;
    // Each period runs to the day before the next one begins, so the first and last may be
    // partial. Months from 15 January to 10 March give 15-31 January, all of February and 1-10
    // March.
    for (DateType c = s;;) {
        DateType p = c;
        f.next(&p, false);
        const bool advanced = p != c;
        if (advanced)
            DecDate(p);
        p = std::min(p, e);
        // A lone child covering the same range as the total would only repeat it.
        if (total != -1 && c == s && p == e && !report->periodsForSingleRange)
            break;
        previous = AllocDateRangeNode(tree, total, previous, 0, 0, 0, c, p, kDTCritCustom);
        if (previous < 0)
            return false;
        // A stepper that stops at the edge of the date range returns the same date; without the
        // second test the loop would never end.
        if (p == e || !advanced)
            break;
        f.next(&c, false);
    }
    return true;
}

namespace {

// A node's range as the comparison list being read sees it; `leapShift` when a previous-year shift moved
// a day across February 29.
void shiftedRange(const NodeTreeType* tree, const Node& node, const DateFuncs& f, DateType& from,
                  DateType& to, bool& leapShift) {
    from = node.fromDate;
    to = node.toDate;
    leapShift = false;
    if (!tree->shiftedPeriods || !tree->report)
        return;
    switch (tree->report->compareListIndex) {
    case 3:
        if (tree->calendarKind == 0) {
            // Year to date: the start moves back to the beginning of the year and the end stays.
            // In the fiscal branch below, an April start and an end of 28 February 2021 give 1
            // April 2020.
            from = DateType(1, 1, from.GetYear());
        } else {
            const int fb = fiscalBegin();
            from = DateType(1, fb, to.GetMonth() < fb ? to.GetYear() - 1 : to.GetYear());
        }
        break;
    case 2: {
        const DateType f0 = from, t0 = to;
        SameDayLastYear(from);
        SameDayLastYear(to);
        leapShift = from.GetDay() != f0.GetDay() || to.GetDay() != t0.GetDay();
        break;
    }
    case 1:
        // The start is snapped to its period before stepping back, because a first period may be
        // partial. The end is then taken from the moved start, so order matters: 15-31 March by
        // month becomes all of February.
        from = f.fromNum(f.toNum(from), false);
        f.prev(&from, false);
        to = f.fromNum(f.toNum(from), true);
        break;
    default:
        break;
    }
}

// Lines outside the periods are logged each; the user hears of them once per generation, and never for a
// report built without its window.
void reportOutside(NodeTreeType* tree, DateType date, int32_t value) {
    ReportDefType* report = tree->report;
    DebugPrintf("Report %d: a line of %d/%d/%d lies outside its periods (%d)\n",
                report ? report->reportDefType : -1, date.GetMonth(), date.GetDay(), date.GetFullYear(),
                int(value));
    if (!report)
        return;
    // Counted before the checks below, so hidden reports and lines after the first alert are
    // included.
    ++report->outsideAxisLines;
    if (report->isHidden || report->outsideAxisAlerted)
        return;
    report->outsideAxisAlerted = true;
    ErrorHandler("Code/reports/rptdate", 0, kLineOutsidePeriods, value, 1);
}

} // namespace

int32_t FindDateInDateAxis(NodeTreeType* tree, DateType date) {
    if (!tree || tree->count() <= 1)
        return 0;
    const DateFuncs& f = gDateFuncs[RptAxisToDateFunc(tree->report, tree->axisKind)];
    // A node 0 with children is the total and would match every date in the range, so the search
    // starts after it.
    const int32_t first = tree->nodes[0].firstChild != -1 ? 1 : 0;
    // Periods lie in index order and never overlap: the first whose end is on or after the date.
    int32_t lo = first, hi = tree->count();
    DateType from, to;
    bool leap = false;
    // Nodes before lo end before the date; those from hi on end on or after it. With a total and
    // January to March at 1-3, 20 February tries node 2, then node 1, and settles on 2.
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        shiftedRange(tree, tree->nodes[size_t(mid)], f, from, to, leap);
        if (to >= date)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo >= tree->count()) {
        reportOutside(tree, date, 0);
        return -1;
    }
    // The last node probed need not be the one found, so its range is worked out again.
    shiftedRange(tree, tree->nodes[size_t(lo)], f, from, to, leap);
    const ReportDefType* report = tree->report;
    // A date before the period found is reported, yet the index is still returned and the line
    // still lands there. Year-to-date comparison, prior balances and a leap-day shift are exempt
    // from the report.
    if (date < from && report && report->compareListIndex != 3 && !report->needsPriorBalances && !leap)
        reportOutside(tree, date, 1);
    return lo;
}

int32_t FindTxInDateAxis(NodeTreeType* tree, long, const Target* line, unsigned long, const Master*,
                         bool* again) {
    if (again)
        *again = false;
    // With one node or none there is nothing to search, and a missing line also goes to index 0.
    if (!tree || tree->count() <= 1 || !line)
        return 0;
    return FindDateInDateAxis(tree, line->date);
}

bool SetZTDateAxis(TCritEditType* edit, NodeTreeType* tree, long index) {
    if (!edit || !tree || !tree->valid(int32_t(index)))
        return false;
    const Node& node = tree->nodes[size_t(index)];
    edit->dateRange.code = node.dateKind;
    edit->dateRange.kind = node.dateKind2;
    edit->dateRange.from = node.fromDate;
    edit->dateRange.to = node.toDate;
    // A range with a start but no end is made open-ended; if both are incomplete, they are passed
    // on as they are.
    if (incomplete(edit->dateRange.to) && !incomplete(edit->dateRange.from))
        edit->dateRange.to = HighDate();
    return true;
}

// Date axes add nothing to the criteria here.
void SetTCritDateAxis(NodeTreeType*, TCritType*) {}
