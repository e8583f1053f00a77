#pragma once

// What the list engine asks of the windows while a company is open: the window behind a list window (the
// one a chosen entry is used in), bringing a window to the front and pasting into it, the sound after a
// merge, and whether the company's merchant service is on.

// Registers those answers with the list engine (once; the window glue's start-up calls it).
void InstallListWindowServices();
