#pragma once

// What the whole-transaction actions (void, delete, memorize) ask of the forms and of the memorized-
// transactions list: a voided transaction's form redraws, and memorizing finds, adds or replaces the
// memorized transaction of the transaction's name through the list and its edit form.

#include "core/base/AlertService.h"

#include <functional>

// Whether the user confirms deleting a summary written by condense; the maintenance area registers it at
// start-up (until then every delete goes on).
void SetCondenseDeleteConfirmation(std::function<bool(TFWindowRef window)> confirm);

class TransType;

// The questions on voiding and deleting a paycheck; the payroll area registers them at start-up (until
// then the general questions are asked).
using PayCheckVoidConfirmation = std::function<bool(const TransType& trans)>;
using PayCheckDeleteConfirmation =
    std::function<bool(const TransType& trans, bool* handled, TFWindowRef window)>;
void SetPayCheckConfirmations(PayCheckVoidConfirmation confirmVoid, PayCheckDeleteConfirmation confirmDelete);

// Registers those answers with the transaction engine (done at start-up).
void WholeTransFormsInstall();
