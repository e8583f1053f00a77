#pragma once

// The online payroll service on 127.0.0.1 (plain HTTP, loopback only) for the payroll window's tests: the
// pages, request documents and answers a test scripts by path, every request recorded (method, path with
// its query, body), and 404 for anything else. A page may announce more bytes than it sends: its connection
// is then held open, as a slow download's is, until the test drops it.

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

class PayrollServiceServer : public QObject {
public:
    struct Request {
        QByteArray method, path, headers, body;
    };
    struct Page {
        QByteArray type = "text/html; charset=utf-8";
        QByteArray body;
        QByteArray headers = {}; // more header lines, each ending in "\r\n"
        qint64 announced = -1;   // the Content-Length sent when more than the body
    };

    PayrollServiceServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    handle(socket, *buffer);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool ready() const { return m_server.isListening(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QString url(const QString& path) const { return base() + path; }
    // The page served for a path (without its query).
    void serve(const QByteArray& path, Page page) { m_pages[path] = std::move(page); }
    std::vector<Request> requests;
    // Closes the held connections, their downloads cut short.
    void dropHeld() {
        for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {}))
            if (socket)
                socket->abort();
    }
    // The requests of a method to a path (query left out).
    std::vector<Request> to(const QByteArray& method, const QByteArray& path) const {
        std::vector<Request> out;
        for (const Request& r : requests)
            if (r.method == method && r.path.split('?').value(0) == path)
                out.push_back(r);
        return out;
    }

private:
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
        const QList<QByteArray> first = head.split('\n').value(0).trimmed().split(' ');
        Request request{first.value(0), first.value(1), head, buffer.mid(end + 4, length)};
        buffer.remove(0, end + 4 + length);
        requests.push_back(request);
        const auto it = m_pages.find(request.path.split('?').value(0));
        const bool found = it != m_pages.end();
        const Page page = found ? it->second : Page{"text/plain", "not here"};
        const bool held = page.announced > page.body.size();
        socket->write("HTTP/1.1 " + QByteArray(found ? "200 OK" : "404 Not Found") +
                      "\r\nContent-Type: " + page.type + "\r\n" + page.headers +
                      "Content-Length: " + QByteArray::number(held ? page.announced : page.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + page.body);
        socket->flush();
        if (held)
            m_held.push_back(socket);
        else
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<QByteArray, Page> m_pages;
    std::vector<QPointer<QTcpSocket>> m_held;
};

} // namespace testsupport
