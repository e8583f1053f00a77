#pragma once

// The checks of an employee's withholding settings as a window changes them one at a time, and the
// state payroll items the settings name: the allowance counts, the extra amounts withheld, the filing
// statuses the tax table has for each law, and the payroll state codes.

#include "entries/NameKinds.h"

#include <QString>

#include <cstdint>

class TFPEmpType;

// Why the record's value of the setting is refused; empty when it is acceptable.
QString EmpSettingRefusal(const TFPEmpType& record, entries::EmpSetting setting);
// The gross of one paycheck at the record's pay schedule: the salary's share, else the highest hourly
// rate for a 40-hour week; an empty amount when neither is known.
BalType EmpPaycheckGross(const TFPEmpType& record);
// The payroll item of a state tax kind (7, 8 or 9) for the state; 0 when there is none.
int16_t EmpStatePayItem(int16_t kind, int16_t state);
// Whether the state has the tax of the kind (8 disability, 9 unemployment): the company has its item, or
// the tax table has its law; true when there is no table to ask.
bool EmpStateHasTax(int16_t kind, int16_t state);

// What the state's withholding law of the tax table reads: the filing statuses it has, the withholding
// codes it reads in the state setting, or what else it reads there.
entries::StateWithholdingInputs EmpStateWithholdingInputs(int16_t state);

// Gives the employee windows these checks (start-up).
void PayrollInstallEmpSettings();
