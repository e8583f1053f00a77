/*
 * Lets one running copy per folder take requests from later starts over a local socket. A later
 * start calls handOver, which encodes absolute paths, sends them behind a length and waits for a
 * one-byte answer. The listening copy gathers the bytes, decodes them, answers, and only then runs
 * the request. File requests go to the callback given to listen, payroll imports to a handler
 * shared by the whole process.
 */
#include "app/base/SingleInstance.h"

#include "core/base/DebugLog.h"
#include "platform/LocalLink.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both marks are four bytes long, so the path count sits at offset 4 for either kind.
const QByteArray kMagic("TFOP");
const QByteArray kPayrollMagic("TFPY");

std::function<void(const QStringList&)>& payrollHandler() {
    static std::function<void(const QStringList&)> handler;
    return handler;
}

// Big-endian, the mirror of writeU32. The caller must have checked that four bytes exist at this
// offset.
quint32 readU32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

void writeU32(QByteArray& bytes, quint32 v) {
    bytes.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

} // namespace

SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)) {
    if (folder_.isEmpty()) {
        QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // Without a runtime folder the user id goes into the name, so users sharing the temp
        // folder get separate sockets: id 1000 gives "tallyfold-1000" there.
        if (runtime.isEmpty())
            runtime = QDir::tempPath() + QStringLiteral("/tallyfold-") + QString::number(::getuid());
        folder_ = QDir(runtime).filePath(QStringLiteral("tallyfold"));
    }
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const {
    return QDir(folder_).filePath(QStringLiteral("open"));
}

bool SingleInstance::privateFolder() const {
    return locallink::EnsurePrivateFolder(folder_);
}

// Only the payroll kind is stored; a handler for any other kind is dropped, since file requests
// use the callback of listen. An empty function makes the listener refuse payroll requests.
void SingleInstance::setRequestHandler(RequestKind kind, std::function<void(const QStringList&)> handler) {
    if (kind == kPayrollImport)
        payrollHandler() = std::move(handler);
}

// Mark, count, then length and UTF-8 bytes for each path. The single path "/a" gives 4 + 4 + 4 + 2
// = 14 bytes; an empty list gives 8, the least decode accepts.
QByteArray SingleInstance::encode(const QStringList& paths, RequestKind kind) {
    QByteArray out = kind == kPayrollImport ? kPayrollMagic : kMagic;
    writeU32(out, quint32(paths.size()));
    for (const QString& path : paths) {
        const QByteArray bytes = path.toUtf8();
        writeU32(out, quint32(bytes.size()));
        out.append(bytes);
    }
    return out;
}

// All or nothing: one bad path rejects the whole message. The kind may be written before a later
// check fails, so it means something only when ok is true.
QStringList SingleInstance::decode(const QByteArray& message, bool* ok, RequestKind* kind) {
    *ok = false;
    const bool payroll = message.startsWith(kPayrollMagic);
    if (message.size() > kMaxMessageBytes || message.size() < 8 || (!message.startsWith(kMagic) && !payroll))
        return {};
    // Only a caller that knows the kinds takes a request: to the others it is no message.
    if (payroll && !kind)
        return {};
    if (kind)
        *kind = payroll ? kPayrollImport : kOpenFiles;
    const quint32 count = readU32(message, 4);
    if (count > quint32(kMaxPaths))
        return {};
    QStringList paths;
    qsizetype at = 8;
    for (quint32 i = 0; i < count; ++i) {
        if (message.size() - at < 4)
            return {};
        const quint32 length = readU32(message, at);
        at += 4;
        // The remaining size is compared before the cast to qsizetype and the slice, so a length
        // beyond the end never reaches mid.
        if (length == 0 || length > quint32(kMaxPathBytes) || quint32(message.size() - at) < length)
            return {};
        const QByteArray bytes = message.mid(at, qsizetype(length));
        at += qsizetype(length);
        const QString path = QString::fromUtf8(bytes);
        // Malformed UTF-8 turns into replacement characters, so encoding the path again gives
        // different bytes and exposes it.
        if (bytes.contains('\0') || path.toUtf8() != bytes || !QDir::isAbsolutePath(path))
            return {};
        paths << path;
    }
    // Bytes left over after the last path also make the message invalid.
    if (at != message.size())
        return {};
    *ok = true;
    return paths;
}

bool SingleInstance::listen(std::function<void(const QStringList&)> onPaths) {
    if (!privateFolder()) {
        ConsoleLog(QStringLiteral("The folder %1 is not private to this user: files are not handed over.")
                       .arg(folder_));
        return false;
    }
    if (anotherCopyListens())
        return false;
    // A socket file left by a copy that crashed would make listen fail. Removing it must follow
    // the check above, or a live copy would lose its socket.
    QLocalServer::removeServer(socketPath());
    onPaths_ = std::move(onPaths);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            auto* buffer = new QByteArray;
            auto* timer = new QTimer(socket);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
            // A local socket is a stream, so a request may arrive in pieces; the buffer keeps them
            // between calls until the announced length is there.
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->size() > kMaxMessageBytes + 4) {
                    socket->abort();
                    return;
                }
                // A 32-bit length of the message, then the message.
                if (buffer->size() < 4)
                    return;
                const quint32 length = readU32(*buffer, 0);
                if (length > quint32(kMaxMessageBytes)) {
                    socket->abort();
                    return;
                }
                if (buffer->size() - 4 < qsizetype(length))
                    return;
                bool ok = false;
                RequestKind kind = kOpenFiles;
                // More bytes than announced leave ok false, and the sender gets "0".
                const QStringList paths = buffer->size() - 4 == qsizetype(length)
                                              ? decode(buffer->mid(4), &ok, &kind)
                                              : QStringList();
                if (ok && kind == kPayrollImport && !payrollHandler())
                    ok = false;
                socket->write(ok ? "1" : "0");
                socket->flush();
                socket->disconnectFromServer();
                if (!ok)
                    return;
                // The answer is sent before the request runs: its dialogs may wait on the user.
                if (kind == kPayrollImport) {
                    const auto handler = payrollHandler();
                    // The copied handler runs from the event loop, and not at all if this object
                    // is destroyed first.
                    QTimer::singleShot(0, this, [handler, paths] { handler(paths); });
                } else if (onPaths_) {
                    // No paths: a second start without files, which brings this copy to the front.
                    onPaths_(paths);
                }
            });
            timer->start(kReadTimeoutMs);
        }
    });
    return true;
}

bool SingleInstance::anotherCopyListens() const {
    if (!QFileInfo::exists(socketPath()))
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    return socket.waitForConnected(500);
}

bool SingleInstance::handOver(const QStringList& paths, int timeoutMs) const {
    return handOver(kOpenFiles, paths, timeoutMs);
}

// The timeout applies to each of the three waits, so the call can block for about three times its
// value. True means the request was accepted, not finished; false after a timed-out answer doesn't
// prove it was refused.
bool SingleInstance::handOver(RequestKind kind, const QStringList& paths, int timeoutMs) const {
    if (!QFileInfo::exists(socketPath()))
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray message = encode(paths, kind);
    QByteArray frame;
    writeU32(frame, quint32(message.size()));
    frame.append(message);
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.read(1) == "1";
}
