#pragma once

// Opening, creating, checking, upgrading and closing older record files through the program-wide handle.

#include "convert/legacy/LegacyLibrary.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace convert {

// The program-wide handle; InitDiskIO makes it, and it lives until the program ends.
void InitDiskIO();
// Gives a handle the program's orders of amount, time and document-number keys (the program-wide handle
// has them from InitDiskIO).
void InstallKeyComparisons(CFILE& file);
CFILE& PDataFile();

// 1 for a little-endian file, 2 for a big-endian one.
int CIndexFileByteOrder(const CFILE& file);
// The index list of a file version (taken as a signed 16-bit number), or none.
LegacyIndexList GetIndexList(int32_t version);

// The byte the signature field holds in memory once the header is read.
inline constexpr int32_t kLegacySignature = 0x4F4C4550; // the bytes "PELO" in machine order
inline constexpr uint8_t kStateMarkUpgrading = 'U';

struct FileHeaderInfo {
    int32_t dataVersion = 0;
    int32_t signature = 0;
    int32_t majorVersion = 0;
    int32_t releaseNumber = 0;
    int32_t flavorNumber = 0;
};

// Index number to root; 0 for none.
inline constexpr uint8_t CI_IndexToRoot[34] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 12,
                                               0,  10, 11, 13, 14, 15, 16, 17, 18, 19, 0, 0,
                                               20, 12, 21, 22, 23, 24, 25, 0,  0,  26};

// Mode below 2: exclusive ('E'), else shared ('S').
int CI_bopen(CFILE& file, const QString& path, int mode, int flag);
int CIdbcreate(CFILE& file, const QString& path, uint8_t* buffer, int size, int mode, int flag,
               LegacyIndexList list);
int CIdbopen(CFILE& file, const QString& path, uint8_t* buffer, int size, int mode, int flag,
             LegacyIndexList list);

// One byte at a file offset; each keeps the file position it found.
bool SetCIFileHeaderFlag(int descriptor, int64_t offset, uint8_t value);
int GetDBHeaderFlag(const CFILE& file, int64_t offset); // -1 when it cannot be read
bool SetDBHeaderFlag(CFILE& file, int64_t offset, uint8_t value);

// Reads and checks the header record of a closed file. Its messages are shown unless silent.
bool UpdateGetHeaderInfo(const QString& path, FileHeaderInfo* header, bool silent = false);
// The low 16 bits of the file's version when it is a usable record file, else 0.
int versionIfCindex(const QString& path, bool silent);
// Writes the header record of the open file.
bool UpdateSetVersion(int32_t version, int32_t major, int32_t release, int32_t flavor);
// Rewrites the header of a closed file of version 42 or lower into the current layout (on a copy).
bool MaybeUpdateCIndexFileHeader(const QString& path, int32_t version);
// Opens a file to read its records (version 0 counts as 43), upgrading its indexes when needed.
bool CIOpenDataFile(const QString& path, uint8_t* buffer, int size, int32_t version);
bool UpdateIndexes(const QString& path, int32_t version);
// Creates an empty file and closes it. flag: 2 for a big-endian file.
bool CINewFile(const QString& path, int flag, int32_t version, int32_t major, int32_t release,
               int32_t flavor);
void CICloseDataFile();
// The whole upgrade of a copy of a file of version 42 or lower, after which it reads as version 43.
bool UpgradeLegacyFileCopy(const QString& copy, int32_t version);

// Free bytes on the volume of a path; tests put their own in.
using FreeSpaceFunction = std::function<int64_t(const QString& path)>;
FreeSpaceFunction SetLegacyFreeSpaceFunction(FreeSpaceFunction function);

} // namespace convert
