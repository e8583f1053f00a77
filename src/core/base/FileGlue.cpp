/*
 * Puts classic-style file operations on top of POSIX calls: path objects that create, open, rename
 * and delete items, fixed-size location records, and reads, writes and seeks on plain file
 * descriptors. Path operations answer an OSErr, mostly translated from errno by GlueErrFromErrno,
 * while the reads, writes and seeks answer a bool and report failures to ErrorHandler. A URL that
 * is not local turns into an empty path, which the lookups treat as a missing file. GlueRead and
 * GlueWrite leave their byte count in one global, so GlueBytesTransfered must be asked before the
 * next transfer. GlueGets builds on both that count and the descriptor's position, which it moves
 * back to the start of the next line.
 */
#include "core/base/FileGlue.h"

#include "core/base/CString.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/ErrorHandler.h"
#include "core/base/Exceptions.h"
#include "core/base/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Internal errors of this layer name the source "gfile" and carry the system error number.
constexpr const char* kSourceName = "gfile";
constexpr int16_t kGFileSeekFailed = 5, kGFileSkipFailed = 6, kGFileToEOFFailed = 7, kGFileReadFailed = 9,
                  kGFileWriteFailed = 10;
// Reported with the rejected tag in the place where the other codes pass a system error number.
constexpr int16_t kBadFileTypeTag = 315;
constexpr int32_t kReadWarning = 45, kCreateWarning = 481;

// Extended attributes that keep a file's type and creator codes.
constexpr const char* kTypeAttribute = "user.tallyfold.type";
// Linux opens the "user." namespace of extended attributes to ordinary processes, so the prefix
// has to stay.
constexpr const char* kCreatorAttribute = "user.tallyfold.creator";

int64_t gBytesTransfered = 0;

// Callers pass errno as an argument, so its value is taken before ErrorHandler runs and can change
// it. The line number is the one in here, so the code is what tells a failed seek from a failed
// read.
void reportFailure(int16_t code, int error) {
    ErrorHandler(kSourceName, __LINE__, code, error, 1);
}

// The result is a temporary: a constData() pointer taken from it lasts only to the end of the full
// expression, which is enough for a single system call.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Follows symbolic links, so a link whose target is gone fails here although Exists still finds
// it. The struct may be read only after true.
bool statPath(const QString& path, struct stat* st) {
    return !path.isEmpty() && ::stat(encoded(path).constData(), st) == 0;
}

QString localPath(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// The path without a trailing separator (the root stays "/").
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

OSType readCode(const QString& path, const char* attribute) {
    if (path.isEmpty())
        return 0;
    unsigned char bytes[4];
    // Only a value of exactly four bytes counts. A shorter one answers its smaller length, and a
    // missing or longer one fails with -1, which the comparison turns into a huge unsigned number
    // that also differs from 4.
    if (::getxattr(encoded(path).constData(), attribute, bytes, sizeof bytes) != sizeof bytes)
        return 0;
    // The first byte is the most significant, matching writeCode on any processor: the bytes
    // "TEXT" give 0x54455854.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void writeCode(const QString& path, const char* attribute, OSType code) {
    if (path.isEmpty())
        return;
    const QByteArray name = encoded(path);
    // Code 0 stands for "no code", so the attribute is removed instead of stored; readCode answers
    // 0 for a missing attribute, and the two agree.
    if (code == 0) {
        ::removexattr(name.constData(), attribute);
        return;
    }
    const unsigned char bytes[4] = {uint8_t(code >> 24), uint8_t(code >> 16), uint8_t(code >> 8),
                                    uint8_t(code)};
    // File systems without user attributes simply keep no codes.
    ::setxattr(name.constData(), attribute, bytes, sizeof bytes, 0);
}

struct FileTypeCodes {
    OSType type;
    OSType creator;
};
constexpr OSType kTF40 = GlueFourCC("TF40");
// The file type tag is the index into this table, so inserting or moving a row changes the meaning
// of the tags after it. A 0 means that the code is not set: tag 0 has a creator but no type, tag 2
// a type but no creator.
constexpr FileTypeCodes kFileTypes[] = {
    {0, kTF40},
    {GlueFourCC("TF12"), kTF40},
    {GlueFourCC("TEXT"), 0},
    {GlueFourCC("TFRP"), kTF40},
    {GlueFourCC("TFBF"), kTF40},
    {0, kTF40},
    {GlueFourCC("HELP"), kTF40},
    {GlueFourCC("COFA"), kTF40},
    {0, kTF40},
    {GlueFourCC("TEXT"), GlueFourCC("MSWD")},
    {GlueFourCC("TEXT"), kTF40},
    {GlueFourCC("TFB "), kTF40},
};
constexpr int16_t kFileTypeCount = int16_t(std::size(kFileTypes));

// statvfs of the path, or of the nearest parent folder that exists.
bool statvfsWalkingUp(QString path, struct statvfs* vfs) {
    path = withoutTrailingSlash(path);
    // For "/vol/new/file" with "new" missing, this tries the file, then "/vol/new", then "/vol",
    // so the disk of a file can be asked about before the file is created.
    while (!path.isEmpty()) {
        if (::statvfs(encoded(path).constData(), vfs) == 0)
            return true;
        // Only a missing part is a reason to go up. After another error, such as a refused access,
        // the parent's numbers could describe a different disk.
        if (errno != ENOENT && errno != ENOTDIR)
            return false;
        const QString parent = QFileInfo(path).path();
        // The root and "." are their own parents; without this test the loop would never end
        // there.
        if (parent == path)
            return false;
        path = parent;
    }
    return false;
}

} // namespace

// Several system errors share one code, so the cause cannot be recovered from the result. Errors
// not listed become ioErr.
OSErr GlueErrFromErrno(int error) {
    switch (error) {
    case 0:
        return GlueErr::noErr;
    case ENOENT:
        return GlueErr::fnfErr;
    case ENOTDIR:
        return GlueErr::dirNFErr;
    case EEXIST:
    case ENOTEMPTY:
        return GlueErr::dupFNErr;
    case EACCES:
    case EPERM:
        return GlueErr::permErr;
    case EROFS:
        return GlueErr::wPrErr;
    case ENOSPC:
    case EDQUOT:
        return GlueErr::dskFulErr;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
        return GlueErr::fBsyErr;
    case ENAMETOOLONG:
    case EILSEQ:
        return GlueErr::bdNamErr;
    case EINVAL:
    case EBADF:
        return GlueErr::paramErr;
    default:
        return GlueErr::ioErr;
    }
}

// ---- GlueFSSpec ----------------------------------------------------------------------------------------

// Names are kept as given: this file system compares names byte for byte, so decomposing them (as the
// classic volumes stored them) would point at a different file.
void GlueFSSpec::Set(const QString& path) {
    // Null and empty paths are both stored as null, the state that stands for "no file".
    path_ = path.isEmpty() ? QString() : path;
}

void GlueFSSpec::Set(const QUrl& url) {
    Set(localPath(url));
}

QUrl GlueFSSpec::url() const {
    return path_.isEmpty() ? QUrl() : QUrl::fromLocalFile(path_);
}

// A path ending in '/' names a folder by itself (the empty name that SetName of none leaves).
QString GlueFSSpec::GetName() const {
    if (path_.isEmpty() || path_.endsWith(QLatin1Char('/')))
        return QString(QLatin1String(""));
    // For a bare name lastIndexOf answers -1, so the text is taken from position 0 and the whole
    // path is the name.
    return path_.mid(path_.lastIndexOf(QLatin1Char('/')) + 1);
}

// The result is for display or HFS use, not for building paths: a colon, the separator of classic
// Mac paths, becomes a slash. The limit of 255 counts UTF-16 units, not bytes.
QString GlueFSSpec::GetHFSUniName() const {
    QString name = GetName().left(255);
    name.replace(QLatin1Char(':'), QLatin1Char('/'));
    return name;
}

// Works on the text alone, without looking at the disk: "/a/b/" gives "/a", "/b" gives "/", a bare
// "b" gives "." and no path gives a null text.
QString GlueFSSpec::parentPath() const {
    if (path_.isEmpty())
        return QString();
    const QString p = withoutTrailingSlash(path_);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : p.left(slash);
}

QUrl GlueFSSpec::GetParentDirectory() const {
    const QString parent = parentPath();
    return parent.isEmpty() ? QUrl() : QUrl::fromLocalFile(parent);
}

// Replaces the last part of the path: "/a/b" with "c" becomes "/a/c", and with an empty name
// "/a/", which GetName and GetParID take as the folder itself. The name is not checked here;
// Rename does that before it calls.
void GlueFSSpec::SetName(const QString& name) {
    QString parent = parentPath();
    if (!parent.endsWith(QLatin1Char('/')))
        parent += QLatin1Char('/');
    path_ = parent + name;
}

void GlueFSSpec::SetExtension(const QString& extension) {
    if (path_.isEmpty())
        return;
    QString p = withoutTrailingSlash(path_);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    // The dot counts only when it lies in the last part. In "/a.b/c" the last dot is at 2 and the
    // last slash at 4, so nothing is cut off.
    const qsizetype dot = p.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    if (dot > slash + 1)
        p.truncate(dot);
    // Null and empty differ: for "/a/b.txt" a null extension leaves "/a/b", an empty one leaves
    // "/a/b." with its dot.
    if (!extension.isNull())
        p += QLatin1Char('.') + extension;
    path_ = p;
}

// Goes one level deeper, where SetName stays on the same level: "/a/b" with "c" becomes "/a/b/c".
void GlueFSSpec::AppendName(const QString& name) {
    QString p = path_;
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    path_ = p + name;
}

// Looks at the item itself, not through a link, so DeleteObject and Rename also work on a link
// whose target is gone.
bool GlueFSSpec::Exists() const {
    struct stat st;
    return !path_.isEmpty() && ::lstat(encoded(path_).constData(), &st) == 0;
}

// Two empty specs are equal, but two paths only when the item exists, so a spec of a file not yet
// created does not equal even its own copy. The text decides, not the file: two spellings or links
// of one file are different.
bool GlueFSSpec::operator==(const GlueFSSpec& other) const {
    if (path_.isEmpty() || other.path_.isEmpty())
        return path_.isEmpty() && other.path_.isEmpty();
    return Exists() && other.Exists() && path_ == other.path_;
}

// The reference may be null when only the answer matters. On failure it is cleared, so no old
// device or inode number stays in it.
bool GlueFSSpec::GetFSRef(GlueFSRef* ref) const {
    struct stat st;
    if (!statPath(path_, &st)) {
        if (ref)
            *ref = GlueFSRef{};
        return false;
    }
    if (ref)
        *ref = GlueFSRef{uint64_t(st.st_dev), uint64_t(st.st_ino), path_};
    return true;
}

int64_t GlueFSSpec::GetNodeID() const {
    struct stat st;
    return statPath(path_, &st) ? int64_t(st.st_ino) : -1;
}

int64_t GlueFSSpec::GetParID() const {
    struct stat st;
    // With an empty name the path is the folder itself, so "/a/" and "/a/b" both answer the inode
    // of "/a".
    if (GetName().isEmpty())
        return statPath(path_, &st) ? int64_t(st.st_ino) : -1;
    return statPath(parentPath(), &st) ? int64_t(st.st_ino) : -1;
}

int64_t GlueFSSpec::GetVRefNum() const {
    struct stat st;
    // An item that does not exist yet is answered by its parent folder, on whose disk it would be
    // created. Whichever call succeeded has filled the struct.
    if (statPath(path_, &st) || statPath(parentPath(), &st))
        return int64_t(st.st_dev);
    return -1;
}

OSErr GlueFSSpec::CreateDirectory(uint32_t mode) const {
    struct stat st;
    // Testing the parent first gives one answer, fnfErr, both for a missing parent and for one
    // that is not a folder; mkdir itself would tell these apart.
    if (!statPath(parentPath(), &st) || !S_ISDIR(st.st_mode))
        return GlueErr::fnfErr;
    return ::mkdir(encoded(path_).constData(), mode_t(mode)) == 0 ? GlueErr::noErr : GlueErrFromErrno(errno);
}

OSErr GlueFSSpec::CreateDF(OSType creator, OSType type, uint32_t mode) const {
    struct stat st;
    if (!statPath(parentPath(), &st) || !S_ISDIR(st.st_mode))
        return GlueErr::fnfErr;
    OSErr result = GlueErr::noErr;
    // O_EXCL makes creation fail on an existing item, so its content is never touched and the
    // caller gets dupFNErr.
    const int fd = ::open(encoded(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
    if (fd < 0)
        result = GlueErrFromErrno(errno);
    else
        ::close(fd);
    // An existing file gets the codes too, while the result stays dupFNErr. With one code given
    // and the other 0, the 0 removes that attribute; with both 0 the file's codes are left alone.
    if ((creator || type) && (result == GlueErr::noErr || result == GlueErr::dupFNErr)) {
        SetFileHFSCreator(creator);
        SetFileHFSType(type);
    }
    return result;
}

OSErr GlueFSSpec::DeleteObject() const {
    if (!Exists())
        return GlueErr::fnfErr;
    std::error_code ec;
    // A folder goes with everything in it, while a symbolic link is removed without touching its
    // target. The error_code form reports a failure instead of throwing; part of the folder's
    // content may be gone by then.
    std::filesystem::remove_all(std::filesystem::path(encoded(path_).toStdString()), ec);
    if (!ec)
        return GlueErr::noErr;
    TFError error{
        ErrorDomains::posix(),
        ec.value(),
        {{QString::fromLatin1(kNSLocalizedDescriptionKey),
          QStringLiteral("Could not remove %1: %2").arg(path_, QString::fromStdString(ec.message()))}}};
    TF_LOG_ERROR(&error);
    // The caller gets fnfErr whatever the cause was; the real reason stands only in the log.
    return GlueErr::fnfErr;
}

OSErr GlueFSSpec::Rename(const QString& newName) {
    if (newName.isNull() || !Exists())
        return GlueErr::fnfErr;
    // A slash in the name would move the item to another folder, and "." and ".." name folders
    // that exist already.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName.contains(QChar(0)) ||
        newName == QLatin1String(".") || newName == QLatin1String(".."))
        return GlueErr::bdNamErr;
    GlueFSSpec target(*this);
    target.SetName(newName.left(255));
    // Never over an existing item: the classic rename refused that, and replacing would lose its data.
    if (::renameat2(AT_FDCWD, encoded(path_).constData(), AT_FDCWD, encoded(target.path_).constData(),
                    RENAME_NOREPLACE) != 0)
        return GlueErrFromErrno(errno);
    // The spec follows the item only after success; after a failure it still names the old path.
    path_ = target.path_;
    return GlueErr::noErr;
}

OSErr GlueFSSpec::OpenDF(int8_t permission, int32_t* refNum) const {
    // Set before the first return, so after a failure the caller holds -1 and never an old
    // descriptor.
    if (refNum)
        *refNum = -1;
    struct stat st;
    if (!statPath(path_, &st))
        return GlueErr::fnfErr;
    // Permission 1 reads and 2 writes; other values, 0 included, ask for both.
    const int flags = permission == 1 ? O_RDONLY : permission == 2 ? O_WRONLY : O_RDWR;
    const int fd = ::open(encoded(path_).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return GlueErrFromErrno(errno);
    // The caller owns the descriptor and must close it. Without a place to put it, the call only
    // tests whether the file can be opened, and the descriptor is closed at once so that it does
    // not leak.
    if (refNum)
        *refNum = fd;
    else
        ::close(fd);
    return GlueErr::noErr;
}

OSErr GlueFSSpec::OpenRF(int8_t, int32_t* refNum) const {
    if (refNum)
        *refNum = -1;
    return GlueErr::fnfErr;
}

OSErr GlueFSSpec::OpenResourceFile(int8_t permission, int16_t* refNum, bool* alreadyOpen) const {
    if (alreadyOpen)
        *alreadyOpen = false;
    if (refNum)
        *refNum = -1;
    struct stat st;
    if (!statPath(path_, &st))
        return GlueErr::fnfErr;
    bool inChain = false;
    int16_t open = 0;
    // A file that is open already is made the current resource file and its reference is shared;
    // the permission asked for plays no part then. The alreadyOpen flag tells the caller that this
    // call did not open it.
    if (CarbonResourceMgr::FSResourceFileAlreadyOpen(path_, &inChain, &open)) {
        CarbonResourceMgr::UseResFile(open);
        if (refNum)
            *refNum = open;
        if (alreadyOpen)
            *alreadyOpen = true;
        return GlueErr::noErr;
    }
    const int16_t ref = CarbonResourceMgr::FSOpenResFile(path_, permission);
    if (refNum)
        *refNum = ref;
    // The error belongs to the open just made, so no other resource call may come between the two.
    return ref > 0 ? GlueErr::noErr : CarbonResourceMgr::ResError();
}

OSType GlueFSSpec::GetFileHFSCreator() const {
    return readCode(path_, kCreatorAttribute);
}
OSType GlueFSSpec::GetFileHFSType() const {
    return readCode(path_, kTypeAttribute);
}
void GlueFSSpec::SetFileHFSCreator(OSType code) const {
    writeCode(path_, kCreatorAttribute, code);
}
void GlueFSSpec::SetFileHFSType(OSType code) const {
    writeCode(path_, kTypeAttribute, code);
}

// ---- Location records --------------------------------------------------------------------------------

MacDDFDiskType DDFFromNSURL(const QUrl& url) {
    MacDDFDiskType record;
    MacDDFInit(&record);
    const QString path = localPath(url);
    if (path.isEmpty())
        return record;
    // A path that fits, with one byte left for the NUL, is stored whole in volName, with dirID 0
    // and no file name. NSURLFromDDF can turn only this form back into a URL.
    if (const QByteArray whole = QFile::encodeName(path);
        whole.startsWith('/') && whole.size() < qsizetype(sizeof record.volName)) {
        std::memcpy(record.volName, whole.constData(), size_t(whole.size()));
        record.volName[whole.size()] = '\0';
        return record;
    }
    // For an item that does not exist, the parent folder tells the volume.
    const QStorageInfo volume(QFileInfo(path).exists() ? path : QFileInfo(path).path());
    const QString volumeName = volume.name().isEmpty() ? volume.rootPath() : volume.name();
    NCstrlcpy(record.volName, volumeName.toUtf8().left(129).constData(), sizeof record.volName);
    GlueFSSpec fileSpec(path);
    struct stat st;
    // A folder is recorded by its own inode with an empty file name, anything else by its parent's
    // inode and its name.
    if (statPath(path, &st) && S_ISDIR(st.st_mode)) {
        record.dirID = int32_t(st.st_ino);
    } else {
        record.dirID = int32_t(fileSpec.GetParID());
        NCstrlcpy(record.fileName, encoded(fileSpec.GetName()).left(129).constData(), sizeof record.fileName);
    }
    return record;
}

QUrl NSURLFromDDF(const MacDDFDiskType& record) {
    // The length is bounded by the field, since a full field may have no NUL.
    const QByteArray volume(record.volName, qsizetype(qstrnlen(record.volName, sizeof record.volName)));
    if (!volume.startsWith('/') || record.dirID != 0 || record.fileName[0] != '\0')
        return QUrl();
    const QString path = QFile::decodeName(volume);
    const QFileInfo item(path);
    // The item itself may be missing as long as its folder exists, so a record can name a file
    // still to be created.
    if (!item.exists() && !QFileInfo(item.path()).isDir())
        return QUrl();
    return QUrl::fromLocalFile(path);
}

MacDDFDiskType DDFCopy(const MacDDFDiskType& record) {
    MacDDFDiskType copy;
    MacDDFInit(&copy);
    MacDDFCopy(&copy, record);
    return copy;
}

namespace {
// Copies a fixed text field that may lack its NUL.
template <std::size_t N>
void copyField(char (&target)[N], const char (&source)[N]) {
    // The extra byte ends the text even when all N bytes of the source are used; read directly,
    // such a field would run on into the next one.
    char bounded[N + 1];
    std::memcpy(bounded, source, N);
    bounded[N] = '\0';
    NCstrlcpy(target, bounded, N);
}
} // namespace

void MacDDFCopy(MacDDFDiskType* target, const MacDDFDiskType& source) {
    if (!target)
        return;
    copyField(target->volName, source.volName);
    target->dirID = source.dirID;
    copyField(target->fileName, source.fileName);
}

void WinDDFCopy(WinDDFDiskType* target, const WinDDFDiskType& source) {
    if (!target)
        return;
    copyField(target->drive, source.drive);
    copyField(target->dir, source.dir);
    copyField(target->file, source.file);
}

// All zeros means empty texts and directory 0, which is also what DDFFromNSURL answers for a URL
// that is not local.
void MacDDFInit(MacDDFDiskType* record) {
    if (record)
        std::memset(record, 0, sizeof *record);
}

void WinDDFInit(WinDDFDiskType* record) {
    if (record)
        std::memset(record, 0, sizeof *record);
}

bool FileIsInTheTrash(const QUrl& url) {
    const QString path = localPath(url);
    struct stat st;
    if (!statPath(path, &st))
        return false;
    // Links are resolved first, so the place of the real item decides, not that of a link to it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    // The slash added to the folder keeps "/x/Trash-old/a" from counting as inside "/x/Trash"; the
    // trash folder itself does not count either.
    const auto inside = [&](const QString& folder) {
        struct stat fst;
        return statPath(folder, &fst) && fst.st_dev == st.st_dev &&
               canonical.startsWith(QFileInfo(folder).canonicalFilePath() + QLatin1Char('/'));
    };
    // The home trash, and the per-user trash folders at the top of the item's own disk.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty() && inside(dataHome + QStringLiteral("/Trash")))
        return true;
    QString top = QStorageInfo(canonical).rootPath();
    if (!top.endsWith(QLatin1Char('/')))
        top += QLatin1Char('/');
    const QString uid = QString::number(::getuid());
    // For user 1000 and a disk mounted at "/mnt/usb" these are "/mnt/usb/.Trash/1000" and
    // "/mnt/usb/.Trash-1000".
    return inside(top + QStringLiteral(".Trash/") + uid) || inside(top + QStringLiteral(".Trash-") + uid);
}

// ---- File types ----------------------------------------------------------------------------------------

OSType FileTypeTypeToOSType(int16_t tag) {
    if (tag < 0 || tag >= kFileTypeCount) {
        ErrorHandler(kSourceName, __LINE__, kBadFileTypeTag, tag, 0);
        return 0;
    }
    return kFileTypes[tag].type;
}

// Answers 0 for a bad tag without a report. GlueCreate asks for the type first, so the error is
// reported once, not twice.
OSType FileTypeCreator(int16_t tag) {
    return tag >= 0 && tag < kFileTypeCount ? kFileTypes[tag].creator : 0;
}

uint32_t GlueGetMinFileSize(const GlueFSSpec& fileSpec) {
    struct statvfs vfs;
    return statvfsWalkingUp(fileSpec.path(), &vfs) ? uint32_t(vfs.f_bsize) : 0;
}
uint32_t GlueGetMinFileSize(const QUrl& url) {
    return GlueGetMinFileSize(GlueFSSpec(url));
}

uint64_t GlueDiskFreeSpace(const GlueFSSpec& fileSpec) {
    struct statvfs vfs;
    // f_bavail counts blocks of f_frsize bytes that ordinary users may fill: 1000 blocks of 4096
    // bytes give 4096000. The answer 0 stands for a full disk as well as for a failed lookup.
    return statvfsWalkingUp(fileSpec.path(), &vfs) ? uint64_t(vfs.f_frsize) * uint64_t(vfs.f_bavail) : 0;
}
uint64_t GlueDiskFreeSpace(const QUrl& url) {
    return GlueDiskFreeSpace(GlueFSSpec(url));
}

// ---- File-descriptor layer ---------------------------------------------------------------------------

int GlueOpen(const GlueFSSpec& fileSpec, int16_t mode) {
    if (fileSpec.IsEmpty())
        return -1;
    const QByteArray path = encoded(fileSpec.path());
    // Modes other than kGlueReadWrite open for reading only. That includes kGlueReadLocked, whose
    // lock is taken afterwards and lasts until the descriptor is closed.
    const int flags = (mode == kGlueReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    const int fd = ::open(path.constData(), flags, 0660);
    if (fd < 0 || mode != kGlueReadLocked)
        return fd;
    // Never wait for the lock: another open holding it means the file is in use.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    const int error = errno;
    if (error == EOPNOTSUPP || error == ENOLCK || error == ENOSYS || error == EINVAL)
        return fd; // no locks on this file system: the file stays open without one
    ::close(fd);
    // close may change errno, so the lock's error is put back for the caller; EWOULDBLOCK, which
    // GlueErrFromErrno turns into fBsyErr, means that the file is in use.
    errno = error;
    return -1;
}
int GlueOpen(const QUrl& url, int16_t mode) {
    return GlueOpen(GlueFSSpec(url), mode);
}

bool GlueCreate(const GlueFSSpec& fileSpec, int16_t tag) {
    const OSType type = FileTypeTypeToOSType(tag);
    const OSErr result = fileSpec.CreateDF(FileTypeCreator(tag), type);
    // An existing file counts as a failure here, with the warning, although CreateDF has by then
    // set the codes that belong to the tag.
    if (result != GlueErr::noErr) {
        TFWarnMsg(kCreateWarning);
        return false;
    }
    return true;
}
bool GlueCreate(const QUrl& url, int16_t tag) {
    return GlueCreate(GlueFSSpec(url), tag);
}

int GlueClose(int fd) {
    return ::close(fd);
}

namespace {
// Refuses a product that overflows or exceeds what the signed result of read and write can
// express. The callers then fail with EINVAL before moving a byte.
bool byteCount(std::size_t size, std::size_t count, std::size_t* total) {
    return !__builtin_mul_overflow(size, count, total) && *total <= std::size_t(SSIZE_MAX);
}

// Keeps the count of the bytes a read or write moved: all done when it went through, none after a failure,
// which is reported under the code.
bool transferred(int error, std::size_t done, int16_t failureCode) {
    if (!error) {
        gBytesTransfered = int64_t(done);
        return true;
    }
    // The count is 0 even when some bytes moved before the error, so the position of the
    // descriptor cannot be worked out from it.
    gBytesTransfered = 0;
    reportFailure(failureCode, error);
    return false;
}
} // namespace

bool GlueRead(void* buffer, std::size_t size, std::size_t count, int fd) {
    std::size_t total = 0;
    std::size_t done = 0;
    int error = 0;
    // A null buffer is accepted only when there is nothing to move.
    if (!byteCount(size, count, &total) || (!buffer && total)) {
        error = EINVAL;
    } else {
        // One read may deliver less than asked for, so the loop goes on until all is there; a call
        // interrupted by a signal is simply repeated.
        while (done < total) {
            const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, total - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                break;
            }
            // The end of the file is no failure. Asking for 10 items of 4 bytes with 25 bytes left
            // answers true with a count of 25, so callers that need the full amount must compare
            // GlueBytesTransfered.
            if (n == 0)
                break;
            done += std::size_t(n);
        }
    }
    if (transferred(error, done, kGFileReadFailed))
        return true;
    TFWarnMsg(kReadWarning);
    return false;
}

bool GlueWrite(const void* bytes, std::size_t size, std::size_t count, int fd) {
    std::size_t total = 0;
    std::size_t done = 0;
    int error = 0;
    if (!byteCount(size, count, &total) || (!bytes && total)) {
        error = EINVAL;
    } else {
        while (done < total) {
            const ssize_t n = ::write(fd, static_cast<const char*>(bytes) + done, total - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A write that moves nothing counts as an I/O error; repeating it could loop for ever.
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            done += std::size_t(n);
        }
    }
    return transferred(error, done, kGFileWriteFailed);
}

bool GlueSeek(int fd, int64_t offset) {
    if (::lseek(fd, off_t(offset), SEEK_SET) >= 0)
        return true;
    reportFailure(kGFileSeekFailed, errno);
    return false;
}

// Counts from the current position; a negative offset goes back, and one that would land before
// the start of the file fails.
bool GlueSkip(int fd, int64_t offset) {
    if (::lseek(fd, off_t(offset), SEEK_CUR) >= 0)
        return true;
    reportFailure(kGFileSkipFailed, errno);
    return false;
}

bool GlueToEOF(int fd) {
    if (::lseek(fd, 0, SEEK_END) >= 0)
        return true;
    reportFailure(kGFileToEOFFailed, errno);
    return false;
}

// Answers -1 when the descriptor has no position, as with a pipe, and reports nothing.
int64_t GlueTell(int fd) {
    return int64_t(::lseek(fd, 0, SEEK_CUR));
}

int64_t GlueSize(int fd) {
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here < 0)
        return -1;
    // The size is found by moving to the end, so the old position, saved above, has to be restored
    // afterwards.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, here, SEEK_SET);
    return int64_t(end);
}

// Waits until the system has passed the file's data to the device; GlueWrite alone may leave it in
// the system's cache.
bool GlueFlush(int fd) {
    return ::fsync(fd) == 0;
}

int64_t GlueBytesTransfered() {
    return gBytesTransfered;
}

// Reads as much as fits, cuts at the line end and moves back over the rest, so the descriptor must
// be seekable. With "ab\r\ncd" and room for 10, six bytes are read, the buffer holds "ab", and the
// position goes back 2 to "cd". A line longer than the buffer arrives in pieces over several
// calls.
bool GlueGets(char* buffer, std::size_t bufferSize, int fd, bool lineFeedOnly) {
    // There must be room for one character and the NUL.
    if (!buffer || bufferSize < 2)
        return false;
    if (!GlueRead(buffer, 1, bufferSize - 1, fd))
        return false;
    std::size_t n = std::size_t(GlueBytesTransfered());
    buffer[n] = '\0';
    // The end of the file answers false, just like a failed read.
    if (n == 0)
        return false;

    std::size_t cut = n, endLength = 0;
    if (!lineFeedOnly) {
        if (const void* cr = std::memchr(buffer, '\r', n)) {
            cut = std::size_t(static_cast<const char*>(cr) - buffer);
            endLength = 1;
            if (cut + 1 < n) {
                if (buffer[cut + 1] == '\n')
                    endLength = 2;
            } else {
                // The CR ended the read: a LF just after it still belongs to this line end.
                char next = 0;
                if (::read(fd, &next, 1) == 1) {
                    // Any other byte starts the next line, so it is given back by stepping back
                    // one.
                    if (next != '\n')
                        ::lseek(fd, -1, SEEK_CUR);
                }
            }
        }
    }
    // Reached with lineFeedOnly set or with no CR in the buffer. In the first case a CR before the
    // LF stays in the text: "ab\r\n" gives "ab\r".
    if (endLength == 0) {
        if (const void* lf = std::memchr(buffer, '\n', n)) {
            cut = std::size_t(static_cast<const char*>(lf) - buffer);
            endLength = 1;
        }
    }
    if (endLength == 0)
        return true; // no line end: the buffer holds all that was read, the position stays
    buffer[cut] = '\0';
    const std::size_t consumed = std::min(cut + endLength, n);
    if (consumed < n)
        ::lseek(fd, -off_t(n - consumed), SEEK_CUR);
    return true;
}

// Counts line ends, not lines: "a\r\nb\nc" gives 2, since the text after the last one is not
// counted. The answer 0 also stands for a failed seek.
int32_t GFileCountTextLines(int fd) {
    if (!GlueSeek(fd, 0))
        return 0;
    constexpr std::size_t kBlock = 8192;
    char block[kBlock];
    int32_t count = 0;
    bool afterCR = false; // a LF that follows a CR (also across blocks) ends the same line
    for (;;) {
        // Reads directly instead of through GlueRead, so the count kept for GlueBytesTransfered
        // stays as it was.
        const ssize_t n = ::read(fd, block, kBlock);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the count like the end of the file, and the number found so far is
        // answered.
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = block[i];
            if (c == '\r') {
                ++count;
                afterCR = true;
            } else {
                if (c == '\n' && !afterCR)
                    ++count;
                afterCR = false;
            }
        }
    }
    // The position ends at the start of the file, not where the caller had left it.
    GlueSeek(fd, 0);
    return count;
}
