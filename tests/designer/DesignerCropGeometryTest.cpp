// The picture crop's geometry without a window: where the crop view goes, the parts a point hits, drag
// steps and the pixels a crop keeps.

#include "designer/CropGeometry.h"

#include <gtest/gtest.h>

using namespace designer;

TEST(DesignerCropGeometry, TheViewSurroundsThePictureAndWidensForSmallOnes) {
    const CropViewPlacement wide = PlaceCropView(QRectF(100, 200, 300, 150));
    EXPECT_FALSE(wide.smallImage);
    // The margin is 4 points on three sides and 44 past the bottom edge: 300 + 8 is 308, 150 + 48
    // is 198, and 196 + 198 - 44 is 350, the picture's bottom.
    EXPECT_EQ(wide.frame, QRectF(96, 196, 308, 198));
    EXPECT_EQ(wide.imageRect, QRectF(4, 44, 300, 150));
    // The first crop leaves out a tenth of the picture on each side, here 30 points across and 15
    // down.
    EXPECT_EQ(InitialCropRect(wide.imageRect), QRectF(34, 59, 240, 120));
    // A 100-point picture: 148 wide about its middle, 8 points higher.
    const CropViewPlacement small = PlaceCropView(QRectF(100, 200, 100, 50));
    EXPECT_TRUE(small.smallImage);
    // The frame starts at 150 - 74 = 76 to keep the picture's middle, and the extra 8 points on
    // top make the height 50 + 48 + 8 = 106.
    EXPECT_EQ(small.frame, QRectF(76, 188, 148, 106));
    EXPECT_EQ(small.frame.center().x(), 150);
    EXPECT_EQ(small.imageRect, QRectF(24, 44, 100, 50));
}

TEST(DesignerCropGeometry, PointsHitCornersEdgesAndTheInside) {
    // y grows upwards here, so the "lower" parts lie at y 10. A point 4.5 from an edge still hits
    // and one 5 away misses; near a corner the corner wins over the two edges that meet there.
    const QRectF crop(10, 10, 100, 50); // right 110, top 60
    const struct {
        QPointF at;
        int part;
    } cases[] = {
        {{10, 10}, kCropLowerLeft}, {{14, 14.5}, kCropLowerLeft},  {{10, 35}, kCropLeft},
        {{6, 60}, kCropUpperLeft},  {{60, 64.5}, kCropUpper},      {{110, 60}, kCropUpperRight},
        {{114.5, 35}, kCropRight},  {{110, 5.5}, kCropLowerRight}, {{60, 10}, kCropLower},
        {{60, 35}, kCropInside},    {{60, 65}, kCropNone},         {{5, 35}, kCropNone},
        {{10, 65}, kCropNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BorderPartForPoint(crop, c.at), c.part) << c.at.x() << "," << c.at.y();
    // Opposite corners share a diagonal, which is why the lower left gets the top-right cursor.
    EXPECT_EQ(CursorForCropPart(kCropLowerLeft), KnobCursor::TopRight);
    EXPECT_EQ(CursorForCropPart(kCropLowerRight), KnobCursor::TopLeft);
    EXPECT_EQ(CursorForCropPart(kCropLower), KnobCursor::UpDown);
    EXPECT_EQ(CursorForCropPart(kCropInside), KnobCursor::OpenHand);
}

TEST(DesignerCropGeometry, DragsStayInsideThePictureAndShortOfTheOppositeEdge) {
    const QRectF image(0, 0, 200, 100);
    // The crop runs from 20 to 180 across and from 10 to 90 up. Moves keep its size, so x stops at
    // 200 - 160 = 40; a dragged edge stops at the picture or 2 points short of the opposite edge,
    // as in 180 - 2 = 178.
    const QRectF crop(20, 10, 160, 80);
    const struct {
        const char* what;
        int part;
        QPointF from, to;
        QRectF result;
    } cases[] = {
        {"a move", kCropInside, {100, 50}, {110, 45}, {30, 5, 160, 80}},
        {"a move past the right edge", kCropInside, {100, 50}, {300, 50}, {40, 10, 160, 80}},
        {"a move past the bottom", kCropInside, {100, 50}, {100, -90}, {20, 0, 160, 80}},
        {"the left edge past the right", kCropLeft, {20, 50}, {400, 50}, {178, 10, 2, 80}},
        {"the left edge past the picture", kCropLeft, {20, 50}, {-30, 50}, {0, 10, 180, 80}},
        {"the right edge past the left", kCropRight, {180, 50}, {-50, 50}, {20, 10, 2, 80}},
        {"the right edge past the picture", kCropRight, {180, 50}, {260, 50}, {20, 10, 180, 80}},
        {"the lower edge past the upper", kCropLower, {100, 10}, {100, 150}, {20, 88, 160, 2}},
        {"the upper edge past the picture", kCropUpper, {100, 90}, {100, 150}, {20, 10, 160, 90}},
        {"the upper-left corner", kCropUpperLeft, {20, 90}, {30, 70}, {30, 10, 150, 60}},
        {"the lower-right corner", kCropLowerRight, {180, 10}, {170, 30}, {20, 30, 150, 60}},
    };
    // The target point is passed before the starting point. Every case starts from the same crop,
    // so none depends on another.
    for (const auto& c : cases)
        EXPECT_EQ(DragCropRect(c.part, crop, image, c.to, c.from), c.result) << c.what;
}

TEST(DesignerCropGeometry, CornerMarksAndThePixelsKept) {
    // Both sides must be longer than 36 points.
    EXPECT_TRUE(CropDrawsCornerMarks({0, 0, 37, 37}));
    EXPECT_FALSE(CropDrawsCornerMarks({0, 0, 36, 100}));
    EXPECT_FALSE(CropDrawsCornerMarks({0, 0, 100, 36}));
    // A picture of 400 x 200 pixels in bounds of 200 x 100 points: two pixels a point.
    EXPECT_EQ(CroppedPixelRect({20, 10, 160, 80}, {400, 200}, {200, 100}), QRect(40, 20, 320, 160));
    // The result is in whole pixels: 0.2 becomes 0 and 10.3 becomes 10, while a crop only 0.2 wide
    // keeps no pixel at all.
    EXPECT_EQ(CroppedPixelRect({0.2, 0, 10.3, 5}, {200, 100}, {200, 100}), QRect(0, 0, 10, 5));
    EXPECT_TRUE(CroppedPixelRect({0, 0, 0.2, 5}, {200, 100}, {200, 100}).isEmpty());
    EXPECT_TRUE(CroppedPixelRect({}, {200, 100}, {200, 100}).isEmpty());
}
