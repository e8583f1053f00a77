#pragma once

// The tables of the open form windows as scripts see them: the line-item grids of the form windows on
// screen, front to back.

#include <vector>

class FormWinTable;

// The grids of the open form windows, the front window's first.
std::vector<FormWinTable*> FormWindowTables();
// Registers the grids as the company document's "tables" for scripts.
void InstallFormTableScripting();
