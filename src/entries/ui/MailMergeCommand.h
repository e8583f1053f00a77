#pragma once

// File > Mail Merge...: the names to export (form 14400), the file (the save panel), the room it needs,
// and the export.

class QObject;
using TFWindowRef = QObject*;

// The whole command; true when a file was written.
bool DoMailMerge(TFWindowRef parent);
// Registers the handler of the menu command.
void InstallMailMerge();
