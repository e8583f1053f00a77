#pragma once

// Memorized reports in the company file: the packed buffer is stored as one "memRptHdrs" record (its data
// in the record's blob) that an entry of the memorized-report list points to. Storing, reading back,
// replaying into a new report window, replacing and deleting. Main thread only.

#include "core/base/AlertService.h"
#include "reports/center/RptMemFormat.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class EdListConnection;
class ReportDefType;
namespace store {
class TFCoreDataAccess;
}

// Warnings of memorizing: the buffer would not fit its 16-bit size, and packing failed (memory).
inline constexpr int16_t kMemRptWarnTooLarge = 29;
inline constexpr int16_t kMemoryWarnGroup = 2000;
inline constexpr int16_t kMemRptWarnPackFailed = 412;

// Stores the buffer's data in byte order 1 under the record number (a new one from the company's pool
// when 0, written back). Answers the stored size (data + 108), 0 on failure.
int32_t SaveMemRptType(store::TFCoreDataAccess& access, MemRptType& mem, uint32_t& recNum);
// The header record and its data; false when there is none or it cannot be read.
bool RptMemReadHeader(store::TFCoreDataAccess& access, uint32_t recNum, MemRptDiskHeaderType& header);
bool RptMemDeleteRec(store::TFCoreDataAccess& access, uint32_t recNum);
// Packs the report and stores it under a new record number, answered with the stored size; 0 (size 0)
// when packing, numbering or storing fails. Without a connection it only packs and answers 1.
uint32_t RptMemBuildAndSave(store::TFCoreDataAccess* access, ReportDefType* report, uint16_t* size);

// A new report from a header and its data: created with the header's report id, filled from the data,
// generated and shown unless hidden. Null (nothing left open) when any step fails.
ReportDefType* RptMemGenBuffer(int16_t windowID, const MemRptDiskHeaderType& header, const QString& title,
                               bool hidden);
// Replays a report stored for the saved desktop; null when the size is 0 or the record cannot be read.
ReportDefType* RptMemReadAndGenerate(uint32_t recNum, uint16_t size);
// Replays the memorized list entry; the report remembers the entry it came from. Null when it cannot.
ReportDefType* RptMemGenerate(EdListConnection* connection, int16_t entryRecNum, bool hidden);

// Whether the report's link to its list entry still holds; clears it when the entry is gone or reused.
bool RptMemCheckLink(ReportDefType* report);
// Packs the report for memorizing; null, with the warning shown, when it cannot be stored whole.
std::shared_ptr<MemRptType> RptMemPackForMemorize(ReportDefType* report);
// Adds a new list entry under the name carrying the buffer (the list may ask about a same-named entry).
// Answers the new entry's record number, or 0 when nothing was stored.
int16_t RptMemSaveNewEntry(const QString& name, const std::shared_ptr<MemRptType>& mem, TFWindowRef window);
// Stores the buffer over the entry's header record; the entry itself is not changed. False on failure
// (the store's message has been shown).
bool RptMemReplaceEntry(int16_t entryRecNum, MemRptType& mem);

// Fills the list's store and announce hooks and the report center's replay of memorized entries.
void RptMemInstall();

// What the report window's Memorize command runs (the program's window layer installs it); none: the
// command is off.
std::function<void(ReportDefType*)>& RptMemorizeHandler();
