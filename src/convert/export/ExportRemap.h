#pragma once

// The rules of each kind of record on its way into the other edition's layout, applied to the values the
// object gives by the older field names (ExportRecordWriting.h): what the layouts keep differently from
// the store, which records are left out, and under which key or record number a record is filed.

#include "convert/export/ExportRecordWriting.h"
#include "store/Object.h"

#include <QVariantMap>

#include <cstdint>
#include <memory>

struct OtherTripDiskRecord;

namespace convert {

class DBToCIndex;

// The other edition's tax code of a taxable flag: 1 taxable, 2 not.
int TaxCode(bool taxable);
// The form template of a sales header by its first line's view and the company's invoice style.
int CustomStyleForView(int view, int invoiceStyle);

void RemapAccnt(DBToCIndex& c, const store::Object& mo, QVariantMap& v);
void RemapName(DBToCIndex& c, const store::Object& mo, QVariantMap& v);
void RemapItem(DBToCIndex& c, const store::Object& mo, QVariantMap& v);
void RemapListHeaderOnly(DBToCIndex& c, const store::Object& mo, QVariantMap& v);
void RemapMaster(DBToCIndex& c, const store::Object& mo, QVariantMap& v);
void RemapTarget(DBToCIndex& c, const store::Object& mo, QVariantMap& v);
void RemapLink(DBToCIndex& c, const store::Object& mo, QVariantMap& v);
void RemapAuditMaster(DBToCIndex& c, const store::Object& mo, QVariantMap& v);
void RemapFTimeActivityFType(DBToCIndex& c, const store::Object& mo, QVariantMap& v);
void RemapItemToPayItemDiskType40(DBToCIndex& c, const store::Object& mo, QVariantMap& v);
void RemapTerm(DBToCIndex& c, const store::Object& mo, QVariantMap& v);

// Fills the zeroed trip record from a trip of the store: the vehicle, customer, item and class, the dates
// in the file's date form (none: 0), the odometer readings and miles as quantities, the billing status's
// low 16 bits, the notes in UTF-8 within 256 bytes (never inside a character), the time stamp and the
// creation and change dates. The record is filed under the vehicle's record number.
void RemapTripDiskRecord(DBToCIndex& c, const store::Object& trip, OtherTripDiskRecord* record);

// The values key under which RemapName hands an employee's payroll record to the name's record area.
inline constexpr const char* kEmployeeBlockKey = "@employee";
// The record area of a name: an employee's name record points to the payroll block made from the
// employee's payroll values.
std::unique_ptr<RecordArea> MakeNameRecordArea();

} // namespace convert
