#pragma once

// How lower areas open the preferences window on a pane: the window's area fills the service at start-up.
// Until then the calls do nothing.

#include <functional>

struct PreferencesWindowService {
    // Opens (or brings forward) the open company's preferences window on the pane and its sub-pane.
    std::function<void(int pane, int subPane)> showInTab;
    // Whether the open company's preferences window is open; brings it forward when it is.
    std::function<bool()> alreadyOpen;
};

void SetPreferencesWindowService(PreferencesWindowService service);
// False when no window area is installed.
bool ShowPreferencesInTab(int pane, int subPane = 0);
// Whether a window area is installed (a command that opens a pane is disabled without one).
bool PreferencesWindowInstalled();
bool AlreadyOpenPrefsController();
