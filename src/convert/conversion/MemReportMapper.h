#pragma once

// The memorized reports of an older file. Mac files hold the report settings in this program's tagged
// records already; the other edition's records are translated one by one into this program's layouts, in
// the machine's byte order. What this program cannot represent refuses the report, what it has no use
// for is dropped, and a record of a size its layouts do not know is a mismatch: either leaves the report
// out. Every size is checked against the bytes it claims.

#include <QByteArray>
#include <QVariantMap>

#include <cstdint>

struct OtherPref2DiskType;
struct Pref2DiskType40;

namespace convert {

class CIndexToDB;

// The bytes a report body of the other edition may hold, its 96-byte header included.
inline constexpr int kMemRptMaxBody = 30000;
inline constexpr int kMemRptHeaderSize = 96;

// The other edition's default report format in this program's layout; fonts are scaled from that
// edition's units unless told not to.
void MapWinPrefs(const OtherPref2DiskType& win, Pref2DiskType40& mac, bool scaleFonts);

struct MemRptTranslation {
    bool ok = false;    // nothing refused, nothing mismatched
    QByteArray records; // the translated records, in the machine's byte order
};

// Translates a sequence of tagged records of the other edition (after the body's header); a body may
// start with one 16-bit zero word, which is skipped.
MemRptTranslation ConvertMemRptBuf(const QByteArray& records, int fileOrder, bool scaleFonts = true);
// Translates the time-and-jobs settings (a tagged buffer) into byte order 1, in place when the result
// keeps the data's length. False when the buffer cannot be translated.
bool ConvertTEJMemRptBuf(QByteArray& data, int fileOrder);
// Renumbers tag 77 to 91 in a report body of the Mac editions 4 to 6, in the byte order it was stored.
void UpdateMemRptBuf40(QByteArray& records);

class MemReportMapper {
public:
    explicit MemReportMapper(CIndexToDB& converter) : m_converter(converter) {}
    // Converts and stores one report body of the other edition; false when the report is left out.
    bool ConvertMemRptByRecNum(QVariantMap& header, uint32_t legacyRecNum, uint32_t& counter);

private:
    CIndexToDB& m_converter;
};

} // namespace convert
