#pragma once

// Completing the criteria of a report's list before it is made: the dates of the list's role, the sort
// that follows the row axis, what each axis adds and the report's 1099 options; the two ways into the
// report filters window. Main thread only.

#include "reports/engine/ReportDef.h"

#include <cstdint>
#include <functional>

// The role of a list: its date ranges.
enum : int16_t {
    kCritDatesCurrent = 0,
    kCritDatesPrevPeriod = 1,
    kCritDatesPrevYear = 2,
    kCritDatesYearToDate = 3,
    kCritDatesBegBal = 4,
    kCritDatesTxLines = 5,
    kCritDatesDueOnly = 6,
    kCritDatesInvBegBal = 7,
};
// Whether the list is wanted: false for a beginning-balance list that is not (or whose range is empty)
// and for the due-dates role.
bool SetCritDates(ReportDefType* report, int16_t mode, TCritType* criteria);
void SetSortBy(ReportDefType* report, TCritType* criteria);
void SetTCritForAllAxis(ReportDefType* report, TCritType* criteria);

inline constexpr int16_t kNoSortForAxis = 242;

// Aligns the criteria with the report's 1099 options: accounts (all, or those mapped to a category) and
// vendors (every vendor, or those marked for 1099s).
void SynchReportCriteriaTo1099Options(ReportDefType* report, bool setAccounts, bool setVendors);

// The modify-report dialog and the filters window; the report window's side fills them in.
struct ListReportDialogs {
    std::function<bool(ReportDefType* report)> layout;
    std::function<void(ReportDefType* report, TCritEditType* edit, int32_t group)> filters;
};
ListReportDialogs& ListReportDialogHooks();

// The report filters window for a report, or for criteria of no report.
void RptCritDialog(ReportDefType* report);
void RptCritNotReportDialog(TCritEditType* edit, void* window);
