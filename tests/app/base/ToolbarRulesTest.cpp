// The company toolbar's placement rules as tables: the toolbar's screen among two, docking within 10
// points of the top, the outer side kept on two screens, heights by display mode, windows kept clear of
// the docked toolbar, frames shortened at the top, the title and the buttons' roles.

#include "app/base/ToolbarRules.h"

#include <gtest/gtest.h>

namespace {

// The first rectangle is the whole screen, the second the part below a strip of 25 points at the
// top. kRight starts at x 1000, where kLeft ends, so a window can straddle the two without a gap.
const ToolbarScreen kLeft{QRect(0, 0, 1000, 800), QRect(0, 25, 1000, 775)};
const ToolbarScreen kRight{QRect(1000, 0, 1000, 800), QRect(1000, 25, 1000, 775)};

TEST(ToolbarRulesTest, TheToolbarsScreen) {
    // The larger share of the window's width decides. At x 800 it has 200 points on the first
    // screen and 100 on the second; at 900 this is reversed; at 850 both get 150 and the tie goes
    // to the second.
    const struct {
        const char* name;
        QRect window;
        int index;
    } cases[] = {
        {"inside the first", QRect(100, 100, 300, 70), 0},
        {"inside the second", QRect(1100, 100, 300, 70), 1},
        {"wider part on the first", QRect(800, 100, 300, 70), 0},
        {"wider part on the second", QRect(900, 100, 300, 70), 1},
        {"equal shares: the second", QRect(850, 100, 300, 70), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolbarScreenIndex(c.window, {kLeft, kRight}), c.index) << c.name;
    // A window that touches no screen still gets the first one, so -1 is left for an empty screen
    // list.
    EXPECT_EQ(ToolbarScreenIndex(QRect(1500, 0, 10, 10), {kLeft}), 0);
    EXPECT_EQ(ToolbarScreenIndex(QRect(), {}), -1);
}

TEST(ToolbarRulesTest, MovesDockWithinTenPointsAndStayOnTheScreen) {
    // The usable area starts at 25, so a top of 35 snaps to 25 and 36 stays. Sideways, 700 plus a
    // width of 400 passes the edge at 1000 and is pulled back to 600. With two screens only the
    // outer edges at 0 and 2000 count, so 1700 becomes 1600 while 800 may span the seam.
    const struct {
        const char* name;
        std::vector<ToolbarScreen> screens;
        QRect moved;
        QRect placed;
        bool docked;
    } cases[] = {
        {"10 points below the top docks", {kLeft}, QRect(50, 35, 400, 70), QRect(50, 25, 400, 70), true},
        {"11 points floats", {kLeft}, QRect(50, 36, 400, 70), QRect(50, 36, 400, 70), false},
        {"off the left side", {kLeft}, QRect(-30, 300, 400, 70), QRect(0, 300, 400, 70), false},
        {"off the right side", {kLeft}, QRect(700, 300, 400, 70), QRect(600, 300, 400, 70), false},
        {"straddling two screens",
         {kLeft, kRight},
         QRect(800, 300, 400, 70),
         QRect(800, 300, 400, 70),
         false},
        {"off the outer right side",
         {kLeft, kRight},
         QRect(1700, 300, 400, 70),
         QRect(1600, 300, 400, 70),
         false},
    };
    for (const auto& c : cases) {
        const auto p = PlaceMovedToolbar(c.moved, c.screens);
        // Has to stop the test on an empty result, since p is dereferenced next.
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->frame, c.placed) << c.name;
        EXPECT_EQ(p->docked, c.docked) << c.name;
    }
    EXPECT_FALSE(PlaceMovedToolbar(QRect(0, 0, 10, 10), {}));
}

TEST(ToolbarRulesTest, HeightsFramesAndWindowsClearOfTheToolbar) {
    EXPECT_EQ(ToolbarHeight(ToolbarSizeMode::Small, ToolbarDisplayMode::IconOnly), 46);
    EXPECT_EQ(ToolbarHeight(ToolbarSizeMode::Small, ToolbarDisplayMode::IconAndLabel), 60);
    EXPECT_EQ(ToolbarHeight(ToolbarSizeMode::Regular, ToolbarDisplayMode::IconOnly), 54);
    EXPECT_EQ(ToolbarHeight(ToolbarSizeMode::Regular, ToolbarDisplayMode::IconAndLabel), 70);
    // Without icons the icon size has no effect on the height.
    for (auto size : {ToolbarSizeMode::Small, ToolbarSizeMode::Regular})
        EXPECT_EQ(ToolbarHeight(size, ToolbarDisplayMode::LabelOnly), 34);

    // Covers y from 25 up to 95, and that lower edge is the line used by the checks that follow.
    const QRect toolbar = DefaultToolbarFrame(kLeft, 70);
    EXPECT_EQ(toolbar, QRect(0, 25, 1000, 70));
    // A window opened under the toolbar moves down to touch it; a window with a title bar of 22 keeps its
    // content at that line.
    EXPECT_EQ(WindowClearOfToolbar(QRect(200, 40, 500, 300), toolbar), QRect(200, 95, 500, 300));
    // 95 less the title bar's 22 gives 73.
    EXPECT_EQ(WindowClearOfToolbar(QRect(200, 40, 500, 300), toolbar, 22), QRect(200, 73, 500, 300));
    // A top of exactly 95 touches without overlapping, so no new position is returned.
    EXPECT_FALSE(WindowClearOfToolbar(QRect(200, 95, 500, 300), toolbar));
    // A frame reaching 20 points under the toolbar starts 20 points lower, its bottom kept.
    const QRect proposed(100, 75, 400, 300);
    const QRect shortened = FrameClearOfToolbar(proposed, toolbar);
    // The height shrinks from 300 to 280, because the top moves from 75 to 95 and the bottom edge
    // stays.
    EXPECT_EQ(shortened.top(), 95);
    EXPECT_EQ(shortened.bottom(), proposed.bottom());
    EXPECT_EQ(FrameClearOfToolbar(QRect(100, 200, 50, 50), toolbar), QRect(100, 200, 50, 50));
    // A frame 1400 wide, as left over from two screens, is cut to the width of the single one.
    EXPECT_EQ(ToolbarFrameForScreens(QRect(0, 25, 1400, 70), {kLeft}), QRect(0, 25, 1000, 70));
}

TEST(ToolbarRulesTest, TitlesAndRoles) {
    // The bracket appears only if there is something to put in it, and the bar only when both
    // parts are present.
    EXPECT_EQ(ToolbarWindowTitle(QStringLiteral("Acme"), false, QString()), QStringLiteral("Acme"));
    EXPECT_EQ(ToolbarWindowTitle(QStringLiteral("Acme"), false, QStringLiteral("ann")),
              QStringLiteral("Acme [ann]"));
    EXPECT_EQ(ToolbarWindowTitle(QStringLiteral("Acme"), true, QString()),
              QStringLiteral("Acme [multiuser]"));
    EXPECT_EQ(ToolbarWindowTitle(QStringLiteral("Acme"), true, QStringLiteral("ann")),
              QStringLiteral("Acme [multiuser | ann]"));
    EXPECT_EQ(ToolbarItemRoles(QStringLiteral("customerCenter:")),
              (QStringList{QStringLiteral("admin"), QStringLiteral("ar")}));
    EXPECT_EQ(ToolbarItemRoles(QStringLiteral("processCreditCards:")).size(), 3);
    // An identifier without roles gives an empty list.
    EXPECT_TRUE(ToolbarItemRoles(QStringLiteral("printTF:")).isEmpty());
}

} // namespace
