#pragma once

// The report window's Export: writes the report into a new file in the user's private temporary folder
// and opens it with the desktop's spreadsheet program: a workbook by default, a SYLK file when the user
// default "ExportReportAs" is not 0. Main thread only.

#include <QFile>
#include <QString>

#include <memory>

class ReportDefType;

// The user default that chooses the format: 0 workbook, anything else SYLK.
inline constexpr char kExportReportAsKey[] = "ExportReportAs";

// The SYLK file of one export: writes the fixed preamble and epilogue around the report and closes it.
class TFExcel {
public:
    explicit TFExcel(std::unique_ptr<QFile> file) : file_(std::move(file)), open_(file_ && file_->isOpen()) {}
    virtual ~TFExcel() { CloseE2ETempFile(); }
    TFExcel(const TFExcel&) = delete;
    TFExcel& operator=(const TFExcel&) = delete;

    static bool HaveExcel() { return true; }
    bool CloseE2ETempFile();
    // Writes the strings of the bundle's property list `name`, in order; true also when it cannot be read.
    bool WriteE2EStringList(const QString& name);
    bool WriteE2EPreamble() { return open_ && WriteE2EStringList(QStringLiteral("E2E_PREAMBLE_STRINGS")); }
    bool WriteE2EEpilogue() { return open_ && WriteE2EStringList(QStringLiteral("E2E_EPILOGUE_STRINGS")); }
    bool DoE2EConversion(ReportDefType* report);

private:
    std::unique_ptr<QFile> file_;
    bool open_ = false;
};

// The file name a window title gives: "/", "\", ":", NUL and control characters become "-", leading dots
// go, and the name is cut to leave room for a number and the extension within 255 bytes.
QString ExportFileBaseName(const QString& title, const QString& extension);

struct ExportFile {
    QString path;
    std::unique_ptr<QFile> file; // open for reading and writing; null when none was made
};
// Creates, only if no file of that name exists (mode 0600), title + "." + extension, else title + "1."
// + extension ... up to title + "299." + extension in the folder. No file when every name is taken or the
// folder refuses; *allTaken tells which.
ExportFile CreateExportFile(const QString& folder, const QString& title, const QString& extension,
                            bool* allTaken);

// The command: nothing for a null report.
void HandleExportToExcel(ReportDefType* report, bool);
