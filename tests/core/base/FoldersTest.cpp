/*
 * Checks the folder helpers against the real file system, reading permission bits back because
 * privacy is part of the result. The fixture gives each test a fresh scratch folder, points TMPDIR
 * into it and collects console text in a list, so the user's temporary folder starts out absent
 * and messages can be counted. TMPDIR and the console sink belong to the whole process, so SetUp
 * keeps the earlier values and TearDown puts them back.
 */
#include "core/base/Folders.h"

#include "core/base/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Uses lstat, so a symbolic link reports on itself and not on its target. A path that can't be
// read gives 0, which can't be mistaken for the 0700 or 0755 the tests expect.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The QFile closes when it goes out of scope, so the empty file is on disk by the time the caller
// sees true.
bool touch(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// Points the system's temporary folder into a scratch folder (the standard folders are the test mode's).
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("TMPDIR");
        // dir was constructed before this line, so the scratch folder itself still lies in the
        // earlier temporary folder. Only what is asked for from here on lands in its "tmp"
        // subfolder.
        qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
        QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
        // The sink captures this fixture, so it must be replaced before the fixture is destroyed;
        // TearDown does that.
        previousSink = SetConsoleSink([this](const QString& s) { console << s; });
    }
    void TearDown() override {
        if (saved.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved);
        SetConsoleSink(previousSink);
    }
    // For user id 1000 this is "tmp/tallyfold-1000" in the scratch folder, the name the helpers
    // must arrive at by themselves.
    QString userTemp() const { return dir.filePath(QStringLiteral("tmp/tallyfold-%1").arg(::getuid())); }

    QTemporaryDir dir;
    QByteArray saved;
    ConsoleSink previousSink;
    QStringList console;
};
} // namespace

TEST_F(FoldersTest, CreateDirectoryFullPathMakesPrivateFoldersAndStopsAtFiles) {
    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    EXPECT_TRUE(CreateDirectoryFullPath(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // The folders made on the way must be as private as the last one, so both ends of the chain
    // are checked.
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(modeOf(deep), 0700u);

    // 0755 differs from the 0700 of a new folder, so a helper that reset the mode of an existing
    // folder would show up below.
    ASSERT_EQ(::chmod(QFile::encodeName(deep).constData(), 0755), 0);
    EXPECT_TRUE(CreateDirectoryFullPath(deep)); // an existing folder: true and unchanged
    EXPECT_EQ(modeOf(deep), 0755u);
    // Doubled and trailing slashes must not count as empty folder names.
    EXPECT_TRUE(CreateDirectoryFullPath(deep + QStringLiteral("//d/")));

    const QString file = dir.filePath(QStringLiteral("file"));
    ASSERT_TRUE(touch(file));
    // A plain file blocks the path both as its last part and as a parent.
    EXPECT_FALSE(CreateDirectoryFullPath(file));
    EXPECT_FALSE(CreateDirectoryFullPath(file + QStringLiteral("/under")));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("/under")));
}

TEST_F(FoldersTest, TemporaryDirectoriesAreNewPrivateAndInsideTheUsersFolder) {
    const QString first = MakeNewTemporaryDirectory();
    const QString second = MakeNewTemporaryDirectory();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    // absolutePath() drops the last part of the name, so this compares the parent of the new
    // folder with the user's folder.
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(userTemp()).absoluteFilePath());
    EXPECT_EQ(modeOf(first), 0700u);
    EXPECT_EQ(modeOf(userTemp()), 0700u);

    // Our own folder left open to others is closed again before use.
    ASSERT_EQ(::chmod(QFile::encodeName(userTemp()).constData(), 0777), 0);
    EXPECT_EQ(FolderURL::fileURLForUserTemporaryFolder(), QUrl::fromLocalFile(userTemp()));
    EXPECT_EQ(modeOf(userTemp()), 0700u);
}

TEST_F(FoldersTest, AFolderThatCannotBeMadeIsAnErrorNotTheParent) {
    const QString file = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(touch(file));
    EXPECT_TRUE(MakeNewUniqueSubDirectory(file).isEmpty());
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].startsWith(QStringLiteral("Couldn't create ") + file));

    // Something other than our own folder where the user's temporary folder belongs is refused.
    ASSERT_TRUE(QDir().rmdir(userTemp()) || !QFileInfo::exists(userTemp()));
    // The link leads to a real folder of the same user, so a check that followed it would accept
    // it. The name has to be free first, hence the rmdir above.
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(), QFile::encodeName(userTemp()).constData()),
              0);
    EXPECT_TRUE(FolderURL::fileURLForUserTemporaryFolder().isEmpty());
    EXPECT_TRUE(MakeNewTemporaryDirectory().isEmpty());
    // The list still holds the message from the plain file, so the two refused calls together
    // added just one.
    EXPECT_EQ(console.size(), 2);
}

TEST_F(FoldersTest, StandardFoldersMapToTheUsersFolders) {
    // Expected values come from QStandardPaths at run time, so the test holds wherever the
    // standard folders happen to be.
    auto location = [](QStandardPaths::StandardLocation l) {
        return QUrl::fromLocalFile(QStandardPaths::writableLocation(l));
    };
    EXPECT_EQ(FolderURL::fileURLForUserApplicationSupportFolder(),
              location(QStandardPaths::GenericDataLocation));
    EXPECT_EQ(FolderURL::fileURLForUserPreferencesFolder(), location(QStandardPaths::GenericConfigLocation));
    EXPECT_EQ(FolderURL::fileURLForUserHomeFolder(), QUrl::fromLocalFile(QDir::homePath()));

    // A missing folder is made (private) only when asked.
    const QString trash = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                              .filePath(QStringLiteral("Trash"));
    ::rmdir(QFile::encodeName(trash).constData());
    // rmdir removes only an empty folder, so a trash folder with contents stays and this part is
    // skipped. The call that must not create comes first, as the next one makes the folder.
    if (!QFileInfo::exists(trash)) {
        EXPECT_TRUE(FolderURL::fileURLForFindFolder(kUserDomain, kTrashFolderType, false).isEmpty());
        EXPECT_EQ(FolderURL::fileURLForTrashFolder(), QUrl::fromLocalFile(trash));
        EXPECT_EQ(modeOf(trash), 0700u);
    }

    // An unknown folder type or domain gives an empty URL even though creating is allowed.
    EXPECT_TRUE(FolderURL::fileURLForFindFolder(kUserDomain, FolderType("xxxx"), true).isEmpty());
    EXPECT_TRUE(FolderURL::fileURLForFindFolder(-32765, kDocumentsFolderType, true).isEmpty());
}

TEST_F(FoldersTest, FileExistsOnlyForFileURLs) {
    const QString file = dir.filePath(QStringLiteral("here.txt"));
    ASSERT_TRUE(touch(file));
    EXPECT_TRUE(FolderURL::fileExists(QUrl::fromLocalFile(file)));
    EXPECT_TRUE(FolderURL::fileExists(QUrl::fromLocalFile(dir.path())));
    EXPECT_FALSE(FolderURL::fileExists(QUrl::fromLocalFile(file + QStringLiteral(".gone"))));
    // Only the scheme changes and the path still names an existing file, so the refusal must come
    // from the scheme.
    QUrl http = QUrl::fromLocalFile(file);
    http.setScheme(QStringLiteral("http"));
    EXPECT_FALSE(FolderURL::fileExists(http));
    EXPECT_FALSE(FolderURL::fileExists(QUrl()));
}
