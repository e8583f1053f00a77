#pragma once

#include <vector>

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
