#pragma once

// Whether an employee has ever been paid: a stored paycheck line of any year names the employee.

#include "store/TFCoreDataAccessHelper.h"

#include <cstdint>

bool TFPHasPayChecksAnyYear(store::TFCoreDataAccess& connection, int16_t employee);
