// The institution directory updater as the main program runs it, a child process, against the loopback
// server: a good archive replaces both files and keeps copies of the old ones; a failed download or a bad
// archive leaves Downloads as it was and ends with 255.

#include "support/DavTestServer.h"

#include "core/base/UserDefaults.h"
#include "helpers/DirectoryUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::DavTestServer;

namespace {

// An unreadable file gives empty bytes, which match none of the contents these tests expect.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// For a link entry the bytes are the link's target, not file content.
struct Entry {
    QString name;
    QByteArray bytes;
    bool link = false;
};

// A zip archive made by Python's zipfile, which writes names and link entries as it is told.
QByteArray makeZip(const std::vector<Entry>& entries) {
    QJsonArray list;
    for (const Entry& e : entries)
        list.append(QJsonObject{{QStringLiteral("name"), e.name},
                                {QStringLiteral("data"), QString::fromLatin1(e.bytes.toBase64())},
                                {QStringLiteral("link"), e.link}});
    QProcess python;
    // The Unix mode sits in the upper 16 bits of external_attr, hence the shift: 0o120777 marks a
    // symbolic link and 0o100644 a regular file. create_system 3 declares the attributes to be
    // Unix ones.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, json, zipfile, io, base64\n"
                                 "out = io.BytesIO()\n"
                                 "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                 "    for e in json.load(sys.stdin):\n"
                                 "        info = zipfile.ZipInfo(e['name'])\n"
                                 "        info.compress_type = zipfile.ZIP_DEFLATED\n"
                                 "        info.create_system = 3\n"
                                 "        info.external_attr = (0o120777 if e['link'] else 0o100644) << 16\n"
                                 "        z.writestr(info, base64.b64decode(e['data']))\n"
                                 "sys.stdout.buffer.write(out.getvalue())\n")});
    python.waitForStarted();
    python.write(QJsonDocument(list).toJson());
    // json.load reads to the end of input, so the script starts on the archive only once this
    // channel is closed.
    python.closeWriteChannel();
    python.waitForFinished(60000);
    return python.readAllStandardOutput();
}

class DirectoryUpdater : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.ready());
        // The path begins with the data folder that run() hands the child as XDG_DATA_HOME, so the
        // two must change together.
        program = dir.filePath(QStringLiteral("data/Tallyfold/Tallyfold"));
        downloads = program + QStringLiteral("/Downloads");
        backups = program + QStringLiteral("/Backups");
    }
    void haveOldFiles() {
        QDir().mkpath(downloads);
        writeAll(downloads + QStringLiteral("/fidir.txt"), "old list");
        // The old name has a small p where the archive's entry has a capital P, which lets the
        // tests check a replacement that differs only in case.
        writeAll(downloads + QStringLiteral("/FIBlueprint.xml"), "old blueprints");
    }
    // Runs the built updater as the main program does, with the address and a folder it does not use.
    int run(const QString& path = QStringLiteral("/fidir.zip")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A sanitizer build's leak report at exit would change the status the test reads.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        child.setProcessEnvironment(env);
        // The child gets the address first and a folder second.
        child.start(QStringLiteral(TF_BANKDIRSYNC),
                    {server.url(path).toString(), dir.filePath(QStringLiteral("TempFIDir"))});
        // -1000 and -1001 lie outside the exit codes 0 to 255, so a child that did not start or
        // that crashed cannot pass for either expected result.
        if (!child.waitForStarted(10000))
            return -1000;
        QElapsedTimer clock;
        clock.start();
        // Events are processed while the child runs, so that server objects living in this thread
        // can answer its request; a plain blocking wait would not run this event loop.
        while (child.state() != QProcess::NotRunning && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        child.waitForFinished(100);
        // The error output is kept for the failure messages and for the check on what the updater
        // logs.
        log = child.readAllStandardError();
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1001;
    }
    void serve(int status, const QByteArray& body) {
        // A second call replaces the answer at the same path, which is how the table of cases
        // swaps archives between runs.
        server.plain[QStringLiteral("/fidir.zip")] = {status, body};
    }

    QTemporaryDir dir;
    DavTestServer server;
    QString program, downloads, backups;
    QByteArray log;
};

// Entry 0 is the list and entry 1 the blueprints. The failing cases below reuse entry 0 and spoil
// or leave out the other, so each archive has one thing wrong with it.
const std::vector<Entry> kGood{{QStringLiteral("fidir.txt"), "new list"},
                               {QStringLiteral("FIBluePrint.xml"), "new blueprints"}};

TEST_F(DirectoryUpdater, AGoodArchiveReplacesBothFilesAndKeepsCopiesOfTheOld) {
    haveOldFiles();
    serve(200, makeZip(kGood));
    ASSERT_EQ(run(), 0) << log.toStdString();
    EXPECT_EQ(readAll(downloads + QStringLiteral("/fidir.txt")), QByteArray("new list"));
    // On a file system that tells case apart, the new file keeps the archive's spelling, and the
    // check that follows makes sure the old spelling is gone.
    EXPECT_EQ(readAll(downloads + QStringLiteral("/FIBluePrint.xml")), QByteArray("new blueprints"));
    // One blueprint file, whatever the case of the old one's name.
    EXPECT_FALSE(QDir(downloads).entryList(QDir::Files).contains(QStringLiteral("FIBlueprint.xml")));
    EXPECT_EQ(readAll(backups + QStringLiteral("/fidirBackup.txt")), QByteArray("old list"));
    EXPECT_EQ(readAll(backups + QStringLiteral("/FIBlueprintBackup.xml")), QByteArray("old blueprints"));
    // The downloaded archive is kept beside the copies of the old files.
    EXPECT_TRUE(QFile::exists(backups + QStringLiteral("/download.zip")));
    // Nothing is left beside Downloads.
    EXPECT_EQ(QDir(program).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Backups"), QStringLiteral("Downloads")}));
}

TEST_F(DirectoryUpdater, AFirstRunMakesTheFolders) {
    // No old files are made first, so the updater has to create Downloads and Backups and must not
    // fail for want of something to copy.
    serve(200, makeZip(kGood));
    ASSERT_EQ(run(), 0) << log.toStdString();
    EXPECT_EQ(readAll(downloads + QStringLiteral("/fidir.txt")), QByteArray("new list"));
    EXPECT_TRUE(QDir(backups).exists());
}

TEST_F(DirectoryUpdater, AFailedDownloadOrABadArchiveLeavesDownloadsAsItWas) {
    struct Case {
        const char* what;
        int status;
        QByteArray body;
    };
    // The oversized entry is one byte more than 32 MiB, 33554433 bytes. The other size case holds
    // 4194304 spaces, which deflate to a few kilobytes, so it tests the ratio between packed and
    // unpacked size.
    const Case cases[] = {
        {"a server error", 500, makeZip(kGood)},
        {"an error page that is no zip", 200, "<html><body>Service unavailable</body></html>"},
        {"a path out of the folder", 200, makeZip({kGood[0], kGood[1], {QStringLiteral("../x"), "escaped"}})},
        {"a folder in the archive", 200, makeZip({kGood[0], {QStringLiteral("sub/FIBluePrint.xml"), "x"}})},
        {"a link entry", 200, makeZip({kGood[0], {QStringLiteral("FIBluePrint.xml"), "/etc/passwd", true}})},
        {"an oversized entry", 200,
         makeZip({kGood[0], {QStringLiteral("FIBluePrint.xml"), QByteArray(32 * 1024 * 1024 + 1, ' ')}})},
        {"an entry that inflates too far", 200,
         makeZip({kGood[0], {QStringLiteral("FIBluePrint.xml"), QByteArray(4 * 1024 * 1024, ' ')}})},
        {"a missing file", 200, makeZip({kGood[0]})},
    };
    // The old files are written once, before the loop, so a case that altered them would also make
    // the later cases fail.
    haveOldFiles();
    for (const Case& c : cases) {
        serve(c.status, c.body);
        EXPECT_EQ(run(), 255) << c.what;
        EXPECT_EQ(readAll(downloads + QStringLiteral("/fidir.txt")), QByteArray("old list")) << c.what;
        EXPECT_EQ(readAll(downloads + QStringLiteral("/FIBlueprint.xml")), QByteArray("old blueprints"))
            << c.what;
        // From any folder directly inside the program folder, "../x" would end up here.
        EXPECT_FALSE(QFile::exists(program + QStringLiteral("/x"))) << c.what;
        // The text of the error page must not be copied into the log.
        EXPECT_FALSE(log.contains("Service unavailable")) << c.what;
        // haveOldFiles makes only Downloads, so the second folder comes from the run itself. A
        // work folder left behind would raise the count to 3.
        EXPECT_EQ(QDir(program).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2) << c.what;
    }
}

TEST(DirectoryAddress, TheFirstArgumentIsTakenOnlyWhenItIsSafe) {
    // The stored address is the fallback. Its host differs from those in the arguments, so the
    // host alone shows which address was taken.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("kTFFIDirURL"),
                                                   QStringLiteral("https://directory.example/fidir.zip"));
    EXPECT_EQ(helpers::DirectoryAddress({QStringLiteral("https://other.example/x.zip")}).host(),
              QStringLiteral("other.example"));
    // A plain http argument is passed over in favour of the stored address, just as a missing
    // argument is.
    EXPECT_EQ(helpers::DirectoryAddress({QStringLiteral("http://other.example/x.zip")}).host(),
              QStringLiteral("directory.example"));
    EXPECT_EQ(helpers::DirectoryAddress({}).host(), QStringLiteral("directory.example"));
    // The defaults object is shared across the process, so the key is removed again for later
    // tests. The EXPECT checks above do not return early, so this line is reached even when one of
    // them fails.
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("kTFFIDirURL"));
}

} // namespace
