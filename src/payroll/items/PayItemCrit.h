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

// Whether category `child` lies inside category `parent` (0 to 27; a single item is 28 + its record
// number: it contains only itself and lies in every category it is in).
bool PayItemCritIsChildOf(int16_t parent, int16_t child);
// The narrower of two criterion numbers (3 to 30 the categories, 31 + record number a single item):
// 0 with it in *narrower when one contains the other, else 1.
int PayItemCritAnd(int16_t first, int16_t second, int16_t* narrower);
// The criterion of an older memorized report in today's numbering: one that no longer exists becomes 0
// (no payroll-item filter), with a warning.
int16_t PayItemConvertCrit(int16_t criterion);
