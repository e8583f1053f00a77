#pragma once

// The core's file layer: file specifications over a path, a plain read/write/seek layer on file descriptors,
// and the location records that preference and backup records keep. Results follow the classic error
// numbers (0 success, -43 file not found, -48 duplicate name); failed reads, writes and moves are reported
// as continuable internal errors.

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

using OSErr = int16_t;
using OSType = uint32_t;

namespace GlueErr {
inline constexpr OSErr noErr = 0;
inline constexpr OSErr dskFulErr = -34;
inline constexpr OSErr ioErr = -36;
inline constexpr OSErr bdNamErr = -37;
inline constexpr OSErr fnfErr = -43;
inline constexpr OSErr wPrErr = -44;
inline constexpr OSErr fLckdErr = -45;
inline constexpr OSErr fBsyErr = -47;
inline constexpr OSErr dupFNErr = -48;
inline constexpr OSErr opWrErr = -49;
inline constexpr OSErr paramErr = -50;
inline constexpr OSErr permErr = -54;
inline constexpr OSErr wrPermErr = -61;
inline constexpr OSErr dirNFErr = -120;
} // namespace GlueErr

// The classic error number of a system error number (0 for 0).
OSErr GlueErrFromErrno(int error);

constexpr OSType GlueFourCC(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Where an item lives in the file system: its device and node numbers and the path it was found at.
struct GlueFSRef {
    uint64_t device = 0;
    uint64_t node = 0;
    QString path;

    bool isValid() const { return !path.isEmpty(); }
};

// A file reference over one path (none for an empty file reference).
class GlueFSSpec {
public:
    GlueFSSpec() = default;
    explicit GlueFSSpec(const QString& path) { Set(path); }
    explicit GlueFSSpec(const QUrl& url) { Set(url); }
    explicit GlueFSSpec(const GlueFSRef& ref) { Set(ref); }

    void Set(const QString& path);
    void Set(const QUrl& url);
    void Set(const GlueFSRef& ref) { Set(ref.path); }

    bool IsEmpty() const { return path_.isEmpty(); }
    const QString& path() const { return path_; }
    // The file URL; an empty URL for an empty file reference.
    QUrl url() const;

    // The last path component; empty when there is none.
    QString GetName() const;
    // The name as at most 255 UTF-16 units with every ':' replaced by '/'.
    QString GetHFSUniName() const;
    // The path without its last component, as a file URL.
    QUrl GetParentDirectory() const;
    QString parentPath() const;
    // The parent folder's path plus the name (an empty component for a null name).
    void SetName(const QString& name);
    // The path without its extension, plus the new one when one is given (a null extension removes it).
    void SetExtension(const QString& extension);
    // The path plus one more component (an empty component for a null name).
    void AppendName(const QString& name);
    bool Exists() const;
    // Both none, or both exist with equal paths.
    bool operator==(const GlueFSSpec& other) const;

    // The catalog reference of the item; false and an empty reference when it cannot be had.
    bool GetFSRef(GlueFSRef* ref) const;
    // The item's node number; -1 when unavailable.
    int64_t GetNodeID() const;
    // For a file reference with an empty name the node number of the item itself, otherwise that of the
    // parent folder; -1 when unavailable.
    int64_t GetParID() const;
    // The device of the item, or of its parent folder when the item does not exist; -1 when unavailable.
    int64_t GetVRefNum() const;

    // Makes the folder (mode 0777 less the umask, or the mode given); -43 when the parent folder is missing.
    OSErr CreateDirectory(uint32_t mode = 0777) const;
    // Makes an empty file (mode 0666 less the umask, or the mode given); -43 when the parent folder is
    // missing. When a creator or a type is given and the result is 0 or -48, both codes are set on the file.
    OSErr CreateDF(OSType creator = 0, OSType type = 0, uint32_t mode = 0666) const;
    // Removes the file, or the folder with everything in it: 0, or -43 when nothing was there or it failed.
    OSErr DeleteObject() const;
    // Renames the item in its folder, never over an existing one (-48); on success the file reference
    // points at the renamed item. -43 for a null name or a missing item; -37 for a name with a '/' or NUL.
    OSErr Rename(const QString& newName);
    // Opens the file (permission: 1 read, 2 write, 3 or 0 read and write); the descriptor is -1 until
    // success.
    OSErr OpenDF(int8_t permission, int32_t* refNum) const;
    // This file system keeps no resource forks apart from the data: always -43.
    OSErr OpenRF(int8_t permission, int32_t* refNum) const;
    // Opens the item's resources as a resource map, or makes the map current when it is open already.
    OSErr OpenResourceFile(int8_t permission, int16_t* refNum, bool* alreadyOpen) const;

    // The codes kept in the file's extended attributes; 0 when absent or not supported.
    OSType GetFileHFSCreator() const;
    OSType GetFileHFSType() const;
    // Sets a code (0 removes it); failures are ignored.
    void SetFileHFSCreator(OSType code) const;
    void SetFileHFSType(OSType code) const;

private:
    QString path_;
};

// ---- Location records --------------------------------------------------------------------------------

#pragma pack(push, 1)
// Where a file was on a classic volume (268 bytes).
struct MacDDFDiskType {
    char volName[130];
    uint8_t unused1[2];
    int32_t dirID;
    char fileName[130];
    uint8_t unused2[2];
};
// Where a file was on the other edition's disks (390 bytes).
struct WinDDFDiskType {
    char drive[130];
    char dir[130];
    char file[130];
};
#pragma pack(pop)
static_assert(sizeof(MacDDFDiskType) == 268);
static_assert(sizeof(WinDDFDiskType) == 390);

// The record of an item. A path that fits the volume field (129 bytes) is kept there whole, with folder
// number 0 and no file name, so the item can be found again. A longer one keeps the classic form: the
// volume's name, for a folder its own node number and no file name, for a file the parent's node number
// and the file name, texts cut to 129 bytes.
MacDDFDiskType DDFFromNSURL(const QUrl& url);
// The item of a record that holds a whole path, when its folder still exists; empty otherwise. A classic
// volume name and folder number cannot be found again here: empty, so the caller asks afresh.
QUrl NSURLFromDDF(const MacDDFDiskType& record);
MacDDFDiskType DDFCopy(const MacDDFDiskType& record);
void MacDDFCopy(MacDDFDiskType* target, const MacDDFDiskType& source);
void WinDDFCopy(WinDDFDiskType* target, const WinDDFDiskType& source);
void MacDDFInit(MacDDFDiskType* record);
void WinDDFInit(WinDDFDiskType* record);

// True when the item lies inside a trash folder of its own disk; false when the path cannot be resolved.
bool FileIsInTheTrash(const QUrl& url);

// ---- File types ----------------------------------------------------------------------------------------

enum FileTypeTag : int16_t {
    kFileTypeNone = 0,
    kFileTypeBackup = 1,
    kFileTypeText = 2,
    kFileTypeReport = 3,
    kFileTypeBF = 4,
    kFileTypeOther = 5,
    kFileTypeHelp = 6,
    kFileTypeChartOfAccounts = 7,
    kFileTypePrefs = 8,
    kFileTypeWordProcessor = 9,
    kFileTypePayrollForms = 10,
    kFileTypeBackupArchive = 11,
};

// The type code of the tag; a tag outside 0-11 is an internal error that ends the program.
OSType FileTypeTypeToOSType(int16_t tag);
// The creator code of the tag (0 outside 0-11).
OSType FileTypeCreator(int16_t tag);

// The file system's block size at the path (or at its nearest existing parent); 0 on other errors.
uint32_t GlueGetMinFileSize(const GlueFSSpec& fileSpec);
uint32_t GlueGetMinFileSize(const QUrl& url);
// Bytes available to the user at the path (or its nearest existing parent); 0 on other errors.
uint64_t GlueDiskFreeSpace(const GlueFSSpec& fileSpec);
uint64_t GlueDiskFreeSpace(const QUrl& url);

// ---- File-descriptor layer ---------------------------------------------------------------------------

// 0 read and write; 1 read only; 2 read only with an exclusive lock, refused at once when another open
// holds it.
enum GlueOpenType : int16_t { kGlueReadWrite = 0, kGlueReadOnly = 1, kGlueReadLocked = 2 };

// Opens the existing file; the descriptor or -1. On a file system without locks mode 2 opens unlocked.
int GlueOpen(const GlueFSSpec& fileSpec, int16_t mode);
int GlueOpen(const QUrl& url, int16_t mode);
// CreateDF with the tag's codes; any non-zero result, an existing file included, warns (2000/481) and
// answers false.
bool GlueCreate(const GlueFSSpec& fileSpec, int16_t tag);
bool GlueCreate(const QUrl& url, int16_t tag);
int GlueClose(int fd);
// Reads size x count bytes (fewer at the end of the file). False when the read fails: internal error 9,
// warning 2000/45, and a count of 0.
bool GlueRead(void* buffer, std::size_t size, std::size_t count, int fd);
// Writes size x count bytes; true when all were written. Otherwise internal error 10 and a count of 0.
bool GlueWrite(const void* bytes, std::size_t size, std::size_t count, int fd);
// Absolute, relative and to-the-end moves; false after internal error 5, 6 or 7.
bool GlueSeek(int fd, int64_t offset);
bool GlueSkip(int fd, int64_t offset);
bool GlueToEOF(int fd);
int64_t GlueTell(int fd);
int64_t GlueSize(int fd);
// True when the data reached the disk.
bool GlueFlush(int fd);
// Bytes moved by the last GlueRead or GlueWrite.
int64_t GlueBytesTransfered();

// Reads one text line into the buffer of bufferSize bytes: at most bufferSize - 1 bytes are read and the
// text always ends with a NUL. The line ends at the first CR (a LF right after it belongs to the line end)
// or, with lineFeedOnly or without a CR, at the first LF (a CR before it stays in the text). The file then
// stands right after the line end; with no line end the buffer keeps all that was read. False at the end of
// the file or when the read fails.
bool GlueGets(char* buffer, std::size_t bufferSize, int fd, bool lineFeedOnly);
template <std::size_t N>
bool GlueGets(char (&buffer)[N], int fd, bool lineFeedOnly) {
    return GlueGets(buffer, N, fd, lineFeedOnly);
}
// Number of line ends in the file (CR, LF or CR LF each count once; a last line without one does not).
// The file stands at its start afterwards.
int32_t GFileCountTextLines(int fd);
