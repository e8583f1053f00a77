/*
 * Claims a company file by taking an exclusive flock on a hidden file beside it and writing the
 * holder's name into that file. openTokenLockFile derives the path, lets the constructor try for
 * the lock, and either marks the opener transient or turns the text found in the file into an
 * error. The lock is the claim and the text is only for display. Because close() removes the file
 * by name, both taking and releasing the lock compare the descriptor with what the name points to.
 */
#include "app/base/LockFile.h"

#include "core/base/Exceptions.h"
#include "users/TFSharedFileClient.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxContentsRead = 4096;
constexpr int kMaxHolderShown = 200;

// The holder text as it may be shown: a lock file can hold anything, so keep it short and printable.
QString holderForDisplay(const QString& contents) {
    QString shown;
    for (QChar c : contents) {
        if (shown.size() >= kMaxHolderShown)
            break;
        if (c.isPrint())
            shown.append(c);
    }
    return shown;
}

bool writeAll(int fd, const QByteArray& data) {
    qint64 done = 0;
    while (done < data.size()) {
        // Writes at an explicit offset and goes on after a short write: if 12 of 20 bytes were
        // taken, the next call writes 8 at offset 12.
        const ssize_t n = ::pwrite(fd, data.constData() + done, size_t(data.size() - done), off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

std::unique_ptr<TFExclusiveFileOpener> TFExclusiveFileOpener::openerWithURLCreate(const QString& lockFilePath,
                                                                                  const QString& user) {
    return std::make_unique<TFExclusiveFileOpener>(lockFilePath, user, true);
}

std::unique_ptr<TFExclusiveFileOpener> TFExclusiveFileOpener::openerWithURL(const QString& path,
                                                                            const QString& user) {
    return std::make_unique<TFExclusiveFileOpener>(path, user, false);
}

TFExclusiveFileOpener::TFExclusiveFileOpener(const QString& path, const QString& user, bool create)
    : url_(path), user_(user) {
    const QByteArray native = QFile::encodeName(path);
    if (create) {
        const QByteArray content = (user + QLatin1Char('@') + holderHostName()).toUtf8();
        // A holder that closes removes the file while it still holds the lock; whoever locked the removed
        // file in between must try again on the file that the name now names.
        for (int attempt = 0; attempt < 5 && fileDescriptor_ < 0; ++attempt) {
            // O_CLOEXEC matters for the lock: a started program that inherited the descriptor
            // would keep the lock alive after this process ended. O_NOFOLLOW refuses a symbolic
            // link at the lock's name, and O_NONBLOCK keeps the open from waiting on a special
            // file.
            const int fd =
                ::open(native.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0)
                break;
            // A lock held elsewhere ends the attempts at once; the loop repeats only for a file
            // that was removed or replaced.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                break;
            }
            fileDescriptor_ = fd;
            locked_ = true;
            // Without this test one process could hold the lock on a file that no longer has a
            // name while another creates and locks a new one, and both would believe they own the
            // company file. The descriptor is stored beforehand because the test reads it.
            if (!descriptorNamesPath()) {
                ::close(fd);
                fileDescriptor_ = -1;
                locked_ = false;
            }
        }
        if (fileDescriptor_ >= 0) {
            // Truncated first, so that no longer name of an earlier holder is left behind.
            if (::ftruncate(fileDescriptor_, 0) == 0)
                writeAll(fileDescriptor_, content);
        }
    } else {
        fileDescriptor_ = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fileDescriptor_ < 0)
        close();
}

TFExclusiveFileOpener::~TFExclusiveFileOpener() {
    close();
}

bool TFExclusiveFileOpener::descriptorNamesPath() const {
    struct stat held {};
    struct stat named {};
    if (::fstat(fileDescriptor_, &held) != 0)
        return false;
    if (::lstat(QFile::encodeName(url_).constData(), &named) != 0)
        return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Reads through the path with a descriptor of its own, so it also works on an opener that failed
// to open. Closing that second descriptor leaves the lock in place, since flock belongs to the
// open file description. Bytes that are not valid UTF-8 are read as Latin-1.
QString TFExclusiveFileOpener::contents() const {
    QFile file(url_);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(kMaxContentsRead);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

void TFExclusiveFileOpener::close() {
    if (transient_) {
        // Cleared first, so a repeated call cannot remove a file again. The unlink comes before
        // the descriptor is closed, while the lock still keeps others from claiming this file.
        transient_ = false;
        // Only the holder removes the file, and only while the name still names the file it holds.
        if (locked_ && fileDescriptor_ >= 0 && descriptorNamesPath())
            ::unlink(QFile::encodeName(url_).constData());
    }
    if (fileDescriptor_ >= 0) {
        ::close(fileDescriptor_);
        fileDescriptor_ = -1;
    }
    locked_ = false;
}

QString TFExclusiveFileOpener::lockFilePathFor(const QString& companyFilePath) {
    const QFileInfo info(companyFilePath);
    // "/data/books.co" gives "/data/.books.co.lock".
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

QString TFExclusiveFileOpener::holderHostName() {
    return TFNetworkMonitor::hostName();
}

QString TFExclusiveFileOpener::systemUserFullName() {
    if (const passwd* pw = ::getpwuid(::getuid())) {
        const QString gecos = QString::fromLocal8Bit(pw->pw_gecos ? pw->pw_gecos : "");
        // The field holds comma-separated parts with the name first: "Full Name,Room 5" gives
        // "Full Name".
        const QString full = gecos.section(QLatin1Char(','), 0, 0).trimmed();
        if (!full.isEmpty())
            return full;
        if (pw->pw_name && *pw->pw_name)
            return QString::fromLocal8Bit(pw->pw_name);
    }
    return qEnvironmentVariable("USER");
}

std::unique_ptr<TFExclusiveFileOpener>
TFExclusiveFileOpener::openTokenLockFile(const QString& companyFilePath, const QString& user,
                                         TFError* error) {
    if (error)
        *error = TFError{};
    auto opener = openerWithURLCreate(lockFilePathFor(companyFilePath), user);
    if (opener->isOpen()) {
        opener->setTransient(true);
        return opener;
    }
    if (!error)
        return nullptr;
    // The failed opener has no descriptor but still knows its path. An empty or unreadable file
    // leads to the general message without a holder.
    const QString holder = opener->contents();
    if (!holder.isEmpty() && holder.contains(QStringLiteral("Tallyfold Server"))) {
        *error = TFError::errorWithDescription(QStringLiteral("FileInUseByServerError"),
                                               QStringLiteral("FileInUseServerRecovery"));
    } else if (!holder.isEmpty()) {
        *error = TFError::errorWithDescription(QStringLiteral("FileInUseByError"),
                                               QStringLiteral("FileInUseRecovery"));
        // The description is a format with one place for the holder.
        const QString key = QString::fromLatin1(kNSLocalizedDescriptionKey);
        error->userInfo.insert(key, error->userInfo.value(key).toString().arg(holderForDisplay(holder)));
    } else {
        *error = TFError::errorWithDescription(QStringLiteral("FileInUseError"),
                                               QStringLiteral("FileInUseRecovery"));
    }
    return nullptr;
}
