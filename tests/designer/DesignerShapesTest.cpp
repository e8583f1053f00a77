/*
 * These tests build graphics in memory, change them through their public calls and compare the
 * resulting bounds, print entries, undo steps and archived copies with worked numbers. Plain
 * shapes and groups are tested on their own. Pictures also go into a document, because the
 * document's observer supplies the canvas they are held to and its undo manager records flips and
 * crops. The PDF test starts an external program, so it needs that program on the search path as
 * well as a temporary folder. Group tests cover bounds, resizing and shared text settings, then a
 * round trip through the archiver and unarchiver.
 */
#include "designer/Group.h"
#include "designer/SKTDrawDocument.h"
#include "designer/SKTShapes.h"
#include "designer/SKTTextArea.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace designer;

namespace {

QRectF R(double x, double y, double w, double h) {
    return QRectF(x, y, w, h);
}

// The left half is red and the right half white, so the picture differs from its mirror image. An
// odd width leaves the extra column white, since w / 2 rounds down.
ImagePtr Picture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int x = 0; x < w / 2; ++x)
        for (int y = 0; y < h; ++y)
            image.setPixelColor(x, y, QColor(200, 0, 0));
    return DesignerImage::FromImage(image);
}

// A canvas for the picture's bounds rule.
struct Canvas : DocumentObserver {
    std::optional<QRectF> canvasBounds() const override { return QRectF(0, 0, 672, 828); }
};

} // namespace

TEST(DesignerShapes, RectanglesOvalsAndLinesAnswerAsTheirKinds) {
    SKTRectangle rect;
    EXPECT_TRUE(rect.sidesClosed());
    const QVariantMap entry = rect.getPrintDict();
    EXPECT_TRUE(entry.value("LeftLine").toBool() && entry.value("BottomLine").toBool());
    EXPECT_EQ(entry.value("FieldID").toLongLong(), kNoFieldNumber);

    auto oval = std::make_shared<SKTCircle>();
    oval->setBounds(R(5, 5, 40, 30));
    // A circle's natural size takes the shorter side for both: 40 by 30 becomes 30 by 30, with the
    // origin kept at 5, 5.
    oval->makeNaturalSize();
    EXPECT_EQ(oval->bounds(), R(5, 5, 30, 30));

    // The first three points lie at x = 50, where the line passes y = 25. One point lower in y is
    // about 0.9 from the line and hits even at width 1; five points off is about 4.5 and misses.
    // The vertical line has bounds of zero width, so a slope cannot be used for it. At width 4 it
    // is hit 3.9 to the side but not at 4.1, so the reach is the full width rather than half of
    // it.
    const struct {
        const char* what;
        QRectF bounds;
        bool lowerLeft;
        double width;
        QPointF point;
        bool hit;
    } hits[] = {
        {"on the diagonal", R(0, 0, 100, 50), true, 1, {50, 25}, true},
        {"a point off", R(0, 0, 100, 50), true, 1, {50, 24}, true},
        {"too far", R(0, 0, 100, 50), true, 1, {50, 30}, false},
        {"vertical within", R(10, 0, 0, 100), false, 4, {13.9, 50}, true},
        {"vertical beyond", R(10, 0, 0, 100), false, 4, {14.1, 50}, false},
    };
    for (const auto& h : hits) {
        SKTLine line;
        line.setBounds(h.bounds);
        line.setStartsAtLowerLeft(h.lowerLeft);
        line.setLineWidth(h.width);
        EXPECT_EQ(line.hitTest(h.point, false), h.hit) << h.what;
    }
    // The pointer is at 90, 90 in both cases, so the direction comes from the bounds before the
    // drag: 100 by 40 turns into a horizontal line and 40 by 100 into a vertical one. The other
    // dimension drops to zero.
    const struct {
        QRectF bounds;
        QRectF constrained;
    } shifts[] = {{R(0, 0, 100, 40), R(0, 0, 90, 0)}, {R(0, 0, 40, 100), R(0, 0, 0, 90)}};
    for (const auto& s : shifts) {
        SKTLine line;
        line.setBounds(s.bounds);
        line.constrainResizeWithKnob(kLowerRightKnob, QPointF(90, 90));
        EXPECT_EQ(line.bounds(), s.constrained);
    }
    // Equal sides favour neither direction, so the line follows the pointer freely and ends as 70
    // by 60.
    SKTLine square;
    square.setBounds(R(0, 0, 50, 50));
    square.constrainResizeWithKnob(kLowerRightKnob, QPointF(70, 60));
    EXPECT_EQ(square.bounds(), R(0, 0, 70, 60));
    EXPECT_EQ(square.getPrintDict().value("FieldID").toLongLong(), -1);
    EXPECT_FALSE(square.getPrintDict().contains("FillColor"));
}

TEST(DesignerShapes, PicturesStayOnTheCanvasKeepTheirRatioMirrorAndCrop) {
    SKTDrawDocument doc(kInvoice);
    Canvas canvas;
    doc.addObserver(&canvas);
    auto pic = std::make_shared<SKTImage>();
    doc.insertGraphic(pic, 0);
    // With no image set there is nothing to measure, and the natural size falls back to 10 by 10.
    pic->makeNaturalSize();
    EXPECT_EQ(pic->bounds().size(), QSizeF(10, 10));
    pic->setImage(Picture(200, 100));
    pic->setBounds(R(100, 100, 200, 100));
    // The refused bounds are dropped whole, not clamped to the canvas: the picture keeps the
    // bounds set just before.
    pic->setBounds(R(-199, 100, 200, 100)); // its right edge at 1
    EXPECT_EQ(pic->bounds(), R(100, 100, 200, 100));
    // The constrained resize runs between the start and stop calls, as one drag. The pointer at x
    // = 400 makes the width 300, and the 2 to 1 ratio then gives the height 150; the pointer's y
    // of 0 has no say.
    pic->startBoundsManipulation();
    pic->constrainResizeWithKnob(kLowerRightKnob, QPointF(400, 0));
    pic->stopBoundsManipulation();
    EXPECT_EQ(pic->bounds(), R(100, 100, 300, 150));
    pic->setBounds(R(100, 100, 200, 100));

    // Clearing the history leaves just the two flips to undo. Each is a step of its own, so the
    // first undo brings the mirrored state back and the second removes it.
    doc.undoManager().clear();
    pic->flipHorizontally();
    pic->flipHorizontally();
    EXPECT_FALSE(pic->flippedHorizontally());
    doc.undoManager().undo();
    EXPECT_TRUE(pic->flippedHorizontally());
    doc.undoManager().undo();
    EXPECT_FALSE(pic->flippedHorizontally());

    // The crop rectangle is measured from the picture's lower left corner, while bounds count y
    // downwards. The new top is therefore 100 + 100 - 10 - 20 = 170, and the left edge is 100 + 10
    // = 110.
    ASSERT_TRUE(pic->cropNondestructiveToRect(R(10, 10, 50, 20)));
    EXPECT_EQ(pic->bounds(), R(110, 170, 50, 20));
    EXPECT_EQ(doc.undoManager().undoText(), QStringLiteral("Crop Image"));
    // One undo restores the full bounds, so the crop is a single step.
    doc.undoManager().undo();
    EXPECT_EQ(pic->bounds(), R(100, 100, 200, 100));
    // Locals are destroyed in reverse order, so the canvas goes before the document and has to be
    // unregistered first.
    doc.removeObserver(&canvas);
}

TEST(DesignerShapes, APicturesPrintEntryIsAPdfThatQpdfAccepts) {
    auto pic = std::make_shared<SKTImage>();
    pic->setImage(Picture(64, 32));
    pic->setBounds(R(36, 36, 128, 64));
    const QVariantMap entry = pic->getPrintDict();
    // A picture prints under -2, where a line prints under -1.
    EXPECT_EQ(entry.value("FieldID").toLongLong(), -2);
    EXPECT_FALSE(entry.contains("StrokeColor"));
    const QByteArray pdf = entry.value("Image").toByteArray();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    // A missing qpdf fails the test instead of skipping it.
    ASSERT_FALSE(qpdf.isEmpty()) << "qpdf is installed by scripts/setup";
    QTemporaryDir dir;
    QFile file(dir.filePath("logo.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the bytes to disk before the other process opens the file.
    file.close();
    QProcess check;
    check.start(qpdf, {QStringLiteral("--check"), file.fileName()});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    // A decoded PDF picture: a template made with one keeps it.
    EXPECT_TRUE(DesignerImage::FromBytes(pdf));
    EXPECT_FALSE(DesignerImage::FromBytes(QByteArray("not a picture")));
    // Templates made elsewhere keep their pictures as TIFF or JPEG.
    for (const char* format : {"TIFF", "JPEG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Saving is asserted separately, so a Qt without a writer for the format is not mistaken
        // for a decoding failure. RGB32 is used because JPEG holds no alpha.
        ASSERT_TRUE(QImage(30, 20, QImage::Format_RGB32).save(&buffer, format)) << format;
        const ImagePtr read = DesignerImage::FromBytes(bytes);
        ASSERT_TRUE(read) << format;
        EXPECT_EQ(read->size(), QSizeF(30, 20)) << format;
    }
}

TEST(DesignerGroup, AGroupHoldsItsMembersBoundsAndCommonLook) {
    auto a = std::make_shared<SKTRectangle>(), b = std::make_shared<SKTRectangle>();
    a->setBounds(R(0, 0, 10, 10));
    b->setBounds(R(20, 0, 10, 10));
    Group group({a, b});
    // The members' union is 30 by 10 from the origin; the group adds 4 points on each side, giving
    // 38 by 18 from -4, -4.
    EXPECT_EQ(group.bounds(), R(-4, -4, 38, 18));
    group.resizeByMovingKnob(kMiddleRightKnob, QPointF(72, 5)); // twice as wide: 76
    // Members scale about the group's left edge at -4. For b, 20 lies 24 from that edge, doubled
    // to 48, which puts it at 44. Heights stay as they were.
    EXPECT_EQ(a->bounds(), R(4, 0, 20, 10));
    EXPECT_EQ(b->bounds(), R(44, 0, 20, 10));

    // The first two alignments agree and the third does not, so comparing only neighbours at the
    // start would miss the difference.
    std::vector<GraphicPtr> texts;
    const int alignments[] = {0, 0, 2};
    const QColor colours[] = {Qt::red, Qt::blue, Qt::red};
    const double widths[] = {1, 3, 1};
    for (int i = 0; i < 3; ++i) {
        auto t = std::make_shared<SKTTextArea>();
        t->setContents(QStringLiteral("x"));
        t->setHorizontalAlignment(alignments[i]);
        t->setTextColor(colours[i]);
        t->setLineWidth(widths[i]);
        texts.push_back(t);
    }
    Group mixed(texts);
    // Disagreeing members give fixed answers: -1 for the alignment and black for the colour,
    // although none of the three is black.
    EXPECT_EQ(mixed.getHorizontalAlignment(), -1);
    EXPECT_EQ(mixed.getTextColor(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(mixed.lineWidth(), 1.0);
    // Neither a line nor a rectangle carries text settings, so the answers differ from the mixed
    // case. An empty group likewise gives an invalid colour rather than black.
    auto line = std::make_shared<SKTLine>();
    Group shapes({line, a});
    EXPECT_FALSE(shapes.getHorizontalAlignment());
    EXPECT_EQ(shapes.getVerticalAlignment(), 0u);
    EXPECT_FALSE(Group().getTextColor().isValid());
    EXPECT_EQ(shapes.kernAmount(), 0);
}

TEST(DesignerGroup, AReadGroupKeepsItsMembersAsThePageHasThem) {
    auto a = std::make_shared<SKTRectangle>();
    auto b = std::make_shared<SKTCircle>();
    a->setBounds(R(0, 0, 10, 10));
    b->setBounds(R(20, 0, 10, 10));
    auto group = std::make_shared<Group>(std::vector<GraphicPtr>{a, b});
    group->setBounds(R(300, 300, 5, 5)); // what the record says is replaced by the members' union
    GraphicArchiver archiver;
    // The group and its two members go into one archive, so the members are reached twice: through
    // the group and in the list itself.
    const QByteArray data = ArchivedData(archiver.refs({group, a, b}));
    GraphicUnarchiver coder;
    const std::vector<GraphicPtr> read = coder.graphics(coder.reader().readRoot(data));
    ASSERT_EQ(read.size(), 3u) << coder.reader().error().toStdString();
    const auto* g = dynamic_cast<const Group*>(read[0].get());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->members().size(), 2u);
    // Pointer equality matters here: separate copies with equal bounds would let an edit on the
    // page miss the group.
    EXPECT_EQ(g->members()[0], read[1]); // the same graphics, stored once
    EXPECT_EQ(g->bounds(), R(-4, -4, 38, 18));
    EXPECT_EQ(read[2]->className(), QStringLiteral("SKTCircle"));
}
