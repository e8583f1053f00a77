#include "designer/SKTShapes.h"

#include "designer/SKTDrawDocument.h"
#include "designer/SKTRenderingView.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>

#include <cmath>

namespace designer {

namespace {

constexpr qsizetype kMaxImageBytes = 16 * 1024 * 1024;
constexpr int kMaxImageSide = 10000;

QString YesNo(bool on) {
    return on ? QStringLiteral("YES") : QStringLiteral("NO");
}

QImage RenderPdf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    if (pdf.status() != QPdfDocument::Status::Ready || pdf.pageCount() < 1)
        return QImage();
    const QSizeF points = pdf.pagePointSize(0);
    if (!(points.width() > 0 && points.height() > 0 && points.width() <= kMaxImageSide &&
          points.height() <= kMaxImageSide))
        return QImage();
    // Twice the point size: sharp enough on screen and in the thumbnail.
    return pdf.render(0, (points * 2).toSize());
}

} // namespace

// ---- Rectangle and oval

SKTRectangle::SKTRectangle() {
    setFraming(true);
}

void SKTRectangle::drawInView(const DrawContext& context, bool selected) const {
    if (drawsFill())
        context.painter->fillRect(bounds(), fillColor());
    drawSidesInView(context);
    if (selected)
        drawHandlesInView(context);
}

void SKTRectangle::makeNaturalSize() {
    const QRectF b = bounds();
    if (b.width() != b.height()) {
        const double side = std::min(b.width(), b.height());
        setBounds(QRectF(b.topLeft(), QSizeF(side, side)));
    }
}

std::optional<QPainterPath> SKTCircle::bezierPath() const {
    QPainterPath path;
    path.addEllipse(bounds());
    return path;
}

void SKTCircle::makeNaturalSize() {
    const QRectF b = bounds();
    if (b.width() != b.height()) {
        const double side = std::min(b.width(), b.height());
        setBounds(QRectF(b.topLeft(), QSizeF(side, side)));
    }
}

// ---- Line

GraphicPtr SKTLine::copy() const {
    auto l = std::make_shared<SKTLine>();
    copyInto(*l);
    l->setStartsAtLowerLeft(m_startsAtLowerLeft);
    return l;
}

void SKTLine::setStartsAtLowerLeft(bool on) {
    if (on == m_startsAtLowerLeft)
        return;
    registerSetterUndo(QString(), &SKTLine::setStartsAtLowerLeft, !on, on, true);
    m_startsAtLowerLeft = on;
    didChange();
}

std::optional<QPainterPath> SKTLine::bezierPath() const {
    const QRectF b = bounds();
    QPainterPath path;
    if (m_startsAtLowerLeft) {
        path.moveTo(b.bottomLeft());
        path.lineTo(b.topRight());
    } else {
        path.moveTo(b.topLeft());
        path.lineTo(b.bottomRight());
    }
    return path;
}

bool SKTLine::hitTest(QPointF p, bool selected) const {
    if (selected && knobUnderPoint(p) != kNoKnob)
        return true;
    const QRectF b = bounds();
    const double t = lineWidth() / 2 + 2;
    double distance = 0;
    if (b.width() == 0) {
        distance = std::fabs(p.x() - b.x());
    } else {
        const double s = b.height() / b.width();
        const double base = m_startsAtLowerLeft ? b.y() + b.height() : b.y();
        const double expected = (p.x() - b.x()) * (m_startsAtLowerLeft ? -s : s);
        distance = std::fabs(expected - (p.y() - base));
    }
    return t >= distance;
}

QRectF SKTLine::MakeNormalizedConstrainedRect(QPointF p1, QPointF p2) {
    const QSizeF size(std::fabs(p2.x() - p1.x()), std::fabs(p2.y() - p1.y()));
    const bool fromSecond = p1.x() > p2.x() || (p1.x() == p2.x() && p1.y() >= p2.y());
    return QRectF(fromSecond ? p2 : p1, size);
}

int SKTLine::constrainResizeWithKnob(int knob, QPointF p) {
    const QRectF b = bounds();
    if (b.width() == b.height())
        return resizeByMovingKnob(knob, p);
    const bool horizontal = b.width() > b.height();
    const bool nearHalf = horizontal ? p.x() < b.x() + b.width() / 2 : p.y() < b.y() + b.height() / 2;
    const QPointF anchor = nearHalf ? QPointF(b.x() + b.width(), b.y() + b.height()) : b.topLeft();
    const QPointF end = horizontal ? QPointF(p.x(), anchor.y()) : QPointF(anchor.x(), p.y());
    setBounds(MakeNormalizedConstrainedRect(end, anchor));
    return knob;
}

QVariantMap SKTLine::getPrintDict() const {
    QVariantMap d = SKTGraphic::getPrintDict();
    d.insert(QStringLiteral("FieldID"), qint64(-1));
    d.insert(QStringLiteral("StartLowerLeft"), YesNo(m_startsAtLowerLeft));
    d.remove(QStringLiteral("FillColor"));
    return d;
}

void SKTLine::encodeWithCoder(ArchiveObject& r, GraphicArchiver& coder) const {
    SKTGraphic::encodeWithCoder(r, coder);
    r.values.insert(QStringLiteral("LineStartsAtLowerLeft"), m_startsAtLowerLeft);
}

void SKTLine::initWithCoder(const ArchiveObjectRef& r, GraphicUnarchiver& coder) {
    SKTGraphic::initWithCoder(r, coder);
    setStartsAtLowerLeft(coder.value(r, QStringLiteral("LineStartsAtLowerLeft")).toBool());
}

// ---- Pictures

std::shared_ptr<const DesignerImage> DesignerImage::FromBytes(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxImageBytes)
        return nullptr;
    auto out = std::make_shared<DesignerImage>();
    out->bytes = bytes;
    if (bytes.startsWith("%PDF")) {
        out->format = "pdf";
        out->image = RenderPdf(bytes);
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(512);
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide)
            return nullptr;
        out->format = reader.format();
        out->image = reader.read();
    }
    if (out->image.isNull())
        return nullptr;
    return out;
}

std::shared_ptr<const DesignerImage> DesignerImage::FromImage(const QImage& image) {
    if (image.isNull() || image.width() > kMaxImageSide || image.height() > kMaxImageSide)
        return nullptr;
    auto out = std::make_shared<DesignerImage>();
    QBuffer buffer(&out->bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return nullptr;
    out->format = "png";
    out->image = image;
    return out;
}

GraphicPtr SKTImage::copy() const {
    auto i = std::make_shared<SKTImage>();
    copyInto(*i);
    i->setImage(m_image);
    i->setFlippedHorizontally(m_flippedHorizontally);
    i->setFlippedVertically(m_flippedVertically);
    return i;
}

void SKTImage::setImage(ImagePtr image) {
    if (image == m_image)
        return;
    registerSetterUndo(QString(), &SKTImage::setImage, m_image, image, true);
    m_image = std::move(image);
    didChange();
}

void SKTImage::setFlippedHorizontally(bool on) {
    if (on == m_flippedHorizontally)
        return;
    registerSetterUndo(QString(), &SKTImage::setFlippedHorizontally, !on, on, true);
    m_flippedHorizontally = on;
    didChange();
}

void SKTImage::setFlippedVertically(bool on) {
    if (on == m_flippedVertically)
        return;
    registerSetterUndo(QString(), &SKTImage::setFlippedVertically, !on, on, true);
    m_flippedVertically = on;
    didChange();
}

void SKTImage::setBounds(const QRectF& r) {
    if (document()) {
        if (const std::optional<QRectF> v = document()->canvasBounds()) {
            if (r.x() >= v->x() + v->width() || r.x() + r.width() <= 2 || r.y() + r.height() <= v->y() + 2)
                return;
        }
    }
    if (r.width() <= 0 || r.height() <= 0)
        return;
    SKTGraphic::setBounds(r);
}

int SKTImage::constrainResizeWithKnob(int knob, QPointF p) {
    const QRectF o = originalBounds();
    const double ox = o.x(), oy = o.y(), ow = o.width(), oh = o.height();
    if (ow <= 0 || oh <= 0)
        return knob;
    double d = 0;
    switch (knob) {
    case kUpperLeftKnob:
    case kUpperMiddleKnob:
        d = p.y() - oy;
        setBounds(QRectF(ox + d * ow / oh, p.y(), ow - d * ow / oh, oh - d));
        break;
    case kUpperRightKnob:
        d = p.y() - oy;
        setBounds(QRectF(ox, p.y(), ow - d * ow / oh, oh - d));
        break;
    case kMiddleLeftKnob:
    case kLowerLeftKnob:
        d = p.x() - ox;
        setBounds(QRectF(p.x(), oy, ow - d, oh - d * oh / ow));
        break;
    case kMiddleRightKnob:
    case kLowerRightKnob:
        d = p.x() - (ox + ow);
        setBounds(QRectF(ox, oy, ow + d, oh + d * oh / ow));
        break;
    case kLowerMiddleKnob:
        d = p.y() - (oy + oh);
        setBounds(QRectF(ox, oy, ow + d * ow / oh, oh + d));
        break;
    default:
        break;
    }
    return knob;
}

void SKTImage::drawPicture(QPainter& p) const {
    if (!m_image || m_image->isNull())
        return;
    const QRectF b = bounds();
    p.save();
    // The picture fills the bounds, mirrored inside them on a flipped axis.
    QTransform t;
    t.translate(b.x() + (m_flippedHorizontally ? b.width() : 0),
                b.y() + (m_flippedVertically ? b.height() : 0));
    t.scale(m_flippedHorizontally ? -1 : 1, m_flippedVertically ? -1 : 1);
    p.setTransform(t, true);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(1.0);
    p.drawImage(QRectF(0, 0, b.width(), b.height()), m_image->image);
    p.restore();
}

void SKTImage::drawInView(const DrawContext& context, bool selected) const {
    if (drawsFill())
        context.painter->fillRect(bounds(), fillColor());
    drawPicture(*context.painter);
    SKTGraphic::drawInView(context, selected);
}

void SKTImage::makeNaturalSize() {
    const QSizeF size = m_image && !m_image->isNull() ? m_image->size() : QSizeF(10, 10);
    setBounds(QRectF(bounds().topLeft(), size));
    setFlippedHorizontally(false);
    setFlippedVertically(false);
}

bool SKTImage::cropNondestructiveToRect(const QRectF& c) {
    didChange();
    const QRectF b = bounds();
    const QRectF area(b.x() + c.x(), b.y() + b.height() - c.y() - c.height(), c.width(), c.height());
    // The graphic alone, drawn as the canvas draws it, then the crop rectangle of it.
    auto alone = std::static_pointer_cast<SKTImage>(copy());
    const QImage page =
        SKTRenderingView(QRectF(0, 0, b.x() + b.width(), b.y() + b.height()), {alone}).render(2.0);
    const QImage piece = page.copy(QRectF(area.topLeft() * 2, area.size() * 2).toRect());
    const ImagePtr cropped = piece.isNull() || area.isEmpty() ? nullptr : DesignerImage::FromImage(piece);
    if (!cropped) {
        DesignerBeep();
        return false;
    }
    registerCropUndo(m_image, b, cropped, area);
    m_image = cropped;
    setBoundsField(area);
    didChange();
    return true;
}

void SKTImage::registerCropUndo(ImagePtr oldImage, QRectF oldBounds, ImagePtr newImage, QRectF newBounds) {
    std::weak_ptr<SKTGraphic> self = weak_from_this();
    auto set = [self](const ImagePtr& image, const QRectF& r) {
        if (auto i = std::static_pointer_cast<SKTImage>(self.lock()))
            i->setCroppedImage(image, r);
    };
    registerUndo(
        QStringLiteral("Crop Image"), [set, oldImage, oldBounds] { set(oldImage, oldBounds); },
        [set, newImage, newBounds] { set(newImage, newBounds); });
}

void SKTImage::setCroppedImage(ImagePtr image, const QRectF& r) {
    if (image == m_image && r == bounds())
        return;
    didChange();
    registerCropUndo(m_image, bounds(), image, r);
    setBoundsField(r);
    m_image = std::move(image);
    didChange();
}

QByteArray SKTImage::createPDFDataForImage() const {
    const QRectF b = bounds();
    QByteArray out;
    if (!m_image || m_image->isNull() || b.width() <= 0 || b.height() <= 0)
        return out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(b.size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setCreator(QStringLiteral("Formwright"));
        QPainter painter(&writer);
        painter.drawImage(QRectF(QPointF(0, 0), b.size()), m_image->image);
    }
    return out;
}

QVariantMap SKTImage::getPrintDict() const {
    QVariantMap d = SKTGraphic::getPrintDict();
    d.insert(QStringLiteral("FieldID"), qint64(-2));
    d.insert(QStringLiteral("Image"), createPDFDataForImage());
    d.insert(QStringLiteral("FlippedHoriz"), YesNo(m_flippedHorizontally));
    d.insert(QStringLiteral("FlippedVert"), YesNo(m_flippedVertically));
    d.remove(QStringLiteral("StrokeColor"));
    return d;
}

ImagePtr ImageFromArchive(const QVariant& value) {
    const QVariantMap image = value.toMap();
    QVariantList reps = image.value(QStringLiteral("NSReps")).toList();
    for (const QVariant& rep : reps) {
        // A representation may stand alone or as the second element of an index pair.
        QVariantMap m = rep.toMap();
        if (m.isEmpty() && rep.toList().size() == 2)
            m = rep.toList().at(1).toMap();
        for (const char* key : {"NSTIFFRepresentation", "NSPDFRepresentation", "NSImageData"})
            if (const QByteArray bytes = m.value(QLatin1String(key)).toByteArray(); !bytes.isEmpty())
                if (ImagePtr decoded = DesignerImage::FromBytes(bytes))
                    return decoded;
    }
    return nullptr;
}

void SKTImage::encodeWithCoder(ArchiveObject& r, GraphicArchiver& coder) const {
    SKTGraphic::encodeWithCoder(r, coder);
    if (m_image && !m_image->isNull()) {
        auto rep = std::make_shared<ArchiveObject>();
        const bool pdf = m_image->format == "pdf";
        rep->classes = QStringList{pdf ? QStringLiteral("NSPDFImageRep") : QStringLiteral("NSBitmapImageRep"),
                                   QStringLiteral("NSImageRep"), QStringLiteral("NSObject")};
        rep->objects.insert(
            pdf ? QStringLiteral("NSPDFRepresentation") : QStringLiteral("NSTIFFRepresentation"),
            pdf || m_image->format == "png" ? m_image->bytes
                                            : DesignerImage::FromImage(m_image->image)->bytes);
        auto image = std::make_shared<ArchiveObject>();
        image->classes = QStringList{QStringLiteral("NSImage"), QStringLiteral("NSObject")};
        const QSizeF size = m_image->size();
        image->values.insert(QStringLiteral("NSSize"),
                             QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height()));
        image->objects.insert(QStringLiteral("NSReps"), QVariantList{ArchiveValue(rep)});
        r.objects.insert(QStringLiteral("Image"), ArchiveValue(image));
    }
    r.values.insert(QStringLiteral("FlippedHorizontally"), m_flippedHorizontally);
    r.values.insert(QStringLiteral("FlippedVertically"), m_flippedVertically);
}

void SKTImage::initWithCoder(const ArchiveObjectRef& r, GraphicUnarchiver& coder) {
    SKTGraphic::initWithCoder(r, coder);
    QVariant image = coder.value(r, QStringLiteral("Image"));
    if (!image.isValid()) // an image coded into the record itself
        image = QVariantMap{{QStringLiteral("NSReps"), coder.value(r, QStringLiteral("NSReps"))}};
    setImage(ImageFromArchive(image));
    setFlippedHorizontally(coder.value(r, QStringLiteral("FlippedHorizontally")).toBool());
    setFlippedVertically(coder.value(r, QStringLiteral("FlippedVertically")).toBool());
}

namespace {
const bool kRegistered = [] {
    RegisterGraphicClass(QStringLiteral("SKTRectangle"), [] { return std::make_shared<SKTRectangle>(); });
    RegisterGraphicClass(QStringLiteral("SKTCircle"), [] { return std::make_shared<SKTCircle>(); });
    RegisterGraphicClass(QStringLiteral("SKTLine"), [] { return std::make_shared<SKTLine>(); });
    RegisterGraphicClass(QStringLiteral("SKTImage"), [] { return std::make_shared<SKTImage>(); });
    return true;
}();
} // namespace

} // namespace designer
