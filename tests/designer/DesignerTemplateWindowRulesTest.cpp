// The template window's rules without a window: zoom steps, menu guides, stamp names, the largest content
// and the crop's nearness to the edges.

#include "designer/TemplateWindowRules.h"

#include <gtest/gtest.h>

using namespace designer;

TEST(DesignerTemplateWindow, ZoomStepsStopAtTheTableEnds) {
    // A factor between two entries moves to its neighbour in the asked direction: 0.6 goes up to
    // 0.75 or down to 0.5. At either end, 8.0 or 0.5, there is no further step and no value comes
    // back, so a caller can tell this from a real zoom.
    const struct {
        double from;
        bool in;
        std::optional<double> to;
    } cases[] = {
        {1.0, true, 1.25}, {8.0, true, std::nullopt}, {0.5, false, std::nullopt},
        {0.6, true, 0.75}, {0.6, false, 0.5},         {4.0, false, 2.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextZoomFactor(c.from, c.in), c.to) << c.from << " " << c.in;
}

TEST(DesignerTemplateWindow, MenuGuidesStepPastNearOnesAndStopAtThePage) {
    std::vector<FWGuide> guides;
    // The search starts at 36 and moves on by 18 while the place is taken, so one guide at 36
    // gives 54. The second argument asks for a horizontal guide, and the last is the length of the
    // page in that direction.
    EXPECT_EQ(NonCollidingGuideLocation(guides, true, 792), 36);
    guides.push_back({false, 36});
    EXPECT_EQ(NonCollidingGuideLocation(guides, true, 792), 54);
    // A vertical guide at 36 does not stand in a horizontal one's way; one 3 points off does not either.
    EXPECT_EQ(NonCollidingGuideLocation({{true, 36}}, true, 792), 36);
    EXPECT_EQ(NonCollidingGuideLocation({{false, 39}}, true, 792), 36);
    // Less than 3 points apart counts as taken: 38.5 is 2.5 from 36 and blocks it, while 39 is
    // exactly 3 away and does not.
    EXPECT_EQ(NonCollidingGuideLocation({{false, 38.5}}, true, 792), 54);
    // The page's end is still a valid place, so 54 fits a length of 54. At 53 the next step falls
    // outside and there is no location.
    EXPECT_EQ(NonCollidingGuideLocation({{false, 36}}, true, 54), 54);
    EXPECT_EQ(NonCollidingGuideLocation({{false, 36}}, true, 53), std::nullopt);
}

TEST(DesignerTemplateWindow, StampNamesByFormTypeAndState) {
    // State 1 picks the small stamp and state 2 the large one; other states give an empty name.
    // Types 3 and 4 share the pending stamp, and types 0, 2, 6 and 7 have none even in a valid
    // state.
    const struct {
        int type, state;
        const char* name;
    } cases[] = {
        {1, 2, "Paid_Large"},
        {1, 1, "Paid_Small"},
        {3, 1, "Pending_Small"},
        {4, 2, "Pending_Large"},
        {5, 2, "ReceivedInFull_Large"},
        {1, 0, ""},
        {2, 2, ""},
        {6, 1, ""},
        {0, 2, ""},
        {7, 2, ""},
        {1, 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusStampImageName(c.type, c.state), QLatin1String(c.name)) << c.type << " " << c.state;
}

TEST(DesignerTemplateWindow, LargestContentAndCropEdges) {
    EXPECT_EQ(MaximumContentSize({612, 792}, 1.0, 0, 0), QSizeF(707, 863));
    // Both results fit a page scaled by the zoom plus a border that is not scaled, 95 across and
    // 71 down. Here 306 + 95 + 20 = 421, and 396 + 71 + 20 + 30 = 517, so the first extra counts
    // in both directions and the second only in the height.
    EXPECT_EQ(MaximumContentSize({612, 792}, 0.5, 20, 30), QSizeF(421, 517));

    const QSizeF canvas(672, 828);
    // Vertically the picture's edges are measured, horizontally its centre. Each limit itself is
    // still allowed: a top at -2, a bottom at 798, a centre at 60 from the left or 64 from the
    // right.
    const struct {
        QRectF image;
        bool tooNear;
    } cases[] = {
        {{200, 200, 100, 100}, false}, {{200, -2, 100, 100}, false},
        {{200, -2.5, 100, 100}, true},                                // top above the page
        {{200, 698, 100, 100}, false},                                // bottom 30 points from the canvas foot
        {{200, 699, 100, 100}, true},  {{10, 200, 100, 100}, false},  // centre 60 from the left
        {{9, 200, 100, 100}, true},    {{558, 200, 100, 100}, false}, // centre 64 from the right
        {{559, 200, 100, 100}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CropTooNearEdges(c.image, canvas), c.tooNear) << c.image.x() << "," << c.image.y();
}

TEST(DesignerTemplateWindow, MarginsShowAndReadInInches) {
    EXPECT_EQ(MarginTextFromPoints(36.0), QStringLiteral("0.5 in"));
    EXPECT_EQ(MarginTextFromPoints(72), QStringLiteral("1 in"));
    // Showing a margin takes numbers only, so digits held in a string are refused as an empty
    // value is. An inch is 72 points.
    EXPECT_EQ(MarginTextFromPoints(QStringLiteral("36")), std::nullopt);
    EXPECT_EQ(MarginTextFromPoints(QVariant()), std::nullopt);
    // Reading goes the other way and takes strings only, so a numeric 1.25 is refused. The unit
    // may be left out: 1.25 × 72 = 90 either way.
    const struct {
        QVariant typed;
        std::optional<double> points;
    } cases[] = {
        {QStringLiteral("1.25"), 90.0},     {QStringLiteral("1.25 in"), 90.0},
        {QStringLiteral(""), std::nullopt}, {QStringLiteral("wide"), std::nullopt},
        {QVariant(1.25), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarginPointsFromText(c.typed), c.points) << c.typed.toString().toStdString();
}

TEST(DesignerTemplateWindow, TheToolbarConfigurationReadsLeniently) {
    const QString space = QStringLiteral("NSToolbarSpaceItemIdentifier");
    const QString separator = QStringLiteral("NSToolbarSeparatorItemIdentifier");
    // A configuration with no stored entries gives the default buttons. This differs from a stored
    // empty list, which is a choice to be kept.
    const LayoutToolbarConfiguration none = ReadLayoutToolbarConfiguration({});
    EXPECT_EQ(none.identifiers, LayoutToolbarDefaultIdentifiers());
    EXPECT_EQ(none.identifiers.size(), 12);
    EXPECT_EQ(none.displayMode, 0);
    // Filtering keeps the order of what remains. The second Box goes because a button may appear
    // once, while both spaces stay.
    const struct {
        const char* what;
        QVariantMap stored;
        QStringList identifiers;
        int displayMode;
    } cases[] = {
        {"unknown and repeated buttons go, spaces may repeat",
         {{"identifiers", QStringList{"Box", "Nothing", "Box", space, space, "Line"}}, {"displayMode", 1}},
         {"Box", space, space, "Line"},
         1},
        {"an emptied toolbar stays empty", {{"identifiers", QStringList{}}}, {}, 0},
        {"a display mode out of range is the first",
         {{"identifiers", QStringList{separator}}, {"displayMode", 7}},
         {separator},
         0},
    };
    for (const auto& c : cases) {
        const LayoutToolbarConfiguration read = ReadLayoutToolbarConfiguration(c.stored);
        EXPECT_EQ(read.identifiers, c.identifiers) << c.what;
        EXPECT_EQ(read.displayMode, c.displayMode) << c.what;
    }
    // The display mode 2 and the short button list differ from the defaults, so falling back to
    // them would not pass for a round trip.
    const LayoutToolbarConfiguration mine{{"Preview", "Fields"}, 2, true};
    EXPECT_EQ(ReadLayoutToolbarConfiguration(WriteLayoutToolbarConfiguration(mine)), mine);
    // The defaults have to be a subset of the allowed buttons.
    for (const QString& id : LayoutToolbarDefaultIdentifiers())
        EXPECT_TRUE(LayoutToolbarAllowedIdentifiers().contains(id)) << id.toStdString();
}
