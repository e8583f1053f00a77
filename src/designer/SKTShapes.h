#pragma once

// The plain drawing objects of a template page: the framed rectangle, the oval, the straight line and
// the picture (a logo placed on the form).

#include "designer/SKTGraphic.h"

#include <QByteArray>
#include <QImage>

namespace designer {

class SKTRectangle : public SKTGraphic {
public:
    SKTRectangle();
    QString className() const override { return QStringLiteral("SKTRectangle"); }
    void drawInView(const DrawContext& context, bool selected) const override;
    void makeNaturalSize() override;
};

class SKTCircle : public SKTGraphic {
public:
    QString className() const override { return QStringLiteral("SKTCircle"); }
    std::optional<QPainterPath> bezierPath() const override;
    void makeNaturalSize() override;
};

class SKTLine : public SKTGraphic {
public:
    QString className() const override { return QStringLiteral("SKTLine"); }
    GraphicPtr copy() const override;
    bool startsAtLowerLeft() const { return m_startsAtLowerLeft; }
    void setStartsAtLowerLeft(bool on);
    std::optional<QPainterPath> bezierPath() const override;
    bool hasNaturalSize() const override { return false; }
    bool drawsFill() const override { return false; }
    bool canDrawFill() const override { return false; }
    unsigned knobMask() const override { return m_startsAtLowerLeft ? 0x48u : 0x102u; }
    void flipHorizontally() override { setStartsAtLowerLeft(!m_startsAtLowerLeft); }
    void flipVertically() override { setStartsAtLowerLeft(!m_startsAtLowerLeft); }
    bool hitTest(QPointF point, bool selected) const override;
    int constrainResizeWithKnob(int knob, QPointF point) override;
    static QRectF MakeNormalizedConstrainedRect(QPointF p1, QPointF p2);
    QVariantMap getPrintDict() const override;
    void encodeWithCoder(ArchiveObject& record, GraphicArchiver& coder) const override;
    void initWithCoder(const ArchiveObjectRef& record, GraphicUnarchiver& coder) override;

private:
    bool m_startsAtLowerLeft = false;
};

// A picture: its encoded bytes (PNG, JPEG, TIFF or PDF) and the decoded image, scaled to fill the bounds.
struct DesignerImage {
    QByteArray bytes;
    QByteArray format; // "png", "jpeg", "tiff", "pdf"
    QImage image;

    bool isNull() const { return image.isNull(); }
    QSizeF size() const { return image.isNull() ? QSizeF() : QSizeF(image.size()); }
    // Decodes bytes of a picture within the limits (16 MiB, 10,000 × 10,000 pixels); null on failure.
    static std::shared_ptr<const DesignerImage> FromBytes(const QByteArray& bytes);
    static std::shared_ptr<const DesignerImage> FromImage(const QImage& image);
};
using ImagePtr = std::shared_ptr<const DesignerImage>;

class SKTImage : public SKTGraphic {
public:
    QString className() const override { return QStringLiteral("SKTImage"); }
    GraphicPtr copy() const override;
    ImagePtr image() const { return m_image; }
    void setImage(ImagePtr image);
    bool flippedHorizontally() const { return m_flippedHorizontally; }
    bool flippedVertically() const { return m_flippedVertically; }
    void setFlippedHorizontally(bool on);
    void setFlippedVertically(bool on);
    void flipHorizontally() override { setFlippedHorizontally(!m_flippedHorizontally); }
    void flipVertically() override { setFlippedVertically(!m_flippedVertically); }
    bool drawsStroke() const override { return false; }
    bool canDrawStroke() const override { return false; }
    void setBounds(const QRectF& bounds) override;
    using SKTGraphic::setBounds;
    int constrainResizeWithKnob(int knob, QPointF point) override;
    void drawInView(const DrawContext& context, bool selected) const override;
    void makeNaturalSize() override;
    // (cx, cy, cw, ch) from the picture's lower-left corner, y upward; false (with the beep) when the
    // crop could not be made.
    bool cropNondestructiveToRect(const QRectF& crop);
    void setCroppedImage(ImagePtr image, const QRectF& bounds);
    // One page the size of the bounds with the picture on it.
    QByteArray createPDFDataForImage() const;
    QVariantMap getPrintDict() const override;
    void encodeWithCoder(ArchiveObject& record, GraphicArchiver& coder) const override;
    void initWithCoder(const ArchiveObjectRef& record, GraphicUnarchiver& coder) override;

private:
    void drawPicture(QPainter& painter) const;
    void registerCropUndo(ImagePtr oldImage, QRectF oldBounds, ImagePtr newImage, QRectF newBounds);
    ImagePtr m_image;
    bool m_flippedHorizontally = false;
    bool m_flippedVertically = false;
};

// A picture from its archive value (the image object's key map); null when it holds no usable picture.
ImagePtr ImageFromArchive(const QVariant& value);

} // namespace designer
