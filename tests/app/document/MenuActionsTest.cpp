// The application menu's actions and the file tools behind them.

#include "app/base/FileTools.h"
#include "app/base/LocalizedStrings.h"
#include "app/document/AppDelegate.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

namespace {

// An existing file is replaced. A failed assertion leaves only this helper, not the calling test,
// which goes on and fails at its own checks.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that is missing or cannot be opened reads as empty, so a comparison with expected
// contents fails without a separate check.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An archive with one entry of the given name and bytes (a link when link is set).
void makeArchive(const QString& path, const char* name, const QByteArray& bytes, bool link = false) {
    int code = 0;
    // Truncating lets a loop use the same archive path again without keeping the entry of the
    // round before.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_TRUE(archive);
    // libzip does not copy the buffer and reads it only when the archive is closed, so the bytes
    // are held here until then. The final 0 passed to zip_source_buffer leaves their ownership
    // with this function.
    static QByteArray keep;
    keep = bytes;
    zip_source_t* data = zip_source_buffer(archive, keep.constData(), zip_uint64_t(keep.size()), 0);
    const zip_int64_t index = zip_file_add(archive, name, data, 0);
    ASSERT_GE(index, 0);
    // For an entry made on Unix the upper 16 bits of the attributes hold the file mode. 0120777 is
    // a symbolic link with full permissions, and the entry's bytes are then the link's target.
    if (link)
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    // Nothing is written to disk before the close, so its result tells whether the archive exists.
    ASSERT_EQ(zip_close(archive), 0);
}

class FileToolsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(FileToolsTest, AFolderSurvivesAZipRoundTripWithItsModes) {
    ASSERT_TRUE(QDir().mkpath(path("src/Reports")));
    write(path("src/Acme.tf2012"), "company");
    write(path("src/Reports/run.sh"), "#!/bin/sh\n");
    // A newly written file has no execute permission, so finding it after unpacking shows that the
    // mode went through the archive.
    QFile::setPermissions(path("src/Reports/run.sh"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString error;
    ASSERT_TRUE(FileTools::doZip(path("src"), path("out.zip"), &error)) << error.toStdString();
    ASSERT_TRUE(FileTools::doUnZip(path("out.zip"), path("back"), &error)) << error.toStdString();
    // The archive holds the contents of the folder and not the folder itself, so the file comes
    // out directly below back, with no src level between.
    EXPECT_EQ(read(path("back/Acme.tf2012")), QByteArray("company"));
    EXPECT_EQ(read(path("back/Reports/run.sh")), QByteArray("#!/bin/sh\n"));
    EXPECT_TRUE(QFile::permissions(path("back/Reports/run.sh")) & QFileDevice::ExeOwner);

    // A copy keeps the modes too, and never replaces what is there.
    ASSERT_TRUE(FileTools::doCopy(path("src"), path("copy"), &error)) << error.toStdString();
    EXPECT_EQ(read(path("copy/Reports/run.sh")), QByteArray("#!/bin/sh\n"));
    EXPECT_TRUE(QFile::permissions(path("copy/Reports/run.sh")) & QFileDevice::ExeOwner);
    // The target exists from the copy above, so the same call now fails and gives a reason.
    EXPECT_FALSE(FileTools::doCopy(path("src"), path("copy"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileToolsTest, UnsafeOrBrokenArchivesAreRefusedWithNothingWritten) {
    // The first three names lead out of the target folder: a/../../escape.txt goes down one level
    // and up two, which ends beside the folder. The last has a harmless name, but the entry is a
    // symbolic link.
    const struct {
        const char* name;
        bool link;
    } bad[] = {
        {"../escape.txt", false}, {"a/../../escape.txt", false}, {"/tmp/abs.txt", false}, {"link", true}};
    for (const auto& entry : bad) {
        makeArchive(path("bad.zip"), entry.name, "x", entry.link);
        QString error;
        EXPECT_FALSE(FileTools::doUnZip(path("bad.zip"), path("out"), &error)) << entry.name;
        EXPECT_FALSE(error.isEmpty()) << entry.name;
        // A folder that does not exist also lists as empty, so the check holds whether or not the
        // target folder was made before the refusal.
        EXPECT_TRUE(QDir(path("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            << entry.name;
    }
    // This is where ../escape.txt would land when unpacked into out, so the folder above is
    // checked as well.
    EXPECT_FALSE(QFile::exists(path("escape.txt")));

    // More than the limit unpacks nothing.
    makeArchive(path("big.zip"), "big.bin", QByteArray(4096, 'z'));
    QString error;
    // The 4096 equal bytes compress to far less than 1000, so the refusal shows that the limit
    // counts unpacked bytes and not the size of the archive.
    EXPECT_FALSE(FileTools::doUnZip(path("big.zip"), path("big"), &error, 1000));
    EXPECT_FALSE(QFile::exists(path("big/big.bin")));

    // Not an archive at all: a failure, said as one.
    write(path("plain.zip"), "this is not a zip archive");
    // Cleared so that the message found below must come from this call and not from the one
    // before.
    error.clear();
    EXPECT_FALSE(FileTools::doUnZip(path("plain.zip"), path("plain"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(FileTools::doZip(path("missing"), path("m.zip"), &error));
}

TEST_F(FileToolsTest, ACommandRunsWithAnArgumentListAndAnEmptyEnvironment) {
    int status = 0;
    // One command shows several things at once: both output streams arrive in the same result, env
    // lists what was passed on, pwd gives the working folder, and the exit code comes back through
    // status.
    const QString out = FileTools::runCommand(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; env; pwd; exit 3")}, &status);
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(out.contains(QStringLiteral("out\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("err\n")));
    EXPECT_FALSE(out.contains(QStringLiteral("HOME=")));
    // The command starts in the home folder even though HOME is not in its environment.
    EXPECT_TRUE(out.contains(QDir::homePath()));
    FileTools::runCommand(QStringLiteral("/nonexistent/tool"), {}, &status);
    // A program that cannot be started gives -1, which differs from the 3 that the shell returned
    // above.
    EXPECT_EQ(status, -1);
}

class MenuActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        // The hooks note what would be opened or launched and report success, so no browser or
        // program starts.
        delegate.hooks().openURL = [this](const QUrl& url) {
            opened << url.toString();
            return true;
        };
        delegate.hooks().launchProgram = [this](const QString& program, const QStringList&) {
            launched << program;
            return true;
        };
    }
    // The defaults are shared by the process, so they must stop pointing into the temporary folder
    // before it is deleted.
    void TearDown() override { UserDefaults::standardUserDefaults().setStorageFile(QString()); }
    void set(const char* key, const QString& value) {
        UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(key), value);
    }

    QTemporaryDir dir;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    // Takes the address of the presenter above, so it is declared after it and destroyed before
    // it.
    ScopedAlertPresenter scoped{&alerts};
    QStringList opened;
    QStringList launched;
};

TEST_F(MenuActionsTest, WebPagesOpenOnlyConfiguredAddresses) {
    // With no address configured each call returns false quietly: nothing is opened and no alert
    // is shown.
    EXPECT_FALSE(delegate.openWebPage(QStringLiteral("showUserGuide:")));
    EXPECT_FALSE(delegate.provideFeedback());
    EXPECT_FALSE(delegate.openWebPage(QStringLiteral("gotoURL:")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(alerts.shown.isEmpty());

    set("kUserGuideURL", QStringLiteral("https://guide.test/tf"));
    set("TFWebShopURL", QStringLiteral("https://shop.test/"));
    set("kGiveFeedbackURL", QStringLiteral("https://feedback.test/?v=%1&sku=%2"));
    EXPECT_TRUE(delegate.openWebPage(QStringLiteral("showUserGuide:")));
    EXPECT_TRUE(delegate.openWebPage(QStringLiteral("orderChecksViaWeb:")));
    EXPECT_TRUE(delegate.provideFeedback());
    // The shop's address already ends in a slash and gets no second one before the page name. In
    // the feedback address %1 becomes 4 and %2 becomes Pro.
    EXPECT_EQ(opened, QStringList({"https://guide.test/tf", "https://shop.test/TFMacChecks",
                                   "https://feedback.test/?v=4&sku=Pro"}));
}

TEST_F(MenuActionsTest, TheTimeTrackerIsLaunchedWhenInstalledElseItsPageOpens) {
    set("TFMakerSiteURL", QStringLiteral("https://maker.test"));
    EXPECT_EQ(delegate.downloadTickwellTitle(), QStringLiteral("Download Tickwell"));
    EXPECT_TRUE(delegate.downloadTickwell());
    // The configured site has no slash at its end, so one is put in before the page name.
    EXPECT_EQ(opened, QStringList{"https://maker.test/TickwellDownload"});

    const QString program = dir.filePath(QStringLiteral("tickwell"));
    write(program, "#!/bin/sh\n");
    // The file is made executable before the setting names it, so that it can count as an
    // installed program.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    set("TFTimeTrackerProgram", program);
    EXPECT_EQ(delegate.downloadTickwellTitle(), QStringLiteral("Launch Tickwell"));
    EXPECT_TRUE(delegate.downloadTickwell());
    EXPECT_EQ(launched, QStringList{program});
    // Still the one page from the first call: launching the program takes the place of opening the
    // page.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(MenuActionsTest, StepsNotBuiltYetSaySoAndChangeNothing) {
    int closes = 0;
    // The hook would allow the close and counts it, so a count of zero means that nobody asked.
    delegate.hooks().queryCloseSystemAndBackup = [&](bool, bool, bool) {
        ++closes;
        return true;
    };
    // Restoring is not built: it says so and the open company is not closed for nothing.
    delegate.restoreFileFromDisk();
    EXPECT_EQ(closes, 0);
    ASSERT_EQ(alerts.shown.size(), 1);
    // A guide that is not installed is named in words, with nothing about installing again.
    InstallLocalizedStrings();
    // The localizer is installed just before this call so that the alert has its real wording, in
    // which the name NoSuchGuide is split into words.
    EXPECT_FALSE(delegate.PDFLaunch(QStringLiteral("NoSuchGuide")));
    AppServices::setLocalizer({});
    // Asserted before the second alert is read, since the index would otherwise run past the end
    // of the list.
    ASSERT_EQ(alerts.shown.size(), 2);
    const QString said = alerts.shown[1].message + alerts.shown[1].informativeText;
    EXPECT_TRUE(said.contains(QStringLiteral("No Such Guide"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Install"))) << said.toStdString();
    EXPECT_FALSE(delegate.canPrintTF());
}

} // namespace
