#pragma once

// Printing with a form style: the style's own page layout from print layout 13200 (fields placed and sized
// by the page margins, the line table's columns ordered and sized by their percentages), the values of a
// form by print field identifier, the lines as table rows, and what happens to the form after it printed.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "forms/FormTypes.h"
#include "printing/engine/PrintCodes.h"
#include "printing/engine/PrintGeneric.h"
#include "printing/engine/PrintRecords.h"
#include "printing/engine/PrintUnits.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class FormStyle;
class FormWinType;
class TEditType;
class Target;

// One line of a print layout, in points: field number, position and size, kind (data lines: 1 table,
// 2 column, other a field; label lines: 1 or more when the label prints).
struct PrctLine {
    int16_t field = -1;
    int16_t x = 0, y = 0, w = 0, h = 0;
    int16_t kind = 0;
};
// Print layout 13200: label and data lines in pairs.
const std::vector<PrctLine>& StyleLayoutResource();

// A placed field of the printed form, in 1/36000 inch; a label carries its text.
struct StylePrintField {
    int16_t field = -1;
    D_RECT rect;
    bool label = false;
    QString text;
};
struct StylePrintColumn {
    int16_t styleField = 0;
    int16_t headerField = 0;
    int16_t dataField = 0;
    QString title;
    int32_t x = 0;
    int32_t width = 0;
};
struct StylePrintTable {
    D_RECT rect;
    std::vector<StylePrintColumn> columns;
};
struct StyleFormLayout {
    std::vector<StylePrintField> fields;
    std::vector<StylePrintTable> tables;
};

// The style field a layout line belongs to.
int16_t StyleFieldOfLine(const FormStyle& style, const PrctLine& dataLine);

// The layout of the style's own printed form on the page (the metrics in 1/36000 inch, as the printer
// gives them); the style keeps the layout state.
StyleFormLayout StyleBuildLayout(FormStyle& style, const PR_PAGEMETRIC& metrics);

// ---- Values ----

// Print value types of the style fields.
enum StyleValueType : int16_t { kValueBalance = 0, kValueQuantity = 2, kValueString = 3, kValueDate = 4 };
using StylePrintValue = std::variant<QString, PR_VAL, uint32_t>; // text, amount, date
struct StyleDataItem {
    int16_t id = 0;
    int16_t type = kValueString;
    StylePrintValue value;
};
using StyleDataBuffer = std::vector<StyleDataItem>;

// What the values read of the company and its lists; the program's answer reads the open company.
class StylePrintSource {
public:
    virtual ~StylePrintSource() = default;
    virtual QString itemName(int16_t item) const = 0;
    virtual int16_t itemType(int16_t item) const = 0;
    virtual QString className(int16_t clas) const = 0;
    virtual QString repInitials(int16_t rep) const = 0;
    virtual QString shipMethodName(int16_t via) const = 0;
    virtual QString termsName(int16_t terms) const = 0;
    virtual QString paymentMethodName(int16_t method) const = 0;
    virtual QString customerMessage(int16_t message) const = 0;
    // The name when it is a job, else empty.
    virtual QString jobName(int16_t name) const = 0;
    // The company's name, address lines, phone, fax, e-mail and web site.
    virtual QString companyValue(int id) const = 0;
    virtual BalType openBalance(const TEditType& edit) const = 0;
    virtual bool doNotPrintZero() const = 0;
    virtual bool progressInvoicing() const = 0;
    virtual bool isProgressInvoice(const TEditType& edit) const = 0;
    // The estimate line an invoice line came from: quantity, rate, amount; and what was invoiced of it
    // before. False when the line has none.
    struct Figures {
        BalType quantity, rate, amount;
    };
    virtual bool linkedEstimate(const TEditType& edit, int16_t line, Figures& estimate,
                                Figures& prior) const {
        return false;
    }
    // The tax mark of a printed line (the item override is 32001 for a group's closing line).
    virtual bool showTaxIndicator(const TEditType& edit, int16_t line, int16_t itemOverride) const {
        return false;
    }
};
void SetStylePrintSource(const StylePrintSource* source);
const StylePrintSource* StylePrintSourceOf();

// The entry of the default form titles (list 4500) of a view's form; 0 for a view without one.
uint16_t StyleDefaultTitleIndex(int16_t view);
// The values of the header (no line) or of one line, with the company and balance items.
StyleDataBuffer StyleBuildDataToPrint(FormStyle& style, TEditType& edit, const Target* line, int16_t lineNum);
// The rows the lines print as, each with its buffer; stops when `print` answers false.
bool StylePrintTableData(FormStyle& style, TEditType& edit,
                         const std::function<bool(const StyleDataBuffer&)>& print);

// After a form printed from its window: the to-print (or to-e-mail) mark cleared, and the notice posted.
void StylePostPrintFormConfirmation(bool printed, FormWinType* window, TEditType* edit, int destination);

// ---- The job ----

// The style's own layout as the engine's custom print record: header fields on every page, the footer
// fields (message, total, placements 7 and 8) once the rows are done, the line table with its columns.
CustomPrintRecord StyleCustomPrintRecord(FormStyle& style, const PR_PAGEMETRIC& metrics);
// A value buffer as the engine reads it: the items (identifier, offset; little-endian), then the values
// (texts with their NUL, 13-byte amounts, 2-byte dates).
QByteArray StylePackValues(const StyleDataBuffer& values);

// The pages of the form printed through the print view, rebuilt by every counting run.
struct StyleFormPage {
    int32_t index = 0;
    int32_t pageno = 0;
};
std::vector<StyleFormPage>& FormPageTable();

// Prints a queued form into the running job of several forms in its style (its template or the style's
// own layout) when it prints in one: none when it does not (the built-in layouts print it), else whether
// it printed.
std::optional<bool> StylePrintQueuedForm(TEditType& edit);
// Makes a queued form its own e-mail PDF in its style and hands it on with the print manager's e-mail
// fields: none when it prints on the built-in layouts, else whether it was handed on.
std::optional<bool> StyleEmailQueuedForm(TEditType& edit);
// The form's print (9), e-mail (852) and preview (853) commands in the buffer's style; none when the
// buffer has no style.
std::optional<FormWord> StylePrintCommand(FormWinType* form, TEditType& edit, int32_t command);
// The program's answers for the values, the sales forms' style printing and the printer sample's styles.
void InstallStylePrinting();
