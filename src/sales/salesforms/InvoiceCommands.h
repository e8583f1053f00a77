#pragma once

// The buttons, keys and menu commands of the sales form, its menu validation, the refund check of a
// credit memo and the question whether a customer has time and costs to bill. Printing, form styles,
// batch printing, closing an order, the template designer and time and costs belong to other areas:
// they reach the form through SalesFormHooks, filled in at start-up; a command whose hook is missing is
// disabled (menus) or says so (buttons), and never reports success.

#include "forms/FormTypes.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class FormWinType;
class TEditType;
namespace store {
class TFCoreDataAccess;
}

struct SalesFormHooks {
    // Prints (destination 0) or e-mails (1) the form without its style; true when printed or handed on.
    std::function<bool(FormWinType* form, TEditType& edit, int destination)> printWithoutStyle;
    // The form style's own handling of a print command; none when the buffer has no style.
    std::function<std::optional<FormWord>(FormWinType* form, TEditType& edit, int32_t command)> stylePrint;
    // Prints every form of the view marked to be printed.
    std::function<void(int16_t view)> printInvoiceLikeForms;
    // Closes the purchase order shown.
    std::function<void(FormWinType* form, TEditType& edit)> closePO;
    // The customer's unbilled time and costs.
    std::function<bool(int16_t name)> hasUnbilledExpenses;
    // Opens the template in the designer; form types as the template pick list uses them.
    std::function<void(int32_t templateRecNum, int formType)> editTemplate;
    // The e-mail message window for the form's view over its window; false when the user cancelled.
    std::function<bool(FormWinType* form, int16_t view)> emailMessage;
    // Whether the buffer's form style prints the items' custom field (0..4).
    std::function<bool(const TEditType& edit, int16_t field)> itemCustomFieldInUse;
};
SalesFormHooks& salesFormHooks();

// Menu commands the form answers itself.
inline constexpr int32_t kCmdPrintForm = 9;
inline constexpr int32_t kCmdEmailForm = 852;
inline constexpr int32_t kCmdEmailForm2 = 853;
inline constexpr int32_t kCmdMarkPending = 313;
inline constexpr int32_t kCmdGotoRegister = 910;
inline constexpr int32_t kCmdTimeCosts = 427;

// Messages 9 (object command), 25 (key), 33 (menu command) and 57 (menu validation) of the form
// procedure; the answer is the procedure's.
FormWord InvoiceObjCommand(FormWinType* form, TEditType& edit, int16_t id);
// Draws again those of the objects that the form has; shows or hides an object when the form has it.
void SalesFormRefresh(FormWinType* form, std::initializer_list<int16_t> ids);
void SalesFormShowObj(FormWinType* form, int16_t id, bool shown);
// Shows the class field and its label when the company tracks classes.
void SalesFormShowClass(FormWinType* form, int16_t labelID, int16_t classID);
// The messages every sales form (the invoice-like forms and the estimate) answers alike: the form's
// connection at set-up, whether it has changes, the restart that starts a new transaction, the save
// question. None for the others.
std::optional<FormWord> SalesFormMessage(FormWinType* form, TEditType& edit, int16_t message, FormWord d1,
                                         FormWord d2);
FormWord InvoiceKey(FormWinType* form, TEditType& edit, FormWord keyHandle);
FormWord InvoiceMenuCommand(FormWinType* form, TEditType& edit, int32_t command);
bool InvoiceValidateMenuItem(FormWinType* form, TEditType& edit, const FormMenuItem& item);
// Whether the print commands and the Print button work now.
bool InvoicePrintAvailable();
// Whether the buffer's form prints in its style: a template above 15, or the view's layout preference
// naming the custom style (purchase orders and estimates always).
bool StylePrintsForm(const TEditType& edit);
// Whether the time and costs to bill can be shown (the jobs area answers).
bool InvoiceTimeCostsAvailable();

// Opens a refund check for the credit memo in the buffer: the credit memo's open balance paid back to
// its customer, charged to its receivables account. False when no check could be filled or opened.
bool InvoiceCreateRefund(std::shared_ptr<store::TFCoreDataAccess> connection, TEditType& edit);
// True when the customer has reimbursable expenses, items, time or mileage not billed yet.
bool InvoiceHasUnBilledExpenses(const TEditType& edit);

// The restart codes of the next and previous buttons.
inline constexpr FormWord kRestartNext = FormWord(int32_t(uint32_t(uint16_t(-3)) << 16 | uint16_t(-4)));
inline constexpr FormWord kRestartPrevious = FormWord(int32_t(uint32_t(uint16_t(-4)) << 16 | uint16_t(-4)));
