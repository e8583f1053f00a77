#pragma once

// The area of the main window that holds the company's windows. While a company is open, a document
// window of a window controller (a register, a list window, a form, a report, the chart) is put into the
// area as a sub-window the first time it is shown; modal dialogs, alerts, tool panels and the start
// window stay top-level windows. The controller keeps owning its window: the sub-window only frames it,
// follows it as it is shown and hidden, and gives it back as a top-level window when the area goes.
//
// Without an area (the window tests that run no main window) every window stays top-level and each
// function below answers for the top-level window.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QWidget;

class CompanyWindowArea {
public:
    // The main window's area; nullptr ends hosting (the windows already in it stay where they are).
    static void install(QMdiArea* area);
    static QMdiArea* area();
    // The largest window that shows whole in the area with its frame; an invalid size without an area
    // or while the main window is hidden.
    static QSize windowRoom();

    // The sub-window framing a window; nullptr for a top-level window.
    static QMdiSubWindow* subWindowOf(const QWidget* window);
    // What the user sees as the window: its sub-window, or the window itself when top-level.
    static QWidget* frameOf(QWidget* window);
    // Puts the window into the area when it is a company window not shown yet; true when it is hosted.
    static bool adopt(QWidget* window);
    // Shows the window in front (adopting it first when it belongs in the area), as the active one when
    // asked.
    static void show(QWidget* window, bool activate);
    // Puts the keyboard into the window when it is elsewhere: on its first control Tab reaches.
    static void focusInside(QWidget* window);
    // Raises the window without making it active.
    static void raise(QWidget* window);
    // True while the window takes the keyboard: the active sub-window of the active main window, or the
    // active top-level window.
    static bool isActive(const QWidget* window);
    // The window the keyboard goes to: the active sub-window's window when the main window is active.
    static QWidget* activeWindow();
    // The hosted windows, front to back.
    static QList<QWidget*> frontToBack();

    // The frame of a window as the glue keeps it: the sub-window's rectangle in the area, else the
    // window's geometry on the screen.
    static QRect frame(QWidget* window);
    static void setFrame(QWidget* window, const QRect& frame);
    // The room a hosted window (or one the area will host when it shows) is placed in, in the frame's
    // coordinates; an invalid rectangle for any other window.
    static QRect placementRoom(const QWidget* window);
    // The width a dialog of its own needs to show its whole title beside its frame's icon and buttons.
    static int titleRoom(const QWidget* window);
    // Moves a hosted window back inside the area as far as its size lets it.
    static void keepInside(QWidget* window);
    static bool isMinimized(const QWidget* window);
    static void minimize(QWidget* window);
    static void restore(QWidget* window);
    static void maximize(QWidget* window);

    // Fills the Window menu: Cascade, Tile, then the visible hosted windows, the active one checked.
    static void fillWindowMenu(QMenu* menu);
};

// Makes the main window's central widget the area that holds the company's windows, adds the Window menu
// before Help, and sends the menu commands for the key window to the area's active window.
void InstallCompanyWindowArea(QMainWindow& mainWindow);
