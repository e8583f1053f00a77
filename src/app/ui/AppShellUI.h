#pragma once

class TFAppDelegate;

// Registers the Qt Widgets side of the application shell: the alerts, the progress window and the platform
// answers the start-up asks for (modifier keys, modal windows).
void InstallAppShellUI(TFAppDelegate& delegate);
