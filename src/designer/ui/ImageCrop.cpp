/*
 * Lets the user crop a picture in place, with a widget laid over the canvas for dragging the crop
 * rectangle and a controller that applies the result to the graphic. The crop and picture
 * rectangles are kept unzoomed, relative to the widget's frame, with y running up from its bottom
 * edge; viewPoint() and drawn() convert from and to Qt's downward y. The controller builds the
 * widget when cropping starts, and Apply and Cancel both end in finish(), which removes it and
 * hands the remembered selection to the callback.
 */
#include "designer/ui/ImageCrop.h"

#include "designer/CropGeometry.h"
#include "designer/DesignerTypes.h"
#include "designer/ui/CanvasTracking.h"
#include "designer/ui/CanvasView.h"
#include "designer/ui/TemplateDialogs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <cmath>

namespace designer {

namespace {

constexpr QSize kButtonSize(64, 22);

QPushButton* CropButton(const QString& key, QWidget* parent) {
    auto* b = new QPushButton(DesignerString(key), parent);
    // Named after the key rather than the displayed text: "Apply" becomes "apply".
    b->setObjectName(key.toLower());
    QFont small = b->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    b->setFont(small);
    b->setFixedSize(kButtonSize);
    // Without its own cursor the button would inherit the resize or hand cursor set on the crop
    // view.
    b->setCursor(Qt::ArrowCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(60, 60, 60, 220);"
                                    " border: 1px solid rgba(255, 255, 255, 160); border-radius: 4px; }"
                                    "QPushButton:pressed { background: rgba(20, 20, 20, 240); }"));
    return b;
}

double Zoom(const SKTGraphicView* canvas) {
    return canvas ? canvas->zoomFactor() : 1.0;
}

} // namespace

// ---- FWCropView

FWCropView::FWCropView(SKTGraphicView* canvas)
    : QWidget(canvas), m_canvas(canvas), m_apply(CropButton(QStringLiteral("Apply"), this)),
      m_cancel(CropButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("FWCropView"));
    // Qt otherwise reports moves only while a button is held, and the cursor could not follow the
    // border parts on hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

void FWCropView::setImageRect(const QRectF& rect) {
    m_imageRect = rect;
    // Only a crop of zero width is initialised, so a later call with another picture rectangle
    // keeps what the user has dragged.
    if (m_cropRect.width() == 0)
        m_cropRect = InitialCropRect(rect);
    update();
}

void FWCropView::setCanvasFrame(const QRectF& frame) {
    m_frame = frame;
    const double zoom = Zoom(m_canvas);
    // The widget takes the smallest whole-pixel rectangle around the zoomed frame, while m_frame
    // keeps the exact values for the conversions.
    setGeometry(QRectF(frame.topLeft() * zoom, frame.size() * zoom).toAlignedRect());
    placeButtons();
}

void FWCropView::placeButtons() {
    // In the 40-point strip under the picture: Cancel, then Apply.
    const double zoom = Zoom(m_canvas);
    const int middle = width() / 2;
    // Only the position follows the zoom, not the button size: a frame 240 high at zoom 2 gives
    // 440 - 11 = 429.
    const int y = int(std::lround((m_frame.height() - 20) * zoom)) - kButtonSize.height() / 2;
    m_cancel->move(middle - 4 - kButtonSize.width(), y);
    m_apply->move(middle + 4, y);
}

// Turns widget pixels into crop coordinates: with a frame 240 high at zoom 2, pixel (100, 80)
// becomes (50, 200).
QPointF FWCropView::viewPoint(QPointF p) const {
    const double zoom = Zoom(m_canvas);
    return QPointF(p.x() / zoom, m_frame.height() - p.y() / zoom);
}

// Flips a crop-space rectangle for painting, still unzoomed because the painter is scaled: y 40
// and height 50 in a frame 240 high give a top of 150.
QRectF FWCropView::drawn(const QRectF& r) const {
    return QRectF(r.x(), m_frame.height() - r.y() - r.height(), r.width(), r.height());
}

void FWCropView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(Zoom(m_canvas), Zoom(m_canvas));
    const QRectF bounds(QPointF(0, 0), m_frame.size());
    p.drawImage(drawn(m_imageRect), m_origImage);
    const auto shadeOutside = [&](const QRectF& hole, double alpha) {
        QPainterPath path;
        // With odd-even filling the inner rectangle counts as a hole, so only the area around it
        // is darkened.
        path.setFillRule(Qt::OddEvenFill);
        path.addRoundedRect(bounds, 3, 3);
        path.addRect(drawn(hole));
        p.fillPath(path, QColor::fromRgbF(0, 0, 0, float(alpha)));
    };
    // The two shades add up: outside the picture 0.35 * 0.7 leaves about a quarter of the light,
    // while picture parts outside the crop keep 70%.
    shadeOutside(m_imageRect, 0.65);
    shadeOutside(m_cropRect, 0.3);
    // The border: black a little outside, white on the rectangle, corner marks on a large enough crop.
    const bool corners = CropDrawsCornerMarks(m_cropRect);
    // Black goes first so that the white lines and corner marks lie on top of it.
    for (const bool black : {true, false}) {
        const QRectF r = drawn(black ? m_cropRect.adjusted(-0.75, -0.75, 0.75, 0.75) : m_cropRect);
        const QColor colour = black ? Qt::black : Qt::white;
        p.setPen(QPen(colour, black ? 0.75 : 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        if (!corners)
            continue;
        p.setPen(QPen(colour, 2.5));
        const double arm = 12;
        for (const QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            // The arms point into the rectangle; at the top right corner dx is -12 and dy is 12.
            const double dx = c.x() == r.left() ? arm : -arm, dy = c.y() == r.top() ? arm : -arm;
            p.drawLine(c, c + QPointF(dx, 0));
            p.drawLine(c, c + QPointF(0, dy));
        }
    }
}

void FWCropView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = viewPoint(event->position());
    // A zero part means no drag: the press goes to the base class, and later moves only update the
    // cursor.
    m_part = event->button() == Qt::LeftButton ? BorderPartForPoint(m_cropRect, at) : 0;
    if (!m_part) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_last = at;
    if (m_part == kCropInside)
        setCursor(Qt::ClosedHandCursor);
}

void FWCropView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = viewPoint(event->position());
    if (!m_part) {
        setCursor(ResizeCursor(CursorForCropPart(BorderPartForPoint(m_cropRect, at))));
        return;
    }
    m_cropRect = DragCropRect(m_part, m_cropRect, m_imageRect, at, m_last);
    // Drags advance step by step, so the next move must be measured from this point and not from
    // the press.
    m_last = at;
    update();
}

void FWCropView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_part) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release point may differ from the last move, so it is applied as a final step before the
    // drag ends.
    m_cropRect = DragCropRect(m_part, m_cropRect, m_imageRect, viewPoint(event->position()), m_last);
    if (m_part == kCropInside)
        setCursor(Qt::OpenHandCursor);
    m_part = 0;
    update();
}

// ---- FWCropController

FWCropController::FWCropController(std::function<void(const std::vector<SKTGraphic*>&)> done)
    : m_done(std::move(done)) {}

FWCropController::~FWCropController() {
    hideCropUI();
}

void FWCropController::showCropUIForSKTImage(SKTImage& image, SKTGraphicView& canvas) {
    // Held weakly: if the graphic goes away during cropping, the lock yields null and Apply
    // changes nothing.
    m_sktImage = image.weak_from_this();
    const CropViewPlacement placement = PlaceCropView(image.bounds());
    m_isSmallImage = placement.smallImage;
    m_cropView = new FWCropView(&canvas);
    if (image.image())
        m_cropView->setOrigImage(image.image()->image);
    m_cropView->setSmallImage(placement.smallImage);
    m_cropView->setCanvasFrame(placement.frame);
    m_cropView->setImageRect(placement.imageRect);
    connect(m_cropView->applyButton(), &QPushButton::clicked, this, &FWCropController::applyAction);
    connect(m_cropView->cancelButton(), &QPushButton::clicked, this, &FWCropController::cancelAction);
    m_cropView->show();
    m_cropView->raise();
}

void FWCropController::hideCropUI() {
    delete m_cropView;
}

// Keeps weak references, so graphics deleted while the crop view is up drop out of the list
// finish() passes on.
void FWCropController::setSelection(const std::vector<SKTGraphic*>& selection) {
    m_selection.clear();
    for (SKTGraphic* g : selection)
        m_selection.push_back(g->weak_from_this());
}

ImagePtr FWCropController::croppedImage() {
    const auto graphic = std::dynamic_pointer_cast<SKTImage>(m_sktImage.lock());
    if (!graphic || !graphic->image() || graphic->image()->isNull() || !m_cropView)
        return nullptr;
    QRectF c = m_cropView->cropRect();
    if (c.isEmpty())
        return nullptr;
    // From here the crop is relative to the picture's own corner: a crop at (30, 70) over a
    // picture at (10, 50) becomes (20, 20).
    c.translate(-m_cropView->imageRect().topLeft());
    const ImagePtr image = graphic->image();
    const bool vector = image->format == "pdf";
    const QSize pixels = vector ? image->size().toSize() : image->image.size();
    const QRect source = CroppedPixelRect(c, pixels, graphic->bounds().size());
    if (source.isEmpty())
        return nullptr;
    // A PDF is returned whole; the crop travels in m_croppedRect, and the flag tells applyAction()
    // to use it. The result therefore only signals success here.
    if (vector) {
        m_drawsCropped = true;
        m_croppedRect = c;
        return image;
    }
    // Pixel rows run top down; the crop's y runs up from the bottom row.
    const QImage piece = image->image.copy(
        QRect(source.x(), pixels.height() - source.y() - source.height(), source.width(), source.height()));
    return DesignerImage::FromImage(piece);
}

void FWCropController::applyAction() {
    // Must run first, since it sets the flag and rectangle tested below. A non-null result also
    // guarantees that the crop view exists.
    const ImagePtr image = croppedImage();
    const auto graphic = std::dynamic_pointer_cast<SKTImage>(m_sktImage.lock());
    if (!image || !graphic) {
        // A failed crop leaves the graphic as it was, and cropping still ends.
        DesignerBeep();
    } else {
        const QRectF c = m_cropView->cropRect();
        const QRectF r(std::round(c.x()), std::round(c.y()), std::round(c.width()), std::round(c.height()));
        const QRectF frame = m_cropView->canvasFrame();
        // Back to canvas coordinates, with y down: a frame at (100, 200), 240 high, and a crop at
        // (20, 60), 80 high, give (120, 300).
        const QRectF bounds(frame.x() + r.x(), frame.y() + frame.height() - r.y() - r.height(), r.width(),
                            r.height());
        if (m_drawsCropped)
            graphic->cropNondestructiveToRect(m_croppedRect);
        else
            graphic->setCroppedImage(image, bounds);
    }
    finish();
}

void FWCropController::cancelAction() {
    finish();
}

// Removes the view before the callback runs. The callback gets plain pointers, which stay valid
// only while something else owns the graphics.
void FWCropController::finish() {
    hideCropUI();
    std::vector<SKTGraphic*> selection;
    for (const auto& weak : m_selection)
        if (const auto g = weak.lock())
            selection.push_back(g.get());
    if (m_done)
        m_done(selection);
}

} // namespace designer
