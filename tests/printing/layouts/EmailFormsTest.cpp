// The particulars of e-mailing a form: its PDF's name, recipient, addresses and greeting, the PDF's place,
// and the hand-off to the mail program (a fake xdg-email that records its arguments).

#include "../PrintEngineFixture.h"

#include "core/base/AlertService.h"
#include "core/base/CarbonResourceMgr.h"
#include "platform/MailHandoff.h"
#include "printing/layouts/EmailForms.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Gives the permission bits alone. A path that cannot be examined gives 0, which matches none of
// the expected modes, so a missing file fails the check.
unsigned mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

// The starting point for the cases: a complete invoice whose view, number, name and messages are
// all filled in. A case changes only what it is about, so a differing result can be traced to that
// change.
EmailSource acmeInvoice() {
    EmailSource s;
    s.view = 4;
    s.sourceDoc = QStringLiteral("1001");
    s.nameRecord = 7;
    EmailName n;
    n.name = QStringLiteral("Acme");
    n.contact1 = QStringLiteral("Jo Doe");
    n.email = QStringLiteral("ap@acme.test");
    n.ccEmail = QStringLiteral("boss@acme.test");
    s.name = n;
    s.companyName = QStringLiteral("Brightline");
    s.invoiceMsg = QStringLiteral("Dear \u00abcontact\u00bb, your invoice.");
    s.statementMsg = QStringLiteral("Dear \u00abcontact\u00bb, your statement.");
    return s;
}

class EmailFormsTest : public PrintEngineTest {
protected:
    void SetUp() override {
        PrintEngineTest::SetUp();
        // Message text is filled in only while this flag is on.
        gPrintMgr->addEmailText = true;
    }
    void TearDown() override {
        // The hand-off is global. Clearing it keeps one test's mail program from being used by the
        // next, and the mail test itself begins by expecting none.
        SetMailHandoff(nullptr);
        PrintEngineTest::TearDown();
    }
    // SetupEmailFieldNames leaves an address that is already present alone, so without this the
    // address from one case would carry over into the next, including the one that has no name
    // record.
    void clearFields() {
        gPrintMgr->emailPDFName.clear();
        gPrintMgr->emailRecipientName.clear();
        gPrintMgr->emailRecipientAddress.clear();
        gPrintMgr->emailCcRecipientAddress.clear();
        gPrintMgr->emailTextContent.clear();
    }
    ScriptedAlertPresenter alerts;
    // Declared after alerts because it holds a pointer to it: members are destroyed in reverse
    // order, so the presenter outlives its registration.
    ScopedAlertPresenter scoped{&alerts};
};

TEST_F(EmailFormsTest, TheFormsNameRecipientAndGreetingComeFromTheTransactionAndItsName) {
    struct Case {
        const char* what;
        std::function<void(EmailSource&)> change;
        QString pdfName, recipient, text;
    };
    // A statement carries no number in its name and goes to the contact, Jo Doe, instead of Acme.
    // A deposit has a name and a recipient but no message. Without a name record the file name
    // ends after the company and the placeholder stays in the text as it is.
    const Case cases[] = {
        {"an invoice", [](EmailSource&) {}, QStringLiteral("Invoice (No. 1001) - from Brightline, Acme"),
         QStringLiteral("Acme"), QStringLiteral("Dear Jo Doe, your invoice.")},
        {"a statement", [](EmailSource& s) { s.statement = true; },
         QStringLiteral("Statement- from Brightline, Jo Doe"), QStringLiteral("Jo Doe"),
         QStringLiteral("Dear Jo Doe, your statement.")},
        {"a job's invoice",
         [](EmailSource& s) {
             // For a job the first address line takes the place of the name, both in the file name
             // and as recipient; the greeting still uses the contact.
             s.name->isJob = true;
             s.addr0 = QStringLiteral("Acme Warehouse");
         },
         QStringLiteral("Invoice (No. 1001) - from Brightline, Acme Warehouse"),
         QStringLiteral("Acme Warehouse"), QStringLiteral("Dear Jo Doe, your invoice.")},
        {"a deposit", [](EmailSource& s) { s.view = 2; },
         QStringLiteral("Deposit (No. 1001) - from Brightline, Acme"), QStringLiteral("Acme"), QString()},
        {"the line's number and the report's company name",
         [](EmailSource& s) {
             // The document number of the first line is used once the transaction has none of its
             // own, while the report's company name wins although companyName is still set.
             s.sourceDoc.clear();
             s.firstLineDocument = QStringLiteral("77");
             s.reportCompanyName = QStringLiteral("Brightline Ltd");
         },
         QStringLiteral("Invoice (No. 77) - from Brightline Ltd, Acme"), QStringLiteral("Acme"),
         QStringLiteral("Dear Jo Doe, your invoice.")},
        {"a vendor with a full contact",
         [](EmailSource& s) {
             s.view = 17;
             s.purchaseOrderMsg = QStringLiteral("Hello \u00abcontact\u00bb");
             // With salutation, first and last name present the greeting is put together from
             // them, "Ms. Ann Lee", even though contact1 still says Jo Doe.
             s.name->type = 1;
             s.name->salutation = QStringLiteral("Ms.");
             s.name->first = QStringLiteral("Ann");
             s.name->last = QStringLiteral("Lee");
         },
         QStringLiteral("Purchase Order (No. 1001) - from Brightline, Acme"), QStringLiteral("Acme"),
         QStringLiteral("Hello Ms. Ann Lee")},
        {"a missing name record", [](EmailSource& s) { s.name.reset(); },
         QStringLiteral("Invoice (No. 1001) - from Brightline"), QString(),
         QStringLiteral("Dear \u00abcontact\u00bb, your invoice.")},
    };
    for (const Case& c : cases) {
        clearFields();
        EmailSource s = acmeInvoice();
        c.change(s);
        SetupEmailFieldNames(s);
        EXPECT_EQ(gPrintMgr->emailPDFName, c.pdfName) << c.what;
        EXPECT_EQ(gPrintMgr->emailRecipientName, c.recipient) << c.what;
        EXPECT_EQ(gPrintMgr->emailTextContent, c.text) << c.what;
        EXPECT_EQ(gPrintMgr->emailRecipientAddress, s.name ? QStringLiteral("ap@acme.test") : QString())
            << c.what;
    }

    clearFields();
    gPrintMgr->addEmailText = false;
    // Only the main address has been typed; the copy address is empty after clearFields and is
    // therefore still taken from the name.
    gPrintMgr->emailRecipientAddress = QStringLiteral("typed@acme.test");
    SetupEmailFieldNames(acmeInvoice());
    EXPECT_TRUE(gPrintMgr->emailTextContent.isEmpty()) << "no message without addEmailText";
    EXPECT_EQ(gPrintMgr->emailRecipientAddress, QStringLiteral("typed@acme.test")) << "a typed address stays";
    EXPECT_EQ(gPrintMgr->emailCcRecipientAddress, QStringLiteral("boss@acme.test"));
}

TEST_F(EmailFormsTest, ThePdfOfANameWithSlashesGoesNewAndPrivateIntoTheRunsFolder) {
    // The slash, the colon and the control character at the end each become a hyphen, since a
    // slash would otherwise be read as a folder separator. The extension is added afterwards.
    gPrintMgr->emailPDFName = QStringLiteral("Invoice (No. 5) - from Brightline, A/B: C\x01");
    const std::optional<QString> path = NewEmailPdfFile();
    ASSERT_TRUE(path);
    const QFileInfo file(*path);
    EXPECT_EQ(file.fileName(), QStringLiteral("Invoice (No. 5) - from Brightline, A-B- C-.pdf"));
    EXPECT_EQ(file.absolutePath(), QFileInfo(PrintRunFolder()).absoluteFilePath());
    // The mode can only be read because the call has already created the file, readable and
    // writable by its owner alone.
    EXPECT_EQ(mode(*path), 0600);
    EXPECT_EQ(mode(PrintRunFolder()), 0700);
    // The name is unchanged and the first file still exists, so the second call has to find
    // another path.
    const std::optional<QString> again = NewEmailPdfFile();
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *path) << "never an existing file";
    // These files lie in the run's folder and not in a temporary directory of the test, so nothing
    // here would remove them otherwise.
    QFile::remove(*path);
    QFile::remove(*again);
}

TEST_F(EmailFormsTest, TheMailProgramGetsEveryValueAsAnArgumentOfItsOwn) {
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString log = bin.filePath(QStringLiteral("args"));
    const QString script = bin.filePath(QStringLiteral("xdg-email"));
    {
        // The inner scope closes the script before it is run: the text must have reached the disk,
        // and Linux refuses to execute a file that is still open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script appends each argument and a line of two hyphens to the log, then exits with
        // FAKE_MAIL_EXIT, or 0 if that is unset. arg() replaces only %1, so the %s meant for
        // printf survives.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\" >> '%1'; "
                               "done\nexit ${FAKE_MAIL_EXIT:-0}\n")
                    .arg(log)
                    .toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // The folder goes in front so that the fake is found before any installed xdg-email, while the
    // rest of the path stays usable.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    const QString pdf = bin.filePath(QStringLiteral("Invoice (No. 1001) - from Brightline, Acme.pdf"));
    // The temporary QFile closes at the end of the statement and leaves an empty file to attach.
    QFile(pdf).open(QIODevice::WriteOnly);

    // No mail program: the warning, nothing sent.
    EXPECT_FALSE(MailAsPDF(pdf, QString()));
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].informativeText, GetIndNSString(12750, 18));

    SetMailHandoff(std::make_unique<XdgEmailHandoff>());
    gPrintMgr->emailRecipientAddress = QStringLiteral("ap@acme.test");
    gPrintMgr->emailCcRecipientAddress = QStringLiteral("boss@acme.test");
    // The text holds shell syntax on purpose. It comes back character for character only if no
    // shell reads it on the way.
    gPrintMgr->emailTextContent = QStringLiteral("Dear Jo; $(rm -rf x) `id`");
    EXPECT_TRUE(MailAsPDF(pdf, QStringLiteral("books@brightline.test")));
    QFile recorded(log);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // SkipEmptyParts removes the empty piece after the last separator; it would also hide an
    // argument that is empty.
    const QStringList args =
        QString::fromUtf8(recorded.readAll()).split(QStringLiteral("\n--\n"), Qt::SkipEmptyParts);
    // Options come first and the recipient stands last without one. The subject is the file name
    // of the PDF without its extension.
    EXPECT_EQ(args, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--cc"),
                                 QStringLiteral("boss@acme.test"), QStringLiteral("--subject"),
                                 QStringLiteral("Invoice (No. 1001) - from Brightline, Acme"),
                                 QStringLiteral("--body"), QStringLiteral("Dear Jo; $(rm -rf x) `id`"),
                                 QStringLiteral("--attach"), pdf, QStringLiteral("ap@acme.test")}));

    // A refusal: the alert, and the PDF stays.
    qputenv("FAKE_MAIL_EXIT", "3");
    // The earlier warning is dropped so that the count below covers this attempt alone.
    alerts.shown.clear();
    EXPECT_FALSE(MailAsPDF(pdf, QString()));
    // Unset at once, since every process started later would inherit it.
    qunsetenv("FAKE_MAIL_EXIT");
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].message,
              QStringLiteral("Tallyfold is having problems communicating with your email program."));
    EXPECT_TRUE(QFile::exists(pdf));
    qputenv("PATH", oldPath);
}

} // namespace
