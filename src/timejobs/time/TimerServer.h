#pragma once

// The time-tracker link: a separate time-tracking program on this machine reads the open company's
// customers, jobs, service items and worker names over a private local link and sends back the time it
// recorded, each record becoming a time activity. The link listens from program start to quit; the
// tracker is not started by us, so the token it must show lies in a file beside the socket that only
// this user can read.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

namespace locallink {
class Listener;
class Peer;
struct Frame;
} // namespace locallink

namespace timejobs {

inline const QString kTimerServerName = QStringLiteral("com.norvane.tallyfold.timerServer");
inline const QString kTrackerServerName = QStringLiteral("com.norvane.tallyfold.TFServer");
// The user setting that moves the link's folder away from the runtime folder.
inline const QString kTimerServerFolderKey = QStringLiteral("TFTimerServerFolder");
inline constexpr qsizetype kMaxTimeRecordsText = 4 * 1024 * 1024;

// The answer of one call: the result values, or the reason of an error reply.
struct TimerAnswer {
    QVariantList result;
    std::optional<QString> error;
};

// What submitTime: made of the text: the records stored and refused (a parse error counts one).
struct TimeSubmission {
    int stored = 0;
    int refused = 0;
    bool rejected = false; // the whole text was refused (a DTD, too long)
};

class TimerServer : public QObject {
public:
    static TimerServer& sharedInstance();
    static TimerServer* existingSharedInstance();
    static void forgetExistingSharedInstance();
    ~TimerServer() override;

    // Listens in the folder ("" for the user's setting, else the runtime folder) and writes the token
    // file; false when another running program answers on the socket or it cannot be made. Does nothing
    // while already listening.
    bool registerConnection(const QString& folder = QString());
    // Stops listening and removes the socket and the token file.
    void unregisterConnection();
    bool isRegistered() const;
    QString socketPath() const;
    QString tokenPath() const;

    // One call of the tracker, its arguments checked.
    TimerAnswer handle(const QByteArray& selector, const QVariantList& args);
    // The records of the XML text stored, each in its own store transaction.
    TimeSubmission submitTime(const QString& xml);

private:
    TimerServer() = default;
    void serve(locallink::Peer* peer, const locallink::Frame& frame);

    std::unique_ptr<locallink::Listener> m_listener;
    QString m_folder;
    QString m_employee;
    QString m_notes;
};

// The application delegate's hooks: listen at program start, stop at quit.
void StartTimerServer();
void StopTimerServer();

} // namespace timejobs
