// The payroll window's rules that need no window: transfer addresses, the two addresses of a transfer
// page, when a transfer may run, the posted body, typed addresses, alert texts, launch tags and downloads.

#include "sdk/PayrollTransfer.h"
#include "core/base/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace payrollxml;

namespace {

// Gives each test its own defaults file in a temporary directory and a configured service host, so
// keys set by one test do not reach the next.
class PayrollTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The storage file is switched before the host is set; the other way round, the host would
        // be written to whatever storage was in use before.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath(QStringLiteral("defaults.ini")));
        set(kServiceHostKey, "https://payroll.example.test");
    }
    // Runs before the member dir is destroyed, so the shared defaults no longer point at a file in
    // a directory about to be removed.
    void TearDown() override { UserDefaults::standardUserDefaults().setStorageFile(QString()); }
    static void set(const char* key, const char* value) {
        UserDefaults::standardUserDefaults().setObject(QString::fromLatin1(key), QString::fromLatin1(value));
    }
    QTemporaryDir dir;
};

QUrl u(const char* text) {
    return QUrl(QString::fromLatin1(text));
}

} // namespace

// TFList.jsp counts only with certain list names: Account and Class pass, Vendor does not.
// TFExport.jsp needs no query, and the pdi_export_url_transfer parameter marks a page of another
// name. The folder in front of the page name makes no difference.
TEST_F(PayrollTransfer, TransferAddresses) {
    EXPECT_TRUE(IsTransferAddress(u("https://payroll.example.test/a/TFList.jsp?listName=Account&x=1")));
    EXPECT_TRUE(IsTransferAddress(u("https://payroll.example.test/TFList.jsp?listName=Class")));
    EXPECT_TRUE(IsTransferAddress(u("https://payroll.example.test/TFExport.jsp")));
    EXPECT_TRUE(IsTransferAddress(u("https://payroll.example.test/x?pdi_export_url_transfer=1")));
    EXPECT_FALSE(IsTransferAddress(u("https://payroll.example.test/TFList.jsp?listName=Vendor")));
    EXPECT_FALSE(IsTransferAddress(u("https://payroll.example.test/home.jsp")));
}

TEST_F(PayrollTransfer, TheTwoAddressesOfAPage) {
    // Parameters are recognised by name whatever their order, letter case or spacing around the
    // equals sign. An empty or relative value counts as no address, so a caller never receives a
    // URL without a host.
    const struct {
        const char* what;
        const char* html;
        const char* request; // null: none
        const char* response;
    } cases[] = {
        {"request first",
         "<applet><PARAM NAME=\"requestURL\" VALUE=\"https://h.test/req\"><PARAM NAME=\"responseURL\" "
         "VALUE=\"https://h.test/post\"></applet>",
         "https://h.test/req", "https://h.test/post"},
        {"response first, lower case, spaces",
         "<param name = responseURL value = \"https://h.test/post\" >\n<param  name=requesturl  "
         "value=\"https://h.test/req\">",
         "https://h.test/req", "https://h.test/post"},
        {"only the request", "<PARAM NAME=\"requestURL\" VALUE=\"https://h.test/req\">", "https://h.test/req",
         nullptr},
        {"an empty value", "<PARAM NAME=\"requestURL\" VALUE=\"\">", nullptr, nullptr},
        {"a relative value", "<PARAM NAME=\"requestURL\" VALUE=\"/req\">", nullptr, nullptr},
        {"no parameters", "<html>nothing</html>", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        TFWageloopHtmlParser parser(QString::fromLatin1(c.html));
        // The two addresses are read only after this call, which does the scanning. A null in the
        // table becomes nullopt, so a missing address is told apart from an empty URL.
        parser.parseUrlsFromHtml();
        EXPECT_EQ(parser.urlForXmlRequest(), c.request ? std::optional<QUrl>(u(c.request)) : std::nullopt)
            << c.what;
        EXPECT_EQ(parser.urlForXmlResponse(), c.response ? std::optional<QUrl>(u(c.response)) : std::nullopt)
            << c.what;
    }
}

TEST_F(PayrollTransfer, TransfersRunOnlyOnTheServiceOverHttpsInPayrollWindows) {
    const QUrl page = u("https://payroll.example.test/TFExport.jsp");
    const QUrl req = u("https://payroll.example.test/req.xml");
    const QUrl post = u("https://payroll.example.test/post.jsp?id=3");
    // The refused rows each change one thing from the first row, so each shows a single rule.
    // Page, request and response must all match the configured service in scheme, host and port:
    // 8443 is refused although the host is right. A page with no response address is refused too.
    const struct {
        const char* what;
        WebWindowKind kind;
        QUrl page;
        std::optional<QUrl> request, response;
        bool allowed;
    } cases[] = {
        {"master on the service", WebWindowKind::Master, page, req, post, true},
        {"child on the service", WebWindowKind::Child, page, req, post, true},
        {"autonomous window", WebWindowKind::Autonomous, page, req, post, false},
        {"a foreign host's page", WebWindowKind::Master, u("https://evil.test/TFExport.jsp"), req, post,
         false},
        {"the service over http", WebWindowKind::Master, u("http://payroll.example.test/TFExport.jsp"), req,
         post, false},
        {"posting to another host", WebWindowKind::Master, page, req, u("https://evil.test/post"), false},
        {"reading from http", WebWindowKind::Master, page, u("http://payroll.example.test/req.xml"), post,
         false},
        {"another port", WebWindowKind::Master, page, req, u("https://payroll.example.test:8443/post"),
         false},
        {"no response address", WebWindowKind::Master, page, req, std::nullopt, false},
    };
    // TransferRefusal returns the reason as text, so an empty string means that the transfer may
    // run.
    for (const auto& c : cases)
        EXPECT_EQ(TransferRefusal(c.kind, c.page, c.request, c.response).isEmpty(), c.allowed) << c.what;
    // Without a configured host nothing transfers; plain http is taken on loopback only.
    set(kServiceHostKey, "");
    EXPECT_FALSE(TransferRefusal(WebWindowKind::Master, page, req, post).isEmpty());
    set(kServiceHostKey, "http://payroll.example.test");
    // The addresses are the ones allowed above; only the configured host has changed to plain http
    // on a name that is not loopback.
    EXPECT_FALSE(TransferRefusal(WebWindowKind::Master, page, req, post).isEmpty());
    set(kServiceHostKey, "http://127.0.0.1:8080");
    // All three addresses share the loopback host and port 8080 with the setting, so the
    // same-service rule still holds over http.
    EXPECT_TRUE(TransferRefusal(WebWindowKind::Master, u("http://127.0.0.1:8080/TFExport.jsp"),
                                u("http://127.0.0.1:8080/r"), u("http://127.0.0.1:8080/p"))
                    .isEmpty());
    // The log names the address without its query.
    EXPECT_EQ(LoggedAddress(post), QStringLiteral("https://payroll.example.test/post.jsp"));
}

TEST_F(PayrollTransfer, PostBodyLogOutAndLaunchAddresses) {
    // The XML is percent-encoded as the value of one form field. The ampersand becomes %26, so it
    // cannot start a second field, and a space becomes %20 rather than a plus sign.
    EXPECT_EQ(MakePostBody(QStringLiteral("<a b=\"1\">&amp; x</a>")),
              QByteArray("responsexml=%3Ca%20b%3D%221%22%3E%26amp%3B%20x%3C%2Fa%3E"));
    // The last part of the home address is replaced by login/logout.jsp and the folder before it
    // is kept: /test/home.jsp gives /test/login/logout.jsp, and /home.jsp gives /login/logout.jsp.
    EXPECT_EQ(LogOutUrl(QStringLiteral("https://payroll.example.test/test/home.jsp")),
              u("https://payroll.example.test/test/login/logout.jsp"));
    EXPECT_EQ(LogOutUrl(QStringLiteral("https://payroll.example.test/home.jsp")),
              u("https://payroll.example.test/login/logout.jsp"));
    set(kPayrollInfoKey, "info.example.test");
    // A setting holding just a host name is completed with https, the page path and the tag of the
    // place the user started from.
    EXPECT_EQ(PayrollInformationPage(LaunchSender::Menu),
              u("https://info.example.test/mac-payroll.jsp?CID=TFMACMenu"));
    EXPECT_EQ(LaunchTag(LaunchSender::Toolbar), QStringLiteral("TFMACIconBar"));
    EXPECT_EQ(LaunchTag(LaunchSender::HomePage), QStringLiteral("TFMACSuperNav"));
    EXPECT_EQ(LaunchTag(LaunchSender::PreferencesButton), QStringLiteral("TFMACPreferences"));
    // A plain-http information page is not taken.
    set(kPayrollInfoKey, "http://info.example.test");
    // Refusal shows as an invalid QUrl, so callers have to test isValid() before loading the page.
    EXPECT_FALSE(PayrollInformationPage(LaunchSender::Menu).isValid());
    set(kServiceSignInKey, "signin.example.test");
    EXPECT_EQ(SignInPage(), u("https://signin.example.test/in/account/client.jsp?navclk=1"));
}

TEST_F(PayrollTransfer, TypedAddressesAndAlertTexts) {
    // Text without a scheme gets http in front, and an upper-case scheme is accepted and
    // lower-cased. Other schemes such as ftp and file are refused, as are an empty entry and one
    // with nothing before the colon.
    const struct {
        const char* typed;
        const char* loaded; // null: refused
    } addresses[] = {
        {"payroll.example.test/home", "http://payroll.example.test/home"},
        {"HTTPS://payroll.example.test/", "https://payroll.example.test/"},
        {"ftp://payroll.example.test/", nullptr},
        {"file:///etc/passwd", nullptr},
        {"://x", nullptr},
        {"", nullptr},
    };
    for (const auto& a : addresses) {
        const std::optional<QUrl> got = GotoAddress(QString::fromLatin1(a.typed));
        if (!a.loaded)
            EXPECT_FALSE(got.has_value()) << a.typed;
        else
            EXPECT_EQ(got, std::optional<QUrl>(u(a.loaded))) << a.typed;
    }
    // The first line becomes the heading and the remaining lines are joined with two spaces into
    // the detail text. The percent sign has to come through unchanged. A message without text
    // still gets a heading.
    EXPECT_EQ(JavaScriptAlertTexts(QStringLiteral("First\nsecond\nthird 100%")),
              std::make_pair(QStringLiteral("First"), QStringLiteral("second  third 100%")));
    EXPECT_EQ(JavaScriptAlertTexts(QString()), std::make_pair(QStringLiteral("(no text)"), QString()));
}

TEST_F(PayrollTransfer, DownloadsOpenOnlyPdfAndSpreadsheetsAndNeverOverwrite) {
    const QString payroll = dir.filePath(QStringLiteral("payroll"));
    const QString downloads = dir.filePath(QStringLiteral("downloads"));
    ASSERT_TRUE(QDir().mkpath(payroll) && QDir().mkpath(downloads));
    // The MIME type decides, not the offered name: a PDF goes to the payroll folder, has .bin
    // replaced by .pdf and may be opened. The leading ../../ is dropped, so the file cannot land
    // outside the folder.
    const DownloadPlan pdf = PlanDownload(QStringLiteral("application/pdf"),
                                          QStringLiteral("../../w2 form.bin"), payroll, downloads);
    EXPECT_EQ(pdf.path, QDir(payroll).filePath(QStringLiteral("w2 form.pdf")));
    EXPECT_TRUE(pdf.open);
    EXPECT_TRUE(
        PlanDownload(QStringLiteral("application/vnd.ms-excel"), QStringLiteral("r.xls"), payroll, downloads)
            .open);
    // Other types go to the downloads folder, keep their extension and are not opened. The control
    // character inside the name is removed, giving runme.sh.
    const DownloadPlan other = PlanDownload(QStringLiteral("application/binary"),
                                            QStringLiteral("run\x01me.sh"), payroll, downloads);
    EXPECT_EQ(other.path, QDir(downloads).filePath(QStringLiteral("runme.sh")));
    EXPECT_FALSE(other.open);
    // An empty file is enough to make the name taken. The next plan for the same name puts a
    // number before the extension, runme 2.sh, so the first file is not overwritten.
    QFile taken(other.path);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    EXPECT_EQ(
        PlanDownload(QStringLiteral("application/binary"), QStringLiteral("runme.sh"), payroll, downloads)
            .path,
        QDir(downloads).filePath(QStringLiteral("runme 2.sh")));
    // Nothing usable is left of this name, so a fixed one takes its place.
    EXPECT_EQ(CleanDownloadName(QStringLiteral("..")), QStringLiteral("download"));
}
