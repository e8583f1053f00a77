#include "maintenance/BackupInstall.h"

#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/MenuCommands.h"
#include "app/document/TFCompanyFileDoc.h"
#include "convert/conversion/BackupArchive.h"
#include "convert/conversion/DocConversion.h"
#include "convert/export/ExportToOtherEdition.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/Backup.h"
#include "maintenance/Verify.h"

void InstallBackupCommands() {
    MenuCommandHandlers::shared().setHandler(QStringLiteral("DoBackup"), [](int32_t) {
        DoBackup(false, nullptr, true, QString(), 0, false, false, QString());
    });

    // The export to the other edition wraps its file in that edition's archive.
    convert::tfWinBackupWriter() = &CreateTFWinBackup;

    DocumentKindHooks& kinds = documentKindHooks();
    kinds.doRestore = [](const QString& archive) {
        DoRestore(archive);
        return true;
    };
    kinds.getRestoreName = [] {
        QString archive;
        return GetRestoreName(&archive) ? archive : QString();
    };
    kinds.restoreCompany = RestoreCompanyFromBackup;

    CompanyShellHooks& shell = companyShellHooks();
    shell.isTimeToAutoBackup = [] {
        const bool due = TFAutoBackupMgr::GetAutoBackupMgr().IsTimeToAutoBackup();
        if (due)
            EnsureAutoBackupFolder(CurDataURL());
        return due;
    };
    shell.isTimeToRemindBackup = [] { return TFAutoBackupMgr::GetAutoBackupMgr().IsTimeToRemindBackup(); };
    shell.doAutoBackup = [](const QString& companyFile) {
        SetClosedCompanyFile(companyFile);
        return TFAutoBackupMgr::GetAutoBackupMgr().DoAutoBackup(companyFile);
    };
    shell.remindBackup = [](const QString& companyFile) {
        TFAutoBackupMgr::GetAutoBackupMgr().PoseRemindBackupDialog(companyFile);
    };

    // Conversion knows an archive by its content and extracts it through the archive's reader; an archive
    // that stores no name gives none, and the unpacker proposes its own.
    convert::BackupArchiveHooks& archives = convert::backupArchiveHooks();
    archives.isArchive = ArchiveIsBackup;
    archives.storedFileName = [](const QString& archive, QString* storedName) {
        const bool ok = ::ArchiveStoredFileName(archive, storedName);
        if (ok && storedName && *storedName == QLatin1String("no-name-supplied"))
            storedName->clear();
        return ok;
    };
    archives.extract = ExtractArchiveTo;
    // A restored file of an older edition or model becomes a current one through the conversion chain.
    restoreConverter() = [](const QString& archive, const QString& destination, const QString&,
                            QString* reason) {
        TFError error;
        if (convert::ConvertFileTo(archive, destination, &error))
            return true;
        if (reason) {
            const QString why = error.localizedFailureReason();
            *reason = why.isEmpty() || why == error.localizedDescription()
                          ? error.localizedDescription()
                          : error.localizedDescription() + QLatin1Char(' ') + why;
        }
        return false;
    };

    // A rebuild backs the file up first, through the Back Up command and its panel, with the company kept
    // open; a file whose damage was found is archived as it is, under a name that says so.
    maintenance::verifyServices().backup = [] {
        bool cancelled = false;
        maintenance::BackupOutcome outcome;
        outcome.written = DoBackup(false, &cancelled, true, QString(), 0, false, false, QString());
        outcome.cancelled = cancelled;
        return outcome;
    };
}
