/*
 * Ties the Print item to whichever window is key when asked: the delegate's hooks, menu validation
 * and the "printContents" handler all end in one lookup, which keeps no result between calls.
 */
#include "app/document/PrintHooks.h"

#include "app/document/AppDelegate.h"
#include "app/document/MenuCommands.h"
#include "app/document/MenuValidation.h"
#include "app/document/WinGlue.h"

WindowContentsPrinter* KeyWindowContentsPrinter() {
    TFWindowRef window = KeyGlueWindow();
    GlueWindowing* windowing = glueWindowing();
    if (!window || !windowing)
        return nullptr;
    // A null controller and one that does not implement the interface both come out of the cast as
    // null, so the test below covers the two cases together.
    auto* printer = dynamic_cast<WindowContentsPrinter*>(windowing->controllerOf(window));
    return printer && printer->canPrintContents() ? printer : nullptr;
}

namespace {

bool keyWindowCanPrint() {
    return KeyWindowContentsPrinter() != nullptr;
}

void printKeyWindow() {
    // Asked again at the time of printing: the key window may have changed since the menu was validated.
    if (WindowContentsPrinter* printer = KeyWindowContentsPrinter())
        printer->printContents();
}

} // namespace

void InstallPrintHooks(TFAppDelegate& delegate) {
    delegate.hooks().keyWindowCanPrint = keyWindowCanPrint;
    delegate.hooks().printKeyWindow = printKeyWindow;
    menuValidationHooks().mainWindowPrintsContents = keyWindowCanPrint;
    MenuCommandHandlers::shared().setHandler(QStringLiteral("printContents"),
                                             [](int32_t) { printKeyWindow(); });
}
