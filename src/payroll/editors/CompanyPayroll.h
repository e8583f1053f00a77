#pragma once

// A new company's payroll: the payroll items it starts with (the special items, an hourly wage and an
// overtime rate, and the state taxes of the company's state, each bound to the tax table's law and to the
// payroll liability and expense accounts), and the employee defaults pointed at that state; then the
// same state taxes of each other state an employee works or lives in.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class Prefs;
class TFPEmpType;

// The postal abbreviation of a payroll state code; its number when the code is none.
QString PayrollStatePostalCode(int16_t state);
// The payroll state code (1-52) of a postal abbreviation; 0 when it is none.
int16_t PayrollStateOfPostalCode(const QString& postal);
// The payroll state of the company's address; 0 when the address names none.
int16_t CompanyPayrollState(const Prefs& prefs);

struct StatePayItems {
    int16_t withholding = 0;
    int16_t disability = 0;
    int16_t unemployment = 0;
};

// The state's item of the kind (7 withholding, 8 disability, 9 unemployment), made from the tax table's
// law as the company's own state got it when the company has none (none when the table has no law of
// the kind), with its accounts, and the state entered among the company's payroll states. False (nothing
// made) when the store refused.
bool SetUpStatePayItem(int16_t kind, int16_t state, int16_t& item);
// Whether the tax table has any law of the state's own taxes; true when there is no table to ask.
bool TaxTableKnowsState(int16_t state);

// Makes the company's payroll items and sets the employee defaults' state and state items; the items a
// company has already are kept. False (nothing of this step kept) when the store refused.
bool SetUpCompanyPayroll();

// The states of the employee's record that the tax table has no law of and the company no item of.
std::vector<int16_t> PayrollStatesWithoutLaw(const TFPEmpType& r);
// What is said of the paychecks of the employees named in a state the tax table has no law of.
QString PayrollNoLawText(int16_t state, const QStringList& names);
// The states of the employee's record that have their payroll items but are not among the company's
// payroll states (all of its places were taken).
std::vector<int16_t> PayrollStatesNotEntered(const TFPEmpType& r);
// What is said of a state left out of the company's payroll states, with the employees paid in it.
QString PayrollStatesFullText(int16_t state, const QStringList& names);
// Gives each of the record's states the item of the tax the record names the state for (made from the
// tax table where the company has none) and the record the items it lacks; false when the store refused.
bool PayrollGiveStateItems(TFPEmpType& r);
// Gives the employee window the preparation of the employee's states before a save (start-up).
void PayrollInstallEmployeeStates();
