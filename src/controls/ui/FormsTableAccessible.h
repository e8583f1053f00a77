#pragma once

// What accessibility clients (screen readers) see of a table object's grid: a table whose rows hold their
// cells, each cell with the text the grid shows in it and its row and column, so that a reader can say
// what a line of a transaction holds. Other self-drawing views keep the plain table of rows.

// Makes the grids of table objects answer as tables of cells. Install after InstallQtFormViewers: the
// accessibility factory installed last is asked first.
void InstallFormsTableAccessibility();
