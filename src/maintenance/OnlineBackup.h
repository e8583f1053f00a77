#pragma once

// The link to the online backup utility: a fresh archive of the company file is made in a private folder
// and the utility, started when its link is not up, is told its path; an online restore only starts the
// utility's own restore. The link is the program's private local link (the utility gets its token on its
// standard input); every message is one-way and nothing comes back (platform/BackupUtilityLink.h). The
// utility is told only about an archive that was written whole.

#include "platform/BackupUtilityLink.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace locallink {
class Listener;
} // namespace locallink
class QProcess;

inline constexpr const char* kOnlineBackupSelector = backuplink::kManualBackup;
inline constexpr const char* kOnlineRestoreSelector = backuplink::kRestoreFromOnlineDisk;
// The user default naming the utility program; without it the program beside this one.
inline constexpr char kOnlineBackupUtilityKey[] = "TFMobileMeBackupPath";

class TFMobileMeController {
public:
    // Starts the utility with the link's socket path; its token goes to it on its standard input. True when
    // it was started (the link comes up when it shows the token).
    using Launcher = std::function<bool(const QString& socketPath, const QByteArray& token)>;

    static TFMobileMeController& sharedInstance();
    ~TFMobileMeController();

    // A new private folder joined with the open company file's name up to its first "." and "tfmb"; empty
    // when no folder can be made or no company is open.
    QString createPathForBackupFile() const;
    void BackupOpenCoFile();
    // Backs the company up (the open one, else the one just closed) to the path and hands it over.
    void BackupOpenCoFileToPath(const QString& path);
    void RestoreCompanyFile();

    // Starts the utility unless its link is up; true when the link is up afterwards.
    bool launchTFMobileMe();
    bool TFMobileMeIsRunning() const;
    void SendBackupEvent(const QString& path);
    void SendRestoreEvent();

    // Tests start a fake utility; an empty function puts the real start back.
    void setLauncher(Launcher launcher);
    // Lets the link go (the program ends; tests start clean).
    void reset();

private:
    TFMobileMeController();
    bool startUtility(const QString& socketPath, const QByteArray& token);

    std::unique_ptr<locallink::Listener> m_listener;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_token;
    Launcher m_launcher;
};

// The online backup's commands: the document's Back Up Online and the application's Restore from Online
// Backup, and the online backup on close.
void InstallOnlineBackup();
