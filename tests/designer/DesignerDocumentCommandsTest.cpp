// The document's named format changes, the stamp and label commands with their undo, and the pictures of
// graphics.

#include "designer/DocumentCommands.h"
#include "designer/SKTShapes.h"
#include "designer/SKTTextArea.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

// A document with one box, one line and one text area. Each goes in at index 0, so the document
// lists them in reverse, text first, while all() keeps the order of the members. The raw pointers
// from all() are borrowed and last as long as the page holds the graphics.
struct Page {
    SKTDrawDocument doc{1};
    std::shared_ptr<SKTRectangle> box = std::make_shared<SKTRectangle>();
    std::shared_ptr<SKTLine> line = std::make_shared<SKTLine>();
    std::shared_ptr<SKTTextArea> text = std::make_shared<SKTTextArea>();
    Page() {
        box->setBounds({10, 10, 100, 50});
        line->setBounds({10, 100, 100, 0});
        text->setBounds({10, 200, 100, 30});
        for (const GraphicPtr& g : std::vector<GraphicPtr>{box, line, text})
            doc.insertGraphic(g, 0);
    }
    std::vector<SKTGraphic*> all() const { return {box.get(), line.get(), text.get()}; }
};

} // namespace

TEST(DesignerDocumentCommands, FormatChangesReachOnlyTheGraphicsTheyAdmit) {
    Page p;
    const QColor red(Qt::red);
    // The result is true although two of the three graphics ignore the change: it tells that the
    // name is known, not that every graphic took the value.
    EXPECT_TRUE(PerformFormatChange(p.all(), "textColorChanged:", red));
    EXPECT_EQ(p.text->getTextColor(), red);
    EXPECT_NE(p.box->strokeColor(), red);
    EXPECT_NE(p.line->strokeColor(), red);

    EXPECT_TRUE(PerformFormatChange(p.all(), "lineColorChanged:", QColor(Qt::blue)));
    for (SKTGraphic* g : p.all())
        EXPECT_EQ(g->strokeColor(), QColor(Qt::blue)) << g->className().toStdString();

    // Sides: every graphic but lines.
    const bool lineBefore = p.line->leftSide();
    EXPECT_TRUE(PerformFormatChange(p.all(), "leftSideChanged:", !lineBefore));
    EXPECT_EQ(p.box->leftSide(), !lineBefore);
    EXPECT_EQ(p.text->leftSide(), !lineBefore);
    EXPECT_EQ(p.line->leftSide(), lineBefore);

    // A fill colour turns fill on; a width is a float.
    p.box->setDrawsFill(false);
    EXPECT_TRUE(PerformFormatChange({p.box.get()}, "fillColorChanged:", QColor(Qt::green)));
    EXPECT_TRUE(p.box->drawsFill());
    EXPECT_EQ(p.box->fillColor(), QColor(Qt::green));
    EXPECT_TRUE(PerformFormatChange({p.box.get()}, "lineWidthChanged:", 0.25));
    EXPECT_EQ(p.box->lineWidth(), 0.25);

    // A name that is no format change does nothing.
    EXPECT_FALSE(PerformFormatChange(p.all(), "deleteEverything:", 1));
    EXPECT_EQ(p.doc.graphics().size(), 3u);
}

TEST(DesignerDocumentCommands, StampAndLabelCommandsAreNamedUndoSteps) {
    SKTDrawDocument doc(1);
    // The starting state is remembered, not assumed, so the last undo can be checked against it.
    const int before = doc.statusStampState();
    SetStatusStampStatus(doc, 1);
    EXPECT_EQ(doc.statusStampState(), 1);
    EXPECT_EQ(doc.undoManager().undoText(), "Set Status Stamp To Small");
    SetStatusStampStatus(doc, 2);
    EXPECT_EQ(doc.undoManager().undoText(), "Set Status Stamp To Large");
    // One undo goes back to 1, not to the starting state, so the two calls were not merged into
    // one step.
    doc.undoManager().undo();
    EXPECT_EQ(doc.statusStampState(), 1);
    EXPECT_EQ(doc.undoManager().redoText(), "Set Status Stamp To Large");
    doc.undoManager().undo();
    EXPECT_EQ(doc.statusStampState(), before);

    const bool labels = doc.printLabelState();
    TogglePrintLabelState(doc);
    EXPECT_EQ(doc.printLabelState(), !labels);
    EXPECT_EQ(doc.undoManager().undoText(), "Change Print Without Labels");
    doc.undoManager().undo();
    EXPECT_EQ(doc.printLabelState(), labels);
}

TEST(DesignerDocumentCommands, PicturesOfGraphicsAndGraphicsByKind) {
    Page p;
    // No graphics means empty data, not an empty picture.
    EXPECT_TRUE(PNGRepresentationForGraphics({}).isEmpty());
    const QByteArray png = PNGRepresentationForGraphics({p.box});
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    // The picture has one pixel a point and is measured by the drawing bounds, which need not
    // equal the plain bounds; toSize rounds to the nearest whole pixel.
    EXPECT_EQ(image.size(), p.box->drawingBounds().size().toSize());
    EXPECT_TRUE(PDFRepresentationForGraphics({p.box, p.text}).startsWith("%PDF"));

    ASSERT_EQ(GraphicsWithClass(p.doc, "SKTLine").size(), 1u);
    // The search hands back the document's own shared pointers, not copies. An unknown class name
    // simply finds nothing.
    EXPECT_EQ(GraphicsWithClass(p.doc, "SKTLine").front(), p.line);
    EXPECT_TRUE(GraphicsWithClass(p.doc, "SKTImage").empty());
    EXPECT_TRUE(GraphicsWithClass(p.doc, "Nothing").empty());

    // The document by type: the PDF and picture of all its graphics, else its template text.
    EXPECT_TRUE(DataOfType(p.doc, "application/pdf").startsWith("%PDF"));
    ASSERT_TRUE(image.loadFromData(DataOfType(p.doc, "image/png"), "PNG"));
    // A null rectangle adds nothing to a union, so the result covers just the graphics and does
    // not stretch to the origin.
    QRectF all;
    for (const GraphicPtr& g : p.doc.graphics())
        all |= g->drawingBounds();
    EXPECT_EQ(image.size(), all.size().toSize());
    // The text form must be readable by a fresh document; the check compares the number of
    // graphics, not their contents.
    SKTDrawDocument read(1);
    ASSERT_TRUE(read.readFromData(DataOfType(p.doc, "text/xml")));
    EXPECT_EQ(read.graphics().size(), p.doc.graphics().size());
    SKTDrawDocument empty(1);
    EXPECT_TRUE(DataOfType(empty, "image/png").isEmpty());
}
