#pragma once

// Validating a transaction before it is recorded: duplicate numbers, names following a changed payee, the
// sales and view checks, the account rules of each line, missing accounts, the balance (a balancing line
// when the company allows it) and reconciled lines.

#include "transactions/TransIO.h"

bool ValidateTrans(TFConnection& connection, TEditType& edit, bool warn);
// True when line names were changed to follow a new payee.
bool TEditUpdateTargNames(TFConnection& connection, TEditType& edit);
void TEditInitTargAccntWarning(TEditType& edit);
bool TEditHasInBoundLinks(TFConnection& connection, TEditType& edit, bool warn, bool copying);
bool AllowMarkAsPending(TFConnection& connection, const TransType& trans);
