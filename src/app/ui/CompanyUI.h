#pragma once

// The windows of opening and closing a company: the start window, the File menu of the main window with
// the company's name in its title, the owner login and the file panels the open asks for.

#include "app/ui/StartWindow.h"

class QMainWindow;
class TFAppDelegate;

// Opens a company file, showing why when it cannot be opened.
bool OpenChosenCompanyFile(const QString& path);

// The one start window of the program (made on first use).
DispatchWindowController& TheStartWindow();

// Registers the windows with the delegate and the open, and gives the main window its File menu and
// its title. The main window shows while a company is open; the start window while none is.
void InstallCompanyUI(TFAppDelegate& delegate, QMainWindow& mainWindow);
