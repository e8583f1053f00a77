#pragma once

// The exchange with the outside payroll-forms program: the chart of accounts written to an interchange
// file in a folder private to this user and opened with the program, and the file of payroll
// transactions the program hands back (a request over the program's own user-only socket, or
// `Tallyfold --import-payroll FILE`) imported into the open company file after the user confirms it.

#include <QString>
#include <QStringList>

#include <functional>

namespace exchange {

// Launch results.
inline constexpr int kLaunchOpened = 0;
inline constexpr int kLaunchAppNotFound = -10814;
inline constexpr int kLaunchFolderNotFound = -120;
// Import request results.
inline constexpr int kEventNotHandled = -1708;

class TFVellumPayrollProcessor {
public:
    static TFVellumPayrollProcessor& sharedInstance();

    // Writes the export file and opens it with the forms program; a request while one runs does nothing.
    void DoVellumExport();
    // Asks the user to go on and names the export file; false when the export may not proceed.
    bool SpecifyVellumExportFile(QString* path);
    bool DoExportForVellum(const QString& path);
    void LaunchVellumFormsWithErrorMsgs(const QString& path);
    // Opens the file with the forms program: the stored program when it is an executable, else the one
    // the user chooses (then stored). 0 when started, -10814 when there is none, another code otherwise.
    int LaunchVellumWithDocument(const QString& path);
    // An import request handing back files; 0 when handled, -1708 when it cannot be now.
    int DoVellumImport(const QStringList& paths);
    // Imports one interchange file in one store transaction: committed only when it was read whole.
    void ProcessImportFile(const QString& path);
    int16_t UI_OneTimeMessage(int16_t index, const QString& text = QString());

    // The export's file name for the employer ID: "COA" + its letters, digits and hyphens + ".lxf";
    // empty when nothing is left of the ID.
    static QString ExportFileName(const QString& employerID);
    // The private folder the export is written in (made when missing, this user's only); empty when none.
    static QString ExportFolder();

    // What the windows give: the program chooser (an empty path when cancelled) and how a program is
    // started (detached, the file its one argument). Filled at start-up; tests put their own.
    std::function<QString()> chooseProgram;
    std::function<bool(const QString& program, const QString& file)> startProgram;

private:
    TFVellumPayrollProcessor();
    bool exporting_ = false;
};

// The import request's handler and command 521 with the home page's payroll choice; made at start-up
// right after the payroll module.
void InstallPayrollForms();

} // namespace exchange
