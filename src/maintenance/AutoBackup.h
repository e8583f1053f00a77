#pragma once

// The automatic backup on close and the backup reminder: when either is due, the archive's name and
// folder, the rotation of the older archives (1Acme.tfmb newest, nAcme.tfmb oldest kept) and the run.
//
// The new archive is written first; only when it is whole are the older ones moved along and it takes the
// name 1Acme.tfmb, so failed backups never delete the archives kept before them.

#include <QString>
#include <QUrl>

#include <cstdint>

enum TFBackupProblemType : int16_t {
    kBackupNoProblem = 0,
    kBackupOtherError = 1,
    kBackupLocked = 2,
    kBackupNotFound = 3,
    kBackupNoPermission = 4,
    kBackupFull = 5,
    kBackupInTrash = 6,
};

class TFAutoBackupMgr {
public:
    static TFAutoBackupMgr& GetAutoBackupMgr();
    static bool AutoBackupMangerExists();

    bool IsTimeToAutoBackup() const;
    bool IsTimeToRemindBackup() const;
    // Takes the company file being closed, its backup name and the automatic-backup folder; false (after
    // the folder's problem was shown) when no archive can go there.
    bool ConstructBackupInfo(const QString& companyFile);
    bool DeleteAndRenameExistingBackups();
    // Backs the closed company file up into the folder; true when the archive was written.
    bool DoAutoBackup(const QString& companyFile);
    // The prepared archive place; false when none was prepared.
    bool GetBackupLocation(QString* location) const;
    // Offers a backup of the closed company file; true when the user chose it and it was written.
    bool PoseRemindBackupDialog(const QString& companyFile);

    // The problem kind of a classic file-system result code, its warning shown when asked.
    static TFBackupProblemType CheckForBackupError(int16_t code, bool show);
    // The problem kind of a system error number.
    static TFBackupProblemType ProblemFromErrno(int error);
    static void PoseAutoBackupProblemDialog(TFBackupProblemType kind);

    const QString& backupName() const { return m_backupName; }
    const QString& archiveLocation() const { return m_location; }
    bool prepared() const { return m_prepared; }

private:
    TFAutoBackupMgr() = default;

    QString m_backupName;
    QString m_location;
    bool m_prepared = false;
};

// The company file's name without its extension, with "tfmb" (Acme.tfmb for Acme.tf2012).
QString CreateBackupNameFromCurrentFileName(const QString& companyFile);
// The program folder's automatic-backup folder (the one the start window lists), made when asked; empty
// when there is none.
QUrl GetDefaultAutoBackupURL(bool create);
// Before a close: the automatic backup's folder is known (the chosen one, or the default one chosen now).
void EnsureAutoBackupFolder(const QString& companyFile);
