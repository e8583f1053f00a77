#include "banking/DirectConnectController.h"

#include "banking/FIDownloadController.h"
#include "banking/FidirModel.h"
#include "banking/OBFLogger.h"
#include "banking/TFDownloadSession.h"
#include "core/base/AppServices.h"
#include "core/base/DebugLog.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>

namespace banking {
namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kAnonymous = QStringLiteral("anonymous00000000000000000000000");
const QString kInvalidOFX = QStringLiteral("Invalid OFX from your financial institution. Please contact your "
                                           "financial institution and ask them to check their formatting.");

QList<QSslCertificate>& extraCertificates() {
    static QList<QSslCertificate> certificates;
    return certificates;
}

// Lines joined, each ended by CR LF.
QString lines(std::initializer_list<QString> list) {
    QString text;
    for (const QString& line : list)
        text += line + kCRLF;
    return text;
}

bool isCardType(const QString& type) {
    return type.compare(QLatin1String("CREDIT"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("CREDITCARD"), Qt::CaseInsensitive) == 0;
}

bool sessionKeeps(std::vector<QVariantMap> (*filter)(const std::vector<QVariantMap>&), const QString& type) {
    return !filter({QVariantMap{{QStringLiteral("accountType"), type}}}).empty();
}

int& transferTimeout() {
    static int milliseconds = DirectConnectController::kTransferTimeout;
    return milliseconds;
}

bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// Reload from the network, the transfer time-out, redirects never to a less safe scheme, and the test
// hook's certificate authorities beside the system's.
QNetworkRequest networkRequest(const QUrl& address) {
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(transferTimeout());
    if (!extraCertificates().isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = tls.caCertificates();
        cas += extraCertificates();
        tls.setCaCertificates(cas);
        request.setSslConfiguration(tls);
    }
    return request;
}

bool isInstitutionID(const QString& bid) {
    return !bid.isEmpty() && bid.size() <= 32 &&
           std::all_of(bid.begin(), bid.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The institution's logo: its index file, then the picture it names, each from https only and at most
// 1 MiB. The bytes are only ever decoded as a BMP picture; what is kept is that picture encoded again, under
// the institution id. Lives until its downloads end, past the exchange that started it.
class LogoDownload : public QObject {
public:
    LogoDownload(const QString& bid, const QUrl& index) : m_bid(bid) {
        setParent(QCoreApplication::instance());
        fetch(index, [this](const QByteArray& ini) { indexArrived(ini); });
    }

private:
    void fetch(const QUrl& url, std::function<void(const QByteArray&)> next) {
        if (!isHttps(url)) {
            failed(0);
            return;
        }
        m_received.clear();
        m_reply = m_network.get(networkRequest(url));
        connect(m_reply, &QNetworkReply::readyRead, this, [this] {
            m_received += m_reply->readAll();
            if (m_received.size() > DirectConnectController::kMaximumLogoFileSize)
                m_reply->abort();
        });
        connect(m_reply, &QNetworkReply::finished, this, [this, next = std::move(next)] {
            QNetworkReply* reply = std::exchange(m_reply, nullptr);
            reply->deleteLater();
            if (reply->isOpen())
                m_received += reply->readAll();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299 ||
                m_received.size() > DirectConnectController::kMaximumLogoFileSize) {
                failed(reply->error() != QNetworkReply::NoError ? int(reply->error()) : status);
                return;
            }
            OBFLogger::sharedInstance().ConnLog(QStringLiteral("Logo download completed"));
            next(std::exchange(m_received, {}));
        });
    }

    void indexArrived(const QByteArray& ini) {
        const QUrl logo(DirectConnectController::getLogoURLFromINI(ini), QUrl::StrictMode);
        fetch(logo, [this](const QByteArray& bytes) { logoArrived(bytes); });
    }

    void logoArrived(const QByteArray& bytes) {
        const QImage image = QImage::fromData(bytes, "BMP");
        QSaveFile file(FidirModel::fiDownloadDirectory() + QLatin1Char('/') + m_bid + QStringLiteral(".bmp"));
        if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "BMP") ||
            !file.commit()) {
            failed(image.isNull() ? 16503 : int(file.error()));
            return;
        }
        if (DirectConnectController::logoSaved())
            DirectConnectController::logoSaved()(m_bid);
        deleteLater();
    }

    void failed(int code) {
        DebugPrint(QStringLiteral("Logo download failed with error %1\n").arg(code));
        OBFLogger::sharedInstance().ConnLog(QStringLiteral("Logo download failed with error %1").arg(code));
        deleteLater();
    }

    QString m_bid;
    QNetworkAccessManager m_network;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_received;
};

} // namespace

QString DirectConnectController::filePathForLogo(const QString& bid) {
    if (!isInstitutionID(bid))
        return {};
    const QString path = FidirModel::fiDownloadDirectory() + QLatin1Char('/') + bid + QStringLiteral(".bmp");
    return QFileInfo(path).isFile() ? path : QString();
}

std::function<void(const QString& bid)>& DirectConnectController::logoSaved() {
    static std::function<void(const QString&)> hook;
    return hook;
}

void DirectConnectController::fetchLogo(const OFXRecordPtr& details) {
    const QString bid = m_shared ? m_shared->bankBID : QString();
    if (!isInstitutionID(bid) || !filePathForLogo(bid).isEmpty())
        return;
    const QUrl index(details->text(QStringLiteral("FIMarketIndexFileURL")), QUrl::StrictMode);
    if (!isHttps(index))
        return;
    new LogoDownload(bid, index);
}

DirectConnectController::DirectConnectController()
    : m_appID(setting(QStringLiteral("AppID"))), m_appVer(setting(QStringLiteral("AppVer"))) {}

DirectConnectController::DirectConnectController(std::vector<AccountSettingsPtr> accounts,
                                                 TFDownloadSession* session)
    : DirectConnectController() {
    m_session = session;
    for (const AccountSettingsPtr& account : accounts) {
        if (!account)
            continue;
        m_all.push_back(account);
        const QString& type = account->accountType;
        if (session) {
            if (sessionKeeps(&TFDownloadSession::filterAccountsArrayForCreditCard, type))
                m_cards.push_back(account);
            else if (sessionKeeps(&TFDownloadSession::filterAccountsArrayForBanking, type))
                m_banking.push_back(account);
            else if (sessionKeeps(&TFDownloadSession::filterAccountsArrayForInvestments, type))
                m_investments.push_back(account);
            continue;
        }
        static const QStringList investment{"401K",  "403B", "529",    "IRA",   "KEOGH", "NORMAL",
                                            "OTHER", "SEP",  "SIMPLE", "TRUST", "UGMA"};
        if (investment.contains(type))
            m_investments.push_back(account);
        else if (type == QLatin1String("CREDITCARD"))
            m_cards.push_back(account);
        else
            m_banking.push_back(account);
    }
    if (!m_all.empty())
        m_shared = m_all.front();
}

DirectConnectController::~DirectConnectController() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void DirectConnectController::appendAccount(const AccountSettingsPtr& account, const QString& ofxType) {
    m_all.push_back(account);
    if (ofxType.compare(QLatin1String("CREDITCARD"), Qt::CaseInsensitive) == 0)
        m_cards.push_back(account);
    else if (OFXAccounts::isInvestmentAccount(ofxType))
        m_investments.push_back(account);
    else
        m_banking.push_back(account);
}

std::optional<int32_t> DirectConnectController::saveAccountSettings() {
    if (!m_session || !m_current)
        return std::nullopt;
    const auto recNum = m_session->storeAccountSettings(m_current->bankAccountNum, m_current->accountType,
                                                        m_current->bankBID, *m_current);
    if (recNum)
        m_current->recNum = *recNum;
    return recNum;
}

QString DirectConnectController::setting(const QString& key) {
    const QVariant own = AppServices::userDefault(key);
    if (own.isValid() && !own.toString().isEmpty())
        return own.toString();
    const QString text = AppServices::localizedString(key);
    return text == key ? QString() : text;
}

void DirectConnectController::setTransferTimeoutForTesting(int milliseconds) {
    transferTimeout() = milliseconds > 0 ? milliseconds : kTransferTimeout;
}

void DirectConnectController::setExtraCaCertificates(const QList<QSslCertificate>& certificates) {
    extraCertificates() = certificates;
}

// ---- Texts ----

QString DirectConnectController::reformatForSGML(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

bool DirectConnectController::isOFXDateTime(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^\d{8}(\d{4}(\d{2}(\.\d{3})?)?)?(\[[+-]?\d{1,2}(\.\d{1,2})?(:[A-Za-z]{0,9})?\])?$)"));
    return form.match(text).hasMatch();
}

QString DirectConnectController::value(const QString& text) {
    // A line break would let a value add elements of its own to the request.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        m_refused = true;
    return reformatForSGML(text);
}

QString DirectConnectController::currentDateInOFXFormat() const {
    const QDateTime utc = AppServices::now().toUTC();
    return QLocale::c().toString(utc, QStringLiteral("yyyyMMddHHmmss.zzz")) + QStringLiteral("[0:GMT]");
}

QString DirectConnectController::header(bool versioned, bool newFileUID) const {
    const bool v103 = versioned && clientUIDRequirement() == QLatin1String("Y");
    QString text = lines({QStringLiteral("OFXHEADER:100"), QStringLiteral("DATA:OFXSGML"),
                          v103 ? QStringLiteral("VERSION:103") : QStringLiteral("VERSION:102"),
                          QStringLiteral("SECURITY:NONE"), QStringLiteral("ENCODING:USASCII"),
                          QStringLiteral("CHARSET:1252"), QStringLiteral("COMPRESSION:NONE"),
                          QStringLiteral("OLDFILEUID:NONE")});
    text += newFileUID ? QStringLiteral("NEWFILEUID:") + TFDownloadSession::getNewUUID()
                       : QStringLiteral("NEWFILEUID:NONE");
    return text;
}

QString DirectConnectController::clientUIDRequirement() const {
    if (!m_profile)
        return {};
    const OFXRecordPtr info = m_profile->mySignOnInfoProfile();
    return info ? info->text(QStringLiteral("clientUIDReq")) : QString();
}

void DirectConnectController::getSharedClientUID() {
    if (!m_shared || clientUIDRequirement() != QLatin1String("Y") || !m_shared->clientUID.isEmpty())
        return;
    QString uid = m_session ? m_session->clientUID() : QString();
    if (uid.isEmpty()) {
        uid = TFDownloadSession::getNewUUID();
        if (m_session)
            m_session->storeClientUID(uid);
    }
    m_shared->clientUID = uid;
}

QString DirectConnectController::signonString(bool credentials) {
    if (!m_shared)
        return {};
    getSharedClientUID();
    QString text = kCRLF;
    text +=
        lines({QString(), QStringLiteral("<OFX>"), QStringLiteral("<SIGNONMSGSRQV1>"),
               QStringLiteral("<SONRQ>"), QStringLiteral("<DTCLIENT>") + currentDateInOFXFormat(),
               QStringLiteral("<USERID>") + (credentials ? value(m_shared->accountUserID) : kAnonymous),
               QStringLiteral("<USERPASS>") + (credentials ? value(m_shared->accountUserPass) : kAnonymous),
               QStringLiteral("<GENUSERKEY>N"), QStringLiteral("<LANGUAGE>ENG"), QStringLiteral("<FI>"),
               QStringLiteral("<ORG>") + value(m_shared->bankOrg),
               QStringLiteral("<FID>") + value(m_shared->bankFID), QStringLiteral("</FI>"),
               QStringLiteral("<APPID>") + value(m_appID), QStringLiteral("<APPVER>") + value(m_appVer)});
    if (!m_shared->clientUID.isEmpty())
        text += QStringLiteral("<CLIENTUID>") + value(m_shared->clientUID) + kCRLF;
    text += QStringLiteral("</SONRQ>") + kCRLF;
    if (m_passwordNeedsChanging) {
        text += passwordChangeString();
        m_passwordNeedsChanging = false;
        m_passwordChangeSent = true;
    }
    text += QStringLiteral("</SIGNONMSGSRQV1>") + kCRLF;
    if (!m_newPassword.isEmpty())
        m_shared->accountUserPass = m_newPassword;
    return text;
}

QString DirectConnectController::passwordChangeString() {
    return lines({QStringLiteral("<PINCHTRNRQ>"),
                  QStringLiteral("<TRNUID>") + TFDownloadSession::getNewUUID(), QStringLiteral("<PINCHRQ>"),
                  QStringLiteral("<USERID>") + value(m_shared->accountUserID),
                  QStringLiteral("<NEWUSERPASS>") + value(m_newPassword), QStringLiteral("</PINCHRQ>"),
                  QStringLiteral("</PINCHTRNRQ>")});
}

QString DirectConnectController::brandSignonString() const {
    return kCRLF + lines({QString(), QStringLiteral("<OFX>"), QStringLiteral("<SIGNONMSGSRQV1>"),
                          QStringLiteral("<SONRQ>"), QStringLiteral("<DTCLIENT>") + currentDateInOFXFormat(),
                          QStringLiteral("<USERID>") + kAnonymous, QStringLiteral("<USERPASS>") + kAnonymous,
                          QStringLiteral("<GENUSERKEY>N"), QStringLiteral("<LANGUAGE>ENG"),
                          QStringLiteral("<APPID>") + reformatForSGML(m_appID),
                          QStringLiteral("<APPVER>") + reformatForSGML(m_appVer), QStringLiteral("</SONRQ>"),
                          QStringLiteral("</SIGNONMSGSRQV1>")});
}

QString DirectConnectController::brandingRequestText(const QString& bid) {
    m_refused = false;
    return header(false, false) + brandSignonString() +
           lines({QStringLiteral("<NRVN.BRANDMSGSRQV1>"), QStringLiteral("<NRVN.BRANDTRNRQ>"),
                  QStringLiteral("<TRNUID>") + TFDownloadSession::getNewUUID(),
                  QStringLiteral("<NRVN.BRANDRQ>"), QStringLiteral("<NRVN.SW>"),
                  QStringLiteral("<NRVN.SWPRODCD>") + value(m_appID),
                  QStringLiteral("<NRVN.SWVER>") + value(m_appVer), QStringLiteral("<NRVN.SWOSCD>W"),
                  QStringLiteral("</NRVN.SW><NRVN.SELECTBYBID>"), QStringLiteral("<NRVN.BIDINFO>"),
                  QStringLiteral("<%1>").arg(TFDownloadSession::BIDTagUsedForBrandingRequest()) + value(bid),
                  QStringLiteral("<NRVN.DATEUPDATE>19900101"), QStringLiteral("</NRVN.BIDINFO>"),
                  QStringLiteral("</NRVN.SELECTBYBID>"), QStringLiteral("</NRVN.BRANDRQ>"),
                  QStringLiteral("</NRVN.BRANDTRNRQ>"), QStringLiteral("</NRVN.BRANDMSGSRQV1>"),
                  QStringLiteral("</OFX>")});
}

QString DirectConnectController::profileRequestText() {
    m_refused = false;
    return header(false, false) + signonString(false) +
           lines({QStringLiteral("<PROFMSGSRQV1>"), QStringLiteral("<PROFTRNRQ>"),
                  QStringLiteral("<TRNUID>") + TFDownloadSession::getNewUUID(), QStringLiteral("<PROFRQ>"),
                  QStringLiteral("<CLIENTROUTING>MSGSET"), QStringLiteral("<DTPROFUP>19900101"),
                  QStringLiteral("</PROFRQ>"), QStringLiteral("</PROFTRNRQ> "),
                  QStringLiteral("</PROFMSGSRQV1>"), QStringLiteral("</OFX>")});
}

QString DirectConnectController::accountInfoRequestText() {
    m_refused = false;
    const OFXRecordPtr info = m_profile ? m_profile->mySignOnInfoProfile() : nullptr;
    if (info && info->text(QStringLiteral("changePinFirst")) == QLatin1String("Y") &&
        !m_newPassword.isEmpty())
        m_passwordNeedsChanging = true;
    QString text = header(true, false);
    text += signonString(true);
    return text + lines({QStringLiteral("<SIGNUPMSGSRQV1>"), QStringLiteral("<ACCTINFOTRNRQ>"),
                         QStringLiteral("<TRNUID>") + TFDownloadSession::getNewUUID(),
                         QStringLiteral("<ACCTINFORQ>"), QStringLiteral("<DTACCTUP>19900101"),
                         QStringLiteral("</ACCTINFORQ>"), QStringLiteral("</ACCTINFOTRNRQ> "),
                         QStringLiteral("</SIGNUPMSGSRQV1>"), QStringLiteral("</OFX>")});
}

QString DirectConnectController::passwordChangeRequestText() {
    m_refused = false;
    m_passwordNeedsChanging = true;
    QString text = header(false, false);
    text += signonString(true);
    return text + QStringLiteral("</OFX>") + kCRLF;
}

QString DirectConnectController::startDateLine(const FIAccountSettings& account) const {
    if (!account.myLastConnectDate.isValid())
        return {};
    const QString date =
        QLocale::c().toString(account.myLastConnectDate.toUTC(), QStringLiteral("yyyyMMddHHmmss"));
    if (!isOFXDateTime(date)) {
        OBFLogger::sharedInstance().ConnLog(QStringLiteral("Start date left out: not an OFX date"));
        return {};
    }
    return QStringLiteral("<DTSTART>") + date + kCRLF;
}

QString DirectConnectController::statementRequest(FIAccountSettings& account) {
    account.requestTRNUID = TFDownloadSession::getNewUUID();
    return lines({QStringLiteral("<STMTTRNRQ>"), QStringLiteral("<TRNUID>") + account.requestTRNUID,
                  QStringLiteral("<STMTRQ>"), QStringLiteral("<BANKACCTFROM>"),
                  QStringLiteral("<BANKID>") + value(account.bankRouting),
                  QStringLiteral("<ACCTID>") + value(account.bankAccountNum),
                  QStringLiteral("<ACCTTYPE>") + value(account.accountType.toUpper()),
                  QStringLiteral("</BANKACCTFROM>"), QStringLiteral("<INCTRAN>")}) +
           startDateLine(account) +
           lines({QStringLiteral("<INCLUDE>Y"), QStringLiteral("</INCTRAN>"), QStringLiteral("</STMTRQ>"),
                  QStringLiteral("</STMTTRNRQ>")});
}

QString DirectConnectController::ccStatementRequest(FIAccountSettings& account) {
    account.requestTRNUID = TFDownloadSession::getNewUUID();
    return lines({QStringLiteral("<CCSTMTTRNRQ>"), QStringLiteral("<TRNUID>") + account.requestTRNUID,
                  QStringLiteral("<CCSTMTRQ>"), QStringLiteral("<CCACCTFROM>"),
                  QStringLiteral("<ACCTID>") + value(account.bankAccountNum), QStringLiteral("</CCACCTFROM>"),
                  QStringLiteral("<INCTRAN>")}) +
           startDateLine(account) +
           lines({QStringLiteral("<INCLUDE>Y"), QStringLiteral("</INCTRAN>"), QStringLiteral("</CCSTMTRQ>"),
                  QStringLiteral("</CCSTMTTRNRQ>")});
}

QString DirectConnectController::investmentStatementRequest(FIAccountSettings& account) {
    account.requestTRNUID = TFDownloadSession::getNewUUID();
    QString broker = account.bankRouting;
    if (broker.isEmpty() && m_profile)
        broker = m_profile->text(QStringLiteral("myBrokerID"));
    // The session treats no account type as a 401(k) one.
    return lines({QStringLiteral("<INVSTMTTRNRQ>"), QStringLiteral("<TRNUID>") + account.requestTRNUID,
                  QStringLiteral("<INVSTMTRQ>"), QStringLiteral("<INVACCTFROM>"),
                  QStringLiteral("<BROKERID>") + value(broker),
                  QStringLiteral("<ACCTID>") + value(account.bankAccountNum),
                  QStringLiteral("</INVACCTFROM>"), QStringLiteral("<INCTRAN>")}) +
           startDateLine(account) +
           lines({QStringLiteral("<INCLUDE>Y"), QStringLiteral("</INCTRAN>"), QStringLiteral("<INCOO>N"),
                  QStringLiteral("<INCPOS>"), QStringLiteral("<INCLUDE>Y"), QStringLiteral("</INCPOS>"),
                  QStringLiteral("<INCBAL>Y"), QStringLiteral("</INVSTMTRQ>"),
                  QStringLiteral("</INVSTMTTRNRQ>")});
}

QString DirectConnectController::statementRequestText() {
    m_refused = false;
    QString text = header(true, true);
    text += signonString(true);
    struct Set {
        const std::vector<AccountSettingsPtr>& accounts;
        const char* tag;
        QString (DirectConnectController::*request)(FIAccountSettings&);
    };
    for (const Set& set :
         {Set{m_banking, "BANKMSGSRQV1", &DirectConnectController::statementRequest},
          Set{m_cards, "CREDITCARDMSGSRQV1", &DirectConnectController::ccStatementRequest},
          Set{m_investments, "INVSTMTMSGSRQV1", &DirectConnectController::investmentStatementRequest}}) {
        if (set.accounts.empty())
            continue;
        text += QStringLiteral("<%1>").arg(QLatin1String(set.tag)) + kCRLF;
        for (const AccountSettingsPtr& account : set.accounts)
            text += (this->*set.request)(*account);
        text += QStringLiteral("</%1>").arg(QLatin1String(set.tag)) + kCRLF;
        m_current = set.accounts.back();
    }
    return text + QStringLiteral("</OFX>") + kCRLF;
}

QString DirectConnectController::oneStatementRequestText() {
    m_refused = false;
    QString text = header(true, true);
    text += signonString(true);
    if (m_current) {
        const QString& type = m_current->accountType;
        if (isCardType(type))
            text += lines({QStringLiteral("<CREDITCARDMSGSRQV1>")}) + ccStatementRequest(*m_current) +
                    lines({QStringLiteral("</CREDITCARDMSGSRQV1>")});
        else if (OFXAccounts::isInvestmentAccount(type))
            text += lines({QStringLiteral("<INVSTMTMSGSRQV1>")}) + investmentStatementRequest(*m_current) +
                    lines({QStringLiteral("</INVSTMTMSGSRQV1>")});
        else
            text += lines({QStringLiteral("<BANKMSGSRQV1>")}) + statementRequest(*m_current) +
                    lines({QStringLiteral("</BANKMSGSRQV1>")});
    }
    return text + QStringLiteral("</OFX>") + kCRLF;
}

// ---- Operations ----

void DirectConnectController::begin(int kind, Callback callBack) {
    m_passwordChangeConfirmed = false;
    m_passwordChangeSent = false;
    m_callback = std::move(callBack);
    m_kind = kind;
}

void DirectConnectController::send(const QString& url, const QString& text) {
    QString address = url;
    if (m_kind != Branding)
        address.replace(QLatin1String("zXzAmPzXz"), QLatin1String("&"));
    if (m_refused) {
        m_refused = false;
        refuse(QStringLiteral("A value of the request holds a line break."));
        return;
    }
    startDownload(address, text, m_kind);
}

void DirectConnectController::refuse(const QString& why) {
    OBFLogger::sharedInstance().ConnLog(QStringLiteral("Request refused: ") + why);
    m_lastError = DCError{2000, QStringLiteral("ERROR"), why};
    cleanUpConnection();
}

void DirectConnectController::downloadBrandingInfo(const QString& bid, Callback callBack) {
    begin(Branding, std::move(callBack));
    if (bid.isEmpty()) {
        // The caller waits for its callback; answer at once.
        m_lastError = DCError{2000, QStringLiteral("ERROR"), std::nullopt};
        cleanUpConnection();
        return;
    }
    clearErrors();
    send(setting(QStringLiteral("BrandingURL")), brandingRequestText(bid));
}

void DirectConnectController::downloadProfileInfo(Callback callBack) {
    begin(Profile, std::move(callBack));
    const QString text = profileRequestText();
    QString url;
    if (m_brandDetails) {
        url = m_brandDetails->text(QStringLiteral("specialFIProfileURL"));
        if (url.isEmpty())
            url = m_brandDetails->text(QStringLiteral("FIProfileURL"));
    }
    send(url, text);
}

void DirectConnectController::downloadAccountInfo(Callback callBack) {
    begin(AccountInfo, std::move(callBack));
    const QString text = accountInfoRequestText();
    send(m_loginURL, text);
}

void DirectConnectController::changePassword(Callback callBack) {
    begin(PasswordChange, std::move(callBack));
    const QString text = passwordChangeRequestText();
    send(m_loginURL, text);
}

void DirectConnectController::downloadStatement(Callback callBack) {
    begin(Statements, std::move(callBack));
    const QString text = statementRequestText();
    if (m_loginURL.isEmpty() && m_shared)
        m_loginURL = m_shared->bankDCURL;
    send(m_loginURL, text);
}

void DirectConnectController::downloadOneStatement(Callback callBack) {
    begin(Statements, std::move(callBack));
    const QString text = oneStatementRequestText();
    if (m_loginURL.isEmpty() && m_current)
        m_loginURL = m_current->bankDCURL;
    send(m_loginURL, text);
}

void DirectConnectController::showUnableToDownloadStatementError() {
    if (m_canDisplayErrors)
        FIDownloadController::sharedInstance().showUnableToDownloadFiDirError();
}

// ---- The exchange ----

void DirectConnectController::startDownload(const QString& url, const QString& body, int kind) {
    const QUrl address(url, QUrl::StrictMode);
    if (m_reply || url.isEmpty()) {
        showUnableToDownloadStatementError();
        cleanUpConnection();
        return;
    }
    if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
        OBFLogger::sharedInstance().ConnLog(QStringLiteral("Not an https address; nothing sent"));
        showUnableToDownloadStatementError();
        cleanUpConnection();
        return;
    }
    auto encoder = QStringEncoder(QStringEncoder::Latin1);
    const QByteArray bytes = encoder.encode(body);
    if (encoder.hasError()) {
        refuse(QStringLiteral("The request holds characters that cannot be sent."));
        return;
    }
    OBFLogger& log = OBFLogger::sharedInstance();
    log.ConnLog(QStringLiteral("Starting connection to %1").arg(address.toDisplayString(QUrl::RemoveQuery)));
    m_received.clear();
    m_tooLarge = false;
    QNetworkRequest request = networkRequest(address);
    request.setRawHeader("User-Agent", "InetClntApp/3.0");
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Connection", "Keep-Alive");
    request.setRawHeader(
        "Date", QLocale::c()
                        .toString(AppServices::now().toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
                        .toLatin1() +
                    " GMT");
    request.setRawHeader("Content-Type", "application/x-ofx");
    request.setRawHeader("Content-Length", QByteArray::number(bytes.size()));
    log.DCLog(QStringLiteral("\tFull request body string:\n%1").arg(body));
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        connect(m_network.get(), &QNetworkAccessManager::authenticationRequired, this,
                [this](QNetworkReply* reply, QAuthenticator*) {
                    if (reply != m_reply)
                        return;
                    // No credential is offered: the server's 401 ends the exchange.
                    m_received.clear();
                    OBFLogger::sharedInstance().ConnLog(QStringLiteral("Got an authentication challenge"));
                });
    }
    m_kind = kind;
    m_reply = m_network->post(request, bytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &DirectConnectController::collect);
    connect(m_reply, &QNetworkReply::finished, this, &DirectConnectController::replyFinished);
}

void DirectConnectController::collect() {
    if (!m_reply)
        return;
    m_received += m_reply->readAll();
    if (m_received.size() > kMaximumReplySize) {
        m_tooLarge = true;
        m_received.clear();
        m_reply->abort();
    }
}

void DirectConnectController::replyFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    reply->disconnect(this);
    if (!m_tooLarge && reply->isOpen())
        m_received += reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    m_lastStatus = status.isValid() ? status.toInt() : -1;
    if (m_tooLarge) {
        m_lastError = DCError{0, QStringLiteral("Error"), kInvalidOFX};
        OBFLogger::sharedInstance().ConnLog(QStringLiteral("Reply refused: larger than 32 MiB"));
        cleanUpConnection();
        return;
    }
    if (!status.isValid() && reply->error() != QNetworkReply::NoError) {
        OBFLogger::sharedInstance().ConnLog(
            QStringLiteral("\tGot an error, description:\n%1").arg(reply->errorString()));
        m_lastError = DCError{int(reply->error()), {}, std::nullopt, false};
        cleanUpConnection();
        return;
    }
    const QByteArray bytes = std::exchange(m_received, {});
    finishWithReply(bytes, m_lastStatus, m_kind);
}

void DirectConnectController::finishWithReply(const QByteArray& bytes, int httpStatus, int kind) {
    m_kind = kind;
    OBFLogger& log = OBFLogger::sharedInstance();
    log.ConnLog(QStringLiteral("ConnectionFinished"));
    const QString text = OFXRootController::decodeText(bytes);
    if (httpStatus >= 400 && httpStatus <= 599) {
        log.ConnLog(QStringLiteral("HTML error %1 from server").arg(httpStatus));
        m_lastError = DCError{httpStatus, QStringLiteral("ERROR"), std::nullopt};
        cleanUpConnection();
        return;
    }
    if (!text.contains(QLatin1String("OFXHEADER"))) {
        log.ConnLog(QStringLiteral("HTML error from server"));
        m_lastError = DCError{16503, QStringLiteral("ERROR"), std::nullopt};
        cleanUpConnection();
        return;
    }
    log.DCLog(QStringLiteral("\tFull downloaded string:\n%1").arg(text));
    OFXRootController reply;
    {
        // A private folder of this run; the file goes with it as soon as it has been read.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tf-dc-XXXXXX"));
        QFile file(folder.filePath(QStringLiteral("DirectConnectFile")));
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(text.toUtf8()) < 0 || !file.flush()) {
            cleanUpConnection();
            return;
        }
        file.close();
        reply.openOFXFile(file.fileName(), true);
    }
    if (!reply.isOfxRootValid()) {
        m_lastError = DCError{reply.statusResult(), QStringLiteral("Error"), kInvalidOFX};
        cleanUpConnection();
        return;
    }
    if (reply.statusResult() != 0) {
        const QString severity = reply.statusSeverity();
        if (severity.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0 ||
            severity.compare(QLatin1String("INFO"), Qt::CaseInsensitive) == 0)
            recordIfNone(reply.statusResult(), severity, reply.statusMessage());
    }
    runCompletion(reply);
    cleanUpConnection();
}

void DirectConnectController::cleanUpConnection() {
    m_kind = Idle;
    m_received.clear();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (Callback callback = std::exchange(m_callback, {}))
        callback();
}

void DirectConnectController::cancelDownload() {
    cleanUpConnection();
}

bool DirectConnectController::lastErrorIsBadPassword() const {
    return m_lastError && m_lastError->machDomain && m_lastError->code == 15500 &&
           m_lastError->severity.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0;
}

void DirectConnectController::recordIfNone(int code, const QString& severity,
                                           const std::optional<QString>& message) {
    if (!m_lastError)
        m_lastError = DCError{code, severity, message};
}

QString DirectConnectController::getLogoURLFromINI(const QByteArray& ini) {
    if (ini.size() > kMaximumLogoFileSize)
        return {};
    const qsizetype section = ini.indexOf("[ID_REGLOGO]");
    if (section < 0)
        return {};
    const qsizetype key = ini.indexOf("URL=", section + 12);
    if (key < 0)
        return {};
    qsizetype end = ini.indexOf('\n', key + 4);
    if (end < 0)
        end = ini.size();
    const QString address = QString::fromLatin1(ini.mid(key + 4, end - key - 4)).trimmed();
    return isHttps(QUrl(address, QUrl::StrictMode)) ? address : QString();
}

// ---- Completion steps ----

void DirectConnectController::runCompletion(const OFXRootController& reply) {
    switch (m_kind) {
    case Branding:
        brandingCompleted(reply);
        break;
    case Profile:
        profileCompleted(reply);
        break;
    case AccountInfo:
        accountInfoCompleted(reply);
        break;
    case Statements:
        statementDownloaded(reply);
        break;
    case PasswordChange:
        passwordChangeCompleted(reply);
        break;
    default:
        break;
    }
    // A change that rode along another request's sign-on counts by the same rule.
    if (m_passwordChangeSent && m_kind != PasswordChange)
        passwordChangeCompleted(reply);
}

void DirectConnectController::brandingCompleted(const OFXRootController& reply) {
    OBFLogger::sharedInstance().ConnLog(QStringLiteral("Branding completed"));
    const auto& brands = reply.brands();
    OFXRecordPtr details = brands.empty() || !brands.front() ? nullptr : brands.front()->brandDetails();
    if (!details || details->text(QStringLiteral("status")) != QLatin1String("ACTIVE")) {
        recordIfNone(2018, QStringLiteral("ERROR"),
                     QStringLiteral("This FI is inactive, we cannot connect."));
        return;
    }
    m_brandDetails = details;
    if (const OFXRecordPtr fi = details->record(QStringLiteral("fi")); fi && m_shared) {
        if (!fi->text(QStringLiteral("FID")).isEmpty())
            m_shared->bankFID = fi->text(QStringLiteral("FID"));
        if (!fi->text(QStringLiteral("FIOrg")).isEmpty())
            m_shared->bankOrg = fi->text(QStringLiteral("FIOrg"));
    }
    fetchLogo(details);
}

void DirectConnectController::profileCompleted(const OFXRootController& reply) {
    OBFLogger::sharedInstance().ConnLog(QStringLiteral("Profile completed"));
    m_profile = reply.profile();
    const OFXRecordPtr signOn = m_profile ? m_profile->mySignOnProfile() : nullptr;
    m_loginURL = signOn ? signOn->text(QStringLiteral("url")) : QString();
    if (m_shared)
        m_shared->bankDCURL = m_loginURL;
    if (m_loginURL.isEmpty())
        recordIfNone(2000, QStringLiteral("ERROR"),
                     QStringLiteral("Could not retrieve a profile from the bank"));
}

void DirectConnectController::passwordChangeCompleted(const OFXRootController& reply) {
    // Done only when the bank says so: a missing or refused change leaves the old password in place.
    const OFXRoot& root = *reply.root();
    const QString code = root.pinChangeStatusCode.trimmed();
    m_passwordChangeConfirmed = reply.statusResult() == 0 && code == QLatin1String("0");
    if (!code.isEmpty() && code != QLatin1String("0"))
        recordIfNone(
            code.toInt(), root.pinChangeSeverity.isEmpty() ? QStringLiteral("ERROR") : root.pinChangeSeverity,
            root.pinChangeMessage.isEmpty() ? std::nullopt : std::optional<QString>(root.pinChangeMessage));
}

void DirectConnectController::accountInfoCompleted(const OFXRootController& reply) {
    OBFLogger::sharedInstance().ConnLog(QStringLiteral("Account Info completed"));
    m_accountsList.clear();
    for (const OFXAccountsPtr& account : reply.accounts())
        if (account && account->supportXDL != QLatin1String("N"))
            m_accountsList.push_back(account);
}

void DirectConnectController::statementDownloaded(const OFXRootController& constReply) {
    OFXRootController& reply = const_cast<OFXRootController&>(constReply);
    if (!m_shared)
        return;
    reply.setBID(m_shared->bankBID);
    const QString end = reply.statementEndDateString();
    if (!end.isEmpty() && isOFXDateTime(end)) {
        const QDate day = OFXRoot::ofxDateTypeToCalendarDate(end);
        if (day.isValid())
            m_shared->myLastConnectDate = QDateTime(day, QTime(0, 0), Qt::UTC);
    }
    if (!m_session)
        return;
    if (m_current) {
        if (const auto rec = m_session->storeAccountSettings(
                m_current->bankAccountNum, m_current->accountType, m_current->bankBID, *m_current))
            m_current->recNum = *rec;
    }
    reply.setOnlineSessionObject(m_session);
    m_lastImportCount = reply.store();
    m_tfoRoot = reply;
    m_tfoRoot.setOnlineSessionObject(nullptr);
}

} // namespace banking
