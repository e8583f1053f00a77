#pragma once

// Hands the files given to a second start of the program to the copy that is already running. The running
// copy listens on a local socket in a folder only this user can enter; a message carries absolute paths
// only, is framed and size-checked, and a peer that stalls is dropped after a time-out. Besides files to
// open, a message may be a request of another kind (the payroll-forms program handing back its file), which
// goes to the handler an area registered for it; nothing of a request is logged.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The folder of the socket: under the user's runtime folder unless given.
    explicit SingleInstance(QString folder = QString());
    ~SingleInstance() override;

    // Starts listening; false when another copy listens already or the folder is not private. A second
    // start without files hands over no paths.
    bool listen(std::function<void(const QStringList& paths)> onPaths);
    // Sends the paths to the running copy and waits for its answer; false when none is running or it did
    // not take them in time.
    bool handOver(const QStringList& paths, int timeoutMs = 3000) const;
    QString socketPath() const;
    bool anotherCopyListens() const;

    // The kinds of message: files to open ("TFOP") and a payroll import ("TFPY").
    enum RequestKind { kOpenFiles = 0, kPayrollImport = 1 };
    // The handler of a request kind other than files to open; an empty one takes them away.
    static void setRequestHandler(RequestKind kind, std::function<void(const QStringList& paths)> handler);
    // Sends a request of the kind to the running copy; false when none runs or it did not take it.
    bool handOver(RequestKind kind, const QStringList& paths, int timeoutMs = 3000) const;

    // The message form: the kind's four letters, a 32-bit count, then per path a 32-bit length and its
    // UTF-8 bytes.
    static QByteArray encode(const QStringList& paths, RequestKind kind = kOpenFiles);
    // Empty with ok false for anything that is not exactly one well-formed message of absolute paths; the
    // kind it is of in kind (files to open when not asked).
    static QStringList decode(const QByteArray& message, bool* ok, RequestKind* kind = nullptr);

    static constexpr int kMaxMessageBytes = 64 * 1024;
    static constexpr int kMaxPaths = 64;
    static constexpr int kMaxPathBytes = 4096;
    static constexpr int kReadTimeoutMs = 2000;

private:
    bool privateFolder() const;

    QString folder_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const QStringList&)> onPaths_;
};
