#include "maintenance/Backup.h"

#include "app/document/AppDelegate.h"
#include "app/document/CompanyFiles.h"
#include "app/document/CompanyOpenClose.h"
#include "app/document/ErrorPresentation.h"
#include "app/document/TFCompanyFileDoc.h"
#include "convert/conversion/ConversionFiles.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"
#include "core/base/FileGlue.h"
#include "core/base/Folders.h"
#include "core/base/Messages.h"
#include "core/base/Progress.h"
#include "maintenance/AutoBackup.h"
#include "maintenance/Squash.h"
#include "maintenance/SquashProc.h"
#include "payroll/items/ItemToPayItem.h"
#include "prefs/PrefGroups.h"
#include "prefs/PrefUpkeep.h"
#include "prefs/Prefs.h"
#include "store/Store.h"
#include "users/UsersMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t kLargestSource = int64_t(UINT32_MAX);
constexpr int32_t kOpenCompanyRefusal = 404;

bool gRestoring = false;
QString gClosedCompanyFile;

QString loc(const char* key) {
    return AppServices::localizedString(QString::fromLatin1(key));
}

// The name with its extension replaced.
QString withExtension(const QString& path, const QString& extension) {
    const QFileInfo info(path);
    QString name = info.fileName();
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot > 0)
        name.truncate(dot);
    return info.dir().filePath(name + QLatin1Char('.') + extension);
}

bool mayChangeTheCompanyFile() {
    if (!SystemIsOpen())
        return true;
    const auto user = UsersMgr::sharedInstance().currentUser();
    return !user || user->isAdmin;
}

// A journal beside the store file would mean the closed file is not whole on its own.
bool hasJournal(const QString& store) {
    for (const char* suffix : {"-journal", "-wal"})
        if (QFileInfo(store + QLatin1String(suffix)).size() > 0)
            return true;
    return false;
}

// A private folder of the run, removed with everything in it when the object goes.
class RunFolder {
public:
    RunFolder() : m_path(MakeNewTemporaryDirectory()) {}
    ~RunFolder() {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// A new empty file beside the target, private to this user; empty when none can be made.
QString temporaryBeside(const QString& target) {
    const QFileInfo info(target);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                           QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    ::close(fd);
    return QFile::decodeName(pattern);
}

bool copyInto(const QString& from, const QString& to, QString* reason) {
    QFile in(from);
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    bool ok = fd >= 0 && in.open(QIODevice::ReadOnly);
    std::vector<char> buffer(1 << 20);
    while (ok) {
        const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (qint64 done = 0; ok && done < n;) {
            const ssize_t w = ::write(fd, buffer.data() + done, size_t(n - done));
            ok = w > 0;
            done += w;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!ok && reason)
        *reason = loc("RestoreWriteFailed").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return ok;
}

// ---- A copy of the open company

// The open company's store; none when no company is open.
std::shared_ptr<store::Store> openStore() {
    TFCompanyFileDoc* doc = SystemIsOpen() ? TFCompanyFileDoc::currentCompanyDoc() : nullptr;
    std::shared_ptr<store::Store> st = doc ? doc->store() : nullptr;
    return st && st->isOpen() ? st : nullptr;
}

// Damage found in the open file and not mended yet: it is backed up as it is, under a name that says so.
bool openCompanyIsDamaged() {
    const std::shared_ptr<store::Store> st = openStore();
    return st && st->writesBlocked();
}

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

Db openDb(const QString& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK)
        db.reset();
    return db;
}

// The committed pages of the file, through a connection of its own: whatever the program's connection has
// under way stays out.
bool pagesInto(sqlite3* from, const QString& into) {
    const Db to = openDb(into, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to)
        return false;
    sqlite3_backup* copy = sqlite3_backup_init(to.get(), "main", from, "main");
    if (!copy)
        return false;
    const int stepped = sqlite3_backup_step(copy, -1);
    return sqlite3_backup_finish(copy) == SQLITE_OK && stepped == SQLITE_DONE;
}

// The file byte for byte, read through the connection's own file while its read lock keeps every writer out,
// so that the bytes are those of the last commit; nothing of the file is interpreted. (Another descriptor
// of the file, closed, would drop the process's locks on it.)
bool bytesInto(sqlite3* held, const QString& into) {
    sqlite3_file* file = nullptr;
    if (sqlite3_exec(held, "BEGIN; PRAGMA schema_version;", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_file_control(held, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return false;
    sqlite3_int64 size = 0;
    QFile out(into);
    bool ok = file->pMethods->xFileSize(file, &size) == SQLITE_OK &&
              out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    std::vector<char> buffer(1 << 20);
    for (sqlite3_int64 at = 0; ok && at < size;) {
        const int n = int(std::min<sqlite3_int64>(sqlite3_int64(buffer.size()), size - at));
        ok = file->pMethods->xRead(file, buffer.data(), n, at) == SQLITE_OK &&
             out.write(buffer.data(), n) == n;
        at += n;
    }
    ok = ok && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    sqlite3_exec(held, "COMMIT", nullptr, nullptr, nullptr);
    return ok;
}

// Copies the open company file into the private folder under its own name while the company, its windows
// and its connection stay as they are. A sound file is copied page by page and marked closed cleanly with
// the metadata the open store holds, as a close would have left it; a damaged one is copied as it is.
// Empty when the copy could not be made.
QString copyOfOpenCompany(const store::Store& st, const QString& folder, bool damaged) {
    const QString copy = QDir(folder).filePath(QFileInfo(st.path()).fileName());
    const Db from = openDb(st.path(), SQLITE_OPEN_READONLY);
    bool ok = from && sqlite3_busy_timeout(from.get(), st.options().busyTimeoutMs) == SQLITE_OK;
    ok = ok && (damaged ? bytesInto(from.get(), copy) : pagesInto(from.get(), copy));
    if (ok && !damaged) {
        store::Error error;
        ok = store::Store::writeMetadata(copy, st.metadata(), &error);
        if (!ok)
            ConsoleLog(error.description());
    }
    if (!ok)
        ConsoleLog(QStringLiteral("The open company file %1 could not be copied for its backup.")
                       .arg(QFileInfo(st.path()).fileName()));
    return ok ? copy : QString();
}

// Backs the source (a closed company file, or the copy of the open one) up into the archive.
bool writeArchive(SquashData& data, bool automatic) {
    TFWorking::sharedInstance().resetUserAborted();
    BuildFileInfo(data);
    data.squashing = true;
    bool ok = Squash(data, BackupCallback(), squash::kFileHeaderVersion) == squash::kResultOK;
    // The older automatic archives move along only once the new one is whole.
    if (ok && automatic)
        TFAutoBackupMgr::GetAutoBackupMgr().DeleteAndRenameExistingBackups();
    ok = ok && CommitArchive(data);
    if (!ok)
        DiscardArchive(data);
    return ok;
}

void reopen(const QString& path, bool restoreDesktop) {
    TFError error;
    if (!TFCompanyFileDoc::openDocumentWithContentsOfURL(path, false, true, QString(), restoreDesktop,
                                                         nullptr, &error))
        PresentError(error);
}

void noteBackup(const QString& archive, bool useGivenFile) {
    Prefs& p = *PrefGetPref();
    p.setBackupFile(DDFFromNSURL(QUrl::fromLocalFile(archive)));
    p.setLastBackupDDF(DDFFromNSURL(QUrl::fromLocalFile(QFileInfo(archive).absolutePath())));
    if (!useGivenFile)
        if (TFAppDelegate* delegate = TFAppDelegate::getAppDelegate())
            delegate->noteNewRecentDocumentURL(archive);
}

// Converts into a temporary file beside the target, checks it and puts it in place.
bool restoreInto(const QString& archive, const QString& target, QString* reason) {
    const RunFolder folder;
    if (folder.path().isEmpty()) {
        *reason = loc("RestoreNoPrivateFolder");
        return false;
    }
    const QString staged = temporaryBeside(target);
    if (staged.isEmpty()) {
        *reason = loc("RestoreWriteFailed").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    bool ok = restoreConverter()(archive, staged, folder.path(), reason);
    if (ok && !StoreFileIsSound(staged)) {
        *reason = loc("RestoreDamagedResult");
        ok = false;
    }
    // A crash may have left the target's journal: it leaves with the old file, never to meet the new one.
    QString why;
    if (ok && !convert::replaceStoreFile(staged, target, &why)) {
        *reason = loc("RestoreWriteFailed").arg(why);
        ok = false;
    }
    if (!ok)
        QFile::remove(staged);
    return ok;
}

} // namespace

BackupPanels& backupPanels() {
    static BackupPanels panels;
    return panels;
}

RestoreConverter& restoreConverter() {
    static RestoreConverter converter = RestoreWithoutConversion;
    return converter;
}

void SetClosedCompanyFile(const QString& path) {
    gClosedCompanyFile = path;
}

QString ClosedCompanyFile() {
    return gClosedCompanyFile;
}

std::optional<uint64_t> FSNumberAtPath(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return uint64_t(st.st_dev);
}

bool IsFileOkForBackup(const QString& path) {
    const MacDDFDiskType last = PrefGetPref()->backupFile();
    if (last.volName[0] != 0 || last.fileName[0] != 0)
        return true;
    if (FSNumberAtPath(QStringLiteral("/")) != FSNumberAtPath(path))
        return true;
    return YesNoMsg(4900, 27, 28, true);
}

int16_t BuildFileInfo(SquashData& data) {
    data.fileCount = 0;
    data.fileSize = 0;
    const QFileInfo source(data.sourceFile);
    if (source.isFile() && source.isReadable() && source.size() <= kLargestSource)
        data.fileSize = uint32_t(source.size());
    data.fileCount = 1;
    return 1;
}

namespace {
// The program's own folder stands in for "no backup folder yet": a backup is never proposed there.
bool isProgramFolder(const QUrl& folder) {
    return QFileInfo(folder.toLocalFile()).canonicalFilePath() ==
           QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
}

// The folder the user last backed up to; empty when none was chosen.
QString lastBackupFolder() {
    const QUrl folder = NSURLFromDDF(PrefGetPref()->lastBackupDDF());
    return folder.isLocalFile() && QFileInfo(folder.toLocalFile()).isDir() && !isProgramFolder(folder)
               ? folder.toLocalFile()
               : QString();
}
bool gProposeCompanyName = false;
} // namespace

ProposeCompanyBackupName::ProposeCompanyBackupName() : m_was(gProposeCompanyName) {
    gProposeCompanyName = true;
}

ProposeCompanyBackupName::~ProposeCompanyBackupName() {
    gProposeCompanyName = m_was;
}

bool GetBackupName(QString* location, const QString& extension, bool automatic) {
    if (automatic)
        return TFAutoBackupMgr::AutoBackupMangerExists() &&
               TFAutoBackupMgr::GetAutoBackupMgr().GetBackupLocation(location);
    const Prefs& p = *PrefGetPref();
    const QString company = SystemIsOpen() ? CurDataURL() : ClosedCompanyFile();
    QString proposal;
    if (const QUrl last = NSURLFromDDF(p.backupFile());
        last.isLocalFile() && !QFileInfo(last.toLocalFile()).isDir())
        proposal =
            gProposeCompanyName
                ? QFileInfo(last.toLocalFile()).dir().filePath(CreateBackupNameFromCurrentFileName(company))
                : last.toLocalFile();
    else if (const QString folder = lastBackupFolder(); !folder.isEmpty())
        proposal = QDir(folder).filePath(QFileInfo(company).fileName());
    if (proposal.isEmpty())
        proposal = QFileInfo(company).dir().filePath(CreateBackupNameFromCurrentFileName(company));
    const QString kind = extension.isEmpty() ? QString::fromLatin1(Str_TFMAC_BACKUP) : extension;
    // A copy of a damaged file never takes a sound backup's name, nor another company's copy's: it goes
    // beside its own company, under a name no file there has.
    if (openCompanyIsDamaged()) {
        const QFileInfo info(company);
        for (int n = 1; n == 1 || QFileInfo::exists(proposal); ++n)
            proposal = info.dir().filePath(QStringLiteral("%1 (%2%3).%4")
                                               .arg(info.completeBaseName(), loc("DamagedBackupNameMark"),
                                                    n == 1 ? QString() : QStringLiteral(" %1").arg(n), kind));
    }
    proposal = withExtension(proposal, kind);
    if (TFScripting::isExecuting()) {
        *location = proposal;
        return true;
    }
    if (!backupPanels().save)
        return false;
    BackupPanelRequest request;
    request.panelId = QStringLiteral("tfBK");
    request.title = loc("MakeBackupTitle");
    request.message = loc("PromptForBackupLocation");
    request.proposedPath = proposal;
    request.refusalMessage = kOpenCompanyRefusal;
    request.requiredExtension = QString::fromLatin1(Str_TFMAC_BACKUP);
    request.allowOtherExtensions = false;
    request.check = IsFileOkForBackup;
    *location = backupPanels().save(request);
    return !location->isEmpty();
}

namespace {

// Backs the open company up through a copy made while it stays open: its windows, their typing and the
// document stay as they are. What the company keeps in memory (its preferences, the timecards' payroll
// items) goes into the file first, as a close would write it; a damaged file is copied as it is and nothing
// is written to it.
bool backUpOpenCompany(SquashData& data, bool quiet, bool automatic, bool useGivenFile) {
    const std::shared_ptr<store::Store> st = openStore();
    const bool damaged = st->writesBlocked();
    if (!damaged && !PrefsWriteAll(0))
        ConsoleLog(QStringLiteral("The company's preferences could not be written before its backup."));
    if (!damaged && !ItemToPayItemWritePending())
        ConsoleLog(QStringLiteral("The timecards' payroll items could not be written before the backup."));
    const RunFolder folder;
    const QString copy = folder.path().isEmpty() ? QString() : copyOfOpenCompany(*st, folder.path(), damaged);
    data.sourceFile = copy;
    const bool ok = !copy.isEmpty() && writeArchive(data, automatic);
    if (!quiet) {
        if (!ok)
            TFWarnMsg(273);
        else if (damaged)
            TFInfoMsg(loc("DamagedBackupComplete")
                          .arg(QFileInfo(data.squashFileSpec).fileName(),
                               QDir::toNativeSeparators(QFileInfo(data.squashFileSpec).absolutePath())));
        else if (!automatic && !useGivenFile)
            TFInfoMsg(5);
    }
    // A copy of the damage is no backup to propose or count as the last one.
    if (ok && !damaged) {
        PrefGetPref()->setLastBackup(PrefGetPref()->timesProgUsed());
        PrefsWriteAll(0);
        noteBackup(data.squashFileSpec, useGivenFile);
    }
    return ok;
}

// Backs up the company file the close procedure just closed.
bool backUpClosedCompany(SquashData& data, bool quiet, bool automatic, bool useGivenFile) {
    const std::shared_ptr<Prefs> prefs = PrefSharedPref();
    const bool remindOnStart = prefs->remindOnStart();
    const bool putStandingOnStart = prefs->putStandingOnStart();
    prefs->setRemindOnStart(false);
    prefs->setPutStandingOnStart(false);
    const bool ok = !hasJournal(data.sourceFile) && writeArchive(data, automatic);
    if (!quiet) {
        if (!ok)
            TFWarnMsg(273);
        else if (!automatic && !useGivenFile)
            TFInfoMsg(5);
    }
    TFAction::post(
        std::make_unique<WindowsRestorePrefsMsg>(PrefSharedPref(), remindOnStart, putStandingOnStart));
    if (ok)
        noteBackup(data.squashFileSpec, useGivenFile);
    return ok;
}

} // namespace

// The open company is never closed around its backup, so nothing reopens its desktop.
bool DoBackup(bool quiet, bool* userCancelled, bool /*restoreDesktop*/, const QString& extension,
              uint32_t dataVersion, bool automatic, bool useGivenFile, const QString& givenFile) {
    if (userCancelled)
        *userCancelled = false;
    if (!mayChangeTheCompanyFile()) {
        if (!quiet)
            TFWarnMsg(loc("BackupNeedsAdministrator"));
        return false;
    }
    QString archive = givenFile;
    if (!useGivenFile && !GetBackupName(&archive, extension, automatic))
        archive.clear();
    if (archive.isEmpty()) {
        if (userCancelled)
            *userCancelled = true;
        return false;
    }
    const bool open = openStore() != nullptr;
    const QString source = open ? CurDataURL() : ClosedCompanyFile();
    if (QFileInfo(source).size() > kLargestSource) {
        if (!quiet)
            TFWarnMsg(loc("BackupTooLarge"));
        return false;
    }
    SquashData data;
    data.creatingWinBackup = false;
    data.dataVersion = dataVersion ? dataVersion : squash::kDataVersionCompany;
    data.sourceFile = source;
    data.squashFileSpec = archive;
    return open ? backUpOpenCompany(data, quiet, automatic, useGivenFile)
                : backUpClosedCompany(data, quiet, automatic, useGivenFile);
}

bool CreateTFWinBackup(const QString& source, const QString& archive) {
    SquashData data;
    data.creatingWinBackup = true;
    data.sourceFile = source;
    data.squashFileSpec = archive;
    data.dataVersion = squash::kDataVersionWinBackup;
    return writeArchive(data, false);
}

bool GetRestoreName(QString* archive) {
    if (!backupPanels().chooseArchive)
        return false;
    *archive =
        backupPanels().chooseArchive(loc("PromptForRestoreFromTitle"), loc("PromptForRestoreFromLocation"));
    return !archive->isEmpty();
}

bool RestoreIsRunning() {
    return gRestoring;
}

namespace {
RestoreStartFolders gRestoreStart;
} // namespace

const RestoreStartFolders& restoreStartFolders() {
    return gRestoreStart;
}

void RestoreCompanyFromBackup(const QString& company) {
    const QString folder = QFileInfo(company).absolutePath();
    // Backups go to the last backup folder, or beside the company when none was chosen (GetBackupName).
    const QString last = lastBackupFolder();
    gRestoreStart = {last.isEmpty() ? folder : last, folder};
    struct Reset {
        ~Reset() { gRestoreStart = {}; }
    } reset;
    QString archive;
    if (GetRestoreName(&archive))
        DoRestore(archive);
}

namespace {
// Where the restored file is proposed: the Desktop; without one, the folder of the company it is most
// likely to stand in for, else the program's folder of company files.
QString restoreFolder(const QString& company) {
    const QString desktop =
        QDir(FolderURL::fileURLForUserHomeFolder().toLocalFile()).filePath(QStringLiteral("Desktop"));
    if (QFileInfo(desktop).isDir())
        return desktop;
    if (!company.isEmpty() && QFileInfo(QFileInfo(company).absolutePath()).isDir())
        return QFileInfo(company).absolutePath();
    return TFCompanyFiles::tallyfoldDir();
}
} // namespace

namespace {
// Whether the company file the archive holds is damaged: read from a copy extracted for the question, so
// that nothing is closed or replaced for an archive that cannot give a sound company.
bool archiveHoldsDamagedFile(const QString& archive) {
    const RunFolder folder;
    if (folder.path().isEmpty())
        return false;
    const QString extracted = QDir(folder.path()).filePath(QStringLiteral("check.tf2012"));
    if (!QFile(extracted).open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QString reason;
    if (!RestoreWithoutConversion(archive, extracted, folder.path(), &reason))
        return false; // the restore itself says why
    // Only a store file is checked here; a file of an older edition goes through the conversion.
    QFile file(extracted);
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16))
        return false;
    file.close();
    store::Error found;
    return !store::Store::checkWholeFile(
               extracted, [] { return false; }, &found) &&
           found.code == store::codes::FileDamaged;
}

QString damagedArchiveText(const QString& archive) {
    return QStringLiteral("The company file in the backup \"%1\" of %2 is damaged, so it was not restored. "
                          "Nothing was changed; choose another backup.")
        .arg(QFileInfo(archive).fileName(),
             QLocale(QLocale::English, QLocale::UnitedStates)
                 .toString(QFileInfo(archive).lastModified().date(), QStringLiteral("MMMM d, yyyy")));
}
} // namespace

void DoRestore(const QString& archive) {
    if (gRestoring)
        return;
    gRestoring = true;
    struct Done {
        ~Done() {
            TFWorking::sharedInstance().resetUserAborted();
            gRestoring = false;
        }
    } done;
    TFWorking::sharedInstance().resetUserAborted();
    SquashData header;
    header.squashFileSpec = archive;
    if (Unsquash(header, BackupCallback(), true) != squash::kResultOK) {
        TFWarnMsg(274);
        return;
    }
    QString name = header.foundFileName;
    if (QFileInfo(name).suffix().compare(QLatin1String("MAC"), Qt::CaseInsensitive) == 0)
        name = QFileInfo(name).completeBaseName();
    if (!backupPanels().save)
        return;
    BackupPanelRequest request;
    request.panelId = QStringLiteral("tfRD");
    request.title = loc("RestoreBackupToTitle");
    request.message = loc("PromptForRestoreToFileName");
    const QString open = SystemIsOpen() ? CurDataURL() : QString();
    const QString folder = !gRestoreStart.target.isEmpty()
                               ? gRestoreStart.target
                               : restoreFolder(open.isEmpty() ? ClosedCompanyFile() : open);
    request.proposedPath =
        QDir(folder).filePath(name + QLatin1Char('.') + QString::fromLatin1(Str_TF_Extension));
    request.requiredExtension = QString::fromLatin1(Str_TF_Extension);
    request.allowOtherExtensions = true;
    const QString target = backupPanels().save(request);
    if (target.isEmpty())
        return;
    if (archiveHoldsDamagedFile(archive)) {
        TFWarnMsg(damagedArchiveText(archive));
        return;
    }
    // The open company goes only now that the user has chosen: the restored one takes its place, and the
    // chosen file may be its own.
    if (!open.isEmpty() && !QueryCloseSystemAndBackup(true, true, false))
        return;
    QString reason;
    if (!restoreInto(archive, target, &reason)) {
        TFWarnMsg(reason);
        if (!open.isEmpty())
            reopen(open, true);
        return;
    }
    TFCompanyFiles::openRegularOrSampleFile(QUrl::fromLocalFile(target), nullptr, nullptr);
}

bool RestoreWithoutConversion(const QString& archive, const QString& destination,
                              const QString& privateFolder, QString* reason) {
    SquashData data;
    data.squashFileSpec = archive;
    data.privateFolder = privateFolder;
    const int64_t r = Unsquash(data, BackupCallback(), false);
    if (r != squash::kResultOK) {
        if (reason)
            *reason = r == squash::kResultAccountantsCopy ? loc("RestoreAccountantsCopy")
                                                          : loc("RestoreBadArchive");
        return false;
    }
    return copyInto(data.extractedFileSpec, destination, reason);
}

bool ArchiveIsBackup(const QString& path) {
    return !SquashOperationRunning() && isSquashFile(path);
}

bool ArchiveStoredFileName(const QString& archive, QString* storedName) {
    SquashData data;
    data.squashFileSpec = archive;
    data.quiet = true;
    if (Unsquash(data, SquashProc, true) != squash::kResultOK)
        return false;
    *storedName = data.foundFileName;
    return true;
}

bool ExtractArchiveTo(const QString& archive, const QString& destination, QString* reason) {
    const RunFolder folder;
    if (folder.path().isEmpty()) {
        if (reason)
            *reason = loc("RestoreNoPrivateFolder");
        return false;
    }
    return RestoreWithoutConversion(archive, destination, folder.path(), reason);
}

bool StoreFileIsSound(const QString& path) {
    const QByteArray uri =
        (QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1")).toUtf8();
    sqlite3* db = nullptr;
    bool sound = false;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sound = text && std::strcmp(text, "ok") == 0;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return sound;
}
