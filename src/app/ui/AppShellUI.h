#pragma once

#include <vector>

class QMainWindow;
class QMenu;
class QMenuBar;
class TFAppDelegate;
class TFBundleProtocol;

// Registers the Qt Widgets side of the application shell: the alerts, the progress window and the platform
// answers the start-up asks for (modifier keys, modal windows).
void InstallAppShellUI(TFAppDelegate& delegate);

// Adds a "Bundles" menu at the end of the menu bar with each bundle's item, in the bundles' order; nothing
// (nullptr) without bundles.
QMenu* InstallBundlesMenu(QMenuBar* bar, const std::vector<TFBundleProtocol*>& bundles);

// The application menu's commands that need no company: the Help menu's web pages and guides, checking for
// updates, the time tracker, and New Company and Restore in the File menu (when the window has one). An
// item whose address is not set is disabled.
void InstallApplicationMenus(TFAppDelegate& delegate, QMainWindow& window);
