#pragma once

// The time-and-jobs module's link to the shell: the menu commands it carries out, the enabling of its
// menu items and toolbar buttons, the notice procedure that keeps the company flags and the customer:jobs'
// estimate info right, and the module start that hands all of it to the core.

#include "core/base/AlertService.h"
#include "core/values/BalType.h"

#include <cstdint>

class TFValidatedItem;
namespace store {
class TFCoreDataAccess;
}

// Time-and-jobs menu commands.
inline constexpr int32_t kTEJTimeCosts = 427;
inline constexpr int32_t kTEJNewEstimate = 804;
inline constexpr int32_t kTEJSingleActivity = 805;
inline constexpr int32_t kTEJWeeklyTimesheet = 806;

// True when the command was the module's.
bool TEJDoCommand(int32_t command, TFWindowRef window);
// Whether the item is enabled; items that are not the module's are not.
bool TEJValidateUserInterfaceItem(TFValidatedItem& item);
// Toolbar identifiers -1 (new estimate) and -2 (timesheet) while their features are on; else 0.
int32_t TEJToolbarIdToCommandNumber(int32_t toolbarID);

// Subscribes the module's notice procedure once for the program's life.
void TMNotifyInitialize();

// The estimate remembered on a customer:job (its record number and total).
void TMNameUpdateEstimateInfo(int16_t name, BalType total, uint32_t estimateRecNum);
bool TMNameHasEstimate(int16_t name);
bool TMNameCanHaveJobInfo(int16_t name);
// Leaves the outputs unchanged when the name cannot have job info or is not there.
void TMNameGetInfo(int16_t name, uint32_t* estimateRecNum, BalType* total);
uint32_t TMNameGetEstimateRecNum(int16_t name);

// Registers the module's preferences, notices, windows and commands; once per program start.
void TEJModuleStart();
