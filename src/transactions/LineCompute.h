#pragma once

// Computations on transaction lines that reports and forms share.

#include "records/TransactionRecords.h"
#include "transactions/TransLists.h"
#include "transactions/TransType.h"

#include <cstdint>

// Whether an expense on the account or for the item can be passed on to the customer: only for a
// customer, always with an item, and with an account alone for accounts of the asset, cost-of-goods and
// expense kinds (types 2, 12 and 14).
bool TargIsReimb(int16_t accnt, int16_t name, int16_t item);
// Sets the sales-tax line's due date from the tax period: the end of the transaction's month, quarter or
// year; any other period leaves it alone.
void TEditTaxDueDate(Target& line, const TransType& trans);
// The same with the period given (0 annually, 1 quarterly, 2 monthly).
void TEditTaxDueDate(Target& line, const TransType& trans, uint8_t period);

// Whether the line counts as a job cost (1) or a job revenue (2), by its view, accounts, names and item;
// 0 when neither. `name` gets the customer or job it counts for (0 when neither). A null line or name is an
// internal error that ends the program.
int16_t TEditTargIsCostOrRevenue(TFConnection& connection, const Target* line, int16_t* name);
