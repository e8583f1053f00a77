#pragma once

// A private local link between this program and a helper program it starts: one socket connection carries
// calls both ways.
//
// Wire format (all integers big-endian). Every frame is a 16-byte header, the selector, the payload:
//   0  4 bytes  magic "TFDL"
//   4  uint8    version, 1
//   5  uint8    kind: 1 call (answered by a reply or an error), 2 one-way (never answered), 3 reply, 4 error
//   6  uint8    selector length, 1 to 128 (0 for replies and errors)
//   7  uint8    reserved, 0
//   8  uint32   call id: chosen by the caller, echoed by the reply or error
//  12  uint32   payload length, at most 32 MiB
//  16  selector (printable ASCII), then the payload
// A payload is an XML property list holding one array: the arguments of a call or one-way, the result of a
// reply (empty for none or nil, one element otherwise), the reason text of an error. A nil argument is the
// dictionary {"TFNil": true}. A frame that breaks any of these rules drops the connection; a frame that
// stalls half-way for 2 s does too.
//
// The first frame on a connection must be the call "authenticate:" with one data argument, the token the
// program gave the helper on its standard input (as 64 hex digits and a line end); it must arrive within
// 5 s, and only one connection is taken at a time.
//
// A listener for the own user's programs (listenForOwnUser) takes no token, since no program of ours
// starts the other side: it takes a connection only from a peer whose user id (SO_PEERCRED) is this
// program's, one at a time; every other rule holds.
//
// Keep-alive: while one side serves a call whose answer waits on the user (a dialog runs), it sends the
// one-way "callInProgress:" with the call id as its one integer argument every 2 s. The caller waiting on
// that id starts its time limit again; a side hung in a handler sends none and still meets the limit.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <deque>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace locallink {

enum class FrameKind : quint8 { Call = 1, OneWay = 2, Reply = 3, Error = 4 };

struct Frame {
    FrameKind kind = FrameKind::Call;
    quint32 callId = 0;
    QByteArray selector;
    QByteArray payload;
};

inline constexpr int kHeaderBytes = 16;
inline constexpr int kMaxSelectorBytes = 128;
inline constexpr quint32 kMaxPayloadBytes = 32u * 1024 * 1024;
inline constexpr int kPartialFrameMs = 2000;
inline constexpr int kAuthenticateMs = 5000;
inline constexpr int kTokenBytes = 32;
inline const QByteArray kAuthenticate = QByteArrayLiteral("authenticate:");
inline const QByteArray kCallInProgress = QByteArrayLiteral("callInProgress:");
// Whether call arguments have these kinds, one letter each: i 32-bit integer, b bool, s text, n 32-bit
// integer or nil, d data, m dictionary.
bool ArgsMatch(const QVariantList& args, const char* kinds);
// The keep-alive's period; tests shorten it.
int& KeepAliveMs();

QByteArray EncodeFrame(const Frame& frame);

enum class Take { NeedMore, Got, Bad };
// Takes the first whole frame off the front of the buffer. Bad leaves the buffer as it was.
Take TakeFrame(QByteArray& buffer, Frame* out);

// The payload form of a list of values; nullopt when the bytes are no such payload.
QByteArray EncodeValues(const QVariantList& values);
std::optional<QVariantList> DecodeValues(const QByteArray& payload);

// A folder only this user may enter: made with mode 0700 when missing; false when it is a link, not a
// folder, someone else's, or open to the group or others.
bool EnsurePrivateFolder(const QString& path);
// "<runtime folder>/tallyfold".
QString RuntimeFolder();
bool TokensEqual(const QByteArray& a, const QByteArray& b);
QByteArray NewToken();

// One connection, calls both ways.
class Peer : public QObject {
    Q_OBJECT
public:
    // Takes the socket over.
    explicit Peer(QLocalSocket* socket, QObject* parent = nullptr);
    ~Peer() override;

    bool isConnected() const;
    void sendOneWay(const QByteArray& selector, const QVariantList& args);
    // Waits at most timeoutMs in a nested loop that takes no user input; frames from the other side are
    // handled meanwhile. nullopt on a time-out (timedOut set), an error reply or a lost connection.
    std::optional<QVariantList> call(const QByteArray& selector, const QVariantList& args, int timeoutMs,
                                     bool* timedOut = nullptr);
    void reply(quint32 callId, const QVariantList& result);
    void replyError(quint32 callId, const QString& reason);
    void drop();

Q_SIGNALS:
    // A call or one-way from the other side.
    void received(const locallink::Frame& frame);
    void lost();
    void answered(quint32 callId);
    // The other side still works on this call of ours.
    void keptAlive(quint32 callId);

private:
    void readSome();
    void dispatch();
    void send(const Frame& frame);

    QLocalSocket* m_socket;
    QByteArray m_buffer;
    QTimer* m_partial;
    quint32 m_nextId = 1;
    // Calls under way, and the answers that came for them.
    QSet<quint32> m_waiting;
    QHash<quint32, Frame> m_answers;
    bool m_lost = false;
    // Calls and one-ways read, not yet served.
    std::deque<Frame> m_inbox;
    bool m_dispatchQueued = false;
};

// Sends the keep-alive for one call being served, from its making until it goes.
class KeepAlive {
public:
    KeepAlive(Peer* peer, quint32 callId);
    ~KeepAlive();
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    std::unique_ptr<QTimer> m_timer;
};

// The listening end: a socket in a private folder, one authenticated peer at a time.
class Listener : public QObject {
    Q_OBJECT
public:
    explicit Listener(QString folder = RuntimeFolder(), QObject* parent = nullptr);
    ~Listener() override;

    // Listens under that name with the token the peer must show; false when the folder is not private or
    // the socket cannot be made.
    bool listen(const QString& name, const QByteArray& token);
    // Listens under that name for programs of this user: no token, the peer's user id checked instead.
    bool listenForOwnUser(const QString& name);
    void close();
    QString socketPath() const { return m_path; }
    bool isListening() const;
    Peer* peer() const { return m_peer; }

Q_SIGNALS:
    void peerReady(locallink::Peer* peer);
    void peerLost();
    // A connection that showed no token, a wrong one, or showed it too late.
    void refused();

private:
    void accept();
    void acceptOwnUser(QLocalSocket* socket);

    QString m_folder;
    QString m_path;
    QByteArray m_token;
    std::unique_ptr<QLocalServer> m_server;
    Peer* m_peer = nullptr;
    bool m_authenticated = false;
    bool m_ownUserOnly = false;
};

} // namespace locallink
