#pragma once

// Validating a transaction before it is recorded: duplicate numbers, names following a changed payee, the
// sales and view checks, the account rules of each line, missing accounts, the balance (a balancing line
// when the company allows it) and reconciled lines.

#include "transactions/engine/TransIO.h"

bool ValidateTrans(TFConnection& connection, TEditType& edit, bool warn);
// Whether the line's amount counts toward its transaction's balance: not a group, subtotal or end of group.
bool ItemAffectsTransBalance(TFConnection& connection, const Target& line);
// The recording's last guard, whatever path a transaction came by: every line with an amount names an
// account and the lines sum to zero. Otherwise false with the reason in `why`.
bool TransBooksBalance(TFConnection& connection, const TransType& t, QString* why);
// True when line names were changed to follow a new payee.
bool TEditUpdateTargNames(TFConnection& connection, TEditType& edit);
void TEditInitTargAccntWarning(TEditType& edit);
bool TEditHasInBoundLinks(TFConnection& connection, TEditType& edit, bool warn, bool copying);
bool AllowMarkAsPending(TFConnection& connection, const TransType& trans);
