/*
 * Bytes from each connection gather in a buffer of their own until a whole request is there; the
 * request is then recorded and answered. An answer is sought first in the scripts, then among the
 * plain paths, and only after the credentials match in the tree itself. The tree is two maps,
 * files and collections, whose keys leave out "/dav"; tests fill and read these maps directly, and
 * the method handlers change them. Everything runs from socket signals, so the event loop of the
 * server's thread has to turn for a client to get its answer.
 */
#pragma once

// A WebDAV server on 127.0.0.1 (plain HTTP, which the clients allow only to a loopback host) over an
// in-memory tree under "/dav": PROPFIND (depth 0 and 1, with the quota it is told), MKCOL, PUT, GET,
// MOVE and DELETE. It checks one user and password, records every request, and can be told to answer a
// method with a status, to stall on it (no answer at all), or to cut the connection. Plain GETs of other
// paths answer with what was put there (the directory updater's tests).

#include <QDateTime>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace testsupport {

class DavTestServer : public QObject {
public:
    // The path is percent-decoded but still begins with "/dav", unlike the keys of files; head is
    // the request line and headers without the blank line that ends them.
    struct Request {
        QByteArray method;
        QString path;
        QByteArray head;
        qint64 bodySize = 0;
    };
    struct File {
        QByteArray bytes;
        QDateTime modified;
    };
    enum class Act { Answer, Stall, Cut };
    struct Script {
        // The default status of 0 would be sent as it is, so a script that answers needs a status
        // of its own.
        Script(Act a = Act::Answer, int s = 0, QByteArray b = {}, int t = -1)
            : act(a), status(s), body(std::move(b)), times(t) {}
        Act act;
        int status;
        QByteArray body;
        int times; // how many requests it holds for; -1 for all
    };

    DavTestServer() {
        // Port 0 lets the system choose a free port, so servers running side by side do not
        // collide; the URLs must be asked for after this call.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                take(socket);
        });
        collections.insert(QStringLiteral("/"));
    }

    QUrl address() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/dav/").arg(m_server.serverPort()));
    }
    // The path goes in as given, "/dav" included where the tree is meant. It is filled in last, so
    // a "%20" in it is not taken for a place marker.
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    bool ready() const { return m_server.isListening(); }
    // A method's next answers (an empty method: every method).
    void script(const QByteArray& method, Script s) { m_scripts[method] = std::move(s); }
    void clearScripts() { m_scripts.clear(); }
    // Stores the file without the check for a parent folder that a PUT request has to pass.
    void put(const QString& path, const QByteArray& bytes,
             const QDateTime& modified = QDateTime::currentDateTimeUtc()) {
        files[path] = {bytes, modified};
    }
    // Each part becomes a folder, the last one too: "/Documents/A" adds "/Documents/" and
    // "/Documents/A/".
    void makeFolders(const QString& path) {
        QString at;
        for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            at += QLatin1Char('/') + part;
            collections.insert(at + QLatin1Char('/'));
        }
    }
    // Counts requests that were stalled, cut or refused as well, since they are recorded before
    // they are answered.
    int count(const QByteArray& method) const {
        int n = 0;
        for (const Request& r : requests)
            n += r.method == method;
        return n;
    }

    QString user = QStringLiteral("owner");
    QString password = QStringLiteral("disk-secret");
    qint64 quotaUsed = 0;
    qint64 quotaAvailable = 1'000'000'000;
    bool rootIsCollection = true;
    std::map<QString, File> files; // "/Documents/…/Acme.tfimage"
    std::set<QString> collections; // "/Documents/" (with the final "/")
    std::vector<Request> requests;
    // Plain GETs outside "/dav" (path → status and body).
    std::map<QString, std::pair<int, QByteArray>> plain;

private:
    void take(QTcpSocket* socket) {
        // A request may arrive in several pieces, so the buffer must outlive one readyRead; the
        // connected lambda keeps it alive as long as the socket.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            handle(socket, *buffer);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void handle(QTcpSocket* socket, QByteArray& buffer) {
        // One read may bring several requests, or one and a part of the next; what is incomplete
        // stays in the buffer for the next read.
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            // Without the header this is 0, and the request counts as having no body.
            const qint64 length = header(head, "content-length").toLongLong();
            // The 4 is the blank line's "\r\n\r\n": with a head of 120 bytes and a length of 10,
            // nothing happens before 134 bytes are there.
            if (buffer.size() < end + 4 + length)
                return;
            const QByteArray body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
            // The line is split before the path is decoded, so a "%20" in a name does not break it
            // apart.
            Request request{first.value(0), QUrl::fromPercentEncoding(first.value(1)), head, length};
            requests.push_back(request);
            if (!answer(socket, request, body))
                return;
        }
    }

    // The name must be given in lower case. Only the first colon divides a line, so a URL as value
    // stays whole, and trimming removes the "\r" left by the split.
    static QByteArray header(const QByteArray& head, const char* name) {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }

    void reply(QTcpSocket* socket, int status, const QByteArray& body = {},
               const QByteArray& type = "application/octet-stream") {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type +
                         "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        if (status == 401)
            out += "WWW-Authenticate: Basic realm=\"disk\"\r\n";
        out += "\r\n" + body;
        socket->write(out);
    }

    // False when the connection is gone or left hanging.
    bool answer(QTcpSocket* socket, const Request& r, const QByteArray& body) {
        // The method's own script goes before the one for every method. With a GET script for one
        // request and a general one for all, the first GET takes the former and the second the
        // latter.
        for (const QByteArray& key : {r.method, QByteArray()}) {
            auto it = m_scripts.find(key);
            if (it == m_scripts.end() || it->second.times == 0)
                continue;
            Script s = it->second;
            // A count of -1 is left alone; a positive one falls to 0, after which the entry stays
            // in the map but is passed over.
            if (it->second.times > 0)
                --it->second.times;
            if (s.act == Act::Stall)
                return false;
            if (s.act == Act::Cut) {
                // The disconnect this causes deletes the socket through deleteLater, so the
                // pointer is still valid while the callers return.
                socket->abort();
                return false;
            }
            reply(socket, s.status, s.body);
            return true;
        }
        // These paths need no login, and the method is not looked at. "/dav" without its final
        // slash lands here too.
        if (!r.path.startsWith(QLatin1String("/dav/"))) {
            const auto it = plain.find(r.path);
            if (it == plain.end())
                reply(socket, 404);
            else
                reply(socket, it->second.first, it->second.second);
            return true;
        }
        const QByteArray expected = "Basic " + (user.toUtf8() + ':' + password.toUtf8()).toBase64();
        if (header(r.head, "authorization") != expected) {
            reply(socket, 401);
            return true;
        }
        // Drops "/dav" and keeps the slash after it: "/dav/Documents/a" becomes "/Documents/a",
        // the form of the map keys.
        const QString path = r.path.mid(4);
        if (r.method == "PROPFIND")
            reply(socket, 207, propfind(path, header(r.head, "depth")), "application/xml; charset=utf-8");
        else if (r.method == "MKCOL")
            reply(socket, mkcol(path));
        else if (r.method == "PUT")
            reply(socket, putFile(path, body));
        else if (r.method == "GET")
            getFile(socket, path);
        else if (r.method == "MOVE")
            reply(socket, move(path, header(r.head, "destination"), header(r.head, "overwrite")));
        else if (r.method == "DELETE")
            reply(socket, files.erase(path) ? 204 : 404);
        else
            reply(socket, 405);
        return true;
    }

    QByteArray entry(const QString& path, bool collection, const File* file, bool quota) const {
        QByteArray xml = "<D:response><D:href>" + QUrl(QStringLiteral("/dav") + path).toEncoded() +
                         "</D:href><D:propstat><D:prop>";
        // With rootIsCollection off, the root is reported as a plain resource although collections
        // still holds it.
        if (collection && !(path == QLatin1String("/") && !rootIsCollection))
            xml += "<D:resourcetype><D:collection/></D:resourcetype>";
        else
            xml += "<D:resourcetype/>";
        if (file)
            xml += "<D:getlastmodified>" + file->modified.toString(Qt::RFC2822Date).toUtf8() +
                   "</D:getlastmodified>";
        if (quota)
            xml += "<D:quota-used-bytes>" + QByteArray::number(quotaUsed) +
                   "</D:quota-used-bytes><D:quota-available-bytes>" + QByteArray::number(quotaAvailable) +
                   "</D:quota-available-bytes>";
        return xml + "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
    }

    QByteArray propfind(QString path, const QByteArray& depth) const {
        // A folder asked for without its final slash is still found, and its entry then carries
        // the slash.
        if (!path.endsWith(QLatin1Char('/')) && collections.count(path + QLatin1Char('/')))
            path += QLatin1Char('/');
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:multistatus xmlns:D=\"DAV:\">";
        xml += entry(path, collections.count(path) > 0, nullptr, path == QLatin1String("/"));
        if (depth == "1")
            for (const auto& [name, file] : files)
                if (name.startsWith(path) && !name.mid(path.size()).contains(QLatin1Char('/')))
                    xml += entry(name, false, &file, false);
        return xml + "</D:multistatus>";
    }

    int mkcol(QString path) {
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        // The insertion itself tells whether the folder is new: 201 if so, 405 if it was there.
        return collections.insert(path).second ? 201 : 405;
    }

    int putFile(const QString& path, const QByteArray& body) {
        // The final slash is kept to match the keys of collections: "/Documents/x" gives
        // "/Documents/". A folder that was not made first gives 409.
        const QString parent = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!collections.count(parent))
            return 409;
        files[path] = {body, QDateTime::currentDateTimeUtc()};
        return 201;
    }

    void getFile(QTcpSocket* socket, const QString& path) {
        const auto it = files.find(path);
        if (it == files.end())
            reply(socket, 404);
        else
            reply(socket, 200, it->second.bytes);
    }

    int move(const QString& from, const QByteArray& destination, const QByteArray& overwrite) {
        // The header holds a whole URL; its decoded path loses "/dav" as the request's own path
        // did.
        const QString to = QUrl::fromEncoded(destination).path(QUrl::FullyDecoded).mid(4);
        const auto it = files.find(from);
        if (it == files.end())
            return 404;
        const bool existed = files.count(to) > 0;
        // Only a literal "T" allows replacing a file, so a request without the header gets 412
        // when the target exists.
        if (existed && overwrite != "T")
            return 412;
        // The copy must come before the erase, which invalidates the iterator; it also lets a file
        // moved onto itself survive, with its modification time.
        File moved = it->second;
        files.erase(it);
        files[to] = moved;
        return existed ? 204 : 201;
    }

    QTcpServer m_server;
    std::map<QByteArray, Script> m_scripts;
};

} // namespace testsupport
