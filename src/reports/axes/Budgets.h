#pragma once

// Budgets: twelve monthly amounts of a calendar year for an account, optionally narrowed to a name or a
// class. Reading and storing them, the fiscal-year view the budget editor shows, and the budget of any
// report period, months counted by the fraction of their days a period covers. Main thread only.

#include "records/SettingsRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TCritType;

// One report period and its budget.
struct BudPeriod {
    DateType start, end;
    BalType amount = DollarType();
    uint8_t prorated = 0;
};
// The periods of one report row for one key, in column order.
struct BudDateRange {
    int16_t account = 0, name = 0, clas = 0;
    std::vector<BudPeriod> periods;
};
BudDateRange BudAllocDateRange(int16_t count);

// The budget pass of a report: every budget read once; lookups then read memory.
void FillBudgetCache();
void ClearBudgetCache();

// Fills the twelve amounts of the key; false (amounts empty) when it has none.
bool ReadBudget(BudAmountsType40* record);
// As ReadBudget, unless the criteria refuse the key's account, name or class (false, amounts untouched).
bool GetBudget(BudAmountsType40* record, const TCritType* criteria);
void Clear12BudgetBals(BudAmountsType40* record);
// Adds the budget of the period to its amount.
bool BudGetPeriod(BudPeriod* period, BudAmountsType40* work, const TCritType* criteria);
bool BudGetDateRange(BudDateRange* request, const TCritType* criteria);

// Stores, updates or (all twelve months empty) deletes the key's budget in one store transaction. A key
// with both a name and a class is refused.
bool PutBudget(store::TFCoreDataAccess& connection, BudAmountsType40* record);
// Between the stored sign and the user's.
void FlipBudget(BudAmountsType40* record);
// The fiscal year that begins in the record's year, in the user's sign.
void GetFiscalBudget(BudAmountsType40* record);
// Stores a fiscal year given in the user's sign into its two calendar years.
bool PutFiscalBudget(store::TFCoreDataAccess& connection, BudAmountsType40* record);
void BudgetDecomposeKey(int32_t key, int16_t* low, int16_t* high);

// The type of an account (for the balance-sheet rule and the sign); the account list's by default.
std::function<int16_t(int16_t account)>& BudgetAccountTypes();

inline constexpr int16_t kBudgetNoProratedPeriod = 312;
