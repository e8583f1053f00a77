#pragma once

// Where company files live: the program's folder in the user's documents folder, its backup and payroll
// folders and the sample companies among the program's bundle files; and the opening of a chosen company
// file (a sample as a copy in the program's folder). Also the two document kinds that give a meaning to
// opening a file that is not a company file: an interchange file is imported into the open company, a
// backup archive is restored.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class TFSharedFileClient;
struct TFError;

class TFCompanyFiles {
public:
    // Recent company files that still exist, the latest first.
    static QStringList GetRecentFileURLs();
    // The entries of the automatic backups' folder and of the sample folder; empty when the folder cannot
    // be read.
    static QStringList GetBackupFileURLs();
    static QStringList GetSampleFileURLs();

    // The program's folder, made when missing; empty when a file of its name is in the way or it cannot
    // be made.
    static QString tallyfoldDir();
    // The automatic backups' folder unless the preferences choose another; made when asked.
    static QString tallyfoldBackUpDir(bool make = false);
    // Made when missing; empty when it cannot be.
    static QString tallyfoldPayrollDir();
    // Where printed PDFs go unless the user picks another place; made when missing, empty when it cannot be.
    static QString tallyfoldPdfDir();
    // The bundle's folder of sample companies; empty when there is none.
    static QString appPackageSampleDir();
    // Tests put the documents folder and the sample folder elsewhere (empty: the standard ones).
    static void setDocumentsFolder(const QString& folder);
    static void setSampleFolder(const QString& folder);

    static bool fileIsInInAppPackageSampleDir(const QString& path);
    static bool isInTallyfoldDirectory(const QString& path);
    static bool isFileNameInApplicationPackageSamples(const QString& path);
    // The copy of the sample in the program's folder, made when populating and missing; empty when there
    // is none (or a folder is in its place).
    static QString getSampleFileURLFromTallyfoldDirectory(const QString& sample, bool populate);

    // Opens a company file chosen by the user (a sample opens as its copy). True when a company is open
    // afterwards. With an error out the error is passed out, otherwise it is shown.
    static bool openRegularOrSampleFile(const QUrl& url, TFSharedFileClient* service, TFError* error);
};

// What the two document kinds need of the parts that import and restore. Empty: the step is not available
// yet and says so, changing nothing.
struct DocumentKindHooks {
    std::function<bool(const QString& path, bool silentSuccess, bool forceBackup)> importLXF;
    std::function<bool(const QString& archive)> doRestore;
    // Asks for a backup archive; empty when the user cancelled.
    std::function<QString()> getRestoreName;
    // Restores the company of a file that cannot be opened from a backup the user chooses: the choosers
    // start in its backups' folder and in its own.
    std::function<void(const QString& company)> restoreCompany;
    // The kind of a file (0 to 6: not recognised, backup archive, legacy record file, older SQLite schema,
    // schema 199, store of an older model, current store), found by reading it only. Empty: the stand-in
    // that tells current stores from files named as older ones.
    std::function<int(const QString& path)> classifyDocument;
    // Converts an older company file (kinds 2 to 5) and opens the result; false with the error (none when
    // the user cancelled). Empty: older files are refused as not convertible yet.
    std::function<bool(const QString& path, TFError* error)> readLegacyDocument;
    // Opens a bank statement file (".tfo", ".ofx") in the downloaded-transactions window; false when it
    // did not open. Empty: such files are not a kind the program opens.
    std::function<bool(const QString& path)> openStatementFile;
};
DocumentKindHooks& documentKindHooks();
// Tells the user that a step is not available in this version (the title is a key of the localised
// strings) and that nothing was changed.
void ShowStepNotAvailable(const char* titleKey);

// The interchange and backup documents the program holds from their opening to their close. A file
// opened again while its document is held is not read a second time (a double click that arrives twice
// imports or restores once).
namespace HeldDocuments {
bool isHeld(const QString& path);
QStringList paths();
// Lets every held document go at once (when the program ends; tests start clean).
void releaseAll();
} // namespace HeldDocuments

// An interchange file opened from the desktop: imported into the open company after the user confirms.
namespace TFLXFDoc {
bool readFromURL(const QString& path, TFError* error);
// The document has no window: it is let go 1.0 s after it was read.
void makeWindowControllers(const QString& path);
// Reads the file as a new document unless it is held already; true when it was taken.
bool openDocument(const QString& path, TFError* error);
} // namespace TFLXFDoc
// A backup archive opened from the desktop: the open company is closed first, then the archive restored.
namespace TFBackupDoc {
bool readFromURL(const QString& path, TFError* error);
// Closes the document on a later turn, through a queued "delayedClose" notice.
void initiateDelayedClose(const QString& path);
void delayedClose(const QString& path);
bool openDocument(const QString& path, TFError* error);
} // namespace TFBackupDoc
