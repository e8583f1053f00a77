#pragma once

// A report window's filter bar: a legacy toolbar bound straight to the report's fields (dates, the kind's
// own controls, the header and collapse boxes), one builder per group of report kinds, and the seven bar
// procedures that decide whether and when a committed value regenerates the report. Main thread only.

#include "controls/LegacyToolbar.h"
#include "reports/engine/ReportDef.h"

#include <cstdint>

// The bar of the report's kind, kept in the report; none for a kind without one.
Toolbar* DoLayoutToolbar(ReportDefType* report);

// The builder of a report kind's bar (the registry's toolbar function); none for a kind without a bar.
bool (*ReportToolbarFor(int16_t reportID))(ReportDefType* report);

// The builders: each makes the bar into report->toolbar and answers whether one was made.
bool DoSummaryToolbar(ReportDefType* report);
// The summary bar from a kind's own bar resource (the summary bar's objects) over its own date ranges.
bool DoSummaryToolbarOf(ReportDefType* report, int16_t resID, int16_t datePick);
bool DoSummaryToolbarOneDate(ReportDefType* report);
bool DoSummaryToolbarNoCol(ReportDefType* report);
bool DoSummaryToolbarNoColPref(ReportDefType* report);
bool DoSmryRptToolbar(ReportDefType* report);
bool DoBudgetToolbar(ReportDefType* report);
bool Do1099SummaryToolbar(ReportDefType* report);
bool Do1099DetailToolbar(ReportDefType* report);
bool DoAgingToolbar(ReportDefType* report);
bool DoCFFToolbar(ReportDefType* report);
bool DoCollectToolbar(ReportDefType* report);
bool DoTxRptToolbar(ReportDefType* report);
bool DoJournalToolbar(ReportDefType* report);
bool DoTxToolbarNoCol2Dates(ReportDefType* report);
bool DoTxToolbarNoColOneDate(ReportDefType* report);
bool DoTxToolbarPO(ReportDefType* report);
bool DoMissCheckToolbar(ReportDefType* report);
bool DoAuditTrailToolbar(ReportDefType* report);

// The bar procedures (toolbar, message, object, object id, data 1, data 2, data 3).
FormWord SmryToolbarProc(Toolbar* bar, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                         FormWord d3);
FormWord GenericTxToolbarProc(Toolbar* bar, int16_t message, FormObj* object, int16_t id, FormWord d1,
                              FormWord d2, FormWord d3);
FormWord TxLayoutToolbarProc(Toolbar* bar, int16_t message, FormObj* object, int16_t id, FormWord d1,
                             FormWord d2, FormWord d3);
FormWord AgingToolbarProc(Toolbar* bar, int16_t message, FormObj* object, int16_t id, FormWord d1,
                          FormWord d2, FormWord d3);
FormWord CFFToolbarProc(Toolbar* bar, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                        FormWord d3);
FormWord CollectToolbarProc(Toolbar* bar, int16_t message, FormObj* object, int16_t id, FormWord d1,
                            FormWord d2, FormWord d3);
FormWord Do1099ToolbarProc(Toolbar* bar, int16_t message, FormObj* object, int16_t id, FormWord d1,
                           FormWord d2, FormWord d3);

// The purchase-order bar's received switch: its title and the report's default title follow the criteria.
void SetShowPOMode(ReportDefType* report);
// The collapsed rows follow `isCollapsed`.
void ToggleExpandMode(ReportDefType* report);
