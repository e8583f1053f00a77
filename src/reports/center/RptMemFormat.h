#pragma once

// The memorized report buffer: a report's settings and filters packed into a header and a sequence of
// tagged records, and the two codecs. The writer always packs in the byte order it is given; the reader
// takes each record in the order its header shows, and never reads past the bytes it is handed (the
// buffers come from company files and backups, so every size is checked before it is used).

#include "records/SettingsRecords.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class ReportDefType;

inline constexpr int16_t kMemRptTagEnd = 0;
inline constexpr int32_t kMemRptHeaderSize = 96;
inline constexpr int32_t kMemRptInitialCapacity = 4096;
// The header keeps the size in 16 bits, the header's 96 bytes included.
inline constexpr int32_t kMemRptMaxDataSize = 65535 - kMemRptHeaderSize;
inline constexpr int32_t kMemRptNameChars = 79;
// Warnings of the report engine (group 25000) the reader shows.
inline constexpr int16_t kMemRptWarnGroup = 25000;
inline constexpr int16_t kMemRptWarnOlderFilters = 7;
inline constexpr int16_t kMemRptWarnDamaged = 8;

// The writer's result: the header (its data value empty in the writer's order) and the data it owns.
struct MemRptType {
    explicit MemRptType(int32_t order);

    MemRptDiskHeaderType header;
    int32_t byteOrder = 1;
    std::vector<uint8_t> data;
    // False when a record did not fit: the data end without an end record.
    bool complete = false;
    // The ends of custom ranges the records' 16-bit dates cannot hold, by slot, for the wide-dates record.
    std::vector<std::pair<uint8_t, uint32_t>> wideDates;
};

// Appends one record {0x5744, tag, size} and its bytes in the byte order; false when it does not fit.
bool AddRecordToBuf(MemRptType& mem, int16_t tag, std::span<const uint8_t> bytes);

// Packs the report in the byte order (1 little-endian, 2 big-endian). Null only when no buffer could be had.
std::unique_ptr<MemRptType> RptMemNew(ReportDefType* report, int32_t byteOrder);

// What reading found, besides the answer.
struct MemRptReadInfo {
    bool damaged = false;      // a record was wrong-sized or unreadable and not applied
    bool olderFilters = false; // an older filter record was restored
    bool truncated = false;    // the data ended (or a record ran past them) before the end record
    int recordsRead = 0;
};

// Fills a freshly created report of the same report id from the data bytes. False when a record header
// reads in neither byte order or the report's procedure refuses its record; a damaged buffer still gives
// a report, with warning 25000/8 (shown unless info is given, which then carries it).
bool BuildReportFromMemorizedBuf(ReportDefType* report, std::span<const uint8_t> data, int32_t byteOrder,
                                 MemRptReadInfo* info = nullptr);

// The report's title for the header: its own title, else the default one; cut to 79 characters.
QString RptMemTitle(const ReportDefType* report);

// Converts the payroll-item criterion of a memorized report to today's numbering (the payroll module
// installs it; unset, criteria are read as stored).
using RptPayItemCritConverter = int16_t (*)(int16_t criterion);
void RptMemSetPayItemCritConverter(RptPayItemCritConverter convert);
