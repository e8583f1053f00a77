#pragma once

// The company toolbar's rules that need no window: which screen it is on, how a move docks it at the top
// of the screen, its height by display mode, how other windows are kept clear of it while it is docked,
// its title, and the roles its built-in buttons ask for. Rectangles are in screen coordinates with y
// growing downward.

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct ToolbarScreen {
    QRect frame;
    QRect visible; // the area windows may use
};

// The toolbar's screen: with exactly two screens the first whose visible area holds the whole window,
// else the one sharing the wider part (the second on a tie); with any other number the first. -1 when
// there is none.
int ToolbarScreenIndex(const QRect& window, const std::vector<ToolbarScreen>& screens);

struct MovedToolbarFrame {
    QRect frame;
    bool docked = false;
};
// Where a moved toolbar goes: kept inside its screen's sides (with two screens only the outer side, so it
// may straddle the two) and docked onto the top of the visible area when within 10 points of it.
// Nothing when there are no screens.
std::optional<MovedToolbarFrame> PlaceMovedToolbar(const QRect& frame,
                                                   const std::vector<ToolbarScreen>& screens);

enum class ToolbarSizeMode { Regular, Small };
enum class ToolbarDisplayMode { IconAndLabel, IconOnly, LabelOnly };
int ToolbarHeight(ToolbarSizeMode size, ToolbarDisplayMode display);

// The default place: across the first screen at the top of its visible area.
QRect DefaultToolbarFrame(const ToolbarScreen& first, int height);
// A window that the docked toolbar covers moves down so that its top touches the toolbar's bottom (a
// window whose title bar should stay above that line passes its height); none when it is clear.
std::optional<QRect> WindowClearOfToolbar(const QRect& window, const QRect& toolbar, int titleBarHeight = 0);
// A frame a window asks for, shortened at its top so that it does not reach under the docked toolbar.
QRect FrameClearOfToolbar(const QRect& proposed, const QRect& toolbar);
// After the screens changed: no wider than its screen's visible area.
QRect ToolbarFrameForScreens(const QRect& frame, const std::vector<ToolbarScreen>& screens);

// "Company", "Company [user]", "Company [multiuser]" or "Company [multiuser | user]"; the user only when
// one is signed in and was not made automatically.
QString ToolbarWindowTitle(const QString& companyName, bool sharedFile, const QString& userID);
// The roles that grant a built-in button of the action (empty: the button asks for none).
QStringList ToolbarItemRoles(const QString& action);
