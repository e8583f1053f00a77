// Direct Connect from the downloaded-transactions window, from the program's start-up: the toolbar's
// Download, Download All and Change Password against the loopback OFX server, the password sheets, the
// keychain and the messages the user sees.

#include "DLTWindowFixture.h"

#include "../OfxTestDocuments.h"
#include "support/ModalRun.h"
#include "support/OFXTestServer.h"

#include "app/document/DocActions.h"
#include "banking/BankingLinks.h"
#include "banking/FIAccountSettingsStore.h"
#include "banking/FidirModel.h"
#include "banking/ui/DLTDownloads.h"
#include "banking/ui/DLTToolbar.h"
#include "banking/ui/PayeeAliasWindows.h"
#include "core/base/Keychain.h"
#include "core/base/SecretStore.h"
#include "kit/CompanyWindowArea.h"
#include "kit/TFToolbarPalette.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace bankingtest {
namespace {

using Reply = testsupport::OFXTestServer::Reply;

// Runs Direct Connect end to end: a test arranges passwords and server answers, opens the window,
// picks an account, triggers a toolbar action and waits for the alert that ends the pass. SetUp
// stores online settings for two accounts, Checking at bank 30300 and Visa at bank 40400, and
// scripts an answer for the branding, profile and statement requests. Tests replace a script or a
// setting before they trigger the action. The assertions then read three records: the alerts
// shown, the requests the server received and the in-memory keychain. Several settings are
// process-wide, so TearDown takes them back.
class DirectConnectWindowTest : public DLTWindowCompany {
protected:
    void SetUp() override {
        DLTWindowCompany::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function only, so it has
        // to be asked for here before anything builds on the company.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(server.ready());
        // The window's code and the tests share this one in-memory store, so kept() sees what a
        // download saved and the user's real keychain is not touched.
        SetDefaultSecretStore(keychain);
        // Lets the controller verify the loopback server by its own certificate. The list is
        // static and outlives the test, hence the empty one in TearDown.
        banking::DirectConnectController::setExtraCaCertificates({server.certificate});
        // Branding is the request a download begins with, so this default decides where the whole
        // exchange starts.
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("BrandingURL"), server.url("/brand"));
        // Any non-empty last argument allows password changes: Checking gets them, Visa below does
        // not, and the tests of Change Password compare the two.
        setUpOnline("Checking", "30300", "111", "CHECKING", server.url(), "Y");
        setUpOnline("Visa", "40400", "9999", "CREDITCARD", server.url(), "");
        QByteArray branding = ofxtest::fixture(QStringLiteral("branding.ofx"));
        // The fixtures name a fixed example host, while the server's address is known only at run
        // time. The branding answer leads to the profile and the profile to the statement address,
        // so both are rewritten to keep the exchange on the loopback server.
        branding.replace("https://dc.example/prof", server.url("/prof").toLatin1());
        QByteArray profile = ofxtest::fixture(QStringLiteral("profile.ofx"));
        profile.replace("https://dc.example/ofx", server.url().toLatin1());
        // The first argument is text looked for in a request's body, the same markers that
        // requestsWith() counts. A test that scripts a marker again replaces the answer given
        // here.
        server.script("NRVN.BRANDMSGSRQV1", Reply::answer(200, branding));
        server.script("PROFMSGSRQV1", Reply::answer(200, profile));
        using namespace ofxtest;
        // Three lines for Checking, and two for the card below: the imported counts in the
        // messages, 3 for one account and 3 + 2 = 5 for Download All, come from these.
        server.script(
            "BANKMSGSRQV1",
            Reply::answer(200, document(signOn(QStringLiteral("30300")) +
                                        bankMessages(bankStatement(line("D1") + line("D2") + line("D3"))))
                                   .toLatin1()));
        server.script("CREDITCARDMSGSRQV1",
                      Reply::answer(200, document(signOn(QStringLiteral("40400")) +
                                                  cardMessages(cardStatement(line("C1") + line("C2"),
                                                                             QStringLiteral("9999"))))
                                             .toLatin1()));
    }
    void TearDown() override {
        // The default, the certificates and the secret store are process-wide; left in place they
        // would point the next test at a server that is gone.
        UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("BrandingURL"));
        banking::DirectConnectController::setExtraCaCertificates({});
        SetDefaultSecretStore(nullptr);
        DLTWindowCompany::TearDown();
    }

    // The account's online settings, stored as the set-up leaves them, and the account paired with them.
    void setUpOnline(const char* name, const char* bid, const char* number, const char* type,
                     const QString& url, const char* pinChange, int method = 2) {
        // The session is looked up by the bank's id. A test may call this again for an account
        // that SetUp has stored, to give it another address or connection method.
        auto session = TFDownloadSession::downloadSessionWithBID(QLatin1String(bid), {});
        ASSERT_TRUE(session);
        // Starts from the defaults, so a field not set below, such as pinChangeAllowed for an
        // empty pinChange, keeps its default value.
        FIAccountSettings s = banking::NewFIAccountSettings();
        s.accountUserID = QStringLiteral("harbor-user");
        s.bankBID = QLatin1String(bid);
        s.bankAccountNum = QLatin1String(number);
        s.accountType = QLatin1String(type);
        s.bankRouting = QStringLiteral("121000358");
        s.bankDCURL = url;
        // Looks at the first character only: "Y" gives 'Y' and sets the flag, "" gives the
        // terminating zero and leaves it.
        if (*pinChange)
            s.pinChangeAllowed = true;
        // Account number, type and bank id together identify the settings. The association below
        // passes the same three, and the record returned here, so that the account is tied to
        // exactly these settings.
        const auto rec = session->storeAccountSettings(s.bankAccountNum, s.accountType, s.bankBID, s);
        ASSERT_TRUE(rec);
        // The method is the connection type the window later reports: 2, the default here, is
        // Direct Connect, and 1 is statement files, where Download leads to a web page.
        ASSERT_TRUE(session->associateAccountByName(QLatin1String(name), s.bankAccountNum, s.accountType,
                                                    s.bankBID, {}, method, *rec, {}, {}, {}));
        settle();
    }
    // The keychain entry is named after the bank's name in the directory and its id. Building it
    // with the application's own function keeps the look-up in step with how passwords are saved.
    QString service(const char* bid) const {
        return banking::BankingSignupServices::passwordKey(
            FidirModel::sharedInstance().nameForBankNum(QLatin1String(bid)), QLatin1String(bid));
    }
    // Reads the password for the user id of the stored settings. The result stays empty when no
    // entry is found, which is how the tests tell that nothing was kept.
    QString kept(const char* bid) {
        QString user = QStringLiteral("harbor-user"), password;
        KeychainController::getPasswordFromKeyChain(keychain.get(), service(bid), &user, &password);
        return password;
    }
    // The account chosen in the window's accounts menu.
    static void choose(banking::DLTWindowController& w, const char* name) {
        QComboBox* popup = w.accountPopup();
        // Each entry's text has four characters in front of the account's name, so the comparison
        // starts at the fifth. A name that is not in the menu changes nothing and reports no
        // failure here.
        for (int i = 0; i < popup->count(); ++i)
            if (popup->itemText(i).mid(4) == QLatin1String(name)) {
                // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so
                // the signal is sent by hand to make the window react as it would to a click.
                popup->setCurrentIndex(i);
                Q_EMIT popup->activated(i);
            }
        settle();
    }
    static QAction* item(banking::DLTWindowController& w, const char* name) {
        // Actions are found by their object names, the selector-like strings with a colon. The
        // result is null when the item is not on the toolbar, and some tests rely on that to show
        // an item is absent.
        auto* toolbar = w.widget()->findChild<QToolBar*>(QStringLiteral("DLTToolbar"));
        return toolbar ? toolbar->findChild<QAction*>(QLatin1String(name)) : nullptr;
    }
    // Waits (for at most a minute) for an alert with that message; the messages shown meanwhile are kept.
    bool waitForMessage(const QString& message) {
        // Looks through the whole record at each poll, so an alert shown before the call counts as
        // well. Clear alerts.shown before waiting for the outcome of a further action.
        const auto shown = [&] {
            return std::any_of(alerts.shown.begin(), alerts.shown.end(),
                               [&](const AlertRequest& a) { return a.message == message; });
        };
        if (QTest::qWaitFor(shown, 60000))
            return true;
        // On a timeout each alert that did appear becomes a failure of its own, so the log shows
        // what the window said in place of the expected message.
        for (const AlertRequest& a : alerts.shown)
            ADD_FAILURE() << "shown instead: " << a.message.toStdString();
        return false;
    }
    // Counts over all requests since the server started or since its list was last cleared, not
    // just those of the latest action.
    int requestsWith(const QByteArray& marker) const {
        return int(std::count_if(server.requests.begin(), server.requests.end(),
                                 [&](const auto& r) { return r.body.contains(marker); }));
    }
    // Only arms the answer to the sheet, so it has to be called before the action that opens it.
    // With keep false the keychain box is left as the sheet shows it.
    static void typePassword(const char* password, bool keep) {
        testsupport::whenModalRuns<banking::PasswordSheetController>(
            [](QWidget* w) { return qobject_cast<banking::PasswordSheetController*>(w); },
            [password, keep](banking::PasswordSheetController& sheet) {
                // The user name comes filled in from the account's stored settings.
                EXPECT_EQ(sheet.getUserNameEntry()->text(), QStringLiteral("harbor-user"));
                EXPECT_EQ(sheet.getPasswordEntry()->echoMode(), QLineEdit::Password);
                QTest::keyClicks(sheet.getPasswordEntry(), QStringLiteral("x"));
                EXPECT_FALSE(sheet.okButton()->isEnabled()) << "one character is not enough";
                // Without this the trial character would stay in front, and "s3cret" would go out
                // as "xs3cret".
                sheet.getPasswordEntry()->clear();
                QTest::keyClicks(sheet.getPasswordEntry(), QLatin1String(password));
                // A check box reacts to clicks on its indicator and label only. The default click
                // position is the widget's centre, which can lie beyond a short label, so the
                // click is aimed at the indicator near the corner.
                if (keep)
                    QTest::mouseClick(sheet.keepInKeychain(), Qt::LeftButton, {}, QPoint(4, 4));
                // Pictures are written only when the environment names a folder; an ordinary run
                // leaves no files here.
                if (const char* shot = std::getenv("TF_SCREENSHOT_DIR"))
                    testsupport::SaveScreenshot(
                        &sheet, {}, QString::fromUtf8(shot) + QStringLiteral("/direct-connect-password.png"),
                        true);
                QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
            });
    }

    // GoogleTest builds a new fixture for each test, so the store starts with no passwords and the
    // server with no requests.
    std::shared_ptr<InMemorySecretStore> keychain = std::make_shared<InMemorySecretStore>();
    testsupport::OFXTestServer server;
};

// Covers the whole first download, then a second one that must take the password from the
// keychain. The password holds '<' and '&' to show that it is escaped in the request but kept as
// typed.
TEST_F(DirectConnectWindowTest, DownloadAsksThePasswordOnceAndKeepsItAfterSuccess) {
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Checking");
    QAction* download = item(*w, "doDownload:");
    ASSERT_NE(download, nullptr);
    ASSERT_TRUE(download->isEnabled());
    EXPECT_TRUE(item(*w, "doChangePassword:")->isEnabled());

    // Armed before the trigger, since the sheet comes up as a result of it.
    typePassword("s3cret<&", true);
    download->trigger();
    ASSERT_TRUE(waitForMessage(QStringLiteral("We imported 3 transactions.")));
    EXPECT_EQ(kept("30300"), QStringLiteral("s3cret<&"));
    EXPECT_EQ(requestsWith("NRVN.BRANDMSGSRQV1"), 1);
    // Has to stop the test on failure: the next line reads the last request, and the statement is
    // expected to be the last one sent.
    ASSERT_EQ(requestsWith("BANKMSGSRQV1"), 1);
    // "s3cret<&" must travel as "s3cret&lt;&amp;"; sent raw, the two characters would be read as
    // markup.
    EXPECT_TRUE(server.requests.back().body.contains("<USERPASS>s3cret&lt;&amp;\r\n"));
    EXPECT_EQ(count("ZOLBTRANSACTIONS"), QStringLiteral("3"));
    EXPECT_EQ(w->model().arrayController().rowCount(), 3);
    auto* status = w->widget()->findChild<QDialog*>(QStringLiteral("connectionStatusSheet"));
    // The sheet may be either deleted or just hidden by now; both count as ended.
    EXPECT_TRUE(!status || !status->isVisible());

    // The next download asks nothing and finds nothing new.
    alerts.shown.clear();
    // A sheet would be answered, and noticed, while the test waits; the watch ends with the test.
    bool asked = false;
    QTimer watch;
    // The lambda writes to a local flag. The timer is declared after it and is destroyed first, so
    // no tick can reach a flag that is gone.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* sheet =
                qobject_cast<banking::PasswordSheetController*>(QApplication::activeModalWidget())) {
            asked = true;
            sheet->reject();
        }
    });
    // The timer also fires inside a sheet's own event loop, so an unexpected sheet is closed
    // within about 20 ms instead of blocking the test.
    watch.start(20);
    download->trigger();
    // The server gives the same three lines again; as they are already imported, none counts as
    // new.
    ASSERT_TRUE(waitForMessage(QStringLiteral("Nothing imported. \nThis account is up to date.")));
    EXPECT_FALSE(asked);
}

// A user id typed in the password sheet goes with the request and is kept with the account's settings;
// the summary offers to accept the matched rows.
TEST_F(DirectConnectWindowTest, AUserIDTypedInThePasswordSheetIsKept) {
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Checking");
    testsupport::whenModalRuns<banking::PasswordSheetController>(
        [](QWidget* m) { return qobject_cast<banking::PasswordSheetController*>(m); },
        [](banking::PasswordSheetController& sheet) {
            // The field is already filled in, so its text is selected first and the typing
            // replaces it; otherwise the new id would be added to the old one.
            sheet.getUserNameEntry()->selectAll();
            QTest::keyClicks(sheet.getUserNameEntry(), QStringLiteral("harbor-two"));
            QTest::keyClicks(sheet.getPasswordEntry(), QStringLiteral("s3cret"));
            QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
        });
    item(*w, "doDownload:")->trigger();
    ASSERT_TRUE(waitForMessage(QStringLiteral("We imported 3 transactions.")));
    EXPECT_TRUE(server.requests.back().body.contains("<USERID>harbor-two\r\n"));
    // SetUp stored two records with the old id. One has to change and the other stay, so each id
    // is expected exactly once.
    EXPECT_EQ(count("ZFIACCOUNTSETTINGS", "ZACCOUNTUSERID = 'harbor-two'"), QStringLiteral("1"));
    EXPECT_EQ(count("ZFIACCOUNTSETTINGS", "ZACCOUNTUSERID = 'harbor-user'"), QStringLiteral("1"))
        << "the other institution's settings keep theirs";
    for (const AlertRequest& a : alerts.shown) {
        if (a.message == QStringLiteral("We imported 3 transactions.")) {
            // The order matters beyond the labels: "Accept Matched" is the second button, the
            // number 2 that the next test gives as its answer.
            EXPECT_EQ(a.buttons, QStringList({"OK", "Accept Matched"}));
        }
    }
}

// Accept Matched on the summary records the download matched to a check of the register at once; a
// downloaded payee that a name of the company spells makes a renaming rule, whose notice follows the summary.
TEST_F(DirectConnectWindowTest, AcceptMatchedTakesTheMatchedRowAndTheRulesNoticeFollowsTheSummary) {
    // A register check of 100 for the download to match, and below it a company name equal to the
    // downloaded payee, which is what leads to the renaming rule.
    ASSERT_GT(record(0, QDate(2024, 1, 5), checking, groceries, -100), 0u);
    ASSERT_GT(addName("Payee", 1), 0);
    // With a password on file no sheet opens, so this test has no sheet to answer.
    banking::BankingSignupServices::savePasswordInKeychain(QStringLiteral("s3cret"), QStringLiteral("30300"),
                                                           QStringLiteral("harbor-user"), keychain.get());
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Checking");
    // The answer is set before the download starts, because the summary is answered as soon as it
    // is shown.
    alerts.answer(2); // Accept Matched
    item(*w, "doDownload:")->trigger();
    // Waits for the later of the two notices, so the list of messages is complete when its order
    // is compared.
    ASSERT_TRUE(waitForMessage(QStringLiteral("Renaming rules were created")));
    QStringList messages;
    for (const AlertRequest& a : alerts.shown)
        messages << a.message;
    EXPECT_EQ(messages, QStringList({"We imported 3 transactions.", "Renaming rules were created"}));
    EXPECT_EQ(count("ZPAYEEALIAS", "ZINPUTNAME = 'Payee'"), QStringLiteral("1"));
    // The matched download is taken: gone from the downloads, the check marked as matched to it.
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZDELETED = 1"), QStringLiteral("1"));
    EXPECT_EQ(count("ZMASTERS", "ZFITID = 'MATCHEDANDREMOVED'"), QStringLiteral("1"));
    // Three were downloaded and one was taken by the match: 3 - 1 = 2 rows stay in the window.
    EXPECT_EQ(w->model().arrayController().rowCount(), 2);
}

// Branding is asked once for each of the two banks and each statement once; the single summary
// adds 3 and 2 to 5.
TEST_F(DirectConnectWindowTest, DownloadAllTakesEachInstitutionOnceAndAddsTheCounts) {
    // Both banks need a stored password, or the pass would stop at a password sheet.
    for (const char* bid : {"30300", "40400"})
        banking::BankingSignupServices::savePasswordInKeychain(QStringLiteral("s3cret"), QLatin1String(bid),
                                                               QStringLiteral("harbor-user"), keychain.get());
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    QAction* all = item(*w, "doDownloadAll:");
    ASSERT_TRUE(all && all->isEnabled());
    all->trigger();
    ASSERT_TRUE(waitForMessage(QStringLiteral("We imported 5 transactions from 2 accounts.")));
    EXPECT_EQ(requestsWith("NRVN.BRANDMSGSRQV1"), 2);
    EXPECT_EQ(requestsWith("BANKMSGSRQV1"), 1);
    EXPECT_EQ(requestsWith("CREDITCARDMSGSRQV1"), 1);
}

// The profile normally supplies the statement address. When it cannot be had, the download tells
// the user and goes on with the address stored in the account's settings, which SetUp set to the
// loopback server.
TEST_F(DirectConnectWindowTest, WithoutAProfileTheAddressOfLastTimeCarriesTheDownloadOn) {
    banking::BankingSignupServices::savePasswordInKeychain(QStringLiteral("s3cret"), QStringLiteral("30300"),
                                                           QStringLiteral("harbor-user"), keychain.get());
    // Takes the place of the profile answer from SetUp, so it has to come before the trigger.
    server.script("PROFMSGSRQV1", Reply::answer(500, {}));
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Checking");
    item(*w, "doDownload:")->trigger();
    ASSERT_TRUE(waitForMessage(QStringLiteral("We imported 3 transactions.")));
    // Both messages are expected, in this order: the failed profile is reported but does not end
    // the download.
    EXPECT_EQ(shownMessages(), (QStringList{QStringLiteral("Unable to get your banks profile."),
                                            QStringLiteral("We imported 3 transactions.")}));
}

TEST_F(DirectConnectWindowTest, ACancelledSheetOrARefusedSignOnKeepsNothing) {
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Checking");
    testsupport::whenModalRuns<banking::PasswordSheetController>(
        [](QWidget* m) { return qobject_cast<banking::PasswordSheetController*>(m); },
        [](banking::PasswordSheetController& sheet) { sheet.reject(); });
    item(*w, "doDownload:")->trigger();
    settle();
    // Nothing is expected to happen, so there is no event to wait for; the pause gives a stray
    // request or alert time to show up before the checks below.
    QTest::qWait(200);
    // Not even branding was requested: the password is asked for before anything is sent, so
    // cancelling costs no traffic.
    EXPECT_TRUE(server.requests.empty());
    auto* status = w->widget()->findChild<QDialog*>(QStringLiteral("connectionStatusSheet"));
    EXPECT_TRUE(!status || !status->isVisible());
    EXPECT_TRUE(alerts.shown.isEmpty());

    // The bank refuses the sign-on: its error is reported once, by the window, and nothing is kept.
    server.script("BANKMSGSRQV1", Reply::answer(200, ofxtest::fixture(QStringLiteral("status-15500.ofx"))));
    // Keeping is ticked on purpose. An empty keychain afterwards shows that the password is stored
    // after a successful sign-on and not when the sheet closes.
    typePassword("wrong1", true);
    item(*w, "doDownload:")->trigger();
    ASSERT_TRUE(waitForMessage(QStringLiteral("Unable to get your statement.")));
    // Compares the whole list, so a second report of the same failure would be caught too.
    EXPECT_EQ(shownMessages(), QStringList{QStringLiteral("Unable to get your statement.")});
    EXPECT_TRUE(kept("30300").isEmpty());
    EXPECT_EQ(count("ZOLBTRANSACTIONS"), QStringLiteral("0"));
}

// The keychain must follow the bank: the old password survives a refused change and is replaced
// after a confirmed one. Otherwise the next download would sign on with a password the bank does
// not accept.
TEST_F(DirectConnectWindowTest, APasswordChangeIsKeptOnlyWhenTheBankConfirmsIt) {
    banking::BankingSignupServices::savePasswordInKeychain(QStringLiteral("old123"), QStringLiteral("30300"),
                                                           QStringLiteral("harbor-user"), keychain.get());
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Visa");
    EXPECT_FALSE(item(*w, "doChangePassword:")->isEnabled()) << "the card's bank allows no change";
    choose(*w, "Checking");
    ASSERT_TRUE(item(*w, "doChangePassword:")->isEnabled());

    // Builds an answer whose sign-on succeeds with code 0 and whose password change carries the
    // given code. HTTP status and severity are the same in both uses, so the outcome hangs on the
    // code alone: "15500" fails, while "0" succeeds although the severity still reads ERROR.
    const auto pinReply = [](const char* code) {
        return Reply::answer(
            200,
            ofxtest::document(QStringLiteral("<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                                             "<DTSERVER>20240131<LANGUAGE>ENG</SONRS><PINCHTRNRS><TRNUID>1"
                                             "<STATUS><CODE>%1<SEVERITY>ERROR</STATUS><PINCHRS><USERID>u"
                                             "</PINCHRS></PINCHTRNRS></SIGNONMSGSRSV1>")
                                  .arg(QLatin1String(code)))
                .toLatin1());
    };
    // Arms the sheet's answer and then triggers the action, in that order. The sheet is tried with
    // two unusable passwords before the good one.
    const auto change = [&](const char* next) {
        testsupport::whenModalRuns<banking::ChangePasswordController>(
            [](QWidget* m) { return qobject_cast<banking::ChangePasswordController*>(m); },
            [next](banking::ChangePasswordController& sheet) {
                // The current password is filled in from the keychain, so this also checks that
                // the entry saved at the start was found.
                EXPECT_EQ(sheet.currentField()->text(), QStringLiteral("old123"));
                EXPECT_TRUE(sheet.rulesText()->text().startsWith(
                    QStringLiteral("Your password must be between 4 and 12 characters long.")));
                // Both fields get the same text each time, so a mismatch between them cannot be
                // what keeps OK disabled.
                QTest::keyClicks(sheet.newField(), QStringLiteral("old123"));
                QTest::keyClicks(sheet.confirmField(), QStringLiteral("old123"));
                EXPECT_FALSE(sheet.okButton()->isEnabled()) << "the same as the current one";
                // Typing adds to what is there, so both fields are emptied between the attempts.
                sheet.newField()->clear();
                sheet.confirmField()->clear();
                QTest::keyClicks(sheet.newField(), QStringLiteral("no good"));
                QTest::keyClicks(sheet.confirmField(), QStringLiteral("no good"));
                EXPECT_FALSE(sheet.okButton()->isEnabled()) << "a space breaks the rules";
                sheet.newField()->clear();
                sheet.confirmField()->clear();
                QTest::keyClicks(sheet.newField(), QLatin1String(next));
                QTest::keyClicks(sheet.confirmField(), QLatin1String(next));
                if (const char* shot = std::getenv("TF_SCREENSHOT_DIR"))
                    testsupport::SaveScreenshot(
                        &sheet, {}, QString::fromUtf8(shot) + QStringLiteral("/direct-connect-change.png"),
                        true);
                ASSERT_TRUE(sheet.okButton()->isEnabled());
                QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
            });
        item(*w, "doChangePassword:")->trigger();
    };
    // The bank's refusal comes first, while the keychain still holds "old123"; the second round
    // then starts from the same current password, which the sheet check expects.
    server.script("PINCHTRNRQ", pinReply("15500"));
    change("new1234");
    ASSERT_TRUE(waitForMessage(QStringLiteral("Password change failed.")));
    EXPECT_EQ(kept("30300"), QStringLiteral("old123"));
    // Stops the test if no request arrived, since the next line reads the last one.
    ASSERT_EQ(requestsWith("PINCHTRNRQ"), 1);
    EXPECT_TRUE(server.requests.back().body.contains("<NEWUSERPASS>new1234\r\n"));

    // Separates the rounds, so the second wait is judged on its own alerts.
    alerts.shown.clear();
    server.script("PINCHTRNRQ", pinReply("0"));
    change("new5678");
    ASSERT_TRUE(waitForMessage(QStringLiteral("Password changed.")));
    EXPECT_EQ(kept("30300"), QStringLiteral("new5678"));
}

TEST_F(DirectConnectWindowTest, DownloadNeedsTheBanksAddress) {
    // Stores the card's settings again with no address, before the window opens. Visa is then
    // without one while Checking keeps its own, and the button has to follow the selected account.
    setUpOnline("Visa", "40400", "9999", "CREDITCARD", QString(), "");
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Visa");
    EXPECT_FALSE(item(*w, "doDownload:")->isEnabled());
    choose(*w, "Checking");
    EXPECT_TRUE(item(*w, "doDownload:")->isEnabled());
    picture("direct-connect-toolbar.png", w->widget());
}

TEST_F(DirectConnectWindowTest, TheToolbarHoldsItsItemsAndKeepsTheUsersArrangement) {
    using T = banking::DLTToolbar;
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Checking");
    T& toolbar = T::of(*w);
    EXPECT_EQ(toolbar.currentIdentifiers(), T::defaultItemIdentifiers());
    // The menu is one widget that moves between two parents: the toolbar item while that item is
    // shown, and a holder in the window once it is removed, as checked further down.
    EXPECT_EQ(w->accountPopup()->parentWidget()->objectName(), QStringLiteral("accountMenuItem"))
        << "the accounts menu stands in the toolbar";
    for (const char* always : {"doImport:", "showRenamingRules:", "gotoBankWebpage:", "doCustomize:"})
        EXPECT_TRUE(item(*w, always) && item(*w, always)->isEnabled()) << always;
    EXPECT_EQ(item(*w, "doAlignSideToSide:"), nullptr) << "offered, not shown by default";
    // Import File asks for a statement file as File > Import does; Renaming Rules shows their list.
    int asked = 0;
    const auto chooser = webConnectFileChooser();
    webConnectFileChooser() = [&] {
        ++asked;
        return QString();
    };
    item(*w, "doImport:")->trigger();
    settle();
    webConnectFileChooser() = chooser;
    EXPECT_EQ(asked, 1);
    item(*w, "showRenamingRules:")->trigger();
    settle();
    ASSERT_NE(banking::PayeeAliasListController::existingInstance(), nullptr);
    EXPECT_TRUE(banking::PayeeAliasListController::existingInstance()->widget()->isVisible());
    banking::PayeeAliasListController::existingInstance()->close();
    settle();
    // While a row is entered in the register nothing can be used.
    w->setCurrentDLTWindowState(kDLTWindowStateAddingToRegister);
    // The state alone does not touch the buttons; refresh() applies it to them.
    w->refresh();
    // The accounts menu, separators and flexible spaces are left out, as the check is about the
    // action buttons.
    for (const QString& id : toolbar.currentIdentifiers())
        if (id != T::kAccountMenuItem && id != T::kSeparatorItem && id != T::kFlexibleSpaceItem) {
            EXPECT_FALSE(toolbar.getToolbarItem(id)->isEnabled()) << id.toStdString();
        }
    // Back to normal before the palette is opened, because Customize was disabled as well.
    w->setCurrentDLTWindowState(kDLTWindowStateNormal);
    w->refresh();

    // The palette: Change Password and the accounts menu out, side by side in.
    testsupport::whenModalRuns<TFToolbarPalette>(
        [](QWidget* d) { return qobject_cast<TFToolbarPalette*>(d); },
        [](TFToolbarPalette& palette) {
            auto* current = palette.findChild<QListWidget*>(QStringLiteral("currentItems"));
            auto* allowed = palette.findChild<QListWidget*>(QStringLiteral("allowedItems"));
            // Items are found by their labels, not by position. The loop stops after a removal
            // because the rows behind it have moved up.
            for (const char* label : {"Change Password", "Tallyfold Account"})
                for (int i = 0; i < current->count(); ++i)
                    if (current->item(i)->text() == QLatin1String(label)) {
                        current->setCurrentRow(i);
                        palette.removeSelected();
                        break;
                    }
            // An added item goes in after the selected row, so choosing row 0 puts the new one at
            // index 1, where it is looked for below.
            current->setCurrentRow(0);
            for (int i = 0; i < allowed->count(); ++i)
                if (allowed->item(i)->text() == QLatin1String("Align Windows Horizontally"))
                    allowed->setCurrentRow(i);
            palette.addSelected();
            palette.accept();
        });
    item(*w, "doCustomize:")->trigger();
    settle();
    const QStringList now = toolbar.currentIdentifiers();
    EXPECT_FALSE(now.contains(T::kChangePasswordItem));
    EXPECT_FALSE(now.contains(T::kAccountMenuItem));
    // Index 1 follows from the selection of row 0 in the palette.
    EXPECT_EQ(now.value(1), T::kAlignSideToSideItem);
    EXPECT_EQ(item(*w, "doChangePassword:"), nullptr);
    ASSERT_NE(item(*w, "doAlignSideToSide:"), nullptr);
    EXPECT_TRUE(item(*w, "doAlignSideToSide:")->isEnabled());
    // Removing the item must not remove the means of choosing an account, so the menu returns to
    // its place in the window.
    EXPECT_EQ(w->accountPopup()->parentWidget()->objectName(), QStringLiteral("accountHolder"))
        << "the accounts menu is back in the window";
    EXPECT_TRUE(w->accountPopup()->isVisibleTo(w->widget()));
    // The arrangement is written to the user defaults, and the stored identifiers must equal those
    // on the toolbar, in the same order.
    const QVariantMap kept =
        UserDefaults::standardUserDefaults().objectForKey(QLatin1String(T::kConfigurationKey)).toMap();
    EXPECT_EQ(kept.value(QStringLiteral("identifiers")).toStringList(), now);
    // The defaults outlast this test; a stored arrangement would change the toolbar that later
    // tests open with.
    UserDefaults::standardUserDefaults().removeObjectForKey(QLatin1String(T::kConfigurationKey));
}

// Follows the logo along its path: the branding names an index file, the index names the picture,
// and the button then changes from the bank picture to the kept logo.
TEST_F(DirectConnectWindowTest, TheBankLogoComesWithTheBrandingAndOpensTheBanksSite) {
    QTemporaryDir folder;
    // The directory setting is static, so downloaded files land in the temporary folder until it
    // is reset at the end of the test, before the folder is deleted.
    FidirModel::setDownloadDirectory(folder.path());
    QByteArray bmp;
    {
        // An unusual size, 88 by 31, lets the test tell the downloaded logo from the 32 by 32 bank
        // picture by the icon size alone.
        QImage picture(88, 31, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "BMP"));
    }
    QByteArray branding = ofxtest::fixture(QStringLiteral("branding.ofx"));
    branding.replace("https://dc.example/prof", server.url("/prof").toLatin1());
    // Inserts the index address in front of an existing tag, which is written back after it. These
    // values have no closing tag, so the newline is what separates the two.
    branding.replace("<NRVN.FIWEBCONNECTLOGINURL>", "<NRVN.FIMARKETINDEXFILEURL>" +
                                                        server.url("/fi.ini").toLatin1() +
                                                        "\n<NRVN.FIWEBCONNECTLOGINURL>");
    server.script("NRVN.BRANDMSGSRQV1", Reply::answer(200, branding));
    // Plain file requests carry no marker in a body, so these answers are chosen by path. The
    // index has the logo's address in its ID_REGLOGO section.
    server.scriptPath("/fi.ini",
                      Reply::answer(200, "[ID_REGLOGO]\nURL=" + server.url("/logo.bmp").toLatin1() + "\n"));
    server.scriptPath("/logo.bmp", Reply::answer(200, bmp));
    std::vector<QUrl> opened;
    // The opener is a global hook; replacing it records the address without starting a browser,
    // and the former one is put back below.
    const auto browser = banking::bankingPageOpener();
    banking::bankingPageOpener() = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Checking");
    auto* logo = w->widget()->findChild<QToolButton*>(QStringLiteral("bankLogo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->iconSize(), QSize(32, 32)) << "no logo yet: the bank picture";
    EXPECT_EQ(logo->text(), w->model().getCurrentBankName());
    EXPECT_FALSE(logo->text().isEmpty());
    typePassword("secret", false);
    item(*w, "doDownload:")->trigger();
    ASSERT_TRUE(waitForMessage(QStringLiteral("We imported 3 transactions.")));
    (void)QTest::qWaitFor([&] { return logo->iconSize() == QSize(88, 31); }, 60000);
    // The logo may arrive after the summary, hence the wait above. Its result is ignored because
    // this comparison fails with the actual size.
    EXPECT_EQ(logo->iconSize(), QSize(88, 31)) << "the kept logo is shown";
    EXPECT_FALSE(banking::DirectConnectController::filePathForLogo(QStringLiteral("30300")).isEmpty());
    picture("direct-connect-logo.png", w->widget());
    QTest::mouseClick(logo, Qt::LeftButton);
    // Must hold before the first recorded address is read.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), FidirModel::sharedInstance().infoURLForBankNum(QStringLiteral("30300")));
    // The replacement refers to a local list, so it must not stay installed after the test.
    banking::bankingPageOpener() = browser;
    FidirModel::setDownloadDirectory(QString());
}

// With connection type 1 Download asks for the branding alone and opens the sign-in page it names.
// Cases cover a usable page, an address that must not be opened and a failed branding request.
TEST_F(DirectConnectWindowTest, ForStatementFilesDownloadOpensTheSignInPage) {
    setUpOnline("Checking", "30300", "111", "CHECKING", server.url(), "", 1);
    std::vector<QUrl> opened;
    const auto browser = banking::bankingPageOpener();
    banking::bankingPageOpener() = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Visa");
    choose(*w, "Checking");
    ASSERT_EQ(w->getCurrentBankConnectionType(), 1);
    QAction* download = item(*w, "doDownload:");
    ASSERT_TRUE(download && download->isEnabled()) << "the directory knows a sign-in page";
    EXPECT_FALSE(item(*w, "doChangePassword:")->isEnabled());
    // An empty page means that no page may be opened, and an empty message that no alert may be
    // shown.
    struct Case {
        const char* what;
        Reply branding;
        QString page, message;
    };
    QByteArray fileLogin = ofxtest::fixture(QStringLiteral("branding.ofx"));
    // Puts a local file address where the sign-in page belongs; the opener must not be called with
    // it.
    fileLogin.replace("https://bank.example/login", "file:///etc/passwd");
    const std::vector<Case> cases{
        {"the branding's page", Reply::answer(200, ofxtest::fixture(QStringLiteral("branding.ofx"))),
         QStringLiteral("https://bank.example/login"), QString()},
        {"a page that is no web address", Reply::answer(200, fileLogin), QString(), QString()},
        {"no branding", Reply::answer(500, {}), QString(),
         QStringLiteral("Unable to get branding information.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests, pages and alerts are emptied for each case, so the counts below apply to one
        // pass.
        server.requests.clear();
        opened.clear();
        alerts.shown.clear();
        server.script("NRVN.BRANDMSGSRQV1", c.branding);
        download->trigger();
        // While the branding is on its way the status sheet is up.
        const auto sheets = w->widget()->findChildren<QDialog*>(QStringLiteral("connectionStatusSheet"));
        // The status sheets are counted right after the trigger, before the test processes events,
        // so the answer cannot have ended the pass yet. A sheet left over from the previous case
        // would make the count 2.
        ASSERT_EQ(sheets.size(), 1) << "one sheet, of this pass";
        QDialog* sheet = sheets.front();
        EXPECT_TRUE(sheet->isVisible());
        if (const char* shot = std::getenv("TF_SCREENSHOT_DIR");
            shot && opened.empty() && c.message.isEmpty())
            testsupport::SaveScreenshot(
                sheet, {}, QString::fromUtf8(shot) + QStringLiteral("/direct-connect-status.png"), true);
        (void)QTest::qWaitFor([&] { return !server.requests.empty(); }, 60000);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(waitForMessage(c.message));
        }
        // Leaves time for a second request, page or alert, which the exact counts below would then
        // expose.
        QTest::qWait(200);
        settle();
        EXPECT_EQ(requestsWith("NRVN.BRANDMSGSRQV1"), 1);
        EXPECT_EQ(int(server.requests.size()), 1) << "no password, profile or statement asked";
        EXPECT_EQ(opened.size(), c.page.isEmpty() ? 0u : 1u);
        if (!c.page.isEmpty() && !opened.empty()) {
            EXPECT_EQ(opened.front(), QUrl(c.page));
        }
        EXPECT_EQ(alerts.shown.size(), c.message.isEmpty() ? 0u : 1u);
        // Looked up anew, because the sheet found earlier may have been deleted when the pass
        // ended.
        auto* status = w->widget()->findChild<QDialog*>(QStringLiteral("connectionStatusSheet"));
        EXPECT_TRUE(!status || !status->isVisible()) << "the status sheet ended";
    }
    banking::bankingPageOpener() = browser;
}

TEST_F(DirectConnectWindowTest, AligningTwiceReturnsBothWindowsToTheirFrames) {
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    // Side by side is offered, not shown by default: every offered item on the toolbar.
    banking::DLTToolbar::of(*w).setItems(banking::DLTToolbar::allowedItemIdentifiers());
    choose(*w, "Visa");
    choose(*w, "Checking");
    // The register opens as a result of choosing the account; its window is needed here for its
    // frame.
    FormWinType* form = RegFindWindow(false, checking);
    ASSERT_NE(form, nullptr) << "choosing the account opens its register";
    auto* reg = qobject_cast<QWidget*>(FormWinGetWindow(form));
    // The whole arrangement is measured against the visible area that holds the company's windows.
    const QRect area = CompanyWindowArea::area()->viewport()->rect();
    for (const char* arrangement : {"doAlign:", "doAlignSideToSide:"}) {
        SCOPED_TRACE(arrangement);
        // Taken before each arrangement as the frames to return to. The second pass starts from
        // the frames that the first one restored.
        const QRect window = CompanyWindowArea::frame(w->widget());
        const QRect regFrame = CompanyWindowArea::frame(reg);
        QAction* align = item(*w, arrangement);
        ASSERT_TRUE(align && align->isEnabled());
        align->trigger();
        settle();
        const QRect alignedWindow = CompanyWindowArea::frame(w->widget());
        const QRect alignedReg = CompanyWindowArea::frame(reg);
        EXPECT_EQ(alignedReg.top(), area.top());
        if (QLatin1String(arrangement) == QLatin1String("doAlign:")) {
            // Stacked: the register is at the top with the left edge and width of the downloads
            // window, which is moved down to the lower edge.
            EXPECT_EQ(alignedReg.left(), alignedWindow.left());
            EXPECT_EQ(alignedReg.width(), window.width());
            // QRect's bottom is its last row, so a frame from 0 with a height of 100 ends at 99. A
            // strictly smaller bottom therefore means that the two frames share no row; the same
            // goes for right and left below.
            EXPECT_LT(alignedReg.bottom(), alignedWindow.top());
            EXPECT_EQ(alignedWindow.bottom(), area.bottom());
            picture("direct-connect-aligned.png");
        } else {
            EXPECT_LT(alignedReg.right(), alignedWindow.left());
            EXPECT_EQ(alignedWindow.top(), area.top());
        }
        // The same button undoes its own arrangement on the second use.
        align->trigger();
        settle();
        EXPECT_EQ(CompanyWindowArea::frame(w->widget()), window);
        EXPECT_EQ(CompanyWindowArea::frame(reg), regFrame);
    }
}

// An active arrangement belongs to the window rather than to one account: the next account's
// register takes its place, and undoing still leads back to the frame the window had at the start.
TEST_F(DirectConnectWindowTest, AnotherAccountTakesTheActiveArrangement) {
    banking::DLTWindowController* w = openWindow();
    ASSERT_NE(w, nullptr);
    choose(*w, "Checking");
    const QRect window = CompanyWindowArea::frame(w->widget());
    item(*w, "doAlign:")->trigger();
    settle();
    // The arranged frame is kept to show that choosing another account places the register around
    // the window and leaves the window where it is.
    const QRect alignedWindow = CompanyWindowArea::frame(w->widget());
    choose(*w, "Visa");
    FormWinType* form = RegFindWindow(false, card);
    ASSERT_NE(form, nullptr);
    auto* cardRegister = qobject_cast<QWidget*>(FormWinGetWindow(form));
    const QRect reg = CompanyWindowArea::frame(cardRegister);
    EXPECT_EQ(reg.top(), CompanyWindowArea::area()->viewport()->rect().top());
    EXPECT_EQ(reg.left(), alignedWindow.left());
    EXPECT_EQ(reg.width(), alignedWindow.width());
    EXPECT_LT(reg.bottom(), alignedWindow.top());
    EXPECT_EQ(CompanyWindowArea::frame(w->widget()), alignedWindow);
    // Undone, the window returns to its frame from before the first arrangement.
    item(*w, "doAlign:")->trigger();
    settle();
    // Compared with the frame from before the first Align, so the change of account in between
    // must not have replaced the remembered one.
    EXPECT_EQ(CompanyWindowArea::frame(w->widget()), window);
    // Shown again from the menu, the window starts unaligned: Align arranges instead of undoing.
    item(*w, "doAlign:")->trigger();
    settle();
    // The same controller comes back, so the forgotten arrangement is a reset of the existing
    // window and not the state of a new one.
    ASSERT_EQ(openWindow(), w);
    item(*w, "doAlign:")->trigger();
    settle();
    const QRect again = CompanyWindowArea::frame(w->widget());
    // Had Align undone the earlier arrangement, the window would be back at its first frame;
    // instead it has to sit at the lower edge, below the card's register.
    EXPECT_NE(again, window);
    EXPECT_EQ(again.bottom(), CompanyWindowArea::area()->viewport()->rect().bottom());
    EXPECT_LT(CompanyWindowArea::frame(cardRegister).bottom(), again.top());
}

} // namespace
} // namespace bankingtest
