/*
 * Decides when a page of the payroll service may start a transfer, and shapes the addresses,
 * posted answer and download paths around it. The parser takes two addresses out of the page's
 * HTML, and TransferRefusal then checks them and the page against the configured service host.
 * parseUrlsFromHtml has to run before the parser's two addresses are read, because they are empty
 * until then. The other functions keep no state between calls, apart from the preference that
 * EnsureWageloopIsInHPrefs changes.
 */
#include "sdk/PayrollTransfer.h"

#include "app/document/MenuCommands.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace payrollxml {

namespace {

const char* const kTransferMarks[] = {"TFList.jsp?listName=Account", "TFList.jsp?listName=Class",
                                      "TFExport.jsp", "pdi_setup_url_transfer", "pdi_export_url_transfer"};

// Skips white space, then to just past the next occurrence of `what` (ignoring case); false when none or
// nothing was passed over.
bool skipTo(const QString& text, qsizetype& at, const QString& what) {
    // The position moves over this white space even when the search then fails.
    while (at < text.size() && text[at].isSpace())
        ++at;
    const qsizetype found = text.indexOf(what, at, Qt::CaseInsensitive);
    if (found < 0)
        return false;
    at = found + what.size();
    return true;
}

// QUrl gives an IPv6 host without its brackets, so the loopback address is compared as ::1.
bool secureOrLoopback(const QUrl& url) {
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QString host = url.host();
    return url.scheme() == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
            host == QLatin1String("::1"));
}

// Scheme, host and port must all agree. A missing port counts as the scheme's default, so an https
// address without a port equals the same one with port 443.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

// Looks for the marks anywhere in the encoded address, query included, and minds case. A match
// only recognises a transfer; whether it may run is decided by TransferRefusal.
bool IsTransferAddress(const QUrl& url) {
    const QString text = url.toString(QUrl::FullyEncoded);
    for (const char* mark : kTransferMarks)
        if (text.contains(QLatin1String(mark)))
            return true;
    return false;
}

std::optional<QString> TFWageloopHtmlParser::matchAnUrl(const QString& html, const QString& kind) {
    qsizetype at = 0;
    // Each PARAM in turn, so that the second parameter of a page is found too.
    while (skipTo(html, at, QStringLiteral("PARAM"))) {
        // The inner search moves its own position. The outer one stays just past this PARAM, so a
        // mismatch resumes at the next PARAM without skipping one.
        qsizetype step = at;
        const qsizetype tagEnd = html.indexOf(QLatin1Char('>'), at);
        // Without a NAME from here to the end of the page, no later PARAM can have one either, so
        // the search ends.
        if (!skipTo(html, step, QStringLiteral("NAME")) || !skipTo(html, step, QStringLiteral("=")))
            return std::nullopt;
        while (step < html.size() && (html[step].isSpace() || html[step] == QLatin1Char('"')))
            ++step;
        // A name found beyond this tag's closing bracket belongs to a later tag. It is left for
        // that tag's own turn.
        if (html.mid(step, kind.size()).compare(kind, Qt::CaseInsensitive) != 0 ||
            (tagEnd >= 0 && step > tagEnd))
            continue;
        step += kind.size();
        if (!skipTo(html, step, QStringLiteral("VALUE")) || !skipTo(html, step, QStringLiteral("=")) ||
            !skipTo(html, step, QStringLiteral("\"")))
            return std::nullopt;
        const qsizetype close = html.indexOf(QLatin1Char('"'), step);
        // Covers both a missing closing quote, where the index is -1, and an empty value, where it
        // equals the start.
        if (close <= step)
            return std::nullopt;
        return html.mid(step, close - step);
    }
    return std::nullopt;
}

void TFWageloopHtmlParser::parseUrlsFromHtml() {
    const auto url = [this](const char* kind) -> std::optional<QUrl> {
        const std::optional<QString> text = matchAnUrl(html_, QString::fromLatin1(kind));
        if (!text)
            return std::nullopt;
        const QUrl u(text->trimmed(), QUrl::StrictMode);
        // A relative address has no host of its own to compare with the page, so it counts as
        // missing.
        return u.isValid() && !u.isRelative() ? std::optional<QUrl>(u) : std::nullopt;
    };
    request_ = url("requestURL");
    response_ = url("responseURL");
}

QUrl ServiceBase() {
    return SecureSettingURL(QString::fromLatin1(kServiceHostKey));
}

QString LoggedAddress(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

// The checks build on each other. The page must be https or loopback and share the service's
// origin; both addresses must then share the page's origin, which gives them the same scheme and
// host without a separate test.
QString TransferRefusal(WebWindowKind kind, const QUrl& page, const std::optional<QUrl>& request,
                        const std::optional<QUrl>& response) {
    if (kind == WebWindowKind::Autonomous)
        return QStringLiteral("a transfer outside the payroll window");
    const QUrl service = ServiceBase();
    if (!service.isValid())
        return QStringLiteral("no payroll service host is set");
    if (!secureOrLoopback(page) || !sameOrigin(page, service))
        return QStringLiteral("a transfer page that is not the payroll service's over https");
    if (!request || !response)
        return QStringLiteral("a transfer page without its request and response addresses");
    if (!sameOrigin(*request, page) || !sameOrigin(*response, page))
        return QStringLiteral("request or response addresses off the page's own host");
    return {};
}

// Percent-encoding keeps the XML's own ampersands, equals signs and plus signs from being read as
// form syntax. A space becomes %20 and a plus sign %2B.
QByteArray MakePostBody(const QString& responseXml) {
    return QByteArrayLiteral("responsexml=") + QUrl::toPercentEncoding(responseXml);
}

void EnsureWageloopIsInHPrefs() {
    Prefs* prefs = PrefGetPref();
    // Any other setting is left as it is, and the preferences are written only when the value
    // really changes.
    if (prefs && prefs->payrollSetting() == 1) {
        prefs->setPayrollSetting(2);
        PrefsWriteAll(0);
    }
}

QUrl LogOutUrl(const QString& currentAddress) {
    const QUrl base = ServiceBase();
    if (!base.isValid())
        return {};
    const bool test = currentAddress.contains(base.host() + QStringLiteral("/test"));
    QUrl out = base;
    // Only the path is replaced, so scheme, host and port stay those of the configured service.
    out.setPath(test ? QStringLiteral("/test/login/logout.jsp") : QStringLiteral("/login/logout.jsp"));
    return out;
}

std::optional<QUrl> GotoAddress(const QString& typed) {
    QString text = typed.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1String("://")))
        return std::nullopt;
    const qsizetype sep = text.indexOf(QLatin1String("://"));
    if (sep < 0)
        text = QStringLiteral("http://") + text;
    else {
        // Lower-casing lets HTTPS through as well as https, while a scheme such as ftp is refused.
        const QString scheme = text.left(sep).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return std::nullopt;
    }
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty() ? std::optional<QUrl>(url) : std::nullopt;
}

std::pair<QString, QString> JavaScriptAlertTexts(const QString& message) {
    const QString text = message.isEmpty() ? QStringLiteral("(no text)") : message;
    // The two-character break comes first. Otherwise a Windows line end would match as a lone
    // carriage return and leave a line feed at the start of the rest. For three lines A, B and C
    // the result is A, and B and C with two spaces between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QRegularExpressionMatch first = lineBreak.match(text);
    if (!first.hasMatch())
        return {text, QString()};
    QString rest = text.mid(first.capturedEnd());
    rest.replace(first.captured(), QStringLiteral("  "));
    return {text.left(first.capturedStart()), rest};
}

QString LaunchTag(LaunchSender sender) {
    switch (sender) {
    case LaunchSender::Toolbar:
        return QStringLiteral("TFMACIconBar");
    case LaunchSender::HomePage:
        return QStringLiteral("TFMACSuperNav");
    case LaunchSender::PreferencesButton:
        return QStringLiteral("TFMACPreferences");
    case LaunchSender::Menu:
        // Menu shares the return after the switch, which also gives a value outside the
        // enumeration a tag.
        break;
    }
    return QStringLiteral("TFMACMenu");
}

QUrl PayrollInformationPage(LaunchSender sender) {
    return SecureSettingURL(QString::fromLatin1(kPayrollInfoKey), QStringLiteral("/mac-payroll.jsp"),
                            QStringLiteral("CID=") + LaunchTag(sender));
}

QUrl SignInPage() {
    return SecureSettingURL(QString::fromLatin1(kServiceSignInKey), QStringLiteral("/in/account/client.jsp"),
                            QStringLiteral("navclk=1"));
}

QUrl ServiceStartPage() {
    return SecureSettingURL(QString::fromLatin1(kServiceStartKey));
}

// Keeps only the last path component and then strips leading dots, so ../../.profile becomes
// profile. A name made of dots alone ends up empty and is replaced by download.
QString CleanDownloadName(const QString& suggested) {
    QString out;
    for (const QChar c : QFileInfo(suggested).fileName())
        if (c != QLatin1Char('/') && c != QLatin1Char('\\') && c.category() != QChar::Other_Control)
            out += c;
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.trimmed().isEmpty() ? QStringLiteral("download") : out.trimmed();
}

DownloadPlan PlanDownload(const QString& mimeType, const QString& suggestedName, const QString& payrollDir,
                          const QString& downloadsDir) {
    QString name = CleanDownloadName(suggestedName);
    QString extension;
    const QString type = mimeType.toLower();
    if (type == QLatin1String("application/xls") || type == QLatin1String("application/vnd.ms-excel"))
        extension = QStringLiteral("xls");
    else if (type == QLatin1String("application/pdf"))
        extension = QStringLiteral("pdf");
    DownloadPlan plan;
    QString folder = downloadsDir;
    if (!extension.isEmpty()) {
        // The ending follows the MIME type, not the suggested name: report.tmp sent as PDF becomes
        // report.pdf. Only the last suffix is dropped, so a.b.tmp becomes a.b.pdf.
        name = QFileInfo(name).completeBaseName().isEmpty() ? name : QFileInfo(name).completeBaseName();
        name += QLatin1Char('.') + extension;
        folder = payrollDir;
        plan.open = true;
    }
    const QDir dir(folder);
    QString path = dir.filePath(name);
    const QFileInfo info(name);
    // Numbering starts at 2 and goes before the last suffix: when report.pdf exists, report 2.pdf
    // is tried, then report 3.pdf.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(info.completeBaseName() + QStringLiteral(" %1").arg(n) +
                            (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix()));
    plan.path = path;
    return plan;
}

} // namespace payrollxml
