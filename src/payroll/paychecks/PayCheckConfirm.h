#pragma once

// The payroll questions on deleting or voiding a paycheck or a year-to-date adjustment, asked in place of
// the general ones; other transactions ask nothing here.

#include "app/document/WinGlue.h"

class TransType;

// True to go on; `asked` is set when a question was asked (the deleting code then asks no other).
bool ConfirmPayCheckDelete(const TransType& trans, bool* asked, TFWindowRef parent);
bool ConfirmPayCheckVoid(const TransType& trans);
