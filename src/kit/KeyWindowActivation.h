#pragma once

// Which glue window has the keyboard, as its window procedure hears it (message 1): the active sub-window
// of the main window's area while the main window is active, or an active top-level glue window (a modal
// form, a tool window). The window that loses the keyboard always hears it before the one that gains it.

class QWidget;

// The key window is now `window` (nullptr: none); the old one resigns, the new one becomes key.
void GlueKeyWindowChanged(QWidget* window);
// The window that heard it became key last; nullptr when none has the keyboard.
QWidget* GlueKeyWindow();
// Follows top-level activation and deactivation (once; the window glue's start-up calls it).
void InstallGlueKeyWindowActivation();
