#pragma once

// Due and discount dates from payment terms, and the dates of a bill that follow its transaction date.

#include "core/base/DateType.h"

#include <cstdint>

class TEditType;
class Term;
class TransType;

// Which dates follow from the terms.
enum class TxDateField : int16_t { Due = 0, Discount = 1, Both = 2 };

// The date fields of a bill whose change CalcBillTxDates follows.
inline constexpr int16_t kBillTransDateField = 1;
inline constexpr int16_t kBillDueDateField = 13;

// Standard terms: the date plus the due days. Date-driven terms: the due day of the date's month (the
// month's last day when it is shorter), moved on by whole months, keeping the day it reached, while the date
// plus the minimum days lies after it. Other kinds leave the due date as it is.
void CalculateDueDate(const Term& term, DateType* dueDate, DateType date);
// No discount date (zero) without a discount percentage when the discount days are 0 or the terms are
// date-driven. Standard terms: the date plus the discount days. Date-driven terms: the discount day of the
// due date's month (the month's last day when shorter), one month back when it is not before the due date.
void CalculateDiscountDate(const Term& term, DateType* discountDate, DateType date, DateType dueDate);
// The source line's due date and/or the transaction's discount date from its terms and date. Terms of
// another kind leave the due date and give no discount date; no terms change nothing.
void CalcTxDates(TransType& trans, TxDateField which);
// The dates of the edit buffer's transaction: with terms as CalcTxDates; without, the due date is the
// date plus the bill due-date delay and the discount date is left as it is.
void CalcBillTxDates(TEditType& edit, TxDateField which);
// Recomputes a bill's dependent dates after the date field changed: after the transaction date its due
// date (the terms of the bill, else of its vendor, else the bill due-date delay) and its discount date;
// after the due date the discount date only.
void CalcBillTxDates(TEditType& edit, int16_t field);
// The terms of the record number; none when there is no such terms entry.
const Term* PurchTermsEntry(int16_t terms);
