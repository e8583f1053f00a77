#pragma once

// The company preference records 3, 4, 7 and 9 and the stored form of report formats. Records are written
// little-endian and read in either byte order through their layouts.

#include "core/base/DateType.h"
#include "prefs/ReportFormat.h"
#include "records/BLOB.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class Prefs;
class PrefsCompanyConnection;
struct Pref1DiskType40;

// The callbacks of the company record groups: each group's default record, its reading into the
// preference object and its record made from the object.
std::optional<BLOB> Pref1DefaultStore();
void Pref1ReadFromStore(Prefs& prefs, const BLOB* record);
BLOB Pref1SaveToStore(PrefsCompanyConnection* connection, const Prefs& prefs);
std::optional<BLOB> Pref2DefaultStore();
void Pref2ReadFromStore(Prefs& prefs, const BLOB* record);
BLOB Pref2SaveToStore(PrefsCompanyConnection* connection, const Prefs& prefs);
std::optional<BLOB> Pref3DiskDefault();
void Pref3ReadFromStore(Prefs& prefs, const BLOB* record);
BLOB Pref3SaveToStore(PrefsCompanyConnection* connection, const Prefs& prefs);
std::optional<BLOB> TEJDefaultStore();
void TEJReadFromStore(Prefs& prefs, const BLOB* record);
BLOB TEJSaveToStore(PrefsCompanyConnection* connection, const Prefs& prefs);

// The dates after 2027 that records 3 and 7 carry in their trailer (their 16-bit fields hold none), by
// the names of the record layout's fields; none for another record or one without such dates.
std::vector<std::pair<QString, DateType>> PrefLaterDates(int16_t recordId, const BLOB& record);

// The one-time message states between the record's 100 bytes and the preference object's bit set (made
// with 798 bits when the object has none).
void OneTimeLoadMapFromPrefs(const Pref1DiskType40& record, Prefs& prefs);
void OneTimeSaveMapToPrefs(Pref1DiskType40& record, const Prefs& prefs);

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
