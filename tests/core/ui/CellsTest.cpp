/*
 * Checks cell and panel drawing in two ways: geometry functions are called with plain rectangles,
 * while delegates and widgets are painted into images whose pixels are sampled. Sampled pixels and
 * expected colours are both brought to opaque 8-bit values before they are compared. The last test
 * looks up value transformers by name and runs a table of inputs through them, which needs the
 * registration call first.
 */
#include "core/ui/Cells.h"
#include "core/ui/ValueTransformers.h"
#include "core/values/BalDecimal.h"

#include <QApplication>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {
// Colours compared as the 8-bit pixels they paint.
QRgb rgb(const QColor& c) {
    // QColor::rgb() reports an opaque alpha whatever the colour's own alpha is, which matches the
    // alpha forced by pixel() below.
    return c.rgb();
}
QRgb pixel(const QImage& picture, int x, int y) {
    return picture.pixel(x, y) | 0xFF000000u;
}

QImage image(int w, int h) {
    QImage i(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is filled; the red is what the delegate test later
    // looks for on its canvas.
    i.fill(Qt::red);
    return i;
}
} // namespace

TEST(CellsTest, ImageAndTextGeometry) {
    ImageAndTextCell cell;
    EXPECT_TRUE(cell.isGroupCell());
    // The cell adds 3 to the text width, 80 + 3 = 83. With a 16 point image it becomes 80 + 16 + 3
    // = 99, and the title rectangle starts 16 further right and is 16 narrower.
    EXPECT_EQ(cell.cellSize(QSizeF(80, 20)), QSizeF(83, 20));
    EXPECT_EQ(cell.titleRectForBounds(QRectF(0, 0, 100, 20)), QRectF(5, 2, 97, 16));
    // The 15 high text rectangle sits in the middle of the 21 high bounds: 10 + (21 - 15) / 2 =
    // 13.
    EXPECT_EQ(cell.groupTextRect(QRectF(0, 10, 100, 21), 14), QRectF(0, 13, 100, 15));

    cell.setImage(image(32, 32));
    EXPECT_FALSE(cell.isGroupCell());
    // The 32 by 32 picture is stored scaled down to 16 by 16.
    EXPECT_EQ(cell.image().size(), QSize(16, 16));
    // A QImage gets a new cache key when its pixels are altered, so an equal key shows that the
    // stored image was not scaled a second time.
    const qint64 stored = cell.image().cacheKey();
    cell.setImage(cell.image()); // the image already set: left alone
    EXPECT_EQ(cell.image().cacheKey(), stored);
    EXPECT_EQ(cell.cellSize(QSizeF(80, 20)), QSizeF(99, 20));
    EXPECT_EQ(cell.titleRectForBounds(QRectF(0, 0, 100, 20)), QRectF(21, 2, 81, 16));
    // Centred: the lower edge at the middle plus half the image, rounded up, one point up.
    EXPECT_EQ(cell.imageOrigin(QRectF(0, 0, 100, 21)), QPointF(3, 2));
}

TEST(CellsTest, DelegatesDrawTheirRows) {
    QStandardItemModel model;
    auto* withImage = new QStandardItem(QStringLiteral("Customers"));
    withImage->setData(image(16, 16), Qt::DecorationRole);
    model.appendRow(withImage);
    model.appendRow(new QStandardItem(QStringLiteral("Customers"))); // the same text without an image
    QTreeView view;
    view.setModel(&model);
    ImageAndTextDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.font = view.font();
    // Row 1 has the same text and no image, so the difference in width is the image alone.
    const QSize plain = delegate.sizeHint(option, model.index(1, 0));
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)).width(), plain.width() + 16);

    QImage canvas(200, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter p(&canvas);
        delegate.paint(&p, option, model.index(0, 0));
    }
    // The image starts near the left edge and is 16 wide, so this point lies inside it.
    EXPECT_EQ(pixel(canvas, 10, 9), rgb(Qt::red));

    // The separator's colour follows whether its window is the active one.
    EXPECT_NE(SeparatorDelegate::lineColor(true), SeparatorDelegate::lineColor(false));
    // A line one point high in the middle of 10: (10 - 1) / 2 = 4.5.
    EXPECT_EQ(SeparatorDelegate::lineRect(QRectF(0, 0, 50, 10)), QRectF(0, 4.5, 50, 1));
    SeparatorDelegate separator;
    QStyleOptionViewItem lineOption;
    lineOption.rect = QRect(0, 0, 50, 10);
    lineOption.widget = &view;
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        separator.paint(&p, lineOption, QModelIndex());
    }
    // The colour is painted over white like the separator itself, so a translucent colour would be
    // compared in its blended form.
    QColor expected = SeparatorDelegate::lineColor(view.isActiveWindow());
    QImage reference(1, 1, QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::white);
    {
        QPainter p(&reference);
        p.fillRect(QRectF(0, 0, 1, 1), expected);
    }
    // The line at 4.5 lands on pixel row 5: row 4 keeps the white canvas and row 6 takes the
    // highlight.
    EXPECT_EQ(pixel(canvas, 10, 4), rgb(Qt::white));
    EXPECT_EQ(pixel(canvas, 10, 5), pixel(reference, 0, 0));
    EXPECT_EQ(pixel(canvas, 10, 6), rgb(SeparatorDelegate::highlightColor()));
    EXPECT_EQ(separator.createEditor(&view, lineOption, QModelIndex()), nullptr);
}

TEST(CellsTest, PanelsAndBorders) {
    TFCSGradientBox box;
    box.resize(40, 30);
    const QImage boxPicture = box.grab().toImage();
    EXPECT_EQ(pixel(boxPicture, 20, 15), rgb(QColor::fromRgbF(0.85f, 0.85f, 0.85f)));
    EXPECT_EQ(pixel(boxPicture, 20, 2), pixel(boxPicture, 20, 27)); // filled evenly

    TFWhiteView white;
    white.resize(40, 30);
    const QImage whitePicture = white.grab().toImage();
    // The gray border runs along the left and top edges; the last column, 39, and the last row,
    // 29, stay white.
    EXPECT_EQ(pixel(whitePicture, 0, 15), rgb(tfGrayColor()));
    EXPECT_EQ(pixel(whitePicture, 20, 0), rgb(tfGrayColor()));
    EXPECT_EQ(pixel(whitePicture, 39, 15), rgb(Qt::white));
    EXPECT_EQ(pixel(whitePicture, 20, 29), rgb(Qt::white));

    TFNSTextField field;
    field.resize(80, 24);
    EXPECT_EQ(field.borderColor(), tfGrayColor());
    // The field starts with the gray border, and a new colour shows in the next picture grabbed
    // from it.
    field.setBorderColor(Qt::blue);
    EXPECT_EQ(pixel(field.grab().toImage(), 40, 0), rgb(Qt::blue));
    TFNScrollView scroll;
    scroll.resize(80, 60);
    EXPECT_EQ(pixel(scroll.grab().toImage(), 0, 30), rgb(tfGrayColor()));
}

TEST(CellsTest, NamedValueTransformers) {
    TFValueTransformers::RegisterTranformers();
    const auto t = [](const char* name) {
        auto transformer = TFValueTransformers::valueTransformerForName(QString::fromLatin1(name));
        EXPECT_NE(transformer, nullptr) << name;
        return transformer;
    };
    const QColor gray = tfGrayColor();
    // A null variant counts as false for GrayIfFalse but is neither one nor NaN, so IsEqualToOne
    // answers false and IsNotEqualToNaN answers true. Numbers other than zero count as true: 5
    // gives black just as true does.
    struct Case {
        const char* name;
        QVariant in;
        QVariant out;
    } cases[] = {
        {"GrayIfFalse", QVariant(), gray},
        {"GrayIfFalse", 0, gray},
        {"GrayIfFalse", 5, QColor(Qt::black)},
        {"GrayIfFalse", true, QColor(Qt::black)},
        {"IsEqualToOne", 1.0, true},
        {"IsEqualToOne", 2, false},
        {"IsEqualToOne", QVariant(), false},
        {"IsEqualToZero", 0, true},
        {"IsEqualToZero", QVariant::fromValue(DecimalNumber::Zero()), true},
        {"IsNotEqualToNaN", QVariant::fromValue(DecimalNumber::NotANumber()), false},
        {"IsNotEqualToNaN", QVariant(), true},
        {"IsNotEqualToNaN", 3, true},
        {"DisplayNotesImage", QStringLiteral(""), QVariant()},
        {"DisplayNotesImage", QVariant(), QVariant()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t(c.name)->transformedValue(c.in), c.out) << c.name << " " << c.in.toString().toStdString();

    // Any picture will do here, while the empty and null notes in the table give no value at all.
    const QVariant notes = t("DisplayNotesImage")->transformedValue(QStringLiteral("Call back on Monday"));
    EXPECT_FALSE(notes.value<QImage>().isNull());
    EXPECT_NE(t("DisplayInactiveAsDisabled")->transformedValue(true),
              t("DisplayInactiveAsDisabled")->transformedValue(false));
    EXPECT_EQ(t("GrayIfFalse")->transformedValueClass(), QMetaType::fromType<QColor>());
    EXPECT_FALSE(TFValueTransformer::allowsReverseTransformation());
    // An unknown name gives null, so callers have to check the result of the lookup.
    EXPECT_EQ(TFValueTransformers::valueTransformerForName(QStringLiteral("NoSuch")), nullptr);
}
