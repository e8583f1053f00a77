#pragma once

// The company preference records 3, 4, 7 and 9 and the stored form of report formats. Records are written
// little-endian and read in either byte order through their layouts.

#include "prefs/ReportFormat.h"
#include "records/BLOB.h"

#include <QString>

#include <cstdint>

// The stored size of a report format.
int32_t PrefsRptFormatDiskSize();
// The format in the current stored layout and the given byte order (memorized reports keep it so).
BLOB PrefsRptFormatToDisk(const ReportFormat& format, int32_t byteOrder);
// Reads a stored format of either layout (a short value is the older one) and byte order into the format.
// Switches 12-14 and the default title and subtitle are left as they were.
void PrefsDiskToRptFormat(ReportFormat& format, const BLOB& blob, int32_t byteOrder);

// Company passwords are kept only as verifiers: these make one (empty for no password) and check a
// password against it (never for an empty verifier).
QString PrefMakePasswordVerifier(const QString& password);
bool PrefPasswordMatches(const QString& verifier, const QString& password);
