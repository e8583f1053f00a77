// tfxml-send [--socket PATH] REQUEST.xml: sends the request set (standard input for "-") to the open
// company of this user and writes the response set to standard output. Exit status 1 when the program
// cannot be reached or answers with an error.

#include "platform/HelpOption.h"
#include "platform/LocalLink.h"
#include "sdk/TFXMLDeveloperLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStringList>

#include <cstdio>

namespace {

constexpr char kUsage[] = "usage: tfxml-send [--socket PATH] REQUEST.xml\n";

// Returns the exit status, so main can report and leave in one statement.
int fail(const QString& why) {
    std::fprintf(stderr, "tfxml-send: %s\n", why.toLocal8Bit().constData());
    return 1;
}

// An empty request file also gives empty bytes, so success is told through ok and not by the
// result.
QByteArray readRequest(const QString& path, bool* ok) {
    QFile file;
    *ok = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    return *ok ? file.readAll() : QByteArray();
}

// The answer to the one call sent; none when the connection ends or the time is up first.
std::optional<locallink::Frame> awaitAnswer(QLocalSocket& socket, quint32 callId, int timeoutMs) {
    // Kept across the loop's turns, since one read may bring part of a frame or several at once.
    QByteArray buffer;
    QElapsedTimer clock;
    clock.start();
    // The limit runs from the last sign of progress, not from the start: with 120000, a call that
    // keeps reporting progress may take longer than two minutes in all.
    while (clock.elapsed() < timeoutMs) {
        locallink::Frame frame;
        const locallink::Take took = locallink::TakeFrame(buffer, &frame);
        if (took == locallink::Take::Bad)
            return std::nullopt;
        if (took == locallink::Take::Got) {
            // The program still works on it: the time starts again.
            if (frame.kind == locallink::FrameKind::OneWay && frame.selector == locallink::kCallInProgress)
                clock.restart();
            else if (frame.callId == callId)
                return frame;
            // Goes back to the buffer before waiting on the socket, because the next frame may
            // already have been read. Frames for another call id are dropped.
            continue;
        }
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return std::nullopt;
        // Waits in short slices so the time limit and the connection state are looked at again at
        // least about every 200 ms.
        if (socket.waitForReadyRead(200))
            buffer += socket.readAll();
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString socketPath = QDir(locallink::RuntimeFolder()).filePath(tfxml::developerLinkName());
    // The option is recognised only in first place: "--socket PATH a.xml" leaves one argument,
    // while "--socket PATH" leaves none and ends in the usage message.
    if (args.size() >= 2 && args.front() == QLatin1String("--socket")) {
        socketPath = args.at(1);
        args = args.mid(2);
    }
    if (args.size() != 1)
        return fail(QString::fromLatin1(kUsage).trimmed());
    bool read = false;
    // Read before connecting, so an unreadable request never opens a connection.
    const QByteArray request = readRequest(args.front(), &read);
    if (!read)
        return fail(QStringLiteral("cannot read %1").arg(args.front()));

    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(5000))
        return fail(QStringLiteral("no company is open (%1)").arg(socket.errorString()));
    locallink::Frame call;
    call.kind = locallink::FrameKind::Call;
    // One call is sent per connection, so a fixed id is enough for awaitAnswer to match.
    call.callId = 1;
    call.selector = tfxml::kDeveloperLinkSelectorExecute;
    call.payload = locallink::EncodeValues({QString::fromUtf8(request)});
    socket.write(locallink::EncodeFrame(call));
    socket.flush();
    const std::optional<locallink::Frame> answer = awaitAnswer(socket, call.callId, 120000);
    if (!answer)
        return fail(QStringLiteral("the program did not answer"));
    // Decoded before the kind is looked at, because an error frame carries its message in the
    // payload too; when that has no value, a plain "error" is shown.
    const std::optional<QVariantList> values = locallink::DecodeValues(answer->payload);
    if (answer->kind == locallink::FrameKind::Error)
        return fail(values && !values->isEmpty() ? values->front().toString() : QStringLiteral("error"));
    if (!values || values->size() != 1)
        return fail(QStringLiteral("the answer could not be read"));
    const QByteArray text = values->front().toString().toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
