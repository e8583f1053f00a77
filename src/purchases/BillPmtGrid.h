#pragma once

// The bill-payment table (object 342) of the check and card forms: on a check or card charge that pays a
// vendor's bills (views 14 and 15) it stands where the expense and item tables stand, one row per open
// bill of the vendor with its Paid mark and the amount paid. Marks and amounts set the payment's amount
// and its payable line; recording links the payment to the bills as the table says.

#include "forms/FormTypes.h"

#include <cstdint>

class FormWinType;
class PeloraTable;
class TEditType;

inline constexpr int16_t kBillPmtTableObj = 342;

// Lists the buffer's bills and shows the table instead of the expense and item tables when the buffer pays
// bills; otherwise hides it.
void BillPmtSetUpTable(FormWinType* win, TEditType& edit);
// The table's row procedure.
FormWord BillPmtTableProc(PeloraTable* table, int16_t message, FormWord p, FormWord q, FormWinType* win,
                          TEditType& edit);
// Recording a payment edited with its table links it to the bills as the table says; one call at start-up.
void InstallBillPmtServices();
