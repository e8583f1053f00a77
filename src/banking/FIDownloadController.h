#pragma once

// Keeps the institution directory current: when it is due (missing, or a day old) the directory updater
// runs as a child process with an argument list, and every party that asked while it ran is told on the
// main thread once it has ended, whatever its exit status, which is kept in the user defaults. One updater
// runs at a time.

#include <QObject>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A party waiting for the directory: called when the updater has ended.
using FIDirParty = std::function<void()>;

// The window of the refresh's progress bar, shown only on request (the interface registers it).
class FIDownloadProgressView {
public:
    virtual ~FIDownloadProgressView() = default;
    // Sets the bar's maximum and brings the window to the front.
    virtual void setMaximum(unsigned maximum) = 0;
    virtual void setValue(unsigned value) = 0;
};

class FIDownloadController : public QObject {
    Q_OBJECT
public:
    static FIDownloadController& sharedInstance();

    // Refreshes when due; true when the party may go on at once, false when it waits to be told.
    bool downloadFiDir(FIDirParty party);
    // Starts the updater now (unless it runs already); the party is told when it ends.
    void forceFIDownload(FIDirParty party);
    bool isDownloading() const { return bool(m_process); }
    void cancelDownload();
    void showUnableToDownloadFiDirError();
    void setProgressMax(unsigned maximum);
    void setProgressValue(unsigned value);
    void setProgressView(std::unique_ptr<FIDownloadProgressView> view) { m_progress = std::move(view); }
    FIDownloadProgressView* progressView() const { return m_progress.get(); }

    // The updater: by default "Bankdirsync" beside the program's binary (tests put a stand-in here).
    void setUpdaterProgram(const QString& program) { m_program = program; }
    QString updaterProgram() const;
    QStringList updaterArguments() const;

private:
    void finished(int exitCode, QProcess::ExitStatus status);

    std::unique_ptr<QProcess> m_process;
    std::vector<FIDirParty> m_parties;
    QString m_program;
    std::unique_ptr<FIDownloadProgressView> m_progress;
};
