// The fields palette's rules without a window: panes and their sections, the two-column rows and the
// palette's remembered place.

#include "designer/FieldsPaletteRules.h"

#include <gtest/gtest.h>

using namespace designer;

TEST(DesignerFieldsPalette, PanesShowTheirSectionsAndFormTypesDisableSome) {
    // Section 5 comes second, which moves the later panes down by one: pane 2 shows section 1 and
    // pane 5 section 4.
    const int sections[] = {0, 5, 1, 2, 3, 4};
    for (int pane = 0; pane < 6; ++pane)
        EXPECT_EQ(SectionOfPane(pane), sections[pane]) << pane;
    const struct {
        int formType;
        // One character per pane, '1' for enabled: "101101" turns off panes 1 and 4.
        const char* enabled; // panes 0-5
    } cases[] = {{1, "111111"}, {2, "111101"}, {3, "111101"}, {5, "101101"}, {6, "111101"}};
    for (const auto& c : cases)
        for (int pane = 0; pane < 6; ++pane)
            EXPECT_EQ(PaneEnabledForFormType(pane, c.formType), c.enabled[pane] == '1')
                << c.formType << " pane " << pane;
}

TEST(DesignerFieldsPalette, RowsFillTheLeftColumnFirst) {
    // The flag changes the horizontal measures alone: the second column starts at 252 without it
    // and at 229 with it, and the bands are 52 or 23 wide.
    const PaneLayout five = LayOutPane(5, false);
    EXPECT_EQ(five.rows, 3);
    EXPECT_EQ(five.height, 66);
    // Rows are 22 apart and y grows upwards, so the first field of three rows sits at 18 + 2 * 22
    // = 62 and the right column starts again at that height.
    EXPECT_EQ(five.origins, (std::vector<QPointF>{{20, 62}, {20, 40}, {20, 18}, {252, 62}, {252, 40}}));
    // The right band stops short by a row when the count is odd.
    EXPECT_EQ(five.leftBand, QRectF(179, 17, 52, 68));
    // One row less than the left band: 17 + 22 = 39 and 68 - 22 = 46, so both end at 85.
    EXPECT_EQ(five.rightBand, QRectF(411, 39, 52, 46));
    const PaneLayout four = LayOutPane(4, true);
    EXPECT_EQ(four.height, 44);
    EXPECT_EQ(four.origins, (std::vector<QPointF>{{20, 40}, {20, 18}, {229, 40}, {229, 18}}));
    EXPECT_EQ(four.leftBand, QRectF(183, 17, 23, 46));
    EXPECT_EQ(four.rightBand, QRectF(392, 17, 23, 46));
    const PaneLayout none = LayOutPane(0, false);
    EXPECT_EQ(none.rows, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_TRUE(none.origins.empty());
    EXPECT_EQ(LayOutPane(1, false).origins, (std::vector<QPointF>{{20, 18}}));
}

TEST(DesignerFieldsPalette, TheStoredPlaceIsClampedToTheScreen) {
    const QRectF frame(5, 5, 480, 500);
    const struct {
        const char* what;
        // The left edge, then the distance from the screen's top to the frame's top: 1080 - 23 -
        // 500 gives 557 for the origin.
        const char* stored;
        QSizeF screen;
        // No value means that the palette stays where it is.
        std::optional<QPointF> origin;
    } cases[] = {
        {"the default on a wide screen", "968 23", {1920, 1080}, QPointF(968, 557)},
        {"the default on a narrow screen", "968 23", {1280, 800}, QPointF(812, 277)},
        {"the statement default reads the same", "968, 23", {1280, 800}, QPointF(812, 277)},
        {"too low goes to the bottom", "10 900", {1280, 800}, QPointF(10, 0)},
        {"one number leaves it", "968", {1280, 800}, std::nullopt},
        {"nothing stored leaves it", "", {1280, 800}, std::nullopt},
        {"no digits read as 0", "left top", {1280, 800}, QPointF(0, 300)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestoredPaletteOrigin(QLatin1String(c.stored), frame, c.screen), c.origin) << c.what;
    // Saved and read back, a frame keeps its place.
    const QRectF placed(300, 200, 480, 500);
    // The second number is 800 - 200 - 500 = 100. It depends on the screen's height, so reading it
    // back gives the same place only for the same screen.
    const QString text = PaletteLocationText(placed, {1280, 800});
    EXPECT_EQ(text, "300.000000 100.000000");
    EXPECT_EQ(RestoredPaletteOrigin(text, placed, {1280, 800}), placed.topLeft());
}
