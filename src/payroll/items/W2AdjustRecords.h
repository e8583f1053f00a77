#pragma once

// Where the user's changes to W-2s are stored: one record per employee and tax year in "w2AdjustBLOBs",
// keyed by the year's W-2 record id from the ten year slots of the company preferences (`W2Refs`, full
// years), and the deletions of those records.

#include <cstdint>

namespace store {
class TFCoreDataAccess;
}

inline constexpr int kW2YearSlots = 10;

// The W-2 record id of a full year (2026). A year without a slot takes the first free one with a new
// record id: the preferences change even when the caller only reads. 0 when all ten slots hold other
// years: the caller must then store nothing, so that no two years share records.
int16_t GetRecordId(int16_t year);
// Deletes the employee's records of the record id; the store's result.
bool DeleteW2Adjust(store::TFCoreDataAccess& connection, int16_t recordId, int16_t employee);
// Deletes, for every employee of the names list, the records of every slot's year that is not 0 and,
// unless year is 0, not above year (year 0: every year). The slots stay assigned.
bool DeleteAllW2Adjustments(store::TFCoreDataAccess& connection, int16_t year);
