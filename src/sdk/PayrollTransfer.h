#pragma once

// The rules of the payroll web window that need no window: which addresses are transfers, the two
// addresses a transfer page names, whether a transfer may run, the posted answer, the addresses of the
// service (settings in the user defaults, never built in), the launch tags and the download rules.
//
// A transfer writes to the company and sends its chart of accounts out, so it runs only in the master
// and child payroll windows, for a page of a configured service host over https, and only when both
// addresses are https on the page's own host. Plain http is taken for a loopback host only (tests).

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace payrollxml {

// The user-defaults keys of the service's addresses.
inline constexpr char kServiceHostKey[] = "WageloopServiceHost";    // the service: transfers, log-out
inline constexpr char kServiceStartKey[] = "WageloopStartPage";     // the service's start page
inline constexpr char kServiceSignInKey[] = "WageloopSignInHost";   // the client sign-in page's host
inline constexpr char kPayrollInfoKey[] = "PayrollInformationHost"; // the maker's payroll information page

enum class WebWindowKind { Master, Child, Autonomous };

bool IsTransferAddress(const QUrl& url);

class TFWageloopHtmlParser {
public:
    explicit TFWageloopHtmlParser(QString html) : html_(std::move(html)) {}
    void parseUrlsFromHtml();
    const std::optional<QUrl>& urlForXmlRequest() const { return request_; }
    const std::optional<QUrl>& urlForXmlResponse() const { return response_; }
    // The quoted VALUE of the PARAM whose NAME is the kind, compared without case; none when missing.
    static std::optional<QString> matchAnUrl(const QString& html, const QString& kind);

private:
    QString html_;
    std::optional<QUrl> request_, response_;
};

// The configured service host's address (https, or http on loopback); invalid when unset.
QUrl ServiceBase();
// Empty when the transfer may run; otherwise why not (for the log, without the addresses' queries).
QString TransferRefusal(WebWindowKind kind, const QUrl& page, const std::optional<QUrl>& request,
                        const std::optional<QUrl>& response);
// The address without its query and fragment, for the log.
QString LoggedAddress(const QUrl& url);

// "responsexml=" and the response percent-escaped in UTF-8, "&" too.
QByteArray MakePostBody(const QString& responseXml);
// The payroll setting 1 becomes 2 after a transfer.
void EnsureWageloopIsInHPrefs();
QUrl LogOutUrl(const QString& currentAddress);

// A typed address: "http://" put in front when it has no scheme; only http and https.
std::optional<QUrl> GotoAddress(const QString& typed);
// A JavaScript alert's message: the first line, and the rest with its line breaks as two spaces.
std::pair<QString, QString> JavaScriptAlertTexts(const QString& message);

// ---- Launch
enum class LaunchSender { Toolbar, HomePage, PreferencesButton, Menu };
QString LaunchTag(LaunchSender sender);
QUrl PayrollInformationPage(LaunchSender sender);
QUrl SignInPage();
QUrl ServiceStartPage();

// ---- Downloads
// A suggested name made safe: no path separators or control characters, never empty.
QString CleanDownloadName(const QString& suggested);
// Where a download goes and whether it is opened: PDF and spreadsheets into the payroll folder (opened),
// anything else into the downloads folder (not opened); an existing file is never overwritten.
struct DownloadPlan {
    QString path;
    bool open = false;
};
DownloadPlan PlanDownload(const QString& mimeType, const QString& suggestedName, const QString& payrollDir,
                          const QString& downloadsDir);

} // namespace payrollxml
