#pragma once

// Each employee's payroll record (filing statuses, allowances, pay items, sick and vacation settings,
// class, hire and release dates), stored in the employees entity under the employee's name record number:
// reading, writing and deleting it with the employee's year-to-date lists and W-2 adjustments, and two
// questions about it.

#include "records/PayrollDefaults.h"
#include "store/TFCoreDataAccessHelper.h"

#include <cstdint>

// kEmpDataFound (100) when it was stored; kEmpDataMissing (2) when not or on a read error, with the
// defaults of a new record in `record`.
int TFPReadEmpData(store::TFCoreDataAccess& connection, TFPEmpType& record, int16_t employee);
// Writes the record under the employee (created when missing); false for no record or a failed write.
bool TFPWriteEmpData(store::TFCoreDataAccess& connection, const TFPEmpType* record, int16_t employee);
// Deletes the record and the employee's year-to-date lists and W-2 adjustments of every year held in the
// payroll preferences' year slots. Nothing stored is no error.
bool TFPDeleteEmpData(store::TFCoreDataAccess& connection, int16_t employee);
// Released: no stored record, or a release date on or before today.
bool TFPEmpHasBeenReleased(store::TFCoreDataAccess& connection, int16_t employee);
// Whether a stored payroll record of an employee of the names list names the class.
bool TFPClassUsedInEmployee(store::TFCoreDataAccess& connection, int16_t clas);

// Answers the names list's payroll questions with these functions.
void PayrollRegisterNameHooks();
