#pragma once

// What happens when the program dies of a fatal signal or aborts: a crash log with the call stack in the
// program's log folder and, when one is configured, a crash reporter started with what it needs in its
// environment. Everything the signal handler uses is prepared beforehand, so that the handler itself only
// does what is safe inside a signal (open, write, fork, execve, raise). An ordinary exception that escapes
// an event handler only shows an alert, and the program goes on.

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class CrashHandler {
public:
    static CrashHandler& sharedCrashHandler();
    // Creates the shared handler with these values and installs it for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
    // SIGABRT and for std::terminate. An empty reporter path starts no reporter. The crash log is
    // "<logFileBaseName>.crash.log" in the logs folder (mode 0600).
    static void startCrashHandingForApplicationNamed(const QString& applicationName, const QString& bundleID,
                                                     const QString& pathToApplicationIcon,
                                                     const QString& pathToCrashCatcherApp,
                                                     const QString& logFileBaseName,
                                                     const QString& emailDestination,
                                                     const QString& logsFolder);

    const QString& applicationName() const { return applicationName_; }
    const QString& applicationBundleID() const { return applicationBundleID_; }
    const QString& pathToApplicationIcon() const { return pathToApplicationIcon_; }
    const QString& pathToCrashCatcherApp() const { return pathToCrashCatcherApp_; }
    const QString& logFileBaseName() const { return logFileBaseName_; }
    const QString& emailDestination() const { return emailDestination_; }
    const QString& crashLogPath() const { return crashLogPath_; }
    // Extra details of the failure for the next report (the error handler sets them before it aborts).
    void setSpecificDetails(const QString& details);
    const QString& specificDetails() const { return details_; }

    // The reporter's environment as "KEY=value", in order, ending at the first value that is missing.
    QStringList reporterEnvironment() const;
    // Writes the crash log and starts the reporter (it is not waited for). Safe inside a signal handler.
    static void launchCrashCatcher(int signalNumber);

private:
    void prepare();

    QString applicationName_;
    QString applicationBundleID_;
    QString pathToApplicationIcon_;
    QString pathToCrashCatcherApp_;
    QString logFileBaseName_;
    QString emailDestination_;
    QString crashLogPath_;
    QString details_;
};

// Runs the delivery of an event; an exception escaping it is logged with its stack trace and shown in the
// alert "An Uncaught Exception Has Occurred", and the program goes on (answering false).
bool DeliverCatchingExceptions(const std::function<bool()>& deliver);
