#pragma once

// Running a payroll service request against the open company: the request text parsed and executed, the
// response document and the list of what was not written. The request-file exchange (Employees ▸ Process
// Payroll Request File…) reads a request saved from the service and saves the response for the service.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace payrollxml {

struct RequestRun {
    bool executed = false; // a message was read and run
    QString response;      // the response document
    QStringList notWritten;
    QString parseError;
};

// Nothing executes unless the whole text parses.
RequestRun ExecuteRequestText(const QByteArray& text);

// "<folder>/<name>Response.xml" beside the request.
QString ProposedResponsePath(const QString& requestPath);

// The two panels; an empty answer is a cancel. The program's own open and save panels are installed by
// the interface at start-up; tests answer them.
struct RequestFileHooks {
    std::function<QString()> chooseRequestFile;
    std::function<QString(const QString& proposedPath)> chooseResponseFile;
};
RequestFileHooks& requestFileHooks();

// The whole exchange; true when a response file was written.
bool DoOpenXmlFileAndRespond();
// Tells the user, in one alert, what a request set did not write; nothing when everything was written.
void ShowNotWritten(const QStringList& notWritten);

// Registers the "wageloopImport:" command.
void InstallPayrollRequestFile();

} // namespace payrollxml
