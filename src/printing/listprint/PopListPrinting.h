#pragma once

// Printing of pop-up lists (and of the list windows over them) through the list printer: a list with a
// print layout resource prints its rows through that layout, any other list its visible columns.

// Registers the pop-up lists' print service.
void InstallPopPrintService();
