#pragma once

// The list windows' Print List and Save as Text: both print the window's pop-up list through the list
// printer, the second to the text file the user (or a running script) chooses.

namespace centers {

// Registers the print and output services of the list windows.
void InstallListWindowPrinting();

} // namespace centers
