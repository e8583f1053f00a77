#pragma once

// The split area of a register: the other lines of the selected transaction, edited in a line-item table
// that opens under the selected row, with the Close, Clear and Recalc buttons beside it. The editing code
// makes, places and drops the area's objects together with the row's edit objects; the table itself is the
// purchase forms' expense table, whose procedures the purchases area hands over at start-up.
// Main thread only.

#include "controls/FOTable.h"
#include "forms/FormTypes.h"
#include "registers/RegObj.h"

#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>

class FormObj;
class PeloraTable;
class Prefs;
class TEditType;

// Object ids of the split table and its buttons, the table's column resource and the split commands.
inline constexpr int16_t kRegSplitTableID = 11917;
inline constexpr int16_t kRegSplitRecalcID = 11918;
inline constexpr int16_t kRegSplitCloseID = 11919;
inline constexpr int16_t kRegSplitClearID = 11920;
inline constexpr int16_t kRegSplitColumnsResID = 20000;
inline constexpr int32_t kRegSplitsCommand = 327;
inline constexpr int32_t kRegRecalcSplitsCommand = 328;
inline constexpr int32_t kRegClearSplitsCommand = 337;
// The rows the selected row grows by while the area is open.
inline constexpr int16_t kRegSplitExtraRows = 8;

// Answers of RegObjOkToSplit.
inline constexpr int16_t kRegSplitRefused = 1;
inline constexpr int16_t kRegSplitOtherLine = 2;
inline constexpr int16_t kRegSplitAllowed = 3;

// Set while the area opens or closes, so that the list's visibility check does not close it meanwhile.
extern bool TurningOnSpliits;

// The area's objects; RegObj::split holds it while the area has objects.
struct RegSplitState {
    std::shared_ptr<FormObj> splitTable; // an FOTable
    std::shared_ptr<FormObj> closeButton, clearButton, recalcButton;
    RegSplitRects rects;
    int16_t colorID = 0; // the area's background, made from the register's tint
};

// What the split table takes from the purchase forms: its body procedure, its row record, the totals and
// the balancing line. The purchases area fills this in at start-up; without it no table is made.
struct RegSplitTableProcs {
    // The body procedure of the table for the register.
    std::function<FOTableClientProc(RegObj* reg)> bodyProc;
    std::function<std::unique_ptr<TableRowBuffer>()> rowPrototype;
    // (register, buffer, force, counts only)
    std::function<void(RegObj* reg, TEditType& edit, bool force, bool countsOnly)> updateTotals;
    // (register, buffer, mode: 0 expenses, amount typed, table)
    std::function<void(RegObj* reg, TEditType& edit, int16_t mode, bool amountTyped, PeloraTable* table)>
        setBalanceTarg;
};
void SetRegSplitTableProcs(RegSplitTableProcs procs);
const RegSplitTableProcs& RegSplitProcs();

// The active edit buffer the split table works on (the blank line's or the selected line's); none without
// a selected line.
TEditType* RegObjSplitEdit(RegObj* reg);
// The source amount followed the split lines: the register's amount fields show it.
void RegObjSplitSrcAmountChanged(RegObj* reg);

// ---- Splitting
// 1 when the active transaction may not be split (warned when warn); otherwise 3, or with line: 3 for the
// source line, 2 for any other register line. 1 without a register or an active edit buffer.
int16_t RegObjOkToSplit(RegObj* reg, bool warn, bool line);
// Opens or closes the area (nothing when already so): the selected row grows by 8 rows while open, the
// edit objects are rebuilt.
void RegObjTurnOnSplits(RegObj* reg, bool on, bool scroll);
// Opens the area and selects split line `line` (1-based) of the table.
void RegObjGotoSplitTarg(RegObj* reg, uint32_t line, bool selectField, int16_t field);
// The split table's open row (0-based); -1 when none is open or there is no table.
int32_t RegObjSplitCurRow(RegObj* reg);

// ---- The area's objects, made, placed and dropped with the row's edit objects
// Makes the table and the three buttons when the area is open and has none, from the selected row and the
// rectangle of its last edit object, and configures the table; true when they exist afterwards.
bool RegObjMakeSplitObjects(RegObj* reg, const QRectF& row, const QRectF& lastObj);
// Moves the table and the buttons to the area under the row.
void RegObjPlaceSplitObjects(RegObj* reg, const QRectF& row, const QRectF& lastObj);
// Lets go of the table and the buttons (their form manager closes them).
void RegObjDropSplitObjects(RegObj* reg);
// The split table's grid; none when the area has no table.
PeloraTable* RegObjSplitTable(const RegObj* reg);
// The register whose split table the grid is; none for any other grid.
RegObj* RegObjFromSplitTable(const PeloraTable* table);

// ---- Configuration and balancing
// The optional columns (customer 3, class 5) by the preferences; both given: only those that changed.
void RegObjSetupSplitTable(RegObj* reg, const Prefs* oldPrefs, const Prefs* newPrefs);
// Column 1 shows amounts negated when the source amount shows in the left amount column.
void RegObjSetSplitTableAmountFormat(RegObj* reg);
void RegObjUpdateSplitTableTotals(RegObj* reg);
void RegObjPurchTblSetBalanceTarg(RegObj* reg);

// ---- Commands 328 and 337
// The source amount becomes what balances the other lines, and follows them from then on.
void RegObjSplitRecalc(RegObj* reg);
// Removes every line besides the source line and selects split line 1.
void RegObjSplitClear(RegObj* reg);
