#pragma once

// The receive-payments model: one per payment window, kept in the engine's AppPay record so that the
// rows the window shows are the rows the recording links (LinkAppPay in transactions/BulkApply.h).
//
// The window (or any other host) calls these operations; the model never touches a widget. It redraws
// what changed through AppPay::refresh with the object numbers below, and it holds two live lists on the
// window's store connection: the customer's open charges (its jobs included) and the customer's own
// credits.
//
// Money and credits are spread over the rows either automatically (AppPayAuto, oldest first after an
// exact match) or one row at a time (HandleInvoiceSelect). After every operation:
//   toApply     = amountRecvd (+ existingCred while applyCredits)
//   totPayments = the sum of the rows' payments
//   unapplied   = toApply - totPayments
//   totBalance  = the sum of the rows' amounts due
//
// Usage by a window:
//   AppPay pay;
//   AppPayInit(pay);
//   pay.isNew = true; pay.name = customer; pay.accnt = receivables; pay.edit = editBuffer;
//   pay.refresh = [&](int16_t object) { ...redraw object... };
//   AppPayInitList(pay, connection);
//   AppPaySetAmountReceived(pay, amount);   // the amount field's exit
//   HandleInvoiceSelect(pay, row);          // a click in the check-mark column
//   AppPayAutoApplyButton(pay);             // the auto-apply button (apply or clear)
//
// Main thread only.

#include "transactions/actions/BulkApply.h"

#include <QString>

#include <cstdint>

namespace store {
class TFCoreDataAccess;
}
using TFConnection = store::TFCoreDataAccess;

// Objects of the payment form the model redraws.
inline constexpr int16_t kAppPayAmountRecvdObj = 5604;
inline constexpr int16_t kAppPayExistingCredObj = 5606;
inline constexpr int16_t kAppPayToApplyObj = 5607;
inline constexpr int16_t kAppPayUnappliedObj = 5608;
inline constexpr int16_t kAppPayGridObj = 5613;
inline constexpr int16_t kAppPayAutoApplyObj = 5614;
inline constexpr int16_t kAppPayTotalObj = 5625;
// The grid's footer (the payment column's total).
inline constexpr int16_t kAppPayGridFooter = -5613;

// Titles of the auto-apply button (string list 3325).
inline constexpr int16_t kAppPayButtonTitles = 3325;
inline constexpr int16_t kAppPayTitleAutoApply = 4;
inline constexpr int16_t kAppPayTitleClear = 5;
// Warning of group 2000: no more money to apply.
inline constexpr int16_t kWarnAppPayOverApplied = 186;
// One-time note: credits go to the customer's own charges only.
inline constexpr int16_t kAppPayCreditsNote = 2099;

// A fresh model: every amount zero, no customer, no lists, processCCOnSave on.
void AppPayInit(AppPay& pay);
// Back to the fresh state for the next new payment; the lists are dropped.
void AppPayReset(AppPay& pay);
// The six amounts as text, for logs.
QString AppPayDescription(const AppPay& pay);

// Rebuilds both lists for the payment's customer and account. False, building nothing, while the model is
// deaf; both lists are empty without a customer or an account. A new payment's lines are read once and
// narrowly; throughList walks them through transaction lists instead, with the same rows.
bool AppPayInitList(AppPay& pay, TFConnection& connection, bool throughList = false);
// Rebuilds the credit list and existingCred; false when the list could not be made.
bool AppPayGetExistingCredits(AppPay& pay, TFConnection& connection);

void AppPayRecalcTotals(AppPay& pay);
void AppPayUpdateUnapplied(AppPay& pay);
void AppPayUpdateToApply(AppPay& pay, bool turningOffApplyCredits);
void BackOutAppliedCredits(AppPay& pay);
void AppPayAuto(AppPay& pay);
void RecalculateAutoCalculatedPayments(AppPay& pay);
void UnpayAllInvoices(AppPay& pay);
void AppPayClearInvoiceTableAmounts(AppPay& pay);
void AppPayConfirmCreditsApplyToCustomerSelected(const AppPay& pay);
// A click in the check-mark column of a row; nothing for a row past the list.
void HandleInvoiceSelect(AppPay& pay, size_t row);
// The auto-apply button: applies while no row is marked, else clears.
void AppPayAutoApplyButton(AppPay& pay);
// The amount received typed in its field; the amount may no longer follow the marks unless it is zero.
void AppPaySetAmountReceived(AppPay& pay, BalType amount);
// The apply-credits check box.
void AppPaySetApplyCredits(AppPay& pay, bool on);
// The auto-apply button's title for the current marks.
QString AppPayAutoApplyTitle(const AppPay& pay);

bool AnyInvoicePaid(const AppPay& pay);
