#pragma once

// The archive writer and reader. Squash turns a file into a backup archive, Unsquash reads one back (only
// far enough to learn the stored name, or extracting the first file), isSquashFile tells whether a file
// starts like an archive. None touches a file, a date or the screen itself: every such step is an
// operation of the callback the caller passes (the program's own is SquashProc).
//
// Archives come from outside: every record's kind and size, every name and every size is checked before
// use, and decoding stops at the size the header announces.

#include "maintenance/SquashFormat.h"

#include <QString>

#include <cstdint>
#include <functional>

// The parameters and results of one archive operation, made by its caller.
struct SquashData {
    bool squashing = false;
    QString sourceFile;     // the file to back up
    QString squashFileSpec; // the archive
    // Where the extracted file goes; empty: a file of the found name in privateFolder.
    QString extractedFileSpec;
    QString foundFileName;
    bool creatingWinBackup = false;
    uint32_t dataVersion = squash::kDataVersionCompany;
    uint32_t fileSize = 0;
    int16_t fileCount = 0;
    QString extractOnlyName;

    // The run's private folder (0700), the only place an extraction writes to.
    QString privateFolder;
    // The file the archive is written to before it replaces squashFileSpec (SquashProc makes it).
    QString temporaryArchive;
    // Shows nothing: no warning for a file that is not an archive or cannot be opened, no internal-error
    // report for a damaged stream (the classifier's question, and readers over memory).
    bool quiet = false;
    // The progress window this operation opened.
    bool progressOpen = false;
};

// The callback's operations.
enum SquashOp : int16_t {
    kSqStart = 0,
    kSqEnd = 1,
    kSqDate = 2,
    kSqFileCount = 3,
    kSqTotalSize = 4,
    kSqAskVolume = 5,
    kSqCreateVolume = 6,
    kSqOpenVolume = 7,
    kSqCloseVolume = 8,
    kSqFreeSpace = 9,
    kSqOpenSource = 10,
    kSqCloseSource = 11,
    kSqCreateExtracted = 12,
    kSqCloseExtracted = 13,
    kSqFileInfo = 14,
    kSqSkipFile = 15,
    kSqWrite = 16,
    kSqRead = 17,
    kSqSeek = 18,
    kSqSkip = 19,
    kSqTell = 20,
    kSqRestoreStart = 21,
    kSqDataVersion = 22,
};

// The parameter blocks, passed by address.
struct SquashIOBlock {
    int32_t handle = -1;
    char* buffer = nullptr;
    uint16_t count = 0;
    uint16_t done = 0;
};
struct SquashFileInfo {
    int16_t fileNumber = 0; // 0-based when writing, 1-based when reading
    int32_t handle = -1;
    uint16_t dateFormat = 0;
    uint32_t creationDate = 0;
    uint32_t modificationDate = 0;
    uint32_t size = 0;
    int16_t nameLength = 0;
    char name[squash::kNameFieldSize] = {};
};
struct SquashDateBlock {
    int16_t year = 0; // since 1900
    int16_t month = 0;
    int16_t day = 0;
    int16_t hour = 0;
    int16_t minute = 0;
    int16_t second = 0;
};

// The callback: operation, the operation's data and two arguments (values, or addresses of the blocks
// above and of 32-bit handles, 16-bit flags and 64-bit sizes and positions). 0 is success; the engine
// passes any other answer on (a few operations answer a count or size instead, and -1 asks again).
using SquashCallback = std::function<int64_t(int16_t op, SquashData& data, intptr_t arg1, intptr_t arg2)>;

// Writes data.squashFileSpec (through the callback's volume) from data.sourceFile.
int64_t Squash(SquashData& data, const SquashCallback& callback, int16_t fileHeaderVersion);
// With headerOnly sets data.foundFileName from the first file header and stops; otherwise extracts the
// archive's first file.
int64_t Unsquash(SquashData& data, const SquashCallback& callback, bool headerOnly);
// True when volume 1 of the archive and its archive header read without error; shows nothing.
bool isSquashFile(const QString& path);
bool isSquashFile(SquashData& data, const SquashCallback& callback);
// True while a Squash or Unsquash runs: only one archive operation runs at a time, and another is refused
// with result 1.
bool SquashOperationRunning();
