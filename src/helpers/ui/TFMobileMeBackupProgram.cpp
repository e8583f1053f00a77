/*
 * Runs one online backup or restore: a link message picks the action, the main thread shows the
 * windows, and a worker thread carries out the controller's steps. Before a worker starts, the
 * controller's hooks are pointed at the window of that stage, and through onMain they bring
 * progress, errors and questions back to the main thread. m_ended is the shared stop flag: once it
 * is set, queued work and further messages are dropped, and code returning from a dialog checks it
 * before going on. An end asked for through terminate is queued to finish, which closes the
 * dialogs, joins the worker, cleans up and exits, in that order.
 */
#include "helpers/ui/TFMobileMeBackupProgram.h"

#include "app/ui/QtAlertAudio.h"
#include "app/ui/SavePanel.h"
#include "core/base/CrashHandler.h"
#include "core/base/DebugLog.h"
#include "core/base/Keychain.h"
#include "core/base/UserDefaults.h"
#include "helpers/BackupAlerts.h"
#include "platform/BackupUtilityLink.h"
#include "platform/LocalLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace helpers {

namespace {

TFMobileMeBackupProgram*& currentProgram() {
    static TFMobileMeBackupProgram* program = nullptr;
    return program;
}

// Cuts at the last dot only, and a name that merely starts with a dot stays whole: "Books.2.tfmb"
// gives "Books.2", while ".tfmb" has its dot at 0 and is returned unchanged.
QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// The string keys are the prefix and a number counted from 1, so "Restore_Step" with 5 looks up
// Restore_Step1 to Restore_Step5, and row n of a window is at index n - 1.
QStringList rowTexts(const char* prefix, int count) {
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << BackupString(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i).toLatin1().constData());
    return rows;
}

} // namespace

TFMobileMeBackupProgram::TFMobileMeBackupProgram(SecretStore* keyring)
    : m_keyring(keyring), m_controller(keyring) {
    currentProgram() = this;
    TFUAppController::Hooks& hooks = m_controller.hooks();
    // terminate only posts finish to the main thread, so the controller may call this hook from
    // the worker without the worker being made to wait for itself.
    hooks.terminate = [this](int status) { terminate(status); };
}

TFMobileMeBackupProgram::~TFMobileMeBackupProgram() {
    // Set before the join, because joinWorker serves events: work the worker has queued through
    // onMain is then released without running against an object that is going away.
    m_ended = true;
    m_controller.setUserCancelled(true);
    joinWorker();
    // Comes after the join, so that cleanup does not run while the worker is still in the middle
    // of its steps.
    m_controller.cleanup();
    if (m_peer)
        m_peer->disconnect(this);
    // Another program may have been constructed since and taken the place; its pointer must not be
    // cleared.
    if (currentProgram() == this)
        currentProgram() = nullptr;
}

TFMobileMeBackupProgram* TFMobileMeBackupProgram::current() {
    return currentProgram();
}

std::function<void(int)>& TFMobileMeBackupProgram::exitProcess() {
    static std::function<void(int)> exit = [](int status) { QCoreApplication::exit(status); };
    return exit;
}

std::function<void(const QUrl&)>& TFMobileMeBackupProgram::openUrl() {
    static std::function<void(const QUrl&)> open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

bool TFMobileMeBackupProgram::start(const QString& linkPath, const QByteArray& token) {
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    CrashHandler::startCrashHandingForApplicationNamed(
        QStringLiteral("TFMobileMeBackup"), QStringLiteral("com.norvane.TFMobileMeBackup"), QString(),
        defaults.stringForKey(QStringLiteral("TFCrashReporterPath")), QStringLiteral("TFMobileMeBackup"),
        defaults.stringForKey(QStringLiteral("TFErrorReportEmail")), QFileInfo(DebugLogPath()).path());
    UserDefaults::standardUserDefaults().installAsAppDefaults();
    InstallAlertSounds();
    auto* socket = new QLocalSocket;
    socket->connectToServer(linkPath);
    // Blocks the caller for at most 3 seconds. Until the Peer below is made nothing else owns the
    // socket, so this failure path deletes it.
    if (!socket->waitForConnected(3000)) {
        delete socket;
        ConsoleLog(QStringLiteral("TFMobileMeBackup could not reach Tallyfold's link."));
        return false;
    }
    m_peer = std::make_unique<locallink::Peer>(socket);
    // Connected before the authenticating call, so that a message arriving right behind its answer
    // finds a receiver.
    connect(m_peer.get(), &locallink::Peer::received, this, &TFMobileMeBackupProgram::received);
    // The link going away leaves an operation under way to finish.
    connect(m_peer.get(), &locallink::Peer::lost, this,
            [] { ConsoleLog(QStringLiteral("TFMobileMeBackup's link with Tallyfold closed.")); });
    if (!m_peer->call(locallink::kAuthenticate, {token}, 10000)) {
        ConsoleLog(QStringLiteral("Tallyfold refused TFMobileMeBackup's link."));
        m_peer.reset();
        return false;
    }
    return true;
}

void TFMobileMeBackupProgram::received(const locallink::Frame& frame) {
    // No value means the payload could not be decoded. The link is then dropped instead of the
    // message being skipped.
    const std::optional<QVariantList> args = locallink::DecodeValues(frame.payload);
    if (!args) {
        m_peer->drop();
        return;
    }
    // A call is answered with an error so that its sender is not left waiting for a result; the
    // message itself is still handled below like a one-way one.
    if (frame.kind == locallink::FrameKind::Call)
        m_peer->replyError(frame.callId, QStringLiteral("the utility takes one-way messages only"));
    handleMessage(frame.selector, *args);
}

void TFMobileMeBackupProgram::handleMessage(const QByteArray& selector, const QVariantList& args) {
    if (m_ended)
        return;
    const LinkAction action = m_controller.linkMessage(selector, args);
    switch (action) {
    case LinkAction::Ignore:
        return;
    case LinkAction::Quit:
        m_controller.allDone();
        return;
    case LinkAction::Restore:
        m_controller.setCurrentState(kStateRestore);
        // The run opens dialogs with event loops of their own. Starting it from a zero timer lets
        // the link's signal handler return first, instead of staying on the stack for the whole
        // run.
        QTimer::singleShot(0, this, [this] { runRestore(); });
        return;
    case LinkAction::ManualBackup:
    case LinkAction::AutoBackup: {
        const bool manual = action == LinkAction::ManualBackup;
        m_controller.setCurrentState(manual ? kStateManualBackup : kStateAutoBackup);
        if (!m_controller.takeAccount()) {
            QTimer::singleShot(0, this, [this] { displayError(-1, nullptr); });
            return;
        }
        // Set before the backup is queued, so that a run ended at its very first window already
        // has this task noted when finish calls cleanup.
        m_controller.setCleanupTasks(kCleanHandedOverFile);
        QTimer::singleShot(0, this, [this, manual] { runBackup(manual); });
        return;
    }
    }
}

// ---- Threads

void TFMobileMeBackupProgram::onMain(const std::function<void()>& work) {
    // A blocking queued call to the thread it is made from would wait for itself forever, so work
    // asked for on the main thread runs directly.
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    // The worker stands still until the main thread is through with the work. That is why work may
    // be captured by reference, and why callers may hand over references to their own locals, as
    // the listed and askNewPassPhrase hooks do.
    QMetaObject::invokeMethod(
        this,
        [this, &work] {
            // After the end the work is skipped but the worker is still released, so a result the
            // work would have set keeps its initial value.
            if (!m_ended)
                work();
        },
        Qt::BlockingQueuedConnection);
}

void TFMobileMeBackupProgram::startWorker(std::function<void()> work) {
    // m_worker owns the thread, and a QThread must not be destroyed while it runs, so an earlier
    // worker is waited for before reset replaces it.
    joinWorker();
    m_worker.reset(QThread::create(std::move(work)));
    m_worker->start();
}

void TFMobileMeBackupProgram::joinWorker() {
    if (!m_worker)
        return;
    // The worker may be waiting on the main thread: serve it meanwhile.
    while (!m_worker->wait(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m_worker.reset();
}

bool TFMobileMeBackupProgram::canRemember() {
    return KeychainController::canRememberPasswords(m_keyring);
}

// ---- Alerts and the end of the run

void TFMobileMeBackupProgram::displayError(int code, QWidget* window) {
    if (m_ended)
        return;
    // The alert blocks until it is answered, and the button pressed then decides how the run goes
    // on. On the worker's behalf this is reached through onMain, so the worker waits for the
    // answer too.
    handleErrorAlertResult(RunBackupAlert(code, window), code);
}

void TFMobileMeBackupProgram::handleErrorAlertResult(int button, int code) {
    // For these codes the user goes on in the window that raised the alert, so the answer ends
    // nothing.
    if (AlertKeepsWindowOpen(code))
        return;
    // Tested before the button, so the answer does not matter here. The process ends with status
    // 1, where the two button branches below end with 0.
    if (code == kKeyringRefusedAlert) {
        terminate(1);
        return;
    }
    if (button == 1) {
        const QUrl signUp(
            UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kOnlineDiskSignUpKey)));
        // The address comes from the user defaults, so only an https one is opened. With a missing
        // address or another scheme nothing opens, and the run ends all the same.
        if (signUp.scheme() == QLatin1String("https"))
            openUrl()(signUp);
        terminate(0);
    } else if (button == 2) {
        // The utility's settings stand for the online account's preferences.
        openUrl()(QUrl::fromLocalFile(QSettings(QSettings::IniFormat, QSettings::UserScope,
                                                QStringLiteral("Tallyfold"), QStringLiteral("Tallyfold"))
                                          .fileName()));
        terminate(0);
    } else {
        m_controller.allDone();
    }
}

void TFMobileMeBackupProgram::keyringRefused() {
    RunBackupAlert(kKeyringRefusedAlert, nullptr);
    // Button 0 is only a filler, as the code alone leads to the end of the run. Callers just have
    // to return afterwards without calling allDone.
    handleErrorAlertResult(0, kKeyringRefusedAlert);
}

void TFMobileMeBackupProgram::terminate(int status) {
    // Queued even when called on the main thread: the caller, often deep inside a dialog or an
    // alert, gets to return first, and finish runs from the event loop.
    QMetaObject::invokeMethod(
        this, [this, status] { finish(status); }, Qt::QueuedConnection);
}

void TFMobileMeBackupProgram::finish(int status) {
    if (m_ended)
        return;
    // Makes a second queued finish return at once and turns off the work that onMain still has
    // waiting.
    m_ended = true;
    // Set ahead of the join, so that a worker that looks at the flag can stop early instead of
    // holding up the end.
    m_controller.setUserCancelled(true);
    // Closing the dialogs makes their exec calls return, so the functions waiting in them unwind
    // and see m_ended. done is called directly because reject is overridden in the progress window
    // and the chooser to act as Cancel.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    joinWorker();
    m_controller.cleanup();
    // Stored before the exit call, so that whatever stands in exitProcess can already read it
    // through exitStatus.
    m_exitStatus = status;
    exitProcess()(status);
}

// ---- Backup

void TFMobileMeBackupProgram::runBackup(bool manual) {
    if (m_ended)
        return;
    // The start functions return 0 to go on, 1 when the user declined or the run ended, and 2 when
    // the keyring refused. After a 2 the end is already queued, so only a 1 calls allDone.
    const int chosen = manual ? doManualBackupStart() : doAutoBackupStart();
    if (m_ended)
        return;
    if (chosen == 1) {
        m_controller.allDone();
        return;
    }
    if (chosen != 0)
        return;
    const QString name = QFileInfo(m_controller.backupFilePath()).fileName();
    auto* window = new TFUProgressWindow("TFUBackup", BackupString("Backup_Title").arg(name),
                                         rowTexts("Backup_Step", 6));
    // This window is shown without exec and outlives this function, so it deletes itself when
    // closed. progressWindow is a QPointer and turns null then, which is why the hooks test it
    // before each use.
    window->setAttribute(Qt::WA_DeleteOnClose);
    progressWindow = window;
    window->onCancel = [this] { m_controller.setUserCancelled(true); };
    window->show();
    window->startStepWithInt(1);
    TFUAppController::Hooks& hooks = m_controller.hooks();
    // The hooks are set before the worker starts, so its first step already finds them and they
    // are not changed under a running worker.
    hooks.startStep = [this](int row) {
        onMain([this, row] {
            if (progressWindow)
                progressWindow->startStepWithInt(row);
        });
    };
    hooks.displayError = [this](int code) { onMain([this, code] { displayError(code, progressWindow); }); };
    startWorker([this] { m_controller.doBackupSteps(); });
}

int TFMobileMeBackupProgram::doManualBackupStart() {
    const QString name = QFileInfo(m_controller.backupFilePath()).fileName();
    BackupPassPhrases& phrases = m_controller.passPhrases();
    SecretBytes remembered;
    // Found opens window B, which offers the remembered pass phrase as a choice. Without one the
    // window asks for a new one only.
    const KeyringRead read = phrases.passwordForFile(name, &remembered);
    if (read == KeyringRead::Refused) {
        keyringRefused();
        return 2;
    }
    TFUStartWinController window(read == KeyringRead::Found, name, canRemember(),
                                 [this](int code, QWidget* parent) { displayError(code, parent); });
    // finish may have closed the window, so m_ended counts as a refusal as well; runBackup then
    // returns before it would call allDone.
    if (window.exec() != QDialog::Accepted || m_ended)
        return 1;
    const int type = window.passwordType();
    m_controller.setPasswordType(type);
    SecretBytes entered = window.password();
    if (type == kNewRemembered) {
        phrases.createPasswordForFile(name, entered);
        // Enabled only after this run has stored a pass phrase itself, so cleanup can tell it from
        // one that was remembered before.
        m_controller.enableCleanupTask(kCleanRememberedAdded);
    }
    // For a remembered pass phrase the value read from the keyring is used, not the window's
    // fields. Either way the choice ends up as the temporary pass phrase, with its cleanup task
    // enabled.
    phrases.setTempPassword(type == kUseRemembered ? remembered : entered);
    m_controller.enableCleanupTask(kCleanTempPassPhrase);
    return 0;
}

int TFMobileMeBackupProgram::doAutoBackupStart() {
    const QString name = QFileInfo(m_controller.backupFilePath()).fileName();
    BackupPassPhrases& phrases = m_controller.passPhrases();
    // When a remembered pass phrase is found, this call also sets it as the temporary one. The
    // automatic backup then starts without any window, and only the type and the cleanup task are
    // left to note.
    const KeyringRead read = phrases.createTempPasswordFromFile(name);
    if (read == KeyringRead::Refused) {
        keyringRefused();
        return 2;
    }
    if (read == KeyringRead::Found) {
        m_controller.setPasswordType(kUseRemembered);
        m_controller.enableCleanupTask(kCleanTempPassPhrase);
        return 0;
    }
    TFUStartWinController window(false, name, canRemember(),
                                 [this](int code, QWidget* parent) { displayError(code, parent); });
    if (window.exec() != QDialog::Accepted || m_ended)
        return 1;
    const int type = window.passwordType();
    m_controller.setPasswordType(type);
    const SecretBytes entered = window.password();
    if (type == kNewRemembered) {
        phrases.createPasswordForFile(name, entered);
        m_controller.enableCleanupTask(kCleanRememberedAdded);
    }
    phrases.setTempPassword(entered);
    m_controller.enableCleanupTask(kCleanTempPassPhrase);
    return 0;
}

// ---- Restore

void TFMobileMeBackupProgram::runRestore() {
    if (m_ended)
        return;
    // The same failure shows alert -1 for a backup but -15 for a restore.
    if (!m_controller.takeAccount()) {
        displayError(-15, nullptr);
        return;
    }
    const QString destination = chooseFile();
    if (m_ended)
        return;
    if (!destination.isEmpty()) {
        ConsoleLog(
            QStringLiteral("***   will restore %1 to %2").arg(m_controller.backupFilePath(), destination));
        if (downloadFile(destination) && !m_ended)
            ConsoleLog(QStringLiteral("TFMobileMeBackup restored %1").arg(destination));
    }
    // A cancelled chooser and a completed download both come here; after finish has run there is
    // nothing left to end.
    if (!m_ended)
        m_controller.allDone();
}

QString TFMobileMeBackupProgram::chooseFile() {
    TFURestoreChooserController window;
    // The window lives on this function's stack, and hooks on the worker's side reach it only
    // through this pointer.
    chooser = &window;
    window.onCancel = [this] { m_controller.setUserCancelled(true); };
    window.onRestore = [this](const QString& name) {
        // The chooser hands over a name without extension, while the controller's path carries
        // one; downloadFile cuts it off again for its title.
        m_controller.setBackupFilePath(name + QLatin1Char('.') +
                                       QLatin1String(backuplink::kArchiveExtension));
        getPasswordForFile(name);
    };
    TFUAppController::Hooks& hooks = m_controller.hooks();
    hooks.startStep = [this](int step) {
        onMain([this, step] {
            if (chooser)
                chooser->advanceStep(step);
        });
    };
    hooks.listed = [this](const std::vector<OnlineBackupEntry>& list) {
        // The list belongs to the worker and is captured by reference, which holds because onMain
        // keeps the worker waiting until the chooser has taken it.
        onMain([this, &list] {
            if (chooser)
                chooser->setFileList(list);
        });
    };
    hooks.displayError = [this](int code) {
        onMain([this, code] {
            // The chooser is told of the error before the alert blocks, so it does not look busy
            // behind it.
            if (chooser)
                chooser->gotAnError();
            displayError(code, chooser);
        });
    };
    startWorker([this] { m_controller.prepareTable(); });
    const int result = window.exec();
    // Cleared before the join: calls the worker still has waiting are served there, and must find
    // no chooser to act on.
    chooser = nullptr;
    joinWorker();
    if (m_ended)
        return {};
    switch (result) {
    case TFURestoreChooserController::kRC_Restore:
        ConsoleLog(QStringLiteral("chooseFile got kRC_Restore result from TFURestoreChooserController"));
        return window.restoreDestination();
    case TFURestoreChooserController::kRC_Cancel:
        ConsoleLog(QStringLiteral("chooseFile got kRC_Cancel result from TFURestoreChooserController"));
        return {};
    default:
        return {};
    }
}

void TFMobileMeBackupProgram::getPasswordForFile(const QString& name) {
    BackupPassPhrases& phrases = m_controller.passPhrases();
    // A remembered pass phrase becomes the temporary one here, and the sheet below is skipped.
    const KeyringRead read = phrases.createTempPasswordFromFile(name + QStringLiteral(".tfmb"));
    if (read == KeyringRead::Refused) {
        keyringRefused();
        return;
    }
    if (read != KeyringRead::Found) {
        TFURestorePasswordController sheet(
            TFURestorePasswordController::Kind::Chooser,
            [this](int code, QWidget* parent) { displayError(code, parent); }, chooser);
        // Cancelling the sheet leaves the chooser open, so the user can pick another backup or
        // press Cancel there.
        if (sheet.exec() != QDialog::Accepted || m_ended)
            return;
        phrases.setTempPassword(sheet.password());
    }
    m_controller.enableCleanupTask(kCleanTempPassPhrase);
    if (!chooser)
        return;
    auto panel = TFSavePanelHelper::savePanel(
        BackupString("RestoreDest: Message"), BackupString("RestoreDest: Message"),
        name + QStringLiteral(".tfmb"), 0, QStringLiteral("tfmb"), false);
    if (QFileDialog* dialog = panel->panel()) {
        dialog->setLabelText(QFileDialog::Accept, BackupString("RestoreDest: OK Button"));
        dialog->setLabelText(QFileDialog::FileName, BackupString("RestoreDest: Name Label"));
        dialog->setDirectory(QDir::homePath());
    }
    const QString destination = panel->doOnceAndReturnURL();
    // An empty destination means the save panel was cancelled; the chooser then stays up. Only a
    // chosen one ends it, with kRC_Restore, which lets chooseFile return.
    if (!destination.isEmpty() && chooser && !m_ended)
        chooser->finishWithDestination(destination);
}

bool TFMobileMeBackupProgram::downloadFile(const QString& destination) {
    const QString name = withoutExtension(QFileInfo(m_controller.backupFilePath()).fileName());
    QStringList rows = rowTexts("Restore_Step", 5);
    // The third row's text has a place for the destination, and index 2 is row 3.
    rows[2] = rows[2].arg(destination);
    TFUProgressWindow window("TFURestoreStatus", BackupString("Restore_Title").arg(name), rows);
    progressWindow = &window;
    window.onCancel = [this] { m_controller.setUserCancelled(true); };
    window.startStepWithInt(1);
    TFUAppController::Hooks& hooks = m_controller.hooks();
    // Replaces the hooks that chooseFile set, since the chooser they served is gone by now.
    hooks.startStep = [this](int row) {
        onMain([this, row] {
            if (progressWindow)
                progressWindow->startStepWithInt(row);
        });
    };
    hooks.disableCancel = [this] {
        onMain([this] {
            if (progressWindow)
                progressWindow->disableCancel();
        });
    };
    hooks.displayError = [this](int code) { onMain([this, code] { displayError(code, progressWindow); }); };
    // Called on the worker, which waits while the sheet is up. It returns false when the sheet is
    // cancelled, and also when the run has ended and onMain skips the work, so given must start as
    // false.
    hooks.askNewPassPhrase = [this](bool rememberedWasWrong) {
        bool given = false;
        onMain([this, rememberedWasWrong, &given] {
            TFURestorePasswordController sheet(
                rememberedWasWrong ? TFURestorePasswordController::Kind::BadPasswordA
                                   : TFURestorePasswordController::Kind::BadPasswordB,
                [this](int code, QWidget* parent) { displayError(code, parent); }, progressWindow);
            given = sheet.exec() == QDialog::Accepted && !m_ended;
            if (given) {
                m_controller.passPhrases().setTempPassword(sheet.password());
                m_controller.enableCleanupTask(kCleanTempPassPhrase);
            }
        });
        return given;
    };
    startWorker([this, destination] {
        const int code = m_controller.doRestoreSteps(destination);
        onMain([this, code] {
            if (!progressWindow)
                return;
            // Code 0 accepts the window and 1 closes it as rejected, through done because reject
            // acts as Cancel. Any other code leaves it up; finish closes the dialogs that are
            // still visible.
            if (code == 0)
                progressWindow->accept();
            else if (code == 1)
                progressWindow->done(QDialog::Rejected);
        });
    });
    const int result = window.exec();
    // Cleared before the join and before the window leaves the stack, so late calls from the
    // worker skip it.
    progressWindow = nullptr;
    joinWorker();
    return result == QDialog::Accepted;
}

} // namespace helpers
