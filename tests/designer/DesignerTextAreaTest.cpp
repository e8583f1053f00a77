/*
 * These tests drive one text area at a time through typing limits, attributes, kerning, placement,
 * resizing, printing and archiving. Most share a fixture that puts the area into an invoice
 * document, since undo steps go to that document's undo manager, and counts the beeps. The print
 * and archive tests decode the bytes again and check the values that come out. The last test needs
 * no document: it renders three areas to an image and looks for their ink.
 */
#include "designer/SKTDrawDocument.h"
#include "designer/SKTRenderingView.h"
#include "designer/SKTTextArea.h"
#include "platform/PropertyList.h"
#include "printing/engine/PrintGeneric.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace designer;

namespace {

struct TextAreaFixture : ::testing::Test {
    SKTDrawDocument doc{kInvoice};
    std::shared_ptr<SKTTextArea> text = std::make_shared<SKTTextArea>();
    int beeps = 0;
    void SetUp() override {
        // The handler captures the fixture and is held globally, so TearDown has to replace it
        // before the fixture is destroyed.
        SetDesignerBeep([this] { ++beeps; });
        doc.insertGraphic(text, 0);
        // Dropping the history after the insertion means that an undo in a test reaches only the
        // steps that test made.
        doc.undoManager().clear();
    }
    void TearDown() override { SetDesignerBeep({}); }
};

} // namespace

TEST_F(TextAreaFixture, ANewTextAreaIsAFramedEditableLabelTypeThatNeverStrokes) {
    SKTTextArea fresh;
    EXPECT_TRUE(fresh.sidesClosed());
    EXPECT_EQ(fresh.myDataType(), QStringLiteral("DT_LABEL"));
    EXPECT_EQ(fresh.getVerticalAlignment(), 0u);
    EXPECT_EQ(fresh.getMaximumLengthOfText(), 1024);
    // Stroke and fill are both off on a new area although its sides are closed: the frame is a
    // separate setting.
    EXPECT_FALSE(fresh.drawsStroke());
    EXPECT_FALSE(fresh.drawsFill());
    EXPECT_TRUE(fresh.isEditable());
}

TEST_F(TextAreaFixture, TheLengthLimitCountsCharactersAndBeepsOnARefusal) {
    text->setMaximumLengthOfText(5);
    text->setContents(QStringLiteral("abcd"));
    // The check is the current length, less what is replaced, plus what is inserted, against the
    // limit of 5. From four characters, one more gives 5 and passes, two more give 6 and are
    // refused, and three for two give 4 - 2 + 3 = 5. The last replacement takes two QChars but is
    // one character, so counting QChars would refuse it.
    struct Case {
        const char* what;
        int start, length;
        QString replacement;
        bool allowed;
    } cases[] = {
        {"one typed", 4, 0, "e", true},
        {"two pasted", 4, 0, "ef", false},
        {"two replaced by three", 1, 2, "xyz", true},
        {"a character outside the basic plane counts once", 4, 0, QString::fromUtf8("\xF0\x9F\x98\x80"),
         true},
    };
    for (const Case& c : cases) {
        // The counter runs on through all the cases, so each one compares the difference: one beep
        // for a refusal, none otherwise.
        const int before = beeps;
        EXPECT_EQ(text->shouldChangeText(c.start, c.length, c.replacement), c.allowed) << c.what;
        EXPECT_EQ(beeps - before, c.allowed ? 0 : 1) << c.what;
    }
}

TEST_F(TextAreaFixture, EmptyingKeepsTheAttributesForTheNextTextAndKerningLivesThere) {
    TextAttributes bold;
    bold.fontName = QStringLiteral("Helvetica-Bold");
    bold.fontSize = 18;
    bold.colour = QColor(0, 0, 255);
    text->setContents(AttributedText{QStringLiteral("Invoice"), bold});
    // Emptying leaves no attributes to read, yet the area remembers them for whatever text comes
    // next.
    text->setContents(QString());
    EXPECT_FALSE(text->attributes());
    // Kerning steps work on the remembered attributes while there is no text. Each step adds 5, so
    // two give 10, and the next text takes that over along with the font.
    text->kernStepped(true);
    text->kernStepped(true);
    EXPECT_EQ(text->kernAmount(), 10);
    EXPECT_EQ(doc.undoManager().undoText(), QStringLiteral("Increase Kerning"));
    text->setContents(QStringLiteral("Estimate"));
    ASSERT_TRUE(text->attributes());
    EXPECT_EQ(text->attributes()->fontName, QStringLiteral("Helvetica-Bold"));
    EXPECT_DOUBLE_EQ(text->attributes()->fontSize, 18);
    EXPECT_EQ(text->kernAmount(), 10);
    doc.undoManager().undo(); // the text
    doc.undoManager().undo(); // one kerning step
    // Each kerning step is undone separately, so removing one of the two leaves 5.
    EXPECT_EQ(text->kernAmount(), 5);
}

TEST_F(TextAreaFixture, MultiLineTopAlignedTextIsLiftedAndSpacedUnlessItIsALabel) {
    text->setBounds(QRectF(20, 20, 200, 80));
    text->setContents(QStringLiteral("First line\nSecond line"));
    const auto free = text->textPlacement();
    ASSERT_TRUE(free);
    // Free text of several lines is spread by 1.15 and lifted by a fifth of the font height. With
    // a font height of 15, say, the origin would be 20 + 2 - 3 = 19, where the 2 is the inset from
    // the top.
    EXPECT_DOUBLE_EQ(free->lineHeightMultiple, 1.15);
    EXPECT_NEAR(free->origin.y(), 20 + 2 - 0.2 * free->fontHeight, 1e-9);
    // Becoming a label removes both adjustments, so the text starts at the plain inset of 22 with
    // single spacing, and the height can no longer be changed.
    text->setisALabel(true);
    const auto label = text->textPlacement();
    ASSERT_TRUE(label);
    EXPECT_DOUBLE_EQ(label->lineHeightMultiple, 1.0);
    EXPECT_DOUBLE_EQ(label->origin.y(), 22);
    EXPECT_TRUE(text->heightIsLocked());
}

TEST_F(TextAreaFixture, AlignmentsSizesAndMembers) {
    text->setContents(QStringLiteral("Total"));
    // Alignments 0 to 2 are passed on to the text's attributes. A value of 3 is remembered by the
    // area while the attributes keep the last one they were given.
    text->setHorizontalAlignment(2);
    EXPECT_EQ(text->attributes()->alignment, 2);
    text->setHorizontalAlignment(3); // stored only
    EXPECT_EQ(text->getHorizontalAlignment(), 3);
    EXPECT_EQ(text->attributes()->alignment, 2);

    // An area is never smaller than 10 by 15; the origin is not moved to make room.
    text->setBounds(QRectF(10, 10, 2, 2));
    EXPECT_EQ(text->bounds().size(), QSizeF(10, 15));
    text->setBounds(QRectF(10, 10, 100, 30));
    text->setIsASub(true);
    // A sub area ignores the drag altogether and hands the same knob back, so the caller can go on
    // tracking without a special case.
    EXPECT_EQ(text->resizeByMovingKnob(kLowerRightKnob, QPointF(300, 300)), kLowerRightKnob);
    EXPECT_EQ(text->bounds(), QRectF(10, 10, 100, 30));
    text->setIsASub(false);
    // The pointer at 12 would leave a width of 2 from the left edge at 10, so the minimum of 10
    // applies.
    text->resizeByMovingKnob(kMiddleRightKnob, QPointF(12, 20)); // held to the minimum width
    EXPECT_DOUBLE_EQ(text->bounds().width(), 10);

    // The very large width keeps the text from wrapping, which gives its natural size; the minimum
    // size still holds.
    const QSizeF natural = text->requiredSize(1000000);
    EXPECT_GE(natural.width(), 10);
    EXPECT_GE(natural.height(), 15);
}

TEST_F(TextAreaFixture, ALabelPrintsUnderTheNumberBeforeItsField) {
    text->setContents(QStringLiteral("Phone"));
    // A label shares its field's number and prints one below it: 42 becomes 41. Being a label also
    // overrides the data type, so DT_BALANCE set below does not reach the entry.
    text->setFieldNumber(42);
    text->setisALabel(true);
    text->setDataType(QStringLiteral("DT_BALANCE"));
    const QVariantMap entry = text->getPrintDict();
    EXPECT_EQ(entry.value("FieldID").toLongLong(), 41);
    EXPECT_EQ(entry.value("DataType").toString(), QStringLiteral("DT_LABEL"));
    EXPECT_EQ(entry.value("SKTTextAreaIsLabel").toString(), QStringLiteral("YES"));
    EXPECT_TRUE(entry.contains("StrokeColor"));
    // The main program reads the archived text: its characters and its font.
    const QVariantMap contents =
        UnarchivedObjectWith(entry.value("TextContents").toByteArray(), CocoaValueClasses()).toMap();
    EXPECT_EQ(contents.value("NSString").toString(), QStringLiteral("Phone"));
    EXPECT_EQ(contents.value("NSAttributes").toMap().value("NSFont").toMap().value("NSName").toString(),
              QStringLiteral("Helvetica"));
}

TEST_F(TextAreaFixture, TheArchiveKeepsTextAttributesAndSettings) {
    // Values unlike the defaults are used, so a setting lost in the archive shows up as a
    // difference.
    TextAttributes a;
    a.fontName = QStringLiteral("Times-Italic");
    a.fontSize = 14;
    a.kern = 1.5;
    text->setBounds(QRectF(30, 40, 150, 40));
    text->setContents(AttributedText{QStringLiteral("Thank you"), a});
    text->setHorizontalAlignment(1);
    text->setVerticalAlignment(2);
    text->setTextColor(QColor(0, 128, 0));
    text->setDataType(QStringLiteral("DT_STRING"));
    text->setFieldNumber(75);
    GraphicArchiver archiver;
    const QByteArray data = ArchivedData(archiver.ref(text.get()));
    GraphicUnarchiver unarchiver;
    const auto read =
        std::dynamic_pointer_cast<SKTTextArea>(unarchiver.graphic(unarchiver.reader().readRoot(data)));
    ASSERT_TRUE(read) << unarchiver.reader().error().toStdString();
    EXPECT_EQ(read->text(), QStringLiteral("Thank you"));
    ASSERT_TRUE(read->attributes());
    EXPECT_EQ(read->attributes()->fontName, QStringLiteral("Times-Italic"));
    EXPECT_DOUBLE_EQ(read->attributes()->fontSize, 14);
    // kernAmount counts in tenths: a kern of 1.5 reads as 15, and one step of 5 is half a unit.
    EXPECT_EQ(read->kernAmount(), 15);
    EXPECT_EQ(read->getHorizontalAlignment(), 1);
    EXPECT_EQ(read->getVerticalAlignment(), 2u);
    // Comparing rgb values ignores how QColor stores the colour internally, which its own equality
    // would also compare.
    EXPECT_EQ(read->getTextColor().rgb(), QColor(0, 128, 0).rgb());
    EXPECT_EQ(read->myDataType(), QStringLiteral("DT_STRING"));
    EXPECT_EQ(read->fieldNumber(), 75);
    EXPECT_EQ(read->getMaximumLengthOfText(), 1024);
    EXPECT_EQ(read->bounds(), text->bounds());
}

// The page of three text areas, as the designer renders it for a thumbnail or a print.
TEST(DesignerTextArea, APageOfThreeAlignmentsAndColoursRenders) {
    const struct {
        const char* text;
        int alignment;
        QColor colour;
        double y;
    } rows[] = {{"Left in black", 0, Qt::black, 40},
                {"Centred in blue", 1, QColor(0, 0, 200), 110},
                {"Right in red", 2, QColor(200, 0, 0), 180}};
    std::vector<GraphicPtr> graphics;
    for (const auto& row : rows) {
        auto t = std::make_shared<SKTTextArea>();
        t->setBounds(QRectF(36, row.y, 300, 40));
        TextAttributes a;
        a.fontSize = 16;
        t->setContents(AttributedText{QString::fromLatin1(row.text), a});
        t->setHorizontalAlignment(row.alignment);
        t->setTextColor(row.colour);
        graphics.push_back(t);
    }
    // At scale 2 one point is two pixels, so the areas, which run from 36 to 336 points, cover
    // pixels 72 to 672.
    const QImage page = SKTRenderingView(QRectF(0, 0, 372, 240), graphics).render(2.0);
    // Each row's ink lies where its alignment puts it, in its colour.
    auto inkSpan = [&page](double y, QColor* colour) {
        int first = -1, last = -1;
        // Columns are the outer loop, so the first hit is the leftmost ink and the last hit the
        // rightmost.
        for (int x = 0; x < page.width(); ++x)
            for (int dy = 6; dy < 70; ++dy) {
                const QColor c = page.pixelColor(x, int(y * 2) + dy);
                if (c.lightness() < 200 && x > 75 && x < 670) {
                    if (first < 0) {
                        first = x;
                        *colour = c;
                    }
                    last = x;
                }
            }
        return std::make_pair(first / 2.0, last / 2.0);
    };
    QColor c;
    const auto left = inkSpan(40, &c);
    EXPECT_LT(left.first, 60);
    const auto centre = inkSpan(110, &c);
    // The middle of the area is (36 + 336) / 2 = 186. The tolerance of 12 points allows for
    // differing glyph widths and side bearings.
    EXPECT_NEAR((centre.first + centre.second) / 2, 186, 12);
    // Only the stronger channel is compared, because smoothing at a glyph's edge mixes the text
    // colour with the white page.
    EXPECT_GT(c.blue(), c.red());
    const auto right = inkSpan(180, &c);
    EXPECT_GT(right.second, 320);
    EXPECT_GT(c.red(), c.blue());
    // The image is written only when the variable names a folder, so an ordinary run leaves no
    // files behind.
    const QString folder = qEnvironmentVariable("TF_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        page.save(QDir(folder).filePath(QStringLiteral("designer-text-areas.png")));
    }
}
