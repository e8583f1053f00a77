#pragma once

// The window glue on Qt Widgets: glue windows are the top-level QWidgets of window controllers. The order
// of windows front to back is the order in which they were last shown, raised or activated.

// Registers the Qt windowing with the glue, the base window-controller class and the receiver of queued
// window messages (once).
void InstallWindowGlueUI();
