// The online backup link with a fake utility on the local link, the password sheet, and the pictures of
// the backup panel, the reminder and the password sheet.

#include "support/ProgramCompany.h"
#include "support/Screenshot.h"

#include "app/ui/SavePanel.h"
#include "core/ui/QtAlertPresenter.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/Backup.h"
#include "maintenance/OnlineBackup.h"
#include "maintenance/Squash.h"
#include "maintenance/SquashProc.h"
#include "maintenance/ui/RestorePasswordWinCont.h"
#include "platform/LocalLink.h"
#include "prefs/Prefs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

using namespace programtest;

namespace {

// The utility as the link sees it: it connects, shows its token and keeps what it is told.
struct FakeUtility {
    // Counted on entry, so an attempt that fails to connect is counted too.
    int starts = 0;
    std::vector<locallink::Frame> received;
    std::unique_ptr<locallink::Peer> peer;

    // Plays the start of the utility's process: it connects to the given socket and answers
    // whether that worked. The function holds this pointer, so the fixture takes it out of the
    // shared controller before the utility is destroyed.
    TFMobileMeController::Launcher launcher() {
        return [this](const QString& socketPath, const QByteArray& token) {
            ++starts;
            auto* socket = new QLocalSocket;
            socket->connectToServer(socketPath);
            if (!socket->waitForConnected(2000))
                return false;
            peer = std::make_unique<locallink::Peer>(socket);
            QObject::connect(peer.get(), &locallink::Peer::received,
                             [this](const locallink::Frame& frame) { received.push_back(frame); });
            locallink::Peer* p = peer.get();
            // The token goes out from the event loop, after the launcher has returned, because the
            // side that must take it runs on the same thread. With the peer as the timer's
            // context, the call is dropped if the peer goes first.
            QTimer::singleShot(0, p, [p, token] { p->call(locallink::kAuthenticate, {token}, 2000); });
            return true;
        };
    }
    // Names of the calls in the order they arrived, so a test can compare the whole conversation
    // at once.
    QStringList selectors() const {
        QStringList out;
        for (const auto& f : received)
            out << QString::fromLatin1(f.selector);
        return out;
    }
};

class OnlineBackup : public ProgramCompany {
protected:
    void SetUp() override {
        ProgramCompany::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked about here before the company is used.
        if (HasFatalFailure())
            return;
        Prefs& p = *PrefGetPref();
        // With the backup and the reminder on close turned off, closing the company in a test
        // starts neither unless the test asks for it.
        p.setAutoBackupOnClose(false);
        p.setRemindBackupOnClose(false);
        TFMobileMeController::sharedInstance().setLauncher(utility.launcher());
    }
    // The controller, the backup callback and the panel observer are shared by the whole program
    // and outlive a test. They are put back before the peer and the company go, so nothing is left
    // pointing into this fixture.
    void TearDown() override {
        TFMobileMeController::sharedInstance().reset();
        TFMobileMeController::sharedInstance().setLauncher({});
        SetBackupCallback({});
        TFSavePanelHelper::setRunObserver({});
        utility.peer.reset();
        ProgramCompany::TearDown();
    }
    QAction* menuCommand(const char* name) {
        QMenu* file = main().menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
        // Sends the signal that opening the menu would send, so whatever the program does to its
        // commands at that moment has been done before the action is looked at.
        Q_EMIT file->aboutToShow();
        return main().menuBar()->findChild<QAction*>(QString::fromLatin1(name));
    }
    FakeUtility utility;
};

TEST_F(OnlineBackup, BackUpOnlineSendsTheArchiveOnce) {
    QAction* online = menuCommand("backupFileToDotMac:");
    ASSERT_TRUE(online);
    ASSERT_TRUE(online->isEnabled());
    online->trigger();
    turn();
    // Comparing the whole list also shows that nothing else was sent.
    ASSERT_EQ(utility.selectors(), QStringList{QString::fromLatin1(kOnlineBackupSelector)});
    const auto args = locallink::DecodeValues(utility.received[0].payload);
    ASSERT_TRUE(args && args->size() == 1);
    const QString path = args->front().toString();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Acme.tfmb"));
    EXPECT_TRUE(isSquashFile(path));
    // The company must still be open after its archive was made and sent.
    EXPECT_TRUE(TFCompanyFileDoc::currentCompanyDoc());
    // An utility already connected is not started again.
    online->trigger();
    turn();
    EXPECT_EQ(utility.starts, 1);
    EXPECT_EQ(utility.received.size(), 2u);
}

TEST_F(OnlineBackup, ArchiveIsNamedUpToTheFirstDot) {
    // The current path is swapped for the one call and put back at once, so the fixture closes the
    // company under its own path. The name "Acme.Books.tf2012" must give "Acme.tfmb", not
    // "Acme.Books.tfmb".
    const QString open = CurDataURL();
    SetCurDataURL(dir.filePath(QStringLiteral("Acme.Books.tf2012")));
    const QString path = TFMobileMeController::sharedInstance().createPathForBackupFile();
    SetCurDataURL(open);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Acme.tfmb"));
    // The folder that holds the archive must not be readable by the group or by others.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              0);
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
}

TEST_F(OnlineBackup, FailedBackupSendsNothing) {
    // Fails the writes made while an archive is being squashed and passes every other operation to
    // the usual SquashProc, so the backup starts normally and breaks in the middle.
    SetBackupCallback([](int16_t op, SquashData& data, intptr_t a1, intptr_t a2) -> int64_t {
        return op == kSqWrite && data.squashing ? 1 : SquashProc(op, data, a1, a2);
    });
    TFMobileMeController::sharedInstance().BackupOpenCoFile();
    turn();
    EXPECT_TRUE(utility.received.empty());
    // The archive is made before the utility is needed, so a failed archive does not even start
    // it.
    EXPECT_EQ(utility.starts, 0);
}

TEST_F(OnlineBackup, OnlineRestoreAndTheBackupOnClose) {
    QAction* restore = menuCommand("restoreFileFromDotMac:");
    ASSERT_TRUE(restore);
    restore->trigger();
    turn();
    EXPECT_EQ(utility.selectors(), QStringList{QString::fromLatin1(kOnlineRestoreSelector)});
    // The backup on close names Acme.tfmb, prepared while the company was open.
    PrefGetPref()->setAutoBackupDotMacOnClose(true);
    ASSERT_TRUE(QueryCloseSystemAndBackup(false, true, false));
    turn();
    ASSERT_EQ(utility.received.size(), 2u);
    const auto args = locallink::DecodeValues(utility.received[1].payload);
    ASSERT_TRUE(args && !args->isEmpty());
    // The second call must name a real archive although the company has been closed by then.
    EXPECT_TRUE(isSquashFile(args->front().toString()));
}

TEST_F(OnlineBackup, UtilityThatCannotStartIsReported) {
    TFMobileMeController::sharedInstance().setLauncher(
        [](const QString&, const QByteArray&) { return false; });
    // Earlier alerts are dropped, so the count below is of this call's alone.
    alerts.shown.clear();
    TFMobileMeController::sharedInstance().RestoreCompanyFile();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE((alerts.shown[0].message + alerts.shown[0].informativeText)
                    .contains(QStringLiteral("could not be started")));
}

TEST_F(OnlineBackup, PasswordSheet) {
    RestorePasswordWinCont& sheet = RestorePasswordWinCont::sharedRestorePasswordWinCont();
    // Three rounds run on the one shared sheet: accepted with the box hidden, cancelled with it
    // shown, and accepted through the default button. Each ends with restoreOldPasswordText before
    // the next begins.
    sheet.setForceHideCheckbox(true);
    sheet.setPasswordTitle(QStringLiteral("Online Backup"),
                           QStringLiteral("Enter the password of your backup."), QStringLiteral("Password:"));
    sheet.showWindow(&main());
    EXPECT_EQ(sheet.titleText()->text(), QStringLiteral("Online Backup"));
    EXPECT_FALSE(sheet.okButton()->isEnabled());
    EXPECT_FALSE(sheet.keyChainCheckbox()->isVisible());
    // Ticked by code while hidden: a box the user cannot see must not lead to the password being
    // stored, so savePasswordInKeychain stays false below.
    sheet.keyChainCheckbox()->setChecked(true);
    QTest::keyClicks(sheet.passwordField(), QStringLiteral("s3cret"));
    EXPECT_TRUE(sheet.okButton()->isEnabled());
    QTest::keyClick(sheet.passwordField(), Qt::Key_Return);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.passwordString(), QStringLiteral("s3cret"));
    EXPECT_FALSE(sheet.savePasswordInKeychain());
    // After OK the password is kept in passwordString alone; the field on screen is emptied.
    EXPECT_TRUE(sheet.passwordField()->text().isEmpty());
    sheet.restoreOldPasswordText();
    // With the box shown, ticking it asks for the keychain.
    sheet.setForceHideCheckbox(false);
    sheet.setPasswordTitle(QStringLiteral("Online Backup"), QString(), QStringLiteral("Password:"));
    sheet.showWindow(&main());
    ASSERT_TRUE(sheet.keyChainCheckbox()->isVisible());
    sheet.keyChainCheckbox()->click();
    EXPECT_TRUE(sheet.savePasswordInKeychain());
    sheet.cancel();
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    sheet.restoreOldPasswordText();
    // OK is the dialog's own default: Return presses it after the keyboard has passed over Cancel.
    sheet.showWindow(&main());
    QTest::keyClicks(sheet.passwordField(), QStringLiteral("s3cret"));
    QPushButton* cancel = nullptr;
    for (QPushButton* b : sheet.findChildren<QPushButton*>())
        if (b != sheet.okButton())
            cancel = b;
    ASSERT_TRUE(cancel);
    // In Qt a push button that takes the focus can become the default. Passing over Cancel and on
    // to the check box shows that the default goes back to OK, which Return then presses.
    cancel->setFocus();
    sheet.keyChainCheckbox()->setFocus();
    QTest::keyClick(sheet.keyChainCheckbox(), Qt::Key_Return);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.passwordString(), QStringLiteral("s3cret"));
    sheet.restoreOldPasswordText();
}

// The pictures, written when TF_SCREENSHOT_DIR is set (on a virtual display).
TEST_F(OnlineBackup, ScreenshotOfThePanelsAndTheSheet) {
    const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "pictures only on a virtual display";
    QDir().mkpath(folder);
    // Runs in place of a user while the panel is up. It rejects the panel after the picture, so no
    // backup is made.
    TFSavePanelHelper::setRunObserver([folder](QFileDialog& panel) {
        panel.resize(720, 460);
        turn();
        EXPECT_TRUE(
            testsupport::SaveScreenshot(&panel, {}, folder + QStringLiteral("/backup-panel.png"), true));
        panel.reject();
    });
    menuCommand("command326")->trigger();
    turn();
    // The reminder, as the program shows it.
    QtAlertPresenter real;
    ScopedAlertPresenter shown(&real);
    // Looked for until it shows, however long a busy machine takes to show it; answered "Not Now".
    QTimer answer;
    bool answered = false;
    QObject::connect(&answer, &QTimer::timeout, [folder, &answered] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !answered) {
                EXPECT_TRUE(testsupport::SaveScreenshot(
                    box, {}, folder + QStringLiteral("/backup-reminder.png"), true));
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QStringLiteral("Not Now")) {
                        answered = true;
                        b->click();
                    }
                EXPECT_TRUE(answered) << "the reminder offers Not Now";
                // Set even when the button was not found, so that the box is pictured and reported
                // once and not at every tick.
                answered = true;
            }
    });
    answer.start(50);
    EXPECT_FALSE(TFAutoBackupMgr::GetAutoBackupMgr().PoseRemindBackupDialog(companyFile()));
    answer.stop();
    RestorePasswordWinCont& sheet = RestorePasswordWinCont::sharedRestorePasswordWinCont();
    sheet.setForceHideCheckbox(false);
    sheet.setPasswordTitle(QStringLiteral("Online Backup"),
                           QStringLiteral("Enter the password of your online backup."),
                           QStringLiteral("Password:"));
    sheet.showWindow(nullptr);
    turn();
    EXPECT_TRUE(testsupport::SaveScreenshot(&sheet, {},
                                            folder + QStringLiteral("/restore-password-sheet.png"), true));
    sheet.cancel();
    sheet.restoreOldPasswordText();
}

} // namespace
