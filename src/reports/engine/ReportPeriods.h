#pragma once

// Report periods: the table of period functions (days to calendar years) with the period arithmetic behind
// it, the summary axis (one node for the whole range) and the period axes (a total node with one child per
// period). Main thread only.

#include "reports/engine/AxisTree.h"

#include <cstdint>
#include <functional>

// One period kind: move a date to the first (end false) or last (end true) day of the next or previous
// period, the period number of a date, and the first or last day of a period number.
struct DateFuncs {
    void (*next)(DateType* d, bool end);
    void (*prev)(DateType* d, bool end);
    int32_t (*toNum)(DateType d);
    DateType (*fromNum)(int32_t n, bool end);
};

// Rows: 0 day, 1 week, 2 two weeks, 3 four weeks, 4 half month, 5 month, 6 fiscal quarter, 7 fiscal year,
// 8 calendar quarter, 9 calendar year.
inline constexpr int kDateFuncRows = 10;
extern const DateFuncs gDateFuncs[kDateFuncRows];

void IncRptDate(DateType* d, bool end);
void DecRptDate(DateType* d, bool end);
DateType RptJDate2Date(int32_t n, bool end);
void NextReportWeek(DateType* d, bool end);
void PrevReportWeek(DateType* d, bool end);
void NextReport2Week(DateType* d, bool end);
void PrevReport2Week(DateType* d, bool end);
void NextReport4Week(DateType* d, bool end);
void PrevReport4Week(DateType* d, bool end);
void NextReportHalfMonth(DateType* d, bool end);
void PrevReportHalfMonth(DateType* d, bool end);
void NextReportMonth(DateType* d, bool end);
void PrevReportMonth(DateType* d, bool end);
void NextReportFisQtr(DateType* d, bool end);
void PrevReportFisQtr(DateType* d, bool end);
void NextReportCalQtr(DateType* d, bool end);
void PrevReportCalQtr(DateType* d, bool end);
void NextReportFisYear(DateType* d, bool end);
void PrevReportFisYear(DateType* d, bool end);
void NextReportCalYear(DateType* d, bool end);
void PrevReportCalYear(DateType* d, bool end);
int32_t RptDateTo2Week(DateType d);
int32_t RptDateTo4Week(DateType d);
int32_t RptDateToFisYear(DateType d);
int32_t RptDateToCalYear(DateType d);
DateType Rpt2WeekToDate(int32_t n, bool end);
DateType Rpt4WeekToDate(int32_t n, bool end);
DateType RptFisYearToDate(int32_t y, bool end);
DateType RptCalYearToDate(int32_t y, bool end);

// The axis kinds 0 (summary) and 1-8 (periods).
bool CreateSummaryAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInSummaryAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                            const Master* header, bool* again);
bool CreateDateFuncAxis(NodeTreeType* tree, AxisDef* def);
int32_t FindTxInDateAxis(NodeTreeType* tree, long zero, const Target* line, unsigned long lineRecNum,
                         const Master* header, bool* again);
// The period node of a date (as FindTxInDateAxis places a line of that date).
int32_t FindDateInDateAxis(NodeTreeType* tree, DateType date);
bool SetZTDateAxis(TCritEditType* edit, NodeTreeType* tree, long index);
void SetTCritDateAxis(NodeTreeType* tree, TCritType* crit);

// The earliest and latest transaction dates a period axis with open ends reads; false when there are none.
// The company's own by default; tests install theirs.
struct PeriodAxisTxDates {
    std::function<bool(DateType& date)> earliest;
    std::function<bool(DateType& date)> latest;
};
PeriodAxisTxDates& PeriodAxisDates();
// The first and last trip dates, which the mileage reports' open ends read instead; filled by the mileage
// reports at start-up.
PeriodAxisTxDates& PeriodAxisTripDates();
// The dates a report's open ends read.
const PeriodAxisTxDates& PeriodAxisDatesFor(const ReportDefType* report);

// Location code of a line outside a period axis.
inline constexpr int16_t kLineOutsidePeriods = 184;
