#pragma once

#include <QStringList>

#include <memory>

class TFAppDelegate;
class TFMainWindow;

namespace program {

// Gives every start-up module of the table whose area is built its functions, all in this one place.
void ProvideStartupModules();

// The program as it runs: its services, windows, menus and modules set up in the order the program
// needs them. main makes one after the application object; tests make one to run what the program runs.
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Installs every area's services and runs the module initialisers; false when the start-up refused
    // (a module failed or has no function), after saying why.
    bool start();
    // Once the event loop runs: the files given, or else the last company or the start window.
    void finishLaunching(const QStringList& files);
    // Files handed over by a second start of the program (none: bring the program to the front).
    void openHandedOver(const QStringList& files);
    // Ends the modules after the event loop.
    void terminate();

    TFAppDelegate& delegate();
    TFMainWindow& mainWindow();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace program
