// The online backup utility from its own start-up, with a test peer playing the main program on the link
// and the loopback online disk: the start windows, the progress rows, the alerts and their buttons, the
// restore chooser and its sheets, clean-up, and where the pass phrase never goes.

#include "support/DavTestServer.h"
#include "support/Screenshot.h"

#include "app/ui/SavePanel.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"
#include "helpers/BackupAlerts.h"
#include "helpers/BackupImage.h"
#include "helpers/OnlineDisk.h"
#include "helpers/ui/TFMobileMeBackupProgram.h"
#include "platform/BackupUtilityLink.h"
#include "platform/LocalLink.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace helpers;
using testsupport::DavTestServer;

namespace {

const QString kFolder = QString::fromLatin1(kOnlineBackupFolder);
// The tests look for this text in files, log lines and requests, so it has to be one that would
// not turn up there by chance. It is also long enough for the six-character rule.
const QString kPhrase = QStringLiteral("Correct Horse 42");

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The utility, its link and the test share one thread, so waiting has to keep the event loop
// running or nothing would move on. The condition is asked once more at the end, so one that comes
// true on the last round still counts.
bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The user's keyring: it keeps entries across runs, so the remember box is offered.
struct LastingKeyring : InMemorySecretStore {
    // The plain in-memory store does not claim this, and with it the remember box is switched off.
    bool remembersAcrossRuns() override { return true; }
};

// A keyring that is locked and stays locked.
struct LockedKeyring : LastingKeyring {
    int32_t find(const QString& service, const QString& account, StoredSecret* found) override {
        // Just the backup pass phrases are refused. The password of the online disk is still
        // found, so a run gets past the account and reaches the pass phrase before it meets the
        // locked keyring.
        if (service == QLatin1String(BackupPassPhrases::kService))
            return KeychainStatus::kIOError;
        return LastingKeyring::find(service, account, found);
    }
};

// Runs the script on the top modal window of that name once it is up.
void whenUp(const QString& name, std::function<void(QWidget&)> script) {
    // A modal window runs its own event loop inside the call that opens it, so a script must be
    // set up before that call. The timer keeps ticking in the inner loop and finds the window
    // there.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The count is shared through a pointer because a lambda's own copies are const.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, name, script, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        // The count goes up just while the window is missing. After 1500 ticks of 20 ms, that is
        // 30 seconds, the timer gives up without running the script, and the test then fails on
        // whatever the script was to record.
        if ((!modal || modal->objectName() != name) && ++*tries < 1500)
            return;
        // The timer must stop before the script runs. The script may open further windows whose
        // event loops would let it fire again and start the script a second time. It is removed
        // with deleteLater because it is still sending the signal at this point.
        timer->stop();
        timer->deleteLater();
        if (modal && modal->objectName() == name)
            script(*modal);
    });
    timer->start();
}

QPushButton* buttonOf(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The text is typed as key events, so the window reacts as it does to a user and its buttons
// switch on and off. The ASSERT leaves just this helper if the field is missing.
void typeInto(QWidget& w, const char* field, const QString& text) {
    auto* edit = w.findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_TRUE(edit);
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

class BackupUtility : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.ready());
        TFUAppController::pollPauseMs() = 10;
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        // The storage file has to be set before the first setObject, so that the values below go
        // into the test's folder and not into the user's own settings.
        defaults.setStorageFile(dir.filePath(QStringLiteral("TFMobileMeBackup.ini")));
        defaults.setObject(QString::fromLatin1(kOnlineDiskAddressKey), server.address().toString());
        defaults.setObject(QString::fromLatin1(kOnlineDiskUserKey), server.user);
        defaults.setObject(QString::fromLatin1(kOnlineDiskSignUpKey),
                           QStringLiteral("https://signup.example/"));
        // keyring() is virtual and SetUp runs on the finished object, so a derived fixture gets
        // the disk password in its own store without a SetUp of its own.
        keyring().add(QString::fromLatin1(kOnlineDiskKeyringService), server.user, server.password);
        handover = dir.filePath(QStringLiteral("handover"));
        QDir().mkdir(handover);
        ::chmod(QFile::encodeName(handover).constData(), 0700);
        archive = QDir(handover).filePath(QStringLiteral("Acme.tfmb"));
        content = QByteArray("Acme's books, every line of them\n").repeated(500);
        writeAll(archive, content);
        // The lines that would go to the console are collected, so that a test can search them.
        // The sink that was there before is kept and put back in TearDown.
        previousSink = SetConsoleSink([this](const QString& line) { logged << line; });
        // The real call would end the test program. This one records the status and returns, and
        // it takes the progress row at that moment, since the window may be gone later. A run may
        // end before there is a program or a progress window, hence the two checks.
        TFMobileMeBackupProgram::exitProcess() = [this](int status) {
            exits.push_back(status);
            if (program && program->progressWindow)
                rowsAtEnd = program->progressWindow->currentRow();
        };
        // Addresses are recorded and not handed to the desktop, so no browser or settings window
        // opens during a test.
        TFMobileMeBackupProgram::openUrl() = [this](const QUrl& url) { opened.push_back(url); };
    }
    void TearDown() override {
        // The program goes first, while the listener it is linked to still exists. The sink is put
        // back after both, so lines they write on the way out still have somewhere to go.
        program.reset();
        listener.reset();
        SetConsoleSink(previousSink);
        TFSavePanelHelper::setRunObserver({});
        UserDefaults::standardUserDefaults().setStorageFile(QString());
    }
    virtual SecretStore& keyring() { return lasting; }
    // The utility's start-up, linked to a peer that plays the main program.
    void startUtility(SecretStore* store = nullptr) {
        const QString runtime = dir.filePath(QStringLiteral("run"));
        ASSERT_TRUE(locallink::EnsurePrivateFolder(runtime));
        listener = std::make_unique<locallink::Listener>(runtime);
        // Both ends get the same new token: the listener expects it and the program presents it.
        const QByteArray token = locallink::NewToken();
        // The socket must be there before the program starts, because start connects to it. Its
        // name is built from this process's own id, since the test plays both sides in one
        // process.
        ASSERT_TRUE(listener->listen(backuplink::SocketName(QCoreApplication::applicationPid()), token));
        program = std::make_unique<TFMobileMeBackupProgram>(store ? store : &keyring());
        ASSERT_TRUE(program->start(listener->socketPath(), token));
        // The connection is taken up in the event loop, so start can return before the peer
        // exists. send uses the peer without a check and relies on this wait.
        ASSERT_TRUE(waitFor([this] { return listener->peer() != nullptr; }));
    }
    // The message has no answer, so a test learns its effect by waiting for something the utility
    // does.
    void send(const char* selector, const QVariantList& args = {}) {
        listener->peer()->sendOneWay(QByteArray(selector), args);
    }
    bool ended() {
        return waitFor([this] { return !exits.empty(); });
    }
    void putBackup(const QString& name, const QByteArray& bytes, const QString& phrase,
                   const QDateTime& when) {
        const QString file = dir.filePath(name + QStringLiteral(".tfmb"));
        writeAll(file, bytes);
        ASSERT_TRUE(PackFile(file, file + QStringLiteral(".img")));
        ASSERT_TRUE(
            SealImage(file + QStringLiteral(".img"), file + QStringLiteral(".sealed"), phrase.toUtf8()));
        server.makeFolders(kFolder);
        server.put(kFolder + name + QStringLiteral(".tfimage"), readAll(file + QStringLiteral(".sealed")),
                   when);
        // The plain file and the work files are removed, so that what a test finds on disk after a
        // restore came from the server.
        QFile::remove(file);
        QFile::remove(file + QStringLiteral(".img"));
        QFile::remove(file + QStringLiteral(".sealed"));
    }
    void answerSavePanel(const QString& folder, const QString& name) {
        // The folder and the name are captured by value, because the observer runs long after this
        // function has returned.
        TFSavePanelHelper::setRunObserver([folder, name](QFileDialog& panel) {
            panel.setDirectory(folder);
            // These are the object names that Qt's own, non-native file dialog gives its parts. A
            // native panel has no such children, and the ASSERT would say so.
            auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(field);
            field->setText(name);
            auto* box = panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(box && box->button(QDialogButtonBox::Save));
            box->button(QDialogButtonBox::Save)->click();
        });
    }
    // This asks the store itself and not the utility. The account is the file name without its
    // extension, as in "Acme" for Acme.tfmb.
    bool rememberedFor(const QString& account, QString* password = nullptr) {
        StoredSecret found;
        const bool have =
            keyring().find(QString::fromLatin1(BackupPassPhrases::kService), account, &found) == 0;
        if (password)
            *password = found.password;
        return have;
    }
    void shoot(QWidget* window, const char* name) {
        // Pictures are made just when this variable names a folder; otherwise the call does
        // nothing, so the tests do not depend on it.
        const QByteArray folder = qgetenv("TF_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        EXPECT_TRUE(testsupport::SaveScreenshot(
            window, {}, QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name), true));
    }

    QTemporaryDir dir;
    DavTestServer server;
    LastingKeyring lasting;
    std::unique_ptr<locallink::Listener> listener;
    std::unique_ptr<TFMobileMeBackupProgram> program;
    QString handover, archive;
    QByteArray content;
    QStringList logged;
    ConsoleSink previousSink;
    std::vector<int> exits;
    std::vector<QUrl> opened;
    int rowsAtEnd = 0;
};

TEST_F(BackupUtility, ABackupAsksTwiceRemembersShowsItsStepsAndQuits) {
    startUtility();
    bool rememberTicked = false;
    // The script is set up before the message is sent. The window comes up while ended() runs the
    // event loop, and by then nothing else could answer it.
    whenUp(QStringLiteral("TFUStartA"), [&](QWidget& w) {
        rememberTicked = w.findChild<QCheckBox*>(QStringLiteral("rememberCheckBox"))->isChecked();
        EXPECT_FALSE(buttonOf(w, "okButton")->isEnabled());
        typeInto(w, "passwordEditText", kPhrase);
        typeInto(w, "confirmEditText", kPhrase);
        EXPECT_TRUE(buttonOf(w, "okButton")->isEnabled());
        // Return in the confirm field has to do what the OK button does, so the button is checked
        // for being enabled but not clicked.
        QTest::keyClick(w.findChild<QLineEdit*>(QStringLiteral("confirmEditText")), Qt::Key_Return);
    });
    send(backuplink::kManualBackup, {archive});
    ASSERT_TRUE(ended());
    EXPECT_TRUE(rememberTicked);
    EXPECT_EQ(exits, std::vector<int>{0});
    // Row 6 is the last one the backup steps report, so the window followed the run to its end.
    EXPECT_EQ(rowsAtEnd, 6);
    ASSERT_EQ(server.files.count(kFolder + QStringLiteral("Acme.tfimage")), 1u);
    QString remembered;
    EXPECT_TRUE(rememberedFor(QStringLiteral("Acme"), &remembered));
    EXPECT_EQ(remembered, kPhrase);
    EXPECT_FALSE(QFileInfo::exists(handover));
    // The pass phrase is in no file of the run, no log line and no argument.
    QStringList files{DebugLogPath()};
    // The whole temporary folder is searched after the run, hidden files and subfolders included.
    // This takes in the settings file and whatever the utility left there.
    for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    for (const QString& file : files)
        EXPECT_FALSE(readAll(file).contains(kPhrase.toUtf8())) << file.toStdString();
    EXPECT_FALSE(logged.join(QLatin1Char('\n')).contains(kPhrase));
    // On Linux this file holds the arguments of the running process. The utility runs inside the
    // test, so these are its own.
    EXPECT_FALSE(readAll(QStringLiteral("/proc/self/cmdline")).contains(kPhrase.toUtf8()));
    // The files online are sealed with the pass phrase, and none of them may hold it in plain
    // bytes. The request heads are searched for the same reason.
    for (const auto& [path, file] : server.files)
        EXPECT_FALSE(file.bytes.contains(kPhrase.toUtf8()));
    for (const auto& r : server.requests)
        EXPECT_FALSE(r.head.contains(kPhrase.toUtf8()));
}

TEST_F(BackupUtility, WindowBTakesTheRememberedPassPhraseAndRefusesAShortOne) {
    // The entry for Acme is what brings up window B in place of window A, so it must be there
    // before the message arrives.
    keyring().add(QString::fromLatin1(BackupPassPhrases::kService), QStringLiteral("Acme"), kPhrase);
    startUtility();
    bool alertShown = false, stayedOpen = false;
    whenUp(QStringLiteral("TFUStartB"), [&](QWidget& w) {
        auto* remembered = w.findChild<QRadioButton*>(QStringLiteral("radioRemembered"));
        EXPECT_TRUE(remembered->isChecked());
        EXPECT_TRUE(buttonOf(w, "okButton")->isEnabled());
        EXPECT_FALSE(w.findChild<QLineEdit*>(QStringLiteral("passwordEditText"))->isEnabled());
        shoot(&w, "backup-start-window-b.png");
        w.findChild<QRadioButton*>(QStringLiteral("radioNew"))->click();
        EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("passwordEditText"))->isEnabled());
        EXPECT_FALSE(buttonOf(w, "okButton")->isEnabled());
        // Five characters fill both fields and switch the OK button on. The length is judged at
        // the click, which is why the alert appears and not a dead button.
        typeInto(w, "passwordEditText", QStringLiteral("five5"));
        typeInto(w, "confirmEditText", QStringLiteral("five5"));
        // The alert's script has to be set up before the click further down, because click() does
        // not return until the alert is closed.
        whenUp(QStringLiteral("backupAlert"), [&](QWidget& alert) {
            alertShown = static_cast<QMessageBox&>(alert).icon() == QMessageBox::Critical;
            buttonOf(alert, "Button_OK")->click();
            // The look at the window waits 50 ms, so that the alert has closed and the window has
            // emptied its fields. The cancel click then ends the run.
            QTimer::singleShot(50, &w, [&] {
                stayedOpen = w.isVisible() &&
                             w.findChild<QLineEdit*>(QStringLiteral("passwordEditText"))->text().isEmpty() &&
                             w.findChild<QLineEdit*>(QStringLiteral("confirmEditText"))->text().isEmpty();
                buttonOf(w, "cancelButton")->click();
            });
        });
        buttonOf(w, "okButton")->click();
    });
    send(backuplink::kManualBackup, {archive});
    ASSERT_TRUE(ended());
    EXPECT_TRUE(alertShown);
    EXPECT_TRUE(stayedOpen);
    // Cancelled: nothing online, the handed-over file removed by clean-up.
    EXPECT_TRUE(server.files.empty());
    EXPECT_FALSE(QFile::exists(archive));
}

TEST_F(BackupUtility, AnAutomaticBackupWithARememberedPassPhraseShowsNoWindow) {
    keyring().add(QString::fromLatin1(BackupPassPhrases::kService), QStringLiteral("Acme"), kPhrase);
    startUtility();
    bool windowSeen = false;
    // The timer looks every 5 ms for as long as the run lasts, so a start window that came up just
    // briefly would still be seen. It writes to a local variable and is therefore deleted before
    // the check.
    auto* watch = new QTimer;
    QObject::connect(watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            windowSeen = windowSeen || modal->objectName().startsWith(QLatin1String("TFUStart"));
    });
    watch->start(5);
    send(backuplink::kAutoBackup, {archive});
    ASSERT_TRUE(ended());
    delete watch;
    EXPECT_FALSE(windowSeen);
    EXPECT_EQ(server.files.count(kFolder + QStringLiteral("Acme.tfimage")), 1u);
}

TEST_F(BackupUtility, ACancelledUploadLeavesNothingOnlineAndARestoreDuringItQuits) {
    keyring().add(QString::fromLatin1(BackupPassPhrases::kService), QStringLiteral("Acme"), kPhrase);
    // The upload is made to hang, which keeps the backup in progress while the two further
    // messages are sent.
    server.script("PUT", {DavTestServer::Act::Stall});
    startUtility();
    // A backup message without its text is ignored and the utility stays idle.
    send(backuplink::kManualBackup);
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives the
    // message time to arrive, and the state then shows that it was ignored.
    QTest::qWait(200);
    EXPECT_EQ(program->controller().currentState(), kStateIdle);
    send(backuplink::kAutoBackup, {archive});
    ASSERT_TRUE(
        waitFor([this] { return program->progressWindow && program->progressWindow->currentRow() == 4; }));
    QTest::qWait(100);
    shoot(program->progressWindow, "backup-progress.png");
    // A second backup is ignored; a restore quits with clean-up.
    send(backuplink::kManualBackup, {archive});
    QTest::qWait(100);
    EXPECT_TRUE(exits.empty());
    // A restore during a backup does not start a restore. It ends the run with status 0 after
    // clean-up, which removes the handed-over folder and leaves nothing of the upload online.
    send(backuplink::kRestoreFromOnlineDisk);
    ASSERT_TRUE(ended());
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_TRUE(server.files.empty());
    EXPECT_FALSE(QFileInfo::exists(handover));
    EXPECT_EQ(program->controller().cleanupTasks(), 0u);
}

TEST_F(BackupUtility, NoAccountOffersTheSettingsAndEndsTheRun) {
    // Without the address there is no account, although the user name and the password are still
    // stored.
    UserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(kOnlineDiskAddressKey));
    startUtility();
    int buttons = 0;
    whenUp(QStringLiteral("backupAlert"), [&](QWidget& alert) {
        buttons = int(alert.findChildren<QPushButton*>().size());
        buttonOf(alert, "Button_Prefs")->click();
    });
    send(backuplink::kManualBackup, {archive});
    ASSERT_TRUE(ended());
    EXPECT_EQ(buttons, 3);
    ASSERT_EQ(opened.size(), 1u);
    // The settings button opens something local, not the sign-up page, whose address is https.
    EXPECT_TRUE(opened[0].isLocalFile());
}

TEST_F(BackupUtility, WithoutALastingKeyringTheRememberBoxIsOffAndSaysWhy) {
    InMemorySecretStore session;
    // The fixture's keyring is not used in this test, so the disk password has to be added to this
    // store as well. Without it the run would stop at the account and not reach the start window.
    session.add(QString::fromLatin1(kOnlineDiskKeyringService), server.user, server.password);
    startUtility(&session);
    bool boxOff = false, said = false;
    whenUp(QStringLiteral("TFUStartA"), [&](QWidget& w) {
        auto* box = w.findChild<QCheckBox*>(QStringLiteral("rememberCheckBox"));
        // The box must be both off and unticked. One that was merely disabled could still ask for
        // the pass phrase to be remembered.
        boxOff = !box->isEnabled() && !box->isChecked();
        said = w.findChild<QLabel*>(QStringLiteral("cannotRememberText")) != nullptr;
        buttonOf(w, "cancelButton")->click();
    });
    send(backuplink::kManualBackup, {archive});
    ASSERT_TRUE(ended());
    EXPECT_TRUE(boxOff);
    EXPECT_TRUE(said);
}

TEST_F(BackupUtility, EachAlertHasItsButtons) {
    // Each pair is an alert code and the number of buttons it shows. All of them have an OK
    // button, and clicking it makes RunBackupAlert return 0.
    const std::pair<int, int> cases[] = {{-4, 2},  {-5, 2},  {-1, 3}, {-3, 3},
                                         {-15, 3}, {-16, 3}, {-2, 1}, {-9, 1}};
    for (const auto& [code, count] : cases) {
        int seen = 0;
        // RunBackupAlert blocks until a button is clicked, so the script comes first. It has
        // finished before the call returns, which lets it write to a variable of this round.
        whenUp(QStringLiteral("backupAlert"), [&seen](QWidget& alert) {
            seen = int(alert.findChildren<QPushButton*>().size());
            buttonOf(alert, "Button_OK")->click();
        });
        EXPECT_EQ(RunBackupAlert(code, nullptr), 0);
        EXPECT_EQ(seen, count) << code;
    }
}

class LockedBackupUtility : public BackupUtility {
protected:
    // Overriding this one method is enough, because the fixture's set-up, its start-up and its
    // lookups all go through it.
    SecretStore& keyring() override { return locked; }
    LockedKeyring locked;
};

TEST_F(LockedBackupUtility, ALockedKeyringEndsTheRunWithCleanUpAndAFailure) {
    startUtility();
    bool alerted = false;
    whenUp(QStringLiteral("backupAlert"), [&](QWidget& alert) {
        alerted = true;
        buttonOf(alert, "Button_OK")->click();
    });
    send(backuplink::kManualBackup, {archive});
    ASSERT_TRUE(ended());
    EXPECT_TRUE(alerted);
    // A refused keyring ends the run with status 1, where the other runs that end by an alert or a
    // cancel and check the status get 0. It is not taken for a missing entry, which would have
    // opened a start window.
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_FALSE(QFile::exists(archive));
}

TEST_F(BackupUtility, TheChooserListsSortsAsksAndRestores) {
    putBackup(QStringLiteral("Zed"), "zed's books", QStringLiteral("zed phrase"),
              QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC));
    putBackup(QStringLiteral("acme"), "acme's books", kPhrase,
              QDateTime(QDate(2026, 5, 2), QTime(9, 0), Qt::UTC));
    putBackup(QStringLiteral("Beta"), "beta's books", QStringLiteral("beta phrase"),
              QDateTime(QDate(2026, 1, 9), QTime(7, 0), Qt::UTC));
    // This file must not appear among the names in the chooser. It counts as the fourth file in
    // the last check, which shows that the restore removed nothing online.
    server.put(kFolder + QStringLiteral("Other.dmg"), "x");
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkdir(out);
    answerSavePanel(out, QStringLiteral("Restored.tfmb"));
    startUtility();
    std::vector<QStringList> orders;
    bool shortRefused = false, chooserStayed = false;
    auto names = [](QTreeWidget* t) {
        QStringList n;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            n << t->topLevelItem(i)->text(0);
        return n;
    };
    whenUp(QStringLiteral("TFURestoreChooser"), [&](QWidget& w) {
        auto* table = w.findChild<QTreeWidget*>(QStringLiteral("tableView"));
        // The chooser opens before its list has arrived. The restore button comes on with the
        // list, so waiting for it also makes the first order worth reading.
        ASSERT_TRUE(waitFor([&] { return buttonOf(w, "restoreButton")->isEnabled(); }));
        orders.push_back(names(table));
        // A header click with no row selected sorts and selects nothing.
        table->header()->sectionClicked(0);
        orders.push_back(names(table));
        EXPECT_TRUE(table->selectedItems().isEmpty());
        table->header()->sectionClicked(0);
        orders.push_back(names(table));
        table->header()->sectionClicked(1);
        orders.push_back(names(table));
        table->setCurrentItem(table->findItems(QStringLiteral("acme"), Qt::MatchExactly).front());
        table->header()->sectionClicked(1);
        orders.push_back(names(table));
        EXPECT_EQ(table->currentItem()->text(0), QStringLiteral("acme"));
        shoot(&w, "restore-chooser.png");
        // Each script is set up inside the one before, just ahead of the click that opens its
        // window. The way goes from the sheet with a short pass phrase to the alert, back to the
        // sheet, which is cancelled, back to the chooser, and to a second sheet that gets the
        // right one.
        whenUp(QStringLiteral("TFURestorePassword"), [&](QWidget& sheet) {
            typeInto(sheet, "password", QStringLiteral("short"));
            whenUp(QStringLiteral("backupAlert"), [&](QWidget& alert) {
                buttonOf(alert, "Button_OK")->click();
                // These pauses let the window on top close first, so that isVisible speaks of the
                // one beneath it after the click has been dealt with.
                QTimer::singleShot(50, &sheet, [&] {
                    shortRefused = sheet.isVisible();
                    buttonOf(sheet, "cancelButton")->click();
                    QTimer::singleShot(50, &w, [&] {
                        chooserStayed = w.isVisible();
                        whenUp(QStringLiteral("TFURestorePassword"), [&](QWidget& again) {
                            typeInto(again, "password", kPhrase);
                            buttonOf(again, "okButton")->click();
                        });
                        buttonOf(w, "restoreButton")->click();
                    });
                });
            });
            buttonOf(sheet, "okButton")->click();
        });
        buttonOf(w, "restoreButton")->click();
    });
    send(backuplink::kRestoreFromOnlineDisk);
    ASSERT_TRUE(ended());
    ASSERT_EQ(orders.size(), 5u);
    // The list first comes with capitals ahead of small letters. A click on the name column sorts
    // without regard to case and a second click turns that round. The date column then gives 9
    // January, 1 March and 2 May, and its second click turns that round too, with acme still
    // selected.
    EXPECT_EQ(orders[0],
              (QStringList{QStringLiteral("Beta"), QStringLiteral("Zed"), QStringLiteral("acme")}));
    EXPECT_EQ(orders[1],
              (QStringList{QStringLiteral("acme"), QStringLiteral("Beta"), QStringLiteral("Zed")}));
    EXPECT_EQ(orders[2],
              (QStringList{QStringLiteral("Zed"), QStringLiteral("Beta"), QStringLiteral("acme")}));
    EXPECT_EQ(orders[3],
              (QStringList{QStringLiteral("Beta"), QStringLiteral("Zed"), QStringLiteral("acme")}));
    EXPECT_EQ(orders[4],
              (QStringList{QStringLiteral("acme"), QStringLiteral("Zed"), QStringLiteral("Beta")}));
    EXPECT_TRUE(shortRefused);
    EXPECT_TRUE(chooserStayed);
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(readAll(QDir(out).filePath(QStringLiteral("Restored.tfmb"))), QByteArray("acme's books"));
    // Nothing online changed.
    EXPECT_EQ(server.files.size(), 4u);
}

TEST_F(BackupUtility, AWrongRememberedPassPhraseIsForgottenAndTheSheetAsksAgain) {
    putBackup(QStringLiteral("Acme"), "acme's books", kPhrase, QDateTime::currentDateTimeUtc());
    // With an entry in the keyring the chooser does not ask for a pass phrase. The stale one is
    // tried on the downloaded image, and the sheet for a bad pass phrase comes up when that fails.
    keyring().add(QString::fromLatin1(BackupPassPhrases::kService), QStringLiteral("Acme"),
                  QStringLiteral("stale phrase"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkdir(out);
    answerSavePanel(out, QStringLiteral("Acme.tfmb"));
    startUtility();
    bool variantA = false, progressUp = false;
    whenUp(QStringLiteral("TFURestoreChooser"), [&](QWidget& w) {
        ASSERT_TRUE(waitFor([&] { return buttonOf(w, "restoreButton")->isEnabled(); }));
        whenUp(QStringLiteral("TFURestoreBadPasswordA"), [&](QWidget& sheet) {
            variantA = true;
            // The sheet belongs to a restore already under way, so the progress window has to be
            // up at this point and not the chooser alone.
            progressUp = program->progressWindow && program->progressWindow->isVisible();
            if (program->progressWindow)
                shoot(program->progressWindow, "restore-progress.png");
            typeInto(sheet, "password", kPhrase);
            buttonOf(sheet, "restoreButton")->click();
        });
        buttonOf(w, "restoreButton")->click();
    });
    send(backuplink::kRestoreFromOnlineDisk);
    ASSERT_TRUE(ended());
    EXPECT_TRUE(variantA);
    EXPECT_TRUE(progressUp);
    // The stale entry is gone and the pass phrase typed into the sheet has not taken its place, so
    // the next restore will ask.
    EXPECT_FALSE(rememberedFor(QStringLiteral("Acme")));
    EXPECT_EQ(readAll(QDir(out).filePath(QStringLiteral("Acme.tfmb"))), QByteArray("acme's books"));
}

TEST_F(BackupUtility, EscapeInTheChooserCancelsTheRestore) {
    putBackup(QStringLiteral("Acme"), "acme's books", kPhrase, QDateTime::currentDateTimeUtc());
    startUtility();
    whenUp(QStringLiteral("TFURestoreChooser"), [&](QWidget& w) {
        ASSERT_TRUE(waitFor([&] { return buttonOf(w, "restoreButton")->isEnabled(); }));
        // The key is sent after the list has loaded, so it cancels a chooser that is ready for
        // use. No GET on the server means that no backup was fetched.
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    send(backuplink::kRestoreFromOnlineDisk);
    ASSERT_TRUE(ended());
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_TRUE(program->controller().userCancelled());
    EXPECT_EQ(server.count("GET"), 0);
}

TEST_F(BackupUtility, ARestoreWithNoBackupsOnlineSaysSoAndEnds) {
    server.makeFolders(kFolder);
    // The folder exists and is not empty, but its one file is no image of ours, so the list comes
    // out empty. This is told to the user by its own text, and the run still ends with status 0.
    server.put(kFolder + QStringLiteral("Acme.dmg"), "x");
    startUtility();
    bool sawNoFiles = false;
    whenUp(QStringLiteral("backupAlert"), [&](QWidget& alert) {
        sawNoFiles =
            static_cast<QMessageBox&>(alert).text() == BackupString("Err_Restore_GetFileList_NoFiles_Title");
        buttonOf(alert, "Button_OK")->click();
    });
    send(backuplink::kRestoreFromOnlineDisk);
    ASSERT_TRUE(ended());
    EXPECT_TRUE(sawNoFiles);
    EXPECT_EQ(exits, std::vector<int>{0});
}

} // namespace
