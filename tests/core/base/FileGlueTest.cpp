/*
 * Checks the file layer against real files in a temporary folder: paths, reading lines, positions,
 * locks, location records and type tags. Most tests write a small file, open it through the layer
 * and compare the result, the position or the error code; the layer's failures are also looked up
 * in the log and in the scripted alerts. The fixture's process-end hook throws, so a call that
 * would end the program can be tested as well. Sinks and hooks are process-wide and are put back
 * after each test.
 */
#include "core/base/FileGlue.h"
#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/ErrorHandler.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries the exit status from the process-end hook to the catch block of the test.
struct ProcessEnded {
    int status;
};

// Each test works in a fresh folder, logs there, answers alerts from a script and survives a fatal error.
class FileGlueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        DebugSetLogsFolder(dir.filePath(QStringLiteral("Logs")));
        previousSink = SetConsoleSink([](const QString&) {});
        previousHook = SetProcessEndHook([](ProcessEnd, int status) { throw ProcessEnded{status}; });
    }
    void TearDown() override {
        DebugSetLogsFolder(QString());
        SetConsoleSink(previousSink);
        SetProcessEndHook(previousHook);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Replaces any earlier content and returns the full path. The file is closed on return, so the
    // bytes are there when a test opens it through another descriptor.
    QString write(const char* name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QByteArray read(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString log() const {
        return QString::fromUtf8(read(dir.filePath(QStringLiteral("Logs/Tallyfold.log"))));
    }
    // The text of the latest alert, or a null string if none was shown, so a missing warning fails
    // the comparison instead of reading past the list.
    QString warningShown() const {
        return alerts.shown.isEmpty() ? QString() : alerts.shown.last().informativeText;
    }

    QTemporaryDir dir;
    ScriptedAlertPresenter alerts;
    // Must follow alerts, whose address it holds, so that it is destroyed first.
    ScopedAlertPresenter scoped{&alerts};
    ConsoleSink previousSink;
    ProcessEndHook previousHook;
};

// Closes a descriptor at the end of a test.
struct Fd {
    // Negative means nothing to close. A test that closes the descriptor itself must set this to
    // -1, or the destructor would close the number again, perhaps after another file has been
    // given it.
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

TEST_F(FileGlueTest, PathOperations) {
    GlueFSSpec fileSpec(QStringLiteral("/data/Reports/Report.slk"));
    // Replaces the extension that is there; a null one takes it away together with its dot.
    fileSpec.SetExtension(QStringLiteral("txt"));
    EXPECT_EQ(fileSpec.path(), QStringLiteral("/data/Reports/Report.txt"));
    fileSpec.SetExtension(QString());
    EXPECT_EQ(fileSpec.path(), QStringLiteral("/data/Reports/Report"));
    // The classic name swaps colon and slash, since each is the separator in the other system: a:b
    // here is a/b there.
    fileSpec.SetName(QStringLiteral("a:b"));
    EXPECT_EQ(fileSpec.GetName(), QStringLiteral("a:b"));
    EXPECT_EQ(fileSpec.GetHFSUniName(), QStringLiteral("a/b"));
    EXPECT_EQ(fileSpec.GetParentDirectory(), QUrl::fromLocalFile(QStringLiteral("/data/Reports")));
    // Goes one level down from the name just set, so a:b is now a folder in the path.
    fileSpec.AppendName(QStringLiteral("c"));
    EXPECT_EQ(fileSpec.path(), QStringLiteral("/data/Reports/a:b/c"));

    // A leading dot begins the name and not an extension, so .bak is added instead of replacing
    // .profile.
    GlueFSSpec hidden(QStringLiteral("/home/u/.profile"));
    hidden.SetExtension(QStringLiteral("bak"));
    EXPECT_EQ(hidden.path(), QStringLiteral("/home/u/.profile.bak"));

    EXPECT_TRUE(GlueFSSpec() == GlueFSSpec());
    EXPECT_FALSE(GlueFSSpec() == GlueFSSpec(dir.path()));
    EXPECT_TRUE(GlueFSSpec(dir.path()) == GlueFSSpec(QUrl::fromLocalFile(dir.path())));
    // Two specs with the same path are not equal when nothing exists there; two unset specs are.
    EXPECT_FALSE(GlueFSSpec(path("missing")) == GlueFSSpec(path("missing")));
}

TEST_F(FileGlueTest, GetsCutsAtTheLineEndAndLeavesTheFileAfterIt) {
    struct Case {
        QByteArray bytes;
        bool lineFeedOnly;
        std::size_t bufferSize;
        QByteArray line;
        // Counts the line end that was passed over: "one\r\ntwo" leaves the file at 3 + 2 = 5.
        // When only a line feed ends a line, the position is the same but the carriage return
        // stays in the text. A buffer of 4 holds three characters and the NUL, so "abcdef" stops
        // at 3 and the rest is left for the next call.
        int64_t positionAfter;
    } cases[] = {
        {"one\r\ntwo", false, 64, "one", 5},
        {"one\r\ntwo", true, 64, "one\r", 5},
        {"one\rtwo\n", false, 64, "one", 4},
        {"one\ntwo\r", false, 64, "one\ntwo", 8}, // the CR wins over an earlier LF
        {"one\ntwo\r", true, 64, "one", 4},
        {"no end", false, 64, "no end", 6},
        {"abcdef\n", false, 4, "abc", 3}, // a line longer than the buffer comes in pieces
        {"abc\r\nx", false, 5, "abc", 5}, // the LF after a CR that ended the read is still passed
        {"abc\rx", false, 5, "abc", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        Fd f{GlueOpen(GlueFSSpec(write("lines", c.bytes)), kGlueReadOnly)};
        ASSERT_GE(f.fd, 0);
        // The filler has no NUL, so the comparison below holds only if GlueGets writes the
        // terminator itself.
        std::vector<char> buffer(c.bufferSize, 'Z');
        ASSERT_TRUE(GlueGets(buffer.data(), buffer.size(), f.fd, c.lineFeedOnly));
        EXPECT_EQ(QByteArray(buffer.data()), c.line);
        EXPECT_EQ(GlueTell(f.fd), c.positionAfter);
    }

    // Reading on to the end: each line once, then false.
    Fd f{GlueOpen(GlueFSSpec(write("lines", "one\r\ntwo\r\n\r\nlast")), kGlueReadOnly)};
    char line[32];
    QList<QByteArray> lines;
    while (GlueGets(line, f.fd, false))
        lines << QByteArray(line);
    // Two line ends in a row give an empty line between them, and the last line is delivered
    // although no line end follows it.
    EXPECT_EQ(lines, (QList<QByteArray>{"one", "two", "", "last"}));
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(FileGlueTest, CountsEachLineEndOnce) {
    QByteArray longCrLf(8191,
                        'x'); // the CR is the last byte of the first block, its LF the first of the next
    longCrLf += "\r\nend\r\n";
    struct Case {
        QByteArray bytes;
        // Text after the last line end is not counted: "a\nb\nc" gives 2. A CR followed by LF is
        // one end, two CRs are two.
        int32_t lines;
    } cases[] = {
        {"", 0},           {"a\nb\nc", 2}, {"a\rb\rc\r", 3}, {"a\r\nb\r\n", 2},
        {"a\n\n\nb\n", 4}, {"a\r\rb", 2},  {longCrLf, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.left(20).toStdString());
        Fd f{GlueOpen(GlueFSSpec(write("count", c.bytes)), kGlueReadOnly)};
        // Moves off the start first, to show that counting begins at the first byte wherever the
        // file stands and leaves it at 0. The move also succeeds in the empty file, past its end.
        ASSERT_TRUE(GlueSkip(f.fd, 2));
        EXPECT_EQ(GFileCountTextLines(f.fd), c.lines);
        EXPECT_EQ(GlueTell(f.fd), 0);
    }
}

TEST_F(FileGlueTest, ReadWriteAndPositioning) {
    const GlueFSSpec fileSpec(write("data", QByteArray()));
    Fd f{GlueOpen(fileSpec, kGlueReadWrite)};
    ASSERT_GE(f.fd, 0);
    const int32_t values[3] = {1, 2, 3};
    ASSERT_TRUE(GlueWrite(values, sizeof values[0], 3, f.fd));
    // The count is in bytes, not items: three values of 4 bytes make 12.
    EXPECT_EQ(GlueBytesTransfered(), 12);
    EXPECT_TRUE(GlueFlush(f.fd));
    EXPECT_EQ(GlueSize(f.fd), 12);
    EXPECT_EQ(GlueTell(f.fd), 12);
    ASSERT_TRUE(GlueSeek(f.fd, 4));
    ASSERT_TRUE(GlueSkip(f.fd, 4));
    int32_t back[4] = {};
    // The position is 4 + 4 = 8, so 16 bytes are asked for and 4 are left. A short read still
    // returns true, and the caller has to look at the byte count to learn how much arrived.
    ASSERT_TRUE(GlueRead(back, sizeof back[0], 4, f.fd)); // asks for more than is left
    EXPECT_EQ(GlueBytesTransfered(), 4);
    EXPECT_EQ(back[0], 3);
    ASSERT_TRUE(GlueToEOF(f.fd));
    EXPECT_EQ(GlueTell(f.fd), 12);
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(FileGlueTest, FailuresReportTheirCodesAndAnswerFalse) {
    Fd readOnly{GlueOpen(GlueFSSpec(write("ro", "abc")), kGlueReadOnly)};
    char buffer[8];
    struct Case {
        const char* what;
        std::function<bool()> call;
        // The location code as it appears in the log line; the comma after it keeps a longer
        // number from matching.
        const char* code;
        bool readWarning;
    } cases[] = {
        {"read",
         [] {
             char b[4];
             return GlueRead(b, 1, 4, -1);
         },
         "C=9,", true},
        {"write", [&] { return GlueWrite("x", 1, 1, readOnly.fd); }, "C=10,", false},
        {"seek", [&] { return GlueSeek(readOnly.fd, -5); }, "C=5,", false},
        {"skip", [&] { return GlueSkip(readOnly.fd, -50); }, "C=6,", false},
        {"to end", [] { return GlueToEOF(-1); }, "C=7,", false},
        {"gets", [&] { return GlueGets(buffer, -1, false); }, "C=9,", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.shown.clear();
        ASSERT_TRUE(GlueSeek(readOnly.fd, 0));
        // Leaves a byte count of 1 behind, so the 0 expected after a failed read proves that the
        // failure resets it.
        ASSERT_TRUE(GlueRead(buffer, 1, 1, readOnly.fd));
        ASSERT_EQ(GlueBytesTransfered(), 1);
        EXPECT_FALSE(c.call());
        EXPECT_TRUE(log().contains(QStringLiteral("M=gfile")));
        EXPECT_TRUE(log().contains(QString::fromLatin1(c.code)));
        if (c.readWarning) {
            EXPECT_EQ(GlueBytesTransfered(), 0);
            EXPECT_EQ(warningShown(), GetIndNSString(2000, 45));
        }
        // Otherwise a code logged by an earlier case could satisfy the search of a later one, such
        // as C=9 for gets after read.
        QFile::remove(dir.filePath(QStringLiteral("Logs/Tallyfold.log")));
    }
}

TEST_F(FileGlueTest, CreateRenameDeleteAnswerClassicCodes) {
    const GlueFSSpec file(path("Backup.tfb"));
    // A missing parent folder gives the not-found code for files and folders alike; parents are
    // not created on the way.
    EXPECT_EQ(GlueFSSpec(path("no/such/file")).CreateDF(), GlueErr::fnfErr);
    EXPECT_EQ(GlueFSSpec(path("no/such")).CreateDirectory(), GlueErr::fnfErr);
    ASSERT_TRUE(GlueCreate(file, kFileTypeBackupArchive));
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(file.CreateDF(), GlueErr::dupFNErr);

    // Creating over an existing file warns and fails, and gives the file the tag's codes.
    file.SetFileHFSType(0);
    // The type was set to 0 just before, so the codes checked below must come from this call, even
    // though it fails.
    EXPECT_FALSE(GlueCreate(file, kFileTypeBackup));
    EXPECT_EQ(warningShown(), GetIndNSString(2000, 481));
    // A file system may not keep such codes at all; reading back 0 then skips the comparison.
    const bool attributesKept = file.GetFileHFSCreator() != 0;
    if (attributesKept) {
        EXPECT_EQ(file.GetFileHFSType(), GlueFourCC("TF12"));
        EXPECT_EQ(file.GetFileHFSCreator(), GlueFourCC("TF40"));
    }

    // Renaming never replaces an existing file.
    write("Other.tfb", "keep me");
    // Rename changes the spec it is called on, so a copy is renamed and file keeps the old path
    // for the check that nothing is left there.
    GlueFSSpec moving(file);
    EXPECT_EQ(moving.Rename(QStringLiteral("Other.tfb")), GlueErr::dupFNErr);
    EXPECT_EQ(read(path("Other.tfb")), QByteArray("keep me"));
    EXPECT_EQ(moving.Rename(QString()), GlueErr::fnfErr);
    // A name with a slash is refused, so a rename can't move the file to another folder.
    EXPECT_EQ(moving.Rename(QStringLiteral("../escape")), GlueErr::bdNamErr);
    ASSERT_EQ(moving.Rename(QStringLiteral("Renamed.tfb")), GlueErr::noErr);
    EXPECT_EQ(moving.GetName(), QStringLiteral("Renamed.tfb"));
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(GlueFSSpec(path("missing")).Rename(QStringLiteral("x")), GlueErr::fnfErr);

    const GlueFSSpec folder(path("Folder"));
    ASSERT_EQ(folder.CreateDirectory(), GlueErr::noErr);
    EXPECT_EQ(folder.CreateDirectory(), GlueErr::dupFNErr);
    // Gives the folder some content, to show that DeleteObject removes it together with what is
    // inside.
    write("Folder/inside", "x");
    EXPECT_EQ(folder.DeleteObject(), GlueErr::noErr);
    EXPECT_FALSE(folder.Exists());
    EXPECT_EQ(folder.DeleteObject(), GlueErr::fnfErr);
}

TEST_F(FileGlueTest, ExclusiveOpensConflict) {
    const GlueFSSpec fileSpec(write("company", "data"));
    Fd first{GlueOpen(fileSpec, kGlueReadLocked)};
    ASSERT_GE(first.fd, 0);
    // The second locked open is refused even within the same process.
    EXPECT_EQ(GlueOpen(fileSpec, kGlueReadLocked), -1);
    Fd plain{GlueOpen(fileSpec, kGlueReadOnly)}; // an open that asks for no lock is not refused
    EXPECT_GE(plain.fd, 0);
    // Closing gives up the lock, which lets the next locked open succeed.
    GlueClose(first.fd);
    first.fd = -1;
    Fd second{GlueOpen(fileSpec, kGlueReadLocked)};
    EXPECT_GE(second.fd, 0);
    EXPECT_EQ(GlueOpen(GlueFSSpec(path("missing")), kGlueReadOnly), -1);
}

TEST_F(FileGlueTest, NodeNumbersAndLocationRecords) {
    const QString folderPath = path("Sub");
    ASSERT_EQ(GlueFSSpec(folderPath).CreateDirectory(), GlueErr::noErr);
    const QString filePath = write("Sub/Company.tfw", "x");
    struct stat folderStat;
    ASSERT_EQ(::stat(QFile::encodeName(folderPath).constData(), &folderStat), 0);

    // A path that fits is kept whole and found again; the folder of a stored file may have lost the file.
    const MacDDFDiskType ofFolder = DDFFromNSURL(QUrl::fromLocalFile(folderPath));
    EXPECT_STREQ(ofFolder.volName, QFile::encodeName(folderPath).constData());
    EXPECT_EQ(ofFolder.dirID, 0);
    EXPECT_STREQ(ofFolder.fileName, "");
    EXPECT_EQ(NSURLFromDDF(ofFolder), QUrl::fromLocalFile(folderPath));
    const MacDDFDiskType ofFile = DDFFromNSURL(QUrl::fromLocalFile(filePath));
    EXPECT_EQ(NSURLFromDDF(ofFile), QUrl::fromLocalFile(filePath));
    EXPECT_EQ(NSURLFromDDF(DDFFromNSURL(QUrl::fromLocalFile(path("Sub/gone.tfw")))),
              QUrl::fromLocalFile(path("Sub/gone.tfw")));
    EXPECT_TRUE(NSURLFromDDF(DDFFromNSURL(QUrl::fromLocalFile(path("away/gone.tfw")))).isEmpty())
        << "its folder is gone";
    // A longer path keeps the classic form: volume, folder number and name, which cannot be found again.
    const QString deep = path(QByteArray(140, 'd').constData());
    // 140 characters are more than the record's path field can take, which forces the classic
    // form.
    ASSERT_EQ(GlueFSSpec(deep).CreateDirectory(), GlueErr::noErr);
    const QString deepFile = write((QByteArray(140, 'd') + "/Company.tfw").constData(), "x");
    struct stat deepStat;
    ASSERT_EQ(::stat(QFile::encodeName(deep).constData(), &deepStat), 0);
    const MacDDFDiskType classic = DDFFromNSURL(QUrl::fromLocalFile(deepFile));
    // The record keeps the folder's node number cut to 32 bits, so the expected value is cut in
    // the same way.
    EXPECT_EQ(classic.dirID, int32_t(deepStat.st_ino));
    EXPECT_STREQ(classic.fileName, "Company.tfw");
    EXPECT_STRNE(classic.volName, "");
    EXPECT_TRUE(NSURLFromDDF(classic).isEmpty());
    MacDDFDiskType old;
    MacDDFInit(&old);
    std::strcpy(old.volName, "Macintosh HD");
    old.dirID = 4242;
    EXPECT_TRUE(NSURLFromDDF(old).isEmpty()) << "another system's volume";
    EXPECT_EQ(GlueFSSpec(filePath).GetParID(), int64_t(folderStat.st_ino));
    // With a slash at the end, the folder itself counts as the parent, so the result equals that
    // of a file inside it.
    EXPECT_EQ(GlueFSSpec(folderPath + QLatin1Char('/')).GetParID(), int64_t(folderStat.st_ino));
    EXPECT_EQ(GlueFSSpec(path("gone")).GetNodeID(), -1);
    // For a missing item the volume is taken from its parent folder, but only one level up:
    // gone/deeper has no existing parent and gives -1.
    EXPECT_EQ(GlueFSSpec(path("gone")).GetVRefNum(), int64_t(folderStat.st_dev));
    EXPECT_EQ(GlueFSSpec(path("gone/deeper")).GetVRefNum(), -1);

    // A record whose texts fill their fields without a NUL is copied bounded.
    MacDDFDiskType full;
    std::memset(&full, 'A', sizeof full);
    const MacDDFDiskType copy = DDFCopy(full);
    // Each text is cut to 129 characters and closed with a NUL, so strlen stops inside the field.
    EXPECT_EQ(std::strlen(copy.volName), 129u);
    EXPECT_EQ(std::strlen(copy.fileName), 129u);

    // Neither the file nor its folders exist, and a usable size is still expected.
    EXPECT_GT(GlueGetMinFileSize(GlueFSSpec(path("not/yet/made"))), 0u);
    EXPECT_GT(GlueDiskFreeSpace(QUrl::fromLocalFile(filePath)), 0u);
    EXPECT_FALSE(FileIsInTheTrash(QUrl::fromLocalFile(filePath)));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Trash/files");
    ASSERT_TRUE(QDir().mkpath(trash));
    QFile trashed(trash + QStringLiteral("/thrown away.txt"));
    ASSERT_TRUE(trashed.open(QIODevice::WriteOnly));
    trashed.close();
    EXPECT_TRUE(FileIsInTheTrash(QUrl::fromLocalFile(trashed.fileName())));
    // This trash folder lies outside the temporary one, so the file has to be removed by hand.
    trashed.remove();
}

TEST_F(FileGlueTest, FileTypeTags) {
    EXPECT_EQ(FileTypeTypeToOSType(kFileTypeText), GlueFourCC("TEXT"));
    EXPECT_EQ(FileTypeCreator(kFileTypeText), 0u);
    EXPECT_EQ(FileTypeTypeToOSType(kFileTypeBackupArchive), GlueFourCC("TFB "));
    EXPECT_EQ(FileTypeCreator(kFileTypeWordProcessor), GlueFourCC("MSWD"));
    // A tag without a classic code gives 0 and is not an error; only a tag out of range is fatal.
    EXPECT_EQ(FileTypeTypeToOSType(kFileTypePrefs), 0u);
    try {
        // The hook throws out of this call, so the failure line below is reached only if the tag
        // is accepted.
        FileTypeTypeToOSType(12);
        ADD_FAILURE() << "a tag above 11 must end the program";
    } catch (const ProcessEnded& e) {
        EXPECT_EQ(e.status, 42);
        EXPECT_TRUE(log().contains(QStringLiteral("C=315,")));
    }
}
