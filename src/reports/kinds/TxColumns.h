#pragma once

// The standard column dictionary of transaction-style reports and the remembered column lists that say
// which of its columns a report shows. Main thread only.

#include "reports/engine/ReportDef.h"

#include <initializer_list>

inline constexpr int16_t kStdTxColumns = 65;
inline constexpr int16_t kStdMemTxDictSize = 400;
inline constexpr int16_t kInvTxColumns = 27;
inline constexpr int16_t kInvMemTxDictSize = 166;

// The column id at each index of the standard dictionary and list.
int16_t StdTxColumnID(int16_t index);
// The index of a column id in the standard dictionary; -1 when it has none.
int16_t StdTxColumnIndex(int16_t columnID);

// Replaces the report's dictionary with the standard one (every column hidden) and answers it.
TransDict* DefineStdTxDict(ReportDefType* report);
// A new standard remembered list with the given dictionary indexes visible (-1 skipped).
bool SetMemTxDict(ReportDefType* report, std::initializer_list<int16_t> visible);
// The default visible columns for the report's row axis; false without company preferences.
bool DefaultMemTxDict(ReportDefType* report);
// The ageing columns (the name hidden when asked), then the dictionary; false without preferences.
bool AgingMemTxDict(ReportDefType* report, bool hideName);
// The inventory list of 27 columns.
bool SetMemInvDict(ReportDefType* report, std::initializer_list<int16_t> visible);
// No column takes part in total lines, and the balance column is hidden.
void DisallowTotals(ReportDefType* report);
