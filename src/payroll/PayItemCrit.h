#pragma once

// Payroll-item categories: the groups by which lines and reports are chosen by payroll item (all wages,
// the employee taxes, ...), and whether one payroll item belongs to one.

#include <cstdint>

class PayItemType;

// Category numbers 0 to 27; any other number holds no item. A null item (payroll item 0) has no kind.
bool TFPPayItemInCrit(const PayItemType* item, int16_t category);
// The same for a payroll item of the open company's list.
bool TFPPayItemInCrit(int16_t payItem, int16_t category);

// Whether the item's amounts are the employee's (taxes withheld, wages) rather than the company's.
bool PayItemIsEmployeeItem(const PayItemType* item);

// Lets the line test answer its payroll-item group from the payroll items list.
void InstallPayrollLineTestHooks();
