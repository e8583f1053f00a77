#pragma once

// Printing the front window's own contents from the Print item. A window controller that can print what it
// shows (a list, a report) says so through this interface; the delegate, the menu validation and the
// company document ask the key window's controller through the hooks installed here.

class TFAppDelegate;

class WindowContentsPrinter {
public:
    virtual ~WindowContentsPrinter() = default;
    // Whether the contents can be printed now.
    virtual bool canPrintContents() const { return true; }
    virtual void printContents() = 0;
};

// The key window's controller when it can print its contents now; nullptr otherwise.
WindowContentsPrinter* KeyWindowContentsPrinter();
// Fills the delegate's print hooks, the validation hook of the Print item and the document's
// "printContents" handler.
void InstallPrintHooks(TFAppDelegate& delegate);
