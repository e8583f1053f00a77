#pragma once

// Paying sales tax without the window: what each tax item and agency is owed through a date, gathered
// once from the sales-tax payable account's lines, the choice of what to pay, and the payments, one per
// agency, recorded all together in one store transaction or not at all.

#include "core/base/DateType.h"
#include "core/values/BalType.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace store {
class TFCoreDataAccess;
}
class TFValidatedItem;
class TEditType;

// One tax item of one agency. Amounts are in display sign: positive when owed.
struct PayTaxRow {
    bool paid = false;
    int16_t item = 0; // 0: lines without an item
    int16_t taxVendor = 0;
    QString itemName; // at most 31 characters
    BalType amtDue = DollarType(0, 0, true);
    BalType amtPaid = DollarType(0, 0, true);
};

// The window's state.
struct PayTax {
    int16_t accnt = 0;
    DateType checkDate;
    bool printChecks = false;
    DateType taxDate;
    bool selectAllShowing = true;
    BalType checkBal = DollarType(0, 0, true);
    bool dateAllowed = false;
    BalType amtDue = DollarType(0, 0, true);
    BalType amtPaid = DollarType(0, 0, true);
    std::vector<PayTaxRow> rows;
    std::shared_ptr<store::TFCoreDataAccess> connection;
    // Whether the ending balance is shown (the user may see the account).
    bool checkBalShown = false;
};

// The last day of the period before today that the company pays sales tax for: taxCollected 2 the
// previous month, 1 the previous quarter, 0 the previous year; any other value today.
DateType PayTaxThroughDate(int taxCollected);

// A new state on the connection: today's payments from the sales-tax payments' default account, through
// the period before today, the rows gathered.
std::unique_ptr<PayTax> PayTaxNew(std::shared_ptr<store::TFCoreDataAccess> connection);

// Gathers the rows again through taxDate (a snapshot: later changes of the books do not follow). On
// accrual the payable account's lines are read narrowly; throughList walks them through a transaction
// list as cash basis does, with the same answer.
void PayTaxInitList(PayTax& state, bool throughList = false);
// The amount-paid total.
void PayTaxRecalcTotals(PayTax& state);
// The pay-from account's balance after the payments.
void PayTaxRecalcCheckBal(PayTax& state);

// The select-all / clear button; the button's title (3325/3 select all, 3325/2 clear) follows
// selectAllShowing.
void PayTaxSelectAll(PayTax& state);
// A row's check mark clicked.
void PayTaxToggleRow(PayTax& state, size_t row);
// An amount typed in a row's amount-paid cell; false (and warning 2000/178 when warn) for a negative
// amount on tax owed, the row then unchanged.
bool PayTaxSetAmountPaid(PayTax& state, size_t row, BalType amount, bool warn);
// The select-all button's title.
QString PayTaxSelectButtonTitle(const PayTax& state);

// The form's validation: warning 2000/177 without a pay-from account.
bool PayTaxValidate(const PayTax& state);
// Records one sales-tax payment per agency with something to pay. 0 when every payment was recorded (or
// there was nothing to record); 3 (keep the window, the reason shown) when the closing date, a payment's
// validation, a recording or the commit refused: the store then holds none of them.
int16_t PayTaxSave(PayTax& state);
// Tests: records a payment in place of the engine (answers as RecordTrans).
std::function<int32_t(store::TFCoreDataAccess&, TEditType&)>& PayTaxRecordForTesting();

// Menu validation of the sales-tax items (254, 188, 333, 334): 1 enabled, 0 disabled; the pay item's
// title follows the company's country. windowOpen tells whether the pay-sales-tax window is open.
int8_t SalesTaxMenuValidate(TFValidatedItem& item, bool windowOpen);
