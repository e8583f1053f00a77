/*
 * Checks the geometry and print output of the fields and the line-item table that a template shows
 * on its page. A data field descriptor decides which areas a printed field has and how large they
 * are; ticking the descriptor in a document creates the graphic, and unticking removes it. Column
 * fields share one table, which appears with the first of them and goes with the last. Expected
 * positions are worked out from fixed starting places, so the order in which fields are ticked
 * matters throughout.
 */
#include "designer/PrintedField.h"
#include "designer/SKTDrawDocument.h"
#include "designer/Table.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

// Builds a descriptor that belongs to no document. The extra values go in last, so they replace a
// basic value with the same key.
DataFieldPtr Field(int32_t number, QString label, int section, QVariantMap extra = {}) {
    QVariantMap d{{"PrintFieldNum", number}, {"label", label}, {"sectionNum", section}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        d.insert(it.key(), it.value());
    return std::make_shared<DataField>(d, nullptr);
}

QRectF R(double x, double y, double w, double h) {
    return QRectF(x, y, w, h);
}

} // namespace

TEST(DesignerPrintedField, AreasArePlacedByTheDescriptor) {
    // Areas default to 100 by 22 and start at (100, 100). Stacked, the data begins at 100 + 22 =
    // 122 down; side by side, it begins at 100 + 100 = 200 across.
    const struct {
        const char* what;
        QVariantMap extra;
        QRectF label, data;
    } cases[] = {
        {"stacked", {}, R(100, 100, 100, 22), R(100, 122, 100, 22)},
        {"side by side", {{"side2Side", true}}, R(100, 100, 100, 22), R(200, 100, 100, 22)},
        {"sizes",
         {{"labelWidth", 60}, {"dataWidth", 80}, {"dataHeight", 40}},
         R(100, 100, 60, 22),
         R(100, 122, 80, 40)},
    };
    for (const auto& c : cases) {
        // The descriptor is passed on by reference, so it is kept in a variable that lives as long
        // as the graphic.
        DataFieldPtr d = Field(11, "Terms", 0, c.extra);
        const auto f = PrintedField::WithField(*d);
        ASSERT_TRUE(f->getLabelField() && f->getDataField()) << c.what;
        EXPECT_EQ(f->getLabelField()->bounds(), c.label) << c.what;
        EXPECT_EQ(f->getDataField()->bounds(), c.data) << c.what;
        // The field's bounds are the union of its areas: in the "sizes" case 80 wide, from the
        // data, and 22 + 40 = 62 high.
        EXPECT_EQ(f->bounds(), c.label.united(c.data)) << c.what;
        EXPECT_EQ(f->getDataField()->fieldNumber(), 11) << c.what;
    }
}

TEST(DesignerPrintedField, PrintEntriesComeInPairsWithPlaceholders) {
    // The label entry comes first and the data entry second, even when one of them is turned off.
    // A missing label leaves an entry of 1 by 1 point in its place, which keeps the pairing
    // intact.
    DataFieldPtr dataOnly = Field(85, "Company Address", 5, {{"dataOnly", true}});
    QVariantList list;
    PrintedField::WithField(*dataOnly)->addPrintDictToArray(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toMap().value("FieldID").toLongLong(), 86);
    EXPECT_EQ(list[0].toMap().value("Size").toString(), QStringLiteral("1.00,1.00"));
    EXPECT_EQ(list[1].toMap().value("FieldID").toLongLong(), 85);

    // The label's number has no fixed offset: it is one above the data for 85 but one below it for
    // 81. The missing data area is filled white.
    DataFieldPtr labelOnly = Field(81, "Total", 4, {{"labelOnly", true}});
    // Entries are added to whatever the list holds, so it is emptied before the next field.
    list.clear();
    PrintedField::WithField(*labelOnly)->addPrintDictToArray(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toMap().value("FieldID").toLongLong(), 80);
    EXPECT_EQ(list[1].toMap().value("FieldID").toLongLong(), 81);
    EXPECT_EQ(list[1].toMap().value("FillColor").value<QColor>(), QColor(Qt::white));
}

TEST(DesignerPrintedField, ScalingDividingAndSnappingKeepTheAreasApart) {
    DataFieldPtr d = Field(1, "Date", 0);
    auto f = PrintedField::WithField(*d);
    // The field starts at 100 by 44, so this doubles both directions and each area grows from 22
    // to 44 points high.
    f->setBounds(R(100, 100, 200, 88));
    EXPECT_EQ(f->getLabelField()->bounds(), R(100, 100, 200, 44));
    EXPECT_EQ(f->getDataField()->bounds(), R(100, 144, 200, 44));

    DataFieldPtr s = Field(1, "Date", 0, {{"side2Side", true}});
    auto side = PrintedField::WithField(*s);
    side->startBoundsManipulation();
    side->resizeByMovingKnob(kDividerKnob, QPointF(400, 110));
    side->stopBoundsManipulation();
    // The data area keeps its minimum width: its right edge (300) less 10.
    EXPECT_DOUBLE_EQ(side->getDataField()->bounds().x(), 290);
    // The label reaches exactly to the data area, so moving the divider leaves neither a gap nor
    // an overlap.
    EXPECT_DOUBLE_EQ(side->getLabelField()->bounds().right(), 290);
}

TEST(DesignerPrintedField, ACanvasThatSnapsPutsTheNewFieldsCornerOnTheGrid) {
    // The document learns the grid from its observers, so this canvas has to be added before the
    // field is created.
    struct Snapping : DocumentObserver {
        double snapGridSpacing() const override { return 9; }
    } canvas;
    SKTDrawDocument doc(kInvoice);
    doc.addObserver(&canvas);
    DataFieldPtr d = Field(11, "Terms", 0, {{"labelWidth", 104}, {"dataWidth", 104}});
    d->setDoc(&doc);
    const auto f = PrintedField::WithField(*d); // right edge 204, bottom 144
    // The corner goes to the nearest multiple of 9: 204 lies between 198 and 207 and becomes 207,
    // while 144 is 16 * 9 and stays.
    EXPECT_EQ(f->bounds().bottomRight(), QPointF(207, 144));
    DataFieldPtr e = Field(13, "Due", 0, {{"labelWidth", 104}, {"labelOnly", true}});
    e->setDoc(&doc);
    const auto g = PrintedField::WithField(*e); // right edge 204, bottom 122
    // Here the height moves too, because 122 is nearer to 14 * 9 = 126 than to 117.
    EXPECT_EQ(g->bounds().bottomRight(), QPointF(207, 126));
    doc.removeObserver(&canvas);
}

TEST(DesignerPrintedField, TheDocumentPlacesSwitchedOnFieldsInARow) {
    SKTDrawDocument doc(kInvoice);
    const int32_t numbers[] = {1, 3, 11};
    // The insert location moves 40 across and 20 down before each field is placed, so three fields
    // form a diagonal. New graphics go to the front of the list, where the loop finds them.
    const QPointF expected[] = {{140, 60}, {180, 80}, {220, 100}};
    for (int i = 0; i < 3; ++i) {
        doc.fieldWithNumber(numbers[i])->setPrint(true);
        EXPECT_EQ(doc.graphics().front()->bounds().topLeft(), expected[i]) << i;
        EXPECT_EQ(doc.graphics().front()->fieldNumber(), numbers[i]);
    }
    doc.setInsertLocation(QPointF(580, 100));
    doc.fieldWithNumber(13)->setPrint(true);
    EXPECT_DOUBLE_EQ(doc.graphics().front()->bounds().x(), 100); // 620 reaches the page width
    // Unticking takes the graphic off the page, bringing four down to three.
    doc.fieldWithNumber(1)->setPrint(false);
    EXPECT_EQ(doc.graphics().size(), 3u);
    doc.undoManager().undo(); // the field comes back, ticked
    EXPECT_EQ(doc.graphics().size(), 4u);
}

TEST(DesignerTable, ColumnsShareTheWidthAndFollowThePalette) {
    SKTDrawDocument doc(kInvoice);
    doc.fieldWithNumber(44)->setPrint(true); // description
    // The document owns the table and this pointer is borrowed. It must not be used after the last
    // column is gone, so the test asks the document again from there on.
    Table* table = doc.getTheTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->bounds(), R(26, 120, 560, 391));
    EXPECT_DOUBLE_EQ(table->headerHeight(), 22);
    EXPECT_DOUBLE_EQ(table->getOneColumnBody(0)->bounds().width(), 560);
    doc.fieldWithNumber(70)->setPrint(true); // amount, after the description in the palette
    // Columns follow the palette, not the order of ticking: the item is ticked last and still
    // becomes column 0.
    doc.fieldWithNumber(42)->setPrint(true); // item, before it
    ASSERT_EQ(table->numberOfColumns(), 3);
    EXPECT_EQ(table->getOneColumnLabel(0)->fieldNumber(), 42);
    EXPECT_EQ(table->getOneColumnLabel(1)->fieldNumber(), 44);
    EXPECT_EQ(table->getOneColumnLabel(2)->fieldNumber(), 70);
    // The description takes three parts of the width to one for each of the others: 560 * 3 / 5 is
    // 336 and 560 / 5 is 112.
    EXPECT_DOUBLE_EQ(table->getOneColumnBody(1)->bounds().width(), 336);
    EXPECT_DOUBLE_EQ(table->getOneColumnBody(0)->bounds().width(), 112);
    EXPECT_DOUBLE_EQ(table->getOneColumnBody(2)->bounds().x(), 26 + 112 + 336);
    // A field that already has a column is not added twice.
    table->appendColumn(*doc.fieldWithNumber(70)); // already there
    EXPECT_EQ(table->numberOfColumns(), 3);
    EXPECT_EQ(table->getOneColumnLabel(1)->knobUnderPoint(QPointF(500, 500)), kInteriorDragKnob);

    // Turned off one by one: the last removes the table; undo brings it back with its fields ticked.
    doc.fieldWithNumber(42)->setPrint(false);
    doc.fieldWithNumber(70)->setPrint(false);
    doc.fieldWithNumber(44)->setPrint(false);
    EXPECT_EQ(doc.getTheTable(), nullptr);
    EXPECT_FALSE(doc.fieldWithNumber(44)->print());
    doc.undoManager().undo();
    ASSERT_NE(doc.getTheTable(), nullptr);
    EXPECT_EQ(doc.graphics().front().get(), doc.getTheTable());
    EXPECT_TRUE(doc.fieldWithNumber(44)->print());
}

TEST(DesignerTable, ResizingKeepsSharesAndDividersKeepTwentyPoints) {
    SKTDrawDocument doc(kInvoice);
    doc.fieldWithNumber(42)->setPrint(true);
    doc.fieldWithNumber(70)->setPrint(true);
    Table* t = doc.getTheTable();
    ASSERT_NE(t, nullptr);
    t->setBounds(R(26, 120, 400, 300));
    // Equal columns of 200 put the divider at 26 + 200 = 226, which the drag below relies on.
    t->setAllColumnsSameWidth();
    // 100 and 300 by dragging the divider, then the whole table 200 wider from the right.
    t->startBoundsManipulation();
    // The first step stands on the divider and changes nothing; the second moves it 100 to the
    // left, leaving 126 - 26 = 100 for the first column.
    t->resizeByMovingKnob(kInteriorDragKnob, QPointF(226, 200));
    t->resizeByMovingKnob(kInteriorDragKnob, QPointF(126, 200));
    t->stopBoundsManipulation();
    ASSERT_DOUBLE_EQ(t->getOneColumnBody(0)->bounds().width(), 100);
    // The right edge goes from 426 to 626, so the table is 600 wide. The shares of one and three
    // quarters hold, giving 150 and 450.
    t->resizeByMovingKnob(kMiddleRightKnob, QPointF(626, 250));
    EXPECT_DOUBLE_EQ(t->getOneColumnBody(0)->bounds().width(), 150);
    EXPECT_DOUBLE_EQ(t->getOneColumnBody(1)->bounds().width(), 450);
    EXPECT_DOUBLE_EQ(t->getOneColumnLabel(1)->bounds().x(), 26 + 150);

    t->startBoundsManipulation();
    // After the widening the divider stands at 26 + 150 = 176, so the new drag has to begin there.
    t->resizeByMovingKnob(kInteriorDragKnob, QPointF(176, 200));
    // A target far left of the table would make the width negative; the column stops at 20
    // instead.
    t->resizeByMovingKnob(kInteriorDragKnob, QPointF(-500, 200));
    t->stopBoundsManipulation();
    EXPECT_DOUBLE_EQ(t->getOneColumnBody(0)->bounds().width(), 20);
}
