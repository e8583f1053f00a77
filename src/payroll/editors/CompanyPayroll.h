#pragma once

// A new company's payroll: the payroll items it starts with (the special items, an hourly wage and an
// overtime rate, and the state taxes of the company's state, each bound to the tax table's law and to the
// payroll liability and expense accounts), and the employee defaults pointed at that state.

#include <QString>

#include <cstdint>

class Prefs;

// The payroll state code (1-52) of a postal abbreviation; 0 when it is none.
int16_t PayrollStateOfPostalCode(const QString& postal);
// The payroll state of the company's address; 0 when the address names none.
int16_t CompanyPayrollState(const Prefs& prefs);

// Makes the company's payroll items and sets the employee defaults' state and state items; the items a
// company has already are kept. False (nothing of this step kept) when the store refused.
bool SetUpCompanyPayroll();
