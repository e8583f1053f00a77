#pragma once

// The particulars of e-mailing a form as a PDF: the PDF's name (which becomes the message's subject), the
// recipient, the addresses and the message text with its greeting, from the transaction and its name;
// the PDF's place in the run's private folder; and the hand-off of the finished PDF to the mail program.

#include <QString>

#include <optional>

class Name;
class TEditType;

// The name record a form goes to (customer 0, vendor 1, employee 2, other name 3).
struct EmailName {
    int32_t type = 0;
    bool isJob = false; // a customer's job
    QString name, contact1, companyName, email, ccEmail, salutation, first, last;
};

// What SetupEmailFieldNames reads of the form, its name and the company.
struct EmailSource {
    bool statement = false;
    int32_t view = 0;  // the transaction's view: 2 deposit, 4 invoice, 5 sales receipt, 6 credit memo,
                       // 17 purchase order, 24 estimate
    QString sourceDoc; // the header's document number
    QString firstLineDocument;     // the first line's document number
    QString addr0;                 // the header's first address line
    int32_t nameRecord = 0;        // the name's record number; 0 or less: none
    std::optional<EmailName> name; // the name record; none when missing or unreadable
    QString reportCompanyName;     // the first header text of the default report format
    QString companyName;
    // The company's message texts ("«contact»" is the greeting's place).
    QString statementMsg, invoiceMsg, salesReceiptMsg, creditMemoMsg, purchaseOrderMsg, estimateMsg;
};

// Fills the print manager's e-mail fields; addresses the user has already entered stay.
void SetupEmailFieldNames(const EmailSource& source);

// What the e-mail fields are made of for a form or statement going to the name: the name record, the
// company and the kinds' messages (the user's stored text, else the standard one).
EmailSource EmailSourceOf(const Name* name, int16_t nameRecord, bool statement);
// The e-mail fields for the buffer's transaction going to the name of record `nameRecord` (0: the
// transaction's own name), read through the buffer's connection: the PDF's name ("Invoice (No. 1001) -
// from ..., Customer"), the recipient's name, the addresses when none are set, and the kind's message with
// its greeting when the text is added.
void SetupEmailFieldNames(const TEditType& edit, bool statement, int16_t nameRecord);

// The PDF's file name made safe: "/", "\", ":", NUL and control characters become "-".
QString CleanEmailPdfName(const QString& name);
// The run's private folder (0700), made on first use; empty when it cannot be made.
QString PrintRunFolder();
// A new file (0600) for the PDF named after emailPDFName in the run's folder; none when it cannot be made.
std::optional<QString> NewEmailPdfFile();

// Sends the PDF with the e-mail fields through the mail program; true when it took it. Without a mail
// program warning 18 of list 12750 shows; a refusal shows an alert and leaves the PDF.
bool MailAsPDF(const QString& pdfPath, const QString& senderAddress);
