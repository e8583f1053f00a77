// The online-banking set-up assistant from the program's start-up: Banking > Online Banking > Set Up
// Account for Online Services…, its panes driven by keys and clicks, and its exchange against the loopback
// OFX server: the account list and the company account chosen for each row, the first statements, the
// keychain, a refused sign-on, the first-sign-on password change and the account typed by hand.

#include "DLTWindowFixture.h"

#include "../OfxTestDocuments.h"
#include "support/ModalRun.h"
#include "support/OFXTestServer.h"

#include "app/document/MenuValidation.h"
#include "banking/BankingLinks.h"
#include "banking/FIDownloadController.h"
#include "banking/FidirModel.h"
#include "banking/ui/BankingSignupController.h"
#include "core/base/Keychain.h"
#include "core/base/SecretStore.h"

#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>

namespace bankingtest {
namespace {

using Reply = testsupport::OFXTestServer::Reply;
using banking::BankingSignupController;

// Runs the online-banking set-up assistant through its real widgets against a loopback OFX server,
// from the menu item to the stored result. The functions here build the server's account lists;
// the fixture points the institution directory, the secret store, the page opener and the server
// addresses to its own, and resets them afterwards because they belong to the whole process. A
// test scripts its replies, opens the assistant, walks the panes by number and waits for the
// exchanges to end. It then compares the widgets, the requests sent, the rows in the store and the
// keychain.
QString accountInfo(const QString& accounts, const QString& signOnExtra = QString()) {
    // signOnExtra goes in after the sign-on response but before the sign-on message set closes,
    // because that is where OFX expects the reply to a password change. Placed after the closing
    // tag it would belong to no message set.
    return ofxtest::document(
        QStringLiteral("<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240131"
                       "<LANGUAGE>ENG</SONRS>") +
        signOnExtra +
        QStringLiteral(
            "</SIGNONMSGSRSV1><SIGNUPMSGSRSV1><ACCTINFOTRNRS><TRNUID>2<STATUS><CODE>0<SEVERITY>INFO"
            "</STATUS><ACCTINFORS><DTACCTUP>20231201") +
        accounts + QStringLiteral("</ACCTINFORS></ACCTINFOTRNRS></SIGNUPMSGSRSV1>"));
}

// BANKID here is a routing number, not the institution's number in the directory. The pairing rows
// expected later hold 30300, so they also show that the institution's number is stored and not
// this one. The values are passed in one arg call, so a percent sign in one of them is not taken
// for a further place to fill.
QString bankAccount(const char* description, const char* number, const char* type) {
    return QStringLiteral(
               "<ACCTINFO><DESC>%1<BANKACCTINFO><BANKACCTFROM><BANKID>121000358<ACCTID>%2<ACCTTYPE>%3"
               "</BANKACCTFROM><SUPTXDL>Y<XFERSRC>Y<XFERDEST>Y<SVCSTATUS>ACTIVE</BANKACCTINFO>"
               "</ACCTINFO>")
        .arg(QLatin1String(description), QLatin1String(number), QLatin1String(type));
}

// A card entry carries neither a bank id nor an account type. The type that the table shows and
// the pairing stores for it can only come from the element being CCACCTINFO.
QString cardAccount(const char* description, const char* number) {
    return QStringLiteral(
               "<ACCTINFO><DESC>%1<CCACCTINFO><CCACCTFROM><ACCTID>%2</CCACCTFROM><SUPTXDL>Y<XFERSRC>N"
               "<XFERDEST>N<SVCSTATUS>ACTIVE</CCACCTINFO></ACCTINFO>")
        .arg(QLatin1String(description), QLatin1String(number));
}

// The shared set-up leads the assistant through a chain of replies: the branding names the profile
// address, the profile names the OFX address, and both are rewritten to the loopback server. The
// last links, the account list and the statements, are scripted by each test that gets that far.
class BankingSignupTest : public DLTWindowCompany {
protected:
    void SetUp() override {
        DLTWindowCompany::SetUp();
        // A failed ASSERT or a skip in the base SetUp returns only from the base, so it has to be
        // asked for here. Going on would use a company that may not be open.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(server.ready());
        // A directory of today in a folder of the test's own: no refresh replaces it meanwhile.
        ASSERT_TRUE(folder.isValid());
        // The directory has to be set before the copy and the reload, since both work on whatever
        // folder is current.
        FidirModel::setDownloadDirectory(folder.path());
        FidirModel::copyBundleFIDir();
        FidirModel::invalidateAndReload();
        SetDefaultSecretStore(keychain);
        // The loopback server presents its own certificate, which no system authority has signed.
        // Without this entry the connections to it would be refused.
        banking::DirectConnectController::setExtraCaCertificates({server.certificate});
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("BrandingURL"), server.url("/brand"));
        QByteArray branding = ofxtest::fixture(QStringLiteral("branding.ofx"));
        branding.replace("https://dc.example/prof", server.url("/prof").toLatin1());
        // Replies are scripted under the name of a message set. A later script for the same name
        // takes the place of the earlier one, which is how a test overrides the profile scripted
        // on the next line.
        server.script("NRVN.BRANDMSGSRQV1", Reply::answer(200, branding));
        scriptProfile(false);
        // The opener captures the fixture, so it must not outlive it; TearDown puts in one that
        // opens nothing. Returning true reports the page as opened.
        banking::bankingPageOpener() = [this](const QUrl& url) {
            opened << url.toString();
            return true;
        };
    }
    void TearDown() override {
        // The assistant goes first, while the server, the secret store and the directory it uses
        // are still in place. The turn after it lets pending events run before those are taken
        // away.
        if (BankingSignupController* assistant = BankingSignupController::currentInstance())
            assistant->cancel();
        turn();
        banking::bankingPageOpener() = [](const QUrl&) { return false; };
        UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("BrandingURL"));
        banking::DirectConnectController::setExtraCaCertificates({});
        SetDefaultSecretStore(nullptr);
        DLTWindowCompany::TearDown();
        // The temporary folder is deleted along with the fixture, so the model has to be pointed
        // away from it and reloaded before then.
        FidirModel::setDownloadDirectory(QString());
        FidirModel::invalidateAndReload();
    }
    void scriptProfile(bool changeFirst) {
        QByteArray profile = ofxtest::fixture(QStringLiteral("profile.ofx"));
        profile.replace("https://dc.example/ofx", server.url().toLatin1());
        // replace does nothing when the text is absent, so this depends on the fixture document
        // holding CHGPINFIRST with N. With Y the assistant asks for a new password at the first
        // sign-on.
        if (changeFirst)
            profile.replace("<CHGPINFIRST>N", "<CHGPINFIRST>Y");
        server.script("PROFMSGSRQV1", Reply::answer(200, profile));
    }
    // Banking > Online Banking > Set Up Account for Online Services…, revalidated as the menu opens.
    QAction* setUpItem() {
        QAction* item = menuItem("showBankingSetup:");
        // The item is validated when a menu holding it is about to show, so its enabled state is
        // current only after this signal. A missing item gives an empty list here and is returned
        // as null.
        for (QObject* owner : item ? item->associatedObjects() : QObjectList())
            if (auto* menu = qobject_cast<QMenu*>(owner))
                Q_EMIT menu->aboutToShow();
        return item;
    }
    BankingSignupController* openAssistant() {
        QAction* item = setUpItem();
        // ASSERT cannot be used in a function that returns a value, so failures are noted with
        // EXPECT and null is returned. Triggering a disabled action does nothing, and in that case
        // too a caller sees null unless an assistant was open before.
        EXPECT_TRUE(item && item->isEnabled());
        if (!item)
            return nullptr;
        item->trigger();
        settle();
        BankingSignupController* assistant = BankingSignupController::currentInstance();
        if (assistant) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(assistant->widget()));
        }
        return assistant;
    }
    // Picks the institution in the searched table.
    static void pickInstitution(BankingSignupController& a, const char* search, const QString& name) {
        a.searchField()->setFocus();
        QTest::keyClicks(a.searchField(), QLatin1String(search));
        turn();
        QAbstractItemModel* model = a.institutionTable()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name) {
                // The click goes to the viewport, because that is the widget that receives the
                // mouse events of an item view and the one visualRect is measured in. A name that
                // is not in the searched table is never clicked, and the check of Next below then
                // reports it.
                const QRect cell = a.institutionTable()->visualRect(model->index(row, 0));
                QTest::mouseClick(a.institutionTable()->viewport(), Qt::LeftButton, {}, cell.center());
            }
        turn();
        EXPECT_TRUE(a.nextButton()->isEnabled()) << name.toStdString();
    }
    static void next(BankingSignupController& a) {
        // A failed ASSERT leaves only this helper, and the test goes on. That is why the tests
        // check the pane number after calling it.
        ASSERT_TRUE(a.nextButton()->isEnabled()) << "on pane " << a.currentTabNumber();
        QTest::mouseClick(a.nextButton(), Qt::LeftButton);
        settle();
    }
    static void pick(QRadioButton* button) {
        // Clicks near the left edge, on the indicator. A radio button stretched by its layout does
        // not react to a click in the blank space beyond its text, where its centre may lie.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        turn();
    }
    static void typeInto(QLineEdit* field, const char* text) {
        field->setFocus();
        // With the old text selected the first key replaces it, so a field can be filled a second
        // time, as the confirmation is in signIn.
        field->selectAll();
        QTest::keyClicks(field, QLatin1String(text));
    }
    static void signIn(BankingSignupController& a, const char* password, bool keep) {
        EXPECT_EQ(a.nextButton()->text(), QStringLiteral("Sign In"));
        typeInto(a.userIDField(), "harbor-user");
        typeInto(a.passwordField(), password);
        // A differing confirmation comes first to show that Next stays off; the matching one then
        // turns it on. The helper ends by pressing Next, so it returns with the exchange possibly
        // still running, and callers wait for its outcome.
        typeInto(a.confirmField(), "x");
        EXPECT_FALSE(a.nextButton()->isEnabled()) << "the confirmation differs";
        typeInto(a.confirmField(), password);
        EXPECT_EQ(a.passwordField()->echoMode(), QLineEdit::Password);
        if (keep)
            QTest::mouseClick(a.keepInKeychain(), Qt::LeftButton, {},
                              QPoint(6, a.keepInKeychain()->height() / 2));
        next(a);
    }
    // Waits (for at most a minute) for the condition, running the event loop.
    template <class Condition>
    static bool waitFor(Condition done) {
        // Gives false when the time runs out instead of failing, so a caller has to assert the
        // result.
        return QTest::qWaitFor(done, 60000);
    }
    static void choose(QComboBox* box, const QString& title) {
        const int at = box->findText(title);
        ASSERT_GE(at, 0) << title.toStdString();
        box->setCurrentIndex(at);
        // setCurrentIndex does not emit activated, which a combo box sends only for a choice made
        // by the user. It is emitted by hand so that code listening for that choice runs.
        Q_EMIT box->activated(at);
        turn();
    }
    // False stands for a title that is missing as well as for one that is disabled. To show that a
    // title is absent, the tests ask findText for -1 instead.
    static bool itemEnabled(QComboBox* box, const QString& title) {
        auto* model = qobject_cast<QStandardItemModel*>(box->model());
        const int at = box->findText(title);
        return model && at >= 0 && model->item(at)->isEnabled();
    }
    // Looks under the service built from the institution's name and number, for the user that
    // signIn types. The password stays empty when nothing was stored, which is how the tests see
    // that nothing was kept.
    QString kept(const char* bid) {
        QString user = QStringLiteral("harbor-user"), password;
        KeychainController::getPasswordFromKeyChain(
            keychain.get(),
            banking::BankingSignupServices::passwordKey(
                FidirModel::sharedInstance().nameForBankNum(QLatin1String(bid)), QLatin1String(bid)),
            &user, &password);
        return password;
    }
    QString pairing(const char* name) const {
        // The settings record is read as a comparison with 0, so the expected text does not depend
        // on its number: 30300|12|SAVINGS|2|1 ends in 1 for any record above 0.
        return sql(QStringLiteral("SELECT ZFIBID, ZFIACCOUNTNUMBER, ZFIACCOUNTTYPE, ZFIDOWNLOADMETHOD, "
                                  "ZFISETTINGSRECNUM > 0 FROM ZACCOUNTS WHERE ZNAME = '%1'")
                       .arg(QLatin1String(name)));
    }
    QStringList messages() {
        QStringList out;
        for (const AlertRequest& a : alerts.shown)
            out << a.message + QStringLiteral(" / ") + a.informativeText;
        // Clearing the list makes each call cover only the alerts since the last one, so a test
        // can check one step at a time.
        alerts.shown.clear();
        return out;
    }
    void shot(BankingSignupController& a, const char* name) { picture(name, a.widget()); }

    // Shared between the fixture, which reads it in kept, and the process-wide default store,
    // which holds it until TearDown.
    std::shared_ptr<InMemorySecretStore> keychain = std::make_shared<InMemorySecretStore>();
    testsupport::OFXTestServer server;
    QStringList opened;
    QTemporaryDir folder;
};

TEST_F(BankingSignupTest, SignsInPairsTheChosenAccountsAndStoresTheirFirstStatements) {
    using namespace ofxtest;
    // Five entries leave three rows. 111 belongs to Checking, which is set up already, and the
    // second 12 repeats the first, so the rows are 12, 13 and 44 in that order.
    server.script(
        "SIGNUPMSGSRQV1",
        Reply::answer(200, accountInfo(bankAccount("Everyday", "111", "CHECKING") +
                                       bankAccount("Rainy Day", "12", "SAVINGS") +
                                       bankAccount("Rainy Day", "12", "SAVINGS") +
                                       bankAccount("Bills", "13", "CHECKING") + cardAccount("Card", "44"))
                               .toLatin1()));
    // Two lines for account 12 and one for card 44. The same numbers come back as two statements
    // in the window and as two and one rows in the store. Account 13 has no statement because no
    // company account is chosen for it.
    server.script(
        "BANKMSGSRQV1",
        Reply::answer(
            200, document(signOn(QStringLiteral("30300"), QStringLiteral("Harbor"), QStringLiteral("2000")) +
                          bankMessages(bankStatement(line(QStringLiteral("S1")) + line(QStringLiteral("S2")),
                                                     QStringLiteral("<ACCTID>12<ACCTTYPE>SAVINGS"))) +
                          cardMessages(cardStatement(line(QStringLiteral("K1")), QStringLiteral("44"))))
                     .toLatin1()));
    // A stored state is put there so that its removal at the end can be seen. Without it that
    // check would pass even if finishing removed nothing.
    UserDefaults::standardUserDefaults().setObject(
        QStringLiteral("BankSetupState"),
        QVariantMap{{QStringLiteral("currentTabNumber"), QStringLiteral("0")}});
    int16_t pattern = -1;
    int16_t made = 0;
    // Takes the place of the new-account window: it notes the pattern it was given and makes the
    // card account at once, so the row has a new account to pick when the call returns. It refers
    // to locals of this test and is therefore removed at the end.
    banking::BankingSignupServices::newAccountEditor() = [&](int16_t from, TFWindowRef) {
        pattern = from;
        made = addAccount("Harbor Card", kAccntCreditCard);
    };

    BankingSignupController* a = openAssistant();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(setUpItem()->isEnabled()) << "one assistant at a time";
    EXPECT_EQ(a->currentTabNumber(), 0);
    EXPECT_FALSE(a->backButton()->isEnabled());
    EXPECT_FALSE(a->nextButton()->isEnabled());
    EXPECT_EQ(a->tabLabel()->text(), QStringLiteral("Select the financial institution for this account"));
    pickInstitution(*a, "gran", QStringLiteral("Granite Peak Trust"));
    EXPECT_EQ(a->institutionTable()->model()->rowCount(), 1) << "searched";
    shot(*a, "banking-setup-institution.png");
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 11) << "a special PIN";
    EXPECT_TRUE(a->havePINButton()->text().startsWith(QLatin1String("I have my Direct Connect PIN")));
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 3);
    EXPECT_EQ(a->tabLabel()->text(), QStringLiteral("Log in to Granite Peak Trust"));
    shot(*a, "banking-setup-sign-in.png");
    // The password holds the two characters that have to be escaped in the request. The server
    // must receive s3cret&lt;&amp; while the keychain must keep the plain form, and both are
    // checked below.
    signIn(*a, "s3cret<&", true);
    ASSERT_EQ(a->currentTabNumber(), 4);
    // accountChoice gives null until the account list has arrived, so it serves as the sign that
    // the exchange is over. The pane itself is already shown before that.
    ASSERT_TRUE(waitFor([&] { return a->accountChoice(0) != nullptr; }));

    // The set-up checking account and the repeated savings account are not offered.
    ASSERT_EQ(a->accountList().size(), 3u);
    EXPECT_EQ(a->accountTable()->model()->index(0, 1).data().toString(), QStringLiteral("12"));
    EXPECT_EQ(a->accountTable()->model()->index(2, 2).data().toString(), QStringLiteral("Creditcard"));
    EXPECT_FALSE(a->nextButton()->isEnabled());
    choose(a->accountChoice(0), QStringLiteral("Savings"));
    EXPECT_TRUE(a->nextButton()->isEnabled());
    // Rows 0 and 1 are both bank accounts and share their candidates, so a choice in one disables
    // the title in the other. Row 2 is a card, where the title does not appear at all.
    EXPECT_FALSE(itemEnabled(a->accountChoice(1), QStringLiteral("Savings"))) << "taken by the savings row";
    EXPECT_EQ(a->accountChoice(2)->findText(QStringLiteral("Savings")), -1) << "cards only in a card row";
    choose(a->accountChoice(2), QStringLiteral("New..."));
    EXPECT_EQ(pattern, card) << "pre-filled from the first card account";
    ASSERT_GT(made, 0);
    // The middle row is left without an account, and Next works all the same: one chosen row is
    // enough.
    EXPECT_EQ(a->accountPopupPicks(), QStringList({"Savings", "Select an Account", "Harbor Card"}));
    shot(*a, "banking-setup-accounts.png");
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 8);
    ASSERT_TRUE(waitFor([&] { return a->successLine()->isVisible(); }));
    EXPECT_EQ(a->nextButton()->text(), QStringLiteral("Done"));
    shot(*a, "banking-setup-done.png");
    // The statement request is the last one sent at this point, so back() is the one to look at.
    EXPECT_TRUE(server.requests.back().body.contains("<USERPASS>s3cret&lt;&amp;\r\n"));
    // A status that is not fatal is shown and the statements still count.
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QLatin1String("Info / "))) << shown[0].toStdString();
    DLTWindowController* dlt = DLTWindowController::existingInstance();
    ASSERT_NE(dlt, nullptr);
    EXPECT_EQ(dlt->tfoRootController().statementCount(), 2) << "the window reads the reply's statements";
    EXPECT_EQ(dlt->tfoRootController().accountID(1), QStringLiteral("44"));
    failShown();
    next(*a);
    EXPECT_EQ(BankingSignupController::currentInstance(), nullptr);
    EXPECT_TRUE(setUpItem()->isEnabled());
    EXPECT_FALSE(
        UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("BankSetupState")).isValid());

    // A fresh connection finds the pairings, the settings, the statements and the password.
    EXPECT_EQ(pairing("Savings"), QStringLiteral("30300|12|SAVINGS|2|1"));
    // Created during the assistant by the replaced editor, then paired like an existing account.
    // The type is CREDITCARD although the server's entry named none.
    EXPECT_EQ(pairing("Harbor Card"), QStringLiteral("30300|44|CREDITCARD|2|1"));
    EXPECT_EQ(count("ZFIACCOUNTSETTINGS", "ZBANKBID = '30300' AND ZBANKACCOUNTNUM IN ('12', '44')"),
              QStringLiteral("2"));
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZFIACCOUNTNUMBER = '12'"), QStringLiteral("2"));
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZFIACCOUNTNUMBER = '44'"), QStringLiteral("1"));
    EXPECT_EQ(kept("30300"), QStringLiteral("s3cret<&"));
    EXPECT_EQ(DLTWindowController::existingInstance(), dlt);
    // Only the end is compared, because a title in this menu carries blanks or a bullet before the
    // account name.
    EXPECT_TRUE(dlt->accountPopup()->currentText().endsWith(QLatin1String("Harbor Card")));
    banking::BankingSignupServices::newAccountEditor() = {};
    failShown();
}

TEST_F(BankingSignupTest, AnInstitutionWhoseAccountsAreAllSetUpOffersNone) {
    // The only account listed is the one Checking is already paired with, so no row is left to
    // offer.
    server.script("SIGNUPMSGSRQV1",
                  Reply::answer(200, accountInfo(bankAccount("Everyday", "111", "CHECKING")).toLatin1()));
    BankingSignupController* a = openAssistant();
    ASSERT_NE(a, nullptr);
    pickInstitution(*a, "Granite", QStringLiteral("Granite Peak Trust"));
    next(*a);
    next(*a);
    signIn(*a, "s3cret", false);
    // The label changes when the reply comes, so the wait looks for the start of the sentence and
    // the next check compares the whole of it.
    ASSERT_TRUE(waitFor(
        [&] { return a->tabLabel()->text().startsWith(QLatin1String("All accounts at this financial")); }));
    EXPECT_EQ(a->tabLabel()->text(),
              QStringLiteral("All accounts at this financial institution have already been set up."));
    EXPECT_FALSE(a->nextButton()->isEnabled());
    EXPECT_FALSE(a->accountTable()->isVisible());
    failShown();
    EXPECT_EQ(kept("30300"), QString()) << "nothing kept without Finish and the box";
}

TEST_F(BankingSignupTest, TheFirstSignOnChangesThePasswordOnlyWhenTheBankConfirmsIt) {
    scriptProfile(true);
    // The account list is the same in both replies of this test; only this status differs.
    // Whatever changes between the two attempts is thus due to the bank's answer on the password.
    const QString changed =
        QStringLiteral("<PINCHTRNRS><TRNUID>1<STATUS><CODE>%1<SEVERITY>%2</STATUS><PINCHRS>"
                       "<USERID>harbor-user</PINCHRS></PINCHTRNRS>");
    server.script("SIGNUPMSGSRQV1", Reply::answer(200, accountInfo(bankAccount("Bills", "13", "CHECKING"),
                                                                   changed.arg(QStringLiteral("15510"),
                                                                               QStringLiteral("ERROR")))
                                                           .toLatin1()));
    BankingSignupController* a = openAssistant();
    ASSERT_NE(a, nullptr);
    pickInstitution(*a, "Granite", QStringLiteral("Granite Peak Trust"));
    next(*a);
    next(*a);
    // First a password the rules refuse (too short), then one they take.
    QStringList tried{QStringLiteral("ab1"), QStringLiteral("n3wpass")};
    // Deals with one run of the password panel and arms itself again while passwords remain. That
    // has to happen before OK is clicked, because the refused ab1 brings the panel up again and
    // the click may not return until that run is over.
    std::function<void()> answer = [&] {
        testsupport::whenModalRuns<banking::SignupPasswordPanel>(
            [](QWidget* w) { return qobject_cast<banking::SignupPasswordPanel*>(w); },
            [&](banking::SignupPasswordPanel& panel) {
                const QString password = tried.takeFirst();
                QTest::keyClicks(panel.newField(), password);
                QTest::keyClicks(panel.confirmField(), password);
                if (!tried.isEmpty())
                    answer();
                QTest::mouseClick(panel.okButton(), Qt::LeftButton);
            });
    };
    // Armed before the sign-in starts, since the panel runs its own event loop and the test cannot
    // act until it closes.
    answer();
    signIn(*a, "0ld-pass", true);
    // Pane 3 is also where the sign-in began, so the pane alone would not show that anything had
    // happened. Three requests are the branding, the profile and the refused sign-on.
    ASSERT_TRUE(waitFor([&] { return server.requests.size() >= 3 && a->currentTabNumber() == 3; }));
    const QStringList shown = messages();
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(QLatin1String("Password invalid / "))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].startsWith(QLatin1String("Connection Error"))) << shown[1].toStdString();
    EXPECT_TRUE(server.requests.back().body.contains("<NEWUSERPASS>n3wpass"));
    EXPECT_TRUE(a->directConnect()->myNewPassword().isEmpty()) << "a refused change is dropped";
    // The old password stays in use after a refusal, so the next attempt signs on with one the
    // bank still knows.
    EXPECT_EQ(a->directConnect()->sharedAccountSettings()->accountUserPass, QStringLiteral("0ld-pass"));

    // Confirmed this time: the new password is the one kept at the end.
    server.script("SIGNUPMSGSRQV1",
                  Reply::answer(200, accountInfo(bankAccount("Bills", "13", "CHECKING"),
                                                 changed.arg(QStringLiteral("0"), QStringLiteral("INFO")))
                                         .toLatin1()));
    tried = {QStringLiteral("n3wpass")};
    answer();
    // Pressed without typing again: the user and the old password are still in their fields, and
    // the panel asks for the new one once more.
    next(*a);
    ASSERT_TRUE(waitFor([&] { return a->accountChoice(0) != nullptr; }));
    EXPECT_EQ(a->directConnect()->myNewPassword(), QStringLiteral("n3wpass"));
    EXPECT_TRUE(a->directConnect()->passwordChangeConfirmed());
    failShown();
}

TEST_F(BankingSignupTest, TheAccountTypedByHandIsPairedAndReleasedWhenTheSignOnIsRefused) {
    server.script("BANKMSGSRQV1", Reply::answer(200, ofxtest::fixture(QStringLiteral("status-15500.ofx"))));
    // Gives the number 7777 at this bank to another company account first, so that typing it by
    // hand below is refused as already used.
    ASSERT_TRUE(AccountPairing::associateAccountByName(QStringLiteral("Visa"), QStringLiteral("7777"),
                                                       QStringLiteral("CHECKING"), QStringLiteral("10102"), 2,
                                                       0));
    BankingSignupController* a = openAssistant();
    ASSERT_NE(a, nullptr);
    pickInstitution(*a, "harbor", QStringLiteral("Harbor & Pine Credit Union"));
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 1) << "three locations";
    choose(a->locationPopup(), QStringLiteral("Harbor & Pine Credit Union - Hillcrest"));
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 2);
    EXPECT_TRUE(a->directConnectButton()->isChecked());
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 6);
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 5) << "no account list at this location";
    EXPECT_FALSE(a->nextButton()->isEnabled());
    choose(a->companyAccountPopup(), QStringLiteral("Savings"));
    typeInto(a->accountNumberField(), "7777");
    // Eight digits keep Next off although the account and the number are filled in; the ninth, in
    // 121000358, turns it on.
    typeInto(a->routingField(), "12100035");
    EXPECT_FALSE(a->nextButton()->isEnabled()) << "eight routing digits";
    typeInto(a->routingField(), "121000358");
    next(*a);
    EXPECT_EQ(a->currentTabNumber(), 5);
    EXPECT_EQ(messages(),
              QStringList({"This Financial Institution account is already used by another Tallyfold "
                           "account / Please set up a different financial institution account, or "
                           "click Cancel to discontinue setup."}));
    // Only the number changes; the chosen account and the routing number are still in place, so
    // Next goes on to the sign-in.
    typeInto(a->accountNumberField(), "5555");
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 3);
    signIn(*a, "s3cret", true);
    EXPECT_EQ(a->currentTabNumber(), 8);
    EXPECT_FALSE(a->nextButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return a->currentTabNumber() == 3; }));
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QLatin1String("Tallyfold was unable to connect to the server")))
        << shown[0].toStdString();
    // ifnull turns a null bank number into empty text, so it can be told from the 0 expected after
    // the release. Method 0 makes Savings a free account again.
    EXPECT_EQ(sql(QStringLiteral(
                  "SELECT ZFIDOWNLOADMETHOD, ifnull(ZFIBID, '') FROM ZACCOUNTS WHERE ZNAME = 'Savings'")),
              QStringLiteral("0|0"))
        << "released again";
    // The box was ticked, but the set-up did not finish, so the password must not have been
    // stored.
    EXPECT_EQ(kept("10102"), QString());

    // Another fatal error: the error pane with its number, and the account released again.
    server.script("BANKMSGSRQV1", Reply::answer(500, "busy"));
    ASSERT_TRUE(a->nextButton()->isEnabled());
    next(*a);
    ASSERT_TRUE(waitFor([&] { return a->currentTabNumber() == 10; }));
    EXPECT_TRUE(a->errorText()->text().endsWith(QLatin1String("error message number 500")))
        << a->errorText()->text().toStdString();
    EXPECT_TRUE(a->backButton()->isVisible());
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFIDOWNLOADMETHOD FROM ZACCOUNTS WHERE ZNAME = 'Savings'")),
              QStringLiteral("0"));
}

TEST_F(BankingSignupTest, WebConnectOnlyOpensTheSiteAndAStoredPaneStartsThere) {
    BankingSignupController* a = openAssistant();
    ASSERT_NE(a, nullptr);
    pickInstitution(*a, "Meadow", QStringLiteral("Meadowlark Savings Bank"));
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 9);
    EXPECT_EQ(a->nextButton()->text(), QStringLiteral("Website"));
    EXPECT_EQ(a->cancelButton()->text(), QStringLiteral("Done"));
    // Next opens the site and stays on the pane, so the assistant has to be left with the other
    // button, which reads Done here.
    next(*a);
    EXPECT_EQ(a->currentTabNumber(), 9);
    EXPECT_EQ(opened, QStringList({"https://meadowlark.example/online"}));
    QTest::mouseClick(a->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(BankingSignupController::currentInstance(), nullptr);

    UserDefaults::standardUserDefaults().setObject(
        QStringLiteral("BankSetupState"),
        QVariantMap{{QStringLiteral("currentTabNumber"), QStringLiteral("5")}});
    a = openAssistant();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->currentTabNumber(), 5);
    EXPECT_EQ(a->panes()->currentIndex(), 5);
    a->cancel();
    settle();
    EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("BankSetupState")).isValid())
        << "only Finish removes it";
    UserDefaults::standardUserDefaults().setObject(
        QStringLiteral("BankSetupState"),
        QVariantMap{{QStringLiteral("currentTabNumber"), QStringLiteral("x")}});
    a = openAssistant();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->currentTabNumber(), 0);
    failShown();
}

// Control-Command-Z as the profile comes skips the first-sign-on change only under the debugging
// preference; both keys held at OK drop the change.
TEST_F(BankingSignupTest, TheHiddenSkipOfTheFirstPasswordChangeNeedsItsPreference) {
    scriptProfile(true);
    server.script(
        "SIGNUPMSGSRQV1",
        Reply::answer(200, accountInfo(bankAccount("Bills", "13", "CHECKING"),
                                       QStringLiteral("<PINCHTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>"
                                                      "INFO</STATUS><PINCHRS><USERID>harbor-user"
                                                      "</PINCHRS></PINCHTRNRS>"))
                               .toLatin1()));
    // The result joins two answers: 1 when the panel showed and 2 when a new password was kept. So
    // 3 is both, 1 is a panel whose change was dropped, 0 is neither, and -1 means that no
    // assistant opened.
    const auto panelShows = [&](bool allowed, bool keyFirst, bool heldAtOK) {
        UserDefaults::standardUserDefaults().setObject(QStringLiteral("debugging:bypasspasswordrules"),
                                                       allowed ? QStringLiteral("Y") : QStringLiteral("N"));
        BankingSignupController* a = openAssistant();
        if (!a)
            return -1;
        pickInstitution(*a, "Granite", QStringLiteral("Granite Peak Trust"));
        next(*a);
        next(*a);
        // A case whose panel never shows leaves its script waiting: it must not act in a later case.
        auto shown = std::make_shared<std::optional<bool>>(false);
        testsupport::whenModalRuns<banking::SignupPasswordPanel>(
            [](QWidget* w) { return qobject_cast<banking::SignupPasswordPanel*>(w); },
            [shown, heldAtOK](banking::SignupPasswordPanel& panel) {
                if (!shown->has_value())
                    return;
                *shown = true;
                QTest::keyClicks(panel.newField(), QStringLiteral("n3wpass"));
                QTest::keyClicks(panel.confirmField(), QStringLiteral("n3wpass"));
                QTest::mouseClick(panel.okButton(), Qt::LeftButton,
                                  heldAtOK ? Qt::ControlModifier | Qt::MetaModifier : Qt::NoModifier);
            });
        // signIn is not used here because it ends by running the event loop. The key must follow
        // the click on Next directly, so that it is the last event when the profile arrives.
        typeInto(a->userIDField(), "harbor-user");
        typeInto(a->passwordField(), "0ld-pass");
        typeInto(a->confirmField(), "0ld-pass");
        QTest::mouseClick(a->nextButton(), Qt::LeftButton);
        if (keyFirst)
            QTest::keyClick(a->widget(), Qt::Key_Z, Qt::ControlModifier | Qt::MetaModifier);
        waitFor([&] { return a->accountChoice(0) != nullptr; });
        // Read before cancel, while the assistant and its connection still exist.
        const QString changed = a->directConnect()->myNewPassword();
        a->cancel();
        settle();
        const bool panel = **shown;
        // Empties the optional that the pointer leads to, not the pointer. A script still waiting
        // then finds no value and leaves the panel of a later case alone.
        shown->reset();
        return (panel ? 1 : 0) + (changed.isEmpty() ? 0 : 2);
    };
    EXPECT_EQ(panelShows(false, true, false), 3) << "without the preference the panel asks and keeps";
    EXPECT_EQ(panelShows(true, true, false), 0) << "skipped";
    EXPECT_EQ(panelShows(true, false, false), 3) << "another last event asks";
    EXPECT_EQ(panelShows(true, false, true), 1) << "both keys at OK drop the change";
    // Both keys are held at OK but the preference is off, so the change is kept: this way out
    // needs the preference as much as the skip does.
    EXPECT_EQ(panelShows(false, false, true), 3);
    UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("debugging:bypasspasswordrules"));
}

// The sign-in and sign-up links open their pages through the opener; Refresh List runs the updater now
// and the table reads the directory again.
TEST_F(BankingSignupTest, TheLinksOpenTheirPagesAndRefreshListRunsTheUpdater) {
    BankingSignupController* a = openAssistant();
    ASSERT_NE(a, nullptr);
    const QString runs = folder.filePath(QStringLiteral("runs.txt"));
    const QString script = folder.filePath(QStringLiteral("updater.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each run appends a line to runs.txt, so the existence of that file proves that the script
    // was started. The quotes keep a path with blanks in one piece.
    file.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\nexit 0\n").arg(runs).toUtf8());
    file.close();
    // The script is closed before it is run, since a system may refuse to execute a file that is
    // open for writing, and it needs the execute permission to start at all.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FIDownloadController::sharedInstance().setUpdaterProgram(script);
    QPushButton* refresh = nullptr;
    for (QPushButton* button : a->widget()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Refresh List"))
            refresh = button;
    ASSERT_NE(refresh, nullptr);
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !FIDownloadController::sharedInstance().isDownloading(); }));
    // The controller is one for the whole process, so the script is taken out again as soon as it
    // has run; its folder goes away with this test.
    FIDownloadController::sharedInstance().setUpdaterProgram(QString());
    EXPECT_TRUE(QFile::exists(runs)) << "the updater ran";
    EXPECT_GT(a->institutionTable()->model()->rowCount(), 1) << "the directory read again";

    pickInstitution(*a, "Granite", QStringLiteral("Granite Peak Trust"));
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 11);
    pick(a->needPINButton());
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 7);
    auto* signUp = a->widget()->findChild<QLabel*>(QStringLiteral("signUpLink"));
    ASSERT_NE(signUp, nullptr);
    ASSERT_FALSE(signUp->text().isEmpty());
    QTest::mouseClick(signUp, Qt::LeftButton);
    // The label's text is the address itself, so it can be compared with what the opener received.
    EXPECT_EQ(opened, QStringList({signUp->text()}));
    QTest::mouseClick(a->backButton(), Qt::LeftButton);
    settle();
    pick(a->havePINButton());
    next(*a);
    ASSERT_EQ(a->currentTabNumber(), 3);
    auto* login = a->widget()->findChild<QLabel*>(QStringLiteral("loginLink"));
    ASSERT_NE(login, nullptr);
    ASSERT_FALSE(login->text().isEmpty());
    QTest::mouseClick(login, Qt::LeftButton);
    // The list still holds the first page, so this also shows that going back and on again opened
    // nothing by itself.
    EXPECT_EQ(opened, QStringList({signUp->text(), login->text()}));
    failShown();
}

TEST_F(BankingSignupTest, TheDownloadedTransactionsWindowOffersTheSetUpWithoutAccounts) {
    // Method 0 with empty values releases the two accounts that the base company has set up, so
    // the window finds none to show.
    for (const char* name : {"Checking", "Visa"})
        ASSERT_TRUE(AccountPairing::associateAccountByName(QString::fromLatin1(name), {}, {}, {}, 0, 0));
    // The answer is queued before the window opens, because the alert comes up while it is
    // opening. It picks the button that starts the set-up.
    alerts.answer(1);
    ASSERT_NE(openWindow(), nullptr);
    settle();
    EXPECT_EQ(messages(), QStringList({"How to do banking in Tallyfold / How to Bank"}));
    BankingSignupController* a = BankingSignupController::currentInstance();
    ASSERT_NE(a, nullptr) << "Set Up opens the assistant";
    EXPECT_TRUE(a->widget()->isVisible());
    EXPECT_EQ(a->currentTabNumber(), 0);
    EXPECT_FALSE(setUpItem()->isEnabled());
    QTest::keyClick(a->widget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(BankingSignupController::currentInstance(), nullptr);
    EXPECT_TRUE(setUpItem()->isEnabled());
}

} // namespace
} // namespace bankingtest
