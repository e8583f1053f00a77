#pragma once

// Computations on single transaction lines that forms and reports share.

#include "records/TransactionRecords.h"

class TransType;

// The due date of a sales-tax line, by the company's sales-tax period: the end of the transaction's month
// (monthly), of its calendar quarter (quarterly) or of its year (annually). Another period setting leaves
// the line's due date as it is.
void TEditTaxDueDate(Target& line, const TransType& trans);
