#pragma once

// Small interface classes shared by many windows: the cells of the source lists (an icon beside its text,
// a separator line), a box filled with a rounded gradient, a white panel with a grey edge, and a text field
// and a scroll area with a one-point border.

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QRectF>
#include <QScrollArea>
#include <QSizeF>
#include <QStyledItemDelegate>

// The geometry and drawing of a cell with an optional 16 x 16 image left of its text. A cell without an
// image is a group heading.
class ImageAndTextCell {
public:
    static constexpr qreal kImageSide = 16;
    static constexpr qreal kGap = 3;

    // A different image is stored at 16 x 16; the image already set is left as it is.
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    bool isGroupCell() const { return image_.isNull(); }

    // The bounds less the image strip, then moved in by 2 points at the top and left and 4 in height.
    QRectF titleRectForBounds(const QRectF& bounds) const;
    // The framework's size, wider by the image strip.
    QSizeF cellSize(const QSizeF& textSize) const;
    // Where the image goes in the frame (its top left corner, y growing downwards).
    QPointF imageOrigin(const QRectF& frame) const;
    // A group heading's frame: the text centred vertically.
    QRectF groupTextRect(const QRectF& frame, qreal textHeight) const;

private:
    qreal stripWidth() const { return (image_.isNull() ? 0 : image_.deviceIndependentSize().width()) + kGap; }
    QImage image_;
};

// Draws source-list rows as image-and-text cells: the image is the item's decoration, and editing happens
// in the title rectangle.
class ImageAndTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    static ImageAndTextCell cellFor(const QModelIndex& index);
};

// Draws a separator line across a row; the row is never edited.
class SeparatorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
        return nullptr;
    }
    // Blue while the list's window is the active one, the disabled text colour otherwise.
    static QColor lineColor(bool keyWindow);
    static QColor highlightColor() { return QColor::fromRgbF(0.976f, 1.0f, 1.0f); }
    // The upper of the two lines, in the row's frame.
    static QRectF lineRect(const QRectF& frame);
};

// A box filled with a gradient from the start to the stop colour, top to bottom, with rounded corners.
class TFCSGradientBox : public QFrame {
    Q_OBJECT
public:
    explicit TFCSGradientBox(QWidget* parent = nullptr);
    const QLinearGradient& theGradient() const { return gradient_; }
    void setTheGradient(const QLinearGradient& gradient) { gradient_ = gradient, update(); }
    const QColor& startColor() const { return startColor_; }
    void setStartColor(const QColor& c) { startColor_ = c; }
    const QColor& stopColor() const { return stopColor_; }
    void setStopColor(const QColor& c) { stopColor_ = c; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor startColor_;
    QColor stopColor_;
    QLinearGradient gradient_;
};

// A white panel with a grey left and top edge.
class TFWhiteView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A text field with a one-point border in its border colour (grey by default).
class TFNSTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TFNSTextField(QWidget* parent = nullptr);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor borderColor_;
};

// A scroll area with a one-point border in its border colour (grey by default).
class TFNScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit TFNScrollView(QWidget* parent = nullptr);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& c);

protected:
    bool event(QEvent* event) override;

private:
    QColor borderColor_;
};

// The grey of borders and disabled texts.
QColor tfGrayColor();
