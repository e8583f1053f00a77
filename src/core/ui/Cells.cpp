#include "core/ui/Cells.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QColor tfGrayColor() {
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}

// ---- Image and text --------------------------------------------------------------------------------------

void ImageAndTextCell::setImage(const QImage& image) {
    if (image.cacheKey() == image_.cacheKey() && !image.isNull())
        return;
    if (image.isNull()) {
        image_ = QImage();
        return;
    }
    image_ =
        image.deviceIndependentSize() == QSizeF(kImageSide, kImageSide)
            ? image
            : image.scaled(int(kImageSide), int(kImageSide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QRectF ImageAndTextCell::titleRectForBounds(const QRectF& bounds) const {
    const qreal strip = stripWidth();
    const QRectF rest(bounds.x() + strip, bounds.y(), std::max<qreal>(0, bounds.width() - strip),
                      bounds.height());
    return QRectF(rest.x() + 2, rest.y() + 2, rest.width(), rest.height() - 4);
}

QSizeF ImageAndTextCell::cellSize(const QSizeF& textSize) const {
    return QSizeF(textSize.width() + stripWidth(), textSize.height());
}

QPointF ImageAndTextCell::imageOrigin(const QRectF& frame) const {
    const QSizeF size = image_.deviceIndependentSize();
    // The image's lower edge sits at the middle of the frame plus half the image, rounded up, one point up.
    const qreal bottom = frame.y() - 1 + std::ceil((frame.height() + size.height()) / 2);
    return QPointF(frame.x() + kGap, bottom - size.height());
}

QRectF ImageAndTextCell::groupTextRect(const QRectF& frame, qreal textHeight) const {
    const qreal offset = std::floor((frame.height() - textHeight) / 2);
    return QRectF(frame.x(), frame.y() + offset, frame.width(), frame.height() - 2 * offset);
}

ImageAndTextCell ImageAndTextDelegate::cellFor(const QModelIndex& index) {
    ImageAndTextCell cell;
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.canConvert<QImage>())
        cell.setImage(decoration.value<QImage>());
    else if (decoration.canConvert<QPixmap>())
        cell.setImage(decoration.value<QPixmap>().toImage());
    else if (decoration.canConvert<QIcon>())
        cell.setImage(decoration.value<QIcon>()
                          .pixmap(int(ImageAndTextCell::kImageSide), int(ImageAndTextCell::kImageSide))
                          .toImage());
    return cell;
}

void ImageAndTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const ImageAndTextCell cell = cellFor(index);
    const QRectF frame(option.rect);
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(
        opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    if (cell.isGroupCell()) {
        const qreal textHeight = painter->fontMetrics().height();
        painter->drawText(cell.groupTextRect(frame, textHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->drawImage(cell.imageOrigin(frame), cell.image());
        painter->drawText(cell.titleRectForBounds(frame), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
}

QSize ImageAndTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    opt.icon = QIcon();
    opt.decorationSize = QSize();
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    const QSize base = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
    return cellFor(index).cellSize(QSizeF(base)).toSize();
}

void ImageAndTextDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
    editor->setGeometry(cellFor(index).titleRectForBounds(QRectF(option.rect)).toRect());
}

// ---- Separators ----------------------------------------------------------------------------------------

QColor SeparatorDelegate::lineColor(bool keyWindow) {
    if (keyWindow)
        return QColor::fromRgbF(0.349f, 0.6f, 0.898f, 0.6f);
    return QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
}

QRectF SeparatorDelegate::lineRect(const QRectF& frame) {
    return QRectF(frame.x(), frame.y() + (frame.height() - 2) / 2 + 0.5, frame.width(), 1);
}

void SeparatorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex&) const {
    const bool keyWindow = option.widget && option.widget->window()->isActiveWindow();
    const QRectF line = lineRect(QRectF(option.rect));
    painter->fillRect(line, lineColor(keyWindow));
    painter->fillRect(line.translated(0, 1), highlightColor());
}

// ---- Boxes and panels ----------------------------------------------------------------------------------

TFCSGradientBox::TFCSGradientBox(QWidget* parent) : QFrame(parent) {
    // Both ends the same light grey: the box is filled evenly unless someone sets other colours.
    startColor_ = QColor::fromRgbF(0.85f, 0.85f, 0.85f, 1.0f);
    stopColor_ = startColor_;
    gradient_.setColorAt(0, startColor_);
    gradient_.setColorAt(1, stopColor_);
}

void TFCSGradientBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g = gradient_;
    g.setStart(QPointF(0, 0));
    g.setFinalStop(QPointF(0, height()));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5.0, 5.0);
    p.fillPath(path, g);
}

void TFWhiteView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(tfGrayColor(), 1));
    const qreal w = width(), h = height();
    // The left edge from the bottom up, then the top edge.
    QPainterPath edge;
    edge.moveTo(0.5, h);
    edge.lineTo(0.5, 0.5);
    edge.lineTo(w, 0.5);
    p.drawPath(edge);
}

TFNSTextField::TFNSTextField(QWidget* parent) : QLineEdit(parent), borderColor_(tfGrayColor()) {
    setFrame(false);
    setTextMargins(2, 1, 2, 1);
}

void TFNSTextField::setBorderColor(const QColor& c) {
    if (c == borderColor_)
        return;
    borderColor_ = c;
    update();
}

void TFNSTextField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setPen(QPen(borderColor_, 1.0));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

TFNScrollView::TFNScrollView(QWidget* parent) : QScrollArea(parent), borderColor_(tfGrayColor()) {
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(1, 1, 1, 1);
}

void TFNScrollView::setBorderColor(const QColor& c) {
    borderColor_ = c;
    update();
}

bool TFNScrollView::event(QEvent* event) {
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Paint) {
        QPainter p(this);
        p.setPen(QPen(borderColor_, 1.0));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    return handled;
}
