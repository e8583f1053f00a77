#pragma once

// Early-payment discounts on payments: the lines a bill payment or a received payment carries for each
// bill or invoice it discounts, their removal before a payment is rebuilt, a bill payment made only of
// discounts turned into a journal entry, and the discount dialog's record and rules for one bill row.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "transactions/actions/BulkApply.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class Accnt;
class TEditType;
class TransType;

// One row of the bill-paying tables is the engine's pay-bills row.
using PayBillTable = PayBillRow;

// Link kinds of discount lines.
inline constexpr int16_t kBillDiscountLink = 16;
inline constexpr int16_t kInvoiceDiscountLink = 5;
// A discount line's reimbursement status.
inline constexpr int16_t kDiscountReimbStatus = 3;

// Adds one bill discount: the companion line on the payable side holds the sum of the discounts, every
// discount its own line. `amount` is in the payment's sign. 1, or 0 when the lines cannot grow (the
// payment is then unchanged and must not be recorded as if it held the discount).
int AddDiscountToPayment(TEditType& edit, int32_t billLine, BalType amount, int16_t discountAccnt,
                         int16_t payableAccnt, int16_t name, const QString& memo, int16_t linkKind);
// The same for a received payment: every discount gets a companion line of its own.
int AddDiscountToPaymentForReceivePayment(TEditType& edit, int32_t invoiceLine, BalType amount,
                                          int16_t discountAccnt, int16_t receivableAccnt, int16_t name,
                                          const QString& memo, int16_t linkKind);
// Removes the first companion line and every line after it.
void RemoveDiscountsFromPayment(TransType& trans);
// A payment of zero holding discount lines becomes a journal entry (view 8) starting at its companion.
void PayBillFixupPayment(TEditType& edit);

// The discount dialog's record.
struct APDiscData {
    BalType txAmount;  // the bill's amount (display sign)
    BalType txBalance; // due before any discount
    BalType discDue;   // what the terms suggest
    BalType discAmount;
    QString txNumber; // at most 11 characters
    int16_t txTerms = 0;
    DateType discDate;
    int16_t discAccnt = 0;
    bool changed = false;
};

// Objects of the dialog.
inline constexpr int16_t kAPDiscAmountObj = 6101;
inline constexpr int16_t kAPDiscAccntObj = 6102;
inline constexpr int16_t kAPDiscOK = 51;

// What is wrong with the dialog's entries: the warning of group 2000 and the object it is about; index 0
// when they are valid. `account` is the chosen discount account, none when there is none.
struct APDiscProblem {
    int16_t index = 0;
    int16_t object = 0;
};
APDiscProblem APDiscCheck(const APDiscData& data, const Accnt* account, bool requireAccnts);
// At open: an empty discount takes the terms' suggestion.
void APDiscOpen(APDiscData& data);

// Runs the dialog over the record and answers the object that ended it (51 OK).
using APDiscRunner = std::function<int16_t(APDiscData& data)>;
// Shows the dialog on one row and writes its result back; false when nothing changed. Only bills can
// be discounted: another row gives warning 2000/332 and stays as it is.
bool PayBillDiscount(size_t row, std::vector<PayBillTable>& rows, const APDiscRunner& run);
// Warnings of group 2000.
inline constexpr int16_t kWarnDiscountTooLarge = 193;
inline constexpr int16_t kWarnDiscountNegative = 199;
inline constexpr int16_t kWarnDiscountNoAccount = 380;
inline constexpr int16_t kWarnDiscountAccountKind = 251;
inline constexpr int16_t kWarnDiscountNotBill = 332;
