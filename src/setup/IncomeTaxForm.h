#pragma once

// Changing the company's income-tax form: every account's line is cleared, then the new form's lines are
// loaded. Inside the caller's store transaction when one is open (the new company's build), else in its
// own.

#include <cstdint>
#include <functional>

namespace store {
class TFCoreDataAccess;
}

// False when the accounts could not be written (nothing changes then) or the new form's lines could not
// be read.
bool SetUpIncomeTaxForm(store::TFCoreDataAccess& connection, int16_t form);
// Clears every account's line; false (nothing changed) when the accounts could not be written.
bool ClearAccountTaxLines(store::TFCoreDataAccess& connection);
// Tests: answering true makes the accounts' write fail.
std::function<bool()>& SetUpIncomeTaxFormFailForTesting();
