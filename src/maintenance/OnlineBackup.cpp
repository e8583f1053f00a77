/*
 * Makes an archive of the company file and tells a separate utility program its path over a local
 * link, or asks that utility to start its own restore. Both commands go through launchTFMobileMe,
 * which reuses a live link or builds a new listener, token and process and waits for the utility
 * to connect. The single shared controller owns these, and reset drops them together. For a backup
 * the archive is written before the utility is started, so a failed backup launches nothing.
 */
#include "maintenance/OnlineBackup.h"

#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/Folders.h"
#include "core/base/Messages.h"
#include "maintenance/Backup.h"
#include "maintenance/SquashFormat.h"
#include "platform/LocalLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

// Limits two waits separately, the process start and then the connection, so a launch can hold the
// caller for about 10 seconds in total.
constexpr int kLinkUpMs = 5000;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

QString utilityProgram() {
    const QString set = AppServices::userDefault(QString::fromLatin1(kOnlineBackupUtilityKey)).toString();
    return set.isEmpty()
               ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TFMobileMeBackup"))
               : set;
}

} // namespace

TFMobileMeController& TFMobileMeController::sharedInstance() {
    static TFMobileMeController controller;
    return controller;
}

TFMobileMeController::TFMobileMeController() = default;

TFMobileMeController::~TFMobileMeController() {
    reset();
}

// The listener goes first, then the utility gets one second to finish. Destroying a QProcess kills
// a program that is still running, so a slower utility is ended there.
void TFMobileMeController::reset() {
    m_listener.reset();
    if (m_process) {
        m_process->closeWriteChannel();
        m_process->waitForFinished(1000);
        m_process.reset();
    }
}

void TFMobileMeController::setLauncher(Launcher launcher) {
    m_launcher = std::move(launcher);
}

QString TFMobileMeController::createPathForBackupFile() const {
    const QString company = CurDataURL();
    if (company.isEmpty())
        return {};
    const QString folder = MakeNewTemporaryDirectory();
    if (folder.isEmpty())
        return {};
    // Cuts at the first dot, not the last: "Acme.2019.x" gives "Acme".
    const QString name = QFileInfo(company).fileName().section(QLatin1Char('.'), 0, 0);
    return QDir(folder).filePath(name + QLatin1Char('.') + QString::fromLatin1(Str_TFMAC_BACKUP));
}

void TFMobileMeController::BackupOpenCoFile() {
    const QString path = createPathForBackupFile();
    if (!path.isEmpty())
        BackupOpenCoFileToPath(path);
}

void TFMobileMeController::BackupOpenCoFileToPath(const QString& path) {
    {
        // A place where no file can be made ends the online backup here.
        QFile probe(path);
        // NewOnly makes the open fail when the file already exists, so the probe can't truncate an
        // earlier archive; such a path ends the backup without a message.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
        probe.close();
        if (!probe.remove())
            ConsoleLog(QStringLiteral("%1:%2: %3")
                           .arg(QString::fromLatin1(__FILE__))
                           .arg(__LINE__)
                           .arg(probe.errorString()));
    }
    // Only a whole archive goes to the utility.
    if (!DoBackup(false, nullptr, true, QString(), 0, false, true, path))
        return;
    if (launchTFMobileMe())
        SendBackupEvent(path);
}

void TFMobileMeController::RestoreCompanyFile() {
    if (launchTFMobileMe())
        SendRestoreEvent();
}

// The senders rely on this check before they dereference the peer.
bool TFMobileMeController::TFMobileMeIsRunning() const {
    return m_listener && m_listener->peer() && m_listener->peer()->isConnected();
}

bool TFMobileMeController::startUtility(const QString& socketPath, const QByteArray& token) {
    const QString program = utilityProgram();
    if (!QFileInfo(program).isExecutable())
        return false;
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments({QStringLiteral("--link"), socketPath});
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start();
    if (!m_process->waitForStarted(kLinkUpMs)) {
        m_process.reset();
        return false;
    }
    // Hex keeps arbitrary token bytes on one text line. The write is buffered, and closing the
    // channel takes effect once the data has gone out, which gives the reader its end of input.
    m_process->write(token.toHex() + '\n');
    m_process->closeWriteChannel();
    return true;
}

bool TFMobileMeController::launchTFMobileMe() {
    if (TFMobileMeIsRunning())
        return true;
    // A listener or process left from a dead link must go before a new token is made.
    reset();
    m_token = locallink::NewToken();
    m_listener = std::make_unique<locallink::Listener>();
    const QString name = backuplink::SocketName(QCoreApplication::applicationPid());
    bool up = m_listener->listen(name, m_token);
    if (up) {
        QEventLoop wait;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
        QObject::connect(m_listener.get(), &locallink::Listener::peerReady, &wait, &QEventLoop::quit);
        QObject::connect(m_listener.get(), &locallink::Listener::refused, &wait, &QEventLoop::quit);
        up = m_launcher ? m_launcher(m_listener->socketPath(), m_token)
                        : startUtility(m_listener->socketPath(), m_token);
        // A quit sent before exec is lost, so a link that came up during the launch must be
        // noticed here or the loop would run to its deadline. User input is held back because a
        // second command could reset the listener being waited on.
        if (up && !TFMobileMeIsRunning()) {
            deadline.start(kLinkUpMs);
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        }
        // Connection, refusal and timeout all end the loop alike; the link's state tells them
        // apart.
        up = up && TFMobileMeIsRunning();
    }
    if (!up) {
        reset();
        ConsoleLog(QStringLiteral("The online backup utility could not be started."));
        TFWarnMsg(loc("OnlineBackupUtilityNotStarted"));
    }
    return up;
}

void TFMobileMeController::SendBackupEvent(const QString& path) {
    if (TFMobileMeIsRunning())
        m_listener->peer()->sendOneWay(QByteArray(kOnlineBackupSelector), {path});
}

void TFMobileMeController::SendRestoreEvent() {
    if (TFMobileMeIsRunning())
        m_listener->peer()->sendOneWay(QByteArray(kOnlineRestoreSelector), {});
}

void InstallOnlineBackup() {
    MenuCommandHandlers& handlers = MenuCommandHandlers::shared();
    handlers.setHandler(QStringLiteral("backupFileToDotMac:"),
                        [](int32_t) { TFMobileMeController::sharedInstance().BackupOpenCoFile(); });
    handlers.setHandler(QStringLiteral("restoreFileFromDotMac:"),
                        [](int32_t) { TFMobileMeController::sharedInstance().RestoreCompanyFile(); });
    CompanyShellHooks& shell = companyShellHooks();
    // The path is built from the open company's name, so it must be prepared before the close;
    // afterwards it would be empty.
    shell.prepareOnlineBackup = [] {
        return TFMobileMeController::sharedInstance().createPathForBackupFile();
    };
    shell.onlineBackupOnClose = [](const QString& companyFile, const QString& archive) {
        // With no company open, DoBackup falls back on the file recorded here, so this must come
        // before the backup.
        SetClosedCompanyFile(companyFile);
        TFMobileMeController::sharedInstance().BackupOpenCoFileToPath(archive);
    };
}
