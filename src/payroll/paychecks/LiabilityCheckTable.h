#pragma once

// A liability check's payroll-liability lines (table 377 of the check form): each names a payroll item and
// takes its liability account, an amount, a class and a memo. Row r is line E + r + 1, the table's lines the
// last of the transaction.

#include "forms/FormTypes.h"

class FormWinType;
class PeloraTable;
class TEditType;

FormWord LiabilityCheckTableProc(PeloraTable* table, int16_t message, FormWord row, FormWord data,
                                 FormWinType* form, TEditType& edit);
