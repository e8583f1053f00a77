#pragma once

// The window glue on Qt Widgets: glue windows are the windows of window controllers, top-level or framed
// inside the main window's area. Top-level windows stand front to back in the order in which they were
// last shown, raised or activated; the windows inside the main window stand where it stands, in the
// area's stacking order, and the area's active sub-window is the key window while the main window is.

// Registers the Qt windowing with the glue, the base window-controller class and the receiver of queued
// window messages (once).
void InstallWindowGlueUI();
