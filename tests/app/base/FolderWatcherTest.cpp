/*
 * Checks the watcher that reports changes to files and folders through kernel events. A test
 * builds a kQueueWatcher on paths in a temporary directory, registers an observer for its notices,
 * changes the files and then runs the event loop until the notices arrive. The observer copies
 * what it needs from each event into a list that the test compares. Notices need a running event
 * loop to arrive, so a change must be followed by waitFor before the list is read.
 */
#include "app/base/FolderWatcher.h"
#include "core/base/NotificationBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

// Copies of the event's fields, so they can be checked after the notice that carried the event is
// gone.
struct Seen {
    QString path;
    uint32_t fflags;
    int ident;
};

class FolderWatcher : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override {
        // The observer's callback uses the fixture, so it is removed before the fixture is
        // destroyed. Zero means that no observer was registered.
        if (token)
            NotificationCenter::defaultCenter().removeObserver(token);
    }
    // Creates a file of one byte, or a folder, and returns its full path. The name may lead into a
    // subfolder, which must exist already.
    QString make(const QString& name, bool folder = false) {
        const QString path = dir.filePath(name);
        if (folder) {
            QDir().mkpath(path);
        } else {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
        return path;
    }
    void observe(kQueueWatcher& watcher) {
        token = NotificationCenter::defaultCenter().addObserver(
            kQueueWatcherFolderChanged,
            [this](const TFNotice& n) {
                const auto* e = n.value(kQueueWatcherEventKey).pointerAs<WatcherEvent>();
                seen.push_back({e->udata, e->fflags, e->ident});
            },
            &watcher);
    }
    // Runs the event loop until count notices arrived or the time passed, then a little longer to
    // catch notices that should not come.
    void waitFor(std::size_t count, int msecs = 5000) {
        QDeadlineTimer deadline(msecs);
        // Ends early once enough notices are in, so the long limit costs time only when something
        // is missing.
        while (seen.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // This part runs every time. Without it a check for exactly one notice could pass before a
        // surplus second one arrives.
        QDeadlineTimer settle(200);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QTemporaryDir dir;
    std::vector<Seen> seen;
    NotificationCenter::Token token = 0;
};

TEST_F(FolderWatcher, WatchesTheFirstTenUpToTheFirstMissingItem) {
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << make(QStringLiteral("f%1").arg(i));
    // Twelve existing files are given, and ten are watched.
    EXPECT_EQ(kQueueWatcher(twelve).fdToPathDict().size(), 10);

    QStringList five = twelve.mid(0, 5);
    // The list ends at the first path that can't be opened: items 3 and 4 exist but are not
    // watched, because item 2 is missing.
    five[2] = dir.filePath(QStringLiteral("missing"));
    const kQueueWatcher watcher(five);
    QStringList watched = watcher.fdToPathDict().values();
    // The values come out by descriptor key, which need not be the order of the paths.
    watched.sort();
    EXPECT_EQ(watched, (QStringList{twelve[0], twelve[1]}));
}

TEST_F(FolderWatcher, ReportsWritingDeletingAndRenaming) {
    const QString file = make(QStringLiteral("Acme.tf2012"));
    const QString gone = make(QStringLiteral("Old.tf2012"));
    const QString folder = make(QStringLiteral("Import"), true);
    // The watcher has to exist before the changes, since it reports only what happens after it
    // opened the paths.
    auto watcher = kQueueWatcher::kQueueWatcherWithURLs({file, gone, folder});
    observe(*watcher);

    {
        // Leaving the block closes the file, which writes the buffered bytes to disk; until then
        // there may be nothing to notice.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more");
    }
    waitFor(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, file);
    // Appending both writes and lengthens the file, and both flags arrive in a single notice.
    EXPECT_EQ(seen[0].fflags & (NOTE_WRITE | NOTE_EXTEND), NOTE_WRITE | NOTE_EXTEND);
    // The event's ident is the watched descriptor, and the dictionary uses that number as text for
    // its key.
    EXPECT_EQ(watcher->fdToPathDict().value(QString::number(seen[0].ident)), file);

    seen.clear();
    ASSERT_TRUE(QFile::remove(gone));
    waitFor(1);
    // Deleting can cause further notices first, such as one for changed attributes, so only the
    // last one is checked.
    ASSERT_GE(seen.size(), 1u);
    EXPECT_EQ(seen.back().path, gone);
    EXPECT_TRUE(seen.back().fflags & NOTE_DELETE);

    // A renamed folder: one notice, naming the path that was watched.
    seen.clear();
    ASSERT_TRUE(QDir().rename(folder, dir.filePath(QStringLiteral("Imported"))));
    waitFor(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, folder);
    EXPECT_EQ(seen[0].fflags, uint32_t(NOTE_RENAME));

    // Still watched under its new name.
    seen.clear();
    // A new entry in a folder counts as writing to the folder. The notice still carries the old
    // path, because the descriptor follows the folder while the stored path stays as given.
    make(QStringLiteral("Imported/new.iif"));
    waitFor(1);
    ASSERT_GE(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, folder);
    EXPECT_TRUE(seen[0].fflags & NOTE_WRITE);
}

TEST_F(FolderWatcher, StopsAtOnceWhenDone) {
    const QString file = make(QStringLiteral("Acme.tf2012"));
    kQueueWatcher watcher({file});
    observe(watcher);
    const int fd = watcher.fdToPathDict().keys().value(0).toInt();
    ASSERT_GE(::fcntl(fd, F_GETFD), 0);
    watcher.setDone(true);
    // fcntl fails on a closed descriptor. This is checked before the file is opened again, as that
    // could reuse the same number.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the watched descriptor is closed";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more");
    }
    // No notice should come, so this waits the full half second and the settling time.
    waitFor(1, 500);
    EXPECT_TRUE(seen.empty());
}

TEST(FolderWatcherLog, DescribesAnEventReadably) {
    // Filter and flags are not set here, so the text shows the event's default values. The
    // hexadecimal sums are 0x01 | 0x20 = 0x21 in both fields.
    WatcherEvent e;
    e.ident = 7;
    e.fflags = NOTE_DELETE | NOTE_RENAME;
    e.udata = QStringLiteral("/data/Acme");
    EXPECT_EQ(
        kQueueWatcher::describeEvent(e),
        QStringLiteral("\tident=7, filter=EVFILT_VNODE, flags=0x0021 (EV_ADD | EV_CLEAR), "
                       "fflags=0x00000021 (NOTE_DELETE | NOTE_RENAME)\n\tdata = 0, udata = /data/Acme\n"));
    // With no flag set the bracketed list of names is left out, and a filter without a known name
    // is printed as unknown.
    e.flags = 0;
    e.filter = -9;
    EXPECT_TRUE(kQueueWatcher::describeEvent(e).startsWith(
        QStringLiteral("\tident=7, filter=EVFILT_UNKNOWN, flags=0x0000, fflags=")));
}

} // namespace
