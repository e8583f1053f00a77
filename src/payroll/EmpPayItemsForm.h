#pragma once

// An employee's pay items edited in their own form (form 32520): the hourly rows and the other pay items
// of a payroll record, confirmed with OK or left with Cancel.

#include "core/AlertService.h"
#include "records/PayrollDefaults.h"

// Runs the form modally over a copy of the record; on OK the copy replaces the record and true is
// answered.
bool TFPEditPayItems(TFPEmpType& payroll, TFWindowRef parent);

// Makes the employee window's Pay Items button open this form (once at start-up).
void PayrollInstallPayItemsEditor();
