#pragma once

// The online backup utility's own start-up and run, used by its main and by the tests alike: the crash
// handler, its user defaults, alerts and sounds, the link with the main program, and the one backup or
// restore it is asked for, in its own windows, after which it ends.

#include "helpers/TFUAppController.h"
#include "helpers/ui/BackupWindows.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace locallink {
class Peer;
struct Frame;
} // namespace locallink

namespace helpers {

class TFMobileMeBackupProgram : public QObject {
    Q_OBJECT
public:
    // The keyring of the pass phrases and of the online disk's password; nullptr: the default store.
    explicit TFMobileMeBackupProgram(SecretStore* keyring = nullptr);
    ~TFMobileMeBackupProgram() override;

    static TFMobileMeBackupProgram* current();
    // Starts up and links to the main program; false when the link cannot be made.
    bool start(const QString& linkPath, const QByteArray& token);
    TFUAppController& controller() { return m_controller; }

    // A message of the main program (the link hands them here).
    void handleMessage(const QByteArray& selector, const QVariantList& args);
    bool ended() const { return m_ended; }
    int exitStatus() const { return m_exitStatus; }

    // The windows of the run, while they are up.
    QPointer<TFUProgressWindow> progressWindow;
    QPointer<TFURestoreChooserController> chooser;

    // How the process ends once the run has cleaned up (tests stand in).
    static std::function<void(int status)>& exitProcess();
    // Opens an address or a file for the user (tests stand in).
    static std::function<void(const QUrl&)>& openUrl();

private:
    void received(const locallink::Frame& frame);
    void runBackup(bool manual);
    int doManualBackupStart();
    int doAutoBackupStart();
    void runRestore();
    QString chooseFile();
    void getPasswordForFile(const QString& name);
    bool downloadFile(const QString& destination);
    void keyringRefused();
    void displayError(int code, QWidget* window);
    void handleErrorAlertResult(int button, int code);
    void terminate(int status);
    void finish(int status);
    void onMain(const std::function<void()>& work);
    void startWorker(std::function<void()> work);
    void joinWorker();
    bool canRemember();

    SecretStore* m_keyring;
    TFUAppController m_controller;
    std::unique_ptr<locallink::Peer> m_peer;
    std::unique_ptr<QThread> m_worker;
    std::atomic<bool> m_ended{false};
    int m_exitStatus = -1;
};

} // namespace helpers
