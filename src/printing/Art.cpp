/*
 * Stores, loads and draws a logo picture, and holds the process-wide maker through which printers
 * obtain artwork. RegisterStoredPictureArt must run before MakeArt can return one of these
 * pictures. A new object has no picture until get or setImage supplies one, and until then put and
 * render answer false.
 */
#include "printing/Art.h"

#include "printing/DrawContext.h"
#include "printing/PrintMgr.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace {

constexpr qsizetype kMaxPictureBytes = 4 * 1024 * 1024;
constexpr int kMaxPictureSide = 4000;

class StoredPictureArt : public Art {
public:
    // image_ and name_ change only after all checks have passed, so a failed load leaves the
    // earlier picture and name in place.
    bool get(uint16_t code, const QString& name) override {
        const std::optional<BLOB> blob = ReadPrintData(kPrintDataArt, code);
        if (!blob || blob->length() == 0 || blob->length() > kMaxPictureBytes)
            return false;
        QByteArray bytes = blob->data();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "png");
        // The size is asked for before the pixels are decoded, so an oversized picture is refused
        // without allocating memory for it.
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
            return false;
        QImage image = reader.read();
        if (image.isNull())
            return false;
        image_ = std::move(image);
        name_ = name;
        return true;
    }
    bool put(uint16_t code) override {
        if (image_.isNull())
            return false;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image_.save(&buffer, "PNG") || bytes.size() > kMaxPictureBytes)
            return false;
        return WritePrintData(kPrintDataArt, code, BLOB(0, bytes));
    }
    QString name() const override { return name_; }
    bool render(int32_t x, int32_t y, int32_t w, int32_t h) override {
        DrawContext* c = CurrentDrawContext();
        if (!c || !c->painter || image_.isNull() || w <= 0 || h <= 0)
            return false;
        // A 400 x 200 picture in a 100 x 100 box is drawn 100 x 50 from the box's top left corner;
        // the rest stays empty.
        const QSize fitted = image_.size().scaled(w, h, Qt::KeepAspectRatio);
        c->painter->drawImage(QRect(x, y, fitted.width(), fitted.height()), image_);
        return true;
    }
    QImage image() const override { return image_; }
    void setImage(const QImage& image) override {
        // Shrinking here keeps the sides within what get accepts later: 8000 x 2000 becomes 4000 x
        // 1000.
        const bool tooLarge = image.width() > kMaxPictureSide || image.height() > kMaxPictureSide;
        image_ = tooLarge ? image.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio) : image;
    }

private:
    QImage image_;
    QString name_ = QStringLiteral("Logo");
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
ArtMaker& artMaker() {
    static ArtMaker maker;
    return maker;
}

} // namespace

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
    SetArtMaker({[] { return std::make_unique<StoredPictureArt>(); },
                 [](uint16_t code) { DeletePrintData(kPrintDataArt, code); }});
}
