/*
 * Runs the external updater that fetches the institution directory, one process at a time, and
 * tells the waiting parties when it ends. A request during a run joins the waiting list instead of
 * starting a second process. A normal end and a failed start both lead to the same finishing step,
 * which records the result and then calls the parties; cancelling bypasses that step.
 */
#include "banking/FIDownloadController.h"

#include "banking/FidirModel.h"
#include "core/base/AlertService.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>

FIDownloadController& FIDownloadController::sharedInstance() {
    static FIDownloadController controller;
    return controller;
}

// A program set on the controller wins over the one beside the application's executable.
QString FIDownloadController::updaterProgram() const {
    if (!m_program.isEmpty())
        return m_program;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Bankdirsync");
}

QStringList FIDownloadController::updaterArguments() const {
    return {AppServices::localizedString(QStringLiteral("kTFFIDirURL")),
            FidirModel::fiDownloadDirectory() + QStringLiteral("TempFIDir")};
}

// When no new file is needed, this returns true and the party is not called. Otherwise a download
// starts, and the result is true only if no cached file existed beforehand.
bool FIDownloadController::downloadFiDir(FIDirParty party) {
    // Loading the model may already start the updater on its own behalf.
    FidirModel::sharedInstance();
    if (!FidirModel::needNewFIFile())
        return true;
    const bool hadDownloaded = FidirModel::cachedFIFileExists();
    forceFIDownload(std::move(party));
    return !hadDownloaded;
}

void FIDownloadController::forceFIDownload(FIDirParty party) {
    if (m_process) {
        DebugPrint(QStringLiteral("Trying to launch download while it is already running\n"));
        // A party that asks during a run is told when it ends, too.
        if (party)
            m_parties.push_back(std::move(party));
        return;
    }
    m_process = std::make_unique<QProcess>();
    // Both connections are made before the start, so an early failure is not missed.
    connect(m_process.get(), &QProcess::finished, this, &FIDownloadController::finished);
    // An updater that cannot start ends the run too, on a later turn of the event loop like a real end.
    connect(
        m_process.get(), &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) {
            // A crash also emits finished, so only a failed start, which does not, is handled
            // here; otherwise one run could end twice.
            if (error == QProcess::FailedToStart)
                finished(255, QProcess::CrashExit);
        },
        Qt::QueuedConnection);
    if (party)
        m_parties.push_back(std::move(party));
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(updaterProgram(), updaterArguments());
}

void FIDownloadController::finished(int exitCode, QProcess::ExitStatus status) {
    if (!m_process)
        return;
    // An updater that crashed or could not start counts as a failed download.
    const int result = status == QProcess::NormalExit ? exitCode : 255;
    DebugPrint(QStringLiteral("FIDownload Process status = %1\n").arg(result));
    std::vector<FIDirParty> parties;
    // The list and the process are both given up before any party is called, so a party may start
    // a new download at once, and its entry waits for that run.
    parties.swap(m_parties);
    // The process object is deleted once its own signal has returned.
    m_process.release()->deleteLater();
    // Stored before the calls, so a party can already read this run's result: 0 to 255 style exit
    // codes pass through, a crash gives 255.
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFLastFIDownloadStatusKey"), result);
    for (const FIDirParty& party : parties)
        party();
}

// Drops the waiting parties without calling them and records no status.
void FIDownloadController::cancelDownload() {
    if (!m_process)
        return;
    std::unique_ptr<QProcess> process = std::move(m_process);
    m_parties.clear();
    // Disconnected before the kill, because waiting for the end would otherwise deliver finished
    // to this controller. The wait blocks the caller for at most two seconds.
    process->disconnect(this);
    process->kill();
    process->waitForFinished(2000);
}

void FIDownloadController::showUnableToDownloadFiDirError() {
    AlertRequest request;
    request.kind = 0;
    request.style = AlertRequest::Style::Critical;
    request.message = AppServices::localizedString(QStringLiteral("Unable to connect to the Internet."));
    request.informativeText =
        AppServices::localizedString(QStringLiteral("Please check your internet connection."));
    request.hasInformativeText = true;
    request.buttons = {AppServices::localizedString(QStringLiteral("OK"))};
    TFAlertPresenter().present(request);
}

// Without a progress object the call does nothing; the same holds for the value below.
void FIDownloadController::setProgressMax(unsigned maximum) {
    if (m_progress)
        m_progress->setMaximum(maximum);
}

void FIDownloadController::setProgressValue(unsigned value) {
    if (m_progress)
        m_progress->setValue(value);
}
