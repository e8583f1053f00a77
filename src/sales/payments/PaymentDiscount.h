#pragma once

// Early-payment discounts on a received payment: the discount dialog (form 6100) over one invoice row,
// and the marks that tell which rows may still take a discount by the payment's date and which took one.

#include "core/base/AlertService.h"
#include "forms/FormTypes.h"
#include "purchases/PayDiscounts.h"
#include "sales/payments/AppPayModel.h"

#include <optional>

class Accnt;
class FormObj;
class FormWinType;

inline constexpr int16_t kAppPayDiscFormID = 6100;
// Warnings of group 2000.
inline constexpr int16_t kWarnPayDiscNoRow = 361;
inline constexpr int16_t kWarnPayDiscKind = 237;
inline constexpr int16_t kWarnPayDiscNoAccount = 192;
// The marks (string list 7150): a discount is available, a discount is taken.
inline constexpr int16_t kDiscMarks = 7150;

// What is wrong with the dialog's entries (warning of group 2000 and its object); index 0 when valid.
APDiscProblem AppPayDiscCheck(const APDiscData& data, const Accnt* account, bool requireAccnts);
// The dialog on the record; the object that closed it (51 OK).
int16_t AppPayDiscRunDialog(APDiscData& data, TFWindowRef window);

// The discount of one row through the runner: true when the row took the dialog's discount; a cancelled
// dialog leaves the row exactly as it was. Rows other than invoices and statement charges get 2000/237.
bool AppPayCalcDisc(AppPay& pay, size_t row, const APDiscRunner& run);
// The discount button on the form's row (none: 2000/361).
bool AppPayDiscountButton(AppPay& pay, std::optional<size_t> row, TFWindowRef window);

// The mark of one row for the payment's date, and of every row.
void AppPaySetDiscString(AppPay& pay, size_t row);
void AppPayCheckDiscounts(AppPay& pay);
