#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <vector>

// Name of the notice posted for each change; its object is the watcher.
inline constexpr QStringView kQueueWatcherFolderChanged = u"kQueueWatcherFolderChanged";
// Key of the notice's user information: a pointer to the WatcherEvent, valid only during the delivery.
inline constexpr QStringView kQueueWatcherEventKey = u"kevp";

// Conditions of a change (in fflags).
enum : uint32_t {
    NOTE_DELETE = 0x01,
    NOTE_WRITE = 0x02,
    NOTE_EXTEND = 0x04,
    NOTE_ATTRIB = 0x08,
    NOTE_LINK = 0x10,
    NOTE_RENAME = 0x20,
    NOTE_REVOKE = 0x40,
};
// Registration flags (in flags).
enum : uint16_t {
    EV_ADD = 0x0001,
    EV_DELETE = 0x0002,
    EV_ENABLE = 0x0004,
    EV_DISABLE = 0x0008,
    EV_ONESHOT = 0x0010,
    EV_CLEAR = 0x0020,
    EV_ERROR = 0x4000,
    EV_EOF = 0x8000,
};
inline constexpr int16_t EVFILT_VNODE = -4;

// One change of a watched item.
struct WatcherEvent {
    int ident = -1; // the descriptor of the watched item
    int16_t filter = EVFILT_VNODE;
    uint16_t flags = EV_ADD | EV_CLEAR;
    uint32_t fflags = 0; // NOTE_ conditions
    intptr_t data = 0;
    QString udata; // the watched path, as it was when watching began
};

// Watches up to ten files or folders and posts "kQueueWatcherFolderChanged" on the main thread for each
// change, the deletion or renaming of a watched item included. Runs on the main thread's event loop.
class kQueueWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWatched = 10;

    static std::unique_ptr<kQueueWatcher> kQueueWatcherWithURLs(const QStringList& paths);
    // Watches the first ten paths, in order, up to the first that cannot be opened.
    explicit kQueueWatcher(const QStringList& paths);
    ~kQueueWatcher() override;

    bool done() const { return done_; }
    // Setting it stops the watching at once and closes every watched descriptor.
    void setDone(bool done);

    // Descriptor text -> watched path.
    const QHash<QString, QString>& fdToPathDict() const { return fdToPathDict_; }

    // One event in readable form, as logEvent writes it.
    static QString describeEvent(const WatcherEvent& event);
    static void logEvent(const WatcherEvent& event);

private:
    struct Item {
        int fd;
        QString path;        // as recorded at start
        QString currentPath; // where the item is now (follows a rename)
        struct stat last;
        bool isFolder;
    };

    void changed(const QString& path, bool isDirectory);
    // Conditions of a change of the item itself; 0 when nothing can be seen.
    uint32_t selfChange(Item& item, const struct stat& now, bool isDirectory) const;
    void follow(Item& item);
    void watchParentOf(const Item& item);
    void stop();

    std::unique_ptr<QFileSystemWatcher> watcher_;
    std::vector<Item> items_;
    QHash<QString, QString> fdToPathDict_;
    bool done_ = false;
};
