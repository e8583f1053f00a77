/*
 * Turns an internal error into a log line, then either an alert for the user or a report for the
 * crash handler, and ends the process when the error cannot be continued. The log line is written
 * first, so it is out before a dialog or an abort can get in the way. Both ways of ending the
 * process run through endProcess, which calls the installed hook before the real exit.
 */
#include "core/base/ErrorHandler.h"

#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/DebugLog.h"
#include "core/base/Messages.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdlib>

namespace {
ProcessEndHook gProcessEndHook;

const char kSupportMessage[] =
    "Tallyfold has encountered an error that requires contacting Norvane Technical "
    "Support. Please use the following URL to contact Norvane Technical Support.";

// The log line (short form) or the detailed report of an internal error.
QString GetErrorString(const char* file, int16_t line, int16_t locationCode, int32_t value,
                       const QString& version, bool shortForm) {
    // Read as unsigned so that a negative value shows its bit pattern: -1 is logged as "V=-1
    // (FFFFFFFF)". The arguments go to one arg call, so a "%1" inside the path is not replaced in
    // turn.
    const QString hex = QString::number(uint32_t(value), 16).toUpper();
    const QString path = QString::fromUtf8(file ? file : "");
    if (shortForm)
        return QStringLiteral("%1 (M=%2, L=%3, C=%4, V=%5 (%6))")
            .arg(version, path, QString::number(line), QString::number(locationCode), QString::number(value),
                 hex);
    return QStringLiteral("Product version:%1\n\nM/L - File/Line:%2 / %3\nC - Location Code (errids): %4\n"
                          "V - Contextual info:%5 - in hex:%6")
        .arg(version, QFileInfo(path).fileName(), QString::number(line), QString::number(locationCode),
             QString::number(value), hex);
}

void endProcess(ProcessEnd how, int status) {
    // The hook may leave by throwing, which skips everything below; if it returns, the process
    // still ends here.
    if (gProcessEndHook)
        gProcessEndHook(how, status);
    if (how == ProcessEnd::Abort)
        std::abort();
    // This only asks the event loop to stop and then returns, so std::exit is still needed to end
    // the process.
    if (QCoreApplication::instance())
        QCoreApplication::exit(status);
    std::exit(status);
}
} // namespace

QString TechnicalSupportURL() {
    const QVariant configured = AppServices::userDefault(QStringLiteral("SupportURL"));
    if (configured.isValid() && !configured.toString().isEmpty())
        return configured.toString();
    return QStringLiteral("https://support.norvane.example/contactsupport");
}

int16_t ErrorHandler(const char* file, int16_t line, int16_t locationCode, int32_t value, int16_t continuable,
                     const QString& text) {
    const QString version = AppServices::productVersion();
    const QString logLine = GetErrorString(file, line, locationCode, value, version, true);
    const QString report = GetErrorString(file, line, locationCode, value, version, false);
    DebugPrintf("%s", logLine.toUtf8().constData());

    // With this user default set, no alert appears and the process aborts even for a continuable
    // error. The details must be handed over before the abort.
    if (AppServices::userDefault(QStringLiteral("UseEmailErrorHandler")).toBool()) {
        CrashHandler::sharedCrashHandler().setSpecificDetails(report);
        AbortProcess();
    }

    QString explanation = QStringLiteral("%1\r\r%2").arg(TechnicalSupportURL(), logLine);
    if (!text.isEmpty())
        explanation = QStringLiteral("%1\r\r%2").arg(explanation, text);
    TFStandardStopAlert alert(QString::fromUtf8(kSupportMessage), explanation,
                              GetIndNSString(1600, continuable ? 297 : 333));
    alert.DoDialog();

    // StopAndExit does not return, so only continuable errors reach the return below.
    if (!continuable)
        StopAndExit(42);
    return 1;
}

void StopAndExit(int status) {
    endProcess(ProcessEnd::Exit, status);
    // Not reached, since endProcess exits, aborts or throws; it keeps the [[noreturn]] promise
    // visible to the compiler, as endProcess is not declared that way.
    std::exit(status);
}

void AbortProcess() {
    endProcess(ProcessEnd::Abort, 0);
    std::abort();
}

ProcessEndHook SetProcessEndHook(ProcessEndHook hook) {
    ProcessEndHook previous = std::move(gProcessEndHook);
    gProcessEndHook = std::move(hook);
    return previous;
}
