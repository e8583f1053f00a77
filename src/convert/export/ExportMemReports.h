#pragma once

// Memorized reports on their way to the other edition: the list entries, and each stored report body (tagged
// records in this system's layouts) translated record by record into that edition's layouts. A stored body
// is read as untrusted: every tagged header and size must lie within the bytes left.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include "core/base/DateType.h"
#include "store/Object.h"

#include <cstdint>

namespace convert {

// The name in ASCII (letters without an ASCII form lose their marks; the rest become '?'), at most 511
// bytes.
QString CleanMemRptName(const QString& name);

enum class MemRptResult {
    Translated,
    Refused, // a tagged header not accepted, or a record that fits no layout of its tag: the report stays out
    Damaged, // a record reaches past the body's end, or the result would not fit a record
    LaterDates, // dates the other edition's 16-bit dates cannot hold: the report stays out
};

// Translates one body: the header's values (version, reportDefType, listRec, wasAccountCritModified,
// unused3, name) and its tagged records in the blob's byte order (1 or 2), into the other edition's header
// and records in the file's byte order. For LaterDates, *laterDate (when given) is the latest of them.
MemRptResult RemapMemRpt(const QVariantMap& header, const QByteArray& records, int blobOrder, int fileOrder,
                         QByteArray* out, DateType* laterDate = nullptr);

// A stored list criterion, and a memorized-transaction column dictionary (its head and the entries its
// bytes hold), from the blob's byte order into the file's; a criterion the list engine cannot read stays
// as it is.
QByteArray EdListCritConvert(const QByteArray& data, int dataOrder, int fileOrder);
QByteArray ColumnDictConvert(const QByteArray& data, int dataOrder, int fileOrder);

class DBToCIndex;
// The list entry: its name in ASCII and the translated size of its body.
void RemapMemRptDisk(DBToCIndex& converter, const store::Object& mo, QVariantMap& values);

} // namespace convert
