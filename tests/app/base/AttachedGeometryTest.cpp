/*
 * Checks where an attached panel goes for a given view size, target point, side and distance, and
 * how the look's setters limit their values. Coordinates grow downwards, so a panel below its
 * point has the larger y. PlaceAttached returns the panel's frame together with the view's frame
 * inside it, while BestAttachedSide picks a side from the window and screen bounds. The expected
 * values are worked out by hand from a view of 100 by 40.
 */
#include "app/base/AttachedGeometry.h"

#include <gtest/gtest.h>

namespace {

const QRectF kScreen(0, 0, 1280, 800);

TEST(AttachedGeometry, PlainPanelBelowAPoint) {
    const auto p = PlaceAttached(AttachedLook::plain(), QSizeF(100, 40), QPointF(200, 300), kSideBelow, 10);
    // 100 for the view plus 14 at each side; centred on x = 200, the frame then starts at 200 - 64
    // = 136.
    EXPECT_DOUBLE_EQ(p.frame.width(), 128);
    // 40 for the view, 5.6 above and below it, and 6 for the arrow.
    EXPECT_DOUBLE_EQ(p.frame.height(), 57.2);
    EXPECT_DOUBLE_EQ(p.frame.x(), 136);
    EXPECT_DOUBLE_EQ(p.frame.y(), 310);
    // The arrow's room is at the top, so the view sits below it.
    EXPECT_DOUBLE_EQ(p.viewFrame.x(), 14);
    EXPECT_DOUBLE_EQ(p.viewFrame.y(), 6 + 5.6);
}

TEST(AttachedGeometry, SidesPlaceThePanelAroundThePoint) {
    const AttachedLook look;
    const QPointF pt(500, 400);
    struct Case {
        int side;
        bool left, above; // panel's relation to the point
    } cases[] = {{kSideLeft, true, false},
                 {kSideRight, false, false},
                 {kSideAbove, false, true},
                 {kSideBelowRight, false, false},
                 {kSideAboveLeft, true, true}};
    for (const Case& c : cases) {
        const QRectF f = PlaceAttached(look, QSizeF(100, 40), pt, c.side, 10).frame;
        if (c.left && c.side == kSideLeft) {
            EXPECT_DOUBLE_EQ(f.x() + f.width(), pt.x() - 10);
        }
        if (!c.left && c.side == kSideRight) {
            EXPECT_DOUBLE_EQ(f.left(), pt.x() + 10);
        }
        if (c.above) {
            EXPECT_DOUBLE_EQ(f.y() + f.height(), pt.y() - 10) << c.side;
        } else if (c.side != kSideLeft && c.side != kSideRight) {
            EXPECT_DOUBLE_EQ(f.top(), pt.y() + 10) << c.side;
        }
        // On the corner sides the arrow stands near a corner, so the edge lies one arrow inset
        // past the point instead of being centred on it.
        if (c.side == kSideBelowRight) {
            EXPECT_DOUBLE_EQ(f.left(), pt.x() - look.arrowInset(1));
        }
        if (c.side == kSideAboveLeft) {
            EXPECT_DOUBLE_EQ(f.x() + f.width(), pt.x() + look.arrowInset(1));
        }
    }
}

TEST(AttachedGeometry, AutomaticSide) {
    const AttachedLook look;
    const QSizeF view(100, 40);
    // The window ends at x = 900 and the screen at x = 1280. At y = 750 the distance and the bare
    // view already reach 750 + 10 + 40 = 800, the bottom, so nothing is left for the arrow. At x =
    // 120 a centred panel would start at 70 or less, left of the window's edge at 100.
    const QRectF window(100, 0, 800, 800);
    struct Case {
        const char* what;
        QPointF point;
        int side;
    } cases[] = {
        {"room below", QPointF(500, 300), kSideBelow},
        {"near the bottom, room to the right", QPointF(500, 750), kSideRight},
        {"near the bottom and the right", QPointF(1250, 750), kSideLeft},
        {"at the very bottom, room to the right", QPointF(500, 790), kSideRightUp},
        {"near the window's left edge", QPointF(120, 300), kSideBelowRight},
        {"near the window's right edge", QPointF(890, 300), kSideBelowLeft},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BestAttachedSide(look, view, c.point, 10, window, kScreen), c.side) << c.what;
}

TEST(AttachedGeometry, SettersClamp) {
    AttachedLook look;
    // The view size comes first because the limits checked below are derived from its shorter
    // side, 40.
    look.viewSize = QSizeF(100, 40);
    look.setBorderWidth(30);
    EXPECT_EQ(look.borderWidth, 14);
    look.setViewMargin(-3);
    EXPECT_EQ(look.viewMargin, 0);
    // With no margin the radius may take at most (40 - 12) / 2 and the base width 40 - 2 * radius.
    look.setCornerRadius(100);
    EXPECT_EQ(look.cornerRadius, 14);
    // Setting the radius also brings the base width down to what is left of the side: 40 - 2 * 14
    // = 12.
    EXPECT_EQ(look.arrowBaseWidth, 12);
    look.setArrowBaseWidth(50);
    EXPECT_EQ(look.arrowBaseWidth, 12);
}

TEST(AttachedGeometry, ArrowRoomStaysWithoutTheArrow) {
    AttachedLook look;
    const auto with = PlaceAttached(look, QSizeF(100, 40), QPointF(200, 300), kSideBelow, 10);
    look.hasArrow = false;
    const auto without = PlaceAttached(look, QSizeF(100, 40), QPointF(200, 300), kSideBelow, 10);
    // Hiding the arrow must not make the panel jump, so its room stays part of the frame.
    EXPECT_EQ(with.frame, without.frame);
}

} // namespace
