#pragma once

// A piece of printer artwork (the logo of slot 0) as the printers see it. The artwork itself (its picture,
// storage and rendering) is the artwork's own; it registers a maker with SetArtMaker at start-up. Without
// one, no artwork can be made: a stored artwork name then fails to load and leaves its slot empty.

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class Art {
public:
    virtual ~Art() = default;
    // Loads the artwork stored under the code with the stored name.
    virtual bool get(uint16_t code, const QString& name) = 0;
    // Stores the artwork under the code.
    virtual bool put(uint16_t code) = 0;
    virtual QString name() const = 0;
    // Draws the artwork into the box, in elements of the page being drawn.
    virtual bool render(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // The artwork's picture (a logo), and a new one for it.
    virtual QImage image() const { return {}; }
    virtual void setImage(const QImage&) {}
    // A PDF logo: the document's bytes; false when they are not one.
    virtual bool setPdf(const QByteArray&) { return false; }
};

// Removes the artwork stored under the code (through the maker's store); nothing without a maker.
void UnPutArt(uint16_t code);

struct ArtMaker {
    std::function<std::unique_ptr<Art>()> make;
    std::function<void(uint16_t code)> unput;
};
void SetArtMaker(ArtMaker maker);
std::unique_ptr<Art> MakeArt();

// The program's artwork: a logo kept in the stored print data under its code, a 4-byte length record
// (kind 3, little-endian, byte-order tag 1) and the bytes themselves (kind 4): PNG for a picture, the PDF
// itself for a PDF logo. Stored bytes are untrusted: the length record must be 4 bytes, the data exactly
// that long and at most 10 MB, and PNG, JPEG or PDF by its signature; anything else leaves the slot empty.
// A PDF logo is drawn from its first page rendered at 300 dpi.
void RegisterStoredPictureArt();

// Where a picture of the given size is drawn in the box (x, y, w, h): the box takes the picture's
// proportions (sizes truncated), and the picture is scaled down to it but never enlarged.
QRectF ArtPlacement(QSizeF picture, int32_t x, int32_t y, int32_t w, int32_t h);

// Decodes stored artwork bytes: the picture and its size in points (a PDF page's size, a bitmap's pixels).
// False, leaving both alone, for bytes of an unknown kind or a picture that cannot be read.
bool DecodeArtBytes(const QByteArray& bytes, QImage* picture, QSizeF* size);
