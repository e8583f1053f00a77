/*
 * Loads, stores and draws the logo kept in the company's print data. Artwork bytes are recognised
 * by their signature and decoded to an image plus a natural size, and ArtPlacement uses that size
 * to fit the image into its box. StoredPictureArt keeps the image together with the bytes it came
 * from, so unchanged artwork is written back as it was read. RegisterStoredPictureArt installs the
 * maker and the remover; until a maker is set, MakeArt answers null.
 */
#include "printing/engine/Art.h"

#include "printing/engine/DrawContext.h"
#include "printing/engine/PrintMgr.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>

#include <cmath>
#include <cstring>

namespace {

// Applied both when reading and when writing, so put does not store artwork that get would refuse
// for its length.
constexpr qsizetype kMaxArtBytes = 10 * 1024 * 1024;
constexpr int kMaxPictureSide = 4000;
constexpr double kPdfDpi = 300.0;
// The name artwork takes once it has a picture, whatever name it was stored under.
const QString kLoadedName = QStringLiteral("xxx");

enum class ArtFormat { Unknown, Png, Jpeg, Pdf };

ArtFormat formatOf(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return ArtFormat::Png;
    if (bytes.startsWith("\xff\xd8\xff"))
        return ArtFormat::Jpeg;
    if (bytes.startsWith("%PDF-"))
        return ArtFormat::Pdf;
    return ArtFormat::Unknown;
}

bool decodeBitmap(const QByteArray& bytes, const char* format, QImage* picture, QSizeF* size) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer, format);
    // The size is asked for before decoding, so an oversized picture is refused before its pixels
    // take up memory. A size the reader cannot tell is refused as well.
    const QSize pixels = reader.size();
    if (!pixels.isValid() || pixels.width() > kMaxPictureSide || pixels.height() > kMaxPictureSide)
        return false;
    QImage image = reader.read();
    if (image.isNull())
        return false;
    *size = QSizeF(image.size());
    *picture = std::move(image);
    return true;
}

bool decodePdf(const QByteArray& bytes, QImage* picture, QSizeF* size) {
    // The document reads from the buffer, and the buffer from the copy; declared in this order,
    // both outlive the document.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return false;
    const QSizeF points = document.pagePointSize(0);
    if (points.width() < 1 || points.height() < 1)
        return false;
    // Points are 1/72 inch, so a 612 by 792 point page renders at 2550 by 3300 pixels. The size
    // handed back stays in points, which keeps placement independent of the rendering resolution.
    const QSize pixels = (points * (kPdfDpi / 72.0)).toSize();
    if (pixels.width() > 4 * kMaxPictureSide || pixels.height() > 4 * kMaxPictureSide)
        return false;
    QImage image = document.render(0, pixels);
    if (image.isNull())
        return false;
    *size = points;
    *picture = std::move(image);
    return true;
}

// Writes the low byte first whatever the machine's own order: 1000 (0x3E8) becomes E8 03 00 00.
BLOB lengthRecord(qsizetype length) {
    const auto n = uint32_t(length);
    const char bytes[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)};
    return BLOB(bytes, 4, kByteOrderLittle);
}

// image_ is what gets drawn, size_ its natural size for placement, and bytes_ the exact bytes to
// store. Empty bytes_ means that put must encode image_ as PNG, so whatever replaces the image has
// to replace or clear bytes_ too.
class StoredPictureArt : public Art {
public:
    // A missing length record counts as success without a picture, while a malformed one is a
    // failure. The image, size and bytes are replaced only after the data has decoded fully.
    bool get(uint16_t code, const QString& name) override {
        name_ = name;
        const std::optional<BLOB> record = ReadPrintData(kPrintDataArtSize, code);
        if (!record)
            return true;
        if (record->length() != 4)
            return false;
        const auto* b = reinterpret_cast<const uint8_t*>(record->bytes());
        // A record whose byte order is unknown is read as little-endian, the order lengthRecord
        // writes.
        const bool swapped =
            record->byteOrder() != kByteOrderUnknown && record->byteOrder() != kByteOrderLittle;
        const uint32_t length =
            swapped ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                    : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
        // A zero length stands for no artwork, so the data record is not read.
        if (length == 0) {
            name_.clear();
            return true;
        }
        if (length > uint32_t(kMaxArtBytes))
            return false;
        const std::optional<BLOB> data = ReadPrintData(kPrintDataArt, code);
        if (!data || data->length() != qsizetype(length))
            return false;
        QImage picture;
        QSizeF size;
        if (!DecodeArtBytes(data->data(), &picture, &size))
            return false;
        image_ = std::move(picture);
        size_ = size;
        bytes_ = data->data();
        name_ = kLoadedName;
        return true;
    }
    // Loaded or PDF bytes go back unchanged, which avoids encoding them again. The length record
    // is written before the data, and get accepts data only when its length matches that record.
    bool put(uint16_t code) override {
        QByteArray bytes = bytes_;
        if (bytes.isEmpty()) {
            if (image_.isNull())
                return false;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!image_.save(&buffer, "PNG"))
                return false;
        }
        if (bytes.size() > kMaxArtBytes)
            return false;
        if (!WritePrintData(kPrintDataArtSize, code, lengthRecord(bytes.size())))
            return false;
        return WritePrintData(kPrintDataArt, code, BLOB(kByteOrderLittle, bytes));
    }
    QString name() const override { return image_.isNull() ? QString() : name_; }
    // Having nothing to draw on, or nothing to draw, is not an error and answers true.
    bool render(int32_t x, int32_t y, int32_t w, int32_t h) override {
        DrawContext* c = CurrentDrawContext();
        if (!c || !c->painter || image_.isNull() || w <= 0 || h <= 0)
            return true;
        QPainter& p = *c->painter;
        // The painter is shared with the rest of the page, so its mode and opacity are put back
        // after drawing.
        const QPainter::CompositionMode mode = p.compositionMode();
        const qreal opacity = p.opacity();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(1.0);
        p.drawImage(ArtPlacement(size_, x, y, w, h), image_);
        p.setCompositionMode(mode);
        p.setOpacity(opacity);
        return true;
    }
    QImage image() const override { return image_; }
    void setImage(const QImage& image) override {
        // decodeBitmap refuses sides over 4000 pixels, so a larger picture is scaled down here to
        // stay loadable: 8000 by 2000 becomes 4000 by 1000.
        const bool tooLarge = image.width() > kMaxPictureSide || image.height() > kMaxPictureSide;
        image_ = tooLarge ? image.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio) : image;
        size_ = QSizeF(image_.size());
        bytes_.clear();
        name_ = kLoadedName;
    }
    // Decodes into locals first, so a refused document leaves the present artwork as it was.
    bool setPdf(const QByteArray& pdf) override {
        QImage picture;
        QSizeF size;
        if (pdf.size() > kMaxArtBytes || formatOf(pdf) != ArtFormat::Pdf || !decodePdf(pdf, &picture, &size))
            return false;
        image_ = std::move(picture);
        size_ = size;
        bytes_ = pdf;
        name_ = kLoadedName;
        return true;
    }

private:
    QImage image_;
    QSizeF size_;
    QByteArray bytes_; // the stored form when it is not a PNG made from image_ (a PDF logo)
    QString name_;
};

// A function-local static is built on first use, so registering a maker does not depend on the
// order in which globals are initialised.
ArtMaker& artMaker() {
    static ArtMaker maker;
    return maker;
}

} // namespace

// Shrinks the box to the picture's proportions, then scales the picture to it. A 200 by 100
// picture (ratio 0.5) in a 100 by 100 box gets a height of 50 and scale 0.5, so it is drawn 100 by
// 50 from the box's origin. A 50 by 20 picture fits already and keeps scale 1.
QRectF ArtPlacement(QSizeF picture, int32_t x, int32_t y, int32_t w, int32_t h) {
    const double w0 = std::trunc(picture.width());
    const double h0 = std::trunc(picture.height());
    if (w0 <= 0 || h0 <= 0 || w <= 0 || h <= 0)
        return {};
    const double ratio = h0 / w0;
    double bw = w;
    double bh = h;
    if (bh / bw < ratio)
        bw = std::trunc(bh / ratio);
    else
        bh = std::trunc(bw * ratio);
    const double scale = (w0 > bw || h0 > bh) ? std::max(bw / w0, bh / h0) : 1.0;
    return {double(x), double(y), w0 * scale, h0 * scale};
}

bool DecodeArtBytes(const QByteArray& bytes, QImage* picture, QSizeF* size) {
    if (bytes.size() > kMaxArtBytes)
        return false;
    switch (formatOf(bytes)) {
    case ArtFormat::Png:
        return decodeBitmap(bytes, "png", picture, size);
    case ArtFormat::Jpeg:
        return decodeBitmap(bytes, "jpeg", picture, size);
    case ArtFormat::Pdf:
        return decodePdf(bytes, picture, size);
    case ArtFormat::Unknown:
        break;
    }
    return false;
}

void SetArtMaker(ArtMaker maker) {
    artMaker() = std::move(maker);
}

std::unique_ptr<Art> MakeArt() {
    return artMaker().make ? artMaker().make() : nullptr;
}

void UnPutArt(uint16_t code) {
    if (artMaker().unput)
        artMaker().unput(code);
}

void RegisterStoredPictureArt() {
    // The remover deletes both records, so no length record is left behind without its data.
    SetArtMaker({[] { return std::make_unique<StoredPictureArt>(); },
                 [](uint16_t code) {
                     DeletePrintData(kPrintDataArtSize, code);
                     DeletePrintData(kPrintDataArt, code);
                 }});
}
