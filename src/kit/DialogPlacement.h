#pragma once

// Dialogs and tool windows of their own (not framed in the window area) belong to the window that was
// in front when they opened: a window manager keeps them above it, they open centred over it, and when a
// modal one closes with no window taking the keyboard, that window gets it back.

class QWidget;

// Follows the showing and hiding of top-level dialogs (once; the window glue's start-up calls it).
void InstallDialogPlacement();

// The window a dialog was placed over; nullptr before it was shown or when none was in front.
QWidget* DialogOpener(const QWidget* dialog);

// The window manager keeps the window above its opener: at once when the window has its window of the
// window system, else as it shows. Never winId(), which would make the dialog's parent's children native,
// and with them every widget of the main window.
void KeepAboveOpener(QWidget* dialog, QWidget* opener);
