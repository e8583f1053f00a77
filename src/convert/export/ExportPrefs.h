#pragma once

// Preference layouts of this edition turned into the other edition's, where a copy by field name is not
// enough.

#include "dict/gen/OtherprefsLayouts.h"
#include "dict/gen/PrefsLayouts.h"

#include <QByteArray>

namespace convert {

// The report-format preferences: the two show flags from the bits of the second word, the fonts copied
// unscaled; the other edition keeps the time and basis fonts last, so the titles and the second font set
// sit two fonts (108 bytes) earlier there.
OtherPref2DiskType RemapPref2DiskType40(const Pref2DiskType40& mac);
// The same from stored bytes in their byte order (a record shorter than the current layout is read with
// the older one), as the other edition's bytes in the file's order.
QByteArray RemapPref2DiskType40(const QByteArray& macDisk, int macOrder, int fileOrder);

// The payroll template's pay-item tables and the year slots' references, entry by entry (the other
// edition's tables are longer).
void CopyPayrollTables(const Pref3DiskType40& mac, OtherPref3DiskType& win);
void CopyPayrollTables(const Pref3DiskType40& mac, OtherPayrollDynPrefsDiskType& win);

} // namespace convert
