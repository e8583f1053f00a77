/*
 * Turns a folder type into a path, the path into a file URL, and makes the folder when it is
 * missing and the caller asked for that. The standard folders come from Qt, while the temporary
 * folder goes through its own checks of type, owner and mode. Working folders are then made inside
 * that temporary folder. Nothing is cached, so each request looks at the disk again, and a failure
 * reaches the caller as an empty URL, an empty string or false.
 */
#include "core/base/Folders.h"

#include "core/base/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t kPrivateFolderMode = 0700;

QUrl folderURL(const QString& path) {
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

// The user's private folder inside the system's temporary folder. It must be a real folder (not a link),
// owned by this user and closed to everyone else; a folder of ours with looser modes is closed first.
QString userTemporaryFolder(bool create) {
    // The user number keeps users who share one temporary folder apart: user 1000 gets
    // "tallyfold-1000".
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("tallyfold-%1").arg(::getuid()));
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the entry itself, so a link fails the folder test below even when it points
    // at a real folder. Only a missing entry leads to mkdir; any other error gives up.
    if (::lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT || !create || ::mkdir(native.constData(), kPrivateFolderMode) != 0)
            return QString();
        // The failed call left no usable data in st, so the new entry is read again and passes
        // through the same tests as an old one.
        if (::lstat(native.constData(), &st) != 0)
            return QString();
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return QString();
    // Ownership is settled first, so chmod only touches a folder of this user. Mode 0755 & 077
    // leaves 055, so it is closed to 0700; 0700 & 077 is 0 and needs no change.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), kPrivateFolderMode) != 0)
        return QString();
    return path;
}

QString standardFolderPath(uint32_t folderType) {
    switch (folderType) {
    case kPreferencesFolderType:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    case kDocumentsFolderType:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case kApplicationSupportFolderType:
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case kCurrentUserFolderType:
        return QDir::homePath();
    case kTrashFolderType: {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("Trash"));
    }
    default:
        return QString();
    }
}
} // namespace

namespace FolderURL {

QUrl fileURLForFindFolder(int16_t domain, uint32_t folderType, bool createFolder) {
    if (domain != kUserDomain)
        return QUrl();
    // The temporary type has to branch off here, because standardFolderPath has no case for it and
    // would answer an empty path.
    if (folderType == kTemporaryFolderType)
        return folderURL(userTemporaryFolder(createFolder));
    const QString path = standardFolderPath(folderType);
    if (path.isEmpty())
        return QUrl();
    const QFileInfo info(path);
    if (info.isDir())
        return folderURL(path);
    // Something that exists here is not a folder, so it is left alone and the answer is empty.
    if (!createFolder || info.exists())
        return QUrl();
    return CreateDirectoryFullPath(path) ? folderURL(path) : QUrl();
}

// Like the wrappers below, this passes true, so merely asking for the folder can create it.
QUrl fileURLForUserPreferencesFolder() {
    return fileURLForFindFolder(kUserDomain, kPreferencesFolderType, true);
}

QUrl fileURLForUserDocumentsFolder() {
    return fileURLForFindFolder(kUserDomain, kDocumentsFolderType, true);
}

QUrl fileURLForUserApplicationSupportFolder() {
    return fileURLForFindFolder(kUserDomain, kApplicationSupportFolderType, true);
}

QUrl fileURLForUserTemporaryFolder() {
    return fileURLForFindFolder(kUserDomain, kTemporaryFolderType, true);
}

QUrl fileURLForUserHomeFolder() {
    return fileURLForFindFolder(kUserDomain, kCurrentUserFolderType, true);
}

QUrl fileURLForTrashFolder() {
    return fileURLForFindFolder(kUserDomain, kTrashFolderType, true);
}

bool fileExists(const QUrl& url) {
    return url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
}

} // namespace FolderURL

bool CreateDirectoryFullPath(const QString& path) {
    const QFileInfo whole(path);
    if (whole.exists())
        return whole.isDir();

    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // For "/a/b" the loop tries "/a" and then "/a/b". A relative path starts empty, so it is
    // resolved against the working directory.
    QString partial = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString& component : components) {
        if (!partial.isEmpty() && !partial.endsWith(QLatin1Char('/')))
            partial += QLatin1Char('/');
        partial += component;
        const QByteArray native = QFile::encodeName(partial);
        struct stat st {};
        // stat follows links, so a link to a folder is accepted as a step on the way.
        if (::stat(native.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        if (::mkdir(native.constData(), kPrivateFolderMode) != 0) {
            // Someone else may have made it in between; it still has to be a folder.
            if (errno != EEXIST || ::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return false;
        }
    }
    return true;
}

QString MakeNewUniqueSubDirectory(const QString& parent) {
    const QString templatePath = QDir(parent).filePath(QStringLiteral("tf-XXXXXX"));
    QByteArray native = QFile::encodeName(templatePath);
    // mkdtemp makes the folder atomically, with mode 0700, under a name nobody else holds.
    if (parent.isEmpty() || !::mkdtemp(native.data())) {
        ConsoleLog(QStringLiteral("Couldn't create %1").arg(templatePath));
        return QString();
    }
    // mkdtemp wrote the real name over the X's in native; templatePath still holds the pattern,
    // which is why the log shows that.
    return QFile::decodeName(native);
}

QString MakeNewTemporaryDirectory() {
    const QUrl folder = FolderURL::fileURLForUserTemporaryFolder();
    if (folder.isEmpty()) {
        ConsoleLog(QStringLiteral("Couldn't create %1")
                       .arg(QDir(QDir::tempPath()).filePath(QStringLiteral("tallyfold-%1").arg(::getuid()))));
        return QString();
    }
    return MakeNewUniqueSubDirectory(folder.toLocalFile());
}
