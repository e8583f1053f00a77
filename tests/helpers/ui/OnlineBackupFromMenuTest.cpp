// The online backup and restore from the main program's File menu, from its start-up: the main program
// makes the archive and starts the utility on its link (here the utility's own start-up in this process),
// the utility asks for the pass phrase, backs up to the loopback online disk and ends; the restore lists
// the backup, takes the remembered pass phrase and restores the archive where the user says.

#include "support/DavTestServer.h"
#include "support/ProgramCompany.h"

#include "app/ui/SavePanel.h"
#include "helpers/OnlineDisk.h"
#include "helpers/ui/TFMobileMeBackupProgram.h"
#include "maintenance/OnlineBackup.h"
#include "maintenance/Squash.h"
#include "prefs/Prefs.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>

using namespace programtest;
using namespace helpers;
using testsupport::DavTestServer;

namespace {

// Runs the online backup and then the restore end to end in one process, against a loopback server
// and an in-memory keyring that claims to last across runs. The fixture replaces two hooks: the
// launcher builds the utility object and queues its start, and the exit hook records the status
// and queues the object's removal. Scripts queued with whenUp answer the modal dialogs while
// events are processed, so they are set up before the menu action is triggered. The server's
// files, the keyring and the exit statuses carry over from the backup to the restore.
struct LastingKeyring : InMemorySecretStore {
    bool remembersAcrossRuns() override { return true; }
};

// Handles events in slices of at most 20 ms until the condition holds or the time is up. The
// condition is asked once more at the end, so one that came true in the last slice still counts.
bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Looks for the named modal every 20 ms and gives up after 1500 looks, about 30 seconds; the
// script is then skipped, and the caller's own wait has to report it.
void whenUp(const QString& name, std::function<void(QWidget&)> script) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, name, script, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if ((!modal || modal->objectName() != name) && ++*tries < 1500)
            return;
        // Stopped before the script runs, because a script may process events itself and a live
        // timer would then run it a second time. The timer is deleted later since its own signal
        // is still being delivered.
        timer->stop();
        timer->deleteLater();
        if (modal && modal->objectName() == name)
            script(*modal);
    });
    timer->start();
}

class OnlineBackupFromMenu : public ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(server.ready());
        PrefGetPref()->setAutoBackupOnClose(false);
        PrefGetPref()->setRemindBackupOnClose(false);
        SetDefaultSecretStore(keyring);
        keyring->add(QString::fromLatin1(kOnlineDiskKeyringService), server.user, server.password);
        UserDefaults& defaults = UserDefaults::standardUserDefaults();
        defaults.setObject(QString::fromLatin1(kOnlineDiskAddressKey), server.address().toString());
        defaults.setObject(QString::fromLatin1(kOnlineDiskUserKey), server.user);
        TFUAppController::pollPauseMs() = 10;
        // Removing the utility directly in the hook could destroy the object whose code is calling
        // it, so that waits for the next turn of the event loop.
        TFMobileMeBackupProgram::exitProcess() = [this](int status) {
            exits.push_back(status);
            // The utility's process ends: its link goes with it.
            QTimer::singleShot(0, [this] { utility.reset(); });
        };
        // The main program starts the utility; here its start-up runs in this process.
        TFMobileMeController::sharedInstance().setLauncher(
            [this](const QString& socket, const QByteArray& token) {
                utility = std::make_unique<TFMobileMeBackupProgram>();
                // The start is queued so that the launcher returns first; socket and token are
                // copied because the references may be gone by then.
                QTimer::singleShot(0, [this, socket, token] { utility->start(socket, token); });
                return true;
            });
    }
    void TearDown() override {
        utility.reset();
        TFMobileMeController::sharedInstance().reset();
        // The shared controller outlives the fixture, so the launcher that captured this must go.
        TFMobileMeController::sharedInstance().setLauncher({});
        TFSavePanelHelper::setRunObserver({});
        SetDefaultSecretStore(nullptr);
        ProgramCompany::TearDown();
    }
    QAction* menuCommand(const char* name) {
        QMenu* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
        // The menu is never opened on screen, so the signal is sent by hand to run whatever is
        // connected to it before the command is looked up.
        Q_EMIT file->aboutToShow();
        return main().menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }

    DavTestServer server;
    std::shared_ptr<LastingKeyring> keyring = std::make_shared<LastingKeyring>();
    std::unique_ptr<TFMobileMeBackupProgram> utility;
    std::vector<int> exits;
};

TEST_F(OnlineBackupFromMenu, BackUpOnlineThenRestoreFromOnlineBackup) {
    const QString phrase = QStringLiteral("Acme's own phrase");
    whenUp(QStringLiteral("TFUStartA"), [&](QWidget& w) {
        w.findChild<QLineEdit*>(QStringLiteral("passwordEditText"))->setText(phrase);
        w.findChild<QLineEdit*>(QStringLiteral("confirmEditText"))->setText(phrase);
        w.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    QAction* online = menuCommand("backupFileToDotMac:");
    ASSERT_TRUE(online && online->isEnabled());
    online->trigger();
    // The status is recorded one turn before the utility is removed; waiting for both means the
    // restore starts with no utility left over.
    ASSERT_TRUE(waitFor([this] { return exits.size() == 1 && !utility; }));
    EXPECT_EQ(exits[0], 0);
    const QString backup = QString::fromLatin1(kOnlineBackupFolder) + QStringLiteral("Acme.tfimage");
    ASSERT_EQ(server.files.count(backup), 1u);

    const QString out = dir.filePath(QStringLiteral("restored"));
    QDir().mkdir(out);
    TFSavePanelHelper::setRunObserver([out](QFileDialog& panel) {
        panel.setDirectory(out);
        panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Acme.tfmb"));
        panel.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Save)
            ->click();
    });
    QStringList listed;
    whenUp(QStringLiteral("TFURestoreChooser"), [&](QWidget& w) {
        auto* restore = w.findChild<QPushButton*>(QStringLiteral("restoreButton"));
        // The rows are read only once the button is enabled. This wait processes events inside the
        // timer's callback.
        ASSERT_TRUE(waitFor([&] { return restore->isEnabled(); }));
        auto* table = w.findChild<QTreeWidget*>(QStringLiteral("tableView"));
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            listed << table->topLevelItem(i)->text(0);
        table->setCurrentItem(table->topLevelItem(0));
        restore->click();
    });
    // No script answers a pass phrase dialog this time: if one came up, the restore would stall
    // and the wait below would run out.
    menuCommand("restoreFileFromDotMac:")->trigger();
    ASSERT_TRUE(waitFor([this] { return exits.size() == 2; }));
    EXPECT_EQ(exits[1], 0);
    EXPECT_EQ(listed, QStringList{QStringLiteral("Acme")});
    // What comes back is the main program's archive, ready for its own restore.
    EXPECT_TRUE(isSquashFile(QDir(out).filePath(QStringLiteral("Acme.tfmb"))));
    failShown();
}

} // namespace
