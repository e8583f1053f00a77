#pragma once

// The receive-payments form (5600) over the receive-payments model: the payment's header fields, the
// customer's open charges in grid 5613 with their totals, the credits, where the money goes, and the save.
// The payment window hosts it; all values and calculations are the model's (AppPayModel.h,
// PaymentRecord.h, PaymentDiscount.h), the form drives it and redraws what the model names.

#include "forms/FormTypes.h"
#include "sales/payments/AppPayModel.h"

#include <QSizeF>

#include <cstdint>
#include <memory>
#include <vector>

class FormObj;
class FormWinType;
class FormsDelegate;
class PeloraTable;
class TEditType;

inline constexpr int16_t kAppPayFormID = 5600;
inline constexpr int16_t kAppPayPayMethodObj = 5609;
inline constexpr int16_t kAppPayNumberObj = 5610;
inline constexpr int16_t kAppPayMemoObj = 5611;
inline constexpr int16_t kAppPayPrintMemoObj = 5615;
inline constexpr int16_t kAppPayApplyCreditsObj = 5617;
inline constexpr int16_t kAppPayDepositToObj = 5618;
inline constexpr int16_t kAppPayUndepositedObj = 5619;
// Next and previous by date; a hosting window that has its own Save as 54 takes that object first.
inline constexpr int16_t kAppPayNextObj = 54;
inline constexpr int16_t kAppPayPreviousObj = 55;

// The grid's columns.
enum AppPayColumn : int16_t {
    kAppPayColPaid,
    kAppPayColDate,
    kAppPayColType,
    kAppPayColNumber,
    kAppPayColJob,
    kAppPayColTotal,
    kAppPayColDiscDate,
    kAppPayColDue,
    kAppPayColPayment,
    kAppPayColDisc,
};

// Builds the form inside the delegate's window on the buffer, showing the payment recNum (0: a new one).
// Without a delegate the program's payment window is asked to show the buffer; nullptr then, and when no
// form was made.
FormWinType* DoApplyPayments(TEditType& edit, uint32_t recNum, FormsDelegate* delegate);

// One open payment form: the model (the form's data), the buffer the hosting window owns and the form.
// Once the form goes, edit and win are null.
struct AppPayForm : std::enable_shared_from_this<AppPayForm> {
    AppPay pay;
    TEditType* edit = nullptr;
    FormWinType* win = nullptr;
    // Deferred rebuilds: a newer request drops the pending one.
    uint64_t generation = 0;
    QSizeF laidOut;
};

// The model and the edit buffer of a payment form; nullptr for another form.
AppPay* AppPayOf(FormWinType* form);
TEditType* AppPayGetTEdit(FormWinType* form);
// A handle that expires with the form; empty for another form.
std::weak_ptr<AppPayForm> AppPayFormOf(FormWinType* form);
// A new payment for the customer, as when the customer field is left with another name.
void AppPayRestartForName(AppPayForm& form, int16_t customer);
// Makes the row the grid's text row.
void AppPaySelectRow(AppPayForm& form, int row);
void AppPaySetPayMethodEnabled(AppPayForm& form, bool on);
// The open charges listed, by their transactions' record numbers, in list order.
std::vector<uint32_t> AppPayOpenInvoices(const AppPayForm& form);

FormWord AppPayProc(FormWinType* form, int16_t message, FormObj* object, int16_t id, FormWord d1, FormWord d2,
                    FormWord d3);
FormWord AppPayTableProc(AppPayForm& form, PeloraTable* table, int16_t message, FormWord p, FormWord q);
