// Plays the template designer for the link's tests. Started with "--link <socket>" and the token on its
// standard input; TF_FAKE_DESIGNER says how it behaves:
//   answer    shows the token, reports its launch, answers every call and logs its selector
//   hang      shows the token, reports its launch, then answers nothing
//   badtoken  shows a wrong token       late   shows the token after 6 s
//   exit      ends at once              junk   shows the token, then sends bytes that are no frame
//   slowsave  as answer, but doSave waits TF_FAKE_SAVE_MS as a dialog would, sending the keep-alive
// Calls received are appended to the file TF_FAKE_DESIGNER_LOG, a line each: the selector and its arguments.

#include "platform/LocalLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void logLine(const QByteArray& line) {
    QFile log(qEnvironmentVariable("TF_FAKE_DESIGNER_LOG"));
    if (!log.fileName().isEmpty() && log.open(QIODevice::Append))
        log.write(line + '\n');
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = qEnvironmentVariable("TF_FAKE_DESIGNER", QStringLiteral("answer"));
    if (mode == QLatin1String("exit") || args.size() != 3 || args[1] != QLatin1String("--link"))
        return 3;
    std::string hex;
    std::getline(std::cin, hex);
    QByteArray token = QByteArray::fromHex(QByteArray::fromStdString(hex));
    if (mode == QLatin1String("badtoken"))
        token.fill('x');
    if (mode == QLatin1String("late"))
        QThread::sleep(6);
    auto* socket = new QLocalSocket;
    socket->connectToServer(args[2]);
    if (!socket->waitForConnected(3000))
        return 4;
    locallink::Peer peer(socket);
    QObject::connect(&peer, &locallink::Peer::lost, &app, [] { QCoreApplication::exit(0); });
    if (!peer.call(locallink::kAuthenticate, {token}, 3000)) {
        logLine("refused");
        return 5;
    }
    logLine("authenticated");
    if (mode == QLatin1String("junk")) {
        socket->write("TFDL\x09junk that is no frame at all");
        socket->flush();
        socket->waitForBytesWritten(1000);
        QThread::sleep(1);
        return 0;
    }
    QObject::connect(&peer, &locallink::Peer::received, &app, [&](const locallink::Frame& frame) {
        // The selector, and the arguments as texts.
        QByteArray line = frame.selector;
        for (const QVariant& v : locallink::DecodeValues(frame.payload).value_or(QVariantList()))
            line += ' ' + (v.typeId() == QMetaType::QVariantMap ? QByteArray("{}") : v.toString().toUtf8());
        logLine(line);
        if (mode == QLatin1String("hang"))
            return;
        if (frame.selector == "doQuit")
            QCoreApplication::exit(0);
        if (frame.kind != locallink::FrameKind::Call)
            return;
        QVariantList result;
        if (mode == QLatin1String("slowsave") && frame.selector == "doSave") {
            locallink::KeepAliveMs() = 300;
            locallink::KeepAlive alive(&peer, frame.callId);
            QEventLoop dialog;
            QTimer::singleShot(qEnvironmentVariableIntValue("TF_FAKE_SAVE_MS"), &dialog, &QEventLoop::quit);
            dialog.exec();
        }
        if (frame.selector == "templatesOpenForEditing")
            result = {QStringLiteral("Invoice A")};
        else if (frame.selector == "doSave" || frame.selector == "fixTemplatesByResaving:")
            result = {true};
        peer.reply(frame.callId, result);
    });
    peer.sendOneWay("childAppDidLaunch", {});
    if (mode == QLatin1String("hang")) {
        // Reads nothing more and answers nothing, until it is ended (or a minute passes).
        QObject::disconnect(socket, nullptr, &peer, nullptr);
        QThread::sleep(60);
        return 0;
    }
    return app.exec();
}
