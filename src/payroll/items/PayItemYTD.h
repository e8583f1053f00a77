#pragma once

// The employees' year-to-date payroll lists: for each employee and calendar year, the amount paid so far
// and the wages it was figured on, per payroll item. The record id of a year comes from the ten payroll
// year slots (years since 1900); a list is stored as one block (16-byte header, 16 bytes an entry) with
// byte-order tag 1, and read in either byte order, its count cut to what the data holds.

#include "core/base/DateType.h"
#include "records/SettingsRecords.h"
#include "records/TransactionRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QByteArray>

#include <optional>
#include <set>
#include <vector>

struct PayItemYTDList {
    PayItemYTDHdr header;
    std::vector<PayItemYTD> items;
};

// The stored block: a 16-byte header and 16 bytes per entry. A block in the other byte order than the
// one this program writes (least significant byte first) is converted; only the count's low byte counts,
// cut to the entries the length holds. Shorter than a header: none.
std::optional<PayItemYTDList> DecodePayItemYTDBlock(const QByteArray& bytes, int32_t byteOrder);
inline constexpr int kYTDYearSlots = 10;
// The entries a new list starts with.
inline constexpr int kNewYTDListEntries = 15;
// Bit values of the list's marks that the W-2 work sets (2: the year's W-2 was processed).
inline constexpr uint32_t kYTDW2Marks = 3;
inline constexpr uint32_t kYTDW2Processed = 2;

// The record id of the year of the date from the payroll year slots; 0 when no slot holds the year.
int16_t YTDRecordId(DateType date);
// The same; with create, a year without a slot takes the first free one with a new record id (the
// preferences are written). 0 when the year has no slot and none is free.
int16_t YTDRecordId(DateType date, bool create);
// The stored block of a list: its header and entries, least significant byte first.
QByteArray EncodePayItemYTDBlock(const PayItemYTDList& list);
// A new list of count free entries.
PayItemYTDList AllocatePayItemYTDList(int16_t recId, int16_t empRec, int count);
// The employee's stored list of the record id; none when there is none or it cannot be read (logged).
std::optional<PayItemYTDList> ReadPayItemYTDList(store::TFCoreDataAccess& connection, int16_t recId,
                                                 int16_t employee);
// The employee's list for the year of the date; none without a year slot or a stored list.
std::optional<PayItemYTDList> GetYTDList(store::TFCoreDataAccess& connection, int16_t employee,
                                         DateType date);
// The same; with create, a year slot is taken when needed and a missing list is a new one of 15 free
// entries.
std::optional<PayItemYTDList> GetYTDList(store::TFCoreDataAccess& connection, int16_t employee, DateType date,
                                         bool create);
// Stores the list over the employee's stored list of its record id, or as a new one.
bool WritePayItemYTDList(store::TFCoreDataAccess& connection, const PayItemYTDList& list);
bool DeletePayItemYTDList(store::TFCoreDataAccess& connection, int16_t recId, int16_t employee);

// Adds to the item's entry, taking the first free entry for a new one and growing the list by two
// entries when none is free.
void IncreasePayItemYTD(PayItemYTDList& list, int16_t item, BalType amount, BalType wageBase);
// Takes from the item's entry; nothing when it has none.
void DecreasePayItemYTD(PayItemYTDList& list, int16_t item, BalType amount, BalType wageBase);
// Frees the item's entry and, unless into is 0, adds its figures to into's; true when they were moved.
bool DeletePayItemYTD(PayItemYTDList& list, int16_t item, int16_t into);

// The warning that the year has no slot and none is free.
void WarnNoYTDYearSlot();
// A paycheck line added to (add) or taken from the employee's list for the year of the date, which
// loses its W-2 marks. False, with a message, when the year has no slot and none is free (the company
// keeps ten years), and when the list cannot be stored.
bool TFPAdjustPayItemYTD(store::TFCoreDataAccess& connection, int16_t employee, const Target& line,
                         DateType date, bool add);

// One figure to compare: a payroll item (0xFFFF ends the entries early) and its amount.
struct PayYTD {
    uint16_t payItem = 0;
    BalType amount;
};
// Compares the figures with the employee's list for the year of the date: 0 when equal or, with fix,
// mended (and stored); -1 at a difference without fix (nothing stored) or when there is no list.
int TFPCompareYTDEmpBal(store::TFCoreDataAccess& connection, DateType date, const PayYTD* entries,
                        int16_t employee, int count, bool fix);
// The whole file's check: every employee's list of each payroll year against the sums of the employee's
// paycheck and adjustment lines per item. True when a list differed (with fix: it takes the sums and is
// stored) or could not be read or stored.
bool TFPCompareAllYTDEmpBal(store::TFCoreDataAccess& connection, bool fix);
// Deletes every employee's lists and W-2 adjustments of the years up to the purge year (the date's year
// on December 31, else the year before) and frees their slots; the caller writes the preferences.
int TFPPurgeOldYTD(store::TFCoreDataAccess& connection, DateType date);
// Whether every employee of the names list with paychecks in a slot's year up to the date's year has that
// year's list marked as W-2 processed; a list that is missing or cannot be read is not processed.
bool ProcessedAllW2s(store::TFCoreDataAccess& connection, DateType date);
// Whether a line of the employee that carries a payroll item lies in the date's full year, its
// transaction not void.
bool TFPHasPayChecksThisYear(store::TFCoreDataAccess& connection, int16_t employee, DateType date,
                             bool* readFailed = nullptr);
// The employees with such lines in the date's full year, from one fetch of the year's payroll lines.
std::set<int16_t> TFPEmployeesPaidThisYear(store::TFCoreDataAccess& connection, DateType date);
// The stored list's header; false when there is none.
bool ReadPayItemYTDHeader(store::TFCoreDataAccess& connection, int16_t recId, int16_t employee,
                          PayItemYTDHdr* header);
// The item's liability account; without one, payroll warning 10200/13 and 0.
int16_t TFPCheckLiabilityAccnt(int16_t item);
