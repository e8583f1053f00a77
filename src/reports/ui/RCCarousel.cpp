/*
 * Paints a row of report pages around a selected index and turns keys, clicks, wheel and slider
 * into moves of that index. User input goes through userSelect, which clamps the index, moves the
 * slider, repaints and emits the signal; setSelectedIndex changes the index silently. Painting and
 * hit testing both place items with transformFor, so clicks follow what is drawn. Images are
 * fetched from the data source on first drawing and cached by index, so noteNumberOfItemsChanged
 * has to be called when the items change. The icons and the title bar are painted in code as well.
 */
#include "reports/ui/RCCarousel.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The number of items drawn on each side of the selected one, so at most 13 pages are shown.
// Painting, itemFrame and itemAt share it, which keeps undrawn items from being hit.
constexpr int kSideItems = 6;
constexpr double kSideAngle = 62.0;
constexpr double kSliderHeight = 18.0;
// Report pages stand upright: the slots have the shape of a letter page.
constexpr double kWidthForHeight = 8.5 / 11.0;

// Ten corners alternate between the outer and inner radius, 36 degrees apart, starting straight up
// because y grows downward. A width of 10 gives radii of 5 and 2.1. Only the width is used, so the
// rectangle is expected to be square.
QPolygonF starPolygon(const QRectF& r) {
    QPolygonF star;
    const QPointF c = r.center();
    const double outer = r.width() / 2.0, inner = outer * 0.42;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? inner : outer;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    }
    return star;
}

} // namespace

// ---- Icons ----

namespace RCIcons {

QImage icon(Kind kind, bool halo, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge within the image. For size 16 this is a 15
    // by 15 square, and the shape inside it, inset by 1.6 on each side, is 11.8 wide.
    const QRectF all(0.5, 0.5, size - 1.0, size - 1.0);
    if (halo) {
        QRadialGradient glow(all.center(), size / 2.0);
        glow.setColorAt(0.0, QColor(255, 255, 255, 200));
        glow.setColorAt(1.0, QColor(120, 160, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(all);
    }
    const QRectF inner = all.adjusted(size * 0.1, size * 0.1, -size * 0.1, -size * 0.1);
    switch (kind) {
    case Kind::FavoriteInactive:
        p.setPen(QPen(QColor(130, 130, 130), 1.0));
        p.setBrush(QColor(235, 235, 235));
        p.drawPolygon(starPolygon(inner));
        break;
    case Kind::FavoriteActive:
        p.setPen(QPen(QColor(170, 110, 0), 1.0));
        p.setBrush(QColor(255, 196, 30));
        p.drawPolygon(starPolygon(inner));
        break;
    case Kind::Delete: {
        p.setPen(Qt::NoPen);
        p.setBrush(halo ? QColor(230, 60, 50) : QColor(190, 40, 35));
        p.drawEllipse(inner);
        // The cross gets thicker with the icon but not thinner than 1.5: size 16 gives 2, size 8
        // still gives 1.5.
        p.setPen(QPen(Qt::white, std::max(1.5, size / 8.0), Qt::SolidLine, Qt::RoundCap));
        const QRectF x = inner.adjusted(inner.width() * 0.3, inner.height() * 0.3, -inner.width() * 0.3,
                                        -inner.height() * 0.3);
        p.drawLine(x.topLeft(), x.bottomRight());
        p.drawLine(x.topRight(), x.bottomLeft());
        break;
    }
    }
    return image;
}

QImage noMatchFound(const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 250));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(180, 180, 180), 2));
    p.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    QFont font = p.font();
    // The text is a tenth of the image height but at least 10 pixels, so a height of 220 gives 22.
    font.setPixelSize(std::max(10, size.height() / 10));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(120, 120, 120));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QObject::tr("No Match Found"));
    return image;
}

} // namespace RCIcons

// ---- The carousel ----

RCCarouselView::RCCarouselView(QWidget* parent) : QWidget(parent) {
    // Without a focus policy the widget would not get the arrow, Home and End keys.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(400, 220);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("coverFlowSlider"));
    slider_->setMinimum(0);
    // Reacts to the user's slider moves. The view's own slider changes are made with signals
    // blocked, so they do not come back as user selections.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (value != selected_)
            userSelect(value);
    });
}

void RCCarouselView::setDataSource(DataSource source) {
    source_ = std::move(source);
    noteNumberOfItemsChanged();
}

// The cache goes first because its keys are indexes, which may now mean other items. The selection
// is clamped without a signal: index 7 of 10 items becomes 3 when 4 remain. With no items it rests
// at 0, so code that draws or hits items has to check count_ as well.
void RCCarouselView::noteNumberOfItemsChanged() {
    cache_.clear();
    count_ = source_.count ? std::max(0, source_.count()) : 0;
    selected_ = std::clamp(selected_, 0, std::max(0, count_ - 1));
    // Lowering the maximum can change the slider's value, which would otherwise be reported as a
    // user selection.
    const QSignalBlocker block(slider_);
    slider_->setMaximum(std::max(0, count_ - 1));
    slider_->setValue(selected_);
    slider_->setVisible(count_ > 1);
    update();
}

// The slider is not moved here; a caller that wants it in step also calls updateSliderWithValue.
void RCCarouselView::setSelectedIndex(int index) {
    index = std::clamp(index, 0, std::max(0, count_ - 1));
    if (index == selected_)
        return;
    selected_ = index;
    update();
}

void RCCarouselView::setCenterItemPercent(double percent) {
    centerPercent_ = std::clamp(percent, 0.1, 1.0);
    update();
}

void RCCarouselView::updateSliderWithValue(int value) {
    const QSignalBlocker block(slider_);
    slider_->setValue(value);
}

void RCCarouselView::userSelect(int index) {
    index = std::clamp(index, 0, std::max(0, count_ - 1));
    // At either end the clamped index equals the current one, so a further key press emits
    // nothing. The slider is compared too: if it is out of step, the call goes on, corrects it and
    // emits the signal.
    if (index == selected_ && slider_->value() == index)
        return;
    // The new index is stored before the signal goes out, so a receiver that asks selectedIndex()
    // gets the new value.
    selected_ = index;
    updateSliderWithValue(index);
    update();
    Q_EMIT selectedIndexChanged(index);
}

QImage RCCarouselView::imageAt(int index) {
    const auto it = cache_.constFind(index);
    if (it != cache_.constEnd())
        return *it;
    QImage image = source_.image ? source_.image(index) : QImage();
    // A null image is cached too, so an item without one is not asked for again at each repaint.
    cache_.insert(index, image);
    return image;
}

// Leaves out the 24 pixels at the bottom that hold the slider: a height of 220 leaves 196 for the
// pages.
QRectF RCCarouselView::imageArea() const {
    return QRectF(0, 0, width(), std::max(0.0, height() - kSliderHeight - 6));
}

// Returns the upright box around the turned page, not its slanted outline. The page size must be
// computed as in drawItem, or clicks would no longer match the picture. Indexes outside the list
// or too far from the selection give an empty rectangle, which contains no point.
QRectF RCCarouselView::itemFrame(int index) const {
    if (index < 0 || index >= count_ || std::abs(index - selected_) > kSideItems)
        return {};
    const QRectF area = imageArea();
    const double h = area.height() * centerPercent_;
    const double w = std::min(h * kWidthForHeight, area.width() * 0.5);
    const QRectF page(-w / 2, -h / 2, w, h);
    return transformFor(index, page).mapRect(page);
}

// Maps a page centred on the origin to its place in the widget. The selected page is only moved;
// side pages are also turned in perspective, with opposite angles left and right. For a page 100
// wide, the neighbours' centres lie 85, 113 and 141 from the middle.
QTransform RCCarouselView::transformFor(int index, const QRectF& page) const {
    const QRectF area = imageArea();
    const int d = index - selected_;
    const double cy = area.center().y() - area.height() * 0.04;
    double cx = area.center().x();
    QTransform t;
    if (d == 0) {
        t.translate(cx, cy);
        return t;
    }
    const double sign = d < 0 ? -1.0 : 1.0;
    const double step = page.width() * 0.28;
    cx += sign * (page.width() * 0.85 + step * (std::abs(d) - 1));
    // The translation has to come before the rotation: the page then turns about its own vertical
    // middle, not about the widget's left edge.
    t.translate(cx, cy);
    t.rotate(-sign * kSideAngle, Qt::YAxis);
    return t;
}

void RCCarouselView::drawItem(QPainter& p, int index) {
    const QRectF area = imageArea();
    const double h = area.height() * centerPercent_;
    const double w = std::min(h * kWidthForHeight, area.width() * 0.5);
    const QRectF page(-w / 2, -h / 2, w, h);
    p.save();
    p.setTransform(transformFor(index, page));
    const QImage image = imageAt(index);
    QRectF target = page;
    if (!image.isNull()) {
        // The image keeps its shape inside the slot, standing on its bottom edge.
        const QSizeF fitted = QSizeF(image.size()).scaled(page.size(), Qt::KeepAspectRatio);
        // A wide image of 200 by 100 in a slot of 85 by 110 becomes 85 by 42.5 and fills the lower
        // part of the slot. The frame, reflection and shading below use this fitted rectangle.
        target = QRectF(page.center().x() - fitted.width() / 2, page.bottom() - fitted.height(),
                        fitted.width(), fitted.height());
        p.drawImage(target, image);
    } else {
        p.fillRect(page, Qt::white);
        p.setPen(QColor(90, 90, 90));
        QFont font = p.font();
        font.setPixelSize(std::max(9, int(h / 12)));
        p.setFont(font);
        const QString title = source_.title ? source_.title(index) : QString();
        p.drawText(page.adjusted(8, 8, -8, -8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
        p.setPen(QColor(215, 215, 215));
        // Ruled lines stand in for the report's text, starting 30 percent down the page to leave
        // room for the title.
        for (double y = page.top() + h * 0.3; y < page.bottom() - 8; y += h / 14)
            p.drawLine(QPointF(page.left() + 10, y), QPointF(page.right() - 10, y));
    }
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(target);
    // The reflection on the floor.
    QLinearGradient fade(target.bottomLeft(), target.bottomLeft() + QPointF(0, target.height() * 0.25));
    fade.setColorAt(0, QColor(255, 255, 255, 50));
    fade.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(target.left(), target.bottom() + 2, target.width(), target.height() * 0.25), fade);
    // Side pages are darkened after everything else on them is drawn, which sets off the selected
    // page.
    if (index != selected_)
        p.fillRect(target, QColor(0, 0, 0, 70));
    p.restore();
}

void RCCarouselView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient back(0, 0, 0, height());
    back.setColorAt(0, QColor(40, 40, 44));
    back.setColorAt(1, QColor(8, 8, 10));
    p.fillRect(rect(), back);
    if (count_ <= 0)
        return;
    // Farthest first, the selected item last.
    for (int d = kSideItems; d >= 1; --d)
        for (int index : {selected_ - d, selected_ + d})
            if (index >= 0 && index < count_)
                drawItem(p, index);
    drawItem(p, selected_);
}

// Tests from the middle outwards, the reverse of the painting order, so where pages overlap the
// one nearer the middle wins. Returns -1 when no page is hit.
int RCCarouselView::itemAt(const QPointF& point) const {
    if (itemFrame(selected_).contains(point))
        return selected_;
    for (int d = 1; d <= kSideItems; ++d)
        for (int index : {selected_ - d, selected_ + d})
            if (itemFrame(index).contains(point))
                return index;
    return -1;
}

void RCCarouselView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        userSelect(selected_ - 1);
        return;
    case Qt::Key_Right:
        userSelect(selected_ + 1);
        return;
    case Qt::Key_Home:
        userSelect(0);
        return;
    case Qt::Key_End:
        // With no items this passes -1, which userSelect clamps to 0 and drops as no change.
        userSelect(count_ - 1);
        return;
    default:
        // Other keys go to the base class, which ignores them so that the parent can handle them.
        QWidget::keyPressEvent(event);
    }
}

void RCCarouselView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const int index = itemAt(event->position());
    if (index >= 0 && index != selected_)
        userSelect(index);
}

void RCCarouselView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends a press before the double-click, so a side page has already been selected by then.
    // The signal goes out only if the point now lies on the middle page.
    if (itemAt(event->position()) == selected_ && count_ > 0)
        Q_EMIT selectionDoubleClicked(selected_);
}

void RCCarouselView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // The axis with the larger movement counts, and each event moves one item whatever its size:
    // (0, -120) and (-30, 10) both go to the next one.
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (step != 0)
        userSelect(selected_ + (step < 0 ? 1 : -1));
    // Accepted even at the ends of the list, so a surrounding scroll area does not start to
    // scroll.
    event->accept();
}

void RCCarouselView::resizeEvent(QResizeEvent*) {
    layoutSlider();
}

// Centres the slider at half the width, but at least 120. In a view of 400 by 220 it sits at x
// 100, y 200 and is 200 wide, below the image area that ends at 196.
void RCCarouselView::layoutSlider() {
    const int w = std::max(120, width() / 2);
    slider_->setGeometry((width() - w) / 2, height() - int(kSliderHeight) - 2, w, int(kSliderHeight));
}

// ---- The title ----

RCCoverFlowTitle::RCCoverFlowTitle(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(36);
}

void RCCoverFlowTitle::setTitle(const QString& title, bool favorite) {
    title_ = title;
    favorite_ = favorite;
    update();
}

QSize RCCoverFlowTitle::sizeHint() const {
    return QSize(300, 36);
}

void RCCoverFlowTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(8, 8, 10));
    QFont font = p.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, title_);
    if (!favorite_)
        return;
    // The star sits 4 points left of the centred title.
    const int textWidth = QFontMetrics(font).horizontalAdvance(title_);
    const QImage star = RCIcons::icon(RCIcons::Kind::FavoriteActive, false, 24);
    const double slice = (width() - textWidth) / 2.0;
    const double x = std::floor(slice - 4 - star.width());
    const double y = std::ceil((height() - star.height()) / 2.0);
    p.drawImage(QPointF(x, y), star);
}
