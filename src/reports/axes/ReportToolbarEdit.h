#pragma once

// The edit records the modify-report dialogs and the filter bar work on: filled from a report, bound to
// the dialog's fields, and written back only when the dialog is accepted. Also the snapshot of a
// transaction report's visible columns (so a cancelled dialog undoes its clicks) and the rule which row and
// column axis kinds combine. Main thread only.

#include "core/values/DateRanges.h"

#include <cstdint>
#include <vector>

class ReportDefType;

struct TxLayoutEdit {
    std::vector<int16_t> map; // per row of the column list: the dictionary index shown there
    int16_t mapCount = 0;
    DateCritType dateCrit;
    int32_t listSelection = 0;
    int8_t sortBy = 0;
    int8_t totalBy = 0;
    int8_t include = 0;
    int16_t daysPastDue = 0;
    bool calcOpenBal = false;
    bool showDeleted = false;
    DateCritType modDateCrit;
    bool showDetail = false;
    int8_t basis = 0;
};

struct SmryLayoutEdit {
    DateCritType dateCrit;
    int8_t colHead = 0;
    int8_t rowHead = 0;
    uint8_t qtyAmount = 0; // 0 amounts, 1 quantity only, 2 quantity and amount
    bool hours = false, rate = false;
    bool prevPeriod = false, ppDiff = false, ppPct = false;
    bool prevYear = false, pyDiff = false, pyPct = false;
    bool ytd = false, ytdPct = false;
    bool pctIncome = false, pctExpense = false, pctRow = false, pctCol = false;
    bool budget = false, budDiff = false, budPct = false;
    bool includeActuals = false;
    int8_t colInclude = 0;
    int8_t rowInclude = 0;
    int8_t basis = 0;
    int16_t calendarType = 0;
    bool budgetOnly = false;
    bool validateAxes = false;
    bool only1099Vendors = false, only1099Accounts = false, ignore1099Thresholds = false;
};

struct SmryAdvancedEdit {
    int8_t colInclude = 0;
    int8_t rowInclude = 0;
    int16_t calendarType = 0;
    bool budgetOnly = false;
};

inline constexpr int16_t kCollectionsReportID = 14;

void ReportToTxLayoutEdit(ReportDefType* report, TxLayoutEdit* edit);
// The available columns in dictionary order; false when the report has no dictionary.
bool SetupTxDictionaryMap(ReportDefType* report, TxLayoutEdit* edit);
// True when the report must be generated again.
bool TxLayoutEditToReport(ReportDefType* report, TxLayoutEdit* edit);
void SaveTxDictVisBits(ReportDefType* report);
void RestoreTxDictVisBits(ReportDefType* report);
// 0 no column changed, 1 only the columns' layout, 2 the report must be generated again.
int16_t TxDictVisChanged(ReportDefType* report);
void ReportToSmryEdit(SmryLayoutEdit* edit, ReportDefType* report);
// Also clears the edit's period columns when the range has no dates to compare.
void SmryEditToReport(ReportDefType* report, SmryLayoutEdit* edit);
// Whether the row and column axis kinds may be used together.
bool ValidateRowCol(int16_t rowKind, int16_t colKind);
