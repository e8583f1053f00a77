/*
 * Builds the message that goes with an e-mailed form and hands the finished PDF to the mail
 * program or keeps it as a draft. A form kind picks a row of kKinds, which gives both the
 * preference key of the edited text and the standard wording. EmailMessageEditor works on one kind
 * at a time, and its send() puts the two choices into gPrintMgr and the user defaults.
 * HandPdfToMail reads the recipient, the text and the draft choice from gPrintMgr, so those fields
 * must be filled before it runs. A failure leaves its reason in a text shared by the whole
 * process, which LastMailError returns.
 */
#include "printing/layouts/EmailMessages.h"

#include "core/base/Messages.h"
#include "core/base/UserDefaults.h"
#include "platform/MailHandoff.h"
#include "platform/MailLauncher.h"
#include "prefs/PrefGroups.h"
#include "prefs/Prefs.h"
#include "printing/engine/PrintEngineView.h"
#include "printing/engine/PrintMgr.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

struct KindText {
    const char* preference;
    const char* opening;
    const char* closing;
};

// %1 takes the opening and %2 the company's name, so a closing without one of them would lose that
// part of the message.
const char* const kThanks = "%1 Thank you for your business.\n\nSincerely,\n%2\n";

// Indexed directly by EmailFormType, so the rows must stay in the enum's order, from credit memo
// at 0 to statement at 5. The preference names are the keys of stored texts: renaming one hides
// the message a company has already edited.
const KindText kKinds[] = {
    {"prEmailCreditMemoMsg",
     "Dear \u00abcontact\u00bb,\n\nYour credit memo is attached. We reduced your account balance by the "
     "amount "
     "on the memo.",
     kThanks},
    {"prEmailEstimateMsg",
     "Dear \u00abcontact\u00bb,\n\nThe estimate you requested is attached. Please review it and feel free to "
     "contact us if you have any questions.",
     "%1 We look forward to working with you.\n\nSincerely,\n%2\n"},
    {"prEmailInvoiceMsg",
     "Dear \u00abcontact\u00bb,\n\nYour invoice is attached and includes payment-due information. Please let "
     "us know if you have any questions.",
     kThanks},
    {"prEmailPurchaseOrderMsg",
     "Dear \u00abcontact\u00bb,\n\nA purchase order is attached. Please review it and feel free to contact "
     "us "
     "if you have any questions.",
     "%1 We appreciate doing business with you.\n\nSincerely,\n%2\n"},
    {"prEmailSalesReceiptMsg",
     "Dear \u00abcontact\u00bb,\n\nYour sales receipt is attached. Please let us know if you have any "
     "questions.",
     kThanks},
    {"prEmailStatementMsg",
     "Dear \u00abcontact\u00bb,\n\nYour most recent statement is attached. Please let us know if you have "
     "any "
     "questions.",
     kThanks},
};

// A number outside 0 to 5 falls back to the statement's row, so -1 or 9 does not read past the
// table.
const KindText& kind(int16_t formType) {
    return kKinds[formType >= 0 && formType <= kEmailStatement ? formType : int16_t(kEmailStatement)];
}

// One text for the whole process: a new failure replaces the last one and a success leaves it in
// place, so it has to be cleared before a run whose failures are to be told apart.
QString& lastError() {
    static QString text;
    return text;
}

int32_t& draftsWritten() {
    static int32_t n = 0;
    return n;
}

void tellUser(const QString& message, const QString& detail) {
    TFStandardCautionAlert(message, detail).DoDialog();
}

QString companyText() {
    const Prefs* prefs = PrefGetPref();
    return prefs ? prefs->companyName().trimmed() : QString();
}

// Also empty when there is no company connection, which callers cannot tell from a preference that
// was never set.
QString preferenceText(const QString& name) {
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    return c ? c->preferencesValue(name).toString() : QString();
}

} // namespace

// A view with no message of its own, such as a deposit (2), gets the statement's kind.
int16_t EmailFormTypeForView(int16_t view) {
    switch (view) {
    case 4:
        return kEmailInvoice;
    case 5:
        return kEmailSalesReceipt;
    case 6:
        return kEmailCreditMemo;
    case 17:
        return kEmailPurchaseOrder;
    case 24:
        return kEmailEstimate;
    default:
        return kEmailStatement;
    }
}

QString EmailMessagePreference(int16_t formType) {
    return QString::fromLatin1(kind(formType).preference);
}

// Both texts go in through one arg() call, so a "%2" typed in the company's name stays as it is.
// The «contact» mark is still in the result.
QString StandardEmailMessage(int16_t formType) {
    const KindText& k = kind(formType);
    return QString::fromUtf8(k.closing).arg(QString::fromUtf8(k.opening), companyText());
}

QString StoredEmailMessage(int16_t formType) {
    return preferenceText(EmailMessagePreference(formType));
}

// False without a company connection; otherwise the result is that of ending the transaction.
bool StoreEmailMessage(int16_t formType, const QString& text) {
    PrefsCompanyConnection* c = PrefsCurrentConnection();
    if (!c)
        return false;
    c->beginTransaction();
    c->setPreferencesValue(EmailMessagePreference(formType), text);
    return c->endTransaction(true);
}

// ---- The message editor
// ------------------------------------------------------------------------------------

EmailMessageEditor::EmailMessageEditor(int16_t view) : currentFormType_(EmailFormTypeForView(view)) {
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    addText_ = defaults.boolForKey(kEmailAddTextKey);
    drafts_ = defaults.boolForKey(kEmailAsDraftsKey);
    // Needs currentFormType_, which the initializer list has already set from the view.
    setupTextMessage(false);
}

// An empty stored text counts as none, so a message that was cleared and then stored comes back as
// the standard one.
void EmailMessageEditor::setupTextMessage(bool restore) {
    const QString stored = StoredEmailMessage(currentFormType_);
    text_ = !restore && !stored.isEmpty() ? stored : StandardEmailMessage(currentFormType_);
}

void EmailMessageEditor::formTypeSelected(int16_t formType) {
    if (formType == currentFormType_ || formType < 0 || formType > kEmailStatement)
        return;
    // Must come before the kind changes, because the preference key is taken from
    // currentFormType_; done later, the invoice's text would overwrite that of the newly chosen
    // kind.
    StoreEmailMessage(currentFormType_, text_);
    currentFormType_ = formType;
    setupTextMessage(false);
}

// The print manager keeps its former choices until send() runs.
void EmailMessageEditor::restore() {
    setupTextMessage(true);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(kEmailAddTextKey, true);
    defaults.setObject(kEmailAsDraftsKey, false);
    addText_ = true;
    drafts_ = false;
}

void EmailMessageEditor::send() {
    StoreEmailMessage(currentFormType_, text_);
    InitTFPrintMgr();
    gPrintMgr->addEmailText = addText_;
    gPrintMgr->saveEmailsAsDrafts = drafts_;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(kEmailAddTextKey, addText_);
    defaults.setObject(kEmailAsDraftsKey, drafts_);
}

// ---- The mail step
// -----------------------------------------------------------------------------------------

bool MailProgramAvailable() {
    return platform::MailLauncher::available(
        UserDefaults::standardUserDefaults().objectForKey(kMailCommandKey).toString());
}

// An empty base is returned as it is, since joining it would give a relative "Drafts" in the
// working folder.
QString MailDraftsFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("Drafts"));
}

QString LastMailError() {
    return lastError();
}

void ClearLastMailError() {
    lastError().clear();
}

int32_t DraftsWritten() {
    return draftsWritten();
}

bool HandPdfToMail(const QString& pdfPath) {
    InitTFPrintMgr();
    TFPrintMgr& m = *gPrintMgr;
    const bool single = m.singleJobEmail;
    // Keeps the detail as the reason, or the message when there is no detail, and returns false so
    // that callers can return its result directly. The alert is for a single job only, so a run of
    // many does not stop at a dialog for each form.
    const auto fail = [single](const QString& message, const QString& detail) {
        lastError() = detail.isEmpty() ? message : detail;
        if (single)
            tellUser(message, detail);
        return false;
    };
    platform::MailMessage message;
    message.to = m.emailRecipientAddress;
    message.cc = m.emailCcRecipientAddress;
    message.from = preferenceText(QStringLiteral("emailAddress"));
    // Only the last suffix is dropped: "Invoice (No. 1001).pdf" gives "Invoice (No. 1001)", with
    // the dot after "No" kept.
    message.subject = QFileInfo(pdfPath).completeBaseName();
    message.body = m.emailTextContent;
    message.attachment = pdfPath;
    // Tested before the two ways part, so a draft has to pass it as well.
    if (const QString refused = platform::MailLauncher::refusal(message); !refused.isEmpty())
        return fail(QStringLiteral("The form was not e-mailed."), refused);
    // Comes before the search for a mail program, so drafts can be kept on a machine that has
    // none.
    if (m.saveEmailsAsDrafts) {
        QString why;
        const QString draft = platform::MailLauncher::saveDraft(message, MailDraftsFolder(), &why);
        if (draft.isEmpty())
            return fail(QStringLiteral("The e-mail could not be saved as a draft."), why);
        ++draftsWritten();
        if (single)
            tellUser(QStringLiteral("The e-mail was saved as a draft."),
                     QStringLiteral("You find it in %1.").arg(QDir::toNativeSeparators(draft)));
        return true;
    }
    const QString command = UserDefaults::standardUserDefaults().objectForKey(kMailCommandKey).toString();
    if (!platform::MailLauncher::available(command))
        return fail(QStringLiteral("No e-mail program was found."),
                    QStringLiteral("Tallyfold hands e-mail to your mail program with xdg-email. Install it "
                                   "(it comes with xdg-utils), or name your mail command in the settings."));
    QString why;
    if (platform::MailLauncher::send(message, command, &why) != platform::MailResult::Sent) {
        // The alert gives general advice while the launcher's own reason is kept for
        // LastMailError, which is why fail() does not fit here.
        lastError() = why;
        if (single)
            tellUser(QStringLiteral("Tallyfold is having problems communicating with your email program."),
                     QStringLiteral("Check to be sure you can send and receive email. Also, be sure you have "
                                    "email addresses for all the recipients."));
        return false;
    }
    return true;
}

void InstallMailHandOff() {
    PrintEngineView::SetMailHandOff([](const QString& pdf) { return HandPdfToMail(pdf); });
    // Forms mailed as PDF on their own reach the same mail program.
    SetMailHandoff(std::make_unique<XdgEmailHandoff>());
}
