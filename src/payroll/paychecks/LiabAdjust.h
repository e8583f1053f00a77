#pragma once

// Liability adjustments (view 23): payroll liabilities that no paycheck of this file recorded, entered as
// rows of payroll items with an amount and a memo in form 30300. Kind 0 records liabilities paid before
// (one line per row), kind 1 liabilities accrued but not recorded and kind 2 liabilities carried over from
// the year before (an expense and a liability line per row). One window at a time; a stored adjustment is
// never edited again.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "forms/FormTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess;
}
class FormObj;
class FormWinType;
class PeloraTable;
class TEditType;
class Target;

inline constexpr int16_t kLiabAdjustView = 23;
inline constexpr int16_t kLiabAdjustForm = 30300;
inline constexpr int16_t kLiabAdjustDateObj = 30301;
inline constexpr int16_t kLiabAdjustGridObj = 30302;
inline constexpr int16_t kLiabAdjustAccountsObj = 30303;
inline constexpr int16_t kLiabAdjustThruObj = 30304;
inline constexpr int16_t kLiabAdjustRowsAtMost = 100;
inline constexpr int kLiabAdjustMemoChars = 100;

enum LiabAdjustType : int32_t { kLiabPriorPayments = 0, kLiabUnrecorded = 1, kLiabCarriedOver = 2 };
enum LiabAffectMode : int32_t { kLiabAffectNone = 0, kLiabAffectEquity = 1, kLiabAffectAccount = 2 };

struct LiabAdjustRow {
    int16_t payItem = 0;
    BalType amount;
    QString memo;
};

struct LiabAdjust {
    DateType date;
    DateType thruDate;
    int16_t expenseAccnt = 0;
    int32_t affectMode = kLiabAffectEquity;
    int16_t affectAccnt = 0;
    int32_t kind = kLiabPriorPayments;
    bool fromYTDSetup = true;
    bool returnToSetup = false;
    bool changed = false;
    // New (116) is under way: the restart that follows must not read the shown adjustment again.
    bool newRequested = false;
    std::vector<LiabAdjustRow> rows;
    // The stored adjustment shown; 0 for a new one.
    uint32_t shown = 0;
    // The buffer of the adjustment shown (a new one without lines until it is built); a void waits in it
    // for the save.
    std::shared_ptr<TEditType> tedit;
    // The adjustment to show at the next load; 0 none.
    uint32_t recToShow = 0;
    std::shared_ptr<store::TFCoreDataAccess> connection;
    // Asks the account of the source line of kinds 1 and 2 (form 30360); false when cancelled.
    std::function<bool(int16_t& account)> askExpenseAccount;
};

// The kind a stored adjustment's source line gives.
int32_t LiabAdjustKindOf(const Target& source);
// A new window record: the date, the accounts affected from the preferences.
std::unique_ptr<LiabAdjust> LiabAdjustNew(int32_t kind, DateType date);
// Makes the window record show a new adjustment of its kind: no rows, a new buffer.
void LiabAdjustStartNew(LiabAdjust& adjust);
// A memo as a row keeps it: at most 100 characters, never cut inside one.
QString LiabAdjustMemo(const QString& text);
// The view-23 transaction of the rows into a new edit buffer; false when refused (a cancelled account
// prompt).
bool LiabAdjustBuild(LiabAdjust& adjust, TEditType& edit);
// Validates, builds and records the rows in one store transaction; 0 recorded (or nothing to record), 3
// when nothing was kept.
int16_t LiabAdjustSave(LiabAdjust& adjust, QObject* window);
// Shows a stored adjustment: its date, accounts and one row per payroll item.
bool LiabAdjustLoad(LiabAdjust& adjust, uint32_t master);
// Whether the stored adjustment shown can be voided; false for a new one.
bool LiabAdjustCanVoid(const LiabAdjust& adjust);
// Voids the stored adjustment shown in its buffer (every line zero, the void memo) and shows its rows; the
// save records it. False when there is nothing to void.
bool LiabAdjustVoid(LiabAdjust& adjust);
// Whether the buffer holds a void not yet recorded.
bool LiabAdjustVoidPending(const LiabAdjust& adjust);
// The rows of the buffer's stored adjustment (a new buffer gives none); clears `changed`.
void LiabAdjustRowsFromBuffer(LiabAdjust& adjust);
// The stored adjustment of the kind after (next) or before the one shown, or the earliest (first); 0 none.
// The lines are read under a progress window.
uint32_t GetLiabAdjustTx(const LiabAdjust& adjust, bool next, bool first);
// The kind of a stored adjustment; -1 when it is not one.
int32_t LiabAdjustStoredKind(const LiabAdjust& adjust, uint32_t master);

// The kind-change warning (10200/211) with the titles of the two kinds.
QString LiabAdjustTypeChangeText(int32_t current, int32_t requested);
void WarnLiabAdjTypeChange(int32_t current, int32_t requested);
// The alert given for every request to edit a stored liability adjustment.
void EditLiabAdjust();

// ---- The window ----

// Opens the window of the kind on the date, or brings the open one forward (another kind: the warning).
void DoLiabAdjust(int32_t kind, DateType date);
FormWinType* LiabAdjustWindow();
LiabAdjust* LiabAdjustCurrent();
// The accounts-affected dialog (form 30340); in change mode the answer is whether it was accepted,
// otherwise whether OK was pressed.
bool DoAffectAccnts(LiabAdjust& adjust, bool changeMode);
// A payroll item merged into another while the window is open: its rows take the other (the merge
// announces itself before the merged item is deleted).
void LiabAdjustItemsMerged(int16_t from, int16_t into);
// Employees > Adjust Payroll Liabilities…, view 23's form number and its opener for stored adjustments.
void LiabAdjustInitMod();

// ---- The set-up hub (form 30290) ----

void DoSetupYTD();
FormWinType* SetupYTDWindow();
// The heading of the hub: January 1 of the set-up date's year.
QString SetupYTDHeading(DateType endDate);
