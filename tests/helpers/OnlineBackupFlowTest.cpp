// The utility's controller against the loopback online disk: the link's messages, the account check, the
// backup's steps and names, the free-space rule, cancelling a transfer, the listing, the restore's steps
// and the copy over an existing file, and clean-up.

#include "support/DavTestServer.h"

#include "helpers/BackupImage.h"
#include "helpers/TFUAppController.h"
#include "platform/BackupUtilityLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace helpers;
using testsupport::DavTestServer;

namespace {

// A file that will not open gives an empty array, so a missing file and an empty one look alike
// here. Comparing with text still fails on a missing file, while a test for absence has to ask
// QFile::exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT leaves only the function it stands in, and that function must return void. After a
// failure here the calling test therefore goes on, with the failure recorded. The file is closed
// when f goes out of scope, so the bytes are on disk before the caller reads them.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// File names are appended to this directly, with no slash between. The server's file map uses the
// joined text as its key, while the logged request paths carry /dav in front of it.
const QString kFolder = QString::fromLatin1(kOnlineBackupFolder);

class OnlineBackupFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready());
        ASSERT_TRUE(dir.isValid());
        // The accessor is static and returns a reference, so this sets the pause for the whole
        // process and the value stays for the tests that follow.
        TFUAppController::pollPauseMs() = 5;
        // The handed-over archive, in a private folder as the main program makes it.
        privateFolder = dir.filePath(QStringLiteral("handover"));
        ASSERT_TRUE(QDir().mkdir(privateFolder));
        ::chmod(QFile::encodeName(privateFolder).constData(), 0700);
        archive = QDir(privateFolder).filePath(QStringLiteral("Acme.tfmb"));
        // The text is 22 bytes long, so the archive is 44000 bytes. The free-space test reads the
        // size from the file and does not repeat that number.
        writeAll(archive, QByteArray("the company's archive ").repeated(2000));
        connectDisk();
        // The hooks stand in for the windows and for the end of the process. They record codes,
        // rows and exit statuses in the order they come, and since terminate returns here, a test
        // can go on to look at the controller after the run has ended.
        TFUAppController::Hooks& h = controller.hooks();
        h.displayError = [this](int code) { alerts.push_back(code); };
        h.startStep = [this](int row) { rows.push_back(row); };
        h.terminate = [this](int status) { terminated.push_back(status); };
        h.disableCancel = [this] { cancelDisabled = true; };
    }
    // Setting an account replaces the one before, so a test can call this again with another
    // password and later go back to the good one with the default.
    void connectDisk(const QString& password = QStringLiteral("disk-secret")) {
        controller.setAccount(MakeWebDavAccount(server.address(), server.user, SecretBytes(password)));
    }
    void startBackup(const QString& path) {
        // The message has to come while the controller is idle, because a backup message during an
        // operation is ignored. That is why the state is set only after it, and why a test that
        // runs several backups puts the state back to idle first.
        ASSERT_EQ(controller.linkMessage(backuplink::kManualBackup, {path}), LinkAction::ManualBackup);
        controller.setCurrentState(kStateManualBackup);
        // This sets the whole task set, so it must come before enableCleanupTask, which adds the
        // pass phrase to it. In the other order the added task would be lost.
        controller.setCleanupTasks(kCleanHandedOverFile);
        controller.passPhrases().setTempPassword(SecretBytes(QStringLiteral("pass phrase 1")));
        controller.enableCleanupTask(kCleanTempPassPhrase);
    }
    // A backup online of Acme.tfmb under the pass phrase, as the backup leaves it.
    void putBackup(const QString& name, const QByteArray& content, const QByteArray& phrase) {
        const QString file = dir.filePath(name + QStringLiteral(".tfmb"));
        writeAll(file, content);
        // The image is packed and sealed by direct calls and put on the server by hand, so the
        // restore tests do not depend on the controller's backup steps. The plain file stays
        // behind in dir under its own name.
        ASSERT_TRUE(PackFile(file, file + QStringLiteral(".img")));
        ASSERT_TRUE(SealImage(file + QStringLiteral(".img"), file + QStringLiteral(".sealed"), phrase));
        server.makeFolders(kFolder);
        server.put(kFolder + name + QStringLiteral(".tfimage"), readAll(file + QStringLiteral(".sealed")));
    }

    DavTestServer server;
    QTemporaryDir dir;
    QString privateFolder, archive;
    // The keyring is declared before the controller, which takes its address. Members are
    // destroyed in reverse order, so the keyring is still there when the controller goes.
    InMemorySecretStore keyring;
    TFUAppController controller{&keyring};
    std::vector<int> alerts, rows, terminated;
    bool cancelDisabled = false;
};

TEST_F(OnlineBackupFlow, TheLinkTakesOnlyAnArchiveOfOursInAPrivateFolder) {
    const QString open = dir.filePath(QStringLiteral("open"));
    // The mode given by mkdir depends on the umask, so the folder's rights are set by chmod
    // afterwards. The file in it has the right extension and an absolute path, which leaves the
    // folder's mode as the one thing to refuse.
    QDir().mkdir(open);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    writeAll(QDir(open).filePath(QStringLiteral("Other.tfmb")), "x");
    // The link lies in the private folder, has the right extension and leads to the good archive,
    // so this case passes only if the link itself is noticed and not followed.
    const QString link = QDir(privateFolder).filePath(QStringLiteral("Link.tfmb"));
    ASSERT_EQ(::symlink(QFile::encodeName(archive).constData(), QFile::encodeName(link).constData()), 0);
    writeAll(QDir(privateFolder).filePath(QStringLiteral("notes.txt")), "x");
    struct Case {
        const char* what;
        QByteArray selector;
        QVariantList args;
    };
    // Each row breaks one rule and keeps the others as far as it can, so a row that fails points
    // at the check that changed. The unclean path, for instance, leads to the very archive that is
    // accepted further down, and the unknown selector comes with that same good archive.
    const Case ignored[] = {
        {"no argument", backuplink::kManualBackup, {}},
        {"a number", backuplink::kManualBackup, {42}},
        {"two texts", backuplink::kManualBackup, {archive, archive}},
        {"a folder open to others",
         backuplink::kManualBackup,
         {QDir(open).filePath(QStringLiteral("Other.tfmb"))}},
        {"a link", backuplink::kManualBackup, {link}},
        {"another extension",
         backuplink::kAutoBackup,
         {QDir(privateFolder).filePath(QStringLiteral("notes.txt"))}},
        {"a relative path", backuplink::kManualBackup, {QStringLiteral("Acme.tfmb")}},
        {"an unclean path",
         backuplink::kManualBackup,
         {privateFolder + QStringLiteral("/../handover/Acme.tfmb")}},
        {"a missing file",
         backuplink::kManualBackup,
         {QDir(privateFolder).filePath(QStringLiteral("None.tfmb"))}},
        {"an unknown selector", "deleteFile:", {archive}},
    };
    for (const Case& c : ignored) {
        EXPECT_EQ(controller.linkMessage(c.selector, c.args), LinkAction::Ignore) << c.what;
        EXPECT_EQ(controller.currentState(), kStateIdle) << c.what;
    }
    // The archive that is accepted here is the one used in several ignored rows, which shows that
    // those rows were refused for their form or selector and not for the file. The path is kept
    // exactly as it was sent.
    EXPECT_EQ(controller.linkMessage(backuplink::kAutoBackup, {archive}), LinkAction::AutoBackup);
    EXPECT_EQ(controller.backupFilePath(), archive);
    // During an operation a second backup is ignored and a restore quits.
    controller.setCurrentState(kStateAutoBackup);
    EXPECT_EQ(controller.linkMessage(backuplink::kManualBackup, {archive}), LinkAction::Ignore);
    EXPECT_EQ(controller.linkMessage(backuplink::kRestoreFromOnlineDisk, {}), LinkAction::Quit);
    // Nothing outside the run was touched.
    EXPECT_TRUE(QFile::exists(QDir(open).filePath(QStringLiteral("Other.tfmb"))));
}

TEST(OnlineDiskAddress, OnlyHttpsOrALoopbackHostIsUsed) {
    // Plain http passes for a loopback host, by IPv4 or IPv6 and with a port, because that traffic
    // stays on the machine. A name and password inside the address are refused even over https,
    // and an address without a scheme is refused too.
    const std::pair<const char*, bool> cases[] = {
        {"https://disk.example/dav/", true}, {"http://127.0.0.1:8080/dav/", true},
        {"http://[::1]:8080/", true},        {"http://disk.example/dav/", false},
        {"ftp://disk.example/", false},      {"https://me:pw@disk.example/", false},
        {"disk.example/dav", false},
    };
    for (const auto& [address, allowed] : cases)
        EXPECT_EQ(IsAllowedDiskAddress(QUrl(QString::fromLatin1(address))), allowed) << address;
}

TEST(OnlineDiskListing, ARepliesDocumentTypeOrItsSizeIsRefused) {
    // The reply declares an entity and uses it in the href, where a parser that expands it would
    // read /ax. It is otherwise a well-formed listing, so the document type is the reason for the
    // refusal.
    const QByteArray entity =
        "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY e \"x\">]>"
        "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/a&e;</D:href></D:response>"
        "</D:multistatus>";
    EXPECT_FALSE(ReadDavListing(entity));
    // This reply has no display name of its own, so the entry takes the last part of the href with
    // its percent code decoded: a%20b.tfimage becomes "a b.tfimage".
    const QByteArray good = "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/dav/a%20b.tfimage</D:href>"
                            "</D:response></D:multistatus>";
    const auto entries = ReadDavListing(good);
    ASSERT_TRUE(entries && entries->size() == 1);
    EXPECT_EQ(entries->front().displayName, QStringLiteral("a b.tfimage"));
    QByteArray big = good;
    // Blanks before the closing tag leave the XML well formed and its meaning unchanged. As many
    // blanks as the limit allows, plus the listing itself, take the reply over the limit, so size
    // alone decides.
    big.insert(good.indexOf("</D:multistatus>"), QByteArray(kMaxDavReplyBytes, ' '));
    EXPECT_FALSE(ReadDavListing(big));
    // The element has the right local name but is not in the DAV: namespace.
    EXPECT_FALSE(ReadDavListing("<multistatus/>"));
}

TEST_F(OnlineBackupFlow, TheAccountCheckAnswersEachWayTheDiskCanFail) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int code;
    };
    const Case cases[] = {
        {"a good account", [] {}, 0},
        {"a wrong password", [this] { connectDisk(QStringLiteral("wrong")); }, -3},
        {"no online disk at the address", [this] { server.rootIsCollection = false; }, -5},
        {"a server error",
         [this] {
             server.script("PROPFIND", {DavTestServer::Act::Answer, 500});
         },
         -6},
        {"no server",
         [this] {
             // The address is a permitted loopback one, so the check gets as far as connecting.
             // With nothing listening on port 1 the connection is refused, and this gives a code
             // of its own, apart from a server that answers with an error.
             controller.setAccount(MakeWebDavAccount(QUrl(QStringLiteral("http://127.0.0.1:1/dav/")),
                                                     server.user, SecretBytes(server.password)));
         },
         -2},
    };
    for (const Case& c : cases) {
        // The reset comes before arrange, so what one case changes in the account, the root or the
        // scripts does not reach the next. A new case has to undo here any further server setting
        // it touches.
        connectDisk();
        server.rootIsCollection = true;
        server.clearScripts();
        c.arrange();
        EXPECT_EQ(controller.dm_CheckAccess(), c.code) << c.what;
        OnlineDiskTimeoutMs() = 60000;
    }
    // The restore's own codes.
    connectDisk(QStringLiteral("wrong"));
    // The wrong password that gave -3 above gives -16 in the restore, and this step shows the
    // alert itself. The list holds just that one code, so the checks in the loop showed none.
    EXPECT_EQ(controller.step_RestoreCheckDMAccess(), -16);
    EXPECT_EQ(alerts, std::vector<int>{-16});
}

TEST_F(OnlineBackupFlow, ABackupTravelsUnderItsUploadNameAndEndsAsItsImage) {
    startBackup(archive);
    controller.doBackupSteps();
    EXPECT_TRUE(alerts.empty());
    // The steps report rows 2 to 6 in order. Row 1 is not reported through this hook.
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(terminated, std::vector<int>{0});
    // While it travels the file is called upload-, then the full file name, then .tallyfoldbackup.
    // A transfer that breaks off therefore does not leave a partial file under the .tfimage name
    // that the listing looks for.
    const QString uploaded = kFolder + QStringLiteral("upload-Acme.tfmb.tallyfoldbackup");
    bool putThere = false;
    for (const auto& r : server.requests)
        putThere = putThere || (r.method == "PUT" && r.path == QStringLiteral("/dav") + uploaded);
    EXPECT_TRUE(putThere);
    // One file in all means that the upload name went away with the rename. The ASSERT also guards
    // the begin() that follows, which must not be read on an empty map.
    ASSERT_EQ(server.files.size(), 1u);
    EXPECT_EQ(server.files.begin()->first, kFolder + QStringLiteral("Acme.tfimage"));
    // The handed-over file went as soon as the image held it; clean-up takes the rest.
    EXPECT_FALSE(QFile::exists(archive));
    controller.cleanup();
    EXPECT_FALSE(QFileInfo::exists(privateFolder));
    EXPECT_EQ(controller.cleanupTasks(), 0u);
    // What went online opens with the pass phrase to the archive.
    const QString image = dir.filePath(QStringLiteral("down.tfimage"));
    // The image is saved under another name on purpose. The opened file is still called Acme.tfmb,
    // so that name comes from inside the image and not from the name it had online.
    writeAll(image, server.files.begin()->second.bytes);
    const QString volume = dir.filePath(QStringLiteral("v"));
    QDir().mkdir(volume);
    EXPECT_EQ(OpenImage(image, "pass phrase 1", volume), OpenResult::Opened);
    EXPECT_EQ(readAll(QDir(volume).filePath(QStringLiteral("Acme.tfmb"))),
              QByteArray("the company's archive ").repeated(2000));
}

TEST_F(OnlineBackupFlow, TheRememberedPassPhraseFollowsTheChoiceOnlyOnceTheBackupIsOnline) {
    const QString name = QStringLiteral("Acme.tfmb");
    struct Case {
        int type;
        bool remembered;
        const char* phrase;
    };
    // The run's pass phrase is "pass phrase 1" in all three cases, and "old phrase" is in the
    // keyring. Replacing stores the new one, forgetting leaves no entry, and using the remembered
    // one leaves "old phrase" as it was.
    const Case cases[] = {{kNewReplacesRemembered, true, "pass phrase 1"},
                          {kNewForgetsRemembered, false, ""},
                          {kUseRemembered, true, "old phrase"}};
    for (const Case& c : cases) {
        // The run before this one removed the archive, so it is written again. Its folder is still
        // there because cleanup is not called in this test.
        writeAll(archive, "the archive");
        controller.setCurrentState(kStateIdle);
        // The old entry has to be deleted first, since createPasswordForFile keeps an entry that
        // already exists.
        controller.passPhrases().deletePasswordForFile(name);
        controller.passPhrases().createPasswordForFile(name, SecretBytes(QStringLiteral("old phrase")));
        startBackup(archive);
        controller.setPasswordType(c.type);
        controller.doBackupSteps();
        // A fresh value for each case, so that a pass phrase that is not found compares as empty
        // and not as the one read before.
        SecretBytes now;
        EXPECT_EQ(controller.passPhrases().passwordForFile(name, &now) == KeyringRead::Found, c.remembered)
            << c.type;
        EXPECT_EQ(now.bytes(), QByteArray(c.phrase)) << c.type;
    }
    // A failed rename leaves the remembered pass phrase as it was.
    writeAll(archive, "the archive");
    controller.setCurrentState(kStateIdle);
    startBackup(archive);
    controller.setPasswordType(kNewForgetsRemembered);
    // The last case of the loop left "old phrase" in the keyring. The choice to forget it is not
    // carried out, because the rename that would put the backup in place fails.
    server.script("MOVE", {DavTestServer::Act::Answer, 500});
    controller.doBackupSteps();
    EXPECT_TRUE(controller.passPhrases().havePasswordForFile(name));
}

TEST_F(OnlineBackupFlow, FreeSpaceOfTenThousandBytesAfterTheUploadIsEnough) {
    const qint64 size = QFileInfo(archive).size();
    // The used space does not count against the free space. For the 44000-byte archive, 54000
    // bytes available are enough and 53999 are not, although 5000 are in use both times.
    server.quotaUsed = 5000;
    server.quotaAvailable = size + 10000;
    EXPECT_EQ(controller.enoughSpaceForUpload(archive), 0);
    server.quotaAvailable = size + 9999;
    EXPECT_EQ(controller.enoughSpaceForUpload(archive), -4);
    // An answer with an error and a connection that is cut give different codes, and neither is
    // taken for a full disk, which is -4.
    server.script("PROPFIND", {DavTestServer::Act::Answer, 500});
    EXPECT_EQ(controller.enoughSpaceForUpload(archive), -10);
    server.script("PROPFIND", {DavTestServer::Act::Cut});
    EXPECT_EQ(controller.enoughSpaceForUpload(archive), -13);
}

TEST_F(OnlineBackupFlow, ACancelledUploadLeavesNothingOnlineAndShowsNoAlert) {
    startBackup(archive);
    server.script("PUT", {DavTestServer::Act::Stall});
    // The steps are called one by one so that the timer below starts right before the upload.
    // Started before doBackupSteps, the cancel could fall into an earlier step.
    ASSERT_EQ(controller.doStep_CheckDM(), 0);
    ASSERT_EQ(controller.doStep_CreateImage(), 0);
    ASSERT_EQ(controller.doStep_CompressAndEncryptDiskImage(), 0);
    // The upload step waits with the event loop running, so this timer can fire inside it. The PUT
    // stalls, which keeps the transfer open until then.
    QTimer::singleShot(200, [this] { controller.setUserCancelled(true); });
    // A cancel is not a failure for the step: it returns 0, having sent one DELETE for the upload
    // name, and leaves it to the caller to end the run.
    EXPECT_EQ(controller.doStep_UploadToDotMac(), 0);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(server.count("DELETE"), 1);
    EXPECT_TRUE(server.files.empty());
    EXPECT_TRUE(terminated.empty());
}

TEST_F(OnlineBackupFlow, AFailedRenameRemovesTheUpload) {
    startBackup(archive);
    server.script("MOVE", {DavTestServer::Act::Answer, 500});
    controller.doBackupSteps();
    EXPECT_EQ(alerts, std::vector<int>{-12});
    EXPECT_TRUE(server.files.empty());
    // The alert ends the run, not the steps.
    EXPECT_TRUE(terminated.empty());
}

// A transfer whose state the test sets, to show what the wait does with a cancel.
struct ScriptedTransaction : DiskTransaction {
    int state = kDMTransactionRunning;
    int aborts = 0;
    int stateAfterAbort = kDMTransactionAborted;
    int transactionState() const override { return state; }
    // The first abort changes nothing and the second sets the final state. A wait that aborted
    // just once would go on polling a transfer that is still running.
    void abort() override {
        if (++aborts == 2)
            state = stateAfterAbort;
    }
    QVariant result() const override { return {}; }
    int errorType() const override { return 0; }
    int httpStatusCode() const override { return 500; }
    QString uri() const override { return {}; }
};

TEST_F(OnlineBackupFlow, ACancelAbortsAtEachPollAndAFailureThenQuitsAtOnce) {
    // The cancel is set before either wait begins, so the first poll already aborts. A transfer
    // that ends as aborted gives -1 and leaves the run going, while one that ends in an error
    // after the cancel gives -2 and quits with status 0.
    controller.setUserCancelled(true);
    auto aborted = std::make_shared<ScriptedTransaction>();
    EXPECT_EQ(controller.waitForTransaction(aborted), -1);
    EXPECT_EQ(aborted->aborts, 2);
    EXPECT_TRUE(terminated.empty());
    auto failed = std::make_shared<ScriptedTransaction>();
    failed->stateAfterAbort = kDMTransactionHadError;
    EXPECT_EQ(controller.waitForTransaction(failed), -2);
    EXPECT_EQ(terminated, std::vector<int>{0});
}

TEST_F(OnlineBackupFlow, CleanUpWithNoTasksOnlyLetsTheAccountGo) {
    // The path is known to the controller, so the file survives because no task asks for its
    // removal and not because the controller could not find it.
    controller.setBackupFilePath(archive);
    controller.setCleanupTasks(0);
    controller.cleanup();
    EXPECT_FALSE(controller.hasAccount());
    EXPECT_TRUE(QFile::exists(archive));
}

TEST_F(OnlineBackupFlow, TheListingKeepsOnlyOurImagesUnderCleanNames) {
    server.makeFolders(kFolder);
    std::vector<OnlineBackupEntry> list;
    EXPECT_EQ(controller.step_GetFileList(&list), -22);
    server.put(kFolder + QStringLiteral("Acme.dmg"), "x");
    // The extension is matched with its case, so this file is left out just like the .dmg and the
    // text file. A folder without a usable image gives the same -22 as an empty one.
    server.put(kFolder + QStringLiteral("Acme.TFIMAGE"), "x");
    server.put(kFolder + QStringLiteral("notes.txt"), "x");
    EXPECT_EQ(controller.step_GetFileList(&list), -22);
    EXPECT_EQ(alerts, (std::vector<int>{-22, -22}));
    const QDateTime when(QDate(2026, 11, 3), QTime(9, 30), Qt::UTC);
    server.put(kFolder + QStringLiteral("Acme.old.tfimage"), "x", when);
    // The hex escape ends before the i, which is no hex digit, so the name holds one control
    // character. The listing drops it and shows "Evil".
    server.put(kFolder + QStringLiteral("Ev\x01il.tfimage"), "x", when);
    ASSERT_EQ(controller.step_GetFileList(&list), 0);
    ASSERT_EQ(list.size(), 2u);
    // Just the last extension is taken off: Acme.old.tfimage becomes Acme.old.
    EXPECT_EQ(list[0].name, QStringLiteral("Acme.old"));
    EXPECT_EQ(list[0].date, when);
    EXPECT_EQ(list[1].name, QStringLiteral("Evil"));
    server.script("PROPFIND", {DavTestServer::Act::Answer, 500});
    list.clear();
    EXPECT_EQ(controller.step_GetFileList(&list), -21);
}

TEST_F(OnlineBackupFlow, ARestoreReplacesTheDestinationInOneRenameThroughTheFirstFreeName) {
    putBackup(QStringLiteral("Acme"), "restored books", "pass phrase 1");
    controller.setBackupFilePath(QStringLiteral("Acme.tfmb"));
    controller.passPhrases().setTempPassword(SecretBytes(QStringLiteral("pass phrase 1")));
    const QString d = dir.filePath(QStringLiteral("Books.tfmb"));
    writeAll(d, "old books");
    // With both of these names taken, the copy has to move on to a further one. The checks below
    // want the two files unchanged and nothing left under " temp11", since the rename turns the
    // temporary copy into the destination.
    writeAll(d + QStringLiteral(" temp"), "a");
    writeAll(d + QStringLiteral(" temp1"), "b");
    EXPECT_EQ(controller.doRestoreSteps(d), 0);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(readAll(d), QByteArray("restored books"));
    EXPECT_EQ(readAll(d + QStringLiteral(" temp")), QByteArray("a"));
    EXPECT_EQ(readAll(d + QStringLiteral(" temp1")), QByteArray("b"));
    EXPECT_FALSE(QFile::exists(d + QStringLiteral(" temp11")));
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_TRUE(cancelDisabled);
    // The online backup is untouched; clean-up removes the download and the opened copy.
    EXPECT_EQ(server.files.size(), 1u);
    // The path is read before clean-up so that the same file can be looked for afterwards. The
    // test sets no clean-up task itself, so the restore steps must have enabled the one that
    // removes the download.
    const QString download = controller.downloadedTempFilePath();
    EXPECT_TRUE(QFile::exists(download));
    controller.cleanup();
    EXPECT_FALSE(QFile::exists(download));
}

TEST_F(OnlineBackupFlow, TheDestinationSurvivesACopyThatFails) {
    putBackup(QStringLiteral("Acme"), "the restored company's books", "pass phrase 1");
    controller.setBackupFilePath(QStringLiteral("Acme.tfmb"));
    controller.passPhrases().setTempPassword(SecretBytes(QStringLiteral("pass phrase 1")));
    const QString d = dir.filePath(QStringLiteral("Books.tfmb"));
    writeAll(d, "old books");
    // Download and mount write files of their own, so they must be done before the size limit is
    // lowered. The limit then hits the copy alone.
    ASSERT_EQ(controller.doStep_Download(), 0);
    ASSERT_EQ(controller.doStep_Mount(), 0);
    // A disk that takes no more than a few bytes per file (this stops root too).
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error, and the copy has a failure to handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Just the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without special rights.
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked after the limit and the signal are back, because output from
    // a failed check could itself run into the limit when it goes to a file.
    const int code = controller.doStep_Copy(d);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(code, -32);
    EXPECT_EQ(alerts, std::vector<int>{-32});
    EXPECT_EQ(readAll(d), QByteArray("old books"));
    EXPECT_FALSE(QFile::exists(d + QStringLiteral(" temp")));
}

TEST_F(OnlineBackupFlow, AWrongRememberedPassPhraseIsForgottenAndAskedForAgain) {
    putBackup(QStringLiteral("Acme"), "restored books", "the right one");
    controller.setBackupFilePath(QStringLiteral("Acme.tfmb"));
    // The stale pass phrase is both remembered and loaded as the run's own, as when the user
    // relies on the keyring. The image was sealed with another one.
    controller.passPhrases().createPasswordForFile(QStringLiteral("Acme.tfmb"),
                                                   SecretBytes(QStringLiteral("stale one")));
    controller.passPhrases().createTempPasswordFromFile(QStringLiteral("Acme.tfmb"));
    std::vector<bool> asked;
    // The argument tells whether the pass phrase that failed was the remembered one. The stale one
    // asks with true, "still wrong" then asks with false, and the third opens the image.
    controller.hooks().askNewPassPhrase = [&](bool remembered) {
        asked.push_back(remembered);
        controller.passPhrases().setTempPassword(
            SecretBytes(QString::fromLatin1(asked.size() == 1 ? "still wrong" : "the right one")));
        return true;
    };
    // putBackup already left a file of this name here, so this restore also goes over an existing
    // destination.
    const QString d = dir.filePath(QStringLiteral("Acme.tfmb"));
    EXPECT_EQ(controller.doRestoreSteps(d), 0);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_FALSE(controller.passPhrases().havePasswordForFile(QStringLiteral("Acme.tfmb")));
    EXPECT_EQ(readAll(d), QByteArray("restored books"));
    // Giving up at the sheet ends the restore as a cancel, without an alert.
    TFUAppController again(&keyring);
    again.setAccount(MakeWebDavAccount(server.address(), server.user, SecretBytes(server.password)));
    again.setBackupFilePath(QStringLiteral("Acme.tfmb"));
    again.passPhrases().setTempPassword(SecretBytes(QStringLiteral("nope nope")));
    again.hooks().askNewPassPhrase = [](bool) { return false; };
    again.hooks().displayError = [this](int code) { alerts.push_back(code); };
    EXPECT_EQ(again.doRestoreSteps(dir.filePath(QStringLiteral("Other.tfmb"))), 1);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(OnlineBackupFlow, ACancelDuringTheMountEndsWithoutAnAlert) {
    putBackup(QStringLiteral("Acme"), "restored books", "pass phrase 1");
    controller.setBackupFilePath(QStringLiteral("Acme.tfmb"));
    controller.passPhrases().setTempPassword(SecretBytes(QStringLiteral("pass phrase 1")));
    // This replaces the fixture's hook, so it has to record the rows itself. The cancel falls on
    // row 2, the first that a restore reports; the result is 1, no destination appears, and the
    // run does not get as far as switching the cancel button off.
    controller.hooks().startStep = [this](int row) {
        rows.push_back(row);
        if (row == 2)
            controller.setUserCancelled(true);
    };
    const QString d = dir.filePath(QStringLiteral("Books.tfmb"));
    EXPECT_EQ(controller.doRestoreSteps(d), 1);
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(QFile::exists(d));
    EXPECT_FALSE(cancelDisabled);
}

TEST_F(OnlineBackupFlow, ADamagedOrMissingDownloadGivesItsAlert) {
    server.makeFolders(kFolder);
    // The 160 bytes form no image that can be opened, and this gives -28. A file that is not
    // online at all fails at the download and gives -24.
    server.put(kFolder + QStringLiteral("Acme.tfimage"), QByteArray("TFOB").repeated(40));
    controller.setBackupFilePath(QStringLiteral("Acme.tfmb"));
    controller.passPhrases().setTempPassword(SecretBytes(QStringLiteral("pass phrase 1")));
    EXPECT_EQ(controller.doRestoreSteps(dir.filePath(QStringLiteral("A.tfmb"))), -28);
    controller.setBackupFilePath(QStringLiteral("Gone.tfmb"));
    EXPECT_EQ(controller.doRestoreSteps(dir.filePath(QStringLiteral("A.tfmb"))), -24);
    EXPECT_EQ(alerts, (std::vector<int>{-28, -24}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("A.tfmb"))));
}

} // namespace
