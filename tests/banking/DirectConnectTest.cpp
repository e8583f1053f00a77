// Direct Connect: the request texts byte for byte (identifiers and the client date normalised), and whole
// exchanges against the loopback OFX server: what each kind of reply leaves in the controller, that every
// exchange calls back once, and that nothing reaches a plain-HTTP address.

#include "OfxTestDocuments.h"
#include "support/OFXTestServer.h"

#include "banking/DirectConnectController.h"
#include "banking/FidirModel.h"
#include "banking/OBFLogger.h"
#include "core/base/AppServices.h"
#include "core/base/UserDefaults.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using banking::AccountSettingsPtr;
using banking::DirectConnectController;

namespace {

// Not anchored, so that it can be found inside a longer text; a test that wants an exact match
// adds the anchors. It takes upper-case digits only, so an identifier in lower case would stay in
// the text and fail the comparison.
const QString kUUID = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// Replaces what differs from run to run, the identifiers and the client date, so that a request
// can be compared with a fixed text.
QString normalised(QString text) {
    text.replace(QRegularExpression(kUUID), QStringLiteral("UUID"));
    // The pattern also checks the form of the date: fourteen digits, three decimals and the GMT
    // zone. A date written in another way is not replaced and shows up as a difference.
    text.replace(QRegularExpression(QStringLiteral(R"(<DTCLIENT>\d{14}\.\d{3}\[0:GMT\])")),
                 QStringLiteral("<DTCLIENT>NOW"));
    return text;
}

// The password and the organisation contain "<" and "&" on purpose, so a request built from these
// settings is right only if it escapes them, as in pa&lt;ss&amp;1. The type is stored as given,
// which lets a test pass it in lower case.
AccountSettingsPtr account(const QString& type, const QString& number) {
    auto settings = std::make_shared<FIAccountSettings>();
    settings->accountType = type;
    settings->bankAccountNum = number;
    settings->bankRouting = QStringLiteral("121000358");
    settings->accountUserID = QStringLiteral("harbor-user");
    settings->accountUserPass = QStringLiteral("pa<ss&1");
    settings->bankOrg = QStringLiteral("Harbor & Pine");
    settings->bankFID = QStringLiteral("10421");
    settings->bankBID = QStringLiteral("10100");
    return settings;
}

// A profile with just the one field that matters here. With clientUIDReq at Y the controller has
// to make a client identifier and send it in the sign-on.
std::shared_ptr<FIProfile> profileRequiringClientUID() {
    auto profile = std::make_shared<FIProfile>();
    auto info = std::make_shared<OFXPlainRecord>(QStringLiteral("signOnInfoProfile"),
                                                 QStringList{QStringLiteral("clientUIDReq")});
    info->setTextValue(QStringLiteral("clientUIDReq"), QStringLiteral("Y"));
    profile->setObject(QStringLiteral("mySignOnInfoProfile"), info);
    return profile;
}

class DirectConnect : public ::testing::Test {
protected:
    void SetUp() override {
        // The two fixed answers appear in the requests as APPID and APPVER, so the expected texts
        // do not depend on the real application's values. Any other key is returned unchanged.
        AppServices::setLocalizer([](const QString& key) {
            if (key == QLatin1String("AppID"))
                return QStringLiteral("TLYF");
            if (key == QLatin1String("AppVer"))
                return QStringLiteral("1900");
            return key;
        });
    }
    // These settings are static and outlive each controller. If they were kept, the short time-out
    // or the server certificate of one test would carry over into the next.
    void TearDown() override {
        AppServices::setLocalizer({});
        DirectConnectController::setExtraCaCertificates({});
        DirectConnectController::setTransferTimeoutForTesting(0);
    }
};

// Compares the entire request, including the order of the blocks: the sign-on first, then the bank
// accounts, then one block that holds both card requests.
TEST_F(DirectConnect, StatementRequestOfOneBankAndTwoCardAccounts) {
    // The type is given in lower case, while the request must say CHECKING.
    auto bank = account(QStringLiteral("checking"), QStringLiteral("111"));
    // Becomes the start date 20261130120000 in the bank request. The card accounts have no such
    // date, and their requests leave out the DTSTART line instead of sending an empty one.
    bank->myLastConnectDate = QDateTime(QDate(2026, 11, 30), QTime(12, 0), Qt::UTC);
    DirectConnectController dc({bank, account(QStringLiteral("CREDITCARD"), QStringLiteral("4000")),
                                account(QStringLiteral("CREDITCARD"), QStringLiteral("4001"))},
                               nullptr);
    // Building the text also writes a request identifier into each account's settings, so the
    // checks further down must use this text and not a newly built one.
    const QString text = dc.statementRequestText();
    const QString expected = QStringLiteral(
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:"
        "1252\r\n"
        "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:UUID\r\n\r\n<OFX>\r\n<SIGNONMSGSRQV1>\r\n<SONRQ>"
        "\r\n"
        "<DTCLIENT>NOW\r\n<USERID>harbor-user\r\n<USERPASS>pa&lt;ss&amp;1\r\n<GENUSERKEY>N\r\n<LANGUAGE>"
        "ENG\r\n"
        "<FI>\r\n<ORG>Harbor &amp; Pine\r\n<FID>10421\r\n</FI>\r\n<APPID>TLYF\r\n<APPVER>1900\r\n</SONRQ>\r\n"
        "</SIGNONMSGSRQV1>\r\n<BANKMSGSRQV1>\r\n<STMTTRNRQ>\r\n<TRNUID>UUID\r\n<STMTRQ>\r\n<BANKACCTFROM>\r\n"
        "<BANKID>121000358\r\n<ACCTID>111\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<INCTRAN>\r\n"
        "<DTSTART>20261130120000\r\n<INCLUDE>Y\r\n</INCTRAN>\r\n</STMTRQ>\r\n</STMTTRNRQ>\r\n</"
        "BANKMSGSRQV1>\r\n"
        "<CREDITCARDMSGSRQV1>\r\n<CCSTMTTRNRQ>\r\n<TRNUID>UUID\r\n<CCSTMTRQ>\r\n<CCACCTFROM>\r\n<ACCTID>"
        "4000\r\n"
        "</CCACCTFROM>\r\n<INCTRAN>\r\n<INCLUDE>Y\r\n</INCTRAN>\r\n</CCSTMTRQ>\r\n</CCSTMTTRNRQ>\r\n"
        "<CCSTMTTRNRQ>\r\n<TRNUID>UUID\r\n<CCSTMTRQ>\r\n<CCACCTFROM>\r\n<ACCTID>4001\r\n</CCACCTFROM>\r\n"
        "<INCTRAN>\r\n<INCLUDE>Y\r\n</INCTRAN>\r\n</CCSTMTRQ>\r\n</CCSTMTTRNRQ>\r\n</CREDITCARDMSGSRQV1>\r\n"
        "</OFX>\r\n");
    // Converted to std::string so that a failure prints readable text.
    EXPECT_EQ(normalised(text).toStdString(), expected.toStdString());
    // Each card request has its own identifier, recorded in its settings.
    EXPECT_NE(dc.creditCardAccountsArray()[0]->requestTRNUID, dc.creditCardAccountsArray()[1]->requestTRNUID);
    EXPECT_TRUE(text.contains(dc.creditCardAccountsArray()[1]->requestTRNUID));
    // Building the statement request goes through the accounts in turn and leaves the last one,
    // the second card, as the current account.
    EXPECT_EQ(dc.myCurrentAccount(), dc.creditCardAccountsArray()[1]);
}

// Checks only those parts of each request that set it apart, including odd blanks and joined tags
// that have to be kept exactly as they are.
TEST_F(DirectConnect, FixedLinesOfEachRequestKind) {
    struct Case {
        const char* what;
        // Each case brings its own builder, since the request functions differ in name and
        // arguments and some need a value set first.
        std::function<QString(DirectConnectController&)> build;
        std::vector<QString> present;
        // Fragments that must not occur, such as the user's own name or password in a request that
        // signs on anonymously.
        std::vector<QString> absent;
    };
    const std::vector<Case> cases{
        {"branding: two tags on one line, anonymous, no FI",
         [](DirectConnectController& dc) { return dc.brandingRequestText(QStringLiteral("10100")); },
         {QStringLiteral("\r\n</NRVN.SW><NRVN.SELECTBYBID>\r\n"),
          QStringLiteral("<NRVN.PRESENCEID>10100\r\n"),
          QStringLiteral("<USERID>anonymous00000000000000000000000\r\n"),
          QStringLiteral("<NRVN.SWPRODCD>TLYF\r\n")},
         {QStringLiteral("<FI>"), QStringLiteral("harbor-user")}},
        {"profile: anonymous sign-on with the FI, blank before the line end",
         [](DirectConnectController& dc) { return dc.profileRequestText(); },
         {QStringLiteral("</PROFTRNRQ> \r\n"), QStringLiteral("<ORG>Harbor &amp; Pine\r\n"),
          QStringLiteral("<USERPASS>anonymous00000000000000000000000\r\n")},
         {QStringLiteral("pa&lt;")}},
        {"account information: blank before the line end, no new file id",
         [](DirectConnectController& dc) { return dc.accountInfoRequestText(); },
         {QStringLiteral("</ACCTINFOTRNRQ> \r\n"), QStringLiteral("NEWFILEUID:NONE\r\n\r\n<OFX>"),
          QStringLiteral("<USERPASS>pa&lt;ss&amp;1\r\n")},
         {QStringLiteral("PINCHTRNRQ")}},
        {"password change: escaped new password, then the end",
         [](DirectConnectController& dc) {
             // The new password has to be set before the text is built, because the builder takes
             // it from the controller.
             dc.setMyNewPassword(QStringLiteral("n&w<1"));
             return dc.passwordChangeRequestText();
         },
         {QStringLiteral(
              "</SONRQ>\r\n<PINCHTRNRQ>\r\n<TRNUID>UUID\r\n<PINCHRQ>\r\n<USERID>harbor-user\r\n"
              "<NEWUSERPASS>n&amp;w&lt;1\r\n</PINCHRQ>\r\n</PINCHTRNRQ>\r\n</SIGNONMSGSRQV1>\r\n</OFX>\r\n"),
          QStringLiteral("VERSION:102")},
         {}},
        {"statement without accounts: header, sign-on and the end only",
         [](DirectConnectController& dc) {
             // This controller has the settings for the sign-on but no accounts of its own. The
             // request must then leave out the bank and card blocks altogether instead of sending
             // them empty.
             DirectConnectController empty;
             empty.setSharedAccountSettings(dc.sharedAccountSettings());
             return empty.statementRequestText();
         },
         {QStringLiteral("</SIGNONMSGSRQV1>\r\n</OFX>\r\n")},
         {QStringLiteral("<BANKMSGSRQV1>"), QStringLiteral("<CREDITCARDMSGSRQV1>"),
          QStringLiteral("<DTSTART>")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectConnectController dc({account(QStringLiteral("CHECKING"), QStringLiteral("111"))}, nullptr);
        // Normalised before the search, so that a fragment can contain UUID. The password change
        // uses this to check one unbroken piece from the end of the sign-on record to the end of
        // the request.
        const QString text = normalised(c.build(dc));
        for (const QString& part : c.present)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        for (const QString& part : c.absent)
            EXPECT_FALSE(text.contains(part)) << part.toStdString();
    }
}

// The identifier is made while the request text is being built and is kept in the account's
// settings, which is why the second request can repeat it.
TEST_F(DirectConnect, AClientUIDIsMadeOnceAndSentVersion103) {
    auto first = account(QStringLiteral("CHECKING"), QStringLiteral("111"));
    DirectConnectController dc({first}, nullptr);
    dc.setMyFIProfile(profileRequiringClientUID());
    const QString text = dc.statementRequestText();
    ASSERT_FALSE(first->clientUID.isEmpty());
    // Anchored at both ends, so the identifier must be a UUID with nothing before or after it,
    // such as braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + kUUID + QStringLiteral("$"))
                    .match(first->clientUID)
                    .hasMatch());
    EXPECT_TRUE(text.contains(QStringLiteral("VERSION:103\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<CLIENTUID>") + first->clientUID + QStringLiteral("\r\n")));
    // A second request keeps it; the profile request's header stays at 102.
    EXPECT_TRUE(dc.statementRequestText().contains(QStringLiteral("<CLIENTUID>") + first->clientUID));
    EXPECT_TRUE(dc.profileRequestText().contains(QStringLiteral("VERSION:102\r\n")));
}

TEST_F(DirectConnect, ValuesWithLineBreaksAreRefusedAndOddStartDatesLeftOut) {
    // Eight digits are enough; a time, a fraction and a zone may follow. The refused "2026113<"
    // also has eight characters, but the last one is no digit, so length alone does not decide.
    EXPECT_TRUE(DirectConnectController::isOFXDateTime(QStringLiteral("20261130")));
    EXPECT_TRUE(DirectConnectController::isOFXDateTime(QStringLiteral("20261130120000.000[-5:EST]")));
    EXPECT_FALSE(DirectConnectController::isOFXDateTime(QStringLiteral("2026113<")));
    // Starts with a valid date, so a check of the beginning alone would accept it. The line break
    // would end the element and let the rest pass as a tag of its own.
    EXPECT_FALSE(DirectConnectController::isOFXDateTime(QStringLiteral("20261130\r\n<X>")));

    // The server is there to show that no request arrives, and its address is a valid one, so the
    // refusals must come from the values.
    testsupport::OFXTestServer server;
    ASSERT_TRUE(server.ready());
    DirectConnectController::setExtraCaCertificates({server.certificate});
    auto settings = account(QStringLiteral("CHECKING"), QStringLiteral("111"));
    // Written into the request as it stands, this password would add a second USERID line.
    settings->accountUserPass = QStringLiteral("x\r\n<USERID>other");
    DirectConnectController dc({settings}, nullptr);
    dc.setMyLoginURL(server.url());
    int calls = 0;
    // The test runs no event loop of its own, so the count is 1 on the next line only if the
    // callback comes before the call returns.
    dc.downloadStatement([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(dc.lastError());
    EXPECT_EQ(dc.lastError()->code, 2000);
    // A request text outside Latin-1 is refused the same way.
    settings->accountUserPass = QStringLiteral("\u20ac1234");
    // The controller shares the settings object with the test, so the password changed above is
    // the one this second call sees. The euro sign has no place in Latin-1.
    dc.downloadStatement([&] { ++calls; });
    EXPECT_EQ(calls, 2);
    // A branding request without an institution answers at once, so that its caller's sheet ends.
    dc.downloadBrandingInfo(QString(), [&] { ++calls; });
    EXPECT_EQ(calls, 3);
    ASSERT_TRUE(dc.lastError());
    EXPECT_EQ(dc.lastError()->code, 2000);
    EXPECT_EQ(dc.lastError()->severity, QStringLiteral("ERROR"));
    // Holds for the three refused calls together.
    EXPECT_TRUE(server.requests.empty());
}

// Has an independent OFX reader parse the requests, which finds structural mistakes that a
// comparison with our own expected text would repeat.
TEST_F(DirectConnect, RequestTextsAreReadableOFX) {
    if (QStandardPaths::findExecutable(QStringLiteral("ofxdump")).isEmpty())
        GTEST_SKIP() << "ofxdump is not installed";
    QTemporaryDir dir;
    DirectConnectController dc({account(QStringLiteral("CHECKING"), QStringLiteral("111")),
                                account(QStringLiteral("CREDITCARD"), QStringLiteral("4000"))},
                               nullptr);
    // Set before the list below is built, since the password change request takes it from the
    // controller.
    dc.setMyNewPassword(QStringLiteral("abc123"));
    const std::vector<std::pair<const char*, QString>> texts{
        {"profile", dc.profileRequestText()},
        {"account information", dc.accountInfoRequestText()},
        {"password change", dc.passwordChangeRequestText()},
        {"statements", dc.statementRequestText()},
        {"one statement", dc.oneStatementRequestText()}};
    for (const auto& [what, text] : texts) {
        SCOPED_TRACE(what);
        QFile file(dir.filePath(QString::fromLatin1(what)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written in Latin-1, the encoding in which the requests are sent.
        file.write(text.toLatin1());
        // Closed before the reader starts, because buffered bytes might otherwise not be in the
        // file yet.
        file.close();
        QProcess dump;
        // Joins standard error to standard output, so that a message is found whichever of the two
        // it was written to.
        dump.setProcessChannelMode(QProcess::MergedChannels);
        dump.start(QStringLiteral("ofxdump"), {file.fileName()});
        ASSERT_TRUE(dump.waitForFinished(60000));
        const QString output = QString::fromUtf8(dump.readAll());
        // The text of the output decides, not the exit code of the program.
        EXPECT_FALSE(output.contains(QLatin1String("LibOFX ERROR"))) << output.toStdString();
    }
}

// ---- Exchanges ----

class DirectConnectExchange : public DirectConnect {
protected:
    // Overriding replaces the base class's SetUp, so it has to be called by name; without it the
    // localizer would not be set.
    void SetUp() override {
        DirectConnect::SetUp();
        ASSERT_TRUE(server.ready());
        // The server speaks TLS with a certificate of its own, which the controller must accept
        // for an exchange to get as far as a reply.
        DirectConnectController::setExtraCaCertificates({server.certificate});
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("TFDoLogOFX"), 1);
    }
    void TearDown() override {
        // User defaults outlive the fixture, so the setting is removed before the base class
        // clears up the rest.
        UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("TFDoLogOFX"));
        DirectConnect::TearDown();
    }
    // Runs one exchange to its callback (bounded); answers the number of callbacks.
    int run(const std::function<void(DirectConnectController::Callback)>& start) {
        // The count and the loop are captured by reference in the callback, so they must stay in
        // scope until the settling time at the end is over. A second callback in that time makes
        // the count 2 and fails the tests, which expect 1.
        int calls = 0;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        start([&] {
            ++calls;
            loop.quit();
        });
        // A refused request calls back before start returns. Quitting a loop that is not running
        // has no effect, so entering it after that would wait out the full minute.
        if (calls == 0) {
            limit.start(60000);
            loop.exec();
        }
        // Anything late would arrive here.
        QEventLoop settle;
        // Events are processed for another 100 ms, so that a second callback has a chance to come.
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
        return calls;
    }
    // Waits by running an event loop instead of sleeping, since Qt's network replies and timers
    // need one to make progress.
    static void wait(int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The two replacements cover a fixture with either line ending; the one that does not match
    // changes nothing.
    static QByteArray withoutSignOnURL() {
        QByteArray body = ofxtest::fixture(QStringLiteral("profile.ofx"));
        body.replace("<URL>https://dc.example/ofx\r\n", "");
        body.replace("<URL>https://dc.example/ofx\n", "");
        return body;
    }
    testsupport::OFXTestServer server;
};

// Runs one exchange per case and checks the error, the stored address and the brand details. Once
// a profile exchange completes, bankDCURL is overwritten even if the reply has no sign-on address;
// an HTTP error, an unreadable page or an oversized reply leaves the old address in place.
TEST_F(DirectConnectExchange, EachReplyLeavesItsError) {
    using Reply = testsupport::OFXTestServer::Reply;
    QByteArray inactive = ofxtest::fixture(QStringLiteral("branding.ofx"));
    // Any status other than ACTIVE should do; the rest of the reply stays valid, so the error can
    // come only from the status.
    inactive.replace("<NRVN.STATUS>ACTIVE", "<NRVN.STATUS>CLOSED");
    QByteArray httpProfile = ofxtest::fixture(QStringLiteral("profile.ofx"));
    QByteArray warning = ofxtest::fixture(QStringLiteral("warning-2000.ofx"));
    // The search for the severity starts at code 2000, so a status earlier in the document keeps
    // its own. The 14 is the length of "<SEVERITY>INFO", ten characters for the tag and four for
    // the word.
    warning.replace(warning.indexOf("<SEVERITY>INFO", warning.indexOf("<CODE>2000")), 14, "<SEVERITY>WARN");
    struct Case {
        const char* what;
        // Text that occurs in the request and by which the server picks the scripted reply.
        QByteArray marker;
        Reply reply;
        // Selects the download call below and has to fit the marker, or the scripted reply would
        // not be used.
        int kind;
        int code;          // -1: no error
        QString bankDCURL; // after the exchange
    };
    const QString before = QStringLiteral("https://old.example/ofx");
    // A temporary folder of this test's own, so that what other test programs leave meanwhile does not count.
    QTemporaryDir temporary;
    // Kept so that the variable can be put back at the end. Qt's temporary path follows TMPDIR on
    // Unix, so the change must come before the first exchange.
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    const std::vector<Case> cases{
        {"HTTP 500: its code, no completion", "PROFMSGSRQV1",
         Reply::answer(500, ofxtest::fixture(QStringLiteral("profile.ofx"))),
         DirectConnectController::Profile, 500, before},
        {"an HTML page", "PROFMSGSRQV1", Reply::answer(200, ofxtest::fixture(QStringLiteral("html.ofx"))),
         DirectConnectController::Profile, 16503, before},
        {"garbage with a header word", "PROFMSGSRQV1", Reply::answer(200, "OFXHEADER:100\r\n\r\n<OFX><<<"),
         DirectConnectController::Profile, 0, before},
        {"a refused sign-on still completes", "PROFMSGSRQV1",
         Reply::answer(200, ofxtest::fixture(QStringLiteral("status-15500.ofx"))),
         DirectConnectController::Profile, 15500, QString()},
        {"a profile without a sign-on URL", "PROFMSGSRQV1", Reply::answer(200, withoutSignOnURL()),
         DirectConnectController::Profile, 2000, QString()},
        {"a profile", "PROFMSGSRQV1", Reply::answer(200, httpProfile), DirectConnectController::Profile, -1,
         QStringLiteral("https://dc.example/ofx")},
        {"a warning is no error", "BANKMSGSRQV1", Reply::answer(200, warning),
         DirectConnectController::Statements, -1, before},
        {"an inactive institution", "NRVN.BRANDMSGSRQV1", Reply::answer(200, inactive),
         DirectConnectController::Branding, 2018, before},
        {"a reply past 32 MiB is refused unread", "PROFMSGSRQV1",
         Reply::answer(200, httpProfile + QByteArray(DirectConnectController::kMaximumReplySize, ' ')),
         DirectConnectController::Profile, 0, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.script(c.marker, c.reply);
        auto settings = account(QStringLiteral("CHECKING"), QStringLiteral("111"));
        // Starts with an old address, so the check can tell an address left alone from one that
        // was cleared or replaced.
        settings->bankDCURL = before;
        DirectConnectController dc({settings}, nullptr);
        auto brand = std::make_shared<OFXPlainRecord>(QStringLiteral("BrandDetails"),
                                                      QStringList{QStringLiteral("FIProfileURL")});
        // The addresses for all three kinds of request are set in every case: the profile address
        // here, the sign-on address below and the branding address through the defaults reader.
        brand->setTextValue(QStringLiteral("FIProfileURL"), server.url(QStringLiteral("/prof")));
        dc.setMyBrandDetails(brand);
        dc.setMyLoginURL(server.url());
        // The reader is static and refers to the server of this test, so it is taken away again
        // right after the exchange.
        AppServices::setUserDefaultsReader([&](const QString& key) {
            return key == QLatin1String("BrandingURL") ? QVariant(server.url(QStringLiteral("/brand")))
                                                       : QVariant();
        });
        const int calls = run([&](DirectConnectController::Callback done) {
            if (c.kind == DirectConnectController::Profile)
                dc.downloadProfileInfo(std::move(done));
            else if (c.kind == DirectConnectController::Branding)
                dc.downloadBrandingInfo(QStringLiteral("10100"), std::move(done));
            else
                dc.downloadStatement(std::move(done));
        });
        AppServices::setUserDefaultsReader({});
        EXPECT_EQ(calls, 1);
        // An error may have the code 0, as for the garbage reply, so "no error" needs a value of
        // its own.
        if (c.code < 0) {
            // The code after the shift operator is read only when the check fails, which is when
            // an error exists.
            EXPECT_FALSE(dc.lastError()) << dc.lastError()->code;
        } else {
            ASSERT_TRUE(dc.lastError());
            EXPECT_EQ(dc.lastError()->code, c.code);
        }
        EXPECT_EQ(settings->bankDCURL, c.bankDCURL);
        EXPECT_EQ(dc.myBrandDetails(), brand) << "an inactive brand leaves the details";
        // Code 15500 is the refused sign-on, and the controller must also report it as a bad
        // password.
        if (c.code == 15500) {
            EXPECT_TRUE(dc.lastErrorIsBadPassword());
        }
        if (c.code == 500) {
            EXPECT_EQ(dc.lastError()->severity, QStringLiteral("ERROR"));
        }
        // An empty reply takes the place of this case's script, so that a later case with the same
        // marker does not meet it.
        server.script(c.marker, Reply{});
    }
    // No reply file is left behind.
    EXPECT_EQ(QDir::tempPath(), temporary.path());
    // Has to run while TMPDIR still points to this folder, and covers all the cases together, the
    // failed ones included.
    EXPECT_TRUE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // An empty result also stands for a variable that was not set, so it is removed instead of
    // being set to nothing.
    if (oldTemporary.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemporary);
}

// After an active branding reply the logo comes in through the index file it names; only a decodable
// picture from https of at most 1 MiB is kept, under an institution id of digits only.
TEST_F(DirectConnectExchange, AnActiveBrandFetchesItsLogoOnce) {
    using Reply = testsupport::OFXTestServer::Reply;
    QTemporaryDir folder;
    // Kept logos go into this folder, so the test can list exactly what was stored.
    FidirModel::setDownloadDirectory(folder.path());
    QByteArray bmp;
    {
        // The inner block ends the buffer's life before its bytes are used. The size of 88 by 31
        // is checked again on the stored file.
        QImage picture(88, 31, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "BMP"));
    }
    const QByteArray ini =
        "[ID_REGLOGO]\r\nURL=" + server.url(QStringLiteral("/logo.bmp")).toLatin1() + "\r\n";
    // The file still begins with a complete picture, so it is the size that must rule it out. It
    // passes the limit by the length of the picture.
    const QByteArray oversized = bmp + QByteArray(DirectConnectController::kMaximumLogoFileSize, '\0');
    struct Case {
        const char* what;
        QString bid;
        QString indexURL;
        QByteArray index, logo;
        // 2 when the index leads on to the logo, 1 when the index names no usable logo, and 0 when
        // the index itself is not fetched.
        int downloads; // requests to the index and the logo
        bool kept;
    };
    const std::vector<Case> cases{
        {"a picture is kept", "10100", server.url(QStringLiteral("/fi.ini")), ini, bmp, 2, true},
        {"a logo that is no picture", "10101", server.url(QStringLiteral("/fi.ini")), ini, "<html>", 2,
         false},
        {"a logo past 1 MiB", "10102", server.url(QStringLiteral("/fi.ini")), ini, oversized, 2, false},
        {"an index without the section", "10103", server.url(QStringLiteral("/fi.ini")), "[ID_X]\nURL=x\n",
         bmp, 1, false},
        {"an index naming an http logo", "10104", server.url(QStringLiteral("/fi.ini")),
         "[ID_REGLOGO]\nURL=" + server.plainUrl().toLatin1() + "\n", bmp, 1, false},
        {"an http index", "10105", server.plainUrl(), ini, bmp, 0, false},
        {"an id that is not digits", "../10106", server.url(QStringLiteral("/fi.ini")), ini, bmp, 0, false},
    };
    int saved = 0;
    // logoSaved gives access to a static callback, which counts the stored logos here. It refers
    // to a local variable and is therefore cleared before the test ends.
    DirectConnectController::logoSaved() = [&](const QString&) { ++saved; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray branding = ofxtest::fixture(QStringLiteral("branding.ofx"));
        // Puts the index address into the reply as a line in front of an existing tag. The fixture
        // must contain that tag, or nothing would be inserted.
        branding.replace("<NRVN.FIWEBCONNECTLOGINURL>", "<NRVN.FIMARKETINDEXFILEURL>" +
                                                            c.indexURL.toLatin1() +
                                                            "\n<NRVN.FIWEBCONNECTLOGINURL>");
        server.script("NRVN.BRANDMSGSRQV1", Reply::answer(200, branding));
        // These two replies are picked by path, since the downloads are not OFX requests with a
        // marker in their body.
        server.scriptPath("/fi.ini", Reply::answer(200, c.index));
        server.scriptPath("/logo.bmp", Reply::answer(200, c.logo));
        auto settings = account(QStringLiteral("CHECKING"), QStringLiteral("111"));
        settings->bankBID = c.bid;
        DirectConnectController dc({settings}, nullptr);
        AppServices::setUserDefaultsReader([&](const QString& key) {
            return key == QLatin1String("BrandingURL") ? QVariant(server.url(QStringLiteral("/brand")))
                                                       : QVariant();
        });
        const int savedBefore = saved;
        // The second round shows whether the first left a logo behind. For the kept picture the
        // requests are 3 and then 1, the branding request alone; for the file that is no picture
        // they are 3 both times, because nothing was stored.
        for (int round = 0; round < 2; ++round) {
            // Cleared so that the count belongs to this round alone.
            server.requests.clear();
            EXPECT_EQ(run([&](auto done) { dc.downloadBrandingInfo(c.bid, std::move(done)); }), 1);
            EXPECT_FALSE(dc.lastError());
            // The downloads outlive the exchange: wait for them (for at most a minute). A kept logo is not
            // fetched again.
            const int expected = 1 + (round == 0 || !c.kept ? c.downloads : 0);
            QElapsedTimer waited;
            waited.start();
            while (int(server.requests.size()) < expected && waited.elapsed() < 60000)
                wait(20);
            // The wait above ends as soon as the expected number is reached. This pause lets a
            // request too many arrive, so that the comparison can see it.
            wait(100);
            EXPECT_EQ(int(server.requests.size()), expected) << "round " << round;
        }
        AppServices::setUserDefaultsReader({});
        // Neither the http index nor the http logo was contacted, not even to be turned down
        // afterwards.
        EXPECT_EQ(server.plainContacts, 0);
        const QString kept = DirectConnectController::filePathForLogo(c.bid);
        EXPECT_EQ(!kept.isEmpty(), c.kept);
        // One notice over both rounds, since the second finds the logo already there.
        EXPECT_EQ(saved - savedBefore, c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(QImage(kept, "BMP").size(), QSize(88, 31));
        }
    }
    // Nothing but the kept picture reaches the folder.
    QStringList names = QDir(folder.path()).entryList(QDir::Files);
    // With the one expected file taken out, whatever is left would be a rejected logo or a partly
    // written file.
    names.removeAll(QStringLiteral("10100.bmp"));
    EXPECT_TRUE(names.isEmpty()) << names.join(u' ').toStdString();
    // The id "../10106" used as a file name would put the picture one level above the folder, so
    // that place is looked at too.
    EXPECT_TRUE(
        QDir(folder.path() + QStringLiteral("/..")).entryList({QStringLiteral("10106.bmp")}).isEmpty());
    DirectConnectController::logoSaved() = {};
    FidirModel::setDownloadDirectory(QString());
}

TEST_F(DirectConnectExchange, AccountsThatAllowNoDownloadsAreDropped) {
    server.script("SIGNUPMSGSRQV1", testsupport::OFXTestServer::Reply::answer(
                                        200, ofxtest::fixture(QStringLiteral("acctinfo.ofx"))));
    DirectConnectController dc({account(QStringLiteral("CHECKING"), QStringLiteral("111"))}, nullptr);
    dc.setMyLoginURL(server.url());
    EXPECT_EQ(run([&](auto done) { dc.downloadAccountInfo(std::move(done)); }), 1);
    EXPECT_FALSE(dc.lastError());
    // Counts what remains after the filter, not what the reply lists.
    EXPECT_EQ(dc.myAccountsList().size(), 2u);
}

// Looks at the request as the server received it: the path, the body bytes and the order of the
// header fields, and then at what the logs say about it.
TEST_F(DirectConnectExchange, TheRequestGoesOutWithItsHeadersAndLatin1Body) {
    server.script("BANKMSGSRQV1", testsupport::OFXTestServer::Reply::answer(
                                      200, ofxtest::fixture(QStringLiteral("warning-2000.ofx"))));
    auto settings = account(QStringLiteral("CHECKING"), QStringLiteral("111"));
    // The accented letter takes one byte in Latin-1, 0xE9, but two in UTF-8, so the body check
    // below tells the encodings apart. The "<" has to be escaped as well.
    settings->accountUserPass = QStringLiteral("caf\u00e9<1");
    DirectConnectController dc({settings}, nullptr);
    // The marker zXzAmPzXz in a stored address stands for "&", and the path that arrives must have
    // it replaced.
    dc.setMyLoginURL(server.url(QStringLiteral("/ofx?a=1zXzAmPzXzb=2")));
    EXPECT_EQ(run([&](auto done) { dc.downloadStatement(std::move(done)); }), 1);
    // Asserted first, because taking the front of an empty list is undefined.
    ASSERT_EQ(server.requests.size(), 1u);
    const auto& request = server.requests.front();
    EXPECT_EQ(request.path, QByteArray("/ofx?a=1&b=2"));
    EXPECT_TRUE(request.body.contains("<USERPASS>caf\xe9&lt;1\r\n"));
    EXPECT_TRUE(request.body.startsWith("OFXHEADER:100\r\nDATA:OFXSGML\r\n"));
    const QByteArray head = request.headerBlock;
    // The content length counts the bytes of the encoded body, which would differ from the number
    // of characters if the text went out as UTF-8.
    const std::vector<QByteArray> order{
        "User-Agent: InetClntApp/3.0",     "Accept: */*",
        "Cache-Control: no-cache",         "Date: ",
        "Content-Type: application/x-ofx", "Content-Length: " + QByteArray::number(request.body.size())};
    qsizetype at = 0;
    for (const QByteArray& field : order) {
        // Each search starts where the previous field was found, so a field that comes too early
        // counts as missing.
        const qsizetype next = head.indexOf(field, at);
        EXPECT_GE(next, at) << field.constData() << "\n" << head.constData();
        // After a missing field the position stays where it was, so the remaining fields are still
        // checked.
        at = next < 0 ? at : next;
    }
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(R"(Date: [A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} GMT)"))
                    .match(QString::fromLatin1(head))
                    .hasMatch());
    // The logs hold none of the secrets.
    OBFLogger::sharedInstance().closeLogFiles();
    for (const char* name : {OBFLogger::kOFXLogName, OBFLogger::kConnLogName, OBFLogger::kHTTPLogName}) {
        QFile log(OBFLogger::logsFolder() + QLatin1Char('/') + QLatin1String(name));
        // A log that was never written has nothing to show and is passed over, not counted as a
        // failure.
        if (!log.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = log.readAll();
        EXPECT_FALSE(text.contains("harbor-user")) << name;
        // Only the plain letters of the password are searched for, so it would be found in
        // whichever encoding the log is written.
        EXPECT_FALSE(text.contains("caf")) << name;
        EXPECT_FALSE(text.contains("<ACCTID>111")) << name;
    }
}

// Goes through ways in which an exchange ends without a usable reply. In each one the caller must
// hear back exactly once and the controller must be free again afterwards.
TEST_F(DirectConnectExchange, FailedConnectionsCallBackOnceAndPlainHTTPIsNeverDialled) {
    using Reply = testsupport::OFXTestServer::Reply;
    using Act = Reply::Act;
    // Half a second keeps the silent case short. It has to stay far below the one-minute limit in
    // run, which would otherwise end the wait first.
    DirectConnectController::setTransferTimeoutForTesting(500);
    struct Case {
        const char* what;
        testsupport::OFXTestServer::Reply reply;
        QString url; // empty: the server's https address
        // Tells a request that failed at the server from one refused before any connection was
        // made.
        bool reaches;
    };
    const std::vector<Case> cases{
        {"a 401 challenge", Reply::doing(Act::Challenge), {}, true},
        {"silence past the time-out", Reply::doing(Act::Silent), {}, true},
        {"a cut connection", Reply::doing(Act::Cut), {}, true},
        {"a redirect to http", Reply::doing(Act::Redirect, server.plainUrl().toLatin1()), {}, true},
        {"an http sign-on address", Reply{}, server.plainUrl(), false},
        {"no address", Reply{}, QStringLiteral(" "), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.requests.clear();
        server.script("BANKMSGSRQV1", c.reply);
        DirectConnectController dc({account(QStringLiteral("CHECKING"), QStringLiteral("111"))}, nullptr);
        dc.setCanDisplayErrors(false);
        // An empty address in a case means the server's own, which is why the case without an
        // address uses a single blank.
        dc.setMyLoginURL(c.url.isEmpty() ? server.url() : c.url);
        EXPECT_EQ(run([&](auto done) { dc.downloadStatement(std::move(done)); }), 1);
        // The network may try a cut connection again on its own.
        EXPECT_EQ(!server.requests.empty(), c.reaches);
        EXPECT_EQ(dc.myAccountsList().size(), 0u);
        // A controller still marked as running after a failure would not have finished its
        // exchange.
        EXPECT_FALSE(dc.isRunning());
    }
    // Counted over all the cases, so it covers the redirect to http as well as the http address
    // given directly.
    EXPECT_EQ(server.plainContacts, 0);
}

TEST_F(DirectConnectExchange, APasswordChangeCountsOnlyWhenTheBankConfirmsIt) {
    // The sign-on status is 0 in both replies, and only the status of the password change varies.
    // A successful sign-on alone must therefore not count as confirmation.
    const auto reply = [](const QString& code) {
        return ofxtest::document(
                   QStringLiteral("<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                                  "<DTSERVER>20240131<LANGUAGE>ENG</SONRS><PINCHTRNRS><TRNUID>1"
                                  "<STATUS><CODE>%1<SEVERITY>ERROR</STATUS><PINCHRS><USERID>u"
                                  "</PINCHRS></PINCHTRNRS></SIGNONMSGSRSV1>")
                       .arg(code))
            .toLatin1();
    };
    // Both replies carry the severity ERROR, so the first case also shows that code 0 is accepted
    // whatever the severity says.
    for (const auto& [code, confirmed] :
         {std::pair{QStringLiteral("0"), true}, {QStringLiteral("15500"), false}}) {
        SCOPED_TRACE(code.toStdString());
        server.script("PINCHTRNRQ", testsupport::OFXTestServer::Reply::answer(200, reply(code)));
        DirectConnectController dc({account(QStringLiteral("CHECKING"), QStringLiteral("111"))}, nullptr);
        dc.setMyLoginURL(server.url());
        dc.setMyNewPassword(QStringLiteral("new123"));
        EXPECT_EQ(run([&](auto done) { dc.changePassword(std::move(done)); }), 1);
        EXPECT_EQ(dc.passwordChangeConfirmed(), confirmed);
        // The two results exclude each other: a confirmed change leaves no error, and a refused
        // one leaves one.
        EXPECT_EQ(bool(dc.lastError()), !confirmed);
    }
}

} // namespace

namespace {

// The address must come from the ID_REGLOGO section, so the URL of an earlier section is passed
// over. Both line endings work, as does a last line without one, and the carriage return must not
// end up in the address. Other schemes and an address of more than a mebibyte are refused.
TEST(DirectConnectLogo, TheIndexFileNamesAnHttpsLogo) {
    const std::vector<std::pair<QByteArray, QString>> cases{
        {"[ID_GENERAL]\nURL=https://no.example\n[ID_REGLOGO]\nURL=https://logo.example/1.bmp\nX=1\n",
         "https://logo.example/1.bmp"},
        {"[ID_REGLOGO]\r\nURL=https://logo.example/2.bmp\r\n", "https://logo.example/2.bmp"},
        {"[ID_REGLOGO]\nURL=https://logo.example/3.bmp", "https://logo.example/3.bmp"},
        {"[ID_GENERAL]\nURL=https://logo.example/1.bmp\n", ""},
        {"[ID_REGLOGO]\nNAME=x\n", ""},
        {"[ID_REGLOGO]\nURL=http://logo.example/1.bmp\n", ""},
        {"[ID_REGLOGO]\nURL=file:///etc/passwd\n", ""},
        {"[ID_REGLOGO]\nURL=https://logo.example/" + QByteArray(1024 * 1024, 'a') + "\n", ""},
    };
    // Only the first 60 bytes are printed on failure, since one of the index files is over a
    // mebibyte long.
    for (const auto& [ini, url] : cases)
        EXPECT_EQ(DirectConnectController::getLogoURLFromINI(ini), url) << ini.left(60).constData();
}

} // namespace
