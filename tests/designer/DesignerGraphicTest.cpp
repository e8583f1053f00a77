/*
 * Puts the base graphic through its life in a document: bounds and their undo steps, resizing by
 * knobs, stroke and sides, creation with the mouse, the print entry and the archive. The fixture
 * inserts one graphic into an invoice and clears the undo stack, because changes are recorded by
 * the document's undo manager and the tests count or name the steps. Dragging and creation both
 * follow a begin, change, end order that turns many changes into one step. The tests at the end
 * need no document: they feed damaged archives to the reader and draw a graphic into an image.
 */
#include "designer/SKTDrawDocument.h"
#include "designer/SKTGraphic.h"
#include "designer/SKTRenderingView.h"
#include "platform/PropertyList.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace designer;

namespace {

struct GraphicFixture : ::testing::Test {
    SKTDrawDocument doc{kInvoice};
    GraphicPtr graphic = std::make_shared<SKTGraphic>();
    void SetUp() override {
        doc.insertGraphic(graphic, 0);
        // Leaves the stack empty whatever the insertion recorded, so that a test counts its own
        // steps.
        doc.undoManager().clear();
    }
};

QRectF R(double x, double y, double w, double h) {
    return QRectF(x, y, w, h);
}

// A graphic through the archive and back, as a template stores it.
GraphicPtr RoundTrip(const SKTGraphic& g) {
    // The archiver gives a reference to the graphic, which is then written as the root of the
    // archive.
    GraphicArchiver archiver;
    const QByteArray data = ArchivedData(archiver.ref(&g));
    GraphicUnarchiver unarchiver;
    GraphicPtr read = unarchiver.graphic(unarchiver.reader().readRoot(data));
    // Reading reports trouble through a flag, not an exception. The result is returned either way,
    // so the caller has to test it for null.
    EXPECT_FALSE(unarchiver.failed()) << unarchiver.reader().error().toStdString();
    return read;
}

} // namespace

TEST_F(GraphicFixture, BoundsTakeOnlyRectanglesWithASizeAndADragIsOneUndoStep) {
    graphic->setBounds(R(0, 0, 50, 50));
    // Zero in both directions is refused without a word, and the old bounds stay.
    graphic->setBounds(R(10, 10, 0, 0));
    EXPECT_EQ(graphic->bounds(), R(0, 0, 50, 50));
    graphic->setBounds(R(10, 10, 0, 5)); // a line's zero width is a size
    EXPECT_EQ(graphic->bounds(), R(10, 10, 0, 5));

    graphic->setBounds(R(0, 0, 50, 50));
    doc.undoManager().clear();
    // From here to the matching stop, the changes are collected into one step; without the pair
    // each could be undone on its own.
    graphic->startBoundsManipulation();
    // The last pass already reaches 80 by 20, so the call after the loop sets equal bounds and
    // must not add a step.
    for (int i = 1; i <= 30; ++i)
        graphic->setBounds(R(0, 0, 50 + i, 50 - i));
    graphic->setBounds(R(0, 0, 80, 20));
    graphic->stopBoundsManipulation();
    ASSERT_EQ(doc.undoManager().count(), 1);
    EXPECT_EQ(doc.undoManager().undoText(), QStringLiteral("Change Object Bounds"));
    doc.undoManager().undo();
    // Goes back to the bounds before the drag, not to the 79 by 21 of the pass before the last.
    EXPECT_EQ(graphic->bounds(), R(0, 0, 50, 50));
    doc.undoManager().redo();
    EXPECT_EQ(graphic->bounds(), R(0, 0, 80, 20));

    // The name holds for this one change; the next call without a name gets the usual text again.
    graphic->setBounds(R(5, 5, 20, 20), QStringLiteral("Align Left Edges"));
    EXPECT_EQ(doc.undoManager().undoText(), QStringLiteral("Align Left Edges"));
    graphic->setBounds(R(6, 6, 20, 20));
    EXPECT_EQ(doc.undoManager().undoText(), QStringLiteral("Change Object Bounds"));
    // Two steps back: from (6, 6) to (5, 5), then to the bounds that redo had restored.
    doc.undoManager().undo();
    doc.undoManager().undo();
    EXPECT_EQ(graphic->bounds(), R(0, 0, 80, 20));
}

TEST_F(GraphicFixture, KnobResizingFlipsPastTheOppositeEdgeAndRespectsTheHeightLock) {
    graphic->setBounds(R(10, 10, 40, 30));
    // The left edge moves from 10 to 70, past the right edge at 50, so the new rectangle runs from
    // 50 to 70 and the knob in hand is now the upper right one. A caller must go on with the
    // returned knob.
    EXPECT_EQ(graphic->resizeByMovingKnob(kUpperLeftKnob, QPointF(70, 20)), kUpperRightKnob);
    EXPECT_EQ(graphic->bounds(), R(50, 20, 20, 20));
    graphic->setBounds(R(10, 10, 40, 30));
    graphic->lockoutHeightChanges(true);
    // This knob changes the height alone, so with the lock nothing moves and no flip takes place.
    EXPECT_EQ(graphic->resizeByMovingKnob(kLowerMiddleKnob, QPointF(30, 90)), kLowerMiddleKnob);
    EXPECT_EQ(graphic->bounds(), R(10, 10, 40, 30));
    // Knobs 1 to 3 run along the top, 4 and 5 are the sides and 6 to 8 the bottom. A middle knob
    // keeps its number when flipped along its own edge: 2 stays 2 horizontally, 4 stays 4
    // vertically.
    struct Flip {
        int knob, horizontal, vertical;
    } flips[] = {{1, 3, 6}, {2, 2, 7}, {4, 5, 4}, {6, 8, 1}, {8, 6, 3}};
    for (const Flip& f : flips) {
        EXPECT_EQ(SKTGraphic::FlipKnob(f.knob, true), f.horizontal) << f.knob;
        EXPECT_EQ(SKTGraphic::FlipKnob(f.knob, false), f.vertical) << f.knob;
    }
}

TEST_F(GraphicFixture, LineWidthAndStrokeColourDecideTheStroke) {
    // A negative width is stored as 0 and turns the stroke off.
    graphic->setLineWidth(-1);
    EXPECT_EQ(graphic->lineWidth(), 0);
    EXPECT_FALSE(graphic->drawsStroke());
    // The width is already 0, so going through 1 makes the next call a real change; a width of
    // exactly 0 still strokes.
    graphic->setLineWidth(1);
    graphic->setLineWidth(0);
    EXPECT_TRUE(graphic->drawsStroke());
    EXPECT_EQ(doc.undoManager().undoText(), QStringLiteral("Change Line Width"));
    // An invalid QColor means no colour.
    graphic->setStrokeColor(QColor());
    EXPECT_FALSE(graphic->drawsStroke());
    graphic->setDrawsStroke(true);
    graphic->setStrokeColor(QColor()); // already none: still turns the stroke off
    EXPECT_FALSE(graphic->drawsStroke());
}

TEST_F(GraphicFixture, SidesAreOneClosedRectangleOrRoundCappedSegments) {
    graphic->setBounds(R(10, 10, 40, 20));
    graphic->setFraming(true);
    // With all four sides on, the path is one closed outline, so its corners join.
    EXPECT_TRUE(graphic->sidesClosed());
    EXPECT_EQ(graphic->sidesPath().toFillPolygons().size(), 1);
    graphic->setFraming(false);
    graphic->setLeftSide(true);
    graphic->setBottomSide(true);
    const QPainterPath path = graphic->sidesPath();
    // Each side is a move and a line of its own, so the left and bottom edges are not joined where
    // they meet.
    EXPECT_EQ(path.elementCount(), 4); // two move-line pairs
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    EXPECT_TRUE(path.elementAt(2).isMoveTo());

    // Drawn: the left and bottom edges are black, the top edge is not.
    QImage image(80, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block, so drawing has ended before the pixels are read.
        QPainter p(&image);
        graphic->drawInView(DrawContext{&p, 1.0, nullptr, nullptr}, false);
    }
    // The rectangle spans 10 to 50 across and 10 to 30 down: x = 10 is its left edge, y = 30 its
    // bottom and y = 10 its top.
    EXPECT_EQ(image.pixelColor(10, 20), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::white));
}

TEST_F(GraphicFixture, KnobsAreSixPointSquaresThatShrinkWithTheZoom) {
    graphic->setBounds(R(10, 10, 40, 20));
    // The square is centred on the corner and reaches from 7 to 13, so (12, 12) still hits it.
    EXPECT_EQ(graphic->knobUnderPoint(QPointF(12, 12)), kUpperLeftKnob);
    EXPECT_EQ(graphic->knobUnderPoint(QPointF(50, 30)), kLowerRightKnob);
    EXPECT_EQ(graphic->knobUnderPoint(QPointF(30, 20)), kNoKnob);
    const std::vector<QRectF> squares = graphic->handleRects(2.0);
    ASSERT_EQ(squares.size(), 8u);
    // At zoom 2 the side is 6 / 2 = 3, centred on (10, 10), so it starts at 10 - 1.5 and looks the
    // same size on screen.
    EXPECT_EQ(squares[0], R(8.5, 8.5, 3, 3));
    bool handled = false;
    EXPECT_EQ(graphic->cursorAtPoint(QPointF(12, 12), {}, &handled), KnobCursor::TopLeft);
    EXPECT_TRUE(handled);
    // The flag tells a plain arrow over the body, where no knob was hit, from a cursor that a knob
    // chose.
    EXPECT_EQ(graphic->cursorAtPoint(QPointF(30, 20), {}, &handled), KnobCursor::Arrow);
    EXPECT_FALSE(handled);
}

TEST_F(GraphicFixture, CreationSnapsToTheGridAndAClickKeepsItsStartingSize) {
    // With a spacing of 18, x = 25 goes to 18 and y = 40 to 36; the size starts at 10 by 10.
    graphic->beginCreation(QPointF(25, 40), true, 18);
    EXPECT_EQ(graphic->bounds(), R(18, 36, 10, 10));
    // True although nothing was dragged, so a mere click leaves a usable graphic.
    EXPECT_TRUE(graphic->endCreation());
    EXPECT_EQ(graphic->bounds(), R(18, 36, 10, 10));

    auto shape = std::make_shared<SKTGraphic>();
    doc.insertGraphic(shape, 0);
    doc.undoManager().clear();
    shape->beginCreation(QPointF(0, 0), false, 0);
    // The knob goes in and comes back on each move, because a drag past the start flips it.
    int knob = kLowerRightKnob;
    knob = shape->continueCreation(knob, QPointF(40, 30), false, 0, false);
    // Width 60 and height 20 become 60 by 60: the longer side is taken for both.
    knob = shape->continueCreation(knob, QPointF(60, 20), false, 0, true); // Shift: a square
    EXPECT_TRUE(shape->endCreation());
    EXPECT_EQ(shape->bounds(), R(0, 0, 60, 60));
    EXPECT_EQ(doc.undoManager().count(), 1);
}

TEST_F(GraphicFixture, ThePrintEntryHoldsTheFormsTheMainProgramReads) {
    graphic->setBounds(R(36, 72.5, 100, 20));
    graphic->setFieldNumber(12);
    const QVariantMap entry = graphic->getPrintDict();
    // Coordinates are written as text with two decimals, so 72.5 becomes 72.50.
    EXPECT_EQ(entry.value("Origin").toString(), QStringLiteral("36.00,72.50"));
    EXPECT_EQ(entry.value("Size").toString(), QStringLiteral("100.00,20.00"));
    // The key is left out when no fill is drawn; a reader has to test for it.
    EXPECT_FALSE(entry.contains("FillColor"));
    EXPECT_EQ(entry.value("StrokeColor").value<QColor>(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(entry.value("LineWidth").toDouble(), 1.0);
    EXPECT_EQ(entry.value("FieldID").toLongLong(), 12);
    // A copy does not take over the field number, so two graphics do not end up as the same field.
    EXPECT_EQ(graphic->copy()->fieldNumber(), kNoFieldNumber);
    // A graphic that was given no number still writes the key, as 55555.
    EXPECT_EQ(std::make_shared<SKTGraphic>()->getPrintDict().value("FieldID").toLongLong(), 55555);
}

TEST_F(GraphicFixture, TheArchiveKeepsEveryStoredFieldAndAWidthAboveZeroStrokes) {
    graphic->setBounds(R(12, 24, 48, 16));
    graphic->setFillColor(QColor(255, 0, 0));
    graphic->setDrawsFill(true);
    graphic->setLineWidth(2.5);
    graphic->setLeftSide(true);
    graphic->setBottomSide(true);
    graphic->setFieldNumber(87);
    const GraphicPtr read = RoundTrip(*graphic);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bounds(), graphic->bounds());
    EXPECT_TRUE(read->drawsFill());
    // Compares the packed 8-bit colour values and leaves alpha out of the check.
    EXPECT_EQ(read->fillColor().rgb(), QColor(255, 0, 0).rgb());
    EXPECT_DOUBLE_EQ(read->lineWidth(), 2.5);
    EXPECT_TRUE(read->drawsStroke());
    EXPECT_TRUE(read->leftSide());
    // The top side was left off, so this shows that the sides are stored separately.
    EXPECT_FALSE(read->topSide());
    EXPECT_TRUE(read->bottomSide());
    EXPECT_EQ(read->fieldNumber(), 87);
    // A graphic just read belongs to no document until it is inserted into one.
    EXPECT_EQ(read->document(), nullptr);
}

TEST(DesignerArchive, DamagedGraphicArchivesAreRefused) {
    // A class of no graphic, and an owning key that leads back to the graphic being read.
    auto evil = std::make_shared<ArchiveObject>();
    evil->classes = QStringList{"NSWindow", "NSObject"};
    GraphicUnarchiver unknown;
    EXPECT_FALSE(unknown.graphic(unknown.reader().readRoot(ArchivedData(ArchiveValue(evil)))));

    auto loop = std::make_shared<ArchiveObject>();
    loop->classes = QStringList{"SKTGraphic", "NSObject"};
    // The bounds are valid, so the cycle is the one thing left to refuse.
    loop->values.insert("Bounds", QStringLiteral("{{1, 2}, {3, 4}}"));
    // The fill colour leads back to the graphic itself; a reader that followed it without keeping
    // track would not come to an end.
    loop->objects.insert("FillColor", ArchiveValue(loop));
    GraphicUnarchiver cyclic;
    EXPECT_FALSE(cyclic.graphic(cyclic.reader().readRoot(ArchivedData(ArchiveValue(loop)))));
    EXPECT_TRUE(cyclic.failed());
    // The object holds a shared pointer to itself, so it would not be freed unless the link is
    // cut.
    loop->objects.clear(); // the test's own cycle

    // A missing height, a coordinate that is not a number, one that is far too large, and no text.
    for (const char* bad : {"{{1, 2}, {3}}", "{{nan, 2}, {3, 4}}", "{{1e9, 2}, {3, 4}}", ""})
        EXPECT_FALSE(RectFromText(QString::fromLatin1(bad))) << bad;
}

TEST(DesignerRendering, TheRendererDrawsBackToFrontOnWhite) {
    auto back = std::make_shared<SKTGraphic>();
    back->setBounds(QRectF(10, 10, 40, 40));
    back->setFraming(true);
    back->setLineWidth(4);
    // The view is 60 by 60 and the image has the same size, so one point is one pixel.
    SKTRenderingView view(QRectF(0, 0, 60, 60), {back});
    const QImage image = view.render();
    EXPECT_EQ(image.size(), QSize(60, 60));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    // A stroke 4 wide around x = 10 covers 8 to 12, so this pixel lies wholly inside it; black()
    // is the colour's black part, 255 at most.
    EXPECT_EQ(image.pixelColor(10, 30).black(), 255);
}
