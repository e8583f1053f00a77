// Every way of opening a file: classification and routing, the users' list, a second file while one is
// open, the start-window check, the last company at launch and the hand-over between two processes.

#include "app/base/LocalizedStrings.h"
#include "app/base/SingleInstance.h"
#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/Exceptions.h"
#include "core/base/NotificationBus.h"
#include "core/base/RunLoop.h"
#include "core/base/UserDefaults.h"
#include "store/Store.h"
#include "users/UserLogin.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Runs the application delegate against hooks that record and answer, so the delegate decides
// about each file while store opening, closing, windows and delays are replaced by lists, flags
// and a queue. A test sets the state and the flags, opens a file and reads the opened paths,
// alerts, beeps and questions. Delayed calls wait in a queue until the test runs them, so no test
// has to wait for real time. SHA-256 digests taken before and after show that a refused file was
// not changed. The single-instance tests stand apart: they use no delegate, and one starts this
// program again as a second process.
QByteArray digest(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Creates the file or replaces its content. A failed open ends just this helper, not the test that
// called it.
void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Here state takes the place of the open document: an open sets it to Open and a granted close
// sets it to None, so the delegate sees the effects of its own calls. Tests also set it directly
// to start from a chosen situation.
class DocumentOpening : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        InstallLocalizedStrings();
        TFCompanyFiles::setDocumentsFolder(dir.filePath(QStringLiteral("Documents")));
        ShellHooks& h = delegate.hooks();
        h.beep = [this] { ++beeps; };
        // The order matters: the path is noted and duringOpen runs while state still has its old
        // value, and only then does the company count as open. The hook never fails, so a refusal
        // seen in a test was decided before the store was reached.
        h.openCompanyStore = [this](const QString& path, TFError*) {
            opened << path;
            if (duringOpen)
                duringOpen();
            state = CompanyDocumentState::Open;
            return true;
        };
        h.companyDocumentState = [this] { return state; };
        // Everything but None counts as open, including a company that is still opening.
        h.systemIsOpen = [this] { return state != CompanyDocumentState::None; };
        // The question is counted even when the answer is no. With allowClose false the hook acts
        // like a user who cancels, and the state stays as it was.
        h.queryCloseSystemAndBackup = [this](bool, bool, bool) {
            ++closeAsked;
            if (allowClose)
                state = CompanyDocumentState::None;
            return allowClose;
        };
        h.showDispatcherOrOtherWindow = [this] { ++startWindows; };
        h.modalWindowIsUp = [this] { return modalUp; };
        h.applicationIsHidden = [this] { return hidden; };
        // No timer is started. The delay is stored beside the call just so that a test can check
        // it; the calls run in the order they came.
        h.performLater = [this](int delayMs, std::function<void()> fn) {
            later.push_back({delayMs, std::move(fn)});
        };
    }
    void TearDown() override {
        // Held documents belong to the whole process. A test that ends before its queued release
        // has run would otherwise leave its file held for the next one.
        HeldDocuments::releaseAll();
        TFCompanyFiles::setDocumentsFolder(QString());
        AppServices::setLocalizer({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    // A real company store of the current model, with the users' list in its metadata.
    QString companyStore(const QString& name, const QVariantList& users = {}) {
        const QString path = dir.filePath(name);
        {
            // The document lives in a block of its own, so the store is closed and its object gone
            // before the metadata of the file is rewritten below.
            TFCompanyFileDoc maker;
            store::Error error;
            EXPECT_TRUE(maker.configurePersistentStoreCoordinatorForURL(path, &error))
                << error.description().toStdString();
            EXPECT_TRUE(maker.closeStore(&error));
        }
        if (!users.isEmpty()) {
            // The metadata is read whole, the users are added and the whole map is written back,
            // so the entries the store has made for itself are passed on too.
            QVariantMap metadata;
            store::Error error;
            EXPECT_TRUE(store::Store::readMetadata(path, &metadata, &error));
            metadata.insert(QString::fromLatin1(kUsersMetaData), users);
            EXPECT_TRUE(store::Store::writeMetadata(path, metadata, &error));
        }
        return path;
    }
    // Runs the queued calls one at a time; answers how many ran.
    int runLater(int max = 100) {
        int ran = 0;
        // A call may queue another one, and the loop runs that as well. The limit ends a chain
        // that keeps queueing itself, and runLater(1) makes a single pass. Each call is taken off
        // the queue before it runs, so the queue then holds just what is still waiting.
        while (!later.empty() && ran < max) {
            auto fn = std::move(later.front().second);
            later.pop_front();
            fn();
            ++ran;
        }
        return ran;
    }

    QTemporaryDir dir;
    TFAppDelegate delegate;
    ScriptedAlertPresenter alerts;
    ScopedAlertPresenter scoped{&alerts};
    CompanyDocumentState state = CompanyDocumentState::None;
    QStringList opened;
    // Runs inside the store open, before state changes. Tests use it to look at, or interfere
    // with, an open that is under way; when empty it is skipped.
    std::function<void()> duringOpen;
    std::deque<std::pair<int, std::function<void()>>> later;
    int beeps = 0;
    int closeAsked = 0;
    int startWindows = 0;
    // This flag and the two below start with the values that let an open go straight through:
    // closing is allowed, no modal window is up and the application is visible.
    bool allowClose = true;
    bool modalUp = false;
    bool hidden = false;
};

TEST_F(DocumentOpening, FilesAreRoutedByTheirClass) {
    const QString current = companyStore(QStringLiteral("Acme.tf2012"));
    const QString older = dir.filePath(QStringLiteral("Old.tf2011"));
    // Both this file and notes.txt hold plain words, yet they get different classes below, so it
    // is the name and not the content that tells them apart.
    writeText(older, "an older company file");
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    writeText(text, "notes");
    EXPECT_EQ(TFAppDelegate::classifyDocument(current), kCurrentCompanyStore);
    EXPECT_EQ(TFAppDelegate::classifyDocument(older), kOlderCompanyFile);
    EXPECT_EQ(TFAppDelegate::classifyDocument(text), kNotACompanyFile);
    // The file copy.tfcache is never created: its type comes from the name alone, and no error
    // object has to be given.
    EXPECT_EQ(TFAppDelegate::typeForContentsOfURL(dir.filePath(QStringLiteral("copy.tfcache")), nullptr),
              QString::fromLatin1(kCompanyFileType));

    TFError error;
    EXPECT_TRUE(delegate.openDocumentWithContentsOfURL(current, true, &error));
    EXPECT_EQ(opened, QStringList{current});

    // An older file is left as it was, with a clear reason.
    state = CompanyDocumentState::None;
    const QByteArray before = digest(older);
    EXPECT_FALSE(delegate.openDocumentWithContentsOfURL(older, true, &error));
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("cannot be converted yet")));
    EXPECT_EQ(digest(older), before);
    EXPECT_FALSE(delegate.openDocumentWithContentsOfURL(text, true, &error));
    EXPECT_FALSE(error.localizedDescription().isEmpty());
    // Still the one path from the first open: neither refusal got as far as the store.
    EXPECT_EQ(opened.size(), 1);

    // From the desktop the reason is shown; a file that is not there says so.
    delegate.applicationOpenFile(older);
    // An open from the desktop has no caller to hand an error to, so the reason that came back in
    // TFError above is shown as an alert that names the file.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown[0].message.contains(QStringLiteral("Old.tf2011")));
    delegate.applicationOpenFile(dir.filePath(QStringLiteral("Gone.tf2012")));
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_TRUE(alerts.shown[1].message.contains(QStringLiteral("could not be found")));
    EXPECT_EQ(opened.size(), 1);
}

// The fixture sets no login hook, so nobody can log in here. A store made in the same way but
// without users opens first, which shows that the users' list is what causes the refusal.
TEST_F(DocumentOpening, AFileWithUsersIsRefusedAndLeftAsItWas) {
    const QString plain = companyStore(QStringLiteral("Plain.tf2012"));
    EXPECT_TRUE(delegate.openDocumentWithContentsOfURL(plain, true, nullptr));
    // Without this the next open would find a company open and ask to close it first.
    state = CompanyDocumentState::None;

    const QString withUsers = companyStore(QStringLiteral("Users.tf2012"), {QStringLiteral("Admin")});
    const QByteArray before = digest(withUsers);
    TFError error;
    EXPECT_FALSE(delegate.openDocumentWithContentsOfURL(withUsers, true, &error));
    EXPECT_FALSE(error.localizedDescription().isEmpty());
    EXPECT_EQ(opened, QStringList{plain});
    EXPECT_EQ(digest(withUsers), before);
}

// With the login window: a user who logs in opens the file as that user; a cancel opens nothing and says
// nothing; three wrong tries open nothing, pass the login's error on and leave the file as it was.
TEST_F(DocumentOpening, AFileWithUsersOpensOnlyAfterALogin) {
    // The user is stored as Maria and logs in below as maria, so the case of the name does not
    // matter.
    TFUserMO maria;
    maria.userUUID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    maria.userID = QStringLiteral("Maria");
    const QString path =
        companyStore(QStringLiteral("Users.tf2012"),
                     {LoginUserEntry(maria, QStringLiteral("harbour-7"), PasswordVerifier::kMinIterations)});
    const QByteArray before = digest(path);
    QStringList tries;
    std::shared_ptr<TFUserMO> atOpen;
    // Asks about the login at the one moment when it has to be visible, during the open. A null
    // atOpen means either that nothing was opened or that it was opened with nobody logged in.
    duringOpen = [&] {
        atOpen = UsersMgr::sharedInstance().hasLoggedInUser() ? std::make_shared<TFUserMO>() : nullptr;
    };
    // Acts as the login window: it tries the passwords in turn and answers 1 at the first one
    // accepted, otherwise 0. With an empty list it never calls logIn, which is how a cancel
    // differs from wrong tries.
    delegate.hooks().runUserLogin = [&](UserLoginClient& client) {
        for (const QString& password : tries)
            if (client.logIn(QStringLiteral("maria"), password))
                return 1;
        return 0;
    };
    // The error field says whether the caller gets a filled error. A cancel gives none, since the
    // user knows why nothing opened; in the last case the wrong first try must leave none behind.
    struct Case {
        const char* what;
        QStringList tries;
        bool opens;
        bool error;
    };
    const Case cases[] = {{"cancelled", {}, false, false},
                          {"three wrong tries", {"a", "b", "c"}, false, true},
                          {"the right password after a wrong one", {"a", "harbour-7"}, true, false}};
    for (const Case& c : cases) {
        tries = c.tries;
        // The cases share one fixture, so what the last one left is cleared. A state still at Open
        // would bring in the question about closing the company.
        opened.clear();
        atOpen.reset();
        state = CompanyDocumentState::None;
        TFError error;
        EXPECT_EQ(delegate.openDocumentWithContentsOfURL(path, true, &error), c.opens) << c.what;
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.what;
        EXPECT_EQ(!error.userInfo.isEmpty(), c.error) << c.what;
        EXPECT_EQ(bool(atOpen), c.opens) << c.what << ": the open sees who logged in";
        EXPECT_FALSE(UsersMgr::sharedInstance().hasLoggedInUser()) << c.what << ": a login serves one open";
        EXPECT_EQ(digest(path), before) << c.what;
    }
    // The hook refers to locals of this test, while the delegate lives on until the fixture is
    // destroyed.
    delegate.hooks().runUserLogin = nullptr;
}

// The steps build on each other in one fixture: beeps goes 1, 2, 3 and opened also grows from 1 to
// 3, so a step that is moved or removed changes the numbers after it.
TEST_F(DocumentOpening, ASecondFileWhileACompanyIsOpen) {
    const QString first = companyStore(QStringLiteral("First.tf2012"));
    const QString second = companyStore(QStringLiteral("Second.tf2012"));
    delegate.applicationOpenFile(first);
    ASSERT_EQ(state, CompanyDocumentState::Open);

    // An interchange file does not close the company; it asks to import (cancelled here).
    const QString lxf = dir.filePath(QStringLiteral("data.lxf"));
    writeText(lxf, "!ACCNT\n");
    // The answer is queued beforehand because the alert is answered while the open is still
    // running. 2 is the second button, Cancel.
    alerts.answer(2);
    delegate.applicationOpenFile(lxf);
    EXPECT_EQ(closeAsked, 0);
    EXPECT_EQ(state, CompanyDocumentState::Open);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].buttons, QStringList({"Confirm", "Cancel"}));

    // A second company asks to close the first; Cancel beeps and keeps it.
    allowClose = false;
    delegate.applicationOpenFile(second);
    EXPECT_EQ(closeAsked, 1);
    EXPECT_EQ(beeps, 1);
    // The refused close leaves just the first path in the list; the second file was not opened
    // behind the user's back.
    EXPECT_EQ(opened, QStringList{first});
    allowClose = true;
    delegate.applicationOpenFile(second);
    EXPECT_EQ(opened, QStringList({first, second}));

    // While a company is still opening, or during another open from the desktop: a beep, nothing else.
    state = CompanyDocumentState::Opening;
    delegate.applicationOpenFile(first);
    EXPECT_EQ(beeps, 2);
    state = CompanyDocumentState::None;
    // The inner call comes from within the store open, while state is still None, so it is not an
    // open company that stops it but the delegate's own note that it is working. The outer open
    // still finishes: opened goes from 2 to 3.
    duringOpen = [&] { delegate.applicationOpenFile(second); };
    delegate.applicationOpenFile(first);
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(opened.size(), 3);
    // The note is cleared once the outer open returns; if it stayed set, later opens from the
    // desktop would just beep.
    EXPECT_FALSE(delegate.isWorking());
}

// While a path is held, opening it again answers true and does nothing more. The count of imports
// shows it: 1 after the first open, 1 after the second, and 2 once the queued release has run and
// the file is opened a third time.
TEST_F(DocumentOpening, AnInterchangeFileIsHeldForASecondAndNotImportedTwice) {
    const QString lxf = dir.filePath(QStringLiteral("Payroll.lxf"));
    writeText(lxf, "interchange");
    QStringList imported;
    // This hook belongs to the process and refers to a local list, so it is emptied at the end of
    // the test.
    documentKindHooks().importLXF = [&imported](const QString& path, bool, bool) {
        imported << path;
        return true;
    };
    state = CompanyDocumentState::Open;
    TFError error;
    EXPECT_TRUE(delegate.openDocumentWithContentsOfURL(lxf, true, &error));
    EXPECT_EQ(imported, QStringList{lxf});
    EXPECT_TRUE(HeldDocuments::isHeld(lxf));
    ASSERT_EQ(later.size(), 1u);
    // The release is queued with a delay of 1000 milliseconds, the second during which another
    // double click is absorbed.
    EXPECT_EQ(later.front().first, 1000);

    // The second double click of the same file reaches the held document: nothing is asked or imported.
    const qsizetype asked = alerts.shown.size();
    EXPECT_TRUE(delegate.openDocumentWithContentsOfURL(lxf, true, &error));
    EXPECT_EQ(alerts.shown.size(), asked);
    EXPECT_EQ(imported.size(), 1);

    runLater();
    EXPECT_FALSE(HeldDocuments::isHeld(lxf));
    EXPECT_TRUE(delegate.openDocumentWithContentsOfURL(lxf, true, &error));
    EXPECT_EQ(imported.size(), 2);
    // The third open holds the file again, so its own release has to run before the list of held
    // paths is empty.
    runLater();
    EXPECT_TRUE(HeldDocuments::paths().isEmpty());
    documentKindHooks().importLXF = nullptr;
}

TEST_F(DocumentOpening, ABackupArchiveIsClosedByItsQueuedNoticeAfterTheRestore) {
    const QString backup = dir.filePath(QStringLiteral("Books.tfb"));
    writeText(backup, "backup");
    QStringList restored;
    documentKindHooks().doRestore = [&restored](const QString& path) {
        restored << path;
        return true;
    };
    state = CompanyDocumentState::Open;
    TFError error;

    // The archive goes to the restore with the company open: the restore closes it once the user has
    // chosen where the restored file goes.
    EXPECT_TRUE(delegate.openDocumentWithContentsOfURL(backup, true, &error));
    EXPECT_EQ(restored, QStringList{backup});
    EXPECT_TRUE(HeldDocuments::isHeld(backup));
    EXPECT_TRUE(delegate.openDocumentWithContentsOfURL(backup, true, &error));
    EXPECT_EQ(restored.size(), 1);
    // This release does not go through the later queue but through the run loop's deferred work.
    // Until that is drained the archive stays held, which is why the second open above restored
    // nothing.
    RunLoop::drainDeferred();
    EXPECT_FALSE(HeldDocuments::isHeld(backup));
    // Closed once: a later notice of the name finds no observer left.
    NotifyAll(true, u"delayedClose");
    EXPECT_TRUE(HeldDocuments::paths().isEmpty());
    documentKindHooks().doRestore = nullptr;
}

// Each pass queues the next one: passes 1 to 3 show nothing, and the fourth shows the window and
// leaves the queue empty.
TEST_F(DocumentOpening, TheStartWindowComesOnTheFourthPass) {
    delegate.noCompanyOpenChecker();
    for (int pass = 1; pass <= 3; ++pass) {
        ASSERT_EQ(runLater(1), 1);
        EXPECT_EQ(startWindows, 0) << pass;
    }
    ASSERT_EQ(runLater(1), 1);
    EXPECT_EQ(startWindows, 1);
    EXPECT_TRUE(later.empty());

    // A new check drops the one under way.
    delegate.noCompanyOpenChecker();
    // Two passes of the old check have run when a new one starts. The new check needs four of its
    // own and adds one window, which makes 2; if the old one went on beside it, the count would
    // reach 3.
    runLater(2);
    delegate.noCompanyOpenChecker();
    runLater();
    EXPECT_EQ(startWindows, 2);

    // Not while hidden, scripted, or with a window up.
    hidden = true;
    delegate.noCompanyOpenChecker();
    EXPECT_TRUE(later.empty());
    hidden = false;
    {
        // Scripting lasts as long as this object, so the block ends it before the case with the
        // modal window.
        TFScripting::Scope script;
        delegate.noCompanyOpenChecker();
        EXPECT_TRUE(later.empty());
    }
    modalUp = true;
    delegate.noCompanyOpenChecker();
    // For a modal window the test looks at the outcome and not at the queue: whatever was queued
    // is run, and the count must still be 2.
    runLater();
    EXPECT_EQ(startWindows, 2);
}

TEST_F(DocumentOpening, TheLastCompanyAtLaunch) {
    // Missing: the start window, without a message.
    delegate.loadCompany(dir.filePath(QStringLiteral("Gone.tf2012")), true);
    runLater();
    EXPECT_EQ(startWindows, 1);
    EXPECT_TRUE(alerts.shown.isEmpty());

    // With a modal window up it is tried once more after a second.
    const QString path = companyStore(QStringLiteral("Last.tf2012"));
    modalUp = true;
    // Nothing is opened while the modal window is up; the attempt is queued instead. Once the flag
    // is off, running the queue opens the file.
    delegate.loadCompany(path, true);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later.front().first, 1000);
    EXPECT_TRUE(opened.isEmpty());
    modalUp = false;
    runLater();
    EXPECT_EQ(opened, QStringList{path});
    // With a company open nothing happens.
    delegate.loadCompany(path, true);
    // The hook has set state to Open, so this repeated request leaves the list at one path.
    EXPECT_EQ(opened.size(), 1);
}

// The other process of the hand-over: sends the path given in its environment and ends.
TEST(SingleInstanceChild, SendsItsPath) {
    // The variable is not set in an ordinary run, and the test is then skipped. The parent sets it
    // to its own folder, which is where the two processes find each other.
    const QByteArray folder = qgetenv("TF_HANDOVER_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the other process of the hand-over";
    SingleInstance instance(QString::fromLocal8Bit(folder));
    // A failed expectation gives this process an exit code other than 0, and that is how the
    // parent learns of it.
    EXPECT_TRUE(instance.handOver({QString::fromLocal8Bit(qgetenv("TF_HANDOVER_PATH"))}));
}

TEST(SingleInstance, APathIsHandedToTheRunningCopy) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("run"));
    SingleInstance running(folder);
    QStringList received;
    ASSERT_TRUE(running.listen([&](const QStringList& paths) { received << paths; }));
    // Checks four permission bits and expects none of them: neither the group nor others may read
    // or enter the folder. Mode 0700 passes and 0750 fails.
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadOther | QFileDevice::ReadGroup |
                                            QFileDevice::ExeOther | QFileDevice::ExeGroup),
              QFileDevice::Permissions());
    // A second copy does not listen while the first runs.
    SingleInstance second(folder);
    EXPECT_FALSE(second.listen([](const QStringList&) {}));

    QProcess child;
    // Begins with the environment of this process, so the child runs under the same conditions,
    // and adds the two variables the child reads.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TF_HANDOVER_FOLDER"), folder);
    // The path contains a space and does not have to exist, since it is compared as text and never
    // opened.
    env.insert(QStringLiteral("TF_HANDOVER_PATH"), QStringLiteral("/data/Other Company.tf2012"));
    child.setProcessEnvironment(env);
    // The program starts itself, with a filter that leaves only the child's test to run.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SingleInstanceChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    // Events are processed while waiting, so this process can take the message and notice the end
    // of the child. Simply blocking until the child ends would stop the event loop while the child
    // is sending. After 20 seconds the wait ends, so a stuck child makes the test fail instead of
    // hang.
    QDeadlineTimer deadline(20000);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_EQ(received, QStringList{QStringLiteral("/data/Other Company.tf2012")});
}

// One valid message is damaged in several ways: a relative path, an empty path, one byte too few,
// one byte too many, a start followed by nothing but 0xff bytes, and four different first bytes.
// Missing and extra bytes both have to be noticed.
TEST(SingleInstance, OnlyWellFormedMessagesOfAbsolutePathsAreTaken) {
    bool ok = false;
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode({"/a", "/b c"}), &ok),
              QStringList({"/a", "/b c"}));
    EXPECT_TRUE(ok);
    const QByteArray good = SingleInstance::encode({"/a"});
    for (const QByteArray& bad :
         {SingleInstance::encode({"relative"}), SingleInstance::encode({""}), good.left(good.size() - 1),
          good + "x", QByteArray("TFOP\xff\xff\xff\xff", 8), QByteArray("XXXX") + good.mid(4)}) {
        // The flag is still true from the valid message when the loop begins, so a decode that
        // refused without setting it would be caught at the first bad one.
        SingleInstance::decode(bad, &ok);
        EXPECT_FALSE(ok) << bad.toHex().toStdString();
    }
}

} // namespace
