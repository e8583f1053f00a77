#pragma once

// The register's split area: a table of the selected transaction's lines besides the source line, opened
// under the selected row, with its Close, Clear and Recalc buttons. Main thread only.

#include "forms/RegObj.h"

#include <cstdint>

// 1 when the active transaction may not be split (warned when `warn`); otherwise 3, or with `line` 3 for a
// register line that is the source line and 2 for another.
int16_t RegObjOkToSplit(RegObj* reg, bool warn, bool line);
void RegObjTurnOnSplits(RegObj* reg, bool on, bool scroll);
// Opens the area and selects split line `line` (1-based).
void RegObjGotoSplitTarg(RegObj* reg, uint32_t line, bool selectField, int16_t field);
void RegObjSetSplitTableAmountFormat(RegObj* reg);
void RegObjUpdateSplitTableTotals(RegObj* reg);
// The Recalc and Clear buttons (commands 328 and 337).
void RegObjSplitRecalc(RegObj* reg);
void RegObjSplitClear(RegObj* reg);
// The split table's current row (0-based); -1 when none is selected or there is no table.
int32_t RegObjSplitCurRow(RegObj* reg);
