/*
 * Serves the archive writer and reader through a single callback, SquashProc, which turns each
 * operation code into file, disk space, date or progress work. The helpers share one SquashData:
 * it names the source, archive and extracted paths, says whether the run squashes or restores, and
 * remembers the temporary archive and the open progress window. A backup creates its volume under
 * a temporary name, reads the source, writes and closes the volume, and then needs CommitArchive
 * or DiscardArchive to settle that name. A restore opens the volume and reports its file count and
 * size through kSqRestoreStart before a file is created, because the space check uses both.
 */
#include "maintenance/SquashProc.h"

#include "core/base/AppServices.h"
#include "core/base/DateType.h"
#include "core/base/DebugLog.h"
#include "core/base/FileGlue.h"
#include "core/base/Folders.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace squash;

namespace {

constexpr int32_t kProgressFlags = 9;
constexpr int64_t kFreeReserve = 5120;
constexpr int64_t kLeastFree = 10240;
// With at least this much free, createExtracted goes ahead without comparing the space needed.
constexpr uint64_t kFourGB = 4ull * 1024 * 1024 * 1024;

// Callback arguments travel as plain integers. Nothing checks the type or null here, so the caller
// must pass the address of exactly the type that the operation expects.
template <typename T>
T* at(intptr_t arg) {
    return reinterpret_cast<T*>(arg);
}

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// progressOpen records that there is a window to close; kSqEnd relies on it.
void startProgress(SquashData& data, qint64 total, const char* titleKey) {
    DoWorking(total, kProgressFlags, loc(titleKey));
    data.progressOpen = true;
}

// Answers the bytes an archive may use, after the minimum file size and the reserve. With 20000
// free and a minimum of 4096, 20000 - 4096 - 5120 = 10784, which passes kLeastFree and suits a
// source of up to 10784 bytes. Below either limit the user decides: yes gives the computed figure
// all the same, no gives 0.
int64_t freeSpace(const SquashData& data) {
    const QString folder = QFileInfo(data.squashFileSpec).absolutePath();
    // The unsigned free space is capped before the cast, so a huge value cannot turn negative.
    const int64_t free =
        int64_t(std::min<uint64_t>(GlueDiskFreeSpace(QUrl::fromLocalFile(folder)), INT64_MAX / 2)) -
        int64_t(GlueGetMinFileSize(QUrl::fromLocalFile(folder))) - kFreeReserve;
    if (free >= int64_t(data.fileSize) && free >= kLeastFree)
        return free;
    return YesNoMsg(4900, 27, 25, false) ? free : 0;
}

// The volume: a new private file beside the archive, never the archive itself.
int64_t createVolume(SquashData& data, int32_t* handle) {
    const QFileInfo target(data.squashFileSpec);
    // For /b/Co.bak the pattern is /b/.Co.bak.XXXXXX. Staying in the target's folder lets the
    // later rename work within one file system.
    QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                           QStringLiteral(".XXXXXX"));
    // mkostemp writes the chosen name into the buffer itself, so pattern holds the real path
    // afterwards.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        TFWarnMsg(18);
        return kResultFailed;
    }
    data.temporaryArchive = QFile::decodeName(pattern);
    const int16_t tag = data.creatingWinBackup ? kFileTypeBackupArchive : kFileTypeBF;
    const GlueFSSpec location(data.temporaryArchive);
    location.SetFileHFSType(FileTypeTypeToOSType(tag));
    location.SetFileHFSCreator(FileTypeCreator(tag));
    *handle = fd;
    return kResultOK;
}

int64_t openVolume(SquashData& data, int32_t* handle, int64_t* size) {
    const int fd = GlueOpen(QUrl::fromLocalFile(data.squashFileSpec), kGlueReadOnly);
    if (fd < 0) {
        if (!data.quiet)
            TFWarnMsg(19);
        return kResultFailed;
    }
    *handle = fd;
    *size = GlueSize(fd);
    return kResultOK;
}

// The handle is closed even when the flush fails, and the flush failure is what the caller gets.
// Reading needs no flush.
int64_t closeVolume(SquashData& data, int32_t handle) {
    // A written archive reaches the disk before it may replace anything.
    const bool flushed = !data.squashing || GlueFlush(handle);
    GlueClose(handle);
    return flushed ? kResultOK : kResultFailed;
}

void fileInformation(SquashData& data, SquashFileInfo* info) {
    const QFileInfo source(data.sourceFile);
    if (source.exists()) {
        // Not every file system records a birth time; the metadata change time stands in for it.
        const QDateTime born =
            source.birthTime().isValid() ? source.birthTime() : source.metadataChangeTime();
        info->creationDate = SecondsSince1904(born.toSecsSinceEpoch());
        info->modificationDate = SecondsSince1904(source.lastModified().toSecsSinceEpoch());
    } else {
        ConsoleLog(QStringLiteral("The dates of %1 cannot be read.").arg(source.fileName()));
    }
    info->dateFormat = 1;
    info->size = data.fileSize;
    StoreFileName(source.completeBaseName(), info->name);
    // The length is bounded by the array, so a name that fills it needs no terminator.
    info->nameLength = int16_t(qstrnlen(info->name, sizeof info->name));
    data.foundFileName = QString::fromUtf8(info->name, info->nameLength);
}

// File number 1 settles the target path and checks the space; any other number takes
// extractedFileSpec as it stands.
int64_t createExtracted(SquashData& data, SquashFileInfo* info, int32_t* handle) {
    QString target = data.extractedFileSpec;
    if (info->fileNumber == 1) {
        data.foundFileName = CleanArchiveName(info->name, info->nameLength, info->dateFormat);
        if (target.isEmpty()) {
            if (data.privateFolder.isEmpty())
                data.privateFolder = MakeNewTemporaryDirectory();
            if (data.privateFolder.isEmpty()) {
                TFWarnMsg(28);
                return kResultFailed;
            }
            target = QDir(data.privateFolder).filePath(data.foundFileName);
        }
        // The exclusive open below fails if the name exists, so an earlier file must go first.
        QFile::remove(target);
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(target).absolutePath());
        const uint64_t free = GlueDiskFreeSpace(folder);
        // Each file may waste up to one minimum file size: 1000000 bytes in 3 files with a minimum
        // of 4096 need 1012288. A count of 0 is taken as 1.
        const uint64_t needed = uint64_t(data.fileSize) +
                                uint64_t(std::max<int16_t>(data.fileCount, 1)) * GlueGetMinFileSize(folder);
        if (free < kFourGB && free < needed) {
            TFWarnMsg(28);
            data.extractedFileSpec = target;
            return kResultFailed;
        }
    }
    data.extractedFileSpec = target;
    const QByteArray path = QFile::encodeName(target);
    // Creates a new file only, refuses a symbolic link at that name, and gives access to the owner
    // alone.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        TFWarnMsg(481);
        return kResultFailed;
    }
    const GlueFSSpec location(target);
    location.SetFileHFSType(FileTypeTypeToOSType(kFileTypeBackup));
    location.SetFileHFSCreator(FileTypeCreator(kFileTypeBackup));
    *handle = fd;
    return kResultOK;
}

// Progress counts written bytes only when extracting, since readBlock counts them when squashing;
// counting in both would double the total. A false Percent fails the block although done is
// already set.
int64_t writeBlock(SquashData& data, SquashIOBlock* io) {
    io->done = 0;
    if (!GlueWrite(io->buffer, 1, io->count, io->handle))
        return kResultFailed;
    io->done = io->count;
    if (!data.squashing && !Percent(io->count))
        return kResultFailed;
    return kResultOK;
}

int64_t readBlock(SquashData& data, SquashIOBlock* io) {
    io->done = 0;
    if (!GlueRead(io->buffer, 1, io->count, io->handle))
        return kResultFailed;
    // The caller must go by done, not count: it holds what was really transferred.
    io->done = uint16_t(std::min<int64_t>(GlueBytesTransfered(), io->count));
    if (data.squashing && !Percent(io->done))
        return kResultFailed;
    return kResultOK;
}

void fillDate(SquashDateBlock* date) {
    const QDateTime now = AppServices::now().toTimeZone(QTimeZone::utc());
    // The block's year is 16 bits wide: every year of the dates in use, as years since 1900.
    date->year = int16_t(std::clamp(now.date().year(), kLowDateFullYear, kHighDateFullYear) - 1900);
    date->month = int16_t(now.date().month());
    date->day = int16_t(now.date().day());
    date->hour = int16_t(now.time().hour());
    date->minute = int16_t(now.time().minute());
    date->second = int16_t(now.time().second());
}

// Holds the replacement callback, empty until one is set. A local static is built on first use, so
// start-up order does not matter.
SquashCallback& installedCallback() {
    static SquashCallback callback;
    return callback;
}

} // namespace

uint32_t SecondsSince1904(qint64 secondsSince1970) {
    // 24107 days of 86400 seconds, so a Unix time of 0 gives 2082844800.
    constexpr qint64 k1904To1970 = 2082844800;
    return uint32_t(std::clamp<qint64>(secondsSince1970 + k1904To1970, 0, UINT32_MAX));
}

// The meaning of arg1 and arg2 changes with op: a handle by value, an offset, or an address to
// fill. Opening a volume returns its handle through arg1, creating one through arg2.
int64_t SquashProc(int16_t op, SquashData& data, intptr_t arg1, intptr_t arg2) {
    switch (op) {
    case kSqStart:
        // A restore opens its window at kSqRestoreStart, when its total is known.
        if (data.squashing)
            startProgress(data, data.fileSize, "WS_BACKUP");
        return 0;
    case kSqEnd:
        if (data.progressOpen) {
            // Cleared first, so a repeated kSqEnd does not close a second time.
            data.progressOpen = false;
            EndWorking();
        }
        return 0;
    case kSqDate:
        fillDate(at<SquashDateBlock>(arg1));
        return 0;
    case kSqFileCount:
        return data.fileCount;
    case kSqTotalSize:
        return data.fileSize;
    case kSqCreateVolume:
        return createVolume(data, at<int32_t>(arg2));
    case kSqOpenVolume:
        return openVolume(data, at<int32_t>(arg1), at<int64_t>(arg2));
    case kSqCloseVolume:
        return closeVolume(data, int32_t(arg1));
    case kSqFreeSpace:
        return freeSpace(data);
    case kSqOpenSource: {
        const int fd = GlueOpen(QUrl::fromLocalFile(data.sourceFile), kGlueReadOnly);
        if (fd < 0) {
            TFWarnMsg(15);
            return kResultFailed;
        }
        *at<int32_t>(arg2) = fd;
        return 0;
    }
    case kSqCloseSource:
        GlueClose(int(arg2));
        return 0;
    case kSqCreateExtracted:
        return createExtracted(data, at<SquashFileInfo>(arg1), at<int32_t>(arg2));
    case kSqCloseExtracted:
        // The handle is taken from the info block, so the caller must have put it there. A failed
        // close fails the extraction, as a write error may surface only then.
        return GlueClose(at<SquashFileInfo>(arg1)->handle) == 0 ? 0 : kResultFailed;
    case kSqFileInfo:
        fileInformation(data, at<SquashFileInfo>(arg1));
        return 0;
    // Answers 1 to skip. File numbers from 2 up are skipped whatever their name; number 1 is
    // skipped only when extractOnlyName is set and differs, case included.
    case kSqSkipFile: {
        const SquashFileInfo* info = at<SquashFileInfo>(arg1);
        const QString name = QString::fromUtf8(info->name, qstrnlen(info->name, sizeof info->name));
        *at<int16_t>(arg2) = int16_t((!data.extractOnlyName.isEmpty() && data.extractOnlyName != name) ||
                                     info->fileNumber >= 2);
        return 0;
    }
    case kSqWrite:
        return writeBlock(data, at<SquashIOBlock>(arg1));
    case kSqRead:
        return readBlock(data, at<SquashIOBlock>(arg1));
    case kSqSeek:
        return GlueSeek(int(arg1), int64_t(arg2)) ? 0 : kResultFailed;
    case kSqSkip:
        return GlueSkip(int(arg1), int64_t(arg2)) ? 0 : kResultFailed;
    case kSqTell:
        *at<int64_t>(arg2) = GlueTell(int(arg1));
        return 0;
    case kSqRestoreStart:
        data.fileCount = int16_t(arg1);
        data.fileSize = uint32_t(arg2);
        if (!data.quiet)
            startProgress(data, qint64(arg2), "WS_RESTORE");
        return 0;
    case kSqDataVersion:
        return data.dataVersion;
    default:
        return 0;
    }
}

// The result refers to the shared slot when a replacement is installed, so fetch it again after
// SetBackupCallback rather than keeping it.
const SquashCallback& BackupCallback() {
    static const SquashCallback proc = SquashProc;
    return installedCallback() ? installedCallback() : proc;
}

void SetBackupCallback(SquashCallback callback) {
    installedCallback() = std::move(callback);
}

bool CommitArchive(SquashData& data) {
    if (data.temporaryArchive.isEmpty())
        return false;
    const QByteArray from = QFile::encodeName(data.temporaryArchive);
    const QByteArray to = QFile::encodeName(data.squashFileSpec);
    if (::rename(from.constData(), to.constData()) != 0) {
        // The error text is taken before DiscardArchive, whose own file call may change errno.
        ConsoleLog(QStringLiteral("The backup could not be put in place: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
        DiscardArchive(data);
        return false;
    }
    data.temporaryArchive.clear();
    // The new name reaches the disk too.
    const QByteArray folder = QFile::encodeName(QFileInfo(data.squashFileSpec).absolutePath());
    // The rename has already succeeded, so a folder that cannot be opened does not turn the result
    // into a failure.
    if (const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

// Does nothing without a temporary archive, so it may follow a commit or be repeated.
void DiscardArchive(SquashData& data) {
    if (!data.temporaryArchive.isEmpty())
        QFile::remove(data.temporaryArchive);
    data.temporaryArchive.clear();
}

// Uses SquashProc directly, so a callback set through SetBackupCallback has no part in this test.
bool isSquashFile(const QString& path) {
    SquashData data;
    data.squashFileSpec = path;
    return isSquashFile(data, SquashProc);
}
