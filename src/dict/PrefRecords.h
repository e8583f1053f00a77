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

// A font description of the preference layouts (54 bytes, as stored).
struct GlueDiskFontInfo {
    int16_t height = 0; // points
    int16_t weight = 0;
    char faceName[41] = {};
    uint8_t pitchFamily = 0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    // Style bits: 0 italic, 1 underline, 2 strike-out, 4 quality, 5 outline, 6 shadow, 7 condensed, 8
    // extended.
    uint16_t flgs = 0;
};
static_assert(sizeof(GlueDiskFontInfo) == 54);

// Copies a font description; with scale the height is taken from the other edition's units (times 4/3,
// rounded). Height and weight are made positive; the face name stays within its 41 bytes.
void CopyGlueDiskFontInfo(GlueDiskFontInfo* destination, const GlueDiskFontInfo& source, bool scale);

// Fills the record from a stored value of any byte order; fields the value does not hold keep their
// values. False for an unknown id or an empty value.
bool PrefRecordFromBLOB(int16_t recordId, const BLOB& value, void* record);
