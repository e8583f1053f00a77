#pragma once

// Billing reimbursable costs: the cost lines behind the lines of an invoice are marked billed, so that
// they leave the lists of billable costs. Runs inside the caller's store transaction, so the marks are
// stored with the invoice or not at all.

#include "transactions/engine/TransIO.h"

// Marks the cost line behind every line (source line included) that points at one and does not come from
// an estimate, clears the line's pointer and announces the cost's transaction as changed. Cost lines no
// longer in the store are skipped. False when a mark could not be written.
bool MarkTargetsAsReimbursed(TFConnection& connection, TransType& trans);
