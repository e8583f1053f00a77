#pragma once

// The employees' two pay-item grids: the hourly rows (a payroll item and its rate, at most 8) and the
// other pay items (a payroll item, its amount and its limit, at most 10). Each procedure edits the payroll
// data of the grid's form: the payroll part of the name edit buffer the form edits, or the form's data
// itself when the grid's payroll form type is 2. Rows are TFEmpPayItem records.

#include "controls/LineItemTable.h"
#include "records/PayrollDefaults.h"

#include <cstdint>
#include <functional>
#include <optional>

inline constexpr int32_t kHourlyItemTable = 30950;
inline constexpr int32_t kCustomItemTable = 30960;
// The grid object of the hourly rows.
inline constexpr int16_t kHourlyGridObj = 30959;

// What the grids need of a payroll item.
struct PayItemFacts {
    int16_t type = -1;
    BalType defaultAmount;
    BalType payLimit;
};
// Reads a payroll item; by default from the company's stored payroll items.
using PayItemLookup = std::function<std::optional<PayItemFacts>(int16_t payItem)>;
// Sets the look-up (empty: the stored payroll items); answers the previous one.
PayItemLookup SetPayItemLookup(PayItemLookup lookup);

// The payroll data a grid edits; nullptr when its form has none.
TFPEmpType* PayItemGridPayroll(const PeloraTable* table);

// The grids' procedures: (table, message, row or column, buffer or count).
FormWord TFHourlyItemTableProc(PeloraTable* table, int16_t message, FormWord p1, FormWord p2);
FormWord TFPayItemTableProc(PeloraTable* table, int16_t message, FormWord p1, FormWord p2);
