#pragma once

// What merging one payroll item into another changes outside the list: the employees' standing items and
// year-to-date lists, the posted lines with their accounts, and the employee template.

#include "records/ListRecords.h"
#include "records/PayrollDefaults.h"
#include "store/TFCoreDataAccessHelper.h"

#include <cstdint>

// Lines of the merged item dated on or before the closing date move only when the closing-date check
// allows it; false (nothing changed) when it refuses.
bool PayItemMergeClosingDateAllows(store::TFCoreDataAccess& connection, int16_t from,
                                   const PayItemType& merged, const PayItemType& kept);
// Moves the employee's use of the merged item to the kept one and writes what changed; false when a
// write failed.
bool PayItemMergeIntoEmployee(store::TFCoreDataAccess& connection, int16_t employee, TFPEmpType& record,
                              int16_t into, int16_t from, const PayItemType& kept);
// The standing hourly and custom items of an employee record follow the merge and, with taxes, its state
// and local tax items; true when one changed.
bool PayItemMergeStandingItems(TFPEmpType& record, int16_t into, int16_t from, const PayItemType& kept,
                               bool taxes);
// The template's entries follow the merge; true when one changed.
bool PayItemMergeTemplate(TFPEmpType& record, int16_t into, int16_t from, const PayItemType& kept);
// Every posted line of the merged item names the kept one; the accounts its kind uses move with their
// balances. False when a line could not be written.
bool PayItemMergeLines(store::TFCoreDataAccess& connection, int16_t from, const PayItemType& merged,
                       int16_t into, const PayItemType& kept);
