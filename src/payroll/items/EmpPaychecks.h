#pragma once

// Whether an employee has ever been paid: in one of the ten payroll years a line of the employee carries a
// payroll item and its transaction is not void.

#include "store/TFCoreDataAccessHelper.h"

#include <cstdint>

bool TFPHasPayChecksAnyYear(store::TFCoreDataAccess& connection, int16_t employee);
