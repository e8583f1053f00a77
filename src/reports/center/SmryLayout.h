#pragma once

// The modify-report dialogs of the summary reports: the one dialog procedure their forms share with its
// enabling rules, the advanced options, and the small dialogs of the ageing summaries and the cash-flow
// forecast. Each dialog is a modal form window over an edit record; the report changes only when the
// dialog is accepted (or when the report is being opened with its dialog). Main thread only.

#include "forms/FormTypes.h"
#include "reports/axes/ReportToolbarEdit.h"

#include <cstdint>
#include <functional>

class FormObj;
class FormWinType;
class ReportDefType;

// The form buttons and the dialog's object numbers the procedures rely on.
inline constexpr int16_t kSmryDatesPopObj = 2001;
inline constexpr int16_t kSmryFromObj = 2028;
inline constexpr int16_t kSmryToObj = 2029;
inline constexpr int16_t kSmryPrevPeriodObj = 2004;
inline constexpr int16_t kSmryPPDiffObj = 2005;
inline constexpr int16_t kSmryPPPctObj = 2006;
inline constexpr int16_t kSmryPrevYearObj = 2007;
inline constexpr int16_t kSmryPYDiffObj = 2008;
inline constexpr int16_t kSmryPYPctObj = 2009;
inline constexpr int16_t kSmryYtdObj = 2010;
inline constexpr int16_t kSmryYtdPctObj = 2011;
inline constexpr int16_t kSmryColRulesObj = 2016;
inline constexpr int16_t kSmryAdvancedObj = 2021;
inline constexpr int16_t kSmryHoursObj = 2038;
inline constexpr int16_t kSmryRateObj = 2039;
inline constexpr int16_t kSmryAdvBudgetOnlyObj = 3209;
inline constexpr int16_t kAgingDatesPopObj = 3701;
inline constexpr int16_t kAgingFromObj = 3705;
inline constexpr int16_t kAgingToObj = 3706;
inline constexpr int16_t kAgingIntervalsObj = 3702;
inline constexpr int16_t kAgingThroughObj = 3703;
inline constexpr int16_t kCFFDatesPopObj = 2201;
inline constexpr int16_t kCFFFromObj = 2205;
inline constexpr int16_t kCFFToObj = 2206;
inline constexpr int16_t kCFFDelayObj = 2204;
inline constexpr int16_t kDialogOK = 51;

inline constexpr int16_t kStdRepIncomeTaxSmry = 119;
inline constexpr int16_t kStdRep1099 = 18;

struct AgingLayoutEdit {
    DateCritType dateCrit;
    int16_t intervals = 0;
    int16_t ageThrough = 0;
    bool calcOpenBal = false;
};

struct CFFLayoutEdit {
    DateCritType dateCrit;
    int16_t delay = 0;
    int8_t rowHead = 0;
};

// The object whose typed ageing figure lies outside the bounds the ageing axis keeps (intervals or
// through), 0 when both hold.
int16_t AgingBoundsProblem(int16_t intervals, int16_t ageThrough);

// Opens the report's modify dialog through its kind's layout function; true when there is none or a
// filter-bar field holds text that does not validate (nothing is shown then).
bool DoLayoutDialog(ReportDefType* report);
// The layout function of a standard summary kind; none for the others.
using LayoutFunction = bool (*)(ReportDefType*);
LayoutFunction SmryLayoutFor(int16_t reportID);

bool DoSummaryLayout(ReportDefType* report);
bool DoSummaryLayoutNoCash(ReportDefType* report);
bool DoSummaryLayoutNoCol(ReportDefType* report);
bool DoSummaryLayoutPaySmry(ReportDefType* report);
// The dates and the columns pop-up alone, in the given form.
bool DoSummaryLayoutDatesCols(ReportDefType* report, int16_t form);
bool DoIncExpLayout(ReportDefType* report);
bool DoBSLayout(ReportDefType* report);
bool DoGraphLayout(ReportDefType* report);
bool DoTrialBalLayout(ReportDefType* report);
bool DoSalesTaxLayout(ReportDefType* report);
bool DoSmryRptLayout(ReportDefType* report);
bool DoAgingLayout(ReportDefType* report);
bool DoCFFLayout(ReportDefType* report);

FormWord SmryLayoutProc(FormWinType* dialog, int16_t message, FormObj* object, int16_t id, FormWord d1,
                        FormWord d2, FormWord d3);
FormWord SmryAdvProc(FormWinType* dialog, int16_t message, FormObj* object, int16_t id, FormWord d1,
                     FormWord d2, FormWord d3);
FormWord AgingLayoutProc(FormWinType* dialog, int16_t message, FormObj* object, int16_t id, FormWord d1,
                         FormWord d2, FormWord d3);
FormWord CFFLayoutProc(FormWinType* dialog, int16_t message, FormObj* object, int16_t id, FormWord d1,
                       FormWord d2, FormWord d3);

// The budget reports' dialogs (style 0 profit and loss, 1 balance sheet) and their procedure.
bool DoBudgetLayout(ReportDefType* report, int16_t style);
bool DoBudgetLayoutForPL(ReportDefType* report);
bool DoBudgetLayoutForBS(ReportDefType* report);
bool DoGraphBudgetLayout(ReportDefType* report);
FormWord BudgetLayoutProc(FormWinType* dialog, int16_t message, FormObj* object, int16_t id, FormWord d1,
                          FormWord d2, FormWord d3);
void EnableBudgetColFields(FormWinType* dialog, SmryLayoutEdit* edit);
// The report's criteria dialog the budget dialogs' filters button runs (true when it was accepted); none:
// the button is off.
std::function<bool(ReportDefType*)>& BudgetFiltersDialog();

void EnableSmryColFields(FormWinType* dialog, SmryLayoutEdit* edit);
void EnableSmryHoursFields(FormWinType* dialog, SmryLayoutEdit* edit);
// The advanced options over the edit; its four fields change only when the options are accepted.
void DoSmryAdvanced(ReportDefType* report, SmryLayoutEdit* edit, FormWinType* dialog);
