#pragma once

// What the names list needs of the areas above it: employees' payroll records (payroll), moving a name's
// transaction lines and recording an opening balance (transactions), repointing items at another vendor
// (items), and the windows that ask for a new name's kind or a job's name or open a name's edit window.
// Each area registers its answers at start-up; until then the defaults answer: no payroll record is
// stored, nothing uses a name, and whatever needs a missing answer is refused.

#include "core/base/AlertService.h"
#include "lists/engine/EdListStore.h"
#include "records/PayrollDefaults.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class EdListPurge;
struct NEdit;

// Answers of reading an employee's payroll record.
inline constexpr int kEmpDataFound = 100;
inline constexpr int kEmpDataMissing = 2;

struct NameHookTable {
    // ---- Payroll ----
    // Reads the employee's payroll record: kEmpDataFound, or kEmpDataMissing with the defaults.
    std::function<int(EdListConnection*, int16_t employee, TFPEmpType& out)> readEmpData;
    // Writes it inside the caller's store transaction; false when it could not be written.
    std::function<bool(EdListConnection*, const TFPEmpType& payroll, int16_t employee)> writeEmpData;
    std::function<bool(EdListConnection*, int16_t employee)> deleteEmpData;
    std::function<bool(EdListConnection*, int16_t employee)> empHasBeenReleased;
    // Whether a paycheck of any year names the employee.
    std::function<bool(EdListConnection*, int16_t employee)> hasPayChecksAnyYear;
    // Whether a payroll item names the vendor; moving every payroll item's vendor to another.
    std::function<bool(EdListConnection*, int16_t vendor)> vendorUsedInPayItem;
    std::function<bool(EdListConnection*, int16_t from, int16_t to)> changeVendorInPayItem;

    // ---- Transactions ----
    // Records the opening balance of a new customer or vendor inside the caller's store transaction.
    std::function<bool(EdListConnection*, const NEdit& edit, int16_t recNum)> recordOpeningBalance;
    // Moves every transaction line of `from` to `to` with both names' balances, and the sibling names.
    std::function<bool(EdListConnection*, int16_t from, int16_t to)> moveNameLines;
    // Moves transaction headers' sales rep.
    std::function<bool(EdListConnection*, int16_t from, int16_t to)> moveRep;

    // ---- Reports ----
    // Deletes the budgets of a deleted name inside the deletion's store transaction; false when it failed.
    std::function<bool(EdListConnection*, int16_t name)> removeBudget;

    // ---- Items ----
    // Moves items' tax agency and preferred vendor; without it a vendor that items use is not merged.
    std::function<bool(EdListConnection*, int16_t from, int16_t to)> repointItemVendor;

    // ---- Windows ----
    // Asks the kind of a new name (0..4), -1 when cancelled.
    std::function<int16_t(TFWindowRef window, int16_t view, int16_t defaultKind, bool flag)> askKind;
    // Asks the name of the job made from a customer's job information; none when cancelled.
    std::function<std::optional<QString>(TFWindowRef window)> askJobName;
    // Opens the edit window of an entry (recNum 0: a new one of the view); 1 when one opened.
    std::function<int16_t(int16_t recNum, int16_t view, int32_t initial)> editItem;
    // Opens a new entry's edit window pre-filled with typed text, modally: the record number saved, or -1.
    std::function<int16_t(const QString& text, TFWindowRef window, int16_t view, int32_t value)> setUpItem;
    // Whether an edit window is open on the name (the name's entry object knows its window).
    std::function<bool(int16_t recNum)> isBeingEdited;
    // The edit form's part of the list procedure: opening the form (1) and its reactions to field changes
    // (12), fields left (19), the form made (20), keys (42) and notices (48). p1 is the form's window.
    std::function<intptr_t(int16_t view, int16_t message, intptr_t p1, intptr_t p2, intptr_t p3)> formProc;
};

// The registered answers (an area sets the members it answers).
NameHookTable& NameHooks();
void NameResetHooks();

// ---- Callers of the table ----

int NameReadPayroll(EdListConnection* connection, int16_t employee, TFPEmpType& out);
bool NameWritePayroll(EdListConnection* connection, const TFPEmpType& payroll, int16_t employee);
bool NameDeletePayroll(EdListConnection* connection, int16_t employee);
// An employee without a stored payroll record counts as released.
bool NameEmpReleased(EdListConnection* connection, int16_t employee);
