#pragma once

// The backup and restore commands around the archive engine: back the company file up (the open company
// through a copy made while it stays open, its windows and document untouched), restore a company file from
// an archive as a new file, and write an archive for the other-platform edition.
//
// Nothing here replaces a file before its replacement is whole: a backup is written beside its name and
// renamed over it at the end; a restore extracts into the run's private folder, converts into a temporary
// file beside the chosen name, checks the result and renames it onto the name last. A failure at any step
// leaves every existing file as it was.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

struct SquashData;

// The panels the commands show, filled in by the window part at start-up. Each answers the chosen path, or
// an empty one when the user cancelled.
struct BackupPanelRequest {
    QString panelId; // "tfBK" backup, "tfRD" restore target
    QString title;
    QString message;
    QString proposedPath;       // folder and name proposed
    int32_t refusalMessage = 0; // shown when the user picks the open company file (0: allowed)
    QString requiredExtension;
    bool allowOtherExtensions = false;
    std::function<bool(const QString& path)> check; // may refuse the chosen file (the panel stays)
};
struct BackupPanels {
    std::function<QString(const BackupPanelRequest& request)> save;
    // The archive to restore (extensions "tfmb" and "tfb").
    std::function<QString(const QString& title, const QString& message)> chooseArchive;
};
BackupPanels& backupPanels();

// What the restore runs to turn an archive into a current company file at destination (a temporary file
// of the destination's folder that the restore owns), with the run's private folder for what it extracts.
// False with a reason for the user. The program registers the conversion chain at start-up, which brings
// files of older editions and models up to date; without it the archived file is extracted as it is.
using RestoreConverter = std::function<bool(const QString& archive, const QString& destination,
                                            const QString& privateFolder, QString* reason)>;
RestoreConverter& restoreConverter();
bool RestoreWithoutConversion(const QString& archive, const QString& destination,
                              const QString& privateFolder, QString* reason);

// Backs the open company file up (else the one just closed); true when an archive was written. With
// useGivenFile the archive goes to givenFile; with automatic to the automatic backup's prepared place;
// otherwise the user chooses it. An open file with damage found and not mended is archived as it is, under
// a name that says so, and is not recorded as the last backup.
bool DoBackup(bool quiet, bool* userCancelled, bool restoreDesktop, const QString& extension,
              uint32_t dataVersion, bool automatic, bool useGivenFile, const QString& givenFile);
// The company file a backup without an open company backs up: the file the close procedure just closed.
void SetClosedCompanyFile(const QString& path);
QString ClosedCompanyFile();

// The archive's place: proposed from the last backup, asked in the backup panel unless a script runs.
bool GetBackupName(QString* location, const QString& extension, bool automatic);
// While one lives, the backup panel proposes the company's own backup name in the last backup's folder, not
// the last backup's name: the reminder's backup must not offer to replace an archive the user named.
class ProposeCompanyBackupName {
public:
    ProposeCompanyBackupName();
    ~ProposeCompanyBackupName();
    ProposeCompanyBackupName(const ProposeCompanyBackupName&) = delete;
    ProposeCompanyBackupName& operator=(const ProposeCompanyBackupName&) = delete;

private:
    bool m_was;
};
// The save panel's check: replacing an existing file on the startup volume before any backup was recorded
// asks first.
bool IsFileOkForBackup(const QString& path);
// The device number of the file system holding the path; none when nothing exists at the path.
std::optional<uint64_t> FSNumberAtPath(const QString& path);
// Sets the file count (always 1) and the source's size; answers 1.
int16_t BuildFileInfo(SquashData& data);
// Writes an archive of the source for the other-platform edition; true when it was written.
bool CreateTFWinBackup(const QString& source, const QString& archive);

// The archive the user chooses; false when cancelled.
bool GetRestoreName(QString* archive);
// Restores the archive as a new company file at a place the user chooses, and opens it. An open company
// is closed once the place is chosen, and opened again when the restore fails; a restore asked for while
// one runs does nothing.
void DoRestore(const QString& archive);
bool RestoreIsRunning();
// The restore of the company whose file at `company` cannot be opened: the archive is chosen starting in
// the folder its backups go to, and the restored file's place starting in the company's own folder.
void RestoreCompanyFromBackup(const QString& company);
// Where a restore's choosers start while RestoreCompanyFromBackup runs; empty otherwise.
struct RestoreStartFolders {
    QString archives;
    QString target;
};
const RestoreStartFolders& restoreStartFolders();

// The archive interface the conversion area asks through (its classification and its backup unpacker).
bool ArchiveIsBackup(const QString& path);
bool ArchiveStoredFileName(const QString& archive, QString* storedName);
bool ExtractArchiveTo(const QString& archive, const QString& destination, QString* reason);

// Whether the file holds a sound SQLite database (PRAGMA integrity_check answers "ok").
bool StoreFileIsSound(const QString& path);
