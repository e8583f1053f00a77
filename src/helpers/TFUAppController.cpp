/*
 * Runs the backup and the restore of one archive on the online disk as a chain of steps, each
 * returning 0 or a negative code that also goes to the error hook unless the run was cancelled. A
 * backup checks access, packs and seals the archive, uploads it under a temporary name and then
 * moves it into place; a restore lists, downloads, opens and copies out. The steps share the
 * backup path, the session and the cleanup bits, which record what cleanup() has to remove.
 * Cancelling only sets a flag, and a cancelled step may return 0, so the flag is tested between
 * steps. An account must be set before a session is used.
 */
#include "helpers/TFUAppController.h"

#include "core/base/DebugLog.h"
#include "helpers/BackupImage.h"
#include "platform/BackupUtilityLink.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace helpers {

namespace {

constexpr char kUploadPrefix[] = "upload-";
constexpr char kUploadSuffix[] = ".tallyfoldbackup";
constexpr char kImageSuffix[] = ".img";
constexpr char kSealedSuffix[] = ".backup.img";

void log(const QString& text) {
    ConsoleLog(text);
}

// A leading dot is part of the name: "a.b.c" gives "a.b", ".a" stays ".a".
QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

bool ownedBy(const struct stat& st) {
    return st.st_uid == ::getuid();
}

bool removePath(const QString& path) {
    const QFileInfo info(path);
    // A link to a folder is removed as a link; removeRecursively() is kept for real folders, so
    // the link's target is not emptied.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// A listed name as a file name of ours: no path separators and no control characters.
QString cleanListedName(const QString& name) {
    QString out;
    for (const QChar c : name)
        if (c != QLatin1Char('/') && c != QLatin1Char('\\') && c.category() != QChar::Other_Control)
            out.append(c);
    // Tested after the filtering, because dropping separators can produce these names: "./."
    // becomes "..", which gives an empty name that the listing skips. "../x" becomes the plain
    // name "..x".
    return out == QLatin1String(".") || out == QLatin1String("..") ? QString() : out;
}

} // namespace

bool IsAcceptableBackupPath(const QString& path) {
    // Comparing with cleanPath() refuses "..", doubled slashes and a trailing slash, so the parent
    // folder checked below is the one the path spells out.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path ||
        !path.endsWith(QLatin1Char('.') + QLatin1String(backuplink::kArchiveExtension)))
        return false;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    struct stat st {};
    // lstat() does not follow a link at the end of the path, so a link to a regular file is
    // refused.
    if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode) || !ownedBy(st))
        return false;
    struct stat dir {};
    // The permission bits must be exactly 0700: 0755 is too open, and 0500 fails as well because
    // the run creates its images beside the archive.
    return ::lstat(folder.constData(), &dir) == 0 && S_ISDIR(dir.st_mode) && ownedBy(dir) &&
           (dir.st_mode & 0777) == 0700;
}

TFUAppController::TFUAppController(SecretStore* keyring) : m_keyring(keyring), m_passPhrases(keyring) {}

TFUAppController::~TFUAppController() = default;

// Returns a reference to one shared value, so a change applies to the waits of every controller
// from their next pause on.
int& TFUAppController::pollPauseMs() {
    static int ms = 50;
    return ms;
}

// ---- The link

LinkAction TFUAppController::linkMessage(const QByteArray& selector, const QVariantList& args) {
    const bool manual = selector == backuplink::kManualBackup;
    const bool automatic = selector == backuplink::kAutoBackup;
    // Answered before the arguments are looked at, since a restore takes no path from the message.
    // When a run is already under way the answer is Quit.
    if (selector == backuplink::kRestoreFromOnlineDisk)
        return m_state == kStateIdle ? LinkAction::Restore : LinkAction::Quit;
    if (!manual && !automatic)
        return LinkAction::Ignore;
    // The running steps read m_backupFilePath again and again, so a second request must not
    // replace it.
    if (m_state != kStateIdle)
        return LinkAction::Ignore;
    // The type is compared, not converted: a number or a byte array that could be turned into a
    // string is ignored.
    if (args.size() != 1 || args.front().typeId() != QMetaType::QString)
        return LinkAction::Ignore;
    const QString path = args.front().toString();
    if (!IsAcceptableBackupPath(path)) {
        log(QStringLiteral(
                "A backup of \"%1\" was asked for; it is not an archive in a private folder of this "
                "user, so it is ignored.")
                .arg(path));
        return LinkAction::Ignore;
    }
    m_backupFilePath = path;
    return manual ? LinkAction::ManualBackup : LinkAction::AutoBackup;
}

// ---- The account

bool TFUAppController::takeAccount() {
    // An account already set is kept. When the settings give none, the pointer stays null and the
    // next call reads them again.
    if (!m_account)
        m_account = AccountFromPreferences(m_keyring);
    return bool(m_account);
}

void TFUAppController::setAccount(std::unique_ptr<OnlineAccount> account) {
    // The old session belongs to the old account, so it is dropped first; iDiskSession() then
    // makes one from the new account.
    m_session.reset();
    m_account = std::move(account);
}

OnlineDiskSession& TFUAppController::iDiskSession() {
    // Made on first use and shared by all steps, so its synchronous flag carries over from one
    // step to the next. m_account must not be null here.
    if (!m_session)
        m_session = m_account->makeSession();
    return *m_session;
}

// Gives -2 for no network, -3 for refused credentials, -5 when the account lacks the disk service
// and -6 for no account or another failure. A cancelled check gives 0 like a successful one, so
// callers look at m_cancelled too. Nothing is reported here, because backup and restore show
// different codes.
int TFUAppController::dm_CheckAccess() {
    if (!m_account)
        return -6;
    if (!m_cancelled) {
        const int status = m_account->validateCredentials();
        if (status == kDMNetworkError)
            return -2;
        if (status == kDMCredentialsRefused)
            return -3;
        if (status != kDMCredentialsValid)
            return -6;
    }
    if (m_cancelled)
        return 0;
    // The service query runs asynchronously so that the wait can pause in an event loop and notice
    // a cancel.
    m_account->setIsSynchronous(false);
    const Transaction services = m_account->servicesAvailableForAccount();
    const int wait = waitForTransaction(services);
    if (wait == -2)
        return services->errorType() == kDMNetworkError ? -2 : -6;
    if (wait == -1)
        return 0;
    const QStringList names = services->result().toStringList();
    return names.contains(QString::fromLatin1(kDMiDiskService)) ? 0 : -5;
}

// Returns 0 when the transaction is over without trouble, -1 when it was aborted and -2 when it
// had an error. The transaction needs this thread's events to move on, so it is polled between
// short event loops and not in a blocking sleep.
int TFUAppController::waitForTransaction(const Transaction& transaction) {
    bool abortSent = false;
    for (;;) {
        const int state = transaction->transactionState();
        if (state == kDMTransactionActive || state == kDMTransactionRunning) {
            // After abort() the state is read again at once, without a pause. abortSent keeps the
            // log to one line and marks a later error as following a cancel.
            if (m_cancelled) {
                if (!abortSent)
                    log(QStringLiteral("TFUAppController::waitForTransaction: received cancel, Aborting."));
                transaction->abort();
                abortSent = true;
                continue;
            }
            // Events handled in this loop can run other code of the program, including code that
            // sets m_cancelled, so the flag and the state are read afresh in each round.
            QEventLoop pause;
            QTimer::singleShot(pollPauseMs(), &pause, &QEventLoop::quit);
            pause.exec();
            continue;
        }
        if (state == kDMTransactionAborted) {
            log(QStringLiteral("TFUAppController::waitForTransaction: kDMTransactionAborted received."));
            return -1;
        }
        if (state == kDMTransactionHadError) {
            log(QStringLiteral(
                    "TFUAppController::waitForTransaction: kDMTransactionHadError received; errorType: "
                    "%1. HTTP error = %2")
                    .arg(transaction->errorType())
                    .arg(transaction->httpStatusCode()));
            // An error that arrives after our own abort ends the program through the hook; the
            // caller still gets -2 if the hook returns.
            if (abortSent && m_hooks.terminate)
                m_hooks.terminate(0);
            return -2;
        }
        return 0;
    }
}

// Deletes synchronously, so the file is dealt with before the caller goes on, and leaves the
// session asynchronous whatever it was before.
bool TFUAppController::deleteIDiskFile(const QString& path) {
    OnlineDiskSession& session = iDiskSession();
    session.setIsSynchronous(true);
    const Transaction t = session.deleteResourceAtPath(path);
    session.setIsSynchronous(false);
    return t->isSuccessful();
}

// ---- Clean-up

void TFUAppController::cleanup() {
    if (cleanupTaskEnabled(kCleanTempPassPhrase)) {
        m_passPhrases.deleteTempPassword();
        disableCleanupTask(kCleanTempPassPhrase);
    }
    // The run's pass phrase goes whatever the bit says.
    m_passPhrases.deleteTempPassword();
    // The session goes before the account that made it.
    m_session.reset();
    m_account.reset();
    const QString p = m_backupFilePath;
    // Each bit stands beside the path it covers. For an archive "/r/A" the working files are
    // "/r/A.img", "/r/A.backup.img" and "/r/A.tallyfoldbackup"; the downloaded image has its own
    // path.
    const std::pair<uint32_t, QString> files[] = {
        {kCleanHandedOverFile, p},
        {kCleanImage, p + QLatin1String(kImageSuffix)},
        {kCleanSealedImage, p + QLatin1String(kSealedSuffix)},
        {kCleanUploadFile, p + QLatin1String(kUploadSuffix)},
        {kCleanDownloadedImage, m_downloadedPath},
    };
    // Read before the loop, which clears these bits one after the other.
    const bool handedOver =
        cleanupTaskEnabled(kCleanHandedOverFile | kCleanImage | kCleanSealedImage | kCleanUploadFile);
    for (const auto& [bit, path] : files) {
        if (cleanupTaskEnabled(bit)) {
            // The handed-over and downloaded paths can be empty when the run never got that far.
            if (!path.isEmpty())
                QFile::remove(path);
            disableCleanupTask(bit);
        }
    }
    // The main program made the archive's private folder for this run alone; it goes once it is empty.
    if (handedOver && !p.isEmpty())
        QDir().rmdir(QFileInfo(p).path());
    if (cleanupTaskEnabled(kCleanRestoreVolume)) {
        // Destroying the temporary folder deletes the opened copy inside it. This comes before the
        // run folder, which contains it.
        m_volume.reset();
        disableCleanupTask(kCleanRestoreVolume);
    }
    m_runFolder.reset();
}

void TFUAppController::allDone() {
    if (m_hooks.terminate)
        m_hooks.terminate(0);
}

// Hands the code back unchanged, so a step can report and return in one statement. After a cancel
// the code is still returned but not shown.
int TFUAppController::reportUnlessCancelled(int code) {
    if (code != 0 && !m_cancelled && m_hooks.displayError)
        m_hooks.displayError(code);
    return code;
}

// ---- Backup

QString TFUAppController::uploadPath() const {
    // For an archive named "A.x" this is "upload-A.x.tallyfoldbackup" in the online folder. The
    // finished backup has another name, so a half-done upload never stands in its place.
    return QLatin1String(kOnlineBackupFolder) + QLatin1String(kUploadPrefix) +
           QFileInfo(m_backupFilePath).fileName() + QLatin1String(kUploadSuffix);
}

// The archive's extension is replaced, not kept: "A.x" becomes "A" plus the online extension.
// doStep_Download() builds the same name from its side.
QString TFUAppController::onlineBackupPath() const {
    return QLatin1String(kOnlineBackupFolder) + withoutExtension(QFileInfo(m_backupFilePath).fileName()) +
           QLatin1String(kOnlineBackupExtension);
}

int TFUAppController::doBackupStep(int step) {
    switch (step) {
    case 0:
        return doStep_CheckDM();
    case 1:
        return doStep_CreateImage();
    case 2:
        return doStep_CompressAndEncryptDiskImage();
    case 3:
        return doStep_UploadToDotMac();
    default:
        return doStep_RenameDotMacFiles();
    }
}

// The steps go through a switch, not a table of member pointers: GCC 12 with the sanitizers miscompiled
// that table's loop, reading the loop index from a slot it had not written.
void TFUAppController::doBackupSteps() {
    for (int i = 0; i < kBackupStepCount; ++i) {
        if (m_cancelled)
            break;
        // A failed step leaves at once without allDone(), so the hook that ends the program is not
        // called from here. A cancel and a complete run both go on to allDone().
        if (doBackupStep(i) != 0)
            return;
        if (m_cancelled)
            break;
        // The hook counts from 1 and is told the step that comes next: after index 0 it gets 2.
        if (m_hooks.startStep)
            m_hooks.startStep(i + 2);
    }
    allDone();
}

int TFUAppController::doStep_CheckDM() {
    return reportUnlessCancelled(dm_CheckAccess());
}

int TFUAppController::doStep_CreateImage() {
    const QString p = m_backupFilePath;
    log(QStringLiteral("Creating disk image of %1 in %2/").arg(QFileInfo(p).fileName(), QFileInfo(p).path()));
    QString error;
    if (!PackFile(p, p + QLatin1String(kImageSuffix), &error)) {
        log(QStringLiteral("ERROR: could not create disk image: %1").arg(error));
        return reportUnlessCancelled(-7);
    }
    // Set only once the image exists, so cleanup() knows of it if a later step fails.
    enableCleanupTask(kCleanImage);
    // The archive is not needed once packed. If it can't be removed its bit stays set, and
    // cleanup() tries again.
    if (QFile::remove(p))
        disableCleanupTask(kCleanHandedOverFile);
    return 0;
}

int TFUAppController::doStep_CompressAndEncryptDiskImage() {
    const QString p = m_backupFilePath;
    SecretBytes passPhrase = m_passPhrases.tempPassword();
    QString error;
    // An empty pass phrase stops here and never reaches SealImage(); the step then fails with -8
    // and an empty error text.
    const bool sealed =
        !passPhrase.isEmpty() && SealImage(p + QLatin1String(kImageSuffix), p + QLatin1String(kSealedSuffix),
                                           passPhrase.bytes(), sealParameters, &error);
    // Wiped before the result is looked at, so the failure path does not keep this copy any
    // longer.
    passPhrase.clear();
    if (!sealed) {
        log(QStringLiteral("ERROR: could not compress the disk image: %1").arg(error));
        return reportUnlessCancelled(-8);
    }
    enableCleanupTask(kCleanSealedImage);
    if (QFile::remove(p + QLatin1String(kImageSuffix)))
        disableCleanupTask(kCleanImage);
    // The upload name appears only when sealing is complete. If the rename fails, the sealed
    // image's bit is still set and cleanup() removes it under its old name.
    if (std::rename(QFile::encodeName(p + QLatin1String(kSealedSuffix)).constData(),
                    QFile::encodeName(p + QLatin1String(kUploadSuffix)).constData()) != 0)
        return reportUnlessCancelled(-8);
    // The new name's bit is set before the old one is cleared, so the file is covered throughout.
    enableCleanupTask(kCleanUploadFile);
    disableCleanupTask(kCleanSealedImage);
    return 0;
}

int TFUAppController::doStep_UploadToDotMac() {
    const QString local = m_backupFilePath + QLatin1String(kUploadSuffix);
    log(QStringLiteral("Backing up: %1 to online disk path: %2")
            .arg(m_backupFilePath, QLatin1String(kOnlineBackupFolder)));
    OnlineDiskSession& session = iDiskSession();
    // Asked before any folder is created or data sent. A cancel during the query also gives 0,
    // hence the flag test on the next line.
    int e = enoughSpaceForUpload(local);
    if (e == 0 && !m_cancelled) {
        session.setIsSynchronous(true);
        // Parents come first, because WebDAV does not create missing ones. The results are not
        // read: a folder that is already there makes the request fail, and a folder that is really
        // missing shows up as a failed upload.
        for (const char* folder : {"/Documents/", "/Documents/Tallyfold/", kOnlineBackupFolder}) {
            if (m_cancelled)
                break;
            session.createDirectoryAtPath(QString::fromLatin1(folder));
        }
        // Back to asynchronous, so that a long upload can be cancelled while it is waited for.
        session.setIsSynchronous(false);
        if (m_cancelled)
            return 0;
        const Transaction put = session.putLocalFileAtPath(local, uploadPath());
        const int wait = waitForTransaction(put);
        if (wait == -2) {
            log(QStringLiteral("doStep_UploadToDotMac: kDMTransaction_Error"));
            // Removes whatever part of the upload reached the disk. The transaction's error type
            // is read afterwards from the upload, not from this deletion.
            deleteIDiskFile(put->uri());
            e = put->errorType() == kDMNetworkError ? -13 : -10;
        } else if (wait == -1) {
            log(QStringLiteral("doStep_UploadToDotMac: kDMTransaction_UserCancelled"));
            // The cancelled upload is tidied away as well. The step returns 0, and doBackupSteps()
            // stops on m_cancelled.
            deleteIDiskFile(put->uri());
            return 0;
        } else {
            return 0;
        }
    }
    if (e == 0)
        return 0;
    return reportUnlessCancelled(e);
}

int TFUAppController::enoughSpaceForUpload(const QString& localPath) {
    OnlineDiskSession& session = iDiskSession();
    session.setIsSynchronous(false);
    const Transaction quota = session.quotaAttributes();
    const int wait = waitForTransaction(quota);
    // Uses the same codes as the upload: -13 when no server was reached, -10 for any other error.
    if (wait == -2)
        return quota->errorType() == kDMNetworkError ? -13 : -10;
    if (wait == -1)
        return 0;
    const QVariantMap result = quota->result().toMap();
    // A value missing from the reply reads as 0, so a reply without a quota ends in -4. Doubles
    // let the difference below go negative without wrapping.
    const double used = result.value(QString::fromLatin1(kDMiDiskSpaceUsedInBytes)).toDouble();
    const double total = result.value(QString::fromLatin1(kDMiDiskQuotaInBytes)).toDouble();
    log(QStringLiteral("Quota in bytes: %1, amount currently used: %2")
            .arg(total, 0, 'f', 6)
            .arg(used, 0, 'f', 6));
    const double size = double(QFileInfo(localPath).size());
    log(QStringLiteral("Our file size is: %1").arg(size, 0, 'f', 6));
    // At least 10000 bytes must stay free after the upload. With a quota of 1000000 and 900000
    // used, a file of 90000 leaves exactly 10000 and passes; one of 95000 leaves 5000 and gives
    // -4.
    return total - used - size < 10000.0 ? -4 : 0;
}

int TFUAppController::doStep_RenameDotMacFiles() {
    OnlineDiskSession& session = iDiskSession();
    session.setIsSynchronous(true);
    // The move replaces an earlier backup of the same name, which therefore stays on the disk
    // until the new one is fully uploaded.
    const Transaction move = session.moveResourceAtPath(uploadPath(), onlineBackupPath());
    session.setIsSynchronous(false);
    const int state = move->transactionState();
    const QString name = QFileInfo(m_backupFilePath).fileName();
    if (state == kDMTransactionSuccessful) {
        // The keyring changes only after the move succeeded. Until then the backup online is the
        // earlier one, and its remembered pass phrase must still be there to open it.
        if (m_passwordType == kNewForgetsRemembered)
            m_passPhrases.deletePasswordForFile(name);
        else if (m_passwordType == kNewReplacesRemembered)
            m_passPhrases.modifyPasswordForFile(name, m_passPhrases.tempPassword());
        return 0;
    }
    if (state == kDMTransactionHadError) {
        log(QStringLiteral("kDMTransactionHadError received during rename."));
        // The upload still has its temporary name, so this deletion does not touch an earlier
        // backup.
        deleteIDiskFile(uploadPath());
        return reportUnlessCancelled(-12);
    }
    return 0;
}

// ---- Restore: the listing

int TFUAppController::prepareTable() {
    int code = step_RestoreCheckDMAccess();
    // The flag is tested as well as the code, because a cancelled step returns 0; prepareTable()
    // then returns 0 too, and its caller has to look at the flag.
    if (code != 0 || m_cancelled)
        return code;
    if (m_hooks.startStep)
        m_hooks.startStep(2);
    std::vector<OnlineBackupEntry> list;
    code = step_GetFileList(&list);
    if (code != 0 || m_cancelled)
        return code;
    if (m_hooks.listed)
        m_hooks.listed(list);
    if (m_hooks.startStep)
        m_hooks.startStep(4);
    return 0;
}

int TFUAppController::step_RestoreCheckDMAccess() {
    // The shared check speaks in backup codes; they are turned into the restore's own before being
    // shown. No network, for example, is -2 in a backup and -17 here. 0 passes through.
    int code = dm_CheckAccess();
    switch (code) {
    case -2:
        code = -17;
        break;
    case -3:
        code = -16;
        break;
    case -5:
        code = -19;
        break;
    case -6:
        code = -18;
        break;
    default:
        break;
    }
    return reportUnlessCancelled(code);
}

int TFUAppController::step_GetFileList(std::vector<OnlineBackupEntry>* list) {
    OnlineDiskSession& session = iDiskSession();
    session.setIsSynchronous(false);
    const Transaction listing = session.listCollectionAtPath(QString::fromLatin1(kOnlineBackupFolder));
    const int wait = waitForTransaction(listing);
    if (wait == -2) {
        log(QStringLiteral("step_GetFileList: kDMTransaction_Error"));
        return reportUnlessCancelled(listing->errorType() == kDMNetworkError ? -20 : -21);
    }
    if (wait == -1) {
        log(QStringLiteral("step_GetFileList: kDMTransaction_UserCancelled"));
        return 0;
    }
    const QLatin1String extension(kOnlineBackupExtension);
    for (const QVariant& v : listing->result().toList()) {
        const QVariantMap entry = v.toMap();
        const QString display = entry.value(QString::fromLatin1(kDMDisplayName)).toString();
        // Keeps names that end in the online extension and have something before it: an entry
        // named just like the extension is skipped.
        if (!display.endsWith(extension) || display.size() == extension.size())
            continue;
        const QString name = cleanListedName(display.chopped(extension.size()));
        // A name made only of separators or control characters is empty after the cleaning and
        // would give an entry that can't be restored.
        if (!name.isEmpty())
            list->push_back({name, entry.value(QString::fromLatin1(kDMLastModified)).toDateTime()});
    }
    // Tested before the empty list, so that a cancelled listing is not taken for a disk without
    // backups.
    if (m_cancelled)
        return 0;
    return list->empty() ? reportUnlessCancelled(-22) : 0;
}

// ---- Restore: download, open and copy

QString TFUAppController::runFolder() {
    // Made on the first call and shared by the download and the opened volume. On failure the
    // object is dropped, so the caller gets an empty path and a later call tries again.
    if (!m_runFolder) {
        m_runFolder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/TFMobileMeBackup-XXXXXX"));
        if (!m_runFolder->isValid()) {
            m_runFolder.reset();
            return {};
        }
    }
    return m_runFolder->path();
}

int TFUAppController::doRestoreSteps(const QString& destination) {
    using Step = std::function<int()>;
    // The steps run inside this call, so holding the destination by reference is sound.
    const Step steps[] = {[this] { return doStep_Download(); }, [this] { return doStep_Mount(); },
                          [this, &destination] { return doStep_Copy(destination); }};
    for (int i = 0; i < 3; ++i) {
        // 1 means cancelled, which keeps it apart from 0 for success and the negative error codes.
        if (m_cancelled)
            return 1;
        if (const int code = steps[i](); code != 0)
            return code;
        // Once the copy is in place the hook turns cancelling off; a cancel that came before this
        // still makes the result 1.
        if (i == 2 && m_hooks.disableCancel)
            m_hooks.disableCancel();
        if (m_cancelled)
            return 1;
        // The hook gets 2, 3 and 4 after the three steps, and 5 once the loop is done.
        if (m_hooks.startStep)
            m_hooks.startStep(i + 2);
    }
    if (m_hooks.startStep)
        m_hooks.startStep(5);
    return 0;
}

int TFUAppController::doStep_Download() {
    // In a restore m_backupFilePath has to be a bare file name: the result is appended to the
    // online folder and also names the file in the run folder. "A.x" asks for "A" plus the online
    // extension.
    const QString imageName = withoutExtension(m_backupFilePath) + QLatin1String(kOnlineBackupExtension);
    const QString source = QLatin1String(kOnlineBackupFolder) + imageName;
    OnlineDiskSession& session = iDiskSession();
    session.setIsSynchronous(false);
    const Transaction get = session.getDataAtPath(source);
    const int wait = waitForTransaction(get);
    if (wait == -2) {
        log(QStringLiteral("TFURestoreStatusWindowController :: doStep_Download: kDMTransaction_Error"));
        return reportUnlessCancelled(get->errorType() == kDMNetworkError ? -23 : -24);
    }
    if (wait == -1) {
        log(QStringLiteral(
            "TFURestoreStatusWindowController :: doStep_Download: kDMTransaction_UserCancelled"));
        return 0;
    }
    const QString folder = runFolder();
    const QString path = QDir(folder).filePath(imageName);
    QFile out(path);
    // The whole image is held in memory before it is written.
    const QByteArray data = get->result().toByteArray();
    if (folder.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        out.write(data) != data.size() || !out.flush()) {
        out.close();
        out.remove();
        return reportUnlessCancelled(-25);
    }
    out.close();
    // Recorded only after a complete write; doStep_Mount() reads the image from this path.
    m_downloadedPath = path;
    enableCleanupTask(kCleanDownloadedImage);
    return 0;
}

int TFUAppController::doStep_Mount() {
    const QString name = QFileInfo(m_backupFilePath).fileName();
    // Goes round again only for a wrong pass phrase. Success, a damaged image, any other failure
    // and a cancel all leave the loop.
    for (;;) {
        if (m_cancelled)
            return 0;
        const QString folder = runFolder();
        // Each try gets a new folder. After a failed try the pointer goes out of scope and the
        // folder is deleted with anything left in it.
        auto volume = std::make_unique<QTemporaryDir>(folder + QStringLiteral("/volume-XXXXXX"));
        if (folder.isEmpty() || !volume->isValid())
            return reportUnlessCancelled(-26);
        SecretBytes passPhrase = m_passPhrases.tempPassword();
        QString inside;
        const OpenResult opened = OpenImage(m_downloadedPath, passPhrase.bytes(), volume->path(), &inside);
        passPhrase.clear();
        if (opened == OpenResult::Opened) {
            // The path is built before the move, which leaves the local pointer null.
            m_volumeFile = QDir(volume->path()).filePath(inside);
            m_volume = std::move(volume);
            enableCleanupTask(kCleanRestoreVolume);
            return 0;
        }
        if (opened == OpenResult::Damaged)
            return reportUnlessCancelled(-28);
        if (opened != OpenResult::WrongPassPhrase)
            return reportUnlessCancelled(-26);
        // The refused pass phrase is dropped from memory and from the keyring. The next round
        // reads tempPassword() again, so the hook must have stored a new one before it returns
        // true.
        m_passPhrases.deleteTempPassword();
        disableCleanupTask(kCleanTempPassPhrase);
        // Looked up before the deletion, because the hook is told whether a remembered pass phrase
        // existed.
        const bool remembered = m_passPhrases.havePasswordForFile(name);
        if (remembered)
            m_passPhrases.deletePasswordForFile(name);
        // No hook, or a hook that answers false, counts as a cancel: the step returns 0 and
        // doRestoreSteps() turns the flag into 1.
        if (!m_hooks.askNewPassPhrase || !m_hooks.askNewPassPhrase(remembered)) {
            m_cancelled = true;
            return 0;
        }
    }
}

int TFUAppController::doStep_Copy(const QString& destination) {
    const QString expected = QFileInfo(m_backupFilePath).fileName();
    // Looks for the name the user chose, not the one found in the image, so an image that holds a
    // file of another name ends in -33.
    const QString source = m_volume ? QDir(m_volume->path()).filePath(expected) : QString();
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return reportUnlessCancelled(-33);
    const QString d = destination;
    // exists() follows links and is false for a dangling one, so the link test is needed to send
    // that case to the replacing branch.
    if (!QFileInfo::exists(d) && !QFileInfo(d).isSymLink()) {
        log(QStringLiteral("Copying '%1' to '%2'").arg(source, d));
        if (!QFile::copy(source, d)) {
            log(QStringLiteral("****** Copy Failed"));
            QFile::remove(d);
            return reportUnlessCancelled(-32);
        }
        return 0;
    }
    // The copy is made beside the destination, so the rename stays within one folder. Names
    // already taken grow by a digit: "A temp", "A temp1", "A temp11".
    QString t = d + QStringLiteral(" temp");
    while (QFileInfo::exists(t) || QFileInfo(t).isSymLink())
        t += QLatin1Char('1');
    log(QStringLiteral("Copying '%1' to '%2'").arg(source, t));
    if (!QFile::copy(source, t)) {
        log(QStringLiteral("****** Copy Failed"));
        removePath(t);
        return reportUnlessCancelled(-32);
    }
    // One rename puts the copy in place: the destination is never missing.
    log(QStringLiteral("Renaming '%1' to be '%2'").arg(t, QFileInfo(d).fileName()));
    // std::rename() replaces an existing file, which QFile::rename() refuses to do. If it fails,
    // for instance because the destination is a folder, the old item stays as it was and only the
    // copy is removed.
    if (std::rename(QFile::encodeName(t).constData(), QFile::encodeName(d).constData()) != 0) {
        log(QStringLiteral("****** Rename Failed"));
        QFile::remove(t);
        return reportUnlessCancelled(-35);
    }
    return 0;
}

} // namespace helpers
