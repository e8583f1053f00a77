#pragma once

// An OFX server on 127.0.0.1 for the Direct Connect tests: HTTPS with a certificate made at start by the
// openssl tool (its authority handed to the controller's test hook), the reply picked by the request's
// message set, every request recorded, and each reply scriptable: a status, a body, silence past the
// time-out, a 401 challenge, a redirect, a cut connection. A plain-HTTP listener records anything that
// reaches it, so a test can show that nothing did.

#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <vector>

namespace testsupport {

class OFXTestServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        enum class Act { Answer, Silent, Challenge, Cut, Redirect } act = Act::Answer;
        QByteArray location;
        static Reply answer(int status, QByteArray body) {
            return {status, std::move(body), Act::Answer, {}};
        }
        static Reply doing(Act act, QByteArray location = {}) { return {0, {}, act, std::move(location)}; }
    };
    struct Request {
        QByteArray headerBlock;
        QByteArray body;
        QByteArray path;
    };

    OFXTestServer() {
        m_dir.setAutoRemove(true);
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        openssl.waitForFinished(30000);
        certificate = QSslCertificate::fromPath(cert).value(0);
        QFile keyFile(key);
        keyFile.open(QIODevice::ReadOnly);
        const QSslKey privateKey(&keyFile, QSsl::Ec);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(privateKey);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_tls.setSslConfiguration(tls);
        m_tls.listen(QHostAddress::LocalHost, 0);
        m_plain.listen(QHostAddress::LocalHost, 0);
        connect(&m_tls, &QTcpServer::pendingConnectionAvailable, this, [this] { take(m_tls); });
        connect(&m_plain, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_plain.nextPendingConnection()) {
                ++plainContacts;
                socket->close();
            }
        });
    }

    QString url(const QString& path = QStringLiteral("/ofx")) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_tls.serverPort()).arg(path);
    }
    QString plainUrl() const { return QStringLiteral("http://127.0.0.1:%1/ofx").arg(m_plain.serverPort()); }
    bool ready() const { return !certificate.isNull() && m_tls.isListening() && m_plain.isListening(); }

    // The reply to a request holding this marker (a message-set tag); the first matching marker wins.
    void script(const QByteArray& marker, Reply reply) { m_replies[marker] = std::move(reply); }
    // The reply to a request of this path (a download without a body); before the markers.
    void scriptPath(const QByteArray& path, Reply reply) { m_paths[path] = std::move(reply); }

    QSslCertificate certificate;
    std::vector<Request> requests;
    int plainContacts = 0;

private:
    void take(QSslServer& server) {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                handle(socket, *buffer);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Answers once the whole request (headers and Content-Length bytes) has come in.
    void handle(QTcpSocket* socket, QByteArray& buffer) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        Request request{head, buffer.mid(end + 4, length), head.split(' ').value(1)};
        buffer.remove(0, end + 4 + length);
        requests.push_back(request);
        Reply reply;
        if (const auto byPath = m_paths.find(request.path); byPath != m_paths.end())
            reply = byPath->second;
        else
            for (const auto& [marker, scripted] : m_replies)
                if (request.body.contains(marker)) {
                    reply = scripted;
                    break;
                }
        switch (reply.act) {
        case Reply::Act::Silent:
            return;
        case Reply::Act::Cut:
            socket->abort();
            return;
        case Reply::Act::Challenge:
            write(socket, 401, "Unauthorized", {}, "WWW-Authenticate: Basic realm=\"ofx\"\r\n");
            return;
        case Reply::Act::Redirect:
            write(socket, 302, "Found", {}, "Location: " + reply.location + "\r\n");
            return;
        case Reply::Act::Answer:
            write(socket, reply.status, reply.status == 200 ? "OK" : "Error", reply.body, {});
            return;
        }
    }

    static void write(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& body,
                      const QByteArray& extra) {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason +
                      "\r\nContent-Type: application/x-ofx\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n" + extra + "Connection: close\r\n\r\n" + body);
        socket->flush();
        socket->disconnectFromHost();
    }

    QTemporaryDir m_dir;
    QSslServer m_tls;
    QTcpServer m_plain;
    std::map<QByteArray, Reply> m_replies;
    std::map<QByteArray, Reply> m_paths;
};

} // namespace testsupport
