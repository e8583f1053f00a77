/*
 * Carries out the script commands: printing the key window's report, handing it back as text or as
 * a file address, and telling whether the program is idle. The print command and printReport meet
 * in TFScripting's saved report address, which is emptied before and after each print.
 */
#include "app/Scripting.h"

#include "app/WinGlue.h"
#include "core/AppServices.h"
#include "core/CollectionExt.h"
#include "core/DebugLog.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "core/RunLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

// Report files handed out by address, removed with their folders when the program ends.
struct KeptReports {
    // Each folder is deleted with everything in it, so it must hold nothing but the report.
    QStringList folders;
    ~KeptReports() {
        for (const QString& folder : folders)
            QDir(folder).removeRecursively();
    }
};
KeptReports& keptReports() {
    static KeptReports reports;
    return reports;
}

// Prints the key window's report with dialogs suppressed; the file it went to, or empty.
QString printReport() {
    // A script may have turned suppression on already, so the earlier value is put back rather
    // than false.
    const bool was = TFScripting::suppressAllDialogs();
    TFScripting::setSuppressAllDialogs(true);
    // Without this, a path left from before would pass for this print's result when nothing is
    // printed.
    TFScripting::setSavedReportURL(QString());
    if (TFWindowRef window = KeyGlueWindow())
        WindowDoCommand(window, ScriptCommands::kPrintReportCommand, false);
    TFScripting::setSuppressAllDialogs(was);
    const QString path = TFScripting::savedReportURL();
    TFScripting::setSavedReportURL(QString());
    return path;
}

} // namespace

namespace ScriptCommands {

void suppressAllDialogs() {
    TFScripting::setSuppressAllDialogs(true);
}

std::optional<QString> reportAsText() {
    const QString path = printReport();
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    std::optional<QString> text;
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    // The file is closed before it is removed, as Windows refuses to delete an open one, and rmdir
    // takes only an empty folder, so the file goes first.
    file.close();
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).path());
    return text;
}

std::optional<QString> reportAsUrl() {
    const QString path = printReport();
    if (path.isEmpty())
        return std::nullopt;
    keptReports().folders << QFileInfo(path).path();
    return QUrl::fromLocalFile(path).toString();
}

// The order decides: an alert over a working display answers 1, because the program waits for the
// user, while the display alone answers 0 whatever is queued.
int tallyfoldIdle() {
    if (TFModalUI::isAlertShowing()) {
        ConsoleLog(QStringLiteral("isAlertShowing"));
        return 1;
    }
    if (TFDocumentController::errorIsPresented()) {
        ConsoleLog(QStringLiteral("errorIsPresented"));
        // Cleared once reported, so the next call goes on to the checks below.
        TFDocumentController::clearErrorIsPresented();
        return 1;
    }
    if (DoWorking_IsDisplayed()) {
        ConsoleLog(QStringLiteral("DoWorking_IsDisplayed"));
        return 0;
    }
    // Deferred calls and queued notices are the program's pending events.
    return RunLoop::pendingDeferred() == 0 && TFAction::pendingCount() == 0 ? 1 : 0;
}

} // namespace ScriptCommands
