#pragma once

// Recording the pay-bills choice: selected vendor credits applied to the same vendor's selected bills,
// then one bill payment per vendor (a bill check from a bank account, a card charge otherwise) with its
// discounts, numbered now or marked to print, and each linked to the bills it pays. One save stores all
// of it or nothing.

#include "purchases/PayBill.h"

#include <functional>

class TEditType;

// The assign-check-numbers sheet: lists the rows with an amount paid, lets the user keep the account's
// next numbers or type numbers and dates (written into each row's billNo and billDate, and
// userAssignsNumbers set). Answers whether the user confirmed; acceptedDuplicate tells that a number
// already used in the account was accepted. Without one installed numbering now is refused.
struct AssignCheckNumbersAnswer {
    bool confirmed = false;
    bool acceptedDuplicate = false;
};
using AssignCheckNumbersSheet = std::function<AssignCheckNumbersAnswer(PayBill& state)>;
AssignCheckNumbersSheet& AssignCheckNumbersSheetHook();

// Before paying by check with numbers given now: runs the sheet when some row has an amount paid
// (anySelected then true). True when the user confirmed.
bool AssignCheckNumbers(PayBill& state, bool* anySelected);
// The user accepted a duplicate number in the sheet: the save records with the duplicate warning off.
bool& ACNAlertedDuplicates();

// Records the payments. 0 when recorded (or there was nothing to record); 3 when nothing was stored: the
// closing date refused, a payment was refused (the vendor named), a link, a recording or the commit
// failed. The rows and selections stay as they were either way.
int16_t PayBillSave(PayBill& state);
