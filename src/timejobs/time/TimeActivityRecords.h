#pragma once

// Time activities in the store: one object of "activities" per activity, read, written, deleted and
// walked only through these functions. Record numbers come from the document's billable-records pool.

#include "records/SettingsRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <cstdint>
#include <functional>

// The billing status held in bits 1 and 2 of an activity's flag word.
inline constexpr int16_t kTActNotBillable = 0;
inline constexpr int16_t kTActBillable = 1;
inline constexpr int16_t kTActBilled = 2;
inline constexpr uint32_t kTActStatusMask = 0x6;

// The raw two-bit status (3 is never written and counts as not billable).
inline int16_t TActStatus(uint32_t bits) {
    return int16_t((bits & kTActStatusMask) >> 1);
}
inline bool TActIsBillable(uint32_t bits) {
    const int16_t s = TActStatus(bits);
    return s == kTActBillable || s == kTActBilled;
}
inline bool TActIsBilled(uint32_t bits) {
    return TActStatus(bits) == kTActBilled;
}
// Replaces the status and keeps every other bit.
inline void TActSetStatus(uint32_t& bits, int16_t status) {
    bits = (bits & ~kTActStatusMask) | ((uint32_t(status) << 1) & kTActStatusMask);
}

// Reads one activity. On an edit connection by record number alone; on any other by date and record
// number. False (the record left as it was) when none is found.
bool FTimeActRead(store::TFCoreDataAccess& connection, DateType date, int32_t recNum,
                  FTimeActivityFType& record);
// Writes the record under recNum (0: a new number from the pool, put into the record); the number on
// success, 0 when no number could be had or the write failed.
int32_t FTimeActWrite(store::TFCoreDataAccess& connection, int32_t recNum, FTimeActivityFType& record);
// Deletes the activity in a store transaction of its own; false when the commit failed.
bool FTimeActDelete(store::TFCoreDataAccess& connection, DateType date, int32_t recNum);

enum TimeRecordVisitRet : int {
    kTimeVisitGoOn = 1,
    kTimeVisitAllVisited = 2,
    kTimeVisitStop = 3,
};
// (connection, record number, the activity, user data) -> 1 to go on, anything else ends the walk.
using TimeRecordVisitor = std::function<int(store::TFCoreDataAccess&, int32_t, FTimeActivityFType&, void*)>;
// Visits every activity in ascending date, then record number; 2 when all were visited, otherwise what
// the visitor ended with. With showProgress each visit that goes on advances the caller's progress run.
int TimeRecordTraverse(store::TFCoreDataAccess& connection, const TimeRecordVisitor& visitor, void* userData,
                       bool showProgress);
