/*
 * Computes toolbar geometry, title text and button roles purely from the arguments, with no state
 * kept, so the functions may be called in any order. PlaceMovedToolbar and ToolbarFrameForScreens
 * both choose their screen through ToolbarScreenIndex and treat a negative index as no screens at
 * all. The other geometry functions work on one given rectangle or pair. Bottom and right edges
 * are taken as position plus size, because QRect's own bottom() and right() lie one unit short of
 * that.
 */
#include "app/base/ToolbarRules.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kDockDistance = 10;

} // namespace

int ToolbarScreenIndex(const QRect& window, const std::vector<ToolbarScreen>& screens) {
    if (screens.empty())
        return -1;
    if (screens.size() != 2)
        return 0;
    for (int i = 0; i < 2; ++i)
        if (screens[size_t(i)].visible.contains(window))
            return i;
    // Only widths count here, not areas. Disjoint rectangles intersect with width 0, so a window
    // off both screens ties at 0 to 0 and goes to the second.
    const int first = window.intersected(screens[0].visible).width();
    const int second = window.intersected(screens[1].visible).width();
    return first > second ? 0 : 1;
}

std::optional<MovedToolbarFrame> PlaceMovedToolbar(const QRect& frame,
                                                   const std::vector<ToolbarScreen>& screens) {
    const int index = ToolbarScreenIndex(frame, screens);
    if (index < 0)
        return std::nullopt;
    const QRect v = screens[size_t(index)].visible;
    bool fixLeft = true, fixRight = true;
    if (screens.size() == 2) {
        // The sign of the second screen's x tells which side it lies on: at x 1920 screen 0 is
        // leftmost, at x -1440 screen 1 is. Each screen then guards only its outer side.
        const bool secondStartsRight = screens[1].visible.x() >= 0;
        const bool leftmost = index == 0 ? secondStartsRight : !secondStartsRight;
        fixLeft = leftmost;
        fixRight = !leftmost;
    }
    MovedToolbarFrame p{frame, false};
    // At most one side is corrected, the left first. With a visible area from 0 to 1440, a frame
    // at x 1000 and 600 wide moves to x 840.
    if (fixLeft && p.frame.left() < v.left())
        p.frame.moveLeft(v.left());
    else if (fixRight && p.frame.x() + p.frame.width() > v.x() + v.width())
        p.frame.moveLeft(v.x() + v.width() - p.frame.width());
    // The distance counts both ways: with the visible top at 25, tops from 15 to 35 dock.
    if (std::abs(p.frame.top() - v.top()) <= kDockDistance) {
        p.docked = true;
        p.frame.moveTop(v.top());
    }
    return p;
}

int ToolbarHeight(ToolbarSizeMode size, ToolbarDisplayMode display) {
    // The size mode has no effect without icons.
    if (display == ToolbarDisplayMode::LabelOnly)
        return 34;
    const bool small = size == ToolbarSizeMode::Small;
    if (display == ToolbarDisplayMode::IconOnly)
        return small ? 46 : 54;
    return small ? 60 : 70;
}

QRect DefaultToolbarFrame(const ToolbarScreen& first, int height) {
    // The width comes from the whole screen, but the top from the visible area.
    return QRect(first.frame.x(), first.visible.top(), first.frame.width(), height);
}

std::optional<QRect> WindowClearOfToolbar(const QRect& window, const QRect& toolbar, int titleBarHeight) {
    if (!window.intersects(toolbar))
        return std::nullopt;
    QRect moved = window;
    moved.moveTop(toolbar.y() + toolbar.height() - titleBarHeight);
    return moved;
}

QRect FrameClearOfToolbar(const QRect& proposed, const QRect& toolbar) {
    const QRect overlap = proposed.intersected(toolbar);
    if (overlap.isEmpty())
        return proposed;
    QRect r = proposed;
    // setTop keeps the bottom edge, so the frame shrinks instead of moving: top 25 and height 500
    // under a toolbar from 25 to 95 becomes top 95 and height 430.
    r.setTop(proposed.top() + overlap.height());
    return r;
}

QRect ToolbarFrameForScreens(const QRect& frame, const std::vector<ToolbarScreen>& screens) {
    const int index = ToolbarScreenIndex(frame, screens);
    if (index < 0)
        return frame;
    QRect r = frame;
    r.setWidth(std::min(frame.width(), screens[size_t(index)].visible.width()));
    return r;
}

QString ToolbarWindowTitle(const QString& companyName, bool sharedFile, const QString& userID) {
    if (sharedFile)
        return userID.isEmpty() ? QStringLiteral("%1 [multiuser]").arg(companyName)
                                : QStringLiteral("%1 [multiuser | %2]").arg(companyName, userID);
    return userID.isEmpty() ? companyName : QStringLiteral("%1 [%2]").arg(companyName, userID);
}

QStringList ToolbarItemRoles(const QString& action) {
    // The match is exact, including case and the trailing colon.
    const auto is = [&action](const char* a) { return action == QLatin1String(a); };
    if (is("launchFormwright:") || is("checkForUpdates:"))
        return {QStringLiteral("admin")};
    if (is("processCreditCards:"))
        return {QStringLiteral("admin"), QStringLiteral("checkingAndCC"),
                QStringLiteral("sensitiveAccounting")};
    if (is("customerCenter:"))
        return {QStringLiteral("admin"), QStringLiteral("ar")};
    if (is("vendorCenter:"))
        return {QStringLiteral("admin"), QStringLiteral("ap")};
    if (is("showDLTWindow:"))
        return {QStringLiteral("admin"), QStringLiteral("sensitiveAccounting")};
    return {};
}
