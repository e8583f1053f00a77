#pragma once

// The window side of the exchange with the payroll-forms program: the program chooser.

namespace exchange {

void InstallPayrollFormsPanel();

} // namespace exchange
