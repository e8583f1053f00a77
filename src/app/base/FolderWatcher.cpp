/*
 * Watches files and folders through QFileSystemWatcher and reports what happened to them as
 * kqueue-style events. Qt only says that a path changed, so an open descriptor and the last stat
 * result are kept for each item, and the kind of change is worked out by comparing them with the
 * present state. A signal runs through changed(), which classifies it, follows a renamed item and
 * posts the notice. Stopping drops the Qt watcher first and then closes the descriptors.
 */
#include "app/base/FolderWatcher.h"

#include "core/base/NotificationBus.h"

#include "core/base/DebugLog.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Where an open item is now, from the kernel's view of the descriptor; empty when it is gone.
QString currentPathOf(int fd) {
    char buf[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buf, sizeof buf - 1);
    if (n <= 0)
        return QString();
    // readlink does not end its result with a NUL, so the text is built from the returned length.
    return QFile::decodeName(QByteArray(buf, int(n)));
}

QString joinNames(uint32_t bits, std::initializer_list<std::pair<uint32_t, const char*>> names) {
    QString out;
    for (const auto& [bit, name] : names) {
        if (!(bits & bit))
            continue;
        if (!out.isEmpty())
            out += QStringLiteral(" | ");
        out += QLatin1String(name);
    }
    return out;
}

} // namespace

std::unique_ptr<kQueueWatcher> kQueueWatcher::kQueueWatcherWithURLs(const QStringList& paths) {
    return std::make_unique<kQueueWatcher>(paths);
}

kQueueWatcher::kQueueWatcher(const QStringList& paths) : watcher_(std::make_unique<QFileSystemWatcher>()) {
    fdToPathDict_.reserve(kMaxWatched);
    for (const QString& path : paths.mid(0, kMaxWatched)) {
        // A descriptor for watching only: no read or write access.
        const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
        // Descriptor 0 is treated like a failed open and is closed again. The first failure ends
        // the loop, so of three paths whose second is missing only the first is watched.
        if (fd < 1) {
            if (fd == 0)
                ::close(fd);
            break;
        }
        Item item{fd, path, path, {}, false};
        if (::fstat(fd, &item.last) != 0 || !watcher_->addPath(path)) {
            ::close(fd);
            break;
        }
        item.isFolder = S_ISDIR(item.last.st_mode);
        fdToPathDict_.insert(QString::number(fd), path);
        items_.push_back(item);
        watchParentOf(item);
    }
    connect(watcher_.get(), &QFileSystemWatcher::fileChanged, this,
            [this](const QString& p) { changed(p, false); });
    connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& p) { changed(p, true); });
}

kQueueWatcher::~kQueueWatcher() {
    stop();
}

void kQueueWatcher::setDone(bool done) {
    done_ = done;
    if (done)
        stop();
}

void kQueueWatcher::stop() {
    if (watcher_) {
        // The signals are cut before the watcher goes, so no change can arrive for descriptors
        // that are about to be closed. A second call finds no watcher and no items and does
        // nothing.
        watcher_->disconnect(this);
        watcher_.reset();
    }
    for (const Item& item : items_)
        ::close(item.fd);
    items_.clear();
}

void kQueueWatcher::watchParentOf(const Item& item) {
    // The system's folder watch does not report the renaming of the folder itself; its parent sees it.
    if (item.isFolder && watcher_)
        watcher_->addPath(QFileInfo(item.currentPath).absolutePath());
}

void kQueueWatcher::follow(Item& item) {
    // Go on watching the item under its new name, as its descriptor does.
    const QString moved = currentPathOf(item.fd);
    if (moved.isEmpty() || !watcher_)
        return;
    watcher_->removePath(item.currentPath);
    if (watcher_->addPath(moved)) {
        item.currentPath = moved;
        watchParentOf(item);
    }
}

// Compares against item.last without updating it; the caller stores the new state. Growth from 100
// to 150 bytes gives NOTE_EXTEND | NOTE_WRITE (0x06), shrinking back gives NOTE_WRITE (0x02). A
// new hard link gives NOTE_LINK alone, because the changed ctime counts as NOTE_ATTRIB only when
// nothing else explains it. A folder signal counts at least as a write.
uint32_t kQueueWatcher::selfChange(Item& item, const struct stat& now, bool isDirectory) const {
    uint32_t fflags = 0;
    if (now.st_size > item.last.st_size)
        fflags |= NOTE_EXTEND | NOTE_WRITE;
    else if (now.st_size != item.last.st_size || !sameTime(now.st_mtim, item.last.st_mtim) || isDirectory)
        fflags |= NOTE_WRITE;
    if (now.st_nlink != item.last.st_nlink)
        fflags |= NOTE_LINK;
    if (now.st_mode != item.last.st_mode || now.st_uid != item.last.st_uid ||
        now.st_gid != item.last.st_gid || (!fflags && !sameTime(now.st_ctim, item.last.st_ctim)))
        fflags |= NOTE_ATTRIB;
    return fflags;
}

void kQueueWatcher::changed(const QString& path, bool isDirectory) {
    // Goes by index and tests size and done_ again on each turn, because an observer may call
    // setDone(true) during the delivery, which empties items_. For the same reason item must not
    // be used after the post.
    for (std::size_t i = 0; i < items_.size() && !done_; ++i) {
        Item& item = items_[i];
        const bool self = item.currentPath == path;
        const bool parent = item.isFolder && QFileInfo(item.currentPath).absolutePath() == path;
        if (!self && !parent)
            continue;
        struct stat now {};
        if (::fstat(item.fd, &now) != 0)
            continue;
        struct stat named {};
        // The descriptor stays with the item while the name may move on, so comparing the two
        // tells a rename from a change in place. lstat keeps a symbolic link at that name from
        // being followed.
        const bool nameStillNamesIt =
            ::lstat(QFile::encodeName(item.currentPath).constData(), &named) == 0 && sameFile(named, now);
        uint32_t fflags = 0;
        if (now.st_nlink == 0) {
            // Reported by the item's own watch; the parent's change adds nothing.
            if (self)
                fflags = NOTE_DELETE;
        } else if (!nameStillNamesIt) {
            fflags = NOTE_RENAME;
        } else if (self) {
            fflags = selfChange(item, now, isDirectory);
            if (!fflags)
                fflags = NOTE_ATTRIB;
        }
        // A parent's signal for a folder that still has its name ends here, before item.last is
        // updated, so the folder's own signal can still see the difference.
        if (!fflags)
            continue;
        item.last = now;
        // Following updates currentPath, so a further signal for the same rename finds the name in
        // order and does not report it again.
        if (fflags & NOTE_RENAME)
            follow(item);
        WatcherEvent event;
        event.ident = item.fd;
        event.fflags = fflags;
        event.udata = item.path;
        // An observer may stop or even destroy the watcher during the delivery.
        const QPointer<kQueueWatcher> alive(this);
        NotificationCenter::defaultCenter().post(
            TFNotice{kQueueWatcherFolderChanged.toString(), NoticeValue::pointer(this),
                     NoticeInfo{{kQueueWatcherEventKey.toString(), NoticeValue::pointer(&event)}}});
        if (!alive)
            return;
    }
}

QString kQueueWatcher::describeEvent(const WatcherEvent& event) {
    const char* filter = "EVFILT_UNKNOWN";
    switch (event.filter) {
    case -1:
        filter = "EVFILT_READ";
        break;
    case -2:
        filter = "EVFILT_WRITE";
        break;
    case -3:
        filter = "EVFILT_AIO";
        break;
    case -4:
        filter = "EVFILT_VNODE";
        break;
    case -5:
        filter = "EVFILT_PROC";
        break;
    case -6:
        filter = "EVFILT_SIGNAL";
        break;
    case -7:
        filter = "EVFILT_TIMER";
        break;
    case -8:
        filter = "EVFILT_MACHPORT";
        break;
    default:
        break;
    }
    QString line = QStringLiteral("\tident=%1, filter=%2,").arg(event.ident).arg(QLatin1String(filter));
    if (event.flags) {
        const QString names = joinNames(event.flags, {{EV_EOF, "EV_EOF"},
                                                      {EV_ERROR, "EV_ERROR"},
                                                      {EV_ADD, "EV_ADD"},
                                                      {EV_DELETE, "EV_DELETE"},
                                                      {EV_ENABLE, "EV_ENABLE"},
                                                      {EV_DISABLE, "EV_DISABLE"},
                                                      {EV_ONESHOT, "EV_ONESHOT"},
                                                      {EV_CLEAR, "EV_CLEAR"}});
        line += QStringLiteral(" flags=0x%1 (%2), ").arg(event.flags, 4, 16, QLatin1Char('0')).arg(names);
    } else {
        line += QStringLiteral(" flags=0x0000, ");
    }
    // The names come out in the order of this table: fflags 0x06 is written as "fflags=0x00000006
    // (NOTE_WRITE | NOTE_EXTEND)". Bits without an entry show only in the number.
    const QString notes = joinNames(event.fflags, {{NOTE_DELETE, "NOTE_DELETE"},
                                                   {NOTE_WRITE, "NOTE_WRITE"},
                                                   {NOTE_EXTEND, "NOTE_EXTEND"},
                                                   {NOTE_ATTRIB, "NOTE_ATTRIB"},
                                                   {NOTE_LINK, "NOTE_LINK"},
                                                   {NOTE_RENAME, "NOTE_RENAME"},
                                                   {NOTE_REVOKE, "NOTE_REVOKE"}});
    line += QStringLiteral("fflags=0x%1 (%2)\n").arg(event.fflags, 8, 16, QLatin1Char('0')).arg(notes);
    // The path is filled in last, so a "%1" inside it is not taken for a place to fill.
    line += QStringLiteral("\tdata = %1, udata = %2\n").arg(qint64(event.data)).arg(event.udata);
    return line;
}

void kQueueWatcher::logEvent(const WatcherEvent& event) {
    ConsoleLog(describeEvent(event));
}
