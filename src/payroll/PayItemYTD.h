#pragma once

// The employees' year-to-date payroll lists, read side: the record id of a year from the payroll year
// slots, and an employee's stored list for a year, in either byte order, its count cut to what the data
// holds. The writers come with the paychecks' recording.

#include "core/DateType.h"
#include "records/SettingsRecords.h"
#include "store/TFCoreDataAccessHelper.h"

#include <QByteArray>

#include <optional>
#include <vector>

struct PayItemYTDList {
    PayItemYTDHdr header;
    std::vector<PayItemYTD> items;
};

// The stored block: a 16-byte header and 16 bytes per entry. A block in the other byte order than the
// one this program writes (least significant byte first) is converted; only the count's low byte counts,
// cut to the entries the length holds. Shorter than a header: none.
std::optional<PayItemYTDList> DecodePayItemYTDBlock(const QByteArray& bytes, int32_t byteOrder);
// The record id of the year of the date from the payroll year slots; 0 when no slot holds the year.
int16_t YTDRecordId(DateType date);
// The employee's stored list of the record id; none when there is none or it cannot be read (logged).
std::optional<PayItemYTDList> ReadPayItemYTDList(store::TFCoreDataAccess& connection, int16_t recId,
                                                 int16_t employee);
// The employee's list for the year of the date; none without a year slot or a stored list.
std::optional<PayItemYTDList> GetYTDList(store::TFCoreDataAccess& connection, int16_t employee,
                                         DateType date);
