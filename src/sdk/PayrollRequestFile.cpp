/*
 * Carries one payroll request from its bytes on disk into the open company and back out as a
 * response file. The exchange gets a path from a hook, reads the bytes, has ExecuteRequestText
 * parse and run them, reports what was left out, and then asks where the response goes. The
 * company is changed before the response path is asked for, so a cancel or a failed save at that
 * point gives up the response but undoes nothing. The menu command starts the exchange when a
 * company document is open.
 */
#include "sdk/PayrollRequestFile.h"

#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "core/base/AppServices.h"
#include "core/base/Messages.h"
#include "sdk/PayrollCompanyWriter.h"
#include "sdk/PayrollRequests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace payrollxml {

namespace {

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// The request file's bytes, refused past the size a request may have.
std::optional<QByteArray> readRequest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRequestBytes)
        return std::nullopt;
    // Asks for one byte more than the limit, so a file that grew after the size test is still
    // caught: a result longer than kMaxRequestBytes can only mean too much data.
    QByteArray bytes = file.read(kMaxRequestBytes + 1);
    if (bytes.size() > kMaxRequestBytes)
        return std::nullopt;
    return bytes;
}

bool writeResponse(const QString& path, const QString& document) {
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a short write
    // or a failed commit leaves an earlier response of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = document.toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

RequestRun ExecuteRequestText(const QByteArray& text) {
    RequestRun run;
    TFXMLImporter importer(text);
    importer.parse();
    run.parseError = importer.parseErrorHappened();
    TFXMLElement* message = importer.currentMessage();
    if (!message)
        return run;
    TFWageloopAccountsInterface writer;
    message->executeWithAccountsInterface(writer, nullptr);
    run.executed = true;
    // The response is built from what the run left in the message, so this call has to follow the
    // execution.
    run.response = message->processRequest();
    run.notWritten = writer.notWritten();
    return run;
}

QString ProposedResponsePath(const QString& requestPath) {
    const QFileInfo info(requestPath);
    // completeBaseName drops the last suffix alone: "june.2.xml" proposes "june.2Response.xml".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("Response.xml"));
}

RequestFileHooks& requestFileHooks() {
    static RequestFileHooks hooks;
    return hooks;
}

void ShowNotWritten(const QStringList& notWritten) {
    if (notWritten.isEmpty())
        return;
    TFStandardCautionAlert(loc("Some of the payroll data was not written to the company file."),
                           notWritten.join(QLatin1Char('\n')))
        .DoDialog();
}

bool DoOpenXmlFileAndRespond() {
    RequestFileHooks& hooks = requestFileHooks();
    // A hook that is not installed gives an empty path, which counts as a cancel.
    const QString path = hooks.chooseRequestFile ? hooks.chooseRequestFile() : QString();
    if (path.isEmpty())
        return false;
    const std::optional<QByteArray> bytes = readRequest(path);
    if (!bytes) {
        TFStandardCautionAlert(loc("The payroll request file could not be read."),
                               loc("It is missing, unreadable or larger than 16 MB."))
            .DoDialog();
        return false;
    }
    const RequestRun run = ExecuteRequestText(*bytes);
    if (!run.executed) {
        TFStandardCautionAlert(loc("The file is not a payroll request."),
                               loc("Nothing was written to the company file."))
            .DoDialog();
        return false;
    }
    ShowNotWritten(run.notWritten);
    if (run.response.isEmpty())
        return false;
    const QString target =
        hooks.chooseResponseFile ? hooks.chooseResponseFile(ProposedResponsePath(path)) : QString();
    if (target.isEmpty())
        return false;
    if (!writeResponse(target, run.response)) {
        TFStandardCautionAlert(loc("The payroll response file could not be saved."),
                               loc("Choose another folder and process the request file again."))
            .DoDialog();
        return false;
    }
    return true;
}

void InstallPayrollRequestFile() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("wageloopImport:"), [](int32_t) {
        if (TFCompanyFileDoc::currentCompanyDoc())
            DoOpenXmlFileAndRespond();
    });
}

} // namespace payrollxml
