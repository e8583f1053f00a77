/*
 * Decides from usage counts in the preferences whether a closing company is due an automatic
 * backup or a reminder, then runs the backup through DoBackup. For an automatic one,
 * ConstructBackupInfo checks the folder and stores the archive's name and place in the single
 * manager; DoBackup reads the place back through GetBackupLocation and calls
 * DeleteAndRenameExistingBackups once the new archive has been written. Preparation therefore has
 * to come before the run, and both must use the same manager. File-system failures of either
 * numbering are reduced to one set of problem kinds, which selects the warning shown.
 */
#include "maintenance/AutoBackup.h"

#include "app/document/CompanyFiles.h"
#include "core/base/AppServices.h"
#include "core/base/CarbonResourceMgr.h"
#include "core/base/FileGlue.h"
#include "core/base/Messages.h"
#include "maintenance/Backup.h"
#include "maintenance/SquashFormat.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

TFAutoBackupMgr* gMgr = nullptr;

QString numbered(int n, const QString& name) {
    return QStringLiteral("%1%2").arg(n).arg(name);
}

// The number of the warning for the kind. 0 means there is nothing to show, so callers may pass
// kBackupNoProblem without testing for it first.
int16_t problemWarning(TFBackupProblemType kind) {
    switch (kind) {
    case kBackupOtherError:
        return 692;
    case kBackupLocked:
        return 693;
    case kBackupNotFound:
        return 694;
    case kBackupNoPermission:
        return 695;
    case kBackupFull:
        return 696;
    case kBackupInTrash:
        return 697;
    default:
        return 0;
    }
}

// The problem of writing into the folder, as a kind.
TFBackupProblemType folderProblem(const QUrl& folder) {
    const QString path = folder.toLocalFile();
    // A URL that is not a local file gives an empty path and counts as not found.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return kBackupNotFound;
    if (FileIsInTheTrash(folder))
        return kBackupInTrash;
    // Creating or renaming entries in a folder takes both write and search permission. errno is
    // read straight after the failed call, before another call can change it.
    if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) != 0)
        return TFAutoBackupMgr::ProblemFromErrno(errno);
    return kBackupNoProblem;
}

} // namespace

TFAutoBackupMgr& TFAutoBackupMgr::GetAutoBackupMgr() {
    if (!gMgr)
        gMgr = new TFAutoBackupMgr; // lives to the end of the process
    return *gMgr;
}

bool TFAutoBackupMgr::AutoBackupMangerExists() {
    return gMgr != nullptr;
}

bool TFAutoBackupMgr::IsTimeToAutoBackup() const {
    const Prefs& p = *PrefGetPref();
    const int every = p.autoBackupEveryNTimes();
    if (!p.autoBackupOnClose() || every <= 0)
        return false;
    // On the very first use both counts are 0, so the difference below is 0 and would never be
    // due; a backup at every close has to include this one.
    if (every == 1 && p.timesProgUsed() == 0 && p.lastBackup() == 0)
        return true;
    // Due at whole multiples of the interval since the last backup: with every 3 and the last at
    // 10, uses 13 and 16 are due, 14 is not. A last-backup count above the usage count gives a
    // negative difference, which is not due.
    const int64_t d = int64_t(p.timesProgUsed()) - p.lastBackup();
    return d > 0 && d % every == 0;
}

bool TFAutoBackupMgr::IsTimeToRemindBackup() const {
    if (TFScripting::isExecuting())
        return false;
    const Prefs& p = *PrefGetPref();
    const int every = p.autoBackupFreq();
    // An automatic backup written at the same close answers the reminder: it is not asked seconds later.
    if (!p.remindBackupOnClose() || every <= 0 || IsTimeToAutoBackup())
        return false;
    const int64_t d = int64_t(p.timesProgUsed()) - p.lastBackup();
    return d > 0 && d % every == 0;
}

TFBackupProblemType TFAutoBackupMgr::CheckForBackupError(int16_t code, bool show) {
    TFBackupProblemType kind;
    switch (code) {
    case 0:
        kind = kBackupNoProblem;
        break;
    case -33:
    case -34:
        kind = kBackupFull;
        break;
    case -35:
    case -43:
    case -53:
    case -56:
    case -57:
    case -58:
    case -120:
    case -124:
        kind = kBackupNotFound;
        break;
    case -44:
    case -45:
    case -46:
    case -49:
        kind = kBackupLocked;
        break;
    case -54:
    case -61:
        kind = kBackupNoPermission;
        break;
    case -5044:
        kind = kBackupInTrash;
        break;
    // An unlisted code still counts as a failure; only 0 means no problem.
    default:
        kind = kBackupOtherError;
        break;
    }
    if (show)
        PoseAutoBackupProblemDialog(kind);
    return kind;
}

TFBackupProblemType TFAutoBackupMgr::ProblemFromErrno(int error) {
    switch (error) {
    case 0:
        return kBackupNoProblem;
    case ENOSPC:
    case EDQUOT:
        return kBackupFull;
    case ENOENT:
    case ENOTDIR:
        return kBackupNotFound;
    case EROFS:
    case EBUSY:
        return kBackupLocked;
    case EACCES:
    case EPERM:
        return kBackupNoPermission;
    default:
        return kBackupOtherError;
    }
}

void TFAutoBackupMgr::PoseAutoBackupProblemDialog(TFBackupProblemType kind) {
    if (const int16_t warning = problemWarning(kind))
        TFWarnMsg(warning);
}

bool TFAutoBackupMgr::ConstructBackupInfo(const QString& companyFile) {
    // Cleared first, so that after a failure GetBackupLocation refuses instead of handing out the
    // place of an earlier run.
    m_prepared = false;
    const Prefs& p = *PrefGetPref();
    // With no folder chosen, the result is false and no warning appears.
    if (p.autoBackupPathChoosen()) {
        const QUrl folder = p.autoBackupURL();
        const TFBackupProblemType problem = folderProblem(folder);
        PoseAutoBackupProblemDialog(problem);
        m_prepared = problem == kBackupNoProblem;
        if (m_prepared) {
            m_backupName = CreateBackupNameFromCurrentFileName(companyFile);
            // The place always carries number 1: Acme.tf2012 gives the name Acme.tfmb and the
            // place 1Acme.tfmb. The name is kept without a number because the rotation puts its
            // own in front.
            m_location = QDir(folder.toLocalFile()).filePath(numbered(1, m_backupName));
        }
    }
    return m_prepared;
}

// Frees number 1 for the new archive. With 3 kept, 3Acme.tfmb is deleted, 2 becomes 3 and 1
// becomes 2.
bool TFAutoBackupMgr::DeleteAndRenameExistingBackups() {
    if (m_backupName.isEmpty())
        return false;
    const QDir folder = QFileInfo(m_location).dir();
    const int keep = PrefGetPref()->autoBackupSaveNFiles();
    QFile::remove(folder.filePath(numbered(keep, m_backupName)));
    // Runs from the highest number down because QFile::rename does not replace an existing file:
    // each target must have been vacated by the step before. Gaps in the numbering are passed
    // over.
    for (int k = keep - 1; k >= 1; --k) {
        const QString from = folder.filePath(numbered(k, m_backupName));
        if (QFileInfo::exists(from))
            QFile::rename(from, folder.filePath(numbered(k + 1, m_backupName)));
    }
    return true;
}

// The company file given here only names the archive. When no company is open, DoBackup takes its
// source from ClosedCompanyFile, which must have been set before.
bool TFAutoBackupMgr::DoAutoBackup(const QString& companyFile) {
    if (!ConstructBackupInfo(companyFile) || m_backupName.isEmpty())
        return false;
    return DoBackup(false, nullptr, true, QString(), 0, true, false, QString());
}

bool TFAutoBackupMgr::GetBackupLocation(QString* location) const {
    if (!location || !m_prepared)
        return false;
    *location = m_location;
    return true;
}

bool TFAutoBackupMgr::PoseRemindBackupDialog(const QString& companyFile) {
    if (TFScripting::isExecuting())
        return false;
    // DoBackup finds its source here once the company is closed.
    SetClosedCompanyFile(companyFile);
    // The buttons say what they do: a user about to quit must not read the second one as losing work.
    TFStandardNoteAlert alert(GetIndNSString(4900, 66), QString(), GetIndNSString(4900, 65));
    alert.SetOKButtonString(GetIndNSString(4900, 27));
    alert.SetCancelButtonString(GetIndNSString(4900, 67));
    alert.SetCancelButton(2);
    if (alert.DoDialog() != 1)
        return false;
    // Must live until DoBackup returns: while it exists, GetBackupName proposes this company's
    // name in the last backup's folder, not the last archive's own name, which may belong to
    // another company.
    const ProposeCompanyBackupName companyName;
    return DoBackup(false, nullptr, true, QString(), 0, false, false, QString());
}

QString CreateBackupNameFromCurrentFileName(const QString& companyFile) {
    // Only the last extension goes: Acme.2012.tf2012 becomes Acme.2012.tfmb.
    return QFileInfo(companyFile).completeBaseName() + QLatin1Char('.') +
           QString::fromLatin1(Str_TFMAC_BACKUP);
}

QUrl GetDefaultAutoBackupURL(bool create) {
    // The one folder the start window lists and the first start makes.
    const QString folder = TFCompanyFiles::tallyfoldBackUpDir(create);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return QUrl::fromLocalFile(folder);
}

void EnsureAutoBackupFolder(const QString& companyFile) {
    Prefs& p = *PrefGetPref();
    const QUrl chosen = p.autoBackupURL();
    // A chosen folder that has gone is reported by the backup itself, not replaced.
    if (!chosen.isEmpty()) {
        p.setAutoBackupPathChoosen(true);
        return;
    }
    const QUrl folder = GetDefaultAutoBackupURL(true);
    if (folder.isEmpty()) {
        TFAutoBackupMgr::PoseAutoBackupProblemDialog(kBackupNotFound);
        return;
    }
    p.setAutoBackupURL(folder);
    TFAutoBackupMgr::GetAutoBackupMgr().ConstructBackupInfo(companyFile);
    p.setAutoBackupPathChoosen(true);
    PrefsWriteAll(kPrefReadProgram);
}
