#pragma once

// The sales form's templates and custom fields: the template pick list (the company's own templates,
// then the built-in ones, then "New Template..."), applying a chosen template, copying custom-field values
// from the customer into the header and from the item into a line, and moving reimbursed lines when an
// expense account's reimbursement account changes.

#include <QString>

#include <array>

#include <cstdint>
#include <functional>
#include <vector>

class FormWinType;
class Item;
class TEditType;
class TransType;
class Target;

// Template record numbers: the company's own from 1000, built-in below; below 16 the older built-ins.
inline constexpr int32_t kFirstUserTemplate = 1000;
inline constexpr int32_t kFirstStyledTemplate = 16;
inline constexpr int32_t kNewTemplateValue = 999;
// The pick list object and the edit-template button.
inline constexpr int16_t kTemplatePickObj = 697;
inline constexpr int16_t kEditTemplateObj = 698;

struct TemplateEntry {
    QString name;
    int32_t recNum = 0;
};
// One pick-list item; value 0 with text "(-" is a separator.
struct TemplatePickItem {
    int32_t value = 0;
    QString text;
};

// The templates of a form type as the designer link answers them.
using TemplateSource = std::function<std::vector<TemplateEntry>(int formType)>;
void SetTemplateSource(TemplateSource source);

// Names in order without regard to case.
bool TemplateDictionarySort(const TemplateEntry& first, const TemplateEntry& second);
// The pick list from the templates: the company's own sorted and followed by a separator when there are
// any, the built-in ones above 15 or the type's older read-only one, a separator, "New Template...".
std::vector<TemplatePickItem> BuildTemplatePickList(std::vector<TemplateEntry> templates,
                                                    int32_t legacyReadOnly);
// The same from the designer link; with a window the pick list object takes it and shows the template.
std::vector<TemplatePickItem> RebuildTemplatePickList(FormWinType* win, int32_t templateRecNum, int formType);
// The template changed (lData1 the template applied): the form is laid out again and, with a customer,
// the custom fields filled.
void InvoiceStyleDidChange(FormWinType* win, TEditType& edit, int32_t templateRecNum);
// The user-default key of the template last saved on a view (4, 5, 6, 17, 24); empty for another view.
QString InvoiceTemplateDefaultsKey(int16_t view);
// A new transaction's template: the one last saved on the view when the company still has it, else the
// form type's standard read-only one.
int32_t InvoiceDefaultTemplate(int16_t view);
// Remembers the template of a transaction saved on its view.
void InvoiceRememberSavedTemplate(int16_t view, int32_t templateRecNum);
// A template chosen in the pick list; "New Template..." asks the designer and keeps the template.
void InvoiceTemplateChosen(FormWinType* win, TEditType& edit, int32_t value);
// The edit-template button.
void InvoiceEditTemplate(TEditType& edit);

// Header custom fields from the customer, for the fields the form prints that are still empty.
void UpdateCustomFields(FormWinType* win, TEditType& edit);
// A line's custom fields from its item, for the fields the form prints.
void InvoiceUpdateCustomItemFields(TransType& trans, std::array<QString, 5>* rowFields, TEditType& edit,
                                   const Item& item, int16_t rowIndex);
// Reimbursed lines of the account's old reimbursement account (or the account itself) move to the new
// one (or the account itself); answers the account moved from.
int16_t InvoiceUpdateReimbAccnts(TEditType& edit, int16_t account, int16_t oldReimb, int16_t newReimb);
