/*
 * Talks to a WebDAV server for the online disk, turning each operation into one HTTP request. An
 * account and its sessions each hold a copy of the credentials and hand path, verb, body and an
 * Interpret function to run, which starts a DavTransaction and, in synchronous mode, waits for it.
 * When the reply finishes, the transaction gathers the body, lets the Interpret function judge
 * status and body, and keeps the result for the caller to read. PROPFIND bodies go through
 * ReadDavListing, whose entries feed the listing, the quota and the service check.
 * AccountFromPreferences is the way in that builds an account from the saved settings and the
 * keyring.
 */
#include "helpers/OnlineDisk.h"

#include "core/base/UserDefaults.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QXmlStreamReader>

#include <functional>

namespace helpers {

namespace {

constexpr char kDav[] = "DAV:";
// 2,097,152,000 bytes. Only getDataAtPath passes this cap; the other requests keep run's default,
// kMaxDavReplyBytes. The body is collected in memory up to the cap.
constexpr qint64 kMaxDownloadBytes = qint64(2000) * 1024 * 1024;

// Asks for the properties that readProp stores in a DavEntry. The credential and service checks
// send it too, with depth 0.
const QByteArray kListBody = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop><D:displayname/>"
    "<D:getlastmodified/><D:resourcetype/></D:prop></D:propfind>");
const QByteArray kQuotaBody = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:propfind xmlns:D=\"DAV:\"><D:prop><D:quota-used-bytes/>"
    "<D:quota-available-bytes/></D:prop></D:propfind>");

struct Credentials {
    QUrl base;
    QString user;
    SecretBytes password;
};

// Servers may write a collection with or without the final slash, so paths are compared in this
// form: "/dav/docs/" becomes "/dav/docs", while "/" stays as it is.
QString trimmedPath(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Joins with exactly one slash: base path "/dav/" and path "docs" give "/dav/docs". The path is
// taken as decoded text, so callers pass "a b" and not "a%20b"; a percent sign in a name is
// encoded as a character of its own.
QUrl urlFor(const Credentials& c, const QString& path) {
    QUrl url = c.base;
    QString base = url.path(QUrl::FullyDecoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path),
                QUrl::DecodedMode);
    return url;
}

// What a finished reply means: its result, or false for a failed transaction.
using Interpret = std::function<bool(int status, const QByteArray& body, QVariant* result)>;

// Holds one request from start to its final state. The code relies on the order of the state
// constants: anything above kDMTransactionRunning is final and is not changed again.
class DavTransaction : public DiskTransaction {
public:
    DavTransaction(QString uri, qint64 cap, Interpret interpret)
        : m_uri(std::move(uri)), m_cap(cap), m_interpret(std::move(interpret)) {}
    // The signals are cut before the abort, since abort emits finished and would otherwise call
    // back into an object being destroyed. Dropping the last pointer to a running transaction
    // therefore cancels its request.
    ~DavTransaction() override {
        if (m_reply) {
            m_reply->disconnect();
            m_reply->abort();
        }
    }

    // Takes ownership of data, which must be on the heap and open for reading: it is read while
    // the request is being sent, so it becomes a child of the reply and is deleted with it.
    void start(const Credentials& c, const QString& path, const QByteArray& verb, QIODevice* data,
               const QList<std::pair<QByteArray, QByteArray>>& headers) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request(urlFor(c, path));
        request.setTransferTimeout(OnlineDiskTimeoutMs());
        // Redirects are not followed, so the login goes to no address but the configured one; a
        // 3xx status reaches the Interpret function like any other.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        QByteArray login = c.user.toUtf8() + ':' + c.password.bytes();
        QByteArray auth = "Basic " + login.toBase64();
        request.setRawHeader("Authorization", auth);
        login.fill('\0');
        auth.fill('\0');
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        m_reply = m_manager->sendCustomRequest(request, verb, data);
        if (data)
            data->setParent(m_reply);
        // The reply is the context object of both connections, so they end with it. This finished
        // handler must be connected before the one in waitUntilDone: slots run in connection
        // order, so the state is final by the time the waiting loop quits.
        QObject::connect(m_reply, &QIODevice::readyRead, m_reply, [this] { take(); });
        QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this] { finished(); });
        m_state = kDMTransactionRunning;
    }

    // Spins a local event loop, so other events of the thread are still handled while the caller
    // waits. It returns at once if the transaction is already final or was not started.
    void waitUntilDone() {
        if (m_state > kDMTransactionRunning || !m_reply)
            return;
        QEventLoop loop;
        QObject::connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (m_state <= kDMTransactionRunning)
            loop.exec();
    }

    int transactionState() const override { return m_state; }
    void abort() override {
        if (m_state > kDMTransactionRunning)
            return;
        // Set before the reply is aborted, because abort emits finished at once and finished()
        // reads the flag to choose the aborted state. Without a reply no signal will come, so the
        // state is set directly.
        m_aborted = true;
        if (m_reply)
            m_reply->abort();
        else
            m_state = kDMTransactionAborted;
    }
    QVariant result() const override { return m_result; }
    int errorType() const override { return m_errorType; }
    int httpStatusCode() const override { return m_status; }
    QString uri() const override { return m_uri; }

private:
    void take() {
        if (m_tooLong)
            return;
        m_body += m_reply->readAll();
        // An oversized reply is dropped at once to free its memory. The abort runs finished()
        // before it returns and clears m_reply, so nothing may use the reply after it.
        if (m_body.size() > m_cap) {
            m_tooLong = true;
            m_body.clear();
            m_reply->abort();
        }
    }

    void finished() {
        if (m_state > kDMTransactionRunning)
            return;
        if (!m_tooLong)
            m_body += m_reply->readAll();
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = m_reply->error();
        // Deleted later rather than now because this runs inside the reply's own signal. Clearing
        // the pointer tells abort and the destructor that no request is left.
        m_reply->deleteLater();
        m_reply = nullptr;
        // The order of the cases matters: an abort by the caller wins over an oversized body, and
        // both win over a missing status, since either can end a request before any status has
        // come.
        if (m_aborted) {
            m_state = kDMTransactionAborted;
        } else if (m_tooLong) {
            m_state = kDMTransactionHadError;
        } else if (m_status == 0) {
            // No server answered: refused, timed out, unknown host, broken TLS.
            m_errorType = kDMNetworkError;
            m_state = kDMTransactionHadError;
        } else {
            m_state =
                m_interpret(m_status, m_body, &m_result) ? kDMTransactionSuccessful : kDMTransactionHadError;
            if (m_state == kDMTransactionHadError && error == QNetworkReply::NoError)
                m_errorType = 0;
        }
        m_body.clear();
    }

    QString m_uri;
    qint64 m_cap;
    Interpret m_interpret;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    // Owned by m_manager; non-null only from start until finished() has run.
    QNetworkReply* m_reply = nullptr;
    QByteArray m_body;
    QVariant m_result;
    int m_state = kDMTransactionActive;
    int m_errorType = 0;
    int m_status = 0;
    bool m_aborted = false;
    bool m_tooLong = false;
};

// A transaction that never reached the network (a local file that cannot be read).
class FailedTransaction : public DiskTransaction {
public:
    explicit FailedTransaction(QString uri) : m_uri(std::move(uri)) {}
    int transactionState() const override { return kDMTransactionHadError; }
    void abort() override {}
    QVariant result() const override { return {}; }
    int errorType() const override { return 0; }
    int httpStatusCode() const override { return 0; }
    QString uri() const override { return m_uri; }

private:
    QString m_uri;
};

// For a test within the same expression; expect makes the form that can be kept for later.
bool statusIn(int status, std::initializer_list<int> good) {
    return std::find(good.begin(), good.end(), status) != good.end();
}

Interpret expect(std::initializer_list<int> good) {
    // The list's backing array dies with the calling expression, but the function runs when the
    // reply arrives, so the codes are copied.
    std::vector<int> codes(good);
    return [codes](int status, const QByteArray&, QVariant*) {
        return std::find(codes.begin(), codes.end(), status) != codes.end();
    };
}

// Without synchronous the transaction comes back still running, and the caller must hold the
// pointer until it is final.
std::shared_ptr<DavTransaction> run(const Credentials& c, bool synchronous, const QString& path,
                                    const QByteArray& verb, Interpret interpret, QIODevice* data = nullptr,
                                    const QList<std::pair<QByteArray, QByteArray>>& headers = {},
                                    qint64 cap = kMaxDavReplyBytes) {
    auto t = std::make_shared<DavTransaction>(path, cap, std::move(interpret));
    t->start(c, path, verb, data, headers);
    if (synchronous)
        t->waitUntilDone();
    return t;
}

// The buffer has no parent yet; DavTransaction::start gives it to the reply.
QBuffer* bodyOf(const QByteArray& bytes) {
    auto* buffer = new QBuffer;
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

QList<std::pair<QByteArray, QByteArray>> propfindHeaders(const char* depth) {
    return {{"Depth", depth}, {"Content-Type", "application/xml; charset=utf-8"}};
}

class WebDavSession : public OnlineDiskSession {
public:
    explicit WebDavSession(Credentials c) : m_c(std::move(c)) {}
    void setIsSynchronous(bool synchronous) override { m_sync = synchronous; }

    Transaction listCollectionAtPath(const QString& path) override {
        // The server's paths include the base path, so the comparison needs it as well: with base
        // path "/dav", listing "/docs" gives "/dav/docs".
        const QString self = trimmedPath(urlFor(m_c, path).path(QUrl::FullyDecoded));
        return run(
            m_c, m_sync, path, "PROPFIND",
            [self](int status, const QByteArray& body, QVariant* result) {
                if (status != 207)
                    return false;
                const auto entries = ReadDavListing(body);
                if (!entries)
                    return false;
                QVariantList list;
                for (const DavEntry& e : *entries) {
                    // A PROPFIND of depth 1 also reports the collection itself, which is not one
                    // of its own contents. An empty collection thus succeeds with an empty list.
                    if (trimmedPath(e.path) == self)
                        continue;
                    list.append(QVariantMap{{QString::fromLatin1(kDMDisplayName), e.displayName},
                                            {QString::fromLatin1(kDMLastModified), e.lastModified}});
                }
                *result = list;
                return true;
            },
            bodyOf(kListBody), propfindHeaders("1"));
    }
    Transaction getDataAtPath(const QString& path) override {
        return run(
            m_c, m_sync, path, "GET",
            [](int status, const QByteArray& body, QVariant* result) {
                *result = body;
                return status == 200;
            },
            nullptr, {}, kMaxDownloadBytes);
    }
    Transaction putLocalFileAtPath(const QString& localPath, const QString& path) override {
        auto* file = new QFile(localPath);
        if (!file->open(QIODevice::ReadOnly)) {
            // No reply has taken the file over yet, so it is deleted here. The caller still gets a
            // transaction, already in the error state, and never a null pointer.
            delete file;
            return std::make_shared<FailedTransaction>(path);
        }
        return run(m_c, m_sync, path, "PUT", expect({200, 201, 204}), file,
                   {{"Content-Type", "application/octet-stream"}});
    }
    Transaction moveResourceAtPath(const QString& from, const QString& to) override {
        // WebDAV wants the target of a MOVE as an encoded URL in a header. With Overwrite set to T
        // an existing target is replaced, which servers answer with 204 in place of 201.
        const QByteArray destination = urlFor(m_c, to).toEncoded();
        return run(m_c, m_sync, from, "MOVE", expect({201, 204}), nullptr,
                   {{"Destination", destination}, {"Overwrite", "T"}});
    }
    Transaction deleteResourceAtPath(const QString& path) override {
        return run(m_c, m_sync, path, "DELETE", expect({200, 204}));
    }
    Transaction createDirectoryAtPath(const QString& path) override {
        // Only 201 counts, so a directory that already exists, for which servers answer 405, is a
        // failed transaction here.
        return run(m_c, m_sync, path, "MKCOL", expect({201}));
    }
    Transaction quotaAttributes() override {
        return run(
            m_c, m_sync, QStringLiteral("/"), "PROPFIND",
            [](int status, const QByteArray& body, QVariant* result) {
                const auto entries = status == 207 ? ReadDavListing(body) : std::nullopt;
                // Both figures must be present, but either may be 0: the test asks whether the
                // values are set, not what they are.
                if (!entries || entries->empty() || !entries->front().usedBytes ||
                    !entries->front().availableBytes)
                    return false;
                const DavEntry& e = entries->front();
                *result = QVariantMap{
                    {QString::fromLatin1(kDMiDiskQuotaInBytes), double(*e.usedBytes + *e.availableBytes)},
                    {QString::fromLatin1(kDMiDiskSpaceUsedInBytes), double(*e.usedBytes)}};
                return true;
            },
            bodyOf(kQuotaBody), propfindHeaders("0"));
    }

private:
    Credentials m_c;
    bool m_sync = false;
};

class WebDavAccount : public OnlineAccount {
public:
    explicit WebDavAccount(Credentials c) : m_c(std::move(c)) {}
    // Waits for the reply whatever setIsSynchronous was given. Success, a network error and a
    // refused login (401 or 403) have codes of their own; any other answer comes back as its HTTP
    // status, such as 404.
    int validateCredentials() override {
        auto t = run(m_c, true, QStringLiteral("/"), "PROPFIND", expect({207}), bodyOf(kListBody),
                     propfindHeaders("0"));
        if (t->transactionState() == kDMTransactionSuccessful)
            return kDMCredentialsValid;
        if (t->errorType() == kDMNetworkError)
            return kDMNetworkError;
        return statusIn(t->httpStatusCode(), {401, 403}) ? kDMCredentialsRefused : t->httpStatusCode();
    }
    Transaction servicesAvailableForAccount() override {
        return run(
            m_c, m_sync, QStringLiteral("/"), "PROPFIND",
            [](int status, const QByteArray& body, QVariant* result) {
                const auto entries = status == 207 ? ReadDavListing(body) : std::nullopt;
                if (!entries)
                    return false;
                QStringList services;
                // A root that is no collection gives an empty list and still succeeds; failure is
                // kept for a status other than 207 or an unreadable listing.
                if (!entries->empty() && entries->front().isCollection)
                    services << QString::fromLatin1(kDMiDiskService);
                *result = services;
                return true;
            },
            bodyOf(kListBody), propfindHeaders("0"));
    }
    void setIsSynchronous(bool synchronous) override { m_sync = synchronous; }
    // The session gets its own copy of the credentials and starts asynchronous, whatever mode the
    // account is in.
    std::unique_ptr<OnlineDiskSession> makeSession() override { return std::make_unique<WebDavSession>(m_c); }

private:
    Credentials m_c;
    bool m_sync = false;
};

// Tries the mail and HTTP style of date first, then ISO 8601. If neither fits, the date is invalid
// and the entry is still listed.
QDateTime readHttpDate(const QString& text) {
    QDateTime when = QDateTime::fromString(text.trimmed(), Qt::RFC2822Date);
    if (!when.isValid())
        when = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return when;
}

// Expects the reader on the start of a prop element. Each branch has to consume its child to the
// end tag, or the next readNextStartElement would go down into that child instead of on to its
// sibling.
void readProp(QXmlStreamReader& xml, DavEntry& entry) {
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (xml.namespaceUri() != QLatin1String(kDav)) {
            xml.skipCurrentElement();
        } else if (name == QLatin1String("displayname")) {
            entry.displayName = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("getlastmodified")) {
            entry.lastModified = readHttpDate(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == QLatin1String("resourcetype")) {
            while (xml.readNextStartElement()) {
                if (xml.namespaceUri() == QLatin1String(kDav) && xml.name() == QLatin1String("collection"))
                    entry.isCollection = true;
                xml.skipCurrentElement();
            }
        } else if (name == QLatin1String("quota-used-bytes") ||
                   name == QLatin1String("quota-available-bytes")) {
            const bool used = name == QLatin1String("quota-used-bytes");
            bool ok = false;
            const qint64 n =
                xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toLongLong(&ok);
            // Empty, non-numeric or negative text leaves the field unset, which quotaAttributes
            // takes as not reported.
            if (ok && n >= 0)
                (used ? entry.usedBytes : entry.availableBytes) = n;
        } else {
            xml.skipCurrentElement();
        }
    }
}

// Merges the properties of all propstat groups in one response into a single entry; a response
// without a usable href adds nothing.
void readResponse(QXmlStreamReader& xml, std::vector<DavEntry>& out) {
    DavEntry entry;
    bool found = false;
    while (xml.readNextStartElement()) {
        const bool dav = xml.namespaceUri() == QLatin1String(kDav);
        if (dav && xml.name() == QLatin1String("href")) {
            const QString href = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            entry.path = QUrl(href).path(QUrl::FullyDecoded);
            found = !entry.path.isEmpty();
        } else if (dav && xml.name() == QLatin1String("propstat")) {
            while (xml.readNextStartElement()) {
                if (xml.namespaceUri() == QLatin1String(kDav) && xml.name() == QLatin1String("prop"))
                    readProp(xml, entry);
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    if (!found)
        return;
    // Falls back to the last part of the path: "/dav/a b/" gives "a b".
    if (entry.displayName.isEmpty())
        entry.displayName = trimmedPath(entry.path).section(QLatin1Char('/'), -1);
    out.push_back(std::move(entry));
}

} // namespace

// Returns nullopt for a body that is too long, malformed or of another kind; a multistatus without
// responses gives an empty vector, so callers can tell the two apart.
std::optional<std::vector<DavEntry>> ReadDavListing(const QByteArray& bytes) {
    if (bytes.size() > kMaxDavReplyBytes)
        return std::nullopt;
    QXmlStreamReader xml(bytes);
    std::vector<DavEntry> out;
    bool root = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // A DTD can stand only before the root element, so this loop meets it before any response
        // is read, and entities declared in one are never put to use.
        if (xml.tokenType() == QXmlStreamReader::DTD || xml.tokenType() == QXmlStreamReader::EntityReference)
            return std::nullopt;
        if (xml.tokenType() != QXmlStreamReader::StartElement)
            continue;
        if (root || xml.namespaceUri() != QLatin1String(kDav) || xml.name() != QLatin1String("multistatus"))
            return std::nullopt;
        root = true;
        while (xml.readNextStartElement()) {
            if (xml.namespaceUri() == QLatin1String(kDav) && xml.name() == QLatin1String("response"))
                readResponse(xml, out);
            else
                xml.skipCurrentElement();
        }
    }
    // A body cut off in the middle ends with a reader error, so the entries read up to then are
    // discarded and not returned as a short listing.
    if (xml.hasError() || !root)
        return std::nullopt;
    return out;
}

bool IsAllowedDiskAddress(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return false;
    if (address.scheme() == QLatin1String("https"))
        return true;
    return address.scheme() == QLatin1String("http") && QHostAddress(address.host()).isLoopback();
}

// Read when a transaction starts, so a new value applies to later requests and not to running
// ones.
int& OnlineDiskTimeoutMs() {
    static int ms = 60000;
    return ms;
}

// Uses the address as given; AccountFromPreferences tests it with IsAllowedDiskAddress before
// calling.
std::unique_ptr<OnlineAccount> MakeWebDavAccount(const QUrl& address, const QString& user,
                                                 const SecretBytes& password) {
    return std::make_unique<WebDavAccount>(Credentials{address, user, password});
}

// Null means there is no usable account: no user, an address that is not allowed, or no password
// found in the keyring. Nothing is sent to the server here; validateCredentials does that.
std::unique_ptr<OnlineAccount> AccountFromPreferences(SecretStore* keyring) {
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QUrl address(defaults.stringForKey(QString::fromLatin1(kOnlineDiskAddressKey)), QUrl::StrictMode);
    const QString user = defaults.stringForKey(QString::fromLatin1(kOnlineDiskUserKey));
    if (user.isEmpty() || !IsAllowedDiskAddress(address))
        return nullptr;
    StoredSecret found;
    SecretStore& store = keyring ? *keyring : DefaultSecretStore();
    if (store.find(QString::fromLatin1(kOnlineDiskKeyringService), user, &found) != KeychainStatus::kOK)
        return nullptr;
    // The password is taken over before the text it was read into is wiped; the other order would
    // build the account from wiped text.
    const SecretBytes password(found.password);
    WipeText(found.password);
    return MakeWebDavAccount(address, user, password);
}

} // namespace helpers
