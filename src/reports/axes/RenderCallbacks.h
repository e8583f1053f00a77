#pragma once

// The render callbacks through which the report output asks a report for what it draws: its row
// headers, its population, its recalculation steps, whether it is settled, drill-down and the previous
// period of a column. A callback catches what its steps throw: the report then closes with a warning and
// the program goes on. Main thread only.

#include "reports/engine/ReportDef.h"

#include <functional>

// Every class without a callback of its own.
int32_t RTDefaultCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);
// Summary reports (class 1).
int32_t RTSmryCallBackProc(Tree* tree, int16_t message, intptr_t a, intptr_t b);

// The row-header description every class answers to message 0: one column without a heading.
void FillInRowHdrs(intptr_t answer);

// What the callbacks hand to parts built elsewhere: drill-down into a cell (the four values of the cell).
struct RenderCallbackHooks {
    std::function<void(ReportDefType* report, intptr_t cell)> zoomthrough;
};
RenderCallbackHooks& RenderHooks();

// The sales summary's first row has no cost or margin of its own.
void BlankSalesSummaryFirstRow(ReportDefType* report);
