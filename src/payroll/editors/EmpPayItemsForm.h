#pragma once

// An employee's pay items on the employee window's payroll tab (form 32520): the hourly rows and the other
// pay items of the edit copy's payroll record, each grid editing the record itself (payroll form type 2).

#include "forms/FormBuild.h"

// The build arguments of the form's two grids.
FormBuildArgs TFPPayItemsFormArgs();

// Gives the employee window the grids of its payroll tab (once at start-up).
void PayrollInstallPayItemsEditor();
