#pragma once

// Finishing a received payment without the window: the checks before it is saved, the payment
// transaction built in the model's edit buffer (a deposit line, one receivables line per job, the
// overpayment, the discount entries), its recording and linking inside one store transaction, the
// question before an overpayment is left as a credit, and the grid's rules for a typed payment.
//
// Save answers follow the forms: 0 saved (or nothing to save), 3 kept open with the reason shown; a
// failed save stores nothing and leaves the user's entries in the model.

#include "sales/payments/AppPayModel.h"

#include <QString>

#include <cstdint>

// Objects of the receive-payments form the checks point at.
inline constexpr int16_t kAppPayAccntObj = 5602;
inline constexpr int16_t kAppPayCustomerObj = 5603;
inline constexpr int16_t kAppPayDateObj = 5605;
inline constexpr int16_t kAppPayDiscountObj = 5612;
inline constexpr int16_t kAppPayDepositAccntObj = 5620;

// Warnings of group 2000.
inline constexpr int16_t kWarnPayNoCustomer = 29;
inline constexpr int16_t kWarnPayNothingToApply = 34;
inline constexpr int16_t kWarnPayNegative = 186;
inline constexpr int16_t kWarnPayOverApplied = 187;
inline constexpr int16_t kWarnPayNoDepositAccnt = 617;
inline constexpr int16_t kWarnPayRowAboveDue = 7;
inline constexpr int16_t kWarnPayRowAboveUnapplied = 48;
inline constexpr int16_t kWarnDepositToReceivables = 60;
inline constexpr int16_t kWarnDepositToUndeposited = 166;

// What is wrong with the payment before it is saved; warning 0 when it may be saved. reservedMethod: the
// payment method kept for downloaded card transactions was chosen by hand.
struct AppPayProblem {
    int16_t warning = 0;
    int16_t object = 0;
    bool reservedMethod = false;
};
AppPayProblem AppPayCheck(const AppPay& pay);
// The checks with their warning shown; true when the payment may be saved.
bool AppPayValidate(const AppPay& pay);
// The payment method's name in the payment-method list; empty for none.
QString AppPayMethodName(int16_t payMethod);

// Fills the edit buffer with the payment; false when its lines could not be made whole (the buffer must
// not be recorded then).
bool AppPayBuildTrans(AppPay& pay, TFConnection& connection);
// Validates, records and links inside the caller's store transaction: the record number, 0 when nothing
// was recorded (credits only are linked), -1 when it was refused or not recorded.
int32_t AppPaySaveTrans(AppPay& pay, TFConnection& connection);
// The form's save: builds, records and links in one store transaction and commits. recorded takes the
// payment's record number when one was recorded.
int16_t AppPaySave(AppPay& pay, TFConnection& connection, int32_t* recorded = nullptr);

// Before a new payment leaves money unapplied: confirmation 4700/12 with 4700/77. True to go on.
bool AppPayWarnCreateCredit(const AppPay& pay);

// A payment typed in a row of the grid: the warning of group 2000 it gets, 0 when it is taken.
int16_t AppPayCheckRowPayment(const AppPay& pay, size_t row, const BalType& payment);
// Takes a checked payment into the row: marked exactly when above zero, totals updated.
void AppPaySetRowPayment(AppPay& pay, size_t row, const BalType& payment);
// A deposit account chosen on the form: the warning of group 2000 it gets, 0 when it may be used.
int16_t AppPayCheckDepositAccnt(TFConnection& connection, int16_t accnt);

// The amount a credit memo for the overpayment would carry (zero or less: nothing to print).
BalType AppPayCreditMemoAmount(const AppPay& pay);
