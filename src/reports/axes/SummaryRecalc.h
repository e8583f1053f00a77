#pragma once

// Finishing a summary report's figures around the view's total pass: debit and credit sub-columns
// netted, rows and columns without activity, figures or budgets hidden, parents that stand for their
// own entry collapsed, and the report's collapsed setting applied. The same steps run after every burst
// of live updates. Main thread only.

#include "reports/engine/ReportDef.h"

#include <cstdint>

// Fills the summary class's steps of RecalcSteps() with the three below.
void RptRegisterSummary();

// Before the total pass; true.
bool SummaryRecalcStart(ReportDefType* report);
// After the total pass of a debit and credit report: parents netted, the top row the sums of the
// non-negative and the negative nets of the top-level rows.
void FixupDRCRColsStop(ReportDefType* report);
// After the total pass; true when the visible rows or columns may have changed.
bool SummaryRecalcDone(ReportDefType* report);

// Hide every node of the sibling chain from first that has no figure; true when all of them were hidden.
bool FilterZeroAmountRowNodes(ReportDefType* report, int32_t first, BalType threshold, bool* changed);
bool FilterZeroAmountColNodes(ReportDefType* report, int32_t first, BalType threshold, bool* changed);
bool FilterNonBudgetRowNodes(ReportDefType* report, int32_t first, int32_t budgetSub, BalType threshold,
                             bool* changed);
bool FilterNonBudgetColNodes(ReportDefType* report, int32_t first, int32_t budgetSub, BalType threshold,
                             bool* changed);
void AutoCollapseAxis(NodeTreeType* tree);
bool AutoCollapseSubTree(NodeTreeType* tree, int32_t first, bool* changed);
