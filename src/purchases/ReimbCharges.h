#pragma once

// Charging billable costs to a customer as statement charges: each charge line of a prepared transaction
// (line 0 the customer and the customer's receivables account, lines 1..n the charges) becomes one
// statement charge in the customer's register, and the caller is told when one would be dated on or
// before the last statement.

#include "transactions/engine/TransIO.h"

// Whether a charge line becomes a statement charge: not a blank line (no item, no account, no amount),
// not a subtotal, group, sales-tax group or end-of-group line.
bool WantToRecordTarget(const TransType& trans, int16_t line);

// Records the statement charges inside the caller's store transaction; `recordedAny` (when given) says
// whether at least one was recorded. False when one was refused or could not be recorded: then the caller
// must not commit (the charges before it are in the same store transaction) and `recordedAny` keeps its
// value.
bool RecordTransactionsForTargets(TFConnection& connection, const TransType* trans,
                                  bool* recordedAny = nullptr);

// Whether a charge to be recorded has a service date on or before the company's last statement date.
bool CheckForOldTransDate(const TransType& trans);
