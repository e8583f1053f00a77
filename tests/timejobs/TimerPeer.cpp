// Plays the time tracker for the link's tests: connects to the socket, shows the token read from the token
// file, makes one call and prints its answer.
//   timer_peer <socket> <token file> <selector> [text argument]
// A list prints one line per entry ("name|tfObjectID|parentObjectID", "-" for none, or the text itself), a
// number or boolean its value, nil "nil", an error reply "error: <reason>" (exit 2). With TF_PEER_TOKEN=bad
// a wrong token is shown (exit 5 when refused).

#include "platform/LocalLink.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>

#include <cstdio>

namespace {

void print(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

QString textOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        const QVariant parent = m.value(QStringLiteral("parentObjectID"));
        return QStringLiteral("%1|%2|%3")
            .arg(m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("tfObjectID")).toString(),
                 parent.typeId() == QMetaType::QString ? parent.toString() : QStringLiteral("-"));
    }
    return v.toString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 3;
    QFile tokenFile(args[2]);
    if (!tokenFile.open(QIODevice::ReadOnly))
        return 3;
    QByteArray token = QByteArray::fromHex(tokenFile.readLine().trimmed());
    if (qEnvironmentVariable("TF_PEER_TOKEN") == QLatin1String("bad"))
        token.fill('x');
    auto* socket = new QLocalSocket;
    socket->connectToServer(args[1]);
    if (!socket->waitForConnected(3000))
        return 4;
    locallink::Peer peer(socket);
    if (!peer.call(locallink::kAuthenticate, {token}, 5000))
        return 5;
    QVariantList callArgs;
    if (args.size() > 4)
        callArgs << args[4];
    const std::optional<QVariantList> answer = peer.call(args[3].toLatin1(), callArgs, 20000);
    if (!answer) {
        print(QStringLiteral("error: no answer"));
        return 2;
    }
    if (answer->isEmpty()) {
        print(QStringLiteral("nil"));
        return 0;
    }
    const QVariant& v = answer->front();
    if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant& e : v.toList())
            print(textOf(e));
    } else {
        print(textOf(v));
    }
    return 0;
}
