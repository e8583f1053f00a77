#include "convert/conversion/ConversionFiles.h"

#include "core/base/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convert {

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

void setReason(QString* reason, const QString& text) {
    if (reason)
        *reason = text;
}

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    return fileRenames().rename(from, to, false);
}

bool copyInto(const QByteArray& from, int out) {
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    // The copy has the mode of the file it copies, not the private one of a fresh temporary file.
    struct stat st {};
    if (::fstat(in, &st) == 0)
        ::fchmod(out, st.st_mode & 07777);
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    return ok && ::fsync(out) == 0;
}

constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// The mode a new file of this user gets: read and write for all, less the user's mask.
mode_t defaultFileMode() {
    // Read where the system shows it: setting the mask to read it would change it for other threads.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return 0666 & ~mode_t(mask);
            }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A name beside `path` that no file has, for keeping the old file aside; empty when none can be made.
QString asideName(const QString& path) {
    const QFileInfo info(path);
    QByteArray pattern =
        encoded(QDir(info.absolutePath())
                    .filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".old-XXXXXX")));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return QString();
    ::close(fd);
    return QFile::decodeName(pattern);
}

// The journal files of a store file that has just been renamed follow it; a journal of another file under
// the new name goes.
void moveJournals(const QString& from, const QString& to) {
    for (const char* suffix : kJournalSuffixes) {
        const QByteArray journal = encoded(from + QLatin1String(suffix));
        const QByteArray target = encoded(to + QLatin1String(suffix));
        if (fileRenames().rename(journal, target, true) != 0 && errno == ENOENT)
            ::unlink(target.constData());
    }
}

// Renames a store file with the journal files beside it, which belong to it: a journal left behind would be
// rolled into whatever file takes the name next.
bool renameWithJournals(const QString& from, const QString& to) {
    if (fileRenames().rename(encoded(from), encoded(to), true) != 0)
        return false;
    moveJournals(from, to);
    return true;
}

void removeWithJournals(const QString& path) {
    ::unlink(encoded(path).constData());
    for (const char* suffix : kJournalSuffixes)
        ::unlink(encoded(path + QLatin1String(suffix)).constData());
}

FileRenames* gRenames = nullptr;

} // namespace

// A rename that never replaces: renameat2's no-replace where the file system has it, else a hard link
// (which fails on an existing name) and the removal of the old name.
int FileRenames::rename(const QByteArray& from, const QByteArray& to, bool replace) {
    if (replace)
        return ::rename(from.constData(), to.constData());
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    if (::link(from.constData(), to.constData()) != 0)
        return -1;
    return ::unlink(from.constData());
}

void setFileRenames(FileRenames* renames) {
    gRenames = renames;
}

FileRenames& fileRenames() {
    static FileRenames system;
    return gRenames ? *gRenames : system;
}

PrivateFolder::PrivateFolder(const QString& near, bool nearIsWritable) {
    QStringList places;
    if (nearIsWritable)
        places << near;
    places << QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    for (const QString& place : places) {
        if (place.isEmpty() || !QDir().mkpath(place))
            continue;
        QByteArray pattern = encoded(QDir(place).filePath(QStringLiteral(".tfconvert-XXXXXX")));
        if (::mkdtemp(pattern.data())) {
            m_path = QFile::decodeName(pattern);
            return;
        }
    }
}

PrivateFolder::~PrivateFolder() {
    if (!m_path.isEmpty() && !QDir(m_path).removeRecursively())
        ConsoleLog(QStringLiteral("%1:%2: the folder %3 could not be removed")
                       .arg(QString::fromLatin1(__FILE__))
                       .arg(__LINE__)
                       .arg(m_path));
}

QString PrivateFolder::makeTemporaryFile(const QString& stem) {
    if (m_path.isEmpty())
        return QString();
    QByteArray pattern = encoded(QDir(m_path).filePath(stem + QStringLiteral("-XXXXXX")));
    if (pattern.size() > 1023)
        return QString();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return QString();
    ::close(fd);
    return QFile::decodeName(pattern);
}

bool syncPath(const QString& path) {
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool replaceStoreFile(const QString& from, const QString& to, QString* reason) {
    const QString folder = QFileInfo(to).absolutePath();
    struct stat st {};
    const bool replacing = ::stat(encoded(to).constData(), &st) == 0;
    ::chmod(encoded(from).constData(), replacing ? (st.st_mode & 07777) : defaultFileMode());
    QString aside;
    if (replacing) {
        aside = asideName(to);
        if (aside.isEmpty() || !renameWithJournals(to, aside)) {
            setReason(reason, errnoText());
            if (!aside.isEmpty())
                ::unlink(encoded(aside).constData());
            return false;
        }
    } else {
        // Journals of no file would be rolled into the new one when it is first opened.
        for (const char* suffix : kJournalSuffixes)
            ::unlink(encoded(to + QLatin1String(suffix)).constData());
    }
    // The name is free and nothing of the old file is left under it before the new file takes it.
    syncPath(folder);
    if (!moveFileDurably(from, to, false, reason)) {
        if (!aside.isEmpty() && !renameWithJournals(aside, to))
            ConsoleLog(QStringLiteral("%1:%2: %3 could not be put back from %4")
                           .arg(QString::fromLatin1(__FILE__))
                           .arg(__LINE__)
                           .arg(to, aside));
        syncPath(folder);
        return false;
    }
    if (!aside.isEmpty()) {
        removeWithJournals(aside);
        syncPath(folder);
    }
    return true;
}

bool moveStoreFileAside(const QString& from, const QString& to, QString* reason) {
    const QString folder = QFileInfo(to).absolutePath();
    syncPath(from);
    if (renameNoReplace(encoded(from), encoded(to)) != 0) {
        setReason(reason, errnoText());
        return false;
    }
    moveJournals(from, to);
    syncPath(folder);
    return true;
}

bool moveFileDurably(const QString& from, const QString& to, bool replace, QString* reason) {
    if (replace)
        return replaceStoreFile(from, to, reason);
    const QByteArray src = encoded(from), dst = encoded(to);
    const QString folder = QFileInfo(to).absolutePath();
    syncPath(from);
    int rc = renameNoReplace(src, dst);
    if (rc != 0 && errno == EXDEV) {
        // Another volume: a copy beside the destination, made whole before it takes the name.
        QByteArray temp = encoded(QDir(folder).filePath(QStringLiteral(".tfmove-XXXXXX")));
        const int out = ::mkostemp(temp.data(), O_CLOEXEC | O_NOFOLLOW);
        if (out < 0) {
            setReason(reason, errnoText());
            return false;
        }
        const bool copied = copyInto(src, out);
        ::close(out);
        rc = copied ? renameNoReplace(temp, dst) : -1;
        if (rc != 0) {
            setReason(reason, errnoText());
            ::unlink(temp.constData());
            return false;
        }
        ::unlink(src.constData());
    } else if (rc != 0) {
        setReason(reason, errnoText());
        return false;
    }
    syncPath(folder);
    return true;
}

} // namespace convert
