#pragma once

// The company-wide records of an older file for the conversion tests, written on the program-wide handle
// the layer's builder leaves open: the four preference groups of a Mac file, the preference records of an
// other-platform file, and its enciphered user records.

#include "convert/LegacyFileAccess.h"
#include "convert/LegacyRecords.h"
#include "convert/LegacyUserRecords.h"
#include "dict/gen/OtherprefsLayouts.h"
#include "dict/gen/PrefsLayouts.h"
#include "records/ByteOrder.h"
#include "records/DBBuf.h"

#include <QByteArray>

#include <array>
#include <cstring>
#include <optional>

namespace legacytest {

// A record's disk image of the layout, in the byte order, as record n of index 6.
template <class Record>
bool putSingleRecord(const DataDictInfo& layout, const Record& record, uint32_t recNum, int order) {
    std::vector<uint8_t> disk = layout.MemToDiskBytes(kHostByteOrder, order, &record);
    if (disk.empty())
        return false;
    NoFlipRecordBuffer buffer(disk.data(), uint16_t(disk.size()));
    return convert::DBRecord(convert::PDataFile(), 6, 0, recNum).Write(buffer);
}

struct MacPrefs {
    Pref1DiskType40 general{};
    Pref2DiskType40 reports{};
    Pref3DiskType40 payroll{};
    TEJDiskType40 time{};
};

inline bool putMacPrefs(const MacPrefs& p, int order) {
    return putSingleRecord(*Pref1DiskType40_DD(), p.general, 3, order) &&
           putSingleRecord(*Pref2DiskType40_DD(), p.reports, 4, order) &&
           putSingleRecord(*Pref3DiskType40_DD(), p.payroll, 7, order) &&
           putSingleRecord(*TEJDiskType40_DD(), p.time, 9, order);
}

struct WinPrefs {
    OtherPref1DiskType general{};
    OtherPref1DiskType32001 general32001{};
    OtherDynamicPrefsDiskType dynamic{};
    OtherPref2DiskType reports{};
    OtherPref3DiskType payroll{};
    OtherTEJDiskType time{};
    std::optional<OtherPref1UserDiskType> user;
};

inline bool putWinPrefs(const WinPrefs& p, int version, int order) {
    const bool general = version == 32001
                             ? putSingleRecord(*Pref1DiskType32001_DD(), p.general32001, 3, order)
                             : putSingleRecord(*Pref1DiskType_DD(), p.general, 3, order);
    if (!general || !putSingleRecord(*DynPrefsDataInfo_DD(), p.dynamic, 62, order) ||
        !putSingleRecord(*Pref2DiskType_DD(), p.reports, 4, order) ||
        !putSingleRecord(*Pref3DiskType_DD(), p.payroll, 7, order) ||
        !putSingleRecord(*TEJDiskType_DD(), p.time, 9, order))
        return false;
    if (!p.user)
        return true;
    std::vector<uint8_t> disk = Pref1UserDiskType_DD()->MemToDiskBytes(kHostByteOrder, order, &*p.user);
    NoFlipRecordBuffer buffer(disk.data(), uint16_t(disk.size()));
    return convert::DBRecord(convert::PDataFile(), 1, 33, 0).Write(buffer);
}

// A user record as the other edition keeps it: the digest of name and password, all rights, enciphered
// under the file's creation time. `obsolete` marks a record the edition no longer lists.
inline bool putWinUser(uint32_t recNum, const char* name, const QByteArray& password, uint32_t createTime,
                       int order, bool obsolete = false) {
    std::array<uint8_t, 20> hash{};
    if (!convert::HashTallyfoldPassword(QByteArray(name), password.left(16), &hash))
        return false;
    QByteArray bytes(98, '\0');
    bytes[0] = 7;
    std::memcpy(bytes.data() + 2, name, std::min<size_t>(std::strlen(name), 30));
    std::memcpy(bytes.data() + 32, hash.data(), hash.size());
    std::memset(bytes.data() + 62, 1, 34);
    bytes[96] = char(obsolete ? 1 : 0);
    bytes[97] = 1;
    uint8_t sum = 0;
    for (int k = 2; k < 98; ++k)
        sum = uint8_t(sum + uint8_t(bytes[k]));
    bytes[1] = char(sum);
    convert::SetCreateTime(createTime, order);
    if (!convert::PrepareToEncryptOrDecrypt(0))
        return false;
    convert::APrefUserCallback scramble;
    NoFlipRecordBuffer buffer(bytes.data(), uint16_t(bytes.size()));
    convert::DBRecord out(convert::PDataFile(), 1, 30, recNum);
    out.InstallCallbacks(&scramble);
    return out.Write(buffer);
}

// The preference records every converted file needs: a Mac file's four groups or an other-platform
// file's records, all as new.
inline bool putDefaultPrefs(int version, int order) {
    return version > 43 ? putWinPrefs(WinPrefs{}, version, order) : putMacPrefs(MacPrefs{}, order);
}

} // namespace legacytest
