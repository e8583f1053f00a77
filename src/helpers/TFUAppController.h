#pragma once

// The backup utility's state for one run: what it was asked to do, the online account and session, the
// files it made and the set of clean-up tasks that undo them, and the steps of the backup and the restore.
// The windows live above (helpers/ui); the steps reach them only through the hooks, which the windows
// run on the main thread while the calling worker waits.

#include "helpers/BackupImage.h"
#include "helpers/OnlineDisk.h"
#include "helpers/PassPhrase.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;

namespace helpers {

enum CleanupTask : uint32_t {
    kCleanTempPassPhrase = 1,
    kCleanHandedOverFile = 2,
    kCleanImage = 4,
    kCleanRememberedAdded = 8,
    kCleanSealedImage = 16,
    kCleanUploadFile = 32,
    kCleanDownloadedImage = 64,
    kCleanRestoreVolume = 128,
};

enum UtilityState { kStateIdle = 0, kStateManualBackup = 1, kStateAutoBackup = 2, kStateRestore = 3 };

// How the backup's pass phrase was chosen.
enum PasswordType {
    kNewRemembered = 0,
    kNewNotRemembered = 1,
    kUseRemembered = 2,
    kNewReplacesRemembered = 3,
    kNewForgetsRemembered = 4,
};

inline constexpr char kOnlineBackupFolder[] = "/Documents/Tallyfold/Backup Files/";
inline constexpr char kOnlineBackupExtension[] = ".tfimage";
// The alert of a keyring that would not give a pass phrase.
inline constexpr int kKeyringRefusedAlert = -40;

// What a link message asks of the utility.
enum class LinkAction { Ignore, ManualBackup, AutoBackup, Restore, Quit };

// Whether the path may be backed up (and so deleted): an absolute, clean path of a regular file (not a
// link) of this user ending in ".tfmb", in a folder of this user with mode 0700.
bool IsAcceptableBackupPath(const QString& path);

struct OnlineBackupEntry {
    QString name;
    QDateTime date;
};

class TFUAppController {
public:
    struct Hooks {
        // Shows the alert of a code on the operation's window; blocks until it is answered and acted on.
        std::function<void(int code)> displayError;
        // Advances the progress window of the running operation to a row.
        std::function<void(int row)> startStep;
        // The restore progress window's Cancel goes out of use.
        std::function<void()> disableCancel;
        // Asks for a new pass phrase after a wrong one (true: a remembered one was wrong); true when the
        // user gave one (stored as the run's pass phrase).
        std::function<bool(bool rememberedWasWrong)> askNewPassPhrase;
        // Ends the run: clean-up and the program's end with this status, on the main thread.
        std::function<void(int status)> terminate;
        // The listing is in (restore chooser).
        std::function<void(const std::vector<OnlineBackupEntry>&)> listed;
    };

    explicit TFUAppController(SecretStore* keyring = nullptr);
    ~TFUAppController();
    TFUAppController(const TFUAppController&) = delete;
    TFUAppController& operator=(const TFUAppController&) = delete;

    Hooks& hooks() { return m_hooks; }
    BackupPassPhrases& passPhrases() { return m_passPhrases; }

    // ---- The link
    // Decides what a message asks and takes a backup's path (main thread).
    LinkAction linkMessage(const QByteArray& selector, const QVariantList& args);
    int currentState() const { return m_state; }
    void setCurrentState(int state) { m_state = state; }

    // ---- The account
    // Gets the account from the settings unless one is set; false when there is none.
    bool takeAccount();
    void setAccount(std::unique_ptr<OnlineAccount> account);
    bool hasAccount() const { return bool(m_account); }
    OnlineDiskSession& iDiskSession();
    int dm_CheckAccess();
    // 0 finished, -1 aborted, -2 failed; a failure after the user's abort ends the run at once.
    int waitForTransaction(const Transaction& transaction);
    bool deleteIDiskFile(const QString& path);
    static int& pollPauseMs();

    // ---- Clean-up
    void enableCleanupTask(uint32_t bits) { m_cleanup |= bits; }
    void disableCleanupTask(uint32_t bits) { m_cleanup &= ~bits; }
    bool cleanupTaskEnabled(uint32_t bits) const { return (m_cleanup & bits) != 0; }
    void setCleanupTasks(uint32_t bits) { m_cleanup = bits; }
    uint32_t cleanupTasks() const { return m_cleanup; }
    void cleanup();
    // Asks the main thread to end the run (status 0).
    void allDone();

    bool userCancelled() const { return m_cancelled; }
    void setUserCancelled(bool cancelled) { m_cancelled = cancelled; }

    QString backupFilePath() const { return m_backupFilePath; }
    void setBackupFilePath(const QString& path) { m_backupFilePath = path; }
    QString downloadedTempFilePath() const { return m_downloadedPath; }
    int passwordType() const { return m_passwordType; }
    void setPasswordType(int type) { m_passwordType = type; }

    // ---- Backup (the worker's steps)
    // Runs the steps in order, advancing the rows; ends the run when done or cancelled.
    void doBackupSteps();
    static constexpr int kBackupStepCount = 5;
    // Step 0 checks the online disk, 1 packs, 2 seals, 3 uploads, 4 renames.
    int doBackupStep(int step);
    int doStep_CheckDM();
    int doStep_CreateImage();
    int doStep_CompressAndEncryptDiskImage();
    int doStep_UploadToDotMac();
    int enoughSpaceForUpload(const QString& localPath);
    int doStep_RenameDotMacFiles();
    QString uploadPath() const;
    QString onlineBackupPath() const;
    // The scrypt cost of new images (tests keep it).
    SealParameters sealParameters;

    // ---- Restore
    // The chooser's listing worker: account check and listing, then the hook; a code on failure.
    int prepareTable();
    int step_RestoreCheckDMAccess();
    int step_GetFileList(std::vector<OnlineBackupEntry>* list);
    // The restore steps to the destination: 0 restored, 1 cancelled, else the code already shown.
    int doRestoreSteps(const QString& destination);
    int doStep_Download();
    int doStep_Mount();
    int doStep_Copy(const QString& destination);
    // The run's private folder (0700), made on first use; empty when it cannot be made.
    QString runFolder();

private:
    int reportUnlessCancelled(int code);

    SecretStore* m_keyring;
    BackupPassPhrases m_passPhrases;
    Hooks m_hooks;
    int m_state = kStateIdle;
    std::atomic<uint32_t> m_cleanup{0};
    std::atomic<bool> m_cancelled{false};
    int m_passwordType = kNewNotRemembered;
    QString m_backupFilePath;
    QString m_downloadedPath;
    std::unique_ptr<OnlineAccount> m_account;
    std::unique_ptr<OnlineDiskSession> m_session;
    std::unique_ptr<QTemporaryDir> m_runFolder;
    std::unique_ptr<QTemporaryDir> m_volume;
    QString m_volumeFile;
};

} // namespace helpers
