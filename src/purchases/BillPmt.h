#pragma once

// The bill-payment table of a check or card charge that pays a vendor's bills (views 14 and 15): one row
// per open bill of the vendor with a Paid mark and the amount this payment puts on it. The payment's
// amount is always the sum of the amounts paid and its one detail line, on the payable account, carries
// minus that amount. Rows keep the bill line's sign (a bill's amounts negative); the table shows them
// negated.

#include "transactions/actions/BulkApply.h"

#include <vector>

class TEditType;

struct BillPmtTable {
    std::vector<PayBillRow> rows;
    bool changed = false; // an amount or a Paid mark changed since the rows were listed
};

// Whether the buffer pays bills.
bool BillPmtPaysBills(const TEditType& edit);
// Lists the vendor's unpaid bills on the payment's payable account due by the payment's date plus the
// user's days ahead, bills only (no credits); a stored payment also lists the bills it pays, with amounts
// due that include its payment and the discounts it took. Without a vendor or an account the table is
// empty. False when the buffer does not pay bills.
bool BillPmtInitList(TEditType& edit, BillPmtTable& table);
// The sum of the amounts paid (the payment's sign); every row's Paid mark follows its amount.
BalType BillPmtRecalcAmt(BillPmtTable& table);
// The amount field was typed: the payable line takes minus the payment.
void PurchPmtSetBalance(TEditType& edit);
// Every row's payment and discount given back.
void BillPmtReset(BillPmtTable& table);
// The Paid mark clicked: pays the whole amount due, or nothing.
void BillPmtToggle(TEditType& edit, BillPmtTable& table, size_t row);
// An amount typed in the row's amount-paid cell (display sign). Refused with 2000/455 when negative and
// 2000/7 when above the amount due (warnings shown when warn); a typed 0 clears the Paid mark.
bool BillPmtSetAmountPaid(TEditType& edit, BillPmtTable& table, size_t row, BalType shown, bool warn);
