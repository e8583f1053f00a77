#pragma once

// E-mailing forms as PDF attachments: the standard messages of each form kind and the company's edited
// ones, the message editor's model, and the engine's mail step, which hands a finished PDF with the print
// manager's e-mail fields to the user's mail program (platform/MailLauncher) or keeps it as a draft.

#include <QString>

#include <cstdint>

// Form types of the message editor.
enum EmailFormType : int16_t {
    kEmailCreditMemo = 0,
    kEmailEstimate = 1,
    kEmailInvoice = 2,
    kEmailPurchaseOrder = 3,
    kEmailSalesReceipt = 4,
    kEmailStatement = 5,
};
int16_t EmailFormTypeForView(int16_t view);
// The company preference holding the edited text of a kind.
QString EmailMessagePreference(int16_t formType);
// The standard message of a kind, signed with the company's name.
QString StandardEmailMessage(int16_t formType);
// The edited text of a kind (empty when none is stored) and storing it.
QString StoredEmailMessage(int16_t formType);
bool StoreEmailMessage(int16_t formType, const QString& text);

inline const QString kEmailAddTextKey = QStringLiteral("EmailAddTextKey");
inline const QString kEmailAsDraftsKey = QStringLiteral("EmailAsDraftsKey");
// A user default naming the mail command to run instead of `xdg-email`.
inline const QString kMailCommandKey = QStringLiteral("TFMailCommand");

// The message editor: one kind's text shown at a time; Send stores it and the two choices.
class EmailMessageEditor {
public:
    explicit EmailMessageEditor(int16_t view);

    int16_t currentFormType() const { return currentFormType_; }
    const QString& text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    bool addText() const { return addText_; }
    bool drafts() const { return drafts_; }
    void setAddText(bool on) { addText_ = on; }
    void setDrafts(bool on) { drafts_ = on; }

    // Shows the kind's stored text, or its standard one when none is stored or `restore`.
    void setupTextMessage(bool restore);
    // Another kind chosen: the shown text is stored with the current kind first.
    void formTypeSelected(int16_t formType);
    // The standard text shown (stored only by Send or a change of kind); the two defaults reset at once.
    void restore();
    // Stores the text and the choices; the print manager takes the choices.
    void send();

private:
    int16_t currentFormType_;
    QString text_;
    bool addText_ = false;
    bool drafts_ = false;
};

// Whether a mail program can be run (`xdg-email` or the named command).
bool MailProgramAvailable();
// The folder of drafts: private to the user.
QString MailDraftsFolder();
// The engine's mail step for a written PDF: recipient, cc and text from the print manager, the subject
// from the PDF's name. A single job tells the user of a failure; a run of many leaves the reason in
// LastMailError for the run's report.
bool HandPdfToMail(const QString& pdfPath);
QString LastMailError();
void ClearLastMailError();
// The drafts written since the last clear (the run says where they are).
int32_t DraftsWritten();
// Installs the mail step into the print engine view.
void InstallMailHandOff();
