#pragma once

// The payroll item window (form 29600) driven by the list engine's edit flow: which of its objects a
// kind shows, its pick lists, opening it and its reactions; beside it the kind dialog of a new item (form
// 30420) and the FUTA credit question (form 30400).

#include "payroll/items/PayItemEdit.h"

#include <cstdint>
#include <vector>

// The objects of the window that the buffer's kind shows (of those the kind decides).
std::vector<int16_t> PayItemVisibleObjects(const PayItemEdit& edit);
// Every object whose showing depends on the kind.
const std::vector<int16_t>& PayItemKindObjects();

// The kind pick list of a kind code (resource 1651 to 1659).
int16_t PayItemKindPickList(int16_t kindCode);

// Installs the kind dialog and the FUTA question as the editor's askers. Once.
void PayItemFormsInstall();
