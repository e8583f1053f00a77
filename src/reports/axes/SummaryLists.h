#pragma once

// The lists of a summary report and how one line lands in its cells: one list for the report's own
// period and one per comparison group, the budget column, and the line procedure that adds a line (or
// takes it out again) at its row, column and sub-column, carrying it into later periods on balance axes.
// Main thread only.

#include "reports/engine/ReportDef.h"
#include "transactions/txlist/TxList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Blanks the sub-columns that start empty; true.
bool RepInitSummaryNodes(ReportDefType* report);
// Makes the report's lists (their lines arrive while they are made) and fills the budget column; false
// when criteria or a list could not be made, or the budget pass was stopped.
bool RepGetSummaryTxs(ReportDefType* report);
// The notice procedure of every list made here.
int32_t ReportTxListProc(ReportDefType* report, TxList& list, int16_t message, const TxUpdate* notice,
                         int32_t value);
// One line in (mode 0 read, 1 added) or out (mode 2).
void MyTxListReadProc(const Target& line, const Master* header, uint32_t recNum, ReportDefType* report,
                      int16_t mode, TxList* list);

// How the lists read their lines (RptCreateTxList's read flags): narrow, the procedures reading no line
// texts; a check sets every field read to compare.
uint32_t& SummaryListRead();
// On: a narrow list reads only the fields its placement, axes and line test read; off (a check), the
// narrow read's own set.
bool& SummaryReadsDeclared();

// The width of a comparison group (0 current, 1 previous period, 2 previous year, 3 year to date).
int32_t CompareGroupWidth(const ReportDefType* report, int16_t group);

// The budget figures of one key over a row's periods.
struct BudgetAsk {
    int16_t account = 0;
    int16_t name = 0;
    int16_t clas = 0;
    std::vector<std::pair<DateType, DateType>> periods;
};
// What the budget column reads: per ask one figure per period (empty where the budget holds none), or
// none when the key has no budget. begin loads what the asks need and end lets it go. The budget store's
// by default.
struct SummaryBudgetSource {
    std::function<void()> begin;
    std::function<std::optional<std::vector<BalType>>(const BudgetAsk&, const TCritType* criteria)> lookup;
    std::function<void()> end;
};
SummaryBudgetSource& SummaryBudgets();

// A notice from a list that is none of the report's.
inline constexpr int16_t kNoticeFromStrangeList = 219;
