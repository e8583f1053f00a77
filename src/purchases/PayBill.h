#pragma once

// Paying bills without the window: the unpaid bills and vendor credits of one accounts-payable account,
// the choice of what to pay, how much, with which discounts and credits, and from which account. The rows
// keep their amounts in the sign of the bill's payable line (a bill's amounts negative, a credit's
// positive); the window shows and takes them negated. Recording the choice is PayBillRecord.

#include "core/base/DateType.h"
#include "core/values/BalType.h"
#include "transactions/actions/BulkApply.h"
#include "transactions/txlist/TxList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace store {
class TFCoreDataAccess;
}

// Sort orders of the grid.
enum PayBillSort : int16_t {
    kPayBillByDueDate = 0,
    kPayBillByDiscDate = 1,
    kPayBillByVendor = 2,
    kPayBillByAmtDue = 3
};

// The window's state.
struct PayBill {
    int16_t sortBy = kPayBillByDueDate;
    int16_t accnt = 0;     // pay-from account (bank or credit card)
    int16_t apAccnt = 0;   // the payable account whose bills are listed
    int16_t accntType = 0; // 0 by check, 1 by credit card
    DateType dueDate;      // show bills due on or before
    DateType checkDate;
    // The payment date the window proposed last; while the payment date is still this one it follows the
    // bills chosen.
    DateType proposedCheckDate;
    BalType totalAmount = DollarType(0, 0, true);
    BalType creditsUsed = DollarType(0, 0, true);
    BalType paymentsTotal = DollarType(0, 0, true);
    BalType amtDue = DollarType(0, 0, true);
    BalType amtPaid = DollarType(0, 0, true);
    BalType checkBal = DollarType(0, 0, true);
    bool printChecks = false; // checks printed later; else numbered now
    bool dateAllowed = false;
    bool saving = false;
    bool showAllBills = false;
    bool userAssignsNumbers = false;
    bool payAllShowing = true; // the select-all button offers to select everything
    bool checkBalShown = false;
    bool multiAP = false; // more than one payable account: the choice is shown
    std::vector<PayBillRow> rows;
    // The memo of each listed line, by the line's record number (the one-bill check takes it).
    std::unordered_map<uint32_t, QString> memos;
    // While the list is searched: the rows' headers are read after it, their memos wait here.
    bool listing = false;
    std::vector<QString> pendingMemos;
    std::shared_ptr<store::TFCoreDataAccess> connection;
    // The live list the rows come from: a bill recorded, changed or paid elsewhere joins, is refilled
    // (losing its selection, amount paid and discount) or leaves. Notices are not applied while saving.
    std::unique_ptr<TxList> txList;
    // Told after a notice changed the rows, so that the window redraws them.
    std::function<void()> rowsChanged;
};

// The discount dialog of one row. It sets the row's discAmount (the discount taken, positive) and discAccnt
// and answers whether it changed them. Installed by the window layer; without one the button explains why
// nothing opens.
using PayBillDiscountRunner = std::function<bool(PayBill& state, size_t row)>;
PayBillDiscountRunner& PayBillDiscountDialogHook();

// A new state on the connection: today's payments from the bill checks' default account, bills due by
// today plus the user's days ahead (all bills with showAll), the rows listed.
std::unique_ptr<PayBill> PayBillNew(std::shared_ptr<store::TFCoreDataAccess> connection, bool showAll);

// Whether several payable accounts exist; a missing one is replaced by the first.
void PayBillSetMultiAP(PayBill& state);
// The pay-from account for the chosen kind (check or card); paying by card prints nothing.
void PayBillSetAccnt(PayBill& state);
// Lists the unpaid bills and credits again in a new live list; selections, amounts paid and discounts are
// lost, the sort order stays.
void PayBillInitList(PayBill& state);
void PayBillResort(PayBill& state);
void PayBillRecalcTotals(PayBill& state);
// The pay-from account's balance after the payments, when the user may see the account.
void PayBillRecalcCheckBal(PayBill& state);

// The select-all / clear button.
void PayBillSelectAll(PayBill& state);
QString PayBillSelectButtonTitle(const PayBill& state);
// A row's check mark clicked.
void PayBillToggleRow(PayBill& state, size_t row);
// An amount typed in a row's amount-paid cell, in display sign. False (and the warning when warn) when
// refused: a bill paid a negative amount (2000/194), a credit used negatively (2000/197) or beyond what is
// left of it (2000/217); the row is then unchanged.
bool PayBillSetAmountPaid(PayBill& state, size_t row, BalType shown, bool warn);
// The row's discount through the dialog; 2000/361 without a row.
bool PayBillDiscount(PayBill& state, int row);

// The payment date the window proposes: today, or the latest date of the bills chosen when one is dated
// later (a bill is not paid before its own date). Taken as the payment date while the user has not typed
// another; true when the payment date changed.
bool PayBillProposeCheckDate(PayBill& state);
// The first bill chosen whose own date is after the payment date; none when every one may be paid then.
const PayBillRow* PayBillPaidBeforeItsDate(const PayBill& state);
// The row's bill as a message names it: its vendor and number ("bill 1042 from Acme", "the bill from Acme").
QString PayBillRowBillText(const PayBill& state, const PayBillRow& row);

// Something chosen that would be lost.
bool PayBillIsDirty(const PayBill& state);
// The discount date of every row on those terms again (the terms changed).
void PayBillTermsChanged(PayBill& state, int16_t terms);

// The form's check before recording: 2000/168 without a pay-from account; 2000/380 for a discount without
// an account, the dialog then opened on that row. False: nothing may be recorded.
bool PayBillValidate(PayBill& state);
