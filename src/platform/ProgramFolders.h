#pragma once

// The main program's application data folder and the folders below it, the same whichever program asks
// (the main program, or a helper program that works on its files).

#include <QString>

// "<user data folder>/Tallyfold/Tallyfold" (the main program's own application data folder).
QString MainProgramDataFolder();
// A folder below it ("Downloads", "Backups"); not made here.
QString MainProgramDataSubfolder(const QString& name);
