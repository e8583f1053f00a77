/*
 * Saves template documents as property list text, reads them back and checks what is kept,
 * defaulted, repaired or dropped. FillPage puts the different kinds of content on a page, while
 * Plist and WithoutKeys open the saved text so that a test can look at its keys, or change them
 * and hand the result to a second document. Graphics, fields and the print list sit inside that
 * text as archives of their own, which is why some tests unpack twice. Two tests give the text to
 * outside programs, so the format is also judged by code that did not write it. The repair of
 * estimate columns hangs on a static switch that must be set before reading.
 */
#include "DesignerTestSupport.h"

#include "designer/Group.h"
#include "designer/PrintedField.h"
#include "designer/SKTDrawDocument.h"
#include "designer/SKTShapes.h"
#include "designer/Table.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace designer;

namespace {

// Saves afresh on each call, so the map shows the document as it is now; the inner archives stay
// as bytes.
QVariantMap Plist(SKTDrawDocument& doc) {
    return ReadPropertyList(doc.documentDataForSaving()).toMap();
}

// Takes the keys out of the parsed list and writes it again, so the result is well formed and
// merely lacks them.
QByteArray WithoutKeys(SKTDrawDocument& doc, const QStringList& keys) {
    QVariantMap p = Plist(doc);
    for (const QString& k : keys)
        p.remove(k);
    return WritePropertyList(p);
}

// A page of every kind: printed fields, a table of four columns, a logo and a group of two shapes.
void FillPage(SKTDrawDocument& doc) {
    // Turning print on is what places a field on the page; no graphic is inserted by hand for
    // these.
    for (int32_t n : {1, 3, 5})
        doc.fieldWithNumber(n)->setPrint(true);
    // Column fields do not get a graphic each: the four together make up one table.
    for (int32_t n : {42, 44, 60, 70})
        doc.fieldWithNumber(n)->setPrint(true);
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(QColor(10, 90, 160));
    auto pic = std::make_shared<SKTImage>();
    pic->setImage(DesignerImage::FromImage(logo));
    pic->setBounds(QRectF(430, 36, 120, 60));
    doc.insertGraphic(pic, 0);
    auto box = std::make_shared<SKTRectangle>();
    box->setBounds(QRectF(26, 560, 300, 60));
    auto line = std::make_shared<SKTLine>();
    // The height is zero, which bounds accept as long as the width is not zero too.
    line->setBounds(QRectF(26, 640, 560, 0));
    doc.insertGraphic(box, 0);
    doc.insertGraphic(line, 0);
    // The group is built over the two shapes already inserted; the print list later holds an entry
    // for each shape and one for the group.
    doc.insertGraphic(std::make_shared<Group>(std::vector<GraphicPtr>{box, line}), 0);
    // One guide of each direction, because they are saved under separate keys.
    doc.guides().push_back(FWGuide{true, 72});
    doc.guides().push_back(FWGuide{false, 144.5});
    // This state and the label state below differ from what a missing key reads as (1 and true),
    // so a value lost on the way would show.
    doc.setStatusStampState(2);
    doc.setPrintLabelState(false);
    doc.setGridSpacing(9);
}

} // namespace

TEST(DesignerFormat, WrittenThenReadGivesTheSameDocument) {
    SKTDrawDocument doc(kInvoice);
    FillPage(doc);
    PrintInfo landscape;
    landscape.landscape = true;
    landscape.margins = QMarginsF(36, 36, 36, 36);
    doc.setPrintInfo(landscape);
    // The same bytes serve for looking at the keys and for the reading below.
    const QByteArray text = doc.documentDataForSaving();
    ASSERT_FALSE(text.isEmpty());
    const QVariantMap plist = ReadPropertyList(text).toMap();
    for (const char* key : {"FormType", "StatusStampState", "FWStatusStampPreviewed", "PrintLabelState",
                            "DocumentGridSpacing", "GraphicsList", "FieldsArray", "PrintGraphicsList",
                            "ScreenEntryFieldList", "ScreenEntryTableColumnList", "PrintSetupInfo",
                            "DrawDocumentVersion", "FWGuidesVertical", "FWGuidesHorizontal", "ThumbnailPNG"})
        EXPECT_TRUE(plist.contains(key)) << key;
    EXPECT_EQ(plist.value("DrawDocumentVersion").toString(), QStringLiteral("2"));
    // The page is landscape, so the thumbnail is wider than it is high.
    EXPECT_EQ(QImage::fromData(plist.value("ThumbnailPNG").toByteArray()).size(), QSize(237, 183));

    // Starts as another form type, so that kInvoice can only have come from the text.
    SKTDrawDocument read(kEstimate);
    ASSERT_TRUE(read.readFromData(text));
    EXPECT_EQ(read.formType(), kInvoice);
    EXPECT_EQ(read.statusStampState(), 2);
    EXPECT_FALSE(read.printLabelState());
    EXPECT_FLOAT_EQ(read.gridSpacing(), 9);
    // Must hold before the guides are indexed; the vertical one comes first.
    ASSERT_EQ(read.guides().size(), 2u);
    EXPECT_TRUE(read.guides()[0].vertical);
    EXPECT_DOUBLE_EQ(read.guides()[1].location, 144.5);
    EXPECT_TRUE(read.printInfo().landscape);
    EXPECT_DOUBLE_EQ(read.printInfo().margins.left(), 36);
    // The loop indexes both lists by the same number, so a difference in length has to end the
    // test here.
    ASSERT_EQ(read.graphics().size(), doc.graphics().size());
    for (size_t i = 0; i < doc.graphics().size(); ++i) {
        EXPECT_EQ(read.graphics()[i]->className(), doc.graphics()[i]->className()) << i;
        EXPECT_EQ(read.graphics()[i]->bounds(), doc.graphics()[i]->bounds()) << i;
    }
    ASSERT_NE(read.getTheTable(), nullptr);
    EXPECT_EQ(read.getTheTable()->numberOfColumns(), 4);
    for (int32_t n : {1, 3, 5, 42, 44, 60, 70})
        EXPECT_TRUE(read.fieldWithNumber(n)->print()) << n;
    // Field 7 was not turned on, which shows that print is restored field by field.
    EXPECT_FALSE(read.fieldWithNumber(7)->print());
    // Reading sets much of the document's state, and none of it may count as an edit.
    EXPECT_FALSE(read.isDocumentEdited());
    EXPECT_EQ(read.insertLocation(), QPointF(100, 40));
    // The same text again: the print list is rebuilt alike (a picture's PDF carries the time it was made).
    auto entries = [](const QVariantMap& p) {
        // The print list is an archive within the property list and is unpacked with the plain
        // value classes alone.
        QVariantList list =
            UnarchivedObjectWith(p.value("PrintGraphicsList").toByteArray(), CocoaValueClasses()).toList();
        // The map is a copy of the entry, so the changed copy has to be stored back through the
        // reference.
        for (QVariant& e : list) {
            QVariantMap m = e.toMap();
            // Checked before the picture is removed, since the comparison afterwards no longer
            // sees it.
            EXPECT_TRUE(!m.contains("Image") || m.value("Image").toByteArray().startsWith("%PDF"));
            m.remove("Image");
            e = m;
        }
        return list;
    };
    const QVariantList written = entries(plist);
    // Each printed field gives two entries, so the sum is 1 + 6 + 1 + 1 + 2 + 1 = 12.
    EXPECT_EQ(written.size(),
              1 + 3 * 2 + 1 + 1 + 2 + 1); // form type, three fields, table, logo, shapes, group
    // Saves the document that was read and compares the entries in order, so a changed drawing
    // order fails as well.
    EXPECT_EQ(entries(Plist(read)), written);
}

TEST(DesignerFormat, MissingKeysReadAsTheirDefaults) {
    SKTDrawDocument doc(kInvoice);
    doc.setStatusStampState(0);
    doc.setPrintLabelState(false);
    doc.setGridSpacing(18);
    const QVariantMap plain = Plist(doc);
    // With no guides the keys are left out altogether and not written as empty lists.
    EXPECT_FALSE(plain.contains("FWGuidesVertical"));
    EXPECT_FALSE(plain.contains("FWGuidesHorizontal"));
    const QVariantList printList =
        UnarchivedObjectWith(plain.value("PrintGraphicsList").toByteArray(), CocoaValueClasses()).toList();
    // An empty page still has the entry that names the form type, which is the leading 1 in the
    // count of the test above.
    EXPECT_EQ(printList, (QVariantList{QVariantMap{{"FormType", "InvoiceFields"}}}));

    SKTDrawDocument read(kInvoice);
    // A guide is there beforehand, so the missing keys have to clear the list and not just leave
    // it alone.
    read.guides().push_back(FWGuide{true, 10});
    ASSERT_TRUE(read.readFromData(WithoutKeys(doc, {"StatusStampState", "PrintLabelState"})));
    EXPECT_TRUE(read.guides().empty());
    EXPECT_EQ(read.statusStampState(), 1);
    EXPECT_TRUE(read.printLabelState());

    SKTDrawDocument asNew(kInvoice);
    asNew.setGridSpacing(4);
    // Must be set before reading: the text says 18, but a document read as new keeps its own
    // spacing of 4.
    asNew.setReadAsNewDocument(true);
    ASSERT_TRUE(asNew.readFromData(doc.documentDataForSaving()));
    EXPECT_FLOAT_EQ(asNew.gridSpacing(), 4);

    // Unreadable text is reported by the return value and leaves the form type as it was.
    EXPECT_FALSE(asNew.readFromData("<not a list"));
    EXPECT_EQ(asNew.formType(), kInvoice);
}

TEST(DesignerFormat, TheScreenListsNameTheFieldsAndColumnPositions) {
    SKTDrawDocument doc(kInvoice);
    // Columns 42 and 44 form the table, so 42 has position 1.
    doc.fieldWithNumber(42)->setPrint(true);
    doc.fieldWithNumber(44)->setPrint(true);
    doc.fieldWithNumber(42)->setShowScreenEntry(true);
    doc.fieldWithNumber(60)->setShowScreenEntry(true); // not on the page
    doc.fieldWithNumber(1)->setShowScreenEntry(true);
    // A field without a label is still listed, with an empty label, as the second entry below.
    DataField* blank = doc.fieldWithNumber(3);
    blank->setLabel(QString());
    blank->setShowScreenEntry(true);
    doc.fieldWithNumber(83)->setShowScreenEntry(true); // no tag: never listed
    const QVariantList columns = doc.ScreenEntryTableColumnList();
    // Columns 42 and 60 are listed; 44 is printed but has no screen entry.
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].toMap().value("OneBasedColumnPositionIndex").toLongLong(), 1);
    EXPECT_EQ(columns[0].toMap().value("FieldTag").toString(), QStringLiteral("item"));
    // Column 60 is not in the table, so it has no position and gets -1.
    EXPECT_EQ(columns[1].toMap().value("OneBasedColumnPositionIndex").toLongLong(), -1);
    const QVariantList fields = doc.ScreenEntryFieldList();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].toMap().value("FieldTag").toString(), QStringLiteral("date"));
    EXPECT_EQ(fields[1].toMap().value("FieldLabel").toString(), QString());
}

TEST(DesignerFormat, ReadingRepairsSalesReceiptNumbersAndEstimateColumns) {
    SKTDrawDocument receipt(kSalesReceipt);
    // Built by hand from a dictionary to get the number 125, which reading a sales receipt turns
    // into 11.
    DataFieldPtr old = std::make_shared<DataField>(
        QVariantMap{{"PrintFieldNum", 125}, {"label", "Payment Method"}, {"sectionNum", 0}}, nullptr);
    auto printed = PrintedField::WithField(*old);
    receipt.insertGraphic(printed, 0);
    const QByteArray receiptText = receipt.documentDataForSaving();
    SKTDrawDocument readReceipt(kSalesReceipt);
    ASSERT_TRUE(readReceipt.readFromData(receiptText));
    // The page holds this one graphic, so the front one is the printed field.
    const auto* field = dynamic_cast<const PrintedField*>(readReceipt.graphics().front().get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getDataField()->fieldNumber(), 11);
    SKTDrawDocument invoice(kInvoice);
    // The same bytes with another form type: 125 must survive, because the repair is for sales
    // receipts alone.
    QVariantMap asInvoice = ReadPropertyList(receiptText).toMap();
    asInvoice.insert("FormType", "1");
    ASSERT_TRUE(invoice.readFromData(WritePropertyList(asInvoice)));
    EXPECT_EQ(invoice.graphics().front()->getSubViews().front()->fieldNumber(), 125);

    SKTDrawDocument estimate(kEstimate);
    estimate.fieldWithNumber(66)->setPrint(true);
    const QByteArray estimateText = estimate.documentDataForSaving();
    // The switch belongs to the class, not to a document, and acts on reading: the text above was
    // saved with column 66 before it was turned on, and comes back with column 70.
    SKTDrawDocument::SetFixEstimatesBug(true);
    SKTDrawDocument repaired(kEstimate);
    ASSERT_TRUE(repaired.readFromData(estimateText));
    SKTDrawDocument::SetFixEstimatesBug(false);
    ASSERT_NE(repaired.getTheTable(), nullptr);
    EXPECT_EQ(repaired.getTheTable()->getOneColumnBody(0)->fieldNumber(), 70);
}

TEST(DesignerFormat, ADamagedArchiveIsAMissingOne) {
    SKTDrawDocument doc(kInvoice);
    FillPage(doc);
    QVariantMap plist = Plist(doc);
    QByteArray graphics = plist.value("GraphicsList").toByteArray();
    // Both names have twelve letters, so the bytes around them keep their places and the class
    // name is the one thing wrong.
    graphics.replace("SKTRectangle", "NSWindowXXXX"); // a class no template may hold
    plist.insert("GraphicsList", graphics);
    plist.insert("FieldsArray", QByteArray("garbage"));
    SKTDrawDocument read(kInvoice);
    // A damaged inner archive does not make the reading fail.
    ASSERT_TRUE(read.readFromData(WritePropertyList(plist)));
    // One refused class costs the whole list: the table, the logo and the printed fields go along
    // with the rectangle.
    EXPECT_TRUE(read.graphics().empty());
    EXPECT_FALSE(read.formFields().empty()); // rebuilt from the form type's list
}

TEST(DesignerFormat, AnotherReaderListsTheArchivesClassesAndKeys) {
    SKTDrawDocument doc(kInvoice);
    FillPage(doc);
    QTemporaryDir dir;
    QFile file(dir.filePath("template.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(doc.documentDataForSaving());
    // Closing writes out what is still buffered; the other program would otherwise find a short or
    // empty file.
    file.close();
    QProcess list;
    list.start(QStringLiteral("python3"),
               {QStringLiteral(TF_SOURCE_DIR "/tools/templatelist/templatelist.py"), file.fileName()});
    // Waits up to 30 seconds and also fails when the program could not be started.
    ASSERT_TRUE(list.waitForFinished(30000));
    ASSERT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(list.readAllStandardOutput());
    // Asks for each piece of text somewhere in the listing, in no particular order, and shows the
    // whole listing on a failure.
    for (const char* shown : {"GraphicsList: archive", "PrintedField: Bounds", "Table: BodyArray",
                              "SKTImage:", "Group:", "SKTTextArea:", "DataField: MyView, myDataDict",
                              "NSPrintInfo: NSAttributes"})
        EXPECT_TRUE(out.contains(QString::fromLatin1(shown))) << shown << "\n" << out.toStdString();
}

TEST(DesignerFormat, OurTemplatesAreWellFormedXml) {
    SKTDrawDocument doc(kInvoice);
    FillPage(doc);
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A missing program fails the test and does not skip it, so the check cannot drop out
    // unnoticed.
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint is installed by scripts/setup (libxml2-utils)";
    QTemporaryDir dir;
    QFile file(dir.filePath("template.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(doc.documentDataForSaving());
    file.close();
    QProcess lint;
    // With this option xmllint prints no copy of the document; its exit code tells whether the
    // text parsed.
    lint.start(xmllint, {QStringLiteral("--noout"), file.fileName()});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}
