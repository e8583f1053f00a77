/*
 * Works out the file name, recipients and message text of a mailed form, makes the empty PDF file
 * and hands the finished one to the mail program. EmailSourceOf and the TEditType overload gather
 * names and texts into an EmailSource, and SetupEmailFieldNames writes the result into gPrintMgr.
 * NewEmailPdfFile and MailAsPDF read it back from there, so the setup has to come before them.
 */
#include "printing/layouts/EmailForms.h"

#include "core/base/AlertService.h"
#include "core/base/Folders.h"
#include "core/base/Messages.h"
#include "platform/MailHandoff.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintMgr.h"
#include "printing/layouts/EmailMessages.h"
#include "transactions/engine/TransEdit.h"
#include "transactions/engine/TransLists.h"
#include "transactions/engine/TransType.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int16_t kMailStrings = 12750;
constexpr int16_t kNoMailProgram = 18;
const QString kGreeting = QStringLiteral("\u00abcontact\u00bb");

struct TitleAndMessage {
    QString title;
    QString message;
};

TitleAndMessage titleAndMessage(const EmailSource& s) {
    if (s.statement)
        return {QStringLiteral("Statement"), s.statementMsg};
    switch (s.view) {
    case 24:
        // The closing blank separates the title from what SetupEmailFieldNames appends, as in
        // "Estimate (No. 12) - from " and the company name.
        return {QStringLiteral("Estimate "), s.estimateMsg};
    case 17:
        return {QStringLiteral("Purchase Order "), s.purchaseOrderMsg};
    case 4:
        return {QStringLiteral("Invoice "), s.invoiceMsg};
    case 5:
        return {QStringLiteral("Sales Receipt "), s.salesReceiptMsg};
    case 6:
        return {QStringLiteral("Credit Memo "), s.creditMemoMsg};
    case 2:
        return {QStringLiteral("Deposit "), QString()};
    default:
        return {};
    }
}

} // namespace

void SetupEmailFieldNames(const EmailSource& s) {
    if (!gPrintMgr)
        return;
    TFPrintMgr& m = *gPrintMgr;
    const TitleAndMessage tm = titleAndMessage(s);
    m.emailPDFName = tm.title;
    m.emailTextContent = m.addEmailText && !tm.message.isEmpty() ? tm.message : QString();
    if (!s.statement) {
        // The form's own document number comes first, then that of its first line; with neither,
        // the name has no number part.
        const QString number = !s.sourceDoc.isEmpty() ? s.sourceDoc : s.firstLineDocument;
        if (!number.isEmpty())
            m.emailPDFName += QStringLiteral("(No. %1) ").arg(number);
    }
    const QString from = !s.reportCompanyName.isEmpty() ? s.reportCompanyName : s.companyName;
    m.emailPDFName += QStringLiteral("- %1").arg(QStringLiteral("from ") + from);
    // Without a name record the recipient fields keep what they held.
    if (s.nameRecord <= 0)
        return;
    QString name, contact, company, address, copy, fullContact;
    if (s.name && s.name->type >= 0 && s.name->type <= 3) {
        const EmailName& n = *s.name;
        // For type 0 a job goes by the first address line, and a statement leaves the name blank
        // so that recipient falls back to contact1.
        if (n.type == 0)
            name = s.statement ? QString() : (n.isJob ? s.addr0 : n.name);
        else
            name = n.name;
        contact = n.contact1;
        company = n.companyName;
        address = n.email;
        copy = n.ccEmail;
        if (!n.first.isEmpty() && !n.last.isEmpty())
            fullContact = QStringLiteral("%1 %2 %3").arg(n.salutation, n.first, n.last).trimmed();
        const QString recipient = !name.isEmpty() ? name : contact;
        if (!recipient.isEmpty())
            m.emailPDFName += QStringLiteral(", %1").arg(recipient);
        m.emailRecipientName = recipient;
        // The first of these that is not empty takes the place of the greeting mark, the fullest
        // form leading.
        for (const QString& greeting : {fullContact, contact, name, company}) {
            if (!greeting.isEmpty()) {
                m.emailTextContent.replace(kGreeting, greeting);
                break;
            }
        }
    } else {
        m.emailRecipientName.clear();
    }
    // An address already there wins over the record's. A caller going on to another recipient has
    // to empty both fields first, or the earlier addresses stay.
    if (m.emailRecipientAddress.isEmpty())
        m.emailRecipientAddress = address;
    if (m.emailCcRecipientAddress.isEmpty())
        m.emailCcRecipientAddress = copy;
}

EmailSource EmailSourceOf(const Name* n, int16_t nameRecord, bool statement) {
    EmailSource s;
    s.statement = statement;
    if (const Prefs* prefs = PrefGetPref())
        s.companyName = prefs->companyName().trimmed();
    s.nameRecord = nameRecord;
    if (n) {
        EmailName e;
        e.type = n->type;
        e.isJob = n->type == 0 && n->parent > 0;
        e.name = n->name.trimmed();
        e.contact1 = n->contact1.trimmed();
        e.companyName = n->companyName.trimmed();
        e.email = n->email.trimmed();
        e.ccEmail = n->ccEmail.trimmed();
        e.salutation = n->salutation.trimmed();
        e.first = n->first.trimmed();
        e.last = n->last.trimmed();
        s.name = e;
    }
    // A stored message goes before the standard one, which steps in when the stored text is empty.
    const auto message = [](int16_t kind) {
        const QString text = StoredEmailMessage(kind);
        return text.isEmpty() ? StandardEmailMessage(kind) : text;
    };
    if (statement) {
        s.statementMsg = message(kEmailStatement);
        return s;
    }
    s.invoiceMsg = message(EmailFormTypeForView(4));
    s.salesReceiptMsg = message(EmailFormTypeForView(5));
    s.creditMemoMsg = message(EmailFormTypeForView(6));
    s.purchaseOrderMsg = message(EmailFormTypeForView(17));
    s.estimateMsg = message(EmailFormTypeForView(24));
    return s;
}

void SetupEmailFieldNames(const TEditType& edit, bool statement, int16_t nameRecord) {
    // targs[0] is read below, so a transaction without targets stops here and gPrintMgr stays as
    // it was.
    if (!edit.newT || edit.newT->lastTarg < 0)
        return;
    const TransType& t = *edit.newT;
    const Target& source = t.targs[0];
    if (nameRecord == 0)
        nameRecord = source.name;
    const Name* name = edit.connection && nameRecord > 0 ? TransName(*edit.connection, nameRecord) : nullptr;
    EmailSource s = EmailSourceOf(name, nameRecord, statement);
    s.view = edit.view;
    s.sourceDoc = source.document.trimmed();
    if (t.lastTarg >= 1)
        s.firstLineDocument = t.targs[1].document.trimmed();
    s.addr0 = t.addr[0].trimmed();
    SetupEmailFieldNames(s);
}

QString CleanEmailPdfName(const QString& name) {
    QString out = name;
    // A separator in the name would point the path at another folder, so it becomes a dash, as
    // colons and control characters do: "A/B: 7" turns into "A-B- 7". A name of blanks alone ends
    // as "Form".
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
            c = QLatin1Char('-');
    out = out.trimmed();
    if (out.isEmpty() || out == QLatin1String(".") || out == QLatin1String(".."))
        out = QStringLiteral("Form");
    return out;
}

QString PrintRunFolder() {
    // Made on the first call and kept, so every later call gets the same folder; an empty result
    // is kept too.
    static const QString folder = MakeNewTemporaryDirectory();
    return folder;
}

std::optional<QString> NewEmailPdfFile() {
    const QString folder = PrintRunFolder();
    if (folder.isEmpty())
        return std::nullopt;
    const QString base = CleanEmailPdfName(gPrintMgr ? gPrintMgr->emailPDFName : QString());
    // O_EXCL makes the name test and the creation one step, so a file already there is never
    // reused. A taken name moves on to "Form 2", "Form 3" and so on up to 999; another error ends
    // the search at once. The returned file exists, is empty and has read and write rights for its
    // owner only.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 %2").arg(base).arg(n);
        const QString path = QDir(folder).filePath(name + QStringLiteral(".pdf"));
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

bool MailAsPDF(const QString& pdfPath, const QString& senderAddress) {
    // completeBaseName drops only the last suffix, so "Form 1.2.pdf" gives the subject "Form 1.2".
    const QString subject = QFileInfo(pdfPath).completeBaseName();
    if (GetDefaultEmailAppScriptFileName().isEmpty()) {
        WarnMsg(kMailStrings, kNoMailProgram, nullptr);
        return false;
    }
    const TFPrintMgr* m = gPrintMgr;
    // Without a print manager nothing is sent and the alert below appears. Both ways of returning
    // false show a message first, so a caller need not add one.
    const bool sent =
        m && EmailAttachment(m->emailRecipientAddress, m->emailCcRecipientAddress, senderAddress, subject,
                             m->emailTextContent, pdfPath, m->saveEmailsAsDrafts, m->singleJobEmail);
    if (!sent) {
        AlertRequest alert;
        alert.style = AlertRequest::Style::Warning;
        alert.kind = 2;
        alert.message = QStringLiteral("Tallyfold is having problems communicating with your email program.");
        alert.informativeText =
            QStringLiteral("Check to be sure you can send and receive email. Also, be sure "
                           "you have email addresses for all the recipients.");
        alert.hasInformativeText = true;
        alert.buttons = {QStringLiteral("OK")};
        TFAlertPresenter().present(alert);
    }
    return sent;
}
