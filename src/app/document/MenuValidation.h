#pragma once

// Whether the company document enables a menu or toolbar item, with the changes it makes on the way:
// items of features the company has switched off are hidden, some are retitled, check marks follow the
// settings and the report submenus are rebuilt. Answers are signed bytes: 0 disabled, 1 enabled, other
// values passed on from a layer below. The current user's roles have the last word. Main thread only.

#include <QString>

#include <cstdint>
#include <functional>

class TFMenuItem;

// What validation asks of parts of the program not built here; each has a safe answer while unset.
struct MenuValidationHooks {
    // The main window's controller can print its own contents.
    std::function<bool()> mainWindowPrintsContents;
    std::function<bool()> toolbarVisible;
    std::function<bool()> toolbarAcceptsMainWindow;
    std::function<bool()> bankingSetupIsOpen;
    std::function<int()> guideMeState;
};
MenuValidationHooks& menuValidationHooks();

// The document's answer, roles included.
int8_t ValidateUserInterfaceItem(TFMenuItem& item);
// Numbered items: the key window's procedure, then the subsystems and the document's table.
int8_t ValidateMenuItemAndCommand(TFMenuItem& item, int32_t commandId);
int8_t MoreValidateUserInterfaceItem(TFMenuItem& item);
