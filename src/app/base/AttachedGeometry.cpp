/*
 * Works out where a view with an arrow goes beside the point it is attached to. BestAttachedSide
 * chooses a side, PlaceAttached turns that side into frames, and AttachedLook supplies the
 * measures and keeps corner and arrow within the room there is. Points and rectangles come in and
 * go out with y downward, but the sums between are done with y upward.
 */
#include "app/base/AttachedGeometry.h"

#include <algorithm>

SideGroup GroupOfSide(int side) {
    switch (side) {
    case kSideLeft:
    case kSideLeftUp:
    case kSideLeftDown:
        return SideGroup::Left;
    case kSideRight:
    case kSideRightUp:
    case kSideRightDown:
        return SideGroup::Right;
    case kSideAbove:
    case kSideAboveLeft:
    case kSideAboveRight:
        return SideGroup::Above;
    // Takes in the three sides below and any unknown value, as the default in PlaceAttached does.
    default:
        return SideGroup::Below;
    }
}

AttachedLook AttachedLook::plain() {
    return AttachedLook{};
}

AttachedLook AttachedLook::outlined() {
    AttachedLook look;
    look.viewMargin = 2;
    look.yViewMargin = 2;
    look.arrowBaseWidth = 16;
    look.arrowHeight = 24;
    look.cornerRadius = 16;
    look.outline = true;
    return look;
}

void AttachedLook::setBorderWidth(double w) {
    borderWidth = std::min(w, viewMargin);
}

void AttachedLook::setViewMargin(double m) {
    viewMargin = std::max(0.0, m);
    // The margin is part of the room for corner and arrow, so both are fitted again:
    // setCornerRadius goes on to setArrowBaseWidth.
    setCornerRadius(cornerRadius);
}

void AttachedLook::setArrowBaseWidth(double w) {
    // The arrow's edge gives up one corner, or two when the one beside the arrow is round too. A
    // 100 by 40 view with margin 2 and two corners of 14 leaves 44 - 28 = 16.
    const double free = 2 * viewMargin + std::min(viewSize.width(), viewSize.height()) - cornerRadius -
                        (drawsRoundCornerBesideArrow ? cornerRadius : 0);
    arrowBaseWidth = std::min(w, free);
}

void AttachedLook::setCornerRadius(double r) {
    // Half of what the arrow leaves of the shorter side: with 44 and an arrow of 16, a radius of
    // 16 is cut to 14.
    const double free = (2 * viewMargin + std::min(viewSize.width(), viewSize.height()) - arrowBaseWidth) / 2;
    cornerRadius = std::max(0.0, std::min(r, free));
    setArrowBaseWidth(arrowBaseWidth);
}

// How far the arrow's tip lies from the frame's corner on the shifted sides: a base of 16 and a
// round corner of 16 give 24.
double AttachedLook::arrowInset(double scale) const {
    return (arrowBaseWidth / 2 + (drawsRoundCornerBesideArrow ? cornerRadius : 0)) * scale;
}

// The rules are stated with y upward; a top-left y is negated into that frame and back.
namespace {
struct UpRect {
    double left, right, bottom, top;
};
// A top of 100 and a height of 50 become top -100 and bottom -150, so top stays the larger.
UpRect Up(const QRectF& r) {
    return {r.left(), r.left() + r.width(), -(r.top() + r.height()), -r.top()};
}
} // namespace

int BestAttachedSide(const AttachedLook& look, QSizeF viewSize, QPointF point, double distance,
                     const QRectF& window, const QRectF& screen, double s) {
    const UpRect S = Up(screen);
    const UpRect R = window.isEmpty() ? S : Up(window);
    const double px = point.x(), py = -point.y();
    const double wt = viewSize.width() + 2 * look.viewMargin * s;
    const double ht = viewSize.height() + 2 * look.yViewMargin * s;
    const double reach = look.arrowHeight * s + distance;
    // The first side with room on the screen wins, in the order below, right, left, above; when
    // none has room it stays below.
    int side = kSideBelow;
    if (py - ht - reach >= S.bottom)
        side = kSideBelow;
    else if (px + wt + reach < S.right)
        side = kSideRight;
    else if (px - wt - reach >= S.left)
        side = kSideLeft;
    else if (py + ht + reach < S.top)
        side = kSideAbove;
    // A centred frame that overruns the window is shifted along its side, provided the shifted one
    // stays on the screen. With px 50, wt 200 and a window starting at 0, the centred frame would
    // start at -50, so it extends to the right instead, up to 226 with an inset of 24.
    const double inset = look.arrowInset(s);
    if (side == kSideBelow || side == kSideAbove) {
        if (px - wt / 2 < R.left && px + wt - inset < S.right)
            side = side == kSideBelow ? kSideBelowRight : kSideAboveRight;
        else if (px + wt / 2 >= R.right && px - wt + inset >= S.left)
            side = side == kSideBelow ? kSideBelowLeft : kSideAboveLeft;
    } else {
        if (py - ht / 2 < R.bottom && py + ht - inset < S.top)
            side = side == kSideLeft ? kSideLeftUp : kSideRightUp;
        else if (py + ht / 2 >= R.top && py - ht + inset >= S.bottom)
            side = side == kSideLeft ? kSideLeftDown : kSideRightDown;
    }
    return side;
}

AttachedPlacement PlaceAttached(const AttachedLook& look, QSizeF viewSize, QPointF point, int side,
                                double distance, double s) {
    double vx = look.viewMargin * s, vy = look.yViewMargin * s;
    double w = viewSize.width() + 2 * vx, h = viewSize.height() + 2 * vy;
    const double a = look.arrowHeight * s;
    const SideGroup group = GroupOfSide(side);
    switch (group) {
    case SideGroup::Left:
        w += a;
        break;
    case SideGroup::Right:
        w += a;
        // The arrow takes the frame's left part here, so the view moves over by its length; on the
        // left side the arrow is at the far end and vx stays.
        vx += a;
        break;
    case SideGroup::Above:
        h += a;
        vy += a;
        break;
    case SideGroup::Below:
        h += a;
        break;
    }
    const double inset = look.arrowInset(s);
    // From here x and y are the frame's lower left corner, starting at the point itself.
    double x = point.x(), y = -point.y();
    switch (side) {
    case kSideLeft:
        x -= w, y -= h / 2;
        break;
    case kSideBelow:
        y -= h, x -= w / 2;
        break;
    case kSideRight:
        y -= h / 2;
        break;
    case kSideAbove:
        x -= w / 2;
        break;
    case kSideLeftUp:
        x -= w, y -= inset;
        break;
    case kSideLeftDown:
        x -= w, y -= h - inset;
        break;
    case kSideRightUp:
        y -= inset;
        break;
    case kSideRightDown:
        y -= h - inset;
        break;
    case kSideAboveLeft:
        x -= w - inset;
        break;
    case kSideAboveRight:
        x -= inset;
        break;
    case kSideBelowLeft:
        y -= h, x -= w - inset;
        break;
    default:
        x -= inset, y -= h;
        break;
    }
    switch (group) {
    case SideGroup::Left:
        x -= distance;
        break;
    case SideGroup::Right:
        x += distance;
        break;
    case SideGroup::Above:
        y += distance;
        break;
    case SideGroup::Below:
        y -= distance;
        break;
    }
    AttachedPlacement placement;
    // The upper edge y + h is negated back to a top-left y. Below the point (200, 100), a 100 by
    // 40 view with margins 2 and arrow 24 gets the frame (148, 100, 104, 68) at scale 1 and
    // distance 0.
    placement.frame = QRectF(x, -(y + h), w, h);
    // Relative to the frame, not the window: in that example the view starts at (2, 26), under
    // arrow and margin.
    placement.viewFrame = QRectF(vx, h - (vy + viewSize.height()), viewSize.width(), viewSize.height());
    return placement;
}
