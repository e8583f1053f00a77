#pragma once

// The company preference records as stored binary values: each record id has its packed layout; the
// second record was shorter in older files and is read with the older layout when its value is short.

#include "dict/DataDict.h"
#include "records/BLOB.h"

#include <cstdint>
#include <memory>

enum : int16_t {
    kPrefRecordGeneral = 3,      // Pref1DiskType40
    kPrefRecordReports = 4,      // Pref2DiskType40
    kPrefRecordPayroll = 7,      // Pref3DiskType40
    kPrefRecordTimeTracking = 9, // TEJDiskType40
};

// The layout of a stored record of the id and length (-1: the current layout); null for an unknown id.
std::unique_ptr<DataDictInfo> PrefRecordLayout(int16_t recordId, qsizetype storedLength = -1);

// The record (the in-memory structure of the id) as a little-endian binary value of its layout's size;
// an empty value for an unknown id, and for a record with a date after 12/31/2027, which the layout's
// 16-bit dates cannot hold (with a message naming it).
BLOB PrefRecordToBLOB(int16_t recordId, const void* record);

// Fills the record from a stored value of any byte order; fields the value does not hold keep their
// values. False for an unknown id or an empty value.
bool PrefRecordFromBLOB(int16_t recordId, const BLOB& value, void* record);
