#pragma once

// The names list's work in transactions: the opening balance of a new customer or vendor recorded as an
// invoice or a bill, and moving every line of one name to another when names are merged. Registered with
// the names list at start-up.

#include "transactions/engine/TransIO.h"

#include <cstdint>

struct NEdit;

// Records a non-zero opening balance: customers an invoice between the receivables and an income special
// account; vendors a bill of the negated balance between the payables and an expense special account.
// Inside the caller's store transaction; false when it could not be recorded.
bool NameRecordOpeningBalance(TFConnection& connection, const NEdit& edit, int16_t recNum);
// Moves every line of `from` to `to` with both names' balances, points the transactions' other lines at
// `to` as their sibling name, and the source lines that named `from` as sibling at their own name. False
// at the first line that could not be changed (the caller abandons its store transaction).
bool NameMoveLines(TFConnection& connection, int16_t from, int16_t to);

// Answers the names list's transaction questions with these functions.
void TransRegisterNameHooks();
