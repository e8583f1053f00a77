#pragma once

// What the template designer's model shares: form types, the page set-up, undo texts and the link to the
// main program.

#include <QColor>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <optional>

namespace designer {

// Form types as the designer, the link and the template text number them.
enum FormType : int {
    kInvoice = 1,
    kEstimate = 2,
    kSalesReceipt = 3,
    kCreditMemo = 4,
    kPurchaseOrder = 5,
    kStatement = 6,
};

// "Invoice" ... "Statement"; "Unknown Form Type" for any other number.
QString StringWithFormType(int formType);
// The field-list resource of a type ("InvoiceFields" ...); empty for an unknown type.
QString FieldListResourceName(int formType);
// "Invoice Fields" ...; empty for an unknown type.
QString PaletteTitle(int formType);

// Field numbers with a fixed role in the designer.
inline constexpr int32_t kNoFieldNumber = 55555;
inline constexpr int32_t kDescriptionField = 44;
inline constexpr int32_t kClassField = 56;
inline constexpr int32_t kEstimateTwinField = 66;
inline constexpr int32_t kEstimateLeadField = 68;
inline constexpr int32_t kCompanyNameField = 83;
inline constexpr int32_t kCompanyAddressField = 85;
inline constexpr int32_t kCompanyPhoneField = 87;
inline constexpr int32_t kCompanyFaxField = 89;
inline constexpr int32_t kCompanyEmailField = 91;
inline constexpr int32_t kCompanyWebsiteField = 93;
inline constexpr int32_t kSalesTaxField = 97;
// The company's custom fields (name list) and custom columns (item list).
bool FieldIDIsCustom(int32_t fieldNumber);

// The page set-up of a template: Letter portrait unless the template says otherwise.
struct PrintInfo {
    QSizeF paperSize{612, 792};
    bool landscape = false;
    QMarginsF margins{18, 18, 18, 18};
    double scale = 1.0;

    QSizeF documentSize() const {
        return landscape ? QSizeF(paperSize.height(), paperSize.width()) : paperSize;
    }
    friend bool operator==(const PrintInfo&, const PrintInfo&) = default;
};

// The undo action name of an English key, from the designer's "UndoStrings" table; the key itself when
// the table has no entry.
QString UndoString(const QString& key);

// The main program as the designer's model reaches it over the link. None registered means that no main
// program serves the designer: saving does nothing and no company fields are added.
class DesignerMainProgram {
public:
    virtual ~DesignerMainProgram() = default;
    // Entries [label, print field number, screen tag] of the name list's custom fields (customers when
    // true, vendors when false) and of the item list's custom columns.
    virtual QVariantList getCustomFields(bool customers) = 0;
    virtual QVariantList getCustomColumns() = 0;
    virtual bool classTrackingOn() = 0;
    virtual bool salesTaxOn() = 0;
    virtual QString getCompanyName() = 0;
    virtual QString getCompanyAddress() = 0;
    // Empty when the company has no value.
    virtual std::optional<QString> getCompanyPhone() = 0;
    virtual std::optional<QString> getCompanyFax() = 0;
    virtual std::optional<QString> getCompanyEmail() = 0;
    virtual std::optional<QString> getCompanyWebsite() = 0;
    // The template's record number, or nothing when the call failed or got no answer in time.
    virtual std::optional<int32_t> saveFormObjects(const QString& name, const QString& formTypeDigits,
                                                   const QByteArray& templateText) = 0;
    // False when the call failed or got no answer in time.
    virtual bool renameForm(const QString& name, const QString& formTypeDigits,
                            const QByteArray& templateText, int32_t recNum) = 0;
    virtual bool printFormWithType(int formType, int32_t recNum) = 0;
    // The stored template text of a record; nothing when there is none.
    virtual std::optional<QByteArray> retrieveFormObjects(int32_t recNum) = 0;
};

// The main program of this process's designer; nullptr when none serves it.
DesignerMainProgram* MainProgram();
// Not owned; nullptr to unregister.
void SetMainProgram(DesignerMainProgram* program);

// How the designer shows a failure to the user (an alert in the program, recorded in tests).
struct DesignerAlert {
    QString message;
    QString informative;
};
void ShowDesignerAlert(const DesignerAlert& alert);
void SetDesignerAlertHandler(std::function<void(const DesignerAlert&)> handler);
// The system beep (silent until the program installs its sound).
void DesignerBeep();
void SetDesignerBeep(std::function<void()> beep);

} // namespace designer
