/*
 * Checks the geometry and ordering rules behind the drawing canvas, calling free functions on
 * small rectangles instead of driving a view. The tests go from unit texts and guides to snapping
 * while dragging, hit testing, and then arranging, pasting and undo on a real document. Positions
 * are in points, y grows downward, and index 0 in a list of graphics is the front. Several tests
 * reuse graphics that an earlier step has already moved, so their steps depend on order.
 */
#include "designer/CanvasArrange.h"
#include "designer/CanvasRules.h"
#include "designer/Group.h"
#include "designer/PrintedField.h"
#include "designer/SKTShapes.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

std::shared_ptr<SKTRectangle> Box(double x, double y, double w, double h) {
    auto g = std::make_shared<SKTRectangle>();
    g->setBounds(QRectF(x, y, w, h));
    return g;
}

const auto kNoneSelected = [](const SKTGraphic&) { return false; };

} // namespace

TEST(DesignerCanvasUnits, LengthsReadInEachUnit) {
    // An inch is 72 points. Multiples of 4.5 points read as sixteenths, so 76.5 is 1 1/16 in,
    // while 73 / 72 falls back to decimals, 1.014. Zero inches shows no number at all. In picas,
    // 18 points are one pica of 12 and 6 more, and the two trailing spaces are part of the text.
    struct Case {
        double points;
        bool showPoints;
        int units;
        const char* text;
    } cases[] = {
        {18, false, 0, "1/4 in"},      {18, true, 0, "1/4 in (18.0 pt)"}, {72, false, 0, "1 in"},
        {76.5, false, 0, "1 1/16 in"}, {73, false, 0, "1.014 in"},        {0, false, 0, "in"},
        {0, true, 0, "in (0.0 pt)"},   {4.5, false, 0, "1/16 in"},        {67.5, false, 0, "15/16 in"},
        {144, false, 0, "2 in"},       {10, false, 0, "0.139 in"},        {18, false, 3, "1p6  "},
        {18, false, 1, "18.0 pt"},     {72, false, 2, "2.54 cm"},         {18, false, 7, "--"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitStringFromPoints(c.points, c.showPoints, c.units), c.text)
            << c.points << " " << c.units;

    // These eighths of an inch keep their exact decimals, while 36.5 / 72 = 0.5069 is rounded to
    // two.
    for (const auto& [points, text] : {std::pair{9.0, "0.125 in"}, std::pair{18.0, "0.25 in"},
                                       std::pair{27.0, "0.375 in"}, std::pair{36.5, "0.51 in"}})
        EXPECT_EQ(FWFmtStringForVal(points), text) << points;
    EXPECT_EQ(MeasureText(18, 36, 0), " W: 0.25 in\n H: 0.50 in");
    EXPECT_EQ(MeasureText(18, 36, 1), " W: 18.0 pt\n H: 36.0 pt");
}

TEST(DesignerCanvasUnits, LabelsScaleWithTheZoomAndTheSliderFollowsTheUnits) {
    const ValueLabelGeometry half = ValueLabelSize(QSizeF(60, 16), 2.0);
    EXPECT_EQ(half.view, QSizeF(30, 8));
    EXPECT_EQ(half.text, QSizeF(30, 8));
    // At zoom 1 the taller label's view is 2 narrower than the size passed in and its text 2
    // shorter; the label above is just divided by the zoom.
    const ValueLabelGeometry tall = ValueLabelSize(QSizeF(60, 30), 1.0);
    EXPECT_EQ(tall.view, QSizeF(58, 30));
    EXPECT_EQ(tall.text, QSizeF(60, 28));

    // In points, a centimetre is 72 / 2.54 = 28.3465, so the range runs from 0.2 to 1.2 cm, and 11
    // marks put one at each tenth.
    const std::optional<SliderRange> cm = SliderRangeForUnits(2);
    ASSERT_TRUE(cm);
    EXPECT_DOUBLE_EQ(cm->minimum, 5.6693);
    EXPECT_DOUBLE_EQ(cm->maximum, 34.016);
    EXPECT_EQ(cm->tickMarks, 11);
    EXPECT_EQ(SliderRangeForUnits(0)->tickMarks, 8);
    EXPECT_FALSE(SliderRangeForUnits(4));
    EXPECT_EQ(SliderLabelWidth(3), 42);
    EXPECT_EQ(SliderLabelWidth(0), 56);
}

TEST(DesignerCanvasGuides, SnapFindAndKeepGuides) {
    // The flag is true for a vertical guide, whose location is an x; otherwise the location is a
    // y.
    const std::vector<FWGuide> guides{{false, 100}, {true, 50}};
    const auto snapped = [&](QPointF p, bool* y) {
        *y = false;
        // Braced initialisers are evaluated left to right, so p is copied into the pair after the
        // call has moved it.
        return std::pair{SnapXToGuideForPoint(guides, p, y), p};
    };
    bool y = false;
    EXPECT_FALSE(snapped({53, 103}, &y).first); // exactly 3 points away: no snap
    EXPECT_FALSE(y);
    // Both distances are 2.99, just under the limit. The return value reports the x snap, and the
    // y snap comes back through the pointer.
    const auto [x, p] = snapped({52.99, 97.01}, &y);
    EXPECT_TRUE(x);
    EXPECT_TRUE(y);
    EXPECT_EQ(p, QPointF(50, 100));

    const QRectF canvas(0, 0, 672, 828);
    // The result is an index into guides, so a hit on the first guide is 0 and must not be
    // confused with no hit. The last point below lies on a guide's line but outside the canvas, so
    // it finds nothing.
    EXPECT_EQ(GuideUnderPoint(guides, {300, 101}, canvas), 0u); // one point away is on the guide
    EXPECT_EQ(GuideUnderPoint(guides, {49, 300}, canvas), 1u);
    EXPECT_FALSE(GuideUnderPoint(guides, {300, 101.5}, canvas));
    EXPECT_FALSE(GuideUnderPoint(guides, {-5, 100}, canvas));

    // Both page edges count as on the page. Horizontal guides are held against the height,
    // vertical ones against the width.
    const QSizeF page(612, 792);
    for (const auto& [guide, stays] :
         {std::pair{FWGuide{false, -0.5}, false}, std::pair{FWGuide{false, 0}, true},
          std::pair{FWGuide{false, 792}, true}, std::pair{FWGuide{false, 793}, false},
          std::pair{FWGuide{true, 612}, true}, std::pair{FWGuide{true, 613}, false}})
        EXPECT_EQ(GuideStaysOnPage(guide, page), stays) << guide.location;
}

TEST(DesignerCanvasGuides, SmartGuidesComeFromOtherUnselectedGraphicsOnly) {
    auto moved = Box(0, 0, 40, 20);
    auto other = Box(100.5, 201, 80, 30); // its left and top match the rectangle below
    // Lies exactly on the rectangle being tested, so it would match if the selection did not
    // exclude it.
    auto selected = Box(100, 200, 40, 20);
    auto group = std::make_shared<Group>(std::vector<GraphicPtr>{moved});
    const std::vector<GraphicPtr> page{other, selected, moved};
    const QRectF at(100, 200, 40, 20);
    const auto isSelected = [&](const SKTGraphic& g) { return &g == selected.get(); };

    // Like edges are compared with like: the other graphic's centre, x = 140.5, is half a point
    // from the right edge at 140, yet gives no third match. Edge 1 is the left and 8 the top.
    const std::vector<EdgeMatch> matches = GraphicsAlignedWith(page, moved.get(), at, isSelected);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].edge, 1);
    EXPECT_EQ(matches[1].edge, 8);
    // Lines are drawn at the other graphic's coordinate, not the moved one's. The vertical one
    // runs from 200 - 14 = 186 to 231 + 14 = 245, a height of 59.
    const SmartGuides lines = SmartGuidesFor(matches, at);
    ASSERT_EQ(lines.paths.size(), 2u);
    EXPECT_EQ(*lines.snapPosition(1), 100.5);
    EXPECT_EQ(*lines.snapPosition(8), 201);
    // The vertical line reaches 14 points past both graphics.
    EXPECT_EQ(lines.paths.at(1).boundingRect(), QRectF(100.5, 186, 0, 59));

    // The moved graphic's own composite (its parts) gives none.
    const std::vector<GraphicPtr> own{group};
    moved->setParent(nullptr);
    std::vector<GraphicPtr> members{Box(100, 200, 10, 10)};
    // This member's left and top equal those of the rectangle, so the parent link is what keeps it
    // from matching.
    members[0]->setParent(moved.get());
    EXPECT_TRUE(GraphicsAlignedWith(members, moved.get(), at, kNoneSelected).empty());
}

TEST(DesignerCanvasTracking, MovesSnapToTheGridAndShiftLocksAnAxis) {
    // The selection's rectangle starts at (10, 10); the press was at (15, 15).
    const QPointF offset(5, 5);
    // Snapping applies to the selection's corner, not to the pointer, hence the offset added and
    // taken off again. 30 / 18 = 1.67 rounds to 2 and gives 36; 25 / 18 = 1.39 rounds to 1 and
    // gives 18.
    MoveSnap grid{nullptr, 18, QSizeF(20, 20), {}};
    EXPECT_EQ(SnapMovePoint(QPointF(30, 33) + offset, offset, grid, nullptr) - offset, QPointF(36, 36));
    EXPECT_EQ(SnapMovePoint(QPointF(25, 25) + offset, offset, grid, nullptr) - offset, QPointF(18, 18));
    // A guide wins over the grid on its axis.
    const std::vector<FWGuide> guides{{true, 31}};
    grid.guides = &guides;
    EXPECT_EQ(SnapMovePoint(QPointF(30, 33) + offset, offset, grid, nullptr) - offset, QPointF(31, 36));
    // Without the grid a smart guide pulls the right edge onto x = 52.
    MoveSnap smart{nullptr, 0, QSizeF(20, 20), [](const QRectF& r) {
                       // Its right edge is at 40 + 12 = 52, and the dragged rectangle's at 30 + 20
                       // = 50, so the selection shifts by 2 to x = 32. Key 4 below is the right
                       // edge.
                       auto other = Box(40, 100, 12, 10);
                       return SmartGuidesFor(GraphicsAlignedWith({other}, nullptr, r, kNoneSelected), r);
                   }};
    SmartGuides shown;
    EXPECT_EQ(SnapMovePoint(QPointF(30, 60) + offset, offset, smart, &shown) - offset, QPointF(32, 60));
    EXPECT_TRUE(shown.paths.contains(4));

    // The first step picks the axis: (5, 1) is mainly horizontal, and the tie (1, 1) goes to
    // vertical.
    for (const auto& [step, horizontal] : {std::pair{QPointF(5, 1), true}, std::pair{QPointF(1, 1), false}}) {
        AxisLock lock;
        const QPointF last(100, 100);
        const QPointF first = lock.apply(last + step, last, true);
        EXPECT_EQ(first, horizontal ? QPointF(105, 100) : QPointF(100, 101));
        // The axis stays as first chosen, although this move is larger in y. Passing false for the
        // last argument frees both axes and resets the lock.
        EXPECT_EQ(lock.apply(QPointF(110, 130), first, true),
                  horizontal ? QPointF(110, 100) : QPointF(100, 130));
        EXPECT_EQ(lock.apply(QPointF(110, 130), first, false), QPointF(110, 130));
        EXPECT_FALSE(lock.horizontal);
    }

    // Option on the lower right of (0, 0, 100, 50) dragged to (120, 60) sends the upper left to (-20, -10).
    EXPECT_EQ(MirroredKnobPoint(QRectF(0, 0, 100, 50), kLowerRightKnob, {120, 60}), QPointF(-20, -10));
    // A middle knob mirrors just its own axis: y goes from 60 to 50 - 60 = -10, and x stays at the
    // pointer's 70.
    EXPECT_EQ(MirroredKnobPoint(QRectF(0, 0, 100, 50), kLowerMiddleKnob, {70, 60}), QPointF(70, -10));
    EXPECT_EQ(kOppositeKnobs[kLowerRightKnob], kUpperLeftKnob);

    // A resize's smart guide on the centre lands the centre on it.
    SmartGuides centre;
    // Key 2 is the horizontal centre. The left edge stays put, so moving the centre from 55 to 60
    // takes twice that at the right edge, 110 + 10 = 120.
    centre.paths[2].moveTo(60, 0);
    centre.paths[2].lineTo(60, 10);
    EXPECT_EQ(ApplySmartResizeSnap({110, 40}, kMiddleRightKnob, QRectF(0, 0, 110, 40), centre, false, false),
              QPointF(120, 40));
}

TEST(DesignerCanvasHits, FrontMostVisibleGraphicsAnswer) {
    auto front = Box(0, 0, 50, 50), back = Box(20, 20, 50, 50);
    const std::vector<GraphicPtr> page{front, back};
    // This point is inside both boxes, so the order of the list decides; (60, 60) is inside the
    // back one alone.
    EXPECT_EQ(GraphicUnderPoint(page, {30, 30}, kNoneSelected), front.get());
    EXPECT_EQ(GraphicUnderPoint(page, {60, 60}, kNoneSelected), back.get());
    EXPECT_EQ(GraphicUnderPoint(page, {30, 30}, kNoneSelected, false), nullptr);
    EXPECT_EQ(GraphicUnderPoint(page, {200, 200}, kNoneSelected), nullptr);
    EXPECT_EQ(TrackableGraphicUnderPoint(page, {30, 30}, kNoneSelected), front.get());
    EXPECT_EQ(GraphicsIntersectingRect(page, QRectF(65, 65, 10, 10)), std::vector<SKTGraphic*>{back.get()});

    // Despite the name, edges may differ a little: here left and top are each 2 off and still
    // match, while 3 off in the next check does not.
    EXPECT_TRUE(SomeGraphicExactlyMatchesRect(page, QRectF(2, -2, 48, 52)));
    EXPECT_FALSE(SomeGraphicExactlyMatchesRect(page, QRectF(3, 0, 50, 50)));
}

TEST(DesignerCanvasArrange, DistributeAlignAndStack) {
    SKTDrawDocument doc(kInvoice);
    auto a = Box(0, 0, 10, 10), b = Box(15, 5, 10, 10), c = Box(50, 0, 10, 10);
    // Each insertion at index 0 pushes the earlier ones back, so the order from the front is a, b,
    // c.
    for (const auto& g : {c, b, a})
        doc.insertGraphic(g, 0);
    // The outer two stay and the gaps are evened out, whatever order the graphics are passed in:
    // between 10 and 50 there are 40 points, b takes 10, and the remaining 30 make two gaps of 15,
    // so b starts at 25.
    DistributeGraphics({c.get(), a.get(), b.get()}, true, QRectF(0, 0, 672, 828));
    EXPECT_EQ(a->bounds().x(), 0);
    EXPECT_EQ(b->bounds().x(), 25);
    EXPECT_EQ(c->bounds().x(), 50);
    // Overlapping ones line up edge to edge.
    EXPECT_EQ(DistributedRects({QRectF(0, 0, 10, 10), QRectF(5, 0, 10, 10), QRectF(8, 0, 10, 10)}, true),
              (std::vector<QRectF>{QRectF(0, 0, 10, 10), QRectF(10, 0, 10, 10), QRectF(20, 0, 10, 10)}));

    // The graphic selected first is the reference, whichever is in front.
    AlignGraphics({c.get(), a.get()}, Alignment::TopEdges);
    EXPECT_EQ(a->bounds().y(), 0);
    AlignGraphics({b.get(), a.get()}, Alignment::TopEdges);
    EXPECT_EQ(a->bounds().y(), 5);
    AlignGraphics({a.get(), c.get()}, Alignment::RightEdges);
    EXPECT_EQ(c->bounds().right(), 10);

    // Sending two to the back keeps their order there.
    ASSERT_EQ(doc.indexOfGraphic(a.get()), 0);
    // The selection is passed as b, a but goes back in document order, a before b.
    SendToBack(doc, OrderedSelection(doc, {b.get(), a.get()}));
    EXPECT_EQ(doc.indexOfGraphic(c.get()), 0);
    EXPECT_EQ(doc.indexOfGraphic(a.get()), 1);
    EXPECT_EQ(doc.indexOfGraphic(b.get()), 2);
    // Both are already the rearmost, so there is nothing to send back, while c is still in front
    // of them.
    EXPECT_FALSE(CanSendToBack(doc, OrderedSelection(doc, {a.get(), b.get()})));
    EXPECT_TRUE(CanBringToFront(doc, OrderedSelection(doc, {a.get(), b.get()})));
    BringToFront(doc, OrderedSelection(doc, {b.get(), a.get()}));
    EXPECT_EQ(doc.indexOfGraphic(a.get()), 0);
    EXPECT_EQ(doc.indexOfGraphic(b.get()), 1);

    // Each edge is rounded to the grid by itself, so the size can change: 10 and 30 go to 18 and
    // 36, 26 and 46 go to 18 and 54.
    EXPECT_EQ(GridRect(QRectF(10, 26, 20, 20), 18), QRectF(18, 18, 18, 36));
}

TEST(DesignerCanvasArrange, UndoGroupsNameOneStepAndLeaveNoneWhenNothingChanged) {
    SKTDrawDocument doc(kInvoice);
    auto a = Box(0, 0, 10, 10), b = Box(40, 40, 10, 10);
    doc.insertGraphic(b, 0);
    doc.insertGraphic(a, 0);
    // The two insertions may already have filled the history, so later counts are compared with
    // this one.
    const int before = doc.undoManager().count();
    {
        // The step is complete when this object goes out of scope, so the count has to be read
        // after the block.
        UndoGroup step(doc, "Align Left Edges");
        AlignGraphics({a.get(), b.get()}, Alignment::LeftEdges);
    }
    ASSERT_EQ(doc.undoManager().count(), before + 1);
    EXPECT_EQ(doc.undoManager().undoText(), "Align Left Edges");
    { UndoGroup nothing(doc, "Nudge"); }
    EXPECT_EQ(doc.undoManager().count(), before + 1);
    EXPECT_EQ(doc.undoManager().undoText(), "Align Left Edges");
    doc.undoManager().undo();
    EXPECT_EQ(b->bounds().x(), 40);
}

TEST(DesignerCanvasArrange, PastesStepOffCopiesAndRefuseBrokenArchives) {
    // With a grid of 18 the paste offset is the grid itself; with a grid of 3 it is 5.
    for (const auto& [grid, step] : {std::pair{18.0, 18.0}, std::pair{3.0, 5.0}}) {
        SKTDrawDocument doc(kInvoice);
        auto box = Box(100, 100, 40, 30);
        doc.insertGraphic(box, 0);
        const QByteArray data = DataForCopying({box.get()});
        ASSERT_FALSE(data.isEmpty());
        const std::vector<GraphicPtr> first = PasteGraphics(doc, GraphicsFromPasteData(data), grid);
        // The bytes and the grid are the same as for the first paste; the document now holds the
        // first copy, and this one lands a further step away.
        const std::vector<GraphicPtr> second = PasteGraphics(doc, GraphicsFromPasteData(data), grid);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(first[0]->bounds().topLeft(), QPointF(100 + step, 100 + step));
        EXPECT_EQ(second[0]->bounds().topLeft(), QPointF(100 + 2 * step, 100 + 2 * step));
        EXPECT_EQ(doc.graphics().size(), 3u);
    }
    // Unreadable data gives an empty list, so callers have nothing to paste rather than an error
    // to handle.
    EXPECT_TRUE(GraphicsFromPasteData("bplist00 broken").empty());
    EXPECT_TRUE(GraphicsFromPasteData(QByteArray(kMaxPastedBytes + 1, 'x')).empty());

    // A group's members come along with it.
    SKTDrawDocument doc(kInvoice);
    auto m1 = Box(0, 0, 10, 10), m2 = Box(20, 0, 10, 10);
    doc.insertGraphic(m1, 0);
    doc.insertGraphic(m2, 0);
    auto group = std::make_shared<Group>(std::vector<GraphicPtr>{m1, m2});
    doc.insertGraphic(group, 0);
    SKTDrawDocument other(kInvoice);
    const std::vector<GraphicPtr> pasted =
        PasteGraphics(other, GraphicsFromPasteData(DataForCopying({group.get()})), 18);
    // Just the group was copied, yet its two members arrive as graphics of their own, which makes
    // three.
    ASSERT_EQ(pasted.size(), 3u);
    const auto* copy = dynamic_cast<Group*>(other.graphics().front().get());
    ASSERT_NE(copy, nullptr);
    // The members must be the pasted copies: pointers to the first document's graphics would not
    // be found in this one.
    for (const GraphicPtr& m : copy->members())
        EXPECT_GE(other.indexOfGraphic(m.get()), 0);
}

TEST(DesignerCanvasArrange, GraphicsComeBackIntoASmallerPage) {
    SKTDrawDocument doc(kInvoice);
    auto inside = Box(10, 10, 20, 20), outside = Box(700, 100, 20, 20);
    doc.insertGraphic(inside, 0);
    doc.insertGraphic(outside, 0);
    // Makes sure there is history to lose, so that the count of 0 below shows it was cleared.
    ASSERT_GT(doc.undoManager().count(), 0);
    EXPECT_TRUE(MoveGraphicsIntoView(doc, QSizeF(900, 828), QSizeF(672, 828)));
    // The box lay wholly beyond the new width of 672. It is placed 40 points inside the right
    // edge, so its 20 points of width are fully visible.
    EXPECT_EQ(outside->bounds().x(), 672 - 40);
    EXPECT_EQ(inside->bounds(), QRectF(10, 10, 20, 20));
    EXPECT_EQ(doc.undoManager().count(), 0);
    // Nothing to move: the history stays.
    inside->moveBy(QPointF(1, 0));
    EXPECT_FALSE(MoveGraphicsIntoView(doc, QSizeF(672, 828), QSizeF(672, 828)));
    EXPECT_EQ(doc.undoManager().count(), 1);
}
