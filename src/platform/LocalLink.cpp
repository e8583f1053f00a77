/*
 * Carries calls, answers and one-way messages between two local programs as frames over a local
 * socket. A Peer collects bytes, cuts them into frames with TakeFrame() and sorts them: answers go
 * to the call() waiting for that id, the rest to an inbox served from the event loop. call()
 * blocks its caller in a nested event loop, so handlers can run, and call back, while it waits. A
 * Listener admits one Peer at a time, by a token in its first frame or by the user id the kernel
 * reports, and emits peerReady() once it is admitted.
 */
#include "platform/LocalLink.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <cstdint>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace locallink {

namespace {

const QByteArray kMagic = QByteArrayLiteral("TFDL");
constexpr quint8 kVersion = 1;
const QString kNilKey = QStringLiteral("TFNil");

// Big-endian, so 00 00 01 2C is 300. The caller makes sure that four bytes are there. The bytes
// are read as unsigned, since a signed char of 0x80 or more would spread its sign bit over the
// result.
quint32 readU32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

void writeU32(QByteArray& b, quint32 v) {
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// The range starts after the space, so blanks are refused too. An empty selector passes here;
// TakeFrame() rules it out separately for calls and one-way messages.
bool printableAscii(const QByteArray& s) {
    for (char c : s)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

} // namespace

// The header is 16 bytes: magic 0 to 3, version 4, kind 5, selector length 6, a zero at 7, call id
// from 8, payload length from 12. TakeFrame() reads the same positions, so both change together.
// It also refuses a selector or payload over its limit, which the sender has to respect.
QByteArray EncodeFrame(const Frame& frame) {
    QByteArray out = kMagic;
    out.append(char(kVersion)).append(char(frame.kind)).append(char(frame.selector.size())).append('\0');
    writeU32(out, frame.callId);
    writeU32(out, quint32(frame.payload.size()));
    out.append(frame.selector).append(frame.payload);
    return out;
}

// Takes one frame from the front of the buffer. The buffer and `out` change only on Got, so after
// NeedMore the caller appends more bytes and tries again; after Bad there is no way to find the
// next frame.
Take TakeFrame(QByteArray& buffer, Frame* out) {
    if (buffer.size() < kHeaderBytes) {
        // A wrong magic is known from its first bytes.
        return kMagic.startsWith(buffer.left(kMagic.size())) ? Take::NeedMore : Take::Bad;
    }
    if (!buffer.startsWith(kMagic) || quint8(buffer[4]) != kVersion || buffer[7] != 0)
        return Take::Bad;
    const quint8 kind = quint8(buffer[5]);
    const int selectorBytes = quint8(buffer[6]);
    const quint32 payloadBytes = readU32(buffer, 12);
    const bool asking = kind == quint8(FrameKind::Call) || kind == quint8(FrameKind::OneWay);
    const bool answering = kind == quint8(FrameKind::Reply) || kind == quint8(FrameKind::Error);
    // The lengths are judged from the header alone, so an oversized frame is refused before its
    // payload is collected.
    if ((!asking && !answering) || payloadBytes > kMaxPayloadBytes || selectorBytes > kMaxSelectorBytes ||
        (asking && selectorBytes == 0) || (answering && selectorBytes != 0))
        return Take::Bad;
    // With a selector of 13 bytes and a payload of 40 the frame ends at 16 + 13 + 40 = 69; bytes
    // from there on belong to the next one.
    const qsizetype total = kHeaderBytes + selectorBytes + qsizetype(payloadBytes);
    if (asking && buffer.size() >= kHeaderBytes + selectorBytes &&
        !printableAscii(buffer.mid(kHeaderBytes, selectorBytes)))
        return Take::Bad;
    if (buffer.size() < total)
        return Take::NeedMore;
    out->kind = FrameKind(kind);
    out->callId = readU32(buffer, 8);
    out->selector = buffer.mid(kHeaderBytes, selectorBytes);
    out->payload = buffer.mid(kHeaderBytes + selectorBytes, qsizetype(payloadBytes));
    buffer.remove(0, total);
    return Take::Got;
}

// A property list has no form for an empty value, so an invalid variant travels as the map {TFNil:
// true}. This covers the arguments themselves, not values nested inside them.
QByteArray EncodeValues(const QVariantList& values) {
    QVariantList wire;
    wire.reserve(values.size());
    for (const QVariant& v : values)
        wire.append(v.isValid() ? v : QVariant(QVariantMap{{kNilKey, true}}));
    return WritePropertyList(wire);
}

std::optional<QVariantList> DecodeValues(const QByteArray& payload) {
    const QVariant top = ReadPropertyList(payload);
    if (top.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList values = top.toList();
    for (QVariant& v : values) {
        if (v.typeId() == QMetaType::QVariantMap) {
            const QVariantMap m = v.toMap();
            // Undoes the marker of EncodeValues(). A genuine argument must therefore not be a map
            // with this single key and a boolean.
            if (m.size() == 1 && m.value(kNilKey).typeId() == QMetaType::Bool)
                v = QVariant();
        }
    }
    return values;
}

bool EnsurePrivateFolder(const QString& path) {
    // The result of mkdir is not looked at, because the folder usually exists already; the check
    // below decides. It uses lstat, so a symbolic link is not accepted in place of a folder, and a
    // mode such as 0750 fails since 0750 & 0077 is 0050.
    const QByteArray bytes = QFile::encodeName(path);
    ::mkdir(bytes.constData(), 0700);
    struct stat st {};
    // A folder someone else made, or one others may enter, is not used.
    return ::lstat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

QString RuntimeFolder() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath() + QStringLiteral("/tallyfold-") + QString::number(::getuid());
    return QDir(runtime).filePath(QStringLiteral("tallyfold"));
}

bool TokensEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Goes through all the bytes even after a difference, so the time taken does not tell how much
    // of a guessed token was right.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray NewToken() {
    QByteArray token(kTokenBytes, Qt::Uninitialized);
    // The system generator draws on the operating system's random source, unlike a seeded
    // generator whose sequence can be repeated.
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& c : token)
        c = char(random->bounded(256));
    return token;
}

// ---- Peer

Peer::Peer(QLocalSocket* socket, QObject* parent)
    : QObject(parent), m_socket(socket), m_partial(new QTimer(this)) {
    // The peer takes over the socket, which otherwise belongs to the server that accepted it and
    // would be deleted along with it.
    m_socket->setParent(this);
    m_partial->setSingleShot(true);
    m_partial->setInterval(kPartialFrameMs);
    connect(m_partial, &QTimer::timeout, this, &Peer::drop);
    connect(m_socket, &QLocalSocket::readyRead, this, &Peer::readSome);
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        // m_lost lets lost() go out once, whichever of drop() and the socket notices the end
        // first.
        if (!m_lost) {
            m_lost = true;
            Q_EMIT lost();
        }
    });
    // Bytes that came before the connection above are not signalled again. They are read from the
    // event loop, so whoever creates the peer can first connect to its signals.
    if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &Peer::readSome);
}

void Peer::dispatch() {
    // Cleared before the handlers run: a handler that waits in call() spins the event loop, and
    // frames arriving meanwhile must be able to queue another dispatch.
    m_dispatchQueued = false;
    QPointer<Peer> self(this);
    while (self && !m_lost && !m_inbox.empty()) {
        // The frame leaves the inbox before it is delivered, so a nested dispatch does not deliver
        // it twice. A handler may also delete the peer, hence the check of `self` before each
        // round.
        const Frame frame = std::move(m_inbox.front());
        m_inbox.pop_front();
        Q_EMIT received(frame);
    }
}

Peer::~Peer() {
    // Destruction is silent: the flag and the disconnect keep abort() from causing a lost()
    // signal.
    m_lost = true;
    m_socket->disconnect(this);
    m_socket->abort();
}

bool Peer::isConnected() const {
    return !m_lost && m_socket->state() == QLocalSocket::ConnectedState;
}

void Peer::drop() {
    if (m_lost)
        return;
    // Set before abort(), which can emit disconnected() at once and would otherwise lead to a
    // second lost().
    m_lost = true;
    m_partial->stop();
    m_socket->abort();
    Q_EMIT lost();
}

void Peer::readSome() {
    QPointer<Peer> self(this);
    m_buffer.append(m_socket->readAll());
    for (;;) {
        Frame frame;
        const Take take = TakeFrame(m_buffer, &frame);
        if (take == Take::Bad) {
            drop();
            return;
        }
        if (take == Take::NeedMore)
            break;
        if (frame.kind == FrameKind::Reply || frame.kind == FrameKind::Error) {
            const quint32 id = frame.callId;
            // An answer is kept only while its call waits. One that comes after the timeout, or a
            // second one for the same id, is discarded.
            if (m_waiting.contains(id) && !m_answers.contains(id)) {
                m_answers.insert(id, std::move(frame));
                Q_EMIT answered(id);
            }
            continue;
        }
        // Sent by KeepAlive on the other side. It is handled here and not queued, because it has
        // to extend the wait while call() is still blocked.
        if (frame.kind == FrameKind::OneWay && frame.selector == kCallInProgress) {
            const auto args = DecodeValues(frame.payload);
            if (!args || args->size() != 1 ||
                (args->at(0).typeId() != QMetaType::LongLong && args->at(0).typeId() != QMetaType::Int)) {
                drop();
                return;
            }
            const quint32 id = quint32(args->at(0).toLongLong());
            if (m_waiting.contains(id))
                Q_EMIT keptAlive(id);
            if (!self || m_lost)
                return;
            continue;
        }
        // Served after the socket's read signal returns: a handler that calls the other side waits for
        // the answer on this same socket, which signals no new data while its read signal runs.
        m_inbox.push_back(std::move(frame));
        if (!m_dispatchQueued) {
            m_dispatchQueued = true;
            QMetaObject::invokeMethod(this, &Peer::dispatch, Qt::QueuedConnection);
        }
    }
    // The timer runs from the first incomplete rest and is not restarted by later bytes, so a
    // sender cannot hold a frame open by trickling it. It stops once the buffer is empty.
    if (m_buffer.isEmpty())
        m_partial->stop();
    else if (!m_partial->isActive())
        m_partial->start();
}

void Peer::send(const Frame& frame) {
    if (!isConnected())
        return;
    m_socket->write(EncodeFrame(frame));
    m_socket->flush();
}

void Peer::sendOneWay(const QByteArray& selector, const QVariantList& args) {
    send({FrameKind::OneWay, m_nextId++, selector, EncodeValues(args)});
}

// Waits for the answer to one call. timeoutMs limits the silence, not the whole duration: with
// 5000 and a sign of life every 2000 ms, an answer after 12 seconds still arrives in time. Returns
// nothing on a lost link, a timeout, an Error frame or an unreadable payload; only the timeout
// sets `timedOut`.
std::optional<QVariantList> Peer::call(const QByteArray& selector, const QVariantList& args, int timeoutMs,
                                       bool* timedOut) {
    if (timedOut)
        *timedOut = false;
    if (!isConnected())
        return std::nullopt;
    const quint32 id = m_nextId++;
    // Registered before sending, since readSome() throws away answers to ids that are not waiting.
    m_waiting.insert(id);
    send({FrameKind::Call, id, selector, EncodeValues(args)});
    QPointer<Peer> self(this);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool late = false;
    connect(&limit, &QTimer::timeout, &loop, [&] {
        late = true;
        loop.quit();
    });
    connect(this, &Peer::lost, &loop, &QEventLoop::quit);
    connect(this, &Peer::answered, &loop, [&](quint32 answeredId) {
        if (answeredId == id)
            loop.quit();
    });
    connect(this, &Peer::keptAlive, &loop, [&](quint32 aliveId) {
        if (aliveId == id && !late)
            limit.start(timeoutMs);
    });
    limit.start(timeoutMs);
    // The conditions are tested before the first round and after each one: the link may already be
    // gone, or the answer may have been stored while a nested call was running. Mouse and key
    // input is held back meanwhile, so the user cannot start another action in the middle of the
    // call.
    while (self && !m_lost && !m_answers.contains(id) && !late)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The peer may have been deleted inside the loop; its members must not be touched before this
    // check.
    if (!self)
        return std::nullopt;
    m_waiting.remove(id);
    const bool answered = m_answers.contains(id);
    const Frame answer = m_answers.take(id);
    if (timedOut)
        *timedOut = late && !answered;
    if (!answered || answer.kind != FrameKind::Reply)
        return std::nullopt;
    return DecodeValues(answer.payload);
}

void Peer::reply(quint32 callId, const QVariantList& result) {
    // Answers carry no selector; TakeFrame() refuses one that does.
    send({FrameKind::Reply, callId, {}, EncodeValues(result)});
}

void Peer::replyError(quint32 callId, const QString& reason) {
    send({FrameKind::Error, callId, {}, EncodeValues({reason})});
}

// One letter per argument, in order. "sn" accepts a text with 7 or with an empty value, but not
// with 3000000000, which does not fit in 32 bits. An unknown letter matches nothing.
bool ArgsMatch(const QVariantList& args, const char* kinds) {
    if (args.size() != qsizetype(qstrlen(kinds)))
        return false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const int type = args[i].typeId();
        const bool integer = type == QMetaType::LongLong || type == QMetaType::Int;
        bool ok = false;
        switch (kinds[i]) {
        case 'i':
            ok = integer && args[i].toLongLong() >= INT32_MIN && args[i].toLongLong() <= INT32_MAX;
            break;
        case 'b':
            ok = type == QMetaType::Bool;
            break;
        case 's':
            ok = type == QMetaType::QString;
            break;
        case 'n':
            ok = !args[i].isValid() ||
                 (integer && args[i].toLongLong() >= INT32_MIN && args[i].toLongLong() <= INT32_MAX);
            break;
        case 'd':
            ok = type == QMetaType::QByteArray;
            break;
        case 'm':
            ok = type == QMetaType::QVariantMap;
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Returns a reference so that the interval can be changed; a KeepAlive already running keeps the
// one it started with.
int& KeepAliveMs() {
    static int ms = 2000;
    return ms;
}

// Sends signs of life for as long as the object exists, the first after one full interval. The
// timer needs a running event loop, so work that blocks the thread sends none. The peer may
// disappear earlier, which the QPointer notices.
KeepAlive::KeepAlive(Peer* peer, quint32 callId) : m_timer(std::make_unique<QTimer>()) {
    QPointer<Peer> target(peer);
    QObject::connect(m_timer.get(), &QTimer::timeout, [target, callId] {
        if (target && target->isConnected())
            target->sendOneWay(kCallInProgress, {qlonglong(callId)});
    });
    m_timer->start(KeepAliveMs());
}

KeepAlive::~KeepAlive() = default;

// ---- Listener

Listener::Listener(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder)) {}

Listener::~Listener() {
    close();
}

bool Listener::listen(const QString& name, const QByteArray& token) {
    close();
    if (!EnsurePrivateFolder(m_folder))
        return false;
    m_token = token;
    m_path = QDir(m_folder).filePath(name);
    // Removes a socket file left behind by a process that ended without closing; listening on that
    // name would fail otherwise.
    QLocalServer::removeServer(m_path);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &Listener::accept);
    return true;
}

bool Listener::listenForOwnUser(const QString& name) {
    if (!listen(name, QByteArray()))
        return false;
    // Set after listen(), whose close() resets it. Connections are announced through the event
    // loop, so none is accepted in between.
    m_ownUserOnly = true;
    return true;
}

bool Listener::isListening() const {
    return m_server && m_server->isListening();
}

void Listener::close() {
    // The peer is detached before it is dropped, so closing on purpose emits neither peerLost()
    // nor refused(). It is deleted later because close() may be called from one of its own
    // signals.
    if (m_peer) {
        Peer* peer = m_peer;
        m_peer = nullptr;
        peer->disconnect(this);
        peer->drop();
        peer->deleteLater();
    }
    m_authenticated = false;
    m_ownUserOnly = false;
    if (m_server) {
        m_server->close();
        m_server.reset();
        QLocalServer::removeServer(m_path);
    }
}

void Listener::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_peer) {
            // One designer at a time.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_ownUserOnly) {
            acceptOwnUser(socket);
            continue;
        }
        m_authenticated = false;
        m_peer = new Peer(socket, this);
        Peer* peer = m_peer;
        // A connection that does not authenticate would keep the single place occupied, so it gets
        // a time limit. The timer is the peer's child and goes with it.
        auto* deadline = new QTimer(peer);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, peer] {
            if (m_peer == peer && !m_authenticated) {
                m_peer = nullptr;
                peer->disconnect(this);
                peer->drop();
                peer->deleteLater();
                Q_EMIT refused();
            }
        });
        deadline->start(kAuthenticateMs);
        connect(peer, &Peer::lost, this, [this, peer] {
            if (m_peer != peer)
                return;
            // Remembered before the reset, because it decides the signal: an admitted peer is
            // lost, one that left earlier counts as refused.
            const bool was = m_authenticated;
            m_peer = nullptr;
            m_authenticated = false;
            peer->deleteLater();
            Q_EMIT was ? peerLost() : refused();
        });
        connect(peer, &Peer::received, this, [this, peer, deadline](const Frame& frame) {
            if (m_authenticated || m_peer != peer)
                return;
            const std::optional<QVariantList> args = DecodeValues(frame.payload);
            // The first frame has to be the authenticate call with exactly one byte array;
            // anything else ends the connection without an answer.
            const bool ok = frame.kind == FrameKind::Call && frame.selector == kAuthenticate && args &&
                            args->size() == 1 && args->front().typeId() == QMetaType::QByteArray &&
                            TokensEqual(args->front().toByteArray(), m_token);
            if (!ok) {
                m_peer = nullptr;
                peer->disconnect(this);
                peer->drop();
                peer->deleteLater();
                Q_EMIT refused();
                return;
            }
            deadline->stop();
            m_authenticated = true;
            // The answer goes out before peerReady(), so it precedes whatever the handlers of that
            // signal send.
            peer->reply(frame.callId, {});
            Q_EMIT peerReady(peer);
        });
    }
}

namespace {

// The connecting program runs as this user: the kernel's word for it, not the program's.
bool peerIsOwnUser(QLocalSocket* socket) {
    ucred cred{};
    socklen_t length = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && length == sizeof cred &&
           cred.uid == getuid();
}

} // namespace

void Listener::acceptOwnUser(QLocalSocket* socket) {
    if (!peerIsOwnUser(socket)) {
        socket->abort();
        socket->deleteLater();
        Q_EMIT refused();
        return;
    }
    // Neither token nor deadline is needed here. Peer reads early bytes only from the event loop,
    // so handlers connected during peerReady() still get the first frame.
    m_peer = new Peer(socket, this);
    m_authenticated = true;
    Peer* peer = m_peer;
    connect(peer, &Peer::lost, this, [this, peer] {
        if (m_peer != peer)
            return;
        m_peer = nullptr;
        m_authenticated = false;
        peer->deleteLater();
        Q_EMIT peerLost();
    });
    Q_EMIT peerReady(peer);
}

} // namespace locallink
