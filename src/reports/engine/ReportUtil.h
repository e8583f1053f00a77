#pragma once

// Small services the report engine shares: period kinds to rows of the period table, the same stretch one
// period earlier, calendar wording of date-range pick lists, the check that a report's axes agree with its
// filters, a report's dates in its filters, the ageing date, and the three operations that keep a report
// window live (the coalesced regeneration request, viewer focus, stabilising). Main thread only.

#include "reports/engine/ReportDef.h"

#include <cstdint>
#include <memory>

class PickList;

// Period axis kinds: 1-8 and the cash-flow forecast's 26-33.
bool AxisIsDateFunc(int16_t axisKind);
// The row of gDateFuncs of a period axis kind; a kind that is not a period is an internal error and row 0.
int16_t RptAxisToDateFunc(const ReportDefType* report, int16_t axisKind);
// Whether a report class keeps a transaction column dictionary.
bool ReportTypeUsesTxDict(uint8_t reportClass);
// Whether the filters leave anything for the chosen axes; with confirm the user may go on anyway.
bool RptCheckAxisAndFilter(int16_t rowAxis, int16_t colAxis, const TCritEditType* filters, bool confirm,
                           TFWindowRef window);
void SetCalendarTypeString(PickList* list, int16_t calendarType);
void InsertCalendarTypeString(PickList* list, int16_t calendarType);
// The same on one text (at most 1,023 bytes in and out).
QString InsertCalendarTypeWord(const QString& text, int16_t calendarType);
std::unique_ptr<PickList> RptUtilGetPick(int16_t resID);
void SetDateInRptCrit(ReportDefType* report, const DateCritType& dates);
DateType RptAgingDate(const ReportDefType* report);
void RptPrevPeriod(const ReportDefType* report, DateType* from, DateType* to);
// Asks for a full regeneration or a recalculation in place: one window message per burst.
void PostRegenReport(ReportDefType* report, bool full, bool now);
ViewerFocus SetViewerFocus(ReportDefType* report, ViewerFocus focus);
bool RptStabalize(ReportDefType* report);
// Clears the period shift of the report's row, column and sub-column trees.
void RptClearShiftedPeriods(ReportDefType* report);
// Whether the date has a day, a month and a year (an open end of a range has none).
bool RptDateComplete(DateType d);
// The tree's report while it lives, else null: a render callback answers nothing for a closing report.
ReportDefType* RptLiveReport(Tree* tree);
// The render callback's answer to the column-dictionary message: the stored dictionary recalled, its
// titles into the tree by addTitles, and the dictionary passed back through a (a TransDict**).
int32_t AnswerTransDict(Tree* tree, ReportDefType* report, intptr_t a,
                        void (*addTitles)(Tree* tree, ReportDefType* report));

inline constexpr int16_t kNotAPeriodAxis = 154;
