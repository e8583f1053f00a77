// Statement files a user downloaded, opened through Banking > Online Banking > Import Statement File… or
// from the desktop: refused whole when the institution does not offer what a statement needs, stored at
// once when every account is paired, or paired first in the association window.

#include "DLTWindowFixture.h"

#include "../../support/MessageBoxes.h"
#include "../OfxTestDocuments.h"

#include "app/document/DocActions.h"
#include "banking/FidirModel.h"
#include "banking/ui/MatchWindowController.h"
#include "core/ui/QtAlertPresenter.h"
#include "core/ui/ViewExtensions.h"
#include "entries/AccntForm.h"
#include "forms/FormMgr.h"
#include "forms/ListObj.h"
#include "kit/CompanyWindowArea.h"
#include "registers/Recon.h"
#include "registers/ReconForm.h"
#include "registers/RegWindows.h"

#include <QFile>
#include <QMenu>
#include <QTableWidget>

namespace {

using namespace bankingtest;

// Writes OFX documents into the fixture's directory, hands them to the program as a user would,
// and checks the messages shown, the windows open afterwards and the rows stored. Accounts are
// paired beforehand with pairedAccount() or during the test in the association window, and that
// decides which path an import takes. Messages gather in the fixture's alerts, so a test that
// looks at them after a further step clears them first or takes them with shownMessages().
class StatementFileWindowTest : public DLTWindowCompany {
protected:
    // The base set-up runs first. The Downloads directory is then named and made before
    // copyBundleFIDir() puts the list of institutions in place.
    void SetUp() override {
        DLTWindowCompany::SetUp();
        // A directory of today: the window need not wait for a refresh.
        FidirModel::setDownloadDirectory(dir.filePath(QStringLiteral("Downloads")));
        QDir().mkpath(dir.filePath(QStringLiteral("Downloads")));
        FidirModel::copyBundleFIDir();
        // webConnectFileChooser() gives back a reference to a program-wide hook, so the old
        // function is kept for TearDown. The replacement answers with whatever chosen holds at the
        // moment the menu asks, and no file panel opens.
        chooser = webConnectFileChooser();
        webConnectFileChooser() = [this] { return chosen; };
    }
    void TearDown() override {
        // The hook holds a pointer to this test object and would outlive it, so the old one is put
        // back before the object goes.
        webConnectFileChooser() = chooser;
        FidirModel::setDownloadDirectory(QString());
        // A failed ASSERT can end a test with the association window still open, so visible ones
        // are hidden before the base class takes the rest down. Other top-level widgets give null
        // from the cast and are skipped.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* match = qobject_cast<MatchWindowController*>(w); match && match->isVisible())
                match->hide();
        DLTWindowCompany::TearDown();
    }
    // bank and card are finished statements; an empty one leaves its whole message set out, so one
    // file can carry banking, cards or both. The file is closed when the function returns, so its
    // text is on disk before the caller opens the path. A name used again overwrites the earlier
    // file.
    QString statementFile(const char* name, const QString& bid, const QString& bank,
                          const QString& card = {}) {
        QString body = ofxtest::signOn(bid);
        if (!bank.isEmpty())
            body += ofxtest::bankMessages(bank);
        if (!card.isEmpty())
            body += ofxtest::cardMessages(card);
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ofxtest::document(body).toLatin1());
        return path;
    }
    // Several of these can be joined with + into one banking message set, as the association test
    // does with 601 and 602. The number and type become the statement's account id and kind, which
    // an account has to carry to count as paired.
    static QString bank(const char* number, const char* type, const QString& lines) {
        return ofxtest::bankStatement(
            lines, QStringLiteral("<ACCTID>%1<ACCTTYPE>%2").arg(QLatin1String(number), QLatin1String(type)));
    }
    // Banking > Online Banking > Import Statement File…, the file picked in the open panel.
    void import(const QString& path) {
        // Set before the trigger, since the hook is asked while the menu item runs. When one of
        // the ASSERTs below fails it leaves just this helper; the test goes on, so it has to check
        // the result itself.
        chosen = path;
        QAction* item = menuItem("importWebConnectFile:");
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        settle();
    }
    static MatchWindowController* matchWindow() {
        DLTWindowController* w = DLTWindowController::existingInstance();
        return w ? w->matchWindowController() : nullptr;
    }
    // Reads the titles in menu order, with separators as empty text. The flags are appended, so
    // enabled has to come in empty for its indexes to agree with the titles. The pop-up must have
    // Qt's standard item model; the cast gives null for another kind.
    static QStringList items(QComboBox* popup, QList<bool>* enabled = nullptr) {
        QStringList out;
        auto* model = qobject_cast<QStandardItemModel*>(popup->model());
        for (int i = 0; i < model->rowCount(); ++i) {
            out << model->item(i)->text();
            if (enabled)
                *enabled << model->item(i)->isEnabled();
        }
        return out;
    }
    // Down arrows on the row's pop-up until the title is chosen.
    static void pick(QComboBox* popup, const QString& title) {
        // With arrow keys the pop-up reacts as it does to a user: Qt passes over disabled items,
        // and titles on the way are chosen for a moment. The loop stops after count() presses, so
        // a title that cannot be reached ends quietly with another one chosen.
        popup->setFocus();
        for (int i = 0; i < popup->count() && popup->currentText() != title; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        turn();
    }
    // Makes an account as a finished pairing would leave it: institution id, account number and
    // kind are what a statement is matched by, and the download method is 1, the value the
    // association window also stores. The result is the new account's number, above 0 when it was
    // saved.
    int16_t pairedAccount(const char* name, int16_t type, const char* bid, const char* number,
                          const char* kind) {
        Accnt a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        a.fiBID = QString::fromLatin1(bid);
        a.fiAccountNumber = QString::fromLatin1(number);
        a.fiAccountType = QString::fromLatin1(kind);
        a.fiDownloadMethod = 1;
        return write(gpAccntList(), 0, a);
    }

    QString chosen;
    std::function<QString()> chooser;
};

TEST_F(StatementFileWindowTest, AFileTheInstitutionCannotServeIsRefusedWhole) {
    // 20200 offers statement files for banking, not for cards.
    import(statementFile("both.tfo", QStringLiteral("20200"),
                         bank("501", "CHECKING", ofxtest::line(QStringLiteral("S1"))),
                         ofxtest::cardStatement(ofxtest::line(QStringLiteral("S2")))));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("Unable to read the statement file."));
    EXPECT_EQ(alerts.shown[0].informativeText, QStringLiteral("Please contact your finanical institution."));
    alerts.shown.clear();
    // S1 is from banking, which this institution does offer, yet it is not stored either: one
    // statement that cannot be served turns down the whole file.
    EXPECT_EQ(count("ZOLBTRANSACTIONS"), QStringLiteral("0"));
    EXPECT_EQ(DLTWindowController::existingInstance(), nullptr) << "nothing is left open for the file";

    QFile garbage(dir.filePath(QStringLiteral("garbage.ofx")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("OFXHEADER:100\r\n\r\n<OFX><nothing");
    // Closed by hand because the object lives on to the end of the test, and the text must be on
    // disk before the import reads it. The header line is there, but the tag in the body is cut
    // off.
    garbage.close();
    import(garbage.fileName());
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText, QStringLiteral("Please contact your financial institution."));
    alerts.shown.clear();
    EXPECT_EQ(count("ZOLBTRANSACTIONS"), QStringLiteral("0"));
}

TEST_F(StatementFileWindowTest, AFileOfPairedAccountsIsStoredAtOnceAndItsAccountShown) {
    ASSERT_GT(pairedAccount("Harbor Checking", kAccntBank, "10100", "501", "CHECKING"), 0);
    import(statementFile("paired.ofx", QStringLiteral("10100"),
                         bank("501", "CHECKING",
                              ofxtest::line(QStringLiteral("P1")) +
                                  ofxtest::line(QStringLiteral("P2"), QStringLiteral("-2.50")))));
    EXPECT_EQ(shownMessages(), QStringList({"Import complete"}));
    DLTWindowController* w = DLTWindowController::existingInstance();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->widget()->isVisible());
    // Account titles in this pop-up have four characters in front of the name; mid(4) drops them.
    EXPECT_EQ(w->accountPopup()->currentText().mid(4), QStringLiteral("Harbor Checking"));
    EXPECT_EQ(w->model().displayListArray().size(), 2u);
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZFIACCOUNTNUMBER = '501' AND ZFIBID = '10100'"),
              QStringLiteral("2"));

    // The same file handed over again is stored once only.
    import(dir.filePath(QStringLiteral("paired.ofx")));
    // The messages of the second import are not examined, just dropped. What counts is that P1 and
    // P2 are recognized: the table stays at 2 rows instead of growing to 4.
    alerts.shown.clear();
    EXPECT_EQ(count("ZOLBTRANSACTIONS"), QStringLiteral("2"));
}

// The window made for an imported file stays in front after "Import complete"; closing it brings back
// the register that was in front before.
TEST_F(StatementFileWindowTest, TheImportedFilesWindowStaysInFrontAndGivesBackTheRegister) {
    const int16_t harbor = pairedAccount("Harbor Checking", kAccntBank, "10100", "501", "CHECKING");
    ASSERT_GT(harbor, 0);
    FormWinType* reg = RegAccnt(harbor);
    ASSERT_NE(reg, nullptr);
    settle();
    QWidget* regWindow = OwnWindowOf(qobject_cast<QWidget*>(FormWinGetWindow(reg)));
    ASSERT_EQ(CompanyWindowArea::activeWindow(), regWindow);
    import(statementFile("front.ofx", QStringLiteral("10100"),
                         bank("501", "CHECKING", ofxtest::line(QStringLiteral("F1")))));
    EXPECT_EQ(shownMessages(), QStringList({"Import complete"}));
    settle();
    DLTWindowController* w = DLTWindowController::existingInstance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CompanyWindowArea::activeWindow(), OwnWindowOf(w->widget()));
    w->close();
    settle();
    EXPECT_EQ(CompanyWindowArea::activeWindow(), regWindow);
    // Banking > Reconcile with the register in front reconciles its account.
    QAction* reconcile = menuItem("command141");
    ASSERT_NE(reconcile, nullptr);
    // A menu brings its items up to date when it is about to show. The signal is sent by hand
    // because the action is triggered without opening the menu, and its enabled state could be
    // left from an earlier front window.
    if (auto* menu = qobject_cast<QMenu*>(reconcile->parent()))
        Q_EMIT menu->aboutToShow();
    ASSERT_TRUE(reconcile->isEnabled());
    reconcile->trigger();
    settle();
    FormWinType* recon = ReconFindWindow();
    ASSERT_NE(recon, nullptr);
    ASSERT_NE(ReconDataOf(recon), nullptr);
    EXPECT_EQ(ReconDataOf(recon)->accnt, harbor);
    FormWinAbort(recon);
    settle();
}

TEST_F(StatementFileWindowTest, TheAssociationWindowPairsTheFilesAccounts) {
    // A second free bank account, so that after one row takes Savings there is another choice left
    // to show as enabled.
    ASSERT_GT(addAccount("Spare Bank", kAccntBank), 0);
    import(
        statementFile("new.tfo", QStringLiteral("10100"),
                      bank("601", "CHECKING", ofxtest::line(QStringLiteral("N1"))) +
                          bank("602", "SAVINGS", ofxtest::line(QStringLiteral("N2"))),
                      ofxtest::cardStatement(ofxtest::line(QStringLiteral("N3")), QStringLiteral("4000"))));
    failShown();
    MatchWindowController* match = matchWindow();
    ASSERT_NE(match, nullptr);
    ASSERT_TRUE(match->isVisible());
    ASSERT_EQ(match->rows().size(), 3u);
    EXPECT_EQ(match->accountInstructions()->text(),
              QStringLiteral(
                  "The data file you are importing contains transactions for follow accounts at Harbor & "
                  "Pine Credit Union"));
    // One pick is enough for Continue: it is off with none and on after row 0 has Savings,
    // although rows 1 and 2 are still without one.
    EXPECT_FALSE(match->continueButton()->isEnabled());
    EXPECT_EQ(items(match->popupForRow(0)),
              QStringList({"Select an Account", "Savings", "Spare Bank", "", "New..."}));
    EXPECT_EQ(items(match->popupForRow(2)), QStringList({"Select an Account", "", "New..."}))
        << "only card accounts, and the one there is is paired";

    // Checking and savings rows exclude each other's pick.
    pick(match->popupForRow(0), QStringLiteral("Savings"));
    EXPECT_TRUE(match->continueButton()->isEnabled());
    QList<bool> enabled;
    EXPECT_EQ(items(match->popupForRow(1), &enabled),
              QStringList({"Select an Account", "Savings", "Spare Bank", "", "New..."}));
    // A taken account stays in the list but is switched off: index 1 is Savings, picked in row 0,
    // and index 2 is Spare Bank, still free.
    EXPECT_FALSE(enabled[1]);
    EXPECT_TRUE(enabled[2]);
    picture("statement-file-association.png", match);

    // New... opens the account editor of a card; the account saved there becomes the row's pick.
    pick(match->popupForRow(2), QStringLiteral("New..."));
    // The editor is found by what it contains: among visible widgets that belong to a form window,
    // the one with the account name field.
    FormWinType* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (FormWinType* f = w->isVisible() ? FormWinFromWindow(w) : nullptr)
            if (FormWinGetObj(f, kAccntFormName))
                form = f;
    ASSERT_NE(form, nullptr);
    type(form, kAccntFormName, QStringLiteral("Harbor Card"));
    click(form, kOKButtonID);
    settle();
    failShown();
    EXPECT_EQ(match->rows()[2].pick, QStringLiteral("Harbor Card"));

    press(match->continueButton());
    settle();
    EXPECT_EQ(shownMessages(), QStringList({"Import complete"}));
    // A pick takes its details from the statement, not from the account: the account called
    // Savings is paired as CHECKING with 601, because row 0 was the checking statement. Spare Bank
    // is missing from the result since no row picked it.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT ZNAME, ZFIBID, ZFIACCOUNTNUMBER, ZFIACCOUNTTYPE, ZFIDOWNLOADMETHOD FROM "
                           "ZACCOUNTS WHERE ZFIBID = '10100' ORDER BY ZNAME")),
        QStringLiteral("Harbor Card|10100|4000|CREDITCARD|1\nSavings|10100|601|CHECKING|1"));
    EXPECT_EQ(
        sql(QStringLiteral("SELECT group_concat(ZFITID) FROM (SELECT ZFITID FROM ZOLBTRANSACTIONS ORDER BY "
                           "ZFITID)")),
        QStringLiteral("N1,N3"))
        << "the unpaired savings statement is not stored";
    DLTWindowController* w = DLTWindowController::existingInstance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->accountPopup()->currentText().mid(4), QStringLiteral("Savings"));
}

// Statement files as any bank writes them: no institution tag of ours, only the sign-on's ORG and FID.
// An institution outside the directory has the user choose the accounts; one the directory names by ORG
// is that institution.
TEST_F(StatementFileWindowTest, AnyBanksStatementFileIsReadAndItsAccountsChosen) {
    ASSERT_GT(addAccount("Main Street Checking", kAccntBank), 0);
    ASSERT_GT(addAccount("Trail Card", kAccntCreditCard), 0);
    const auto write = [this](const char* name, const QByteArray& text) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    // OFX 1 is SGML: a plain header, a blank line, then tags whose values need no closing tag. The
    // text mixes forms a reader has to cope with: a server time with fraction and zone, one
    // posting date with a time and one without, and one line with a memo and one without.
    const QByteArray sgml =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
        "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n"
        "<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
        "<DTSERVER>20261221083000.000[-5:EST]\r\n<LANGUAGE>ENG\r\n<FI>\r\n<ORG>Riverbend Savings Bank\r\n"
        "<FID>4417\r\n</FI>\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
        "<TRNUID>0\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n"
        "<BANKACCTFROM>\r\n<BANKID>071000013\r\n<ACCTID>5550001234\r\n<ACCTTYPE>CHECKING\r\n"
        "</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>20261201\r\n<DTEND>20261221\r\n<STMTTRN>\r\n"
        "<TRNTYPE>DEBIT\r\n<DTPOSTED>20261220120000\r\n<TRNAMT>-12.00\r\n<FITID>RB20261220A\r\n"
        "<NAME>TOWN WATER\r\n<MEMO>Bill pay\r\n</STMTTRN>\r\n<STMTTRN>\r\n<TRNTYPE>DEP\r\n"
        "<DTPOSTED>20261218\r\n<TRNAMT>300.00\r\n<FITID>RB20261218B\r\n<NAME>DEPOSIT\r\n</STMTTRN>\r\n"
        "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>1288.00\r\n<DTASOF>20261221\r\n</LEDGERBAL>\r\n"
        "</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
    import(write("riverbend.ofx", sgml));
    failShown();
    MatchWindowController* match = matchWindow();
    ASSERT_NE(match, nullptr);
    ASSERT_TRUE(match->isVisible()) << "the user chooses the account";
    ASSERT_EQ(match->rows().size(), 1u);
    EXPECT_EQ(match->accountInstructions()->text(),
              QStringLiteral("The data file you are importing contains transactions for follow accounts at "
                             "Riverbend Savings Bank"));
    pick(match->popupForRow(0), QStringLiteral("Main Street Checking"));
    press(match->continueButton());
    settle();
    EXPECT_EQ(shownMessages(), QStringList({"Import complete"}));
    EXPECT_EQ(
        sql(QStringLiteral("SELECT group_concat(t.ZFITID) FROM (SELECT ZFITID FROM ZOLBTRANSACTIONS ORDER "
                           "BY ZFITID) t")),
        QStringLiteral("RB20261218B,RB20261220A"));
    // The test does not fix the id given to a bank outside the directory. It asks that there is
    // one, and later that the card account gets the same.
    const QString bid =
        sql(QStringLiteral("SELECT ZFIBID FROM ZACCOUNTS WHERE ZNAME = 'Main Street Checking'"));
    EXPECT_FALSE(bid.isEmpty());
    DLTWindowController* w = DLTWindowController::existingInstance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->accountPopup()->currentText().mid(4), QStringLiteral("Main Street Checking"));
    EXPECT_NE(w->accountPopup()->findText(QStringLiteral("Riverbend Savings Bank")), -1)
        << "the accounts menu names the bank";

    // The same bank's card statement in OFX 2 (XML), read with the same institution.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
        "NEWFILEUID=\"NONE\"?>\n"
        "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
        "<DTSERVER>20261221</DTSERVER><LANGUAGE>ENG</LANGUAGE><FI><ORG>Riverbend Savings Bank</ORG>"
        "<FID>4417</FID></FI></SONRS></SIGNONMSGSRSV1><CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>0</TRNUID>"
        "<STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS><CCSTMTRS><CURDEF>USD</CURDEF>"
        "<CCACCTFROM><ACCTID>4111222233334444</ACCTID></CCACCTFROM><BANKTRANLIST><DTSTART>20261201</DTSTART>"
        "<DTEND>20261221</DTEND><STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20261219</DTPOSTED>"
        "<TRNAMT>-42.10</TRNAMT><FITID>RBC-77</FITID><NAME>TRAIL OUTFITTERS</NAME></STMTTRN></BANKTRANLIST>"
        "<LEDGERBAL><BALAMT>-42.10</BALAMT><DTASOF>20261221</DTASOF></LEDGERBAL></CCSTMTRS></CCSTMTTRNRS>"
        "</CREDITCARDMSGSRSV1></OFX>\n";
    import(write("riverbend-card.qfx.ofx", xml));
    failShown();
    // match is still the pointer from the first import: the download window stayed open, and its
    // association window is used again for the second file. Closing that window in between would
    // mean fetching the pointer anew.
    ASSERT_TRUE(match->isVisible());
    ASSERT_EQ(match->rows().size(), 1u);
    pick(match->popupForRow(0), QStringLiteral("Trail Card"));
    press(match->continueButton());
    settle();
    EXPECT_EQ(shownMessages(), QStringList({"Import complete"}));
    // The card is tied to the id the checking account got, so both formats lead to the same
    // institution. The document names no kind of account for the card; CREDITCARD follows from its
    // being a card statement.
    EXPECT_EQ(sql(QStringLiteral("SELECT ZFIBID, ZFIACCOUNTTYPE FROM ZACCOUNTS WHERE ZNAME = 'Trail Card'")),
              bid + QStringLiteral("|CREDITCARD"));
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZFITID = 'RBC-77'"), QStringLiteral("1"));

    // An institution of the directory, named by ORG only: its paired account takes the file at once.
    ASSERT_GT(pairedAccount("Harbor Checking", kAccntBank, "10100", "501", "CHECKING"), 0);
    // The sign-on is given an empty institution id and just the ORG. The ampersand is written as
    // an entity in the document, so the name has to be decoded before it can equal the
    // directory's.
    QString untagged = ofxtest::document(
        ofxtest::signOn(QString(), QStringLiteral("Harbor &amp; Pine Credit Union")) +
        ofxtest::bankMessages(bank("501", "CHECKING", ofxtest::line(QStringLiteral("H1")))));
    import(write("harbor.ofx", untagged.toLatin1()));
    EXPECT_EQ(shownMessages(), QStringList({"Import complete"}));
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZFITID = 'H1' AND ZFIBID = '10100'"), QStringLiteral("1"));
    // The toolbar's button names the bank with its "&" (a button's single "&" marks a shortcut key).
    w = DLTWindowController::existingInstance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->accountPopup()->currentText().mid(4), QStringLiteral("Harbor Checking"));
    auto* logo = w->widget()->findChild<QToolButton*>(QStringLiteral("bankLogo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->text(), QStringLiteral("Harbor && Pine Credit Union"));
    picture("dlt-bank-with-ampersand.png", w->widget()->window());
}

TEST_F(StatementFileWindowTest, CancelGivesTheFileUp) {
    import(statementFile("cancel.tfo", QStringLiteral("10100"),
                         bank("701", "CHECKING", ofxtest::line(QStringLiteral("C1")))));
    MatchWindowController* match = matchWindow();
    ASSERT_NE(match, nullptr);
    ASSERT_TRUE(match->isVisible());
    press(match->cancelButton());
    settle();
    // The window was made for this import, so giving the import up takes it away as well, and no
    // account is left with a pairing.
    EXPECT_EQ(DLTWindowController::existingInstance(), nullptr);
    EXPECT_EQ(count("ZOLBTRANSACTIONS"), QStringLiteral("0"));
    EXPECT_EQ(count("ZACCOUNTS", "ZFIBID = '10100'"), QStringLiteral("0"));
    // A later opening makes a new window.
    EXPECT_NE(openWindow(), nullptr);
}

TEST_F(StatementFileWindowTest, FromTheDesktopAStatementFileNeedsAnOpenCompany) {
    ASSERT_GT(pairedAccount("Harbor Checking", kAccntBank, "10100", "501", "CHECKING"), 0);
    const QString path = statementFile("desktop.TFO", QStringLiteral("10100"),
                                       bank("501", "CHECKING", ofxtest::line(QStringLiteral("D1"))));
    program.delegate().applicationOpenFile(path);
    settle();
    EXPECT_EQ(shownMessages(), QStringList({"Import complete"}));
    EXPECT_EQ(count("ZOLBTRANSACTIONS", "ZFITID = 'D1'"), QStringLiteral("1"));

    // The same path is tried again with no company open: the download window goes first, then the
    // company.
    DLTWindowController::existingInstance()->close();
    settle();
    ASSERT_TRUE(QueryCloseSystem(false, false, false));
    settle();
    alerts.shown.clear();
    program.delegate().applicationOpenFile(path);
    settle();
    ASSERT_FALSE(alerts.shown.isEmpty());
    EXPECT_EQ(alerts.shown[0].message, QStringLiteral("We cannot proceed until you open a company file."));
    EXPECT_EQ(alerts.shown[0].informativeText, QStringLiteral("Please Open a Company File"));
    alerts.shown.clear();
}

// A withdrawal of the bank's own statement file, added to the register under a payee the names lack:
// Record asks for the name; after its Quick Add as a vendor nothing is recorded yet and the keyboard is in
// the line's empty account, where a new account is set up as an expense. The next Record stores the line.
TEST_F(StatementFileWindowTest, AQuickAddedPayeeWaitsForItsAccountAndANewOneIsAnExpense) {
    const int16_t harbor = pairedAccount("Harbor Checking", kAccntBank, "10100", "501", "CHECKING");
    ASSERT_GT(harbor, 0);
    import(statementFile("harbor.ofx", QStringLiteral("10100"),
                         bank("501", "CHECKING",
                              ofxtest::line(QStringLiteral("W1"), QStringLiteral("-42.00"),
                                            QStringLiteral("HARBOR HARDWARE"), QStringLiteral("20240208")))));
    EXPECT_EQ(shownMessages(), QStringList({"Import complete"}));
    DLTWindowController* w = DLTWindowController::existingInstance();
    ASSERT_NE(w, nullptr);
    clickRow(*w, "W1");
    press(w->addToRegisterButton());
    settle();
    // From here the register's edit line belongs to the download. The state goes back to normal
    // when the line is recorded, not when the name is added.
    ASSERT_EQ(w->currentDLTWindowState(), kDLTWindowStateAddingToRegister);
    QAbstractButton* recordButton = registerButton(harbor, kRegObjRecord);
    ASSERT_NE(recordButton, nullptr);

    // The answer is laid in before the click, since the question comes up while the click is still
    // being handled.
    alerts.answer(1); // Quick Add
    bool vendorOffered = false;
    // The first function raises the form and the second handles it while it is open; clicking OK
    // there lets the first one return. vendorOffered is copied out because the form is gone
    // afterwards.
    ASSERT_TRUE(withModalForm([&] { QTest::mouseClick(recordButton, Qt::LeftButton); },
                              [&](FormWinType* kind) {
                                  FormObj* vendor = FormWinGetObj(kind, 10202);
                                  auto* b =
                                      vendor ? qobject_cast<QAbstractButton*>(vendor->viewer()) : nullptr;
                                  vendorOffered = b && b->isChecked();
                                  click(kind, kOKButtonID);
                              }));
    settle();
    EXPECT_TRUE(vendorOffered);
    // The quick-added payee gets its renaming rule: the note on it comes from a timer, waited for here.
    EXPECT_TRUE(waitForRulesNote());
    EXPECT_EQ(shownMessages(), QStringList({"Name Not Found", "Renaming rules were created"}))
        << "and no refusal for the account";
    // A recorded line would be in ZMASTERS under the download's id. Zero rows and the unchanged
    // state show that adding the payee stopped short of recording.
    EXPECT_EQ(count("ZMASTERS", "ZFITID = 'W1'"), QStringLiteral("0"));
    EXPECT_EQ(w->currentDLTWindowState(), kDLTWindowStateAddingToRegister);
    QLineEdit* account = registerField(harbor, kRegFieldAccount);
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(account->hasFocus());
    picture("downloaded-payee-added-account-next.png");

    // A new account typed there: Set Up opens New Account on Expense.
    QTest::keyClicks(account, QStringLiteral("Hardware"));
    alerts.answer(1); // Set Up
    QString type;
    // Leaving the field with Tab is what makes the program look up the typed account and ask. The
    // type is read before OK, as it stands when the form opens.
    ASSERT_TRUE(withModalForm(
        [&] { QTest::keyClick(account, Qt::Key_Tab); },
        [&](FormWinType* form) {
            picture("downloaded-expense-new-account.png", qobject_cast<QWidget*>(FormWinGetWindow(form)));
            FormObj* types = FormWinGetObj(form, kAccntFormType);
            if (auto* combo = types ? qobject_cast<QComboBox*>(types->viewer()) : nullptr)
                type = combo->currentText();
            click(form, kOKButtonID);
        }));
    settle();
    EXPECT_EQ(type, QStringLiteral("Expense"));
    alerts.shown.clear();
    EXPECT_EQ(sql(QStringLiteral("SELECT ZTYPE FROM ZACCOUNTS WHERE ZNAME = 'Hardware'")),
              QString::number(kAccntExpense));

    // Now the line has both payee and account, so the same button records it without a message.
    QTest::mouseClick(recordButton, Qt::LeftButton);
    settle();
    failShown();
    EXPECT_EQ(w->currentDLTWindowState(), kDLTWindowStateNormal);
    EXPECT_EQ(rowOf(w->model(), "W1")->matchStatus, kDLTMatched);
    // The line as the store holds it: the bank paid 42.00 to the vendor, for the new expense account.
    EXPECT_EQ(sql(QStringLiteral(
                  "SELECT a.ZNAME, t.ZAMOUNT + 0, ifnull(n.ZNAME || ' ' || n.ZTYPE, '-') FROM ZMASTERS m "
                  "JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
                  "LEFT JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO WHERE m.ZFITID = 'W1' ORDER BY t.Z_PK")),
              QStringLiteral("Harbor Checking|-42|HARBOR HARDWARE 1\nHardware|42|-"));
}

// A downloaded withdrawal added to the register, its payee typed and its account being typed when the
// register is maximized: the line's editors move with the grid's widened cells and keep what was typed
// (the keyboard stays in the account), and Record stores the check to that payee and account.
TEST_F(StatementFileWindowTest, MaximizingTheRegisterMidEditKeepsTheLinesEditorsOnTheirCells) {
    const int16_t harbor = pairedAccount("Harbor Checking", kAccntBank, "10100", "501", "CHECKING");
    ASSERT_GT(harbor, 0);
    import(statementFile("grow.ofx", QStringLiteral("10100"),
                         bank("501", "CHECKING",
                              ofxtest::line(QStringLiteral("G1"), QStringLiteral("-18.75"),
                                            QStringLiteral("POS 4471"), QStringLiteral("20240212")))));
    EXPECT_EQ(shownMessages(), QStringList({"Import complete"}));
    DLTWindowController* w = DLTWindowController::existingInstance();
    ASSERT_NE(w, nullptr);
    clickRow(*w, "G1");
    press(w->addToRegisterButton());
    settle();
    ASSERT_EQ(w->currentDLTWindowState(), kDLTWindowStateAddingToRegister);
    QLineEdit* payee = registerField(harbor, kRegFieldPayee);
    QLineEdit* account = registerField(harbor, kRegFieldAccount);
    ASSERT_TRUE(payee && account);
    QTest::mouseClick(payee, Qt::LeftButton);
    // Selecting the whole text first makes the typing replace the downloaded payee POS 4471
    // instead of adding to it.
    payee->selectAll();
    QTest::keyClicks(payee, QStringLiteral("Corner Grocer"));
    settle();
    QTest::mouseClick(account, Qt::LeftButton);
    // No Tab follows: the account is left in the middle of an edit with the keyboard in it, which
    // is the state the resizing has to preserve.
    QTest::keyClicks(account, QStringLiteral("Groceries"));
    settle();

    // Each editor lies on its cell of the edited row, as the grid has placed the cells.
    RegObj* reg = RegGetRegObjForAccount(harbor);
    ASSERT_TRUE(reg && reg->listObj);
    // Gives an empty text when the editors lie right, or one entry per editor out of place with
    // both positions, so a failed comparison shows where it went. It reads the layout afresh at
    // each call and so serves before and after resizing.
    const auto misplaced = [&] {
        QStringList out;
        const QRectF row = ListItemToRect(*reg->listObj, reg->curItem, 1, false);
        // Slots and frame entries run side by side by index, and the second limit bounds i by the
        // register's maximum. Slots without a field id or an editor are passed over.
        for (int i = 0; i < reg->frame.count && i < kRegMaxEntries; ++i) {
            const int16_t field = reg->fieldSlots[size_t(i)].fieldID;
            FormObj* editor = field ? FormMgrGetObj(reg->formMgr.get(), field) : nullptr;
            if (!editor || !reg->fieldSlots[size_t(i)].hasObj)
                continue;
            const RegFrameEntry& cell = reg->frame.entries[size_t(i)];
            // Cell rectangles are relative to the row, so they are moved to where the row lies and
            // then up by the cell's line value. With the row at 0,200, a cell at 80,0 with line
            // value 1 is expected at 80,199.
            const QRectF on = cell.rect.translated(row.topLeft()).translated(0, -cell.def.line);
            const QRectF at = editor->rect();
            // Lying inside the cell is not enough, since an editor left at its old width would
            // still fit in a widened cell. It may be at most 6 narrower: on a cell 200 wide, 194
            // passes and 150 is reported.
            if (!on.contains(at) || at.width() < on.width() - 6)
                out << QStringLiteral("%1 at %2,%3 %4 wide on %5,%6 %7 wide")
                           .arg(field)
                           .arg(at.x())
                           .arg(at.y())
                           .arg(at.width())
                           .arg(on.x())
                           .arg(on.y())
                           .arg(on.width());
        }
        return out.join(QStringLiteral("; ")).toStdString();
    };
    EXPECT_EQ(misplaced(), "");
    // Kept to show that the payee really grows with the window, without which the check after
    // growing would prove little, and that it later comes back to the very same width.
    const double narrow = payee->width();
    QWidget* regWindow = OwnWindowOf(qobject_cast<QWidget*>(FormWinGetWindow(RegFindWindow(false, harbor))));
    ASSERT_NE(regWindow, nullptr);
    // maximize() works as a switch: this first call enlarges the window, and the same call below
    // puts the earlier frame back.
    CompanyWindowArea::maximize(regWindow);
    settle();
    EXPECT_EQ(misplaced(), "") << "after the register grew";
    EXPECT_GT(payee->width(), narrow) << "the payee's cell stretches with the grid";
    EXPECT_EQ(payee->text(), QStringLiteral("Corner Grocer"));
    EXPECT_EQ(account->text(), QStringLiteral("Groceries"));
    picture("register-maximized-mid-edit.png", regWindow);
    // Zoomed back to its frame before: the editors narrow with the cells again.
    CompanyWindowArea::maximize(regWindow);
    settle();
    EXPECT_EQ(misplaced(), "") << "after the register was zoomed back";
    EXPECT_EQ(payee->width(), narrow);
    EXPECT_EQ(account->text(), QStringLiteral("Groceries"));
    EXPECT_TRUE(account->hasFocus()) << "the keyboard stays in the account being typed";

    QAbstractButton* recordButton = registerButton(harbor, kRegObjRecord);
    ASSERT_NE(recordButton, nullptr);
    // The account is still being typed when Record is pressed, so Record has to take the text of
    // the open field too.
    QTest::mouseClick(recordButton, Qt::LeftButton);
    settle();
    failShown();
    EXPECT_EQ(w->currentDLTWindowState(), kDLTWindowStateNormal);
    // Two lines that balance, -18.75 and 18.75. The payee stands on the bank account's line; the
    // other line has no name, which ifnull shows as a dash.
    EXPECT_EQ(
        sql(QStringLiteral("SELECT a.ZNAME, t.ZAMOUNT + 0, ifnull(n.ZNAME, '-') FROM ZMASTERS m "
                           "JOIN ZTARGS t ON t.ZMASTERMO = m.Z_PK JOIN ZACCOUNTS a ON a.Z_PK = t.ZACCNTMO "
                           "LEFT JOIN ZNAMES n ON n.Z_PK = t.ZNAMEMO WHERE m.ZFITID = 'G1' ORDER BY t.Z_PK")),
        QStringLiteral("Harbor Checking|-18.75|Corner Grocer\nGroceries|18.75|-"));
}

// "Import complete" as the user sees it: its OK and Accept Matched whole inside the box.
TEST_F(StatementFileWindowTest, TheImportCompleteMessageShowsItsButtonsWhole) {
    ASSERT_GT(pairedAccount("Harbor Checking", kAccntBank, "10100", "501", "CHECKING"), 0);
    // A real presenter takes the place of the fixture's recorder for this test. boxes is declared
    // first so that it is destroyed last, after shown has let go of it.
    QtAlertPresenter boxes;
    ScopedAlertPresenter shown{&boxes};
    testsupport::ShownMessages messages;
    // Set before the import, because a real box waits for its answer while the import is still
    // running.
    messages.answer(QStringLiteral("OK"));
    import(statementFile("whole.ofx", QStringLiteral("10100"),
                         bank("501", "CHECKING", ofxtest::line(QStringLiteral("W1")))));
    EXPECT_EQ(messages.seen, QStringList({QStringLiteral("Import complete: OK/Accept Matched")}));
}

} // namespace
